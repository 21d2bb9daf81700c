// The drawing model's pixel rules on bitmaps, the same on every build: shapes, fills, copies and
// the stretches, text laid out in lines, pens, brushes, bitmaps and the picture container.
#include "common/TelaDeDesenho.h"
#include "platform/gui/GraphUtil.h"
#include "platform/gui/Graphics.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace {

// Switches the pen and brush on or off by style alone; their colours stay as they were.
void Estilos(TCanvas* Canvas, bool Caneta, bool Pincel) {
  Canvas->Pen()->SetStyle(Caneta ? TPenStyle::psSolid : TPenStyle::psClear);
  Canvas->Brush()->SetStyle(Pincel ? TBrushStyle::bsSolid : TBrushStyle::bsClear);
}

// Source pictures whose every pixel differs from its neighbours: opaque colours drawn from a
// generator seeded with Semente, row by row.
std::unique_ptr<TBitmap> Aleatoria(int Largura, int Altura, unsigned Semente) {
  // The standard fixes the sequence of mt19937 for a given seed, so a failure repeats with the
  // same pixels.
  std::mt19937 gerador(Semente);
  std::unique_ptr<IPixelStorage> pixels = CreatePixelStorage(Largura, Altura, TPixelFormat::pfOpaque);
  const TPixelView vista = pixels->View();
  for (int y = 0; y < Altura; ++y)
    for (int x = 0; x < Largura; ++x) vista.Row(y)[x] = 0xFF000000u | (gerador() & 0xFFFFFF);
  auto bitmap = std::make_unique<TBitmap>();
  // The bitmap takes over the storage here. The view above points into it and is not used after
  // the move.
  bitmap->AdoptPixels(std::move(pixels));
  return bitmap;
}

// Takes one byte of a 0xRRGGBB colour, counting from the lowest: index 0 is blue, 1 green, 2 red.
// For 0x123456, index 2 gives 0x12.
int Canal(std::uint32_t Cor, int Indice) {
  return int(Cor >> (8 * Indice) & 0xFF);
}

// The grey level of a colour, as the eye weighs red, green and blue.
int Cinza(std::uint32_t Cor) {
  // The weights add up to 32, so white stays 255 and black 0; pure red gives 255 * 11 / 32 = 87.
  return (Canal(Cor, 2) * 11 + Canal(Cor, 1) * 16 + Canal(Cor, 0) * 5) / 32;
}

struct CasoRetangulo {
  const char* Nome;
  bool Caneta;
  bool Pincel;
  // One string per row of the 8 x 6 bitmap, top row first, one character per pixel.
  std::vector<std::string> Esperado;
};

TEST(TCanvas, RectangleFollowsThePlatformPixelRules) {
  const CasoRetangulo casos[] = {
      {"pen and brush", true, true, {"........", ".RRRRR..", ".RBBBR..", ".RBBBR..", ".RRRRR..", "........"}},
      // With a clear pen the fill is one pixel narrower and shorter: the last column and row stay.
      {"clear pen", false, true, {"........", ".BBBB...", ".BBBB...", ".BBBB...", "........", "........"}},
      {"clear brush", true, false, {"........", ".RRRRR..", ".R...R..", ".R...R..", ".RRRRR..", "........"}},
      {"clear pen and brush", false, false, {"........", "........", "........", "........", "........", "........"}},
  };
  for (const auto& caso : casos) {
    auto bitmap = Tela(8, 6);
    Estilos(bitmap->Canvas(), caso.Caneta, caso.Pincel);
    // The right and bottom coordinates are excluded: with a pen the shape covers columns 1 to 5
    // and rows 1 to 4, with a clear pen columns 1 to 4 and rows 1 to 3.
    bitmap->Canvas()->Rectangle(1, 1, 6, 5);
    EXPECT_EQ(Arte(bitmap->Pixels(), Legenda), Arte(caso.Esperado)) << caso.Nome;
  }
}

