#include "platform/qt/gui/NativeWindowQt.h"

#include <QGuiApplication>
#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// Last, for the display's name only: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#undef FocusIn
#undef FocusOut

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

bool NativeWindowExists(TNativeHandle Handle) {
  xcb_connection_t* conexao = ConexaoX11();
  if (!conexao || Handle == 0) return false;
  // A checked request: the error comes back here instead of to Qt's event reader.
  xcb_generic_error_t* erro = nullptr;
  xcb_get_window_attributes_reply_t* resposta =
      xcb_get_window_attributes_reply(conexao, xcb_get_window_attributes(conexao, xcb_window_t(Handle)), &erro);
  const bool existe = resposta != nullptr;
  std::free(resposta);
  std::free(erro);
  return existe;
}

void SyncNativeWindows() {
  xcb_connection_t* conexao = ConexaoX11();
  if (!conexao) return;
  std::free(xcb_get_input_focus_reply(conexao, xcb_get_input_focus(conexao), nullptr));
}

namespace {

// XEMBED messages and the details of "focus in".
constexpr std::uint32_t XEMBED_FOCUS_IN = 4;
constexpr std::uint32_t XEMBED_FOCUS_OUT = 5;
constexpr std::uint32_t XEMBED_FOCUS_NEXT = 6;
constexpr std::uint32_t XEMBED_FOCUS_PREV = 7;
constexpr int XEMBED_FOCUS_FIRST = 1;
constexpr int XEMBED_FOCUS_LAST = 2;

template <class T>
struct TLiberar {
  void operator()(T* p) const { std::free(p); }
};
template <class T>
using TResposta = std::unique_ptr<T, TLiberar<T>>;

// The module's own connection to the X server, shared by every docked form. Its requests about
// windows of other programs may fail (the window may just have gone): each is checked here, so
// no error reaches the host's or Qt's error handlers. It also hears every button press on the
// screen (raw input events, delivered whatever window or grab gets the press itself), which is
// how a press on the host's window is noticed: only one client may select presses on a window,
// and the host already does.
class TConexaoFoco {
public:
  static TConexaoFoco* Abrir();

  ~TConexaoFoco() {
    FNotificador.reset();
    xcb_disconnect(FConexao);
  }

  void Registrar(TDockFocus* foco) { FFocos.push_back(foco); }
  void Remover(TDockFocus* foco) { FFocos.erase(std::remove(FFocos.begin(), FFocos.end(), foco), FFocos.end()); }
  bool Vazia() const { return FFocos.empty(); }

  xcb_connection_t* Conexao() const { return FConexao; }
  xcb_window_t Raiz() const { return FRaiz; }
  xcb_atom_t AtomXEmbed() const { return FXEmbed; }

  xcb_window_t Foco() const {
    TResposta<xcb_get_input_focus_reply_t> r(
        xcb_get_input_focus_reply(FConexao, xcb_get_input_focus(FConexao), nullptr));
    return r ? r->focus : XCB_NONE;
  }

  bool DarFoco(xcb_window_t janela) const {
    xcb_generic_error_t* erro = xcb_request_check(
        FConexao, xcb_set_input_focus_checked(FConexao, XCB_INPUT_FOCUS_PARENT, janela, XCB_CURRENT_TIME));
    std::free(erro);
    return erro == nullptr;
  }

  xcb_window_t Pai(xcb_window_t janela) const {
    TResposta<xcb_query_tree_reply_t> r(xcb_query_tree_reply(FConexao, xcb_query_tree(FConexao, janela), nullptr));
    return r ? r->parent : XCB_NONE;
  }

  // Whether janela is ancestral or janela itself lies inside it.
  bool Dentro(xcb_window_t janela, xcb_window_t ancestral) const {
    for (int nivel = 0; janela != XCB_NONE && nivel < 64; ++nivel, janela = Pai(janela))
      if (janela == ancestral) return true;
    return false;
  }

