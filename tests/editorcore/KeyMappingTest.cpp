/*
 * Checks the key mapping from single keystrokes up to stored schemes. Key texts such as "Ctrl+Q,
 * S" are turned into key codes first, and lookups then take one or two pressed keystrokes packed
 * into one number. The command table and a lone scheme are tested in memory. The tests on
 * MappingFixture put keys into a registry store in a temporary directory, by hand or through a
 * scheme, and a Reload brings them into the mapping, so whatever is written must come before the
 * Reload that should see it.
 */
#include "editorcore/KeyMapping.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

using namespace VirtualKeys;

namespace {

// Packs the keystrokes the way CommandForKey takes them; an empty second text becomes 0, which
// stands for no second keystroke.
quint32 pressed(const QString &first, const QString &second = QString()) {
  return PressedKeys(TextToShortCut(first), second.isEmpty() ? 0 : TextToShortCut(second));
}

TShortKeys keys(const QString &text) {
  TShortKeys result = TextToShortKeys(text);
  EXPECT_FALSE(result.isEmpty()) << qPrintable(text);
  return result;
}

// A key mapping over a registry store of its own.
struct MappingFixture : ::testing::Test {
  // Declared before the mapping, so it is destroyed after it, and the directory with the store
  // goes only when the mapping no longer needs it.
  QTemporaryDir dir;
  TKeyMapping mapping;

  void SetUp() override {
    mapping.SetStoreFileName(dir.filePath(QStringLiteral("registry.sqlite")));
    mapping.SetRegKey(QStringLiteral("Software\\Vantix\\Tessaly\\KeyMapping"));
  }
  std::unique_ptr<TRegistry> reg() { return mapping.CreateRegistry(); }
  // Writes a binding into the store directly, past the overlap check of AddKeyMap, so a test can
  // store what a scheme would refuse. Values are numbered from 1: "Ctrl+Q, S" as binding 1 gives
  // CommandID, Shift1, Key1, Shift2 and Key2 under the binding's own key. A failed ASSERT_TRUE
  // leaves only this helper, not the test.
  void writeBinding(const QString &scheme, int number, int command, const TShortKeys &k) {
    auto r = reg();
    ASSERT_TRUE(
        r->OpenKey(QStringLiteral("\\%1\\%2\\%3").arg(mapping.RegKey(), scheme).arg(number), true));
    r->WriteInteger(QStringLiteral("CommandID"), command);
    for (int i = 0; i < k.size(); ++i) {
      r->WriteInteger(QStringLiteral("Shift%1").arg(i + 1), k[i].Shift);
      r->WriteInteger(QStringLiteral("Key%1").arg(i + 1), k[i].Key);
    }
  }
  void writeScheme(const QString &scheme, const QString &name) {
    auto r = reg();
    ASSERT_TRUE(r->OpenKey(QStringLiteral("\\%1\\%2").arg(mapping.RegKey(), scheme), true));
    r->WriteString(QStringLiteral("Name"), name);
  }
};

} // namespace

// Each text is read to a code and written back, so it must already be in the written order: Shift,
// Ctrl, Alt, key. The code is the virtual key with the modifier flags or-ed in: "Ctrl+/" gives
// VK_OEM_2 | scCtrl, and "F5" is VK_F1 + 4.
TEST(KeyValues, ShortCutTextsReadBackAndFollowTheModifierOrder) {
  struct Case {
    const char *text;
    quint16 key;
    TShortCut flags;
  } cases[] = {
      {"Home", VK_HOME, 0},         {"Shift+Ctrl+Alt+PgDn", VK_NEXT, scShift | scCtrl | scAlt},
      {"Ctrl+/", VK_OEM_2, scCtrl}, {"Ctrl+=", VK_OEM_PLUS, scCtrl},
      {"Alt+BkSp", VK_BACK, scAlt}, {"Shift+Ctrl+0", '0', scShift | scCtrl},
      {"F5", VK_F1 + 4, 0}};
  for (const Case &c : cases) {
    const TShortCut code = TextToShortCut(QString::fromLatin1(c.text));
    EXPECT_EQ(code, TShortCut(c.key | c.flags)) << c.text;
    EXPECT_EQ(ShortCutToText(code), QString::fromLatin1(c.text));
  }
  EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+Nowhere")), 0);
}

