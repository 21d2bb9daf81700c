/*
 * Bridges whole files and the sheet conversions: it reads or writes the bytes through
 * LerArquivoInteiro and GravarArquivoInteiro and hands them to LerFicha, LerJson or EscreverJson.
 * Faults found in the content are rethrown as EConteudoInvalido, which puts the file's name in
 * front.
 */
#include "ArquivoFicha.h"

#include "HostArquivos.h"
#include "data/KELDStreamUtils.h"

#include <QDir>
#include <QFileInfo>
#include <new>

namespace {

const char* const Padrao = "-";

std::string NomeDoArquivo(const std::string& caminho) {
  return caminho == Padrao ? std::string("entrada padrão") : '"' + caminho + '"';
}

QString PastaDoJson(const std::string& caminho) {
  if (caminho == Padrao) return QDir::currentPath();
  return QFileInfo(QString::fromLocal8Bit(caminho)).absolutePath();
}

}  // namespace

EConteudoInvalido::EConteudoInvalido(const std::string& Caminho, const std::string& Motivo)
    : std::runtime_error(NomeDoArquivo(Caminho) + ": " + Motivo) {}

std::vector<TBlocoSalvo> LerArquivoFicha(const std::string& Caminho) {
  const std::string conteudo = LerArquivoInteiro(Caminho);
  try {
    // fromRawData borrows the string's buffer instead of copying it, so conteudo has to outlive
    // the parse.
    return LerFicha(QByteArray::fromRawData(conteudo.data(), static_cast<qsizetype>(conteudo.size())));
  } catch (const EFichaDanificada& e) {
    throw EConteudoInvalido(Caminho, e.what());
  }
}

std::vector<TBlocoSalvo> LerArquivoJson(const std::string& Caminho) {
  const QByteArray texto = QByteArray::fromStdString(LerArquivoInteiro(Caminho));
  try {
    return LerJson(texto, PastaDoJson(Caminho));
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception; without this earlier handler, running out of memory
    // would be reported as a fault in the file's content.
    throw;
  } catch (const std::exception& e) {  // the JSON's own faults, also a conversion's
    throw EConteudoInvalido(Caminho, e.what());
  }
}

void GravarArquivoJson(const std::vector<TBlocoSalvo>& Blocos, const std::string& Caminho) {
  const QByteArray json = EscreverJson(Blocos);
  GravarArquivoInteiro(Caminho, std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
}
