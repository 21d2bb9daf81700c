// Native threads on Windows. A thread holds a reference on the module that holds its code from
// before it starts until its last instruction: it leaves through FreeLibraryAndExitThread, so a
// host's FreeLibrary never unmaps code a thread still runs; the module goes once the last thread
// has left. The module's unload runs under the loader lock, where a thread on its way out waits
// for that lock and a thread killed by the process's exit never signals: waits are not allowed
// there.
// The threads are the runtime's (std::thread), which its thread-local objects need: a thread the
// system starts directly runs their destructors at its exit in a way that brings the process down.
// A join waits for the system's thread object itself: the runtime's join can return while the
// thread is still running its thread-local destructors when two threads wait at once.
#include "platform/core/ThreadsPeer.h"

#include "platform/core/SysUtils.h"

#include <windows.h>

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// The reference the calling thread holds on its module; none on a thread we did not start.
thread_local HMODULE ModuloDaThread = nullptr;
// The library's unloads running on the calling thread.
thread_local int DescargasEmCurso = 0;

// The library that holds Proc, with one more reference on it; null when Proc is the program's
// own code, which stays until the process ends.
HMODULE ReferenciarModulo(TNativeThreadProc Proc) {
  HMODULE modulo = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(Proc), &modulo))
    throw Exception(u"The thread's module could not be referenced");
  if (modulo != GetModuleHandleW(nullptr)) return modulo;
  FreeLibrary(modulo);
  return nullptr;
}

// The thread's own system object, which a waiter waits on: the thread puts it here as its first
// step, before it runs anything that could signal its end; whichever of the thread's object and
// the thread comes second closes it (a thread whose object has gone no longer needs it).
struct TObjetoSistema {
  std::mutex Lock;
  HANDLE Handle = nullptr;  // guarded by Lock
  bool Abandonado = false;  // guarded by Lock

  void Entregar() {
    const HANDLE processo = GetCurrentProcess();
    HANDLE copia = nullptr;
    if (!DuplicateHandle(processo, GetCurrentThread(), processo, &copia, SYNCHRONIZE, FALSE, 0)) return;
    std::lock_guard lock(Lock);
    if (Abandonado)
      CloseHandle(copia);
    else
      Handle = copia;
  }
  // The end has been signalled, so the handle is here unless the system refused one.
  void Esperar() {
    std::lock_guard lock(Lock);
    if (Handle) WaitForSingleObject(Handle, INFINITE);
  }
  void Abandonar() {
    std::lock_guard lock(Lock);
    Abandonado = true;
    if (Handle) CloseHandle(std::exchange(Handle, nullptr));
  }
};

void IniciarThread(TNativeThreadProc Proc, void* Arg, HMODULE Modulo, std::shared_ptr<TObjetoSistema> Sistema) {
  ModuloDaThread = Modulo;
  Sistema->Entregar();
  Sistema.reset();
  Proc(Arg);  // leaves through LeaveNativeThread
}

class TThreadNativaWin32 final : public INativeThread {
public:
  // A thread nobody joined ends on its own.
  ~TThreadNativaWin32() override {
    if (FThread.joinable()) FThread.detach();
    FSistema->Abandonar();
  }

  void Iniciar(TNativeThreadProc Proc, void* Arg) {
    const HMODULE modulo = ReferenciarModulo(Proc);
    try {
      FThread = std::thread(&IniciarThread, Proc, Arg, modulo, FSistema);
    } catch (const std::system_error& e) {
      if (modulo) FreeLibrary(modulo);
      throw Exception(String(u"The thread could not be started: ") + String::FromUtf8(e.what()));
    }
  }

  // The system's object first: the runtime's join alone may return while the thread still runs.
  void Join() noexcept override {
    if (!ThreadWaitsAllowed()) return;
    if (!FThread.joinable() || FThread.get_id() == std::this_thread::get_id()) return;
    FSistema->Esperar();
    FThread.join();
  }

private:
  std::thread FThread;
  const std::shared_ptr<TObjetoSistema> FSistema = std::make_shared<TObjetoSistema>();
};

}  // namespace

std::unique_ptr<INativeThread> StartNativeThread(TNativeThreadProc Proc, void* Arg) {
  auto thread = std::make_unique<TThreadNativaWin32>();
  thread->Iniciar(Proc, Arg);
  return thread;
}

// A thread of the program's own code returns to the runtime, which ends it.
void LeaveNativeThread() {
  if (const HMODULE modulo = ModuloDaThread) {
    ModuloDaThread = nullptr;
    FreeLibraryAndExitThread(modulo, 0);
  }
}

bool ThreadWaitsAllowed() {
  return DescargasEmCurso == 0;
}

void BeginLibraryUnload() noexcept {
  ++DescargasEmCurso;
}

void EndLibraryUnload() noexcept {
  --DescargasEmCurso;
}
