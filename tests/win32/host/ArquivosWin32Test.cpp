// The host's files on Windows: a save replaces its target whole or not at all, and a failure says
// why in the same words as on Linux.
#include "HostArquivos.h"
#include "HostStreams.h"
#include "HostTextoWin32.h"
#include "PastaTemporaria.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Turns the outcome of acao into text, so that a test compares the whole message at once. When
// nothing is thrown the marker comes back and shows up in the mismatch; an exception of another
// type is not caught here and reaches the test itself.
std::string Falha(const std::function<void()>& acao) {
  try {
    acao();
  } catch (const EArquivoHost& e) {
    return e.what();
  }
  return "<no failure>";
}

// Eleven bytes in UTF-8, as É takes two: a CR LF pair, a NUL, Ctrl+Z and a byte that is not valid
// UTF-8, each of which a text-mode or string-based path could alter or stop at.
constexpr char Literal[] = "Éowyn\r\n\0\x1a\xff";
// The size is passed because a constructor given the pointer alone would stop at the embedded NUL;
// the 1 taken off is the literal's own terminator.
const std::string Bytes(Literal, sizeof Literal - 1);

TEST(ArquivosWin32, ASaveReplacesTheTargetWholeUnderAnyNameAndLeavesNothingBeside) {
  const TPastaTemporaria pasta;
  // The old file is far longer than the eleven bytes that replace it, so a save that merely wrote
  // over its beginning would leave a tail of x behind.
  pasta.Escrever(L"ficha-ação.ficha", std::string(1000, 'x'));
  GravarArquivoInteiro(Utf8(pasta.Caminho(L"ficha-ação.ficha")), Bytes);
  GravarArquivoInteiro(Utf8(pasta.Caminho(L"nova.ficha")), "nova");
  EXPECT_EQ(pasta.Ler(L"ficha-ação.ficha"), Bytes);
  EXPECT_EQ(pasta.Ler(L"nova.ficha"), "nova");
  // The listing names everything in the folder, so a leftover temporary file would show up here as
  // an extra name.
  EXPECT_EQ(pasta.Conteudo(), L"ficha-ação.ficha nova.ficha");
  EXPECT_EQ(LerArquivoInteiro(Utf8(pasta.Caminho(L"ficha-ação.ficha"))), Bytes);
}

TEST(ArquivosWin32, AFailedSaveLeavesThePreviousFileAndSaysWhy) {
  const TPastaTemporaria pasta;
  pasta.Escrever(L"protegida.ficha", "a de antes");
  SetFileAttributesW(pasta.Caminho(L"protegida.ficha").c_str(), FILE_ATTRIBUTE_READONLY);
  const std::string protegida = Utf8(pasta.Caminho(L"protegida.ficha"));
  // The folder nao-ha is never created, so the save fails for want of a place to write, not
  // because of the file.
  const std::string semPasta = Utf8(pasta.Caminho(L"nao-ha\\x.ficha"));
  const std::string pastaMesmo = Utf8(pasta.Pasta());
  EXPECT_EQ(Falha([&] { GravarArquivoInteiro(protegida, Bytes); }),
            "Não foi possível gravar \"" + protegida + "\": permissão negada");
  EXPECT_EQ(Falha([&] { GravarArquivoInteiro(semPasta, Bytes); }),
            "Não foi possível gravar \"" + semPasta + "\": o arquivo ou a pasta não existe");
  EXPECT_EQ(Falha([&] { GravarArquivoInteiro(pastaMesmo, Bytes); }),
            "Não foi possível gravar \"" + pastaMesmo + "\": é uma pasta, não um arquivo");
  EXPECT_EQ(pasta.Ler(L"protegida.ficha"), "a de antes");
  EXPECT_EQ(pasta.Conteudo(), L"protegida.ficha");
}

TEST(ArquivosWin32, ReadingAMissingFileOrAFolderSaysWhy) {
  const TPastaTemporaria pasta;
  const std::string nada = Utf8(pasta.Caminho(L"nada.ficha"));
  const std::string pastaMesmo = Utf8(pasta.Pasta());
  EXPECT_EQ(Falha([&] { LerArquivoInteiro(nada); }),
            "Não foi possível abrir \"" + nada + "\": o arquivo ou a pasta não existe");
  EXPECT_EQ(Falha([&] { LerArquivoInteiro(pastaMesmo); }),
            "Não foi possível ler \"" + pastaMesmo + "\": é uma pasta, não um arquivo");
  EXPECT_EQ(Falha([&] { THostFileStream stream(pastaMesmo); }),
            "Não foi possível abrir \"" + pastaMesmo + "\": é uma pasta, não um arquivo");
}

TEST(ArquivosWin32, AFileStreamReadsTheFilesBytesAndKnowsItsSizeAndPosition) {
  const TPastaTemporaria pasta;
  pasta.Escrever(L"f.ficha", Bytes);
  auto stream = TRef<THostFileStream>::Emprestado(new THostFileStream(Utf8(pasta.Caminho(L"f.ficha"))));
  EXPECT_EQ(stream->GetSize(), static_cast<std::int64_t>(Bytes.size()));
  // Position 7 is the LF: É takes bytes 0 and 1, owyn 2 to 5, CR is 6. LF, NUL, Ctrl+Z and the
  // 0xFF remain, hence the four bytes read below.
  stream->SetPosition(7);
  EXPECT_EQ(stream->GetPosition(), 7);
  char lidos[16] = {};
  EXPECT_EQ(stream->Read(lidos, 16), 4) << "what is left of the file, no more";
  EXPECT_EQ(std::string(lidos, 4), Bytes.substr(7));
}

}  // namespace
