#include "platform/gui/Imaging.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <cstdio>
#include <utility>

namespace {

struct TImageKind {
  const char* Extensao;
  const char* Leitor;
  const char* Descricao;
};

constexpr TImageKind ImageKinds[] = {
    {"png", "png", "Portable Network Graphics"},
    {"jpg", "jpeg", "JPEG Image File"},
    {"jpeg", "jpeg", "JPEG Image File"},
    {"ico", "ico", "Icons"},
    {"tif", "tiff", "TIFF Image"},
    {"tiff", "tiff", "TIFF Image"},
};

constexpr const char* RequiredReaders[] = {"png", "jpeg", "tiff"};

// Plain storage: the shut-down step may run after this file's static objects are gone.
bool Registered = false;
bool MissingReported = false;

bool ReaderPresent(const QByteArray& Leitor) {
  return QImageReader::supportedImageFormats().contains(Leitor);
}

qint64 PixelBytes(const QSize& Tamanho) {
  return qint64(Tamanho.width()) * qint64(Tamanho.height()) * 4;
}

bool TooLarge(const QSize& Tamanho) {
  return Tamanho.isValid() && PixelBytes(Tamanho) > MaxDecodedImageBytes;
}

// Composes premultiplied pixels over white in place and drops the alpha channel.
void ComposeOnWhite(QImage& Imagem) {
  Imagem.convertTo(QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < Imagem.height(); ++y) {
    auto* linha = reinterpret_cast<QRgb*>(Imagem.scanLine(y));
    for (int x = 0; x < Imagem.width(); ++x) {
      const QRgb p = linha[x];
      const int fundo = 255 - qAlpha(p);
      if (fundo != 0) linha[x] = qRgb(qRed(p) + fundo, qGreen(p) + fundo, qBlue(p) + fundo);
    }
  }
  Imagem.reinterpretAsFormat(QImage::Format_RGB32);
}

// Opaque 32-bit pixels, converted in place wherever Qt can.
void MakeOpaque(QImage& Imagem) {
  if (Imagem.hasAlphaChannel()) return ComposeOnWhite(Imagem);
  if (Imagem.format() != QImage::Format_RGB32) Imagem.convertTo(QImage::Format_RGB32);
}

}  // namespace

TDecodedImage::TDecodedImage(QByteArray Format) : FFormat(std::move(Format)) {}

QImage TDecodedImage::TakeImage() {
  QImage imagem = std::exchange(FImage, QImage());
  Changed();
  return imagem;
}

std::unique_ptr<TGraphic> TDecodedImage::Clone() const {
  auto copia = std::make_unique<TDecodedImage>(FFormat);
  copia->FImage = FImage;
  return copia;
}

void TDecodedImage::LoadFromFile(const QString& Arquivo) {
  QFile arquivo(Arquivo);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw EInvalidGraphic(QStringLiteral("Cannot open picture file %1").arg(Arquivo));
  LoadFromDevice(&arquivo);
}

void TDecodedImage::LoadFromDevice(QIODevice* Device) {
  QImageReader leitor(Device, FFormat);
  leitor.setDecideFormatFromContent(false);
  leitor.setAutoDetectImageFormat(false);  // a reader that fails must not hand over to another
  if (TooLarge(leitor.size())) throw EInvalidGraphic(QStringLiteral("Picture is too large"));
  QImage imagem = leitor.read();
  if (imagem.isNull() || imagem.width() <= 0 || imagem.height() <= 0)
    throw EInvalidGraphic(QStringLiteral("%1 image is not valid: %2").arg(QString::fromLatin1(FFormat), leitor.errorString()));
  if (TooLarge(imagem.size())) throw EInvalidGraphic(QStringLiteral("Picture is too large"));
  FImage = std::move(imagem);
  Changed();
}

void TDecodedImage::Draw(TCanvas* ACanvas, const TRect& R) {
  if (FImage.isNull() || R.IsEmpty()) return;
  ACanvas->Handle()->drawImage(R.ToQRect(), FImage);
}

std::unique_ptr<TBitmap> CreateBitmapOnWhite(TGraphic& Grafico) {
  auto bitmap = std::make_unique<TBitmap>();
  if (auto* decodificada = dynamic_cast<TDecodedImage*>(&Grafico)) {
    QImage pixels = decodificada->TakeImage();
    MakeOpaque(pixels);
    bitmap->SetImage(pixels);  // opaque RGB32: shared, not copied
  } else if (auto* origem = dynamic_cast<TBitmap*>(&Grafico)) {
    bitmap->Assign(*origem);
  } else {
    bitmap->SetSize(Grafico.Width(), Grafico.Height());
    if (!Grafico.Empty()) bitmap->Canvas()->Draw(0, 0, &Grafico);
  }
  return bitmap;
}

QStringList MissingImageReaders() {
  QStringList faltam;
  for (const char* leitor : RequiredReaders)
    if (!ReaderPresent(leitor)) faltam << QString::fromLatin1(leitor);
  return faltam;
}

void RegisterImageFormats() {
  for (const TImageKind& tipo : ImageKinds) {
    if (!ReaderPresent(tipo.Leitor)) continue;
    const QByteArray leitor(tipo.Leitor);
    TPicture::RegisterFileFormat(QString::fromLatin1(tipo.Extensao), QString::fromLatin1(tipo.Descricao),
                                 [leitor] { return std::make_unique<TDecodedImage>(leitor); });
  }
  Registered = true;
  const QStringList faltam = MissingImageReaders();
  if (faltam.isEmpty() || MissingReported) return;
  MissingReported = true;
  std::fprintf(stderr,
               "MarwenGlade: no Qt image reader for %s (install qt6-image-formats-plugins for TIFF); "
               "pictures of that kind will show the loading error\n",
               qPrintable(faltam.join(QStringLiteral(", "))));
}

void UnregisterImageFormats() {
  if (!Registered) return;
  Registered = false;
  for (const TImageKind& tipo : ImageKinds) TPicture::UnregisterFileFormat(QString::fromLatin1(tipo.Extensao));
}
