// Native threads on Windows. A thread holds a reference on the module that holds its code from
// before it starts until its last instruction: it leaves through FreeLibraryAndExitThread, so a
// host's FreeLibrary never unmaps code a thread still runs; the module goes once the last thread
// has left. The module's unload runs under the loader lock, where a thread on its way out waits
// for that lock and a thread killed by the process's exit never signals: waits are not allowed
// there.
// The threads are the runtime's (std::thread), which its thread-local objects need: a thread the
// system starts directly runs their destructors at its exit in a way that brings the process down.
#include "platform/core/ThreadsPeer.h"

#include "platform/core/SysUtils.h"

#include <windows.h>

#include <system_error>
#include <thread>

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

void IniciarThread(TNativeThreadProc Proc, void* Arg, HMODULE Modulo) {
  ModuloDaThread = Modulo;
  Proc(Arg);
  LeaveNativeThread();
}

class TThreadNativaWin32 final : public INativeThread {
public:
  // A thread nobody joined ends on its own.
  ~TThreadNativaWin32() override {
    if (FThread.joinable()) FThread.detach();
  }

  void Iniciar(TNativeThreadProc Proc, void* Arg) {
    const HMODULE modulo = ReferenciarModulo(Proc);
    try {
      FThread = std::thread(&IniciarThread, Proc, Arg, modulo);
    } catch (const std::system_error& e) {
      if (modulo) FreeLibrary(modulo);
      throw Exception(String(u"The thread could not be started: ") + String::FromUtf8(e.what()));
    }
  }

  void Join() noexcept override {
    if (!ThreadWaitsAllowed()) return;
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
  }

private:
  std::thread FThread;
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
