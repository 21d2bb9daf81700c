/*
 * Stores a few values under fixed keys, in QSettings when the object was given one and otherwise
 * in a map that dies with it. The getters and setters go through Ler and Gravar, which alone
 * choose between the two stores, so callers see no difference.
 */
#include "HostPreferencias.h"

#include <QFileInfo>

namespace {

const QString ChaveRecentes = QStringLiteral("arquivos/recentes");
const QString ChavePasta = QStringLiteral("arquivos/pasta");
const QString ChaveGeometria = QStringLiteral("janela/geometria");

}  // namespace

THostPreferencias::THostPreferencias(std::unique_ptr<QSettings> configuracao)
    : FConfiguracao(std::move(configuracao)) {}

std::unique_ptr<THostPreferencias> THostPreferencias::DoUsuario() {
  return std::make_unique<THostPreferencias>(
      std::make_unique<QSettings>(QStringLiteral("keld-host"), QStringLiteral("keld-host")));
}

QVariant THostPreferencias::Ler(const QString& chave) const {
  return FConfiguracao ? FConfiguracao->value(chave) : FMemoria.value(chave);
}

void THostPreferencias::Gravar(const QString& chave, const QVariant& valor) {
  if (FConfiguracao)
    FConfiguracao->setValue(chave, valor);
  else
    FMemoria.insert(chave, valor);
}

QStringList THostPreferencias::Recentes() const {
  // Cut on reading too, so a longer list already in the settings still yields at most
  // kMaximoRecentes.
  return Ler(ChaveRecentes).toStringList().mid(0, kMaximoRecentes);
}

void THostPreferencias::LembrarArquivo(const QString& arquivo) {
  QStringList recentes = Recentes();
  // Removing before prepending keeps a path in the list once: with A, B, C stored, remembering C
  // gives C, A, B.
  recentes.removeAll(arquivo);
  recentes.prepend(arquivo);
  Gravar(ChaveRecentes, recentes.mid(0, kMaximoRecentes));
  Gravar(ChavePasta, QFileInfo(arquivo).absolutePath());
}

void THostPreferencias::EsquecerArquivo(const QString& arquivo) {
  QStringList recentes = Recentes();
  // Writes only when something was removed; the folder of saves stays as it was.
  if (recentes.removeAll(arquivo) > 0) Gravar(ChaveRecentes, recentes);
}

QString THostPreferencias::UltimaPasta() const {
  return Ler(ChavePasta).toString();
}

QByteArray THostPreferencias::Geometria() const {
  return Ler(ChaveGeometria).toByteArray();
}

void THostPreferencias::SetGeometria(const QByteArray& geometria) {
  Gravar(ChaveGeometria, geometria);
}
