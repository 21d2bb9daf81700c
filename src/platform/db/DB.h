// The dataset framework: dataset states, the ring of record buffers, navigation, bookmarks,
// editing, the Before/After events, field definitions and the database error.
//
// TDataSet knows nothing of how records are stored. A record store derives from it and answers
// the hooks (GetRecord, InternalOpen, GetFieldData ...); the framework calls them with these
// meanings:
// - a record buffer is GetRecordSize() bytes from AllocRecordBuffer; the framework keeps a ring
//   of them (BufferCount + 1, the last one spare) and scrolls it by moving buffer pointers;
// - GetRecord fills a buffer for the record before, at or after the store's cursor;
// - InternalSetToRecord, InternalFirst and InternalLast move the store's cursor, and
//   UpdateCursorPos brings it back to the active record before every operation on it;
// - bookmarks are BookmarkSize() bytes that GetBookmarkData copies out of a buffer.
// Fields read and write values through GetFieldData and SetFieldData, which act on the buffer
// ActiveRecordBuffer() gives for the current state.
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/Events.h"
#include "platform/core/Streams.h"
#include "platform/core/SysUtils.h"

#include "platform/core/AnsiStrings.h"
#include <cstdint>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TField;

enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter,
  dsNewValue, dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};

enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
  ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
  ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString,
  ftLargeint, ftADT, ftArray, ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant,
  ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd
};

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc };

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };

enum TDataEvent {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange,
  deUpdateRecord, deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange,
  deFocusControl, deDisabledStateChange
};

enum TResyncModeFlag : unsigned { rmExact = 1u << 0, rmCenter = 1u << 1 };
enum class TDataAction { daFail, daAbort, daRetry };

using TRecordBuffer = unsigned char*;
using TBookmark = AnsiString;  // empty: no bookmark

class EDatabaseError : public Exception {
public:
  using Exception::Exception;
};

// The framework's messages.
namespace DBConsts {
inline const String SDataSetClosed = u"Cannot perform this operation on a closed dataset";
inline const String SDataSetOpen = u"Cannot perform this operation on an open dataset";
inline const String SDataSetReadOnly = u"Cannot modify a read-only dataset";
inline const String SDataSetEmpty = u"Cannot perform this operation on an empty dataset";
inline const String SNotEditing = u"Dataset not in edit or insert mode";
inline const String SRecordNotFound = u"Record not found";
inline const String SRecordOutOfRange = u"Record number %1 out of range";
inline const String SFieldNotFound = u"Field '%1' not found";
inline const String SFieldRequired = u"Field '%1' must have a value";
inline const String SFieldReadOnly = u"Field '%1' cannot be modified";
inline const String SFieldTypeMismatch = u"Type mismatch for field '%1', expecting: %2 actual: %3";
inline const String SDataSetMissing = u"Field '%1' has no dataset";
inline const String SInvalidIntegerValue = u"'%1' is not a valid integer value for field '%2'";
inline const String SInvalidFloatValue = u"'%1' is not a valid floating point value for field '%2'";
inline const String SInvalidBoolValue = u"'%1' is not a valid boolean value for field '%2'";
inline const String SInvalidDateValue = u"'%1' is not a valid date and time for field '%2'";
inline const String SInvalidFieldSize = u"Invalid field size";
}  // namespace DBConsts

// Raises EDatabaseError; the message is prefixed with the component's name when it has one
// ("CaixadeTexto: Field 'X' not found").
[[noreturn]] void DatabaseError(const String& Message, const TComponent* Component = nullptr);

String FieldTypeName(TFieldType Type);

// Field layouts are checked on every open and nearly never change: every change of a dataset's
// fields (one added or removed, a name, kind, size or required flag set) and of its field
// definitions takes a number no layout had before, so a layout found good once is known
// unchanged for as long as its numbers stay.
std::uint64_t NovaGeracaoDeCampos();

// One physical field as the record store describes it; FieldNo is its 1-based position.
struct TFieldDef {
  String Name;
  TFieldType DataType = ftUnknown;
  int Size = 0;
  int Precision = 0;
  int FieldNo = 0;
  bool Required = false;
};

