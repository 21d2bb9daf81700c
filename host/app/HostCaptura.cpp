#include "HostCaptura.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPixmap>
#include <QMouseEvent>
#include <QSaveFile>
#include <QScreen>
#include <QTabBar>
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

// The tab bar of the top-level window whose native window was docked into `area`.
QTabBar* BarraDaVisao(QWidget& area) {
  const WId id = area.winId();
  for (QWidget* janela : QApplication::topLevelWidgets()) {
    const QWindow* nativa = janela->windowHandle();
    if (!nativa || !nativa->parent() || nativa->parent()->winId() != id) continue;
    if (auto* barra = janela->findChild<QTabBar*>()) return barra;
  }
  return nullptr;
}

void Clicar(QWidget* alvo, QPoint ponto) {
  const QPointF local(ponto);
  const QPointF global(alvo->mapToGlobal(ponto));
  QMouseEvent pressao(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(alvo, &pressao);
  QMouseEvent soltura(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(alvo, &soltura);
}

}  // namespace

bool TemPaginas(QWidget& area) {
  return BarraDaVisao(area) != nullptr;
}

QString MostrarPagina(QWidget& area, int pagina) {
  QTabBar* barra = BarraDaVisao(area);
  if (!barra) return QStringLiteral("the view shows no pages to choose from");
  if (pagina < 1 || pagina > barra->count())
    return QStringLiteral("the view has no page %1 (it has %2)").arg(pagina).arg(barra->count());
  Clicar(barra, barra->tabRect(pagina - 1).center());
  if (barra->currentIndex() != pagina - 1) return QStringLiteral("the view did not show page %1").arg(pagina);
  return {};
}

QString CapturarJanela(QWidget& janela, const QString& arquivo, const std::function<QString()>& preparar) {
  ProcessarEventos(QDeadlineTimer(PrazoParaAparecerMs), [&] { return Exposta(janela); });
  if (!Exposta(janela)) return QStringLiteral("the window never appeared on screen");
  ProcessarEventos(QDeadlineTimer(AssentarMs), [] { return false; });
  if (preparar) {
    const QString erro = preparar();
    if (!erro.isEmpty()) return erro;
    ProcessarEventos(QDeadlineTimer(AssentarMs), [] { return false; });
  }

  // The screen holds what the docked child windows drew; grab() would see only Qt's own widgets.
  QPixmap imagem = janela.screen()->grabWindow(janela.winId());
  if (imagem.isNull()) imagem = janela.grab();
  QSaveFile destino(arquivo);
  if (!destino.open(QIODevice::WriteOnly) || !imagem.save(&destino, "PNG") || !destino.commit())
    return QStringLiteral("cannot write '%1': %2").arg(arquivo, destino.errorString());
  return {};
}
