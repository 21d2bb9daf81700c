// The getter's pool, queue, events, abort, limits and shut-down on scripted transfers: every
// transfer does exactly what its script says, when the test lets it.
#include "TransferenciaRoteirizada.h"
#include "common/EsperaDownloads.h"
#include "common/GravadorURLGetter.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Every test starts without scripts and ends with nothing held, running or waiting.
class URLGetterRoteiro : public ::testing::Test {
protected:
  void SetUp() override { TRoteiros::Esquecer(); }

  // The order matters. Held transfers must be let go first or they would not end by themselves,
  // and the state may be cleared only once the downloads are over: clearing the released URLs
  // earlier could leave a transfer held again.
  void TearDown() override {
    TRoteiros::LiberarTodas();
    EXPECT_TRUE(EsperarDownloads());
    TRoteiros::Esquecer();
  }

  static String URL(int i) { return String(u"http://exemplo/retrato%1.png").Arg(i); }

  static TRoteiro Segurado() {
    TRoteiro roteiro;
    roteiro.Segurar = true;
    return roteiro;
  }

  static TRoteiro ComArquivo(const String& Arquivo) {
    TRoteiro roteiro;
    roteiro.Arquivo = Arquivo;
    return roteiro;
  }

  // Getters for URL(0) ... URL(n - 1), each with a held transfer, asked for in that order; returns
  // once the first five have begun.
  void PedirSegurados(int n) {
    for (int i = 0; i < n; ++i) {
      // The script comes before the request, since a worker may look it up as soon as CarregarURL
      // queues the job; without one the transfer would fail instead of being held.
      TRoteiros::Definir(URL(i), Segurado());
      FGravadores.push_back(std::make_unique<TGravadorURLGetter>());
      FGravadores.back()->Getter->CarregarURL(URL(i));
    }
    // Only running transfers leave a record, so with n = 8 this waits for min(8, 5) = 5 records
    // and three jobs stay in the queue.
    ASSERT_TRUE(
        ProcessarAte([&] { return TRoteiros::Execucoes().size() == std::size_t(std::min(n, kMaximoWorkers)); }));
  }

  // Kept in the fixture so that the getters outlive the test body and are still there while
  // TearDown drains the downloads.
  std::vector<std::unique_ptr<TGravadorURLGetter>> FGravadores;
};

// Follows one successful script from the request to the last event. The path holds a comma,
// accents, spaces and a character outside the BMP, so any conversion on the way that loses or
// changes a character shows in the comparison.
TEST_F(URLGetterRoteiro, ASuccessfulTransferReportsStartProgressTheExactPathAndEnd) {
  TRoteiro roteiro = ComArquivo(u"/tmp/cache/retrato de Aelin, ção \U0001F600.png");
  roteiro.Progressos = {{0, 300}, {120, 300}, {300, 300}};
  TRoteiros::Definir(URL(1), roteiro);
  TGravadorURLGetter gravador;
  gravador.Getter->CarregarURL(URL(1));
  EXPECT_EQ(gravador.Eventos, TEventos{"inicio"}) << "raised before CarregarURL returns";

  ASSERT_TRUE(gravador.EsperarConclusao());
  // The sent path may pass progress reports still queued; the end comes after all of them.
  EXPECT_EQ(gravador.SemProgresso(), (TEventos{"inicio", "dados", "fim"}));
  EXPECT_EQ(gravador.Eventos.back(), "fim");
  // The script gives 64-bit pairs and the recorder keeps 32-bit ones; all three reports must
  // arrive, in order and without being merged.
  EXPECT_EQ(gravador.Progressos,
            (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 300}, {120, 300}, {300, 300}}));
  EXPECT_EQ(gravador.ArquivoRecebido, roteiro.Arquivo);
  EXPECT_FALSE(gravador.Getter->Abortado());
}

struct TCasoFalha {
  const char* Nome;
  String Endereco;
  TRoteiro Roteiro;
  // Compared with SemProgresso(), so progress reports are left out of the lists.
  TEventos Esperado;
  bool ChegaATransferencia;
  TFalhaTransferencia Falha;  // as the getter has it when OnErro comes, with the script's status
};

