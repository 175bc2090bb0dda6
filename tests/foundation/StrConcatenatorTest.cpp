/*
 * Pins down how the text builder grows, cuts, hashes and measures its text, and how a stream reads
 * memory that somebody else owns. The builder tests compare against fixed results or a QString
 * built alongside. The stream tests share one mutex between owner and stream: the owner holds it
 * while it changes the memory and calls InitBuffer again, and reads wait until it is released.
 */
#include "foundation/core/StrConcatenator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(StrConcatenator, CapacityIsPowerOfTwoAndDoubles) {
  EXPECT_EQ(TStrConcatenator(300).Capacity(), 512);
  EXPECT_EQ(TStrConcatenator(256).Capacity(), 256);
  TStrConcatenator c;
  EXPECT_EQ(c.Capacity(), 256);
  // These 256 characters fill the initial capacity exactly; only the next one makes it double.
  for (int i = 0; i < 256; ++i)
    c.Add(QChar('a' + i % 26));
  EXPECT_EQ(c.Capacity(), 256);
  c.Add(QChar('!'));
  EXPECT_EQ(c.Capacity(), 512);
  EXPECT_EQ(c.Length(), 257);
  // 257 + 5000 = 5257 characters, so 512 doubles four times to 8192 within a single Add.
  c.Add(QString(5000, QChar('x')));
  EXPECT_EQ(c.Capacity(), 8192);
  EXPECT_EQ(c.GetString().size(), 5257);
  EXPECT_EQ(c.GetLastChar(), QChar('x'));
  c.Clear();
  EXPECT_EQ(c.Capacity(), 256);
  EXPECT_EQ(c.Length(), 0);
}

TEST(StrConcatenator, KeepsEveryAppendedCharacter) {
  // A tiny initial capacity makes the loop pass through many reallocations.
  TStrConcatenator c(1);
  QString expected;
  for (int i = 0; i < 10000; ++i) {
    // The emoji is a surrogate pair, so the character-wise branch splits it over two Add calls and
    // must still keep both halves.
    const QString piece = QString::number(i) + QString::fromUtf16(u"\u00e9\U0001F600");
    if (i % 3 == 0) {
      for (QChar ch : piece)
        c.Add(ch);
    } else if (i % 3 == 1) {
      c.Add(piece);
    } else {
      c.Add(piece.constData(), int(piece.size()));
    }
    expected += piece;
  }
  EXPECT_EQ(c.GetString(), expected);
}

TEST(StrConcatenator, NegativeLengthIsRangeError) {
  TStrConcatenator c;
  c.Add(QStringLiteral("abc"));
  try {
    c.SetLength(-1);
    FAIL();
  } catch (const ERangeError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Parameter Value cannot be a negative value"));
  }
  // The error has to come before any change, so the text is still whole.
  EXPECT_EQ(c.GetString(), QStringLiteral("abc"));
  c.SetLength(2);
  EXPECT_EQ(c.GetString(), QStringLiteral("ab"));
}

TEST(StrConcatenator, PartsOfTheText) {
  TStrConcatenator c;
  EXPECT_EQ(c.GetFirstChar(), QChar(0));
  EXPECT_EQ(c.GetLastChar(), QChar(0));
  EXPECT_EQ(c.Copy(1, 1), QString());
  c.Add(QStringLiteral("abcdef"));
  // Copy counts from 1 and clips at the end: from 4 with count 100 gives "def", while 7 is one
  // past the last character and gives nothing.
  const struct {
    int index, count;
    const char *result;
  } copies[] = {{4, 100, "def"},  {7, 1, ""},   {1, 0, ""},
                {1, 6, "abcdef"}, {2, 2, "bc"}, {6, 1, "f"}};
  for (const auto &k : copies)
    EXPECT_EQ(c.Copy(k.index, k.count), QLatin1String(k.result)) << k.index << "," << k.count;

  TStrConcatenator s;
  s.Add(QStringLiteral("  select"));
  // With true, blanks at the edge are skipped before counting; with false they count as
  // characters.
  EXPECT_EQ(s.GetLeftStr(3, true), QStringLiteral("sel"));
  EXPECT_EQ(s.GetLeftStr(3, false), QStringLiteral("  s"));
  EXPECT_EQ(s.GetLeftStr(100, true), QStringLiteral("select"));
  EXPECT_EQ(s.GetLeftStr(0, true), QString());
  TStrConcatenator e;
  e.Add(QStringLiteral("end;\r\n "));
  EXPECT_EQ(e.GetRightStr(2, true), QStringLiteral("d;"));
  EXPECT_EQ(e.GetRightStr(2, false), QStringLiteral("\n "));
  EXPECT_EQ(e.GetRightStr(50, true), QStringLiteral("end;"));
  TStrConcatenator blanks;
  blanks.Add(QStringLiteral("   "));
  EXPECT_EQ(blanks.GetLeftStr(2, true), QString());
  EXPECT_EQ(blanks.GetRightStr(2, true), QString());
}

