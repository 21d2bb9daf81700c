#include "common/GravadorURLGetter.h"
#include "common/ImpressaoQt.h"
#include "common/ServidorHTTPLocal.h"
#include "platform/core/SysUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace std::chrono_literals;

namespace {

class URLGetter : public ::testing::Test {
protected:
  // A body sent slowly and never finished: the transfer runs until it is stopped.
  static TRespostaTeste SemFim() {
    TRespostaTeste r;
    r.Corpo = QByteArray(1 << 20, 'z');
    r.TamanhoPedaco = 64;
    r.Pausa = 200ms;
    r.NuncaTerminar = true;
    return r;
  }

  static TRespostaTeste Corpo(const QByteArray& Dados) {
    TRespostaTeste r;
    r.Corpo = Dados;
    return r;
  }

  // Waits until the registry has nothing running or waiting.
  static bool EsperarRegistroVazio() {
    return ProcessarAte([] {
      const TEstadoDownloads e = EstadoDownloads();
      return e.WorkersEmExecucao == 0 && e.JobsEmEspera == 0;
    });
  }

  void TearDown() override { EXPECT_TRUE(EsperarRegistroVazio()); }

  TServidorHTTPLocal FServidor;
};

TEST_F(URLGetter, ABlankURLStartsNothingAndRaisesNothing) {
  const int criados = EstadoDownloads().WorkersCriados;
  TGravadorURLGetter gravador;
  for (const String& branco : {String(), String(u"   "), String(u" \t\r\n ")}) {
    gravador.Getter->CarregarURL(branco);
    EXPECT_FALSE(gravador.Getter->Abortado());
  }
  ProcessarPor(50ms);
  EXPECT_TRUE(gravador.Eventos.empty());
  EXPECT_EQ(EstadoDownloads().WorkersCriados, criados);
  EXPECT_EQ(EstadoDownloads().JobsEmEspera, 0);
}

TEST_F(URLGetter, ASuccessfulDownloadReportsStartProgressFileAndEndInOrder) {
  const QByteArray corpo(100000, 'k');
  TRespostaTeste resposta = Corpo(corpo);
  resposta.TamanhoPedaco = 20000;
  resposta.Pausa = 5ms;
  FServidor.Definir("/retrato.png", resposta);
  TGravadorURLGetter gravador;
  gravador.Getter->CarregarURL(FServidor.URL(QStringLiteral("/retrato.png")));
  EXPECT_EQ(gravador.Eventos, TEventos{"inicio"}) << "raised before CarregarURL returns";

  ASSERT_TRUE(gravador.EsperarConclusao());
  EXPECT_EQ(gravador.Tipos(), (TEventos{"inicio", "progresso", "dados", "fim"}));
  EXPECT_EQ(gravador.Vezes("fim"), 1);
  EXPECT_EQ(gravador.ConteudoLido, corpo.toStdString()) << "the file is complete while OnDados runs";
  EXPECT_EQ(gravador.Progressos.back(), std::make_pair(std::int32_t(corpo.size()), std::int32_t(corpo.size())));
}

TEST_F(URLGetter, AProgressReportForAResourceOfUnknownSizeCarriesZero) {
  TRespostaTeste resposta = Corpo(QByteArray(30000, 'u'));
  resposta.DeclararTamanho = false;
  FServidor.Definir("/sem-tamanho", resposta);
  TGravadorURLGetter gravador;
  gravador.Getter->CarregarURL(FServidor.URL(QStringLiteral("/sem-tamanho")));
  ASSERT_TRUE(gravador.EsperarConclusao());
  ASSERT_FALSE(gravador.Progressos.empty());
  for (const auto& [posicao, maximo] : gravador.Progressos) EXPECT_EQ(maximo, 0);
  EXPECT_EQ(gravador.Progressos.back().first, 30000);
}

TEST_F(URLGetter, FailuresEndWithOnErroLastAndNeverWithAFile) {
  TRespostaTeste truncado = Corpo(QByteArray(5000, 't'));
  truncado.CortarEm = 100;
  FServidor.Definir("/truncado", truncado);
  TRespostaTeste protegido = Corpo("x");
  protegido.UsuarioSenha = "ana:abc";
  FServidor.Definir("/protegido", protegido);
  TServidorHTTPLocal desligado;
  const QString inalcancavel = desligado.URL(QStringLiteral("/x"));
  desligado.Parar();

  const std::pair<QString, TEventos> casos[] = {
      {FServidor.URL(QStringLiteral("/inexistente")), {"inicio", "fim", "erro"}},
      {FServidor.URL(QStringLiteral("/truncado")), {"inicio", "fim", "erro"}},
      {FServidor.URL(QStringLiteral("/protegido")), {"inicio", "fim", "erro"}},
      {inalcancavel, {"inicio", "fim", "erro"}},
      {QStringLiteral("xyz://127.0.0.1/a.png"), {"inicio", "erro"}},
  };
  for (const auto& [url, esperado] : casos) {
    SCOPED_TRACE(url.toStdString());
    TGravadorURLGetter gravador;
    gravador.Getter->CarregarURL(url);
    ASSERT_TRUE(ProcessarAte([&] { return gravador.Houve("erro"); }));
    ProcessarPor(50ms);
    EXPECT_EQ(gravador.SemProgresso(), esperado);
  }
}

TEST_F(URLGetter, CredentialsOfTheRequestReachAServerThatAsks) {
  TRespostaTeste protegido = Corpo("retrato");
  protegido.UsuarioSenha = "ana:abc";
  FServidor.Definir("/protegido", protegido);
  TGravadorURLGetter gravador;
  gravador.Getter->CarregarURL(FServidor.URL(QStringLiteral("/protegido")), QStringLiteral("ana"), QStringLiteral("abc"));
  ASSERT_TRUE(gravador.EsperarConclusao());
  EXPECT_EQ(gravador.ConteudoLido, "retrato");
  EXPECT_FALSE(gravador.Houve("erro"));
}

// Five portraits trickling a byte a second hold every worker; with the default limits they give
// up in well under a minute and free their workers for a sixth, ordinary portrait.
TEST_F(URLGetter, TricklingServersGiveUpAndLeaveTheWorkersToOthers) {
  TRespostaTeste gotejando = Corpo(QByteArray(100000, 'g'));
  gotejando.TamanhoPedaco = 1;
  gotejando.Pausa = 1s;
  FServidor.Definir("/gotejando", gotejando);
  FServidor.Definir("/comum.png", Corpo("comum"));
  std::vector<std::unique_ptr<TGravadorURLGetter>> lentos;
  for (int i = 0; i < kMaximoWorkers; ++i) {
    lentos.push_back(std::make_unique<TGravadorURLGetter>());
    lentos.back()->Getter->CarregarURL(FServidor.URL(QStringLiteral("/gotejando?n=%1").arg(i)));
  }
  TGravadorURLGetter comum;
  comum.Getter->CarregarURL(FServidor.URL(QStringLiteral("/comum.png")));

  ASSERT_TRUE(ProcessarAte([&] { return comum.Houve("fim"); }, 45s));
  EXPECT_EQ(comum.ConteudoLido, "comum");
  for (const auto& lento : lentos) {
    ASSERT_TRUE(ProcessarAte([&] { return lento->Houve("erro"); }, 5s));
    EXPECT_FALSE(lento->Houve("dados"));
  }
}

// Six getters, six answers held back: five transfers run, the sixth waits for a worker.
class URLGetterFila : public URLGetter {
protected:
  void SetUp() override {
    for (int i = 0; i < 6; ++i) {
      FPortoes.push_back(std::make_shared<TPortao>());
      TRespostaTeste resposta = Corpo("corpo" + QByteArray::number(i));
      resposta.Portao = FPortoes.back();
      FServidor.Definir(Caminho(i), resposta);
      FGravadores.push_back(std::make_unique<TGravadorURLGetter>());
    }
    FCriados = EstadoDownloads().WorkersCriados;
    for (int i = 0; i < 6; ++i) FGravadores[i]->Getter->CarregarURL(FServidor.URL(QString::fromLatin1(Caminho(i))));
    ASSERT_TRUE(ProcessarAte([this] { return FServidor.Pedidos().size() == 5; }));
    ProcessarPor(100ms);
  }

