#pragma once

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringView>

class TStream;
class TStrings;

// Every encoding a text file, stream or script may be in.
enum TCharsetType : quint8 {
  ctUndefined,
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
  ctUnicode,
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
  ctGB18030,
  ctBase64
};
constexpr int CharsetTypeCount = 71;

// The client character sets of a MySQL connection.
enum TMyCharsetType : quint8 {
  myctUnknown,
  myctLatin1,
  myctArmscii8,
  myctAscii,
  myctCp850,
  myctCp852,
  myctCp866,
  myctCp1250,
  myctCp1251,
  myctCp1256,
  myctCp1257,
  myctDec8,
  myctGeostd8,
  myctGreek,
  myctHebrew,
  myctHp8,
  myctKeybcs2,
  myctKoi8r,
  myctKoi8u,
  myctLatin2,
  myctLatin5,
  myctLatin7,
  myctMacce,
  myctMacroman,
  myctSwe7,
  myctUtf8,
  myctWindowsCharset,
  myctKSC5601,
  myctBig5,
  myctGbk,
  myctUtf8mb4
};
constexpr int MyCharsetTypeCount = 31;

// A failure of a code-page converter.
class EConversionError : public Exception {
public:
  using Exception::Exception;
};

// A byte sequence or character that cannot be converted.
class ECharsetEncodingError : public EConversionError {
public:
  // Message "Can't convert symbol " followed by the text.
  explicit ECharsetEncodingError(const QString &symbol);
  // The same for 8-bit text in the system ANSI code page.
  explicit ECharsetEncodingError(const QByteArray &symbol);
};

// One character set's mapping between bytes and UTF-16. Reading and writing
// a character set always go through the same codec, so that what was read
// can be written back unchanged.
class TCharsetCodec {
public:
  virtual ~TCharsetCodec();

  // Decodes data into at most maxUnits UTF-16 code units (maxUnits < 0: no
  // limit) written to dest (nullptr: only count and step). Returns the code
  // units produced and sets consumed to the bytes used. A surrogate pair is
  // never split, and an incomplete sequence at the end of data is left
  // unconsumed for the caller. Undecodable bytes raise ECharsetEncodingError
  // when strict, else become "?".
  virtual qint64 Decode(const char *data, qint64 size, qint64 maxUnits, bool strict, char16_t *dest,
                        qint64 &consumed) const = 0;
  // Characters without a byte form raise ECharsetEncodingError when strict,
  // else become "?".
  virtual QByteArray Encode(QStringView text, bool strict) const = 0;
  // 1 for single-byte sets, 2 for UTF-16, 0 for variable-length ones.
  virtual int FixedCharSize() const { return 0; }
  // The 256-entry table of a single-byte set (0 = undefined byte), or null.
  virtual const char16_t *ByteTable() const { return nullptr; }
};

// The codec of a character set; ctUndefined and ctAscii give the system
// ANSI code page. Raises Exception "Code page is not defined" for ctUtf16,
// ctUtf32 and ctBase64.
const TCharsetCodec &GetCharsetCodec(TCharsetType charset);

// UTF-8 whose lenient decoding keeps each byte that starts no valid sequence
// as the lone surrogate U+DC00 + byte, which lenient UTF-8 encoding writes
// back as that byte (other lone surrogates still become "?"). Text read
// this way can be sent on byte for byte: a dump with raw binary literals.
const TCharsetCodec &ByteKeepingUtf8Codec();

// The system "ANSI" code page. Linux has none, so it is a setting of ours:
// CP1252 unless TESSALY_ANSI_CODEPAGE names another one at start, or
// SetSystemAnsiCodePage changes it. Returns false for a code page we cannot
// convert (the setting is then left alone).
quint16 GetSystemAnsiCodePage();
bool SetSystemAnsiCodePage(quint16 codePage);
const TCharsetCodec &SystemAnsiCodec();
QString AnsiToUnicode(const QByteArray &bytes);
QByteArray UnicodeToAnsi(const QString &text);

TCharsetType MySqlCharsetToEncoding(int charset);
QString GetMySqlCharsetName(int charset);
// The name the server knows a client character set by, for SET NAMES, a
// CHARACTER SET clause or a connection string: the lists show the Korean
// set as "euc-kr", a name the server does not know.
QString GetMySqlServerCharsetName(int charset);
TMyCharsetType FindMySqlCharsetByName(const QString &name);
// Display names of the client character sets with their TMyCharsetType, as
// FillMySqlCharsetList puts them in a list (unsorted).
QList<QPair<QString, TMyCharsetType>> GetMySqlCharsetList();
QString GetEncodingDisplayName(int charset);
TCharsetType FindEncodingByDisplayName(const QString &displayName);
quint16 GetEncodingCodePage(int charset);
// The enumeration name ("ctLatin1"), for settings and messages.
QString GetEncodingName(int charset);
TCharsetType GetSystemEncoding();
bool IsMultiByteEncoding(TCharsetType charset);
// The byte table of a single-byte character set; "Code page is not defined"
// for every other one.
const char16_t *GetEncodingTable(TCharsetType charset);

QByteArray UnicodeToEncoding(const QString &text, TCharsetType charset, bool strict = false);
// Never raises for bad bytes: they become "?"; an incomplete final sequence
// is dropped.
QString EncodingToUnicode(const QByteArray &bytes, TCharsetType charset);
QByteArray UnicodeToMySqlCharset(const QString &text, TMyCharsetType charset);

void WriteEncodingBOM(TStream *stream, TCharsetType charset);
// The stream holds UTF-16 LE text (with a two-byte mark in front for every
// set but UTF-8); it is replaced by the encoded bytes and rewound.
void ConvertUnicodeStreamToEncoding(TCharsetType charset, TStream *stream);

// Clears the list and adds the display name of every client character set
// with its TMyCharsetType as the item's object (the number itself stored in
// the pointer, so the list must not own its objects); a TStringList is sorted.
void FillMySqlCharsetList(TStrings *list);
// The TMyCharsetType kept as the object of a FillMySqlCharsetList entry.
inline TMyCharsetType MySqlCharsetOfObject(const QObject *object) {
  return TMyCharsetType(reinterpret_cast<quintptr>(object));
}
