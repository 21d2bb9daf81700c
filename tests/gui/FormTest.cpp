/*
 * Checks forms against the real Qt widgets behind them: size limits, ownership, scrolling, the
 * mouse wheel, focus and message boxes. The tests act through the form's own methods or through
 * simulated input, then compare the form's state with the geometry, flags or focus of its widget.
 * Scrolling tests share a fixture whose one control lies far below the visible area. Message tests
 * swap the message box hook for a recorder, or answer the real box from a callback set up
 * beforehand.
 */
#include "platform/gui/Forms.h"
#include "platform/gui/StdCtrls.h"

#include "common/Componentes.h"
#include "common/Entrada.h"
#include "common/ModalDialogs.h"
#include "common/Roda.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>

#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Forms are released through Free, not delete, so the smart pointers of these tests need their own
// deleter.
struct TFormDeleter {
  void operator()(TForm* form) const { form->Free(); }
};
using TFormPtr = std::unique_ptr<TForm, TFormDeleter>;

// The screen without the parts the window system reserves, which is the area an alClient form is
// expected to fill.
QSize AreaDeTrabalho() {
  return QGuiApplication::primaryScreen()->availableGeometry().size();
}

TEST(TSizeConstraints, AMaximumBelowTheMinimumLowersItAndTheReverse) {
  struct TCaso {
    int MinAntes, MaxNovo, MinDepois;
  };
  // Each case gives the minimum before, the new maximum and the minimum after. A maximum of 150
  // pulls 200 down to 150 and 250 leaves it alone; 0 means no limit, so it must not count as
  // smaller than 200.
  for (const TCaso& caso : {TCaso{200, 150, 150}, TCaso{200, 250, 200}, TCaso{200, 0, 200}}) {
    TSizeConstraints c;
    c.SetMinWidth(caso.MinAntes);
    c.SetMaxWidth(caso.MaxNovo);
    EXPECT_EQ(c.MinWidth(), caso.MinDepois) << caso.MaxNovo;
    c.SetMinHeight(caso.MinAntes);
    c.SetMaxHeight(caso.MaxNovo);
    EXPECT_EQ(c.MinHeight(), caso.MinDepois) << caso.MaxNovo;
  }
  TSizeConstraints c;
  c.SetMaxWidth(100);
  c.SetMinWidth(120);
  EXPECT_EQ(c.MaxWidth(), 120);
  // Raising the minimum to 120 has lifted the maximum from 100 to 120, so widths 500 and 5 both
  // become 120. Height has no limits here and keeps its 10.
  EXPECT_EQ(c.Bound(TSize{500, 10}), (TSize{120, 10}));
  EXPECT_EQ(c.Bound(TSize{5, 10}), (TSize{120, 10}));
  EXPECT_THROW(c.SetMaxHeight(-1), Exception);
  // The refused -1 must leave no trace: the maximum height is still 0, that is, unlimited.
  EXPECT_EQ(c.MaxHeight(), 0);
}

