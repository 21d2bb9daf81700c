// The URL image control: a windowless control that shows a picture fetched from a URL through the
// TURLPicture it owns, and keeps that picture informed of the size at which it draws, so that the
// shared picture holds a rendition ready for it. Downloading, sharing, the progress bar and the
// status texts all live in the picture; the control decides when to call it.
#pragma once

#include "pictures/KELDUrlPicture.h"
#include "platform/gui/GraphicControls.h"

#include <memory>

enum class TBorderStyle { bsNone, bsSingle };

class TKCustomURLImage : public TGraphicControl {
public:
  // 105 x 105, centred, neither stretched nor proportional, size requests on, good quality.
  explicit TKCustomURLImage(TComponent* AOwner, TControl* AParent = nullptr);
  ~TKCustomURLImage() override;

  // The loaded picture, or null while nothing is loaded.
  TPicture* Picture() const;

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  // Stored only: painting draws no border.
  virtual void SetBorderStyle(TBorderStyle Value);
  bool Stretch() const { return FStretch; }
  virtual void SetStretch(bool Value);
  bool Center() const { return FCenter; }
  virtual void SetCenter(bool Value);
  bool Proporcional() const { return FProporcional; }
  virtual void SetProporcional(bool Value);
  // While on, the picture is told the control's size and flags after loading and after every
  // change of them; turning it off withdraws the request.
  bool OtimizarDesenho() const { return FOtimizarDesenho; }
  void SetOtimizarDesenho(bool Value);
  // Good quality scales the picture with averaging where no rendition serves the paint.
  bool BoaQualidade() const { return FBoaQualidade; }
  void SetBoaQualidade(bool Value);
  // Used only to fill the control in a form designer.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value) { FParentColor = Value; }

  // Besides every control's: Center, Stretch, Proporcional, OtimizarDesenho and BoaQualidade.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;
  // Never set by this code: while true, nothing asks for a repaint.
  bool IgnorarNeedRedraw() const { return FIgnorarNeedRedraw; }
  void SetIgnorarNeedRedraw(bool Value) { FIgnorarNeedRedraw = Value; }

protected:
  void Loaded() override;
  void Paint() override;
  // After every change of size; raises what the picture raises for a size it cannot serve.
  void Resize() override;

  // Repaints unless a form layout is being loaded or repaints are ignored.
  virtual void NeedRedraw();
  // Repaints, and shows why the picture failed as the control's hint (none while it has not).
  virtual void PictureChanged(TObject* Sender);
  virtual void PictureLoadedChanged(TObject* Sender);
  virtual void DefinirURL(const String& Value);

  // Owned. Descendants may look at it; the control's settings reach it only through the control.
  std::unique_ptr<TURLPicture> FPicture;

private:
  void PedirTamanho();
  void InformarPicture();

  TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
  bool FStretch = false;
  bool FCenter = true;
  bool FProporcional = false;
  bool FIgnorarNeedRedraw = false;
  bool FExibirProgresso = true;  // nothing turns progress off
  bool FOtimizarDesenho = true;
  bool FBoaQualidade = true;
  TColor FColor = clWindow;
  bool FParentColor = false;
};
