/*
 * Checks scripts that are written compressed into one or more part files and read back into one
 * plain file. TCompressedFileStream starts a new part once the size limit is reached; a part is a
 * nine-byte header followed by a zlib stream of its own. TDecompressor is given the name of the
 * first part, follows the series and returns the name of the output file. The writer must be
 * destroyed before its files are read, which is why it lives in an inner block or a helper.
 */
#include "foundation/core/CompressedFileStream.h"

#include "foundation/core/SafeThread.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

QByteArray FileBytes(const QString &path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

void PutBytes(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  f.open(QIODevice::WriteOnly | QIODevice::Truncate);
  f.write(bytes);
}

// Unpacks one zlib stream with zlib itself, independently of the code under test. On entry len is
// the room available, afterwards the real length; content above 1 MiB would fail the check.
QByteArray Inflate(const QByteArray &z) {
  QByteArray out(1 << 20, '\0');
  uLongf len = uLongf(out.size());
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef *>(out.data()), &len,
                       reinterpret_cast<const Bytef *>(z.constData()), uLong(z.size())),
            Z_OK);
  out.truncate(qsizetype(len));
  return out;
}

// The fixed seed gives the same script in each run. Random values keep it from compressing so well
// that it would fit into a single part.
QByteArray Script(int statements, quint32 seed) {
  QRandomGenerator rng(seed);
  QByteArray s;
  for (int i = 0; i < statements; ++i)
    s += "INSERT INTO t VALUES (" + QByteArray::number(rng.generate()) + ", '" +
         QByteArray::number(rng.generate64(), 36) + "');\n";
  return s;
}

// No output name is given, so the decompressor chooses the file and returns its path; header
// receives what it read from the parts.
QString ReadBack(const QString &first, TCompressedFileHeader &header) {
  TDecompressor d(first, header, QString(), nullptr);
  return d.Run();
}

void WriteParts(const QString &first, const QByteArray &script, qint64 maxSize, int writes) {
  TCompressedFileStream z(clDefault, first, maxSize);
  // Rounded up, so that no more than the requested number of writes results: 10 bytes in 4 writes
  // give a step of 3 and pieces of 3, 3, 3 and 1.
  const qsizetype step = (script.size() + writes - 1) / writes;
  for (qsizetype at = 0; at < script.size(); at += step)
    z.WriteBuffer(script.constData() + at, qMin(step, script.size() - at));
}

} // namespace

TEST(CompressedFileStream, SmallScriptIsOneFileWithHeaderAndZlibStream) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("s.zsql"));
  {
    TCompressedFileStream z(clMax, name, 1000);
    z.WriteBuffer(QByteArray("SELECT 1;\n"));
    // Size counts the bytes put in, ten here, and not the compressed ones.
    EXPECT_EQ(z.Size(), 10);
    EXPECT_THROW(z.Read(nullptr, 1), EStreamError);
  }
  EXPECT_FALSE(QFile::exists(CompressedPartFileName(name, 1)));
  const QByteArray bytes = FileBytes(name);
  ASSERT_GT(bytes.size(), 9);
  EXPECT_EQ(quint8(bytes[0]), 3);
  // The low byte of the limit: 1000 is 0x3E8.
  EXPECT_EQ(quint8(bytes[8]), 0xE8);
  EXPECT_EQ(Inflate(bytes.mid(9)), QByteArray("SELECT 1;\n"));
}

TEST(CompressedFileStream, HeaderKeepsLowByteOfMaximumAtOffsetEight) {
  QTemporaryDir dir;
  const struct {
    // Limits whose low bytes differ: 10485760 is 0xA00000 and ends in 00, while 255 fits into the
    // byte completely.
    qint64 max;
    quint8 low;
  } cases[] = {{10485760, 0x00}, {1000, 0xE8}, {0, 0x00}, {255, 0xFF}};
  for (const auto &c : cases) {
    const QString name = dir.filePath(QStringLiteral("h%1.zsql").arg(c.max));
    { TCompressedFileStream z(clFastest, name, c.max); }
    const QByteArray bytes = FileBytes(name);
    EXPECT_EQ(quint8(bytes[0]), 1);
    EXPECT_EQ(quint8(bytes[8]), c.low) << c.max;
  }
}

