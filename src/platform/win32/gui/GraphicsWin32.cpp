/*
 * Backs bitmaps, fonts and canvases with GDI objects and memory that the portable pixel functions
 * can write to directly. A storage owns a DIB section and hands out a view of its bits; a canvas
 * peer holds that view beside a DC on the same bits, so fills, copies and blends go through the
 * view and text goes through the DC. GDI may hold calls back, so it is flushed before the pixels
 * are read or written directly. Text measuring and drawing share one font cache under one lock,
 * held for as long as a cached font is in use.
 */
#include "platform/win32/gui/GraphicsWin32.h"

#include "platform/gui/GraphUtil.h"
#include "platform/win32/core/TextoWin32.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>

// ---------------------------------------------------------------------------------------------
// Pixels

TWin32PixelStorage::TWin32PixelStorage(int Width, int Height, TPixelFormat Format) {
  // The size in bytes must fit the header's 32-bit field.
  if (Width <= 0 || Height <= 0 || std::int64_t(Width) * Height > 0x7FFFFFFF / 4) throw EOutOfResources();
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = Width;
  info.bmiHeader.biHeight = -Height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  FBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!FBitmap || !bits) {
    // The destructor does not run when a constructor throws, so the bitmap must be freed here.
    if (FBitmap) DeleteObject(FBitmap);
    throw EOutOfResources();
  }
  // The stride counts pixels, not bytes: 32-bit rows need no padding, so it equals Width.
  FView = TPixelView{static_cast<std::uint32_t*>(bits), Width, Height, Width, Format};
}

TWin32PixelStorage::~TWin32PixelStorage() {
  DeleteObject(FBitmap);
}

TPixelView TWin32PixelStorage::View() {
  // The flush covers only the calling thread's pending GDI calls.
  GdiFlush();
  return FView;
}

// Changes the label, not the pixels; views handed out earlier are copies and keep the old format.
void TWin32PixelStorage::MakeOpaque() {
  FView.Format = TPixelFormat::pfOpaque;
}

std::unique_ptr<IPixelStorage> CreatePixelStorage(int Width, int Height, TPixelFormat Format) {
  return std::make_unique<TWin32PixelStorage>(Width, Height, Format);
}

// ---------------------------------------------------------------------------------------------
// Fonts

namespace {

// EnumFontFamiliesExW calls this only when a font matches, so being called at all is the answer.
int CALLBACK AcharFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM Achou) {
  *reinterpret_cast<bool*>(Achou) = true;
  return 0;  // the first is enough
}

// Fonts made once per face, height and style (the colour is the DC's), and a DC of their own to
// measure text with; shared by every thread, so each use holds the lock.
class TFontes {
public:
  static TFontes& Todas() {
    static TFontes fontes;
    return fontes;
  }

  ~TFontes() {
    for (const auto& [chave, fonte] : FFontes) DeleteObject(fonte);
    if (FMedidor) DeleteDC(FMedidor);
  }

  // The mutex is not recursive and Fonte, Face, Instalada and Medidor call one another, so the
  // caller locks once and none of them does.
  std::mutex& Trava() { return FTrava; }

  // With the lock held.
  HFONT Fonte(const TFontData& Font) {
    // The key holds the name asked for, not the face found: two missing names give two entries,
    // both made with Tahoma.
    const auto chave = std::make_tuple(Font.Name, Font.Height, Font.Style);
    if (const auto achada = FFontes.find(chave); achada != FFontes.end()) return achada->second;
    // The 65th distinct font deletes the 64 before it, so a handle returned earlier is valid only
    // until the lock is released.
    if (FFontes.size() >= MaximoFontes) Esvaziar();
    LOGFONTW logica = {};
    logica.lfHeight = Font.Height;
    logica.lfWeight = Font.Style & fsBold ? FW_BOLD : FW_NORMAL;
    logica.lfItalic = Font.Style & fsItalic ? TRUE : FALSE;
    logica.lfUnderline = Font.Style & fsUnderline ? TRUE : FALSE;
    logica.lfStrikeOut = Font.Style & fsStrikeOut ? TRUE : FALSE;
    logica.lfCharSet = DEFAULT_CHARSET;
    logica.lfQuality = DEFAULT_QUALITY;
    const String face = Face(Font.Name);
    // At most 31 characters are copied; the zeroed structure supplies the terminator.
    face.View().copy(reinterpret_cast<char16_t*>(logica.lfFaceName), LF_FACESIZE - 1);
    HFONT fonte = CreateFontIndirectW(&logica);
    // Deleting a stock object does no harm, so this handle can sit in the cache like the others.
    if (!fonte) fonte = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    FFontes.emplace(chave, fonte);
    return fonte;
  }

  // With the lock held.
  String Face(const String& Nome) {
    if (const auto achada = FFaces.find(Nome); achada != FFaces.end()) return achada->second;
    // The answer is kept until the process ends; Esvaziar clears the fonts but not the faces.
    const String face = Instalada(Nome) ? Nome : String(u"Tahoma");
    FFaces.emplace(Nome, face);
    return face;
  }

