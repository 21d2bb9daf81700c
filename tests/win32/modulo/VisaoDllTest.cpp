// The Windows DLL's view docked into a window of this program and used as a person uses it: its
// windows counted, keys and clicks given through the system's input (SendInput), the lock the
// host sets, the portrait fetched from the loopback server beside this program, and the DLL
// unloaded while a portrait's download is never answered.
#include "HostDoModulo.h"
#include "common/Vigia.h"
#include "data/KELDFormatoFicha.h"
#include "host/EntradaWin32.h"
#include "host/ProgramaHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <commctrl.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

using namespace std::chrono_literals;

namespace {

using TBytes = std::vector<unsigned char>;

// Dispatches this thread's messages (the view's windows and the downloads' replies are its own)
// until Condicao holds or Limite passes; whether it held.
template <class F>
bool Ate(F Condicao, std::chrono::milliseconds Limite = 10s) {
  const auto fim = std::chrono::steady_clock::now() + Limite;
  while (!Condicao()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  return true;
}

// The first record's values of each dataset of a saved sheet, as text, by "block/field".
class TValoresSalvos : public TVisitanteFicha {
public:
  explicit TValoresSalvos(const TBytes& Bytes) {
    auto stream = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(Bytes));
    LerFicha(stream.get(), *this);
  }
  // Empty for a field without a value.
  std::string operator[](const std::string& Chave) const {
    const auto achado = FValores.find(Chave);
    return achado == FValores.end() ? std::string() : achado->second;
  }

private:
  void IniciarBloco(const AnsiString& Nome) override { FBloco = Nome.StdString(); }
  std::int64_t Descritores(const std::vector<TDescritorCampo>& Campos) override {
    FCampos.clear();
    for (const auto& c : Campos) FCampos.emplace_back(c.Nome);
    return 0;
  }
  void IniciarRegistro() override { ++FRegistro; }
  void Valor(std::size_t Indice, TValorLido& Valor) override {
    if (FRegistro != 1 || !Valor.Presente()) return;
    FValores[FBloco + "/" + FCampos[Indice]] = Valor.Valor().ParaString().ToUtf8();
  }
  void TerminarBloco(std::int32_t) override { FRegistro = 0; }

  std::string FBloco;
  std::vector<std::string> FCampos;
  int FRegistro = 0;
  std::map<std::string, std::string> FValores;
};

// A saved sheet whose only record holds one text of "CaixadeTexto".
TBytes FichaComTexto(const std::string& Campo, const std::string& Texto) {
  TBytes bytes;
  const auto inteiro = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
  };
  const auto texto = [&](const std::string& s) {
    inteiro(static_cast<std::uint32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
  };
  texto("CaixadeTexto");
  inteiro(1);
  texto(Campo);
  bytes.insert(bytes.end(), {0, 1});  // a string's tag, 256
  inteiro(1);
  bytes.push_back(1);
  texto(Texto);
  inteiro(0);
  return bytes;
}

std::string Servidor(const char* Variavel, const std::string& Caminho) {
  const char* base = std::getenv(Variavel);
  return base ? base + Caminho : std::string();
}

struct TProcura {
  const wchar_t* Classe;
  std::vector<HWND> Achadas;
};

BOOL CALLBACK AnotarSeDaClasse(HWND Janela, LPARAM Dados) {
  auto& procura = *reinterpret_cast<TProcura*>(Dados);
  wchar_t classe[64] = {};
  GetClassNameW(Janela, classe, 64);
  if (lstrcmpiW(classe, procura.Classe) == 0) procura.Achadas.push_back(Janela);
  return TRUE;
}

// Every descendant of Janela of that window class.
std::vector<HWND> Descendentes(HWND Janela, const wchar_t* Classe) {
  TProcura procura{Classe, {}};
  EnumChildWindows(Janela, &AnotarSeDaClasse, reinterpret_cast<LPARAM>(&procura));
  return procura.Achadas;
}

// Where a window's top-left corner lies in its parent's client area.
POINT PosicaoNoPai(HWND Janela) {
  RECT r{};
  GetWindowRect(Janela, &r);
  POINT p{r.left, r.top};
  ScreenToClient(GetParent(Janela), &p);
  return p;
}

// A window's client area as it paints itself (WM_PRINTCLIENT), whatever covers it on the screen.
class TPintura {
public:
  explicit TPintura(HWND Janela) {
    RECT cliente{};
    GetClientRect(Janela, &cliente);
    FLargura = cliente.right;
    FAltura = cliente.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = FLargura;
    info.bmiHeader.biHeight = -FAltura;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ antigo = SelectObject(dc, bitmap);
    SendMessageW(Janela, WM_PRINTCLIENT, WPARAM(dc), PRF_CLIENT | PRF_ERASEBKGND);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    FPixels.assign(pixels, pixels + std::size_t(FLargura) * std::size_t(FAltura));
    SelectObject(dc, antigo);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // As 0xRRGGBB.
  std::uint32_t Pixel(int X, int Y) const {
    return FPixels[std::size_t(Y) * std::size_t(FLargura) + std::size_t(X)] & 0xFFFFFF;
  }
  // Pixels of the rectangle within Tolerancia of Cor in each channel.
  int Contar(const RECT& R, std::uint32_t Cor, int Tolerancia = 8) const {
    int n = 0;
    for (int y = R.top; y < R.bottom; ++y)
      for (int x = R.left; x < R.right; ++x) n += Perto(Pixel(x, y), Cor, Tolerancia);
    return n;
  }
  static bool Perto(std::uint32_t a, std::uint32_t b, int Tolerancia) {
    for (int deslocamento : {0, 8, 16})
      if (std::abs(int((a >> deslocamento) & 0xFF) - int((b >> deslocamento) & 0xFF)) > Tolerancia) return false;
    return true;
  }

private:
  int FLargura = 0;
  int FAltura = 0;
  std::vector<std::uint32_t> FPixels;
};

// How wide the dark pixels of the rectangle spread; 0 without any.
int LarguraDaTinta(const TPintura& Pintura, const RECT& R) {
  int esquerda = R.right, direita = R.left - 1;
  for (int y = R.top; y < R.bottom; ++y)
    for (int x = R.left; x < R.right; ++x)
      if (TPintura::Perto(Pintura.Pixel(x, y), 0, 100)) {
        esquerda = std::min(esquerda, x);
        direita = std::max(direita, x);
      }
  return direita - esquerda + 1;
}

// How wide a portrait's status text is in the view's own face (Tahoma, 11 pixels).
int LarguraDoStatus(const wchar_t* Texto) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT fonte = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Tahoma");
  HGDIOBJ antiga = SelectObject(dc, fonte);
  SIZE tamanho{};
  GetTextExtentPoint32W(dc, Texto, lstrlenW(Texto), &tamanho);
  SelectObject(dc, antiga);
  DeleteObject(fonte);
  DeleteDC(dc);
  return tamanho.cx;
}

LRESULT CALLBACK JanelaDoHost(HWND h, UINT m, WPARAM w, LPARAM l) {
  return DefWindowProcW(h, m, w, l);
}

// A top-level window of this program's at the screen's corner, in front, large enough for the
// top half of the view's first page.
HWND CriarJanelaDoHost() {
  static const bool registrada = [] {
    WNDCLASSW classe{};
    classe.lpfnWndProc = JanelaDoHost;
    classe.hInstance = GetModuleHandleW(nullptr);
    classe.lpszClassName = L"HostDaVisaoDll";
    return RegisterClassW(&classe) != 0;
  }();
  EXPECT_TRUE(registrada);
  return CreateWindowExW(0, L"HostDaVisaoDll", L"host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1010, 760,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Layout places on the first page: a control's top-left corner in the page.
constexpr POINT LugarNome{119, 74};
constexpr POINT LugarPMsAtuais{533, 225};
constexpr RECT QuadroFoto{644, 8, 644 + 344, 8 + 247};
constexpr POINT LugarBolinhas10{511, 453};  // a row of five dots, 123 x 55

// The one edit box of the view at that place of its page.
HWND CaixaEm(HWND Visao, POINT Lugar) {
  HWND achada = nullptr;
  for (HWND caixa : Descendentes(Visao, L"Edit")) {
    const POINT p = PosicaoNoPai(caixa);
    if (p.x != Lugar.x || p.y != Lugar.y) continue;
    EXPECT_EQ(achada, nullptr) << "two boxes at " << Lugar.x << "," << Lugar.y;
    achada = caixa;
  }
  EXPECT_NE(achada, nullptr) << "no box at " << Lugar.x << "," << Lugar.y;
  return achada;
}

// The first page's window: where its boxes and its windowless controls are.
HWND PrimeiraPagina(HWND Visao) {
  return GetParent(CaixaEm(Visao, LugarNome));
}

// Docks the sheet's view into Janela; the view's own window.
HWND Acoplar(IKELDFichaVisao& Visao, HWND Janela) {
  ChamarModulo([&] { Visao.AcoplarVisao(static_cast<KELDHandle>(reinterpret_cast<std::uintptr_t>(Janela))); });
  return GetWindow(Janela, GW_CHILD);
}

class VisaoDll : public ::testing::Test {
protected:
  void SetUp() override {
    FJanela = CriarJanelaDoHost();
    ASSERT_NE(FJanela, nullptr);
    FRaiz = Acoplar(*FVisao.get(), FJanela);
    ASSERT_NE(FRaiz, nullptr);
    ASSERT_TRUE(Ate([&] {
      if (GetForegroundWindow() == FJanela) return true;
      SetForegroundWindow(FJanela);
      return false;
    })) << "the host's window never came to the front";
  }
  void TearDown() override {
    if (FVisao) ChamarModulo([&] { FVisao->LiberarVisao(); });
    DestroyWindow(FJanela);
  }

  HWND CaixaEm(POINT Lugar) { return ::CaixaEm(FRaiz, Lugar); }
  HWND PrimeiraPagina() { return ::PrimeiraPagina(FRaiz); }
  // A click of the left button at a point of the first page.
  void ClicarNaPagina(int X, int Y) {
    POINT p{X, Y};
    ClientToScreen(PrimeiraPagina(), &p);
    ClicarEm(p.x, p.y);
  }
  // Clicks into the box and types texto there.
  void DigitarEm(HWND Caixa, const std::wstring& Texto) {
    Clicar(Caixa);
    ASSERT_TRUE(Ate([&] { return GetFocus() == Caixa; })) << "the click left the keyboard elsewhere";
    Digitar(Texto);
  }
  TValoresSalvos Salvos() { return TValoresSalvos(FHost.Salvar(*FFicha.get())); }
  void Carregar(const TBytes& Bytes) { FHost.Carregar(*FFicha.get(), Bytes); }

  THost FHost;
  TRef<IKELDFicha> FFicha = FHost.NovaFicha();
  TRef<IKELDFichaVisao> FVisao = FFicha.Como<IKELDFichaVisao>();
  HWND FJanela = nullptr;
  HWND FRaiz = nullptr;  // the view's own window, docked into FJanela
};

TEST_F(VisaoDll, TheDockedViewHasEveryBoxAndMemoAsAnEditWindowAndThreePages) {
  const std::vector<HWND> edicoes = Descendentes(FRaiz, L"Edit");
  int memos = 0;
  for (HWND e : edicoes) memos += (GetWindowLongW(e, GWL_STYLE) & ES_MULTILINE) != 0;
  EXPECT_EQ(edicoes.size() - memos, 217u);
  EXPECT_EQ(memos, 3);
  const std::vector<HWND> abas = Descendentes(FRaiz, WC_TABCONTROLW);
  ASSERT_EQ(abas.size(), 1u);
  EXPECT_EQ(SendMessageW(abas[0], TCM_GETITEMCOUNT, 0, 0), 3);
}

// Typed characters reach the saved bytes; an integer box refuses the letters among them.
TEST_F(VisaoDll, TypingReachesTheSavedSheetAndAnIntegerBoxRefusesLetters) {
  struct TCaso {
    const char* Campo;
    POINT Lugar;
    const wchar_t* Digitado;
    const wchar_t* NaCaixa;
    const char* Salvo;
  };
  const TCaso casos[] = {
      {"Nome", LugarNome, L"Lírio do Vale", L"Lírio do Vale", "Lírio do Vale"},
      {"PMs Atuais", LugarPMsAtuais, L"4x2 b", L"42", "42"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Campo);
    HWND caixa = CaixaEm(caso.Lugar);
    ASSERT_NE(caixa, nullptr);
    ASSERT_NO_FATAL_FAILURE(DigitarEm(caixa, caso.Digitado));
    EXPECT_TRUE(Ate([&] { return TextoDe(caixa) == caso.NaCaixa; }))
        << "the box shows " << TextoDe(caixa).size() << " characters";
    EXPECT_EQ(Salvos()[std::string("CaixadeTexto/") + caso.Campo], caso.Salvo);
  }
}

TEST_F(VisaoDll, AClickOnADotSetsItsField) {
  ClicarNaPagina(LugarBolinhas10.x + 3 * 123 / 5 + 5, LugarBolinhas10.y + 27);  // the fourth dot
  EXPECT_TRUE(Ate([&] { return Salvos()["CaixadeTexto/Bolinhas  10"] == "4"; }))
      << "saved: '" << Salvos()["CaixadeTexto/Bolinhas  10"] << "'";
}

// Locked by the host, the view takes neither keys nor dot clicks; unlocked, it takes them again.
TEST_F(VisaoDll, ALockedSheetRefusesTypingAndDotClicks) {
  const TBytes vazia = FHost.Salvar(*FFicha.get());
  ChamarModulo([&] { FFicha->SetFichaSomenteLeitura(true); });
  HWND nome = CaixaEm(LugarNome);
  ASSERT_NO_FATAL_FAILURE(DigitarEm(nome, L"xyz"));
  ClicarNaPagina(LugarBolinhas10.x + 3 * 123 / 5 + 5, LugarBolinhas10.y + 27);
  ASSERT_TRUE(Ate([] { return GetQueueStatus(QS_INPUT) == 0; })) << "the keys and the click were never handled";
  EXPECT_EQ(TextoDe(nome), L"");
  EXPECT_EQ(FHost.Salvar(*FFicha.get()), vazia);

  ChamarModulo([&] { FFicha->SetFichaSomenteLeitura(false); });
  ASSERT_NO_FATAL_FAILURE(DigitarEm(nome, L"y"));
  EXPECT_TRUE(Ate([&] { return TextoDe(nome) == L"y"; }));
  EXPECT_EQ(Salvos()["CaixadeTexto/Nome"], "y");
}

TEST_F(VisaoDll, APortraitFromTheServerIsDrawnAndA404ShowsTheError) {
  ASSERT_FALSE(Servidor("KELD_SERVIDOR_TESTE", "").empty()) << "no loopback server beside this program";
  HWND pagina = PrimeiraPagina();
  Carregar(FichaComTexto("Foto", Servidor("KELD_SERVIDOR_TESTE", "/quadrado.png")));
  // The 40 x 40 picture is centred, unscaled, in its frame.
  const int cx = (QuadroFoto.left + QuadroFoto.right) / 2, cy = (QuadroFoto.top + QuadroFoto.bottom) / 2;
  const RECT centro{cx - 15, cy - 15, cx + 15, cy + 15};
  EXPECT_TRUE(Ate([&] { return TPintura(pagina).Contar(centro, 0xC81E3C, 2) == 30 * 30; }))
      << "the picture is not in the middle of the frame";
  const RECT fora{cx - 60, cy - 60, cx - 30, cy - 30};
  EXPECT_LT(TPintura(pagina).Contar(fora, 0xC81E3C, 2), 10) << "the picture is larger than 40 x 40";

  Carregar(FichaComTexto("Foto", Servidor("KELD_SERVIDOR_TESTE", "/ausente")));
  EXPECT_TRUE(Ate([&] { return TPintura(pagina).Contar(centro, 0xC81E3C, 2) == 0; }));
  // The text drawn is told by its width: the other status texts are far narrower.
  const int erro = LarguraDoStatus(L"(Erro ao carregar imagem)");
  ASSERT_GT(erro - LarguraDoStatus(L"(Download Abortado)"), 20);
  EXPECT_TRUE(Ate([&] { return std::abs(LarguraDaTinta(TPintura(pagina), QuadroFoto) - erro) <= 3; }))
      << "the frame's text is " << LarguraDaTinta(TPintura(pagina), QuadroFoto) << " pixels wide, not " << erro;
  EXPECT_GT(TPintura(pagina).Contar(QuadroFoto, 0xFFFFFF, 0), 344 * 247 * 9 / 10) << "no status box";
}

// The host lets go of the sheet and unloads the DLL while the portrait's download waits on a
// server that takes the connection and never answers.
TEST(DescargaDll, UnloadingWhileAPortraitsDownloadIsNeverAnsweredReturnsAndNothingCrashesAfter) {
  const std::string mudo = Servidor("KELD_SERVIDOR_MUDO", "/retrato.png");
  ASSERT_FALSE(mudo.empty()) << "no loopback server beside this program";
  auto host = std::make_unique<THost>();
  HWND janela = CriarJanelaDoHost();
  {
    TRef<IKELDFicha> ficha = host->NovaFicha();
    TRef<IKELDFichaVisao> visao = ficha.Como<IKELDFichaVisao>();
    HWND pagina = PrimeiraPagina(Acoplar(*visao.get(), janela));
    host->Carregar(*ficha.get(), FichaComTexto("Foto", mudo));
    // Once the worker has begun the transfer, the frame shows a progress bar three quarters of
    // its width wide.
    const int barra = (QuadroFoto.right - QuadroFoto.left) * 3 / 4;
    ASSERT_TRUE(Ate([&] { return LarguraDaTinta(TPintura(pagina), QuadroFoto) == barra; }))
        << "the download did not start: dark pixels " << LarguraDaTinta(TPintura(pagina), QuadroFoto) << " wide";
    ChamarModulo([&] { visao->LiberarVisao(); });
  }
  DestroyWindow(janela);

  std::chrono::milliseconds ms;
  {
    const TVigia vigia(10s, [] {
      std::fprintf(stderr, "hung: unloading MarwenGlade.dll\n");
      std::fflush(stderr);
      TerminateProcess(GetCurrentProcess(), 3);
    });
    const auto inicio = std::chrono::steady_clock::now();
    host.reset();
    ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
  }
  std::printf("deactivating and unloading took %lld ms\n", static_cast<long long>(ms.count()));
  ::testing::Test::RecordProperty("descarga_ms", static_cast<int>(ms.count()));
  // The worker, still in the transfer, keeps the module mapped; nothing of it may call into the
  // module once it is gone.
  Ate([] { return false; }, 2s);
  std::printf("still mapped 2 s later: %d\n", BibliotecaCarregada(KELD_MODULE_PATH));
}

}  // namespace
