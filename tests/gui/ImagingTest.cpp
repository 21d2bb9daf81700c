#include "platform/gui/Imaging.h"

#include "platform/gui/GraphUtil.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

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

std::span<const std::byte> Bytes(const QByteArray& Dados) {
  return {reinterpret_cast<const std::byte*>(Dados.constData()), std::size_t(Dados.size())};
}

// A 5 x 3 picture of distinct pixels, stored with the turn an EXIF orientation names.
QByteArray TiffComOrientacao(const QImage& Figura, QImageIOHandler::Transformations Giro) {
  QByteArray dados;
  QBuffer saida(&dados);
  saida.open(QIODevice::WriteOnly);
  QImageWriter escritor(&saida, "tiff");
  escritor.setTransformation(Giro);
  EXPECT_TRUE(escritor.write(Figura)) << escritor.errorString().toStdString();
  return dados;
}

// Every orientation turns the pixels exactly as Qt's own reader turns them when told to.
TEST(ReadImage, TurnsAPictureAsItsOrientationSaysPixelForPixelAsQtWould) {
  QImage figura(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) figura.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
  using T = QImageIOHandler;
  const T::Transformations giros[] = {T::TransformationNone,
                                      T::TransformationMirror,
                                      T::TransformationRotate180,
                                      T::TransformationFlip,
                                      T::TransformationFlipAndRotate90,
                                      T::TransformationRotate90,
                                      T::TransformationMirrorAndRotate90,
                                      T::TransformationRotate270};
  for (int orientacao = 1; orientacao <= 8; ++orientacao) {
    SCOPED_TRACE(orientacao);
    const QByteArray tiff = TiffComOrientacao(figura, giros[orientacao - 1]);
    EXPECT_EQ(ReadImageInfo(TImageFormat::ifTiff, Bytes(tiff)).Orientation, orientacao);
    QBuffer entrada(const_cast<QByteArray*>(&tiff));
    QImageReader qt(&entrada, "tiff");
    qt.setAutoTransform(true);
    const QImage esperada = ToPixelFormat(qt.read());
    const std::unique_ptr<IPixelStorage> lida = ReadImage(TImageFormat::ifTiff, Bytes(tiff));
    const TPixelView vista = lida->View();
    ASSERT_EQ(QSize(vista.Width, vista.Height), esperada.size());
    for (int y = 0; y < vista.Height; ++y)
      for (int x = 0; x < vista.Width; ++x) EXPECT_EQ(vista.Row(y)[x], esperada.pixel(x, y)) << x << "," << y;
  }
}

// The decoder of the format named alone decodes: PNG bytes are no TIFF; a cut file is refused.
TEST(ReadImage, RefusesWhatTheNamedDecoderCannotRead) {
  QImage figura(4, 4, QImage::Format_RGB32);
  figura.fill(Qt::red);
  QByteArray png;
  QBuffer saida(&png);
  saida.open(QIODevice::WriteOnly);
  ASSERT_TRUE(figura.save(&saida, "png"));
  EXPECT_EQ(ReadImage(TImageFormat::ifPng, Bytes(png))->View().Width, 4);
  try {
    ReadImage(TImageFormat::ifTiff, Bytes(png));
    ADD_FAILURE() << "a PNG read as TIFF";
  } catch (const EInvalidGraphic& erro) {
    EXPECT_TRUE(erro.Message().StartsWith(u"tiff image is not valid: ")) << erro.Message();
  }
  EXPECT_THROW(ReadImage(TImageFormat::ifPng, Bytes(png.left(10))), EInvalidGraphic);
}

// A file larger than any picture that could be decoded is refused without being read (a sparse
// file: its size costs no disk).
TEST(TDecodedImage, RefusesAFileTooLargeForAnyPictureBeforeReadingIt) {
  QTemporaryDir pasta;
  const std::filesystem::path caminho = pasta.filePath(QStringLiteral("enorme.png")).toStdString();
  { std::ofstream(caminho, std::ios::binary) << "\x89PNG\r\n\x1a\n"; }
  std::filesystem::resize_file(caminho, std::uintmax_t(MaxReducedSourceBytes) + 1);
  TDecodedImage imagem(TImageFormat::ifPng);
  EXPECT_THROW(imagem.LoadFromFile(String::FromUtf8(caminho.string())), EPictureTooLarge);
  EXPECT_TRUE(imagem.Empty());
}

}  // namespace