TEST(KeyValues, QtKeysMapToTheirVirtualKeys) {
  EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Home), VK_HOME);
  EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Q), 'Q');
  EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Return), VK_RETURN);
  EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Enter, Qt::KeypadModifier), VK_RETURN);
  // Shift+Ctrl+0 arrives as ")" with Shift on a US layout.
  EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_ParenRight, Qt::ShiftModifier), '0');
  // Qt names the character that Shift produced, not the key, so "?" has to be led back to the key
  // of "/".
  EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Question, Qt::ShiftModifier), VK_OEM_2);
  EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Backtab, Qt::ShiftModifier), VK_TAB);
  EXPECT_EQ(VirtualKeyToQtKey(VK_NEXT), Qt::Key_PageDown);
  EXPECT_EQ(QtKeyToVirtualKey(Qt::Key_Shift), 0);
}

// Zero marks an empty key, so it must not match even itself; otherwise a binding with an empty key
// would match an empty keystroke.
TEST(KeyValues, AKeyOfZeroIsNeverTheSameKey) {
  const TShortKey zero{};
  EXPECT_FALSE(SameShortKey(zero, zero));
  EXPECT_TRUE(SameShortKey(MakeShortKey('A', ksCtrl | 8), MakeShortKey('A', ksCtrl)));
  EXPECT_FALSE(IsKeyPrefix(TShortKeys{zero}, TShortKeys{zero}));
  EXPECT_TRUE(IsKeyPrefix(keys(QStringLiteral("Ctrl+Q, S")), keys(QStringLiteral("Ctrl+Q"))));
  EXPECT_FALSE(IsKeyPrefix(keys(QStringLiteral("Ctrl+Q")), keys(QStringLiteral("Ctrl+Q, S"))));
  EXPECT_EQ(SplitPressedKeys(pressed(QStringLiteral("Ctrl+Q"), QStringLiteral("S"))).size(), 2);
}

TEST(CommandTable, HoldsTheBuiltInCommandsWithoutOverlappingKeys) {
  TsqlCommands commands;
  RegisterEditorCommands(nullptr, &commands, {});
  QSet<int> ids;
  int withKey = 0;
  for (int i = 0; i < commands.Count(); ++i) {
    const TKeyMap &map = commands.Get(i)->KeyMap;
    ids.insert(map.CommandID);
    if (map.Keys.size() > 0 && map.Keys.first().Key != 0)
      ++withKey;
    for (int j = 0; j < i; ++j)
      EXPECT_FALSE(KeysOverlap(map.Keys, commands.Get(j)->KeyMap.Keys))
          << map.CommandID << " and " << commands.Get(j)->KeyMap.CommandID;
  }
  // A command with several bindings has one entry for each, so 210 entries share 176 numbers; 154
  // of the entries have a key.
  EXPECT_EQ(ids.size(), 176);
  EXPECT_EQ(commands.Count(), 210);
  EXPECT_EQ(withKey, 154);

  // Order: 17 after 20 in the first category, 1021 last.
  EXPECT_EQ(commands.FindCommand(17), commands.FindCommand(20) + 1);
  EXPECT_EQ(commands.Get(commands.Count() - 1)->KeyMap.CommandID, 1021);
  const int alt = commands.FindCommand(362);
  EXPECT_EQ(KeyMapToText(&commands.Get(alt)->KeyMap), QStringLiteral("Alt+Down"));
  // The second argument is the index where the search starts, so alt + 1 finds the next binding of
  // 362 rather than the same one.
  EXPECT_EQ(KeyMapToText(&commands.Get(commands.FindCommand(362, alt + 1))->KeyMap),
            QStringLiteral("Alt+Up"));
  EXPECT_EQ(commands.Get(commands.FindCommand(1008))->Caption, QStringLiteral("Format"));
  EXPECT_EQ(commands.Get(commands.FindCommand(1008))->Category, QStringLiteral("Quick Code"));
  // Removes every entry of the command: three here, from 210 to 207.
  commands.RemoveCommand(339);
  EXPECT_EQ(commands.Count(), 207);
}

