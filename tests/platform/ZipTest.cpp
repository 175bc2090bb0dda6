/*
 * Checks the zip writer and reader against each other and against the unzip program, which has to
 * be on the path. Archives are written to a file or to memory, finished, and then opened again;
 * the damage tests change single bytes at known header offsets so that the rest of the archive
 * stays readable. Bad names, a broken directory and too large a total are expected to fail when
 * the reader is constructed, a wrong CRC, size or ratio when an entry is read. Reading in blocks
 * is held to the bytes and the error texts of a whole read.
 */
#include "platform/office/Zip.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <functional>

namespace {

// unzip -t over the archive: the independent check of what we write.
QString UnzipTest(const QString &file, int &exitCode) {
  QProcess unzip;
  unzip.start(QStringLiteral("unzip"), {QStringLiteral("-t"), file});
  // Up to ten minutes, because the archive with an entry past 4 GiB is unpacked in full to check
  // its CRC.
  EXPECT_TRUE(unzip.waitForFinished(600000));
  exitCode = unzip.exitCode();
  // Both output channels are joined, so a failing check can show what unzip complained about
  // wherever it printed it.
  return QString::fromLocal8Bit(unzip.readAllStandardOutput() + unzip.readAllStandardError());
}

QByteArray RandomBytes(int n) {
  QByteArray b(n, Qt::Uninitialized);
  // The fixed seed gives the same bytes on each run, so a failure can be repeated; random bytes
  // hardly compress, which exercises deflate on data that does not shrink.
  QRandomGenerator gen(42);
  for (char &c : b)
    c = char(gen.bounded(256));
  return b;
}

struct TArchiveCase {
  // Becomes part of the test's name, so it may hold letters, digits and underscores but no spaces.
  const char *label;
  bool forceZip64;
};

class ZipRoundTrip : public ::testing::TestWithParam<TArchiveCase> {};

TEST_P(ZipRoundTrip, EntriesComeBackAndUnzipAgrees) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("a.zip"));
  const QByteArray text = QByteArray("<a>").repeated(10000);
  const QByteArray noise = RandomBytes(300000);
  const QString utf8Name = QStringLiteral("данные/漢字.xml");
  {
    // The inner scope closes the file, so its bytes are on disk before AddFile reads them below.
    QFile part(dir.filePath(QStringLiteral("part.bin")));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(noise);
  }
  {
    // The writer is declared after the stream and so is destroyed before it; the end of the scope
    // then closes the file, which unzip and the reader open next.
    TFileStream out(file, fmCreate);
    TZipWriter zip(&out);
    zip.SetForceZip64(GetParam().forceZip64);
    zip.AddBytes(QStringLiteral("mimetype"), "application/x-test", zmStored);
    zip.AddBytes(QStringLiteral("dir/text.xml"), text);
    zip.AddBytes(QStringLiteral("empty"), QByteArray());
    zip.AddBytes(utf8Name, "x");
    zip.AddFile(QStringLiteral("noise.bin"), dir.filePath(QStringLiteral("part.bin")));
    // The streamed entry gets its data in 1000 pieces, so its size is not known when the entry
    // begins.
    zip.BeginEntry(QStringLiteral("streamed.txt"));
    for (int i = 0; i < 1000; ++i)
      zip.WriteEntryData(QByteArray::number(i) + '\n');
    zip.EndEntry();
    zip.Finish();
  }
  int rc = -1;
  const QString report = UnzipTest(file, rc);
  EXPECT_EQ(rc, 0) << report.toStdString();
  EXPECT_TRUE(report.contains(QStringLiteral("No errors detected"))) << report.toStdString();

  TZipReader reader(file);
  ASSERT_EQ(reader.Count(), 6);
  EXPECT_EQ(reader.Entry(0).Name, QStringLiteral("mimetype"));
  EXPECT_EQ(reader.Entry(0).Method, zmStored);
  EXPECT_EQ(reader.Read(QStringLiteral("mimetype")), QByteArray("application/x-test"));
  EXPECT_EQ(reader.Read(QStringLiteral("dir/text.xml")), text);
  // Entry 1 is dir/text.xml: 30000 bytes of a repeated "<a>" must pack to under 3000, which shows
  // that AddBytes deflates when no method is given.
  EXPECT_LT(reader.Entry(1).CompressedSize, text.size() / 10);
  EXPECT_EQ(reader.Read(QStringLiteral("empty")), QByteArray());
  EXPECT_EQ(reader.Read(utf8Name), QByteArray("x"));
  EXPECT_EQ(reader.Read(QStringLiteral("noise.bin")), noise);
  EXPECT_TRUE(reader.Read(QStringLiteral("streamed.txt")).endsWith("998\n999\n"));
  // An absent name throws, which keeps it apart from the entry "empty", whose empty result is
  // valid.
  EXPECT_THROW(reader.Read(QStringLiteral("missing")), EZipError);

  // The stored first entry starts at offset 0 with its name at 30 and no
  // extra field (what the OpenDocument "mimetype" rule asks for).
  if (!GetParam().forceZip64) {
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // A local header has 30 fixed bytes, then the 8 of "mimetype", so the 18 bytes of data start
    // at 38. An extra field would lie between name and data and move them, hence the check is left
    // out when ZIP64 is forced.
    const QByteArray head = raw.read(64);
    EXPECT_EQ(head.mid(30, 8), QByteArray("mimetype"));
    EXPECT_EQ(head.mid(38, 18), QByteArray("application/x-test"));
  }
}

