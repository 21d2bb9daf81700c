// The borderless view form that every concrete sheet view derives from: its stored
// description ("frmVisaoFicha") and the mouse wheel turned into one-line vertical scrolling of
// the whole view.
#pragma once

#include "sheetfw/KELDBaseVisaoFicha.h"

class TfrmVisaoFicha : public TFrmBaseVisaoFicha {
public:
  TfrmVisaoFicha(TComponent* AOwner, KELDHandle AcoplarEm);

  // The default handling first; then, unless a memo has the focus, one scroll request per
  // wheel event: a line down for a negative WheelDelta / 10, a line up otherwise. Returns
  // what the default handling returned.
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;

private:
  bool MemoComFoco() const;
};
