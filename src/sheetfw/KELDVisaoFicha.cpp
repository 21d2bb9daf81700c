/*
 * Gives sheet views their stored description and turns wheel events into WMVScroll requests, which
 * DoMouseWheel withholds while a multi-line edit has the focus.
 */
#include "sheetfw/KELDVisaoFicha.h"

#include "platform/gui/StdCtrls.h"

TfrmVisaoFicha::TfrmVisaoFicha(TComponent* AOwner, KELDHandle AcoplarEm) : TFrmBaseVisaoFicha(AOwner, AcoplarEm) {
  ReadDescription([this] {
    SetName(String(u"frmVisaoFicha"));
    SetCaption(String(u"frmVisaoFicha"));
    SetBounds(509, 206, 472, 243);
    SetColor(clBtnFace);
    SetFontName(String(u"Tahoma"));
    SetFontHeight(-11);
  });
}

bool TfrmVisaoFicha::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  const bool tratado = TFrmBaseVisaoFicha::DoMouseWheel(Shift, WheelDelta, MousePos);
  const int quociente = WheelDelta / 10;  // truncates toward zero: -5 gives 0, a line up
  if (!MemoComFoco()) WMVScroll(quociente < 0 ? SB_LINEDOWN : SB_LINEUP);
  return tratado;
}

// The cast gives null for a control that is not an edit, so only a multi-line edit keeps the
// wheel.
bool TfrmVisaoFicha::MemoComFoco() const {
  const auto* caixa = dynamic_cast<const TCustomEdit*>(ActiveControl());
  return caixa && caixa->MultiLine();
}
