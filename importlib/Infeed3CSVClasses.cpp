/*
 * Parses separated text into records of column values, reading the source block by block. Open
 * creates a text stream, fills the character buffer, takes the header if one is expected and
 * parses the first record; Next replaces the values with those of the following record.
 * ParseRecord asks ReadChar for a character and its kind, gathers text in FValue and finishes it
 * through EndColumn and EndRecord. The base reader insists on a fixed column count, while
 * TCSVFileReader accepts records of varying width and supplies a stream that decodes a file. An
 * error while reading resets the reader to inactive.
 */
#include "importlib/Infeed3CSVClasses.h"

#include "foundation/core/EncoderStream.h"
#include "importlib/Infeed3Utils.h"
#include "importlib/InfeedLocale.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>

namespace {

QString Msg(int ID) {
  return LoadInfeedString(ID);
}

[[noreturn]] void NotAllowedActive(const QString &What) {
  throw Exception(What + QLatin1Char('\r') + Msg(InfeedMsg::CSVNotAllowedActive));
}

// The text of a file. A byte-order mark decides the Unicode form; the
// decoding stream of the core reads the rest block by block, so a file of
// any size is read in constant memory. UTF-32, which that stream does not
// decode, and big-endian UTF-16 without a mark, whose order that stream
// knows only from the mark, go through Qt's decoder.
class TCSVFileTextStream : public TCSVTextStream {
public:
  // Sets up one of two routes: FFile with FDecoder, or FStream. Read and ReadPercent tell them
  // apart by whether FStream is set. The probe file serves only to measure the size and look at
  // the first bytes; peek leaves its position at 0.
  TCSVFileTextStream(const QString &FileName, TCharsetType Encoding) {
    QFile probe(FileName);
    if (!probe.open(QIODevice::ReadOnly))
      throw EFOpenError(
          QStringLiteral("Cannot open file \"%1\". %2").arg(FileName, probe.errorString()));
    FFileSize = probe.size();
    const QByteArray head = probe.peek(4);
    // The length is passed because some marks contain zero bytes, which would cut a plain C string
    // short.
    auto starts = [&](const char *bom, int n) { return head.startsWith(QByteArray(bom, n)); };
    const bool marked = starts("\xEF\xBB\xBF", 3) || starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2);
    bool unmarkedBe = false;
    if (Encoding == ctUtf16 && !marked)
      UnicodeFormOfText(probe.peek(4096), &unmarkedBe);
    // The four-byte marks must be tested before the two-byte ones, since FF FE 00 00 also starts
    // with the UTF-16 mark FF FE. A UTF-8 or UTF-16 mark overrides a requested UTF-32.
    if (starts("\xFF\xFE\x00\x00", 4) || starts("\x00\x00\xFE\xFF", 4) ||
        (Encoding == ctUtf32 && !marked) || unmarkedBe) {
      const bool be = starts("\x00\x00\xFE\xFF", 4) || unmarkedBe;
      if (starts("\xFF\xFE\x00\x00", 4) || starts("\x00\x00\xFE\xFF", 4))
        probe.read(4);
      FUnitBe = be;
      FUnit = unmarkedBe ? 2 : 4;
      FDecoder = std::make_unique<QStringDecoder>(
          unmarkedBe ? QStringConverter::Utf16BE
                     : (be ? QStringConverter::Utf32BE : QStringConverter::Utf32LE));
      FFile = std::make_unique<QFile>(FileName);
      FFile->open(QIODevice::ReadOnly);
      // The probe stands at 4 after a UTF-32 mark and at 0 otherwise, so decoding starts behind
      // the mark.
      FFile->seek(probe.pos());
      return;
    }
    TCharsetType charset = Encoding;
    if (starts("\xEF\xBB\xBF", 3))
      charset = ctUtf8;
    else if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2) || Encoding == ctUtf16)
      charset = ctUnicode;
    else if (Encoding == ctUndefined)
      charset = ctAscii; // the system ANSI code page
    FStream = TEncoderStream::CreateFromFile(FileName, charset);
    // Read depends on the exception this enables to find where the good text ends.
    FStream->SetRaiseOnError(true);
  }

  int ReadPercent() const override {
    if (FFileSize <= 0)
      return -1;
    // Counts bytes taken from the file, not characters parsed, so it moves in steps: a first block
    // of 65536 bytes out of 262144 gives 25 at once.
    const qint64 read = FStream ? FStream->SourcePosition() : FFile->pos();
    return int(std::clamp<qint64>(read * 100 / FFileSize, 0, 100));
  }

  // Hands out at most MaxCount UTF-16 units and returns 0 at the end of the file. Bad bytes are
  // reported by an exception, if need be one call late: when 100 good characters precede them,
  // this call returns 100 and the next one throws.
  qint64 Read(char16_t *Dest, qint64 MaxCount) override {
    if (FStream) {
      if (FBadBytes)
        throw Exception(QStringLiteral("The file holds bytes that are not valid text"));
      const qint64 start = FStream->Position();
      try {
        const qint64 n = FStream->Read(Dest, MaxCount);
        if (n <= 0 && FStream->UndecodedBytes() > 0)
          throw Exception(QStringLiteral("The file ends inside a character"));
        return n;
      } catch (const ECharsetEncodingError &) {
        // The characters before the bad bytes are handed over first, so that
        // the parser meets the error on the line and in the column it stands.
        FBadBytes = true;
        // The failed block read may have moved the stream, so it goes back to the start and is
        // repeated unit by unit; n then counts the units before the bad one.
        FStream->Seek(start, soBeginning);
        qint64 n = 0;
        try {
          while (n < MaxCount && FStream->Read(Dest + n, 1) == 1)
            ++n;
        } catch (const ECharsetEncodingError &) {
        }
        if (n > 0)
          return n;
        throw Exception(QStringLiteral("The file holds bytes that are not valid text"));
      }
    }
    // A loop, because a block can decode to no text, for instance when it holds just part of a
    // character; 0 must not be returned before the file is used up.
    while (FText.size() - FTextPos < 1) {
      if (FBadBytes)
        throw Exception(QStringLiteral("The file holds bytes that are not valid text"));
      QByteArray bytes = FFile->read(1 << 16);
      if (bytes.isEmpty()) {
        if (FDecoder->hasError())
          throw Exception(QStringLiteral("The file holds bytes that are not valid text"));
        // An odd size leaves half a UTF-16 unit over: 7 bytes are three units and a stray byte.
        if (FUnit == 2 && FFileSize % 2)
          throw Exception(QStringLiteral("The file ends inside a character"));
        return 0;
      }
      // Qt's decoder takes a unit beyond the last code point, or a
      // surrogate, without an error: such a unit ends the text here, and
      // the characters before it go first, as above. (Blocks are read from
      // a unit's start: the mark and the block size are whole units.)
      const auto *p = reinterpret_cast<const uchar *>(bytes.constData());
      for (qsizetype k = 0; FUnit == 4 && k + 4 <= bytes.size(); k += 4) {
        const quint32 u =
            FUnitBe ? qFromBigEndian<quint32>(p + k) : qFromLittleEndian<quint32>(p + k);
        if (u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
          FBadBytes = true;
          bytes.truncate(k);
          break;
        }
      }
      FText = FDecoder->decode(bytes);
      FTextPos = 0;
      if (FDecoder->hasError())
        throw Exception(QStringLiteral("The file holds bytes that are not valid text"));
    }
    // The decoded block stays in FText between calls. 65536 bytes of UTF-32 can give 16384 units,
    // which a 512-unit buffer fetches in 32 calls.
    const qint64 n = std::min<qint64>(MaxCount, FText.size() - FTextPos);
    std::copy_n(reinterpret_cast<const char16_t *>(FText.constData()) + FTextPos, n, Dest);
    FTextPos += n;
    return n;
  }

