/*
 * Turns windows with docked views into PNG files, either one window as it stands or the pages of a
 * character joined into one picture. Both paths show a window, wait for its exposure and a
 * settling time, read its pixels and write the file. Pages are changed by a simulated click on the
 * view's tab bar, which can be found only once the view is docked. Steps that can fail return the
 * error text, and an empty string means success.
 */
#include "HostCaptura.h"

#include "HostAreaFicha.h"
#include "HostArquivos.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTabBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace {

constexpr int PrazoParaAparecerMs = 10000;
constexpr int AssentarMs = 600;

// Returns on either outcome without telling which, so a caller that cares must test its condition
// again. With a condition that stays false it is a plain wait during which events are still
// handled.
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
    // A docked view is still a top-level widget to Qt, but its QWindow has a parent, and that
    // parent's id ties it to the area.
    if (!nativa || !nativa->parent() || nativa->parent()->winId() != id) continue;
    if (auto* barra = janela->findChild<QTabBar*>()) return barra;
  }
  return nullptr;
}

// Waits until janela is on screen and has settled, so that docked views have painted.
QString EsperarNaTela(QWidget& janela) {
  ProcessarEventos(QDeadlineTimer(PrazoParaAparecerMs), [&] { return Exposta(janela); });
  if (!Exposta(janela)) return QStringLiteral("a janela não apareceu na tela");
  ProcessarEventos(QDeadlineTimer(AssentarMs), [] { return false; });
  return {};
}

// The screen holds what the docked child windows drew; grab() would see only Qt's own widgets.
QImage Fotografar(QWidget& janela) {
  QPixmap imagem = janela.screen()->grabWindow(janela.winId());
  // Without a screen grab, Qt's own rendering of the widget is the fallback.
  if (imagem.isNull()) imagem = janela.grab();
  return imagem.toImage();
}

QString GravarPng(const QImage& imagem, const QString& arquivo) {
  QByteArray png;
  QBuffer memoria(&png);
  // Encoding in memory first means a failed encoding never touches the destination file.
  if (!memoria.open(QIODevice::WriteOnly) || !imagem.save(&memoria, "PNG"))
    return QStringLiteral("não foi possível gerar o PNG da janela");
  try {
    GravarArquivoInteiro(QFile::encodeName(arquivo).toStdString(), std::string_view(png.constData(), png.size()));
  } catch (const EArquivoHost& e) {
    return QString::fromUtf8(e.what());
  }
  return {};
}

// Widths add up and the tallest page sets the height: 1040x1200 beside 1040x1100 gives 2080x1200,
// with 100 white rows under the second.
QImage LadoALado(const std::vector<QImage>& paginas) {
  int largura = 0, altura = 0;
  for (const QImage& p : paginas) {
    largura += p.width();
    altura = std::max(altura, p.height());
  }
  QImage todas(largura, altura, QImage::Format_RGB32);
  todas.fill(Qt::white);
  QPainter pintor(&todas);
  int x = 0;
  for (const QImage& p : paginas) {
    pintor.drawImage(x, 0, p);
    x += p.width();
  }
  return todas;
}

void Clicar(QWidget* alvo, QPoint ponto) {
  const QPointF local(ponto);
  const QPointF global(alvo->mapToGlobal(ponto));
  QMouseEvent pressao(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // sendEvent delivers before it returns, so MostrarPagina can check the current tab straight
  // after the click.
  QApplication::sendEvent(alvo, &pressao);
  QMouseEvent soltura(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(alvo, &soltura);
}

}  // namespace

QSize TamanhoDeUmaPagina(const QWidget& janela) {
  const QSize desejado(1040, 1200);
  const QScreen* tela = janela.screen();
  // Each dimension is limited separately: 1920x1050 of available space gives 1040x1050.
  return tela ? desejado.boundedTo(tela->availableGeometry().size()) : desejado;
}

bool TemPaginas(QWidget& area) {
  return BarraDaVisao(area) != nullptr;
}

QString MostrarPagina(QWidget& area, int pagina) {
  QTabBar* barra = BarraDaVisao(area);
  if (!barra) return QStringLiteral("a visão não tem páginas para escolher");
  if (pagina < 1 || pagina > barra->count())
    return QStringLiteral("a visão não tem a página %1 (tem %2)").arg(pagina).arg(barra->count());
  // Pages count from 1 and tabs from 0, so page 3 clicks the centre of tab 2.
  Clicar(barra, barra->tabRect(pagina - 1).center());
  if (barra->currentIndex() != pagina - 1) return QStringLiteral("a visão não mostrou a página %1").arg(pagina);
  return {};
}

QString CapturarJanela(QWidget& janela, const QString& arquivo, const std::function<QString()>& preparar) {
  if (QString erro = EsperarNaTela(janela); !erro.isEmpty()) return erro;
  if (preparar) {
    const QString erro = preparar();
    if (!erro.isEmpty()) return erro;
    // The chosen page needs time to paint before the picture is taken.
    ProcessarEventos(QDeadlineTimer(AssentarMs), [] { return false; });
  }
  return GravarPng(Fotografar(janela), arquivo);
}

QString ExportarPaginas(THostFicha& ficha, THostDialogos& dialogos, const QString& arquivo) {
  auto copia = std::make_unique<THostFicha>(ficha.Plugin(), ficha.Titulo());
  // Working on a copy made from the bytes leaves the open character's own view on its current
  // page.
  copia->AbrirRecuperada(ficha.Bytes());
  QWidget moldura(nullptr, Qt::Window);
  moldura.setWindowTitle(QStringLiteral("%1 - exportando as páginas").arg(ficha.Titulo()));
  auto* area = new THostAreaFicha(std::move(copia), dialogos);
  auto* layout = new QVBoxLayout(&moldura);
  layout->setContentsMargins(0, 0, 0, 0);
  // The layout makes moldura the area's parent, so every return below destroys the area and the
  // copy with it.
  layout->addWidget(area);
  moldura.resize(TamanhoDeUmaPagina(moldura));
  moldura.show();
  // Docking hands the area's current size to the view, so it follows the resize and show that lay
  // the area out.
  area->Acoplar();
  if (QString erro = EsperarNaTela(moldura); !erro.isEmpty()) return erro;

  std::vector<QImage> paginas;
  // A view without a tab bar counts as one page and is photographed as it opens, with no click.
  const int quantas = BarraDaVisao(*area) ? BarraDaVisao(*area)->count() : 1;
  for (int pagina = 1; pagina <= quantas; ++pagina) {
    if (quantas > 1) {
      if (QString erro = MostrarPagina(*area, pagina); !erro.isEmpty()) return erro;
      ProcessarEventos(QDeadlineTimer(AssentarMs), [] { return false; });
    }
    paginas.push_back(Fotografar(*area));
  }
  return GravarPng(LadoALado(paginas), arquivo);
}
