/*
 * Learns by trial how a date format lays out its digits, then writes values by filling a template
 * instead of running the format's writer. Find comes first and fills the template and the digit
 * list; Write uses both. MapServerText then relates each digit to its place in the server's text,
 * so that WriteServer can copy characters without parsing a value. When the whole layout matches a
 * stretch of the server's text, the copy is a single run.
 */
#include "dataaccess/sqltime/DigitLayout.h"

#include "dataaccess/sqltime/SqlDateTime.h"

#include <QDate>

#include <algorithm>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

bool TDigitLayout::Find(const TCompiledDateFormat &Format) {
  // How many decimal places each part has, in the order of TPart; the fraction counts nanoseconds
  // and so has nine.
  static constexpr int kPlaces[] = {4, 2, 2, 2, 2, 2, 9};
  // Every place of every field holds a digit other than 0 here, and each
  // one can be changed alone to any digit that still makes a value.
  const TDateTimeFormatFields base{2111, 11, 11, 11, 11, 11, 111111111};
  // The template is the base value as written, and it stays filled in even if the search fails
  // later, so Size() means something only once Found() is true.
  if (!Format.Compiled() || !WriterText(Format, base, FTemplate))
    return false;
  std::vector<TDateTimeFormatFields> tried;
  for (int part = fpYear; part <= fpFraction; ++part) {
    int divisor = 1;
    for (int place = 0; place < kPlaces[part]; ++place, divisor *= 10) {
      const int baseValue = PartOf(base, TPart(part));
      const int baseDigit = baseValue / divisor % 10;
      qsizetype pos = -1;
      for (int digit = 0; digit <= 9; ++digit) {
        // Swaps one decimal digit and leaves the others: year 2111 with digit 5 at place 1 gives
        // 2111 + (5 - 1) * 10 = 2151.
        const int value = baseValue + (digit - baseDigit) * divisor;
        // Out-of-range values are not tried: for the last digit of month 11 only 10 and 12 remain.
        if (digit == baseDigit || value < kLow[part] || value > kHigh[part])
          continue;
        TDateTimeFormatFields probe = base;
        SetPart(probe, TPart(part), value);
        tried.push_back(probe);
        QString text;
        // Another length means a field of varying width, which no fixed template can hold.
        if (!WriterText(Format, probe, text) || text.size() != FTemplate.size())
          return Fail();
        qsizetype changed = -1;
        for (qsizetype i = 0; i < text.size(); ++i) {
          if (text[i] == FTemplate[i])
            continue;
          // A second changed character means the field is shown twice or as something other than
          // plain digits.
          if (changed >= 0)
            return Fail();
          changed = i;
        }
        if (changed < 0)
          continue; // the digit is not shown
        // The character must be the digit itself in both texts, and every digit tried at this
        // place must land on the same position.
        if (text[changed] != QChar(u'0' + digit) || FTemplate[changed] != QChar(u'0' + baseDigit) ||
            (pos >= 0 && pos != changed))
          return Fail();
        pos = changed;
      }
      if (pos >= 0) {
        FDigits.push_back({pos, TPart(part), place});
        FShown |= 1u << part;
        FPlaces[part] = std::max(FPlaces[part], place + 1);
      }
    }
  }
  for (const TDateTimeFormatFields &f : Spread())
    tried.push_back(f);
  // Changing one digit at a time cannot reveal fields that affect each other, so all values are
  // written both ways and compared.
  for (const TDateTimeFormatFields &f : tried) {
    QString text;
    if (!WriterText(Format, f, text) || text != Text(f))
      return Fail();
  }
  FFound = true;
  return true;
}

// Does no range check: the caller makes sure that Fits holds and that Out has room for Size()
// characters.
void TDigitLayout::Write(const TDateTimeFormatFields &f, char16_t *Out) const {
  std::memcpy(Out, FTemplate.constData(), size_t(FTemplate.size()) * sizeof(char16_t));
  // The digits of each field shown, worked out once from its last place
  // on (a division by 10 each), not a division by its power per digit.
  char16_t digits[fpFraction + 1][9];
  for (int part = fpYear; part <= fpFraction; ++part) {
    int v = PartOf(f, TPart(part));
    // Place 0 is the last digit, so month 7 with two places gives '7' and then '0'.
    for (int place = 0; place < FPlaces[part]; ++place, v /= 10)
      digits[part][place] = char16_t(u'0' + v % 10);
  }
  for (const TDigit &d : FDigits)
    Out[d.Pos] = digits[d.Part][d.Place];
}