  void TearDown() override {
    for (auto& portao : FPortoes) portao->Abrir();
    URLGetter::TearDown();
  }

  static QByteArray Caminho(int i) { return "/fila" + QByteArray::number(i); }

  std::vector<std::shared_ptr<TPortao>> FPortoes;
  std::vector<std::unique_ptr<TGravadorURLGetter>> FGravadores;
  int FCriados = 0;
};

TEST_F(URLGetterFila, TheSixthRequestIsServedByAWorkerThatFinishedAnother) {
  EXPECT_EQ(FServidor.PedidosPara(Caminho(5)), 0);
  EXPECT_EQ(EstadoDownloads().WorkersEmExecucao, 5);
  EXPECT_EQ(EstadoDownloads().JobsEmEspera, 1);
  EXPECT_EQ(FGravadores[5]->Eventos, TEventos{"inicio"});

  FPortoes[0]->Abrir();
  FPortoes[5]->Abrir();
  ASSERT_TRUE(FGravadores[5]->EsperarConclusao());
  EXPECT_EQ(FGravadores[5]->ConteudoLido, "corpo5");
  EXPECT_EQ(EstadoDownloads().WorkersCriados - FCriados, 5) << "no sixth worker was made";
  EXPECT_LE(EstadoDownloads().PicoWorkersEmExecucao, kMaximoWorkers);
}

TEST_F(URLGetterFila, ACancelledWaitingJobLeavesTheQueueAndIsNeverServed) {
  FGravadores[5]->Getter->LiberarJob();
  EXPECT_EQ(EstadoDownloads().JobsEmEspera, 0);
  for (auto& portao : FPortoes) portao->Abrir();
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(FGravadores[i]->EsperarConclusao());
  ASSERT_TRUE(EsperarRegistroVazio());
  ProcessarPor(50ms);
  EXPECT_EQ(FServidor.PedidosPara(Caminho(5)), 0);
  EXPECT_EQ(FGravadores[5]->Eventos, TEventos{"inicio"});
}

TEST_F(URLGetter, LoadingAgainWhileATransferRunsDropsTheFirstWithoutAnEventOfItsOwn) {
  FServidor.Definir("/sem-fim", SemFim());
  FServidor.Definir("/segundo.png", Corpo("segundo"));
  TGravadorURLGetter gravador;
  gravador.Getter->CarregarURL(FServidor.URL(QStringLiteral("/sem-fim")));
  ASSERT_TRUE(ProcessarAte([&] { return gravador.Houve("progresso"); }));

  gravador.Eventos.clear();
  gravador.Getter->CarregarURL(FServidor.URL(QStringLiteral("/segundo.png")));
  ASSERT_TRUE(gravador.EsperarConclusao());
  ASSERT_TRUE(ProcessarAte([&] { return FServidor.ConexoesAtivas() == 0; })) << "the first transfer stopped";
  ProcessarPor(300ms);
  // the first one's progress reports may still arrive
  EXPECT_EQ(gravador.SemProgresso(), (TEventos{"inicio", "dados", "fim"}));
  EXPECT_EQ(gravador.ConteudoLido, "segundo");
}

TEST_F(URLGetter, PararDownloadRaisesOnFimAlsoWhenIdle) {
  TGravadorURLGetter gravador;
  gravador.Getter->PararDownload();
  EXPECT_EQ(gravador.Eventos, TEventos{"fim"});

  FServidor.Definir("/sem-fim", SemFim());
  gravador.Getter->CarregarURL(FServidor.URL(QStringLiteral("/sem-fim")));
  ASSERT_TRUE(ProcessarAte([&] { return gravador.Houve("progresso"); }));
  gravador.Getter->PararDownload();
  ASSERT_TRUE(ProcessarAte([&] { return FServidor.ConexoesAtivas() == 0; }));
  ProcessarPor(300ms);
  EXPECT_EQ(gravador.Vezes("fim"), 2);
  EXPECT_FALSE(gravador.Houve("erro"));
  EXPECT_FALSE(gravador.Getter->Abortado());
}

TEST_F(URLGetter, EAbortFromOnProgressoStopsTheRequestAndRaisesOnFimOnce) {
  FServidor.Definir("/sem-fim", SemFim());
  TGravadorURLGetter gravador;
  gravador.AoProgredir = [] { Abort(); };
  gravador.Getter->CarregarURL(FServidor.URL(QStringLiteral("/sem-fim")));
  ASSERT_TRUE(ProcessarAte([&] { return gravador.Houve("fim"); }));
  EXPECT_TRUE(gravador.Getter->Abortado());
  EXPECT_EQ(gravador.Eventos, (TEventos{"inicio", "progresso", "fim"}));

  ASSERT_TRUE(ProcessarAte([&] { return FServidor.ConexoesAtivas() == 0; })) << "the transfer stopped";
  ProcessarPor(300ms);
  EXPECT_EQ(gravador.Eventos, (TEventos{"inicio", "progresso", "fim"})) << "nothing after the cancellation";

  gravador.AoProgredir = nullptr;
  FServidor.Definir("/outro", Corpo("o"));
  gravador.Getter->CarregarURL(FServidor.URL(QStringLiteral("/outro")));
  EXPECT_FALSE(gravador.Getter->Abortado());
  ASSERT_TRUE(ProcessarAte([&] { return gravador.Vezes("fim") == 2; }));
}

TEST_F(URLGetter, TheRequesterMayFreeTheGetterFromInsideOnDados) {
  FServidor.Definir("/a.png", Corpo("a"));
  FServidor.Definir("/b.png", Corpo("b"));
  auto* primeiro = new TGravadorURLGetter;
  bool liberado = false;
  primeiro->AoReceberDados = [&](const String&) {
    liberado = true;
    delete primeiro;  // last: this closure goes with it
  };
  TGravadorURLGetter segundo;
  primeiro->Getter->CarregarURL(FServidor.URL(QStringLiteral("/a.png")));
  segundo.Getter->CarregarURL(FServidor.URL(QStringLiteral("/b.png")));
  ASSERT_TRUE(ProcessarAte([&] { return liberado; }));
  ASSERT_TRUE(segundo.EsperarConclusao());
  EXPECT_EQ(segundo.ConteudoLido, "b");
}

// Requests started and cancelled at random moments, also from inside the events: every request
// reaches the server at most once, every one left alone ends, and the registry empties.
TEST_F(URLGetter, TheRegistryStaysConsistentWhenJobsAreCancelledAtAnyMoment) {
  TRespostaTeste lento = Corpo(QByteArray(3000, 'l'));
  lento.TamanhoPedaco = 500;
  lento.Pausa = 3ms;
  FServidor.Definir("/lento", lento);
  std::mt19937 sorteio(20240611);
  struct TPedidoAleatorio {
    TGravadorURLGetter Gravador;
    bool Pendente = false;  // loading, and not cancelled since
  };
  std::vector<std::unique_ptr<TPedidoAleatorio>> pedidos;
  for (int i = 0; i < 12; ++i) {
    auto pedido = std::make_unique<TPedidoAleatorio>();
    TPedidoAleatorio* p = pedido.get();
    p->Gravador.AoReceberDados = [p, &sorteio](const String&) {
      if (sorteio() % 4 != 0) return;
      p->Gravador.Getter->LiberarJob();
      p->Pendente = false;
    };
    p->Gravador.AoProgredir = [p, &sorteio] {
      if (sorteio() % 8 == 0) p->Gravador.Getter->PararDownload();  // raises OnFim: it has ended
    };
    pedidos.push_back(std::move(pedido));
  }
  int numero = 0;
  for (int passo = 0; passo < 150; ++passo) {
    TPedidoAleatorio& p = *pedidos[sorteio() % pedidos.size()];
    switch (sorteio() % 3) {
      case 0:
        p.Gravador.Eventos.clear();
        p.Pendente = true;
        p.Gravador.Getter->CarregarURL(FServidor.URL(QStringLiteral("/lento?n=%1").arg(++numero)));
        break;
      case 1:
        p.Gravador.Getter->LiberarJob();
        p.Pendente = false;
        break;
      case 2:
        ProcessarPor(std::chrono::milliseconds(sorteio() % 10));
        break;
    }
    EXPECT_LE(EstadoDownloads().WorkersEmExecucao, kMaximoWorkers);
  }
  ASSERT_TRUE(EsperarRegistroVazio());
  ProcessarPor(100ms);

  for (const auto& p : pedidos) {
    if (!p->Pendente) continue;
    EXPECT_TRUE(p->Gravador.Houve("fim") || p->Gravador.Houve("erro")) << testing::PrintToString(p->Gravador.Eventos);
  }
  std::map<QByteArray, int> vezes;
  for (const TPedidoRecebido& p : FServidor.Pedidos()) ++vezes[p.Caminho];
  for (const auto& [caminho, n] : vezes) EXPECT_EQ(n, 1) << caminho.toStdString();
  EXPECT_GT(vezes.size(), 10u);
  EXPECT_LE(EstadoDownloads().PicoWorkersEmExecucao, kMaximoWorkers);
}

}  // namespace