TEST(TForm, IsAFramelessTopLevelWindowThatOwnsItsControls) {
  auto* form = new TForm(nullptr);
  // The guarded pointer turns null when the edit box is destroyed, so the test can tell that the
  // form freed it without touching a dead object.
  TPonteiroVigiado<TEdit> caixa(new TEdit(form, form));
  EXPECT_TRUE(Widget(*form)->isWindow());
  EXPECT_TRUE(Widget(*form)->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(Widget(*form)->isAncestorOf(Widget(*caixa)));
  EXPECT_EQ(caixa->Parent(), form);
  form->Free();
  EXPECT_TRUE(caixa.isNull());
}

TEST(TForm, AMaximumSizeShrinksTheFormAtOnceAndZeroLiftsIt) {
  TFormPtr form(new TForm(nullptr));
  form->SetAlign(TAlign::alClient);
  ASSERT_EQ(Widget(*form)->size(), AreaDeTrabalho());

  form->Constraints().SetMaxWidth(300);
  EXPECT_EQ(Widget(*form)->width(), 300);
  form->Constraints().SetMaxHeight(200);
  EXPECT_EQ(Widget(*form)->size(), QSize(300, 200));

  form->Constraints().SetMaxWidth(0);
  form->Constraints().SetMaxHeight(0);
  EXPECT_EQ(Widget(*form)->size(), AreaDeTrabalho());  // an aligned form fills its area again

  TFormPtr solto(new TForm(nullptr));
  solto->SetBounds(10, 20, 500, 400);
  // Without an alignment the limit cuts only the height and leaves the position at 10, 20. It also
  // holds for later requests: asking for 400 again gives 100.
  solto->Constraints().SetMaxHeight(100);
  EXPECT_EQ(Widget(*solto)->geometry(), QRect(10, 20, 500, 100));
  solto->SetBounds(10, 20, 500, 400);
  EXPECT_EQ(Widget(*solto)->height(), 100);
}

// A form of 200 x 100 with one control reaching down to y 1000.
struct FormRolavel : ::testing::Test {
  TFormPtr form{new TForm(nullptr)};
  // Owned by the form, so it needs no release here. It must come after form, which its initialiser
  // uses.
  TEdit* longe = new TEdit(form.get(), form.get());

  FormRolavel() {
    form->SetBounds(0, 0, 200, 100);
    longe->SetBounds(0, 970, 100, 30);
    form->Show();  // Qt lays out hidden widgets only when they are shown
  }
  int Posicao() const { return form->VertScrollBar().Position(); }
  // The furthest position that can be reached: the whole range less the page in view.
  int Maximo() const { return form->VertScrollBar().Range() - form->VertScrollBar().PageSize(); }
};

TEST_F(FormRolavel, ScrollsOnlyWithAutoScrollOn) {
  // AutoScroll is still off, so the request must do nothing even though the control lies outside
  // the view.
  form->WMVScroll(SB_LINEDOWN);
  EXPECT_EQ(Posicao(), 0);
  EXPECT_EQ(Maximo(), 0);
  EXPECT_EQ(form->VertScrollBar().Increment(), 8);

  form->SetAutoScroll(true);
  EXPECT_EQ(form->VertScrollBar().Range(), 1000);
  longe->SetBounds(0, 1470, 100, 30);  // the range follows the controls
  EXPECT_EQ(form->VertScrollBar().Range(), 1500);
  // 5000 is past the range of 1500, so the position is held at the furthest one.
  form->VertScrollBar().SetPosition(5000);
  EXPECT_EQ(Posicao(), Maximo());
}

TEST_F(FormRolavel, ScrollRequestsMoveOneLineOrToTheTop) {
  form->SetAutoScroll(true);
  // A line up at the top must stay at 0 and not go negative. After that each line is 8: two down
  // give 16, one up gives 8.
  form->WMVScroll(SB_LINEUP);
  EXPECT_EQ(Posicao(), 0);
  form->WMVScroll(SB_LINEDOWN);
  form->WMVScroll(SB_LINEDOWN);
  EXPECT_EQ(Posicao(), 16);
  form->WMVScroll(SB_LINEUP);
  EXPECT_EQ(Posicao(), 8);
  form->WMVScroll(SB_BOTTOM);
  EXPECT_EQ(Posicao(), Maximo());
  form->WMVScroll(SB_TOP);
  EXPECT_EQ(Posicao(), 0);
}

// Records what the form's wheel handling receives.
class TFormRoda : public TForm {
public:
  using TForm::TForm;
  // Records first and then hands over to the base class, so the form still reacts as a plain TForm
  // would.
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override {
    Deltas.push_back(WheelDelta);
    Estados.push_back(Shift);
    return TForm::DoMouseWheel(Shift, WheelDelta, MousePos);
  }
  std::vector<int> Deltas;
  std::vector<TShiftState> Estados;
};

TEST(TForm, EveryWheelTurnOverItsContentReachesDoMouseWheelAndNothingScrollsByItself) {
  std::unique_ptr<TFormRoda, TFormDeleter> form(new TFormRoda(nullptr));
  form->SetBounds(0, 0, 200, 100);
  form->SetAutoScroll(true);
  auto* caixa = new TEdit(form.get(), form.get());
  caixa->SetBounds(0, 970, 100, 30);
  form->Show();

  // One turn happens over a child control and one over the scroll bar. Qt's scroll bar would
  // normally use up its own, so the second shows that the form gets it first. The position stays 0
  // because nothing here handles the wheel.
  Rodar(*caixa, -120, ssShift);
  RodarNaBarra(*form, 120);
  EXPECT_EQ(form->Deltas, (std::vector<int>{-120, 120}));
  EXPECT_EQ(form->Estados.front(), TShiftState(ssShift));
  EXPECT_EQ(form->VertScrollBar().Position(), 0);
}

TEST(TForm, OnMouseWheelDecidesWhetherTheWheelWasHandled) {
  struct TOuvinte : TObject {
    // Accepts only turns with a positive delta, so the results for 120 and -120 show that the
    // handler's answer is what DoMouseWheel returns. With no handler set the answer is false.
    void Roda(TObject*, TShiftState, int delta, TPoint, bool& tratado) { tratado = delta > 0; }
  } ouvinte;
  TFormPtr form(new TForm(nullptr));
  EXPECT_FALSE(form->DoMouseWheel(0, 120, TPoint()));
  form->OnMouseWheel = TMouseWheelEvent(&ouvinte, &TOuvinte::Roda);
  EXPECT_TRUE(form->DoMouseWheel(0, 120, TPoint()));
  EXPECT_FALSE(form->DoMouseWheel(0, -120, TPoint()));
}

TEST(TForm, ActiveControlIsTheFocusedControl) {
  TFormPtr form(new TForm(nullptr));
  auto* linha = new TEdit(form.get(), form.get());
  auto* memo = new TMemo(form.get(), form.get());
  form->Show();
  EXPECT_EQ(form->ActiveControl(), nullptr);
  // The focus is moved through Qt and not through the form, so ActiveControl has to follow the
  // actual focus.
  Widget(*memo)->setFocus();
  EXPECT_EQ(form->ActiveControl(), memo);
  Widget(*linha)->setFocus();
  EXPECT_EQ(form->ActiveControl(), linha);
}

TEST(TForm, DockingWithoutAWindowSystemFailsClearlyAndLeavesTheFormUsable) {
  TFormPtr form(new TForm(nullptr));
  form->SetBounds(5, 6, 300, 200);
  EXPECT_THROW(form->DockIntoWindow(0x1234), EInvalidOperation);
  EXPECT_THROW(form->SetParentWindow(0x1234), EInvalidOperation);
  // Both calls have to fail before changing anything: no parent is recorded, the geometry is as
  // set, and the form can still be shown.
  EXPECT_EQ(form->ParentWindow(), 0u);
  EXPECT_EQ(Widget(*form)->geometry(), QRect(5, 6, 300, 200));
  form->Show();
  EXPECT_TRUE(Widget(*form)->isVisible());
}

TEST(QtMessageBox, FormsInstallItOverTheDefaultHookOnly) {
  std::vector<QString> gravados;
  {
    // A hook is already installed, so creating a form must leave it in place; otherwise the
    // message would open a real dialog and block the test.
    TMessageBoxHookGuard gravador([&](const QString& t, TMsgDlgType) { gravados.push_back(t); });
    TFormPtr form(new TForm(nullptr));
    ShowMessageBox(QStringLiteral("gravado"));
  }
  EXPECT_EQ(gravados, std::vector<QString>{QStringLiteral("gravado")});

  TMessageBoxHookGuard padrao({});  // as in a host: nothing but the default
  TFormPtr form(new TForm(nullptr));
  EXPECT_FALSE(MessageBoxHookIsDefault());
  QMessageBox::Icon icone = QMessageBox::NoIcon;
  int botoes = 0;
  QString texto;
  // Set up before ShowMessageBox, which returns only when the box closes; the click on OK closes
  // it. Capturing locals by reference works because they outlive that call.
  QuandoModalAbrir([&](QWidget* modal) {
    auto* caixa = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(caixa, nullptr);
    icone = caixa->icon();
    botoes = static_cast<int>(caixa->buttons().size());
    texto = caixa->text();
    caixa->button(QMessageBox::Ok)->click();
  });
  ShowMessageBox(QStringLiteral("Falhou"), TMsgDlgType::mtError);
  EXPECT_EQ(icone, QMessageBox::Critical);
  EXPECT_EQ(botoes, 1);
  EXPECT_EQ(texto, QStringLiteral("Falhou"));
}

TEST(HandleException, SilentRefusalsStaySilentOtherErrorsAreShown) {
  std::vector<QString> gravados;
  TMessageBoxHookGuard gravador([&](const QString& t, TMsgDlgType) { gravados.push_back(t); });
  // EAbort adds nothing to the list. The other two add one entry each, in order, and the last
  // shows that exceptions from the standard library are reported with their what() text.
  HandleException(EAbort());
  HandleException(EConvertError(QStringLiteral("'x' não é um inteiro válido")));
  HandleException(std::runtime_error("falha"));
  EXPECT_EQ(gravados, (std::vector<QString>{QStringLiteral("'x' não é um inteiro válido"), QStringLiteral("falha")}));
}

}  // namespace
