// Finding the controls of a form, and the native editors inside edit boxes, as tests need them.
// The native parts are the Qt backend's widgets: they are found among the widgets of the
// controls' peers.
#pragma once

#include "platform/core/Classes.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/qt/gui/ControlsQt.h"
#include "platform/qt/gui/GraphicsQt.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <memory>
#include <vector>

// A picture control's pixels as an image over them (nothing copied: the same bits), and an
// image's pixels for a picture control to show.
inline QImage Imagem(const TPixelView& Pixels) {
  return Pixels.Empty() ? QImage() : ViewToQImage(Pixels);
}
inline std::shared_ptr<IPixelStorage> PixelsDe(const QImage& Figura) {
  return std::make_shared<TQtPixelStorage>(ToPixelFormat(Figura));
}

// The components Dono owns that are of class T, in creation order.
template <class T>
std::vector<T*> Encontrar(const TComponent& Dono) {
  std::vector<T*> achados;
  for (int i = 0; i < Dono.ComponentCount(); ++i)
    if (auto* achado = dynamic_cast<T*>(Dono.Components(i))) achados.push_back(achado);
  return achados;
}

// The native widget of a control; null while the control has no peer.
inline QWidget* Widget(const TControl& Controle) {
  return ControlWidget(Controle);
}

// The single-line editor inside an edit box; null in a memo.
inline QLineEdit* EditorDeLinha(const TCustomEdit& Caixa) {
  return Widget(Caixa)->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// The multi-line editor inside a memo; null in an edit box.
inline QPlainTextEdit* EditorDeMemo(const TCustomEdit& Caixa) {
  return Widget(Caixa)->findChild<QPlainTextEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// The native vertical scroll bar of a form, where the user turns the wheel or drags.
inline QScrollBar* BarraVertical(const TForm& Form) {
  return Widget(Form)->findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)->verticalScrollBar();
}

// The native tabs of a page control.
inline QTabWidget* AbasNativas(const TPageControl& Paginas) {
  return Widget(Paginas)->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
}

// The native menu that shows Menu, found among the application's widgets by the component's
// address it carries.
inline QMenu* MenuNativo(const TPopupMenu& Menu) {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* menu = qobject_cast<QMenu*>(widget);
    if (menu && menu->property("TPopupMenu").value<quintptr>() == quintptr(&Menu)) return menu;
  }
  return nullptr;
}

// The native entry of an item in its menu.
inline QAction* AcaoNativa(const TMenuItem& Item) {
  return MenuNativo(*Item.Menu())->actions().at(Item.Menu()->IndexOf(&Item));
}

// The editor inside an edit box or memo: the widget that takes its keys.
inline QWidget* Editor(const TCustomEdit& Caixa) {
  if (QLineEdit* linha = EditorDeLinha(Caixa)) return linha;
  return EditorDeMemo(Caixa);
}

// The controls of class T inside Pai, at any depth, in creation order.
template <class T>
std::vector<T*> Filhos(const TControl& Pai) {
  std::vector<T*> achados;
  for (TControl* filho : Pai.Controls()) {
    if (auto* achado = dynamic_cast<T*>(filho)) achados.push_back(achado);
    for (T* neto : Filhos<T>(*filho)) achados.push_back(neto);
  }
  return achados;
}

// The first control of class T inside Pai; null when there is none.
template <class T>
T* Filho(const TControl& Pai) {
  const std::vector<T*> achados = Filhos<T>(Pai);
  return achados.empty() ? nullptr : achados.front();
}

// A pointer to a component that becomes null when the component is freed.
template <class T>
class TPonteiroVigiado : public TComponent {
public:
  TPonteiroVigiado(T* Alvo) : TComponent(nullptr), FAlvo(Alvo) {
    if (FAlvo) FAlvo->FreeNotification(this);
  }
  ~TPonteiroVigiado() override {
    if (FAlvo) FAlvo->RemoveFreeNotification(this);
  }
  TPonteiroVigiado(const TPonteiroVigiado&) = delete;
  TPonteiroVigiado& operator=(const TPonteiroVigiado&) = delete;

  bool isNull() const { return FAlvo == nullptr; }
  T* data() const { return FAlvo; }
  T* operator->() const { return FAlvo; }
  operator T*() const { return FAlvo; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == FAlvo) FAlvo = nullptr;
  }

private:
  T* FAlvo;
};
