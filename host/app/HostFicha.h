// One character open in the Qt window: the open sheet (THostFichaAberta) with Qt's paths and
// signals, the damage a refused file shows, and the character's name its saved bytes hold.
#pragma once

#include "FormatoFicha.h"
#include "HostFichaAberta.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <stdexcept>

// A failure on the host's side (a file that cannot be read or written), with a message for the
// user in UTF-8.
class EFichaHost : public std::runtime_error {
public:
  explicit EFichaHost(const QString& mensagem) : std::runtime_error(mensagem.toUtf8().toStdString()) {}
};

// A file that holds no sound saved sheet: the module refused it, and the saved-sheet reader
// found it damaged. Leitura() is what could be read before the damage.
class EFichaIlegivel : public EFichaHost {
public:
  EFichaIlegivel(const QString& arquivo, qint64 tamanho, TLeituraFicha leitura);
  const QString& Arquivo() const { return FArquivo; }
  qint64 Tamanho() const { return FTamanho; }
  const TLeituraFicha& Leitura() const { return FLeitura; }

private:
  QString FArquivo;
  qint64 FTamanho;
  TLeituraFicha FLeitura;
};

// A narrow string of the module (Windows-1252) as text.
QString TextoDoModulo(const char* texto);

class THostFicha : public QObject {
  Q_OBJECT

public:
  // Asks plugin (lent) for a new, empty sheet and hands the sheet this character's controller.
  // Throws EFichaHost when the plug-in makes no sheet; errors of the module pass through.
  THostFicha(IKELDPluginFicha* plugin, const QString& nomeProvisorio);
  // Frees the view, detaches the controller and releases the sheet; never throws.
  ~THostFicha() override = default;

  // Loads the character saved in arquivo. An empty file, or one the module refuses and the
  // saved-sheet reader finds damaged, raises EFichaIlegivel. On failure the sheet holds whatever
  // the module read and the caller should discard it; the file is never changed.
  void Abrir(const QString& arquivo);
  // Loads a character from saved bytes that belong to no file yet: an imported one counts as
  // changed (it is saved nowhere); a recovered one (what could be read of a damaged file) is
  // read-only and unchanged.
  void Importar(const QByteArray& bytes);
  void AbrirRecuperada(const QByteArray& bytes);
  // The sheet's saved bytes, as a save would write them (a pending edit is posted first).
  QByteArray Bytes();
  // Reads Nome afresh from the sheet's bytes, as a save dialog suggests it.
  void LerNomeAtual();
  // Writes the sheet to arquivo through a temporary file in the same folder that replaces it only
  // once complete, so a failed save leaves the previous file as it was. On success arquivo
  // becomes the character's file and the changes count as saved.
  void Salvar(const QString& arquivo);
  // A pending edit is kept (posted) before the mode changes, so locking never drops typing.
  void SetSomenteLeitura(bool valor);
  // Docks the sheet's view into the native window janela; does nothing for a sheet without one.
  void Acoplar(KELDHandle janela);
  // Hands on the host window's size; ignored until the view is docked.
  void SetTamanhoMaximo(int largura, int altura);

  bool Alterada() const { return FAberta.Alterada(); }
  bool SomenteLeitura() const { return FAberta.SomenteLeitura(); }
  bool TemVisao() const { return FAberta.TemVisao(); }
  // Empty until the character has been opened from or saved to a file.
  QString Arquivo() const { return QFile::decodeName(QByteArray::fromStdString(FAberta.Arquivo())); }
  // The character's name ("Nome") as the bytes last loaded or saved hold it; may be empty.
  const QString& Nome() const { return FNome; }
  // The character's name, else the file's name, else the provisional name.
  QString Titulo() const;
  // The file's name, else the provisional name.
  QString NomeDoArquivo() const;
  // The plug-in the sheet came from (lent).
  IKELDPluginFicha* Plugin() const { return FPlugin; }

signals:
  // Alterada, SomenteLeitura, Arquivo or Nome changed.
  void EstadoMudou();

private:
  void LerNome(std::string_view bytes);

  IKELDPluginFicha* FPlugin;
  THostFichaAberta FAberta;
  QString FNome;
};