TEST(TCanvas, RectangleWithInvertedCornersDrawsTheSameRectangle) {
  auto direto = Tela(8, 6);
  direto->Canvas()->Rectangle(1, 1, 6, 5);
  auto invertido = Tela(8, 6);
  invertido->Canvas()->Rectangle(6, 5, 1, 1);
  EXPECT_EQ(Arte(invertido->Pixels(), Legenda), Arte(direto->Pixels(), Legenda));
}

TEST(TCanvas, FillRectExcludesTheRightAndBottomEdges) {
  struct Caso {
    TRect R;
    bool Pincel;
    std::vector<std::string> Esperado;
  };
  // The expected picture wherever nothing may be painted: every pixel keeps the background.
  const std::vector<std::string> vazio = {"......", "......", "......", "......"};
  const Caso casos[] = {
      {Rect(1, 1, 4, 3), true, {"......", ".BBB..", ".BBB..", "......"}},
      {Rect(3, 0, 3, 4), true, vazio},                                       // right edge on the left edge
      {Rect(0, 2, 6, 2), true, vazio},                                       // bottom edge on the top edge
      {Rect(4, 3, 1, 1), true, vazio},                                       // inverted
      {Rect(1, 1, 4, 3), false, vazio},                                      // clear brush
      {Rect(-2, -2, 2, 1), true, {"BB....", "......", "......", "......"}},  // clipped to the bitmap
  };
  for (const auto& caso : casos) {
    auto bitmap = Tela(6, 4);
    Estilos(bitmap->Canvas(), true, caso.Pincel);
    // Rect(1, 1, 4, 3) fills columns 1 to 3 and rows 1 to 2. The clipped case starts at -2, so
    // only columns 0 and 1 of row 0 show. The pen is solid throughout, yet no outline may appear.
    bitmap->Canvas()->FillRect(caso.R);
    EXPECT_EQ(Arte(bitmap->Pixels(), Legenda), Arte(caso.Esperado))
        << caso.R.Left << "," << caso.R.Top << "," << caso.R.Right << "," << caso.R.Bottom;
  }
}

// Properties every ellipse drawn into the whole of a W x H bitmap must have.
void ConferirElipse(const TPixelView& Imagem, const char* Caso) {
  const int w = Imagem.Width;
  const int h = Imagem.Height;
  // Adds the size to each failure message, as one test calls this for several sizes. A failed
  // ASSERT below leaves only this function, so the caller still goes on to the next size.
  SCOPED_TRACE(Caso);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      ASSERT_EQ(Rgb(Imagem, x, y), Rgb(Imagem, w - 1 - x, y)) << "not mirrored left-right at " << x << "," << y;
      ASSERT_EQ(Rgb(Imagem, x, y), Rgb(Imagem, x, h - 1 - y)) << "not mirrored top-bottom at " << x << "," << y;
    }
  // Touches the middle of every side of its box and leaves the corners.
  EXPECT_EQ(Rgb(Imagem, 0, h / 2), 0xFF0000u);
  EXPECT_EQ(Rgb(Imagem, w / 2, 0), 0xFF0000u);
  EXPECT_EQ(Rgb(Imagem, 0, 0), Fundo);
  EXPECT_EQ(Rgb(Imagem, w / 2, h / 2), 0x0000FFu);
  // The outline is closed: no fill pixel touches the outside.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Only fill pixels matter here; outline and background pixels may touch either side.
      if (Rgb(Imagem, x, y) != 0x0000FF) continue;
      // Must come before the neighbours are read: it guarantees that x and y plus or minus 1 stay
      // inside the image.
      ASSERT_TRUE(x > 0 && y > 0 && x < w - 1 && y < h - 1) << "fill on the edge at " << x << "," << y;
      for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
        ASSERT_NE(Rgb(Imagem, x + dx, y + dy), Fundo) << "fill leaks at " << x << "," << y;
    }
}

