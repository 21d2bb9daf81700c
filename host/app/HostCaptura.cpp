#include "HostCaptura.h"

#include "HostArquivos.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>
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
  if (!barra) return QStringLiteral("a visão não tem páginas para escolher");
  if (pagina < 1 || pagina > barra->count())
    return QStringLiteral("a visão não tem a página %1 (tem %2)").arg(pagina).arg(barra->count());
  Clicar(barra, barra->tabRect(pagina - 1).center());
  if (barra->currentIndex() != pagina - 1) return QStringLiteral("a visão não mostrou a página %1").arg(pagina);
  return {};
}

QString CapturarJanela(QWidget& janela, const QString& arquivo, const std::function<QString()>& preparar) {
  ProcessarEventos(QDeadlineTimer(PrazoParaAparecerMs), [&] { return Exposta(janela); });
  if (!Exposta(janela)) return QStringLiteral("a janela não apareceu na tela");
  ProcessarEventos(QDeadlineTimer(AssentarMs), [] { return false; });
  if (preparar) {
    const QString erro = preparar();
    if (!erro.isEmpty()) return erro;
    ProcessarEventos(QDeadlineTimer(AssentarMs), [] { return false; });
  }

  // The screen holds what the docked child windows drew; grab() would see only Qt's own widgets.
  QPixmap imagem = janela.screen()->grabWindow(janela.winId());
  if (imagem.isNull()) imagem = janela.grab();
  QByteArray png;
  QBuffer memoria(&png);
  if (!memoria.open(QIODevice::WriteOnly) || !imagem.save(&memoria, "PNG"))
    return QStringLiteral("não foi possível gerar o PNG da janela");
  try {
    GravarArquivoInteiro(QFile::encodeName(arquivo).toStdString(), std::string_view(png.constData(), png.size()));
  } catch (const EArquivoHost& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}
