/*
 * Puts the program's questions and errors to the user through the system's modal dialogs, taking
 * and returning UTF-8 and converting at the system calls. Both file questions share PedirArquivo,
 * while PerguntarSalvar uses a message box whose buttons a hook renames; the hook's handle sits in
 * a namespace variable because a hook procedure is given no context of its own.
 * ExecutarMostrandoErro joins exceptions to dialogs: it runs an action and turns what that throws
 * into a MostrarErro call and a false result.
 */
#include "HostDialogosWin32.h"

#include "HostChamada.h"
#include "HostTexto.h"
#include "HostTextoWin32.h"

#include <commdlg.h>
#include <cstdio>
#include <exception>
#include <new>
#include <vector>

namespace {

// Two filters, each a name and a pattern, the list ended by an empty string.
constexpr wchar_t FiltroFichas[] = L"Fichas (*.ficha)\0*.ficha\0Todos os arquivos (*.*)\0*.*\0";
// In wide characters, terminator included: PedirArquivo copies at most 32767 of a suggestion, so
// the last one stays null.
constexpr DWORD TamanhoDoCaminho = 32768;

// One buffer carries the suggestion in and the chosen path out. A cancelled dialog and one that
// failed to open both return an empty string.
std::string PedirArquivo(HWND pai, const wchar_t* titulo, const std::string& sugestao, bool salvar) {
  std::vector<wchar_t> caminho(TamanhoDoCaminho, L'\0');
  const std::wstring inicial = Utf16(sugestao);
  inicial.copy(caminho.data(), std::min<std::size_t>(inicial.size(), TamanhoDoCaminho - 1));
  OPENFILENAMEW dialogo{};
  dialogo.lStructSize = sizeof dialogo;
  dialogo.hwndOwner = pai;
  dialogo.lpstrFilter = FiltroFichas;
  dialogo.lpstrFile = caminho.data();
  dialogo.nMaxFile = TamanhoDoCaminho;
  dialogo.lpstrTitle = titulo;
  dialogo.lpstrDefExt = L"ficha";
  // Replacing an existing file is confirmed inside the save dialog, so its caller need not ask
  // again; the open dialog accepts only a file that exists.
  dialogo.Flags =
      OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | (salvar ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL escolheu = salvar ? GetSaveFileNameW(&dialogo) : GetOpenFileNameW(&dialogo);
  return escolheu ? Utf8(caminho.data()) : std::string();
}

// The question's buttons say what they do, in Portuguese whatever the system's language: a hook
// renames them as the message box is about to show. One question at a time (the box is modal).
HHOOK GanchoDaPergunta = nullptr;

// HCBT_ACTIVATE comes when the box already has its buttons but is not yet in use, with its handle
// in w. The hook removes itself there, so windows activated later keep their own texts.
LRESULT CALLBACK NomearBotoes(int codigo, WPARAM w, LPARAM l) {
  if (codigo == HCBT_ACTIVATE) {
    const HWND caixa = reinterpret_cast<HWND>(w);
    SetDlgItemTextW(caixa, IDYES, L"&Salvar");
    SetDlgItemTextW(caixa, IDNO, L"&Não salvar");
    SetDlgItemTextW(caixa, IDCANCEL, L"Cancelar");
    UnhookWindowsHookEx(GanchoDaPergunta);
    GanchoDaPergunta = nullptr;
    return 0;
  }
  return CallNextHookEx(GanchoDaPergunta, codigo, w, l);
}

// Removes the hook should the box never have shown.
class TBotoesDaPergunta {
public:
  // Hooks only the calling thread, the one that will run the message box.
  TBotoesDaPergunta() { GanchoDaPergunta = SetWindowsHookExW(WH_CBT, &NomearBotoes, nullptr, GetCurrentThreadId()); }
  ~TBotoesDaPergunta() {
    if (GanchoDaPergunta) UnhookWindowsHookEx(GanchoDaPergunta);
    GanchoDaPergunta = nullptr;
  }
  TBotoesDaPergunta(const TBotoesDaPergunta&) = delete;
  TBotoesDaPergunta& operator=(const TBotoesDaPergunta&) = delete;
};

}  // namespace

void THostDialogosWin32::MostrarErro(HWND pai, const std::string& titulo, const std::string& mensagem) {
  MessageBoxW(pai, Utf16(mensagem).c_str(), Utf16(titulo).c_str(), MB_OK | MB_ICONERROR);
}

THostDialogosWin32::TResposta THostDialogosWin32::PerguntarSalvar(HWND pai, const std::string& nomeFicha) {
  const std::string pergunta = "A ficha \"" + nomeFicha + "\" tem alterações que não foram salvas.\nDeseja salvá-las?";
  // Must be alive before MessageBoxW starts, since the renaming happens inside that call.
  const TBotoesDaPergunta botoes;
  switch (MessageBoxW(pai, Utf16(pergunta).c_str(), L"Alterações não salvas", MB_YESNOCANCEL | MB_ICONWARNING)) {
    case IDYES: return TResposta::Salvar;
    case IDNO: return TResposta::Descartar;
    // Escape and a box that could not be created (result 0) also end here, so changes are
    // discarded only on an explicit answer.
    default: return TResposta::Cancelar;
  }
}

std::string THostDialogosWin32::PedirArquivoParaAbrir(HWND pai) {
  return PedirArquivo(pai, L"Abrir ficha", std::string(), false);
}

std::string THostDialogosWin32::PedirArquivoParaSalvar(HWND pai, const std::string& sugestao) {
  return PedirArquivo(pai, L"Salvar ficha como", sugestao, true);
}

void THostDialogosSilenciososWin32::MostrarErro(HWND, const std::string& titulo, const std::string& mensagem) {
  std::fprintf(stderr, "keld-host: %s: %s\n", titulo.c_str(), mensagem.c_str());
}

std::string MensagemDaExcecaoAtual() {
  return TextoDaExcecaoAtual("O módulo falhou com um erro desconhecido.");
}

bool ExecutarMostrandoErro(THostDialogosWin32& dialogos, HWND pai, const std::string& titulo,
                           const std::function<void()>& acao) {
  try {
    acao();
    return true;
  } catch (const EFalhaDoModulo& e) {
    // A silent refusal shows nothing but still falls through to false, so the caller knows that
    // acao did not finish.
    if (!e.Silenciosa()) dialogos.MostrarErro(pai, titulo, e.what());
  } catch (...) {
    dialogos.MostrarErro(pai, titulo, MensagemDaExcecaoAtual());
  }
  return false;
}
