/*
 * Runs the settings export wizard against a registry store of its own and checks the resulting
 * .reg file, the log and the wizard's pages. First come plain tests of the template and database
 * list rules; the rest share a fixture whose SetUp fills the store and whose Open, Select and Run
 * drive the wizard. Results are checked in two ways: by reading the UTF-16 text of the file, and
 * by importing it into a second store and comparing both stores value by value. A wizard has to be
 * open before Select or Run is called, and freed before Open can give a new one. Databases land in
 * the file in the order they were chosen, so tests depend on the order of their Select calls.
 */
#include "options/OptionsExportF.h"
#include "options/rules/OptionsExportRules.h"

#include "tests/options/OptionsTestSupport.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Screenshots.h"

#include "appcore/CoreFunx.h"
#include "appcore/GlobalDm.h"
#include "editor/SQLUniMemo.h"
#include "foundation/core/AppSettingsClasses.h"
#include "frames/controls/cxDvsEdit.h"
#include "frames/controls/krDualList.h"
#include "platform/registry/Registry.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "sqlwindows/ProgressFm.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMap>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <sys/stat.h>

namespace Rules = OptionsExportRules;

namespace {

// Every value below a key: "subkey path\value name" -> type and bytes.
using TValues = QMap<QString, QPair<quint32, QByteArray>>;

// Walks the tree depth first with a single registry object. Paths are full paths from the root
// key, because each call moves the object to another key. A key that does not open adds nothing,
// so a missing path ends as an empty map and not as an error.
void Collect(TRegistry &reg, const QString &path, const QString &prefix, TValues &into) {
  if (!reg.OpenKeyReadOnly(path))
    return;
  for (const QString &name : reg.ValueNames()) {
    quint32 type = 0;
    QByteArray data;
    reg.ReadRaw(name, type, data);
    // Names are lowered so that two stores compare without regard to case. A value Width in the
    // subkey Forms\fmSQLEditor becomes "\forms\fmsqleditor|width"; one directly in the start key
    // becomes "|width".
    into.insert(prefix + QLatin1Char('|') + name.toLower(), {type, data});
  }
  // Taken before the recursion: the nested calls open other keys on the same object, after which
  // KeyNames would list the children of the wrong key.
  const QStringList keys = reg.KeyNames();
  for (const QString &key : keys)
    Collect(reg, path + QLatin1Char('\\') + key, prefix + QLatin1Char('\\') + key.toLower(), into);
}

// A text value's bytes as the settings store keeps them.
QByteArray StoredText(const QString &text) {
  return text.toUtf8();
}

// Reads the store in force when no store is named, otherwise the store file given. The map's keys
// are relative to the path, so the same key in two stores, or two differently numbered items, can
// be compared directly.
TValues Values(const QString &path, const QString &store = QString()) {
  TRegistry reg(KEY_READ);
  std::unique_ptr<TRegistry> other;
  TRegistry *r = &reg;
  // The second registry object is created only for a named store; the pointer lets the code below
  // serve both cases, and the unique_ptr keeps the object alive until the values are collected.
  if (!store.isEmpty()) {
    other = std::make_unique<TRegistry>(KEY_READ, store);
    r = other.get();
  }
  r->SetRootKey(HKEY_CURRENT_USER);
  TValues values;
  Collect(*r, path, QString(), values);
  return values;
}

// The assertion leaves only this helper when the key cannot be opened, not the calling test, which
// then goes on without the value.
void WriteValue(const QString &key, const QString &name, const QString &value) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, true));
  reg.WriteString(name, value);
}

// Decodes the file by hand as little-endian UTF-16, low byte first: the bytes 5B 00 give "[". A
// file that cannot be opened reads as empty text, so a check that something is absent needs
// another check that the file has content.
QString FileText(const QString &file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    return QString();
  const QByteArray bytes = f.readAll();
  QString text;
  // Starts at 2 to step over the byte order mark, which is checked on the raw bytes elsewhere. The
  // bound i + 1 leaves out a single odd byte at the end instead of reading past it.
  for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
    text += QChar(char16_t(quint8(bytes.at(i)) | (quint8(bytes.at(i + 1)) << 8)));
  return text;
}

QStringList KeyLines(const QString &text) {
  QStringList keys;
  for (const QString &line : text.split(QStringLiteral("\r\n")))
    if (line.startsWith(QLatin1Char('[')))
      keys << line.mid(1, line.size() - 2);
  return keys;
}

} // namespace

TEST(OptionsExportRules, TemplatesKeepTheChoicesAndMissingKeysReadAsTicked) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("t.omt"));
  Rules::TChoices c;
  c.FileName = QStringLiteral("/x/s.reg");
  c.Options[Rules::oMRU] = false;
  c.Options[Rules::oFavoriteQueries] = false;
  c.IncludePasswords = true;
  // Deliberately not in alphabetical order: the entries are numbered from 0 as listed, so "a
  // [db1]" must come out as Database_1, and loading must give the same order back.
  c.Databases = {QStringLiteral("b [db2]"), QStringLiteral("a [db1]")};
  Rules::SaveTemplate(file, c);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains(QLatin1String("[General]\r\nFileName=/x/s.reg"))) << S(text);
  EXPECT_TRUE(text.contains(QLatin1String("MRUs=0"))) << S(text);
  EXPECT_TRUE(text.contains(QLatin1String("Favorite Queries=0"))) << S(text);
  EXPECT_TRUE(text.contains(QLatin1String("Database_1=a [db1]"))) << S(text);
  const Rules::TChoices read = Rules::LoadTemplate(file);
  EXPECT_EQ(read.FileName, c.FileName);
  EXPECT_EQ(read.Options, c.Options);
  EXPECT_TRUE(read.IncludePasswords);
  EXPECT_EQ(read.Databases, c.Databases);

  // Without an Options section every box is ticked, passwords stay out.
  QFile bare(dir.filePath(QStringLiteral("bare.omt")));
  ASSERT_TRUE(bare.open(QIODevice::WriteOnly));
  bare.write("[General]\r\nFileName=f.reg\r\n");
  bare.close();
  const Rules::TChoices all = Rules::LoadTemplate(bare.fileName());
  for (int i = 0; i < Rules::OptionCount; ++i)
    EXPECT_TRUE(all.Options[i]) << i;
  EXPECT_FALSE(all.IncludePasswords);
  // Fewer steps than boxes, since some boxes only refine the databases step: the explorer tabs
  // box, for one, adds no step of its own.
  EXPECT_EQ(Rules::StepCount(all), 10);

  try {
    Rules::LoadTemplate(dir.filePath(QStringLiteral("none.omt")));
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(S(e.Message()), S(QStringLiteral("Could not find the template file %1!")
                                    .arg(dir.filePath(QStringLiteral("none.omt")))));
  }
  // A folder with a file in it takes the name the template should get, so the save cannot put a
  // file there and has to report it with an exception.
  QDir(dir.path()).mkdir(QStringLiteral("busy.omt"));
  QFile(dir.filePath(QStringLiteral("busy.omt/x"))).open(QIODevice::WriteOnly);
  EXPECT_THROW(Rules::SaveTemplate(dir.filePath(QStringLiteral("busy.omt")), c), Exception);
}

