// Saving and loading the Marwen Glade sheet: a full sheet (every field filled, strings at their
// declared sizes) against a plain copy of the same number of bytes, and the per-record cost of
// loading a dataset of 100 and of 10,000 records.
#include "HostStreams.h"
#include "sheet/ficTeste.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

struct TFicha {
  TFicha() : F(static_cast<TficTeste*>(CriarFichaDaClasse<TficTeste>(nullptr))) { F->_AddRef(); }
  ~TFicha() { F->_Release(); }
  TficTeste* F;
};

// Every field filled; strings at their declared sizes, or short ones.
void PreencherRegistro(TKELDDataSet* ds, int n, bool cheio = true) {
  ds->Append();
  for (TField* campo : ds->FieldList()) {
    if (campo->DataType() == ftString)
      campo->SetAsString(QString(cheio ? campo->Size() : 12, QLatin1Char('a' + n % 26)));
    else
      campo->SetAsInteger(n);
  }
  ds->Post();
}

std::vector<unsigned char> Salvar(TKELDFicha* ficha) {
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  ficha->SalvarFicha(stream.get());
  return stream->Dados();
}

std::vector<unsigned char> FichaCheia() {
  TFicha ficha;
  for (TKELDDataSet* ds : {ficha.F->CaixadeTexto(), ficha.F->Pagina2(), ficha.F->Pagina3()}) PreencherRegistro(ds, 1);
  return Salvar(ficha.F);
}

void BM_CopiaDeMemoria(benchmark::State& state) {
  const std::vector<unsigned char> origem = FichaCheia();
  for (auto _ : state) {
    std::vector<unsigned char> copia(origem.size());
    std::memcpy(copia.data(), origem.data(), origem.size());
    benchmark::DoNotOptimize(copia.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(origem.size()) * state.iterations());
}
BENCHMARK(BM_CopiaDeMemoria);

void BM_SalvarFichaCheia(benchmark::State& state) {
  TFicha ficha;
  for (TKELDDataSet* ds : {ficha.F->CaixadeTexto(), ficha.F->Pagina2(), ficha.F->Pagina3()}) PreencherRegistro(ds, 1);
  std::size_t bytes = 0;
  for (auto _ : state) bytes = Salvar(ficha.F).size();
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_SalvarFichaCheia);

void BM_CarregarFichaCheia(benchmark::State& state) {
  const std::vector<unsigned char> salvo = FichaCheia();
  TFicha ficha;
  for (auto _ : state) {
    auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(salvo));
    ficha.F->CarregarFicha(stream.get());
  }
  state.SetBytesProcessed(static_cast<int64_t>(salvo.size()) * state.iterations());
}
BENCHMARK(BM_CarregarFichaCheia);

// Loading N records into CaixadeTexto; the counter is the cost of one record.
void BM_CarregarRegistros(benchmark::State& state) {
  const int registros = static_cast<int>(state.range(0));
  std::vector<unsigned char> salvo;
  {
    TFicha origem;
    for (int n = 0; n < registros; ++n) PreencherRegistro(origem.F->CaixadeTexto(), n, state.range(1) != 0);
    salvo = Salvar(origem.F);
  }
  TFicha ficha;
  for (auto _ : state) {
    auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(salvo));
    ficha.F->CarregarFicha(stream.get());
  }
  state.counters["ns_por_registro"] = benchmark::Counter(static_cast<double>(registros) * state.iterations(),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Second argument: 1 for strings at their declared sizes (25 KB a record), 0 for short ones.
BENCHMARK(BM_CarregarRegistros)->Args({100, 0})->Args({10000, 0})->Args({100, 1})->Args({10000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
