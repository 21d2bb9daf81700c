#include "platform/win32/core/SEHWin32.h"

namespace {

// The i686 registration record (its first two fields are the system's), with what the handler
// needs to bring the exception back to the guard.
struct TRegistroSEH {
  TRegistroSEH* Anterior;
  void* Tratador;
  void* Volta[5];  // __builtin_setjmp's buffer; unlike the C library's, it leaves the chain alone
  EXCEPTION_RECORD* Copia;
};

TRegistroSEH* RegistroAtual() {
  TRegistroSEH* registro;
  asm volatile("movl %%fs:0, %0" : "=r"(registro));
  return registro;
}

void PorRegistro(TRegistroSEH* Registro) {
  asm volatile("movl %0, %%fs:0" : : "r"(Registro) : "memory");
}

extern "C" EXCEPTION_DISPOSITION __cdecl TratarNaGuardaDoModulo(EXCEPTION_RECORD* Excecao, void* Quadro, CONTEXT*,
                                                                void*) {
  if (Excecao->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  auto* registro = static_cast<TRegistroSEH*>(Quadro);
  *registro->Copia = *Excecao;
  RtlUnwind(Quadro, nullptr, Excecao, nullptr);  // the records registered inside ours
  __builtin_longjmp(registro->Volta, 1);
}

// Runs Corpo with the record on the chain; a C++ exception takes it off on its way out.
__attribute__((noinline)) void ExecutarRegistrado(TRegistroSEH& Registro, void (*Corpo)(void*), void* Contexto) {
  PorRegistro(&Registro);
  try {
    Corpo(Contexto);
  } catch (...) {
    PorRegistro(Registro.Anterior);
    throw;
  }
  PorRegistro(Registro.Anterior);
}

}  // namespace

__attribute__((noinline)) bool ChamarSobSEH(void (*Corpo)(void*), void* Contexto, EXCEPTION_RECORD& Registro) {
  TRegistroSEH registro{};
  registro.Anterior = RegistroAtual();
  registro.Tratador = reinterpret_cast<void*>(&TratarNaGuardaDoModulo);
  registro.Copia = &Registro;
  if (__builtin_setjmp(registro.Volta)) {
    PorRegistro(registro.Anterior);
    return false;
  }
  ExecutarRegistrado(registro, Corpo, Contexto);
  return true;
}
