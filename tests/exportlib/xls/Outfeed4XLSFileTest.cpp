/*
 * Checks the low layer of the workbook writer: single records, the shared string table, the
 * drawing structures and the compound file around them. Objects are saved to a memory stream,
 * Written takes its bytes and Records cuts them into ids and data, which are compared with sizes
 * and offsets worked out by hand. DecodeSst goes a step further and joins texts that were split
 * over records. The drawing atoms are written straight to a byte array instead, and HeaderAt reads
 * their headers. Two tests pass whole files to LibreOffice, so that the format is also judged by a
 * program other than the writer.
 */
#include "exportlib/xls/Outfeed4XLSFile.h"

#include "../LibreOfficeReader.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

using namespace Outfeed4Xls;

namespace {

struct TRecord {
  quint16 id;
  QByteArray data;
};

// Takes a BIFF stream apart into its records.
std::vector<TRecord> Records(const QByteArray &bytes) {
  std::vector<TRecord> records;
  qsizetype at = 0;
  // A record is a four-byte header, id and data length, followed by its data. If the length runs
  // past the end, mid returns what there is but the position still moves by the full length, so
  // the check after the loop fails.
  while (at + 4 <= bytes.size()) {
    const quint16 id = qFromLittleEndian<quint16>(bytes.constData() + at);
    const quint16 len = qFromLittleEndian<quint16>(bytes.constData() + at + 2);
    records.push_back({id, bytes.mid(at + 4, len)});
    at += 4 + len;
  }
  EXPECT_EQ(at, bytes.size()) << "the stream ends inside a record";
  return records;
}

// Takes the stream's bytes back from a memory stream.
QByteArray Written(TMemoryStream &s) {
  // The bytes are copied, so the result stays valid after the stream is gone.
  return QByteArray(static_cast<const char *>(s.Memory()), s.Size());
}

// A stream that takes `room` bytes and then comes up short: a full disk.
class TFullDiskStream : public TMemoryStream {
public:
  explicit TFullDiskStream(qint64 room) : FRoom(room) {}
  qint64 Write(const void *buffer, qint64 count) override {
    // Stores what still fits and reports that smaller count, as a full disk does. With 10 bytes of
    // room, a write of 8 leaves 2, and the next write of 4 stores 2 and returns 2. Once the room
    // is used up it returns 0.
    const qint64 n = std::min(count, FRoom);
    FRoom -= n;
    return n > 0 ? TMemoryStream::Write(buffer, n) : 0;
  }

private:
  qint64 FRoom;
};

// Data beyond 8220 bytes goes on in CONTINUE records: 70000 is eight full records and 4240 bytes.
// Empty data still gives one record with no data.
TEST(XlsRecord, LongDataIsSplitIntoContinueRecordsOf8220Bytes) {
  const struct {
    int size;
    std::vector<int> chunks;
  } cases[] = {
      {0, {0}},
      {8220, {8220}},
      {8221, {8220, 1}},
      {16441, {8220, 8220, 1}},
      {70000, {8220, 8220, 8220, 8220, 8220, 8220, 8220, 8220, 4240}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.size);
    TbiffMSODrawingGroup record(kBiffMsoDrawingGroup, c.size);
    // The pattern repeats after 256 bytes, and 8220 is not a multiple of 256, so a repeated or
    // swapped chunk would show in the joined data.
    for (int i = 0; i < c.size; ++i)
      record.Data()[i] = quint8(i * 7);
    TMemoryStream out;
    record.Save(&out);
    const std::vector<TRecord> records = Records(Written(out));
    ASSERT_EQ(records.size(), c.chunks.size());
    QByteArray joined;
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_EQ(records[i].id, i == 0 ? kBiffMsoDrawingGroup : kBiffContinue);
      EXPECT_EQ(records[i].data.size(), c.chunks[i]);
      joined += records[i].data;
    }
    EXPECT_EQ(joined, QByteArray(reinterpret_cast<const char *>(record.Data()), c.size));
  }
  // Saving without a stream is allowed and does nothing.
  TbiffRecord none(0x0809, 16);
  EXPECT_NO_THROW(none.Save(nullptr));
}

