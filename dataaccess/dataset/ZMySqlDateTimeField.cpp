#include "dataaccess/dataset/ZMySqlDateTimeField.h"

#include "dataaccess/components/ShortBytes.h"
#include "dataaccess/sqltime/DigitLayout.h"
#include "dataaccess/sqltime/MySqlDateTimeText.h"
#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "platform/rtl/CompiledDateFormat.h"
#include "platform/rtl/DateUtils.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qint64 NanoSecondsPerDay = qint64(MSecsPerDay) * 1000000;

QTime TimeOfSql(const TSqlDateTime &v) {
  return QTime(v.Hour, v.Minute, v.Second, v.Fractions / 1000000);
}

// A platform date-time with the milliseconds it carries.
TSqlDateTime SqlOfDateTime(TDateTime Value) {
  return DateTimeToSqlDateTime(Value);
}

} // namespace

int TZMySqlDateTimeField::DataSize() const {
  switch (FDataType) {
  case ftDate:
    return 10;
  case ftTime:
    return 17;
  default:
    return 26;
  }
}

bool TZMySqlDateTimeField::CheckTypeSize(int Size) const {
  return Size == 10 || Size == 17 || Size == 26 || Size == 0;
}

QString TZMySqlDateTimeField::StoredText(const QVariant &Stored) {
  QString s = Stored.typeId() == QMetaType::QByteArray ? QString::fromLatin1(Stored.toByteArray())
                                                       : Stored.toString();
  int n = s.size();
  while (n > 0 && s[n - 1] <= u' ')
    --n;
  s.truncate(n);
  return s;
}

QString TZMySqlDateTimeField::RawText() const {
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return QString();
  return StoredText(stored);
}

QString TZMySqlDateTimeField::ZeroText() const {
  switch (FDataType) {
  case ftDate:
    return QStringLiteral("0000-00-00");
  case ftTime:
    return QStringLiteral("00:00:00");
  default:
    return QStringLiteral("0000-00-00 00:00:00");
  }
}

// "0000-00-00", "0000-00-00 00:00:00" and that with a zero fraction. A time
// of 00:00:00 is midnight, a value, not a zero date.
bool TZMySqlDateTimeField::IsZeroText(const QString &Text) const {
  if (FDataType == ftTime || !Text.startsWith(QLatin1String("0000-00-00")))
    return false;
  for (QChar c : Text)
    if (c != u'0' && c != u'-' && c != u':' && c != u' ' && c != u'.')
      return false;
  return true;
}