private:
  std::unique_ptr<TEncoderStream> FStream;
  std::unique_ptr<QFile> FFile;
  std::unique_ptr<QStringDecoder> FDecoder;
  int FUnit = 4; // bytes of a unit of FDecoder's form
  bool FUnitBe = false;
  bool FBadBytes = false; // met; the next read reports them
  QString FText;
  qint64 FTextPos = 0;
  qint64 FFileSize = 0;
};

} // namespace

// ------------------------------------------------------------- TCSVReader

TCSVReader::TCSVReader(int Capacity) {
  // The buffer must not be empty: a read of 0 units would look like the end of the data.
  FBuffer.resize(static_cast<size_t>(Capacity > 0 ? Capacity : 512));
  FValue.reserve(128);
}

TCSVReader::~TCSVReader() = default;

void TCSVReader::SetActive(bool Value) {
  if (Value == FActive)
    return;
  if (Value)
    Open();
  else
    Close();
}

// The setters call this only when the value would change, so setting the same value again on an
// active reader is allowed.
void TCSVReader::CheckInactive(const char *Property) const {
  if (FActive)
    NotAllowedActive(
        WideFormatText(Msg(InfeedMsg::CSVModifyingParameter), {QString::fromLatin1(Property)}));
}

void TCSVReader::SetHeaderPresent(bool Value) {
  if (Value != FHeaderPresent)
    CheckInactive("HeaderPresent");
  FHeaderPresent = Value;
}

