#include "FichaFixture.h"

#include "common/ModalDialogs.h"
#include "data/KELDStreamUtils.h"
#include "platform/gui/Forms.h"

#include <QMessageBox>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

void Preencher(TFichaPequena* f, const char* nome, int idade) {
  f->Caixa->Append();
  f->Nome->SetAsString(QString::fromUtf8(nome));
  f->Idade->SetAsInteger(idade);
  f->Caixa->Post();
}

TEST(Persistencia, TheWorkedExampleSavesByteForByte) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  f->Extra->Close();  // a closed dataset writes nothing
  Preencher(f, "Ana", 30);
  auto s = Stream();
  ficha->SalvarFicha(s.get());
  EXPECT_EQ(s->Dados(), ExemploTrabalhado());
}

TEST(Persistencia, TheWorkedExampleLoadsIntoTheSheet) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  auto s = Stream(ExemploTrabalhado());
  s->SetPosition(40);  // the load always starts from 0
  ficha->CarregarFicha(s.get());
  ASSERT_EQ(f->Caixa->RecordCount(), 1);
  EXPECT_EQ(f->Nome->AsString(), QStringLiteral("Ana"));
  EXPECT_EQ(f->Idade->AsInteger(), 30);
  EXPECT_EQ(f->Caixa->State(), dsBrowse);
  EXPECT_EQ(f->Extra->RecordCount(), 0);
  EXPECT_EQ(s->Escritas(), 0);  // nothing written during a load
}

TEST(Persistencia, EmptyDatasetsSaveAsNameZeroZeroMinusOne) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  auto s = Stream();
  ficha->SalvarFicha(s.get());
  EXPECT_EQ(s->Dados(), Bytes("0C000000 436169786164655465787 46F 00000000 00000000 FFFFFFFF"
                              "05000000 4578747261 00000000 00000000 FFFFFFFF"));
}

TEST(Persistencia, SaveWritesAtThePositionAndPostsAPendingEditFirst) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  Preencher(f, "Ana", 30);
  f->Caixa->Edit();
  f->Nome->SetAsString(QStringLiteral("Bia"));
  auto s = Stream(Bytes("AABBCC"));
  s->SetPosition(3);
  ficha->SalvarFicha(s.get());
  EXPECT_EQ(f->Caixa->State(), dsBrowse);
  EXPECT_EQ(s->Dados()[0], 0xAA);
  auto carga = Stream(std::vector<unsigned char>(s->Dados().begin() + 3, s->Dados().end()));
  TFichaPequena* outra;
  auto outraFicha = NovaFicha(outra);
  outraFicha->CarregarFicha(carga.get());
  EXPECT_EQ(outra->Nome->AsString(), QStringLiteral("Bia"));
}

TEST(Persistencia, ReloadingDoesNotDoubleAndKeepsOrderAndCursor) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  Preencher(f, "A", 1);
  Preencher(f, "B", 2);
  Preencher(f, "C", 3);
  f->Caixa->First();
  f->Caixa->Delete();  // RecNo of the last record (2) is now beyond the last index
  auto s = Stream();
  ficha->SalvarFicha(s.get());
  for (int vez = 0; vez < 2; ++vez) {
    ficha->CarregarFicha(s.get());
    ASSERT_EQ(f->Caixa->RecordCount(), 2);
    EXPECT_EQ(f->Nome->AsString(), QStringLiteral("C"));  // the cursor on the last record
    f->Caixa->First();
    EXPECT_EQ(f->Nome->AsString(), QStringLiteral("B"));
  }
}

