// keld-host with a module that really docks a Qt view into the host's native windows, checked
// at the X server: which window is whose child, how large, and what the screen shows.
#include "host/ArquivosDeTeste.h"
#include "host/DialogosRoteiro.h"
#include "host/ProcessoHost.h"
#include "HostAreaFicha.h"
#include "HostJanela.h"
#include "HostSessao.h"
#include "ServidorX.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Polls pronto while running this thread's event loop, because the windows under test live in this
// process and would neither show nor resize during a plain sleep. The condition is tested before
// the deadline, so it is asked at least once even with a wait of 0.
bool Esperar(const std::function<bool()>& pronto, int ms = 5000) {
  QDeadlineTimer prazo(ms);
  while (!pronto()) {
    if (prazo.hasExpired()) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

// Each test gets a fresh session, window and server connection. The tests act through the window
// and then ask the server over FServidor what came of it. That connection is not Qt's, so it sees
// only requests that have already reached the server, which is why the checks on it poll.
class HostDockTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A failed ASSERT here makes GoogleTest skip the test body but still run TearDown, where both
    // pointers are then null and resetting them does nothing.
    ASSERT_TRUE(FServidor.Conectado()) << "docking tests need an X server (run them under xvfb-run)";
    FSessao = std::make_unique<THostSessao>(KELD_FICHA_FALSA_PATH);
    auto dialogos = std::make_unique<TDialogosRoteiro>();
    // The pointer is taken before the move below hands the dialogs to the window, so FDialogos is
    // not to be used once FJanela is gone.
    FDialogos = dialogos.get();
    FJanela = std::make_unique<THostJanela>(FSessao->Plugins(), std::move(dialogos));
    FJanela->resize(900, 700);
    FJanela->show();
    // show() only asks for the window; it appears when the server answers, and the docking tests
    // need it on screen first.
    ASSERT_TRUE(Esperar([&] { return FJanela->windowHandle() && FJanela->windowHandle()->isExposed(); }));
  }
  void TearDown() override {
    // The window goes first because it was built on the plugins of the session.
    FJanela.reset();
    FSessao.reset();
  }

  // The view docked in the area, once it is there at the area's size.
  std::optional<TJanelaX> VisaoDe(THostAreaFicha* area) {
    std::optional<TJanelaX> visao;
    // The result of the wait is dropped on purpose: on a timeout visao stays empty, and callers
    // test that.
    Esperar([&] {
      const auto filhas = FServidor.Filhas(area->Handle());
      // Comparing sizes is what makes this usable after a resize: a child still at the old size is
      // not accepted, and the wait goes on until it has caught up.
      if (filhas.size() == 1 && filhas[0].Tamanho == area->size()) visao = filhas[0];
      return visao.has_value();
    });
    return visao;
  }

  // The fake view's edit box inside the area's window.
  QLineEdit* EdicaoDe(THostAreaFicha* area) {
    // The docked view is a top-level widget with a window of its own, tied to the area only by the
    // native parent's id, so the search covers all widgets of the application instead of the
    // area's children. It gives null if no edit box sits in that area.
    for (QWidget* w : QApplication::allWidgets()) {
      auto* edicao = qobject_cast<QLineEdit*>(w);
      QWindow* janela = edicao ? edicao->window()->windowHandle() : nullptr;
      if (edicao && janela && janela->parent() && janela->parent()->winId() == area->Handle()) return edicao;
    }
    return nullptr;
  }

  static void Digitar(QLineEdit* edicao, const QString& texto) {
    for (QChar c : texto) {
      // The key code is 0 because QLineEdit inserts the event's text. sendEvent delivers at once
      // and needs neither focus nor the X server, so callers can check the result on the next
      // line.
      QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
      QApplication::sendEvent(edicao, &tecla);
    }
  }

  TServidorX FServidor;
  QTemporaryDir FPasta;
  std::unique_ptr<THostSessao> FSessao;
  TDialogosRoteiro* FDialogos = nullptr;
  std::unique_ptr<THostJanela> FJanela;
};

TEST_F(HostDockTest, TheViewIsAChildWindowOfItsTabAndFollowsItsSize) {
  ASSERT_TRUE(FJanela->Novo());
  THostAreaFicha* area = FJanela->AreaAtual();
  const auto visao = VisaoDe(area);
  ASSERT_TRUE(visao) << "no child window of the area's size";
  EXPECT_TRUE(visao->Visivel);

  // One size is larger and one smaller than the 900x700 of SetUp, so both growing and shrinking
  // are covered.
  for (QSize tamanho : {QSize(1100, 800), QSize(640, 480)}) {
    FJanela->resize(tamanho);
    const auto redimensionada = VisaoDe(area);
    ASSERT_TRUE(redimensionada) << "the view did not follow the window to " << tamanho.width() << "x" << tamanho.height();
    // The same id means the view was resized in place, not destroyed and docked again.
    EXPECT_EQ(redimensionada->Id, visao->Id);
  }
}

