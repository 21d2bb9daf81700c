// The host's central object, which is also its registry of sheet plug-ins.
#pragma once

#include "HostInterfaced.h"

#include <vector>

class THostCentral : public THostInterfaced<IKELDCentral, IKELDRegistroFichas> {
public:
  HRESULT KELD_STDCALL QueryInterface(const TGUID& iid, void** Obj) override;
  HRESULT KELD_STDCALL RegistrarPluginFicha(IKELDPluginFicha* Plugin) override;
  HRESULT KELD_STDCALL DesregistrarPluginFicha(IKELDPluginFicha* Plugin) override;

  // The registered plug-ins, in registration order; each holds a reference.
  const std::vector<TRef<IKELDPluginFicha>>& Plugins() const { return FPlugins; }
  int Registros() const { return FRegistros; }
  int Desregistros() const { return FDesregistros; }
  // When false, the central refuses to hand out its registry (a host without one).
  void SetOferecerRegistro(bool valor) { FOferecerRegistro = valor; }
  // Drops the plug-ins a module left registered, so that nothing of it is held past its unload.
  void EsquecerPlugins() {
    std::vector<TRef<IKELDPluginFicha>> soltos;
    soltos.swap(FPlugins);  // released once the list is already empty
  }

private:
  std::vector<TRef<IKELDPluginFicha>> FPlugins;
  int FRegistros = 0;
  int FDesregistros = 0;
  bool FOferecerRegistro = true;
};
