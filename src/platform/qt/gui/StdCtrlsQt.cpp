// The Qt peer of edit boxes and memos: a widget holding a QLineEdit or QPlainTextEdit that fills
// it and takes its focus. Keys reach the control's hooks before the editor's own handling.
#include "platform/gui/StdCtrls.h"
#include "platform/qt/gui/ControlsQt.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <limits>

namespace {

// The virtual-key code of a Qt key; 0 for a key that has none. Qt's codes of letters and digits
// are already their ASCII codes.
std::uint16_t TeclaVirtualDe(int Tecla) {
  if ((Tecla >= Qt::Key_0 && Tecla <= Qt::Key_9) || (Tecla >= Qt::Key_A && Tecla <= Qt::Key_Z))
    return std::uint16_t(Tecla);
  switch (Tecla) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
  }
}

// The character a key types, with the editing keys as their control characters; 0 when the key
// types nothing.
char16_t CaractereDe(const QKeyEvent& evento) {
  if (evento.matches(QKeySequence::Paste)) return chPaste;
  if (evento.matches(QKeySequence::Cut)) return chCut;
  switch (evento.key()) {
    case Qt::Key_Backspace: return chBackspace;
    case Qt::Key_Return:
    case Qt::Key_Enter: return chReturn;
    case Qt::Key_Escape: return chEscape;
    default: break;
  }
  const QString texto = evento.text();
  if (texto.isEmpty() || !texto.at(0).isPrint()) return 0;
  return texto.at(0).unicode();
}

// The Qt editor inside an edit box or memo: hands keys and focus changes to the box's events
// before the editor's own handling, which runs only for keys they leave alone. Events is cleared
// when the peer starts to go, so that the focus leaving a dying box reaches no one.
template <class QBase>
class TEditor : public QBase {
public:
  TEditor(QWidget* Caixa, IControlEvents& Events) : QBase(Caixa), FEvents(&Events) {}
  void Forget() { FEvents = nullptr; }

protected:
  void keyPressEvent(QKeyEvent* evento) override {
    if (FEvents && !Filtrar(*evento)) {
      evento->accept();
      return;
    }
    QBase::keyPressEvent(evento);
  }
  void focusInEvent(QFocusEvent* evento) override {
    QBase::focusInEvent(evento);
    if (FEvents) FEvents->PeerFocusIn(FocusReasonOf(evento->reason()));
  }
  void focusOutEvent(QFocusEvent* evento) override {
    QBase::focusOutEvent(evento);
    if (FEvents) FEvents->PeerFocusOut(FocusReasonOf(evento->reason()));
  }

private:
  // False when the events dropped the key.
  bool Filtrar(const QKeyEvent& evento) {
    std::uint16_t tecla = TeclaVirtualDe(evento.key());
    if (tecla != 0 && !FEvents->PeerKeyDown(tecla, ShiftStateOf(evento.modifiers(), Qt::NoButton))) return false;
    char16_t caractere = CaractereDe(evento);
    if (caractere == 0) return true;
    FEvents->PeerKeyPress(caractere);
    return caractere != 0;
  }

  IControlEvents* FEvents;
};

using TLinha = TEditor<QLineEdit>;
using TMemoQt = TEditor<QPlainTextEdit>;

bool TemVertical(TScrollStyle estilo) {
  return estilo == TScrollStyle::ssVertical || estilo == TScrollStyle::ssBoth;
}

bool TemHorizontal(TScrollStyle estilo) {
  return estilo == TScrollStyle::ssHorizontal || estilo == TScrollStyle::ssBoth;
}

