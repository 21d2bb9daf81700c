/*
 * Gives the record store a cursor that opens on declared fields. Opening makes or reuses one
 * definition per data field and binds the fields; the Before hooks can stop a change, posting
 * hands the edit or insert buffer to the base store, and the After hooks pass the news to the
 * owner. The physical field count set while opening is what GetCountCamposFisicos later reports.
 */
#include "data/KELDDataSet.h"

#include "data/KELDOwnerDatasets.h"
#include "keld/KELDRef.h"

TKELDDataSet::TKELDDataSet(TComponent* AOwner) : TKCustomDataSet(AOwner) {}

TKELDDataSet::~TKELDDataSet() {
  // Closed here because, once this destructor has ended, virtual calls no longer reach this
  // class's InternalClose and IsCursorOpen.
  CloseOnDestroy();
}

void TKELDDataSet::SetSomenteLeitura(bool Value) {
  FSomenteLeitura = Value;
  if (State() == dsEdit || State() == dsInsert) Cancel();
}

void TKELDDataSet::NotificarOwnerDatasets() {
  auto* dono = dynamic_cast<INativeKELDOwnerDatasets*>(Owner());
  if (!dono) return;
  const TRef<INativeKELDOwnerDatasets> referencia = TRef<INativeKELDOwnerDatasets>::Emprestado(dono);
  dono->NotificarAlteracaoDataSet(this);
}

void TKELDDataSet::AbrirNormal() {
  SetActive(false);
  SetActive(true);
}

void TKELDDataSet::LimparDataSet() {
  SetActive(false);
  SetActive(true);
}

void TKELDDataSet::RecusarSeSomenteLeitura() const {
  // The exception leaves the Before hook ahead of the inherited call, so the three hooks must
  // check first.
  if (FSomenteLeitura) throw EKELDSomenteLeitura();
}

void TKELDDataSet::DoBeforeInsert() {
  RecusarSeSomenteLeitura();
  TKCustomDataSet::DoBeforeInsert();
}

void TKELDDataSet::DoBeforeEdit() {
  RecusarSeSomenteLeitura();
  TKCustomDataSet::DoBeforeEdit();
}

void TKELDDataSet::DoBeforeDelete() {
  RecusarSeSomenteLeitura();
  TKCustomDataSet::DoBeforeDelete();
}

void TKELDDataSet::DoAfterCancel() {
  TKCustomDataSet::DoAfterCancel();
  NotificarOwnerDatasets();
}

void TKELDDataSet::DoAfterDelete() {
  TKCustomDataSet::DoAfterDelete();
  NotificarOwnerDatasets();
}

void TKELDDataSet::DoAfterEdit() {
  TKCustomDataSet::DoAfterEdit();
  NotificarOwnerDatasets();
}

void TKELDDataSet::DoAfterInsert() {
  TKCustomDataSet::DoAfterInsert();
  NotificarOwnerDatasets();
}

int TKELDDataSet::GetRecordCount() {
  // Counts stored records only; FBuffer.size() would include the spare slots.
  return FTamanhoBuffer;
}

void TKELDDataSet::InternalDelete() {
  ExcluirRegistroAtual();
}

void TKELDDataSet::InternalPost() {
  TKCustomDataSet::InternalPost();
  // Any state but dsEdit appends: with records 0 to 2 stored, a posted insert becomes record 3
  // wherever the cursor stood.
  if (State() == dsEdit)
    GravarEdicao();
  else
    GravarInsercao();
}

void TKELDDataSet::InternalOpen() {
  TKCustomDataSet::InternalOpen();
  FAberto = true;
  InternalInitFieldDefs();
  BindFields(true);
}

void TKELDDataSet::InternalClose() {
  TKCustomDataSet::InternalClose();
  BindFields(false);
  FAberto = false;
}

bool TKELDDataSet::IsCursorOpen() const {
  // Reads this class's FAberto, which hides the base member of the same name.
  return FAberto;
}

void TKELDDataSet::InternalInitFieldDefs() {
  FCountCamposFisicos = 0;
  TFieldDefsUpdateGuard atualizacao(FieldDefs());
  // Reopening (every clear and load does) finds the definitions it would make again.
  if (DefinicoesValem()) {
    FCountCamposFisicos = FieldDefs().Count();
    return;
  }
  FieldDefs().Clear();
  for (TField* campo : FieldList()) {
    if (campo->FieldKind() != fkData) continue;
    FieldDefs().Add(campo->FieldName(), campo->DataType(), campo->Size()).Precision = 18;
    ++FCountCamposFisicos;
  }
  // Taken after the definitions are added, since adding them changes their number; an earlier
  // reading would force a full comparison at the next open.
  FDefinicoesFeitas = {GeracaoCampos(), FieldDefs().Geracao()};
}

bool TKELDDataSet::DefinicoesValem() {
  const std::pair geracoes{GeracaoCampos(), FieldDefs().Geracao()};
  if (geracoes == FDefinicoesFeitas) return true;
  // Counts data fields only. For data, calculated, data it ends at 2, so two matching definitions
  // pass and a leftover third fails the count check below.
  int numero = 0;
  for (const TField* campo : FieldList()) {
    if (campo->FieldKind() != fkData) continue;
    if (numero >= FieldDefs().Count()) return false;
    const TFieldDef& def = FieldDefs().Items(numero++);
    const bool mesmoNome = def.Name == campo->FieldName();
    // The 18 must stay equal to the precision InternalInitFieldDefs assigns, or every full
    // comparison fails.
    if (!mesmoNome || def.DataType != campo->DataType() || def.Size != campo->Size() || def.Precision != 18 ||
        def.Required)
      return false;
  }
  if (numero != FieldDefs().Count()) return false;
  FDefinicoesFeitas = geracoes;
  return true;
}

bool TKELDDataSet::ObterProximoRegistro(TBufferRecord&) {
  return false;
}

int TKELDDataSet::GetCountCamposFisicos() {
  return FCountCamposFisicos;
}
