#include "platform/gui/Graphics.h"

#include "platform/gui/Imaging.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Colours

namespace {

struct TCorSistema {
  QPalette::ColorGroup Grupo;
  QPalette::ColorRole Papel;
  QRgb Classica;  // used when no GUI application (and so no palette) exists
};

// Indexed by the low byte of a system colour.
const TCorSistema CoresSistema[] = {
    {QPalette::Active, QPalette::Button, 0xC8C8C8},           // scroll bar
    {QPalette::Active, QPalette::Shadow, 0x000000},           // desktop
    {QPalette::Active, QPalette::Highlight, 0x99B4D1},        // active caption
    {QPalette::Inactive, QPalette::Mid, 0xBFCDDB},            // inactive caption
    {QPalette::Active, QPalette::Window, 0xF0F0F0},           // menu
    {QPalette::Active, QPalette::Base, 0xFFFFFF},             // window
    {QPalette::Active, QPalette::Shadow, 0x646464},           // window frame
    {QPalette::Active, QPalette::WindowText, 0x000000},       // menu text
    {QPalette::Active, QPalette::Text, 0x000000},             // window text
    {QPalette::Active, QPalette::HighlightedText, 0x000000},  // caption text
    {QPalette::Active, QPalette::Mid, 0xB4B4B4},              // active border
    {QPalette::Inactive, QPalette::Button, 0xF4F7FC},         // inactive border
    {QPalette::Active, QPalette::Mid, 0xABABAB},              // application workspace
    {QPalette::Active, QPalette::Highlight, 0x0078D7},        // highlight
    {QPalette::Active, QPalette::HighlightedText, 0xFFFFFF},  // highlight text
    {QPalette::Active, QPalette::Button, 0xF0F0F0},           // button face
    {QPalette::Active, QPalette::Dark, 0xA0A0A0},             // button shadow
    {QPalette::Disabled, QPalette::Text, 0x6D6D6D},           // grey text
    {QPalette::Active, QPalette::ButtonText, 0x000000},       // button text
    {QPalette::Inactive, QPalette::WindowText, 0x000000},     // inactive caption text
    {QPalette::Active, QPalette::Light, 0xFFFFFF},            // button highlight
    {QPalette::Active, QPalette::Shadow, 0x696969},           // 3-D dark shadow
    {QPalette::Active, QPalette::Midlight, 0xE3E3E3},         // 3-D light
    {QPalette::Active, QPalette::ToolTipText, 0x000000},      // tooltip text
    {QPalette::Active, QPalette::ToolTipBase, 0xFFFFE1},      // tooltip background
    {QPalette::Active, QPalette::NoRole, 0x000000},           // (unused index)
    {QPalette::Active, QPalette::Link, 0x0066CC},             // hot-tracked item
    {QPalette::Active, QPalette::Highlight, 0xB9D1EA},        // active caption gradient
    {QPalette::Inactive, QPalette::Mid, 0xD7E4F2},            // inactive caption gradient
    {QPalette::Active, QPalette::Highlight, 0x3399FF},        // menu highlight
    {QPalette::Active, QPalette::Window, 0xF0F0F0},           // menu bar
};
constexpr int NumeroCoresSistema = int(sizeof(CoresSistema) / sizeof(CoresSistema[0]));

QRgb CorDoSistema(int Indice) {
  if (Indice >= NumeroCoresSistema) return 0x000000;
  const TCorSistema& cor = CoresSistema[Indice];
  if (!qGuiApp || cor.Papel == QPalette::NoRole) return cor.Classica;
  return QGuiApplication::palette().color(cor.Grupo, cor.Papel).rgb();
}

}  // namespace

