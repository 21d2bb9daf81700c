/*
 * Pins down how AnsiString holds bytes and how ParaAnsi and DeAnsi carry text to Windows-1252 and
 * back. The conversion is checked with chosen samples and then over the whole basic plane, where a
 * character either returns unchanged or becomes a question mark. The other tests treat the type as
 * a plain byte container: zeros are content, case and white space follow ASCII only, and slices,
 * searches, numbers, printing and hashing work on the bytes.
 */
#include "platform/core/AnsiStrings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <unordered_map>

namespace {

using namespace std::literals;

TEST(AnsiString, Windows1252BothWays) {
  const std::pair<const char16_t*, std::string_view> casos[] = {
      {u"Marwen Glade", "Marwen Glade"},
      {u"Ficha do Sistema Marwen Glade", "Ficha do Sistema Marwen Glade"},
      {u"Página2 Experiência ÿ", "P\xE1gina2 Experi\xEAncia \xFF"},
      {u"\u20AC \u201A \u2122 \u0178 \u017D", "\x80 \x82 \x99 \x9F \x8E"},
      {u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},  // the five undefined bytes
  };
  for (const auto& [texto, bytes] : casos) {
    EXPECT_EQ(ParaAnsi(texto), AnsiString(bytes)) << String(texto);
    EXPECT_EQ(DeAnsi(bytes), String(texto)) << String(texto);
  }
  // The sv literal carries its length, so the zero in the middle belongs to the text; a plain
  // literal would end there.
  EXPECT_EQ(DeAnsi("a\0b"sv), String(u"a\0b"sv));
}

TEST(AnsiString, ExactlyTheCodePagesCharactersSurviveAndTheRestBecomeOneQuestionMark) {
  int sobrevivem = 0;
  for (char32_t c = 1; c <= 0xFFFF; ++c) {
    // Half of a surrogate pair is no character by itself. Pairs and lone halves are tested after
    // the loop.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const String texto(static_cast<char16_t>(c));
    const AnsiString byte = ParaAnsi(texto);
    ASSERT_EQ(byte.Length(), 1) << static_cast<unsigned>(c);
    if (DeAnsi(byte) == texto)
      ++sobrevivem;
    else
      EXPECT_EQ(byte, AnsiString("?")) << static_cast<unsigned>(c);
  }
  // The loop starts at 1, which is why byte 0 is missing from the count.
  EXPECT_EQ(sobrevivem, 255);  // every byte but 0 is a different character

  // Five UTF-16 units give four bytes: a, one mark for the pair, b, and one mark for the lone
  // half.
  EXPECT_EQ(ParaAnsi(u"a\U0001F600b\xD800"), AnsiString("a?b?"));  // a pair is one character
  AnsiString todos;
  for (int b = 0; b < 256; ++b) todos.Append(static_cast<char>(b));
  EXPECT_EQ(ParaAnsi(DeAnsi(todos)), todos);
}

TEST(AnsiString, CarriesBinaryBytes) {
  // The length is given, because a literal alone would stop at its first zero.
  AnsiString bytes("a\0b", 3);
  bytes += AnsiString("\0"sv);
  bytes += 'c';
  EXPECT_EQ(bytes.Length(), 5);
  EXPECT_EQ(bytes.View(), "a\0b\0c"sv);
  // The bytes are a, 0, b, 0, c; starting at 2 skips the zero at 1 and finds the one at 3.
  EXPECT_EQ(bytes.IndexOf('\0', 2), 3);
  EXPECT_EQ(bytes.Split('\0'), (std::vector<AnsiString>{"a", "b", "c"}));
  EXPECT_EQ(AnsiString().SetLength(2), AnsiString("\0\0"sv));
  EXPECT_EQ(AnsiString(nullptr), AnsiString());
  // A string that is the beginning of another comes before it, even if the other only adds a zero.
  EXPECT_LT(AnsiString("a"), AnsiString("a\0"sv));
}

TEST(AnsiString, CaseAndWhiteSpaceAreAsciiOnly) {
  // Header names and media types are ASCII; a Windows-1252 letter is not folded.
  EXPECT_EQ(AnsiString("Content-Type \xC1\xE1").LowerCase(), AnsiString("content-type \xC1\xE1"));
  EXPECT_EQ(AnsiString("image/png \xE1").UpperCase(), AnsiString("IMAGE/PNG \xE1"));
  EXPECT_EQ(AnsiString(" \t\r\n\v\fx y\r\n").Trim(), AnsiString("x y"));
  // The no-break space of Windows-1252 lies outside ASCII, so Trim leaves it.
  EXPECT_EQ(AnsiString("\xA0x\xA0").Trim(), AnsiString("\xA0x\xA0"));
  EXPECT_EQ(AnsiString("  x ").TrimLeft(), AnsiString("x "));
  EXPECT_EQ(AnsiString("  x ").TrimRight(), AnsiString("  x"));
}

TEST(AnsiString, SlicesSearchesAndNumbersFollowStringsRules) {
  const AnsiString linha = "ETag: \"abc\"";
  const NativeInt separador = linha.IndexOf(':');
  EXPECT_EQ(linha.Left(separador), AnsiString("ETag"));
  EXPECT_EQ(linha.Mid(separador + 1).Trim(), AnsiString("\"abc\""));
  EXPECT_EQ(linha.Right(4), AnsiString("abc\""));
  // The range covers positions -3 to 0, and only position 0 exists.
  EXPECT_EQ(linha.Mid(-3, 4), AnsiString("E"));
  EXPECT_EQ(linha.LastIndexOf("b"), 8);
  // A negative start counts from the end: 11 - 2 = 9, and the nearest quote going back from there
  // is at 6.
  EXPECT_EQ(linha.LastIndexOf('"', -2), 6);
  EXPECT_TRUE(linha.StartsWith("ETag") && linha.EndsWith("c\"") && linha.Contains("abc"));
  EXPECT_EQ(AnsiString("a;b;").Split(';'), (std::vector<AnsiString>{"a", "b", ""}));
  EXPECT_EQ(AnsiString("abcd").Remove(1, 2).Insert(1, "X"), AnsiString("aXd"));
  EXPECT_EQ(AnsiString("abcd").Chop(1).Truncate(2), AnsiString("ab"));
  EXPECT_EQ("If-None-Match: " + AnsiString("\"v1\"") + '\n', AnsiString("If-None-Match: \"v1\"\n"));

  bool certo = false;
  // White space around the number is accepted, and the value needs more than 32 bits.
  EXPECT_EQ(AnsiString(" 1234567890123 ").ToInt64(&certo), 1234567890123);
  EXPECT_TRUE(certo);
  // One wrong character refuses the whole text: the result is 0, not 12, and only the flag tells
  // it from a real zero.
  EXPECT_EQ(AnsiString("12x").ToInt(&certo), 0);
  EXPECT_FALSE(certo);
  EXPECT_EQ(AnsiString::Number(-42), AnsiString("-42"));
  EXPECT_EQ(AnsiString::Number(255u, 16), AnsiString("ff"));
}

TEST(AnsiString, PrintsBytesReadablyAndHashesByContent) {
  std::ostringstream saida;
  saida << AnsiString("P\xE1g\"\n");
  // Quotes, control characters and bytes above ASCII appear in hexadecimal.
  EXPECT_EQ(saida.str(), "\"P\\xE1g\\x22\\x0A\"");
  std::unordered_map<AnsiString, int> mapa{{"arquivo", 1}};
  // The key is put together from two pieces, so it is found only if hash and equality look at the
  // content.
  EXPECT_EQ(mapa.at(AnsiString("arq") + "uivo"), 1);
}

}  // namespace