  // With the lock held.
  HDC Medidor() {
    if (!FMedidor) FMedidor = CreateCompatibleDC(nullptr);
    return FMedidor;
  }

private:
  // Enough for every font a view uses; a caller that makes endless variations only costs a
  // rebuild now and then.
  static constexpr std::size_t MaximoFontes = 64;

  TFontes() = default;

  // No font of the cache is selected into any DC outside a locked call, so all can go.
  void Esvaziar() {
    for (const auto& [chave, fonte] : FFontes) DeleteObject(fonte);
    FFontes.clear();
  }

  bool Instalada(const String& Nome) {
    // An empty name would match any family, and one of 32 characters or more would be cut and
    // might match another font.
    if (Nome.IsEmpty() || Nome.Length() >= LF_FACESIZE) return false;
    LOGFONTW procurada = {};
    procurada.lfCharSet = DEFAULT_CHARSET;
    Nome.View().copy(reinterpret_cast<char16_t*>(procurada.lfFaceName), LF_FACESIZE - 1);
    bool achou = false;
    EnumFontFamiliesExW(Medidor(), &procurada, AcharFace, reinterpret_cast<LPARAM>(&achou), 0);
    return achou;
  }

  std::mutex FTrava;
  std::map<std::tuple<String, int, TFontStyles>, HFONT> FFontes;
  std::map<String, String> FFaces;
  HDC FMedidor = nullptr;
};

// Font selected into Dc for the length of a scope.
class TFonteSelecionada {
public:
  TFonteSelecionada(HDC Dc, HFONT Fonte) : FDc(Dc), FAnterior(SelectObject(Dc, Fonte)) {}
  ~TFonteSelecionada() { SelectObject(FDc, FAnterior); }
  TFonteSelecionada(const TFonteSelecionada&) = delete;
  TFonteSelecionada& operator=(const TFonteSelecionada&) = delete;

private:
  HDC FDc;
  HGDIOBJ FAnterior;
};

}  // namespace

String FontFaceUsed(const TFontData& Font) {
  TFontes& fontes = TFontes::Todas();
  const std::lock_guard trava(fontes.Trava());
  return fontes.Face(Font.Name);
}

TFontMetrics FontMetrics(const TFontData& Font) {
  TFontes& fontes = TFontes::Todas();
  const std::lock_guard trava(fontes.Trava());
  // Declared after the lock, so it is destroyed first: the old font is back in the DC before
  // another thread can empty the cache.
  const TFonteSelecionada selecionada(fontes.Medidor(), fontes.Fonte(Font));
  TEXTMETRICW medidas = {};
  if (!GetTextMetricsW(fontes.Medidor(), &medidas)) return {};
  return TFontMetrics{int(medidas.tmHeight), int(medidas.tmAscent)};
}

int TextWidth(const TFontData& Font, const String& Text) {
  if (Text.IsEmpty()) return 0;
  TFontes& fontes = TFontes::Todas();
  const std::lock_guard trava(fontes.Trava());
  const TFonteSelecionada selecionada(fontes.Medidor(), fontes.Fonte(Font));
  SIZE tamanho = {};
  if (!GetTextExtentPoint32W(fontes.Medidor(), Largo(Text), int(Text.Length()), &tamanho)) return 0;
  return int(tamanho.cx);
}

// ---------------------------------------------------------------------------------------------
// Canvas peers

TWin32CanvasPeer::TWin32CanvasPeer(HDC Dc, const TPixelView& Pixels)
    : FDc(Dc), FPixels(Pixels), FClip(0, 0, Pixels.Width, Pixels.Height) {}

TWin32CanvasPeer::~TWin32CanvasPeer() {
  // Pending text must land while the DC and the pixels still exist, as their owner may free them
  // next.
  GdiFlush();
}

TRect TWin32CanvasPeer::Bounds() const {
  return TRect(0, 0, FPixels.Width, FPixels.Height);
}

TPixelView TWin32CanvasPeer::Recortada() const {
  if (FClip.IsEmpty()) return {};
  return PixelBlock(FPixels, FClip);
}

// The view starts at the clip's corner, so coordinates are shifted by it. With clip (10, 20, 50,
// 60), filling (0, 0, 30, 30) leaves (10, 20, 30, 30), which becomes (0, 0, 20, 10) in the view.
void TWin32CanvasPeer::FillRect(const TRect& R, TColor Rgb) {
  TRect parte = Intersecao(R, FClip);
  if (parte.IsEmpty()) return;
  OffsetRect(parte, -FClip.Left, -FClip.Top);
  FillPixels(Recortada(), parte, Rgb);
}

// Source is passed whole and its position may be negative: X 5 with the clip's left at 10 gives
// -5. Cutting it to the view is left to the portable function.
void TWin32CanvasPeer::CopyPixels(int X, int Y, const TPixelView& Source) {
  if (FClip.IsEmpty()) return;
  ::CopyPixels(Recortada(), X - FClip.Left, Y - FClip.Top, Source);
}