class TFieldDefs {
public:
  // The answer is for finishing the new definition at once: a change made through it later is
  // not a change of Geracao.
  TFieldDef& Add(const String& Name, TFieldType DataType, int Size = 0, bool Required = false);
  void Clear() {
    FItems.clear();
    FGeracao = NovaGeracaoDeCampos();
  }
  int Count() const { return static_cast<int>(FItems.size()); }
  const TFieldDef& Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
  // Ignores letter case; null when absent. Dica: the position where the name is likely to be.
  const TFieldDef* Find(const String& Name, int Dica = -1) const;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { --FUpdateCount; }
  int UpdateCount() const { return FUpdateCount; }
  // Renewed by every Add and Clear.
  std::uint64_t Geracao() const { return FGeracao; }

private:
  std::vector<TFieldDef> FItems;
  int FUpdateCount = 0;
  std::uint64_t FGeracao = NovaGeracaoDeCampos();
};

// Closes a field-definition update bracket on every path.
class TFieldDefsUpdateGuard {
public:
  explicit TFieldDefsUpdateGuard(TFieldDefs& defs) : FDefs(defs) { FDefs.BeginUpdate(); }
  ~TFieldDefsUpdateGuard() { FDefs.EndUpdate(); }
  TFieldDefsUpdateGuard(const TFieldDefsUpdateGuard&) = delete;
  TFieldDefsUpdateGuard& operator=(const TFieldDefsUpdateGuard&) = delete;

private:
  TFieldDefs& FDefs;
};

using TDataSetNotifyEvent = TBoundEvent<TDataSet*>;
using TDataSetErrorEvent = TBoundEvent<TDataSet*, EDatabaseError&, TDataAction&>;

class TDataSet : public TComponent {
public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  // ---- opening and state
  TDataSetState State() const { return FState; }
  bool Active() const { return FState != dsInactive && FState != dsOpening; }
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  // EDatabaseError "Cannot perform this operation on a closed dataset" when inactive.
  void CheckActive() const;
  // Posts a modified edit or insert, cancels an unmodified one.
  void CheckBrowseMode();

  // ---- navigation
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Returns the number of records actually moved (negative backwards).
  int MoveBy(int Distance);
  bool Bof() const { return FBOF; }
  bool Eof() const { return FEOF; }
  bool IsEmpty() const { return FActiveRecord >= FRecordCount; }
  int RecNo() { return GetRecNo(); }
  virtual void SetRecNo(int Value);
  int RecordCount() { return GetRecordCount(); }
  // Re-reads the ring of buffers around the store's cursor; rmExact raises "Record not found"
  // when the cursor's record is gone.
  void Resync(unsigned Mode);
  void Refresh();

  // ---- bookmarks
  bool BookmarkAvailable();
  // Empty when no record is current.
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& Bookmark);
  void FreeBookmark(TBookmark& Bookmark) { Bookmark.Clear(); }
  virtual bool BookmarkValid(const TBookmark& Bookmark);
  int BookmarkSize() const { return FBookmarkSize; }

  // ---- editing
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  // Asks the data-aware controls to write their pending changes into the fields.
  void UpdateRecord();
  bool Modified() const { return FModified; }
  virtual bool CanModify() const { return true; }

  // ---- controls
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount != 0; }

  // ---- fields
  int FieldCount() const { return static_cast<int>(FFields.size()); }
  TField* Fields(int Index) const { return FFields.at(static_cast<std::size_t>(Index)); }
  const std::vector<TField*>& FieldList() const { return FFields; }
  // Ignores letter case; null when absent.
  TField* FindField(const String& FieldName) const;
  // Raises EDatabaseError "Field '%s' not found" when absent.
  TField* FieldByName(const String& FieldName) const;
  TFieldDefs& FieldDefs() { return FFieldDefs; }
  // Renewed by every change of the field list or of a listed field's name, kind, data type,
  // size or required flag; no other dataset, before or after, has the same number.
  std::uint64_t GeracaoCampos() const { return FGeracaoCampos; }
  int CalcFieldsSize() const { return FCalcFieldsSize; }
  int BlobFieldCount() const { return FBlobFieldCount; }
  bool AutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }

  // ---- the store's value interface, used by fields
  // Reads the field's value of the current record into Buffer (null Buffer: only asks whether
  // there is a value); false when there is none.
  virtual bool GetFieldData(TField* Field, void* Buffer);
  bool GetFieldData(TField* Field, void* Buffer, bool NativeFormat);
  // Writes the value in Buffer (null: clears the field).
  virtual void SetFieldData(TField* Field, const void* Buffer);
  void SetFieldData(TField* Field, const void* Buffer, bool NativeFormat);
  // A stream over a blob field's content, owned by the caller; null when there is none.
  virtual std::unique_ptr<TStream> CreateBlobStream(TField* Field, TBlobStreamMode Mode);
  virtual bool GetCurrentRecord(TRecordBuffer Buffer);
  // Tells the data sources (and through them the controls) of a change.
  void DataEvent(TDataEvent Event, std::intptr_t Info);

  // ---- events (assign a bound event to hook one)
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
  TDataSetNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
  TDataSetNotifyEvent BeforeScroll, AfterScroll, BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnNewRecord, OnCalcFields;
  TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

