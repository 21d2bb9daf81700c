// Screenshots as PNG through WIC: what is written reads back as the same pixels.
#include "HostPngWin32.h"

#include <gtest/gtest.h>

namespace {

TEST(PngWin32, APictureWrittenAsPngReadsBackPixelForPixel) {
  TImagemBGRX imagem;
  imagem.Largura = 3;
  imagem.Altura = 2;
  // Blue, green, red, unused: every channel apart, and the unused byte not zero.
  imagem.Pixels = {0xFF, 0, 0, 7, 0, 0xFF, 0, 7, 0, 0, 0xFF, 7, 1, 2, 3, 7, 0x80, 0x40, 0x20, 7, 0xFF, 0xFF, 0xFF, 7};
  const std::string png = CodificarPng(imagem);
  ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  const TImagemBGRX lida = DecodificarImagem(png);
  ASSERT_EQ(lida.Largura, 3);
  ASSERT_EQ(lida.Altura, 2);
  for (std::size_t i = 0; i < imagem.Pixels.size(); i += 4) {
    SCOPED_TRACE(i / 4);
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(lida.Pixels[i + c], imagem.Pixels[i + c]);
  }
}

}  // namespace
