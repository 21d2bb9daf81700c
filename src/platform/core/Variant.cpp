/*
 * Converts a dynamically typed value to another type, and numbers, currency, dates and times to
 * and from text. ComoTipo picks the target and hands over to a Para... method, which dispatches on
 * the alternative held in FValor; narrower integers go through InteiroNoIntervalo and so through
 * ParaInt64. Text is read by the TryStrTo... functions, which report failure as false, while the
 * StrTo... wrappers and the variant methods turn that failure into an exception. An empty variant
 * converts to zero, false or empty text, whereas Null raises a cast error for anything but Empty
 * or Null itself.
 */
#include "platform/core/Variant.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <string_view>

namespace {

// Merges several lambdas into one overload set for std::visit. A lambda that names its type wins
// over the one taking auto, so the auto branch receives just the alternatives without a lambda of
// their own.
template <class... Fs>
struct TVisitante : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
TVisitante(Fs...) -> TVisitante<Fs...>;

// ---- reading dates: a fixed number of ASCII digits per part, as the patterns below say.

class TLeitorData {
public:
  // Keeps a view, not a copy, so the text must outlive the reader. The position moves forward
  // only: a failed read does not give back the digits it consumed.
  explicit TLeitorData(std::u16string_view Texto) : FTexto(Texto) {}

  // Between Minimo and Maximo digits.
  bool Numero(int Minimo, int Maximo, int& Valor) {
    // Valor is overwritten even when the read fails. With Minimo and Maximo 4, "12/3" leaves 12 in
    // it, stops before the slash and answers false.
    Valor = 0;
    int lidos = 0;
    // Stopping at Maximo leaves further digits for the next call, so a five-digit year fails at
    // the separator or at Fim rather than here.
    while (lidos < Maximo && FPos < FTexto.size() && FTexto[FPos] >= u'0' && FTexto[FPos] <= u'9') {
      Valor = Valor * 10 + (FTexto[FPos++] - u'0');
      ++lidos;
    }
    return lidos >= Minimo;
  }
  bool Caractere(char16_t c) {
    if (FPos >= FTexto.size() || FTexto[FPos] != c) return false;
    ++FPos;
    return true;
  }
  bool Fim() const { return FPos == FTexto.size(); }

private:
  std::u16string_view FTexto;
  std::size_t FPos = 0;
};

// yyyy-MM-dd, or d/M/yyyy (day and month of one or two digits).
bool LerDia(const String& Texto, TDateTime& Data) {
  TLeitorData l(Texto.View());
  int ano = 0, mes = 0, dia = 0;
  if (l.Numero(4, 4, ano)) {
    if (!(l.Caractere(u'-') && l.Numero(2, 2, mes) && l.Caractere(u'-') && l.Numero(2, 2, dia) && l.Fim()))
      return false;
  } else {
    // The second pattern needs a fresh reader, because the attempt at a four-digit year has
    // already consumed the leading digits: "5/3/2024" would otherwise resume at the slash.
    TLeitorData d(Texto.View());
    if (!(d.Numero(1, 2, dia) && d.Caractere(u'/') && d.Numero(1, 2, mes) && d.Caractere(u'/') && d.Numero(4, 4, ano) &&
          d.Fim()))
      return false;
  }
  // Up to here only the shape was checked; "2024-13-01" gets this far, and the result of
  // TryEncodeDate decides.
  return TryEncodeDate(ano, mes, dia, Data);
}

// H:mm, H:mm:ss or H:mm:ss.zzz (the hour of one or two digits).
bool LerHora(const String& Texto, TDateTime& Hora) {
  TLeitorData l(Texto.View());
  int hora = 0, minuto = 0, segundo = 0, ms = 0;
  if (!(l.Numero(1, 2, hora) && l.Caractere(u':') && l.Numero(2, 2, minuto))) return false;
  if (l.Caractere(u':')) {
    if (!l.Numero(2, 2, segundo)) return false;
    // A fraction needs exactly three digits, so the number read is already in milliseconds: ".250"
    // is 250 and ".5" is refused.
    if (l.Caractere(u'.') && !l.Numero(3, 3, ms)) return false;
  }
  return l.Fim() && TryEncodeTime(hora, minuto, segundo, ms, Hora);
}

// Throws for a value that does not decode, quoting it as a plain number since it has no date form
// to show.
TPartesData PartesDe(TDateTime valor) {
  TPartesData partes;
  if (!TryDecodeDateTime(valor, partes))
    throw EConvertError(String(u"'%1' is not a valid date and time").Arg(FloatToStr(valor.Valor)));
  return partes;
}

String FormatarDia(const TPartesData& p) {
  return String(u"%1-%2-%3").Arg(p.Year, 4, 10, u'0').Arg(p.Month, 2, 10, u'0').Arg(p.Day, 2, 10, u'0');
}

// Milliseconds are not written: 12:30:15.250 gives "12:30:15".
String FormatarHora(const TPartesData& p) {
  return String(u"%1:%2:%3").Arg(p.Hour, 2, 10, u'0').Arg(p.Min, 2, 10, u'0').Arg(p.Sec, 2, 10, u'0');
}

// Rounds half to even, the platform's rounding of floats to integers.
double Arredondar(double valor) {
  // nearbyint follows the thread's current rounding mode, so the mode is set for this call and
  // then put back for the caller. 2.5 gives 2 and 3.5 gives 4.
  const int modo = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(valor);
  std::fesetround(modo);
  return r;
}

// Must hold before a double is cast to int64, as an out-of-range cast is undefined. The upper
// bound is exclusive because the largest int64 has no exact double and would round up to 2^63; the
// lower bound, -2^63, is exact. NaN and the infinities are refused.
bool CabeEmInt64(double valor) {
  return std::isfinite(valor) && valor >= -9223372036854775808.0 && valor < 9223372036854775808.0;
}

}  // namespace

