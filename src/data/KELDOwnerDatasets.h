// The interface through which a sheet dataset tells the component that owns it that it has
// changed. Module-internal: the host never sees it.
#pragma once

#include "keld/KELDInterface.h"

class TDataSet;

class INativeKELDOwnerDatasets : public IInterface {
public:
  static constexpr TGUID IID{0x7FE92084, 0xC232, 0x4D31, {0xA7, 0xC9, 0x5A, 0x0D, 0xFC, 0x8F, 0xCA, 0xF1}};

  // DataSet has begun an edit or an insert, cancelled one or deleted a record.
  virtual void NotificarAlteracaoDataSet(TDataSet* DataSet) = 0;

protected:
  ~INativeKELDOwnerDatasets() = default;
};
