// Saving and loading the Marwen Glade sheet, each against a memcpy of the bytes it saves, in the
// same run: a full sheet (one record per dataset, every field filled, texts at their declared
// sizes), 100 such records per dataset, and 100, 1,000 and 10,000 records per dataset with texts
// of a few dozen characters, whose per-record costs show whether saving and loading stay linear.
// A save reads the record store, which takes more memory than the bytes it saves: a memcpy of
// a block the size of the store's records, in the same run, shows what reading that much memory
// costs per record at each size once it no longer fits in the caches.
//
// Only the module's work is timed: the host stream's buffer is sized once and reused (a save
// rewinds it and writes over the same bytes, a load reads it in place), and nothing is copied
// out inside the timed loop.
//
// On a shared machine one measurement of a few microseconds moves by half from run to run, so
// every benchmark runs as repetitions interleaved at random with every other one's (unless the
// command line sets them otherwise), and each ratio to memcpy is printed three ways: "paired",
// the median over all runs of a save or load of its ratio to a memcpy timed right after it (the
// second of two, so that the bytes are in the caches as in memcpy's own benchmark); "medians",
// the ratio of the medians of the two benchmarks' repetitions; "minima", of their fastest
// repetitions. A save's or load's time is its own work alone in all three.
#include "HostStreams.h"
#include "RelatorioDeRazoes.h"
#include "sheet/ficTeste.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

struct TFicha {
  TFicha() : F(static_cast<TficTeste*>(CriarFichaDaClasse<TficTeste>(nullptr))) { F->_AddRef(); }
  ~TFicha() { F->_Release(); }
  TFicha(const TFicha&) = delete;
  TFicha& operator=(const TFicha&) = delete;
  TficTeste* F;
};

constexpr int kTextoCurto = 30;  // "a few dozen characters"

// One record in every dataset: texts at their declared sizes (Cheio) or kTextoCurto long,
// integers the record's number.
void AcrescentarRegistro(TficTeste* ficha, int n, bool Cheio) {
  for (TKELDDataSet* ds : {ficha->CaixadeTexto(), ficha->Pagina2(), ficha->Pagina3()}) {
    ds->Append();
    for (TField* campo : ds->FieldList()) {
      if (campo->DataType() == ftString)
        campo->SetAsString(
            QString(Cheio ? campo->Size() : std::min(campo->Size(), kTextoCurto), QLatin1Char('a' + n % 26)));
      else
        campo->SetAsInteger(n);
    }
    ds->Post();
  }
}

struct TCaso {
  int Registros;
  bool Cheio;
};

// The heap's bytes in use, in its arenas and in blocks of their own.
std::size_t BytesEmUso() {
  const struct mallinfo2 uso = mallinfo2();
  return uso.uordblks + uso.hblkhd;
}

// Everything a case's benchmarks use, made once and kept for the whole run, so that
// repetitions interleaved with other cases' find it as they left it: the filled sheet and the
// bytes it saves, memcpy's destination, and the sheet the loads go into.
struct TDadosDoCaso {
  explicit TDadosDoCaso(TCaso caso) : Registros(caso.Registros) {
    const std::size_t antes = BytesEmUso();
    for (int n = 0; n < caso.Registros; ++n) AcrescentarRegistro(Ficha.F, n, caso.Cheio);
    BytesDoArmazenamento = BytesEmUso() - antes;
    auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
    Ficha.F->SalvarFicha(stream.get());
    Salvo = stream->Dados();
    Copia.resize(Salvo.size());
  }
  TFicha Ficha;
  int Registros;
  std::size_t BytesDoArmazenamento;  // what the records took from the heap as they were added
  std::vector<unsigned char> Salvo;
  std::vector<unsigned char> Copia;
  TFicha Carregada;
  // A block the size of the store's records and memcpy's destination for it, made on first use.
  std::vector<unsigned char> Armazenamento;
  std::vector<unsigned char> CopiaDoArmazenamento;
};

std::map<std::pair<int, bool>, std::unique_ptr<TDadosDoCaso>> GCasos;

TDadosDoCaso& Dados(TCaso caso) {
  std::unique_ptr<TDadosDoCaso>& dados = GCasos[{caso.Registros, caso.Cheio}];
  if (!dados) dados = std::make_unique<TDadosDoCaso>(caso);
  return *dados;
}

