#include "platform/gui/ExtCtrls.h"

#include <QPainter>

TImage::TImage(TComponent* AOwner, QWidget* AParent) : TControl(AOwner, AParent) {}

void TImage::SetPicture(const QImage& valor) {
  FPicture = valor;
  update();
}

void TImage::paintEvent(QPaintEvent* evento) {
  if (FPicture.isNull()) return;
  QPainter pintor(this);
  pintor.drawImage(QPoint(0, 0), FPicture);
}
