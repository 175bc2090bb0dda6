/*
 * Writes rows as a dBASE table of fixed-length records, with an optional memo file. BeginExport
 * settles the code page first, then measures the texts in it, builds the field list, opens the
 * memo file under a temporary name and writes the header. WriteDataRow then builds each record
 * from that field list, so the lengths promised in the header and the bytes written must agree.
 * BeforeExportRows swaps in formats that the field writers can read back, and AfterExportRows
 * restores the caller's. EndExport fills in the record count and gives the memo file its final
 * name.
 */
#include "exportlib/formats/Outfeed4DBF.h"

#include "exportlib/core/Outfeed4Common.h"
#include "exportlib/core/Outfeed4FormatSettings.h"
#include "exportlib/core/Outfeed4IniFiles.h"

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>
#include <functional>

using namespace Outfeed4Common;

namespace {

// A record refers to a memo by block number, so each memo starts on a multiple of this size.
constexpr int kMemoBlock = 512;

// Lowest byte first: 289 (0x0121) in two bytes is stored as 21 01. The target must already have
// offset + size bytes.
void PutLE(QByteArray &bytes, int offset, quint32 value, int size) {
  for (int i = 0; i < size; ++i)
    bytes[offset + i] = char((value >> (8 * i)) & 0xFF);
}

bool IsMemoColumn(const TOutfeedColumn *column) {
  return column->IsBlob() || column->IsMemo();
}

// Cuts UTF-8 to at most `size` bytes without splitting a character.
QByteArray CutUtf8(const QByteArray &bytes, int size) {
  if (bytes.size() <= size)
    return bytes;
  // bytes[end] is the first byte left out. While it is a continuation byte (10xxxxxx) the cut
  // would fall inside a character, so it moves back: 61 C3 A9 cut to 2 bytes gives 61 alone.
  int end = size;
  while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80)
    --end;
  return bytes.left(end);
}

// The text in the code page, false when the code page lacks one of its
// characters.
bool EncodeExactly(const QString &text, int codePage, QByteArray &bytes) {
  // Two kinds of failure are kept apart: false means that this text does not fit the code page,
  // while EOutfeedError goes on to the caller. ChooseCodePage skips such a code page, Encode lets
  // the error end the run.
  try {
    bytes = WideToCodePage(text, codePage, true);
    return true;
  } catch (const EOutfeedError &) {
    throw; // a code page this system cannot convert to
  } catch (const Exception &) {
    return false;
  }
}

} // namespace

const std::vector<TDBFCodePage> &DBFCodePages() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<TDBFCodePage> pages = {
      {1252, 0x03, "1252 Windows ANSI (Western European)"},
      {1250, 0xC8, "1250 Windows Eastern European"},
      {1251, 0xC9, "1251 Windows Cyrillic"},
      {1253, 0xCB, "1253 Windows Greek"},
      {1254, 0xCA, "1254 Windows Turkish"},
      {1257, 0xCC, "1257 Windows Baltic"},
      {1255, 0x7D, "1255 Windows Hebrew"},
      {1256, 0x7E, "1256 Windows Arabic"},
      {874, 0x7C, "874 Windows Thai"},
      {932, 0x7B, "932 Japanese (Shift-JIS)"},
      {936, 0x7A, "936 Chinese Simplified (GBK)"},
      {949, 0x79, "949 Korean"},
      {950, 0x78, "950 Chinese Traditional (Big5)"},
      {437, 0x01, "437 MS-DOS US"},
      {850, 0x02, "850 MS-DOS International"},
      {852, 0x64, "852 MS-DOS Eastern European"},
      {866, 0x65, "866 MS-DOS Russian"},
      {865, 0x66, "865 MS-DOS Nordic"},
      {861, 0x67, "861 MS-DOS Icelandic"},
      {737, 0x6A, "737 MS-DOS Greek"},
      {857, 0x6B, "857 MS-DOS Turkish"},
      {10000, 0x04, "10000 Macintosh Roman"},
  };
  return pages;
}

quint8 DBFLanguageDriver(int codePage) {
  for (const TDBFCodePage &p : DBFCodePages())
    if (p.CodePage == codePage)
      return p.LanguageDriver;
  return 0;
}