TColor ColorToRGB(TColor Cor) {
  if ((Cor & 0xFF000000) != clSystemColor) return Cor & 0xFFFFFF;
  const QRgb rgb = CorDoSistema(int(Cor & 0xFF));
  return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

QColor ColorToQColor(TColor Cor) {
  const TColor rgb = Cor == clNone ? clBlack : ColorToRGB(Cor);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& Cor) {
  return RGB(Cor.red(), Cor.green(), Cor.blue());
}

// ---------------------------------------------------------------------------------------------
// Pens, brushes and fonts

void TGraphicsObject::Changed() {
  FOnChange(this);
}

void TPen::SetColor(TColor Valor) {
  if (Valor == FColor) return;
  FColor = Valor;
  Changed();
}

void TPen::SetWidth(int Valor) {
  if (Valor < 0 || Valor == FWidth) return;
  FWidth = Valor;
  Changed();
}

void TPen::SetStyle(TPenStyle Valor) {
  if (Valor == FStyle) return;
  FStyle = Valor;
  Changed();
}

void TPen::Assign(const TPen& Origem) {
  if (Origem.FColor == FColor && Origem.FWidth == FWidth && Origem.FStyle == FStyle) return;
  FColor = Origem.FColor;
  FWidth = Origem.FWidth;
  FStyle = Origem.FStyle;
  Changed();
}

void TBrush::SetColor(TColor Valor) {
  if (Valor == FColor) return;
  FColor = Valor;
  Changed();
}

void TBrush::SetStyle(TBrushStyle Valor) {
  if (Valor == FStyle) return;
  FStyle = Valor;
  Changed();
}

void TBrush::Assign(const TBrush& Origem) {
  if (Origem.FColor == FColor && Origem.FStyle == FStyle) return;
  FColor = Origem.FColor;
  FStyle = Origem.FStyle;
  Changed();
}

void TFont::SetName(const QString& Valor) {
  if (Valor == FName) return;
  FName = Valor;
  Changed();
}

void TFont::SetHeight(int Valor) {
  if (Valor == FHeight || Valor == 0) return;
  FHeight = Valor;
  Changed();
}

int TFont::Size() const {
  return int(std::lround(-FHeight * 72.0 / 96.0));
}

void TFont::SetSize(int Pontos) {
  SetHeight(-int(std::lround(Pontos * 96.0 / 72.0)));
}

void TFont::SetColor(TColor Valor) {
  if (Valor == FColor) return;
  FColor = Valor;
  Changed();
}

void TFont::SetStyle(TFontStyles Valor) {
  if (Valor == FStyle) return;
  FStyle = Valor;
  Changed();
}

void TFont::Assign(const TFont& Origem) {
  if (Origem.FName == FName && Origem.FHeight == FHeight && Origem.FColor == FColor &&
      Origem.FStyle == FStyle)
    return;
  FName = Origem.FName;
  FHeight = Origem.FHeight;
  FColor = Origem.FColor;
  FStyle = Origem.FStyle;
  Changed();
}

QFont TFont::ToQFont() const {
  QFont fonte(FName);
  fonte.setBold(FStyle & fsBold);
  fonte.setItalic(FStyle & fsItalic);
  fonte.setUnderline(FStyle & fsUnderline);
  fonte.setStrikeOut(FStyle & fsStrikeOut);
  if (FHeight < 0) {
    fonte.setPixelSize(-FHeight);
    return fonte;
  }
  // A cell height: choose the character height whose line spacing comes closest.
  fonte.setPixelSize(FHeight);
  const int celula = QFontMetrics(fonte).height();
  if (celula > 0) fonte.setPixelSize(std::max(1, int(std::lround(double(FHeight) * FHeight / celula))));
  return fonte;
}

// ---------------------------------------------------------------------------------------------
// Pixel rules

namespace {

TRect Normalizado(int X1, int Y1, int X2, int Y2) {
  return TRect(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2));
}

// The ellipse inscribed in a box, one span of pixels per row: the pixels whose centres lie
// inside it. Each span is mirrored from its left end, so every ellipse is exactly symmetric.
class TElipse {
public:
  explicit TElipse(const TRect& R)
      : FR(R), FCx((R.Left + R.Right) / 2.0), FCy((R.Top + R.Bottom) / 2.0), FRx(R.Width() / 2.0),
        FInversoRy(R.Height() > 0 ? 2.0 / R.Height() : 0.0) {}

  // The span [X0, X1) of row Y; false when the row has none.
  bool Faixa(int Y, int& X0, int& X1) const {
    if (FR.IsEmpty() || Y < FR.Top || Y >= FR.Bottom) return false;
    const double dy = (Y + 0.5 - FCy) * FInversoRy;
    const double resto = 1.0 - dy * dy;
    if (resto <= 0.0) return false;
    X0 = int(std::ceil(FCx - FRx * std::sqrt(resto) - 0.5));
    X1 = FR.Left + FR.Right - X0;
    return X1 > X0;
  }

private:
  TRect FR;
  double FCx, FCy, FRx, FInversoRy;
};

// How far a pen of that width reaches outside the outline's path, and its full thickness.
int AlcanceExterno(int Largura) {
  return (Largura - 1) / 2;
}

int Espessura(const TPen& Caneta) {
  return std::max(1, Caneta.Width());
}

// The ordinary stretch of Origem to Largura x Altura: destination pixel i takes the source pixel
// under its centre. Only the part Parte of the destination is made.
QImage EsticarSemMedia(const QImage& Origem, int Largura, int Altura, const QRect& Parte) {
  QImage destino(Parte.size(), QImage::Format_RGB32);
  if (destino.isNull()) return destino;
  const qint64 lo = Origem.width();
  const qint64 ao = Origem.height();
  std::vector<int> colunas(static_cast<std::size_t>(Parte.width()));
  for (int i = 0; i < Parte.width(); ++i)
    colunas[std::size_t(i)] = int((2 * qint64(Parte.x() + i) + 1) * lo / (2 * qint64(Largura)));
  for (int j = 0; j < Parte.height(); ++j) {
    const int yo = int((2 * qint64(Parte.y() + j) + 1) * ao / (2 * qint64(Altura)));
    const auto* de = reinterpret_cast<const quint32*>(Origem.constScanLine(yo));
    auto* para = reinterpret_cast<quint32*>(destino.scanLine(j));
    for (int i = 0; i < Parte.width(); ++i) para[i] = de[colunas[std::size_t(i)]];
  }
  return destino;
}

// The part of R that lands on the painter's surface (a huge shape costs only what shows).
QRect AreaVisivel(QPainter* Painter, const TRect& R) {
  const QPaintDevice* superficie = Painter->device();
  return R.ToQRect().intersected(QRect(0, 0, superficie->width(), superficie->height()));
}

// The halftone stretch: an area average where the picture shrinks, a smooth interpolation where
// it grows. Qt's smooth scaling does exactly that (the average is truncated).
QImage EsticarComMedia(const QImage& Origem, int Largura, int Altura) {
  return Origem.scaled(Largura, Altura, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A view of a block of Imagem, sharing its pixels; valid while Imagem is unchanged.
QImage Bloco(const QImage& Imagem, int X, int Y, int Largura, int Altura) {
  if (X == 0 && Y == 0 && Largura == Imagem.width() && Altura == Imagem.height()) return Imagem;
  const uchar* inicio = Imagem.constScanLine(Y) + qsizetype(X) * 4;
  return QImage(inicio, Largura, Altura, Imagem.bytesPerLine(), Imagem.format());
}

bool BlocoDentro(const QImage& Imagem, int X, int Y, int Largura, int Altura) {
  return !Imagem.isNull() && X >= 0 && Y >= 0 && Largura > 0 && Altura > 0 &&
         qint64(X) + Largura <= Imagem.width() && qint64(Y) + Altura <= Imagem.height();
}

void CopiarPixels(QPainter* Painter, int X, int Y, const QImage& Imagem) {
  const QPainter::CompositionMode modo = Painter->compositionMode();
  Painter->setCompositionMode(QPainter::CompositionMode_Source);
  Painter->drawImage(QPoint(X, Y), Imagem);
  Painter->setCompositionMode(modo);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Canvas

TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()), FFont(std::make_unique<TFont>()) {
  FTextColor = FFont->Color();
  FFont->SetOnChange(TNotifyEvent(this, &TCanvas::FontChanged));
}

TCanvas::~TCanvas() {
  FreeHandle();
}

void TCanvas::FontChanged(TObject*) {
  FTextColor = FFont->Color();
}

void TCanvas::Bind(QPainter* Painter) {
  FPainter = Painter;
  FPainter->save();
  FPainter->setRenderHint(QPainter::Antialiasing, false);
  FPainter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::SetHandle(QPainter* Painter) {
  FreeHandle();
  if (Painter) Bind(Painter);
}

void TCanvas::FreeHandle() {
  if (!FPainter) return;
  FPainter->restore();
  FPainter = nullptr;
  if (FOwnPainter) FOwnPainter->end();
  FOwnPainter.reset();
}

QPainter* TCanvas::Handle() {
  if (FPainter) return FPainter;
  FOwnPainter = CreateHandle();
  if (!FOwnPainter || !FOwnPainter->isActive()) {
    FOwnPainter.reset();
    throw EInvalidGraphicOperation(QStringLiteral("Canvas does not allow drawing"));
  }
  Bind(FOwnPainter.get());
  return FPainter;
}

void TCanvas::Preencher(const TRect& R, TColor Cor) {
  if (R.IsEmpty()) return;
  Handle()->fillRect(R.ToQRect(), ColorToQColor(Cor));
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  const TRect r = Normalizado(X1, Y1, X2, Y2);
  const bool pincel = FBrush->Style() == TBrushStyle::bsSolid;
  if (FPen->Style() == TPenStyle::psClear) {
    if (pincel) Preencher(TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1), FBrush->Color());
    return;
  }
  const int w = Espessura(*FPen);
  TRect fora = r;
  InflateRect(fora, AlcanceExterno(w), AlcanceExterno(w));
  TRect dentro = fora;
  InflateRect(dentro, -w, -w);
  if (pincel) Preencher(dentro, FBrush->Color());
  const TColor cor = FPen->Color();
  const int topo = std::min(fora.Bottom, fora.Top + w);
  const int base = std::max(topo, fora.Bottom - w);
  Preencher(TRect(fora.Left, fora.Top, fora.Right, topo), cor);
  Preencher(TRect(fora.Left, base, fora.Right, fora.Bottom), cor);
  Preencher(TRect(fora.Left, topo, std::min(fora.Right, fora.Left + w), base), cor);
  Preencher(TRect(std::max(fora.Left + w, fora.Right - w), topo, fora.Right, base), cor);
}

void TCanvas::FillRect(const TRect& R) {
  if (FBrush->Style() == TBrushStyle::bsClear) return;
  Preencher(R, FBrush->Color());
}

namespace {

// One row of a shape image that covers the columns of Area: paints [X0, X1) in surface
// coordinates, cut to the image.
class TFaixa {
public:
  TFaixa(quint32* Linha, const TRect& Area) : FLinha(Linha), FArea(Area) {}
  void Pintar(int X0, int X1, QRgb Cor) const {
    X0 = std::max(X0, FArea.Left);
    X1 = std::min(X1, FArea.Right);
    if (X1 > X0) std::fill(FLinha + (X0 - FArea.Left), FLinha + (X1 - FArea.Left), Cor);
  }

private:
  quint32* FLinha;
  TRect FArea;
};

}  // namespace

// The shape is painted row by row into a small image, transparent where the ellipse is not, and
// copied over the surface in one drawing call: much cheaper than a fill per row.
void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  const TRect r = Normalizado(X1, Y1, X2, Y2);
  const bool caneta = FPen->Style() == TPenStyle::psSolid;
  const bool pincel = FBrush->Style() == TBrushStyle::bsSolid;
  TRect fora(r.Left, r.Top, r.Right - 1, r.Bottom - 1);  // filled only: one pixel smaller
  TRect dentro = fora;
  if (caneta) {
    const int w = Espessura(*FPen);
    fora = r;
    InflateRect(fora, AlcanceExterno(w), AlcanceExterno(w));
    dentro = fora;
    InflateRect(dentro, -w, -w);
  }
  if (!caneta && !pincel) return;
  QPainter* painter = Handle();
  const TRect area = AreaVisivel(painter, fora);
  if (area.IsEmpty()) return;

  QImage forma(area.Width(), area.Height(), QImage::Format_ARGB32_Premultiplied);
  forma.fill(Qt::transparent);
  const QRgb corCaneta = ColorToQColor(FPen->Color()).rgb();
  const QRgb corPincel = ColorToQColor(FBrush->Color()).rgb();
  const TElipse externa(fora);
  const TElipse interna(dentro);
  int a = 0, b = 0, c = 0, d = 0;
  for (int y = area.Top; y < area.Bottom; ++y) {
    if (!externa.Faixa(y, a, b)) continue;
    const TFaixa faixa(reinterpret_cast<quint32*>(forma.scanLine(y - area.Top)), area);
    if (!caneta) {
      faixa.Pintar(a, b, corPincel);
      continue;
    }
    if (!interna.Faixa(y, c, d)) c = d = b;  // the whole row is outline
    faixa.Pintar(a, c, corCaneta);
    faixa.Pintar(d, b, corCaneta);
    if (pincel) faixa.Pintar(c, d, corPincel);
  }
  painter->drawImage(area.Left, area.Top, forma);
}

void TCanvas::Draw(int X, int Y, TGraphic* Grafico) {
  if (!Grafico || Grafico->Empty()) return;
  Grafico->Draw(this, Bounds(X, Y, Grafico->Width(), Grafico->Height()));
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Grafico) {
  if (!Grafico || Grafico->Empty()) return;
  Grafico->Draw(this, R);
}

int TCanvas::TextWidth(const QString& Texto) const {
  return QFontMetrics(FFont->ToQFont()).horizontalAdvance(Texto);
}

int TCanvas::TextHeight(const QString& Texto) const {
  return QFontMetrics(FFont->ToQFont()).height();
}

// ---------------------------------------------------------------------------------------------
// Device-context calls

TColor SetTextColor(TCanvas* DC, TColor Cor) {
  const TColor anterior = DC->FTextColor;
  DC->FTextColor = Cor;
  return anterior;
}

int SetStretchBltMode(TCanvas* DC, int Modo) {
  if (Modo != COLORONCOLOR && Modo != HALFTONE) return 0;
  const int anterior = DC->FStretchMode;
  DC->FStretchMode = Modo;
  return anterior;
}

bool SetBrushOrgEx(TCanvas* DC, int X, int Y, TPoint* Anterior) {
  if (Anterior) *Anterior = DC->FBrushOrigin;
  DC->FBrushOrigin = TPoint{X, Y};
  return true;
}

namespace {

// The block of Origem's pixels that a copy to Destino reads, or a null image when the block is
// not inside Origem's bitmap. A canvas copying onto itself reads a copy taken before it draws.
QImage BlocoDeOrigem(TCanvas* Origem, TCanvas* Destino, int X, int Y, int Largura, int Altura) {
  const QImage* pixels = Origem ? Origem->SourceImage() : nullptr;
  if (!pixels || !BlocoDentro(*pixels, X, Y, Largura, Altura)) return QImage();
  const QImage bloco = Bloco(*pixels, X, Y, Largura, Altura);
  return Origem == Destino ? bloco.copy() : bloco;
}

}  // namespace

bool BitBlt(TCanvas* Destino, int X, int Y, int Largura, int Altura, TCanvas* Origem, int XOrigem,
            int YOrigem, unsigned Rop) {
  if (Rop != SRCCOPY) return false;
  const QImage bloco = BlocoDeOrigem(Origem, Destino, XOrigem, YOrigem, Largura, Altura);
  if (bloco.isNull()) return false;
  CopiarPixels(Destino->Handle(), X, Y, bloco);
  return true;
}

bool StretchBlt(TCanvas* Destino, int X, int Y, int Largura, int Altura, TCanvas* Origem,
                int XOrigem, int YOrigem, int LarguraOrigem, int AlturaOrigem, unsigned Rop) {
  if (Rop != SRCCOPY || Largura <= 0 || Altura <= 0) return false;
  const QImage bloco = BlocoDeOrigem(Origem, Destino, XOrigem, YOrigem, LarguraOrigem, AlturaOrigem);
  if (bloco.isNull()) return false;
  QPainter* painter = Destino->Handle();
  if (Largura == LarguraOrigem && Altura == AlturaOrigem) {
    CopiarPixels(painter, X, Y, bloco);
  } else if (Destino->FStretchMode == HALFTONE) {
    CopiarPixels(painter, X, Y, EsticarComMedia(bloco, Largura, Altura));
  } else {
    const QRect parte = AreaVisivel(painter, Bounds(X, Y, Largura, Altura)).translated(-X, -Y);
    if (!parte.isEmpty()) CopiarPixels(painter, X + parte.x(), Y + parte.y(), EsticarSemMedia(bloco, Largura, Altura, parte));
  }
  return true;
}

namespace {

QStringList Palavras(const QString& Paragrafo) {
  return Paragrafo.split(QLatin1Char(' '));
}

// Breaks one paragraph greedily at blanks; the blank at a break is dropped.
void QuebrarParagrafo(const QString& Paragrafo, const QFontMetrics& Medidas, int Largura,
                      QStringList& Linhas) {
  QString linha;
  bool vazia = true;
  for (const QString& palavra : Palavras(Paragrafo)) {
    const QString candidata = vazia ? palavra : linha + QLatin1Char(' ') + palavra;
    if (!vazia && Medidas.horizontalAdvance(candidata) > Largura) {
      Linhas << linha;
      linha = palavra;
    } else {
      linha = candidata;
    }
    vazia = false;
  }
  Linhas << linha;
}

QStringList QuebrarTexto(const QString& Texto, const QFontMetrics& Medidas, int Largura, unsigned Formato) {
  if (Texto.isEmpty()) return {};
  QString texto = Texto;
  texto.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (Formato & DT_SINGLELINE) return {texto.replace(QLatin1Char('\n'), QLatin1Char(' '))};
  const QStringList paragrafos = texto.split(QLatin1Char('\n'));
  if (!(Formato & DT_WORDBREAK)) return paragrafos;
  QStringList linhas;
  for (const QString& paragrafo : paragrafos) QuebrarParagrafo(paragrafo, Medidas, Largura, linhas);
  return linhas;
}

int XDaLinha(const TRect& R, int LarguraLinha, unsigned Formato) {
  if (Formato & DT_CENTER) return R.Left + (R.Width() - LarguraLinha) / 2;
  if (Formato & DT_RIGHT) return R.Right - LarguraLinha;
  return R.Left;
}

}  // namespace

int DrawTextW(TCanvas* DC, const QString& Texto, TRect& R, unsigned Formato) {
  const QFont fonte = DC->Font()->ToQFont();
  const QFontMetrics medidas(fonte);
  const QStringList linhas = QuebrarTexto(Texto, medidas, R.Width(), Formato);
  const int alturaLinha = medidas.height();
  const int altura = alturaLinha * int(linhas.size());
  if (Formato & DT_CALCRECT) {
    int maisLarga = 0;
    for (const QString& linha : linhas) maisLarga = std::max(maisLarga, medidas.horizontalAdvance(linha));
    if (maisLarga > R.Width()) R.Right = R.Left + maisLarga;
    R.Bottom = R.Top + altura;
    return altura;
  }
  QPainter* painter = DC->Handle();
  painter->save();
  if (!(Formato & DT_NOCLIP)) painter->setClipRect(R.ToQRect(), Qt::IntersectClip);
  painter->setFont(fonte);
  painter->setPen(ColorToQColor(DC->TextColor()));
  const bool fundo = DC->Brush()->Style() == TBrushStyle::bsSolid;
  const QColor corFundo = ColorToQColor(DC->Brush()->Color());
  for (int i = 0; i < linhas.size(); ++i) {
    const int largura = medidas.horizontalAdvance(linhas[i]);
    const int x = XDaLinha(R, largura, Formato);
    const int y = R.Top + i * alturaLinha;
    if (fundo) painter->fillRect(QRect(x, y, largura, alturaLinha), corFundo);
    painter->drawText(QPoint(x, y + medidas.ascent()), linhas[i]);
  }
  painter->restore();
  return altura;
}

// ---------------------------------------------------------------------------------------------
// Graphics

void TGraphic::Changed() {
  FOnChange(this);
}

// A bitmap's canvas opens its painter on the bitmap's pixels when drawing starts; the bitmap
// closes it whenever the pixels are read or replaced.
class TBitmap::TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
  ~TBitmapCanvas() override { FreeHandle(); }

  const QImage* SourceImage() override { return &FBitmap->Image(); }

protected:
  std::unique_ptr<QPainter> CreateHandle() override {
    if (FBitmap->FImage.isNull()) return nullptr;
    return std::make_unique<QPainter>(&FBitmap->FImage);
  }

private:
  TBitmap* FBitmap;  // the bitmap owns this canvas
};

TBitmap::TBitmap() : FCanvas(std::make_unique<TBitmapCanvas>(this)) {}

TBitmap::TBitmap(int Largura, int Altura) : TBitmap() {
  SetSize(Largura, Altura);
}

TBitmap::~TBitmap() {
  FCanvas->FreeHandle();
}

const QImage& TBitmap::Image() const {
  FCanvas->FreeHandle();
  return FImage;
}

void TBitmap::SetSize(int Largura, int Altura) {
  Largura = std::max(0, Largura);
  Altura = std::max(0, Altura);
  if (Largura == FWidth && Altura == FHeight) return;
  FCanvas->FreeHandle();
  QImage nova;
  if (Largura > 0 && Altura > 0) {
    nova = QImage(Largura, Altura, QImage::Format_RGB32);
    nova.fill(Qt::white);
    const int largura = std::min(Largura, FImage.width());
    for (int y = 0; y < std::min(Altura, FImage.height()); ++y)
      std::memcpy(nova.scanLine(y), FImage.constScanLine(y), std::size_t(largura) * 4);
  }
  FImage = nova;
  FWidth = Largura;
  FHeight = Altura;
  Changed();
}

void TBitmap::SetImage(const QImage& Imagem) {
  FCanvas->FreeHandle();
  if (Imagem.isNull()) {
    FImage = QImage();
  } else if (Imagem.hasAlphaChannel()) {
    FImage = QImage(Imagem.size(), QImage::Format_RGB32);
    FImage.fill(Qt::white);
    QPainter(&FImage).drawImage(0, 0, Imagem);
  } else {
    FImage = Imagem.convertToFormat(QImage::Format_RGB32);
  }
  FWidth = FImage.width();
  FHeight = FImage.height();
  Changed();
}

void TBitmap::Assign(const TGraphic& Origem) {
  const auto* bitmap = dynamic_cast<const TBitmap*>(&Origem);
  if (!bitmap)
    throw EInvalidGraphic(QStringLiteral("Cannot assign a %1 to a %2").arg(Origem.ClassName(), ClassName()));
  if (bitmap == this) return;
  FCanvas->FreeHandle();
  FImage = bitmap->Image();
  FWidth = bitmap->FWidth;
  FHeight = bitmap->FHeight;
  Changed();
}

std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto copia = std::make_unique<TBitmap>();
  copia->Assign(*this);
  return copia;
}

