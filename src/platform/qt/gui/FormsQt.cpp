// The Qt peer of forms: a frameless top-level widget whose controls sit on the scrolled content
// of a frameless scroll area, and which docks into windows of other programs through
// QWindow::fromWinId. Also the process's windowing: the Qt application the first form starts
// when the host runs none.
#include "platform/gui/Controls.h"
#include "platform/gui/FormsPeer.h"
#include "platform/qt/gui/ControlsQt.h"
#include "platform/qt/gui/NativeWindowQt.h"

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
#include <memory>
#include <vector>

namespace {

constexpr int PixelsPorLinha = 8;

class TQtFormPeer;

// The scrolled content of a form: the parent of the form's controls. Its size is the form's
// visible area, grown to reach every visible control, so the scroll area shows bars exactly
// when a control lies beyond the form.
class TScrollingClient : public QWidget {
public:
  explicit TScrollingClient(TQtFormPeer* form) : FForm(form) {}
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
  bool event(QEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
  TQtFormPeer* FForm;
};

// The form's own widget: its wheel, docking and focus events.
class TQtFormWidget : public TQtControlWidget {
public:
  TQtFormWidget(TQtFormPeer& Peer, IControlEvents& Events) : TQtControlWidget(nullptr, Events, false), FPeer(Peer) {}
  // Destroys the native window and those of the children; Qt makes new ones on demand.
  void DestroyNative() { destroy(true, true); }

protected:
  bool eventFilter(QObject* objeto, QEvent* evento) override;
  bool focusNextPrevChild(bool next) override;
  bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
  void wheelEvent(QWheelEvent* evento) override;

private:
  TQtFormPeer& FPeer;
};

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

class TQtFormPeer : public TQtWinPeer<IFormPeer> {
public:
  explicit TQtFormPeer(IControlEvents& Events) : TQtWinPeer(new TQtFormWidget(*this, Events)) {
    FWidget->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    FScrollBox = new QScrollArea(FWidget);
    FScrollBox->setFrameShape(QFrame::NoFrame);
    FScrollBox->setFocusPolicy(Qt::NoFocus);  // the form's scrolling is no stop of its tab order
    FScrollBox->setWidgetResizable(false);
    FClient = new TScrollingClient(this);
    FScrollBox->setWidget(FClient);
    FScrollBox->verticalScrollBar()->setSingleStep(PixelsPorLinha);
    FScrollBox->horizontalScrollBar()->setSingleStep(PixelsPorLinha);
    FScrollBox->viewport()->installEventFilter(FWidget);
    FScrollBox->verticalScrollBar()->installEventFilter(FWidget);
    FScrollBox->horizontalScrollBar()->installEventFilter(FWidget);
    FWidget->SetInner(FScrollBox);
    SetAutoScroll(false);
  }

  ~TQtFormPeer() override {
    FClient->Detach();
    ReleaseNativeWindow();
  }

  QWidget* ChildParent() const override { return FClient; }

  // Re-parented windows do not always report their position back, so the whole rectangle is
  // given both to the widget and to its native window.
  void SetBounds(const TRect& R) override {
    TQtWinPeer::SetBounds(R);
    if (!FHostWindow || !FWidget->windowHandle()) return;
    FWidget->windowHandle()->setGeometry(FWidget->geometry());
    SyncNativeWindows();  // the host may look at the window tree as soon as this returns
  }

  void SetCaption(const String& Caption) override { FWidget->setWindowTitle(Caption); }

  void SetAutoScroll(bool AutoScroll) override {
    FAutoScroll = AutoScroll;
    const Qt::ScrollBarPolicy politica = AutoScroll ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    FScrollBox->setVerticalScrollBarPolicy(politica);
    FScrollBox->setHorizontalScrollBarPolicy(politica);
    UpdateScrollRange();
  }

  TScrollBarInfo ScrollBar(bool Vertical) const override {
    const QScrollBar* barra = Barra(Vertical);
    return TScrollBarInfo{barra->value(), barra->minimum(), barra->maximum(), barra->pageStep(), barra->singleStep()};
  }

  void SetScrollPosition(bool Vertical, int Position) override { Barra(Vertical)->setValue(Position); }

