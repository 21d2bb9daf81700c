// A desktop of the tests' own: a private X server (Xvfb on a free display), a window manager on
// it, and programs started on it. Input goes through the X server as a person's does (XTest,
// what xdotool sends): nothing is handed to a widget.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct _XDisplay;

// A program started on the desktop; ended (SIGTERM, then SIGKILL) when the object goes.
// configuracao, when given, is its XDG_CONFIG_HOME, so that what it remembers stays there.
class TProcesso {
public:
  TProcesso(const std::vector<std::string>& argumentos, const std::string& tela, const std::string& configuracao = {});
  ~TProcesso();
  TProcesso(const TProcesso&) = delete;
  TProcesso& operator=(const TProcesso&) = delete;

  pid_t Pid() const { return FPid; }
  // Waits up to ms for the program to end; its exit code, or -1 while it still runs.
  int Esperar(int ms);
  // Whether the program still runs, or how it ended: for a failure's message.
  std::string Situacao();

private:
  pid_t FPid = -1;
  int FCodigo = -1;
};

class TAreaDeTrabalho {
public:
  // gerenciador: the window manager's command ("openbox"); empty: none.
  explicit TAreaDeTrabalho(const std::string& gerenciador);
  ~TAreaDeTrabalho();
  TAreaDeTrabalho(const TAreaDeTrabalho&) = delete;
  TAreaDeTrabalho& operator=(const TAreaDeTrabalho&) = delete;

  // Empty when the desktop is ready, else what failed.
  const std::string& Erro() const { return FErro; }
  const std::string& Tela() const { return FTela; }
  // A folder of the desktop's own for the settings of the programs started on it.
  const std::string& Configuracao() const { return FConfiguracao; }

  // The first viewable window, in the whole tree, whose name (WM_NAME) contains nome; 0 if none.
  unsigned long Janela(const std::string& nome);
  // Waits up to ms for such a window. The bound is generous: a program starting on a busy
  // machine may take many seconds to show its first window.
  unsigned long EsperarJanela(const std::string& nome, int ms = 60000);
  std::string Nome(unsigned long janela);
  // Whether janela still exists and is viewable: a window that closes is gone by this test even
  // when another of the same name takes its place.
  bool Visivel(unsigned long janela);
  // The window that holds the keyboard, and whether it lies inside janela (or is janela).
  unsigned long Foco();
  bool Dentro(unsigned long janela, unsigned long ancestral);
  // Waits up to ms for the keyboard to lie inside janela. A key sent before it does goes to
  // whichever window had the keyboard: a window just shown gets it only once its program and the
  // window manager have handled the mapping.
  bool EsperarFoco(unsigned long janela, int ms = 30000);
  // Whether a pop-up menu is shown.
  bool MenuAberto();

  // The first viewable window of that _NET_WM_WINDOW_TYPE ("_NET_WM_WINDOW_TYPE_TOOLTIP"); 0 if none.
  unsigned long JanelaDoTipo(const std::string& tipo);

  // Moves the pointer to x, y of janela, no button pressed.
  void Mover(unsigned long janela, int x, int y);
  // A click of the left button at x, y of janela (negative: above or left of it).
  void Clicar(unsigned long janela, int x, int y);
  // One turn of the wheel with the pointer at x, y of janela.
  void Rodar(unsigned long janela, int x, int y, bool paraCima);
  // Types texto (letters, digits, spaces, dots) key by key.
  void Digitar(const std::string& texto);
  // One key, by its name (as xdotool names them: "Tab", "F6", "s"), with Ctrl, Shift and Alt
  // if asked.
  void Tecla(const std::string& nome, bool ctrl = false, bool shift = false, bool alt = false);

private:
  void IniciarServidor();
  // The first viewable window, depth first from the root, that serve accepts; 0 if none.
  unsigned long Procurar(const std::function<bool(unsigned long)>& serve);
  bool GerenciadorPronto();
  void Sincronizar();
  void Apertar(unsigned long janela, int x, int y, unsigned botao);
  std::vector<std::string> Casa(const std::string& gerenciador);

  std::string FErro;
  std::string FTela;
  std::string FConfiguracao;
  pid_t FServidor = -1;
  _XDisplay* FDisplay = nullptr;
  TProcesso* FGerenciador = nullptr;  // owned
};

// What the shell command printed on standard output.
std::string Rodar(const std::string& comando);

// Polls pronto every 50 ms for up to ms; whether it came true.
bool EsperarQue(const std::function<bool()>& pronto, int ms = 10000);
