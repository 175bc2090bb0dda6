/*
 * Tests a registry kept in a database file as a tree of keys and typed values. A path without a
 * leading backslash starts at the open key, or at the root when none is open, hence the CloseKey
 * calls and leading backslashes before lookups and deletions. Connections can outlive the
 * TRegistry objects that used them, so CloseRegistryConnections comes before a check of what is
 * stored. TRegIniFile offers the same store in INI terms, and TRegistryTransaction groups writes.
 * Tests share the default store, so keys left behind would be visible to later ones.
 */
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

TEST(Registry, CreatesOpensAndDeletesKeysRecursively) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\TestKeys\\A\\B"), true));
  EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\TestKeys\\A\\B"));
  reg.WriteString(QStringLiteral("v"), QStringLiteral("x"));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("C"), true)); // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\TestKeys\\A\\B\\C"));
  reg.CloseKey();
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("software\\testkeys\\a\\b\\c")));
  EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\TestKeys\\Missing"), false));
  // Deletion takes the whole subtree A, B and C but leaves the parent; a second call finds nothing
  // and returns false.
  EXPECT_TRUE(reg.DeleteKey(QStringLiteral("Software\\TestKeys\\A")));
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\TestKeys\\A\\B")));
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\TestKeys\\A")));
  EXPECT_TRUE(reg.KeyExists(QStringLiteral("Software\\TestKeys")));
  EXPECT_FALSE(reg.DeleteKey(QStringLiteral("Software\\TestKeys\\A")));
}

TEST(Registry, ListsKeysInNameOrderAndValuesInWrittenOrderKeepingCase) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\TestOrder"), true));
  for (const char *k : {"Item2", "Item10", "item1", "Item0", "ItemX"})
    reg.CreateKey(QString::fromLatin1(k));
  reg.CreateKey(QStringLiteral("ITEM1")); // same key as item1
  // Keys sort as text without regard to case, so Item10 comes before Item2; ITEM1 found the
  // existing key and its first spelling item1 stays.
  EXPECT_EQ(reg.KeyNames(), QStringList({"Item0", "item1", "Item10", "Item2", "ItemX"}));
  reg.WriteString(QStringLiteral("Zeta"), QStringLiteral("1"));
  reg.WriteString(QStringLiteral("alpha"), QStringLiteral("2"));
  reg.WriteString(QStringLiteral("ZETA"), QStringLiteral("3")); // overwrite keeps place and case
  EXPECT_EQ(reg.ValueNames(), QStringList({"Zeta", "alpha"}));
  EXPECT_EQ(reg.ReadString(QStringLiteral("zeta")), QStringLiteral("3"));
  EXPECT_TRUE(reg.HasSubKeys());
  EXPECT_TRUE(reg.DeleteValue(QStringLiteral("ALPHA")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("alpha")));
  reg.DeleteKey(QStringLiteral("\\Software\\TestOrder"));
}

