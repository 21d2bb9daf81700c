// Drawing costs, each against a baseline measured in the same run:
// - the high-quality stretch of a 4000 x 3000 bitmap into 344 x 247, on all processors and on
//   one, against a plain copy of the source's bytes (the memory-bandwidth bound);
// - painting a dot row and a single dot, against painting a control that draws nothing (the cost
//   of rendering a widget at all); the time per paint is printed too.
#include "RelatorioDeRazoes.h"
#include "common/ImagensTeste.h"
#include "controls/KELDDBControls.h"
#include "data/KELDDataSet.h"
#include "pictures/KELDColorScheme.h"
#include "platform/db/Fields.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GraphicControls.h"
#include "platform/qt/gui/ControlsQt.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QApplication>
#include <QProcess>

#include <benchmark/benchmark.h>
#include <sched.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TBitmap> Foto() {
  auto bitmap = std::make_unique<TBitmap>();
  AssignQImage(*bitmap, ImagemAleatoria(4000, 3000, 1));
  return bitmap;
}

TBitmap& FotoGrande() {
  static const std::unique_ptr<TBitmap> foto = Foto();
  return *foto;
}

void CopiaDosBytes(benchmark::State& state) {
  const TPixelView origem = FotoGrande().Pixels();
  std::vector<uchar> destino(std::size_t(origem.Stride) * std::size_t(origem.Height) * 4);
  for (auto _ : state) {
    std::memcpy(destino.data(), origem.Bits, destino.size());
    benchmark::DoNotOptimize(destino.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(destino.size()));
}

void Reduzir(benchmark::State& state) {
  TBitmap& origem = FotoGrande();
  TBitmap destino(344, 247);
  for (auto _ : state) {
    DesenharAltaQualidade(destino.Canvas(), Rect(0, 0, 344, 247), &origem);
    benchmark::DoNotOptimize(destino.Pixels().Bits);
  }
}

// A page with one record: "Bolinhas" 3, "Limite" "T".
struct TPagina {
  TComponent Dono{nullptr};
  TKELDDataSet* DS = new TKELDDataSet(&Dono);
  TDataSource* Fonte = new TDataSource(&Dono);

  TPagina() {
    for (const char* nome : {"Bolinhas", "Limite"}) {
      TField* campo = *nome == 'B' ? static_cast<TField*>(new TIntegerField(DS)) : new TStringField(DS);
      campo->SetFieldName(QString::fromLatin1(nome));
      campo->SetDataSet(DS);
    }
    DS->Open();
    Fonte->SetDataSet(DS);
    DS->Append();
    DS->FieldByName(QStringLiteral("Bolinhas"))->SetAsInteger(3);
    DS->FieldByName(QStringLiteral("Limite"))->SetAsString(QStringLiteral("T"));
    DS->Post();
  }
};

// Paints the control into an image of a screen of that device pixel ratio. The control lies on a
// form: a windowless control has a widget of its own only inside one.
void Pintar(benchmark::State& state, TGraphicControl& Controle, int Razao = 1) {
  QImage imagem(ControlWidget(Controle)->size() * Razao, QImage::Format_RGB32);
  imagem.setDevicePixelRatio(Razao);
  for (auto _ : state) {
    ControlWidget(Controle)->render(&imagem, QPoint(), QRegion(), QWidget::DrawChildren);
    benchmark::DoNotOptimize(imagem.constBits());
  }
}

void PintarVazio(benchmark::State& state) {
  TForm janela(nullptr);
  TGraphicControl controle(nullptr, &janela);
  controle.SetBounds(0, 0, 123, 55);
  Pintar(state, controle);
}

void PintarLinhaEm(benchmark::State& state, int Razao) {
  TPagina pagina;
  TForm janela(nullptr);
  TKDBBolinhaNumerica linha(nullptr, &janela);
  linha.SetBounds(0, 0, 123, 55);
  linha.SetDataSource(pagina.Fonte);
  linha.SetDataField(QStringLiteral("Bolinhas"));
  Pintar(state, linha, Razao);
}

void PintarLinha(benchmark::State& state) {
  PintarLinhaEm(state, 1);
}

// At a device pixel ratio of 2 the dots are antialiased at the device's pixels.
void PintarLinha2x(benchmark::State& state) {
  PintarLinhaEm(state, 2);
}

void PintarBolinha(benchmark::State& state) {
  TPagina pagina;
  TForm janela(nullptr);
  TKDBBolinhaBooleana bolinha(nullptr, &janela);
  bolinha.SetBounds(0, 0, 30, 22);
  bolinha.SetDataSource(pagina.Fonte);
  bolinha.SetDataField(QStringLiteral("Limite"));
  Pintar(state, bolinha);
}

// Confines this process to one processor; run before anything starts a thread, so that Qt
// sizes its thread pool for one and scales on the calling thread.
void FixarNumProcessador() {
  cpu_set_t todos;
  sched_getaffinity(0, sizeof(todos), &todos);
  cpu_set_t um;
  CPU_ZERO(&um);
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
    if (CPU_ISSET(cpu, &todos)) {
      CPU_SET(cpu, &um);
      break;
    }
  sched_setaffinity(0, sizeof(um), &um);
}

constexpr const char* OpcaoUmProcessador = "--um-processador";

class TRazoesDesenho : public TRelatorioDeRazoes {
  void Razoes() override {
    Razao("ReduzirTodos", "CopiaDosBytes", "halftone 4000x3000 -> 344x247, all processors / byte copy");
    Razao("ReduzirUm", "CopiaDosBytes", "halftone 4000x3000 -> 344x247, one processor / byte copy");
    Razao("PintarLinha", "PintarVazio", "paint of a dot row 123x55 (3 of 5 filled) / empty control");
    Razao("PintarBolinha", "PintarVazio", "paint of a single dot 30x22 / empty control 123x55");
    Razao("PintarLinha2x", "PintarLinha", "paint of the dot row at a pixel ratio of 2 (smooth) / at 1");
    for (const char* nome : {"PintarVazio", "PintarLinha", "PintarBolinha", "PintarLinha2x"})
      ImprimirTempo(nome, nome, "us");
  }
};

}  // namespace

