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
    EXPECT_EQ(e.Bloco(), QStringLiteral("CaixadeTexto"));
    EXPECT_EQ(e.Campo(), QStringLiteral("Nome"));
    EXPECT_EQ(e.Posicao(), 35);
  }
  EXPECT_THROW(DeJson(QJsonObject()), std::runtime_error);
}

}  // namespace
