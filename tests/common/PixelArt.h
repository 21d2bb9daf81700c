// Small images as text, one character per pixel and one line per row, so that a test states the
// picture it expects and a failure shows both pictures side by side.
#pragma once

#include "platform/gui/GraphicsPeer.h"

#include <QImage>
#include <map>
#include <string>
#include <vector>

// Colours without their alpha byte, as 0xRRGGBB.
inline QRgb Rgb(const QImage& Imagem, int X, int Y) {
  return Imagem.pixel(X, Y) & 0xFFFFFF;
}
inline QRgb Rgb(const TPixelView& Pixels, int X, int Y) {
  return Pixels.Row(Y)[X] & 0xFFFFFF;
}

// Each pixel becomes the character its colour has in Legenda, or '?' for any other colour.
template <class TImagem>
std::string Arte(const TImagem& Imagem, int Largura, int Altura, const std::map<QRgb, char>& Legenda) {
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
inline std::string Arte(const QImage& Imagem, const std::map<QRgb, char>& Legenda) {
  return Arte(Imagem, Imagem.width(), Imagem.height(), Legenda);
}
inline std::string Arte(const TPixelView& Pixels, const std::map<QRgb, char>& Legenda) {
  return Arte(Pixels, Pixels.Width, Pixels.Height, Legenda);
}

inline std::string Arte(const std::vector<std::string>& Linhas) {
  std::string texto;
  for (const std::string& linha : Linhas) texto += '\n' + linha;
  return texto;
}
