/*
 * Decodes encoded picture data into 32-bit pixel storage within fixed memory limits and wraps the
 * result as a graphic. Registration offers the picture container a factory and a leading-byte test
 * per extension. Loading a graphic from a file then runs through LoadFromData to ReadImage, which
 * checks the declared size, decodes, checks again and turns the pixels upright. Copies of a
 * graphic share one storage until TakePixels hands it over; the conversions to a bitmap compose it
 * over white. Two flags carry the registration state between the start-up and shut-down steps.
 */
#include "platform/gui/Imaging.h"

#include "platform/gui/GraphUtil.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <utility>

namespace {

bool AssinaturaPng(const AnsiString& Inicio) {
  return Inicio.StartsWith("\x89PNG\r\n\x1a\n");
}

bool AssinaturaJpeg(const AnsiString& Inicio) {
  return Inicio.StartsWith("\xFF\xD8\xFF");
}

bool AssinaturaGif(const AnsiString& Inicio) {
  return Inicio.StartsWith("GIF87a") || Inicio.StartsWith("GIF89a");
}

// RIFF is a container that other kinds of file use too, so the tag at offset 8 must match as well.
// The four bytes between hold a size that differs from file to file.
bool AssinaturaWebp(const AnsiString& Inicio) {
  return Inicio.StartsWith("RIFF") && Inicio.Mid(8, 4).View() == "WEBP";
}

bool AssinaturaIcone(const AnsiString& Inicio) {
  // The length is given because the signature holds zero bytes: a string_view made from the bare
  // literal would end at the first one.
  return Inicio.StartsWith(std::string_view("\0\0\1\0", 4));
}

bool AssinaturaTiff(const AnsiString& Inicio) {
  // Both byte orders are accepted: little-endian files begin with II, big-endian ones with MM.
  return Inicio.StartsWith(std::string_view("II*\0", 4)) || Inicio.StartsWith(std::string_view("MM\0*", 4));
}

// A placeable Windows metafile's key, or the header of a plain one: kept in memory (1) or on disk
// (2), a header nine words long, version 1 or 3.
bool AssinaturaWmf(const AnsiString& Inicio) {
  const std::string_view inicio = Inicio.View();
  if (inicio.starts_with(std::string_view("\xD7\xCD\xC6\x9A", 4))) return true;
  // The size test comes first, since the indexing below reaches byte 5. The four bytes compared
  // together are the type's high byte, the header length and the version's low byte: 01 00 09 00
  // 00 03 passes as in memory, version 3.
  return inicio.size() >= 6 && (inicio[0] == 1 || inicio[0] == 2) &&
         inicio.substr(1, 4) == std::string_view("\0\x09\0\0", 4) && (inicio[5] == 1 || inicio[5] == 3);
}

// An enhanced metafile starts with its header record: type 1.
bool AssinaturaEmf(const AnsiString& Inicio) {
  return Inicio.StartsWith(std::string_view("\1\0\0\0", 4));
}

struct TImageKind {
  const char16_t* Extensao;
  TImageFormat Formato;
  const char16_t* Descricao;
  bool (*Assinatura)(const AnsiString& Inicio);
};

// Extensions are in lower case because ImageFormatForName compares them exactly. Two spellings of
// one kind need a row each. Windows bitmaps have no row; LoadBitmapFile reads them.
constexpr TImageKind ImageKinds[] = {
    {u"png", TImageFormat::ifPng, u"Portable Network Graphics", AssinaturaPng},
    {u"jpg", TImageFormat::ifJpeg, u"JPEG Image File", AssinaturaJpeg},
    {u"jpeg", TImageFormat::ifJpeg, u"JPEG Image File", AssinaturaJpeg},
    {u"gif", TImageFormat::ifGif, u"GIF Image", AssinaturaGif},
    {u"webp", TImageFormat::ifWebP, u"WebP Image", AssinaturaWebp},
    {u"ico", TImageFormat::ifIco, u"Icons", AssinaturaIcone},
    {u"tif", TImageFormat::ifTiff, u"TIFF Image", AssinaturaTiff},
    {u"tiff", TImageFormat::ifTiff, u"TIFF Image", AssinaturaTiff},
    {u"wmf", TImageFormat::ifWmf, u"Windows Metafile", AssinaturaWmf},
    {u"emf", TImageFormat::ifEmf, u"Enhanced Metafile", AssinaturaEmf},
};

constexpr TImageFormat RequiredFormats[] = {TImageFormat::ifPng, TImageFormat::ifJpeg, TImageFormat::ifTiff};

// Plain storage: the shut-down step may run after this file's static objects are gone.
bool Registered = false;
// Stays set after UnregisterImageFormats, so registering again does not repeat the message.
bool MissingReported = false;

bool Decodificavel(TImageFormat Formato) {
  const std::vector<TImageFormat> formatos = PlatformImageFormats();
  return std::find(formatos.begin(), formatos.end(), Formato) != formatos.end();
}

// Whether a picture of Tamanho (both sides positive) takes more than Limite bytes of 32-bit
// pixels. Counted in pixels, so that no product overflows whatever a header declares.
bool Excede(TPoint Tamanho, std::int64_t Limite) {
  // 128 MiB allows 33,554,432 pixels, so 8192 x 4096 just fits. Dividing the limit avoids
  // multiplying the pixel count by four.
  return std::int64_t(Tamanho.X) * std::int64_t(Tamanho.Y) > Limite / 4;
}

TPoint Metade(TPoint Tamanho) {
  // Rounds up, so 5 gives 3 and 1 stays 1: a positive side never becomes 0. Adding 1 before
  // halving would overflow at the largest int.
  return {Tamanho.X / 2 + Tamanho.X % 2, Tamanho.Y / 2 + Tamanho.Y % 2};
}

bool Vazio(TPoint Tamanho) {
  return Tamanho.X <= 0 || Tamanho.Y <= 0;
}

// The pixels turned upright as Orientacao (EXIF 1..8) says; the same storage when it says nothing.
std::unique_ptr<IPixelStorage> Endireitar(std::unique_ptr<IPixelStorage> Pixels, int Orientacao) {
  // Orientation 1 is already upright, and values outside 1..8 are treated the same way.
  if (Orientacao < 2 || Orientacao > 8) return Pixels;
  const TPixelView origem = Pixels->View();
  const TPoint tamanho = UprightSize({origem.Width, origem.Height}, Orientacao);
  auto destino = CreatePixelStorage(tamanho.X, tamanho.Y, origem.Format);
  ApplyOrientation(origem, Orientacao, destino->View());
  return destino;
}

// Premultiplied pixels composed over white, in place, and the storage opaque from then on.
void TornarOpaca(IPixelStorage& Pixels) {
  TPixelView vista = Pixels.View();
  if (vista.Format != TPixelFormat::pfPremultiplied) return;
  // Composing must come before MakeOpaque, which only relabels the pixels and would leave
  // transparent parts uncomposed.
  ComposeOnWhite(vista);
  Pixels.MakeOpaque();
}

// The file's bytes, read whole: decoders read from memory. A file larger than any picture that
// could be decoded is refused before it is read.
std::vector<std::byte> LerArquivo(const String& Arquivo) {
  // Opened at its end so that tellg gives the size; the seek below goes back to the start for
  // reading.
  std::ifstream arquivo(ParaCaminho(Arquivo), std::ios::binary | std::ios::ate);
  if (!arquivo) throw EInvalidGraphic(String(u"Cannot open picture file %1").Arg(Arquivo));
  const std::streamoff tamanho = arquivo.tellg();
  if (tamanho > std::streamoff(MaxReducedSourceBytes)) throw EPictureTooLarge(u"Picture is too large");
  arquivo.seekg(0);
  // A failed tellg gives -1, which becomes an empty buffer instead of a huge size.
  std::vector<std::byte> bytes(static_cast<std::size_t>(std::max<std::streamoff>(tamanho, 0)));
  arquivo.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A short read sets the end and fail flags but not bad, so it passes here and the buffer is
  // trimmed to what arrived.
  if (arquivo.bad()) throw EInvalidGraphic(String(u"Cannot open picture file %1").Arg(Arquivo));
  bytes.resize(static_cast<std::size_t>(arquivo.gcount()));  // a file that shrank meanwhile
  return bytes;
}

}  // namespace

