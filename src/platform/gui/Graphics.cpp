/*
 * Draws shapes, text and pictures through a canvas onto whatever surface its peer supplies, and
 * holds bitmaps and pictures loaded from files. A surface is either lent with SetPeer or opened on
 * first use by CreatePeer, and FreeHandle drops it. Bitmaps share pixel storage until one of them
 * is drawn on: opening a bitmap's surface first gives it pixels of its own, and reading or
 * replacing its pixels first closes the surface. Pens, brushes, fonts and graphics store a new
 * value before they fire their change event, and a picture passes its graphic's event on to its
 * own listener.
 */
#include "platform/gui/Graphics.h"

#include "platform/gui/GraphUtil.h"
#include "platform/gui/Imaging.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

// ---------------------------------------------------------------------------------------------
// Colours

TColor ColorToRGB(TColor Cor) {
  // The top byte tells the two kinds apart: an ordinary colour keeps its low 24 bits, a system
  // colour carries its index in the low byte.
  if ((Cor & 0xFF000000) != clSystemColor) return Cor & 0xFFFFFF;
  return SystemColorToRGB(int(Cor & 0xFF));
}

// clNone has to be caught before ColorToRGB, whose mask would turn it into some ordinary colour.
TColor DrawingColorToRGB(TColor Cor) {
  return Cor == clNone ? clBlack : ColorToRGB(Cor);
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

// A negative width is ignored and the old one stays. Zero is stored as it is; Espessura makes it
// one pixel when drawing.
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

// Compares all three fields first and stores them together, so a listener hears one change at most
// and sees no half-assigned pen. The listener itself is not copied.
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

// The common path of the font setters: Campo picks the field of FData, and the event fires only
// when the value differs.
template <class T>
void TFont::Mudar(T TFontData::*Campo, const T& Valor) {
  if (FData.*Campo == Valor) return;
  FData.*Campo = Valor;
  Changed();
}

void TFont::SetName(const String& Valor) {
  Mudar(&TFontData::Name, Valor);
}

// Zero is refused, so SetSize(0), which works out to height 0, also leaves the font as it was.
void TFont::SetHeight(int Valor) {
  if (Valor != 0) Mudar(&TFontData::Height, Valor);
}

// Points from a height in pixels at 96 per inch, where a negative height gives a positive size.
// SetSize(8) stores -11 (10.67 rounded), and -11 reads back as 8 (8.25 rounded).
int TFont::Size() const {
  return int(std::lround(-FData.Height * 72.0 / 96.0));
}

void TFont::SetSize(int Pontos) {
  SetHeight(-int(std::lround(Pontos * 96.0 / 72.0)));
}

void TFont::SetColor(TColor Valor) {
  Mudar(&TFontData::Color, Valor);
}

void TFont::SetStyle(TFontStyles Valor) {
  Mudar(&TFontData::Style, Valor);
}

void TFont::Assign(const TFont& Origem) {
  if (Origem.FData == FData) return;
  FData = Origem.FData;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Pixel rules

namespace {

// Corners may come in any order; the shapes below rely on Left <= Right and Top <= Bottom.
TRect Normalizado(int X1, int Y1, int X2, int Y2) {
  return TRect(std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2));
}

// How far a pen of that width reaches outside the outline's path, and its full thickness.
int AlcanceExterno(int Largura) {
  // Widths 1 and 2 give 0, 3 and 4 give 1, 5 gives 2: with an even width the extra pixel falls on
  // the inside.
  return (Largura - 1) / 2;
}

int Espessura(const TPen& Caneta) {
  return std::max(1, Caneta.Width());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Canvas

TCanvas::TCanvas()
    : FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()), FFont(std::make_unique<TFont>()) {
  // The text colour is a separate field, so it has to be copied here once; FontChanged keeps it in
  // step from then on.
  FTextColor = FFont->Color();
  FFont->SetOnChange(TNotifyEvent(this, &TCanvas::FontChanged));
}

TCanvas::~TCanvas() {
  FreeHandle();
}

// Runs on any change of the font, its name or height included, so a colour given to SetTextColor
// lasts only until the font next changes.
void TCanvas::FontChanged(TObject*) {
  FTextColor = FFont->Color();
}

// The lent surface is not owned. Passing null takes it back, after which the next drawing call
// goes through CreatePeer again.
void TCanvas::SetPeer(ICanvasPeer* Peer) {
  FreeHandle();
  FPeer = Peer;
}

void TCanvas::FreeHandle() {
  // FPeer may point at the object FOwnPeer holds, so it is cleared before that object is
  // destroyed.
  FPeer = nullptr;
  FOwnPeer.reset();
}

// Opens the canvas's own surface on first use and remembers it until FreeHandle. When CreatePeer
// gives none, FPeer stays null, so a later call tries again.
ICanvasPeer* TCanvas::Peer() {
  if (FPeer) return FPeer;
  FOwnPeer = CreatePeer();
  if (!FOwnPeer) throw EInvalidGraphicOperation(u"Canvas does not allow drawing");
  FPeer = FOwnPeer.get();
  return FPeer;
}

TRect TCanvas::AreaVisivel(const TRect& R) {
  return Intersecao(R, Peer()->Bounds());
}

void TCanvas::Preencher(const TRect& R, TColor Cor) {
  if (R.IsEmpty()) return;
  Peer()->FillRect(R, DrawingColorToRGB(Cor));
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  const TRect r = Normalizado(X1, Y1, X2, Y2);
  const bool pincel = FBrush->Style() == TBrushStyle::bsSolid;
  if (FPen->Style() == TPenStyle::psClear) {
    // Without an outline the right column and bottom row are left out: (0, 0, 10, 10) fills 9 x 9
    // pixels.
    if (pincel) Preencher(TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1), FBrush->Color());
    return;
  }
  // With a pen of 3 on (10, 10, 20, 20), fora runs from 9 to 21 on both axes and dentro from 12 to
  // 18, so the outline takes 9..12 and 18..21.
  const int w = Espessura(*FPen);
  TRect fora = r;
  InflateRect(fora, AlcanceExterno(w), AlcanceExterno(w));
  TRect dentro = fora;
  InflateRect(dentro, -w, -w);
  if (pincel) Preencher(dentro, FBrush->Color());
  const TColor cor = FPen->Color();
  // The limits keep the four strips from overlapping when the shape is thinner than two pens. With
  // a pen of 5 and fora 8 rows high from -2 to 6, topo is 3 and base is held at 3, not 1, so no
  // row is painted twice.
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

// One row of a shape picture that covers the columns of Area: paints [X0, X1) in surface
// coordinates, cut to the picture.
void PintarFaixa(std::uint32_t* Linha, const TRect& Area, int X0, int X1, std::uint32_t Cor) {
  X0 = std::max(X0, Area.Left);
  X1 = std::min(X1, Area.Right);
  // After the cut a band wholly outside Area has X1 <= X0; std::fill must not be given such a
  // reversed range.
  if (X1 > X0) std::fill(Linha + (X0 - Area.Left), Linha + (X1 - Area.Left), Cor);
}

}  // namespace

// The shape is painted row by row into a small picture, transparent where the ellipse is not,
// and put over the surface in one call: much cheaper than a fill per row.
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
  // Tested before anything asks for the peer, so an invisible ellipse does not open a surface.
  if (!caneta && !pincel) return;
  // True means the finer drawing has dealt with the ellipse, even if none of it was visible; false
  // leaves it to the row-by-row path below.
  if (EllipseSuave(fora, caneta ? dentro : fora, caneta, pincel)) return;
  const TRect area = AreaVisivel(fora);
  if (area.IsEmpty()) return;

  // The buffer starts at zero, which is transparent, so rows and columns not painted below let the
  // surface show through.
  const TPixelBuffer forma(area.Width(), area.Height(), TPixelFormat::pfPremultiplied);
  const std::uint32_t corCaneta = ColorToPixel(DrawingColorToRGB(FPen->Color()));
  const std::uint32_t corPincel = ColorToPixel(DrawingColorToRGB(FBrush->Color()));
  TSpan externa, interna;
  for (int y = area.Top; y < area.Bottom; ++y) {
    if (!EllipseSpan(fora, y, externa)) continue;
    std::uint32_t* linha = forma.View().Row(y - area.Top);
    if (!caneta) {
      PintarFaixa(linha, area, externa.X0, externa.X1, corPincel);
      continue;
    }
    // On rows above or below the inner ellipse, an empty inner span placed at the right end makes
    // the first band cover the whole row and the second one nothing.
    if (!EllipseSpan(dentro, y, interna)) interna = TSpan{externa.X1, externa.X1};  // all of it outline
    PintarFaixa(linha, area, externa.X0, interna.X0, corCaneta);
    PintarFaixa(linha, area, interna.X1, externa.X1, corCaneta);
    if (pincel) PintarFaixa(linha, area, interna.X0, interna.X1, corPincel);
  }
  // Blended, not copied: a copy would overwrite the surface around the ellipse, and inside it when
  // the brush is clear.
  Peer()->BlendPixels(area.Left, area.Top, forma.View());
}