namespace {

// The server's own forms, read without the general scanner: "yyyy-mm-dd",
// "yyyy-mm-dd hh:nn:ss[.f]" and "hh:nn:ss[.f]" (no sign, fields in range).
// False for anything else, which the general scanner then reads.
bool ParseServerForm(QStringView s, TFieldType type, TSqlDateTime &value) {
  int p = 0;
  auto at = [&](int i) { return s[i].unicode(); };
  auto digits = [&](int n, int &out) {
    out = 0;
    for (int i = 0; i < n; ++i, ++p) {
      if (p >= s.size() || at(p) < u'0' || at(p) > u'9')
        return false;
      out = out * 10 + (at(p) - u'0');
    }
    return true;
  };
  auto expect = [&](char16_t c) { return p < s.size() && at(p++) == c; };
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, fractions = 0;
  if (type != ftTime) {
    if (!digits(4, year) || !expect(u'-') || !digits(2, month) || !expect(u'-') ||
        !digits(2, day) || month < 1 || month > 12 || day < 1 || day > 31)
      return false;
    if (type == ftDate) {
      if (p != s.size())
        return false;
      value = SqlDateTimeOf(year, month, day);
      return true;
    }
    if (!expect(u' '))
      return false;
  }
  if (!digits(2, hour) || !expect(u':') || !digits(2, minute) || !expect(u':') ||
      !digits(2, second) || hour > 23 || minute > 59 || second > 59)
    return false;
  if (p < s.size()) {
    if (!expect(u'.'))
      return false;
    int n = 0;
    for (; p < s.size() && n < 9; ++p, ++n) {
      if (at(p) < u'0' || at(p) > u'9')
        return false;
      fractions = fractions * 10 + (at(p) - u'0');
    }
    if (n == 0 || p != s.size())
      return false;
    for (; n < 9; ++n)
      fractions *= 10;
  }
  value = SqlDateTimeOf(year, month, day, hour, minute, second, fractions);
  return true;
}

// The same for the bytes a record keeps, read at their fixed places.
int TwoDigits(const char *p) {
  const unsigned a = unsigned(static_cast<unsigned char>(p[0])) - '0';
  const unsigned b = unsigned(static_cast<unsigned char>(p[1])) - '0';
  return a > 9 || b > 9 ? -1 : int(a * 10 + b);
}

// Eight characters of the server's text looked at as one word, XORed with
// Form (the text's form with '0' in every digit's place): true when every
// digit's place holds a digit, its byte now the digit's value, and every
// place Separators marks the character Form has there, its byte now zero.
static_assert(std::endian::native == std::endian::little, "a word's first byte is its lowest");
Q_ALWAYS_INLINE bool EightPlaces(const char *p, uint64_t Form, uint64_t Separators,
                                 uint64_t &Places) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const uint64_t x = word ^ Form;
  // Every byte 0 to 9 (no carry goes from one byte into the next).
  if ((((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7676767676767676ULL) | x) & 0x8080808080808080ULL ||
      (x & Separators))
    return false;
  Places = x;
  return true;
}
// The two digits at places I and I + 1 of such a word.
Q_ALWAYS_INLINE int TwoPlaces(uint64_t Places, int I) {
  return int(Places >> (8 * I) & 0xFF) * 10 + int(Places >> (8 * I + 8) & 0xFF);
}

// The time of the server's text from At to its end: "hh:nn:ss[.f]", as
// ParseServerForm reads it.
Q_ALWAYS_INLINE bool ParseServerTime(QByteArrayView s, qsizetype at, int &hour, int &minute,
                                     int &second, int &fractions) {
  const char *p = s.data();
  const qsizetype n = s.size();
  uint64_t places;
  // "hh:nn:ss": "00:00:00", its colons in the third and the sixth place.
  if (n < at + 8 || !EightPlaces(p + at, 0x30303A30303A3030ULL, 0x0000FF0000FF0000ULL, places))
    return false;
  hour = TwoPlaces(places, 0);
  minute = TwoPlaces(places, 3);
  second = TwoPlaces(places, 6);
  if (hour > 23 || minute > 59 || second > 59)
    return false;
  fractions = 0;
  if (n > at + 8) {
    const qsizetype digits = n - (at + 9);
    if (p[at + 8] != '.' || digits < 1 || digits > 9)
      return false;
    for (qsizetype i = at + 9; i < n; ++i) {
      const unsigned d = unsigned(static_cast<unsigned char>(p[i])) - '0';
      if (d > 9)
        return false;
      fractions = fractions * 10 + int(d);
    }
    for (qsizetype i = digits; i < 9; ++i)
      fractions *= 10;
  }
  return true;
}

bool ParseServerForm(QByteArrayView s, TFieldType type, TSqlDateTime &value) {
  const char *p = s.data();
  const qsizetype n = s.size();
  int year = 0, month = 0, day = 0;
  qsizetype at = 0; // where the time starts
  if (type != ftTime) {
    // "yyyy-mm-": "0000-00-", its hyphens in the fifth and the eighth place.
    uint64_t places;
    if (n < 10 || !EightPlaces(p, 0x2D30302D30303030ULL, 0xFF0000FF00000000ULL, places))
      return false;
    month = TwoPlaces(places, 5);
    day = TwoDigits(p + 8);
    if (month < 1 || month > 12 || day < 1 || day > 31)
      return false;
    year = TwoPlaces(places, 0) * 100 + TwoPlaces(places, 2);
    if (type == ftDate) {
      if (n != 10)
        return false;
      value = SqlDateTimeOf(year, month, day);
      return true;
    }
    if (n < 11 || p[10] != ' ')
      return false;
    at = 11;
  }
  int hour, minute, second, fractions;
  if (!ParseServerTime(s, at, hour, minute, second, fractions))
    return false;
  value = SqlDateTimeOf(year, month, day, hour, minute, second, fractions);
  return true;
}

// Whether a value read by ParseServerForm is a calendar value (what
// KindOfValue calls tkValue): a time of day always is, a date needs a year
// from 1 on and a day its month has.
bool ServerFormIsValue(const TSqlDateTime &Value, TFieldType Type) {
  // (Every month has 28 days.)
  return Type == ftTime ||
         (Value.Year >= 1 &&
          (Value.Day <= 28 || Value.Day <= DaysInAMonth(Value.Year, Value.Month)));
}

// The edit text of a date, time or date-time value in the user's format,
// read once into the steps of the compiled writer (the general writer
// writes what those leave). A format of padded numbers is written from its
// template (TDigitLayout). A date-time whose time part is one and whose
// text is its date's text, a space and its time's text (as the writer
// writes them apart, for every value tried) keeps its date's text while
// rows of the same day follow one another, and writes only the time's
// digits into a copy of it.
class TEditTextFormat {
public:
  TEditTextFormat(TFieldType Type, int Digits, const TFormatSettings &Settings)
      : FType(Type), FDigits(Digits),
        FStamp(&Settings == &FormatSettings ? FormatSettingsStamp() : 0), FSettings(Settings),
        FFormat(Type == ftDate ? Settings.ShortDateFormat
                : Type == ftTime
                    ? SqlTimeFormat(Digits, Settings)
                    : Settings.ShortDateFormat + QLatin1Char(' ') + SqlTimeFormat(Digits, Settings),
                Settings, TDateTimeFormatOptions()) {
    std::memcpy(FSettingsBytes, &Settings, sizeof FSettingsBytes);
    // The server's texts: "yyyy-mm-dd", "yyyy-mm-dd hh:nn:ss[.f]", "hh:nn:ss[.f]".
    if (FLayout.Find(FFormat))
      FLayout.MapServerText(Type == ftTime ? -1 : 0, Type == ftDate ? -1 : Type == ftTime ? 0 : 11);
    else if (Type == ftDateTime)
      FindSplit(Settings);
  }

  bool Fits(TFieldType Type, int Digits, const TFormatSettings &Settings) const {
    if (Type != FType || Digits != FDigits)
      return false;
    // The process-wide settings not changed since they were last found to
    // fit still have the stamp they had then: one comparison, as this is
    // asked for every value shown.
    return (&Settings == &FormatSettings && FStamp == FormatSettingsStamp()) || FitsBytes(Settings);
  }

