// The console saves of keld-host (--new, --roundtrip) and keld-ficha (build), run as a user runs
// them: a write that fails says so and leaves the old file as it was, and a save killed at any
// moment leaves the old file or the new one, whole.
#include "common/Processo.h"
#include "host/ArquivosDeTeste.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <thread>

namespace {

using TArgumentos = std::vector<std::string>;

// The example with its first dataset's record repeated: a save that takes long enough to be
// caught in the middle.
QByteArray ExemploGrande() {
  QFile f(QStringLiteral(KELD_SOURCE_DIR "/examples/Aelin.json"));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  QJsonObject json = QJsonDocument::fromJson(f.readAll()).object();
  QJsonArray datasets = json.value(QStringLiteral("datasets")).toArray();
  QJsonObject primeiro = datasets[0].toObject();
  QJsonArray registros;
  for (int i = 0; i < 300; ++i) registros.append(primeiro.value(QStringLiteral("records")).toArray()[0]);
  primeiro.insert(QStringLiteral("records"), registros);
  datasets[0] = primeiro;
  json.insert(QStringLiteral("datasets"), datasets);
  return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// The folder of the suite's shared inputs: the large example as JSON and as a saved sheet.
QTemporaryDir* Entradas = nullptr;

std::string Arquivo(const char* nome) {
  return Entradas->filePath(QString::fromUtf8(nome)).toStdString();
}

TArgumentos Host(TArgumentos args) {
  args.insert(args.begin(), {KELD_HOST_PATH, "--module", KELD_MODULE_PATH});
  return args;
}

TArgumentos Ficha(TArgumentos args) {
  args.insert(args.begin(), KELD_FICHA_PATH);
  return args;
}

// The bytes a save writes when nothing goes wrong.
QByteArray Resultado(TArgumentos (*salvar)(const std::string&)) {
  const std::string destino = Arquivo("referencia.ficha");
  EXPECT_EQ(RodarProcesso(salvar(destino)).Codigo, 0);
  const QByteArray bytes = Ler(QString::fromStdString(destino));
  QFile::remove(QString::fromStdString(destino));
  return bytes;
}

class SalvarConsole : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    Entradas = new QTemporaryDir;
    Escrever(QString::fromStdString(Arquivo("grande.json")), ExemploGrande());
    ASSERT_EQ(RodarProcesso(Ficha({"build", Arquivo("grande.json"), Arquivo("grande.ficha")})).Codigo, 0);
  }
  static void TearDownTestSuite() { delete std::exchange(Entradas, nullptr); }
};

// The saves, each given its target.
using TSalvar = TArgumentos (*)(const std::string& destino);

TArgumentos NovaFicha(const std::string& destino) {
  return Host({"--new", destino});
}
TArgumentos IdaEVolta(const std::string& destino) {
  return Host({"--roundtrip", Arquivo("grande.ficha"), destino});
}
TArgumentos Construir(const std::string& destino) {
  return Ficha({"build", Arquivo("grande.json"), destino});
}
TArgumentos ConstruirExemplo(const std::string& destino) {
  return Ficha({"build", KELD_SOURCE_DIR "/examples/Aelin.json", destino});
}

struct TSalvamento {
  const char* Nome;
  TSalvar Salvar;
};
const TSalvamento Salvamentos[] = {
    {"keld-host --new", NovaFicha},
    {"keld-host --roundtrip", IdaEVolta},
    {"keld-ficha build", Construir},
};

TEST_F(SalvarConsole, AFailedWriteExitsNonZeroNamesTheFileOnceAndKeepsTheOldFile) {
  struct TFalha {
    const char* Nome;
    std::optional<rlim_t> Limite;  // the file-size limit: a full disk for this process alone
    bool DevFull;
    const char* Motivo;
  };
  const TFalha falhas[] = {
      {"file-size limit below the new file", rlim_t{40}, false, "tamanho máximo"},
      {"/dev/full", std::nullopt, true, "espaço livre"},
  };
  for (const TSalvamento& s : Salvamentos) {
    for (const TFalha& f : falhas) {
      SCOPED_TRACE(std::string(s.Nome) + ", " + f.Nome);
      QTemporaryDir pasta;
      const QString velho = pasta.filePath(QStringLiteral("velho.ficha"));
      Escrever(velho, "antes");
      const std::string destino = f.DevFull ? "/dev/full" : velho.toStdString();
      TOpcoesProcesso opcoes;
      opcoes.LimiteDeArquivo = f.Limite;
      const TSaidaProcesso saida = RodarProcesso(s.Salvar(destino), opcoes);
      EXPECT_EQ(saida.Codigo, 1) << saida.Erros;
      EXPECT_EQ(Ocorrencias(saida.Erros, "Não foi possível gravar \"" + destino + "\""), 1) << saida.Erros;
      EXPECT_EQ(Ocorrencias(saida.Erros, destino), 1) << "the file is named once: " << saida.Erros;
      EXPECT_NE(saida.Erros.find(f.Motivo), std::string::npos) << saida.Erros;
      EXPECT_EQ(Ler(velho), "antes");
      EXPECT_EQ(Conteudo(pasta.path()), QStringList{"velho.ficha"});
    }
  }
}

TEST_F(SalvarConsole, DumpToAFullDeviceFails) {
  ASSERT_EQ(RodarProcesso(Ficha({"build", KELD_SOURCE_DIR "/examples/Aelin.json", Arquivo("aelin.ficha")})).Codigo, 0);
  const TSaidaProcesso saida = RodarProcesso(
      {"/bin/sh", "-c", std::string(KELD_FICHA_PATH) + " dump '" + Arquivo("aelin.ficha") + "' > /dev/full"});
  EXPECT_EQ(saida.Codigo, 1) << saida.Erros;
  EXPECT_NE(saida.Erros.find("Não foi possível gravar na saída padrão: não há espaço livre no disco"),
            std::string::npos)
      << saida.Erros;
}

// Each save runs again and again and is killed at a random moment: the target always holds one
// of the two files whole, never a mix or a cut.
TEST_F(SalvarConsole, AKillDuringASaveLeavesTheOldOrTheNewFileWhole) {
  struct TPar {
    const char* Nome;
    TSalvar A, B;
  };
  const TPar pares[] = {
      {"keld-host --new / --roundtrip", NovaFicha, IdaEVolta},
      {"keld-ficha build", ConstruirExemplo, Construir},
  };
  std::mt19937 aleatorio(20240611);
  for (const TPar& par : pares) {
    SCOPED_TRACE(par.Nome);
    const QByteArray a = Resultado(par.A), b = Resultado(par.B);
    ASSERT_NE(a, b);
    QTemporaryDir pasta;
    const std::string destino = pasta.filePath(QStringLiteral("alvo.ficha")).toStdString();
    const auto inicio = std::chrono::steady_clock::now();
    ASSERT_EQ(RodarProcesso(par.A(destino)).Codigo, 0);
    const auto duracao =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
    // The write comes at the end of a run: most kills land around it.
    std::uniform_int_distribution<long> momento(duracao.count() / 2, duracao.count() * 3 / 2);
    for (int vez = 0; vez < 40; ++vez) {
      const pid_t pid = IniciarProcesso((vez % 2 ? par.A : par.B)(destino));
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::microseconds(momento(aleatorio)));
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      const QByteArray agora = Ler(QString::fromStdString(destino));
      ASSERT_TRUE(agora == a || agora == b) << "run " << vez << ": " << agora.size() << " bytes, neither file";
    }
  }
}

}  // namespace
