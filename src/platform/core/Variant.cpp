#include "platform/core/Variant.h"

#include "platform/core/Windows1252.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <cfenv>
#include <cmath>
#include <limits>

namespace {

constexpr double kMsPorDia = 86400000.0;

template <class... Fs>
struct TVisitante : Fs... {
  using Fs::operator()...;
};
template <class... Fs>
TVisitante(Fs...) -> TVisitante<Fs...>;

const QDate& DataBase() {
  static const QDate base(1899, 12, 30);
  return base;
}

// Splits a date value into its calendar day and its milliseconds since midnight.
void DecodificarData(TDateTime valor, QDate& data, int& ms) {
  const double dias = std::trunc(valor.Valor);
  double fracao = std::fabs(valor.Valor - dias);
  qint64 msTotal = static_cast<qint64>(std::llround(fracao * kMsPorDia));
  qint64 diasInteiros = static_cast<qint64>(dias);
  if (msTotal >= static_cast<qint64>(kMsPorDia)) {
    msTotal -= static_cast<qint64>(kMsPorDia);
    diasInteiros += valor.Valor < 0 ? -1 : 1;
  }
  data = DataBase().addDays(diasInteiros);
  ms = static_cast<int>(msTotal);
}

TDateTime CodificarData(const QDate& data, const QTime& hora) {
  const double dias = static_cast<double>(DataBase().daysTo(data));
  const double fracao = hora.isValid() ? hora.msecsSinceStartOfDay() / kMsPorDia : 0.0;
  return TDateTime{dias < 0 ? dias - fracao : dias + fracao};
}

QString FormatarHora(int ms) {
  return QTime::fromMSecsSinceStartOfDay(ms).toString(QStringLiteral("HH:mm:ss"));
}

bool LerHora(const QString& texto, QTime& hora) {
  for (const char* formato : {"H:mm:ss.zzz", "H:mm:ss", "H:mm"}) {
    hora = QTime::fromString(texto, QLatin1String(formato));
    if (hora.isValid()) return true;
  }
  return false;
}

bool LerDia(const QString& texto, QDate& data) {
  for (const char* formato : {"yyyy-MM-dd", "dd/MM/yyyy", "d/M/yyyy"}) {
    data = QDate::fromString(texto, QLatin1String(formato));
    if (data.isValid()) return true;
  }
  return false;
}

// Rounds half to even, the platform's rounding of floats to integers.
double Arredondar(double valor) {
  const int modo = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const double r = std::nearbyint(valor);
  std::fesetround(modo);
  return r;
}

bool CabeEmInt64(double valor) {
  return std::isfinite(valor) && valor >= -9223372036854775808.0 && valor < 9223372036854775808.0;
}

}  // namespace

// ---- Currency ---------------------------------------------------------------------------

Currency Currency::DeInteiro(std::int64_t unidades) {
  constexpr std::int64_t limite = std::numeric_limits<std::int64_t>::max() / 10000;
  if (unidades > limite || unidades < -limite)
    throw EVariantOverflowError(QStringLiteral("Currency value out of range"));
  return Currency{unidades * 10000};
}

Currency Currency::DeDouble(double valor) {
  const double escalado = Arredondar(valor * 10000.0);
  if (!CabeEmInt64(escalado)) throw EVariantOverflowError(QStringLiteral("Currency value out of range"));
  return Currency{static_cast<std::int64_t>(escalado)};
}

// ---- Variant ----------------------------------------------------------------------------

Variant Variant::Null() {
  Variant v;
  v.FValor = TNull{};
  return v;
}

TVarType Variant::VarType() const {
  static constexpr TVarType tipos[] = {varEmpty,   varNull,     varBoolean, varShortInt,
                                       varByte,    varSmallint, varWord,    varInteger,
                                       varLongWord, varInt64,   varSingle,  varDouble,
                                       varCurrency, varDate,    varString,  varUString};
  return tipos[FValor.index()];
}

