/*
 * Checks the conversion between UTF-16 text and the bytes of the character sets, in both
 * directions. Whole texts go through UnicodeToEncoding and EncodingToUnicode; where an output
 * limit, the count of consumed bytes or strict decoding matters, the tests call Decode on the
 * codec itself. Strict conversion raises ECharsetEncodingError for what a set cannot express,
 * while lenient conversion puts "?" in its place. Further tests cover MySQL charset names, byte
 * order marks, stream conversion and first use from several threads. The system ANSI code page is
 * shared state, so the test that changes it also puts it back.
 */
#include "foundation/storage/Charsets.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

QByteArray Hex(const char *hex) {
  return QByteArray::fromHex(hex);
}

// One expected pair. The hex digits must be lower case, because the encoding check compares them
// as text with the result of toHex().
struct KnownBytes {
  TCharsetType charset;
  const char16_t *text;
  const char *hex;
};

// Texts with their bytes as the published code pages define them.
const KnownBytes kKnown[] = {
    {ctLatin1, u"caf\u00e9 \u20ac", "636166e92080"},
    {ctCp1252, u"\u00a4\u00a8\u00d7\u00f7", "a4a8d7f7"},
    {ctCp1251, u"\u041f\u0440\u0438\u0432\u0435\u0442", "cff0e8e2e5f2"},
    {ctKoi8r, u"\u041f\u0440\u0438\u0432\u0435\u0442", "f0d2c9d7c5d4"},
    {ctCp866, u"\u041f\u0440\u0438\u0432\u0435\u0442", "8fe0a8a2a5e2"},
    {ctLatin2, u"\u0141\u00f3d\u017a", "a3f364bc"},
    {ctLatin3, u"\u00d1\u00d2\u00d3", "d1d2d3"},
    {ctGreek, u"\u03b1\u03b2", "e1e2"},
    {ctHebrew, u"\u05d0", "e0"},
    {ctCp437, u"\u00e9", "82"},
    {ctMacroman, u"\u00e9", "8e"},
    {ctCp500, u"A1", "c1f1"},
    {ctIceland, u"A", "c1"},
    {ctSwe7, u"\u00c4\u00d6\u00e9", "5b5c60"},
    {ctGeostd8, u"\u10d0", "c0"},
    {ctKeybcs2, u"\u010c", "80"},
    {ctLatin9, u"\u011f", "f0"},
    {ctLatin13, u"\u0101", "e0"},
    {ctLatin15, u"\u20ac", "a4"},
    {ctCp858, u"\u20ac", "d5"},
    {ctCp1253, u"\u03a9", "d9"},
    {ctBig5, u"\u4e2d\u6587", "a4a4a4e5"},
    {ctGB2312, u"\u4e2d\u6587", "d6d0cec4"},
    {ctGBK, u"\u4e2d\u6587", "d6d0cec4"},
    {ctSJIS_0208, u"\u65e5\u672c", "93fa967b"},
    {ctCp943, u"\u65e5\u672c\uff71", "93fa967bb1"},
    {ctEUC, u"\u65e5\u672c", "c6fccbdc"},
    {ctKSC5601, u"\ud55c\uad6d", "c7d1b1b9"},
    {ctUtf8, u"\u00e9\U0001F600", "c3a9f09f9880"},
    {ctUnicode, u"A\u00e9", "4100e900"},
};

} // namespace

TEST(Charsets, EncodesAndDecodesPublishedBytes) {
  for (const KnownBytes &k : kKnown) {
    const QString text = QString::fromUtf16(k.text);
    SCOPED_TRACE(GetEncodingName(k.charset).toStdString());
    // Encoding is strict here, so a character missing from the set raises instead of passing
    // through as "?".
    EXPECT_EQ(UnicodeToEncoding(text, k.charset, true).toHex(), QByteArray(k.hex));
    EXPECT_EQ(EncodingToUnicode(Hex(k.hex), k.charset), text);
  }
}

