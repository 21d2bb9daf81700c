#include "platform/gui/Controls.h"

#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"

#include <QContextMenuEvent>
#include <QDynamicPropertyChangeEvent>
#include <utility>

// A control shows its own pointer, the arrow unless it says otherwise, not its parent's: over a
// page of a hand-pointer page control, a picture still shows the arrow.
TControl::TControl(TComponent* AOwner, QWidget* AParent) : QWidget(ParentFor(AParent)), TComponent(AOwner) {
  setCursor(Qt::ArrowCursor);
}

TControl::~TControl() {
  // Owned components may be widgets of ours: free them while this is still a whole control.
  Destroying();
  DestroyComponents();
}

void TControl::SetName(const String& nome) {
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
  UpdateInnerBounds();
}

void TControl::resizeEvent(QResizeEvent* evento) {
  QWidget::resizeEvent(evento);
  UpdateInnerBounds();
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

void TControl::Loaded() {
  TComponent::Loaded();
  ResolvePopupMenu();
  UpdateInnerBounds();
}

bool TControl::event(QEvent* evento) {
  if (evento->type() == QEvent::DynamicPropertyChange) {
    const QByteArray nome = static_cast<QDynamicPropertyChangeEvent*>(evento)->propertyName();
    try {
      PropertyChanged(nome, property(nome.constData()));
    } catch (const std::exception& erro) {
      HandleException(erro);  // errors must not travel through Qt's event delivery
    }
  }
  return QWidget::event(evento);
}

void TControl::PropertyChanged(const QByteArray& Name, const QVariant& Value) {
  if (Name != "popupMenu") return;
  FPopupMenuName = Value.toString();
  if (!ReferencesPending()) ResolvePopupMenu();
}

bool TControl::ReferencesPending() const {
  return !Owner() || IsLoading() || Owner()->IsLoading();
}

void TControl::ReferenceNotFound(const QString& Name, const char* Property) const {
  throw EInvalidOperation(QStringLiteral("%1.%2: o componente '%3' não existe")
                              .arg(this->Name(), QString::fromLatin1(Property), Name));
}

void TControl::ResolvePopupMenu() {
  if (FPopupMenuName.isEmpty()) return;
  const QString nome = std::exchange(FPopupMenuName, QString());
  SetPopupMenu(FindReference<TPopupMenu>(nome, "PopupMenu"));
}

void TControl::contextMenuEvent(QContextMenuEvent* evento) {
  if (!FPopupMenu) {
    QWidget::contextMenuEvent(evento);
    return;
  }
  evento->accept();
  FPopupMenu->SetPopupComponent(this);
  try {
    FPopupMenu->Popup(evento->globalPos().x(), evento->globalPos().y());
  } catch (const std::exception& erro) {
    HandleException(erro);  // from the menu's OnPopup
  }
}

QWidget* TControl::ParentFor(QWidget* AParent) {
  auto* controle = dynamic_cast<TControl*>(AParent);
  return controle ? controle->ChildParent() : AParent;
}
