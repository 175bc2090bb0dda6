#pragma once

#include "foundation/storage/Charsets.h"
#include "importlib/InfeedDataSet.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QDateTime>
#include <QVariant>

// Free routines and tables shared by the import readers, the import engine and
// the import wizard: source character sets, character-code texts, number and
// date texts, hexadecimal and Base64 text, wide-string operations.

// Character sets of a text source. Each has a fixed code page
// (CharsetCodePage); -1 means none is fixed and the reader's default applies.
enum class TZfdCharsetType : int {
  ctWinDefined,
  ctLatin1,
  ctArmscii8,
  ctAscii,
  ctCp850,
  ctCp852,
  ctCp866,
  ctCp1250,
  ctCp1251,
  ctCp1256,
  ctCp1257,
  ctDec8,
  ctGeostd8,
  ctGreek,
  ctHebrew,
  ctHp8,
  ctKeybcs2,
  ctKoi8r,
  ctKoi8u,
  ctLatin2,
  ctLatin5,
  ctLatin7,
  ctMacce,
  ctMacroman,
  ctSwe7,
  ctUtf8,
  ctUtf16,
  ctUtf32,
  ctLatin3,
  ctLatin4,
  ctLatin6,
  ctLatin8,
  ctIso8859_5,
  ctIso8859_6,
  ctCp1026,
  ctCp1254,
  ctCp1255,
  ctCp1258,
  ctCp437,
  ctCp500,
  ctCp737,
  ctCp855,
  ctCp856,
  ctCp857,
  ctCp860,
  ctCp862,
  ctCp863,
  ctCp864,
  ctCp865,
  ctCp869,
  ctCp874,
  ctCp875,
  ctIceland,
  ctBig5,
  ctKSC5601,
  ctEUC,
  ctGB2312,
  ctSJIS_0208,
  ctLatin9,
  ctLatin13,
  ctLatin15,
  ctCp1252,
  ctCp1253,
  ctCp775,
  ctCp858,
  ctCp943,
  ctTIS620,
  ctGBK,
};
constexpr int ZfdCharsetTypeCount = static_cast<int>(TZfdCharsetType::ctGBK) + 1;

// The code page of a character set by the table of text sources.
int CharsetCodePage(TZfdCharsetType Charset);
// The character set a text source of that kind is read and written with:
// the one of the same name (the system ANSI code page for ctWinDefined).
TCharsetType ZfdCharsetToEncoding(TZfdCharsetType Charset);

// The Unicode form the byte-order mark of a text names (UTF-8, UTF-16 or
// UTF-32), ctWinDefined without one; BigEndian tells the byte order of
// UTF-16 and UTF-32.
TZfdCharsetType UnicodeMarkOfText(const QByteArray &Head, bool *BigEndian = nullptr);
// The Unicode form the first bytes of a text file show: its mark, or,
// without one, zero bytes in one byte of nearly every pair that holds one,
// as UTF-16 gives them for the digits, Latin letters and separators of a
// text (a text of eight-bit characters holds no zero byte).
TZfdCharsetType UnicodeFormOfText(const QByteArray &Head, bool *BigEndian = nullptr);

// The character set standing in for the system OEM code page.
TCharsetType SystemOemEncoding();
inline QByteArray TextToAnsi(const QString &Text) {
  return UnicodeToAnsi(Text);
}
inline QString AnsiToText(const QByteArray &Bytes) {
  return AnsiToUnicode(Bytes);
}

// The value separators and date/time formats of one import run. A run keeps
// its own copy and passes it to every conversion, so one run never changes
// what another thread parses. The masks are of the classic form
// ("dd/mm/yyyy", "hh:nn:ss"; "/" and ":" stand for the separators).
struct TInfeedFormatSettings {
  QChar DecimalSeparator;
  QChar ThousandSeparator;
  QChar DateSeparator;
  QChar TimeSeparator;
  QString ShortDateFormat;
  QString LongDateFormat;
  QString ShortTimeFormat;
  QString LongTimeFormat;

  // The process-wide settings of the user's locale.
  static TInfeedFormatSettings SystemDefault();
  // The process-wide settings with these eight values, for the platform's
  // conversions.
  TFormatSettings PlatformSettings() const;
  bool operator==(const TInfeedFormatSettings &) const = default;
};

// A date-time of the platform as a QDateTime (no time zone) and back.
QDateTime ImportDateTimeToQDateTime(TDateTime DateTime);
TDateTime QDateTimeToImportDateTime(const QDateTime &DateTime);

QChar ListSeparatorChar();

QString CharCodeToText(int Code);
QString CharCodeToText(char Code);
int TextToCharCodeDef(const QString &Text, int Default);
char TextToAnsiCharDef(const QString &Text, char Default);

