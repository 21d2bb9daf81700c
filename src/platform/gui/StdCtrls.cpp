/*
 * Keeps an edit box's text and settings across the life of its native editor. While a peer exists
 * the editor holds the text; PeerGoing saves it to FText and ApplyState hands it to the next peer.
 * Text changes meet in EditorChanged, where two flags tell their source: FApplyingState silences
 * the restoring of a peer, and FSettingText keeps SetText from counting as a user's edit.
 */
#include "platform/gui/StdCtrls.h"

#include "platform/core/Guardas.h"

TCustomEdit::TCustomEdit(TComponent* AOwner, TControl* AParent) : TCustomEdit(AOwner, AParent, false) {
  SetParent(AParent);
}

// The kind that calls this places the box in AParent once it is whole.
TCustomEdit::TCustomEdit(TComponent* AOwner, TControl*, bool AMultiLine)
    : TControl(AOwner, TParentLater{}), FMultiLine(AMultiLine) {}

TCustomEdit::~TCustomEdit() {
  // Neither the editor's changes nor its focus may reach a half-destroyed box.
  DestroyPeerTree();
}

std::unique_ptr<IControlPeer> TCustomEdit::CreatePeer(IWinControlPeer& Parent) {
  return CreateEditPeer(Parent, *this, FMultiLine);
}

void TCustomEdit::ApplyState() {
  TControl::ApplyState();
  FApplyingState = true;
  // The guard clears the flag even when a peer call below raises; a flag left set would silence
  // every later change.
  TGuardaEscopo fim([this] { FApplyingState = false; });
  EditPeer()->SetMaxLength(FMultiLine ? 0 : FMaxLength);
  EditPeer()->SetReadOnly(FReadOnly);
  if (!FText.IsEmpty()) EditPeer()->SetText(FText);
}

void TCustomEdit::PeerGoing() {
  FText = EditPeer()->Text();
}

String TCustomEdit::Text() const {
  return Peer() ? EditPeer()->Text() : FText;
}

void TCustomEdit::SetText(const String& valor) {
  // Compares with the live editor's text, not FText, which may be stale while a peer exists. Equal
  // text leaves Modified as it was.
  if (valor == Text()) return;
  FSettingText = true;
  TGuardaEscopo restaurar([this] { FSettingText = false; });
  FText = valor;
  // Change runs once either way: the peer answers a differing text with PeerChanged, and without a
  // peer EditorChanged is called here.
  if (Peer())
    EditPeer()->SetText(valor);
  else
    EditorChanged();
  // Cleared last, so earlier typing and whatever an OnChange handler did to the flag are both
  // forgotten.
  FModified = false;
}

void TCustomEdit::SetMaxLength(int valor) {
  FMaxLength = valor < 0 ? 0 : valor;
  if (Peer() && !FMultiLine) EditPeer()->SetMaxLength(FMaxLength);
}

void TCustomEdit::SetReadOnly(bool valor) {
  FReadOnly = valor;
  if (Peer()) EditPeer()->SetReadOnly(valor);
}

void TCustomEdit::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"Color") return SetColor(DescribedColor(Value));
  TControl::SetProperty(Name, Value);
}

void TCustomEdit::SelectAll() {
  if (Peer()) EditPeer()->SelectAll();
}

bool TCustomEdit::Focused() const {
  return Peer() && EditPeer()->Focused();
}

void TCustomEdit::SetFocus() {
  if (Peer()) EditPeer()->SetFocus();
}

void TCustomEdit::KeyDown(std::uint16_t&, TShiftState) {}

void TCustomEdit::KeyPress(char16_t&) {}

void TCustomEdit::Change() {
  OnChange(this);
}

// A failing hook drops the key.
bool TCustomEdit::PeerKeyDown(std::uint16_t& Key, TShiftState Shift) noexcept {
  // False means the key is consumed, either because the hook failed or because it set Key to 0.
  return Guard([&] { KeyDown(Key, Shift); }) && Key != 0;
}

void TCustomEdit::PeerKeyPress(char16_t& Key) noexcept {
  if (!Guard([&] { KeyPress(Key); })) Key = 0;
}

void TCustomEdit::PeerChanged() noexcept {
  if (!FApplyingState) EditorChanged();
}

void TCustomEdit::EditorChanged() {
  if (!FSettingText) FModified = true;
  Guard([this] { Change(); });
}

TCustomMemo::TCustomMemo(TComponent* AOwner, TControl* AParent) : TCustomEdit(AOwner, AParent, true) {
  // The parent is set here and not in the base constructor, where virtual calls would still
  // resolve to TCustomEdit and miss this class's ApplyState.
  SetParent(AParent);
}

namespace {

constexpr TIdentValue<TScrollStyle> EstilosDeRolagem[] = {{u"ssNone", TScrollStyle::ssNone},
                                                          {u"ssHorizontal", TScrollStyle::ssHorizontal},
                                                          {u"ssVertical", TScrollStyle::ssVertical},
                                                          {u"ssBoth", TScrollStyle::ssBoth}};

}  // namespace

void TCustomMemo::ApplyState() {
  TCustomEdit::ApplyState();
  EditPeer()->SetScrollBars(FScrollBars);
}

void TCustomMemo::SetScrollBars(TScrollStyle valor) {
  FScrollBars = valor;
  if (Peer()) EditPeer()->SetScrollBars(valor);
}

void TCustomMemo::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"ScrollBars") return SetScrollBars(IdentToValue(Value, EstilosDeRolagem));
  TCustomEdit::SetProperty(Name, Value);
}
