#include "platform/core/Windows1252.h"

#include <array>

namespace {

// Unicode code points of bytes 0x80..0x9F; the bytes Windows-1252 leaves undefined map to the
// C1 control of the same number, as the Windows conversion does.
constexpr std::array<char16_t, 32> kAlto = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t CaractereDe(unsigned char byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kAlto[byte - 0x80];
  return byte;
}

char ByteDe(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kAlto.size(); ++i)
    if (kAlto[i] == c) return static_cast<char>(0x80 + i);
  return '?';
}

}  // namespace

QByteArray ParaAnsi(const QString& texto) {
  QByteArray resultado(texto.size(), Qt::Uninitialized);
  char* destino = resultado.data();
  qsizetype escritos = 0;
  for (qsizetype i = 0; i < texto.size(); ++i) {
    const QChar c = texto.at(i);
    // A surrogate pair is one character the code page lacks: one '?'.
    if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate()) ++i;
    destino[escritos++] = ByteDe(c.unicode());
  }
  resultado.truncate(escritos);
  return resultado;
}

QString DeAnsi(const char* bytes, qsizetype tamanho) {
  QString resultado(tamanho, Qt::Uninitialized);
  QChar* destino = resultado.data();
  for (qsizetype i = 0; i < tamanho; ++i)
    destino[i] = QChar(CaractereDe(static_cast<unsigned char>(bytes[i])));
  return resultado;
}

QString DeAnsi(const QByteArray& bytes) {
  return DeAnsi(bytes.constData(), bytes.size());
}
