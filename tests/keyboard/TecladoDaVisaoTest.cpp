// The keyboard of keld-host's docked view on a desktop with a window manager, driven as a person
// drives it: clicks and keys through the X server (XTest), and the saved file read back with
// keld-ficha.
#include "HostNaMesa.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// Where the view's controls are, in the view's window: the page control's tab row is about 25
// pixels high, then the page (layout positions of page 1).
constexpr int NomeX = 300, NomeY = 112;
constexpr int ProgressaoX = 800, ProgressaoY = 25 + 830 + 50;
// keld-host's own tab bar, just above the docking window.
constexpr int AbaDoHostX = 40, AbaDoHostY = -12;

class TecladoDaVisaoTest : public THostNaMesaTest {
protected:
  TecladoDaVisaoTest() : THostNaMesaTest("heroi") {}

  void SetUp() override {
    ASSERT_EQ(std::system((std::string(KELD_HOST_PATH) + " --new " + FArquivo.string() + " >/dev/null").c_str()), 0);
    AbrirHost();
  }

  bool TecladoNaVisao() { return FMesa->Dentro(FMesa->Foco(), FVisao); }
  bool TecladoNoHost() { return !TecladoNaVisao() && FMesa->Dentro(FMesa->Foco(), FJanelaHost); }
  bool Alterada() { return FMesa->Nome(FJanelaHost).find('*') != std::string::npos; }

  std::string Salvo() { return Rodar(std::string(KELD_FICHA_PATH) + " dump " + FArquivo.string()); }
  // Ctrl+S, then waits until the file holds texto.
  bool SalvarCom(const std::string& texto) {
    FMesa->Tecla("s", true);
    return EsperarQue([&] { return Salvo().find(texto) != std::string::npos; });
  }
};

TEST_P(TecladoDaVisaoTest, APressOnABoxOrAMemoGivesItTheKeyboardAndCtrlSSavesWhatWasTyped) {
  FMesa->Clicar(FVisao, NomeX, NomeY);
  ASSERT_TRUE(EsperarQue([&] { return TecladoNaVisao(); })) << "the press left the keyboard elsewhere";
  FMesa->Digitar("Lirio do Vale");
  EXPECT_TRUE(SalvarCom("Lirio do Vale"));

  // The memo "Progressao" lies below the visible part of the page: the wheel brings it up
  // (a line of 8 pixels per turn).
  FMesa->Clicar(FVisao, AbaDoHostX, AbaDoHostY);  // the keyboard to the host first
  ASSERT_TRUE(EsperarQue([&] { return TecladoNoHost(); }));
  for (int i = 0; i < 40; ++i) FMesa->Rodar(FVisao, NomeX, NomeY, false);
  FMesa->Clicar(FVisao, ProgressaoX, ProgressaoY - 40 * 8);
  ASSERT_TRUE(EsperarQue([&] { return TecladoNaVisao(); }));
  FMesa->Digitar("subiu de nivel");
  EXPECT_TRUE(SalvarCom("subiu de nivel"));
}

TEST_P(TecladoDaVisaoTest, APressOnTheHostTakesTheKeyboardBackAndF6HandsItToTheView) {
  FMesa->Clicar(FVisao, NomeX, NomeY);
  ASSERT_TRUE(EsperarQue([&] { return TecladoNaVisao(); }));
  FMesa->Digitar("Ana");
  FMesa->Clicar(FVisao, AbaDoHostX, AbaDoHostY);
  ASSERT_TRUE(EsperarQue([&] { return TecladoNoHost(); }))
      << "a press on the host's tab bar left the keyboard in the view";
  FMesa->Digitar("zz");  // to the host, not into the box

  FMesa->Tecla("F6");
  ASSERT_TRUE(EsperarQue([&] { return TecladoNaVisao(); })) << "F6 did not hand the keyboard to the view";
  FMesa->Digitar("ia");  // the box that had the focus, where its cursor was
  EXPECT_TRUE(SalvarCom("Anaia"));
  EXPECT_EQ(Salvo().find("zz"), std::string::npos);
}

TEST_P(TecladoDaVisaoTest, TabEntersTheViewAtItsFirstControlAndShiftTabLeavesIt) {
  FMesa->Clicar(FVisao, NomeX, NomeY);
  ASSERT_TRUE(EsperarQue([&] { return TecladoNaVisao(); }));
  FMesa->Digitar("Ana");
  FMesa->Tecla("Tab", false, true);  // "Nome" is the first control: Shift+Tab leaves the view
  ASSERT_TRUE(EsperarQue([&] { return TecladoNoHost(); }));

  FMesa->Tecla("Tab");  // back from the host's control before the view: into its first control
  ASSERT_TRUE(EsperarQue([&] { return TecladoNaVisao(); }));
  FMesa->Digitar("Rosa");  // entered by Tab, the box's text is selected and replaced
  EXPECT_TRUE(SalvarCom("Rosa"));
  EXPECT_EQ(Salvo().find("Ana"), std::string::npos);
  FMesa->Tecla("Tab");
  FMesa->Digitar("Elfa");  // the next control in the layout's order: "Raca"
  EXPECT_TRUE(SalvarCom("Elfa"));
}

TEST_P(TecladoDaVisaoTest, TheHostsShortcutsWorkWhileTheViewHasTheKeyboard) {
  FMesa->Clicar(FVisao, NomeX, NomeY);
  ASSERT_TRUE(EsperarQue([&] { return TecladoNaVisao(); }));
  FMesa->Tecla("r", true);  // Somente leitura
  FMesa->Digitar("x");
  FMesa->Tecla("r", true);
  EXPECT_FALSE(Alterada()) << "a key typed into the locked sheet changed it";
  FMesa->Digitar("y");
  EXPECT_TRUE(EsperarQue([&] { return Alterada(); })) << "the sheet did not unlock, or the key went elsewhere";
  EXPECT_TRUE(SalvarCom("\"y\"")) << "the name is not \"y\" alone";
  EXPECT_TRUE(EsperarQue([&] { return !Alterada(); }));

  FMesa->Tecla("w", true);  // Fechar: the view goes, the host stays
  EXPECT_TRUE(EsperarQue([&] { return FMesa->Janela("frmVisaoFicha") == 0; }));
  EXPECT_EQ(FHost->Esperar(0), -1) << "keld-host ended";
  // The keyboard was in the view that went: it comes back to the host's own window.
  ASSERT_TRUE(FMesa->EsperarFoco(FJanelaHost));
  FMesa->Tecla("q", true);  // Sair, now from the host's own window
  EXPECT_EQ(FHost->Esperar(30000), 0);
}

TEST_P(TecladoDaVisaoTest, CtrlQFromTheViewQuits) {
  FMesa->Clicar(FVisao, NomeX, NomeY);
  ASSERT_TRUE(EsperarQue([&] { return TecladoNaVisao(); }));
  FMesa->Tecla("q", true);
  EXPECT_EQ(FHost->Esperar(30000), 0);
}

INSTANTIATE_TEST_SUITE_P(Gerenciadores, TecladoDaVisaoTest, ::testing::Values("openbox", "fluxbox"));

}  // namespace
