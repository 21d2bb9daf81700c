/*
 * Holds a control's state in plain fields and copies it into a native peer whenever one exists, so
 * that a control can be set up before it has a peer and can lose and regain one. Setters store the
 * value first and then forward it; SetParent drops the old peer tree, relinks the control and
 * builds a new tree, where AdoptPeer replays the stored state and goes on to the children. Events
 * come back through the Peer methods, which run the overridable handlers inside Guard because they
 * may not throw. Names read from a stored description wait until Loaded can resolve them.
 */
#include "platform/gui/Controls.h"

#include "platform/core/MessageBox.h"
#include "platform/gui/Menus.h"

#include <algorithm>
#include <utility>

namespace {

constexpr TIdentValue<TCursor> Cursores[] = {
    {u"crDefault", crDefault}, {u"crArrow", crArrow}, {u"crIBeam", crIBeam}, {u"crHandPoint", crHandPoint}};
constexpr TIdentValue<TFontCharset> ConjuntosDeCaracteres[] = {{u"ANSI_CHARSET", ANSI_CHARSET},
                                                               {u"DEFAULT_CHARSET", DEFAULT_CHARSET}};
constexpr TIdentValue<TFontStyles> EstilosDeFonte[] = {
    {u"fsBold", fsBold}, {u"fsItalic", fsItalic}, {u"fsUnderline", fsUnderline}, {u"fsStrikeOut", fsStrikeOut}};
constexpr TIdentValue<TColor> Cores[] = {
    {u"clBlack", clBlack},       {u"clMaroon", clMaroon},       {u"clGreen", clGreen},
    {u"clOlive", clOlive},       {u"clNavy", clNavy},           {u"clPurple", clPurple},
    {u"clTeal", clTeal},         {u"clGray", clGray},           {u"clSilver", clSilver},
    {u"clRed", clRed},           {u"clLime", clLime},           {u"clYellow", clYellow},
    {u"clBlue", clBlue},         {u"clFuchsia", clFuchsia},     {u"clAqua", clAqua},
    {u"clWhite", clWhite},       {u"clWindow", clWindow},       {u"clWindowText", clWindowText},
    {u"clBtnFace", clBtnFace},   {u"clBtnText", clBtnText},     {u"clInfoBk", clInfoBk},
    {u"clInfoText", clInfoText}, {u"clHighlight", clHighlight}, {u"clHighlightText", clHighlightText},
};

// Focus that moves because the window was activated or a popup opened does not count as entering
// or leaving a control.
bool EntreControles(TFocusReason Razao) {
  return Razao != TFocusReason::frActiveWindow && Razao != TFocusReason::frPopup;
}

}  // namespace

TColor DescribedColor(const TPropertyValue& Value) {
  if (Value.Kind == TValueKind::vaIdent) return IdentToValue(Value, Cores);
  // Read as 64 bits so that the whole unsigned 32-bit range can be checked: 4294967295 passes,
  // while -1 and 4294967296 raise.
  const std::int64_t cor = Value.AsInt64();
  if (cor < 0 || cor > 0xFFFFFFFF) throw EReadError(String(u"cor fora do intervalo: %1").Arg(cor));
  return TColor(cor);
}

TControl::TControl(TComponent* AOwner, TControl* AParent) : TComponent(AOwner) {
  // During this constructor the virtual CreatePeer is still TControl's own, so the peer made here
  // is a plain container. Kinds with another peer use the TParentLater constructor and call
  // SetParent themselves.
  SetParent(AParent);
}

TControl::TControl(TComponent* AOwner, TParentLater) : TComponent(AOwner) {}

TControl::~TControl() {
  // Owned components may be controls of ours: free them while this is still a whole control.
  Destroying();
  DestroyComponents();
  while (!FControls.empty()) delete FControls.back();  // each unlinks itself
  UnlinkParent();
  // By now virtual calls reach only TControl's versions, so a derived PeerGoing no longer runs
  // from here. A kind that needs it must drop its peer in its own destructor.
  DestroyPeerTree();
}

// Lets code that may throw run inside the noexcept Peer methods, where an escaping exception would
// end the program. Both kinds of failure are reported and give false.
bool TControl::Guard(const std::function<void()>& Action) noexcept {
  try {
    Action();
    return true;
  } catch (const std::exception& erro) {
    HandleException(erro);
  } catch (...) {
    ShowMessageBox(String(u"Erro desconhecido"), TMsgDlgType::mtError);
  }
  return false;
}

