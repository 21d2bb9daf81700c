/*
 * Keeps the handle only for reading; AcoplarVisao docks with its own argument.
 */
#include "sheetfw/KELDBaseVisaoFicha.h"

TFrmBaseVisaoFicha::TFrmBaseVisaoFicha(TComponent* AOwner, KELDHandle AcoplarEm)
    : TForm(AOwner), FAcoplarEm(AcoplarEm) {}