// The map lives as long as the generator, so one generator has to serve all the columns of a
// table. "CUSTOMER_NAME" gives "CUSTOMER_N"; a later "CUSTOMER_NUMBER" has the same cut, its
// counter goes to 1 and the result is "CUSTOMER~1".
QString TShortFieldNameGenerator::GetShortFieldName(const QString &Name) {
  const QString cut = Name.left(10);
  // Names are compared in upper case because BeginExport writes their Latin letters in upper case,
  // where "Name" and "NAME" would be the same.
  auto key = [](const QString &s) { return s.toUpper(); };
  auto it = FNames.find(key(cut));
  if (it == FNames.end()) {
    FNames.insert(key(cut), 0);
    return cut;
  }
  const int counter = ++it.value();
  QString suffix = u'~' + QString::number(counter);
  // The cut gives way to the suffix, so the result stays within 10 characters when the counter
  // grows to two digits.
  QString result = cut.left(10 - suffix.size()) + suffix;
  // The suffixed name may itself be taken, by another cut or by a column really named so. Its
  // number is then raised by one, "CUSTOMER~1" to "CUSTOMER~2"; the base is cut anew because "~10"
  // is longer than "~9".
  if (FNames.contains(key(result))) {
    bool ok = false;
    const int n = result.mid(result.indexOf(u'~') + 1).toInt(&ok);
    if (ok) {
      const QString next = u'~' + QString::number(n + 1);
      result = result.left(result.size() - next.size()) + next;
    }
  }
  // The new name is entered too, so that a later name with the same cut is seen as a duplicate.
  FNames.insert(key(result), 0);
  return result;
}

QByteArray TDBFFieldDef::Bytes() const {
  // Zero-filled, and the name takes at most 10 bytes, so byte 10 stays zero and ends the name.
  QByteArray d(32, '\0');
  for (int i = 0; i < Name.size() && i < 10; ++i)
    d[i] = Name[i];
  d[11] = Type;
  PutLE(d, 12, quint32(Displacement), 4);
  // Length and decimals have one byte each, which is why BeginExport bounds the length to 255.
  d[16] = char(Length);
  d[17] = char(Decimals);
  return d;
}

TOutfeed4DBF::TOutfeed4DBF(QObject *AOwner) : TOutfeed4Text(AOwner) {
  Formats()->SetIntegerFormat(QStringLiteral("#"));
  SetCharsetType(ectLocalANSI);
  Formats()->SetNULLString(QStringLiteral("null"));
}

// Removes the temporary memo file of a run that did not reach the end of EndExport.
TOutfeed4DBF::~TOutfeed4DBF() {
  DropMemo();
}

void TOutfeed4DBF::CheckCharset() const {
  if (CharsetType() == ectUTF16 || CharsetType() == ectUTF32)
    throw EOutfeedError(QStringLiteral(
        "A dBASE table cannot hold UTF-16 or UTF-32 text: choose a code page or UTF-8."));
}

void TOutfeed4DBF::Execute() {
  CheckCharset(); // before any file is made
  TOutfeed4Text::Execute();
}

// The stream is closed before the file is removed, since Windows does not delete a file that is
// held open. An empty FMemoFile means there is nothing to remove, so a second call, or one after a
// finished run, does no harm to the final memo file.
void TOutfeed4DBF::DropMemo() {
  FMemo.reset();
  if (!FMemoFile.isEmpty())
    QFile::remove(FMemoFile);
  FMemoFile.clear();
}

// The first entry of ColumnsPrecision that names the column decides: "Price=12,2" gives size 12
// and 2 decimals. An entry without a comma, or with both numbers zero, leaves the defaults and
// also keeps the column's own precision from being used.
void TOutfeed4DBF::Precision(const TOutfeedColumn *column, int &size, int &decimals) const {
  size = FDefaultFloatSize;
  decimals = FDefaultFloatDecimal;
  for (const QString &entry : FColumnsPrecision) {
    const qsizetype eq = entry.indexOf(u'=');
    if (eq < 0 || entry.left(eq).compare(column->Name(), Qt::CaseInsensitive) != 0)
      continue;
    const QString value = entry.mid(eq + 1);
    const qsizetype comma = value.indexOf(u',');
    if (comma < 0)
      return;
    const int s = value.left(comma).trimmed().toInt();
    const int d = value.mid(comma + 1).trimmed().toInt();
    if (s > 0 || d > 0) {
      size = s;
      decimals = d;
    }
    return;
  }
  if (column->ColType() == ectNumeric && column->NumPrecision() > 0) {
    // Two more characters than digits, for the sign and the decimal point: precision 10 with 2
    // decimals gives 12, the length of "-12345678.90".
    size = column->NumPrecision() + 2;
    decimals = column->NumSize();
  }
}

