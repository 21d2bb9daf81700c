// The Qt backend of decoding: Qt's image readers over the bytes in memory, each told its format
// and never deciding it from the content, so that a reader that fails does not hand over to
// another; the orientation a picture declares is reported, not applied.
#include "platform/gui/ImagingPeer.h"

#include "platform/gui/Graphics.h"
#include "platform/gui/Imaging.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace {

QByteArray NomeDoLeitor(TImageFormat Formato) {
  return QByteArray::fromStdString(ImageFormatName(Formato).ToUtf8());
}

// EXIF's orientation of the turn Qt's reader names.
int OrientacaoExif(QImageIOHandler::Transformations Giro) {
  switch (int(Giro)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
  }
}

// A reader of one format over borrowed bytes.
class TLeitor {
public:
  TLeitor(TImageFormat Formato, std::span<const std::byte> Dados)
      : FBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(Dados.data()), qsizetype(Dados.size()))),
        FDispositivo(&FBytes) {
    FDispositivo.open(QIODevice::ReadOnly);
    FLeitor.setDevice(&FDispositivo);
    FLeitor.setFormat(NomeDoLeitor(Formato));
    FLeitor.setDecideFormatFromContent(false);
    FLeitor.setAutoDetectImageFormat(false);  // a reader that fails must not hand over to another
    FLeitor.setAutoTransform(false);          // the portable side turns the pixels
  }

  QImageReader& operator*() { return FLeitor; }
  QImageReader* operator->() { return &FLeitor; }

private:
  QByteArray FBytes;  // borrows the caller's bytes
  QBuffer FDispositivo;
  QImageReader FLeitor;  // declared last: it goes before the device it reads
};

}  // namespace

std::vector<TImageFormat> PlatformImageFormats() {
  const QList<QByteArray> presentes = QImageReader::supportedImageFormats();
  std::vector<TImageFormat> formatos;
  for (const TImageFormat formato :
       {TImageFormat::ifPng, TImageFormat::ifJpeg, TImageFormat::ifBmp, TImageFormat::ifIco, TImageFormat::ifTiff,
        TImageFormat::ifGif, TImageFormat::ifWebP})
    if (presentes.contains(NomeDoLeitor(formato))) formatos.push_back(formato);
  return formatos;
}

TImageInfo ReadImageInfo(TImageFormat Format, std::span<const std::byte> Data) {
  TLeitor leitor(Format, Data);
  TImageInfo info;
  if (const QSize declarado = leitor->size(); declarado.isValid()) {
    info.Width = declarado.width();
    info.Height = declarado.height();
  }
  info.CanReduce = leitor->supportsOption(QImageIOHandler::ScaledSize);
  info.Orientation = OrientacaoExif(leitor->transformation());
  return info;
}

std::unique_ptr<IPixelStorage> DecodeImage(TImageFormat Format, std::span<const std::byte> Data, TPoint Size) {
  TLeitor leitor(Format, Data);
  const QSize tamanho(Size.X, Size.Y);
  if (!tamanho.isEmpty() && tamanho != leitor->size()) leitor->setScaledSize(tamanho);
  const QImage imagem = leitor->read();
  if (imagem.isNull() || imagem.width() <= 0 || imagem.height() <= 0)
    throw EInvalidGraphic(
        QStringLiteral("%1 image is not valid: %2").arg(QString(ImageFormatName(Format)), leitor->errorString()));
  return std::make_unique<TQtPixelStorage>(ToPixelFormat(imagem));
}
