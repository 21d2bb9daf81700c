// The platform's drawing model: colour values, pens, brushes, fonts, the canvas with its
// device-context calls, and the graphics a canvas draws (bitmaps and the picture container).
//
// Geometry follows the platform: rectangles exclude their right and bottom edges, a one-pixel
// outline lies on a rectangle's outermost pixels, and shapes drawn without a pen are one pixel
// narrower and shorter. Every pixel is decided here and in GraphUtil, in integers; a backend's
// canvas peer (GraphicsPeer.h) only puts the pixels on its surface and draws the glyphs of text,
// the one place where antialiasing plays a part.
#pragma once

#include "platform/core/AnsiStrings.h"
#include "platform/core/Events.h"
#include "platform/core/SysUtils.h"
#include "platform/core/System.h"
#include "platform/core/Types.h"
#include "platform/gui/GraphicsPeer.h"

#include <functional>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Colours

// TColor (GraphicsPeer.h): a top byte of $FF names a system colour, resolved through the
// window system's colours when used.

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
// No colour at all; drawing treats it as black.
constexpr TColor clNone = 0x1FFFFFFF;

constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

constexpr TColor RGB(int R, int G, int B) {
  return TColor(R & 0xFF) | TColor(G & 0xFF) << 8 | TColor(B & 0xFF) << 16;
}
constexpr int GetRValue(TColor Cor) { return int(Cor & 0xFF); }
constexpr int GetGValue(TColor Cor) { return int(Cor >> 8 & 0xFF); }
constexpr int GetBValue(TColor Cor) { return int(Cor >> 16 & 0xFF); }

// The red, green and blue of Cor, with a system colour looked up in the window system's colours
// (SystemColorToRGB). Unknown system colours are black.
TColor ColorToRGB(TColor Cor);
// The red, green and blue that drawing uses for Cor: ColorToRGB, with clNone drawn black.
TColor DrawingColorToRGB(TColor Cor);

// ---------------------------------------------------------------------------------------------
// Pens, brushes and fonts

// Base of pens, brushes and fonts: reports every change of a setting through OnChange.
class TGraphicsObject : public TObject {
public:
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Evento) { FOnChange = Evento; }

protected:
  void Changed();

private:
  TNotifyEvent FOnChange;
};

enum class TPenStyle { psSolid, psClear };

class TPen : public TGraphicsObject {
public:
  TColor Color() const { return FColor; }
  void SetColor(TColor Valor);
  // Width in pixels; 0 draws like 1, negative values are ignored.
  int Width() const { return FWidth; }
  void SetWidth(int Valor);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Valor);

  // Copies every setting of Origem; one change report when any differed.
  void Assign(const TPen& Origem);

private:
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = TPenStyle::psSolid;
};

enum class TBrushStyle { bsSolid, bsClear };

class TBrush : public TGraphicsObject {
public:
  TColor Color() const { return FColor; }
  // Changes only the colour: a clear brush stays clear.
  void SetColor(TColor Valor);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Valor);

  void Assign(const TBrush& Origem);

private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = TBrushStyle::bsSolid;
};

// TFontStyle, TFontStyles: GraphicsPeer.h.

class TFont : public TGraphicsObject {
public:
  const String& Name() const { return FData.Name; }
  void SetName(const String& Valor);
  // Negative: the character height in pixels; positive: the cell height (character plus
  // internal leading).
  int Height() const { return FData.Height; }
  void SetHeight(int Valor);
  // Size in points at 96 dots per inch.
  int Size() const;
  void SetSize(int Pontos);
  TColor Color() const { return FData.Color; }
  void SetColor(TColor Valor);
  TFontStyles Style() const { return FData.Style; }
  void SetStyle(TFontStyles Valor);

  void Assign(const TFont& Origem);
  // Every setting, as the window system's fonts take them.
  const TFontData& Data() const { return FData; }

private:
  template <class T>
  void Mudar(T TFontData::*Campo, const T& Valor);

  TFontData FData;
};

// ---------------------------------------------------------------------------------------------
// Errors

// A canvas asked to draw while it has no surface.
class EInvalidGraphicOperation : public Exception {
public:
  using Exception::Exception;
};

// A picture file that cannot be read, or a graphic that cannot take another's content.
class EInvalidGraphic : public Exception {
public:
  using Exception::Exception;
};

