#include "platform/gui/ComCtrls.h"

#include "platform/gui/Forms.h"

#include <QTabBar>
#include <QTabWidget>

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

void TTabSheet::SetCaption(const QString& valor) {
  FCaption = valor;
  const int indice = PageIndex();
  if (indice >= 0) FPageControl->FTabs->setTabText(indice, valor);
}

int TTabSheet::PageIndex() const {
  return FPageControl ? FPageControl->FTabs->indexOf(const_cast<TTabSheet*>(this)) : -1;
}

TPageControl::TPageControl(QWidget* AParent) : TPageControl(nullptr, AParent) {}

TPageControl::TPageControl(TComponent* AOwner, QWidget* AParent)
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
  if (indice >= 0 && indice < FTabs->count()) FTabs->setCurrentIndex(indice);
}

int TPageControl::addTab(QWidget* pagina, const QString& titulo) {
  if (auto* folha = dynamic_cast<TTabSheet*>(pagina)) {
    folha->SetCaption(titulo);
    folha->SetPageControl(this);
    return folha->PageIndex();
  }
  return FTabs->addTab(pagina, titulo);
}

int TPageControl::indexOf(const QWidget* pagina) const {
  return FTabs->indexOf(pagina);
}

QWidget* TPageControl::widget(int indice) const {
  return FTabs->widget(indice);
}

QString TPageControl::tabText(int indice) const {
  return FTabs->tabText(indice);
}

void TPageControl::setTabText(int indice, const QString& titulo) {
  if (auto* folha = Pages(indice))
    folha->SetCaption(titulo);
  else
    FTabs->setTabText(indice, titulo);
}

void TPageControl::UpdateInnerBounds() {
  FTabs->setGeometry(rect());
}
