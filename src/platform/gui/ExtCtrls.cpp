#include "platform/gui/ExtCtrls.h"

#include <QHash>
#include <QImageReader>
#include <QMutex>
#include <QPainter>

namespace {

// Pictures embedded as Qt resources never change while the process runs: each is decoded once
// and shared (implicitly) by every picture control that shows it.
struct TFigurasEmbutidas {
  QMutex Trava;
  QHash<QString, QImage> Figuras;
};

// Never destroyed: the library's shut-down, which empties it, may run after static destructors.
TFigurasEmbutidas& FigurasEmbutidas() {
  static auto* figuras = new TFigurasEmbutidas;
  return *figuras;
}

bool Embutida(const QString& Caminho) {
  return Caminho.startsWith(QLatin1Char(':')) || Caminho.startsWith(QLatin1String("qrc:"));
}

QImage Decodificar(const QString& Caminho) {
  QImageReader leitor(Caminho);
  QImage figura = leitor.read();
  if (figura.isNull())
    throw EInvalidOperation(QStringLiteral("Não foi possível ler a figura '%1': %2")
                                .arg(Caminho, leitor.errorString()));
  return figura;
}

QImage LerFigura(const QString& Caminho) {
  if (!Embutida(Caminho)) return Decodificar(Caminho);
  TFigurasEmbutidas& cache = FigurasEmbutidas();
  QMutexLocker trava(&cache.Trava);
  auto achada = cache.Figuras.constFind(Caminho);
  if (achada != cache.Figuras.constEnd()) return *achada;
  QImage figura = Decodificar(Caminho);
  cache.Figuras.insert(Caminho, figura);
  return figura;
}

}  // namespace

void ClearResourcePictures() {
  TFigurasEmbutidas& cache = FigurasEmbutidas();
  QMutexLocker trava(&cache.Trava);
  cache.Figuras.clear();
}

TImage::TImage(QWidget* AParent) : TImage(nullptr, AParent) {}

TImage::TImage(TComponent* AOwner, QWidget* AParent) : TControl(AOwner, AParent) {}

void TImage::LoadFromFile(const QString& Caminho) {
  SetPicture(LerFigura(Caminho));
}

void TImage::PropertyChanged(const QByteArray& Name, const QVariant& Value) {
  if (Name == "picture") LoadFromFile(Value.toString());
  TControl::PropertyChanged(Name, Value);
}

void TImage::SetPicture(const QImage& valor) {
  FPicture = valor;
  update();
}

void TImage::paintEvent(QPaintEvent* evento) {
  if (FPicture.isNull()) return;
  QPainter pintor(this);
  pintor.drawImage(QPoint(0, 0), FPicture);
}