TEST(Persistencia, UnknownBlocksAndFieldsAreSkippedAndLongStringsCut) {
  // Block "Outro" first, then CaixadeTexto with an extra field "Peso" and a 12-character name.
  const auto bytes = Bytes(
      "05000000 4F7574726F 01000000 01000000 41 0300 01000000 01 07000000 FFFFFFFF"  // Outro: A=7
      "0C000000 436169786164655465787 46F 02000000 04000000 50657 36F 0300 04000000 4E6F6D65 0001"
      "01000000 01 09000000 01 0C000000 4D6178696D696C69616E6F21 00000000");
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  TCaixasDeMensagem caixas;
  ficha->CarregarFicha(Stream(bytes).get());
  ASSERT_EQ(f->Caixa->RecordCount(), 1);
  EXPECT_EQ(f->Nome->AsString(), QStringLiteral("Maximilian"));
  EXPECT_TRUE(f->Idade->IsNull());
  EXPECT_TRUE(caixas.Textos.empty());
}

// Idade saved as the string "trinta" in each of Registros records, optionally without the
// closing record number.
std::vector<unsigned char> IdadesRecusadas(int Registros, bool Completa) {
  std::string hex = "0C000000 436169786164655465787 46F 01000000 05000000 4964616465 0001";
  char contagem[9];
  std::snprintf(contagem, sizeof contagem, "%02X000000", Registros);
  hex += contagem;
  for (int r = 0; r < Registros; ++r) hex += "01 06000000 7472696E7461";
  if (Completa) hex += "00000000";
  return Bytes(hex);
}

TEST(Persistencia, AFieldThatRefusesItsValueIsReportedAndLoadingGoesOn) {
  // Idade saved as the string "trinta", then Nome = "Ana".
  const auto bytes = Bytes(
      "0C000000 436169786164655465787 46F 02000000 05000000 4964616465 0001 04000000 4E6F6D65 0001"
      "01000000 01 06000000 7472696E7461 01 03000000 416E61 00000000");
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  TCaixasDeMensagem caixas;
  ficha->CarregarFicha(Stream(bytes).get());
  EXPECT_EQ(caixas.Textos, std::vector<std::string>{
                               "Carregando field Idade: Could not convert variant of type (String) into type (Integer)"});
  EXPECT_EQ(f->Nome->AsString(), QStringLiteral("Ana"));
  EXPECT_TRUE(f->Idade->IsNull());
}

// Loading comes before docking (a host opens the file, then shows it): the message box must not
// wait for the first view.
TEST(Persistencia, ARefusedValueIsShownInAMessageBoxAlsoBeforeAnyView) {
  const auto bytes = Bytes(
      "0C000000 436169786164655465787 46F 02000000 05000000 4964616465 0001 04000000 4E6F6D65 0001"
      "01000000 01 06000000 7472696E7461 01 03000000 416E61 00000000");
  const TMessageBoxHookGuard padrao{{}};  // as in a host: no hook of the tests' own
  struct TFinalizar {
    ~TFinalizar() { FinalizeForms(); }
  } finalizar;
  InitializeForms();  // the library's start-up
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  QString mostrado;
  QuandoModalAbrir([&](QWidget* modal) {
    if (auto* caixa = qobject_cast<QMessageBox*>(modal)) mostrado = caixa->text();
    modal->close();
  });
  ficha->CarregarFicha(Stream(bytes).get());
  EXPECT_EQ(mostrado,
            QStringLiteral("Carregando field Idade: Could not convert variant of type (String) into type (Integer)"));
  EXPECT_EQ(f->Nome->AsString(), QStringLiteral("Ana"));
}

