/*
 * Encodes pixels to PNG bytes and decodes picture bytes to pixels, in memory only, through WIC's
 * COM objects. Both directions start COM for the call, create a factory and take from it a stream
 * and an encoder or decoder; each COM result passes through Verificar, which turns a failure into
 * an exception. TCom releases the objects on every way out, so an exception halfway leaves no
 * reference behind.
 */
#include "HostPngWin32.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <wincodec.h>
#include <windows.h>

namespace {

// Holds one COM reference and gives it back when it goes.
template <class I>
class TCom {
public:
  TCom() = default;
  ~TCom() {
    if (FPtr) FPtr->Release();
  }
  TCom(const TCom&) = delete;
  TCom& operator=(const TCom&) = delete;

  I* operator->() const { return FPtr; }
  I* get() const { return FPtr; }
  // For calls that store a new reference. Use it only while the pointer is null: a reference
  // already held would be overwritten without being released.
  I** Saida() { return &FPtr; }
  void** SaidaVoid() { return reinterpret_cast<void**>(&FPtr); }

private:
  I* FPtr = nullptr;
};

// passo completes the Portuguese sentence, so it must start with an infinitive, as in "o WIC
// falhou ao criar o quadro". snprintf cuts a longer text to fit.
void Verificar(HRESULT resultado, const char* passo) {
  if (FAILED(resultado)) {
    char texto[96];
    std::snprintf(texto, sizeof texto, "o WIC falhou ao %s (0x%08lX)", passo, static_cast<unsigned long>(resultado));
    throw std::runtime_error(texto);
  }
}

// COM for the calling thread while it lives, where no one had started it yet.
class TComIniciado {
public:
  // A thread that already has COM in the same mode also reports success and needs its own
  // CoUninitialize. One set to another mode reports failure: COM is usable there, but the call
  // added no count to give back.
  TComIniciado() : FIniciou(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~TComIniciado() {
    if (FIniciou) CoUninitialize();
  }
  TComIniciado(const TComIniciado&) = delete;
  TComIniciado& operator=(const TComIniciado&) = delete;

private:
  bool FIniciou;
};

void CriarFabrica(TCom<IWICImagingFactory>& fabrica) {
  Verificar(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                             fabrica.SaidaVoid()),
            "começar");
}

// The memory block can be larger than what was written to it, so the length comes from the
// stream's Stat. The bytes are copied because the block belongs to the stream and goes with it.
std::string BytesDoFluxo(IStream* fluxo) {
  HGLOBAL memoria = nullptr;
  Verificar(GetHGlobalFromStream(fluxo, &memoria), "ler o PNG");
  STATSTG info{};
  Verificar(fluxo->Stat(&info, STATFLAG_NONAME), "medir o PNG");
  const auto* bytes = static_cast<const char*>(GlobalLock(memoria));
  std::string resultado(bytes, static_cast<std::size_t>(info.cbSize.QuadPart));
  GlobalUnlock(memoria);
  return resultado;
}

// Drops the unused fourth byte of each pixel. In a picture 2 wide, passo is 6, and pixel x = 1, y
// = 1 goes from source byte (1 * 2 + 1) * 4 = 12 to target byte 1 * 6 + 1 * 3 = 9.
std::vector<std::uint8_t> LinhasBGR(const TImagemBGRX& imagem, UINT passo) {
  std::vector<std::uint8_t> linhas(static_cast<std::size_t>(passo) * imagem.Altura);
  for (int y = 0; y < imagem.Altura; ++y)
    for (int x = 0; x < imagem.Largura; ++x)
      std::memcpy(&linhas[static_cast<std::size_t>(y) * passo + x * 3],
                  &imagem.Pixels[(static_cast<std::size_t>(y) * imagem.Largura + x) * 4], 3);
  return linhas;
}

}  // namespace

