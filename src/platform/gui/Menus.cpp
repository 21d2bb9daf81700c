/*
 * Keeps a pop-up menu's item list and its native entries in step, position by position. Add and
 * Remove change both lists, a setter on a listed item goes through ItemChanged to its entry, and a
 * choice comes back as an index that PeerItemChosen turns into the item's Click. Menu and items
 * point at each other without owning, so the destructors of both cut the link.
 */
#include "platform/gui/Menus.h"

#include "platform/core/MessageBox.h"
#include "platform/core/SysUtils.h"
#include "platform/gui/MenusPeer.h"

#include <algorithm>

// The native menu and the choices it reports: a chosen entry is its item's click.
struct TPopupMenu::TNativo final : IMenuEvents {
  explicit TNativo(TPopupMenu& Dono) : Menu(Dono), Peer(CreatePopupMenuPeer(*this, Dono)) {}

  // Errors must not travel through the window system's event delivery: a silent refusal stays
  // silent, any other error is reported.
  void PeerItemChosen(int Indice) noexcept override {
    // The choice arrives from the event loop, some time after the menu was shown, so the index and
    // the enabled state are checked again here.
    if (Indice < 0 || Indice >= Menu.Count() || !Menu.Items(Indice)->Enabled()) return;
    try {
      Menu.Items(Indice)->Click();
    } catch (const std::exception& erro) {
      HandleException(erro);
    } catch (...) {
      HandleException(Exception(u"Erro desconhecido"));
    }
  }

  TPopupMenu& Menu;
  std::unique_ptr<IPopupMenuPeer> Peer;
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

TPopupMenu::TPopupMenu(TComponent* AOwner) : TComponent(AOwner), FNativo(std::make_unique<TNativo>(*this)) {}

TPopupMenu::~TPopupMenu() {
  // FNativo is still alive in this body, so Remove can reach the peer; it also clears FMenu in
  // items that outlive the menu.
  DefinirPopupComponent(nullptr, nullptr);
  while (!FItems.empty()) Remove(FItems.back());
}

void TPopupMenu::Add(TMenuItem* item) {
  if (!item || item->FMenu == this) return;
  if (item->FMenu) item->FMenu->Remove(item);
  // Count() is still the new entry's index because FItems grows afterwards: with two items listed,
  // the entry goes in at 2.
  FNativo->Peer->InsertItem(Count(), item->Caption());
  FItems.push_back(item);
  item->FMenu = this;
  ItemChanged(item);
}

void TPopupMenu::Remove(TMenuItem* item) {
  const int indice = IndexOf(item);
  if (indice < 0) return;
  FNativo->Peer->RemoveItem(indice);
  FItems.erase(FItems.begin() + indice);
  item->FMenu = nullptr;
}

int TPopupMenu::IndexOf(const TMenuItem* item) const {
  const auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

void TPopupMenu::ItemChanged(const TMenuItem* item) {
  const int indice = IndexOf(item);
  FNativo->Peer->SetItemCaption(indice, item->Caption());
  FNativo->Peer->SetItemEnabled(indice, item->Enabled());
}

void TPopupMenu::Popup(int X, int Y) {
  // OnPopup runs first, so the captions and states its handler sets are in the entries when they
  // show.
  DoPopup(this);
  FNativo->Peer->Popup(TPoint{X, Y});
}

void TPopupMenu::DoPopup(TObject* Sender) {
  OnPopup(Sender);
}

void TPopupMenu::DefinirPopupComponent(TControl* Controle, TComponent* Componente) {
  if (Controle == FPopupComponent) return;
  // The old component's notification is withdrawn while its pointer is still held.
  if (FPopupComponentComponente) RemoveFreeNotification(FPopupComponentComponente);
  FPopupComponent = Controle;
  FPopupComponentComponente = Componente;
  if (FPopupComponentComponente) FreeNotification(FPopupComponentComponente);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent && AComponent == FPopupComponentComponente) {
    FPopupComponent = nullptr;
    FPopupComponentComponente = nullptr;
  }
}
