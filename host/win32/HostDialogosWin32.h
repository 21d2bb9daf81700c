// Every question keld-host.exe asks its user and every error it shows, in one replaceable place:
// the windows ask through this class, tests and the screenshot mode answer without a dialog.
// Texts are UTF-8.
#pragma once

#include <functional>
#include <string>
#include <windows.h>

class THostDialogosWin32 {
public:
  enum class TResposta { Salvar, Descartar, Cancelar };

  virtual ~THostDialogosWin32() = default;

  // pai: the window the dialog is modal to, or null.
  virtual void MostrarErro(HWND pai, const std::string& titulo, const std::string& mensagem);
  // Asked before a character with unsaved changes is closed.
  virtual TResposta PerguntarSalvar(HWND pai, const std::string& nomeFicha);
  // Empty when the user cancelled.
  virtual std::string PedirArquivoParaAbrir(HWND pai);
  virtual std::string PedirArquivoParaSalvar(HWND pai, const std::string& sugestao);
};

// For runs without a user (the screenshot mode): errors go to standard error, unsaved changes
// are discarded and no file is ever asked for.
class THostDialogosSilenciososWin32 : public THostDialogosWin32 {
public:
  void MostrarErro(HWND pai, const std::string& titulo, const std::string& mensagem) override;
  TResposta PerguntarSalvar(HWND, const std::string&) override { return TResposta::Descartar; }
  std::string PedirArquivoParaAbrir(HWND) override { return {}; }
  std::string PedirArquivoParaSalvar(HWND, const std::string&) override { return {}; }
};

// The text of the exception being handled; call only inside a catch block.
std::string MensagemDaExcecaoAtual();
// Runs acao; an exception it throws, from the module or the host, is shown as an error titled
// titulo instead of leaving the call (a silent refusal of the module shows nothing). Returns
// whether acao completed.
bool ExecutarMostrandoErro(THostDialogosWin32& dialogos, HWND pai, const std::string& titulo,
                           const std::function<void()>& acao);
