// The Win32 peers of controls. Windowed controls are child windows of one registered class, all
// served by one window procedure; windowless controls have no window: their parent paints them
// (double-buffered, in creation order, later on top) and hands them the presses and the pointer
// that fall on them. Every peer keeps the state it was given, so that a window that died with the
// window holding it can be made again from it.
#pragma once

#include "platform/gui/ControlsPeer.h"
#include "platform/win32/core/TextoWin32.h"
#include "platform/win32/gui/GraphicsWin32.h"

#include <memory>
#include <vector>

class TWin32Window;

// What every Win32 peer keeps, windowed or not.
class TWin32Node {
public:
  TWin32Node(TWin32Window* Parent, IControlEvents& Events);
  virtual ~TWin32Node();
  TWin32Node(const TWin32Node&) = delete;
  TWin32Node& operator=(const TWin32Node&) = delete;

  IControlEvents& Events() const { return FEvents; }
  TWin32Window* ParentWindow() const { return FParent; }
  const TRect& BoundsRect() const { return FBounds; }
  bool IsVisible() const { return FVisible; }
  bool IsEnabled() const { return FEnabled; }
  TCursor CursorShown() const { return FCursor; }
  const TFontData& Font() const { return FFont; }
  virtual bool Windowless() const = 0;
  // The window of the form this node belongs to (the form's own for the form); null outside one.
  virtual TWin32Window* Form() const;

protected:
  void StoreBounds(const TRect& R) { FBounds = R; }
  void StoreVisible(bool Visible) { FVisible = Visible; }
  void StoreEnabled(bool Enabled) { FEnabled = Enabled; }
  void StoreCursor(TCursor Cursor) { FCursor = Cursor; }
  TFontData& FontData() { return FFont; }
  // Tells the control when its size differs from Before's.
  void ReportResize(const TRect& Before);

private:
  TWin32Window* FParent;  // not owned: the parent's peer outlives its children's
  IControlEvents& FEvents;
  TRect FBounds;
  bool FVisible = false;
  bool FEnabled = true;
  TCursor FCursor = crArrow;
  TFontData FFont;
};

// A window of ours: its handle, its children (in creation order), its background, and the paint
// buffer of its windowless children.
class TWin32Window : public TWin32Node {
public:
  TWin32Window(TWin32Window* Parent, IControlEvents& Events);
  ~TWin32Window() override;

  bool Windowless() const override { return false; }
  HWND Window() const { return FHwnd; }
  // The window that children's windows go into.
  virtual HWND ChildHost() const { return FHwnd; }
  const std::vector<TWin32Node*>& Children() const { return FChildren; }
  void AddChild(TWin32Node& Child) { FChildren.push_back(&Child); }
  void RemoveChild(TWin32Node& Child);
  // A child moved, was resized, shown or hidden.
  virtual void ChildChanged(TWin32Node& Child);
  // Where a windowed child goes when asked for Asked (a page control places its pages itself).
  virtual TRect ChildPlacement(const TWin32Node& Child, const TRect& Asked) const { return Asked; }
  // A child that stays hidden whatever it is told (a page control's pages but the current one).
  virtual bool ChildConcealed(const TWin32Node& Child) const { return false; }
  // Shown, unless its parent conceals it.
  bool ShownNow() const;
  // Repaints Area of the window that the children are painted on.
  void InvalidateChildArea(const TRect& Area);

  // Makes the native window (again, when the window that held it died), then those of the
  // windowed children, with the state kept.
  void CreateNativeTree();
  // The window died with the one that held it: forget it and the children's.
  void ForgetNativeTree();

  // The shared window procedure's part for this window. Never throws.
  virtual LRESULT Message(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L);
  // What the window's class does with a message: ours leaves it to the system, a system class
  // (EDIT, SysTabControl32) that we took over handles it itself.
  LRESULT DefaultMessage(HWND Hwnd, UINT Msg, WPARAM W, LPARAM L);
  // A notification or colour request about this window, sent to its parent (WM_COMMAND,
  // WM_NOTIFY, WM_CTLCOLOR*).
  virtual LRESULT Reflected(UINT Msg, WPARAM W, LPARAM L);
  // The focus came by Tab (an edit box selects its text).
  virtual void EnteredByTab() {}
  // Tab or Shift+Tab in From: the form moves the focus on.
  virtual void MoveFocus(TWin32Window& From, bool Forward);

  // The node whose list a child of this peer joins (a form's children go on its content).
  virtual TWin32Window& ChildContainer() { return *this; }
  // Tab visits it.
  virtual bool TabStop() const { return false; }
  // Its place among its siblings in Tab's order (ChainTabOrder); -1: none given.
  int TabRank() const { return FTabRank; }
  void SetTabRank(int Rank) { FTabRank = Rank; }
  // Shown and enabled up to its form.
  bool Reachable() const;

