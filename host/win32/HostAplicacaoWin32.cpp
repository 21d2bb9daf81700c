/*
 * Keeps the open windows and runs the message loop that feeds them, either for a user or for one
 * screenshot. ExecutarJanelaWin32 loads the module, builds the application over it and picks the
 * mode. FJanelas owns the windows: Novo and AbrirArquivo fill an empty one or make another through
 * JanelaPara, and JanelaDestruida takes a window out and posts the quit message once none is left.
 * Executar and Processar both pass messages to Despachar, which reports a module's failure and
 * lets the loop go on.
 */
#include "HostAplicacaoWin32.h"

#include "HostCapturaWin32.h"
#include "HostChamada.h"
#include "HostJanelaWin32.h"
#include "HostTextoWin32.h"

#include <algorithm>
#include <cstdio>

namespace {

// With FVIRTKEY the letters are key codes, so Caps Lock makes no difference, and Ctrl+S and
// Ctrl+Shift+S stay apart by FSHIFT.
HACCEL CriarAtalhos() {
  using J = THostJanelaWin32;
  ACCEL atalhos[] = {
      {FCONTROL | FVIRTKEY, 'N', J::cmNovo},           {FCONTROL | FVIRTKEY, 'O', J::cmAbrir},
      {FCONTROL | FVIRTKEY, 'S', J::cmSalvar},         {FCONTROL | FSHIFT | FVIRTKEY, 'S', J::cmSalvarComo},
      {FCONTROL | FVIRTKEY, 'W', J::cmFechar},         {FCONTROL | FVIRTKEY, 'Q', J::cmSair},
      {FCONTROL | FVIRTKEY, 'R', J::cmSomenteLeitura}, {FVIRTKEY, VK_F6, J::cmIrParaFicha},
  };
  return CreateAcceleratorTableW(atalhos, static_cast<int>(std::size(atalhos)));
}

std::string CaminhoAbsoluto(const std::string& caminho) {
  const std::wstring largo = Utf16(caminho);
  // Asked for the size first, which counts the terminator; the second call returns the length
  // without it. For C:\a.txt n is 9 and the string is then cut to 8.
  const DWORD n = GetFullPathNameW(largo.c_str(), 0, nullptr, nullptr);
  // A path Windows cannot resolve goes on as it was given, so that opening it reports the error.
  if (n == 0) return caminho;
  std::wstring absoluto(n, L'\0');
  absoluto.resize(GetFullPathNameW(largo.c_str(), n, absoluto.data(), nullptr));
  return Utf8(absoluto);
}

// Comparable form of a path: absolute, letters folded as the file system folds them.
std::wstring FormaDoCaminho(const std::string& caminho) {
  std::wstring forma = Utf16(CaminhoAbsoluto(caminho));
  CharLowerBuffW(forma.data(), static_cast<DWORD>(forma.size()));
  return forma;
}

}  // namespace

THostAplicacaoWin32::THostAplicacaoWin32(const THostModulo& modulo, THostDialogosWin32& dialogos)
    : FModulo(modulo), FDialogos(dialogos), FAtalhos(CriarAtalhos()) {}

// The loop relies on each Fechar ending in JanelaDestruida, which shortens FJanelas.
THostAplicacaoWin32::~THostAplicacaoWin32() {
  while (!FJanelas.empty()) FJanelas.back()->Fechar();
  if (FAtalhos) DestroyAcceleratorTable(FAtalhos);
}

std::vector<THostJanelaWin32*> THostAplicacaoWin32::Janelas() const {
  std::vector<THostJanelaWin32*> janelas;
  for (const auto& janela : FJanelas) janelas.push_back(janela.get());
  return janelas;
}

THostJanelaWin32& THostAplicacaoWin32::NovaJanela() {
  FJanelas.push_back(std::make_unique<THostJanelaWin32>(*this));
  THostJanelaWin32& janela = *FJanelas.back();
  ShowWindow(janela.Handle(), SW_SHOW);
  return janela;
}

// Reuses origem only while it holds no character; a null or occupied one leads to a new window.
THostJanelaWin32* THostAplicacaoWin32::JanelaPara(THostJanelaWin32* origem) {
  if (origem && !origem->Ficha()) return origem;
  return &NovaJanela();
}