// ---- Currency ---------------------------------------------------------------------------

Currency Currency::DeInteiro(std::int64_t unidades) {
  // Currency stores ten-thousandths in an int64. Testing against the limit, 922337203685477,
  // before multiplying keeps the product from overflowing.
  constexpr std::int64_t limite = std::numeric_limits<std::int64_t>::max() / 10000;
  if (unidades > limite || unidades < -limite) throw EVariantOverflowError(u"Currency value out of range");
  return Currency{unidades * 10000};
}

Currency Currency::DeDouble(double valor) {
  // Scales first and rounds afterwards, so 1.5 is stored as 15000 and digits beyond the fourth
  // decimal are rounded half to even. The range test applies to the rounded value, the one that is
  // cast.
  const double escalado = Arredondar(valor * 10000.0);
  if (!CabeEmInt64(escalado)) throw EVariantOverflowError(u"Currency value out of range");
  return Currency{static_cast<std::int64_t>(escalado)};
}

// ---- Variant ----------------------------------------------------------------------------

Variant Variant::Null() {
  Variant v;
  v.FValor = TNull{};
  return v;
}

TVarType Variant::VarType() const {
  // Indexed by FValor.index(), so the entries must stay in the order of the variant's
  // alternatives; a new alternative needs its entry at the same position.
  static constexpr TVarType tipos[] = {varEmpty,   varNull,     varBoolean, varShortInt,
                                       varByte,    varSmallint, varWord,    varInteger,
                                       varLongWord, varInt64,   varSingle,  varDouble,
                                       varCurrency, varDate,    varString,  varUString};
  return tipos[FValor.index()];
}

String Variant::NomeDoTipo(TVarType Tipo) {
  switch (Tipo) {
    case varEmpty: return u"Empty";
    case varNull: return u"Null";
    case varSmallint: return u"Smallint";
    case varInteger: return u"Integer";
    case varSingle: return u"Single";
    case varDouble: return u"Double";
    case varCurrency: return u"Currency";
    case varDate: return u"Date";
    case varBoolean: return u"Boolean";
    case varUnknown: return u"Unknown";
    case varShortInt: return u"ShortInt";
    case varByte: return u"Byte";
    case varWord: return u"Word";
    case varLongWord: return u"LongWord";
    case varInt64: return u"Int64";
    case varString: return u"String";
    case varUString: return u"UnicodeString";
    case varArray: return u"Array";
    // A code without a name is shown as "$" and at least four hexadecimal digits: 300 gives
    // "$012C". UpperCase is needed because Number writes lower-case digits.
    default: return String(u"$%1").Arg(Tipo, 4, 16, u'0').UpperCase();
  }
}

