// The keyboard of a form docked into a window of another program (or of another toolkit in this
// one). The window manager gives the keyboard to top-level windows only, so a docked form takes it
// itself and hands it back, whatever the host does:
//   - a press inside the form gives the form's native window the input focus;
//   - a press on the host's own window, or Tab past the form's last (Shift+Tab past its first)
//     control, gives it back to the window that had it;
//   - a host may hand the keyboard over with the XEMBED message "focus in" (detail: first, last
//     or current control) and take it back with "focus out"; when Tab leaves the form the host
//     hears "focus next" or "focus prev", sent to the window the form is docked into.
#pragma once

#include "keld/KELDInterface.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QWindow>

class TForm;

class TDockFocus : public QObject {
public:
  // form owns this object and outlives it; host is the window it is docked into.
  TDockFocus(TForm& form, KELDHandle host);
  ~TDockFocus() override;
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
  // One native event of the form's window, as Qt hands it to the form; true when it was an
  // XEMBED focus message, which this handles whole.
  bool NativeEvent(const QByteArray& Type, void* Message);

  // A press anywhere on the screen (the watcher of presses reports every one).
  void PressedSomewhere();
  // Window lost the keyboard.
  void KeyboardLeft(unsigned Window);

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  unsigned FormWindow() const;
  void Enter();
  bool KeyboardLost() const;
  void ReturnKeyboard();

  TForm& FForm;
  unsigned FHost;
  unsigned FHostTopLevel;     // the host's top-level window: where a press counts as the host's
  unsigned FPrevious = 0;     // the window that had the keyboard before the form took it
  QPointer<QWindow> FWindow;  // the form's native window, whose presses take the keyboard
  bool FTook = false;         // the form took the keyboard and has not given it back
  int FEntry = -1;            // the control to enter once the form has the keyboard (an XEMBED detail)
};
