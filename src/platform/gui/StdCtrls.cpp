#include "platform/gui/StdCtrls.h"

#include "platform/gui/Forms.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <limits>

namespace {

TShiftState EstadoDe(const QKeyEvent& evento) {
  TShiftState estado = 0;
  if (evento.modifiers() & Qt::ShiftModifier) estado |= ssShift;
  if (evento.modifiers() & Qt::AltModifier) estado |= ssAlt;
  if (evento.modifiers() & Qt::ControlModifier) estado |= ssCtrl;
  return estado;
}

// The character a key types, with the editing keys as their control characters; null when
// the key types nothing.
QChar CaractereDe(const QKeyEvent& evento) {
  if (evento.matches(QKeySequence::Paste)) return QChar(chPaste);
  if (evento.matches(QKeySequence::Cut)) return QChar(chCut);
  switch (evento.key()) {
    case Qt::Key_Backspace: return QChar(chBackspace);
    case Qt::Key_Escape: return QChar(chEscape);
    default: break;
  }
  const QString texto = evento.text();
  if (texto.isEmpty() || !texto.at(0).isPrint()) return QChar();
  return texto.at(0);
}

}  // namespace

// The Qt editor inside an edit box or memo: hands keys and focus changes to the box's hooks
// before the editor's own handling, which runs only for keys the hooks leave alone.
template <class QBase>
class TEditor : public QBase {
public:
  TEditor(TCustomEdit* caixa) : QBase(caixa), FCaixa(caixa) {}

protected:
  void keyPressEvent(QKeyEvent* evento) override {
    if (!Filtrar(*evento)) {
      evento->accept();
      return;
    }
    QBase::keyPressEvent(evento);
  }
  void focusInEvent(QFocusEvent* evento) override {
    QBase::focusInEvent(evento);
    Guardar([this] { FCaixa->DoEnter(); });
  }
  void focusOutEvent(QFocusEvent* evento) override {
    QBase::focusOutEvent(evento);
    Guardar([this] { FCaixa->DoExit(); });
  }

private:
  // Runs the box's hooks for one key; false when they dropped it.
  bool Filtrar(const QKeyEvent& evento) {
    bool passa = true;
    const bool ok = Guardar([&] {
      int tecla = evento.key();
      FCaixa->KeyDown(tecla, EstadoDe(evento));
      if (tecla == 0) {
        passa = false;
        return;
      }
      QChar caractere = CaractereDe(evento);
      if (caractere.isNull()) return;
      FCaixa->KeyPress(caractere);
      passa = !caractere.isNull();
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

  TCustomEdit* FCaixa;
};

TCustomEdit::TCustomEdit(TComponent* AOwner, QWidget* AParent) : TCustomEdit(AOwner, AParent, false) {}

TCustomEdit::TCustomEdit(TComponent* AOwner, QWidget* AParent, bool AMultiLine)
    : TControl(AOwner, AParent) {
  if (AMultiLine) {
    FMemo = new TEditor<QPlainTextEdit>(this);
    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { EditorChanged(); });
  } else {
    FLinha = new TEditor<QLineEdit>(this);
    connect(FLinha, &QLineEdit::textChanged, this, [this] { EditorChanged(); });
  }
  setFocusProxy(EditorWidget());
  setFocusPolicy(Qt::StrongFocus);
  SetMaxLength(0);
}

TCustomEdit::~TCustomEdit() {
  // The editor's signals must not reach a half-destroyed box.
  EditorWidget()->disconnect(this);
}

QString TCustomEdit::Text() const {
  return FMemo ? FMemo->toPlainText() : FLinha->text();
}

void TCustomEdit::SetText(const QString& valor) {
  if (valor == Text()) return;
  FSettingText = true;
  struct TRestaurar {
    bool& Flag;
    ~TRestaurar() { Flag = false; }
  } restaurar{FSettingText};
  if (FMemo)
    FMemo->setPlainText(valor);
  else
    FLinha->setText(valor);
  FModified = false;
}

void TCustomEdit::SetMaxLength(int valor) {
  FMaxLength = valor < 0 ? 0 : valor;
  if (FLinha) FLinha->setMaxLength(FMaxLength > 0 ? FMaxLength : std::numeric_limits<int>::max());
}

void TCustomEdit::SetReadOnly(bool valor) {
  FReadOnly = valor;
  if (FMemo)
    FMemo->setReadOnly(valor);
  else
    FLinha->setReadOnly(valor);
}

void TCustomEdit::SetColor(const QColor& cor) {
  QPalette paleta = EditorWidget()->palette();
  paleta.setColor(QPalette::Base, cor);
  EditorWidget()->setPalette(paleta);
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

void TCustomEdit::KeyDown(int& Key, TShiftState Shift) {}

void TCustomEdit::KeyPress(QChar& Key) {}

void TCustomEdit::Change() {
  OnChange(this);
}

void TCustomEdit::resizeEvent(QResizeEvent* evento) {
  EditorWidget()->setGeometry(rect());
  TControl::resizeEvent(evento);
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

TCustomMemo::TCustomMemo(TComponent* AOwner, QWidget* AParent) : TCustomEdit(AOwner, AParent, true) {
  SetScrollBars(TScrollStyle::ssNone);
}

void TCustomMemo::SetScrollBars(TScrollStyle valor) {
  FScrollBars = valor;
  const bool vertical = valor == TScrollStyle::ssVertical || valor == TScrollStyle::ssBoth;
  const bool horizontal = valor == TScrollStyle::ssHorizontal || valor == TScrollStyle::ssBoth;
  MemoEditor()->setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  MemoEditor()->setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  MemoEditor()->setLineWrapMode(horizontal ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
}
