// The host's side of the docking tests: a connection of its own to the X server, top-level
// windows made on it, and Xlib's view of the window tree.
#pragma once

#include <QApplication>
#include <QRect>
#include <gtest/gtest.h>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would clash with the headers above.
#include <X11/Xlib.h>
#undef None
#undef Bool
#undef Status

inline int IgnorarErrosX(Display*, XErrorEvent*) {
  return 0;  // a window that a test destroyed on purpose may be asked about afterwards
}

// The host's side: its own connection to the X server and top-level windows on it.
class HostX11 : public ::testing::Test {
protected:
  Display* FDisplay = XOpenDisplay(nullptr);

  HostX11() { XSetErrorHandler(&IgnorarErrosX); }
  ~HostX11() override { XCloseDisplay(FDisplay); }

  void SetUp() override { ASSERT_NE(FDisplay, nullptr) << "needs an X server (scripts/test runs one)"; }

  Window NovaJanela(int largura = 900, int altura = 700) {
    Window janela = XCreateSimpleWindow(FDisplay, DefaultRootWindow(FDisplay), 50, 40, largura,
                                        altura, 0, 0, 0);
    XMapWindow(FDisplay, janela);
    XSync(FDisplay, False);
    return janela;
  }

  std::vector<Window> Filhos(Window janela) {
    XSync(FDisplay, False);
    Window raiz = 0, pai = 0, *filhos = nullptr;
    unsigned quantos = 0;
    std::vector<Window> lista;
    if (!XQueryTree(FDisplay, janela, &raiz, &pai, &filhos, &quantos)) return lista;
    lista.assign(filhos, filhos + quantos);
    if (filhos) XFree(filhos);
    return lista;
  }

  QRect Geometria(Window janela) {
    XWindowAttributes atributos{};
    if (!XGetWindowAttributes(FDisplay, janela, &atributos)) return QRect();
    return QRect(atributos.x, atributos.y, atributos.width, atributos.height);
  }

  bool Mapeada(Window janela) {
    XWindowAttributes atributos{};
    return XGetWindowAttributes(FDisplay, janela, &atributos) && atributos.map_state == IsViewable;
  }

  static void Processar() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
};

