#pragma once

#include "importlib/InfeedDataSet.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QVariant>

// Free routines and tables shared by the import readers, the import engine and
// the import wizard: source character sets, character-code texts, number and
// date texts, hexadecimal and Base64 text, wide-string operations.

// Character sets of a text source. Each has a fixed code page
// (CharsetCodePage); -1 means none is fixed and the reader's default applies.
enum TZfdCharsetType : int {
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
constexpr int ZfdCharsetTypeCount = ctGBK + 1;

// The code page standing in for the system ANSI code page (Linux has none).
int SystemAnsiCodePage();
// The code page standing in for the system OEM code page.
int SystemOemCodePage();

int CharsetCodePage(TZfdCharsetType Charset);

// Conversions between text and the bytes of a code page; characters the code
// page cannot hold become "?".
QByteArray TextToCodePage(const QString &Text, int CodePage);
QString CodePageToText(const QByteArray &Bytes, int CodePage);
inline QByteArray TextToAnsi(const QString &Text) {
  return TextToCodePage(Text, SystemAnsiCodePage());
}
inline QString AnsiToText(const QByteArray &Bytes) {
  return CodePageToText(Bytes, SystemAnsiCodePage());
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

  // The settings of the system locale.
  static TInfeedFormatSettings SystemDefault();
  bool operator==(const TInfeedFormatSettings &) const = default;
};

// Date-time serial numbers: days since 30 December 1899, the time as the
// fraction of a day.
double EncodeImportDateTime(int Year, int Month, int Day, int Hour = 0, int Minute = 0,
                            int Second = 0, int MSec = 0);
bool TryEncodeImportDate(int Year, int Month, int Day, double &DateTime);
bool TryEncodeImportTime(int Hour, int Minute, int Second, int MSec, double &Time);
QDateTime ImportDateTimeToQDateTime(double DateTime);
double QDateTimeToImportDateTime(const QDateTime &DateTime);
QString FormatImportDateTime(const QString &Mask, double DateTime,
                             const TInfeedFormatSettings &Settings);
bool TryStrToImportDateTime(const QString &Text, double &DateTime,
                            const TInfeedFormatSettings &Settings);
bool TryStrToImportFloat(const QString &Text, double &Value, const TInfeedFormatSettings &Settings);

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

// A date-time serial number; 0 when Value does not match Mask.
double ParseDateTimeByFormat(const QString &Value, const QString &Mask);
bool TryParseImportDateTime(const QString &Text, double &DateTime,
                            const TInfeedFormatSettings &Settings);

extern const char *const ShortMonthNamesEn[12];
extern const char *const LongMonthNamesEn[12];
