/*
 * Gives the Win32 peers their common base: windows of our own class or taken over from a system
 * class, and windowless controls that live inside a parent's window. Messages enter through two
 * window procedures, which find the peer in the window's user data and go through Atender to
 * Message; what a peer does not consume ends in DefaultMessage. Bounds, visibility, colour and the
 * like are stored in the node first and passed to the window if there is one, so CreateNativeTree
 * can make a window late, or again, and bring it up to date. A window paints its windowless
 * children through its buffer and passes presses, context menus and cursor choice on to them. The
 * reason for a focus change is one shared variable, which has to be set just before the change.
 */
#include "platform/win32/gui/ControlsWin32.h"

#include "platform/core/SysUtils.h"
#include "platform/win32/core/InstanciaWin32.h"
#include "platform/win32/core/ModosFPUWin32.h"

#include <algorithm>
#include <utility>
#include <windowsx.h>

namespace {

constexpr wchar_t NomeDaClasse[] = L"KELDJanela";
// The peer of each of our windows, whatever its class (an EDIT's too).
constexpr wchar_t PropriedadeDoPeer[] = L"KELDPeer";

// A canvas whose origin is at Offset of another one: a windowless control paints in its own
// coordinates on its parent's buffer.
class TCanvasDeslocado : public ICanvasPeer {
public:
  // The target is held by reference, so it must outlive this canvas.
  TCanvasDeslocado(ICanvasPeer& Alvo, TPoint Offset) : FAlvo(Alvo), FDx(Offset.X), FDy(Offset.Y) {}

  // Bounds goes the opposite way from the drawing calls, from the target's coordinates to ours:
  // with an offset of (10, 20), a target of (0, 0, 100, 50) reads as (-10, -20, 90, 30).
  TRect Bounds() const override { return Mover(FAlvo.Bounds(), -FDx, -FDy); }
  void FillRect(const TRect& R, TColor Rgb) override { FAlvo.FillRect(Mover(R, FDx, FDy), Rgb); }
  void CopyPixels(int X, int Y, const TPixelView& Source) override { FAlvo.CopyPixels(X + FDx, Y + FDy, Source); }
  void BlendPixels(int X, int Y, const TPixelView& Source) override { FAlvo.BlendPixels(X + FDx, Y + FDy, Source); }
  double DevicePixelRatio() const override { return FAlvo.DevicePixelRatio(); }
  void DrawDevicePixels(int X, int Y, const TPixelView& Source) override {
    FAlvo.DrawDevicePixels(X + FDx, Y + FDy, Source);
  }
  void DrawTextLine(int X, int Y, const String& Line, const TFontData& Font, TColor Rgb) override {
    FAlvo.DrawTextLine(X + FDx, Y + FDy, Line, Font, Rgb);
  }
  // Saved state and clip are the target's own: a Save left without its Restore would also clip
  // what is painted after this control.
  void Save() override { FAlvo.Save(); }
  void Restore() override { FAlvo.Restore(); }
  void IntersectClip(const TRect& R) override { FAlvo.IntersectClip(Mover(R, FDx, FDy)); }

private:
  static TRect Mover(const TRect& R, int Dx, int Dy) {
    return TRect(R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy);
  }

  ICanvasPeer& FAlvo;
  int FDx;
  int FDy;
};

// BeginPaint and EndPaint.
class TPintura {
public:
  // BeginPaint fills FPs while FDc is being initialised, so Sujo can be read once the constructor
  // ends. It also validates the dirty region; without that Windows would keep sending WM_PAINT.
  // The destructor makes the matching EndPaint call even when the painting throws.
  explicit TPintura(HWND Hwnd) : FHwnd(Hwnd), FDc(BeginPaint(Hwnd, &FPs)) {}
  ~TPintura() { EndPaint(FHwnd, &FPs); }
  TPintura(const TPintura&) = delete;
  TPintura& operator=(const TPintura&) = delete;

