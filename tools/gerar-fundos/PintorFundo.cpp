/*
 * Draws one background page into a QImage and writes such an image to disk as TIFF. PintarFundo
 * creates the image, opens a TPintor on it and calls the painting steps from back to front, so a
 * later step covers what an earlier one left beneath it. Coordinates are in unscaled page pixels,
 * and the image's device pixel ratio turns them into real ones. The steps share one QPainter whose
 * pen and brush stay as the last step left them, so each step sets what it needs before drawing.
 */
#include "PintorFundo.h"

#include "IlustracaoFundo.h"

#include <QFontMetrics>
#include <QImageWriter>
#include <QPainter>
#include <stdexcept>

namespace {

const QColor Papel(244, 234, 213);
const QColor Tinta(32, 22, 12);
const QColor Moldura(92, 62, 24);
const QColor Amarelo(242, 204, 64);
const QColor Titulo(122, 31, 18);
constexpr int PontosPorMetro = 3780;  // 96 dots per inch

QFont Fonte(const QString& familia, bool negrito, QFont::Stretch largura = QFont::Unstretched) {
  QFont fonte(familia);
  fonte.setBold(negrito);
  fonte.setStretch(largura);
  fonte.setStyleStrategy(QFont::PreferAntialias);
  return fonte;
}

// The largest size up to `maximo` pixels at which `texto` fits in `espaco`.
QFont Ajustada(QFont fonte, const QString& texto, QSize espaco, int maximo, QPaintDevice* dispositivo) {
  // Sizes are tried downwards one pixel at a time: from 15 the loop tests 15, 14 and so on to 8.
  // If none fits, the font leaves the loop at 8 pixels.
  for (int tamanho = maximo; tamanho > 7; --tamanho) {
    // A pixel size does not depend on the image's dots per metre, which PintarFundo raises with
    // the scale; a point size would grow with them.
    fonte.setPixelSize(tamanho);
    const QFontMetrics medidas(fonte, dispositivo);
    if (medidas.horizontalAdvance(texto) <= espaco.width() && medidas.height() <= espaco.height()) break;
  }
  return fonte;
}

// Holds the painter open on the image for as long as the object lives, so the object must be gone
// before the image is handed on.
class TPintor {
public:
  explicit TPintor(QImage& imagem) : FImagem(imagem), FPintor(&imagem) {
    FPintor.setRenderHint(QPainter::Antialiasing);
    FPintor.setRenderHint(QPainter::TextAntialiasing);
  }

  void PintarPapel();
  void PintarTitulo(const TDecoracaoPagina& decoracao);
  void PintarOval(const QRect& area);
  void PintarMoldura(const QRect& area);
  void PintarCaixa(const TCaixaFundo& caixa);
  QPainter& Pintor() { return FPintor; }

private:
  void Caixa(const QRect& area, const QColor& fundo);
  void Texto(const QRect& area, const QString& texto, const QFont& fonte, int maximo, int alinhamento);
  void TextoVertical(const QRect& area, const QString& texto);

  // Also serves as the device for the font metrics, so text is measured for the surface it is
  // drawn on.
  QImage& FImagem;
  QPainter FPintor;
};

void TPintor::PintarPapel() {
  // Covers the whole image, whose pixels are uninitialised until now, so this has to be the first
  // step.
  FPintor.fillRect(QRect(0, 0, LarguraFundo, AlturaFundo), Papel);
  FPintor.setBrush(Qt::NoBrush);
  FPintor.setPen(QPen(Moldura, 2));
  FPintor.drawRect(QRectF(3, 3, LarguraFundo - 6, AlturaFundo - 6));
  FPintor.setPen(QPen(Moldura, 1));
  // The half-pixel offset puts a one-pixel line exactly over a pixel row: centred on 6.5 it covers
  // 6 to 7. The outer line, two pixels wide and centred on 3, covers 2 to 4.
  FPintor.drawRect(QRectF(6.5, 6.5, LarguraFundo - 13, AlturaFundo - 13));
}

// Splits the title area into two thirds for the title and the rest for the subtitle: a height of
// 90 gives 60 and 30. The subtitle takes the remainder, so rounding loses no row.
void TPintor::PintarTitulo(const TDecoracaoPagina& decoracao) {
  const QRect area = decoracao.AreaTitulo;
  const QRect linhaTitulo(area.x(), area.y(), area.width(), area.height() * 2 / 3);
  const QRect linhaSubtitulo(area.x(), linhaTitulo.bottom() + 1, area.width(),
                             area.height() - linhaTitulo.height());
  FPintor.setPen(Titulo);
  Texto(linhaTitulo, decoracao.Titulo, Fonte(QStringLiteral("DejaVu Serif"), true), 40, Qt::AlignCenter);
  FPintor.setPen(Tinta);
  QFont subtitulo = Fonte(QStringLiteral("DejaVu Serif"), false);
  subtitulo.setItalic(true);
  Texto(linhaSubtitulo, decoracao.Subtitulo, subtitulo, 17, Qt::AlignHCenter | Qt::AlignTop);
  FPintor.setPen(QPen(Moldura, 1.5));
  // QRect::bottom() is the last row inside the rectangle, so this lies two rows above it. The two
  // rules leave a gap of 380 pixels around the centre for the title.
  const int y = linhaTitulo.bottom() - 2;
  FPintor.drawLine(area.x() + 20, y, area.x() + area.width() / 2 - 190, y);
  FPintor.drawLine(area.x() + area.width() / 2 + 190, y, area.right() - 20, y);
}

void TPintor::PintarOval(const QRect& area) {
  FPintor.setBrush(Qt::white);
  FPintor.setPen(QPen(Tinta, 1.5));
  // Insetting by half the pen's width keeps the whole outline inside the area.
  FPintor.drawEllipse(QRectF(area).adjusted(0.75, 0.75, -0.75, -0.75));
}

void TPintor::PintarMoldura(const QRect& area) {
  // The fill is translucent white, so the illustration still shows through the frame.
  FPintor.setBrush(QColor(255, 255, 255, 90));
  FPintor.setPen(QPen(Moldura, 1));
  FPintor.drawRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5));
}

