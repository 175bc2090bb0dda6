#pragma once

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The reading side of BIFF8 workbooks: records with their CONTINUE chain,
// unicode strings that may change width in a CONTINUE record, RK numbers,
// day numbers, cell errors and the test for date formats. The export library
// declares classes of the same names; the reader's live in this namespace.
namespace Infeed3Xls {

class ExlsFileError : public Exception {
public:
  using Exception::Exception;
};

constexpr quint16 kBiffContinueId = 0x003C;

// One record as read: its id, its data and the CONTINUE records after it,
// each hanging from the one before.
class TbiffRecord {
public:
  TbiffRecord(quint16 id, QByteArray data) : FID(id), FData(std::move(data)) {}
  virtual ~TbiffRecord();
  quint16 ID() const { return FID; }
  int DataSize() const { return static_cast<int>(FData.size()); }
  const QByteArray &Data() const { return FData; }
  TbiffRecord *Continue() const { return FContinue.get(); }
  // Attaches the CONTINUE record that follows this one; a second one raises.
  void AddContinue(std::unique_ptr<TbiffRecord> next);
  // The last record of the chain, where the next CONTINUE belongs.
  TbiffRecord *LastOfChain();

  quint16 Word(int offset) const;
  quint32 DWord(int offset) const;

protected:
  quint16 FID;
  QByteArray FData;
  std::unique_ptr<TbiffRecord> FContinue;
};

// A position in a record's data that reads on into its CONTINUE records.
struct TRecordCursor {
  const TbiffRecord *Record = nullptr;
  int Offset = 0;
};

// Reads n bytes (into `dest`, or steps over them when it is null), moving
// into the CONTINUE record at its start. "Error reading record" when the
// data end before.
void ReadRecordBytes(TRecordCursor &cursor, void *dest, int n);

// A BIFF8 unicode string as stored: character count (1 or 2 bytes), option
// byte (bit 0 16-bit characters, bit 2 phonetic block, bit 3 rich-text
// runs), characters, runs, phonetic block.
class TxlsString {
public:
  TxlsString() = default;
  // Decodes the string at the cursor and leaves the cursor after it. A
  // CONTINUE record inside the characters starts with a new flag byte, and a
  // string that turns 16-bit there is widened.
  static TxlsString CreateR(bool isWideStr, TRecordCursor &cursor);
  // A string of a text; with a 1-byte count a text over 255 characters
  // raises "Invalid String record".
  static TxlsString CreateWS(bool isWideStr, const QString &text);

  const QString &Value() const { return FValue; }
  quint8 OptionFlags() const { return FOptionFlags; }
  int LenOfLen() const { return FIsWideStr ? 2 : 1; }
  bool HasWideChar() const { return FOptionFlags & 1; }
  bool HasFarEast() const { return FOptionFlags & 4; }
  bool HasRichText() const { return FOptionFlags & 8; }
  int RichTextRuns() const { return FRTFData.size() / 4; }
  // Negative, zero or positive: by count width, option byte, then text.
  int Compare(const TxlsString &other) const;

private:
  bool FIsWideStr = false;
  quint8 FOptionFlags = 0;
  QString FValue;
  QByteArray FRTFData;
  QByteArray FFarEastData;
};

// The bytes a string takes in record data from `offset` (a count of
// `countBytes` 1 or 2, or 0 when the count is known from elsewhere and given
// as `knownCount`); for stepping over strings inside one record.
int GetXlsStrSize(const QByteArray &data, int offset, int countBytes, int knownCount = 0);

// The shared strings of an SST record and its CONTINUE records, in file order.
std::vector<QString> LoadSharedStrings(const TbiffRecord &sst);

// The number an RK value stands for.
double DecodeRK(quint32 rk);
// The RK value of a number, when it has one.
bool EncodeRK(double value, quint32 &rk);

// A day number of the workbook as a date-time value (days from 30 December
// 1899): 1 is 1 January 1900; in the 1904 system 0 is 1 January 1904.
double XlsSerialToDateTime(double serial, bool dateMode1904);

// The built-in number format of index 0..49 (empty where there is none).
QString BuiltInNumberFormat(int index);
// Whether a cell's format index is a date format. formats are the texts of
// the FORMAT records in file order, whose indexes are 49 + position.
bool CellHasDateFormat(int formatIndex, const QStringList &formats);

QString ErrorCodeToText(quint8 code);
// Raises "Invalid cell error code: '%s'" for another text.
quint8 TextToErrorCode(const QString &text);

// "A" to "Z", then two letters: the column letters of a 1-based number.
QString ColNumberToLetters(int column);
// Base 26, A = 1; an empty text gives 0, another character counts as 0.
int XlsColLettersToNumber(const QString &letters);
QString RowNumberToStr(int row);
// The A1 name of a zero-based cell.
QString CellName(int row, int col);

} // namespace Infeed3Xls
