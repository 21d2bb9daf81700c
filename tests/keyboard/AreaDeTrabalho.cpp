/*
 * Gives a test a private X desktop: an Xvfb server, a window manager if one is named, and programs
 * run as child processes. The constructor brings up server, connection and manager in that order
 * and leaves the reason in FErro when a step fails; callers must look there first, since the other
 * methods use FDisplay unchecked. Windows are found by walking the server's tree, and the ids
 * found feed the focus checks and the XTest mouse input. Nearly all waiting goes through
 * EsperarQue, which polls both child processes and windows.
 */
#include "AreaDeTrabalho.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int IgnorarErroX(Display*, XErrorEvent*) {
  return 0;
}  // a window may go while it is asked about

// Only for a forked child, as it replaces the running program. The argument pointers borrow from
// argumentos, and execvp needs the closing null.
[[noreturn]] void Executar(const std::vector<std::string>& argumentos) {
  std::vector<char*> argv;
  for (const auto& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  // Reached only if the program could not be started. _exit skips the exit handlers and buffered
  // output copied from the test process, and 127 is the shell's code for a command not found.
  _exit(127);
}

// In a sanitizer build, the desktop programs end without LeakSanitizer's scan: these tests are
// about the keyboard, the in-process tests look for leaks, and the scan, run while Qt's X threads
// wind down at exit, now and then crashed its own tracer (signal 11) and failed a passing test.
void NaoProcurarVazamentos() {
  const char* atuais = std::getenv("ASAN_OPTIONS");
  std::string opcoes = atuais ? atuais : "";
  // Options already set are kept: "abort_on_error=1" becomes "abort_on_error=1:detect_leaks=0",
  // and with none set the result is just "detect_leaks=0".
  setenv("ASAN_OPTIONS", (opcoes.empty() ? opcoes : opcoes + ":").append("detect_leaks=0").c_str(), 1);
}

// The programs find the desktop through DISPLAY alone: Qt must not take the offscreen platform
// that the other tests run on.
void PrepararAmbiente(const std::string& tela, const std::string& configuracao) {
  // This runs in the child after the fork, so the test process keeps its own environment.
  setenv("DISPLAY", tela.c_str(), 1);
  if (!configuracao.empty()) setenv("XDG_CONFIG_HOME", configuracao.c_str(), 1);
  unsetenv("QT_QPA_PLATFORM");
  unsetenv("XAUTHORITY");
  NaoProcurarVazamentos();
}

}  // namespace

// Collects the standard output of a shell command until it closes. The exit status is dropped, and
// a command that could not be started also gives an empty text.
std::string Rodar(const std::string& comando) {
  std::string saida;
  std::FILE* processo = popen(comando.c_str(), "r");
  if (!processo) return saida;
  char buffer[4096];
  for (size_t lidos; (lidos = std::fread(buffer, 1, sizeof buffer, processo)) > 0;) saida.append(buffer, lidos);
  pclose(processo);
  return saida;
}

// Asks at least once, so 0 ms serves as a question about the present state. The steady clock keeps
// the limit right if the system time is changed, and the real wait can run over by one sleep plus
// the time pronto takes.
bool EsperarQue(const std::function<bool()>& pronto, int ms) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!pronto()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

TProcesso::TProcesso(const std::vector<std::string>& argumentos, const std::string& tela,
                     const std::string& configuracao) {
  FPid = fork();
  if (FPid == 0) {
    PrepararAmbiente(tela, configuracao);
    Executar(argumentos);
  }
}

TProcesso::~TProcesso() {
  // A program that has already ended is not signalled, since its process number may be in use
  // again. A failed fork leaves -1, which must not reach kill: there it means every process the
  // test may signal.
  if (Esperar(0) >= 0 || FPid <= 0) return;
  kill(FPid, SIGTERM);
  if (Esperar(3000) < 0) {
    kill(FPid, SIGKILL);
    Esperar(3000);
  }
}

// A negative result means the program has not ended within ms. The code is kept because waitpid
// can collect a child only once; later calls answer from FCodigo.
int TProcesso::Esperar(int ms) {
  if (FCodigo >= 0 || FPid <= 0) return FCodigo;
  EsperarQue(
      [&] {
        int estado = 0;
        if (waitpid(FPid, &estado, WNOHANG) != FPid) return false;
        // An exit with 3 gives 3, while an end by SIGTERM, signal 15, gives 143.
        FCodigo = WIFEXITED(estado) ? WEXITSTATUS(estado) : 128 + WTERMSIG(estado);
        return true;
      },
      ms);
  return FCodigo;
}

std::string TProcesso::Situacao() {
  const int codigo = Esperar(0);
  return codigo < 0 ? "it still runs" : "it ended with code " + std::to_string(codigo);
}

