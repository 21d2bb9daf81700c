/*
 * Checks reading and writing whole files on a real Linux file system, with a temporary folder for
 * each test or case. Writing must replace content through symbolic links, keep permissions, handle
 * devices and leave no extra entry in the folder, whether it succeeds or fails. Errors arrive as
 * EArquivoHost, whose text and path are compared exactly.
 */
#include "ArquivosDeTeste.h"
#include "HostArquivos.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::string Local(const QString& caminho) {
  return QFile::encodeName(caminho).toStdString();
}

// The mask 07777 drops the file type and keeps the permission bits. The structure starts zeroed,
// so a failed stat yields 0.
mode_t Permissoes(const QString& caminho) {
  struct stat info {};
  ::stat(Local(caminho).c_str(), &info);
  return info.st_mode & 07777;
}

TEST(GravarArquivoInteiro, ReplacesTheFileKeepingItsPermissionsAndTheLinksToIt) {
  QTemporaryDir pasta;
  const QString arquivo = pasta.filePath("a.ficha");
  // Longer than the "novo" that replaces it, so a tail left from the old content would show.
  Escrever(arquivo, "um conteúdo antigo e mais longo");
  QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
  QFile::link(arquivo, pasta.filePath("ligacao.ficha"));
  // A link whose target does not exist yet: writing through it must create the target and keep the
  // link.
  QFile::link(pasta.filePath("ainda-nao.ficha"), pasta.filePath("pendente.ficha"));

  GravarArquivoInteiro(Local(pasta.filePath("ligacao.ficha")), "novo");
  GravarArquivoInteiro(Local(pasta.filePath("pendente.ficha")), "criado pela ligação");
  // The length is explicit because a plain literal would end at the zero byte: 3 + 1 + 4 = 8
  // bytes.
  GravarArquivoInteiro(Local(pasta.filePath("b.ficha")), std::string_view("com\0zero", 8));

  EXPECT_EQ(Ler(arquivo), "novo");
  EXPECT_EQ(Permissoes(arquivo), 0640u);
  EXPECT_TRUE(QFileInfo(pasta.filePath("ligacao.ficha")).isSymLink());
  EXPECT_EQ(Ler(pasta.filePath("ainda-nao.ficha")), "criado pela ligação");
  EXPECT_EQ(Ler(pasta.filePath("b.ficha")), QByteArray("com\0zero", 8));
  // The umask can only be read by setting it, so the second call puts it back at once. With 022,
  // the expected mode is 0666 & ~022 = 0644.
  const mode_t mascara = ::umask(0);
  ::umask(mascara);
  EXPECT_EQ(Permissoes(pasta.filePath("b.ficha")), 0666u & ~mascara) << "a new file follows the umask";
  EXPECT_EQ(Conteudo(pasta.path()),
            (QStringList{"a.ficha", "ainda-nao.ficha", "b.ficha", "ligacao.ficha", "pendente.ficha"}));
}

// A device is written in place: nothing beside it, and its failure is reported.
TEST(GravarArquivoInteiro, WritesADeviceInPlaceAndReportsItsFailure) {
  EXPECT_NO_THROW(GravarArquivoInteiro("/dev/null", "descartado"));
  try {
    // On Linux every write to /dev/full fails for lack of space, which tests a full disk without
    // filling one.
    GravarArquivoInteiro("/dev/full", "não cabe");
    ADD_FAILURE() << "no error";
  } catch (const EArquivoHost& e) {
    EXPECT_STREQ(e.what(), "Não foi possível gravar \"/dev/full\": não há espaço livre no disco");
  }
}

// Each failure names the file once, says why in Portuguese, and leaves the folder as it was.
TEST(GravarArquivoInteiro, AFailureLeavesTheFolderAsItWas) {
  struct TCaso {
    const char* Destino;  // relative to the folder
    const char* Motivo;
  };
  // In order: a missing parent folder, a folder as the target, and a regular file used as if it
  // were a folder.
  const TCaso casos[] = {
      {"nao/existe.ficha", "o arquivo ou a pasta não existe"},
      {"pasta", "é uma pasta, não um arquivo"},
      {"velho.ficha/dentro.ficha", "uma parte do caminho não é uma pasta"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Destino);
    QTemporaryDir pasta;
    QDir(pasta.path()).mkdir("pasta");
    Escrever(pasta.filePath("velho.ficha"), "antes");
    const std::string destino = Local(pasta.filePath(caso.Destino));
    try {
      GravarArquivoInteiro(destino, "depois");
      ADD_FAILURE() << "no error";
    } catch (const EArquivoHost& e) {
      EXPECT_EQ(std::string(e.what()), "Não foi possível gravar \"" + destino + "\": " + caso.Motivo);
      EXPECT_EQ(e.Caminho(), destino);
    }
    EXPECT_EQ(Ler(pasta.filePath("velho.ficha")), "antes");
    EXPECT_EQ(Conteudo(pasta.path()), (QStringList{"pasta", "velho.ficha"}));
  }
}

TEST(LerArquivoInteiro, ReadsEveryByteAndRefusesWhatIsNoFile) {
  QTemporaryDir pasta;
  Escrever(pasta.filePath("a"), QByteArray("x\0y", 3));
  EXPECT_EQ(LerArquivoInteiro(Local(pasta.filePath("a"))), std::string("x\0y", 3));
  // filePath of an empty name is the temporary folder itself, so the first case tries to read a
  // folder.
  for (const char* nome : {"", "nao-existe"}) {
    const std::string caminho = Local(pasta.filePath(nome));
    // The inner try checks the path and rethrows, so that EXPECT_THROW still sees the exception
    // and its type.
    EXPECT_THROW(
        {
          try {
            LerArquivoInteiro(caminho);
          } catch (const EArquivoHost& e) {
            EXPECT_EQ(e.Caminho(), caminho);
            throw;
          }
        },
        EArquivoHost);
  }
}

}  // namespace