// Walks through the 256 byte values of the sets whose characters take one byte. Strict decoding
// sorts defined bytes from undefined ones, and a defined byte must then survive the way to text
// and back.
TEST(Charsets, EveryDefinedByteOfSingleByteSetsRoundTrips) {
  for (int cs = 0; cs < CharsetTypeCount; ++cs) {
    const TCharsetType charset = TCharsetType(cs);
    const TCharsetCodec *codec = nullptr;
    try {
      // A set that has no codec raises here and is left out;
      // SetsWithoutConversionReportCodePageNotDefined covers such sets.
      codec = &GetCharsetCodec(charset);
    } catch (const Exception &) {
      continue;
    }
    if (codec->FixedCharSize() != 1)
      continue;
    SCOPED_TRACE(GetEncodingName(cs).toStdString());
    int defined = 0;
    for (int b = 0; b < 256; ++b) {
      const QByteArray byte(1, char(b));
      QString text;
      try {
        qint64 used = 0;
        char16_t u;
        // Strict mode is what tells an undefined byte, which raises, from 0x3F, which really
        // decodes to "?". The limit of -1 sets no bound on the output, so one unit of room
        // suffices only because a single byte is passed in.
        ASSERT_EQ(codec->Decode(byte.constData(), 1, -1, true, &u, used), 1);
        text = QString(QChar(u));
      } catch (const ECharsetEncodingError &) {
        // The same undefined byte must give exactly one "?" in the lenient conversion.
        EXPECT_EQ(EncodingToUnicode(byte, charset), QStringLiteral("?"));
        continue;
      }
      ++defined;
      const QByteArray back = UnicodeToEncoding(text, charset, true);
      ASSERT_EQ(back.size(), 1);
      // Two bytes may share a character; then the character comes back as the higher byte.
      if (back != byte)
        EXPECT_EQ(EncodingToUnicode(back, charset), text) << "byte " << b;
      else
        EXPECT_EQ(back, byte);
    }
    // Undefined bytes skip the round trip, so without this floor a codec that rejected all 256
    // values would pass.
    EXPECT_GE(defined, 100);
  }
}

// A set with an upper byte for an ASCII character as well (armscii8 has
// them for "(", ")", ",", "-" and ".") encodes that character as its own
// byte, which a server reads as the punctuation of the statement.
TEST(Charsets, AsciiCharactersKeepTheirOwnBytes) {
  const QString sql = QStringLiteral("SELECT f(a, b - 1.5) FROM t");
  for (TCharsetType charset : {ctArmscii8, ctLatin1, ctCp1251, ctGeostd8, ctKoi8r}) {
    SCOPED_TRACE(GetEncodingName(charset).toStdString());
    // The statement is pure ASCII, so toLatin1() yields the plain ASCII bytes to compare with.
    EXPECT_EQ(UnicodeToEncoding(sql, charset, true), sql.toLatin1());
  }
  // the upper bytes still read as the same characters
  EXPECT_EQ(EncodingToUnicode(QByteArray("\xA5\xA4\xAB\xAC\xA9"), ctArmscii8),
            QStringLiteral("(),-."));
}

TEST(Charsets, MultiByteSetsRoundTripSampleTexts) {
  const QString samples[] = {
      QStringLiteral("SELECT 1"),
      QString::fromUtf16(u"\u4e2d\u6587\u7e41\u9ad4"),
      QString::fromUtf16(u"\u65e5\u672c\u8a9e\u30c6\u30ad\u30b9\u30c8"),
      QString::fromUtf16(u"\ud55c\uad6d\uc5b4"),
  };
  const struct {
    TCharsetType charset;
    // Index into samples of the text in a script this set can encode.
    int sample;
  } cases[] = {{ctBig5, 1},      {ctGB2312, 1}, {ctGBK, 1},     {ctGB18030, 1},
               {ctSJIS_0208, 2}, {ctCp943, 2},  {ctEUC, 2},     {ctKSC5601, 3},
               {ctUtf8, 1},      {ctUtf8, 2},   {ctUnicode, 3}, {ctGB18030, 3}};
  for (const auto &c : cases) {
    SCOPED_TRACE(GetEncodingName(c.charset).toStdString());
    // Sample 0 is the ASCII text, so a set is tried with one-byte characters as well as with its
    // own script.
    for (int s : {0, c.sample}) {
      const QByteArray bytes = UnicodeToEncoding(samples[s], c.charset, true);
      EXPECT_EQ(EncodingToUnicode(bytes, c.charset), samples[s]);
    }
  }
}

