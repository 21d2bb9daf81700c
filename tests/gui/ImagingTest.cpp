/*
 * Checks picture reading through ReadImage and ReadImageInfo against Qt as the reference. TIFF
 * files are written in memory with each of the eight orientations, then decoded once by ReadImage
 * and once by Qt's reader, and the two results must agree pixel for pixel. A second test hands
 * bytes to the wrong decoder, and cut bytes to the right one, and expects an error rather than a
 * picture.
 */
#include "platform/gui/Imaging.h"

#include "platform/gui/GraphUtil.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace {

// The span points into Dados and owns nothing, so the array must outlive it and stay unmodified
// while it is in use.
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
  // EXPECT rather than ASSERT: a failed ASSERT returns without a value, which a function returning
  // QByteArray cannot do.
  EXPECT_TRUE(escritor.write(Figura)) << escritor.errorString().toStdString();
  return dados;
}

// Every orientation turns the pixels exactly as Qt's own reader turns them when told to.
TEST(ReadImage, TurnsAPictureAsItsOrientationSaysPixelForPixelAsQtWould) {
  // Unequal sides make a quarter turn visible in the size as well (5 x 3 becomes 3 x 5).
  QImage figura(5, 3, QImage::Format_RGB32);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) figura.setPixel(x, y, qRgb(40 * x, 80 * y, 7));
  using T = QImageIOHandler;
  // The order is that of the EXIF values: orientation n sits at index n - 1, so 6 finds
  // TransformationRotate90 at index 5.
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
    // Qt's reader ignores the orientation unless asked.
    qt.setAutoTransform(true);
    const QImage esperada = ToPixelFormat(qt.read());
    const std::unique_ptr<IPixelStorage> lida = ReadImage(TImageFormat::ifTiff, Bytes(tiff));
    const TPixelView vista = lida->View();
    // Must stop the test on a mismatch: the loops below take their bounds from vista and would
    // read outside esperada.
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
  // A PNG signature takes 8 bytes, so 10 bytes end inside the length of the first chunk.
  EXPECT_THROW(ReadImage(TImageFormat::ifPng, Bytes(png.left(10))), EInvalidGraphic);
}

}  // namespace
