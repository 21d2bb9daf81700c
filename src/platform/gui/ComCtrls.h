// The page control: a tabbed container that shows one of its pages at a time, tabs along
// the top. Pages are controls of their own, owned like any other; a page placed in a page
// control becomes its tab, and leaves it when freed.
#pragma once

#include "platform/core/Events.h"
#include "platform/gui/Controls.h"

class QTabWidget;
class TPageControl;

class TTabSheet : public TControl {
  Q_OBJECT

public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return FPageControl; }
  // Moves the page to the end of that page control's tabs; null takes it out.
  void SetPageControl(TPageControl* controle);
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& valor);
  // The page's place among its page control's tabs, -1 outside one.
  int PageIndex() const;

private:
  TPageControl* FPageControl = nullptr;
  QString FCaption;
};

class TPageControl : public TControl {
  Q_OBJECT

public:
  explicit TPageControl(TComponent* AOwner, QWidget* AParent = nullptr);
  ~TPageControl() override;

  int PageCount() const;
  TTabSheet* Pages(int indice) const;
  TTabSheet* ActivePage() const;
  void SetActivePage(TTabSheet* pagina);
  int ActivePageIndex() const;
  void SetActivePageIndex(int indice);

  // Runs after the user or code has shown another page.
  TNotifyEvent OnChange;

  QTabWidget* Tabs() const { return FTabs; }

protected:
  void resizeEvent(QResizeEvent* evento) override;

private:
  friend class TTabSheet;

  QTabWidget* FTabs = nullptr;  // a child widget: Qt frees it with the control
};