TEST(TCanvas, EllipseFillsItsBoundingBoxSymmetrically) {
  // Even and odd sides, a circle, a flat ellipse and a box barely large enough to hold any fill.
  for (auto [w, h] : {std::pair{30, 22}, {20, 20}, {21, 9}, {5, 4}}) {
    auto bitmap = Tela(w, h);
    bitmap->Canvas()->Ellipse(0, 0, w, h);
    ConferirElipse(bitmap->Pixels(), (std::to_string(w) + "x" + std::to_string(h)).c_str());
  }
}

TEST(TCanvas, EllipseOfASmallBox) {
  auto bitmap = Tela(7, 7);
  // The box covers columns and rows 1 to 5, so the outline is 5 x 5 pixels and a ring of
  // background stays around it.
  bitmap->Canvas()->Ellipse(1, 1, 6, 6);
  EXPECT_EQ(Arte(bitmap->Pixels(), Legenda),
            Arte({".......", "..RRR..", ".RBBBR.", ".RBBBR.", ".RBBBR.", "..RRR..", "......."}));
  auto semCaneta = Tela(7, 7);
  Estilos(semCaneta->Canvas(), false, true);
  semCaneta->Canvas()->Ellipse(1, 1, 6, 6);  // one pixel narrower and shorter, like Rectangle
  EXPECT_EQ(Arte(semCaneta->Pixels(), Legenda),
            Arte({".......", "..BB...", ".BBBB..", ".BBBB..", "..BB...", ".......", "......."}));
}

TEST(TCanvas, ShapesLargerThanTheSurfaceCostOnlyWhatShows) {
  auto bitmap = Tela(10, 10);
  bitmap->Canvas()->Ellipse(-50000, -50000, 50000, 50000);
  // The expected rectangle is inverted, with its left of 10 beyond its right of 0: no pixel
  // differs from the fill colour.
  EXPECT_EQ(Pintado(bitmap->Pixels(), 0x0000FF), Rect(10, 10, 0, 0)) << "all of it is the interior";

  auto cortada = Tela(8, 6);
  cortada->Canvas()->Ellipse(-3, 0, 7, 6);
  auto inteira = Tela(11, 6);
  inteira->Canvas()->Ellipse(0, 0, 10, 6);
  // The cut ellipse starts at -3, so its column 0 is column 3 of the whole one. Column 7 matches
  // column 10, just past the ellipse, which is background in both.
  EXPECT_EQ(Cores(cortada->Pixels()), Cores(PixelBlock(inteira->Pixels(), Rect(3, 0, 11, 6))));

  TBitmap xadrez(2, 2);
  xadrez.Canvas()->Brush()->SetColor(clRed);
  xadrez.Canvas()->FillRect(Rect(1, 1, 2, 2));
  auto esticada = Tela(10, 10);
  // Each source pixel covers 1000000 x 1000000 target pixels. The visible columns 0 to 9 lie
  // 1000000 to 1000009 from the left edge, which is source column 1, and the rows work out the
  // same way. That one pixel was painted red above.
  esticada->Canvas()->StretchDraw(Rect(-1000000, -1000000, 1000000, 1000000), &xadrez);
  EXPECT_EQ(Pintado(esticada->Pixels(), 0xFF0000), Rect(10, 10, 0, 0)) << "the lower-right source pixel";
}

// A window's canvas on a screen of a higher pixel ratio, as a paint event lends it.
TEST(TCanvas, DrawCopiesAGraphicUnscaled) {
  TBitmap figura(2, 2);
  figura.Canvas()->Brush()->SetColor(clRed);
  // Paints the left column only; the right one keeps the white of new pixels.
  figura.Canvas()->FillRect(Rect(0, 0, 1, 2));
  auto bitmap = Tela(5, 4);
  bitmap->Canvas()->Draw(2, 1, &figura);
  // A null graphic must draw nothing and raise no error.
  bitmap->Canvas()->Draw(0, 0, nullptr);
  EXPECT_EQ(Arte(bitmap->Pixels(), Legenda), Arte({".....", "..RW.", "..RW.", "....."}));
}

