#include "platform/gui/Forms.h"

#include "platform/gui/DialogsPeer.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/NativeWindow.h"

#include <QApplication>
#include <QChildEvent>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>
#include <QWindow>
#include <vector>

namespace {

constexpr int PixelsPorLinha = 8;

void ValidarDimensao(int valor) {
  if (valor < 0) throw Exception(QStringLiteral("O valor deve ser maior ou igual a zero"));
}

int Limitar(int valor, int minimo, int maximo) {
  if (maximo > 0 && valor > maximo) valor = maximo;
  if (minimo > 0 && valor < minimo) valor = minimo;
  return valor;
}

TShiftState EstadoDe(const QWheelEvent& evento) {
  TShiftState estado = 0;
  const Qt::KeyboardModifiers teclas = evento.modifiers();
  const Qt::MouseButtons botoes = evento.buttons();
  if (teclas & Qt::ShiftModifier) estado |= ssShift;
  if (teclas & Qt::AltModifier) estado |= ssAlt;
  if (teclas & Qt::ControlModifier) estado |= ssCtrl;
  if (botoes & Qt::LeftButton) estado |= ssLeft;
  if (botoes & Qt::RightButton) estado |= ssRight;
  if (botoes & Qt::MiddleButton) estado |= ssMiddle;
  return estado;
}

QRect AreaDeTrabalho() {
  QScreen* tela = QGuiApplication::primaryScreen();
  return tela ? tela->availableGeometry() : QRect(0, 0, 640, 480);
}

}  // namespace

// The scrolled content of a form: the parent of the form's controls. Its size is the form's
// visible area, grown to reach every visible control, so the scroll area shows bars exactly
// when a control lies beyond the form.
class TScrollingClient : public QWidget {
public:
  explicit TScrollingClient(TForm* form) : FForm(form) {}
  // The form is going away: its controls stop telling it about their moves.
  void Detach() { FForm = nullptr; }

  QSize Extent() const {
    QRect extensao;
    for (QObject* filho : children()) {
      auto* widget = qobject_cast<QWidget*>(filho);
      if (widget && !widget->isHidden()) extensao |= widget->geometry();
    }
    return QSize(std::max(0, extensao.right() + 1), std::max(0, extensao.bottom() + 1));
  }

protected:
  bool event(QEvent* evento) override {
    if (evento->type() == QEvent::ChildAdded || evento->type() == QEvent::ChildRemoved) {
      QObject* filho = static_cast<QChildEvent*>(evento)->child();
      if (evento->type() == QEvent::ChildAdded)
        filho->installEventFilter(this);
      else
        filho->removeEventFilter(this);
      if (FForm) FForm->UpdateScrollRange();
    }
    return QWidget::event(evento);
  }

  bool eventFilter(QObject* objeto, QEvent* evento) override {
    switch (evento->type()) {
      case QEvent::Move:
      case QEvent::Resize:
      case QEvent::ShowToParent:
      case QEvent::HideToParent:
        if (FForm && objeto->parent() == this) FForm->UpdateScrollRange();
        break;
      default: break;
    }
    return false;
  }

private:
  TForm* FForm;
};

void TSizeConstraints::SetMaxWidth(int valor) {
  ValidarDimensao(valor);
  FMaxWidth = valor;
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
  if (OnChange) OnChange();
}

int TControlScrollBar::Position() const {
  return FBar->value();
}

void TControlScrollBar::SetPosition(int Value) {
  FBar->setValue(Value);
}

int TControlScrollBar::Range() const {
  return FBar->maximum() - FBar->minimum() + FBar->pageStep();
}

int TControlScrollBar::PageSize() const {
  return FBar->pageStep();
}

int TControlScrollBar::Increment() const {
  return FBar->singleStep();
}

