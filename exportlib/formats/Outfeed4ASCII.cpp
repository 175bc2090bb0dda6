#include "exportlib/formats/Outfeed4ASCII.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4IniFiles.h"
#include "exportlib/package/OfficeValues.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

using namespace Outfeed4Common;

namespace {
const QString kCRLF = QStringLiteral("\r\n");

bool NeedsCSVQuotes(const QString &text, QChar comma, QChar quote) {
  for (QChar c : text)
    if (c == comma || (!quote.isNull() && c == quote) || c == u'"' || c == u'\r' || c == u'\n')
      return true;
  return false;
}

// A number in the form DIF readers take: optional sign, digits, a point, an exponent.
bool IsPlainNumber(const QString &text) {
  if (text.isEmpty())
    return false;
  int i = 0;
  if (text[0] == u'-' || text[0] == u'+')
    ++i;
  int digits = 0;
  while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
    ++i;
    ++digits;
  }
  if (i < text.size() && text[i] == u'.') {
    ++i;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
      ++i;
      ++digits;
    }
  }
  if (digits == 0)
    return false;
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
      ++i;
    int exp = 0;
    while (i < text.size() && text[i].isDigit() && text[i].unicode() < 128) {
      ++i;
      ++exp;
    }
    if (exp == 0)
      return false;
  }
  return i == text.size();
}

// The text in the code page, empty with `held` false when the page lacks
// one of its characters.
QByteArray EncodeExactly(const QString &text, int codePage, bool &held) {
  held = true;
  try {
    return WideToCodePage(text, codePage, true);
  } catch (const EOutfeedError &) {
    throw; // a code page this system cannot convert to
  } catch (const Exception &) {
    held = false;
    return QByteArray();
  }
}

QString DIFCodePageError(const QString &what) {
  return QStringLiteral("%1 holds a character that a DIF file, written in code page %2, cannot "
                        "hold: export the data as CSV or XLSX.")
      .arg(what)
      .arg(SystemOemCodePage());
}
} // namespace

TOutfeed4ASCII::TOutfeed4ASCII(QObject *AOwner) : TOutfeed4FormatText(AOwner) {
  FCSVComma = GetListSeparator();
  SetAutoCalcColWidth(false);
}

void TOutfeed4ASCII::SetExportType(TOutfeedASCIIType value) {
  if (value == FExportType)
    return;
  FExportType = value;
  if (value == etTXT)
    SetAutoCalcColWidth(true);
}

std::unique_ptr<TOutfeedWriter> TOutfeed4ASCII::CreateWriter(TStream *stream) {
  return std::make_unique<TQASCIIWriter>(this, stream);
}

TOutfeedCharsetType TOutfeed4ASCII::WrittenCharsetType() const {
  if (FExportType == etDIF)
    return ectLocalOEM;
  if (FExportType == etSYLK && (CharsetType() == ectUTF16 || CharsetType() == ectUTF32))
    return ectUTF8;
  return CharsetType();
}

void TQASCIIWriter::WriteText(const QString &S) {
  if (S.isEmpty())
    return;
  const TOutfeedCharsetType charset = static_cast<TOutfeed4ASCII *>(Owner())->WrittenCharsetType();
  if (charset != ectLocalOEM) {
    WriteEncoded(S, charset);
    return;
  }
  bool held = true;
  const QByteArray bytes = EncodeExactly(S, SystemOemCodePage(), held);
  if (!held)
    throw EOutfeedError(
        DIFCodePageError(QStringLiteral("The text \"%1\"").arg(S.trimmed().left(40))));
  WriteBytes(bytes);
}

QString TOutfeed4ASCII::CSVField(const QString &text, bool quoteWanted) const {
  QString out;
  AppendCSVField(out, text, quoteWanted);
  return out;
}

