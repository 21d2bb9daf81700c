#include "HostCaptura.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QSaveFile>
#include <QScreen>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int PrazoParaAparecerMs = 10000;
constexpr int AssentarMs = 600;

void ProcessarEventos(QDeadlineTimer prazo, const std::function<bool()>& pronto) {
  while (!prazo.hasExpired() && !pronto()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

bool Exposta(const QWidget& janela) {
  return janela.windowHandle() && janela.windowHandle()->isExposed();
}

}  // namespace

QString CapturarJanela(QWidget& janela, const QString& arquivo) {
  ProcessarEventos(QDeadlineTimer(PrazoParaAparecerMs), [&] { return Exposta(janela); });
  if (!Exposta(janela)) return QStringLiteral("the window never appeared on screen");
  ProcessarEventos(QDeadlineTimer(AssentarMs), [] { return false; });

  // The screen holds what the docked child windows drew; grab() would see only Qt's own widgets.
  QPixmap imagem = janela.screen()->grabWindow(janela.winId());
  if (imagem.isNull()) imagem = janela.grab();
  QSaveFile destino(arquivo);
  if (!destino.open(QIODevice::WriteOnly) || !imagem.save(&destino, "PNG") || !destino.commit())
    return QStringLiteral("cannot write '%1': %2").arg(arquivo, destino.errorString());
  return {};
}