void CopiarBytes(TDadosDoCaso& dados) {
  std::memcpy(dados.Copia.data(), dados.Salvo.data(), dados.Salvo.size());
  benchmark::DoNotOptimize(dados.Copia.data());
  benchmark::ClobberMemory();
}

void Copiar(benchmark::State& state, TCaso caso) {
  TDadosDoCaso& dados = Dados(caso);
  const std::vector<unsigned char>& origem = dados.Salvo;
  for (auto _ : state) CopiarBytes(dados);
  state.SetBytesProcessed(static_cast<std::int64_t>(origem.size()) * state.iterations());
}

// Times Operacao, which is all the benchmark's time, and after each run of it a memcpy of the
// case's bytes, the second of two (the first brings them back into the caches, as Copiar's loop
// has them): the median of the runs' ratios (the counter x_memcpy) compares the two under the
// same load of the machine.
template <class F>
void MedirComCopia(benchmark::State& state, TDadosDoCaso& dados, F Operacao) {
  using Relogio = std::chrono::steady_clock;
  std::vector<double> razoes;
  for (auto _ : state) {
    const Relogio::time_point inicio = Relogio::now();
    Operacao();
    const std::chrono::duration<double> tempo = Relogio::now() - inicio;
    state.SetIterationTime(tempo.count());
    CopiarBytes(dados);
    const Relogio::time_point copiando = Relogio::now();
    CopiarBytes(dados);
    const std::chrono::duration<double> copia = Relogio::now() - copiando;
    razoes.push_back(tempo / copia);
  }
  const auto mediana = razoes.begin() + static_cast<std::ptrdiff_t>(razoes.size() / 2);
  std::nth_element(razoes.begin(), mediana, razoes.end());
  if (mediana != razoes.end()) state.counters["x_memcpy"] = *mediana;
  state.SetBytesProcessed(static_cast<std::int64_t>(dados.Salvo.size()) * state.iterations());
}

void CopiarArmazenamento(benchmark::State& state, TCaso caso) {
  TDadosDoCaso& dados = Dados(caso);
  if (dados.Armazenamento.empty()) {
    dados.Armazenamento.assign(dados.BytesDoArmazenamento, 1);
    dados.CopiaDoArmazenamento.assign(dados.BytesDoArmazenamento, 0);
  }
  for (auto _ : state) {
    std::memcpy(dados.CopiaDoArmazenamento.data(), dados.Armazenamento.data(), dados.Armazenamento.size());
    benchmark::DoNotOptimize(dados.CopiaDoArmazenamento.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(dados.Armazenamento.size()) * state.iterations());
}

void Salvar(benchmark::State& state, TCaso caso) {
  TDadosDoCaso& dados = Dados(caso);
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(dados.Salvo));
  MedirComCopia(state, dados, [&] {
    stream->SetPosition(0);
    dados.Ficha.F->SalvarFicha(stream.get());
  });
  if (stream->Dados() != dados.Salvo) state.SkipWithError("the save wrote other bytes");
}

void Carregar(benchmark::State& state, TCaso caso) {
  TDadosDoCaso& dados = Dados(caso);
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(dados.Salvo));
  MedirComCopia(state, dados, [&] { dados.Carregada.F->CarregarFicha(stream.get()); });
  if (dados.Carregada.F->Pagina3()->RecordCount() != caso.Registros)
    state.SkipWithError("the load built other records");
}

const struct {
  const char* Nome;
  TCaso Caso;
} kCasos[] = {
    {"FichaCheia", {1, true}},      {"CemCheios", {100, true}},       {"Curtos/100", {100, false}},
    {"Curtos/1000", {1000, false}}, {"Curtos/10000", {10000, false}},
};

