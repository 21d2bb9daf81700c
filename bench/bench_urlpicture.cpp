// Shared URL pictures, each figure against a baseline measured in the same run:
// - picture memory (decoded bitmaps and renditions) of ten controls showing one URL, against one
//   control; and of ten controls of ten different sizes;
// - decoding a 4000 x 3000 JPEG and preparing its 344 x 247 rendition, against decoding alone;
// - painting a control's prepared rendition, against a plain copy of the same pixels.
#include "controls/KELDControls.h"
#include "pictures/KELDUrlPicture.h"
#include "platform/gui/Imaging.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QUrl>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// The rendition's size in the decoding and painting benchmarks, and the largest control in the
// memory ones. The report's labels spell it out as text, so they must change with it.
constexpr int kLargura = 344;
constexpr int kAltura = 247;

// A photograph-like 4000 x 3000 picture: smooth gradients with a little noise.
QImage Fotografia() {
  // A fixed seed gives the same pixels, and so the same JPEG input, on each run.
  std::mt19937 gerador(7);
  QImage imagem(4000, 3000, QImage::Format_RGB32);
  for (int y = 0; y < imagem.height(); ++y) {
    auto* linha = reinterpret_cast<QRgb*>(imagem.scanLine(y));
    for (int x = 0; x < imagem.width(); ++x) {
      const int ruido = int(gerador() % 16);
      // Red reaches 3999 / 16 = 249 before the noise, so with 15 added it is 264 and the mask
      // wraps it to 8. Green behaves alike; blue has no noise and peaks at 249.
      linha[x] = qRgb((x / 16 + ruido) & 0xFF, (y / 12 + ruido) & 0xFF, ((x + y) / 28) & 0xFF);
    }
  }
  return imagem;
}

// Pasta owns the directory on disk and deletes it when destroyed, so Jpeg is a valid path just as
// long as this object lives.
struct TArquivos {
  QTemporaryDir Pasta;
  QString Jpeg;
};

TArquivos& Arquivos() {
  // The picture is drawn and encoded on the first call; later calls return the same path. Being
  // static, the directory lasts until the process exits.
  static TArquivos arquivos = [] {
    TArquivos a;
    a.Jpeg = a.Pasta.filePath(QStringLiteral("foto.jpg"));
    QImageWriter escritor(a.Jpeg, "jpeg");
    escritor.setQuality(90);
    escritor.write(Fotografia());
    return a;
  }();
  return arquivos;
}

// ---------------------------------------------------------------------------------------------
// Memory

class TControleBench : public TKCustomURLImage {
public:
  // The bounds are set here, before Memoria gives the control its URL, so the size is already
  // known when the picture is requested.
  explicit TControleBench(int Largura, int Altura) : TKCustomURLImage(nullptr) {
    BeginLoading();
    SetBounds(0, 0, Largura, Altura);
    EndLoading();
  }
  using TKCustomURLImage::DefinirURL;
};

// Stride is in 32-bit pixels, hence the factor of 4: a 4000 x 3000 bitmap with no row padding
// counts 48,000,000 bytes. A null graphic, or one that is not a TBitmap, is counted through an
// empty view.
qint64 BytesDoGrafico(const TGraphic* Grafico) {
  const auto* bitmap = dynamic_cast<const TBitmap*>(Grafico);
  const TPixelView pixels = bitmap ? bitmap->Pixels() : TPixelView{};
  return qint64(pixels.Stride) * pixels.Height * 4;
}

struct TMemoria {
  qint64 Bytes = 0;
  int Bitmaps = 0;
  int Rendicoes = 0;
};

// Walks the shared inner pictures, not the controls, so a picture shown by ten controls is counted
// once. Each inner adds its decoded bitmap plus the renditions made from it. Without a registry
// the result is all zeros.
TMemoria MemoriaDasPictures() {
  TMemoria memoria;
  if (!InnerPictures()) return memoria;
  for (const TInnerUrlPicture* inner : *InnerPictures()) {
    memoria.Bytes += BytesDoGrafico(inner->Picture()->Graphic());
    memoria.Bitmaps += inner->Picture()->Graphic() != nullptr;
    for (const TInnerDesejadoPicture* desejado : inner->PicturesDesejados()) {
      memoria.Bytes += BytesDoGrafico(desejado->Picture()->Graphic());
      memoria.Rendicoes += desejado->PictureCarregado();
    }
  }
  return memoria;
}

