/*
 * Runs one top-level window: Procedimento finds the object behind the handle and passes each
 * message to Tratar, which sends menu commands to Executar and the rest to the method concerned.
 * Commands that concern the whole program go to FApp, those on the character to FFicha, and
 * failures are shown through FApp's dialogs. Atualizar derives the title and the menu state from
 * FFicha, so it has to run after whatever changes the character. FHandle is valid from WM_NCCREATE
 * to WM_NCDESTROY, after which the object must not be used.
 */
#include "HostJanelaWin32.h"

#include "HostAplicacaoWin32.h"
#include "HostTextoWin32.h"

#include <cstdint>

namespace {

constexpr wchar_t ClasseDaJanela[] = L"KeldHostJanela";
constexpr wchar_t NomeDoPrograma[] = L"keld-host";
// Shows an error of the module's once a resize is over: a modal box inside WM_SIZE would
// re-enter the sizing.
constexpr UINT MensagemErroAoDimensionar = WM_APP + 1;

// The key names after the tab are only drawn beside the item; they do not make the keys work. Each
// popup belongs to the bar once appended, and the bar to the window it is given to, which destroys
// them with itself.
HMENU CriarMenu() {
  HMENU arquivo = CreatePopupMenu();
  AppendMenuW(arquivo, MF_STRING, THostJanelaWin32::cmNovo, L"&Novo\tCtrl+N");
  AppendMenuW(arquivo, MF_STRING, THostJanelaWin32::cmAbrir, L"&Abrir...\tCtrl+O");
  AppendMenuW(arquivo, MF_STRING, THostJanelaWin32::cmSalvar, L"&Salvar\tCtrl+S");
  AppendMenuW(arquivo, MF_STRING, THostJanelaWin32::cmSalvarComo, L"Salvar &como...\tCtrl+Shift+S");
  AppendMenuW(arquivo, MF_STRING, THostJanelaWin32::cmFechar, L"&Fechar\tCtrl+W");
  AppendMenuW(arquivo, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(arquivo, MF_STRING, THostJanelaWin32::cmSair, L"Sa&ir\tCtrl+Q");
  HMENU ficha = CreatePopupMenu();
  AppendMenuW(ficha, MF_STRING, THostJanelaWin32::cmSomenteLeitura, L"Somente &leitura\tCtrl+R");
  AppendMenuW(ficha, MF_STRING, THostJanelaWin32::cmIrParaFicha, L"&Ir para a ficha\tF6");
  HMENU barra = CreateMenu();
  AppendMenuW(barra, MF_POPUP, reinterpret_cast<UINT_PTR>(arquivo), L"&Arquivo");
  AppendMenuW(barra, MF_POPUP, reinterpret_cast<UINT_PTR>(ficha), L"F&icha");
  return barra;
}

// The static makes the registration happen once per process, however many windows are created; the
// procedure passed on later calls is ignored.
void RegistrarClasse(WNDPROC procedimento) {
  static const ATOM classe = [procedimento] {
    WNDCLASSEXW dados{};
    dados.cbSize = sizeof dados;
    dados.style = CS_HREDRAW | CS_VREDRAW;
    dados.lpfnWndProc = procedimento;
    dados.hInstance = GetModuleHandleW(nullptr);
    dados.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    dados.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    // A system colour stands in for a brush when given as its index plus one.
    dados.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    dados.lpszClassName = ClasseDaJanela;
    return RegisterClassExW(&dados);
  }();
  (void)classe;
}

// Returning TRUE goes on to the next window and FALSE ends the search at the first match.
// IsWindowVisible also looks at the parents, so a control on a hidden page is passed over.
BOOL CALLBACK AcharControle(HWND janela, LPARAM achado) {
  const LONG estilo = GetWindowLongW(janela, GWL_STYLE);
  if (!(estilo & WS_TABSTOP) || !IsWindowVisible(janela) || !IsWindowEnabled(janela)) return TRUE;
  *reinterpret_cast<HWND*>(achado) = janela;
  return FALSE;
}

// The first control of the view that takes the keyboard (visible, enabled, a tab stop).
HWND PrimeiroControle(HWND area) {
  HWND achado = nullptr;
  EnumChildWindows(area, &AcharControle, reinterpret_cast<LPARAM>(&achado));
  return achado;
}

// A character titled Elfo that has no file yet suggests "Elfo.ficha"; one that has a file suggests
// that same path.
std::string Sugestao(const THostFichaAberta& ficha) {
  return ficha.Arquivo().empty() ? ficha.Titulo() + ".ficha" : ficha.Arquivo();
}

}  // namespace

// FHandle is filled in by Procedimento while CreateWindowExW is still running, from the this
// pointer in the last argument; that is why the check looks at FHandle and not at a returned
// handle.
THostJanelaWin32::THostJanelaWin32(THostAplicacaoWin32& app) : FApp(app) {
  RegistrarClasse(&Procedimento);
  CreateWindowExW(0, ClasseDaJanela, NomeDoPrograma, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                  CW_USEDEFAULT, 1040, 820, nullptr, CriarMenu(), GetModuleHandleW(nullptr), this);
  if (!FHandle) throw std::runtime_error("Não foi possível criar a janela: " + DescreverErroDoWindows(GetLastError()));
  Atualizar();
}

THostJanelaWin32::~THostJanelaWin32() {
  Fechar();
}

LRESULT CALLBACK THostJanelaWin32::Procedimento(HWND janela, UINT mensagem, WPARAM w, LPARAM l) {
  // Messages that arrive before this one find no object in the user data and get the default
  // treatment below.
  if (mensagem == WM_NCCREATE) {
    auto* criado = static_cast<THostJanelaWin32*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    criado->FHandle = janela;
    SetWindowLongPtrW(janela, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(criado));
  }
  auto* proprio = reinterpret_cast<THostJanelaWin32*>(GetWindowLongPtrW(janela, GWLP_USERDATA));
  if (!proprio) return DefWindowProcW(janela, mensagem, w, l);
  // Nothing of C++ may leave a window procedure: the system's frames lie between it and us.
  try {
    return proprio->Tratar(mensagem, w, l);
  } catch (...) {
    proprio->FApp.Dialogos().MostrarErro(janela, "Erro no keld-host", MensagemDaExcecaoAtual());
    return 0;
  }
}

LRESULT THostJanelaWin32::Tratar(UINT mensagem, WPARAM w, LPARAM l) {
  switch (mensagem) {
    case WM_COMMAND: Executar(LOWORD(w)); return 0;
    case WM_SIZE:
      // A minimized window reports a client area of no size, which would squeeze the view to
      // nothing.
      if (w != SIZE_MINIMIZED) PassarTamanho(LOWORD(l), HIWORD(l));
      return 0;
    // The message owns the string that PassarTamanho allocated, so it is deleted here once shown.
    case MensagemErroAoDimensionar:
      FApp.Dialogos().MostrarErro(FHandle, "Erro ao redimensionar a ficha", *reinterpret_cast<std::string*>(l));
      delete reinterpret_cast<std::string*>(l);
      return 0;
    case WM_ACTIVATE: Ativar(LOWORD(w) != WA_INACTIVE); return 0;
    case WM_PAINT: PintarAviso(); return 0;
    // Handled without the default procedure, which would destroy the window even when the user
    // chose to keep it.
    case WM_CLOSE:
      if (PodeFechar()) Fechar();
      return 0;
    case WM_NCDESTROY: {
      // The handle is copied because FHandle cannot be read once JanelaDestruida has run. Clearing
      // FHandle keeps Fechar from destroying the window again, and clearing the user data sends
      // later messages to the default procedure.
      const HWND handle = FHandle;
      FHandle = nullptr;
      SetWindowLongPtrW(handle, GWLP_USERDATA, 0);
      FApp.JanelaDestruida(this);  // frees this object
      return DefWindowProcW(handle, mensagem, w, l);
    }
    default: return DefWindowProcW(FHandle, mensagem, w, l);
  }
}

void THostJanelaWin32::Executar(WORD comando) {
  switch (comando) {
    case cmNovo: FApp.Novo(this); break;
    case cmAbrir: FApp.Abrir(this); break;
    case cmSalvar: Salvar(); break;
    case cmSalvarComo: SalvarComo(); break;
    // Posted, so that the window is destroyed, and this object with it, only after Executar has
    // returned; it also takes the same path, with its question, as the window's close button.
    case cmFechar: PostMessageW(FHandle, WM_CLOSE, 0, 0); break;
    case cmSair: FApp.Sair(); break;
    case cmSomenteLeitura: SetSomenteLeitura(!(FFicha && FFicha->SomenteLeitura())); break;
    case cmIrParaFicha: IrParaFicha(); break;
    default: break;
  }
}

// The earlier WM_SIZE messages found no character to size, so the current client area is handed
// over here. Resizing is switched on again because an earlier failure belonged to the previous
// view.
void THostJanelaWin32::Receber(std::unique_ptr<THostFichaAberta> ficha) {
  FFicha = std::move(ficha);
  FPassarTamanho = true;
  try {
    FFicha->Acoplar(static_cast<KELDHandle>(reinterpret_cast<std::uintptr_t>(FHandle)));
    RECT cliente{};
    GetClientRect(FHandle, &cliente);
    FFicha->SetTamanhoMaximo(cliente.right, cliente.bottom);
  } catch (...) {
    FFicha.reset();  // a window without its view would show nothing; the file is still on disk
    Atualizar();
    throw;
  }
  // Set only once docking has succeeded. The callback holds this, which is sound because the
  // character is owned by the window.
  FFicha->SetAoMudar([this] { Atualizar(); });
  Atualizar();
}

// A drag sends many WM_SIZE messages, so the first failure turns the passing off until Receber
// gets another character. The text is taken inside the catch block, where the exception is still
// current, and shown later by the posted message.
void THostJanelaWin32::PassarTamanho(int largura, int altura) {
  if (!FFicha || !FPassarTamanho) return;
  try {
    FFicha->SetTamanhoMaximo(largura, altura);
  } catch (...) {
    FPassarTamanho = false;
    PostMessageW(FHandle, MensagemErroAoDimensionar, 0,
                 reinterpret_cast<LPARAM>(new std::string(MensagemDaExcecaoAtual())));
  }
}

// The keyboard comes back to the view's control that had it when the window went inactive.
void THostJanelaWin32::Ativar(bool ativa) {
  if (!ativa) {
    const HWND foco = GetFocus();
    FFocoSalvo = (foco && IsChild(FHandle, foco)) ? foco : nullptr;
    return;
  }
  // The module may have destroyed the saved control meanwhile, and Windows may have given its
  // handle to an unrelated window, hence both tests.
  if (FFocoSalvo && IsWindow(FFocoSalvo) && IsChild(FHandle, FFocoSalvo))
    SetFocus(FFocoSalvo);
  else
    SetFocus(FHandle);
}

void THostJanelaWin32::IrParaFicha() {
  if (const HWND controle = PrimeiroControle(FHandle)) SetFocus(controle);
}

// BeginPaint and EndPaint run even when a character covers the window: without them the area stays
// marked as invalid and WM_PAINT keeps coming.
void THostJanelaWin32::PintarAviso() {
  PAINTSTRUCT pintura;
  const HDC dc = BeginPaint(FHandle, &pintura);
  if (!FFicha) {
    RECT cliente{};
    GetClientRect(FHandle, &cliente);
    const std::wstring aviso = FApp.Plugins().empty()
                                   ? L"O módulo não registrou nenhum plug-in de ficha."
                                   : L"Nenhuma ficha aberta.\nUse Arquivo > Novo ou Arquivo > Abrir...";
    SetBkMode(dc, TRANSPARENT);
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT medida = cliente;
    // DT_CALCRECT draws nothing and only measures the wrapped text, whose height is needed to
    // centre several lines. With a client area 600 high and a text of 32, the notice starts at
    // (600 - 32) / 2 = 284.
    DrawTextW(dc, aviso.c_str(), -1, &medida, DT_CENTER | DT_CALCRECT | DT_WORDBREAK);
    const int altura = medida.bottom - medida.top;
    cliente.top = (cliente.bottom - altura) / 2;
    DrawTextW(dc, aviso.c_str(), -1, &cliente, DT_CENTER | DT_WORDBREAK);
  }
  EndPaint(FHandle, &pintura);
}

// False covers no character, a cancelled file dialog, a file held by another window and a failed
// save, so true means the character was written.
bool THostJanelaWin32::SalvarEm(bool pedirArquivo) {
  if (!FFicha) return false;
  std::string arquivo = FFicha->Arquivo();
  if (pedirArquivo || arquivo.empty()) {
    arquivo = FApp.Dialogos().PedirArquivoParaSalvar(FHandle, Sugestao(*FFicha));
    if (arquivo.empty()) return false;
  }
  // Two windows on one file would overwrite each other's changes; saving to the file this window
  // already holds is allowed.
  if (THostJanelaWin32* outra = FApp.JanelaDoArquivo(arquivo); outra && outra != this) {
    FApp.Dialogos().MostrarErro(
        FHandle, "Erro ao salvar a ficha",
        "\"" + outra->Ficha()->Titulo() + "\" está aberta em outra janela; feche-a antes de salvar por cima dela.");
    return false;
  }
  return ExecutarMostrandoErro(FApp.Dialogos(), FHandle, "Erro ao salvar a ficha", [&] { FFicha->Salvar(arquivo); });
}

bool THostJanelaWin32::Salvar() {
  return SalvarEm(false);
}

bool THostJanelaWin32::SalvarComo() {
  return SalvarEm(true);
}

bool THostJanelaWin32::SetSomenteLeitura(bool valor) {
  if (!FFicha) return false;
  const bool feito = ExecutarMostrandoErro(FApp.Dialogos(), FHandle, "Erro ao mudar o modo da ficha",
                                           [&] { FFicha->SetSomenteLeitura(valor); });
  Atualizar();  // also puts the check mark back when the module refused
  return feito;
}

bool THostJanelaWin32::PodeFechar() {
  if (!FFicha || !FFicha->Alterada()) return true;
  switch (FApp.Dialogos().PerguntarSalvar(FHandle, FFicha->Titulo())) {
    // Closing depends on the save itself: if it fails, or the user cancels the choice of file, the
    // window stays open with its changes.
    case THostDialogosWin32::TResposta::Salvar: return Salvar();
    case THostDialogosWin32::TResposta::Descartar: return true;
    case THostDialogosWin32::TResposta::Cancelar: break;
  }
  return false;
}

// The view is a child window, so the character goes first, while its parent still exists;
// DestroyWindow would otherwise destroy the view's windows under the module. WM_NCDESTROY is
// handled inside that call, so nothing of the object may be touched after it.
void THostJanelaWin32::Fechar() {
  FFicha.reset();
  if (FHandle) DestroyWindow(FHandle);
}

// A changed, read-only character titled Elfo gives "Elfo* [somente leitura] - keld-host".
void THostJanelaWin32::Atualizar() {
  if (!FHandle) return;
  std::wstring titulo = NomeDoPrograma;
  if (FFicha) {
    std::string nome = FFicha->Titulo();
    if (FFicha->Alterada()) nome += "*";
    if (FFicha->SomenteLeitura()) nome += " [somente leitura]";
    titulo = Utf16(nome) + L" - " + titulo;
  }
  SetWindowTextW(FHandle, titulo.c_str());
  const HMENU menu = GetMenu(FHandle);
  const UINT comFicha = FFicha ? MF_ENABLED : MF_GRAYED;
  const UINT comPlugins = FApp.Plugins().empty() ? MF_GRAYED : MF_ENABLED;
  for (UINT comando : {cmNovo, cmAbrir}) EnableMenuItem(menu, comando, MF_BYCOMMAND | comPlugins);
  for (UINT comando : {cmSalvar, cmSalvarComo, cmSomenteLeitura, cmIrParaFicha})
    EnableMenuItem(menu, comando, MF_BYCOMMAND | comFicha);
  CheckMenuItem(menu, cmSomenteLeitura,
                MF_BYCOMMAND | (FFicha && FFicha->SomenteLeitura() ? MF_CHECKED : MF_UNCHECKED));
  DrawMenuBar(FHandle);
  // Makes the notice of PintarAviso appear or vanish with the character.
  InvalidateRect(FHandle, nullptr, TRUE);
}
