// Structured exceptions for code that GCC builds for 32-bit Windows, which has no __try: a
// registration record on the stack, chained from FS:[0] as the system expects.
#pragma once

#include <windows.h>

// Runs Corpo(Contexto) under a registration record of its own. False when a structured exception
// was raised inside: Registro then holds a copy of it, the records registered inside have had
// their unwind call, and the stack is back here. C++ frames between are left without running
// their destructors, so Corpo must own nothing that needs one; a C++ exception that Corpo throws
// passes on as it is, with the record taken off first.
bool ChamarSobSEH(void (*Corpo)(void*), void* Contexto, EXCEPTION_RECORD& Registro);