void TControl::SetName(const String& nome) {
  TComponent::SetName(nome);
  if (FPeer) FPeer->SetName(nome);
}

IWinControlPeer* TControl::WinPeer() const {
  // Null both when there is no peer and when the peer is not a window, so callers need one test
  // for whether children can be placed in it.
  return dynamic_cast<IWinControlPeer*>(FPeer.get());
}

void TControl::SetParent(TControl* AParent) {
  // The same parent is not always a no-op: if the parent has gained a window peer since and this
  // control has none, the call goes on and makes it.
  if (AParent == FParent && (FPeer || !AParent || !AParent->WinPeer())) return;
  DestroyPeerTree();
  LinkParent(AParent);
  if (AParent && AParent->WinPeer()) CreatePeerTree(*AParent->WinPeer());
}

void TControl::LinkParent(TControl* AParent) {
  if (AParent == FParent) return;
  UnlinkParent();
  FParent = AParent;
  // Added at the end, so a control that moves to another parent comes last there, whatever its
  // place was before.
  if (FParent) FParent->FControls.push_back(this);
}

void TControl::UnlinkParent() {
  if (!FParent) return;
  auto& irmaos = FParent->FControls;
  irmaos.erase(std::remove(irmaos.begin(), irmaos.end(), this), irmaos.end());
  FParent = nullptr;
}

std::unique_ptr<IControlPeer> TControl::CreatePeer(IWinControlPeer& Parent) {
  return CreateContainerPeer(Parent, *this);
}

void TControl::CreatePeerTree(IWinControlPeer& Parent) {
  AdoptPeer(CreatePeer(Parent));
}

void TControl::AdoptPeer(std::unique_ptr<IControlPeer> Peer) {
  // The peer is stored first because ApplyState and CreateChildPeers both reach it through FPeer.
  // The tab order comes last because it chains the children's peers; while names are pending,
  // Loaded does it instead.
  FPeer = std::move(Peer);
  ApplyState();
  CreateChildPeers();
  if (!ReferencesPending()) ArrangeTabOrder();
}

void TControl::CreateChildPeers() {
  IWinControlPeer* janela = WinPeer();
  if (!janela) return;
  // Walks a copy, so that a change to FControls while peers are being made cannot invalidate the
  // loop. Children that already have a peer are passed over.
  for (TControl* filho : std::vector<TControl*>(FControls))
    if (!filho->FPeer) filho->CreatePeerTree(*janela);
}

void TControl::DestroyPeerTree() {
  if (!FPeer) return;
  for (TControl* filho : FControls) filho->DestroyPeerTree();
  // Called while FPeer is still set, the last moment at which a kind can read back what only the
  // peer holds.
  PeerGoing();
  FPeer.reset();
}

// The font settings go in the order the font resolves them: a cell height depends on the family.
void TControl::ApplyState() {
  FPeer->SetName(Name());
  FPeer->SetBounds(FBounds);
  FPeer->SetCursor(FCursor == crDefault ? DefaultCursor() : FCursor);
  if (!FHint.IsEmpty()) FPeer->SetHint(FHint);
  // An empty optional means the setting was never made; it is not pushed, so the peer goes on
  // following its parent's font or colour.
  if (FFontName) FPeer->SetFontName(*FFontName);
  if (FFontStyle) FPeer->SetFontStyle(*FFontStyle);
  if (FFontHeight) FPeer->SetFontHeight(*FFontHeight);
  if (FFontColor) FPeer->SetFontColor(*FFontColor);
  if (FColor) FPeer->SetColor(*FColor);
  if (!FEnabled) FPeer->SetEnabled(false);
  // Visibility goes last, so the control appears with its bounds, font and colours already in
  // place.
  FPeer->SetVisible(FVisible);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  FBounds = Bounds(ALeft, ATop, AWidth, AHeight);
  // Resize is not called from here: it runs when the peer reports the new size, so without a peer
  // only the stored bounds change.
  if (FPeer) FPeer->SetBounds(FBounds);
}

