#pragma once

#include "platform/rtl/SysUtils.h"

#include <QVariant>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>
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
// 1899): 2 is 1 January 1900; in the 1904 system 0 is 1 January 1904.
double XlsSerialToDateTime(double serial, bool dateMode1904);

// The built-in number format of index 0..49 (empty where there is none).
QString BuiltInNumberFormat(int index);
// Whether a cell's format index is a date format. formats are the texts of
// the FORMAT records in file order, whose indexes are 49 + position.
bool CellHasDateFormat(int formatIndex, const QStringList &formats);
// Whether that date format counts hours past a day ("[h]:mm:ss"): it shows
// a span of time, not a time of day.
bool CellHasElapsedHoursFormat(int formatIndex, const QStringList &formats);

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

// ---------------------------------------------------------------- cells

class TxlsGlobals;

enum TbiffCellType { bctString, bctBoolean, bctNumeric, bctDateTime, bctUnknown };

// A cell record: row and column (zero-based) at offsets 0 and 2, the XF
// index at 4, and what the record's class makes of the rest.
class TbiffCell : public TbiffRecord {
public:
  // Refuses data too short for row, column and XF index.
  TbiffCell(quint16 id, QByteArray data, const TxlsGlobals *globals);
  int Row() const { return Word(0); }
  int Col() const { return Word(2); }
  quint16 XFIndex() const { return Word(4); }
  // The format index of the cell's XF (remapped as the globals hold it).
  int FormatIndex() const;
  QString CellName() const { return Infeed3Xls::CellName(Row(), Col()); }

  virtual TbiffCellType CellType() const { return bctUnknown; }
  virtual bool IsFormula() const { return false; }
  virtual QString AsString() const { return QString(); }
  // These raise "Cannot access cell '%s' as type %s" where the class has no
  // such value.
  virtual bool AsBoolean() const;
  virtual double AsFloat() const;
  virtual double AsDateTime() const;
  virtual QVariant AsVariant() const { return QVariant(); }
  bool IsDateOnly() const;
  bool IsTimeOnly() const;

protected:
  [[noreturn]] void TypeError(const char *type) const;
  const TxlsGlobals *FGlobals;
};

// NUMBER and RK: a number, or a date-time when the format is a date format.
class TbiffNumber : public TbiffCell {
public:
  TbiffNumber(quint16 id, QByteArray data, const TxlsGlobals *globals);
  TbiffCellType CellType() const override;
  QString AsString() const override;
  double AsFloat() const override { return FValue; }
  double AsDateTime() const override;
  QVariant AsVariant() const override { return FValue; }

private:
  double FValue;
};

// LABEL (its own string) and LABELSST (an entry of the shared strings).
class TbiffLabel : public TbiffCell {
public:
  // `chain` is the record as read, with its CONTINUE records.
  TbiffLabel(quint16 id, QByteArray data, const TxlsGlobals *globals,
             const TbiffRecord *chain = nullptr);
  TbiffCellType CellType() const override { return bctString; }
  QString AsString() const override { return FText; }
  QVariant AsVariant() const override { return FText; }

private:
  QString FText;
};

// BOOLERR: a boolean, or an error cell with its error text.
class TbiffBoolErr : public TbiffCell {
public:
  using TbiffCell::TbiffCell;
  bool IsError() const { return Data().size() > 7 && Data()[7] != 0; }
  TbiffCellType CellType() const override { return bctBoolean; }
  QString AsString() const override;
  bool AsBoolean() const override;
  QVariant AsVariant() const override;
};

// FORMULA: its cached result; a string result comes with the STRING record
// that follows it.
class TbiffFormula : public TbiffCell {
public:
  TbiffFormula(quint16 id, QByteArray data, const TxlsGlobals *globals);
  bool IsFormula() const override { return true; }
  // A formula whose result is a text for sure (it ends in a text constant,
  // "&" or a text function) but whose record holds a number, as some
  // writers store it without working the formula out, gives the text of
  // its constants where it is made of texts and "&" only.
  QString AsString() const override;
  QVariant AsVariant() const override;
  void SetStringResult(const QString &text) { FValue = text; }
  // A formula of that kind whose text cannot be worked out from its
  // constants: the file does not hold its result.
  bool LacksItsText() const;
  // A reference to a shared formula, and the key of the SHRFMLA it names.
  bool IsExp() const;
  quint32 Key() const;
  // Takes the shared formula's tokens and makes its relative references
  // absolute for this cell. Raises for a token it does not know.
  void MixShared(const QByteArray &sharedData);
  QByteArray Tokens() const { return Data().mid(22); }

private:
  void ArrangeSharedTokens();
  QVariant FValue;
};

// ---------------------------------------------------------------- workbook

// The globals: shared strings, XF format indexes, FORMAT texts, sheet names,
// defined names and the date system. The date system and the format
// settings belong to the workbook, so that two workbooks read at once do not
// change each other's dates.
class TxlsGlobals {
public:
  std::vector<QString> SST;
  std::vector<quint16> XFFormatIndexes; // remapped: a FORMAT's index is 49 + its position
  std::vector<std::pair<quint16, QString>> Formats; // FORMAT records in file order
  QStringList SheetNames;
  struct TName {
    QString Name;
    int Row1 = -1, Row2 = -1, Col1 = -1, Col2 = -1;
  };
  std::vector<TName> Names;
  bool DateMode1904 = false;
  TFormatSettings Settings = FormatSettings;

  QStringList FormatTexts() const;
  // The text of the FORMAT of that id, else the built-in format (0..49).
  QString GetFormat(int id) const;
};

