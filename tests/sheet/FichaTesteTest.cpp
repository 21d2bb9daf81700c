#include "HostStreams.h"
#include "common/FichaDoHost.h"
#include "sheet/ficTeste.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace {

using TFicha = TFichaDoHost<TficTeste>;

std::vector<std::string> Nomes(const TDataSet& ds) {
  std::vector<std::string> nomes;
  for (TField* c : ds.FieldList()) nomes.push_back(c->FieldName().ToUtf8());
  return nomes;
}

std::vector<std::string> Trecho(const std::vector<std::string>& nomes, const std::string& primeiro, std::size_t n) {
  const auto it = std::find(nomes.begin(), nomes.end(), primeiro);
  if (it == nomes.end() || static_cast<std::size_t>(nomes.end() - it) < n) return {};
  return std::vector<std::string>(it, it + static_cast<std::ptrdiff_t>(n));
}

TEST(TficTeste, HasThreeOpenEmptyDatasetsWith244FieldsInOrder) {
  TFicha ficha;
  const TficTeste* f = ficha.F;
  EXPECT_EQ(f->Name(), QStringLiteral("ficTeste"));
  ASSERT_EQ(f->ComponentCount(), 3);
  const std::pair<TKELDDataSet*, int> datasets[] = {{f->CaixadeTexto(), 93}, {f->Pagina2(), 100}, {f->Pagina3(), 51}};
  const char* nomes[] = {"CaixadeTexto", "Página2", "Página3"};
  for (int i = 0; i < 3; ++i) {
    TKELDDataSet* ds = datasets[i].first;
    EXPECT_EQ(f->Components(i), ds);
    EXPECT_EQ(ds->Name(), QString::fromUtf8(nomes[i]));
    EXPECT_EQ(ds->FieldCount(), datasets[i].second) << nomes[i];
    EXPECT_TRUE(ds->Active());
    EXPECT_EQ(ds->RecordCount(), 0);
    EXPECT_FALSE(ds->SomenteLeitura());
  }
}

TEST(TficTeste, IrregularNamesAndOrdersAreKept) {
  TFicha ficha;
  const auto caixa = Nomes(*ficha.F->CaixadeTexto());
  const auto p2 = Nomes(*ficha.F->Pagina2());
  const auto p3 = Nomes(*ficha.F->Pagina3());
  EXPECT_EQ(Trecho(caixa, "Habilidade 11", 2), (std::vector<std::string>{"Habilidade 11", "Habilidade 7"}));
  EXPECT_EQ(Trecho(p2, "Magia X 11", 4),
            (std::vector<std::string>{"Magia X 11", "Magia X 13", "Magia X 14", "Magia X 12"}));
  EXPECT_EQ(Trecho(p3, "Item 11", 2), (std::vector<std::string>{"Item 11", "Item 6"}));
  EXPECT_EQ(caixa[26], "AgilidadeModf");
  EXPECT_EQ(caixa[78], "Bolinhas  10");
  EXPECT_EQ(p2[89], "LB X 4 ");
  EXPECT_EQ(p2[96], "Status ");
  EXPECT_EQ(p3[0], "Ítem 1");
  EXPECT_EQ(caixa.back(), "Limit Breack 2");
  EXPECT_EQ(p3.back(), "Equipamento 5");
}

TEST(TficTeste, KindsAndSizesFollowTheSchema) {
  TFicha ficha;
  const struct {
    TKELDDataSet* DS;
    const char* Campo;
    TFieldType Tipo;
    int Tamanho;
  } casos[] = {
      {ficha.F->CaixadeTexto(), "Nome", ftString, 100},
      {ficha.F->CaixadeTexto(), "Progressão", ftString, 20000},
      {ficha.F->CaixadeTexto(), "Foto", ftString, 600},
      {ficha.F->CaixadeTexto(), "Mão Esquerda Descrição", ftString, 100},
      {ficha.F->CaixadeTexto(), "Mão Direita Descrição", ftString, 200},
      {ficha.F->CaixadeTexto(), "Limit Breack 1", ftString, 20},
      {ficha.F->CaixadeTexto(), "Idade", ftInteger, 0},
      {ficha.F->Pagina2(), "LB 3", ftString, 400},
      {ficha.F->Pagina2(), "Status Efeito", ftString, 100},
      {ficha.F->Pagina3(), "História", ftString, 40000},
      {ficha.F->Pagina3(), "Relíquia X 11", ftInteger, 0},
  };
  for (const auto& c : casos) {
    TField* campo = c.DS->FieldByName(QString::fromUtf8(c.Campo));
    EXPECT_EQ(campo->DataType(), c.Tipo) << c.Campo;
    EXPECT_EQ(campo->Size(), c.Tamanho) << c.Campo;
  }
  EXPECT_EQ(ficha.F->Pagina2()->FieldByName(QStringLiteral("LB X 4 "))->Name(), QStringLiteral("Página2LBX4"));
  EXPECT_EQ(ficha.F->CaixadeTexto()->FieldByName(QStringLiteral("Bolinhas  10"))->Name(),
            QStringLiteral("CaixadeTextoBolinhas10"));
}

