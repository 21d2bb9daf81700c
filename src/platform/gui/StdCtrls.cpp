#include "platform/gui/StdCtrls.h"

#include "platform/core/Guardas.h"
#include "platform/gui/Forms.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <limits>

namespace {

TShiftState EstadoDe(const QKeyEvent& evento) {
  TShiftState estado = 0;
  if (evento.modifiers() & Qt::ShiftModifier) estado |= ssShift;
  if (evento.modifiers() & Qt::AltModifier) estado |= ssAlt;
  if (evento.modifiers() & Qt::ControlModifier) estado |= ssCtrl;
  return estado;
}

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

}  // namespace

// The box an editor serves; cleared when the box starts to go, so that the focus leaving
// a dying box reaches no hook.
struct TEditorDono {
  TCustomEdit* FCaixa;
};

// The Qt editor inside an edit box or memo: hands keys and focus changes to the box's hooks
// before the editor's own handling, which runs only for keys the hooks leave alone.
template <class QBase>
class TEditor : public QBase, public TEditorDono {
public:
  TEditor(TCustomEdit* caixa) : QBase(caixa), TEditorDono{caixa} {}

protected:
  void keyPressEvent(QKeyEvent* evento) override {
    if (FCaixa && !Filtrar(*evento)) {
      evento->accept();
      return;
    }
    QBase::keyPressEvent(evento);
  }
  void focusInEvent(QFocusEvent* evento) override {
    QBase::focusInEvent(evento);
    if (FCaixa && EntreControles(*evento)) Guardar([this] { FCaixa->DoEnter(); });
  }
  void focusOutEvent(QFocusEvent* evento) override {
    QBase::focusOutEvent(evento);
    if (FCaixa && EntreControles(*evento)) Guardar([this] { FCaixa->DoExit(); });
  }

private:
  // Entering and leaving mean moving between controls: a window that loses activation, or a
  // menu that opens over the box, leaves the focus where it is.
  static bool EntreControles(const QFocusEvent& evento) {
    const Qt::FocusReason razao = evento.reason();
    return razao != Qt::ActiveWindowFocusReason && razao != Qt::PopupFocusReason && razao != Qt::MenuBarFocusReason;
  }

  // Runs the box's hooks for one key; false when they dropped it.
  bool Filtrar(const QKeyEvent& evento) {
    bool passa = true;
    const bool ok = Guardar([&] {
      std::uint16_t tecla = TeclaVirtualDe(evento.key());
      if (tecla != 0) {
        FCaixa->KeyDown(tecla, EstadoDe(evento));
        if (tecla == 0) {
          passa = false;
          return;
        }
      }
      char16_t caractere = CaractereDe(evento);
      if (caractere == 0) return;
      FCaixa->KeyPress(caractere);
      passa = caractere != 0;
    });
    return ok && passa;
  }

  // Errors must not escape into Qt's event dispatch: a failing hook drops the key.
  template <class F>
  bool Guardar(F&& f) {
    try {
      f();
      return true;
    } catch (const std::exception& erro) {
      HandleException(erro);
      return false;
    }
  }
};

TCustomEdit::TCustomEdit(TComponent* AOwner, TControl* AParent) : TCustomEdit(AOwner, AParent, false) {}

TCustomEdit::TCustomEdit(TComponent* AOwner, TControl* AParent, bool AMultiLine) : TControl(AOwner, AParent) {
  if (AMultiLine) {
    FMemo = new TEditor<QPlainTextEdit>(this);
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { EditorChanged(); });
  } else {
    FLinha = new TEditor<QLineEdit>(this);
    connect(FLinha, &QLineEdit::textChanged, this, [this] { EditorChanged(); });
  }
  setFocusProxy(EditorWidget());
  setFocusPolicy(Qt::StrongFocus);
  SetCursor(crDefault);  // an edit box's own pointer; a layout may give it another
  UseBoxCursor();
  SetMaxLength(0);
}

// The editor shows the box's pointer, not the I-beam Qt gives it on its own (and again whenever
// it turns read-only); a memo's scroll bars show the arrow.
void TCustomEdit::UseBoxCursor() {
  if (FMemo) {
    FMemo->viewport()->unsetCursor();
    FMemo->verticalScrollBar()->setCursor(Qt::ArrowCursor);
    FMemo->horizontalScrollBar()->setCursor(Qt::ArrowCursor);
  } else {
    FLinha->unsetCursor();
  }
}