// Damaged sheets: the error names the block and the offset, nothing is read past the end, the
// records completed before the damage stay, and every dataset is left open and browsing.
TEST(Persistencia, DamagedSheetsStopWithAClearErrorAndAConsistentSheet) {
  const std::string caixa = "0C000000 436169786164655465787 46F";
  const struct {
    const char* Caso;
    std::string Hex;
    std::string Mensagem;
    int RegistrosFicam;
  } casos[] = {
      {"truncated name length", "0C00", "Ficha danificada no byte 0: faltam dados: 4 bytes esperados, 2 disponíveis", 0},
      {"name beyond the end", "FF000000 41", "Ficha danificada no byte 0: texto de 255 bytes além do fim dos dados", 0},
      {"negative field count", caixa + "FFFFFFFF",
       "Ficha danificada no byte 16 (bloco 'CaixadeTexto'): número de campos negativo (-1)", 0},
      {"too many records without fields", caixa + "00000000 01100000 FFFFFFFF",
       "Ficha danificada no byte 20 (bloco 'CaixadeTexto'): 4097 registros sem nenhum campo passam do máximo de 4096",
       0},
      {"huge record count", caixa + "01000000 05000000 49646164650300 FFFFFF7F 00",
       "Ficha danificada no byte 31 (bloco 'CaixadeTexto'): 2147483647 registros não cabem nos 1 bytes restantes", 0},
      {"value cut short", caixa + "01000000 05000000 4964616465 0300 02000000 01 1E000000 01 1E00",
       "Ficha danificada no byte 41 (bloco 'CaixadeTexto', campo 'Idade'): faltam dados: 4 bytes esperados, 2 disponíveis",
       1},
      {"missing record number", caixa + "01000000 05000000 4964616465 0300 01000000 01 1E000000 FFFF",
       "Ficha danificada no byte 40 (bloco 'CaixadeTexto'): faltam dados: 4 bytes esperados, 2 disponíveis", 1},
  };
  for (const auto& c : casos) {
    TFichaPequena* f;
    auto ficha = NovaFicha(f);
    ficha->SetFichaSomenteLeitura(true);
    auto s = Stream(Bytes(c.Hex));
    try {
      ficha->CarregarFicha(s.get());
      ADD_FAILURE() << c.Caso << ": no error";
    } catch (const EFichaDanificada& e) {
      EXPECT_EQ(e.Message().ToUtf8(), c.Mensagem) << c.Caso;
    }
    EXPECT_LE(s->GetPosition(), s->GetSize()) << c.Caso;
    EXPECT_EQ(f->Caixa->RecordCount(), c.RegistrosFicam) << c.Caso;
    for (TKELDDataSet* ds : {f->Caixa, f->Extra}) {
      EXPECT_TRUE(ds->Active()) << c.Caso;
      EXPECT_EQ(ds->State(), dsBrowse) << c.Caso;
      EXPECT_TRUE(ds->SomenteLeitura()) << c.Caso;
      EXPECT_FALSE(ds->ControlsDisabled()) << c.Caso;
    }
  }
}

// A stream that stops delivering bytes before its end ends the load with damage at the first
// byte it did not deliver, instead of reading the same bytes for ever.
TEST(Persistencia, AStreamThatStopsDeliveringIsDamageAtThatByte) {
  const struct {
    std::int64_t Parada;
    std::string Mensagem;
  } casos[] = {
      {0, "Ficha danificada no byte 0: leitura interrompida: 4 bytes pedidos, 0 lidos"},
      {45, "Ficha danificada no byte 45 (bloco 'CaixadeTexto', campo 'Nome'): leitura interrompida: 1 bytes pedidos, "
           "0 lidos"},
      {51, "Ficha danificada no byte 51 (bloco 'CaixadeTexto', campo 'Nome'): leitura interrompida: 3 bytes pedidos, "
           "1 lidos"},
  };
  for (const auto& c : casos) {
    TFichaPequena* f;
    auto ficha = NovaFicha(f);
    auto s = TRef<TStreamInterrompido>::Emprestado(new TStreamInterrompido(ExemploTrabalhado(), c.Parada));
    try {
      ficha->CarregarFicha(s.get());
      ADD_FAILURE() << c.Parada << ": no error";
    } catch (const EFichaDanificada& e) {
      EXPECT_EQ(e.Message().ToUtf8(), c.Mensagem);
    }
    EXPECT_EQ(f->Caixa->RecordCount(), 0);
    EXPECT_EQ(f->Caixa->State(), dsBrowse);
  }
}

