/*
 * Exercises TCSVReader on text in memory and TCSVFileReader on files of known bytes.
 * TStringCSVReader supplies the base class with text through CreateTextStream, and the CSVFiles
 * fixture writes files into a temporary folder. ReadAll drives either reader: Open stands on the
 * first record, Columns gives its values, and Next moves on until Eof. Options have to be set
 * before Open, because an active reader refuses changes. Failures arrive as exceptions, whose
 * messages ErrorOf turns into strings for comparison.
 */
#include "importlib/Infeed3CSVClasses.h"
#include "importlib/Infeed3Utils.h"
#include "tests/importlib/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The strict parser of the base class over a text in memory.
class TStringCSVReader : public TCSVReader {
public:
  explicit TStringCSVReader(const QString &Text, int Capacity = 512)
      : TCSVReader(Capacity), FText(Text) {}

protected:
  // Each call gives a new stream with its own copy of the text and position 0. The caller receives
  // ownership.
  std::unique_ptr<TCSVTextStream> CreateTextStream() override {
    struct Stream : TCSVTextStream {
      QString Text;
      qint64 Pos = 0;
      // Hands out at most Max UTF-16 units and returns 0 once the text is used up. For 10 units
      // and a Max of 4, successive calls return 4, 4, 2 and 0.
      qint64 Read(char16_t *Dest, qint64 Max) override {
        const qint64 n = std::min<qint64>(Max, Text.size() - Pos);
        std::copy_n(reinterpret_cast<const char16_t *>(Text.constData()) + Pos, n, Dest);
        Pos += n;
        return n;
      }
    };
    auto s = std::make_unique<Stream>();
    s->Text = FText;
    return s;
  }

private:
  QString FText;
};

// Collects the remaining values as strings and leaves the reader open at the end. ColumnCount is
// asked again for each record because a file reader may raise it on the way.
QList<QStringList> ReadAll(TCSVReader &Reader) {
  QList<QStringList> records;
  Reader.Open();
  while (!Reader.Eof()) {
    QStringList record;
    for (int i = 0; i < Reader.ColumnCount(); ++i)
      record.append(Reader.Columns(i)->Value);
    records.append(record);
    Reader.Next();
  }
  return records;
}

class CSVFiles : public ::testing::Test {
protected:
  // The local QFile closes on return, which flushes the bytes before a reader opens the path.
  // EXPECT is used because the ASSERT macros need a function returning void.
  QString Write(const QString &Name, const QByteArray &Bytes) {
    const QString path = FDir.filePath(Name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Bytes);
    return path;
  }
  QTemporaryDir FDir;
};

// An empty result means that nothing was thrown. Exceptions of types not derived from Exception
// pass through and fail the test.
QString ErrorOf(const std::function<void()> &Action) {
  try {
    Action();
  } catch (const Exception &e) {
    return e.Message();
  }
  return QString();
}

} // namespace

TEST(CSVReader, SplitsQuotedValuesWithSeparatorsQuotesAndLineBreaks) {
  // The doubled quotes in the third value stand for one quote each. The break between "two" and
  // "lines" lies inside quotes and is therefore data, not the end of a record.
  TStringCSVReader reader(QStringLiteral(
      "1,\"a,b\",\"say \"\"hi\"\"\"\r\n2,\"two\r\nlines\",x\r\n3,,\"\"\r\n4,last,end"));
  const QList<QStringList> records = ReadAll(reader);
  ASSERT_EQ(records.size(), 4);
  EXPECT_EQ(records[0], (QStringList{"1", "a,b", "say \"hi\""}));
  EXPECT_EQ(records[1], (QStringList{"2", "two\r\nlines", "x"}));
  EXPECT_EQ(records[2], (QStringList{"3", "", ""}));
  EXPECT_EQ(records[3], (QStringList{"4", "last", "end"}));
  EXPECT_TRUE(reader.Eof());
  // The text spans five physical lines, but the break inside quotes is not counted, which leaves
  // four.
  EXPECT_EQ(reader.LineCountProcessedSoFar(), 4);
}