// Always throws. Callers with a result type rely on this and have no return after the call; the
// same goes for ErroOverflow.
void Variant::ErroConversao(TVarType destino) const {
  throw EVariantTypeCastError(
      String(u"Could not convert variant of type (%1) into type (%2)").Arg(NomeDoTipo(VarType()), NomeDoTipo(destino)));
}

void Variant::ErroOverflow(TVarType destino) const {
  throw EVariantOverflowError(String(u"Overflow while converting variant of type (%1) into type (%2)")
                                  .Arg(NomeDoTipo(VarType()), NomeDoTipo(destino)));
}

// Both limits are inclusive. Errors from ParaInt64 would name Int64 as the target, so they are
// caught and raised again with the type the caller asked for.
std::int64_t Variant::InteiroNoIntervalo(std::int64_t minimo, std::int64_t maximo, TVarType destino) const {
  std::int64_t valor = 0;
  try {
    valor = ParaInt64();
  } catch (const EVariantOverflowError&) {
    ErroOverflow(destino);
  } catch (const EVariantTypeCastError&) {
    ErroConversao(destino);
  }
  if (valor < minimo || valor > maximo) ErroOverflow(destino);
  return valor;
}

// Numbers, currency and dates are true when not zero. Narrow text is converted to String and
// visited again, so both kinds of text follow the same rules.
bool Variant::ParaBoolean() const {
  return std::visit(
      TVisitante{
          [](std::monostate) { return false; },
          [this](TNull) -> bool { ErroConversao(varBoolean); },
          [](bool v) { return v; },
          [](Currency v) { return v.Valor != 0; },
          [](TDateTime v) { return v.Valor != 0.0; },
          [this](const AnsiString&) { return Variant(ParaString()).ParaBoolean(); },
          [this](const String& v) -> bool {
            // The words are tried first, in any case and with white space around them, then a
            // number: "TRUE" and "2" are true, "0.0" is false, and empty text is an error.
            const String t = v.Trim();
            if (t.Compare(u"true", CaseInsensitive) == 0) return true;
            if (t.Compare(u"false", CaseInsensitive) == 0) return false;
            double numero = 0;
            if (TryStrToFloat(t, numero)) return numero != 0.0;
            ErroConversao(varBoolean);
          },
          [](auto numero) { return numero != 0; },
      },
      FValor);
}

// Fractions round half to even and true becomes -1, not 1. The auto branch is left with the
// integer types, whose values all fit in 64 bits.
std::int64_t Variant::ParaInt64() const {
  const auto deDouble = [this](double d) -> std::int64_t {
    // Rounding comes before the range test, so that the value tested is the value cast.
    const double r = Arredondar(d);
    if (!CabeEmInt64(r)) ErroOverflow(varInt64);
    return static_cast<std::int64_t>(r);
  };
  return std::visit(
      TVisitante{
          [](std::monostate) -> std::int64_t { return 0; },
          [this](TNull) -> std::int64_t { ErroConversao(varInt64); },
          [](bool v) -> std::int64_t { return v ? -1 : 0; },
          [&](float v) { return deDouble(v); },
          [&](double v) { return deDouble(v); },
          [&](Currency v) { return deDouble(v.ParaDouble()); },
          [&](TDateTime v) { return deDouble(v.Valor); },
          [this](const AnsiString&) { return Variant(ParaString()).ParaInt64(); },
          [&](const String& v) -> std::int64_t {
            // The integer reading goes first to keep every digit: "9007199254740993" would come
            // out one lower through a double. Text such as "1e3" or "2.5" falls to the second
            // reading and gives 1000 and 2.
            std::int64_t inteiro = 0;
            if (TryStrToInt64(v, inteiro)) return inteiro;
            double numero = 0;
            if (TryStrToFloat(v, numero)) return deDouble(numero);
            ErroConversao(varInt64);
          },
          [](auto numero) -> std::int64_t { return static_cast<std::int64_t>(numero); },
      },
      FValor);
}