// Runs each way a request can fail through the same checks. The script is defined even for
// addresses the getter should refuse by itself, so that a missing record shows the refusal came
// before any transfer ran. In the case that ends well without a file, Executar returns false with
// Falha() at Nenhuma, and the getter must still raise OnErro.
TEST_F(URLGetterRoteiro, FailuresEndWithOnErroLastAndRefusedAddressesNeverReachATransfer) {
  using F = TFalhaTransferencia;
  TRoteiro falha;
  falha.Sucesso = false;
  falha.CodigoResposta = 503;
  TRoteiro recusada;
  recusada.Iniciar = false;
  TRoteiro meio = ComArquivo(u"/tmp/meio.png");
  meio.Sucesso = false;
  const TCasoFalha casos[] = {
      {"fails once begun", u"http://exemplo/falha.png", falha, {"inicio", "fim", "erro"}, true, F::Servidor},
      {"refused by the transfer", u"http://exemplo/recusada.png", recusada, {"inicio", "erro"}, true, F::Endereco},
      {"a file, then failure", u"http://exemplo/meio.png", meio, {"inicio", "dados", "fim", "erro"}, true, F::Servidor},
      {"ends well without a file", u"ftp://exemplo/vazio.png", TRoteiro{}, {"inicio", "fim", "erro"}, true, F::Nenhuma},
      {"a scheme no platform fetches", u"gopher://exemplo/x.png", TRoteiro{}, {"inicio", "erro"}, false, F::Endereco},
      {"no scheme", u"exemplo/x.png", TRoteiro{}, {"inicio", "erro"}, false, F::Endereco},
      {"a file of another machine", u"file://outra/x.png", TRoteiro{}, {"inicio", "erro"}, false, F::Endereco},
  };
  for (const TCasoFalha& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TRoteiros::Definir(caso.Endereco, caso.Roteiro);
    TGravadorURLGetter gravador;
    gravador.Getter->CarregarURL(caso.Endereco);
    ASSERT_TRUE(ProcessarAte([&] { return gravador.Houve("erro"); }));
    // Keeps handling events a little longer, so that anything raised after OnErro would appear in
    // the list and break the comparison.
    ProcessarPor(30ms);
    EXPECT_EQ(gravador.SemProgresso(), caso.Esperado);
    EXPECT_EQ(TRoteiros::Iniciada(caso.Endereco), caso.ChegaATransferencia);
    EXPECT_EQ(gravador.Getter->Falha(), caso.Falha);
    EXPECT_EQ(gravador.Getter->CodigoResposta(), caso.Roteiro.CodigoResposta);
  }
  TGravadorURLGetter gravador;  // a new request forgets the last one's failure
  gravador.Getter->CarregarURL(u"gopher://exemplo/x.png");
  ASSERT_TRUE(ProcessarAte([&] { return gravador.Houve("erro"); }));
  gravador.Getter->CarregarURL(u"http://exemplo/outra.png");
  // Checked straight after CarregarURL, with no events processed in between: outra.png has no
  // script, so its own transfer is bound to fail later.
  EXPECT_EQ(gravador.Getter->Falha(), TFalhaTransferencia::Nenhuma);
}

// Scripts are found by the exact string. Had the getter trimmed the spaces or the tab, the lookup
// would miss, the transfer would fail as unscripted and no "dados" would come.
TEST_F(URLGetterRoteiro, TheTransferGetsTheURLAsGivenAndTheCredentials) {
  const String endereco = u"  https://exemplo/protegido.png\t";
  TRoteiros::Definir(endereco, ComArquivo(u"/tmp/protegido.png"));
  TGravadorURLGetter gravador;
  gravador.Getter->CarregarURL(endereco, u"ana", u"sénha ç");
  ASSERT_TRUE(gravador.EsperarConclusao());
  const TExecucao execucao = TRoteiros::Execucao(endereco);
  EXPECT_EQ(execucao.Pedido.URL, endereco) << "not trimmed";
  EXPECT_EQ(execucao.Pedido.Usuario, String(u"ana"));
  EXPECT_EQ(execucao.Pedido.Senha, String(u"sénha ç"));
  EXPECT_TRUE(gravador.Houve("dados"));
}

