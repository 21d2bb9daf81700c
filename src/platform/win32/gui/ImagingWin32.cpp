// The Win32 backend of decoding: the Windows Imaging Component over the bytes in memory, each kind
// with its own container's decoder (never one chosen from the content), converted to 32-bit
// premultiplied pixels straight into a DIB section; the orientation a picture declares is
// reported, not applied. Windows and enhanced metafiles are played by GDI onto white at their
// natural size.
#include "platform/gui/ImagingPeer.h"

#include "platform/gui/GraphUtil.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Imaging.h"
#include "platform/win32/core/ComWin32.h"
#include "platform/win32/gui/GraphicsWin32.h"

#include <ole2.h>
#include <wincodec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace {

[[noreturn]] void Recusar(TImageFormat Formato, const char* Motivo) {
  throw EInvalidGraphic(ImageFormatName(Formato) + u" image is not valid: " + String::FromLatin1(Motivo));
}

void Verificar(HRESULT Resultado, TImageFormat Formato, const char* Passo) {
  if (SUCCEEDED(Resultado)) return;
  char motivo[96];
  std::snprintf(motivo, sizeof motivo, "%s failed (0x%08lX)", Passo, static_cast<unsigned long>(Resultado));
  Recusar(Formato, motivo);
}

bool Metarquivo(TImageFormat Formato) {
  return Formato == TImageFormat::ifWmf || Formato == TImageFormat::ifEmf;
}

const GUID* Conteiner(TImageFormat Formato) {
  switch (Formato) {
    case TImageFormat::ifPng: return &GUID_ContainerFormatPng;
    case TImageFormat::ifJpeg: return &GUID_ContainerFormatJpeg;
    case TImageFormat::ifBmp: return &GUID_ContainerFormatBmp;
    case TImageFormat::ifIco: return &GUID_ContainerFormatIco;
    case TImageFormat::ifTiff: return &GUID_ContainerFormatTiff;
    case TImageFormat::ifGif: return &GUID_ContainerFormatGif;
    default: return nullptr;
  }
}

// WebP's container, which older headers do not name.
constexpr GUID ConteinerWebp = {0xe094b0e2, 0x67f2, 0x45b3, {0xb0, 0xea, 0x11, 0x53, 0x37, 0xca, 0x7c, 0xf3}};

const GUID* ConteinerDe(TImageFormat Formato) {
  return Formato == TImageFormat::ifWebP ? &ConteinerWebp : Conteiner(Formato);
}

// The first frame of Data decoded by the decoder of Formato's container alone.
class TQuadro {
public:
  TQuadro(TImageFormat Formato, std::span<const std::byte> Dados) : FFormato(Formato) {
    if (Dados.size() > 0xFFFFFFFFu) Recusar(Formato, "too many bytes");
    Verificar(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                               FFabrica.SaidaVoid()),
              Formato, "starting the imaging component");
    Verificar(FFabrica->CreateStream(FFluxo.Saida()), Formato, "making a stream");
    auto* bytes = reinterpret_cast<BYTE*>(const_cast<std::byte*>(Dados.data()));  // read only
    Verificar(FFluxo->InitializeFromMemory(bytes, DWORD(Dados.size())), Formato, "reading from memory");
    Verificar(FFabrica->CreateDecoder(*ConteinerDe(Formato), nullptr, FDecodificador.Saida()), Formato,
              "making the decoder");
    Verificar(FDecodificador->Initialize(FFluxo.Get(), WICDecodeMetadataCacheOnDemand), Formato, "reading the header");
    Verificar(FDecodificador->GetFrame(0, FQuadro.Saida()), Formato, "reading the first frame");
  }

  TPoint Tamanho() {
    UINT largura = 0, altura = 0;
    Verificar(FQuadro->GetSize(&largura, &altura), Formato(), "reading the size");
    if (largura > 0x7FFFFFFF || altura > 0x7FFFFFFF) Recusar(Formato(), "size out of range");
    return {int(largura), int(altura)};
  }

  // EXIF's orientation (1..8), where the picture names one.
  int Orientacao() {
    TCom<IWICMetadataQueryReader> leitor;
    if (FAILED(FQuadro->GetMetadataQueryReader(leitor.Saida()))) return 1;
    const wchar_t* consulta = FFormato == TImageFormat::ifJpeg ? L"/app1/ifd/{ushort=274}" : L"/ifd/{ushort=274}";
    PROPVARIANT valor;
    PropVariantInit(&valor);
    int orientacao = 1;
    if (SUCCEEDED(leitor->GetMetadataByName(consulta, &valor)) && valor.vt == VT_UI2 && valor.uiVal >= 1 &&
        valor.uiVal <= 8)
      orientacao = valor.uiVal;
    PropVariantClear(&valor);
    return orientacao;
  }

  // Every pixel as premultiplied 32-bit BGRA, into Destino (the frame's size).
  void Copiar(const TPixelView& Destino) {
    TCom<IWICFormatConverter> conversor;
    Verificar(FFabrica->CreateFormatConverter(conversor.Saida()), Formato(), "making the converter");
    Verificar(conversor->Initialize(FQuadro.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                    WICBitmapPaletteTypeCustom),
              Formato(), "converting the pixels");
    const UINT passo = UINT(Destino.Stride) * 4;
    const UINT bytes = passo * UINT(Destino.Height);
    Verificar(conversor->CopyPixels(nullptr, passo, bytes, reinterpret_cast<BYTE*>(Destino.Bits)), Formato(),
              "decoding the pixels");
  }

  TImageFormat Formato() const { return FFormato; }

