// Our strings' conversions, one pass each: Windows-1252 and UTF-8 to and from String for 1 MiB
// of Portuguese text, each against a plain copy of its input bytes, and against Qt's own
// conversion of the same text.
#include "RelatorioDeRazoes.h"
#include "platform/core/AnsiStrings.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Accented letters, and characters that Windows-1252 keeps in 0x80..0x9F (dashes, quotes, €).
String Texto() {
  // One copy is 65 UTF-16 units, all in the basic plane, so Length() counts one unit per
  // character.
  const String frase = u"Experiência à mão, coração — “Página 2” custa €5; ação e reação. ";
  String texto;
  while (texto.Length() < (1 << 20)) texto += frase;
  // The loop stops at 16,132 copies, 1,048,580 units; dropping the last 4 leaves exactly 2^20.
  // That is 1 MiB in Windows-1252 at one byte a character, 2 MiB as UTF-16, and more than 1 MiB in
  // UTF-8.
  return texto.Left(1 << 20);
}

// Origem is borrowed. Callers may pass a view of a temporary, since it lives until this call
// returns.
void Copiar(benchmark::State& state, std::string_view Origem) {
  // Allocated and zeroed before the loop, so the baseline times the copy alone.
  std::vector<char> copia(Origem.size());
  for (auto _ : state) {
    std::memcpy(copia.data(), Origem.data(), Origem.size());
    // Nobody reads the copy; without this line and the next the compiler could drop the memcpy.
    benchmark::DoNotOptimize(copia.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(Origem.size()) * state.iterations());
}

// Length() counts 16-bit units, hence the doubling: 1,048,576 units give 2,097,152 bytes. The view
// points into s, which must outlive it.
std::string_view Bytes(const String& s) {
  return {reinterpret_cast<const char*>(s.Data()), static_cast<std::size_t>(s.Length()) * 2};
}

void BM_CopiarAnsi(benchmark::State& state) {
  Copiar(state, ParaAnsi(Texto()).View());
}
void BM_CopiarUtf16(benchmark::State& state) {
  const String texto = Texto();
  Copiar(state, Bytes(texto));
}
void BM_CopiarUtf8(benchmark::State& state) {
  Copiar(state, Texto().ToUtf8());
}

// Unlike Copiar, this also times allocating and freeing the result, because Converter returns a
// new object each time. Entrada is the size of the input in bytes, whatever the size of the
// output.
template <class F>
void Medir(benchmark::State& state, std::size_t Entrada, F Converter) {
  for (auto _ : state) benchmark::DoNotOptimize(Converter());
  state.SetBytesProcessed(static_cast<int64_t>(Entrada) * state.iterations());
}

void BM_DeAnsi(benchmark::State& state) {
  const AnsiString ansi = ParaAnsi(Texto());
  Medir(state, ansi.Length(), [&] { return DeAnsi(ansi.View()); });
}
void BM_ParaAnsi(benchmark::State& state) {
  const String texto = Texto();
  // The rate counts the 2 MiB read, not the 1 MiB produced, to match BM_CopiarUtf16.
  Medir(state, Bytes(texto).size(), [&] { return ParaAnsi(texto); });
}
void BM_DeUtf8(benchmark::State& state) {
  const std::string utf8 = Texto().ToUtf8();
  Medir(state, utf8.size(), [&] { return String::FromUtf8(utf8); });
}
void BM_ParaUtf8(benchmark::State& state) {
  const String texto = Texto();
  Medir(state, Bytes(texto).size(), [&] { return texto.ToUtf8(); });
}

// Qt's Windows-1252 codec (through ICU).
void BM_QtDeAnsi(benchmark::State& state) {
  // Our own conversion prepares the input outside the timing, so both decoders read the same
  // bytes.
  const QByteArray ansi = ParaAnsi(Texto());
  QStringDecoder decodificador("windows-1252");
  // The decoder's call returns a lazy object; building the QString is what runs the conversion.
  // The same goes for QByteArray in BM_QtParaAnsi.
  Medir(state, ansi.size(), [&] { return QString(decodificador(ansi)); });
}
void BM_QtParaAnsi(benchmark::State& state) {
  const QString texto = Texto();
  QStringEncoder codificador("windows-1252");
  Medir(state, texto.size() * 2, [&] { return QByteArray(codificador(texto)); });
}
void BM_QtDeUtf8(benchmark::State& state) {
  const QByteArray utf8 = QByteArray::fromStdString(Texto().ToUtf8());
  Medir(state, utf8.size(), [&] { return QString::fromUtf8(utf8); });
}
void BM_QtParaUtf8(benchmark::State& state) {
  const QString texto = Texto();
  Medir(state, texto.size() * 2, [&] { return texto.toUtf8(); });
}

BENCHMARK(BM_CopiarAnsi)->UseRealTime();
BENCHMARK(BM_CopiarUtf16)->UseRealTime();
BENCHMARK(BM_CopiarUtf8)->UseRealTime();
BENCHMARK(BM_DeAnsi)->UseRealTime();
BENCHMARK(BM_ParaAnsi)->UseRealTime();
BENCHMARK(BM_DeUtf8)->UseRealTime();
BENCHMARK(BM_ParaUtf8)->UseRealTime();
BENCHMARK(BM_QtDeAnsi)->UseRealTime();
BENCHMARK(BM_QtParaAnsi)->UseRealTime();
BENCHMARK(BM_QtDeUtf8)->UseRealTime();
BENCHMARK(BM_QtParaUtf8)->UseRealTime();

// The names must match the functions registered above. The first four ratios use the copy of the
// same input, the last four Qt's conversion of it.
class TRelatorio : public TRelatorioDeRazoes {
  void Razoes() override {
    Razao("BM_DeAnsi", "BM_CopiarAnsi", "DeAnsi (Windows-1252 -> String) / memcpy of the bytes read");
    Razao("BM_ParaAnsi", "BM_CopiarUtf16", "ParaAnsi (String -> Windows-1252) / memcpy of the units read");
    Razao("BM_DeUtf8", "BM_CopiarUtf8", "String::FromUtf8 / memcpy of the bytes read");
    Razao("BM_ParaUtf8", "BM_CopiarUtf16", "String::ToUtf8 / memcpy of the units read");
    Razao("BM_DeAnsi", "BM_QtDeAnsi", "DeAnsi / the same into QString");
    Razao("BM_ParaAnsi", "BM_QtParaAnsi", "ParaAnsi / the same from QString");
    Razao("BM_DeUtf8", "BM_QtDeUtf8", "String::FromUtf8 / QString::fromUtf8");
    Razao("BM_ParaUtf8", "BM_QtParaUtf8", "String::ToUtf8 / QString::toUtf8");
  }
};

}  // namespace

int main(int argc, char** argv) {
  // Takes the library's own flags out of argv, so it comes before the run.
  benchmark::Initialize(&argc, argv);
  TRelatorio relatorio;
  benchmark::RunSpecifiedBenchmarks(&relatorio);
  benchmark::Shutdown();
}
