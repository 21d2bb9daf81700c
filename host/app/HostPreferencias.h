// What keld-host remembers between runs: the files opened last, the folder a save starts in and
// the window's size and place. Kept in QSettings (~/.config/keld-host/keld-host.conf), or only
// in memory when the object is made without settings (tests, the screenshot mode).
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class THostPreferencias {
public:
  static constexpr int kMaximoRecentes = 8;

  // configuracao: where to keep everything; null keeps it in memory for the object's lifetime.
  explicit THostPreferencias(std::unique_ptr<QSettings> configuracao = nullptr);
  // The user's own settings of keld-host.
  static std::unique_ptr<THostPreferencias> DoUsuario();

  // The files opened or saved last, newest first, at most kMaximoRecentes.
  QStringList Recentes() const;
  // arquivo (absolute) becomes the newest recent file, and its folder the folder of saves.
  void LembrarArquivo(const QString& arquivo);
  void EsquecerArquivo(const QString& arquivo);
  // The folder of the file used last; empty before any.
  QString UltimaPasta() const;

  QByteArray Geometria() const;
  void SetGeometria(const QByteArray& geometria);

private:
  QVariant Ler(const QString& chave) const;
  void Gravar(const QString& chave, const QVariant& valor);

  std::unique_ptr<QSettings> FConfiguracao;
  QVariantMap FMemoria;
};
