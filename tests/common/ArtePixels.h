// Small pictures as text, one character per pixel and one line per row, so that a test states the
// picture it expects and a failure shows both pictures side by side; and a checksum of a picture's
// colours, for pictures too large to state. Pixel views only: every build's tests use them.
#pragma once

#include "platform/gui/GraphicsPeer.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Colours without their alpha byte, as 0xRRGGBB.
inline std::uint32_t Rgb(const TPixelView& Pixels, int X, int Y) {
  return Pixels.Row(Y)[X] & 0xFFFFFF;
}

// Each pixel becomes the character its colour has in Legenda, or '?' for any other colour.
template <class TImagem>
std::string Arte(const TImagem& Imagem, int Largura, int Altura, const std::map<std::uint32_t, char>& Legenda) {
  std::string texto;
  for (int y = 0; y < Altura; ++y) {
    texto += '\n';
    for (int x = 0; x < Largura; ++x) {
      const auto achou = Legenda.find(Rgb(Imagem, x, y));
      texto += achou == Legenda.end() ? '?' : achou->second;
    }
  }
  return texto;
}
inline std::string Arte(const TPixelView& Pixels, const std::map<std::uint32_t, char>& Legenda) {
  return Arte(Pixels, Pixels.Width, Pixels.Height, Legenda);
}

inline std::string Arte(const std::vector<std::string>& Linhas) {
  std::string texto;
  for (const std::string& linha : Linhas) texto += '\n' + linha;
  return texto;
}

// The smallest rectangle holding every pixel whose colour is not Fundo (0xRRGGBB); empty (right
// and bottom before left and top) when there is none.
inline TRect Pintado(const TPixelView& Pixels, std::uint32_t Fundo) {
  TRect r(Pixels.Width, Pixels.Height, 0, 0);
  for (int y = 0; y < Pixels.Height; ++y)
    for (int x = 0; x < Pixels.Width; ++x)
      if (Rgb(Pixels, x, y) != Fundo)
        r = TRect(std::min(r.Left, x), std::min(r.Top, y), std::max(r.Right, x + 1), std::max(r.Bottom, y + 1));
  return r;
}

// The colours of every pixel, row by row.
inline std::vector<std::uint32_t> Cores(const TPixelView& Pixels) {
  std::vector<std::uint32_t> cores;
  for (int y = 0; y < Pixels.Height; ++y)
    for (int x = 0; x < Pixels.Width; ++x) cores.push_back(Rgb(Pixels, x, y));
  return cores;
}

// FNV-1a over each colour's blue, green and red bytes.
inline std::uint64_t Fnv1a(const std::vector<std::uint32_t>& Cores) {
  std::uint64_t h = 0xcbf29ce484222325u;
  for (std::uint32_t cor : Cores)
    for (int b = 0; b < 3; ++b) h = (h ^ (cor >> (8 * b) & 0xFF)) * 0x100000001b3u;
  return h;
}