// The code page of the run: the one set, else the first of the list (the
// system's ANSI code page first) that holds every text the run writes.
int TOutfeed4DBF::ChooseCodePage() {
  if (CharsetType() == ectUTF8)
    return 0;
  // A code page set by the caller is taken untested; a text it cannot hold fails later, in Encode.
  if (FCodePage != 0)
    return FCodePage;
  if (CharsetType() == ectLocalOEM)
    return SystemOemCodePage();
  if (CharsetType() == ectLocalMAC)
    return SystemMacCodePage();
  // ASCII is left out, since it does not tell the candidates apart. Collecting each other
  // character once lets a candidate be tested with one short conversion instead of another pass
  // over the rows.
  QString chars; // every character met once
  QSet<char16_t> seen;
  const auto take = [&](const QString &text) {
    for (const QChar c : text)
      if (c.unicode() >= 0x80 && !seen.contains(c.unicode())) {
        seen.insert(c.unicode());
        chars += c;
      }
  };
  std::vector<int> textColumns;
  for (int i = 0; i < Columns()->Count(); ++i) {
    const TOutfeedColumn *column = Columns()->Items(i);
    // Captions count too, because the field names go into the header in the same code page.
    take(column->Caption());
    // Of the memo columns only those with text are read; the bytes of a plain BLOB are written as
    // they are and have no say in the code page.
    if ((IsMemoColumn(column) && (column->IsMemo() || !column->IsBlob())) ||
        column->ColType() == ectString || column->ColType() == ectUnknown || TimeAsText(column))
      textColumns.push_back(i);
  }
  ForEachText(textColumns, [&](int, const QString &text) { take(text); });
  std::vector<int> candidates{SystemAnsiCodePage()};
  for (const TDBFCodePage &p : DBFCodePages())
    if (p.CodePage != candidates.front())
      candidates.push_back(p.CodePage);
  for (const int codePage : candidates) {
    QByteArray bytes;
    bool holds = false;
    // A code page this system cannot convert to leaves holds at false, and the search goes on with
    // the next one.
    try {
      holds = EncodeExactly(chars, codePage, bytes);
    } catch (const EOutfeedError &) {
    }
    if (holds)
      return codePage;
  }
  throw EOutfeedError(
      QStringLiteral("No code page of a dBASE table holds every text of the export (\"%1\"): "
                     "choose UTF-8, or a code page and export the values it holds.")
          .arg(chars.left(40)));
}

// The text in the run's code page; a text the code page cannot hold fails
// the run rather than turning into "?".
QByteArray TOutfeed4DBF::Encode(const QString &text, const QString &what) const {
  // 0 stands for UTF-8, which has no code page to fail on.
  if (FUsedCodePage == 0)
    return text.toUtf8();
  QByteArray bytes;
  if (!EncodeExactly(text, FUsedCodePage, bytes))
    throw EOutfeedError(QStringLiteral("%1 cannot be written in code page %2: choose a code page "
                                       "that holds it, or UTF-8.")
                            .arg(what)
                            .arg(FUsedCodePage));
  return bytes;
}