// The cast loses nothing, because the value has already been held to the 32-bit range.
std::int32_t Variant::ParaInteger() const {
  return static_cast<std::int32_t>(InteiroNoIntervalo(std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max(), varInteger));
}

// True is -1.0, in line with ParaInt64. An Int64 beyond 2^53 may be rounded to the nearest double.
double Variant::ParaDouble() const {
  return std::visit(
      TVisitante{
          [](std::monostate) { return 0.0; },
          [this](TNull) -> double { ErroConversao(varDouble); },
          [](bool v) { return v ? -1.0 : 0.0; },
          [](Currency v) { return v.ParaDouble(); },
          [](TDateTime v) { return v.Valor; },
          [this](const AnsiString&) { return Variant(ParaString()).ParaDouble(); },
          [this](const String& v) -> double {
            double numero = 0;
            if (TryStrToFloat(v, numero)) return numero;
            ErroConversao(varDouble);
          },
          [](auto numero) { return static_cast<double>(numero); },
      },
      FValor);
}

Currency Variant::ParaCurrency() const {
  try {
    // Currency and Int64 avoid the detour through double, which could lose low digits of large
    // values; the other types go through it. The handlers below restate errors with Currency as
    // the target.
    switch (VarType()) {
      case varCurrency: return std::get<Currency>(FValor);
      case varInt64: return Currency::DeInteiro(std::get<std::int64_t>(FValor));
      default: return Currency::DeDouble(ParaDouble());
    }
  } catch (const EVariantOverflowError&) {
    ErroOverflow(varCurrency);
  } catch (const EVariantTypeCastError&) {
    ErroConversao(varCurrency);
  }
}

TDateTime Variant::ParaDateTime() const {
  switch (VarType()) {
    case varDate: return std::get<TDateTime>(FValor);
    case varString:
    case varUString: {
      TDateTime data;
      if (!TryStrToDateTime(ParaString(), data)) ErroConversao(varDate);
      return data;
    }
    // Null has its own case so that the error names Date; through the default branch ParaDouble
    // would name Double.
    case varNull: ErroConversao(varDate);
    // Any other type is taken as the date's raw number.
    default: return TDateTime{ParaDouble()};
  }
}

String Variant::ParaString() const {
  return std::visit(
      TVisitante{
          [](std::monostate) { return String(); },
          [this](TNull) -> String { ErroConversao(varUString); },
          [](bool v) { return String(v ? u"True" : u"False"); },
          [](float v) { return FloatToStr(v); },
          [](double v) { return FloatToStr(v); },
          [](Currency v) { return CurrToStr(v); },
          [](TDateTime v) { return DateTimeToStr(v); },
          [](const AnsiString& v) { return DeAnsi(v); },
          [](const String& v) { return v; },
          [](auto numero) { return String::Number(numero); },
      },
      FValor);
}

AnsiString Variant::ParaAnsiString() const {
  // Narrow text is returned as stored, without a round trip through UTF-16.
  if (const auto* narrow = std::get_if<AnsiString>(&FValor)) return *narrow;
  // Tested before ParaString, whose own error would name UnicodeString as the target instead of
  // String.
  if (IsNull()) ErroConversao(varString);
  return ParaAnsi(ParaString());
}

