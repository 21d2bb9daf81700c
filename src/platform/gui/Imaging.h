// Picture kinds decoded by Qt's image readers (PNG, JPEG, Windows icons, TIFF), registered with
// the picture container by file extension. The extension alone fixes the reader: a file whose
// content belongs to another format is refused, never decoded by the reader its content names.
// A picture that declares more pixels than MaxDecodedImageBytes allows is refused before its
// pixels are decoded, so a small file cannot make the process allocate a gigantic image.
#pragma once

#include "platform/gui/Graphics.h"

#include <QByteArray>
#include <QImage>
#include <QStringList>

#include <memory>

class QIODevice;

// The largest picture decoded, counted in 32-bit pixels.
constexpr qint64 MaxDecodedImageBytes = 128ll * 1024 * 1024;

// A picture as Qt's reader for one format decodes it, transparency included.
class TDecodedImage : public TGraphic {
public:
  // Format is the Qt reader's name ("png", "jpeg", "ico", "tiff", "bmp").
  explicit TDecodedImage(QByteArray Format);

  const QByteArray& Format() const { return FFormat; }
  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  const QImage& Image() const { return FImage; }
  // Hands the pixels over without copying them; the graphic is empty afterwards.
  QImage TakeImage();

  std::unique_ptr<TGraphic> Clone() const override;
  void LoadFromFile(const QString& Arquivo) override;
  // Replaces the content with the picture read from Device by this kind's reader. Raises
  // EInvalidGraphic, leaving the content unchanged, for data the reader rejects, a picture
  // without pixels, or one above MaxDecodedImageBytes.
  void LoadFromDevice(QIODevice* Device);

protected:
  void Draw(TCanvas* ACanvas, const TRect& R) override;

private:
  QByteArray FFormat;
  QImage FImage;
};

// A new bitmap of the graphic's size with the graphic drawn unscaled at (0, 0) on white, so that
// transparent parts end up white. A decoded image hands its pixels over to the bitmap (and is
// empty afterwards) instead of being copied; a bitmap is shared, not copied.
std::unique_ptr<TBitmap> CreateBitmapOnWhite(TGraphic& Grafico);

// Start-up step: registers the kinds whose Qt reader is present under their extensions ("png";
// "jpg", "jpeg"; "ico"; "tif", "tiff"). A missing PNG, JPEG or TIFF reader is reported once on
// standard error; files of that kind then fail to load.
void RegisterImageFormats();
// Shut-down step: withdraws what RegisterImageFormats registered.
void UnregisterImageFormats();
// The required readers ("png", "jpeg", "tiff") that this Qt installation lacks.
QStringList MissingImageReaders();
