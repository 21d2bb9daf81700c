// The base of every visual control: a Qt widget that is also a component. Its owner component
// frees it (component ownership) while its parent widget shows and clips it (widget parenting);
// whichever goes first unlinks it from the other, so each control is freed exactly once.
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/SysUtils.h"

#include <QRect>
#include <QWidget>

class TPopupMenu;

// An operation that the control's current state does not allow.
class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

class TControl : public QWidget, public TComponent {
  Q_OBJECT

public:
  explicit TControl(TComponent* AOwner, QWidget* AParent = nullptr);
  ~TControl() override;

  // Also names the widget, so Qt tools and tests can find controls by their component name.
  void SetName(const QString& nome) override;

  QWidget* Parent() const { return parentWidget(); }
  // A control given another control as parent lands on that control's ChildParent().
  void SetParent(QWidget* AParent);
  // The widget that holds this control's child controls (a scrolling form's scrolled content).
  virtual QWidget* ChildParent() { return this; }

  int Left() const { return geometry().left(); }
  int Top() const { return geometry().top(); }
  int Width() const { return width(); }
  int Height() const { return height(); }
  QRect BoundsRect() const { return geometry(); }
  virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  // The control's own area, from (0, 0).
  QRect ClientRect() const { return rect(); }

  bool Visible() const { return isVisibleTo(parentWidget()); }
  void SetVisible(bool valor) { setVisible(valor); }
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool valor) { setEnabled(valor); }

  // Asks for a repaint of the whole control.
  void Invalidate() { update(); }

  // The menu that a right click on the control opens, or null. Not owned: the menu's owner
  // frees it, and the control forgets it then.
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* menu);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void contextMenuEvent(QContextMenuEvent* evento) override;

private:
  static QWidget* ParentFor(QWidget* AParent);

  TPopupMenu* FPopupMenu = nullptr;
};
