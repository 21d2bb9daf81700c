// A test-only sheet and its view, for the view framework before the Marwen Glade view exists:
// TFichaTesteVisao holds one dataset, "Dados" (Nome: string of 20, Notas: memo), and builds
// TfrmVisaoTeste, a scrolling view with one edit box on Nome and one memo on Notas, bound
// through a data source whose stored description names "fichaTesteVisao.Dados", as the
// Marwen Glade view names "ficTeste.CaixadeTexto".
#pragma once

#include "common/Campos.h"
#include "common/FichaDoHost.h"
#include "platform/db/Fields.h"
#include "platform/gui/DBCtrls.h"
#include "sheetfw/KELDPluginFicha.h"
#include "sheetfw/KELDVisaoFicha.h"

#include "HostInterfaced.h"

#include <QString>

class TfrmVisaoTeste : public TfrmVisaoFicha {
public:
  // Referencia: the sheet's dataset as the stored description names it; a view of another
  // sheet class names that class instead.
  TfrmVisaoTeste(TComponent* AOwner, KELDHandle AcoplarEm,
                 const QString& Referencia = QStringLiteral("fichaTesteVisao.Dados"))
      : TfrmVisaoFicha(AOwner, AcoplarEm) {
    ReadDescription([this, &Referencia] {
      SetName(QStringLiteral("frmVisaoTeste"));
      SetAutoScroll(true);
      Fonte = new TDataSource(this);
      Fonte->SetName(QStringLiteral("Fonte"));
      Fonte->SetDataSet(dynamic_cast<TDataSet*>(FindComponentReference(Referencia)));
      Nome = new TDBEdit(this, this);
      Nome->SetBounds(8, 8, 200, 30);
      Nome->SetDataSource(Fonte);
      Nome->SetDataField(QStringLiteral("Nome"));
      Notas = new TDBMemo(this, this);
      Notas->SetBounds(8, 900, 300, 120);  // below the fold: the view scrolls
      Notas->SetScrollBars(TScrollStyle::ssVertical);
      Notas->SetDataSource(Fonte);
      Notas->SetDataField(QStringLiteral("Notas"));
    });
  }

  TDataSource* Fonte = nullptr;
  TDBEdit* Nome = nullptr;
  TDBMemo* Notas = nullptr;
};

class TFichaTesteVisao : public TKELDFicha {
public:
  explicit TFichaTesteVisao(TComponent* AOwner) : TKELDFicha(AOwner) {
    Dados = new TKELDDataSet(this);
    Dados->SetName(QStringLiteral("Dados"));
    Nome = NovoCampo<TStringField>(Dados, "Nome");
    Nome->SetSize(20);
    Notas = NovoCampo<TMemoField>(Dados, "Notas");
    OnCreate = TNotifyEvent(this, &TFichaTesteVisao::Abrir);
  }

  TFrmBaseVisaoFichaClass GetClasseVisao() override { return ClasseVisao<TfrmVisaoTeste>(); }

  TfrmVisaoTeste* Visao() const { return dynamic_cast<TfrmVisaoTeste*>(VisaoInstanciada()); }
  // Gives the current (first) record this name, posted.
  void SetNome(const QString& nome) {
    Dados->RecordCount() == 0 ? Dados->Append() : Dados->Edit();
    Nome->SetAsString(nome);
    Dados->Post();
  }

  TKELDDataSet* Dados;
  TStringField* Nome;
  TMemoField* Notas;

private:
  void Abrir(TObject*) { Dados->Open(); }
};
