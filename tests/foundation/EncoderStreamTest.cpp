/*
 * Checks that a decoding stream yields the same UTF-16 text however it is read: whole, in chunks,
 * at random positions, or from a source that its owner moves meanwhile. Generators with fixed
 * seeds make repeatable texts, which are encoded, read back and compared with slices of the
 * original string. Positions and counts of the stream are in UTF-16 units while its source is
 * counted in bytes, and many cases turn on that difference. Later tests cover the free conversion
 * functions, charset detection, and the agreement of the stream with the string functions for each
 * charset tried. The system ANSI code page is state shared by the whole process, so the test that
 * changes it sets 1252 at its end.
 */
#include "foundation/core/EncoderStream.h"

#include "foundation/core/StrConcatenator.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A text of mixed character lengths: ASCII, Latin, Cyrillic, CJK and
// characters beyond the Basic Multilingual Plane (two code units each).
QString MixedText(qint64 units, quint32 seed, bool withPairs = true) {
  QRandomGenerator rng(seed);
  // The order matters: the first four pieces hold no surrogate pairs, and withPairs false draws
  // from those alone.
  static const char16_t *const pieces[] = {u"SELECT * FROM t;\r\n", u"\u00e9\u00fc",
                                           u"\u0416\u044f",         u"\u4e2d\u6587",
                                           u"\U0001F600",           u"\U00010348x"};
  QString text;
  text.reserve(units + 16);
  // Pieces are added whole, so the text never ends in half a pair but may overshoot: the longest
  // piece has 18 units, so by up to 17. Compare with text.size() and not with the requested units.
  while (text.size() < units) {
    const int k = int(rng.bounded(withPairs ? 6u : 4u));
    text += QString::fromUtf16(pieces[k]);
  }
  return text;
}

QString CyrillicText(qint64 units, quint32 seed) {
  QRandomGenerator rng(seed);
  QString text;
  text.reserve(units);
  while (text.size() < units) {
    const int r = int(rng.bounded(40u));
    // Of 40 draws, 0 to 31 give the letters U+0430 to U+044F, 32 to 37 a space, 38 and 39 a line
    // feed. Each is one unit, so the length is exactly units.
    text += r < 32 ? QChar(0x0430 + r) : (r < 38 ? QChar(' ') : QChar('\n'));
  }
  return text;
}

QString ReadAllChars(TEncoderStream &s, qint64 chunk) {
  QString result;
  QString part;
  // Starts at the stream's current position, not at its beginning, and stops at the first read
  // that gives nothing.
  while (s.ReadString(chunk, part) > 0)
    result += part;
  return result;
}

QByteArray Utf16Bytes(const QString &t, bool bigEndian) {
  // Copies the string's memory, which is UTF-16LE on a little-endian host; the swap below then
  // makes it big endian. No byte order mark is added.
  QByteArray b(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
  if (bigEndian)
    for (qsizetype i = 0; i + 1 < b.size(); i += 2)
      std::swap(b[i], b[i + 1]);
  return b;
}

} // namespace

TEST(EncoderStream, RandomAccessMatchesFullDecodeInLargeFiles) {
  const QString text = MixedText(3 * 1024 * 1024, 7);
  // Three cases start with a byte order mark, which must not appear in the text or its size. The
  // last one names no charset, so its mark has to decide.
  const struct {
    TCharsetType charset;
    QByteArray bytes;
  } cases[] = {
      {ctUtf8, text.toUtf8()},
      {ctUtf8, QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
      {ctGB18030, UnicodeToEncoding(text, ctGB18030, true)},
      {ctUnicode, QByteArray("\xFF\xFE") + Utf16Bytes(text, false)},
      {ctUndefined, QByteArray("\xFE\xFF") + Utf16Bytes(text, true)},
  };
  QTemporaryDir dir;
  int fileNo = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(GetEncodingName(c.charset).toStdString() + " case " + std::to_string(fileNo));
    const QString path = dir.filePath(QString::number(fileNo++));
    TBytesStream(c.bytes).SaveToFile(path);
    auto s = TEncoderStream::CreateFromFile(path, c.charset);
    EXPECT_EQ(s->Size(), text.size());
    QString full;
    // A count of 0 reads to the end.
    EXPECT_EQ(s->ReadString(0, 0, full), text.size());
    // Compared as a bool, because EXPECT_EQ would print both texts of over three million units on
    // a mismatch.
    ASSERT_TRUE(full == text);
    EXPECT_TRUE(s->Eof());
    QRandomGenerator rng(11);
    for (int i = 0; i < 60; ++i) {
      // The position can lie up to 9 units past the end, where mid() gives an empty string and the
      // stream must do the same. It can also fall inside a surrogate pair, and then the part
      // starts with the second half.
      const qint64 pos = rng.bounded(quint32(text.size() + 10));
      const qint64 count = 1 + rng.bounded(300000u);
      QString part;
      s->ReadString(pos, count, part);
      ASSERT_TRUE(part == text.mid(pos, count)) << "at " << pos << " count " << count;
    }
  }
}

