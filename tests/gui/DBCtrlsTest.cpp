/*
 * Drives data-bound boxes through simulated typing and focus changes, and checks both directions
 * of the binding: from dataset to screen and from screen to field. The fixture puts three bound
 * boxes and a plain one on an active form, all three over one data source. A typical test types
 * into a box and then calls Sair, since leaving the box is what writes its text to the field.
 * Messages raised on the way land in FMensagens instead of opening a dialog.
 */
#include "platform/gui/DBCtrls.h"
#include "platform/gui/Forms.h"

#include "common/Componentes.h"
#include "common/Entrada.h"
#include "data/Fixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct TFormDeleter {
  void operator()(TForm* form) const { form->Free(); }
};

// A shown, active form with the sheet dataset of the data tests bound to three boxes
// (Nome, Idade, Notas) and a plain box to move the focus to.
class CaixasLigadas : public ::testing::Test {
protected:
  // Declared first so that it is destroyed last: the data source on the form refers to its
  // dataset. The order below matters too, as Caixa uses both FForm and FFonte while the members
  // are being initialised.
  TFichaTeste FFicha;
  std::unique_ptr<TForm, TFormDeleter> FForm{new TForm(nullptr)};
  // The form is passed as owner, so this pointer and those of the boxes are never deleted here.
  TDataSource* FFonte = new TDataSource(FForm.get());
  TDBEdit* FNome = Caixa<TDBEdit>("Nome", 0);
  TDBEdit* FIdade = Caixa<TDBEdit>("Idade", 40);
  TDBMemo* FNotas = Caixa<TDBMemo>("Notas", 80);
  TEdit* FOutra = new TEdit(FForm.get(), FForm.get());
  std::vector<QString> FMensagens;
  TMessageBoxHookGuard FGravador{[this](const QString& t, TMsgDlgType) { FMensagens.push_back(t); }};

  // A return of the focus still queued is dropped by the loop, which then frees its queue.
  ~CaixasLigadas() override {
    FForm.reset();
    QApplication::processEvents();
  }

  void SetUp() override {
    FFonte->SetDataSet(FFicha.DS);
    FOutra->SetBounds(0, 200, 100, 30);
    FForm->SetBounds(0, 0, 400, 300);
    FForm->Show();
    QApplication::setActiveWindow(Widget(*FForm));
    ASSERT_TRUE(QTest::qWaitForWindowActive(Widget(*FForm)));
  }

  template <class T>
  T* Caixa(const char* campo, int topo) {
    auto* caixa = new T(FForm.get(), FForm.get());
    caixa->SetBounds(0, topo, 200, 30);
    caixa->SetDataSource(FFonte);
    caixa->SetDataField(QString::fromUtf8(campo));
    return caixa;
  }

  void Sair() {
    // The focus must really move for the exit handling to run; the event loop then carries out a
    // queued return of the focus, which a refused text causes.
    Focar(*FOutra);
    QApplication::processEvents();
  }
};

TEST_F(CaixasLigadas, ShowTheCurrentRecordAndFollowEveryChangeOfTheField) {
  EXPECT_EQ(FNome->Text(), QString());
  FFicha.Adicionar("Ana", 30, "linha 1\nlinha 2");
  FFicha.Adicionar("Bia", 41);
  EXPECT_EQ(FNome->Text(), QStringLiteral("Bia"));
  EXPECT_EQ(FNotas->Text(), QString());  // null shows empty
  FFicha.DS->First();
  EXPECT_EQ(FIdade->Text(), QStringLiteral("30"));
  EXPECT_EQ(FNotas->Text(), QStringLiteral("linha 1\nlinha 2"));

  FFicha.DS->Edit();
  FFicha.Nome->SetAsString(QStringLiteral("Ana Maria"));
  EXPECT_EQ(FNome->Text(), QStringLiteral("Ana Maria"));
  FFicha.DS->Cancel();
  EXPECT_EQ(FNome->Text(), QStringLiteral("Ana"));
}

