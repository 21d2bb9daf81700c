// A Marwen Glade sheet with its view built and shown (offscreen), and helpers that find the
// view's controls by page and field.
#pragma once

#include "common/Componentes.h"
#include "common/Entrada.h"
#include "common/FichaDoHost.h"
#include "controls/KELDDBControls.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/DBCtrls.h"
#include "sheet/TfrmTeste.h"
#include "sheet/ficTeste.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>

struct TFichaComVisao {
  TFichaComVisao() {
    Visao = dynamic_cast<TfrmTeste*>(Ficha->GetVisao(0, true));
    if (!Visao) throw std::runtime_error("the sheet built no TfrmTeste");
    Visao->SetBounds(0, 0, 1040, 800);
    Visao->Show();
    if (!QTest::qWaitForWindowExposed(Widget(*Visao))) throw std::runtime_error("the view never showed");
  }

  TTabSheet* Pagina(int indice) const { return Visao->PageControl1()->Pages(indice); }
  TKELDDataSet* DataSet(int pagina) const {
    TKELDDataSet* datasets[] = {Ficha->CaixadeTexto(), Ficha->Pagina2(), Ficha->Pagina3()};
    return datasets[pagina];
  }
  void MostrarPagina(int indice) const {
    Visao->PageControl1()->SetActivePageIndex(indice);
    QApplication::processEvents();
  }
  int Rolagem() const { return Visao->VertScrollBar().Position(); }

  // The control of class T on page `pagina` bound to `campo`; with two, the one at `topo`.
  template <class T>
  T* Controle(int pagina, const QString& campo, int topo = -1) const {
    for (T* c : Filhos<T>(*Pagina(pagina))) {
      if (CampoDe(c) == campo && (topo < 0 || c->Top() == topo)) return c;
    }
    throw std::runtime_error("no control bound to " + campo.toStdString());
  }
  TDBEdit* Caixa(int pagina, const QString& campo, int topo = -1) const {
    return Controle<TDBEdit>(pagina, campo, topo);
  }

  static QString CampoDe(const TDBEdit* c) { return c->DataField(); }
  static QString CampoDe(const TDBMemo* c) { return c->DataField(); }
  static QString CampoDe(const TKDBBolinhaBase* c) { return c->GetDataField(); }

  TficTeste* Ficha = nullptr;
  TRef<IKELDFicha> Referencia = NovaFicha(Ficha);  // the host's, which frees the sheet
  TfrmTeste* Visao = nullptr;                      // owned by the sheet
};
