// The Marwen Glade view: three illustrated pages of data-bound boxes, dots and the portrait,
// laid out in TfrmTeste.ui and read from the description the build makes of it. The form makes
// what the layout does not hold: the data sources, bound to the datasets of the sheet that builds
// the view, and the portrait's pop-up menu.
#pragma once

#include "sheetfw/KELDVisaoFicha.h"

class TDataSet;
class TDataSource;
class TField;
class TMenuItem;
class TPageControl;
class TPopupMenu;

class TfrmTeste : public TfrmVisaoFicha {
public:
  TfrmTeste(TComponent* AOwner, KELDHandle AcoplarEm);
  ~TfrmTeste() override;

  TDataSource* CaixadeTexto() const { return FCaixadeTexto; }
  TDataSource* Pagina2() const { return FPagina2; }
  TDataSource* Pagina3() const { return FPagina3; }
  TPopupMenu* PopupMenu1() const { return FPopupMenu1; }
  TMenuItem* URLdaFOTO1() const { return FURLdaFOTO1; }
  TMenuItem* EscolherImagem1() const { return FEscolherImagem1; }
  TMenuItem* RemoverFoto1() const { return FRemoverFoto1; }
  TPageControl* PageControl1() const { return FPageControl1; }

  // Each of the portrait's items first scrolls to the top, does nothing on a read-only sheet,
  // and leaves "Foto" unposted.
  // "Endereço da foto": puts the page-1 dataset into edit state (a read-only sheet refuses
  // silently here, before the dialog) and asks for the address, starting with the current one selected; at most
  // 255 characters are typed (or as many as the current address has). OK writes it into "Foto";
  // Cancel leaves "Foto" as it was.
  void URLdaFOTO1Click(TObject* Sender);
  // "Escolher imagem...": asks for a picture file, from the folder of the current portrait when
  // it is a local file; "Foto" becomes the file: address of the file chosen. Cancel changes
  // nothing, not even the dataset's state.
  void EscolherImagem1Click(TObject* Sender);
  // "Remover foto": empties "Foto".
  void RemoverFoto1Click(TObject* Sender);
  // Before the menu opens: on a read-only sheet every item is disabled; "Remover foto" also when
  // there is no portrait address.
  void PopupMenu1Popup(TObject* Sender);

private:
  void LerDescricao();
  TDataSource* CriarFonte(const String& Nome, const String& DataSet);
  TMenuItem* CriarItem(const String& Nome, const String& Caption, void (TfrmTeste::*AoClicar)(TObject*));
  void CriarPopupMenu();
  bool FotoEditavel() const;
  // Scrolls to the top and puts the portrait's dataset into edit state; its "Foto" field, or
  // null when the view has no dataset.
  TField* EditarFoto();

  TDataSource* FCaixadeTexto = nullptr;  // these are owned by the form as components
  TDataSource* FPagina2 = nullptr;
  TDataSource* FPagina3 = nullptr;
  TPopupMenu* FPopupMenu1 = nullptr;
  TMenuItem* FURLdaFOTO1 = nullptr;
  TMenuItem* FEscolherImagem1 = nullptr;
  TMenuItem* FRemoverFoto1 = nullptr;
  TPageControl* FPageControl1 = nullptr;
};