  // Fits for other settings, or for the process-wide ones after a change.
  [[gnu::noinline]] bool FitsBytes(const TFormatSettings &Settings) const {
    const quint64 stamp = FormatSettingsStamp();
    // Settings not changed since they were last found to fit are the same
    // bytes: every text still shares its data with the copy kept here (a
    // change gives the changed text new data, and the copy keeps the old
    // data from being freed and taken again). Told with one comparison of
    // the settings' date and time part alone (the number and currency
    // conventions before it and the century window after it write no date
    // or time).
    if (std::memcmp(reinterpret_cast<const unsigned char *>(&Settings) + DateTimeBytesAt,
                    FSettingsBytes + DateTimeBytesAt, DateTimeBytesSize) != 0 &&
        !FitsChanged(Settings))
      return false;
    if (&Settings == &FormatSettings)
      FStamp = stamp;
    return true;
  }

  // Fits for settings whose bytes changed since they were kept: the same
  // texts (shared or equal) fit, and are kept for the next value.
  [[gnu::noinline]] bool FitsChanged(const TFormatSettings &Settings) const {
    const TFormatSettings &s = FSettings;
    if (Settings.DateSeparator == s.DateSeparator && Settings.TimeSeparator == s.TimeSeparator &&
        Shared(Settings.ShortDateFormat, s.ShortDateFormat) &&
        Shared(Settings.LongDateFormat, s.LongDateFormat) &&
        Shared(Settings.ShortTimeFormat, s.ShortTimeFormat) &&
        Shared(Settings.LongTimeFormat, s.LongTimeFormat) &&
        Shared(Settings.TimeAMString, s.TimeAMString) &&
        Shared(Settings.TimePMString, s.TimePMString) &&
        Shared(Settings.ShortMonthNames, s.ShortMonthNames) &&
        Shared(Settings.LongMonthNames, s.LongMonthNames) &&
        Shared(Settings.ShortDayNames, s.ShortDayNames) &&
        Shared(Settings.LongDayNames, s.LongDayNames)) {
      Keep(Settings);
      return true;
    }
    if (Settings.ShortDateFormat == s.ShortDateFormat &&
        Settings.LongTimeFormat == s.LongTimeFormat &&
        FFormat.Fits(FFormat.Format(), Settings, TDateTimeFormatOptions())) {
      Keep(Settings);
      return true;
    }
    return false;
  }

  QString Write(const TSqlDateTime &Value, const TFormatSettings &Settings) const {
    const TDateTimeFormatFields fields{Value.Year,   Value.Month,  Value.Day,      Value.Hour,
                                       Value.Minute, Value.Second, Value.Fractions};
    if (FLayout.Found() && FLayout.Fits(fields))
      return FLayout.Text(fields);
    QString text;
    if (FSplit && TDigitLayout::InCalendarRange(fields) && SplitText(fields, text))
      return text;
    // Day names need a real date, as the general writer has it.
    if (FFormat.Write(
            fields, [&Value] { return IsZeroSqlDateTime(Value) ? 0 : SqlDateTimeDayOfWeek(Value); },
            text))
      return text;
    return SqlDateTimeToString(Value, FFormat.Format(), Settings);
  }

  // The same text for a value read from Server, the server's text of it in
  // its own form (ParseServerForm), appended to Text: digits are copied
  // from it, not worked out of the value.
  void AppendServer(QString &Text, QByteArrayView Server, const TSqlDateTime &Value,
                    const TFormatSettings &Settings) const {
    const TDateTimeFormatFields fields{Value.Year,   Value.Month,  Value.Day,      Value.Hour,
                                       Value.Minute, Value.Second, Value.Fractions};
    if (FLayout.ServerMapped() && FLayout.Fits(fields)) {
      FLayout.WriteServer(Server, AppendRoom(Text, FLayout.Size()));
      KeepServerDate(Server);
      return;
    }
    if (FSplit && FTimeLayout.ServerMapped() && TDigitLayout::InCalendarRange(fields) &&
        SplitText(fields, Text, Server)) {
      KeepServerDate(Server);
      return;
    }
    Text += Write(Value, Settings);
  }

  // The text of a date-time read from Server (not parsed yet) whose date
  // is that of the last value written here from a server's text: only its
  // time is read, the date was found a calendar date then. Rows of one day
  // follow one another in most results. False (nothing written) for any
  // other text.
  bool AppendServerOfKeptDate(QString &Text, QByteArrayView Server) const {
    if (!FServerDateKept || Server.size() < qsizetype(sizeof FServerDate) ||
        std::memcmp(Server.data(), FServerDate, sizeof FServerDate) != 0)
      return false;
    if (!IsServerTimeOfDay(Server, qsizetype(sizeof FServerDate)))
      return false;
    AppendTimeOfKeptDate(Text, Server);
    return true;
  }

  // The same for the text a record keeps in Room bytes (see KeptTextSize)
  // where it is a date-time of that date without a fraction: its size is
  // then known from the bytes looked at already ("yyyy-mm-dd hh:nn:ss", no
  // zero byte among them, and the zero byte after them). False (nothing
  // written) for any other, which AppendServerOfKeptDate then reads.
  Q_ALWAYS_INLINE bool AppendKeptOfKeptDate(QString &Text, const char *Kept, qsizetype Room) const {
    constexpr qsizetype size = qsizetype(sizeof FServerDate) + 8;
    if (!FServerDateKept || Room <= size || Kept[size] != 0 ||
        std::memcmp(Kept, FServerDate, sizeof FServerDate) != 0)
      return false;
    const QByteArrayView server(Kept, size);
    if (!IsServerTimeOfDay(server, qsizetype(sizeof FServerDate)))
      return false;
    AppendTimeOfKeptDate(Text, server);
    return true;
  }

private:
  // The text of a date-time of the kept date whose time is a time of day
  // (every part in its range, as the layouts' texts need).
  Q_ALWAYS_INLINE void AppendTimeOfKeptDate(QString &Text, QByteArrayView Server) const {
    if (FLayout.ServerMapped())
      WriteServerText(FLayout, Server, AppendRoom(Text, FLayout.Size()));
    else
      WriteServerText(FTimeLayout, Server, AppendSplitDate(Text));
  }

