// Saving and loading the Marwen Glade sheet, each against a memcpy of the bytes it saves, in the
// same run: a full sheet (one record per dataset, every field filled, texts at their declared
// sizes), 100 such records per dataset, and 100, 1,000 and 10,000 records per dataset with texts
// of a few dozen characters, whose per-record costs show whether saving and loading stay linear.
//
// Only the module's work is timed: the host stream's buffer is sized once and reused (a save
// rewinds it and writes over the same bytes, a load reads it in place), and nothing is copied
// out inside the timed loop.
#include "HostStreams.h"
#include "RelatorioDeRazoes.h"
#include "sheet/ficTeste.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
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

// The sheet of a case, filled once, and the bytes it saves.
struct TFichaPreenchida {
  explicit TFichaPreenchida(TCaso caso) {
    for (int n = 0; n < caso.Registros; ++n) AcrescentarRegistro(Ficha.F, n, caso.Cheio);
    auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
    Ficha.F->SalvarFicha(stream.get());
    Salvo = stream->Dados();
  }
  TFicha Ficha;
  std::vector<unsigned char> Salvo;
};

// Each case is built once, for its three benchmarks, and freed when the next one is built.
std::unique_ptr<TFichaPreenchida> GPreenchida;
std::pair<int, bool> GCasoPreenchido;

TFichaPreenchida& Preenchida(TCaso caso) {
  const std::pair chave{caso.Registros, caso.Cheio};
  if (!GPreenchida || GCasoPreenchido != chave) {
    GPreenchida.reset();
    GPreenchida = std::make_unique<TFichaPreenchida>(caso);
    GCasoPreenchido = chave;
  }
  return *GPreenchida;
}

void Copiar(benchmark::State& state, TCaso caso) {
  const std::vector<unsigned char>& origem = Preenchida(caso).Salvo;
  std::vector<unsigned char> destino(origem.size());
  for (auto _ : state) {
    std::memcpy(destino.data(), origem.data(), origem.size());
    benchmark::DoNotOptimize(destino.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(origem.size()) * state.iterations());
}

void Salvar(benchmark::State& state, TCaso caso) {
  TFichaPreenchida& preenchida = Preenchida(caso);
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(preenchida.Salvo));
  for (auto _ : state) {
    stream->SetPosition(0);
    preenchida.Ficha.F->SalvarFicha(stream.get());
  }
  if (stream->Dados() != preenchida.Salvo) state.SkipWithError("the save wrote other bytes");
  state.SetBytesProcessed(static_cast<std::int64_t>(preenchida.Salvo.size()) * state.iterations());
}

void Carregar(benchmark::State& state, TCaso caso) {
  const std::vector<unsigned char> salvo = Preenchida(caso).Salvo;
  auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(salvo));
  TFicha ficha;
  for (auto _ : state) ficha.F->CarregarFicha(stream.get());
  if (ficha.F->Pagina3()->RecordCount() != caso.Registros) state.SkipWithError("the load built other records");
  state.SetBytesProcessed(static_cast<std::int64_t>(salvo.size()) * state.iterations());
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
          ->UseRealTime();
  }
}

class TRazoesPersistencia : public TRelatorioDeRazoes {
  void Razoes() override {
    for (const auto& c : kCasos) {
      const std::string nome = c.Nome;
      Razao("Salvar/" + nome, "Copiar/" + nome, ("save / memcpy of its bytes, " + nome).c_str());
      Razao("Carregar/" + nome, "Copiar/" + nome, ("load / memcpy of its bytes, " + nome).c_str());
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Registrar();
  TRazoesPersistencia relatorio;
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  benchmark::Shutdown();
  GPreenchida.reset();
  return 0;
}
