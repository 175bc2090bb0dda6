/*
 * Writes compound files to temporary directories, reads them back and compares every byte. The
 * expected content is not stored: Pattern computes it from offset and seed, so a stream written in
 * pieces by WriteInChunks can be checked whole or in part. Writers are closed before a reader
 * opens the same file. The parameterised test at the end takes a good file, changes a few bytes
 * through FileBytes and SetFileBytes, and expects ECompoundFileError either on opening or on
 * reading the streams.
 */
#include "platform/office/CompoundFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>

namespace {

// Bytes that differ at every offset of a stream, so that a misplaced sector shows.
QByteArray Pattern(qint64 from, qint64 count, int seed) {
  QByteArray b(count, Qt::Uninitialized);
  for (qint64 i = 0; i < count; ++i) {
    // The offset counts from the start of the stream, not of the piece, so pieces join without a
    // seam: Pattern(1000, 1000, s) equals the second thousand bytes of Pattern(0, 2000, s).
    const quint64 x = quint64(from + i) * 2654435761u + seed;
    // The low eight bits would repeat every 256 offsets and make all 512-byte sectors alike. Bits
    // 13 to 20 repeat only after 2^21 bytes, so swapped sectors show.
    b[i] = char(x >> 13);
  }
  return b;
}

// The last piece is cut to what is left: 4097 bytes in chunks of 1000 make four full writes and
// one of 97. A size of 0 writes nothing and leaves the stream empty.
void WriteInChunks(TStream *s, qint64 size, int seed, qint64 chunk = 70000) {
  for (qint64 at = 0; at < size; at += chunk)
    s->WriteBuffer(Pattern(at, std::min(chunk, size - at), seed));
}

QByteArray FileBytes(const QString &path) {
  QFile f(path);
  // ASSERT_TRUE returns without a value and so cannot be used in a function that returns bytes.
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.readAll();
}

void SetFileBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  // Truncating matters for damage that shortens the file: otherwise the old tail would remain. A
  // failed assertion leaves only this helper, not the calling test.
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

TEST(CompoundFile, StreamsOfEverySizeComeBackByNameRegardlessOfCase) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("a.cfb"));
  // Around the mini-stream cut-off and the sector size, and enough streams to
  // need a second directory sector and a tree of several levels.
  const std::vector<std::pair<QString, qint64>> streams{
      {QStringLiteral("Workbook"), 100000},
      {QStringLiteral("empty"), 0},
      {QStringLiteral("one"), 1},
      {QStringLiteral("mini4095"), 4095},
      {QStringLiteral("cut4096"), 4096},
      {QStringLiteral("sector512"), 512},
      {QStringLiteral("Данные"), 777},
      {QStringLiteral("\x05SummaryInformation"), 4097},
      {QStringLiteral("b"), 64},
      {QStringLiteral("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"), 65}};
  {
    TCompoundFileWriter writer(file);
    // A stream's seed is its place in the list, counted from 1. The reading loop must go through
    // the list in the same order to expect the right bytes.
    int seed = 0;
    for (const auto &[name, size] : streams)
      WriteInChunks(writer.CreateStream(name), size, ++seed, 1000);
    writer.Close();
  }
  // The file must end on a sector boundary, even though most of the stream sizes are no multiple
  // of 512.
  EXPECT_EQ(FileBytes(file).size() % 512, 0);
  TCompoundFileReader reader(file);
  EXPECT_EQ(reader.StreamNames().size(), qsizetype(streams.size()));
  int seed = 0;
  for (const auto &[name, size] : streams) {
    ++seed;
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(reader.Contains(name.toLower()));
    EXPECT_EQ(reader.StreamSize(name), size);
    EXPECT_EQ(reader.ReadStream(name.toUpper()), Pattern(0, size, seed));
  }
  EXPECT_FALSE(reader.Contains(QStringLiteral("missing")));
  EXPECT_THROW(reader.ReadStream(QStringLiteral("missing")), ECompoundFileError);
}