void TOutfeed4ASCII::AppendCSVField(QString &out, const QString &text, bool quoteWanted) const {
  const bool quoting = !FCSVQuote.isNull();
  if ((quoteWanted && quoting) || NeedsCSVQuotes(text, FCSVComma, FCSVQuote))
    AppendWideQuoted(out, text, quoting ? FCSVQuote : QChar(u'"'));
  else
    out += text;
}

QString TOutfeed4ASCII::DIFString(const QString &text) {
  QString inner = text;
  inner.replace(u'"', QStringLiteral("\"\""));
  return u'"' + inner + u'"';
}

QString TOutfeed4ASCII::SYLKString(const QString &text) {
  QString inner = text;
  inner.replace(u';', QStringLiteral(";;"));
  inner.replace(QStringLiteral("\r\n"), QStringLiteral("\x1b :"));
  inner.replace(u'\n', QStringLiteral("\x1b :"));
  inner.replace(u'\r', QStringLiteral("\x1b :"));
  return u'"' + inner + u'"';
}

void TOutfeed4ASCII::BeginExport() {
  TOutfeed4FormatText::BeginExport();
  if (FExportType != etTXT)
    SetAutoCalcColWidth(false);
  FStoppedWhileCounting = false;
  PrepareColumnTexts();
  TOutfeedWriter *w = GetWriter();
  switch (FExportType) {
  case etTXT:
    w->WriteSignature();
    if (!Title().isEmpty()) {
      w->WriteLn(Title());
      w->CharLine(u'-', 80);
      w->EmptyLine();
    }
    for (const QString &line : Header())
      w->WriteLn(line);
    break;
  case etCSV:
    w->WriteSignature();
    for (const QString &line : Header())
      w->WriteLn(line);
    break;
  case etDIF:
    FTotalRowCount = 0;
    w->WriteLn(QStringLiteral("TABLE"));
    w->WriteLn(QStringLiteral("0,1"));
    w->WriteLn(DIFString(Title()));
    w->WriteLn(QStringLiteral("VECTORS"));
    w->WriteLn(QStringLiteral("0,%1").arg(Columns()->Count()));
    w->WriteLn(QStringLiteral("\"\""));
    w->WriteLn(QStringLiteral("TUPLES"));
    if (FDIFFetching && !CountDIFRows()) {
      // a stop during the count ends the run here, with a closed file
      w->WriteLn(QStringLiteral("-1,0"));
      w->WriteLn(QStringLiteral("EOD"));
      FStoppedWhileCounting = true;
      SetAborted(true);
      return;
    }
    w->WriteLn(QStringLiteral("0,%1").arg(FTotalRowCount));
    w->WriteLn(QStringLiteral("\"\""));
    w->WriteLn(QStringLiteral("DATA"));
    w->WriteLn(QStringLiteral("0,0"));
    w->WriteLn(QStringLiteral("\"\""));
    break;
  case etSYLK:
    w->WriteLn(QStringLiteral("ID;PVASCIIEXPORT"));
    break;
  }
}

bool TOutfeed4ASCII::CountDIFRows() {
  FExportState = stFetching;
  const TOutfeedSourceRef src = SourceRef();
  bool completed = true;
  {
    // The rows are written after the count from where the run found the
    // source; a result read only forwards (rows streamed from the server)
    // cannot go back to its bookmark and is read again from its start.
    const TOutfeedSourcePass pass(src);
    ExportSourceFirst();
    int skip = SkipRecCount();
    int counter = 0;
    while (skip-- > 0)
      src.Next(counter);
    SetRecordCounter(0);
    while (!ExportSourceEof() && !(ExportRecCount() != 0 && RecordCounter() >= ExportRecCount())) {
      if (Aborted() && !CanContinue()) {
        completed = false;
        break;
      }
      ExportSourceNext();
      if (OnFetchedRecord)
        OnFetchedRecord(this, RecordCounter());
    }
    FTotalRowCount = RecordCounter();
  }
  SetRecordCounter(0);
  return completed;
}