bool TDigitLayout::MapServerText(int DateAt, int TimeAt) {
  FServerDigits.clear();
  for (const TDigit &d : FDigits) {
    const int base = d.Part <= fpDay ? DateAt : TimeAt;
    // The layout shows a date or time digit that the server's text does not carry, so the whole
    // mapping is dropped.
    if (base < 0) {
      FServerDigits.clear();
      return FServerMapped = false;
    }
    // The places of a field count from its last digit.
    static constexpr int kLast[] = {3, 6, 9, 1, 4, 7, 17};
    // With DateAt 0, the month of "2024-07-15" has place 0 at 6 and place 1 at 5; with TimeAt 11,
    // the last fraction digit is at 11 + 17 = 28.
    FServerDigits.push_back({d.Pos, base + kLast[d.Part] - d.Place});
  }
  FServerRun = -1;
  if (!FServerDigits.empty()) {
    // Each character of the text is the server's at the same distance: a
    // digit that digit, any other the separator the server's form has
    // there ("yyyy-mm-dd", a space, "hh:nn:ss.fffffffff").
    const qsizetype run = FServerDigits.front().At - FServerDigits.front().Pos;
    const auto separatorAt = [&](qsizetype i) -> char16_t {
      if (DateAt >= 0 && i >= DateAt && i < DateAt + 10)
        return i - DateAt == 4 || i - DateAt == 7 ? u'-' : 0;
      // The space counts only when the time follows the date directly.
      if (DateAt >= 0 && TimeAt == DateAt + 11 && i == DateAt + 10)
        return u' ';
      if (TimeAt >= 0 && i >= TimeAt && i < TimeAt + 18) {
        const qsizetype at = i - TimeAt;
        return at == 2 || at == 5 ? u':' : at == 8 ? u'.' : 0;
      }
      return 0;
    };
    std::vector<bool> digit(size_t(FTemplate.size()), false);
    bool copies = run >= 0;
    for (const TServerDigit &d : FServerDigits) {
      copies = copies && d.At - d.Pos == run;
      digit[size_t(d.Pos)] = true;
    }
    // A time shown as "hh:nn" with TimeAt 11 gives run 11; "dd.MM.yyyy" gives none, since its year
    // stands further right than the server's.
    for (qsizetype i = 0; copies && i < FTemplate.size(); ++i)
      copies = digit[size_t(i)] || (separatorAt(run + i) != 0 &&
                                    separatorAt(run + i) == FTemplate[i].unicode());
    if (copies)
      FServerRun = run;
  }
  return FServerMapped = true;
}

void TDigitLayout::WriteServer(QByteArrayView Server, char16_t *Out) const {
  const qsizetype size = Server.size();
  const char *text = Server.data();
  // A server text too short for the run, such as one with a trimmed fraction, goes digit by digit
  // below.
  if (FServerRun >= 0 && size >= FServerRun + FTemplate.size()) {
    const auto *from = reinterpret_cast<const unsigned char *>(text + FServerRun);
    const qsizetype n = FTemplate.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Interleaving with zero bytes widens eight characters to UTF-16 at once; the bound keeps both
    // the load and the store inside n, and the loop below takes the rest.
    for (; i + 8 <= n; i += 8) {
      const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + i));
      _mm_storeu_si128(reinterpret_cast<__m128i *>(Out + i),
                       _mm_unpacklo_epi8(eight, _mm_setzero_si128()));
    }
#endif
    for (; i < n; ++i)
      Out[i] = char16_t(from[i]);
    return;
  }
  std::memcpy(Out, FTemplate.constData(), size_t(FTemplate.size()) * sizeof(char16_t));
  for (const TServerDigit &d : FServerDigits)
    Out[d.Pos] = d.At < size ? char16_t(static_cast<unsigned char>(text[d.At])) : u'0';
}

bool TDigitLayout::WriterText(const TCompiledDateFormat &Format, const TDateTimeFormatFields &f,
                              QString &Text) {
  // Only the day-of-week callback reads this copy; the writer takes its fields from f.
  TSqlDateTime v;
  v.Year = int16_t(f.Year);
  v.Month = uint8_t(f.Month);
  v.Day = uint8_t(f.Day);
  v.Hour = int16_t(f.Hour);
  v.Minute = int8_t(f.Minute);
  v.Second = int8_t(f.Second);
  v.Fractions = f.Fractions;
  // A day name of a day the calendar does not have cannot be written.
  try {
    return Format.Write(
        f, [&v] { return IsZeroSqlDateTime(v) ? 0 : SqlDateTimeDayOfWeek(v); }, Text);
  } catch (const Exception &) {
    return false;
  }
}

std::vector<TDateTimeFormatFields> TDigitLayout::Spread() {
  std::vector<TDateTimeFormatFields> values;
  // The fixed seed makes every search try the same values, so a format always gets the same
  // answer.
  uint32_t seed = 12345;
  auto next = [&seed](int Low, int High) {
    // Unsigned arithmetic wraps by definition, and the shift drops the low bits, which repeat
    // soonest in such a generator.
    seed = seed * 1103515245u + 12345u;
    return Low + int((seed >> 8) % uint32_t(High - Low + 1));
  };
  for (int i = 0; i < 64; ++i) {
    TDateTimeFormatFields f;
    for (int part = fpYear; part <= fpFraction; ++part)
      SetPart(f, TPart(part), next(kLow[part], kHigh[part]));
    // Days the calendar has, for formats with day names.
    f.Year = std::max(f.Year, 1);
    // The year is raised to 1 before this line because QDate has no year 0.
    f.Day = std::min(f.Day, QDate(f.Year, f.Month, 1).daysInMonth());
    values.push_back(f);
  }
  values.push_back({1, 1, 1, 0, 0, 0, 0});
  values.push_back({9999, 12, 31, 23, 59, 59, 999999999});
  return values;
}

// Unlike Fits, this tests parts that are not shown as well, so a bare time with month 0 is
// refused.
bool TDigitLayout::InCalendarRange(const TDateTimeFormatFields &f) {
  for (int part = fpYear; part <= fpFraction; ++part) {
    const int v = PartOf(f, TPart(part));
    if (v < kLow[part] || v > kHigh[part])
      return false;
  }
  return true;
}

void TDigitLayout::SetPart(TDateTimeFormatFields &f, TPart Part, int Value) {
  switch (Part) {
  case fpYear:
    f.Year = Value;
    break;
  case fpMonth:
    f.Month = Value;
    break;
  case fpDay:
    f.Day = Value;
    break;
  case fpHour:
    f.Hour = Value;
    break;
  case fpMinute:
    f.Minute = Value;
    break;
  case fpSecond:
    f.Second = Value;
    break;
  default:
    f.Fractions = Value;
  }
}

// Returns false so that Find can drop its partial results and leave in one statement.
bool TDigitLayout::Fail() {
  FDigits.clear();
  FShown = 0;
  std::fill(std::begin(FPlaces), std::end(FPlaces), 0);
  return false;
}
