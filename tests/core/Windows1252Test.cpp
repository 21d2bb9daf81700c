/*
 * Checks the conversion between QString and Windows-1252 bytes in both directions, including the
 * '?' that stands in for characters the code page lacks.
 */
#include "platform/core/Windows1252.h"

#include <gtest/gtest.h>

namespace {

struct TCaso {
  const char16_t* Texto;
  const char* Bytes;
};

TEST(Windows1252, ConvertsBothWaysAndReplacesWhatTheCodePageLacks) {
  const TCaso casos[] = {
      {u"Marwen Glade", "Marwen Glade"},
      {u"Experiência", "Experi\xEAncia"},
      {u"P\u00E1gina2", "P\xE1gina2"},
      {u"\u20AC \u2122 \u0178", "\x80 \x99 \x9F"},
  };
  for (const auto& c : casos) {
    const QString texto = QString::fromUtf16(c.Texto);
    EXPECT_EQ(ParaAnsi(texto), QByteArray(c.Bytes)) << texto.toStdString();
    EXPECT_EQ(DeAnsi(QByteArray(c.Bytes)), texto) << texto.toStdString();
  }
  EXPECT_EQ(ParaAnsi(QString::fromUtf16(u"\u0416 \u4E2D")), QByteArray("? ?"));
  EXPECT_EQ(ParaAnsi(QString::fromUtf16(u"a\U0001F600b")), QByteArray("a?b"));  // one '?' per character
}

TEST(Windows1252, EveryByteSurvivesARoundTrip) {
  QByteArray todos;
  // The counter is an int because an 8-bit one could not reach 256. Byte 0 is left out, but the
  // values Windows-1252 leaves undefined, such as 0x81, are included.
  for (int b = 1; b < 256; ++b) todos.append(static_cast<char>(b));
  EXPECT_EQ(ParaAnsi(DeAnsi(todos)), todos);
}

}  // namespace
