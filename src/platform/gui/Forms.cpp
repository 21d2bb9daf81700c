/*
 * Keeps a form's caption, alignment, size limits and host window, and passes their effects to the
 * peer that owns the native window. Explicit bounds, realignment, limit changes and docking all
 * end in ApplyBounds, so no size set through the form escapes its constraints. Scroll bars hold no
 * position of their own: each call asks the peer afresh. The functions at the end start and stop
 * the process's windowing and remember whether the message box hook was installed here.
 */
#include "platform/gui/Forms.h"

#include "platform/gui/DialogsPeer.h"

#include <algorithm>
#include <vector>

namespace {

// Called before any field is written, so a refused value leaves the limits as they were. Zero
// passes, since it means no limit.
void ValidarDimensao(int valor) {
  if (valor < 0) throw Exception(String(u"O valor deve ser maior ou igual a zero"));
}

int Limitar(int valor, int minimo, int maximo) {
  if (maximo > 0 && valor > maximo) valor = maximo;
  if (minimo > 0 && valor < minimo) valor = minimo;
  return valor;
}

}  // namespace

void TSizeConstraints::SetMaxWidth(int valor) {
  ValidarDimensao(valor);
  FMaxWidth = valor;
  // Keeps the minimum from exceeding the maximum: with a minimum of 200, a maximum of 150 lowers
  // the minimum to 150, while 0 leaves it at 200.
  if (valor > 0 && valor < FMinWidth) FMinWidth = valor;
  Changed();
}

void TSizeConstraints::SetMaxHeight(int valor) {
  ValidarDimensao(valor);
  FMaxHeight = valor;
  if (valor > 0 && valor < FMinHeight) FMinHeight = valor;
  Changed();
}

void TSizeConstraints::SetMaxSize(int largura, int altura) {
  ValidarDimensao(largura);
  ValidarDimensao(altura);
  FMaxWidth = largura;
  FMaxHeight = altura;
  if (largura > 0 && largura < FMinWidth) FMinWidth = largura;
  if (altura > 0 && altura < FMinHeight) FMinHeight = altura;
  Changed();
}

void TSizeConstraints::SetMinWidth(int valor) {
  ValidarDimensao(valor);
  FMinWidth = valor;
  if (FMaxWidth > 0 && valor > FMaxWidth) FMaxWidth = valor;
  Changed();
}

void TSizeConstraints::SetMinHeight(int valor) {
  ValidarDimensao(valor);
  FMinHeight = valor;
  if (FMaxHeight > 0 && valor > FMaxHeight) FMaxHeight = valor;
  Changed();
}

TSize TSizeConstraints::Bound(TSize tamanho) const {
  return TSize{Limitar(tamanho.cx, FMinWidth, FMaxWidth), Limitar(tamanho.cy, FMinHeight, FMaxHeight)};
}

void TSizeConstraints::Changed() const {
  // Calling an empty std::function throws, hence the test; the form also empties OnChange when it
  // is destroyed.
  if (OnChange) OnChange();
}

TScrollBarInfo TControlScrollBar::Info() const {
  return FForm.FormPeer().ScrollBar(FVertical);
}

int TControlScrollBar::Position() const {
  return Info().Position;
}

// The inner max keeps the upper bound from falling below the lower one, which std::clamp requires.
// With positions 0 to 600, a request for 650 scrolls to 600.
void TControlScrollBar::SetPosition(int Value) {
  const TScrollBarInfo barra = Info();
  FForm.FormPeer().SetScrollPosition(FVertical,
                                     std::clamp(Value, barra.Minimum, std::max(barra.Minimum, barra.Maximum)));
}

int TControlScrollBar::Range() const {
  const TScrollBarInfo barra = Info();
  // Maximum is the last position, not the content's end, so the page is added back: positions 0 to
  // 600 with a page of 400 make a range of 1000.
  return barra.Maximum - barra.Minimum + barra.PageSize;
}

int TControlScrollBar::PageSize() const {
  return Info().PageSize;
}

int TControlScrollBar::Increment() const {
  return Info().Increment;
}