namespace {

// The device pixel ratio in eighths of a pixel (SmoothSamples per device pixel), when it is a
// whole number of them and above 1; 0 otherwise.
int OitavosDaRazao(double Razao) {
  const double oitavos = Razao * SmoothSamples;
  // A ratio of 1.5 gives 12 and 1.25 gives 10; 1.3 gives 10.4 and so 0, as does 1, which needs no
  // finer drawing. The tolerance absorbs floating-point error in the ratio.
  const long inteiro = std::lround(oitavos);
  return inteiro > SmoothSamples && std::abs(oitavos - double(inteiro)) < 1e-6 ? int(inteiro) : 0;
}

// Rounds towards minus infinity, where C++ division rounds towards zero: -5 by 8 gives -1, not 0.
// Areas left of or above the origin need this to be covered in full.
int DividirParaBaixo(long long A, int B) {
  return int(A >= 0 ? A / B : -((-A + B - 1) / B));
}

int DividirParaCima(long long A, int B) {
  return -DividirParaBaixo(-A, B);
}

// R in samples of the device, relative to the device pixel (X0, Y0).
TRect EmAmostras(const TRect& R, int Oitavos, int X0, int Y0) {
  const auto converter = [&](int Valor, int Origem) {
    // One canvas unit is Oitavos samples and one device pixel SmoothSamples. At ratio 1.5,
    // coordinate 3 is sample 36; relative to device pixel 4 (sample 32) it is 4, half a pixel in.
    // The clamp to half the int range keeps a later Right - Left from overflowing.
    return int(std::clamp<long long>((long long)Valor * Oitavos - (long long)Origem * SmoothSamples, INT_MIN / 2,
                                     INT_MAX / 2));
  };
  return TRect(converter(R.Left, X0), converter(R.Top, Y0), converter(R.Right, X0), converter(R.Bottom, Y0));
}

}  // namespace