void Registrar() {
  for (const auto& c : kCasos) {
    const std::string nome = c.Nome;
    const TCaso caso = c.Caso;
    for (auto [prefixo, funcao] :
         {std::pair{"Copiar/", &Copiar}, std::pair{"CopiarArmazenamento/", &CopiarArmazenamento},
          std::pair{"Salvar/", &Salvar}, std::pair{"Carregar/", &Carregar}}) {
      benchmark::internal::Benchmark* b =
          benchmark::RegisterBenchmark((prefixo + nome).c_str(),
                                       [funcao, caso](benchmark::State& s) { funcao(s, caso); })
              ->Unit(benchmark::kMicrosecond)
              ->ComputeStatistics("min",
                                  [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
      if (funcao == &Copiar || funcao == &CopiarArmazenamento)
        b->UseRealTime();
      else
        b->UseManualTime();
    }
  }
}

class TRazoesPersistencia : public TRelatorioDeRazoes {
public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    TRelatorioDeRazoes::ReportRuns(Runs);
    for (const Run& run : Runs) {
      const auto razao = run.counters.find("x_memcpy");
      if (razao != run.counters.end() && (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
        FPareadas[run.run_name.function_name] = razao->second;
    }
  }

private:
  // Medida against the memcpy of its bytes: the median of the ratios to the memcpy timed right
  // after each run, then the ratio of the two benchmarks' medians and of their minima.
  void RazaoDasRepeticoes(const std::string& Medida, const std::string& Base, const std::string& Rotulo) const {
    const auto pareada = FPareadas.find(Medida);
    const double medida = Tempo(Medida), base = Tempo(Base);
    if (pareada == FPareadas.end() || medida < 0 || base <= 0) return;
    std::printf("ratio  %-52s %6.2fx paired  %6.2fx medians", Rotulo.c_str(), pareada->second, medida / base);
    const double minimo = Minimo(Medida), minimoBase = Minimo(Base);
    if (minimo >= 0 && minimoBase > 0) std::printf("  %6.2fx minima", minimo / minimoBase);
    std::printf("\n");
  }

  std::map<std::string, double> FPareadas;  // by benchmark name

  void Razoes() override {
    for (const auto& c : kCasos) {
      const std::string nome = c.Nome;
      RazaoDasRepeticoes("Salvar/" + nome, "Copiar/" + nome, "save / memcpy of its bytes, " + nome);
      RazaoDasRepeticoes("Carregar/" + nome, "Copiar/" + nome, "load / memcpy of its bytes, " + nome);
    }
    // Per-record costs; memcpy's own per-byte cost over the same sizes, of the saved bytes and of
    // as many bytes as the store's records take, shows what the memory hierarchy adds once the
    // records no longer fit in the caches.
    for (const auto& c : kCasos)
      if (const auto dados = GCasos.find({c.Caso.Registros, c.Caso.Cheio}); dados != GCasos.end())
        std::printf("bytes  %-14s %8.0f a record in the store, %8.0f saved\n", c.Nome,
                    static_cast<double>(dados->second->BytesDoArmazenamento) / dados->second->Registros,
                    static_cast<double>(dados->second->Salvo.size()) / dados->second->Registros);
    for (const char* operacao : {"Salvar", "Carregar", "Copiar", "CopiarArmazenamento"}) {
      const double dezMil = Tempo(std::string(operacao) + "/Curtos/10000") / 10000;
      for (int base : {100, 1000}) {
        const double porRegistro = Tempo(std::string(operacao) + "/Curtos/" + std::to_string(base)) / base;
        const std::string rotulo =
            std::string(operacao) + ", per record: 10,000 / " + std::to_string(base) + " records per dataset";
        if (porRegistro > 0 && dezMil > 0) std::printf("ratio  %-78s %6.2fx\n", rotulo.c_str(), dezMil / porRegistro);
      }
    }
  }
};

// Repetitions interleaved at random, each a short measurement, and only their statistics shown;
// flags given on the command line come after these and take their place.
std::vector<char*> ArgumentosComRepeticoes(int argc, char** argv) {
  static char repeticoes[] = "--benchmark_repetitions=15";
  static char intercaladas[] = "--benchmark_enable_random_interleaving=true";
  static char soEstatisticas[] = "--benchmark_display_aggregates_only=true";
  static char tempo[] = "--benchmark_min_time=0.05";
  std::vector<char*> argumentos{argv[0], repeticoes, intercaladas, soEstatisticas, tempo};
  argumentos.insert(argumentos.end(), argv + 1, argv + argc);
  argumentos.push_back(nullptr);
  return argumentos;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> argumentos = ArgumentosComRepeticoes(argc, argv);
  int quantos = static_cast<int>(argumentos.size()) - 1;
  benchmark::Initialize(&quantos, argumentos.data());
  Registrar();
  TRazoesPersistencia relatorio;
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  benchmark::Shutdown();
  GCasos.clear();
  return 0;
}
