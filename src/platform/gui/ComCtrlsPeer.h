// The native tab control under a portable TPageControl; its pages are TTabSheets, plain
// containers (CreateContainerPeer) made with the page control's peer as parent. The portable side
// keeps the pages' order and captions; the peer places the pages in its display area, shows only
// the current one, and reports every change of it (PeerPageChanged).
#pragma once

#include "platform/gui/ControlsPeer.h"

class IPageControlPeer : public IWinControlPeer {
public:
  // Page: a container peer whose parent is this peer.
  virtual void InsertPage(int Index, IWinControlPeer& Page, const String& Caption) = 0;
  virtual void RemovePage(int Index) = 0;
  virtual void MovePage(int From, int To) = 0;
  virtual void SetPageCaption(int Index, const String& Caption) = 0;
  virtual void SetActivePage(int Index) = 0;
};

// The tabs are no stop of the tab order: Tab goes from control to control of the pages.
std::unique_ptr<IPageControlPeer> CreatePageControlPeer(IWinControlPeer& Parent, IControlEvents& Events);