// A top-level window starts hidden, at the window system's default size.
TForm::TForm(TComponent* AOwner) : TControl((EnsureApplication(), AOwner), TParentLater{}) {
  SetVisible(false);
  SetBounds(0, 0, 640, 480);
  AdoptPeer(CreateFormPeer(*this));
  // An aligned form is measured again from the work area, so it can grow when a limit is lifted;
  // an unaligned one only has its present bounds limited again.
  FConstraints.OnChange = [this] { FAlign == TAlign::alClient ? Realign() : ApplyBounds(BoundsRect()); };
}

TForm::~TForm() {
  FConstraints.OnChange = nullptr;
  // The controls go first, while the form and its window are still whole.
  Destroying();
  // Components owned by the form go first; the loop that follows takes the remaining controls and
  // relies on each deleted one leaving Controls().
  DestroyComponents();
  while (!Controls().empty()) delete Controls().back();
  DestroyPeerTree();
}

IFormPeer& TForm::FormPeer() const {
  return static_cast<IFormPeer&>(*Peer());  // made in the constructor, kept to the end
}

void TForm::ApplyState() {
  TControl::ApplyState();
  FormPeer().SetCaption(FCaption);
  FormPeer().SetAutoScroll(FAutoScroll);
}

void TForm::ReadDescription(const std::function<void()>& Build) {
  // Components from this index on belong to this level: with 3 present before Build and 5 after
  // adoption, only indexes 3 and 4 get EndLoading below.
  const int primeiro = ComponentCount();
  BeginLoading();
  Build();
  AdoptControls(*this);
  // Collected after adoption, so newly owned controls are included, and before EndLoading, so
  // components added during it cannot alter the loop.
  std::vector<TComponent*> lidos;
  for (int i = primeiro; i < ComponentCount(); ++i) lidos.push_back(Components(i));
  for (TComponent* componente : lidos) componente->EndLoading();
  EndLoading();
}

// Controls made with a parent only are the form's, like the rest.
void TForm::AdoptControls(TControl& Container) {
  for (TControl* controle : Container.Controls()) {
    if (!controle->Owner()) InsertComponent(controle);
    AdoptControls(*controle);
  }
}

void TForm::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"AutoScroll") return SetAutoScroll(Value.AsBoolean());
  TControl::SetProperty(Name, Value);
}

void TForm::AfterConstruction() {
  TControl::AfterConstruction();
  OnCreate(this);
}

void TForm::BeforeDestruction() {
  TControl::BeforeDestruction();
  OnDestroy(this);
}

void TForm::SetCaption(const String& valor) {
  FCaption = valor;
  FormPeer().SetCaption(valor);
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  ApplyBounds(Bounds(ALeft, ATop, AWidth, AHeight));
}

void TForm::ApplyBounds(TRect limites) {
  const TSize tamanho = FConstraints.Bound(TSize{limites.Width(), limites.Height()});
  // The qualified call matters: the virtual SetBounds would come straight back here and recurse
  // without end.
  TControl::SetBounds(limites.Left, limites.Top, tamanho.cx, tamanho.cy);
}

void TForm::SetAlign(TAlign valor) {
  FAlign = valor;
  if (FAlign == TAlign::alClient) Realign();
}

// A docked form fills from the host window's origin; one of its own fills the work area.
// Either way the work area gives the size, which the constraints cap.
void TForm::Realign() {
  const TRect area = WorkArea();
  const TPoint origem = FParentWindow ? TPoint{0, 0} : TPoint{area.Left, area.Top};
  ApplyBounds(Bounds(origem.X, origem.Y, area.Width(), area.Height()));
}

void TForm::SetAutoScroll(bool valor) {
  FAutoScroll = valor;
  FormPeer().SetAutoScroll(valor);
}