// A picture file whose pixels would take more than the decode limit allows.
class EPictureTooLarge : public EInvalidGraphic {
public:
  using EInvalidGraphic::EInvalidGraphic;
};

// The memory or the window system refused the pixels of a bitmap.
class EOutOfResources : public Exception {
public:
  EOutOfResources() : Exception(u"Out of system resources") {}
};

// ---------------------------------------------------------------------------------------------
// Canvas

class TGraphic;

// Stretch modes of the device context: COLORONCOLOR drops or repeats whole rows and columns;
// HALFTONE makes every destination pixel the average of the source pixels it covers (a smooth
// interpolation where the picture is enlarged).
enum TStretchBltMode : int { COLORONCOLOR = 3, HALFTONE = 4 };
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;

// Raster operation of BitBlt and StretchBlt; a plain copy is the only one supported.
constexpr unsigned SRCCOPY = 0x00CC0020;

// DrawTextW formats.
enum : unsigned {
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_NOCLIP = 0x100,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,  // always in effect: '&' is drawn as it is
};

// A drawing surface with its pen, brush and font, over a backend's canvas peer. The peer is
// either lent by whoever paints (a control during its paint event, see SetPeer) or opened by the
// canvas itself on its bitmap. The canvas also carries the device-context state of the platform:
// text colour, stretch mode and brush origin.
class TCanvas : public TObject {
public:
  TCanvas();
  ~TCanvas() override;

  TPen* Pen() const { return FPen.get(); }
  TBrush* Brush() const { return FBrush.get(); }
  TFont* Font() const { return FFont.get(); }
  // Assigning copies the settings into the canvas's own object.
  void SetPen(const TPen& Valor) { FPen->Assign(Valor); }
  void SetBrush(const TBrush& Valor) { FBrush->Assign(Valor); }
  void SetFont(const TFont& Valor) { FFont->Assign(Valor); }

  // Lends a surface to draw on until SetPeer(nullptr); the lender keeps it. A canvas that opened
  // its own surface closes it first.
  void SetPeer(ICanvasPeer* Peer);
  // The surface to draw on; opens the canvas's own one where it can, else raises
  // EInvalidGraphicOperation.
  ICanvasPeer* Peer();
  bool HandleAllocated() const { return FPeer != nullptr; }
  // Closes the canvas's own surface, so that everything drawn reaches its pixels, or releases a
  // lent one.
  void FreeHandle();

  // Outline in the pen, interior in the brush. With a clear brush only the outline is drawn;
  // with a clear pen the interior is filled one pixel narrower and shorter than R.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  // Fills columns R.Left up to R.Right and rows R.Top up to R.Bottom (both excluded) with the
  // brush; an empty or inverted R, or a clear brush, fills nothing.
  void FillRect(const TRect& R);
  // The ellipse inscribed in the bounding box, outlined and filled like Rectangle. On a surface of
  // a device pixel ratio above 1 (in eighths: 1.25, 1.5, 2) it is drawn at the device's pixels,
  // antialiased, with the same footprint.
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void Ellipse(const TRect& R) { Ellipse(R.Left, R.Top, R.Right, R.Bottom); }
  // Draws a graphic unscaled with its top-left corner at (X, Y); nothing for an empty one.
  void Draw(int X, int Y, TGraphic* Grafico);
  // Draws a graphic scaled into R with the ordinary stretch (rows and columns dropped or
  // repeated, no averaging).
  void StretchDraw(const TRect& R, TGraphic* Grafico);
  // Draws pixels scaled into R with the ordinary stretch: opaque ones are copied, premultiplied
  // ones drawn over what is there.
  void DrawPixels(const TRect& R, const TPixelView& Pixels);

  // Device pixels per unit of the canvas's coordinates: 1 for a bitmap's canvas and without a
  // surface; a window's screen's ratio during its paint.
  double DevicePixelRatio() const { return FPeer ? FPeer->DevicePixelRatio() : 1.0; }
  // Pixels at the device's own resolution, one to one, their top-left corner at device pixel
  // (DeviceX, DeviceY); opaque ones copied, premultiplied ones drawn over.
  void DrawDevicePixels(int DeviceX, int DeviceY, const TPixelView& Pixels);

  // The pixels of the surface for reading by BitBlt and StretchBlt; an empty view when the
  // surface cannot be read (only a bitmap's canvas can).
  virtual TPixelView SourcePixels() { return {}; }

