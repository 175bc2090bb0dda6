#pragma once

// The platform date-time: a double counting days since 1899-12-30, whose
// fraction is the time of day. For a negative value the fraction is still the
// time of day, counted forward: -1.25 is 1899-12-29 06:00. The routines here
// encode, decode, format and parse such values under a set of locale format
// settings.

#include <QChar>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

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

// One era of a locale's calendar: its name and the Gregorian year before its
// first year (a year y of the era is the Gregorian year y + Offset).
struct TEraInfo {
  QString EraName;
  int EraOffset = 0;
};

// The locale settings every date and time text routine works with. Day names
// run Sunday first, as the formats expect. Fill it from a locale with
// FromLocale(); the date and time formats use the letters of FormatDateTime
// ("/" and ":" stand for the separators).
struct TDateTimeFormatSettings {
  QChar DateSeparator = QLatin1Char('/');
  QChar TimeSeparator = QLatin1Char(':');
  QChar DecimalSeparator = QLatin1Char('.');
  QString ShortDateFormat = QStringLiteral("m/d/yyyy");
  QString LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
  QString ShortTimeFormat = QStringLiteral("h:nn AMPM");
  QString LongTimeFormat = QStringLiteral("h:nn:ss AMPM");
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
  std::array<QString, 12> ShortMonthNames;
  std::array<QString, 12> LongMonthNames;
  std::array<QString, 7> ShortDayNames;
  std::array<QString, 7> LongDayNames;
  int TwoDigitYearCenturyWindow = 50;
  std::vector<TEraInfo> Eras; // empty for the Gregorian calendar

  TDateTimeFormatSettings(); // the English names, the formats above

  // The settings of a locale, e.g. FromLocale(QLocale("de_DE")).
  static TDateTimeFormatSettings FromLocale(const QLocale &locale);
  // The settings of the user's locale (QLocale::system()).
  static TDateTimeFormatSettings FromSystem();
};

// The process-wide settings (the user's locale), read on first use.
TDateTimeFormatSettings &DefaultFormatSettings();

// Turns a Qt date or time pattern ("dd.MM.yyyy", "h:mm:ss AP") into the
// letters of FormatDateTime ("dd/mm/yyyy", "h:nn:ss AMPM").
QString QtPatternToDateTimeFormat(const QString &pattern, QChar dateSeparator, QChar timeSeparator);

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

// Formatting with the letters c, d..dddddd, m..mmmm, y, yy, yyyy, e, g,
// h, hh, n, nn, s, ss, z, zzz, t, tt, am/pm, a/p, ampm, "/", ":" and quoted
// text. An empty format means "c".
QString FormatDateTime(const QString &format, TDateTime value,
                       const TDateTimeFormatSettings &settings);
QString FormatDateTime(const QString &format, TDateTime value);
QString DateTimeToStr(TDateTime value, const TDateTimeFormatSettings &settings);
QString DateTimeToStr(TDateTime value);
QString DateToStr(TDateTime value, const TDateTimeFormatSettings &settings);
QString DateToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TDateTimeFormatSettings &settings);
QString TimeToStr(TDateTime value);

// Parsing by the order of the short date format and the separators of the
// settings. A date alone, a time alone or a date followed by a time.
bool TryStrToDate(const QString &text, TDateTime &value, const TDateTimeFormatSettings &settings);
bool TryStrToTime(const QString &text, TDateTime &value, const TDateTimeFormatSettings &settings);
bool TryStrToDateTime(const QString &text, TDateTime &value,
                      const TDateTimeFormatSettings &settings);
// These raise EConvertError "'%s' is not a valid date", "... time",
// "... date and time".
TDateTime StrToDate(const QString &text, const TDateTimeFormatSettings &settings);
TDateTime StrToDate(const QString &text);
TDateTime StrToTime(const QString &text, const TDateTimeFormatSettings &settings);
TDateTime StrToTime(const QString &text);
TDateTime StrToDateTime(const QString &text, const TDateTimeFormatSettings &settings);
TDateTime StrToDateTime(const QString &text);
