// The page control: a tabbed container that shows one of its pages at a time, tabs along
// the top. Pages are controls of their own, owned like any other; a page placed in a page
// control becomes its tab, and leaves it when freed.
#pragma once

#include "platform/core/Events.h"
#include "platform/gui/ComCtrlsPeer.h"
#include "platform/gui/Controls.h"

#include <vector>

class TPageControl;

class TTabSheet : public TControl {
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
  friend class TPageControl;

  TPageControl* FPageControl = nullptr;
  String FCaption;
};

class TPageControl : public TControl {
public:
  explicit TPageControl(TComponent* AOwner, TControl* AParent = nullptr);
  // Without an owner yet: a form reading its description adopts it.
  explicit TPageControl(TControl* AParent);
  ~TPageControl() override;

  int PageCount() const { return int(FPages.size()); }
  // The page at indice; null when there is none.
  TTabSheet* Pages(int indice) const;
  TTabSheet* ActivePage() const { return Pages(FActivePageIndex); }
  void SetActivePage(TTabSheet* pagina);
  int ActivePageIndex() const { return FActivePageIndex; }
  // While a stored description is read the pages may not exist yet: the page is shown once the
  // control is loaded. An index without a page changes nothing.
  void SetActivePageIndex(int indice);

  // Besides every control's: ActivePageIndex.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;

  void PeerPageChanged(int Index) noexcept override;

  // Runs after the user or code has shown another page.
  TNotifyEvent OnChange;

protected:
  std::unique_ptr<IControlPeer> CreatePeer(IWinControlPeer& Parent) override;
  void CreateChildPeers() override;
  void Loaded() override;

private:
  friend class TTabSheet;

  IPageControlPeer* PagesPeer() const { return static_cast<IPageControlPeer*>(Peer()); }  // made by CreatePeer
  void AddPage(TTabSheet& Pagina);
  void RemovePage(TTabSheet& Pagina);
  void ShowPage(TTabSheet& Pagina);
  void ActivePageChanged(int Indice);

  std::vector<TTabSheet*> FPages;  // not owned: their owner frees them
  int FActivePageIndex = -1;
  int FActivePageIndexPendente = -1;  // from the stored description, until Loaded()
};