// 10^8 bytes need more FAT sectors than the header lists: the DIFAT chain.
TEST(CompoundFile, AStreamLargerThanTheHeaderFatComesBackWhole) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("big.cfb"));
  // At 512 bytes a sector this takes 195313 sectors. A FAT sector holds 128 entries, so about 1526
  // of them are needed, against the 109 that the header can list.
  const qint64 size = 100000000;
  {
    TCompoundFileWriter writer(file);
    WriteInChunks(writer.CreateStream(QStringLiteral("Workbook")), size, 7, 1 << 20);
    writer.CreateStream(QStringLiteral("after"))->WriteBuffer(QByteArray("tail"));
    writer.Close();
  }
  TCompoundFileReader reader(file);
  const QByteArray back = reader.ReadStream(QStringLiteral("Workbook"));
  // The loop below reads the buffer through raw pointers, so a short result has to stop the test
  // here.
  ASSERT_EQ(back.size(), size);
  for (qint64 at = 0; at < size; at += 1 << 20) {
    const qint64 n = std::min<qint64>(1 << 20, size - at);
    // fromRawData compares without copying, which is valid while back is alive. Going piece by
    // piece lets a failure report its offset.
    ASSERT_EQ(QByteArray::fromRawData(back.constData() + at, n), Pattern(at, n, 7)) << at;
  }
  EXPECT_EQ(reader.ReadStream(QStringLiteral("after")), QByteArray("tail"));
}

// A writer fills in offsets it learns later; the stream keeps them whether it
// is still in memory or already in the file, and a gap reads as zeros.
TEST(CompoundFile, EarlierBytesCanBeOverwrittenBeforeAndAfterTheCutOff) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("patch.cfb"));
  {
    TCompoundFileWriter writer(file);
    TStream *small = writer.CreateStream(QStringLiteral("small"));
    small->WriteBuffer(QByteArray(100, 'a'));
    small->SetPosition(10);
    small->WriteBuffer(QByteArray("XY"));
    // After the patch the position is 12; without this seek "end" would overwrite bytes 12 to 14
    // instead of extending the stream to 103.
    small->Seek(0, soEnd);
    small->WriteBuffer(QByteArray("end"));
    TStream *large = writer.CreateStream(QStringLiteral("large"));
    large->WriteBuffer(QByteArray(3000, 'b'));
    large->SetPosition(2000);
    large->WriteBuffer(QByteArray(3000, 'c')); // crosses the cut-off from a patched position
    // The stream is now 5000 bytes long, past the 4096-byte cut-off, so this patch tests the later
    // of the two storage states.
    large->SetPosition(5);
    large->WriteBuffer(QByteArray("PATCH"));
    // The position may lie past the end: the write leaves bytes 5000 to 5999 as a gap and brings
    // the size to 6003.
    large->SetPosition(6000);
    large->WriteBuffer(QByteArray("far"));
    EXPECT_EQ(large->Size(), 6003);
    writer.Close();
  }
  TCompoundFileReader reader(file);
  QByteArray small(100, 'a');
  small.replace(10, 2, "XY");
  EXPECT_EQ(reader.ReadStream(QStringLiteral("small")), small + "end");
  QByteArray large = QByteArray(2000, 'b') + QByteArray(3000, 'c') + QByteArray(1000, '\0') + "far";
  large.replace(5, 5, "PATCH");
  EXPECT_EQ(reader.ReadStream(QStringLiteral("large")), large);
}

TEST(CompoundFile, WriterRefusesBadNamesAndUnwritablePlaces) {
  QTemporaryDir dir;
  EXPECT_THROW(TCompoundFileWriter(dir.filePath(QStringLiteral("no/such/dir/x.xls"))),
               ECompoundFileError);
  TCompoundFileWriter writer(dir.filePath(QStringLiteral("n.cfb")));
  writer.CreateStream(QStringLiteral("Workbook"));
  // In turn: a name that differs from an existing one only in case, an empty one, one of 32
  // characters where the format's name field has room for 31 and a terminator, and two with
  // characters that are not allowed.
  for (const QString &bad : {QStringLiteral("WORKBOOK"), QString(), QString(32, u'x'),
                             QStringLiteral("a/b"), QStringLiteral("a:b")})
    EXPECT_THROW(writer.CreateStream(bad), ECompoundFileError) << bad.toStdString();
  writer.Close();
  EXPECT_THROW(writer.CreateStream(QStringLiteral("late")), ECompoundFileError);
}

struct TDamage {
  // Also becomes the test's name, so it must be unique and made of letters and digits.
  const char *label;
  // Changes the bytes of a file holding one 5000-byte stream "S" and the
  // mini stream "m"; header fields give where the structures lie.
  std::function<void(QByteArray &)> apply;
  // True when the constructor itself must throw, false when the damage comes to light only as the
  // streams are read.
  bool failsOnOpen;
};

// Header fields are little-endian whatever the machine. The offset is not checked, so the four
// bytes must lie within the array.
quint32 HeaderField(const QByteArray &b, int at) {
  return qFromLittleEndian<quint32>(b.constData() + at);
}
void SetField(QByteArray &b, qsizetype at, quint32 v) {
  qToLittleEndian(v, b.data() + at);
}
// The header fills the first 512 bytes, so sector 0 starts at 512 and sector 3 at 2048.
qsizetype SectorOffset(quint32 sector) {
  return qsizetype(sector + 1) * 512;
}

