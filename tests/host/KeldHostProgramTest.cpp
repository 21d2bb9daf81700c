#include "ProcessoHost.h"

#include <gtest/gtest.h>

namespace {

const std::string SemTela = "-u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY";

TEST(KeldHostProgram, TheWindowWithoutADisplaySaysSoAndFails) {
  for (const char* argumentos : {"", "--screenshot /tmp/nunca.png"}) {
    SCOPED_TRACE(argumentos);
    const TSaidaHost saida = RodarHost(SemTela, std::string("--module ") + KELD_FICHA_FALSA_PATH + " " + argumentos);
    EXPECT_NE(saida.Codigo, 0);
    EXPECT_LT(saida.Codigo, 128) << "a clean exit, not a crash";
    EXPECT_NE(saida.Texto.find("no display"), std::string::npos) << saida.Texto;
  }
}

TEST(KeldHostProgram, ConsoleModeNeedsNoDisplayAndBadArgumentsAreRefused) {
  const TSaidaHost lista = RodarHost(SemTela, std::string("--module ") + KELD_FICHA_FALSA_PATH + " --list");
  EXPECT_EQ(lista.Codigo, 0) << lista.Texto;
  EXPECT_NE(lista.Texto.find("Ficha Falsa"), std::string::npos) << lista.Texto;

  for (const char* argumentos : {"--page 0 --screenshot x.png", "--page dois", "--bogus", "a.ficha b.ficha"}) {
    SCOPED_TRACE(argumentos);
    const TSaidaHost saida = RodarHost(SemTela, argumentos);
    EXPECT_EQ(saida.Codigo, 2) << saida.Texto;
    EXPECT_NE(saida.Texto.find("usage:"), std::string::npos) << saida.Texto;
  }
}

}  // namespace
