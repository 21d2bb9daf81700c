// Locks shared between threads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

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

// Something a thread sleeps on until another thread rings it. A sleeper first reads Rings(), then
// looks at whatever it waits for, then sleeps only while nobody has rung since that reading, so a
// ring that comes between the look and the sleep is never missed.
class TWaitSignal {
public:
  using TDeadline = std::optional<std::chrono::steady_clock::time_point>;  // none: no limit

  TWaitSignal() = default;
  TWaitSignal(const TWaitSignal&) = delete;
  TWaitSignal& operator=(const TWaitSignal&) = delete;

  std::uint64_t Rings() const;
  // Any thread: wakes every sleeper.
  void Ring();
  // Sleeps while Rings() is still Seen; false when Deadline passes first.
  bool WaitForRing(std::uint64_t Seen, const TDeadline& Deadline) const;

private:
  mutable std::mutex FLock;
  mutable std::condition_variable FRung;
  std::uint64_t FRings = 0;  // guarded by FLock
};
