/*
 * Brings a module up and takes it down again. The destructor and a failed constructor both end in
 * Encerrar, which therefore has to cope with whatever stage was reached.
 */
#include "HostModulo.h"

#include "HostChamada.h"

#include <cstdio>

THostModulo::THostModulo(const std::string& caminho, std::function<void()> antesDeDescarregar)
    : FLoader(std::make_unique<TKELDModuleLoader>(caminho)), FAntesDeDescarregar(std::move(antesDeDescarregar)) {
  try {
    FModulo = ChamarModulo([&] { return FLoader->Modulo(); });
    if (!FModulo) throw EModuloNaoCarregado("O módulo \"" + caminho + "\" não entregou nenhum objeto de módulo.");
    ChamarModulo([&] { FModulo->SetCentral(FCentral.get()); });
    // Set before Ativar, so that an activation that throws halfway is still followed by Desativar.
    FAtivo = true;
    ChamarModulo([&] { FModulo->Ativar(); });
  } catch (...) {
    Encerrar();
    throw;
  }
}

THostModulo::~THostModulo() {
  Encerrar();
}

void THostModulo::Encerrar() noexcept {
  try {
    if (FAtivo) ChamarModulo([&] { FModulo->Desativar(); });
    if (FModulo) ChamarModulo([&] { FModulo->SetCentral(nullptr); });
  } catch (...) {
    std::fputs("keld-host: o módulo falhou ao ser desligado\n", stderr);
  }
  FAtivo = false;
  // A separate block, so that a failed shutdown does not stop the references from being dropped
  // before the library is unloaded.
  try {
    ChamarModulo([&] { FCentral->EsquecerPlugins(); });
    ChamarModulo([&] { FModulo.Reset(); });
  } catch (...) {
    std::fputs("keld-host: o módulo falhou ao soltar seus objetos\n", stderr);
  }
  if (FAntesDeDescarregar) FAntesDeDescarregar();
  FLoader.reset();
}
