#include "platform/gui/GraphUtil.h"

#include "common/ArtePixels.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

// A picture given row by row as 0xRRGGBB values.
TPixelBuffer Figura(int Largura, const std::vector<std::uint32_t>& Cores) {
  TPixelBuffer pixels(Largura, int(Cores.size()) / Largura, TPixelFormat::pfOpaque);
  for (std::size_t i = 0; i < Cores.size(); ++i) pixels.View().Bits[i] = 0xFF000000u | Cores[i];
  return pixels;
}

TPixelBuffer Meio(const TPixelView& Origem, int Largura, int Altura, const TRect& Parte) {
  TPixelBuffer destino(Parte.Width(), Parte.Height(), TPixelFormat::pfOpaque);
  StretchHalftone(Origem, Largura, Altura, Parte, destino.View());
  return destino;
}

TPixelBuffer Meio(const TPixelView& Origem, int Largura, int Altura) {
  return Meio(Origem, Largura, Altura, Rect(0, 0, Largura, Altura));
}

TPixelBuffer Aleatoria(int Largura, int Altura) {  // the same pixels on every platform
  std::mt19937 gerador(3);
  std::vector<std::uint32_t> cores(std::size_t(Largura) * std::size_t(Altura));
  for (std::uint32_t& cor : cores) cor = gerador() & 0xFFFFFF;
  return Figura(Largura, cores);
}

