#include "platform/gui/Menus.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

#include <QAction>
#include <QMenu>
#include <QVariant>
#include <algorithm>

// The Qt menu carries the address of its component (the property "TPopupMenu"), so that tools
// and tests can tell which native menu is whose.
struct TPopupMenu::TNativo {
  explicit TNativo(const TPopupMenu* Dono) { Menu.setProperty("TPopupMenu", QVariant::fromValue(quintptr(Dono))); }

  QAction* Acao(int Indice) const { return Menu.actions().at(Indice); }

  QMenu Menu;  // owns the actions
};

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  if (FMenu) FMenu->Remove(this);
}

void TMenuItem::SetCaption(const String& valor) {
  FCaption = valor;
  if (FMenu) FMenu->ItemChanged(this);
}

void TMenuItem::SetEnabled(bool valor) {
  FEnabled = valor;
  if (FMenu) FMenu->ItemChanged(this);
}

void TMenuItem::Click() {
  OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FNativo(std::make_unique<TNativo>(this)) {}

TPopupMenu::~TPopupMenu() {
  SetPopupComponent(nullptr);
  while (!FItems.empty()) Remove(FItems.back());
}

void TPopupMenu::Add(TMenuItem* item) {
  if (!item || item->FMenu == this) return;
  if (item->FMenu) item->FMenu->Remove(item);
  FItems.push_back(item);
  item->FMenu = this;
  QAction* acao = FNativo->Menu.addAction(QString());
  // Errors must not travel through Qt's event delivery: a silent refusal stays silent, any
  // other error is reported.
  QObject::connect(acao, &QAction::triggered, [item] {
    try {
      item->Click();
    } catch (const std::exception& erro) {
      HandleException(erro);
    }
  });
  ItemChanged(item);
}

void TPopupMenu::Remove(TMenuItem* item) {
  const int indice = IndexOf(item);
  if (indice < 0) return;
  delete FNativo->Acao(indice);
  FItems.erase(FItems.begin() + indice);
  item->FMenu = nullptr;
}

int TPopupMenu::IndexOf(const TMenuItem* item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TPopupMenu::ItemChanged(const TMenuItem* item) {
  QAction* acao = FNativo->Acao(IndexOf(item));
  acao->setText(item->Caption());
  acao->setEnabled(item->Enabled());
}

void TPopupMenu::Popup(int X, int Y) {
  DoPopup(this);
  FNativo->Menu.popup(QPoint(X, Y));
}

void TPopupMenu::DoPopup(TObject* Sender) {
  OnPopup(Sender);
}

void TPopupMenu::SetPopupComponent(TControl* controle) {
  if (controle == FPopupComponent) return;
  if (FPopupComponent) RemoveFreeNotification(FPopupComponent);
  FPopupComponent = controle;
  if (FPopupComponent) FreeNotification(FPopupComponent);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}
