// keld-host's window mode: the Qt application, the check for a display, and the run itself.
#pragma once

#include <QApplication>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTranslator>
#include <string>

class THostDialogos;

struct TOpcoesJanela {
  std::string Modulo;
  QStringList Arquivos;  // character files to open, each in a tab of its own
  QString Captura;  // the screenshot mode's PNG file, or empty for an interactive window
  int Pagina = 0;   // the page (1 = first) to show in the screenshot; 0: the view as it opens
};

// The application object of the window mode. Qt's own texts (file dialogs, the buttons of
// message boxes, the edit boxes' context menus, the module's widgets included) follow the
// system's language when Qt has a translation for it. An exception that escapes an event
// handler is reported instead of ending the process.
class THostAplicacao : public QApplication {
  Q_OBJECT

public:
  THostAplicacao(int& argc, char** argv);
  bool notify(QObject* receptor, QEvent* evento) override;
  // Where such errors are shown (lent); null writes them to standard error.
  void SetDialogos(THostDialogos* dialogos) { FDialogos = dialogos; }

private:
  void MostrarErroDeEvento(const QString& mensagem);
  void InstalarTraducaoDoQt();

  QTranslator FTraducaoDoQt;
  THostDialogos* FDialogos = nullptr;
  bool FErroPendente = false;  // one box at a time; further errors meanwhile go to standard error
};

// Loads into traducao Qt's own texts in idioma from where Qt keeps its translations; whether
// Qt has them for that language.
bool CarregarTraducaoDoQt(QTranslator& traducao, const QLocale& idioma);

// Whether a window can be opened here; when not, motivo says why.
bool TemTela(QString& motivo);

// Runs the window mode and returns the process's exit code.
int ExecutarJanela(int& argc, char** argv, const TOpcoesJanela& opcoes);
