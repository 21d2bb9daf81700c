#include "HostSessao.h"

#include <QCoreApplication>
#include <QEvent>
#include <cstdio>

THostSessao::THostSessao(const std::string& caminho) : FLoader(std::make_unique<TKELDModuleLoader>(caminho)) {
  FModulo = FLoader->Modulo();
  if (!FModulo) throw EModuloNaoCarregado("O módulo \"" + caminho + "\" não entregou nenhum objeto de módulo.");
  try {
    FModulo->SetCentral(FCentral.get());
    FAtivo = true;
    FModulo->Ativar();
  } catch (...) {
    Encerrar();
    throw;
  }
}

THostSessao::~THostSessao() {
  Encerrar();
}

void THostSessao::Encerrar() noexcept {
  try {
    if (FAtivo) FModulo->Desativar();
    if (FModulo) FModulo->SetCentral(nullptr);
  } catch (...) {
    std::fputs("keld-host: o módulo falhou ao ser desligado\n", stderr);
  }
  FAtivo = false;
  FCentral->EsquecerPlugins();
  FModulo.Reset();
  // Objects the module freed with deleteLater still run its code: let them go before the unload.
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  FLoader.reset();
}