TEST(TficTeste, ANewSheetSavesAsThreeEmptyBlocks) {
  TFicha ficha;
  auto s = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  ficha.F->SalvarFicha(s.get());
  std::vector<unsigned char> esperado;
  for (const QByteArray& nome : {QByteArray("CaixadeTexto"), QByteArray("P\xE1gina2"), QByteArray("P\xE1gina3")}) {
    const std::int32_t partes[] = {static_cast<std::int32_t>(nome.size())};
    esperado.insert(esperado.end(), reinterpret_cast<const unsigned char*>(partes), reinterpret_cast<const unsigned char*>(partes) + 4);
    esperado.insert(esperado.end(), nome.begin(), nome.end());
    for (std::int32_t v : {0, 0, -1})
      esperado.insert(esperado.end(), reinterpret_cast<const unsigned char*>(&v), reinterpret_cast<const unsigned char*>(&v) + 4);
  }
  EXPECT_EQ(s->Dados(), esperado);
}

TEST(TficTeste, AFullSheetRoundTripsAndSameNamedFieldsStayApart) {
  TFicha origem;
  int n = 0;
  for (TKELDDataSet* ds : {origem.F->CaixadeTexto(), origem.F->Pagina2(), origem.F->Pagina3()}) {
    ds->Append();
    for (TField* c : ds->FieldList()) {
      if (c->DataType() == ftString)
        c->SetAsString(QStringLiteral("%1 ç").arg(c->FieldName()));
      else
        c->SetAsInteger(++n);
    }
  }
  origem.F->CaixadeTexto()->FieldByName(QStringLiteral("Relíquia 1"))->SetAsString(QStringLiteral("da caixa"));
  auto s = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  origem.F->SalvarFicha(s.get());  // posts the pending inserts first

  TFicha destino;
  destino.F->CarregarFicha(s.get());
  for (TKELDDataSet* ds : {destino.F->CaixadeTexto(), destino.F->Pagina2(), destino.F->Pagina3()}) {
    ASSERT_EQ(ds->RecordCount(), 1);
    for (TField* c : ds->FieldList()) ASSERT_FALSE(c->IsNull()) << c->FieldName().ToUtf8();
  }
  EXPECT_EQ(destino.F->CaixadeTexto()->FieldByName(QStringLiteral("Relíquia 1"))->AsString(), QStringLiteral("da caixa"));
  EXPECT_EQ(destino.F->Pagina3()->FieldByName(QStringLiteral("Relíquia 1"))->AsString(), QStringLiteral("Relíquia 1 ç"));
  EXPECT_EQ(destino.F->CaixadeTexto()->FieldByName(QStringLiteral("Bolinhas  10"))->AsInteger(),
            origem.F->CaixadeTexto()->FieldByName(QStringLiteral("Bolinhas  10"))->AsInteger());
  auto outra = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  destino.F->SalvarFicha(outra.get());
  EXPECT_EQ(outra->Dados(), s->Dados());
}

// Every field filled, texts at their declared sizes (the longest far beyond any buffer of the
// reader or the writer): loading and saving again gives the same bytes.
TEST(TficTeste, AFullSheetAtItsDeclaredSizesSavesAgainByteForByte) {
  TFicha origem;
  for (TKELDDataSet* ds : {origem.F->CaixadeTexto(), origem.F->Pagina2(), origem.F->Pagina3()}) {
    ds->Append();
    int n = 0;
    for (TField* c : ds->FieldList()) {
      if (c->DataType() == ftString)
        c->SetAsString(QString(c->Size(), QLatin1Char('a' + ++n % 26)));
      else
        c->SetAsInteger(++n);
    }
    ds->Post();
  }
  auto s = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  origem.F->SalvarFicha(s.get());
  TFicha destino;
  destino.F->CarregarFicha(s.get());
  EXPECT_EQ(destino.F->Pagina3()->FieldByName(QStringLiteral("História"))->AsString().Length(), 40000);
  auto outra = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
  destino.F->SalvarFicha(outra.get());
  EXPECT_EQ(outra->Dados(), s->Dados());
}

// Records in every dataset: texts at a share of their declared sizes (at least one character),
// in a letter of the record's and the field's; every Nulo-th field left without a value.
void Preencher(TFicha& ficha, int registros, double parte, int Nulo, char letra) {
  for (TKELDDataSet* ds : {ficha.F->CaixadeTexto(), ficha.F->Pagina2(), ficha.F->Pagina3()}) {
    for (int r = 0; r < registros; ++r) {
      ds->Append();
      int n = 0;
      for (TField* c : ds->FieldList()) {
        if (++n % Nulo == 0) continue;
        if (c->DataType() == ftString)
          c->SetAsString(QString(std::max(1, static_cast<int>(c->Size() * parte)), QLatin1Char(letra + (n + r) % 20)));
        else
          c->SetAsInteger(n * r);
      }
      ds->Post();
    }
  }
}

