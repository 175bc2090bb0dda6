#pragma once

// The server's DATE, TIME, DATETIME and TIMESTAMP values as one 12-byte
// record. Unlike the platform date-time it holds the zero date, nanosecond
// fractions and signed times beyond 24 hours. The record layout is also the
// layout of the value in a record buffer and in the streamed Variant, so the
// offsets below are fixed.

#include "platform/rtl/DateUtils.h"

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>

struct TSqlDateTime {
  int16_t Year = 0;  // 0 in a time-only value
  uint8_t Month = 0; // 1-12; 0 in a time-only value
  uint8_t Day = 0;   // 1-31; 0 in a time-only value
  int16_t Hour = 0;  // any count of hours in a time or interval; may be negative
  int8_t Minute = 0; // the first non-zero time field carries the sign
  int8_t Second = 0;
  int32_t Fractions = 0; // nanoseconds
};

static_assert(sizeof(TSqlDateTime) == 12);
static_assert(offsetof(TSqlDateTime, Month) == 2 && offsetof(TSqlDateTime, Day) == 3 &&
              offsetof(TSqlDateTime, Hour) == 4 && offsetof(TSqlDateTime, Minute) == 6 &&
              offsetof(TSqlDateTime, Second) == 7 && offsetof(TSqlDateTime, Fractions) == 8);

// The server's "0000-00-00 00:00:00": the default of every operation that has
// no value to give.
inline constexpr TSqlDateTime EmptySqlDateTime{};

// A value made of its parts as they are given (nothing is checked).
inline constexpr TSqlDateTime SqlDateTimeOf(int year, int month, int day, int hour = 0,
                                            int minute = 0, int second = 0, int fractions = 0) {
  TSqlDateTime value{};
  value.Year = int16_t(year);
  value.Month = uint8_t(month);
  value.Day = uint8_t(day);
  value.Hour = int16_t(hour);
  value.Minute = int8_t(minute);
  value.Second = int8_t(second);
  value.Fractions = fractions;
  return value;
}

// The 12 bytes little-endian, whatever the machine.
void SqlDateTimeToBytes(const TSqlDateTime &value, unsigned char bytes[12]);
TSqlDateTime SqlDateTimeFromBytes(const unsigned char bytes[12]);

// Building, checking and splitting.
bool EncodeSqlDate(uint16_t year, uint16_t month, uint16_t day, TSqlDateTime &value);
// sign 255 makes the value negative. The hour is not checked.
bool EncodeSqlTime(uint8_t sign, uint16_t hour, uint16_t minute, uint16_t second,
                   uint32_t fractions, TSqlDateTime &value);
// Signed arguments: at most one negative, and only after zeros.
void EncodeSqlTimeChecked(int16_t hour, int8_t minute, int8_t second, int32_t fractions,
                          TSqlDateTime &value);
void NegateSqlTime(TSqlDateTime &value);
int SqlTimeSign(const TSqlDateTime &value);
void DecodeSqlDate(const TSqlDateTime &value, int &year, int &month, int &day);
void DecodeSqlTime(const TSqlDateTime &value, int &hour, int &minute, int &second, int &fractions);
TSqlDateTime SqlDateTimeDatePart(const TSqlDateTime &value);
TSqlDateTime SqlDateTimeTimePart(const TSqlDateTime &value);
bool IsZeroSqlDateTime(const TSqlDateTime &value);
bool SameSqlDateTime(const TSqlDateTime &a, const TSqlDateTime &b);
bool IsValidSqlDateTime(const TSqlDateTime &value);
int SqlDateTimeDayOfWeek(const TSqlDateTime &value);

// The time fields as a signed count of nanoseconds (the date fields take no
// part), and back: the hours carry what is beyond a minute, the sign goes to
// the first non-zero field. Hours beyond the range of Hour raise EConvertError
// "Invalid SQL time interval value".
qint64 SqlTimeToNanoSeconds(const TSqlDateTime &value);
TSqlDateTime NanoSecondsToSqlTime(qint64 nanoseconds);

// Conversions with the platform date-time.
TSqlDateTime DateTimeToSqlDateTime(TDateTime value);
TDateTime SqlDateTimeToDateTime(const TSqlDateTime &value);

// The process-wide FormatSettings. Where the locale's own date separator is
// longer than one character (". "), and FormatSettings still has the separator
// it had at first use, a copy (one per thread) with the locale's first
// separator character instead.
inline const TFormatSettings &GetSqlDateTimeFormatSettings();

namespace SqlDateTimeDetail {
// The settings GetSqlDateTimeFormatSettings gives on this thread while the
// process-wide ones keep the stamp they had when they were chosen (0: none
// chosen yet; stamps start at 1).
struct TChosenSettings {
  quint64 Stamp = 0;
  const TFormatSettings *Settings = nullptr;
};
extern thread_local constinit TChosenSettings Chosen;
const TFormatSettings &ChooseFormatSettings(quint64 Stamp);
} // namespace SqlDateTimeDetail

// Asked for every date shown: the settings chosen last stand until the
// process-wide ones change.
inline const TFormatSettings &GetSqlDateTimeFormatSettings() {
  const quint64 stamp = FormatSettingsStamp();
  const SqlDateTimeDetail::TChosenSettings &chosen = SqlDateTimeDetail::Chosen;
  if (stamp == chosen.Stamp) [[likely]]
    return *chosen.Settings;
  return SqlDateTimeDetail::ChooseFormatSettings(stamp);
}

// Text of a value under a format ("c", "yyyy-mm-dd hh:nn:ss.zzzzzz", ...);
// an empty format means "c".
QString SqlDateTimeToString(const TSqlDateTime &value, const QString &format,
                            const TFormatSettings &settings);
QString FormatSqlDateTime(const QString &format, const TSqlDateTime &value,
                          const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
// The long time format with `digits` fraction digits.
QString SqlTimeFormat(int digits, const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
QString SqlDateToStr(const TSqlDateTime &value,
                     const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
QString SqlTimeToStr(const TSqlDateTime &value, int digits,
                     const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
QString SqlDateTimeToStr(const TSqlDateTime &value, int digits,
                         const TFormatSettings &settings = GetSqlDateTimeFormatSettings());

// Parsing. The Try forms never raise; on false the value may hold partly
// scanned fields. TryStrToSqlDate and TryStrToSqlDateTimeAsIs keep a date
// that is not a calendar date (month 0, 30 February) as read.
bool TryStrToSqlTime(const QString &text, TSqlDateTime &value,
                     const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
bool TryStrToSqlDateTime(const QString &text, TSqlDateTime &value,
                         const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
bool TryStrToSqlDate(const QString &text, TSqlDateTime &value,
                     const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
bool TryStrToSqlDateTimeAsIs(const QString &text, TSqlDateTime &value,
                             const TFormatSettings &settings = GetSqlDateTimeFormatSettings());

// These raise EConvertError "'%s' is not a valid time", "... date and time",
// "... date".
TSqlDateTime StrToSqlTime(const QString &text,
                          const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
TSqlDateTime StrToSqlDateTime(const QString &text,
                              const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
TSqlDateTime StrToSqlDate(const QString &text,
                          const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
TSqlDateTime StrToSqlDateTimeAsIs(const QString &text,
                                  const TFormatSettings &settings = GetSqlDateTimeFormatSettings());
