// The modal dialogs and the message box on Qt widgets. Each starts the process's windowing
// first when the host runs none.
#include "platform/gui/DialogsPeer.h"

#include "platform/gui/Forms.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <limits>

namespace {

// Centres the dialog it watches on the primary screen once shown, when its final size is known.
class TCentrarAoMostrar : public QObject {
public:
  // The dialog is also the parent of the filter and frees it, which is why callers create it with
  // a bare new and keep no pointer.
  explicit TCentrarAoMostrar(QWidget* Dialogo) : QObject(Dialogo) { Dialogo->installEventFilter(this); }

protected:
  bool eventFilter(QObject* Objeto, QEvent* Evento) override {
    auto* dialogo = static_cast<QWidget*>(Objeto);
    QScreen* tela = QGuiApplication::primaryScreen();
    if (Evento->type() == QEvent::Show && tela) {
      // The frame geometry includes the title bar and borders, and move() places that same frame.
      // A 300x200 frame on an available area of 1920x1040 at the origin goes to (810, 420).
      QRect moldura = dialogo->frameGeometry();
      moldura.moveCenter(tela->availableGeometry().center());
      dialogo->move(moldura.topLeft());
    }
    // The event is only observed: returning true would keep the dialog from handling its own show
    // event.
    return false;
  }
};

// The choices of file type as Qt's name filters: "Imagens (*.png *.jpg)", "Todos (*)".
QStringList FiltrosDeNome(const std::vector<TFileFilter>& Filtros) {
  QStringList filtros;
  for (const TFileFilter& filtro : Filtros) {
    QString padroes = filtro.Patterns;
    padroes.replace(u';', u' ');
    // Both texts go in with one arg call, so a "%2" inside a description stays literal.
    // simplified() reduces "*.png; *.jpg", which has two spaces once the semicolon is replaced, to
    // "*.png *.jpg".
    filtros << QStringLiteral("%1 (%2)").arg(QString(filtro.Description), padroes.simplified());
  }
  return filtros;
}

}  // namespace

// Value is written only when the dialog is accepted; Cancel, Esc or closing the window returns
// false and leaves it as it was.
bool PeerInputQuery(const String& Caption, const String& Prompt, String& Value, int MaxLength) {
  EnsureApplication();
  QDialog dialogo;
  new TCentrarAoMostrar(&dialogo);
  dialogo.setObjectName(QStringLiteral("InputQuery"));
  dialogo.setWindowTitle(Caption);
  auto* layout = new QVBoxLayout(&dialogo);
  auto* rotulo = new QLabel(Prompt, &dialogo);
  auto* caixa = new QLineEdit(&dialogo);
  // Zero or a negative MaxLength lifts QLineEdit's default limit of 32767 characters. It is set
  // before the text, so that a long Value is not cut at that default; with MaxLength 3, "abcde"
  // starts out as "abc".
  caixa->setMaxLength(MaxLength > 0 ? MaxLength : std::numeric_limits<int>::max());
  caixa->setText(Value);
  caixa->selectAll();
  rotulo->setBuddy(caixa);
  auto* botoes = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
  botoes->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(botoes, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
  QObject::connect(botoes, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
  layout->addWidget(rotulo);
  layout->addWidget(caixa);
  layout->addWidget(botoes);
  dialogo.setMinimumWidth(300);
  if (dialogo.exec() != QDialog::Accepted) return false;
  Value = caixa->text();
  return true;
}

bool PeerPromptForFileName(String& FileName, const std::vector<TFileFilter>& Filters, const String& Title,
                           const String& InitialDir) {
  EnsureApplication();
  QFileDialog dialogo;
  new TCentrarAoMostrar(&dialogo);
  dialogo.setObjectName(QStringLiteral("PromptForFileName"));
  dialogo.setWindowTitle(Title);
  dialogo.setAcceptMode(QFileDialog::AcceptOpen);
  dialogo.setFileMode(QFileDialog::ExistingFile);
  if (!Filters.empty()) dialogo.setNameFilters(FiltrosDeNome(Filters));
  const QFileInfo atual{QString(FileName)};
  // InitialDir takes precedence over the folder of FileName, and a relative FileName is resolved
  // against the current directory.
  if (!InitialDir.IsEmpty())
    dialogo.setDirectory(QString(InitialDir));
  else if (!FileName.IsEmpty())
    dialogo.setDirectory(atual.absolutePath());
  if (atual.isFile()) dialogo.selectFile(atual.absoluteFilePath());
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
  FileName = dialogo.selectedFiles().constFirst();
  return true;
}

void PeerMessageBox(const String& Text, TMsgDlgType Type) {
  // The starting value serves mtError and any value that matches no case.
  QMessageBox::Icon icone = QMessageBox::Critical;
  switch (Type) {
    case TMsgDlgType::mtWarning: icone = QMessageBox::Warning; break;
    case TMsgDlgType::mtInformation: icone = QMessageBox::Information; break;
    case TMsgDlgType::mtConfirmation: icone = QMessageBox::Question; break;
    case TMsgDlgType::mtError: break;
  }
  // OK is the only button for every type, mtConfirmation included, so the result of exec() carries
  // no answer.
  QMessageBox caixa(icone, MessageBoxTitle(Type), Text, QMessageBox::Ok);
  caixa.setDefaultButton(QMessageBox::Ok);
  caixa.exec();
}
