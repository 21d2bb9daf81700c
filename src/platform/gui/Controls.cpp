#include "platform/gui/Controls.h"

TControl::TControl(TComponent* AOwner, QWidget* AParent) : QWidget(AParent), TComponent(AOwner) {}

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
  setParent(AParent);
  if (visivel) show();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  setGeometry(ALeft, ATop, AWidth, AHeight);
}