  bool Visivel(xcb_window_t janela) const {
    if (janela == XCB_NONE) return false;
    TResposta<xcb_get_window_attributes_reply_t> r(
        xcb_get_window_attributes_reply(FConexao, xcb_get_window_attributes(FConexao, janela), nullptr));
    return r && r->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  // The deepest window under the pointer.
  xcb_window_t SobPonteiro() const {
    xcb_window_t janela = FRaiz;
    for (int nivel = 0; nivel < 64; ++nivel) {
      TResposta<xcb_query_pointer_reply_t> r(
          xcb_query_pointer_reply(FConexao, xcb_query_pointer(FConexao, janela), nullptr));
      if (!r || r->child == XCB_NONE) break;
      janela = r->child;
    }
    return janela;
  }

  // The top-level window that janela lies in: the nearest one the window manager marked as a
  // client of its own, or without a window manager the child of the root.
  xcb_window_t TopoDe(xcb_window_t janela) const {
    xcb_window_t filhaDaRaiz = janela;
    for (int nivel = 0; janela != XCB_NONE && janela != FRaiz && nivel < 64; ++nivel) {
      if (TemPropriedade(janela, FWmState)) return janela;
      filhaDaRaiz = janela;
      janela = Pai(janela);
    }
    return filhaDaRaiz;
  }

  void EnviarXEmbed(xcb_window_t janela, std::uint32_t mensagem) const {
    xcb_client_message_event_t evento{};
    evento.response_type = XCB_CLIENT_MESSAGE;
    evento.format = 32;
    evento.window = janela;
    evento.type = FXEmbed;
    evento.data.data32[0] = XCB_CURRENT_TIME;
    evento.data.data32[1] = mensagem;
    std::free(xcb_request_check(FConexao, xcb_send_event_checked(FConexao, false, janela, XCB_EVENT_MASK_NO_EVENT,
                                                                 reinterpret_cast<const char*>(&evento))));
  }

  // Hears when the window loses the keyboard.
  void OuvirFoco(xcb_window_t janela) const {
    const std::uint32_t mascara = XCB_EVENT_MASK_FOCUS_CHANGE;
    xcb_change_window_attributes(FConexao, janela, XCB_CW_EVENT_MASK, &mascara);
    xcb_flush(FConexao);
  }

private:
  explicit TConexaoFoco(xcb_connection_t* conexao, int tela) : FConexao(conexao) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conexao));
    for (int i = 0; i < tela && it.rem > 0; ++i) xcb_screen_next(&it);
    FRaiz = it.data->root;
    FXEmbed = Atomo("_XEMBED");
    FWmState = Atomo("WM_STATE");
    OuvirPressoes();
    FNotificador = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(conexao), QSocketNotifier::Read);
    QObject::connect(FNotificador.get(), &QSocketNotifier::activated, [this] { LerEventos(); });
  }

  xcb_atom_t Atomo(const char* nome) const {
    TResposta<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(
        FConexao, xcb_intern_atom(FConexao, false, static_cast<std::uint16_t>(std::strlen(nome)), nome), nullptr));
    return r ? r->atom : XCB_NONE;
  }

  bool TemPropriedade(xcb_window_t janela, xcb_atom_t propriedade) const {
    TResposta<xcb_get_property_reply_t> r(xcb_get_property_reply(
        FConexao, xcb_get_property(FConexao, false, janela, propriedade, XCB_GET_PROPERTY_TYPE_ANY, 0, 0), nullptr));
    return r && r->type != XCB_NONE;
  }

  // Raw presses reach every client that asks, since version 2.1 of the input extension also
  // during another client's grab (the window manager's click-to-focus grabs every press).
  void OuvirPressoes() {
    const xcb_query_extension_reply_t* extensao = xcb_get_extension_data(FConexao, &xcb_input_id);
    if (!extensao || !extensao->present) return;
    TResposta<xcb_input_xi_query_version_reply_t> versao(
        xcb_input_xi_query_version_reply(FConexao, xcb_input_xi_query_version(FConexao, 2, 2), nullptr));
    if (!versao || versao->major_version < 2 || (versao->major_version == 2 && versao->minor_version < 1)) return;
    FOpcodeInput = extensao->major_opcode;
    struct {
      xcb_input_event_mask_t cabecalho;
      std::uint32_t mascara;
    } selecao{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
    xcb_input_xi_select_events(FConexao, FRaiz, 1, &selecao.cabecalho);
    xcb_flush(FConexao);
  }

  void LerEventos() {
    while (xcb_generic_event_t* evento = xcb_poll_for_event(FConexao)) {
      const bool pressao = EhPressao(evento);
      const xcb_window_t saiu = (evento->response_type & 0x7f) == XCB_FOCUS_OUT
                                    ? reinterpret_cast<const xcb_focus_out_event_t*>(evento)->event
                                    : XCB_NONE;
      std::free(evento);
      const std::vector<TDockFocus*> focos = FFocos;  // a handler may undock a form
      for (TDockFocus* foco : focos) {
        if (std::find(FFocos.begin(), FFocos.end(), foco) == FFocos.end()) continue;
        if (pressao) foco->PressedSomewhere();
        if (saiu != XCB_NONE) foco->KeyboardLeft(saiu);
      }
    }
  }

  // A press of a button, not a turn of the wheel (buttons 4 to 7).
  bool EhPressao(const xcb_generic_event_t* evento) const {
    if ((evento->response_type & 0x7f) != XCB_GE_GENERIC || FOpcodeInput == 0) return false;
    const auto* generico = reinterpret_cast<const xcb_ge_generic_event_t*>(evento);
    if (generico->extension != FOpcodeInput || generico->event_type != XCB_INPUT_RAW_BUTTON_PRESS) return false;
    const auto* pressao = reinterpret_cast<const xcb_input_raw_button_press_event_t*>(evento);
    return pressao->detail < 4 || pressao->detail > 7;
  }

  xcb_connection_t* FConexao;
  xcb_window_t FRaiz = XCB_NONE;
  xcb_atom_t FXEmbed = XCB_NONE;
  xcb_atom_t FWmState = XCB_NONE;
  std::uint8_t FOpcodeInput = 0;
  std::unique_ptr<QSocketNotifier> FNotificador;
  std::vector<TDockFocus*> FFocos;  // not owned: each unregisters itself
};

