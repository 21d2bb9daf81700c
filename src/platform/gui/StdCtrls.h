// Edit boxes and memos: a control around the platform's line or plain-text editor, with the key,
// change and focus hooks that data-aware descendants build on.
#pragma once

#include "platform/core/Events.h"
#include "platform/gui/Controls.h"
#include "platform/gui/StdCtrlsPeer.h"

#include <cstdint>

// Control characters that KeyPress sees for editing keys.
constexpr char16_t chBackspace = 0x08;
constexpr char16_t chReturn = 0x0D;
constexpr char16_t chPaste = 0x16;  // Ctrl+V
constexpr char16_t chCut = 0x18;    // Ctrl+X
constexpr char16_t chEscape = 0x1B;

class TCustomEdit : public TControl {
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
  void SelectAll();
  // True once the text has changed since the last SetText or SetModified(false).
  bool Modified() const { return FModified; }
  void SetModified(bool valor) { FModified = valor; }
  bool MultiLine() const { return FMultiLine; }
  // Whether the box holds the keyboard focus.
  bool Focused() const;
  // Gives the box the keyboard focus.
  void SetFocus();
  // True while SetText is changing the text (rather than the user).
  bool SettingText() const { return FSettingText; }

  // Besides every control's: Color.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;

  bool PeerKeyDown(std::uint16_t& Key, TShiftState Shift) noexcept override;
  void PeerKeyPress(char16_t& Key) noexcept override;
  void PeerChanged() noexcept override;

  TNotifyEvent OnChange;

protected:
  TCursor DefaultCursor() const override { return crIBeam; }
  // For multi-line boxes (memos).
  TCustomEdit(TComponent* AOwner, TControl* AParent, bool AMultiLine);

  std::unique_ptr<IControlPeer> CreatePeer(IWinControlPeer& Parent) override;
  void ApplyState() override;
  void PeerGoing() override;
  IEditPeer* EditPeer() const { return static_cast<IEditPeer*>(Peer()); }  // made by CreatePeer

  // Every key that has a virtual-key code (VK_*, letters and digits), first; setting Key to 0
  // drops the key.
  virtual void KeyDown(std::uint16_t& Key, TShiftState Shift);
  // Keys that type a character, and the editing keys as control characters (chBackspace,
  // chReturn, chPaste, chCut, chEscape), after KeyDown; setting Key to 0 drops it.
  virtual void KeyPress(char16_t& Key);
  // The text changed, by the user or through SetText.
  virtual void Change();

private:
  void EditorChanged();

  String FText;  // the text while there is no peer, and what the last one held
  int FMaxLength = 0;
  bool FMultiLine = false;
  bool FReadOnly = false;
  bool FModified = false;
  bool FSettingText = false;
  bool FApplyingState = false;
};

class TEdit : public TCustomEdit {
public:
  using TCustomEdit::TCustomEdit;
};

// Tab moves the focus on, as in every other box; Return starts a new line.
class TCustomMemo : public TCustomEdit {
public:
  explicit TCustomMemo(TComponent* AOwner, TControl* AParent = nullptr);

  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle valor);

  // Besides every edit box's: ScrollBars (ssNone, ssHorizontal, ssVertical, ssBoth).
  void SetProperty(const String& Name, const TPropertyValue& Value) override;

protected:
  void ApplyState() override;

private:
  TScrollStyle FScrollBars = TScrollStyle::ssNone;
};

class TMemo : public TCustomMemo {
public:
  using TCustomMemo::TCustomMemo;
};
