// The time limits of a transfer on a clock the test turns: no byte for too long, too slow once
// the answer flows, past the deadline.
#include "platform/net/KELDTransferenciaURL.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;

namespace {

// At a moment after the start, Bytes arrive (0: none) and the watcher is asked.
struct TPasso {
  std::chrono::milliseconds Momento;
  std::int64_t Bytes;
  TFalhaTransferencia Esperada;
};

struct TCasoVigia {
  const char* Nome;
  std::vector<TPasso> Passos;
};

TEST(VigiaTransferencia, GivesUpOnSilenceOnTooFewBytesPerWindowAndAtTheDeadline) {
  TLimitesTransferencia limites;
  limites.SemDados = 10s;
  limites.JanelaVelocidade = 5s;
  limites.BytesPorJanela = 100;
  limites.Prazo = 60s;
  using F = TFalhaTransferencia;
  const TCasoVigia casos[] = {
      {"no answer, within the wait", {{9s, 0, F::Nenhuma}, {10s, 0, F::Nenhuma}}},
      {"no answer, past the wait", {{10001ms, 0, F::Parada}}},
      {"silent after the first bytes", {{1s, 500, F::Nenhuma}, {11001ms, 0, F::Parada}}},
      {"the window's minimum, just", {{1s, 1, F::Nenhuma}, {5999ms, 99, F::Nenhuma}, {6s, 0, F::Nenhuma}}},
      {"one byte short in a window", {{1s, 1, F::Nenhuma}, {5999ms, 98, F::Nenhuma}, {6s, 0, F::Lenta}}},
      {"each window counted afresh",
       {{1s, 150, F::Nenhuma}, {6s, 0, F::Nenhuma}, {10s, 50, F::Nenhuma}, {11s, 0, F::Lenta}}},
      {"fast enough, past the deadline", {{1s, 1000, F::Nenhuma}, {59s, 1000, F::Nenhuma}, {60001ms, 1000, F::Lenta}}},
  };
  for (const TCasoVigia& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    const TVigiaTransferencia::TRelogio::time_point inicio{};
    TVigiaTransferencia vigia(limites, inicio);
    for (const TPasso& passo : caso.Passos) {
      if (passo.Bytes > 0) vigia.Receber(passo.Bytes, inicio + passo.Momento);
      EXPECT_EQ(vigia.Vigiar(inicio + passo.Momento), passo.Esperada) << passo.Momento.count() << " ms";
    }
  }
}

TEST(LimitesTransferencia, ABodyExceedsTheMaximumWhenSentOrAnnouncedAboveIt) {
  TLimitesTransferencia limites;
  limites.TamanhoMaximo = 1000;
  EXPECT_FALSE(limites.Excede(1000, 1000));
  EXPECT_FALSE(limites.Excede(0, 0));
  EXPECT_TRUE(limites.Excede(1001, 0));
  EXPECT_TRUE(limites.Excede(0, 1001));
  EXPECT_EQ(TLimitesTransferencia().TamanhoMaximo, 32ll * 1024 * 1024);
}

}  // namespace