TEST(Registry, TypedValuesRoundTripAndCheckTheirType) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\TestTypes"), true));
  const QString unicode = QStringLiteral("Grüße – Ελληνικά – 漢字 – 😀");
  reg.WriteString(QStringLiteral("s"), unicode);
  reg.WriteExpandString(QStringLiteral("e"), QStringLiteral("$HOME/x"));
  reg.WriteMultiString(QStringLiteral("m"), {QStringLiteral("a"), QString(), QStringLiteral("ü")});
  reg.WriteInteger(QStringLiteral("i"), -123456);
  reg.WriteBool(QStringLiteral("b"), true);
  reg.WriteFloat(QStringLiteral("f"), 3.25);
  reg.WriteBinaryData(QStringLiteral("bin"), QByteArray("\x00\x01\xFF", 3));
  EXPECT_EQ(reg.ReadString(QStringLiteral("s")), unicode);
  EXPECT_EQ(reg.GetDataType(QStringLiteral("e")), rdExpandString);
  EXPECT_EQ(reg.ReadString(QStringLiteral("e")), QStringLiteral("$HOME/x"));
  EXPECT_EQ(reg.ReadMultiString(QStringLiteral("m")), QStringList({"a", "", "ü"}));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("i")), -123456);
  EXPECT_TRUE(reg.ReadBool(QStringLiteral("b")));
  EXPECT_DOUBLE_EQ(reg.ReadFloat(QStringLiteral("f")), 3.25);
  // a double is an 8-byte binary value holding the IEEE bits, little-endian
  EXPECT_EQ(reg.GetDataType(QStringLiteral("f")), rdBinary);
  // 3.25 is 0x400A000000000000, so stored low byte first it ends in 0A 40.
  EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("f")), QByteArray("\0\0\0\0\0\0\x0a\x40", 8));
  EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("bin")), QByteArray("\x00\x01\xFF", 3));
  EXPECT_EQ(reg.GetDataSize(QStringLiteral("i")), 4);
  // A missing value has size -1 and reads as an empty string, yet as an integer it throws, just
  // like a value of the wrong type.
  EXPECT_EQ(reg.GetDataSize(QStringLiteral("none")), -1);
  EXPECT_EQ(reg.ReadString(QStringLiteral("none")), QString());
  EXPECT_THROW(reg.ReadInteger(QStringLiteral("s")), ERegistryException);
  EXPECT_THROW(reg.ReadString(QStringLiteral("i")), ERegistryException);
  EXPECT_THROW(reg.ReadFloat(QStringLiteral("i")), ERegistryException);
  EXPECT_THROW(reg.ReadInteger(QStringLiteral("none")), ERegistryException);
  try {
    reg.ReadInteger(QStringLiteral("s"));
  } catch (const ERegistryException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid data type for 's'"));
  }
  reg.DeleteKey(QStringLiteral("\\Software\\TestTypes"));
}

TEST(Registry, ReadOnlyAccessRefusesWritesAndCreatesNothing) {
  TRegistry ro(KEY_READ);
  // Asking to create the key is not enough: without write access the call returns false and leaves
  // no key behind.
  EXPECT_FALSE(ro.OpenKey(QStringLiteral("Software\\TestRO"), true));
  EXPECT_FALSE(ro.KeyExists(QStringLiteral("Software\\TestRO")));
  TRegistry rw;
  ASSERT_TRUE(rw.OpenKey(QStringLiteral("Software\\TestRO"), true));
  rw.WriteInteger(QStringLiteral("x"), 1);
  // The object was built with full access, but a key opened read-only refuses writes through it;
  // the refused write leaves the old 1.
  ASSERT_TRUE(rw.OpenKeyReadOnly(QStringLiteral("\\Software\\TestRO")));
  EXPECT_THROW(rw.WriteInteger(QStringLiteral("x"), 2), ERegistryException);
  EXPECT_EQ(rw.ReadInteger(QStringLiteral("x")), 1);
  rw.CloseKey();
  rw.DeleteKey(QStringLiteral("Software\\TestRO"));
}

TEST(Registry, RootsAreSeparateTreesAndKeysMove) {
  TRegistry reg;
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\TestRoots"), true));
  reg.WriteString(QStringLiteral("where"), QStringLiteral("machine"));
  // Changing the root also drops the open key: the paths that follow start at the new root
  // although CloseKey was not called.
  reg.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\TestRoots")));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\TestMove\\Old\\Sub"), true));
  reg.WriteInteger(QStringLiteral("n"), 7);
  reg.CloseKey();
  // The last argument true deletes the old key after copying it with its subkeys and values;
  // false, used further down, only copies.
  reg.MoveKey(QStringLiteral("Software\\TestMove\\Old"), QStringLiteral("Software\\TestMove\\New"),
              true);
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software\\TestMove\\Old")));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\TestMove\\New\\Sub"), false));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("n")), 7);
  reg.CloseKey();
  reg.DeleteKey(QStringLiteral("Software\\TestMove"));
}