TEST(EncoderStream, SequentialReadsOfAnySizeGiveTheSameText) {
  // Multi-byte characters straddle the 512,000-byte block edges.
  const QString text = MixedText(400000, 3);
  const QByteArray utf8 = text.toUtf8();
  // Without this size no read would cross a block edge and the test would prove nothing.
  ASSERT_GT(utf8.size(), TEncoderStream::BlockSize);
  // Odd chunks such as 1 and 7 cut surrogate pairs, so one read ends with the first half and the
  // next has to start with the second.
  for (qint64 chunk : {1, 7, 4096, 102399, 102400, 102401, 250000}) {
    SCOPED_TRACE(chunk);
    auto s = TEncoderStream::CreateFromBytes(utf8, ctUtf8);
    EXPECT_TRUE(ReadAllChars(*s, chunk) == text);
    EXPECT_TRUE(s->Eof());
    EXPECT_EQ(s->Size(), text.size());
  }
  auto s = TEncoderStream::CreateFromBytes(utf8, ctUtf8);
  s->Seek(250000, soBeginning);
  QString part;
  s->ReadString(1000, part);
  EXPECT_TRUE(part == text.mid(250000, 1000));
  EXPECT_EQ(s->Seek(0, soEnd), text.size());
  // From the end the offset counts backwards: 10 means ten units before the end, not after it.
  // Offsets past the end are clamped, as the next check shows.
  EXPECT_EQ(s->Seek(10, soEnd), text.size() - 10);
  EXPECT_EQ(s->Seek(text.size() + 500, soBeginning), text.size());
  EXPECT_GE(s->Beacons().size(), size_t(text.size() / TEncoderStream::BeaconDistance));
  for (size_t k = 1; k < s->Beacons().size(); ++k) {
    const TEncoderBeacon &b = s->Beacons()[k];
    // A beacon pairs a unit count with a byte count so that a seek can start decoding nearby.
    // Beacon k lies at k times the distance or one unit later, the room needed when that point
    // falls inside a surrogate pair.
    EXPECT_GE(b.Chars, qint64(k) * TEncoderStream::BeaconDistance);
    EXPECT_LE(b.Chars, qint64(k) * TEncoderStream::BeaconDistance + 1);
    // Decoding exactly the beacon's bytes must give exactly its units, so a beacon never cuts a
    // character.
    EXPECT_EQ(QString::fromUtf8(utf8.left(b.Bytes)).size(), b.Chars);
  }
}

TEST(EncoderStream, SingleByteAndDoubleByteSources) {
  const QString cyr = CyrillicText(600000, 5);
  auto s = TEncoderStream::CreateFromBytes(UnicodeToEncoding(cyr, ctCp1251, true), ctCp1251);
  EXPECT_EQ(s->Size(), cyr.size());
  QString part;
  s->ReadString(123456, 5000, part);
  EXPECT_TRUE(part == cyr.mid(123456, 5000));
  // The read above ended at 123456 + 5000 = 128456, and this one goes on from there.
  EXPECT_TRUE(ReadAllChars(*s, 99999) == cyr.mid(128456));

  // Seven units take ten bytes here: three double-byte characters, then a half-width kana and ABC
  // at one byte each. Offsets therefore cannot be scaled. Unit 200001 is 7 * 28571 + 4, the letter
  // A.
  const QString jp = QString::fromUtf16(u"\u65e5\u672c\u8a9e\uff71ABC").repeated(40000);
  auto j = TEncoderStream::CreateFromBytes(UnicodeToEncoding(jp, ctCp943, true), ctCp943);
  EXPECT_EQ(j->Size(), jp.size());
  j->ReadString(200001, 777, part);
  EXPECT_TRUE(part == jp.mid(200001, 777));
}

