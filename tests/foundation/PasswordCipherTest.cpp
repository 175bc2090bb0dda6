/*
 * Checks the checksum, the block cipher, the stored password form built from both, and the choice
 * of key. A stored text is four lower-case hexadecimal CRC digits followed by the enciphered
 * blocks in hexadecimal, with the CRC taken over those digits. A text that does not fit this form
 * comes back as it is and is reported as clear. The key is shared by the whole process, so a test
 * that changes it has to put the default one back before it ends.
 */
#include "foundation/core/PasswordCipher.h"

#include "foundation/storage/Charsets.h"
#include "platform/rtl/SysUtils.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PasswordCipher, Crc16OfCheckString) {
  TCRC16 crc;
  crc.Process("123456789", 9);
  // 0xBB3D is the well-known check value of CRC-16/ARC for the nine digits.
  EXPECT_EQ(crc.Sum(), 0xBB3D);
  EXPECT_EQ(crc.AsString(), QStringLiteral("bb3d"));
  EXPECT_EQ(crc.Name(), QStringLiteral("16-bit Cyclic Redundancy Code (CRC16)"));
  // Byte 0 is the high half of the sum, the same order in which the text form bb3d is written.
  EXPECT_EQ(crc.GetTheByte(0), 0xBB);
  try {
    crc.GetTheByte(2);
    FAIL();
  } catch (const ERangeError &e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Call to TCRC16.GetByte [property Bytes] with index <> [0..1]"));
  }
  crc.Reset();
  EXPECT_EQ(crc.Sum(), 0);
}

TEST(PasswordCipher, BlockCipherInvertsAndNeedsWholeBlocks) {
  const QByteArray key = DefaultPasswordCipherKey();
  const QByteArray data("0123456789abcdef");
  const QByteArray enc = EncipherBlocks(data, key);
  EXPECT_NE(enc, data);
  EXPECT_EQ(enc.size(), 16);
  EXPECT_EQ(DecipherBlocks(enc, key), data);
  EXPECT_EQ(enc.left(8), EncipherBlocks(data.left(8), key)); // blocks are independent
  try {
    EncipherBlocks("abc", key);
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Length must be divisible by 8!"));
  }
}

TEST(PasswordCipher, StoredFormLengthsAndRoundTrip) {
  EXPECT_EQ(EncipherStoredPassword(QByteArray()), QString());
  EXPECT_EQ(DecipherStoredPassword(QByteArray()), QByteArray());
  // A block of 8 bytes gives 16 digits after the 4 CRC digits. Lengths 1 to 8 fit one block: 4 +
  // 16 = 20. Length 9 needs two: 4 + 32 = 36. Length 100 needs 13: 4 + 208 = 212. An exact
  // multiple such as 8 or 16 gets no extra block for padding.
  const struct {
    int length;
    int stored;
  } cases[] = {{1, 20}, {7, 20}, {8, 20}, {9, 36}, {16, 36}, {17, 52}, {100, 4 + 13 * 16}};
  // The fixed seed gives the same passwords in each run, so a failure can be repeated.
  QRandomGenerator rng(5);
  for (const auto &c : cases) {
    QByteArray pw;
    // bounded(0xDF) yields 0 to 0xDE, so the bytes run from 0x20 to 0xFE and hold no control
    // characters below 0x20.
    for (int i = 0; i < c.length; ++i)
      pw.append(char(0x20 + rng.bounded(0xDF)));
    if (pw.endsWith('\x01'))
      pw.back() = 'x';
    const QString stored = EncipherStoredPassword(pw);
    EXPECT_EQ(stored.size(), c.stored) << c.length;
    EXPECT_EQ(stored, stored.toLower());
    EXPECT_EQ(DecipherStoredPassword(stored.toLatin1()), pw);
    EXPECT_EQ(EncipherStoredPassword(pw), stored); // no salt
  }
  const QString a = EncipherStoredPassword("samefirst8-tail1");
  const QString b = EncipherStoredPassword("samefirst8-other");
  // Both passwords begin with the same 8 bytes, so with independent blocks and no salt digits 4 to
  // 19 agree. The second block, from digit 20 on, holds the differing ends.
  EXPECT_EQ(a.mid(4, 16), b.mid(4, 16));
  EXPECT_NE(a.mid(20), b.mid(20));
}

