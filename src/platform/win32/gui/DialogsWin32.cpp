// The modal dialogs and the message box on Windows: the input dialog from a template built in
// memory (DialogBoxIndirectParamW), the file dialog of the common dialogs, MessageBoxW. Each is
// owned by the thread's active window, when it has one, which stays disabled meanwhile.
#include "platform/gui/DialogsPeer.h"

#include "platform/core/SysUtils.h"
#include "platform/win32/core/TextoWin32.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// The input dialog

constexpr WORD kPergunta = 100;
constexpr WORD kCaixa = 101;
constexpr WORD kBotao = 0x0080, kEdicao = 0x0081, kEstatico = 0x0082;  // the system's class atoms

// A dialog template in memory: the header, then each control, every part aligned as the
// dialog manager reads it (words; each control on a double word).
class TModeloDialogo {
public:
  TModeloDialogo(const String& Titulo, short Largura, short Altura, WORD Controles) {
    Duplo(DS_MODALFRAME | DS_CENTER | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU);
    Duplo(0);
    FPalavras.insert(FPalavras.end(), {Controles, 0, 0, WORD(Largura), WORD(Altura)});
    FPalavras.insert(FPalavras.end(), {0, 0});  // no menu, the standard class
    Texto(Titulo);
    FPalavras.push_back(8);
    Texto(u"Tahoma");
  }

  void Controle(WORD Classe, WORD Id, DWORD Estilo, short X, short Y, short Largura, short Altura,
                const String& Texto_) {
    if (FPalavras.size() % 2) FPalavras.push_back(0);
    Duplo(Estilo | WS_CHILD | WS_VISIBLE);
    Duplo(0);
    FPalavras.insert(FPalavras.end(), {WORD(X), WORD(Y), WORD(Largura), WORD(Altura), Id, 0xFFFF, Classe});
    Texto(Texto_);
    FPalavras.push_back(0);  // no creation data
  }

  const DLGTEMPLATE* Modelo() const { return reinterpret_cast<const DLGTEMPLATE*>(FPalavras.data()); }

private:
  void Duplo(DWORD Valor) { FPalavras.insert(FPalavras.end(), {LOWORD(Valor), HIWORD(Valor)}); }
  void Texto(const String& Valor) {
    FPalavras.insert(FPalavras.end(), Valor.begin(), Valor.end());
    FPalavras.push_back(0);
  }

  std::vector<WORD> FPalavras;  // the allocation is aligned as the template must be
};

// What the dialog's procedure reads and answers.
struct TPergunta {
  String Valor;
  int MaxLength = 0;
  std::exception_ptr Erro;  // raised again once the dialog has closed
};

String TextoDe(HWND Janela) {
  String texto(GetWindowTextLengthW(Janela) + 1, u'\0');
  texto.SetLength(GetWindowTextW(Janela, reinterpret_cast<wchar_t*>(texto.Data()), int(texto.Length())));
  return texto;
}

void IniciarPergunta(HWND Dialogo, const TPergunta& Pergunta) {
  const HWND caixa = GetDlgItem(Dialogo, kCaixa);
  SendMessageW(caixa, EM_LIMITTEXT, WPARAM(Pergunta.MaxLength), 0);  // 0: as long as the box can
  const String inicial = Pergunta.MaxLength > 0 ? Pergunta.Valor.Left(Pergunta.MaxLength) : Pergunta.Valor;
  SetWindowTextW(caixa, Largo(inicial));
  SendMessageW(caixa, EM_SETSEL, 0, -1);
  SetFocus(caixa);
}