TEST(EncoderStream, StrictModeRaisesLenientReplaces) {
  // C3 announces a second byte, but 28 is a plain parenthesis. The literal is split because a hex
  // escape takes every hex digit that follows, and c and d are hex digits.
  const QByteArray bad("ab\xC3\x28"
                       "cd");
  auto lenient = TEncoderStream::CreateFromBytes(bad, ctUtf8);
  QString text;
  lenient->ReadString(0, text);
  // Only the C3 is replaced; decoding resumes at the parenthesis, which is kept.
  EXPECT_EQ(text, QStringLiteral("ab?(cd"));
  auto strict = TEncoderStream::CreateFromBytes(bad, ctUtf8);
  strict->SetRaiseOnError(true);
  EXPECT_THROW(strict->ReadString(0, text), ECharsetEncodingError);
  // Creating the stream with this charset succeeds; the error comes with the first read.
  auto none = TEncoderStream::CreateFromBytes("abc", ctUtf16);
  try {
    none->ReadString(0, text);
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Code page is not defined"));
  }
  // A stream without a source reads nothing instead of failing.
  TEncoderStream inert(nullptr, ctUtf8);
  char16_t buf[4];
  EXPECT_EQ(inert.Read(buf, 4), 0);
}

TEST(EncoderStream, ReadNeverGivesMoreUnitsThanAskedAtABadByte) {
  // Each read of one unit ends where a bad byte follows a whole character.
  const QByteArray bytes = UnicodeToEncoding(QString::fromUtf16(u"\u4e2d\u6587"), ctBig5, true) +
                           QByteArray::fromHex("ff") + "x";
  auto s = TEncoderStream::CreateFromBytes(bytes, ctBig5);
  QString text;
  // Four units are expected and the fifth read gives 0. The bound keeps a read that never ends
  // from hanging the test.
  for (int i = 0; i < 6; ++i) {
    // The second slot is a guard: if '#' changes, a read of one unit wrote two.
    char16_t buf[2] = {0, u'#'};
    const qint64 n = s->Read(buf, 1);
    ASSERT_LE(n, 1);
    EXPECT_EQ(buf[1], u'#');
    if (n == 0)
      break;
    text += QChar(buf[0]);
  }
  EXPECT_EQ(text, QString::fromUtf16(u"\u4e2d\u6587?x"));
}

TEST(EncoderStream, NoticesASourceMovedByItsOwner) {
  const QString text = MixedText(200000, 9);
  const QByteArray utf8 = text.toUtf8();
  TBytesStream source(utf8);
  TEncoderStream s(&source, ctUtf8);
  QString part;
  s.ReadString(150000, part);
  source.SetPosition(17); // somebody else reads the source
  s.ReadString(1000, part);
  // The position counts the units this stream has given out, 150000 + 1000, whatever happened to
  // the source in between.
  EXPECT_EQ(s.Position(), 151000);
  EXPECT_TRUE(part == text.mid(150000, 1000));

  // The editor re-points its buffer stream at a changed text.
  QString editorText = QStringLiteral("first version of the text");
  QRecursiveMutex cs;
  TBufferStream buffer(&cs);
  // The size is in bytes, two per unit. The buffer is given a bare pointer into editorText, so it
  // has to be initialised again after the string changes.
  buffer.InitBuffer(editorText.constData(), editorText.size() * 2);
  TEncoderStream e(&buffer, ctUnicode);
  e.ReadString(6, 7, part);
  EXPECT_EQ(part, QStringLiteral("version"));
  editorText = QStringLiteral("second text, longer than the first one");
  buffer.InitBuffer(editorText.constData(), editorText.size() * 2);
  buffer.SetPosition(2);
  // Unit 7 of the new text starts "text"; the old one had "ersi" there, so text decoded before the
  // change must not be used again.
  e.ReadString(7, 4, part);
  EXPECT_EQ(part, QStringLiteral("text"));
}

TEST(EncoderStream, CanReadHandlerCancelsAndBlockHandlerReports) {
  const QByteArray utf8 = MixedText(400000, 1).toUtf8();
  auto s = TEncoderStream::CreateFromBytes(utf8, ctUtf8);
  int blocks = 0;
  qint64 lastPosition = 0;
  s->OnBlockReaded = [&](TEncoderStream *, qint64 position) {
    ++blocks;
    lastPosition = position;
  };
  bool allow = true;
  // The handler holds allow by reference, so changing the variable below takes effect on the open
  // stream.
  s->OnCanRead = [&](TEncoderStream *) { return allow; };
  QString part;
  s->ReadString(300000, part);
  EXPECT_EQ(part.size(), 300000);
  EXPECT_GE(blocks, 1);
  EXPECT_GT(lastPosition, 0);
  allow = false;
  // A refused read looks like the end of the text, though at least 100000 units are left. Eof
  // alone does not tell the two apart.
  EXPECT_TRUE(s->Eof());
  char16_t buf[10];
  EXPECT_EQ(s->Read(buf, 10), 0);
}