TEST(PasswordCipher, PasswordEndingInByteOneSurvives) {
  // Older texts were padded with 01 bytes that are cut off on reading, so a password that itself
  // ends in 01 must be stored in a way that tells the two apart. The samples end inside a block
  // (4, 2 and 10 bytes) and exactly at its end (8 bytes).
  for (const QByteArray &pw : {QByteArray("abc\x01"), QByteArray("1234567\x01"),
                              QByteArray("\x01\x01"), QByteArray("12345678\x01\x01")}) {
    const QString stored = EncipherStoredPassword(pw);
    EXPECT_EQ(DecipherStoredPassword(stored.toLatin1()), pw) << pw.toHex().constData();
  }
}

TEST(PasswordCipher, ReadsTextsStoredWithOnePadding) {
  // Texts written before: padded with 01 bytes, which are removed again.
  const QByteArray data = EncipherBlocks(QByteArray("secret\x01\x01"), DefaultPasswordCipherKey());
  // Six letters and two padding bytes make the whole block of 8 that EncipherBlocks demands. The
  // CRC below covers the hexadecimal digits, not the raw bytes.
  const QByteArray hex = data.toHex();
  TCRC16 crc;
  crc.Process(hex.constData(), int(hex.size()));
  const QByteArray stored = crc.AsString().toLatin1() + hex;
  EXPECT_EQ(DecipherStoredPassword(stored), QByteArray("secret"));
}

TEST(PasswordCipher, MalformedTextsComeBackUnchanged) {
  const QByteArray good = EncipherStoredPassword("password").toLatin1();
  // Only the CRC digits are raised to upper case. The reader wants them in lower case and takes
  // the text for a clear password otherwise.
  QByteArray upper = good;
  for (int i = 0; i < 4; ++i)
    upper[i] = QChar::fromLatin1(upper[i]).toUpper().toLatin1();
  const QByteArray odd = good.left(good.size() - 1);
  QByteArray damaged = good;
  // Index 10 lies behind the four CRC digits, so the text keeps its length and its valid digits
  // but no longer matches its checksum.
  damaged[10] = damaged[10] == 'a' ? 'b' : 'a';
  const QByteArray cases[] = {"pass", "abc", "", upper, odd, damaged, good + "zz"};
  for (const QByteArray &c : cases) {
    // Left without a value on purpose of the check: the call has to set it for each of these
    // texts, the empty one included.
    TStoredPasswordState state;
    if (c == upper && c == good)
      continue; // CRC digits without letters
    EXPECT_EQ(DecipherStoredPassword(c, state), c) << c.constData();
    EXPECT_EQ(state, TStoredPasswordState::spClear);
  }
}

TEST(PasswordCipher, TextFormKeepsEveryCharacter) {
  // The samples are a single letter, Latin letters beyond ASCII, Cyrillic with a character that
  // takes a surrogate pair, 60 ideographs, and 200 equal letters that span many blocks.
  const QString passwords[] = {
      QStringLiteral("x"), QString::fromUtf16(u"p\u00e4ssw\u00f6rd"),
      QString::fromUtf16(u"\u041f\u0430\u0440\u043e\u043b\u044c\U0001F511"),
      QString::fromUtf16(u"\u5bc6\u7801").repeated(30), QString(200, QChar('z'))};
  for (const QString &pw : passwords) {
    const QString stored = EncipherStoredPasswordText(pw);
    EXPECT_NE(stored, pw);
    EXPECT_EQ(DecipherStoredPasswordText(stored), pw);
  }
  // A password kept in ANSI bytes by an older version reads back too.
  const QString old = EncipherStoredPassword(UnicodeToAnsi(QString::fromUtf16(u"caf\u00e9")));
  EXPECT_EQ(DecipherStoredPasswordText(old), QString::fromUtf16(u"caf\u00e9"));
  EXPECT_EQ(DecipherStoredPasswordText(QStringLiteral("clear")), QStringLiteral("clear"));
}

