// Pop-up menus: a non-visual component with a list of items, opened at a screen position by
// the control that names it (TControl::SetPopupMenu) or by code.
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/Events.h"

#include <QString>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class TControl;
class TPopupMenu;

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  QString Caption() const;
  void SetCaption(const QString& valor);
  // A disabled item is shown greyed and cannot be chosen.
  bool Enabled() const;
  void SetEnabled(bool valor);

  TNotifyEvent OnClick;
  // Fires OnClick with the item as sender, as a choice of the item in its menu does.
  virtual void Click();

  // The Qt action that stands for the item in its menu.
  QAction* Action() const { return FAction.get(); }
  TPopupMenu* Menu() const { return FMenu; }

private:
  friend class TPopupMenu;
  std::unique_ptr<QAction> FAction;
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

  // Fires OnPopup, then opens the menu at screen position X, Y and returns at once; a chosen
  // item fires its OnClick from the host's event loop.
  virtual void Popup(int X, int Y);
  // Raised with the menu as sender just before it opens: the place to enable or disable items
  // for the state of the moment.
  TNotifyEvent OnPopup;
  // The control whose right click opened the menu last, or null.
  TControl* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TControl* controle);

  QMenu* Menu() const { return FMenu.get(); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void DoPopup(TObject* Sender);

private:
  std::unique_ptr<QMenu> FMenu;
  std::vector<TMenuItem*> FItems;
  TControl* FPopupComponent = nullptr;
};