QString Variant::NomeDoTipo(TVarType Tipo) {
  switch (Tipo) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varBoolean: return QStringLiteral("Boolean");
    case varUnknown: return QStringLiteral("Unknown");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varString: return QStringLiteral("String");
    case varUString: return QStringLiteral("UnicodeString");
    case varArray: return QStringLiteral("Array");
    default: return QStringLiteral("$%1").arg(Tipo, 4, 16, QLatin1Char('0')).toUpper();
  }
}

void Variant::ErroConversao(TVarType destino) const {
  throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                  .arg(NomeDoTipo(VarType()), NomeDoTipo(destino)));
}

void Variant::ErroOverflow(TVarType destino) const {
  throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                  .arg(NomeDoTipo(VarType()), NomeDoTipo(destino)));
}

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

bool Variant::ParaBoolean() const {
  return std::visit(
      TVisitante{
          [](std::monostate) { return false; },
          [this](TNull) -> bool { ErroConversao(varBoolean); },
          [](bool v) { return v; },
          [](Currency v) { return v.Valor != 0; },
          [](TDateTime v) { return v.Valor != 0.0; },
          [this](const QByteArray&) { return Variant(ParaString()).ParaBoolean(); },
          [this](const QString& v) -> bool {
            const QString t = v.trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
            double numero = 0;
            if (TryStrToFloat(t, numero)) return numero != 0.0;
            ErroConversao(varBoolean);
          },
          [](auto numero) { return numero != 0; },
      },
      FValor);
}

