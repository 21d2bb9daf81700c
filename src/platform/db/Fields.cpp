/*
 * Converts between a dataset's raw record buffers and typed values. A read goes from an As method
 * to LerValor, which has the dataset fill a native buffer through GetData; a missing value becomes
 * an empty text, zero or false. A write goes through SetAsVariant, which either clears the field
 * or passes the value to GravarValor for conversion and then to SetData. Blob fields use the
 * dataset's streams in place of buffers and announce their own changes. VerificarEscrita guards
 * both ways of writing, and changes of layout are reported to the dataset.
 */
#include "platform/db/Fields.h"

#include "platform/core/AnsiStrings.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr int kTamanhoPadraoTexto = 20;
// At this limit a wide text field needs (16,777,216 + 1) × 2 = 33,554,434 bytes, which still fits
// the int that DataSize returns.
constexpr int kTamanhoMaximoTexto = 1 << 24;

bool EstadoDeEscrita(TDataSetState estado) {
  switch (estado) {
    case dsEdit:
    case dsInsert:
    case dsSetKey:
    case dsCalcFields:
    case dsFilter:
    case dsNewValue:
    case dsInternalCalc: return true;
    default: return false;
  }
}

// The states in which even a read-only field may be written. dsNewValue is a write state but is
// not among them, so FReadOnly still blocks a write there.
bool EstadoDeCalculo(TDataSetState estado) {
  return estado == dsSetKey || estado == dsCalcFields || estado == dsFilter || estado == dsInternalCalc;
}

// T must have exactly the width of the field's native buffer, because GetData receives a bare
// pointer and no length.
template <class T>
Variant LerNumero(const TField& campo) {
  T valor{};
  if (!campo.GetData(&valor)) return Variant::Null();
  return Variant(valor);
}

}  // namespace

// ---- TField ------------------------------------------------------------------------------

TField::TField(TComponent* AOwner, TFieldType DataType) : TComponent(AOwner), FDataType(DataType) {}

TField::~TField() {
  if (!FDataSet) return;
  // An open dataset is closed first so that no control keeps this field bound.
  if (FDataSet->Active() && !FDataSet->IsDestroying()) {
    try {
      FDataSet->Close();
    } catch (...) {
      // A destructor cannot report; the field leaves the list all the same.
    }
  }
  FDataSet->RemoveField(this);
}

void TField::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  // Both datasets are checked before anything changes, so a refusal leaves the field where it was.
  if (FDataSet && FDataSet->Active()) DatabaseError(DBConsts::SDataSetOpen, FDataSet);
  if (Value && Value->Active()) DatabaseError(DBConsts::SDataSetOpen, Value);
  if (FDataSet) FDataSet->RemoveField(this);
  FDataSet = Value;
  if (FDataSet) FDataSet->AddField(this);
}

void TField::SetFieldName(const String& Value) {
  FFieldName = Value;
  LayoutMudou();
}

void TField::SetFieldKind(TFieldKind Value) {
  FFieldKind = Value;
  LayoutMudou();
}

void TField::SetRequired(bool Value) {
  FRequired = Value;
  LayoutMudou();
}

void TField::SetDataType(TFieldType Value) {
  FDataType = Value;
  LayoutMudou();
}

void TField::SetSize(int Value) {
  if (FDataSet && FDataSet->Active()) DatabaseError(DBConsts::SDataSetOpen, FDataSet);
  FSize = Value;
  LayoutMudou();
}

void TField::LayoutMudou() const {
  if (FDataSet) FDataSet->CamposMudaram();
}

// The position is searched for on each call and not stored, so it follows changes in the dataset's
// list.
int TField::Index() const {
  if (!FDataSet) return -1;
  const auto& lista = FDataSet->FieldList();
  const auto it = std::find(lista.begin(), lista.end(), this);
  return it == lista.end() ? -1 : static_cast<int>(it - lista.begin());
}