std::string CodificarPng(const TImagemBGRX& Imagem) {
  // Declared first so that it is destroyed last: the COM objects below must be released before
  // CoUninitialize.
  const TComIniciado com;
  TCom<IWICImagingFactory> fabrica;
  CriarFabrica(fabrica);
  TCom<IStream> fluxo;
  // TRUE makes the stream free its memory block when its last reference goes.
  Verificar(CreateStreamOnHGlobal(nullptr, TRUE, fluxo.Saida()), "criar o fluxo");
  TCom<IWICBitmapEncoder> codificador;
  Verificar(fabrica->CreateEncoder(GUID_ContainerFormatPng, nullptr, codificador.Saida()), "criar o codificador PNG");
  Verificar(codificador->Initialize(fluxo.get(), WICBitmapEncoderNoCache), "iniciar o codificador");
  TCom<IWICBitmapFrameEncode> quadro;
  TCom<IPropertyBag2> propriedades;
  Verificar(codificador->CreateNewFrame(quadro.Saida(), propriedades.Saida()), "criar o quadro");
  Verificar(quadro->Initialize(propriedades.get()), "iniciar o quadro");
  Verificar(quadro->SetSize(Imagem.Largura, Imagem.Altura), "dar o tamanho");
  WICPixelFormatGUID formato = GUID_WICPixelFormat24bppBGR;
  Verificar(quadro->SetPixelFormat(&formato), "escolher o formato dos pixels");
  // SetPixelFormat writes back the format the encoder will really use, which may differ from the
  // request; the rows built below would then be misread.
  if (formato != GUID_WICPixelFormat24bppBGR)
    throw std::runtime_error("o codificador PNG não aceita pixels de 24 bits");
  const UINT passo = static_cast<UINT>(Imagem.Largura) * 3;
  std::vector<std::uint8_t> linhas = LinhasBGR(Imagem, passo);
  Verificar(quadro->WritePixels(Imagem.Altura, passo, static_cast<UINT>(linhas.size()), linhas.data()),
            "gravar os pixels");
  // The frame has to be committed before the encoder, and the stream holds the complete PNG only
  // after both.
  Verificar(quadro->Commit(), "fechar o quadro");
  Verificar(codificador->Commit(), "fechar o PNG");
  return BytesDoFluxo(fluxo.get());
}

TImagemBGRX DecodificarImagem(const std::string& Bytes) {
  const TComIniciado com;
  TCom<IWICImagingFactory> fabrica;
  CriarFabrica(fabrica);
  TCom<IWICStream> fluxo;
  Verificar(fabrica->CreateStream(fluxo.Saida()), "criar o fluxo");
  // The stream reads directly from Bytes without copying, so Bytes must outlive it, as it does
  // within this call. The cast only satisfies the parameter's type.
  Verificar(fluxo->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(Bytes.data())),
                                        static_cast<DWORD>(Bytes.size())),
            "ler a imagem");
  TCom<IWICBitmapDecoder> decodificador;
  Verificar(
      fabrica->CreateDecoderFromStream(fluxo.get(), nullptr, WICDecodeMetadataCacheOnDemand, decodificador.Saida()),
      "reconhecer a imagem");
  TCom<IWICBitmapFrameDecode> quadro;
  // Only the first frame is taken, so an animated picture gives its first image.
  Verificar(decodificador->GetFrame(0, quadro.Saida()), "ler o quadro");
  TCom<IWICFormatConverter> conversor;
  Verificar(fabrica->CreateFormatConverter(conversor.Saida()), "criar o conversor");
  // Whatever format the file stores, the converter delivers four bytes a pixel, the layout
  // TImagemBGRX expects.
  Verificar(conversor->Initialize(quadro.get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone, nullptr, 0,
                                  WICBitmapPaletteTypeCustom),
            "converter os pixels");
  UINT largura = 0, altura = 0;
  Verificar(conversor->GetSize(&largura, &altura), "medir a imagem");
  TImagemBGRX imagem;
  imagem.Largura = static_cast<int>(largura);
  imagem.Altura = static_cast<int>(altura);
  // Rows follow each other without padding: 3 by 2 pixels take 12 bytes a row and 24 in all.
  imagem.Pixels.resize(static_cast<std::size_t>(largura) * altura * 4);
  Verificar(conversor->CopyPixels(nullptr, largura * 4, static_cast<UINT>(imagem.Pixels.size()), imagem.Pixels.data()),
            "copiar os pixels");
  return imagem;
}
