// Picture kinds decoded by Qt's image readers (PNG, JPEG, GIF, WebP, Windows icons, TIFF),
// registered with the picture container by file extension and by the leading bytes that mark
// each format. The reader chosen alone decodes: a file it rejects is refused, never handed over to
// the reader its content names.
// A picture is turned upright as its own orientation says (a phone photo's EXIF orientation). One
// that declares more pixels than MaxDecodedImageBytes allows is decoded at a reduced size where
// its reader can do that without decoding it whole, and refused before its pixels are decoded
// otherwise, so a small file cannot make the process allocate a gigantic image.
#pragma once

#include "platform/gui/Graphics.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QStringList>

#include <memory>

class QIODevice;

// The largest picture decoded, counted in 32-bit pixels: about 33 megapixels.
constexpr qint64 MaxDecodedImageBytes = 128ll * 1024 * 1024;
// The largest picture decoded at a reduced size, counted the same way (about 134 megapixels):
// every pixel of the source is still read, so the time a decode takes stays bounded too.
constexpr qint64 MaxReducedSourceBytes = 4 * MaxDecodedImageBytes;

// The size a picture of Tamanho is decoded at: its own when it fits MaxDecodedImageBytes;
// otherwise, when its reader decodes at a reduced size (PodeReduzir) and it holds at most
// MaxReducedSourceBytes, its size halved (rounding up) as often as it takes to fit, which keeps
// its proportions and lets a JPEG reader reduce while it decodes; an empty size when it is refused.
QSize DecodedSize(const QSize& Tamanho, bool PodeReduzir);

// Reads the picture in Device with Qt's reader for Formato (a name such as "png" or "bmp") at
// its DecodedSize, upright. Raises EInvalidGraphic for data the reader rejects, a picture without
// pixels, or one that DecodedSize refuses, before its pixels are decoded where the header tells
// the size.
QImage ReadImage(QIODevice* Device, const QByteArray& Formato);

// The name of Qt's reader for the registered kind that Nome's extension names ("pagina1.tif":
// "tiff"), compared in lower case; empty when none does.
QByteArray ImageReaderForName(const String& Nome);

// A picture as Qt's reader for one format decodes it, transparency included.
class TDecodedImage : public TGraphic {
public:
  // Format is the Qt reader's name ("png", "jpeg", "gif", "webp", "ico", "tiff", "bmp").
  explicit TDecodedImage(QByteArray Format);

  const QByteArray& Format() const { return FFormat; }
  int Width() const override { return FImage.width(); }
  int Height() const override { return FImage.height(); }
  const QImage& Image() const { return FImage; }
  // Hands the pixels over without copying them; the graphic is empty afterwards.
  QImage TakeImage();

  std::unique_ptr<TGraphic> Clone() const override;
  void LoadFromFile(const String& Arquivo) override;
  // Replaces the content with the picture ReadImage reads from Device with this kind's reader;
  // raises as ReadImage does, leaving the content unchanged.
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

// Replaces the bitmap's pixels with the Windows bitmap file's, read by ReadImage; raises as it does.
void LoadBitmapFile(TBitmap& Bitmap, const QString& Arquivo);

// Start-up step: registers the kinds whose Qt reader is present under their extensions ("png";
// "jpg", "jpeg"; "gif"; "webp"; "ico"; "tif", "tiff") with the leading bytes of their format. A
// missing PNG, JPEG or TIFF reader is reported once on standard error; files of that kind then
// fail to load.
void RegisterImageFormats();
// Shut-down step: withdraws what RegisterImageFormats registered.
void UnregisterImageFormats();
// The required readers ("png", "jpeg", "tiff") that this Qt installation lacks.
QStringList MissingImageReaders();