TEST_F(URLGetterRoteiro, FiveTransfersRunAndTheWaitingOnesAreServedFirstInFirstOutByTheSameWorkers) {
  // The counter belongs to the registry, which earlier tests share, so only the difference from
  // this value is checked.
  const int criados = EstadoDownloads().WorkersCriados;
  PedirSegurados(8);
  // Gives a sixth transfer time to begin by mistake before the counts are checked.
  ProcessarPor(50ms);
  const std::vector<String> primeiras = TRoteiros::Iniciadas();
  // Compared as sets because five workers start side by side and may record their transfers in any
  // order.
  EXPECT_EQ(std::set<String>(primeiras.begin(), primeiras.end()),
            (std::set<String>{URL(0), URL(1), URL(2), URL(3), URL(4)}));
  EXPECT_EQ(EstadoDownloads().WorkersEmExecucao, kMaximoWorkers);
  EXPECT_EQ(EstadoDownloads().JobsEmEspera, 3);

  // Lets one transfer go at a time, so exactly one worker becomes free and the next start is
  // predictable. Releasing URL(0) must bring the sixth record, for URL(5); URL(1) then brings
  // URL(6), and URL(2) brings URL(7).
  for (int proximo = 5; proximo < 8; ++proximo) {
    TRoteiros::Liberar(URL(proximo - 5));
    ASSERT_TRUE(ProcessarAte([&] { return TRoteiros::Execucoes().size() == std::size_t(proximo + 1); }));
    EXPECT_EQ(TRoteiros::Iniciadas().back(), URL(proximo));
  }
  TRoteiros::LiberarTodas();
  ASSERT_TRUE(EsperarDownloads());
  EXPECT_EQ(EstadoDownloads().WorkersCriados - criados, kMaximoWorkers) << "no worker beyond the first five";
  EXPECT_LE(EstadoDownloads().PicoWorkersEmExecucao, kMaximoWorkers);
}

TEST_F(URLGetterRoteiro, ACancelledWaitingJobIsNeverServedAndACancelledRunningOneStopsSilently) {
  PedirSegurados(6);
  // Waits for the single report of URL(0), so that its event list is known to be complete before
  // the cancellation.
  ASSERT_TRUE(ProcessarAte([&] { return FGravadores[0]->Houve("progresso"); }));
  // The waiting job is cancelled first. Cancelling the running one first would free a worker,
  // which could take URL(5) from the queue before its own cancellation.
  FGravadores[5]->Getter->LiberarJob();
  EXPECT_EQ(EstadoDownloads().JobsEmEspera, 0);
  FGravadores[0]->Getter->LiberarJob();

  // URL(0) has not been let go at this point, so its transfer can end only by noticing the stop
  // request.
  ASSERT_TRUE(ProcessarAte([] { return TRoteiros::Execucao(URL(0)).Terminada; }));
  EXPECT_TRUE(TRoteiros::Execucao(URL(0)).Parada) << "the detached transfer was asked to stop";
  TRoteiros::LiberarTodas();
  ASSERT_TRUE(EsperarDownloads());
  EXPECT_EQ(FGravadores[0]->Eventos, (TEventos{"inicio", "progresso"})) << "nothing after the cancellation";
  EXPECT_EQ(FGravadores[5]->Eventos, TEventos{"inicio"});
  EXPECT_FALSE(TRoteiros::Iniciada(URL(5)));
}

