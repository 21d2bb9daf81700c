/*
 * Implements the narrow string and its conversions to and from the UTF-16 String. The code page
 * tables are built at compile time from one list of 32 characters, so both directions of the
 * conversion agree. Searching, cutting and splitting pass a view of the bytes to the shared
 * templates in cadeias, which hold the clamping rules, while the editing methods change the bytes
 * in place and return the string itself for chaining. Numbers are parsed by widening the bytes to
 * a String first.
 */
#include "platform/core/AnsiStrings.h"

#include "platform/core/CadeiasGenericas.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <utility>

namespace {

// Unicode code points of bytes 0x80..0x9F; the bytes Windows-1252 leaves undefined map to the
// C1 control of the same number, as the Windows conversion does.
constexpr std::array<char16_t, 32> kAlto = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                            0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Every byte's character, and the byte of every character below U+0100 ('?' where the code page
// puts another character at that byte): one look-up per unit for nearly all text.
constexpr auto kCaractere = [] {
  std::array<char16_t, 256> tabela{};
  for (std::size_t b = 0; b < tabela.size(); ++b)
    tabela[b] = b >= 0x80 && b <= 0x9F ? kAlto[b - 0x80] : static_cast<char16_t>(b);
  return tabela;
}();

constexpr auto kByteBaixo = [] {
  std::array<char, 256> tabela{};
  // Characters that no byte maps to keep this '?': U+0080 does, since byte 0x80 is U+20AC, while
  // U+0081 comes back as byte 0x81.
  tabela.fill('?');
  for (std::size_t b = 0; b < kCaractere.size(); ++b)
    if (kCaractere[b] < 0x100) tabela[kCaractere[b]] = static_cast<char>(b);
  return tabela;
}();

// The characters above U+00FF that the code page has, with their bytes, in character order.
constexpr auto kByteAlto = [] {
  // The size must equal the entries of kAlto at or above 0x100: 32 less the five C1 controls. The
  // sort below is what lets ByteAltoDe search by halves.
  std::array<std::pair<char16_t, unsigned char>, 27> pares{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < kAlto.size(); ++i)
    if (kAlto[i] >= 0x100) pares[n++] = {kAlto[i], static_cast<unsigned char>(0x80 + i)};
  std::sort(pares.begin(), pares.end());
  return pares;
}();

char ByteAltoDe(char16_t c) {
  // Paired with byte 0, the key sorts before the real pair of the same character, so the search
  // lands on that pair: U+20AC finds byte 0x80.
  const auto par = std::lower_bound(kByteAlto.begin(), kByteAlto.end(), std::pair<char16_t, unsigned char>(c, 0));
  return par != kByteAlto.end() && par->first == c ? static_cast<char>(par->second) : '?';
}

bool EhAlto(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool EhBaixo(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

bool EhEspacoAscii(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

template <class Mapa>
AnsiString MapearBytes(std::string_view s, Mapa Mapear) {
  std::string resultado(s);
  for (char& c : resultado) c = Mapear(c);
  return AnsiString(std::move(resultado));
}

}  // namespace

AnsiString::AnsiString(const char* Bytes) {
  // A std::string may not be assigned a null pointer, so null leaves the string empty.
  if (Bytes) FDados = Bytes;
}

AnsiString::AnsiString(const char* Bytes, NativeInt Tamanho) {
  // The explicit length keeps NUL bytes inside the data.
  if (Bytes && Tamanho > 0) FDados.assign(Bytes, static_cast<std::size_t>(Tamanho));
}

std::int64_t AnsiString::ToInt64(bool* Ok, int Base) const {
  return String::FromLatin1(FDados).ToInt64(Ok, Base);
}

int AnsiString::ToInt(bool* Ok, int Base) const {
  return String::FromLatin1(FDados).ToInt(Ok, Base);
}

AnsiString AnsiString::Left(NativeInt n) const {
  return cadeias::Left(View(), n);
}

AnsiString AnsiString::Right(NativeInt n) const {
  return cadeias::Right(View(), n);
}

AnsiString AnsiString::Mid(NativeInt Posicao, NativeInt n) const {
  // A negative position uses up part of the count: Mid(-1, 3) of "hello" is "he".
  return cadeias::Mid(View(), Posicao, n);
}

NativeInt AnsiString::IndexOf(char c, NativeInt From) const {
  return IndexOf(std::string_view(&c, 1), From);
}

NativeInt AnsiString::IndexOf(std::string_view s, NativeInt From) const {
  return cadeias::IndexOf(View(), s, From);
}

NativeInt AnsiString::LastIndexOf(char c, NativeInt From) const {
  return LastIndexOf(std::string_view(&c, 1), From);
}

NativeInt AnsiString::LastIndexOf(std::string_view s, NativeInt From) const {
  // With the default start of -1, "ab" in "abab" starts from min(3, 2) = 2 and is found at 2.
  return cadeias::LastIndexOf(View(), s, From);
}

AnsiString AnsiString::UpperCase() const {
  return MapearBytes(FDados, [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; });
}

AnsiString AnsiString::LowerCase() const {
  return MapearBytes(FDados, [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; });
}

AnsiString AnsiString::Trim() const {
  return cadeias::Trim(View(), true, true, EhEspacoAscii);
}

AnsiString AnsiString::TrimLeft() const {
  return cadeias::Trim(View(), true, false, EhEspacoAscii);
}

AnsiString AnsiString::TrimRight() const {
  return cadeias::Trim(View(), false, true, EhEspacoAscii);
}

std::vector<AnsiString> AnsiString::Split(char Separator) const {
  // The rest after the last separator is a part even when empty: "a;" split at ';' gives "a" and
  // "", and an empty string gives one empty part.
  const auto partes = cadeias::Split(View(), 1, [&](NativeInt From) { return IndexOf(Separator, From); });
  return std::vector<AnsiString>(partes.begin(), partes.end());
}

AnsiString& AnsiString::Insert(NativeInt Posicao, std::string_view s) {
  cadeias::Insert(FDados, Posicao, s);
  return *this;
}

AnsiString& AnsiString::Remove(NativeInt Posicao, NativeInt n) {
  cadeias::Remove(FDados, Posicao, n);
  return *this;
}

AnsiString& AnsiString::Chop(NativeInt n) {
  cadeias::Chop(FDados, n);
  return *this;
}

AnsiString& AnsiString::Truncate(NativeInt n) {
  cadeias::Truncate(FDados, n);
  return *this;
}

AnsiString& AnsiString::SetLength(NativeInt n) {
  // Negative lengths become 0 before the cast, which would otherwise turn them into a huge size.
  FDados.resize(static_cast<std::size_t>(std::max<NativeInt>(n, 0)));
  return *this;
}

AnsiString ParaAnsi(const String& Texto) {
  const std::u16string_view unidades = Texto.View();
  AnsiString bytes;
  // Each unit yields at most one byte, so this length is enough; Truncate drops what surrogate
  // pairs leave over.
  bytes.SetLength(Texto.Length());
  char* destino = bytes.Data();
  NativeInt escritos = 0;
  for (std::size_t i = 0; i < unidades.size(); ++i) {
    const char16_t c = unidades[i];
    if (c < 0x100) {
      destino[escritos++] = kByteBaixo[c];
      continue;
    }
    // Skips the low half of a pair; c still holds the high half, which the table lacks, so the
    // pair gives one '?'. A lone surrogate gives one too.
    if (EhAlto(c) && i + 1 < unidades.size() && EhBaixo(unidades[i + 1])) ++i;
    destino[escritos++] = ByteAltoDe(c);
  }
  bytes.Truncate(escritos);
  return bytes;
}

String DeAnsi(std::string_view Bytes) {
  String texto;
  texto.SetLength(static_cast<NativeInt>(Bytes.size()));
  char16_t* destino = texto.Data();
  // Without the unsigned cast, bytes from 0x80 up could become negative indexes where char is
  // signed.
  for (std::size_t i = 0; i < Bytes.size(); ++i) destino[i] = kCaractere[static_cast<unsigned char>(Bytes[i])];
  return texto;
}

std::ostream& operator<<(std::ostream& Saida, const AnsiString& Bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  Saida << '"';
  for (char c : Bytes) {
    const auto b = static_cast<unsigned char>(c);
    // Quotes and backslashes are escaped as well, so the closing quote stays unambiguous: a quote
    // prints as \x22.
    if (b >= 0x20 && b < 0x7F && c != '"' && c != '\\')
      Saida << c;
    else
      Saida << "\\x" << kHex[b >> 4] << kHex[b & 0xF];
  }
  return Saida << '"';
}

void PrintTo(const AnsiString& Bytes, std::ostream* Saida) {
  *Saida << Bytes;
}