// The lengths of the text fields, by column (0 for the others): the
// column's own (its declared length, 25 for a time, 50 for a value of no
// known type), grown to the bytes of its longest text in the run's
// encoding, 254 at most. A declared length counts characters, and a
// character of UTF-8 or of a double-byte code page takes more than one
// byte; a DATETIME(6) with its fraction is 26 characters.
std::vector<int> TOutfeed4DBF::TextLengths() {
  // Indexed by column, not by position in textColumns, so BeginExport can look a length up with
  // its own loop index.
  std::vector<int> lengths(size_t(Columns()->Count()), 0);
  std::vector<int> textColumns;
  for (int i = 0; i < Columns()->Count(); ++i) {
    const TOutfeedColumn *column = Columns()->Items(i);
    if (IsMemoColumn(column))
      continue;
    int length = 0;
    if (TimeAsText(column))
      length = 25;
    else if (column->ColType() == ectString)
      length = column->Length() > 0 && column->Length() < 255 ? column->Length() : 254;
    else if (column->ColType() == ectUnknown)
      length = 50;
    if (length > 0) {
      lengths[size_t(i)] = length;
      textColumns.push_back(i);
    }
  }
  ForEachText(textColumns, [&](int i, const QString &text) {
    // A quarter is a cheap test that avoids encoding short texts: in a field of 40, up to 10
    // UTF-16 units need at most 40 bytes. A field already at 254 cannot grow.
    if (text.size() <= lengths[size_t(i)] / 4 || lengths[size_t(i)] >= 254)
      return; // fits whatever its characters
    int bytes = 0;
    try {
      bytes = int(Encode(text, QString()).size());
    } catch (const EOutfeedError &) {
      return; // its record fails the run, naming its column
    }
    // The length only grows. A column declared with 10 characters that holds 10 Cyrillic letters
    // needs 20 bytes in UTF-8 and becomes a field of 20.
    lengths[size_t(i)] = std::min(254, std::max(lengths[size_t(i)], bytes));
  });
  return lengths;
}

// The text of each of those columns in every record the run writes, from
// the first one on; the source is back where the run starts afterwards
// (see Rewind).
void TOutfeed4DBF::ForEachText(const std::vector<int> &columns,
                               const std::function<void(int, const QString &)> &take) {
  const TOutfeedSourceRef src = SourceRef();
  if (columns.empty() || src.Empty())
    return;
  // Held for the whole function: the pass object is what brings the source back when it goes out
  // of scope, on an exception as well.
  const TOutfeedSourcePass pass(src);
  src.First();
  int counter = 0;
  for (int k = 0; k < SkipRecCount(); ++k)
    src.Next(counter);
  // Starts again from zero, because from here on it counts the records of the run and not the
  // skipped ones. An ExportRecCount of 0 sets no limit.
  counter = 0;
  while (!src.Eof(SkipRecCount(), ExportRecCount(), counter) &&
         (ExportRecCount() == 0 || counter < ExportRecCount())) {
    for (const int i : columns) {
      QString text;
      QVariant data;
      GetColumnValue(src, Formats(), Columns(), i, SkipRecCount(), counter, RunSettings(), text,
                     data);
      take(i, text);
    }
    src.Next(counter);
  }
}