QString TOutfeed4ASCII::FitToWidth(const QString &text, int width, TOutfeedColAlign align) const {
  if (text.size() >= width)
    return text.left(qMax(width, 0));
  switch (align) {
  case ecaRight:
    return TOutfeedWriter::PadL(text, u' ', width);
  case ecaCenter:
    return TOutfeedWriter::PadC(text, u' ', width);
  default:
    return TOutfeedWriter::PadR(text, u' ', width);
  }
}

QString TOutfeed4ASCII::GetColCaption(int index) {
  const QString caption = TOutfeed4FormatText::GetColCaption(index);
  TOutfeedColumn *column = Columns()->Items(index);
  const bool last = index == Columns()->Count() - 1;
  switch (FExportType) {
  case etTXT: {
    QString text = FTrimCaptionsToDataLength
                       ? FitToWidth(caption, column->Width(), column->ColAlign())
                       : caption;
    if (!last && FTXTSpacing > 0)
      text += QString(FTXTSpacing, u' ');
    return text;
  }
  case etCSV:
    return CSVField(caption, FCSVQuoteCaptions) + FCSVComma;
  case etDIF: {
    QString text;
    if (index == 0)
      text = QStringLiteral("-1,0") + kCRLF + QStringLiteral("BOT") + kCRLF;
    return text + QStringLiteral("1,0") + kCRLF + DIFString(caption) + kCRLF;
  }
  case etSYLK:
    return QStringLiteral("C;X%1;Y1;K").arg(index + 1) + SYLKString(caption) + kCRLF;
  }
  return caption;
}

QString TOutfeed4ASCII::GetCaptionRow() {
  QString row = TOutfeed4FormatText::GetCaptionRow();
  if (FExportType == etTXT)
    row += kCRLF;
  else if (FExportType == etCSV && !row.isEmpty()) {
    row.chop(1);
    row += kCRLF;
  }
  return row;
}

void TOutfeed4ASCII::WriteCaptionRow() {
  const QString row = GetCaptionRow();
  if (!row.isEmpty())
    GetWriter()->Write(row);
}

QString TOutfeed4ASCII::GetColData(const QString &value, TOutfeedColumn *column) {
  const QString text = TOutfeed4FormatText::GetColData(value, column);
  const int index = FColumnIndex++;
  const bool last = index == Columns()->Count() - 1;
  switch (FExportType) {
  case etTXT: {
    QString out = text.size() != column->Width()
                      ? FitToWidth(text, column->Width(), column->ColAlign())
                      : text;
    if (!last && FTXTSpacing > 0)
      out += QString(FTXTSpacing, u' ');
    return out;
  }
  case etCSV: {
    const bool stringType = column->ColType() == ectString || column->ColType() == ectUnknown;
    QString out;
    out.reserve(text.size() + 4); // quotes and the separator
    AppendCSVField(out, text, FCSVQuoteStrings && stringType);
    out += FCSVComma;
    return out;
  }
  case etDIF: {
    bool held = true;
    EncodeExactly(text, SystemOemCodePage(), held);
    if (!held)
      throw EOutfeedError(DIFCodePageError(
          QStringLiteral("The value of column %1, record %2,")
              .arg(column->Caption().isEmpty() ? column->Name() : column->Caption())
              .arg(RecordCounter() + 1)));
    QString out;
    if (index == 0)
      out = QStringLiteral("-1,0") + kCRLF + QStringLiteral("BOT") + kCRLF;
    // A number goes as a number only in the form DIF readers take, and
    // only when their double keeps its integer digits; any other text (a
    // grouped or empty value, BIGINT UNSIGNED's largest) as a string, so
    // that nothing is cut.
    if (column->ColType() != ectString && IsPlainNumber(text) &&
        OfficeValues::FitsDouble(OfficeValues::IntegerDigits(text)) &&
        OfficeValues::IntegerPartFitsDouble(text))
      return out + QStringLiteral("0,") + text + kCRLF + QStringLiteral("V") + kCRLF;
    return out + QStringLiteral("1,0") + kCRLF + DIFString(text) + kCRLF;
  }
  case etSYLK: {
    const int row = RecordCounter() + (AllowCaptions() ? 1 : 0) + 1;
    return QStringLiteral("C;X%1;Y%2;K").arg(index + 1).arg(row) + SYLKString(text) + kCRLF;
  }
  }
  return text;
}

