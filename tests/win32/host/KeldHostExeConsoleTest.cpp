// keld-host.exe's console modes against the fake module DLL: what they print, the bytes they
// write, and how they fail.
#include "HostTextoWin32.h"
#include "PastaTemporaria.h"
#include "ProgramaHost.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Drops the CR of each Windows line end, so that expected texts can be written with LF alone.
std::string SemCR(std::string texto) {
  texto.erase(std::remove(texto.begin(), texto.end(), '\r'), texto.end());
  return texto;
}

// Quotes a path so that one with spaces stays a single argument. Nothing is escaped, as a Windows
// file name cannot hold a quote.
std::wstring Entre(const std::wstring& caminho) {
  return L"\"" + caminho + L"\"";
}

TEST(KeldHostExeConsole, ListPrintsThePluginsTheModuleRegisters) {
  // The exit code is checked first with the printed text as its message, so a run that failed
  // outright shows its reason before the listing is searched.
  const TSaidaHost saida = RodarHost(ArgumentosDoModuloFalso() + L" --list");
  EXPECT_EQ(saida.Codigo, 0u) << saida.Texto;
  EXPECT_NE(SemCR(saida.Texto)
                .find("1 plug-in(s) de ficha:\n"
                      "  Ficha Falsa\n"
                      "    descrição:     Ficha de teste Ficha Falsa\n"
                      "    identificador: Ficha Falsa.Teste\n"),
            std::string::npos)
      << saida.Texto;
}

// Bytes that a text-mode write or read would change (CR LF, a NUL, Ctrl+Z, bytes above 127).
constexpr char Literal[] = "Éowyn\r\n\0\x1a\xff fim";
// Taken by size, since the embedded NUL would otherwise cut the string after the line end. The
// space after the 0xFF also ends that escape: hex escapes run on over any hex digits that follow.
const std::string BytesDificeis(Literal, sizeof Literal - 1);

TEST(KeldHostExeConsole, NewAndRoundTripWriteExactlyTheSheetsBytesAndLeaveNoTemporaryFile) {
  const TPastaTemporaria pasta;
  pasta.Escrever(L"entrada.ficha", BytesDificeis);
  pasta.Escrever(L"saida.ficha", std::string(100, 'x'));  // longer than what replaces it
  pasta.Escrever(L"nova.ficha", "antiga");

  // The bytes go in through one file and out through the module into another, so a change made on
  // loading or on saving would show in the comparison below. The tail of the old 100-byte target
  // would show as well.
  EXPECT_EQ(RodarHost(ArgumentosDoModuloFalso() + L" --roundtrip " + Entre(pasta.Caminho(L"entrada.ficha")) + L" " +
                      Entre(pasta.Caminho(L"saida.ficha")))
                .Codigo,
            0u);
  EXPECT_EQ(pasta.Ler(L"saida.ficha"), BytesDificeis);
  // The target already holds text, so the empty result proves that the file was replaced and not
  // left alone.
  EXPECT_EQ(RodarHost(ArgumentosDoModuloFalso() + L" --new " + Entre(pasta.Caminho(L"nova.ficha"))).Codigo, 0u);
  EXPECT_EQ(pasta.Ler(L"nova.ficha"), "") << "a new sheet of the fake holds no bytes";
  EXPECT_EQ(pasta.Conteudo(), L"entrada.ficha nova.ficha saida.ficha");
}

TEST(KeldHostExeConsole, ErrorsSayWhatFailedInPortugueseAndLeaveTheTargetAsItWas) {
  const TPastaTemporaria pasta;
  pasta.Escrever(L"recusada.ficha", "um arquivo #erro-carregar");
  pasta.Escrever(L"quebra.ficha", "meio #erro-salvar");
  pasta.Escrever(L"alvo.ficha", "o alvo de antes");
  const std::wstring modulo = ArgumentosDoModuloFalso();
  const std::wstring alvo = Entre(pasta.Caminho(L"alvo.ficha"));
  // Two ways for a module to be unusable: a path where no file exists, and a real program file,
  // the host itself, which lacks the entry point that a module must export.
  const std::wstring semModulo = pasta.Caminho(L"nao-existe.dll");
  const std::wstring naoModulo = PastaDosProgramas() + L"keld-host.exe";
  struct TCaso {
    std::wstring Argumentos;
    std::string Mensagem;  // the whole of what keld-host prints
  };
  // The cases follow the run's stages: loading the module, opening the input, writing the output,
  // and the module refusing while it loads or saves. The markers in recusada.ficha and
  // quebra.ficha are what make the fake fail.
  const TCaso casos[] = {
      {L"--module " + Entre(semModulo) + L" --list",
       "Não foi possível carregar o módulo \"" + Utf8(semModulo) + "\": o arquivo ou a pasta não existe"},
      {L"--module " + Entre(naoModulo) + L" --list",
       "\"" + Utf8(naoModulo) + "\" não é um módulo KELD: não exporta EntryPointKELDModulo"},
      {modulo + L" --roundtrip " + Entre(pasta.Caminho(L"nada.ficha")) + L" " + alvo,
       "Não foi possível abrir \"" + Utf8(pasta.Caminho(L"nada.ficha")) + "\": o arquivo ou a pasta não existe"},
      {modulo + L" --new " + Entre(pasta.Pasta()),
       "Não foi possível gravar \"" + Utf8(pasta.Pasta()) + "\": é uma pasta, não um arquivo"},
      // Failures of the module's own reach the host as structured exceptions with its message.
      {modulo + L" --roundtrip " + Entre(pasta.Caminho(L"recusada.ficha")) + L" " + alvo,
       "a ficha falsa recusou o arquivo"},
      {modulo + L" --roundtrip " + Entre(pasta.Caminho(L"quebra.ficha")) + L" " + alvo,
       "a ficha falsa falhou no meio da gravação"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(Utf8(caso.Argumentos));
    const TSaidaHost saida = RodarHost(caso.Argumentos);
    EXPECT_EQ(saida.Codigo, 1u) << saida.Texto;
    // Equality, not a search: a second message or a stray line from the host would fail the test
    // too.
    EXPECT_EQ(SemCR(saida.Texto), "keld-host: " + caso.Mensagem + "\n");
    // The quebra.ficha case matters most here: the module fails in the middle of saving, and
    // alvo.ficha must still hold its old text.
    EXPECT_EQ(pasta.Ler(L"alvo.ficha"), "o alvo de antes");
  }
  // One listing after all the cases: no failure may have left a partial or temporary file behind.
  EXPECT_EQ(pasta.Conteudo(), L"alvo.ficha quebra.ficha recusada.ficha");
}

TEST(KeldHostExeConsole, BadArgumentsAreRefusedWithTheUsage) {
  // A page below 1, a page that is not a number, an unknown option and a second character file. No
  // module is named in any of them, so the refusal has to come from the arguments alone.
  for (const wchar_t* argumentos :
       {L"--page 0 --screenshot x.png", L"--page dois", L"--bogus", L"--screenshot x.png a.ficha b.ficha"}) {
    SCOPED_TRACE(Utf8(argumentos));
    const TSaidaHost saida = RodarHost(argumentos);
    // Code 2 sets a misused command line apart from the 1 of a run that was understood but failed.
    EXPECT_EQ(saida.Codigo, 2u) << saida.Texto;
    EXPECT_NE(saida.Texto.find("uso: keld-host"), std::string::npos) << saida.Texto;
  }
}

}  // namespace
