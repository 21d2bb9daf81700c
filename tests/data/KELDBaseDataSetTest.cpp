/*
 * Drives the record store behind TKELDDataSet through the public dataset calls and then compares
 * two views of it: what the fields read and what Registro(i) holds. Most tests build a
 * TFichaTeste, which supplies an open, empty dataset, and fill it with Adicionar, which leaves the
 * cursor on the record just added. Edits go to a working copy until Post, so several tests look at
 * the store before and after Post, Cancel or Delete. The last tests work on the Variant
 * conversions and the memory stream directly, without records.
 */
#include "Fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Turns the platform string into UTF-8 so that it compares with plain literals.
std::string Texto(const String& s) {
  return s.ToUtf8();
}

TEST(TKCustomDataSet, OpenedEmptyDatasetHasNoCurrentRecord) {
  TFichaTeste f;
  EXPECT_EQ(f.DS->RecordCount(), 0);
  EXPECT_EQ(f.DS->RecNo(), 0);
  EXPECT_TRUE(f.DS->IsEmpty());
  EXPECT_TRUE(f.DS->Bof() && f.DS->Eof());
  EXPECT_TRUE(f.Nome->IsNull());
  EXPECT_EQ(f.DS->RegistroAtual(), 0);  // Current answered end of data and stayed past the end
}

TEST(TKCustomDataSet, InsertInTheMiddleGoesToTheEndAndStaysThere) {
  TFichaTeste f;
  f.Adicionar("A", 1);
  f.Adicionar("B", 2);
  f.Adicionar("C", 3);
  // The cursor goes to A, so Insert is asked for in front of it, yet D must still be stored as the
  // fourth record.
  f.DS->First();
  f.DS->Insert();
  f.Nome->SetAsString(String(u"D"));
  f.DS->Post();
  ASSERT_EQ(f.DS->RecordCount(), 4);
  // RecNo counts from zero: the fourth record gets 3, the same as its index as long as nothing has
  // been removed.
  EXPECT_EQ(f.DS->Registro(3).RecNo, 3);
  EXPECT_EQ(f.DS->RecNo(), 3);
  EXPECT_EQ(Texto(f.Nome->AsString()), "D");
  EXPECT_EQ(f.Nomes(), (std::vector<std::string>{"A", "B", "C", "D"}));
  EXPECT_EQ(f.DS->RegistrosInseridos(), 4);
}

TEST(TKCustomDataSet, RemovalKeepsRecNoAndBlobContents) {
  TFichaTeste f;
  f.Adicionar("A", 1, "notas A");
  f.Adicionar("B", 2, "notas B");
  f.Adicionar("C", 3, "notas C");
  f.DS->First();
  // B and C move down to indexes 0 and 1 but keep the numbers 1 and 2 they got on insertion. From
  // here on, an index and a RecNo are different things.
  f.DS->Delete();
  ASSERT_EQ(f.DS->RecordCount(), 2);
  EXPECT_EQ(f.DS->Registro(0).RecNo, 1);
  EXPECT_EQ(f.DS->Registro(1).RecNo, 2);
  EXPECT_EQ(Texto(f.Nome->AsString()), "B");
  EXPECT_EQ(Texto(f.Notas->AsString()), "notas B");
  f.DS->Last();
  EXPECT_EQ(Texto(f.Notas->AsString()), "notas C");
  // Slot 2 lies beyond the two live records, so it may be looked at only while the buffer still
  // has room for it.
  ASSERT_GT(f.DS->CapacidadeBuffer(), 2);
  EXPECT_TRUE(f.DS->Registro(2).Blobs.empty());  // the vacated slot keeps no stream
}

TEST(TKCustomDataSet, RemovingTheOnlyRecordLeavesNoCursor) {
  TFichaTeste f;
  f.Adicionar("A", 1, "x");
  f.DS->Delete();
  EXPECT_EQ(f.DS->RecordCount(), 0);
  // Removal of the last record leaves -1, whereas a freshly opened empty dataset answers 0.
  EXPECT_EQ(f.DS->RegistroAtual(), -1);
  EXPECT_TRUE(f.DS->IsEmpty());
}

TEST(TKCustomDataSet, DeletingWhileEditingRemovesTheRecordUnderEdit) {
  TFichaTeste f;
  f.Adicionar("A", 1);
  f.Adicionar("B", 2);
  f.DS->Edit();
  f.Nome->SetAsString(String(u"X"));
  // There is no Post or Cancel before the Delete: the typed X must not be stored, and B, the
  // record being edited, is the one to go.
  f.DS->Delete();
  EXPECT_EQ(f.DS->RecordCount(), 1);
  EXPECT_EQ(f.Nomes(), std::vector<std::string>{"A"});
}

