#include "platform/win32/core/SEHWin32.h"

#include <csetjmp>

namespace {

// The i686 registration record (its first two fields are the system's), with what the handler
// needs to bring the exception back to the guard.
struct TRegistroSEH {
  TRegistroSEH* Anterior;
  void* Tratador;
  std::jmp_buf* Volta;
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

extern "C" EXCEPTION_DISPOSITION __cdecl TratarNaGuarda(EXCEPTION_RECORD* Excecao, void* Quadro, CONTEXT*, void*) {
  if (Excecao->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) return ExceptionContinueSearch;
  auto* registro = static_cast<TRegistroSEH*>(Quadro);
  *registro->Copia = *Excecao;
  RtlUnwind(Quadro, nullptr, Excecao, nullptr);  // the records registered inside ours
  std::longjmp(*registro->Volta, 1);
}

}  // namespace

bool ChamarSobSEH(void (*Corpo)(void*), void* Contexto, EXCEPTION_RECORD& Registro) {
  TRegistroSEH registro{};
  std::jmp_buf volta;
  registro.Volta = &volta;
  registro.Copia = &Registro;
  if (setjmp(volta)) {
    PorRegistro(RegistroAtual()->Anterior);  // the unwind left ours on top
    return false;
  }
  registro.Anterior = RegistroAtual();
  registro.Tratador = reinterpret_cast<void*>(&TratarNaGuarda);
  PorRegistro(&registro);
  try {
    Corpo(Contexto);
  } catch (...) {
    PorRegistro(registro.Anterior);
    throw;
  }
  PorRegistro(registro.Anterior);
  return true;
}
