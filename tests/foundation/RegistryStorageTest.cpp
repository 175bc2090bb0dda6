#include "StorageFixture.h"

#include "foundation/storage/RegistryStorage.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString TestKey(const char *name) {
  return QStringLiteral("Software\\TestStorage\\") + QLatin1String(name);
}

void DropKey(const QString &path) {
  TRegistry reg;
  reg.DeleteKey(QLatin1Char('\\') + path);
}

} // namespace

TEST(RegistryStorage, RoundTripsEveryStoredKindWithTheExactLayout) {
  const QString key = TestKey("RoundTrip");
  DropKey(key);
  TTestSettings saved;
  saved.FillWithValues();
  saved.SetRegKeyPath(key);
  ASSERT_TRUE(saved.SaveRegistry());

  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  EXPECT_EQ(reg.ValueNames(),
            QStringList({"Count", "Letter", "WideLetter", "Mode", "Enabled", "Ratio", "Scale",
                         "Name", "WideName", "AnsiName", "History"}));
  EXPECT_EQ(reg.KeyNames(), QStringList({"Columns", "Grid", "Options", "Spare"}));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Count")), -42);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Letter")), 'Q');
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("WideLetter")), 0x03A9);
  EXPECT_EQ(reg.ReadString(QStringLiteral("Mode")), QStringLiteral("vmTree"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Enabled")), QStringLiteral("False"));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("Ratio")), rdBinary);
  EXPECT_EQ(reg.GetDataSize(QStringLiteral("Ratio")), 8);
  EXPECT_DOUBLE_EQ(reg.ReadFloat(QStringLiteral("Ratio")), 1.0 / 3);
  EXPECT_EQ(reg.ReadString(QStringLiteral("WideName")), QStringLiteral("Ελληνικά 漢字"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("History")),
            QStringLiteral("\"SELECT 1\",\"a,b\",,\"\"\"q\"\"\""));
  ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + key + QStringLiteral("\\Options")));
  EXPECT_EQ(reg.ValueNames(), QStringList({"opAutoSave", "opConfirm", "opSound", "opColor"}));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("opAutoSave")), 0);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("opConfirm")), 1);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("opColor")), 1);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + key + QStringLiteral("\\Columns")));
  EXPECT_EQ(reg.ValueNames(), QStringList({"Version"})); // no count value
  EXPECT_EQ(reg.KeyNames(), QStringList({"Item0", "Item1", "Item2"}));
  ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + key + QStringLiteral("\\Columns\\Item1")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Caption")), QStringLiteral("Name"));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Width")), 200);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + key + QStringLiteral("\\Grid")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("RowHeight")), 25);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + key + QStringLiteral("\\Spare")));
  EXPECT_TRUE(reg.ValueNames().isEmpty());

  TTestSettings loaded;
  loaded.SetRegKeyPath(key);
  ASSERT_TRUE(loaded.LoadRegistry());
  EXPECT_TRUE(loaded.RegLoaded());
  EXPECT_EQ(loaded.Count(), -42);
  EXPECT_EQ(loaded.Letter(), 'Q');
  EXPECT_EQ(loaded.WideLetter(), QChar(0x03A9));
  EXPECT_EQ(loaded.Mode(), TTestSettings::vmTree);
  EXPECT_FALSE(loaded.Enabled());
  EXPECT_DOUBLE_EQ(loaded.Ratio(), 1.0 / 3);
  EXPECT_FLOAT_EQ(loaded.Scale(), 0.3f);
  EXPECT_EQ(loaded.Name(), saved.Name());
  EXPECT_EQ(QString(loaded.WideName()), QStringLiteral("Ελληνικά 漢字"));
  EXPECT_EQ(loaded.AnsiName(), QByteArray("plain"));
  EXPECT_EQ(loaded.Options(), saved.Options());
  EXPECT_EQ(loaded.Grid()->RowHeight(), 25);
  EXPECT_FALSE(loaded.Grid()->ShowLines());
  EXPECT_EQ(loaded.Grid()->FontName(), QStringLiteral("Mono"));
  EXPECT_EQ(loaded.History()->ToStringList(), saved.History()->ToStringList());
  EXPECT_EQ(loaded.Columns()->Version(), 3);
  ASSERT_EQ(loaded.Columns()->Count(), 3);
  EXPECT_EQ(loaded.Columns()->Item(2)->Caption(), QStringLiteral("Note"));
  EXPECT_EQ(loaded.Columns()->Item(2)->Width(), 120);
  EXPECT_EQ(loaded.Big(), 5); // 64-bit integers are not stored
  DropKey(key);
}