bool THostAplicacaoWin32::Novo(THostJanelaWin32* origem) {
  if (Plugins().empty()) return false;
  THostJanelaWin32* janela = JanelaPara(origem);
  return ExecutarMostrandoErro(FDialogos, janela->Handle(), "Erro ao criar a ficha", [&] {
    auto ficha =
        std::make_unique<THostFichaAberta>(Plugins().front().get(), "Sem título " + std::to_string(FSemTitulo + 1));
    // Handed over only once it is fully made, so a failure before this leaves the window empty and
    // usable.
    janela->Receber(std::move(ficha));
    // Counted last, so a failed creation uses up no number and the next attempt gets the same
    // title.
    ++FSemTitulo;
  });
}

bool THostAplicacaoWin32::Abrir(THostJanelaWin32* origem) {
  const std::string arquivo = FDialogos.PedirArquivoParaAbrir(origem ? origem->Handle() : nullptr);
  // An empty path means that no file was chosen, and nothing is opened.
  return !arquivo.empty() && AbrirArquivo(arquivo, origem);
}

bool THostAplicacaoWin32::AbrirArquivo(const std::string& arquivo, THostJanelaWin32* origem) {
  // Looked up before a window is chosen: a file already open counts as success and leaves origem
  // untouched.
  if (THostJanelaWin32* aberta = JanelaDoArquivo(arquivo)) {
    SetForegroundWindow(aberta->Handle());
    return true;
  }
  if (Plugins().empty()) return false;
  THostJanelaWin32* janela = JanelaPara(origem);
  const std::string absoluto = CaminhoAbsoluto(arquivo);
  return ExecutarMostrandoErro(FDialogos, janela->Handle(), "Erro ao abrir a ficha", [&] {
    auto ficha = std::make_unique<THostFichaAberta>(Plugins().front().get(), std::string());
    // Loaded before Receber, so the window never takes a character whose file failed to open.
    ficha->Abrir(absoluto);
    janela->Receber(std::move(ficha));
  });
}

THostJanelaWin32* THostAplicacaoWin32::JanelaDoArquivo(const std::string& arquivo) const {
  // Both sides are made absolute and lower case, so ficha.x and C:\Dir\FICHA.X match when C:\Dir
  // is the current folder. Characters not saved yet have no path and are passed over.
  const std::wstring procurado = FormaDoCaminho(arquivo);
  for (const auto& janela : FJanelas)
    if (janela->Ficha() && !janela->Ficha()->Arquivo().empty() &&
        FormaDoCaminho(janela->Ficha()->Arquivo()) == procurado)
      return janela.get();
  return nullptr;
}

bool THostAplicacaoWin32::Sair() {
  // Every window is asked before the first one closes, so a refusal at the last still leaves all
  // of them open.
  for (const auto& janela : FJanelas)
    if (!janela->PodeFechar()) return false;
  while (!FJanelas.empty()) FJanelas.back()->Fechar();
  return true;
}

void THostAplicacaoWin32::JanelaDestruida(THostJanelaWin32* janela) {
  const auto it = std::find_if(FJanelas.begin(), FJanelas.end(), [janela](const auto& j) { return j.get() == janela; });
  if (it == FJanelas.end()) return;  // one still being made
  // The window is moved out and its entry erased before it is destroyed, so anything its
  // destructor calls finds FJanelas already without it.
  std::unique_ptr<THostJanelaWin32> destruida = std::move(*it);
  FJanelas.erase(it);
  destruida.reset();
  if (FJanelas.empty()) PostQuitMessage(0);
}

// A module's failure while one of its windows handles a message (the view paints, takes a key)
// is shown; a refusal it wants nobody to see is not.
void THostAplicacaoWin32::Despachar(MSG& mensagem) {
  // Shortcuts go to the top-level window, so they work while a child control has the focus.
  // Messages without a window skip this step.
  const HWND raiz = mensagem.hwnd ? GetAncestor(mensagem.hwnd, GA_ROOT) : nullptr;
  if (raiz && TranslateAcceleratorW(raiz, FAtalhos, &mensagem)) return;
  TranslateMessage(&mensagem);
  try {
    ChamarModulo([&] { DispatchMessageW(&mensagem); });
  } catch (const EFalhaDoModulo& e) {
    if (e.Silenciosa()) return;
    const std::string texto = e.what();
    try {
      // The box's own message loop dispatches to the module's windows too.
      ChamarModulo([&] { FDialogos.MostrarErro(raiz, "Erro no módulo", texto); });
    } catch (const EFalhaDoModulo& outra) {
      // When the box fails as well, both messages go to stderr, the first failure first, instead
      // of opening yet another box.
      std::fprintf(stderr, "keld-host: Erro no módulo: %s\nkeld-host: Erro no módulo: %s\n", texto.c_str(),
                   outra.what());
    }
  }
}