TConexaoFoco* ConexaoFoco = nullptr;  // open while a form is docked

// The display Qt is connected to.
const char* NomeDaTela() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 && x11->display() ? XDisplayString(x11->display()) : nullptr;
}

TConexaoFoco* TConexaoFoco::Abrir() {
  if (ConexaoFoco) return ConexaoFoco;
  int tela = 0;
  xcb_connection_t* conexao = xcb_connect(NomeDaTela(), &tela);
  if (xcb_connection_has_error(conexao)) {
    xcb_disconnect(conexao);
    return nullptr;
  }
  ConexaoFoco = new TConexaoFoco(conexao, tela);
  return ConexaoFoco;
}

}  // namespace

TDockFocus::TDockFocus(QWidget& form, TNativeHandle host, std::function<void(bool)> selectFirst)
    : FForm(form), FSelectFirst(std::move(selectFirst)), FHost(unsigned(host)) {
  TConexaoFoco* conexao = TConexaoFoco::Abrir();
  FHostTopLevel = conexao ? conexao->TopoDe(host) : XCB_NONE;
  if (conexao) conexao->Registrar(this);
  if (conexao && FormWindow()) conexao->OuvirFoco(FormWindow());
}

TDockFocus::~TDockFocus() {
  if (!ConexaoFoco) return;
  ConexaoFoco->Remover(this);
  if (ConexaoFoco->Vazia()) delete std::exchange(ConexaoFoco, nullptr);
}

unsigned TDockFocus::FormWindow() const {
  return static_cast<unsigned>(FForm.internalWinId());
}

