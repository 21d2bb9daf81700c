// Our strings at the Windows API: String holds UTF-16, as the API's wide characters are.
#pragma once

#include "platform/core/UnicodeString.h"

#include <cwchar>

static_assert(sizeof(wchar_t) == sizeof(WideChar), "Windows' wide characters are UTF-16 units");

// The string's NUL-terminated text, valid while the string lives unchanged.
inline const wchar_t* Largo(const String& Texto) {
  return reinterpret_cast<const wchar_t*>(Texto.c_str());
}

// A NUL-terminated wide text of the API as a string (null: the empty string).
inline String DeLargo(const wchar_t* Texto) {
  return String(reinterpret_cast<const WideChar*>(Texto));
}