TEST_F(URLGetterRoteiro, StoppingFromOnProgressoOrByPararDownloadRaisesOnFimOnceAndStopsTheTransfer) {
  for (const bool porEAbort : {true, false}) {
    SCOPED_TRACE(porEAbort ? "EAbort from OnProgresso" : "PararDownload");
    // Both passes use URL(0), and Execucao returns the first record of a URL. Without this the
    // second pass would read the finished record of the first and not wait at all.
    TRoteiros::Esquecer();
    TRoteiros::Definir(URL(0), Segurado());
    TGravadorURLGetter gravador;
    // Runs inside the progress event. Abort() raises EAbort through the handler, while
    // PararDownload returns normally; the two must give the same events and differ only in
    // Abortado().
    gravador.AoProgredir = [&] { porEAbort ? Abort() : gravador.Getter->PararDownload(); };
    gravador.Getter->CarregarURL(URL(0));
    ASSERT_TRUE(ProcessarAte([] { return TRoteiros::Execucao(URL(0)).Terminada; }));
    ASSERT_TRUE(EsperarDownloads());
    EXPECT_TRUE(TRoteiros::Execucao(URL(0)).Parada);
    EXPECT_EQ(gravador.Eventos, (TEventos{"inicio", "progresso", "fim"}));
    EXPECT_EQ(gravador.Getter->Abortado(), porEAbort);
  }
}

TEST_F(URLGetterRoteiro, LoadingAgainDropsTheRunningTransferWithoutAnEventOfItsOwn) {
  TRoteiros::Definir(URL(0), Segurado());
  TRoteiros::Definir(URL(1), ComArquivo(u"/tmp/segundo.png"));
  TGravadorURLGetter gravador;
  gravador.Getter->CarregarURL(URL(0));
  ASSERT_TRUE(ProcessarAte([&] { return gravador.Houve("progresso"); }));
  // Drops the events of the first request, so the list checked below holds the second one's and
  // would reveal a stray "fim" or "erro" from the dropped transfer.
  gravador.Eventos.clear();
  gravador.Getter->CarregarURL(URL(1));
  ASSERT_TRUE(gravador.EsperarConclusao());
  ASSERT_TRUE(EsperarDownloads());
  // URL(0) was never let go, so a finished transfer here proves that the new request made it stop.
  EXPECT_TRUE(TRoteiros::Execucao(URL(0)).Parada);
  EXPECT_EQ(gravador.SemProgresso(), (TEventos{"inicio", "dados", "fim"}));
  EXPECT_EQ(gravador.ArquivoRecebido, String(u"/tmp/segundo.png"));
}

struct TCasoLimite {
  const char* Nome;
  std::int64_t Posicao, Maximo;
  bool IgnorarParada;
  TEventos Esperado;  // but the progress reports
  bool Parada;
};

// The limit holds whatever the platform's transfer does: one that announces or sends too much is
// stopped, and its file never reaches the requester even when it does not stop.
TEST_F(URLGetterRoteiro, ABodyAboveTheMaximumFailsTheJobWhateverTheTransferDoes) {
  constexpr std::int64_t maximo = TLimitesTransferencia::kTamanhoMaximoPadrao;
  const TCasoLimite casos[] = {
      {"announced above", 0, maximo + 1, false, {"inicio", "fim", "erro"}, true},
      {"sent above, never announced", maximo + 1, 0, false, {"inicio", "fim", "erro"}, true},
      {"above, and the transfer does not stop", maximo + 1, maximo + 1, true, {"inicio", "fim", "erro"}, false},
      {"exactly the maximum", maximo, maximo, false, {"inicio", "dados", "fim"}, false},
  };
  int n = 0;
  for (const TCasoLimite& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    TRoteiro roteiro = ComArquivo(u"/tmp/grande.png");
    roteiro.Progressos = {{caso.Posicao, caso.Maximo}, {caso.Posicao, caso.Maximo}};
    roteiro.IgnorarParada = caso.IgnorarParada;
    // A new URL for each case, so that Execucao(URL(n)) finds the record of this case and not of
    // an earlier one.
    TRoteiros::Definir(URL(++n), roteiro);
    TGravadorURLGetter gravador;
    gravador.Getter->CarregarURL(URL(n));
    ASSERT_TRUE(gravador.EsperarConclusao());
    ASSERT_TRUE(EsperarDownloads());
    EXPECT_EQ(gravador.SemProgresso(), caso.Esperado);
    EXPECT_TRUE(gravador.Houve("progresso")) << "the requester sees the size that stopped it";
    EXPECT_EQ(TRoteiros::Execucao(URL(n)).Parada, caso.Parada);
    EXPECT_EQ(gravador.Getter->Falha(),
              gravador.Houve("erro") ? TFalhaTransferencia::Excesso : TFalhaTransferencia::Nenhuma);
  }
}

