// The base of every sheet view: a form built with its owner (the sheet) and the host window
// it is meant for. Views are made through a class reference, so that a concrete view's own
// construction (its stored description) runs.
#pragma once

#include "platform/gui/Forms.h"

class TFrmBaseVisaoFicha : public TForm {
public:
  TFrmBaseVisaoFicha(TComponent* AOwner, KELDHandle AcoplarEm);

  // The host window given at construction; the docking itself happens later, by the sheet.
  KELDHandle AcoplarEm() const { return FAcoplarEm; }

private:
  KELDHandle FAcoplarEm;
};

// A class reference to TFrmBaseVisaoFicha or a descendant: makes a view of that class.
using TFrmBaseVisaoFichaClass = TFrmBaseVisaoFicha* (*)(TComponent* AOwner, KELDHandle AcoplarEm);

template <class TVisao>
TFrmBaseVisaoFicha* CriarVisao(TComponent* AOwner, KELDHandle AcoplarEm) {
  return Construct<TVisao>(AOwner, AcoplarEm);
}

// The class reference of TVisao.
template <class TVisao>
constexpr TFrmBaseVisaoFichaClass ClasseVisao() {
  return &CriarVisao<TVisao>;
}