bool TField::CanModify() const {
  // The test on FFieldNo rejects both unbound fields (0) and calculated or lookup fields (-1).
  if (!FDataSet || FFieldNo <= 0) return false;
  return !FReadOnly && FDataSet->CanModify();
}

// A null Buffer only asks whether there is a value, which is how IsNull uses it.
bool TField::GetData(void* Buffer, bool NativeFormat) const {
  if (!FDataSet) return false;
  return FDataSet->GetFieldData(const_cast<TField*>(this), Buffer, NativeFormat);
}

void TField::SetData(const void* Buffer, bool NativeFormat) {
  // SetAsVariant has already checked, but direct callers have not. The check also guarantees a
  // dataset for the next line, as it raises without one.
  VerificarEscrita();
  FDataSet->SetFieldData(this, Buffer, NativeFormat);
}

void TField::VerificarEscrita() const {
  if (!FDataSet) DatabaseError(DBConsts::SDataSetMissing.Arg(FFieldName));
  FDataSet->CheckActive();
  if (!EstadoDeEscrita(FDataSet->State())) DatabaseError(DBConsts::SNotEditing, FDataSet);
  // A read-only field in dsEdit passes the state test above and is refused here; the same field in
  // dsCalcFields may be written.
  if (FReadOnly && !EstadoDeCalculo(FDataSet->State())) DatabaseError(DBConsts::SFieldReadOnly.Arg(DisplayName()));
}

bool TField::IsNull() const {
  return !GetData(nullptr);
}

void TField::Clear() {
  SetData(nullptr);
}

Variant TField::AsVariant() const {
  return LerValor();
}

void TField::SetAsVariant(const Variant& Value) {
  if (Value.IsClear()) {
    Clear();
    return;
  }
  // Checked before the conversion, so a write in the wrong state reports the state and not a badly
  // formed value.
  VerificarEscrita();
  GravarValor(Value);
}

Variant TField::OldValue() const {
  if (!FDataSet) return Variant::Null();
  // LerValor is the ordinary read; the dataset's temporary state decides which version of the
  // record answers it.
  TTempStateGuard estado(*FDataSet, dsOldValue);
  return LerValor();
}

Variant TField::NewValue() const {
  if (!FDataSet) return Variant::Null();
  TTempStateGuard estado(*FDataSet, dsNewValue);
  return LerValor();
}

String TField::AsString() const {
  const Variant v = AsVariant();
  return v.IsClear() ? String() : v.ParaString();
}

void TField::SetAsString(const String& Value) {
  if (Value.IsEmpty()) {
    Clear();
    return;
  }
  SetAsVariant(Variant(Value));
}

void TField::GravarTexto(const String& Value, const String& MensagemInvalido) {
  if (Value.IsEmpty()) {
    Clear();
    return;
  }
  VerificarEscrita();
  try {
    // Overflow errors pass unchanged, and their handler stands first so the general one cannot
    // take them. Other conversion errors are replaced by a message with the rejected text and the
    // field's name.
    GravarValor(Variant(Value));
  } catch (const EVariantOverflowError&) {
    throw;
  } catch (const EConvertError&) {
    throw EConvertError(MensagemInvalido.Arg(Value, DisplayName()));
  }
}

// Null reads as 0 here and in the numeric readers below, so a caller that must tell the two apart
// has to ask IsNull.
std::int32_t TField::AsInteger() const {
  const Variant v = AsVariant();
  return v.IsClear() ? 0 : v.ParaInteger();
}

std::int64_t TField::AsLargeInt() const {
  const Variant v = AsVariant();
  return v.IsClear() ? 0 : v.ParaInt64();
}

bool TField::AsBoolean() const {
  const Variant v = AsVariant();
  return v.IsClear() ? false : v.ParaBoolean();
}

double TField::AsFloat() const {
  const Variant v = AsVariant();
  return v.IsClear() ? 0.0 : v.ParaDouble();
}

Currency TField::AsCurrency() const {
  const Variant v = AsVariant();
  return v.IsClear() ? Currency() : v.ParaCurrency();
}

