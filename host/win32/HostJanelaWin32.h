// A window of keld-host.exe: one character, whose sheet view docks into the window's client area
// as a child window, with the file commands in its menu. A window without a character says so and
// takes the first character opened from it.
#pragma once

#include "HostFichaAberta.h"

#include <memory>
#include <string>
#include <windows.h>

class THostAplicacaoWin32;

class THostJanelaWin32 {
public:
  // Menu command identifiers (WM_COMMAND).
  enum TComando : WORD {
    cmNovo = 100,
    cmAbrir,
    cmSalvar,
    cmSalvarComo,
    cmFechar,
    cmSair,
    cmSomenteLeitura,
    cmIrParaFicha,
  };

  // Creates the window, hidden; app (lent) outlives it.
  explicit THostJanelaWin32(THostAplicacaoWin32& app);
  // Releases the character (its view goes before the window) and destroys the window.
  ~THostJanelaWin32();
  THostJanelaWin32(const THostJanelaWin32&) = delete;
  THostJanelaWin32& operator=(const THostJanelaWin32&) = delete;

  HWND Handle() const { return FHandle; }
  // The character, or null while the window has none.
  THostFichaAberta* Ficha() const { return FFicha.get(); }
  // Takes over ficha and docks its view into the client area, sized to it; on failure the window
  // is left without a character and the error passes through.
  void Receber(std::unique_ptr<THostFichaAberta> ficha);

  // The commands; each returns whether it did what it was asked. An error is shown first, a
  // refusal by the user returns false silently.
  bool Salvar();
  bool SalvarComo();
  bool SetSomenteLeitura(bool valor);
  // Asks first when the character has unsaved changes; whether the window may close.
  bool PodeFechar();
  // Releases the character and destroys the window, without asking.
  void Fechar();
  // Gives the keyboard to the view's first control.
  void IrParaFicha();

private:
  static LRESULT CALLBACK Procedimento(HWND janela, UINT mensagem, WPARAM w, LPARAM l);
  LRESULT Tratar(UINT mensagem, WPARAM w, LPARAM l);
  void Executar(WORD comando);
  void PassarTamanho(int largura, int altura);
  void Ativar(bool ativa);
  void PintarAviso();
  bool SalvarEm(bool pedirArquivo);
  void Atualizar();

  THostAplicacaoWin32& FApp;
  HWND FHandle = nullptr;
  std::unique_ptr<THostFichaAberta> FFicha;
  HWND FFocoSalvo = nullptr;   // the view's control that had the keyboard when the window went inactive
  bool FPassarTamanho = true;  // switched off after the module failed once, so errors do not repeat
};