// Steps may overshoot because SetPosition clamps them: from position 5, a line up of 8 asks for -3
// and stops at the minimum. Unknown codes do nothing.
void TForm::WMVScroll(int ScrollCode) {
  TControlScrollBar& barra = VertScrollBar();
  switch (ScrollCode) {
    case SB_LINEUP: barra.SetPosition(barra.Position() - barra.Increment()); break;
    case SB_LINEDOWN: barra.SetPosition(barra.Position() + barra.Increment()); break;
    case SB_PAGEUP: barra.SetPosition(barra.Position() - barra.PageSize()); break;
    case SB_PAGEDOWN: barra.SetPosition(barra.Position() + barra.PageSize()); break;
    case SB_TOP: barra.SetPosition(barra.Info().Minimum); break;
    case SB_BOTTOM: barra.SetPosition(barra.Info().Maximum); break;
    default: break;
  }
}

void TForm::PeerScroll(bool Vertical, int ScrollCode, int) noexcept {
  // The work runs inside Guard because an exception leaving a noexcept function ends the process.
  // Horizontal requests are ignored here.
  if (Vertical) Guard([&] { WMVScroll(ScrollCode); });
}

void TForm::SetParentWindow(KELDHandle Handle) {
  if (Handle != 0) ValidateHostWindow(Handle);
  FormPeer().SetParentWindow(Handle);
  // Stored only after the peer accepts the handle, since that call may raise, and before Realign,
  // which reads it to choose the origin.
  FParentWindow = Handle;
  FAlign == TAlign::alClient ? Realign() : ApplyBounds(BoundsRect());
  if (Visible()) Show();
  SyncNativeWindows();
}

void TForm::DockIntoWindow(KELDHandle Handle) {
  // Checked before the form is moved or aligned, so an invalid handle leaves its bounds alone;
  // SetParentWindow checks again because it can be called directly.
  ValidateHostWindow(Handle);
  SetBounds(0, 0, Width(), Height());
  SetAlign(TAlign::alClient);
  SetParentWindow(Handle);
  Show();
  SyncNativeWindows();
}

void TForm::ValidateHostWindow(KELDHandle Handle) {
  if (!NativeWindowsSupported())
    throw EInvalidOperation(
        String(u"A visão só pode ser acoplada a janelas do sistema X11 (plataforma Qt: %1)").Arg(WindowingName()));
  if (!NativeWindowExists(Handle))
    throw EInvalidOperation(String(u"A janela %1 não existe; a visão não foi acoplada").Arg(std::int64_t(Handle)));
}

TControl* TForm::ActiveControl() const {
  // Gives null both when nothing has focus and when the peer's object is not a TControl.
  return dynamic_cast<TControl*>(FormPeer().ActiveControl());
}

std::vector<TControl*> TForm::TabStops() const {
  std::vector<TControl*> controles;
  for (IControlEvents* parada : FormPeer().TabStops())
    if (auto* controle = dynamic_cast<TControl*>(parada)) controles.push_back(controle);
  return controles;
}

void TForm::SelectFirst(bool Forward) {
  FormPeer().SelectFirst(Forward);
}

bool TForm::HasKeyboard() const {
  return FormPeer().HasKeyboard();
}

bool TForm::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool tratado = false;
  OnMouseWheel(this, Shift, WheelDelta, MousePos, tratado);
  return tratado;
}

namespace {

// True only while the hook installed here is in force, so FinalizeForms never removes one set by
// the host.
bool HookInstalado = false;

}  // namespace

void InitializeForms() {
  // A repeated call also returns here, as the hook is no longer the default.
  if (!MessageBoxHookIsDefault()) return;
  SetMessageBoxHook(&ShowScreenMessageBox);
  HookInstalado = true;
}

void EnsureApplication() {
  // Comes first because it may raise, in which case the hook is not installed.
  InitializeWindowing();
  InitializeForms();
}

void FinalizeForms() {
  if (HookInstalado) {
    SetMessageBoxHook({});
    HookInstalado = false;
  }
  FinalizeWindowing();
}

void ShowScreenMessageBox(const String& Text, TMsgDlgType Type) {
  if (WindowingAvailable())
    PeerMessageBox(Text, Type);
  else
    ShowMessageOnConsole(Text, Type);
}
