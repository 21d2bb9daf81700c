#include "platform/gui/ExtCtrls.h"

#include "platform/core/Resources.h"
#include "platform/gui/GraphUtil.h"
#include "platform/gui/Imaging.h"

#include <cmath>
#include <map>
#include <mutex>
#include <utility>

namespace {

using TPixels = std::shared_ptr<IPixelStorage>;

// Embedded pictures never change while the process runs: each is decoded once and shared by
// every picture control that shows it. The store is made on first use and freed by
// ClearResourcePictures, not by a static destructor: the library's shut-down, which frees it,
// may run after static destructors.
struct TFigurasEmbutidas {
  std::map<String, TPixels> Figuras;
};

std::mutex TravaFiguras;                        // trivially destroyed: usable at any point of shut-down
TFigurasEmbutidas* FigurasEmbutidas = nullptr;  // under TravaFiguras

[[noreturn]] void RecusarFigura(const String& Caminho, const String& Motivo) {
  throw EInvalidOperation(String(u"Não foi possível ler a figura '%1': %2").Arg(Caminho, Motivo));
}

// A picture file read with the decoder of the kind its extension names.
TPixels Decodificar(const String& Caminho) {
  const std::optional<TImageFormat> formato = ImageFormatForName(Caminho);
  if (!formato) RecusarFigura(Caminho, u"tipo de figura desconhecido");
  try {
    TDecodedImage figura(*formato);
    figura.LoadFromFile(Caminho);
    return figura.TakePixels();
  } catch (const EInvalidGraphic& erro) {
    RecusarFigura(Caminho, erro.Message());
  }
}

// An embedded picture's bytes, read with the decoder of the kind its name's extension names and
// that one alone. Refuses a name that is not embedded or whose extension names no picture kind.
class TLeitorEmbutido {
public:
  explicit TLeitorEmbutido(const String& Nome) : FNome(Nome) {
    const std::optional<TResourceData> dados = FindResource(Nome);
    if (!dados) RecusarFigura(Nome, u"não existe");
    const std::optional<TImageFormat> formato = ImageFormatForName(Nome);
    if (!formato) RecusarFigura(Nome, u"tipo de figura desconhecido");
    FDados = *dados;
    FFormato = *formato;
  }

  // The size its header declares; refuses one whose header tells none.
  TPoint Tamanho() const {
    const TImageInfo info = ReadImageInfo(FFormato, FDados);
    if (info.Width < 0) RecusarFigura(FNome, u"o cabeçalho não pôde ser lido");
    return UprightSize({info.Width, info.Height}, info.Orientation);
  }

  TPixels Decodificar() const {
    try {
      return ReadImage(FFormato, FDados);
    } catch (const EInvalidGraphic& erro) {
      RecusarFigura(FNome, erro.Message());
    }
  }

private:
  String FNome;
  TResourceData FDados;  // embedded: lives as long as the process
  TImageFormat FFormato;
};

// The shared picture of a resource, decoded now if it is not yet.
TPixels FiguraEmbutida(const String& Caminho) {
  std::lock_guard trava(TravaFiguras);
  if (!FigurasEmbutidas) FigurasEmbutidas = new TFigurasEmbutidas;
  if (auto achada = FigurasEmbutidas->Figuras.find(Caminho); achada != FigurasEmbutidas->Figuras.end())
    return achada->second;
  TPixels figura = TLeitorEmbutido(Caminho).Decodificar();
  FigurasEmbutidas->Figuras.emplace(Caminho, figura);
  return figura;
}

// The shared picture of a resource if it is decoded already; null otherwise.
TPixels FiguraEmbutidaPronta(const String& Caminho) {
  std::lock_guard trava(TravaFiguras);
  if (!FigurasEmbutidas) return nullptr;
  const auto achada = FigurasEmbutidas->Figuras.find(Caminho);
  return achada != FigurasEmbutidas->Figuras.end() ? achada->second : nullptr;
}

// The resource of the same picture at twice the resolution ("pagina1@2x.tif" beside
// "pagina1.tif"), or an empty string when there is none.
String RecursoFino(const String& Caminho) {
  const std::u16string_view nome = Caminho.View();
  const std::size_t barra = nome.rfind(u'/');
  std::size_t ponto = nome.rfind(u'.');
  if (ponto == std::u16string_view::npos || (barra != std::u16string_view::npos && ponto <= barra)) ponto = nome.size();
  const String fino = String(nome.substr(0, ponto)) + u"@2x" + String(nome.substr(ponto));
  return FindResource(fino) ? fino : String();
}

// The resource's picture for a device pixel ratio above 1, Largura x Altura at the ratio, shared
// like the pictures themselves: the picture at twice the resolution, averaged down to the
// device's size where the ratio is not 2. Null when the resource has no such picture.
TPixels FiguraFina(const String& Caminho, int Largura, int Altura, double Razao) {
  const String fino = RecursoFino(Caminho);
  if (fino.IsEmpty()) return nullptr;
  TPixels dupla = FiguraEmbutida(fino);
  const int largura = int(std::lround(Largura * Razao));
  const int altura = int(std::lround(Altura * Razao));
  TPixelView origem = dupla->View();
  if (origem.Width == largura && origem.Height == altura) return dupla;
  const String chave = String(u"%1 %2x%3").Arg(fino, String::Number(largura), String::Number(altura));
  std::lock_guard trava(TravaFiguras);
  if (auto achada = FigurasEmbutidas->Figuras.find(chave); achada != FigurasEmbutidas->Figuras.end())
    return achada->second;
  origem.Format = TPixelFormat::pfOpaque;  // background pictures are opaque
  TPixels reduzida = CreatePixelStorage(largura, altura, TPixelFormat::pfOpaque);
  StretchHalftone(origem, largura, altura, Rect(0, 0, largura, altura), reduzida->View());
  FigurasEmbutidas->Figuras.emplace(chave, reduzida);
  return reduzida;
}

TPixelView VistaDe(const TPixels& Pixels) {
  return Pixels ? Pixels->View() : TPixelView{};
}

}  // namespace