INSTANTIATE_TEST_SUITE_P(Zip, ZipRoundTrip,
                         ::testing::Values(TArchiveCase{"plain", false},
                                           TArchiveCase{"zip64", true}),
                         [](const auto &info) { return std::string(info.param.label); });

// An archive written with a harmless name, whose name bytes are then
// replaced in the local and the central header.
QByteArray ArchiveWithName(const QByteArray &name, const QByteArray &data = "payload") {
  // The placeholder is as long as the name, so the length fields and offsets stay right after the
  // swap. The replacement hits each match, so the data must not contain a run of that many q's.
  const QByteArray placeholder(name.size(), 'q');
  TMemoryStream out;
  {
    TZipWriter zip(&out);
    // Stored, so that callers can find the data unchanged in the archive's bytes and damage it
    // there.
    zip.AddBytes(QString::fromLatin1(placeholder), data, zmStored);
    zip.Finish();
  }
  QByteArray bytes = out.Bytes();
  bytes.replace(placeholder, name);
  return bytes;
}

TEST(ZipReader, RefusesUnsafeNames) {
  for (const char *name :
       {"../evil.txt", "a/../../b", "/etc/passwd", "C:/x.txt", "..\\x", "a\\..\\..\\b"}) {
    TBytesStream in(ArchiveWithName(name));
    EXPECT_THROW(TZipReader reader(&in), EZipError) << name;
  }
  // Dots inside a longer name part, as in "..b" and "c..txt", do not climb out of the folder and
  // must be accepted.
  TBytesStream fine(ArchiveWithName("a/..b/c..txt"));
  TZipReader reader(&fine);
  EXPECT_EQ(reader.Read(0), QByteArray("payload"));
}

TEST(ZipReader, ChecksCrcAndDeclaredSize) {
  QByteArray bytes = ArchiveWithName("x.txt", "payload");
  const qsizetype at = bytes.indexOf("payload");
  QByteArray flipped = bytes;
  // One changed letter keeps the size right, so the CRC is the check that has to notice it.
  flipped[at] = 'P';
  TBytesStream in(flipped);
  TZipReader reader(&in);
  try {
    reader.Read(0);
    FAIL() << "no error";
  } catch (const EZipError &e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("CRC"))) << e.Message().toStdString();
  }

  // A deflated entry that unpacks to more than its directory says.
  TMemoryStream out;
  {
    TZipWriter zip(&out);
    zip.AddBytes(QStringLiteral("big"), QByteArray(5000, 'z'));
    zip.Finish();
  }
  QByteArray big = out.Bytes();
  const qsizetype central = big.indexOf(QByteArray("PK\x01\x02", 4));
  ASSERT_GT(central, 0);
  // Offset 24 of a central header is the uncompressed size, low byte first: 5000 is 0x1388, and
  // 100 is 0x64, which makes 0x1364 = 4964.
  big[central + 24] = char(100); // uncompressed size 5000 -> 4964
  TBytesStream in2(big);
  TZipReader lying(&in2);
  EXPECT_THROW(lying.Read(0), EZipError);
}

