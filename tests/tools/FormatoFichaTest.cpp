#include "FormatoFicha.h"

#include "data/KELDStreamUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char* hex) {
  return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

const char* const kExemplo =
    "0C000000 43616978616465546578746F 02000000 04000000 4E6F6D65 0001 05000000 4964616465 0300"
    " 01000000 01 03000000 416E61 01 1E000000 00000000";

TEST(FormatoFicha, DumpsTheWorkedExampleWithTypedValues) {
  const QJsonObject json = ParaJson(LerFicha(Hex(kExemplo)));
  const QJsonObject bloco = json.value(QStringLiteral("datasets")).toArray().at(0).toObject();
  EXPECT_EQ(bloco.value(QStringLiteral("name")).toString(), QStringLiteral("CaixadeTexto"));
  EXPECT_EQ(bloco.value(QStringLiteral("fields")).toArray().at(1).toObject().value(QStringLiteral("tag")).toInt(), 3);
  const QJsonArray registro = bloco.value(QStringLiteral("records")).toArray().at(0).toArray();
  EXPECT_EQ(registro.at(0).toString(), QStringLiteral("Ana"));
  EXPECT_EQ(registro.at(1).toInt(), 30);
  EXPECT_EQ(bloco.value(QStringLiteral("recno")).toInt(), 0);
}

// Dump, then build from the JSON text, gives the same bytes, also for values the typed form
// cannot hold exactly: a presence byte other than 1, a boolean that is neither 0 nor all bits,
// a NaN, a tag without payload, accented names.
TEST(FormatoFicha, DumpThenBuildIsByteForByte) {
  const char* casos[] = {
      kExemplo,
      "07000000 50E16769 6E6132 00000000 00000000 FFFFFFFF",
      "01000000580600000001000000410b00010000004205000100000043020101000000441400010000004a0600030000004ee36f0001"
      "0200000001010002000000000000f87f010100000000000000c00140420f0000000000010300000061e78100000000000005000000",
  };
  for (const char* hex : casos) {
    const QByteArray bytes = Hex(hex);
    const QByteArray texto = QJsonDocument(ParaJson(LerFicha(bytes))).toJson();
    EXPECT_EQ(EscreverFicha(DeJson(QJsonDocument::fromJson(texto).object())).toHex(), bytes.toHex()) << texto.toStdString();
  }
}

TEST(FormatoFicha, ReportsTheFirstProblemWithBlockFieldAndOffset) {
  try {
    LerFicha(Hex("0C000000 43616978616465546578746F 01000000 04000000 4E6F6D65 0001 01000000 01 FF000000"));
    FAIL();
  } catch (const EFichaDanificada& e) {
    EXPECT_EQ(e.Bloco(), u"CaixadeTexto");
    EXPECT_EQ(e.Campo(), u"Nome");
    EXPECT_EQ(e.Posicao(), 35);
  }
  EXPECT_THROW(DeJson(QJsonObject()), std::runtime_error);
}

// A block of Campos descriptors of one tag and Registros records of null values: a few bytes a
// record that ask for a great deal of memory once every record is kept.
QByteArray FichaDeNulos(int Campos, std::uint16_t Tipo, qint32 Registros) {
  auto inteiro = [](qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
  QByteArray ficha = inteiro(1) + "X" + inteiro(Campos);
  for (int i = 0; i < Campos; ++i)
    ficha += inteiro(4) + QByteArray::number(1000 + i) + QByteArray(reinterpret_cast<const char*>(&Tipo), 2);
  return ficha + inteiro(Registros) + QByteArray(qsizetype{Registros} * Campos, '\0') + inteiro(Registros - 1);
}

// What keeping the records would take counts each value's payload too, and a sheet beyond the
// load's budget is refused at its record count, before a record is built. Each of these held
// less than the budget when only the arrays of values were counted.
TEST(FormatoFicha, RefusesBeforeBuildingWhatTheRecordsWouldTakeBeyondTheBudget) {
  const struct {
    int Campos;
    std::uint16_t Tipo;
    qint32 Registros;
  } casos[] = {{1, 256, 2'300'000}, {100, 3, 34'000}, {8, 5, 400'000}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::to_string(caso.Campos) + " x " + std::to_string(caso.Tipo));
    const QByteArray ficha = FichaDeNulos(caso.Campos, caso.Tipo, caso.Registros);
    const TLeituraFicha leitura = LerFichaAteODano(ficha);
    ASSERT_TRUE(leitura.Dano);
    EXPECT_EQ(leitura.Dano->Posicao, 9 + 10 * caso.Campos);  // the record count
    EXPECT_TRUE(leitura.Dano->Mensagem.contains(QStringLiteral("passam do limite de 256 MiB de uma carga")))
        << leitura.Dano->Mensagem.toStdString();
    ASSERT_EQ(leitura.Blocos.size(), 1u);
    EXPECT_TRUE(leitura.Blocos[0].Registros.empty());
  }
}

