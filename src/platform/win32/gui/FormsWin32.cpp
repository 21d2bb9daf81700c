// The Win32 peer of forms: a borderless pop-up window (a child window once docked into another
// program's) with the scroll bars, and inside it a content window that holds the controls, as big
// as the visible area or the controls' extent, moved by scrolling. Also the process's window
// system: our window class and the common controls.
#include "platform/gui/Controls.h"
#include "platform/gui/FormsPeer.h"
#include "platform/win32/gui/ControlsWin32.h"

#include <algorithm>
#include <commctrl.h>

namespace {

constexpr int PixelsPorLinha = 8;

class TWin32FormPeer;

// The form's content: its controls' parent window.
class TWin32Content : public TWin32Window {
public:
  TWin32Content(TWin32FormPeer& Form, IControlEvents& Events);
  TWin32Window* Form() const override;
  void ChildChanged(TWin32Node& Child) override;
  // The right and bottom of the visible controls.
  TSize Extent() const;

protected:
  HWND ParentHandle() const override;

private:
  TWin32FormPeer& FForm;
};

// Which side of the form a scroll bar is on, in Win32's words.
int Barra(bool Vertical) {
  return Vertical ? SB_VERT : SB_HORZ;
}

class TWin32FormPeer : public TWin32WinPeer<IFormPeer> {
public:
  explicit TWin32FormPeer(IControlEvents& Events) : TWin32WinPeer(nullptr, Events), FContent(*this, Events) {
    FContent.ApplyVisible(true);
    CreateNativeTree();
  }
  // The controls' windows are gone; the content's goes with the form's, while the peer is whole.
  ~TWin32FormPeer() override { DestroyNative(); }

  TWin32Window* Form() const override { return const_cast<TWin32FormPeer*>(this); }
  TWin32Window& ChildContainer() override { return FContent; }
  HWND ChildHost() const override { return FContent.Window(); }

  void ApplyBounds(const TRect& R) override {
    const TRect antes = BoundsRect();
    StoreBounds(R);
    if (Window()) MoveWindow(Window(), R.Left, R.Top, R.Width(), R.Height(), TRUE);
    LayOut();
    ReportResize(antes);
  }

  // The content covers the form: it shows the form's colour.
  void SetColor(TColor Color) override {
    ApplyColor(Color);
    FContent.ApplyColor(Color);
  }

  void SetCaption(const String& Caption) override {
    FCaption = Caption;
    if (Window()) SetWindowTextW(Window(), Largo(Caption));
  }

  void SetAutoScroll(bool AutoScroll) override {
    FAutoScroll = AutoScroll;
    LayOut();
  }

  TScrollBarInfo ScrollBar(bool Vertical) const override {
    const int pagina = Vertical ? FVisivel.cy : FVisivel.cx;
    const int extensao = Vertical ? FConteudo.cy : FConteudo.cx;
    return TScrollBarInfo{Vertical ? FPosicao.Y : FPosicao.X, 0, std::max(0, extensao - pagina), pagina,
                          PixelsPorLinha};
  }

  void SetScrollPosition(bool Vertical, int Position) override {
    (Vertical ? FPosicao.Y : FPosicao.X) = Position;
    LayOut();
  }

  void SetParentWindow(TNativeHandle Parent) override {
    HWND anfitriao = reinterpret_cast<HWND>(Parent);
    if (!NativeWindowAlive()) {  // the window that held the form died and took ours with it
      ForgetNativeTree();
      FContent.ForgetNativeTree();
      FHost = anfitriao;
      CreateNativeTree();
    } else if (anfitriao != FHost) {
      Dock(anfitriao);
    }
    LayOut();
  }

  bool NativeWindowAlive() override { return Window() && IsWindow(Window()); }

  IControlEvents* ActiveControl() const override {
    for (HWND h = GetFocus(); h && h != Window(); h = GetParent(h))
      if (TWin32Window* peer = Win32WindowOf(h); peer && peer != &FContent && peer->Form() == this)
        return &peer->Events();
    return nullptr;
  }

  std::vector<IControlEvents*> TabStops() const override {
    std::vector<IControlEvents*> controles;
    for (TWin32Window* parada : StopWindows()) controles.push_back(&parada->Events());
    return controles;
  }

  void SelectFirst(bool Forward) override {
    const std::vector<TWin32Window*> paradas = StopWindows();
    if (paradas.empty()) return;
    Enter(Forward ? *paradas.front() : *paradas.back(), Forward);
  }