TEST(ZipReader, CapsTotalSizeAndRatio) {
  QByteArray rows;
  for (int i = 0; rows.size() < (2 << 20); ++i)
    rows += "<row r=\"" + QByteArray::number(i) + "\"><c><v>" + QByteArray::number(i * 7) +
            "</v></c></row>";
  TMemoryStream out;
  {
    TZipWriter zip(&out);
    zip.AddBytes(QStringLiteral("sheet.xml"), rows);
    zip.Finish();
  }
  {
    TBytesStream in(out.Bytes());
    TZipReader reader(&in);
    EXPECT_EQ(reader.Read(0), rows);
    // The same entry was just read under the default ratio, so the refusal comes from the new
    // limit: the repetitive rows pack to less than a third of their size.
    reader.SetMaxRatio(3);
    EXPECT_THROW(reader.Read(0), EZipError);
  }
  TBytesStream in(out.Bytes());
  // The directory declares at least 2 MiB against a cap of 1 MiB, so the constructor refuses
  // before an entry is read.
  EXPECT_THROW(TZipReader reader(&in, 1 << 20), EZipError);
}

TEST(ZipReader, BrokenArchivesGiveAnError) {
  const QByteArray good = ArchiveWithName("x.txt");
  // A ZIP64 locator in an archive shorter than the record it points to
  // (found by the fuzzer: the reader sought before the start).
  const QByteArray shortZip64 = QByteArray::fromBase64(
      "7e3t6e2TwREAUEsGB0lORi+JnpGWmZqL0W1sc3hQSwUGOgAAAAMAAwCyWwC6AAAAAAAAAA==");
  for (const QByteArray &bad : {QByteArray(), QByteArray("PK"), good.left(good.size() - 10),
                                good.left(30), QByteArray(100, 'x'), shortZip64}) {
    TBytesStream in(bad);
    EXPECT_THROW(TZipReader reader(&in), EZipError) << bad.size();
  }
  // The directory points past the data.
  QByteArray cut = good;
  const qsizetype central = cut.indexOf(QByteArray("PK\x01\x02", 4));
  // Offset 42 holds the position of the local header, which is 0 for the first entry; 0x70 makes
  // it 112. The directory itself still parses, so the reader opens and the error comes from Read.
  cut[central + 42] = char(0x70);
  TBytesStream in(cut);
  TZipReader reader(&in);
  EXPECT_THROW(reader.Read(0), EZipError);
}

// An entry of more than 4 GiB (zeros, so the archive stays small) is
// written with ZIP64 sizes, and unzip checks its CRC.
TEST(ZipWriter, EntryPastFourGiBUsesZip64) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("big.zip"));
  const qint64 total = (qint64(1) << 32) + 12345;
  {
    TFileStream out(file, fmCreate);
    TZipWriter zip(&out);
    zip.SetLevel(1);
    zip.AddBytes(QStringLiteral("small.txt"), "before");
    zip.BeginEntry(QStringLiteral("huge.bin"));
    const QByteArray block(1 << 22, '\0');
    // 4 MiB blocks: 1024 full ones make 4 GiB, then qMin cuts the last write to the remaining
    // 12345 bytes. After it, left is negative and the loop ends.
    for (qint64 left = total; left > 0; left -= block.size())
      zip.WriteEntryData(block.constData(), qMin<qint64>(left, block.size()));
    zip.EndEntry();
    zip.AddBytes(QStringLiteral("after.txt"), "after");
    zip.Finish();
  }
  int rc = -1;
  const QString report = UnzipTest(file, rc);
  EXPECT_EQ(rc, 0) << report.toStdString();
  // The cap on the total is raised to 1 TiB, so that the declared size of the huge entry does not
  // make the constructor refuse.
  TZipReader reader(file, qint64(1) << 40);
  ASSERT_EQ(reader.Count(), 3);
  EXPECT_EQ(reader.Entry(1).UncompressedSize, total);
  EXPECT_EQ(reader.Read(QStringLiteral("after.txt")), QByteArray("after"));
  EXPECT_THROW(reader.Read(1), EZipError); // far above what may be read into memory
}

} // namespace

