// The base of every visual control: a component that holds the control's whole state (bounds,
// visibility, pointer, font, tab order) and owns the native part its backend makes for it, its
// peer. The peer is made when the control joins a parent that has one (a form makes its own), and
// the state is pushed into it then. Its owner component frees a control (component ownership);
// so does its parent (a parent frees its child controls); whichever goes first unlinks it from
// the other, so each control is freed exactly once.
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/ControlsPeer.h"
#include "platform/gui/Graphics.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TPopupMenu;

// The character set a font is asked for. Glyphs are picked by Unicode; it is kept for the font's
// description.
using TFontCharset = std::uint8_t;
constexpr TFontCharset ANSI_CHARSET = 0;
constexpr TFontCharset DEFAULT_CHARSET = 1;

// An operation that the control's current state does not allow.
class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

// A component that a stored description names for one of a control's properties, kept until
// the control's names can be looked up (TControl::ReferencesPending).
template <class T>
class TNamedReference {
public:
  explicit TNamedReference(const char* Property) : FProperty(Property) {}

  void SetName(const String& Name) { FName = Name; }
  // The component named, found among Control's owner's components (TControl::FindReference),
  // once; null when no name waits. Raises EInvalidOperation when there is none of that name and
  // kind.
  template <class TOwned>
  T* Take(const TOwned& Control) {
    if (FName.IsEmpty()) return nullptr;
    return Control.template FindReference<T>(std::exchange(FName, String()), FProperty);
  }

private:
  const char* FProperty;
  String FName;
};

class TControl : public TComponent, public IDescribedBounds, public IControlEvents {
public:
  // A plain control that holds others.
  explicit TControl(TComponent* AOwner, TControl* AParent = nullptr);
  ~TControl() override;

  void SetName(const String& nome) override;

  // The control that shows and clips this one, or null.
  TControl* Parent() const { return FParent; }
  // Moves the control into AParent (null: out of any); its peer is made again there.
  void SetParent(TControl* AParent);
  // The controls whose parent this is, in creation order (their stacking order).
  const std::vector<TControl*>& Controls() const { return FControls; }

  int Left() const { return FBounds.Left; }
  int Top() const { return FBounds.Top; }
  int Width() const { return FBounds.Width(); }
  int Height() const { return FBounds.Height(); }
  // In the parent's client coordinates.
  TRect BoundsRect() const { return FBounds; }
  // Resize() runs once the peer has taken the new size.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // The control's own area, from (0, 0).
  TRect ClientRect() const { return TRect(0, 0, Width(), Height()); }
  TPoint ClientToScreen(TPoint P) const;

  bool Visible() const { return FVisible; }
  void SetVisible(bool valor);
  // Visible, and so is every parent up to the form.
  bool Showing() const;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool valor);

  // Device pixels per pixel of the control: its screen's ratio (1.5, 2 on high-density screens).
  double DevicePixelRatio() const;

  // Asks for a repaint of the whole control.
  void Invalidate();

  // The pointer over the control's own surface; children show their own.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);

  // The control's font, one setting at a time; what is not set follows the parent's.
  void SetFontName(const String& Value);
  void SetFontStyle(TFontStyles Value);
  // Negative: the character height in pixels; positive: the cell height (character plus
  // internal leading). Zero is refused.
  void SetFontHeight(int Value);
  // Colours the control's text.
  void SetFontColor(TColor Value);
  TFontCharset FontCharset() const { return FFontCharset; }
  void SetFontCharset(TFontCharset Value) { FFontCharset = Value; }
  // The control's background wherever it paints none of its own.
  void SetColor(TColor Value);

  // The control's place among the controls of its parent that the keyboard focus visits: Tab
  // goes from lower to higher (equal ones in creation order); -1, the default, leaves the
  // control where it was created. While a stored description is read, the places are put in
  // order once it is loaded.
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value);

  // What the mouse resting over the control shows beside it (a tooltip); empty: nothing.
  String Hint() const { return FHint; }
  void SetHint(const String& Value);

  // The menu that a right click on the control opens, or null. Not owned: the menu's owner
  // frees it, and the control forgets it then.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu);

  // The owner's component called Name (resolving a name from the stored description), cast to
  // T; raises an error naming the control when there is none of that kind.
  template <class T>
  T* FindReference(const String& Name, const char* Property) const {
    auto* achado = dynamic_cast<T*>(Owner() ? Owner()->FindComponent(Name) : nullptr);
    if (!achado) ReferenceNotFound(Name, Property);
    return achado;
  }
  // Whether names from the stored description must wait for Loaded(): the control or its
  // owner is still being read, or it has no owner yet.
  bool ReferencesPending() const;

  // Stored-description settings of every control: Left, Top, Width, Height, Visible, Enabled,
  // Cursor, Font.Name, Font.Style, Font.Height, Font.Color, Font.Charset, PopupMenu (a component
  // name, found once loaded) and TabOrder.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;
  // The stored description's parent: this control's parent.
  void SetParentComponent(TComponent* Value) override;

  // The native part, null while the control has none (no parent with one).
  IControlPeer* Peer() const { return FPeer.get(); }
  // The native part when it is a window's (it can hold other controls and take the focus).
  IWinControlPeer* WinPeer() const;

  // What the peers report (the events of IControlEvents).
  void PeerMouseDown(TMouseButton Button, TShiftState Shift, TPoint P) noexcept override;
  bool PeerContextPopup(TPoint P, TPoint Screen) noexcept override;
  void PeerResized() noexcept override;
  void PeerPaint(ICanvasPeer& Canvas, const TRect& Dirty) noexcept override;
  void PeerFocusIn(TFocusReason Reason) noexcept override;
  void PeerFocusOut(TFocusReason Reason) noexcept override;
  bool PeerKeyDown(std::uint16_t& Key, TShiftState Shift) noexcept override;
  void PeerKeyPress(char16_t& Key) noexcept override;
  bool PeerMouseWheel(TShiftState Shift, int WheelDelta, TPoint Screen) noexcept override;
  void PeerNativeDestroyed() noexcept override;
  void PeerScroll(bool Vertical, int ScrollCode, int TrackPosition) noexcept override;
  bool PeerBeforeEdit() noexcept override;
  void PeerChanged() noexcept override;
  void PeerPageChanged(int Index) noexcept override;

