// keld-host's file commands on a desktop with a window manager, driven as a person drives them:
// clicks and keys through the X server (XTest), the files read back with keld-ficha.
#include "AreaDeTrabalho.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Where "Nome" lies in the view's window, and keld-host's own tab bar above the docking window.
constexpr int NomeX = 300, NomeY = 112;
constexpr int AbaDoHostY = -12;

std::string Conteudo(const fs::path& arquivo) {
  std::ifstream entrada(arquivo, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(entrada), {});
}

class ArquivosDoHostTest : public ::testing::Test {
protected:
  fs::path FPasta = fs::temp_directory_path() / ("keld-arquivos-" + std::to_string(getpid()));
  std::unique_ptr<TAreaDeTrabalho> FMesa;
  std::unique_ptr<TProcesso> FHost;
  unsigned long FVisao = 0;  // the view typed into last

  void SetUp() override {
    fs::create_directories(FPasta);
    for (const char* nome : {"ana.ficha", "bia.ficha"})
      ASSERT_EQ(
          std::system((std::string(KELD_HOST_PATH) + " --new " + (FPasta / nome).string() + " >/dev/null").c_str()), 0);
    FMesa = std::make_unique<TAreaDeTrabalho>("openbox");
    ASSERT_EQ(FMesa->Erro(), "");
  }
  void TearDown() override {
    FHost.reset();
    FMesa.reset();
    fs::remove_all(FPasta);
  }

  // keld-host on the desktop in Portuguese, with the files given.
  void Abrir(const std::vector<std::string>& arquivos) {
    std::vector<std::string> argumentos{"env", "LANG=pt_BR.UTF-8", KELD_HOST_PATH, "--module", KELD_MODULE_PATH};
    for (const auto& a : arquivos) argumentos.push_back((FPasta / a).string());
    FHost = std::make_unique<TProcesso>(argumentos, FMesa->Tela(), FMesa->Configuracao());
  }
  // keld-host's main window, once the window manager has given it the keyboard.
  unsigned long JanelaDoHost() {
    const unsigned long janela = FMesa->EsperarJanela("keld-host");
    return janela != 0 && FMesa->EsperarFoco(janela) ? janela : 0;
  }
  bool Alterada(unsigned long janelaDoHost) { return FMesa->Nome(janelaDoHost).find('*') != std::string::npos; }
  // Types texto into "Nome" of the view shown now (FVisao), once the press has given the view the
  // keyboard, and waits for the window's title to mark the character changed.
  void DigitarNome(const std::string& texto) {
    const unsigned long host = JanelaDoHost();
    ASSERT_NE(host, 0u) << "keld-host's window did not show or has not the keyboard; " << FHost->Situacao();
    FVisao = FMesa->EsperarJanela("frmVisaoFicha");
    ASSERT_NE(FVisao, 0u);
    FMesa->Clicar(FVisao, NomeX, NomeY);
    ASSERT_TRUE(FMesa->EsperarFoco(FVisao)) << "the press left the keyboard elsewhere";
    FMesa->Digitar(texto);
    ASSERT_TRUE(EsperarQue([&] { return Alterada(host); })) << "what was typed did not reach the view";
  }
  std::string Salvo(const std::string& arquivo) {
    return Rodar(std::string(KELD_FICHA_PATH) + " dump " + (FPasta / arquivo).string());
  }
  // Waits for the dialog titled titulo to have the keyboard and answers it with a key; whether
  // that dialog then went (another of the same title may follow it).
  bool Responder(const std::string& titulo, const std::string& tecla) {
    const unsigned long dialogo = FMesa->EsperarJanela(titulo);
    if (dialogo == 0 || !FMesa->EsperarFoco(dialogo)) return false;
    FMesa->Tecla(tecla);
    return EsperarQue([&] { return !FMesa->Visivel(dialogo); });
  }
  // Waits for the file dialog titled titulo to have the keyboard and gives it the file name.
  bool EscolherArquivo(const std::string& titulo, const std::string& nome) {
    const unsigned long dialogo = FMesa->EsperarJanela(titulo);
    if (dialogo == 0 || !FMesa->EsperarFoco(dialogo)) return false;
    FMesa->Tecla("a", true);
    FMesa->Digitar(nome);
    FMesa->Tecla("Return");
    return EsperarQue([&] { return !FMesa->Visivel(dialogo); });
  }
};

