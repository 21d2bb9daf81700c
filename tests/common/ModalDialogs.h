// Drives modal dialogs in tests: the action runs inside the dialog's own modal loop, as soon
// as the dialog is the active modal widget.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

inline void QuandoModalAbrir(std::function<void(QWidget*)> acao, int limiteMs = 5000) {
  auto relogio = std::make_shared<QElapsedTimer>();
  relogio->start();
  auto sondar = std::make_shared<std::function<void()>>();
  *sondar = [acao = std::move(acao), relogio, sondar, limiteMs]() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal && relogio->elapsed() < limiteMs) {
      QTimer::singleShot(10, *sondar);
      return;
    }
    if (modal) acao(modal);
    *sondar = nullptr;  // breaks the self-reference; the running copy belongs to the timer
  };
  QTimer::singleShot(0, *sondar);
}