TDateTime TField::AsDateTime() const {
  const Variant v = AsVariant();
  return v.IsClear() ? TDateTime() : v.ParaDateTime();
}

// ---- text fields -------------------------------------------------------------------------

TStringField::TStringField(TComponent* AOwner) : TField(AOwner, ftString) {
  TField::SetSize(kTamanhoPadraoTexto);
}

void TStringField::SetSize(int Value) {
  if (Value < 1 || Value > kTamanhoMaximoTexto) DatabaseError(DBConsts::SInvalidFieldSize);
  TField::SetSize(Value);
}

Variant TStringField::LerValor() const {
  // The store fills the whole buffer; the length below never looks past DataSize anyway.
  AnsiString buffer;
  buffer.SetLength(DataSize());
  if (!GetData(buffer.Data())) return Variant::Null();
  // The value ends at the first zero: with Size 5, a stored "AB" followed by four zero bytes gives
  // a text of length 2.
  buffer.Truncate(std::find(buffer.begin(), buffer.end(), '\0') - buffer.begin());
  return Variant(std::move(buffer));
}

void TStringField::GravarValor(const Variant& Value) {
  AnsiString texto = Value.ParaAnsiString();
  // The text is cut at its first zero or at Size, whichever comes first. With Size 3, "ABCDE"
  // keeps "ABC", and the zero-filled buffer of four bytes supplies the terminator.
  const NativeInt fim = std::min<NativeInt>(std::find(texto.begin(), texto.end(), '\0') - texto.begin(), Size());
  AnsiString buffer(DataSize(), '\0');
  std::memcpy(buffer.Data(), texto.Data(), static_cast<std::size_t>(fim));
  SetData(buffer.Data());
}

String TStringField::AsString() const {
  const Variant v = LerValor();
  return v.IsNull() ? String() : v.ParaString();
}

void TStringField::SetAsString(const String& Value) {
  // There is no test for empty text, unlike the base method, so an empty string is written as a
  // value and does not clear the field to null.
  SetAsVariant(Variant(ParaAnsi(Value)));
}

bool TStringField::AsBoolean() const {
  const String texto = AsString();
  if (texto.IsEmpty()) return false;
  // Only the first letter counts: "Yes" and "true" give true, while "1" gives false.
  const WideChar primeiro = texto.Front();
  return primeiro == u'T' || primeiro == u't' || primeiro == u'Y' || primeiro == u'y';
}

void TStringField::SetAsBoolean(bool Value) {
  SetAsString(Value ? u"T" : u"F");
}

TWideStringField::TWideStringField(TComponent* AOwner) : TField(AOwner, ftWideString) {
  TField::SetSize(kTamanhoPadraoTexto);
}

void TWideStringField::SetSize(int Value) {
  if (Value < 1 || Value > kTamanhoMaximoTexto) DatabaseError(DBConsts::SInvalidFieldSize);
  TField::SetSize(Value);
}

Variant TWideStringField::LerValor() const {
  std::vector<char16_t> buffer(static_cast<std::size_t>(Size()) + 1, u'\0');
  if (!GetData(buffer.data())) return Variant::Null();
  const auto fim = std::find(buffer.begin(), buffer.end(), u'\0');
  return Variant(String(buffer.data(), fim - buffer.begin()));
}

void TWideStringField::GravarValor(const Variant& Value) {
  String texto = Value.ParaString();
  const NativeInt zero = texto.IndexOf(u'\0');
  if (zero >= 0) texto.Truncate(zero);
  texto.Truncate(Size());
  std::vector<char16_t> buffer(static_cast<std::size_t>(Size()) + 1, u'\0');
  // Length counts UTF-16 units, hence the doubling: with Size 10, "abc" copies 6 bytes into a
  // 22-byte buffer whose remainder stays zero.
  std::memcpy(buffer.data(), texto.Data(), static_cast<std::size_t>(texto.Length()) * 2);
  SetData(buffer.data());
}

void TWideStringField::SetAsString(const String& Value) {
  SetAsVariant(Variant(Value));
}

// ---- numbers -----------------------------------------------------------------------------