private:
  TImageFormat FFormato;
  TComNaThread FCom{COINIT_APARTMENTTHREADED};  // first in, last out
  TCom<IWICImagingFactory> FFabrica;
  TCom<IWICStream> FFluxo;
  TCom<IWICBitmapDecoder> FDecodificador;
  TCom<IWICBitmapFrameDecode> FQuadro;
};

// ---------------------------------------------------------------------------------------------
// What the bytes declare, read before the decoder sees them: some decoders decode the whole
// picture when they are opened, so a picture too large to decode must be refused before that.

std::uint32_t Grande(std::span<const std::byte> Dados, std::size_t Posicao, int Bytes) {
  std::uint32_t valor = 0;
  for (int i = 0; i < Bytes; ++i) valor = valor << 8 | std::uint32_t(Dados[Posicao + std::size_t(i)]);
  return valor;
}

std::uint32_t Pequeno(std::span<const std::byte> Dados, std::size_t Posicao, int Bytes) {
  std::uint32_t valor = 0;
  for (int i = Bytes - 1; i >= 0; --i) valor = valor << 8 | std::uint32_t(Dados[Posicao + std::size_t(i)]);
  return valor;
}

// The segments of a JPEG before its image data: calls Segmento(marker, start of its data, length
// of its data) until it returns true.
template <class F>
void SegmentosJpeg(std::span<const std::byte> Dados, F Segmento) {
  std::size_t p = 2;
  while (p + 4 <= Dados.size() && Dados[p] == std::byte(0xFF)) {
    const unsigned marcador = unsigned(Dados[p + 1]);
    if (marcador == 0xFF) {  // padding
      ++p;
      continue;
    }
    if (marcador == 0xDA || marcador == 0xD9) return;  // the image data, or the end
    const std::size_t tamanho = Grande(Dados, p + 2, 2);
    if (tamanho < 2 || p + 2 + tamanho > Dados.size()) return;
    if (Segmento(marcador, p + 4, tamanho - 2)) return;
    p += 2 + tamanho;
  }
}

bool QuadroJpeg(unsigned Marcador) {
  return Marcador >= 0xC0 && Marcador <= 0xCF && Marcador != 0xC4 && Marcador != 0xC8 && Marcador != 0xCC;
}

TPoint TamanhoPng(std::span<const std::byte> Dados) {
  if (Dados.size() < 24) return {-1, -1};
  return {int(Grande(Dados, 16, 4) & 0x7FFFFFFF), int(Grande(Dados, 20, 4) & 0x7FFFFFFF)};
}

// An icon's first picture, when it is a PNG of its own (its size is then that PNG's).
TPoint TamanhoIcone(std::span<const std::byte> Dados) {
  if (Dados.size() < 22) return {-1, -1};
  const std::size_t inicio = Pequeno(Dados, 18, 4);
  if (inicio >= Dados.size() ||
      std::memcmp(Dados.data() + inicio, "\x89PNG", std::min<std::size_t>(4, Dados.size() - inicio)) != 0)
    return {-1, -1};
  return TamanhoPng(Dados.subspan(inicio));
}

std::int64_t Area(TPoint Tamanho) {
  return std::int64_t(Tamanho.X) * Tamanho.Y;
}

