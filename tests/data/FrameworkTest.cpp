// The dataset framework driven through the sheet dataset: errors, navigation over a ring of
// several buffers, and data links.
#include "Fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Like the helper in the Variant tests but catches the base Exception, so it serves dataset, field
// and conversion errors alike.
std::string Mensagem(const std::function<void()>& f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.Message().ToUtf8();
  }
  return "(no error)";
}

TEST(TDataSet, WrongStatesAndNamesGiveTheFrameworkErrors) {
  TFichaTeste f;
  f.Adicionar("A", 1);
  const std::string fechado = "Ficha: Cannot perform this operation on a closed dataset";
  const std::string semEdicao = "Ficha: Dataset not in edit or insert mode";
  // Adicionar has posted, so the dataset is back in browse state, where both a field write and a
  // Post are refused.
  EXPECT_EQ(Mensagem([&] { f.Nome->SetAsString(String(u"x")); }), semEdicao);
  EXPECT_EQ(Mensagem([&] { f.DS->Post(); }), semEdicao);
  EXPECT_EQ(Mensagem([&] { f.DS->FieldByName(String(u"Peso")); }), "Ficha: Field 'Peso' not found");
  // Field names are matched without regard to case.
  EXPECT_EQ(f.DS->FieldByName(String(u"NOME")), f.Nome);
  f.DS->Close();
  // The lambdas capture f by reference and run only in the loop below, after the close.
  for (const auto& op : std::vector<std::function<void()>>{[&] { f.DS->Edit(); }, [&] { f.DS->Append(); },
                                                             [&] { f.DS->Next(); }, [&] { f.DS->First(); },
                                                             [&] { f.DS->Delete(); }, [&] { f.DS->SetRecNo(0); },
                                                             [&] { f.Idade->SetAsInteger(3); }})
    EXPECT_EQ(Mensagem(op), fechado);
  // Reading a field of a closed dataset gives null, while writing one raises.
  EXPECT_TRUE(f.Nome->IsNull());
  f.DS->Open();
  // The record added at the start did not survive the close, so the reopened dataset is empty.
  EXPECT_EQ(Mensagem([&] { f.DS->Delete(); }), "Ficha: Cannot perform this operation on an empty dataset");
}

TEST(TDataSet, AValueThatDoesNotConvertLeavesTheFieldAsItWas) {
  TFichaTeste f;
  f.Adicionar("A", 30);
  f.DS->Edit();
  EXPECT_EQ(Mensagem([&] { f.Idade->SetAsString(String(u"trinta")); }),
            "'trinta' is not a valid integer value for field 'Idade'");
  // Through a variant the failure carries the Variant's own message, which names types and not the
  // field.
  EXPECT_EQ(Mensagem([&] { f.Idade->SetAsVariant(Variant(AnsiString("trinta"))); }),
            "Could not convert variant of type (String) into type (Integer)");
  EXPECT_THROW(f.Idade->SetAsVariant(Variant(std::int64_t(1) << 40)), EConvertError);
  EXPECT_EQ(f.Idade->AsInteger(), 30);
  f.Idade->SetAsString(String(u" 31 "));
  EXPECT_EQ(f.Idade->AsInteger(), 31);
  // An empty text clears a numeric field to null; it is neither zero nor an error.
  f.Idade->SetAsString(String());
  EXPECT_TRUE(f.Idade->IsNull());
  EXPECT_EQ(Mensagem([&] { f.Ativo->SetAsString(String(u"talvez")); }),
            "'talvez' is not a valid boolean value for field 'Ativo'");
  f.Ativo->SetAsString(String(u"t"));
  EXPECT_TRUE(f.Ativo->AsBoolean());
  EXPECT_EQ(f.Ativo->AsString(), String(u"True"));
}

TEST(TDataSet, ARequiredFieldWithoutValueKeepsTheInsertPending) {
  TFichaTeste f;
  // The dataset is closed while the field definition changes, then reopened.
  f.DS->Close();
  f.Idade->SetRequired(true);
  f.DS->Open();
  f.DS->Append();
  f.Nome->SetAsString(String(u"A"));
  // Post checks required fields before storing anything: the state stays dsInsert, the count stays
  // 0 and the name already typed is kept, so filling in Idade lets the same insert go through.
  EXPECT_EQ(Mensagem([&] { f.DS->Post(); }), "Ficha: Field 'Idade' must have a value");
  EXPECT_EQ(f.DS->State(), dsInsert);
  EXPECT_EQ(f.DS->RecordCount(), 0);
  f.Idade->SetAsInteger(1);
  f.DS->Post();
  EXPECT_EQ(f.DS->RecordCount(), 1);
}

