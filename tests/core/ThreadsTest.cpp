#include "platform/core/SyncObjs.h"
#include "platform/core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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
struct TSaidaLenta {
  std::atomic<bool>* Saiu = nullptr;
  ~TSaidaLenta() {
    if (!Saiu) return;
    std::this_thread::sleep_for(100ms);
    *Saiu = true;
  }
};
thread_local TSaidaLenta SaidaLenta;

class TThreadSaidaLenta : public TThread {
public:
  explicit TThreadSaidaLenta(std::atomic<bool>& Saiu) : TThread(true), FSaiu(Saiu) {}

protected:
  void Execute() override { SaidaLenta.Saiu = &FSaiu; }

private:
  std::atomic<bool>& FSaiu;
};

TEST(Thread, AWaitEndsOnlyOnceTheSystemThreadHasEnded) {
  for (const bool liberarSozinha : {true, false}) {
    SCOPED_TRACE(liberarSozinha ? "free on terminate" : "freed by the waiter");
    std::atomic<bool> saiu{false};
    auto* thread = Construct<TThreadSaidaLenta>(saiu);
    thread->SetFreeOnTerminate(liberarSozinha);
    const TThreadHandle handle = thread->Handle();
    thread->Start();
    ASSERT_TRUE(WaitForThreads({handle}, 10s));
    EXPECT_TRUE(saiu);
    EXPECT_TRUE(handle.WaitFor(0ms)) << "a second wait ends at once";
    if (!liberarSozinha) thread->Free();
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