  void SetParentWindow(TNativeHandle Handle) override {
    const bool visivel = FWidget->isVisible();
    // A parent that died took the form's native window with it: start over with a new one.
    if (FHostWindow && !NativeWindowExists(TNativeHandle(FWidget->winId()))) ReleaseNativeWindow();
    if (Handle != FParentWindow || (Handle != 0 && !FHostWindow)) {
      std::unique_ptr<QWindow> anfitriao(Handle ? QWindow::fromWinId(WId(Handle)) : nullptr);
      FWidget->winId();  // creates the native window
      FWidget->windowHandle()->setParent(anfitriao.get());
      FHostWindow.swap(anfitriao);  // the old stand-in goes only now that the form has left it
      FParentWindow = Handle;
      FDockFocus.reset();
      if (Handle) {
        FDockFocus = std::make_unique<TDockFocus>(*FWidget, Handle, [this](bool Forward) { SelectFirst(Forward); });
        FWidget->windowHandle()->installEventFilter(FWidget);  // its presses and its focus, for the keyboard
      }
    }
    // Docked, the form is part of its host's window, which Qt does not see as this application's
    // active window: hints show whenever the mouse rests on a control, as they do in the host.
    FWidget->setAttribute(Qt::WA_AlwaysShowToolTips, Handle != 0);
    if (visivel) FWidget->show();
  }

  bool NativeWindowAlive() override {
    return !FHostWindow || NativeWindowExists(TNativeHandle(FWidget->internalWinId()));
  }

  IControlEvents* ActiveControl() const override {
    TControl* controle = ControlOfWidget(FWidget->focusWidget());
    return controle && ControlWidget(*controle) != FWidget ? controle : nullptr;
  }

  std::vector<IControlEvents*> TabStops() const override {
    std::vector<IControlEvents*> controles;
    for (QWidget* parada : ParadasDeTab(*FWidget))
      if (TControl* controle = ControlOfWidget(parada); controle && ControlWidget(*controle) != FWidget)
        controles.push_back(controle);
    return controles;
  }

