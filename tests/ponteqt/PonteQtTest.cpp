// The bridge between our strings and Qt's, and the promise that moving a call from QString to
// String keeps its result: each operation against Qt's own on the same inputs.
#include "platform/core/AnsiStrings.h"
#include "platform/core/CaixaUnicode.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace std::literals;

// The parameter type does the work: passing a QString compiles only through the implicit
// conversion, as in a real call between layers. ComoQString does the same the other way.
String ComoString(const String& s) {
  return s;
}
QString ComoQString(const QString& s) {
  return s;
}

TEST(PonteQt, ConvertEveryUnitAndByteBothWays) {
  // Covers what a conversion could lose: a NUL in the middle, an accent, a surrogate pair and a
  // lone surrogate, which is not valid UTF-16 but must survive. The sv suffix keeps the length; a
  // plain pointer would end at the NUL.
  constexpr std::u16string_view unidades = u"a\0Página \U0001F600 \xD800!"sv;
  const QString qt = QString::fromUtf16(unidades.data(), static_cast<qsizetype>(unidades.size()));
  const String nosso = qt;
  EXPECT_EQ(nosso.View(), unidades);
  EXPECT_EQ(QString(nosso), qt);
  EXPECT_EQ(ComoString(qt), nosso);  // arguments cross in both directions while layers move
  EXPECT_EQ(ComoQString(nosso), qt);

  // The explicit length is needed because the constructor would otherwise stop at the NUL and keep
  // one byte of three.
  const QByteArray bytes("a\0\xE1", 3);
  const AnsiString ansi = bytes;
  EXPECT_EQ(ansi.View(), "a\0\xE1"sv);
  EXPECT_EQ(QByteArray(ansi), bytes);
}

// Each operand order is tried because a mixed comparison may choose a different overload, or
// become ambiguous, when the sides are swapped.
TEST(PonteQt, OurStringsAndQtsCompareEitherWayRound) {
  const QString qt = QStringLiteral("Página");
  EXPECT_TRUE(String(u"Página") == qt);
  EXPECT_TRUE(qt == String(u"Página"));
  EXPECT_FALSE(String(u"Pagina") == qt);
  EXPECT_TRUE(String(u"x") != qt);
  const QByteArray bytes("a\0b", 3);
  EXPECT_TRUE(AnsiString("a\0b", 3) == bytes);
  EXPECT_TRUE(bytes == AnsiString("a\0b", 3));
  // A comparison that stopped at the NUL would call these two equal.
  EXPECT_FALSE(AnsiString("a") == bytes);
  EXPECT_EQ(DeAnsi(QByteArray("\x80")), String(u"\u20AC"));
}