TEST_F(HostDockTest, EachCharacterHasItsOwnWindowAndClosingOneTakesItsViewAway) {
  ASSERT_TRUE(FJanela->Novo());
  ASSERT_TRUE(FJanela->Novo());
  THostAreaFicha* primeira = FJanela->Area(0);
  THostAreaFicha* segunda = FJanela->Area(1);
  const auto visaoSegunda = VisaoDe(segunda);
  ASSERT_TRUE(visaoSegunda);
  FJanela->findChild<QTabWidget*>()->setCurrentIndex(0);
  const auto visaoPrimeira = VisaoDe(primeira);
  ASSERT_TRUE(visaoPrimeira);
  EXPECT_NE(visaoPrimeira->Id, visaoSegunda->Id);
  // The hidden view must remain a child of its area and merely stop being viewable; an unmapped
  // ancestor is enough for that.
  EXPECT_TRUE(Esperar([&] {
    const auto filhas = FServidor.Filhas(segunda->Handle());
    return filhas.size() == 1 && !filhas[0].Visivel;
  }))
      << "the hidden tab's view is still on screen";

  // The id is copied because the area may not outlive its tab. Filhas gives an empty list for a
  // window that no longer exists, so the check below works on the bare number.
  const unsigned long janelaPrimeira = primeira->Handle();
  ASSERT_TRUE(FJanela->Fechar());
  EXPECT_TRUE(Esperar([&] { return FServidor.Filhas(janelaPrimeira).empty(); }));
  EXPECT_TRUE(VisaoDe(FJanela->AreaAtual())) << "the other character keeps its view";
}

TEST_F(HostDockTest, TypingInTheDockedViewIsTrackedSavedAndLockedOut) {
  ASSERT_TRUE(FJanela->Novo());
  THostAreaFicha* area = FJanela->AreaAtual();
  ASSERT_TRUE(VisaoDe(area));
  QLineEdit* edicao = EdicaoDe(area);
  ASSERT_NE(edicao, nullptr);

  Digitar(edicao, "Sam");
  EXPECT_TRUE(area->Ficha().Alterada());
  EXPECT_EQ(FJanela->findChild<QTabWidget*>()->tabText(0), "Sem título 1*");
  // The file name has to be queued before Salvar, which takes it from the scripted dialogs.
  FDialogos->Arquivos = {FPasta.filePath("sam.ficha")};
  ASSERT_TRUE(FJanela->Salvar());
  EXPECT_EQ(Ler(FPasta.filePath("sam.ficha")), "Sam");
  EXPECT_FALSE(area->Ficha().Alterada());

  ASSERT_TRUE(FJanela->SetSomenteLeitura(true));
  // The keys go to the same edit box as before, so unchanged text shows that the lock reached the
  // docked view and not only the host's own state.
  Digitar(edicao, "wise");
  EXPECT_EQ(edicao->text(), "Sam");
  EXPECT_FALSE(area->Ficha().Alterada());
  EXPECT_TRUE(FJanela->close());
}

// keld-host as a user runs it: the PNG holds what the docked view drew, not just Qt's widgets.
TEST_F(HostDockTest, TheScreenshotShowsTheDockedViewAndSurvivesItsErrors) {
  FJanela->hide();  // keep the screen to the program under test
  Escrever(FPasta.filePath("pippin.ficha"), "Pippin");
  const QString png = FPasta.filePath("tela.png");
  const std::string argumentos = std::string("--module ") + KELD_FICHA_FALSA_PATH + " --screenshot " +
                                 png.toStdString() + " --page 2 " + FPasta.filePath("pippin.ficha").toStdString();
  // The platform is named outright so that an offscreen setting inherited from the test run does
  // not apply: docking needs real X windows.
  const TSaidaHost saida = RodarHost("QT_QPA_PLATFORM=xcb", argumentos);
  ASSERT_EQ(saida.Codigo, 0) << saida.Texto;
  const QImage imagem(png);
  ASSERT_FALSE(imagem.isNull());
  EXPECT_EQ(imagem.pixelColor(imagem.width() / 2, imagem.height() / 2), QColor(0x2E, 0x7D, 0x32))
      << "the middle of the window is not the docked view's green";

  const TSaidaHost comErro = RodarHost("QT_QPA_PLATFORM=xcb KELD_FICHA_FALSA=erro-pintura", argumentos);
  // An error while painting is printed but leaves the exit code at 0, whereas the refused file
  // further down ends with 1.
  EXPECT_EQ(comErro.Codigo, 0) << comErro.Texto;
  EXPECT_NE(comErro.Texto.find("a visão falsa falhou ao pintar"), std::string::npos) << comErro.Texto;

  Escrever(FPasta.filePath("ruim.ficha"), "#erro-carregar");
  const TSaidaHost recusada = RodarHost("QT_QPA_PLATFORM=xcb", std::string("--module ") + KELD_FICHA_FALSA_PATH +
                                                                " --screenshot " + png.toStdString() + " " +
                                                                FPasta.filePath("ruim.ficha").toStdString());
  EXPECT_EQ(recusada.Codigo, 1) << recusada.Texto;
  EXPECT_NE(recusada.Texto.find("não parece ser uma ficha salva"), std::string::npos) << recusada.Texto;
}

}  // namespace
