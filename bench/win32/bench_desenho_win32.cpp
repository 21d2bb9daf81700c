// The high-quality stretch of a 4000 x 3000 bitmap into 344 x 247, as the view draws a portrait
// (the portable area average through the GDI canvas peer of a DIB section), against a plain copy
// of the source's bytes: on all processors, and with the process confined to one.
#include "RazoesIntercaladas.h"
#include "pictures/KELDColorScheme.h"
#include "platform/gui/Graphics.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Noise, so that no run of equal pixels makes the average cheaper than a photograph's.
std::unique_ptr<TBitmap> Foto(int Largura, int Altura) {
  std::unique_ptr<IPixelStorage> pixels = CreatePixelStorage(Largura, Altura, TPixelFormat::pfOpaque);
  const TPixelView vista = pixels->View();
  std::uint32_t semente = 1;
  for (int y = 0; y < vista.Height; ++y)
    for (std::uint32_t *p = vista.Row(y), *fim = p + vista.Width; p != fim; ++p) {
      semente = semente * 1664525u + 1013904223u;
      *p = 0xFF000000u | (semente >> 8);
    }
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->AdoptPixels(std::move(pixels));
  return bitmap;
}

// The process on its first processor for the length of a scope: the helper threads the stretch
// starts take the same mask.
class TUmProcessador {
public:
  TUmProcessador() {
    DWORD_PTR sistema = 0;
    GetProcessAffinityMask(GetCurrentProcess(), &FAntes, &sistema);
    SetProcessAffinityMask(GetCurrentProcess(), FAntes & (~FAntes + 1));
  }
  ~TUmProcessador() { SetProcessAffinityMask(GetCurrentProcess(), FAntes); }
  TUmProcessador(const TUmProcessador&) = delete;
  TUmProcessador& operator=(const TUmProcessador&) = delete;

private:
  DWORD_PTR FAntes = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<TBitmap> origem = Foto(4000, 3000);
  const TPixelView pixels = origem->Pixels();
  std::vector<unsigned char> copia(std::size_t(pixels.Stride) * std::size_t(pixels.Height) * 4);
  TBitmap destino(344, 247);
  const auto reduzir = [&] { DesenharAltaQualidade(destino.Canvas(), Rect(0, 0, 344, 247), origem.get()); };

  TRazoesIntercaladas medicao(argc, argv, 15);
  medicao.Adicionar("CopiaDosBytes", 10, [&] {
    return Cronometrar([&] {
      std::memcpy(copia.data(), pixels.Bits, copia.size());
      asm volatile("" : : "r"(copia.data()) : "memory");
    });
  });
  medicao.Adicionar("ReduzirTodos", 10, [&] { return Cronometrar(reduzir); });
  medicao.Adicionar("ReduzirUm", 3, [&] {
    const TUmProcessador um;
    return Cronometrar(reduzir);
  });
  medicao.Executar();
  medicao.Razao("ReduzirTodos", "CopiaDosBytes", "halftone 4000x3000 -> 344x247, all processors / byte copy");
  medicao.Razao("ReduzirUm", "CopiaDosBytes", "halftone 4000x3000 -> 344x247, one processor / byte copy");
  return 0;
}
