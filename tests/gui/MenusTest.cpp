/*
 * Drives a popup menu through the native Qt objects beneath it and checks that both sides stay in
 * step. The fixture builds an owner, a shown form, a control and a menu with one item; a simulated
 * right click opens the menu, and triggering its QAction must reach the item's OnClick. The tests
 * also cover entries whose item changes or leaves the menu, and the links cleared when an item, a
 * control or the menu is freed.
 */
#include "common/Componentes.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Menus.h"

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
  // Everything here is created with dono as its owner, so the destructor frees dono alone. A test
  // may free one of them earlier.
  TComponent* dono = new TComponent(nullptr);
  TForm* janela = new TForm(dono);
  TControl* controle = new TControl(dono, janela);
  TPopupMenu* menu = new TPopupMenu(dono);
  TMenuItem* item = new TMenuItem(dono);
  TOuvinte ouvinte;

  MenuDeControle() {
    item->SetCaption(QStringLiteral("Endereço da foto"));
    item->OnClick = TNotifyEvent(&ouvinte, &TOuvinte::Clicou);
    menu->Add(item);
    controle->SetPopupMenu(menu);
    controle->SetBounds(0, 0, 50, 50);
    janela->Show();
  }
  ~MenuDeControle() override { dono->Free(); }

  void CliqueDireito() {
    // The event carries the same point twice, local and global; (5, 5) lies inside the 50 x 50
    // control.
    QContextMenuEvent evento(QContextMenuEvent::Mouse, QPoint(5, 5), Widget(*controle)->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers before it returns, so a test can look at the menu right after the click.
    QApplication::sendEvent(Widget(*controle), &evento);
  }
};

TEST_F(MenuDeControle, RightClickOpensTheMenuAndChoosingAnItemFiresItsClick) {
  CliqueDireito();
  EXPECT_TRUE(MenuNativo(*menu)->isVisible());
  EXPECT_EQ(menu->PopupComponent(), controle);
  ASSERT_EQ(MenuNativo(*menu)->actions().size(), 1);
  EXPECT_EQ(MenuNativo(*menu)->actions().front()->text(), QStringLiteral("Endereço da foto"));
  MenuNativo(*menu)->actions().front()->trigger();
  // The sender is the menu item, not the native action that was triggered.
  EXPECT_EQ(ouvinte.Remetentes, std::vector<TObject*>{item});
  MenuNativo(*menu)->hide();
}

// Each entry shows its own item's caption and state, whenever they are set, also after an item
// before it has left the menu.
TEST_F(MenuDeControle, EntriesFollowTheirItemsCaptionAndState) {
  auto* segundo = new TMenuItem(dono);
  segundo->SetEnabled(false);
  menu->Add(segundo);
  segundo->SetCaption(QStringLiteral("Remover foto"));
  // Moves segundo from position 1 to 0, so an entry looked up by a remembered position would now
  // be the wrong one.
  menu->Remove(item);
  ASSERT_EQ(MenuNativo(*menu)->actions().size(), 1);
  EXPECT_EQ(AcaoNativa(*segundo)->text(), QStringLiteral("Remover foto"));
  EXPECT_FALSE(AcaoNativa(*segundo)->isEnabled());
  segundo->SetEnabled(true);
  EXPECT_TRUE(AcaoNativa(*segundo)->isEnabled());
  EXPECT_EQ(menu->IndexOf(item), -1);

  item->SetCaption(QStringLiteral("De volta"));  // outside any menu: only the item keeps it
  menu->Add(item);
  // Adding puts the item at the end, behind segundo, hence index 1.
  EXPECT_EQ(MenuNativo(*menu)->actions().at(1)->text(), QStringLiteral("De volta"));
}

TEST_F(MenuDeControle, EachSideForgetsTheOtherWhenItIsFreed) {
  CliqueDireito();
  MenuNativo(*menu)->hide();
  item->Free();
  EXPECT_EQ(menu->Count(), 0);
  EXPECT_TRUE(MenuNativo(*menu)->actions().isEmpty());
  controle->Free();
  EXPECT_EQ(menu->PopupComponent(), nullptr);

  auto* outro = new TControl(dono);
  outro->SetPopupMenu(menu);
  menu->Free();
  EXPECT_EQ(outro->PopupMenu(), nullptr);
}

}  // namespace
