#include "platform/core/Threads.h"

#include "platform/core/MessageWindows.h"
#include "platform/core/SyncObjs.h"
#include "platform/core/ThreadsPeer.h"

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

// The thread object whose Execute runs on the calling thread, if any.
thread_local const TThread* ThreadAtual = nullptr;

using TPrazo = std::optional<std::chrono::steady_clock::time_point>;

TPrazo PrazoDe(std::chrono::milliseconds Timeout) {
  return std::chrono::steady_clock::now() + std::max(Timeout, std::chrono::milliseconds(0));
}

}  // namespace

struct TThreadHandle::TState {
  std::mutex Lock;
  bool Finished = false;                              // guarded by Lock
  std::unique_ptr<INativeThread> Thread;              // guarded by Lock; joined by the first waiter that sees Finished
  std::vector<std::shared_ptr<TWaitSignal>> Waiters;  // guarded by Lock; rung by Signal

  // Finished means the thread only has its way out left: the join is a short wait. Called with
  // Lock held.
  void Join() {
    if (Thread) Thread->Join();
  }
};

TThreadHandle::TThreadHandle() : FState(std::make_shared<TState>()) {}

bool TThreadHandle::Finished() const {
  std::lock_guard lock(FState->Lock);
  return FState->Finished;
}

bool TThreadHandle::WaitFor(std::chrono::milliseconds Timeout) const {
  return WaitUntil(PrazoDe(Timeout));
}

void TThreadHandle::WaitFor() const {
  WaitUntil(std::nullopt);
}

// Sleeps on the signal that the thread's end rings and, when the calling thread owns message
// windows, that a send to them rings too; each send is handled as it comes.
bool TThreadHandle::WaitUntil(const TPrazo& Deadline) const {
  if (!ThreadWaitsAllowed()) return Finished();
  const std::shared_ptr<TWaitSignal> envios = SentMessagesSignal();
  const std::shared_ptr<TWaitSignal> sinal = envios ? envios : std::make_shared<TWaitSignal>();
  // The signal is known to the thread's end for the scope of the wait.
  struct TRegistro {
    TState& Estado;
    const std::shared_ptr<TWaitSignal>& Sinal;
    TRegistro(TState& E, const std::shared_ptr<TWaitSignal>& S) : Estado(E), Sinal(S) {
      std::lock_guard lock(Estado.Lock);
      Estado.Waiters.push_back(Sinal);
    }
    ~TRegistro() {
      std::lock_guard lock(Estado.Lock);
      Estado.Waiters.erase(std::find(Estado.Waiters.begin(), Estado.Waiters.end(), Sinal));
    }
    TRegistro(const TRegistro&) = delete;
    TRegistro& operator=(const TRegistro&) = delete;
  };
  {
    const TRegistro registro(*FState, sinal);
    for (;;) {
      const std::uint64_t visto = sinal->Rings();
      if (Finished()) break;
      if (Deadline && std::chrono::steady_clock::now() >= *Deadline) return false;
      if (envios) DispatchSentMessages();  // a look without a wait handles nothing
      sinal->WaitForRing(visto, Deadline);
    }
  }
  std::lock_guard lock(FState->Lock);
  FState->Join();
  return true;
}

// Under the lock, so that the thread's Signal (and its way out) come after the assignment. Once
// the thread runs it may free the object this handle is part of: only the state is used then.
void TThreadHandle::Begin(void (*Proc)(void*), TThread* Thread) {
  const std::shared_ptr<TState> estado = FState;
  std::lock_guard lock(estado->Lock);
  estado->Thread = StartNativeThread(Proc, Thread);
}

void TThreadHandle::Signal() const {
  std::lock_guard lock(FState->Lock);
  FState->Finished = true;
  for (const auto& waiter : FState->Waiters) waiter->Ring();
}

bool WaitForThreads(const std::vector<TThreadHandle>& Handles, std::chrono::milliseconds Timeout) {
  const auto limite = std::chrono::steady_clock::now() + Timeout;
  for (const TThreadHandle& handle : Handles) {
    const auto restante = std::chrono::duration_cast<std::chrono::milliseconds>(
        limite - std::chrono::steady_clock::now());
    if (!handle.WaitFor(std::max(restante, std::chrono::milliseconds(0)))) return false;
  }
  return true;
}

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended) {}

TThread::~TThread() {
  TerminateAndWait();
}

void TThread::BeforeDestruction() {
  TObject::BeforeDestruction();
  TerminateAndWait();
}

void TThread::TerminateAndWait() {
  if (!FStarted || ThreadAtual == this) return;
  Terminate();
  FHandle.WaitFor();
}

void TThread::AfterConstruction() {
  TObject::AfterConstruction();
  if (!FCreateSuspended) Start();
}

void TThread::Start() {
  if (FStarted.exchange(true)) return;
  try {
    FHandle.Begin(&TThread::ThreadProc, this);
  } catch (...) {
    FStarted = false;
    throw;
  }
}

// The native thread's procedure: the thread's work, whose objects are all gone when it returns,
// then the backend's way out.
void TThread::ThreadProc(void* Thread) {
  RunThread(static_cast<TThread*>(Thread));
  LeaveNativeThread();
}

// Runs Execute, swallowing what it throws (a thread has nobody to report to), frees the object
// when asked to, and only then signals the end: a waiter may free the object once signalled.
// What runs after the signal (the return, the thread's own exit) is waited for by the join in
// WaitFor.
void TThread::RunThread(TThread* Thread) {
  const TThreadHandle handle = Thread->FHandle;
  ThreadAtual = Thread;
  try {
    Thread->Execute();
  } catch (...) {
  }
  if (Thread->FFreeOnTerminate) {
    try {
      Thread->Free();
    } catch (...) {
    }
  }
  ThreadAtual = nullptr;
  handle.Signal();
}

void Sleep(unsigned Milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
}

TLibraryUnloadScope::TLibraryUnloadScope() {
  BeginLibraryUnload();
}

TLibraryUnloadScope::~TLibraryUnloadScope() {
  EndLibraryUnload();
}
