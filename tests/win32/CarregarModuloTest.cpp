// A host's first steps with a module DLL: load it, find the entry point by name and by ordinal,
// call it in the standard-call form.
#include "BibliotecaWin32.h"
#include "keld/KELDModulo.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr const wchar_t* kSonda = L"ModuloSonda.dll";  // built beside this program

TEST(CarregarModulo, FindsTheEntryPointByItsPlainNameAndByOrdinalOne) {
  const TBibliotecaWin32 dll(kSonda);
  ASSERT_TRUE(dll.Carregada()) << "LoadLibrary: error " << dll.ErroAoCarregar();
  const auto porNome = dll.Procurar(KELD_ENTRY_POINT_NAME);
  ASSERT_NE(porNome, nullptr);
  EXPECT_EQ(dll.ProcurarOrdinal(1), porNome);
  EXPECT_EQ(dll.Procurar("EntryPointKELDModulo@4"), nullptr);
  EXPECT_EQ(dll.ProcurarOrdinal(2), nullptr);
}

TEST(CarregarModulo, TheEntryPointRemovesItsArgumentFromTheStack) {
  const TBibliotecaWin32 dll(kSonda);
  auto* entrada = reinterpret_cast<TEntryPointKELDModulo*>(dll.Procurar(KELD_ENTRY_POINT_NAME));
  ASSERT_NE(entrada, nullptr);
  IKELDModulo* modulo = reinterpret_cast<IKELDModulo*>(std::uintptr_t{0x1234});
  std::uintptr_t antes = 0, depois = 0;
  // A callee that left its argument behind would leave the stack pointer 4 bytes off.
  asm volatile("movl %%esp, %0" : "=r"(antes) : : "memory");
  entrada(&modulo);
  asm volatile("movl %%esp, %0" : "=r"(depois) : : "memory");
  EXPECT_EQ(depois, antes);
  EXPECT_EQ(modulo, nullptr);
}

}  // namespace
