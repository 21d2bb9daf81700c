// Data-aware edit box and memo: each shows one field of its data source's current record and
// writes what the user types back into it.
//
//   - the text follows the field (empty without a record or for a null value), whatever
//     changed it;
//   - the first key that changes the text puts the dataset into edit state (insert, when it
//     is empty); a refused edit drops the key, and read-only datasets refuse silently;
//   - integer fields take only digits and signs (others are dropped with a beep); edit boxes
//     take at most a text field's size, memos any length;
//   - Escape shows the field's value again (and, in an edit box, selects it);
//   - leaving the box for another control writes the text into the field; a text the field
//     refuses is reported, selected, and the focus comes back to the box.
//
// A stored description names the binding through DataSource (a data source among the form's
// components, found once the form is loaded) and DataField.
#pragma once

#include "platform/core/MessageWindows.h"
#include "platform/db/DataLinks.h"
#include "platform/gui/StdCtrls.h"

// The part the edit box and the memo share: the field data link and the rules that join the
// box's hooks to it. Owned by its box.
class TDBEditBinding : public TObject {
public:
  explicit TDBEditBinding(TCustomEdit& caixa);
  ~TDBEditBinding() override;

  TFieldDataLink& Link() { return FLink; }
  void SetDataSource(TDataSource* fonte);

  void KeyDown(std::uint16_t& Key, TShiftState Shift);
  void KeyPress(char16_t& Key);
  void Change();
  void DoExit();
  void Loaded();
  void Notification(TComponent* AComponent, TOperation Operation);
  // DataSource, DataField and ReadOnly of a stored description; false for other names.
  bool SetProperty(const String& Name, const TPropertyValue& Value);

private:
  bool PodeEditar();
  void DataChange(TObject*);
  void UpdateData(TObject*);
  void VoltarAoFoco(const String& mensagem);

  TCustomEdit& FCaixa;
  TPostedCall FRetorno;  // the return of the focus; cancelled if the box goes first
  TFieldDataLink FLink;
  TNamedReference<TDataSource> FDataSourcePendente{"DataSource"};
};

// A data-aware box on either base (TCustomEdit or TCustomMemo).
template <class TBase>
class TCustomDBEdit : public TBase {
public:
  explicit TCustomDBEdit(TComponent* AOwner, TControl* AParent = nullptr) : TBase(AOwner, AParent), FBinding(*this) {
    FBinding.Link().Reset();
  }
  ~TCustomDBEdit() override { FBinding.SetDataSource(nullptr); }

  TDataSource* DataSource() const { return FBinding.Link().DataSource(); }
  void SetDataSource(TDataSource* Value) { FBinding.SetDataSource(Value); }
  String DataField() const { return FBinding.Link().FieldName(); }
  void SetDataField(const String& Value) { FBinding.Link().SetFieldName(Value); }
  TField* Field() const { return FBinding.Link().Field(); }
  // A read-only box shows its field but never edits it.
  bool ReadOnly() const { return FBinding.Link().ReadOnly(); }
  void SetReadOnly(bool Value) { FBinding.Link().SetReadOnly(Value); }
  TFieldDataLink& DataLink() const { return FBinding.Link(); }

  // Besides the box's own: DataSource, DataField and ReadOnly.
  void SetProperty(const String& Name, const TPropertyValue& Value) override {
    if (!FBinding.SetProperty(Name, Value)) TBase::SetProperty(Name, Value);
  }

protected:
  void KeyDown(std::uint16_t& Key, TShiftState Shift) override { FBinding.KeyDown(Key, Shift); }
  void KeyPress(char16_t& Key) override { FBinding.KeyPress(Key); }
  void Change() override {
    FBinding.Change();
    TBase::Change();
  }
  void DoExit() override { FBinding.DoExit(); }
  void Loaded() override {
    TBase::Loaded();
    FBinding.Loaded();
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TBase::Notification(AComponent, Operation);
    FBinding.Notification(AComponent, Operation);
  }

private:
  mutable TDBEditBinding FBinding;
};

class TDBEdit : public TCustomDBEdit<TCustomEdit> {
public:
  using TCustomDBEdit::TCustomDBEdit;
  // Without an owner yet: a form reading its description adopts it.
  explicit TDBEdit(TControl* AParent) : TCustomDBEdit(nullptr, AParent) {}
};

class TDBMemo : public TCustomDBEdit<TCustomMemo> {
public:
  using TCustomDBEdit::TCustomDBEdit;
  explicit TDBMemo(TControl* AParent) : TCustomDBEdit(nullptr, AParent) {}
};
