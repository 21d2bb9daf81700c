// The calling thread's message loop on Qt: its event loop.
#include "LacoMensagens.h"

#include <QCoreApplication>

void ProcessarMensagens() {
  QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
