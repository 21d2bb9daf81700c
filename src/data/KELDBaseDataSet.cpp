/*
 * Keeps a dataset's records in an in-memory array, while the platform's record buffers carry only
 * a 32-bit reference to one of them. A reference is an array index or a negative code, and
 * ObterBufferRecord turns it into a record, asking ObterProximoRegistro for further records until
 * the index exists. Edits and insertions work on one separate record, FBufferEdicao, which
 * GravarEdicao and GravarInsercao carry into the array. Field values are held as variants, and the
 * functions at the end convert them to and from the native layout of field buffers.
 */
#include "data/KELDBaseDataSet.h"

#include "platform/core/Guardas.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <limits>

namespace {

// The values matter: -1 lies just before index 0, so one step forward from it reaches the first
// record, and kEdicao must stay the lowest code because ReferenciaConhecida accepts everything
// from it upwards.
constexpr std::int32_t kAntesDoPrimeiro = -1;
constexpr std::int32_t kSemRegistro = -2;
constexpr std::int32_t kInsercao = -3;
constexpr std::int32_t kEdicao = -4;
// Closing keeps this many records' slots for the next opening (a sheet's datasets hold a few
// records); a larger store gives the rest of its memory back.
constexpr std::size_t kVagasGuardadas = 256;
// Of those slots' texts, a close before a load keeps the memory of at most this many bytes for
// the texts it reads; a load of the same records then neither allocates nor zero-fills them.
constexpr std::int64_t kBytesDeTextosGuardados = std::int64_t{16} << 20;

// A record index, or one of the codes above: nothing else is ever stored in a buffer.
[[maybe_unused]] bool ReferenciaConhecida(std::int32_t Ref) {
  return Ref >= kEdicao;
}

// Copying bytes puts no alignment demand on Buffer, which is a plain byte array or bookmark data.
std::int32_t LerReferencia(const void* Buffer) {
  std::int32_t ref = kSemRegistro;
  std::memcpy(&ref, Buffer, sizeof(ref));
  assert(ReferenciaConhecida(ref));
  return ref;
}

void GravarReferencia(void* Buffer, std::int32_t Ref) {
  assert(ReferenciaConhecida(Ref));
  std::memcpy(Buffer, &Ref, sizeof(Ref));
}

template <class T>
T LerNativo(const void* Buffer) {
  T valor{};
  std::memcpy(&valor, Buffer, sizeof(T));
  return valor;
}

// Refuses when the destination is too small instead of writing past it: a 4-byte integer offered
// to a 2-byte buffer gives false and leaves the buffer as it was.
template <class T>
bool GravarNativo(void* Buffer, int Tamanho, T Valor) {
  if (Tamanho < static_cast<int>(sizeof(T))) return false;
  std::memcpy(Buffer, &Valor, sizeof(T));
  return true;
}

// Quantidade null values; a record reset again (as most are) keeps its array and the values
// that are null already.
void AnularValores(TVariantArray& Valores, std::size_t Quantidade) {
  static const Variant nulo = Variant::Null();
  if (Valores.size() != Quantidade) {
    Valores.assign(Quantidade, nulo);
    return;
  }
  for (Variant& valor : Valores)
    if (!valor.IsNull()) valor = nulo;
}

// Exchanges two records' values and streams; RecNo stays with each.
void TrocarValores(TBufferRecord& a, TBufferRecord& b) noexcept {
  std::swap(a.Campos, b.Campos);
  std::swap(a.Calculados, b.Calculados);
  std::swap(a.Blobs, b.Blobs);
}

}  // namespace

// ---- TKMemoryStream ------------------------------------------------------------------------

AnsiString TKMemoryStream::ObterString() {
  // The whole text is read from the start, yet whoever else uses the stream finds its position
  // unchanged, because the guard puts it back on leaving the scope.
  const std::int64_t posicao = Position();
  TGuardaEscopo restaurar([&] { SetPosition(posicao); });
  SetPosition(0);
  AnsiString texto(static_cast<NativeInt>(Size()), '\0');
  // Cuts the text down to the bytes really read, so a short read leaves no trailing zeros.
  texto.Truncate(Read(texto.Data(), static_cast<std::int32_t>(texto.Length())));
  return texto;
}

// ---- TKBlobStream --------------------------------------------------------------------------

template <class F>
std::int32_t TKBlobStream::Transferir(F transferencia) {
  // Each blob stream keeps its own FPosicao, while the memory stream beneath belongs to the record
  // and may serve several of them. The shared position is therefore borrowed for one transfer and
  // then put back. FPosicao advances by what was moved, not by what was asked: at 10, a read of 8
  // that yields 2 leaves it at 12. Without a memory stream nothing moves and the result is 0.
  if (!FMStream) return 0;
  FAntigaPosicao = FMStream->Position();
  TGuardaEscopo restaurar([this, antiga = FAntigaPosicao] { FMStream->SetPosition(antiga); });
  FMStream->SetPosition(FPosicao);
  const std::int32_t movidos = transferencia();
  FPosicao += movidos;
  return movidos;
}

