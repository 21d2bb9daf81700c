/*
 * Paints one of three line drawings, a shield with swords, a magic circle or a tree, faintly onto
 * a page. DesenharIlustracao opens a transparent layer, sets up the coordinates with CentrarEm and
 * the ink with UsarTinta, and lets one drawing function work on it in opaque colours. The finished
 * layer then goes onto the page at reduced opacity. Within a drawing the order of shapes matters,
 * since a filled shape hides what was drawn before it.
 */
#include "IlustracaoFundo.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>

namespace {

// Restores the painter's pen, brush and transformation when a drawing step ends.
class TEstadoPreservado {
public:
  // Each save needs exactly one restore, which is why copying is disabled: a copy would restore a
  // second time.
  explicit TEstadoPreservado(QPainter& pintor) : FPintor(pintor) { FPintor.save(); }
  ~TEstadoPreservado() { FPintor.restore(); }
  TEstadoPreservado(const TEstadoPreservado&) = delete;
  TEstadoPreservado& operator=(const TEstadoPreservado&) = delete;

private:
  QPainter& FPintor;
};

// The drawing is made opaque on a layer of its own, then laid on the page translucent as a
// whole, so that overlapping shapes do not darken each other.
const QColor Preenchimento(205, 175, 125);
const QColor Traco(120, 85, 40);
constexpr qreal Opacidade = 0.3;

void UsarTinta(QPainter& p, qreal espessura = 3) {
  p.setPen(QPen(Traco, espessura, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Preenchimento);
}

// Drawings are made in a 1000 x 1000 box around the origin, scaled to fit the area.
void CentrarEm(QPainter& p, const QRect& area) {
  // The smaller side decides: an area of 500 x 800 gives a scale of 0.5. The y axis points down,
  // so -500 is the top of the box.
  const qreal escala = std::min(area.width(), area.height()) / 1000.0;
  p.translate(area.center());
  p.scale(escala, escala);
}

// The blade points up and the rotation turns around the box centre, so swords at -38 and 38
// degrees cross there.
void DesenharEspada(QPainter& p, qreal angulo) {
  TEstadoPreservado estado(p);
  p.rotate(angulo);
  QPainterPath lamina;
  lamina.moveTo(0, -500);
  lamina.lineTo(18, -440);
  lamina.lineTo(16, 300);
  lamina.lineTo(-16, 300);
  lamina.lineTo(-18, -440);
  lamina.closeSubpath();
  p.drawPath(lamina);
  p.drawLine(QPointF(0, -430), QPointF(0, 290));
  p.drawRoundedRect(QRectF(-90, 300, 180, 24), 10, 10);
  p.drawRect(QRectF(-11, 324, 22, 110));
  p.drawEllipse(QPointF(0, 458), 26, 26);
}

// Scales the path and not the painter, so the inner outline at 0.86 keeps the same stroke width as
// the outer one.
QPainterPath ContornoDeEscudo(qreal escala) {
  QPainterPath escudo;
  escudo.moveTo(-240, -310);
  escudo.quadTo(0, -260, 240, -310);
  escudo.cubicTo(250, 20, 160, 230, 0, 340);
  escudo.cubicTo(-160, 230, -250, 20, -240, -310);
  return QTransform::fromScale(escala, escala).map(escudo);
}

// The stem sits at the origin and the rotation turns around it, so several leaves fan out from one
// point.
void DesenharFolha(QPainter& p, qreal angulo) {
  TEstadoPreservado estado(p);
  p.rotate(angulo);
  QPainterPath folha;
  folha.moveTo(0, 0);
  folha.cubicTo(60, -60, 50, -150, 0, -200);
  folha.cubicTo(-50, -150, -60, -60, 0, 0);
  p.drawPath(folha);
  p.drawLine(QPointF(0, -10), QPointF(0, -180));
}

void DesenharEscudo(QPainter& p) {
  // The swords come first so that the filled shield covers their crossing. The shift by 40 below
  // is not undone; it moves the leaves and the disc that hides their joint, and nothing is drawn
  // after them.
  DesenharEspada(p, -38);
  DesenharEspada(p, 38);
  p.drawPath(ContornoDeEscudo(1.0));
  p.drawPath(ContornoDeEscudo(0.86));
  p.translate(0, 40);
  for (qreal angulo : {-50.0, 0.0, 50.0}) DesenharFolha(p, angulo);
  p.drawEllipse(QPointF(0, 0), 22, 22);
}

void DesenharRuna(QPainter& p, int indice) {
  // Three strokes picked by the index: enough variety to read as an alphabet.
  const qreal h = 16;
  p.drawLine(QPointF(0, -h), QPointF(0, h));
  // Index 7 gives a right-hand stroke from (0, -8) to (9, 0) and a left-hand one from (0, 4) to
  // (-9, 8). Every index with remainder 1 modulo 4 has no third stroke.
  const qreal lado = (indice % 2) ? 9 : -9;
  p.drawLine(QPointF(0, -h + (indice % 3) * 8), QPointF(lado, -h / 2 + (indice % 3) * 8));
  if (indice % 4 != 1) p.drawLine(QPointF(0, 4), QPointF(-lado, 4 + (indice % 5) * 2));
}

void DesenharCirculoMagico(QPainter& p) {
  // Drawn from the outside in, because each filled circle would cover anything smaller drawn
  // before it.
  for (qreal raio : {450.0, 420.0}) p.drawEllipse(QPointF(0, 0), raio, raio);
  p.drawEllipse(QPointF(0, 0), 310, 310);
  QPolygonF triangulo1;
  QPolygonF triangulo2;
  for (int i = 0; i < 3; ++i) {
    const qreal a = qDegreesToRadians(-90.0 + 120.0 * i);
    triangulo1 << QPointF(420 * std::cos(a), 420 * std::sin(a));
    // Half a turn from the first triangle, which makes a six-pointed star with its tips on the
    // circle of radius 420.
    triangulo2 << QPointF(420 * std::cos(a + M_PI), 420 * std::sin(a + M_PI));
  }
  p.drawPolygon(triangulo1);
  p.drawPolygon(triangulo2);
  for (const auto& vertice : triangulo1 + triangulo2) p.drawEllipse(vertice, 28, 28);
  p.drawEllipse(QPointF(0, 0), 110, 110);
  UsarTinta(p, 2.5);
  p.setBrush(Qt::NoBrush);
  // 40 runes at 9 degrees close the full turn. Rotating before translating stands each rune
  // upright on its own radius, at 435, midway between the circles of 420 and 450.
  for (int i = 0; i < 40; ++i) {
    TEstadoPreservado estado(p);
    p.rotate(i * 9.0);
    p.translate(0, -435);
    DesenharRuna(p, i);
  }
}

void DesenharArvore(QPainter& p) {
  QPainterPath tronco;
  tronco.moveTo(-150, 470);
  tronco.cubicTo(-70, 430, -55, 300, -45, -40);
  tronco.lineTo(45, -40);
  tronco.cubicTo(55, 300, 70, 430, 150, 470);
  tronco.closeSubpath();
  const QList<QPointF> copa = {{0, -250}, {-170, -200}, {170, -200}, {-250, -60}, {250, -60},
                               {-110, -370}, {110, -370}, {0, -420}, {-60, -110}, {70, -120}};
  // One outline for crown and trunk, so that overlapping parts do not darken each other.
  QPainterPath silhueta = tronco;
  silhueta.setFillRule(Qt::WindingFill);
  for (const auto& centro : copa) {
    QPainterPath folha;
    folha.addEllipse(centro, 150, 130);
    silhueta = silhueta.united(folha);
  }
  p.drawPath(silhueta);
  // The ground ellipse below overlaps the foot of the trunk and would paint over it if it were
  // filled.
  p.setBrush(Qt::NoBrush);
  p.drawLine(QPointF(-30, 0), QPointF(-190, -150));
  p.drawLine(QPointF(30, -10), QPointF(200, -170));
  p.drawLine(QPointF(0, -40), QPointF(0, -300));
  p.drawEllipse(QPointF(0, 480), 360, 26);
}

}  // namespace

void DesenharIlustracao(QPainter& pintor, TIlustracao ilustracao, const QRect& area) {
  const qreal escala = pintor.device()->devicePixelRatio();
  // With a ratio of 2, an area of 400 x 300 gets 800 x 600 pixels, while drawing on the layer
  // still uses 400 x 300 units. The fill is needed because a new QImage starts with undefined
  // pixels.
  QImage camada(area.size() * escala, QImage::Format_ARGB32_Premultiplied);  // at the page's resolution
  camada.setDevicePixelRatio(escala);
  camada.fill(Qt::transparent);
  {
    // Lives in its own block so that painting on the layer has ended before the layer is drawn on
    // the page.
    QPainter p(&camada);
    p.setRenderHint(QPainter::Antialiasing);
    CentrarEm(p, QRect(QPoint(), area.size()));
    UsarTinta(p);
    switch (ilustracao) {
      case TIlustracao::Escudo: DesenharEscudo(p); break;
      case TIlustracao::CirculoMagico: DesenharCirculoMagico(p); break;
      case TIlustracao::Arvore: DesenharArvore(p); break;
    }
  }
  // The saved state includes the opacity, so the caller's value comes back on return.
  TEstadoPreservado estado(pintor);
  pintor.setOpacity(Opacidade);
  pintor.drawImage(area.topLeft(), camada);
}