TEST(PonteQt, NumbersReadAndFormatAsQtDoes) {
  const char* inteiros[] = {" 12",
                            "12 ",
                            "+12",
                            "-12",
                            "0x1f",
                            "1f",
                            "1e3",
                            "",
                            "-",
                            " ",
                            "012",
                            "0b11",
                            "+-1",
                            "2147483647",
                            "2147483648",
                            "-2147483648",
                            "-2147483649",
                            "9223372036854775807",
                            "9223372036854775808",
                            "-9223372036854775808",
                            "\t7\n",
                            "1 2",
                            "00",
                            "0x",
                            "-0x10",
                            "zz"};
  for (const char* texto : inteiros) {
    const QString q = QString::fromUtf8(texto);
    // Base 0 takes the base from the prefix, so "0x1f" is 31 and "012" is 10. Base 36 also accepts
    // letters as digits: "zz" is 35 * 36 + 35 = 1295.
    for (int base : {10, 16, 0, 36}) {
      bool ok1 = false, ok2 = false;
      EXPECT_EQ(String(q).ToInt(&ok1, base), q.toInt(&ok2, base)) << texto << " base " << base;
      EXPECT_EQ(ok1, ok2) << texto << " base " << base;
      // The 64-bit call overwrites both flags, so they are compared after each pair of calls.
      // "2147483648" shows the difference: too large for ToInt, valid for ToInt64.
      EXPECT_EQ(String(q).ToInt64(&ok1, base), q.toLongLong(&ok2, base)) << texto << " base " << base;
      EXPECT_EQ(ok1, ok2) << texto << " base " << base;
    }
  }
  const char* decimais[] = {" 1.5 ",    "1e3",
                            ".5",       "5.",
                            "inf",      "-inf",
                            "+inf",     "nan",
                            "+1.5",     "1e400",
                            "-1e400",   "1e-400",
                            "1,5",      "0x10",
                            "1e",       "",
                            "INF",      "Infinity",
                            "-0",       "4.9e-324",
                            "1e-310",   "1.7976931348623157e308",
                            "12.34567", "1e+5",
                            "e5"};
  for (const char* texto : decimais) {
    const QString q = QString::fromUtf8(texto);
    bool ok1 = false, ok2 = false;
    const double nosso = String(q).ToDouble(&ok1), deles = q.toDouble(&ok2);
    // NaN differs from itself and needs its own test. Since -0.0 == 0.0, the sign of a zero is not
    // checked here.
    EXPECT_TRUE(nosso == deles || (std::isnan(nosso) && std::isnan(deles))) << texto;
    EXPECT_EQ(ok1, ok2) << texto;
  }
  const double numeros[] = {
      0.1,      1e20,      1e-5, 123456789012345678.0, -0.0, 1e15, 1e16, 3.14159, 100, 1.5e-7, -2.5, 0.5, 1e300, 5e-324,
      INFINITY, -INFINITY, NAN};
  for (double d : numeros) {
    for (char formato : {'g', 'G', 'e', 'E', 'f'})
      for (int precisao : {0, 2, 6, 15, 17})
        EXPECT_EQ(String::Number(d, formato, precisao), String(QString::number(d, formato, precisao)))
            << d << ' ' << formato << precisao;
  }
  // INT64_MIN has no positive counterpart in 64 bits, so a conversion that simply negates the
  // number would overflow on it.
  for (std::int64_t n : {std::int64_t(0), std::int64_t(-255), std::int64_t(1) << 62, INT64_MIN, INT64_MAX})
    for (int base : {2, 8, 10, 16, 36}) EXPECT_EQ(String::Number(n, base), String(QString::number(n, base)));
}

TEST(PonteQt, ArgSlicesSearchesAndSplitsAsQtDoes) {
  // Qt complains of a template without placeholders; so much is expected here.
  const QtMessageHandler anterior = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  const char* modelos[] = {"%1", "%2 de %1, %2", "%1%2", "%10 %1 %9", "%100%", "sem", "%1 e %3", "100%", "%0 %1"};
  for (const char* modelo : modelos) {
    const QString q = QString::fromUtf8(modelo);
    // One argument replaces every occurrence of the lowest-numbered placeholder: "%2 de %1, %2"
    // becomes "%2 de x, %2".
    EXPECT_EQ(String(q).Arg(u"x"), String(q.arg(QStringLiteral("x")))) << modelo;
    // Qt's several-argument form reads up to three digits after '%'; ours reads two, as its
    // one-argument form does.
    if (q.contains(QStringLiteral("%100"))) continue;
    // The first value looks like a placeholder itself. It must be inserted as plain text and not
    // be replaced in turn, so "%1%2" gives "%1y".
    EXPECT_EQ(String(q).Arg(u"%1", u"y"), String(q.arg(QStringLiteral("%1"), QStringLiteral("y")))) << modelo;
    EXPECT_EQ(String(q).Arg(-42, 6, 16, u'0'), String(q.arg(-42, 6, 16, QLatin1Char('0')))) << modelo;
    // A negative width aligns to the left: 7 becomes "7" followed by two spaces.
    EXPECT_EQ(String(q).Arg(7, -3), String(q.arg(7, -3))) << modelo;
  }
  qInstallMessageHandler(anterior);

  // Starts within the string; past either end ours are clamped, and Qt's answer depends on the
  // overload.
  const QString q = QStringLiteral("abcabc");
  const String s = q;
  // Covers each start in a string of six characters, counted from either end. A negative start for
  // the searches counts back from the end: with i = -2, IndexOf begins at 4 and finds the second
  // "bc" there.
  for (NativeInt i = -6; i <= 6; ++i) {
    EXPECT_EQ(s.Left(i), String(q.left(i))) << i;
    EXPECT_EQ(s.Right(i), String(q.right(i))) << i;
    EXPECT_EQ(s.IndexOf(u"bc", i), q.indexOf(QStringLiteral("bc"), i)) << i;
    EXPECT_EQ(s.IndexOf(u'a', i), q.indexOf(QLatin1Char('a'), i)) << i;
    EXPECT_EQ(s.LastIndexOf(u"bc", i), q.lastIndexOf(QStringLiteral("bc"), i)) << i;
    EXPECT_EQ(s.LastIndexOf(u'c', i), q.lastIndexOf(QLatin1Char('c'), i)) << i;
    // A negative n takes the rest of the string, and lengths up to 8 reach past its end.
    for (NativeInt n = -2; n <= 8; ++n) EXPECT_EQ(s.Mid(i, n), String(q.mid(i, n))) << i << ',' << n;
    // Remove works on a temporary copy, so s and q stay the same for the next round.
    EXPECT_EQ(String(s).Remove(i, 2), String(QString(q).remove(i, 2))) << i;
  }
  EXPECT_EQ(s.LastIndexOf(u"bc"), q.lastIndexOf(QStringLiteral("bc")));

  // Empty parts are kept: "a,,b," gives four parts, the second and last of them empty, and an
  // empty text gives one empty part.
  for (const char* texto : {"a,,b,", "", ",", "abc", ",a"}) {
    const QStringList deles = QString::fromUtf8(texto).split(QLatin1Char(','));
    const TStringDynArray nossos = String(QString::fromUtf8(texto)).Split(u',');
    // Stops the test on a difference in size, because the loop below indexes nossos by Qt's count.
    ASSERT_EQ(nossos.size(), static_cast<std::size_t>(deles.size())) << texto;
    for (qsizetype i = 0; i < deles.size(); ++i) EXPECT_EQ(nossos[i], String(deles[i])) << texto;
  }
}

