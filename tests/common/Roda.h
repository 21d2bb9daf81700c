// Turns the mouse wheel over a widget the way the user does: the event starts at the widget
// under the pointer and travels up its parents until one takes it.
#pragma once

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

inline void GirarRoda(QWidget* alvo, int delta, Qt::KeyboardModifiers teclas = Qt::NoModifier) {
  QWheelEvent evento(QPointF(5, 5), alvo->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta),
                     Qt::NoButton, teclas, Qt::NoScrollPhase, false);
  // Only the user's wheel events travel up to the parents: deliver it as one of those
  // (sendEvent would mark it as synthesised).
  QSpontaneKeyEvent::setSpontaneous(&evento);
  qApp->notify(alvo, &evento);
}
