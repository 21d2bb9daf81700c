/*
 * Checks how the Variant type takes, converts and refuses values, together with the date and
 * integer text functions it sits beside. Each test builds its own values and shares no state, so
 * their order does not matter. Failures are checked either by exception class or by exact message
 * through the helper below, so rewording an error breaks these tests.
 */
#include "platform/core/Variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <type_traits>

namespace {

// Returns the message of the EConvertError that f raises, or a marker text when nothing is raised.
// Any other exception passes through and fails the test, so errors checked this way must be
// EConvertError or derive from it.
std::string Erro(const std::function<void()>& f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return e.Message().ToUtf8();
  }
  return "(no error)";
}

TEST(Variant, TypeCodesAreTheOleOnesPlusTheTwoStrings) {
  // The C++ type of the argument picks the code, not its value: an integer 1 gives 2, 3, 16, 17,
  // 18 or 20 according to width and sign, hence the explicit casts.
  const std::pair<Variant, TVarType> casos[] = {{Variant(), 0},
                                                {Variant::Null(), 1},
                                                {Variant(std::int16_t(1)), 2},
                                                {Variant(1), 3},
                                                {Variant(1.0f), 4},
                                                {Variant(1.0), 5},
                                                {Variant(Currency{1}), 6},
                                                {Variant(TDateTime{1}), 7},
                                                {Variant(true), 11},
                                                {Variant(std::int8_t(1)), 16},
                                                {Variant(std::uint8_t(1)), 17},
                                                {Variant(std::uint16_t(1)), 18},
                                                {Variant(std::int64_t(1)), 20},
                                                {Variant(AnsiString("a")), 256},
                                                {Variant(String(u"a")), 258}};
  for (const auto& [valor, codigo] : casos) EXPECT_EQ(valor.VarType(), codigo) << codigo;
}

TEST(Variant, NullAndNumbersNeedNoHeap) {
  // Null, empty and numbers live inside the object; only string contents are allocated. The
  // object is the largest alternative (a string) and the type tag.
  static_assert(sizeof(Variant) <= sizeof(String) + sizeof(std::int64_t));
  EXPECT_TRUE(Variant::Null().IsNull());
  EXPECT_TRUE(Variant().IsEmpty());
}

TEST(Variant, StringConversionsBothWays) {
  EXPECT_EQ(Variant(AnsiString("42")).ParaInteger(), 42);
  EXPECT_EQ(Variant(String(u" -7 ")).ParaInt64(), -7);
  EXPECT_EQ(Variant(String(u"$1F")).ParaInteger(), 31);
  EXPECT_EQ(Variant(String(u"2.5")).ParaInteger(), 2);  // halves round to even
  EXPECT_EQ(Variant(String(u"3.5")).ParaInteger(), 4);
  EXPECT_DOUBLE_EQ(Variant(String(u"1.25e2")).ParaDouble(), 125.0);
  // Currency holds ten-thousandths in an integer: 12.34567 scales to 123456.7 and rounds to
  // 123457.
  EXPECT_EQ(Variant(String(u"12.34567")).ParaCurrency().Valor, 123457);
  EXPECT_TRUE(Variant(String(u"TRUE")).ParaBoolean());
  EXPECT_FALSE(Variant(String(u"0")).ParaBoolean());
  // The whole part counts days and the fraction is the time of day: 0.5625 * 24 = 13.5 hours, so
  // 13:30.
  EXPECT_EQ(Variant(String(u"2024-02-29 13:30:00")).ParaDateTime().Valor, 45351.5625);
  EXPECT_EQ(Variant(String(u"29/02/2024")).ParaDateTime().Valor, 45351.0);

  EXPECT_EQ(Variant(42).ParaString(), String(u"42"));
  EXPECT_EQ(Variant(true).ParaString(), String(u"True"));
  EXPECT_EQ(Variant(0.1).ParaString(), String(u"0.1"));
  EXPECT_EQ(Variant(Currency{-12500}).ParaString(), String(u"-1.25"));
  EXPECT_EQ(Variant(TDateTime{45351.5625}).ParaString(), String(u"2024-02-29 13:30:00"));
  // Before day zero (1899-12-30) the sign applies to the day only: -1.25 is day -1, 1899-12-29,
  // plus a quarter day forward, 06:00.
  EXPECT_EQ(Variant(TDateTime{-1.25}).ParaString(), String(u"1899-12-29 06:00:00"));
  EXPECT_EQ(Variant(String(u"ação")).ParaAnsiString(), AnsiString("a\xE7\xE3o"));
  EXPECT_EQ(Variant(AnsiString("a\xE7\xE3o")).ParaString(), String(u"ação"));
  // True becomes -1, the OLE convention of all bits set, not the 1 of C++.
  EXPECT_EQ(Variant(true).ParaInteger(), -1);
}