TEST(RegistryStorage, CollectionsLeaveNoStaleItemsAndLoadByListingSubkeys) {
  const QString key = TestKey("Items");
  DropKey(key);
  TTestSettings s;
  s.FillWithValues();
  s.Columns()->AddColumn(QStringLiteral("Extra"), 1);
  s.SetRegKeyPath(key);
  ASSERT_TRUE(s.SaveRegistry());
  s.Columns()->Delete(3);
  s.Columns()->Delete(0);
  ASSERT_TRUE(s.SaveRegistry());
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Columns"), false));
  EXPECT_EQ(reg.KeyNames(), QStringList({"Item0", "Item1"}));

  // gaps close up, numbers sort numerically, a non-number goes last
  reg.DeleteKey(QStringLiteral("Item0"));
  reg.DeleteKey(QStringLiteral("Item1"));
  for (const char *k : {"Item10", "Item0", "ItemX", "Item2", "Other"}) {
    ASSERT_TRUE(reg.OpenKey(
        QLatin1Char('\\') + key + QStringLiteral("\\Columns\\") + QLatin1String(k), true));
    reg.WriteString(QStringLiteral("Caption"), QLatin1String(k));
  }
  TTestSettings loaded;
  loaded.SetRegKeyPath(key);
  ASSERT_TRUE(loaded.LoadRegistry());
  QStringList captions;
  for (TCollectionItem *item : *loaded.Columns())
    captions << static_cast<TColumnItem *>(item)->Caption();
  EXPECT_EQ(captions, QStringList({"Item0", "Item2", "Item10", "ItemX"}));
  DropKey(key);
}

TEST(RegistryStorage, ValuesOfAnotherTypeKeepTheCurrentValue) {
  const QString key = TestKey("Types");
  DropKey(key);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(QStringLiteral("Enabled"), 0); // a Boolean kept as a number
    reg.WriteInteger(QStringLiteral("Name"), 5);    // a string property holding a number
    reg.WriteString(QStringLiteral("Mode"), QStringLiteral("vmGone"));
    reg.WriteString(QStringLiteral("Count"), QStringLiteral("text"));
    reg.WriteInteger(QStringLiteral("Ratio"), 1);
    reg.WriteInteger(QStringLiteral("Letter"), 'z');
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Options"), true));
    reg.WriteInteger(QStringLiteral("opSound"), 1);
    reg.WriteInteger(QStringLiteral("opColor"), 0);
  }
  TTestSettings s;
  s.SetRegKeyPath(key);
  EXPECT_TRUE(s.LoadRegistry());
  EXPECT_FALSE(s.Enabled());
  EXPECT_EQ(s.Name(), QStringLiteral("default"));
  EXPECT_EQ(s.Mode(), TTestSettings::vmList);
  EXPECT_EQ(s.Count(), 7);
  EXPECT_DOUBLE_EQ(s.Ratio(), 2.5);
  EXPECT_EQ(s.Letter(), 'z');
  EXPECT_EQ(s.Options(), TTestSettings::TOptions(TTestSettings::opSound));
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, false));
    reg.WriteString(QStringLiteral("Enabled"), QStringLiteral("true"));
    reg.WriteInteger(QStringLiteral("Mode"), 1);
  }
  s.SetEnabled(false);
  EXPECT_TRUE(s.LoadRegistry());
  EXPECT_TRUE(s.Enabled());
  EXPECT_EQ(s.Mode(), TTestSettings::vmGrid); // a number: 0 the first member, else the second
  DropKey(key);
}

TEST(RegistryStorage, MissingKeyLoadsNothingAndSaveCreatesParents) {
  const QString key = TestKey("Deep\\Missing\\Path");
  DropKey(TestKey("Deep"));
  TTestSettings s;
  s.SetRegKeyPath(key);
  EXPECT_TRUE(s.LoadRegistry());
  EXPECT_EQ(s.Count(), 7);
  EXPECT_EQ(s.Columns()->Count(), 0);
  EXPECT_FALSE(TRegistry().KeyExists(key));
  EXPECT_TRUE(s.SaveRegistry());
  EXPECT_TRUE(TRegistry().KeyExists(key));
  DropKey(TestKey("Deep"));
}

TEST(RegistryStorage, VetoedPropertiesAreNeitherWrittenNorReadAndHooksRewriteTexts) {
  const QString key = TestKey("Hooks");
  DropKey(key);
  TTestSettings s;
  s.FillWithValues();
  s.SetRegKeyPath(key);
  QStringList seen;
  s.OnRegSaveProperty() = [&](QObject *obj, const QString &name, bool &accept) {
    seen << name;
    if (name == QLatin1String("Count") || name == QLatin1String("Width"))
      accept = false;
  };
  s.OnRegSaveString() = [](QObject *, const QString &name, QString &value) {
    if (name == QLatin1String("Name"))
      value = QStringLiteral("scrambled:") + value;
  };
  s.RegStorage().OnSaveWideString = [](QObject *, const QString &, QString &value) {
    value += QStringLiteral("!");
  };
  ASSERT_TRUE(s.SaveRegistry());
  EXPECT_TRUE(seen.contains(QStringLiteral("Caption"))); // collection items see the hook too
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Count")));
  EXPECT_TRUE(reg.ReadString(QStringLiteral("Name")).startsWith(QStringLiteral("scrambled:")));
  ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + key + QStringLiteral("\\Columns\\Item0")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Width")));

  TTestSettings back;
  back.SetRegKeyPath(key);
  back.OnRegLoadProperty() = [](QObject *, const QString &name, bool &accept) {
    accept = name != QLatin1String("Mode");
  };
  back.OnRegLoadString() = [](QObject *, const QString &name, QString &value) {
    if (name == QLatin1String("Name"))
      value.remove(QStringLiteral("scrambled:"));
  };
  ASSERT_TRUE(back.LoadRegistry());
  EXPECT_EQ(back.Name(), s.Name());
  EXPECT_EQ(back.Mode(), TTestSettings::vmList); // vetoed: not read
  EXPECT_EQ(QString(back.WideName()), QStringLiteral("Ελληνικά 漢字!"));
  EXPECT_EQ(back.Columns()->Item(0)->Width(), 64);
  DropKey(key);
}

