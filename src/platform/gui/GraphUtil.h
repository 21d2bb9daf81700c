// The pixel work every backend shares, on plain pixel views: one routine for each rule, in integer
// arithmetic only, so that every build (x87 or SSE, any compiler) gives the same bytes. Used by the
// canvas (shapes, stretches), bitmaps (resizing, copies), picture decoding (composing over white)
// and by canvas peers that draw on pixels themselves.
#pragma once

#include "platform/gui/GraphicsPeer.h"

#include <cstdint>
#include <vector>

// The pixel of a resolved colour (no system colour): 0xFFRRGGBB.
constexpr std::uint32_t ColorToPixel(TColor Rgb) {
  return 0xFF000000u | (Rgb & 0xFFu) << 16 | (Rgb & 0xFF00u) | (Rgb >> 16 & 0xFFu);
}

// Pixels on the heap, for a result that is put on a surface at once. Raises std::bad_alloc when
// the memory is refused.
class TPixelBuffer {
public:
  TPixelBuffer() = default;
  TPixelBuffer(int Width, int Height, TPixelFormat Format, std::uint32_t Fill = 0);
  const TPixelView& View() const { return FView; }

private:
  std::vector<std::uint32_t> FBits;
  TPixelView FView;
};

// The block R of Pixels, sharing its memory; R lies inside Pixels.
TPixelView PixelBlock(const TPixelView& Pixels, const TRect& R);

// The pixels of R (clipped to Target) set to Rgb, a resolved colour.
void FillPixels(const TPixelView& Target, const TRect& R, TColor Rgb);
// A plain copy of Source with its top-left corner at (X, Y), clipped to Target.
void CopyPixels(const TPixelView& Target, int X, int Y, const TPixelView& Source);
// Premultiplied Source drawn over Target (source-over) at (X, Y), clipped to Target.
void BlendPixels(const TPixelView& Target, int X, int Y, const TPixelView& Source);

// Row Y of the ellipse inscribed in R: the pixels [X0, X1) whose centres lie inside it, mirrored
// about the middle of R, so every ellipse is exactly symmetric. False when the row has none.
struct TSpan {
  int X0 = 0;
  int X1 = 0;
};
bool EllipseSpan(const TRect& R, int Y, TSpan& Span);

// Samples per pixel along each axis in SmoothEllipse: rectangles are given in these units.
constexpr int SmoothSamples = 8;

// An antialiased ellipse for surfaces finer than the canvas's own pixels. Outer and Inner are in
// sample units (SmoothSamples per pixel of Target, Target's pixel (0, 0) from sample (0, 0));
// each pixel is made premultiplied from its SmoothSamples x SmoothSamples samples: those inside
// the ellipse inscribed in Inner take Brush when Filled, those inside Outer's but not Inner's take
// Pen; the rest stay transparent. Target starts transparent. Without an outline (no Pen), pass
// Inner equal to Outer.
void SmoothEllipse(const TPixelView& Target, const TRect& Outer, const TRect& Inner, TColor Pen, TColor Brush,
                   bool Filled);

// The ordinary stretch of Source to Width x Height: destination pixel (x, y) takes the source
// pixel under its centre. Only the part Part of the destination is made, into Target (Part's size).
void StretchNearest(const TPixelView& Source, int Width, int Height, const TRect& Part, const TPixelView& Target);

// The halftone stretch of opaque Source to Width x Height, one axis after the other: along an axis
// that shrinks (or keeps its length), every destination pixel is the average of the source pixels
// it covers, with exact integer weights (source pixel j and destination pixel i of lengths S and D
// overlap on [j*D, (j+1)*D) ^ [i*S, (i+1)*S)); along an axis that grows, a linear interpolation
// between source pixel centres with 8-bit fractions, held at the edges. The first pass keeps values
// x 256, the second rounds to nearest. Only the part Part of the destination is made, into Target
// (Part's size); large pictures are shared out among the processors.
void StretchHalftone(const TPixelView& Source, int Width, int Height, const TRect& Part, const TPixelView& Target);

// Source turned as the EXIF orientation Orientation (2..8) says, into Target: Source's size for
// 2..4, its width and height swapped for 5..8 (turned a quarter). Each pixel is moved, none
// changed: 2 mirrors left to right, 3 turns half round, 4 mirrors top to bottom, 5 transposes
// (mirrors about the main diagonal), 6 turns a quarter clockwise, 7 transposes about the other
// diagonal, 8 turns a quarter anticlockwise.
void ApplyOrientation(const TPixelView& Source, int Orientation, const TPixelView& Target);

// Premultiplied pixels composed over white in place (c + 255 - alpha per channel); they are
// opaque afterwards.
void ComposeOnWhite(TPixelView& Pixels);