TEST(TCanvas, StretchDrawPicksWholeSourcePixelsWithoutAveraging) {
  auto origem = Aleatoria(400, 300, 7);
  TBitmap destino(100, 75);
  destino.Canvas()->StretchDraw(Rect(0, 0, 100, 75), origem.get());
  const TPixelView o = origem->Pixels();
  const TPixelView d = destino.Pixels();
  // The scale is 4, and the centre of target pixel x falls at (x + 0.5) * 4 = 4x + 2. So x = 0
  // reads column 2 and x = 99 reads column 398, each colour exact because nothing is averaged.
  for (int y = 0; y < 75; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(Rgb(d, x, y), Rgb(o, 4 * x + 2, 4 * y + 2)) << x << "," << y;
  EXPECT_EQ(destino.Canvas()->StretchMode(), COLORONCOLOR);
}

TEST(TCanvas, StretchDrawEnlargesByRepeatingRowsAndColumns) {
  TBitmap figura(2, 1);
  figura.Canvas()->Brush()->SetColor(clRed);
  figura.Canvas()->FillRect(Rect(0, 0, 1, 1));
  auto bitmap = Tela(7, 3);
  SetStretchBltMode(bitmap->Canvas(), HALFTONE);  // StretchDraw does not average whatever the mode
  bitmap->Canvas()->StretchDraw(Rect(1, 1, 6, 3), &figura);
  // Two source columns spread over five: the centres fall at 0.2, 0.6, 1.0, 1.4 and 1.8, giving
  // columns 0, 0, 1, 1, 1, hence two red and three white.
  EXPECT_EQ(Arte(bitmap->Pixels(), Legenda), Arte({".......", ".RRWWW.", ".RRWWW."}));
}

TEST(StretchBlt, HalftoneAveragesTheCoveredSourceArea) {
  // 1000 x 750 into 344 x 247: every destination pixel covers fractions of source pixels.
  auto origem = Aleatoria(1000, 750, 3);
  TBitmap destino(344, 247);
  // The return value is the previous mode, which shows that a new canvas starts without averaging.
  ASSERT_EQ(SetStretchBltMode(destino.Canvas(), HALFTONE), COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(destino.Canvas(), 0, 0, 344, 247, origem->Canvas(), 0, 0, 1000, 750, SRCCOPY));
  const TPixelView o = origem->Pixels();
  const TPixelView d = destino.Pixels();
  // x87's wider intermediates may put the last pixel's far edge a hair past the source's.
  const double sx = 1000.0 / 344, sy = 750.0 / 247;
  for (int y = 0; y < 247; ++y)
    for (int x = 0; x < 344; ++x) {
      // Recomputes the average independently, in floating point: each source pixel counts by the
      // area of it that lies under the target pixel.
      double soma[3] = {0, 0, 0};
      for (int j = int(y * sy); j < std::min(750.0, std::ceil((y + 1) * sy)); ++j)
        for (int i = int(x * sx); i < std::min(1000.0, std::ceil((x + 1) * sx)); ++i) {
          // The overlap in x times the overlap in y. With sx about 2.907, target column 0 takes
          // source columns 0 and 1 whole and 0.907 of column 2.
          const double peso = (std::min((x + 1) * sx, i + 1.0) - std::max(x * sx, double(i))) *
                              (std::min((y + 1) * sy, j + 1.0) - std::max(y * sy, double(j)));
          for (int c = 0; c < 3; ++c) soma[c] += peso * Canal(Rgb(o, i, j), c);
        }
      // Rounded to nearest; the first pass keeps 8 bits more, which may move it by 1/256.
      for (int c = 0; c < 3; ++c) {
        // The weights add up to the area of one target pixel in the source, sx * sy, about 8.83
        // here, so dividing by it gives the mean.
        const double media = soma[c] / (sx * sy);
        ASSERT_NEAR(Canal(Rgb(d, x, y), c), media, 0.5 + 1.0 / 256) << x << "," << y << " channel " << c;
      }
    }
}

TEST(StretchBlt, HalftoneEnlargementInterpolatesSmoothly) {
  TBitmap origem(2, 1);
  origem.Canvas()->Brush()->SetColor(clBlack);
  origem.Canvas()->FillRect(Rect(0, 0, 1, 1));
  TBitmap destino(16, 1);
  SetStretchBltMode(destino.Canvas(), HALFTONE);
  ASSERT_TRUE(StretchBlt(destino.Canvas(), 0, 0, 16, 1, origem.Canvas(), 0, 0, 2, 1, SRCCOPY));
  // Starting at -1 lets the first value be 0 and still pass the check that values never fall.
  int anterior = -1, intermediarios = 0;
  for (int x = 0; x < 16; ++x) {
    // One channel is enough, since both source pixels are grey levels.
    const int v = Canal(Rgb(destino.Pixels(), x, 0), 1);
    EXPECT_GE(v, anterior) << x;
    anterior = v;
    // Adds 1 for a value strictly between black and white. Repeating whole pixels would leave this
    // at 0.
    intermediarios += v > 0 && v < 255;
  }
  EXPECT_GE(intermediarios, 4);
}

TEST(StretchBlt, RefusesWhatItCannotCopy) {
  auto origem = Aleatoria(4, 4, 1);
  auto destino = Tela(4, 4);
  const std::vector<std::uint32_t> antes = Cores(destino->Pixels());
  TCanvas semSuperficie;
  // A block of 4 x 4 from (1, 1) would need source column and row 4, but the last ones are 3.
  EXPECT_FALSE(StretchBlt(destino->Canvas(), 0, 0, 4, 4, origem->Canvas(), 1, 1, 4, 4, SRCCOPY));  // outside
  // A negative width asks for a mirrored copy, which is refused.
  EXPECT_FALSE(StretchBlt(destino->Canvas(), 0, 0, -4, 4, origem->Canvas(), 0, 0, 4, 4, SRCCOPY));
  EXPECT_FALSE(StretchBlt(destino->Canvas(), 0, 0, 4, 4, &semSuperficie, 0, 0, 4, 4, SRCCOPY));
  EXPECT_FALSE(BitBlt(destino->Canvas(), 0, 0, 4, 4, origem->Canvas(), 0, 0, 0x00EE0086 /* SRCPAINT */));
  // Compared after all four refusals: none may leave a partly drawn target behind.
  EXPECT_EQ(Cores(destino->Pixels()), antes);
  EXPECT_EQ(SetStretchBltMode(destino->Canvas(), 2 /* WHITEONBLACK */), 0);
}

TEST(BitBlt, CopiesABlockUnscaled) {
  auto origem = Aleatoria(6, 5, 9);
  auto destino = Tela(6, 5);
  // Target (1, 2) reads source (2, 1), and the last pixel (3, 3) reads (4, 2). So inside the block
  // the source is one column to the right and one row up, and outside it the background remains.
  ASSERT_TRUE(BitBlt(destino->Canvas(), 1, 2, 3, 2, origem->Canvas(), 2, 1, SRCCOPY));
  const TPixelView o = origem->Pixels();
  const TPixelView d = destino->Pixels();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) {
      const bool dentro = x >= 1 && x < 4 && y >= 2 && y < 4;
      EXPECT_EQ(Rgb(d, x, y), dentro ? Rgb(o, x + 1, y - 1) : Fundo) << x << "," << y;
    }
}

