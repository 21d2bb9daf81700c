/*
 * Exercises String, a UTF-16 text class: conversion to and from UTF-8, searching, case folding,
 * splitting, placeholder filling, number reading and formatting, editing and file paths. Most
 * tests are tables of inputs with expected results, walked by a loop that names the failing row by
 * its index or text. Lengths and positions count UTF-16 units, so a character outside the first
 * plane takes two, while case operations treat such a pair as one character.
 */
#include "platform/core/UnicodeString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <unordered_map>

namespace {

using namespace std::literals;

// Surrogate pairs: U+1F600 (no case) and the Deseret capital and small long I (a case pair
// outside the first plane).
constexpr char16_t kRiso[] = u"\U0001F600";
constexpr char16_t kDeseretMaiuscula[] = u"\U00010400";
constexpr char16_t kDeseretMinuscula[] = u"\U00010428";

TEST(String, Utf8RoundTripsEveryPlane) {
  // Views carry their own length, so the row with an embedded NUL keeps all three characters; a
  // plain char pointer would end after the a.
  const std::pair<std::u16string_view, std::string_view> casos[] = {
      {u"", ""},
      {u"Marwen Glade", "Marwen Glade"},
      {u"Experiência à mão", "Experi\xC3\xAAncia \xC3\xA0 m\xC3\xA3o"},
      {u"\u20AC\u4E2D\uFFFD", "\xE2\x82\xAC\xE4\xB8\xAD\xEF\xBF\xBD"},
      {kRiso, "\xF0\x9F\x98\x80"},
      {u"a\0b"sv, "a\0b"sv},
  };
  for (const auto& [texto, bytes] : casos) {
    EXPECT_EQ(String(texto).ToUtf8(), bytes);
    EXPECT_EQ(String::FromUtf8(bytes), String(texto)) << bytes;
  }
}

TEST(String, IllFormedUtf8GivesOneReplacementPerMaximalSubpart) {
  // Unicode's recommended practice: a truncated sequence is one U+FFFD; a byte that can start
  // nothing (continuation, C0, C1, F5..FF), an overlong form, a surrogate or a value past
  // U+10FFFF are one U+FFFD per byte.
  const std::pair<std::string_view, const char16_t*> casos[] = {
      {"a\xC3(b", u"a\uFFFD(b"},
      {"\xE2\x82", u"\uFFFD"},
      {"\xF0\x9F\x98z", u"\uFFFDz"},
      {"\x80\xBF", u"\uFFFD\uFFFD"},
      {"\xC0\xAF", u"\uFFFD\uFFFD"},
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41", u"\uFFFD\uFFFD\uFFFD\uFFFDA"},
  };
  // In the last row the maximal subparts are E1 80, then E2, then F0 91 92, then F1 BF, so four
  // replacements come before the A.
  for (const auto& [bytes, texto] : casos) EXPECT_EQ(String::FromUtf8(bytes), String(texto)) << bytes;
  // A lone surrogate has no UTF-8 form and is written as EF BF BD, the bytes of U+FFFD.
  EXPECT_EQ(String(u"a\xD800z\xDC00").ToUtf8(), "a\xEF\xBF\xBDz\xEF\xBF\xBD");
  EXPECT_EQ(String(u"\xDC00\xD800").ToUtf8(), "\xEF\xBF\xBD\xEF\xBF\xBD");  // a pair only in order
}

TEST(String, PositionsAndCountsAreClampedToTheString) {
  // A negative count means the whole rest of the string. A negative start in Mid uses up part of
  // the count: Mid(-2, 4) covers positions -2 to 1 and gives ab, while Mid(-2, 1) ends before 0
  // and gives nothing.
  const String s = u"abcdef";
  struct TCaso {
    String Obtido;
    const char16_t* Esperado;
  };
  const TCaso casos[] = {
      {s.Left(2), u"ab"},       {s.Left(-1), u"abcdef"},  {s.Left(99), u"abcdef"}, {s.Right(2), u"ef"},
      {s.Right(-1), u"abcdef"}, {s.Right(99), u"abcdef"}, {s.Left(0), u""},        {s.Right(0), u""},
      {s.Mid(2), u"cdef"},      {s.Mid(2, 2), u"cd"},     {s.Mid(4, 99), u"ef"},   {s.Mid(6), u""},
      {s.Mid(7), u""},          {s.Mid(-2, 4), u"ab"},    {s.Mid(-2, 1), u""},     {s.Mid(-2), u"abcdef"},
      {s.Mid(1, -1), u"bcdef"},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) EXPECT_EQ(casos[i].Obtido, String(casos[i].Esperado)) << i;
}

TEST(String, SearchesForwardsAndBackwardsFromAStart) {
  const String s = u"abcabc";
  EXPECT_EQ(s.IndexOf(u"bc"), 1);
  EXPECT_EQ(s.IndexOf(u"bc", 2), 4);
  EXPECT_EQ(s.IndexOf(u"bc", -2), 4);  // counted from the end
  EXPECT_EQ(s.IndexOf(u"bc", 5), -1);
  EXPECT_EQ(s.IndexOf(u'c', 99), -1);
  EXPECT_EQ(s.IndexOf(u"x"), -1);
  EXPECT_EQ(s.LastIndexOf(u"bc"), 4);
  // The start is the last position where a match may begin, so from 3 the bc at 4 is out of reach
  // and the one at 1 is found. Below, -2 means position 4 of 6, and the nearest a going backwards
  // is at 3.
  EXPECT_EQ(s.LastIndexOf(u"bc", 3), 1);
  EXPECT_EQ(s.LastIndexOf(u'a', -2), 3);
  EXPECT_EQ(s.LastIndexOf(u"abc", 0), 0);
  EXPECT_EQ(s.LastIndexOf(u"x"), -1);
  EXPECT_TRUE(s.Contains(u"ca"));
  EXPECT_TRUE(s.StartsWith(u"ab") && s.EndsWith(u"bc") && s.StartsWith(u'a') && s.EndsWith(u'c'));
  // A needle longer than the text, or any character against an empty text, must give false without
  // reading beyond the end.
  EXPECT_FALSE(s.StartsWith(u"abcabcd") || String().StartsWith(u'a') || String().EndsWith(u'a'));
}

TEST(String, CaseInsensitiveOperationsFoldWholeCodePoints) {
  // Component and field names are found ignoring case, accented letters included.
  const String nome = u"Página2";
  EXPECT_EQ(nome.Compare(u"PÁGINA2", CaseInsensitive), 0);
  EXPECT_EQ(nome.Compare(u"página2", CaseInsensitive), 0);
  EXPECT_NE(nome.Compare(u"Pagina2", CaseInsensitive), 0);
  EXPECT_NE(nome.Compare(u"PÁGINA2"), 0);
  // Folding pairs one character with one: ß matches the capital ẞ, not SS, and the long ſ matches
  // S.
  EXPECT_EQ(String(u"Straße").Compare(u"STRAẞE", CaseInsensitive), 0);
  EXPECT_EQ(String(u"ſ").Compare(u"S", CaseInsensitive), 0);
  // The two letters share the high surrogate D801 and differ in the low one, DC00 against DC28.
  // Folding unit by unit would find no case pair here.
  EXPECT_EQ(String(kDeseretMaiuscula).Compare(kDeseretMinuscula, CaseInsensitive), 0);
  EXPECT_LT(String(u"abc").Compare(u"ABD", CaseInsensitive), 0);
  EXPECT_GT(String(u"abcd").Compare(u"ABC", CaseInsensitive), 0);

  const String texto = String(u"x") + kDeseretMinuscula + u"ÇÃO";
  // The x is at 0, the Deseret letter takes 1 and 2, Ç is at 3 and Ã at 4, which gives the
  // expected 1 and 4.
  EXPECT_EQ(texto.IndexOf(String(kDeseretMaiuscula) + u"ção", 0, CaseInsensitive), 1);
  EXPECT_EQ(texto.LastIndexOf(u"Ã", -1, CaseInsensitive), 4);
  EXPECT_TRUE(texto.StartsWith(u"X", CaseInsensitive) && texto.EndsWith(u"ão", CaseInsensitive));
  EXPECT_TRUE(texto.Contains(u'ç', CaseInsensitive));
  EXPECT_FALSE(texto.Contains(u'ç'));
  EXPECT_TRUE(String(u"0X1F").StartsWith(u"0x", CaseInsensitive));
}

TEST(String, CaseMappingKeepsTheLength) {
  // The partner of ÿ (U+00FF) is Ÿ (U+0178), so a mapping limited to Latin-1 would miss it.
  EXPECT_EQ(String(u"ação, Ÿ e ÿ").UpperCase(), String(u"AÇÃO, Ÿ E Ÿ"));
  EXPECT_EQ(String(u"PÁGINA Œ").LowerCase(), String(u"página œ"));
  EXPECT_EQ(String(u"straße").UpperCase(), String(u"STRAßE"));  // no one-to-one upper case
  EXPECT_EQ(String(kDeseretMinuscula).UpperCase(), String(kDeseretMaiuscula));
  EXPECT_EQ(String(u"\xD801!").UpperCase(), String(u"\xD801!"));  // a lone surrogate stays
}

TEST(String, ComparesByCodeUnitAndServesAsAKey) {
  EXPECT_LT(String(u"Z"), String(u"a"));
  EXPECT_LT(String(u"ab"), String(u"abc"));
  EXPECT_LT(String(kRiso), String(u"\uFFFF"));  // surrogates are units below U+E000
  EXPECT_EQ(String(u"b").Compare(u"a"), 1);
  EXPECT_TRUE(String(u"abc") == u"abc" && u"abc" == String(u"abc") && String(u"abc") != u"ab");

  std::map<String, int> ordenado{{u"b", 2}, {u"a", 1}};
  std::unordered_map<String, int> espalhado{{u"Página", 1}};
  EXPECT_EQ(ordenado.begin()->second, 1);
  // The key is put together at run time, so the lookup succeeds only if hash and equality go by
  // the contents and not by the storage.
  EXPECT_EQ(espalhado.at(String(u"P") + u"ágina"), 1);
}

TEST(String, TrimRemovesUnicodeWhiteSpaceOnly) {
  // Spaces beyond ASCII go too, such as the no-break U+00A0 and the ideographic U+3000, but the
  // one between x and y stays because trimming stops at the first other character from either end.
  EXPECT_EQ(String(u" \t\n\v\f\r\u0085\u00A0\u2007\u2028\u3000x y\u205F ").Trim(), String(u"x y"));
  EXPECT_EQ(String(u"\u200Bx\u200B").Trim(), String(u"\u200Bx\u200B"));  // not white space
  EXPECT_EQ(String(u"  x  ").TrimLeft(), String(u"x  "));
  EXPECT_EQ(String(u"  x  ").TrimRight(), String(u"  x"));
  EXPECT_TRUE(String(u" \t ").Trim().IsEmpty());
}

TEST(String, SplitKeepsEmptyPartsAndJoinUndoesIt) {
  const std::pair<const char16_t*, TStringDynArray> casos[] = {
      {u"a,,b,", {u"a", u"", u"b", u""}},
      {u"", {u""}},
      {u",", {u"", u""}},
      {u"abc", {u"abc"}},
  };
  for (const auto& [texto, partes] : casos) {
    // With n separators there are n + 1 parts: the three commas of a,,b, give four parts, the last
    // one empty. Keeping the empty parts is what lets Join rebuild the text exactly.
    EXPECT_EQ(String(texto).Split(u','), partes) << String(texto);
    EXPECT_EQ(String::Join(u",", partes), String(texto));
  }
  EXPECT_EQ(String(u"1ção2ÇÃO3").Split(u"ÇãO", CaseInsensitive), (TStringDynArray{u"1", u"2", u"3"}));
  EXPECT_EQ(String(u"a::b").Split(u"::"), (TStringDynArray{u"a", u"b"}));
  // An empty separator does not cut the text into characters; the whole text comes back as one
  // part.
  EXPECT_EQ(String(u"ab").Split(String()), (TStringDynArray{u"ab"}));
}

TEST(String, ArgReplacesTheLowestPlaceholders) {
  // One call gives its arguments, in order, to the distinct numbers present, from the lowest up.
  // In %10 %1 %9 the numbers 1, 9 and 10 get a, b and c, so the result is c a b. In chained calls,
  // %1%2 with %2 first becomes %2%2, and z then fills both.
  const std::pair<String, const char16_t*> casos[] = {
      {String(u"%2 de %1, %2").Arg(u"x"), u"%2 de x, %2"},
      {String(u"%2 de %1, %2").Arg(u"x", u"y"), u"y de x, y"},
      {String(u"%1%2").Arg(u"%2").Arg(u"z"), u"zz"},  // each call searches the result again
      {String(u"%1%2").Arg(u"%2", u"z"), u"%2z"},     // one call is one pass
      {String(u"%10 %1 %9").Arg(u"a", u"b", u"c"), u"c a b"},
      {String(u"%100%").Arg(u"a"), u"a0%"},  // two digits at most
      {String(u"sem marcador").Arg(u"x"), u"sem marcador"},
      {String(u"%1 e %3").Arg(u"a", u"b", u"c"), u"a e b"},  // arguments fill the numbers present
      {String(u"%1").Arg(u""), u""},
      {String(u"Ficha danificada no byte %1%2: %3").Arg(std::int64_t(42)).Arg(u" (bloco 'Página2')", u"faltam dados"),
       u"Ficha danificada no byte 42 (bloco 'Página2'): faltam dados"},
      {String(u"$%1").Arg(0x2A, 4, 16, u'0').UpperCase(), u"$002A"},
      {String(u"[%1]").Arg(-5, 4), u"[  -5]"},
      {String(u"[%1]").Arg(-255, 6, 16, u'0'), u"[-000ff]"},
      {String(u"[%1]").Arg(255u, -6, 16, u'*'), u"[ff****]"},
      {String(u"[%1]").Arg(std::numeric_limits<std::int64_t>::min()), u"[-9223372036854775808]"},
  };
  // The numeric rows pass value, width, base and fill. A positive width pads on the left and a
  // negative one on the right. With a zero fill the minus sign comes first and counts towards the
  // width: -255 in base 16 at width 6 is -000ff.
  for (std::size_t i = 0; i < std::size(casos); ++i) EXPECT_EQ(casos[i].first, String(casos[i].second)) << i;
}

TEST(String, ReadsIntegersLikeTheTextBoxesExpect) {
  struct TCaso {
    const char16_t* Texto;
    int Base;
    bool Certo;
    std::int64_t Valor;
  };
  // Base 0 takes the base from the prefix: 0x for 16, 0b for 2 and a leading 0 for 8, so 017 is 15
  // while 012 in base 10 is 12. ASCII white space around the number is accepted, but a no-break
  // space or a full-width digit makes it fail. A failed read gives 0, also when the value is one
  // past the 64-bit limit.
  const TCaso casos[] = {
      {u" 12 ", 10, true, 12},
      {u"\t+7\n", 10, true, 7},
      {u"-12", 10, true, -12},
      {u"012", 10, true, 12},
      {u"0x1f", 16, true, 31},
      {u"-0X1F", 16, true, -31},
      {u"1f", 16, true, 31},
      {u"0x1f", 0, true, 31},
      {u"0b11", 0, true, 3},
      {u"017", 0, true, 15},
      {u"z", 36, true, 35},
      {u"0x1f", 10, false, 0},
      {u"", 10, false, 0},
      {u" ", 10, false, 0},
      {u"-", 10, false, 0},
      {u"+-1", 10, false, 0},
      {u"1 2", 10, false, 0},
      {u"1e3", 10, false, 0},
      {u"\u00A05", 10, false, 0},
      {u"\uFF15", 10, false, 0},
      {u"1", 1, false, 0},
      {u"9223372036854775807", 10, true, std::numeric_limits<std::int64_t>::max()},
      {u"-9223372036854775808", 10, true, std::numeric_limits<std::int64_t>::min()},
      {u"9223372036854775808", 10, false, 0},
      {u"18446744073709551616", 10, false, 0},
  };
  for (const auto& c : casos) {
    // Starts as the opposite of the expected flag, so a call that leaves it untouched fails the
    // test.
    bool certo = !c.Certo;
    EXPECT_EQ(String(c.Texto).ToInt64(&certo, c.Base), c.Valor) << String(c.Texto);
    EXPECT_EQ(certo, c.Certo) << String(c.Texto);
  }
  bool certo = true;
  EXPECT_EQ(String(u"2147483647").ToInt(&certo), 2147483647);
  EXPECT_EQ(String(u"-2147483648").ToInt(&certo), std::numeric_limits<int>::min());
  EXPECT_TRUE(certo);
  // One above the largest int: the result is 0 with the flag false, not a wrapped negative number.
  EXPECT_EQ(String(u"2147483648").ToInt(&certo), 0);
  EXPECT_FALSE(certo);
  EXPECT_EQ(String(u"42").ToInt(), 42);  // Ok may be left out
}

TEST(String, ReadsDecimalNumbersInAnyLocale) {
  const double inf = std::numeric_limits<double>::infinity();
  struct TCaso {
    const char16_t* Texto;
    bool Certo;
    double Valor;
  };
  // A malformed text gives 0, but a well-formed number out of range keeps its direction: infinity
  // with its sign when too large, 0 when too small, both with the flag false. Subnormal values
  // such as 4.9e-324 still succeed. The exponents of twenty digits do not fit an integer and must
  // be treated as out of range, not wrapped.
  const TCaso casos[] = {
      {u" 1.5 ", true, 1.5},
      {u"1e3", true, 1000},
      {u".5", true, 0.5},
      {u"5.", true, 5},
      {u"+1.5", true, 1.5},
      {u"-2.5E-1", true, -0.25},
      {u"inf", true, inf},
      {u"-INF", true, -inf},
      {u"4.9e-324", true, 4.9e-324},
      {u"1e-310", true, 1e-310},
      {u"1.7976931348623157e308", true, 1.7976931348623157e308},
      {u"1e400", false, inf},
      {u"-1e400", false, -inf},
      {u"1e-400", false, 0},
      {u"0.0001e-99999999999999999999", false, 0},
      {u"123e99999999999999999999", false, inf},
      {u"1,5", false, 0},
      {u"0x10", false, 0},
      {u"1e", false, 0},
      {u"", false, 0},
      {u"Infinity", false, 0},
      {u"--1", false, 0},
      {u"1.5.2", false, 0},
      {u".", false, 0},
      {u"\u0661", false, 0},
  };
  for (const auto& c : casos) {
    bool certo = !c.Certo;
    EXPECT_EQ(String(c.Texto).ToDouble(&certo), c.Valor) << String(c.Texto);
    EXPECT_EQ(certo, c.Certo) << String(c.Texto);
  }
  bool certo = false;
  // NaN is unequal even to itself, so it cannot stand in the table above and is tested with isnan.
  EXPECT_TRUE(std::isnan(String(u" NaN").ToDouble(&certo)) && certo);
}

TEST(String, FormatsNumbersAsTheCLocaleDoes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Rounding comes before the choice of notation in g format: at two digits 9.99 becomes 10 with
  // exponent 1 and stays plain, while 99.5 becomes 100, whose exponent 2 reaches the precision,
  // and is written 1e+02. Exact ties go away from zero, hence 140737488355329. Negative zero loses
  // its sign, but -0.001 rounded to two places keeps it.
  const std::pair<String, const char16_t*> casos[] = {
      {String::Number(0.1), u"0.1"},
      {String::Number(0.1, 'g', 17), u"0.10000000000000001"},
      {String::Number(1e20, 'g', 15), u"1e+20"},
      {String::Number(123456789012345678.0, 'G', 15), u"1.23456789012346E+17"},
      {String::Number(1.5e-7), u"1.5e-07"},
      {String::Number(-0.0), u"0"},
      {String::Number(-0.0, 'f', 2), u"0.00"},
      {String::Number(2.5, 'f', 0), u"3"},  // an exact tie goes away from zero
      {String::Number(-0.125, 'g', 2), u"-0.13"},
      {String::Number(0.135, 'f', 2), u"0.14"},  // no tie: 0.135000000000000008882
      {String::Number(-0.001, 'f', 2), u"-0.00"},
      {String::Number(9.99, 'g', 2), u"10"},
      {String::Number(99.5, 'g', 2), u"1e+02"},
      {String::Number(140737488355328.5, 'g', 15), u"140737488355329"},
      {String::Number(1e300, 'f', 0).Left(4), u"1000"},
      {String::Number(3.14159, 'e', 3), u"3.142e+00"},
      {String::Number(0.1, 'g', -1), u"0.1"},  // shortest that reads back
      {String::Number(-std::numeric_limits<double>::infinity()), u"-inf"},
      {String::Number(std::numeric_limits<double>::infinity(), 'G'), u"INF"},
      {String::Number(-nan), u"nan"},
      {String::Number(-255, 16), u"-ff"},
      {String::Number(std::numeric_limits<std::uint64_t>::max(), 36), u"3w5e11264sgsf"},
      {String::Number(std::int8_t(-128)), u"-128"},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) EXPECT_EQ(casos[i].first, String(casos[i].second)) << i;
  // 1e308 has 309 digits before the point; the point and two decimals add 3.
  EXPECT_EQ(String::Number(1e308, 'f', 2).Length(), 309 + 3);
}

TEST(String, EditsInPlaceWithClampedPositions) {
  struct TCaso {
    String Obtido;
    std::u16string_view Esperado;
  };
  // Negative positions differ by method: Insert at -1 changes nothing, while Remove at -2 starts
  // two units before the end. Replacing an empty text also changes nothing. In aaa, the first aa
  // becomes a and the search goes on after it, so the last a stays and the result is aa. SetLength
  // fills the new unit with NUL, which is why the expected texts are views with a length.
  const TCaso casos[] = {
      {String(u"ac").Insert(1, u"b"), u"abc"},
      {String(u"a").Insert(3, u"b"), u"a  b"},  // past the end: padded with spaces
      {String(u"a").Insert(-1, u"b"), u"a"},
      {String(u"abcd").Remove(1, 2), u"ad"},
      {String(u"abcd").Remove(-2, 99), u"ab"},  // counted from the end
      {String(u"abcd").Remove(9, 1), u"abcd"},
      {String(u"Marwen Glade Ubil").Replace(u" ", String()), u"MarwenGladeUbil"},
      {String(u"aAaA").Replace(u"a", u"bb", CaseInsensitive), u"bbbbbbbb"},
      {String(u"aaa").Replace(u"aa", u"a"), u"aa"},  // left to right, without overlap
      {String(u"abc").Replace(String(), u"x"), u"abc"},
      {String(u"a\r\nb\rc").Replace(u"\r\n", u"\n").Replace(u'\r', u'\n'), u"a\nb\nc"},
      {String(u"abc").Chop(1), u"ab"},
      {String(u"abc").Chop(9), u""},
      {String(u"abc").Truncate(1), u"a"},
      {String(u"abc").Truncate(9), u"abc"},
      {String(u"b").Prepend(u"a").Append(u'c') += u"d", u"abcd"},
      {u'(' + String(u"Carregando") + u')', u"(Carregando)"},
      {String(u"ab").SetLength(3), u"ab\0"sv},
  };
  for (std::size_t i = 0; i < std::size(casos); ++i) EXPECT_EQ(casos[i].Obtido, String(casos[i].Esperado)) << i;
}

TEST(String, PathsReachTheFileSystemWithTheirAccentsIntact) {
  const String nome = String(u"Página ção ") + kRiso + u".png";
  EXPECT_EQ(DeCaminho(ParaCaminho(nome)), nome);
  // u8string gives UTF-8 whatever encoding the platform's paths use, so the accents and the
  // surrogate pair can be compared byte by byte with ToUtf8.
  const auto utf8 = ParaCaminho(nome).u8string();
  EXPECT_EQ(std::string(utf8.begin(), utf8.end()), nome.ToUtf8());

  // The random number in the folder name keeps test runs at the same time from meeting in one
  // folder, where the listing would find foreign files.
  const auto pasta = std::filesystem::temp_directory_path() /
                     ParaCaminho(String(u"keld-caminho-") + String::Number(std::random_device()()));
  std::filesystem::create_directories(pasta);
  // The stream is a temporary, closed at the end of this statement, so the file is no longer open
  // when the folder is listed and removed.
  std::ofstream(pasta / ParaCaminho(nome)) << "x";
  std::vector<String> lidos;  // the listing is closed before the folder goes (Windows insists)
  for (const auto& entrada : std::filesystem::directory_iterator(pasta))
    lidos.push_back(DeCaminho(entrada.path().filename()));
  // Comes before the comparison and works on names already copied into lidos.
  std::filesystem::remove_all(pasta);
  EXPECT_EQ(lidos, std::vector<String>{nome});
}

}  // namespace
