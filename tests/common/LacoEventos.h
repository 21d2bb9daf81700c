// Helpers for tests that need the calling thread's Qt event loop to run.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <thread>

// Runs the event loop until Condicao() holds; false when Limite passes first.
template <class F>
bool ProcessarAte(F Condicao, std::chrono::milliseconds Limite = std::chrono::seconds(20)) {
  const auto fim = std::chrono::steady_clock::now() + Limite;
  while (!Condicao()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Runs the event loop for a while, to show that nothing more arrives.
inline void ProcessarPor(std::chrono::milliseconds Duracao) {
  ProcessarAte([] { return false; }, Duracao);
}
