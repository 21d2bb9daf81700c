// A watcher thread for a test step that might hang: unless dismissed (destroyed) within Limite,
// it calls AoVencer, which either unblocks the step or ends the program.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class TVigia {
public:
  TVigia(std::chrono::milliseconds Limite, std::function<void()> AoVencer)
      : FThread([this, Limite, AoVencer = std::move(AoVencer)] {
          std::unique_lock trava(FTrava);
          if (!FDispensado.wait_for(trava, Limite, [this] { return FFim; })) AoVencer();
        }) {}
  ~TVigia() {
    {
      std::lock_guard trava(FTrava);
      FFim = true;
    }
    FDispensado.notify_all();
    FThread.join();
  }
  TVigia(const TVigia&) = delete;
  TVigia& operator=(const TVigia&) = delete;

private:
  std::mutex FTrava;
  std::condition_variable FDispensado;
  bool FFim = false;
  std::thread FThread;  // last: starts once the rest is built
};
