#include "platform/gui/ComCtrls.h"

#include "platform/gui/Forms.h"

#include <QTabBar>
#include <QTabWidget>
#include <algorithm>
#include <utility>

TTabSheet::TTabSheet(TComponent* AOwner) : TControl(AOwner) {}

TTabSheet::~TTabSheet() {
  SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* controle) {
  if (FPageControl) {
    const int indice = PageIndex();
    if (indice >= 0) FPageControl->FTabs->removeTab(indice);
    setParent(nullptr);
  }
  FPageControl = controle;
  if (FPageControl) FPageControl->FTabs->addTab(this, FCaption);
}

void TTabSheet::SetCaption(const String& valor) {
  FCaption = valor;
  const int indice = PageIndex();
  if (indice >= 0) FPageControl->FTabs->setTabText(indice, valor);
}

int TTabSheet::PageIndex() const {
  return FPageControl ? FPageControl->FTabs->indexOf(const_cast<TTabSheet*>(this)) : -1;
}

void TTabSheet::SetPageIndex(int Value) {
  const int atual = PageIndex();
  if (atual < 0) return;
  const int destino = std::clamp(Value, 0, FPageControl->PageCount() - 1);
  if (destino != atual) FPageControl->FTabs->tabBar()->moveTab(atual, destino);
}

void TTabSheet::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"Caption") return SetCaption(Value.AsString());
  if (Name == u"PageIndex") return SetPageIndex(Value.AsInteger());
  TControl::SetProperty(Name, Value);
}

void TTabSheet::SetParentComponent(TComponent* Value) {
  auto* paginas = dynamic_cast<TPageControl*>(Value);
  if (!paginas) throw EInvalidOperation(String(u"uma página só pode estar num controle de páginas"));
  SetPageControl(paginas);
}

TPageControl::TPageControl(TControl* AParent) : TPageControl(nullptr, AParent) {}

TPageControl::TPageControl(TComponent* AOwner, TControl* AParent)
    : TControl(AOwner, AParent), FTabs(new QTabWidget(this)) {
  // The tabs are no stop of the tab order: Tab goes from control to control of the pages, and
  // Ctrl+Tab turns the page.
  FTabs->setFocusPolicy(Qt::NoFocus);
  FTabs->tabBar()->setFocusPolicy(Qt::NoFocus);
  connect(FTabs, &QTabWidget::currentChanged, this, [this] {
    try {
      OnChange(this);
    } catch (const std::exception& erro) {
      HandleException(erro);
    }
  });
}

TPageControl::~TPageControl() {
  FTabs->disconnect(this);
  // Pages belong to their owner; they only leave the tabs here.
  while (FTabs->count() > 0)
    if (auto* pagina = dynamic_cast<TTabSheet*>(FTabs->widget(0)))
      pagina->SetPageControl(nullptr);
    else
      FTabs->removeTab(0);
}

int TPageControl::PageCount() const {
  return FTabs->count();
}

TTabSheet* TPageControl::Pages(int indice) const {
  return dynamic_cast<TTabSheet*>(FTabs->widget(indice));
}

TTabSheet* TPageControl::ActivePage() const {
  return dynamic_cast<TTabSheet*>(FTabs->currentWidget());
}

void TPageControl::SetActivePage(TTabSheet* pagina) {
  if (pagina && pagina->PageControl() == this) FTabs->setCurrentWidget(pagina);
}

int TPageControl::ActivePageIndex() const {
  return FTabs->currentIndex();
}

void TPageControl::SetActivePageIndex(int indice) {
  if (IsLoading()) {
    FActivePageIndexPendente = indice;
    return;
  }
  if (indice >= 0 && indice < FTabs->count()) FTabs->setCurrentIndex(indice);
}

void TPageControl::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"ActivePageIndex") return SetActivePageIndex(Value.AsInteger());
  TControl::SetProperty(Name, Value);
}

void TPageControl::Loaded() {
  TControl::Loaded();
  if (FActivePageIndexPendente >= 0) SetActivePageIndex(std::exchange(FActivePageIndexPendente, -1));
}

void TPageControl::UpdateInnerBounds() {
  FTabs->setGeometry(rect());
}
