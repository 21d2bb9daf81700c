/*
 * Links the program's controls to Qt widgets in both directions. TQtControlWidget turns Qt's
 * events into calls on its IControlEvents, and the methods of TQtPeer carry bounds, cursor, font
 * and colour from a control to its widget. A windowless widget paints and takes presses through
 * those events; any other leaves both to Qt. The events pointer can be null, so the event handlers
 * test it before use.
 */
#include "platform/qt/gui/ControlsQt.h"

#include "platform/gui/ComCtrlsPeer.h"
#include "platform/gui/FormsPeer.h"
#include "platform/gui/StdCtrlsPeer.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// The character height whose line spacing comes closest to a cell height.
int AlturaDoCaractere(QFont Fonte, int Celula) {
  // Measures the line spacing at the cell's own size and scales by the ratio: for a cell of 20 and
  // a font 25 high at 20 pixels, 20 * 20 / 25 gives 16.
  Fonte.setPixelSize(Celula);
  const int altura = QFontMetrics(Fonte).height();
  return altura > 0 ? std::max(1, int(std::lround(double(Celula) * Celula / altura))) : Celula;
}

bool BotaoDe(Qt::MouseButton Botao, TMouseButton& Resultado) {
  switch (Botao) {
    case Qt::LeftButton: Resultado = TMouseButton::mbLeft; return true;
    case Qt::RightButton: Resultado = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: Resultado = TMouseButton::mbMiddle; return true;
    default: return false;
  }
}

}  // namespace

Qt::CursorShape CursorShape(TCursor Cursor) {
  switch (Cursor) {
    case crIBeam: return Qt::IBeamCursor;
    case crHandPoint: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
  }
}

TShiftState ShiftStateOf(Qt::KeyboardModifiers Keys, Qt::MouseButtons Buttons) {
  TShiftState estado = 0;
  if (Keys & Qt::ShiftModifier) estado |= ssShift;
  if (Keys & Qt::AltModifier) estado |= ssAlt;
  if (Keys & Qt::ControlModifier) estado |= ssCtrl;
  if (Buttons & Qt::LeftButton) estado |= ssLeft;
  if (Buttons & Qt::RightButton) estado |= ssRight;
  if (Buttons & Qt::MiddleButton) estado |= ssMiddle;
  return estado;
}

TFocusReason FocusReasonOf(Qt::FocusReason Reason) {
  switch (Reason) {
    case Qt::MouseFocusReason: return TFocusReason::frMouse;
    case Qt::TabFocusReason: return TFocusReason::frTab;
    case Qt::BacktabFocusReason: return TFocusReason::frBacktab;
    case Qt::ActiveWindowFocusReason: return TFocusReason::frActiveWindow;
    case Qt::PopupFocusReason:
    case Qt::MenuBarFocusReason: return TFocusReason::frPopup;
    default: return TFocusReason::frProgram;
  }
}

// A control shows its own pointer, the arrow unless it says otherwise, not its parent's: over a
// page of a hand-pointer page control, a picture still shows the arrow.
TQtControlWidget::TQtControlWidget(QWidget* Parent, IControlEvents& Events, bool Windowless)
    : QWidget(Parent), FEvents(&Events), FWindowless(Windowless) {
  setCursor(Qt::ArrowCursor);
}

void TQtControlWidget::LayOutInner() {
  if (FInner) FInner->setGeometry(rect());
}

void TQtControlWidget::paintEvent(QPaintEvent* Evento) {
  if (!FWindowless || !FEvents) return QWidget::paintEvent(Evento);
  QPainter painter(this);
  TQtCanvasPeer superficie(painter);
  const QRect sujo = Evento->rect();
  // QRect's right() and bottom() name the last pixel inside, while the area passed on ends one
  // past it: 5 pixels from 10 give right() 14 and an edge of 15.
  FEvents->PeerPaint(superficie, TRect(sujo.left(), sujo.top(), sujo.right() + 1, sujo.bottom() + 1));
}

// Callers must have checked FEvents, which is used here untested. Buttons that BotaoDe does not
// know, such as the side ones, are dropped without a report.
void TQtControlWidget::Pressed(QMouseEvent* Evento, TShiftState Extra) {
  TMouseButton botao;
  if (!BotaoDe(Evento->button(), botao)) return;
  const QPoint posicao = Evento->position().toPoint();
  FEvents->PeerMouseDown(botao, ShiftStateOf(Evento->modifiers(), Evento->buttons()) | Extra,
                         TPoint{posicao.x(), posicao.y()});
}

void TQtControlWidget::mousePressEvent(QMouseEvent* Evento) {
  if (!FWindowless || !FEvents) return QWidget::mousePressEvent(Evento);
  Pressed(Evento, 0);
}

// Qt sends a double click in place of the second press, so it is reported as a press with ssDouble
// added; otherwise that press would be lost.
void TQtControlWidget::mouseDoubleClickEvent(QMouseEvent* Evento) {
  if (!FWindowless || !FEvents) return QWidget::mouseDoubleClickEvent(Evento);
  Pressed(Evento, ssDouble);
}

// A control without a menu leaves the right click to its parent.
void TQtControlWidget::contextMenuEvent(QContextMenuEvent* Evento) {
  const QPoint tela = Evento->globalPos();
  if (FEvents && FEvents->PeerContextPopup(TPoint{Evento->pos().x(), Evento->pos().y()}, TPoint{tela.x(), tela.y()})) {
    Evento->accept();
    return;
  }
  QWidget::contextMenuEvent(Evento);
}

