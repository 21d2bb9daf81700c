// The module's floating-point modes for code that the system calls directly, outside any call of
// the host's: window procedures, which a host dispatches from its own message loop and may run
// with floating-point exceptions unmasked.
#pragma once

#include "platform/core/Fronteira.h"

// Runs Corpo(Contexto) with the module's modes, and the caller's back on every way out (a C++
// exception passes on as it is, after the modes are back).
void ExecutarComModosDoModulo(void (*Corpo)(void*), void* Contexto);

// ExecutarComModosDoModulo for a callable.
template <class F>
void ComModosDoModulo(F&& Corpo) {
  ExecutarNaFronteira(&ExecutarComModosDoModulo, Corpo);
}
