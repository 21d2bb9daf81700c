// The record store under load: inserting and posting records into a dataset shaped like the
// sheet's largest (93 fields, strings and integers), scrolling through them, and the memory one
// stored record takes. Figures are per record, to compare across sizes in the same run.
#include "data/KELDDataSet.h"
#include "platform/db/Fields.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kCampos = 93;

// 93 fields alternating in blocks, as the sheet's first dataset: strings of 50 and 100
// characters and integers.
std::unique_ptr<TKELDDataSet> CriarDataSet(int campos) {
  auto ds = std::make_unique<TKELDDataSet>(nullptr);
  for (int i = 0; i < campos; ++i) {
    TField* campo;
    if (i % 3 == 0) {
      auto* texto = new TStringField(ds.get());
      texto->SetSize(i % 2 ? 50 : 100);
      campo = texto;
    } else {
      campo = new TIntegerField(ds.get());
    }
    campo->SetFieldName(String(u"Campo %1").Arg(i));
    campo->SetDataSet(ds.get());
  }
  ds->Open();
  return ds;
}

void Preencher(TKELDDataSet& ds, int registros) {
  const String texto(u"Habilidade do personagem");
  for (int r = 0; r < registros; ++r) {
    ds.Append();
    for (TField* campo : ds.FieldList()) {
      if (campo->DataType() == ftString)
        campo->SetAsString(texto);
      else
        campo->SetAsInteger(r);
    }
    ds.Post();
  }
}

void BM_InserirEPostar(benchmark::State& state) {
  const int registros = static_cast<int>(state.range(0));
  double segundos = 0;
  for (auto _ : state) {
    auto ds = CriarDataSet(kCampos);
    const auto inicio = std::chrono::steady_clock::now();
    Preencher(*ds, registros);
    segundos += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
    state.PauseTiming();
    ds.reset();
    state.ResumeTiming();
  }
  state.counters["ns_por_registro"] = segundos * 1e9 / (static_cast<double>(registros) * state.iterations());
}
BENCHMARK(BM_InserirEPostar)->Arg(1000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Scrolling moves 4-byte references: the cost per record does not depend on the field count.
void BM_Rolar(benchmark::State& state) {
  const int campos = static_cast<int>(state.range(0));
  auto ds = CriarDataSet(campos);
  Preencher(*ds, 100000);
  for (auto _ : state) {
    ds->First();
    while (!ds->Eof()) ds->Next();
  }
  state.counters["ns_por_registro"] =
      benchmark::Counter(100000.0 * state.iterations(), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Rolar)->Arg(1)->Arg(kCampos)->Unit(benchmark::kMillisecond);

// Heap bytes one stored record of the 93-field dataset takes, all fields filled or all null.
void BM_MemoriaPorRegistro(benchmark::State& state) {
  const bool preenchido = state.range(0) != 0;
  constexpr int registros = 20000;
  double bytes = 0;
  for (auto _ : state) {
    auto ds = CriarDataSet(kCampos);
    const auto antes = mallinfo2().uordblks;
    if (preenchido) {
      Preencher(*ds, registros);
    } else {
      for (int r = 0; r < registros; ++r) {
        ds->Append();
        ds->Post();
      }
    }
    bytes = static_cast<double>(mallinfo2().uordblks - antes) / registros;
  }
  state.counters["bytes_por_registro"] = bytes;
  state.counters["sizeof_Variant"] = sizeof(Variant);
}
BENCHMARK(BM_MemoriaPorRegistro)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