  // Peer state that windowed kinds share.
  virtual void ApplyBounds(const TRect& R);
  void ApplyVisible(bool Visible);
  void ApplyEnabled(bool Enabled);
  void ApplyColor(TColor Color);
  void ApplyFocus();
  bool HasFocus() const;
  TPoint ScreenPoint(TPoint P) const;
  TNativeHandle NativeHandle();

protected:
  // Makes FHwnd under ParentHandle; the default is a plain child window of our class.
  virtual HWND CreateNative(HWND ParentHandle);
  // After the window exists: pushes the state kept.
  virtual void ApplyNativeState();
  // The native window's parent.
  virtual HWND ParentHandle() const;
  // Takes over Hwnd, a window of a system class: its messages reach Message first.
  void Subclass(HWND Hwnd);
  // Destroys the window now (a kind that frees what its window uses does it first).
  void DestroyNative();
  // Fills with the background, then paints the windowless children.
  void Paint(HWND Hwnd);
  void PaintInto(HWND Hwnd, HDC Dc, const TRect& Dirty);
  TColor Background() const { return FColor; }

private:
  bool PressWindowless(UINT Msg, WPARAM W, LPARAM L);
  bool ContextPopupWindowless(HWND Hwnd, LPARAM L);
  bool SetCursorFor(HWND Hwnd);
  TWin32Node* WindowlessAt(TPoint P) const;
  void PaintWindowless(ICanvasPeer& Canvas, const TRect& Dirty);

  HWND FHwnd = nullptr;
  WNDPROC FOriginal = nullptr;         // the system class's procedure of a window taken over
  std::vector<TWin32Node*> FChildren;  // not owned: each child's peer unregisters itself
  TColor FColor = clBtnFace;
  int FTabRank = -1;
  // The paint buffer: a DIB section the size of the client area, selected into a memory DC.
  std::unique_ptr<TWin32PixelStorage> FBuffer;
  HDC FBufferDc = nullptr;
  HGDIOBJ FBufferOld = nullptr;
  void ReleaseBuffer();
};

// A font for a window's WM_SETFONT, from the face GDI draws Font with; null when GDI refuses.
HFONT CreateWindowFont(const TFontData& Font);

// The interface IBase of a windowed peer over TWin32Window.
template <class IBase>
class TWin32WinPeer : public IBase, public TWin32Window {
public:
  TWin32WinPeer(TWin32Window* Parent, IControlEvents& Events) : TWin32Window(Parent, Events) {}

  void SetBounds(const TRect& R) override { ApplyBounds(R); }
  void SetVisible(bool Visible) override { ApplyVisible(Visible); }
  void SetEnabled(bool Enabled) override { ApplyEnabled(Enabled); }
  void SetCursor(TCursor Cursor) override { StoreCursor(Cursor); }
  void SetHint(const String&) override {}
  void SetFontName(const String& Name) override {
    FontData().Name = Name;
    FontChanged();
  }
  void SetFontStyle(TFontStyles Style) override {
    FontData().Style = Style;
    FontChanged();
  }
  void SetFontHeight(int Height) override {
    FontData().Height = Height;
    FontChanged();
  }
  void SetFontColor(TColor Color) override {
    FontData().Color = Color;
    FontChanged();
  }
  void SetColor(TColor Color) override { ApplyColor(Color); }
  void Invalidate() override { InvalidateChildArea(TRect(0, 0, BoundsRect().Width(), BoundsRect().Height())); }
  TPoint ClientToScreen(TPoint P) const override { return ScreenPoint(P); }
  double DevicePixelRatio() const override { return 1.0; }
  void SetName(const String&) override {}
  TNativeHandle Handle() override { return NativeHandle(); }
  void SetFocus() override { ApplyFocus(); }
  bool Focused() const override { return HasFocus(); }

protected:
  // The font changed; kinds that show text pass it to their window.
  virtual void FontChanged() {}
};

// The peer base that Parent is in this build (every windowed peer is a TWin32Window).
TWin32Window& Win32Parent(IWinControlPeer& Parent);
// The pointer shown for a cursor.
HCURSOR CursorHandle(TCursor Cursor);
// The shift state of the keys now down.
TShiftState ShiftStateNow();
// Registers the window class of our windows (once); its name.
const wchar_t* Win32WindowClass();
void UnregisterWin32WindowClass();
// The peer of one of our windows; null for any other window.
TWin32Window* Win32WindowOf(HWND Hwnd);
// Why the next focus change happens (the change that follows takes it; a change nobody announced
// is the window system's activation).
void SetNextFocusReason(TFocusReason Reason);
TFocusReason PendingFocusReason();  // for the window losing the focus
TFocusReason TakeFocusReason();     // for the window gaining it
// The colour value as red, green and blue: a system colour resolved.
TColor ResolvedColor(TColor Color);
