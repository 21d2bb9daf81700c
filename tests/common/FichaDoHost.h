// Sheets as the host holds them: made by their class, counted, and freed with the host's last
// reference.
#pragma once

#include "sheetfw/KELDPluginFicha.h"

#include "keld/KELDRef.h"

// A new sheet of class T with the host's one reference, as CriarFicha hands it out; ficha is the
// sheet itself, valid while the reference lives.
template <class T>
TRef<IKELDFicha> NovaFicha(T*& ficha) {
  ficha = static_cast<T*>(CriarFichaDaClasse<T>(nullptr));
  ficha->_AddRef();
  return TRef<IKELDFicha>(static_cast<IKELDFicha*>(ficha));
}

// A sheet of class T held for a scope.
template <class T>
struct TFichaDoHost {
  T* F = nullptr;
  TRef<IKELDFicha> Referencia = NovaFicha(F);  // after F, which it sets
};