std::int32_t TKBlobStream::Read(void* Buffer, std::int32_t Count) {
  return Transferir([&] { return FMStream->Read(Buffer, Count); });
}

std::int32_t TKBlobStream::Write(const void* Buffer, std::int32_t Count) {
  return Transferir([&] { return FMStream->Write(Buffer, Count); });
}

// Moves only this stream's own position; the memory stream is positioned at the next transfer.
// From the end, Offset is added to the size, so -4 on 10 bytes gives 6.
std::int64_t TKBlobStream::Seek(std::int64_t Offset, TSeekOrigin Origin) {
  if (!FMStream) return 0;
  switch (Origin) {
    case TSeekOrigin::soBeginning: FPosicao = Offset; break;
    case TSeekOrigin::soCurrent: FPosicao += Offset; break;
    case TSeekOrigin::soEnd: FPosicao = FMStream->Size() + Offset; break;
  }
  return FPosicao;
}

std::int64_t TKBlobStream::GetSize() {
  return FMStream ? FMStream->Size() : 0;
}

void TKBlobStream::SetSize(std::int64_t NewSize) {
  if (FMStream) FMStream->SetSize(NewSize);
}

// ---- construction --------------------------------------------------------------------------

TKCustomDataSet::TKCustomDataSet(TComponent* AOwner) : TDataSet(AOwner) {
  // A bookmark is the 32-bit reference itself, so this size must match the bytes GetBookmarkData
  // copies.
  SetBookmarkSize(4);
}

TKCustomDataSet::~TKCustomDataSet() {
  // Closing has to happen here, while this class's members and overrides still exist; a virtual
  // call made from the base destructor would no longer reach them.
  CloseOnDestroy();
}

// ---- references ----------------------------------------------------------------------------

std::int32_t TKCustomDataSet::ReferenciaAtiva() const {
  // Without an active buffer the answer is kSemRegistro, which ObterBufferRecord turns into null,
  // so callers need only one check.
  const TRecordBuffer buffer = ActiveRecordBuffer();
  return buffer ? LerReferencia(buffer) : kSemRegistro;
}

TBufferRecord* TKCustomDataSet::RegistroCorrente() {
  return ObterBufferRecord(ReferenciaAtiva());
}

// Fetches on demand: with 5 records held, reference 7 asks for records 5, 6 and 7, and the result
// is null if the source ends first. The pointer may lead into FBuffer, which moves when it grows,
// so it must not be kept across a call that can add or remove records.
TBufferRecord* TKCustomDataSet::ObterBufferRecord(int Ref) {
  assert(ReferenciaConhecida(Ref));
  assert(FTamanhoBuffer >= 0 && static_cast<std::size_t>(FTamanhoBuffer) <= FBuffer.size());
  if (Ref == kEdicao) {
    // While old values are asked for, an edit reads the stored record, which keeps its values
    // until GravarEdicao overwrites it; otherwise it reads the working copy.
    const bool antigo = State() == dsOldValue && FAntigoBufferRegistro >= 0 && FAntigoBufferRegistro < FTamanhoBuffer;
    return antigo ? &FBuffer[static_cast<std::size_t>(FAntigoBufferRegistro)] : &FBufferEdicao;
  }
  if (Ref == kInsercao) return &FBufferEdicao;
  if (Ref < 0) return nullptr;
  while (Ref >= FTamanhoBuffer) {
    // Most asks find nothing (every ask past the end does), so one record serves them all.
    FRegistroPedido.RecNo = FTamanhoBuffer;
    // Sizes the arrays for the current fields and leaves RecNo alone, so the number just set
    // survives.
    InicializarBufferRecord(FRegistroPedido);
    if (!ObterProximoRegistro(FRegistroPedido)) return nullptr;
    AdicionarBufferRecord(std::move(FRegistroPedido));
    // The move leaves the old contents unspecified; a fresh record gives the next round a known
    // start.
    FRegistroPedido = TBufferRecord();
  }
  return &FBuffer[static_cast<std::size_t>(Ref)];
}

// ---- framework hooks -----------------------------------------------------------------------

void TKCustomDataSet::ClearCalcFields(TRecordBuffer Buffer) {
  // The buffer holds just a reference, so the calculated values are cleared in the record it leads
  // to; the physical values stay.
  TDataSet::ClearCalcFields(Buffer);
  if (!Buffer) return;
  if (TBufferRecord* registro = ObterBufferRecord(LerReferencia(Buffer)))
    std::fill(registro->Calculados.begin(), registro->Calculados.end(), Variant::Null());
}