// The refusals of one load are shown together in one box once it ends, also when damage ends
// it: the first five and how many there were.
TEST(Persistencia, TheRefusalsOfOneLoadShareOneBox) {
  const std::string recusa = "Carregando field Idade: Could not convert variant of type (String) into type (Integer)";
  const std::string cinco = recusa + "\n" + recusa + "\n" + recusa + "\n" + recusa + "\n" + recusa;
  const struct {
    int Registros;
    bool Completa;
    std::string Caixa;
  } casos[] = {
      {2, true, recusa + "\n" + recusa},
      {7, true, cinco + "\n... e mais 2 (7 valores recusados nesta carga)"},
      {7, false, cinco + "\n... e mais 2 (7 valores recusados nesta carga)"},
  };
  for (const auto& c : casos) {
    TFichaPequena* f;
    auto ficha = NovaFicha(f);
    TCaixasDeMensagem caixas;
    if (c.Completa)
      ficha->CarregarFicha(Stream(IdadesRecusadas(c.Registros, true)).get());
    else
      EXPECT_THROW(ficha->CarregarFicha(Stream(IdadesRecusadas(c.Registros, false)).get()), EFichaDanificada);
    EXPECT_EQ(caixas.Textos, std::vector<std::string>{c.Caixa}) << c.Registros << c.Completa;
    EXPECT_EQ(f->Caixa->RecordCount(), c.Registros);
  }
}

// A sheet with a dataset that has no data fields: its block holds no descriptors, only the
// record count, and loads back with every record.
class TFichaSemCampos : public TKELDFicha {
public:
  explicit TFichaSemCampos(TComponent* AOwner) : TKELDFicha(AOwner) {
    Vazio = new TKELDDataSet(this);
    Vazio->SetName(QStringLiteral("Vazio"));
    OnCreate = TNotifyEvent(this, &TFichaSemCampos::Abrir);
  }
  void Abrir(TObject*) { Vazio->Open(); }
  TKELDDataSet* Vazio;
};

TEST(Persistencia, ADatasetWithoutFieldsLoadsBackEveryRecordItSaved) {
  const auto nova = [] {
    TFichaSemCampos* f = nullptr;
    TRef<IKELDFicha> referencia = NovaFicha(f);
    return std::pair(f, std::move(referencia));
  };
  auto [origem, fichaOrigem] = nova();
  for (int i = 0; i < 3; ++i) {
    origem->Vazio->Append();
    origem->Vazio->Post();
  }
  auto s = Stream();
  fichaOrigem->SalvarFicha(s.get());
  EXPECT_EQ(s->Dados(), Bytes("05000000 56617A696F 00000000 03000000 02000000"));
  auto [destino, fichaDestino] = nova();
  fichaDestino->CarregarFicha(s.get());
  EXPECT_EQ(destino->Vazio->RecordCount(), 3);
  // More than a load accepts is refused when saving, and nothing is written.
  while (origem->Vazio->RecordCount() <= kMaximoRegistrosSemCampos) {
    origem->Vazio->Append();
    origem->Vazio->Post();
  }
  auto recusado = Stream();
  EXPECT_THROW(fichaOrigem->SalvarFicha(recusado.get()), Exception);
  EXPECT_TRUE(recusado->Dados().empty());
}