// The order matters: TextLengths encodes texts and so needs FUsedCodePage, and the descriptors
// need the lengths. Both read the source before the header is written, because the header already
// states the record length.
void TOutfeed4DBF::BeginExport() {
  TOutfeed4Text::BeginExport();
  // Execute makes the same check; this one covers a run that begins without it.
  CheckCharset();
  FUsedCodePage = ChooseCodePage();
  const std::vector<int> textLengths = TextLengths();
  FCutTexts = 0;
  FFields.clear();
  FAsText.clear();
  FRecCount = 0;
  // One generator for the whole table, or duplicates among the cut names would go unnoticed.
  TShortFieldNameGenerator names;
  int displacement = 0;
  bool hasMemo = false;
  for (int i = 0; i < Columns()->Count(); ++i) {
    const TOutfeedColumn *column = Columns()->Items(i);
    TDBFFieldDef def;
    // The name in the table's code page (UTF-8 tables: the system's).
    const auto nameBytes = [&](const QString &text) {
      if (FUsedCodePage == 0)
        return WideToCodePage(text, SystemAnsiCodePage());
      return Encode(text, QStringLiteral("The column name \"%1\"").arg(text));
    };
    QByteArray name = nameBytes(column->Caption());
    // Measured in encoded bytes, not characters: six characters of two bytes each are already too
    // long. The generator counts characters, so the result is cut to 10 bytes once more below.
    if (name.size() > 10)
      name = nameBytes(names.GetShortFieldName(column->Caption()));
    for (char &c : name)
      if (c >= 'a' && c <= 'z')
        c = char(c - 'a' + 'A');
    def.Name = name.left(10);
    bool asText = false;
    if (IsMemoColumn(column)) {
      def.Type = 'M';
      // Not the memo itself but its block number, as up to 10 digits.
      def.Length = 10;
      hasMemo = true;
    } else {
      switch (column->ColType()) {
      case ectInteger:
        def.Type = 'N';
        // Room for the longest 32-bit value, "-2147483648".
        def.Length = 11;
        break;
      case ectBigint:
        def.Type = 'N';
        // Room for the longest signed 64-bit value, "-9223372036854775808", which has 20
        // characters.
        def.Length = 20;
        break;
      case ectFloat:
      case ectCurrency:
      case ectNumeric:
        def.Type = 'N';
        Precision(column, def.Length, def.Decimals);
        break;
      case ectDate:
        def.Type = 'D';
        def.Length = 8;
        break;
      case ectTime:
      case ectDateTime:
        if (TimeAsText(column)) {
          def.Type = 'C';
          def.Length = textLengths[size_t(i)];
          asText = true;
        } else {
          def.Type = 'D';
          def.Length = 8;
        }
        break;
      case ectString:
        def.Type = 'C';
        def.Length = textLengths[size_t(i)];
        break;
      case ectBoolean:
        def.Type = 'L';
        def.Length = 1;
        break;
      default:
        def.Type = 'C';
        def.Length = textLengths[size_t(i)] > 0 ? textLengths[size_t(i)] : 50;
      }
    }
    def.Length = qBound(1, def.Length, 255);
    // Summed after the bounds are applied, so it matches the bytes written. Fields of 11, 20 and 8
    // start at 0, 11 and 31, and the sum ends at 39.
    def.Displacement = displacement;
    displacement += def.Length;
    FFields.push_back(def);
    FAsText.push_back(asText);
  }

  // The memo file goes beside the table, only when the output is a file.
  auto *file = dynamic_cast<TFileStream *>(GetWriter()->Stream());
  // Without a file to put it beside, the table keeps its memo fields but they stay blank, and the
  // header does not announce a memo file.
  hasMemo = hasMemo && file && !FileName().isEmpty();
  if (hasMemo) {
    const QFileInfo target(FileName());
    FMemoTarget = target.path() + u'/' + target.completeBaseName() + QStringLiteral(".dbt");
    // Written under a name of its own, so an existing memo file at the target stays untouched
    // until EndExport.
    FMemoFile = FMemoTarget + QStringLiteral(".%1.tmp").arg(QCoreApplication::applicationPid());
    FMemo = std::make_unique<TFileStream>(FMemoFile, fmCreate);
    // Block 0 is the memo file's header; EndExport writes the next free block number into it. The
    // first memo therefore goes to block 1.
    FMemo->WriteBuffer(QByteArray(kMemoBlock, '\0'));
    FNextBlock = 1;
  }

  TOutfeedWriter *w = GetWriter();
  // Bytes still in the writer's buffer would be missing from the stream position, and EndExport
  // would later put the record count in the wrong place.
  w->Flush();
  FHeaderPos = w->Stream()->Position();
  QByteArray header(32, '\0');
  const QDate today = QDate::currentDate();
  header[0] = char(hasMemo ? 0x83 : 0x03);
  header[1] = char(today.year() - 2000);
  header[2] = char(today.month());
  header[3] = char(today.day());
  header[29] = char(DBFLanguageDriver(FUsedCodePage));
  // The header length: 32 bytes of header, 32 for each field and 1 for the closing 0x0D. Three
  // fields give 129.
  PutLE(header, 8, quint32(32 * FFields.size() + 33), 2);
  // The record length: the deletion flag in front takes 1 byte more than the fields, 40 for the 39
  // bytes of the example above.
  PutLE(header, 10, quint32(1 + displacement), 2);
  w->WriteBytes(header);
  for (const TDBFFieldDef &def : FFields)
    w->WriteBytes(def.Bytes());
  w->WriteBytes(QByteArray(1, '\x0D'));
}