void TBitmap::LoadFromFile(const QString& Arquivo) {
  QFile arquivo(Arquivo);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw EInvalidGraphic(QStringLiteral("Cannot open picture file %1").arg(Arquivo));
  SetImage(ReadImage(&arquivo, "bmp"));
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& R) {
  if (R.Width() == FWidth && R.Height() == FHeight) {
    BitBlt(ACanvas, R.Left, R.Top, FWidth, FHeight, FCanvas.get(), 0, 0, SRCCOPY);
    return;
  }
  // A true-colour display: the platform stretches bitmaps without averaging.
  SetStretchBltMode(ACanvas, COLORONCOLOR);
  StretchBlt(ACanvas, R.Left, R.Top, R.Width(), R.Height(), FCanvas.get(), 0, 0, FWidth, FHeight, SRCCOPY);
}

namespace {

struct TFormatoArquivo {
  QString Descricao;
  TGraphicFactory Fabrica;
  TGraphicSignature Assinatura;
};

bool AssinaturaBitmap(const QByteArray& Inicio) {
  return Inicio.startsWith("BM");
}

std::map<QString, TFormatoArquivo>& FormatosArquivo() {
  static std::map<QString, TFormatoArquivo> formatos = {
      {QStringLiteral("bmp"),
       {QStringLiteral("Bitmaps"), [] { return std::make_unique<TBitmap>(); }, AssinaturaBitmap}},
  };
  return formatos;
}

// The kind whose signature the file's leading bytes match; null when none does or the file
// cannot be read (the kind its extension names then reports that).
const TFormatoArquivo* FormatoDoConteudo(const QString& Arquivo) {
  QFile arquivo(Arquivo);
  if (!arquivo.open(QIODevice::ReadOnly)) return nullptr;
  const QByteArray inicio = arquivo.read(TPicture::SignatureLength);
  for (const auto& [extensao, formato] : FormatosArquivo())
    if (formato.Assinatura && formato.Assinatura(inicio)) return &formato;
  return nullptr;
}

const TFormatoArquivo& FormatoDaExtensao(const QString& Arquivo) {
  const QString extensao = QFileInfo(Arquivo).suffix().toLower();
  const auto formato = FormatosArquivo().find(extensao);
  if (extensao.isEmpty() || formato == FormatosArquivo().end())
    throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(extensao));
  return formato->second;
}

}  // namespace