TEST(TKCustomDataSet, CancelLeavesStoredValuesAndBlobsAndPostCopiesThem) {
  TFichaTeste f;
  f.Adicionar("A", 1, "original");
  // Kept to compare identity. Cancel must leave the very same stream in the store, not an equal
  // copy put in its place.
  TKMemoryStream* armazenado = f.DS->Registro(0).Blobs[0].get();
  f.DS->Edit();
  f.Nome->SetAsString(String(u"Z"));
  f.Notas->SetAsString(String(u"trocado"));
  EXPECT_EQ(Texto(f.Notas->AsString()), "trocado");
  f.DS->Cancel();
  EXPECT_EQ(Texto(f.Nome->AsString()), "A");
  EXPECT_EQ(Texto(f.Notas->AsString()), "original");
  EXPECT_EQ(f.DS->Registro(0).Blobs[0].get(), armazenado);

  f.DS->Edit();
  f.Notas->SetAsString(String(u"novo"));
  f.DS->Post();
  EXPECT_EQ(Texto(f.Notas->AsString()), "novo");
  // Reads the stored stream itself, because the field alone would not show whether Post had copied
  // the text into the record.
  EXPECT_EQ(f.DS->Registro(0).Blobs[0]->ObterString(), AnsiString("novo"));
}

TEST(TKCustomDataSet, OldValuesDuringAnEditAreThoseOfTheStoredRecord) {
  TFichaTeste f;
  f.Adicionar("A", 7);
  f.DS->Edit();
  f.Nome->SetAsString(String(u"B"));
  f.Idade->SetAsInteger(8);
  EXPECT_EQ(f.Nome->OldValue(), Variant(AnsiString("A")));
  EXPECT_EQ(f.Idade->OldValue(), Variant(7));
  EXPECT_EQ(f.Idade->AsInteger(), 8);
  // Looking up old values must not leave the dataset in another state, or the edit could not go
  // on.
  EXPECT_EQ(f.DS->State(), dsEdit);
}

TEST(TKCustomDataSet, ClearingAFieldStoresNull) {
  TFichaTeste f;
  f.Adicionar("A", 7);
  f.DS->Edit();
  f.Idade->Clear();
  EXPECT_TRUE(f.Idade->IsNull());
  f.DS->Post();
  // Campos[1] is Idade, the second data field. It holds a null rather than 0, although AsInteger
  // reads 0 and AsString an empty string, so IsNull is the way to tell the two apart.
  EXPECT_TRUE(f.DS->Registro(0).Campos[1].IsNull());
  EXPECT_EQ(f.Idade->AsInteger(), 0);
  EXPECT_EQ(f.Idade->AsString(), String());
}

TEST(TKCustomDataSet, BooleanIsStoredWithAllBitsAndAnyNonzeroReadsTrue) {
  TFichaTeste f;
  f.DS->Append();
  f.Ativo->SetAsBoolean(true);
  // A boolean travels as 16 bits, so GetData needs a buffer of two bytes. True comes back as
  // 0xFFFF, which is -1 when read as signed.
  std::int16_t nativo = 0;
  ASSERT_TRUE(f.Ativo->GetData(&nativo));
  EXPECT_EQ(static_cast<std::uint16_t>(nativo), 0xFFFFu);
  // 0x100 has a zero low byte and -32768 is negative: a test of one byte, or for a value above
  // zero, would read them as false.
  for (std::int16_t bits : {std::int16_t(1), std::int16_t(0x100), std::int16_t(-32768)}) {
    f.Ativo->SetData(&bits);
    EXPECT_TRUE(f.Ativo->AsBoolean()) << bits;
  }
  const std::int16_t zero = 0;
  f.Ativo->SetData(&zero);
  EXPECT_FALSE(f.Ativo->AsBoolean());
}