// A full disk must not give a broken workbook reported as written.
TEST(XlsRecord, EveryShortWriteRaises) {
  // The style record takes 4 bytes of header and 4 of data. That leaves room for 2 bytes, in which
  // the XF record cannot fit.
  TFullDiskStream recordOut(10);
  TbiffXF xf;
  EXPECT_NO_THROW(TbiffStyle().Save(&recordOut)); // 8 bytes fit
  try {
    xf.Save(&recordOut);
    FAIL() << "no exception";
  } catch (const ExlsFileError &) {
    FAIL() << "the short write is the platform's error, not the writer's";
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Error writing output file"));
  }
  EXPECT_EQ(recordOut.Size(), 10); // what was written before stays

  // A column record is 15 bytes long, so the first one fits into 20 and the second is cut.
  TFullDiskStream columnsOut(20);
  TxlsColInfoList columns;
  columns.Add({1, 100, 15, 0});
  columns.Add({2, 100, 15, 0});
  EXPECT_THROW(columns.Save(&columnsOut), Exception);

  TFullDiskStream stringsOut(100);
  TsstStrings strings;
  // 200 characters take 400 bytes, well over the room of 100.
  strings.AddString(QString(200, u'x'));
  EXPECT_THROW(strings.Save(&stringsOut), Exception);
}

TEST(XlsRecord, LayoutsOfTheGlobalRecords) {
  // The constructor takes the length of the name in characters, since it fixes the size of the
  // record: 16 bytes and 2 for each of 5 characters make 26.
  TbiffFont font(5);
  font.SetNameLen(5);
  font.SetNameOpt(1);
  font.SetName(QStringLiteral("Arial"));
  // Setting this field has no effect: it must still read 0 below.
  font.SetNotUsed(0x55);
  font.SetBoldness(700);
  EXPECT_EQ(font.GetDataSize(), 26);
  EXPECT_EQ(font.NotUsed(), 0);
  EXPECT_EQ(font.Name(), QStringLiteral("Arial"));
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(font.Data()) + 16, 10),
            QByteArray("A\0r\0i\0a\0l\0", 10));
  EXPECT_EQ(font.Data()[6], 0xBC); // 700 low byte first
  EXPECT_EQ(font.Data()[7], 0x02);

  EXPECT_EQ(TbiffFormat(0).GetDataSize(), 5);
  TbiffSupbookInternal supbook;
  EXPECT_EQ(supbook.Data()[2], 0x01);
  EXPECT_EQ(supbook.Data()[3], 0x04);
  TbiffExternSheet extern3(3);
  extern3.SetRefCount(3);
  // A count of 2 bytes and three references of 6 bytes each make 20.
  EXPECT_EQ(extern3.GetDataSize(), 20);
  EXPECT_EQ(extern3.RefCount(), 3);
  TbiffXF xf;
  // The four bytes must come out lowest first, at offset 14.
  xf.SetData6(0x04030201);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(xf.Data()) + 14, 4),
            QByteArray("\x01\x02\x03\x04"));

  TxlsColInfoList columns;
  TMemoryStream empty;
  // A list without columns writes no bytes at all, not even an empty record.
  columns.Save(&empty);
  EXPECT_EQ(empty.Size(), 0);
  // Added out of order and expected in ascending order. Each width is the column times 256, so a
  // width that did not move along with its column would be noticed.
  for (quint16 c : {5, 2, 3})
    columns.Add({c, quint16(c * 256), 15, 0});
  TMemoryStream out;
  columns.Save(&out);
  EXPECT_EQ(out.Size(), 45);
  const std::vector<TRecord> records = Records(Written(out));
  ASSERT_EQ(records.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const quint16 expected = std::vector<quint16>{2, 3, 5}[i];
    EXPECT_EQ(records[i].id, kBiffColInfo);
    ASSERT_EQ(records[i].data.size(), 11);
    EXPECT_EQ(qFromLittleEndian<quint16>(records[i].data.constData()), expected);
    // First and last column are the same, so each record covers a single column.
    EXPECT_EQ(qFromLittleEndian<quint16>(records[i].data.constData() + 2), expected);
    EXPECT_EQ(qFromLittleEndian<quint16>(records[i].data.constData() + 4), expected * 256);
  }
}