void TNumericField::SetAsString(const String& Value) {
  GravarTexto(Value, DBConsts::SInvalidIntegerValue);
}

Variant TSmallintField::LerValor() const {
  return LerNumero<std::int16_t>(*this);
}

void TSmallintField::GravarValor(const Variant& Value) {
  // Converted to varSmallint before the cast, because a bare cast would silently turn 40000 into
  // -25536.
  const auto valor = static_cast<std::int16_t>(Value.ComoTipo(varSmallint).ParaInteger());
  SetData(&valor);
}

Variant TIntegerField::LerValor() const {
  return LerNumero<std::int32_t>(*this);
}

void TIntegerField::GravarValor(const Variant& Value) {
  const std::int32_t valor = Value.ParaInteger();
  SetData(&valor);
}

Variant TWordField::LerValor() const {
  return LerNumero<std::uint16_t>(*this);
}

void TWordField::GravarValor(const Variant& Value) {
  // As with the signed kind, a bare cast would wrap: 70000 would be stored as 4464.
  const auto valor = static_cast<std::uint16_t>(Value.ComoTipo(varWord).ParaInteger());
  SetData(&valor);
}

Variant TLargeintField::LerValor() const {
  return LerNumero<std::int64_t>(*this);
}

void TLargeintField::GravarValor(const Variant& Value) {
  const std::int64_t valor = Value.ParaInt64();
  SetData(&valor);
}

Variant TBooleanField::LerValor() const {
  std::int16_t valor = 0;
  if (!GetData(&valor)) return Variant::Null();
  return Variant(valor != 0);
}

void TBooleanField::GravarValor(const Variant& Value) {
  // -1 sets all 16 bits, the native form of true. LerValor tests only for nonzero, so a stored 1
  // reads as true as well.
  const std::int16_t valor = Value.ParaBoolean() ? -1 : 0;
  SetData(&valor);
}

String TBooleanField::AsString() const {
  const Variant v = LerValor();
  if (v.IsNull()) return String();
  return v.ParaBoolean() ? u"True" : u"False";
}

void TBooleanField::SetAsString(const String& Value) {
  // Empty text must be handled first, because it is a leading part of both words and would
  // otherwise be stored as false. After that "fa" gives false, "T" gives true and "x" raises.
  if (Value.IsEmpty()) {
    Clear();
    return;
  }
  const String verdadeiro = u"True";
  const String falso = u"False";
  if (falso.StartsWith(Value, CaseInsensitive))
    SetAsBoolean(false);
  else if (verdadeiro.StartsWith(Value, CaseInsensitive))
    SetAsBoolean(true);
  else
    throw EConvertError(DBConsts::SInvalidBoolValue.Arg(Value, DisplayName()));
}

Variant TFloatField::LerValor() const {
  return LerNumero<double>(*this);
}

void TFloatField::GravarValor(const Variant& Value) {
  const double valor = Value.ParaDouble();
  SetData(&valor);
}

void TFloatField::SetAsString(const String& Value) {
  GravarTexto(Value, DBConsts::SInvalidFloatValue);
}

Variant TCurrencyField::LerValor() const {
  Currency valor;
  // Both field types use the same scaled integer, 12.34 being 123400, but ftBCD passes false for
  // NativeFormat. GravarValor must pass the same flag, or reading and writing would disagree on
  // the form.
  if (!GetData(&valor.Valor, DataType() != ftBCD)) return Variant::Null();
  return Variant(valor);
}

void TCurrencyField::GravarValor(const Variant& Value) {
  const Currency valor = Value.ParaCurrency();
  SetData(&valor.Valor, DataType() != ftBCD);
}

void TCurrencyField::SetAsString(const String& Value) {
  GravarTexto(Value, DBConsts::SInvalidFloatValue);
}

Variant TDateTimeField::LerValor() const {
  TDateTime valor;
  // NativeFormat is false here and in GravarValor, and the two must stay alike. The buffer holds a
  // count of days, so 1.5 is noon on 31 December 1899.
  if (!GetData(&valor.Valor, false)) return Variant::Null();
  return Variant(valor);
}

