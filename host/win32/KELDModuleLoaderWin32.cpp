// Module libraries on Windows: LoadLibrary, with the loader's own error boxes switched off so
// that a failure comes back as a reason instead of a dialog.
#include "KELDModuleLoader.h"

#include "HostTextoWin32.h"

#include <windows.h>

void* CarregarBiblioteca(const std::string& Caminho, std::string& Motivo) {
  const std::wstring caminho = Utf16(Caminho);
  const UINT modoAnterior = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  HMODULE biblioteca = LoadLibraryW(caminho.c_str());
  const DWORD erro = biblioteca ? 0 : GetLastError();
  SetErrorMode(modoAnterior);
  if (biblioteca) return biblioteca;
  // A missing file in words; a file that is there names what else failed.
  const bool existe = GetFileAttributesW(caminho.c_str()) != INVALID_FILE_ATTRIBUTES;
  Motivo = existe ? DescreverErroDoWindows(erro) : DescreverErroDoWindows(ERROR_FILE_NOT_FOUND);
  return nullptr;
}

void* ProcurarNaBiblioteca(void* Biblioteca, const char* Nome) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(Biblioteca), Nome));
}

void LiberarBiblioteca(void* Biblioteca) {
  FreeLibrary(static_cast<HMODULE>(Biblioteca));
}

bool BibliotecaCarregada(const std::string& Caminho) {
  return GetModuleHandleW(Utf16(Caminho).c_str()) != nullptr;
}
