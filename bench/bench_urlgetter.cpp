// Downloads through the URL getter against the local test server on 127.0.0.1:
// - CemPedidos: 100 requests for distinct URLs from 100 getters at once. Reports the total time,
//   how many were answered, the most workers that ran at once, and the speed-up over the same
//   100 requests made one after another by one getter (the baseline, in the same iteration).
//   "curl_aceleracao" is the same figure for curl itself: one curl fetching the 100 URLs with 5
//   parallel transfers against one curl fetching them one after another, in the same iteration.
// - Vazao: one large download through a getter against `curl -o` of the same URL from the same
//   server, in the same iteration; "vs_curl" is curl's time over ours (throughput ratio).
#include "common/RedeIsolada.h"
#include "common/ServidorHTTPLocal.h"
#include "pictures/KELDURLGetter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kPedidos = 100;
// Below the transfer's maximum body, and well above any portrait.
constexpr qsizetype kTamanhoGrande = 24ll * 1024 * 1024;

// A getter that counts its ends.
class TContador : public TObject {
public:
  TContador() {
    FGetter.SetOnFim(TNotifyEvent(this, &TContador::Fim));
    FGetter.SetOnErro(TNotifyEvent(this, &TContador::Erro));
  }
  void Carregar(const QString& URL) {
    Terminou = Falhou = false;
    FGetter.CarregarURL(URL);
  }
  bool Terminou = false;
  bool Falhou = false;

private:
  void Fim(TObject*) { Terminou = true; }
  void Erro(TObject*) { Falhou = true; }
  TKELDURLGetter FGetter;
};

template <class F>
void ProcessarAte(F Condicao) {
  while (!Condicao()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

TServidorHTTPLocal& Servidor() {
  static TServidorHTTPLocal servidor;
  return servidor;
}

QString URLPedido(int Iteracao, int i) {
  return Servidor().URL(QStringLiteral("/pedido?i=%1&n=%2").arg(Iteracao).arg(i));
}

// One curl process fetching every URL into Pasta, Paralelos at a time (1: one after another).
double TempoCurl(const QStringList& URLs, int Paralelos, const QTemporaryDir& Pasta) {
  QStringList argumentos{QStringLiteral("-s"), QStringLiteral("--noproxy"), QStringLiteral("*")};
  if (Paralelos > 1)
    argumentos << QStringLiteral("-Z") << QStringLiteral("--parallel-immediate") << QStringLiteral("--parallel-max")
               << QString::number(Paralelos);
  for (int i = 0; i < URLs.size(); ++i)
    argumentos << QStringLiteral("-o") << Pasta.filePath(QString::number(i)) << URLs[i];
  QElapsedTimer relogio;
  relogio.start();
  const int saida = QProcess::execute(QStringLiteral("curl"), argumentos);
  return saida == 0 ? relogio.nsecsElapsed() / 1e9 : -1;
}

void CemPedidos(benchmark::State& State) {
  TRespostaTeste resposta;
  resposta.Corpo = QByteArray(16 * 1024, 'p');
  resposta.Pausa = std::chrono::milliseconds(5);  // a server that takes a while to answer
  Servidor().Definir("/pedido", resposta);
  FinalizarKELDURLGetter();  // a fresh registry: its peak is this benchmark's
  IniciarKELDURLGetter();
  int iteracao = 0, respondidos = 0;
  double paralelo = 0, sequencial = 0, curlParalelo = 0, curlSequencial = 0;
  QTemporaryDir pasta;
  for (auto _ : State) {
    ++iteracao;
    std::vector<std::unique_ptr<TContador>> contadores;
    for (int i = 0; i < kPedidos; ++i) contadores.push_back(std::make_unique<TContador>());
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < kPedidos; ++i) contadores[i]->Carregar(URLPedido(2 * iteracao, i));
    ProcessarAte([&] {
      for (const auto& c : contadores)
        if (!c->Terminou) return false;
      return true;
    });
    paralelo += relogio.nsecsElapsed() / 1e9;
    for (const auto& c : contadores) respondidos += c->Terminou && !c->Falhou;

    TContador um;
    relogio.restart();
    for (int i = 0; i < kPedidos; ++i) {
      um.Carregar(URLPedido(2 * iteracao + 1, i));
      ProcessarAte([&] { return um.Terminou; });
    }
    sequencial += relogio.nsecsElapsed() / 1e9;

    QStringList urls;
    for (int i = 0; i < kPedidos; ++i) urls << URLPedido(-iteracao, i);
    curlParalelo += TempoCurl(urls, kMaximoWorkers, pasta);
    curlSequencial += TempoCurl(urls, 1, pasta);
  }
  State.counters["total_s"] = paralelo / iteracao;
  State.counters["respondidos"] = static_cast<double>(respondidos) / iteracao;
  State.counters["pico_workers"] = EstadoDownloads().PicoWorkersEmExecucao;
  State.counters["aceleracao"] = sequencial / paralelo;
  State.counters["curl_aceleracao"] = curlSequencial / curlParalelo;
}

void Vazao(benchmark::State& State) {
  TRespostaTeste grande;
  grande.Corpo = QByteArray(kTamanhoGrande, 'g');
  grande.TamanhoPedaco = 1 << 20;
  Servidor().Definir("/grande.bin", grande);
  const QString url = Servidor().URL(QStringLiteral("/grande.bin"));
  QTemporaryDir pasta;
  double nosso = 0, curl = 0;
  bool falhou = false;
  for (auto _ : State) {
    QElapsedTimer relogio;
    relogio.start();
    const int saida = QProcess::execute(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("--noproxy"),
                                                                 QStringLiteral("*"), QStringLiteral("-o"),
                                                                 pasta.filePath(QStringLiteral("grande.bin")), url});
    curl += relogio.nsecsElapsed() / 1e9;
    falhou = falhou || saida != 0;

    TContador getter;
    relogio.restart();
    getter.Carregar(url);
    ProcessarAte([&] { return getter.Terminou; });
    nosso += relogio.nsecsElapsed() / 1e9;
    falhou = falhou || getter.Falhou;
  }
  if (falhou) State.SkipWithError("a download failed");
  State.counters["MB_s"] = State.iterations() * (kTamanhoGrande / 1e6) / nosso;
  State.counters["vs_curl"] = curl / nosso;
}

BENCHMARK(CemPedidos)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(Vazao)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const TRedeIsolada rede;
  IniciarKELDURLGetter();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinalizarKELDURLGetter();
  return 0;
}