void TQtControlWidget::resizeEvent(QResizeEvent* Evento) {
  QWidget::resizeEvent(Evento);
  // The inner widget takes its new size before PeerResized, so whoever hears of the resize finds
  // it laid out.
  LayOutInner();
  if (FEvents) FEvents->PeerResized();
}

// Qt tells a hidden widget of no resize until it is first shown: the inner widget is laid out
// at once.
template <class IBase>
void TQtPeer<IBase>::SetBounds(const TRect& R) {
  FWidget->setGeometry(R.Left, R.Top, R.Width(), R.Height());
  FWidget->LayOutInner();
}

template <class IBase>
void TQtPeer<IBase>::SetCursor(TCursor Cursor) {
  FWidget->setCursor(CursorShape(Cursor));
}

template <class IBase>
void TQtPeer<IBase>::SetFontName(const String& Name) {
  QFont fonte = FWidget->font();
  fonte.setFamilies({QString(Name)});
  FWidget->setFont(fonte);
}

template <class IBase>
void TQtPeer<IBase>::SetFontStyle(TFontStyles Style) {
  QFont fonte = FWidget->font();
  fonte.setBold(Style & fsBold);
  fonte.setItalic(Style & fsItalic);
  fonte.setUnderline(Style & fsUnderline);
  fonte.setStrikeOut(Style & fsStrikeOut);
  FWidget->setFont(fonte);
}

template <class IBase>
void TQtPeer<IBase>::SetFontHeight(int Height) {
  QFont fonte = FWidget->font();
  // A negative height is the character's size itself, so -16 gives 16 pixels; a positive one is a
  // cell height, converted with the family and style the widget has at this moment.
  fonte.setPixelSize(Height < 0 ? -Height : AlturaDoCaractere(fonte, Height));
  FWidget->setFont(fonte);
}

template <class IBase>
void TQtPeer<IBase>::SetColor(TColor Color) {
  QPalette paleta = FWidget->palette();
  paleta.setColor(QPalette::Window, ColorToQColor(Color));
  FWidget->setPalette(paleta);
  // Without this a plain child widget would not fill its background, and the Window colour would
  // not show.
  FWidget->setAutoFillBackground(true);
}

template <class IBase>
TPoint TQtPeer<IBase>::ClientToScreen(TPoint P) const {
  const QPoint tela = FWidget->mapToGlobal(QPoint(P.X, P.Y));
  return TPoint{tela.x(), tela.y()};
}

template <class IBase>
void TQtPeer<IBase>::SetRolesColor(QWidget& Widget, std::initializer_list<QPalette::ColorRole> Roles, TColor Value) {
  QPalette paleta = Widget.palette();
  for (const QPalette::ColorGroup grupo : {QPalette::Active, QPalette::Inactive})
    for (const QPalette::ColorRole papel : Roles) paleta.setColor(grupo, papel, ColorToQColor(Value));
  Widget.setPalette(paleta);
}

// The bodies of these members are in this file, so other units can link only to the interfaces
// listed here; a new one used with TQtPeer needs its own line.
template class TQtPeer<IControlPeer>;
template class TQtPeer<IWinControlPeer>;
template class TQtPeer<IEditPeer>;
template class TQtPeer<IPageControlPeer>;
template class TQtPeer<IFormPeer>;

QWidget* QtChildParent(IWinControlPeer& Parent) {
  return dynamic_cast<IQtPeer&>(Parent).ChildParent();  // this build's only peers
}

QWidget* ControlWidget(const TControl& Control) {
  // The pointer form of the cast gives null for a control without a peer, where the reference form
  // would throw for a wrong type.
  auto* peer = dynamic_cast<IQtPeer*>(Control.Peer());
  return peer ? peer->Widget() : nullptr;
}

TControl* ControlOfWidget(QWidget* Widget) {
  // Climbs from inner parts, such as a page control's tab bar, to the nearest control widget that
  // still has events; the answer is null when those events belong to no TControl.
  for (QWidget* w = Widget; w; w = w->parentWidget())
    if (auto* widget = dynamic_cast<TQtControlWidget*>(w); widget && widget->Events())
      return dynamic_cast<TControl*>(widget->Events());
  return nullptr;
}

std::unique_ptr<IControlPeer> CreateGraphicControlPeer(IWinControlPeer& Parent, IControlEvents& Events) {
  return std::make_unique<TQtPeer<IControlPeer>>(new TQtControlWidget(QtChildParent(Parent), Events, true));
}

std::unique_ptr<IWinControlPeer> CreateContainerPeer(IWinControlPeer& Parent, IControlEvents& Events) {
  return std::make_unique<TQtWinPeer<IWinControlPeer>>(new TQtControlWidget(QtChildParent(Parent), Events, false));
}

// Links neighbours in list order, A to B and then B to C; a list of none or one changes nothing.
// Entries must not be null.
void ChainTabOrder(const std::vector<IWinControlPeer*>& Stops) {
  for (std::size_t i = 1; i < Stops.size(); ++i)
    QWidget::setTabOrder(dynamic_cast<IQtPeer&>(*Stops[i - 1]).Widget(), dynamic_cast<IQtPeer&>(*Stops[i]).Widget());
}
