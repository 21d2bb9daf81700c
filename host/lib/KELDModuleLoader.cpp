#include "KELDModuleLoader.h"

#include <dlfcn.h>

TKELDModuleLoader::TKELDModuleLoader(const std::string& path) {
  FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    const char* motivo = dlerror();
    throw EModuloNaoCarregado("cannot load module '" + path + "': " + (motivo ? motivo : "unknown error"));
  }
  FEntryPoint = reinterpret_cast<TEntryPointKELDModulo*>(dlsym(FHandle, KELD_ENTRY_POINT_NAME));
  if (!FEntryPoint) {
    dlclose(FHandle);
    FHandle = nullptr;
    throw EModuloNaoCarregado("'" + path + "' is not a KELD module: it does not export " KELD_ENTRY_POINT_NAME);
  }
}

TKELDModuleLoader::~TKELDModuleLoader() {
  Descarregar();
}

TRef<IKELDModulo> TKELDModuleLoader::Modulo() const {
  TRef<IKELDModulo> modulo;
  if (FEntryPoint) FEntryPoint(modulo.Saida());
  return modulo;
}

void TKELDModuleLoader::Descarregar() {
  FEntryPoint = nullptr;
  void* handle = FHandle;
  FHandle = nullptr;
  if (handle) dlclose(handle);
}