TEST(CompressedFileStream, ScriptInManyPartsReadsBackByteIdentical) {
  QTemporaryDir dir;
  const QByteArray script = Script(20000, 1);
  const QString name = dir.filePath(QStringLiteral("big.zsql"));
  WriteParts(name, script, 40000, 60);
  EXPECT_TRUE(QFile::exists(CompressedPartFileName(name, 3)));
  TCompressedFileHeader header;
  int announced = 0;
  TDecompressor d(name, header, dir.filePath(QStringLiteral("out.sql")), nullptr);
  // The callback is always given the name of the first part, whichever part is being read. Calls
  // with position -1 are counted; at least four are expected, because part 3 exists and numbering
  // starts at 0.
  d.OnBlockDecompressed = [&](QObject *, const QString &file, qint64 pos, qint64) {
    EXPECT_EQ(file, name);
    announced += pos == -1;
  };
  const QString out = d.Run();
  EXPECT_EQ(out, dir.filePath(QStringLiteral("out.sql")));
  EXPECT_EQ(FileBytes(out), script);
  EXPECT_GE(announced, 4);
  EXPECT_EQ(header.Name, name);
  // The header returns the whole limit, not merely its low byte.
  EXPECT_EQ(header.Size, 40000);
}

TEST(CompressedFileStream, MaximumZeroStartsAPartAfterEveryWrite) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("name.zsql"));
  {
    TCompressedFileStream z(clDefault, name, 0);
    z.WriteBuffer(QByteArray("one;"));
    z.WriteBuffer(QByteArray("two;"));
    z.WriteBuffer(QByteArray("three;"));
    // With a limit of 0 a write fills its part at once. Three writes fill the first file, ZSQ1 and
    // ZSQ2 and open ZSQ3, which stays empty, so four parts exist in all.
    EXPECT_EQ(z.PartNo(), 4);
  }
  for (int i = 1; i <= 3; ++i)
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("name.ZSQ%1").arg(i))));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("name.ZSQ4"))));
  EXPECT_EQ(Inflate(FileBytes(dir.filePath(QStringLiteral("name.ZSQ3"))).mid(9)), QByteArray());
  TCompressedFileHeader header;
  const QString out = ReadBack(name, header);
  EXPECT_EQ(FileBytes(out), QByteArray("one;two;three;"));
  QFile::remove(out);
}

TEST(CompressedFileStream, MissingOrDamagedPartIsAnError) {
  QTemporaryDir dir;
  const QByteArray script = Script(8000, 2);
  const struct {
    const char *what;
    std::function<void(const QString &)> damage;
  } cases[] = {
      {"gap", [](const QString &n) { QFile::remove(CompressedPartFileName(n, 1)); }},
      {"last part missing",
       [](const QString &n) {
         // Finds the highest existing part number by trying names upwards.
         int last = 0;
         while (QFile::exists(CompressedPartFileName(n, last + 1)))
           ++last;
         QFile::remove(CompressedPartFileName(n, last));
         if (QFile(CompressedPartFileName(n, last - 1)).size() < 100) // an empty final part
           QFile::remove(CompressedPartFileName(n, last - 1));
       }},
      {"damaged",
       [](const QString &n) {
         const QString p = CompressedPartFileName(n, 1);
         QByteArray b = FileBytes(p);
         // Offsets 30 to 59 lie behind the nine header bytes, so the compressed data is hit and
         // the header stays readable.
         for (int i = 30; i < 60; ++i)
           b[i] = char(~b[i]);
         PutBytes(p, b);
       }},
      {"cut off",
       [](const QString &n) {
         const QString p = CompressedPartFileName(n, 1);
         // 200 bytes keep the header but end the zlib stream too early.
         PutBytes(p, FileBytes(p).left(200));
       }},
  };
  int k = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has its own file name, so parts left by one cannot fill a gap in another.
    const QString name = dir.filePath(QStringLiteral("d%1.zsql").arg(k++));
    WriteParts(name, script, 20000, 40);
    // A part behind part 1 must exist, or removing part 1 would not leave a gap.
    ASSERT_TRUE(QFile::exists(CompressedPartFileName(name, 2)));
    c.damage(name);
    TCompressedFileHeader header;
    EXPECT_THROW(ReadBack(name, header), ECompressedFileError);
  }
  TCompressedFileHeader header;
  // A missing first file is reported as a failure to open, unlike a fault inside the series.
  EXPECT_THROW(ReadBack(dir.filePath(QStringLiteral("none.zsql")), header), EFOpenError);
}

