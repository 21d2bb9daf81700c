// Dates and times as the platform holds them: a TDateTime counts days since 30 December 1899,
// its fraction being the time of day. On days before that date the fraction still counts from
// midnight forwards (-1.25 is 29 December 1899, 06:00). The calendar is the proleptic Gregorian
// one, years 1 to 9999.
#pragma once

struct TDateTime {
  double Valor = 0.0;
  friend bool operator==(TDateTime, TDateTime) = default;
};

bool IsLeapYear(int Year);
// False when the day does not exist or lies outside years 1..9999.
bool TryEncodeDate(int Year, int Month, int Day, TDateTime& Date);
// False outside 0:00:00.000 .. 23:59:59.999.
bool TryEncodeTime(int Hour, int Min, int Sec, int MSec, TDateTime& Time);
// The day Date at the time of day Time, with the sign rule above.
TDateTime ComposeDateTime(TDateTime Date, TDateTime Time);

// The parts of a value, its time rounded to the millisecond (a time that rounds up to midnight
// is the next day's midnight). False when the value is no day of years 1..9999 (an infinity and
// a NaN included).
struct TPartesData {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Min = 0, Sec = 0, MSec = 0;
};
bool TryDecodeDateTime(TDateTime Value, TPartesData& Partes);
