/*
 * Drives a data set over a record store that derived classes supply through hooks: opening,
 * navigation, editing, bookmarks, calculated fields and notices to data sources. A window of
 * records sits in a ring of buffers with one spare entry; reads land in the spare and MoveBuffer
 * rotates it into place. FActiveRecord is the record the user sees, while FCurrentRecord is the
 * one the store's cursor stands on, so the two are aligned before a store operation. Editing runs
 * from browse through Edit, Insert or Append to Post or Cancel, after which Resync rebuilds the
 * window. Changes reach the controls through DataEvent, which holds most of them back while
 * controls are disabled.
 */
#include "platform/db/DB.h"

#include "platform/core/Guardas.h"
#include "platform/db/DataLinks.h"
#include "platform/db/Fields.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <iterator>

namespace {

// The two states that Post and Cancel can end. dsSetKey is left out: UpdateRecord accepts it
// separately.
bool EstadoDeEdicao(TDataSetState estado) {
  return estado == dsEdit || estado == dsInsert;
}

}  // namespace

// Does not return: callers use it as the end of a failing path and go on as if the condition held.
// A component with a name is put before the message, so a component named Vendas gives "Vendas:
// message"; without a name the message goes out alone.
void DatabaseError(const String& Message, const TComponent* Component) {
  if (Component && !Component->Name().IsEmpty())
    throw EDatabaseError(String(u"%1: %2").Arg(Component->Name(), Message));
  throw EDatabaseError(Message);
}

String FieldTypeName(TFieldType Type) {
  // Indexed by the enum value itself, so a new TFieldType needs its name at the same position. The
  // static_assert catches a wrong number of names but not a wrong order.
  static const char* const nomes[] = {
      "Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
      "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic",
      "FmtMemo", "ParadoxOle", "DBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString",
      "Largeint", "ADT", "Array", "Reference", "DataSet", "OraBlob", "OraClob", "Variant",
      "Interface", "IDispatch", "Guid", "TimeStamp", "FMTBcd"};
  static_assert(std::size(nomes) == ftFMTBcd + 1, "one name for each TFieldType, in its order");
  assert(Type >= ftUnknown && Type <= ftFMTBcd);
  return String::FromLatin1(nomes[Type]);
}

// ---- field definitions -------------------------------------------------------------------

std::uint64_t NovaGeracaoDeCampos() {
  // One counter for the whole process, atomic because data sets may live on different threads. The
  // first number handed out is 1, which leaves 0 free to mean that no binding is kept (see
  // LigarCampos).
  static std::atomic<std::uint64_t> ultima{0};
  return ++ultima;
}

TFieldDef& TFieldDefs::Add(const String& Name, TFieldType DataType, int Size, bool Required) {
  TFieldDef def;
  def.Name = Name;
  def.DataType = DataType;
  def.Size = Size;
  def.Required = Required;
  // Taken before the insertion, so numbers run from 1: the definition at index 0 gets FieldNo 1.
  // LigarCampos uses this offset of one as its hint for the next search.
  def.FieldNo = Count() + 1;
  FItems.push_back(std::move(def));
  // A new generation makes ReligarCampos refuse a numbering made from the earlier list of
  // definitions.
  FGeracao = NovaGeracaoDeCampos();
  return FItems.back();
}

// Names are nearly always asked for as they were declared, often in the order of the
// definitions: the hinted position and exact names are tried before the comparison that
// ignores letter case.
const TFieldDef* TFieldDefs::Find(const String& Name, int Dica) const {
  // The hint is just a guess: out of range or naming another definition, it falls through to the
  // full searches. Trying exact names over the whole list before ignoring case means that, with
  // both "Nome" and "NOME" declared, each is found under its own spelling.
  if (Dica >= 0 && Dica < Count() && FItems[static_cast<std::size_t>(Dica)].Name == Name)
    return &FItems[static_cast<std::size_t>(Dica)];
  for (const TFieldDef& def : FItems)
    if (def.Name == Name) return &def;
  for (const TFieldDef& def : FItems)
    if (def.Name.Compare(Name, CaseInsensitive) == 0) return &def;
  return nullptr;
}

// ---- construction ------------------------------------------------------------------------

TDataSet::TDataSet(TComponent* AOwner) : TComponent(AOwner) {}

// Closes first, while fields and sources are still attached, then detaches both. The fields are
// not deleted here, only cut loose, so that one outliving the data set holds no dangling pointer.
// Sources are taken from the back until the list is empty, which relies on SetDataSet(nullptr)
// removing the source from it.
TDataSet::~TDataSet() {
  CloseOnDestroy();
  while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
  for (TField* campo : FFields) campo->FDataSet = nullptr;
  FFields.clear();
}

// From the base destructor, virtual calls no longer reach a derived class, so a store whose
// InternalClose must run calls this from its own destructor. The later call then finds the data
// set inactive and closes nothing twice. Destroying() comes first so that SetActive leaves out the
// close events.
void TDataSet::CloseOnDestroy() {
  Destroying();
  if (Active()) SetActive(false);
}

// ---- opening and closing -----------------------------------------------------------------

