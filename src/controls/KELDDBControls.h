// Data-aware dot controls: a single dot that shows and toggles a Boolean field, and a row of dots
// that shows and sets an integer field. Both are windowless, paint with their own pens and brushes
// and change their field only through its data link, so a read-only sheet refuses the change.
// And the URL image bound to a string field that holds the picture's address.
#pragma once

#include "controls/KELDControls.h"
#include "platform/db/DataLinks.h"
#include "platform/gui/GraphicControls.h"

#include <cstddef>
#include <memory>

// A data-aware control's binding to one field: owns the field data link, joins its data-change
// and update handlers to the control, has the control told when its data source is freed, and
// unhooks the handlers before the link goes (the link may report a last data change while it
// lets go of its data source; by then there is no control left to tell). A member of its control.
class TKDBLigacaoCampo {
public:
  TKDBLigacaoCampo(TControl* Controle, const TNotifyEvent& DataChange, const TNotifyEvent& UpdateData);
  ~TKDBLigacaoCampo();
  TKDBLigacaoCampo(const TKDBLigacaoCampo&) = delete;
  TKDBLigacaoCampo& operator=(const TKDBLigacaoCampo&) = delete;

  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  // The control asks to be told when the data source goes.
  void SetDataSource(TDataSource* Value);
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLink* DataLink() const { return FDataLink.get(); }
  // For the control's component notification: true when the data source is being removed, and
  // the control must unbind.
  bool FonteRemovida(TComponent* AComponent, TOperation Operation) const;

  // A data source that a stored description names, found among the control's owner's
  // components once the control's names are ready: at once, or when Loaded() is called.
  void SetDataSourceName(const String& Name);
  // The named data source, if one waits, goes to the control's SetDataSource.
  template <class TControle>
  void Loaded(TControle& Controle) {
    if (TDataSource* fonte = FDataSourceNomeado.Take(*FControle)) Controle.SetDataSource(fonte);
  }

private:
  TControl* FControle;  // the control this binding is a member of
  std::unique_ptr<TFieldDataLink> FDataLink;
  TNamedReference<TDataSource> FDataSourceNomeado{"DataSource"};
};

// DataSource, DataField and ReadOnly of a stored description, through the control's own setters
// (a data source once the control's names are ready); false for other names.
template <class TControle>
bool LerLigacao(TControle& Controle, TKDBLigacaoCampo& Campo, const String& Name, const TPropertyValue& Value) {
  if (Name == u"DataField") {
    Controle.SetDataField(Value.AsString());
  } else if (Name == u"ReadOnly") {
    Controle.SetReadOnly(Value.AsBoolean());
  } else if (Name == u"DataSource") {
    Campo.SetDataSourceName(Value.AsIdent());
    if (!Controle.ReferencesPending()) Campo.Loaded(Controle);
  } else {
    return false;
  }
  return true;
}

// The binding to one field and the five pens and brushes dots are drawn with. Draws nothing.
class TKDBBolinhaBase : public TGraphicControl {
public:
  explicit TKDBBolinhaBase(TComponent* AOwner, TControl* AParent = nullptr);
  ~TKDBBolinhaBase() override;

  // The binding's settings. The control asks to be told when the data source goes, and then
  // unbinds itself.
  virtual String GetDataField() const { return FCampo.DataField(); }
  virtual void SetDataField(const String& Value) { FCampo.SetDataField(Value); }
  virtual TDataSource* GetDataSource() const { return FCampo.DataSource(); }
  virtual void SetDataSource(TDataSource* Value) { FCampo.SetDataSource(Value); }
  virtual bool GetReadOnly() const { return FCampo.ReadOnly(); }
  virtual void SetReadOnly(bool Value) { FCampo.SetReadOnly(Value); }
  // The bound field, or null (no field named, dataset closed or no data source).
  TField* Field() const { return FCampo.Field(); }
  // The answer to the platform's query for a control's data link.
  TFieldDataLink* DataLink() const { return FCampo.DataLink(); }

  // Reading gives the control's own object; assigning copies the settings into it.
  TPen* PenVerdadeiro() const { return FPenVerdadeiro.get(); }
  void SetPenVerdadeiro(const TPen& Value) { FPenVerdadeiro->Assign(Value); }
  TPen* PenFalso() const { return FPenFalso.get(); }
  void SetPenFalso(const TPen& Value) { FPenFalso->Assign(Value); }
  TBrush* BrushVerdadeiro() const { return FBrushVerdadeiro.get(); }
  void SetBrushVerdadeiro(const TBrush& Value) { FBrushVerdadeiro->Assign(Value); }
  TBrush* BrushFalso() const { return FBrushFalso.get(); }
  void SetBrushFalso(const TBrush& Value) { FBrushFalso->Assign(Value); }
  TBrush* BrushFundo() const { return FBrushFundo.get(); }
  void SetBrushFundo(const TBrush& Value) { FBrushFundo->Assign(Value); }

  // Besides every control's: DataSource, DataField, ReadOnly, and the pens' and brushes'
  // settings (PenVerdadeiro.Color, .Width, .Style; BrushFundo.Color, .Style; ...).
  void SetProperty(const String& Name, const TPropertyValue& Value) override;

protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Change handler of the five pens and brushes: repaints.
  virtual void StyleChanged(TObject* Sender);
  // The data link's handlers; the base does nothing.
  virtual void DataChange(TObject* Sender) {}
  virtual void UpdateData(TObject* Sender) {}

