#include "platform/gui/ExtCtrls.h"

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
  QMutexLocker trava(&TravaFiguras);
  if (!FigurasEmbutidas) FigurasEmbutidas = new TFigurasEmbutidas;
  auto achada = FigurasEmbutidas->Figuras.constFind(Caminho);
  if (achada != FigurasEmbutidas->Figuras.constEnd()) return *achada;
  QImage figura = Decodificar(Caminho);
  FigurasEmbutidas->Figuras.insert(Caminho, figura);
  return figura;
}

}  // namespace

void ClearResourcePictures() {
  QMutexLocker trava(&TravaFiguras);
  delete std::exchange(FigurasEmbutidas, nullptr);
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
