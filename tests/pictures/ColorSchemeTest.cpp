#include "common/ImagensTeste.h"
#include "common/PixelArt.h"
#include "pictures/KELDColorScheme.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorScheme, DefaultsGiveBlackTextOnWhiteAndAGreenProgressBar) {
  const TColorScheme& padrao = ColorSchemePadrao();
  EXPECT_EQ(padrao.CorTexto(), clBlack);
  EXPECT_EQ(padrao.CorFundoStatus(), clWhite);
  EXPECT_EQ(padrao.CorProgresso(), RGB(0, 128, 0));
  // Positions are counted from 1 within the fifth block of 27 values.
  const auto* valores = reinterpret_cast<const TColor*>(&padrao);
  EXPECT_EQ(valores[4 * 27 + 2], clBlack);
  EXPECT_EQ(valores[4 * 27 + 5], clWhite);
  EXPECT_EQ(valores[4 * 27 + 23], clGreen);
}

TEST(ColorScheme, StartUpFillsTheCurrentSchemeWithACopyOfTheDefaults) {
  EXPECT_EQ(&ColorScheme(), &ColorSchemePadrao());  // drawing before start-up still has colours
  IniciarKELDColorScheme();
  EXPECT_NE(&ColorScheme(), &ColorSchemePadrao());
  EXPECT_EQ(ColorScheme(), ColorSchemePadrao());
  FinalizarKELDColorScheme();
  EXPECT_EQ(&ColorScheme(), &ColorSchemePadrao());
}

std::unique_ptr<TBitmap> Aleatoria(int Largura, int Altura) {
  auto bitmap = std::make_unique<TBitmap>();
  AssignQImage(*bitmap, ImagemAleatoria(Largura, Altura, 42));
  return bitmap;
}

// Rounded to nearest.
int MediaDoBloco(const TPixelView& Origem, int X, int Y, int Canal) {
  int soma = 0;
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) soma += int(Rgb(Origem, 4 * X + i, 4 * Y + j) >> (8 * Canal) & 0xFF);
  return (soma + 8) / 16;
}

TEST(DesenharAltaQualidade, EveryPixelIsTheAverageOfItsSourceBlock) {
  auto origem = Aleatoria(400, 300);
  TBitmap destino(110, 80);
  DesenharAltaQualidade(destino.Canvas(), Rect(5, 3, 105, 78), origem.get());

  const TPixelView o = origem->Pixels();
  const TPixelView d = destino.Pixels();
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 110; ++x) {
      const bool dentro = x >= 5 && x < 105 && y >= 3 && y < 78;
      if (!dentro) {
        ASSERT_EQ(Rgb(d, x, y), 0xFFFFFFu) << "drew outside the rectangle at " << x << "," << y;
        continue;
      }
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(int(Rgb(d, x, y) >> (8 * c) & 0xFF), MediaDoBloco(o, x - 5, y - 3, c))
            << x << "," << y << " channel " << c;
    }
  EXPECT_EQ(destino.Canvas()->StretchMode(), HALFTONE);
  EXPECT_EQ(destino.Canvas()->BrushOrigin(), Point(0, 0));

  // The ordinary stretch of the same bitmap picks single source pixels instead.
  TBitmap comum(100, 75);
  comum.Canvas()->StretchDraw(Rect(0, 0, 100, 75), origem.get());
  int iguaisAMedia = 0;
  for (int y = 0; y < 75; ++y)
    for (int x = 0; x < 100; ++x) iguaisAMedia += Rgb(comum.Pixels(), x, y) == Rgb(d, x + 5, y + 3);
  EXPECT_LT(iguaisAMedia, 10);
}

}  // namespace
