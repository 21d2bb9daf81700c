// Loads a module library by path and hands out its module object.
#pragma once

#include "HostInterfaced.h"

#include <stdexcept>
#include <string>

class EModuloNaoCarregado : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TKELDModuleLoader {
public:
  TKELDModuleLoader() = default;
  // Loads the library at path and resolves its entry point; throws EModuloNaoCarregado with the
  // loader's reason when either fails.
  explicit TKELDModuleLoader(const std::string& path);
  TKELDModuleLoader(const TKELDModuleLoader&) = delete;
  TKELDModuleLoader& operator=(const TKELDModuleLoader&) = delete;
  // Unloads the library; every interface obtained from it must have been released.
  ~TKELDModuleLoader();

  // Calls the entry point: the module object with one reference, or empty.
  TRef<IKELDModulo> Modulo() const;
  void* Handle() const { return FHandle; }
  void Descarregar();

private:
  void* FHandle = nullptr;
  TEntryPointKELDModulo* FEntryPoint = nullptr;
};

// The platform's loader (KELDModuleLoaderPosix.cpp; host/win32/KELDModuleLoaderWin32.cpp).
// Caminho is UTF-8. CarregarBiblioteca returns null and says why in Motivo, naming the file at
// most once, when the library does not load.
void* CarregarBiblioteca(const std::string& Caminho, std::string& Motivo);
// The export Nome, or null.
void* ProcurarNaBiblioteca(void* Biblioteca, const char* Nome);
void LiberarBiblioteca(void* Biblioteca);
// Whether the library at Caminho is mapped into the process now (loaded and not yet unloaded).
bool BibliotecaCarregada(const std::string& Caminho);
