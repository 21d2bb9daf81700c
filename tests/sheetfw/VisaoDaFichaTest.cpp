// The view side of a sheet with a real view: each view binds to its own sheet, lives no longer
// than its sheet, and passes the user's typing to the sheet and its host.
#include "common/FichaVisaoTeste.h"

#include "HostVisaoController.h"
#include "common/Componentes.h"
#include "common/Entrada.h"
#include "platform/core/MessageBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>

#include <QTest>
#include <gtest/gtest.h>

namespace {

// Both sheets are alive at the same time, so a view bound to whichever sheet of the class came
// first or last would show the wrong name.
TEST(VisaoDaFicha, TwoSheetsOfOneClassEachShowTheirOwnData) {
  TFichaTesteVisao *a, *b;
  auto fichaA = NovaFicha(a);
  auto fichaB = NovaFicha(b);
  a->SetNome(QStringLiteral("Ana"));
  b->SetNome(QStringLiteral("Bia"));
  ASSERT_NE(a->GetVisao(0, true), nullptr);
  ASSERT_NE(b->GetVisao(0, true), nullptr);

  // Compares the dataset by identity, since matching text alone would not prove which sheet the
  // view reads.
  EXPECT_EQ(a->Visao()->Fonte->DataSet(), a->Dados);
  EXPECT_EQ(a->Visao()->Nome->Text(), QStringLiteral("Ana"));
  EXPECT_EQ(b->Visao()->Nome->Text(), QStringLiteral("Bia"));
  // The change comes after both views exist: b's box must follow it and a's must keep its text.
  b->SetNome(QStringLiteral("Bia Lima"));
  EXPECT_EQ(b->Visao()->Nome->Text(), QStringLiteral("Bia Lima"));
  EXPECT_EQ(a->Visao()->Nome->Text(), QStringLiteral("Ana"));
}

class TfrmVisaoSemT : public TfrmVisaoTeste {
public:
  // The path carries the class name whole, with no first letter dropped, then the dataset's name.
  TfrmVisaoSemT(TComponent* AOwner, KELDHandle AcoplarEm)
      : TfrmVisaoTeste(AOwner, AcoplarEm, QStringLiteral("fichaSemT.Dados")) {}
};

// NOLINTNEXTLINE(readability-identifier-naming): the missing leading T is the case under test
class fichaSemT : public TFichaTesteVisao {
public:
  using TFichaTesteVisao::TFichaTesteVisao;
  TFrmBaseVisaoFichaClass GetClasseVisao() override { return ClasseVisao<TfrmVisaoSemT>(); }
};

TEST(VisaoDaFicha, AClassNamedWithoutALeadingTIsLookedUpByItsWholeName) {
  fichaSemT* ficha;
  auto referencia = NovaFicha(ficha);
  ficha->SetNome(QStringLiteral("Caio"));
  ASSERT_NE(ficha->GetVisao(0, true), nullptr);
  EXPECT_EQ(ficha->Visao()->Fonte->DataSet(), ficha->Dados);
  EXPECT_EQ(ficha->Visao()->Nome->Text(), QStringLiteral("Caio"));
}

TEST(VisaoDaFicha, TheSheetsLastReleaseFreesItsView) {
  TFichaTesteVisao* ficha;
  auto referencia = NovaFicha(ficha);
  // The watched pointer does not keep the view alive; it only turns null once the view is
  // destroyed, so it can still be asked afterwards.
  TPonteiroVigiado<TFrmBaseVisaoFicha> visao(ficha->GetVisao(0, true));
  ASSERT_FALSE(visao.isNull());
  EXPECT_EQ(visao->Owner(), ficha);
  // This drops the last reference and destroys the sheet, so the raw pointer ficha must not be
  // used from here on.
  referencia.Reset();
  EXPECT_TRUE(visao.isNull());
}

// A sheet with its view shown and active, and the host's controller.
class DigitarNaVisao : public ::testing::Test {
protected:
  // Must stay declared before FReferencia: NovaFicha fills it while that member is initialised,
  // and a later nullptr initialiser would wipe the pointer.
  TFichaTesteVisao* FFicha = nullptr;
  TRef<IKELDFicha> FReferencia = NovaFicha(FFicha);
  TRef<THostVisaoController> FController = TRef<THostVisaoController>::Emprestado(new THostVisaoController);
  std::vector<QString> FMensagens;
  TMessageBoxHookGuard FGravador{[this](const QString& t, TMsgDlgType) { FMensagens.push_back(t); }};

  void SetUp() override {
    FReferencia.Como<IKELDFichaVisao>()->SetFichaVisaoController(FController.get());
    TfrmVisaoTeste* visao = static_cast<TfrmVisaoTeste*>(FFicha->GetVisao(0, true));
    visao->Show();
    // Keyboard focus takes effect only in an active window, so the view is activated and waited
    // for before the name box gets the focus.
    QApplication::setActiveWindow(Widget(*visao));
    ASSERT_TRUE(QTest::qWaitForWindowActive(Widget(*visao)));
    Widget(*visao->Nome)->setFocus();
  }
  // Members are destroyed in reverse order, FController before FReferencia, so the sheet is
  // detached here while the controller still exists.
  void TearDown() override { FReferencia.Como<IKELDFichaVisao>()->SetFichaVisaoController(nullptr); }
};

// Four keys are typed but one notification is expected: the first moves the dataset to insert, and
// the rest find it already there.
TEST_F(DigitarNaVisao, TheFirstKeyInsertsTheRecordAndTellsTheHost) {
  Digitar(*FFicha->Visao()->Nome, u"Davi");
  EXPECT_EQ(FFicha->Dados->State(), dsInsert);
  EXPECT_EQ(FController->Notificacoes(), 1);
  Focar(*FFicha->Visao()->Notas);  // leaving the box writes the field
  EXPECT_EQ(FFicha->Nome->AsString(), QStringLiteral("Davi"));
}

TEST_F(DigitarNaVisao, AReadOnlySheetChangesNothingAndShowsNothing) {
  FFicha->SetNome(QStringLiteral("Eva"));
  // Starts the count afresh after SetNome, so the zero expected at the end speaks for the typing
  // alone.
  FController->ZerarNotificacoes();
  FReferencia->SetFichaSomenteLeitura(true);
  Digitar(*FFicha->Visao()->Nome, u"xyz");
  // Delete alters text without entering a character, so it is tried apart from the letters.
  Teclar(*FFicha->Visao()->Nome, VK_DELETE);
  Digitar(*FFicha->Visao()->Notas, u"nota");

  EXPECT_EQ(FFicha->Visao()->Nome->Text(), QStringLiteral("Eva"));
  EXPECT_EQ(FFicha->Visao()->Notas->Text(), QString());
  EXPECT_EQ(FFicha->Dados->State(), dsBrowse);
  EXPECT_EQ(FController->Notificacoes(), 0);
  EXPECT_TRUE(FMensagens.empty());
}

}  // namespace
