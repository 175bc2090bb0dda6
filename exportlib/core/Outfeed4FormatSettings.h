#pragma once

#include "platform/rtl/CompiledDateFormat.h"
#include "platform/rtl/DateUtils.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The number and date settings that an export formats its values with.
//
// Each run builds its own object from the system's settings and the
// separators of its formats, so an export never changes settings that other
// threads of the process use. Format strings have their usual meaning: in a
// number mask "," groups and "." is the decimal point; in a date mask "/" and
// ":" stand for the date and time separators.
struct TOutfeedFormatSettings : TFormatSettings {
  // The settings of the default locale (QLocale()).
  static TOutfeedFormatSettings System();
  // The list separator of the default locale, "," when it has none.
  static QChar ListSeparator();
};

// Texts in UTF-8 after what `out` holds, the bytes the export's writer makes
// of them in a row: a text as the UTF-8 encoder writes it (a lone surrogate
// as the replacement character), and UTF-8 bytes as the encoder writes what
// QString::fromUtf8 reads of them (valid bytes are copied as they are,
// others go that way).
void OutfeedAppendUtf8(QByteArray &out, QStringView text);
void OutfeedAppendUtf8Bytes(QByteArray &out, QByteArrayView bytes);
// Bytes appended as they are (without the general insert of
// QByteArray::append, for the many short pieces of a row). Where the array
// is not shared and has the room (the writer's buffer keeps it from row to
// row), they go straight after its bytes, its terminating zero after them.
inline void OutfeedAppendBytes(QByteArray &out, const char *bytes, qsizetype count) {
  QByteArray::DataPointer &d = out.data_ptr();
  if (!d.needsDetach() && d.freeSpaceAtEnd() > count) {
    std::memcpy(d.data() + d.size, bytes, size_t(count));
    d.size += count;
    d.data()[d.size] = 0;
    return;
  }
  const qsizetype had = out.size();
  out.resize(had + count);
  std::memcpy(out.data() + had, bytes, size_t(count));
}
// Room for count more bytes after what `out` holds, their values not yet
// written; made in place where the array is not shared and has the room.
inline void OutfeedGrowBytes(QByteArray &out, qsizetype count) {
  QByteArray::DataPointer &d = out.data_ptr();
  if (!d.needsDetach() && d.freeSpaceAtEnd() > count) {
    d.size += count;
    d.data()[d.size] = 0;
    return;
  }
  out.resize(out.size() + count);
}
inline void OutfeedAppendByte(QByteArray &out, char byte) {
  QByteArray::DataPointer &d = out.data_ptr();
  if (!d.needsDetach() && d.freeSpaceAtEnd() > 1) {
    d.data()[d.size++] = byte;
    d.data()[d.size] = 0;
    return;
  }
  out.append(byte);
}

// A double in the platform's general form: up to 15 significant digits, the
// exponent form beyond them ("1.5E+20", "1E-05"), the settings' decimal point.
QString OutfeedFloatText(double value, const TOutfeedFormatSettings &fs);

// A double as the shortest text that reads back to the same value, in
// fixed notation from 1E-06 to below 1E+21 ("-0.000123", "3.14159265358979",
// "1000000") and in the exponent form beyond ("1.5E+21", "1E-07"), with the
// settings' decimal point and no grouping.
QString OutfeedExactFloatText(double value, const TOutfeedFormatSettings &fs);
// The same text in UTF-8 after what `out` holds.
void OutfeedAppendExactFloat(QByteArray &out, double value, const TOutfeedFormatSettings &fs);
// A decimal's exact text ("-12.3400", as the server gives it) with the
// settings' decimal point.
QString OutfeedExactDecimalText(const QString &text, const TOutfeedFormatSettings &fs);

// Formats a number by a mask ("#,###,##0.00", "0.000E+00", "0;(0);zero", quoted
// literals) as the platform's float formatting does; values are rounded half
// away from zero from their 15 significant digits.
QString OutfeedFormatFloat(const QString &format, double value, const TOutfeedFormatSettings &fs);

// Formats an integer given by its exact decimal digits (with an optional
// sign) by a number mask, digit for digit: no precision is lost to floating
// arithmetic however long the number is.
QString OutfeedFormatInteger(const QString &format, const QString &decimalText,
                             const TOutfeedFormatSettings &fs);
// The same for a 64-bit integer.
QString OutfeedFormatInteger(const QString &format, qint64 value, const TOutfeedFormatSettings &fs);

// Formats an exact decimal text ("-123.456") by a number mask, rounding half
// away from zero in decimal: no digit is lost to floating arithmetic.
QString OutfeedFormatDecimal(const QString &format, const QString &decimalText,
                             const TOutfeedFormatSettings &fs);

QString OutfeedFormatDateTime(const QString &format, TDateTime value,
                              const TOutfeedFormatSettings &fs);