TEST(RegistryStorage, KindsFilterDecidesWhatIsStored) {
  const QString key = TestKey("Kinds");
  DropKey(key);
  TTestSettings s;
  s.FillWithValues();
  s.SetRegKeyPath(key);
  s.RegStorage().SetTypeKinds(DefaultTypeKinds - tkFloat - tkClass + tkVariant + tkInt64);
  ASSERT_TRUE(s.SaveRegistry());
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Ratio")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("History")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Big"))); // never stored
  EXPECT_TRUE(reg.KeyNames().filter(QStringLiteral("Grid")).isEmpty());
  EXPECT_EQ(reg.ReadString(QStringLiteral("Extra")), QStringLiteral("extra"));
  TTestSettings back;
  back.SetRegKeyPath(key);
  back.RegStorage().SetTypeKinds(DefaultTypeKinds + tkVariant);
  ASSERT_TRUE(back.LoadRegistry());
  EXPECT_EQ(back.Extra(), QVariant(QStringLiteral("extra")));
  DropKey(key);
}

TEST(RegistryStorage, NestedObjectKeepsValuesItNoLongerHas) {
  const QString key = TestKey("Nested");
  DropKey(key);
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Grid"), true));
    reg.WriteString(QStringLiteral("OldProperty"), QStringLiteral("kept"));
  }
  TTestSettings s;
  s.SetRegKeyPath(key);
  ASSERT_TRUE(s.SaveRegistry());
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + key + QStringLiteral("\\Grid")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("OldProperty")), QStringLiteral("kept"));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("RowHeight")), 18);
  DropKey(key);
}

TEST(RegistryStorage, HooksSeeTheKeyInUse) {
  const QString key = TestKey("Current");
  DropKey(key);
  TTestSettings s;
  s.FillWithValues();
  s.SetRegKeyPath(key);
  QStringList paths;
  s.OnRegSaveProperty() = [&](QObject *, const QString &name, bool &) {
    if (name == QLatin1String("Caption") || name == QLatin1String("Count"))
      paths << s.RegStorage().CurrentKeyPath();
  };
  ASSERT_TRUE(s.SaveRegistry());
  EXPECT_EQ(paths.value(0), key);
  EXPECT_EQ(paths.value(1), key + QStringLiteral("\\Columns\\Item0"));
  EXPECT_TRUE(s.RegStorage().CurrentKeyPath().isEmpty());
  DropKey(key);
}

namespace {

// Saves the settings again and again, every value carrying the round number.
[[noreturn]] void SavingChild(const QString &key) {
  try {
    TTestSettings s;
    s.SetRegKeyPath(key);
    for (int round = 1;; ++round) {
      s.SetCount(round);
      s.SetName(QStringLiteral("round %1").arg(round));
      s.Grid()->SetRowHeight(round);
      s.Columns()->Clear();
      for (int i = 0; i < round % 5 + 1; ++i)
        s.Columns()->AddColumn(QStringLiteral("c%1").arg(round), round);
      if (!s.SaveRegistry())
        _exit(2);
    }
  } catch (...) {
    _exit(3);
  }
}

} // namespace

TEST(RegistryStorage, LoadSeesAnotherProcessesSaveWholeOrNotAtAll) {
  const QString key = TestKey("Concurrent");
  DropKey(key);
  CloseRegistryConnections(); // no connection may cross the fork
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0)
    SavingChild(key);
  // the writer goes with the test, also when an assertion ends it early
  struct TKillChild {
    pid_t Pid;
    ~TKillChild() {
      kill(Pid, SIGKILL);
      waitpid(Pid, nullptr, 0);
    }
  } guard{pid};
  int consistent = 0;
  for (int i = 0; i < 20000 && consistent < 30; ++i) {
    TTestSettings s;
    s.SetRegKeyPath(key);
    ASSERT_TRUE(s.LoadRegistry());
    if (s.Count() == 7) { // nothing saved yet
      usleep(1000);
      continue;
    }
    const int round = s.Count();
    EXPECT_EQ(s.Name(), QStringLiteral("round %1").arg(round));
    EXPECT_EQ(s.Grid()->RowHeight(), round);
    ASSERT_EQ(s.Columns()->Count(), round % 5 + 1) << "round " << round;
    for (TCollectionItem *item : *s.Columns())
      EXPECT_EQ(static_cast<TColumnItem *>(item)->Width(), round);
    ++consistent;
  }
  EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), 0); // the writer never failed
  EXPECT_GT(consistent, 0);
  CloseRegistryConnections();
  DropKey(key);
}