// A time of day, or a TIME of the server (up to 838 hours, negative ones
// too), has no day for a date field to hold: it goes as its text. A
// date-time keeps its day alone unless the times go as texts.
bool TOutfeed4DBF::TimeAsText(const TOutfeedColumn *column) const {
  return column->ColType() == ectTime || (FExportTimeAsStr && column->ColType() == ectDateTime);
}

void TOutfeed4DBF::BeforeExportRows() {
  // The copy has to be taken before the first setter below, since those change the caller's own
  // formats.
  FSavedFormats = std::make_unique<TOutfeedFormats>();
  FSavedFormats->Assign(*Formats());
  const TOutfeedFormatSettings system = TOutfeedFormatSettings::System();
  TOutfeedFormats *f = Formats();
  f->SetIntegerFormat(QStringLiteral("0"));
  f->SetFloatFormat(QStringLiteral("0.#"));
  // DateBytes may have to parse this text back and does so with the system's settings, so dates
  // must be formatted with the same ones.
  f->SetDateFormat(system.ShortDateFormat);
  // (a time goes as the text of the export's own time format)
  if (!FExportTimeAsStr)
    f->SetDateTimeFormat(system.ShortDateFormat + u' ' + system.ShortTimeFormat);
  f->SetCurrencyFormat(f->FloatFormat());
  // WriteDataRow looks for these two words to fill a logical field; with the caller's own words it
  // would leave the field blank.
  f->SetBooleanTrue(QStringLiteral("TRUE"));
  f->SetBooleanFalse(QStringLiteral("FALSE"));
}

void TOutfeed4DBF::AfterExportRows() {
  if (FSavedFormats) {
    Formats()->Assign(*FSavedFormats);
    FSavedFormats.reset();
  }
  TOutfeed4Text::AfterExportRows();
}

// Returns exactly def.Length bytes, whatever the text, because the fields of a record are found by
// their position alone.
QByteArray TOutfeed4DBF::FieldBytes(const TDBFFieldDef &def, const QString &text,
                                    const TOutfeedColumn *column) const {
  const auto what = [&] {
    return QStringLiteral("The value \"%1\" of column '%2' (record %3)")
        .arg(text.left(60), column ? column->Name() : QString())
        .arg(FRecCount);
  };
  QByteArray bytes = Encode(text, what());
  if (bytes.size() > def.Length && def.Type == 'C')
    ++FCutTexts;
  if (FUsedCodePage == 0) {
    bytes = CutUtf8(bytes, def.Length);
  } else if (bytes.size() > def.Length) {
    // A text longer than its field is cut between characters (a double-byte
    // code page has characters of two bytes).
    QString cut = text;
    // Drops one character at a time and encodes again: three double-byte characters (6 bytes) in a
    // field of 5 become two, and one space fills the rest. Both halves of a surrogate pair go
    // together, as half a pair is no character.
    while (!cut.isEmpty() && bytes.size() > def.Length) {
      cut.chop(cut.size() > 1 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
      bytes = Encode(cut, what());
    }
  }
  QByteArray field(def.Length, ' ');
  // Numbers stand at the right end, other values at the left: "12.50" in a field of 8 gets three
  // spaces in front. The offset cannot be negative, since the bytes were cut to the field above.
  if (def.Type == 'N')
    field.replace(def.Length - bytes.size(), bytes.size(), bytes);
  else
    field.replace(0, bytes.size(), bytes);
  return field;
}

QByteArray TOutfeed4DBF::NumberBytes(const TDBFFieldDef &def, const TOutfeedColumn *column,
                                     const TOutfeedCol *col) const {
  const QVariant data = col->Data();
  QString text;
  if (column->ColType() == ectFloat || column->ColType() == ectCurrency ||
      column->ColType() == ectNumeric) {
    TOutfeedFormatSettings fs = RunSettings();
    // The table takes a point whatever separator the run uses.
    fs.DecimalSeparator = u'.';
    const QString mask =
        def.Decimals > 0 ? QStringLiteral("0.") + QString(def.Decimals, u'0') : QStringLiteral("0");
    // A value that arrives as text is passed on as text, because a double holds only some 15 to 17
    // significant digits. With no data at all the displayed text is parsed, using the run's own
    // settings since it was formatted with them; if that fails it is taken as it stands.
    const int type = data.metaType().id();
    if (type == QMetaType::QString || type == QMetaType::QByteArray)
      text = OutfeedFormatDecimal(mask, data.toString().trimmed(), fs);
    else if (data.isValid())
      text = OutfeedFormatFloat(mask, data.toDouble(), fs);
    else if (const auto v = OutfeedTextToFloat(col->Value(), RunSettings()))
      text = OutfeedFormatFloat(mask, *v, fs);
    else
      text = col->Value();
  } else {
    text = col->Value();
  }
  text.replace(u',', u'.');
  // Checked before FieldBytes, which would shorten the text: 1234567 in a field of 5 would become
  // 12345. With the default size 15 and 4 decimals the longest positive value is 9999999999.9999.
  if (text.size() > def.Length)
    throw EOutfeedError(QStringLiteral("The value %1 of column '%2' does not fit in its %3 "
                                       "characters.")
                            .arg(text, column->Name())
                            .arg(def.Length));
  return FieldBytes(def, text, column);
}

// Native dates are used directly; other data is read back from the displayed text. The result is
// eight digits, so 5 March 2024 becomes "20240305", and an invalid QDate gives an empty text and
// so a blank field.
QByteArray TOutfeed4DBF::DateBytes(const TDBFFieldDef &def, const TOutfeedCol *col) const {
  const QVariant data = col->Data();
  QDate date;
  switch (data.metaType().id()) {
  case QMetaType::QDate:
    date = data.toDate();
    break;
  case QMetaType::QDateTime:
    date = data.toDateTime().date();
    break;
  case QMetaType::QString:
    // a value no calendar holds (the zero date): an empty date
    return QByteArray(def.Length, ' ');
  default: {
    TDateTime value = 0;
    if (!TryStrToDateTime(col->Value(), value, TOutfeedFormatSettings::System()))
      throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(col->Value()));
    int year = 0, month = 0, day = 0;
    DecodeDate(value, year, month, day);
    date = QDate(year, month, day);
  }
  }
  return FieldBytes(def, date.toString(QStringLiteral("yyyyMMdd")), nullptr);
}

