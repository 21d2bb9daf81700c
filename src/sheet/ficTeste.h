// The Marwen Glade sheet: its data module TficTeste (three datasets, 244 fields) and the one
// plug-in descriptor that offers it to the host.
#pragma once

#include "sheetfw/KELDPluginFicha.h"

class TficTeste : public TKELDFicha {
public:
  explicit TficTeste(TComponent* AOwner);

  TKELDDataSet* CaixadeTexto() const { return FCaixadeTexto; }
  TKELDDataSet* Pagina2() const { return FPagina2; }
  TKELDDataSet* Pagina3() const { return FPagina3; }

  // The creation handler: opens the three datasets.
  void KELDFichaCreate(TObject* Sender);
  // The sheet's view is TfrmTeste.
  TFrmBaseVisaoFichaClass GetClasseVisao() override;

private:
  TKELDDataSet* FCaixadeTexto;
  TKELDDataSet* FPagina2;
  TKELDDataSet* FPagina3;
};

// One field of the schema: its name (exact, blanks and accents included), and for a string
// field its declared size (0: not declared, the framework's default); integers have no size.
struct TCampoFicha {
  String Nome;
  bool Texto;
  int Tamanho;
};

// The fields of each dataset in their saved order.
const std::vector<TCampoFicha>& CamposCaixadeTexto();
const std::vector<TCampoFicha>& CamposPagina2();
const std::vector<TCampoFicha>& CamposPagina3();

// Start-up: creates the Marwen Glade descriptor, which the descriptor list then owns.
void IniciarFichaTeste();
