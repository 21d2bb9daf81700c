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
  String Caption() const { return FCaption; }
  void SetCaption(const String& valor);
  // The page's place among its page control's tabs, -1 outside one. Setting it moves the page
  // there (clamped to the tabs there are); outside a page control it does nothing.
  int PageIndex() const;
  void SetPageIndex(int Value);

  // Besides every control's: Caption and PageIndex.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;
  // A stored description puts a page in its page control.
  void SetParentComponent(TComponent* Value) override;

private:
  TPageControl* FPageControl = nullptr;
  String FCaption;
};

class TPageControl : public TControl {
  Q_OBJECT

public:
  explicit TPageControl(TComponent* AOwner, TControl* AParent = nullptr);
  // Without an owner yet: a form reading its description adopts it.
  explicit TPageControl(TControl* AParent);
  ~TPageControl() override;

  int PageCount() const;
  // The page at indice; null when there is none.
  TTabSheet* Pages(int indice) const;
  TTabSheet* ActivePage() const;
  void SetActivePage(TTabSheet* pagina);
  int ActivePageIndex() const;
  // While a stored description is read the pages may not exist yet: the page is shown once the
  // control is loaded. An index without a page changes nothing.
  void SetActivePageIndex(int indice);

  // Besides every control's: ActivePageIndex.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;

  // Runs after the user or code has shown another page.
  TNotifyEvent OnChange;

protected:
  void UpdateInnerBounds() override;
  void Loaded() override;

private:
  friend class TTabSheet;

  QTabWidget* FTabs = nullptr;        // a child widget: Qt frees it with the control
  int FActivePageIndexPendente = -1;  // from the stored description, until Loaded()
};
