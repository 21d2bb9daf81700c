// The root object and the reference-counted interfaced-object base.
#pragma once

#include "keld/KELDInterface.h"
#include "platform/core/Fronteira.h"

#include "platform/core/UnicodeString.h"

#include <atomic>

// Root of the class tree. Objects are freed with Free(), which lets a class refuse (by throwing
// from BeforeDestruction) before anything is torn down.
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  // The class name as declared, without namespaces ("TficTeste").
  virtual String ClassName() const;

  // Runs BeforeDestruction, then deletes the object. Null-safe through FreeAndNil.
  void Free();

protected:
  // Called by Free() before the destructor; throwing refuses the destruction.
  virtual void BeforeDestruction() {}
  // Called by Construct<T>() once the most-derived constructor has finished.
  virtual void AfterConstruction() {}

  template <class T, class... Args>
  friend T* Construct(Args&&... args);
};

// Creates an object and runs its after-construction step, the way the platform creates objects.
template <class T, class... Args>
T* Construct(Args&&... args) {
  T* objeto = new T(std::forward<Args>(args)...);
  try {
    static_cast<TObject*>(objeto)->AfterConstruction();
  } catch (...) {
    delete objeto;
    throw;
  }
  return objeto;
}

// Clears the pointer first, then frees what it pointed to.
template <class T>
void FreeAndNil(T*& objeto) {
  T* antigo = objeto;
  objeto = nullptr;
  if (antigo) antigo->Free();
}

// Reference counting shared by interfaced objects: the count is 1 while the object is being
// built (so references taken and dropped during construction cannot free it) and 0 once
// construction completes; reaching 0 again frees the object; freeing it while counted is refused
// with EInvalidPointer.
class TInterfacedObject : public TObject {
public:
  KELDInteger RefCount() const { return FRefCount.load(); }

protected:
  KELDInteger AddRefImpl() { return ++FRefCount; }
  KELDInteger ReleaseImpl();
  void AfterConstruction() override;
  void BeforeDestruction() override;

private:
  std::atomic<KELDInteger> FRefCount{1};
};

// TInterfacedObject implementing the interfaces Is...: QueryInterface answers each declared IID
// (and IInterface's, with the first) with a counted pointer. _Release, which may free the object,
// serves the host through the boundary's guard.
template <class... Is>
class TInterfacedImpl : public TInterfacedObject, public Is... {
public:
  HRESULT KELD_STDCALL QueryInterface(const TGUID& iid, void** Obj) override {
    *Obj = nullptr;
    if (iid == IInterface::IID) {
      *Obj = static_cast<IInterface*>(static_cast<First*>(this));
    } else {
      ((iid == Is::IID && !*Obj ? void(*Obj = static_cast<Is*>(this)) : void()), ...);
    }
    if (!*Obj) return E_KELD_NOINTERFACE;
    AddRefImpl();
    return S_KELD_OK;
  }
  KELDInteger KELD_STDCALL _AddRef() override { return AddRefImpl(); }
  KELDInteger KELD_STDCALL _Release() override {
    return AtenderHost([this] { return ReleaseImpl(); });
  }

private:
  template <class F, class...>
  struct Head {
    using Type = F;
  };
  using First = typename Head<Is...>::Type;
};