protected:
  // ---- record-store hooks
  virtual TRecordBuffer AllocRecordBuffer();
  virtual void FreeRecordBuffer(TRecordBuffer& Buffer);
  virtual void GetBookmarkData(TRecordBuffer Buffer, void* Data);
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer);
  virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value);
  virtual void SetBookmarkData(TRecordBuffer Buffer, const void* Data);
  virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck);
  virtual int GetRecordSize();
  virtual int GetRecordCount();
  virtual int GetRecNo();
  virtual void InternalAddRecord(const void* Buffer, bool Append);
  virtual void InternalCancel();
  virtual void InternalClose();
  virtual void InternalDelete();
  virtual void InternalEdit();
  virtual void InternalFirst();
  virtual void InternalGotoBookmark(const void* Bookmark);
  virtual void InternalHandleException();
  virtual void InternalInitFieldDefs();
  virtual void InternalInitRecord(TRecordBuffer Buffer);
  virtual void InternalInsert();
  virtual void InternalLast();
  virtual void InternalOpen();
  virtual void InternalPost();
  virtual void InternalRefresh();
  virtual void InternalSetToRecord(TRecordBuffer Buffer);
  virtual bool IsCursorOpen() const;
  // Clears the calculated fields of a buffer before they are computed again.
  virtual void ClearCalcFields(TRecordBuffer Buffer);
  // Converts between the store's form of a value and the field's; here both are the same.
  virtual void DataConvert(TField* Field, const void* Source, void* Dest, bool ToNative);

  // ---- event steps (each fires its event)
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoBeforeRefresh();
  virtual void DoAfterRefresh();
  virtual void DoOnNewRecord();
  virtual void DoOnCalcFields();

  // ---- framework services for record stores
  // Closes without events; every store's destructor calls it so that its own hooks run.
  void CloseOnDestroy();
  // Numbers the fields against the field definitions (binding) or unbinds them.
  void BindFields(bool Binding);
  void SetBookmarkSize(int Value) { FBookmarkSize = Value; }
  // The ring buffer of the active record (null before the ring exists).
  TRecordBuffer ActiveBuffer() const;
  // The buffer whose values the fields read and write in the current state: the active
  // buffer while editing, the buffer being calculated in dsCalcFields, none when empty.
  TRecordBuffer ActiveRecordBuffer() const;
  int ActiveRecord() const { return FActiveRecord; }
  int BufferedRecordCount() const { return FRecordCount; }
  // Forgets which record the store's cursor stands on, so it is set again before the next move.
  void CursorPosChanged() { FCurrentRecord = -1; }
  // Puts the store's cursor back on the active record.
  void UpdateCursorPos();
  void GetCalcFields(TRecordBuffer Buffer);
  void CheckRequiredFields();
  void SetState(TDataSetState Value);
  // Temporary states for reading old or new values: no events, restored by the guard.
  TDataSetState SetTempState(TDataSetState Value);
  void RestoreState(TDataSetState Value);

  friend class TField;
  friend class TTempStateGuard;
  friend class TDataSource;
  friend class TDataLink;

