// What the forms ask of the native window system directly: whether a window handle names a live
// window, a round trip that makes earlier window requests take effect before another client (the
// host) looks at the window tree, and the keyboard of a docked form.
#pragma once

#include "platform/gui/FormsPeer.h"

#include <QWidget>
#include <functional>

// The keyboard of a form docked into a window of another program (or of another toolkit in this
// one). The window manager gives the keyboard to top-level windows only, so a docked form takes it
// itself and hands it back, whatever the host does:
//   - a press inside the form gives the form's native window the input focus;
//   - a press on the host's own window, or Tab past the form's last (Shift+Tab past its first)
//     control, gives it back to the window that had it; so does the host hiding or closing the
//     window the form is docked in, which would otherwise leave the keyboard nowhere;
//   - a host may hand the keyboard over with the XEMBED message "focus in" (detail: first, last
//     or current control) and take it back with "focus out"; when Tab leaves the form the host
//     hears "focus next" or "focus prev", sent to the window the form is docked into.
// The form reports its presses, its native events and its window's focus; the rest is heard on a
// connection of the module's own.
class TDockFocus {
public:
  // form's peer owns this object and outlives it; host is the window it is docked into;
  // selectFirst focuses the form's first control (true) or last one, as Tab does.
  TDockFocus(QWidget& form, TNativeHandle host, std::function<void(bool)> selectFirst);
  ~TDockFocus();
  TDockFocus(const TDockFocus&) = delete;
  TDockFocus& operator=(const TDockFocus&) = delete;

  // Whether the form's native window (or one inside it) holds the keyboard.
  bool HasKeyboard() const;
  // Gives the form's native window the keyboard, remembering which window had it.
  void Take();
  // Gives the keyboard back to the window that had it before Take, or else to the host's
  // top-level window, also when the form's window lost it by being hidden. Does nothing when
  // the keyboard is elsewhere by a choice of the user or the host.
  void GiveBack();
  // Tab left the form forward (past its last control) or backward: tells the host and gives
  // the keyboard back.
  void Leave(bool Forward);
  // One event of the form's native window (an xcb event); true when it was an XEMBED focus
  // message, which this handles whole.
  bool NativeEvent(const void* XcbEvent);
  // A "focus in" waits for the form to be the active window; Enter then focuses the control it
  // named, as Tab would.
  bool EntryPending() const { return FEntry >= 0; }
  void Enter();

  // A press anywhere on the screen, and the form's window losing the keyboard: the module's
  // connection reports both.
  void PressedSomewhere();
  void KeyboardLeft(unsigned Window);

private:
  unsigned FormWindow() const;
  bool KeyboardLost() const;
  void ReturnKeyboard();

  QWidget& FForm;
  std::function<void(bool)> FSelectFirst;
  unsigned FHost;
  unsigned FHostTopLevel = 0;  // the host's top-level window: where a press counts as the host's
  unsigned FPrevious = 0;      // the window that had the keyboard before the form took it
  bool FTook = false;          // the form took the keyboard and has not given it back
  int FEntry = -1;             // the control to enter once the form has the keyboard (an XEMBED detail)
};