// Draws the ellipse at device resolution when the ratio allows it. Without a pen the caller passes
// Dentro equal to Fora, so no sample falls in the outline and the pen colour passed on has no
// effect.
bool TCanvas::EllipseSuave(const TRect& Fora, const TRect& Dentro, bool Caneta, bool Pincel) {
  const int oitavos = OitavosDaRazao(Peer()->DevicePixelRatio());
  if (oitavos == 0) return false;
  const TRect area = AreaVisivel(Fora);
  if (area.IsEmpty()) return true;
  // Rounded outwards, down at the left and top and up at the right and bottom, so device pixels
  // that the area only partly covers are still made.
  const int x0 = DividirParaBaixo((long long)area.Left * oitavos, SmoothSamples);
  const int y0 = DividirParaBaixo((long long)area.Top * oitavos, SmoothSamples);
  const int x1 = DividirParaCima((long long)area.Right * oitavos, SmoothSamples);
  const int y1 = DividirParaCima((long long)area.Bottom * oitavos, SmoothSamples);
  const TPixelBuffer forma(x1 - x0, y1 - y0, TPixelFormat::pfPremultiplied);
  SmoothEllipse(forma.View(), EmAmostras(Fora, oitavos, x0, y0), EmAmostras(Dentro, oitavos, x0, y0),
                DrawingColorToRGB(Caneta ? FPen->Color() : FBrush->Color()), DrawingColorToRGB(FBrush->Color()),
                Pincel);
  Peer()->DrawDevicePixels(x0, y0, forma.View());
  return true;
}

void TCanvas::DrawDevicePixels(int DeviceX, int DeviceY, const TPixelView& Pixels) {
  if (!Pixels.Empty()) Peer()->DrawDevicePixels(DeviceX, DeviceY, Pixels);
}

// The graphic does the drawing: it is handed this canvas and the rectangle of its own size. Null
// and empty graphics are skipped before their size is asked for.
void TCanvas::Draw(int X, int Y, TGraphic* Grafico) {
  if (!Grafico || Grafico->Empty()) return;
  Grafico->Draw(this, Bounds(X, Y, Grafico->Width(), Grafico->Height()));
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Grafico) {
  if (!Grafico || Grafico->Empty()) return;
  Grafico->Draw(this, R);
}

