#include "platform/gui/Dialogs.h"

#include "platform/gui/Forms.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <limits>

namespace {

// Centres the dialog it watches on the primary screen once shown, when its final size is known.
class TCentrarAoMostrar : public QObject {
public:
  explicit TCentrarAoMostrar(QWidget* Dialogo) : QObject(Dialogo) { Dialogo->installEventFilter(this); }

protected:
  bool eventFilter(QObject* Objeto, QEvent* Evento) override {
    auto* dialogo = static_cast<QWidget*>(Objeto);
    QScreen* tela = QGuiApplication::primaryScreen();
    if (Evento->type() == QEvent::Show && tela) {
      QRect moldura = dialogo->frameGeometry();
      moldura.moveCenter(tela->availableGeometry().center());
      dialogo->move(moldura.topLeft());
    }
    return false;
  }
};

// "Imagens|*.png;*.jpg|Todos|*" as Qt's name filters: "Imagens (*.png *.jpg)", "Todos (*)".
QStringList FiltrosDeNome(const QString& Filtro) {
  const QStringList partes = Filtro.split(u'|');
  QStringList filtros;
  for (qsizetype i = 0; i + 1 < partes.size(); i += 2) {
    QString padroes = partes[i + 1];
    padroes.replace(u';', u' ');
    filtros << QStringLiteral("%1 (%2)").arg(partes[i], padroes.simplified());
  }
  return filtros;
}

}  // namespace

bool InputQuery(const String& ACaption, const String& APrompt, String& Value, int MaxLength) {
  EnsureApplication();
  QDialog dialogo;
  new TCentrarAoMostrar(&dialogo);
  dialogo.setObjectName(QStringLiteral("InputQuery"));
  dialogo.setWindowTitle(ACaption);
  auto* layout = new QVBoxLayout(&dialogo);
  auto* rotulo = new QLabel(APrompt, &dialogo);
  auto* caixa = new QLineEdit(&dialogo);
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

bool PromptForFileName(String& AFileName, const String& AFilter, const String& ATitle, const String& AInitialDir) {
  EnsureApplication();
  QFileDialog dialogo;
  new TCentrarAoMostrar(&dialogo);
  dialogo.setObjectName(QStringLiteral("PromptForFileName"));
  dialogo.setWindowTitle(ATitle);
  dialogo.setAcceptMode(QFileDialog::AcceptOpen);
  dialogo.setFileMode(QFileDialog::ExistingFile);
  if (!AFilter.IsEmpty()) dialogo.setNameFilters(FiltrosDeNome(AFilter));
  const QFileInfo atual{QString(AFileName)};
  if (!AInitialDir.IsEmpty())
    dialogo.setDirectory(QString(AInitialDir));
  else if (!AFileName.IsEmpty())
    dialogo.setDirectory(atual.absolutePath());
  if (atual.isFile()) dialogo.selectFile(atual.absoluteFilePath());
  if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty()) return false;
  AFileName = dialogo.selectedFiles().constFirst();
  return true;
}
