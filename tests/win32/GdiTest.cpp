// Drawing on GDI: bitmaps in DIB sections, the halftone stretch through the canvas peer (the
// values of every build), text clipped, fonts from GDI, and the system colours.
#include "common/TelaDeDesenho.h"
#include "platform/gui/GraphUtil.h"
#include "platform/gui/Graphics.h"
#include "platform/win32/gui/GraphicsWin32.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// The tests draw through GDI or through the project's canvas and then read the bitmap's memory
// directly, so a drawing and its check meet in the same pixels. Stretched colours are compared
// exactly, because the project computes them itself. Font results are mostly compared with one
// another, since their sizes depend on the fonts installed, and system colours are compared with
// what Windows reports at that moment.
TEST(GdiBitmap, PixelsAreADibSectionThatGdiAndThePortableRulesShare) {
  TBitmap bitmap(3, 2);
  const auto* pixels = dynamic_cast<const TWin32PixelStorage*>(bitmap.PixelStorage());
  ASSERT_NE(pixels, nullptr);
  DIBSECTION dib = {};
  // GetObjectW returns the full DIBSECTION size only for a bitmap that is a DIB section; any other
  // bitmap gives the smaller BITMAP.
  ASSERT_EQ(GetObjectW(pixels->Handle(), sizeof dib, &dib), int(sizeof dib));
  EXPECT_EQ(dib.dsBm.bmBitsPixel, 32);
  EXPECT_EQ(dib.dsBm.bmBits, static_cast<void*>(bitmap.Pixels().Bits));
  EXPECT_EQ(Arte(bitmap.Pixels(), Legenda), Arte({"WWW", "WWW"}));

  // What GDI draws into the DIB is what the pixels show, rows top-down.
  HDC dc = CreateCompatibleDC(nullptr);
  // The previous bitmap is put back before DeleteDC, so the storage's handle is not left selected
  // in a context that is going away.
  HGDIOBJ anterior = SelectObject(dc, pixels->Handle());
  SetPixelV(dc, 1, 1, RGB(0xFF, 0, 0));
  SelectObject(dc, anterior);
  DeleteDC(dc);
  EXPECT_EQ(Arte(bitmap.Pixels(), Legenda), Arte({"WWW", "WRW"}));

  // At 4 bytes a pixel this asks for 1,600,000,000 bytes. The failure must throw and leave the old
  // bitmap in place, as the width of 3 shows.
  EXPECT_THROW(bitmap.SetSize(200000000, 2), EOutOfResources);
  EXPECT_EQ(bitmap.Width(), 3);
}

// The halftone stretch is the portable one, not GDI's: the exact values of every build (pixels
// as 0xRRGGBB).
TEST(GdiCanvas, HalftoneStretchGivesThePortableValues) {
  struct Caso {
    std::vector<std::uint32_t> Origem;
    int Largura;
    std::vector<std::uint32_t> Esperado;
  };
  // Shrinking averages by covered area and rounds to nearest. In the first case red is (0 + 255) /
  // 2 = 127.5, giving 0x80. From 3 pixels to 2, each target covers 1.5 sources, so red is (100 +
  // 200 / 2) / 1.5 = 133.3, giving 0x85. Enlarging interpolates between pixel centres: target 4 of
  // 16 lies at 4.5 / 8 - 0.5 = 0.0625, and 255 times that is 15.9, giving 0x10. Targets before the
  // first centre keep its colour.
  const Caso casos[] = {
      {{0x00FF0A, 0xFF0015, 0x0A0A0A, 0x0B0B0C}, 2, {0x808010, 0x0B0B0B}},
      {{0x6401FF, 0xC802FF, 0x3300FF}, 2, {0x8501FF, 0x6501FF}},
      {{0x000000, 0xFFFFFF},
       16,
       {0x000000, 0x000000, 0x000000, 0x000000, 0x101010, 0x303030, 0x505050, 0x707070, 0x8F8F8F, 0xAFAFAF, 0xCFCFCF,
        0xEFEFEF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}},
  };
  for (const Caso& caso : casos) {
    const int n = int(caso.Origem.size());
    TBitmap origem(n, 1);
    for (int x = 0; x < n; ++x) {
      const std::uint32_t p = caso.Origem[std::size_t(x)];
      // A colour value holds red in its low byte, the reverse of the 0xRRGGBB in the table, so the
      // parts are taken out and packed again.
      origem.Canvas()->Brush()->SetColor(RGB(int(p >> 16), int(p >> 8), int(p)));
      origem.Canvas()->FillRect(Rect(x, 0, x + 1, 1));
    }
    TBitmap destino(caso.Largura, 1);
    // The mode belongs to the destination canvas and has to be set before the stretch.
    SetStretchBltMode(destino.Canvas(), HALFTONE);
    ASSERT_TRUE(StretchBlt(destino.Canvas(), 0, 0, caso.Largura, 1, origem.Canvas(), 0, 0, n, 1, SRCCOPY));
    std::vector<std::uint32_t> obtido;
    for (int x = 0; x < caso.Largura; ++x) obtido.push_back(Rgb(destino.Pixels(), x, 0));
    EXPECT_EQ(obtido, caso.Esperado) << n << " to " << caso.Largura;
  }
}