// The larger of a GIF's screen and its largest frame: its decoder may decode every frame when it
// is opened.
TPoint TamanhoGif(std::span<const std::byte> Dados) {
  if (Dados.size() < 13) return {-1, -1};
  TPoint maior{int(Pequeno(Dados, 6, 2)), int(Pequeno(Dados, 8, 2))};
  const auto tabela = [](std::byte Sinais) {
    return (unsigned(Sinais) & 0x80) ? std::size_t(3) << ((unsigned(Sinais) & 7) + 1) : 0;
  };
  const auto pularBlocos = [&](std::size_t& p) {
    while (p < Dados.size()) {
      const std::size_t n = std::size_t(Dados[p]);
      p += 1 + n;
      if (n == 0) return;
    }
  };
  std::size_t p = 13 + tabela(Dados[10]);
  while (p < Dados.size()) {
    const unsigned bloco = unsigned(Dados[p]);
    if (bloco == 0x21) {  // an extension: its label, then its blocks
      p += 2;
      pularBlocos(p);
    } else if (bloco == 0x2C && p + 10 <= Dados.size()) {  // a frame
      const TPoint quadro{int(Pequeno(Dados, p + 5, 2)), int(Pequeno(Dados, p + 7, 2))};
      if (Area(quadro) > Area(maior)) maior = quadro;
      p += 10 + tabela(Dados[p + 9]) + 1;  // its own colours and the code size
      pularBlocos(p);
    } else {
      break;  // the end, or damage the decoder reports
    }
  }
  return maior;
}

// Width and height as the header states them; (-1, -1) where it is not read here.
TPoint TamanhoDeclarado(TImageFormat Formato, std::span<const std::byte> Dados) {
  switch (Formato) {
    case TImageFormat::ifPng: return TamanhoPng(Dados);
    case TImageFormat::ifIco: return TamanhoIcone(Dados);
    case TImageFormat::ifGif: return TamanhoGif(Dados);
    case TImageFormat::ifJpeg: {
      TPoint tamanho{-1, -1};
      SegmentosJpeg(Dados, [&](unsigned Marcador, std::size_t Inicio, std::size_t Tamanho) {
        if (!QuadroJpeg(Marcador) || Tamanho < 5) return false;
        tamanho = {int(Grande(Dados, Inicio + 3, 2)), int(Grande(Dados, Inicio + 1, 2))};
        return true;
      });
      return tamanho;
    }
    default: return {-1, -1};
  }
}

bool GrandeDemais(TPoint Tamanho) {
  return Area(Tamanho) > MaxDecodedImageBytes / 4;
}

// The orientation of a JPEG's EXIF segment (the first picture's tag 274), for decoders whose
// metadata does not tell it.
int OrientacaoExif(std::span<const std::byte> Dados) {
  int orientacao = 1;
  SegmentosJpeg(Dados, [&](unsigned Marcador, std::size_t Inicio, std::size_t Tamanho) {
    if (Marcador != 0xE1 || Tamanho < 14 || std::memcmp(Dados.data() + Inicio, "Exif\0\0", 6) != 0) return false;
    const std::span<const std::byte> tiff = Dados.subspan(Inicio + 6, Tamanho - 6);
    const bool intel = tiff[0] == std::byte('I');
    const auto ler = [&](std::size_t Posicao, int Bytes) {
      return intel ? Pequeno(tiff, Posicao, Bytes) : Grande(tiff, Posicao, Bytes);
    };
    const std::size_t diretorio = ler(4, 4);
    if (diretorio >= tiff.size() || tiff.size() - diretorio < 2) return true;
    const std::size_t entradas = ler(diretorio, 2);
    for (std::size_t i = 0; i < entradas && diretorio + 2 + 12 * (i + 1) <= tiff.size(); ++i) {
      const std::size_t entrada = diretorio + 2 + 12 * i;
      if (ler(entrada, 2) != 0x0112 || ler(entrada + 2, 2) != 3) continue;
      const std::uint32_t valor = ler(entrada + 8, 2);
      if (valor >= 1 && valor <= 8) orientacao = int(valor);
    }
    return true;
  });
  return orientacao;
}

// Whether every pixel is opaque.
bool TodaOpaca(const TPixelView& Pixels) {
  for (int y = 0; y < Pixels.Height; ++y) {
    const std::uint32_t* linha = Pixels.Row(y);
    if (std::any_of(linha, linha + Pixels.Width, [](std::uint32_t p) { return p >> 24 != 0xFF; })) return false;
  }
  return true;
}

std::unique_ptr<IPixelStorage> DecodificarRaster(TImageFormat Formato, std::span<const std::byte> Dados) {
  TQuadro quadro(Formato, Dados);
  const TPoint tamanho = quadro.Tamanho();
  if (tamanho.X <= 0 || tamanho.Y <= 0) Recusar(Formato, "no pixels");
  auto pixels = std::make_unique<TWin32PixelStorage>(tamanho.X, tamanho.Y, TPixelFormat::pfPremultiplied);
  quadro.Copiar(pixels->View());
  if (TodaOpaca(pixels->View())) pixels->MakeOpaque();
  return pixels;
}