// A saved text far longer than the reader's buffer, in a field the dataset lacks ("Longo", read
// over) or in one it cuts to its size ("Nome"), then Idade = 30; read whole, and through a host
// that stops in the middle of the text.
TEST(Persistencia, LongTextsAreReadOverOrCutAndAStopInsideThemIsDamageThere) {
  const auto sheet = [](const char* campo) {
    const QByteArray nome(campo);
    std::vector<unsigned char> bytes = Bytes("0C000000 436169786164655465787 46F 02000000");
    const auto inteiro = [&](std::int32_t v) {
      bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&v),
                   reinterpret_cast<const unsigned char*>(&v) + 4);
    };
    inteiro(static_cast<std::int32_t>(nome.size()));
    bytes.insert(bytes.end(), nome.begin(), nome.end());
    for (unsigned char b : Bytes("0001 05000000 4964616465 0300 01000000 01")) bytes.push_back(b);
    inteiro(40000);
    for (int i = 0; i < 40000; ++i) bytes.push_back(static_cast<unsigned char>('a' + i % 26));
    for (unsigned char b : Bytes("01 1E000000 00000000")) bytes.push_back(b);
    return bytes;
  };
  for (const char* campo : {"Longo", "Nome"}) {
    TFichaPequena* f;
    auto ficha = NovaFicha(f);
    ficha->CarregarFicha(Stream(sheet(campo)).get());
    EXPECT_EQ(f->Idade->AsInteger(), 30) << campo;
    EXPECT_EQ(f->Nome->AsString(), std::string(campo) == "Nome" ? QStringLiteral("abcdefghij") : QString()) << campo;

    const std::int64_t parada = 20000;
    auto s = TRef<TStreamInterrompido>::Emprestado(new TStreamInterrompido(sheet(campo), parada));
    try {
      ficha->CarregarFicha(s.get());
      ADD_FAILURE() << campo << ": no error";
    } catch (const EFichaDanificada& e) {
      EXPECT_EQ(e.Posicao(), parada) << campo;
      EXPECT_EQ(e.Campo(), String::FromLatin1(campo));
      EXPECT_TRUE(e.Detalhe().StartsWith(u"leitura interrompida: ")) << e.Detalhe();
    }
    EXPECT_EQ(f->Caixa->RecordCount(), 0) << campo;
  }
}

// A loaded text ends at its first zero byte, as the field's setter ends it; past the field's
// size the cut at the size comes first. The store keeps only what is before the zero: the
// sheet saves again as one whose text was typed without the rest.
TEST(Persistencia, ALoadedTextEndsAtItsFirstZeroByte) {
  const struct {
    std::string Salvo;  // hex
    QString Carregado;
  } casos[] = {
      {"416E61", QStringLiteral("Ana")},
      {"416E6100787A", QStringLiteral("Ana")},
      {"00414243", QString()},
      {"6162636465666768696A00", QStringLiteral("abcdefghij")},
      {"6162006364656667686969", QStringLiteral("ab")},
  };
  for (const auto& caso : casos) {
    char tamanho[9];
    std::snprintf(tamanho, sizeof tamanho, "%02X000000", static_cast<unsigned>(caso.Salvo.size() / 2));
    const auto bytes = Bytes("0C000000 436169786164655465787 46F 01000000 04000000 4E6F6D65 0001 01000000 01" +
                             std::string(tamanho) + caso.Salvo + "00000000");
    TFichaPequena* f;
    auto ficha = NovaFicha(f);
    ficha->CarregarFicha(Stream(bytes).get());
    ASSERT_EQ(f->Caixa->RecordCount(), 1) << caso.Salvo;
    EXPECT_EQ(f->Nome->AsString(), caso.Carregado) << caso.Salvo;

    TFichaPequena* digitada;
    auto outra = NovaFicha(digitada);
    digitada->Caixa->Append();
    digitada->Nome->SetAsString(caso.Carregado);
    digitada->Caixa->Post();
    auto salva = Stream(), esperada = Stream();
    ficha->SalvarFicha(salva.get());
    outra->SalvarFicha(esperada.get());
    EXPECT_EQ(salva->Dados(), esperada->Dados()) << caso.Salvo;
  }
}