TEST(TKCustomDataSet, BlobStreamsKeepTheirOwnPositions) {
  TFichaTeste f;
  f.Adicionar("A", 1, "abc");
  auto escrita = f.DS->CreateBlobStream(f.Notas, bmReadWrite);
  auto leitura = f.DS->CreateBlobStream(f.Notas, bmRead);
  // The text has 3 bytes, so 10 past its end is 13. Writing 2 bytes there ends at 15, which
  // becomes the size for both streams, while the reader is still at 0 and gets "abc".
  EXPECT_EQ(escrita->Seek(10, TSeekOrigin::soEnd), 13);
  EXPECT_EQ(escrita->Write("xy", 2), 2);
  EXPECT_EQ(leitura->Size(), 15);
  char lido[3] = {};
  EXPECT_EQ(leitura->Read(lido, 3), 3);
  EXPECT_EQ(std::string(lido, 3), "abc");
  EXPECT_EQ(escrita->Position(), 15);
  EXPECT_EQ(escrita->Read(lido, 1), 0);  // past the end
  escrita->Seek(-5, TSeekOrigin::soBeginning);
  EXPECT_EQ(escrita->Read(lido, 1), 0);  // before the start
}

TEST(TKCustomDataSet, BlobStreamWithoutContentReadsNothing) {
  TFichaTeste f;
  f.Adicionar("A", 1);
  EXPECT_TRUE(f.Notas->IsNull());
  auto leitura = f.DS->CreateBlobStream(f.Notas, bmRead);
  // A null memo still yields a stream, of size 0. Writing through one opened with bmRead stores
  // nothing and returns 0, so the field stays null.
  ASSERT_TRUE(leitura);
  char c;
  EXPECT_EQ(leitura->Size(), 0);
  EXPECT_EQ(leitura->Read(&c, 1), 0);
  EXPECT_EQ(leitura->Write("a", 1), 0);
  EXPECT_TRUE(f.Notas->IsNull());
  f.DS->Close();
  // On a closed dataset there is no stream at all, so callers have to check for null.
  EXPECT_EQ(f.DS->CreateBlobStream(f.Notas, bmWrite), nullptr);
}

TEST(TKCustomDataSet, BookmarksSurviveAndStayValidAfterRemoval) {
  TFichaTeste f;
  f.Adicionar("A", 1);
  f.Adicionar("B", 2);
  f.Adicionar("C", 3);
  f.DS->First();
  f.DS->Next();
  const TBookmark marca = f.DS->GetBookmark();
  f.DS->Last();
  f.DS->GotoBookmark(marca);
  EXPECT_EQ(Texto(f.Nome->AsString()), "B");
  f.DS->Delete();
  // The marked record B is gone, yet the bookmark counts as valid: a valid bookmark does not
  // promise that the cursor will land on the same record.
  EXPECT_TRUE(f.DS->BookmarkValid(marca));
  EXPECT_FALSE(f.DS->BookmarkValid(TBookmark()));
}

TEST(TKCustomDataSet, SetRecNoMovesByIndexAndRefusesOutOfRange) {
  TFichaTeste f;
  // With no records even -1 is accepted without an exception; the range is enforced once there are
  // records.
  f.DS->SetRecNo(-1);
  EXPECT_TRUE(f.DS->IsEmpty());
  f.Adicionar("A", 1);
  f.Adicionar("B", 2);
  f.DS->SetRecNo(1);
  EXPECT_EQ(Texto(f.Nome->AsString()), "B");
  f.DS->SetRecNo(0);
  EXPECT_EQ(Texto(f.Nome->AsString()), "A");
  // With two records the indexes are 0 and 1, so 2 is the first one refused. Each refusal must
  // leave the cursor on A.
  for (int fora : {2, -1, 99}) {
    EXPECT_THROW(f.DS->SetRecNo(fora), EDatabaseError) << fora;
    EXPECT_EQ(Texto(f.Nome->AsString()), "A");
  }
}

TEST(TKCustomDataSet, CalculatedFieldsTakeNoSlotAndAreComputed) {
  struct TCalculo {
    TField* Origem;
    TField* Dobro;
    void Calcular(TDataSet*) { Dobro->SetAsInteger(Origem->AsInteger() * 2); }
  };
  TDonoFalso dono;
  // The owner frees the dataset, and the dataset frees the fields created with it as owner, so
  // nothing is deleted here.
  auto* ds = new TKELDDataSet(&dono);
  auto* a = new TIntegerField(ds);
  a->SetFieldName(String(u"A"));
  a->SetDataSet(ds);
  // The calculated field sits between two data fields. If it took a slot, B would be number 3
  // instead of 2.
  auto* dobro = new TIntegerField(ds);
  dobro->SetFieldName(String(u"Dobro"));
  dobro->SetFieldKind(fkCalculated);
  dobro->SetDataSet(ds);
  auto* b = new TStringField(ds);
  b->SetFieldName(String(u"B"));
  b->SetDataSet(ds);
  TCalculo calculo{a, dobro};
  // The event holds the address of calculo together with the member function to call on it.
  ds->OnCalcFields = {&calculo, &TCalculo::Calcular};
  ds->Open();
  EXPECT_EQ(a->FieldNo(), 1);
  EXPECT_EQ(dobro->FieldNo(), -1);
  EXPECT_EQ(b->FieldNo(), 2);
  ds->Append();
  a->SetAsInteger(21);
  b->SetAsString(String(u"x"));
  EXPECT_EQ(dobro->AsInteger(), 42);  // recalculated on the change
  ds->Post();
  // Three fields, two stored values: Dobro is computed, 21 * 2 = 42, and never written to the
  // record.
  EXPECT_EQ(ds->Registro(0).Campos.size(), 2u);
  EXPECT_EQ(dobro->AsInteger(), 42);
  EXPECT_FALSE(dobro->CanModify());
  EXPECT_TRUE(a->CanModify());
}