// Letters are digits from 1 to 26, most significant first: XFD is 24 * 676 + 6 * 26 + 4 = 16384.
// An empty name and lower case letters give 0, which is no column.
TEST(XlsRecord, ColumnNamesAreBase26) {
  const std::pair<const char *, int> cases[] = {{"A", 1},    {"Z", 26},    {"AA", 27},
                                                {"IV", 256}, {"ABC", 731}, {"XFD", 16384},
                                                {"", 0},     {"a", 0}};
  for (const auto &[name, number] : cases)
    EXPECT_EQ(ColumnNameToNumber(QString::fromLatin1(name)), number) << name;
}

// Reads an SST record and its CONTINUE records back into texts, the way a
// reader of the format does: a string split at a record end goes on after
// an option byte at the start of the next record.
std::vector<QString> DecodeSst(const std::vector<TRecord> &records, quint32 &total,
                               quint32 &unique) {
  EXPECT_FALSE(records.empty());
  EXPECT_EQ(records[0].id, kBiffSST);
  // The table starts with two counts: the uses of all texts, repeats included, and the number of
  // different texts. The first text follows at offset 8.
  total = qFromLittleEndian<quint32>(records[0].data.constData());
  unique = qFromLittleEndian<quint32>(records[0].data.constData() + 4);
  size_t r = 0;
  qsizetype at = 8;
  auto avail = [&] { return records[r].data.size() - at; };
  // Moves to the start of the next record, which must be a CONTINUE. It doesn't skip an option
  // byte, because one stands there just when a text is being continued.
  auto next = [&] {
    ++r;
    at = 0;
    EXPECT_LT(r, records.size());
    EXPECT_EQ(records[r].id, kBiffContinue);
  };
  std::vector<QString> texts;
  for (quint32 i = 0; i < unique; ++i) {
    // A text that begins exactly at a record border starts with its ordinary header, so nothing is
    // skipped here.
    if (avail() == 0)
      next();
    EXPECT_GE(avail(), 3) << "a string header split over records";
    const quint16 len = qFromLittleEndian<quint16>(records[r].data.constData() + at);
    // The option byte 1 means two bytes per character. The writer is expected to use it even for
    // plain ASCII.
    EXPECT_EQ(records[r].data[at + 2], '\x01');
    at += 3;
    QString text;
    while (text.size() < len) {
      if (avail() == 0) {
        next();
        EXPECT_EQ(records[r].data[at], '\x01');
        ++at;
      }
      // Takes whole characters, so an odd byte left at the end of a record would never be read as
      // half of one. The inner loop ends when the length from the header is reached.
      const qsizetype take = std::min<qsizetype>(avail() / 2, len - text.size());
      EXPECT_GT(take, 0);
      for (qsizetype k = 0; k < take; ++k)
        text += QChar(qFromLittleEndian<quint16>(records[r].data.constData() + at + 2 * k));
      at += 2 * take;
    }
    texts.push_back(text);
  }
  // Nothing may remain after the last text, neither a further record nor bytes in the current one.
  EXPECT_EQ(r + 1, records.size());
  EXPECT_EQ(avail(), 0);
  return texts;
}

std::vector<int> Lengths(const std::vector<TRecord> &records) {
  std::vector<int> lengths;
  for (const TRecord &r : records)
    lengths.push_back(int(r.data.size()));
  return lengths;
}

TEST(XlsStrings, EachTextOnceInTheOrderOfFirstUse) {
  TsstStrings sst;
  // The three kinds of line break are stored alike, as a line feed, so the later spellings return
  // index 0 again. Letter case does count: "abc" is a new text beside "Abc".
  EXPECT_EQ(sst.AddString(QStringLiteral("a\r\nb")), 0);
  EXPECT_EQ(sst.AddString(QStringLiteral("Abc")), 1);
  EXPECT_EQ(sst.AddString(QStringLiteral("a\rb")), 0);
  EXPECT_EQ(sst.AddString(QStringLiteral("abc")), 2);
  EXPECT_EQ(sst.AddString(QStringLiteral("a\nb")), 0);
  // A null string is a text of its own, stored as a header of 3 bytes without characters.
  EXPECT_EQ(sst.AddString(QString()), 3);
  // Six calls used four different texts.
  EXPECT_EQ(sst.TotalCount(), 6);
  EXPECT_EQ(sst.UniqueCount(), 4);
  TMemoryStream out;
  sst.Save(&out);
  const std::vector<TRecord> records = Records(Written(out));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].data.size(), 8 + (3 + 6) + (3 + 6) + (3 + 6) + 3);
  quint32 total = 0, unique = 0;
  EXPECT_EQ(DecodeSst(records, total, unique),
            (std::vector<QString>{QStringLiteral("a\nb"), QStringLiteral("Abc"),
                                  QStringLiteral("abc"), QString()}));
  EXPECT_EQ(total, 6u);

  // A table without texts is still written, with its two counts alone.
  TsstStrings none;
  TMemoryStream emptyOut;
  none.Save(&emptyOut);
  EXPECT_EQ(Lengths(Records(Written(emptyOut))), std::vector<int>{8});
}

