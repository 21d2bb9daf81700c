// keld-ficha run as a user runs it: exit codes, which stream each message goes to, standard
// input and output through "-", and the portrait's relative address resolved by build.
#include "common/Processo.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The worked example: CaixadeTexto with Nome = Ana and Idade = 30.
const QByteArray Exemplo = QByteArray::fromHex(
    "0C000000 43616978616465546578746F 02000000 04000000 4E6F6D65 0001 05000000 4964616465 0300"
    " 01000000 01 03000000 416E61 01 1E000000 00000000");

// The JSON of a CaixadeTexto with the fields Nome (text) and idade (integer), and these records.
std::string Json(const char* registros, const char* idade = "Idade", const char* tag = "3") {
  return std::string(R"({"datasets": [{"name": "CaixadeTexto", "fields": [{"name": "Nome", "tag": 256}, {"name": ")") +
         idade + R"(", "tag": )" + tag + R"(}], "records": [)" + registros + "]}]}";
}

TSaidaProcesso Ficha(std::vector<std::string> args, const std::string& entrada = {}) {
  args.insert(args.begin(), KELD_FICHA_PATH);
  TOpcoesProcesso opcoes;
  opcoes.Entrada = entrada;
  return RodarProcesso(args, opcoes);
}

// Each message goes to one stream and the other stays empty: help and results to standard
// output, errors and usage mistakes to standard error.
TEST(KeldFichaProgram, ExitCodesAndMessages) {
  QTemporaryDir pasta;
  const std::string destino = pasta.filePath("destino.ficha").toStdString();
  const std::string estrito = pasta.filePath("estrito.ficha").toStdString();
  const std::string danificada = pasta.filePath("danificada.ficha").toStdString();
  QFile f(QString::fromStdString(danificada));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(Exemplo.left(20));
  f.close();

  struct TCaso {
    std::vector<std::string> Args;
    std::string Entrada;
    int Codigo;
    bool NaSaida;  // the text is on standard output, not on standard error
    std::string Texto;
  };
  const TCaso casos[] = {
      {{"--help"}, "", 0, true, "uso: keld-ficha COMANDO"},
      {{"help", "build"}, "", 0, true, "uso: keld-ficha build [--strict] JSON SAIDA\n"},
      {{"dump", "--help"}, "", 0, true, "uso: keld-ficha dump FICHA\n"},
      {{"--version"}, "", 0, true, "(formato JSON 1)"},
      {{"check", "-"}, Exemplo.toStdString(), 0, true, "entrada padrão: ok, 1 conjunto(s) de dados, 1 registro(s)\n"},
      {{}, "", 2, false, "keld-ficha: falta o comando\n"},
      {{"frob"}, "", 2, false, "keld-ficha: comando desconhecido: \"frob\"\n"},
      {{"build", "a.json"},
       "",
       2,
       false,
       "keld-ficha: build precisa de JSON SAIDA\nuso: keld-ficha build [--strict] JSON SAIDA\n"},
      {{"check", "--strict", "a"}, "", 2, false, "keld-ficha: opção desconhecida: \"--strict\"\n"},
      {{"check", "--estrito", "a"}, "", 2, false, "keld-ficha: opção desconhecida: \"--estrito\"\n"},
      {{"check", "/nao/existe"},
       "",
       1,
       false,
       "keld-ficha: Não foi possível abrir \"/nao/existe\": o arquivo ou a pasta não existe\n"},
      {{"dump", danificada}, "", 1, false, "keld-ficha: \"" + danificada + "\": Ficha danificada no byte 16"},
      {{"build", "-", "-"},
       "{\n  \"datasets\": [1 2]\n}",
       1,
       false,
       "keld-ficha: entrada padrão: JSON inválido na linha 2, "},
      {{"build", "-", "-"},
       "{\"format\": 2, \"datasets\": []}",
       1,
       false,
       "keld-ficha: entrada padrão: o formato JSON 2 é mais novo que o que este keld-ficha lê (1)\n"},
      // A value, a tag, a record and an exact value that do not fit: the dataset, the record and
      // the field are named, and what was given.
      {{"build", "-", destino},
       Json(R"(["Ana", "trinta"])"),
       1,
       false,
       "keld-ficha: entrada padrão: conjunto de dados \"CaixadeTexto\", registro 1, campo \"Idade\": \"trinta\" não "
       "serve: o tipo 3 pede um número inteiro de -2147483648 a 2147483647\n"},
      {{"build", "-", destino},
       Json(R"(["Ana", 30], ["Bia"])"),
       1,
       false,
       "keld-ficha: entrada padrão: conjunto de dados \"CaixadeTexto\", registro 2: um registro é uma lista de um "
       "valor para cada campo (2), não [\"Bia\"]\n"},
      {{"build", "-", destino},
       Json(R"(["Ana", {"bytes": "1e00"}])"),
       1,
       false,
       "keld-ficha: entrada padrão: conjunto de dados \"CaixadeTexto\", registro 1, campo \"Idade\": o tipo 3 tem 4 "
       "byte(s), não 2\n"},
      {{"build", "-", destino},
       Json(R"(["Ana", 30])", "Idade", "\"3\""),
       1,
       false,
       "keld-ficha: entrada padrão: conjunto de dados \"CaixadeTexto\", campo \"Idade\": \"tag\" deve ser um número "
       "inteiro de 0 a 65535, não \"3\"\n"},
      // Names the Marwen Glade sheet lacks: written with a warning, or with --strict refused.
      {{"build", "-", destino},
       Json(R"(["Ana", 30])", "Idad"),
       0,
       false,
       "keld-ficha: aviso: entrada padrão: conjunto de dados \"CaixadeTexto\": o campo \"Idad\" não existe na ficha "
       "Marwen Glade\n"},
      {{"build", "--strict", "-", estrito},
       Json(R"(["Ana", 30])", "Idad"),
       1,
       false,
       "keld-ficha: entrada padrão: conjunto de dados \"CaixadeTexto\": o campo \"Idad\" não existe na ficha Marwen "
       "Glade\nkeld-ficha: entrada padrão: com --strict, nada é gravado enquanto houver nomes que a ficha não tem\n"},
      {{"build", "--strict", "-", destino}, Json(R"(["Ana", 30])"), 0, false, ""},
  };
  for (const TCaso& caso : casos) {
    std::string linha;
    for (const auto& a : caso.Args) linha += a + " ";
    SCOPED_TRACE(linha);
    const TSaidaProcesso saida = Ficha(caso.Args, caso.Entrada);
    EXPECT_EQ(saida.Codigo, caso.Codigo) << saida.Erros;
    const std::string& onde = caso.NaSaida ? saida.Saida : saida.Erros;
    const std::string& outra = caso.NaSaida ? saida.Erros : saida.Saida;
    EXPECT_NE(onde.find(caso.Texto), std::string::npos) << onde;
    EXPECT_EQ(outra, "");
  }
  EXPECT_FALSE(QFile::exists(QString::fromStdString(estrito))) << "--strict wrote the sheet all the same";
}

