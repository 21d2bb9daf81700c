// keld-host.exe's windows against the fake module DLL, looked at through the window system and
// given input as a person gives it (SendInput): the docked view, typing and saving, the question
// before unsaved changes are lost, the module's failures, and the screenshot mode.
#include "EntradaWin32.h"
#include "HostPngWin32.h"
#include "PastaTemporaria.h"
#include "ProgramaHost.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <memory>

namespace {

constexpr wchar_t ClasseDoHost[] = L"KeldHostJanela";
// The system's class for dialogs, message boxes included, so finding it among the host's windows
// means that a box is showing.
constexpr wchar_t ClasseDaCaixa[] = L"#32770";
constexpr int IdDoTextoDaCaixa = 0xFFFF;  // the message box's text

// A client rectangle starts at 0, 0, so its right and bottom already are the width and height.
SIZE TamanhoDoCliente(HWND janela) {
  RECT cliente{};
  GetClientRect(janela, &cliente);
  return {cliente.right, cliente.bottom};
}

// The window rectangle is in screen coordinates and includes any frame, so the size is a
// difference of edges.
SIZE TamanhoDaJanela(HWND janela) {
  RECT retangulo{};
  GetWindowRect(janela, &retangulo);
  return {retangulo.right - retangulo.left, retangulo.bottom - retangulo.top};
}

bool Igual(SIZE a, SIZE b) {
  return a.cx == b.cx && a.cy == b.cy;
}

// Each test starts the host through Iniciar, or through Abrir when it needs the docked view, and
// then works on the handles these leave in the fields. The handles belong to windows of another
// process, so what they show changes on its own time: states are polled for, not read once. An
// ASSERT inside a helper returns from that helper alone, which is why the tests wrap Iniciar and
// Abrir in ASSERT_NO_FATAL_FAILURE.
class KeldHostExeJanela : public ::testing::Test {
protected:
  // Starts keld-host.exe on a character file holding conteudo and waits for its window.
  void Iniciar(const std::string& conteudo, const std::string& falhas = {}) {
    // The previous host object is destroyed before the file is rewritten and a new host starts.
    // The assignment below would not do that by itself: it would build the new object while the
    // old one still existed.
    FHost.reset();
    FPasta.Escrever(L"personagem.ficha", conteudo);
    FHost = std::make_unique<TProgramaHost>(
        ArgumentosDoModuloFalso() + L" \"" + FPasta.Caminho(L"personagem.ficha") + L"\"", falhas);
    FJanela = FHost->Janela(ClasseDoHost);
    ASSERT_NE(FJanela, nullptr) << "no window of keld-host.exe; it printed: " << FHost->Saida().Texto;
  }
  // Iniciar, then waits for the view docked into the window and its edit box.
  void Abrir(const std::string& conteudo) {
    ASSERT_NO_FATAL_FAILURE(Iniciar(conteudo));
    // The host's window appears before the view is docked, so the search is repeated; each round
    // stores its result in FVisao, which holds the view once the wait succeeds.
    ASSERT_TRUE(EsperarQue([&] { return (FVisao = Descendente(FJanela, L"VisaoFalsa")) != nullptr; }));
    FNome = Descendente(FVisao, L"Edit");
    ASSERT_NE(FNome, nullptr);
  }
  // The title is changed by the other process some time after the input, so it gets up to five
  // seconds to match.
  bool TituloE(const std::wstring& titulo) {
    return EsperarQue([&] { return TextoDe(FJanela) == titulo; }, 5000);
  }
  // Polls for the same reason: the key that saves returns before the host has written the file.
  bool ArquivoE(const std::string& bytes) {
    return EsperarQue([&] { return FPasta.Ler(L"personagem.ficha") == bytes; }, 5000);
  }
  // Types texto at the end of the view's edit box, after a click into it.
  void DigitarNoFim(const std::wstring& texto) {
    // Typed input goes to the foreground window, so without this the text could land in another
    // program.
    ASSERT_TRUE(TrazerParaFrente(FJanela));
    Clicar(FNome);
    // The click gives the box the focus but leaves the caret wherever the centre falls in the
    // text; End makes what follows an addition.
    Tecla(VK_END);
    Digitar(texto);
  }

