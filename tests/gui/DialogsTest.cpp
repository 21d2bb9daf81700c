/*
 * Runs the input and file dialogs for real and answers them from a callback, then checks what they
 * showed and what they returned. Both calls block until their dialog closes, so QuandoModalAbrir
 * has to be called first; its callback reads the open window, types or selects, and closes it with
 * Return or Escape. What it saw is kept in shared objects and compared after the call returns. The
 * last test needs no dialog and checks only how filter text is split into pairs.
 */
#include "platform/gui/Dialogs.h"
#include "platform/gui/DialogsPeer.h"

#include "common/ImpressaoQt.h"
#include "common/ModalDialogs.h"

#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Snapshot of a dialog taken while it is open, since its widgets can't be relied on after the call
// returns.
struct TDialogoVisto {
  QString Titulo, Pergunta;
  int MaxLength = 0;
  bool OkPadrao = false;
  QPoint Centro;
};

TEST(InputQuery, ShowsTitlePromptAndLimitAndReturnsTheTextAfterOk) {
  auto visto = std::make_shared<TDialogoVisto>();
  // The record is captured by value as a shared pointer, so it stays valid for the callback
  // whenever that runs.
  QuandoModalAbrir([visto](QWidget* modal) {
    auto* caixa = modal->findChild<QLineEdit*>();
    visto->Titulo = modal->windowTitle();
    visto->Pergunta = modal->findChild<QLabel*>()->text();
    visto->MaxLength = caixa->maxLength();
    // The ampersand that marks the shortcut letter is removed before comparing, as "&OK" is also a
    // correct caption.
    for (QPushButton* b : modal->findChildren<QPushButton*>())
      if (b->isDefault()) visto->OkPadrao = b->text().remove(QLatin1Char('&')) == QStringLiteral("OK");
    visto->Centro = modal->frameGeometry().center();
    // 300 letters are typed against a limit of 255, so the surplus 45 must be dropped and not lead
    // to a refusal.
    QTest::keyClicks(caixa, QString(300, QLatin1Char('a')));
    QTest::keyClick(caixa, Qt::Key_Return);
  });
  String valor;
  ASSERT_TRUE(InputQuery(QStringLiteral("URL da Foto"), QStringLiteral("Insira o Endereço da foto"), valor));
  EXPECT_EQ(visto->Titulo, QStringLiteral("URL da Foto"));
  EXPECT_EQ(visto->Pergunta, QStringLiteral("Insira o Endereço da foto"));
  EXPECT_EQ(visto->MaxLength, 255);
  EXPECT_TRUE(visto->OkPadrao);
  EXPECT_EQ(valor, String(255, u'a'));
  const QPoint centroDaTela = QGuiApplication::primaryScreen()->availableGeometry().center();
  // Centring whole pixels can be off by one in each direction, so a combined distance of 2 is
  // accepted.
  EXPECT_LE((visto->Centro - centroDaTela).manhattanLength(), 2);
}

TEST(InputQuery, CancelLeavesTheValueAsItWas) {
  QuandoModalAbrir([](QWidget* modal) {
    auto* caixa = modal->findChild<QLineEdit*>();
    EXPECT_EQ(caixa->text(), QStringLiteral("início"));
    // The text in the box really changes before Escape, so an implementation that wrote to the
    // variable while typing would be caught.
    QTest::keyClicks(caixa, QStringLiteral("xyz"));
    QTest::keyClick(caixa, Qt::Key_Escape);
  });
  String valor = u"início";
  EXPECT_FALSE(InputQuery(QStringLiteral("T"), QStringLiteral("P"), valor));
  EXPECT_EQ(valor, String(u"início"));
}

// The filter's description|patterns pairs become the dialog's choices; the dialog opens in the
// folder of the name it is given, with that file selected.
TEST(PromptForFileName, OffersTheFilterAndReturnsTheChosenFile) {
  QTemporaryDir pasta;
  const QString atual = pasta.filePath(QStringLiteral("atual.png"));
  const QString outro = pasta.filePath(QStringLiteral("outro.jpg"));
  // Both files have to exist on disk: the dialog is to preselect one and accept the other as an
  // existing choice.
  for (const QString& nome : {atual, outro}) {
    QFile arquivo(nome);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  }
  auto visto = std::make_shared<TDialogoVisto>();
  auto filtros = std::make_shared<QStringList>();
  auto selecionados = std::make_shared<QStringList>();
  QuandoModalAbrir([=](QWidget* modal) {
    auto* dialogo = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialogo, nullptr);
    visto->Titulo = dialogo->windowTitle();
    *filtros = dialogo->nameFilters();
    *selecionados = dialogo->selectedFiles();
    dialogo->selectFile(outro);  // as a click on it does
    QTest::keyClick(dialogo->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")), Qt::Key_Return);
  });
  String arquivo = atual;
  ASSERT_TRUE(PromptForFileName(arquivo, QStringLiteral("Imagens|*.png;*.jpg|Todos os arquivos|*"),
                                QStringLiteral("Escolher imagem")));
  EXPECT_EQ(visto->Titulo, QStringLiteral("Escolher imagem"));
  EXPECT_EQ(*filtros, (QStringList{"Imagens (*.png *.jpg)", "Todos os arquivos (*)"}));
  EXPECT_EQ(*selecionados, QStringList{atual});
  EXPECT_EQ(arquivo, outro);

  // After a cancel the variable must still hold the name chosen in the first round, outro.jpg.
  QuandoModalAbrir([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
  EXPECT_FALSE(PromptForFileName(arquivo));
  EXPECT_EQ(arquivo, outro);
}

// Every backend gets the filter text as description|patterns pairs.
TEST(PromptForFileName, FilterTextBecomesDescriptionAndPatternsPairs) {
  const struct {
    const char16_t* Texto;
    std::vector<TFileFilter> Filtros;
  } casos[] = {
      {u"", {}},
      {u"Todos|*", {{u"Todos", u"*"}}},
      {u"Imagens|*.png;*.jpg|Todos|*", {{u"Imagens", u"*.png;*.jpg"}, {u"Todos", u"*"}}},
      {u"Imagens|*.png|Sobra", {{u"Imagens", u"*.png"}}},
      {u"Vazio||Todos|*", {{u"Vazio", u""}, {u"Todos", u"*"}}},
  };
  for (const auto& caso : casos) EXPECT_EQ(FileFiltersOf(caso.Texto), caso.Filtros) << String(caso.Texto).ToUtf8();
}

}  // namespace