// How saved names find their fields: in another order than the dataset's, only ignoring letter
// case, in a block that comes twice (its records add up), and a read-only field, which still
// refuses its value through the setter.
TEST(Persistencia, SavedNamesFindTheirFieldsInAnyOrderAndCase) {
  const std::string caixa = "0C000000 436169786164655465787 46F";
  const std::string exemplo =
      "0C000000 436169786164655465787 46F 02000000 04000000 4E6F6D65 0001 05000000 4964616465 0300"
      " 01000000 01 03000000 416E61 01 1E000000 00000000";
  const struct {
    const char* Caso;
    std::string Hex;
    bool NomeSomenteLeitura;
    std::vector<std::string> Nomes;
    std::vector<int> Idades;
    std::vector<std::string> Caixas;
  } casos[] = {
      {"fields in another order",
       caixa +
           "02000000 05000000 4964616465 0300 04000000 4E6F6D65 0001 01000000 01 1E000000 01 03000000 416E61 00000000",
       false,
       {"Ana"},
       {30},
       {}},
      {"names in other letter case",
       caixa +
           "02000000 04000000 4E4F4D45 0001 05000000 6944414445 0300 01000000 01 03000000 416E61 01 1E000000 00000000",
       false,
       {"Ana"},
       {30},
       {}},
      {"the same block twice",
       exemplo + caixa + "01000000 04000000 4E6F6D65 0001 01000000 01 03000000 426961 00000000",
       false,
       {"Ana", "Bia"},
       {30, 0},
       {}},
      {"a read-only field", exemplo, true, {""}, {30}, {"Carregando field Nome: Field 'Nome' cannot be modified"}},
  };
  for (const auto& c : casos) {
    TFichaPequena* f;
    auto ficha = NovaFicha(f);
    f->Nome->SetReadOnly(c.NomeSomenteLeitura);
    TCaixasDeMensagem caixas;
    ficha->CarregarFicha(Stream(Bytes(c.Hex)).get());
    std::vector<std::string> nomes;
    std::vector<int> idades;
    for (f->Caixa->First(); !f->Caixa->Eof(); f->Caixa->Next()) {
      nomes.push_back(f->Nome->AsString().ToUtf8());
      idades.push_back(f->Idade->AsInteger());
    }
    EXPECT_EQ(nomes, c.Nomes) << c.Caso;
    EXPECT_EQ(idades, c.Idades) << c.Caso;
    EXPECT_EQ(caixas.Textos, c.Caixas) << c.Caso;
  }
}

// A sheet with a field of every kind: each value is saved straight from the record store in its
// tag's payload (a wide string's tag has none, a graphic is saved as a blob), a second record
// saves nulls, and the load gives the values back.
class TFichaDeTipos : public TKELDFicha {
public:
  explicit TFichaDeTipos(TComponent* AOwner) : TKELDFicha(AOwner) {
    Tipos = new TKELDDataSet(this);
    Tipos->SetName(QStringLiteral("Tipos"));
    A = NovoCampo<TSmallintField>(Tipos, "A");
    B = NovoCampo<TWordField>(Tipos, "B");
    C = NovoCampo<TBooleanField>(Tipos, "C");
    D = NovoCampo<TFloatField>(Tipos, "D");
    E = NovoCampo<TCurrencyField>(Tipos, "E");
    F = NovoCampo<TDateTimeField>(Tipos, "F");
    G = NovoCampo<TLargeintField>(Tipos, "G");
    H = NovoCampo<TWideStringField>(Tipos, "H");
    I = NovoCampo<TMemoField>(Tipos, "I");
    J = NovoCampo<TBlobField>(Tipos, "J");
    K = NovoCampo<TGraphicField>(Tipos, "K");
    L = NovoCampo<TStringField>(Tipos, "L");
    M = NovoCampo<TIntegerField>(Tipos, "M");
    OnCreate = TNotifyEvent(this, &TFichaDeTipos::Abrir);
  }
  void Abrir(TObject*) { Tipos->Open(); }
  TKELDDataSet* Tipos;
  TSmallintField* A;
  TWordField* B;
  TBooleanField* C;
  TFloatField* D;
  TCurrencyField* E;
  TDateTimeField* F;
  TLargeintField* G;
  TWideStringField* H;
  TMemoField* I;
  TBlobField* J;
  TGraphicField* K;
  TStringField* L;
  TIntegerField* M;
};