QString RemoveThousandSeparators(const QString &Text, const TInfeedFormatSettings &Settings);
QString DigitsOnly(const QString &Text);
QString StripNumericSpaces(const QString &Text);
QString RemoveSpaces(const QString &Text);
int ColLettersToNumber(const QString &Letters);
void ExpandTabs(QString &Text);

QString StrToHexText(const QString &Text);
bool HexTextToStr(const QString &Hex, QString &Text);
QString Base64DecodeText(const QString &Text);
QString Base64EncodeText(const QString &Text);
QString FileToBase64Text(const QString &FileName);
void ClearAnsiText(QByteArray &S);

// Formats Args into Format by the classic directives (%s %d %x %f with
// index, width and precision).
QString WideFormatText(const QString &Format, const QVariantList &Args);

// Wide-string operations of the value rules.
enum TWideReplaceFlag { rfReplaceAll = 1, rfIgnoreCase = 2 };
int WideCompareStr(const QString &S1, const QString &S2);
int WideCompareText(const QString &S1, const QString &S2);
bool WideSameText(const QString &S1, const QString &S2);
QString WideUpperCase(const QString &S);
QString WideLowerCase(const QString &S);
int WidePos(const QString &SubText, const QString &Text);
void WideInsert(const QString &Source, QString &Text, int Index);
void WideDelete(QString &Text, int Index, int Count);
QString WideReplaceText(const QString &Text, const QString &Old, const QString &New, int Flags);
QString WideQuotedStr(const QString &Text, QChar Quote);
QString AddQuotes(const QString &Value, const QString &Left, const QString &Right);
QString RemoveQuotes(const QString &Value, const QString &Left, const QString &Right);
QString UpperFirst(const QString &Text);
QString UpperFirstWord(const QString &Text);
QString Dequote(const QString &Text, QChar Quote);

// Kinds of destination field types: 0 unknown, 1 string, 2 integer,
// 3 Boolean, 4 float, 5 currency, 6 date-time, 7 bytes.
enum TInfeedFieldCategory : int {
  fcUnknown,
  fcString,
  fcInteger,
  fcBoolean,
  fcFloat,
  fcCurrency,
  fcDateTime,
  fcBytes
};
TInfeedFieldCategory FieldTypeCategory(TInfeedFieldType FieldType);
bool IsBinaryFieldType(TInfeedFieldType FieldType);

// The date text a reader gives for a date cell or field: the short date
// format of Settings with every year of one or two letters written with
// four digits, so that the text reads back as the same day whatever the
// century (a locale's "M/d/yy" would turn 1850 into 2050). The second
// adds the time of day after a blank, in the long time format, unless it
// is midnight.
QString FourDigitYearFormat(const QString &Format);
QString ImportDateText(TDateTime Value, const TFormatSettings &Settings);
// A date-time and a time of a spreadsheet cell as text, with its
// milliseconds after the seconds where it has any.
QString ImportDateTimeText(TDateTime Value, const TFormatSettings &Settings);
QString ImportTimeText(TDateTime Value, const TFormatSettings &Settings);
// A span of days of a cell shown in elapsed hours ("[h]:mm:ss") as the
// server writes a TIME, hours past a day kept: 1.0625 gives "25:30:00",
// -0.5 "-12:00:00"; milliseconds after the seconds where it has any.
QString ImportElapsedTimeText(double Days);

// A spreadsheet's day number as a date-time. A spreadsheet counts on
// through 30 December 1899, so that a time of day adds to the day before
// it as well (-0.25 is 29 December 1899 18:00); a date-time before that day
// holds its time of day as a fraction of its own sign (-1.75).
TDateTime SpreadsheetSerialToDateTime(double Serial);

// A date-time serial number; 0 when Value does not match Mask.
TDateTime ParseDateTimeByFormat(const QString &Value, const QString &Mask);
// The same, false when Value does not match Mask: a match may be the day
// zero.
bool TryParseDateTimeByFormat(const QString &Value, const QString &Mask, TDateTime &Result);
// An ISO 8601 date ("2024-02-29"), date and time ("2024-02-29 13:45",
// "2024-02-29T13:45:10.250", an offset or "Z" after it is read past: the
// value is the time written) or time alone ("13:45:10").
bool TryParseIsoDateTime(const QString &Text, TDateTime &DateTime);
// Tries the run's formats, its short date mask, ISO dates and times, the
// system formats with the run's short date mask and a serial number, in
// that order.
bool TryParseImportDateTime(const QString &Text, TDateTime &DateTime,
                            const TFormatSettings &Settings);
bool TryParseImportDateTime(const QString &Text, TDateTime &DateTime,
                            const TInfeedFormatSettings &Settings);

extern const char *const ShortMonthNamesEn[12];
extern const char *const LongMonthNamesEn[12];