TEST(PonteQt, CaseWhiteSpaceAndUtf8AgreeWithQtOnEveryCodePoint) {
  // Qt's tables may be of an older Unicode than ours; code points it does not know yet are
  // left out (they have no case and are not spaces there). Where a letter's full mapping is
  // longer than one character, Qt leaves the letter as it is; we (and Windows) give the
  // one-to-one mapping: İ (U+0130) lower-cases to 'i', ᾀ (U+1F80) upper-cases to ᾈ.
  std::vector<unsigned> esperados = {0x130};
  for (unsigned inicio : {0x1F80u, 0x1F90u, 0x1FA0u})
    for (unsigned c = inicio; c < inicio + 8; ++c) esperados.push_back(c);
  esperados.insert(esperados.end(), {0x1FB3, 0x1FC3, 0x1FF3});
  std::vector<unsigned> diferentes;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    // Surrogates are skipped because they are not characters by themselves and have no UTF-8 form.
    if ((c >= 0xD800 && c <= 0xDFFF) || QChar::unicodeVersion(c) == QChar::Unicode_Unassigned) continue;
    const QString q = c < 0x10000 ? QString(QChar(static_cast<char16_t>(c))) : QString::fromUcs4(&c, 1);
    // A string of one character is empty after Trim exactly when that character counts as white
    // space, which lets the test ask Trim the same question as QChar::isSpace. Differences are
    // collected rather than reported one by one, so a failure shows the whole list at once.
    if (ParaMaiuscula(c) != QChar::toUpper(c) || ParaMinuscula(c) != QChar::toLower(c) ||
        DobrarCaixa(c) != QChar::toCaseFolded(c) || String(q).Trim().IsEmpty() != QChar::isSpace(c) ||
        String(q).ToUtf8() != q.toUtf8().toStdString())
      diferentes.push_back(static_cast<unsigned>(c));
  }
  EXPECT_EQ(diferentes, esperados);
  const QString frase = QStringLiteral("Página2 ÇÃO ſ ẞ Σ ǅ");
  // Equal to frase but for case. Lower-casing alone would not show it, since ſ is already a
  // lower-case letter; it matches s only through case folding.
  const QString outra = QStringLiteral("PÁGINA2 ção s ß σ ǆ");
  EXPECT_EQ(String(frase).Compare(outra, CaseInsensitive), frase.compare(outra, Qt::CaseInsensitive));
  EXPECT_EQ(String(frase).LowerCase(), String(frase.toLower()));
  EXPECT_EQ(String(frase).Trim(), String(frase.trimmed()));
}

}  // namespace
