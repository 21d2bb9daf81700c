#include "platform/gui/ExtCtrls.h"

#include <QImageReader>
#include <QPainter>

TImage::TImage(QWidget* AParent) : TImage(nullptr, AParent) {}

TImage::TImage(TComponent* AOwner, QWidget* AParent) : TControl(AOwner, AParent) {}

void TImage::LoadFromFile(const QString& Caminho) {
  QImageReader leitor(Caminho);
  QImage figura = leitor.read();
  if (figura.isNull())
    throw EInvalidOperation(QStringLiteral("Não foi possível ler a figura '%1': %2")
                                .arg(Caminho, leitor.errorString()));
  SetPicture(figura);
}

void TImage::PropertyChanged(const QByteArray& Name, const QVariant& Value) {
  if (Name == "picture") LoadFromFile(Value.toString());
  TControl::PropertyChanged(Name, Value);
}

void TImage::SetPicture(const QImage& valor) {
  FPicture = valor;
  update();
}

void TImage::paintEvent(QPaintEvent* evento) {
  if (FPicture.isNull()) return;
  QPainter pintor(this);
  pintor.drawImage(QPoint(0, 0), FPicture);
}