TEST(EncoderStream, DecodeEncodedBytesReportsUndecodedTail) {
  int undecoded = -1;
  // C3 A9 is one whole character; the second C3 lacks its other byte, so it is left out and
  // counted as 1 undecoded byte.
  EXPECT_EQ(DecodeEncodedBytes("\xC3\xA9\xC3", ctUtf8, false, &undecoded),
            QString::fromUtf16(u"\u00e9"));
  EXPECT_EQ(undecoded, 1);
  EXPECT_EQ(DecodeEncodedString("\xEF\xBB\xBF"
                                "abc",
                                ctUtf8, true),
            QStringLiteral("abc"));
  EXPECT_EQ(DecodeEncodedString("\xF0\x9F\x98\x80", ctUtf8, true),
            QString::fromUtf16(u"\U0001F600"));
  // MySQL's latin1 is code page 1252, where 80 is the euro sign and not a control character.
  EXPECT_EQ(MySqlCharsetToUnicode("\x80", myctLatin1), QString::fromUtf16(u"\u20ac"));
  EXPECT_EQ(MySqlCharsetToUnicode("\xd6\xd0", myctGbk), QString::fromUtf16(u"\u4e2d"));
  EXPECT_THROW(DecodeEncodedString("\xC3\x28", ctUtf8, true), ECharsetEncodingError);
}

TEST(EncoderStream, ConvertStreamToUnicodeKeepsCharactersCutByBlocks) {
  QByteArray bytes("\xEF\xBB\xBF");
  // Three mark bytes and 16380 letters make 16383, so C3 is the last byte of the first block and
  // A9 the first of the next.
  bytes += QByteArray(16383 - 3, 'a');
  bytes += "\xC3\xA9"; // straddles the first 16,384-byte block edge
  bytes += "z";
  TMemoryStream m;
  m.WriteBuffer(bytes);
  ConvertStreamToUnicode(ctUtf8, &m);
  // The stream is converted in place and rewound. It now starts with FF FE, which replaces the
  // UTF-8 mark.
  EXPECT_EQ(m.Position(), 0);
  const QString expected = QString(16380, QChar('a')) + QString::fromUtf16(u"\u00e9z");
  EXPECT_EQ(m.Bytes(), QByteArray("\xFF\xFE") + Utf16Bytes(expected, false));

  TMemoryStream c;
  c.WriteBuffer(QByteArray("\xcf\xf0\xe8"));
  ConvertStreamToUnicode(ctCp1251, &c);
  EXPECT_EQ(c.Bytes(),
            QByteArray("\xFF\xFE") + Utf16Bytes(QString::fromUtf16(u"\u041f\u0440\u0438"), false));
}

TEST(EncoderStream, ReadStreamTextInPiecesReassemblesTheText) {
  const QString text = MixedText(250000, 4);
  TBytesStream s(QByteArray("\xEF\xBB\xBF") + text.toUtf8());
  QString all;
  for (;;) {
    // Nothing but the stream's position links the calls, and an empty piece means the end.
    const QString piece = ReadStreamText(ctUtf8, &s, 100000, true);
    if (piece.isEmpty())
      break;
    all += piece;
  }
  EXPECT_TRUE(all == text);
  TBytesStream u(QByteArray("\xFF\xFE") + Utf16Bytes(QStringLiteral("hello"), false));
  // Takes the mark and three units, 8 bytes, so the next call starts in mid-text with no mark to
  // skip.
  EXPECT_EQ(ReadStreamText(ctUnicode, &u, 3, false), QStringLiteral("hel"));
  EXPECT_EQ(ReadStreamText(ctUnicode, &u, 0, false), QStringLiteral("lo"));
  TBytesStream be(QByteArray("\xFE\xFF") + Utf16Bytes(QStringLiteral("big"), true));
  EXPECT_EQ(ReadStreamText(ctUndefined, &be, 0, false), QStringLiteral("big"));
}

