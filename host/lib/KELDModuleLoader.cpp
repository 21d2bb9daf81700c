#include "KELDModuleLoader.h"

#include "HostArquivos.h"

#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// Why path did not load, naming it at most once: a missing file in words, else the dynamic
// loader's own reason without the path it starts with.
std::string MotivoDoCarregamento(const std::string& path, const char* erroDoLoader) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return DescreverErroDoSistema(errno);
  std::string motivo = erroDoLoader ? erroDoLoader : "erro desconhecido";
  if (motivo.rfind(path + ": ", 0) == 0) motivo.erase(0, path.size() + 2);
  return motivo;
}

}  // namespace

TKELDModuleLoader::TKELDModuleLoader(const std::string& path) {
  FHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FHandle) {
    const char* erro = dlerror();
    throw EModuloNaoCarregado("Não foi possível carregar o módulo \"" + path +
                              "\": " + MotivoDoCarregamento(path, erro));
  }
  FEntryPoint = reinterpret_cast<TEntryPointKELDModulo*>(dlsym(FHandle, KELD_ENTRY_POINT_NAME));
  if (!FEntryPoint) {
    dlclose(FHandle);
    FHandle = nullptr;
    throw EModuloNaoCarregado("\"" + path + "\" não é um módulo KELD: não exporta " KELD_ENTRY_POINT_NAME);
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
