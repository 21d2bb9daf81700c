// Fields for tests' datasets, made as a stored description makes them: owned by the dataset and
// bound to it under a name.
#pragma once

#include "platform/db/Fields.h"

#include <QString>

template <class T>
T* NovoCampo(TDataSet* DataSet, const char* Nome) {
  auto* campo = new T(DataSet);
  campo->SetFieldName(QString::fromUtf8(Nome));
  campo->SetDataSet(DataSet);
  return campo;
}
