#include "platform/core/Threads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// The thread object whose Execute runs on the calling thread, if any.
thread_local const TThread* ThreadAtual = nullptr;

}  // namespace

struct TThreadHandle::TState {
  std::mutex Lock;
  std::condition_variable Ended;
  bool Finished = false;  // guarded by Lock
  std::thread Thread;     // guarded by Lock; joined by the first waiter that sees Finished

  // The last holder may be the thread itself, on its way out: it is then left to end alone.
  ~TState() {
    if (Thread.joinable()) Thread.detach();
  }

  // Finished means the thread only has its way out left: the join is a short wait. Called with
  // Lock held.
  void Join() {
    if (Thread.joinable() && Thread.get_id() != std::this_thread::get_id()) Thread.join();
  }
};

TThreadHandle::TThreadHandle() : FState(std::make_shared<TState>()) {}

bool TThreadHandle::Finished() const {
  std::lock_guard lock(FState->Lock);
  return FState->Finished;
}

bool TThreadHandle::WaitFor(std::chrono::milliseconds Timeout) const {
  std::unique_lock lock(FState->Lock);
  if (!FState->Ended.wait_for(lock, Timeout, [this] { return FState->Finished; })) return false;
  FState->Join();
  return true;
}

void TThreadHandle::WaitFor() const {
  std::unique_lock lock(FState->Lock);
  FState->Ended.wait(lock, [this] { return FState->Finished; });
  FState->Join();
}

// Under the lock, so that the thread's Signal (and its way out) come after the assignment. Once
// the thread runs it may free the object this handle is part of: only the state is used then.
void TThreadHandle::Begin(void (*Proc)(TThread*), TThread* Thread) {
  const std::shared_ptr<TState> estado = FState;
  std::lock_guard lock(estado->Lock);
  estado->Thread = std::thread(Proc, Thread);
}

void TThreadHandle::Signal() const {
  std::lock_guard lock(FState->Lock);
  FState->Finished = true;
  FState->Ended.notify_all();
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

// Runs Execute, swallowing what it throws (a thread has nobody to report to), frees the object
// when asked to, and only then signals the end: a waiter may free the object once signalled.
// What runs after the signal (this function's return, the thread's own exit) is waited for by
// the join in WaitFor.
void TThread::ThreadProc(TThread* Thread) {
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
