// The pictures as text of ArtePixels.h, also for Qt's images.
#pragma once

#include "common/ArtePixels.h"

#include <QImage>

inline QRgb Rgb(const QImage& Imagem, int X, int Y) {
  return Imagem.pixel(X, Y) & 0xFFFFFF;
}

inline std::string Arte(const QImage& Imagem, const std::map<QRgb, char>& Legenda) {
  return Arte(Imagem, Imagem.width(), Imagem.height(), Legenda);
}
