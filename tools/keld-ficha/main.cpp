// keld-ficha: a command-line tool for saved sheets.
//   keld-ficha dump FILE         the sheet as JSON on standard output
//   keld-ficha build JSON OUT    the bytes of a dumped sheet (dump then build is byte for byte)
//   keld-ficha check FILE        validates; non-zero exit with the dataset, field and offset
#include "FormatoFicha.h"

#include "data/KELDStreamUtils.h"

#include <QFile>
#include <QJsonDocument>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

int Uso() {
  std::fputs("usage: keld-ficha dump FILE\n"
             "       keld-ficha build JSON OUT\n"
             "       keld-ficha check FILE\n",
             stderr);
  return 2;
}

QByteArray LerArquivo(const char* caminho) {
  QFile arquivo(QString::fromLocal8Bit(caminho));
  if (!arquivo.open(QIODevice::ReadOnly))
    throw std::runtime_error(std::string("cannot read ") + caminho + ": " + arquivo.errorString().toStdString());
  return arquivo.readAll();
}

void GravarArquivo(const char* caminho, const QByteArray& dados) {
  QFile arquivo(QString::fromLocal8Bit(caminho));
  if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(dados) != dados.size() ||
      !arquivo.flush())
    throw std::runtime_error(std::string("cannot write ") + caminho + ": " + arquivo.errorString().toStdString());
}

int Dump(const char* caminho) {
  const QByteArray json = QJsonDocument(ParaJson(LerFicha(LerArquivo(caminho)))).toJson(QJsonDocument::Indented);
  std::fwrite(json.constData(), 1, static_cast<std::size_t>(json.size()), stdout);
  return 0;
}

int Build(const char* json, const char* saida) {
  QJsonParseError erro;
  const QJsonDocument doc = QJsonDocument::fromJson(LerArquivo(json), &erro);
  if (!doc.isObject()) throw std::runtime_error("not a JSON object: " + erro.errorString().toStdString());
  GravarArquivo(saida, EscreverFicha(DeJson(doc.object())));
  return 0;
}

int Check(const char* caminho) {
  const auto blocos = LerFicha(LerArquivo(caminho));
  std::size_t registros = 0;
  for (const auto& b : blocos) registros += b.Registros.size();
  std::printf("%s: ok, %zu dataset(s), %zu record(s)\n", caminho, blocos.size(), registros);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string comando = argc > 1 ? argv[1] : "";
  try {
    if (comando == "dump" && argc == 3) return Dump(argv[2]);
    if (comando == "build" && argc == 4) return Build(argv[2], argv[3]);
    if (comando == "check" && argc == 3) return Check(argv[2]);
  } catch (const EFichaDanificada& e) {
    std::fprintf(stderr, "keld-ficha: %s\n", e.what());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keld-ficha: %s\n", e.what());
    return 1;
  }
  return Uso();
}