  // Layout.WriteServer, with a run of the server's characters written
  // here.
  static Q_ALWAYS_INLINE void WriteServerText(const TDigitLayout &Layout, QByteArrayView Server,
                                              char16_t *Out) {
    const qsizetype run = Layout.ServerRun();
    if (run >= 0 && Server.size() >= run + Layout.Size())
      WidenBytesInline(Out, Server.data() + run, Layout.Size());
    else
      Layout.WriteServer(Server, Out);
  }

  // Keeps the date of a date-time's server text just written from it
  // (its parts all calendar ones) for AppendServerOfKeptDate.
  void KeepServerDate(QByteArrayView Server) const {
    FServerDateKept =
        FType == ftDateTime && Server.size() >= qsizetype(sizeof FServerDate) && Server[10] == ' ';
    if (FServerDateKept)
      std::memcpy(FServerDate, Server.data(), sizeof FServerDate);
  }

  // Settings the format fits, kept with their bytes for Fits.
  void Keep(const TFormatSettings &Settings) const {
    FSettings = Settings;
    std::memcpy(FSettingsBytes, &Settings, sizeof FSettingsBytes);
  }

  template <class T> static bool Shared(const T &A, const T &B) {
    return A.constData() == B.constData() && A.size() == B.size();
  }

  void FindSplit(const TFormatSettings &Settings) {
    FDateFormat = std::make_unique<TCompiledDateFormat>(Settings.ShortDateFormat, Settings,
                                                        TDateTimeFormatOptions());
    TCompiledDateFormat time(SqlTimeFormat(FDigits, Settings), Settings, TDateTimeFormatOptions());
    if (!FDateFormat->Compiled() || !FTimeLayout.Find(time))
      return;
    FTimeLayout.MapServerText(-1, 11);
    std::vector<TDateTimeFormatFields> tried = TDigitLayout::Spread();
    // Days of one month, one year and one week, and every month.
    for (int day = 1; day <= 31; ++day)
      tried.push_back({2024, 5, day, day % 24, day, day, day * 1000});
    for (int month = 1; month <= 12; ++month)
      tried.push_back({1999, month, 28, 23 - month, 59 - month, month, 0});
    for (const TDateTimeFormatFields &f : tried) {
      QString whole, date;
      if (!TDigitLayout::WriterText(FFormat, f, whole) ||
          !TDigitLayout::WriterText(*FDateFormat, f, date) ||
          whole != date + QLatin1Char(' ') + FTimeLayout.Text(f))
        return;
    }
    FSplit = true;
  }

  // The value's text appended to Text (its date's text kept from the last
  // value of another day, the time's digits written after it, from Server
  // where that is the server's text of the value); false (nothing written)
  // when the date writer cannot write it.
  bool SplitText(const TDateTimeFormatFields &f, QString &Text, QByteArrayView Server = {}) const {
    if (FSplitDate.empty() || f.Year != FSplitDay.Year || f.Month != FSplitDay.Month ||
        f.Day != FSplitDay.Day) {
      QString date;
      if (!TDigitLayout::WriterText(*FDateFormat, f, date))
        return false;
      FSplitDay = f;
      FServerDateKept = false; // it was the text of another day
      FSplitDate.assign(reinterpret_cast<const char16_t *>(date.constData()), size_t(date.size()));
      FSplitDate.push_back(u' ');
    }
    char16_t *time = AppendSplitDate(Text);
    if (Server.isNull())
      FTimeLayout.Write(f, time);
    else
      FTimeLayout.WriteServer(Server, time);
    return true;
  }

  // The last date's text and its space appended to Text, with room for
  // the time's text after them; where the time goes.
  Q_ALWAYS_INLINE char16_t *AppendSplitDate(QString &Text) const {
    const size_t dateSize = FSplitDate.size();
    char16_t *out = AppendRoom(Text, qsizetype(dateSize) + FTimeLayout.Size());
    CopyShortBytes(out, FSplitDate.data(), dateSize * sizeof(char16_t));
    return out + dateSize;
  }

