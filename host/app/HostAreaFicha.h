// The native host window of one open character: the sheet's view docks into it as a child window
// of the window system, and every change of its size is handed on to the view as its maximum.
// The area is a stop of the window's tab order: Tab into it hands the keyboard to the view, and
// Tab out of the view's last control comes back to the control after the area.
#pragma once

#include "HostFicha.h"
#include "HostXEmbed.h"

#include <QWidget>
#include <memory>

class THostDialogos;

class THostAreaFicha : public QWidget {
  Q_OBJECT

public:
  // Takes over ficha; dialogos (lent, outlives the area) shows errors of the module.
  THostAreaFicha(std::unique_ptr<THostFicha> ficha, THostDialogos& dialogos, QWidget* parent = nullptr);
  // The character, and with it the docked view, goes before the native window does.
  ~THostAreaFicha() override;

  THostFicha& Ficha() const { return *FFicha; }
  // The native window's handle as the boundary passes it (32 bits).
  KELDHandle Handle();
  // Docks the view and hands on the current size; errors of the module pass through.
  void Acoplar();
  // Gives the keyboard to the docked view (to its current, first or last control).
  void EntregarTeclado(TEntradaTeclado entrada);

protected:
  void resizeEvent(QResizeEvent* evento) override;
  void focusInEvent(QFocusEvent* evento) override;
  bool nativeEvent(const QByteArray& tipo, void* mensagem, qintptr* resultado) override;

private:
  void PassarTamanho();

  std::unique_ptr<THostFicha> FFicha;
  THostDialogos& FDialogos;
  bool FPassarTamanho = true;  // switched off after the module failed once, so errors do not repeat
};