  HDC Dc() const { return FDc; }
  TRect Sujo() const { return TRect(FPs.rcPaint.left, FPs.rcPaint.top, FPs.rcPaint.right, FPs.rcPaint.bottom); }

private:
  HWND FHwnd;
  PAINTSTRUCT FPs;
  HDC FDc;
};

// The right and bottom edges are outside: a rectangle from 0 to 10 holds 9 but not 10, so two
// controls side by side never both claim a point.
bool Contem(const TRect& R, TPoint P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

// The halves are read as signed 16-bit numbers, as points left of or above the origin need: 0xFFFF
// gives -1, not 65535. ContextPopupWindowless relies on this to recognise the menu key.
TPoint PontoDe(LPARAM L) {
  return TPoint{GET_X_LPARAM(L), GET_Y_LPARAM(L)};
}

// One message for Janela (null: the window is none of ours any more), with the module's
// floating-point modes, and nothing thrown through the system's frames: the events handle their
// own errors, and what else fails (the system refusing a paint buffer) ends the message here.
LRESULT Atender(TWin32Window* Janela, HWND Hwnd, UINT Msg, WPARAM W, LPARAM L) {
  // The peer is null for messages sent before WM_NCCREATE has stored it, and again once
  // DestroyNative has cleared the user data.
  if (!Janela) return DefWindowProcW(Hwnd, Msg, W, L);
  LRESULT resultado = 0;
  try {
    ComModosDoModulo([&] { resultado = Janela->Message(Hwnd, Msg, W, L); });
  } catch (...) {
    resultado = 0;
  }
  return resultado;
}

// Our window class's procedure.
LRESULT CALLBACK ProcedimentoDaJanela(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L) {
  // CreateNative passes the peer as a TWin32Window pointer, and it must be exactly that type,
  // because the trip through void* and LONG_PTR adjusts nothing. From here on messages reach the
  // peer while CreateWindowExW is still running and FHwnd is still null, so handlers have to work
  // with the Hwnd they are given.
  if (Msg == WM_NCCREATE) {
    const auto* criacao = reinterpret_cast<const CREATESTRUCTW*>(L);
    SetWindowLongPtrW(Hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(criacao->lpCreateParams));
  }
  return Atender(reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(Hwnd, GWLP_USERDATA)), Hwnd, Msg, W, L);
}

// A window of a system class that we took over: our peer first, the class after. The peer is
// read from the window's user data, as for our own class: every message comes here, and under Wine
// reading a property is a round trip to the server (the system classes keep their state in the
// class's extra bytes, not in the user data).
LRESULT CALLBACK ProcedimentoTomado(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L) {
  return Atender(reinterpret_cast<TWin32Window*>(GetWindowLongPtrW(Hwnd, GWLP_USERDATA)), Hwnd, Msg, W, L);
}

bool ClasseRegistrada = false;

}  // namespace

// Registers the class at the first call; later calls just return the name. A class that already
// exists under this name counts as success.
const wchar_t* Win32WindowClass() {
  if (ClasseRegistrada) return NomeDaClasse;
  WNDCLASSEXW dados{};
  dados.cbSize = sizeof dados;
  // Without this style the class would get a second plain press instead of WM_LBUTTONDBLCLK, and
  // PressWindowless could not report ssDouble.
  dados.style = CS_DBLCLKS;
  dados.lpfnWndProc = ProcedimentoDaJanela;
  dados.hInstance = EstaInstancia();
  dados.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  dados.lpszClassName = NomeDaClasse;
  if (!RegisterClassExW(&dados) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) throw EOutOfResources();
  ClasseRegistrada = true;
  return NomeDaClasse;
}

// A library's classes outlive it unless it takes them back.
void UnregisterWin32WindowClass() {
  // Windows refuses to unregister a class that still has windows; the flag then stays set and
  // Win32WindowClass goes on using the class.
  if (ClasseRegistrada && UnregisterClassW(NomeDaClasse, EstaInstancia())) ClasseRegistrada = false;
}

// Reads the property and not the user data, because Hwnd may be a window that is not ours: its
// user data could hold anything, while a missing property gives null. A null Hwnd is accepted too,
// as when a menu's WM_COMMAND names no control.
TWin32Window* Win32WindowOf(HWND Hwnd) {
  return Hwnd ? static_cast<TWin32Window*>(GetPropW(Hwnd, PropriedadeDoPeer)) : nullptr;
}

// These are the system's shared cursors, so callers must not destroy them. Any cursor without a
// case here shows as the arrow.
HCURSOR CursorHandle(TCursor Cursor) {
  switch (Cursor) {
    case crIBeam: return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
    case crHandPoint: return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_HAND));
    default: return LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  }
}

