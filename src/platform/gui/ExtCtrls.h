// The picture control: shows a stored picture at its natural size from its top-left corner,
// clipped to the control. Nothing is scaled.
#pragma once

#include "platform/gui/Controls.h"

#include <QImage>

class TImage : public TControl {
  Q_OBJECT

public:
  explicit TImage(TComponent* AOwner, QWidget* AParent = nullptr);
  // Without an owner yet: a form reading its description adopts it.
  explicit TImage(QWidget* AParent);

  // The picture is implicitly shared: assigning one copies no pixels.
  const QImage& Picture() const { return FPicture; }
  void SetPicture(const QImage& valor);

  // Reads the picture from a file or a Qt resource (":/..."); raises EInvalidOperation when it
  // cannot be read, keeping the current picture. A resource is decoded once per process and
  // shared by every control that shows it; files are read afresh each time.
  void LoadFromFile(const QString& Caminho);

protected:
  // "picture": the path of the picture, as a stored description gives it.
  void PropertyChanged(const QByteArray& Name, const QVariant& Value) override;
  void paintEvent(QPaintEvent* evento) override;

private:
  QImage FPicture;
};

// Forgets the shared decoded resource pictures (controls keep theirs); library shut-down.
void ClearResourcePictures();