// The same for a day (what it gives for OutfeedDateToDateTime(date)), read
// from the date's own year, month and day.
QString OutfeedFormatDate(const QString &format, const QDate &date,
                          const TOutfeedFormatSettings &fs);
// The same for a value of a column that keeps Digits digits of a second's
// fraction, Nanoseconds being the value's: where the format writes seconds
// and no fraction of its own, the fraction follows the seconds after a ".",
// so that DATETIME(6) values read back whole. Otherwise as above.
QString OutfeedFormatDateTimeFraction(const QString &format, TDateTime value, int nanoseconds,
                                      int digits, const TOutfeedFormatSettings &fs);
// The format with Digits "z" after its seconds and a ".", where it writes
// seconds and no fraction of its own: the format a sheet's cells of such a
// column show. Otherwise the format as it is.
QString OutfeedFormatWithSecondFraction(const QString &format, int digits);
// The steps a date-time format is written by with these settings, as the
// values of a column are (TCompiledDateFormat::Steps); none where the format
// takes other formats in ("c", "t", "ddddd").
std::vector<TCompiledDateFormat::TStep> OutfeedDateFormatSteps(const QString &format,
                                                               const TOutfeedFormatSettings &fs);

// A number mask read once, for the many values of one column: appends what
// OutfeedFormatFloat and OutfeedFormatInteger give with the same mask.
class TOutfeedNumberFormat {
public:
  explicit TOutfeedNumberFormat(const QString &format);
  ~TOutfeedNumberFormat();
  TOutfeedNumberFormat(const TOutfeedNumberFormat &) = delete;
  TOutfeedNumberFormat &operator=(const TOutfeedNumberFormat &) = delete;

  const QString &Format() const { return FFormat; }
  void AppendFloat(QString &out, double value, const TOutfeedFormatSettings &fs) const;
  void AppendInteger(QString &out, qint64 value, const TOutfeedFormatSettings &fs) const;
  // The same texts in UTF-8 (see OutfeedAppendUtf8).
  void AppendFloat(QByteArray &out, double value, const TOutfeedFormatSettings &fs) const;
  void AppendInteger(QByteArray &out, qint64 value, const TOutfeedFormatSettings &fs) const;

private:
  struct TParsed;
  QString FFormat;
  std::unique_ptr<const TParsed> FParsed; // none for an empty mask
};

// A date-time format read once, for the many values of one column: appends
// what OutfeedFormatDateTime gives with the same format and settings.
class TOutfeedDateFormat {
public:
  TOutfeedDateFormat(const QString &format, const TOutfeedFormatSettings &fs);
  ~TOutfeedDateFormat();
  TOutfeedDateFormat(const TOutfeedDateFormat &) = delete;
  TOutfeedDateFormat &operator=(const TOutfeedDateFormat &) = delete;

  // The value given by its date-time number.
  void Append(QString &out, TDateTime value) const;
  // The value given by its fields as DecodeDateTime gives them (whole
  // milliseconds) beside its number, which names the day of the week and
  // goes to the general writer where the steps cannot write the value.
  void Append(QString &out, const TDateTimeFormatFields &fields, TDateTime value) const;
  // The format begins with a part that reads the date alone and goes on with
  // the time (see TCompiledDateFormat::DateStepCount): the text of a value
  // given by its fields is that of the date part followed by that of the
  // time part, so that a writer of many values keeps the first per day.
  bool SplitsAtTime() const { return FDateSteps > 0; }
  // Each part of a value's text; false (nothing appended) where the value
  // takes the general writer.
  bool AppendDatePart(QString &out, const TDateTimeFormatFields &fields,
                      const std::function<int()> &dayOfWeek) const;
  bool AppendTimePart(QString &out, const TDateTimeFormatFields &fields,
                      const std::function<int()> &dayOfWeek) const;

private:
  QString FFormat;
  TOutfeedFormatSettings FSettings;
  int FDateSteps = 0; // the steps of the date part where the format splits, else 0
  std::unique_ptr<const TCompiledDateFormat> FCompiled; // none for an empty format
};

// Reads texts with the settings; nothing when the text is no number or date.
std::optional<double> OutfeedTextToFloat(const QString &text, const TOutfeedFormatSettings &fs);
// A date, a time or both; a time alone has the date part 0.
std::optional<TDateTime> OutfeedTextToDateTime(const QString &text,
                                               const TOutfeedFormatSettings &fs);

// A date, time or date-time variant (QDate, QTime, QDateTime or a number of
// days) as the platform's date-time number.
TDateTime OutfeedVariantToDateTime(const QVariant &value);
// The same for a QDate, a QTime and a QDateTime of the two.
TDateTime OutfeedDateToDateTime(const QDate &date);
TDateTime OutfeedTimeToDateTime(const QTime &time);
TDateTime OutfeedDateAndTimeToDateTime(const QDate &date, const QTime &time);
