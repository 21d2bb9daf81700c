// Views, each against a baseline measured in the same run:
// - building and freeing the test view (a scrolling view with an edit box and a memo bound to
//   its sheet), against building and freeing a bare form;
// - building, docking into a native window and freeing it, against the same baseline; the time
//   per cycle is printed too.
// Then 4,000 build/dock/free cycles must leave the number of widgets where it was and the heap's
// low points where they were: the program fails otherwise.
//
// Docking needs an X server: without DISPLAY the program runs itself again under xvfb-run.
#include "common/FichaVisaoTeste.h"

#include <QApplication>
#include <QWidget>
#include "RelatorioDeRazoes.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The host's window: a native widget, as keld-host docks into.
QWidget& JanelaAnfitria() {
  static QWidget* janela = [] {
    auto* w = new QWidget;
    w->setAttribute(Qt::WA_NativeWindow);
    w->resize(800, 600);
    w->show();
    return w;
  }();
  return *janela;
}

KELDHandle HandleAnfitria() {
  return static_cast<KELDHandle>(JanelaAnfitria().winId());
}

struct TFichaDoBench {
  TFichaTesteVisao* Ficha = nullptr;
  TRef<IKELDFicha> Referencia = NovaFicha(Ficha);
  TRef<IKELDFichaVisao> Visao = Referencia.Como<IKELDFichaVisao>();
  TFichaDoBench() { Ficha->SetNome(QStringLiteral("Marwen Glade")); }
};

// Lets Qt finish what freeing a window posts (deferred deletes, window-system events).
void Assentar() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
}

void FormVazia(benchmark::State& state) {
  for (auto _ : state) {
    TForm* form = Construct<TForm>(nullptr);
    form->Free();
  }
  Assentar();
}

void ConstruirVisao(benchmark::State& state) {
  TFichaDoBench ficha;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ficha.Ficha->GetVisao(0, true));
    ficha.Visao->LiberarVisao();
  }
  Assentar();
}

void CicloAcoplar(TFichaDoBench& ficha) {
  ficha.Visao->AcoplarVisao(HandleAnfitria());
  ficha.Visao->LiberarVisao();
}

void AcoplarVisao(benchmark::State& state) {
  TFichaDoBench ficha;
  HandleAnfitria();
  for (auto _ : state) CicloAcoplar(ficha);
  Assentar();
}

struct TMedidaMemoria {
  std::size_t Heap;
  int Widgets;
};

TMedidaMemoria Medir() {
  Assentar();
  return {mallinfo2().uordblks, static_cast<int>(QApplication::allWidgets().size())};
}

// Qt's window-system layer moves the heap in a sawtooth while windows come and go (about +100
// bytes a cycle, then a drop of about 100 KB every 1,250 to 1,500 cycles; plain Qt widgets do the
// same), so the heap after one cycle says little. The low points say more: the lowest heap of the
// first half of the cycles against the lowest of the second, each half long enough to hold a drop.
struct TPontosBaixos {
  std::size_t Primeira = SIZE_MAX;
  std::size_t Segunda = SIZE_MAX;
  long long Crescimento() const { return static_cast<long long>(Segunda) - static_cast<long long>(Primeira); }
};

// 4,000 cycles after a warm-up, the heap sampled every 10: prints the growth of the low points
// and reports whether it stayed within bounds (no widget left behind, under 64 bytes of heap per
// cycle between the halves).
bool CiclosSemCrescimento() {
  constexpr int Aquecimento = 200, Ciclos = 4000, Intervalo = 10;
  TFichaDoBench ficha;
  for (int i = 0; i < Aquecimento; ++i) CicloAcoplar(ficha);
  const int widgetsAntes = Medir().Widgets;
  TPontosBaixos baixos;
  for (int i = 1; i <= Ciclos; ++i) {
    CicloAcoplar(ficha);
    if (i % Intervalo != 0) continue;
    std::size_t& baixo = i <= Ciclos / 2 ? baixos.Primeira : baixos.Segunda;
    baixo = std::min(baixo, Medir().Heap);
  }
  const int widgetsDepois = Medir().Widgets;
  const long long crescimento = baixos.Crescimento();
  constexpr int Distancia = Ciclos / 2;
  std::printf("memory %d build/dock/free cycles: lowest heap of the second half %+lld bytes against the first "
              "(%+.1f per cycle), widgets %d -> %d\n",
              Ciclos, crescimento, double(crescimento) / Distancia, widgetsAntes, widgetsDepois);
  return widgetsDepois == widgetsAntes && crescimento < 64LL * Distancia;
}

class TRazoesVisoes : public TRelatorioDeRazoes {
  void Razoes() override {
    Razao("ConstruirVisao", "FormVazia", "build + free of the test view / of a bare form");
    Razao("AcoplarVisao", "FormVazia", "build + dock + free of the test view / build + free of a bare form");
    ImprimirTempo("AcoplarVisao", "build + dock + free, per cycle", "us");
  }
};

// Without an X server, runs this program again under a private Xvfb.
void GarantirServidorX(char** argv) {
  if (!qEnvironmentVariableIsEmpty("DISPLAY")) return;
  std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                             const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x1024x24")};
  for (char** a = argv; *a; ++a) args.push_back(*a);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
  std::perror("bench_views: docking needs an X server, and xvfb-run could not be started");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  GarantirServidorX(argv);
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  for (auto [nome, funcao] : {std::pair{"FormVazia", &FormVazia}, std::pair{"ConstruirVisao", &ConstruirVisao},
                              std::pair{"AcoplarVisao", &AcoplarVisao}})
    benchmark::RegisterBenchmark(nome, funcao)->Unit(benchmark::kMicrosecond)->UseRealTime();
  TRazoesVisoes relatorio;
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  benchmark::Shutdown();
  const bool semCrescimento = CiclosSemCrescimento();
  delete &JanelaAnfitria();
  return semCrescimento ? 0 : 1;
}