void TWin32CanvasPeer::BlendPixels(int X, int Y, const TPixelView& Source) {
  if (FClip.IsEmpty()) return;
  ::BlendPixels(Recortada(), X - FClip.Left, Y - FClip.Top, Source);
}

void TWin32CanvasPeer::DrawDevicePixels(int DeviceX, int DeviceY, const TPixelView& Source) {
  Source.Format == TPixelFormat::pfOpaque ? CopyPixels(DeviceX, DeviceY, Source)
                                          : BlendPixels(DeviceX, DeviceY, Source);
}

// X and Y are the top left corner of the text. The DC is not owned here, so its font, mode,
// alignment and colour are put back afterwards.
void TWin32CanvasPeer::DrawTextLine(int X, int Y, const String& Line, const TFontData& Font, TColor Rgb) {
  if (Line.IsEmpty() || FClip.IsEmpty()) return;
  TFontes& fontes = TFontes::Todas();
  const std::lock_guard trava(fontes.Trava());
  const TFonteSelecionada selecionada(FDc, fontes.Fonte(Font));
  const int modo = SetBkMode(FDc, TRANSPARENT);
  const UINT alinhamento = SetTextAlign(FDc, TA_TOP | TA_LEFT | TA_NOUPDATECP);
  const COLORREF cor = SetTextColor(FDc, COLORREF(Rgb & 0xFFFFFF));
  // The clip is never set in the DC, so it must go along with each text call.
  const RECT recorte = {FClip.Left, FClip.Top, FClip.Right, FClip.Bottom};
  ExtTextOutW(FDc, X, Y, ETO_CLIPPED, &recorte, Largo(Line), UINT(Line.Length()), nullptr);
  SetTextColor(FDc, cor);
  SetTextAlign(FDc, alinhamento);
  SetBkMode(FDc, modo);
  GdiFlush();  // the glyphs reach the pixels before the portable rules touch them again
}

void TWin32CanvasPeer::Save() {
  FClipsGuardados.push_back(FClip);
}

void TWin32CanvasPeer::Restore() {
  // A Restore without its Save leaves the clip as it is.
  if (FClipsGuardados.empty()) return;
  FClip = FClipsGuardados.back();
  FClipsGuardados.pop_back();
}

void TWin32CanvasPeer::IntersectClip(const TRect& R) {
  // The clip can only shrink here; getting the larger one back takes a Save before and a Restore
  // after.
  FClip = Intersecao(FClip, R);
  if (FClip.IsEmpty()) FClip = TRect();
}

namespace {

// The canvas peer of a bitmap: a memory DC of its own with the bitmap's DIB section selected.
// The DC is a base made before the peer and ended after it.
struct TDcDeMemoria {
  explicit TDcDeMemoria(TWin32PixelStorage& Pixels) : Dc(CreateCompatibleDC(nullptr)) {
    if (!Dc) throw EInvalidGraphicOperation(u"Canvas does not allow drawing");
    Anterior = SelectObject(Dc, Pixels.Handle());
    // GDI lets a bitmap be selected into one DC at a time, so a second peer on the same storage
    // fails here while the first lives.
    if (!Anterior) {
      DeleteDC(Dc);
      throw EInvalidGraphicOperation(u"Canvas does not allow drawing");
    }
  }
  ~TDcDeMemoria() {
    // The bitmap leaves the DC first, since GDI does not delete a selected one; the peer must
    // therefore go before its storage.
    SelectObject(Dc, Anterior);
    DeleteDC(Dc);
  }
  TDcDeMemoria(const TDcDeMemoria&) = delete;
  TDcDeMemoria& operator=(const TDcDeMemoria&) = delete;

  HDC Dc;
  HGDIOBJ Anterior = nullptr;
};

// Dc has to come from a base: a data member would be built after TWin32CanvasPeer, whose
// constructor takes it.
class TWin32BitmapCanvasPeer : private TDcDeMemoria, public TWin32CanvasPeer {
public:
  explicit TWin32BitmapCanvasPeer(TWin32PixelStorage& Pixels)
      : TDcDeMemoria(Pixels), TWin32CanvasPeer(Dc, Pixels.View()) {}
};

}  // namespace

// The storage is ours: one backend per build.
std::unique_ptr<ICanvasPeer> CreateBitmapCanvasPeer(IPixelStorage& Pixels) {
  return std::make_unique<TWin32BitmapCanvasPeer>(static_cast<TWin32PixelStorage&>(Pixels));
}

// ---------------------------------------------------------------------------------------------
// Colours

TColor SystemColorToRGB(int Index) {
  constexpr int UltimaCorSistema = 30;  // the menu bar
  // GetSysColor reports no error for an unknown index, only 0, which is also black, so such
  // indexes are turned away first.
  if (Index < 0 || Index > UltimaCorSistema || Index == 25) return clBlack;
  return TColor(GetSysColor(Index)) & 0xFFFFFF;
}
