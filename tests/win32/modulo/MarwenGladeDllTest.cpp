// The Windows DLL as a host sees it, beyond the cases it shares with the Linux library: its entry
// point by name and by ordinal, the saved bytes, the host's own structured exceptions and
// floating-point modes, and the view docked into a window of the host's.
#include "HostDoModulo.h"

#include <gtest/gtest.h>

#include <float.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <windows.h>

namespace {

using TBytes = std::vector<unsigned char>;

TBytes LerArquivo(const std::string& Caminho) {
  std::ifstream arquivo(Caminho, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(arquivo), {});
}

TEST(MarwenGladeDll, ExportsItsEntryPointByNameAndAsOrdinalOne) {
  TKELDModuleLoader loader(KELD_MODULE_PATH);
  auto* biblioteca = static_cast<HMODULE>(loader.Handle());
  const FARPROC porNome = GetProcAddress(biblioteca, "EntryPointKELDModulo");
  ASSERT_NE(porNome, nullptr);
  EXPECT_EQ(GetProcAddress(biblioteca, MAKEINTRESOURCEA(1)), porNome);
  EXPECT_EQ(GetProcAddress(biblioteca, "EntryPointKELDModulo@4"), nullptr);
}

// An empty sheet is the saved empty sheet byte for byte; a filled one comes back as it went.
TEST(MarwenGladeDll, SavesTheExactBytesOfAnEmptyAndOfAFilledSheet) {
  THost host;
  TRef<IKELDFicha> ficha = host.NovaFicha();
  EXPECT_EQ(host.Salvar(*ficha.get()), LerArquivo(KELD_SOURCE_DIR "/fuzz/corpus/carregar_ficha/ficha-vazia.bin"));
  host.Carregar(*ficha.get(), LerArquivo(KELD_SOURCE_DIR "/fuzz/corpus/carregar_ficha/exemplo-trabalhado.bin"));
  const TBytes preenchida = host.Salvar(*ficha.get());
  TRef<IKELDFicha> outra = host.NovaFicha();
  host.Carregar(*outra.get(), preenchida);
  EXPECT_EQ(host.Salvar(*outra.get()), preenchida);
  const std::string texto(preenchida.begin(), preenchida.end());
  EXPECT_NE(texto.find("Ana"), std::string::npos);
}

// A stream of the host's that fails with its own structured exception when the load reads it (the
// sheet has been cleared for the load by then).
class TStreamQueFalha : public THostMemoryStream {
public:
  static constexpr DWORD Codigo = 0xE0480001;
  using THostMemoryStream::THostMemoryStream;
  KELDInteger KELD_STDCALL Read(void* Buffer, KELDInteger Count) override {
    RaiseException(Codigo, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
  }
};

TEST(MarwenGladeDll, TheHostsOwnExceptionInAStreamComesBackToItAndTheSheetStaysUsable) {
  THost host;
  TRef<IKELDFicha> ficha = host.NovaFicha();
  const TBytes vazia = host.Salvar(*ficha.get());
  auto stream = TRef<TStreamQueFalha>::Emprestado(
      new TStreamQueFalha(LerArquivo(KELD_SOURCE_DIR "/fuzz/corpus/carregar_ficha/exemplo-trabalhado.bin")));
  try {
    ChamarModulo([&] { ficha->CarregarFicha(stream.get()); });
    ADD_FAILURE() << "loaded";
  } catch (const EFalhaDoModulo& e) {
    EXPECT_EQ(e.Codigo(), TStreamQueFalha::Codigo);
  }
  ChamarModulo([&] { ficha->LimparFicha(); });
  EXPECT_EQ(host.Salvar(*ficha.get()), vazia);
}

// A host that runs with every floating-point exception unmasked.
class TExcecoesFPUDesmascaradas {
public:
  TExcecoesFPUDesmascaradas() : FAntes(_control87(0, 0)) {
    _clearfp();
    _control87(0, _MCW_EM);
  }
  ~TExcecoesFPUDesmascaradas() {
    _clearfp();
    _control87(FAntes, _MCW_EM);
  }

private:
  unsigned FAntes;
};

TEST(MarwenGladeDll, AHostWithUnmaskedFloatingPointExceptionsSavesAndLoadsAndKeepsItsModes) {
  THost host;
  TRef<IKELDFicha> ficha = host.NovaFicha();
  const TBytes exemplo = LerArquivo(KELD_SOURCE_DIR "/fuzz/corpus/carregar_ficha/exemplo-trabalhado.bin");
  const TExcecoesFPUDesmascaradas desmascaradas;
  const unsigned modos = _control87(0, 0);
  host.Carregar(*ficha.get(), exemplo);
  EXPECT_FALSE(host.Salvar(*ficha.get()).empty());
  EXPECT_EQ(_control87(0, 0), modos);
}

TEST(MarwenGladeDll, TheViewDocksAsAChildOfTheHostWindowAndGoesWhenReleased) {
  THost host;
  {
    TRef<IKELDFicha> ficha = host.NovaFicha();
    TRef<IKELDFichaVisao> visao = ficha.Como<IKELDFichaVisao>();
    ASSERT_TRUE(visao);
    HWND janela = CreateWindowExW(0, L"STATIC", L"anfitriã", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                                  nullptr, nullptr);
    ASSERT_NE(janela, nullptr);
    ChamarModulo([&] { visao->AcoplarVisao(static_cast<KELDHandle>(reinterpret_cast<std::uintptr_t>(janela))); });
    HWND filha = FindWindowExW(janela, nullptr, nullptr, nullptr);
    ASSERT_NE(filha, nullptr);
    EXPECT_TRUE(GetWindowLongW(filha, GWL_STYLE) & WS_CHILD);
    ChamarModulo([&] { visao->LiberarVisao(); });
    EXPECT_EQ(FindWindowExW(janela, nullptr, nullptr, nullptr), nullptr);
    DestroyWindow(janela);
    EXPECT_EQ(host.Salvar(*ficha.get()).size(), 74u);
  }
}

}  // namespace
