/*
 * Converts between calendar parts and the day count with a fraction held by TDateTime. Dates pass
 * through a count of days from 1970, shifted by kDiasAte1970, while times pass through whole
 * milliseconds. Encoding checks its ranges first and leaves the output untouched on failure.
 */
#include "platform/core/DateUtils.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr std::int64_t kMsPorDia = 86400000;
// Days from 30 December 1899 to 1 January 1970, where the civil-day arithmetic counts from.
constexpr std::int64_t kDiasAte1970 = 25569;
// The first and the last day of years 1..9999.
constexpr std::int64_t kPrimeiroDia = -693593;
constexpr std::int64_t kUltimoDia = 2958465;

// Days since 1 January 1970 of a proleptic Gregorian date (eras of 400 years from 1 March 0).
std::int64_t DiasDaData(int Ano, int Mes, int Dia) {
  // The year is taken to start in March, so a leap day falls at its end and does not shift the
  // months after it.
  const std::int64_t a = Mes <= 2 ? Ano - 1 : Ano;
  const std::int64_t era = (a >= 0 ? a : a - 399) / 400;
  const std::int64_t anoDaEra = a - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31 for
  // April, 61 for May.
  const std::int64_t diaDoAno = (153 * (Mes > 2 ? Mes - 3 : Mes + 9) + 2) / 5 + Dia - 1;
  const std::int64_t diaDaEra = anoDaEra * 365 + anoDaEra / 4 - anoDaEra / 100 + diaDoAno;
  // For 1 January 1970, era is 4, anoDaEra 369 and diaDoAno 306, so diaDaEra is 135080 and 584388
  // + 135080 - 719468 gives 0.
  return era * 146097 + diaDaEra - 719468;
}

void DataDosDias(std::int64_t Dias, TPartesData& Partes) {
  const std::int64_t z = Dias + 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t diaDaEra = z - era * 146097;
  // Takes out the leap days so that the division cannot overrun: the era's last day, 146096, gives
  // 145999 / 365 = 399, not 400.
  const std::int64_t anoDaEra = (diaDaEra - diaDaEra / 1460 + diaDaEra / 36524 - diaDaEra / 146096) / 365;
  const std::int64_t diaDoAno = diaDaEra - (365 * anoDaEra + anoDaEra / 4 - anoDaEra / 100);
  const std::int64_t mp = (5 * diaDoAno + 2) / 153;
  Partes.Day = static_cast<int>(diaDoAno - (153 * mp + 2) / 5 + 1);
  Partes.Month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  Partes.Year = static_cast<int>(anoDaEra + era * 400 + (Partes.Month <= 2 ? 1 : 0));
}

int DiasDoMes(int Ano, int Mes) {
  static constexpr int dias[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return Mes == 2 && IsLeapYear(Ano) ? 29 : dias[Mes - 1];
}

}  // namespace

bool IsLeapYear(int Year) {
  return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
}

bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date) {
  // The month test must precede DiasDoMes, which indexes its table with Mes - 1.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DiasDoMes(Year, Month)) return false;
  Date = TDateTime{static_cast<double>(DiasDaData(Year, Month, Day) + kDiasAte1970)};
  return true;
}

bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time) {
  if (Hour < 0 || Hour > 23 || Min < 0 || Min > 59 || Sec < 0 || Sec > 59 || MSec < 0 || MSec > 999) return false;
  const std::int64_t ms = ((Hour * 60 + Min) * 60 + Sec) * 1000 + MSec;
  Time = TDateTime{static_cast<double>(ms) / static_cast<double>(kMsPorDia)};
  return true;
}

TDateTime ComposeDateTime(TDateTime Date, TDateTime Time) {
  const double dia = std::trunc(Date.Valor);
  // Only the time's fraction counts, and it is pushed away from zero: day -1 with 0.25 gives
  // -1.25, not -0.75.
  const double hora = std::fabs(Time.Valor - std::trunc(Time.Valor));
  return TDateTime{dia < 0 ? dia - hora : dia + hora};
}

bool TryDecodeDateTime(TDateTime Value, TPartesData& Partes) {
  const double dia = std::trunc(Value.Valor);
  // Checked before any conversion to an integer, which would be undefined out of range.
  if (!(dia >= kPrimeiroDia - 1 && dia <= kUltimoDia)) return false;
  std::int64_t dias = static_cast<std::int64_t>(dia);
  // Rounded, not truncated, because most times have no exact binary fraction. For -1.25 the
  // fraction is 0.25, giving 21600000 ms, or 06:00.
  std::int64_t ms = std::llround(std::fabs(Value.Valor - dia) * static_cast<double>(kMsPorDia));
  if (ms >= kMsPorDia) {
    ms -= kMsPorDia;
    dias += Value.Valor < 0 ? -1 : 1;
  }
  if (dias < kPrimeiroDia || dias > kUltimoDia) return false;
  DataDosDias(dias - kDiasAte1970, Partes);
  Partes.MSec = static_cast<int>(ms % 1000);
  Partes.Sec = static_cast<int>(ms / 1000 % 60);
  Partes.Min = static_cast<int>(ms / 60000 % 60);
  Partes.Hour = static_cast<int>(ms / 3600000);
  return true;
}