void TCanvas::DrawPixels(const TRect& R, const TPixelView& Pixels) {
  if (R.IsEmpty() || Pixels.Empty()) return;
  ICanvasPeer* peer = Peer();
  const auto pintar = [&](int X, int Y, const TPixelView& Vista) {
    // The format of the original pixels decides, also for a stretched copy: opaque ones replace
    // the surface, others are blended over it.
    Pixels.Format == TPixelFormat::pfOpaque ? peer->CopyPixels(X, Y, Vista) : peer->BlendPixels(X, Y, Vista);
  };
  if (R.Width() == Pixels.Width && R.Height() == Pixels.Height) return pintar(R.Left, R.Top, Pixels);
  // Only the visible part is stretched, so a huge R costs no more memory than the surface.
  TRect parte = Intersecao(R, peer->Bounds());
  if (parte.IsEmpty()) return;
  // The stretch wants the part relative to R. With R 200 wide from -50 on a surface 100 wide, the
  // visible 0..100 becomes 50..150, and it is painted at -50 + 50 = 0.
  OffsetRect(parte, -R.Left, -R.Top);
  const TPixelBuffer esticada(parte.Width(), parte.Height(), Pixels.Format);
  StretchNearest(Pixels, R.Width(), R.Height(), parte, esticada.View());
  pintar(R.Left + parte.Left, R.Top + parte.Top, esticada.View());
}

int TCanvas::TextWidth(const String& Texto) const {
  // The leading :: picks the free function; without it the name would find this member. Measuring
  // uses the font alone and opens no surface.
  return ::TextWidth(FFont->Data(), Texto);
}

// The height of one line of the font, whatever the text: an empty string or one with line breaks
// gives the same answer.
int TCanvas::TextHeight(const String&) const {
  return FontMetrics(FFont->Data()).Height;
}

// ---------------------------------------------------------------------------------------------
// Device-context calls

TColor SetTextColor(TCanvas* DC, TColor Cor) {
  // Changes the text colour alone and leaves the font's colour as it was; the old value is
  // returned so that the caller can put it back.
  const TColor anterior = DC->FTextColor;
  DC->FTextColor = Cor;
  return anterior;
}

// Returns 0 and changes nothing for a mode it does not know; otherwise returns the mode that was
// set before.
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

bool BlocoDentro(const TPixelView& Pixels, int X, int Y, int Largura, int Altura) {
  // The sums are made in 64 bits because a large X plus a width could overflow an int and pass the
  // test as a negative number.
  return !Pixels.Empty() && X >= 0 && Y >= 0 && Largura > 0 && Altura > 0 &&
         std::int64_t(X) + Largura <= Pixels.Width && std::int64_t(Y) + Altura <= Pixels.Height;
}

// The block of Origem's pixels that a copy to Destino reads; false when the block is not inside
// Origem's bitmap. A canvas copying onto itself reads a copy (into Copia) taken before it draws.
// Asked before Destino's surface is opened: reading a bitmap's pixels closes its canvas's surface.
bool BlocoDeOrigem(TCanvas* Origem, TCanvas* Destino, const TRect& R, TPixelView& Bloco, TPixelBuffer& Copia) {
  const TPixelView pixels = Origem ? Origem->SourcePixels() : TPixelView{};
  if (!BlocoDentro(pixels, R.Left, R.Top, R.Width(), R.Height())) return false;
  Bloco = PixelBlock(pixels, R);
  // The copy is needed because drawing on Destino would change or replace the pixels being read.
  // Bloco then points into Copia, so the caller must keep Copia alive as long as it uses Bloco.
  if (Origem != Destino) return true;
  Copia = TPixelBuffer(R.Width(), R.Height(), Bloco.Format);
  CopyPixels(Copia.View(), 0, 0, Bloco);
  Bloco = Copia.View();
  return true;
}

}  // namespace

bool BitBlt(TCanvas* Destino, int X, int Y, int Largura, int Altura, TCanvas* Origem, int XOrigem,
            int YOrigem, unsigned Rop) {
  if (Rop != SRCCOPY) return false;
  TPixelView bloco;
  TPixelBuffer copia;
  // The source block comes first and Destino->Peer() after it; in the other order, a bitmap copied
  // onto itself would have its freshly opened surface closed by the read.
  if (!BlocoDeOrigem(Origem, Destino, Bounds(XOrigem, YOrigem, Largura, Altura), bloco, copia)) return false;
  Destino->Peer()->CopyPixels(X, Y, bloco);
  return true;
}

