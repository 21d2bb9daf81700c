// A sheet's view docked by the host through IKELDFichaVisao, into real X11 windows: built
// once, moved between windows, capped by the host's size, and seen on the screen.
#include "common/Componentes.h"
#include "common/FichaVisaoTeste.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QWindow>

#include "HostX11.h"  // last: Xlib's macros

namespace {

class AcoplarFicha : public HostX11 {
protected:
  // Must stay declared before FReferencia: members are initialised in this order, and NovaFicha
  // fills this pointer in. Placed after it, the nullptr would wipe out the result.
  TFichaTesteVisao* FFicha = nullptr;
  TRef<IKELDFicha> FReferencia = NovaFicha(FFicha);
  // Another interface of the same sheet, the one a host would use; the tests look inside through
  // FFicha.
  TRef<IKELDFichaVisao> FVisao = FReferencia.Como<IKELDFichaVisao>();

  // The view has to exist already, so this is called after a first AcoplarVisao.
  Window JanelaDaVisao() const { return static_cast<Window>(Widget(*FFicha->Visao())->winId()); }
  static QSize AreaDeTrabalho() { return QGuiApplication::primaryScreen()->availableGeometry().size(); }
};

TEST_F(AcoplarFicha, DockingIntoAThenBBuildsTheViewOnceAndLeavesItInBOnlyAtTheSameSize) {
  const Window a = NovaJanela(), b = NovaJanela(600, 400);
  FVisao->AcoplarVisao(static_cast<KELDHandle>(a));
  // Kept so that the second docking can be shown to reuse this view instead of building another.
  TFrmBaseVisaoFicha* primeira = FFicha->VisaoInstanciada();
  ASSERT_NE(primeira, nullptr);
  const QRect tamanho = Geometria(JanelaDaVisao());
  EXPECT_EQ(tamanho, QRect(QPoint(0, 0), AreaDeTrabalho()));

  FVisao->AcoplarVisao(static_cast<KELDHandle>(b));
  EXPECT_EQ(FFicha->VisaoInstanciada(), primeira);
  EXPECT_TRUE(Filhos(a).empty());
  // The view must be the sole child of b and have left a, which means it was moved and not docked
  // twice.
  EXPECT_EQ(Filhos(b), std::vector<Window>{JanelaDaVisao()});
  EXPECT_EQ(Geometria(JanelaDaVisao()), tamanho);
  EXPECT_TRUE(Mapeada(JanelaDaVisao()));

  FVisao->LiberarVisao();
  EXPECT_TRUE(Filhos(b).empty());
}

TEST_F(AcoplarFicha, TheMaximumSizeActsOnlyOnADockedViewAndAtOnce) {
  FVisao->SetTamanhoMaximo(300, 200);  // no view yet: nothing is remembered
  const Window a = NovaJanela();
  FVisao->AcoplarVisao(static_cast<KELDHandle>(a));
  EXPECT_EQ(Geometria(JanelaDaVisao()), QRect(QPoint(0, 0), AreaDeTrabalho()));

  // Zero lifts the limit in its direction: the width drops to 300 while the height stays that of
  // the work area.
  FVisao->SetTamanhoMaximo(300, 0);
  EXPECT_EQ(Geometria(JanelaDaVisao()), QRect(0, 0, 300, AreaDeTrabalho().height()));
  FVisao->SetTamanhoMaximo(0, 0);
  EXPECT_EQ(Geometria(JanelaDaVisao()), QRect(QPoint(0, 0), AreaDeTrabalho()));
  // A refused value applies nothing: neither maximum, nor a narrower view.
  for (const auto& [largura, altura] : {std::pair{-1, 0}, {200, -1}}) {
    // In the second pair the width of 200 is valid and just the height is wrong. Both have to be
    // checked before either is applied, or the view would end up 200 wide.
    EXPECT_THROW(FVisao->SetTamanhoMaximo(largura, altura), Exception);
    EXPECT_EQ(Geometria(JanelaDaVisao()), QRect(QPoint(0, 0), AreaDeTrabalho()));
    EXPECT_EQ(FFicha->Visao()->Constraints().MaxWidth(), 0);
  }
}

TEST_F(AcoplarFicha, AWindowThatNamesNothingIsRefusedAndTheViewStaysUsable) {
  const Window morta = NovaJanela();
  XDestroyWindow(FDisplay, morta);
  // The host has its own connection to the server. The sync makes sure the window is really gone
  // before the view, on another connection, tries to dock into it.
  XSync(FDisplay, False);
  EXPECT_THROW(FVisao->AcoplarVisao(static_cast<KELDHandle>(morta)), EInvalidOperation);
  ASSERT_NE(FFicha->Visao(), nullptr);  // built, just not docked
  const Window a = NovaJanela();
  FVisao->AcoplarVisao(static_cast<KELDHandle>(a));
  EXPECT_EQ(Filhos(a), std::vector<Window>{JanelaDaVisao()});
}

// Waits until the view is on the screen and has painted.
void EsperarPintura(QWidget& visao) {
  // Waits up to 5 seconds for the window to be exposed. Running out of time does not fail here;
  // the comparisons that follow do.
  const QDeadlineTimer prazo(5000);
  while (!prazo.hasExpired() && !(visao.windowHandle() && visao.windowHandle()->isExposed()))
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  // Exposed does not yet mean painted, so events run for another 300 ms to let the drawing reach
  // the screen.
  const QDeadlineTimer assentar(300);
  while (!assentar.hasExpired()) {
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
}

int PixelsEscuros(const QImage& imagem) {
  int escuros = 0;
  for (int y = 0; y < imagem.height(); ++y)
    for (int x = 0; x < imagem.width(); ++x) escuros += qGray(imagem.pixel(x, y)) < 96;
  return escuros;
}

TEST_F(AcoplarFicha, AScreenshotOfTheDockedViewShowsItsEditBoxWithTheFieldsValue) {
  FFicha->SetNome(QStringLiteral("Marwen Glade"));
  const Window anfitriao = NovaJanela(640, 480);
  FVisao->AcoplarVisao(static_cast<KELDHandle>(anfitriao));
  // Caps the view at the size of the host window, since it would otherwise be as large as the work
  // area.
  FVisao->SetTamanhoMaximo(640, 480);
  TfrmVisaoTeste& visao = *FFicha->Visao();
  EsperarPintura(*Widget(visao));

  // Taken from the screen through the host's window, so it shows what the server displays and not
  // what Qt would draw.
  const QImage tela = QGuiApplication::primaryScreen()->grabWindow(anfitriao).toImage();
  ASSERT_EQ(tela.size(), QSize(640, 480));
  // The picture is kept for a person to look at; no expectation depends on it.
  QDir().mkpath(QStringLiteral(KELD_SCREENSHOT_DIR));
  tela.save(QStringLiteral(KELD_SCREENSHOT_DIR "/visao-teste-acoplada.png"));

  ASSERT_EQ(visao.Nome->Text(), QStringLiteral("Marwen Glade"));
  // The view sits at the host's origin, so a position inside the view is also a position inside
  // the screenshot.
  const QRect caixa(Widget(*visao.Nome)->mapTo(Widget(visao), QPoint(0, 0)), Widget(*visao.Nome)->size());
  const QImage naTela = tela.copy(caixa).convertToFormat(QImage::Format_RGB32);
  // The box drawn by Qt itself serves as the reference. Both images get the same format so that
  // their pixels compare as equal numbers.
  const QImage desenho = Widget(*visao.Nome)->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(naTela.size(), desenho.size());
  int iguais = 0;
  for (int y = 0; y < desenho.height(); ++y)
    for (int x = 0; x < desenho.width(); ++x) iguais += naTela.pixel(x, y) == desenho.pixel(x, y);
  // At least 98% of the pixels must agree: for a box of 200 by 20 that is 3920 out of 4000.
  EXPECT_GE(iguais, desenho.width() * desenho.height() * 98 / 100) << "the screen does not show the box";
  EXPECT_GE(PixelsEscuros(naTela), 30) << "no text in the box on the screen";

  FFicha->SetNome(QString());  // the same box empty shows no text: what was seen was the value
  EsperarPintura(*Widget(visao));
  const QImage vazia = QGuiApplication::primaryScreen()->grabWindow(anfitriao).toImage().copy(caixa);
  // The frame may leave some dark pixels, so zero is not demanded. If the name gave 400, the empty
  // box must stay below 100.
  EXPECT_LT(PixelsEscuros(vazia), PixelsEscuros(naTela) / 4);
}

}  // namespace
