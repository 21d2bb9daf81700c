// keld-host.exe's screenshots of the DLL's view of a new character, one per page, against the
// Linux build's pages: at sample points of the Linux render (amostras-paginas.txt, taken by
// amostrar_paginas.py), away from text and edges where the platforms' fonts and frames differ,
// the Windows page has the same colours within a few levels.
#include "HostPngWin32.h"
#include "host/PastaTemporaria.h"
#include "host/ProgramaHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr COLORREF Canto = RGB(0xF4, 0xEA, 0xD5);  // the pages' pictures begin with it, top left
constexpr int Tolerancia = 8;

struct TAmostra {
  int Pagina;
  int X, Y;           // from the page's top-left corner
  bool CorDoSistema;  // a box of the system's tooltip colour, which each system gives its own
  COLORREF Cor;
};

std::vector<TAmostra> LerAmostras() {
  std::ifstream arquivo(KELD_SOURCE_DIR "/tests/win32/modulo/amostras-paginas.txt");
  std::vector<TAmostra> amostras;
  TAmostra a{};
  std::string cor;
  while (arquivo >> a.Pagina >> a.X >> a.Y >> cor) {
    a.CorDoSistema = cor == "info";
    if (!a.CorDoSistema) {
      const unsigned long rgb = std::stoul(cor, nullptr, 16);
      a.Cor = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    amostras.push_back(a);
  }
  return amostras;
}

COLORREF Pixel(const TImagemBGRX& Imagem, int X, int Y) {
  const std::size_t i = (static_cast<std::size_t>(Y) * Imagem.Largura + X) * 4;
  return RGB(Imagem.Pixels[i + 2], Imagem.Pixels[i + 1], Imagem.Pixels[i]);
}

bool Perto(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= Tolerancia && std::abs(GetGValue(a) - GetGValue(b)) <= Tolerancia &&
         std::abs(GetBValue(a) - GetBValue(b)) <= Tolerancia;
}

// The page's top-left corner in the screenshot: the first pixel of the corner's colour whose
// neighbour inside, on the page's frame, is of another.
std::optional<POINT> OrigemDaPagina(const TImagemBGRX& Imagem) {
  for (int y = 0; y + 2 < std::min(Imagem.Altura, 200); ++y)
    for (int x = 0; x + 2 < std::min(Imagem.Largura, 100); ++x)
      if (Pixel(Imagem, x, y) == Canto && Pixel(Imagem, x + 2, y + 2) != Canto) return POINT{x, y};
  return std::nullopt;
}

std::string Hex(COLORREF Cor) {
  char texto[8];
  std::snprintf(texto, sizeof texto, "%02X%02X%02X", GetRValue(Cor), GetGValue(Cor), GetBValue(Cor));
  return texto;
}

TEST(PaginasDll, EachPageOfTheScreenshotHasTheLinuxPagesColoursAtItsSamplePoints) {
  const std::vector<TAmostra> amostras = LerAmostras();
  ASSERT_GT(amostras.size(), 1000u) << "the sample points are missing";
  const TPastaTemporaria pasta;
  for (int pagina = 1; pagina <= 3; ++pagina) {
    SCOPED_TRACE("page " + std::to_string(pagina));
    const std::wstring nome = L"pagina" + std::to_wstring(pagina) + L".png";
    const TSaidaHost saida = RodarHost(L"--module \"" + PastaDosProgramas() + L"MarwenGlade.dll\" --screenshot \"" +
                                       pasta.Caminho(nome) + L"\" --page " + std::to_wstring(pagina));
    ASSERT_EQ(saida.Codigo, 0u) << saida.Texto;
    const TImagemBGRX imagem = DecodificarImagem(pasta.Ler(nome));
    const std::optional<POINT> origem = OrigemDaPagina(imagem);
    ASSERT_TRUE(origem) << "the page's picture is not in the screenshot";
    int daPagina = 0, comparadas = 0, diferentes = 0;
    std::string exemplos;
    for (const TAmostra& a : amostras) {
      if (a.Pagina != pagina) continue;
      ++daPagina;
      const int x = origem->x + a.X, y = origem->y + a.Y;
      if (x >= imagem.Largura || y >= imagem.Altura) continue;  // below the window's bottom
      ++comparadas;
      const COLORREF esperada = a.CorDoSistema ? GetSysColor(COLOR_INFOBK) : a.Cor;
      if (Perto(Pixel(imagem, x, y), esperada)) continue;
      if (++diferentes <= 10)
        exemplos += " (" + std::to_string(a.X) + "," + std::to_string(a.Y) + ") " + Hex(Pixel(imagem, x, y)) +
                    " instead of " + Hex(esperada) + ";";
    }
    EXPECT_GT(comparadas, daPagina * 3 / 4) << "most of the page is not in the screenshot";
    EXPECT_EQ(diferentes, 0) << "of " << comparadas << " points:" << exemplos
                             << " When the pages changed on purpose, take the points again with "
                                "tests/win32/modulo/amostrar_paginas.py (README, \"The Windows build\").";
  }
}

}  // namespace