TEST(StrConcatenator, LeftHashIsCaseInsensitiveAndCached) {
  EXPECT_EQ(HashStringCI(u"select"), 5830u);
  EXPECT_EQ(HashStringCI(u"SeLeCt"), 5830u);
  EXPECT_EQ(HashStringCI(u""), 0u);
  TStrConcatenator c;
  c.Add(QStringLiteral("SELECT 1"));
  EXPECT_EQ(c.GetLeftStrHash(6, false), 5830u);
  c.Add(QStringLiteral(" FROM t")); // growing text keeps a full left part
  EXPECT_EQ(c.GetLeftStrHash(6, false), 5830u);
  c.Clear();
  c.Add(QStringLiteral("  upd"));
  // Only three of the six wanted characters exist. A cached hash of "upd" would be returned again
  // after "ate" completes the word.
  EXPECT_EQ(c.GetLeftStrHash(6, true), HashStringCI(u"upd")); // short: not cached
  c.Add(QStringLiteral("ate"));
  EXPECT_EQ(c.GetLeftStrHash(6, true), HashStringCI(u"update"));
}

TEST(StrConcatenator, CharsetLengthCountsEncodedBytes) {
  TStrConcatenator c;
  c.Add(QString::fromUtf16(u"a\u00e9\U0001F600"));
  // UTF-8 takes 1, 2 and 4 bytes; Latin-1 counts one byte for each of the three characters; UTF-16
  // has four units of two bytes.
  EXPECT_EQ(c.GetCharsetLength(ctUtf8), 1 + 2 + 4);
  EXPECT_EQ(c.GetCharsetLength(ctLatin1), 3);
  EXPECT_EQ(c.GetCharsetLength(ctUnicode), 8);
}

TEST(BufferStream, ReadsOwnersMemoryAndNeverWrites) {
  QByteArray owner("0123456789");
  QRecursiveMutex cs;
  TBufferStream s(&cs);
  s.InitBuffer(owner.constData(), owner.size());
  EXPECT_EQ(s.Size(), 10);
  char buf[4] = {};
  EXPECT_EQ(s.ReadSafe(buf, 6, 4), 4);
  EXPECT_EQ(QByteArray(buf, 4), QByteArray("6789"));
  // A write reports 0 bytes instead of raising, and the owner's memory stays as it was.
  EXPECT_EQ(s.Write("xx", 2), 0);
  EXPECT_EQ(s.WriteSafe("xx", 0, 2), 0);
  EXPECT_EQ(owner, QByteArray("0123456789"));
  s.InitBuffer(nullptr, 0);
  EXPECT_EQ(s.Size(), 0);
  EXPECT_EQ(s.Read(buf, 4), 0);
}

TEST(BufferStream, ReadsWaitForTheOwnersLock) {
  QByteArray owner(1000, 'a');
  QRecursiveMutex cs;
  TBufferStream s(&cs);
  s.InitBuffer(owner.constData(), owner.size());
  std::atomic<bool> readDone{false};
  // Locked before the thread starts, so the reader cannot get through early.
  cs.lock();
  std::thread reader([&] {
    char buf[10];
    s.ReadSafe(buf, 0, 10);
    readDone = true;
  });
  // The pause only gives the reader time to reach the lock; a slow start cannot make the test
  // fail.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(readDone.load());
  owner.fill('b');
  // The mutex is recursive, so this thread may call into the stream while it already holds the
  // lock.
  s.InitBuffer(owner.constData(), owner.size());
  cs.unlock();
  reader.join();
  EXPECT_TRUE(readDone.load());
}
