// Calls into the module on 32-bit Windows. The module reports a failure as a structured
// exception; this compiler has no __try, so the guard puts a registration record of its own on
// the thread's SEH chain (FS:[0], as the i686 ABI chains them). When an exception reaches it, the
// record's handler unwinds every handler registered above it (the module's own guards and the
// system's frames of a window procedure get their unwind call) and jumps back into the guard,
// which takes the record off the chain and throws EFalhaDoModulo from the host's own frames, so
// that from there on the host unwinds as C++ does.
#include "HostChamada.h"

#include "HostTextoWin32.h"

#include <cstdio>
#include <windows.h>

namespace {

// The module's own failures: parameter 0 the address of the UTF-16 message, parameter 1 = 1 for a
// refusal nobody should see.
constexpr DWORD CodigoFalhaDoModulo = 0xE04B4C44;

struct TRegistroSEH {
  TRegistroSEH* Proximo;
  void* Tratador;
  void* Volta[5];  // __builtin_setjmp's buffer
  EXCEPTION_RECORD Excecao;
};

TRegistroSEH* RegistroAtual() {
  TRegistroSEH* registro;
  asm volatile("movl %%fs:0, %0" : "=r"(registro));
  return registro;
}

void SetRegistroAtual(TRegistroSEH* Registro) {
  asm volatile("movl %0, %%fs:0" : : "r"(Registro) : "memory");
}

extern "C" EXCEPTION_DISPOSITION __cdecl TratarNaGuarda(EXCEPTION_RECORD* Excecao, void* Quadro, CONTEXT*, void*) {
  if (Excecao->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  auto* registro = static_cast<TRegistroSEH*>(Quadro);
  registro->Excecao = *Excecao;
  RtlUnwind(Quadro, nullptr, Excecao, nullptr);
  __builtin_longjmp(registro->Volta, 1);
}

// Runs Corpo with the record on the chain; a C++ exception takes it off on its way out.
__attribute__((noinline)) void ExecutarRegistrado(TRegistroSEH& Registro, TCorpoChamada Corpo, void* Contexto) {
  SetRegistroAtual(&Registro);
  try {
    Corpo(Contexto);
  } catch (...) {
    SetRegistroAtual(Registro.Proximo);
    throw;
  }
  SetRegistroAtual(Registro.Proximo);
}

// False, with the exception, when one was raised inside Corpo.
__attribute__((noinline)) bool ExecutarProtegido(TCorpoChamada Corpo, void* Contexto, EXCEPTION_RECORD& Excecao) {
  TRegistroSEH registro{};
  registro.Proximo = RegistroAtual();
  registro.Tratador = reinterpret_cast<void*>(&TratarNaGuarda);
  if (__builtin_setjmp(registro.Volta)) {
    SetRegistroAtual(registro.Proximo);
    Excecao = registro.Excecao;
    return false;
  }
  ExecutarRegistrado(registro, Corpo, Contexto);
  return true;
}

std::string NomeDaExcecao(DWORD codigo) {
  switch (codigo) {
    case EXCEPTION_ACCESS_VIOLATION: return "acesso inválido à memória";
    case EXCEPTION_STACK_OVERFLOW: return "estouro da pilha";
    case EXCEPTION_INT_DIVIDE_BY_ZERO: return "divisão inteira por zero";
    case EXCEPTION_FLT_DIVIDE_BY_ZERO: return "divisão por zero em ponto flutuante";
    case EXCEPTION_FLT_INVALID_OPERATION: return "operação inválida em ponto flutuante";
    case EXCEPTION_FLT_OVERFLOW: return "estouro em ponto flutuante";
    case EXCEPTION_ILLEGAL_INSTRUCTION: return "instrução inválida";
    default: return {};
  }
}

EFalhaDoModulo Falha(const EXCEPTION_RECORD& excecao) {
  const DWORD codigo = excecao.ExceptionCode;
  if (codigo == CodigoFalhaDoModulo && excecao.NumberParameters >= 2 && excecao.ExceptionInformation[0]) {
    const auto* mensagem = reinterpret_cast<const wchar_t*>(excecao.ExceptionInformation[0]);
    return EFalhaDoModulo(codigo, Utf8(mensagem), excecao.ExceptionInformation[1] == 1);
  }
  char numero[16];
  std::snprintf(numero, sizeof numero, "0x%08lX", static_cast<unsigned long>(codigo));
  const std::string nome = NomeDaExcecao(codigo);
  return EFalhaDoModulo(
      codigo, "o módulo falhou com a exceção " + std::string(numero) + (nome.empty() ? "" : " (" + nome + ")"), false);
}

}  // namespace

void ChamarModuloNativo(TCorpoChamada Corpo, void* Contexto) {
  EXCEPTION_RECORD excecao{};
  if (ExecutarProtegido(Corpo, Contexto, excecao)) return;
  // A floating-point fault stays pending in the x87 status word and would be raised again at the
  // host's next floating-point instruction.
  asm volatile("fnclex");
  throw Falha(excecao);
}