  // Wraps at either end: the host's message loop knows nothing of the view's tab order.
  void MoveFocus(TWin32Window& From, bool Forward) override {
    const std::vector<TWin32Window*> paradas = StopWindows();
    if (paradas.empty()) return;
    const std::size_t n = paradas.size();
    const auto atual = std::find(paradas.begin(), paradas.end(), &From);
    std::size_t proxima;
    if (atual == paradas.end())
      proxima = Forward ? 0 : n - 1;
    else
      proxima = (std::size_t(atual - paradas.begin()) + (Forward ? 1 : n - 1)) % n;
    Enter(*paradas[proxima], Forward);
  }

  bool HasKeyboard() const override {
    HWND foco = GetFocus();
    return foco && Window() && (foco == Window() || IsChild(Window(), foco));
  }

  LRESULT Message(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L) override {
    switch (Msg) {
      case WM_SIZE:
        if (!FDispondo) LayOut();
        return 0;
      case WM_VSCROLL:
      case WM_HSCROLL: Scroll(Msg == WM_VSCROLL, LOWORD(W)); return 0;
      default: return TWin32WinPeer::Message(Hwnd, Msg, W, L);
    }
  }

  // The bars and the content follow the visible area, the controls' extent and the positions.
  void LayOut() {
    if (!Window() || FDispondo) return;
    FDispondo = true;
    for (int passo = 0; passo < 2; ++passo) LayOutOnce();  // a bar that appears narrows the area
    FDispondo = false;
  }

protected:
  HWND CreateNative(HWND) override {
    const TRect& r = BoundsRect();
    const DWORD estilo = (FHost ? WS_CHILD : WS_POPUP) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    return CreateWindowExW(0, Win32WindowClass(), Largo(FCaption), estilo, r.Left, r.Top, r.Width(), r.Height(), FHost,
                           nullptr, nullptr, static_cast<TWin32Window*>(this));
  }

