// The one seam of TThread that a platform backend replaces: how a native thread starts and how
// it leaves, and whether waiting for threads is possible now. Everything else of Threads.cpp
// (handles, waits, free-on-terminate, Terminate) is portable code on the standard library.
//   Qt:    a std::thread, joined by the first waiter that sees the end (the thread only has its
//          way out left then), else detached.
//   Win32: CreateThread, after taking a reference on the module that holds the thread's code, and
//          FreeLibraryAndExitThread as the thread's last step, so no thread runs a library's code
//          after a host has unloaded it.
#pragma once

#include <memory>

using TNativeThreadProc = void (*)(void* Arg);

// A started native thread, held by the portable handle.
class INativeThread {
public:
  // Lets the thread end on its own when it has not been joined.
  virtual ~INativeThread() = default;
  // Waits until the thread, which has signalled that it is leaving, has ended. Nothing on the
  // thread itself, nor while ThreadWaitsAllowed() is false.
  virtual void Join() noexcept = 0;
};

// Starts Proc(Arg) on a new native thread. Raises Exception when the system refuses.
std::unique_ptr<INativeThread> StartNativeThread(TNativeThreadProc Proc, void* Arg);

// Called by the portable thread procedure as its very last step, after it has signalled its end
// and let go of every object. May not return (Win32).
void LeaveNativeThread();

// False while waiting for another thread could deadlock or stall: on Windows inside the library's
// unload (DLL_PROCESS_DETACH, under the loader lock, where a thread killed by the process's exit
// never signals and a thread on its way out waits for the lock). Waits then look and return.
bool ThreadWaitsAllowed();

// The library's unload hook runs between these, on the thread that unloads (Windows: inside
// DLL_PROCESS_DETACH). Nesting is allowed.
void BeginLibraryUnload() noexcept;
void EndLibraryUnload() noexcept;
