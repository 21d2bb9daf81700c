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
  mutable std::mutex Lock;
  mutable std::condition_variable Ended;
  bool Finished = false;
};

TThreadHandle::TThreadHandle() : FState(std::make_shared<TState>()) {}

bool TThreadHandle::Finished() const {
  std::lock_guard lock(FState->Lock);
  return FState->Finished;
}

bool TThreadHandle::WaitFor(std::chrono::milliseconds Timeout) const {
  std::unique_lock lock(FState->Lock);
  return FState->Ended.wait_for(lock, Timeout, [this] { return FState->Finished; });
}

void TThreadHandle::WaitFor() const {
  std::unique_lock lock(FState->Lock);
  FState->Ended.wait(lock, [this] { return FState->Finished; });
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
    std::thread(&TThread::ThreadProc, this).detach();
  } catch (...) {
    FStarted = false;
    throw;
  }
}

// Runs Execute, swallowing what it throws (a thread has nobody to report to), frees the object
// when asked to, and only then signals the end: a waiter may free the object once signalled.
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
