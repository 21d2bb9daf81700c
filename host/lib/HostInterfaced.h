// Reference counting for the host's own boundary objects. The host sees only the boundary
// header, so it has its own small base instead of the module's.
#pragma once

#include "keld/KELDModulo.h"
#include "keld/KELDRef.h"  // TRef, for every user of this header

#include <atomic>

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