TEST(BitBlt, OntoItsOwnBitmapReadsThePixelsAsTheyWere) {
  auto bitmap = Aleatoria(6, 1, 5);
  const std::vector<std::uint32_t> antes = Cores(bitmap->Pixels());
  // Source and target overlap, shifted by one column. Copying in place from left to right would
  // spread pixel 0 over the whole row; here column 5 must receive the old column 4.
  ASSERT_TRUE(BitBlt(bitmap->Canvas(), 1, 0, 5, 1, bitmap->Canvas(), 0, 0, SRCCOPY));
  for (int x = 1; x < 6; ++x) EXPECT_EQ(Rgb(bitmap->Pixels(), x, 0), antes[std::size_t(x - 1)]) << x;
}

TEST(DrawTextW, MeasuringBreaksAtBlanksAndOnlySetsTheHeight) {
  TBitmap bitmap(200, 100);
  TCanvas* canvas = bitmap.Canvas();
  const String texto = u"(Erro ao carregar imagem)";
  const int linha = canvas->TextHeight(texto);
  const int largura = canvas->TextWidth(texto);

  TRect largo(0, 0, largura + 10, 0);
  EXPECT_EQ(DrawTextW(canvas, texto, largo, DT_CALCRECT | DT_WORDBREAK | DT_CENTER), linha);
  // Only the bottom changes. The width stays 10 pixels more than the text needs.
  EXPECT_EQ(largo, Rect(0, 0, largura + 10, linha));

  // Exactly as wide as the last two words, so the text has to break once and what remains fits on
  // the second line.
  TRect estreito(0, 0, canvas->TextWidth(u"carregar imagem)"), 0);
  EXPECT_EQ(DrawTextW(canvas, texto, estreito, DT_CALCRECT | DT_WORDBREAK | DT_CENTER), 2 * linha);
  EXPECT_EQ(estreito.Bottom, 2 * linha);

  // A word wider than the rectangle keeps a line of its own and widens the rectangle.
  TRect minusculo(0, 0, 5, 0);
  EXPECT_EQ(DrawTextW(canvas, u"Carregando", minusculo, DT_CALCRECT | DT_WORDBREAK), linha);
  EXPECT_EQ(minusculo.Width(), canvas->TextWidth(u"Carregando"));
  // The legend names white alone, so any other colour would show up as a question mark.
  EXPECT_EQ(Arte(bitmap.Pixels(), {{0xFFFFFF, '.'}}).find('?'), std::string::npos) << "measuring drew";
}