class TQtEditPeer : public TQtWinPeer<IEditPeer> {
public:
  TQtEditPeer(QWidget* Pai, IControlEvents& Events, bool MultiLine)
      : TQtWinPeer(new TQtControlWidget(Pai, Events, false)) {
    if (MultiLine) {
      FMemo = new TMemoQt(FWidget, Events);
      QObject::connect(FMemo, &QPlainTextEdit::textChanged, FWidget, [this] { Mudou(); });
      FMemo->setTabChangesFocus(true);
      SetScrollBars(TScrollStyle::ssNone);
    } else {
      FLinha = new TLinha(FWidget, Events);
      QObject::connect(FLinha, &QLineEdit::textChanged, FWidget, [this] { Mudou(); });
    }
    FWidget->SetInner(Editor());
    FWidget->setFocusProxy(Editor());
    FWidget->setFocusPolicy(Qt::StrongFocus);
    UseBoxCursor();
    SetMaxLength(0);
  }

  // Neither the editor's signals nor its focus events may reach the control any more.
  ~TQtEditPeer() override {
    Editor()->disconnect(FWidget);
    if (FMemo) FMemo->Forget();
    if (FLinha) FLinha->Forget();
  }

  String Text() const override { return FMemo ? FMemo->toPlainText() : FLinha->text(); }

  void SetText(const String& Text) override {
    if (FMemo) {
      FMemo->setPlainText(Text);
      return;
    }
    FLinha->setText(Text);
    // A box the user is not typing in shows the start of a text too long for it.
    if (!FLinha->hasFocus()) FLinha->setCursorPosition(0);
  }

  // Qt puts the text back (losing selection and cursor) on every new maximum: only real
  // changes reach the editor.
  void SetMaxLength(int MaxLength) override {
    const int limite = MaxLength > 0 ? MaxLength : std::numeric_limits<int>::max();
    if (FLinha && FLinha->maxLength() != limite) FLinha->setMaxLength(limite);
  }

  void SetReadOnly(bool ReadOnly) override {
    if (FMemo)
      FMemo->setReadOnly(ReadOnly);
    else
      FLinha->setReadOnly(ReadOnly);
    UseBoxCursor();
  }

  void SelectAll() override {
    if (FMemo)
      FMemo->selectAll();
    else
      FLinha->selectAll();
  }

  void SetScrollBars(TScrollStyle ScrollBars) override {
    if (!FMemo) return;
    const auto politica = [](bool ligada) { return ligada ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; };
    FMemo->setVerticalScrollBarPolicy(politica(TemVertical(ScrollBars)));
    FMemo->setHorizontalScrollBarPolicy(politica(TemHorizontal(ScrollBars)));
    FMemo->setLineWrapMode(TemHorizontal(ScrollBars) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
  }

  bool Focused() const override { return Editor()->hasFocus(); }

  // The editor draws its text with the Text role only (WindowText would also colour a memo's
  // scroll bar arrows).
  void SetFontColor(TColor Color) override { SetRolesColor(*FWidget, {QPalette::Text}, Color); }

  // The box's background.
  void SetColor(TColor Color) override {
    QPalette paleta = Editor()->palette();
    paleta.setColor(QPalette::Base, ColorToQColor(Color));
    Editor()->setPalette(paleta);
  }

private:
  QWidget* Editor() const { return FMemo ? static_cast<QWidget*>(FMemo) : static_cast<QWidget*>(FLinha); }

  void Mudou() {
    if (IControlEvents* eventos = FWidget->Events()) eventos->PeerChanged();
  }

  // The editor shows the box's pointer, not the I-beam Qt gives it on its own (and again
  // whenever it turns read-only); a memo's scroll bars show the arrow.
  void UseBoxCursor() {
    if (FMemo) {
      FMemo->viewport()->unsetCursor();
      FMemo->verticalScrollBar()->setCursor(Qt::ArrowCursor);
      FMemo->horizontalScrollBar()->setCursor(Qt::ArrowCursor);
    } else {
      FLinha->unsetCursor();
    }
  }

  TLinha* FLinha = nullptr;  // child widgets: Qt frees them with the box's widget
  TMemoQt* FMemo = nullptr;
};

}  // namespace

std::unique_ptr<IEditPeer> CreateEditPeer(IWinControlPeer& Parent, IControlEvents& Events, bool MultiLine) {
  return std::make_unique<TQtEditPeer>(QtChildParent(Parent), Events, MultiLine);
}
