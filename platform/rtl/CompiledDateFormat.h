#pragma once

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// A date-time format read once into steps that write a value exactly as
// FormatDateTimeFields writes it with the same settings and options: the
// writer of a grid column or an export, which formats every value of a
// column with one format. Numbers, month and day names, day halves and the
// 12-hour clock, separators and quoted text are compiled; the letters that
// take other formats in ("c", "t", "ddddd") leave the format to the general
// writer, and so do negative values and texts longer than the room on the
// stack.
class TCompiledDateFormat {
public:
  TCompiledDateFormat(const QString &Format, const TFormatSettings &Settings,
                      const TDateTimeFormatOptions &Options);

  const QString &Format() const { return FFormat; }
  bool Compiled() const { return FCompiled; }
  // The format was read with these settings and the same kind of options
  // (the day-of-week function aside).
  bool Fits(const QString &Format, const TFormatSettings &Settings,
            const TDateTimeFormatOptions &Options) const;
  // The text of a value; false where the general writer must write it
  // (not compiled, a negative field, a text too long).
  bool Write(const TDateTimeFormatFields &Fields, const std::function<int()> &DayOfWeek,
             QString &Text) const;
  // Write's text appended to Text (nothing appended where Write gives false).
  bool Append(const TDateTimeFormatFields &Fields, const std::function<int()> &DayOfWeek,
              QString &Text) const;
  // The steps before the first that reads the time of day read the date
  // alone: their count (all of them where none reads the time). Append's
  // text is that of these steps followed by that of the others, so that a
  // writer of many values may keep the first part of each day.
  int StepCount() const { return int(FSteps.size()); }
  int DateStepCount() const;
  // Append with the steps from First up to Last alone (false where Append
  // gives false for the value, or the part is too long).
  bool AppendSteps(const TDateTimeFormatFields &Fields, const std::function<int()> &DayOfWeek,
                   QString &Text, int First, int Last) const;
  // The text of a value, by the steps or else by the general writer.
  QString Text(const TDateTimeFormatFields &Fields, const std::function<int()> &DayOfWeek) const;

  enum TStepKind : uint8_t {
    skText,
    skYear,
    skYear2,
    skMonth,
    skMonthName, // Digits 3 for the short name
    skDay,
    skDayName, // Digits 3 for the short name
    skHour,
    skHour12,
    skHalf, // Text before noon, Text2 after
    skMinute,
    skSecond,
    skFraction,    // Digits digits of the fraction
    skMilliseconds // at least Digits digits of the milliseconds
  };
  struct TStep {
    TStepKind Kind;
    int Digits;
    QString Text, Text2;
  };
  // The steps the format was read into, for a writer that describes the
  // format to another program; they describe it only where Compiled().
  const std::vector<TStep> &Steps() const { return FSteps; }

private:
  bool Compile();
  void Add(TStepKind Kind, int Digits, const QString &Text = QString(),
           const QString &Text2 = QString());
  bool StartsWith(qsizetype Pos, QLatin1StringView What) const;
  bool Uses12HourClock(qsizetype Pos) const;

  QString FFormat;
  TFormatSettings FSettings;
  bool FHoursOfDay, FMilliseconds, FEraYear;
  bool FCompiled = false;
  std::vector<TStep> FSteps;
};