// The database count of a template is bounded by the entries it holds.
TEST(OptionsExportRules, TemplateDatabaseCountReadsOnlyTheEntriesThere) {
  QTemporaryDir dir;
  const struct {
    const char *Count;
    // The file written below holds entries 0 and 3, an empty entry 1 and no entry 2. A count of
    // two billion must give the two real entries without running through the whole range. A count
    // of 2 looks at entries 0 and 1 only, so "c [z]" stays out. A negative or unreadable count
    // gives none.
    QStringList Databases;
  } cases[] = {{"2000000000", {"a [x]", "c [z]"}}, {"2", {"a [x]"}}, {"-1", {}}, {"many", {}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Count);
    QFile f(dir.filePath(QStringLiteral("count.omt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QByteArray("[Databases]\r\nCount=") + c.Count +
            "\r\nDatabase_0=a [x]\r\nDatabase_1=\r\nDatabase_3=c [z]\r\n");
    f.close();
    EXPECT_EQ(Rules::LoadTemplate(f.fileName()).Databases, c.Databases);
  }
}

// The cases fit a rule of strictly more than half: 3 of 5 writes the list, 2 of 5 does not, and
// exactly half, 1 of 2, is not enough either.
TEST(OptionsExportRules, TheDatabaseListGoesOnlyWithMostOfTheDatabases) {
  const struct {
    int Selected, Registered;
    bool Written;
  } cases[] = {{1, 5, false}, {2, 5, false}, {3, 5, true}, {5, 5, true}, {1, 1, true}, {1, 2, false}};
  for (const auto &c : cases)
    EXPECT_EQ(Rules::WritesDatabaseList(c.Selected, c.Registered), c.Written)
        << c.Selected << " of " << c.Registered;
}

// A run of the wizard over a registry of the test's own: settings in force,
// five registered databases with passwords, favourites and explorer tabs.
class OptionsExportTest : public OptionsTest {
protected:
  // Everything is saved to the store before a test opens the wizard. The single values are written
  // straight into the registry after both saves, as they belong to neither the repository nor the
  // settings object. Tests rely on the counts here: five databases, each with two passwords,
  // numbered Item0 to Item4 in the order they are registered.
  void SetUp() override {
    OptionsTest::SetUp();
    App = Server->GetAppKeyPath();
    Repository->SetKeyPath(Server->GetRepositoryKey());
    // A keyboard template of several lines, with quotes and a tab.
    TKeyTemplate *t = Settings->KeyTemplates()->Add();
    t->SetName(QStringLiteral("sfw"));
    t->SetValue(QStringLiteral("SELECT *\r\nFROM \"t\"\tWHERE a = '\\'"));
    for (int i = 0; i < 5; ++i) {
      // The clear texts are recognizable on purpose: tests search the exported file for "clear-pw"
      // and "ssh-pw" to show that neither got through unciphered.
      TMyDatabase *db = Register(QStringLiteral("db%1").arg(i));
      db->SetPassword(QStringLiteral("clear-pw-%1").arg(i));
      db->SetSSHPassword(QStringLiteral("ssh-pw-%1").arg(i));
      Dbs << db;
    }
    // A favourites key under an alias that needs escaping.
    Dbs[1]->SetAlias(QStringLiteral("db#1\\x"));
    ASSERT_TRUE(Repository->Save()) << S(Repository->LastError());
    ASSERT_TRUE(Settings->Save());
    WriteValue(App + QStringLiteral("\\Forms\\fmSQLEditor"), QStringLiteral("Width"),
               QStringLiteral("640"));
    WriteValue(App + QStringLiteral("\\Forms\\DBExplorer\\Tabs\\Tab0"), QStringLiteral("Object"),
               QStringLiteral("t1"));
    WriteValue(App + QStringLiteral("\\Preferences\\Appearance"), QStringLiteral("Theme"),
               QStringLiteral("Dark"));
    WriteValue(App + QStringLiteral("\\MRU\\Scripts"), QStringLiteral("A"),
               QStringLiteral("/tmp/a \"b\"\\c.sql"));
    // The alias goes through EscapeRegKeyName because the backslash in db#1\x would otherwise
    // split the name into two keys. Tests that look for these keys must escape the alias in the
    // same way.
    for (TMyDatabase *db : Dbs)
      WriteValue(App + QStringLiteral("\\Projects\\") + EscapeRegKeyName(db->Alias()) +
                     QStringLiteral("\\Tables"),
                 QStringLiteral("Item0"), db->Alias() + QStringLiteral(".t"));
    // Favourite queries kept in the registry, in a folder too, and one of
    // the older key.
    const QString favorites = App + QStringLiteral("\\Favorites2\\");
    WriteValue(favorites + EscapeRegKeyName(Dbs[1]->Alias()), QStringLiteral("Cheap"),
               QStringLiteral("select * from t where \"p\" < 10"));
    WriteValue(favorites + QStringLiteral("db2\\Reports"), QStringLiteral("Monthly"),
               QStringLiteral("select 1"));
    WriteValue(App + QStringLiteral("\\Favorites\\db3"), QStringLiteral("Old"),
               QStringLiteral("select 3"));
  }
  // The order matters: the worker thread has to end before the wizard it reports to is freed, and
  // the pending deletions have to run before the base fixture is taken down. Tests that free the
  // wizard themselves leave the pointer null, so nothing is freed twice.
  void TearDown() override {
    if (Wizard) {
      Wizard->WaitThread();
      Wizard->Free();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    OptionsTest::TearDown();
  }
  // Keeps the wizard in the fixture's pointer, which Select, Run and TearDown work on. While a
  // wizard is open this returns that same one, so a test that wants fresh pages must free it and
  // send the deferred deletions first.
  TfmOptionsExport *Open() {
    Wizard = ShowOptionsExportWizard();
    QCoreApplication::processEvents();
    return Wizard;
  }
  // Runs from the finish page; the progress frame's log.
  QString Run() {
    Wizard->pcWizard()->SetActivePage(Wizard->tsFinish());
    QCoreApplication::processEvents();
    Wizard->aReady()->trigger();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Wizard->IsProcessRunning(); }, 60000));
    QCoreApplication::processEvents();
    return Wizard->ProgressFrame()->LogText();
  }
  // Moves the databases in the order given and adds to those already on the right: after
  // Select({3}), Select({4, 0}) leaves db3, db4, db0. The entries are found by their display text,
  // so an alias must not change after the wizard has listed it.
  void Select(const QList<int> &which) {
    for (int i : which)
      EXPECT_TRUE(Wizard->dlDatabases()->MoveToRight(FormatDatabaseAliasAndName(Dbs[i])));
  }
  // The section names of the file, the program key's part only.
  QStringList Sections(const QString &file) {
    QStringList keys;
    // Taken by value since remove changes the string. What remains starts with a backslash, such
    // as "\Forms\fmSQLEditor"; the program key itself becomes an empty string.
    for (QString key : KeyLines(FileText(file)))
      keys << key.remove(QStringLiteral("HKEY_CURRENT_USER") + App);
    return keys;
  }
  QString App;
  QList<TMyDatabase *> Dbs;
  // Turns null by itself when the wizard is destroyed, which lets TearDown tell whether there is
  // still one to free.
  QPointer<TfmOptionsExport> Wizard;
  QTemporaryDir Dir;
};

