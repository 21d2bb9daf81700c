/*
 * Checks what the dataset reports to its owner, and how it refuses writes, clears itself and
 * numbers its fields. The owner in the fixture counts notifications, and TGravadorEventos records
 * the names of the dataset events in order. Insert, edit, cancel and delete each notify the owner
 * once, and Post does not, so the counter is set back to zero wherever the preparation has already
 * raised it. A refusal has to come before both, leaving counter and event list untouched.
 */
#include "Fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(TKELDDataSet, TypingIntoAnEmptyDatasetInsertsOneRecordAndNotifiesOnce) {
  TFichaTeste f;
  TDataSource fonte(nullptr);
  fonte.SetDataSet(f.DS);
  TFieldDataLink link;
  link.SetDataSource(&fonte);
  link.SetFieldName(String(u"Nome"));
  EXPECT_EQ(f.DS->RecordCount(), 0);
  // Edit on an empty dataset turns into an insert, hence dsInsert. That is the one notification
  // counted below, since typing and Post add none.
  ASSERT_TRUE(link.Edit());
  EXPECT_EQ(f.DS->State(), dsInsert);
  f.Nome->SetAsString(String(u"Ana"));
  f.DS->Post();
  EXPECT_EQ(f.DS->RecordCount(), 1);
  EXPECT_EQ(f.Dono.Notificacoes, 1);
  EXPECT_EQ(f.Dono.Ultimo, f.DS);
  EXPECT_EQ(f.Dono.Referencias, 0);  // the reference taken for the call was given back

  // Now there is a record, so the same call gives a real edit and a second notification.
  ASSERT_TRUE(link.Edit());
  EXPECT_EQ(f.DS->State(), dsEdit);
  EXPECT_EQ(f.Dono.Notificacoes, 2);
}

TEST(TKELDDataSet, ReadOnlyRefusesSilentlyBeforeAnyEvent) {
  const std::vector<std::pair<const char*, std::function<void(TDataSet&)>>> operacoes = {
      {"Edit", [](TDataSet& ds) { ds.Edit(); }},
      {"Insert", [](TDataSet& ds) { ds.Insert(); }},
      {"Append", [](TDataSet& ds) { ds.Append(); }},
      {"Delete", [](TDataSet& ds) { ds.Delete(); }},
  };
  for (const auto& [nome, operacao] : operacoes) {
    // A fresh fixture for each operation, so that one refusal cannot hide what the next one does.
    TFichaTeste f;
    f.Adicionar("A", 1);
    // Adicionar has already notified through its insert; from here the count belongs to the
    // refused operation.
    f.Dono.Notificacoes = 0;
    TGravadorEventos eventos;
    eventos.Ligar(*f.DS);
    // With no edit pending, the switch itself neither fires an event nor notifies, which the empty
    // list and the zero below also rely on.
    f.DS->SetSomenteLeitura(true);
    try {
      operacao(*f.DS);
      // Reached when the operation returns normally. The try block is there because the message of
      // the exception is examined too: it must be empty, as there is nothing to show the user.
      ADD_FAILURE() << nome << " was not refused";
    } catch (const EKELDSomenteLeitura& e) {
      EXPECT_TRUE(e.Message().IsEmpty()) << nome;
    }
    EXPECT_TRUE(eventos.Eventos.empty()) << nome;
    EXPECT_EQ(f.Dono.Notificacoes, 0) << nome;
    EXPECT_EQ(f.DS->State(), dsBrowse) << nome;
    EXPECT_EQ(f.Nomes(), std::vector<std::string>{"A"}) << nome;
  }
}

TEST(TKELDDataSet, ReadOnlyRefusalIsAnAbort) {
  TFichaTeste f;
  f.DS->SetSomenteLeitura(true);
  EXPECT_THROW(f.DS->Edit(), EAbort);  // an empty dataset's edit is an insert, refused as well
  EXPECT_EQ(f.DS->RecordCount(), 0);
}

TEST(TKELDDataSet, SettingReadOnlyCancelsAPendingEditAndNotifiesOnce) {
  // False is the value the dataset already has, yet setting it cancels the pending edit just the
  // same.
  for (bool valor : {true, false}) {
    TFichaTeste f;
    f.Adicionar("A", 1);
    f.DS->Edit();
    f.Nome->SetAsString(String(u"digitado"));
    // Edit has notified once already, so the single notification expected below is that of the
    // cancel.
    f.Dono.Notificacoes = 0;
    TGravadorEventos eventos;
    eventos.Ligar(*f.DS);
    f.DS->SetSomenteLeitura(valor);
    EXPECT_EQ(f.DS->State(), dsBrowse);
    EXPECT_EQ(f.Nome->AsString(), String(u"A"));
    EXPECT_EQ(f.Dono.Notificacoes, 1);
    EXPECT_EQ(eventos.Eventos, (std::vector<std::string>{"BeforeCancel", "AfterCancel"}));
    EXPECT_EQ(f.DS->SomenteLeitura(), valor);
  }
}

