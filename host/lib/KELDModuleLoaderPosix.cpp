// Module libraries on Linux: the dynamic loader.
#include "KELDModuleLoader.h"

#include "HostArquivos.h"

#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>

void* CarregarBiblioteca(const std::string& Caminho, std::string& Motivo) {
  void* handle = dlopen(Caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle) return handle;
  const char* erroDoLoader = dlerror();
  // A missing file in words, else the loader's own reason without the path it starts with.
  struct stat info {};
  if (::stat(Caminho.c_str(), &info) != 0) {
    Motivo = DescreverErroDoSistema(errno);
    return nullptr;
  }
  Motivo = erroDoLoader ? erroDoLoader : "erro desconhecido";
  if (Motivo.rfind(Caminho + ": ", 0) == 0) Motivo.erase(0, Caminho.size() + 2);
  return nullptr;
}

void* ProcurarNaBiblioteca(void* Biblioteca, const char* Nome) {
  return dlsym(Biblioteca, Nome);
}

void LiberarBiblioteca(void* Biblioteca) {
  dlclose(Biblioteca);
}

bool BibliotecaCarregada(const std::string& Caminho) {
  void* handle = dlopen(Caminho.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}