void TOutfeed4ASCII::PrepareColumnTexts() {
  FPipe.reset();
  FReadTexts.clear();
  FColumnTexts.clear();
  FEventTexts.clear();
  FWroteTypedRows = false;
  FWroteUtf8Rows = false;
  FUtf8Rows = FExportType == etCSV && WrittenCharsetType() == ectUTF8 &&
              FCSVComma.unicode() < 0x80 && FCSVQuote.unicode() < 0x80;
  if (FUtf8Rows) {
    std::fill(std::begin(FUtf8Special), std::end(FUtf8Special), false);
    for (const char16_t c : {char16_t(FCSVComma.unicode()), char16_t(FCSVQuote.unicode()),
                             char16_t(u'"'), char16_t(u'\r'), char16_t(u'\n')})
      FUtf8Special[c] = true;
    // A null quote quotes nothing of its own (as NeedsCSVQuotes), unless
    // the separator is the null character.
    FUtf8Special[0] = FCSVComma.isNull();
  }
  const TOutfeedSourceRef src = SourceRef();
  if (FExportType != etCSV || src.Kind != esDataSet || !src.DataSet || OnCustomFormat ||
      OnBeforeExportRow)
    return;
  std::vector<std::unique_ptr<TOutfeedColumnText>> texts, readTexts;
  for (int i = 0; i < Columns()->Count(); ++i) {
    const TOutfeedColumn *column = Columns()->Items(i);
    const IOutfeedField *field = src.DataSet->Field(column->Number());
    if (!field)
      return; // the general way writes what it writes for a column without a field
    texts.push_back(std::make_unique<TOutfeedColumnText>(field, column, Formats(), RunSettings()));
    readTexts.push_back(
        std::make_unique<TOutfeedColumnText>(field, column, Formats(), RunSettings()));
  }
  if (OnGetExportText) {
    // The event sees each value's text and the row takes what it leaves:
    // the texts come from the fields as the typed way writes them, without
    // a variant. UTF-8 rows are quoted and written on the pipe's thread,
    // from the texts the event left.
    FEventTexts = std::move(readTexts);
    if (FUtf8Rows && !FEventTexts.empty()) {
      FColumnTexts = std::move(texts);
      FWroteUtf8Rows = true;
    }
    return;
  }
  FColumnTexts = std::move(texts);
  FWroteTypedRows = true;
  FWroteUtf8Rows = !FColumnTexts.empty() && FUtf8Rows;
  if (FWroteUtf8Rows)
    FReadTexts = std::move(readTexts);
}

void TOutfeed4ASCII::FillExportRow() {
  if (!FEventTexts.empty()) {
    TOutfeedRow *row = ExportRow();
    for (int i = 0; i < int(FEventTexts.size()); ++i) {
      // the text the row held last goes back into the room reused here
      FEventText.resize(0);
      FEventTexts[size_t(i)]->Append(FEventText);
      OnGetExportText(this, i, FEventText);
      row->TakeValueAt(i, FEventText, FNoData);
    }
    return;
  }
  // The values go from the fields into the row when it is written.
  if (FColumnTexts.empty())
    TOutfeed4FormatText::FillExportRow();
}

QString TOutfeed4ASCII::GetDataRow() {
  FColumnIndex = 0;
  if (FExportType == etCSV) {
    QString row;
    AppendCSVRow(row);
    return row;
  }
  QString row = TOutfeed4FormatText::GetDataRow();
  if (FExportType == etTXT)
    row += kCRLF;
  return row;
}

