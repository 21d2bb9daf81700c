// A module library loaded and switched on for as long as the object lives: the host's central
// is handed to the module, the module is activated, and its registered plug-ins are at hand.
#pragma once

#include "HostCentral.h"
#include "KELDModuleLoader.h"

#include <memory>
#include <string>
#include <vector>

class THostSessao {
public:
  // Loads the module at caminho, sets the central and activates it. Throws
  // EModuloNaoCarregado when the library cannot be loaded or hands out no module object;
  // errors of the module pass through, after the library has been put back.
  explicit THostSessao(const std::string& caminho);
  // Deactivates the module, takes the central back, drops everything obtained from it and
  // unloads the library. Everything the session handed out must have been released. Never throws.
  ~THostSessao();
  THostSessao(const THostSessao&) = delete;
  THostSessao& operator=(const THostSessao&) = delete;

  const std::vector<TRef<IKELDPluginFicha>>& Plugins() const { return FCentral->Plugins(); }

private:
  void Encerrar() noexcept;

  std::unique_ptr<TKELDModuleLoader> FLoader;
  TRef<IKELDModulo> FModulo;
  TRef<THostCentral> FCentral = TRef<THostCentral>::Emprestado(new THostCentral);
  bool FAtivo = false;
};