TEST(Persistencia, EveryKindOfFieldSavesItsTagAndPayloadAndLoadsBack) {
  TFichaDoHost<TFichaDeTipos> fichaOrigem;
  TFichaDeTipos* origem = fichaOrigem.F;
  origem->Tipos->Append();
  origem->A->SetAsInteger(-2);
  origem->B->SetAsInteger(65535);
  origem->C->SetAsBoolean(true);
  origem->D->SetAsFloat(1.5);
  origem->E->SetAsCurrency(Currency{25000});
  origem->F->SetAsDateTime(TDateTime{1.25});
  origem->G->SetAsLargeInt(-1);
  origem->H->SetAsString(QStringLiteral("x"));
  origem->I->SetAsString(QStringLiteral("memo"));
  origem->J->SetAsBytes(QByteArray());
  origem->K->SetAsBytes(QByteArray("gx"));
  origem->Tipos->Post();
  origem->Tipos->Append();
  origem->Tipos->Post();
  auto s = Stream();
  fichaOrigem.Referencia->SalvarFicha(s.get());
  EXPECT_EQ(s->Dados(), Bytes("05000000 5469706F73 0D000000"
                              " 01000000 41 0200 01000000 42 1200 01000000 43 0B00 01000000 44 0500 01000000 45 0600"
                              " 01000000 46 0700 01000000 47 1400 01000000 48 0201 01000000 49 0020 01000000 4A 0001"
                              " 01000000 4B 0001 01000000 4C 0001 01000000 4D 0300 02000000"
                              " 01 FEFF 01 FFFF 01 FFFF 01 000000000000F83F 01 A861000000000000 01 000000000000F43F"
                              " 01 FFFFFFFFFFFFFFFF 01 01 04000000 6D656D6F 01 00000000 01 02000000 6778 00 00"
                              " 00 00 00 00 00 00 00 00 00 00 00 00 00 01000000"));

  TFichaDoHost<TFichaDeTipos> fichaDestino;
  TFichaDeTipos* destino = fichaDestino.F;
  fichaDestino.Referencia->CarregarFicha(s.get());
  ASSERT_EQ(destino->Tipos->RecordCount(), 2);
  destino->Tipos->First();
  EXPECT_EQ(destino->A->AsInteger(), -2);
  EXPECT_EQ(destino->B->AsInteger(), 65535);
  EXPECT_TRUE(destino->C->AsBoolean());
  EXPECT_EQ(destino->D->AsFloat(), 1.5);
  EXPECT_EQ(destino->E->AsCurrency(), Currency{25000});
  EXPECT_EQ(destino->F->AsDateTime(), TDateTime{1.25});
  EXPECT_EQ(destino->G->AsLargeInt(), -1);
  EXPECT_TRUE(destino->H->IsNull());  // a wide string's value is not saved
  EXPECT_EQ(destino->I->AsString(), QStringLiteral("memo"));
  EXPECT_FALSE(destino->J->IsNull());
  EXPECT_TRUE(destino->J->AsBytes().IsEmpty());
  EXPECT_EQ(destino->K->AsBytes(), QByteArray("gx"));
  EXPECT_TRUE(destino->L->IsNull());
  destino->Tipos->Next();
  // Blobs are left out: a null assigned to a blob empties it, which the platform keeps as an
  // empty content rather than none.
  for (TField* campo : destino->Tipos->FieldList())
    EXPECT_TRUE(campo->IsBlob() || campo->IsNull()) << campo->FieldName().ToUtf8();
}

// The names a sheet class saves are made once for the class; a sheet of that class whose fields
// differ saves its own.
TEST(Persistencia, ASheetWhoseFieldsDifferFromItsClassSavesItsOwn) {
  TFichaPequena* a;
  auto fichaA = NovaFicha(a);
  TFichaPequena* b;
  auto fichaB = NovaFicha(b);
  b->Caixa->Close();
  NovoCampo<TIntegerField>(b->Caixa, "Peso");
  b->Caixa->Open();
  for (TFichaPequena* f : {a, b}) {
    f->Caixa->Append();
    f->Idade->SetAsInteger(30);
    f->Caixa->Post();
  }
  const auto salvar = [](const TRef<IKELDFicha>& ficha) {
    auto s = Stream();
    ficha->SalvarFicha(s.get());
    return s->Dados();
  };
  const auto bytesA = salvar(fichaA);
  const auto bytesB = salvar(fichaB);
  EXPECT_EQ(salvar(fichaA), bytesA);
  const std::string caixa = "0C000000 436169786164655465787 46F";
  const std::string extra = "05000000 4578747261 00000000 00000000 FFFFFFFF";
  EXPECT_EQ(bytesA, Bytes(caixa +
                          "02000000 04000000 4E6F6D65 0001 05000000 4964616465 0300 01000000 00 01 1E000000"
                          " 00000000" +
                          extra));
  EXPECT_EQ(bytesB, Bytes(caixa +
                          "03000000 04000000 4E6F6D65 0001 05000000 4964616465 0300 04000000 5065736F 0300"
                          " 01000000 00 01 1E000000 00 00000000" +
                          extra));
}