TForm::TForm(TComponent* AOwner) : TControl((EnsureApplication(), AOwner)) {
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  FScrollBox = new QScrollArea(this);
  FScrollBox->setFrameShape(QFrame::NoFrame);
  FScrollBox->setFocusPolicy(Qt::NoFocus);  // the form's scrolling is no stop of its tab order
  FScrollBox->setWidgetResizable(false);
  FClient = new TScrollingClient(this);
  FScrollBox->setWidget(FClient);
  FScrollBox->verticalScrollBar()->setSingleStep(PixelsPorLinha);
  FScrollBox->horizontalScrollBar()->setSingleStep(PixelsPorLinha);
  FVertScrollBar.FBar = FScrollBox->verticalScrollBar();
  FHorzScrollBar.FBar = FScrollBox->horizontalScrollBar();
  FScrollBox->viewport()->installEventFilter(this);
  FScrollBox->verticalScrollBar()->installEventFilter(this);
  FScrollBox->horizontalScrollBar()->installEventFilter(this);
  SetAutoScroll(false);
  FConstraints.OnChange = [this] { FAlign == TAlign::alClient ? Realign() : ApplyBounds(BoundsRect()); };
}

TForm::~TForm() {
  FConstraints.OnChange = nullptr;
  FClient->Detach();
  // The controls go first, while the form and its scroll area are still whole.
  Destroying();
  DestroyComponents();
  ReleaseNativeWindow();
}

void TForm::ReadDescription(const std::function<void()>& Build) {
  const int primeiro = ComponentCount();
  BeginLoading();
  Build();
  AdoptControls();
  std::vector<TComponent*> lidos;
  for (int i = primeiro; i < ComponentCount(); ++i) lidos.push_back(Components(i));
  for (TComponent* componente : lidos) componente->EndLoading();
  EndLoading();
}