// Both types already travel as 8 raw bytes, a 64-bit integer or a double, just as
// BufferParaVariant reads them, so they are copied unchanged in either direction.
void TKCustomDataSet::DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative) {
  if (Field->DataType() == ftBCD || Field->DataType() == ftDateTime) {
    std::memcpy(Dest, Source, 8);
    return;
  }
  TDataSet::DataConvert(Field, Source, Dest, ToNative);
}

// Counts the records held so far; it does not fetch the rest from the source.
int TKCustomDataSet::GetRecordCount() {
  return FTamanhoBuffer;
}

int TKCustomDataSet::GetRecNo() {
  const TBufferRecord* registro = RegistroCorrente();
  return registro ? registro->RecNo : 0;
}

// Value is a zero-based index among the records already held: with 3 of them 0 to 2 pass, and with
// none only -1 does. The check comes before the scroll events, so a refused number raises its
// error without announcing a scroll.
void TKCustomDataSet::SetRecNo(int Value) {
  CheckBrowseMode();
  const bool valido = FTamanhoBuffer == 0 ? Value == kAntesDoPrimeiro : Value >= 0 && Value < FTamanhoBuffer;
  if (!valido) DatabaseError(DBConsts::SRecordOutOfRange.Arg(Value), this);
  DoBeforeScroll();
  FRegistroAtual = Value;
  Resync(rmCenter);
  DoAfterScroll();
}

void TKCustomDataSet::InternalEdit() {
  TDataSet::InternalEdit();
  TRecordBuffer buffer = ActiveBuffer();
  if (!buffer) return;
  // The reference must be saved before the buffer is marked. From the mark on, the active buffer
  // leads to FBufferEdicao, and FAntigoBufferRegistro is the only way back to the stored record.
  FAntigoBufferRegistro = LerReferencia(buffer);
  GravarReferencia(buffer, kEdicao);
  CopiarBufferRecord(ObterBufferRecord(FAntigoBufferRegistro), FBufferEdicao);
}

// Remembers the record at which the insertion began, so that GetRecord can move on from there,
// then directs the active buffer to an emptied FBufferEdicao. The array gets no slot until
// GravarInsercao.
void TKCustomDataSet::InternalInsert() {
  TDataSet::InternalInsert();
  TRecordBuffer buffer = ActiveBuffer();
  FAntigoBufferRegistro = LerReferencia(buffer);
  GravarReferencia(buffer, kInsercao);
  InicializarBufferRecord(FBufferEdicao);
  CursorPosChanged();
}

// Concerns the active record alone; the others keep the values they were loaded with. Calculated
// fields come last because they may depend on the refreshed ones.
void TKCustomDataSet::InternalRefresh() {
  TDataSet::InternalRefresh();
  if (TBufferRecord* registro = RegistroCorrente()) AtualizarBufferRecord(*registro);
  GetCalcFields(ActiveBuffer());
}

// A new buffer starts as "no record", so reading it before GetRecord has filled it finds null and
// not a random index. It is allocated as an array and must be freed as one.
TRecordBuffer TKCustomDataSet::AllocRecordBuffer() {
  auto* buffer = new unsigned char[sizeof(std::int32_t)];
  GravarReferencia(buffer, kSemRegistro);
  return buffer;
}

void TKCustomDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  delete[] Buffer;
  Buffer = nullptr;
}

void TKCustomDataSet::GetBookmarkData(TRecordBuffer Buffer, void* Data) {
  std::memcpy(Data, Buffer, sizeof(std::int32_t));
}

// The flag is not stored anywhere but derived from the reference: with 3 records, 0 to 2 are
// current and 3 is the end. A record under edit also counts as current.
TBookmarkFlag TKCustomDataSet::GetBookmarkFlag(TRecordBuffer Buffer) {
  const std::int32_t ref = LerReferencia(Buffer);
  if (ref == kInsercao) return bfInserted;
  if (ref == kSemRegistro || ref == kAntesDoPrimeiro) return bfBOF;
  if (ref == FTamanhoBuffer) return bfEOF;
  return bfCurrent;
}

int TKCustomDataSet::GetRecordSize() {
  return sizeof(std::int32_t);
}

void TKCustomDataSet::InternalAddRecord(const void*, bool) {}

// Removes nothing by itself; the store's own removal is ExcluirRegistroAtual.
void TKCustomDataSet::InternalDelete() {}

// Stands before the first record, so that the next gmNext lands on index 0.
void TKCustomDataSet::InternalFirst() {
  FRegistroAtual = kAntesDoPrimeiro;
}