// The full round trip, with every step and every database. It goes through the pages with Next up
// to the databases page, and from there Run takes over.
TEST_F(OptionsExportTest, EveryBoxTickedWritesTheSectionsInOrderAndReadsBackAsStored) {
  Open();
  ASSERT_TRUE(Wizard);
  EXPECT_EQ(S(Wizard->windowTitle()), "Save Settings Wizard");
  EXPECT_TRUE(Wizard->edFileName()->Text().endsWith(QLatin1String("/TessalySettings.reg")))
      << S(Wizard->edFileName()->Text());
  // The open wizard comes to the front instead of a second one.
  EXPECT_EQ(ShowOptionsExportWizard(), Wizard.data());
  // A folder whose name makes the log's last line longer than the log is wide.
  const QString folder = QStringLiteral("settings saved before moving to the new machine");
  ASSERT_TRUE(QDir(Dir.path()).mkdir(folder));
  const QString file = Dir.filePath(folder + QStringLiteral("/all.reg"));
  Wizard->edFileName()->SetText(file);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(Wizard, "save-settings-1-file"));
  Wizard->aNext()->trigger();
  ASSERT_EQ(Wizard->pcWizard()->ActivePage(), Wizard->tsSettings());
  EXPECT_EQ(Wizard->ExportStepsCount(), 10);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(Wizard, "save-settings-2-settings"));
  Wizard->aNext()->trigger();
  ASSERT_EQ(Wizard->pcWizard()->ActivePage(), Wizard->tsDatabases());
  // With the registration box ticked, the wizard does not go on until at least one database is
  // chosen.
  EXPECT_FALSE(Wizard->aNext()->isEnabled());
  // Both lists say over their column what they hold.
  const auto caption = [](TTreeList *list) {
    return S(list->model()->headerData(0, Qt::Horizontal).toString());
  };
  EXPECT_EQ(caption(Wizard->dlDatabases()->LeftListView()), "Available Databases");
  EXPECT_EQ(caption(Wizard->dlDatabases()->RightListView()), "Selected Databases");
  Select({0, 1, 2, 3, 4});
  EXPECT_TRUE(Wizard->aNext()->isEnabled());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(Wizard, "save-settings-3-databases"));
  const QString log = Run();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(Wizard, "save-settings-4-finished"));
  {
    // The log shows its end whole: the last row lies inside the log's view.
    auto *memo = Wizard->ProgressFrame()->findChild<TSQLUniMemo *>(QStringLiteral("smmLog"));
    ASSERT_TRUE(memo);
    const long end = memo->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    // The position is in pixels from the top of the text area: negative when the row is scrolled
    // off above, and beyond the viewport height when it lies below. Adding the row's height makes
    // sure the last row is not cut off at the lower edge.
    const long top = memo->SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, end);
    const long row = memo->SendScintilla(QsciScintillaBase::SCI_TEXTHEIGHT, 0UL);
    EXPECT_GE(top, 0);
    EXPECT_LE(top + row, memo->viewport()->height()) << "last row at " << top;
  }
  EXPECT_FALSE(Wizard->FinishedWithErrors()) << S(log);
  EXPECT_EQ(Wizard->ProgressFrame()->Progress(), 10);
  // Steps and messages have to agree: ten finished steps, ten times "Done!", and below, one line
  // of text for each step.
  EXPECT_EQ(log.count(QLatin1String("Done!")), 10) << S(log);
  for (const char *text :
       {"Saving form placements...", "Saving keyboard templates...", "Saving MRU lists...",
        "Saving object templates...", "Saving visual options...", "Saving editor options...",
        "Saving environment options...", "Saving external tools list...",
        "Saving favorite queries...", "Saving database registration info and database projects..."})
    EXPECT_TRUE(log.contains(QLatin1String(text))) << text;

  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
  EXPECT_TRUE(FileText(file).startsWith(QLatin1String("Windows Registry Editor Version 5.00\r\n")));

  // The groups of sections in the order of the steps.
  const QStringList sections = Sections(file);
  QStringList groups;
  for (const QString &key : sections) {
    // Each name starts with a backslash, so part 0 is empty and part 1 is the first real key.
    // Preferences are told apart by the next key, Repository by the next two:
    // "\Repository\Databases\Item0" gives "Databases\Item0", while "\Repository\Databases" gives
    // just "Databases".
    QString group = key.section(QLatin1Char('\\'), 1, 1);
    if (group == QLatin1String("Preferences"))
      group = key.section(QLatin1Char('\\'), 2, 2);
    else if (group == QLatin1String("Repository"))
      group = key.section(QLatin1Char('\\'), 2, 3);
    else if (group.isEmpty())
      group = QStringLiteral("(settings)");
    // Only neighbours are merged, so a group that returns later shows up again. That is how
    // Projects is seen after each database, and Forms a second time at the end.
    if (groups.isEmpty() || groups.last() != group)
      groups << group;
  }
  // Databases without a number is the list key, written because all five were chosen. Each item is
  // followed at once by its own project. The closing Forms holds the explorer tabs, which belong
  // to the databases step and so come after the last database.
  EXPECT_EQ(groups.join(QLatin1Char(' ')).toStdString(),
            "Forms KeyTemplates MRU ObjTemplates Appearance Editor2 Formatter Environment "
            "GlobalShortCuts (settings) ExtTools Favorites2 Favorites Databases Databases\\Item0 "
            "Projects "
            "Databases\\Item1 Projects Databases\\Item2 Projects Databases\\Item3 Projects "
            "Databases\\Item4 Projects Forms");
  EXPECT_EQ(S(sections.last()), "\\Forms\\DBExplorer\\Tabs\\Tab0");
  EXPECT_TRUE(sections.contains(QStringLiteral("\\Projects\\") + EscapeRegKeyName(Dbs[1]->Alias()) +
                                QStringLiteral("\\Tables")));

  // Read back into another store, every exported value is as stored; the
  // passwords stayed out.
  const QString other = Dir.filePath(QStringLiteral("other.sqlite"));
  {
    // The inner scope closes the file and the target store before Values opens that store for
    // reading.
    TFileStream stream(file, fmOpenRead);
    TRegistry target(KEY_ALL_ACCESS, other);
    ImportRegistryText(stream, &target);
  }
  TValues stored = Values(App);
  // What the steps export; other keys of the program, and the passwords, stay out.
  const QStringList exported = {"\\forms\\", "\\keytemplates", "\\mru\\", "\\objtemplates",
                                "\\preferences\\appearance", "\\preferences\\editor2",
                                "\\preferences\\formatter", "\\preferences\\environment",
                                "\\preferences\\globalshortcuts", "|", "\\preferences\\exttools",
                                "\\repository\\databases", "\\projects\\"};
  for (auto it = stored.begin(); it != stored.end();) {
    const QString key = it.key();
    // The part after the bar is the value's name; the rule that decides about passwords in the
    // export is used here too, so expectation and export cannot drift apart.
    bool out = key.startsWith(QLatin1String("\\repository\\databases\\item")) &&
               Rules::IsPasswordValue(key.section(QLatin1Char('|'), 1));
    // Both favourites keys are let through by one test, since "\favorites" is also the start of
    // "\favorites2".
    out = out || (std::none_of(exported.begin(), exported.end(),
                               [&key](const QString &p) { return key.startsWith(p); }) &&
                  !key.startsWith(QLatin1String("\\favorites")));
    // erase already returns the next entry, so the iterator advances only when the entry is kept.
    it = out ? stored.erase(it) : ++it;
  }
  TValues read = Values(App, other);
  // Compares the names before the login prompts are replaced below. Otherwise the replacement
  // would add a prompt to the expected values even for a registration that had none stored.
  EXPECT_EQ(stored.keys(), read.keys());
  // Their passwords left out, the registrations ask for them at login.
  const QPair<quint32, QByteArray> asks = {REG_SZ, StoredText(QStringLiteral("True"))};
  for (int i = 0; i < 5; ++i)
    stored[QStringLiteral("\\repository\\databases\\item%1|loginprompt").arg(i)] = asks;
  for (auto it = stored.cbegin(); it != stored.cend(); ++it)
    EXPECT_EQ(read.value(it.key()), it.value()) << S(it.key());
  int passwords = 0;
  for (const QString &key : Values(App).keys())
    passwords += key.endsWith(QLatin1String("password")) ? 1 : 0;
  // Five databases with two passwords each make ten. Without this check the loop below would also
  // pass if the store had held no passwords at all.
  EXPECT_GE(passwords, 10);
  for (const QString &key : read.keys())
    EXPECT_FALSE(key.endsWith(QLatin1String("password"))) << S(key);
  const QString text = FileText(file);
  EXPECT_FALSE(text.contains(QLatin1String("clear-pw"))) << "a password in the clear";
  EXPECT_FALSE(text.contains(QLatin1String("ssh-pw")));
  // The multi-line key template went as its UTF-16 bytes, which read back
  // exactly (compared above); no value line was broken by its line breaks.
  EXPECT_TRUE(text.contains(QLatin1String("\"Value\"=hex(1):"))) << S(text);
  // The allowed line starts are a section, a named value, the continuation of a hex value (two
  // blanks) and the header. A line break written raw inside a value would leave a line that
  // matches none of them.
  for (const QString &line : text.split(QStringLiteral("\r\n")))
    EXPECT_TRUE(line.isEmpty() || line.startsWith(QLatin1Char('[')) ||
                line.startsWith(QLatin1Char('"')) || line.startsWith(QLatin1String("  ")) ||
                line.startsWith(QLatin1String("Windows Registry")))
        << S(line);
}

