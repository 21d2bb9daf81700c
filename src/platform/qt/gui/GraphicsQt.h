// The Qt backend of drawing: canvas peers over a QPainter, pixel storage in a QImage, fonts and
// the system colours from the application's palette; and the conversions that the parts of the
// visual layer still built on Qt widgets use.
#pragma once

#include "platform/gui/Graphics.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

// A canvas peer over a painter that someone else opened (a widget's paint event) or that a
// subclass owns. It saves the painter's state, switches antialiasing off and draws source-over;
// the state is restored when the peer goes.
class TQtCanvasPeer : public ICanvasPeer {
public:
  explicit TQtCanvasPeer(QPainter& Painter);
  ~TQtCanvasPeer() override;
  TQtCanvasPeer(const TQtCanvasPeer&) = delete;
  TQtCanvasPeer& operator=(const TQtCanvasPeer&) = delete;

  TRect Bounds() const override;
  void FillRect(const TRect& R, TColor Rgb) override;
  void CopyPixels(int X, int Y, const TPixelView& Source) override;
  void BlendPixels(int X, int Y, const TPixelView& Source) override;
  double DevicePixelRatio() const override;
  void DrawDevicePixels(int DeviceX, int DeviceY, const TPixelView& Source) override;
  void DrawTextLine(int X, int Y, const String& Line, const TFontData& Font, TColor Rgb) override;
  void Save() override;
  void Restore() override;
  void IntersectClip(const TRect& R) override;

private:
  QPainter& FPainter;
};

// Pixels in a QImage: Format_RGB32 for opaque ones, Format_ARGB32_Premultiplied otherwise.
class TQtPixelStorage : public IPixelStorage {
public:
  // Takes the image as it is; its format must be one of the two.
  explicit TQtPixelStorage(QImage Imagem);

  TPixelView View() override;
  void MakeOpaque() override;
  QImage& Image() { return FImagem; }

private:
  QImage FImagem;
};

// Imagem in a format that QImageView reads: Format_RGB32 when it has no alpha channel,
// Format_ARGB32_Premultiplied otherwise (shared, not converted, when it is one of them already).
QImage ToPixelFormat(const QImage& Imagem);
// A QImage over the view's pixels, without copying them; valid while the view is.
QImage ViewToQImage(const TPixelView& Pixels);
// A view of Imagem's pixels, which must be in the format ToPixelFormat gives, for reading only
// (the image is not detached from the copies that share it).
TPixelView QImageView(const QImage& Imagem);

// A bitmap's pixels as an image, sharing them until either side changes (a null image while the
// bitmap is empty).
QImage BitmapToQImage(const TBitmap& Bitmap);
// Gives the bitmap Imagem's pixels (shared, not copied, when it is opaque 32-bit already);
// transparent parts become white.
void AssignQImage(TBitmap& Bitmap, QImage Imagem);

QFont ToQFont(const TFontData& Fonte);
QColor ColorToQColor(TColor Cor);
TColor QColorToColor(const QColor& Cor);
