/*
 * Stores text as UTF-16 units and converts, compares, searches, edits and parses it. Lengths and
 * positions count units, so a character above U+FFFF takes two. Case-insensitive work goes through
 * folded code points, and since folding keeps the length, a position found in a folded copy is
 * also valid in the original text. Number parsing strips ASCII whitespace and the sign first, then
 * reports failure through an optional flag and not by an exception.
 */
#include "platform/core/UnicodeString.h"

#include "platform/core/CadeiasGenericas.h"
#include "platform/core/CaixaUnicode.h"
#include "platform/core/FormatoNumerico.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>

namespace {

// Stands in for malformed UTF-8 on the way in and for lone surrogates on the way out.
constexpr char16_t kSubstituto = 0xFFFD;

bool EhAlto(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool EhBaixo(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The code point at i (a lone surrogate stands for itself); advances i past it.
char32_t LerCodigo(std::u16string_view s, std::size_t& i) {
  const char16_t c = s[i++];
  // Each surrogate carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
  // bounds test comes before s[i] is read, so a high surrogate at the end of the text falls
  // through as itself.
  if (EhAlto(c) && i < s.size() && EhBaixo(s[i])) return 0x10000 + ((c - 0xD800) << 10) + (s[i++] - 0xDC00);
  return c;
}

// The inverse of LerCodigo: returns how many units it wrote, and needs room for two when codigo is
// 0x10000 or more. A lone surrogate passes through unchanged.
std::size_t EscreverUtf16(char32_t codigo, char16_t* destino) {
  if (codigo < 0x10000) {
    destino[0] = static_cast<char16_t>(codigo);
    return 1;
  }
  codigo -= 0x10000;
  destino[0] = static_cast<char16_t>(0xD800 + (codigo >> 10));
  destino[1] = static_cast<char16_t>(0xDC00 + (codigo & 0x3FF));
  return 2;
}

// Each code point replaced by Mapa's answer; the simple mappings keep the UTF-16 length.
template <class Mapa>
std::u16string MapearCodigos(std::u16string_view s, Mapa Mapear) {
  // Sized once, so Mapear must answer each code point with one that takes as many units.
  std::u16string resultado(s.size(), u'\0');
  std::size_t escritos = 0;
  for (std::size_t i = 0; i < s.size();) escritos += EscreverUtf16(Mapear(LerCodigo(s, i)), &resultado[escritos]);
  assert(escritos == s.size());
  return resultado;
}

std::u16string Dobrada(std::u16string_view s) {
  return MapearCodigos(s, DobrarCaixa);
}

// Orders by folded code point, decoding both texts in step without building folded copies.
int CompararDobrado(std::u16string_view a, std::u16string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = DobrarCaixa(LerCodigo(a, i)), y = DobrarCaixa(LerCodigo(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  // One text has run out, so the one with units left is the greater: "ab" against "abc" gives 0 -
  // 1 = -1, and equal texts give 0.
  return (i < a.size()) - (j < b.size());
}

// The Unicode set, used by the Trim methods; number parsing uses the narrower ASCII test below.
bool EhEspaco(char16_t c) {
  return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

template <class C>
bool EhEspacoAscii(C c) {
  return c == C(' ') || (c >= C('\t') && c <= C('\r'));
}

// Length of the UTF-8 sequence a lead byte starts (0: not a lead byte), and the range its
// second byte must lie in (which rules out overlong forms, surrogates and values past U+10FFFF).
struct TInicioUtf8 {
  int Continuacoes;
  unsigned char Menor, Maior;
};

TInicioUtf8 InicioUtf8(unsigned char b) {
  // Starts at C2 because C0 and C1 could only begin overlong forms of ASCII.
  if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF};
  if (b == 0xE0) return {2, 0xA0, 0xBF};
  // Must come before the E1 to EF test, which includes it: a second byte above 0x9F would encode a
  // surrogate.
  if (b == 0xED) return {2, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF};
  if (b == 0xF0) return {3, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF};
  // F4 8F BF BF is U+10FFFF, the last code point, so a higher second byte is refused.
  if (b == 0xF4) return {3, 0x80, 0x8F};
  return {0, 0, 0};
}

// Decodes the sequence at i; a lead byte with a bad or missing continuation is one U+FFFD
// for the bytes read so far (the maximal subpart), and i stops at the offending byte.
char32_t LerUtf8(std::string_view s, std::size_t& i) {
  // The first byte is consumed whatever it is, so a caller's loop advances even on malformed
  // input.
  const auto b = static_cast<unsigned char>(s[i++]);
  const TInicioUtf8 inicio = InicioUtf8(b);
  if (inicio.Continuacoes == 0) return kSubstituto;
  // Keeps the lead byte's payload: the mask is 0x1F, 0x0F or 0x07 for one, two or three
  // continuation bytes.
  char32_t codigo = b & (0x3F >> inicio.Continuacoes);
  unsigned char menor = inicio.Menor, maior = inicio.Maior;
  // The narrowed range applies to the second byte alone; later ones may be anything from 0x80 to
  // 0xBF.
  for (int k = 0; k < inicio.Continuacoes; ++k, menor = 0x80, maior = 0xBF) {
    if (i >= s.size()) return kSubstituto;
    const auto c = static_cast<unsigned char>(s[i]);
    // The offending byte is left for the next call: E2 82 41 gives one U+FFFD, then "A".
    if (c < menor || c > maior) return kSubstituto;
    codigo = (codigo << 6) | (c & 0x3F);
    ++i;
  }
  return codigo;
}

// Writes one to four bytes and returns the position after them; the caller provides the room and
// has already replaced surrogates. U+00E9 becomes C3 A9.
char* EscreverUtf8(char32_t codigo, char* destino) {
  if (codigo < 0x80) {
    *destino++ = static_cast<char>(codigo);
  } else if (codigo < 0x800) {
    *destino++ = static_cast<char>(0xC0 | (codigo >> 6));
    *destino++ = static_cast<char>(0x80 | (codigo & 0x3F));
  } else if (codigo < 0x10000) {
    *destino++ = static_cast<char>(0xE0 | (codigo >> 12));
    *destino++ = static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
    *destino++ = static_cast<char>(0x80 | (codigo & 0x3F));
  } else {
    *destino++ = static_cast<char>(0xF0 | (codigo >> 18));
    *destino++ = static_cast<char>(0x80 | ((codigo >> 12) & 0x3F));
    *destino++ = static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
    *destino++ = static_cast<char>(0x80 | (codigo & 0x3F));
  }
  return destino;
}

// The 99 for a non-digit is above every supported base, so one "digito >= Base" test rejects both
// foreign characters and digits too large for the base.
int ValorDoDigito(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  return 99;
}

// Expects letra in lower case; subtracting 0x20 gives its upper case.
bool TemPrefixo(std::u16string_view t, char16_t letra) {
  return t.size() >= 2 && t[0] == u'0' && (t[1] == letra || t[1] == letra - 0x20);
}

// The base the digits are in, with its prefix removed from t; 0 for an unsupported base.
int BaseEfetiva(std::u16string_view& t, int Base) {
  // The 0x prefix is optional when base 16 is asked for. A 0b prefix counts only when Base is 0,
  // since in base 16 those are ordinary digits.
  if (Base == 16 && TemPrefixo(t, u'x')) t.remove_prefix(2);
  if (Base != 0) return Base >= 2 && Base <= 36 ? Base : 0;
  if (TemPrefixo(t, u'x')) return t.remove_prefix(2), 16;
  if (TemPrefixo(t, u'b')) return t.remove_prefix(2), 2;
  // The leading zero stays in t, where it adds nothing: "017" reads as 15 in base 8. A lone "0" is
  // decimal.
  return t.size() > 1 && t[0] == u'0' ? 8 : 10;
}

// Sign and magnitude of an integer in t; false when malformed or above 2^64 - 1.
bool LerInteiro(std::u16string_view t, int Base, bool& Negativo, std::uint64_t& Magnitude) {
  t = cadeias::Trim(t, true, true, EhEspacoAscii<char16_t>);
  Negativo = !t.empty() && t[0] == u'-';
  // One sign only, and before the prefix: "-0x10" with Base 0 is minus 16, while in "+-5" the
  // second sign fails as a digit.
  if (!t.empty() && (t[0] == u'-' || t[0] == u'+')) t.remove_prefix(1);
  Base = BaseEfetiva(t, Base);
  // Tested after the prefix is gone, so that "0x" alone is malformed.
  if (Base == 0 || t.empty()) return false;
  Magnitude = 0;
  for (char16_t c : t) {
    const int digito = ValorDoDigito(c);
    if (digito >= Base) return false;
    // Divides instead of multiplying, so the test itself cannot overflow. In base 10,
    // 1844674407370955161 may be followed by a 5 but not by a 6.
    if (Magnitude > (std::numeric_limits<std::uint64_t>::max() - digito) / Base) return false;
    Magnitude = Magnitude * Base + digito;
  }
  return true;
}

template <class T>
T InteiroOuZero(std::u16string_view t, int Base, bool* Ok) {
  bool negativo = false;
  std::uint64_t magnitude = 0;
  bool certo = LerInteiro(t, Base, negativo, magnitude);
  const auto limite = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
  // The negative side reaches one further: for a 32-bit int, 2147483648 passes only with a minus
  // sign.
  certo = certo && magnitude <= limite + (negativo ? 1 : 0);
  if (Ok) *Ok = certo;
  if (!certo) return 0;
  // Negated while unsigned, where wrapping is defined, so the lowest value of T needs no special
  // case.
  return negativo ? static_cast<T>(0 - magnitude) : static_cast<T>(magnitude);
}

}  // namespace

// A null pointer gives an empty string.
String::String(const WideChar* Texto) {
  if (Texto) FDados = Texto;
}

// Takes exactly Tamanho units, embedded zeros included; a null pointer or a length of 0 or less
// gives an empty string.
String::String(const WideChar* Texto, NativeInt Tamanho) {
  if (Texto && Tamanho > 0) FDados.assign(Texto, static_cast<std::size_t>(Tamanho));
}

String String::FromUtf8(std::string_view Bytes) {
  // Each byte yields at most one unit (a four-byte sequence yields two).
  std::u16string unidades(Bytes.size(), u'\0');
  std::size_t escritos = 0;
  for (std::size_t i = 0; i < Bytes.size();) {
    const auto b = static_cast<unsigned char>(Bytes[i]);
    if (b < 0x80) {
      unidades[escritos++] = b;
      ++i;
    } else if (const auto c = i + 1 < Bytes.size() ? static_cast<unsigned char>(Bytes[i + 1]) : 0;
               b >= 0xC2 && b <= 0xDF && (c & 0xC0) == 0x80) {  // the accented letters: two bytes
      // C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
      unidades[escritos++] = static_cast<char16_t>(((b & 0x1F) << 6) | (c & 0x3F));
      i += 2;
    } else {
      // Longer sequences and all malformed input, including a two-byte lead at the end of Bytes.
      escritos += EscreverUtf16(LerUtf8(Bytes, i), &unidades[escritos]);
    }
  }
  unidades.resize(escritos);
  return String(std::move(unidades));
}

String String::FromLatin1(std::string_view Bytes) {
  std::u16string unidades(Bytes.size(), u'\0');
  // Latin-1 bytes equal their code points. Without the unsigned cast, a signed char 0xE9 would
  // widen to 0xFFE9.
  for (std::size_t i = 0; i < Bytes.size(); ++i) unidades[i] = static_cast<unsigned char>(Bytes[i]);
  return String(std::move(unidades));
}

std::string String::ToUtf8() const {
  // At most three bytes per unit (a surrogate pair: four for two).
  std::string bytes(FDados.size() * 3, '\0');
  char* destino = bytes.data();
  for (std::size_t i = 0; i < FDados.size();) {
    if (FDados[i] < 0x80) {
      *destino++ = static_cast<char>(FDados[i++]);
      continue;
    }
    char32_t codigo = LerCodigo(FDados, i);
    // LerCodigo has already joined proper pairs, so a value in this range is a lone surrogate,
    // which UTF-8 cannot encode.
    if (codigo >= 0xD800 && codigo <= 0xDFFF) codigo = kSubstituto;
    destino = EscreverUtf8(codigo, destino);
  }
  bytes.resize(static_cast<std::size_t>(destino - bytes.data()));
  return bytes;
}

String String::NumeroComSinal(std::int64_t Valor, int Base) {
  // Negating as unsigned also works for the lowest 64-bit value, whose magnitude 2^63 does not fit
  // the signed type.
  const auto magnitude = Valor < 0 ? 0 - static_cast<std::uint64_t>(Valor) : static_cast<std::uint64_t>(Valor);
  String texto = NumeroSemSinal(magnitude, Base);
  return Valor < 0 ? u'-' + texto : texto;
}

String String::NumeroSemSinal(std::uint64_t Valor, int Base) {
  assert(Base >= 2 && Base <= 36);
  // Enough for the longest case, 64 digits in base 2.
  char digitos[64];
  const auto fim = std::to_chars(digitos, digitos + sizeof digitos, Valor, std::clamp(Base, 2, 36)).ptr;
  return FromLatin1(std::string_view(digitos, static_cast<std::size_t>(fim - digitos)));
}

String String::Number(double Valor, char Formato, int Precisao) {
  return FromLatin1(FormatarReal(Valor, Formato, Precisao));
}

String String::Join(const String& Separator, const TStringDynArray& Values) {
  String resultado;
  for (std::size_t i = 0; i < Values.size(); ++i) {
    // Empty elements keep their separators: "a", "" and "b" joined by "," give "a,,b".
    if (i > 0) resultado.Append(Separator);
    resultado.Append(Values[i]);
  }
  return resultado;
}

int String::ToInt(bool* Ok, int Base) const {
  return InteiroOuZero<int>(FDados, Base, Ok);
}

std::int64_t String::ToInt64(bool* Ok, int Base) const {
  return InteiroOuZero<std::int64_t>(FDados, Base, Ok);
}

double String::ToDouble(bool* Ok) const {
  if (Ok) *Ok = false;
  std::u16string_view t = cadeias::Trim(View(), true, true, EhEspacoAscii<char16_t>);
  // Kept apart from the digits, so it also applies to infinity.
  const double sinal = !t.empty() && t[0] == u'-' ? -1 : 1;
  if (!t.empty() && (t[0] == u'-' || t[0] == u'+')) t.remove_prefix(1);
  const String palavra = String(t).LowerCase();
  if (palavra == u"inf" || palavra == u"nan") {
    if (Ok) *Ok = true;
    return sinal *
           (palavra == u"inf" ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN());
  }
  std::string ascii(t.size(), '\0');
  // A plain cast would let foreign letters pass as digits, as U+0131 would become "1"; 0x7F cannot
  // be part of a number.
  std::transform(t.begin(), t.end(), ascii.begin(),
                 [](char16_t c) { return c < 0x80 ? static_cast<char>(c) : '\x7F'; });
  double valor = 0;
  switch (LerReal(ascii, valor)) {
    case TLeituraReal::Lida:
      if (Ok) *Ok = true;
      return sinal * valor;
    // Too large: the result is a signed infinity, but Ok stays false, unlike for the written word
    // "inf".
    case TLeituraReal::GrandeDemais: return sinal * std::numeric_limits<double>::infinity();
    default: return 0;
  }
}

String String::Left(NativeInt n) const {
  return cadeias::Left(View(), n);
}

String String::Right(NativeInt n) const {
  return cadeias::Right(View(), n);
}

String String::Mid(NativeInt Posicao, NativeInt n) const {
  return cadeias::Mid(View(), Posicao, n);
}

NativeInt String::IndexOf(WideChar c, NativeInt From, TCaseSensitivity cs) const {
  return IndexOf(String(c), From, cs);
}

NativeInt String::IndexOf(const String& s, NativeInt From, TCaseSensitivity cs) const {
  if (cs == CaseSensitive) return cadeias::IndexOf(View(), s.View(), From);
  // Searches folded copies of both texts; the position found is returned as it is.
  return cadeias::IndexOf<char16_t>(Dobrada(FDados), Dobrada(s.FDados), From);
}

NativeInt String::LastIndexOf(WideChar c, NativeInt From, TCaseSensitivity cs) const {
  return LastIndexOf(String(c), From, cs);
}

NativeInt String::LastIndexOf(const String& s, NativeInt From, TCaseSensitivity cs) const {
  if (cs == CaseSensitive) return cadeias::LastIndexOf(View(), s.View(), From);
  return cadeias::LastIndexOf<char16_t>(Dobrada(FDados), Dobrada(s.FDados), From);
}

bool String::StartsWith(const String& s, TCaseSensitivity cs) const {
  // Settles the longer case for both modes, because folding keeps the length; it also keeps the
  // subtraction in EndsWith from wrapping.
  if (s.Length() > Length()) return false;
  if (cs == CaseSensitive) return View().starts_with(s.View());
  return CompararDobrado(View().substr(0, s.FDados.size()), s.FDados) == 0;
}

bool String::StartsWith(WideChar c, TCaseSensitivity cs) const {
  return StartsWith(String(c), cs);
}

bool String::EndsWith(const String& s, TCaseSensitivity cs) const {
  if (s.Length() > Length()) return false;
  if (cs == CaseSensitive) return View().ends_with(s.View());
  return CompararDobrado(View().substr(FDados.size() - s.FDados.size()), s.FDados) == 0;
}

bool String::EndsWith(WideChar c, TCaseSensitivity cs) const {
  return EndsWith(String(c), cs);
}

int String::Compare(const String& Outra, TCaseSensitivity cs) const {
  if (cs == CaseInsensitive) return CompararDobrado(FDados, Outra.FDados);
  // Compares units, not code points, so U+1F600, stored as D83D DE00, sorts before U+FFFD here but
  // after it when case is ignored. The result is reduced to -1, 0 or 1.
  const int ordem = FDados.compare(Outra.FDados);
  return (ordem > 0) - (ordem < 0);
}

String String::UpperCase() const {
  return MapearCodigos(FDados, ParaMaiuscula);
}

String String::LowerCase() const {
  return MapearCodigos(FDados, ParaMinuscula);
}

String String::Trim() const {
  return cadeias::Trim(View(), true, true, EhEspaco);
}

String String::TrimLeft() const {
  return cadeias::Trim(View(), true, false, EhEspaco);
}

String String::TrimRight() const {
  return cadeias::Trim(View(), false, true, EhEspaco);
}

TStringDynArray String::Split(WideChar Separator, TCaseSensitivity cs) const {
  return Split(String(Separator), cs);
}

TStringDynArray String::Split(const String& Separator, TCaseSensitivity cs) const {
  // Left empty when case counts, which spares the copy; palheiro then refers to this string.
  const String onde = cs == CaseSensitive ? String() : String(Dobrada(FDados));
  const String agulha = cs == CaseSensitive ? Separator : String(Dobrada(Separator.FDados));
  const String& palheiro = cs == CaseSensitive ? *this : onde;
  // Separators are located in palheiro, but the pieces are cut from the original text and so keep
  // their case.
  const auto partes =
      cadeias::Split(View(), agulha.Length(), [&](NativeInt From) { return palheiro.IndexOf(agulha, From); });
  return TStringDynArray(partes.begin(), partes.end());
}

String& String::Append(const String& s) {
  FDados.append(s.FDados);
  return *this;
}

String& String::Append(WideChar c) {
  FDados.push_back(c);
  return *this;
}

String& String::Prepend(const String& s) {
  FDados.insert(0, s.FDados);
  return *this;
}

String& String::Insert(NativeInt Posicao, const String& s) {
  cadeias::Insert(FDados, Posicao, s.View());
  return *this;
}

String& String::Remove(NativeInt Posicao, NativeInt n) {
  cadeias::Remove(FDados, Posicao, n);
  return *this;
}

String& String::Replace(const String& Before, const String& After, TCaseSensitivity cs) {
  // An empty Before would not move inicio past a match.
  if (Before.IsEmpty()) return *this;
  String resultado;
  NativeInt inicio = 0;
  // Resumes after each match in the original text, so inserted text is not searched again:
  // replacing "aa" by "b" in "aaa" gives "ba".
  for (NativeInt achado; (achado = IndexOf(Before, inicio, cs)) >= 0; inicio = achado + Before.Length())
    resultado.Append(Mid(inicio, achado - inicio)).Append(After);
  *this = std::move(resultado.Append(Mid(inicio)));
  return *this;
}

String& String::Replace(WideChar Before, WideChar After) {
  std::replace(FDados.begin(), FDados.end(), Before, After);
  return *this;
}

String& String::Chop(NativeInt n) {
  cadeias::Chop(FDados, n);
  return *this;
}

String& String::Truncate(NativeInt n) {
  cadeias::Truncate(FDados, n);
  return *this;
}

String& String::SetLength(NativeInt n) {
  // Growth adds zero units; a negative length empties the string.
  FDados.resize(static_cast<std::size_t>(std::max<NativeInt>(n, 0)));
  return *this;
}

// A positive Largura pads on the left, a negative one on the right. Text already that wide is
// returned whole, not cut.
String String::Preencher(String Texto, int Largura, WideChar Preenchimento) {
  const NativeInt falta = std::abs(Largura) - Texto.Length();
  if (falta <= 0) return Texto;
  if (Largura < 0) return Texto.Append(String(falta, Preenchimento));
  // Zeros go after the minus sign: "-5" padded to 4 becomes "-005".
  const NativeInt onde = Preenchimento == u'0' && Texto.StartsWith(u'-') ? 1 : 0;
  return Texto.Insert(onde, String(falta, Preenchimento));
}

// Arguments go to the distinct numbers in ascending order, not by value: "%7 of %3" with "a" and
// "b" gives "b of a". Repeats of a number get the same argument. The output is never rescanned, so
// a "%1" inside an argument stays as text.
String String::Substituir(std::initializer_list<String> Args) const {
  // A placeholder: '%' and one or two digits. Found: the numbers present, lowest first.
  const auto numero = [this](std::size_t i, std::size_t& fim) -> int {
    fim = i;
    if (FDados[i] != u'%' || i + 1 >= FDados.size() || ValorDoDigito(FDados[i + 1]) > 9) return -1;
    int valor = FDados[i + 1] - u'0';
    fim = i + 2;
    // At most two digits belong to the number: "%123" is placeholder 12 followed by "3".
    if (fim < FDados.size() && ValorDoDigito(FDados[fim]) <= 9) valor = valor * 10 + (FDados[fim++] - u'0');
    return valor;
  };
  bool presente[100] = {};
  // Where there is no placeholder fim equals i, so the step falls back to one unit.
  for (std::size_t i = 0, fim; i < FDados.size(); i = std::max(fim, i + 1))
    if (const int n = numero(i, fim); n >= 0) presente[n] = true;
  const String* argumento[100] = {};
  auto proximo = Args.begin();
  for (int n = 0; n < 100 && proximo != Args.end(); ++n)
    if (presente[n]) argumento[n] = proximo++;
  // Nothing was assigned, for want of arguments or of placeholders.
  if (proximo == Args.begin()) return *this;
  String resultado;
  resultado.Reserve(Length());
  for (std::size_t i = 0, fim; i < FDados.size(); i = std::max(fim, i + 1)) {
    const int n = numero(i, fim);
    // A placeholder left without an argument is copied as it stands.
    if (n >= 0 && argumento[n])
      resultado.Append(*argumento[n]);
    else
      resultado.FDados.append(FDados, i, std::max(fim, i + 1) - i);
  }
  return resultado;
}

std::filesystem::path ParaCaminho(const String& Texto) {
  // Where paths use 16-bit units they are copied one for one; elsewhere the path is given UTF-8.
  if constexpr (sizeof(std::filesystem::path::value_type) == sizeof(char16_t))
    return std::filesystem::path(std::wstring(Texto.begin(), Texto.end()));
  else
    return std::filesystem::path(Texto.ToUtf8());
}

String DeCaminho(const std::filesystem::path& Caminho) {
  const auto& nativo = Caminho.native();
  // Outside a template both branches must compile, hence the casts in the byte branch even where
  // paths are wide.
  if constexpr (sizeof(std::filesystem::path::value_type) == sizeof(char16_t))
    return String(std::u16string(nativo.begin(), nativo.end()));
  else
    return String::FromUtf8(std::string_view(reinterpret_cast<const char*>(nativo.data()), nativo.size()));
}

std::ostream& operator<<(std::ostream& Saida, const String& Texto) {
  return Saida << Texto.ToUtf8();
}

// The quotes make empty text and spaces at the edges visible.
void PrintTo(const String& Texto, std::ostream* Saida) {
  *Saida << '"' << Texto.ToUtf8() << '"';
}
