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

// Centres itself on the primary screen once shown, when its final size is known.
class TDialogoCentrado : public QDialog {
protected:
  void showEvent(QShowEvent* evento) override {
    QDialog::showEvent(evento);
    QScreen* tela = QGuiApplication::primaryScreen();
    if (!tela) return;
    QRect moldura = frameGeometry();
    moldura.moveCenter(tela->availableGeometry().center());
    move(moldura.topLeft());
  }
};

}  // namespace

bool InputQuery(const QString& ACaption, const QString& APrompt, QString& Value, int MaxLength) {
  EnsureApplication();
  TDialogoCentrado dialogo;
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