// Loads one after another into one sheet, each of texts shorter, longer or far shorter than the
// last one's (which the next load reads into the memory the clear kept of them): each sheet
// loaded saves again byte for byte, and nothing of the memory is left when the load ends.
TEST(TficTeste, LoadsOneAfterAnotherTakeEachSheetsOwnTexts) {
  const struct {
    int Registros;
    double Parte;
    int Nulo;
  } cargas[] = {
      {2, 1.0, 1000},   // every text at its size
      {3, 0.75, 1000},  // shorter (texts past the reader's buffer and within it)
      {2, 0.9, 5},      // longer than the last, within the memory the first load left
      {1, 0.3, 3},      // far shorter: memory more than twice the text is not kept
      {2, 1.0, 1000},   // longer than any memory left
  };
  TFicha destino;
  char letra = 'a';
  for (const auto& carga : cargas) {
    TFicha origem;
    Preencher(origem, carga.Registros, carga.Parte, carga.Nulo, letra++);
    auto salva = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
    origem.F->SalvarFicha(salva.get());
    destino.F->CarregarFicha(salva.get());
    auto outra = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream);
    destino.F->SalvarFicha(outra.get());
    EXPECT_EQ(outra->Dados(), salva->Dados()) << carga.Registros << " records at " << carga.Parte;
    for (TKELDDataSet* ds : {destino.F->CaixadeTexto(), destino.F->Pagina2(), destino.F->Pagina3()})
      EXPECT_EQ(ds->BytesDeTextosGuardados(), 0);
  }
}

// Only the clear of a load keeps the memory of the records' texts, for the load to read into, and
// at most 16 MiB a dataset: the host's own clear frees it, and clearing 250 full records of
// Página3 (20.8 MB of texts) as a load does gives the rest back. Neither shows an old value.
TEST(TficTeste, OnlyALoadsClearKeepsTextsAndAtMost16MiBOfThem) {
  TFicha ficha;
  TKELDDataSet* p3 = ficha.F->Pagina3();
  for (bool carga : {false, true}) {
    Preencher(ficha, 250, 1.0, 1000, 'a');
    p3->SetGuardarTextos(carga);
    p3->LimparDataSet();
    if (carga) {
      EXPECT_GT(p3->BytesDeTextosGuardados(), std::int64_t{8} << 20);
      EXPECT_LE(p3->BytesDeTextosGuardados(), std::int64_t{16} << 20);
    } else {
      EXPECT_EQ(p3->BytesDeTextosGuardados(), 0);
    }
    p3->Append();
    p3->Post();
    for (TField* c : p3->FieldList()) EXPECT_TRUE(c->IsNull()) << c->FieldName().ToUtf8();
    p3->SetGuardarTextos(false);
    p3->LimparDataSet();
  }
  Preencher(ficha, 1, 1.0, 1000, 'a');
  ficha.F->LimparFicha();
  EXPECT_EQ(p3->BytesDeTextosGuardados(), 0);
}

// A small sheet that asks for many records of a wide dataset: one saved field, a million
// records of one null byte each, for Página2's hundred fields. The load refuses it before it
// builds anything, with the block and the limit in the message.
TEST(TficTeste, ASheetThatAsksForMoreThanALoadMayBuildIsRefusedAtOnce) {
  const QByteArray nome("P\xE1gina2");
  const std::int32_t registros = 1000000;
  std::vector<unsigned char> bytes;
  const auto inteiro = [&](std::int32_t v) {
    bytes.insert(bytes.end(), reinterpret_cast<const unsigned char*>(&v), reinterpret_cast<const unsigned char*>(&v) + 4);
  };
  inteiro(static_cast<std::int32_t>(nome.size()));
  bytes.insert(bytes.end(), nome.begin(), nome.end());
  inteiro(1);
  inteiro(5);
  for (char c : {'M', 'a', 'g', 'i', 'a', '\0', '\1'}) bytes.push_back(static_cast<unsigned char>(c));  // tag 256
  inteiro(registros);
  bytes.resize(bytes.size() + registros, 0);
  inteiro(registros - 1);

  TFicha ficha;
  auto s = TRef<THostMemoryStream>::Emprestado(new THostMemoryStream(bytes));
  try {
    ficha.F->CarregarFicha(s.get());
    FAIL() << "loaded";
  } catch (const EFichaDanificada& e) {
    EXPECT_EQ(e.Posicao(), 26);
    EXPECT_EQ(e.Bloco(), u"Página2");
    EXPECT_TRUE(e.Detalhe().EndsWith(u"passam do limite de 256 MiB de uma carga")) << e.Detalhe();
  }
  EXPECT_EQ(ficha.F->Pagina2()->RecordCount(), 0);
}

}  // namespace