TPoint UprightSize(TPoint Tamanho, int Orientacao) {
  return Orientacao >= 5 && Orientacao <= 8 ? TPoint{Tamanho.Y, Tamanho.X} : Tamanho;
}

TPoint DecodedSize(TPoint Tamanho, bool PodeReduzir) {
  if (Vazio(Tamanho)) return {};
  if (!Excede(Tamanho, MaxDecodedImageBytes)) return Tamanho;
  if (!PodeReduzir || Excede(Tamanho, MaxReducedSourceBytes)) return {};
  // 12000 x 9000 (108,000,000 pixels) becomes 6000 x 4500 and fits at once. Rounding up can call
  // for more steps: 1 x 134,217,728 halves to 1 x 67,108,864, still too large, then to 1 x
  // 33,554,432.
  TPoint reduzido = Metade(Tamanho);
  while (Excede(reduzido, MaxDecodedImageBytes)) reduzido = Metade(reduzido);
  return reduzido;
}

// The size the header declares decides before any pixel is decoded; the decoded picture is
// checked again, for decoders that cannot tell the size beforehand.
std::unique_ptr<IPixelStorage> ReadImage(TImageFormat Formato, std::span<const std::byte> Data) {
  const TImageInfo info = ReadImageInfo(Formato, Data);
  const TPoint declarado{info.Width, info.Height};
  TPoint tamanho;
  // A negative side means the header does not tell the size; the check after decoding then
  // decides. Zero is a declared size and is refused here.
  if (declarado.X >= 0 && declarado.Y >= 0) {
    if (Vazio(declarado)) throw EInvalidGraphic(u"Picture size is not usable");
    tamanho = DecodedSize(declarado, info.CanReduce);
    if (Vazio(tamanho)) throw EPictureTooLarge(u"Picture is too large");
  }
  std::unique_ptr<IPixelStorage> pixels = DecodeImage(Formato, Data, tamanho);
  const TPixelView vista = pixels->View();
  // Checked before turning, which may allocate a second storage; turning keeps the pixel count, so
  // one check is enough.
  if (Excede({vista.Width, vista.Height}, MaxDecodedImageBytes)) throw EPictureTooLarge(u"Picture is too large");
  return Endireitar(std::move(pixels), info.Orientation);
}