// Returns the first block of the memo, or -1 when there is nothing to point to. The value is taken
// from the dataset's current record and not from the export row, so it must be called while that
// record is current.
int TOutfeed4DBF::WriteMemo(const TOutfeedColumn *column) {
  if (!FMemo)
    return -1;
  const TOutfeedSourceRef src = SourceRef();
  if (src.Kind != esDataSet || !src.DataSet)
    return -1;
  IOutfeedField *field = src.DataSet->FindField(column->Name());
  if (!field || field->IsNull() || !IsBlobFieldType(field->DataType()))
    return -1;
  const QVariant v = field->Value();
  const TOutfeedFieldType type = field->DataType();
  // Text goes through the table's encoding and can fail the run like any other text; other BLOBs
  // are copied byte for byte.
  QByteArray bytes = type == TOutfeedFieldType::ftMemo || type == TOutfeedFieldType::ftWideMemo ||
                             v.metaType().id() == QMetaType::QString
                         ? Encode(v.toString(),
                                  QStringLiteral("The text of column '%1' (record %2)")
                                      .arg(column->Name())
                                      .arg(FRecCount))
                         : v.toByteArray();
  if (bytes.isEmpty())
    return -1;
  // Two 0x1A bytes end the memo, and readers stop there, so the zeros after them are not part of
  // the text.
  bytes += "\x1A\x1A";
  // Rounded up to whole blocks: 600 bytes and the end mark make 602, which takes 2 blocks, padded
  // to 1024 bytes. The next memo then starts 2 blocks further on.
  const int blocks = int((bytes.size() + kMemoBlock - 1) / kMemoBlock);
  bytes.append(QByteArray(blocks * kMemoBlock - bytes.size(), '\0'));
  FMemo->WriteBuffer(bytes);
  const int first = int(FNextBlock);
  FNextBlock += quint32(blocks);
  return first;
}