TShiftState ShiftStateNow() {
  TShiftState estado = 0;
  // The high bit says the key is down; the low bit is the toggle, so a value of 0x0001 counts as
  // up.
  const auto baixa = [](int Tecla) { return (GetKeyState(Tecla) & 0x8000) != 0; };
  if (baixa(VK_SHIFT)) estado |= ssShift;
  if (baixa(VK_CONTROL)) estado |= ssCtrl;
  if (baixa(VK_MENU)) estado |= ssAlt;
  if (baixa(VK_LBUTTON)) estado |= ssLeft;
  if (baixa(VK_RBUTTON)) estado |= ssRight;
  if (baixa(VK_MBUTTON)) estado |= ssMiddle;
  return estado;
}

// The caller owns the font and frees it with DeleteObject; null means the system refused it.
// Height goes to GDI unchanged, where a negative value measures the characters and a positive one
// the whole cell.
HFONT CreateWindowFont(const TFontData& Font) {
  LOGFONTW dados{};
  dados.lfHeight = Font.Height;
  dados.lfWeight = (Font.Style & fsBold) ? FW_BOLD : FW_NORMAL;
  dados.lfItalic = (Font.Style & fsItalic) != 0;
  dados.lfUnderline = (Font.Style & fsUnderline) != 0;
  dados.lfStrikeOut = (Font.Style & fsStrikeOut) != 0;
  dados.lfCharSet = DEFAULT_CHARSET;
  // Cuts a longer face name to 31 characters and the terminating NUL, which is what lfFaceName
  // holds.
  lstrcpynW(dados.lfFaceName, Largo(FontFaceUsed(Font)), LF_FACESIZE);
  return CreateFontIndirectW(&dados);
}

// The top byte tells the two kinds apart. A system colour keeps its index in the low byte, so a
// low byte of 0x05 asks for system colour 5; any other value loses its top byte and is used as the
// colour itself.
TColor ResolvedColor(TColor Color) {
  return (Color & 0xFF000000u) == clSystemColor ? SystemColorToRGB(int(Color & 0xFF)) : Color & 0xFFFFFF;
}

// ---------------------------------------------------------------------------------------------
// Nodes

TWin32Node::TWin32Node(TWin32Window* Parent, IControlEvents& Events) : FParent(Parent), FEvents(Events) {
  // The order of construction becomes the order of the parent's list, which painting and hit
  // testing follow. The derived parts do not exist yet at this point, so a virtual call on the
  // node would not reach their overrides.
  if (FParent) FParent->AddChild(*this);
}

TWin32Node::~TWin32Node() {
  // The parent must still be alive here, so children have to be destroyed before it.
  if (FParent) FParent->RemoveChild(*this);
}

// Compares sizes only, so a plain move stays silent: from (0, 0, 50, 20) to (10, 0, 60, 20) the
// width is 50 both times. The new bounds must be stored before the call.
void TWin32Node::ReportResize(const TRect& Before) {
  if (FBounds.Width() != Before.Width() || FBounds.Height() != Before.Height()) FEvents.PeerResized();
}

// The climb ends in null at a node without a parent, so callers check the result.
TWin32Window* TWin32Node::Form() const {
  return FParent ? FParent->Form() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Windows

TWin32Window::TWin32Window(TWin32Window* Parent, IControlEvents& Events) : TWin32Node(Parent, Events) {}

// The children's peers are gone by now (the portable side frees them first).
TWin32Window::~TWin32Window() {
  // A derived class that must free something after its window calls DestroyNative in its own
  // destructor; this second call then finds no handle and does nothing more.
  DestroyNative();
}

// Can be called repeatedly. The handle is cleared first, so anything that runs during
// DestroyWindow sees a peer without a window. With the user data at zero, WM_NCDESTROY no longer
// reaches Message, which is why the property is removed here.
void TWin32Window::DestroyNative() {
  ReleaseBuffer();
  if (!FHwnd) return;
  HWND janela = std::exchange(FHwnd, nullptr);
  // No message reaches this half-destroyed peer.
  if (FOriginal) SetWindowLongPtrW(janela, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FOriginal));
  SetWindowLongPtrW(janela, GWLP_USERDATA, 0);
  RemovePropW(janela, PropriedadeDoPeer);
  DestroyWindow(janela);
}

// The user data has to be in place before the procedure is swapped, since ProcedimentoTomado reads
// the peer from it at the next message. What the system class received while the window was being
// created has not passed through the peer.
void TWin32Window::Subclass(HWND Hwnd) {
  SetPropW(Hwnd, PropriedadeDoPeer, this);
  SetWindowLongPtrW(Hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<TWin32Window*>(this)));
  FOriginal =
      reinterpret_cast<WNDPROC>(SetWindowLongPtrW(Hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ProcedimentoTomado)));
}