// A name with a line break: a value's reads back, a key's cannot stand in
// a key line and is named in the log as left out; the file reads back.
TEST_F(OptionsExportTest, NamesWithLineBreaksReadBackOrAreNamedAsLeftOut) {
  const QString forms = App + QStringLiteral("\\Forms\\fmSQLEditor");
  WriteValue(forms, QStringLiteral("Column\nTwo"), QStringLiteral("80"));
  WriteValue(forms + QStringLiteral("\\Tab\r\nTwo"), QStringLiteral("Top"), QStringLiteral("1"));
  Open();
  // Without the registration step the run needs no chosen databases.
  Wizard->Box(Rules::oRegInfo)->setChecked(false);
  const QString file = Dir.filePath(QStringLiteral("lines.reg"));
  Wizard->edFileName()->SetText(file);
  const QString log = Run();
  EXPECT_TRUE(tessaly::test::SaveScreenshots(Wizard, "save-settings-left-out"));
  // The log shows the carriage return and the line feed as one blank each, hence the two blanks
  // between Tab and Two.
  EXPECT_TRUE(log.contains(QStringLiteral("Left out [HKEY_CURRENT_USER") + forms +
                           QStringLiteral("\\Tab  Two]")))
      << S(log);
  const QString store = Dir.filePath(QStringLiteral("back.sqlite"));
  TRegistry back(KEY_ALL_ACCESS, store);
  EXPECT_EQ(ImportKeysToRegistry(file, App, &back), QStringList());
  back.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(back.OpenKeyReadOnly(forms));
  EXPECT_EQ(back.ReadString(QStringLiteral("Column\nTwo")), QStringLiteral("80"));
  EXPECT_EQ(back.ReadString(QStringLiteral("Width")), QStringLiteral("640"));
  // The key with the line break was the only one below this key, so no subkeys here means that it
  // did not get in under some mangled name either.
  EXPECT_FALSE(back.HasSubKeys());
}

TEST_F(OptionsExportTest, ChosenDatabasesAreRenumberedAndTheListOnlyWithMostOfThem) {
  Open();
  const QString one = Dir.filePath(QStringLiteral("one.reg"));
  Wizard->edFileName()->SetText(one);
  // One of five is too few for the list key, yet the item itself is written, and db3, stored as
  // Item3, becomes Item0 in the file.
  Select({3});
  Run();
  QStringList sections = Sections(one);
  EXPECT_FALSE(sections.contains(QStringLiteral("\\Repository\\Databases")));
  EXPECT_TRUE(sections.contains(QStringLiteral("\\Repository\\Databases\\Item0")));
  EXPECT_FALSE(sections.contains(QStringLiteral("\\Repository\\Databases\\Item1")));
  EXPECT_TRUE(FileText(one).contains(QLatin1String("\"Alias\"=\"db3\"")));

  const QString three = Dir.filePath(QStringLiteral("three.reg"));
  Wizard->edFileName()->SetText(three);
  // db3 is still on the right from the first run, so this makes three of five, enough for the list
  // key.
  Select({4, 0});
  // The second run in the same wizard asks before it starts; the prepared answer has to be in
  // place before Run.
  Answers = {mrYes}; // run again
  Run();
  EXPECT_EQ(Messages, QStringList{"Do you wish to start the process again?"});
  sections = Sections(three);
  EXPECT_TRUE(sections.contains(QStringLiteral("\\Repository\\Databases")));
  const QString other = Dir.filePath(QStringLiteral("three.sqlite"));
  {
    TFileStream stream(three, fmOpenRead);
    TRegistry target(KEY_ALL_ACCESS, other);
    ImportRegistryText(stream, &target);
  }
  // In the order of the chosen list: db3, db4, db0.
  const QString items = App + QStringLiteral("\\Repository\\Databases\\Item");
  // The place in the array is the number in the file, the value the number in the store: Item1 of
  // the file is compared with the stored Item4.
  const int order[] = {3, 4, 0};
  for (int i = 0; i < 3; ++i) {
    TValues read = Values(items + QString::number(i), other);
    TValues stored = Values(items + QString::number(order[i]));
    for (auto it = stored.begin(); it != stored.end();)
      it = Rules::IsPasswordValue(it.key().section(QLatin1Char('|'), 1)) ? stored.erase(it) : ++it;
    // Each of the three has a stored password that was left out, so the file asks at login while
    // the store does not. take removes the prompt from what was read, the line below from what is
    // stored, and the rest must be equal.
    EXPECT_EQ(read.take(QStringLiteral("|loginprompt")).second, StoredText(QStringLiteral("True")));
    stored.remove(QStringLiteral("|loginprompt"));
    EXPECT_EQ(read, stored) << i;
  }
  // Three databases fill Item0 to Item2; an Item3 would mean that the stored numbers had leaked
  // into the file.
  EXPECT_TRUE(Values(items + QStringLiteral("3"), other).isEmpty());
}

