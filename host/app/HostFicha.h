// One character open in the host: the module's sheet, its view side, the controller through
// which the sheet reports changes, and the file the character lives in.
#pragma once

#include "HostVisaoController.h"

#include <QObject>
#include <QString>
#include <stdexcept>

// A failure on the host's side (a file that cannot be read or written), with a message for the
// user in UTF-8.
class EFichaHost : public std::runtime_error {
public:
  explicit EFichaHost(const QString& mensagem) : std::runtime_error(mensagem.toUtf8().toStdString()) {}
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
  ~THostFicha() override;

  // Loads the character saved in arquivo. On failure the sheet holds whatever the module read
  // and the caller should discard it; the file is never changed.
  void Abrir(const QString& arquivo);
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

  bool Alterada() const { return FAlterada; }
  bool SomenteLeitura() const { return FSomenteLeitura; }
  bool TemVisao() const { return static_cast<bool>(FVisao); }
  // Empty until the character has been opened from or saved to a file.
  const QString& Arquivo() const { return FArquivo; }
  // The file's name, or the provisional name of a character never saved.
  QString Titulo() const;

signals:
  // Alterada, SomenteLeitura or Arquivo changed.
  void EstadoMudou();

private:
  class TSemNotificacoes;

  void AoNotificar();
  void SetAlterada(bool valor);
  QByteArray BytesDaFicha();

  TRef<IKELDFicha> FFicha;
  TRef<IKELDFichaVisao> FVisao;
  TRef<THostVisaoController> FController = TRef<THostVisaoController>::Emprestado(new THostVisaoController);
  QString FNomeProvisorio;
  QString FArquivo;
  bool FAlterada = false;
  bool FSomenteLeitura = false;
  bool FAcoplada = false;
  int FOperacoesDoHost = 0;  // while above 0, notifications come from the host's own calls
};