TEST(TKELDDataSet, ReadOnlySurvivesCloseAndReopen) {
  TFichaTeste f;
  f.DS->SetSomenteLeitura(true);
  // The flag belongs to the dataset, not to one opening, so a reopened dataset goes on refusing.
  f.DS->AbrirNormal();
  EXPECT_TRUE(f.DS->SomenteLeitura());
  EXPECT_THROW(f.DS->Append(), EKELDSomenteLeitura);
}

TEST(TKELDDataSet, LimparDataSetEmptiesAnOpenDatasetAndOpensAClosedOne) {
  TFichaTeste f;
  f.Adicionar("A", 1, "notas");
  f.Adicionar("B", 2);
  f.DS->LimparDataSet();
  EXPECT_TRUE(f.DS->Active());
  EXPECT_EQ(f.DS->RecordCount(), 0);
  EXPECT_EQ(f.Nome->FieldNo(), 1);  // rebound
  // The records of the next opening take the emptied slots: nothing of the old records shows.
  f.DS->Append();
  f.Nome->SetAsString(String(u"C"));
  f.DS->Post();
  // Idade and Notas were not filled for C. The slot held 1 and "notas" before the clearing, and
  // neither may show through.
  EXPECT_TRUE(f.Idade->IsNull());
  EXPECT_TRUE(f.Notas->IsNull());
  EXPECT_EQ(f.Nomes(), (std::vector<std::string>{"C"}));
  f.DS->Close();
  f.DS->LimparDataSet();
  EXPECT_TRUE(f.DS->Active());
}

// Clearing keeps a few records' slots for the next load, not every slot a large store had.
TEST(TKELDDataSet, ClearingALargeStoreGivesMostOfItsSlotsBack) {
  TFichaTeste f;
  for (int i = 0; i < 400; ++i) f.Adicionar("A", i);
  // 400 records need at least 400 slots, so a capacity of 256 or less proves that slots were
  // released.
  f.DS->LimparDataSet();
  EXPECT_EQ(f.DS->RecordCount(), 0);
  EXPECT_LE(f.DS->CapacidadeBuffer(), 256);
  f.Adicionar("B", 1);
  EXPECT_EQ(f.Nomes(), (std::vector<std::string>{"B"}));
}

TEST(TKELDDataSet, WorksTheSameWithoutAnOwnerThatListens) {
  for (bool comDono : {true, false}) {
    // One round has a plain component as owner, which takes no notifications, and the other has
    // none. Each step that would notify must cope with both.
    TComponent dono(nullptr);
    TKELDDataSet* ds = new TKELDDataSet(comDono ? &dono : nullptr);
    auto* campo = NovoCampo<TIntegerField>(ds, "N");
    ds->Open();
    ds->Append();
    campo->SetAsInteger(5);
    ds->Post();
    ds->Edit();
    ds->Cancel();
    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 0);
    // Without an owner nobody else frees the dataset; with one, dono does so at the end of the
    // round.
    if (!comDono) delete ds;
  }
}

TEST(TKELDDataSet, EventsOfAnEditCycleComeInOrderAndPostDoesNotNotify) {
  TFichaTeste f;
  TGravadorEventos eventos;
  eventos.Ligar(*f.DS);
  f.DS->Append();
  // No field was filled: a record of nulls is accepted and then serves the edit and the delete.
  f.DS->Post();
  f.DS->Edit();
  f.DS->Cancel();
  f.DS->Delete();
  EXPECT_EQ(eventos.Eventos, (std::vector<std::string>{"BeforeInsert", "AfterInsert", "BeforePost", "AfterPost",
                                                       "BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel",
                                                       "BeforeDelete", "AfterDelete"}));
  EXPECT_EQ(f.Dono.Notificacoes, 4);  // insert, edit, cancel, delete
}

TEST(TKELDDataSet, FieldNumbersFollowTheDataFieldsOfTheList) {
  TFichaTeste f;
  EXPECT_EQ(f.DS->FieldDefs().Count(), 4);
  // Definitions are indexed from 0 but field numbers start at 1: Notas is Items(3), while Idade at
  // index 1 has FieldNo 2.
  EXPECT_EQ(f.DS->FieldDefs().Items(3).Name, String(u"Notas"));
  EXPECT_EQ(f.DS->FieldDefs().Items(0).Precision, 18);
  EXPECT_EQ(f.Idade->FieldNo(), 2);
  EXPECT_EQ(f.Notas->Offset(), 0);  // first blob
  EXPECT_EQ(f.DS->BlobFieldCount(), 1);
}

}  // namespace
