// Picture kinds decoded by the platform's decoders (PNG, JPEG, GIF, WebP, Windows icons, TIFF, and
// Windows metafiles where the platform plays them), registered with the picture container by file
// extension and by the leading bytes that mark each format. The decoder chosen alone decodes: a
// file it rejects is refused, never handed over to the decoder its content names.
// A picture is turned upright as its own orientation says (a phone photo's EXIF orientation). One
// that declares more pixels than MaxDecodedImageBytes allows is decoded at a reduced size where
// its decoder can do that without decoding it whole, and refused before its pixels are decoded
// otherwise, so a small file cannot make the process allocate a gigantic image.
#pragma once

#include "platform/gui/Graphics.h"
#include "platform/gui/ImagingPeer.h"

#include <cstdint>
#include <memory>
#include <optional>

// The largest picture decoded, counted in 32-bit pixels: about 33 megapixels.
constexpr std::int64_t MaxDecodedImageBytes = 128ll * 1024 * 1024;
// The largest picture decoded at a reduced size, counted the same way (about 134 megapixels):
// every pixel of the source is still read, so the time a decode takes stays bounded too.
constexpr std::int64_t MaxReducedSourceBytes = 4 * MaxDecodedImageBytes;

// The size (X wide, Y high) a picture of Tamanho is decoded at: its own when it fits
// MaxDecodedImageBytes; otherwise, when its decoder decodes at a reduced size (PodeReduzir) and it
// holds at most MaxReducedSourceBytes, its size halved (rounding up) as often as it takes to fit,
// which keeps its proportions and lets a JPEG decoder reduce while it decodes; (0, 0) when it is
// refused.
TPoint DecodedSize(TPoint Tamanho, bool PodeReduzir);

// The size of a picture stored at Tamanho once turned upright as the EXIF orientation Orientacao
// says: width and height swapped for the quarter turns (5..8).
TPoint UprightSize(TPoint Tamanho, int Orientacao);

// Decodes Data with the decoder for Formato at its DecodedSize, upright. Raises EInvalidGraphic
// for data the decoder rejects, a picture without pixels, or one that DecodedSize refuses, before
// its pixels are decoded where the header tells the size.
std::unique_ptr<IPixelStorage> ReadImage(TImageFormat Formato, std::span<const std::byte> Data);

// The kind's usual short name ("png", "jpeg", "tiff"...), as decoders and their messages give it.
String ImageFormatName(TImageFormat Formato);

// The registered kind that Nome's extension names ("pagina1.tif": ifTiff), compared in lower
// case; nothing when none does.
std::optional<TImageFormat> ImageFormatForName(const String& Nome);

// A picture as the decoder for one format decodes it, transparency included.
class TDecodedImage : public TGraphic {
public:
  explicit TDecodedImage(TImageFormat Format);

  TImageFormat Format() const { return FFormat; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  // Opaque pixels, or premultiplied ones for a picture with transparency; an empty view while
  // the graphic is empty. Valid until the graphic changes.
  TPixelView Pixels() const;
  // Hands the pixels over (without copying them unless a copy of the graphic shares them); the
  // graphic is empty afterwards.
  std::unique_ptr<IPixelStorage> TakePixels();

  // Shares the pixels.
  std::unique_ptr<TGraphic> Clone() const override;
  // Reads the file whole, then as LoadFromData; a file larger than MaxReducedSourceBytes raises
  // EPictureTooLarge before it is read.
  void LoadFromFile(const String& Arquivo) override;
  // Replaces the content with the picture ReadImage reads from Data with this kind's decoder;
  // raises as ReadImage does, leaving the content unchanged.
  void LoadFromData(std::span<const std::byte> Data);

protected:
  void Draw(TCanvas* ACanvas, const TRect& R) override;

private:
  struct TPixelas;  // the decoded storage, shared by copies

  TImageFormat FFormat;
  std::shared_ptr<TPixelas> FPixels;
  int FWidth = 0;
  int FHeight = 0;
};

// A new bitmap of the graphic's size with the graphic drawn unscaled at (0, 0) on white, so that
// transparent parts end up white. A decoded image hands its pixels over to the bitmap (and is
// empty afterwards) instead of being copied; a bitmap is shared, not copied.
std::unique_ptr<TBitmap> CreateBitmapOnWhite(TGraphic& Grafico);

// Replaces the bitmap's pixels with the Windows bitmap file's, read by ReadImage; raises as it does.
void LoadBitmapFile(TBitmap& Bitmap, const String& Arquivo);

// Start-up step: registers the kinds this build decodes under their extensions ("png"; "jpg",
// "jpeg"; "gif"; "webp"; "ico"; "tif", "tiff"; "wmf", "emf" where metafiles are played) with the
// leading bytes of their format. A missing
// PNG, JPEG or TIFF decoder is reported once on standard error; files of that kind then fail to
// load.
void RegisterImageFormats();
// Shut-down step: withdraws what RegisterImageFormats registered.
void UnregisterImageFormats();
// The required decoders ("png", "jpeg", "tiff") that this build lacks.
std::vector<String> MissingImageReaders();