TEST_F(ArquivosDoHostTest, QuittingWithTwoUnsavedCharactersAsksOnceAndSavesBoth) {
  Abrir({"ana.ficha", "bia.ficha"});
  ASSERT_NE(FMesa->EsperarJanela("bia.ficha"), 0u) << "the second file is not the current tab; " << FHost->Situacao();
  DigitarNome("Bia");
  const unsigned long visaoDaBia = FVisao;
  FMesa->Clicar(visaoDaBia, 40, AbaDoHostY);  // the first tab: ana.ficha
  ASSERT_NE(FMesa->EsperarJanela("ana.ficha"), 0u);
  ASSERT_TRUE(EsperarQue([&] { return !FMesa->Visivel(visaoDaBia); })) << "Bia's view is still shown";
  DigitarNome("Ana");

  FMesa->Tecla("q", true);
  ASSERT_TRUE(Responder("Alterações não salvas", "Escape")) << "no single question for both";
  EXPECT_EQ(FHost->Esperar(500), -1) << "keld-host quit although the user cancelled";
  EXPECT_EQ(FMesa->Janela("Alterações não salvas"), 0u);

  ASSERT_NE(JanelaDoHost(), 0u) << "the keyboard did not come back to keld-host";
  FMesa->Tecla("q", true);
  ASSERT_TRUE(Responder("Alterações não salvas", "Return"));  // "Salvar todas"
  EXPECT_EQ(FHost->Esperar(30000), 0);
  EXPECT_NE(Salvo("ana.ficha").find("\"Ana\""), std::string::npos);
  EXPECT_NE(Salvo("bia.ficha").find("\"Bia\""), std::string::npos);
}

TEST_F(ArquivosDoHostTest, AFileThatIsNoSavedSheetIsRefusedAndOpensNoTab) {
  fs::copy_file(fs::path(KELD_SOURCE_DIR) / "examples/retrato.png", FPasta / "foto.ficha");
  std::ofstream(FPasta / "vazia.ficha").close();
  Abrir({"foto.ficha", "vazia.ficha"});
  ASSERT_TRUE(Responder("Erro ao abrir a ficha", "Return")) << "no error for the picture; " << FHost->Situacao();
  EXPECT_TRUE(Responder("Erro ao abrir a ficha", "Return")) << "the empty file opened as a blank character";
  EXPECT_NE(FMesa->EsperarJanela("keld-host"), 0u);
  EXPECT_EQ(FMesa->Janela("frmVisaoFicha"), 0u) << "a tab was opened";
  EXPECT_EQ(FHost->Esperar(0), -1);
  EXPECT_EQ(Conteudo(FPasta / "vazia.ficha"), "");
}

TEST_F(ArquivosDoHostTest, CtrlShiftSSavesUnderANameGivenWithoutExtensionAndTheMenuExportsThePages) {
  Abrir({"ana.ficha"});
  ASSERT_NE(FMesa->EsperarJanela("ana.ficha"), 0u);
  DigitarNome("Lirio");
  FMesa->Tecla("s", true, true);
  ASSERT_TRUE(EscolherArquivo("Salvar ficha como", "copia")) << "Ctrl+Shift+S did not ask for a file";
  EXPECT_TRUE(EsperarQue([&] { return Salvo("copia.ficha").find("\"Lirio\"") != std::string::npos; }))
      << "no copia.ficha holding what was typed";

  // The keyboard back to the host, then Arquivo > Exportar imagem by its mnemonics.
  const unsigned long host = JanelaDoHost();
  ASSERT_NE(host, 0u);
  FMesa->Clicar(FVisao, 40, AbaDoHostY);
  ASSERT_TRUE(EsperarQue([&] { return !FMesa->Dentro(FMesa->Foco(), FVisao) && FMesa->Dentro(FMesa->Foco(), host); }))
      << "a press on the tab bar left the keyboard in the view";
  FMesa->Tecla("a", false, false, true);
  ASSERT_TRUE(EsperarQue([&] { return FMesa->MenuAberto(); })) << "Alt+A did not open Arquivo";
  FMesa->Tecla("m");
  ASSERT_TRUE(EscolherArquivo("Exportar as páginas como imagem", "paginas")) << "Alt+A, M did not export";
  const fs::path png = FPasta / "paginas.png";
  ASSERT_TRUE(EsperarQue([&] { return fs::exists(png) && fs::file_size(png) > 24; }, 20000));
  // The width and height from the PNG header: three pages side by side are much wider than tall.
  const std::string cabecalho = Conteudo(png).substr(16, 8);
  auto numero = [&](int i) {
    return (static_cast<unsigned char>(cabecalho[i]) << 24) | (static_cast<unsigned char>(cabecalho[i + 1]) << 16) |
           (static_cast<unsigned char>(cabecalho[i + 2]) << 8) | static_cast<unsigned char>(cabecalho[i + 3]);
  };
  EXPECT_GT(numero(0), 2 * numero(4)) << numero(0) << "x" << numero(4);
  EXPECT_EQ(FHost->Esperar(0), -1);
}

}  // namespace