  TFieldType FType;
  int FDigits;
  // The stamp of the process-wide settings when they were last found to
  // fit (0: not yet; stamps start at 1).
  mutable quint64 FStamp;
  mutable TFormatSettings FSettings;
  mutable unsigned char FSettingsBytes[sizeof(TFormatSettings)];
  // The settings that date and time texts are written with: from the date
  // separator to the long day names, one after the other.
  static constexpr size_t DateTimeBytesAt = offsetof(TFormatSettings, DateSeparator);
  static constexpr size_t DateTimeBytesSize =
      offsetof(TFormatSettings, LongDayNames) + sizeof(QStringList) - DateTimeBytesAt;
  static_assert(
      offsetof(TFormatSettings, DateSeparator) < offsetof(TFormatSettings, TimeSeparator) &&
      offsetof(TFormatSettings, TimeSeparator) < offsetof(TFormatSettings, ShortDateFormat) &&
      offsetof(TFormatSettings, ShortDateFormat) < offsetof(TFormatSettings, LongDateFormat) &&
      offsetof(TFormatSettings, LongDateFormat) < offsetof(TFormatSettings, ShortTimeFormat) &&
      offsetof(TFormatSettings, ShortTimeFormat) < offsetof(TFormatSettings, LongTimeFormat) &&
      offsetof(TFormatSettings, LongTimeFormat) < offsetof(TFormatSettings, TimeAMString) &&
      offsetof(TFormatSettings, TimeAMString) < offsetof(TFormatSettings, TimePMString) &&
      offsetof(TFormatSettings, TimePMString) < offsetof(TFormatSettings, ShortMonthNames) &&
      offsetof(TFormatSettings, ShortMonthNames) < offsetof(TFormatSettings, LongMonthNames) &&
      offsetof(TFormatSettings, LongMonthNames) < offsetof(TFormatSettings, ShortDayNames) &&
      offsetof(TFormatSettings, ShortDayNames) < offsetof(TFormatSettings, LongDayNames));
  TCompiledDateFormat FFormat;
  TDigitLayout FLayout;
  // The date and time written apart.
  bool FSplit = false;
  std::unique_ptr<TCompiledDateFormat> FDateFormat;
  TDigitLayout FTimeLayout;
  mutable TDateTimeFormatFields FSplitDay;
  mutable std::u16string FSplitDate; // the last date's text and a space
  // The date and the space of the last date-time written from a server's
  // text, as the server writes them ("yyyy-mm-dd ").
  mutable bool FServerDateKept = false;
  mutable char FServerDate[11] = {};
};

// The format last given out on this thread (see EditTextFormat).
thread_local const TEditTextFormat *tLastEditTextFormat = nullptr;

[[gnu::noinline]] const TEditTextFormat &FindEditTextFormat(TFieldType Type, int Digits,
                                                            const TFormatSettings &Settings) {
  thread_local std::vector<TEditTextFormat> formats;
  const TEditTextFormat *found = nullptr;
  for (const TEditTextFormat &f : formats)
    if (f.Fits(Type, Digits, Settings)) {
      found = &f;
      break;
    }
  if (!found) {
    if (formats.size() >= 8)
      formats.clear();
    formats.emplace_back(Type, Digits, Settings);
    found = &formats.back();
  }
  // Set after every change of the list, which may move its formats.
  tLastEditTextFormat = found;
  return *found;
}

// The edit text of a value, with the format made again only when the
// settings change: a grid asks for it for every value it shows, mostly of
// one column after another, so the format of the last value is tried first.
inline const TEditTextFormat &EditTextFormat(TFieldType Type, int Digits,
                                             const TFormatSettings &Settings) {
  const TEditTextFormat *last = tLastEditTextFormat;
  if (last && last->Fits(Type, Digits, Settings)) [[likely]]
    return *last;
  return FindEditTextFormat(Type, Digits, Settings);
}

QString EditTextOf(const TSqlDateTime &Value, TFieldType Type, int Digits) {
  const TFormatSettings &settings = GetSqlDateTimeFormatSettings();
  return EditTextFormat(Type, Digits, settings).Write(Value, settings);
}

// The same for a value kept in the server's own form (Server), appended to
// Text; false (nothing written) for a text that is no calendar value in
// that form.
[[gnu::noinline]] bool AppendEditTextOfServerText(QString &Text, QByteArrayView Server,
                                                  TFieldType Type, int Digits) {
  const TFormatSettings &settings = GetSqlDateTimeFormatSettings();
  const TEditTextFormat &format = EditTextFormat(Type, Digits, settings);
  if (format.AppendServerOfKeptDate(Text, Server))
    return true;
  TSqlDateTime value;
  if (!ParseServerForm(Server, Type, value) || !ServerFormIsValue(value, Type))
    return false;
  format.AppendServer(Text, Server, value, settings);
  return true;
}

// The same for the server's text a record keeps in Room bytes (see
// KeptTextSize): a date-time of the date written last is written without
// its size being looked for first, as a grid asks for every row.
Q_ALWAYS_INLINE bool AppendEditTextOfKeptText(QString &Text, const char *Kept, qsizetype Room,
                                              TFieldType Type, int Digits) {
  if (Type == ftDateTime && EditTextFormat(Type, Digits, GetSqlDateTimeFormatSettings())
                                .AppendKeptOfKeptDate(Text, Kept, Room))
    return true;
  return AppendEditTextOfServerText(Text, QByteArrayView(Kept, KeptTextSize(Kept, Room)), Type,
                                    Digits);
}

} // namespace

bool TZMySqlDateTimeField::ParseText(const QString &Text, TSqlDateTime &Value) const {
  if (ParseServerForm(QStringView(Text), FDataType, Value))
    return true;
  Value = EmptySqlDateTime;
  const QString t = Text.trimmed();
  if (t.isEmpty())
    return false;
  switch (FDataType) {
  case ftDate:
    return TryStrToSqlDate(t, Value, MySqlFormatSettings());
  case ftTime:
    return TryStrToSqlTime(t, Value, MySqlFormatSettings());
  default: {
    // A date-time literal must have its date: a bare time is no date-time.
    if (!TryStrToSqlDateTimeAsIs(t, Value, MySqlFormatSettings()))
      return false;
    return t.size() >= 10 && t[4] == u'-';
  }
  }
}

int TZMySqlDateTimeField::DigitsOf(const QString &Text) const {
  if (FDataType == ftDate)
    return 0;
  if (FDecimals >= 0)
    return std::min(FDecimals, 6);
  const int dot = Text.lastIndexOf(u'.');
  if (dot < 0 || Text.indexOf(u':') < 0 || dot < Text.lastIndexOf(u':'))
    return 0;
  int n = 0;
  for (int i = dot + 1; i < Text.size() && Text[i].isDigit(); ++i)
    ++n;
  return std::min(n, 6);
}

