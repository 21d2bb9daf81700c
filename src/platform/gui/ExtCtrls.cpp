#include "platform/gui/ExtCtrls.h"

#include "platform/core/Resources.h"
#include "platform/gui/GraphUtil.h"
#include "platform/gui/Imaging.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <cmath>
#include <utility>

namespace {

// Embedded pictures never change while the process runs: each is decoded once and shared
// (implicitly) by every picture control that shows it. The store is made on first use and freed
// by ClearResourcePictures, not by a static destructor: the library's shut-down, which frees it,
// may run after static destructors.
struct TFigurasEmbutidas {
  QHash<QString, QImage> Figuras;
};

QBasicMutex TravaFiguras;                       // trivially destroyed: usable at any point of shut-down
TFigurasEmbutidas* FigurasEmbutidas = nullptr;  // under TravaFiguras

[[noreturn]] void RecusarFigura(const QString& Caminho, const QString& Motivo) {
  throw EInvalidOperation(QStringLiteral("Não foi possível ler a figura '%1': %2").arg(Caminho, Motivo));
}

// In the format the canvas reads, so that painting converts nothing.
QImage Decodificar(const QString& Caminho) {
  QImageReader leitor(Caminho);
  QImage figura = leitor.read();
  if (figura.isNull()) RecusarFigura(Caminho, leitor.errorString());
  return ToPixelFormat(figura);
}

// An embedded picture's bytes, read with the decoder of the kind its name's extension names and
// that one alone. Refuses a name that is not embedded or whose extension names no picture kind.
class TLeitorEmbutido {
public:
  explicit TLeitorEmbutido(const QString& Nome) : FNome(Nome) {
    const std::optional<TResourceData> dados = FindResource(Nome);
    if (!dados) RecusarFigura(Nome, QStringLiteral("não existe"));
    const std::optional<TImageFormat> formato = ImageFormatForName(Nome);
    if (!formato) RecusarFigura(Nome, QStringLiteral("tipo de figura desconhecido"));
    FDados = *dados;
    FFormato = *formato;
  }

  // The size its header declares; refuses one whose header tells none.
  QSize Tamanho() const {
    const TImageInfo info = ReadImageInfo(FFormato, FDados);
    if (info.Width < 0) RecusarFigura(FNome, QStringLiteral("o cabeçalho não pôde ser lido"));
    const TPoint tamanho = UprightSize({info.Width, info.Height}, info.Orientation);
    return QSize(tamanho.X, tamanho.Y);
  }

  // In the format the canvas reads.
  QImage Decodificar() const {
    try {
      std::unique_ptr<IPixelStorage> pixels = ReadImage(FFormato, FDados);
      return static_cast<TQtPixelStorage&>(*pixels).Image();  // this build's only storage
    } catch (const EInvalidGraphic& erro) {
      RecusarFigura(FNome, erro.Message());
    }
  }

private:
  QString FNome;
  TResourceData FDados;  // embedded: lives as long as the process
  TImageFormat FFormato;
};

// The shared picture of a resource, decoded now if it is not yet.
QImage FiguraEmbutida(const QString& Caminho) {
  QMutexLocker trava(&TravaFiguras);
  if (!FigurasEmbutidas) FigurasEmbutidas = new TFigurasEmbutidas;
  auto achada = FigurasEmbutidas->Figuras.constFind(Caminho);
  if (achada != FigurasEmbutidas->Figuras.constEnd()) return *achada;
  QImage figura = TLeitorEmbutido(Caminho).Decodificar();
  FigurasEmbutidas->Figuras.insert(Caminho, figura);
  return figura;
}

// The shared picture of a resource if it is decoded already; a null image otherwise.
QImage FiguraEmbutidaPronta(const QString& Caminho) {
  QMutexLocker trava(&TravaFiguras);
  return FigurasEmbutidas ? FigurasEmbutidas->Figuras.value(Caminho) : QImage();
}

// The resource of the same picture at twice the resolution ("pagina1@2x.tif" beside
// "pagina1.tif"), or an empty string when there is none.
QString RecursoFino(const QString& Caminho) {
  const qsizetype barra = Caminho.lastIndexOf(u'/');
  qsizetype ponto = Caminho.lastIndexOf(u'.');
  if (ponto <= barra) ponto = Caminho.size();
  const QString fino = Caminho.left(ponto) + QStringLiteral("@2x") + Caminho.mid(ponto);
  return FindResource(fino) ? fino : QString();
}

// The resource's picture for a device pixel ratio above 1, Largura x Altura at the ratio, shared
// like the pictures themselves: the picture at twice the resolution, averaged down to the
// device's size where the ratio is not 2. Null when the resource has no such picture.
QImage FiguraFina(const QString& Caminho, int Largura, int Altura, double Razao) {
  const QString fino = RecursoFino(Caminho);
  if (fino.isEmpty()) return {};
  const QImage dupla = FiguraEmbutida(fino);
  const int largura = int(std::lround(Largura * Razao));
  const int altura = int(std::lround(Altura * Razao));
  if (dupla.size() == QSize(largura, altura)) return dupla;
  const QString chave = QStringLiteral("%1 %2x%3").arg(fino).arg(largura).arg(altura);
  QMutexLocker trava(&TravaFiguras);
  if (const auto achada = FigurasEmbutidas->Figuras.constFind(chave); achada != FigurasEmbutidas->Figuras.constEnd())
    return *achada;
  const QImage opaca = dupla.convertToFormat(QImage::Format_RGB32);  // background pictures are opaque
  QImage reduzida(largura, altura, QImage::Format_RGB32);
  const TPixelView destino{reinterpret_cast<std::uint32_t*>(reduzida.bits()), largura, altura,
                           int(reduzida.bytesPerLine() / 4), TPixelFormat::pfOpaque};
  StretchHalftone(QImageView(opaca), largura, altura, Rect(0, 0, largura, altura), destino);
  FigurasEmbutidas->Figuras.insert(chave, reduzida);
  return reduzida;
}

}  // namespace