void TKCustomDataSet::InternalGotoBookmark(const void* Bookmark) {
  FRegistroAtual = LerReferencia(Bookmark);
}

void TKCustomDataSet::InternalInitRecord(TRecordBuffer Buffer) {
  GravarReferencia(Buffer, kSemRegistro);
}

// The count is read after BuscarTodos so that records it adds are included. The cursor then stands
// one past the last: with 5 records it is 5, and gmPrior steps to 4.
void TKCustomDataSet::InternalLast() {
  BuscarTodos();
  FRegistroAtual = FTamanhoBuffer;
}

void TKCustomDataSet::InternalPost() {
  TDataSet::InternalPost();
}

void TKCustomDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
  FRegistroAtual = LerReferencia(Buffer);
}

// Since GetBookmarkFlag derives the flag from the reference, setting a flag means writing the
// reference that yields it.
void TKCustomDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
  switch (Value) {
    case bfCurrent: GravarReferencia(Buffer, FRegistroAtual); break;
    case bfBOF: GravarReferencia(Buffer, kAntesDoPrimeiro); break;
    case bfEOF:
      BuscarTodos();
      GravarReferencia(Buffer, FTamanhoBuffer);
      break;
    case bfInserted: GravarReferencia(Buffer, kInsercao); break;
  }
}

void TKCustomDataSet::SetBookmarkData(TRecordBuffer Buffer, const void* Data) {
  GravarReferencia(Buffer, Data ? LerReferencia(Data) : kSemRegistro);
}

// Moves the cursor first and then looks for a record there. From -1, gmNext goes to 0 and gives
// grOK if that record exists or can be fetched; from 0, gmPrior goes to -1, finds none and gives
// grBOF. Buffer is written only on success.
TGetResult TKCustomDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool) {
  assert(ReferenciaConhecida(FRegistroAtual));
  // The insert code is no position to step from, so movement resumes at the record where the
  // insertion began.
  if (GetMode != gmCurrent && FRegistroAtual == kInsercao) FRegistroAtual = FAntigoBufferRegistro;
  // The limit prevents signed overflow, which is undefined behaviour.
  if (GetMode == gmNext && FRegistroAtual < std::numeric_limits<std::int32_t>::max()) ++FRegistroAtual;
  if (GetMode == gmPrior) --FRegistroAtual;
  // Without this floor, stepping back from -1 would give -2 and then -3, which are codes with
  // other meanings, and -3 would wrongly find the insert buffer.
  if (FRegistroAtual < kAntesDoPrimeiro) FRegistroAtual = kAntesDoPrimeiro;
  if (ObterBufferRecord(FRegistroAtual)) {
    GravarReferencia(Buffer, FRegistroAtual);
    return grOK;
  }
  return GetMode == gmPrior ? grBOF : grEOF;
}

void TKCustomDataSet::InternalClose() {
  LiberarBlobs(FBufferEdicao);
  // The first slots stay, emptied, with their arrays for the records of the next opening.
  if (FBuffer.size() > kVagasGuardadas) {
    // Shrinking the vector's size destroys the surplus records; shrink_to_fit then asks for the
    // unused capacity to be given back.
    FBuffer.resize(kVagasGuardadas);
    FBuffer.shrink_to_fit();
  }
  // Only slots that held records need emptying: 10 records in 64 slots give 10, and 300 records
  // cut to 256 slots give 256.
  const std::size_t guardados = std::min(static_cast<std::size_t>(FTamanhoBuffer), FBuffer.size());
  DescartarTextosGuardados();
  for (std::size_t i = 0; i < guardados; ++i) {
    // Must come before the record is emptied, which would discard the texts.
    if (FGuardarTextos) GuardarTextos(FBuffer[i]);
    EsvaziarRegistro(FBuffer[i]);
  }
  // TomarTextoGuardado takes from the back, so after the reversal the first text saved is the
  // first handed out, and a reload in the same order meets texts of matching size.
  if (FGuardarTextos) std::reverse(FTextosGuardados.begin(), FTextosGuardados.end());
  FTamanhoBuffer = 0;
  FRegistrosInseridos = 0;
  FRegistrosDeletados = 0;
  FRegistroAtual = kAntesDoPrimeiro;
}

void TKCustomDataSet::InternalHandleException() {}

void TKCustomDataSet::InternalInitFieldDefs() {}

// Reads no record; ObterBufferRecord fetches them when they are first asked for.
void TKCustomDataSet::InternalOpen() {
  FTamanhoBuffer = 0;
  FRegistrosInseridos = 0;
  FRegistrosDeletados = 0;
}

bool TKCustomDataSet::IsCursorOpen() const {
  return FAberto;
}

