// Mouse presses delivered to a widget the way the window system would deliver them.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

inline void EnviarMouse(QWidget* Alvo, QEvent::Type Tipo, QPoint Ponto, Qt::MouseButton Botao,
                        Qt::KeyboardModifiers Teclas = Qt::NoModifier) {
  const Qt::MouseButtons botoes = Tipo == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Botao);
  QMouseEvent evento(Tipo, QPointF(Ponto), QPointF(Alvo->mapToGlobal(Ponto)), Botao, botoes, Teclas);
  QApplication::sendEvent(Alvo, &evento);
}

inline void Clicar(QWidget* Alvo, QPoint Ponto, Qt::MouseButton Botao = Qt::LeftButton) {
  EnviarMouse(Alvo, QEvent::MouseButtonPress, Ponto, Botao);
  EnviarMouse(Alvo, QEvent::MouseButtonRelease, Ponto, Botao);
}

// Press, release, double-click press, release: the second press carries the double-click flag.
inline void ClicarDuasVezes(QWidget* Alvo, QPoint Ponto) {
  Clicar(Alvo, Ponto);
  EnviarMouse(Alvo, QEvent::MouseButtonDblClick, Ponto, Qt::LeftButton);
  EnviarMouse(Alvo, QEvent::MouseButtonRelease, Ponto, Qt::LeftButton);
}

// The widget painted alone onto magenta, so that pixels it leaves untouched stay magenta.
inline QImage Renderizar(QWidget& Controle) {
  QImage imagem(Controle.size(), QImage::Format_RGB32);
  imagem.fill(QColor(255, 0, 255));
  Controle.render(&imagem, QPoint(), QRegion(), QWidget::DrawChildren);
  return imagem;
}