void TDataSet::SetActive(bool Value) {
  // Setting the value it already has raises no events and does not reopen the cursor.
  if (Active() == Value) return;
  if (Value) {
    DoBeforeOpen();
    OpenCursor();
    SetState(dsBrowse);
    DoAfterOpen();
    // Arriving at the first record counts as a scroll, so handlers that follow the active record
    // also run on opening; with no records there is nothing to arrive at.
    if (!IsEmpty()) DoAfterScroll();
    return;
  }
  if (!IsDestroying()) DoBeforeClose();
  // Sources hear of the closing before CloseCursor empties and frees the buffers, so controls stop
  // reading records that are about to go.
  SetState(dsInactive);
  CloseCursor();
  if (!IsDestroying()) DoAfterClose();
}

// Sets FState directly, without SetState, so that sources hear nothing of dsOpening; SetActive
// announces dsBrowse once the ring is filled. On failure FState goes back to dsInactive, again
// without an event, and CloseCursor undoes whatever part had been opened.
void TDataSet::OpenCursor() {
  FState = dsOpening;
  try {
    InternalOpen();
    // UpdateBufferCount does nothing until this is set, so it must come before the call that
    // allocates and fills the ring.
    FInternalOpenComplete = true;
    UpdateBufferCount();
    // Reading the first record goes through ActivateBuffers, which clears FBOF, so the flag is set
    // again once the window stands at the start.
    FBOF = true;
  } catch (...) {
    FState = dsInactive;
    CloseCursor();
    throw;
  }
}

// The buffers go before InternalClose, since FreeRecordBuffer belongs to the store and may need it
// still open. Emptying the ring first spares SetBufferCount(0) from keeping an active record.
void TDataSet::CloseCursor() {
  FInternalOpenComplete = false;
  ClearBuffers();
  SetBufferCount(0);
  InternalClose();
}

// dsOpening counts as closed: the ring is not ready for navigation or editing until OpenCursor
// ends.
void TDataSet::CheckActive() const {
  if (FState == dsInactive || FState == dsOpening) DatabaseError(DBConsts::SDataSetClosed, this);
}

// Each real change of state drops FModified, so an edit starts unmodified and a finished one
// leaves nothing to post. The event goes out after the new state is in place, because listeners
// read it.
void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value) return;
  FState = Value;
  FModified = false;
  DataEvent(deUpdateState, 0);
}

// Changes the state without an event and raises FDisableCount, so that field changes made
// meanwhile do not reach the sources. Each call needs its RestoreState with the value returned
// here; TTempStateGuard pairs them even when an exception passes.
TDataSetState TDataSet::SetTempState(TDataSetState Value) {
  const TDataSetState anterior = FState;
  FState = Value;
  ++FDisableCount;
  return anterior;
}

void TDataSet::RestoreState(TDataSetState Value) {
  FState = Value;
  --FDisableCount;
}

TTempStateGuard::TTempStateGuard(TDataSet& DataSet, TDataSetState State)
    : FDataSet(DataSet), FAnterior(DataSet.SetTempState(State)) {}

TTempStateGuard::~TTempStateGuard() {
  FDataSet.RestoreState(FAnterior);
}

// ---- the ring of record buffers ----------------------------------------------------------

void TDataSet::UpdateBufferCount() {
  // A source may attach before the data set opens, or during InternalOpen; the count is then left
  // for OpenCursor to work out.
  if (FState == dsInactive || !FInternalOpenComplete) return;
  // The ring serves the link that asks for the most rows, and holds at least one record even with
  // no links: links asking for 1 and 12 give 12.
  int maior = 1;
  for (TDataSource* fonte : FDataSources)
    for (TDataLink* link : fonte->FDataLinks) maior = std::max(maior, link->BufferCount());
  SetBufferCount(maior);
}

// Resizes the ring and reads ahead to fill it. When the records held no longer fit, only the
// active one is kept: going from 5 to 2 with index 3 active moves that record to 0, drops the
// others and reads one after it. Records that still fit stay where they are.
void TDataSet::SetBufferCount(int Value) {
  if (Value == FBufferCount) return;
  if (Value < FBufferCount && FRecordCount > Value) {
    // Keep the active record as the only one; the ring is filled again below.
    MoveBuffer(FActiveRecord, 0);
    FActiveRecord = 0;
    FRecordCount = FRecordCount > 0 ? 1 : 0;
    CursorPosChanged();
  }
  // One entry more than the records shown: the spare at index FRecordCount is where the next read
  // lands, so a failed read spoils no visible record. Five rows need six buffers; zero rows need
  // none, not even the spare.
  const std::size_t alvo = Value > 0 ? static_cast<std::size_t>(Value) + 1 : 0;
  while (FBuffers.size() > alvo) {
    TRecordBuffer buffer = FBuffers.back();
    FBuffers.pop_back();
    FreeRecordBuffer(buffer);
  }
  while (FBuffers.size() < alvo) FBuffers.push_back(AllocRecordBuffer());
  // The new count must be in place before GetNextRecords, which reads until FRecordCount reaches
  // it.
  FBufferCount = Value;
  if (FBufferCount > 0) GetNextRecords();
  assert(AnelConsistente());
}

// Forgets the records but keeps the allocated buffers. With nothing held, both ends are true,
// which is how an empty data set looks. FCurrentRecord at -1 matches no index, so the next
// SetCurrentRecord has to move the store's cursor.
void TDataSet::ClearBuffers() {
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = true;
  FEOF = true;
}