void TCSVReader::SetColumnCountAutoDetect(bool Value) {
  if (Value != FColumnCountAutoDetect)
    CheckInactive("ColumnCountAutoDetect");
  FColumnCountAutoDetect = Value;
}

void TCSVReader::SetColumnCount(int Value) {
  if (Value == ColumnCount())
    return;
  // While columns are being detected the count may still change on an active reader. A negative
  // value ends up as 0 columns.
  if (FActive && !FAutoDetecting)
    CheckInactive("ColumnCount");
  while (ColumnCount() < Value)
    AddColumn();
  while (ColumnCount() > std::max(Value, 0))
    FColumns.pop_back();
}

void TCSVReader::SetColumnSeparatorCharCode(int Value) {
  if (Value != FColumnSeparatorCharCode)
    CheckInactive("ColumnSeparatorCharCode");
  FColumnSeparatorCharCode = Value;
}

void TCSVReader::SetUseColumnQuoting(bool Value) {
  if (Value != FUseColumnQuoting)
    CheckInactive("UseColumnDblQuoting");
  FUseColumnQuoting = Value;
}

void TCSVReader::SetQuoteCharCode(int Value) {
  if (Value != FQuoteCharCode)
    CheckInactive("QuoteCharCode");
  FQuoteCharCode = Value;
}

void TCSVReader::SetIgnoreEmptyLines(bool Value) {
  if (Value != FIgnoreEmptyLines)
    CheckInactive("IgnoreEmptyLines");
  FIgnoreEmptyLines = Value;
}

void TCSVReader::SetASCIIonly(bool Value) {
  if (Value != FASCIIonly)
    CheckInactive("ASCIIonly");
  FASCIIonly = Value;
}

void TCSVReader::SetIgnoreSpecialCharacters(bool Value) {
  if (Value != FIgnoreSpecialCharacters)
    CheckInactive("IgnoreSpecialCharacters");
  FIgnoreSpecialCharacters = Value;
}