String ImageFormatName(TImageFormat Formato) {
  switch (Formato) {
    case TImageFormat::ifPng: return u"png";
    case TImageFormat::ifJpeg: return u"jpeg";
    case TImageFormat::ifBmp: return u"bmp";
    case TImageFormat::ifIco: return u"ico";
    case TImageFormat::ifTiff: return u"tiff";
    case TImageFormat::ifGif: return u"gif";
    case TImageFormat::ifWebP: return u"webp";
    case TImageFormat::ifWmf: return u"wmf";
    case TImageFormat::ifEmf: return u"emf";
  }
  return {};
}

std::optional<TImageFormat> ImageFormatForName(const String& Nome) {
  const String extensao = PictureExtension(Nome);
  for (const TImageKind& tipo : ImageKinds)
    if (extensao == tipo.Extensao) return tipo.Formato;
  return std::nullopt;
}

// The shared wrapper lets the last graphic holding it move the storage out, which a shared_ptr to
// the storage itself would not allow.
struct TDecodedImage::TPixelas {
  std::unique_ptr<IPixelStorage> Armazem;
};

TDecodedImage::TDecodedImage(TImageFormat Format) : FFormat(Format) {}

TPixelView TDecodedImage::Pixels() const {
  return FPixels ? FPixels->Armazem->View() : TPixelView{};
}

std::unique_ptr<IPixelStorage> TDecodedImage::TakePixels() {
  if (!FPixels) return nullptr;
  // Emptying the field first leaves this local as the graphic's one reference, so a count of 1
  // below means that no copy shares the pixels.
  const std::shared_ptr<TPixelas> pixels = std::exchange(FPixels, nullptr);
  FWidth = FHeight = 0;
  std::unique_ptr<IPixelStorage> armazem;
  if (pixels.use_count() == 1) {
    armazem = std::move(pixels->Armazem);
  } else {  // a copy of the graphic still shows them
    const TPixelView origem = pixels->Armazem->View();
    armazem = CreatePixelStorage(origem.Width, origem.Height, origem.Format);
    CopyPixels(armazem->View(), 0, 0, origem);
  }
  Changed();
  return armazem;
}

