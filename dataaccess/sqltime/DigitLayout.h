#pragma once

#include "platform/rtl/CompiledDateFormat.h"

#include <QByteArrayView>
#include <QString>

#include <vector>

// The text of a value in a format of zero-padded numbers and fixed texts
// only (as "dd.MM.yyyy hh:nn:ss" or "yyyy-MM-dd"): every value is written
// in the same characters but for its digits, so the text is a copy of a
// template with the digits put in. Whether a format is one is found by
// asking its compiled writer: a value with one decimal place of one field
// changed must change one character of the text, into that digit, or
// none; and every value so tried, and more with all fields changed, must
// come out of the template as the writer writes it. Names, a 12-hour
// clock, day halves, numbers without zeros before them and anything the
// writer leaves to the general one fail that, and keep the writer.
class TDigitLayout {
public:
  bool Find(const TCompiledDateFormat &Format);

  bool Found() const { return FFound; }
  qsizetype Size() const { return FTemplate.size(); }
  // The values tried: every field the text shows in the range of a
  // calendar value (a time's date fields are 0, and not shown).
  bool Fits(const TDateTimeFormatFields &f) const {
    for (int part = fpYear; part <= fpFraction; ++part) {
      const int v = PartOf(f, TPart(part));
      if ((FShown & (1u << part)) && (v < kLow[part] || v > kHigh[part]))
        return false;
    }
    return true;
  }
  // The text written into Out (Size() characters).
  void Write(const TDateTimeFormatFields &f, char16_t *Out) const;
  QString Text(const TDateTimeFormatFields &f) const {
    QString text(FTemplate.size(), Qt::Uninitialized);
    Write(f, reinterpret_cast<char16_t *>(text.data()));
    return text;
  }

  // Finds where each digit shown stands in the server's text of a value
  // (fixed-width fields, as the server writes them) whose date starts at
  // DateAt and whose time at TimeAt (-1: it has none); false when the text
  // shows a part that such a value has not.
  bool MapServerText(int DateAt, int TimeAt);
  bool ServerMapped() const { return FServerMapped; }
  // The text written into Out (Size() characters) from the server's text
  // of the value, digit for digit: a fraction digit past its end is 0. A
  // text in the server's form (its separators where the form has them)
  // whose layout is a run of the server's characters as they stand is
  // copied from it whole.
  void WriteServer(QByteArrayView Server, char16_t *Out) const;
  // Where in the server's text that run starts, -1 where the layout is no
  // such run: a server's text of at least ServerRun() + Size() bytes is
  // then written as its bytes from there, each the character of its code.
  qsizetype ServerRun() const { return FServerRun; }

  // The compiled writer's text, with day names as the edit text has them
  // (so that a format with them is found out).
  static bool WriterText(const TCompiledDateFormat &Format, const TDateTimeFormatFields &f,
                         QString &Text);
  // Values with every field changed at once, spread over the ranges, and
  // the first and last of them.
  static std::vector<TDateTimeFormatFields> Spread();
  static bool InCalendarRange(const TDateTimeFormatFields &f);

private:
  enum TPart : uint8_t { fpYear, fpMonth, fpDay, fpHour, fpMinute, fpSecond, fpFraction };
  static constexpr int kLow[] = {0, 1, 1, 0, 0, 0, 0};
  static constexpr int kHigh[] = {9999, 12, 31, 23, 59, 59, 999999999};
  struct TDigit {
    qsizetype Pos;
    TPart Part;
    int Place; // the digit is (part / 10^Place) % 10
  };

  static int PartOf(const TDateTimeFormatFields &f, TPart Part) {
    switch (Part) {
    case fpYear:
      return f.Year;
    case fpMonth:
      return f.Month;
    case fpDay:
      return f.Day;
    case fpHour:
      return f.Hour;
    case fpMinute:
      return f.Minute;
    case fpSecond:
      return f.Second;
    default:
      return f.Fractions;
    }
  }
  static void SetPart(TDateTimeFormatFields &f, TPart Part, int Value);
  bool Fail();

  bool FFound = false;
  unsigned FShown = 0;              // bit (1 << TPart) for each part with digits in the text
  int FPlaces[fpFraction + 1] = {}; // places of each part up to its highest one shown
  QString FTemplate;
  std::vector<TDigit> FDigits;
  struct TServerDigit {
    qsizetype Pos; // in the text written
    qsizetype At;  // in the server's text
  };
  bool FServerMapped = false;
  std::vector<TServerDigit> FServerDigits;
  qsizetype FServerRun = -1; // where the text's run of the server's characters starts
};
