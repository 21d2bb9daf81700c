// Variant: a value that is empty, null, or of one of the platform's variant types, with the
// platform's conversions between them. Type codes follow the OLE Automation VARTYPE numbering,
// plus 256 for a narrow (8-bit, Windows-1252) string and 258 for a wide (UTF-16) string.
//
// Empty, null and every numeric value live inside the object; only strings allocate, and an
// empty string does not.
#pragma once

#include "platform/core/AnsiStrings.h"
#include "platform/core/DateUtils.h"
#include "platform/core/SysUtils.h"

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <variant>

using TVarType = std::uint16_t;

constexpr TVarType varEmpty = 0;
constexpr TVarType varNull = 1;
constexpr TVarType varSmallint = 2;
constexpr TVarType varInteger = 3;
constexpr TVarType varSingle = 4;
constexpr TVarType varDouble = 5;
constexpr TVarType varCurrency = 6;
constexpr TVarType varDate = 7;
constexpr TVarType varBoolean = 11;
constexpr TVarType varUnknown = 13;
constexpr TVarType varShortInt = 16;
constexpr TVarType varByte = 17;
constexpr TVarType varWord = 18;
constexpr TVarType varLongWord = 19;
constexpr TVarType varInt64 = 20;
constexpr TVarType varString = 256;
constexpr TVarType varUString = 258;
constexpr TVarType varArray = 8192;

// Fixed-point money: the value times 10 000 in a 64-bit integer.
struct Currency {
  std::int64_t Valor = 0;  // value × 10 000

  static Currency DeInteiro(std::int64_t unidades);
  // Rounds to four decimals, halves to even; EVariantOverflowError when out of range.
  static Currency DeDouble(double valor);
  double ParaDouble() const { return static_cast<double>(Valor) / 10000.0; }
  friend bool operator==(Currency, Currency) = default;
};

// A variant that cannot be converted to the requested type.
class EVariantTypeCastError : public EConvertError {
public:
  using EConvertError::EConvertError;
};

// A value outside the range of the requested type.
class EVariantOverflowError : public EConvertError {
public:
  using EConvertError::EConvertError;
};

class Variant {
public:
  Variant() = default;  // empty
  static Variant Null();

  // Only a bool itself: a pointer or a class that converts to one is no boolean value.
  template <std::same_as<bool> B>
  Variant(B v) : FValor(v) {}
  Variant(std::int8_t v) : FValor(v) {}
  Variant(std::uint8_t v) : FValor(v) {}
  Variant(std::int16_t v) : FValor(v) {}
  Variant(std::uint16_t v) : FValor(v) {}
  Variant(std::int32_t v) : FValor(v) {}
  Variant(std::uint32_t v) : FValor(v) {}
  Variant(std::int64_t v) : FValor(v) {}
  Variant(float v) : FValor(v) {}
  Variant(double v) : FValor(v) {}
  Variant(Currency v) : FValor(v) {}
  Variant(TDateTime v) : FValor(v) {}
  Variant(AnsiString v) : FValor(std::move(v)) {}  // narrow string
  // A narrow string from a C string (a pointer, so that no other pointer turns into a boolean).
  template <class P>
  requires std::is_pointer_v<P> && std::is_convertible_v<P, const char*> Variant(P v) : FValor(AnsiString(v)) {}
  Variant(String v) : FValor(std::move(v)) {}  // wide string

  TVarType VarType() const;
  bool IsNull() const { return FValor.index() == kNull; }
  bool IsEmpty() const { return FValor.index() == kEmpty; }
  // Null or empty: no value at all.
  bool IsClear() const { return IsNull() || IsEmpty(); }
  // The value itself when the variant holds a T (one of the types it is made from), else null;
  // valid while the variant keeps that value.
  template <class T>
  const T* Conteudo() const {
    return std::get_if<T>(&FValor);
  }
  template <class T>
  T* Conteudo() {
    return std::get_if<T>(&FValor);
  }

  // Conversions of the platform. Empty converts to zero, false or the empty string; null and
  // values that do not fit raise EVariantTypeCastError or EVariantOverflowError.
  bool ParaBoolean() const;
  std::int32_t ParaInteger() const;
  std::int64_t ParaInt64() const;
  double ParaDouble() const;
  Currency ParaCurrency() const;
  TDateTime ParaDateTime() const;
  AnsiString ParaAnsiString() const;  // Windows-1252
  String ParaString() const;

  // The value converted to the variant type Tipo (VarAsType); null stays null only for
  // varNull, empty converts like a zero value.
  Variant ComoTipo(TVarType Tipo) const;

  // The name the platform gives a variant type ("Integer", "String", "Null" ...).
  static String NomeDoTipo(TVarType Tipo);

  // Same type and same value (a strict comparison, no conversions).
  friend bool operator==(const Variant& a, const Variant& b) { return a.FValor == b.FValor; }

private:
  struct TNull {
    friend bool operator==(TNull, TNull) { return true; }
  };
  using TValor =
      std::variant<std::monostate, TNull, bool, std::int8_t, std::uint8_t, std::int16_t, std::uint16_t, std::int32_t,
                   std::uint32_t, std::int64_t, float, double, Currency, TDateTime, AnsiString, String>;
  static constexpr std::size_t kEmpty = 0;
  static constexpr std::size_t kNull = 1;

  [[noreturn]] void ErroConversao(TVarType destino) const;
  [[noreturn]] void ErroOverflow(TVarType destino) const;
  std::int64_t InteiroNoIntervalo(std::int64_t minimo, std::int64_t maximo, TVarType destino) const;

  TValor FValor;
};

// The platform's textual forms used by the conversions (dates as yyyy-mm-dd hh:nn:ss, the
// decimal separator '.'); the parsers raise EConvertError with the platform's messages, and so
// do the date forms of a value that is no day of years 1..9999.
String FloatToStr(double valor);
String CurrToStr(Currency valor);
String DateTimeToStr(TDateTime valor);
String DateToStr(TDateTime valor);
String TimeToStr(TDateTime valor);
bool TryStrToInt64(const String& texto, std::int64_t& valor);
bool TryStrToFloat(const String& texto, double& valor);
bool TryStrToDateTime(const String& texto, TDateTime& valor);
std::int64_t StrToInt64(const String& texto);
double StrToFloat(const String& texto);
TDateTime StrToDateTime(const String& texto);