TEST(Charsets, UtfFormsCarryCharactersBeyondTheBasicPlane) {
  // The three characters beyond U+FFFF take two UTF-16 units each, so the text has 1 + 2 + 2 + 2 +
  // 1 = 8 units; U+10FFFF is the highest code point Unicode has.
  const QString text = QString::fromUtf16(u"a\U0001F600\U00010348\U0010FFFFz");
  for (TCharsetType cs : {ctUtf8, ctUnicode, ctGB18030}) {
    SCOPED_TRACE(GetEncodingName(cs).toStdString());
    const QByteArray bytes = UnicodeToEncoding(text, cs, true);
    EXPECT_EQ(EncodingToUnicode(bytes, cs), text);
  }
  // Called without the strict argument, which must make no difference for valid text.
  EXPECT_EQ(UnicodeToEncoding(text, ctUtf8), text.toUtf8());
  EXPECT_EQ(EncodingToUnicode(Hex("f09f9880"), ctUtf8), QString::fromUtf16(u"\U0001F600"));
}

// Runs of ASCII go several characters a time: wherever a run starts and
// ends, and wherever a limited output stops, the bytes and characters are
// those of a character-at-a-time conversion.
TEST(Charsets, Utf8AsciiRunsAtEveryOffset) {
  const TCharsetCodec &codec = GetCharsetCodec(ctUtf8);
  // The lead moves the start of the second ASCII run and also changes its length. With lead 0 the
  // text has 4 + 11 + 1 = 16 units and 2 + 3 + 4 + 11 + 2 = 22 bytes.
  for (int lead = 0; lead < 10; ++lead) {
    SCOPED_TRACE(lead);
    const QString text = QString(lead, u'a') + QString::fromUtf16(u"\u00e9\u20ac\U0001F600") +
                         QString(11 + lead, u'b') + QString::fromUtf16(u"\u0416");
    const QByteArray bytes = UnicodeToEncoding(text, ctUtf8, true);
    EXPECT_EQ(bytes, text.toUtf8());
    EXPECT_EQ(EncodingToUnicode(bytes, ctUtf8), text);
    for (qint64 limit = 0; limit <= text.size(); ++limit) {
      // The buffer has one unit more than the text and is filled with "#", so a unit written
      // behind the reported count shows up.
      std::vector<char16_t> out(size_t(text.size()) + 1, u'#');
      qint64 used = 0;
      // With lead 2 and limit 5 the units are two "a", U+00E9, U+20AC and then a pair starting at
      // unit 4. Only one unit is left for the pair, so n is 4 and used is 2 + 2 + 3 = 7 bytes.
      const qint64 n = codec.Decode(bytes.constData(), bytes.size(), limit, true, out.data(), used);
      // A pair of surrogates is not split.
      EXPECT_TRUE(n == limit || (n == limit - 1 && text[n].isHighSurrogate())) << limit;
      EXPECT_EQ(QString::fromUtf16(out.data(), n), text.left(n));
      // Also holds when a pair did not fit: its first half must not have been written either.
      EXPECT_EQ(out[size_t(n)], u'#');
      // The consumed bytes must match the characters delivered, or a caller continuing at this
      // offset would lose or repeat some.
      EXPECT_EQ(used, text.left(n).toUtf8().size());
    }
  }
  // A lone surrogate among ASCII is one "?".
  EXPECT_EQ(
      UnicodeToEncoding(QStringLiteral("abcd") + QChar(0xDC00) + QStringLiteral("efgh"), ctUtf8),
      QByteArray("abcd?efgh"));
}

