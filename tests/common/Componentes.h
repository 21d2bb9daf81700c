// Finding the controls of a form, and the native editors inside edit boxes, as tests need them.
// The editors are Qt widgets inside the box for now: they are found among its Qt children.
#pragma once

#include "platform/core/Classes.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <vector>

// The components Dono owns that are of class T, in creation order.
template <class T>
std::vector<T*> Encontrar(const TComponent& Dono) {
  std::vector<T*> achados;
  for (int i = 0; i < Dono.ComponentCount(); ++i)
    if (auto* achado = dynamic_cast<T*>(Dono.Components(i))) achados.push_back(achado);
  return achados;
}

// The single-line editor inside an edit box; null in a memo.
inline QLineEdit* EditorDeLinha(const TCustomEdit& Caixa) {
  return Caixa.findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// The multi-line editor inside a memo; null in an edit box.
inline QPlainTextEdit* EditorDeMemo(const TCustomEdit& Caixa) {
  return Caixa.findChild<QPlainTextEdit*>(QString(), Qt::FindDirectChildrenOnly);
}

// The native vertical scroll bar of a form, where the user turns the wheel or drags.
inline QScrollBar* BarraVertical(const TForm& Form) {
  return Form.findChild<QScrollArea*>(QString(), Qt::FindDirectChildrenOnly)->verticalScrollBar();
}

// The native tabs of a page control.
inline QTabWidget* AbasNativas(const TPageControl& Paginas) {
  return Paginas.findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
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
