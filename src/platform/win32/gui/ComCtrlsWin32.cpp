// The Win32 peer of page controls: a SysTabControl32 window taken over, whose pages are its child
// windows, placed in the rectangle its tabs leave and shown one at a time.
#include "platform/gui/ComCtrlsPeer.h"
#include "platform/win32/gui/ControlsWin32.h"

#include <algorithm>
#include <commctrl.h>

namespace {

class TWin32PageControlPeer : public TWin32WinPeer<IPageControlPeer> {
public:
  TWin32PageControlPeer(TWin32Window& Parent, IControlEvents& Events) : TWin32WinPeer(&Parent, Events) {
    CreateNativeTree();
  }

  ~TWin32PageControlPeer() override {
    DestroyNative();
    if (FFonte) DeleteObject(FFonte);
  }

  void InsertPage(int Index, IWinControlPeer& Page, const String& Caption) override {
    const std::size_t lugar = std::min(std::size_t(std::max(0, Index)), FPaginas.size());
    FPaginas.insert(FPaginas.begin() + std::ptrdiff_t(lugar), TPagina{&dynamic_cast<TWin32Window&>(Page), Caption});
    if (Window()) InserirAba(int(lugar));
    if (FAtual < 0)
      Mostrar(0);
    else if (int(lugar) <= FAtual)
      Mostrar(FAtual + 1);  // the same page, one place further
    else
      ArrangePages();
  }

  void RemovePage(int Index) override {
    if (Index < 0 || Index >= int(FPaginas.size())) return;
    FPaginas.erase(FPaginas.begin() + Index);
    if (Window()) SendMessageW(Window(), TCM_DELETEITEM, WPARAM(Index), 0);
    const int restantes = int(FPaginas.size());
    if (Index < FAtual)
      Mostrar(FAtual - 1);
    else if (Index == FAtual)
      Mostrar(std::min(Index, restantes - 1));  // the page to the right, else the new last one
    else
      ArrangePages();
  }

  void MovePage(int From, int To) override {
    const int total = int(FPaginas.size());
    if (From < 0 || From >= total || To < 0 || To >= total || From == To) return;
    TWin32Window* atual = FAtual >= 0 ? FPaginas[std::size_t(FAtual)].Pagina : nullptr;
    const TPagina movida = FPaginas[std::size_t(From)];
    FPaginas.erase(FPaginas.begin() + From);
    FPaginas.insert(FPaginas.begin() + To, movida);
    if (Window()) {
      SendMessageW(Window(), TCM_DELETEITEM, WPARAM(From), 0);
      InserirAba(To);
    }
    const auto onde =
        std::find_if(FPaginas.begin(), FPaginas.end(), [&](const TPagina& p) { return p.Pagina == atual; });
    Mostrar(atual ? int(onde - FPaginas.begin()) : FAtual);
  }

  void SetPageCaption(int Index, const String& Caption) override {
    if (Index < 0 || Index >= int(FPaginas.size())) return;
    FPaginas[std::size_t(Index)].Titulo = Caption;
    if (!Window()) return;
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(Largo(FPaginas[std::size_t(Index)].Titulo));
    SendMessageW(Window(), TCM_SETITEMW, WPARAM(Index), LPARAM(&item));
    ArrangePages();  // a longer caption may take another row of tabs
  }

  void SetActivePage(int Index) override {
    if (Index >= 0 && Index < int(FPaginas.size())) Mostrar(Index);
  }

  TRect ChildPlacement(const TWin32Node& Child, const TRect& Asked) const override {
    return IsPage(Child) ? PageArea() : Asked;
  }

  bool ChildConcealed(const TWin32Node& Child) const override {
    return IsPage(Child) && (FAtual < 0 || FPaginas[std::size_t(FAtual)].Pagina != &Child);
  }

  void ApplyBounds(const TRect& R) override {
    TWin32WinPeer::ApplyBounds(R);
    ArrangePages();
  }