// Declares that the record just placed at index 0 is the only one and active. It clears both end
// flags, so First, Last and OpenCursor set theirs afterwards.
void TDataSet::ActivateBuffers() {
  FRecordCount = 1;
  FActiveRecord = 0;
  FBOF = false;
  FEOF = false;
}

// The ring's invariant, checked by asserts after each operation that reshapes it: one spare entry
// while there are rows, and an active index inside the records held, or 0 when there are none.
bool TDataSet::AnelConsistente() const {
  const std::size_t entradas = FBufferCount > 0 ? static_cast<std::size_t>(FBufferCount) + 1 : 0;
  const bool ativoNosRegistros = FRecordCount == 0 ? FActiveRecord == 0 : FActiveRecord < FRecordCount;
  return FBuffers.size() == entradas && FRecordCount >= 0 && FRecordCount <= FBufferCount && FActiveRecord >= 0 &&
         ativoNosRegistros && FCurrentRecord >= -1 && FCurrentRecord <= FBufferCount;
}

TRecordBuffer TDataSet::BufferDoAnel(int Index) const {
  assert(Index >= 0 && static_cast<std::size_t>(Index) < FBuffers.size());
  return FBuffers[static_cast<std::size_t>(Index)];
}

// Takes one entry out and puts it back at NewIndex, shifting those between by one place. With A B
// C D, moving 0 to 3 gives B C D A and moving 3 to 0 gives D A B C. Only pointers move, and
// FActiveRecord and FCurrentRecord are left for the caller to correct.
void TDataSet::MoveBuffer(int CurIndex, int NewIndex) {
  assert(CurIndex >= 0 && static_cast<std::size_t>(CurIndex) < FBuffers.size());
  assert(NewIndex >= 0 && static_cast<std::size_t>(NewIndex) < FBuffers.size());
  if (CurIndex == NewIndex) return;
  auto inicio = FBuffers.begin();
  if (CurIndex < NewIndex)
    std::rotate(inicio + CurIndex, inicio + CurIndex + 1, inicio + NewIndex + 1);
  else
    std::rotate(inicio + NewIndex, inicio + CurIndex, inicio + CurIndex + 1);
}

// Puts the store's cursor on the record of a ring entry, skipping the work when it is already
// there. An inserted record is not in the store yet, so its flag decides: bfInserted goes to the
// bookmark it was given, while bfBOF and bfEOF go to the ends of the store.
void TDataSet::SetCurrentRecord(int Index) {
  if (FCurrentRecord == Index) return;
  TRecordBuffer buffer = BufferDoAnel(Index);
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted: InternalSetToRecord(buffer); break;
    case bfBOF: InternalFirst(); break;
    case bfEOF: InternalLast(); break;
  }
  FCurrentRecord = Index;
}

