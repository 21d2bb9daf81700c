// Forms: top-level, borderless windows that own their controls, scroll their content, obey size
// constraints and can live inside a native window of another program (docking). Also the
// process's windowing, which the first form starts when the host has none, and the message box
// that replaces the default one once a form exists.
#pragma once

#include "platform/core/Events.h"
#include "platform/core/MessageBox.h"
#include "platform/core/Types.h"
#include "platform/gui/Controls.h"

#include <functional>
#include <memory>
#include <vector>

class QScrollArea;
class QScrollBar;
class QWheelEvent;
class QWindow;
class TDockFocus;
class TScrollingClient;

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
  explicit TControlScrollBar(QScrollBar* Bar) : FBar(Bar) {}

  QScrollBar* FBar;  // the form's scroll area's: it goes with the form
};

class TForm : public TControl {
  Q_OBJECT

public:
  explicit TForm(TComponent* AOwner);
  ~TForm() override;

  String Caption() const;
  void SetCaption(const String& valor);
  // The form's background, wherever no control covers it.
  void SetColor(TColor cor);
  int ClientWidth() const { return width(); }
  int ClientHeight() const { return height(); }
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
  virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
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
  void Resize() override;
  // Controls placed on the form go onto its scrolled content.
  QWidget* ChildParent() override;

  // The form is still a Qt widget: its wheel, docking and focus events.
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  // Tab past the last control of a docked form (Shift+Tab past the first) leaves it for the host.
  bool focusNextPrevChild(bool next) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  void wheelEvent(QWheelEvent* evento) override;

private:
  friend class TScrollingClient;

  void ApplyBounds(TRect limites);
  void Realign();
  void UpdateScrollRange();
  void HandleWheel(QWheelEvent* evento);
  void ReleaseNativeWindow();
  void AdoptControls();
  static void ValidateHostWindow(KELDHandle Handle);

  TSizeConstraints FConstraints;
  TAlign FAlign = TAlign::alNone;
  bool FAutoScroll = false;
  QScrollArea* FScrollBox = nullptr;  // a child widget: Qt frees it with the form
  TScrollingClient* FClient = nullptr;
  TControlScrollBar FVertScrollBar{nullptr};
  TControlScrollBar FHorzScrollBar{nullptr};
  KELDHandle FParentWindow = 0;
  std::unique_ptr<QWindow> FHostWindow;    // Qt's stand-in for the foreign parent window
  std::unique_ptr<TDockFocus> FDockFocus;  // the keyboard while docked
};

// Installs the on-screen message box (ShowScreenMessageBox) unless a hook of someone else's is in
// place: the library's start-up, so that messages reach the user before any view exists.
void InitializeForms();
// Starts the process's windowing (the Qt application) when the host runs none, and installs the
// on-screen message box as InitializeForms does. Every form calls it before it is built.
// Raises EInvalidOperation when the host runs a Qt application without widgets.
void EnsureApplication();
// Ends the windowing if EnsureApplication started it, and puts the default message box back.
// Called when the library shuts down, after every form is gone.
void FinalizeForms();
// A modal message box (an icon for the kind of message and one OK button) whenever the process
// shows windows (the host's own application or the one the first view started) and this is
// their thread; standard error otherwise.
void ShowScreenMessageBox(const String& Text, TMsgDlgType Type);
