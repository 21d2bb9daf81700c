// A counted reference to a boundary interface, for hosts and the module alike: it holds one
// reference and gives it back when it goes, so that no caller pairs _AddRef and _Release by hand.
// Header-only; it needs nothing but the boundary's IInterface.
#pragma once

#include "keld/KELDInterface.h"

#include <utility>

template <class I>
class TRef {
public:
  TRef() = default;
  explicit TRef(I* adotado) : FPtr(adotado) {}  // takes over a reference the caller holds
  TRef(const TRef& outro) : FPtr(outro.FPtr) {
    if (FPtr) FPtr->_AddRef();
  }
  TRef(TRef&& outro) noexcept : FPtr(outro.FPtr) { outro.FPtr = nullptr; }
  // The new reference is taken before the old one is given back, so assigning a holder of the
  // same object never frees it in between.
  TRef& operator=(TRef outro) noexcept {
    std::swap(FPtr, outro.FPtr);
    return *this;
  }
  ~TRef() { Reset(); }

  // Takes a reference of its own on a pointer the caller only lends.
  static TRef Emprestado(I* ptr) {
    if (ptr) ptr->_AddRef();
    return TRef(ptr);
  }

  I* get() const { return FPtr; }
  I* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  // The address of the pointer for an out argument; what it held is released first.
  I** Saida() {
    Reset();
    return &FPtr;
  }
  // Empties the holder before releasing, so the release never sees it still set.
  void Reset() {
    I* antigo = FPtr;
    FPtr = nullptr;
    if (antigo) antigo->_Release();
  }
  // Hands the reference over to the caller, who must give it back.
  I* Soltar() {
    I* p = FPtr;
    FPtr = nullptr;
    return p;
  }

  // QueryInterface for J on this interface; empty when it fails.
  template <class J>
  TRef<J> Como() const;

private:
  I* FPtr = nullptr;
};

// QueryInterface for J on Ptr (null gives empty); empty when it fails. A failed query hands
// over no reference, so whatever it left in its out argument is dropped, not released.
template <class J, class I>
TRef<J> ConsultarInterface(I* Ptr) {
  TRef<J> resultado;
  if (Ptr && Ptr->QueryInterface(J::IID, reinterpret_cast<void**>(resultado.Saida())) != S_KELD_OK) resultado.Soltar();
  return resultado;
}

template <class I>
template <class J>
TRef<J> TRef<I>::Como() const {
  return ConsultarInterface<J>(FPtr);
}