  LRESULT Reflected(UINT Msg, WPARAM W, LPARAM L) override {
    if (Msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(L)->code == TCN_SELCHANGE && Window()) {
      Mostrar(int(SendMessageW(Window(), TCM_GETCURSEL, 0, 0)));
      return 0;
    }
    return 0;
  }

  LRESULT Message(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L) override {
    // The pages are ours: their notifications and colour requests come up through the tabs.
    if (Msg == WM_COMMAND || Msg == WM_NOTIFY || Msg == WM_CTLCOLOREDIT || Msg == WM_CTLCOLORSTATIC ||
        Msg == WM_MOUSEWHEEL || Msg == WM_NCDESTROY)
      return TWin32WinPeer::Message(Hwnd, Msg, W, L);
    return DefaultMessage(Hwnd, Msg, W, L);
  }

protected:
  HWND CreateNative(HWND Parent) override {
    const TRect& r = BoundsRect();
    HWND janela = CreateWindowExW(0, WC_TABCONTROLW, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TCS_FOCUSNEVER,
                                  r.Left, r.Top, r.Width(), r.Height(), Parent, nullptr, nullptr, nullptr);
    if (janela) Subclass(janela);
    return janela;
  }

  // The tabs again, for a window made anew; the pages' windows follow.
  void ApplyNativeState() override {
    TWin32WinPeer::ApplyNativeState();
    if (FFonte) SendMessageW(Window(), WM_SETFONT, WPARAM(FFonte), FALSE);
    for (int i = 0; i < int(FPaginas.size()); ++i) InserirAba(i);
    if (FAtual >= 0) SendMessageW(Window(), TCM_SETCURSEL, WPARAM(FAtual), 0);
  }

  void FontChanged() override {
    HFONT nova = CreateWindowFont(Font());
    if (!nova) return;
    if (Window()) SendMessageW(Window(), WM_SETFONT, WPARAM(nova), TRUE);
    if (FFonte) DeleteObject(FFonte);
    FFonte = nova;
    ArrangePages();
  }

private:
  struct TPagina {
    TWin32Window* Pagina;  // not owned: the page's control owns it and removes it first
    String Titulo;
  };

  bool IsPage(const TWin32Node& Child) const {
    return std::any_of(FPaginas.begin(), FPaginas.end(), [&](const TPagina& p) { return p.Pagina == &Child; });
  }

  void InserirAba(int Index) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(Largo(FPaginas[std::size_t(Index)].Titulo));
    SendMessageW(Window(), TCM_INSERTITEMW, WPARAM(Index), LPARAM(&item));
  }

  // The rectangle the tabs leave for a page, in the tabs' own coordinates.
  TRect PageArea() const {
    RECT area{0, 0, BoundsRect().Width(), BoundsRect().Height()};
    if (Window()) SendMessageW(Window(), TCM_ADJUSTRECT, FALSE, LPARAM(&area));
    return TRect(area.left, area.top, std::max(area.left, area.right), std::max(area.top, area.bottom));
  }

  // Index becomes the page shown, and the portable side hears of it.
  void Mostrar(int Index) {
    const bool mudou = Index != FAtual;
    FAtual = Index;
    if (Window() && Index >= 0 && SendMessageW(Window(), TCM_GETCURSEL, 0, 0) != Index)
      SendMessageW(Window(), TCM_SETCURSEL, WPARAM(Index), 0);
    ArrangePages();
    if (mudou) Events().PeerPageChanged(Index);
  }

  void ArrangePages() {
    for (const TPagina& p : FPaginas) {
      p.Pagina->ApplyBounds(p.Pagina->BoundsRect());  // placed in the page area
      p.Pagina->ApplyVisible(p.Pagina->IsVisible());
    }
  }

  std::vector<TPagina> FPaginas;
  int FAtual = -1;
  HFONT FFonte = nullptr;  // owned
};

}  // namespace

std::unique_ptr<IPageControlPeer> CreatePageControlPeer(IWinControlPeer& Parent, IControlEvents& Events) {
  return std::make_unique<TWin32PageControlPeer>(Win32Parent(Parent), Events);
}