bool StretchBlt(TCanvas* Destino, int X, int Y, int Largura, int Altura, TCanvas* Origem,
                int XOrigem, int YOrigem, int LarguraOrigem, int AlturaOrigem, unsigned Rop) {
  // Negative sizes are refused, not mirrored.
  if (Rop != SRCCOPY || Largura <= 0 || Altura <= 0) return false;
  TPixelView bloco;
  TPixelBuffer copia;
  if (!BlocoDeOrigem(Origem, Destino, Bounds(XOrigem, YOrigem, LarguraOrigem, AlturaOrigem), bloco, copia))
    return false;
  ICanvasPeer* peer = Destino->Peer();
  if (Largura == LarguraOrigem && Altura == AlturaOrigem) {
    peer->CopyPixels(X, Y, bloco);
    return true;
  }
  TRect parte = Intersecao(Bounds(X, Y, Largura, Altura), peer->Bounds());
  // Wholly outside the surface counts as success, as there is nothing to draw.
  if (parte.IsEmpty()) return true;
  OffsetRect(parte, -X, -Y);
  const TPixelBuffer esticada(parte.Width(), parte.Height(), TPixelFormat::pfOpaque);
  // The mode is the destination canvas's, not the source's. Both routines get the full size and
  // the part, so the visible pixels match those of an unclipped stretch.
  if (Destino->StretchMode() == HALFTONE)
    StretchHalftone(bloco, Largura, Altura, parte, esticada.View());
  else
    StretchNearest(bloco, Largura, Altura, parte, esticada.View());
  peer->CopyPixels(X + parte.Left, Y + parte.Top, esticada.View());
  return true;
}

namespace {

// Breaks one paragraph greedily at blanks; the blank at a break is dropped.
void QuebrarParagrafo(const String& Paragrafo, const TFontData& Fonte, int Largura, TStringDynArray& Linhas) {
  String linha;
  // Marks that no word has been taken yet. A first word is accepted without measuring, so a word
  // wider than Largura stands whole on a line of its own.
  bool vazia = true;
  for (const String& palavra : Paragrafo.Split(u' ')) {
    const String candidata = vazia ? palavra : linha + u' ' + palavra;
    // If "aa bb" fits and "aa bb cc" does not, "aa bb" is stored and "cc" starts the next line.
    if (!vazia && TextWidth(Fonte, candidata) > Largura) {
      Linhas.push_back(linha);
      linha = palavra;
    } else {
      linha = candidata;
    }
    vazia = false;
  }
  // The last line is stored even when it is empty, so a blank paragraph keeps its height.
  Linhas.push_back(linha);
}

TStringDynArray QuebrarTexto(const String& Texto, const TFontData& Fonte, int Largura, unsigned Formato) {
  // No lines at all, so DrawTextW returns height 0 for empty text.
  if (Texto.IsEmpty()) return {};
  String texto = Texto;
  // The pair goes first: replacing single carriage returns before it would turn one line break
  // into two.
  texto.Replace(u"\r\n", u"\n").Replace(u'\r', u'\n');
  // Tested before word breaking, so DT_SINGLELINE wins when both flags are given.
  if (Formato & DT_SINGLELINE) return {texto.Replace(u'\n', u' ')};
  const TStringDynArray paragrafos = texto.Split(u'\n');
  if (!(Formato & DT_WORDBREAK)) return paragrafos;
  TStringDynArray linhas;
  for (const String& paragrafo : paragrafos) QuebrarParagrafo(paragrafo, Fonte, Largura, linhas);
  return linhas;
}

// Centring wins over right alignment. A line wider than R starts left of it: 120 pixels centred in
// 100 start at R.Left - 10.
int XDaLinha(const TRect& R, int LarguraLinha, unsigned Formato) {
  if (Formato & DT_CENTER) return R.Left + (R.Width() - LarguraLinha) / 2;
  if (Formato & DT_RIGHT) return R.Right - LarguraLinha;
  return R.Left;
}

}  // namespace