// ---------------------------------------------------------------------------------------------
// Metafiles

template <class T>
T Ler(std::span<const std::byte> Dados, std::size_t Posicao) {
  T valor;
  std::memcpy(&valor, Dados.data() + Posicao, sizeof valor);
  return valor;
}

constexpr std::uint32_t ChavePosicionavel = 0x9AC6CDD7;  // a placeable Windows metafile's header
constexpr std::size_t CabecalhoPosicionavel = 22;

bool Posicionavel(std::span<const std::byte> Dados) {
  return Dados.size() >= CabecalhoPosicionavel && Ler<std::uint32_t>(Dados, 0) == ChavePosicionavel;
}

// An enhanced metafile handle, deleted when it goes.
class TMetarquivo {
public:
  TMetarquivo(TImageFormat Formato, std::span<const std::byte> Dados) {
    if (Dados.size() > 0x7FFFFFFF) Recusar(Formato, "too many bytes");
    if (Formato == TImageFormat::ifEmf) {
      FHandle = SetEnhMetaFileBits(UINT(Dados.size()), reinterpret_cast<const BYTE*>(Dados.data()));
    } else if (Posicionavel(Dados)) {
      FHandle = DoPosicionavel(Dados);
    } else {
      FHandle = SetWinMetaFileBits(UINT(Dados.size()), reinterpret_cast<const BYTE*>(Dados.data()), nullptr, nullptr);
    }
    if (!FHandle) Recusar(Formato, "not a metafile");
    ENHMETAHEADER cabecalho = {};
    if (!GetEnhMetaFileHeader(FHandle, sizeof cabecalho, &cabecalho)) Recusar(Formato, "no header");
    FTamanho = TamanhoNatural(Formato, Dados, cabecalho);
  }
  ~TMetarquivo() { DeleteEnhMetaFile(FHandle); }
  TMetarquivo(const TMetarquivo&) = delete;
  TMetarquivo& operator=(const TMetarquivo&) = delete;

  HENHMETAFILE Handle() const { return FHandle; }
  // In pixels at 96 per inch; not positive when the header tells none.
  TPoint Tamanho() const { return FTamanho; }

private:
  // The records after the placeable header, at the size that header gives in hundredths of a
  // millimetre.
  static HENHMETAFILE DoPosicionavel(std::span<const std::byte> Dados) {
    const TPoint tamanho = TamanhoPosicionavel(Dados);
    METAFILEPICT figura = {MM_ANISOTROPIC, LONG(std::int64_t(tamanho.X) * 2540 / 96),
                           LONG(std::int64_t(tamanho.Y) * 2540 / 96), nullptr};
    const std::span<const std::byte> registros = Dados.subspan(CabecalhoPosicionavel);
    return SetWinMetaFileBits(UINT(registros.size()), reinterpret_cast<const BYTE*>(registros.data()), nullptr,
                              &figura);
  }

  static TPoint TamanhoPosicionavel(std::span<const std::byte> Dados) {
    const int esquerda = Ler<std::int16_t>(Dados, 6), topo = Ler<std::int16_t>(Dados, 8);
    const int direita = Ler<std::int16_t>(Dados, 10), base = Ler<std::int16_t>(Dados, 12);
    const int porPolegada = Ler<std::uint16_t>(Dados, 14);
    if (porPolegada == 0) return {};
    return {int(std::int64_t(std::abs(direita - esquerda)) * 96 / porPolegada),
            int(std::int64_t(std::abs(base - topo)) * 96 / porPolegada)};
  }

  // The frame in hundredths of a millimetre (both edges included), at 96 pixels per inch.
  static TPoint TamanhoNatural(TImageFormat Formato, std::span<const std::byte> Dados, const ENHMETAHEADER& Cabecalho) {
    if (Formato == TImageFormat::ifWmf && Posicionavel(Dados)) return TamanhoPosicionavel(Dados);
    const auto pixels = [](LONG De, LONG Ate) {
      const std::int64_t centesimos = std::abs(std::int64_t(Ate) - De);
      return int(std::min<std::int64_t>((centesimos * 96 + 1270) / 2540, 0x7FFFFFFF));
    };
    return {pixels(Cabecalho.rclFrame.left, Cabecalho.rclFrame.right),
            pixels(Cabecalho.rclFrame.top, Cabecalho.rclFrame.bottom)};
  }

  HENHMETAFILE FHandle = nullptr;
  TPoint FTamanho;
};

