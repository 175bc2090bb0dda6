#pragma once

#include "exportlib/core/Outfeed4.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <initializer_list>

// The export library's helpers live in a namespace of their own: the import
// library has helpers of the same names, and the wizards link both.
namespace Outfeed4Common {

// ---------------------------------------------------------------------------
// Value conversion

// The value of export column `index` at the source's current record: the
// export text and the typed data. `settings` are the run's number and date
// settings.
void GetColumnValue(const TOutfeedSourceRef &source, const TOutfeedFormats *formats,
                    const TOutfeedColumns *columns, int index, int skipRecCount, int recordCounter,
                    const TOutfeedFormatSettings &settings, QString &text, QVariant &data);

// The export text of a field's value that is not NULL (data: its Value()),
// by the column's own format (colFormat) or else the formats' one.
QString DataSetValueText(const IOutfeedField *field, const QVariant &data,
                         const QString &colFormat, const TOutfeedFormats *formats,
                         const TOutfeedFormatSettings &settings);

// The field's value as text; binary values as Base64 without line breaks.
QString FieldToText(const IOutfeedField *field, const TOutfeedFormatSettings &settings);

// A 64-bit (or longer, given as decimal text) integer by an integer mask,
// digit for digit.
QString FormatBigInt(const QVariant &value, const QString &format,
                     const TOutfeedFormatSettings &settings);

TOutfeedColType GuessColType(const QString &text, const QString &trueText, const QString &falseText,
                             const TOutfeedFormatSettings &settings);

// True for the field types whose values are binary large objects.
bool IsBlobFieldType(TOutfeedFieldType type);
// True for the field types whose values are bytes (exported as Base64).
bool IsBinaryFieldType(TOutfeedFieldType type);

// ---------------------------------------------------------------------------
// Code pages

// The system code pages: Linux has none, so they are settings. The ANSI code
// page is the one of the character-set unit; OEM defaults to 437 and
// Macintosh to 10000.
int SystemAnsiCodePage();
int SystemOemCodePage();
int SystemMacCodePage();
void SetSystemCodePages(int oem, int mac);

// Converts a text to a Windows code page; characters without a mapping
// become "?" (strict: raise the character set's encoding error). Raises
// EOutfeedError for a code page the system cannot convert to.
QByteArray WideToCodePage(const QString &S, int codePage, bool strict = false);

// ---------------------------------------------------------------------------
// Wide-string helpers (positions from 1; 0 means not found)

int WideCompare(const QString &S1, const QString &S2);
int WideCompareNoCase(const QString &S1, const QString &S2);
QString WideUpper(const QString &S);
int WidePosFrom(const QString &Sub, const QString &S, int Start);
int WidePos(const QString &Sub, const QString &S);
void WideInsertAt(const QString &Source, QString &S, int Index);
void WideDeleteAt(QString &S, int Index, int Count);
QString WideQuote(const QString &S, QChar Quote);
// Appends S in quotes, its quotes doubled.
void AppendWideQuoted(QString &Out, QStringView S, QChar Quote);

constexpr int rfReplaceAll = 1;
constexpr int rfIgnoreCase = 2;
QString ReplaceWideText(const QString &S, const QString &Old, const QString &New, int Flags);

// Office Open XML text escaping.
QString EscapeXmlText(const QString &S, bool DropControls);
QString ColorToHexRGB(unsigned color);

// ---------------------------------------------------------------------------
// Text and number helpers

QString NormalizeDecimalPoint(const QString &S, const TOutfeedFormatSettings &settings);
bool StrEquals(const QString &S1, const QString &S2);
bool IsCharInSet(QChar C, const QByteArray &Set);
QByteArray UpperCaseAnsiLetters(const QByteArray &S);
int TextToCharCode(const QString &S);
QString CharCodeToText(int Code);
QChar GetListSeparator();
inline int MinInt(int A, int B) {
  return A < B ? A : B;
}
inline int MaxInt(int A, int B) {
  return A > B ? A : B;
}
QString AddNumberToFileName(const QString &FileName, int Number, int Digits);

// ---------------------------------------------------------------------------
// Page measures (dots are 1/72 inch)

using Outfeed4Enums::TOutfeedPageFormat;
using enum Outfeed4Enums::TOutfeedPageFormat;
using Outfeed4Enums::TOutfeedUnits;
using enum Outfeed4Enums::TOutfeedUnits;

int InchToDot(double X);
int MMToDot(double X);
double DotToInch(double D);
double DotToMM(double D);
double RoundTo(int Digits, double X);
int UnitsToDots(TOutfeedUnits Unit, double X);
double DotsToUnits(TOutfeedUnits Unit, double D);
double PageFormatWidth(TOutfeedPageFormat Format);
double PageFormatHeight(TOutfeedPageFormat Format);

// ---------------------------------------------------------------------------
// SQL literal encoders

QString ByteToHex(quint8 B);
QString StreamToHex(TStream *Stream);
QString StreamToHexLiteral(TStream *Stream, const QString &Prefix, const QString &Suffix,
                           qint64 MaxLen);
QString BytesToHexLiteral(const QString &S, const QString &Prefix, const QString &Suffix,
                          qint64 MaxLen);
QString OctalEscape(const QByteArray &Bytes, bool Quote);
QString StreamToOctalText(TStream *Stream);
QString BlobToDB2Literal(const QString &S);
QString EscapeSQLText(const QString &S);
QString BlobToHex0x(const QString &S);
QString BlobToMySQLHex(const QString &S);
QString BlobToOracleLiteral(const QString &S, TOutfeedFieldType FieldType);
QString BlobToPostgresLiteral(const QString &S);
bool WordInArray(quint16 W, std::initializer_list<quint16> Array);

// ---------------------------------------------------------------------------
// Pictures

enum TImagePictureType : uint8_t {
  iptBmp,
  iptGif,
  iptPng,
  iptWmf,
  iptEmf,
  iptIcon,
  iptPcx,
  iptJpeg,
  iptTiff,
  iptUnknown
};

// "bmp", "gif", "png", "wmf", "emf", "ico", "pcx", "jpeg", "tiff"; empty for iptUnknown.
QString PictureKindToExt(TImagePictureType kind);
// The kind of a picture from the signature of its bytes; iptUnknown when none
// fits (an empty stream included). Decoding the picture is the window
// layer's business.
TImagePictureType DetectPictureKind(const QByteArray &bytes);

// ---------------------------------------------------------------------------
// Streams and temporary names

QString StreamToBase64(TStream *Stream);
// A stream over a binary field's bytes (empty for a null value), positioned
// at 0; nullptr for other fields. The caller owns it.
std::unique_ptr<TStream> CreateFieldBlobStream(const IOutfeedField *Field);
// The system's temporary folder followed by a new GUID in braces.
QString GetTempPackageFolder();
// A new unique temporary file with the given prefix whose name then gets the
// extension Ext; empty when it cannot be made.
QString GetTempFileNameExt(const QString &Prefix, const QString &Ext);

} // namespace Outfeed4Common
