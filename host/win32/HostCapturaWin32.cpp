/*
 * Takes a picture of a window from the screen and saves it as a PNG, after choosing a page of the
 * view if asked. CapturarJanela waits for the window, lets the application handle messages so that
 * it can paint, has MostrarPagina click the tab, and then copies, encodes and writes. Failures
 * come back as text, and an empty string means success.
 */
#include "HostCapturaWin32.h"

#include "HostAplicacaoWin32.h"
#include "HostArquivos.h"
#include "HostPngWin32.h"

#include <commctrl.h>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// The longest wait for the window to show, then the time messages run before the copy and again
// after a page change.
constexpr DWORD PrazoParaAparecerMs = 10000;
constexpr DWORD AssentarMs = 600;

bool NaTela(HWND janela) {
  RECT retangulo{};
  // Being visible is not enough, as a client area without size would give an empty picture.
  return IsWindowVisible(janela) && GetClientRect(janela, &retangulo) && retangulo.right > 0 && retangulo.bottom > 0;
}

// The client area of janela as the screen shows it, child windows included: a window that draws
// itself elsewhere (PrintWindow gives only a grey background under Wine) still shows here.
TImagemBGRX CopiarDaTela(HWND janela) {
  RECT cliente{};
  GetClientRect(janela, &cliente);
  POINT origem{0, 0};
  ClientToScreen(janela, &origem);
  TImagemBGRX imagem;
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  imagem.Largura = cliente.right;
  imagem.Altura = cliente.bottom;
  // Four bytes a pixel, so rows need no padding and one memcpy can take the whole bitmap: 1040 by
  // 1200 is 4,992,000 bytes. The cast comes first to keep the product out of int.
  imagem.Pixels.resize(static_cast<std::size_t>(imagem.Largura) * imagem.Altura * 4);

  BITMAPINFO formato{};
  formato.bmiHeader.biSize = sizeof formato.bmiHeader;
  formato.bmiHeader.biWidth = imagem.Largura;
  formato.bmiHeader.biHeight = -imagem.Altura;  // rows from the top
  formato.bmiHeader.biPlanes = 1;
  formato.bmiHeader.biBitCount = 32;
  formato.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HDC tela = GetDC(nullptr);
  const HDC memoria = CreateCompatibleDC(tela);
  const HBITMAP bitmap = CreateDIBSection(tela, &formato, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    const HGDIOBJ anterior = SelectObject(memoria, bitmap);
    BitBlt(memoria, 0, 0, imagem.Largura, imagem.Altura, tela, origem.x, origem.y, SRCCOPY | CAPTUREBLT);
    // GDI may still hold the copy in its batch; the bits are complete only after the flush.
    GdiFlush();
    std::memcpy(imagem.Pixels.data(), bits, imagem.Pixels.size());
    // A bitmap cannot be deleted while it is selected into a device context.
    SelectObject(memoria, anterior);
    DeleteObject(bitmap);
  }
  DeleteDC(memoria);
  ReleaseDC(nullptr, tela);
  // Thrown only after both device contexts are given back.
  if (!bitmap) throw std::runtime_error("não foi possível copiar a janela da tela");
  return imagem;
}

// A click of the left button at the centre of tab `indice`, as the tab control hears a user's.
void ClicarNaAba(HWND barra, int indice) {
  RECT aba{};
  SendMessageW(barra, TCM_GETITEMRECT, static_cast<WPARAM>(indice), reinterpret_cast<LPARAM>(&aba));
  const LPARAM ponto = MAKELPARAM((aba.left + aba.right) / 2, (aba.top + aba.bottom) / 2);
  SendMessageW(barra, WM_LBUTTONDOWN, MK_LBUTTON, ponto);
  SendMessageW(barra, WM_LBUTTONUP, 0, ponto);
}

// Returning TRUE goes on to the next child window and FALSE stops, so the first tab control found
// is the one kept.
BOOL CALLBACK AcharBarra(HWND janela, LPARAM achada) {
  wchar_t classe[64] = {};
  GetClassNameW(janela, classe, 64);
  if (lstrcmpiW(classe, WC_TABCONTROLW) != 0) return TRUE;
  *reinterpret_cast<HWND*>(achada) = janela;
  return FALSE;
}

}  // namespace

HWND BarraDePaginas(HWND area) {
  HWND achada = nullptr;
  EnumChildWindows(area, &AcharBarra, reinterpret_cast<LPARAM>(&achada));
  return achada;
}

std::string MostrarPagina(HWND area, int pagina) {
  const HWND barra = BarraDePaginas(area);
  if (!barra) return "a visão não tem páginas para escolher";
  const int paginas = static_cast<int>(SendMessageW(barra, TCM_GETITEMCOUNT, 0, 0));
  // Pages count from 1 and tabs from 0: page 3 is tab 2.
  if (pagina < 1 || pagina > paginas)
    return "a visão não tem a página " + std::to_string(pagina) + " (tem " + std::to_string(paginas) + ")";
  // A click makes the control notify its parent of the change, which TCM_SETCURSEL would not do,
  // leaving the old page on view.
  ClicarNaAba(barra, pagina - 1);
  if (SendMessageW(barra, TCM_GETCURSEL, 0, 0) != pagina - 1)
    return "a visão não mostrou a página " + std::to_string(pagina);
  return {};
}

std::string CapturarJanela(THostAplicacaoWin32& app, HWND janela, const std::string& arquivo, int pagina) {
  const DWORD inicio = GetTickCount();
  while (!NaTela(janela) && GetTickCount() - inicio < PrazoParaAparecerMs) app.Processar(20);
  // Tested again because the loop also ends when its time runs out.
  if (!NaTela(janela)) return "a janela não apareceu na tela";
  app.Processar(AssentarMs);
  if (pagina > 0) {
    if (!BarraDePaginas(janela)) {
      // A view of one page has nothing to choose: the picture shows it as it opens.
      std::fprintf(stderr, "keld-host: a visão não tem páginas para escolher; --page %d foi ignorado\n", pagina);
    } else if (std::string erro = MostrarPagina(janela, pagina); !erro.empty()) {
      return erro;
    }
    // The new page needs its own time to paint before the copy.
    app.Processar(AssentarMs);
  }
  try {
    const std::string png = CodificarPng(CopiarDaTela(janela));
    GravarArquivoInteiro(arquivo, png);
  } catch (const std::exception& e) {
    return e.what();
  }
  return {};
}