namespace {

// The whole entry as the entry reader gives it, in blocks of `block` bytes.
QByteArray ReadInBlocks(TZipReader &zip, int index, int block) {
  TZipEntryReader entry(zip, index);
  QByteArray all, buffer(block, '\0');
  // Read may give fewer bytes than asked for, so n of them are appended and 0 ends the loop. An
  // EZipError passes through to the caller.
  for (qint64 n; (n = entry.Read(buffer.data(), block)) > 0;)
    all.append(buffer.constData(), n);
  EXPECT_EQ(entry.Read(buffer.data(), block), 0) << "and stays at the end";
  return all;
}

// Turns a refusal into its text, so that two ways of reading can be compared by message;
// exceptions of other types are not caught.
QString ErrorOf(const std::function<void()> &action) {
  try {
    action();
  } catch (const EZipError &e) {
    return e.Message();
  }
  return QStringLiteral("no error");
}

} // namespace

// An entry read a block at a time gives the bytes Read gives, and the same
// refusal where Read refuses.
TEST(ZipEntryReader, GivesTheEntryInBlocksWithTheChecksOfRead) {
  QByteArray rows;
  for (int i = 0; rows.size() < 300000; ++i)
    rows += "<row r=\"" + QByteArray::number(i) + "\"><c><v>" + QByteArray::number(i * 7) +
            "</v></c></row>";
  TMemoryStream out;
  {
    TZipWriter zip(&out);
    zip.AddBytes(QStringLiteral("rows.xml"), rows);
    zip.AddBytes(QStringLiteral("random"), RandomBytes(100000));
    zip.AddBytes(QStringLiteral("stored"), RandomBytes(5000), zmStored);
    zip.AddBytes(QStringLiteral("empty"), QByteArray());
    zip.Finish();
  }
  TBytesStream in(out.Bytes());
  TZipReader zip(&in);
  for (int i = 0; i < zip.Count(); ++i)
    for (int block : {1, 7, 4096, 1 << 20})
      EXPECT_EQ(ReadInBlocks(zip, i, block), zip.Read(i))
          << zip.Entry(i).Name.toStdString() << " in blocks of " << block;

  QByteArray crc = ArchiveWithName("x.txt", "payload");
  crc[crc.indexOf("payload")] = 'P';
  TMemoryStream bigOut;
  {
    TZipWriter w(&bigOut);
    w.AddBytes(QStringLiteral("big"), QByteArray(5000, 'z'));
    w.Finish();
  }
  QByteArray lying = bigOut.Bytes();
  lying[lying.indexOf(QByteArray("PK\x01\x02", 4)) + 24] = char(100); // 5000 -> 4964
  QByteArray longer = bigOut.Bytes();
  // Offset 25 is the second byte of the size: 0x1388 becomes 0x1488 = 5256, more than the data can
  // give.
  longer[longer.indexOf(QByteArray("PK\x01\x02", 4)) + 25] = char(0x14); // 5000 -> 5256
  QByteArray cut = ArchiveWithName("x.txt");
  cut[cut.indexOf(QByteArray("PK\x01\x02", 4)) + 42] = char(0x70);
  QByteArray packed = bigOut.Bytes();
  packed[40] = char(~packed[40]); // inside the deflated data
  const struct {
    const char *label;
    QByteArray archive;
  } damaged[] = {{"a CRC that does not match", crc},
                 {"fewer bytes declared than it unpacks to", lying},
                 {"more bytes declared than it unpacks to", longer},
                 {"data past the archive", cut},
                 {"damaged deflated data", packed}};
  for (const auto &d : damaged) {
    TBytesStream bytes(d.archive);
    TZipReader reader(&bytes);
    // The whole read sets the expected text, and the same reader is then used again, so a failed
    // read must leave it usable.
    const QString expected = ErrorOf([&] { reader.Read(0); });
    EXPECT_NE(expected, QStringLiteral("no error")) << d.label;
    for (int block : {3, 1 << 16})
      EXPECT_EQ(ErrorOf([&] { ReadInBlocks(reader, 0, block); }), expected) << d.label;
  }
}