  // As Tab enters a control: a line editor also selects its text, even when it had the focus
  // already (a window that becomes active focuses its first control by itself).
  void SelectFirst(bool Forward) override {
    const std::vector<QWidget*> paradas = ParadasDeTab(*FWidget);
    if (paradas.empty()) return;
    QWidget* alvo = Forward ? paradas.front() : paradas.back();
    alvo->setFocus(Forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (auto* linha = qobject_cast<QLineEdit*>(alvo)) linha->selectAll();
  }

  bool HasKeyboard() const override { return FDockFocus && FDockFocus->HasKeyboard(); }

  // Without auto-scrolling the content is exactly the visible area, so nothing can scroll.
  void UpdateScrollRange() {
    if (!FClient || !FScrollBox) return;
    const QSize visivel = FScrollBox->viewport()->size();
    const QSize alvo = FAutoScroll ? visivel.expandedTo(FClient->Extent()) : visivel;
    if (FClient->size() != alvo) FClient->resize(alvo);
  }

  // Tab past the last control of a docked form (Shift+Tab past the first) leaves it for the host.
  bool LeaveByTab(bool next) {
    if (!FDockFocus) return false;
    const std::vector<QWidget*> paradas = ParadasDeTab(*FWidget);
    QWidget* atual = FWidget->focusWidget();
    if (paradas.empty() || atual != (next ? paradas.back() : paradas.front())) return false;
    FDockFocus->Leave(next);
    return true;
  }

  bool NativeEvent(const QByteArray& eventType, void* message) {
    return FDockFocus && eventType == "xcb_generic_event_t" && FDockFocus->NativeEvent(message);
  }

  // Every wheel event that reaches the form, from the content, the scroll bars or the form
  // itself, goes to the events; the scroll area never scrolls by itself.
  bool Filter(QObject* objeto, QEvent* evento) {
    if (FDockFocus && objeto == FWidget->windowHandle()) {
      if (evento->type() == QEvent::MouseButtonPress) FDockFocus->Take();
      // Qt makes the form the active window only after its window's own focus event.
      if (evento->type() == QEvent::FocusIn && FDockFocus->EntryPending())
        QMetaObject::invokeMethod(
            FWidget,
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
    return false;
  }

  void HandleWheel(QWheelEvent* evento) {
    evento->accept();
    const QPoint angulo = evento->angleDelta();
    if (angulo.y() == 0 && angulo.x() != 0) return;  // a sideways tilt is no wheel turn
    const QPoint tela = evento->globalPosition().toPoint();
    if (IControlEvents* eventos = FWidget->Events())
      eventos->PeerMouseWheel(ShiftStateOf(evento->modifiers(), evento->buttons()), angulo.y(),
                              TPoint{tela.x(), tela.y()});
  }

private:
  QScrollBar* Barra(bool Vertical) const {
    return Vertical ? FScrollBox->verticalScrollBar() : FScrollBox->horizontalScrollBar();
  }

  // Destroys the form's native window (Qt makes a new one on demand) and drops the stand-in of
  // the parent window, in that order: the stand-in would otherwise free the form's window with it.
  void ReleaseNativeWindow() {
    if (!FHostWindow) return;
    if (FDockFocus) FDockFocus->GiveBack();
    FDockFocus.reset();
    FWidget->hide();
    static_cast<TQtFormWidget*>(FWidget)->DestroyNative();
    FHostWindow.reset();
    FParentWindow = 0;
    SyncNativeWindows();
  }

  QScrollArea* FScrollBox = nullptr;  // child widgets: Qt frees them with the form's widget
  TScrollingClient* FClient = nullptr;
  bool FAutoScroll = false;
  TNativeHandle FParentWindow = 0;
  std::unique_ptr<QWindow> FHostWindow;    // Qt's stand-in for the foreign parent window
  std::unique_ptr<TDockFocus> FDockFocus;  // the keyboard while docked
};

bool TScrollingClient::event(QEvent* evento) {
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

bool TScrollingClient::eventFilter(QObject* objeto, QEvent* evento) {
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

bool TQtFormWidget::eventFilter(QObject* objeto, QEvent* evento) {
  return FPeer.Filter(objeto, evento) || TQtControlWidget::eventFilter(objeto, evento);
}

bool TQtFormWidget::focusNextPrevChild(bool next) {
  return FPeer.LeaveByTab(next) || TQtControlWidget::focusNextPrevChild(next);
}

bool TQtFormWidget::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  return FPeer.NativeEvent(eventType, message) || TQtControlWidget::nativeEvent(eventType, message, result);
}

void TQtFormWidget::wheelEvent(QWheelEvent* evento) {
  FPeer.HandleWheel(evento);
}

// Static storage: QApplication keeps references to its arguments for its whole life.
int ArgcAplicacao = 1;
char NomeAplicacao[] = "MarwenGlade";
char* ArgvAplicacao[] = {NomeAplicacao, nullptr};
QApplication* AplicacaoCriada = nullptr;

}  // namespace

std::unique_ptr<IFormPeer> CreateFormPeer(IControlEvents& Events) {
  return std::make_unique<TQtFormPeer>(Events);
}

void InitializeWindowing() {
  QCoreApplication* atual = QCoreApplication::instance();
  if (!atual) {
    AplicacaoCriada = new QApplication(ArgcAplicacao, ArgvAplicacao);
  } else if (!qobject_cast<QApplication*>(atual)) {
    throw EInvalidOperation(String(u"O programa anfitrião usa Qt sem janelas; a visão precisa de uma QApplication"));
  }
}

void FinalizeWindowing() {
  delete AplicacaoCriada;
  AplicacaoCriada = nullptr;
}

bool WindowingAvailable() {
  auto* aplicacao = qobject_cast<QApplication*>(QCoreApplication::instance());
  return aplicacao && aplicacao->thread() == QThread::currentThread();
}

TRect WorkArea() {
  QScreen* tela = QGuiApplication::primaryScreen();
  const QRect area = tela ? tela->availableGeometry() : QRect(0, 0, 640, 480);
  return Bounds(area.left(), area.top(), area.width(), area.height());
}

String WindowingName() {
  return QGuiApplication::platformName();
}

void MessageBeep() {
  QApplication::beep();
}
