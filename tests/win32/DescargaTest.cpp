// A host unloads a module while the module's work runs on other threads: FreeLibrary returns,
// the module stays mapped while a thread of it still runs its code and goes once the last one
// has left, and nothing of it runs or is called afterwards.
#include "common/Vigia.h"
#include "fixture/ModuloTrabalhador.h"
#include "platform/win32/core/SEHWin32.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>

using namespace std::chrono_literals;

namespace {

constexpr const wchar_t* kModulo = L"ModuloTrabalhador.dll";  // built beside this program

template <class F>
bool Ate(F Condicao, std::chrono::milliseconds Limite = 60s) {
  const auto fim = std::chrono::steady_clock::now() + Limite;
  while (!Condicao()) {
    if (std::chrono::steady_clock::now() > fim) return false;
    MSG mensagem;  // the getter's window is this thread's
    while (PeekMessageW(&mensagem, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&mensagem);
    Sleep(1);
  }
  return true;
}

bool Carregado() {
  return GetModuleHandleW(kModulo) != nullptr;
}

class Descarga : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_FALSE(Carregado());
    FModulo = LoadLibraryW(kModulo);
    ASSERT_NE(FModulo, nullptr) << "LoadLibrary: error " << GetLastError();
    reinterpret_cast<TObservarTrabalhador>(Exportada("Observar"))(&FObservacao);
  }
  void TearDown() override {
    if (FModulo) FreeLibrary(FModulo);
  }

  void* Exportada(const char* Nome) { return reinterpret_cast<void*>(GetProcAddress(FModulo, Nome)); }
  void Chamar(const char* Nome) { reinterpret_cast<TAcaoTrabalhador>(Exportada(Nome))(); }

  // The host lets go of the module; a hang ends the program.
  void Liberar() {
    // A hang is this test's failure: the program ends, and ctest sees it at once.
    const TVigia vigia(60s, [] {
      std::fprintf(stderr, "hung: FreeLibrary\n");
      std::fflush(stderr);
      TerminateProcess(GetCurrentProcess(), 3);
    });
    EXPECT_TRUE(FreeLibrary(std::exchange(FModulo, nullptr)));
  }

  TObservacaoTrabalhador FObservacao;
  HMODULE FModulo = nullptr;
};

TEST_F(Descarga, AWorkerStillRunningKeepsTheModuleUntilItLeavesAndThenItGoes) {
  Chamar("IniciarTrabalhador");
  ASSERT_TRUE(Ate([&] { return FObservacao.TrabalhadorIniciou != 0; }));
  Liberar();
  EXPECT_TRUE(Carregado()) << "unmapped under a running worker";
  EXPECT_EQ(FObservacao.Descarregou.load(), 0);

  FObservacao.SoltarTrabalhador = 1;
  ASSERT_TRUE(Ate([] { return !Carregado(); })) << "the module stayed after its worker left";
  EXPECT_EQ(FObservacao.TrabalhadorTerminou.load(), 1);
  EXPECT_EQ(FObservacao.Descarregou.load(), 1);
  EXPECT_EQ(FObservacao.EsperasNaDescarga.load(), 0) << "waits for threads allowed under the loader lock";
}

// As a host does: the picture (and with it its download) is released, then the module, while
// the worker is still on its way out of a transfer whose server never answered.
TEST_F(Descarga, ADownloadDroppedJustBeforeTheUnloadEndsAndTheModuleGoesAfterItsWorker) {
  Chamar("IniciarDownload");
  ASSERT_TRUE(Ate([&] { return FObservacao.DownloadIniciou != 0; }));
  Chamar("LiberarDownload");
  Liberar();
  ASSERT_TRUE(Ate([] { return !Carregado(); })) << "the download's worker never left";
  EXPECT_EQ(FObservacao.Descarregou.load(), 1);
  EXPECT_EQ(FObservacao.EsperasNaDescarga.load(), 0);
}

TEST_F(Descarga, WithNoWorkerTheModuleGoesInFreeLibrary) {
  Liberar();
  EXPECT_FALSE(Carregado());
  EXPECT_EQ(FObservacao.Descarregou.load(), 1);
  EXPECT_EQ(FObservacao.EsperasNaDescarga.load(), 0);
}

// A host thread that heard of a module's failure lives on after the module is gone: what the
// module kept for that thread must not call into the unmapped module when the thread ends.
TEST_F(Descarga, AHostThreadThatHeardAFailureEndsWellAfterTheModuleIsGone) {
  const auto falhar = Exportada("Falhar");
  std::atomic<int> etapa{0};
  std::wstring mensagem;
  std::thread host([&] {
    EXCEPTION_RECORD registro;
    const bool semFalha = ChamarSobSEH([](void* f) { reinterpret_cast<TAcaoTrabalhador>(f)(); }, falhar, registro);
    if (!semFalha && registro.NumberParameters >= 1)
      mensagem = reinterpret_cast<const wchar_t*>(registro.ExceptionInformation[0]);
    etapa = 1;
    while (etapa != 2) Sleep(1);
  });
  ASSERT_TRUE(Ate([&] { return etapa == 1; }));
  EXPECT_EQ(mensagem, L"falha de teste");
  Liberar();
  EXPECT_FALSE(Carregado());
  etapa = 2;
  host.join();
}

// The process ends while the module's worker and download run: the system kills them and then
// unloads the module, which must neither hang nor crash there.
TEST(DescargaNaSaida, AProgramEndingWithTheModulesWorkRunningExitsCleanly) {
  wchar_t caminho[MAX_PATH];
  const DWORD tamanho = GetModuleFileNameW(nullptr, caminho, MAX_PATH);
  std::wstring programa(caminho, tamanho);
  programa = programa.substr(0, programa.find_last_of(L"\\/") + 1) + L"SaidaComTrabalho.exe";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION processo{};
  ASSERT_TRUE(
      CreateProcessW(programa.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &inicio, &processo))
      << "CreateProcess: error " << GetLastError();
  CloseHandle(processo.hThread);
  const DWORD espera = WaitForSingleObject(processo.hProcess, 120000);
  if (espera != WAIT_OBJECT_0) TerminateProcess(processo.hProcess, 1);
  DWORD codigo = 0;
  GetExitCodeProcess(processo.hProcess, &codigo);
  CloseHandle(processo.hProcess);
  ASSERT_EQ(espera, WAIT_OBJECT_0) << "the program hung on its way out";
  EXPECT_EQ(codigo, 0u);
}

}  // namespace