TEST(CharsetAutoDetector, DetectsFromMarksAndContent) {
  // Unmarked bytes that form valid UTF-8, empty and ASCII input included, count as UTF-8. Literals
  // with a zero byte pass their length of 4, because the constructor would otherwise stop at the
  // zero.
  const struct {
    QByteArray bytes;
    TCharsetType expected;
  } cases[] = {
      {QByteArray(), ctUtf8},
      {QByteArray("plain ascii text\n"), ctUtf8},
      {QByteArray("\xFF\xFE"
                  "a\0",
                  4),
       ctUnicode},
      {QByteArray("\xFE\xFF\0a", 4), ctUnicode},
      {QByteArray("\xEF\xBB\xBF"
                  "abc"),
       ctUtf8},
      {QString::fromUtf16(u"caf\u00e9 \u4e2d \U0001F600").toUtf8(), ctUtf8},
      {QByteArray("caf\xe9 na\xefve"), ctLatin1},     // not UTF-8; the system's code page
      {QByteArray("\xF8\x88\x80\x80\x80"), ctLatin1}, // old five-byte form is no UTF-8
      {QByteArray("ab\xED\xA0\x80"), ctLatin1},       // an encoded surrogate is no UTF-8
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bytes.toHex().constData());
    TBytesStream s(c.bytes);
    TCharsetType cs = ctUndefined;
    EXPECT_TRUE(DetectStreamEncoding(&s, cs));
    EXPECT_EQ(cs, c.expected);
  }
  TCharsetType cs = ctUndefined;
  EXPECT_FALSE(DetectStreamEncoding(nullptr, cs));
}

TEST(CharsetAutoDetector, SingleByteFileFollowsSystemThenPreferredCodePage) {
  const QByteArray cp1251 = UnicodeToEncoding(CyrillicText(50000, 2), ctCp1251, true);
  TBytesStream s(cp1251);
  TCharsetType cs = ctUndefined;
  ASSERT_TRUE(SetSystemAnsiCodePage(1251));
  EXPECT_TRUE(DetectStreamEncoding(&s, cs));
  EXPECT_EQ(cs, ctCp1251);
  // A system code page that cannot hold the bytes: the preferred one is tried.
  ASSERT_TRUE(SetSystemAnsiCodePage(874));
  const QByteArray withUndefinedInThai("\xdb\xdc\xdd\xde");
  TBytesStream t(withUndefinedInThai);
  // The parameter works both ways: its value on entry is the preferred charset, tried when the
  // system code page does not fit.
  cs = ctKoi8r;
  EXPECT_TRUE(DetectStreamEncoding(&t, cs));
  EXPECT_EQ(cs, ctKoi8r);
  SetSystemAnsiCodePage(1252);
}

TEST(EncoderStream, ReadingAndWritingUseTheSameMappingForEveryCharset) {
  const QString sample = QString::fromUtf16(
      u"SELECT \u00e9\u00fc\u20ac \u0416\u044f \u03b1\u03b2 \u05d0 \u0627 \u0e01 \u4e2d\u6587"
      u"\u65e5\u672c\uff71 \ud55c\U0001F600");
  int checked = 0;
  for (int cs = 1; cs < CharsetTypeCount; ++cs) {
    const TCharsetType charset = TCharsetType(cs);
    if (charset == ctUtf16 || charset == ctUtf32 || charset == ctBase64 || charset == ctAscii)
      continue;
    SCOPED_TRACE(GetEncodingName(cs).toStdString());
    QByteArray bytes;
    const TCharsetCodec &codec = GetCharsetCodec(charset);
    // For single-byte sets every byte with a table entry is tested, and an entry of 0 marks a byte
    // that stands for no character.
    if (codec.FixedCharSize() == 1) {
      for (int b = 1; b < 256; ++b)
        if (codec.ByteTable()[b] != 0)
          bytes.append(char(b));
    } else {
      bytes = UnicodeToEncoding(sample, charset); // what this set can hold of the sample
    }
    const QString viaString = EncodingToUnicode(bytes, charset);
    auto stream = TEncoderStream::CreateFromBytes(bytes, charset);
    // In strict mode an undecodable byte throws, so equal question marks on both sides cannot pass
    // for agreement.
    stream->SetRaiseOnError(true);
    QString viaStream;
    stream->ReadString(0, viaStream);
    EXPECT_TRUE(viaStream == viaString);
    // Writing what was read gives the same bytes back (for two bytes of one
    // character, the character comes back as one of them and reads the same).
    const QByteArray back = UnicodeToEncoding(viaString, charset, true);
    EXPECT_EQ(EncodingToUnicode(back, charset), viaString);
    if (codec.FixedCharSize() != 1) {
      // Only checked here because in a single-byte set two bytes may share a character, and
      // writing can give back just one of them.
      EXPECT_EQ(back, bytes);
    }
    ++checked;
  }
  // Guards against the loop skipping so many charsets that the test passes without testing much.
  EXPECT_GE(checked, 60);
}