// Each test shuts the registry down and starts a new one for the tests that follow.
class FinalizacaoRoteiro : public URLGetterRoteiro {
protected:
  // The base class goes first: it lets go a transfer that outlived the shut-down, and only then
  // can the count of workers reach zero. The test body has already shut the registry down, so
  // FinalizarKELDURLGetter runs a second time here before the new start.
  void TearDown() override {
    URLGetterRoteiro::TearDown();
    EXPECT_TRUE(ProcessarAte([] { return WorkersVivos() == 0; }));
    FinalizarKELDURLGetter();
    IniciarKELDURLGetter();
  }

  static std::chrono::milliseconds Cronometrar(void (*Acao)()) {
    // A steady clock, so a change of the system time cannot distort the measure. The cast drops
    // fractions of a millisecond.
    const auto inicio = std::chrono::steady_clock::now();
    Acao();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  }
};

TEST_F(FinalizacaoRoteiro, StopsHeldTransfersWithinTheWaitStartsNoWaitingOneAndReleasesThePlatform) {
  // One request more than there are workers: five transfers are held and the sixth job waits in
  // the queue.
  PedirSegurados(kMaximoWorkers + 1);
  EXPECT_TRUE(TRoteiros::PlataformaIniciada());
  EXPECT_LT(Cronometrar(&FinalizarKELDURLGetter), kEsperaFinalizacao);
  EXPECT_EQ(WorkersVivos(), 0) << "every worker thread has ended once the shut-down returns";
  EXPECT_FALSE(TRoteiros::PlataformaIniciada());
  EXPECT_FALSE(TRoteiros::Iniciada(URL(kMaximoWorkers))) << "a waiting job is not started by the shut-down";
  // None of these was let go, so each can have ended only because the shut-down asked it to stop.
  for (int i = 0; i < kMaximoWorkers; ++i) EXPECT_TRUE(TRoteiros::Execucao(URL(i)).Parada);
  FGravadores.clear();  // jobs of a registry that is shut down can still be cancelled
}

TEST_F(FinalizacaoRoteiro, ATransferThatDoesNotStopIsWaitedForAtMostTheLimitAndKeepsThePlatform) {
  TRoteiro teimoso = Segurado();
  // With this set, the transfer leaves its hold only through Liberar, and the shut-down's request
  // to stop goes unheard.
  teimoso.IgnorarParada = true;
  TRoteiros::Definir(URL(0), teimoso);
  TGravadorURLGetter gravador;
  gravador.Getter->CarregarURL(URL(0));
  // Makes sure the transfer is running; a job still in the queue would leave the shut-down nothing
  // to wait for.
  ASSERT_TRUE(ProcessarAte([] { return TRoteiros::Iniciada(URL(0)); }));

  const std::chrono::milliseconds duracao = Cronometrar(&FinalizarKELDURLGetter);
  // The margins allow for timer precision below and for a busy machine above.
  EXPECT_GE(duracao, kEsperaFinalizacao - 100ms);
  EXPECT_LT(duracao, kEsperaFinalizacao + 1s);
  EXPECT_EQ(WorkersVivos(), 1);
  EXPECT_TRUE(TRoteiros::PlataformaIniciada()) << "a transfer still runs on it";

  // Ends the leftover worker before the test returns.
  TRoteiros::Liberar(URL(0));
  EXPECT_TRUE(ProcessarAte([] { return WorkersVivos() == 0; })) << "it ends once let go";
  EXPECT_TRUE(TRoteiros::Execucao(URL(0)).Terminada);
}

}  // namespace