TAreaDeTrabalho::TAreaDeTrabalho(const std::string& gerenciador) {
  XSetErrorHandler(&IgnorarErroX);
  // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
  char modelo[] = "/tmp/keld-mesa-XXXXXX";
  if (mkdtemp(modelo)) FConfiguracao = modelo;
  IniciarServidor();
  if (!FErro.empty()) return;
  FDisplay = XOpenDisplay(FTela.c_str());
  if (!FDisplay) {
    FErro = "cannot open the test's own X display " + FTela;
    return;
  }
  int evento = 0, erro = 0, maior = 0, menor = 0;
  if (!XTestQueryExtension(FDisplay, &evento, &erro, &maior, &menor)) FErro = "the X server has no XTest";
  // Without a manager's name the desktop is ready at this point and runs with none.
  if (gerenciador.empty() || !FErro.empty()) return;
  FGerenciador = new TProcesso(Casa(gerenciador), FTela);
  if (!EsperarQue([this] { return GerenciadorPronto(); }, 15000))
    FErro = "the window manager '" + gerenciador + "' did not start (is it installed? scripts/install-deps)";
}

// The order matters: the manager stops before its home is removed and its server ends, and the
// connection closes before the server is killed, because Xlib ends the process when a connection
// in use breaks.
TAreaDeTrabalho::~TAreaDeTrabalho() {
  delete FGerenciador;
  if (!FConfiguracao.empty()) std::filesystem::remove_all(FConfiguracao);
  if (FDisplay) XCloseDisplay(FDisplay);
  if (FServidor > 0) {
    kill(FServidor, SIGTERM);
    waitpid(FServidor, nullptr, 0);
  }
}

// The window manager's command, with a home of the desktop's own: what a user's own settings say
// changes nothing, and desktops side by side share no file. fluxbox is told to leave the
// background alone: its default style sets a wallpaper through fbsetbg, and where no wallpaper
// setter is installed that opens a message box, some seconds later, that takes the keyboard.
std::vector<std::string> TAreaDeTrabalho::Casa(const std::string& gerenciador) {
  const std::filesystem::path casa = std::filesystem::path(FConfiguracao) / "casa";
  std::error_code erro;
  std::filesystem::create_directories(casa / ".fluxbox", erro);
  std::ofstream(casa / ".fluxbox" / "overlay") << "background: none\n";
  // env sets HOME for the manager alone, leaving the test's own value untouched.
  return {"env", "HOME=" + casa.string(), gerenciador};
}