protected:
  // For kinds of control that make their own kind of peer: the kind's constructor calls
  // SetParent once it is whole.
  struct TParentLater {};
  TControl(TComponent* AOwner, TParentLater);

  // Makes the kind's peer under Parent. The default: a plain container.
  virtual std::unique_ptr<IControlPeer> CreatePeer(IWinControlPeer& Parent);
  // Pushes the state into a peer just made; kinds push their own after the base's.
  virtual void ApplyState();
  // Makes the peers of the child controls, in creation order.
  virtual void CreateChildPeers();
  // The peer is going: the control reads back what only the peer held.
  virtual void PeerGoing() {}
  // Makes the peer of this control and of its children under Parent.
  void CreatePeerTree(IWinControlPeer& Parent);
  // Frees the peers of the children, then this control's.
  void DestroyPeerTree();
  // Adopts a peer made outside CreatePeer (a form makes its own) and pushes the state into it.
  void AdoptPeer(std::unique_ptr<IControlPeer> Peer);
  // Links the control to AParent without making its peer (the kind makes it itself).
  void LinkParent(TControl* AParent);

  // The pointer crDefault stands for.
  virtual TCursor DefaultCursor() const { return crArrow; }
  // After the control's size has changed, as its peer reports it (a hidden control may hear of it
  // only when first shown). An error it raises is reported as one that stops an event handler
  // (HandleException).
  virtual void Resize() {}
  // The control gained or lost the keyboard focus, moving between controls.
  virtual void DoEnter() {}
  virtual void DoExit() {}
  // The form's wheel (forms answer it); true: handled.
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);

  // Runs Action as the message loop runs an event handler: a silent abort is dropped, any other
  // error goes to the message box, and nothing leaves. False when it raised.
  static bool Guard(const std::function<void()>& Action) noexcept;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Resolves the names of the stored description and puts the children's tab order in place.
  void Loaded() override;
  // Chains the focus through the child controls that have a tab order, in order.
  void ArrangeTabOrder();

private:
  friend class TPageControl;  // places its pages' peers in its own

  [[noreturn]] void ReferenceNotFound(const String& Name, const char* Property) const;
  void ResolvePopupMenu();
  void UnlinkParent();

  std::unique_ptr<IControlPeer> FPeer;
  TControl* FParent = nullptr;
  std::vector<TControl*> FControls;
  TRect FBounds{0, 0, 100, 30};
  bool FVisible = true;
  bool FEnabled = true;
  String FHint;
  std::optional<String> FFontName;
  std::optional<TFontStyles> FFontStyle;
  std::optional<int> FFontHeight;
  std::optional<TColor> FFontColor;
  std::optional<TColor> FColor;
  TPopupMenu* FPopupMenu = nullptr;
  TNamedReference<TPopupMenu> FPopupMenuName{"PopupMenu"};
  TCursor FCursor = crDefault;
  TFontCharset FFontCharset = DEFAULT_CHARSET;
  int FTabOrder = -1;
};

// The colour a stored description gives: a TColor number, or a colour's name (clInfoBk,
// clWindow, clBlack, ...).
TColor DescribedColor(const TPropertyValue& Value);
