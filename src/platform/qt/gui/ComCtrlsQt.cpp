// The Qt peer of page controls: a widget holding a QTabWidget that fills it; pages go in through
// insertTab.
#include "platform/gui/ComCtrlsPeer.h"
#include "platform/qt/gui/ControlsQt.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

class TQtPageControlPeer : public TQtWinPeer<IPageControlPeer> {
public:
  TQtPageControlPeer(QWidget* Pai, IControlEvents& Events)
      : TQtWinPeer(new TQtControlWidget(Pai, Events, false)), FTabs(new QTabWidget(FWidget)) {
    FWidget->SetInner(FTabs);
    // The tabs are no stop of the tab order: Tab goes from control to control of the pages, and
    // Ctrl+Tab turns the page.
    FTabs->setFocusPolicy(Qt::NoFocus);
    FTabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    QObject::connect(FTabs, &QTabWidget::currentChanged, FWidget, [this](int Indice) {
      if (IControlEvents* eventos = FWidget->Events()) eventos->PeerPageChanged(Indice);
    });
  }

  ~TQtPageControlPeer() override { FTabs->disconnect(FWidget); }

  void InsertPage(int Index, IWinControlPeer& Page, const String& Caption) override {
    FTabs->insertTab(Index, dynamic_cast<IQtPeer&>(Page).Widget(), Caption);
  }
  void RemovePage(int Index) override { FTabs->removeTab(Index); }
  void MovePage(int From, int To) override { FTabs->tabBar()->moveTab(From, To); }
  void SetPageCaption(int Index, const String& Caption) override { FTabs->setTabText(Index, Caption); }
  void SetActivePage(int Index) override { FTabs->setCurrentIndex(Index); }

private:
  QTabWidget* FTabs;  // a child widget: Qt frees it with the control's widget
};

}  // namespace

std::unique_ptr<IPageControlPeer> CreatePageControlPeer(IWinControlPeer& Parent, IControlEvents& Events) {
  return std::make_unique<TQtPageControlPeer>(QtChildParent(Parent), Events);
}