// Controls made with a parent widget only are the form's, like the rest.
void TForm::AdoptControls() {
  for (QWidget* widget : findChildren<QWidget*>()) {
    auto* controle = dynamic_cast<TControl*>(widget);
    if (controle && !controle->Owner()) InsertComponent(controle);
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

String TForm::Caption() const {
  return windowTitle();
}

void TForm::SetCaption(const String& valor) {
  setWindowTitle(valor);
}

void TForm::SetColor(TColor cor) {
  QPalette paleta = palette();
  paleta.setColor(QPalette::Window, ColorToQColor(cor));
  setPalette(paleta);
  setAutoFillBackground(true);
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  ApplyBounds(Bounds(ALeft, ATop, AWidth, AHeight));
}

// Re-parented windows do not always report their position back, so the whole rectangle is
// given both to the widget and to its native window.
void TForm::ApplyBounds(TRect limites) {
  const TSize tamanho = FConstraints.Bound(TSize{limites.Width(), limites.Height()});
  const QRect geometria(limites.Left, limites.Top, tamanho.cx, tamanho.cy);
  setGeometry(geometria);
  if (!FHostWindow || !windowHandle()) return;
  windowHandle()->setGeometry(geometria);
  SyncNativeWindows();  // the host may look at the window tree as soon as this returns
}

void TForm::SetAlign(TAlign valor) {
  FAlign = valor;
  if (FAlign == TAlign::alClient) Realign();
}

// A docked form fills from the host window's origin; one of its own fills the work area.
// Either way the work area gives the size, which the constraints cap.
void TForm::Realign() {
  const QRect area = AreaDeTrabalho();
  const QPoint origem = FParentWindow ? QPoint(0, 0) : area.topLeft();
  ApplyBounds(TRect(QRect(origem, area.size())));
}

QWidget* TForm::ChildParent() {
  return FClient;
}

void TForm::SetAutoScroll(bool valor) {
  FAutoScroll = valor;
  const Qt::ScrollBarPolicy politica = valor ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
  FScrollBox->setVerticalScrollBarPolicy(politica);
  FScrollBox->setHorizontalScrollBarPolicy(politica);
  UpdateScrollRange();
}

void TForm::WMVScroll(int ScrollCode) {
  QScrollBar* barra = FScrollBox->verticalScrollBar();
  switch (ScrollCode) {
    case SB_LINEUP: barra->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case SB_LINEDOWN: barra->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case SB_PAGEUP: barra->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case SB_PAGEDOWN: barra->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case SB_TOP: barra->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case SB_BOTTOM: barra->triggerAction(QAbstractSlider::SliderToMaximum); break;
    default: break;
  }
}

// Without auto-scrolling the content is exactly the visible area, so nothing can scroll.
void TForm::UpdateScrollRange() {
  if (!FClient || !FScrollBox) return;
  const QSize visivel = FScrollBox->viewport()->size();
  const QSize alvo = FAutoScroll ? visivel.expandedTo(FClient->Extent()) : visivel;
  if (FClient->size() != alvo) FClient->resize(alvo);
}

void TForm::SetParentWindow(KELDHandle Handle) {
  if (Handle != 0) ValidateHostWindow(Handle);
  const bool visivel = isVisible();
  // A parent that died took the form's native window with it: start over with a new one.
  if (FHostWindow && !NativeWindowExists(static_cast<KELDHandle>(winId()))) ReleaseNativeWindow();
  if (Handle != FParentWindow || (Handle != 0 && !FHostWindow)) {
    std::unique_ptr<QWindow> anfitriao(Handle ? QWindow::fromWinId(Handle) : nullptr);
    winId();  // creates the native window
    windowHandle()->setParent(anfitriao.get());
    FHostWindow.swap(anfitriao);  // the old stand-in goes only now that the form has left it
    FParentWindow = Handle;
    FDockFocus.reset();
    if (Handle) {
      FDockFocus = std::make_unique<TDockFocus>(*this, Handle);
      windowHandle()->installEventFilter(this);  // its presses and its focus, for the keyboard
    }
  }
  // Docked, the form is part of its host's window, which Qt does not see as this application's
  // active window: hints show whenever the mouse rests on a control, as they do in the host.
  setAttribute(Qt::WA_AlwaysShowToolTips, Handle != 0);
  FAlign == TAlign::alClient ? Realign() : ApplyBounds(BoundsRect());
  if (visivel) show();
  SyncNativeWindows();
}

void TForm::DockIntoWindow(KELDHandle Handle) {
  ValidateHostWindow(Handle);
  SetBounds(0, 0, width(), height());
  SetAlign(TAlign::alClient);
  SetParentWindow(Handle);
  show();
  SyncNativeWindows();
}

void TForm::ValidateHostWindow(KELDHandle Handle) {
  if (!NativeWindowsSupported())
    throw EInvalidOperation(QStringLiteral("A visão só pode ser acoplada a janelas do sistema X11 (plataforma Qt: %1)")
                                .arg(QGuiApplication::platformName()));
  if (!NativeWindowExists(Handle))
    throw EInvalidOperation(QStringLiteral("A janela %1 não existe; a visão não foi acoplada").arg(Handle));
}

// Destroys the form's native window (Qt makes a new one on demand) and drops the stand-in of
// the parent window, in that order: the stand-in would otherwise free the form's window with it.
void TForm::ReleaseNativeWindow() {
  if (!FHostWindow) return;
  if (FDockFocus) FDockFocus->GiveBack();
  FDockFocus.reset();
  hide();
  destroy(true, true);
  FHostWindow.reset();
  FParentWindow = 0;
  SyncNativeWindows();
}

namespace {

// The widgets that Tab visits inside Form, in order. A box whose focus goes to its inner editor
// is visited as that editor.
std::vector<QWidget*> ParadasDeTab(const QWidget& Form) {
  std::vector<QWidget*> paradas;
  for (QWidget* w = Form.nextInFocusChain(); w && w != &Form; w = w->nextInFocusChain()) {
    const bool paraTab = (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy();
    if (paraTab && w->window() == &Form && w->isVisibleTo(&Form) && w->isEnabled()) paradas.push_back(w);
  }
  return paradas;
}

// The control a widget of the form belongs to: itself, or the control it is inside of.
TControl* ControleDe(QWidget* Widget, const QWidget& Form) {
  for (QWidget* w = Widget; w && w != &Form; w = w->parentWidget())
    if (auto* controle = dynamic_cast<TControl*>(w)) return controle;
  return nullptr;
}

}  // namespace

TControl* TForm::ActiveControl() const {
  return ControleDe(focusWidget(), *this);
}

std::vector<TControl*> TForm::TabStops() const {
  std::vector<TControl*> controles;
  for (QWidget* parada : ParadasDeTab(*this))
    if (TControl* controle = ControleDe(parada, *this)) controles.push_back(controle);
  return controles;
}

// As Tab enters a control: a line editor also selects its text, even when it had the focus
// already (a window that becomes active focuses its first control by itself).
void TForm::SelectFirst(bool Forward) {
  const std::vector<QWidget*> paradas = ParadasDeTab(*this);
  if (paradas.empty()) return;
  QWidget* alvo = Forward ? paradas.front() : paradas.back();
  alvo->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  if (auto* linha = qobject_cast<QLineEdit*>(alvo)) linha->selectAll();
}

bool TForm::HasKeyboard() const {
  return FDockFocus && FDockFocus->HasKeyboard();
}

bool TForm::focusNextPrevChild(bool next) {
  if (FDockFocus) {
    const std::vector<QWidget*> paradas = ParadasDeTab(*this);
    QWidget* atual = focusWidget();
    if (!paradas.empty() && atual == (next ? paradas.back() : paradas.front())) {
      FDockFocus->Leave(next);
      return true;
    }
  }
  return TControl::focusNextPrevChild(next);
}

bool TForm::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  if (FDockFocus && eventType == "xcb_generic_event_t" && FDockFocus->NativeEvent(message)) return true;
  return TControl::nativeEvent(eventType, message, result);
}

bool TForm::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool tratado = false;
  OnMouseWheel(this, Shift, WheelDelta, MousePos, tratado);
  return tratado;
}

// Every wheel event that reaches the form, from the content, the scroll bars or the form
// itself, goes to DoMouseWheel; the scroll area never scrolls by itself.
bool TForm::eventFilter(QObject* objeto, QEvent* evento) {
  if (FDockFocus && objeto == windowHandle()) {
    if (evento->type() == QEvent::MouseButtonPress) FDockFocus->Take();
    // Qt makes the form the active window only after its window's own focus event.
    if (evento->type() == QEvent::FocusIn && FDockFocus->EntryPending())
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (FDockFocus) FDockFocus->Enter();
          },
          Qt::QueuedConnection);
    return false;
  }
  if (evento->type() == QEvent::Wheel) {
    HandleWheel(static_cast<QWheelEvent*>(evento));
    return true;
  }
  if (evento->type() == QEvent::Resize && objeto == FScrollBox->viewport()) UpdateScrollRange();
  return TControl::eventFilter(objeto, evento);
}