void TDateTimeField::GravarValor(const Variant& Value) {
  const TDateTime valor = Value.ParaDateTime();
  SetData(&valor.Valor, false);
}

String TDateTimeField::AsString() const {
  const Variant v = LerValor();
  return v.IsNull() ? String() : DateTimeToStr(v.ParaDateTime());
}

void TDateTimeField::SetAsString(const String& Value) {
  GravarTexto(Value, DBConsts::SInvalidDateValue);
}

String TDateField::AsString() const {
  const Variant v = LerValor();
  return v.IsNull() ? String() : DateToStr(v.ParaDateTime());
}

String TTimeField::AsString() const {
  const Variant v = LerValor();
  return v.IsNull() ? String() : TimeToStr(v.ParaDateTime());
}

// ---- blobs -------------------------------------------------------------------------------

bool TBlobField::IsNull() const {
  return !GetData(nullptr);
}

Variant TBlobField::LerValor() const {
  if (IsNull()) return Variant::Null();
  return Variant(AsBytes());
}

void TBlobField::GravarValor(const Variant& Value) {
  SetAsBytes(Value.ParaAnsiString());
}

AnsiString TBlobField::AsBytes() const {
  if (!DataSet()) return AnsiString();
  std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(const_cast<TBlobField*>(this), bmRead);
  if (!stream) return AnsiString();
  const std::int64_t tamanho = stream->Size();
  // Read takes a 32-bit count, so a size above 2,147,483,647 gives empty content, as does a size
  // of zero or less.
  if (tamanho <= 0 || tamanho > std::numeric_limits<std::int32_t>::max()) return AnsiString();
  AnsiString conteudo;
  conteudo.SetLength(static_cast<NativeInt>(tamanho));
  // Read may deliver fewer bytes than asked; the content is cut to what arrived.
  conteudo.Truncate(stream->Read(conteudo.Data(), static_cast<std::int32_t>(tamanho)));
  return conteudo;
}

void TBlobField::SetAsBytes(const AnsiString& Value) {
  // Raises when there is no dataset, so the calls to DataSet() below need no test of their own.
  VerificarEscrita();
  std::unique_ptr<TStream> stream = DataSet()->CreateBlobStream(this, bmWrite);
  if (stream) stream->WriteBuffer(Value.Data(), static_cast<std::int32_t>(Value.Length()));
  AvisarAlteracao();
}

String TBlobField::AsString() const {
  return DeAnsi(AsBytes());
}

void TBlobField::SetAsString(const String& Value) {
  SetAsBytes(ParaAnsi(Value));
}

void TBlobField::Clear() {
  // Clearing goes through the blob stream as a write of no bytes, so it needs a write state and
  // announces the change like any other write.
  SetAsBytes(AnsiString());
}

void TBlobField::LoadFromStream(TStream& Stream) {
  VerificarEscrita();
  std::unique_ptr<TStream> destino = DataSet()->CreateBlobStream(this, bmWrite);
  // By the VCL convention, a count of 0 copies the whole source from its start, wherever its
  // position stands.
  if (destino) destino->CopyFrom(Stream, 0);
  AvisarAlteracao();
}

void TBlobField::SaveToStream(TStream& Stream) const {
  // The content is loaded into memory first, so the size limit of AsBytes applies here too, and a
  // field without content writes no bytes.
  const AnsiString conteudo = AsBytes();
  Stream.WriteBuffer(conteudo.Data(), static_cast<std::int32_t>(conteudo.Length()));
}

// Blob streams write past the field's setter, so the change is announced here.
void TBlobField::AvisarAlteracao() {
  // No event is sent in these three states. Elsewhere the event carries this field's pointer,
  // which a field link compares with its own field to decide whether to reload.
  const TDataSetState estado = DataSet()->State();
  if (estado != dsCalcFields && estado != dsFilter && estado != dsNewValue)
    DataSet()->DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(this));
}
