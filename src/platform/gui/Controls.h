// The base of every visual control: a Qt widget that is also a component. Its owner component
// frees it (component ownership) while its parent widget shows and clips it (widget parenting);
// whichever goes first unlinks it from the other, so each control is freed exactly once.
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/ComponentReader.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/Graphics.h"
#include "platform/qt/gui/GraphicsQt.h"  // colours of the widgets these controls still are

#include <QPalette>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <initializer_list>
#include <utility>

class TPopupMenu;

// The mouse pointer over a control. crDefault is the control's own kind of pointer: the I-beam
// for edit boxes and memos, the arrow elsewhere.
enum TCursor : int { crDefault = 0, crArrow = -2, crIBeam = -4, crHandPoint = -21 };

// The virtual-key codes that key hooks see (KeyDown); letters and digits are their upper-case
// ASCII codes.
enum : std::uint16_t {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
};

// The character set a font is asked for. Qt picks glyphs by Unicode and ignores it; it is kept
// for the font's description.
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

class TControl : public QWidget, public TComponent, public IDescribedBounds {
  Q_OBJECT

public:
  explicit TControl(TComponent* AOwner, TControl* AParent = nullptr);
  ~TControl() override;

  // Also names the widget, so Qt tools and tests can find controls by their component name.
  void SetName(const String& nome) override;

  // The control that shows and clips this one (a page's page control), or null.
  TControl* Parent() const;
  void SetParent(TControl* AParent);

  int Left() const { return geometry().left(); }
  int Top() const { return geometry().top(); }
  int Width() const { return width(); }
  int Height() const { return height(); }
  // In the parent's client coordinates.
  TRect BoundsRect() const { return Bounds(Left(), Top(), Width(), Height()); }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // The control's own area, from (0, 0).
  TRect ClientRect() const { return TRect(0, 0, Width(), Height()); }

  bool Visible() const { return isVisibleTo(parentWidget()); }
  void SetVisible(bool valor) { setVisible(valor); }
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool valor) { setEnabled(valor); }

  // Device pixels per pixel of the control: its screen's ratio (1.5, 2 on high-density screens).
  double DevicePixelRatio() const { return devicePixelRatioF(); }

  // Asks for a repaint of the whole control.
  void Invalidate() { update(); }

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
  virtual void SetFontColor(TColor Value);
  TFontCharset FontCharset() const { return FFontCharset; }
  void SetFontCharset(TFontCharset Value) { FFontCharset = Value; }

  // The control's place among the controls of its parent that the keyboard focus visits: Tab
  // goes from lower to higher (equal ones in creation order); -1, the default, leaves the
  // control where it was created. While a stored description is read, the places are put in
  // order once it is loaded.
  int TabOrder() const { return FTabOrder; }
  void SetTabOrder(int Value);

  // What the mouse resting over the control shows beside it (a tooltip); empty: nothing.
  String Hint() const;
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

protected:
  // The widget that holds this control's child controls (a scrolling form's scrolled content).
  virtual QWidget* ChildParent() { return this; }
  // The pointer crDefault stands for.
  virtual TCursor DefaultCursor() const { return crArrow; }
  // Gives the palette's Roles the colour Value, in the active and inactive window alike.
  void SetRolesColor(std::initializer_list<QPalette::ColorRole> Roles, TColor Value);
  // Lays out the widgets inside the control for its current size. Runs on every resize, on
  // SetBounds and once the control is loaded: Qt tells a hidden control of no resize until it is
  // first shown, and the controls of a page not yet shown have their size from the start.
  virtual void UpdateInnerBounds() {}
  // After the control's size has changed, once the widgets inside have been laid out (a hidden
  // control hears of it when first shown). An error it raises is reported as one that stops an
  // event handler (HandleException).
  virtual void Resize() {}

  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Resolves the names of the stored description and puts the children's tab order in place.
  void Loaded() override;
  void resizeEvent(QResizeEvent* evento) override;
  void contextMenuEvent(QContextMenuEvent* evento) override;

private:
  static QWidget* ParentFor(TControl* AParent);
  [[noreturn]] void ReferenceNotFound(const String& Name, const char* Property) const;
  void ResolvePopupMenu();
  // Chains the focus through the child controls of Container that have a tab order, in order.
  static void ArrangeTabOrder(QWidget* Container);

  TPopupMenu* FPopupMenu = nullptr;
  TNamedReference<TPopupMenu> FPopupMenuName{"PopupMenu"};
  TCursor FCursor = crDefault;
  TFontCharset FFontCharset = DEFAULT_CHARSET;
  int FTabOrder = -1;
};

// The colour a stored description gives: a TColor number, or a colour's name (clInfoBk,
// clWindow, clBlack, ...).
TColor DescribedColor(const TPropertyValue& Value);