int DrawTextW(TCanvas* DC, const String& Texto, TRect& R, unsigned Formato) {
  const TFontData& fonte = DC->Font()->Data();
  const TStringDynArray linhas = QuebrarTexto(Texto, fonte, R.Width(), Formato);
  const int alturaLinha = FontMetrics(fonte).Height;
  const int altura = alturaLinha * int(linhas.size());
  // Measuring returns before the peer is asked for, so it works on a canvas that has no surface to
  // draw on.
  if (Formato & DT_CALCRECT) {
    int maisLarga = 0;
    for (const String& linha : linhas) maisLarga = std::max(maisLarga, TextWidth(fonte, linha));
    // R widens to hold a longer line but does not shrink to a shorter one; its bottom is set to
    // the text's height either way.
    if (maisLarga > R.Width()) R.Right = R.Left + maisLarga;
    R.Bottom = R.Top + altura;
    return altura;
  }
  ICanvasPeer* peer = DC->Peer();
  // Has to be a named object: it lives to the end of the function, over all the lines drawn below.
  const TRecorte recorte(*peer, R, !(Formato & DT_NOCLIP));
  const TColor corTexto = DrawingColorToRGB(DC->TextColor());
  const bool fundo = DC->Brush()->Style() == TBrushStyle::bsSolid;
  const TColor corFundo = DrawingColorToRGB(DC->Brush()->Color());
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    const int largura = TextWidth(fonte, linhas[i]);
    const int x = XDaLinha(R, largura, Formato);
    const int y = R.Top + int(i) * alturaLinha;
    // A solid brush fills behind the text of the line, not across R, and has to come before the
    // text or it would cover it.
    if (fundo && largura > 0 && alturaLinha > 0) peer->FillRect(Bounds(x, y, largura, alturaLinha), corFundo);
    peer->DrawTextLine(x, y, linhas[i], fonte, corTexto);
  }
  return altura;
}

// ---------------------------------------------------------------------------------------------
// Graphics

void TGraphic::Changed() {
  FOnChange(this);
}

// A bitmap's canvas opens its surface on the bitmap's pixels when drawing starts; the bitmap
// closes it whenever the pixels are read or replaced.
class TBitmap::TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* Bitmap) : FBitmap(Bitmap) {}
  ~TBitmapCanvas() override { FreeHandle(); }

  // Pixels() closes this canvas's own surface, so a peer obtained before this call must not be
  // used after it.
  TPixelView SourcePixels() override { return FBitmap->Pixels(); }

protected:
  std::unique_ptr<ICanvasPeer> CreatePeer() override {
    // Null makes Peer() raise EInvalidGraphicOperation: a bitmap without pixels cannot be drawn
    // on.
    if (!FBitmap->FPixels) return nullptr;
    // Must come before the peer is made, since Separar may replace FPixels and the peer draws on
    // the storage it is given here.
    FBitmap->Separar();
    return CreateBitmapCanvasPeer(*FBitmap->FPixels);
  }

private:
  TBitmap* FBitmap;  // the bitmap owns this canvas
};

namespace {

// New opaque pixels with the part of Antigas (which may be null) that fits copied in; white
// wherever Antigas does not reach.
std::shared_ptr<IPixelStorage> PixelsBrancos(int Largura, int Altura, IPixelStorage* Antigas) {
  std::shared_ptr<IPixelStorage> novas = CreatePixelStorage(Largura, Altura, TPixelFormat::pfOpaque);
  const TPixelView vista = novas->View();
  const TPixelView antigas = Antigas ? Antigas->View() : TPixelView{};
  // White is needed only where the old pixels fall short. Going from 10 x 10 to 20 x 5 fills with
  // white, then copies the left 10 columns; shrinking both ways skips the fill.
  if (antigas.Width < Largura || antigas.Height < Altura) FillPixels(vista, Rect(0, 0, Largura, Altura), clWhite);
  CopyPixels(vista, 0, 0, antigas);
  return novas;
}

}  // namespace

TBitmap::TBitmap() : FCanvas(std::make_unique<TBitmapCanvas>(this)) {}

TBitmap::TBitmap(int Largura, int Altura) : TBitmap() {
  SetSize(Largura, Altura);
}

// Closes the surface while the pixels it draws on still exist.
TBitmap::~TBitmap() {
  FCanvas->FreeHandle();
}

// The view borrows the bitmap's storage and does not outlive it. No Separar is done here, so the
// pixels may be shared with other bitmaps and the view is meant for reading.
TPixelView TBitmap::Pixels() const {
  FCanvas->FreeHandle();
  return FPixels ? FPixels->View() : TPixelView{};
}

