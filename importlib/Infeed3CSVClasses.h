#pragma once

#include "foundation/storage/Charsets.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TCSVColumn {
public:
  QString Value;
  QString Name;
};

// A source of UTF-16 text for the CSV parser.
class TCSVTextStream {
public:
  virtual ~TCSVTextStream() = default;
  // Up to MaxCount code units into Dest; 0 at the end of the text.
  virtual qint64 Read(char16_t *Dest, qint64 MaxCount) = 0;
  // How much of the source has been read, in percent; -1 when unknown.
  virtual int ReadPercent() const { return -1; }
};

enum TCSVParserState {
  psChkBegOfLine,
  psChkBegOfColumn,
  psNotQuoted,
  psQuoted,
  psChkIntrnQuote,
  psChkAfterCR
};

// A character-driven parser that splits text into records and columns by a
// separator character and a quote character. A descendant supplies the text
// (CreateTextStream). Errors name the record and column they were met in.
class TCSVReader {
public:
  using TNotifyEvent = std::function<void(TCSVReader *Sender)>;

  explicit TCSVReader(int Capacity = 512);
  virtual ~TCSVReader();
  TCSVReader(const TCSVReader &) = delete;
  TCSVReader &operator=(const TCSVReader &) = delete;

  void Open();
  void Close();
  void Next();

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  bool HeaderPresent() const { return FHeaderPresent; }
  void SetHeaderPresent(bool Value);
  bool ColumnCountAutoDetect() const { return FColumnCountAutoDetect; }
  void SetColumnCountAutoDetect(bool Value);
  int ColumnCount() const { return static_cast<int>(FColumns.size()); }
  void SetColumnCount(int Value);
  int ColumnSeparatorCharCode() const { return FColumnSeparatorCharCode; }
  void SetColumnSeparatorCharCode(int Value);
  bool UseColumnQuoting() const { return FUseColumnQuoting; }
  void SetUseColumnQuoting(bool Value);
  int QuoteCharCode() const { return FQuoteCharCode; }
  void SetQuoteCharCode(int Value);
  bool IgnoreEmptyLines() const { return FIgnoreEmptyLines; }
  void SetIgnoreEmptyLines(bool Value);
  bool ASCIIonly() const { return FASCIIonly; }
  void SetASCIIonly(bool Value);
  bool IgnoreSpecialCharacters() const { return FIgnoreSpecialCharacters; }
  void SetIgnoreSpecialCharacters(bool Value);
  int LineCountProcessedSoFar() const { return FLastRecord + 1; }
  // How much of the text has been read, in percent (100 once it is read to
  // its end); -1 while inactive or when the stream cannot tell.
  int ReadPercent() const { return FReadPercent; }
  QString CurrentLine() const;
  TCSVColumn *Columns(int Index) const;

  TNotifyEvent OnColumnCountAutoDetectComplete;

protected:
  virtual std::unique_ptr<TCSVTextStream> CreateTextStream() = 0;
  virtual void EndColumn();
  virtual void EndRecord();
  virtual bool AutoDetectInProgress() const { return FAutoDetecting; }
  virtual void ColumnCountAutoDetectComplete();

  // For descendants: the parser's state.
  [[noreturn]] void ParseError(const QString &Message) const;
  void StoreColumnText();
  void AddColumn();
  int FLastColumn = -1;
  int FLastRecord = -1;
  bool FRecordComplete = false;
  bool FReadingHeader = false;
  bool FAutoDetecting = false;
  std::vector<std::unique_ptr<TCSVColumn>> FColumns;

private:
  enum TCharKind { ckEnd, ckCR, ckLF, ckSeparator, ckQuote, ckOrdinary };
  void Reset();
  void CheckInactive(const char *Property) const;
  TCharKind ReadChar();
  bool FillBuffer();
  void ParseRecord();
  void AppendPlainRun();
  void EndOfData();
  void EmptyLine();

  bool FActive = false;
  bool FBof = false;
  bool FEof = false;
  bool FHeaderPresent = false;
  bool FColumnCountAutoDetect = true;
  int FColumnSeparatorCharCode = ',';
  bool FUseColumnQuoting = true;
  int FQuoteCharCode = '"';
  bool FIgnoreEmptyLines = false;
  bool FASCIIonly = false;
  bool FIgnoreSpecialCharacters = false;

  TCSVParserState FState = psChkBegOfLine;
  char16_t FChar = 0;
  QString FValue;
  std::vector<char16_t> FBuffer;
  qint64 FBufferPos = 0;
  qint64 FBufferLength = 0;
  int FReadPercent = -1;
  std::unique_ptr<TCSVTextStream> FStream;
};

// Feeds the parser from a file in a character set. A byte-order mark at the
// start of the file decides the Unicode form; otherwise the file is read in
// Encoding (the system ANSI code page unless set). Bytes that are not valid
// in the character set end the reading with an error naming the record.
// Records may have fewer or more columns than the first one: the column
// count is the largest met so far, and the columns a record does not reach
// are empty.
class TCSVFileReader : public TCSVReader {
public:
  explicit TCSVFileReader(int Capacity = 512);

  const QString &FileName() const { return FFileName; }
  void SetFile(const QString &FileName);
  // The code page; 0 = the system ANSI code page. Raises while inactive.
  quint16 Codepage() const;
  void SetCodepage(quint16 Value);
  TCharsetType Encoding() const { return FEncoding; }
  void SetEncoding(TCharsetType Value);

protected:
  std::unique_ptr<TCSVTextStream> CreateTextStream() override;
  void EndColumn() override;
  void EndRecord() override;

private:
  QString FFileName;
  quint16 FCodepage = 0;
  TCharsetType FEncoding = ctUndefined;
};