// The reader keeps ownership; the pointer dies when the column is removed, as Open does with the
// old columns when it detects the count anew.
TCSVColumn *TCSVReader::Columns(int Index) const {
  if (Index < 0 || Index >= ColumnCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FColumns[static_cast<size_t>(Index)].get();
}

// The line is rebuilt from the parsed values, so enclosing quotes are gone. With separator code 0
// ReadChar reports no separators, and a line is parsed as a single column.
QString TCSVReader::CurrentLine() const {
  QString line;
  for (size_t i = 0; i < FColumns.size(); ++i) {
    if (i > 0)
      line += QChar(static_cast<char16_t>(FColumnSeparatorCharCode));
    line += FColumns[i]->Value;
  }
  return line;
}

void TCSVReader::AddColumn() {
  FColumns.push_back(std::make_unique<TCSVColumn>());
}

void TCSVReader::Reset() {
  FValue.clear();
  FStream.reset();
  FReadPercent = -1;
  // The column objects stay and lose just their texts, so a column count set beforehand survives
  // closing and reopening.
  for (auto &col : FColumns) {
    col->Value.clear();
    col->Name.clear();
  }
  FLastColumn = -1;
  FLastRecord = -1;
  FBof = false;
  FEof = false;
  FState = psChkBegOfLine;
  FBufferPos = 0;
  FBufferLength = 0;
  FRecordComplete = false;
  FReadingHeader = false;
  FAutoDetecting = false;
  FActive = false;
}

void TCSVReader::Open() {
  if (FActive)
    return;
  Reset();
  try {
    FStream = CreateTextStream();
    FActive = true;
    FBof = true;
    // A source without any text is at its end right away; header and first record are then left
    // out and no error is raised.
    FEof = !FillBuffer();
    if (FColumnCountAutoDetect && !FEof) {
      FAutoDetecting = true;
      FColumns.clear();
    }
    if (FHeaderPresent && !FEof) {
      // While this flag is set StoreColumnText fills the column names instead of the values. In
      // the base reader the header also settles a detected column count.
      FReadingHeader = true;
      ParseRecord();
      FReadingHeader = false;
    }
    if (!FEof)
      Next();
  } catch (...) {
    Reset();
    throw;
  }
}

void TCSVReader::Close() {
  Reset();
}

void TCSVReader::Next() {
  if (!FActive)
    throw Exception(Msg(InfeedMsg::CSVGettingNextLine) + QLatin1Char('\r') +
                    Msg(InfeedMsg::CSVNotAllowedInactive));
  if (FEof)
    return;
  try {
    ParseRecord();
    FBof = false;
  } catch (...) {
    // The reset wipes the values of the record before the bad one too; a caller that still needs
    // them must copy them before calling Next.
    Reset();
    throw;
  }
}

void TCSVReader::ParseError(const QString &Message) const {
  // Both counters start at -1 and name the last finished item, so adding 2 gives the current one
  // counted from 1: in the first record, -1 + 2 = 1. Ignored blank lines are not counted.
  throw Exception(Msg(InfeedMsg::CSVParseError) + QLatin1Char('\r') + Message + QLatin1Char('\r') +
                  WideFormatText(Msg(InfeedMsg::CSVLine), {FLastRecord + 2}) +
                  QStringLiteral(", ") +
                  WideFormatText(Msg(InfeedMsg::CSVColumn), {FLastColumn + 2}));
}

// Overwrites the buffer, so it may be called only when the buffer is used up. A value that spans
// two blocks is not harmed, as its first part is already in FValue. Stream errors are raised again
// with line and column added.
bool TCSVReader::FillBuffer() {
  if (!FStream)
    return false;
  qint64 n = 0;
  try {
    n = FStream->Read(FBuffer.data(), static_cast<qint64>(FBuffer.size()));
  } catch (const Exception &e) {
    ParseError(e.Message());
  }
  FBufferPos = 0;
  FBufferLength = n > 0 ? n : 0;
  FReadPercent = FStream->ReadPercent();
  return FBufferLength > 0;
}

// The order of the tests matters. The separator comes before the control characters, so a tab can
// separate columns, and before the quote, so it wins if both have the same code. A character of
// code 0 is reported as ckEnd, like the end of the stream.
TCSVReader::TCharKind TCSVReader::ReadChar() {
  for (;;) {
    if (FBufferPos >= FBufferLength && !FillBuffer())
      return ckEnd;
    FChar = FBuffer[static_cast<size_t>(FBufferPos++)];
    if (FChar == 0)
      return ckEnd;
    if (FChar == 13)
      return ckCR;
    if (FChar == 10)
      return ckLF;
    if (FChar == FColumnSeparatorCharCode)
      return ckSeparator;
    if (FChar == FQuoteCharCode)
      return ckQuote;
    if (FChar >= u' ' && (!FASCIIonly || FChar <= u'~'))
      return ckOrdinary;
    // Inside quotes a control character belongs to the value, as line
    // breaks do: a text with a tab is exported so.
    if (FChar < u' ' && FState == psQuoted)
      return ckOrdinary;
    // Reached by control characters outside quotes and, with FASCIIonly, by characters above the
    // tilde, even inside quotes. They are dropped or raise an error.
    if (FIgnoreSpecialCharacters)
      continue;
    ParseError(WideFormatText(Msg(InfeedMsg::CSVInvalidCharacter), {int(FChar)}));
  }
}

void TCSVReader::StoreColumnText() {
  // The index is raised first, from -1 to 0 for the first column. The column must exist already,
  // which EndColumn sees to.
  TCSVColumn &col = *FColumns[static_cast<size_t>(++FLastColumn)];
  // A copy of the exact size; the value buffer keeps its capacity.
  QString text(FValue.constData(), FValue.size());
  if (FReadingHeader)
    col.Name = std::move(text);
  else
    col.Value = std::move(text);
  FValue.resize(0);
}

// Must stop at each character that ReadChar treats specially and leave it unread for ReadChar.
// ParseRecord calls it only in the two states that an ordinary character does not change.
void TCSVReader::AppendPlainRun() {
  // Ordinary characters that follow go into the value at once.
  const char16_t *data = FBuffer.data();
  qint64 end = FBufferPos;
  const char16_t separator = static_cast<char16_t>(FColumnSeparatorCharCode);
  const char16_t quote = static_cast<char16_t>(FQuoteCharCode);
  const char16_t top = FASCIIonly ? u'~' : 0xFFFF;
  while (end < FBufferLength) {
    const char16_t c = data[end];
    if (c < u' ' || c > top || c == separator || c == quote)
      break;
    ++end;
  }
  if (end > FBufferPos) {
    FValue.append(reinterpret_cast<const QChar *>(data + FBufferPos), end - FBufferPos);
    FBufferPos = end;
  }
}

void TCSVReader::EndColumn() {
  if (FAutoDetecting)
    AddColumn();
  // With 3 columns FLastColumn is 2 after the third value, so a fourth one fails here. During
  // detection a column has just been added and the test passes.
  if (FLastColumn >= ColumnCount() - 1)
    ParseError(Msg(InfeedMsg::CSVWrongColumnCount));
  StoreColumnText();
}

void TCSVReader::EndRecord() {
  // Too few values are an error as well: two values for 3 columns give 1 + 1 < 3. The first
  // complete record ends the detection, and later ones must match it.
  if (FLastColumn + 1 < ColumnCount())
    ParseError(Msg(InfeedMsg::CSVWrongColumnCount));
  FLastColumn = -1;
  ++FLastRecord;
  FRecordComplete = true;
  if (FAutoDetecting) {
    FAutoDetecting = false;
    ColumnCountAutoDetectComplete();
  }
}

void TCSVReader::ColumnCountAutoDetectComplete() {
  if (OnColumnCountAutoDetectComplete)
    OnColumnCountAutoDetectComplete(this);
}

// Values are cleared so that the last record does not seem to be current still; the columns
// themselves remain. FillBuffer reports no more data once the stream is gone.
void TCSVReader::EndOfData() {
  FEof = true;
  FStream.reset();
  for (auto &col : FColumns)
    col->Value.clear();
}

void TCSVReader::EmptyLine() {
  // When blank lines are ignored FRecordComplete stays false and ParseRecord goes on to the next
  // line. Otherwise the line becomes a record with one empty value.
  if (!FIgnoreEmptyLines) {
    EndColumn();
    EndRecord();
  }
}

// A state machine that stops after one record; FState carries over to the next call. For a,"b""c"
// and CR LF, the comma stores a, the doubled quote adds one quote to the value, and CR stores b"c
// and ends the record in psChkAfterCR. The next call then swallows the LF without seeing a blank
// line.
void TCSVReader::ParseRecord() {
  FRecordComplete = false;
  auto endRecord = [this] {
    EndColumn();
    EndRecord();
  };
  // With quoting switched off a quote is ordinary text and the column goes on in the fallback
  // state.
  auto openQuote = [this](TCSVParserState Fallback) {
    if (FUseColumnQuoting)
      FState = psQuoted;
    else {
      FValue += QChar(FChar);
      FState = Fallback;
    }
  };
  while (!FRecordComplete && !FEof) {
    if (FState == psNotQuoted || FState == psQuoted)
      AppendPlainRun();
    const TCharKind kind = ReadChar();
    switch (FState) {
    case psChkBegOfLine:
    case psChkBegOfColumn:
    case psChkAfterCR: {
      const TCSVParserState state = FState;
      switch (kind) {
      case ckOrdinary:
        FValue += QChar(FChar);
        FState = psNotQuoted;
        break;
      case ckQuote:
        openQuote(psNotQuoted);
        break;
      case ckSeparator:
        EndColumn();
        FState = psChkBegOfColumn;
        break;
      case ckCR:
        // After a separator the line is not blank: a, is a record of two values, the second one
        // empty.
        if (state == psChkBegOfColumn)
          endRecord();
        else
          EmptyLine();
        FState = psChkAfterCR;
        break;
      // In psChkAfterCR neither branch applies, because this LF is the second half of a CR LF
      // pair.
      case ckLF:
        if (state == psChkBegOfColumn)
          endRecord();
        else if (state == psChkBegOfLine)
          EmptyLine();
        FState = psChkBegOfLine;
        break;
      case ckEnd:
        // Text that ends right after a separator still owes an empty last value. The record is
        // delivered now, and the next call meets the end at the start of a line and calls
        // EndOfData.
        if (state == psChkBegOfColumn) {
          endRecord();
          FState = psChkBegOfLine;
        } else {
          EndOfData();
          FState = psChkBegOfLine;
        }
        break;
      }
      break;
    }
    case psNotQuoted:
      switch (kind) {
      case ckOrdinary:
      // A quote opens a quoted value only at the start of a column; in ab"c it is plain text.
      case ckQuote:
        FValue += QChar(FChar);
        break;
      case ckSeparator:
        EndColumn();
        FState = psChkBegOfColumn;
        break;
      case ckCR:
        endRecord();
        FState = psChkAfterCR;
        break;
      case ckLF:
      // A last line without a line break is a full record too; the end of the data is noticed by
      // the next call.
      case ckEnd:
        endRecord();
        FState = psChkBegOfLine;
        break;
      }
      break;
    case psQuoted:
      switch (kind) {
      case ckQuote:
        FState = psChkIntrnQuote;
        break;
      case ckEnd:
        // ParseError throws, so control does not fall into the default branch, which takes
        // separators and line breaks as part of the value.
        ParseError(Msg(InfeedMsg::CSVWrongColumnFormat));
      default:
        FValue += QChar(FChar);
        break;
      }
      break;
    // A quote inside a quoted value was just read. A second quote stands for one quote character,
    // a separator or line end closes the value, and ordinary text as in "b"x is an error.
    case psChkIntrnQuote:
      switch (kind) {
      case ckOrdinary:
        ParseError(Msg(InfeedMsg::CSVWrongColumnFormat));
      case ckQuote:
        FValue += QChar(FChar);
        FState = psQuoted;
        break;
      case ckSeparator:
        EndColumn();
        FState = psChkBegOfColumn;
        break;
      case ckCR:
        endRecord();
        FState = psChkAfterCR;
        break;
      case ckLF:
      case ckEnd:
        endRecord();
        FState = psChkBegOfLine;
        break;
      }
      break;
    }
  }
}

// --------------------------------------------------------- TCSVFileReader

TCSVFileReader::TCSVFileReader(int Capacity) : TCSVReader(Capacity) {}

void TCSVFileReader::SetFile(const QString &FileName) {
  if (Active())
    NotAllowedActive(WideFormatText(Msg(InfeedMsg::CSVSettingProperty), {QStringLiteral("File")}));
  FFileName = FileName;
}

quint16 TCSVFileReader::Codepage() const {
  if (!Active())
    throw Exception(
        WideFormatText(Msg(InfeedMsg::CSVGettingProperty), {QStringLiteral("Codepage")}) +
        QLatin1Char('\r') + Msg(InfeedMsg::CSVNotAllowedInactive));
  return FCodepage;
}

// Picks the first character set found with this code page. For 0 or an unmatched number FEncoding
// stays ctUndefined, which the file stream reads as the system ANSI code page unless a mark says
// otherwise.
void TCSVFileReader::SetCodepage(quint16 Value) {
  if (Active())
    NotAllowedActive(
        WideFormatText(Msg(InfeedMsg::CSVSettingProperty), {QStringLiteral("Codepage")}));
  FCodepage = Value;
  FEncoding = ctUndefined;
  if (Value == 0)
    return;
  for (int i = 1; i < CharsetTypeCount; ++i) {
    if (GetEncodingCodePage(i) == Value) {
      FEncoding = TCharsetType(i);
      return;
    }
  }
}

// Sets both fields, as SetCodepage does, so the later call of the two wins. Here the character set
// is taken as given, even if another one shares its code page.
void TCSVFileReader::SetEncoding(TCharsetType Value) {
  if (Active())
    NotAllowedActive(
        WideFormatText(Msg(InfeedMsg::CSVSettingProperty), {QStringLiteral("Codepage")}));
  FEncoding = Value;
  FCodepage = GetEncodingCodePage(Value);
}

std::unique_ptr<TCSVTextStream> TCSVFileReader::CreateTextStream() {
  // Open gets a fresh stream here, so reopening starts at the beginning of the file and looks for
  // the mark again.
  return std::make_unique<TCSVFileTextStream>(FFileName, FEncoding);
}

// Detection is not ended by this class's EndRecord, so a later, wider record can add columns:
// after records of 2 values, one of 4 raises the count to 4.
void TCSVFileReader::EndColumn() {
  if (FLastColumn >= ColumnCount() - 1) {
    if (!FAutoDetecting)
      ParseError(Msg(InfeedMsg::CSVWrongColumnCount));
    AddColumn();
  }
  StoreColumnText();
}

void TCSVFileReader::EndRecord() {
  // Short records are accepted. Clearing the rest keeps values of the previous record from showing
  // through: after 4 values, a record of 2 leaves the third and fourth column empty.
  for (int i = FLastColumn + 1; i < ColumnCount(); ++i)
    FColumns[static_cast<size_t>(i)]->Value.clear();
  FLastColumn = -1;
  ++FLastRecord;
  FRecordComplete = true;
}