TEST(DrawTextW, DrawsCentredLinesOverTheBrushColour) {
  auto bitmap = Tela(120, 60);
  TCanvas* canvas = bitmap->Canvas();
  // The brush supplies the colour behind the characters. It differs from the bitmap's background,
  // which lets the next check measure the painted box.
  canvas->Brush()->SetColor(clWhite);
  SetTextColor(canvas, clBlack);
  const String texto = u"Download Abortado";
  const int linha = canvas->TextHeight(texto);
  const int larguraTexto = canvas->TextWidth(texto);
  TRect r(0, 10, 120, 60);
  EXPECT_EQ(DrawTextW(canvas, texto, r, DT_WORDBREAK | DT_CENTER), linha);

  // The white behind the characters is exactly the line's extent, centred, from the top.
  const int x0 = (120 - larguraTexto) / 2;
  // The halving rounds down: a text 101 pixels wide would start at (120 - 101) / 2 = 9. The
  // rectangle's 50 rows are not filled, only the one line.
  EXPECT_EQ(Pintado(bitmap->Pixels(), Fundo), Rect(x0, 10, x0 + larguraTexto, 10 + linha));
  int escuros = 0;
  // Counts nearly black pixels rather than exact black, since glyph edges may be smoothed into the
  // white.
  for (int y = 10; y < 10 + linha; ++y)
    for (int x = x0; x < x0 + larguraTexto; ++x) escuros += Cinza(Rgb(bitmap->Pixels(), x, y)) < 64;
  EXPECT_GT(escuros, 20) << "no text in the text colour";

  // With a clear brush only the glyphs are drawn.
  auto semFundo = Tela(120, 60);
  semFundo->Canvas()->Brush()->SetStyle(TBrushStyle::bsClear);
  SetTextColor(semFundo->Canvas(), clBlack);
  TRect r2(0, 10, 120, 60);
  DrawTextW(semFundo->Canvas(), texto, r2, DT_WORDBREAK | DT_CENTER);
  // Black text mixed with a background that is not white cannot give pure white, so a white pixel
  // would mean the line's box was filled.
  for (int y = 10; y < 10 + linha; ++y)
    for (int x = x0; x < x0 + larguraTexto; ++x) ASSERT_NE(Rgb(semFundo->Pixels(), x, y), 0xFFFFFFu) << x << "," << y;
}

