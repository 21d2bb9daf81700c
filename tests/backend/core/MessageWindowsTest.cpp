/*
 * Checks how message windows deliver posts and sends across threads, what freeing a window does to
 * both, and where a procedure's exceptions stop. The test thread creates each window and so owns
 * it; helper threads post, send or free, and the owner handles what they queued when ProcessarAte
 * or ProcessarPor runs its loop. The recorder answers twice WParam, and the sends pass a nonzero
 * WParam, so an answer of 0 means that the window was gone.
 */
#include "JanelaGravadora.h"
#include "LacoMensagens.h"
#include "platform/core/MessageBox.h"
#include "platform/core/MessageWindows.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(MessageWindows, PostedMessagesArriveInOrderOnTheOwnerThreadInsideItsEventLoop) {
  TJanelaGravadora janela;
  std::thread([&] {
    for (unsigned i = 1; i <= 200; ++i) EXPECT_TRUE(PostMessage(janela.Handle, i, 0, 0));
  }).join();
  // The join above has queued all 200 posts by now, so an empty record means they wait for the
  // loop, not that they are still to come.
  EXPECT_TRUE(janela.Recebidas.empty()) << "nothing is handled outside the event loop";

  ASSERT_TRUE(ProcessarAte([&] { return janela.Recebidas.size() == 200; }));
  for (unsigned i = 0; i < 200; ++i) EXPECT_EQ(janela.Recebidas[i], i + 1);
  for (const auto id : janela.Threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(MessageWindows, SendWaitsForTheOwnerAndPassesPostedMessagesThatStillWait) {
  TJanelaGravadora janela;
  std::atomic<bool> enviando{false};
  std::atomic<LRESULT> resultado{-1};
  std::thread remetente([&] {
    PostMessage(janela.Handle, 1, 0, 0);
    PostMessage(janela.Handle, 2, 0, 0);
    enviando = true;
    resultado = SendMessage(janela.Handle, 3, 21, 0);
  });
  while (!enviando) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(200ms);  // let the send reach the queue
  // -1 is the starting value and cannot be an answer, as the recorder gives WParam * 2, here 21 *
  // 2 = 42.
  EXPECT_EQ(resultado.load(), -1) << "the sender waits while the owner does not run its loop";

  ASSERT_TRUE(ProcessarAte([&] { return janela.Recebidas.size() == 3; }));
  remetente.join();
  EXPECT_EQ(resultado.load(), 42);
  // The send was queued last but is handled first, ahead of the two posts, which keep their own
  // order.
  EXPECT_EQ(janela.Recebidas, (std::vector<unsigned>{3, 1, 2}));
}

TEST(MessageWindows, SendFromTheOwnerThreadCallsTheProcedureAtOnce) {
  TJanelaGravadora janela;
  EXPECT_EQ(SendMessage(janela.Handle, 7, 5, 0), 10);
  EXPECT_EQ(janela.Recebidas, std::vector<unsigned>{7});
}

TEST(MessageWindows, AFreedWindowDropsPostsAndSendsAndReleasesABlockedSender) {
  auto janela = std::make_unique<TJanelaGravadora>();
  const HWND handle = janela->Handle;
  PostMessage(handle, 1, 0, 0);
  std::atomic<bool> enviando{false};
  std::atomic<LRESULT> resultado{-1};
  std::thread remetente([&] {
    enviando = true;
    resultado = SendMessage(handle, 2, 5, 0);
  });
  while (!enviando) std::this_thread::sleep_for(1ms);
  std::this_thread::sleep_for(100ms);

  // Freeing the window must end the blocked send, or the join below would never return. A handled
  // send would have given 5 * 2 = 10, not 0.
  janela.reset();
  remetente.join();
  EXPECT_EQ(resultado.load(), 0);
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(PostMessage(handle, 3, 0, 0));
  EXPECT_EQ(SendMessage(handle, 4, 1, 0), 0);
  ProcessarPor(50ms);  // the queued post and the wake-ups go nowhere
}

TEST(MessageWindows, AWindowFreedFromAnotherThreadIsGoneAtOnceAndItsOwnerLetsItGo) {
  // The recorder's destructor calls DeallocateHWnd on this handle again after the helper thread
  // has freed it, so a second free must do nothing.
  TJanelaGravadora janela;
  PostMessage(janela.Handle, 1, 0, 0);
  std::thread([&] { DeallocateHWnd(janela.Handle); }).join();
  EXPECT_FALSE(IsWindow(janela.Handle));
  EXPECT_FALSE(PostMessage(janela.Handle, 2, 0, 0));
  ProcessarPor(50ms);  // the owner's loop releases what is left of it
  EXPECT_TRUE(janela.Recebidas.empty());
}

// Senders on several threads while a third frees the window: each send ends, with the
// procedure's answer or, once the window is gone, with 0; nothing runs after the free.
TEST(MessageWindows, SendsRacingAFreeFromAnotherThreadAllEndWithAnAnswerOrZero) {
  TJanelaGravadora janela;
  const HWND handle = janela.Handle;
  std::atomic<int> tratadas{0};
  std::atomic<bool> liberada{false};
  std::atomic<int> depoisDeLiberada{0};
  janela.AoReceber = [&](TMessage&) {
    ++tratadas;
    if (liberada) ++depoisDeLiberada;
  };
  std::atomic<int> terminados{0};
  std::atomic<int> respostasErradas{0};
  std::vector<std::thread> remetentes;
  for (int t = 0; t < 4; ++t)
    remetentes.emplace_back([&] {
      // Counting from 1 keeps each handled answer above 0 (1 gives 2, 2 gives 4), so 0 can end the
      // loop.
      for (WPARAM i = 1;; ++i) {
        const LRESULT resultado = SendMessage(handle, 1, i, 0);
        if (resultado == 0) break;
        if (resultado != static_cast<LRESULT>(i * 2)) ++respostasErradas;
      }
      ++terminados;
    });
  // Waiting for 100 handled sends makes the free land while the four senders are still busy.
  std::thread liberador([&] {
    while (tratadas < 100) std::this_thread::yield();
    DeallocateHWnd(handle);
    liberada = true;
  });

  // The loop has to run before the joins: the senders wait for answers that this thread gives, so
  // joining first would block them all.
  ASSERT_TRUE(ProcessarAte([&] { return terminados == 4; }));
  liberador.join();
  for (auto& remetente : remetentes) remetente.join();
  ProcessarPor(20ms);  // the owner lets the window go
  EXPECT_EQ(respostasErradas.load(), 0);
  EXPECT_LE(depoisDeLiberada.load(), 1) << "at most the send being handled when the free returned";
  EXPECT_FALSE(IsWindow(handle));
}

TEST(MessageWindows, AProcedureMayFreeItsOwnWindowAndLaterMessagesAreLost) {
  auto* janela = new TJanelaGravadora;
  int chamadas = 0;
  janela->AoReceber = [&](TMessage&) {
    // The count goes up before the delete because deleting janela also destroys this closure,
    // whose captures must not be used afterwards.
    ++chamadas;
    delete janela;
  };
  PostMessage(janela->Handle, 1, 0, 0);
  PostMessage(janela->Handle, 2, 0, 0);
  ProcessarPor(50ms);
  EXPECT_EQ(chamadas, 1);
}

TEST(MessageWindows, ErrorsInAProcedureStopAtTheEventLoopAndOnlyNonSilentOnesAreShown) {
  std::vector<String> mostradas;
  TMessageBoxHookGuard gancho([&](const String& Text, TMsgDlgType) { mostradas.push_back(Text); });
  TJanelaGravadora janela;
  // WndProc records the number before it calls this, so messages that throw are counted too.
  // Message 3 throws nothing and shows that the loop goes on after both errors.
  janela.AoReceber = [](TMessage& Message) {
    if (Message.Msg == 1) throw EAbort();
    if (Message.Msg == 2) throw Exception(String(u"falhou"));
  };
  for (unsigned msg : {1u, 2u, 3u}) PostMessage(janela.Handle, msg, 0, 0);
  ASSERT_TRUE(ProcessarAte([&] { return janela.Recebidas.size() == 3; }));
  EXPECT_EQ(mostradas, std::vector<String>{String(u"falhou")});
}

}  // namespace
