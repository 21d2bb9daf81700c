// The Qt peers of controls: every control is a widget, as the view has always been built, so
// stacking, clipping, presses, palettes and pointers are Qt's own. A peer owns its widget and
// the widgets it makes inside it; the widget reports its events to the control while the control
// lives (TQtControlWidget::Forget cuts it off before the widget goes).
#pragma once

#include "platform/gui/Controls.h"

#include <QPalette>
#include <QWidget>
#include <initializer_list>

// The widget of a control's peer.
class TQtControlWidget : public QWidget {
public:
  // Windowless: the control paints itself and hears presses (a graphic control).
  TQtControlWidget(QWidget* Parent, IControlEvents& Events, bool Windowless);

  IControlEvents* Events() const { return FEvents; }
  void Forget() { FEvents = nullptr; }
  // The widget that fills this one (an edit box's editor, a page control's tabs), or null.
  void SetInner(QWidget* Inner) { FInner = Inner; }
  void LayOutInner();

protected:
  void paintEvent(QPaintEvent* Evento) override;
  void mousePressEvent(QMouseEvent* Evento) override;
  void mouseDoubleClickEvent(QMouseEvent* Evento) override;
  void contextMenuEvent(QContextMenuEvent* Evento) override;
  void resizeEvent(QResizeEvent* Evento) override;

private:
  void Pressed(QMouseEvent* Evento, TShiftState Extra);

  IControlEvents* FEvents;
  bool FWindowless;
  QWidget* FInner = nullptr;
};

// What every Qt peer answers besides its interface: its widget, and where its children go.
class IQtPeer {
public:
  virtual QWidget* Widget() const = 0;
  virtual QWidget* ChildParent() const = 0;

protected:
  ~IQtPeer() = default;
};

// IControlPeer (and IWinControlPeer, for windowed kinds) over a TQtControlWidget.
template <class IBase>
class TQtPeer : public IBase, public IQtPeer {
public:
  // Takes Widget, made with its parent.
  explicit TQtPeer(TQtControlWidget* Widget) : FWidget(Widget) {}
  ~TQtPeer() override {
    FWidget->Forget();
    delete FWidget;
  }
  TQtPeer(const TQtPeer&) = delete;
  TQtPeer& operator=(const TQtPeer&) = delete;

  QWidget* Widget() const override { return FWidget; }
  QWidget* ChildParent() const override { return FWidget; }

  void SetBounds(const TRect& R) override;
  void SetVisible(bool Visible) override { FWidget->setVisible(Visible); }
  void SetEnabled(bool Enabled) override { FWidget->setEnabled(Enabled); }
  void SetCursor(TCursor Cursor) override;
  void SetHint(const String& Hint) override { FWidget->setToolTip(Hint); }
  void SetFontName(const String& Name) override;
  void SetFontStyle(TFontStyles Style) override;
  void SetFontHeight(int Height) override;
  // A plain control's text, and the text its children inherit, use both roles.
  void SetFontColor(TColor Color) override { SetRolesColor(*FWidget, {QPalette::WindowText, QPalette::Text}, Color); }
  void SetColor(TColor Color) override;
  void Invalidate() override { FWidget->update(); }
  TPoint ClientToScreen(TPoint P) const override;
  double DevicePixelRatio() const override { return FWidget->devicePixelRatioF(); }
  void SetName(const String& Name) override { FWidget->setObjectName(Name); }

  // Gives the palette's Roles the colour Value, in the active and inactive window alike.
  static void SetRolesColor(QWidget& Widget, std::initializer_list<QPalette::ColorRole> Roles, TColor Value);

protected:
  TQtControlWidget* FWidget;  // owned
};

// A windowed peer: the focus and the native window.
template <class IBase>
class TQtWinPeer : public TQtPeer<IBase> {
public:
  using TQtPeer<IBase>::TQtPeer;
  TNativeHandle Handle() override { return TNativeHandle(this->FWidget->winId()); }
  void SetFocus() override { this->FWidget->setFocus(Qt::OtherFocusReason); }
  bool Focused() const override { return this->FWidget->hasFocus(); }
};

// The widget that Parent's children go into.
QWidget* QtChildParent(IWinControlPeer& Parent);
// The widget of a control's peer; null while it has none. For tests and tools.
QWidget* ControlWidget(const TControl& Control);
// The control a widget belongs to: its own, or the nearest one it is inside of; null for none.
TControl* ControlOfWidget(QWidget* Widget);
// The platform's pointer of a cursor.
Qt::CursorShape CursorShape(TCursor Cursor);
// The shift state of an input event.
TShiftState ShiftStateOf(Qt::KeyboardModifiers Keys, Qt::MouseButtons Buttons);
// Why a widget gained or lost the focus.
TFocusReason FocusReasonOf(Qt::FocusReason Reason);