void TDataSet::UpdateCursorPos() {
  if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

// The one path by which records enter the ring, so that calculated fields are worked out before a
// record becomes visible.
TGetResult TDataSet::LerRegistro(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  const TGetResult resultado = GetRecord(Buffer, GetMode, DoCheck);
  if (resultado == grOK) GetCalcFields(Buffer);
  return resultado;
}

// Reads the record after the last one held into the spare entry. With a full ring of 5 it lands at
// index 5, and MoveBuffer(0, 5) brings it to index 4 while the old first record becomes the spare.
// FActiveRecord is not touched, so in a full ring it then names the following record.
bool TDataSet::GetNextRecord() {
  TGetMode modo = gmNext;
  if (FRecordCount > 0) {
    SetCurrentRecord(FRecordCount - 1);
    // While inserting, when the last entry is the active one and is flagged as a real record, that
    // record itself has still to be read, so the store is asked for the current one and not the
    // next.
    if (FState == dsInsert && FCurrentRecord == FActiveRecord && GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      modo = gmCurrent;
  }
  if (LerRegistro(BufferDoAnel(FRecordCount), modo, true) != grOK) {
    // The failed read may have moved the store's cursor, so its position must not be taken as
    // known.
    CursorPosChanged();
    return false;
  }
  if (FRecordCount == 0)
    ActivateBuffers();
  else if (FRecordCount < FBufferCount)
    ++FRecordCount;
  else
    MoveBuffer(0, FRecordCount);
  FCurrentRecord = FRecordCount - 1;
  assert(AnelConsistente());
  return true;
}

// The mirror of GetNextRecord: the spare is rotated to the front. While the ring has room,
// FActiveRecord grows with FRecordCount, since the active record itself moved one place down; in a
// full ring the last record drops out into the spare.
bool TDataSet::GetPriorRecord() {
  if (FRecordCount > 0) SetCurrentRecord(0);
  if (LerRegistro(BufferDoAnel(FRecordCount), gmPrior, true) != grOK) {
    CursorPosChanged();
    return false;
  }
  if (FRecordCount == 0) {
    ActivateBuffers();
  } else {
    MoveBuffer(FRecordCount, 0);
    if (FRecordCount < FBufferCount) {
      ++FRecordCount;
      ++FActiveRecord;
    }
  }
  FCurrentRecord = 0;
  assert(AnelConsistente());
  return true;
}

// Stops at a full ring or at the first failed read, and returns how many records were added.
int TDataSet::GetNextRecords() {
  int lidos = 0;
  while (FRecordCount < FBufferCount && GetNextRecord()) ++lidos;
  return lidos;
}

int TDataSet::GetPriorRecords() {
  int lidos = 0;
  while (FRecordCount < FBufferCount && GetPriorRecord()) ++lidos;
  return lidos;
}

TRecordBuffer TDataSet::ActiveBuffer() const {
  if (FBuffers.empty()) return nullptr;
  return BufferDoAnel(FActiveRecord);
}

// The buffer that field values come from in the present state. In browse an empty data set gives
// null, but in the editing states the buffer is given regardless. During a calculation it is
// FCalcBuffer, which may be a record still in the spare entry and not the active one.
TRecordBuffer TDataSet::ActiveRecordBuffer() const {
  switch (FState) {
    case dsBrowse:
    case dsBlockRead: return IsEmpty() ? nullptr : ActiveBuffer();
    case dsEdit:
    case dsInsert:
    case dsNewValue:
    case dsOldValue:
    case dsCurValue: return ActiveBuffer();
    case dsCalcFields:
    case dsInternalCalc: return FCalcBuffer;
    default: return nullptr;
  }
}

// Rebuilds the window around the store's cursor, which the caller must have positioned. rmExact
// insists on that very record and raises if it is gone; otherwise the next or the prior one will
// do, as after a delete, and with none of them the data set becomes empty.
void TDataSet::Resync(unsigned Mode) {
  TRecordBuffer temporario = BufferDoAnel(FRecordCount);
  if (Mode & rmExact) {
    CursorPosChanged();
    if (LerRegistro(temporario, gmCurrent, true) != grOK) DatabaseError(DBConsts::SRecordNotFound, this);
  } else if (LerRegistro(temporario, gmCurrent, false) != grOK && LerRegistro(temporario, gmNext, false) != grOK &&
             LerRegistro(temporario, gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  // How many records to place before the active one. With rmCenter and 5 rows it is (5 - 1) / 2 =
  // 2, so the record lands in the middle; without it the record stays on its former row when
  // enough records precede it.
  int antes = (Mode & rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
  MoveBuffer(FRecordCount, 0);
  ActivateBuffers();
  try {
    while (antes > 0 && GetPriorRecord()) --antes;
    // Rows after the record are filled first; near the end of the data there are too few, and
    // GetPriorRecords takes up the room left from above.
    GetNextRecords();
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange, 0);
    throw;
  }
  assert(AnelConsistente());
  DataEvent(deDataSetChange, 0);
}

// ---- navigation ----------------------------------------------------------------------------

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecord();
    GetNextRecords();
  } catch (...) {
    FBOF = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  // Set after the reads, since ActivateBuffers clears it. The catch block does the same, so that
  // controls are told of the state left by a failed read.
  FBOF = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

// First in the other direction: records are read backwards from the end, each put at the front, so
// the last record remains the active one.
void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  ClearBuffers();
  try {
    InternalLast();
    GetPriorRecord();
    GetPriorRecords();
  } catch (...) {
    FEOF = true;
    DataEvent(deDataSetChange, 0);
    throw;
  }
  FEOF = true;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

// Moves inside the window while it can and reads from the store at its edges. The result is signed
// and may fall short of Distance: asking for -5 with two records before the active one gives -2
// and sets FBOF.
int TDataSet::MoveBy(int Distance) {
  CheckBrowseMode();
  int movidos = 0;
  DoBeforeScroll();
  if (!((Distance > 0 && !FEOF) || (Distance < 0 && !FBOF))) return 0;
  FBOF = false;
  FEOF = false;
  const int registrosAntes = FRecordCount;
  int rolagem = 0;
  // A scroll amount describes a window whose number of rows stayed the same; when that number
  // changed, controls are told to redraw everything. It also runs when a read raises, because
  // earlier steps may already have moved the window.
  const auto avisar = [&] {
    if (FRecordCount != registrosAntes)
      DataEvent(deDataSetChange, 0);
    else
      DataEvent(deDataSetScroll, rolagem);
  };
  try {
    for (; Distance > 0; --Distance, ++movidos) {
      if (FActiveRecord < FRecordCount - 1) {
        ++FActiveRecord;
        continue;
      }
      const int passo = FRecordCount < FBufferCount ? 0 : 1;
      if (!GetNextRecord()) {
        FEOF = true;
        break;
      }
      // With a full ring of 5 and index 3 active, MoveBy(3) goes to index 4 without reading, then
      // reads twice: rolagem ends at -2, the rows having moved up by two, and the result is 3.
      rolagem -= passo;
    }
    for (; Distance < 0; ++Distance, --movidos) {
      if (FActiveRecord > 0) {
        --FActiveRecord;
        continue;
      }
      const int passo = FRecordCount < FBufferCount ? 0 : 1;
      if (!GetPriorRecord()) {
        FBOF = true;
        break;
      }
      rolagem += passo;
    }
  } catch (...) {
    avisar();
    throw;
  }
  assert(AnelConsistente());
  avisar();
  DoAfterScroll();
  return movidos;
}

void TDataSet::SetRecNo(int) {}

// Puts the store's cursor on the active record before the store rereads its data, so that Resync
// can look for that same record or a neighbour.
void TDataSet::Refresh() {
  CheckBrowseMode();
  DoBeforeRefresh();
  UpdateCursorPos();
  InternalRefresh();
  Resync(0);
  DoAfterRefresh();
}

// ---- bookmarks -----------------------------------------------------------------------------

bool TDataSet::BookmarkAvailable() {
  return Active() && !IsEmpty() && GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

// Empty when there is no record, when the active one is not a stored record (just inserted), or
// when the store declares no bookmark size. GotoBookmark ignores an empty bookmark, so the pair
// can be used without a test.
TBookmark TDataSet::GetBookmark() {
  if (!BookmarkAvailable() || FBookmarkSize <= 0) return TBookmark();
  TBookmark marca(FBookmarkSize, '\0');
  GetBookmarkData(ActiveBuffer(), marca.Data());
  return marca;
}

// Resync with rmExact raises when the bookmarked record no longer exists, rather than settling on
// a neighbour, and DoAfterScroll is then not reached.
void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
  if (Bookmark.IsEmpty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark.Data());
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

// The default recognises no bookmark; a store that supports them answers for itself.
bool TDataSet::BookmarkValid(const TBookmark&) {
  return false;
}

// ---- editing -------------------------------------------------------------------------------

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode, 0);
  if (!EstadoDeEdicao(FState)) return;
  UpdateRecord();
  if (FModified)
    Post();
  else
    Cancel();
}

void TDataSet::UpdateRecord() {
  CheckActive();
  if (!EstadoDeEdicao(FState) && FState != dsSetKey) DatabaseError(DBConsts::SNotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

// Runs a store operation and lets the error event decide about a database error: daFail, the
// default, raises it again, daAbort ends in Abort, and another answer tries again. The cursor is
// positioned inside the loop because a failed attempt or the handler may have moved it. Other
// exceptions pass straight through.
void TDataSet::CheckOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent& ErrorEvent) {
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*Operation)();
      return;
    } catch (EDatabaseError& erro) {
      TDataAction acao = TDataAction::daFail;
      if (ErrorEvent) ErrorEvent(this, erro, acao);
      if (acao == TDataAction::daFail) throw;
      if (acao == TDataAction::daAbort) Abort();
    }
  }
}

// Does nothing while already editing or inserting, and on an empty data set turns into Insert. The
// state changes only after InternalEdit succeeds, so a refused lock or similar failure leaves the
// data set browsing.
void TDataSet::Edit() {
  if (EstadoDeEdicao(FState)) return;
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation(&TDataSet::InternalEdit, OnEditError);
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
}

void TDataSet::CheckCanModify() {
  if (!CanModify()) DatabaseError(DBConsts::SDataSetReadOnly, this);
}

// The state must be dsInsert before DoOnNewRecord, whose handlers fill in default values. If one
// raises, the new record is given up and the window reread from the store.
void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    SetState(dsBrowse);
    Resync(0);
    throw;
  }
  // Defaults set by the handlers mark the record as modified through deFieldChange; clearing that
  // lets CheckBrowseMode cancel a new record the user never touched.
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
}

