// The calling thread's message loop on Qt: its event loop.
#include "backend/core/LacoMensagens.h"

#include <QCoreApplication>

void ProcessarMensagens() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
