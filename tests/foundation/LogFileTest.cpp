/*
 * Writes through TLogFile into temporary files and compares the bytes on disk, mostly while the
 * log is still open, so text has to reach the file without a close. The log is UTF-16 without a
 * byte order mark, two bytes per code unit, and Utf16 builds the expected bytes the same way. Most
 * tests set a maximum of 0, which means no limit; the others check that cutting drops the oldest
 * text and keeps the newest. The rest cover opening, write errors and flushing.
 */
#include "foundation/core/LogFile.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Utf16(const QString &s) {
  // Takes the code units in the machine's own byte order and copies them, so the result outlives a
  // temporary argument. The terminating zero is not included.
  return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

QByteArray FileBytes(const QString &path) {
  QFile f(path);
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// Whether the UTF-16 text of a file starts on a whole character and holds no
// half of a pair on its own.
bool WholeCharacters(const QByteArray &bytes) {
  // The division drops an odd last byte, which the size check at the end then reports.
  const QString text =
      QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
  for (qsizetype i = 0; i < text.size(); ++i) {
    // A high half followed by a low half is one character and both are stepped over. A surrogate
    // reached in any other way has lost its partner, such as a low half at the very start after a
    // bad cut.
    if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
      ++i;
    else if (text.at(i).isSurrogate())
      return false;
  }
  return bytes.size() % 2 == 0;
}

} // namespace

TEST(LogFile, MaximumRoundsUpAndSetsDecreaseSize) {
  QTemporaryDir dir;
  TLogFile log(dir.filePath(QStringLiteral("m.log")), 0);
  // The maximum goes up to the next multiple of 1024 and the decrease size is 1/64 of it, but at
  // least 128. For 64000 that gives 63 * 1024 = 64512 and 64512 / 64 = 1008; for 1000 it gives
  // 1024, where 16 is raised to 128. Zero and negative values turn the limit off.
  const struct {
    int set, max, decrease;
  } cases[] = {{1000, 1024, 128}, {8192, 8192, 128}, {64000, 64512, 1008},     {0, 0, 0},
               {-5, 0, 0},        {1, 1024, 128},    {1048576, 1048576, 16384}};
  for (const auto &c : cases) {
    log.SetMaxSize(c.set);
    EXPECT_EQ(log.MaxSize(), c.max) << c.set;
    EXPECT_EQ(log.DecreaseSize(), c.decrease) << c.set;
  }
}

TEST(LogFile, WritesUtf16LinesWithCrLfAndAppendsToExistingFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("a.log"));
  {
    TLogFile log(path, 0);
    EXPECT_TRUE(QFile::exists(path));
    log.WriteLine(QString());
    EXPECT_EQ(FileBytes(path), Utf16(QStringLiteral("\r\n")));
    log.WriteLine(QString::fromUtf16(u"SELECT '\u00e9\U0001F600'"));
    // No line break follows, so the text of the reopened log must continue on the same line as
    // "part end". Writing an empty string adds nothing, unlike WriteLine, which still adds the
    // break.
    log.Write(QStringLiteral("part"));
    log.Write(QString());
  }
  {
    TLogFile again(path, 0);
    again.WriteLine(QStringLiteral(" end"));
  }
  EXPECT_EQ(FileBytes(path),
            Utf16(QString::fromUtf16(u"\r\nSELECT '\u00e9\U0001F600'\r\npart end\r\n")));
}

TEST(LogFile, EveryLineBreakOfALineIsCrLf) {
  // \r\n is one break, but \n\r is two, so a\n\rb gets an empty line in between. A break at the
  // end of the text is kept and WriteLine adds its own after it.
  const struct {
    const char16_t *text, *written;
  } cases[] = {{u"SELECT 1,\n  2\nFROM dual", u"SELECT 1,\r\n  2\r\nFROM dual\r\n"},
               {u"a\r\nb", u"a\r\nb\r\n"},
               {u"a\rb", u"a\r\nb\r\n"},
               {u"a\n\nb\n", u"a\r\n\r\nb\r\n\r\n"},
               {u"a\n\rb", u"a\r\n\r\nb\r\n"},
               {u"\n", u"\r\n\r\n"},
               {u"", u"\r\n"}};
  QTemporaryDir dir;
  int n = 0;
  for (const auto &c : cases) {
    // A log appends to an existing file, so each case needs a file of its own.
    const QString path = dir.filePath(QStringLiteral("e%1.log").arg(n++));
    TLogFile log(path, 0);
    log.WriteLine(QString::fromUtf16(c.text));
    EXPECT_EQ(FileBytes(path), Utf16(QString::fromUtf16(c.written)))
        << QString::fromUtf16(c.text).toStdString();
  }
}

TEST(LogFile, NeverExceedsMaximumAndKeepsNewestLines) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("cap.log"));
  // 1000 becomes 1024 with a decrease size of 128. The 300 lines take 36 to 40 bytes each, well
  // over 11000 together, so cuts are certain to happen.
  TLogFile log(path, 1000);
  QString all;
  bool cut = false;
  for (int i = 0; i < 300; ++i) {
    const qint64 before = log.FileSize();
    const QString line = QStringLiteral("statement %1 done").arg(i);
    log.WriteLine(line);
    all += line + QStringLiteral("\r\n");
    const QByteArray bytes = FileBytes(path);
    ASSERT_LE(bytes.size(), 1024);
    ASSERT_TRUE(Utf16(all).endsWith(bytes)); // the newest part of everything written
    // Appending alone can only make the file grow, so a smaller file means this write made a cut.
    // Taking off the new line with its break, two bytes per unit, leaves what the cut kept: at
    // most 1024 - 128 = 896.
    if (bytes.size() < before) {
      cut = true;
      // Cut to at most maximum - decrease size before the new line went in.
      EXPECT_LE(bytes.size() - (line.size() + 2) * 2, 896);
    }
  }
  EXPECT_TRUE(cut);
  EXPECT_TRUE(FileBytes(path).endsWith(Utf16(QStringLiteral("statement 299 done\r\n"))));
}