int THostAplicacaoWin32::Executar() {
  MSG mensagem{};
  while (GetMessageW(&mensagem, nullptr, 0, 0) > 0) Despachar(mensagem);
  // The code given to PostQuitMessage, which is 0 when the last window closed.
  return static_cast<int>(mensagem.wParam);
}

void THostAplicacaoWin32::Processar(DWORD ms) {
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
  // ms. The body runs at least once, even for 0 ms.
  const DWORD inicio = GetTickCount();
  do {
    MSG mensagem{};
    while (PeekMessageW(&mensagem, nullptr, 0, 0, PM_REMOVE)) {
      if (mensagem.message == WM_QUIT) {
        // Taking WM_QUIT off the queue consumes it, so it is posted again before leaving.
        PostQuitMessage(static_cast<int>(mensagem.wParam));  // for the loop that ends on it
        return;
      }
      Despachar(mensagem);
    }
    // Sleeps until a message arrives, for 10 ms at most, so the deadline is checked even when
    // nothing happens.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() - inicio < ms);
}

namespace {

// Tall enough for a whole page of a sheet view, where the screen allows; at the screen's corner,
// so that all of it is on the screen for the picture.
void PosicionarParaCaptura(HWND janela) {
  RECT area{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  // A work area of 1920 by 1040 gives a window of 1040 by 1040.
  const int largura = std::min<int>(1040, area.right - area.left);
  const int altura = std::min<int>(1200, area.bottom - area.top);
  SetWindowPos(janela, HWND_TOP, area.left, area.top, largura, altura, SWP_SHOWWINDOW);
  SetForegroundWindow(janela);
}

int ExecutarCaptura(THostAplicacaoWin32& app, const TOpcoesHost& opcoes) {
  THostJanelaWin32& janela = app.NovaJanela();
  // The empty window goes in as origem, so the character lands in the very window that is
  // captured. Only the first file is used.
  const bool pronta = opcoes.Arquivos.empty() ? app.Novo(&janela) : app.AbrirArquivo(opcoes.Arquivos.front(), &janela);
  if (!pronta) return 1;
  PosicionarParaCaptura(janela.Handle());
  const std::string erro = CapturarJanela(app, janela.Handle(), opcoes.Captura, opcoes.Pagina);
  if (!erro.empty()) {
    std::fprintf(stderr, "keld-host: %s\n", erro.c_str());
    return 1;
  }
  std::printf("Gravado: %s\n", opcoes.Captura.c_str());
  return 0;
}

int ExecutarInterativo(THostAplicacaoWin32& app, const TOpcoesHost& opcoes) {
  for (const std::string& arquivo : opcoes.Arquivos) {
    // A file that fails leaves its window showing why; the others still open.
    THostJanelaWin32* vazia = nullptr;
    // Takes the last window without a character, such as one whose file failed to open; if there
    // is none, AbrirArquivo makes a window.
    for (THostJanelaWin32* janela : app.Janelas())
      if (!janela->Ficha()) vazia = janela;
    app.AbrirArquivo(arquivo, vazia);
  }
  // Covers a start without files and one where no plug-in exists, since AbrirArquivo then returns
  // before making a window. Without a window nothing would post the quit message.
  if (app.Janelas().empty()) app.NovaJanela();
  return app.Executar();
}

}  // namespace

int ExecutarJanelaWin32(const TOpcoesHost& opcoes) {
  const bool captura = !opcoes.Captura.empty();
  THostDialogosWin32 normais;
  THostDialogosSilenciososWin32 silenciosos;
  THostDialogosWin32& dialogos = captura ? silenciosos : normais;
  // Declared outside the try that holds app, so the windows are gone before the module is
  // unloaded.
  std::unique_ptr<THostModulo> modulo;
  try {
    modulo = std::make_unique<THostModulo>(opcoes.Modulo);
  } catch (...) {
    const std::string mensagem = MensagemDaExcecaoAtual();
    std::fprintf(stderr, "keld-host: %s\n", mensagem.c_str());
    if (!captura) dialogos.MostrarErro(nullptr, "keld-host", mensagem);
    return 1;
  }
  try {
    THostAplicacaoWin32 app(*modulo, dialogos);
    return captura ? ExecutarCaptura(app, opcoes) : ExecutarInterativo(app, opcoes);
  } catch (...) {
    // A window that could not be made; the module is still loaded, so its message is readable.
    std::fprintf(stderr, "keld-host: %s\n", MensagemDaExcecaoAtual().c_str());
    return 1;
  }
}