private:
  // The numbering of one field by the last binding.
  struct TCampoLigado {
    int FieldNo;
    int Offset;
  };

  void AddField(TField* Field);
  void RemoveField(TField* Field);
  void CamposMudaram() { FGeracaoCampos = NovaGeracaoDeCampos(); }
  // Numbers the fields again as the last binding did, when neither the fields nor the
  // definitions changed since; false otherwise.
  bool ReligarCampos();
  void LigarCampos();
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source);
  void UpdateBufferCount();

  void OpenCursor();
  void CloseCursor();
  void SetBufferCount(int Value);
  void ClearBuffers();
  void ActivateBuffers();
  void MoveBuffer(int CurIndex, int NewIndex);
  // The ring's shape as FBuffers describes it; asserted after every change of the ring.
  bool AnelConsistente() const;
  // The ring's buffer at Index, which must be inside the ring.
  TRecordBuffer BufferDoAnel(int Index) const;
  void SetCurrentRecord(int Index);
  TGetResult LerRegistro(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck);
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  void BeginInsertAppend();
  void EndInsertAppend();
  void CheckOperation(void (TDataSet::*Operation)(), const TDataSetErrorEvent& ErrorEvent);
  void CalculateFields(TRecordBuffer Buffer);
  void CalculateFieldsOfActive();
  void CheckCanModify();
  void NotificarFontes(TDataEvent Event, std::intptr_t Info);

  TDataSetState FState = dsInactive;
  TDataSetState FDisableState = dsInactive;
  TDataEvent FEnableEvent = deDataSetChange;
  int FDisableCount = 0;
  bool FModified = false;
  bool FBOF = true;
  bool FEOF = true;
  bool FAutoCalcFields = true;
  bool FInternalOpenComplete = false;
  int FBookmarkSize = 0;
  int FCalcFieldsSize = 0;
  int FBlobFieldCount = 0;
  // The ring: FBuffers has FBufferCount + 1 entries once open; the first FRecordCount hold
  // records, FActiveRecord is the current one, FCurrentRecord the one the store's cursor is on.
  std::vector<TRecordBuffer> FBuffers;
  int FBufferCount = 0;
  int FRecordCount = 0;
  int FActiveRecord = 0;
  int FCurrentRecord = -1;
  TRecordBuffer FCalcBuffer = nullptr;
  std::vector<TField*> FFields;
  std::uint64_t FGeracaoCampos = NovaGeracaoDeCampos();
  // What the last binding gave, and the layout (fields, definitions) it was made for.
  std::vector<TCampoLigado> FLigados;
  std::uint64_t FLigadosCampos = 0;
  std::uint64_t FLigadosDefinicoes = 0;
  int FLigadosCalcFieldsSize = 0;
  int FLigadosBlobFieldCount = 0;
  mutable std::size_t FUltimoCampoEncontrado = static_cast<std::size_t>(-1);  // FindField's hint
  std::vector<TDataSource*> FDataSources;
  TFieldDefs FFieldDefs;
};

// Sets a temporary state for its lifetime.
class TTempStateGuard {
public:
  TTempStateGuard(TDataSet& DataSet, TDataSetState State);
  ~TTempStateGuard();
  TTempStateGuard(const TTempStateGuard&) = delete;
  TTempStateGuard& operator=(const TTempStateGuard&) = delete;

private:
  TDataSet& FDataSet;
  TDataSetState FAnterior;
};

// Disables a dataset's controls for its lifetime.
class TDisableControlsGuard {
public:
  explicit TDisableControlsGuard(TDataSet& DataSet) : FDataSet(DataSet) { FDataSet.DisableControls(); }
  ~TDisableControlsGuard() { FDataSet.EnableControls(); }
  TDisableControlsGuard(const TDisableControlsGuard&) = delete;
  TDisableControlsGuard& operator=(const TDisableControlsGuard&) = delete;

private:
  TDataSet& FDataSet;
};
