// The Marwen Glade view: three illustrated pages of data-bound boxes, dots and the portrait,
// laid out in TfrmTeste.ui. The form makes what the layout does not hold: the data sources,
// bound to the datasets of the sheet that builds the view, and the portrait's pop-up menu.
#pragma once

#include "sheetfw/KELDVisaoFicha.h"

#include <memory>

class TDataSource;
class TMenuItem;
class TPageControl;
class TPopupMenu;

namespace Ui {
class TfrmTeste;
}

class TfrmTeste : public TfrmVisaoFicha {
  Q_OBJECT

public:
  TfrmTeste(TComponent* AOwner, KELDHandle AcoplarEm);
  ~TfrmTeste() override;

  TDataSource* CaixadeTexto() const { return FCaixadeTexto; }
  TDataSource* Pagina2() const { return FPagina2; }
  TDataSource* Pagina3() const { return FPagina3; }
  TPopupMenu* PopupMenu1() const { return FPopupMenu1; }
  TMenuItem* URLdaFOTO1() const { return FURLdaFOTO1; }
  TPageControl* PageControl1() const;

  // "Endereço da foto": scrolls to the top, puts the page-1 dataset into edit state (a
  // read-only sheet refuses silently here, before any dialog) and asks for the address, at
  // most 255 characters. OK writes it into "Foto", unposted; Cancel leaves "Foto" as it was.
  void URLdaFOTO1Click(TObject* Sender);

private:
  void LerDescricao();
  TDataSource* CriarFonte(const QString& Nome, const QString& DataSet);
  void CriarPopupMenu();
  void AplicarPropriedades();

  std::unique_ptr<Ui::TfrmTeste> FUi;
  TDataSource* FCaixadeTexto = nullptr;  // these four are owned by the form as components
  TDataSource* FPagina2 = nullptr;
  TDataSource* FPagina3 = nullptr;
  TPopupMenu* FPopupMenu1 = nullptr;
  TMenuItem* FURLdaFOTO1 = nullptr;
};