TPicture::TPicture() = default;

TPicture::~TPicture() {
  FOnChange = TNotifyEvent();
  FGraphic.reset();
}

void TPicture::Hold(std::unique_ptr<TGraphic> Grafico) {
  FGraphic = std::move(Grafico);
  if (FGraphic) FGraphic->SetOnChange(TNotifyEvent(this, &TPicture::GraphicChanged));
  FOnChange(this);
}

void TPicture::GraphicChanged(TObject*) {
  FOnChange(this);
}

void TPicture::SetGraphic(const TGraphic* Valor) {
  if (Valor == FGraphic.get() && Valor) return;
  Hold(Valor ? Valor->Clone() : nullptr);
}

TBitmap* TPicture::Bitmap() {
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get())) return bitmap;
  Hold(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::LoadFromFile(const QString& Arquivo) {
  const TFormatoArquivo* formato = FormatoDoConteudo(Arquivo);
  std::unique_ptr<TGraphic> grafico = (formato ? *formato : FormatoDaExtensao(Arquivo)).Fabrica();
  grafico->LoadFromFile(Arquivo);
  Hold(std::move(grafico));
}

void TPicture::RegisterFileFormat(const QString& Extensao, const QString& Descricao, TGraphicFactory Fabrica,
                                  TGraphicSignature Assinatura) {
  FormatosArquivo()[Extensao.toLower()] = TFormatoArquivo{Descricao, std::move(Fabrica), std::move(Assinatura)};
}

void TPicture::UnregisterFileFormat(const QString& Extensao) {
  FormatosArquivo().erase(Extensao.toLower());
}

QStringList TPicture::FileFormats() {
  QStringList extensoes;
  for (const auto& [extensao, formato] : FormatosArquivo()) extensoes << extensao;
  return extensoes;
}