// What a load keeps of a dataset's fields from one load to the next is not used once a field
// was resized or renamed in between: the value is cut to the new size, and the old name finds
// nothing.
TEST(Persistencia, AFieldResizedOrRenamedBetweenLoadsLoadsAsItIsNow) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  auto s = Stream(ExemploTrabalhado());
  const auto mudarCaixa = [&](auto mudanca) {
    f->Caixa->Close();
    mudanca();
    f->Caixa->Open();
    ficha->CarregarFicha(s.get());
  };
  ficha->CarregarFicha(s.get());
  mudarCaixa([&] { f->Nome->SetSize(2); });
  EXPECT_EQ(f->Nome->AsString(), QStringLiteral("An"));
  mudarCaixa([&] { f->Nome->SetFieldName(QStringLiteral("Apelido")); });
  ASSERT_EQ(f->Caixa->RecordCount(), 1);
  EXPECT_TRUE(f->Nome->IsNull());
  EXPECT_EQ(f->Idade->AsInteger(), 30);
  EXPECT_EQ(f->Caixa->FieldDefs().Items(0).Name, QStringLiteral("Apelido"));
  auto salvo = Stream();
  ficha->SalvarFicha(salvo.get());
  EXPECT_EQ(std::vector<unsigned char>(salvo->Dados().begin(), salvo->Dados().begin() + 33),
            Bytes("0C000000 436169786164655465787 46F 02000000 07000000 4170656C69646F 0001"));
}

// Loads that follow one another read each block's descriptors as they are saved this time:
// the same block with its fields in another order, under another tag, or one renamed, then as
// at first again.
TEST(Persistencia, EachLoadTakesTheDescriptorsItIsGivenWhateverTheLastLoadRead) {
  TFichaPequena* f;
  auto ficha = NovaFicha(f);
  const std::string caixa = "0C000000 436169786164655465787 46F";
  const std::string nome = "04000000 4E6F6D65 0001", idade = "05000000 4964616465 0300";
  const struct {
    const char* Caso;
    std::vector<unsigned char> Bytes;
    const char* Nome;  // null: no value
    int Idade;
  } casos[] = {
      {"as saved by the sheet", ExemploTrabalhado(), "Ana", 30},
      {"in the other order",
       Bytes(caixa + "02000000" + idade + nome + "01000000 01 28000000 01 03000000 426961 00000000"), "Bia", 40},
      {"the age as a smallint",
       Bytes(caixa + "02000000" + nome + "05000000 4964616465 0200 01000000 01 03000000 436172 01 1900 00000000"),
       "Car", 25},
      {"the name renamed",
       Bytes(caixa + "02000000 07000000 4170656C69646F 0001" + idade +
             "01000000 01 03000000 446F6D 01 1E000000 00000000"),
       nullptr, 30},
      {"as saved by the sheet again", ExemploTrabalhado(), "Ana", 30},
  };
  for (const auto& caso : casos) {
    auto s = Stream(caso.Bytes);
    ficha->CarregarFicha(s.get());
    ASSERT_EQ(f->Caixa->RecordCount(), 1) << caso.Caso;
    if (caso.Nome)
      EXPECT_EQ(f->Nome->AsString(), QString::fromUtf8(caso.Nome)) << caso.Caso;
    else
      EXPECT_TRUE(f->Nome->IsNull()) << caso.Caso;
    EXPECT_EQ(f->Idade->AsInteger(), caso.Idade) << caso.Caso;
  }
}

}  // namespace