// Names pasted from a file with its byte-order mark, lone surrogates of a
// UTF-16 text and control characters read back exactly; a name read back
// as "" would open the key itself again.
TEST(Registry, NamesValuesAndStringsReadBackExactly) {
  const QString texts[] = {
      QString(QChar(0xFEFF)),
      QString(QChar(0xFEFF)) + QChar(0xFEFF),
      QString(QChar(0xFEFF)) + QStringLiteral("a"),
      QString(QChar(0xD800)),
      QStringLiteral("a") + QChar(0xDC00) + QStringLiteral("b"),
      QString(QChar(0xDBFF)) + QChar(0xFEFF),
      QStringLiteral("x\u00e4\U0001F600\t \x01"),
  };
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\TestExact"), true));
  for (const QString &text : texts) {
    // Shown as hex, since several of these texts are invisible or cannot be printed.
    SCOPED_TRACE(text.toUtf8().toHex().toStdString());
    reg.CloseKey();
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\TestExact\\") + text, true));
    reg.WriteString(text, text);
    reg.WriteMultiString(QStringLiteral("m"), {text, text});
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\TestExact"), false));
    EXPECT_EQ(reg.KeyNames(), QStringList{text});
    ASSERT_TRUE(reg.OpenKey(text, false));
    EXPECT_EQ(reg.ValueNames(), QStringList({text, QStringLiteral("m")}));
    EXPECT_EQ(reg.ReadString(text), text);
    EXPECT_EQ(reg.ReadMultiString(QStringLiteral("m")), QStringList({text, text}));
    // Strings are measured as UTF-16 with a closing zero: the mark followed by a has 2 units, so
    // (2 + 1) * 2 = 6 bytes.
    EXPECT_EQ(reg.GetDataSize(text), int(text.size() + 1) * 2);
    EXPECT_FALSE(reg.HasSubKeys());
    reg.CloseKey();
    reg.DeleteKey(QStringLiteral("\\Software\\TestExact\\") + text);
  }
  reg.DeleteKey(QStringLiteral("\\Software\\TestExact"));
}

// A copy into the key's own subtree copies the tree as it was; a move
// there, which would delete the copy with the old key, is refused.
TEST(Registry, KeysAreNotMovedIntoTheirOwnSubtree) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\TestInto\\A\\S"), true));
  reg.WriteInteger(QStringLiteral("n"), 1);
  reg.CloseKey();
  // The refusal is silent: nothing is thrown, so the checks look at S, which still holds n and has
  // gained no subkey B.
  reg.MoveKey(QStringLiteral("Software\\TestInto\\A"),
              QStringLiteral("Software\\TestInto\\A\\S\\B"), true);
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\TestInto\\A\\S"), false));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("n")), 1);
  EXPECT_FALSE(reg.HasSubKeys());
  reg.CloseKey();
  reg.MoveKey(QStringLiteral("Software\\TestInto\\A"), QStringLiteral("Software\\TestInto\\A\\B"),
              false);
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\TestInto\\A"), false));
  EXPECT_EQ(reg.KeyNames(), QStringList({"B", "S"}));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("B"), false));
  // B holds the old content of A, which was just S; a copy that read the tree while writing to it
  // would find B inside B.
  EXPECT_EQ(reg.KeyNames(), QStringList({"S"}));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("S"), false));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("n")), 1);
  EXPECT_FALSE(reg.HasSubKeys());
  reg.CloseKey();
  reg.DeleteKey(QStringLiteral("\\Software\\TestInto"));
}

