// The form's peer (a borderless top-level window that scrolls its content and can become a child
// of another program's window) and the process's window system.
//
// What stays portable (Forms.cpp): size constraints, alignment to the work area, the docking
// sequence (validate, 0/0, align, re-parent, show), the scroll position arithmetic of a scroll
// request and the wheel (DoMouseWheel, OnMouseWheel). What the peer does: the native window, its
// scroll bars and content, re-parenting at the window-system level, the keyboard of a docked
// form, and routing input to the events.
#pragma once

#include "platform/gui/ControlsPeer.h"

#include <vector>

// One of the form's scroll bars, in pixels of the content.
struct TScrollBarInfo {
  int Position = 0;
  int Minimum = 0;
  int Maximum = 0;  // the last position: the content's extent less one page
  int PageSize = 0;
  int Increment = 0;
};

class IFormPeer : public IWinControlPeer {
public:
  virtual void SetCaption(const String& Caption) = 0;
  // Scroll bars appear as needed (true) or never (false). The scrollable content is at least the
  // visible area and reaches every visible control.
  virtual void SetAutoScroll(bool AutoScroll) = 0;
  virtual TScrollBarInfo ScrollBar(bool Vertical) const = 0;
  virtual void SetScrollPosition(bool Vertical, int Position) = 0;  // already clamped

  // Makes Parent (0: none) the window-system parent of the form's native window, creating that
  // window first, and keeps the form shown if it was. A parent that died meanwhile is survived:
  // the peer starts over with a new native window. Raises EInvalidOperation when the window
  // system refuses; nothing changes then.
  virtual void SetParentWindow(TNativeHandle Parent) = 0;
  // False once the form's native window is gone (the window that held it died).
  virtual bool NativeWindowAlive() = 0;

  // The control that has, or last had, the keyboard focus inside the form; null when none.
  virtual IControlEvents* ActiveControl() const = 0;
  // The controls that Tab visits inside the form, in order.
  virtual std::vector<IControlEvents*> TabStops() const = 0;
  // Focuses the first control in tab order (the last one when Forward is false), as Tab does.
  virtual void SelectFirst(bool Forward) = 0;
  // Whether the form's native window holds the keyboard of the window system.
  virtual bool HasKeyboard() const = 0;
};

// A borderless top-level window, hidden. Wheel turns over the form, its scroll bars and any child
// that does not use them reach Events.PeerMouseWheel; the content never scrolls by itself on a
// wheel turn.
std::unique_ptr<IFormPeer> CreateFormPeer(IControlEvents& Events);

// ---------------------------------------------------------------------------------------------
// The window system of the process (one definition per backend).

// Idempotent; every form and dialog calls it first. Starts the process's windowing when the host
// runs none; raises EInvalidOperation when the host's own cannot show windows.
void InitializeWindowing();
// Library shut-down, after every form is gone: undoes what InitializeWindowing made.
void FinalizeWindowing();
// True when the process shows windows and this is their thread.
bool WindowingAvailable();
// True when forms can dock into windows of other programs.
bool NativeWindowsSupported();
// True when Handle names an existing window of the window system.
bool NativeWindowExists(TNativeHandle Handle);
// Waits until the window system has carried out every request sent so far (another client, the
// host, may look at the window tree as soon as this returns).
void SyncNativeWindows();
// The primary screen without its task bars.
TRect WorkArea();
// The window system's name for error messages.
String WindowingName();
// The platform's short alert sound (an integer box refusing a letter).
void MessageBeep();