TPoint TControl::ClientToScreen(TPoint P) const {
  if (FPeer) return FPeer->ClientToScreen(P);
  // Without a peer the offsets are added up through the parents until one has a peer or there are
  // no more. At (10, 20) in a peerless top parent at (100, 50), the point (1, 2) gives (111, 72).
  const TPoint origem = FParent ? FParent->ClientToScreen(TPoint{Left(), Top()}) : TPoint{Left(), Top()};
  return TPoint{origem.X + P.X, origem.Y + P.Y};
}

void TControl::SetVisible(bool valor) {
  FVisible = valor;
  if (FPeer) FPeer->SetVisible(valor);
}

bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  return true;
}

void TControl::SetEnabled(bool valor) {
  FEnabled = valor;
  if (FPeer) FPeer->SetEnabled(valor);
}

double TControl::DevicePixelRatio() const {
  return FPeer ? FPeer->DevicePixelRatio() : 1.0;
}

void TControl::Invalidate() {
  if (FPeer) FPeer->Invalidate();
}

void TControl::SetCursor(TCursor Value) {
  FCursor = Value;
  // FCursor keeps crDefault itself, so Cursor() returns what was set, while the peer gets the
  // pointer it stands for.
  if (FPeer) FPeer->SetCursor(Value == crDefault ? DefaultCursor() : Value);
}

void TControl::SetFontName(const String& Value) {
  FFontName = Value;
  if (FPeer) FPeer->SetFontName(Value);
}

void TControl::SetFontStyle(TFontStyles Value) {
  FFontStyle = Value;
  if (FPeer) FPeer->SetFontStyle(Value);
}

void TControl::SetFontHeight(int Value) {
  if (Value == 0) throw EInvalidOperation(String(u"A altura da fonte não pode ser zero"));
  FFontHeight = Value;
  if (FPeer) FPeer->SetFontHeight(Value);
}

void TControl::SetFontColor(TColor Value) {
  FFontColor = Value;
  if (FPeer) FPeer->SetFontColor(Value);
}

void TControl::SetColor(TColor Value) {
  FColor = Value;
  if (FPeer) FPeer->SetColor(Value);
}

void TControl::SetHint(const String& Value) {
  FHint = Value;
  if (FPeer) FPeer->SetHint(Value);
}

void TControl::SetTabOrder(int Value) {
  FTabOrder = Value < 0 ? -1 : Value;
  // The chain belongs to the parent, so the parent rebuilds it among all its children. During
  // loading this is left to the parent's Loaded, once the siblings are there.
  if (FParent && !ReferencesPending()) FParent->ArrangeTabOrder();
}

void TControl::ArrangeTabOrder() {
  std::vector<TControl*> paradas;
  for (TControl* filho : FControls)
    if (filho->FTabOrder >= 0 && filho->WinPeer()) paradas.push_back(filho);
  if (paradas.size() < 2) return;
  // A stable sort keeps equal places in creation order: A, B, C with 2, 0, 2 become B, A, C.
  // Children at -1 or without a window peer were left out above.
  std::stable_sort(paradas.begin(), paradas.end(),
                   [](const TControl* a, const TControl* b) { return a->FTabOrder < b->FTabOrder; });
  std::vector<IWinControlPeer*> janelas;
  for (TControl* parada : paradas) janelas.push_back(parada->WinPeer());
  ChainTabOrder(janelas);
}

void TControl::SetProperty(const String& Name, const TPropertyValue& Value) {
  // Each of the four settings arrives alone, so the other three are passed again from the current
  // bounds.
  if (Name == u"Left") return SetBounds(Value.AsInteger(), Top(), Width(), Height());
  if (Name == u"Top") return SetBounds(Left(), Value.AsInteger(), Width(), Height());
  if (Name == u"Width") return SetBounds(Left(), Top(), Value.AsInteger(), Height());
  if (Name == u"Height") return SetBounds(Left(), Top(), Width(), Value.AsInteger());
  if (Name == u"Visible") return SetVisible(Value.AsBoolean());
  if (Name == u"Enabled") return SetEnabled(Value.AsBoolean());
  if (Name == u"Cursor") return SetCursor(IdentToValue(Value, Cursores));
  if (Name == u"Font.Name") return SetFontName(Value.AsString());
  if (Name == u"Font.Height") return SetFontHeight(Value.AsInteger());
  if (Name == u"Font.Color") return SetFontColor(DescribedColor(Value));
  if (Name == u"Font.Charset") return SetFontCharset(IdentToValue(Value, ConjuntosDeCaracteres));
  if (Name == u"Font.Style") {
    // The named styles are combined as bits. An empty set still stores 0, which is an explicit
    // plain style and no longer follows the parent.
    TFontStyles estilo = 0;
    for (const String& membro : Value.AsSet()) estilo |= IdentToValue(membro, EstilosDeFonte);
    return SetFontStyle(estilo);
  }
  if (Name == u"PopupMenu") {
    FPopupMenuName.SetName(Value.AsIdent());
    // After loading the name is looked up at once; before that it waits in FPopupMenuName for
    // Loaded.
    if (!ReferencesPending()) ResolvePopupMenu();
    return;
  }
  if (Name == u"TabOrder") return SetTabOrder(Value.AsInteger());
  TComponent::SetProperty(Name, Value);
}