// Nothing may unwind through the dialog manager: an error closes the dialog and is raised again
// after it.
INT_PTR CALLBACK ProcedimentoPergunta(HWND Dialogo, UINT Mensagem, WPARAM WParam, LPARAM LParam) {
  auto* pergunta = reinterpret_cast<TPergunta*>(GetWindowLongPtrW(Dialogo, DWLP_USER));
  try {
    if (Mensagem == WM_INITDIALOG) {
      SetWindowLongPtrW(Dialogo, DWLP_USER, LParam);
      IniciarPergunta(Dialogo, *reinterpret_cast<TPergunta*>(LParam));
      return FALSE;  // the focus is set
    }
    if (Mensagem == WM_COMMAND && (LOWORD(WParam) == IDOK || LOWORD(WParam) == IDCANCEL)) {
      if (LOWORD(WParam) == IDOK) pergunta->Valor = TextoDe(GetDlgItem(Dialogo, kCaixa));
      EndDialog(Dialogo, LOWORD(WParam));
      return TRUE;
    }
  } catch (...) {
    if (pergunta) pergunta->Erro = std::current_exception();
    EndDialog(Dialogo, IDABORT);
    return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------------------------------------
// The file dialog

String CaminhoCompleto(const String& Caminho) {
  std::wstring completo(MAX_PATH, L'\0');
  DWORD tamanho = GetFullPathNameW(Largo(Caminho), DWORD(completo.size()), completo.data(), nullptr);
  if (tamanho >= completo.size()) {
    completo.resize(tamanho);
    tamanho = GetFullPathNameW(Largo(Caminho), DWORD(completo.size()), completo.data(), nullptr);
  }
  if (tamanho == 0 || tamanho >= completo.size()) return Caminho;
  completo.resize(tamanho);
  return DeLargo(completo.c_str());
}

bool EhArquivo(const String& Caminho) {
  const DWORD atributos = GetFileAttributesW(Largo(Caminho));
  return atributos != INVALID_FILE_ATTRIBUTES && !(atributos & FILE_ATTRIBUTE_DIRECTORY);
}

String PastaDe(const String& Caminho) {
  const NativeInt barra = std::max(Caminho.LastIndexOf(u'\\'), Caminho.LastIndexOf(u'/'));
  return barra < 0 ? String() : Caminho.Left(barra);
}

// The common dialog's filter: description and patterns, each ended by NUL, and one NUL more.
std::u16string FiltroComum(const std::vector<TFileFilter>& Filtros) {
  std::u16string filtro;
  for (const TFileFilter& f : Filtros) {
    filtro.append(f.Description.View()).push_back(u'\0');
    filtro.append(f.Patterns.View()).push_back(u'\0');
  }
  filtro.push_back(u'\0');
  return filtro;
}

constexpr DWORD kTamanhoNome = 32768;  // the longest path Windows takes

}  // namespace

bool PeerInputQuery(const String& Caption, const String& Prompt, String& Value, int MaxLength) {
  // Dialog units: a character is 4 wide on average and 8 high.
  const short largura = short(std::clamp<NativeInt>(4 * Prompt.Length() + 14, 210, 420));
  const short linhas = short(std::clamp<NativeInt>(4 * Prompt.Length() / (largura - 14) + 1, 1, 8));
  const short topoCaixa = short(7 + 8 * linhas + 4);
  const short topoBotoes = short(topoCaixa + 14 + 7);
  TModeloDialogo modelo(Caption, largura, short(topoBotoes + 14 + 7), 4);
  modelo.Controle(kEstatico, kPergunta, SS_LEFT, 7, 7, short(largura - 14), short(8 * linhas), Prompt);
  modelo.Controle(kEdicao, kCaixa, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, topoCaixa, short(largura - 14), 14, {});
  modelo.Controle(kBotao, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, short(largura - 7 - 50 - 4 - 50), topoBotoes, 50, 14,
                  u"OK");
  modelo.Controle(kBotao, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, short(largura - 7 - 50), topoBotoes, 50, 14,
                  u"Cancelar");

  TPergunta pergunta{Value, MaxLength, nullptr};
  const INT_PTR resposta = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), modelo.Modelo(), GetActiveWindow(),
                                                   &ProcedimentoPergunta, reinterpret_cast<LPARAM>(&pergunta));
  if (pergunta.Erro) std::rethrow_exception(pergunta.Erro);
  if (resposta == -1) throw Exception(u"Não foi possível abrir o diálogo");
  if (resposta != IDOK) return false;
  Value = pergunta.Valor;
  return true;
}

bool PeerPromptForFileName(String& FileName, const std::vector<TFileFilter>& Filters, const String& Title,
                           const String& InitialDir) {
  std::wstring nome(kTamanhoNome, L'\0');
  const String atual = FileName.IsEmpty() ? String() : CaminhoCompleto(FileName);
  if (EhArquivo(atual) && atual.Length() < NativeInt(kTamanhoNome)) std::copy(atual.begin(), atual.end(), nome.begin());
  const String pasta = !InitialDir.IsEmpty() ? InitialDir : PastaDe(atual);
  const std::u16string filtro = FiltroComum(Filters);

  OPENFILENAMEW dialogo{};
  dialogo.lStructSize = sizeof dialogo;
  dialogo.hwndOwner = GetActiveWindow();
  dialogo.lpstrFilter = Filters.empty() ? nullptr : reinterpret_cast<const wchar_t*>(filtro.c_str());
  dialogo.nFilterIndex = 1;
  dialogo.lpstrFile = nome.data();
  dialogo.nMaxFile = kTamanhoNome;
  dialogo.lpstrInitialDir = pasta.IsEmpty() ? nullptr : Largo(pasta);
  dialogo.lpstrTitle = Title.IsEmpty() ? nullptr : Largo(Title);
  dialogo.Flags =
      OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
  if (!GetOpenFileNameW(&dialogo)) {
    if (CommDlgExtendedError() != 0) throw Exception(u"Não foi possível abrir o diálogo de arquivos");
    return false;
  }
  FileName = DeLargo(nome.c_str());
  return true;
}

void PeerMessageBox(const String& Text, TMsgDlgType Type) {
  UINT icone = MB_ICONERROR;
  switch (Type) {
    case TMsgDlgType::mtWarning: icone = MB_ICONWARNING; break;
    case TMsgDlgType::mtInformation: icone = MB_ICONINFORMATION; break;
    case TMsgDlgType::mtConfirmation: icone = MB_ICONQUESTION; break;
    case TMsgDlgType::mtError: break;
  }
  const HWND dono = GetActiveWindow();
  MessageBoxW(dono, Largo(Text), Largo(MessageBoxTitle(Type)), MB_OK | icone | (dono ? 0 : MB_TASKMODAL));
}
