// Data sources and data links: how data-aware controls follow a dataset. A data source joins
// one dataset to any number of links; a link hears the dataset's state changes, scrolling and
// field changes, and a field data link binds a control to one field by name.
#pragma once

#include "platform/core/Classes.h"
#include "platform/core/Events.h"
#include "platform/db/DB.h"

#include <vector>

class TDataLink;

// Sender and the field that changed (null: the whole record or the dataset changed).
using TDataChangeEvent = TBoundEvent<TObject*, TField*>;

class TDataSource : public TComponent {
public:
  explicit TDataSource(TComponent* AOwner);
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  // Whether a control's first change may put the dataset into edit state; true by default.
  bool AutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool Value) { FAutoEdit = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  // The dataset's state as the links see it; inactive without a dataset or while disabled.
  TDataSetState State() const { return FState; }
  // Puts the dataset into edit state when AutoEdit is on and the dataset is browsing (an
  // empty dataset inserts its first record instead).
  void Edit();
  int DataLinkCount() const { return static_cast<int>(FDataLinks.size()); }

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

private:
  friend class TDataSet;
  friend class TDataLink;

  void AddDataLink(TDataLink* Link);
  void RemoveDataLink(TDataLink* Link);
  void DataEvent(TDataEvent Event, std::intptr_t Info);
  void NotifyDataLinks(TDataEvent Event, std::intptr_t Info);
  void SetState(TDataSetState Value);
  void UpdateState();

  TDataSet* FDataSet = nullptr;
  std::vector<TDataLink*> FDataLinks;
  TDataSetState FState = dsInactive;
  bool FAutoEdit = true;
  bool FEnabled = true;
};

class TDataLink : public TObject {
public:
  TDataLink() = default;
  ~TDataLink() override;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  TDataSet* DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }
  // Active while the data source's dataset is open.
  bool Active() const { return FActive; }
  virtual bool Editing() const { return FEditing; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  // Records the link wants buffered; the dataset keeps the largest its links ask for.
  int BufferCount() const { return FBufferCount; }
  void SetBufferCount(int Value);

  // Asks the data source to edit (unless read-only); true when the link is now editing.
  virtual bool Edit();
  // Calls UpdateData with the link's own field-change echoes suppressed.
  void UpdateRecord();

protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField*) {}
  virtual void UpdateData() {}

private:
  friend class TDataSource;

  void DataEvent(TDataEvent Event, std::intptr_t Info);
  void UpdateState();
  void SetActive(bool Value);
  void SetEditing(bool Value);

  TDataSource* FDataSource = nullptr;
  bool FActive = false;
  bool FEditing = false;
  bool FReadOnly = false;
  bool FUpdating = false;
  int FBufferCount = 1;
};

// Binds a control to one field of the data source's dataset, found by name (ignoring letter
// case) whenever the link becomes active; a name the dataset lacks raises "Field '%s' not
// found" and leaves the link without a field.
class TFieldDataLink : public TDataLink {
public:
  TFieldDataLink() = default;

  TField* Field() const { return FField; }
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  // The control the link serves; names the errors.
  TComponent* Control() const { return FControl; }
  void SetControl(TComponent* Value) { FControl = Value; }
  // Editing and the bound field may be changed.
  bool Editing() const override { return FFieldEditing; }
  // Not read-only, a field is bound and the field may be modified.
  bool CanModify() const;
  // False when the field may not be changed; otherwise asks the data source to edit and
  // tells whether the link is now editing.
  bool Edit() override;
  // Marks the link as holding a change that UpdateRecord will write.
  void Modified() { FModified = true; }
  bool IsModified() const { return FModified; }
  // Shows the field's current value again, dropping a pending change.
  void Reset() { RecordChanged(nullptr); }

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;

protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

private:
  void UpdateField();
  void SetField(TField* Value);
  void SetFieldEditing(bool Value);

  TField* FField = nullptr;
  String FFieldName;
  TComponent* FControl = nullptr;
  bool FFieldEditing = false;
  bool FModified = false;
};