TEST(CommandTable, ExtraCommandsFollowTheBuiltInOnes) {
  TsqlCommands commands;
  RegisterEditorCommands(nullptr, &commands, [](QObject *, TsqlCommands *c) {
    c->Add(1999, QStringLiteral("Fields"), TextToShortKeys(QStringLiteral("Ctrl+Alt+C")),
           QStringLiteral("Quick Code"), QStringLiteral("Show fields"));
  });
  EXPECT_EQ(commands.Count(), 211);
  EXPECT_EQ(commands.CommandForKey(pressed(QStringLiteral("Ctrl+Alt+C"))), 1999);
}

// The result tells three cases apart. A command number is a full match; -1 means that the first
// keystroke begins a longer binding but no command is reached, as for Ctrl+Q alone or Ctrl+Q, Z; 0
// means that no binding begins with it, as for Ctrl+W. The global table and the default scheme
// must give the same answers.
TEST(CommandTable, LooksUpOneAndTwoKeystrokes) {
  TKeyMappingScheme scheme;
  scheme.LoadDefaults();
  EXPECT_TRUE(scheme.ReadOnly());
  EXPECT_EQ(scheme.SubKey(), QStringLiteral("Default"));
  struct Case {
    const char *first, *second;
    int command;
  } cases[] = {{"Ctrl+Q", "", -1},          {"Ctrl+Q", "S", 7},   {"Home", "", 7},
               {"Ctrl+Alt+Space", "", 703}, {"Ctrl+K", "5", 416}, {"Shift+Ctrl+5", "", 416},
               {"Ctrl+G", "Ctrl+T", 532},   {"Ctrl+Q", "Z", -1},  {"Ctrl+W", "", 0}};
  for (const Case &c : cases) {
    const quint32 keysPressed =
        pressed(QString::fromLatin1(c.first), QString::fromLatin1(c.second));
    EXPECT_EQ(sqlCommands().CommandForKey(keysPressed), c.command) << c.first << c.second;
    EXPECT_EQ(scheme.CommandForKey(keysPressed), c.command) << c.first << c.second;
  }
  EXPECT_EQ(scheme.GetKeyStr(7), QStringLiteral("(Home), (Ctrl+Q, S)"));
  // The default scheme is loaded read-only, so this comes before its bindings are deleted. The
  // second delete returns false because nothing of command 7 is left.
  scheme.SetReadOnly(false);
  EXPECT_TRUE(scheme.DeleteMapsOfCommand(7));
  EXPECT_EQ(scheme.GetKeyStr(7), QString());
  EXPECT_FALSE(scheme.DeleteMapsOfCommand(7));
}

// Two bindings overlap when one is the beginning of the other. With Ctrl+K bound, Ctrl+K, 5 could
// not be told from it after the first keystroke; with Ctrl+Q, S bound, Ctrl+Q alone would hide it.
TEST(KeyScheme, RefusesKeysThatOverlapABindingInEitherDirection) {
  TKeyMappingScheme scheme;
  scheme.AddKeyMap(7, keys(QStringLiteral("Ctrl+Q, S")));
  scheme.AddKeyMap(411, keys(QStringLiteral("Ctrl+K")));
  struct Case {
    const char *keys;
    int holder;
  } cases[] = {{"Ctrl+K, 5", 411}, {"Ctrl+Q", 7}, {"Ctrl+Q, S", 7}};
  for (const Case &c : cases) {
    try {
      scheme.AddKeyMap(99, keys(QString::fromLatin1(c.keys)));
      ADD_FAILURE() << c.keys << " was added";
    } catch (const EKeysExists &e) {
      EXPECT_EQ(e.CommandID(), c.holder) << c.keys;
      EXPECT_EQ(e.Message(), QStringLiteral("This key combination already exists"));
    }
    EXPECT_EQ(scheme.MapCount(), 2);
  }
  // The lookup still reaches the two-key binding.
  EXPECT_EQ(scheme.CommandForKey(pressed(QStringLiteral("Ctrl+Q"))), -1);
  EXPECT_EQ(scheme.CommandForKey(pressed(QStringLiteral("Ctrl+Q"), QStringLiteral("S"))), 7);

  // A binding grows by a second keystroke; fixed ones and bad indexes do not.
  const int map = scheme.AddKeyMap(8, keys(QStringLiteral("Ctrl+O")));
  EXPECT_TRUE(scheme.AddKeyToMap(map, MakeShortKey('N', 0)));
  EXPECT_EQ(KeyMapToText(scheme.GetMap(map)), QStringLiteral("Ctrl+O, N"));
  EXPECT_FALSE(scheme.AddKeyToMap(17, MakeShortKey('N', 0)));
  const int fixed = scheme.AddKeyMap(9, keys(QStringLiteral("F9")), true);
  EXPECT_FALSE(scheme.AddKeyToMap(fixed, MakeShortKey('N', 0)));
  EXPECT_FALSE(scheme.DeleteKeyMaps(fixed));
}