TCustomEdit::~TCustomEdit() {
  // Neither the editor's signals nor its focus events may reach a half-destroyed box.
  EditorWidget()->disconnect(this);
  dynamic_cast<TEditorDono&>(*EditorWidget()).FCaixa = nullptr;
}

String TCustomEdit::Text() const {
  return FMemo ? FMemo->toPlainText() : FLinha->text();
}

void TCustomEdit::SetText(const String& valor) {
  if (valor == Text()) return;
  FSettingText = true;
  TGuardaEscopo restaurar([this] { FSettingText = false; });
  if (FMemo) {
    FMemo->setPlainText(valor);
  } else {
    FLinha->setText(valor);
    // A box the user is not typing in shows the start of a text too long for it.
    if (!FLinha->hasFocus()) FLinha->setCursorPosition(0);
  }
  FModified = false;
}

// Qt puts the text back (losing selection and cursor) on every new maximum: only real
// changes reach the editor.
void TCustomEdit::SetMaxLength(int valor) {
  const int limite = valor > 0 ? valor : std::numeric_limits<int>::max();
  FMaxLength = valor < 0 ? 0 : valor;
  if (FLinha && FLinha->maxLength() != limite) FLinha->setMaxLength(limite);
}

void TCustomEdit::SetReadOnly(bool valor) {
  FReadOnly = valor;
  if (FMemo)
    FMemo->setReadOnly(valor);
  else
    FLinha->setReadOnly(valor);
  UseBoxCursor();
}

void TCustomEdit::SetColor(TColor Value) {
  QPalette paleta = EditorWidget()->palette();
  paleta.setColor(QPalette::Base, ColorToQColor(Value));
  EditorWidget()->setPalette(paleta);
}

void TCustomEdit::SetFontColor(TColor Value) {
  SetRolesColor({QPalette::Text}, Value);
}

void TCustomEdit::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"Color") return SetColor(DescribedColor(Value));
  TControl::SetProperty(Name, Value);
}

void TCustomEdit::SelectAll() {
  if (FMemo)
    FMemo->selectAll();
  else
    FLinha->selectAll();
}

bool TCustomEdit::Focused() const {
  return EditorWidget()->hasFocus();
}

void TCustomEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {}

void TCustomEdit::KeyPress(char16_t& Key) {}

void TCustomEdit::Change() {
  OnChange(this);
}

void TCustomEdit::UpdateInnerBounds() {
  EditorWidget()->setGeometry(rect());
}

QWidget* TCustomEdit::EditorWidget() const {
  return FMemo ? static_cast<QWidget*>(FMemo) : static_cast<QWidget*>(FLinha);
}

void TCustomEdit::EditorChanged() {
  if (!FSettingText) FModified = true;
  try {
    Change();
  } catch (const std::exception& erro) {
    HandleException(erro);
  }
}

TCustomMemo::TCustomMemo(TComponent* AOwner, TControl* AParent) : TCustomEdit(AOwner, AParent, true) {
  FMemo->setTabChangesFocus(true);
  SetScrollBars(TScrollStyle::ssNone);
}

namespace {

bool TemVertical(TScrollStyle estilo) {
  return estilo == TScrollStyle::ssVertical || estilo == TScrollStyle::ssBoth;
}

bool TemHorizontal(TScrollStyle estilo) {
  return estilo == TScrollStyle::ssHorizontal || estilo == TScrollStyle::ssBoth;
}

constexpr TIdentValue<TScrollStyle> EstilosDeRolagem[] = {{u"ssNone", TScrollStyle::ssNone},
                                                          {u"ssHorizontal", TScrollStyle::ssHorizontal},
                                                          {u"ssVertical", TScrollStyle::ssVertical},
                                                          {u"ssBoth", TScrollStyle::ssBoth}};

}  // namespace

void TCustomMemo::SetScrollBars(TScrollStyle valor) {
  FScrollBars = valor;
  const auto politica = [](bool ligada) { return ligada ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff; };
  FMemo->setVerticalScrollBarPolicy(politica(TemVertical(valor)));
  FMemo->setHorizontalScrollBarPolicy(politica(TemHorizontal(valor)));
  FMemo->setLineWrapMode(TemHorizontal(valor) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}

void TCustomMemo::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"ScrollBars") return SetScrollBars(IdentToValue(Value, EstilosDeRolagem));
  TCustomEdit::SetProperty(Name, Value);
}
