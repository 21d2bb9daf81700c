// The picture control: shows a stored picture at its natural size from its top-left corner,
// clipped to the control. Nothing is scaled.
#pragma once

#include "platform/gui/Controls.h"

#include <QImage>

class TImage : public TControl {
  Q_OBJECT

public:
  explicit TImage(TComponent* AOwner, QWidget* AParent = nullptr);

  // The picture is implicitly shared: assigning one copies no pixels.
  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& valor);

protected:
  void paintEvent(QPaintEvent* evento) override;

private:
  QImage FPicture;
};