  // Fills the client rectangle with BrushFundo, unless that brush is clear.
  void PintarFundo();
  // Takes the pen and brush of the filled or of the hollow state into the canvas.
  void UsarEstado(bool Verdadeiro);

private:
  // The pen or brush a dotted setting names ("BrushFalso" of "BrushFalso.Color"), or null.
  TPen* PenChamada(const String& Nome) const;
  TBrush* BrushChamado(const String& Nome) const;

  // Declared in the reverse of the order in which they are freed: the brushes go first, the
  // field binding last.
  TKDBLigacaoCampo FCampo;
  std::unique_ptr<TPen> FPenVerdadeiro;
  std::unique_ptr<TPen> FPenFalso;
  std::unique_ptr<TBrush> FBrushVerdadeiro;
  std::unique_ptr<TBrush> FBrushFalso;
  std::unique_ptr<TBrush> FBrushFundo;
};

// A single dot, filled while its field reads true; a left click toggles the field. The dot is the
// ellipse inscribed in the whole control, so a control that is not square shows an oval.
class TKDBBolinhaBooleana : public TKDBBolinhaBase {
public:
  explicit TKDBBolinhaBooleana(TComponent* AOwner, TControl* AParent = nullptr);
  // For forms built by uic: the form reading its description becomes the owner.
  explicit TKDBBolinhaBooleana(TControl* AParent) : TKDBBolinhaBooleana(nullptr, AParent) {}
  explicit TKDBBolinhaBooleana(std::nullptr_t) : TKDBBolinhaBooleana(nullptr, nullptr) {}
  ~TKDBBolinhaBooleana() override;

  // Reads the field afresh (false without one) and returns it.
  virtual bool GetIsVerdadeiro();
  // A new value is written through the data link and repainted; an equal one changes nothing.
  virtual void SetIsVerdadeiro(bool Value);

protected:
  void Paint() override;
  void DataChange(TObject* Sender) override;
  void UpdateData(TObject* Sender) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  bool FIsVerdadeiro = false;
};

// A row of NumeroMaximo dots of which the first ValorAtual are filled. A left click on the k-th
// dot's zone sets the field to k; on the first dot of a row showing exactly one, to 0.
class TKDBBolinhaNumerica : public TKDBBolinhaBase {
public:
  explicit TKDBBolinhaNumerica(TComponent* AOwner, TControl* AParent = nullptr);
  // For forms built by uic: the form reading its description becomes the owner.
  explicit TKDBBolinhaNumerica(TControl* AParent) : TKDBBolinhaNumerica(nullptr, AParent) {}
  explicit TKDBBolinhaNumerica(std::nullptr_t) : TKDBBolinhaNumerica(nullptr, nullptr) {}

  // The number of dots, 1 to 255.
  int NumeroMaximo() const { return FNumeroMaximo; }
  void SetNumeroMaximo(int Value);
  // The gap between dots in pixels, never negative.
  int Espacamento() const { return FEspacamento; }
  void SetEspacamento(int Value);
  // The value shown: the field's integer at the last data change, or the last click's.
  int ValorAtual() const { return FValorAtual; }

  // The dots' diameter: Width div NumeroMaximo - Espacamento, at most Height.
  virtual void GetTamanhoBolinha(int& Largura, int& Altura) const;

  // Besides every dot control's: NumeroMaximo and Espacamento, through their checks.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;

protected:
  void Paint() override;
  void DataChange(TObject* Sender) override;
  void UpdateData(TObject* Sender) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
  // The value a left click at X asks for, or the current value when it asks for nothing.
  int ValorDoClique(int X) const;

  int FNumeroMaximo = 5;
  int FValorAtual = 0;
  int FEspacamento = 4;
};

// Shows the picture whose URL is the bound field's text; every data change of the link (record
// moved, field changed, dataset opened or closed, binding changed) hands the current text to the
// picture, so an empty or null value, or a closed dataset, shows nothing. Never writes its field.
// A stored description names the binding through DataSource (a data source among the form's
// components, found once the form is loaded) and DataField.
class TKDBUrlImage : public TKCustomURLImage {
public:
  explicit TKDBUrlImage(TComponent* AOwner, TControl* AParent = nullptr);
  // For forms built by uic: the form adopts the control as its owner afterwards; until then the
  // parent widget frees it.
  explicit TKDBUrlImage(TControl* AParent);
  explicit TKDBUrlImage(std::nullptr_t) : TKDBUrlImage(static_cast<TComponent*>(nullptr)) {}
  ~TKDBUrlImage() override;

  // The bound field, or null.
  TField* Field() const { return FCampo.Field(); }
  // The answer to the platform's query for a control's data link.
  TFieldDataLink* DataLink() const { return FCampo.DataLink(); }

  // The binding's settings, as the dot controls have them. A name the dataset lacks raises
  // "Field '%s' not found" once the link is active.
  virtual String GetDataField() const { return FCampo.DataField(); }
  virtual void SetDataField(const String& Value) { FCampo.SetDataField(Value); }
  virtual TDataSource* GetDataSource() const { return FCampo.DataSource(); }
  virtual void SetDataSource(TDataSource* Value) { FCampo.SetDataSource(Value); }
  virtual bool GetReadOnly() const { return FCampo.ReadOnly(); }
  virtual void SetReadOnly(bool Value) { FCampo.SetReadOnly(Value); }

  // Besides the URL image's: DataSource, DataField and ReadOnly.
  void SetProperty(const String& Name, const TPropertyValue& Value) override;

protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void CarregarURLDoCampo();

private:
  void DataChange(TObject* Sender);
  void UpdateData(TObject* Sender);

  TKDBLigacaoCampo FCampo;
};