void TControl::SetParentComponent(TComponent* Value) {
  auto* pai = dynamic_cast<TControl*>(Value);
  if (!pai) throw EInvalidOperation(String(u"o pai de um controle tem de ser um controle"));
  SetParent(pai);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (menu == FPopupMenu) return;
  if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
  FPopupMenu = menu;
  // Asks to be told when the menu is freed; Notification then clears the pointer, which would
  // otherwise dangle. The old menu's request is withdrawn first.
  if (FPopupMenu) FreeNotification(FPopupMenu);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == TOperation::opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

void TControl::Loaded() {
  TComponent::Loaded();
  ResolvePopupMenu();
  ArrangeTabOrder();
}

bool TControl::ReferencesPending() const {
  // The owner is tested first, since the last test calls it; without an owner there is nowhere to
  // look a name up.
  return !Owner() || IsLoading() || Owner()->IsLoading();
}

void TControl::ReferenceNotFound(const String& Name, const char* Property) const {
  throw EInvalidOperation(
      String(u"%1.%2: o componente '%3' não existe").Arg(this->Name(), String::FromLatin1(Property), Name));
}

void TControl::ResolvePopupMenu() {
  // Take empties the stored name, so each name is resolved once. With no name waiting it returns
  // null, and a menu set by code stays.
  if (TPopupMenu* menu = FPopupMenuName.Take(*this)) SetPopupMenu(menu);
}

bool TControl::DoMouseWheel(TShiftState, int, TPoint) {
  return false;
}

// ---------------------------------------------------------------------------------------------
// What the peer reports.

void TControl::PeerMouseDown(TMouseButton, TShiftState, TPoint) noexcept {}

bool TControl::PeerContextPopup(TPoint, TPoint Screen) noexcept {
  if (!FPopupMenu) return false;
  Guard([&] {
    // Set before the menu opens, so that its handlers can tell which control it was opened for.
    // The result is true even if opening raised, as Guard has already reported that.
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(Screen.X, Screen.Y);
  });
  return true;
}

void TControl::PeerPaint(ICanvasPeer&, const TRect&) noexcept {}

void TControl::PeerResized() noexcept {
  Guard([this] { Resize(); });
}

void TControl::PeerFocusIn(TFocusReason Reason) noexcept {
  if (EntreControles(Reason)) Guard([this] { DoEnter(); });
}

void TControl::PeerFocusOut(TFocusReason Reason) noexcept {
  if (EntreControles(Reason)) Guard([this] { DoExit(); });
}

bool TControl::PeerKeyDown(std::uint16_t&, TShiftState) noexcept {
  return true;
}

void TControl::PeerKeyPress(char16_t&) noexcept {}

bool TControl::PeerMouseWheel(TShiftState Shift, int WheelDelta, TPoint Screen) noexcept {
  bool tratado = false;
  // If the handler raises, the assignment never happens and the wheel is reported as not handled.
  Guard([&] { tratado = DoMouseWheel(Shift, WheelDelta, Screen); });
  return tratado;
}

// The native window is gone: what it held is read back, and it is never called again.
void TControl::PeerNativeDestroyed() noexcept {
  Guard([this] { DestroyPeerTree(); });
}

void TControl::PeerScroll(bool, int, int) noexcept {}

bool TControl::PeerBeforeEdit() noexcept {
  return true;
}

void TControl::PeerChanged() noexcept {}

// Ignored by controls without tabs; TPageControl overrides it to record the page shown.
void TControl::PeerPageChanged(int) noexcept {}