TEST_F(MappingFixture, SavesAndLoadsSchemesWithoutTheirFixedBindings) {
  mapping.Reload();
  ASSERT_EQ(mapping.SchemeCount(), 1);
  TKeyMappingScheme *scheme = mapping.NewScheme(QStringLiteral("Mine"));
  EXPECT_EQ(scheme->SubKey(), QStringLiteral("1"));
  scheme->AddKeyMap(1, keys(QStringLiteral("F9")), true);
  scheme->AddKeyMap(7, keys(QStringLiteral("Ctrl+Q, S")));
  scheme->AddKeyMap(8, keys(QStringLiteral("End")));
  scheme->SaveToRegistry();
  // The choice is stored at once: the second mapping below finds this scheme current although
  // nothing else is saved.
  mapping.SetCurrentScheme(scheme);

  TKeyMapping reloaded;
  reloaded.SetStoreFileName(mapping.StoreFileName());
  reloaded.SetRegKey(mapping.RegKey());
  reloaded.Reload();
  ASSERT_EQ(reloaded.SchemeCount(), 2);
  TKeyMappingScheme *loaded = reloaded.CurrentScheme();
  ASSERT_EQ(loaded, reloaded.Schemas(1));
  EXPECT_EQ(loaded->Name(), QStringLiteral("Mine"));
  // Three bindings were added and two come back, since the fixed F9 is left out of the store. The
  // stored numbers have no gap for it: command 7 is binding 1 below.
  ASSERT_EQ(loaded->MapCount(), 2);
  EXPECT_EQ(loaded->GetKeyStr(7), QStringLiteral("(Ctrl+Q, S)"));
  auto r = reg();
  ASSERT_TRUE(r->OpenKeyReadOnly(QStringLiteral("\\%1\\1\\1").arg(mapping.RegKey())));
  EXPECT_EQ(r->ReadInteger(QStringLiteral("CommandID")), 7);
  EXPECT_EQ(r->ReadInteger(QStringLiteral("Key2")), int('S'));

  // Deleting the current scheme makes the default current again.
  reloaded.DeleteScheme(1);
  EXPECT_EQ(reloaded.CurrentScheme(), reloaded.Schemas(0));
  ASSERT_TRUE(r->OpenKeyReadOnly(QStringLiteral("\\") + mapping.RegKey()));
  EXPECT_EQ(r->ReadString(QStringLiteral("ActiveScheme")), QStringLiteral("Default"));
  EXPECT_FALSE(r->KeyExists(QStringLiteral("\\%1\\1").arg(mapping.RegKey())));
}