// Xvfb picks a free display itself and writes its number once it accepts connections, so test
// runs side by side never meet.
void TAreaDeTrabalho::IniciarServidor() {
  int tubo[2];
  if (pipe(tubo) != 0) {
    FErro = "pipe failed";
    return;
  }
  FServidor = fork();
  if (FServidor == 0) {
    close(tubo[0]);
    Executar({"Xvfb", "-displayfd", std::to_string(tubo[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
  }
  // With the parent's copy of the write end closed, a server that fails to start shows up as end
  // of file at once, not after the full timeout.
  close(tubo[1]);
  // The number comes in more than one write ("0", then "\n"); closing the pipe before the last
  // would end the server.
  std::string numero;
  pollfd leitura{tubo[0], POLLIN, 0};
  char c = 0;
  // Reads byte by byte up to the newline, and gives up on end of file or after 20 seconds without
  // a byte.
  while (numero.find('\n') == std::string::npos && poll(&leitura, 1, 20000) > 0 && read(tubo[0], &c, 1) == 1)
    numero += c;
  // Only a complete line counts: "99\n" becomes the display ":99", atoi stopping at the newline.
  if (numero.find('\n') != std::string::npos)
    FTela = ":" + std::to_string(std::atoi(numero.c_str()));
  else
    FErro = "Xvfb did not start (scripts/install-deps installs it)";
  close(tubo[0]);
}

// A manager that follows the EWMH standard puts this property on the root window once it is
// running. Where the property is missing the call still succeeds, but with 0 items, hence the
// count.
bool TAreaDeTrabalho::GerenciadorPronto() {
  const Atom verificacao = XInternAtom(FDisplay, "_NET_SUPPORTING_WM_CHECK", False);
  Atom tipo = 0;
  int formato = 0;
  unsigned long itens = 0, resto = 0;
  unsigned char* dados = nullptr;
  const bool pronto = XGetWindowProperty(FDisplay, DefaultRootWindow(FDisplay), verificacao, 0, 1, False, XA_WINDOW,
                                         &tipo, &formato, &itens, &resto, &dados) == Success &&
                      itens == 1;
  if (dados) XFree(dados);
  return pronto;
}

std::string TAreaDeTrabalho::Nome(unsigned long janela) {
  char* nome = nullptr;
  std::string resultado;
  if (XFetchName(FDisplay, janela, &nome) && nome) resultado = nome;
  if (nome) XFree(nome);
  return resultado;
}

// Matches any part of the title, so a program may add to it. An empty name would match the root
// window.
unsigned long TAreaDeTrabalho::Janela(const std::string& nome) {
  return Procurar([&](unsigned long janela) { return Nome(janela).find(nome) != std::string::npos; });
}

unsigned long TAreaDeTrabalho::JanelaDoTipo(const std::string& tipo) {
  const Atom propriedade = XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE", False);
  const Atom procurado = XInternAtom(FDisplay, tipo.c_str(), False);
  // A window may list several types, so the whole list is searched, up to 16 entries.
  return Procurar([&](unsigned long janela) {
    Atom recebido = 0;
    int formato = 0;
    unsigned long quantos = 0, restantes = 0;
    unsigned char* dados = nullptr;
    bool achou = false;
    if (XGetWindowProperty(FDisplay, janela, propriedade, 0, 16, False, XA_ATOM, &recebido, &formato, &quantos,
                           &restantes, &dados) == Success &&
        dados && formato == 32) {
      // Xlib hands out format 32 data as an array of C longs, whatever their size, which is why it
      // can be read as Atom.
      const auto* tipos = reinterpret_cast<const Atom*>(dados);
      achou = std::find(tipos, tipos + quantos, procurado) != tipos + quantos;
    }
    if (dados) XFree(dados);
    return achou;
  });
}

// Depth-first search from the root with a stack of its own. XQueryTree lists siblings from bottom
// to top and the last is taken first, so the topmost match among siblings wins. A parent is asked
// before its children, and 0 means no match.
unsigned long TAreaDeTrabalho::Procurar(const std::function<bool(unsigned long)>& serve) {
  std::vector<Window> pendentes{DefaultRootWindow(FDisplay)};
  while (!pendentes.empty()) {
    const Window janela = pendentes.back();
    pendentes.pop_back();
    XWindowAttributes atributos{};
    // Skipping a window that is not viewable drops its whole subtree, which cannot be on screen
    // either.
    if (!XGetWindowAttributes(FDisplay, janela, &atributos) || atributos.map_state != IsViewable) continue;
    if (serve(janela)) return janela;
    Window raiz = 0, pai = 0, *filhas = nullptr;
    unsigned quantas = 0;
    if (XQueryTree(FDisplay, janela, &raiz, &pai, &filhas, &quantas))
      pendentes.insert(pendentes.end(), filhas, filhas + quantas);
    if (filhas) XFree(filhas);
  }
  return 0;
}

unsigned long TAreaDeTrabalho::EsperarJanela(const std::string& nome, int ms) {
  unsigned long janela = 0;
  // The assignment inside the condition keeps the id that ended the wait; after a timeout it is
  // still 0.
  EsperarQue([&] { return (janela = Janela(nome)) != 0; }, ms);
  return janela;
}

bool TAreaDeTrabalho::Visivel(unsigned long janela) {
  XWindowAttributes atributos{};
  return XGetWindowAttributes(FDisplay, janela, &atributos) && atributos.map_state == IsViewable;
}

// The focus may lie on an inner window of the program, so any descendant of janela counts.
bool TAreaDeTrabalho::EsperarFoco(unsigned long janela, int ms) {
  return EsperarQue([&] { return Dentro(Foco(), janela); }, ms);
}

// Pop-up menus are children of the root window that say so in their type.
bool TAreaDeTrabalho::MenuAberto() {
  const Atom tipo = XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE", False);
  const Atom tiposDeMenu[] = {XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False),
                              XInternAtom(FDisplay, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False)};
  Window raiz = 0, pai = 0, *filhas = nullptr;
  unsigned quantas = 0;
  if (!XQueryTree(FDisplay, DefaultRootWindow(FDisplay), &raiz, &pai, &filhas, &quantas)) return false;
  bool aberto = false;
  for (unsigned i = 0; i < quantas && !aberto; ++i) {
    // A menu that was closed may live on unmapped, so only viewable ones count.
    if (!Visivel(filhas[i])) continue;
    Atom tipoLido = 0;
    int formato = 0;
    unsigned long itens = 0, resto = 0;
    unsigned char* dados = nullptr;
    if (XGetWindowProperty(FDisplay, filhas[i], tipo, 0, 16, False, XA_ATOM, &tipoLido, &formato, &itens, &resto,
                           &dados) == Success &&
        dados && formato == 32) {
      const Atom* tipos = reinterpret_cast<const Atom*>(dados);
      for (unsigned long t = 0; t < itens; ++t)
        for (const Atom menu : tiposDeMenu) aberto = aberto || tipos[t] == menu;
    }
    if (dados) XFree(dados);
  }
  if (filhas) XFree(filhas);
  return aberto;
}

// May also be 0 for no focus or 1 for focus following the pointer; Dentro answers false for both
// when asked about a real window.
unsigned long TAreaDeTrabalho::Foco() {
  Window foco = 0;
  int volta = 0;
  XGetInputFocus(FDisplay, &foco, &volta);
  return foco;
}

// Climbs from parent to parent. A window counts as inside itself, the root's parent is 0 and ends
// the climb, and the level limit bounds it if the tree changes meanwhile.
bool TAreaDeTrabalho::Dentro(unsigned long janela, unsigned long ancestral) {
  for (int nivel = 0; janela != 0 && nivel < 64; ++nivel) {
    if (janela == ancestral) return true;
    Window raiz = 0, pai = 0, *filhas = nullptr;
    unsigned quantas = 0;
    if (!XQueryTree(FDisplay, janela, &raiz, &pai, &filhas, &quantas)) return false;
    if (filhas) XFree(filhas);
    janela = pai;
  }
  return false;
}

void TAreaDeTrabalho::Sincronizar() {
  // Waits until the server has handled the requests, which does not mean that the program
  // receiving the events has.
  XSync(FDisplay, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));  // lets the client read its event first
}

void TAreaDeTrabalho::Apertar(unsigned long janela, int x, int y, unsigned botao) {
  // A button event carries no position and lands wherever the pointer is, so the move must come
  // first.
  Mover(janela, x, y);
  XTestFakeButtonEvent(FDisplay, botao, True, CurrentTime);
  Sincronizar();
  XTestFakeButtonEvent(FDisplay, botao, False, CurrentTime);
  Sincronizar();
}

void TAreaDeTrabalho::Mover(unsigned long janela, int x, int y) {
  int rx = 0, ry = 0;
  Window filha = 0;
  // XTest wants root coordinates: for a window whose corner is at 100,50, the point 10,5 becomes
  // 110,55.
  XTranslateCoordinates(FDisplay, janela, DefaultRootWindow(FDisplay), x, y, &rx, &ry, &filha);
  XTestFakeMotionEvent(FDisplay, DefaultScreen(FDisplay), rx, ry, CurrentTime);
  Sincronizar();
}

void TAreaDeTrabalho::Clicar(unsigned long janela, int x, int y) {
  Apertar(janela, x, y, 1);
}

void TAreaDeTrabalho::Rodar(unsigned long janela, int x, int y, bool paraCima) {
  // X reports the wheel as buttons: 4 for a step up, 5 for a step down.
  Apertar(janela, x, y, paraCima ? 4 : 5);
}

// nome is an X keysym name, such as "Return" or "a". Modifiers go down before the key and come up
// after it in reverse order; one left down would alter all later input. Ctrl+Shift+s is sent as
// Ctrl, Shift and s down, then s, Shift and Ctrl up.
void TAreaDeTrabalho::Tecla(const std::string& nome, bool ctrl, bool shift, bool alt) {
  const KeyCode tecla = XKeysymToKeycode(FDisplay, XStringToKeysym(nome.c_str()));
  std::vector<KeyCode> modificadores;
  if (ctrl) modificadores.push_back(XKeysymToKeycode(FDisplay, XK_Control_L));
  if (shift) modificadores.push_back(XKeysymToKeycode(FDisplay, XK_Shift_L));
  if (alt) modificadores.push_back(XKeysymToKeycode(FDisplay, XK_Alt_L));
  for (const KeyCode m : modificadores) XTestFakeKeyEvent(FDisplay, m, True, CurrentTime);
  XTestFakeKeyEvent(FDisplay, tecla, True, CurrentTime);
  XTestFakeKeyEvent(FDisplay, tecla, False, CurrentTime);
  for (auto m = modificadores.rbegin(); m != modificadores.rend(); ++m)
    XTestFakeKeyEvent(FDisplay, *m, False, CurrentTime);
  Sincronizar();
}

void TAreaDeTrabalho::Digitar(const std::string& texto) {
  for (const char c : texto) {
    const bool maiuscula = std::isupper(static_cast<unsigned char>(c));
    // Letters and digits are their own keysym names, while space and period need theirs spelled
    // out, as would any other punctuation added here. Capitals are sent as the small letter with
    // Shift: "Sam" becomes Shift+s, a, m.
    const std::string nome = c == ' ' ? "space"
                             : c == '.'
                                 ? "period"
                                 : std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    Tecla(nome, false, maiuscula);
  }
}