void TForm::Resize() {
  FScrollBox->setGeometry(rect());
}

void TForm::wheelEvent(QWheelEvent* evento) {
  HandleWheel(evento);
}

void TForm::HandleWheel(QWheelEvent* evento) {
  evento->accept();
  const QPoint angulo = evento->angleDelta();
  if (angulo.y() == 0 && angulo.x() != 0) return;  // a sideways tilt is no wheel turn
  try {
    const QPoint tela = evento->globalPosition().toPoint();
    DoMouseWheel(EstadoDe(*evento), angulo.y(), TPoint{tela.x(), tela.y()});
  } catch (const std::exception& erro) {
    HandleException(erro);
  }
}

namespace {

// Static storage: QApplication keeps references to its arguments for its whole life.
int ArgcAplicacao = 1;
char NomeAplicacao[] = "MarwenGlade";
char* ArgvAplicacao[] = {NomeAplicacao, nullptr};
QApplication* AplicacaoCriada = nullptr;
bool HookQtInstalado = false;

}  // namespace

void InitializeForms() {
  if (!MessageBoxHookIsDefault()) return;
  SetMessageBoxHook(&ShowScreenMessageBox);
  HookQtInstalado = true;
}

void EnsureApplication() {
  QCoreApplication* atual = QCoreApplication::instance();
  if (!atual) {
    AplicacaoCriada = new QApplication(ArgcAplicacao, ArgvAplicacao);
  } else if (!qobject_cast<QApplication*>(atual)) {
    throw EInvalidOperation(
        QStringLiteral("O programa anfitrião usa Qt sem janelas; a visão precisa de uma QApplication"));
  }
  InitializeForms();
}

void FinalizeForms() {
  ClearResourcePictures();
  if (HookQtInstalado) {
    SetMessageBoxHook({});
    HookQtInstalado = false;
  }
  delete AplicacaoCriada;
  AplicacaoCriada = nullptr;
}

void ShowScreenMessageBox(const String& Text, TMsgDlgType Type) {
  auto* aplicacao = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (aplicacao && aplicacao->thread() == QThread::currentThread())
    PeerMessageBox(Text, Type);
  else
    ShowMessageOnConsole(Text, Type);
}
