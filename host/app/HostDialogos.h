// Every question keld-host asks its user and every error it shows, in one replaceable place:
// the window asks through this class, tests and the screenshot mode answer without a dialog.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

class THostDialogos {
public:
  enum class TResposta { Salvar, Descartar, Cancelar };
  // The kinds of file the window asks for: saved sheets, their JSON form, and PNG pictures.
  enum class TTipoArquivo { Ficha, Json, Imagem };

  virtual ~THostDialogos() = default;
  // The window the dialogs are modal to; may stay null.
  void SetPai(QWidget* pai) { FPai = pai; }

  virtual void MostrarErro(const QString& titulo, const QString& mensagem);
  // Asked before a character with unsaved changes is closed.
  virtual TResposta PerguntarSalvar(const QString& nomeFicha);
  // Asked once when several characters with unsaved changes would close together (quitting).
  virtual TResposta PerguntarSalvarTodas(const QStringList& nomesFichas);
  // Whether to open what could be read of a damaged sheet, read-only; mensagem says where the
  // damage starts.
  virtual bool PerguntarAbrirDanificada(const QString& mensagem);
  // The index of the chosen plug-in, or -1 when the user cancelled.
  virtual int EscolherPlugin(const QStringList& nomes);
  // Empty when the user cancelled. A name typed without an extension gets the kind's own
  // (.ficha, .json, .png) before the dialog asks whether to replace a file.
  virtual QString PedirArquivoParaAbrir(TTipoArquivo tipo = TTipoArquivo::Ficha);
  virtual QString PedirArquivoParaSalvar(const QString& sugestao, TTipoArquivo tipo = TTipoArquivo::Ficha);

protected:
  QWidget* Pai() const { return FPai; }

private:
  QWidget* FPai = nullptr;
};

// For runs without a user (the screenshot mode): errors go to standard error, unsaved changes
// are discarded, a damaged sheet is given up, the first plug-in is taken and no file is ever
// asked for.
class THostDialogosSilenciosos : public THostDialogos {
public:
  void MostrarErro(const QString& titulo, const QString& mensagem) override;
  TResposta PerguntarSalvar(const QString&) override { return TResposta::Descartar; }
  TResposta PerguntarSalvarTodas(const QStringList&) override { return TResposta::Descartar; }
  bool PerguntarAbrirDanificada(const QString&) override { return false; }
  int EscolherPlugin(const QStringList& nomes) override { return nomes.isEmpty() ? -1 : 0; }
  QString PedirArquivoParaAbrir(TTipoArquivo) override { return {}; }
  QString PedirArquivoParaSalvar(const QString&, TTipoArquivo) override { return {}; }
};

// Runs acao; an exception it throws, from the module or the host, is shown as an error titled
// titulo instead of leaving the call. Returns whether acao completed.
bool ExecutarMostrandoErro(THostDialogos& dialogos, const QString& titulo, const std::function<void()>& acao);
// The text of the exception being handled; call only inside a catch block.
QString MensagemDaExcecaoAtual();