const IPixelStorage* TBitmap::PixelStorage() const {
  FCanvas->FreeHandle();
  return FPixels.get();
}

// Same size in and out, so the new storage is a full copy with no white added. The other holders
// keep the old storage.
void TBitmap::Separar() {
  if (FPixels && FPixels.use_count() > 1) FPixels = PixelsBrancos(FWidth, FHeight, FPixels.get());
}

void TBitmap::SetSize(int Largura, int Altura) {
  Largura = std::max(0, Largura);
  Altura = std::max(0, Altura);
  // Asking for the present size keeps the pixels, the open surface and any sharing, and fires no
  // event.
  if (Largura == FWidth && Altura == FHeight) return;
  FCanvas->FreeHandle();
  // A zero side means no storage, though the other side keeps its value: SetSize(10, 0) leaves
  // width 10 and no pixels. The old storage stays alive until the new one has been filled from it.
  FPixels = Largura > 0 && Altura > 0 ? PixelsBrancos(Largura, Altura, FPixels.get()) : nullptr;
  FWidth = Largura;
  FHeight = Altura;
  Changed();
}

void TBitmap::AdoptPixels(std::unique_ptr<IPixelStorage> Pixels) {
  FCanvas->FreeHandle();
  const TPixelView vista = Pixels ? Pixels->View() : TPixelView{};
  // Null or empty pixels leave the bitmap with no storage and size 0 x 0, and the event fires all
  // the same.
  FPixels = vista.Empty() ? nullptr : std::shared_ptr<IPixelStorage>(std::move(Pixels));
  FWidth = FPixels ? vista.Width : 0;
  FHeight = FPixels ? vista.Height : 0;
  Changed();
}

void TBitmap::Assign(const TGraphic& Origem) {
  const auto* bitmap = dynamic_cast<const TBitmap*>(&Origem);
  if (!bitmap)
    throw EInvalidGraphic(String(u"Cannot assign a %1 to a %2").Arg(Origem.ClassName(), ClassName()));
  if (bitmap == this) return;
  FCanvas->FreeHandle();
  // The source's surface has to close too. If it stayed open, later drawing on the source would
  // skip Separar and show up in this bitmap as well; reopened, it finds the storage shared and
  // separates first.
  bitmap->FCanvas->FreeHandle();
  FPixels = bitmap->FPixels;
  FWidth = bitmap->FWidth;
  FHeight = bitmap->FHeight;
  Changed();
}

// Cheap, as the copy shares the pixels until one side is drawn on. The change listener is not
// taken along.
std::unique_ptr<TGraphic> TBitmap::Clone() const {
  auto copia = std::make_unique<TBitmap>();
  copia->Assign(*this);
  return copia;
}

void TBitmap::LoadFromFile(const String& Arquivo) {
  LoadBitmapFile(*this, Arquivo);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& R) {
  // Unstretched drawing leaves the stretch mode of ACanvas alone.
  if (R.Width() == FWidth && R.Height() == FHeight) {
    BitBlt(ACanvas, R.Left, R.Top, FWidth, FHeight, FCanvas.get(), 0, 0, SRCCOPY);
    return;
  }
  // A true-colour display: the platform stretches bitmaps without averaging.
  SetStretchBltMode(ACanvas, COLORONCOLOR);
  // The mode set above stays on ACanvas; a caller that wants HALFTONE for its own stretches sets
  // it again afterwards.
  StretchBlt(ACanvas, R.Left, R.Top, R.Width(), R.Height(), FCanvas.get(), 0, 0, FWidth, FHeight, SRCCOPY);
}