TEST(CompressedFileStream, OlderPartsWithoutFullSizeStillRead) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("old.zsql"));
  const QByteArray script = Script(3000, 3);
  WriteParts(name, script, 10000, 20);
  for (int i = 0; QFile::exists(CompressedPartFileName(name, i)); ++i) {
    QByteArray b = FileBytes(CompressedPartFileName(name, i));
    // Clears bytes 1 to 7 and keeps the level in byte 0 and the low byte of the limit in byte 8.
    // The size then reads as 10000 & 0xFF = 16, and the parts must still be joined completely.
    for (int k = 1; k < 8; ++k)
      b[k] = 0;
    PutBytes(CompressedPartFileName(name, i), b);
  }
  // A header-only part is skipped.
  PutBytes(dir.filePath(QStringLiteral("solo.zsql")), QByteArray(9, '\0'));
  TCompressedFileHeader header;
  EXPECT_EQ(FileBytes(ReadBack(name, header)), script);
  EXPECT_EQ(header.Size, 10000 & 0xFF);
  EXPECT_EQ(FileBytes(ReadBack(dir.filePath(QStringLiteral("solo.zsql")), header)), QByteArray());
  // Five bytes are less than a header, which is a read error, whereas a complete header without
  // data gives an empty script.
  PutBytes(dir.filePath(QStringLiteral("short.zsql")), QByteArray(5, '\0'));
  EXPECT_THROW(ReadBack(dir.filePath(QStringLiteral("short.zsql")), header), EReadError);
}

TEST(CompressedFileStream, ConvertsTextToTheScriptCharacterSet) {
  QTemporaryDir dir;
  // Writes UTF-16 text with conversion switched on. Both settings come before the first write, the
  // length is in bytes, and the 1 MiB limit keeps the result in one part.
  auto write = [&](const QString &file, TCharsetType cs, const QString &text) {
    TCompressedFileStream z(clDefault, file, 1 << 20);
    z.SetUseCharsetConversion(true);
    z.SetFileCharsetType(cs);
    z.WriteBuffer(text.constData(), text.size() * 2);
  };
  const QString body = QString::fromUtf16(u"SELECT '\u041f\u0440\u0438' -- \U0001F600");
  const QString a = dir.filePath(QStringLiteral("a.zsql"));
  write(a, ctUtf8, QChar(0xFEFF) + body);
  // A mark at the start of the text becomes the UTF-8 mark; the next case has none, and none is
  // added.
  EXPECT_EQ(Inflate(FileBytes(a).mid(9)), QByteArray("\xEF\xBB\xBF") + body.toUtf8());
  const QString b = dir.filePath(QStringLiteral("b.zsql"));
  write(b, ctUtf8, body);
  EXPECT_EQ(Inflate(FileBytes(b).mid(9)), body.toUtf8());
  const QString c = dir.filePath(QStringLiteral("c.zsql"));
  write(c, ctCp1251, body);
  EXPECT_EQ(Inflate(FileBytes(c).mid(9)), UnicodeToEncoding(body, ctCp1251));
}

TEST(CompressedFileStream, StopsWhenTheLoadingThreadEnds) {
  QTemporaryDir dir;
  const QString name = dir.filePath(QStringLiteral("t.zsql"));
  WriteParts(name, Script(5000, 4), 5000, 30);
  class TIdle : public TSafeThread {
  protected:
    void Execute() override {}
  } thread;
  thread.Terminate();
  TCompressedFileHeader header;
  // The thread does no work and only carries the request to end, already made before Run begins.
  TDecompressor d(name, header, QString(), &thread);
  const QString out = d.Run();
  // Run returns without raising and leaves at most a small beginning: 5000 statements of over 22
  // bytes each would exceed 110000 bytes.
  EXPECT_LT(FileBytes(out).size(), 1024 * 2);
  QFile::remove(out);
}
