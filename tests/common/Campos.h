// Fields for tests' datasets, made as a stored description makes them: owned by the dataset and
// bound to it under a name.
#pragma once

#include "platform/db/Fields.h"

template <class T>
T* NovoCampo(TDataSet* DataSet, const char* Nome) {
  auto* campo = new T(DataSet);
  campo->SetFieldName(String::FromUtf8(Nome));
  campo->SetDataSet(DataSet);
  return campo;
}
