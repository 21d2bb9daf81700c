// Helpers for work that must happen on every path: a guard that runs an action when its scope
// ends, a collector that runs a series of steps to the end even when some fail and raises the
// first failure afterwards, and the walk that tells every listener of a list that way. Plain
// C++, no platform types.
#pragma once

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

// Runs Acao when the scope ends, on every path, unless Soltar was called first. Acao must not
// throw: it runs from a destructor, possibly while an exception propagates.
template <class F>
class TGuardaEscopo {
public:
  explicit TGuardaEscopo(F Acao) : FAcao(std::move(Acao)) {}
  ~TGuardaEscopo() {
    if (FAtiva) FAcao();
  }
  TGuardaEscopo(const TGuardaEscopo&) = delete;
  TGuardaEscopo& operator=(const TGuardaEscopo&) = delete;

  // The action will not run.
  void Soltar() { FAtiva = false; }

private:
  F FAcao;
  bool FAtiva = true;
};

// Runs steps that must all run (telling every listener, putting back every mode) and keeps the
// first failure among them; RelancarPrimeiro raises it once the caller has run them all.
class TPrimeiroErro {
public:
  // Runs Passo; a failure is kept if it is the first, and never escapes here.
  template <class F>
  void Executar(F&& Passo) noexcept {
    try {
      std::forward<F>(Passo)();
    } catch (...) {
      if (!FErro) FErro = std::current_exception();
    }
  }

  bool HouveErro() const { return FErro != nullptr; }

  // Raises the first failure kept, if any, and forgets it.
  void RelancarPrimeiro() {
    if (FErro) std::rethrow_exception(std::exchange(FErro, nullptr));
  }

private:
  std::exception_ptr FErro;
};

// Calls Acao for every listener of Lista as it was at the call, skipping one that a call before
// it took off Lista; every one is called even when an earlier one fails, and the first failure
// is raised afterwards.
template <class T, class F>
void NotificarCadaUm(const std::vector<T*>& Lista, F Acao) {
  TPrimeiroErro erros;
  const std::vector<T*> copia = Lista;
  for (T* ouvinte : copia) {
    if (std::find(Lista.begin(), Lista.end(), ouvinte) != Lista.end()) erros.Executar([&] { Acao(ouvinte); });
  }
  erros.RelancarPrimeiro();
}
