/*
 * Ties a module library's handle and its entry point to one object, which either gets both or
 * throws.
 */
#include "KELDModuleLoader.h"

TKELDModuleLoader::TKELDModuleLoader(const std::string& path) {
  std::string motivo;
  FHandle = CarregarBiblioteca(path, motivo);
  if (!FHandle) throw EModuloNaoCarregado("Não foi possível carregar o módulo \"" + path + "\": " + motivo);
  FEntryPoint = reinterpret_cast<TEntryPointKELDModulo*>(ProcurarNaBiblioteca(FHandle, KELD_ENTRY_POINT_NAME));
  if (!FEntryPoint) {
    // A constructor that throws gets no destructor call, so the library is released here.
    Descarregar();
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
  // Both members are cleared before the release, so a second call, such as the destructor's, does
  // nothing.
  FEntryPoint = nullptr;
  void* handle = FHandle;
  FHandle = nullptr;
  if (handle) LiberarBiblioteca(handle);
}
