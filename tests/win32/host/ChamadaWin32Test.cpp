// The guard around calls into a module on Windows: a structured exception raised inside comes
// back as EFalhaDoModulo, and the thread is left as sound as before (its SEH chain, its x87).
#include "HostChamada.h"

#include <float.h>
#include <gtest/gtest.h>
#include <windows.h>

namespace {

constexpr DWORD CodigoFalhaDoModulo = 0xE04B4C44;

[[noreturn]] void LevantarComoOModulo(const wchar_t* mensagem, bool silenciosa) {
  const ULONG_PTR parametros[2] = {reinterpret_cast<ULONG_PTR>(mensagem), silenciosa ? 1u : 0u};
  RaiseException(CodigoFalhaDoModulo, EXCEPTION_NONCONTINUABLE, 2, parametros);
  std::abort();
}

void* CadeiaDoThread() {
  void* registro;
  asm volatile("movl %%fs:0, %0" : "=r"(registro));
  return registro;
}

template <class F>
std::string FalhaDe(F corpo, bool* silenciosa = nullptr, std::uint32_t* codigo = nullptr) {
  try {
    ChamarModulo(corpo);
  } catch (const EFalhaDoModulo& e) {
    if (silenciosa) *silenciosa = e.Silenciosa();
    if (codigo) *codigo = e.Codigo();
    return e.what();
  }
  return "<no failure>";
}

TEST(ChamarModuloWin32, TheModulesFailureComesBackWithItsMessageAndWhetherItIsSilent) {
  struct TCaso {
    const wchar_t* Mensagem;
    bool Silenciosa;
    std::string Utf8;
  };
  const TCaso casos[] = {
      {L"a ficha falsa recusou o arquivo", false, "a ficha falsa recusou o arquivo"},
      {L"Não há espaço: €", false, "Não há espaço: €"},
      {L"recusado", true, "recusado"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Utf8);
    bool silenciosa = !caso.Silenciosa;
    std::uint32_t codigo = 0;
    EXPECT_EQ(FalhaDe([&] { LevantarComoOModulo(caso.Mensagem, caso.Silenciosa); }, &silenciosa, &codigo), caso.Utf8);
    EXPECT_EQ(silenciosa, caso.Silenciosa);
    EXPECT_EQ(codigo, CodigoFalhaDoModulo);
  }
}

TEST(ChamarModuloWin32, AFaultInsideTheModuleIsNamedByItsCode) {
  EXPECT_EQ(FalhaDe([] { *static_cast<volatile int*>(nullptr) = 1; }),
            "o módulo falhou com a exceção 0xC0000005 (acesso inválido à memória)");
  EXPECT_EQ(FalhaDe([] { RaiseException(0xE0000001, 0, 0, nullptr); }), "o módulo falhou com a exceção 0xE0000001");
  // A module's code without its message is a fault like any other.
  EXPECT_EQ(FalhaDe([] { RaiseException(CodigoFalhaDoModulo, EXCEPTION_NONCONTINUABLE, 0, nullptr); }),
            "o módulo falhou com a exceção 0xE04B4C44");
}

TEST(ChamarModuloWin32, ResultsAndTheHostsOwnExceptionsPassThroughAndTheChainIsAsBefore) {
  void* const antes = CadeiaDoThread();
  EXPECT_EQ(ChamarModulo([] { return 42; }), 42);
  EXPECT_EQ(CadeiaDoThread(), antes);
  EXPECT_THROW(ChamarModulo([] { throw std::out_of_range("do host"); }), std::out_of_range);
  EXPECT_EQ(CadeiaDoThread(), antes);
  for (int i = 0; i < 10000; ++i) FalhaDe([] { LevantarComoOModulo(L"de novo", false); });
  EXPECT_EQ(CadeiaDoThread(), antes);
  // A guard inside a guard: the inner one answers, the outer one sees nothing.
  EXPECT_EQ(ChamarModulo([] { return FalhaDe([] { LevantarComoOModulo(L"dentro", false); }); }), "dentro");
  EXPECT_EQ(CadeiaDoThread(), antes);
}

TEST(ChamarModuloWin32, AFloatingPointFaultIsNotLeftPendingForTheHost) {
  const unsigned int modos = _controlfp(0, 0);
  _controlfp(_MCW_EM & ~_EM_ZERODIVIDE, _MCW_EM);  // a host that wants to hear of divisions by zero
  volatile double zero = 0;
  const std::string falha = FalhaDe([&] {
    volatile double infinito = 1 / zero;
    (void)infinito;
  });
  // A fault left pending would be raised again by the next x87 instruction that waits: here.
  _controlfp(modos, _MCW_EM);
  EXPECT_EQ(falha.rfind("o módulo falhou com a exceção 0xC000008E", 0), 0u) << falha;
  volatile double um = 1;
  EXPECT_EQ(um / 4, 0.25);
}

}  // namespace
