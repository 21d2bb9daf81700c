// Threads: an object whose Execute runs on a thread of its own, started once the object is fully
// built, and optionally freed by that thread when Execute returns.
#pragma once

#include "platform/core/System.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// Something to wait on for the end of a thread. It stays valid after the thread object is gone
// (a free-on-terminate thread frees itself), so a waiter never touches a freed object.
// A wait ends only once the system thread itself has ended, not merely once Execute returned: by
// then the thread runs none of this library's code any more, so whoever waited may unload it.
// A waiting thread that owns message windows handles meanwhile what other threads send to them
// (so a thread that sends to it while being waited for ends the wait instead of stalling it).
// While waits are not allowed (ThreadWaitsAllowed, during the library's unload on Windows) a wait
// only looks whether the thread has finished.
class TThread;
class INativeThread;
class TWaitSignal;

class TThreadHandle {
public:
  TThreadHandle();

  // Execute has returned (and a free-on-terminate object is gone); the thread may still be on
  // its way out.
  bool Finished() const;
  // Waits until the thread has ended; false when Timeout passes first.
  bool WaitFor(std::chrono::milliseconds Timeout) const;
  void WaitFor() const;

private:
  friend class TThread;
  void Begin(void (*Proc)(void*), TThread* Thread);
  void Signal() const;
  bool WaitUntil(const std::optional<std::chrono::steady_clock::time_point>& Deadline) const;

  struct TState;
  std::shared_ptr<TState> FState;
};

// Waits until every thread has ended, at most Timeout in all; false when some still run.
bool WaitForThreads(const std::vector<TThreadHandle>& Handles, std::chrono::milliseconds Timeout);

// Make threads with Construct<T>(...): a thread not created suspended starts in the
// after-construction step, when the most-derived constructor has finished.
class TThread : public TObject {
public:
  explicit TThread(bool CreateSuspended);
  // A thread that runs is asked to terminate and waited for, unless it is the calling thread
  // (a free-on-terminate thread freeing itself). Free() does it before any destructor runs, so
  // Execute never sees a half-destroyed object; plain delete only waits in this destructor.
  ~TThread() override;

  // Starts a thread created suspended; does nothing when it already started.
  void Start();

  // Only sets the flag; Execute decides whether and when to look at it.
  void Terminate() { FTerminated = true; }
  bool Terminated() const { return FTerminated; }
  bool Finished() const { return FHandle.Finished(); }

  bool FreeOnTerminate() const { return FFreeOnTerminate; }
  void SetFreeOnTerminate(bool Valor) { FFreeOnTerminate = Valor; }

  // Waits for Execute to return. Not for free-on-terminate threads: the object may be gone.
  void WaitFor() const { FHandle.WaitFor(); }
  TThreadHandle Handle() const { return FHandle; }

protected:
  virtual void Execute() = 0;
  void AfterConstruction() override;
  void BeforeDestruction() override;

private:
  static void ThreadProc(void* Thread);
  static void RunThread(TThread* Thread);
  void TerminateAndWait();

  TThreadHandle FHandle;
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FFreeOnTerminate{false};
  std::atomic<bool> FStarted{false};
  bool FCreateSuspended;
};

// Suspends the calling thread.
void Sleep(unsigned Milliseconds);

// The library's unload hook runs inside one: on Windows the system then holds the loader lock,
// and waits for threads only look whether they have finished (ThreadWaitsAllowed).
class TLibraryUnloadScope {
public:
  TLibraryUnloadScope();
  ~TLibraryUnloadScope();
  TLibraryUnloadScope(const TLibraryUnloadScope&) = delete;
  TLibraryUnloadScope& operator=(const TLibraryUnloadScope&) = delete;
};
