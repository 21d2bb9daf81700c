/*
 * Holds one DLL for the object's lifetime: the constructor loads it, the lookups search its
 * exports, and the destructor frees it.
 */
#include "BibliotecaWin32.h"

#include <windows.h>

TBibliotecaWin32::TBibliotecaWin32(const wchar_t* Nome) : FHandle(LoadLibraryW(Nome)) {
  // Read at once, before another system call can replace the code.
  if (!FHandle) FErro = GetLastError();
}

TBibliotecaWin32::~TBibliotecaWin32() {
  if (FHandle) FreeLibrary(static_cast<HMODULE>(FHandle));
}

TBibliotecaWin32::TFuncao TBibliotecaWin32::Procurar(const char* Nome) const {
  return reinterpret_cast<TFuncao>(GetProcAddress(static_cast<HMODULE>(FHandle), Nome));
}

TBibliotecaWin32::TFuncao TBibliotecaWin32::ProcurarOrdinal(unsigned short Ordinal) const {
  return reinterpret_cast<TFuncao>(GetProcAddress(static_cast<HMODULE>(FHandle), MAKEINTRESOURCEA(Ordinal)));
}