QString TZMySqlDateTimeField::ServerText(const TSqlDateTime &Value, int Digits) const {
  switch (FDataType) {
  case ftDate:
    return SqlDateToSqlText(Value);
  case ftTime:
    return SqlTimeToSqlText(SqlDateTimeTimePart(Value), Digits);
  default:
    return SqlDateTimeToSqlText(Value, Digits);
  }
}

void TZMySqlDateTimeField::WriteText(const QString &Text) {
  TField::SetAsVariant(Text);
}

TZMySqlDateTimeField::TTextKind TZMySqlDateTimeField::KindOfText(const QString &Text,
                                                                 TSqlDateTime &Value) const {
  if (IsZeroText(Text))
    return tkZeroDate;
  if (!ParseText(Text, Value))
    return tkText;
  return KindOfValue(Value);
}

TZMySqlDateTimeField::TTextKind TZMySqlDateTimeField::KindOfValue(const TSqlDateTime &Value) const {
  if (FDataType == ftTime) {
    // Only a time of day is a platform time; anything else stays text.
    const qint64 ns = SqlTimeToNanoSeconds(Value);
    return ns < 0 || ns >= NanoSecondsPerDay ? tkText : tkValue;
  }
  if (!IsValidSqlDateTime(Value) || Value.Year < 1 || Value.Month < 1 || Value.Day < 1 ||
      !QDate::isValid(Value.Year, Value.Month, Value.Day))
    return tkText;
  return tkValue;
}

QVariant TZMySqlDateTimeField::ValueOf(const QVariant &Stored) const {
  if (!Stored.isValid() || VarIsNull(Stored))
    return Null();
  const QString text = StoredText(Stored);
  TSqlDateTime v;
  switch (KindOfText(text, v)) {
  case tkZeroDate:
    return SqlZeroDate;
  case tkText:
    return text;
  case tkValue:
    break;
  }
  return PlatformValue(v);
}

QVariant TZMySqlDateTimeField::PlatformValue(const TSqlDateTime &Value) const {
  if (FDataType == ftTime)
    return TimeOfSql(Value);
  const QDate date(Value.Year, Value.Month, Value.Day);
  if (FDataType == ftDate)
    return date;
  return QDateTime(date, TimeOfSql(Value));
}

bool TZMySqlDateTimeField::StoredValue(QDate &Date, QTime &Time) const {
  QByteArrayView text;
  TZDataset *source = FReader.Source(this);
  return source && source->StoredText(this, text) && ValueOfServerText(text, Date, Time);
}

namespace {

// The day number of a day of the proleptic Gregorian calendar from the year
// 1 on, as QDate counts its days (a reader of many dates makes each so).
qint64 DayNumberOf(int year, int month, int day) {
  const int a = month <= 2 ? 1 : 0;
  const qint64 y = qint64(year) + 4800 - a;
  const int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

} // namespace

bool TZMySqlDateTimeField::ValueOfServerText(QByteArrayView Text, QDate &Date, QTime &Time) const {
  const char *p = Text.data();
  if (FDataType == ftDateTime && FLastDay.Valid && Text.size() >= 19) {
    // "yyyy-mm-dd " as the last value read had it: that day, with its time.
    uint64_t head, tail;
    std::memcpy(&head, p, sizeof head);
    std::memcpy(&tail, p + 3, sizeof tail);
    int hour, minute, second, fractions;
    if (head == FLastDay.Head && tail == FLastDay.Tail) {
      if (!ParseServerTime(Text, 11, hour, minute, second, fractions))
        return false;
      Date = FLastDay.Date;
      Time = QTime::fromMSecsSinceStartOfDay(((hour * 60 + minute) * 60 + second) * 1000 +
                                             fractions / 1000000);
      return true;
    }
  }
  if (FDataType == ftDate) {
    // "yyyy-mm-dd" read here as ParseServerForm reads it, a calendar day
    // as ServerFormIsValue tells it: an export asks for every row.
    uint64_t places;
    if (Text.size() != 10 || !EightPlaces(p, 0x2D30302D30303030ULL, 0xFF0000FF00000000ULL, places))
      return false;
    const int year = TwoPlaces(places, 0) * 100 + TwoPlaces(places, 2);
    const int month = TwoPlaces(places, 5);
    const int day = TwoDigits(p + 8);
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 ||
        (day > 28 && day > DaysInAMonth(year, month)))
      return false;
    Date = QDate::fromJulianDay(DayNumberOf(year, month, day));
    Time = QTime();
    return true;
  }
  TSqlDateTime v;
  if (!ParseServerForm(Text, FDataType, v) || !ServerFormIsValue(v, FDataType))
    return false;
  Date = FDataType == ftTime ? QDate() : QDate::fromJulianDay(DayNumberOf(v.Year, v.Month, v.Day));
  Time = FDataType == ftDate
             ? QTime()
             : QTime::fromMSecsSinceStartOfDay(((v.Hour * 60 + v.Minute) * 60 + v.Second) * 1000 +
                                               v.Fractions / 1000000);
  if (FDataType == ftDateTime) {
    // (A date-time read is at least "yyyy-mm-dd hh:nn:ss".)
    std::memcpy(&FLastDay.Head, p, sizeof FLastDay.Head);
    std::memcpy(&FLastDay.Tail, p + 3, sizeof FLastDay.Tail);
    FLastDay.Date = Date;
    FLastDay.Valid = true;
  }
  return true;
}

