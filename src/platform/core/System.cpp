#include "platform/core/System.h"

#include "platform/core/SysUtils.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

QString TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> nome(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                              std::free);
  QString completo = QString::fromLatin1(status == 0 && nome ? nome.get() : mangled);
  const qsizetype separador = completo.lastIndexOf(QLatin1String("::"));
  return separador < 0 ? completo : completo.mid(separador + 2);
}

void TObject::Free() {
  BeforeDestruction();
  delete this;
}

KELDInteger TInterfacedObject::ReleaseImpl() {
  const KELDInteger restante = --FRefCount;
  if (restante == 0) Free();
  return restante;
}

void TInterfacedObject::AfterConstruction() {
  --FRefCount;
}

void TInterfacedObject::BeforeDestruction() {
  if (FRefCount.load() != 0) throw EInvalidPointer();
}
