// A module library loaded and switched on for as long as the object lives: the host's central
// is handed to the module, the module is activated, and its registered plug-ins are at hand.
#pragma once

#include "HostCentral.h"
#include "KELDModuleLoader.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class THostModulo {
public:
  // Loads the module at caminho, sets the central and activates it. Throws
  // EModuloNaoCarregado when the library cannot be loaded or hands out no module object;
  // errors of the module pass through, after the library has been put back. antesDeDescarregar,
  // when given, runs last before the library is unloaded (a host's toolkit may still hold
  // objects of the module's that must go first).
  explicit THostModulo(const std::string& caminho, std::function<void()> antesDeDescarregar = {});
  // Deactivates the module, takes the central back, drops everything obtained from it and
  // unloads the library. Everything the module handed out must have been released. Never throws.
  ~THostModulo();
  THostModulo(const THostModulo&) = delete;
  THostModulo& operator=(const THostModulo&) = delete;

  const std::vector<TRef<IKELDPluginFicha>>& Plugins() const { return FCentral->Plugins(); }

private:
  void Encerrar() noexcept;

  std::unique_ptr<TKELDModuleLoader> FLoader;
  std::function<void()> FAntesDeDescarregar;
  TRef<IKELDModulo> FModulo;
  TRef<THostCentral> FCentral = TRef<THostCentral>::Emprestado(new THostCentral);
  bool FAtivo = false;
};
