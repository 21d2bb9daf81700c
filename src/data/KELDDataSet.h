// TKELDDataSet: the dataset in which a sheet declares its data. It opens on the persistent
// fields declared with it, keeps posted edits and inserts, can be made read-only (every insert,
// edit and delete is then refused silently, before any Before event), and tells the component
// that owns it, through INativeKELDOwnerDatasets, after an edit or insert begins and after a
// cancel or a delete.
#pragma once

#include "data/KELDBaseDataSet.h"

#include "platform/core/SysUtils.h"

#include <cstdint>
#include <utility>

// The silent refusal of a read-only dataset; its message is always empty.
class EKELDSomenteLeitura : public EAbort {
public:
  EKELDSomenteLeitura() : EAbort(String()) {}
};

class TKELDDataSet : public TKCustomDataSet {
public:
  explicit TKELDDataSet(TComponent* AOwner);
  ~TKELDDataSet() override;

  bool SomenteLeitura() const { return FSomenteLeitura; }
  // Cancels a pending edit or insert, whichever value is set. Survives close and reopen.
  void SetSomenteLeitura(bool Value);

  // Calls the owner's NotificarAlteracaoDataSet when the owner implements the interface, holding
  // a reference on the owner for the call; what the owner raises reaches the caller.
  virtual void NotificarOwnerDatasets();
  // Closes and opens again.
  virtual void AbrirNormal();
  // Closes and opens again: every record and blob content is gone, the fields are rebound.
  virtual void LimparDataSet();

protected:
  void DoAfterCancel() override;
  void DoAfterDelete() override;
  void DoAfterEdit() override;
  void DoAfterInsert() override;
  void DoBeforeDelete() override;
  void DoBeforeEdit() override;
  void DoBeforeInsert() override;
  int GetRecordCount() override;
  void InternalDelete() override;
  void InternalPost() override;
  void InternalClose() override;
  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  bool IsCursorOpen() const override;
  bool ObterProximoRegistro(TBufferRecord& Registro) override;
  int GetCountCamposFisicos() override;

private:
  void RecusarSeSomenteLeitura() const;
  // Whether the field definitions are those InternalInitFieldDefs would make; compared only
  // when the fields or the definitions changed since they were last found so.
  bool DefinicoesValem();

  // The fields' and the definitions' numbers (GeracaoCampos, TFieldDefs::Geracao) when the
  // definitions were last made or found good.
  std::pair<std::uint64_t, std::uint64_t> FDefinicoesFeitas{0, 0};
  bool FAberto = false;  // this class's own open flag, set by InternalOpen
  bool FSomenteLeitura = false;
};
