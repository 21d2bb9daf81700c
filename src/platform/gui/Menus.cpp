#include "platform/gui/Menus.h"

#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"

#include <QAction>
#include <QMenu>
#include <algorithm>

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FAction(std::make_unique<QAction>()) {
  // Errors must not travel through Qt's event delivery: a silent refusal stays silent, any
  // other error is reported.
  QObject::connect(FAction.get(), &QAction::triggered, [this] {
    try {
      Click();
    } catch (const std::exception& erro) {
      HandleException(erro);
    }
  });
}

TMenuItem::~TMenuItem() {
  if (FMenu) FMenu->Remove(this);
}

QString TMenuItem::Caption() const {
  return FAction->text();
}

void TMenuItem::SetCaption(const QString& valor) {
  FAction->setText(valor);
}

bool TMenuItem::Enabled() const {
  return FAction->isEnabled();
}

void TMenuItem::SetEnabled(bool valor) {
  FAction->setEnabled(valor);
}

void TMenuItem::Click() {
  OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FMenu(std::make_unique<QMenu>()) {}

TPopupMenu::~TPopupMenu() {
  SetPopupComponent(nullptr);
  while (!FItems.empty()) Remove(FItems.back());
}

void TPopupMenu::Add(TMenuItem* item) {
  if (!item || item->FMenu == this) return;
  if (item->FMenu) item->FMenu->Remove(item);
  FItems.push_back(item);
  item->FMenu = this;
  FMenu->addAction(item->Action());
}

void TPopupMenu::Remove(TMenuItem* item) {
  auto it = std::find(FItems.begin(), FItems.end(), item);
  if (it == FItems.end()) return;
  FItems.erase(it);
  item->FMenu = nullptr;
  FMenu->removeAction(item->Action());
}

void TPopupMenu::Popup(int X, int Y) {
  DoPopup(this);
  FMenu->popup(QPoint(X, Y));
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