TEST(TDataSet, StringFieldsReadBooleansAsDotsDo) {
  TFichaTeste f;
  f.DS->Append();
  // "1" and "S" read as false here, so numeric or Portuguese flags do not count as true in a
  // string field.
  const std::pair<const char*, bool> casos[] = {{"T", true}, {"yes", true}, {"true", true}, {"F", false},
                                                {"1", false}, {"S", false}, {"", false}};
  for (const auto& [texto, esperado] : casos) {
    f.Nome->SetAsString(String::FromUtf8(texto));
    EXPECT_EQ(f.Nome->AsBoolean(), esperado) << texto;
  }
  f.Nome->Clear();
  EXPECT_FALSE(f.Nome->AsBoolean());
  f.Nome->SetAsBoolean(true);
  EXPECT_EQ(f.Nome->AsString(), String(u"T"));
  f.Nome->SetAsBoolean(false);
  EXPECT_EQ(f.Nome->AsString(), String(u"F"));
}

// Navigation over seven records with a ring of three buffers.
TEST(TDataSet, NavigationOverARingOfBuffers) {
  TFichaTeste f;
  for (const char* nome : {"A", "B", "C", "D", "E", "F", "G"}) f.Adicionar(nome, 0);
  TDataSource fonte(nullptr);
  fonte.SetDataSet(f.DS);
  TDataLink grade;
  // The link asks for three buffers, fewer than the seven records, so the moves below have to
  // scroll the ring and not just shift an index within it.
  grade.SetBufferCount(3);
  grade.SetDataSource(&fonte);
  const auto atual = [&] { return f.Nome->AsString().ToUtf8(); };
  f.DS->First();
  EXPECT_TRUE(f.DS->Bof());
  EXPECT_EQ(atual(), "A");
  EXPECT_EQ(f.DS->MoveBy(4), 4);
  EXPECT_EQ(atual(), "E");
  EXPECT_EQ(f.DS->MoveBy(-2), -2);
  EXPECT_EQ(atual(), "C");
  // MoveBy returns the distance really travelled: from C only four records remain before G, so
  // asking for 10 yields 4 and sets Eof. The same holds backwards, where -10 from G yields -6.
  EXPECT_EQ(f.DS->MoveBy(10), 4);
  EXPECT_TRUE(f.DS->Eof());
  EXPECT_EQ(atual(), "G");
  f.DS->Next();
  EXPECT_EQ(atual(), "G");
  f.DS->Prior();
  EXPECT_EQ(atual(), "F");
  f.DS->Last();
  EXPECT_EQ(atual(), "G");
  EXPECT_EQ(f.DS->MoveBy(-10), -6);
  EXPECT_TRUE(f.DS->Bof());
  EXPECT_EQ(atual(), "A");
  // From A, three steps reach D. The edit then checks that a post writes to the current record and
  // leaves its neighbours alone.
  f.DS->MoveBy(3);
  f.DS->Edit();
  f.Nome->SetAsString(String(u"d"));
  f.DS->Post();
  EXPECT_EQ(atual(), "d");
  EXPECT_EQ(f.Nomes(), (std::vector<std::string>{"A", "B", "C", "d", "E", "F", "G"}));
}

// A minimal data-aware control. The link calls DataChange when there is something new to show and
// UpdateData when a marked change must go into the field; Digitado plays the text typed by the
// user and Mostrado the text on screen.
class TControleFalso : public TComponent {
public:
  TControleFalso() : TComponent(nullptr) {
    SetName(String(u"Controle"));
    // Gives the link its control, whose name then prefixes binding errors, as in "Controle: Field
    // 'Peso' not found".
    Link.SetControl(this);
    Link.OnDataChange = {this, &TControleFalso::DataChange};
    Link.OnUpdateData = {this, &TControleFalso::UpdateData};
  }
  void DataChange(TObject*) {
    ++Mudancas;
    // The link also reports the loss of its field, for instance when the dataset closes, so
    // Field() can be null here.
    Mostrado = Link.Field() ? Link.Field()->AsString() : String(u"<sem campo>");
  }
  void UpdateData(TObject*) {
    ++Gravacoes;
    Link.Field()->SetAsString(Digitado);
  }
  TFieldDataLink Link;
  int Mudancas = 0;
  int Gravacoes = 0;
  String Mostrado;
  String Digitado;
};