class CompoundFileDamage : public ::testing::TestWithParam<TDamage> {};

TEST_P(CompoundFileDamage, GivesAClearErrorAndReadsNothingOutsideTheFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("d.cfb"));
  {
    TCompoundFileWriter writer(file);
    // 5000 bytes lie above the cut-off and get sectors of their own, while the 300 bytes of "m" go
    // to the mini stream, so the damage meets both ways of storing.
    writer.CreateStream(QStringLiteral("S"))->WriteBuffer(Pattern(0, 5000, 1));
    writer.CreateStream(QStringLiteral("m"))->WriteBuffer(Pattern(0, 300, 2));
    writer.Close();
  }
  QByteArray bytes = FileBytes(file);
  GetParam().apply(bytes);
  SetFileBytes(file, bytes);
  auto readAll = [&file] {
    TCompoundFileReader reader(file);
    for (const QString &name : reader.StreamNames())
      reader.ReadStream(name);
  };
  if (GetParam().failsOnOpen)
    EXPECT_THROW(TCompoundFileReader{file}, ECompoundFileError);
  else
    EXPECT_THROW(readAll(), ECompoundFileError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompoundFileDamage,
    ::testing::Values(TDamage{"NotACompoundFile", [](QByteArray &b) { b[0] = 'P'; }, true},
                      TDamage{"TooShort", [](QByteArray &b) { b.truncate(100); }, true},
                      // Cut after the data: the FAT and the directory are gone.
                      TDamage{"Truncated", [](QByteArray &b) { b.truncate(3000); }, true},
                      TDamage{"FatLoop",
                              [](QByteArray &b) {
                                // Offset 76 holds the number of the first FAT sector. Its entries
                                // take four bytes each, so the entry for sector 3 is at byte 12.
                                const quint32 fat = HeaderField(b, 76);
                                SetField(b, SectorOffset(fat) + 3 * 4,
                                         3); // sector 3 follows itself
                              },
                              false},
                      TDamage{"ChainEndsEarly",
                              [](QByteArray &b) {
                                // Entry 4 becomes an end-of-chain mark, so the chain stops before
                                // it has supplied the size given in the directory.
                                SetField(b, SectorOffset(HeaderField(b, 76)) + 4 * 4, 0xFFFFFFFE);
                              },
                              false},
                      TDamage{"SectorPastTheEnd",
                              [](QByteArray &b) {
                                // Offset 48 gives the first directory sector. Entries are 128
                                // bytes long and entry 0 is the root, so 1 and 2 are the two
                                // streams in either order; byte 116 of an entry is its start
                                // sector.
                                const quint32 dir = HeaderField(b, 48);
                                for (int e = 1; e < 3; ++e)
                                  SetField(b, SectorOffset(dir) + e * 128 + 116, 1000000);
                              },
                              false},
                      TDamage{"SizeLargerThanTheFile",
                              [](QByteArray &b) {
                                // Byte 120 of an entry is the stream size. Over two billion bytes
                                // are claimed in a file of a few kilobytes, and the reader must
                                // throw instead of going by the claim.
                                const quint32 dir = HeaderField(b, 48);
                                for (int e = 1; e < 3; ++e)
                                  SetField(b, SectorOffset(dir) + e * 128 + 120, 0x7FFFFFFF);
                              },
                              false},
                      TDamage{"DirectoryCycle",
                              [](QByteArray &b) {
                                const quint32 dir = HeaderField(b, 48);
                                // Byte 76 of the root entry names the top of the tree of streams.
                                // That entry is then made its own left sibling through byte 68, so
                                // a walk without a check would never end.
                                const quint32 top = HeaderField(b, SectorOffset(dir) + 76);
                                SetField(b, SectorOffset(dir) + top * 128 + 68, top);
                              },
                              true},
                      TDamage{"DirectoryChainLoop",
                              [](QByteArray &b) {
                                const quint32 dir = HeaderField(b, 48);
                                // The directory sector's own FAT entry now points back to it. The
                                // file is small enough for the first FAT sector to cover it.
                                SetField(b, SectorOffset(HeaderField(b, 76)) + dir * 4, dir);
                              },
                              true},
                      TDamage{"FatSectorPastTheEnd", [](QByteArray &b) { SetField(b, 76, 99999); },
                              true}),
    [](const auto &info) { return std::string(info.param.label); });

} // namespace
