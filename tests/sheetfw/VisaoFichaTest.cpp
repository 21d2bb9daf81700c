/*
 * Checks how a sheet's view form answers the mouse wheel and which properties it has when just
 * built. The wheel tests share a fixture whose form starts scrolled to 80 with the edit box
 * focused, and they either call DoMouseWheel directly or send the event to a control. What they
 * compare is the scroll bar's position and, for direct calls, the returned value. The last test
 * builds its own form and never shows it.
 */
#include "sheetfw/KELDVisaoFicha.h"

#include "common/Componentes.h"
#include "common/Entrada.h"
#include "common/Roda.h"
#include "platform/gui/StdCtrls.h"

#include <QLineEdit>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct TFormDeleter {
  void operator()(TForm* form) const { form->Free(); }
};

// A view of 200 x 100 whose content reaches down to y 1000, scrolled to 80, with a memo and
// an edit box to hold the focus.
class RodaNaVisao : public ::testing::Test {
protected:
  std::unique_ptr<TfrmVisaoFicha, TFormDeleter> FVisao{Construct<TfrmVisaoFicha>(nullptr, 0u)};
  // The form owns both controls, so only FVisao is released; it must be declared first because
  // these initialisers use it.
  TEdit* FCaixa = new TEdit(FVisao.get(), FVisao.get());
  TMemo* FMemo = new TMemo(FVisao.get(), FVisao.get());

  void SetUp() override {
    FVisao->SetAutoScroll(true);
    FVisao->SetBounds(0, 0, 200, 100);
    FCaixa->SetBounds(0, 10, 100, 30);
    FMemo->SetBounds(0, 970, 100, 30);
    FVisao->Show();
    // The memo's bottom edge, 970 + 30, gives the content its height, and 80 leaves room to scroll
    // either way.
    FVisao->VertScrollBar().SetPosition(80);
    Widget(*FCaixa)->setFocus();
  }
  int Posicao() const { return FVisao->VertScrollBar().Position(); }
};

TEST_F(RodaNaVisao, EachWheelEventScrollsOneLineBySignOfTheDeltaOverTen) {
  struct TCaso {
    int Delta, Depois;
  };
  const int linha = FVisao->VertScrollBar().Increment();
  // Division by ten drops the fraction, so -5 and -9 become 0 and scroll up just as 0 does, while
  // -10 becomes -1 and scrolls down. Size does not matter: -1200 still moves one line.
  for (const TCaso& caso :
       {TCaso{120, 80 - linha}, TCaso{-120, 80 + linha}, TCaso{-5, 80 - linha}, TCaso{0, 80 - linha},
        TCaso{-9, 80 - linha}, TCaso{-10, 80 + linha}, TCaso{-1200, 80 + linha}}) {
    // Each case starts from 80 again, so moves do not add up.
    FVisao->VertScrollBar().SetPosition(80);
    EXPECT_FALSE(FVisao->DoMouseWheel(0, caso.Delta, TPoint()));
    EXPECT_EQ(Posicao(), caso.Depois) << "delta " << caso.Delta;
  }
}

TEST_F(RodaNaVisao, WithAMemoFocusedOnlyTheDefaultHandlingRunsAndItsResultIsReturned) {
  struct TOuvinte : TObject {
    int Chamadas = 0;
    void Roda(TObject*, TShiftState, int, TPoint, bool& tratado) {
      ++Chamadas;
      tratado = true;
    }
  } ouvinte;
  FVisao->OnMouseWheel = TMouseWheelEvent(&ouvinte, &TOuvinte::Roda);
  Widget(*FMemo)->setFocus();
  EXPECT_TRUE(FVisao->DoMouseWheel(0, -120, TPoint()));
  EXPECT_EQ(Posicao(), 80);
  EXPECT_EQ(ouvinte.Chamadas, 1);

  Widget(*FCaixa)->setFocus();
  // With the edit box focused the view scrolls even though the handler reports the wheel as
  // handled, and that true is still returned.
  EXPECT_TRUE(FVisao->DoMouseWheel(0, -120, TPoint()));
  EXPECT_GT(Posicao(), 80);
}

TEST_F(RodaNaVisao, TheWheelOverAnEditBoxScrollsTheWholeView) {
  Rodar(*FCaixa, -120);
  EXPECT_EQ(Posicao(), 80 + FVisao->VertScrollBar().Increment());
}

TEST(TfrmVisaoFicha, ItsStoredDescriptionIsABorderlessFormOfDesignSize) {
  std::unique_ptr<TfrmVisaoFicha, TFormDeleter> visao(Construct<TfrmVisaoFicha>(nullptr, 0x2a));
  EXPECT_TRUE(Widget(*visao)->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(visao->Caption(), QStringLiteral("frmVisaoFicha"));
  EXPECT_EQ(Widget(*visao)->geometry(), QRect(509, 206, 472, 243));
  EXPECT_EQ(Widget(*visao)->font().family(), QStringLiteral("Tahoma"));
  EXPECT_EQ(Widget(*visao)->font().pixelSize(), 11);
  EXPECT_EQ(visao->AcoplarEm(), 0x2au);
  EXPECT_FALSE(visao->AutoScroll());
}

}  // namespace
