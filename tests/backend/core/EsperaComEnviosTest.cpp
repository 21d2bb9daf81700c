// A thread that owns message windows and waits for a thread that sends to one of them: the wait
// handles the send (and only sends), so the sender goes on and the wait ends.
#include "JanelaGravadora.h"
#include "LacoMensagens.h"
#include "common/Vigia.h"
#include "platform/core/MessageWindows.h"
#include "platform/core/SysUtils.h"
#include "platform/core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Posts 1, then sends 2 and keeps the answer.
class TThreadRemetente : public TThread {
public:
  explicit TThreadRemetente(HWND Janela) : TThread(true), FJanela(Janela) {}
  std::atomic<LRESULT> Resposta{-1};

protected:
  void Execute() override {
    PostMessage(FJanela, 1, 0, 0);
    Resposta = SendMessage(FJanela, 2, 21, 0);
  }

private:
  const HWND FJanela;
};

TEST(EsperaComEnvios, EveryWaitForAThreadHandlesWhatItSendsToTheWaitersWindowButNotWhatItPosts) {
  enum class TEspera { ComPrazo, SemPrazo, Varias, Liberar };
  const std::pair<TEspera, const char*> casos[] = {
      {TEspera::ComPrazo, "the handle's WaitFor with a time limit"},
      {TEspera::SemPrazo, "the handle's WaitFor without a limit"},
      {TEspera::Varias, "WaitForThreads"},
      {TEspera::Liberar, "freeing the running thread"},
  };
  for (const auto& [espera, nome] : casos) {
    SCOPED_TRACE(nome);
    TJanelaGravadora janela;
    auto* remetente = Construct<TThreadRemetente>(janela.Handle);
    const TThreadHandle handle = remetente->Handle();
    {
      // Frees the window after a long while, which releases a sender that no wait handled (with
      // 0), so a broken wait fails the test instead of hanging it.
      const TVigia vigia(60s, [&janela] { DeallocateHWnd(janela.Handle); });
      remetente->Start();
      switch (espera) {
        case TEspera::ComPrazo: EXPECT_TRUE(handle.WaitFor(120s)); break;
        case TEspera::SemPrazo: handle.WaitFor(); break;
        case TEspera::Varias: EXPECT_TRUE(WaitForThreads({handle}, 120s)); break;
        case TEspera::Liberar: break;
      }
      if (espera != TEspera::Liberar) {
        EXPECT_EQ(remetente->Resposta.load(), 42);
      }
      remetente->Free();
    }
    EXPECT_TRUE(handle.Finished());
    EXPECT_EQ(janela.Recebidas, std::vector<unsigned>{2}) << "the post waits for the loop";
    EXPECT_TRUE(janela.SoNaThread(std::this_thread::get_id()));
    ASSERT_TRUE(ProcessarAte([&] { return janela.Recebidas.size() == 2; }));
    EXPECT_EQ(janela.Recebidas.back(), 1u);
  }
}

// A thread without windows of its own is not the one sent to: its wait leaves the owner's sends
// for the owner's loop.
TEST(EsperaComEnvios, AWaitOnAnotherThreadHandlesNoneOfTheOwnersSends) {
  TJanelaGravadora janela;
  auto* remetente = Construct<TThreadRemetente>(janela.Handle);
  const TThreadHandle handle = remetente->Handle();
  remetente->Start();
  std::atomic<bool> terminou{true};
  std::thread([&] { terminou = handle.WaitFor(300ms); }).join();
  EXPECT_FALSE(terminou) << "the sender still waits for the owner";
  ASSERT_TRUE(ProcessarAte([&] { return handle.Finished(); }));
  EXPECT_EQ(remetente->Resposta.load(), 42);
  EXPECT_TRUE(janela.SoNaThread(std::this_thread::get_id()));
  remetente->Free();
}

}  // namespace
