/*
 * Asks the X server directly, over the connection Qt already holds; without one the checks answer
 * false and the sync does nothing.
 */
#include "platform/gui/NativeWindow.h"

#include <QGuiApplication>

#include <cstdlib>
#include <xcb/xcb.h>

namespace {

xcb_connection_t* ConexaoX11() {
  if (!qGuiApp) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 ? x11->connection() : nullptr;
}

}  // namespace

bool NativeWindowsSupported() {
  return ConexaoX11() != nullptr;
}

bool NativeWindowExists(KELDHandle Handle) {
  xcb_connection_t* conexao = ConexaoX11();
  if (!conexao || Handle == 0) return false;
  // A checked request: the error comes back here instead of to Qt's event reader.
  xcb_generic_error_t* erro = nullptr;
  // Null when the server knows no such window. Reply and error belong to the caller, and free
  // accepts null.
  xcb_get_window_attributes_reply_t* resposta = xcb_get_window_attributes_reply(
      conexao, xcb_get_window_attributes(conexao, Handle), &erro);
  const bool existe = resposta != nullptr;
  std::free(resposta);
  std::free(erro);
  return existe;
}

void SyncNativeWindows() {
  xcb_connection_t* conexao = ConexaoX11();
  if (!conexao) return;
  // The server handles one client's requests in order, so the reply to this small query shows that
  // the earlier ones were processed.
  std::free(xcb_get_input_focus_reply(conexao, xcb_get_input_focus(conexao), nullptr));
}
