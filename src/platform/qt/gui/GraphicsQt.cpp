#include "platform/qt/gui/GraphicsQt.h"

#include "platform/gui/GraphUtil.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPalette>
#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------
// Canvas peers

TQtCanvasPeer::TQtCanvasPeer(QPainter& Painter) : FPainter(Painter) {
  FPainter.save();
  FPainter.setRenderHint(QPainter::Antialiasing, false);
  FPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

TQtCanvasPeer::~TQtCanvasPeer() {
  FPainter.restore();
}

TRect TQtCanvasPeer::Bounds() const {
  const QPaintDevice* superficie = FPainter.device();
  return TRect(0, 0, superficie->width(), superficie->height());
}

void TQtCanvasPeer::FillRect(const TRect& R, TColor Rgb) {
  FPainter.fillRect(QRect(R), ColorToQColor(Rgb));
}

void TQtCanvasPeer::CopyPixels(int X, int Y, const TPixelView& Source) {
  const QPainter::CompositionMode modo = FPainter.compositionMode();
  FPainter.setCompositionMode(QPainter::CompositionMode_Source);
  FPainter.drawImage(QPoint(X, Y), ViewToQImage(Source));
  FPainter.setCompositionMode(modo);
}

void TQtCanvasPeer::BlendPixels(int X, int Y, const TPixelView& Source) {
  FPainter.drawImage(X, Y, ViewToQImage(Source));
}

// The pixels' own device: a widget's paint may be redirected to another surface (a grab, a
// render into an image), whose ratio is what counts.
double TQtCanvasPeer::DevicePixelRatio() const {
  const QPaintEngine* motor = FPainter.paintEngine();
  const QPaintDevice* pixels = motor && motor->paintDevice() ? motor->paintDevice() : FPainter.device();
  return pixels->devicePixelRatioF();
}

// The image takes the device's ratio, so the painter lays its pixels one to one.
void TQtCanvasPeer::DrawDevicePixels(int DeviceX, int DeviceY, const TPixelView& Source) {
  const double razao = DevicePixelRatio();
  QImage imagem = ViewToQImage(Source);
  imagem.setDevicePixelRatio(razao);
  const QPainter::CompositionMode modo = FPainter.compositionMode();
  if (Source.Format == TPixelFormat::pfOpaque) FPainter.setCompositionMode(QPainter::CompositionMode_Source);
  FPainter.drawImage(QPointF(DeviceX / razao, DeviceY / razao), imagem);
  FPainter.setCompositionMode(modo);
}

void TQtCanvasPeer::DrawTextLine(int X, int Y, const String& Line, const TFontData& Font, TColor Rgb) {
  const QFont fonte = ToQFont(Font);
  FPainter.setFont(fonte);
  FPainter.setPen(ColorToQColor(Rgb));
  FPainter.drawText(QPoint(X, Y + QFontMetrics(fonte).ascent()), Line);
}

void TQtCanvasPeer::Save() {
  FPainter.save();
}

void TQtCanvasPeer::Restore() {
  FPainter.restore();
}

void TQtCanvasPeer::IntersectClip(const TRect& R) {
  FPainter.setClipRect(QRect(R), Qt::IntersectClip);
}

namespace {

struct TPintorProprio {
  explicit TPintorProprio(QImage& Imagem) : Pintor(&Imagem) {}
  QPainter Pintor;
};

// The canvas peer of a bitmap: a painter of its own on the storage's image. The painter is a base
// made before the peer and ended after it, so the peer gives the painter's state back first.
class TQtBitmapCanvasPeer : private TPintorProprio, public TQtCanvasPeer {
public:
  explicit TQtBitmapCanvasPeer(QImage& Imagem) : TPintorProprio(Imagem), TQtCanvasPeer(Pintor) {}
};

}  // namespace

// The storage is ours: one backend per build.
std::unique_ptr<ICanvasPeer> CreateBitmapCanvasPeer(IPixelStorage& Pixels) {
  QImage& imagem = static_cast<TQtPixelStorage&>(Pixels).Image();
  if (imagem.isNull()) throw EInvalidGraphicOperation(QStringLiteral("Canvas does not allow drawing"));
  return std::make_unique<TQtBitmapCanvasPeer>(imagem);
}

// ---------------------------------------------------------------------------------------------
// Pixels

namespace {

TPixelFormat FormatoDe(const QImage& Imagem) {
  return Imagem.format() == QImage::Format_RGB32 ? TPixelFormat::pfOpaque : TPixelFormat::pfPremultiplied;
}

// The pixels of a 32-bit image for writing: detached from the copies that share them.
TPixelView Vista(QImage& Imagem) {
  if (Imagem.isNull()) return {};
  return TPixelView{reinterpret_cast<std::uint32_t*>(Imagem.bits()), Imagem.width(), Imagem.height(),
                    int(Imagem.bytesPerLine() / 4), FormatoDe(Imagem)};
}

}  // namespace

TQtPixelStorage::TQtPixelStorage(QImage Imagem) : FImagem(std::move(Imagem)) {}

TPixelView TQtPixelStorage::View() {
  return Vista(FImagem);
}

void TQtPixelStorage::MakeOpaque() {
  if (FImagem.format() == QImage::Format_ARGB32_Premultiplied) FImagem.reinterpretAsFormat(QImage::Format_RGB32);
}

std::unique_ptr<IPixelStorage> CreatePixelStorage(int Width, int Height, TPixelFormat Format) {
  QImage imagem(Width, Height,
                Format == TPixelFormat::pfOpaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  if (imagem.isNull()) throw EOutOfResources();
  return std::make_unique<TQtPixelStorage>(std::move(imagem));
}

QImage ToPixelFormat(const QImage& Imagem) {
  return Imagem.convertToFormat(Imagem.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

QImage ViewToQImage(const TPixelView& Pixels) {
  const QImage::Format formato =
      Pixels.Format == TPixelFormat::pfOpaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  return QImage(reinterpret_cast<const uchar*>(Pixels.Bits), Pixels.Width, Pixels.Height, qsizetype(Pixels.Stride) * 4,
                formato);
}

TPixelView QImageView(const QImage& Imagem) {
  // Read only: constBits does not detach the image from the copies that share it.
  auto* bits = const_cast<std::uint32_t*>(reinterpret_cast<const std::uint32_t*>(Imagem.constBits()));
  return TPixelView{bits, Imagem.width(), Imagem.height(), int(Imagem.bytesPerLine() / 4), FormatoDe(Imagem)};
}

QImage BitmapToQImage(const TBitmap& Bitmap) {
  const auto* pixels = static_cast<const TQtPixelStorage*>(Bitmap.PixelStorage());
  return pixels ? const_cast<TQtPixelStorage*>(pixels)->Image() : QImage();
}

void AssignQImage(TBitmap& Bitmap, QImage Imagem) {
  if (Imagem.isNull()) return Bitmap.AdoptPixels(nullptr);
  if (Imagem.hasAlphaChannel()) {
    Imagem.convertTo(QImage::Format_ARGB32_Premultiplied);
    TPixelView pixels = Vista(Imagem);
    ComposeOnWhite(pixels);
    Imagem.reinterpretAsFormat(QImage::Format_RGB32);
  } else if (Imagem.format() != QImage::Format_RGB32) {
    Imagem.convertTo(QImage::Format_RGB32);
  }
  Bitmap.AdoptPixels(std::make_unique<TQtPixelStorage>(std::move(Imagem)));
}

// ---------------------------------------------------------------------------------------------
// Fonts

QFont ToQFont(const TFontData& Fonte) {
  QFont fonte(Fonte.Name);
  fonte.setBold(Fonte.Style & fsBold);
  fonte.setItalic(Fonte.Style & fsItalic);
  fonte.setUnderline(Fonte.Style & fsUnderline);
  fonte.setStrikeOut(Fonte.Style & fsStrikeOut);
  if (Fonte.Height < 0) {
    fonte.setPixelSize(-Fonte.Height);
    return fonte;
  }
  // A cell height: choose the character height whose line spacing comes closest.
  fonte.setPixelSize(Fonte.Height);
  const int celula = QFontMetrics(fonte).height();
  if (celula > 0) fonte.setPixelSize(std::max(1, int(std::lround(double(Fonte.Height) * Fonte.Height / celula))));
  return fonte;
}

TFontMetrics FontMetrics(const TFontData& Font) {
  const QFontMetrics medidas(ToQFont(Font));
  return TFontMetrics{medidas.height(), medidas.ascent()};
}

int TextWidth(const TFontData& Font, const String& Text) {
  return QFontMetrics(ToQFont(Font)).horizontalAdvance(Text);
}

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

}  // namespace

TColor SystemColorToRGB(int Index) {
  if (Index < 0 || Index >= NumeroCoresSistema) return clBlack;
  const TCorSistema& cor = CoresSistema[Index];
  const QRgb rgb = !qGuiApp || cor.Papel == QPalette::NoRole
                       ? cor.Classica
                       : QGuiApplication::palette().color(cor.Grupo, cor.Papel).rgb();
  return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

QColor ColorToQColor(TColor Cor) {
  const TColor rgb = DrawingColorToRGB(Cor);
  return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& Cor) {
  return RGB(Cor.red(), Cor.green(), Cor.blue());
}
