// The native single-line edit box and multi-line memo under a portable TCustomEdit.
//
// Key delivery, the same on every backend (the data-aware rules depend on it):
// 1. PeerKeyDown(Key, Shift) for every key press that has a virtual-key code; false: the key is
//    consumed.
// 2. For keys that type a character, and for Backspace, Return, Escape, a paste by key and a cut
//    by key: PeerKeyPress(Char); 0 drops the key.
// 3. Only then the native editor acts on the key.
// 4. PeerChanged after every change of the text, by the user or by SetText.
// The clipboard is the native editor's own business: nothing above the peer reads it.
#pragma once

#include "platform/gui/ControlsPeer.h"

enum class TScrollStyle : std::uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth };

class IEditPeer : public IWinControlPeer {
public:
  virtual String Text() const = 0;
  // Replaces the text (PeerChanged follows when it differs). An edit box without the focus then
  // shows the start of a text too long for it.
  virtual void SetText(const String& Text) = 0;
  // Most characters the user may type or paste; 0: no limit. Memos ignore it.
  virtual void SetMaxLength(int MaxLength) = 0;
  virtual void SetReadOnly(bool ReadOnly) = 0;
  virtual void SelectAll() = 0;
  // Memos only: scroll bars always on or always off; with a horizontal bar lines do not wrap.
  virtual void SetScrollBars(TScrollStyle ScrollBars) = 0;
};

// A memo (MultiLine) moves the focus on with Tab and takes Return as a new line.
std::unique_ptr<IEditPeer> CreateEditPeer(IWinControlPeer& Parent, IControlEvents& Events, bool MultiLine);
