// The Win32 backend of drawing: pixel storage in DIB sections, canvas peers that put the portable
// pixel rules' results straight into the pixels and draw glyphs with GDI, fonts made by GDI's font
// mapper (cached per font), and the system colours.
//
// Graphics.h comes first: it names some things as the Windows headers' macros do (RGB, SRCCOPY,
// HALFTONE, DT_*), which must not be expanded inside it.
#pragma once

#include "platform/gui/Graphics.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <vector>

// 32-bit pixels in a top-down DIB section, so that GDI's glyphs and the portable rules reach the
// same memory.
class TWin32PixelStorage : public IPixelStorage {
public:
  // Raises EOutOfResources when the system refuses the pixels.
  TWin32PixelStorage(int Width, int Height, TPixelFormat Format);
  ~TWin32PixelStorage() override;
  TWin32PixelStorage(const TWin32PixelStorage&) = delete;
  TWin32PixelStorage& operator=(const TWin32PixelStorage&) = delete;

  // Waits for GDI's pending drawing first.
  TPixelView View() override;
  void MakeOpaque() override;
  HBITMAP Handle() const { return FBitmap; }

private:
  HBITMAP FBitmap = nullptr;
  TPixelView FView;
};

// A canvas peer on a surface that is both pixels and a device context over them: a DIB section
// selected into a memory DC (a bitmap's, or a window's paint buffer). Fills, copies and blends
// run the portable rules on the pixels; text is GDI's. Neither the DC nor the pixels are owned
// here; the clip is kept here and applied to both.
class TWin32CanvasPeer : public ICanvasPeer {
public:
  TWin32CanvasPeer(HDC Dc, const TPixelView& Pixels);
  ~TWin32CanvasPeer() override;
  TWin32CanvasPeer(const TWin32CanvasPeer&) = delete;
  TWin32CanvasPeer& operator=(const TWin32CanvasPeer&) = delete;

  TRect Bounds() const override;
  void FillRect(const TRect& R, TColor Rgb) override;
  void CopyPixels(int X, int Y, const TPixelView& Source) override;
  void BlendPixels(int X, int Y, const TPixelView& Source) override;
  // The surface's units are its pixels.
  double DevicePixelRatio() const override { return 1.0; }
  void DrawDevicePixels(int DeviceX, int DeviceY, const TPixelView& Source) override;
  void DrawTextLine(int X, int Y, const String& Line, const TFontData& Font, TColor Rgb) override;
  void Save() override;
  void Restore() override;
  void IntersectClip(const TRect& R) override;

private:
  // The part of the surface that the clip leaves, as a view of its own.
  TPixelView Recortada() const;

  HDC FDc;
  TPixelView FPixels;
  TRect FClip;
  std::vector<TRect> FClipsGuardados;
};

// The face GDI draws Font with: its own name when installed, else Tahoma, the system's face.
String FontFaceUsed(const TFontData& Font);
