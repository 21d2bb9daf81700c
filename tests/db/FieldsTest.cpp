// Field objects and definitions without a record store behind them.
#include "platform/db/DB.h"
#include "platform/db/Fields.h"

#include <gtest/gtest.h>

namespace {

TEST(TField, KindsHaveTheirNativeSizes) {
  TComponent dono(nullptr);
  // DataSize is the room a value needs in its native buffer. A string field of 20 characters takes
  // 21 bytes with its terminator, and a wide one 21 units of two bytes, 42. A memo gives 0 because
  // its content has no fixed size. The fields belong to dono, which frees them.
  const std::pair<TField*, int> casos[] = {
      {new TStringField(&dono), 21},  {new TWideStringField(&dono), 42}, {new TSmallintField(&dono), 2},
      {new TIntegerField(&dono), 4},  {new TWordField(&dono), 2},        {new TBooleanField(&dono), 2},
      {new TFloatField(&dono), 8},    {new TCurrencyField(&dono), 8},    {new TBCDField(&dono), 8},
      {new TDateField(&dono), 8},     {new TTimeField(&dono), 8},        {new TDateTimeField(&dono), 8},
      {new TLargeintField(&dono), 8}, {new TMemoField(&dono), 0}};
  for (const auto& [campo, tamanho] : casos)
    EXPECT_EQ(campo->DataSize(), tamanho) << FieldTypeName(campo->DataType()).ToUtf8();
}

TEST(TField, WithoutADatasetItReadsNullAndRefusesToWrite) {
  TComponent dono(nullptr);
  TIntegerField campo(&dono);
  campo.SetFieldName(String(u"Idade"));
  EXPECT_TRUE(campo.IsNull());
  // Reading falls back to null and 0 without a dataset, but writing has nowhere to go and must
  // throw rather than lose the value.
  EXPECT_EQ(campo.AsInteger(), 0);
  EXPECT_FALSE(campo.CanModify());
  EXPECT_THROW(campo.SetAsInteger(1), EDatabaseError);
  TStringField texto(&dono);
  EXPECT_THROW(texto.SetSize(0), EDatabaseError);
}

TEST(TFieldDefs, FindIgnoresCaseAndNumbersFromOne) {
  TFieldDefs defs;
  defs.Add(String(u"Nome"), ftString, 10);
  defs.Add(String(u"Ação"), ftInteger);
  // Case is ignored for accented letters as well, so Ç matches ç. Numbers follow the order of the
  // Add calls, and an unknown name gives null instead of an exception.
  EXPECT_EQ(defs.Find(String(u"AÇÃO"))->FieldNo, 2);
  EXPECT_EQ(defs.Find(String(u"nome"))->Size, 10);
  EXPECT_EQ(defs.Find(String(u"Outro")), nullptr);
}

TEST(DatabaseError, NamesTheComponentWhenItHasAName) {
  TComponent semNome(nullptr);
  TComponent comNome(nullptr);
  comNome.SetName(String(u"Página2"));
  try {
    DatabaseError(String(u"falhou"), &comNome);
  } catch (const EDatabaseError& e) {
    // The component's name and a colon go in front of the message.
    EXPECT_EQ(e.Message(), String(u"Página2: falhou"));
  }
  EXPECT_THROW(DatabaseError(String(u"falhou"), &semNome), EDatabaseError);
}

}  // namespace
