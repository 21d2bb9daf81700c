#include "HostSessao.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Objects the module freed with deleteLater still run its code: let them go before the unload.
void ApagarObjetosPendentes() {
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace

THostSessao::THostSessao(const std::string& caminho) : THostModulo(caminho, &ApagarObjetosPendentes) {}
