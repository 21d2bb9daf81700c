#include "common/Componentes.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

#include <gtest/gtest.h>

namespace {

// A control that says when it is freed.
class TControleVigiado : public TControl {
public:
  TControleVigiado(TComponent* AOwner, TControl* AParent, bool& Liberado)
      : TControl(AOwner, AParent), FLiberado(Liberado) {}
  ~TControleVigiado() override { FLiberado = true; }

private:
  bool& FLiberado;
};

TEST(TControl, OwnerAndParentEachFreeTheControlExactlyOnce) {
  auto* dono = new TComponent(nullptr);
  auto* pai = new TControl(nullptr);
  bool primeiro = false, segundo = false;
  new TControleVigiado(dono, pai, primeiro);
  new TControleVigiado(dono, pai, segundo);

  delete pai;  // the parent frees both controls, which leave their owner
  EXPECT_TRUE(primeiro);
  EXPECT_TRUE(segundo);
  EXPECT_EQ(dono->ComponentCount(), 0);
  dono->Free();

  auto* dono2 = new TComponent(nullptr);
  auto* pai2 = new TControl(nullptr);
  bool filho = false;
  new TControleVigiado(dono2, pai2, filho);
  dono2->Free();  // the owner frees the control, which leaves its parent
  EXPECT_TRUE(filho);
  EXPECT_TRUE(pai2->Controls().empty());
  delete pai2;
}

TEST(TControl, NameIsAlsoTheWidgetName) {
  TForm form(nullptr);
  TControl c(nullptr, &form);
  c.SetName(QStringLiteral("edtNome"));
  EXPECT_EQ(Widget(c)->objectName(), QStringLiteral("edtNome"));
  c.SetBounds(10, 20, 30, 40);
  EXPECT_EQ(c.BoundsRect(), Bounds(10, 20, 30, 40));
  EXPECT_EQ(Widget(c)->geometry(), QRect(10, 20, 30, 40));
}

// A control made away from any window gets its peer, with everything it was told, once it joins
// one; leaving takes the peer away again.
TEST(TControl, StateWaitsForThePeerAndGoesIntoIt) {
  TForm form(nullptr);
  TControl pai(nullptr);
  TControl filho(nullptr, &pai);
  filho.SetName(QStringLiteral("filho"));
  filho.SetBounds(3, 4, 50, 60);
  filho.SetVisible(false);
  filho.SetCursor(crHandPoint);
  EXPECT_EQ(filho.Peer(), nullptr);

  pai.SetParent(&form);
  ASSERT_NE(Widget(filho), nullptr);
  EXPECT_EQ(Widget(filho)->parentWidget(), Widget(pai));
  EXPECT_EQ(Widget(filho)->objectName(), QStringLiteral("filho"));
  EXPECT_EQ(Widget(filho)->geometry(), QRect(3, 4, 50, 60));
  EXPECT_TRUE(Widget(filho)->isHidden());
  EXPECT_EQ(Widget(filho)->cursor().shape(), Qt::PointingHandCursor);

  pai.SetParent(nullptr);
  EXPECT_EQ(filho.Peer(), nullptr);
  EXPECT_EQ(filho.BoundsRect(), Bounds(3, 4, 50, 60));
}

}  // namespace
