// The module object: a process-wide singleton that keeps the host's central interface, whether
// the host has switched the module on, and the activation callbacks of the sheet plug-ins.
#pragma once

#include "keld/KELDModulo.h"
#include "keld/KELDRef.h"
#include "platform/core/Events.h"
#include "platform/core/System.h"

#include <vector>

// Told true when the module is activated and false when it is deactivated.
using TMetodoNotificarModulo = TBoundEvent<bool>;

class TNativeKELDModulo : public TInterfacedImpl<IKELDModulo> {
public:
  TNativeKELDModulo() = default;
  ~TNativeKELDModulo() override;

  void KELD_STDCALL SetCentral(IKELDCentral* Central) override;
  void KELD_STDCALL Ativar() override;
  void KELD_STDCALL Desativar() override;

  // Appends the callback (duplicates allowed) and calls it with true if the module is active.
  void RegistrarMetodoNotify(const TMetodoNotificarModulo& Metodo);
  // Removes the most recent copy, if any; calls Metodo with false if the module is active,
  // whether or not a copy was found.
  void DesregistrarMetodoNotify(const TMetodoNotificarModulo& Metodo);

  IKELDCentral* Central() const { return FCentral.get(); }
  bool Ativo() const { return FAtivo; }
  int QuantidadeMetodos() const { return static_cast<int>(FMetodosNotify.size()); }

private:
  // Calls every callback with the value, first registered to last. The count is taken once;
  // each call reads the array afresh and the walk stops early if the array has shrunk.
  void NotificarTodos(bool Valor);

  bool FAtivo = false;
  TRef<IKELDCentral> FCentral;
  std::vector<TMetodoNotificarModulo> FMetodosNotify;
};

// The singleton; a plain pointer, empty before start-up and once shut-down has begun.
extern TNativeKELDModulo* ModuloGlobal;

// Start-up: creates the singleton and keeps the library's reference on it.
void IniciarKELDModuloDLL();
// Shut-down: drops the library's reference and frees the singleton even when the host still
// holds references (which the interfaced base refuses: the object then stays alive).
void FinalizarKELDModuloDLL();

extern "C" __attribute__((visibility("default"))) void KELD_STDCALL EntryPointKELDModulo(IKELDModulo** Modulo);
