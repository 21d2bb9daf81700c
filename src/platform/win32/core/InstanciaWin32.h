// The module (the DLL, or the program it is linked into) that holds this code, for what must go
// with it: window classes registered under its instance.
#pragma once

#include <windows.h>

// Takes no reference on the module.
inline HINSTANCE EstaInstancia() {
  HMODULE modulo = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&EstaInstancia), &modulo);
  return modulo;
}