TEST(TFieldDataLink, FollowsTheFieldAndWritesMarkedChanges) {
  TFichaTeste f;
  f.Adicionar("A", 1);
  TDataSource fonte(nullptr);
  TControleFalso controle;
  controle.Link.SetDataSource(&fonte);
  controle.Link.SetFieldName(String(u"nome"));
  // A field name may be set before there is a dataset; the link stays unbound until the source
  // receives one.
  EXPECT_EQ(controle.Link.Field(), nullptr);
  fonte.SetDataSet(f.DS);
  EXPECT_EQ(controle.Link.Field(), f.Nome);
  EXPECT_EQ(controle.Mostrado, String(u"A"));

  ASSERT_TRUE(controle.Link.Edit());
  controle.Digitado = String(u"Bia");
  controle.Link.UpdateRecord();
  EXPECT_EQ(controle.Gravacoes, 0);  // nothing marked
  // Modified marks the pending change. UpdateRecord writes only when that mark is set, then clears
  // it.
  controle.Link.Modified();
  controle.Link.UpdateRecord();
  EXPECT_EQ(controle.Gravacoes, 1);
  EXPECT_FALSE(controle.Link.IsModified());
  f.DS->Post();
  EXPECT_EQ(f.Nome->AsString(), String(u"Bia"));

  controle.Link.Edit();
  controle.Link.Modified();
  controle.Digitado = String(u"Caio");
  // The dataset asks its links for pending changes first, which runs UpdateData and puts "Caio" in
  // the field, and then posts and returns to browse state.
  f.DS->CheckBrowseMode();  // posts through the controls' pending change
  EXPECT_EQ(f.Nome->AsString(), String(u"Caio"));
  EXPECT_EQ(f.DS->State(), dsBrowse);

  f.DS->Close();
  EXPECT_EQ(controle.Link.Field(), nullptr);
  EXPECT_EQ(controle.Mostrado, String(u"<sem campo>"));
}

TEST(TFieldDataLink, RefusesToEditWhenTheFieldMayNotChange) {
  TFichaTeste f;
  TDataSource fonte(nullptr);
  fonte.SetDataSet(f.DS);
  TControleFalso semCampo;
  semCampo.Link.SetDataSource(&fonte);
  // With no field name there is nothing to edit, so Edit answers false and raises nothing. A
  // read-only link and a source with AutoEdit off give the same answer below.
  EXPECT_FALSE(semCampo.Link.Edit());
  TControleFalso leitura;
  leitura.Link.SetDataSource(&fonte);
  leitura.Link.SetFieldName(String(u"Nome"));
  leitura.Link.SetReadOnly(true);
  EXPECT_FALSE(leitura.Link.Edit());
  fonte.SetAutoEdit(false);
  leitura.Link.SetReadOnly(false);
  EXPECT_FALSE(leitura.Link.Edit());
  EXPECT_EQ(f.DS->State(), dsBrowse);
  // With link and source now both willing, the request reaches the dataset itself, whose read-only
  // state raises an exception where the link would return false.
  f.DS->SetSomenteLeitura(true);
  fonte.SetAutoEdit(true);
  EXPECT_THROW(leitura.Link.Edit(), EKELDSomenteLeitura);
}

TEST(TFieldDataLink, AnUnknownFieldNameFailsButOtherControlsStillBind) {
  TFichaTeste f;
  // Closed so that the field names are resolved only by the Open below, with both controls already
  // attached.
  f.DS->Close();
  TDataSource fonte(nullptr);
  fonte.SetDataSet(f.DS);
  TControleFalso errado;
  errado.Link.SetDataSource(&fonte);
  errado.Link.SetFieldName(String(u"Peso"));
  TControleFalso certo;
  certo.Link.SetDataSource(&fonte);
  certo.Link.SetFieldName(String(u"Idade"));
  // The error surfaces from Open only after the other link has bound, and it does not undo the
  // opening: the dataset stays active.
  EXPECT_EQ(Mensagem([&] { f.DS->Open(); }), "Controle: Field 'Peso' not found");
  EXPECT_EQ(errado.Link.Field(), nullptr);
  EXPECT_EQ(certo.Link.Field(), f.Idade);
  EXPECT_TRUE(f.DS->Active());
}

TEST(TFieldDataLink, DisabledControlsHearNothingAndRebindAfterwards) {
  TFichaTeste f;
  f.Adicionar("A", 1);
  TDataSource fonte(nullptr);
  fonte.SetDataSet(f.DS);
  TControleFalso controle;
  controle.Link.SetDataSource(&fonte);
  controle.Link.SetFieldName(String(u"Nome"));
  // Binding has already caused notifications, so the test compares against this count and not
  // against zero.
  const int antes = controle.Mudancas;
  {
    // Controls are disabled for the life of this block; leaving it enables them again and triggers
    // the rebinding checked below.
    TDisableControlsGuard guarda(*f.DS);
    f.DS->Append();
    f.Nome->SetAsString(String(u"B"));
    f.DS->Post();
    f.DS->First();
    EXPECT_EQ(controle.Mudancas, antes);
    f.DS->LimparDataSet();
    EXPECT_EQ(controle.Link.Field(), nullptr);  // the close reached the link
    // Works without an Open, so LimparDataSet leaves the dataset open and empty. "C" is then its
    // only record and the one shown once controls return.
    f.Adicionar("C", 3);
  }
  EXPECT_EQ(controle.Link.Field(), f.Nome);
  EXPECT_EQ(controle.Mostrado, String(u"C"));
}

}  // namespace
