// The peer of a control: the native part a backend makes for one portable control, and the one
// interface through which every peer reports back. Controls.h (TControl) includes it.
//
// Rules every peer follows:
// - The portable control owns its peer (std::unique_ptr) and is the source of truth for its state;
//   a peer mirrors what it is told and is created with the state pushed into it afterwards.
// - A peer deletes only what it created. The portable side frees child controls (and with them
//   their peers) before its own peer, so a native parent never frees a child's native object.
// - Calls into a peer may raise the platform's exceptions (EInvalidOperation, EOutOfResources);
//   calls out of a peer (IControlEvents) are noexcept: the portable side handles every error
//   itself (silent aborts dropped, other errors to the message box), so no exception ever crosses
//   a native frame (Qt's event delivery, a Win32 window procedure).
// - A peer never calls back into the portable side from its constructor or destructor.
// - Everything here runs on the user-interface thread.
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/Types.h"
#include "platform/core/UnicodeString.h"
#include "platform/gui/GraphicsPeer.h"

#include <cstdint>
#include <memory>
#include <vector>

class ICanvasPeer;

// A window of the window system: an X11 window id, an HWND. 0: none.
using TNativeHandle = std::uintptr_t;

// The mouse pointer over a control. crDefault never reaches a peer: the portable side resolves it
// to the kind's own pointer (the I-beam for edit boxes and memos, the arrow elsewhere).
enum TCursor : int { crDefault = 0, crArrow = -2, crIBeam = -4, crHandPoint = -21 };

enum class TMouseButton : std::uint8_t { mbLeft, mbRight, mbMiddle };

// Why the focus moved. Only Mouse, Tab, Backtab and Program count as moving between controls
// (DoEnter/DoExit run); a window losing activation or a menu opening over a box leaves the focus
// where it is.
enum class TFocusReason : std::uint8_t { frMouse, frTab, frBacktab, frProgram, frActiveWindow, frPopup };

// The virtual-key codes that key hooks see (KeyDown); letters and digits are their upper-case
// ASCII codes. Backends translate their own key codes into these.
enum : std::uint16_t {
  VK_BACK = 0x08,
  VK_TAB = 0x09,
  VK_RETURN = 0x0D,
  VK_ESCAPE = 0x1B,
  VK_SPACE = 0x20,
  VK_PRIOR = 0x21,
  VK_NEXT = 0x22,
  VK_END = 0x23,
  VK_HOME = 0x24,
  VK_LEFT = 0x25,
  VK_UP = 0x26,
  VK_RIGHT = 0x27,
  VK_DOWN = 0x28,
  VK_INSERT = 0x2D,
  VK_DELETE = 0x2E,
};

// ---------------------------------------------------------------------------------------------
// Backend -> portable. Implemented once, by TControl; each kind of peer calls the part it serves.
// Points are in the receiving control's client coordinates unless named Screen.

class IControlEvents {
public:
  // Windowless controls: a press (the second press of a double click carries ssDouble).
  virtual void PeerMouseDown(TMouseButton Button, TShiftState Shift, TPoint P) noexcept = 0;
  // A right click or the menu key; false: not handled here, the parent may handle it.
  virtual bool PeerContextPopup(TPoint P, TPoint Screen) noexcept = 0;
  // The native part has taken a new size (a backend may tell it only once the control is first
  // shown).
  virtual void PeerResized() noexcept = 0;
  // Windowless controls: draws the control on Canvas, lent for this call only.
  virtual void PeerPaint(ICanvasPeer& Canvas, const TRect& Dirty) noexcept = 0;

  // Windowed controls.
  virtual void PeerFocusIn(TFocusReason Reason) noexcept = 0;
  virtual void PeerFocusOut(TFocusReason Reason) noexcept = 0;
  // Before the native handling of a key that has a virtual-key code: false consumes it.
  virtual bool PeerKeyDown(std::uint16_t& Key, TShiftState Shift) noexcept = 0;
  // Then the character the key types, or an editing key as its control character (backspace,
  // return, escape, 0x16 for a paste by key, 0x18 for a cut by key); set to 0 to drop the key.
  virtual void PeerKeyPress(char16_t& Key) noexcept = 0;
  // A wheel turn anywhere over a form or its native children; true: handled.
  virtual bool PeerMouseWheel(TShiftState Shift, int WheelDelta, TPoint Screen) noexcept = 0;
  // The native window went without being asked (the window that held it died). The portable
  // side reads back what only the native side holds and never calls the peer again.
  virtual void PeerNativeDestroyed() noexcept = 0;

  // Forms: a native scroll bar that does not scroll by itself asks to (an SB_* code and, for
  // dragging, the position).
  virtual void PeerScroll(bool Vertical, int ScrollCode, int TrackPosition) noexcept = 0;

  // Edit boxes and memos: a change that no key announced (a context-menu paste, a drop), before
  // it happens: false refuses it. A backend whose editor cannot ask first reports the change
  // (PeerChanged) and lets the portable side undo it.
  virtual bool PeerBeforeEdit() noexcept = 0;
  // The text changed, by the user or by SetText.
  virtual void PeerChanged() noexcept = 0;

  // Page controls: the page shown changed (by the user, by SetActivePage, or because a page
  // went); Index is the new page's, -1 when none is left.
  virtual void PeerPageChanged(int Index) noexcept = 0;

protected:
  ~IControlEvents() = default;
};

// ---------------------------------------------------------------------------------------------
// Portable -> backend.

class IControlPeer {
public:
  // Removes the native part.
  virtual ~IControlPeer() = default;

  // In the parent's client coordinates (for a form: the screen, or the host window once docked).
  virtual void SetBounds(const TRect& R) = 0;
  virtual void SetVisible(bool Visible) = 0;
  virtual void SetEnabled(bool Enabled) = 0;
  virtual void SetCursor(TCursor Cursor) = 0;  // resolved, never crDefault
  virtual void SetHint(const String& Hint) = 0;
  // The font, one setting at a time as the control is given them; what is never set follows the
  // parent's font. A positive height is the cell height (character plus internal leading).
  virtual void SetFontName(const String& Name) = 0;
  virtual void SetFontStyle(TFontStyles Style) = 0;
  virtual void SetFontHeight(int Height) = 0;
  virtual void SetFontColor(TColor Color) = 0;
  // The background where the control paints none of its own.
  virtual void SetColor(TColor Color) = 0;
  virtual void Invalidate() = 0;
  virtual TPoint ClientToScreen(TPoint P) const = 0;
  // Device pixels per pixel of the control's screen.
  virtual double DevicePixelRatio() const = 0;
  // For the backend's own tests and tools. No behaviour depends on it.
  virtual void SetName(const String& Name) = 0;
};

class IWinControlPeer : public IControlPeer {
public:
  // The native window; made now if it does not exist yet.
  virtual TNativeHandle Handle() = 0;
  virtual void SetFocus() = 0;
  virtual bool Focused() const = 0;
};

// A windowless control's peer on Parent: no focus; it paints through PeerPaint and hears presses.
// Children are created in creation order, which is their stacking order (later on top).
std::unique_ptr<IControlPeer> CreateGraphicControlPeer(IWinControlPeer& Parent, IControlEvents& Events);

// A plain container (a control that only holds others, a tab sheet).
std::unique_ptr<IWinControlPeer> CreateContainerPeer(IWinControlPeer& Parent, IControlEvents& Events);

// Makes Tab visit the controls in that order, within their common parent.
void ChainTabOrder(const std::vector<IWinControlPeer*>& Stops);