void ClearResourcePictures() {
  std::lock_guard trava(TravaFiguras);
  delete std::exchange(FigurasEmbutidas, nullptr);
}

int ResourcePicturesDecoded() {
  std::lock_guard trava(TravaFiguras);
  return FigurasEmbutidas ? int(FigurasEmbutidas->Figuras.size()) : 0;
}

TImage::TImage(TControl* AParent) : TImage(nullptr, AParent) {}

TImage::TImage(TComponent* AOwner, TControl* AParent) : TGraphicControl(AOwner, AParent) {}

void TImage::LoadFromFile(const String& Caminho) {
  SetPicture(Decodificar(Caminho));
}

void TImage::LoadFromResource(const String& Nome) {
  if (TPixels pronta = FiguraEmbutidaPronta(Nome)) {
    SetPicture(std::move(pronta));
    FRecurso = Nome;
    return;
  }
  const TPoint tamanho = TLeitorEmbutido(Nome).Tamanho();
  FPicture.reset();
  FFina.reset();
  FPendente = FRecurso = Nome;
  FTamanhoRecurso = tamanho;
  Invalidate();
}

TPixelView TImage::Picture() const {
  Revelar();
  return VistaDe(FPicture);
}

bool TImage::Revelar() const {
  if (FPendente.IsEmpty()) return true;
  try {
    FPicture = FiguraEmbutida(std::exchange(FPendente, String()));
  } catch (const EInvalidOperation&) {
    return false;  // the header read, the pixels did not: the control shows nothing
  }
  return true;
}

void TImage::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name != u"Picture") return TGraphicControl::SetProperty(Name, Value);
  const String nome = Value.AsString();
  if (FindResource(nome)) return LoadFromResource(nome);
  LoadFromFile(nome);
}

void TImage::SetPicture(std::shared_ptr<IPixelStorage> valor) {
  FPendente = String();
  FRecurso = String();
  FFina.reset();
  FPicture = std::move(valor);
  Invalidate();
}

// On a screen of a ratio above 1 a resource with a picture at twice the resolution shows that
// one (averaged to the screen's size), one pixel to each of the device's, and its 1x picture is
// not decoded for it.
void TImage::Paint() {
  TCanvas& canvas = *Canvas();
  if (const TPixelView fina = PictureFor(canvas.DevicePixelRatio()); !fina.Empty())
    return canvas.DrawDevicePixels(0, 0, fina);
  if (!Revelar() || !FPicture) return;
  const TPixelView pixels = FPicture->View();
  canvas.DrawPixels(Bounds(0, 0, pixels.Width, pixels.Height), pixels);
}

TPixelView TImage::PictureFor(double Razao) const {
  if (Razao <= 1 || FRecurso.IsEmpty()) return {};
  TPoint tamanho = FTamanhoRecurso;
  if (FPicture) tamanho = {FPicture->View().Width, FPicture->View().Height};
  if (!FFina || FRazaoFina != Razao) {
    try {
      FFina = FiguraFina(FRecurso, tamanho.X, tamanho.Y, Razao);
    } catch (const EInvalidOperation&) {
      FFina.reset();  // the 1x picture serves
    }
    FRazaoFina = Razao;
  }
  return VistaDe(FFina);
}