TEST(PasswordCipher, KeyIsASettingAndAnotherKeyIsNoticed) {
  EXPECT_EQ(PasswordCipherKey(), QByteArray("Hb7mZc2xVd9kLw4pNf6tRg3sQj8yTe5u"));
  // A refused key leaves the one in use alone: the text stored next still deciphers under the
  // default key at the end of the test.
  EXPECT_FALSE(SetPasswordCipherKey("short"));
  const QByteArray pw("a typed password 123");
  const QByteArray stored = EncipherStoredPassword(pw).toLatin1();
  ASSERT_TRUE(SetPasswordCipherKey("0123456789abcdef0123456789ABCDEF"));
  const QByteArray other = EncipherStoredPassword(pw).toLatin1();
  EXPECT_NE(other, stored);
  TStoredPasswordState state;
  EXPECT_EQ(DecipherStoredPassword(other, state), pw);
  EXPECT_EQ(state, TStoredPasswordState::spDeciphered);
  // The CRC depends on the stored digits and not on the key, so it still matches under a wrong key
  // and the reader goes on to decipher to something else.
  EXPECT_NE(DecipherStoredPassword(stored, state), pw);
  // Under another key most texts decipher to control characters, which no
  // typed password holds; the format has no room for a real key check.
  int suspect = 0;
  // Each round writes under the default key and reads under the other one, so the key has to be
  // switched twice.
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(SetPasswordCipherKey(DefaultPasswordCipherKey()));
    const QByteArray p = "typed password no. " + QByteArray::number(i);
    const QByteArray s = EncipherStoredPassword(p).toLatin1();
    ASSERT_TRUE(SetPasswordCipherKey("0123456789abcdef0123456789ABCDEF"));
    EXPECT_NE(DecipherStoredPassword(s, state), p);
    suspect += state == TStoredPasswordState::spSuspect;
  }
  // A wrong result can by chance hold no control character, so the test asks for 40 of 50 and not
  // for all of them.
  EXPECT_GE(suspect, 40);
  ASSERT_TRUE(SetPasswordCipherKey(DefaultPasswordCipherKey()));
  EXPECT_EQ(DecipherStoredPassword(stored), pw);
}

// A site's own key is the file "password.key" beside the settings store:
// its 32 bytes or 64 hexadecimal digits, a line end after them allowed. A
// file that holds no key is refused by name and the key stays as it was.
TEST(PasswordCipher, TheSitesKeyIsTheFileBesideTheSettingsStore) {
  QTemporaryDir dir;
  // The variable names the settings store, and the key file is looked for in the same folder, so
  // this one setting moves both into the temporary folder. The old value is put back at the end.
  const QByteArray oldRegistry = qgetenv("TESSALY_REGISTRY");
  qputenv("TESSALY_REGISTRY", dir.filePath(QStringLiteral("registry.sqlite")).toUtf8());
  const QString keyFile = dir.filePath(QStringLiteral("password.key"));
  // This must hold before the loop starts, because the loop deletes and writes the file of that
  // name. A path outside the temporary folder would be a real key file.
  ASSERT_EQ(PasswordKeyFileName(), keyFile);
  const QByteArray raw("0123456789abcdef0123456789ABCDEF");
  const QByteArray hex = raw.toHex();
  // Null and empty mean different things in this table. QByteArray() as content writes no file and
  // the default key stays, while "" writes an empty file, which is refused.
  const struct {
    const char *Name;
    QByteArray Content; // null: no file
    QByteArray Key;     // null: refused
  } cases[] = {
      {"no file", QByteArray(), DefaultPasswordCipherKey()},
      {"32 bytes", raw, raw},
      {"32 bytes and a line end", raw + "\n", raw},
      {"64 digits", hex, raw},
      {"64 digits and CR LF", hex.toUpper() + "\r\n", raw},
      {"too short", "short\n", QByteArray()},
      {"64 signs not all digits", hex.left(63) + "g", QByteArray()},
      {"empty", "", QByteArray()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from the default key and without the file of the case before, so no result
    // can be carried over.
    ASSERT_TRUE(SetPasswordCipherKey(DefaultPasswordCipherKey()));
    QFile::remove(keyFile);
    if (!c.Content.isNull()) {
      // The file object ends with this block, which closes the file and flushes its content before
      // the key is loaded.
      QFile f(keyFile);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.Content);
    }
    if (c.Key.isNull()) {
      try {
        LoadPasswordCipherKeySetting();
        // ADD_FAILURE notes the failure but does not leave the test, so the remaining cases run
        // and the environment variable is put back.
        ADD_FAILURE() << "taken";
      } catch (const Exception &e) {
        EXPECT_TRUE(e.Message().contains(QDir::toNativeSeparators(keyFile)))
            << e.Message().toStdString();
      }
      EXPECT_EQ(PasswordCipherKey(), DefaultPasswordCipherKey());
    } else {
      EXPECT_NO_THROW(LoadPasswordCipherKeySetting());
      EXPECT_EQ(PasswordCipherKey(), c.Key);
    }
  }
  // a folder of that name cannot be read
  QFile::remove(keyFile);
  // A folder in place of the file exists but cannot be read as one. That must raise an error and
  // not count as a missing file, which would quietly mean the default key.
  ASSERT_TRUE(QDir().mkpath(keyFile));
  EXPECT_THROW(LoadPasswordCipherKeySetting(), Exception);
  EXPECT_EQ(PasswordCipherKey(), DefaultPasswordCipherKey());
  ASSERT_TRUE(SetPasswordCipherKey(DefaultPasswordCipherKey()));
  qputenv("TESSALY_REGISTRY", oldRegistry);
}
