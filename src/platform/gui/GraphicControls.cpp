#include "platform/gui/GraphicControls.h"

namespace {

// Lends a surface to a canvas for one paint and takes it back on every path.
class TCanvasPeerGuard {
public:
  TCanvasPeerGuard(TCanvas* Canvas, ICanvasPeer* Peer) : FCanvas(Canvas) { FCanvas->SetPeer(Peer); }
  ~TCanvasPeerGuard() { FCanvas->SetPeer(nullptr); }
  TCanvasPeerGuard(const TCanvasPeerGuard&) = delete;
  TCanvasPeerGuard& operator=(const TCanvasPeerGuard&) = delete;

private:
  TCanvas* FCanvas;
};

}  // namespace

TGraphicControl::TGraphicControl(TComponent* AOwner, TControl* AParent) : TControl(AOwner, TParentLater{}) {
  SetParent(AParent);
}

TGraphicControl::~TGraphicControl() {
  DestroyPeerTree();  // no paint may reach a half-destroyed control
}

std::unique_ptr<IControlPeer> TGraphicControl::CreatePeer(IWinControlPeer& Parent) {
  return CreateGraphicControlPeer(Parent, *this);
}

void TGraphicControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FOnMouseDown(this, Button, Shift, X, Y);
}

void TGraphicControl::PeerPaint(ICanvasPeer& Surface, const TRect&) noexcept {
  Guard([&] {
    const TCanvasPeerGuard emprestimo(FCanvas.get(), &Surface);
    Paint();
  });
}

void TGraphicControl::PeerMouseDown(TMouseButton Button, TShiftState Shift, TPoint P) noexcept {
  Guard([&] { MouseDown(Button, Shift, P.X, P.Y); });
}
