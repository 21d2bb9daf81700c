// The sheet's view: building it until its first page has painted (which decodes that page's
// background picture), against decoding the three background pictures alone; a second view of
// another sheet while the first is alive; and the heap that one, two and ten open characters take.
#include "platform/core/Resources.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/qt/gui/ControlsQt.h"
#include "sheet/TfrmTeste.h"
#include "sheet/ficTeste.h"

#include "RelatorioDeRazoes.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

void RegistrarRecursos_fundos();  // the view's embedded backgrounds

namespace {

// A character as the host holds it: the sheet (one reference) and its view, shown.
class TPersonagem {
public:
  TPersonagem() : FFicha(CriarFichaDaClasse<TficTeste>(nullptr)) {
    FFicha->_AddRef();
    FVisao = FFicha->GetVisao(0, true);
    FVisao->SetBounds(0, 0, 1040, 800);
  }
  ~TPersonagem() { FFicha->_Release(); }
  TPersonagem(const TPersonagem&) = delete;
  TPersonagem& operator=(const TPersonagem&) = delete;

  // Shows the view and runs the event loop until its first page's background has painted.
  void MostrarAtePintar() {
    QWidget* fundo = nullptr;
    for (TControl* controle : static_cast<TfrmTeste*>(FVisao)->PageControl1()->Pages(0)->Controls())
      if (!fundo && dynamic_cast<TImage*>(controle)) fundo = ControlWidget(*controle);
    TFiltroPintura filtro;
    fundo->installEventFilter(&filtro);
    FVisao->Show();
    QElapsedTimer relogio;
    relogio.start();
    while (!filtro.Pintou && relogio.elapsed() < 5000) QApplication::processEvents();
    fundo->removeEventFilter(&filtro);
  }

private:
  struct TFiltroPintura : QObject {
    bool Pintou = false;
    bool eventFilter(QObject*, QEvent* evento) override {
      if (evento->type() == QEvent::Paint) Pintou = true;
      return false;
    }
  };

  TKELDFicha* FFicha;
  TFrmBaseVisaoFicha* FVisao;  // owned by the sheet
};

std::size_t HeapEmUso() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

void DecodificarFundos(benchmark::State& state) {
  RegistrarRecursos_fundos();
  for (auto _ : state) {
    for (int pagina = 1; pagina <= 3; ++pagina) {
      const auto dados = FindResource(String(u"fundos/pagina%1.tif").Arg(pagina));
      QImage figura = QImage::fromData(
          QByteArrayView(reinterpret_cast<const char*>(dados->data()), qsizetype(dados->size())), "tiff");
      benchmark::DoNotOptimize(figura.constBits());
    }
  }
}

// Each view is the first of the process as far as the pictures go: they are decoded again.
void PrimeiraVisao(benchmark::State& state) {
  for (auto _ : state) {
    ClearResourcePictures();
    auto personagem = std::make_unique<TPersonagem>();
    personagem->MostrarAtePintar();
    state.PauseTiming();
    personagem.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void SegundaVisao(benchmark::State& state) {
  TPersonagem primeiro;
  primeiro.MostrarAtePintar();
  for (auto _ : state) {
    auto segundo = std::make_unique<TPersonagem>();
    segundo->MostrarAtePintar();
    state.PauseTiming();
    segundo.reset();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

// Heap growth in MB. A shown view also takes its window's pixel buffer (width x height x 4):
// offscreen that is heap memory, docked under X11 a shared-memory image of the window system.
struct TMemoria {
  double PrimeiraMB = 0, SegundaMB = 0, SuperficieMB = 0, DezMB = 0;
};

double EmMB(std::size_t depois, std::size_t antes) {
  return (static_cast<double>(depois) - static_cast<double>(antes)) / (1024.0 * 1024.0);
}

// Heap growth of the first character (shown: its first page's picture decoded), the second
// (built), and ten at once.
TMemoria MedirMemoria() {
  ClearResourcePictures();
  malloc_trim(0);
  TMemoria memoria;
  std::vector<std::unique_ptr<TPersonagem>> abertos;
  const std::size_t inicio = HeapEmUso();
  for (int i = 0; i < 10; ++i) {
    const std::size_t antes = HeapEmUso();
    abertos.push_back(std::make_unique<TPersonagem>());
    const std::size_t construido = HeapEmUso();
    abertos.back()->MostrarAtePintar();
    if (i == 0) memoria.PrimeiraMB = EmMB(HeapEmUso(), antes);
    if (i == 1) memoria.SegundaMB = EmMB(construido, antes);
    if (i == 1) memoria.SuperficieMB = EmMB(HeapEmUso(), construido);
  }
  memoria.DezMB = EmMB(HeapEmUso(), inicio);
  return memoria;
}

class TRazoesVisaoFicha : public TRelatorioDeRazoes {
public:
  explicit TRazoesVisaoFicha(TMemoria memoria) : FMemoria(memoria) {}

private:
  void Razoes() override {
    Razao("PrimeiraVisao", "DecodificarFundos",
          "first view built and painted / decoding the 3 pictures (target <= 0.8)");
    Razao("SegundaVisao", "PrimeiraVisao", "second view of another sheet / first view (which decodes one picture)");
    std::printf("memory first character shown (its page's picture and surface)       %6.2f MB\n", FMemoria.PrimeiraMB);
    std::printf("memory second character, sheet and view, the first alive (<= 2 MB)  %6.2f MB\n", FMemoria.SegundaMB);
    std::printf("memory   + its window's pixel buffer once shown (offscreen)         %6.2f MB\n",
                FMemoria.SuperficieMB);
    std::printf("memory ten characters open and shown at once                        %6.2f MB\n", FMemoria.DezMB);
  }

  TMemoria FMemoria;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TPersonagem{}.MostrarAtePintar();  // registers the embedded pictures and warms Qt's own caches
  const TMemoria memoria = MedirMemoria();
  for (auto* medida : {&DecodificarFundos, &PrimeiraVisao, &SegundaVisao}) {
    const char* nome = medida == &DecodificarFundos ? "DecodificarFundos"
                       : medida == &PrimeiraVisao   ? "PrimeiraVisao"
                                                    : "SegundaVisao";
    benchmark::RegisterBenchmark(nome, medida)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  TRazoesVisaoFicha relatorio(memoria);
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  benchmark::Shutdown();
  return 0;
}
