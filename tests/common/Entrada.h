// Input as the user gives it to the controls: typing into a box, keys, the mouse wheel. Each goes
// to the native widget that would receive it (a box's inner editor), the way the window system
// delivers it; they are implemented over Qt's test input for now.
#pragma once

#include "common/Componentes.h"
#include "common/Roda.h"
#include "platform/core/Classes.h"
#include "platform/gui/Controls.h"
#include "platform/gui/StdCtrls.h"

#include <QTest>
#include <cstdint>

// Gives the box the keyboard focus, as a click into it does.
inline void Focar(TCustomEdit& Caixa) {
  Editor(Caixa)->setFocus(Qt::MouseFocusReason);
}

// Types Texto into the box, one key per character, after giving it the focus.
inline void Digitar(TCustomEdit& Caixa, const String& Texto) {
  Focar(Caixa);
  QTest::keyClicks(Editor(Caixa), Texto);
}

namespace entrada_detalhe {

inline Qt::Key TeclaQt(std::uint16_t Tecla) {
  if ((Tecla >= u'0' && Tecla <= u'9') || (Tecla >= u'A' && Tecla <= u'Z')) return Qt::Key(Tecla);
  switch (Tecla) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return Qt::Key_unknown;
  }
}

inline Qt::KeyboardModifiers TeclasQt(TShiftState Shift) {
  Qt::KeyboardModifiers teclas = Qt::NoModifier;
  if (Shift & ssShift) teclas |= Qt::ShiftModifier;
  if (Shift & ssCtrl) teclas |= Qt::ControlModifier;
  if (Shift & ssAlt) teclas |= Qt::AltModifier;
  return teclas;
}

}  // namespace entrada_detalhe

// Presses and releases one key (a virtual-key code: VK_*, a letter or a digit) in the box, with
// the Shift, Ctrl and Alt of Shift held.
inline void Teclar(TCustomEdit& Caixa, std::uint16_t Tecla, TShiftState Shift = 0) {
  QTest::keyClick(Editor(Caixa), entrada_detalhe::TeclaQt(Tecla), entrada_detalhe::TeclasQt(Shift));
}

// Turns the wheel over the box (Delta: 120 a notch, positive away from the user).
inline void Rodar(TCustomEdit& Caixa, int Delta, TShiftState Shift = 0) {
  GirarRoda(Editor(Caixa), Delta, entrada_detalhe::TeclasQt(Shift));
}

// Turns the wheel over the form's vertical scroll bar.
inline void RodarNaBarra(TForm& Form, int Delta, TShiftState Shift = 0) {
  GirarRoda(BarraVertical(Form), Delta, entrada_detalhe::TeclasQt(Shift));
}
