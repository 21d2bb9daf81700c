// The boundary on Linux: the host is C++ on the same runtime, so the guards only say whose code
// runs; exceptions cross in both directions as they are.
#include "platform/core/Fronteira.h"

void AtenderHostNativo(TCorpoFronteira Corpo, void* Contexto) {
  const TLadoNaFronteira lado(TLadoFronteira::lfModulo);
  Corpo(Contexto);
}

void ChamarHostNativo(TCorpoFronteira Corpo, void* Contexto) {
  const TLadoNaFronteira lado(TLadoFronteira::lfHost);
  Corpo(Contexto);
}

void ChamarHostAoDestruirNativo(TCorpoFronteira Corpo, void* Contexto) {
  ChamarHostNativo(Corpo, Contexto);
}