// A record holds at most 8224 bytes of data. A text that does not fit the rest of a record starts
// in a new one, and is split just when even a fresh record is too small. 4111 units need 3 + 8222
// = 8225 bytes, so 4110 go first and the last one follows its option byte: 1 + 2 = 3.
TEST(XlsStrings, LongTextsAreSplitWhereTheyDoNotFitARecord) {
  const struct {
    const char *label;
    std::vector<int> lengths; // code units of the texts added
    bool truncate;
    std::vector<int> records; // data lengths of SST and CONTINUE records
  } cases[] = {
      {"4110 units fit a record of their own", {4110}, false, {8, 8223}},
      {"4111 units are split", {4111}, false, {8, 8223, 3}},
      // 8 + 3 + 2 * 4106 = 8223: an empty string (3 bytes) no longer fits.
      {"one byte short", {4106, 0}, false, {8223, 3}},
      {"filled to 8224 exactly", {4104, 1, 0}, false, {8224, 3}},
      {"32767 units as 4110, six of 4111 and 3991",
       {32768},
       true,
       {8, 8223, 8223, 8223, 8223, 8223, 8223, 8223, 1 + 2 * 3991}},
  };
  // In the case filled exactly, 8 + 3 + 2 * 4104 = 8219, and a text of one unit adds 5 to give
  // 8224. In the longest case the continued records hold 1 + 2 * 4111 = 8223 bytes, and 32767 -
  // 4110 - 6 * 4111 leaves 3991 units.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.label);
    TsstStrings sst;
    sst.SetAutoTruncateValue(c.truncate);
    std::vector<QString> texts;
    for (size_t i = 0; i < c.lengths.size(); ++i) {
      // Each text is built from its own letter, so no two of them are merged into one entry.
      QString text(c.lengths[i], QChar(u'a' + int(i)));
      for (int k = 0; k < text.size(); k += 97)
        text[k] = QChar(0x0416 + k % 5); // not only ASCII
      sst.AddString(text);
      // With truncation on, a longer text is cut to 32767 units. Shorter ones are left whole by
      // this call, so it serves every case.
      texts.push_back(text.left(32767));
    }
    TMemoryStream out;
    sst.Save(&out);
    const std::vector<TRecord> records = Records(Written(out));
    EXPECT_EQ(Lengths(records), c.records);
    quint32 total = 0, unique = 0;
    EXPECT_EQ(DecodeSst(records, total, unique), texts);
  }
}

// The limit is 32767 units, and truncation is off unless it is set.
TEST(XlsStrings, ATextOverTheLimitFailsAndChangesNothing) {
  TsstStrings sst;
  sst.AddString(QStringLiteral("kept"));
  try {
    sst.AddString(QString(32768, u'x'));
    FAIL() << "no exception";
  } catch (const ExlsFileError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("String too large!"));
  }
  EXPECT_EQ(sst.TotalCount(), 1);
  // A text exactly at the limit is accepted. It gets index 1, so the refused one has left no entry
  // behind.
  EXPECT_EQ(sst.AddString(QString(32767, u'x')), 1);
}

