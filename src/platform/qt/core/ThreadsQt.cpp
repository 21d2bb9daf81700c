// Native threads on Linux: the standard library's. A library is unloaded only after the threads
// it waited for have been joined, so none of them still runs its code on the way out.
#include "platform/core/ThreadsPeer.h"

#include "platform/core/SysUtils.h"

#include <system_error>
#include <thread>

namespace {

class TThreadNativaQt final : public INativeThread {
public:
  // A thread nobody joined ends on its own.
  ~TThreadNativaQt() override {
    if (FThread.joinable()) FThread.detach();
  }

  void Iniciar(TNativeThreadProc Proc, void* Arg) { FThread = std::thread(Proc, Arg); }

  void Join() noexcept override {
    if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
  }

private:
  std::thread FThread;
};

}  // namespace

std::unique_ptr<INativeThread> StartNativeThread(TNativeThreadProc Proc, void* Arg) {
  auto thread = std::make_unique<TThreadNativaQt>();
  try {
    thread->Iniciar(Proc, Arg);
  } catch (const std::system_error& e) {
    throw Exception(String(u"The thread could not be started: ") + String::FromUtf8(e.what()));
  }
  return thread;
}

// The thread's procedure returns to the standard library, which ends the thread.
void LeaveNativeThread() {}

// Unloading a shared library holds no lock that an ending thread of ours needs.
bool ThreadWaitsAllowed() {
  return true;
}

void BeginLibraryUnload() noexcept {}

void EndLibraryUnload() noexcept {}