bool TKCustomDataSet::BookmarkValid(const TBookmark& Bookmark) {
  return !Bookmark.IsEmpty();
}

bool TKCustomDataSet::GetCurrentRecord(TRecordBuffer Buffer) {
  if (ActiveRecord() >= BufferedRecordCount()) return false;
  UpdateCursorPos();
  GravarReferencia(Buffer, LerReferencia(ActiveBuffer()));
  return true;
}

// ---- values --------------------------------------------------------------------------------

bool TKCustomDataSet::GetFieldData(TField* Field, void* Buffer) {
  if (ActiveRecord() < 0 || !Active()) return false;
  const TBufferRecord* registro = RegistroCorrente();
  if (!registro) return false;
  // Physical fields number from 1, so FieldNo 3 reads Campos[2]. Calculated fields and blobs use
  // Offset instead, as an index into Calculados or Blobs.
  const auto indice = static_cast<std::size_t>(Field->IsBlob() || Field->FieldNo() < 1 ? Field->Offset()
                                                                                       : Field->FieldNo() - 1);
  // For a blob the answer only tells whether a stream exists; its contents are reached through
  // CreateBlobStream.
  if (Field->IsBlob()) return indice < registro->Blobs.size() && registro->Blobs[indice];
  const TVariantArray& valores = Field->FieldNo() < 1 ? registro->Calculados : registro->Campos;
  if (indice >= valores.size()) return false;
  // VariantParaBuffer picks the byte layout from the variant's type, so the value must first take
  // the field's type: an integer held for an ftFloat field has to go out as an 8-byte double.
  const Variant valor = ConverterVariant(valores[indice], TipoVariantDoCampo(Field->DataType()));
  return VariantParaBuffer(valor, Buffer, Field->DataSize(), Field);
}

void TKCustomDataSet::SetFieldData(TField* Field, const void* Buffer) {
  ArmazenarValor(Field, BufferParaVariant(Buffer, Field));
}

