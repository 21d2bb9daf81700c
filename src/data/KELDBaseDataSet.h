// TKCustomDataSet: an in-memory record store behind the dataset framework. Records live in a
// growable array; each holds one variant per physical field, one per byte of the calculated
// area, and one memory stream (or none) per blob field. Editing and inserting go through one
// edit buffer; the framework's record buffers hold only a 4-byte record reference:
//
//   0 .. count-1  a stored record          -1  before the first record
//   count         after the last record    -2  a fresh buffer, no record
//   -3            the insert buffer        -4  the edit buffer
//
// so scrolling moves references and copies no values. The store itself raises no errors:
// missing records and values read as null.
#pragma once

#include "platform/core/AnsiStrings.h"
#include "platform/core/Streams.h"
#include "platform/core/Variant.h"
#include "platform/db/DB.h"
#include "platform/db/Fields.h"

#include <cstdint>
#include <memory>
#include <vector>

// A memory stream that holds one blob value of one record.
class TKMemoryStream : public TMemoryStream {
public:
  TKMemoryStream() = default;
  ~TKMemoryStream() override = default;
  // The whole content as a narrow string; the position is left where it was.
  AnsiString ObterString();
};

using TVariantArray = std::vector<Variant>;
// Slots may hold none. A record owns its streams, so records move and are never copied.
using TMStreamArray = std::vector<std::unique_ptr<TKMemoryStream>>;

// The stored form of one record.
struct TBufferRecord {
  std::int32_t RecNo = 0;     // the record count when the record was added; never renumbered
  TVariantArray Campos;       // physical fields, at field number - 1
  TVariantArray Calculados;   // calculated and lookup fields, at their calculated-area offset
  TMStreamArray Blobs;        // blob fields, at their blob index
};
using TBufferDataSet = std::vector<TBufferRecord>;

// A stream over one record's blob memory stream with a position of its own, so that several
// blob streams over the same content do not disturb one another. Valid while the record keeps
// that memory stream; without one it reads and writes nothing and reports size 0.
class TKBlobStream : public TStream {
public:
  TKBlobStream(TKMemoryStream* Stream, TDataSet* DS) : FMStream(Stream), FDataSet(DS) {}

  std::int32_t Read(void* Buffer, std::int32_t Count) override;
  std::int32_t Write(const void* Buffer, std::int32_t Count) override;
  // Not clamped: before 0 or past the end a read moves nothing; a write past the end extends.
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override;
  std::int64_t GetSize() override;
  void SetSize(std::int64_t NewSize) override;

protected:
  TDataSet* DataSet() const { return FDataSet; }

private:
  // Runs a transfer at FPosicao and puts the memory stream's own position back.
  template <class F>
  std::int32_t Transferir(F transferencia);

  TKMemoryStream* FMStream;  // the record's; not owned
  TDataSet* FDataSet;        // the dataset that made the stream; not owned, for descendants
  std::int64_t FPosicao = 0;
  std::int64_t FAntigaPosicao = 0;
};

class TKCustomDataSet : public TDataSet {
public:
  explicit TKCustomDataSet(TComponent* AOwner);
  ~TKCustomDataSet() override;

  using TDataSet::GetFieldData;
  using TDataSet::SetFieldData;
  // False while closed, without a current record, for a null value and for a blob without a
  // stream; a null Buffer only asks whether there is a value.
  bool GetFieldData(TField* Field, void* Buffer) override;
  // Writes into the record the state addresses (the edit buffer while editing or inserting),
  // then tells the data sources of the field's change; without a record nothing happens.
  void SetFieldData(TField* Field, const void* Buffer) override;
  // SetFieldData of a value already in the form the store keeps for Field (what reading its
  // native buffer would give): stored in the current record, and the change told as there.
  void ArmazenarValor(TField* Field, Variant Valor);
  // Null while closed or without an active record; otherwise a stream the caller owns, over the
  // record's memory stream (made for bmWrite and bmReadWrite, emptied for bmWrite), valid while
  // the record keeps that stream.
  std::unique_ptr<TStream> CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
  // Copies the active record's reference into Buffer; false when there is no active record.
  bool GetCurrentRecord(TRecordBuffer Buffer) override;
  // True for any bookmark that is not empty; whether its record still exists is not checked.
  bool BookmarkValid(const TBookmark& Bookmark) override;
  // Moves to the record at index Value. Raises EDatabaseError for an index outside the stored
  // records (an empty dataset accepts only -1, which leaves no current record).
  void SetRecNo(int Value) override;

