/*
 * Joins a text box to one dataset field through a field data link that carries text both ways.
 * When the link reports new data, DataChange fills the box; when it wants the text back,
 * UpdateData stores it in the field. The box forwards its key, change and exit hooks here, and a
 * change is kept only if PodeEditar gets the dataset into edit state. Leaving the box flushes the
 * record, and a failure there posts a call that brings the focus back.
 */
#include "platform/gui/DBCtrls.h"

#include "platform/db/Fields.h"
#include "platform/gui/Forms.h"

#include <utility>

namespace {

bool CampoInteiro(const TField* campo) {
  if (!campo) return false;
  switch (campo->DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return true;
    default: return false;
  }
}

bool CampoTexto(const TField* campo) {
  if (!campo) return false;
  const TFieldType tipo = campo->DataType();
  return tipo == ftString || tipo == ftWideString || tipo == ftFixedChar;
}

bool CaractereDeInteiro(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-';
}

}  // namespace

TDBEditBinding::TDBEditBinding(TCustomEdit& caixa) : FCaixa(caixa) {
  FLink.SetControl(&caixa);
  FLink.OnDataChange = TNotifyEvent(this, &TDBEditBinding::DataChange);
  FLink.OnUpdateData = TNotifyEvent(this, &TDBEditBinding::UpdateData);
  // Opening or closing the dataset refreshes the box by the same path as a change of data.
  FLink.OnActiveChange = TNotifyEvent(this, &TDBEditBinding::DataChange);
}

TDBEditBinding::~TDBEditBinding() {
  // FLink is destroyed after this body, so its handlers are cleared first and cannot call into a
  // binding being torn down.
  FLink.OnDataChange = TNotifyEvent();
  FLink.OnUpdateData = TNotifyEvent();
  FLink.OnActiveChange = TNotifyEvent();
}

void TDBEditBinding::SetDataSource(TDataSource* fonte) {
  // Setting the same source again must not repeat the free notification.
  if (fonte == FLink.DataSource()) return;
  if (TDataSource* antiga = FLink.DataSource()) FCaixa.RemoveFreeNotification(antiga);
  FLink.SetDataSource(fonte);
  if (fonte) FCaixa.FreeNotification(fonte);
}

void TDBEditBinding::KeyDown(std::uint16_t& Key, TShiftState Shift) {
  // Delete types no character, so KeyPress would not ask for the edit state on its behalf.
  const bool apaga = Key == VK_DELETE || (Key == VK_INSERT && (Shift & ssShift));
  if (apaga && !PodeEditar()) Key = 0;
}

void TDBEditBinding::KeyPress(char16_t& Key) {
  if (Key >= 0x20 && CampoInteiro(FLink.Field()) && !CaractereDeInteiro(Key)) {
    MessageBeep();
    Key = 0;
    return;
  }
  if (Key == chEscape) {
    FLink.Reset();
    if (!FCaixa.MultiLine()) FCaixa.SelectAll();
    Key = 0;
    return;
  }
  const bool muda =
      Key >= 0x20 || Key == chBackspace || Key == chPaste || Key == chCut || (Key == chReturn && FCaixa.MultiLine());
  if (muda && !PodeEditar()) Key = 0;
}

// A change that came by another way than a key (the context menu, a drop) asks for the edit
// state now, and is undone when the dataset refuses.
void TDBEditBinding::Change() {
  // DataChange's own SetText also arrives here; without this test, merely showing a record would
  // start an edit.
  if (FCaixa.SettingText()) return;
  if (!FLink.Editing() && !PodeEditar()) {
    FLink.Reset();
    return;
  }
  FLink.Modified();
}

// A text the field refuses keeps the user in the box; the error is shown once the focus has
// settled back there.
void TDBEditBinding::DoExit() {
  try {
    FLink.UpdateRecord();
  } catch (const EAbort&) {
    // A silent abort still returns the focus, but the empty text suppresses the message box.
    VoltarAoFoco(String());
  } catch (const Exception& erro) {
    VoltarAoFoco(erro.Message());
  } catch (const std::exception& erro) {
    VoltarAoFoco(String::FromUtf8(erro.what()));
  }
}

void TDBEditBinding::Loaded() {
  if (TDataSource* fonte = FDataSourcePendente.Take(FCaixa)) SetDataSource(fonte);
}

void TDBEditBinding::Notification(TComponent* AComponent, TOperation Operation) {
  // Clears the link directly, because SetDataSource would call RemoveFreeNotification with a
  // source that is already going away.
  if (Operation == TOperation::opRemove && AComponent == FLink.DataSource()) FLink.SetDataSource(nullptr);
}

bool TDBEditBinding::SetProperty(const String& Name, const TPropertyValue& Value) {
  if (Name == u"DataField") {
    FLink.SetFieldName(Value.AsString());
  } else if (Name == u"ReadOnly") {
    FLink.SetReadOnly(Value.AsBoolean());
  } else if (Name == u"DataSource") {
    FDataSourcePendente.SetName(Value.AsIdent());
    if (!FCaixa.ReferencesPending()) Loaded();
  } else {
    return false;
  }
  return true;
}

// Whether the dataset is, or has just been put, in a state to take the change. A dataset
// that refuses silently (read-only) is a plain no.
bool TDBEditBinding::PodeEditar() {
  try {
    return FLink.Edit();
  } catch (const EAbort&) {
    return false;
  }
}

void TDBEditBinding::DataChange(TObject*) {
  TField* campo = FLink.Field();
  // A text field of size 20 sets 20; another type, or no field, sets 0.
  if (!FCaixa.MultiLine()) FCaixa.SetMaxLength(CampoTexto(campo) ? campo->Size() : 0);
  FCaixa.SetText(campo ? campo->AsString() : String());
  FCaixa.SetModified(false);
}

void TDBEditBinding::UpdateData(TObject*) {
  if (TField* campo = FLink.Field()) campo->SetAsString(FCaixa.Text());
}

void TDBEditBinding::VoltarAoFoco(const String& mensagem) {
  // Runs after the focus change has finished; the message is captured by value because the
  // exception is gone by then.
  FRetorno = PostCall([this, mensagem] {
    FCaixa.SetFocus();
    FCaixa.SelectAll();
    if (!mensagem.IsEmpty()) ShowMessageBox(mensagem, TMsgDlgType::mtError);
  });
}