TEST(DrawTextW, TextColourFollowsTheFontUntilSetAndAgainAfterAFontChange) {
  TCanvas canvas;
  canvas.Font()->SetColor(clRed);
  EXPECT_EQ(canvas.TextColor(), clRed);
  // Returns the colour in force before the call, which was still the font's own.
  EXPECT_EQ(SetTextColor(&canvas, clBlue), clRed);
  EXPECT_EQ(canvas.TextColor(), clBlue);
  // Changing the height alone is enough to drop the colour set above; the font's red comes back.
  canvas.Font()->SetHeight(-20);
  EXPECT_EQ(canvas.TextColor(), clRed);
}

TEST(TCanvas, WithoutASurfaceDrawingIsAnError) {
  TCanvas canvas;
  EXPECT_THROW(canvas.FillRect(Rect(0, 0, 2, 2)), EInvalidGraphicOperation);
  // A bitmap without a size has a canvas but no pixels, so drawing on it fails just as on a bare
  // canvas.
  TBitmap vazio;
  EXPECT_THROW(vazio.Canvas()->Rectangle(0, 0, 2, 2), EInvalidGraphicOperation);
  EXPECT_GT(canvas.TextWidth(u"abc"), 0);  // measuring needs no surface
}

// Counts change notifications and ignores the sender, so one counter can serve several objects and
// its total runs on between them.
struct Contador {
  int Vezes = 0;
  void Mudou(TObject*) { ++Vezes; }
};

TEST(PenAndBrush, CopySettingsAndReportEveryChange) {
  Contador c;
  TPen caneta;
  caneta.SetOnChange(TNotifyEvent(&c, &Contador::Mudou));
  caneta.SetColor(clBlack);  // unchanged
  EXPECT_EQ(c.Vezes, 0);
  TPen outra;
  outra.SetColor(clRed);
  outra.SetWidth(3);
  outra.SetStyle(TPenStyle::psClear);
  // Three settings differ, but copying them together is reported as one change.
  caneta.Assign(outra);
  EXPECT_EQ(c.Vezes, 1);
  EXPECT_EQ(caneta.Color(), clRed);
  EXPECT_EQ(caneta.Width(), 3);
  EXPECT_EQ(caneta.Style(), TPenStyle::psClear);
  // A negative width is ignored and the 3 is kept.
  caneta.SetWidth(-1);
  EXPECT_EQ(caneta.Width(), 3);

  TBrush pincel;
  pincel.SetOnChange(TNotifyEvent(&c, &Contador::Mudou));
  pincel.SetStyle(TBrushStyle::bsClear);
  pincel.SetColor(clGreen);
  // One from the pen's Assign, one for the brush's style and one for its colour; the refused width
  // therefore reported nothing.
  EXPECT_EQ(c.Vezes, 3);
  EXPECT_EQ(pincel.Style(), TBrushStyle::bsClear);  // a colour does not make a clear brush solid
  TCanvas canvas;
  canvas.SetBrush(pincel);
  EXPECT_EQ(canvas.Brush()->Color(), clGreen);
  // The canvas copies the settings into its own brush and does not hold on to the caller's, which
  // may go away first.
  EXPECT_NE(canvas.Brush(), &pincel);
}

