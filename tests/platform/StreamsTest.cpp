/*
 * Checks the stream classes over memory, files, raw descriptors and text. Reads and writes share
 * one position per stream, so most tests write, seek and then read back, and the expected numbers
 * follow from where the previous call left that position. ReadBuffer and CopyFrom with a count
 * demand every byte and raise an error otherwise, while Read and ReadBytes may return less. File
 * tests work in a temporary folder that goes away with its object.
 */
#include "platform/rtl/Streams.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

TEST(MemoryStream, WritesReadsAndSeeksFromEachOrigin) {
  TMemoryStream s;
  s.WriteBuffer(QByteArray("hello world"));
  EXPECT_EQ(s.Size(), 11);
  EXPECT_EQ(s.Position(), 11);
  // 11 - 5 = 6, where "world" begins; reading its five bytes brings the position back to 11.
  EXPECT_EQ(s.Seek(-5, soEnd), 6);
  EXPECT_EQ(s.ReadBytes(5), QByteArray("world"));
  EXPECT_EQ(s.Seek(0, soBeginning), 0);
  EXPECT_EQ(s.Seek(6, soCurrent), 6);
  // Writing six bytes at position 6 overwrites the five of "world" and grows the stream from 11 to
  // 12.
  s.WriteBuffer(QByteArray("WORLD!"));
  EXPECT_EQ(s.Bytes(), QByteArray("hello WORLD!"));
  EXPECT_THROW(s.Seek(-1, soBeginning), EStreamError);
  EXPECT_EQ(s.Position(), 12); // a refused seek leaves the position alone
}

TEST(MemoryStream, WriteAfterSeekPastEndFillsGapWithZeros) {
  TMemoryStream s;
  s.WriteBuffer(QByteArray("ab"));
  s.Seek(5, soBeginning);
  s.WriteBuffer(QByteArray("z"));
  // The length is given because a QByteArray built from a plain literal would end at the first
  // zero byte.
  EXPECT_EQ(s.Bytes(), QByteArray("ab\0\0\0z", 6));
}

TEST(MemoryStream, ReadBufferPastEndRaisesReadError) {
  TBytesStream s(QByteArray("abc"));
  char buf[4];
  EXPECT_THROW(s.ReadBuffer(buf, 4), EReadError);
  // Set explicitly, so the next read does not depend on where the failed one left the position.
  s.SetPosition(0);
  s.ReadBuffer(buf, 3);
  EXPECT_EQ(QByteArray(buf, 3), QByteArray("abc"));
  // At the end, Read reports 0 bytes instead of raising as ReadBuffer does.
  EXPECT_EQ(s.Read(buf, 1), 0);
}

TEST(MemoryStream, SetSizeGrowsWithZerosAndShrinksPosition) {
  TMemoryStream s;
  s.WriteBuffer(QByteArray("abcdef"));
  // The position stood at 6, beyond the new end, and is pulled back to 3.
  s.SetSize(3);
  EXPECT_EQ(s.Position(), 3);
  EXPECT_EQ(s.Bytes(), QByteArray("abc"));
  s.SetSize(5);
  EXPECT_EQ(s.Bytes(), QByteArray("abc\0\0", 5));
  s.Clear();
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Memory(), nullptr);
}

TEST(MemoryStream, LargeWritesKeepEveryByte) {
  TMemoryStream s;
  QByteArray expected;
  for (int i = 0; i < 5000; ++i) {
    const QByteArray piece = QByteArray::number(i) + ',';
    expected += piece;
    s.WriteBuffer(piece);
  }
  EXPECT_EQ(s.Bytes(), expected);
}

TEST(FileStream, SaveAndLoadRoundTripBinaryData) {
  QTemporaryDir dir;
  // The space and the non-ASCII letter also test how the path is passed on.
  const QString path = dir.filePath(QStringLiteral("daten ü.bin"));
  QByteArray data;
  // 7 and 256 share no factor, so the low bytes run through all 256 values, zeros and line ends
  // included.
  for (int i = 0; i < 200000; ++i)
    data.append(char(i * 7));
  TBytesStream out(data);
  out.SaveToFile(path);
  TMemoryStream in;
  in.LoadFromFile(path);
  EXPECT_EQ(in.Bytes(), data);
  EXPECT_EQ(in.Position(), 0);
}

