/*
 * Keeps the ownership tree and the two-sided free-notification links between components, and
 * resolves names through a process-wide list of resolvers. An owner holds raw pointers to its
 * children and deletes them with itself; a child deleted on its own takes itself out of its
 * owner's list. Free-notification links are recorded on both sides, so whichever component goes
 * first can reach the other.
 */
#include "platform/core/Classes.h"

#include "platform/core/ComponentReader.h"

#include <algorithm>

namespace {

bool Remover(std::vector<TComponent*>& lista, TComponent* item) {
  auto it = std::find(lista.begin(), lista.end(), item);
  if (it == lista.end()) return false;
  lista.erase(it);
  return true;
}

std::vector<TFindGlobalComponent>& Resolvers() {
  static std::vector<TFindGlobalComponent> resolvers;
  return resolvers;
}

}  // namespace

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  // The whole subtree is marked before any link is cut, so handlers run by the next steps already
  // see IsDestroying. When the owner is the one deleting, FOwner is already null and the last step
  // is skipped.
  Destroying();
  UnlinkFreeNotifications();
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::FindComponent(const String& nome) const {
  // Unnamed components hold an empty name, which an empty search would otherwise match.
  if (nome.IsEmpty()) return nullptr;
  for (TComponent* c : FComponents)
    if (c->FName.Compare(nome, CaseInsensitive) == 0) return c;
  return nullptr;
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(AComponent);
    // Records the link on the other side; the recursion ends when the call comes back here and
    // finds AComponent already listed.
    AComponent->FreeNotification(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (Remover(FFreeNotifies, AComponent)) AComponent->RemoveFreeNotification(this);
}

void TComponent::InsertComponent(TComponent* AComponent) {
  Insert(AComponent);
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  Notification(AComponent, TOperation::opRemove);
  Remove(AComponent);
}

void TComponent::EndLoading() {
  FComponentState &= ~csLoading;
  Loaded();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent) Remover(FFreeNotifies, AComponent);
}

void TComponent::Loaded() {}

void TComponent::SetProperty(const String& Name, const TPropertyValue& Value) {
  throw EReadError(String(u"propriedade desconhecida"));
}

void TComponent::SetParentComponent(TComponent* Value) {}

void TComponent::Destroying() {
  if (FComponentState & csDestroying) return;
  FComponentState |= csDestroying;
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* ultimo = FComponents.back();
    // Detached first, so the child's destructor finds no owner and does not call RemoveComponent
    // on the list being emptied.
    Remove(ultimo);
    delete ultimo;
  }
}

void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  AComponent->FOwner = nullptr;
  Remover(FComponents, AComponent);
}

// Tells every component that asked for free notification that this one is going away.
void TComponent::UnlinkFreeNotifications() {
  while (!FFreeNotifies.empty()) {
    TComponent* outro = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    Remover(outro->FFreeNotifies, this);
    // Derived destructors have already run, so a handler may compare this pointer but not use it
    // as its derived class.
    outro->Notification(this, TOperation::opRemove);
  }
}

void RegisterFindGlobalComponentProc(TFindGlobalComponent proc) {
  Resolvers().push_back(proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent proc) {
  auto& resolvers = Resolvers();
  auto it = std::find(resolvers.rbegin(), resolvers.rend(), proc);
  // base() lies one element past a reverse iterator, hence the step: removing a from {a, b, a}
  // erases index 2.
  if (it != resolvers.rend()) resolvers.erase(std::next(it).base());
}

TComponent* FindGlobalComponent(const String& Name) {
  const auto resolvers = Resolvers();  // a resolver may unregister itself while asked
  for (auto it = resolvers.rbegin(); it != resolvers.rend(); ++it)
    if (TComponent* c = (*it)(Name)) return c;
  return nullptr;
}

TComponent* FindComponentReference(const String& Reference) {
  const NativeInt ponto = Reference.IndexOf(u'.');
  TComponent* raiz = FindGlobalComponent(ponto < 0 ? Reference : Reference.Left(ponto));
  if (!raiz || ponto < 0) return raiz;
  return raiz->FindComponent(Reference.Mid(ponto + 1));
}
