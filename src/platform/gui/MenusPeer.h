// The native pop-up menu under a portable TPopupMenu: items, their order and captions, the
// popup component and OnClick all stay in Menus.cpp; the peer holds the native entries by
// position. One backend per build defines the factory.
#pragma once

#include "platform/core/Types.h"
#include "platform/core/UnicodeString.h"

#include <memory>

class TPopupMenu;

class IMenuEvents {
public:
  // The user chose the entry at Index. Always from the message loop after Popup has returned,
  // never inside it, so that OnClick runs as it does on every backend: after the menu has closed.
  virtual void PeerItemChosen(int Index) noexcept = 0;

protected:
  ~IMenuEvents() = default;
};

class IPopupMenuPeer {
public:
  virtual ~IPopupMenuPeer() = default;
  // A new entry at Index (0 to the entry count), enabled.
  virtual void InsertItem(int Index, const String& Caption) = 0;
  virtual void RemoveItem(int Index) = 0;
  virtual void SetItemCaption(int Index, const String& Caption) = 0;
  // A disabled entry is shown greyed and cannot be chosen.
  virtual void SetItemEnabled(int Index, bool Enabled) = 0;
  // Opens the menu at a screen point. Qt returns at once; Win32 returns when the menu has closed
  // and posts the choice (PostCall), so that PeerItemChosen comes from the loop in both. A change
  // of the entries drops a choice that has not arrived yet.
  virtual void Popup(TPoint Screen) = 0;
};

// Menu is the component the peer shows (the Qt menu names it for tools and tests); Events hears
// the choices. Both outlive the peer.
std::unique_ptr<IPopupMenuPeer> CreatePopupMenuPeer(IMenuEvents& Events, const TPopupMenu& Menu);