TEST_F(OptionsExportTest, IncludePasswordsWritesThemOnlyInTheirStoredCipheredForm) {
  Open();
  EXPECT_FALSE(Wizard->chIncludePasswords()->isChecked());
  Wizard->chIncludePasswords()->setChecked(true);
  const QString file = Dir.filePath(QStringLiteral("pw.reg"));
  Wizard->edFileName()->SetText(file);
  Select({2});
  Run();
  const QString text = FileText(file);
  TRegistry reg(KEY_READ);
  // Looked up under the stored number 2, although the only chosen database is Item0 in the file.
  // The value is the same text in both places, as the export copies the ciphered form unchanged.
  ASSERT_TRUE(reg.OpenKeyReadOnly(App + QStringLiteral("\\Repository\\Databases\\Item2")));
  const QString cipher = reg.ReadString(QStringLiteral("EncryptedPassword"));
  ASSERT_FALSE(cipher.isEmpty());
  EXPECT_NE(cipher, QStringLiteral("clear-pw-2"));
  EXPECT_TRUE(text.contains(QStringLiteral("\"EncryptedPassword\"=\"%1\"").arg(cipher))) << S(text);
  EXPECT_TRUE(text.contains(QLatin1String("\"EncryptedSSHPassword\"=")));
  EXPECT_FALSE(text.contains(QLatin1String("clear-pw")));
  EXPECT_FALSE(text.contains(QLatin1String("ssh-pw")));
}

// The box "Favorite queries stored in registry" saves them: those the
// explorer holds are stored first, and the file reads back into another
// store with every favourite as it was.
TEST_F(OptionsExportTest, TheFavoriteQueriesBoxSavesTheFavoriteQueriesKeptInTheRegistry) {
  TdmGlobal global;
  QStringList stored;
  // Stands in for the explorer and notes each database it is asked to store. The query for db4 is
  // written only here, in the middle of the run, so it can reach the file only if the hook is
  // called before the favourites key is read.
  global.Hooks().SaveRegistryFavorites = [&](TManagerDatabase *db) {
    stored << db->Alias();
    if (db->Alias() == QLatin1String("db4")) // a query the explorer's tree held, not stored yet
      WriteValue(App + QStringLiteral("\\Favorites2\\db4"), QStringLiteral("New"),
                 QStringLiteral("select 4"));
  };
  Open();
  // With this box alone the databases page is not needed: Next works without a chosen database,
  // and the progress ends at 1.
  for (int i = 0; i < Rules::OptionCount; ++i)
    Wizard->Box(Rules::TOption(i))->setChecked(i == Rules::oFavoriteQueries);
  Wizard->aNext()->trigger();
  EXPECT_EQ(Wizard->pcWizard()->ActivePage(), Wizard->tsSettings());
  EXPECT_TRUE(Wizard->aNext()->isEnabled());
  const QString file = Dir.filePath(QStringLiteral("favorites.reg"));
  Wizard->edFileName()->SetText(file);
  const QString log = Run();
  EXPECT_FALSE(Wizard->FinishedWithErrors()) << S(log);
  EXPECT_TRUE(log.contains(QLatin1String("Saving favorite queries..."))) << S(log);
  EXPECT_EQ(Wizard->ProgressFrame()->Progress(), 1);
  QStringList aliases;
  for (TMyDatabase *db : Dbs)
    aliases << db->Alias();
  // Equal lists mean one call for each registered database, in the order of registration, though
  // none of them was chosen in the wizard.
  EXPECT_EQ(stored, aliases);

  const QString other = Dir.filePath(QStringLiteral("favorites.sqlite"));
  {
    TFileStream stream(file, fmOpenRead);
    TRegistry target(KEY_ALL_ACCESS, other);
    ImportRegistryText(stream, &target);
  }
  for (const char *key : {"\\Favorites2", "\\Favorites"}) {
    const TValues values = Values(App + QLatin1String(key));
    // Two empty maps would also be equal, so the stored side has to hold something first.
    EXPECT_FALSE(values.isEmpty()) << key;
    EXPECT_EQ(Values(App + QLatin1String(key), other), values) << key;
  }
  EXPECT_EQ(Values(App + QStringLiteral("\\Favorites2\\db4"), other).size(), 1);
  // Nothing else went with them.
  for (const QString &section : Sections(file))
    EXPECT_TRUE(section.startsWith(QLatin1String("\\Favorites"))) << S(section);
}

