/*
 * Names objects from their runtime type and gates their destruction: Free runs BeforeDestruction
 * first, so an exception there leaves the object intact.
 */
#include "platform/core/System.h"

#include "platform/core/SysUtils.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

String TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                              std::free);
  const String completo = String::FromLatin1(status == 0 && nome ? nome.get() : mangled);
  const NativeInt separador = completo.LastIndexOf(String(u"::"));
  return separador < 0 ? completo : completo.Mid(separador + 2);
}

void TObject::Free() {
  BeforeDestruction();
  delete this;
}

KELDInteger TInterfacedObject::ReleaseImpl() {
  // Kept in a local, since the object is gone once Free returns.
  const KELDInteger restante = --FRefCount;
  if (restante == 0) Free();
  return restante;
}

void TInterfacedObject::AfterConstruction() {
  // Not ReleaseImpl, which would free the new object on reaching 0.
  --FRefCount;
}

void TInterfacedObject::BeforeDestruction() {
  if (FRefCount.load() != 0) throw EInvalidPointer();
}
