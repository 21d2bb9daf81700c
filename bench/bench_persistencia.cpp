// Saving and loading the Marwen Glade sheet, each against a memcpy of the bytes it saves, in the
// same run: a full sheet (one record per dataset, every field filled, texts at their declared
// sizes), 100 such records per dataset, and 100, 1,000 and 10,000 records per dataset with texts
// of a few dozen characters, whose per-record costs show whether saving and loading stay linear.
//
// Only the module's work is timed: the host stream's buffer is sized once and reused (a save
// rewinds it and writes over the same bytes, a load reads it in place), and nothing is copied
// out inside the timed loop.
//
// On a shared machine one measurement of a few microseconds moves by half from run to run, so
// every benchmark runs as repetitions interleaved at random with every other one's (unless the
// command line sets them otherwise), and each ratio is printed twice: of the medians of the two
// benchmarks' repetitions, and of their fastest repetitions.
#include "HostStreams.h"
#include "RelatorioDeRazoes.h"
#include "sheet/ficTeste.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// Everything a case's benchmarks use, made once and kept for the whole run, so that
// repetitions interleaved with other cases' find it as they left it: the filled sheet and the
// bytes it saves, memcpy's destination, and the sheet the loads go into.
struct TDadosDoCaso {
  explicit TDadosDoCaso(TCaso caso) {
    for (int n = 0; n < caso.Registros; ++n) AcrescentarRegistro(Ficha.F, n, caso.Cheio);
    auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
    Ficha.F->SalvarFicha(stream.get());
    Salvo = stream->Dados();
    Copia.resize(Salvo.size());
  }
  TFicha Ficha;
  std::vector<unsigned char> Salvo;
  std::vector<unsigned char> Copia;
  TFicha Carregada;
};

std::map<std::pair<int, bool>, std::unique_ptr<TDadosDoCaso>> GCasos;

TDadosDoCaso& Dados(TCaso caso) {
  std::unique_ptr<TDadosDoCaso>& dados = GCasos[{caso.Registros, caso.Cheio}];
  if (!dados) dados = std::make_unique<TDadosDoCaso>(caso);
  return *dados;
}

void Copiar(benchmark::State& state, TCaso caso) {
  TDadosDoCaso& dados = Dados(caso);
  const std::vector<unsigned char>& origem = dados.Salvo;
  for (auto _ : state) {
    std::memcpy(dados.Copia.data(), origem.data(), origem.size());
    benchmark::DoNotOptimize(dados.Copia.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(origem.size()) * state.iterations());
}

void Salvar(benchmark::State& state, TCaso caso) {
  TDadosDoCaso& dados = Dados(caso);
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(dados.Salvo));
  for (auto _ : state) {
    stream->SetPosition(0);
    dados.Ficha.F->SalvarFicha(stream.get());
  }
  if (stream->Dados() != dados.Salvo) state.SkipWithError("the save wrote other bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(dados.Salvo.size()) * state.iterations());
}

void Carregar(benchmark::State& state, TCaso caso) {
  TDadosDoCaso& dados = Dados(caso);
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(dados.Salvo));
  for (auto _ : state) dados.Carregada.F->CarregarFicha(stream.get());
  if (dados.Carregada.F->Pagina3()->RecordCount() != caso.Registros)
    state.SkipWithError("the load built other records");
  state.SetBytesProcessed(static_cast<std::int64_t>(dados.Salvo.size()) * state.iterations());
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
         {std::pair{"Copiar/", &Copiar}, std::pair{"Salvar/", &Salvar}, std::pair{"Carregar/", &Carregar}})
      benchmark::RegisterBenchmark((prefixo + nome).c_str(), [funcao, caso](benchmark::State& s) { funcao(s, caso); })
          ->Unit(benchmark::kMicrosecond)
          ->UseRealTime()
          ->ComputeStatistics("min",
                              [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  }
}

class TRazoesPersistencia : public TRelatorioDeRazoes {
  // Medida / Base of the medians and of the minima, when both ran.
  void RazaoDasRepeticoes(const std::string& Medida, const std::string& Base, const std::string& Rotulo) const {
    const double medida = Tempo(Medida), base = Tempo(Base);
    if (medida < 0 || base <= 0) return;
    const double minimo = Minimo(Medida), minimoBase = Minimo(Base);
    if (minimo < 0 || minimoBase <= 0) {
      std::printf("ratio  %-78s %6.2fx\n", Rotulo.c_str(), medida / base);
      return;
    }
    std::printf("ratio  %-78s %6.2fx median %6.2fx min\n", Rotulo.c_str(), medida / base, minimo / minimoBase);
  }

  void Razoes() override {
    for (const auto& c : kCasos) {
      const std::string nome = c.Nome;
      RazaoDasRepeticoes("Salvar/" + nome, "Copiar/" + nome, "save / memcpy of its bytes, " + nome);
      RazaoDasRepeticoes("Carregar/" + nome, "Copiar/" + nome, "load / memcpy of its bytes, " + nome);
    }
    // Per-record costs; memcpy's own per-byte cost over the same sizes shows what the memory
    // hierarchy adds once the records no longer fit in the caches.
    for (const char* operacao : {"Salvar", "Carregar", "Copiar"}) {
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
