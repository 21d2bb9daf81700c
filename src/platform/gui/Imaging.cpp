#include "platform/gui/Imaging.h"

#include "platform/qt/gui/GraphicsQt.h"

#include <QFile>
#include <QImageReader>

#include <cstdio>
#include <utility>

namespace {

bool AssinaturaPng(const QByteArray& Inicio) {
  return Inicio.startsWith("\x89PNG\r\n\x1a\n");
}

bool AssinaturaJpeg(const QByteArray& Inicio) {
  return Inicio.startsWith("\xFF\xD8\xFF");
}

bool AssinaturaGif(const QByteArray& Inicio) {
  return Inicio.startsWith("GIF87a") || Inicio.startsWith("GIF89a");
}

bool AssinaturaWebp(const QByteArray& Inicio) {
  return Inicio.startsWith("RIFF") && Inicio.mid(8, 4) == "WEBP";
}

bool AssinaturaIcone(const QByteArray& Inicio) {
  return Inicio.startsWith(QByteArray("\0\0\1\0", 4));
}

bool AssinaturaTiff(const QByteArray& Inicio) {
  return Inicio.startsWith(QByteArray("II*\0", 4)) || Inicio.startsWith(QByteArray("MM\0*", 4));
}

struct TImageKind {
  const char* Extensao;
  const char* Leitor;
  const char* Descricao;
  bool (*Assinatura)(const QByteArray& Inicio);
};

constexpr TImageKind ImageKinds[] = {
    {"png", "png", "Portable Network Graphics", AssinaturaPng},
    {"jpg", "jpeg", "JPEG Image File", AssinaturaJpeg},
    {"jpeg", "jpeg", "JPEG Image File", AssinaturaJpeg},
    {"gif", "gif", "GIF Image", AssinaturaGif},
    {"webp", "webp", "WebP Image", AssinaturaWebp},
    {"ico", "ico", "Icons", AssinaturaIcone},
    {"tif", "tiff", "TIFF Image", AssinaturaTiff},
    {"tiff", "tiff", "TIFF Image", AssinaturaTiff},
};

constexpr const char* RequiredReaders[] = {"png", "jpeg", "tiff"};

// Plain storage: the shut-down step may run after this file's static objects are gone.
bool Registered = false;
bool MissingReported = false;

bool ReaderPresent(const QByteArray& Leitor) {
  return QImageReader::supportedImageFormats().contains(Leitor);
}

// Whether a picture of Tamanho (both sides positive) takes more than Limite bytes of 32-bit
// pixels. Counted in pixels, so that no product overflows whatever a header declares.
bool Excede(const QSize& Tamanho, qint64 Limite) {
  return qint64(Tamanho.width()) * qint64(Tamanho.height()) > Limite / 4;
}

QSize Metade(const QSize& Tamanho) {
  return QSize(Tamanho.width() / 2 + Tamanho.width() % 2, Tamanho.height() / 2 + Tamanho.height() % 2);
}

}  // namespace

QSize DecodedSize(const QSize& Tamanho, bool PodeReduzir) {
  if (Tamanho.isEmpty()) return {};
  if (!Excede(Tamanho, MaxDecodedImageBytes)) return Tamanho;
  if (!PodeReduzir || Excede(Tamanho, MaxReducedSourceBytes)) return {};
  QSize reduzido = Metade(Tamanho);
  while (Excede(reduzido, MaxDecodedImageBytes)) reduzido = Metade(reduzido);
  return reduzido;
}

// The size the header declares decides before any pixel is decoded; the decoded picture is
// checked again, for readers that cannot tell the size beforehand.
QImage ReadImage(QIODevice* Device, const QByteArray& Formato) {
  QImageReader leitor(Device, Formato);
  leitor.setDecideFormatFromContent(false);
  leitor.setAutoDetectImageFormat(false);  // a reader that fails must not hand over to another
  leitor.setAutoTransform(true);
  const QSize declarado = leitor.size();
  if (declarado.isValid()) {
    if (declarado.isEmpty()) throw EInvalidGraphic(QStringLiteral("Picture size is not usable"));
    const QSize tamanho = DecodedSize(declarado, leitor.supportsOption(QImageIOHandler::ScaledSize));
    if (tamanho.isEmpty()) throw EPictureTooLarge(QStringLiteral("Picture is too large"));
    if (tamanho != declarado) leitor.setScaledSize(tamanho);
  }
  QImage imagem = leitor.read();
  if (imagem.isNull() || imagem.width() <= 0 || imagem.height() <= 0)
    throw EInvalidGraphic(QStringLiteral("%1 image is not valid: %2").arg(QString::fromLatin1(Formato), leitor.errorString()));
  if (Excede(imagem.size(), MaxDecodedImageBytes)) throw EPictureTooLarge(QStringLiteral("Picture is too large"));
  return imagem;
}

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

void TDecodedImage::LoadFromFile(const String& Arquivo) {
  QFile arquivo(Arquivo);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw EInvalidGraphic(QStringLiteral("Cannot open picture file %1").arg(Arquivo));
  LoadFromDevice(&arquivo);
}

void TDecodedImage::LoadFromDevice(QIODevice* Device) {
  FImage = ReadImage(Device, FFormat);
  Changed();
}

void TDecodedImage::Draw(TCanvas* ACanvas, const TRect& R) {
  if (FImage.isNull() || R.IsEmpty()) return;
  const QImage pixels = ToPixelFormat(FImage);
  ACanvas->DrawPixels(R, QImageView(pixels));
}

std::unique_ptr<TBitmap> CreateBitmapOnWhite(TGraphic& Grafico) {
  auto bitmap = std::make_unique<TBitmap>();
  if (auto* decodificada = dynamic_cast<TDecodedImage*>(&Grafico)) {
    AssignQImage(*bitmap, decodificada->TakeImage());  // made opaque in place, not copied
  } else if (auto* origem = dynamic_cast<TBitmap*>(&Grafico)) {
    bitmap->Assign(*origem);
  } else {
    bitmap->SetSize(Grafico.Width(), Grafico.Height());
    if (!Grafico.Empty()) bitmap->Canvas()->Draw(0, 0, &Grafico);
  }
  return bitmap;
}

void LoadBitmapFile(TBitmap& Bitmap, const QString& Arquivo) {
  QFile arquivo(Arquivo);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw EInvalidGraphic(QStringLiteral("Cannot open picture file %1").arg(Arquivo));
  AssignQImage(Bitmap, ReadImage(&arquivo, "bmp"));
}

QByteArray ImageReaderForName(const String& Nome) {
  const String extensao = PictureExtension(Nome);
  for (const TImageKind& tipo : ImageKinds)
    if (extensao == String::FromLatin1(tipo.Extensao)) return tipo.Leitor;
  return {};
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
                                 [leitor] { return std::make_unique<TDecodedImage>(leitor); }, tipo.Assinatura);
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
