// Field objects: one named, typed value of a dataset's current record, read and written
// through the dataset's GetFieldData and SetFieldData in the field's native buffer form:
//
//   ftString       narrow characters, a zero, zero bytes to DataSize (Size + 1)
//   ftSmallint     2 bytes signed          ftWord      2 bytes unsigned
//   ftInteger      4 bytes signed          ftLargeint  8 bytes signed
//   ftBoolean      2 bytes, 0 false, all bits set true (any nonzero reads true)
//   ftFloat        8-byte double
//   ftCurrency     8 bytes: the value × 10 000 as a 64-bit integer (ftBCD the same)
//   ftDate, ftTime, ftDateTime   8-byte double, days since 30 December 1899
//   ftWideString   UTF-16 units, a zero unit, zero bytes to DataSize ((Size + 1) × 2)
//   blobs          no buffer: their content goes through the dataset's blob streams
//
// Writing needs the dataset in a write state (edit, insert or a calculation state) and raises
// EDatabaseError otherwise; values that do not convert raise EConvertError. Reading a field
// without a value gives null, "" , 0 or false.
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/Variant.h"
#include "platform/db/DB.h"

class TField : public TComponent {
public:
  ~TField() override;

  TDataSet* DataSet() const { return FDataSet; }
  // Adds the field to the dataset's field list (removing it from the previous one); both
  // datasets must be closed.
  void SetDataSet(TDataSet* Value);
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  String DisplayName() const { return FFieldName; }
  TFieldType DataType() const { return FDataType; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind Value);
  bool Calculated() const { return FFieldKind == fkCalculated; }
  // 1-based number among the store's field definitions once bound; -1 for calculated and
  // lookup fields, 0 while unbound.
  int FieldNo() const { return FFieldNo; }
  // Calculated and lookup fields: offset in the calculated-field area; blobs: blob index.
  int Offset() const { return FOffset; }
  int Size() const { return FSize; }
  virtual void SetSize(int Value);
  // Bytes of the native buffer.
  virtual int DataSize() const { return 0; }
  bool Required() const { return FRequired; }
  void SetRequired(bool Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  // Position in the dataset's field list, -1 without a dataset.
  int Index() const;
  virtual bool IsBlob() const { return false; }
  // Whether the value may be written now: a bound data field, not read-only, of a dataset
  // that allows changes.
  bool CanModify() const;

  bool GetData(void* Buffer, bool NativeFormat = true) const;
  void SetData(const void* Buffer, bool NativeFormat = true);
  virtual bool IsNull() const;
  virtual void Clear();

  virtual Variant AsVariant() const;
  // Null or empty clears the field; other values are converted to the field's type.
  virtual void SetAsVariant(const Variant& Value);
  Variant Value() const { return AsVariant(); }
  void SetValue(const Variant& Value) { SetAsVariant(Value); }
  // The value of the record before the pending edit, and the value being written.
  Variant OldValue() const;
  Variant NewValue() const;

  virtual String AsString() const;
  // An empty text clears fields that are not text.
  virtual void SetAsString(const String& Value);
  virtual std::int32_t AsInteger() const;
  virtual void SetAsInteger(std::int32_t Value) { SetAsVariant(Variant(Value)); }
  virtual std::int64_t AsLargeInt() const;
  virtual void SetAsLargeInt(std::int64_t Value) { SetAsVariant(Variant(Value)); }
  virtual bool AsBoolean() const;
  virtual void SetAsBoolean(bool Value) { SetAsVariant(Variant(Value)); }
  virtual double AsFloat() const;
  virtual void SetAsFloat(double Value) { SetAsVariant(Variant(Value)); }
  virtual Currency AsCurrency() const;
  virtual void SetAsCurrency(Currency Value) { SetAsVariant(Variant(Value)); }
  virtual TDateTime AsDateTime() const;
  virtual void SetAsDateTime(TDateTime Value) { SetAsVariant(Variant(Value)); }

protected:
  TField(TComponent* AOwner, TFieldType DataType);
  // The stored value, null when there is none.
  virtual Variant LerValor() const = 0;
  // Writes a present value, converting it to the field's type first.
  virtual void GravarValor(const Variant& Value) = 0;
  // Raises the framework's error unless the field may be written in the dataset's state.
  void VerificarEscrita() const;
  // SetAsString for a text that must parse: conversion errors name the field.
  void GravarTexto(const String& Value, const String& MensagemInvalido);
  void SetDataType(TFieldType Value);

private:
  friend class TDataSet;

  // Tells the dataset that its field layout changed.
  void LayoutMudou() const;

  TDataSet* FDataSet = nullptr;
  String FFieldName;
  TFieldType FDataType;
  TFieldKind FFieldKind = fkData;
  int FFieldNo = 0;
  int FOffset = 0;
  int FSize = 0;
  bool FRequired = false;
  bool FReadOnly = false;
};

class TStringField : public TField {
public:
  explicit TStringField(TComponent* AOwner);
  // 1 or more characters; values are cut to it when written.
  void SetSize(int Value) override;
  int DataSize() const override { return Size() + 1; }
  String AsString() const override;
  void SetAsString(const String& Value) override;
  // True exactly when the text begins with T, t, Y or y; written as "T" or "F".
  bool AsBoolean() const override;
  void SetAsBoolean(bool Value) override;

protected:
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;
};

class TWideStringField : public TField {
public:
  explicit TWideStringField(TComponent* AOwner);
  void SetSize(int Value) override;
  int DataSize() const override { return (Size() + 1) * 2; }
  void SetAsString(const String& Value) override;

protected:
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;
};

// Integer kinds: ftSmallint, ftInteger, ftWord, ftLargeint.
class TNumericField : public TField {
public:
  void SetAsString(const String& Value) override;

protected:
  TNumericField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
};

class TSmallintField : public TNumericField {
public:
  explicit TSmallintField(TComponent* AOwner) : TNumericField(AOwner, ftSmallint) {}
  int DataSize() const override { return 2; }

protected:
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;
};

class TIntegerField : public TNumericField {
public:
  explicit TIntegerField(TComponent* AOwner) : TNumericField(AOwner, ftInteger) {}
  int DataSize() const override { return 4; }

protected:
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;
};

class TWordField : public TNumericField {
public:
  explicit TWordField(TComponent* AOwner) : TNumericField(AOwner, ftWord) {}
  int DataSize() const override { return 2; }

protected:
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;
};

class TLargeintField : public TNumericField {
public:
  explicit TLargeintField(TComponent* AOwner) : TNumericField(AOwner, ftLargeint) {}
  int DataSize() const override { return 8; }

protected:
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;
};

class TBooleanField : public TField {
public:
  explicit TBooleanField(TComponent* AOwner) : TField(AOwner, ftBoolean) {}
  int DataSize() const override { return 2; }
  String AsString() const override;
  // Accepts any leading part of "True" or "False", ignoring letter case.
  void SetAsString(const String& Value) override;

protected:
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;
};

class TFloatField : public TField {
public:
  explicit TFloatField(TComponent* AOwner) : TField(AOwner, ftFloat) {}
  int DataSize() const override { return 8; }
  void SetAsString(const String& Value) override;

protected:
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;
};

// ftCurrency, and ftBCD through TBCDField: fixed point with four decimals.
class TCurrencyField : public TField {
public:
  explicit TCurrencyField(TComponent* AOwner) : TCurrencyField(AOwner, ftCurrency) {}
  int DataSize() const override { return 8; }
  void SetAsString(const String& Value) override;

protected:
  TCurrencyField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;
};

class TBCDField : public TCurrencyField {
public:
  explicit TBCDField(TComponent* AOwner) : TCurrencyField(AOwner, ftBCD) {}
};

class TDateTimeField : public TField {
public:
  explicit TDateTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftDateTime) {}
  int DataSize() const override { return 8; }
  String AsString() const override;
  void SetAsString(const String& Value) override;

protected:
  TDateTimeField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;
};