TEST(Variant, ImpossibleConversionsRaiseClearErrors) {
  EXPECT_EQ(Erro([] { Variant(String(u"abc")).ParaInteger(); }),
            "Could not convert variant of type (UnicodeString) into type (Integer)");
  EXPECT_EQ(Erro([] { Variant::Null().ParaDouble(); }), "Could not convert variant of type (Null) into type (Double)");
  EXPECT_EQ(Erro([] { Variant(AnsiString("x")).ComoTipo(varDate); }),
            "Could not convert variant of type (String) into type (Date)");
  // 70000 is above the 16-bit limit of 32767. A number that is merely out of range gets the
  // overflow message, not the cast one.
  EXPECT_EQ(Erro([] { Variant(70000).ComoTipo(varSmallint); }),
            "Overflow while converting variant of type (Integer) into type (Smallint)");
  EXPECT_EQ(Erro([] { Variant(std::int64_t(1) << 40).ParaInteger(); }),
            "Overflow while converting variant of type (Int64) into type (Integer)");
  EXPECT_THROW(Variant(1e300).ParaInt64(), EVariantOverflowError);
  EXPECT_THROW(Variant(1e300).ParaCurrency(), EVariantOverflowError);
  EXPECT_THROW(Variant(String(u"nan")).ParaDouble(), EVariantTypeCastError);
  EXPECT_THROW(Variant(1).ComoTipo(varUnknown), EVariantTypeCastError);
  EXPECT_EQ(Erro([] { StrToInt64(String(u"9223372036854775808")); }),
            "'9223372036854775808' is not a valid integer value");
}

TEST(Variant, DatesCoverYearsOneTo9999OfTheGregorianCalendar) {
  // Slashed dates are read day first: 1/2/2024 gives 45323, which is 1 February, 28 days before
  // the 45351 of 29 February.
  const std::pair<const char16_t*, double> dias[] = {
      {u"0001-01-01", -693593.0}, {u"9999-12-31", 2958465.0},       {u"2000-02-29", 36585.0},
      {u"1600-02-29", -109512.0}, {u"1899-12-29 06:00", -1.25},     {u"31/12/2024 23:59:59.999", 45657.999999988424},
      {u"1/2/2024", 45323.0},     {u"2024-02-29T13:30", 45351.5625}};
  for (const auto& [texto, valor] : dias) {
    TDateTime lido;
    ASSERT_TRUE(TryStrToDateTime(texto, lido)) << String(texto);
    EXPECT_DOUBLE_EQ(lido.Valor, valor) << String(texto);
  }
  // 1900 is no leap year, being divisible by 100 but not by 400, while 1600 and 2000 above are.
  // The last text starts with an Arabic-Indic digit, which must not pass for a 1.
  for (const char16_t* recusado : {u"1900-02-29", u"0000-01-01", u"10000-01-01", u"-2024-01-01", u"2024-2-29", u"24:00",
                                   u"13:30:00.5", u"2024-02-29 x", u"١/1/2024"}) {
    TDateTime lido;
    EXPECT_FALSE(TryStrToDateTime(recusado, lido)) << String(recusado);
  }
  EXPECT_EQ(DateTimeToStr(TDateTime{-693593.0}), String(u"0001-01-01"));
  // This is one millisecond before midnight. Milliseconds are dropped from the text, not rounded
  // to a second, so the last valid day does not spill into year 10000.
  EXPECT_EQ(DateTimeToStr(TDateTime{2958465.9999999884}), String(u"9999-12-31 23:59:59"));
  EXPECT_EQ(DateTimeToStr(TDateTime{0.99999999999}), String(u"1899-12-31"));  // rounds up to midnight
}

TEST(Variant, AValueThatIsNoDateRaisesInsteadOfPrintingOne) {
  for (const double valor : {-693594.0, 2958466.0, 1e300, -1e300, std::nan(""), HUGE_VAL}) {
    EXPECT_THROW(DateTimeToStr(TDateTime{valor}), EConvertError) << valor;
    EXPECT_THROW(Variant(TDateTime{valor}).ParaString(), EConvertError) << valor;
  }
  EXPECT_EQ(Erro([] { DateToStr(TDateTime{2958466.0}); }), "'2958466' is not a valid date and time");
}

TEST(Variant, OnlyABoolIsABooleanAndOnlyACharPointerANarrowString) {
  // Pointers convert implicitly to bool in C++, so a plain bool constructor would accept these and
  // store True.
  static_assert(!std::is_constructible_v<Variant, const int*>);
  static_assert(!std::is_constructible_v<Variant, void*>);
  EXPECT_EQ(Variant(true).VarType(), varBoolean);
  const char* texto = "abc";
  EXPECT_EQ(Variant(texto), Variant(AnsiString("abc")));
}

TEST(Variant, ComoTipoCopiesTheSameTypeAndEmptyConvertsToZero) {
  const Variant texto(AnsiString("abc"));
  EXPECT_EQ(texto.ComoTipo(varString), texto);
  // Empty converts to zero, whereas Null raises an error when a number is asked of it.
  EXPECT_EQ(Variant().ComoTipo(varInteger), Variant(0));
  EXPECT_EQ(Variant(String(u"7")).ComoTipo(varWord), Variant(std::uint16_t(7)));
  EXPECT_TRUE(Variant(5).ComoTipo(varNull).IsNull());
}

}  // namespace
