/*
 * Checks calls queued with PostCall, which run from the posting thread's loop, and the TPostedCall
 * handle that stands for each of them. A handle has to live until its call has run: destroying it,
 * cancelling it or assigning over it drops the call, while a move carries the call along. The
 * tests therefore hold their handles in locals while they run the loop.
 */
#include "LacoMensagens.h"
#include "platform/core/MessageBox.h"
#include "platform/core/MessageWindows.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

TEST(PostCall, RunsLaterOnTheCallingThreadFromItsLoopInTheOrderPosted) {
  std::vector<int> feitas;
  std::vector<std::thread::id> threads;
  // Keeps the handles alive past the loop below; a discarded one would cancel its call at once.
  std::vector<TPostedCall> chamadas;
  for (int i = 1; i <= 3; ++i)
    chamadas.push_back(PostCall([&, i] {
      feitas.push_back(i);
      threads.push_back(std::this_thread::get_id());
    }));
  EXPECT_TRUE(feitas.empty()) << "nothing runs before the loop does";
  EXPECT_TRUE(chamadas[0].Pending());
  ASSERT_TRUE(ProcessarAte([&] { return feitas.size() == 3; }));
  EXPECT_EQ(feitas, (std::vector<int>{1, 2, 3}));
  for (const auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
  EXPECT_FALSE(chamadas[0].Pending());
}

TEST(PostCall, AHandleThatGoesFirstCancelsItsCallAndOnlyItsOwn) {
  std::vector<int> feitas;
  TPostedCall fica = PostCall([&] { feitas.push_back(1); });
  {
    TPostedCall vai = PostCall([&] { feitas.push_back(2); });
  }
  TPostedCall cancelada = PostCall([&] { feitas.push_back(3); });
  cancelada.Cancel();
  EXPECT_FALSE(cancelada.Pending());
  TPostedCall movida = PostCall([&] { feitas.push_back(4); });
  TPostedCall destino = std::move(movida);  // moving keeps the call
  TPostedCall substituida = PostCall([&] { feitas.push_back(5); });
  substituida = PostCall([&] { feitas.push_back(6); });  // the call it held is cancelled
  ASSERT_TRUE(ProcessarAte([&] { return feitas.size() == 3; }));
  // Calls 1, 4 and 6 have run by now; the extra time would expose a cancelled 2, 3 or 5 that still
  // ran.
  ProcessarPor(50ms);
  EXPECT_EQ(feitas, (std::vector<int>{1, 4, 6}));
}

TEST(PostCall, ACancelFromAnotherThreadIsSafeAndTheCallNeverRuns) {
  bool rodou = false;
  TPostedCall chamada = PostCall([&] { rodou = true; });
  std::thread([&] { chamada.Cancel(); }).join();
  ProcessarPor(50ms);
  EXPECT_FALSE(rodou);
}

TEST(PostCall, ACallMayPostAnotherAndItsErrorsStopAtTheLoop) {
  std::vector<String> mostradas;
  TMessageBoxHookGuard gancho([&](const String& Text, TMsgDlgType) { mostradas.push_back(Text); });
  std::vector<int> feitas;
  // Declared outside the first call, because a handle local to it would be destroyed when EAbort
  // leaves that call, cancelling the second one before it ran.
  TPostedCall segunda;
  TPostedCall primeira = PostCall([&] {
    feitas.push_back(1);
    segunda = PostCall([&] {
      feitas.push_back(2);
      throw Exception(u"falhou");
    });
    throw EAbort();
  });
  ASSERT_TRUE(ProcessarAte([&] { return feitas.size() == 2; }));
  ProcessarPor(20ms);
  EXPECT_EQ(mostradas, std::vector<String>{String(u"falhou")});
}

}  // namespace
