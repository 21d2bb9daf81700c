// The base of every visual control: a Qt widget that is also a component. Its owner component
// frees it (component ownership) while its parent widget shows and clips it (widget parenting);
// whichever goes first unlinks it from the other, so each control is freed exactly once.
#pragma once

#include "platform/core/Classes.h"

#include <QRect>
#include <QWidget>

class TControl : public QWidget, public TComponent {
  Q_OBJECT

public:
  explicit TControl(TComponent* AOwner, QWidget* AParent = nullptr);
  ~TControl() override;

  // Also names the widget, so Qt tools and tests can find controls by their component name.
  void SetName(const QString& nome) override;

  QWidget* Parent() const { return parentWidget(); }
  void SetParent(QWidget* AParent);

  int Left() const { return geometry().left(); }
  int Top() const { return geometry().top(); }
  int Width() const { return width(); }
  int Height() const { return height(); }
  QRect BoundsRect() const { return geometry(); }
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
  // The control's own area, from (0, 0).
  QRect ClientRect() const { return rect(); }

  bool Visible() const { return isVisibleTo(parentWidget()); }
  void SetVisible(bool valor) { setVisible(valor); }
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool valor) { setEnabled(valor); }

  // Asks for a repaint of the whole control.
  void Invalidate() { update(); }
};