void TOutfeed4DBF::WriteDataRow() {
  TOutfeedWriter *w = GetWriter();
  // The record starts with the deletion flag; a space marks it as not deleted.
  QByteArray record(1, ' ');
  // Raised before the fields are built, so the error messages count records from 1.
  ++FRecCount;
  for (int i = 0; i < ExportRow()->Count() && i < int(FFields.size()); ++i) {
    const TOutfeedCol *col = ExportRow()->Items(i);
    const TDBFFieldDef &def = FFields[i];
    const TOutfeedColumn *column = Columns()->Items(col->ColumnIndex());
    // A null and an empty text end up the same, as a blank field.
    const bool empty = Columns()->GetColumnIsNull(col->ColumnIndex()) || col->Value().isEmpty();
    if (def.Type == 'M') {
      // without a memo file the field still takes its 10 bytes
      const int block = empty ? -1 : WriteMemo(column);
      record += block < 0 ? QByteArray(10, ' ')
                          : QString::number(block).rightJustified(10, u' ').toLatin1();
      continue;
    }
    if (empty) {
      // Blank but at full length; a shorter field would shift all those after it.
      record += QByteArray(def.Length, ' ');
      continue;
    }
    switch (def.Type) {
    case 'N':
      record += NumberBytes(def, column, col);
      break;
    case 'D':
      record += DateBytes(def, col);
      break;
    case 'L': {
      const QString upper = GetExportedValue(const_cast<TOutfeedCol *>(col)).toUpper();
      record += upper.contains(QStringLiteral("TRUE"))    ? QByteArray("T")
                : upper.contains(QStringLiteral("FALSE")) ? QByteArray("F")
                                                          : QByteArray(" ");
      break;
    }
    default:
      record += FieldBytes(def, GetExportedValue(const_cast<TOutfeedCol *>(col)), column);
    }
  }
  w->WriteBytes(record);
}

void TOutfeed4DBF::EndExport() {
  // Not null only while an exception is being handled, so this branch is for an EndExport called
  // from a catch block.
  if (std::current_exception()) {
    // a failed run leaves no memo file
    DropMemo();
    TOutfeed4Text::EndExport();
    return;
  }
  TOutfeedWriter *w = GetWriter();
  w->WriteBytes(QByteArray(1, '\x1A'));
  // The lines below write to the stream directly; bytes left in the writer's buffer would
  // otherwise land at the moved position.
  w->Flush();
  // The record count, now that it is known.
  TStream *stream = w->Stream();
  const qint64 end = stream->Position();
  QByteArray count(4, '\0');
  PutLE(count, 0, FRecCount, 4);
  // The count takes bytes 4 to 7 of the header, measured from where the table began in the stream.
  stream->SetPosition(FHeaderPos + 4);
  stream->WriteBuffer(count);
  // Back to the end, so that anything written later does not overwrite the header.
  stream->SetPosition(end);
  if (FMemo) {
    QByteArray next(4, '\0');
    PutLE(next, 0, FNextBlock, 4);
    // Block 0 receives the next free block: after memos of 2 and 1 blocks that is 4.
    FMemo->SetPosition(0);
    FMemo->WriteBuffer(next);
    // Closed before the rename. The old target is removed first because QFile::rename does not
    // overwrite an existing file.
    FMemo.reset();
    QFile::remove(FMemoTarget);
    if (!QFile::rename(FMemoFile, FMemoTarget))
      throw EOutfeedError(QStringLiteral("Cannot create file \"%1\".").arg(FMemoTarget));
    // From here on the file is the finished memo, and clearing the name keeps DropMemo away from
    // it. If the rename fails the name stays set, and the destructor still removes the temporary
    // file.
    FMemoFile.clear();
  }
  TOutfeed4Text::EndExport();
}

// The section and key names must stay the same as in LoadProperties, or saved lengths are not
// found again.
void TOutfeed4DBF::SaveProperties(TQIniFile *ini) {
  TOutfeed4Text::SaveProperties(ini);
  ini->WriteListSection(QStringLiteral("LENGTH"), QStringLiteral("line"), ColumnsLength());
}

void TOutfeed4DBF::LoadProperties(TQIniFile *ini) {
  TOutfeed4Text::LoadProperties(ini);
  SetColumnsLength(ini->ReadListSection(QStringLiteral("LENGTH"), QStringLiteral("line")));
}
