// The shared library's load and unload hooks.
#include "library/KELDBiblioteca.h"

namespace {

struct TCicloBiblioteca {
  TCicloBiblioteca() { IniciarBiblioteca(); }
  ~TCicloBiblioteca() { FinalizarBiblioteca(); }
};

const TCicloBiblioteca Ciclo;

}  // namespace