Variant Variant::ComoTipo(TVarType Tipo) const {
  // An equal type returns a copy first, which is also what lets Null convert to Null without an
  // error.
  if (Tipo == VarType()) return *this;
  // Null may still become Empty. In the other direction, any value converted to Empty or Null is
  // simply dropped.
  if (IsNull() && Tipo != varEmpty) ErroConversao(Tipo);
  switch (Tipo) {
    case varEmpty: return Variant();
    case varNull: return Null();
    case varSmallint: return static_cast<std::int16_t>(InteiroNoIntervalo(INT16_MIN, INT16_MAX, Tipo));
    case varInteger: return ParaInteger();
    case varShortInt: return static_cast<std::int8_t>(InteiroNoIntervalo(INT8_MIN, INT8_MAX, Tipo));
    case varByte: return static_cast<std::uint8_t>(InteiroNoIntervalo(0, UINT8_MAX, Tipo));
    case varWord: return static_cast<std::uint16_t>(InteiroNoIntervalo(0, UINT16_MAX, Tipo));
    case varLongWord: return static_cast<std::uint32_t>(InteiroNoIntervalo(0, UINT32_MAX, Tipo));
    case varInt64: return ParaInt64();
    case varSingle: {
      const double d = ParaDouble();
      // Only finite values can overflow here: 1e39 is refused, while an infinity or NaN passes on
      // to the float unchanged.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) ErroOverflow(Tipo);
      return static_cast<float>(d);
    }
    case varDouble: return ParaDouble();
    case varCurrency: return ParaCurrency();
    case varDate: return ParaDateTime();
    case varBoolean: return ParaBoolean();
    case varString: return ParaAnsiString();
    case varUString: return ParaString();
    default: ErroConversao(Tipo);
  }
}

// ---- textual forms ------------------------------------------------------------------------

String FloatToStr(double valor) {
  // NaN and the infinities get fixed words, which TryStrToFloat does not read back. Other values
  // keep 15 significant digits, hiding binary noise: 0.1 + 0.2 gives "0.3", and 1e20 gives
  // "1E+20".
  if (std::isnan(valor)) return u"NAN";
  if (std::isinf(valor)) return valor > 0 ? u"INF" : u"-INF";
  return String::Number(valor, 'g', 15).UpperCase();
}

String CurrToStr(Currency valor) {
  const bool negativo = valor.Valor < 0;
  // The magnitude is taken in unsigned arithmetic because the lowest int64 has no positive
  // counterpart. A stored -12500 splits into 1 and 2500 and gives "-1.25".
  const std::uint64_t absoluto =
      negativo ? 0 - static_cast<std::uint64_t>(valor.Valor) : static_cast<std::uint64_t>(valor.Valor);
  String texto = String::Number(absoluto / 10000);
  if (const std::uint64_t fracao = absoluto % 10000) {
    // Padding to four digits keeps the leading zeros: 50 becomes "0050", then "005". As the
    // fraction is not zero, the trimming loop stops before the text runs out.
    String decimais = String(u"%1").Arg(fracao, 4, 10, u'0');
    while (decimais.EndsWith(u'0')) decimais.Chop(1);
    texto += u'.' + decimais;
  }
  return negativo ? u'-' + texto : texto;
}

String DateTimeToStr(TDateTime valor) {
  const TPartesData partes = PartesDe(valor);
  // Midnight is written as the day alone. Milliseconds count here although they are not printed,
  // so a quarter of a second past midnight shows as "00:00:00".
  const bool meiaNoite = partes.Hour == 0 && partes.Min == 0 && partes.Sec == 0 && partes.MSec == 0;
  return meiaNoite ? FormatarDia(partes) : FormatarDia(partes) + u' ' + FormatarHora(partes);
}

String DateToStr(TDateTime valor) {
  return FormatarDia(PartesDe(valor));
}

String TimeToStr(TDateTime valor) {
  return FormatarHora(PartesDe(valor));
}

namespace {

int ValorDoDigito(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'z') return c - u'a' + 10;
  if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
  // Above any base up to 36, so the caller's test against Base also rejects characters that are
  // not digits.
  return 99;
}

// An unsigned number as the C library reads one: ASCII white space, an optional '+', for base
// 16 an optional "0x", then the digits of Base and nothing else. False when there are no digits
// or the value passes 64 bits.
bool LerSemSinal(std::u16string_view digitos, int Base, std::uint64_t& Valor) {
  // The caller has trimmed the text, but white space can still follow a sign or "$" that it
  // removed, as in "- 5".
  while (!digitos.empty() && (digitos.front() == u' ' || (digitos.front() >= u'\t' && digitos.front() <= u'\r')))
    digitos.remove_prefix(1);
  if (digitos.starts_with(u'+')) digitos.remove_prefix(1);
  if (Base == 16 && (digitos.starts_with(u"0x") || digitos.starts_with(u"0X"))) digitos.remove_prefix(2);
  if (digitos.empty()) return false;
  std::uint64_t v = 0;
  for (const char16_t c : digitos) {
    const int d = ValorDoDigito(c);
    // Tests for overflow before multiplying. In base 10, with v at 1844674407370955161, a digit 5
    // still fits and a 6 is refused.
    if (d >= Base ||
        v > (std::numeric_limits<std::uint64_t>::max() - static_cast<unsigned>(d)) / static_cast<unsigned>(Base))
      return false;
    v = v * static_cast<unsigned>(Base) + static_cast<unsigned>(d);
  }
  // Written only on success, so a failed read leaves the caller's value alone.
  Valor = v;
  return true;
}

}  // namespace