TEST(KeldFichaProgram, DumpAndBuildThroughStandardInputAndOutput) {
  const TSaidaProcesso dump = Ficha({"dump", "-"}, Exemplo.toStdString());
  ASSERT_EQ(dump.Codigo, 0) << dump.Erros;
  EXPECT_NE(dump.Saida.find("\"format\": 1"), std::string::npos) << dump.Saida;
  const TSaidaProcesso build = Ficha({"build", "-", "-"}, dump.Saida);
  ASSERT_EQ(build.Codigo, 0) << build.Erros;
  EXPECT_EQ(QByteArray::fromStdString(build.Saida).toHex(), Exemplo.toHex());
}

// The example's portrait is "retrato.png", beside its JSON file: wherever the JSON is built from,
// the saved sheet holds the file:// URL of that file.
TEST(KeldFichaProgram, BuildTakesARelativePortraitFromTheJsonFolder) {
  QTemporaryDir pasta;
  const QString json = pasta.filePath("sub dir/Aelin.json");
  ASSERT_TRUE(QDir(pasta.path()).mkdir("sub dir"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(KELD_SOURCE_DIR "/examples/Aelin.json"), json));
  const std::string ficha = pasta.filePath("Aelin.ficha").toStdString();
  ASSERT_EQ(Ficha({"build", json.toStdString(), ficha}).Codigo, 0);

  const TSaidaProcesso dump = Ficha({"dump", ficha});
  const std::string url =
      QUrl::fromLocalFile(pasta.filePath("sub dir/retrato.png")).toString(QUrl::FullyEncoded).toStdString();
  EXPECT_NE(dump.Saida.find('"' + url + '"'), std::string::npos) << url;
}

}  // namespace
