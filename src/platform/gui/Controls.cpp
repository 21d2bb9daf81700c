#include "platform/gui/Controls.h"

#include "platform/gui/Menus.h"

#include <QContextMenuEvent>

TControl::TControl(TComponent* AOwner, QWidget* AParent)
    : QWidget(ParentFor(AParent)), TComponent(AOwner) {}

TControl::~TControl() {
  // Owned components may be widgets of ours: free them while this is still a whole control.
  Destroying();
  DestroyComponents();
}

void TControl::SetName(const QString& nome) {
  TComponent::SetName(nome);
  setObjectName(nome);
}

void TControl::SetParent(QWidget* AParent) {
  const bool visivel = !isHidden();
  setParent(ParentFor(AParent));
  if (visivel) show();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  setGeometry(ALeft, ATop, AWidth, AHeight);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == FPopupMenu) return;
  if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
  FPopupMenu = menu;
  if (FPopupMenu) FreeNotification(FPopupMenu);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::contextMenuEvent(QContextMenuEvent* evento) {
  if (!FPopupMenu) {
    QWidget::contextMenuEvent(evento);
    return;
  }
  FPopupMenu->SetPopupComponent(this);
  FPopupMenu->Popup(evento->globalPos().x(), evento->globalPos().y());
  evento->accept();
}

QWidget* TControl::ParentFor(QWidget* AParent) {
  auto* controle = dynamic_cast<TControl*>(AParent);
  return controle ? controle->ChildParent() : AParent;
}