  int TextWidth(const String& Texto) const;
  int TextHeight(const String& Texto) const;

  TColor TextColor() const { return FTextColor; }
  int StretchMode() const { return FStretchMode; }
  TPoint BrushOrigin() const { return FBrushOrigin; }

protected:
  // Opens the canvas's own surface, if it has one; the default has none.
  virtual std::unique_ptr<ICanvasPeer> CreatePeer() { return nullptr; }

private:
  friend TColor SetTextColor(TCanvas*, TColor);
  friend int SetStretchBltMode(TCanvas*, int);
  friend bool SetBrushOrgEx(TCanvas*, int, int, TPoint*);

  void FontChanged(TObject* Sender);
  void Preencher(const TRect& R, TColor Cor);
  // Ellipse at the device's pixels; false when the surface has none finer than the canvas's.
  bool EllipseSuave(const TRect& Fora, const TRect& Dentro, bool Caneta, bool Pincel);
  // The part of R that lands on the surface: a shape far bigger than it costs only what shows.
  TRect AreaVisivel(const TRect& R);

  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TFont> FFont;
  ICanvasPeer* FPeer = nullptr;
  std::unique_ptr<ICanvasPeer> FOwnPeer;
  TColor FTextColor = clWindowText;
  int FStretchMode = COLORONCOLOR;
  TPoint FBrushOrigin;
};

// Device-context calls on a canvas.

// Colour of text drawn next; returns the previous one. A change of the canvas's font sets the
// text colour to the font's colour again.
TColor SetTextColor(TCanvas* DC, TColor Cor);
// Returns the previous mode, or 0 for a mode that is not supported (the mode is then unchanged).
int SetStretchBltMode(TCanvas* DC, int Modo);
// Origin of brush patterns; solid brushes look the same from any origin.
bool SetBrushOrgEx(TCanvas* DC, int X, int Y, TPoint* Anterior);
// Copies a block of Origem's pixels unscaled to (X, Y) of Destino. Origem must be a bitmap's
// canvas and the block inside its bitmap; returns false (drawing nothing) otherwise, and for a
// raster operation other than SRCCOPY.
bool BitBlt(TCanvas* Destino, int X, int Y, int Largura, int Altura, TCanvas* Origem, int XOrigem,
            int YOrigem, unsigned Rop);
// Copies a block of Origem's pixels scaled to the destination rectangle, with Destino's stretch
// mode. Sizes must be positive (no mirroring); otherwise as BitBlt.
bool StretchBlt(TCanvas* Destino, int X, int Y, int Largura, int Altura, TCanvas* Origem,
                int XOrigem, int YOrigem, int LarguraOrigem, int AlturaOrigem, unsigned Rop);
// Draws Texto into R in the canvas's font and text colour, with the brush colour behind each
// line when the brush is solid. DT_WORDBREAK breaks lines at blanks so that each fits R's width
// (a word wider than R keeps a line of its own); line breaks in the text always break. Lines are
// left-aligned, centred (DT_CENTER) or right-aligned (DT_RIGHT), the first at R.Top, and clipped to
// R unless DT_NOCLIP. DT_CALCRECT draws nothing: it sets R.Bottom so that R holds every line and
// widens R when a line is wider. Returns the height of the text.
int DrawTextW(TCanvas* DC, const String& Texto, TRect& R, unsigned Formato);

// ---------------------------------------------------------------------------------------------
// Graphics

// Something a canvas can draw: a bitmap, or a picture kind registered with TPicture.
class TGraphic : public TObject {
public:
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
  // A new graphic of the same kind with the same content.
  virtual std::unique_ptr<TGraphic> Clone() const = 0;
  // Replaces the content with a file's; raises EInvalidGraphic when the file cannot be read.
  virtual void LoadFromFile(const String& Arquivo) = 0;

  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Evento) { FOnChange = Evento; }

protected:
  friend class TCanvas;
  // Draws the graphic scaled into R of the canvas.
  virtual void Draw(TCanvas* ACanvas, const TRect& R) = 0;
  void Changed();

private:
  TNotifyEvent FOnChange;
};