// The values every build must give: shrinking averages with exact weights, rounded to nearest;
// growing interpolates between pixel centres in 1/256 steps and holds the edge pixels.
TEST(StretchHalftone, GivesTheseExactValues) {
  struct Caso {
    const char* Nome;
    int Largura;
    std::vector<std::uint32_t> Origem;
    int LarguraDestino, AlturaDestino;
    std::vector<std::uint32_t> Esperado;
  };
  const Caso casos[] = {
      {"4x1 to 2x1: pairs, halves rounded up", 4, {0x00FF0A, 0xFF0015, 0x0A0A0A, 0x0B0B0C}, 2, 1, {0x808010, 0x0B0B0B}},
      {"3x1 to 2x1: weights 2 and 1", 3, {0x6401FF, 0xC802FF, 0x3300FF}, 2, 1, {0x8501FF, 0x6501FF}},
      {"1x3 to 1x2: the same down a column", 1, {0x6401FF, 0xC802FF, 0x3300FF}, 1, 2, {0x8501FF, 0x6501FF}},
      {"2x1 to 16x1: black to white",
       2,
       {0x000000, 0xFFFFFF},
       16,
       1,
       {0x000000, 0x000000, 0x000000, 0x000000, 0x101010, 0x303030, 0x505050, 0x707070, 0x8F8F8F, 0xAFAFAF, 0xCFCFCF,
        0xEFEFEF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
      {"1x1 to 3x2: one pixel everywhere",
       1,
       {0x123456},
       3,
       2,
       {0x123456, 0x123456, 0x123456, 0x123456, 0x123456, 0x123456}},
  };
  for (const Caso& caso : casos) {
    const TPixelBuffer origem = Figura(caso.Largura, caso.Origem);
    EXPECT_EQ(Cores(Meio(origem.View(), caso.LarguraDestino, caso.AlturaDestino).View()), caso.Esperado) << caso.Nome;
  }
  const TPixelBuffer foto = Aleatoria(1000, 750);
  EXPECT_EQ(Fnv1a(Cores(Meio(foto.View(), 344, 247).View())), 2703861701838232501u) << "1000x750 to 344x247";
  EXPECT_EQ(Fnv1a(Cores(Meio(foto.View(), 1500, 500).View())), 7286338613368273386u) << "1000x750 to 1500x500";
  const TPixelBuffer fita = Aleatoria(3, 70000);  // rows beyond the 32-bit sums
  EXPECT_EQ(Fnv1a(Cores(Meio(fita.View(), 7, 5).View())), 11672448600763750369u) << "3x70000 to 7x5";
  EXPECT_EQ(Fnv1a(Cores(Meio(fita.View(), 2, 9).View())), 2258171371758038195u) << "3x70000 to 2x9";
}

TEST(StretchHalftone, APartIsTheSameAsThatPartOfTheWhole) {
  const TPixelBuffer foto = Aleatoria(300, 200);
  for (auto [w, h] : {std::pair{97, 61}, {450, 130}}) {
    const TPixelBuffer todo = Meio(foto.View(), w, h);
    const TRect parte(13, 7, w - 20, h - 5);
    EXPECT_EQ(Cores(Meio(foto.View(), w, h, parte).View()), Cores(PixelBlock(todo.View(), parte))) << w << "x" << h;
  }
}

// A picture this large is shared out among the processors in bands of rows; made a few rows at a
// time, each part alone, it must come out the same.
TEST(StretchHalftone, ALargePictureComesOutTheSameInBandsAsInSmallParts) {
  const TPixelBuffer foto = Aleatoria(2000, 1500);
  const TPixelBuffer todo = Meio(foto.View(), 344, 247);
  for (int y = 0; y < 247; y += 13) {
    const TRect faixa(0, y, 344, std::min(247, y + 13));
    ASSERT_EQ(Cores(Meio(foto.View(), 344, 247, faixa).View()), Cores(PixelBlock(todo.View(), faixa))) << y;
  }
}

TEST(EllipseSpan, IsExactFarFromTheOrigin) {
  const TRect enorme(-1000000000, -1000000000, 1000000000, 1000000000);
  TSpan faixa;
  ASSERT_TRUE(EllipseSpan(enorme, 0, faixa));
  EXPECT_EQ(faixa.X0, -1000000000) << "the middle row reaches both sides";
  EXPECT_EQ(faixa.X1, 1000000000);
  // The top row: centres (x + 0.5, top + 0.5) with (2x + 1)^2 <= 2 * 2e9 - 1.
  ASSERT_TRUE(EllipseSpan(enorme, enorme.Top, faixa));
  EXPECT_EQ(faixa.X0, -31623);
  EXPECT_EQ(faixa.X1, 31623);
  EXPECT_FALSE(EllipseSpan(enorme, enorme.Bottom, faixa));
  EXPECT_FALSE(EllipseSpan(TRect(0, 0, 0, 5), 2, faixa)) << "an empty box";
}

// A smooth disc covers the area of its circle, is symmetric both ways, opaque inside and
// transparent outside, with partial coverage only on its rim; the outline ring takes the pen.
TEST(SmoothEllipse, CoversTheCirclesAreaSymmetricallyWithSoftEdgesOnly) {
  constexpr int d = 64;  // pixels
  const TRect caixa(0, 0, d * SmoothSamples, d * SmoothSamples);
  TPixelBuffer disco(d, d, TPixelFormat::pfPremultiplied);
  SmoothEllipse(disco.View(), caixa, caixa, 0xFF0000, 0x0000FF, true);
  double area = 0;
  for (int y = 0; y < d; ++y)
    for (int x = 0; x < d; ++x) {
      const std::uint32_t p = disco.View().Row(y)[x];
      ASSERT_EQ(p, disco.View().Row(y)[d - 1 - x]) << x << "," << y;
      ASSERT_EQ(p, disco.View().Row(d - 1 - y)[x]) << x << "," << y;
      const double r = std::hypot(x + 0.5 - d / 2.0, y + 0.5 - d / 2.0);
      if (r < d / 2.0 - 1) {
        ASSERT_EQ(p, 0xFFFF0000u) << "inside, brush only: " << x << "," << y;
      }
      if (r > d / 2.0 + 1) {
        ASSERT_EQ(p, 0u) << "outside: " << x << "," << y;
      }
      area += (p >> 24) / 255.0;
    }
  EXPECT_NEAR(area, 3.14159265 * 32 * 32, 0.003 * 3.14159265 * 32 * 32);

  TPixelBuffer anel(d, d, TPixelFormat::pfPremultiplied);
  TRect dentro = caixa;
  InflateRect(dentro, -2 * SmoothSamples, -2 * SmoothSamples);  // a two-pixel outline
  SmoothEllipse(anel.View(), caixa, dentro, 0xFF0000, 0x0000FF, false);
  const std::uint32_t borda = anel.View().Row(d / 2)[0];
  EXPECT_GT(borda >> 24, 0u);
  EXPECT_EQ(borda & 0x00FFFF00u, 0u) << "the pen's colour alone";
  EXPECT_EQ(borda & 0xFFu, borda >> 24) << "premultiplied";
  EXPECT_EQ(anel.View().Row(d / 2)[1], 0xFF0000FFu) << "the outline, whole";
  EXPECT_EQ(anel.View().Row(d / 2)[3], 0u) << "nothing inside an unfilled outline";
  EXPECT_EQ(anel.View().Row(d / 2)[d / 2], 0u);
}

TEST(GraphUtil, BlendingComposingAndCopyingPixels) {
  // Premultiplied red at half alpha over opaque blue, and the extremes.
  TPixelBuffer fundo(3, 1, TPixelFormat::pfOpaque, 0xFF0000FF);
  TPixelBuffer fonte(3, 1, TPixelFormat::pfPremultiplied);
  const std::uint32_t f[] = {0x80400000, 0x00000000, 0xFF00FF00};
  std::copy(std::begin(f), std::end(f), fonte.View().Bits);
  BlendPixels(fundo.View(), 0, 0, fonte.View());
  EXPECT_EQ(Cores(fundo.View()), (std::vector<std::uint32_t>{0x40007F, 0x0000FF, 0x00FF00}));
  EXPECT_EQ(fundo.View().Bits[0] >> 24, 0xFFu) << "an opaque surface stays opaque";

  TPixelView sobreBranco = fonte.View();
  ComposeOnWhite(sobreBranco);
  EXPECT_EQ(Cores(sobreBranco), (std::vector<std::uint32_t>{0xBF7F7F, 0xFFFFFF, 0x00FF00}));
  EXPECT_EQ(sobreBranco.Format, TPixelFormat::pfOpaque);

  // A copy and a fill that reach past the target's edges.
  TPixelBuffer alvo(4, 3, TPixelFormat::pfOpaque, 0xFF000000);
  CopyPixels(alvo.View(), -1, 1, Figura(3, {1, 2, 3, 4, 5, 6}).View());
  FillPixels(alvo.View(), Rect(3, -5, 9, 1), 0x0000FF);
  EXPECT_EQ(Cores(alvo.View()), (std::vector<std::uint32_t>{0, 0, 0, 0xFF0000, 2, 3, 0, 0, 5, 6, 0, 0}));
}

}  // namespace
