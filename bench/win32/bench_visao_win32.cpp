// The sheet's view on Win32: a character's sheet built, its view docked into a window of this
// program's and painted once, the first page's background picture decoded afresh each time (as for
// the first view of a process), against decoding that picture alone with the imaging component.
#include "RazoesIntercaladas.h"
#include "library/KELDBiblioteca.h"
#include "platform/core/Resources.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Imaging.h"
#include "sheet/ficTeste.h"
#include "sheetfw/KELDPluginFicha.h"

#include <windows.h>
#undef FindResource  // the system's resource call; ours finds an embedded file

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

void RegistrarRecursos_fundos();  // the view's embedded backgrounds

namespace {

const String FundoDaPrimeiraPagina = u"fundos/pagina1.tif";

// A top-level window of the host's kind, with the client area the Linux benchmark gives the view.
class TJanelaAnfitria {
public:
  TJanelaAnfitria() {
    WNDCLASSW classe = {};
    classe.lpfnWndProc = DefWindowProcW;
    classe.hInstance = GetModuleHandleW(nullptr);
    classe.lpszClassName = L"KELDBancadaAnfitria";
    RegisterClassW(&classe);
    RECT r = {0, 0, 1040, 800};
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    FJanela = CreateWindowExW(0, classe.lpszClassName, L"bancada", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                              r.right - r.left, r.bottom - r.top, nullptr, nullptr, classe.hInstance, nullptr);
    ShowWindow(FJanela, SW_SHOWNOACTIVATE);
    UpdateWindow(FJanela);
  }
  ~TJanelaAnfitria() { DestroyWindow(FJanela); }
  TJanelaAnfitria(const TJanelaAnfitria&) = delete;
  TJanelaAnfitria& operator=(const TJanelaAnfitria&) = delete;

  HWND Janela() const { return FJanela; }
  KELDHandle Handle() const { return static_cast<KELDHandle>(reinterpret_cast<std::uintptr_t>(FJanela)); }

private:
  HWND FJanela;
};

void ProcessarMensagens() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// A character as the host holds it: the sheet (one reference) and its view docked in Anfitria.
class TPersonagem {
public:
  explicit TPersonagem(const TJanelaAnfitria& Anfitria) : FFicha(CriarFichaDaClasse<TficTeste>(nullptr)) {
    FFicha->_AddRef();
    FFicha->AcoplarVisao(Anfitria.Handle());
  }
  ~TPersonagem() {
    FFicha->LiberarVisao();
    FFicha->_Release();
  }
  TPersonagem(const TPersonagem&) = delete;
  TPersonagem& operator=(const TPersonagem&) = delete;

private:
  TKELDFicha* FFicha;
};

// Built, docked and painted at once, as the window system paints a window that has just appeared.
double PrimeiraVisao(const TJanelaAnfitria& Anfitria) {
  ClearResourcePictures();
  ProcessarMensagens();
  std::unique_ptr<TPersonagem> personagem;
  const double tempo = Cronometrar([&] {
    personagem = std::make_unique<TPersonagem>(Anfitria);
    RedrawWindow(Anfitria.Janela(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  });
  if (ResourcePicturesDecoded() == 0) {
    std::fprintf(stderr, "the view painted without decoding its background\n");
    std::exit(1);
  }
  personagem.reset();
  ProcessarMensagens();
  return tempo;
}

double DecodificarFundo() {
  const std::optional<TResourceData> dados = FindResource(FundoDaPrimeiraPagina);
  return Cronometrar([&] {
    const std::unique_ptr<IPixelStorage> figura = ReadImage(*ImageFormatForName(FundoDaPrimeiraPagina), *dados);
    if (figura->View().Empty()) std::exit(1);
  });
}

}  // namespace

int main(int argc, char** argv) {
  IniciarBiblioteca();
  RegistrarRecursos_fundos();
  {
    const TJanelaAnfitria anfitria;
    TRazoesIntercaladas medicao(argc, argv, 15);
    medicao.Adicionar("DecodificarFundo", 3, [] { return DecodificarFundo(); });
    medicao.Adicionar("PrimeiraVisao", 3, [&] { return PrimeiraVisao(anfitria); });
    medicao.Executar();
    medicao.Razao("PrimeiraVisao", "DecodificarFundo",
                  "first view built, docked and painted / decoding its page's picture");
  }
  FinalizarBiblioteca();
  return 0;
}