  void ApplyNativeState() override {
    FContent.CreateNativeTree();
    TWin32WinPeer::ApplyNativeState();
  }

private:
  // Style, parent and frame, in the order the window system needs them.
  void Dock(HWND Anfitriao) {
    const LONG_PTR estilo = GetWindowLongPtrW(Window(), GWL_STYLE);
    const LONG_PTR novo = (estilo & ~LONG_PTR(WS_POPUP | WS_CHILD)) | (Anfitriao ? WS_CHILD : WS_POPUP);
    SetWindowLongPtrW(Window(), GWL_STYLE, novo);
    if (!SetParent(Window(), Anfitriao) && Anfitriao) {
      SetWindowLongPtrW(Window(), GWL_STYLE, estilo);
      throw EInvalidOperation(
          String(u"O sistema recusou acoplar a visão à janela %1").Arg(std::int64_t(TNativeHandle(Anfitriao))));
    }
    FHost = Anfitriao;
    const TRect& r = BoundsRect();
    SetWindowPos(Window(), nullptr, r.Left, r.Top, r.Width(), r.Height(),
                 SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  void LayOutOnce() {
    RECT cliente;
    GetClientRect(Window(), &cliente);
    FVisivel = TSize{cliente.right, cliente.bottom};
    const TSize extensao = FAutoScroll ? FContent.Extent() : TSize{0, 0};
    FConteudo = TSize{std::max(FVisivel.cx, extensao.cx), std::max(FVisivel.cy, extensao.cy)};
    FPosicao.X = std::clamp(FPosicao.X, 0, FConteudo.cx - FVisivel.cx);
    FPosicao.Y = std::clamp(FPosicao.Y, 0, FConteudo.cy - FVisivel.cy);
    for (const bool vertical : {true, false}) {
      const int pagina = vertical ? FVisivel.cy : FVisivel.cx;
      const int total = vertical ? FConteudo.cy : FConteudo.cx;
      SCROLLINFO info{sizeof info,
                      SIF_RANGE | SIF_PAGE | SIF_POS,
                      0,
                      total - 1,
                      UINT(std::max(0, pagina)),
                      vertical ? FPosicao.Y : FPosicao.X,
                      0};
      SetScrollInfo(Window(), Barra(vertical), &info, TRUE);
      ShowScrollBar(Window(), Barra(vertical), FAutoScroll && total > pagina);
    }
    SetWindowPos(FContent.Window(), nullptr, -FPosicao.X, -FPosicao.Y, FConteudo.cx, FConteudo.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // The vertical bar's clicks go to the form's own arithmetic; dragging a thumb, and the
  // horizontal bar, move the content here.
  void Scroll(bool Vertical, int Codigo) {
    if (Codigo == SB_THUMBTRACK || Codigo == SB_THUMBPOSITION) {
      SCROLLINFO info{sizeof info, SIF_TRACKPOS, 0, 0, 0, 0, 0};
      GetScrollInfo(Window(), Barra(Vertical), &info);
      SetScrollPosition(Vertical, info.nTrackPos);
    } else if (Vertical) {
      Events().PeerScroll(true, Codigo, 0);
    } else {
      ScrollHorizontally(Codigo);
    }
  }

  void ScrollHorizontally(int Codigo) {
    const TScrollBarInfo barra = ScrollBar(false);
    int posicao = barra.Position;
    switch (Codigo) {
      case SB_LINELEFT: posicao -= barra.Increment; break;
      case SB_LINERIGHT: posicao += barra.Increment; break;
      case SB_PAGELEFT: posicao -= barra.PageSize; break;
      case SB_PAGERIGHT: posicao += barra.PageSize; break;
      case SB_LEFT: posicao = barra.Minimum; break;
      case SB_RIGHT: posicao = barra.Maximum; break;
      default: return;
    }
    SetScrollPosition(false, std::clamp(posicao, barra.Minimum, barra.Maximum));
  }

  static void Enter(TWin32Window& Alvo, bool Forward) {
    SetNextFocusReason(Forward ? TFocusReason::frTab : TFocusReason::frBacktab);
    ::SetFocus(Alvo.Window());
    Alvo.EnteredByTab();
  }

  // Depth first, each container's windows in their tab order.
  std::vector<TWin32Window*> StopWindows() const {
    std::vector<TWin32Window*> paradas;
    CollectStops(const_cast<TWin32Content&>(FContent), paradas);
    return paradas;
  }

  static void CollectStops(TWin32Window& Container, std::vector<TWin32Window*>& Paradas) {
    std::vector<TWin32Window*> janelas;
    for (TWin32Node* filho : Container.ChildContainer().Children())
      if (!filho->Windowless()) janelas.push_back(static_cast<TWin32Window*>(filho));
    std::stable_sort(janelas.begin(), janelas.end(), [](const TWin32Window* a, const TWin32Window* b) {
      return unsigned(a->TabRank()) < unsigned(b->TabRank());  // unranked (-1) last
    });
    for (TWin32Window* janela : janelas) {
      if (!janela->Reachable() || !janela->Window() || !IsWindowVisible(janela->Window())) continue;
      if (janela->TabStop()) Paradas.push_back(janela);
      CollectStops(*janela, Paradas);
    }
  }

  TWin32Content FContent;  // made before the controls' peers, gone after them
  String FCaption;
  bool FAutoScroll = false;
  bool FDispondo = false;
  HWND FHost = nullptr;
  TSize FVisivel{0, 0};
  TSize FConteudo{0, 0};
  TPoint FPosicao{0, 0};
};

TWin32Content::TWin32Content(TWin32FormPeer& Form, IControlEvents& Events)
    : TWin32Window(nullptr, Events), FForm(Form) {}

TWin32Window* TWin32Content::Form() const {
  return &FForm;
}

HWND TWin32Content::ParentHandle() const {
  return FForm.Window();
}

void TWin32Content::ChildChanged(TWin32Node&) {
  FForm.LayOut();
}

TSize TWin32Content::Extent() const {
  TSize extensao{0, 0};
  for (const TWin32Node* filho : Children()) {
    if (!filho->IsVisible()) continue;
    extensao.cx = std::max(extensao.cx, filho->BoundsRect().Right);
    extensao.cy = std::max(extensao.cy, filho->BoundsRect().Bottom);
  }
  return extensao;
}

DWORD LinhaDaJanela = 0;  // the thread that started the window system

}  // namespace

std::unique_ptr<IFormPeer> CreateFormPeer(IControlEvents& Events) {
  return std::make_unique<TWin32FormPeer>(Events);
}

void InitializeWindowing() {
  if (LinhaDaJanela) return;
  INITCOMMONCONTROLSEX controles{sizeof controles, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controles);
  Win32WindowClass();
  LinhaDaJanela = GetCurrentThreadId();
}

void FinalizeWindowing() {
  UnregisterWin32WindowClass();
  LinhaDaJanela = 0;
}

bool WindowingAvailable() {
  return LinhaDaJanela && LinhaDaJanela == GetCurrentThreadId();
}

bool NativeWindowsSupported() {
  return true;
}

bool NativeWindowExists(TNativeHandle Handle) {
  return Handle != 0 && IsWindow(reinterpret_cast<HWND>(Handle));
}

// The windows are this process's: whatever was asked is done.
void SyncNativeWindows() {
  GdiFlush();
}

TRect WorkArea() {
  RECT area{0, 0, 640, 480};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  return TRect(area.left, area.top, area.right, area.bottom);
}

String WindowingName() {
  return String(u"Win32");
}

void MessageBeep() {
  ::MessageBeep(MB_OK);
}