// The smallest workbook this layer can make: the globals, one sheet with a
// text, a number and a text with a CR LF. LibreOffice must read its cells.
TEST(XlsWorkbook, AMinimalWorkbookOpensInLibreOfficeWithItsCells) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("min.xls"));
  auto plain = [](TStream *s, quint16 id, const QByteArray &data) {
    TbiffRecord r(id, int(data.size()));
    std::memcpy(r.Data(), data.constData(), data.size());
    r.Save(s);
  };
  // The start of a substream: version 0x0600 is BIFF8, and the kind is 0x0005 for the globals and
  // 0x0010 for a sheet.
  auto bof = [&](TStream *s, quint16 kind) {
    QByteArray d(16, '\0');
    SetWord(d.data(), 0, 0x0600);
    SetWord(d.data(), 2, kind);
    SetWord(d.data(), 4, 0x0DBB);
    SetWord(d.data(), 6, 0x07CC);
    plain(s, 0x0809, d);
  };
  {
    TStream *s = nullptr;
    // The call sets s to the stream that takes the records. It is written to until the writer is
    // closed.
    auto writer = OpenWorkbookStream(file, s);
    bof(s, 0x0005);
    plain(s, 0x0042, QByteArray("\xB0\x04", 2)); // CODEPAGE 1200: UTF-16
    for (int i = 0; i < 5; ++i) {
      TbiffFont font(5);
      font.SetHeight(200);
      font.SetPaletteIndex(0x7FFF);
      font.SetBoldness(400);
      font.SetNameLen(5);
      font.SetNameOpt(1);
      font.SetName(QStringLiteral("Arial"));
      font.Save(s);
    }
    for (int i = 0; i < 16; ++i) {
      TbiffXF xf;
      // Fifteen style formats come first and one cell format last. That one has index 15, which
      // the cells below name in their third word.
      xf.SetData1(i < 15 ? 0xFFF5 : 0x0001);
      xf.SetData2(0x0020);
      xf.SetData7(0x20C0);
      xf.Save(s);
    }
    TbiffStyle style;
    std::memcpy(style.Data(), "\x00\x80\x00\xFF", 4);
    style.Save(s);
    TbiffBoundSheet sheet(6);
    sheet.SetNameLen(6);
    sheet.SetNameOpt(1);
    sheet.SetName(QStringLiteral("Sheet1"));
    // The place of this record is remembered because it is written twice: now with a sheet
    // position not yet known, and again once it is.
    const qint64 boundSheetAt = s->Position();
    sheet.Save(s);
    // Cells refer to their texts by index, so the texts are added and the table is saved before
    // the sheet begins.
    TsstStrings sst;
    const qint32 name = sst.AddString(QStringLiteral("name"));
    const qint32 amount = sst.AddString(QStringLiteral("amount"));
    const qint32 greeting = sst.AddString(QStringLiteral("Grüße"));
    const qint32 lines = sst.AddString(QStringLiteral("line1\r\nline2"));
    sst.Save(s);
    plain(s, 0x000A, QByteArray());

    // The sheet's BOF position is known only now: patched in place.
    const quint32 sheetAt = quint32(s->Position());
    sheet.SetBOFPos(sheetAt);
    s->SetPosition(boundSheetAt);
    // The record has the same size as before, so it replaces the first version exactly and moves
    // nothing after it.
    sheet.Save(s);
    // Back to the end; otherwise the sheet would overwrite what follows the sheet's entry in the
    // globals.
    s->Seek(0, soEnd);
    bof(s, 0x0010);
    QByteArray dim(14, '\0');
    // The used range is given by the row and column after the last: 3 rows and 2 columns, starting
    // from 0.
    SetWord(dim.data(), 4, 3);
    SetWord(dim.data(), 10, 2);
    plain(s, 0x0200, dim);
    auto label = [&](quint16 row, quint16 col, qint32 index) {
      QByteArray d(10, '\0');
      SetWord(d.data(), 0, row);
      SetWord(d.data(), 2, col);
      SetWord(d.data(), 4, 15);
      qToLittleEndian<quint32>(quint32(index), d.data() + 6);
      plain(s, 0x00FD, d);
    };
    auto number = [&](quint16 row, quint16 col, double value) {
      QByteArray d(14, '\0');
      SetWord(d.data(), 0, row);
      SetWord(d.data(), 2, col);
      SetWord(d.data(), 4, 15);
      std::memcpy(d.data() + 6, &value, 8);
      plain(s, 0x0203, d);
    };
    label(0, 0, name);
    label(0, 1, amount);
    label(1, 0, greeting);
    number(1, 1, 42);
    label(2, 0, lines);
    number(2, 1, -1.5);
    plain(s, 0x000A, QByteArray());
    // Closed before LibreOffice opens the file by name.
    writer->Close();
  }
  std::vector<QStringList> grid;
  QString error;
  ASSERT_TRUE(ReadWithLibreOffice(file, QString(), grid, error)) << error.toStdString();
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[0], (QStringList{QStringLiteral("name"), QStringLiteral("amount")}));
  EXPECT_EQ(grid[1], (QStringList{QStringLiteral("Grüße"), QStringLiteral("42")}));
  // The CR LF given to the string table comes back as a single line feed.
  EXPECT_EQ(grid[2], (QStringList{QStringLiteral("line1\nline2"), QStringLiteral("-1.5")}));
}