TEST(FileStream, OpenModesControlAccess) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("f.txt"));
  {
    // Each block closes its stream before the next one opens the same file in another mode.
    TFileStream f(path, fmCreate);
    f.WriteBuffer(QByteArray("0123456789"));
  }
  {
    TFileStream f(path, fmOpenRead | fmShareDenyNone);
    EXPECT_EQ(f.Size(), 10);
    EXPECT_THROW(f.WriteBuffer(QByteArray("x")), EWriteError);
    f.Seek(-3, soEnd);
    // ReadAll starts at the current position, 10 - 3 = 7, not at the beginning.
    EXPECT_EQ(f.ReadAll(), QByteArray("789"));
  }
  {
    TFileStream f(path, fmOpenReadWrite);
    f.Seek(2, soBeginning);
    f.WriteBuffer(QByteArray("AB"));
    // "01AB456789" is cut to "01AB45"; the next block appends "!" to that.
    f.SetSize(6);
    f.FlushToDisk();
  }
  {
    TFileStream f(path, fmOpenWrite);
    f.Seek(0, soEnd);
    f.WriteBuffer(QByteArray("!"));
    char c;
    EXPECT_EQ(f.Read(&c, 1), 0);
  }
  TMemoryStream m;
  m.LoadFromFile(path);
  EXPECT_EQ(m.Bytes(), QByteArray("01AB45!"));
  {
    TFileStream f(path, fmCreate); // truncates
    EXPECT_EQ(f.Size(), 0);
  }
}

TEST(FileStream, FailuresNameTheFileAndTheReason) {
  QTemporaryDir dir;
  const QString missing = dir.filePath(QStringLiteral("missing.txt"));
  try {
    TFileStream f(missing, fmOpenRead);
    FAIL() << "opened a missing file";
  } catch (const EFOpenError &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot open file \"%1\". ").arg(missing)))
        << e.Message().toStdString();
    // Only the presence of a reason after the fixed part is checked, as its wording depends on the
    // system.
    EXPECT_GT(e.Message().size(), QStringLiteral("Cannot open file \"%1\". ").arg(missing).size());
  }
  const QString badDir = dir.filePath(QStringLiteral("no/such/dir/x.txt"));
  EXPECT_THROW(TFileStream(badDir, fmCreate), EFCreateError);
  EXPECT_THROW(TFileStream(dir.path(), fmOpenRead), EFOpenError); // a folder is no file
  TMemoryStream m;
  EXPECT_THROW(m.LoadFromFile(missing), EFOpenError);
}

TEST(HandleStream, WorksOnDescriptorWithoutClosingIt) {
  QTemporaryDir dir;
  const QByteArray path = dir.filePath(QStringLiteral("h.bin")).toLocal8Bit();
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  {
    THandleStream h(fd);
    h.WriteBuffer(QByteArray("abc"));
    EXPECT_EQ(h.Size(), 3);
    h.SetPosition(1);
    // Ten bytes are asked for but two remain after position 1, and the short result is no error.
    EXPECT_EQ(h.ReadBytes(10), QByteArray("bc"));
  }
  // On a closed descriptor lseek would return -1. The 3 also shows that the stream moves the
  // descriptor's own offset.
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 3); // still open
  ::close(fd);
}

TEST(Stream, CopyFromCopiesWholeSourceOrCount) {
  QByteArray data;
  for (int i = 0; i < 150000; ++i)
    data.append(char('a' + i % 26));
  TBytesStream src(data);
  src.SetPosition(1000);
  TMemoryStream dst;
  EXPECT_EQ(dst.CopyFrom(&src, 0), data.size()); // 0 = all, from the start
  EXPECT_EQ(dst.Bytes(), data);

  src.SetPosition(10);
  TMemoryStream part;
  EXPECT_EQ(part.CopyFrom(&src, 5), 5);
  EXPECT_EQ(part.Bytes(), data.mid(10, 5));

  src.SetPosition(data.size() - 2);
  TMemoryStream tooMuch;
  // Two bytes are left and five were asked for; an explicit count must be met in full.
  EXPECT_THROW(tooMuch.CopyFrom(&src, 5), EReadError);
}

TEST(StringStream, HoldsTextAsUtf8) {
  TStringStream s(QStringLiteral("Grüße 😀"));
  // The size counts UTF-8 bytes: 12 here, against 8 UTF-16 units in the QString.
  EXPECT_EQ(s.Size(), QStringLiteral("Grüße 😀").toUtf8().size());
  // WriteString writes at the position, so the seek makes it append.
  s.Seek(0, soEnd);
  s.WriteString(QStringLiteral("!"));
  EXPECT_EQ(s.DataString(), QStringLiteral("Grüße 😀!"));
}
