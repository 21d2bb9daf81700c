// COM on Windows for the backend's parts: a reference held and given back, and COM started on
// the calling thread for as long as a piece of work needs it.
#pragma once

#include <objbase.h>

// One COM reference, given back when it goes.
template <class I>
class TCom {
public:
  TCom() = default;
  ~TCom() { Soltar(); }
  TCom(const TCom&) = delete;
  TCom& operator=(const TCom&) = delete;

  I* operator->() const { return FPtr; }
  I* Get() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  // Where a call puts a new reference; the one held before is given back first.
  I** Saida() { return Soltar(), &FPtr; }
  void** SaidaVoid() { return reinterpret_cast<void**>(Saida()); }
  void Soltar() {
    if (FPtr) FPtr->Release();
    FPtr = nullptr;
  }

private:
  I* FPtr = nullptr;
};

// COM on the calling thread while this lives, in the apartment Modelo names (COINIT_...). A
// thread that already chose another apartment keeps it: the callers work in either.
class TComNaThread {
public:
  explicit TComNaThread(DWORD Modelo) : FIniciou(SUCCEEDED(CoInitializeEx(nullptr, Modelo))) {}
  ~TComNaThread() {
    if (FIniciou) CoUninitialize();
  }
  TComNaThread(const TComNaThread&) = delete;
  TComNaThread& operator=(const TComNaThread&) = delete;

private:
  const bool FIniciou;
};
