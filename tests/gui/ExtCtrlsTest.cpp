#include "platform/gui/ExtCtrls.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(TImage, DrawsItsPictureUnscaledFromTheTopLeftCornerAndSharesIt) {
  QImage figura(40, 30, QImage::Format_RGB32);
  figura.fill(Qt::red);
  figura.setPixel(39, 29, qRgb(0, 0, 255));

  TComponent dono(nullptr);
  TImage imagem(&dono);
  imagem.SetPicture(figura);
  EXPECT_EQ(imagem.Picture().constBits(), figura.constBits());  // no pixel copied

  imagem.resize(60, 20);  // wider than the picture, not as high
  QImage tela(imagem.size(), QImage::Format_RGB32);
  tela.fill(Qt::white);
  imagem.render(&tela, QPoint(), QRegion(), QWidget::RenderFlags());
  EXPECT_EQ(tela.pixel(0, 0), qRgb(255, 0, 0));
  EXPECT_EQ(tela.pixel(39, 19), qRgb(255, 0, 0));
  EXPECT_EQ(tela.pixel(40, 0), qRgb(255, 255, 255));  // nothing stretched beyond the picture
}

TEST(TImage, ReadsThePictureItsDescriptionNamesAndRefusesOneItCannotRead) {
  QTemporaryDir pasta;
  const QString caminho = pasta.filePath(QStringLiteral("fundo.png"));
  QImage figura(7, 5, QImage::Format_RGB32);
  figura.fill(Qt::green);
  ASSERT_TRUE(figura.save(caminho));

  TComponent dono(nullptr);
  TImage imagem(&dono);
  imagem.SetProperty(u"Picture", TPropertyValue::Str(String(caminho).c_str()));
  EXPECT_EQ(imagem.Picture().size(), QSize(7, 5));
  EXPECT_THROW(imagem.LoadFromFile(pasta.filePath(QStringLiteral("nada.png"))), EInvalidOperation);
  EXPECT_EQ(imagem.Picture().size(), QSize(7, 5));
}

}  // namespace