  // Declared before FHost and so destroyed after it: the folder outlives the object of the program
  // that works in it.
  TPastaTemporaria FPasta;
  std::unique_ptr<TProgramaHost> FHost;
  HWND FJanela = nullptr;
  HWND FVisao = nullptr;
  HWND FNome = nullptr;
};

TEST_F(KeldHostExeJanela, TheViewIsAChildWindowFillingTheClientAreaAndFollowsEveryResize) {
  ASSERT_NO_FATAL_FAILURE(Abrir("Lúthien"));
  EXPECT_EQ(GetParent(FVisao), FJanela);
  // GetParent can also return the owner of a top-level window, so the root and the WS_CHILD style
  // are checked too: together they show a true child.
  EXPECT_EQ(GetAncestor(FVisao, GA_ROOT), FJanela);
  EXPECT_TRUE(GetWindowLongW(FVisao, GWL_STYLE) & WS_CHILD);
  EXPECT_TRUE(EsperarQue([&] { return IsWindowVisible(FVisao) != FALSE; }, 5000));
  EXPECT_TRUE(EsperarQue([&] { return TextoDe(FNome) == L"Lúthien"; }, 5000))
      << "the view shows the loaded sheet, not " << testing::PrintToString(TextoDe(FNome));
  const HWND abas = Descendente(FVisao, WC_TABCONTROLW);
  ASSERT_NE(abas, nullptr);
  EXPECT_EQ(SendMessageW(abas, TCM_GETITEMCOUNT, 0, 0), 2);

  // The view fills the work area but for the maximum size, which the host hands on as its client
  // area changes: so it always has the client area's size, larger or smaller.
  for (const SIZE tamanho : {SIZE{700, 500}, SIZE{900, 700}, SIZE{520, 380}}) {
    SCOPED_TRACE(std::to_string(tamanho.cx) + "x" + std::to_string(tamanho.cy));
    // The size given is that of the whole window, frame and menu included, so the view is compared
    // with the client area measured afterwards and not with tamanho. The window first grows and
    // then shrinks, which checks that the view follows both ways.
    SetWindowPos(FJanela, nullptr, 0, 0, tamanho.cx, tamanho.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(EsperarQue([&] { return Igual(TamanhoDaJanela(FVisao), TamanhoDoCliente(FJanela)); }, 5000))
        << "view " << TamanhoDaJanela(FVisao).cx << "x" << TamanhoDaJanela(FVisao).cy << ", client "
        << TamanhoDoCliente(FJanela).cx << "x" << TamanhoDoCliente(FJanela).cy;
  }
}

TEST_F(KeldHostExeJanela, TypingMarksTheCharacterChangedAndCtrlSSavesWhatWasTyped) {
  ASSERT_NO_FATAL_FAILURE(Abrir("Lúthien"));
  EXPECT_TRUE(TituloE(L"personagem.ficha - keld-host"));
  DigitarNoFim(L" e Beren");
  EXPECT_TRUE(TituloE(L"personagem.ficha* - keld-host")) << TextoDe(FJanela);
  Tecla('S', true);
  // The file holds the old text and the addition in UTF-8; the title must then lose its asterisk,
  // as nothing is unsaved any more.
  EXPECT_TRUE(ArquivoE("Lúthien e Beren")) << FPasta.Ler(L"personagem.ficha");
  EXPECT_TRUE(TituloE(L"personagem.ficha - keld-host")) << TextoDe(FJanela);
  EXPECT_EQ(FPasta.Conteudo(), L"personagem.ficha") << "no temporary file is left";
}

TEST_F(KeldHostExeJanela, LockingKeepsWhatWasBeingTypedAndThenRefusesTyping) {
  ASSERT_NO_FATAL_FAILURE(Abrir("Lúthien"));
  DigitarNoFim(L" X");
  // Locks straight after typing, with nothing in between to commit the edit. The asterisk expected
  // below shows that the pending X was taken in and not dropped.
  Tecla('R', true);
  EXPECT_TRUE(TituloE(L"personagem.ficha* [somente leitura] - keld-host")) << TextoDe(FJanela);
  // Positions count from 0: the second menu of the bar, and its first item.
  const HMENU ficha = GetSubMenu(GetMenu(FJanela), 1);
  EXPECT_TRUE(GetMenuState(ficha, 0, MF_BYPOSITION) & MF_CHECKED) << "Somente leitura is checked";
  // Typed while locked. Had it been accepted, the save that follows would write "Lúthien XY"
  // instead of "Lúthien X".
  Digitar(L"Y");
  Tecla('S', true);
  EXPECT_TRUE(ArquivoE("Lúthien X")) << FPasta.Ler(L"personagem.ficha");
}

TEST_F(KeldHostExeJanela, ClosingWithUnsavedChangesAsksAndDoesWhatTheAnswerSays) {
  struct TCaso {
    const char* Rotulo;
    const wchar_t* Botao;
    bool Fecha;
    std::string Arquivo;
  };
  const TCaso casos[] = {
      {"cancel", L"Cancelar", false, "Lúthien"},
      {"discard", L"&Não salvar", true, "Lúthien"},
      {"save", L"&Salvar", true, "Lúthien!"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Rotulo);
    // Every case rewrites the file and starts a new host, so the answer given in one cannot affect
    // the next.
    ASSERT_NO_FATAL_FAILURE(Abrir("Lúthien"));
    DigitarNoFim(L"!");
    ASSERT_TRUE(TituloE(L"personagem.ficha* - keld-host"));
    Tecla('W', true);
    const HWND caixa = FHost->Janela(ClasseDaCaixa);
    ASSERT_NE(caixa, nullptr) << "no question before closing";
    EXPECT_EQ(TextoDe(caixa), L"Alterações não salvas");
    EXPECT_NE(TextoDe(GetDlgItem(caixa, IdDoTextoDaCaixa)).find(L"\"personagem.ficha\""), std::wstring::npos);
    // The caption is matched as stored, ampersand included; the ampersand marks the letter shown
    // underlined.
    const HWND botao = FindWindowExW(caixa, nullptr, L"Button", caso.Botao);
    ASSERT_NE(botao, nullptr);
    Clicar(botao);
    // Checks both outcomes: a host that should close gets ten seconds and the wait ends as soon as
    // it does, while after Cancelar the full second has to pass without it ending.
    EXPECT_EQ(FHost->Esperar(caso.Fecha ? 10000 : 1000), caso.Fecha);
    if (caso.Fecha) {
      EXPECT_EQ(FHost->Saida().Codigo, 0u);
    } else {
      EXPECT_TRUE(EsperarQue([&] { return !IsWindow(caixa); }));
      EXPECT_TRUE(IsWindowVisible(FJanela));
    }
    EXPECT_EQ(FPasta.Ler(L"personagem.ficha"), caso.Arquivo);
  }
}

TEST_F(KeldHostExeJanela, FailuresOfTheModuleAreShownInABoxWithItsMessageAndTheHostGoesOn) {
  struct TCaso {
    std::string Conteudo;
    std::string Falhas;  // KELD_FICHA_FALSA
    std::wstring Titulo;
    std::wstring Mensagem;
  };
  // The first case fails through a marker in the file's own text, the other two through the
  // KELD_FICHA_FALSA setting, which makes the fake view fail when docked or sized.
  const TCaso casos[] = {
      {"#erro-carregar", "", L"Erro ao abrir a ficha", L"a ficha falsa recusou o arquivo"},
      {"Lúthien", "erro-acoplar", L"Erro ao abrir a ficha", L"a visão falsa não pôde ser acoplada"},
      {"Lúthien", "erro-dimensionar", L"Erro ao abrir a ficha", L"a visão falsa recusou o tamanho"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Falhas + caso.Conteudo);
    // Iniciar and not Abrir: these failures interrupt the opening, so there may be no docked view
    // to wait for.
    ASSERT_NO_FATAL_FAILURE(Iniciar(caso.Conteudo, caso.Falhas));
    const HWND caixa = FHost->Janela(ClasseDaCaixa);
    ASSERT_NE(caixa, nullptr) << FHost->Saida().Texto;
    EXPECT_EQ(TextoDe(caixa), caso.Titulo);
    EXPECT_EQ(TextoDe(GetDlgItem(caixa, IdDoTextoDaCaixa)), caso.Mensagem);
    // Without a caption the search returns the first button of the box, whatever it says.
    Clicar(FindWindowExW(caixa, nullptr, L"Button", nullptr));
    EXPECT_TRUE(EsperarQue([&] { return !IsWindow(caixa); }));
    EXPECT_FALSE(FHost->Esperar(300)) << "keld-host.exe goes on";
    EXPECT_TRUE(IsWindowVisible(FJanela));
    // Nothing was typed, so the window is expected to close without a question, and exit code 0
    // shows that the earlier failure did not spoil the ending.
    PostMessageW(FJanela, WM_CLOSE, 0, 0);
    EXPECT_TRUE(FHost->Esperar(10000));
    EXPECT_EQ(FHost->Saida().Codigo, 0u);
  }
}

// Windows hands a failure raised in a window procedure on to the DispatchMessage that called it,
// where keld-host.exe shows it as "Erro no módulo"; Wine 8 drops it at its own frames ("ignoring
// exception"). Either way the host and its window go on.
TEST_F(KeldHostExeJanela, AFailureInTheViewsOwnWindowProcedureDoesNotEndTheHost) {
  ASSERT_NO_FATAL_FAILURE(Iniciar("Lúthien", "erro-pintura"));
  // The box is optional: when none appears within 1.5 seconds its checks are skipped, and the test
  // goes on to what must hold either way.
  if (const HWND caixa = FHost->Janela(ClasseDaCaixa, 1500)) {
    EXPECT_EQ(TextoDe(caixa), L"Erro no módulo");
    EXPECT_EQ(TextoDe(GetDlgItem(caixa, IdDoTextoDaCaixa)), L"a visão falsa falhou ao pintar");
    Clicar(FindWindowExW(caixa, nullptr, L"Button", nullptr));
  }
  EXPECT_FALSE(FHost->Esperar(300)) << "keld-host.exe goes on";
  EXPECT_NE(Descendente(FJanela, L"VisaoFalsa"), nullptr);
  PostMessageW(FJanela, WM_CLOSE, 0, 0);
  EXPECT_TRUE(FHost->Esperar(10000));
  EXPECT_EQ(FHost->Saida().Codigo, 0u);
}

TEST_F(KeldHostExeJanela, ASilentRefusalOfTheModuleShowsNothing) {
  ASSERT_NO_FATAL_FAILURE(Iniciar("#recusa-silenciosa"));
  // Absence can only be shown by waiting, so this takes the full 1.5 seconds when all is well.
  EXPECT_EQ(FHost->Janela(ClasseDaCaixa, 1500), nullptr);
  EXPECT_EQ(Descendente(FJanela, L"VisaoFalsa"), nullptr) << "the refused file is not open";
  EXPECT_TRUE(TituloE(L"keld-host"));
}

TEST(KeldHostExeCaptura, TheScreenshotShowsThePageWhoseTabWasClicked) {
  const TPastaTemporaria pasta;
  pasta.Escrever(L"personagem.ficha", "Lúthien");
  const std::wstring ficha = L" \"" + pasta.Caminho(L"personagem.ficha") + L"\"";
  struct TCaso {
    int Pagina;
    COLORREF Cor;  // the fake view's background on that page
  };
  for (const TCaso caso : {TCaso{1, RGB(0x2E, 0x7D, 0x32)}, TCaso{2, RGB(0x15, 0x65, 0xC0)}}) {
    SCOPED_TRACE(caso.Pagina);
    const std::wstring png = pasta.Caminho(L"pagina" + std::to_wstring(caso.Pagina) + L".png");
    const TSaidaHost saida = RodarHost(ArgumentosDoModuloFalso() + L" --screenshot \"" + png + L"\" --page " +
                                       std::to_wstring(caso.Pagina) + ficha);
    ASSERT_EQ(saida.Codigo, 0u) << saida.Texto;
    EXPECT_NE(saida.Texto.find("Gravado: "), std::string::npos) << saida.Texto;
    const TImagemBGRX imagem = DecodificarImagem(pasta.Ler(L"pagina" + std::to_wstring(caso.Pagina) + L".png"));
    ASSERT_GT(imagem.Largura, 400);
    ASSERT_GT(imagem.Altura, 300);
    // Byte offset of the centre pixel, at four bytes a pixel: for an 800 x 600 picture, (300 * 800
    // + 400) * 4 = 961600. The cast makes the multiplication run in size_t.
    const std::size_t meio = (static_cast<std::size_t>(imagem.Altura / 2) * imagem.Largura + imagem.Largura / 2) * 4;
    // The bytes lie in the order blue, green, red, so red is taken from meio + 2.
    EXPECT_EQ(RGB(imagem.Pixels[meio + 2], imagem.Pixels[meio + 1], imagem.Pixels[meio]), caso.Cor);
  }
  // One page past the last of the view's two: the arguments are well formed, so this is a failure
  // of the run with code 1, not a usage error with 2.
  const TSaidaHost fora =
      RodarHost(ArgumentosDoModuloFalso() + L" --screenshot \"" + pasta.Caminho(L"p3.png") + L"\" --page 3" + ficha);
  EXPECT_EQ(fora.Codigo, 1u);
  EXPECT_NE(fora.Texto.find("keld-host: a visão não tem a página 3 (tem 2)"), std::string::npos) << fora.Texto;
  // The marker is what Ler gives for a file that is not there: a refused page must not leave a
  // picture behind.
  EXPECT_EQ(pasta.Ler(L"p3.png"), "<missing>");
}

}  // namespace