// The fields go straight into the row, without a text of their own each:
// this runs for every value of a CSV export.
void TOutfeed4ASCII::AppendCSVRow(QString &Row) {
  if (!FColumnTexts.empty() && FEventTexts.empty()) {
    AppendTypedCSVRow(Row);
    return;
  }
  const TOutfeedRow *values = ExportRow();
  const qsizetype start = Row.size();
  for (int i = 0; i < values->Count(); ++i) {
    const TOutfeedCol *col = values->Items(i);
    TOutfeedColumn *column = col->ColumnIndex() >= 0 && col->ColumnIndex() < Columns()->Count()
                                 ? Columns()->Items(col->ColumnIndex())
                                 : nullptr;
    const bool stringType =
        !column || column->ColType() == ectString || column->ColType() == ectUnknown;
    AppendCSVField(Row, TOutfeed4FormatText::GetColData(NormalString(col->Value()), column),
                   FCSVQuoteStrings && stringType);
    Row += FCSVComma;
  }
  if (Row.size() > start)
    Row.chop(1);
  Row += kCRLF;
}

void TOutfeed4ASCII::AppendTypedCSVRow(QString &Row) {
  const qsizetype start = Row.size();
  for (const auto &text : FColumnTexts) {
    const TOutfeedColType type = text->Column()->ColType();
    FValueText.resize(0);
    text->Append(FValueText);
    AppendCSVField(Row, FValueText, FCSVQuoteStrings && (type == ectString || type == ectUnknown));
    Row += FCSVComma;
  }
  if (Row.size() > start)
    Row.chop(1);
  Row += kCRLF;
}

namespace {
// The line end of a UTF-8 row that Row holds from Start on, in place of the
// separator after its last value.
void EndUtf8CSVRow(QByteArray &Row, qsizetype Start) {
  if (Row.size() > Start) {
    Row.data()[Row.size() - 1] = '\r';
    OutfeedAppendByte(Row, '\n');
    return;
  }
  OutfeedAppendBytes(Row, "\r\n", 2);
}
} // namespace

// Every byte a field may hold is one of its characters or a part of a
// character of several bytes, which are none of these ASCII ones.
void TOutfeed4ASCII::QuoteUtf8CSVField(QByteArray &Row, qsizetype Start, bool QuoteWanted) const {
  const bool quoting = !FCSVQuote.isNull();
  const auto *begin = reinterpret_cast<const uchar *>(Row.constData()) + Start;
  const auto *end = reinterpret_cast<const uchar *>(Row.constData()) + Row.size();
  if (!(QuoteWanted && quoting)) {
    const uchar *p = begin;
    while (p < end && !FUtf8Special[*p])
      ++p;
    if (p == end)
      return;
  }
  const char quote = quoting ? char(FCSVQuote.unicode()) : '"';
  const qsizetype length = Row.size() - Start;
  if (!std::memchr(begin, quote, size_t(length))) {
    // The usual field: its bytes moved up by one between the quotes.
    OutfeedGrowBytes(Row, 2);
    char *base = Row.data() + Start;
    std::memmove(base + 1, base, size_t(length));
    base[0] = quote;
    base[length + 1] = quote;
    return;
  }
  qsizetype quotes = 0;
  for (const uchar *p = begin; p < end; ++p)
    quotes += *p == uchar(quote);
  // Moved up from the back, each quote doubled, in the room made at once.
  OutfeedGrowBytes(Row, quotes + 2);
  char *base = Row.data() + Start;
  char *to = base + length + quotes + 2;
  *--to = quote;
  for (const char *from = base + length; from > base;) {
    const char c = *--from;
    *--to = c;
    if (c == quote)
      *--to = quote;
  }
  *--to = quote;
}