// LibreOffice is the independent side of the compound file: the reader finds
// the "Workbook" of a file it wrote, and that workbook re-wrapped by our
// writer opens there with the same cells.
TEST(XlsWorkbook, WorkbooksOfLibreOfficeComeBackAndOursOpenThere) {
  QTemporaryDir dir;
  const QString csvFile = dir.filePath(QStringLiteral("in.csv"));
  {
    QFile f(csvFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("name,amount\n\"Grüße\",42\nlast,-1.5\n");
  }
  QString error;
  const QByteArray xls =
      ConvertWithLibreOffice(csvFile, QStringLiteral("xls:MS Excel 97"), QStringLiteral("xls"),
                             error, QStringLiteral("CSV:44,34,76"));
  ASSERT_FALSE(xls.isNull()) << error.toStdString();
  TBytesStream xlsStream(xls);
  // The reader works on the stream it is given, so xlsStream is kept alive beside it.
  TCompoundFileReader reader(&xlsStream);
  ASSERT_TRUE(reader.Contains(QStringLiteral("Workbook")));
  const QByteArray workbook = reader.ReadStream(QStringLiteral("Workbook"));
  ASSERT_GE(workbook.size(), 8);
  EXPECT_EQ(qFromLittleEndian<quint16>(workbook.constData()), 0x0809);     // BOF
  // The version is the first word of the data, after the four-byte record header.
  EXPECT_EQ(qFromLittleEndian<quint16>(workbook.constData() + 4), 0x0600); // BIFF8

  const QString ours = dir.filePath(QStringLiteral("ours.xls"));
  {
    // The content is LibreOffice's own and only the container around it is ours, so a file that
    // does not open points to the compound file writer and not to the records.
    TCompoundFileWriter writer(ours);
    writer.CreateStream(QStringLiteral("Workbook"))->WriteBuffer(workbook);
    writer.Close();
  }
  std::vector<QStringList> grid;
  ASSERT_TRUE(ReadWithLibreOffice(ours, QString(), grid, error)) << error.toStdString();
  ASSERT_EQ(grid.size(), 3u);
  EXPECT_EQ(grid[1], (QStringList{QStringLiteral("Grüße"), QStringLiteral("42")}));
  EXPECT_EQ(grid[2], (QStringList{QStringLiteral("last"), QStringLiteral("-1.5")}));
}

// A shape of a given size for the sheet drawing's sums.
class TSizedShape : public TmsoObject {
public:
  // The size includes the header of 8 bytes, so it must be at least 8: the length written is the
  // size less 8 and is unsigned.
  explicit TSizedShape(quint32 size) : TmsoObject(15, 0), FSize(size) {}
  quint32 Size() const override { return FSize; }
  void AssignToByteArray(QByteArray &buffer, qint64 &position) override {
    PutHeader(buffer, position, 0xF004, FSize - 8);
    // Makes room for the data without giving it a value, since the test looks at lengths alone.
    // The position must still move by the whole size, as the sums of the drawing rely on it.
    buffer.resize(std::max<qint64>(buffer.size(), position + FSize - 8));
    position += FSize - 8;
  }

private:
  quint32 FSize;
};

struct THeader {
  // The version is in the low four bits of verInst and the instance in the upper twelve.
  quint16 verInst, type;
  quint32 length;
};
THeader HeaderAt(const QByteArray &b, qsizetype at) {
  return {qFromLittleEndian<quint16>(b.constData() + at),
          qFromLittleEndian<quint16>(b.constData() + at + 2),
          qFromLittleEndian<quint32>(b.constData() + at + 4)};
}

TEST(XlsDrawing, TheFirstRecordsContainersCoverEveryShapeWrittenLater) {
  TxlsMSODrawing drawing;
  // The sizes add up to 228. The shapes are all added before the first Save, because the
  // containers in the first record state lengths that reach over the later records.
  for (quint32 size : {100u, 8u, 120u})
    drawing.Add(std::make_unique<TSizedShape>(size));
  TMemoryStream out;
  for (int i = 0; i < drawing.Count(); ++i)
    drawing.Save(&out, i);
  const std::vector<TRecord> records = Records(Written(out));
  // 80 bytes of containers and group shape precede the first shape: 80 + 100 = 180. The other
  // records hold their shape alone.
  ASSERT_EQ(Lengths(records), (std::vector<int>{180, 8, 120}));
  for (const TRecord &r : records)
    EXPECT_EQ(r.id, kBiffMsoDrawing);
  const QByteArray &first = records[0].data;
  EXPECT_EQ(HeaderAt(first, 0).type, 0xF002);
  // The whole drawing is 180 + 8 + 120 = 308 bytes, less this container's own header of 8.
  EXPECT_EQ(HeaderAt(first, 0).length, 300u);
  EXPECT_EQ(HeaderAt(first, 8).type, 0xF008);
  EXPECT_EQ(HeaderAt(first, 8).verInst, 0x10); // instance 1: the drawing id
  EXPECT_EQ(qFromLittleEndian<quint32>(first.constData() + 16), 2u);
  EXPECT_EQ(qFromLittleEndian<quint32>(first.constData() + 20), 0x401u);
  EXPECT_EQ(HeaderAt(first, 24).type, 0xF003);
  // The container of the shapes starts 24 bytes later and ends with the outer one: 300 - 24 = 276.
  EXPECT_EQ(HeaderAt(first, 24).length, 276u);
  EXPECT_EQ(HeaderAt(first, 32).type, 0xF004);
  EXPECT_EQ(HeaderAt(first, 32).length, 40u);
  EXPECT_EQ(HeaderAt(first, 64).type, 0xF00A);
  EXPECT_EQ(qFromLittleEndian<quint32>(first.constData() + 72), 0x400u);
  EXPECT_EQ(qFromLittleEndian<quint32>(first.constData() + 76), 5u);

  TxlsMSODrawing one;
  one.Add(std::make_unique<TSizedShape>(100));
  EXPECT_EQ(one.GetSize(0), 180u);
  TMemoryStream oneOut;
  one.Save(&oneOut, 0);
  const QByteArray bytes = Written(oneOut);
  // These bytes still include the four-byte record header, so the offsets are 4 higher than above.
  // With one shape the lengths are 180 - 8 = 172 and 172 - 24 = 148.
  EXPECT_EQ(HeaderAt(bytes, 4).length, 172u);
  EXPECT_EQ(HeaderAt(bytes, 28).length, 148u);
}

TEST(XlsDrawing, PropertyTablesAnchorsAndTheGroupAtom) {
  TmsoOPT plain(3, 0);
  plain.Add({0x0080, 1});
  plain.Add({0x00BF, 0x00080008});
  // A header of 8 bytes and two properties of 6 each. The instance in the header counts the
  // properties, hence 3 + 16 * 2 below.
  EXPECT_EQ(plain.Size(), 20u);
  QByteArray b;
  qint64 at = 0;
  plain.AssignToByteArray(b, at);
  EXPECT_EQ(at, 20);
  EXPECT_EQ(HeaderAt(b, 0).verInst, 3 + 16 * 2);

  TmsoOPT complex(3, 0);
  complex.Add(TmsoOPTData(0xC105, QStringLiteral("Image_1")));
  complex.Add(TmsoOPTData(0xC380, QString()));
  // For a text property the value is the length of the text in bytes, two per character and with
  // the closing zero: "Image_1" gives (7 + 1) * 2 = 16. An empty text still takes 2 bytes for its
  // zero.
  EXPECT_EQ(complex.Values()[0].Value, 16u);
  QByteArray c;
  at = 0;
  complex.AssignToByteArray(c, at);
  EXPECT_EQ(at, 8 + 12 + 16 + 2);
  // The texts follow after the whole table, at 8 + 12 = 20, in the order of their properties. In
  // the literal, \0001 is a zero byte and then the digit 1, since an octal escape ends after three
  // digits.
  EXPECT_EQ(c.mid(20), QByteArray("I\0m\0a\0g\0e\0_\0001\0\0\0\0\0", 18));

  TMSO_Anchor anchor;
  // The options passed to the constructor below win over the ones in the anchor: 3 is written, not
  // 7.
  anchor.Options = 7;
  anchor.Col1 = 2;
  TmsoClientAnchor clientAnchor(0, 0, 3, anchor);
  QByteArray a;
  at = 0;
  clientAnchor.AssignToByteArray(a, at);
  EXPECT_EQ(at, 26);
  EXPECT_EQ(qFromLittleEndian<quint16>(a.constData() + 8), 3);
  EXPECT_EQ(qFromLittleEndian<quint16>(a.constData() + 10), 2);

  // the group atom: the largest id, clusters, shapes, drawings, then each
  // cluster's drawing and ids taken; a drawing of 1100 shapes takes two
  const struct {
    std::vector<quint32> drawings;
    std::vector<quint32> values;
    std::vector<quint32> firstIds;
  } groups[] = {{{3}, {0x404, 2, 4, 1, 1, 4}, {0x400}},
                {{1, 2}, {0x803, 3, 5, 2, 1, 2, 2, 3}, {0x400, 0x800}},
                {{1100, 1}, {0xC02, 4, 1103, 2, 1, 1024, 1, 77, 2, 2}, {0x400, 0xC00}}};
  for (const auto &g : groups) {
    TmsoDgg dgg(0, 0, g.drawings);
    QByteArray d;
    at = 0;
    dgg.AssignToByteArray(d, at);
    EXPECT_EQ(at, dgg.Size());
    std::vector<quint32> values;
    // Starts after the header of 8 bytes.
    for (qint64 i = 8; i < at; i += 4)
      values.push_back(qFromLittleEndian<quint32>(d.constData() + i));
    EXPECT_EQ(values, g.values);
    for (size_t i = 0; i < g.firstIds.size(); ++i)
      EXPECT_EQ(TmsoDgg::FirstShapeId(g.drawings, i), g.firstIds[i]);
  }
}

TEST(XlsDrawing, PicturesAreStoredFromTheirFiles) {
  QTemporaryDir dir;
  // Writes a file of counting bytes and returns them for the comparison. No real image is needed,
  // as the content is expected back unchanged.
  auto makeFile = [&](const QString &name, int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
      bytes[i] = char(i);
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return bytes;
  };
  const struct {
    const char *name;
    quint32 type;
    int fileSize;
    quint16 recordType, instance;
    // The bytes left out at the start of the file. A BMP begins with a file header of 14 bytes
    // that is not stored, so 1014 bytes leave 1000.
    int skipped;
  } cases[] = {{"p.jpg", kBlipJpeg, 1000, 0xF01D, 0x46A, 0},
               {"p.bmp", kBlipDib, 1014, 0xF01F, 0x7A8, 14},
               {"p.png", kBlipPng, 300, 0xF01E, 0x6E0, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray file = makeFile(QString::fromLatin1(c.name), c.fileSize);
    const QString path = dir.filePath(QString::fromLatin1(c.name));
    TmsoBLIPData blip(0, 0, path, c.type);
    QByteArray b;
    qint64 at = 0;
    blip.AssignToByteArray(b, at);
    EXPECT_EQ(at, qint64(blip.Size()));
    EXPECT_EQ(HeaderAt(b, 0).type, c.recordType);
    EXPECT_EQ(HeaderAt(b, 0).verInst, c.instance * 16);
    // The image is preceded by 17 bytes, which are expected to be zero, so it starts at 8 + 17 =
    // 25.
    EXPECT_EQ(HeaderAt(b, 0).length, quint32(c.fileSize - c.skipped + 17));
    EXPECT_EQ(b.mid(8, 17), QByteArray(17, '\0'));
    EXPECT_EQ(b.mid(25), file.mid(c.skipped));

    TmsoBSEData bse(2, 0, path, c.type, 1);
    QByteArray e;
    at = 0;
    bse.AssignToByteArray(e, at);
    EXPECT_EQ(at, 44);
    // The entry states the size of the whole picture record, header included, which is what Size
    // returns.
    EXPECT_EQ(qFromLittleEndian<quint32>(e.constData() + 8 + 20), blip.Size());
    EXPECT_EQ(e[8], char(c.type));
  }
  TmsoBLIPData missing(0, 0, dir.filePath(QStringLiteral("none.jpg")), kBlipJpeg);
  // A file that cannot be found raises nothing here: the record keeps its 8 + 17 bytes and has no
  // image data.
  EXPECT_EQ(missing.Size(), 25u);
}

} // namespace