TEST_F(CaixasLigadas, TheFirstKeyEditsOrInsertsAndLeavingTheBoxWritesTheField) {
  Digitar(*FNome, QStringLiteral("Caio"));
  EXPECT_EQ(FFicha.DS->State(), dsInsert);  // the dataset was empty
  EXPECT_EQ(FNome->Text(), QStringLiteral("Caio"));
  Sair();
  EXPECT_EQ(FFicha.Nome->AsString(), QStringLiteral("Caio"));
  FFicha.DS->Post();

  Digitar(*FIdade, QStringLiteral("7"));
  EXPECT_EQ(FFicha.DS->State(), dsEdit);
  Sair();
  EXPECT_EQ(FFicha.Idade->AsInteger(), 7);
  EXPECT_TRUE(FMensagens.empty());
}

TEST_F(CaixasLigadas, AReadOnlyDatasetDropsEveryKeySilently) {
  FFicha.Adicionar("Ana", 30);
  FFicha.DS->SetSomenteLeitura(true);
  Digitar(*FNome, QStringLiteral("xyz"));
  Teclar(*FNome, VK_BACK);
  Digitar(*FNotas, QStringLiteral("nota"));
  // No key event is sent here, so a check on key presses alone would let this text in.
  EditorDeLinha(*FNome)->insert(QStringLiteral("colado"));  // as a paste from the context menu
  Sair();

  EXPECT_EQ(FNome->Text(), QStringLiteral("Ana"));
  EXPECT_EQ(FNotas->Text(), QString());
  EXPECT_EQ(FFicha.DS->State(), dsBrowse);
  EXPECT_EQ(FFicha.Nome->AsString(), QStringLiteral("Ana"));
  EXPECT_TRUE(FMensagens.empty());
}

TEST_F(CaixasLigadas, IntegerBoxesTakeOnlyIntegerCharactersAndTextBoxesTheFieldSize) {
  // Letters and the space are dropped while digits and the minus sign pass wherever they stand, so
  // "1a2 b-" leaves "12-". Whether the result is a number is not decided while typing.
  Digitar(*FIdade, QStringLiteral("1a2 b-"));
  EXPECT_EQ(FIdade->Text(), QStringLiteral("12-"));

  EXPECT_EQ(FNome->MaxLength(), 10);
  Digitar(*FNome, QStringLiteral("abcdefghijklmno"));
  EXPECT_EQ(FNome->Text(), QStringLiteral("abcdefghij"));
  Digitar(*FNotas, QString(30, QLatin1Char('n')));  // memos take any length
  EXPECT_EQ(FNotas->Text().Length(), 30);
}

TEST_F(CaixasLigadas, EscapeShowsTheFieldAgainAndSelectsIt) {
  FFicha.Adicionar("Ana", 30);
  Digitar(*FNome, QStringLiteral("xy"));
  Teclar(*FNome, VK_ESCAPE);
  EXPECT_EQ(FNome->Text(), QStringLiteral("Ana"));
  EXPECT_EQ(EditorDeLinha(*FNome)->selectedText(), QStringLiteral("Ana"));
  Sair();
  EXPECT_EQ(FFicha.Nome->AsString(), QStringLiteral("Ana"));
}

TEST_F(CaixasLigadas, ATextTheFieldRefusesIsReportedAndKeepsTheFocus) {
  FFicha.Adicionar("Ana", 30);
  Focar(*FIdade);
  // Selecting first makes the typed text replace 30 instead of joining it. "1-2" passes the
  // character filter but is no integer, so it is refused only on leaving the box.
  FIdade->SelectAll();
  Digitar(*FIdade, u"1-2");
  Sair();

  ASSERT_EQ(FMensagens.size(), 1u);
  EXPECT_TRUE(FMensagens.front().contains(QStringLiteral("1-2"))) << FMensagens.front().toStdString();
  EXPECT_TRUE(FIdade->Focused());
  EXPECT_EQ(EditorDeLinha(*FIdade)->selectedText(), QStringLiteral("1-2"));
  EXPECT_EQ(FFicha.Idade->AsInteger(), 30);
}

}  // namespace