// A field that is always quoted gets its opening quote before its text, so
// that the text is not moved; only a quote in it is doubled afterwards.
template <class AppendText>
void TOutfeed4ASCII::AppendQuotedUtf8CSVField(QByteArray &Row, const AppendText &Append,
                                              char Quote) const {
  OutfeedAppendByte(Row, Quote);
  const qsizetype start = Row.size();
  Append(Row);
  const qsizetype length = Row.size() - start;
  const char *begin = Row.constData() + start;
  const void *first = std::memchr(begin, Quote, size_t(length));
  if (!first) {
    OutfeedAppendByte(Row, Quote);
    return;
  }
  qsizetype quotes = 0;
  for (const char *p = static_cast<const char *>(first); p < begin + length; ++p)
    quotes += *p == Quote;
  // Moved up from the back, each quote doubled, in the room made at once.
  const qsizetype firstAt = static_cast<const char *>(first) - begin;
  OutfeedGrowBytes(Row, quotes + 1);
  char *base = Row.data() + start;
  char *to = base + length + quotes + 1;
  *--to = Quote;
  for (const char *from = base + length; from > base + firstAt;) {
    const char c = *--from;
    *--to = c;
    if (c == Quote)
      *--to = Quote;
  }
}

// The bytes the writer makes of the row AppendCSVRow gives, each value
// encoded and quoted in place (see QuoteUtf8CSVField): a value's text is
// encoded as it is within the row, since the separator and the quotes
// around it are ASCII characters.
void TOutfeed4ASCII::AppendUtf8CSVRow(QByteArray &Row) {
  const TOutfeedRow *values = ExportRow();
  const qsizetype start = Row.size();
  const char comma = char(FCSVComma.unicode());
  const bool quoting = !FCSVQuote.isNull();
  const char quote = char(FCSVQuote.unicode());
  for (int i = 0; i < values->Count(); ++i) {
    const TOutfeedCol *col = values->Items(i);
    TOutfeedColumn *column = col->ColumnIndex() >= 0 && col->ColumnIndex() < Columns()->Count()
                                 ? Columns()->Items(col->ColumnIndex())
                                 : nullptr;
    const bool stringType =
        !column || column->ColType() == ectString || column->ColType() == ectUnknown;
    const QString text = TOutfeed4FormatText::GetColData(NormalString(col->Value()), column);
    const bool quoteWanted = FCSVQuoteStrings && stringType;
    if (quoteWanted && quoting) {
      AppendQuotedUtf8CSVField(
          Row, [&text](QByteArray &out) { OutfeedAppendUtf8(out, text); }, quote);
    } else {
      const qsizetype field = Row.size();
      OutfeedAppendUtf8(Row, text);
      QuoteUtf8CSVField(Row, field, quoteWanted);
    }
    OutfeedAppendByte(Row, comma);
  }
  EndUtf8CSVRow(Row, start);
}

void TOutfeed4ASCII::AppendHeldUtf8CSVRow(QByteArray &Row, const TOutfeedHeldValue *Values,
                                          const char *&Bytes) const {
  const qsizetype start = Row.size();
  const char comma = char(FCSVComma.unicode());
  const bool quoting = !FCSVQuote.isNull();
  const char quote = char(FCSVQuote.unicode());
  const TOutfeedHeldValue *value = Values;
  for (const auto &text : FColumnTexts) {
    const TOutfeedColType type = text->Column()->ColType();
    const bool quoteWanted = FCSVQuoteStrings && (type == ectString || type == ectUnknown);
    const auto append = [&](QByteArray &out) { text->AppendHeld(out, *value, Bytes); };
    if (quoteWanted && quoting) {
      AppendQuotedUtf8CSVField(Row, append, quote);
    } else {
      const qsizetype field = Row.size();
      append(Row);
      QuoteUtf8CSVField(Row, field, quoteWanted);
    }
    OutfeedAppendByte(Row, comma);
    ++value;
  }
  EndUtf8CSVRow(Row, start);
}