void TPintor::Caixa(const QRect& area, const QColor& fundo) {
  FPintor.setBrush(fundo);
  FPintor.setPen(QPen(Tinta, 1));
  FPintor.drawRect(QRectF(area).adjusted(0.5, 0.5, -0.5, -0.5));
}

// Draws in the current pen, which the caller must have set. The margins are taken off before
// fitting: an area of 100 x 20 leaves 90 x 16 for the text.
void TPintor::Texto(const QRect& area, const QString& texto, const QFont& fonte, int maximo,
                    int alinhamento) {
  const QRect util = area.adjusted(5, 2, -5, -2);
  FPintor.setFont(Ajustada(fonte, texto, util.size(), maximo, &FImagem));
  FPintor.drawText(util, alinhamento, texto);
}

void TPintor::TextoVertical(const QRect& area, const QString& texto) {
  FPintor.save();
  // The origin moves to the area's bottom left corner, and after the turn x runs up the page and y
  // runs to the right. Width and height therefore swap: an area 20 wide and 100 high becomes a
  // rectangle of 100 x 20 at the origin.
  FPintor.translate(area.x(), area.y() + area.height());
  FPintor.rotate(-90);
  const QRect girada(0, 0, area.height(), area.width());
  FPintor.setFont(Ajustada(Fonte(QStringLiteral("DejaVu Sans"), true), texto,
                           girada.adjusted(0, 1, 0, -1).size(), 11, &FImagem));
  FPintor.drawText(girada, Qt::AlignCenter, texto);
  // Without this the boxes painted afterwards would be moved and turned as well.
  FPintor.restore();
}

void TPintor::PintarCaixa(const TCaixaFundo& caixa) {
  const QFont rotulo = Fonte(QStringLiteral("DejaVu Sans"), true, QFont::SemiCondensed);
  switch (caixa.Estilo) {
    case TEstiloCaixa::Legenda:
      Caixa(caixa.Area, Qt::white);
      FPintor.setPen(Tinta);
      Texto(caixa.Area, caixa.Texto, rotulo, 15, Qt::AlignCenter);
      break;
    case TEstiloCaixa::Coluna:
      Caixa(caixa.Area, Qt::white);
      FPintor.setPen(Tinta);
      Texto(caixa.Area, caixa.Texto, rotulo, 13, Qt::AlignCenter);
      break;
    case TEstiloCaixa::LegendaVertical:
      Caixa(caixa.Area, Amarelo);
      FPintor.setPen(Tinta);
      TextoVertical(caixa.Area, caixa.Texto);
      break;
    case TEstiloCaixa::Destaque:
    case TEstiloCaixa::Cabecalho:
      Caixa(caixa.Area, Amarelo);
      FPintor.setPen(Tinta);
      // Upper case is applied before fitting, because capitals are wider. The extra 4 pixels add
      // to the margin of 5 in Texto, so the text starts 9 pixels from the box's edge.
      Texto(caixa.Area.adjusted(4, 0, 0, 0), caixa.Texto.toUpper(),
            Fonte(QStringLiteral("DejaVu Serif"), true), 17, Qt::AlignLeft | Qt::AlignVCenter);
      break;
    case TEstiloCaixa::Sinal:
      // A sign gets no box: only its text is drawn, over whatever is already there.
      FPintor.setPen(Tinta);
      Texto(caixa.Area, caixa.Texto, Fonte(QStringLiteral("DejaVu Sans"), true), 30, Qt::AlignCenter);
      break;
  }
}

}  // namespace

QColor CorDoPapel() { return Papel; }

QImage PintarFundo(const TDisposicaoFundo& disposicao, const TDecoracaoPagina& decoracao, int escala) {
  QImage imagem(LarguraFundo * escala, AlturaFundo * escala, QImage::Format_ARGB32);
  imagem.setDotsPerMeterX(PontosPorMetro * escala);
  imagem.setDotsPerMeterY(PontosPorMetro * escala);
  // From here on the painter works in page units: at escala 2, a line one unit wide covers two
  // real pixels.
  imagem.setDevicePixelRatio(escala);
  {
    // The inner block ends the painter before the image is returned.
    TPintor pintor(imagem);
    pintor.PintarPapel();
    DesenharIlustracao(pintor.Pintor(), decoracao.Ilustracao, QRect(10, 70, 977, 960));
    pintor.PintarTitulo(decoracao);
    for (const auto& oval : disposicao.Ovais) pintor.PintarOval(oval);
    for (const auto& moldura : disposicao.Molduras) pintor.PintarMoldura(moldura);
    for (const auto& caixa : disposicao.Caixas) pintor.PintarCaixa(caixa);
  }
  return imagem;
}

QString NomeDoFundo(int pagina, int escala) {
  return escala == 1 ? QStringLiteral("pagina%1.tif").arg(pagina + 1)
                     : QStringLiteral("pagina%1@%2x.tif").arg(pagina + 1).arg(escala);
}

void SalvarFundoTiff(const QImage& fundo, const QString& caminho) {
  QImageWriter escritor(caminho, "tiff");
  escritor.setCompression(1);  // LZW
  // The message carries the path along with Qt's reason, since the caller may be writing several
  // files.
  if (!escritor.write(fundo)) {
    throw std::runtime_error(QStringLiteral("%1: %2").arg(caminho, escritor.errorString()).toStdString());
  }
}