// One worksheet: its cells by row, and where each row and column has cells.
// A sheet of a file read by LoadShape holds only the latter: its cells are
// read row by row with a TxlsRowReader.
class TxlsWorkSheet {
public:
  QString Name;
  int RowCount() const { return static_cast<int>(FRowSpans.size()); }
  int ColCount() const { return static_cast<int>(FColSpans.size()); }
  // Zero-based; nullptr where there is no cell (or the sheet holds no cells).
  // "Invalid Row (%d)" and "Invalid Column (%d)" outside the format's limits.
  TbiffCell *GetCells(int row, int col) const;
  // The first and last column (0-based) with a cell in a row, the first and
  // last row with a cell in a column; -1 where there is none.
  int FirstCol(int row) const;
  int LastCol(int row) const;
  int FirstRow(int col) const;
  int LastRow(int col) const;
  // The cells of a row, in column order; none in a sheet read by LoadShape.
  const std::vector<std::unique_ptr<TbiffCell>> &RowCells(int row) const;
  // Whether the sheet holds its cells (false after LoadShape).
  bool HoldsCells() const { return FHoldsCells; }
  // Whether the file gives the sheet's cells row after row (then rows can
  // be read as the records come).
  bool InRowOrder() const { return FInRowOrder; }

private:
  friend class TxlsFile;
  friend class TxlsRowReader;
  struct TSpan {
    int First = -1;
    int Last = -1;
    void Take(int at) {
      First = First < 0 ? at : std::min(First, at);
      Last = std::max(Last, at);
    }
  };
  // Adds a cell to the spans (and to the rows when the sheet holds cells).
  void AddCell(std::unique_ptr<TbiffCell> cell);
  void AddPlace(int row, int col);
  std::vector<std::vector<std::unique_ptr<TbiffCell>>> FRows;
  std::vector<TSpan> FRowSpans;
  std::vector<TSpan> FColSpans;
  bool FHoldsCells = true;
  bool FInRowOrder = true;
  int FLastRow = -1;
  // Where the sheet's records start in the workbook stream (after its BOF).
  qsizetype FStreamStart = 0;
};

// Reads a BIFF8 workbook: the "Workbook" stream of a compound file, or a
// file that is a plain record stream.
class TxlsFile {
public:
  // Evaluates a formula function the calculator does not know: the
  // function's name, its arguments (first at index 0), the result to set.
  using TFunctionEvent = std::function<void(TxlsFile *sender, const QString &name,
                                            const QVariantList &args, QVariant &result)>;
  QString FileName;
  TFunctionEvent OnFunction;
  // Reads the file; every failure raises and leaves Loaded() false.
  void Load();
  // Reads the file as Load does, with the same checks of every record, but
  // keeps only the globals, the sheets' shapes and the record stream: the
  // cells are read afterwards by TxlsRowReader, a row at a time.
  void LoadShape();
  // Reads a record stream from memory (LoadStreamShape: as LoadShape).
  void LoadStream(const QByteArray &stream);
  void LoadStreamShape(const QByteArray &stream);
  void Clear();
  bool Loaded() const { return FLoaded; }
  const TxlsGlobals &Globals() const { return FGlobals; }
  // The number and date formats of cell texts (the process's by default).
  void SetFormatSettings(const TFormatSettings &settings) { FGlobals.Settings = settings; }
  int SheetCount() const { return static_cast<int>(FSheets.size()); }
  TxlsWorkSheet &Sheet(int index) const { return *FSheets.at(index); }
  // The first worksheet of that name, ignoring case; -1 when none.
  int IndexOfName(const QString &name) const;

private:
  friend class TxlsRowReader;
  QByteArray ReadWorkbookStream() const;
  void Parse(const QByteArray &stream, bool holdCells);
  TxlsGlobals FGlobals;
  std::vector<std::unique_ptr<TxlsWorkSheet>> FSheets;
  // The record stream of a file read by LoadShape.
  QByteArray FStream;
  bool FLoaded = false;
};

// The cells of one worksheet, a row at a time in row order: only the row at
// hand is held (with the shared strings and formats of the file). Over a
// sheet that holds its cells it walks them; over a sheet read by LoadShape
// it reads the records as they come, or, where the file does not give the
// cells in row order, reads that one sheet whole first. The cells are those
// Load gives, each formula with its cached result (a shared formula's cells
// keep their own tokens).
class TxlsRowReader {
public:
  TxlsRowReader(const TxlsFile &file, int sheet);
  ~TxlsRowReader();
  TxlsRowReader(const TxlsRowReader &) = delete;
  TxlsRowReader &operator=(const TxlsRowReader &) = delete;
  // Moves to the next row that has cells; false after the last.
  bool Next();
  // The row (zero-based) and its cells in column order.
  int Row() const { return FRow; }
  const std::vector<std::unique_ptr<TbiffCell>> &Cells() const { return *FView; }
  // The row's cells moved out of the reader, to be kept past Next(); none
  // where they stay in a sheet (then Cells() stays valid while the file
  // and the reader do).
  std::vector<std::unique_ptr<TbiffCell>> TakeCells();

private:
  class TWalk;
  const TxlsWorkSheet *FSheet;
  std::unique_ptr<TxlsWorkSheet> FWhole; // a sheet not in row order, read whole
  std::unique_ptr<TWalk> FWalk;
  int FNextRow = 0; // over a sheet that holds its cells
  int FRow = -1;
  std::vector<std::unique_ptr<TbiffCell>> FCells;
  const std::vector<std::unique_ptr<TbiffCell>> *FView = &FCells;
};

} // namespace Infeed3Xls
