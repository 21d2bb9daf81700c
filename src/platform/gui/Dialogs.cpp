#include "platform/gui/Dialogs.h"

#include "platform/gui/Forms.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <limits>

namespace {

void Centralizar(QDialog& dialogo) {
  dialogo.adjustSize();
  QScreen* tela = QGuiApplication::primaryScreen();
  if (!tela) return;
  QRect moldura = dialogo.frameGeometry();
  moldura.moveCenter(tela->availableGeometry().center());
  dialogo.move(moldura.topLeft());
}

}  // namespace

bool InputQuery(const QString& ACaption, const QString& APrompt, QString& Value, int MaxLength) {
  EnsureApplication();
  QDialog dialogo;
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
  Centralizar(dialogo);
  if (dialogo.exec() != QDialog::Accepted) return false;
  Value = caixa->text();
  return true;
}
