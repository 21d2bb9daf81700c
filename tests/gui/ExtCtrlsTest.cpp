#include "common/Componentes.h"
#include "platform/gui/ExtCtrls.h"

#include "platform/core/Resources.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(TImage, DrawsItsPictureUnscaledFromTheTopLeftCornerAndSharesIt) {
  QImage figura(40, 30, QImage::Format_RGB32);
  figura.fill(Qt::red);
  figura.setPixel(39, 29, qRgb(0, 0, 255));

  TForm form(nullptr);
  TImage imagem(&form, &form);
  const std::shared_ptr<IPixelStorage> pixels = PixelsDe(figura);
  imagem.SetPicture(pixels);
  EXPECT_EQ(imagem.Picture().Bits, pixels->View().Bits);  // no pixel copied

  imagem.SetBounds(0, 0, 60, 20);  // wider than the picture, not as high
  QImage tela(Widget(imagem)->size(), QImage::Format_RGB32);
  tela.fill(Qt::white);
  Widget(imagem)->render(&tela, QPoint(), QRegion(), QWidget::RenderFlags());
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
  EXPECT_EQ(Imagem(imagem.Picture()).size(), QSize(7, 5));
  EXPECT_THROW(imagem.LoadFromFile(pasta.filePath(QStringLiteral("nada.png"))), EInvalidOperation);
  EXPECT_EQ(Imagem(imagem.Picture()).size(), QSize(7, 5));
}

// The bytes of a picture saved in that format, kept for the whole process as embedded data is.
TResourceData Embutir(const QImage& Figura, const char* Formato) {
  static std::vector<std::unique_ptr<QByteArray>> guardados;
  auto& bytes = *guardados.emplace_back(std::make_unique<QByteArray>());
  QBuffer saida(&bytes);
  saida.open(QIODevice::WriteOnly);
  EXPECT_TRUE(Figura.save(&saida, Formato));
  return {reinterpret_cast<const std::byte*>(bytes.constData()), std::size_t(bytes.size())};
}

// An embedded picture named in the description is decoded from memory, once, when first asked
// for, and shared; it wins over a file of the same name.
TEST(TImage, ShowsAnEmbeddedPictureDecodedFromMemoryOnceAndShared) {
  QImage figura(6, 4, QImage::Format_RGB32);
  figura.fill(Qt::blue);
  RegisterResource(u"teste/azul.png", Embutir(figura, "png"));
  ClearResourcePictures();

  TComponent dono(nullptr);
  TImage a(&dono), b(&dono);
  a.SetProperty(u"Picture", TPropertyValue::Str(u"teste/azul.png"));
  b.SetProperty(u"Picture", TPropertyValue::Str(u"teste/azul.png"));
  EXPECT_EQ(ResourcePicturesDecoded(), 0);  // only the header is read
  EXPECT_EQ(Imagem(a.Picture()).pixel(5, 3), qRgb(0, 0, 255));
  EXPECT_EQ(Imagem(a.Picture()).constBits(), Imagem(b.Picture()).constBits());
  EXPECT_EQ(ResourcePicturesDecoded(), 1);
  ClearResourcePictures();
}

// Each is refused with the name and the reason, the picture shown is kept.
TEST(TImage, RefusesAnEmbeddedPictureItCannotRead) {
  QImage figura(3, 2, QImage::Format_RGB32);
  figura.fill(Qt::green);
  static const std::byte lixo[] = {std::byte{'n'}, std::byte{'a'}, std::byte{'o'}};
  RegisterResource(u"teste/lixo.png", lixo);
  RegisterResource(u"teste/png-chamado.tif", Embutir(figura, "png"));  // no other reader takes over
  RegisterResource(u"teste/sem-tipo.xyz", Embutir(figura, "png"));

  TComponent dono(nullptr);
  TImage imagem(&dono);
  imagem.SetPicture(PixelsDe(figura));
  for (const char16_t* nome :
       {u"teste/lixo.png", u"teste/png-chamado.tif", u"teste/sem-tipo.xyz", u"teste/nenhum.png"}) {
    SCOPED_TRACE(String(nome));
    try {
      imagem.LoadFromResource(String(nome));
      ADD_FAILURE() << "accepted";
    } catch (const EInvalidOperation& erro) {
      EXPECT_TRUE(erro.Message().StartsWith(u"Não foi possível ler a figura '" + String(nome) + u"'"))
          << erro.Message();
    }
    EXPECT_EQ(Imagem(imagem.Picture()).size(), QSize(3, 2));
  }
}

}  // namespace