std::int64_t Variant::ParaInt64() const {
  const auto deDouble = [this](double d) -> std::int64_t {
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
          [this](const QByteArray&) { return Variant(ParaString()).ParaInt64(); },
          [&](const QString& v) -> std::int64_t {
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

std::int32_t Variant::ParaInteger() const {
  return static_cast<std::int32_t>(InteiroNoIntervalo(std::numeric_limits<std::int32_t>::min(),
                                                      std::numeric_limits<std::int32_t>::max(), varInteger));
}

double Variant::ParaDouble() const {
  return std::visit(
      TVisitante{
          [](std::monostate) { return 0.0; },
          [this](TNull) -> double { ErroConversao(varDouble); },
          [](bool v) { return v ? -1.0 : 0.0; },
          [](Currency v) { return v.ParaDouble(); },
          [](TDateTime v) { return v.Valor; },
          [this](const QByteArray&) { return Variant(ParaString()).ParaDouble(); },
          [this](const QString& v) -> double {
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
    case varNull: ErroConversao(varDate);
    default: return TDateTime{ParaDouble()};
  }
}

QString Variant::ParaString() const {
  return std::visit(
      TVisitante{
          [](std::monostate) { return QString(); },
          [this](TNull) -> QString { ErroConversao(varUString); },
          [](bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); },
          [](float v) { return FloatToStr(v); },
          [](double v) { return FloatToStr(v); },
          [](Currency v) { return CurrToStr(v); },
          [](TDateTime v) { return DateTimeToStr(v); },
          [](const QByteArray& v) { return DeAnsi(v); },
          [](const QString& v) { return v; },
          [](auto numero) { return QString::number(numero); },
      },
      FValor);
}

QByteArray Variant::ParaAnsiString() const {
  if (const auto* narrow = std::get_if<QByteArray>(&FValor)) return *narrow;
  if (IsNull()) ErroConversao(varString);
  return ParaAnsi(ParaString());
}

Variant Variant::ComoTipo(TVarType Tipo) const {
  if (Tipo == VarType()) return *this;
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

QString FloatToStr(double valor) {
  if (std::isnan(valor)) return QStringLiteral("NAN");
  if (std::isinf(valor)) return valor > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  return QString::number(valor, 'g', 15).toUpper();
}

QString CurrToStr(Currency valor) {
  const bool negativo = valor.Valor < 0;
  const quint64 absoluto = negativo ? 0 - static_cast<quint64>(valor.Valor) : static_cast<quint64>(valor.Valor);
  QString texto = QString::number(absoluto / 10000);
  if (const quint64 fracao = absoluto % 10000) {
    QString decimais = QStringLiteral("%1").arg(fracao, 4, 10, QLatin1Char('0'));
    while (decimais.endsWith(QLatin1Char('0'))) decimais.chop(1);
    texto += QLatin1Char('.') + decimais;
  }
  return negativo ? QLatin1Char('-') + texto : texto;
}

QString DateTimeToStr(TDateTime valor) {
  QDate data;
  int ms = 0;
  DecodificarData(valor, data, ms);
  const QString dia = data.toString(QStringLiteral("yyyy-MM-dd"));
  return ms == 0 ? dia : dia + QLatin1Char(' ') + FormatarHora(ms);
}

QString DateToStr(TDateTime valor) {
  QDate data;
  int ms = 0;
  DecodificarData(valor, data, ms);
  return data.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TimeToStr(TDateTime valor) {
  QDate data;
  int ms = 0;
  DecodificarData(valor, data, ms);
  return FormatarHora(ms);
}

bool TryStrToInt64(const QString& texto, std::int64_t& valor) {
  QString t = texto.trimmed();
  bool negativo = false;
  if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
    negativo = t.front() == QLatin1Char('-');
    t.remove(0, 1);
  }
  int base = 10;
  if (t.startsWith(QLatin1Char('$'))) {
    base = 16;
    t.remove(0, 1);
  } else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    base = 16;
    t.remove(0, 2);
  }
  if (t.isEmpty() || t.front() == QLatin1Char('+') || t.front() == QLatin1Char('-')) return false;
  bool ok = false;
  const qulonglong absoluto = t.toULongLong(&ok, base);
  if (!ok) return false;
  constexpr qulonglong limitePositivo = static_cast<qulonglong>(std::numeric_limits<std::int64_t>::max());
  if (absoluto > limitePositivo + (negativo ? 1 : 0)) return false;
  valor = negativo ? static_cast<std::int64_t>(0 - absoluto) : static_cast<std::int64_t>(absoluto);
  return true;
}

bool TryStrToFloat(const QString& texto, double& valor) {
  const QString t = texto.trimmed();
  if (t.isEmpty()) return false;
  for (QChar c : t)
    if (!(c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('+') ||
          c == QLatin1Char('e') || c == QLatin1Char('E')))
      return false;
  bool ok = false;
  const double d = t.toDouble(&ok);
  if (!ok || !std::isfinite(d)) return false;
  valor = d;
  return true;
}

bool TryStrToDateTime(const QString& texto, TDateTime& valor) {
  const QString t = texto.trimmed();
  QDate data;
  QTime hora;
  if (LerDia(t, data)) {
    valor = CodificarData(data, QTime());
    return true;
  }
  if (LerHora(t, hora)) {
    valor = CodificarData(DataBase(), hora);
    return true;
  }
  const qsizetype espaco = t.indexOf(QRegularExpression(QStringLiteral("[ T]")));
  if (espaco < 0) return false;
  if (!LerDia(t.left(espaco), data) || !LerHora(t.mid(espaco + 1).trimmed(), hora)) return false;
  valor = CodificarData(data, hora);
  return true;
}

std::int64_t StrToInt64(const QString& texto) {
  std::int64_t valor = 0;
  if (!TryStrToInt64(texto, valor))
    throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
  return valor;
}

double StrToFloat(const QString& texto) {
  double valor = 0;
  if (!TryStrToFloat(texto, valor))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
  return valor;
}

TDateTime StrToDateTime(const QString& texto) {
  TDateTime valor;
  if (!TryStrToDateTime(texto, valor))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(texto));
  return valor;
}
