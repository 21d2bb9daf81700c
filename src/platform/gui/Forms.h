// Forms: top-level, borderless windows that own their controls, scroll their content, obey size
// constraints and can live inside a native window of another program (docking). Also the
// process's windowing, which the first form starts when the host has none, and the message box
// that replaces the default one once a form exists.
#pragma once

#include "keld/KELDInterface.h"
#include "platform/core/Events.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Types.h"
#include "platform/gui/Controls.h"
#include "platform/gui/FormsPeer.h"

#include <functional>
#include <memory>
#include <vector>

class TForm;

// The vertical-scroll message and the scroll requests it carries.
constexpr unsigned WM_VSCROLL = 0x0115;
enum TScrollCode : int {
  SB_LINEUP = 0,
  SB_LINEDOWN = 1,
  SB_PAGEUP = 2,
  SB_PAGEDOWN = 3,
  SB_TOP = 6,
  SB_BOTTOM = 7,
};

// How a form fills its container: alNone keeps its bounds, alClient takes the container's
// whole area (the desktop work area, or the host window once docked).
enum class TAlign { alNone, alClient };

// Minimum and maximum width and height of a control; 0 means no limit. A maximum below the
// minimum lowers the minimum to it, a minimum above the maximum raises the maximum. Negative
// values are refused. OnChange runs after every change.
class TSizeConstraints {
public:
  int MaxWidth() const { return FMaxWidth; }
  int MaxHeight() const { return FMaxHeight; }
  int MinWidth() const { return FMinWidth; }
  int MinHeight() const { return FMinHeight; }
  void SetMaxWidth(int valor);
  void SetMaxHeight(int valor);
  // Both maxima at once, with one OnChange; a negative one refuses both, changing nothing.
  void SetMaxSize(int largura, int altura);
  void SetMinWidth(int valor);
  void SetMinHeight(int valor);

  // The size limited to the constraints.
  TSize Bound(TSize tamanho) const;

  std::function<void()> OnChange;

private:
  void Changed() const;

  int FMaxWidth = 0;
  int FMaxHeight = 0;
  int FMinWidth = 0;
  int FMinHeight = 0;
};

// Sender, shift state, wheel delta (120 a notch, positive away from the user), the pointer's
// position on the screen, and whether the event handled the wheel.
using TMouseWheelEvent = TBoundEvent<TObject*, TShiftState, int, TPoint, bool&>;

// One of a form's scroll bars, in pixels of the form's content.
class TControlScrollBar {
public:
  // The first pixel of the content that the form shows, from 0 to Range() - PageSize().
  int Position() const;
  // Scrolls the content; the position is kept within 0 to Range() - PageSize().
  void SetPosition(int Value);
  // The extent of the content along the bar, never less than the visible part.
  int Range() const;
  // The extent of the visible part: one page.
  int PageSize() const;
  // One line: how far SB_LINEUP and SB_LINEDOWN move.
  int Increment() const;

private:
  friend class TForm;
  TControlScrollBar(TForm& Form, bool Vertical) : FForm(Form), FVertical(Vertical) {}
  TScrollBarInfo Info() const;

  TForm& FForm;  // the form this bar is a member of
  bool FVertical;
};

class TForm : public TControl {
public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  String Caption() const { return FCaption; }
  void SetCaption(const String& valor);
  // Shows and hides the form's window.
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientSize(int AWidth, int AHeight) { SetBounds(Left(), Top(), AWidth, AHeight); }

  // Moves and sizes the form within the size constraints.
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  TSizeConstraints& Constraints() { return FConstraints; }
  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign valor);

  // With AutoScroll on, scroll bars appear whenever the controls reach beyond the form.
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool valor);
  // Besides every control's: AutoScroll.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;
  TControlScrollBar& VertScrollBar() { return FVertScrollBar; }
  TControlScrollBar& HorzScrollBar() { return FHorzScrollBar; }
  // Handles one vertical-scroll request: a line is 8 pixels, a page the visible height.
  virtual void WMVScroll(int ScrollCode);

  // The native window that contains the form's window, 0 when the form is a window of its own.
  KELDHandle ParentWindow() const { return FParentWindow; }
  // Makes Handle (0: none) the parent of the form's native window, creating that window first;
  // an aligned form is placed again. Raises EInvalidOperation, changing nothing, when Handle
  // names no window. Survives a parent window that has died meanwhile.
  void SetParentWindow(KELDHandle Handle);
  // Docks the form into the host window: position 0, 0, aligned to fill (up to the size
  // constraints), re-parented and shown. Docking again moves the form into the new window.
  void DockIntoWindow(KELDHandle Handle);

  // The control inside the form that has, or last had, the keyboard focus, or null.
  TControl* ActiveControl() const;
  // The controls that Tab visits inside the form, in order.
  std::vector<TControl*> TabStops() const;
  // Focuses the first widget in tab order (the last one when Forward is false).
  void SelectFirst(bool Forward = true);
  // Whether the form's native window holds the keyboard of the window system.
  bool HasKeyboard() const;

  // Runs OnMouseWheel, if assigned, and returns whether it handled the wheel.
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void PeerScroll(bool Vertical, int ScrollCode, int TrackPosition) noexcept override;
  TMouseWheelEvent OnMouseWheel;
  // Fired once the form is fully built (made through Construct) and before it is freed.
  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

protected:
  // Reads one level of the form's stored description; each form class reads its own in its
  // constructor. Build makes the components and controls, by hand or by reading a description
  // (ReadComponents); controls inside the form that have no owner then become the form's, and
  // every component made meanwhile gets Loaded(), where the names it was given are resolved.
  void ReadDescription(const std::function<void()>& Build);
  void AfterConstruction() override;
  void BeforeDestruction() override;
  void ApplyState() override;

private:
  friend class TControlScrollBar;

  IFormPeer& FormPeer() const;
  void ApplyBounds(TRect limites);
  void Realign();
  void AdoptControls(TControl& Container);
  static void ValidateHostWindow(KELDHandle Handle);

  TSizeConstraints FConstraints;
  TAlign FAlign = TAlign::alNone;
  bool FAutoScroll = false;
  String FCaption;
  TControlScrollBar FVertScrollBar{*this, true};
  TControlScrollBar FHorzScrollBar{*this, false};
  KELDHandle FParentWindow = 0;
};

// Installs the on-screen message box (ShowScreenMessageBox) unless a hook of someone else's is in
// place: the library's start-up, so that messages reach the user before any view exists.
void InitializeForms();
// Starts the process's windowing when the host runs none, and installs the on-screen message box
// as InitializeForms does. Every form calls it before it is built. Raises EInvalidOperation when
// the host's own windowing cannot show windows.
void EnsureApplication();
// Ends the windowing if EnsureApplication started it, and puts the default message box back.
// Called when the library shuts down, after every form is gone.
void FinalizeForms();
// A modal message box (an icon for the kind of message and one OK button) whenever the process
// shows windows (the host's own application or the one the first view started) and this is
// their thread; standard error otherwise.
void ShowScreenMessageBox(const String& Text, TMsgDlgType Type);