TEST(CSVReader, LastLineWithoutLineEndGivesItsRecordThenEof) {
  TStringCSVReader reader(QStringLiteral("a,b\nc,d"));
  reader.Open();
  EXPECT_FALSE(reader.Bof());
  // CurrentLine gives the record as unsplit text, separator included and line end left out.
  EXPECT_EQ(reader.CurrentLine(), QStringLiteral("a,b"));
  reader.Next();
  EXPECT_FALSE(reader.Eof());
  EXPECT_EQ(reader.CurrentLine(), QStringLiteral("c,d"));
  reader.Next();
  EXPECT_TRUE(reader.Eof());

  // Bof stays set only for an empty text.
  TStringCSVReader empty{QString()};
  empty.Open();
  EXPECT_TRUE(empty.Bof());
  EXPECT_TRUE(empty.Eof());
}

TEST(CSVReader, ReportsParseErrorsWithLineAndColumn) {
  struct Case {
    QString text;
    QString message;
  };
  // Column in the messages is the number of the value, not a character position: in "a,b\tc" the
  // tab is the fourth character but is reported in column 2. When the count is wrong it names the
  // first value that is missing or too many, so both "d,e" against three columns and "d,e,f"
  // against two report column 3.
  const Case cases[] = {
      {QStringLiteral("a,\"x\"y"),
       QStringLiteral("CSV parse error:\rWrong format of column value\rLine: 1, Column: 2")},
      {QStringLiteral("a,b\nc,\"open"),
       QStringLiteral("CSV parse error:\rWrong format of column value\rLine: 2, Column: 2")},
      {QStringLiteral("a,b\tc"),
       QStringLiteral("CSV parse error:\rInvalid character (HexCode = 00000009). Input file is "
                      "invalid.\rLine: 1, Column: 2")},
      {QStringLiteral("a,b,c\nd,e\n"),
       QStringLiteral("CSV parse error:\rWrong number of columns\rLine: 2, Column: 3")},
      {QStringLiteral("a,b\nd,e,f\n"),
       QStringLiteral("CSV parse error:\rWrong number of columns\rLine: 2, Column: 3")},
  };
  for (const Case &c : cases) {
    TStringCSVReader reader(c.text);
    // The exact text is compared, including the bare \r between its parts, so rewording a message
    // breaks this test.
    EXPECT_EQ(ErrorOf([&] { ReadAll(reader); }), c.message) << c.text.toStdString();
    EXPECT_FALSE(reader.Active()) << "the reader closes itself after an error";
  }
}

// A quoted value keeps the control characters it holds (a tab, an escape),
// as it keeps its line breaks; outside quotes they stay invalid.
TEST(CSVReader, ControlCharactersInsideQuotesBelongToTheValue) {
  TStringCSVReader reader(QStringLiteral("1,\"a\tb\",\"\x1b[0m\"\r\n2,\"\t\",\"x\x01\r\ny\"\r\n"));
  EXPECT_EQ(ReadAll(reader),
            (QList<QStringList>{{"1", "a\tb", "\x1b[0m"}, {"2", "\t", "x\x01\r\ny"}}));
  // The tab follows the closing quote, so it lies outside the value and is refused. No separator
  // has been passed yet, which is why column 1 is reported.
  TStringCSVReader after(QStringLiteral("\"a\"\t,b"));
  EXPECT_EQ(
      ErrorOf([&] { ReadAll(after); }),
      QStringLiteral("CSV parse error:\rInvalid character (HexCode = 00000009). Input file is "
                     "invalid.\rLine: 1, Column: 1"));
  // With ASCIIonly set, quotes do not protect a character above the ASCII range. The tab before it
  // is accepted, and the error names E4, the code of the umlaut.
  TStringCSVReader ascii(QStringLiteral("\"a\tä\""));
  ascii.SetASCIIonly(true);
  EXPECT_EQ(
      ErrorOf([&] { ReadAll(ascii); }),
      QStringLiteral("CSV parse error:\rInvalid character (HexCode = 000000E4). Input file is "
                     "invalid.\rLine: 1, Column: 1"));
}

