/*
 * Relays a dataset's state and events to bound controls. An event enters the data source's
 * DataEvent, passes through NotifyDataLinks to the links and ends in their virtual hooks, which
 * the field link turns into its own handlers. State goes by a separate route: the source keeps a
 * copy in FState, and the links derive their active and editing flags from it. Setters ignore
 * unchanged values, so hooks run on transitions. Links are not owned; source and link each detach
 * from the other when destroyed.
 */
#include "platform/db/DataLinks.h"

#include "platform/core/Guardas.h"
#include "platform/db/Fields.h"

#include <algorithm>

namespace {

bool EstadoDeEdicao(TDataSetState estado) {
  return estado == dsEdit || estado == dsInsert || estado == dsSetKey;
}

}  // namespace

// ---- TDataSource -------------------------------------------------------------------------

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// The two handlers are emptied and Destroying is called before detaching, so SetState still tells
// the links but stops short of the source's own events. The loop ends because RemoveDataLink
// erases the link it is given.
TDataSource::~TDataSource() {
  OnStateChange = TNotifyEvent();
  OnDataChange = TDataChangeEvent();
  Destroying();
  SetDataSet(nullptr);
  while (!FDataLinks.empty()) RemoveDataLink(FDataLinks.back());
}

void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  if (FDataSet) FDataSet->RemoveDataSource(this);
  if (Value) Value->AddDataSource(this);
}

void TDataSource::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateState();
}

void TDataSource::Edit() {
  if (FAutoEdit && FState == dsBrowse && FDataSet) FDataSet->Edit();
}

void TDataSource::AddDataLink(TDataLink* Link) {
  FDataLinks.push_back(Link);
  // Set before UpdateState, which reads it: a link that joins an already open source becomes
  // active at once.
  Link->FDataSource = this;
  if (FDataSet) FDataSet->UpdateBufferCount();
  Link->UpdateState();
}

void TDataSource::RemoveDataLink(TDataLink* Link) {
  // With no source, UpdateState below turns the link inactive and not editing. The buffer count is
  // refreshed last, when this link's demand has left the list.
  Link->FDataSource = nullptr;
  FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), Link), FDataLinks.end());
  Link->UpdateState();
  if (FDataSet) FDataSet->UpdateBufferCount();
}

void TDataSource::UpdateState() {
  SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

void TDataSource::SetState(TDataSetState Value) {
  if (FState == Value) return;
  const TDataSetState anterior = FState;
  // Stored before the links are told, because they read State() back. Going from dsInactive to
  // dsBrowse raises OnStateChange and then OnDataChange; going from dsBrowse to dsEdit raises only
  // OnStateChange.
  FState = Value;
  NotifyDataLinks(deUpdateState, 0);
  if (IsDestroying()) return;
  OnStateChange(this);
  if (anterior == dsInactive) OnDataChange(this, nullptr);
}

void TDataSource::DataEvent(TDataEvent Event, std::intptr_t Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (Event == deDisabledStateChange) {
    // While controls are disabled only a close reaches the links, so none keeps a field
    // that the close unbound; the reopening is told when controls are enabled again.
    if (Info == 0) SetState(dsInactive);
    return;
  }
  if (FState == dsInactive) return;
  NotifyDataLinks(Event, Info);
  switch (Event) {
    case deFieldChange: OnDataChange(this, reinterpret_cast<TField*>(Info)); break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: OnDataChange(this, nullptr); break;
    case deUpdateRecord: OnUpdateData(this); break;
    default: break;
  }
}

// Every link hears the event even when an earlier one fails; the first failure is raised
// once all have heard it.
void TDataSource::NotifyDataLinks(TDataEvent Event, std::intptr_t Info) {
  NotificarCadaUm(FDataLinks, [&](TDataLink* link) { link->DataEvent(Event, Info); });
}

// ---- TDataLink ---------------------------------------------------------------------------

TDataLink::~TDataLink() {
  if (FDataSource) FDataSource->RemoveDataLink(this);
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  if (FDataSource) FDataSource->RemoveDataLink(this);
  if (Value) Value->AddDataLink(this);
}

void TDataLink::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  UpdateState();
}

void TDataLink::SetBufferCount(int Value) {
  const int valor = std::max(Value, 1);
  if (valor == FBufferCount) return;
  FBufferCount = valor;
  if (TDataSet* ds = DataSet()) ds->UpdateBufferCount();
}

bool TDataLink::Edit() {
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  // FEditing is not set here: it changes when the dataset's new state comes back through DataEvent
  // and UpdateState. If the dataset is already in dsEdit, the source does nothing and the flag is
  // simply reported.
  return FEditing;
}

void TDataLink::UpdateRecord() {
  // Writing a field announces a field change, which would make the control reload in the middle of
  // its own write; DataEvent skips those while this is set. The catch resets it so that a failed
  // write does not leave the link deaf.
  FUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TDataLink::UpdateState() {
  // Activation comes first so that a field link has bound its field before EditingChanged asks
  // CanModify.
  SetActive(FDataSource && FDataSource->State() != dsInactive);
  SetEditing(FDataSource && EstadoDeEdicao(FDataSource->State()) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (FEditing == Value) return;
  FEditing = Value;
  EditingChanged();
}

void TDataLink::DataEvent(TDataEvent Event, std::intptr_t Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange: DataSetChanged(); break;
    case deDataSetScroll: DataSetScrolled(static_cast<int>(Info)); break;
    case deLayoutChange: LayoutChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deCheckBrowseMode: CheckBrowseMode(); break;
    default: break;
  }
}

// ---- TFieldDataLink ----------------------------------------------------------------------

void TFieldDataLink::SetFieldName(const String& Value) {
  if (FFieldName == Value) return;
  FFieldName = Value;
  UpdateField();
}

bool TFieldDataLink::CanModify() const {
  return !ReadOnly() && FField && FField->CanModify();
}

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return FFieldEditing;
}

void TFieldDataLink::UpdateField() {
  if (!Active() || FFieldName.IsEmpty()) {
    SetField(nullptr);
    return;
  }
  TField* campo = DataSet()->FindField(FFieldName);
  if (!campo) {
    SetField(nullptr);
    DatabaseError(DBConsts::SFieldNotFound.Arg(FFieldName), FControl);
  }
  SetField(campo);
}

void TFieldDataLink::SetField(TField* Value) {
  if (FField == Value) return;
  FField = Value;
  // Runs after FField is replaced, since CanModify depends on the new field; the value is then
  // shown again.
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
  try {
    UpdateField();
  } catch (...) {
    // The handler hears of the change even when binding fails, and the error then continues to the
    // caller.
    OnActiveChange(this);
    throw;
  }
  OnActiveChange(this);
}

void TFieldDataLink::EditingChanged() {
  SetFieldEditing(TDataLink::Editing() && CanModify());
}

void TFieldDataLink::SetFieldEditing(bool Value) {
  if (FFieldEditing == Value) return;
  FFieldEditing = Value;
  FModified = false;
  OnEditingChange(this);
}

void TFieldDataLink::LayoutChanged() {
  UpdateField();
}

void TFieldDataLink::RecordChanged(TField* Field) {
  if (Field && Field != FField) return;
  OnDataChange(this);
  // Cleared after the handler, so a control that calls Modified while loading the value is not
  // left with a pending change.
  FModified = false;
}

void TFieldDataLink::UpdateData() {
  if (!FModified) return;
  if (FField) OnUpdateData(this);
  FModified = false;
}
