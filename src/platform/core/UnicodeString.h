// The wide string: UTF-16 code units, a value type (copies are independent). Positions and
// lengths count code units from 0; a search that finds nothing answers -1. Case-insensitive
// operations compare the Unicode simple case folding of whole code points.
#pragma once

#include <algorithm>
#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

using NativeInt = std::ptrdiff_t;
using WideChar = char16_t;

enum TCaseSensitivity { CaseSensitive, CaseInsensitive };

// Integer types that format as numbers: not bool, not the character types.
template <class T>
concept Inteiro = std::integral<T> && !std::same_as<T, bool> && !std::same_as<T, char> && !std::same_as<T, wchar_t> &&
                  !std::same_as<T, char8_t> && !std::same_as<T, char16_t> && !std::same_as<T, char32_t>;

class String;
using TStringDynArray = std::vector<String>;

// The shape of a string of the layers that still speak Qt (QString, QStringView): it hands out
// its UTF-16 units. Only for the bridge below, which goes with it.
template <class Q>
concept UnidadesUtf16 = !std::same_as<Q, String> && requires(const Q& q) {
  { q.utf16() } -> std::convertible_to<const void*>;
  { q.size() } -> std::integral;
}
&&sizeof(*std::declval<const Q&>().utf16()) == sizeof(WideChar);

class String {
public:
  String() = default;
  String(const WideChar* Texto);  // NUL-terminated; null is the empty string
  String(const WideChar* Texto, NativeInt Tamanho);
  String(std::u16string_view Texto) : FDados(Texto) {}
  String(std::u16string Texto) : FDados(std::move(Texto)) {}
  explicit String(WideChar c) : FDados(1, c) {}
  String(NativeInt Quantos, WideChar c) : FDados(static_cast<std::size_t>(std::max<NativeInt>(Quantos, 0)), c) {}

  // Ill-formed UTF-8 decodes each maximal invalid subpart to U+FFFD.
  static String FromUtf8(std::string_view Bytes);
  // Each byte is the code point of the same number.
  static String FromLatin1(std::string_view Bytes);
  // Base 2..36, lower-case digits, '-' before negative values.
  template <Inteiro T>
  static String Number(T Valor, int Base = 10) {
    if constexpr (std::is_signed_v<T>)
      return NumeroComSinal(Valor, Base);
    else
      return NumeroSemSinal(Valor, Base);
  }
  // As printf in the C locale, except that exact ties round away from zero (FormatarReal).
  static String Number(double Valor, char Formato = 'g', int Precisao = 6);
  // The values with Separator between each two.
  static String Join(const String& Separator, const TStringDynArray& Values);

  // Lone surrogates encode as U+FFFD.
  std::string ToUtf8() const;
  // Leading and trailing ASCII white space allowed, then an optional sign and digits of Base
  // (2..36; 16 also takes a "0x" prefix; 0 picks the base from a "0x", "0b" or "0" prefix).
  // Out of range or malformed: 0 and *Ok false.
  int ToInt(bool* Ok = nullptr, int Base = 10) const;
  std::int64_t ToInt64(bool* Ok = nullptr, int Base = 10) const;
  // Decimal notation with an optional exponent, "inf" and "nan" in any case; ASCII white space
  // around it. An overflow gives an infinity, an underflow 0, each with *Ok false.
  double ToDouble(bool* Ok = nullptr) const;

  NativeInt Length() const { return static_cast<NativeInt>(FDados.size()); }
  bool IsEmpty() const { return FDados.empty(); }
  const WideChar* c_str() const { return FDados.c_str(); }
  const WideChar* Data() const { return FDados.data(); }
  WideChar* Data() { return FDados.data(); }
  std::u16string_view View() const { return FDados; }
  WideChar operator[](NativeInt i) const { return FDados[static_cast<std::size_t>(i)]; }
  WideChar& operator[](NativeInt i) { return FDados[static_cast<std::size_t>(i)]; }
  WideChar Front() const { return FDados.front(); }
  WideChar Back() const { return FDados.back(); }
  auto begin() const { return FDados.begin(); }
  auto end() const { return FDados.end(); }
  auto begin() { return FDados.begin(); }
  auto end() { return FDados.end(); }

  // Out-of-range positions and counts are clamped to the string; a negative count takes all
  // there is.
  String Left(NativeInt n) const;
  String Right(NativeInt n) const;
  String Mid(NativeInt Posicao, NativeInt n = -1) const;

  // From: where the search starts (negative: counted from the end); LastIndexOf searches
  // backwards from From (-1: the last unit).
  NativeInt IndexOf(WideChar c, NativeInt From = 0, TCaseSensitivity cs = CaseSensitive) const;
  NativeInt IndexOf(const String& s, NativeInt From = 0, TCaseSensitivity cs = CaseSensitive) const;
  NativeInt LastIndexOf(WideChar c, NativeInt From = -1, TCaseSensitivity cs = CaseSensitive) const;
  NativeInt LastIndexOf(const String& s, NativeInt From = -1, TCaseSensitivity cs = CaseSensitive) const;
  bool Contains(WideChar c, TCaseSensitivity cs = CaseSensitive) const { return IndexOf(c, 0, cs) >= 0; }
  bool Contains(const String& s, TCaseSensitivity cs = CaseSensitive) const { return IndexOf(s, 0, cs) >= 0; }
  bool StartsWith(const String& s, TCaseSensitivity cs = CaseSensitive) const;
  bool StartsWith(WideChar c, TCaseSensitivity cs = CaseSensitive) const;
  bool EndsWith(const String& s, TCaseSensitivity cs = CaseSensitive) const;
  bool EndsWith(WideChar c, TCaseSensitivity cs = CaseSensitive) const;