// A bitmap of opaque 32-bit pixels with a canvas of its own. New pixels are white. Copies share
// their pixels until either side draws or changes them.
class TBitmap : public TGraphic {
public:
  TBitmap();
  TBitmap(int Largura, int Altura);
  ~TBitmap() override;

  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  // Resizing keeps the pixels that remain inside and makes new ones white. Raises
  // EOutOfResources, keeping the bitmap as it was, when the pixels cannot be had.
  void SetWidth(int Valor) { SetSize(Valor, Height()); }
  void SetHeight(int Valor) { SetSize(Width(), Valor); }
  void SetSize(int Largura, int Altura);

  // The canvas that draws on this bitmap.
  TCanvas* Canvas() const { return FCanvas.get(); }

  // The pixels (opaque; an empty view while either size is 0), for reading. Ends any drawing in
  // progress, so they are complete; valid until the bitmap is drawn on or changed.
  TPixelView Pixels() const;
  // The storage of the pixels, shared with copies: null while either size is 0. Ends any drawing
  // in progress.
  const IPixelStorage* PixelStorage() const;
  // Takes opaque pixels over as they are, with their size; null empties the bitmap.
  void AdoptPixels(std::unique_ptr<IPixelStorage> Pixels);
  // Copies another bitmap; raises EInvalidGraphic for another kind of graphic.
  void Assign(const TGraphic& Origem);

  std::unique_ptr<TGraphic> Clone() const override;
  // Reads a Windows bitmap file with the limits and checks of ReadImage (Imaging.h).
  void LoadFromFile(const String& Arquivo) override;

protected:
  void Draw(TCanvas* ACanvas, const TRect& R) override;

private:
  class TBitmapCanvas;

  // Gives the bitmap pixels of its own before they change.
  void Separar();

  int FWidth = 0;
  int FHeight = 0;
  std::shared_ptr<IPixelStorage> FPixels;
  // Declared after the pixels: the canvas's surface ends before they go.
  std::unique_ptr<TCanvas> FCanvas;
};

// Makes a new, empty graphic of a registered kind.
using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
// Whether a file's leading bytes (at most TPicture::SignatureLength of them) mark a kind's format.
using TGraphicSignature = std::function<bool(const AnsiString& Inicio)>;

// The text after the last dot of a file's name (after its last '/'), in lower case: the extension
// that names a picture's kind.
String PictureExtension(const String& Arquivo);

// The picture container: holds one graphic (owned) of any kind and loads files by their content
// or, when that names no registered kind, by their extension.
class TPicture : public TObject {
public:
  TPicture();
  ~TPicture() override;

  // The graphic held, or null.
  TGraphic* Graphic() const { return FGraphic.get(); }
  // Holds a copy of Valor (a new object of the same kind); null empties the picture.
  void SetGraphic(const TGraphic* Valor);
  // The graphic as a bitmap; a picture that holds no bitmap is given a new, empty one first.
  TBitmap* Bitmap();
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }
  void Assign(const TPicture& Origem) { SetGraphic(Origem.Graphic()); }

  // Loads a file with the kind whose signature its leading bytes match, else with the kind
  // registered for its extension (the text after the last dot, compared in lower case): a server
  // or a name that gets the type wrong does not stop a picture that says what it is. Raises
  // EInvalidGraphic when neither names a kind, or for a file the kind cannot read; the picture is
  // then unchanged.
  void LoadFromFile(const String& Arquivo);

  // Reported when the graphic is replaced or reports a change of its own.
  const TNotifyEvent& OnChange() const { return FOnChange; }
  void SetOnChange(const TNotifyEvent& Evento) { FOnChange = Evento; }

  // Registers (or replaces) the kind that reads files with that extension, and files whose
  // leading bytes Assinatura accepts (none when it is empty). "bmp" is built in, with its "BM".
  static void RegisterFileFormat(const String& Extensao, const String& Descricao,
                                 TGraphicFactory Fabrica, TGraphicSignature Assinatura = {});
  static void UnregisterFileFormat(const String& Extensao);
  // The registered extensions, in lower case and in order.
  static std::vector<String> FileFormats();
  // How many leading bytes of a file the signatures see.
  static constexpr int SignatureLength = 16;

private:
  void Hold(std::unique_ptr<TGraphic> Grafico);
  void GraphicChanged(TObject* Sender);

  std::unique_ptr<TGraphic> FGraphic;
  TNotifyEvent FOnChange;
};