void ClearResourcePictures() {
  QMutexLocker trava(&TravaFiguras);
  delete std::exchange(FigurasEmbutidas, nullptr);
}

int ResourcePicturesDecoded() {
  QMutexLocker trava(&TravaFiguras);
  return FigurasEmbutidas ? int(FigurasEmbutidas->Figuras.size()) : 0;
}

TImage::TImage(TControl* AParent) : TImage(nullptr, AParent) {}

TImage::TImage(TComponent* AOwner, TControl* AParent) : TGraphicControl(AOwner, AParent) {}

void TImage::LoadFromFile(const String& Caminho) {
  SetPicture(Decodificar(Caminho));
}

void TImage::LoadFromResource(const String& Nome) {
  const QImage pronta = FiguraEmbutidaPronta(Nome);
  if (!pronta.isNull()) {
    SetPicture(pronta);
    FRecurso = Nome;
    return;
  }
  const QSize tamanho = TLeitorEmbutido(Nome).Tamanho();
  FPicture = QImage();
  FPendente = FRecurso = Nome;
  FTamanhoRecurso = tamanho;
  Invalidate();
}

const QImage& TImage::Picture() const {
  Revelar();
  return FPicture;
}

bool TImage::Revelar() const {
  if (FPendente.isEmpty()) return true;
  try {
    FPicture = FiguraEmbutida(std::exchange(FPendente, QString()));
  } catch (const EInvalidOperation&) {
    return false;  // the header read, the pixels did not: the control shows nothing
  }
  return true;
}

void TImage::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name != u"Picture") return TGraphicControl::SetProperty(Name, Value);
  const QString nome = Value.AsString();
  if (FindResource(nome)) return LoadFromResource(nome);
  LoadFromFile(nome);
}

void TImage::SetPicture(const QImage& valor) {
  FPendente.clear();
  FRecurso.clear();
  FFina = QImage();
  FPicture = valor.isNull() ? valor : ToPixelFormat(valor);
  Invalidate();
}

// On a screen of a ratio above 1 a resource with a picture at twice the resolution shows that
// one (averaged to the screen's size), one pixel to each of the device's, and its 1x picture is
// not decoded for it.
void TImage::Paint() {
  TCanvas& canvas = *Canvas();
  if (const QImage fina = PictureFor(canvas.DevicePixelRatio()); !fina.isNull())
    return canvas.DrawDevicePixels(0, 0, QImageView(fina));
  if (!Revelar() || FPicture.isNull()) return;
  canvas.DrawPixels(Bounds(0, 0, FPicture.width(), FPicture.height()), QImageView(FPicture));
}

QImage TImage::PictureFor(double Razao) const {
  if (Razao <= 1 || FRecurso.isEmpty()) return {};
  const QSize tamanho = FPicture.isNull() ? FTamanhoRecurso : FPicture.size();
  if (FFina.isNull() || FRazaoFina != Razao) {
    try {
      FFina = FiguraFina(FRecurso, tamanho.width(), tamanho.height(), Razao);
    } catch (const EInvalidOperation&) {
      FFina = QImage();  // the 1x picture serves
    }
    FRazaoFina = Razao;
  }
  return FFina;
}
