// Pictures as PNG files, through the Windows Imaging Component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A picture of largura x altura pixels, rows from the top, 4 bytes a pixel in the order blue,
// green, red, unused (a DIB section's 32-bit form).
struct TImagemBGRX {
  int Largura = 0;
  int Altura = 0;
  std::vector<std::uint8_t> Pixels;
};

// The picture's PNG bytes (8-bit RGB, no alpha). Throws std::runtime_error when WIC fails.
std::string CodificarPng(const TImagemBGRX& Imagem);
// The picture in a PNG (or any format WIC decodes), as 32-bit pixels. Throws std::runtime_error.
TImagemBGRX DecodificarImagem(const std::string& Bytes);
