// The library's start-up and shut-down sequence: the one place that runs each unit's start-up
// step, in dependency order, when the library is loaded, and the counterparts in reverse order
// when it is unloaded. Static initialisers of other files do no work of their own.
#pragma once

#include <vector>

struct TPassoBiblioteca {
  const char* Unidade;
  void (*Iniciar)();    // may be null
  void (*Finalizar)();  // may be null
};

// The steps in start-up order.
const std::vector<TPassoBiblioteca>& PassosBiblioteca();

// Runs every start-up step once; a second call does nothing until FinalizarBiblioteca.
void IniciarBiblioteca();
// Runs the shut-down steps of the started units in reverse order. An error in one step does not
// stop the others; a shut-down has no caller to report to.
void FinalizarBiblioteca();
