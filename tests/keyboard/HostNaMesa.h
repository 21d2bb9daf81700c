// The fixture of the desktop tests: keld-host with a sheet file of the test's own, on a desktop of
// its own under the window manager the test is given, its window and the view docked in it.
#pragma once

#include "AreaDeTrabalho.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

class THostNaMesaTest : public ::testing::TestWithParam<const char*> {
protected:
  // nome names the test's folder (under the temporary one) and the sheet file in it.
  explicit THostNaMesaTest(const std::string& nome)
      : FPasta(std::filesystem::temp_directory_path() / ("keld-" + nome + "-" + std::to_string(getpid()))),
        FArquivo(FPasta / (nome + ".ficha")) {
    std::filesystem::create_directories(FPasta);
  }

  // Once FArquivo holds a sheet: the desktop, keld-host on it, and both windows.
  void AbrirHost() {
    FMesa = std::make_unique<TAreaDeTrabalho>(GetParam());
    ASSERT_EQ(FMesa->Erro(), "");
    FHost = std::make_unique<TProcesso>(
        std::vector<std::string>{KELD_HOST_PATH, "--module", KELD_MODULE_PATH, FArquivo.string()}, FMesa->Tela(),
        FMesa->Configuracao());
    FJanelaHost = FMesa->EsperarJanela(FArquivo.filename().string());
    FVisao = FMesa->EsperarJanela("frmVisaoFicha");
    ASSERT_NE(FJanelaHost, 0u) << "keld-host's window did not show; " << FHost->Situacao();
    ASSERT_NE(FVisao, 0u) << "the view was not docked";
    // The window manager hands a new window the keyboard once it has handled its mapping: a
    // press before that may have its focus taken back.
    ASSERT_TRUE(FMesa->EsperarFoco(FJanelaHost)) << "keld-host's window did not get the keyboard";
  }

  void TearDown() override {
    FHost.reset();
    FMesa.reset();
    std::filesystem::remove_all(FPasta);
  }

  const std::filesystem::path FPasta;
  const std::filesystem::path FArquivo;
  std::unique_ptr<TAreaDeTrabalho> FMesa;
  std::unique_ptr<TProcesso> FHost;
  unsigned long FJanelaHost = 0;
  unsigned long FVisao = 0;
};
