// The surface drawing tests paint on: a bitmap in a background colour that nothing draws with,
// a red pen and a blue brush, and the legend that turns its pixels into text (ArtePixels.h).
#pragma once

#include "common/ArtePixels.h"
#include "platform/gui/Graphics.h"

#include <memory>

constexpr std::uint32_t Fundo = 0xFF00FF;  // magenta, as 0xRRGGBB: pixels nothing has drawn on
inline const std::map<std::uint32_t, char> Legenda = {
    {Fundo, '.'}, {0xFF0000, 'R'}, {0x0000FF, 'B'}, {0x000000, 'K'}, {0xFFFFFF, 'W'}};

inline std::unique_ptr<TBitmap> Tela(int Largura, int Altura) {
  auto bitmap = std::make_unique<TBitmap>(Largura, Altura);
  TCanvas* canvas = bitmap->Canvas();
  canvas->Brush()->SetColor(RGB(0xFF, 0x00, 0xFF));
  canvas->FillRect(Rect(0, 0, Largura, Altura));
  canvas->Pen()->SetColor(clRed);
  canvas->Brush()->SetColor(clBlue);
  return bitmap;
}