void TDataSet::Insert() {
  BeginInsertAppend();
  // Taken before the ring moves, while the active buffer still holds the record that the new one
  // goes in front of.
  const TBookmark antigo = GetBookmark();
  // Brings the spare entry to the active position, pushing the old active record and those after
  // it down. With a full ring the last record ends in the spare entry, which is why FRecordCount
  // grows only while there is room.
  MoveBuffer(FRecordCount, FActiveRecord);
  TRecordBuffer buffer = ActiveBuffer();
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
  // With no records there is no neighbour to point to, so the new one is tied to the start;
  // otherwise it carries the old record's bookmark, which SetCurrentRecord uses to position the
  // store.
  if (FRecordCount == 0)
    SetBookmarkFlag(buffer, bfBOF);
  else
    SetBookmarkData(buffer, antigo.IsEmpty() ? nullptr : antigo.Data());
  if (FRecordCount < FBufferCount) ++FRecordCount;
  assert(AnelConsistente());
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer buffer = BufferDoAnel(0);
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
  // Ties the new record to the end of the store: GetPriorRecords positions through this flag, so
  // it reads the last records and places them above the new one. FRecordCount must already be 1
  // for that.
  SetBookmarkFlag(buffer, bfEOF);
  FRecordCount = 1;
  FBOF = false;
  GetPriorRecords();
  assert(AnelConsistente());
  InternalInsert();
  EndInsertAppend();
}

// Outside an edit UpdateRecord raises, so the silent return is left for dsSetKey. If the store
// refuses the record, the exception leaves the state unchanged and the user can correct it and
// post again.
void TDataSet::Post() {
  CheckActive();
  UpdateRecord();
  if (!EstadoDeEdicao(FState)) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforePost();
  CheckOperation(&TDataSet::InternalPost, OnPostError);
  SetState(dsBrowse);
  Resync(0);
  DoAfterPost();
}

void TDataSet::Cancel() {
  if (!EstadoDeEdicao(FState)) return;
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeCancel();
  // Remembered before the state changes: cancelling an insert moves to another record and so
  // raises the scroll events, while cancelling an edit stays on the same one.
  const bool rolou = FState == dsInsert;
  if (rolou) DoBeforeScroll();
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync(0);
  DoAfterCancel();
  if (rolou) DoAfterScroll();
}

