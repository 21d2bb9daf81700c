// Decoding through the imaging component and GDI's metafiles, from memory: lossless kinds give the
// pixels the Linux build decodes (the checksums below are its), JPEG comes close, metafiles are
// played at their natural size, and the portable refusals still come first.
#include "common/ArtePixels.h"
#include "platform/core/Resources.h"
#include "platform/gui/GraphUtil.h"
#include "platform/gui/Imaging.h"
#include "platform/win32/gui/GraphicsWin32.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The Windows headers name their own resource lookup so.
#undef FindResource

void RegistrarRecursos_imagens();

namespace {

std::span<const std::byte> Recurso(const char16_t* Nome) {
  RegistrarRecursos_imagens();
  const std::optional<TResourceData> dados = FindResource(String(u"imagens/") + Nome);
  EXPECT_TRUE(dados.has_value()) << String(Nome).ToUtf8();
  return dados.value_or(TResourceData{});
}

// The picture upright and composed over white, as a view shows it.
std::unique_ptr<TBitmap> Decodificar(TImageFormat Formato, std::span<const std::byte> Dados) {
  TDecodedImage imagem(Formato);
  imagem.LoadFromData(Dados);
  return CreateBitmapOnWhite(imagem);
}

std::vector<std::byte> Bytes(const void* Dados, std::size_t Tamanho) {
  std::vector<std::byte> bytes(Tamanho);
  std::memcpy(bytes.data(), Dados, Tamanho);
  return bytes;
}

bool Perto(std::uint32_t A, std::uint32_t B, int Tolerancia) {
  for (int b = 0; b < 3; ++b)
    if (std::abs(int(A >> (8 * b) & 0xFF) - int(B >> (8 * b) & 0xFF)) > Tolerancia) return false;
  return true;
}

TEST(WicDecoding, LosslessKindsGiveTheLinuxBuildsPixels) {
  struct Caso {
    const char16_t* Arquivo;
    TImageFormat Formato;
    int Largura, Altura;
    std::uint64_t Soma;
  };
  const Caso casos[] = {
      {u"png-alpha.bin", TImageFormat::ifPng, 8, 6, 12234970110722062498u},
      {u"png-paleta.bin", TImageFormat::ifPng, 8, 6, 8746291371747071877u},
      {u"png-rgb.bin", TImageFormat::ifPng, 8, 6, 8746291371747071877u},
      {u"bmp.bin", TImageFormat::ifBmp, 8, 6, 8746291371747071877u},
      {u"ico.bin", TImageFormat::ifIco, 8, 6, 12234970110722062498u},
      {u"tiff.bin", TImageFormat::ifTiff, 8, 6, 12234970110722062498u},
      {u"gif.bin", TImageFormat::ifGif, 6, 4, 317655429084602757u},
      // The view's backgrounds: LZW-compressed TIFFs.
      {u"pagina1.tif", TImageFormat::ifTiff, 997, 1040, 4307109099700304433u},
      {u"pagina2.tif", TImageFormat::ifTiff, 997, 1040, 16475512995789437962u},
      {u"pagina3.tif", TImageFormat::ifTiff, 997, 1040, 7344395724428056292u},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(String(caso.Arquivo).ToUtf8());
    const auto bitmap = Decodificar(caso.Formato, Recurso(caso.Arquivo));
    const TPixelView pixels = bitmap->Pixels();
    ASSERT_EQ(pixels.Width, caso.Largura);
    ASSERT_EQ(pixels.Height, caso.Altura);
    EXPECT_EQ(Fnv1a(Cores(pixels)), caso.Soma);
  }
}

TEST(WicDecoding, TransparencyComesPremultipliedAndOpaquePicturesOpaque) {
  TDecodedImage transparente(TImageFormat::ifPng);
  transparente.LoadFromData(Recurso(u"png-alpha.bin"));
  EXPECT_EQ(transparente.Pixels().Format, TPixelFormat::pfPremultiplied);
  EXPECT_EQ(transparente.Pixels().Row(0)[0], 0u) << "a transparent corner";
  TDecodedImage opaca(TImageFormat::ifPng);
  opaca.LoadFromData(Recurso(u"png-rgb.bin"));
  EXPECT_EQ(opaca.Pixels().Format, TPixelFormat::pfOpaque);
}

// A lossy kind decodes close to the Linux build's pixels (decoders smooth colour differently: on
// this tiny, colourful picture up to 11 levels apart); the EXIF orientation turns it upright.
TEST(WicDecoding, JpegComesCloseAndStandsUpright) {
  struct Caso {
    const char16_t* Arquivo;
    int Largura, Altura;
    std::uint32_t Cantos[4];  // top left, top right, bottom left, bottom right
  };
  const Caso casos[] = {
      {u"jpeg.bin", 8, 6, {0x001166, 0xb11672, 0x1fb08f, 0xe1b59c}},
      {u"jpeg-exif.bin", 6, 8, {0x1fb08f, 0x001166, 0xe1b59c, 0xb11672}},  // turned a quarter clockwise
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(String(caso.Arquivo).ToUtf8());
    const std::span<const std::byte> dados = Recurso(caso.Arquivo);
    const auto bitmap = Decodificar(TImageFormat::ifJpeg, dados);
    const TPixelView pixels = bitmap->Pixels();
    ASSERT_EQ(pixels.Width, caso.Largura);
    ASSERT_EQ(pixels.Height, caso.Altura);
    const std::uint32_t cantos[4] = {Rgb(pixels, 0, 0), Rgb(pixels, pixels.Width - 1, 0),
                                     Rgb(pixels, 0, pixels.Height - 1),
                                     Rgb(pixels, pixels.Width - 1, pixels.Height - 1)};
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Perto(cantos[i], caso.Cantos[i], 16)) << i << ": " << std::hex << cantos[i];
  }
  EXPECT_EQ(ReadImageInfo(TImageFormat::ifJpeg, Recurso(u"jpeg-exif.bin")).Orientation, 6);
}