bool TDockFocus::HasKeyboard() const {
  return ConexaoFoco && FormWindow() != 0 && ConexaoFoco->Dentro(ConexaoFoco->Foco(), FormWindow());
}

void TDockFocus::Take() {
  if (!ConexaoFoco || FormWindow() == 0 || HasKeyboard()) return;
  const xcb_window_t anterior = ConexaoFoco->Foco();
  // A press is answered at once, so the current time cannot steal the keyboard from a later
  // choice of the user; the press's own time may precede the window manager's focus change
  // for that same press, and would then be ignored.
  if (!ConexaoFoco->DarFoco(FormWindow())) return;
  FPrevious = anterior;
  FTook = true;
}

void TDockFocus::GiveBack() {
  if (HasKeyboard() || KeyboardLost()) ReturnKeyboard();
}

// When the host hides or closes the window the form is docked in, the window system moves the
// keyboard to the nearest window still shown, a window of the host's that takes no keys, or
// drops it. A window chosen on purpose (the host's top-level window, another program's) is no loss.
bool TDockFocus::KeyboardLost() const {
  if (!ConexaoFoco || !FTook) return false;
  const xcb_window_t foco = ConexaoFoco->Foco();
  return foco == XCB_NONE || foco == XCB_INPUT_FOCUS_POINTER_ROOT ||
         (foco != FHostTopLevel && foco != FPrevious && ConexaoFoco->Dentro(FHost, foco));
}

void TDockFocus::ReturnKeyboard() {
  FTook = false;
  xcb_window_t alvo = FPrevious;
  if (!ConexaoFoco->Dentro(alvo, FHostTopLevel) || !ConexaoFoco->Visivel(alvo)) alvo = FHostTopLevel;
  if (ConexaoFoco->Visivel(alvo)) ConexaoFoco->DarFoco(alvo);
}

void TDockFocus::Leave(bool Forward) {
  if (!ConexaoFoco) return;
  ConexaoFoco->EnviarXEmbed(FHost, Forward ? XEMBED_FOCUS_NEXT : XEMBED_FOCUS_PREV);
  GiveBack();
}

void TDockFocus::PressedSomewhere() {
  if (!HasKeyboard()) return;
  const xcb_window_t janela = ConexaoFoco->SobPonteiro();
  if (ConexaoFoco->Dentro(janela, FHostTopLevel) && !ConexaoFoco->Dentro(janela, FormWindow())) GiveBack();
}

// A lost keyboard goes back where it came from.
void TDockFocus::KeyboardLeft(unsigned Window) {
  if (Window == FormWindow() && KeyboardLost()) ReturnKeyboard();
}

bool TDockFocus::NativeEvent(const void* XcbEvent) {
  if (!ConexaoFoco) return false;
  const auto* evento = static_cast<const xcb_generic_event_t*>(XcbEvent);
  if ((evento->response_type & 0x7f) != XCB_CLIENT_MESSAGE) return false;
  const auto* mensagem = reinterpret_cast<const xcb_client_message_event_t*>(evento);
  if (mensagem->type != ConexaoFoco->AtomXEmbed() || mensagem->format != 32) return false;
  switch (mensagem->data.data32[1]) {
    case XEMBED_FOCUS_IN:
      FEntry = static_cast<int>(mensagem->data.data32[2]);
      if (HasKeyboard())
        Enter();
      else
        Take();  // the entry waits for the form's window to have the keyboard
      return true;
    case XEMBED_FOCUS_OUT: GiveBack(); return true;
    default: return false;
  }
}

// Once the window is active, so that the control is entered as by Tab (an edit box selects its text).
void TDockFocus::Enter() {
  const int entrada = std::exchange(FEntry, -1);
  if (entrada == XEMBED_FOCUS_FIRST || entrada == XEMBED_FOCUS_LAST)
    FSelectFirst(entrada == XEMBED_FOCUS_FIRST);
  else if (entrada >= 0 && !FForm.focusWidget())
    FSelectFirst(true);
}