TEST(LogFile, LongLinesStillRespectTheMaximum) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("long.log"));
  TLogFile log(path, 1024);
  log.WriteLine(QStringLiteral("short"));
  // With its digit and line break each line takes 606 bytes. Cutting to 896 would leave 896 + 606
  // = 1502, over the limit, so the log has to cut further to make room.
  const QString longLine(300, QChar('x')); // 600 bytes, more than the decrease size
  for (int i = 0; i < 5; ++i) {
    log.WriteLine(longLine + QString::number(i));
    EXPECT_LE(FileBytes(path).size(), 1024);
  }
  EXPECT_TRUE(FileBytes(path).endsWith(Utf16(longLine + QStringLiteral("4\r\n"))));
  // One line of 2003 units, or 4006 bytes, cannot fit even in an empty file, so only its end is
  // kept.
  const QString huge(2000, QChar('h'));
  log.WriteLine(huge + QStringLiteral("!"));
  const QByteArray bytes = FileBytes(path);
  EXPECT_LE(bytes.size(), 1024);
  EXPECT_TRUE(bytes.endsWith(Utf16(QStringLiteral("hhh!\r\n"))));
}

TEST(LogFile, CutsNeverSplitAPair) {
  const QString pairs = QString::fromUtf16(u"\U0001F600\U00010348").repeated(150); // 1200 bytes
  QTemporaryDir dir;
  for (int lead = 0; lead < 4; ++lead) {
    SCOPED_TRACE(lead);
    const QString path = dir.filePath(QStringLiteral("p%1.log").arg(lead));
    TLogFile log(path, 1024);
    // A text longer than the maximum keeps its newest whole characters.
    log.Write(QString(lead, QChar('x')) + pairs);
    EXPECT_TRUE(WholeCharacters(FileBytes(path)));
    EXPECT_TRUE(FileBytes(path).endsWith(Utf16(pairs.right(8))));
    // Cuts of the file at every offset keep whole characters too.
    for (int i = 0; i < 40; ++i) {
      // The y runs change length from line to line to shift the pairs to odd and even offsets. The
      // length given to left is even, so the input itself holds no half pair.
      log.WriteLine(QString(lead + i % 3, QChar('y')) + pairs.left(2 * (i % 7 + 1)));
      ASSERT_TRUE(WholeCharacters(FileBytes(path))) << i;
    }
  }
}

TEST(LogFile, LoweringMaximumCutsAtOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("low.log"));
  TLogFile log(path, 0);
  for (int i = 0; i < 200; ++i)
    log.WriteLine(QStringLiteral("line %1").arg(i));
  EXPECT_GT(FileBytes(path).size(), 2048);
  // The file holds 3780 bytes here. The cut must happen inside this call, as nothing is written
  // afterwards, and it goes down by the decrease size as well.
  log.SetMaxSize(2048);
  EXPECT_LE(FileBytes(path).size(), 2048 - 128);
  EXPECT_TRUE(FileBytes(path).endsWith(Utf16(QStringLiteral("line 199\r\n"))));
}

TEST(LogFile, ClearLogKeepsFileOpenForAppending) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("c.log"));
  TLogFile log(path, 0);
  log.WriteLine(QStringLiteral("old"));
  log.ClearLog();
  EXPECT_EQ(FileBytes(path).size(), 0);
  // The same object goes on writing, and its text must start at offset 0 rather than at the old
  // end.
  log.WriteLine(QStringLiteral("new"));
  EXPECT_EQ(FileBytes(path), Utf16(QStringLiteral("new\r\n")));
}

TEST(LogFile, OneWriterAtATimeAndBadNamesRaise) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("w.log"));
  TLogFile first(path, 0);
  EXPECT_THROW(TLogFile(path, 0), EFOpenError);
  EXPECT_THROW(TLogFile(dir.filePath(QStringLiteral("no/dir/x.log")), 0), EFCreateError);
  // Changing the name closes the old file, which lets another log open it.
  first.SetFileName(dir.filePath(QStringLiteral("other.log")));
  TLogFile second(path, 0); // released by the first
  second.WriteLine(QStringLiteral("ok"));
  EXPECT_EQ(FileBytes(path), Utf16(QStringLiteral("ok\r\n")));
}

TEST(LogFile, WriteFailuresAreSilentUnlessAsked) {
  // On Linux this device opens normally but fails each write as if the disk were full.
  TLogFile log(QStringLiteral("/dev/full"), 0);
  ASSERT_TRUE(log.IsOpen());
  EXPECT_NO_THROW(log.WriteLine(QStringLiteral("lost quietly")));
  log.SetSilentExceptions(false);
  EXPECT_THROW(log.WriteLine(QStringLiteral("reported")), EWriteError);
}

TEST(LogFile, FlusherFlushesAfterWrites) {
  QTemporaryDir dir;
  TLogFile log(dir.filePath(QStringLiteral("f.log")), 0);
  for (int i = 0; i < 1000; ++i)
    log.WriteLine(QStringLiteral("burst %1").arg(i));
  QDeadlineTimer deadline(10000);
  // The count may still be 0 when the last write returns, so poll for up to ten seconds. One flush
  // may serve many writes, hence only at least one is asked for.
  while (log.LogFileThread()->FlushCount() == 0 && !deadline.hasExpired())
    QThread::msleep(5);
  EXPECT_GE(log.LogFileThread()->FlushCount(), 1);
  EXPECT_TRUE(log.LogFileThread()->ExceptionMessage().isEmpty());
}
