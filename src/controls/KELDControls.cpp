/*
 * Feeds the owned picture the control's settings and turns its events into repaints. A display
 * setter stores its flag, hands size and flags on through InformarPicture where they affect the
 * rendition, and asks for a repaint through NeedRedraw. While a layout is read both steps are held
 * back, and Loaded then sends the request. In the other direction the picture raises its two
 * change events, and FExibirProgresso decides which of them repaints.
 */
#include "controls/KELDControls.h"

#include "platform/gui/Forms.h"

TKCustomURLImage::TKCustomURLImage(TComponent* AOwner, TControl* AParent)
    : TGraphicControl(AOwner, AParent), FPicture(std::make_unique<TURLPicture>()) {
  // A change of size runs Resize, which uses FPicture; the initializer list has already built it,
  // and its events are connected only afterwards.
  SetBounds(Left(), Top(), 105, 105);
  FPicture->SetOnChange(TNotifyEvent(this, &TKCustomURLImage::PictureChanged));
  FPicture->SetOnPictureLoadedChange(TNotifyEvent(this, &TKCustomURLImage::PictureLoadedChanged));
}

TKCustomURLImage::~TKCustomURLImage() {
  // The pointer is moved to a local first, so FPicture is already null while the picture's
  // destructor runs.
  std::unique_ptr<TURLPicture> picture = std::move(FPicture);
  picture.reset();
}

TPicture* TKCustomURLImage::Picture() const {
  return FPicture->PictureLoaded() ? FPicture->Picture() : nullptr;
}

void TKCustomURLImage::NeedRedraw() {
  if (!FIgnorarNeedRedraw && !IsLoading()) Invalidate();
}

// With progress shown this handler does the repainting and PictureLoadedChanged stays quiet; the
// hint is refreshed in both modes.
void TKCustomURLImage::PictureChanged(TObject*) {
  SetHint(FPicture->MotivoFalha());
  if (FExibirProgresso) NeedRedraw();
}

void TKCustomURLImage::PictureLoadedChanged(TObject*) {
  if (!FExibirProgresso) NeedRedraw();
}

void TKCustomURLImage::DefinirURL(const String& Value) {
  FPicture->SetURL(Value);
}

// The rendition is made at the pixels of the control's screen.
void TKCustomURLImage::PedirTamanho() {
  FPicture->SetEscalaDesenho(DevicePixelRatio());
  FPicture->OtimizarDesenhoPara(Width(), Height(), FCenter, FStretch, FProporcional);
}

void TKCustomURLImage::InformarPicture() {
  if (!IsLoading() && FOtimizarDesenho) PedirTamanho();
}

void TKCustomURLImage::SetBorderStyle(TBorderStyle Value) {
  FBorderStyle = Value;
  NeedRedraw();
}

void TKCustomURLImage::SetStretch(bool Value) {
  FStretch = Value;
  InformarPicture();
  NeedRedraw();
}

void TKCustomURLImage::SetCenter(bool Value) {
  FCenter = Value;
  InformarPicture();
  NeedRedraw();
}

void TKCustomURLImage::SetProporcional(bool Value) {
  if (Value == FProporcional) return;
  FProporcional = Value;
  InformarPicture();
  NeedRedraw();
}

void TKCustomURLImage::SetOtimizarDesenho(bool Value) {
  if (Value == FOtimizarDesenho) return;
  FOtimizarDesenho = Value;
  // During loading the flag is only stored, as Loaded reads it later. Afterwards, turning it off
  // sends 0 x 0 in place of the control's size.
  if (IsLoading()) return;
  if (Value)
    PedirTamanho();
  else
    FPicture->OtimizarDesenhoPara(0, 0, FCenter, FStretch, FProporcional);
}

void TKCustomURLImage::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"Center") return SetCenter(Value.AsBoolean());
  if (Name == u"Stretch") return SetStretch(Value.AsBoolean());
  if (Name == u"Proporcional") return SetProporcional(Value.AsBoolean());
  if (Name == u"OtimizarDesenho") return SetOtimizarDesenho(Value.AsBoolean());
  if (Name == u"BoaQualidade") return SetBoaQualidade(Value.AsBoolean());
  TGraphicControl::SetProperty(Name, Value);
}

void TKCustomURLImage::SetBoaQualidade(bool Value) {
  if (Value == FBoaQualidade) return;
  FBoaQualidade = Value;
  NeedRedraw();
}

// While a layout is read no size is requested: this makes the one request for the final size
// and flags.
void TKCustomURLImage::Loaded() {
  TGraphicControl::Loaded();
  if (FOtimizarDesenho) PedirTamanho();
}

void TKCustomURLImage::Resize() {
  if (!IsLoading() && FOtimizarDesenho) PedirTamanho();
  NeedRedraw();
}

// The quality setting is what the control passes: with the default both settings agree.
void TKCustomURLImage::Paint() {
  // A window moved to a screen of another ratio asks for a rendition of its pixels.
  if (FOtimizarDesenho && !IsLoading()) FPicture->SetEscalaDesenho(DevicePixelRatio());
  FPicture->DesenharEm(Canvas(), TRect(ClientRect()), FStretch, FCenter, FProporcional, FBoaQualidade);
}
