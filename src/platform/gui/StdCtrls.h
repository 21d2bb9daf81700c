// Edit boxes and memos: a control around a Qt line or plain-text editor, with the key, change
// and focus hooks that data-aware descendants build on.
#pragma once

#include "platform/core/Events.h"
#include "platform/gui/Controls.h"

#include <cstdint>

class QLineEdit;
class QPlainTextEdit;

// Control characters that KeyPress sees for editing keys.
constexpr char16_t chBackspace = 0x08;
constexpr char16_t chReturn = 0x0D;
constexpr char16_t chPaste = 0x16;  // Ctrl+V
constexpr char16_t chCut = 0x18;    // Ctrl+X
constexpr char16_t chEscape = 0x1B;

class TCustomEdit : public TControl {
  Q_OBJECT

public:
  explicit TCustomEdit(TComponent* AOwner, TControl* AParent = nullptr);
  ~TCustomEdit() override;

  String Text() const;
  // Replaces the text; Change() runs, with SettingText() true.
  void SetText(const String& valor);
  // The most characters the user may type; 0: no limit. Multi-line boxes take no maximum.
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int valor);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool valor);
  // The box's background.
  void SetColor(TColor Value);
  // The editor draws its text with the Text role only (WindowText would also colour a memo's
  // scroll bar arrows).
  void SetFontColor(TColor Value) override;
  void SelectAll();
  // True once the text has changed since the last SetText or SetModified(false).
  bool Modified() const { return FModified; }
  void SetModified(bool valor) { FModified = valor; }
  bool MultiLine() const { return FMemo != nullptr; }
  // Whether the box holds the keyboard focus.
  bool Focused() const;
  // True while SetText is changing the text (rather than the user).
  bool SettingText() const { return FSettingText; }

  // Besides every control's: Color.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;

  TNotifyEvent OnChange;

protected:
  TCursor DefaultCursor() const override { return crIBeam; }
  // For multi-line boxes (memos).
  TCustomEdit(TComponent* AOwner, TControl* AParent, bool AMultiLine);

  // Every key that has a virtual-key code (VK_*, letters and digits), first; setting Key to 0
  // drops the key.
  virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
  // Keys that type a character, and the editing keys as control characters (chBackspace,
  // chReturn, chPaste, chCut, chEscape), after KeyDown; setting Key to 0 drops it.
  virtual void KeyPress(char16_t& Key);
  // The text changed, by the user or through SetText.
  virtual void Change();
  // The box gained or lost the keyboard focus.
  virtual void DoEnter() {}
  virtual void DoExit() {}

  // The editor fills the box.
  void UpdateInnerBounds() override;

private:
  template <class QBase>
  friend class TEditor;
  friend class TCustomMemo;  // sets its editor's tab handling and scroll bars

  QWidget* EditorWidget() const;
  void EditorChanged();
  void UseBoxCursor();

  QLineEdit* FLinha = nullptr;  // child widgets: Qt frees them with the control
  QPlainTextEdit* FMemo = nullptr;
  int FMaxLength = 0;
  bool FReadOnly = false;
  bool FModified = false;
  bool FSettingText = false;
};

class TEdit : public TCustomEdit {
  Q_OBJECT

public:
  using TCustomEdit::TCustomEdit;
};

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// Tab moves the focus on, as in every other box; Return starts a new line.
class TCustomMemo : public TCustomEdit {
  Q_OBJECT

public:
  explicit TCustomMemo(TComponent* AOwner, TControl* AParent = nullptr);

  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle valor);

  // Besides every edit box's: ScrollBars (ssNone, ssHorizontal, ssVertical, ssBoth).
  void SetProperty(const String& Name, const TPropertyValue& Value) override;

private:
  TScrollStyle FScrollBars = TScrollStyle::ssNone;
};

class TMemo : public TCustomMemo {
  Q_OBJECT

public:
  using TCustomMemo::TCustomMemo;
};
