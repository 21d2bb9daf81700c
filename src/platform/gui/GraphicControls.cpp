#include "platform/gui/GraphicControls.h"

#include "platform/core/MessageBox.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Lends a surface to a canvas for one paint and takes it back on every path.
class TCanvasPeerGuard {
public:
  TCanvasPeerGuard(TCanvas* Canvas, ICanvasPeer* Peer) : FCanvas(Canvas) { FCanvas->SetPeer(Peer); }
  ~TCanvasPeerGuard() { FCanvas->SetPeer(nullptr); }
  TCanvasPeerGuard(const TCanvasPeerGuard&) = delete;
  TCanvasPeerGuard& operator=(const TCanvasPeerGuard&) = delete;

private:
  TCanvas* FCanvas;
};

// What the message loop does with an error that leaves an event handler: a silent abort is
// dropped, anything else is shown to the user. Nothing may propagate into Qt's event loop.
template <class F>
void ExecutarNoLaco(F&& Acao) {
  try {
    Acao();
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    ShowMessageBox(e.Message(), TMsgDlgType::mtError);
  } catch (const std::exception& e) {
    ShowMessageBox(QString::fromUtf8(e.what()), TMsgDlgType::mtError);
  }
}

bool BotaoDe(Qt::MouseButton Botao, TMouseButton& Resultado) {
  switch (Botao) {
    case Qt::LeftButton: Resultado = TMouseButton::mbLeft; return true;
    case Qt::RightButton: Resultado = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: Resultado = TMouseButton::mbMiddle; return true;
    default: return false;
  }
}

TShiftState EstadoDe(const QMouseEvent& Evento) {
  TShiftState estado = 0;
  const Qt::KeyboardModifiers teclas = Evento.modifiers();
  if (teclas & Qt::ShiftModifier) estado |= ssShift;
  if (teclas & Qt::AltModifier) estado |= ssAlt;
  if (teclas & Qt::ControlModifier) estado |= ssCtrl;
  const Qt::MouseButtons botoes = Evento.buttons();
  if (botoes & Qt::LeftButton) estado |= ssLeft;
  if (botoes & Qt::RightButton) estado |= ssRight;
  if (botoes & Qt::MiddleButton) estado |= ssMiddle;
  return estado;
}

}  // namespace

TGraphicControl::TGraphicControl(TComponent* AOwner, TControl* AParent) : TControl(AOwner, AParent) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FOnMouseDown(this, Button, Shift, X, Y);
}

void TGraphicControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  TQtCanvasPeer superficie(painter);
  const TCanvasPeerGuard emprestimo(FCanvas.get(), &superficie);
  ExecutarNoLaco([this] { Paint(); });
}

void TGraphicControl::Pressionado(QMouseEvent* Evento, TShiftState Extra) {
  TMouseButton botao;
  if (!BotaoDe(Evento->button(), botao)) return;
  const QPoint posicao = Evento->position().toPoint();
  const TShiftState estado = EstadoDe(*Evento) | Extra;
  ExecutarNoLaco([&] { MouseDown(botao, estado, posicao.x(), posicao.y()); });
}

void TGraphicControl::mousePressEvent(QMouseEvent* Evento) {
  Pressionado(Evento, 0);
}

void TGraphicControl::mouseDoubleClickEvent(QMouseEvent* Evento) {
  Pressionado(Evento, ssDouble);
}