// An uncompressed 3 x 2 RGB TIFF whose pixels are stored turned as EXIF orientation Orientacao
// says (the tag alone: the pixels are the same in every file).
std::vector<std::byte> TiffComOrientacao(int Orientacao) {
  constexpr int largura = 3, altura = 2, entradas = 10;
  std::vector<std::byte> tiff = Bytes("II*\0\x08\0\0\0", 8);
  const auto curto = [&](std::uint32_t v) {
    tiff.push_back(std::byte(v & 0xFF));
    tiff.push_back(std::byte(v >> 8 & 0xFF));
  };
  const auto longo = [&](std::uint32_t v) {
    curto(v & 0xFFFF);
    curto(v >> 16);
  };
  const std::uint32_t bits = 8 + 2 + 12 * entradas + 4, pixels = bits + 6;
  const auto entrada = [&](std::uint32_t Tag, std::uint32_t Tipo, std::uint32_t Quantos, std::uint32_t Valor) {
    curto(Tag);
    curto(Tipo);
    longo(Quantos);
    longo(Valor);
  };
  curto(entradas);
  entrada(256, 3, 1, largura);
  entrada(257, 3, 1, altura);
  entrada(258, 3, 3, bits);
  entrada(259, 3, 1, 1);  // no compression
  entrada(262, 3, 1, 2);  // RGB
  entrada(273, 4, 1, pixels);
  entrada(274, 3, 1, std::uint32_t(Orientacao));
  entrada(277, 3, 1, 3);
  entrada(278, 3, 1, altura);
  entrada(279, 4, 1, largura * altura * 3);
  longo(0);
  for (int i = 0; i < 3; ++i) curto(8);
  for (int i = 0; i < largura * altura; ++i)
    for (int c = 0; c < 3; ++c) tiff.push_back(std::byte(40 * i + c));
  return tiff;
}

// What the orientation says reaches the portable side, which turns the picture upright.
TEST(WicDecoding, TiffOrientationIsReported) {
  for (int orientacao = 1; orientacao <= 8; ++orientacao) {
    SCOPED_TRACE(orientacao);
    const std::vector<std::byte> tiff = TiffComOrientacao(orientacao);
    EXPECT_EQ(ReadImageInfo(TImageFormat::ifTiff, tiff).Orientation, orientacao);
    const TPixelView pixels = ReadImage(TImageFormat::ifTiff, tiff)->View();
    EXPECT_EQ(pixels.Width, orientacao >= 5 ? 2 : 3);
  }
}

// ---------------------------------------------------------------------------------------------
// Metafiles, recorded here by GDI: white, with a red block over the left half.

