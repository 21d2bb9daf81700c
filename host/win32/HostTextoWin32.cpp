/*
 * Converts text between UTF-8 and the UTF-16 of the Windows calls, and words Windows error codes
 * for the user. An error with an errno equivalent is described by DescreverErroDoSistema, and only
 * the remaining ones get a text of their own here.
 */
#include "HostTextoWin32.h"

#include "HostArquivos.h"

#include <cerrno>
#include <windows.h>

namespace {

// The errno value that names the same reason, or 0.
int ErrnoDoWindows(DWORD erro) {
  switch (erro) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_FILE_TOO_LARGE: return EFBIG;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE: return EIO;
    case ERROR_FILENAME_EXCED_RANGE: return ENAMETOOLONG;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EBUSY;
    case ERROR_NOT_READY:
    case ERROR_DEV_NOT_EXIST: return ENODEV;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA: return EPIPE;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_DIRECTORY: return ENOTDIR;
    default: return 0;
  }
}

}  // namespace

std::wstring Utf16(std::string_view Utf8) {
  // The system call treats a length of zero as an error, so empty text is answered before it.
  if (Utf8.empty()) return {};
  const int tamanho = static_cast<int>(Utf8.size());
  // The first call only measures and the second fills. With an explicit length no terminator is
  // counted: "ção" is 5 bytes and gives 3 units. Malformed bytes do not make the call fail with
  // these flags.
  const int n = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), tamanho, nullptr, 0);
  std::wstring resultado(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), tamanho, resultado.data(), n);
  return resultado;
}

std::string Utf8(std::wstring_view Utf16) {
  if (Utf16.empty()) return {};
  const int tamanho = static_cast<int>(Utf16.size());
  const int n = WideCharToMultiByte(CP_UTF8, 0, Utf16.data(), tamanho, nullptr, 0, nullptr, nullptr);
  std::string resultado(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Utf16.data(), tamanho, resultado.data(), n, nullptr, nullptr);
  return resultado;
}

// A code known to neither table keeps its number, so 1234 gives "erro 1234 do Windows".
std::string DescreverErroDoWindows(unsigned long Erro) {
  if (const int equivalente = ErrnoDoWindows(Erro)) return DescreverErroDoSistema(equivalente);
  switch (Erro) {
    case ERROR_MOD_NOT_FOUND: return "falta uma DLL de que a biblioteca precisa";
    case ERROR_BAD_EXE_FORMAT: return "não é uma biblioteca para Windows de 32 bits";
    case ERROR_DLL_INIT_FAILED: return "a biblioteca falhou ao iniciar";
    case ERROR_PROC_NOT_FOUND: return "falta uma função de que a biblioteca precisa";
    case ERROR_INVALID_NAME: return "o nome não é válido";
    default: return "erro " + std::to_string(Erro) + " do Windows";
  }
}