void TKCustomDataSet::ArmazenarValor(TField* Field, Variant Valor) {
  // While inserting, the fields address the insert buffer (InternalInsert marked it so).
  TBufferRecord* registro = State() == dsInsert ? &FBufferEdicao : RegistroCorrente();
  if (!registro) return;
  if (Field->FieldNo() < 1) {
    const auto indice = static_cast<std::size_t>(Field->Offset());
    if (Field->IsBlob()) {
      // A calculated blob takes no value here: the given one is dropped and the existing stream is
      // emptied.
      if (indice < registro->Blobs.size() && registro->Blobs[indice]) registro->Blobs[indice]->Clear();
    } else if (indice < registro->Calculados.size()) {
      registro->Calculados[indice] = std::move(Valor);
    }
  } else {
    const auto indice = static_cast<std::size_t>(Field->FieldNo() - 1);
    if (indice < registro->Campos.size()) registro->Campos[indice] = std::move(Valor);
  }
  // Values set while fields are being calculated, a filter runs or new values are handled are
  // stored without a field-change event.
  const TDataSetState estado = State();
  if (estado != dsCalcFields && estado != dsFilter && estado != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

// The returned stream only borrows the memory stream, which the record's slot owns, so it must not
// be used after that slot is released. Reading an absent blob creates no slot content, which keeps
// the field null, and the wrapper then yields 0 bytes. bmWrite starts from an emptied stream,
// while the remaining mode keeps what is there.
std::unique_ptr<TStream> TKCustomDataSet::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  if (ActiveRecord() < 0 || !Active()) return nullptr;
  TBufferRecord* registro = RegistroCorrente();
  TKMemoryStream* stream = nullptr;
  const auto indice = static_cast<std::size_t>(Field->Offset());
  if (registro && Field->IsBlob() && indice < registro->Blobs.size()) {
    std::unique_ptr<TKMemoryStream>& slot = registro->Blobs[indice];
    if (!slot && Mode != bmRead)
      slot = std::make_unique<TKMemoryStream>();
    else if (slot && Mode == bmWrite)
      slot->Clear();
    stream = slot.get();
  }
  return std::make_unique<TKBlobStream>(stream, this);
}

// ---- the store's own operations ------------------------------------------------------------

std::int64_t TKCustomDataSet::TamanhoDoRegistro() {
  // CalcFieldsSize serves as a number of values here, not of bytes. With 5 physical fields, 2
  // calculated ones and 1 blob, the result is the record structure plus 7 variants and 1 pointer;
  // the contents of texts and blobs are not counted.
  const std::int64_t valores = std::max(GetCountCamposFisicos(), 0) + std::int64_t{CalcFieldsSize()};
  return static_cast<std::int64_t>(sizeof(TBufferRecord)) + valores * static_cast<std::int64_t>(sizeof(Variant)) +
         std::int64_t{BlobFieldCount()} * static_cast<std::int64_t>(sizeof(TKMemoryStream*));
}

// Fits the record to the dataset's present fields, with every value null and every blob slot
// empty. A negative field count is taken as 0, and RecNo is left to the caller.
void TKCustomDataSet::InicializarBufferRecord(TBufferRecord& Registro) {
  LiberarBlobs(Registro);
  AnularValores(Registro.Campos, static_cast<std::size_t>(std::max(GetCountCamposFisicos(), 0)));
  AnularValores(Registro.Calculados, static_cast<std::size_t>(CalcFieldsSize()));
  Registro.Blobs.clear();
  Registro.Blobs.resize(static_cast<std::size_t>(BlobFieldCount()));
}

// Unlike InicializarBufferRecord, keeps the arrays at their present sizes and asks for no field
// counts.
void TKCustomDataSet::EsvaziarRegistro(TBufferRecord& Registro) {
  LiberarBlobs(Registro);
  AnularValores(Registro.Campos, Registro.Campos.size());
  AnularValores(Registro.Calculados, Registro.Calculados.size());
}

// Moves the texts out of the record, so the caller must empty or drop the record afterwards. Texts
// that own no allocated memory are passed over, as keeping them would save nothing.
void TKCustomDataSet::GuardarTextos(TBufferRecord& Registro) {
  const NativeInt semMemoria = AnsiString().Capacity();  // what a text holds without allocating
  for (Variant& valor : Registro.Campos) {
    AnsiString* texto = valor.Conteudo<AnsiString>();
    if (!texto || texto->Capacity() <= semMemoria) continue;
    // The first text that would break the limit ends the saving for this record: with 15 MiB kept,
    // one of 2 MiB does not fit into 16. A later record with smaller texts may still add some.
    if (FBytesDeTextosGuardados + texto->Capacity() > kBytesDeTextosGuardados) return;
    // Counted before the move, after which the source may no longer have this capacity.
    FBytesDeTextosGuardados += texto->Capacity();
    FTextosGuardados.push_back(std::move(*texto));
  }
}

// The text handed out may still hold its old characters and may have less room than Tamanho, so
// the caller must set both length and contents. Short texts get a new empty one, since they need
// no allocated memory.
AnsiString TKCustomDataSet::TomarTextoGuardado(std::int32_t Tamanho) {
  if (FTextosGuardados.empty() || Tamanho <= AnsiString().Capacity()) return AnsiString();
  AnsiString texto = std::move(FTextosGuardados.back());
  FTextosGuardados.pop_back();
  FBytesDeTextosGuardados -= texto.Capacity();
  return texto;
}

void TKCustomDataSet::DescartarTextosGuardados() noexcept {
  // Swapping with a temporary also frees the vector's own array, which clear() would keep.
  std::vector<AnsiString>().swap(FTextosGuardados);
  FBytesDeTextosGuardados = 0;
}

void TKCustomDataSet::LiberarBlobs(TBufferRecord& Registro) {
  for (std::unique_ptr<TKMemoryStream>& stream : Registro.Blobs) stream.reset();
}

// False means that no further record exists and ends the fetching loop in ObterBufferRecord.
bool TKCustomDataSet::ObterProximoRegistro(TBufferRecord&) {
  return false;
}

int TKCustomDataSet::GetCountCamposFisicos() {
  return 0;
}

// Copies blobs by content, so the two records never share a stream and an edit cannot reach the
// stored blob. A null source gives an empty record.
void TKCustomDataSet::CopiarBufferRecord(const TBufferRecord* Origem, TBufferRecord& Destino) {
  if (!Origem) {
    InicializarBufferRecord(Destino);
    return;
  }
  // Needed because copying a record onto itself would clear each stream before reading it.
  if (Origem == &Destino) return;
  Destino.RecNo = Origem->RecNo;
  Destino.Campos = Origem->Campos;
  Destino.Calculados = Origem->Calculados;
  Destino.Blobs.resize(Origem->Blobs.size());
  for (std::size_t i = 0; i < Origem->Blobs.size(); ++i) {
    TKMemoryStream* fonte = Origem->Blobs[i].get();
    std::unique_ptr<TKMemoryStream>& alvo = Destino.Blobs[i];
    if (!fonte) {
      alvo.reset();
      continue;
    }
    if (!alvo) alvo = std::make_unique<TKMemoryStream>();
    alvo->Clear();
    alvo->CopyFrom(*fonte, 0);
  }
}

// Must run while the active buffer still carries the edit mark; otherwise RegistroCorrente no
// longer leads to the working copy. An old reference that is not a held index stores nothing.
void TKCustomDataSet::GravarEdicao() {
  const TBufferRecord* edicao = RegistroCorrente();
  if (FAntigoBufferRegistro < 0 || FAntigoBufferRegistro >= FTamanhoBuffer) return;
  CopiarBufferRecord(edicao, FBuffer[static_cast<std::size_t>(FAntigoBufferRegistro)]);
}

// The new record goes to the end of the array, wherever the insertion began: with 4 records held
// it takes slot 4 and RecNo 4, becomes the current one, and the count rises to 5.
void TKCustomDataSet::GravarInsercao() {
  TBufferRecord* insercao = RegistroCorrente();
  BuscarTodos();
  TBufferRecord& vaga = VagaNoFim();
  // The insert buffer is reset before it is used again, so its values change places with the
  // slot's emptied arrays instead of being copied.
  if (insercao == &FBufferEdicao)
    TrocarValores(*insercao, vaga);
  else
    CopiarBufferRecord(insercao, vaga);
  // Set explicitly because TrocarValores does not exchange RecNo.
  vaga.RecNo = FTamanhoBuffer;
  FRegistroAtual = FTamanhoBuffer++;
  ++FRegistrosInseridos;
}

void TKCustomDataSet::AtualizarBufferRecord(TBufferRecord&) {}

// Growing by half keeps repeated additions cheap; from empty the sizes run 1, 2, 4, 7, 11. The
// slot does not count as a record until the caller raises FTamanhoBuffer, and the reference holds
// only until the next growth.
TBufferRecord& TKCustomDataSet::VagaNoFim() {
  const std::size_t tamanho = FBuffer.size();
  assert(static_cast<std::size_t>(FTamanhoBuffer) <= tamanho);
  if (tamanho < static_cast<std::size_t>(FTamanhoBuffer) + 1) FBuffer.resize(tamanho + tamanho / 2 + 1);
  return FBuffer[static_cast<std::size_t>(FTamanhoBuffer)];
}

void TKCustomDataSet::AdicionarBufferRecord(TBufferRecord&& Registro) {
  VagaNoFim() = std::move(Registro);
  ++FTamanhoBuffer;
}

void TKCustomDataSet::ExcluirRegistroAtual() {
  std::int32_t ref = ReferenciaAtiva();
  // Deleting while editing removes the record under edit.
  if (ref == kEdicao) ref = FAntigoBufferRegistro;
  if (ref >= 0 && ref < FTamanhoBuffer) {
    const auto inicio = FBuffer.begin();
    LiberarBlobs(FBuffer[static_cast<std::size_t>(ref)]);
    // Closes the gap: removing index 1 of 5 moves records 2 to 4 down to 1 to 3, and slot 4 is
    // then replaced by a blank record.
    std::move(inicio + ref + 1, inicio + FTamanhoBuffer, inicio + ref);
    FBuffer[static_cast<std::size_t>(FTamanhoBuffer - 1)] = TBufferRecord();
    --FTamanhoBuffer;
    // Keeps the cursor on a held record; when the last remaining one goes it becomes -1, the
    // position before the first.
    if (FRegistroAtual > FTamanhoBuffer - 1) FRegistroAtual = FTamanhoBuffer - 1;
  }
  ++FRegistrosDeletados;
}

// ---- variant helpers -----------------------------------------------------------------------

namespace {

// The length of the NUL-terminated text in the first Maximo bytes of Bytes (Maximo when none
// ends there).
NativeInt AteOZero(const char* Bytes, std::size_t Maximo) {
  const void* zero = std::memchr(Bytes, '\0', Maximo);
  return static_cast<NativeInt>(zero ? static_cast<const char*>(zero) - Bytes : static_cast<std::ptrdiff_t>(Maximo));
}

}  // namespace

// The type chosen here decides the layout VariantParaBuffer writes, so it must match what
// BufferParaVariant reads for the same field type: ftBCD, for example, is a 64-bit currency value
// in both.
TVarType TipoVariantDoCampo(TFieldType FieldType) {
  switch (FieldType) {
    case ftString:
    case ftBlob: return varString;
    case ftSmallint: return varSmallint;
    case ftInteger: return varInteger;
    case ftWord: return varWord;
    case ftBoolean: return varBoolean;
    case ftFloat: return varDouble;
    case ftCurrency:
    case ftBCD: return varCurrency;
    case ftDate:
    case ftTime:
    case ftDateTime: return varDate;
    case ftMemo: return varArray;
    case ftWideString: return varUString;
    case ftLargeint: return varInt64;
    default: return varUnknown;
  }
}

// Null stays null whatever type is asked for, so a missing value does not turn into 0 or an empty
// text.
Variant ConverterVariant(const Variant& Value, TVarType Tipo) {
  if (Value.IsNull() || Value.VarType() == Tipo) return Value;
  return Value.ComoTipo(Tipo);
}

// A null Buffer stands for a null value, as do field types without a case here.
Variant BufferParaVariant(const void* Buffer, const TField* Field) {
  if (!Buffer) return Variant::Null();
  const auto* bytes = static_cast<const char*>(Buffer);
  switch (Field->DataType()) {
    case ftString: return Variant(AnsiString(bytes, AteOZero(bytes, static_cast<std::size_t>(Field->DataSize()))));
    case ftSmallint: return Variant(LerNativo<std::int16_t>(Buffer));
    case ftInteger: return Variant(LerNativo<std::int32_t>(Buffer));
    case ftWord: return Variant(LerNativo<std::uint16_t>(Buffer));
    // Booleans take 16 bits in a field buffer: any non-zero value reads as true, and true is
    // written as -1.
    case ftBoolean: return Variant(LerNativo<std::int16_t>(Buffer) != 0);
    case ftFloat: return Variant(LerNativo<double>(Buffer));
    case ftCurrency:
    case ftBCD: return Variant(Currency{LerNativo<std::int64_t>(Buffer)});
    case ftDate:
    case ftTime:
    case ftDateTime: return Variant(TDateTime{LerNativo<double>(Buffer)});
    case ftLargeint: return Variant(LerNativo<std::int64_t>(Buffer));
    case ftWideString: {
      const auto* unidades = static_cast<const char16_t*>(Buffer);
      // DataSize is in bytes and a character unit takes 2, so a size of 22 allows at most 11 units
      // even if no terminator is found.
      const int maximo = Field->DataSize() / 2;
      int tamanho = 0;
      while (tamanho < maximo && unidades[tamanho] != u'\0') ++tamanho;
      return Variant(String(unidades, tamanho));
    }
    default: return Variant::Null();
  }
}

bool VariantParaBuffer(const Variant& Value, void* Buffer, int Tamanho, const TField*) {
  if (Value.IsClear()) return false;
  // With no buffer the caller only asks whether there is a value.
  if (!Buffer) return true;
  switch (Value.VarType()) {
    case varSmallint: return GravarNativo(Buffer, Tamanho, static_cast<std::int16_t>(Value.ParaInteger()));
    case varWord: return GravarNativo(Buffer, Tamanho, static_cast<std::uint16_t>(Value.ParaInteger()));
    case varInteger: return GravarNativo(Buffer, Tamanho, Value.ParaInteger());
    case varDouble: return GravarNativo(Buffer, Tamanho, Value.ParaDouble());
    case varCurrency: return GravarNativo(Buffer, Tamanho, Value.ParaCurrency().Valor);
    case varDate: return GravarNativo(Buffer, Tamanho, Value.ParaDateTime().Valor);
    case varInt64: return GravarNativo(Buffer, Tamanho, Value.ParaInt64());
    case varBoolean: return GravarNativo(Buffer, Tamanho, static_cast<std::int16_t>(Value.ParaBoolean() ? -1 : 0));
    case varString: {
      if (Tamanho < 1) return false;
      const AnsiString texto = Value.ParaAnsiString();
      // Leaves room for the terminator: with Tamanho 11, a text of 15 bytes is cut to 10 and one
      // zero follows, while a text of 3 is followed by 8 zeros. Zeroing the whole rest leaves no
      // old bytes in the buffer.
      const auto copiar = std::min<std::size_t>(AteOZero(texto.Data(), static_cast<std::size_t>(texto.Length())),
                                                static_cast<std::size_t>(Tamanho) - 1);
      std::memcpy(Buffer, texto.Data(), copiar);
      std::memset(static_cast<char*>(Buffer) + copiar, 0, static_cast<std::size_t>(Tamanho) - copiar);
      return true;
    }
    case varUString: {
      if (Tamanho < 2) return false;
      const String texto = Value.ParaString();
      const NativeInt zero = texto.IndexOf(u'\0');
      // The same rule in 2-byte units: Tamanho 22 gives 22 / 2 - 1 = 10 units and a 2-byte
      // terminator. The check for at least 2 bytes above keeps this subtraction from wrapping
      // below zero.
      const auto unidades = std::min<std::size_t>(static_cast<std::size_t>(zero < 0 ? texto.Length() : zero),
                                                  static_cast<std::size_t>(Tamanho) / 2 - 1);
      std::memcpy(Buffer, texto.Data(), unidades * 2);
      std::memset(static_cast<char*>(Buffer) + unidades * 2, 0, static_cast<std::size_t>(Tamanho) - unidades * 2);
      return true;
    }
    default: return false;
  }
}
