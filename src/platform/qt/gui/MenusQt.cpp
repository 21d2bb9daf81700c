// The pop-up menu's peer on Qt: a QMenu with one QAction per entry, opened without waiting, so
// that a choice arrives from the event loop after Popup has returned.
#include "platform/gui/MenusPeer.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace {

// The Qt menu carries the address of its component (the property "TPopupMenu"), so that tools
// and tests can tell which native menu is whose.
class TPopupMenuQt final : public IPopupMenuPeer {
public:
  TPopupMenuQt(IMenuEvents& Events, const TPopupMenu& Menu) : FEvents(Events) {
    FMenu.setProperty("TPopupMenu", QVariant::fromValue(quintptr(&Menu)));
  }

  void InsertItem(int Index, const String& Caption) override {
    auto* acao = new QAction(Caption, &FMenu);
    FMenu.insertAction(Index < FMenu.actions().size() ? Acao(Index) : nullptr, acao);
    QObject::connect(acao, &QAction::triggered,
                     [this, acao] { FEvents.PeerItemChosen(int(FMenu.actions().indexOf(acao))); });
  }
  void RemoveItem(int Index) override { delete Acao(Index); }
  void SetItemCaption(int Index, const String& Caption) override { Acao(Index)->setText(Caption); }
  void SetItemEnabled(int Index, bool Enabled) override { Acao(Index)->setEnabled(Enabled); }
  void Popup(TPoint Screen) override { FMenu.popup(QPoint(Screen.X, Screen.Y)); }

private:
  QAction* Acao(int Indice) const { return FMenu.actions().at(Indice); }

  IMenuEvents& FEvents;
  QMenu FMenu;  // owns the actions
};

}  // namespace

std::unique_ptr<IPopupMenuPeer> CreatePopupMenuPeer(IMenuEvents& Events, const TPopupMenu& Menu) {
  return std::make_unique<TPopupMenuQt>(Events, Menu);
}
