/*
 * Keeps a reference to each plug-in the module registers until it is removed or forgotten, and
 * counts both kinds of call, including those that change nothing.
 */
#include "HostCentral.h"

#include <algorithm>

HRESULT KELD_STDCALL THostCentral::RegistrarPluginFicha(IKELDPluginFicha* Plugin) {
  ++FRegistros;
  if (Plugin) FPlugins.push_back(TRef<IKELDPluginFicha>::Emprestado(Plugin));
  return S_KELD_OK;
}

HRESULT KELD_STDCALL THostCentral::DesregistrarPluginFicha(IKELDPluginFicha* Plugin) {
  ++FDesregistros;
  auto it = std::find_if(FPlugins.begin(), FPlugins.end(), [Plugin](const auto& p) { return p.get() == Plugin; });
  if (it == FPlugins.end()) return S_KELD_OK;
  TRef<IKELDPluginFicha> removido = std::move(*it);  // released after the list is consistent
  FPlugins.erase(it);
  return S_KELD_OK;
}

HRESULT KELD_STDCALL THostCentral::QueryInterface(const TGUID& iid, void** Obj) {
  // Tested before the base class, which would find the registry among its interfaces and hand it
  // out.
  if (iid == IKELDRegistroFichas::IID && !FOferecerRegistro) {
    *Obj = nullptr;
    return E_KELD_NOINTERFACE;
  }
  return THostInterfaced::QueryInterface(iid, Obj);
}
