// Pop-up menus: a non-visual component with a list of items, opened at a screen position by
// the control that names it (TControl::SetPopupMenu) or by code.
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/Events.h"
#include "platform/core/UnicodeString.h"

#include <cstddef>
#include <memory>
#include <vector>

class TControl;
class TPopupMenu;

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  String Caption() const { return FCaption; }
  void SetCaption(const String& valor);
  // A disabled item is shown greyed and cannot be chosen.
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool valor);

  TNotifyEvent OnClick;
  // Fires OnClick with the item as sender, as a choice of the item in its menu does.
  virtual void Click();

  // The menu that lists the item, or null.
  TPopupMenu* Menu() const { return FMenu; }

private:
  friend class TPopupMenu;
  String FCaption;
  bool FEnabled = true;
  TPopupMenu* FMenu = nullptr;
};

class TPopupMenu : public TComponent {
public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  // Appends an item; the item keeps its owner, the menu only lists it.
  void Add(TMenuItem* item);
  void Remove(TMenuItem* item);
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int indice) const { return FItems.at(static_cast<std::size_t>(indice)); }
  // The item's place in the menu, -1 when the menu does not list it.
  int IndexOf(const TMenuItem* item) const;

  // Fires OnPopup, then opens the menu at screen position X, Y and returns at once; a chosen
  // item fires its OnClick from the host's event loop.
  virtual void Popup(int X, int Y);
  // Raised with the menu as sender just before it opens: the place to enable or disable items
  // for the state of the moment.
  TNotifyEvent OnPopup;
  // The control whose right click opened the menu last, or null.
  TControl* PopupComponent() const { return FPopupComponent; }
  // A template so that the control becomes the component it is on the caller's side, where its
  // class is complete: the menu needs no more of the control than its name.
  template <class TControle>
  void SetPopupComponent(TControle* controle) {
    DefinirPopupComponent(controle, controle);
  }
  void SetPopupComponent(std::nullptr_t) { DefinirPopupComponent(nullptr, nullptr); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoPopup(TObject* Sender);

private:
  friend class TMenuItem;
  // The menu the window system shows: one entry per item, in the items' order.
  struct TNativo;
  // Shows the item's caption and state in its entry.
  void ItemChanged(const TMenuItem* item);
  // Componente is Controle seen as a component (both null, or the same object).
  void DefinirPopupComponent(TControl* Controle, TComponent* Componente);

  std::unique_ptr<TNativo> FNativo;
  std::vector<TMenuItem*> FItems;
  TControl* FPopupComponent = nullptr;
  TComponent* FPopupComponentComponente = nullptr;  // the same object, for its free notification
};