void TOutfeed4ASCII::HoldEventTexts(TOutfeedHeldRows &Rows) const {
  const TOutfeedRow *values = ExportRow();
  for (size_t i = 0; i < FColumnTexts.size(); ++i) {
    TOutfeedHeldValue &value = Rows.Values.emplace_back();
    const qsizetype start = Rows.Bytes.size();
    if (int(i) < values->Count())
      OutfeedAppendUtf8(Rows.Bytes, values->Items(int(i))->Value());
    const qsizetype count = Rows.Bytes.size() - start;
    if (count > std::numeric_limits<qint32>::max())
      throw EOutfeedError(QStringLiteral("A value of %1 bytes is too large to export.").arg(count));
    value.Part = qint32(count);
    value.Written = true;
  }
}

void TOutfeed4ASCII::WriteHeldRows(const TOutfeedHeldRows &Rows) {
  TOutfeedWriter *w = GetWriter();
  QByteArray &pending = w->Pending();
  const char *bytes = Rows.Bytes.constData();
  for (int i = 0; i < Rows.Rows; ++i) {
    const qsizetype start = pending.size();
    try {
      AppendHeldUtf8CSVRow(pending, Rows.Values.data() + size_t(i) * FColumnTexts.size(), bytes);
    } catch (...) {
      pending.truncate(start); // no part of a row
      throw;
    }
    w->PendingAdded();
  }
}

void TOutfeed4ASCII::WriteDataRow() {
  if (FExportType != etCSV) {
    GetWriter()->Write(GetDataRow());
    return;
  }
  if (FWroteUtf8Rows) {
    if (!FPipe)
      FPipe = std::make_unique<TOutfeedRowPipe>(
          [this](const TOutfeedHeldRows &rows) { WriteHeldRows(rows); });
    TOutfeedHeldRows &rows = FPipe->Filling();
    const size_t values = rows.Values.size();
    const qsizetype bytes = rows.Bytes.size();
    try {
      if (!FEventTexts.empty())
        HoldEventTexts(rows);
      else
        for (const auto &text : FReadTexts)
          text->Hold(rows.Values.emplace_back(), rows.Bytes);
    } catch (...) {
      rows.Values.resize(values); // no part of a row
      rows.Bytes.truncate(bytes);
      throw;
    }
    FPipe->RowAdded();
    return;
  }
  if (FUtf8Rows && FColumnTexts.empty()) {
    TOutfeedWriter *w = GetWriter();
    QByteArray &pending = w->Pending();
    const qsizetype start = pending.size();
    try {
      AppendUtf8CSVRow(pending);
    } catch (...) {
      pending.truncate(start); // no part of a row
      throw;
    }
    w->PendingAdded();
    return;
  }
  FRowText.resize(0);
  AppendCSVRow(FRowText);
  GetWriter()->Write(FRowText);
}

void TOutfeed4ASCII::FinishPipe(bool RaiseError) {
  if (!FPipe)
    return;
  std::unique_ptr<TOutfeedRowPipe> pipe = std::move(FPipe);
  if (RaiseError) {
    pipe->Finish();
    return;
  }
  try {
    pipe->Finish();
  } catch (...) {
    // the run fails with its own error already
  }
}

void TOutfeed4ASCII::AfterExportRows() {
  FinishPipe(true);
  TOutfeed4FormatText::AfterExportRows();
}

void TOutfeed4ASCII::EndExport() {
  // Here with the pipe still there only on the way out of a failed run: the
  // rows read before the error are written, as the run wrote them before
  // it failed.
  FinishPipe(false);
  TOutfeedWriter *w = GetWriter();
  switch (FExportType) {
  case etTXT:
  case etCSV:
    for (const QString &line : Footer())
      w->WriteLn(line);
    break;
  case etDIF:
    w->WriteLn(QStringLiteral("-1,0"));
    w->WriteLn(QStringLiteral("EOD"));
    break;
  case etSYLK:
    w->WriteLn(QStringLiteral("E"));
    break;
  }
  FReadTexts.clear();
  FColumnTexts.clear();
  FEventTexts.clear();
  TOutfeed4FormatText::EndExport();
}