namespace {

struct TFormatoArquivo {
  String Descricao;
  TGraphicFactory Fabrica;
  TGraphicSignature Assinatura;
};

bool AssinaturaBitmap(const AnsiString& Inicio) {
  return Inicio.StartsWith("BM");
}

// Built on first use, so formats registered while other units' static objects are being set up
// find it ready. The keys are lower-case extensions without the dot.
std::map<String, TFormatoArquivo>& FormatosArquivo() {
  static std::map<String, TFormatoArquivo> formatos = {
      {u"bmp", {u"Bitmaps", [] { return std::make_unique<TBitmap>(); }, AssinaturaBitmap}},
  };
  return formatos;
}

// The kind whose signature the file's leading bytes match; null when none does or the file
// cannot be read (the kind its extension names then reports that).
const TFormatoArquivo* FormatoDoConteudo(const String& Arquivo) {
  std::ifstream arquivo(ParaCaminho(Arquivo), std::ios::binary);
  char inicio[TPicture::SignatureLength];
  // A file shorter than the signature buffer makes read fail but still delivers its bytes; gcount
  // tells how many, and only zero counts as unreadable.
  if (!arquivo.read(inicio, sizeof inicio) && arquivo.gcount() == 0) return nullptr;
  const AnsiString lido(inicio, static_cast<NativeInt>(arquivo.gcount()));
  // Goes in key order and the first match wins. Formats without a signature are passed over and
  // can be found only by extension.
  for (const auto& [extensao, formato] : FormatosArquivo())
    if (formato.Assinatura && formato.Assinatura(lido)) return &formato;
  return nullptr;
}

const TFormatoArquivo& FormatoDaExtensao(const String& Arquivo) {
  const String extensao = PictureExtension(Arquivo);
  const auto formato = FormatosArquivo().find(extensao);
  if (extensao.IsEmpty() || formato == FormatosArquivo().end())
    throw EInvalidGraphic(String(u"Unknown picture file extension (.%1)").Arg(extensao));
  return formato->second;
}

}  // namespace

String PictureExtension(const String& Arquivo) {
  // Cutting off the folders first keeps a dot in a folder name from counting: "a.b/c" has no
  // extension, "x/Foto.Final.JPG" gives "jpg".
  const String nome = Arquivo.Mid(Arquivo.LastIndexOf(u'/') + 1);
  const NativeInt ponto = nome.LastIndexOf(u'.');
  return ponto < 0 ? String() : nome.Mid(ponto + 1).LowerCase();
}

TPicture::TPicture() = default;

TPicture::~TPicture() {
  // The listener is dropped first, so nothing the graphic reports while it is destroyed can reach
  // it.
  FOnChange = TNotifyEvent();
  FGraphic.reset();
}

// Takes over the graphic, destroys the old one and fires one event for the swap. Pointers from
// earlier calls to Bitmap() are invalid afterwards.
void TPicture::Hold(std::unique_ptr<TGraphic> Grafico) {
  FGraphic = std::move(Grafico);
  if (FGraphic) FGraphic->SetOnChange(TNotifyEvent(this, &TPicture::GraphicChanged));
  FOnChange(this);
}

void TPicture::GraphicChanged(TObject*) {
  FOnChange(this);
}

void TPicture::SetGraphic(const TGraphic* Valor) {
  // The graphic already held needs no clone. Null goes on even when the picture is empty, and
  // still fires the event.
  if (Valor == FGraphic.get() && Valor) return;
  Hold(Valor ? Valor->Clone() : nullptr);
}

// A graphic of another kind is discarded and replaced by an empty bitmap, with a change event, so
// even this getter can alter the picture.
TBitmap* TPicture::Bitmap() {
  if (auto* bitmap = dynamic_cast<TBitmap*>(FGraphic.get())) return bitmap;
  Hold(std::make_unique<TBitmap>());
  return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::LoadFromFile(const String& Arquivo) {
  const TFormatoArquivo* formato = FormatoDoConteudo(Arquivo);
  // The content decides before the extension, so a bitmap named "x.jpg" loads as a bitmap. The
  // graphic is loaded before Hold: if loading raises, the old picture stays, and no event fires
  // while it loads.
  std::unique_ptr<TGraphic> grafico = (formato ? *formato : FormatoDaExtensao(Arquivo)).Fabrica();
  grafico->LoadFromFile(Arquivo);
  Hold(std::move(grafico));
}

void TPicture::RegisterFileFormat(const String& Extensao, const String& Descricao, TGraphicFactory Fabrica,
                                  TGraphicSignature Assinatura) {
  // An extension already registered is replaced, the built-in bmp included. Lower case is what
  // PictureExtension looks up.
  FormatosArquivo()[Extensao.LowerCase()] = TFormatoArquivo{Descricao, std::move(Fabrica), std::move(Assinatura)};
}

void TPicture::UnregisterFileFormat(const String& Extensao) {
  FormatosArquivo().erase(Extensao.LowerCase());
}

std::vector<String> TPicture::FileFormats() {
  std::vector<String> extensoes;
  for (const auto& [extensao, formato] : FormatosArquivo()) extensoes.push_back(extensao);
  return extensoes;
}