// A file without passwords: a registration that had one stored asks for
// it at login where the file is read, one without keeps logging in as it
// did; with the passwords included nothing changes.
TEST_F(OptionsExportTest, ARegistrationWhosePasswordStaysOutAsksForItAtLogin) {
  TMyDatabase *open = Register(QStringLiteral("open"));
  TMyDatabase *asking = Register(QStringLiteral("asking"));
  asking->SetLoginPrompt(true);
  ASSERT_TRUE(Repository->Save()) << S(Repository->LastError());
  const QString items = App + QStringLiteral("\\Repository\\Databases\\Item");
  struct TCase {
    bool IncludePasswords;
    const char *File;
    const char *Prompts[4]; // db0, db1, open, asking in the file's order
  };
  const TCase cases[] = {
      {false, "without.reg", {"True", "True", "False", "True"}},
      {true, "with.reg", {"False", "False", "False", "True"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.File);
    Open();
    Wizard->chIncludePasswords()->setChecked(c.IncludePasswords);
    const QString file = Dir.filePath(QLatin1String(c.File));
    Wizard->edFileName()->SetText(file);
    // Chosen in the order of the Prompts columns, which makes them Item0 to Item3 of the file
    // whatever their stored numbers are.
    for (TMyDatabase *db : {Dbs[0], Dbs[1], open, asking})
      EXPECT_TRUE(Wizard->dlDatabases()->MoveToRight(FormatDatabaseAliasAndName(db)));
    const QString log = Run();
    EXPECT_FALSE(Wizard->FinishedWithErrors()) << S(log);
    const QString other = Dir.filePath(QLatin1String(c.File) + QStringLiteral(".sqlite"));
    {
      TFileStream stream(file, fmOpenRead);
      TRegistry target(KEY_ALL_ACCESS, other);
      ImportRegistryText(stream, &target);
    }
    TRegistry read(KEY_READ, other);
    read.SetRootKey(HKEY_CURRENT_USER);
    for (int i = 0; i < 4; ++i) {
      ASSERT_TRUE(read.OpenKeyReadOnly(items + QString::number(i))) << i;
      EXPECT_EQ(S(read.ReadString(QStringLiteral("LoginPrompt"))), c.Prompts[i]) << i;
      const QString password = QStringLiteral("EncryptedPassword");
      // A missing password and an empty one count the same. Only the first two registrations had
      // one, so the expected result is true for i = 0 and 1, and just in the run that includes
      // passwords.
      EXPECT_EQ(read.ValueExists(password) && !read.ReadString(password).isEmpty(),
                c.IncludePasswords && i < 2)
          << i;
    }
    // The next pass needs a new wizard with its boxes and lists at their defaults; while this one
    // lives, Open would return it again.
    Wizard->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // The registrations here are as they were.
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(items + QStringLiteral("0")));
  EXPECT_EQ(S(reg.ReadString(QStringLiteral("LoginPrompt"))), "False");
}

TEST_F(OptionsExportTest, AnExistingFileIsReplacedOnlyOnOverwriteAndMakeUniqueProposesANewName) {
  Open();
  const QString file = Dir.filePath(QStringLiteral("s.reg"));
  // Leaves an empty file behind. Its size of 0 is checked at the end to show that even the answer
  // Overwrite touches nothing before the run.
  QFile(file).open(QIODevice::WriteOnly);
  Wizard->edFileName()->SetText(file);
  QStringList asked;
  int answer = 102;
  bool stamp = true;
  // Replaces the question about an existing file. The answers used are 101 to overwrite, 102 to
  // make the name unique and 103 to cancel. The flag goes both ways: it arrives ticked each time,
  // even after an earlier question returned it cleared, and goes back with the test's choice.
  Wizard->OnAskOverwrite = [&](const QString &f, bool &timestamp) {
    asked << f;
    EXPECT_TRUE(timestamp); // ticked at start
    timestamp = stamp;
    return answer;
  };
  Wizard->aNext()->trigger();
  EXPECT_EQ(asked, QStringList{file});
  EXPECT_EQ(Wizard->pcWizard()->ActivePage(), Wizard->tsBegin());
  // Year, month and day, then hour, minute and second, each without leading zeros: month 3, day 7
  // reads "3.7", not "03.07". The ranges also catch swapped parts, such as a day of 25 in the
  // month's place.
  const QRegularExpression stamped(QStringLiteral(
      "^s_[1-9]\\d{3}\\.([1-9]|1[0-2])\\.([1-9]|[12]\\d|3[01])_([0-9]|1\\d|2[0-3])"
      "\\.([0-9]|[1-5]\\d)\\.([0-9]|[1-5]\\d)\\.reg$"));
  const QFileInfo unique(Wizard->edFileName()->Text());
  EXPECT_EQ(unique.absolutePath(), QFileInfo(file).absolutePath());
  EXPECT_TRUE(stamped.match(unique.fileName()).hasMatch()) << S(unique.fileName());
  // Without the time stamp: s_1.reg; with that taken too: s_2.reg.
  stamp = false;
  // The name has to be set again before each try, as the previous answer put the new name into the
  // box.
  Wizard->edFileName()->SetText(file);
  Wizard->aNext()->trigger();
  EXPECT_EQ(Wizard->edFileName()->Text(), Dir.filePath(QStringLiteral("s_1.reg")));
  QFile(Dir.filePath(QStringLiteral("s_1.reg"))).open(QIODevice::WriteOnly);
  Wizard->edFileName()->SetText(file);
  Wizard->aNext()->trigger();
  EXPECT_EQ(Wizard->edFileName()->Text(), Dir.filePath(QStringLiteral("s_2.reg")));
  // Cancel stays, Overwrite goes on; nothing was written yet.
  answer = 103;
  Wizard->edFileName()->SetText(file);
  Wizard->aNext()->trigger();
  EXPECT_EQ(Wizard->pcWizard()->ActivePage(), Wizard->tsBegin());
  answer = 101;
  // The cancelled question left the name as it was, so Next asks about the same file again.
  Wizard->aNext()->trigger();
  EXPECT_EQ(Wizard->pcWizard()->ActivePage(), Wizard->tsSettings());
  EXPECT_EQ(QFileInfo(file).size(), 0);
  // Three questions answered with a unique name, one cancel and one overwrite; each press of Next
  // asks exactly once.
  EXPECT_EQ(asked.size(), 5);
}

// A wizard whose run stops itself before its second database.
class TStoppingThread : public TOptionsExportThread {
public:
  using TOptionsExportThread::TOptionsExportThread;

protected:
  // Position counts the chosen databases from 0, so the first is exported as usual and the second
  // only raises the stop. Because it happens inside the step, the thread has to notice it between
  // two databases and not just between two steps.
  void ExportDatabase(int Index, int Position, const QString &Alias) override {
    if (Position == 1) {
      Terminate();
      return;
    }
    TOptionsExportThread::ExportDatabase(Index, Position, Alias);
  }
};
class TStoppingWizard : public TfmOptionsExport {
protected:
  // The wizard gets its worker from this method, so overriding it is enough to run the stopping
  // thread with the ordinary pages and progress frame.
  TWizardThread *CreateWizardThread() override { return new TStoppingThread(this, ProgressFrame()); }
};

TEST_F(OptionsExportTest, AStopInTheDatabasesStepKeepsTheSectionsSoFarAndEndsInterrupted) {
  // Built by hand because ShowOptionsExportWizard would create the plain class. AfterConstruction
  // therefore has to be called here before the wizard is shown.
  Wizard = new TStoppingWizard;
  Wizard->AfterConstruction();
  Wizard->show();
  const QString file = Dir.filePath(QStringLiteral("stopped.reg"));
  Wizard->edFileName()->SetText(file);
  Select({0, 1, 2});
  const QString log = Run();
  EXPECT_EQ(S(Wizard->ProgressFrame()->Status()), "Interrupted by user!");
  // The closing line belongs to a finished run. The sections below show where this one broke off:
  // earlier steps and the first database are there, the second is not.
  EXPECT_FALSE(log.contains(QLatin1String("END OF LOG"))) << S(log);
  const QStringList sections = Sections(file);
  EXPECT_TRUE(sections.contains(QStringLiteral("\\Preferences\\ExtTools")));
  EXPECT_TRUE(sections.contains(QStringLiteral("\\Repository\\Databases\\Item0")));
  EXPECT_FALSE(sections.contains(QStringLiteral("\\Repository\\Databases\\Item1")));
  // The tabs only inside the form placements, not after the databases.
  EXPECT_EQ(sections.count(QStringLiteral("\\Forms\\DBExplorer\\Tabs")), 1);
  // The file closed whole: it reads.
  TFileStream stream(file, fmOpenRead);
  TRegistry target(KEY_ALL_ACCESS, Dir.filePath(QStringLiteral("s.sqlite")));
  EXPECT_NO_THROW(ImportRegistryText(stream, &target));
}

// A file the disk refuses, or one in a folder that cannot hold it, ends the
// run with the file's name and the reason; a file of that name from an
// earlier run stays as it was.
TEST_F(OptionsExportTest, AFileThatCannotBeWrittenEndsTheRunNamingItAndKeepsTheOlderFile) {
  // Placements too big for the disk, which leaves room for the settings
  // store's files as they are then.
  const QFileInfo store(QString::fromUtf8(qgetenv("TESSALY_REGISTRY")));
  // Measured anew on each call, over the files in the store's folder: writing the big value below
  // makes them grow, and the limit must be taken from their size after that.
  const auto largest = [&store] {
    qint64 size = 0;
    for (const QFileInfo &f : store.dir().entryInfoList(QDir::Files))
      size = std::max(size, f.size());
    return size;
  };
  // At least 65536 characters, or four times the largest store file, so that the new value
  // outweighs what was there before. With a largest file of 40000 bytes it is 160000 characters.
  const qint64 chars = std::max<qint64>(64 * 1024, 4 * largest());
  WriteValue(App + QStringLiteral("\\Forms\\fmBig"), QStringLiteral("Layout"),
             QString(qsizetype(chars), QLatin1Char('x')));
  // The limit has to lie above the store's files and below the export. If the largest file is
  // 200000 bytes after writing 160000 characters, the limit is 280000, while the export needs at
  // least 320000 bytes for this value alone.
  const rlim_t room = rlim_t(largest() + chars / 2);
  ASSERT_LT(room, rlim_t(2 * chars)); // the file's text is UTF-16
  QFile plain(Dir.filePath(QStringLiteral("plain")));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  const struct {
    const char *Name;
    QString File;
    bool Older;
    rlim_t Limit;
    const char *Failure;
  } cases[] = {
      {"full disk", Dir.filePath(QStringLiteral("full.reg")), true, room,
       "File write error: %1 (File too large)"},
      {"missing folder", Dir.filePath(QStringLiteral("missing/s.reg")), false, 0,
       "Cannot create file \"%1\". No such file or directory"},
      {"folder is a file", Dir.filePath(QStringLiteral("plain/s.reg")), false, 0,
       "Cannot create file \"%1\". Not a directory"},
  };
  // The blank after FE also ends the escape; a hex digit there would be read as part of it.
  const QByteArray older = "\xFF\xFE older settings";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.Older) {
      QFile f(c.File);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(older);
    }
    Open();
    // Only steps that leave the settings store as it is.
    for (int i = 0; i < Rules::OptionCount; ++i)
      Wizard->Box(Rules::TOption(i))->setChecked(i == Rules::oForms);
    Wizard->edFileName()->SetText(c.File);
    QString log;
    // A limit of 0 means none. The guard lives only for the run, so the screenshot and the files
    // written afterwards are not held to the limit.
    if (c.Limit) {
      TFileSizeLimit full(c.Limit);
      log = Run();
    } else {
      log = Run();
    }
    EXPECT_TRUE(Wizard->FinishedWithErrors()) << S(log);
    EXPECT_EQ(S(Wizard->ProgressFrame()->Status()), "Error occured during process!");
    EXPECT_EQ(Wizard->ProgressFrame()->ErrorCount(), 1);
    EXPECT_TRUE(
        log.contains(QLatin1String("Failed: ") + QString::fromLatin1(c.Failure).arg(c.File)))
        << S(log);
    EXPECT_TRUE(tessaly::test::SaveScreenshots(Wizard, "save-settings-write-error"));
    QFile f(c.File);
    if (c.Older) {
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), older);
    } else {
      EXPECT_FALSE(f.exists());
    }
    // No half-written file is left beside it.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("full.reg"), QStringLiteral("plain")}));
    Wizard->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(OptionsExportTest, TheStepCountFollowsTheBoxesAndTheDatabasesPageTheRegistrationBox) {
  Open();
  Wizard->aNext()->trigger();
  ASSERT_EQ(Wizard->pcWizard()->ActivePage(), Wizard->tsSettings());
  EXPECT_EQ(Wizard->ExportStepsCount(), 10);
  Wizard->Box(Rules::oMRU)->setChecked(false);
  Wizard->Box(Rules::oFavoriteQueries)->setChecked(false);
  Wizard->Box(Rules::oTabs)->setChecked(false); // part of the databases step
  // Ten steps less the MRU lists and the favourite queries make 8; clearing the tabs box changes
  // nothing.
  EXPECT_EQ(Wizard->ExportStepsCount(), 8);
  Wizard->Box(Rules::oRegInfo)->setChecked(false);
  // The databases step goes as a whole, and with it the two boxes that only refine it and the page
  // where the databases are chosen.
  EXPECT_EQ(Wizard->ExportStepsCount(), 7);
  EXPECT_FALSE(Wizard->Box(Rules::oFavoriteObjects)->isEnabled());
  EXPECT_FALSE(Wizard->Box(Rules::oTabs)->isEnabled());
  EXPECT_FALSE(Wizard->tsDatabases()->TabVisible());
  // With the databases page hidden, Next leads from the settings straight to the finish page.
  // Going back twice and forward once returns to the settings, where the count must still be 7 and
  // not be reset by entering the page.
  Wizard->aNext()->trigger();
  EXPECT_EQ(Wizard->pcWizard()->ActivePage(), Wizard->tsFinish());
  Wizard->aBack()->trigger();
  Wizard->aBack()->trigger();
  Wizard->aNext()->trigger();
  EXPECT_EQ(Wizard->ExportStepsCount(), 7);
  // Nothing with a step ticked: Next waits.
  for (int i = 0; i < Rules::OptionCount; ++i)
    Wizard->Box(Rules::TOption(i))->setChecked(false);
  EXPECT_FALSE(Wizard->aNext()->isEnabled());
  Wizard->Box(Rules::oFavoriteQueries)->setChecked(true);
  EXPECT_TRUE(Wizard->aNext()->isEnabled());
  EXPECT_EQ(Wizard->ExportStepsCount(), 1);
  Wizard->Box(Rules::oKeyTemplates)->setChecked(true);
  EXPECT_EQ(Wizard->ExportStepsCount(), 2);
}

