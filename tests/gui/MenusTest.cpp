#include "platform/gui/Menus.h"
#include "platform/gui/Controls.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

struct TOuvinte : TObject {
  void Clicou(TObject* Sender) { Remetentes.push_back(Sender); }
  std::vector<TObject*> Remetentes;
};

// A form-like owner with a control, a menu and one item, as a view holds them.
struct MenuDeControle : ::testing::Test {
  TComponent* dono = new TComponent(nullptr);
  TControl* controle = new TControl(dono);
  TPopupMenu* menu = new TPopupMenu(dono);
  TMenuItem* item = new TMenuItem(dono);
  TOuvinte ouvinte;

  MenuDeControle() {
    item->SetCaption(QStringLiteral("Endereço da foto"));
    item->OnClick = TNotifyEvent(&ouvinte, &TOuvinte::Clicou);
    menu->Add(item);
    controle->SetPopupMenu(menu);
    controle->resize(50, 50);
    controle->show();
  }
  ~MenuDeControle() override { dono->Free(); }

  void CliqueDireito() {
    QContextMenuEvent evento(QContextMenuEvent::Mouse, QPoint(5, 5), controle->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(controle, &evento);
  }
};

TEST_F(MenuDeControle, RightClickOpensTheMenuAndChoosingAnItemFiresItsClick) {
  CliqueDireito();
  EXPECT_TRUE(menu->Menu()->isVisible());
  EXPECT_EQ(menu->PopupComponent(), controle);
  ASSERT_EQ(menu->Menu()->actions().size(), 1);
  EXPECT_EQ(menu->Menu()->actions().front()->text(), QStringLiteral("Endereço da foto"));
  menu->Menu()->actions().front()->trigger();
  EXPECT_EQ(ouvinte.Remetentes, std::vector<TObject*>{item});
  menu->Menu()->hide();
}

TEST_F(MenuDeControle, EachSideForgetsTheOtherWhenItIsFreed) {
  CliqueDireito();
  menu->Menu()->hide();
  item->Free();
  EXPECT_EQ(menu->Count(), 0);
  EXPECT_TRUE(menu->Menu()->actions().isEmpty());
  controle->Free();
  EXPECT_EQ(menu->PopupComponent(), nullptr);

  auto* outro = new TControl(dono);
  outro->SetPopupMenu(menu);
  menu->Free();
  EXPECT_EQ(outro->PopupMenu(), nullptr);
}

}  // namespace