// A memory DC with a DIB section selected, for the length of a scope.
class TDcSobre {
public:
  explicit TDcSobre(const TWin32PixelStorage& Pixels) : FDc(CreateCompatibleDC(nullptr)) {
    if (FDc) FAnterior = SelectObject(FDc, Pixels.Handle());
  }
  ~TDcSobre() {
    if (!FDc) return;
    if (FAnterior) SelectObject(FDc, FAnterior);
    DeleteDC(FDc);
  }
  TDcSobre(const TDcSobre&) = delete;
  TDcSobre& operator=(const TDcSobre&) = delete;

  HDC Dc() const { return FAnterior ? FDc : nullptr; }

private:
  HDC FDc;
  HGDIOBJ FAnterior = nullptr;
};

std::unique_ptr<IPixelStorage> TocarMetarquivo(TImageFormat Formato, std::span<const std::byte> Dados, TPoint Tamanho) {
  const TMetarquivo metarquivo(Formato, Dados);
  if (Tamanho.X <= 0 || Tamanho.Y <= 0) Tamanho = metarquivo.Tamanho();
  if (Tamanho.X <= 0 || Tamanho.Y <= 0) Recusar(Formato, "no size");
  auto pixels = std::make_unique<TWin32PixelStorage>(Tamanho.X, Tamanho.Y, TPixelFormat::pfOpaque);
  FillPixels(pixels->View(), TRect(0, 0, Tamanho.X, Tamanho.Y), clWhite);
  const TDcSobre dc(*pixels);
  if (!dc.Dc()) Recusar(Formato, "no device context");
  const RECT area = {0, 0, Tamanho.X, Tamanho.Y};
  if (!PlayEnhMetaFile(dc.Dc(), metarquivo.Handle(), &area)) Recusar(Formato, "cannot be played");
  GdiFlush();
  // GDI writes no alpha: the pixels are made opaque as the portable rules expect them.
  const TPixelView vista = pixels->View();
  for (int y = 0; y < vista.Height; ++y)
    for (std::uint32_t* p = vista.Row(y); p != vista.Row(y) + vista.Width; ++p) *p |= 0xFF000000u;
  return pixels;
}

// The kinds whose decoder this system has, found once.
std::vector<TImageFormat> ProcurarFormatos() {
  std::vector<TImageFormat> formatos;
  const TComNaThread com(COINIT_APARTMENTTHREADED);
  TCom<IWICImagingFactory> fabrica;
  if (SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                 fabrica.SaidaVoid())))
    for (const TImageFormat formato :
         {TImageFormat::ifPng, TImageFormat::ifJpeg, TImageFormat::ifBmp, TImageFormat::ifIco, TImageFormat::ifTiff,
          TImageFormat::ifGif, TImageFormat::ifWebP}) {
      TCom<IWICBitmapDecoder> decodificador;
      if (SUCCEEDED(fabrica->CreateDecoder(*ConteinerDe(formato), nullptr, decodificador.Saida())))
        formatos.push_back(formato);
    }
  formatos.push_back(TImageFormat::ifWmf);
  formatos.push_back(TImageFormat::ifEmf);
  return formatos;
}

}  // namespace

std::vector<TImageFormat> PlatformImageFormats() {
  static std::once_flag procurou;
  static std::vector<TImageFormat> formatos;
  std::call_once(procurou, [] { formatos = ProcurarFormatos(); });
  return formatos;
}

TImageInfo ReadImageInfo(TImageFormat Format, std::span<const std::byte> Data) {
  TImageInfo info;
  try {
    if (Metarquivo(Format)) {
      const TMetarquivo metarquivo(Format, Data);
      info.Width = metarquivo.Tamanho().X;
      info.Height = metarquivo.Tamanho().Y;
      return info;
    }
    if (const TPoint declarado = TamanhoDeclarado(Format, Data); GrandeDemais(declarado)) {
      info.Width = declarado.X;
      info.Height = declarado.Y;
      return info;
    }
    TQuadro quadro(Format, Data);
    const TPoint tamanho = quadro.Tamanho();
    info.Width = tamanho.X;
    info.Height = tamanho.Y;
    info.Orientation = quadro.Orientacao();
    if (info.Orientation == 1 && Format == TImageFormat::ifJpeg) info.Orientation = OrientacaoExif(Data);
  } catch (const EInvalidGraphic&) {
    // The decoding reports it.
  }
  return info;
}

std::unique_ptr<IPixelStorage> DecodeImage(TImageFormat Format, std::span<const std::byte> Data, TPoint Size) {
  if (Metarquivo(Format)) return TocarMetarquivo(Format, Data, Size);
  return DecodificarRaster(Format, Data);
}