  // Inspection of the store's state.
  int RegistroAtual() const { return FRegistroAtual; }
  int TamanhoBuffer() const { return FTamanhoBuffer; }
  int CapacidadeBuffer() const { return static_cast<int>(FBuffer.size()); }
  // Any slot of the array, stored or spare; std::out_of_range past its capacity.
  const TBufferRecord& Registro(int Indice) const { return FBuffer.at(static_cast<std::size_t>(Indice)); }
  int RegistrosInseridos() const { return FRegistrosInseridos; }
  // The memory one stored record takes besides the text and blob contents it holds: its value
  // slots, whatever values it has.
  std::int64_t TamanhoDoRegistro();
  // While set, closing keeps the memory of the records' texts (see InternalClose) for a load that
  // follows; otherwise a close frees it, and what an earlier close kept, with the records.
  void SetGuardarTextos(bool Value) { FGuardarTextos = Value; }
  // Memory for a text of Tamanho bytes about to be stored: that of the next text the last close
  // took from the records it emptied, in the order of the records and fields
  // they came from, so that a load of records like the closed ones finds each text's memory the
  // size it needs. Its bytes are old ones, for the taker to write over. A text that needs no
  // memory of its own takes none of them; without any left, an empty string.
  AnsiString TomarTextoGuardado(std::int32_t Tamanho);
  // Frees the texts' memory not taken.
  void DescartarTextosGuardados() noexcept;
  std::int64_t BytesDeTextosGuardados() const { return FBytesDeTextosGuardados; }
  // Fetches every record a backing source still has.
  void BuscarTodos() { ObterBufferRecord(2147483646); }
  int RegistrosDeletados() const { return FRegistrosDeletados; }

protected:
  // ---- framework hooks
  void ClearCalcFields(TRecordBuffer Buffer) override;
  void DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative) override;
  int GetRecordCount() override;
  int GetRecNo() override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalRefresh() override;
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  void GetBookmarkData(TRecordBuffer Buffer, void* Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) override;
  int GetRecordSize() override;
  void InternalAddRecord(const void* Buffer, bool Append) override;
  void InternalDelete() override;
  void InternalFirst() override;
  void InternalGotoBookmark(const void* Bookmark) override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void InternalLast() override;
  void InternalPost() override;
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  void SetBookmarkData(TRecordBuffer Buffer, const void* Data) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void InternalClose() override;
  void InternalHandleException() override;
  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  bool IsCursorOpen() const override;

  // ---- the store's own operations
  // Sizes the three arrays for the bound fields, every value null, every stream freed;
  // RecNo is kept.
  virtual void InicializarBufferRecord(TBufferRecord& Registro);
  // Frees every stream; the array keeps its length.
  virtual void LiberarBlobs(TBufferRecord& Registro);
  // Every value null and every stream freed; the arrays keep their lengths and memory.
  void EsvaziarRegistro(TBufferRecord& Registro);
  // Backing-source hook: fills Registro (reset, RecNo preset) with the next record, or false.
  virtual bool ObterProximoRegistro(TBufferRecord& Registro);
  // How many physical values a record holds; the base holds none.
  virtual int GetCountCamposFisicos();
  // The record a reference addresses, or null; references past the count are fetched from
  // the backing source first.
  virtual TBufferRecord* ObterBufferRecord(int Ref);
  // Copies values, and blob contents into streams of Destino's own (Destino's other streams are
  // freed); no Origem resets Destino, and Origem == &Destino changes nothing.
  virtual void CopiarBufferRecord(const TBufferRecord* Origem, TBufferRecord& Destino);
  // The edit buffer over the record being edited.
  virtual void GravarEdicao();
  // The insert buffer as a new record at the end, where the cursor then stands.
  virtual void GravarInsercao();
  // Refresh hook: reads Registro again from a backing source; the base has none.
  virtual void AtualizarBufferRecord(TBufferRecord& Registro);
  // Stores the record (and its streams) at the end, growing the array by half plus one.
  virtual void AdicionarBufferRecord(TBufferRecord&& Registro);
  // The slot after the last stored record, the array grown by half plus one when there is
  // none. Slots past the records are spare: emptied records, or none at all, whose arrays the
  // next records take.
  TBufferRecord& VagaNoFim();
  // Removes the active record; later records move down keeping their values and RecNo.
  virtual void ExcluirRegistroAtual();

  TBufferDataSet FBuffer;
  std::int32_t FTamanhoBuffer = 0;
  TBufferRecord FBufferEdicao;
  std::int32_t FRegistroAtual = -1;
  bool FAberto = false;  // reported by IsCursorOpen; descendants open the cursor
  std::int32_t FAntigoBufferRegistro = -2;
  std::int32_t FRegistrosInseridos = 0;
  std::int32_t FRegistrosDeletados = 0;
  std::int32_t FCountCamposFisicos = 0;

private:
  // The reference in the buffer the fields currently address; -2 when there is none.
  std::int32_t ReferenciaAtiva() const;
  TBufferRecord* RegistroCorrente();

  // Moves the memory of Registro's texts, in field order, onto the end of FTextosGuardados while
  // they fit in what a close keeps.
  void GuardarTextos(TBufferRecord& Registro);

  TBufferRecord FRegistroPedido;  // what ObterBufferRecord asks a backing source to fill, reset for each ask
  bool FGuardarTextos = false;
  std::vector<AnsiString> FTextosGuardados;  // the next one handed out last
  std::int64_t FBytesDeTextosGuardados = 0;
};

// The variant type of a field type; the same code tags the field in a saved sheet.
TVarType TipoVariantDoCampo(TFieldType FieldType);
// Null stays null, a value of type Tipo is copied, any other is converted (EConvertError when
// that is impossible).
Variant ConverterVariant(const Variant& Value, TVarType Tipo);
// The value in a native field buffer; null for no buffer and for types without a native form.
Variant BufferParaVariant(const void* Buffer, const TField* Field);
// Writes the value into a native buffer of Tamanho bytes by the value's type; false for null,
// empty and types without a native form. Without a buffer, true for every present value.
bool VariantParaBuffer(const Variant& Value, void* Buffer, int Tamanho, const TField* Field);