TEST_F(OptionsExportTest, WithoutRegisteredDatabasesTheRegistrationBoxIsClearAndDisabled) {
  // Deleting an entry takes it out of the collection, which is why the loop deletes entry 0 until
  // none is left. The fixture's Dbs then points to deleted objects and must not be used in the
  // rest of the test.
  while (Repository->Databases()->GetCount() > 0)
    delete Repository->Databases()->GetItems(0);
  Open();
  EXPECT_FALSE(Wizard->Box(Rules::oRegInfo)->isChecked());
  EXPECT_FALSE(Wizard->Box(Rules::oRegInfo)->isEnabled());
  EXPECT_FALSE(Wizard->tsDatabases()->TabVisible());
  // The ten steps less the databases step, without a box having been touched.
  EXPECT_EQ(Wizard->ExportStepsCount(), 9);
}

TEST_F(OptionsExportTest, ATemplateRestoresTheChoicesAndNamesItselfInTheCaption) {
  Open();
  const QString tmpl = Dir.filePath(QStringLiteral("mine.omt"));
  Wizard->edFileName()->SetText(Dir.filePath(QStringLiteral("t.reg")));
  Wizard->Box(Rules::oEditor)->setChecked(false);
  // Chosen against the order of registration, so that the check below can tell a kept order from a
  // sorted one. The second has the alias with the backslash and the number sign, which must come
  // through the template unharmed.
  Select({4, 1});
  Wizard->SaveTemplate(tmpl);
  // A new wizard has to show the choices; in the old one they would still be set and prove nothing
  // about the template.
  Wizard->Free();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Open();
  ASSERT_TRUE(Wizard->LoadTemplateFile(tmpl));
  EXPECT_EQ(S(Wizard->windowTitle()), "Save Settings Wizard - [Template file: mine.omt]");
  EXPECT_EQ(Wizard->edFileName()->Text(), Dir.filePath(QStringLiteral("t.reg")));
  EXPECT_FALSE(Wizard->Box(Rules::oEditor)->isChecked());
  EXPECT_TRUE(Wizard->Box(Rules::oVisual)->isChecked());
  QStringList right;
  Wizard->dlDatabases()->FillRightList(right);
  EXPECT_EQ(right, QStringList({FormatDatabaseAliasAndName(Dbs[4]),
                                FormatDatabaseAliasAndName(Dbs[1])}));
  // Only the editor options were cleared, which takes one step off the ten.
  EXPECT_EQ(Wizard->ExportStepsCount(), 9);
}