// Loading needs the event loop, so this pumps events in slices of up to 5 ms until each control
// has a picture. Gives up with false after 60 seconds.
bool EsperarCarregadas(const std::vector<std::unique_ptr<TControleBench>>& Controles) {
  QElapsedTimer relogio;
  relogio.start();
  for (;;) {
    bool todas = true;
    for (const auto& c : Controles) todas = todas && c->Picture();
    if (todas) return true;
    if (relogio.elapsed() > 60000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

void Memoria(benchmark::State& state, int Controles, bool TamanhosDiferentes) {
  const QString url = QUrl::fromLocalFile(Arquivos().Jpeg).toString();
  TMemoria memoria;
  for (auto _ : state) {
    std::vector<std::unique_ptr<TControleBench>> controles;
    for (int i = 0; i < Controles; ++i) {
      // With different sizes, each control is one pixel smaller both ways than the one before: the
      // first is 344 x 247 and the tenth 335 x 238.
      const int d = TamanhosDiferentes ? i : 0;
      controles.push_back(std::make_unique<TControleBench>(kLargura - d, kAltura - d));
      controles.back()->DefinirURL(url);
    }
    if (!EsperarCarregadas(controles)) state.SkipWithError("the picture did not load");
    // Measured while the controls are still alive; they are destroyed at the end of the iteration.
    memoria = MemoriaDasPictures();
  }
  // ReportRuns finds this counter by the name "bytes" and takes the memory ratios from it.
  state.counters["bytes"] = double(memoria.Bytes);
  state.counters["bitmaps"] = memoria.Bitmaps;
  state.counters["renditions"] = memoria.Rendicoes;
}

// ---------------------------------------------------------------------------------------------
// Decoding

void Decodificar(benchmark::State& state, bool ComRendicao) {
  TInnerUrlPicture* inner = Construct<TInnerUrlPicture>();
  // The one difference between the two decoding benchmarks. The size is announced before the first
  // load, so the loads in the loop prepare the rendition too.
  if (ComRendicao) inner->AddTamanhoDesejado(kLargura, kAltura, true, false, false);
  for (auto _ : state) {
    inner->CarregarArquivo(Arquivos().Jpeg);
    // Checked straight after the call, with no event loop in between: the load is expected to be
    // complete when CarregarArquivo returns.
    if (!inner->PictureLoaded()) state.SkipWithError("the JPEG did not decode");
  }
  inner->Free();
}

// ---------------------------------------------------------------------------------------------
// Painting

// A front object that announced the portrait's size, with its picture and rendition loaded.
TURLPicture& FrenteCarregada() {
  // Loaded once and shared by PintarRendicao and CopiarPixels, so both work on the same rendition.
  static TURLPicture* frente = [] {
    auto* f = new TURLPicture;  // lives until the process ends, like the benchmarks that use it
    // The size is announced before the URL, so it is known by the time the picture loads.
    f->OtimizarDesenhoPara(kLargura, kAltura, true, false, false);
    f->SetURL(QUrl::fromLocalFile(Arquivos().Jpeg).toString());
    QElapsedTimer relogio;
    relogio.start();
    while (!f->PictureLoaded() && relogio.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Also reached when the 60 seconds run out; the callers find out through Rendicao(), which
    // then has no bitmap to give.
    return f;
  }();
  return *frente;
}

// Null when the inner picture, its graphic or the pixels are missing, and the benchmarks then
// skip. front() needs a non-empty list and relies on the size announced in FrenteCarregada.
const TBitmap* Rendicao() {
  const TInnerUrlPicture* inner = FrenteCarregada().Inner();
  const TInnerDesejadoPicture* desejado = inner ? inner->PicturesDesejados().front() : nullptr;
  const auto* bitmap = desejado ? dynamic_cast<const TBitmap*>(desejado->Picture()->Graphic()) : nullptr;
  return bitmap && !bitmap->Empty() ? bitmap : nullptr;
}

void PintarRendicao(benchmark::State& state) {
  TURLPicture& frente = FrenteCarregada();
  // FrenteCarregada has already waited for the load, so no loading falls inside the timed loop.
  if (!Rendicao()) return state.SkipWithError("no rendition");
  TBitmap alvo(kLargura, kAltura);
  for (auto _ : state) {
    frente.DesenharEm(alvo.Canvas(), Rect(0, 0, kLargura, kAltura), false, true, false, true);
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(alvo.Pixels().Bits);
}

void CopiarPixels(benchmark::State& state) {
  const TBitmap* rendicao = Rendicao();
  if (!rendicao) return state.SkipWithError("no rendition");
  // A view into the rendition's own pixels, which the static front object keeps alive during the
  // loop.
  const TPixelView origem = rendicao->Pixels();
  // Whole rows are copied, including any padding between Width and Stride.
  std::vector<uchar> destino(std::size_t(origem.Stride) * std::size_t(origem.Height) * 4);
  for (auto _ : state) {
    std::memcpy(destino.data(), origem.Bits, destino.size());
    benchmark::DoNotOptimize(destino.data());
    benchmark::ClobberMemory();
  }
  // The rendition's real size, to be read beside the ratio: it is taken from the pixels, not
  // assumed to be kLargura x kAltura.
  state.counters["width"] = origem.Width;
  state.counters["height"] = origem.Height;
}

// Prints, after the usual table, every figure as a ratio to its baseline.
class TRelatorioDeRazoes : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& run : Runs) {
      // With repetitions the library also reports means and the like; those are left out. Of
      // several repetitions, the last one stays in the maps.
      if (run.run_type != Run::RT_Iteration) continue;
      // This time is in the benchmark's own unit, so both sides of a ratio must be registered with
      // the same one: milliseconds for decoding, microseconds for painting.
      FTempos[run.benchmark_name()] = run.GetAdjustedRealTime();
      const auto bytes = run.counters.find("bytes");
      if (bytes != run.counters.end()) FBytes[run.benchmark_name()] = bytes->second.value;
    }
  }

  // Runs after the last benchmark, so a measure and its baseline may be registered in either
  // order.
  void Finalize() override {
    ConsoleReporter::Finalize();
    Razao(FBytes, "Memoria/10", "Memoria/1", "picture memory, 10 controls on one URL / 1 control");
    Razao(FBytes, "Memoria/10-tamanhos", "Memoria/1", "picture memory, 10 controls of 10 sizes / 1 control");
    Razao(FTempos, "DecodificarComRendicao", "Decodificar", "decode 4000x3000 JPEG + 344x247 rendition / decode alone");
    Razao(FTempos, "PintarRendicao", "CopiarPixels", "paint a prepared rendition / plain copy of its pixels");
  }

private:
  static void Razao(const std::map<std::string, double>& Valores, const std::string& Medida, const std::string& Base,
                    const char* Rotulo) {
    const auto medida = Procurar(Valores, Medida);
    const auto base = Procurar(Valores, Base);
    // A benchmark left out by a filter gives -1 and its ratio is not printed; a zero baseline is
    // refused as well, since it is the divisor.
    if (medida < 0 || base <= 0) return;
    std::printf("ratio  %-70s %6.2fx\n", Rotulo, medida / base);
  }

  static double Procurar(const std::map<std::string, double>& Valores, const std::string& Nome) {
    // The library appends settings to the name, as in "Memoria/1/iterations:1/real_time".
    // Requiring the slash after Nome keeps "Memoria/1" from matching "Memoria/10", and
    // "Decodificar" from matching "DecodificarComRendicao".
    for (const auto& [nome, valor] : Valores)
      if (nome == Nome || nome.rfind(Nome + "/", 0) == 0) return valor;
    return -1;
  }

  std::map<std::string, double> FTempos;
  std::map<std::string, double> FBytes;
};

}  // namespace

int main(int argc, char** argv) {
  // Qt reads this when QApplication is built, so it must be set before. A platform chosen by the
  // user is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Declared before app, so the directory is removed after the application object is gone.
  QTemporaryDir cache;
  qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());  // downloads go to a cache of this run
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  RegisterImageFormats();
  IniciarKELDURLGetter();

  // Wall time is used because the waits and any work on other threads would not show in this
  // thread's CPU time.
  auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
  // One iteration is enough: the result is the memory held once the pictures are loaded, not a
  // time.
  benchmark::RegisterBenchmark("Memoria/1", Memoria, 1, false)->Iterations(1)->Apply(ms);
  benchmark::RegisterBenchmark("Memoria/10", Memoria, 10, false)->Iterations(1)->Apply(ms);
  benchmark::RegisterBenchmark("Memoria/10-tamanhos", Memoria, 10, true)->Iterations(1)->Apply(ms);
  benchmark::RegisterBenchmark("Decodificar", Decodificar, false)->Apply(ms);
  benchmark::RegisterBenchmark("DecodificarComRendicao", Decodificar, true)->Apply(ms);
  benchmark::RegisterBenchmark("CopiarPixels", CopiarPixels)->Unit(benchmark::kMicrosecond)->UseRealTime();
  benchmark::RegisterBenchmark("PintarRendicao", PintarRendicao)->Unit(benchmark::kMicrosecond)->UseRealTime();
  TRelatorioDeRazoes relatorio;
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  benchmark::Shutdown();
  // Undoes the start-up in reverse order, once no benchmark is left to run.
  FinalizarKELDURLGetter();
  UnregisterImageFormats();
  return 0;
}
