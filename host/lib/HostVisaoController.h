// The host's controller of one sheet window: counts the sheet's change notifications and
// optionally passes each on.
#pragma once

#include "HostInterfaced.h"

#include <functional>

class THostVisaoController : public THostInterfaced<IKELDFichaVisaoController> {
public:
  HRESULT KELD_STDCALL NotificarAlteracao() override {
    ++FNotificacoes;
    if (FAoNotificar) FAoNotificar();
    return S_KELD_OK;
  }

  int Notificacoes() const { return FNotificacoes; }
  void ZerarNotificacoes() { FNotificacoes = 0; }
  void SetAoNotificar(std::function<void()> f) { FAoNotificar = std::move(f); }

private:
  int FNotificacoes = 0;
  std::function<void()> FAoNotificar;
};