LRESULT TWin32Window::DefaultMessage(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L) {
  // The former procedure has to go through CallWindowProcW: the value Windows returned may be a
  // handle and not a callable address.
  return FOriginal ? CallWindowProcW(FOriginal, Hwnd, Msg, W, L) : DefWindowProcW(Hwnd, Msg, W, L);
}

// The parent received this message about our window and handed it over. Unless a peer overrides
// this, the window's own class answers it, as if it had been sent here.
LRESULT TWin32Window::Reflected(UINT Msg, WPARAM W, LPARAM L) {
  return DefaultMessage(FHwnd, Msg, W, L);
}

void TWin32Window::MoveFocus(TWin32Window& From, bool Forward) {
  // The test against this stops the recursion: a form that does not override MoveFocus does
  // nothing.
  if (TWin32Window* forma = Form(); forma && forma != this) forma->MoveFocus(From, Forward);
}

void TWin32Window::RemoveChild(TWin32Node& Child) {
  FChildren.erase(std::remove(FChildren.begin(), FChildren.end(), &Child), FChildren.end());
}

// A hook for parents that lay out or track their children; it is called after the child's new
// bounds or visibility have been stored.
void TWin32Window::ChildChanged(TWin32Node&) {}

// Area is in this window's client coordinates. No erase is requested, because the paint fills the
// background itself.
void TWin32Window::InvalidateChildArea(const TRect& Area) {
  if (!FHwnd || Area.IsEmpty()) return;
  const RECT r{Area.Left, Area.Top, Area.Right, Area.Bottom};
  InvalidateRect(FHwnd, &r, FALSE);
}

HWND TWin32Window::ParentHandle() const {
  return ParentWindow() ? ParentWindow()->ChildHost() : nullptr;
}

// WS_CHILD needs a parent handle, so a peer without a parent window must supply its own
// CreateNative. The window starts hidden, and ApplyNativeState shows it once the peer knows its
// handle. WS_CLIPCHILDREN keeps our paint from being copied over the child windows.
HWND TWin32Window::CreateNative(HWND Parent) {
  const TRect& r = BoundsRect();
  return CreateWindowExW(0, Win32WindowClass(), L"", WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, r.Left, r.Top,
                         r.Width(), r.Height(), Parent, nullptr, nullptr, static_cast<TWin32Window*>(this));
}