// Runs the stretch on all processors here, then again in a child process confined to one
// processor (each process measures its own baseline).
int main(int argc, char** argv) {
  const bool umProcessador = argc > 1 && std::strcmp(argv[1], OpcaoUmProcessador) == 0;
  if (umProcessador) {
    FixarNumProcessador();
    argv[1] = argv[0];
    --argc;
    ++argv;
  }
  QStringList repassar;
  for (int i = 1; i < argc; ++i) repassar << QString::fromLocal8Bit(argv[i]);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);

  benchmark::RegisterBenchmark("CopiaDosBytes", CopiaDosBytes)->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark(umProcessador ? "ReduzirUm" : "ReduzirTodos", Reduzir)
      ->Unit(benchmark::kMicrosecond)
      ->UseRealTime();
  const std::pair<const char*, void (*)(benchmark::State&)> pinturas[] = {{"PintarVazio", &PintarVazio},
                                                                          {"PintarLinha", &PintarLinha},
                                                                          {"PintarBolinha", &PintarBolinha},
                                                                          {"PintarLinha2x", &PintarLinha2x}};
  if (!umProcessador)
    for (const auto& [nome, pintura] : pinturas)
      benchmark::RegisterBenchmark(nome, pintura)->Unit(benchmark::kMicrosecond)->UseRealTime();
  TRazoesDesenho relatorio;
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  benchmark::Shutdown();
  if (umProcessador) return 0;

  std::fflush(stdout);
  QProcess filho;
  filho.setProcessChannelMode(QProcess::ForwardedChannels);
  filho.start(QCoreApplication::applicationFilePath(), QStringList{QLatin1String(OpcaoUmProcessador)} + repassar);
  filho.waitForFinished(-1);
  return filho.exitCode();
}