// A record being inserted is not in the store yet, so deleting it is just a Cancel. After a real
// delete Resync finds the store's cursor without its record and takes the next one, or the prior
// one at the end.
void TDataSet::Delete() {
  CheckActive();
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (FRecordCount == 0) DatabaseError(DBConsts::SDataSetEmpty, this);
  CheckCanModify();
  DataEvent(deCheckBrowseMode, 0);
  DoBeforeDelete();
  DoBeforeScroll();
  CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
  SetState(dsBrowse);
  Resync(0);
  DoAfterDelete();
  DoAfterScroll();
}

// Raises for the first field without a value. Read-only fields are passed over, since the user
// could not fill them, and so are fields that are not stored data.
void TDataSet::CheckRequiredFields() {
  for (TField* campo : FFields)
    if (campo->Required() && !campo->ReadOnly() && campo->FieldKind() == fkData && campo->IsNull())
      DatabaseError(DBConsts::SFieldRequired.Arg(campo->DisplayName()), this);
}

// ---- calculated fields ---------------------------------------------------------------------

void TDataSet::GetCalcFields(TRecordBuffer Buffer) {
  // Skips the state change and the handler when no calculated area exists, which matters because
  // this runs for each record read.
  if (FCalcFieldsSize <= 0 || !Buffer) return;
  TTempStateGuard estado(*this, dsCalcFields);
  CalculateFields(Buffer);
}

// Must run in a calculating state, which both callers set: only then does ActiveRecordBuffer
// return FCalcBuffer. The area is cleared first, so a field the handler leaves alone does not keep
// a value from the buffer's previous record.
void TDataSet::CalculateFields(TRecordBuffer Buffer) {
  FCalcBuffer = Buffer;
  ClearCalcFields(Buffer);
  DoOnCalcFields();
}

// ---- controls ------------------------------------------------------------------------------

void TDataSet::DisableControls() {
  if (FDisableCount == 0) {
    FDisableState = FState;
    FEnableEvent = deDataSetChange;
  }
  ++FDisableCount;
}

// An extra call is ignored. At the last one sources hear first of a missed change of state and
// then one event standing for the whole period. Nothing of the second kind is sent if the data set
// was closed at either end.
void TDataSet::EnableControls() {
  if (FDisableCount == 0) return;
  if (--FDisableCount != 0) return;
  if (FDisableState != FState) DataEvent(deUpdateState, 0);
  if (FDisableState != dsInactive && FState != dsInactive) DataEvent(FEnableEvent, 0);
}

void TDataSet::DataEvent(TDataEvent Event, std::intptr_t Info) {
  bool avisarFontes = !ControlsDisabled();
  switch (Event) {
    case deFieldChange: {
      // Info carries the field's address for this event, so whoever raises deFieldChange must pass
      // a TField.
      auto* campo = reinterpret_cast<TField*>(Info);
      if (campo->FieldKind() == fkData || campo->FieldKind() == fkInternalCalc) FModified = true;
      // Only stored fields set off a recalculation. A calculated field assigned by the handler
      // also raises this event, and reacting to it would start the calculation over without end.
      if (FState != dsSetKey && FCalcFieldsSize > 0 && FAutoCalcFields && campo->FieldKind() == fkData)
        CalculateFieldsOfActive();
      break;
    }
    case deLayoutChange:
      if (ControlsDisabled()) FEnableEvent = deLayoutChange;
      break;
    case deUpdateState:
      if (ControlsDisabled()) {
        // A change of state reaches the sources even while controls are disabled, under another
        // event whose Info tells open from closed, because a link must not go on using a closed
        // data set. Noting dsInactive keeps EnableControls from sending a data event for records
        // that were replaced meanwhile.
        Event = deDisabledStateChange;
        Info = FState != dsInactive;
        avisarFontes = true;
        if (FState == dsInactive) FDisableState = dsInactive;
      }
      break;
    default: break;
  }
  if (avisarFontes) NotificarFontes(Event, Info);
}

void TDataSet::CalculateFieldsOfActive() {
  TTempStateGuard estado(*this, dsCalcFields);
  CalculateFields(ActiveBuffer());
}

// Tells every data source; one that fails does not keep the others from hearing the event,
// and the first failure is raised once all have heard it.
void TDataSet::NotificarFontes(TDataEvent Event, std::intptr_t Info) {
  NotificarCadaUm(FDataSources, [&](TDataSource* fonte) { fonte->DataEvent(Event, Info); });
}

// ---- fields and data sources ---------------------------------------------------------------

// Names are nearly always asked for as declared and often in field order (a saved sheet lists
// them so): the field after the last one found is tried first, then exact names, and only then
// the comparison that ignores letter case.
TField* TDataSet::FindField(const String& FieldName) const {
  // After a hit at index 3, index 4 is tried first. The bound is tested on each call because
  // fields may have been removed since the last hit.
  const std::size_t proximo = FUltimoCampoEncontrado + 1;
  if (proximo < FFields.size() && FFields[proximo]->FieldName() == FieldName) {
    FUltimoCampoEncontrado = proximo;
    return FFields[proximo];
  }
  for (std::size_t i = 0; i < FFields.size(); ++i)
    if (FFields[i]->FieldName() == FieldName) {
      FUltimoCampoEncontrado = i;
      return FFields[i];
    }
  // A match that ignores case does not move FUltimoCampoEncontrado, so the next search starts from
  // the last exact hit.
  for (TField* campo : FFields)
    if (campo->FieldName().Compare(FieldName, CaseInsensitive) == 0) return campo;
  return nullptr;
}