// An optional sign, then decimal digits, or hexadecimal ones after "$" or "0x" (the digits read
// as LerSemSinal says); white space around the whole.
bool TryStrToInt64(const String& texto, std::int64_t& valor) {
  String t = texto.Trim();
  bool negativo = false;
  if (t.StartsWith(u'+') || t.StartsWith(u'-')) {
    negativo = t.Front() == u'-';
    t.Remove(0, 1);
  }
  int base = 10;
  if (t.StartsWith(u'$')) {
    base = 16;
    t.Remove(0, 1);
  } else if (t.StartsWith(u"0x", CaseInsensitive)) {
    base = 16;
    t.Remove(0, 2);
  }
  std::uint64_t absoluto = 0;
  // The sign was already taken off, so a second one directly after it, as in "-+5", is refused
  // before LerSemSinal could accept its own '+'.
  if (t.StartsWith(u'+') || t.StartsWith(u'-') || !LerSemSinal(t.View(), base, absoluto)) return false;
  constexpr std::uint64_t limitePositivo = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // The negative side reaches one further: 9223372036854775808 is accepted only with a minus sign.
  if (absoluto > limitePositivo + (negativo ? 1 : 0)) return false;
  valor = negativo ? static_cast<std::int64_t>(0 - absoluto) : static_cast<std::int64_t>(absoluto);
  return true;
}

bool TryStrToFloat(const String& texto, double& valor) {
  const String t = texto.Trim();
  if (t.IsEmpty()) return false;
  for (const char16_t c : t)
    if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E')) return false;
  bool ok = false;
  const double d = t.ToDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  valor = d;
  return true;
}

// A day, a time of day, or a day and a time separated by a space or a 'T'.
bool TryStrToDateTime(const String& texto, TDateTime& valor) {
  // The whole text is tried as a day, then as a time, and only then split, so neither single form
  // needs a separator.
  const String t = texto.Trim();
  TDateTime dia, hora;
  if (LerDia(t, dia)) {
    valor = dia;
    return true;
  }
  if (LerHora(t, hora)) {
    valor = hora;
    return true;
  }
  NativeInt separador = 0;
  while (separador < t.Length() && t[separador] != u' ' && t[separador] != u'T') ++separador;
  if (separador == t.Length()) return false;
  // The split is at the first space or 'T'. Trimming the rest allows several spaces before the
  // time, and both halves must be complete.
  if (!LerDia(t.Left(separador), dia) || !LerHora(t.Mid(separador + 1).Trim(), hora)) return false;
  valor = ComposeDateTime(dia, hora);
  return true;
}

std::int64_t StrToInt64(const String& texto) {
  std::int64_t valor = 0;
  // The message quotes the text as given, before trimming. Arg works in one pass, so a "%1" inside
  // that text is left as it is.
  if (!TryStrToInt64(texto, valor)) throw EConvertError(String(u"'%1' is not a valid integer value").Arg(texto));
  return valor;
}

double StrToFloat(const String& texto) {
  double valor = 0;
  if (!TryStrToFloat(texto, valor)) throw EConvertError(String(u"'%1' is not a valid floating point value").Arg(texto));
  return valor;
}

TDateTime StrToDateTime(const String& texto) {
  TDateTime valor;
  if (!TryStrToDateTime(texto, valor)) throw EConvertError(String(u"'%1' is not a valid date and time").Arg(texto));
  return valor;
}
