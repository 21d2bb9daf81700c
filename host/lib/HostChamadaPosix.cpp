// Calls into the module on Linux: the module's C++ exceptions reach the host as they are.
#include "HostChamada.h"

void ChamarModuloNativo(TCorpoChamada Corpo, void* Contexto) {
  Corpo(Contexto);
}