// Runs valid, malformed and cut-off sequences through the lenient and the strict decoder. After a
// bad byte, decoding resumes at the very next one: in c341 the C3 gives "?" and 41 is still read
// as "A". A sequence cut off by the end of the input is no error in either mode and produces no
// character.
TEST(Charsets, Utf8DecoderAcceptsExactlyTheValidForms) {
  const struct {
    const char *hex;
    const char16_t *lenient;
    // The bytes named in the message: the lead byte alone where it can never start a character
    // (C0, F8, or a stray 80), the lead with its follower where the second byte does not fit
    // (C328, E080).
    const char *strictError; // nullptr: valid
  } cases[] = {
      {"c341", u"?A", "0xC341"},
      {"c3a9", u"\u00e9", nullptr},
      {"c3", u"", nullptr}, // cut off: left undecoded
      {"c328", u"?(", "0xC328"},
      {"80", u"?", "0x80"},
      {"c080", u"??", "0xC0"},         // overlong
      {"e08080", u"???", "0xE080"},    // overlong
      {"eda080", u"???", "0xEDA0"},    // a surrogate
      {"f4908080", u"????", "0xF490"}, // above U+10FFFF
      {"f8888080", u"????", "0xF8"},   // five-byte form of old
      {"e282ac", u"\u20ac", nullptr},
      {"f0908d88", u"\U00010348", nullptr},
      {"e282", u"", nullptr},
      {"e2e282ac", u"?\u20ac", "0xE2E2"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.hex);
    EXPECT_EQ(EncodingToUnicode(Hex(c.hex), ctUtf8), QString::fromUtf16(c.lenient));
    const QByteArray bytes = Hex(c.hex);
    qint64 used = 0;
    std::vector<char16_t> out(16);
    if (c.strictError) {
      try {
        GetCharsetCodec(ctUtf8).Decode(bytes.constData(), bytes.size(), -1, true, out.data(), used);
        // Reached only when strict decoding returned without raising.
        ADD_FAILURE() << "no error";
      } catch (const ECharsetEncodingError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Can't convert symbol ") + QLatin1String(c.strictError));
      }
    } else {
      EXPECT_NO_THROW(GetCharsetCodec(ctUtf8).Decode(bytes.constData(), bytes.size(), -1, true,
                                                     out.data(), used));
    }
  }
}