void TOutfeed4ASCII::Abort() {
  TOutfeed4FormatText::Abort();
}

void TOutfeed4ASCII::SaveProperties(TQIniFile *iniFile) {
  TOutfeed4FormatText::SaveProperties(iniFile);
  const QString s = QStringLiteral("ASCII");
  iniFile->WriteInteger(s, QStringLiteral("ExportType"), FExportType);
  iniFile->WriteString(s, QStringLiteral("Comma"), CharCodeToText(FCSVComma.unicode()));
  iniFile->WriteString(s, QStringLiteral("Quote"), CharCodeToText(FCSVQuote.unicode()));
  iniFile->WriteBool(s, QStringLiteral("QuoteStrings"), FCSVQuoteStrings);
  iniFile->WriteBool(s, QStringLiteral("QuoteCaptions"), FCSVQuoteCaptions);
  iniFile->WriteInteger(s, QStringLiteral("Spacing"), FTXTSpacing);
  iniFile->WriteInteger(s, QStringLiteral("Encoding"), CharsetType());
  iniFile->WriteBool(s, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth());
  iniFile->WriteBool(s, QStringLiteral("TrimCaptionsToDataLength"), FTrimCaptionsToDataLength);
  iniFile->WriteListSection(QStringLiteral("ALIGN"), QStringLiteral("line"), ColumnsAlign());
  iniFile->WriteListSection(QStringLiteral("WIDTH"), QStringLiteral("line"), ColumnsWidth());
}

void TOutfeed4ASCII::LoadProperties(TQIniFile *iniFile) {
  TOutfeed4FormatText::LoadProperties(iniFile);
  const QString s = QStringLiteral("ASCII");
  const int type = iniFile->ReadInteger(s, QStringLiteral("ExportType"), FExportType);
  if (type >= etTXT && type <= etSYLK)
    SetExportType(static_cast<TOutfeedASCIIType>(type));
  FCSVComma = QChar(TextToCharCode(
      iniFile->ReadString(s, QStringLiteral("Comma"), CharCodeToText(FCSVComma.unicode()))));
  FCSVQuote = QChar(TextToCharCode(
      iniFile->ReadString(s, QStringLiteral("Quote"), CharCodeToText(FCSVQuote.unicode()))));
  FCSVQuoteStrings = iniFile->ReadBool(s, QStringLiteral("QuoteStrings"), FCSVQuoteStrings);
  FCSVQuoteCaptions = iniFile->ReadBool(s, QStringLiteral("QuoteCaptions"), FCSVQuoteCaptions);
  FTXTSpacing = iniFile->ReadInteger(s, QStringLiteral("Spacing"), FTXTSpacing);
  const int encoding = iniFile->ReadInteger(s, QStringLiteral("Encoding"), CharsetType());
  if (encoding >= ectLocalANSI && encoding <= ectUTF32)
    SetCharsetType(static_cast<TOutfeedCharsetType>(encoding));
  SetAutoCalcColWidth(iniFile->ReadBool(s, QStringLiteral("AutoCalcColWidth"), AutoCalcColWidth()));
  FTrimCaptionsToDataLength =
      iniFile->ReadBool(s, QStringLiteral("TrimCaptionsToDataLength"), FTrimCaptionsToDataLength);
  SetColumnsAlign(iniFile->ReadListSection(QStringLiteral("ALIGN"), QStringLiteral("line")));
  SetColumnsWidth(iniFile->ReadListSection(QStringLiteral("WIDTH"), QStringLiteral("line")));
}
