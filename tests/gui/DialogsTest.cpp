#include "platform/gui/Dialogs.h"

#include "common/ModalDialogs.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct TDialogoVisto {
  QString Titulo, Pergunta;
  int MaxLength = 0;
  bool OkPadrao = false;
  QPoint Centro;
};

TEST(InputQuery, ShowsTitlePromptAndLimitAndReturnsTheTextAfterOk) {
  auto visto = std::make_shared<TDialogoVisto>();
  QuandoModalAbrir([visto](QWidget* modal) {
    auto* caixa = modal->findChild<QLineEdit*>();
    visto->Titulo = modal->windowTitle();
    visto->Pergunta = modal->findChild<QLabel*>()->text();
    visto->MaxLength = caixa->maxLength();
    for (QPushButton* b : modal->findChildren<QPushButton*>())
      if (b->isDefault()) visto->OkPadrao = b->text().remove(QLatin1Char('&')) == QStringLiteral("OK");
    visto->Centro = modal->frameGeometry().center();
    QTest::keyClicks(caixa, QString(300, QLatin1Char('a')));
    QTest::keyClick(caixa, Qt::Key_Return);
  });
  QString valor;
  ASSERT_TRUE(InputQuery(QStringLiteral("URL da Foto"), QStringLiteral("Insira o Endereço da foto"), valor));
  EXPECT_EQ(visto->Titulo, QStringLiteral("URL da Foto"));
  EXPECT_EQ(visto->Pergunta, QStringLiteral("Insira o Endereço da foto"));
  EXPECT_EQ(visto->MaxLength, 255);
  EXPECT_TRUE(visto->OkPadrao);
  EXPECT_EQ(valor, QString(255, QLatin1Char('a')));
  const QPoint centroDaTela = QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE((visto->Centro - centroDaTela).manhattanLength(), 2);
}

TEST(InputQuery, CancelLeavesTheValueAsItWas) {
  QuandoModalAbrir([](QWidget* modal) {
    auto* caixa = modal->findChild<QLineEdit*>();
    EXPECT_EQ(caixa->text(), QStringLiteral("início"));
    QTest::keyClicks(caixa, QStringLiteral("xyz"));
    QTest::keyClick(caixa, Qt::Key_Escape);
  });
  QString valor = QStringLiteral("início");
  EXPECT_FALSE(InputQuery(QStringLiteral("T"), QStringLiteral("P"), valor));
  EXPECT_EQ(valor, QStringLiteral("início"));
}

}  // namespace
