// The calling thread's message loop, for tests of what runs from it (message windows, posted
// calls). Each backend's test program defines ProcessarMensagens.
#pragma once

#include <chrono>
#include <thread>

// Handles what waits in the calling thread's message loop, then returns.
void ProcessarMensagens();

// Runs the loop until Condicao() holds; false when Limite passes first.
template <class F>
bool ProcessarAte(F Condicao, std::chrono::milliseconds Limite = std::chrono::seconds(20)) {
  const auto fim = std::chrono::steady_clock::now() + Limite;
  while (!Condicao()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    ProcessarMensagens();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs the loop for a while, to show that nothing more arrives.
inline void ProcessarPor(std::chrono::milliseconds Duracao) {
  ProcessarAte([] { return false; }, Duracao);
}
