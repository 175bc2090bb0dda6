#pragma once

// The platform date-time: a double counting days since 1899-12-30, whose
// fraction is the time of day. For a negative value the fraction is still the
// time of day, counted forward: -1.25 is 1899-12-29 06:00. The routines here
// encode, decode, format and parse such values under a set of locale format
// settings.

#include "platform/rtl/SysUtils.h"

#include <QString>

#include <functional>

using TDateTime = double;

constexpr int HoursPerDay = 24;
constexpr int MinsPerHour = 60;
constexpr int SecsPerMin = 60;
constexpr int MSecsPerSec = 1000;
constexpr int MinsPerDay = HoursPerDay * MinsPerHour;
constexpr int SecsPerDay = MinsPerDay * SecsPerMin;
constexpr int MSecsPerDay = SecsPerDay * MSecsPerSec;
// Days from 0001-01-01 (day 1) to 1899-12-30 (date-time 0).
constexpr int DateDelta = 693594;

// The locale settings are the RTL's TFormatSettings (platform/rtl/SysUtils.h);
// the forms without settings use the process-wide FormatSettings. Date and time
// formats use the letters of FormatDateTime, without regard to case ("/" and
// ":" stand for the separators, an M after an H means minutes).

bool IsLeapYear(int year);
// Days of a month of the Gregorian calendar; 0 for a month outside 1-12.
int DaysInAMonth(int year, int month);

bool TryEncodeDate(int year, int month, int day, TDateTime &date);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime &time);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime &value);
// These raise EConvertError "Invalid argument to date encode" and
// "Invalid argument to time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);

// A date of 0 or before 0001-01-01 decodes as 0, 0, 0. Values are rounded to
// the millisecond first, so 0.9999999999 is the next day's midnight.
void DecodeDate(TDateTime value, int &year, int &month, int &day);
void DecodeTime(TDateTime value, int &hour, int &min, int &sec, int &msec);
void DecodeDateTime(TDateTime value, int &year, int &month, int &day, int &hour, int &min, int &sec,
                    int &msec);

// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);
// The date part (midnight) and the time part (a value of 0 to 1).
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

TDateTime Now();
TDateTime Date();
TDateTime Time();

// The fields a date-time format is written from. A time may be signed (the
// first non-zero time field carries the sign, which is written once, before
// the first time element) and may count more than 24 hours; Fractions are
// nanoseconds.
struct TDateTimeFormatFields {
  int Year = 0, Month = 0, Day = 0;
  int Hour = 0, Minute = 0, Second = 0;
  int Fractions = 0;
};

// What sets one kind of value apart in the format letters.
struct TDateTimeFormatOptions {
  // A time of day: "h" writes at most two digits.
  bool HoursOfDay = false;
  // "z" writes the milliseconds as they are and "zz" and more three digits;
  // otherwise each z is one digit of the fraction, up to nine.
  bool Milliseconds = false;
  // "e" writes the year as it is and "ee" at least two digits; otherwise "e"
  // is written as "y" is.
  bool EraYear = false;
  // The day of the week (1 = Sunday; 0 writes no name), asked only where a
  // day name is written.
  std::function<int()> DayOfWeek;
};

// The one format interpreter under FormatDateTime and the server's date-time
// texts.
QString FormatDateTimeFields(const QString &format, const TDateTimeFormatFields &fields,
                             const TFormatSettings &settings,
                             const TDateTimeFormatOptions &options);

// Formatting with the letters c, d..dddddd, m..mmmm, y, yy, yyyy, e, g,
// h, hh, n, nn, s, ss, z, zzz, t, tt, am/pm, a/p, ampm, "/", ":" and quoted
// text. The calendar is the Gregorian one: e is the year, g writes nothing. An empty format means
// "c".
QString FormatDateTime(const QString &format, TDateTime value, const TFormatSettings &settings);
QString FormatDateTime(const QString &format, TDateTime value);
QString DateTimeToStr(TDateTime value, const TFormatSettings &settings);
QString DateTimeToStr(TDateTime value);
QString DateToStr(TDateTime value, const TFormatSettings &settings);
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings &settings);
QString TimeToStr(TDateTime value);

// Parsing by the order of the short date format and the separators of the
// settings. A date alone, a time alone or a date followed by a time.
bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &settings);
bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &settings);
bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &settings);
// These raise EConvertError "'%s' is not a valid date", "... time",
// "... date and time".
TDateTime StrToDate(const QString &text, const TFormatSettings &settings);
TDateTime StrToDate(const QString &text);
TDateTime StrToTime(const QString &text, const TFormatSettings &settings);
TDateTime StrToTime(const QString &text);
TDateTime StrToDateTime(const QString &text, const TFormatSettings &settings);
TDateTime StrToDateTime(const QString &text);