TEST(TBitmap, NewPixelsAreWhiteAndResizingKeepsTheRest) {
  TBitmap bitmap;
  EXPECT_TRUE(bitmap.Empty());
  bitmap.SetWidth(3);  // a width alone makes no pixels, but is kept
  bitmap.SetHeight(2);
  ASSERT_EQ(bitmap.Width(), 3);
  ASSERT_EQ(bitmap.Height(), 2);
  EXPECT_EQ(Arte(bitmap.Pixels(), Legenda), Arte({"WWW", "WWW"}));
  bitmap.Canvas()->Brush()->SetColor(clRed);
  bitmap.Canvas()->FillRect(Rect(0, 0, 3, 2));
  bitmap.SetSize(4, 3);
  // The old 3 x 2 pixels stay at the top left; the new column and row come out white.
  EXPECT_EQ(Arte(bitmap.Pixels(), Legenda), Arte({"RRRW", "RRRW", "WWWW"}));
  // Pixels the system cannot give are an error, not an empty bitmap of that size.
  EXPECT_THROW(bitmap.SetSize(200000000, 2), EOutOfResources);
  // After the throw, the size and the pixels must both be as they were before the call.
  EXPECT_EQ(bitmap.Width(), 4);
  EXPECT_EQ(Arte(bitmap.Pixels(), Legenda), Arte({"RRRW", "RRRW", "WWWW"}));
}

// A graphic that needs no real file: loading only sets a flag, which changes its size from 0 x 0
// to 7 x 3. The test can thus use paths that do not exist and tell from the width whether loading
// took place.
class TFiguraDeTeste : public TGraphic {
public:
  int Width() const override { return FLido ? 7 : 0; }
  int Height() const override { return FLido ? 3 : 0; }
  std::unique_ptr<TGraphic> Clone() const override {
    auto copia = std::make_unique<TFiguraDeTeste>();
    // Without the flag a copy would report 0 x 0, as if nothing had been loaded.
    copia->FLido = FLido;
    return copia;
  }
  void LoadFromFile(const String&) override { FLido = true; }

protected:
  // Fills whatever rectangle it is given, and leaves the canvas's brush red afterwards.
  void Draw(TCanvas* ACanvas, const TRect& R) override {
    ACanvas->Brush()->SetColor(clRed);
    ACanvas->FillRect(R);
  }

private:
  bool FLido = false;
};

TEST(TPicture, LoadsByExtensionAndHoldsCopies) {
  Contador c;
  TPicture picture;
  picture.SetOnChange(TNotifyEvent(&c, &Contador::Mudou));
  // No format is registered for this extension, and the next name has none at all; both fail and
  // leave the picture without a graphic.
  EXPECT_THROW(picture.LoadFromFile(u"/nada/retrato.gif"), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromFile(u"/nada/semextensao"), EInvalidGraphic);
  EXPECT_EQ(picture.Graphic(), nullptr);

  // Registered as TST, loaded as Tst and removed as tst: the case of an extension does not matter.
  TPicture::RegisterFileFormat(u"TST", u"Teste", [] { return std::make_unique<TFiguraDeTeste>(); });
  picture.LoadFromFile(u"/nada/retrato.Tst");
  // The list of formats is shared by all pictures, so the entry is removed before an ASSERT can
  // leave the test.
  TPicture::UnregisterFileFormat(u"tst");
  ASSERT_NE(dynamic_cast<TFiguraDeTeste*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 7);
  // Only the successful load counts; the two failed ones reported no change.
  EXPECT_EQ(c.Vezes, 1);

  auto bitmap = Tela(8, 4);
  bitmap->Canvas()->Draw(1, 1, picture.Graphic());
  // Drawn at (1, 1) in its own 7 x 3 size, it fills columns 1 to 7 and rows 1 to 3.
  EXPECT_EQ(Arte(bitmap->Pixels(), Legenda), Arte({"........", ".RRRRRRR", ".RRRRRRR", ".RRRRRRR"}));

  TBitmap fonte(2, 2);
  picture.SetGraphic(&fonte);
  EXPECT_NE(picture.Graphic(), &fonte);
  EXPECT_EQ(picture.Width(), 2);
  picture.Bitmap()->SetSize(5, 5);  // the held bitmap reports its own changes
  // The load, SetGraphic and the resize make three. The caller's bitmap keeps its width of 2, as
  // only the picture's copy was resized.
  EXPECT_EQ(c.Vezes, 3);
  EXPECT_EQ(fonte.Width(), 2);
}

}  // namespace
