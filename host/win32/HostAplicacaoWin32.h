// keld-host.exe's window mode: the module's session, its windows (one per character), the
// message loop, and the screenshot mode.
#pragma once

#include "HostConsole.h"
#include "HostDialogosWin32.h"
#include "HostModulo.h"

#include <memory>
#include <string>
#include <vector>
#include <windows.h>

class THostJanelaWin32;

class THostAplicacaoWin32 {
public:
  // The windows ask through dialogos; it must outlive the application.
  THostAplicacaoWin32(const THostModulo& modulo, THostDialogosWin32& dialogos);
  // Closes every window without asking.
  ~THostAplicacaoWin32();
  THostAplicacaoWin32(const THostAplicacaoWin32&) = delete;
  THostAplicacaoWin32& operator=(const THostAplicacaoWin32&) = delete;

  THostDialogosWin32& Dialogos() const { return FDialogos; }
  const std::vector<TRef<IKELDPluginFicha>>& Plugins() const { return FModulo.Plugins(); }
  // The open windows, in the order they were made.
  std::vector<THostJanelaWin32*> Janelas() const;

  // A new, empty window, shown.
  THostJanelaWin32& NovaJanela();
  // A new character of the first plug-in, in origem when it has none yet, else in a new window.
  bool Novo(THostJanelaWin32* origem);
  // Asks for a file and opens it as Abrir does.
  bool Abrir(THostJanelaWin32* origem);
  // Opens the character saved in arquivo as Novo places it, or brings forward the window that
  // already has it.
  bool AbrirArquivo(const std::string& arquivo, THostJanelaWin32* origem);
  // The window whose character lives in arquivo, or null.
  THostJanelaWin32* JanelaDoArquivo(const std::string& arquivo) const;
  // Asks about every character with unsaved changes, then closes every window; closes none when
  // the user cancels at any question.
  bool Sair();
  // Called by a window whose native window is gone; the last one ends the message loop.
  void JanelaDestruida(THostJanelaWin32* janela);

  // Runs the message loop until the last window closes; returns the exit code.
  int Executar();
  // Dispatches the waiting messages (the screenshot mode's settling, tests), for up to ms.
  void Processar(DWORD ms);
  HACCEL Atalhos() const { return FAtalhos; }

private:
  THostJanelaWin32* JanelaPara(THostJanelaWin32* origem);
  void Despachar(MSG& mensagem);

  const THostModulo& FModulo;
  THostDialogosWin32& FDialogos;
  std::vector<std::unique_ptr<THostJanelaWin32>> FJanelas;
  HACCEL FAtalhos = nullptr;
  int FSemTitulo = 0;
};

// The window mode of keld-host.exe: opens opcoes.Arquivos (or, for a screenshot, a new character)
// and runs until the user closes the last window, or takes the screenshot. Returns the exit code.
int ExecutarJanelaWin32(const TOpcoesHost& opcoes);