// Default, 1 and 3 make three schemes; the key "Backup" is not a number and is passed over. The
// gap at 2 is filled before 4 is taken.
TEST_F(MappingFixture, NewSchemeTakesTheFirstFreeNumber) {
  writeScheme(QStringLiteral("1"), QStringLiteral("One"));
  writeScheme(QStringLiteral("3"), QStringLiteral("Three"));
  writeScheme(QStringLiteral("Backup"), QStringLiteral("Not a scheme"));
  mapping.Reload();
  ASSERT_EQ(mapping.SchemeCount(), 3);
  EXPECT_EQ(mapping.NewScheme(QStringLiteral("Two"))->SubKey(), QStringLiteral("2"));
}

TEST_F(MappingFixture, AMissingActiveSchemeKeepsTheDefault) {
  writeScheme(QStringLiteral("1"), QStringLiteral("One"));
  {
    auto r = reg();
    ASSERT_TRUE(r->OpenKey(QStringLiteral("\\") + mapping.RegKey(), true));
    r->WriteString(QStringLiteral("ActiveScheme"), QStringLiteral("5"));
  }
  mapping.Reload();
  EXPECT_EQ(mapping.CurrentScheme(), mapping.Schemas(0));
  EXPECT_TRUE(mapping.CurrentScheme()->ReadOnly());
}

// Loading drops bad bindings one by one and goes on. Binding 2, Ctrl+Q, is the beginning of
// binding 1 and loses to it; 4 and 5 are unusable; 1, 3 and 6 remain, which makes three maps.
// Binding 6 shows that reading does not stop at a bad one.
TEST_F(MappingFixture, AStoredOverlappingBindingIsSkipped) {
  writeScheme(QStringLiteral("1"), QStringLiteral("Old"));
  writeBinding(QStringLiteral("1"), 1, 7, keys(QStringLiteral("Ctrl+Q, S")));
  writeBinding(QStringLiteral("1"), 2, 99, keys(QStringLiteral("Ctrl+Q")));
  writeBinding(QStringLiteral("1"), 3, 8, keys(QStringLiteral("End")));
  {
    // A binding without a command and one without keys are skipped too.
    auto r = reg();
    ASSERT_TRUE(r->OpenKey(QStringLiteral("\\%1\\1\\4").arg(mapping.RegKey()), true));
    r->WriteInteger(QStringLiteral("Key1"), 'A');
    ASSERT_TRUE(r->OpenKey(QStringLiteral("\\%1\\1\\5").arg(mapping.RegKey()), true));
    r->WriteInteger(QStringLiteral("CommandID"), 3);
    r->WriteString(QStringLiteral("Shift1"), QStringLiteral("not a number"));
    r->WriteInteger(QStringLiteral("Key1"), 'B');
  }
  writeBinding(QStringLiteral("1"), 6, 4, keys(QStringLiteral("Ctrl+D")));
  mapping.Reload();
  ASSERT_EQ(mapping.SchemeCount(), 2);
  const TKeyMappingScheme *scheme = mapping.Schemas(1);
  ASSERT_EQ(scheme->MapCount(), 3);
  EXPECT_EQ(scheme->CommandForKey(pressed(QStringLiteral("Ctrl+Q"), QStringLiteral("S"))), 7);
  EXPECT_EQ(scheme->FindMapByCommand(99), -1);
  EXPECT_EQ(scheme->CommandForKey(pressed(QStringLiteral("Ctrl+D"))), 4);
}

TEST_F(MappingFixture, ResetToDefaultsDeletesEveryUserScheme) {
  writeScheme(QStringLiteral("1"), QStringLiteral("One"));
  writeScheme(QStringLiteral("2"), QStringLiteral("Two"));
  mapping.Reload();
  ASSERT_EQ(mapping.SchemeCount(), 3);
  TKeyMapping copy;
  copy.Assign(&mapping);
  EXPECT_EQ(copy.SchemeCount(), 3);
  EXPECT_TRUE(copy.Schemas(0)->ReadOnly());
  EXPECT_EQ(copy.Schemas(2)->Name(), QStringLiteral("Two"));
  mapping.ResetToDefaults();
  EXPECT_EQ(mapping.SchemeCount(), 1);
  // The keys leave the store too, or the next Reload would bring the schemes back.
  EXPECT_FALSE(reg()->KeyExists(QStringLiteral("\\%1\\1").arg(mapping.RegKey())));
}
