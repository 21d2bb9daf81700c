// The shared library's load and unload hooks. On Windows both run inside the DLL's entry point,
// under the loader lock.
#include "library/KELDBiblioteca.h"
#include "platform/core/Threads.h"

namespace {

struct TCicloBiblioteca {
  TCicloBiblioteca() { IniciarBiblioteca(); }
  ~TCicloBiblioteca() {
    const TLibraryUnloadScope descarga;
    FinalizarBiblioteca();
  }
};

const TCicloBiblioteca Ciclo;

}  // namespace