TEST(CSVReader, HonoursOptions) {
  {
    TStringCSVReader reader(QStringLiteral("a;b\r\n\r\nc;d\r\n"));
    reader.SetColumnSeparatorCharCode(';');
    // The empty line between the two records would otherwise have to be read as a record of its
    // own.
    reader.SetIgnoreEmptyLines(true);
    EXPECT_EQ(ReadAll(reader), (QList<QStringList>{{"a", "b"}, {"c", "d"}}));
  }
  {
    // Without quoting a quote is an ordinary character.
    TStringCSVReader reader(QStringLiteral("\"a\",b\"c\n"));
    reader.SetUseColumnQuoting(false);
    EXPECT_EQ(ReadAll(reader), (QList<QStringList>{{"\"a\"", "b\"c"}}));
  }
  {
    // With both options on, the tab and the accented letter are dropped without an error, and "xy"
    // remains.
    TStringCSVReader reader(QStringLiteral("x\ty\u00e9\n"));
    reader.SetIgnoreSpecialCharacters(true);
    reader.SetASCIIonly(true);
    EXPECT_EQ(ReadAll(reader), (QList<QStringList>{{"xy"}}));
  }
  {
    TStringCSVReader reader(QStringLiteral("id,name\n1,Ann\n"));
    reader.SetHeaderPresent(true);
    int detected = 0;
    // The header line sets the column count and is not returned as a record. The callback fires
    // once for the whole run, not once per line.
    reader.OnColumnCountAutoDetectComplete = [&](TCSVReader *) { ++detected; };
    EXPECT_EQ(ReadAll(reader), (QList<QStringList>{{"1", "Ann"}}));
    EXPECT_EQ(detected, 1);
  }
  {
    // Tab as separator; small buffers refill across values.
    TStringCSVReader reader(QStringLiteral("alpha\tbeta\ngamma\tdelta\n"), 3);
    // As the separator, a tab is exempt from the refusal that it meets outside quotes elsewhere.
    reader.SetColumnSeparatorCharCode('\t');
    EXPECT_EQ(ReadAll(reader), (QList<QStringList>{{"alpha", "beta"}, {"gamma", "delta"}}));
  }
}

TEST(CSVReader, RefusesChangesWhileActiveAndReadsWhileInactive) {
  TStringCSVReader reader(QStringLiteral("a\n"));
  // Next needs an open reader. Called earlier, it raises an error instead of opening the text by
  // itself.
  EXPECT_EQ(ErrorOf([&] { reader.Next(); }),
            QStringLiteral("Getting next line.\rOperation is not allowed in Inactive state."));
  reader.Open();
  // The message says UseColumnDblQuoting although the setter is SetUseColumnQuoting, so the
  // expected text cannot be derived from the method name.
  EXPECT_EQ(ErrorOf([&] { reader.SetUseColumnQuoting(false); }),
            QStringLiteral("Modifying UseColumnDblQuoting input parameter.\rOperation is not "
                           "allowed in Active state."));
  EXPECT_EQ(ErrorOf([&] { reader.SetColumnSeparatorCharCode(';'); }),
            QStringLiteral("Modifying ColumnSeparatorCharCode input parameter.\rOperation is not "
                           "allowed in Active state."));
  // Setting the value it already has is allowed.
  EXPECT_EQ(ErrorOf([&] { reader.SetUseColumnQuoting(true); }), QString());
  reader.Close();
  // After Close the same change is accepted. An exception here would fail the test.
  reader.SetUseColumnQuoting(false);
}

TEST_F(CSVFiles, FileReaderKeepsTheLargestColumnCount) {
  // Unlike the strict reader above, this one accepts uneven lines. The count goes 3, 3, 4, 4:
  // short records are filled up with empty values, and the third line widens the ones after it,
  // not the ones already read.
  const QString path = Write("short.csv", "a,b,c\r\nd,e\r\nf,g,h,i\r\nj\r\n");
  TCSVFileReader reader;
  reader.SetFile(path);
  EXPECT_EQ(ReadAll(reader),
            (QList<QStringList>{
                {"a", "b", "c"}, {"d", "e", ""}, {"f", "g", "h", "i"}, {"j", "", "", ""}}));
}

