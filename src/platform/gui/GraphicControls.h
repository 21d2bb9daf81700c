// The windowless control base: a control with no input focus or window of its own that paints
// itself through a canvas and hears mouse presses. It draws over its parent's surface, which
// shows through wherever Paint leaves pixels untouched.
#pragma once

#include "platform/gui/Controls.h"
#include "platform/gui/Graphics.h"

#include <memory>

// Sender, button, shift state, and the press position relative to the control.
using TMouseEvent = TBoundEvent<TObject*, TMouseButton, TShiftState, int, int>;

class TGraphicControl : public TControl {
public:
  explicit TGraphicControl(TComponent* AOwner, TControl* AParent = nullptr);
  ~TGraphicControl() override;

  // The control's canvas; it can draw only while Paint runs.
  TCanvas* Canvas() const { return FCanvas.get(); }

  const TMouseEvent& OnMouseDown() const { return FOnMouseDown; }
  void SetOnMouseDown(const TMouseEvent& Evento) { FOnMouseDown = Evento; }

  void PeerPaint(ICanvasPeer& Surface, const TRect& Dirty) noexcept override;
  void PeerMouseDown(TMouseButton Button, TShiftState Shift, TPoint P) noexcept override;

protected:
  std::unique_ptr<IControlPeer> CreatePeer(IWinControlPeer& Parent) override;
  // Draws the control on Canvas(); the default draws nothing.
  virtual void Paint() {}
  // A mouse press inside the control. A double click arrives as two presses, the second with
  // ssDouble. The default fires OnMouseDown.
  virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);

private:
  std::unique_ptr<TCanvas> FCanvas = std::make_unique<TCanvas>();
  TMouseEvent FOnMouseDown;
};