QVariant TZMySqlDateTimeField::AsVariant() const {
  // A value in the server's own form is read where the record keeps it:
  // an export asks for the value of every row.
  QDate date;
  QTime time;
  if (StoredValue(date, time))
    return FDataType == ftTime   ? QVariant(time)
           : FDataType == ftDate ? QVariant(date)
                                 : QVariant(QDateTime(date, time));
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return Null();
  return ValueOf(stored);
}

TZMySqlDateTimeFieldStatus TZMySqlDateTimeField::DateTimeStatus() const {
  const QVariant v = AsVariant();
  if (VarIsClear(v))
    return mdfzOk;
  if (v.typeId() == QMetaType::Double && v.toDouble() == SqlZeroDate)
    return mdfzZeroDate;
  if (v.typeId() == QMetaType::QString || (v.typeId() == QMetaType::Int && v.toInt() == -2))
    return mdfzInvalidDate;
  return mdfzOk;
}

double TZMySqlDateTimeField::AsFloat() const {
  const QVariant v = AsVariant();
  if (VarIsClear(v))
    return 0;
  switch (v.typeId()) {
  case QMetaType::Double:
    return v.toDouble();
  case QMetaType::QString:
    return -2;
  case QMetaType::QDate:
    return QDateTimeToDateTime(v.toDate().startOfDay());
  case QMetaType::QTime:
    return static_cast<double>(v.toTime().msecsSinceStartOfDay()) / MSecsPerDay;
  default:
    return QDateTimeToDateTime(v.toDateTime());
  }
}

QDateTime TZMySqlDateTimeField::AsDateTime() const {
  const QVariant v = AsVariant();
  switch (v.typeId()) {
  case QMetaType::QDate:
    return v.toDate().startOfDay();
  case QMetaType::QTime:
    return QDateTime(QDate(1899, 12, 30), v.toTime());
  case QMetaType::QDateTime:
    return v.toDateTime();
  default:
    return QDateTime();
  }
}

QString TZMySqlDateTimeField::GetText(bool DisplayText) const {
  // The server's own form of a value of this kind, read where the record
  // keeps it: a grid shows a text of every row.
  QByteArrayView stored;
  TZDataset *source = FReader.Source(this);
  if (FDecimals >= 0 && source && (!DisplayText || FDisplayFormat.isEmpty()) &&
      source->StoredText(this, stored)) {
    QString text;
    if (AppendEditTextOfServerText(text, stored, FDataType, DigitsOf(QString())))
      return text;
  }
  const QString raw = RawText();
  if (raw.isEmpty() && IsNull())
    return QString();
  // Told apart on the text alone: a local date-time value would look up the
  // time zone for every row shown.
  TSqlDateTime value;
  if (KindOfText(raw, value) != tkValue)
    return raw; // the zero date and values that are no calendar date
  if (DisplayText && !FDisplayFormat.isEmpty())
    return FormatSqlDateTime(FDisplayFormat, value);
  // The edit text keeps the column's fraction digits, so that editing
  // another part of a DATETIME(6) value keeps its microseconds.
  return EditTextOf(value, FDataType, FDataType == ftDate ? 0 : DigitsOf(raw));
}

void TZMySqlDateTimeField::AppendText(QString &Text) const {
  // As GetText writes the edit text of a value kept in the server's form.
  TZDataset *source = FReader.Source(this);
  if (FDecimals >= 0 && source) {
    // (The column's fraction digits are known: DigitsOf needs no text.)
    const int digits = FDataType == ftDate ? 0 : std::min(FDecimals, 6);
    const TFieldDesc *d = nullptr;
    if (const TRecordData *record = source->FieldRecord(this, d, FReader.DescCache())) {
      // Browsing: read where the record keeps it.
      const char *kept = TZDataset::KeptTextOf(d, record);
      if (kept && AppendEditTextOfKeptText(Text, kept, d->DataSize, FDataType, digits))
        return;
    } else {
      QByteArrayView stored;
      if (source->StoredText(this, stored) &&
          AppendEditTextOfServerText(Text, stored, FDataType, digits))
        return;
    }
  }
  Text += GetText(false);
}

QString TZMySqlDateTimeField::TextOf(const QVariant &Value) const {
  if (VarIsClear(Value))
    return QString();
  switch (Value.typeId()) {
  case QMetaType::Double:
    return Value.toDouble() == SqlZeroDate ? ZeroText() : FloatToStr(Value.toDouble());
  case QMetaType::QString:
    return Value.toString();
  default:
    break;
  }
  TSqlDateTime v;
  if (Value.typeId() == QMetaType::QDate)
    v = SqlOfDateTime(QDateTimeToDateTime(Value.toDate().startOfDay()));
  else if (Value.typeId() == QMetaType::QTime)
    v = SqlOfDateTime(static_cast<double>(Value.toTime().msecsSinceStartOfDay()) / MSecsPerDay);
  else
    v = SqlOfDateTime(QDateTimeToDateTime(Value.toDateTime()));
  if (!FDisplayFormat.isEmpty())
    return FormatSqlDateTime(FDisplayFormat, v);
  const int digits = v.Fractions ? 3 : 0;
  switch (FDataType) {
  case ftDate:
    return SqlDateToStr(v);
  case ftTime:
    return SqlTimeToStr(SqlDateTimeTimePart(v), digits);
  default:
    return SqlDateTimeToStr(v, digits);
  }
}

