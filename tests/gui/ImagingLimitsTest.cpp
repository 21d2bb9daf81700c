// The limits of decoding, the same on every build: the size a declared picture is decoded at,
// and a file too large for any picture.
#include "platform/gui/Imaging.h"

#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

// The size a declared picture is decoded at: its own within the limit, halved until it fits
// where the reader can reduce and the source is at most four times the limit, refused otherwise,
// whatever a header declares.
TEST(DecodedSize, KeepsReducesOrRefusesADeclaredSize) {
  struct TCaso {
    TPoint Declarado;
    bool PodeReduzir;
    TPoint Esperado;
  };
  const TCaso casos[] = {
      {{5000, 5000}, false, {5000, 5000}},
      {{6000, 6000}, true, {3000, 3000}},
      {{6001, 5999}, true, {3001, 3000}},
      {{6000, 6000}, false, {}},
      {{16384, 8192}, true, {8192, 4096}},
      {{16385, 8192}, true, {}},
      {{1, 50'000'000}, true, {1, 25'000'000}},
      {{INT_MAX, INT_MAX}, true, {}},
      {{0, 10}, true, {}},
      {{-5, 10}, true, {}},
  };
  for (const TCaso& caso : casos)
    EXPECT_EQ(DecodedSize(caso.Declarado, caso.PodeReduzir), caso.Esperado)
        << caso.Declarado.X << "x" << caso.Declarado.Y;
}

// A file larger than any picture that could be decoded is refused without being read (a sparse
// file: its size costs no disk).
TEST(TDecodedImage, RefusesAFileTooLargeForAnyPictureBeforeReadingIt) {
  const std::filesystem::path caminho =
      std::filesystem::temp_directory_path() / ("enorme-" + std::to_string(std::random_device()()) + ".png");
  { std::ofstream(caminho, std::ios::binary) << "\x89PNG\r\n\x1a\n"; }
  std::filesystem::resize_file(caminho, std::uintmax_t(MaxReducedSourceBytes) + 1);
  TDecodedImage imagem(TImageFormat::ifPng);
  EXPECT_THROW(imagem.LoadFromFile(String(caminho.u16string())), EPictureTooLarge);
  EXPECT_TRUE(imagem.Empty());
  std::filesystem::remove(caminho);
}

}  // namespace