TEST(RegIniFile, SectionsAreSubkeysAndNumbersAreText) {
  {
    TRegIniFile ini(QStringLiteral("Software\\TestRegIni"));
    ini.WriteInteger(QStringLiteral("Main"), QStringLiteral("Width"), 640);
    ini.WriteBool(QStringLiteral("Main"), QStringLiteral("Visible"), true);
    ini.WriteString(QStringLiteral("Other"), QStringLiteral("Name"), QStringLiteral("x"));
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\TestRegIni\\Main"), false));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("Width")), rdString);
  EXPECT_EQ(reg.ReadString(QStringLiteral("Width")), QStringLiteral("640"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Visible")), QStringLiteral("1"));
  // A true integer value and a text that is no number are added by hand to test reading: the first
  // is converted, the second gives the default, as does a missing value.
  reg.WriteInteger(QStringLiteral("Dword"), 9);
  reg.WriteString(QStringLiteral("Bad"), QStringLiteral("abc"));
  TRegIniFile ro(QStringLiteral("Software\\TestRegIni"), KEY_READ);
  EXPECT_EQ(ro.ReadInteger(QStringLiteral("main"), QStringLiteral("width"), 0), 640);
  EXPECT_EQ(ro.ReadInteger(QStringLiteral("Main"), QStringLiteral("Dword"), 0), 9);
  EXPECT_EQ(ro.ReadInteger(QStringLiteral("Main"), QStringLiteral("Bad"), -1), -1);
  EXPECT_EQ(ro.ReadInteger(QStringLiteral("Main"), QStringLiteral("Missing"), -2), -2);
  EXPECT_TRUE(ro.ReadBool(QStringLiteral("Main"), QStringLiteral("Visible"), false));
  TStringList sections;
  ro.ReadSections(&sections);
  EXPECT_EQ(sections.ToStringList(), QStringList({"Main", "Other"}));
  // Read-only access to a base key that does not exist gives the defaults and must not create the
  // key.
  TRegIniFile none(QStringLiteral("Software\\TestRegIniMissing"), KEY_READ);
  EXPECT_EQ(none.ReadString(QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\TestRegIniMissing")));
  TRegIniFile rw(QStringLiteral("Software\\TestRegIni"));
  rw.EraseSection(QStringLiteral("MAIN"));
  EXPECT_FALSE(rw.SectionExists(QStringLiteral("Main")));
  EXPECT_TRUE(rw.SectionExists(QStringLiteral("Other")));
  reg.CloseKey();
  reg.DeleteKey(QStringLiteral("Software\\TestRegIni"));
}

TEST(Registry, TransactionsKeepAllWritesOrNone) {
  TRegistry reg;
  {
    // Leaving the scope without Commit rolls back, and the key created inside goes along with the
    // value.
    TRegistryTransaction t(reg);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\TestTx\\Dropped"), true));
    reg.WriteInteger(QStringLiteral("a"), 1);
  } // no commit
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\TestTx\\Dropped")));
  {
    TRegistryTransaction outer(reg);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\TestTx\\Kept"), true));
    reg.WriteInteger(QStringLiteral("a"), 1);
    {
      TRegistryTransaction inner(reg);
      reg.WriteInteger(QStringLiteral("b"), 2);
    } // the inner part is undone, the outer goes on
    // The key opened before the inner transaction is still open and writable; a and c are kept
    // when outer commits, b is not.
    reg.WriteInteger(QStringLiteral("c"), 3);
    outer.Commit();
  }
  CloseRegistryConnections();
  TRegistry check(KEY_READ);
  ASSERT_TRUE(check.OpenKeyReadOnly(QStringLiteral("Software\\TestTx\\Kept")));
  EXPECT_EQ(check.ValueNames(), QStringList({"a", "c"}));
  check.CloseKey();
  reg.CloseKey();
  reg.DeleteKey(QStringLiteral("Software\\TestTx"));
}

TEST(Registry, StoreFollowsTheOverrideAndIsPrivate) {
  EXPECT_EQ(RegistryStoreFileName(), qEnvironmentVariable("TESSALY_REGISTRY"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("deep/own.sqlite"));
  {
    // The second argument names a store file of its own. Its folder deep does not exist yet and is
    // created along with it.
    TRegistry reg(KEY_ALL_ACCESS, file);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), true));
    reg.WriteString(QStringLiteral("v"), QStringLiteral("1"));
  }
  CloseRegistryConnections();
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
            QFileDevice::Permissions());
  TRegistry again(KEY_READ, file);
  ASSERT_TRUE(again.OpenKeyReadOnly(QStringLiteral("K")));
  EXPECT_EQ(again.ReadString(QStringLiteral("v")), QStringLiteral("1"));
}

namespace {

constexpr int kValues = 40;

// The repetition makes the value long, 50 times old-3- being 300 characters, so that a
// half-written one can be told from a whole one.
QString OldValue(int i) {
  return QStringLiteral("old-%1-").arg(i).repeated(50);
}
QString NewValue(int i, int round) {
  return QStringLiteral("new-%1-%2-").arg(i).arg(round).repeated(50);
}

// The writer of the fault test: rewrites every value again and again, each
// write in its own process-visible transaction, until it is killed.
[[noreturn]] void WriterChild(const QString &file) {
  // Nothing may leave this function in the forked child: a return or an exception would carry on
  // with the parent's test run. _exit also skips the exit handlers and destructors inherited from
  // the parent. Codes 2 and 3 tell a failed open from an exception.
  try {
    TRegistry reg(KEY_ALL_ACCESS, file);
    if (!reg.OpenKey(QStringLiteral("Burst"), true))
      _exit(2);
    for (int round = 0;; ++round) {
      for (int i = 0; i < kValues; ++i) {
        reg.WriteString(QStringLiteral("V%1").arg(i), NewValue(i, round));
        reg.WriteBinaryData(QStringLiteral("B%1").arg(i), NewValue(i, round).toUtf8());
      }
      // The flag appears only after a complete first round, so by then each value has been
      // overwritten once and the parent can expect changes.
      if (round == 0) {
        // tell the parent the burst is under way
        QFile flag(file + QStringLiteral(".started"));
        flag.open(QIODevice::WriteOnly);
      }
    }
  } catch (...) {
    _exit(3);
  }
}

bool IsOldOrNew(const QString &value, int i) {
  if (value == OldValue(i))
    return true;
  // The closing dash keeps index 1 from matching a value of index 12.
  const QString prefix = QStringLiteral("new-%1-").arg(i);
  if (!value.startsWith(prefix))
    return false;
  // Reads the round from the first repetition and rebuilds the whole value from it. For index 3,
  // new-3-7-new-3-7-... gives 7 and must equal NewValue(3, 7); a value that changes to round 8
  // halfway does not.
  const int round = value.mid(prefix.size()).section(QLatin1Char('-'), 0, 0).toInt();
  return value == NewValue(i, round);
}

} // namespace

TEST(RegistryFault, KilledWriterLeavesOldOrNewValues) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("fault.sqlite"));
  {
    TRegistry reg(KEY_ALL_ACCESS, file);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Burst"), true));
    for (int i = 0; i < kValues; ++i) {
      reg.WriteString(QStringLiteral("V%1").arg(i), OldValue(i));
      reg.WriteBinaryData(QStringLiteral("B%1").arg(i), OldValue(i).toUtf8());
    }
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    CloseRegistryConnections(); // no connection may cross the fork
    QFile::remove(file + QStringLiteral(".started"));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
      WriterChild(file);
    // An ASSERT that fails returns from the test; this guard then kills the endless child and
    // reaps it.
    struct TKillChild {
      pid_t Pid;
      ~TKillChild() {
        // The check matters because kill with 0 would signal the whole process group, this test
        // included.
        if (Pid > 0) {
          kill(Pid, SIGKILL);
          waitpid(Pid, nullptr, 0);
        }
      }
    } guard{pid};
    for (int wait = 0; wait < 2000 && !QFile::exists(file + QStringLiteral(".started")); ++wait)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // a second writer in this process works while the child writes
    {
      TRegistry other(KEY_ALL_ACCESS, file);
      ASSERT_TRUE(other.OpenKey(QStringLiteral("Parent"), true));
      other.WriteInteger(QStringLiteral("attempt"), attempt);
    }
    // The pause is 15, 35 and 55 ms in the three attempts, so the kill falls at different points
    // of the writing.
    std::this_thread::sleep_for(std::chrono::milliseconds(15 + 20 * attempt));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child is reaped and its id may be given to another process, so the guard is disarmed.
    guard.Pid = 0;
    // kill also succeeds on a child that has exited but is not yet reaped, so only the status
    // shows that it was still writing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended on its own with " << status;

    CloseRegistryConnections();
    TRegistry reg(KEY_READ, file);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Burst")));
    ASSERT_EQ(reg.ValueNames().size(), 2 * kValues);
    int changed = 0;
    for (int i = 0; i < kValues; ++i) {
      const QString v = reg.ReadString(QStringLiteral("V%1").arg(i));
      EXPECT_TRUE(IsOldOrNew(v, i)) << "V" << i << " = " << v.left(40).toStdString();
      // V and B are judged apart, since each is its own write and the kill may fall between them.
      const QString b = QString::fromUtf8(reg.ReadBinaryData(QStringLiteral("B%1").arg(i)));
      EXPECT_TRUE(IsOldOrNew(b, i)) << "B" << i;
      changed += v != OldValue(i);
    }
    // Without this the test would pass even if the child had written nothing.
    EXPECT_GT(changed, 0);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Parent")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("attempt")), attempt);
  }
}
