// Native threads on Windows. A thread holds a reference on the module that holds its code from
// before it starts until its last instruction: it leaves through FreeLibraryAndExitThread, so a
// host's FreeLibrary never unmaps code a thread still runs; the module goes once the last thread
// has left. The module's unload runs under the loader lock, where a thread on its way out waits
// for that lock and a thread killed by the process's exit never signals: waits are not allowed
// there.
#include "platform/core/ThreadsPeer.h"

#include "platform/core/SysUtils.h"

#include <windows.h>

namespace {

// The reference the calling thread holds on its module; none on a thread we did not start.
thread_local HMODULE ModuloDaThread = nullptr;
// The library's unloads running on the calling thread.
thread_local int DescargasEmCurso = 0;

struct TInicio {
  TNativeThreadProc Proc;
  void* Arg;
  HMODULE Modulo;
};

DWORD WINAPI IniciarThread(LPVOID Parametro) {
  const TInicio inicio = *static_cast<TInicio*>(Parametro);
  delete static_cast<TInicio*>(Parametro);
  ModuloDaThread = inicio.Modulo;
  inicio.Proc(inicio.Arg);
  LeaveNativeThread();
  return 0;
}

// The module that holds Proc, with one more reference on it.
HMODULE ReferenciarModulo(TNativeThreadProc Proc) {
  HMODULE modulo = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(Proc), &modulo))
    throw Exception(u"The thread's module could not be referenced");
  return modulo;
}

class TThreadNativaWin32 final : public INativeThread {
public:
  TThreadNativaWin32() = default;
  ~TThreadNativaWin32() override {
    if (FHandle) CloseHandle(FHandle);
  }
  TThreadNativaWin32(const TThreadNativaWin32&) = delete;
  TThreadNativaWin32& operator=(const TThreadNativaWin32&) = delete;

  void Iniciar(TNativeThreadProc Proc, void* Arg) {
    const HMODULE modulo = ReferenciarModulo(Proc);
    auto* inicio = new TInicio{Proc, Arg, modulo};
    FHandle = CreateThread(nullptr, 0, &IniciarThread, inicio, 0, &FId);
    if (FHandle) return;
    delete inicio;
    FreeLibrary(modulo);
    throw Exception(u"The thread could not be started");
  }

  void Join() noexcept override {
    if (FId == GetCurrentThreadId() || !ThreadWaitsAllowed()) return;
    WaitForSingleObject(FHandle, INFINITE);
  }

private:
  HANDLE FHandle = nullptr;
  DWORD FId = 0;
};

}  // namespace

std::unique_ptr<INativeThread> StartNativeThread(TNativeThreadProc Proc, void* Arg) {
  auto thread = std::make_unique<TThreadNativaWin32>();
  thread->Iniciar(Proc, Arg);
  return thread;
}

void LeaveNativeThread() {
  if (const HMODULE modulo = ModuloDaThread) {
    ModuloDaThread = nullptr;
    FreeLibraryAndExitThread(modulo, 0);
  }
  ExitThread(0);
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