// Never returns null: an unknown name raises, where FindField leaves the test to the caller.
TField* TDataSet::FieldByName(const String& FieldName) const {
  TField* campo = FindField(FieldName);
  if (!campo) DatabaseError(DBConsts::SFieldNotFound.Arg(FieldName), this);
  return campo;
}

void TDataSet::AddField(TField* Field) {
  FFields.push_back(Field);
  CamposMudaram();
}

void TDataSet::RemoveField(TField* Field) {
  FFields.erase(std::remove(FFields.begin(), FFields.end(), Field), FFields.end());
  CamposMudaram();
}

void TDataSet::AddDataSource(TDataSource* Source) {
  FDataSources.push_back(Source);
  Source->FDataSet = this;
  // The ring grows for the new source's links before UpdateState tells them of the data set, so
  // the rows they ask for are already there.
  UpdateBufferCount();
  Source->UpdateState();
}

void TDataSet::RemoveDataSource(TDataSource* Source) {
  Source->FDataSet = nullptr;
  FDataSources.erase(std::remove(FDataSources.begin(), FDataSources.end(), Source), FDataSources.end());
  // The source is detached and told before the ring shrinks, so its links do not see their rows
  // taken away; being out of the list, they no longer count towards the size.
  Source->UpdateState();
  UpdateBufferCount();
}

// Gives each field its number and offset, reusing the last numbering when nothing changed.
// Unbinding resets the fields but leaves FLigados alone, which makes closing and reopening cheap.
void TDataSet::BindFields(bool Binding) {
  if (Binding) {
    if (!ReligarCampos()) LigarCampos();
    return;
  }
  FCalcFieldsSize = 0;
  FBlobFieldCount = 0;
  for (TField* campo : FFields) {
    campo->FFieldNo = 0;
    campo->FOffset = 0;
  }
}

// The kept numbering holds only while both the field list and the definitions have the generations
// it was made from. Entries are matched to fields by position, hence the test on the sizes as
// well.
bool TDataSet::ReligarCampos() {
  if (FLigadosCampos != FGeracaoCampos || FLigadosDefinicoes != FFieldDefs.Geracao() ||
      FLigados.size() != FFields.size())
    return false;
  for (std::size_t i = 0; i < FFields.size(); ++i) {
    FFields[i]->FFieldNo = FLigados[i].FieldNo;
    FFields[i]->FOffset = FLigados[i].Offset;
  }
  FCalcFieldsSize = FLigadosCalcFieldsSize;
  FBlobFieldCount = FLigadosBlobFieldCount;
  return true;
}

void TDataSet::LigarCampos() {
  // No generation handed out is 0, so if a missing field or a type mismatch raises below, the
  // half-made numbering cannot be reused.
  FLigadosCampos = 0;  // nothing kept while the numbering is made
  FCalcFieldsSize = 0;
  FBlobFieldCount = 0;
  int dica = 0;
  for (TField* campo : FFields) {
    const TFieldDef* def = campo->FieldKind() == fkData || campo->FieldKind() == fkInternalCalc
                               ? FFieldDefs.Find(campo->FieldName(), dica)
                               : nullptr;
    // FieldNo counts from 1 and the hint from 0, so the number of this definition is the index of
    // the next: after the one at index 2, with FieldNo 3, index 3 is tried.
    if (def) dica = def->FieldNo;
    if (!def && campo->FieldKind() == fkData) DatabaseError(DBConsts::SFieldNotFound.Arg(campo->FieldName()), this);
    if (!def) {
      // Calculated, lookup and internal-calculated fields live in the calculated-field area.
      campo->FFieldNo = -1;
      campo->FOffset = FCalcFieldsSize;
      // Each field takes its data size plus one byte: sizes 4 and 8 get offsets 0 and 5, for a
      // total of 14.
      FCalcFieldsSize += campo->DataSize() + 1;
      continue;
    }
    if (def->DataType != campo->DataType())
      DatabaseError(DBConsts::SFieldTypeMismatch.Arg(campo->FieldName(), FieldTypeName(campo->DataType()),
                                                     FieldTypeName(def->DataType)),
                    this);
    campo->FFieldNo = def->FieldNo;
    // For a blob the offset is its ordinal among the blobs (0, 1, 2 ...) and not a byte position;
    // other stored fields are found by FFieldNo.
    campo->FOffset = campo->IsBlob() ? FBlobFieldCount++ : 0;
  }
  FLigados.clear();
  for (const TField* campo : FFields) FLigados.push_back({campo->FFieldNo, campo->FOffset});
  FLigadosCalcFieldsSize = FCalcFieldsSize;
  FLigadosBlobFieldCount = FBlobFieldCount;
  // Recorded last, once the kept values are complete, since these two numbers are what declares
  // them valid.
  FLigadosCampos = FGeracaoCampos;
  FLigadosDefinicoes = FFieldDefs.Geracao();
}

// ---- the store's value interface -----------------------------------------------------------

bool TDataSet::GetFieldData(TField*, void*) {
  return false;
}