// 40 x 20 pixels at 96 per inch (in hundredths of a millimetre).
HENHMETAFILE GravarMetarquivo() {
  const RECT moldura = {0, 0, 40 * 2540 / 96, 20 * 2540 / 96};
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &moldura, nullptr);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 40, 20, nullptr);
  SetViewportExtEx(dc, 40, 20, nullptr);
  HBRUSH vermelho = CreateSolidBrush(RGB(0xFF, 0, 0));
  const RECT bloco = {0, 0, 20, 20};
  FillRect(dc, &bloco, vermelho);
  DeleteObject(vermelho);
  return CloseEnhMetaFile(dc);
}

std::vector<std::byte> Emf() {
  HENHMETAFILE metarquivo = GravarMetarquivo();
  std::vector<std::byte> bytes(GetEnhMetaFileBits(metarquivo, 0, nullptr));
  GetEnhMetaFileBits(metarquivo, UINT(bytes.size()), reinterpret_cast<BYTE*>(bytes.data()));
  DeleteEnhMetaFile(metarquivo);
  return bytes;
}

// A placeable Windows metafile: its 22-byte header (the picture 40 x 20 units at 96 per inch) and
// the records.
std::vector<std::byte> WmfPosicionavel() {
  HENHMETAFILE metarquivo = GravarMetarquivo();
  HDC tela = GetDC(nullptr);
  std::vector<BYTE> registros(GetWinMetaFileBits(metarquivo, 0, nullptr, MM_ANISOTROPIC, tela));
  GetWinMetaFileBits(metarquivo, UINT(registros.size()), registros.data(), MM_ANISOTROPIC, tela);
  ReleaseDC(nullptr, tela);
  DeleteEnhMetaFile(metarquivo);
  std::uint16_t cabecalho[11] = {0xCDD7, 0x9AC6, 0, 0, 0, 40, 20, 96, 0, 0, 0};
  std::uint16_t verificacao = 0;
  for (int i = 0; i < 10; ++i) verificacao ^= cabecalho[i];
  cabecalho[10] = verificacao;
  std::vector<std::byte> bytes = Bytes(cabecalho, sizeof cabecalho);
  const std::vector<std::byte> resto = Bytes(registros.data(), registros.size());
  bytes.insert(bytes.end(), resto.begin(), resto.end());
  return bytes;
}

TEST(WicDecoding, MetafilesArePlayedOnWhiteAtTheirNaturalSize) {
  struct Caso {
    const char* Nome;
    TImageFormat Formato;
    std::vector<std::byte> Dados;
  };
  const Caso casos[] = {{"emf", TImageFormat::ifEmf, Emf()}, {"placeable wmf", TImageFormat::ifWmf, WmfPosicionavel()}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    const auto bitmap = Decodificar(caso.Formato, caso.Dados);
    const TPixelView pixels = bitmap->Pixels();
    ASSERT_NEAR(pixels.Width, 40, 1);
    ASSERT_NEAR(pixels.Height, 20, 1);
    EXPECT_EQ(Rgb(pixels, 5, 10), 0xFF0000u) << "the block";
    EXPECT_EQ(Rgb(pixels, pixels.Width - 5, 10), 0xFFFFFFu) << "the white behind it";
  }
}

TEST(WicDecoding, MetafilesAreRegisteredKindsWithTheirSignatures) {
  RegisterImageFormats();
  const std::vector<String> tipos = TPicture::FileFormats();
  EXPECT_NE(std::find(tipos.begin(), tipos.end(), String(u"wmf")), tipos.end());
  EXPECT_NE(std::find(tipos.begin(), tipos.end(), String(u"emf")), tipos.end());
  EXPECT_EQ(ImageFormatForName(u"retrato.EMF"), TImageFormat::ifEmf);
  UnregisterImageFormats();
}

// ---------------------------------------------------------------------------------------------
// Hostile input

