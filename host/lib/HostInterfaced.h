// Reference counting for the host's own boundary objects. The host sees only the boundary
// header, so it has its own small base instead of the module's.
#pragma once

#include "keld/KELDModulo.h"

#include <atomic>
#include <utility>

template <class... Is>
class THostInterfaced : public Is... {
public:
  THostInterfaced() = default;
  THostInterfaced(const THostInterfaced&) = delete;
  THostInterfaced& operator=(const THostInterfaced&) = delete;
  virtual ~THostInterfaced() = default;

  HRESULT KELD_STDCALL QueryInterface(const TGUID& iid, void** Obj) override {
    *Obj = nullptr;
    (void)(Responder<Is>(iid, Obj) || ...);
    if (!*Obj) return E_KELD_NOINTERFACE;
    _AddRef();
    return S_KELD_OK;
  }
  KELDInteger KELD_STDCALL _AddRef() override { return ++FRefCount; }
  KELDInteger KELD_STDCALL _Release() override {
    const KELDInteger restante = --FRefCount;
    if (restante == 0) delete this;
    return restante;
  }
  KELDInteger RefCount() const { return FRefCount.load(); }

private:
  template <class I>
  bool Responder(const TGUID& iid, void** Obj) {
    if (!(iid == I::IID) && !(iid == IInterface::IID)) return false;
    *Obj = static_cast<I*>(this);
    return true;
  }

  std::atomic<KELDInteger> FRefCount{0};
};

// Holds one counted reference to an interface and releases it at the end of its scope.
template <class I>
class TRef {
public:
  TRef() = default;
  explicit TRef(I* adotado) : FPtr(adotado) {}  // takes over a reference the caller holds
  TRef(const TRef& outro) : FPtr(outro.FPtr) { if (FPtr) FPtr->_AddRef(); }
  TRef(TRef&& outro) noexcept : FPtr(outro.FPtr) { outro.FPtr = nullptr; }
  TRef& operator=(TRef outro) noexcept { std::swap(FPtr, outro.FPtr); return *this; }
  ~TRef() { Reset(); }

  static TRef Emprestado(I* ptr) { if (ptr) ptr->_AddRef(); return TRef(ptr); }

  I* get() const { return FPtr; }
  I* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  // The address of the pointer for an out argument; what it held is released first.
  I** Saida() { Reset(); return &FPtr; }
  void Reset() { I* antigo = FPtr; FPtr = nullptr; if (antigo) antigo->_Release(); }
  I* Soltar() { I* p = FPtr; FPtr = nullptr; return p; }

  // QueryInterface for J on this interface; empty when it fails.
  template <class J>
  TRef<J> Como() const {
    TRef<J> resultado;
    if (FPtr && FPtr->QueryInterface(J::IID, reinterpret_cast<void**>(resultado.Saida())) != S_KELD_OK)
      resultado.Reset();
    return resultado;
  }

private:
  I* FPtr = nullptr;
};
