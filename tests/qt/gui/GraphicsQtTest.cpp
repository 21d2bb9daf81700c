// The Qt backend's drawing: canvases lent by a painter on a finer surface, the system colours
// from the application's palette, and bitmaps to and from Qt's images and files.
#include "common/ImagensTeste.h"
#include "common/PixelArt.h"
#include "common/TelaDeDesenho.h"
#include "platform/gui/Graphics.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Source pictures whose every pixel differs from its neighbours.
std::unique_ptr<TBitmap> Aleatoria(int Largura, int Altura, unsigned Semente) {
  auto bitmap = std::make_unique<TBitmap>();
  AssignQImage(*bitmap, ImagemAleatoria(Largura, Altura, Semente));
  return bitmap;
}

struct TTelaFina {
  explicit TTelaFina(double Razao, int Largura, int Altura)
      : Imagem(int(std::ceil(Largura * Razao)), int(std::ceil(Altura * Razao)), QImage::Format_RGB32) {
    Imagem.fill(Fundo);
    Imagem.setDevicePixelRatio(Razao);
    Pintor = std::make_unique<QPainter>(&Imagem);
    Peer = std::make_unique<TQtCanvasPeer>(*Pintor);
    Canvas.SetPeer(Peer.get());
    Canvas.Pen()->SetColor(clRed);
    Canvas.Brush()->SetColor(clBlue);
  }
  // The device's pixels, once everything drawn has reached them.
  const QImage& Pixels() {
    Canvas.SetPeer(nullptr);
    Peer.reset();
    Pintor.reset();
    return Imagem;
  }

  QImage Imagem;
  std::unique_ptr<QPainter> Pintor;
  std::unique_ptr<TQtCanvasPeer> Peer;
  TCanvas Canvas;
};

// On a finer surface an ellipse is drawn at the device's own pixels with soft edges, over the same
// footprint, symmetric; at a ratio of 1 the canvas of a window draws what a bitmap's does.
TEST(TCanvas, OnAFinerSurfaceEllipsesAreSmoothAtTheDevicesPixels) {
  for (const double razao : {1.5, 2.0}) {
    SCOPED_TRACE(razao);
    TTelaFina tela(razao, 24, 24);
    tela.Canvas.Ellipse(2, 2, 22, 22);
    const QImage& pixels = tela.Pixels();
    const int n = pixels.width();
    int suaves = 0;
    for (int y = 0; y < n; ++y)
      for (int x = 0; x < n; ++x) {
        ASSERT_EQ(Rgb(pixels, x, y), Rgb(pixels, n - 1 - x, y)) << x << "," << y;
        ASSERT_EQ(Rgb(pixels, x, y), Rgb(pixels, x, n - 1 - y)) << x << "," << y;
        const QRgb p = Rgb(pixels, x, y);
        suaves += p != Fundo && p != 0xFF0000 && p != 0x0000FF;
      }
    EXPECT_GT(suaves, 20) << "the rim is antialiased";
    EXPECT_EQ(Rgb(pixels, n / 2, n / 2), 0x0000FFu);
    const int a = int(2 * razao), b = int(22 * razao);
    EXPECT_EQ(Pintado(QImageView(pixels), Fundo), Rect(a, a, b, b))
        << "the footprint of the box, at the device's pixels";
  }
  TTelaFina simples(1.0, 24, 24);
  simples.Canvas.Ellipse(2, 2, 22, 22);
  auto bitmap = Tela(24, 24);
  bitmap->Canvas()->Ellipse(2, 2, 22, 22);
  EXPECT_EQ(simples.Pixels().convertToFormat(QImage::Format_RGB32), BitmapToQImage(*bitmap));
}

TEST(Colors, LayoutAndSystemColoursThroughThePalette) {
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(ColorToRGB(clGreen), 0x008000u);
  EXPECT_EQ(ColorToQColor(clRed), QColor(255, 0, 0));
  EXPECT_EQ(ColorToRGB(0x12345678), 0x345678u);  // a top byte other than $FF is not a system colour

  const QPalette anterior = QApplication::palette();
  QPalette paleta = anterior;
  paleta.setColor(QPalette::Button, QColor(10, 20, 30));
  paleta.setColor(QPalette::ToolTipBase, QColor(40, 50, 60));
  paleta.setColor(QPalette::Base, QColor(70, 80, 90));
  QApplication::setPalette(paleta);
  EXPECT_EQ(ColorToQColor(clBtnFace), QColor(10, 20, 30));
  EXPECT_EQ(ColorToRGB(clInfoBk), RGB(40, 50, 60));
  EXPECT_EQ(ColorToRGB(clWindow), RGB(70, 80, 90));
  EXPECT_EQ(ColorToRGB(clSystemColor | 200), clBlack);  // no such system colour
  QApplication::setPalette(anterior);
}

TEST(TBitmap, CopiesAreIndependentAndTransparencyBecomesWhite) {
  auto original = Aleatoria(3, 3, 2);
  const QImage antes = BitmapToQImage(*original).copy();
  auto copia = original->Clone();
  auto* bitmap = dynamic_cast<TBitmap*>(copia.get());
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->PixelStorage(), original->PixelStorage()) << "a copy shares the pixels";
  bitmap->Canvas()->Brush()->SetColor(clBlack);
  bitmap->Canvas()->FillRect(Rect(0, 0, 3, 3));
  EXPECT_NE(bitmap->PixelStorage(), original->PixelStorage()) << "until it draws";
  EXPECT_EQ(BitmapToQImage(*original), antes);
  EXPECT_EQ(Arte(bitmap->Pixels(), Legenda), Arte({"KKK", "KKK", "KKK"}));

  QImage transparente(2, 1, QImage::Format_ARGB32);
  transparente.setPixel(0, 0, 0x00000000);
  transparente.setPixel(1, 0, 0xFFFF0000);
  TBitmap opaco;
  AssignQImage(opaco, transparente);
  EXPECT_EQ(Arte(opaco.Pixels(), Legenda), Arte({"WR"}));
  EXPECT_EQ(BitmapToQImage(opaco).format(), QImage::Format_RGB32);
}

// A picture kind of the tests' own: reads any file, 7 x 3 pixels, red.
TEST(TPicture, ReadsBitmapFilesAndRefusesDamagedOnes) {
  QTemporaryDir pasta;
  auto original = Aleatoria(5, 4, 11);
  const QString bom = pasta.filePath(QStringLiteral("figura.BMP"));
  ASSERT_TRUE(BitmapToQImage(*original).save(bom, "BMP"));
  TPicture picture;
  picture.LoadFromFile(bom);
  ASSERT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
  EXPECT_EQ(BitmapToQImage(*picture.Bitmap()), BitmapToQImage(*original));

  const QString ruim = pasta.filePath(QStringLiteral("ruim.bmp"));
  ASSERT_TRUE(BitmapToQImage(*original).save(ruim, "PNG"));  // a file that lies about its kind
  EXPECT_THROW(picture.LoadFromFile(ruim), EInvalidGraphic);
  EXPECT_EQ(picture.Width(), 5);
}

}  // namespace
