// What a backend draws with, and the value types both sides share. Graphics.h (pens, brushes,
// fonts, the canvas, bitmaps, pictures and the device-context calls) is built on this header.
// Everything that decides a pixel's value lives on the portable side (GraphUtil.h): fills, the
// rectangle and ellipse rules, the ordinary and the halftone stretch, composing over white. A
// backend only puts those pixels on its surface, draws glyphs and measures text.
#pragma once

#include "platform/core/SysUtils.h"
#include "platform/core/Types.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// ---------------------------------------------------------------------------------------------
// Value types

// A colour value: low byte red, then green, then blue. A top byte of $FF names a system colour
// by its index in the low byte.
using TColor = std::uint32_t;

enum TFontStyle : unsigned {
  fsBold = 1u << 0,
  fsItalic = 1u << 1,
  fsUnderline = 1u << 2,
  fsStrikeOut = 1u << 3,
};
using TFontStyles = unsigned;

// Everything that selects a face and colours its glyphs. Height < 0: the character height in
// pixels; > 0: the cell height (character plus internal leading).
struct TFontData {
  String Name = u"Tahoma";
  int Height = -11;
  TFontStyles Style = 0;
  TColor Color = 0xFF000008;  // the window text's system colour

  friend bool operator==(const TFontData&, const TFontData&) = default;
};

struct TFontMetrics {
  int Height = 0;  // line spacing: one line of DrawTextW
  int Ascent = 0;  // from a line's top to its baseline
};

// 32-bit pixels, rows top-down, Stride counted in pixels. Opaque: 0x??RRGGBB (portable code writes
// the top byte as $FF and ignores it when reading). Premultiplied: 0xAARRGGBB with the colour
// already multiplied by alpha.
enum class TPixelFormat : std::uint8_t { pfOpaque, pfPremultiplied };

struct TPixelView {
  std::uint32_t* Bits = nullptr;
  int Width = 0;
  int Height = 0;
  int Stride = 0;
  TPixelFormat Format = TPixelFormat::pfOpaque;

  bool Empty() const { return !Bits || Width <= 0 || Height <= 0; }
  std::uint32_t* Row(int Y) const { return Bits + static_cast<std::ptrdiff_t>(Y) * Stride; }
};

// ---------------------------------------------------------------------------------------------
// Pixel memory, allocated by the backend so that its own drawing (glyphs) reaches the same memory.

class IPixelStorage {
public:
  virtual ~IPixelStorage() = default;
  // The pixels, for reading and writing; valid until the storage goes or is drawn on again
  // through a canvas peer (ask again after drawing).
  virtual TPixelView View() = 0;
  // Takes premultiplied pixels whose alpha is $FF everywhere (composed over white) as opaque ones
  // from then on, moving no pixel: View().Format is pfOpaque afterwards.
  virtual void MakeOpaque() = 0;
};

// Width and Height > 0; the content is undefined (TBitmap fills it white). Raises EOutOfResources
// when the memory or the system refuses.
std::unique_ptr<IPixelStorage> CreatePixelStorage(int Width, int Height, TPixelFormat Format);

// ---------------------------------------------------------------------------------------------
// Canvas peer: one drawing surface. A control lends one to its canvas for the length of a paint;
// a bitmap's canvas makes one on its storage when drawing starts. Everything drawn reaches the
// pixels when the peer goes.

class ICanvasPeer {
public:
  virtual ~ICanvasPeer() = default;

  // The surface: shapes bigger than it cost only what shows.
  virtual TRect Bounds() const = 0;
  // R is non-empty and normalised; Rgb is resolved (no system colour). Opaque, no blending.
  virtual void FillRect(const TRect& R, TColor Rgb) = 0;
  // A plain copy (SRCCOPY) of opaque pixels with their top-left corner at (X, Y).
  virtual void CopyPixels(int X, int Y, const TPixelView& Source) = 0;
  // Premultiplied pixels drawn over the surface (source-over).
  virtual void BlendPixels(int X, int Y, const TPixelView& Source) = 0;
  // Device pixels per unit of the surface's coordinates: 1 for a bitmap; for a window, its
  // screen's ratio (1.5, 2 on a high-density screen).
  virtual double DevicePixelRatio() const = 0;
  // Source's pixels as the device's own, one to one, with its top-left corner at device pixel
  // (DeviceX, DeviceY), the surface's (0, 0) being device pixel (0, 0): opaque ones copied,
  // premultiplied ones drawn over. At a ratio of 1, CopyPixels or BlendPixels.
  virtual void DrawDevicePixels(int DeviceX, int DeviceY, const TPixelView& Source) = 0;
  // One line of text without background, its top at Y (the peer adds the ascent), clipped to the
  // current clip. Line breaking, alignment and the background are portable (DrawTextW).
  virtual void DrawTextLine(int X, int Y, const String& Line, const TFontData& Font, TColor Rgb) = 0;

  // Save and Restore bracket a change of the clip.
  virtual void Save() = 0;
  virtual void Restore() = 0;
  virtual void IntersectClip(const TRect& R) = 0;
};

// Brackets a change of a canvas's clip: saves it, narrows it to R when asked, and gives it back
// on every way out.
class TRecorte {
public:
  TRecorte(ICanvasPeer& Canvas, const TRect& R, bool Recortar = true) : FCanvas(Canvas) {
    FCanvas.Save();
    if (Recortar) FCanvas.IntersectClip(R);
  }
  ~TRecorte() { FCanvas.Restore(); }
  TRecorte(const TRecorte&) = delete;
  TRecorte& operator=(const TRecorte&) = delete;

private:
  ICanvasPeer& FCanvas;
};

// A canvas on Pixels; it draws at once and holds no reference beyond its life. Raises
// EInvalidGraphicOperation when the storage cannot be drawn on.
std::unique_ptr<ICanvasPeer> CreateBitmapCanvasPeer(IPixelStorage& Pixels);

// ---------------------------------------------------------------------------------------------
// Fonts and colours of the window system.

TFontMetrics FontMetrics(const TFontData& Font);
int TextWidth(const TFontData& Font, const String& Text);
// Red, green and blue (as a TColor) of system colour Index, the low byte of a system TColor;
// unknown indexes are black.
TColor SystemColorToRGB(int Index);
