/*
 * Starts the built keld-host with the display variables unset and judges it by exit code and
 * printed text alone. Each test hands a command line to RodarHost and reads back the code and the
 * merged output. The codes expected here are 0 for work done, 1 for an operation that failed and 2
 * for arguments refused with the usage text.
 */
#include "ProcessoHost.h"

#include <gtest/gtest.h>

namespace {

const std::string SemTela = "-u DISPLAY -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY";

TEST(KeldHostProgram, TheWindowWithoutADisplaySaysSoAndFails) {
  for (const char* argumentos : {"", "--screenshot /tmp/nunca.png"}) {
    SCOPED_TRACE(argumentos);
    const TSaidaHost saida = RodarHost(SemTela, std::string("--module ") + KELD_FICHA_FALSA_PATH + " " + argumentos);
    EXPECT_NE(saida.Codigo, 0);
    // RodarHost reports death by a signal as 128 plus its number, so a segmentation fault, signal
    // 11, would arrive as 139 and fail here.
    EXPECT_LT(saida.Codigo, 128) << "a clean exit, not a crash";
    EXPECT_NE(saida.Texto.find("sem tela"), std::string::npos) << saida.Texto;
  }
}

TEST(KeldHostProgram, ConsoleModeNeedsNoDisplayAndBadArgumentsAreRefused) {
  const TSaidaHost lista = RodarHost(SemTela, std::string("--module ") + KELD_FICHA_FALSA_PATH + " --list");
  EXPECT_EQ(lista.Codigo, 0) << lista.Texto;
  EXPECT_NE(lista.Texto.find("Ficha Falsa"), std::string::npos) << lista.Texto;

  for (const char* argumentos :
       {"--page 0 --screenshot x.png", "--page dois", "--bogus", "--screenshot x.png a.ficha b.ficha"}) {
    SCOPED_TRACE(argumentos);
    const TSaidaHost saida = RodarHost(SemTela, argumentos);
    EXPECT_EQ(saida.Codigo, 2) << saida.Texto;
    EXPECT_NE(saida.Texto.find("uso:"), std::string::npos) << saida.Texto;
  }
}

TEST(KeldHostProgram, ConsoleErrorsSayWhatFailedInPortugueseNamingTheFileOnce) {
  const std::string falso = std::string("--module ") + KELD_FICHA_FALSA_PATH;
  struct TCaso {
    std::string Argumentos;
    std::string Mensagem;  // the whole of what keld-host prints
  };
  const TCaso casos[] = {
      {"--module /nao/existe.so --list",
       "Não foi possível carregar o módulo \"/nao/existe.so\": o arquivo ou a pasta não existe"},
      {falso + " --roundtrip /nao/existe.ficha /tmp/nunca.ficha",
       "Não foi possível abrir \"/nao/existe.ficha\": o arquivo ou a pasta não existe"},
      {falso + " --new /", "Não foi possível gravar \"/\": é uma pasta, não um arquivo"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Argumentos);
    const TSaidaHost saida = RodarHost(SemTela, caso.Argumentos);
    EXPECT_EQ(saida.Codigo, 1) << saida.Texto;
    // Equality, not a search: the text includes standard error, so one extra line or the path
    // printed twice fails the case.
    EXPECT_EQ(saida.Texto, "keld-host: " + caso.Mensagem + "\n");
  }
}

}  // namespace