// Neither a line's background nor its glyphs pass the clip, which ends with the call.
TEST(GdiText, StaysInsideTheClip) {
  const String texto = u"Download Abortado";
  auto estreita = Tela(120, 60);
  estreita->Canvas()->Brush()->SetColor(clWhite);
  SetTextColor(estreita->Canvas(), clBlack);
  TRect parte(30, 10, 50, 60);
  DrawTextW(estreita->Canvas(), texto, parte, DT_SINGLELINE);
  const int linha = estreita->Canvas()->TextHeight(texto);
  // The box is 20 wide; text no wider than that would leave the clip nothing to cut.
  ASSERT_GT(estreita->Canvas()->TextWidth(texto), 20);
  // The background covers one line of text, not the box's full height down to 60.
  EXPECT_EQ(Pintado(estreita->Pixels(), Fundo), Rect(30, 10, 50, 10 + linha));
  estreita->Canvas()->Brush()->SetColor(clRed);
  // This strip lies above the text's box, so it could not be painted if the clip were still in
  // force.
  estreita->Canvas()->FillRect(Rect(0, 0, 120, 5));
  EXPECT_EQ(Rgb(estreita->Pixels(), 0, 0), 0xFF0000u) << "after the call";
}

TEST(GdiFonts, TahomaAndASubstituteForAFaceThatIsNotInstalled) {
  const TFontData tahoma;  // "Tahoma", character height 11
  EXPECT_EQ(FontFaceUsed(tahoma), u"Tahoma");
  const TFontMetrics medidas = FontMetrics(tahoma);
  // A character height leaves out the internal leading, while Height counts the whole line, so it
  // may exceed 11.
  EXPECT_GE(medidas.Height, 11);
  EXPECT_GT(medidas.Ascent, 0);
  EXPECT_LT(medidas.Ascent, medidas.Height);

  TFontData ausente;
  ausente.Name = u"Face Que Nao Existe";
  EXPECT_EQ(FontFaceUsed(ausente), u"Tahoma");
  EXPECT_EQ(FontMetrics(ausente).Height, medidas.Height);
  EXPECT_EQ(TextWidth(ausente, u"Marwen Glade"), TextWidth(tahoma, u"Marwen Glade"));

  TFontData negrito = tahoma;
  negrito.Style = fsBold;
  EXPECT_GT(TextWidth(negrito, u"Marwen Glade"), TextWidth(tahoma, u"Marwen Glade"));
  TFontData celula = tahoma;
  celula.Height = 30;  // a cell height: the line spacing itself
  EXPECT_EQ(FontMetrics(celula).Height, 30);
  EXPECT_EQ(TextWidth(tahoma, u""), 0);
}

TEST(GdiColours, SystemColoursAreTheSystems) {
  EXPECT_EQ(ColorToRGB(clBtnFace), TColor(GetSysColor(COLOR_BTNFACE)));
  EXPECT_EQ(ColorToRGB(clWindowText), TColor(GetSysColor(COLOR_WINDOWTEXT)));
  EXPECT_EQ(ColorToRGB(clMenuBar), TColor(GetSysColor(COLOR_MENUBAR)));
  // Index 25 falls in a gap among the system's colours and 200 lies past their end; both must give
  // black.
  EXPECT_EQ(ColorToRGB(clSystemColor | 25), clBlack) << "no such system colour";
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), clBlack);
}

}  // namespace