TEST(TKCustomDataSet, StringsAreCutToTheFieldSize) {
  TFichaTeste f;
  f.DS->Append();
  f.Nome->SetAsString(String(u"Maximiliano Augusto"));
  EXPECT_EQ(Texto(f.Nome->AsString()), "Maximilian");
  f.Nome->SetAsVariant(Variant(String(u"Ação e reação")));
  // The size of 10 counts characters, with ç and ã as one each: "Ação e rea" is exactly ten. The
  // variant holds the same text with one byte per character.
  EXPECT_EQ(f.Nome->AsString(), String(u"Ação e rea"));
  EXPECT_EQ(f.Nome->AsVariant(), Variant(AnsiString("A\xE7\xE3o e rea")));
}

TEST(TKCustomDataSet, VariantHelpersFollowTheValueTable) {
  const struct {
    TFieldType Tipo;
    TVarType Codigo;
  } casos[] = {{ftString, 256},  {ftSmallint, 2}, {ftInteger, 3},  {ftWord, 18},      {ftBoolean, 11},
               {ftFloat, 5},     {ftCurrency, 6}, {ftBCD, 6},      {ftDate, 7},       {ftTime, 7},
               {ftDateTime, 7},  {ftBlob, 256},   {ftMemo, 8192},  {ftWideString, 258}, {ftLargeint, 20},
               {ftGraphic, 13},  {ftGuid, 13}};
  for (const auto& c : casos) EXPECT_EQ(TipoVariantDoCampo(c.Tipo), c.Codigo) << FieldTypeName(c.Tipo);

  // Null passes through a conversion as null, while text that is no number raises EConvertError.
  EXPECT_TRUE(ConverterVariant(Variant::Null(), varInteger).IsNull());
  EXPECT_EQ(ConverterVariant(Variant(AnsiString("42")), varInteger), Variant(42));
  EXPECT_THROW(ConverterVariant(Variant(AnsiString("x")), varInteger), EConvertError);

  TDonoFalso dono;
  TStringField texto(&dono);
  texto.SetSize(4);
  char buffer[5];
  // The filler shows that the whole buffer is written: "ab" in 5 bytes must end in three zeros,
  // with no z left.
  std::memset(buffer, 'z', sizeof buffer);
  EXPECT_TRUE(VariantParaBuffer(Variant(AnsiString("ab")), buffer, 5, &texto));
  EXPECT_EQ(std::memcmp(buffer, "ab\0\0\0", 5), 0);
  // The result tells whether there is a value to store. Null and empty variants give false, and a
  // null buffer just asks the question without copying.
  EXPECT_FALSE(VariantParaBuffer(Variant::Null(), buffer, 5, &texto));
  EXPECT_FALSE(VariantParaBuffer(Variant(), nullptr, 5, &texto));
  EXPECT_TRUE(VariantParaBuffer(Variant(3), nullptr, 5, &texto));
  EXPECT_FALSE(VariantParaBuffer(Variant(std::uint8_t(3)), buffer, 5, &texto));
  // Still "ab": the refused calls above did not overwrite the buffer.
  EXPECT_EQ(BufferParaVariant(buffer, &texto), Variant(AnsiString("ab")));
  EXPECT_TRUE(BufferParaVariant(nullptr, &texto).IsNull());
}

TEST(TKCustomDataSet, MemoryStreamStringKeepsThePosition) {
  TKMemoryStream s;
  s.Write("conteudo", 8);
  s.SetPosition(3);
  // Position 3 must not shorten the result: all 8 bytes are returned, and the position is 3 again
  // afterwards.
  EXPECT_EQ(s.ObterString(), AnsiString("conteudo"));
  EXPECT_EQ(s.Position(), 3);
}

}  // namespace