// A value of another kind than its tag's is refused, never saved as zero or as an empty text.
TEST(FormatoFicha, BuildRefusesAValueOfTheWrongKindForItsTag) {
  const std::pair<int, QJsonValue> casos[] = {
      {3, "trinta"}, {3, 2.5},   {3, 1e10},  {2, 40000}, {256, 30},   {8192, true},
      {11, 1},       {5, "1.5"}, {4, 1e300}, {20, 12},   {20, "12a"}, {6, "1.5x"},
  };
  for (const auto& [tag, valor] : casos) {
    SCOPED_TRACE(std::to_string(tag) + ": " +
                 QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact).toStdString());
    const QJsonObject json{
        {"datasets", QJsonArray{QJsonObject{{"name", "X"},
                                            {"fields", QJsonArray{QJsonObject{{"name", "A"}, {"tag", tag}}}},
                                            {"records", QJsonArray{QJsonArray{valor}}}}}}};
    EXPECT_THROW(DeJson(json), std::runtime_error);
  }
}

// A CaixadeTexto block with the one field Foto (tag 256) and one record holding foto.
QByteArray FichaComFoto(const QByteArray& foto, const QByteArray& bloco = "CaixadeTexto") {
  auto inteiro = [](qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
  return inteiro(bloco.size()) + bloco + inteiro(1) + inteiro(4) + "Foto" + QByteArray::fromHex("0001") + inteiro(1) +
         "\x01" + inteiro(foto.size()) + foto + inteiro(0);
}

QJsonValue PrimeiroValor(const std::vector<TBlocoSalvo>& blocos) {
  return ParaJson(blocos)
      .value(QStringLiteral("datasets"))
      .toArray()[0]
      .toObject()
      .value(QStringLiteral("records"))
      .toArray()[0]
      .toArray()[0];
}

TEST(FormatoFicha, WritesItsFormatVersionAndReadsFilesWithoutIt) {
  const QJsonObject json = ParaJson(LerFicha(Hex(kExemplo)));
  EXPECT_EQ(json.value(QStringLiteral("format")).toInt(), VersaoFormatoJson);

  QJsonObject semVersao = json;
  semVersao.remove(QStringLiteral("format"));
  EXPECT_EQ(EscreverFicha(DeJson(semVersao)).toHex(), Hex(kExemplo).toHex());
  for (const QJsonValue& versao :
       {QJsonValue(VersaoFormatoJson + 1), QJsonValue(QStringLiteral("1")), QJsonValue(1.5)}) {
    QJsonObject outra = json;
    outra.insert(QStringLiteral("format"), versao);
    EXPECT_THROW(DeJson(outra), std::runtime_error) << versao.toVariant().toString().toStdString();
  }
}

// A portrait path becomes the file:// URL of that file, relative ones from the JSON's folder;
// anything else stays as it is.
TEST(FormatoFicha, BuildResolvesAPortraitPathAgainstTheJsonFolder) {
  struct TCaso {
    const char* Bloco;
    const char* Campo;
    QJsonValue Foto;
    QJsonValue Esperado;
  };
  const QJsonObject exata{{"presence", 1}, {"bytes", QString::fromLatin1(QByteArray("a.png").toHex())}};
  const TCaso casos[] = {
      {"CaixadeTexto", "Foto", "retrato.png", "file:///srv/fichas/retrato.png"},
      {"CaixadeTexto", "Foto", "../fotos/meu retrato.png", "file:///srv/fotos/meu%20retrato.png"},
      {"caixadetexto", "FOTO", "./r.png", "file:///srv/fichas/r.png"},
      {"CaixadeTexto", "Foto", "/outra/r.png", "file:///outra/r.png"},
      {"CaixadeTexto", "Foto", "https://exemplo.org/r.png", "https://exemplo.org/r.png"},
      {"CaixadeTexto", "Foto", "file:///ja/r.png", "file:///ja/r.png"},
      {"CaixadeTexto", "Foto", "", ""},
      {"CaixadeTexto", "Foto", QJsonValue::Null, QJsonValue::Null},
      {"CaixadeTexto", "Foto", exata, exata},
      {"Página3", "Foto", "retrato.png", "retrato.png"},
      {"CaixadeTexto", "Fotos", "retrato.png", "retrato.png"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(std::string(caso.Bloco) + "." + caso.Campo + " = " + caso.Foto.toVariant().toString().toStdString());
    const QJsonObject json{
        {"datasets", QJsonArray{QJsonObject{{"name", caso.Bloco},
                                            {"fields", QJsonArray{QJsonObject{{"name", "Nome"}, {"tag", 256}},
                                                                  QJsonObject{{"name", caso.Campo}, {"tag", 256}}}},
                                            {"records", QJsonArray{QJsonArray{"Ana", caso.Foto}}},
                                            {"recno", 0}}}}};
    const QJsonObject resolvido = ResolverFotos(json, QStringLiteral("/srv/fichas"));
    const QJsonArray registro =
        resolvido.value("datasets").toArray()[0].toObject().value("records").toArray()[0].toArray();
    EXPECT_EQ(registro[1], caso.Esperado);
    EXPECT_EQ(registro[0], QJsonValue("Ana"));
  }
}

// A saved sheet that already holds a portrait path dumps it in the exact form, which building
// keeps: dump then build stays byte for byte.
TEST(FormatoFicha, ASavedPortraitPathSurvivesDumpAndBuild) {
  for (const QByteArray& foto :
       {QByteArray("retrato.png"), QByteArray("/abs/r.png"), QByteArray("https://x.org/r.png")}) {
    SCOPED_TRACE(foto.toStdString());
    const QByteArray bytes = FichaComFoto(foto);
    const QByteArray texto = EscreverJson(LerFicha(bytes));
    EXPECT_EQ(EscreverFicha(LerJson(texto, QStringLiteral("/outra/pasta"))).toHex(), bytes.toHex())
        << texto.toStdString();
    EXPECT_EQ(PrimeiroValor(LerFicha(bytes)).isString(), foto.startsWith("https:"));
  }
}

}  // namespace

namespace {

// What could be read before the damage is a sound sheet of its own; bytes with nothing of a
// sheet (empty, a picture, a text) are told apart from a sheet damaged after its descriptors.
TEST(FormatoFicha, ReadingUpToTheDamageKeepsWhatWasReadWhole) {
  const QByteArray exemplo = Hex(kExemplo);
  struct TCaso {
    const char* Nome;
    QByteArray Bytes;
    bool Dano;
    bool Conteudo;
    int Registros;  // records kept in the first block; -1: no block
  };
  const TCaso casos[] = {
      {"whole", exemplo, false, true, 1},
      {"cut inside its one record", exemplo.left(50), true, true, 0},
      {"cut in the record number", exemplo.left(60), true, true, 1},
      {"empty", QByteArray(), false, false, -1},
      {"a picture", QByteArray::fromHex("89504e470d0a1a0a0000000d49484452"), true, false, -1},
      {"a text", "Aelin, meio-elfa, arcanista", true, false, -1},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.Nome);
    const TLeituraFicha leitura = LerFichaAteODano(caso.Bytes);
    EXPECT_EQ(leitura.Dano.has_value(), caso.Dano);
    EXPECT_EQ(leitura.TemConteudo(), caso.Conteudo);
    const int registros = leitura.Blocos.empty() ? -1 : static_cast<int>(leitura.Blocos[0].Registros.size());
    EXPECT_EQ(registros, caso.Conteudo ? caso.Registros : registros);
    if (!caso.Conteudo) continue;
    const QByteArray legivel = EscreverFicha(leitura.Blocos);
    EXPECT_FALSE(LerFichaAteODano(legivel).Dano) << "what was read does not make a sound sheet";
    EXPECT_EQ(NomeDoPersonagem(leitura.Blocos), caso.Registros > 0 ? QStringLiteral("Ana") : QString());
  }
}

}  // namespace