// Pairs sets with a character they lack. In ctSwe7 it is "[", whose ASCII code 0x5B stands for
// U+00C4 there, as the table of known bytes shows.
TEST(Charsets, StrictEncodingRaisesLenientWritesQuestionMark) {
  const struct {
    TCharsetType charset;
    const char16_t *text;
  } cases[] = {{ctLatin2, u"x\u20acy"}, {ctCp1251, u"x\u00e9y"}, {ctBig5, u"x\u0416\u0416y"},
               {ctCp943, u"x\u0e01y"},  {ctSwe7, u"x[y"},        {ctKoi8r, u"x\U0001F600y"},
               {ctUtf8, u"x\xd800y"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(GetEncodingName(c.charset).toStdString());
    const QString text = QString::fromUtf16(c.text);
    EXPECT_THROW(UnicodeToEncoding(text, c.charset, true), ECharsetEncodingError);
    const QByteArray lenient = UnicodeToEncoding(text, c.charset);
    // Checks the neighbours and the presence of "?" but not the length, so the characters around
    // the bad one must survive in the lenient result.
    EXPECT_TRUE(lenient.startsWith('x') && lenient.endsWith('y')) << lenient.toHex().constData();
    EXPECT_TRUE(lenient.contains('?'));
  }
  // One "?" per character, also for a character that takes two code units.
  EXPECT_EQ(UnicodeToEncoding(QString::fromUtf16(u"\U0001F600"), ctLatin1), QByteArray("?"));
  try {
    UnicodeToEncoding(QString::fromUtf16(u"\u20ac"), ctLatin2, true);
  } catch (const ECharsetEncodingError &e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Can't convert symbol ")));
    // The message names the code point in upper-case hex digits.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("20AC")));
  }
}

TEST(Charsets, UndefinedBytesDecodeToQuestionMarkOrRaise) {
  EXPECT_EQ(EncodingToUnicode(Hex("41a541"), ctIso8859_6), QStringLiteral("A?A"));
  // The length 3 is passed because the text holds a zero character, at which fromUtf16 would
  // otherwise stop. A zero byte is a character like others, not the end of the input.
  EXPECT_EQ(EncodingToUnicode(Hex("410041"), ctIso8859_6), QString::fromUtf16(u"A\0A", 3));
  const QByteArray bad = Hex("a5");
  qint64 used;
  char16_t u;
  EXPECT_THROW(GetCharsetCodec(ctIso8859_6).Decode(bad.constData(), 1, -1, true, &u, used),
               ECharsetEncodingError);
}

// A bad byte right after a full output buffer stays for the next call: its
// "?" must not land one unit past the end.
TEST(Charsets, BadByteAfterAFullBufferIsLeftForTheNextCall) {
  for (TCharsetType cs : {ctBig5, ctGBK, ctGB2312, ctGB18030, ctEUC, ctKSC5601, ctSJIS_0208}) {
    SCOPED_TRACE(GetEncodingName(cs).toStdString());
    const TCharsetCodec &codec = GetCharsetCodec(cs);
    // The bad byte FF sits directly behind the two characters that fill the buffer.
    const QByteArray bytes = UnicodeToEncoding(QStringLiteral("ab"), cs, true) + Hex("ff") + "c";
    // Two units may be written; the third is a guard that must keep its "#".
    char16_t dest[3] = {0, 0, u'#'};
    qint64 used = 0;
    // The limit is reached after "ab", so used must be 2 and not 3: the FF is neither consumed nor
    // answered with "?" yet.
    EXPECT_EQ(codec.Decode(bytes.constData(), bytes.size(), 2, false, dest, used), 2);
    EXPECT_EQ(dest[2], u'#');
    EXPECT_EQ(used, 2);
    // Continues at the FF, and "?" and "c" fill the buffer again. Both arguments read the old
    // value of used before the codec overwrites it.
    EXPECT_EQ(codec.Decode(bytes.constData() + used, bytes.size() - used, 2, false, dest, used), 2);
    EXPECT_EQ(QString::fromUtf16(dest, 2), QStringLiteral("?c"));
    EXPECT_EQ(dest[2], u'#');
  }
}

TEST(Charsets, SetsWithoutConversionReportCodePageNotDefined) {
  for (TCharsetType cs : {ctUtf16, ctUtf32, ctBase64}) {
    try {
      UnicodeToEncoding(QStringLiteral("a"), cs);
      ADD_FAILURE();
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Code page is not defined"));
    }
    EXPECT_THROW(EncodingToUnicode("a", cs), Exception);
  }
  // A table lookup works by a single byte, so a multi-byte set such as UTF-8 has no table and the
  // request raises.
  EXPECT_THROW(GetEncodingTable(ctUtf8), Exception);
  // The table is indexed by the byte and holds the character it stands for: 0xC0 gives U+0410.
  EXPECT_EQ(GetEncodingTable(ctCp1251)[0xC0], u'\u0410');
}

TEST(Charsets, MySqlCharsetNamesAndList) {
  // Names are found without regard to case.
  EXPECT_EQ(FindMySqlCharsetByName(QStringLiteral("UTF8MB4")), myctUtf8mb4);
  EXPECT_EQ(FindMySqlCharsetByName(QStringLiteral("euckr")), myctUnknown);
  EXPECT_EQ(FindMySqlCharsetByName(QStringLiteral("Latin1")), myctLatin1);
  EXPECT_EQ(GetMySqlCharsetName(myctKSC5601), QStringLiteral("euc-kr"));
  EXPECT_EQ(GetMySqlCharsetName(0), QString());
  EXPECT_EQ(GetMySqlCharsetName(31), QString());
  EXPECT_EQ(MySqlCharsetToEncoding(myctGbk), ctGB2312);
  // A set bit 0x80 does not change which encoding is found; GetEncodingCodePage treats it the same
  // way.
  EXPECT_EQ(MySqlCharsetToEncoding(myctUtf8mb4 | 0x80), ctUtf8);
  EXPECT_EQ(MySqlCharsetToEncoding(myctWindowsCharset), ctUndefined);
  const auto list = GetMySqlCharsetList();
  EXPECT_EQ(list.size(), 28);
  for (const auto &entry : list) {
    EXPECT_NE(entry.second, myctUnknown);
    EXPECT_NE(entry.second, myctWindowsCharset);
  }
  TStringList sl;
  // Left in the list beforehand to show that filling replaces the contents instead of adding to
  // them.
  sl.Add(QStringLiteral("old"));
  FillMySqlCharsetList(&sl);
  ASSERT_EQ(sl.Count(), 28);
  EXPECT_EQ(sl.IndexOf(QStringLiteral("old")), -1);
  // The order is checked with the list's own comparison, and equal neighbours are allowed.
  for (int i = 1; i < sl.Count(); ++i)
    EXPECT_LE(sl.CompareStrings(sl[i - 1], sl[i]), 0);
  const int utf8 = sl.IndexOf(QStringLiteral("Unicode (UTF-8)"));
  ASSERT_GE(utf8, 0);
  // IndexOf may land on either of two sets, so the test does not depend on which one comes first.
  EXPECT_TRUE(MySqlCharsetOfObject(sl.Objects(utf8)) == myctUtf8 ||
              MySqlCharsetOfObject(sl.Objects(utf8)) == myctUtf8mb4);
  // MySQL's latin1 has the euro sign at 0x80, where ISO 8859-1 has a control code.
  EXPECT_EQ(UnicodeToMySqlCharset(QString::fromUtf16(u"\u20ac"), myctLatin1), Hex("80"));
}

TEST(Charsets, DisplayNamesAndCodePages) {
  EXPECT_EQ(GetEncodingDisplayName(ctKeybcs2),
            QStringLiteral("keybcs2 (DOS Kamenicky Czech-Slova"));
  EXPECT_EQ(FindEncodingByDisplayName(QStringLiteral("UNICODE (UTF-8)")), ctUtf8);
  EXPECT_EQ(FindEncodingByDisplayName(QStringLiteral("nothing")), ctUndefined);
  // A plain set reports its Windows code page number, and the added bit 0x80 below leaves that
  // number unchanged.
  EXPECT_EQ(GetEncodingCodePage(ctCp1251), 1251);
  EXPECT_EQ(GetEncodingCodePage(ctArmscii8), 65535);
  EXPECT_EQ(GetEncodingCodePage(ctCp1251 | 0x80), 1251);
  EXPECT_TRUE(IsMultiByteEncoding(ctUtf8));
  EXPECT_TRUE(IsMultiByteEncoding(ctGB18030));
  EXPECT_FALSE(IsMultiByteEncoding(ctLatin1));
}

// The code page is shared by the whole process. The test expects 1252 on entry and sets it again
// near the end, because conversions elsewhere can depend on it.
TEST(Charsets, SystemAnsiCodePageIsASetting) {
  EXPECT_EQ(GetSystemAnsiCodePage(), 1252);
  EXPECT_EQ(GetSystemEncoding(), ctLatin1);
  // With the code page at 1252, ctUndefined encodes the euro sign as that page does, to 0x80.
  EXPECT_EQ(UnicodeToEncoding(QString::fromUtf16(u"\u20ac"), ctUndefined), Hex("80"));
  ASSERT_TRUE(SetSystemAnsiCodePage(1254));
  EXPECT_EQ(GetSystemEncoding(), ctLatin5);
  EXPECT_EQ(UnicodeToAnsi(QString::fromUtf16(u"\u011f")), Hex("f0"));
  ASSERT_TRUE(SetSystemAnsiCodePage(1251));
  EXPECT_EQ(AnsiToUnicode(Hex("c0")), QString::fromUtf16(u"\u0410"));
  // An unknown code page is refused with false, and the one set before stays in force.
  EXPECT_FALSE(SetSystemAnsiCodePage(4242));
  EXPECT_EQ(GetSystemAnsiCodePage(), 1251);
  ASSERT_TRUE(SetSystemAnsiCodePage(1252));
  // Byte 0x81 comes back as U+0081 here and not as "?".
  EXPECT_EQ(EncodingToUnicode(Hex("81"), ctAscii), QString(QChar(0x81)));
}

TEST(Charsets, ByteOrderMarks) {
  TMemoryStream s;
  WriteEncodingBOM(&s, ctUtf8);
  EXPECT_EQ(s.Bytes(), Hex("efbbbf"));
  try {
    // A mark belongs at the very start, so a stream that already holds bytes is refused. The first
    // call has just written three.
    WriteEncodingBOM(&s, ctUtf8);
    ADD_FAILURE();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Stream size is not equal zero"));
  }
  TMemoryStream u;
  WriteEncodingBOM(&u, ctUnicode);
  EXPECT_EQ(u.Bytes(), Hex("fffe"));
  TMemoryStream n;
  // A single-byte set has no mark, so the stream stays empty and nothing is raised.
  WriteEncodingBOM(&n, ctCp1251);
  EXPECT_EQ(n.Size(), 0);
}

TEST(Charsets, ConvertsUnicodeStreamToEncoding) {
  const QString text = QChar(0xFEFF) + QString::fromUtf16(u"\u041f\u0440\u0438 \U0001F600");
  // Gives the raw UTF-16 bytes in the machine's own byte order, two for a unit.
  auto utf16 = [](const QString &t) {
    return QByteArray(reinterpret_cast<const char *>(t.utf16()), t.size() * 2);
  };
  TBytesStream s(utf16(text));
  ConvertUnicodeStreamToEncoding(ctUtf8, &s);
  // The stream is converted in place and left at its start, ready for reading.
  EXPECT_EQ(s.Position(), 0);
  EXPECT_EQ(s.Bytes(), text.toUtf8());
  EXPECT_TRUE(s.Bytes().startsWith(Hex("efbbbf")));

  TBytesStream c(utf16(text));
  ConvertUnicodeStreamToEncoding(ctCp1251, &c);
  // The leading U+FEFF disappears, since the set cannot express it as a mark, and the surrogate
  // pair at the end becomes a single 3f.
  EXPECT_EQ(c.Bytes(), Hex("cff0e8203f"));

  // Long texts are converted piecewise; nothing is lost at the piece edges.
  QString longText = QStringLiteral("\xFEFF");
  // One mark unit precedes the pairs, so they start at odd unit offsets and a piece with an even
  // number of units ends inside a pair. The text has 1 + 2 * 9000 = 18001 units and must become 3
  // + 4 * 9000 = 36003 bytes.
  for (int i = 0; i < 9000; ++i)
    longText += QString::fromUtf16(u"\U0001F600");
  TBytesStream l(utf16(longText));
  ConvertUnicodeStreamToEncoding(ctUtf8, &l);
  EXPECT_EQ(l.Bytes(), longText.toUtf8());

  TBytesStream same(utf16(text));
  // UTF-16 is already the stream's form, so the bytes stay as they are, mark included.
  ConvertUnicodeStreamToEncoding(ctUnicode, &same);
  EXPECT_EQ(same.Bytes(), utf16(text));
}

TEST(Charsets, ReverseTablesAreBuiltOnceUnderRacingThreads) {
  const QString text = QString::fromUtf16(u"\u0410\u0411\u0412 abc");
  std::vector<std::thread> threads;
  // Sized before the threads start; a thread appends only to its own element, so the vector needs
  // no lock.
  std::vector<QByteArray> results(8);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // The threads go through the same sets in the same order, which lets their first uses of a
      // set collide.
      for (TCharsetType cs : {ctCp855, ctKoi8u, ctIso8859_5, ctCp866})
        results[t] += UnicodeToEncoding(text, cs);
    });
  for (auto &th : threads)
    th.join();
  for (int t = 1; t < 8; ++t)
    EXPECT_EQ(results[t], results[0]);
  EXPECT_FALSE(results[0].contains("???"));
}