void TZMySqlDateTimeField::SetAsString(const QString &Value) {
  const QString text = Value.trimmed();
  if (text.isEmpty()) {
    Clear();
    return;
  }
  if (text == u"0000-00-00 00:00:00" || text == u"0000-00-00") {
    WriteText(FDataType == ftDate ? QStringLiteral("0000-00-00") : text);
    return;
  }
  TSqlDateTime v;
  // The server's own text goes back as it is, with its fraction and also
  // when it is no calendar date (the server may allow those).
  if (ParseText(text, v)) {
    WriteText(ServerText(v, DigitsOf(text)));
    return;
  }
  bool error = true;
  TDateTime scanned = 0;
  if (!FDisplayFormat.isEmpty())
    scanned = ScanDateTimeByFormat(text, FDisplayFormat, error);
  if (!error) {
    v = SqlOfDateTime(scanned);
  } else {
    // The edit text in the user's locale, fraction digits included.
    bool ok;
    switch (FDataType) {
    case ftDate:
      ok = TryStrToSqlDate(text, v) || TryEditTextToSqlDateTime(text, v);
      break;
    case ftTime:
      ok = TryStrToSqlTime(text, v);
      break;
    default:
      ok = TryEditTextToSqlDateTime(text, v);
      break;
    }
    if (!ok)
      throw Exception(QStringLiteral("Invalid date format '%1'").arg(Value));
  }
  const int digits = FDecimals >= 0 ? std::min(FDecimals, 6) : SqlFractionDigits(v.Fractions);
  WriteText(ServerText(v, std::min(digits, 6)));
}

void TZMySqlDateTimeField::SetAsVariant(const QVariant &Value) {
  if (VarIsClear(Value)) {
    TField::SetAsVariant(Null());
    return;
  }
  if (VarIsStr(Value)) {
    SetAsString(Value.toString());
    return;
  }
  if (VarIsOrdinal(Value) && Value.typeId() != QMetaType::Bool && Value.toLongLong() == -2)
    DatabaseError(QStringLiteral("Date is invalid"));
  TSqlDateTime v;
  if (VarIsSqlDateTime(Value)) {
    v = VarToSqlDateTime(Value);
  } else if (VarIsSqlTimeInterval(Value)) {
    v = VarToSqlTimeInterval(Value);
  } else if (Value.typeId() == QMetaType::QDateTime) {
    v = SqlOfDateTime(QDateTimeToDateTime(Value.toDateTime()));
  } else if (Value.typeId() == QMetaType::QDate) {
    v = SqlOfDateTime(QDateTimeToDateTime(Value.toDate().startOfDay()));
  } else if (Value.typeId() == QMetaType::QTime) {
    v = SqlOfDateTime(static_cast<double>(Value.toTime().msecsSinceStartOfDay()) / MSecsPerDay);
  } else {
    bool ok = false;
    const double d = Value.toDouble(&ok);
    if (!ok)
      VarCastError();
    if (d == SqlZeroDate && FDataType != ftTime) {
      WriteText(ZeroText());
      return;
    }
    v = SqlOfDateTime(d);
  }
  if (FDataType == ftDate)
    v = SqlDateTimeDatePart(v);
  else if (FDataType == ftTime && !VarIsSqlTimeInterval(Value))
    v = SqlDateTimeTimePart(v);
  const int digits = FDecimals >= 0 ? std::min(FDecimals, 6) : SqlFractionDigits(v.Fractions);
  WriteText(ServerText(v, std::min(digits, 6)));
}

void TZMySqlDateTimeField::SetAsDateTime(const QDateTime &Value) {
  SetAsVariant(Value.isValid() ? QVariant(Value) : Null());
}

// ---------------------------------------------------------------------------

QString TZMySqlTimeStringField::Formatted(const QString &Raw) const {
  TSqlDateTime v;
  if (!TryStrToSqlTime(Raw.trimmed(), v, MySqlFormatSettings()))
    return Raw;
  const qint64 ns = SqlTimeToNanoSeconds(v);
  if (ns < 0 || ns >= NanoSecondsPerDay)
    return Raw;
  const TDateTime t = static_cast<double>(ns / 1000000) / MSecsPerDay;
  return FormatDateTime(FDisplayFormat.isEmpty() ? QStringLiteral("hh:nn:ss") : FDisplayFormat, t);
}

QVariant TZMySqlTimeStringField::ValueOf(const QVariant &Stored) const {
  if (!Stored.isValid() || VarIsNull(Stored))
    return Null();
  return Formatted(Stored.toString().left(MaxLength));
}

QVariant TZMySqlTimeStringField::AsVariant() const {
  QVariant stored;
  if (!FDataSet || !FDataSet->GetFieldData(this, stored))
    return Null();
  return ValueOf(stored);
}

QString TZMySqlTimeStringField::AsString() const {
  const QVariant v = AsVariant();
  return VarIsClear(v) ? QString() : v.toString();
}

void TZMySqlTimeStringField::SetAsString(const QString &Value) {
  bool error = true;
  const TDateTime t = FDisplayFormat.isEmpty()
                          ? 0
                          : ScanDateTimeByFormat(Value, NormalizeFormatMask(FDisplayFormat), error);
  QString text;
  if (error) {
    text = Value;
  } else {
    const qint64 ms = std::llround(t * MSecsPerDay);
    const qint64 secs = ms / 1000;
    text = QString::asprintf("%.2lld:%.2lld:%.2lld", secs / 3600, (secs / 60) % 60, secs % 60);
  }
  TField::SetAsVariant(text.left(MaxLength));
}

void TZMySqlTimeStringField::SetAsDateTime(const QDateTime &Value) {
  if (!Value.isValid()) {
    Clear();
    return;
  }
  SetAsString(FormatDateTime(FDisplayFormat.isEmpty() ? QStringLiteral("hh:nn:ss") : FDisplayFormat,
                             QDateTimeToDateTime(Value)));
}
