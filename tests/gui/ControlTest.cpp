#include "platform/gui/Controls.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

TEST(TControl, OwnerAndParentWidgetEachFreeTheControlExactlyOnce) {
  auto* dono = new TComponent(nullptr);
  auto* pai = new TControl(nullptr);
  QPointer<TControl> primeiro = new TControl(dono, pai);
  QPointer<TControl> segundo = new TControl(dono, pai);

  delete pai;  // the parent widget frees both widgets, which leave their owner
  EXPECT_TRUE(primeiro.isNull());
  EXPECT_TRUE(segundo.isNull());
  EXPECT_EQ(dono->ComponentCount(), 0);
  dono->Free();

  auto* dono2 = new TComponent(nullptr);
  auto* pai2 = new TControl(nullptr);
  QPointer<TControl> filho = new TControl(dono2, pai2);
  dono2->Free();  // the owner frees the control, which leaves its parent widget
  EXPECT_TRUE(filho.isNull());
  EXPECT_TRUE(pai2->children().isEmpty());
  delete pai2;
}

TEST(TControl, NameIsAlsoTheWidgetName) {
  TControl c(nullptr);
  c.SetName(QStringLiteral("edtNome"));
  EXPECT_EQ(c.objectName(), QStringLiteral("edtNome"));
  c.SetBounds(10, 20, 30, 40);
  EXPECT_EQ(c.BoundsRect(), Bounds(10, 20, 30, 40));
}

}  // namespace