// Bytes that are no UTF-8 survive the byte-keeping decode and a lenient
// encode unchanged; valid text around them decodes as usual, and a lone
// surrogate that stands for no byte still becomes "?".
TEST(Charsets, ByteKeepingUtf8RoundTripsBytesThatAreNoUtf8) {
  QByteArray bytes("x'\xC3\xA9");
  // In ascending order none of these bytes completes a character: 80 to BF have no lead byte
  // before them, and from C0 on a lead is followed by another high byte that cannot continue it.
  for (int b = 0x80; b <= 0xFF; ++b)
    bytes += char(b);
  // Adds a zero byte, a lead without its follower (C3 28), a sequence broken off after two bytes
  // (E2 82) and then a valid four-byte character, which must still be recognised.
  bytes += QByteArray::fromHex("00c328e282f0908d88") + "';";
  const TCharsetCodec &codec = ByteKeepingUtf8Codec();
  qint64 used = 0;
  // With no destination the call only counts the units; the second call, with the same input and
  // mode, writes them into a buffer of that size.
  const qint64 n = codec.Decode(bytes.constData(), bytes.size(), -1, false, nullptr, used);
  std::vector<char16_t> text(size_t(n) + 1);
  codec.Decode(bytes.constData(), bytes.size(), -1, false, text.data(), used);
  EXPECT_EQ(used, bytes.size());
  // The length is needed because the text contains a zero character.
  const QString decoded = QString::fromUtf16(text.data(), n);
  EXPECT_TRUE(decoded.startsWith(QString::fromUtf16(u"x'\u00e9")));
  EXPECT_TRUE(decoded.endsWith(QStringLiteral("';")));
  EXPECT_EQ(UnicodeToEncoding(decoded, ctUtf8), bytes);
  // Strict encoding refuses the units that stand for kept bytes, so only a lenient encode restores
  // the input.
  EXPECT_THROW(UnicodeToEncoding(decoded, ctUtf8, true), ECharsetEncodingError);
  // the plain codec still reads "?" for them
  EXPECT_EQ(EncodingToUnicode(QByteArray("a\xFF"), ctUtf8), QStringLiteral("a?"));
  EXPECT_EQ(UnicodeToEncoding(QStringLiteral("a") + QChar(0xDC7F), ctUtf8), QByteArray("a?"));
}
