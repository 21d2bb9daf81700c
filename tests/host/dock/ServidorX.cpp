/*
 * Lists a window's children over a separate X connection, as plain ids, sizes and viewable states.
 */
#include "ServidorX.h"

#include <X11/Xlib.h>

namespace {

int IgnorarErroX(Display*, XErrorEvent*) { return 0; }  // a vanished window is an answer here

}  // namespace

TServidorX::TServidorX() : FDisplay(XOpenDisplay(nullptr)) {
  // The handler serves the whole process; Xlib's default one would end the test on the first
  // request about a vanished window.
  XSetErrorHandler(&IgnorarErroX);
}

TServidorX::~TServidorX() {
  if (FDisplay) XCloseDisplay(FDisplay);
}

std::vector<TJanelaX> TServidorX::Filhas(unsigned long janela) {
  Window raiz = 0, pai = 0, *filhas = nullptr;
  unsigned quantas = 0;
  std::vector<TJanelaX> resultado;
  if (!XQueryTree(FDisplay, janela, &raiz, &pai, &filhas, &quantas)) return resultado;
  for (unsigned i = 0; i < quantas; ++i) {
    XWindowAttributes atributos{};
    // A child can vanish between the tree query and this one, so it is left out.
    if (!XGetWindowAttributes(FDisplay, filhas[i], &atributos)) continue;
    resultado.push_back({filhas[i], QSize(atributos.width, atributos.height), atributos.map_state == IsViewable});
  }
  if (filhas) XFree(filhas);
  return resultado;
}
