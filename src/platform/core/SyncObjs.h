// Locks shared between threads.
#pragma once

#include <mutex>

// A re-entrant lock: the thread that holds it may take it again, and must release it as often.
class TCriticalSection {
public:
  TCriticalSection() = default;
  TCriticalSection(const TCriticalSection&) = delete;
  TCriticalSection& operator=(const TCriticalSection&) = delete;

  void Acquire() { FMutex.lock(); }
  void Release() { FMutex.unlock(); }
  void Enter() { Acquire(); }
  void Leave() { Release(); }
  bool TryEnter() { return FMutex.try_lock(); }

private:
  std::recursive_mutex FMutex;
};

// Holds a critical section for its own lifetime.
class TCriticalSectionGuard {
public:
  explicit TCriticalSectionGuard(TCriticalSection& Secao) : FSecao(Secao) { FSecao.Acquire(); }
  ~TCriticalSectionGuard() { FSecao.Release(); }
  TCriticalSectionGuard(const TCriticalSectionGuard&) = delete;
  TCriticalSectionGuard& operator=(const TCriticalSectionGuard&) = delete;

private:
  TCriticalSection& FSecao;
};