// Makes the windows that are missing or dead, here and below, and leaves living ones alone, so it
// can be called again at any time. It calls virtual methods, so a constructor may call it only
// where the overrides it needs already exist, as TWin32ContainerPeer does. If the system refuses
// the window, it throws with FHwnd still null.
void TWin32Window::CreateNativeTree() {
  if (!FHwnd || !IsWindow(FHwnd)) {
    FHwnd = nullptr;
    ReleaseBuffer();
    HWND criada = CreateNative(ParentHandle());
    if (!criada) throw EOutOfResources();
    FHwnd = criada;
    SetPropW(FHwnd, PropriedadeDoPeer, this);
    SetWindowPos(FHwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // later on top
    ApplyNativeState();
  }
  // Walks a copy, so that a list changed while windows are being made does not break the loop. The
  // cast relies on every node that is not windowless being a TWin32Window.
  for (TWin32Node* filho : std::vector<TWin32Node*>(ChildContainer().Children()))
    if (!filho->Windowless()) static_cast<TWin32Window*>(filho)->CreateNativeTree();
}

// Drops the handles without destroying anything, so it suits windows that the system has destroyed
// or is about to. A window that lived on would still have this peer in its user data.
void TWin32Window::ForgetNativeTree() {
  FHwnd = nullptr;
  ReleaseBuffer();
  for (TWin32Node* filho : ChildContainer().Children())
    if (!filho->Windowless()) static_cast<TWin32Window*>(filho)->ForgetNativeTree();
}

void TWin32Window::ApplyNativeState() {
  EnableWindow(FHwnd, IsEnabled());
  // SW_SHOWNA shows the window without activating it, so the focus stays where it is.
  ShowWindow(FHwnd, ShownNow() ? SW_SHOWNA : SW_HIDE);
}

// What was asked for and what is on screen can differ: a page control conceals its inactive pages
// while their IsVisible stays true.
bool TWin32Window::ShownNow() const {
  return IsVisible() && !(ParentWindow() && ParentWindow()->ChildConcealed(*this));
}

// The parent may replace the rectangle: a page control answers with its page area whatever R says.
// The window is therefore moved to the stored bounds, not to R, and the resize is judged against a
// copy of the old bounds taken before the store.
void TWin32Window::ApplyBounds(const TRect& R) {
  const TRect antes = BoundsRect();
  StoreBounds(ParentWindow() ? ParentWindow()->ChildPlacement(*this, R) : R);
  const TRect& r = BoundsRect();
  if (FHwnd) MoveWindow(FHwnd, r.Left, r.Top, r.Width(), r.Height(), TRUE);
  if (ParentWindow()) ParentWindow()->ChildChanged(*this);
  ReportResize(antes);
}

void TWin32Window::ApplyVisible(bool Visible) {
  StoreVisible(Visible);
  // Uses ShownNow and not Visible; otherwise making a concealed page visible would show it over
  // the active one.
  if (FHwnd) ShowWindow(FHwnd, ShownNow() ? SW_SHOWNA : SW_HIDE);
  if (ParentWindow()) ParentWindow()->ChildChanged(*this);
}

void TWin32Window::ApplyEnabled(bool Enabled) {
  StoreEnabled(Enabled);
  if (FHwnd) EnableWindow(FHwnd, Enabled);
}

void TWin32Window::ApplyColor(TColor Color) {
  // Kept unresolved: PaintInto resolves it at each paint, so a system colour follows the system's
  // current value.
  FColor = Color;
  if (FHwnd) InvalidateRect(FHwnd, nullptr, FALSE);
}

namespace {

// Between focus changes this rests at frActiveWindow, the reason reported when no code of ours set
// one.
TFocusReason MotivoDoFoco = TFocusReason::frActiveWindow;

}  // namespace

void SetNextFocusReason(TFocusReason Reason) {
  MotivoDoFoco = Reason;
}

// Reads the reason without using it up. When ApplyFocus moves the focus from A to B, A's
// WM_KILLFOCUS comes first and reads frProgram here; B's WM_SETFOCUS then takes it and puts
// frActiveWindow back.
TFocusReason PendingFocusReason() {
  return MotivoDoFoco;
}

// A focus change that none of ours asked for comes from the window system (activation).
TFocusReason TakeFocusReason() {
  return std::exchange(MotivoDoFoco, TFocusReason::frActiveWindow);
}

void TWin32Window::ApplyFocus() {
  // Focusing the window that already has the focus sends no messages, so a reason set for it would
  // stay behind and mislabel the next change.
  if (!FHwnd || GetFocus() == FHwnd) return;
  SetNextFocusReason(TFocusReason::frProgram);
  ::SetFocus(FHwnd);
}

bool TWin32Window::HasFocus() const {
  return FHwnd && GetFocus() == FHwnd;
}

// Checks the stored state up to the root, so it also answers before any window exists. A control
// on a concealed page is not reachable, though it is visible and enabled itself.
bool TWin32Window::Reachable() const {
  for (const TWin32Window* w = this; w; w = w->ParentWindow())
    if (!w->ShownNow() || !w->IsEnabled()) return false;
  return true;
}

// Without a window the point comes back unchanged.
TPoint TWin32Window::ScreenPoint(TPoint P) const {
  POINT p{P.X, P.Y};
  if (FHwnd) ::ClientToScreen(FHwnd, &p);
  return TPoint{p.x, p.y};
}

// Creates the window on demand, with those of its children. The handle changes when the window is
// made again, so callers should ask for it each time.
TNativeHandle TWin32Window::NativeHandle() {
  if (!FHwnd) CreateNativeTree();
  return TNativeHandle(FHwnd);
}

// A bitmap cannot be deleted while it is selected into a DC, so the old one goes back in before
// the DC and the buffer are released.
void TWin32Window::ReleaseBuffer() {
  if (FBufferDc) {
    SelectObject(FBufferDc, FBufferOld);
    DeleteDC(FBufferDc);
  }
  FBufferDc = nullptr;
  FBufferOld = nullptr;
  FBuffer.reset();
}

// A case that returns has consumed the message; one that breaks lets the window's class handle it
// as well. The focus events therefore run before the default handling.
LRESULT TWin32Window::Message(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L) {
  // A system control taken over (an EDIT) paints itself: its text is its own to draw.
  if (FOriginal && (Msg == WM_ERASEBKGND || Msg == WM_PAINT || Msg == WM_PRINTCLIENT))
    return DefaultMessage(Hwnd, Msg, W, L);
  switch (Msg) {
    case WM_ERASEBKGND: return 1;  // the paint fills everything
    case WM_PAINT: Paint(Hwnd); return 0;
    case WM_PRINTCLIENT:  // a capture of the window, as it paints itself
      // The rectangle is just larger than any expected window; PaintInto trims it to the client
      // area.
      PaintInto(Hwnd, reinterpret_cast<HDC>(W), TRect(0, 0, 0x7FFF, 0x7FFF));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      if (PressWindowless(Msg, W, L)) return 0;
      break;
    case WM_CONTEXTMENU:
      if (ContextPopupWindowless(Hwnd, L)) return 0;
      break;
    case WM_SETCURSOR:
      // Windows also offers this message to the parents of the window under the pointer. The test
      // on W keeps a parent from replacing its child's cursor, and HTCLIENT leaves the borders to
      // the system.
      if (reinterpret_cast<HWND>(W) == Hwnd && LOWORD(L) == HTCLIENT && SetCursorFor(Hwnd)) return TRUE;
      break;
    case WM_MOUSEWHEEL:
      // The form gets the turn whichever window received it, with the point in screen coordinates,
      // as this message carries it.
      if (TWin32Window* forma = Form()) {
        forma->Events().PeerMouseWheel(ShiftStateNow(), GET_WHEEL_DELTA_WPARAM(W), PontoDe(L));
        return 0;
      }
      break;
    case WM_MOUSEHWHEEL: return 0;  // a sideways tilt is no wheel turn
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
      // These messages go to the parent but concern the control whose handle is in L; it gets them
      // through Reflected. A handle that is null or not ours falls through to the default.
      if (TWin32Window* filho = Win32WindowOf(reinterpret_cast<HWND>(L)); filho && filho != this)
        return filho->Reflected(Msg, W, L);
      break;
    case WM_NOTIFY:
      if (TWin32Window* filho = Win32WindowOf(reinterpret_cast<const NMHDR*>(L)->hwndFrom); filho && filho != this)
        return filho->Reflected(Msg, W, L);
      break;
    case WM_SETFOCUS: Events().PeerFocusIn(TakeFocusReason()); break;
    case WM_KILLFOCUS: Events().PeerFocusOut(PendingFocusReason()); break;
    case WM_NCDESTROY:
      // The window that held this one died: the next docking makes it again.
      RemovePropW(Hwnd, PropriedadeDoPeer);
      // Reached when the window dies by other means than DestroyNative. The comparison keeps a
      // late message for an old window from clearing the handle of a newer one.
      if (Hwnd == FHwnd) {
        FHwnd = nullptr;
        ReleaseBuffer();
      }
      break;
    default: break;
  }
  return DefaultMessage(Hwnd, Msg, W, L);
}

// Double-buffered: the dirty part is drawn into a DIB section, then copied to the window at once.
void TWin32Window::Paint(HWND Hwnd) {
  const TPintura pintura(Hwnd);
  PaintInto(Hwnd, pintura.Dc(), pintura.Sujo());
}

// Draws the Dirty part of the client area onto Dc through the paint buffer.
void TWin32Window::PaintInto(HWND Hwnd, HDC Dc, const TRect& Dirty) {
  RECT cliente;
  GetClientRect(Hwnd, &cliente);
  // For a capture of a 200 by 100 client area, (0, 0, 0x7FFF, 0x7FFF) becomes (0, 0, 200, 100).
  const TRect sujo = Intersecao(Dirty, TRect(0, 0, cliente.right, cliente.bottom));
  if (sujo.IsEmpty()) return;
  // The buffer covers the whole client area and is kept between paints, until the size changes.
  if (!FBuffer || FBuffer->View().Width != cliente.right || FBuffer->View().Height != cliente.bottom) {
    ReleaseBuffer();
    FBuffer = std::make_unique<TWin32PixelStorage>(cliente.right, cliente.bottom, TPixelFormat::pfOpaque);
    FBufferDc = CreateCompatibleDC(nullptr);
    if (!FBufferDc) throw EOutOfResources();
    FBufferOld = SelectObject(FBufferDc, FBuffer->Handle());
  }
  {
    TWin32CanvasPeer superficie(FBufferDc, FBuffer->View());
    const TRecorte recorte(superficie, sujo);
    // The buffer still holds the previous paint, so the background has to cover the dirty part
    // before the controls, which may leave gaps.
    superficie.FillRect(sujo, ResolvedColor(FColor));
    PaintWindowless(superficie, sujo);
  }
  // Buffer and client area share their coordinates, so source and destination start at the same
  // point.
  BitBlt(Dc, sujo.Left, sujo.Top, sujo.Width(), sujo.Height(), FBufferDc, sujo.Left, sujo.Top, SRCCOPY);
}

// In creation order: a later control paints over an earlier one.
void TWin32Window::PaintWindowless(ICanvasPeer& Canvas, const TRect& Dirty) {
  // Walks a copy, so that a control added by a paint handler does not invalidate the loop.
  for (TWin32Node* filho : std::vector<TWin32Node*>(FChildren)) {
    if (!filho->Windowless() || !filho->IsVisible()) continue;
    const TRect& limites = filho->BoundsRect();
    const TRect parte = Intersecao(limites, Dirty);
    if (parte.IsEmpty()) continue;
    // The clip is set on the parent's canvas, in its coordinates; the control then gets the same
    // part in its own. A control at (10, 20, 60, 50) with (0, 0, 30, 30) dirty is clipped to (10,
    // 20, 30, 30) and told to paint (0, 0, 20, 10).
    const TRecorte recorte(Canvas, parte);
    TCanvasDeslocado proprio(Canvas, TPoint{limites.Left, limites.Top});
    filho->Events().PeerPaint(proprio, TRect(parte.Left - limites.Left, parte.Top - limites.Top,
                                             parte.Right - limites.Left, parte.Bottom - limites.Top));
  }
}

// The top-most: the last made.
TWin32Node* TWin32Window::WindowlessAt(TPoint P) const {
  // Goes backwards, against the paint order, so the control seen on top is found first. A disabled
  // control is passed over: a press on it reaches whatever lies beneath, or the window itself.
  for (auto filho = FChildren.rbegin(); filho != FChildren.rend(); ++filho)
    if ((*filho)->Windowless() && (*filho)->IsVisible() && (*filho)->IsEnabled() && Contem((*filho)->BoundsRect(), P))
      return *filho;
  return nullptr;
}

// False when no windowless control is under the point, and the press then gets the default
// handling. The control receives the point relative to its own corner: (25, 30) on a control at
// (10, 20) arrives as (15, 10).
bool TWin32Window::PressWindowless(UINT Msg, WPARAM W, LPARAM L) {
  const TPoint p = PontoDe(L);
  TWin32Node* alvo = WindowlessAt(p);
  if (!alvo) return false;
  TMouseButton botao = TMouseButton::mbLeft;
  if (Msg == WM_RBUTTONDOWN) botao = TMouseButton::mbRight;
  if (Msg == WM_MBUTTONDOWN) botao = TMouseButton::mbMiddle;
  TShiftState estado = ShiftStateNow();
  if (W & MK_LBUTTON) estado |= ssLeft;
  if (W & MK_RBUTTON) estado |= ssRight;
  // The second press of a double click is an ordinary press with this flag added; there is no
  // separate event for it.
  if (Msg == WM_LBUTTONDBLCLK) estado |= ssDouble;
  const TRect& r = alvo->BoundsRect();
  alvo->Events().PeerMouseDown(botao, estado, TPoint{p.X - r.Left, p.Y - r.Top});
  return true;
}

// A windowless control without a menu leaves the right click to this window's control, and
// that one to its parent window.
bool TWin32Window::ContextPopupWindowless(HWND Hwnd, LPARAM L) {
  // L is in screen coordinates here, unlike in the button messages, so the point is converted
  // before the search and both forms go to the event.
  TPoint tela = PontoDe(L);
  POINT p{tela.X, tela.Y};
  if (tela.X == -1 && tela.Y == -1) {  // the menu key: at the window's corner
    p = POINT{0, 0};
    ::ClientToScreen(Hwnd, &p);
    tela = TPoint{p.x, p.y};
  }
  ScreenToClient(Hwnd, &p);
  const TPoint local{p.x, p.y};
  if (TWin32Node* alvo = WindowlessAt(local)) {
    const TRect& r = alvo->BoundsRect();
    if (alvo->Events().PeerContextPopup(TPoint{local.X - r.Left, local.Y - r.Top}, tela)) return true;
  }
  // False makes Message fall through to the default handling, by which Windows offers the menu to
  // the parent window.
  return Events().PeerContextPopup(local, tela);
}

bool TWin32Window::SetCursorFor(HWND Hwnd) {
  POINT p;
  // WM_SETCURSOR does not carry the position, so it is asked for here. On failure the default
  // handling chooses the cursor.
  if (!GetCursorPos(&p) || !ScreenToClient(Hwnd, &p)) return false;
  const TWin32Node* alvo = WindowlessAt(TPoint{p.x, p.y});
  ::SetCursor(CursorHandle(alvo ? alvo->CursorShown() : CursorShown()));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Windowless controls and containers

namespace {

// A windowless control: its state, and its rectangle of the parent's window.
class TWin32GraphicPeer : public IControlPeer, public TWin32Node {
public:
  TWin32GraphicPeer(TWin32Window& Parent, IControlEvents& Events) : TWin32Node(&Parent, Events) {}

  // Bounds and parent are still intact at this point. The area is only marked; by the time
  // WM_PAINT comes, the node has left the parent's list and the background covers its place.
  ~TWin32GraphicPeer() override { Invalidate(); }

  bool Windowless() const override { return true; }

  void SetBounds(const TRect& R) override {
    if (R == BoundsRect()) return;
    const TRect antes = BoundsRect();
    // Both places need painting: the old one to uncover what was beneath, the new one to show the
    // control.
    Invalidate();
    StoreBounds(R);
    Invalidate();
    ParentWindow()->ChildChanged(*this);
    ReportResize(antes);
  }
  void SetVisible(bool Visible) override {
    if (Visible == IsVisible()) return;
    StoreVisible(Visible);
    // Does not go through Invalidate, which does nothing for a hidden control: a control just
    // hidden must still have its area repainted.
    ParentWindow()->InvalidateChildArea(BoundsRect());
    ParentWindow()->ChildChanged(*this);
  }
  // Stored without a repaint; WindowlessAt reads it at the next press or cursor choice.
  void SetEnabled(bool Enabled) override { StoreEnabled(Enabled); }
  void SetCursor(TCursor Cursor) override { StoreCursor(Cursor); }
  void SetHint(const String&) override {}
  void SetFontName(const String& Name) override { FontData().Name = Name; }
  void SetFontStyle(TFontStyles Style) override { FontData().Style = Style; }
  void SetFontHeight(int Height) override { FontData().Height = Height; }
  void SetFontColor(TColor Color) override { FontData().Color = Color; }
  void SetColor(TColor) override {}  // a windowless control paints its own background or none
  void Invalidate() override {
    if (IsVisible()) ParentWindow()->InvalidateChildArea(BoundsRect());
  }
  TPoint ClientToScreen(TPoint P) const override {
    return ParentWindow()->ScreenPoint(TPoint{P.X + BoundsRect().Left, P.Y + BoundsRect().Top});
  }
  double DevicePixelRatio() const override { return 1.0; }
  void SetName(const String&) override {}
};

class TWin32ContainerPeer : public TWin32WinPeer<IWinControlPeer> {
public:
  TWin32ContainerPeer(TWin32Window& Parent, IControlEvents& Events) : TWin32WinPeer(&Parent, Events) {
    CreateNativeTree();
  }
};

}  // namespace

// New children go into the peer's ChildContainer, which need not be the peer's own window. A peer
// of another kind makes the cast throw std::bad_cast.
TWin32Window& Win32Parent(IWinControlPeer& Parent) {
  return dynamic_cast<TWin32Window&>(Parent).ChildContainer();  // this build's only peers
}

std::unique_ptr<IControlPeer> CreateGraphicControlPeer(IWinControlPeer& Parent, IControlEvents& Events) {
  return std::make_unique<TWin32GraphicPeer>(Win32Parent(Parent), Events);
}

std::unique_ptr<IWinControlPeer> CreateContainerPeer(IWinControlPeer& Parent, IControlEvents& Events) {
  return std::make_unique<TWin32ContainerPeer>(Win32Parent(Parent), Events);
}

// A window's rank is its position in Stops, so three stops get 0, 1 and 2. Windows left out keep
// the rank they had, and the entries must not be null.
void ChainTabOrder(const std::vector<IWinControlPeer*>& Stops) {
  for (std::size_t i = 0; i < Stops.size(); ++i) dynamic_cast<TWin32Window&>(*Stops[i]).SetTabRank(int(i));
}