bool TDataSet::GetFieldData(TField* Field, void* Buffer, bool NativeFormat) {
  // A null buffer asks for no value, so there is nothing to convert and the call goes straight to
  // the store.
  if (NativeFormat || !Buffer) return GetFieldData(Field, Buffer);
  // At least one byte, because data() of an empty vector may be null, and a null buffer has a
  // meaning of its own here.
  std::vector<unsigned char> nativo(static_cast<std::size_t>(std::max(Field->DataSize(), 1)));
  if (!GetFieldData(Field, nativo.data())) return false;
  DataConvert(Field, nativo.data(), Buffer, false);
  return true;
}

void TDataSet::SetFieldData(TField*, const void*) {}

void TDataSet::SetFieldData(TField* Field, const void* Buffer, bool NativeFormat) {
  if (NativeFormat || !Buffer) {
    SetFieldData(Field, Buffer);
    return;
  }
  std::vector<unsigned char> nativo(static_cast<std::size_t>(std::max(Field->DataSize(), 1)));
  // Converted into a separate buffer, so the caller's value stays as it was and the store receives
  // its native form.
  DataConvert(Field, Buffer, nativo.data(), true);
  SetFieldData(Field, nativo.data());
}

std::unique_ptr<TStream> TDataSet::CreateBlobStream(TField*, TBlobStreamMode) {
  return nullptr;
}

bool TDataSet::GetCurrentRecord(TRecordBuffer) {
  return false;
}

// The default takes both forms to be the same and copies DataSize bytes either way, ignoring the
// direction; both buffers must hold that many. A store whose native form differs replaces it.
void TDataSet::DataConvert(TField* Field, const void* Source, void* Dest, bool) {
  std::memcpy(Dest, Source, static_cast<std::size_t>(Field->DataSize()));
}

// ---- default hooks -------------------------------------------------------------------------

TRecordBuffer TDataSet::AllocRecordBuffer() {
  return nullptr;
}
// Takes the pointer by reference so that the caller's copy is cleared too.
void TDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  Buffer = nullptr;
}
void TDataSet::GetBookmarkData(TRecordBuffer, void*) {}
TBookmarkFlag TDataSet::GetBookmarkFlag(TRecordBuffer) {
  return bfCurrent;
}
void TDataSet::SetBookmarkFlag(TRecordBuffer, TBookmarkFlag) {}
void TDataSet::SetBookmarkData(TRecordBuffer, const void*) {}
// Without a store each read fails, so the ring stays empty and the data set shows no records.
TGetResult TDataSet::GetRecord(TRecordBuffer, TGetMode, bool) {
  return grError;
}
int TDataSet::GetRecordSize() {
  return 0;
}
// -1 stands for a count that is not known, as distinct from 0 records; GetRecNo does the same for
// the position.
int TDataSet::GetRecordCount() {
  return -1;
}
int TDataSet::GetRecNo() {
  return -1;
}
void TDataSet::InternalAddRecord(const void*, bool) {}
void TDataSet::InternalCancel() {}
void TDataSet::InternalClose() {}
void TDataSet::InternalDelete() {}
void TDataSet::InternalEdit() {}
void TDataSet::InternalFirst() {}
void TDataSet::InternalGotoBookmark(const void*) {}
void TDataSet::InternalHandleException() {}
void TDataSet::InternalInitFieldDefs() {}
void TDataSet::InternalInitRecord(TRecordBuffer) {}
void TDataSet::InternalInsert() {}
void TDataSet::InternalLast() {}
void TDataSet::InternalOpen() {}
void TDataSet::InternalPost() {
  // A store that replaces InternalPost has to call this itself to keep the check. It runs inside
  // CheckOperation, so OnPostError hears of a missing value like any other database error.
  CheckRequiredFields();
}
void TDataSet::InternalRefresh() {}
void TDataSet::InternalSetToRecord(TRecordBuffer) {}
bool TDataSet::IsCursorOpen() const {
  return false;
}
void TDataSet::ClearCalcFields(TRecordBuffer) {}

// ---- event steps ---------------------------------------------------------------------------

void TDataSet::DoBeforeOpen() { BeforeOpen(this); }
void TDataSet::DoAfterOpen() { AfterOpen(this); }
void TDataSet::DoBeforeClose() { BeforeClose(this); }
void TDataSet::DoAfterClose() { AfterClose(this); }
void TDataSet::DoBeforeInsert() { BeforeInsert(this); }
void TDataSet::DoAfterInsert() { AfterInsert(this); }
void TDataSet::DoBeforeEdit() { BeforeEdit(this); }
void TDataSet::DoAfterEdit() { AfterEdit(this); }
void TDataSet::DoBeforePost() { BeforePost(this); }
void TDataSet::DoAfterPost() { AfterPost(this); }
void TDataSet::DoBeforeCancel() { BeforeCancel(this); }
void TDataSet::DoAfterCancel() { AfterCancel(this); }
void TDataSet::DoBeforeDelete() { BeforeDelete(this); }
void TDataSet::DoAfterDelete() { AfterDelete(this); }
void TDataSet::DoBeforeScroll() { BeforeScroll(this); }
void TDataSet::DoAfterScroll() { AfterScroll(this); }
void TDataSet::DoBeforeRefresh() { BeforeRefresh(this); }
void TDataSet::DoAfterRefresh() { AfterRefresh(this); }
void TDataSet::DoOnNewRecord() { OnNewRecord(this); }
void TDataSet::DoOnCalcFields() { OnCalcFields(this); }