  // <0, 0 or >0. Case-sensitive: by code unit, as the operators order; case-insensitive: by
  // folded code point.
  int Compare(const String& Outra, TCaseSensitivity cs = CaseSensitive) const;

  String UpperCase() const;
  String LowerCase() const;
  // Without the white space (Unicode separators and the controls \t \n \v \f \r U+0085) at
  // both ends, at the start or at the end.
  String Trim() const;
  String TrimLeft() const;
  String TrimRight() const;
  // The parts between the separators, empty ones included: "a,,b" gives "a", "", "b"; the empty
  // string gives one empty part.
  TStringDynArray Split(WideChar Separator, TCaseSensitivity cs = CaseSensitive) const;
  TStringDynArray Split(const String& Separator, TCaseSensitivity cs = CaseSensitive) const;

  // Placeholders are %1..%99. The arguments replace the lowest-numbered placeholders present,
  // every occurrence, in one pass: the first argument the lowest number, and so on (text that an
  // argument brings in is not searched again). With no placeholder the string stays as it is.
  template <class... Ts>
  requires(sizeof...(Ts) > 0 && (std::is_convertible_v<const Ts&, String> && ...)) String Arg(const Ts&... Args)
  const { return Substituir({String(Args)...}); }
  // The number in Base; FieldWidth > 0 pads on the left, < 0 on the right, with Fill ('0'
  // padding goes after the sign).
  template <Inteiro T>
  String Arg(T Valor, int FieldWidth = 0, int Base = 10, WideChar Fill = u' ') const {
    return Substituir({Preencher(Number(Valor, Base), FieldWidth, Fill)});
  }

  String& Append(const String& s);
  String& Append(WideChar c);
  String& Prepend(const String& s);
  String& Insert(NativeInt Posicao, const String& s);
  String& Remove(NativeInt Posicao, NativeInt n);  // negative Posicao: counted from the end
  // Every occurrence, left to right; an empty Before replaces nothing.
  String& Replace(const String& Before, const String& After, TCaseSensitivity cs = CaseSensitive);
  String& Replace(WideChar Before, WideChar After);
  // Drops the last n units / keeps the first n.
  String& Chop(NativeInt n);
  String& Truncate(NativeInt n);
  // New units are NUL.
  String& SetLength(NativeInt n);
  void Reserve(NativeInt n) { FDados.reserve(static_cast<std::size_t>(std::max<NativeInt>(n, 0))); }
  void Clear() { FDados.clear(); }

  String& operator+=(const String& s) { return Append(s); }
  template <std::same_as<WideChar> C>
  String& operator+=(C c) {
    return Append(c);
  }

  friend String operator+(String a, const String& b) { return std::move(a.Append(b)); }
  template <std::same_as<WideChar> C>
  friend String operator+(String a, C c) {
    return std::move(a.Append(c));
  }
  template <std::same_as<WideChar> C>
  friend String operator+(C c, const String& b) {
    return std::move(String(c).Append(b));
  }

  friend bool operator==(const String& a, const String& b) { return a.FDados == b.FDados; }
  friend std::strong_ordering operator<=>(const String& a, const String& b) { return a.FDados <=> b.FDados; }
  // Literals compare without building a string.
  template <std::size_t N>
  friend bool operator==(const String& a, const WideChar (&b)[N]) {
    const std::u16string_view literal(b, N);
    return a.View() == literal.substr(0, literal.find(u'\0'));
  }

  // Bridge for the layers that still speak Qt, both ways, without Qt's headers: a string type
  // that hands out its UTF-16 units (QString, QStringView) converts to String, and String to one
  // that is built from them (QString). It goes once the last of those layers has moved over.
  template <UnidadesUtf16 Q>
  String(const Q& q) : FDados(reinterpret_cast<const WideChar*>(q.utf16()), static_cast<std::size_t>(q.size())) {}
  template <class Q>
  requires requires(const WideChar* p, NativeInt n) {
    { Q::fromUtf16(p, n) } -> std::same_as<Q>;
  }
  operator Q() const { return Q::fromUtf16(FDados.data(), Length()); }
  // Such a string and a String compare (either way round) by their units.
  template <UnidadesUtf16 Q>
  friend bool operator==(const String& a, const Q& b) {
    return a.View() ==
           std::u16string_view(reinterpret_cast<const WideChar*>(b.utf16()), static_cast<std::size_t>(b.size()));
  }

private:
  static String NumeroComSinal(std::int64_t Valor, int Base);
  static String NumeroSemSinal(std::uint64_t Valor, int Base);
  static String Preencher(String Texto, int Largura, WideChar Preenchimento);
  String Substituir(std::initializer_list<String> Args) const;

  std::u16string FDados;
};

// Paths in the platform's own form: UTF-16 where the file system speaks it, UTF-8 elsewhere (a
// name that is not UTF-8 reads with U+FFFD in place of its bad bytes).
std::filesystem::path ParaCaminho(const String& Texto);
String DeCaminho(const std::filesystem::path& Caminho);

// UTF-8, for streams and for GoogleTest's messages.
std::ostream& operator<<(std::ostream& Saida, const String& Texto);
void PrintTo(const String& Texto, std::ostream* Saida);

template <>
struct std::hash<String> {
  std::size_t operator()(const String& s) const noexcept { return std::hash<std::u16string_view>()(s.View()); }
};