std::uint32_t Crc32(const std::vector<std::byte>& Dados) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const std::byte b : Dados) {
    crc ^= std::uint32_t(b);
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Grande(std::vector<std::byte>& Bytes, std::uint32_t Valor) {
  for (int i = 3; i >= 0; --i) Bytes.push_back(std::byte(Valor >> (8 * i)));
}

void Bloco(std::vector<std::byte>& Png, const char* Tipo, const std::vector<std::byte>& Dados) {
  Grande(Png, std::uint32_t(Dados.size()));
  std::vector<std::byte> corpo = Bytes(Tipo, 4);
  corpo.insert(corpo.end(), Dados.begin(), Dados.end());
  Png.insert(Png.end(), corpo.begin(), corpo.end());
  Grande(Png, Crc32(corpo));
}

// A valid PNG header declaring Largura x Altura pixels of RGBA over one compressed zero byte.
std::vector<std::byte> PngGigante(std::uint32_t Largura, std::uint32_t Altura) {
  std::vector<std::byte> png = Bytes("\x89PNG\r\n\x1a\n", 8);
  std::vector<std::byte> cabecalho;
  Grande(cabecalho, Largura);
  Grande(cabecalho, Altura);
  for (const int b : {8, 6, 0, 0, 0}) cabecalho.push_back(std::byte(b));
  Bloco(png, "IHDR", cabecalho);
  Bloco(png, "IDAT", Bytes("\x78\x9c\x63\x00\x00\x00\x01\x00\x01", 9));
  Bloco(png, "IEND", {});
  return png;
}

// An icon whose one picture is Png.
std::vector<std::byte> IconeComPng(const std::vector<std::byte>& Png) {
  const std::uint32_t tamanho = std::uint32_t(Png.size());
  const std::uint8_t cabecalho[22] = {0, 0, 1,  0, 1, 0,  // an icon of one picture
                                      0, 0, 0,  0, 1, 0, 32, 0, std::uint8_t(tamanho), std::uint8_t(tamanho >> 8),
                                      0, 0, 22, 0, 0, 0};
  std::vector<std::byte> icone = Bytes(cabecalho, sizeof cabecalho);
  icone.insert(icone.end(), Png.begin(), Png.end());
  return icone;
}

// A GIF whose screen is one pixel and whose one frame declares 60000 x 60000.
std::vector<std::byte> GifDeQuadroGigante() {
  const std::uint8_t gif[] = {'G',  'I', 'F',  '8',  '9', 'a',  1,    0,    1,    0, 0x80, 0, 0,  // screen, two colours
                              0,    0,   0,    255,  255, 255,                                    // the colours
                              0x2C, 0,   0,    0,    0,   0x60, 0xEA, 0x60, 0xEA, 0,              // the frame
                              2,    2,   0x4C, 0x01, 0,   0x3B};
  return Bytes(gif, sizeof gif);
}

TEST(WicDecoding, RefusalsComeBeforeAnyPixelIsDecoded) {
  EXPECT_THROW(ReadImage(TImageFormat::ifPng, PngGigante(100000, 100000)), EPictureTooLarge);
  EXPECT_THROW(ReadImage(TImageFormat::ifIco, IconeComPng(PngGigante(100000, 100000))), EPictureTooLarge);
  EXPECT_THROW(ReadImage(TImageFormat::ifGif, GifDeQuadroGigante()), EPictureTooLarge);
  EXPECT_THROW(ReadImage(TImageFormat::ifPng, PngGigante(3000000000u, 1)), EInvalidGraphic);
  EXPECT_THROW(ReadImage(TImageFormat::ifJpeg, PngGigante(100000, 100000)), EInvalidGraphic)
      << "the kind's own decoder alone reads the bytes";
  EXPECT_THROW(ReadImage(TImageFormat::ifPng, Recurso(u"png-rgb.bin").first(40)), EInvalidGraphic) << "truncated";
  EXPECT_THROW(ReadImage(TImageFormat::ifTiff, {}), EInvalidGraphic);
  EXPECT_THROW(ReadImage(TImageFormat::ifEmf, Bytes("\1\0\0\0garbage", 11)), EInvalidGraphic);

  // A metafile whose frame declares a gigantic picture.
  std::vector<std::byte> emf = Emf();
  const std::int32_t enorme = 0x7FFFFFF0;
  std::memcpy(emf.data() + 32, &enorme, 4);  // the frame's right edge
  std::memcpy(emf.data() + 36, &enorme, 4);  // and its bottom
  EXPECT_THROW(ReadImage(TImageFormat::ifEmf, emf), EPictureTooLarge);
  try {
    ReadImage(TImageFormat::ifGif, Bytes("GIF89a", 6));
    ADD_FAILURE() << "a header without a picture decoded";
  } catch (const EInvalidGraphic& erro) {
    EXPECT_EQ(erro.Message().Left(21), u"gif image is not vali");
  }
}

}  // namespace
