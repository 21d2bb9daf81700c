/*
 * Exchanges XEMBED client messages over the X connection that Qt already holds. EntregarTeclado
 * sends "focus in" to the children of the docking window, and SaidaDoTeclado picks the "focus
 * next" and "focus prev" replies out of the native events it is given. Without an X11 connection
 * both do nothing.
 */
#include "HostXEmbed.h"

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

constexpr std::uint32_t XEMBED_FOCUS_IN = 4;
constexpr std::uint32_t XEMBED_FOCUS_NEXT = 6;
constexpr std::uint32_t XEMBED_FOCUS_PREV = 7;

// Null before the application object exists or when Qt runs on another platform than X11.
xcb_connection_t* Conexao() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// Waits for the server's answer; false creates the atom if nobody has yet. The reply is malloc'ed
// by xcb and freed here.
xcb_atom_t AtomoXEmbed(xcb_connection_t* conexao) {
  static const char nome[] = "_XEMBED";
  xcb_intern_atom_reply_t* r =
      xcb_intern_atom_reply(conexao, xcb_intern_atom(conexao, false, std::strlen(nome), nome), nullptr);
  const xcb_atom_t atomo = r ? r->atom : XCB_NONE;
  std::free(r);
  return atomo;
}

// The detail field of "focus in": 0 keeps the current control, 1 takes the first, 2 the last.
std::uint32_t Detalhe(TEntradaTeclado entrada) {
  switch (entrada) {
    case TEntradaTeclado::Primeiro: return 1;
    case TEntradaTeclado::Ultimo: return 2;
    case TEntradaTeclado::Atual: break;
  }
  return 0;
}

}  // namespace

void EntregarTeclado(WId janela, TEntradaTeclado entrada) {
  xcb_connection_t* conexao = Conexao();
  if (!conexao || janela == 0) return;
  xcb_query_tree_reply_t* arvore =
      xcb_query_tree_reply(conexao, xcb_query_tree(conexao, static_cast<xcb_window_t>(janela)), nullptr);
  if (!arvore) return;
  const xcb_atom_t xembed = AtomoXEmbed(conexao);
  const xcb_window_t* filhas = xcb_query_tree_children(arvore);
  for (int i = 0; i < xcb_query_tree_children_length(arvore); ++i) {
    xcb_client_message_event_t evento{};
    evento.response_type = XCB_CLIENT_MESSAGE;
    evento.format = 32;
    evento.window = filhas[i];
    evento.type = xembed;
    evento.data.data32[0] = XCB_CURRENT_TIME;
    evento.data.data32[1] = XEMBED_FOCUS_IN;
    evento.data.data32[2] = Detalhe(entrada);
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    xcb_send_event(conexao, false, filhas[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&evento));
  }
  std::free(arvore);
  // xcb buffers requests, so without the flush the messages could wait here unsent.
  xcb_flush(conexao);
}

std::optional<bool> SaidaDoTeclado(const QByteArray& tipo, const void* mensagem) {
  xcb_connection_t* conexao = Conexao();
  if (!conexao || tipo != "xcb_generic_event_t") return std::nullopt;
  const auto* evento = static_cast<const xcb_generic_event_t*>(mensagem);
  // The top bit marks an event made by SendEvent: a client message, 33, then arrives as 161, and
  // only the mask makes them equal.
  if ((evento->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return std::nullopt;
  const auto* cliente = reinterpret_cast<const xcb_client_message_event_t*>(evento);
  // Static, so the round trip to the server happens once and not for each event.
  static const xcb_atom_t xembed = AtomoXEmbed(conexao);
  if (cliente->format != 32 || cliente->type != xembed) return std::nullopt;
  if (cliente->data.data32[1] == XEMBED_FOCUS_NEXT) return true;
  if (cliente->data.data32[1] == XEMBED_FOCUS_PREV) return false;
  return std::nullopt;
}