TEST_F(CSVFiles, ReadsEncodingsAndByteOrderMarks) {
  const QString text = QString::fromUtf8("name,city\r\nJürgen,\"Zürich, CH\"\r\n€ 5,Łódź\r\n");
  const QList<QStringList> expected{{"name", "city"},
                                    {QString::fromUtf8("Jürgen"), QString::fromUtf8("Zürich, CH")},
                                    {QString::fromUtf8("€ 5"), QString::fromUtf8("Łódź")}};
  // Writes the byte order mark and then two bytes per UTF-16 unit. The euro sign, U+20AC, becomes
  // 20 AC in big-endian order and AC 20 in little-endian order.
  auto utf16 = [&](bool bigEndian) {
    QByteArray b = bigEndian ? QByteArray("\xFE\xFF") : QByteArray("\xFF\xFE");
    for (const QChar c : text) {
      const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
      b.append(bigEndian ? hi : lo);
      b.append(bigEndian ? lo : hi);
    }
    return b;
  };
  // The length is passed because the constructor would otherwise stop at the first zero byte. This
  // mark begins with the same FF FE as the UTF-16 one, so a detector has to test for the longer
  // mark first.
  QByteArray utf32("\xFF\xFE\x00\x00", 4);
  // Code points are used here, not UTF-16 units, and each is written as four bytes with the lowest
  // first.
  for (const uint cp : text.toUcs4())
    for (int i = 0; i < 4; ++i)
      utf32.append(char((cp >> (8 * i)) & 0xFF));
  struct Case {
    const char *name;
    QByteArray bytes;
    TCharsetType encoding;
  };
  // Only utf8.csv lacks a mark and depends on the encoding it is given. The big-endian case names
  // ctCp1251 on purpose, to show that a mark overrides the setting.
  const Case cases[] = {
      {"utf8bom.csv", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), ctUndefined},
      {"utf8.csv", text.toUtf8(), ctUtf8},
      {"utf16le.csv", utf16(false), ctUndefined},
      {"utf16be.csv", utf16(true), ctCp1251},
      {"utf32le.csv", utf32, ctUndefined},
  };
  for (const Case &c : cases) {
    TCSVFileReader reader;
    reader.SetFile(Write(c.name, c.bytes));
    reader.SetEncoding(c.encoding);
    EXPECT_EQ(ReadAll(reader), expected) << c.name;
  }
  // Single-byte code pages through their character sets.
  TCSVFileReader cyrillic;
  cyrillic.SetFile(Write("cp1251.csv", QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2,\xec\xe8\xf0\r\n")));
  cyrillic.SetCodepage(1251);
  EXPECT_EQ(ReadAll(cyrillic),
            (QList<QStringList>{{QString::fromUtf8("Привет"), QString::fromUtf8("мир")}}));
  TCSVFileReader latin2;
  latin2.SetFile(Write("latin2.csv", QByteArray("\xa3\xf3\x64\xbc\n")));
  // The importer and the reader use different enumerations for character sets, and
  // ZfdCharsetToEncoding translates between them.
  latin2.SetEncoding(ZfdCharsetToEncoding(TZfdCharsetType::ctLatin2));
  EXPECT_EQ(ReadAll(latin2), (QList<QStringList>{{QString::fromUtf8("Łódź")}}));
}

TEST_F(CSVFiles, ReadsLargeFilesAcrossDecodingBlocks) {
  QByteArray bytes;
  QList<QStringList> expected;
  // The three non-ASCII characters take 2, 3 and 4 bytes in UTF-8, and the growing number shifts
  // them from line to line. The file comes to 437,780 bytes, so block borders have many chances to
  // fall inside a character.
  for (int i = 0; i < 20000; ++i) {
    const QString value = QString::fromUtf8("é€%1😀").arg(i);
    bytes += QByteArray::number(i) + ",\"" + value.toUtf8() + "\"\n";
    expected.append({QString::number(i), value});
  }
  TCSVFileReader reader(7);
  reader.SetFile(Write("large.csv", bytes));
  reader.SetEncoding(ctUtf8);
  EXPECT_EQ(ReadAll(reader), expected);
}

TEST_F(CSVFiles, RefusesBytesThatAreNotText) {
  TCSVFileReader reader;
  // C3 opens a two-byte UTF-8 sequence, but 28 is not a valid second byte. The decoding failure
  // must surface as a CSV parse error and leave the reader closed.
  reader.SetFile(Write("bad.csv", QByteArray("a,b\nc,\xC3\x28\n")));
  reader.SetEncoding(ctUtf8);
  const QString error = ErrorOf([&] { ReadAll(reader); });
  EXPECT_TRUE(error.startsWith(QStringLiteral("CSV parse error:\r"))) << error.toStdString();
  EXPECT_FALSE(reader.Active());

  TCSVFileReader missing;
  missing.SetFile(FDir.filePath("none.csv"));
  // SetFile takes a path that does not exist, and the failure comes from Open.
  EXPECT_THROW(missing.Open(), EFOpenError);
}

TEST_F(CSVFiles, CodepageIsReadOnlyWhileActive) {
  TCSVFileReader reader;
  reader.SetFile(Write("a.csv", "x\n"));
  // The code page can be read only while the reader is open, whereas the setter is used before
  // Open.
  EXPECT_EQ(
      ErrorOf([&] { reader.Codepage(); }),
      QStringLiteral("Getting Codepage property.\rOperation is not allowed in Inactive state."));
  reader.SetCodepage(1252);
  reader.Open();
  EXPECT_EQ(reader.Codepage(), 1252);
  EXPECT_EQ(ErrorOf([&] { reader.SetFile(QStringLiteral("b.csv")); }),
            QStringLiteral("Setting File property.\rOperation is not allowed in Active state."));
}

TEST_F(CSVFiles, QuotedValuesOfAnyCharactersComeBackUnchanged) {
  // Values drawn from the characters that need care, written the way a
  // careful writer quotes them, read back through the file reader.
  const QString alphabet = QString::fromUtf8("a,\"\r\n ;xé€😀");
  // A fixed seed gives the same values on every run, so a failure can be repeated.
  quint32 seed = 12345;
  // A linear congruential generator: the 32-bit product wraps by design, and bits 16 to 30 are
  // returned, which gives 0 to 32767.
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  QList<QStringList> expected;
  QString text;
  for (int r = 0; r < 300; ++r) {
    QStringList record;
    for (int c = 0; c < 3; ++c) {
      QString value;
      // From 0 to 7 picks, so empty values occur as well.
      const int length = next() % 8;
      for (int k = 0; k < length; ++k) {
        // The alphabet has 12 UTF-16 units, as the emoji takes two, so the pick runs from 0 to 10.
        // Pick 10 meets the first half of the emoji and adds both halves.
        const int pick = next() % (alphabet.size() - 1);
        // Keep surrogate pairs whole.
        if (alphabet[pick].isHighSurrogate())
          value += alphabet.mid(pick, 2);
        else if (alphabet[pick].isLowSurrogate())
          value += alphabet.mid(pick - 1, 2);
        else
          value += alphabet[pick];
      }
      record.append(value);
      if (c > 0)
        text += QLatin1Char(',');
      // Values are quoted without exception, even empty ones and those that would not need it.
      text += WideQuotedStr(value, QLatin1Char('"'));
    }
    expected.append(record);
    // Even records end in LF and odd ones in CRLF, so one file mixes both line ends.
    text += (r % 2) ? QStringLiteral("\r\n") : QStringLiteral("\n");
  }
  TCSVFileReader reader(13);
  reader.SetFile(Write("random.csv", text.toUtf8()));
  reader.SetEncoding(ctUtf8);
  EXPECT_EQ(ReadAll(reader), expected);
}
