#include "platform/core/SyncObjs.h"
#include "platform/core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Execute calls a virtual of the most-derived class, so it must not run before that class is
// built; Liberada tells when the object is gone.
class TThreadTeste : public TThread {
public:
  TThreadTeste(bool Suspensa, std::atomic<bool>& Liberada, std::atomic<bool>& Soltar)
      : TThread(Suspensa), FLiberada(Liberada), FSoltar(Soltar) {}
  ~TThreadTeste() override { FLiberada = true; }

  std::atomic<bool> Executou{false};

protected:
  virtual bool Pronta() const { return true; }
  void Execute() override {
    Executou = Pronta();
    while (!FSoltar && !Terminated()) std::this_thread::sleep_for(1ms);
  }

private:
  std::atomic<bool>& FLiberada;
  std::atomic<bool>& FSoltar;
};

TEST(Thread, RunsOnceBuiltAndAFreeOnTerminateThreadFreesItself) {
  std::atomic<bool> liberada{false}, soltar{false};
  auto* thread = Construct<TThreadTeste>(false, liberada, soltar);
  thread->SetFreeOnTerminate(true);  // may come after the start: read when Execute returns
  const TThreadHandle handle = thread->Handle();
  soltar = true;
  ASSERT_TRUE(handle.WaitFor(10s));
  EXPECT_TRUE(liberada);
}

TEST(Thread, ASuspendedThreadRunsAfterStartAndCanBeWaitedForWithATimeout) {
  std::atomic<bool> liberada{false}, soltar{false};
  auto* thread = Construct<TThreadTeste>(true, liberada, soltar);
  std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(thread->Executou);
  thread->Start();
  EXPECT_FALSE(thread->Handle().WaitFor(50ms));
  EXPECT_FALSE(WaitForThreads({thread->Handle()}, 50ms));
  soltar = true;
  EXPECT_TRUE(WaitForThreads({thread->Handle()}, 10s));
  EXPECT_TRUE(thread->Executou);
  EXPECT_TRUE(thread->Finished());
  thread->Free();
  EXPECT_TRUE(liberada);
}

TEST(Thread, FreeingARunningThreadAsksItToTerminateAndWaits) {
  std::atomic<bool> liberada{false}, soltar{false};
  auto* thread = Construct<TThreadTeste>(false, liberada, soltar);
  const TThreadHandle handle = thread->Handle();
  thread->Free();
  EXPECT_TRUE(handle.Finished());
}

// What a thread does on its way out, after Execute and after the end is signalled: here a slow
// exit handler of the thread's own. A wait that ends before it has run would let a library be
// unloaded under a thread still running its code.
// The handler reports through a global, not through its own members: MinGW's runtime may free a
// thread-local object's storage before it runs the object's destructor.
std::atomic<std::atomic<bool>*> SaidaLentaAvisa{nullptr};
struct TSaidaLenta {
  bool Usada = false;
  ~TSaidaLenta() {
    std::atomic<bool>* saiu = SaidaLentaAvisa.exchange(nullptr);
    if (!saiu) return;
    std::this_thread::sleep_for(100ms);
    *saiu = true;
  }
};
thread_local TSaidaLenta SaidaLenta;

class TThreadSaidaLenta : public TThread {
public:
  explicit TThreadSaidaLenta(std::atomic<bool>& Saiu) : TThread(true), FSaiu(Saiu) {}

protected:
  void Execute() override {
    SaidaLenta.Usada = true;  // the first use registers the destructor for this thread
    SaidaLentaAvisa = &FSaiu;
  }

private:
  std::atomic<bool>& FSaiu;
};

// Every way of waiting for a thread ends only after its way out, also for a second waiter that
// waits while the first is joining the system thread.
TEST(Thread, AWaitEndsOnlyOnceTheSystemThreadHasEnded) {
  enum class TEspera { Handle, HandleLiberandoSozinha, WaitFor, Free, DuasAoMesmoTempo };
  const std::pair<TEspera, const char*> casos[] = {
      {TEspera::Handle, "the handle, freed by the waiter"},
      {TEspera::HandleLiberandoSozinha, "the handle, free on terminate"},
      {TEspera::WaitFor, "the object's WaitFor"},
      {TEspera::Free, "Free without a wait first"},
      {TEspera::DuasAoMesmoTempo, "two waiters at once"},
  };
  for (const auto& [espera, nome] : casos) {
    SCOPED_TRACE(nome);
    std::atomic<bool> saiu{false}, outraViuSair{false};
    auto* thread = Construct<TThreadSaidaLenta>(saiu);
    thread->SetFreeOnTerminate(espera == TEspera::HandleLiberandoSozinha);
    const TThreadHandle handle = thread->Handle();
    std::thread outra;
    if (espera == TEspera::DuasAoMesmoTempo) outra = std::thread([&] { outraViuSair = handle.WaitFor(10s) && saiu; });
    thread->Start();
    switch (espera) {
      case TEspera::Handle:
      case TEspera::HandleLiberandoSozinha:
      case TEspera::DuasAoMesmoTempo: EXPECT_TRUE(WaitForThreads({handle}, 10s)); break;
      case TEspera::WaitFor: thread->WaitFor(); break;
      case TEspera::Free:
        thread->Free();  // waits before anything is torn down
        break;
    }
    EXPECT_TRUE(saiu);
    if (outra.joinable()) {
      outra.join();
      EXPECT_TRUE(outraViuSair) << "the second waiter returned before the thread had ended";
    }
    EXPECT_TRUE(handle.WaitFor(0ms)) << "a wait after the end ends at once";
    if (espera != TEspera::HandleLiberandoSozinha && espera != TEspera::Free) thread->Free();
  }
}

TEST(CriticalSection, IsReentrantAndExcludesOtherThreads) {
  TCriticalSection secao;
  TCriticalSectionGuard externa(secao);
  {
    TCriticalSectionGuard interna(secao);  // the holder takes it again
    bool outraEntrou = true;
    std::thread([&] { outraEntrou = secao.TryEnter(); }).join();
    EXPECT_FALSE(outraEntrou);
  }
  bool outraEntrou = true;
  std::thread([&] { outraEntrou = secao.TryEnter(); }).join();
  EXPECT_FALSE(outraEntrou) << "still held once by the outer guard";
}

TEST(CriticalSection, SerialisesUpdatesFromManyThreads) {
  TCriticalSection secao;
  long total = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        TCriticalSectionGuard guarda(secao);
        ++total;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(total, 40000);
}

}  // namespace