std::unique_ptr<TGraphic> TDecodedImage::Clone() const {
  auto copia = std::make_unique<TDecodedImage>(FFormat);
  // Sharing works because loading replaces the pointer instead of writing into the old storage, so
  // a copy keeps its picture when the original loads another.
  copia->FPixels = FPixels;
  copia->FWidth = FWidth;
  copia->FHeight = FHeight;
  return copia;
}

void TDecodedImage::LoadFromFile(const String& Arquivo) {
  // The temporary byte buffer lives until the call returns, so the span over it stays valid
  // throughout decoding.
  LoadFromData(LerArquivo(Arquivo));
}

void TDecodedImage::LoadFromData(std::span<const std::byte> Data) {
  // Decoded into a local first: if ReadImage raises, no field has changed yet.
  auto pixels = std::make_shared<TPixelas>(TPixelas{ReadImage(FFormat, Data)});
  const TPixelView vista = pixels->Armazem->View();
  FPixels = std::move(pixels);
  // The size comes from the finished pixels, not the header: a 12000 x 9000 picture with
  // orientation 6 whose decoder can reduce ends up 4500 x 6000.
  FWidth = vista.Width;
  FHeight = vista.Height;
  Changed();
}

void TDecodedImage::Draw(TCanvas* ACanvas, const TRect& R) {
  if (!FPixels || R.IsEmpty()) return;
  ACanvas->DrawPixels(R, Pixels());
}

std::unique_ptr<TBitmap> CreateBitmapOnWhite(TGraphic& Grafico) {
  auto bitmap = std::make_unique<TBitmap>();
  if (auto* decodificada = dynamic_cast<TDecodedImage*>(&Grafico)) {
    std::unique_ptr<IPixelStorage> pixels = decodificada->TakePixels();
    // TakePixels has ended any sharing, so composing in place cannot alter a copy of the graphic.
    // An empty image gives no storage to compose.
    if (pixels) TornarOpaca(*pixels);  // in place, not copied
    bitmap->AdoptPixels(std::move(pixels));
  } else if (auto* origem = dynamic_cast<TBitmap*>(&Grafico)) {
    bitmap->Assign(*origem);
  } else {
    // Any other graphic is drawn on the new bitmap, whose white fill shows through where the
    // graphic is transparent.
    bitmap->SetSize(Grafico.Width(), Grafico.Height());
    if (!Grafico.Empty()) bitmap->Canvas()->Draw(0, 0, &Grafico);
  }
  return bitmap;
}

void LoadBitmapFile(TBitmap& Bitmap, const String& Arquivo) {
  std::unique_ptr<IPixelStorage> pixels = ReadImage(TImageFormat::ifBmp, LerArquivo(Arquivo));
  // The bitmap is touched only after reading and composing succeed, so a failed read leaves its
  // old pixels.
  TornarOpaca(*pixels);
  Bitmap.AdoptPixels(std::move(pixels));
}

std::vector<String> MissingImageReaders() {
  std::vector<String> faltam;
  for (const TImageFormat formato : RequiredFormats)
    if (!Decodificavel(formato)) faltam.push_back(ImageFormatName(formato));
  return faltam;
}

void RegisterImageFormats() {
  for (const TImageKind& tipo : ImageKinds) {
    // A kind without a decoder is left out silently here; only the required ones are reported
    // below.
    if (!Decodificavel(tipo.Formato)) continue;
    const TImageFormat formato = tipo.Formato;
    // Each factory carries its own format and makes an empty image, ready for loading with that
    // decoder.
    TPicture::RegisterFileFormat(
        tipo.Extensao, tipo.Descricao, [formato] { return std::make_unique<TDecodedImage>(formato); }, tipo.Assinatura);
  }
  // Set before the early return below, so that the shut-down step works whether or not a decoder
  // is missing.
  Registered = true;
  const std::vector<String> faltam = MissingImageReaders();
  if (faltam.empty() || MissingReported) return;
  MissingReported = true;
  std::fprintf(stderr,
               "MarwenGlade: no Qt image reader for %s (install qt6-image-formats-plugins for TIFF); "
               "pictures of that kind will show the loading error\n",
               String::Join(u", ", faltam).ToUtf8().c_str());
}

void UnregisterImageFormats() {
  // Does nothing before registration or on a second call.
  if (!Registered) return;
  Registered = false;
  for (const TImageKind& tipo : ImageKinds) TPicture::UnregisterFileFormat(tipo.Extensao);
}
