#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

std::string Erro(const std::function<void()>& f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return e.Message().toStdString();
  }
  return "(no error)";
}

TEST(Variant, TypeCodesAreTheOleOnesPlusTheTwoStrings) {
  const std::pair<Variant, TVarType> casos[] = {
      {Variant(), 0},        {Variant::Null(), 1},          {Variant(std::int16_t(1)), 2},
      {Variant(1), 3},       {Variant(1.0f), 4},            {Variant(1.0), 5},
      {Variant(Currency{1}), 6}, {Variant(TDateTime{1}), 7}, {Variant(true), 11},
      {Variant(std::int8_t(1)), 16}, {Variant(std::uint8_t(1)), 17}, {Variant(std::uint16_t(1)), 18},
      {Variant(std::int64_t(1)), 20}, {Variant(QByteArray("a")), 256}, {Variant(QStringLiteral("a")), 258}};
  for (const auto& [valor, codigo] : casos) EXPECT_EQ(valor.VarType(), codigo) << codigo;
}

TEST(Variant, NullAndNumbersNeedNoHeap) {
  // Null, empty and numbers live inside the object; only string contents are allocated.
  static_assert(sizeof(Variant) <= 32);
  EXPECT_TRUE(Variant::Null().IsNull());
  EXPECT_TRUE(Variant().IsEmpty());
}

TEST(Variant, StringConversionsBothWays) {
  EXPECT_EQ(Variant(QByteArray("42")).ParaInteger(), 42);
  EXPECT_EQ(Variant(QStringLiteral(" -7 ")).ParaInt64(), -7);
  EXPECT_EQ(Variant(QStringLiteral("$1F")).ParaInteger(), 31);
  EXPECT_EQ(Variant(QStringLiteral("2.5")).ParaInteger(), 2);  // halves round to even
  EXPECT_EQ(Variant(QStringLiteral("3.5")).ParaInteger(), 4);
  EXPECT_DOUBLE_EQ(Variant(QStringLiteral("1.25e2")).ParaDouble(), 125.0);
  EXPECT_EQ(Variant(QStringLiteral("12.34567")).ParaCurrency().Valor, 123457);
  EXPECT_TRUE(Variant(QStringLiteral("TRUE")).ParaBoolean());
  EXPECT_FALSE(Variant(QStringLiteral("0")).ParaBoolean());
  EXPECT_EQ(Variant(QStringLiteral("2024-02-29 13:30:00")).ParaDateTime().Valor, 45351.5625);
  EXPECT_EQ(Variant(QStringLiteral("29/02/2024")).ParaDateTime().Valor, 45351.0);

  EXPECT_EQ(Variant(42).ParaString(), QStringLiteral("42"));
  EXPECT_EQ(Variant(true).ParaString(), QStringLiteral("True"));
  EXPECT_EQ(Variant(0.1).ParaString(), QStringLiteral("0.1"));
  EXPECT_EQ(Variant(Currency{-12500}).ParaString(), QStringLiteral("-1.25"));
  EXPECT_EQ(Variant(TDateTime{45351.5625}).ParaString(), QStringLiteral("2024-02-29 13:30:00"));
  EXPECT_EQ(Variant(TDateTime{-1.25}).ParaString(), QStringLiteral("1899-12-29 06:00:00"));
  EXPECT_EQ(Variant(QStringLiteral("ação")).ParaAnsiString(), QByteArray("a\xE7\xE3o"));
  EXPECT_EQ(Variant(QByteArray("a\xE7\xE3o")).ParaString(), QStringLiteral("ação"));
  EXPECT_EQ(Variant(true).ParaInteger(), -1);
}

TEST(Variant, ImpossibleConversionsRaiseClearErrors) {
  EXPECT_EQ(Erro([] { Variant(QStringLiteral("abc")).ParaInteger(); }),
            "Could not convert variant of type (UnicodeString) into type (Integer)");
  EXPECT_EQ(Erro([] { Variant::Null().ParaDouble(); }), "Could not convert variant of type (Null) into type (Double)");
  EXPECT_EQ(Erro([] { Variant(QByteArray("x")).ComoTipo(varDate); }),
            "Could not convert variant of type (String) into type (Date)");
  EXPECT_EQ(Erro([] { Variant(70000).ComoTipo(varSmallint); }),
            "Overflow while converting variant of type (Integer) into type (Smallint)");
  EXPECT_EQ(Erro([] { Variant(std::int64_t(1) << 40).ParaInteger(); }),
            "Overflow while converting variant of type (Int64) into type (Integer)");
  EXPECT_THROW(Variant(1e300).ParaInt64(), EVariantOverflowError);
  EXPECT_THROW(Variant(1e300).ParaCurrency(), EVariantOverflowError);
  EXPECT_THROW(Variant(QStringLiteral("nan")).ParaDouble(), EVariantTypeCastError);
  EXPECT_THROW(Variant(1).ComoTipo(varUnknown), EVariantTypeCastError);
  EXPECT_EQ(Erro([] { StrToInt64(QStringLiteral("9223372036854775808")); }),
            "'9223372036854775808' is not a valid integer value");
}

TEST(Variant, ComoTipoCopiesTheSameTypeAndEmptyConvertsToZero) {
  const Variant texto(QByteArray("abc"));
  EXPECT_EQ(texto.ComoTipo(varString), texto);
  EXPECT_EQ(Variant().ComoTipo(varInteger), Variant(0));
  EXPECT_EQ(Variant(QStringLiteral("7")).ComoTipo(varWord), Variant(std::uint16_t(7)));
  EXPECT_TRUE(Variant(5).ComoTipo(varNull).IsNull());
}

}  // namespace