// A template whose database count disagrees with the entries there, opened
// with Load Template: the entries there are chosen and the Databases
// section is named once; a template the wizard saved opens without a word.
TEST_F(OptionsExportTest, ADamagedDatabaseCountIsToldAndTheDatabasesThereAreChosen) {
  Open();
  Select({4, 1});
  const QString saved = Dir.filePath(QStringLiteral("saved.omt"));
  Wizard->SaveTemplate(saved);
  const QStringList both = {FormatDatabaseAliasAndName(Dbs[4]),
                            FormatDatabaseAliasAndName(Dbs[1])};
  // Each case is a copy of the saved template with just the count changed. The same wizard loads
  // them one after another, so each load must replace the chosen list and not add to it.
  for (const tessaly::test::TCountCase &c : tessaly::test::TwoItemCountCases()) {
    SCOPED_TRACE(c.Count);
    const QString file = tessaly::test::CopyWithCount(saved, QStringLiteral("Databases"),
                                                      QStringLiteral("Count"), c.Count);
    ASSERT_FALSE(file.isEmpty());
    Messages.clear();
    // Feeds the file dialog that the action opens. The list has to be empty afterwards, which
    // shows that the dialog was really asked for and took this file.
    Files = {file};
    ASSERT_TRUE(Wizard->aLoadTemplate()->isEnabled());
    Wizard->aLoadTemplate()->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Files.isEmpty());
    QStringList chosen;
    Wizard->dlDatabases()->FillRightList(chosen);
    // Loaded says how many of the two entries the count lets through, taken from the front: with 1
    // only db4 is chosen.
    EXPECT_EQ(chosen, both.mid(0, c.Loaded));
    EXPECT_EQ(Messages, tessaly::test::DamagedTemplateMessages(file, c.Damaged,
                                                               {QStringLiteral("Databases")}));
  }
}

// The wizard's template dialogs list the folder they look at while hidden.
// When that is the settings store's folder they must not take the store's
// locks from its connections: another program that opens and closes the
// store after a run leaves its write-ahead log in place, and a value written
// afterwards survives a reopen.
TEST_F(OptionsExportTest, AnotherProgramOnTheStoreAfterARunKeepsItsLogInPlace) {
  Open();
  const QString store = RegistryStoreFileName();
  const QString folder = QFileInfo(store).absolutePath();
  auto *model = Wizard->dlgLoadTemplate()->findChild<QFileSystemModel *>();
  ASSERT_TRUE(model);
  // Connected before the folder is set, or the signal could arrive before anyone listens. The wait
  // makes sure that the model has really listed the store's folder before the run.
  QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
  Wizard->dlgLoadTemplate()->setDirectory(folder);
  ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.contains({folder}); }, 30000));
  Wizard->edFileName()->SetText(Dir.filePath(QStringLiteral("all.reg")));
  Run();
  ASSERT_FALSE(Wizard->FinishedWithErrors());
  // SQLite keeps its write-ahead log beside the database under the same name with "-wal" added.
  // The last connection to close normally clears it away, so the other program would delete it if
  // it took itself for the last one.
  const QByteArray logName = QFile::encodeName(store + QStringLiteral("-wal"));
  struct stat before {};
  ASSERT_EQ(::stat(logName.constData(), &before), 0);
  QProcess other;
  // Needs the sqlite3 command line tool on the search path; without it the wait below fails and
  // the test stops here.
  other.start(QStringLiteral("sqlite3"), {store, QStringLiteral("SELECT count(*) FROM keys;")});
  ASSERT_TRUE(other.waitForFinished(60000));
  ASSERT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
  struct stat after {};
  ASSERT_EQ(::stat(logName.constData(), &after), 0) << "the log was deleted under the program";
  // The same inode means the same file. A log deleted and created again would have the same name,
  // but the program's open connections would still write to the deleted one.
  EXPECT_EQ(after.st_ino, before.st_ino);
  WriteValue(App + QStringLiteral("\\Forms\\fmSQLEditor"), QStringLiteral("Height"),
             QStringLiteral("480"));
  // Drops the open connections so that the value is read through a new one, from what is really in
  // the store's files.
  CloseRegistryConnections();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(App + QStringLiteral("\\Forms\\fmSQLEditor")));
  EXPECT_EQ(S(reg.ReadString(QStringLiteral("Height"))), "480");
}
