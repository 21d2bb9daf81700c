#include "platform/gui/ExtCtrls.h"

#include "platform/qt/gui/GraphicsQt.h"

#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>
#include <utility>

namespace {

// Pictures embedded as Qt resources never change while the process runs: each is decoded once
// and shared (implicitly) by every picture control that shows it. The store is made on first use
// and freed by ClearResourcePictures, not by a static destructor: the library's shut-down, which
// frees it, may run after static destructors.
struct TFigurasEmbutidas {
  QHash<QString, QImage> Figuras;
};

QBasicMutex TravaFiguras;  // trivially destroyed: usable at any point of shut-down
TFigurasEmbutidas* FigurasEmbutidas = nullptr;  // under TravaFiguras

bool Embutida(const QString& Caminho) {
  return Caminho.startsWith(QLatin1Char(':')) || Caminho.startsWith(QLatin1String("qrc:"));
}

[[noreturn]] void RecusarFigura(const QString& Caminho, const QImageReader& Leitor) {
  throw EInvalidOperation(QStringLiteral("Não foi possível ler a figura '%1': %2").arg(Caminho, Leitor.errorString()));
}

// In the format the canvas reads, so that painting converts nothing.
QImage Decodificar(const QString& Caminho) {
  QImageReader leitor(Caminho);
  QImage figura = leitor.read();
  if (figura.isNull()) RecusarFigura(Caminho, leitor);
  return ToPixelFormat(figura);
}

// The shared picture of a resource, decoded now if it is not yet.
QImage FiguraEmbutida(const QString& Caminho) {
  QMutexLocker trava(&TravaFiguras);
  if (!FigurasEmbutidas) FigurasEmbutidas = new TFigurasEmbutidas;
  auto achada = FigurasEmbutidas->Figuras.constFind(Caminho);
  if (achada != FigurasEmbutidas->Figuras.constEnd()) return *achada;
  QImage figura = Decodificar(Caminho);
  FigurasEmbutidas->Figuras.insert(Caminho, figura);
  return figura;
}

// The shared picture of a resource if it is decoded already; a null image otherwise.
QImage FiguraEmbutidaPronta(const QString& Caminho) {
  QMutexLocker trava(&TravaFiguras);
  return FigurasEmbutidas ? FigurasEmbutidas->Figuras.value(Caminho) : QImage();
}

// A resource whose header a reader accepts, so that decoding it later can be expected to work.
void ConferirEmbutida(const QString& Caminho) {
  QImageReader leitor(Caminho);
  if (!leitor.canRead() || !leitor.size().isValid()) RecusarFigura(Caminho, leitor);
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

TImage::TImage(QWidget* AParent) : TImage(nullptr, AParent) {}

TImage::TImage(TComponent* AOwner, QWidget* AParent) : TControl(AOwner, AParent) {}

void TImage::LoadFromFile(const QString& Caminho) {
  if (!Embutida(Caminho)) return SetPicture(Decodificar(Caminho));
  const QImage pronta = FiguraEmbutidaPronta(Caminho);
  if (!pronta.isNull()) return SetPicture(pronta);
  ConferirEmbutida(Caminho);
  FPicture = QImage();
  FPendente = Caminho;
  update();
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
  if (Name != u"Picture") return TControl::SetProperty(Name, Value);
  const QString nome = Value.AsString();
  const QString recurso = QStringLiteral(":/") + nome;
  LoadFromFile(QFile::exists(recurso) ? recurso : nome);
}

void TImage::SetPicture(const QImage& valor) {
  FPendente.clear();
  FPicture = valor.isNull() ? valor : ToPixelFormat(valor);
  update();
}

void TImage::paintEvent(QPaintEvent* evento) {
  if (!Revelar() || FPicture.isNull()) return;
  QPainter pintor(this);
  TQtCanvasPeer superficie(pintor);
  TCanvas canvas;  // goes before the surface it borrows
  canvas.SetPeer(&superficie);
  canvas.DrawPixels(Bounds(0, 0, FPicture.width(), FPicture.height()), QImageView(FPicture));
}