class TDateField : public TDateTimeField {
public:
  explicit TDateField(TComponent* AOwner) : TDateTimeField(AOwner, ftDate) {}
  String AsString() const override;
};

class TTimeField : public TDateTimeField {
public:
  explicit TTimeField(TComponent* AOwner) : TDateTimeField(AOwner, ftTime) {}
  String AsString() const override;
};

// Binary content of any length, read and written through the dataset's blob streams. Its
// value as a variant is the content as a narrow string.
class TBlobField : public TField {
public:
  explicit TBlobField(TComponent* AOwner) : TBlobField(AOwner, ftBlob) {}
  bool IsBlob() const override { return true; }
  bool IsNull() const override;
  // Empties the content.
  void Clear() override;
  String AsString() const override;
  void SetAsString(const String& Value) override;
  AnsiString AsBytes() const;
  void SetAsBytes(const AnsiString& Value);
  void LoadFromStream(TStream& Stream);
  void SaveToStream(TStream& Stream) const;

protected:
  TBlobField(TComponent* AOwner, TFieldType DataType) : TField(AOwner, DataType) {}
  Variant LerValor() const override;
  void GravarValor(const Variant& Value) override;

private:
  void AvisarAlteracao();
};

class TMemoField : public TBlobField {
public:
  explicit TMemoField(TComponent* AOwner) : TBlobField(AOwner, ftMemo) {}
};

class TGraphicField : public TBlobField {
public:
  explicit TGraphicField(TComponent* AOwner) : TBlobField(AOwner, ftGraphic) {}
};
