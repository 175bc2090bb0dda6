// The global data module: the registrations it loads and keeps in step with
// other instances, the current database, the stale keys it purges, the help
// pages, the code templates and the message texts.

#include "appcore/GlobalDm.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/RegistrationSync.h"
#include "editorcore/EditorOptions.h"
#include "editorcore/KeyMapping.h"
#include "editorcore/SQLUniSyn.h"
#include "editorcore/SyntaxFormat.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QLanguageSource.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "platform/registry/Registry.h"

#include "tests/support/SettingsTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts with the opening bracket because Store puts it in place of the short "[R\" at the head of
// a section.
const QByteArray RepositoryKey = "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Repository\\";

// Each test writes its registrations and settings first and creates Dm itself, since the
// constructor is what reads them.
class GlobalDm : public ::testing::Test {
protected:
  void SetUp() override {
    FOldRuntime = qgetenv("XDG_RUNTIME_DIR");
    QDir().mkpath(FRuntime.filePath("run"));
    // Must happen before a data module starts listening, so that its socket lies in a private
    // folder and running instances are neither heard nor told.
    qputenv("XDG_RUNTIME_DIR", FRuntime.filePath("run").toUtf8());
    EnsureTestAppConsts();
    Settings = std::make_unique<TMyAppSettings>();
    Settings->SetKeyPath("\\Software\\Vantix\\Tessaly");
    // Hands over a bare pointer; the fixture stays the owner and has to clear it before the
    // settings go.
    SetAppSettings(Settings.get());
    Kind = std::make_unique<TMyServer>();
  }
  // The order matters: the data module still uses the server kind and the settings when it ends,
  // for instance to purge stale keys, so it goes first. The global settings pointer is cleared
  // before the fixture's members are destroyed.
  void TearDown() override {
    Dm.reset();
    Kind.reset();
    SetAppSettings(nullptr);
    qputenv("XDG_RUNTIME_DIR", FOldRuntime);
  }
  // Imports lines in the format of a registry export file, whose header is added here.
  // "[R\Databases\Item0]" becomes the full key of Item0 below Repository.
  static void Store(const QByteArray &lines) {
    QByteArray text = lines;
    text.replace("[R\\", RepositoryKey);
    ImportRegistryBytes("REGEDIT4\r\n\r\n" + text);
  }
  // Needs an existing Dm; the aliases come in the order of the registrations.
  QStringList Aliases() const {
    QStringList list;
    for (int i = 0; i < Dm->Databases()->Count(); ++i)
      list << Dm->Databases()->GetItems(i)->Alias();
    return list;
  }

  // Declared first and so destroyed last: the test's registry file outlives everything that may
  // still write to it.
  TRegistryFileScope FRegistry;
  QTemporaryDir FRuntime;
  QByteArray FOldRuntime;
  std::unique_ptr<TMyAppSettings> Settings;
  std::unique_ptr<TMyServer> Kind;
  std::unique_ptr<TdmGlobal> Dm;
};

// Item1 has no alias, so loading makes one from its name and host: "db" and "h" give "db on h".
// The global pointers to the module and the repository are set by the constructor and must be null
// again after the destructor.
TEST_F(GlobalDm, CreationLoadsAndRepairsTheRegistrationsThroughTheServerKind) {
  Store("[R\\Databases\\Item0]\r\n\"Alias\"=\"first\"\r\n\r\n"
        "[R\\Databases\\Item1]\r\n\"Host\"=\"h\"\r\n\"Name\"=\"db\"\r\n");
  Dm = std::make_unique<TdmGlobal>();
  EXPECT_EQ(dmGlobal(), Dm.get());
  EXPECT_TRUE(Dm->RepositoryLoaded());
  EXPECT_EQ(Aliases(), (QStringList{"first", "db on h"}));
  EXPECT_EQ(Kind->Repository(), Dm->Repository());
  EXPECT_EQ(MainRepository(), Dm->Repository());
  EXPECT_NE(qobject_cast<TMyDatabase *>(Dm->Databases()->GetItems(0)), nullptr);
  EXPECT_EQ(HostList().AllDatabases(), Dm->Databases());
  EXPECT_EQ(Dm->LangSource()->OriginalName(), "Default");
  EXPECT_TRUE(Dm->Sync()->Listening());
  Dm.reset();
  EXPECT_EQ(dmGlobal(), nullptr);
  EXPECT_EQ(MainRepository(), nullptr);
}

TEST_F(GlobalDm, MessageTextsComeFromTheActiveLanguage) {
  QTemporaryDir dir;
  const QString file = dir.filePath("german.lng");
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[Message Strings]\r\nsQuit=Beenden\r\n");
  // Closing writes out the buffered text before the language file is read.
  f.close();
  Dm = std::make_unique<TdmGlobal>();
  EXPECT_EQ(GetMessageString("sQuit", "Quit"), "Quit");
  auto *language = static_cast<TAppLanguage *>(Settings->Localization()->Languages()->Add());
  language->SetName("German");
  language->SetFileName(file);
  Dm->ApplyLanguageList(Dm->LangSource(), Settings->Localization(), 0);
  EXPECT_EQ(GetMessageString("sQuit", "Quit"), "Beenden");
  // A key the language file lacks falls back to the default text in the call.
  EXPECT_EQ(GetMessageString("sOther", "Other"), "Other");
  // The built-in "Default" language must not be written into the settings' own list.
  ASSERT_EQ(Settings->Localization()->Languages()->Count(), 1);
  EXPECT_EQ(Settings->Localization()->Languages()->GetItems(0)->Name(), "German");
  Dm.reset();
  // With the module its language source is gone too, so the lookup has to return to the default
  // text.
  EXPECT_EQ(GetMessageString("sQuit", "Quit"), "Quit");
}

// Walks through the order of choice: without an explorer there is none, then the stored database,
// then the one selected in the explorer, then the first registered. The option that follows the
// explorer puts its selection ahead of the stored one.
TEST_F(GlobalDm, CurrentDatabaseRules) {
  Store("[R\\Databases\\Item0]\r\n\"Alias\"=\"a\"\r\n\r\n[R\\Databases\\Item1]\r\n\"Alias\"="
        "\"b\"\r\n");
  Dm = std::make_unique<TdmGlobal>();
  TManagerDatabase *a = Dm->Databases()->GetItems(0);
  TManagerDatabase *b = Dm->Databases()->GetItems(1);
  EXPECT_EQ(Dm->GetCurrentDatabase(), nullptr); // no explorer
  EXPECT_EQ(Kind->Links().CurrentDatabase(), nullptr);

  TManagerDatabase *selected = b;
  TdmGlobalHooks &hooks = Dm->Hooks();
  hooks.ExplorerExists = [] { return true; };
  // Captures by reference, so assigning to selected later changes what the explorer reports.
  hooks.ExplorerSelectedDatabase = [&selected] { return selected; };
  EXPECT_EQ(Dm->GetCurrentDatabase(), b); // no connected one: the selected one
  selected = nullptr;
  EXPECT_EQ(Dm->GetCurrentDatabase(), a); // else the first registered

  int changes = 0;
  hooks.CurrentDatabaseChanged = [&changes] { ++changes; };
  Dm->SetCurrentDatabase(a);
  Dm->SetCurrentDatabase(a);
  // Setting the same database again is no change and must not notify twice.
  EXPECT_EQ(changes, 1);
  selected = b;
  EXPECT_EQ(Dm->GetCurrentDatabase(), a); // the stored one beats the explorer
  Settings->Tools()->SetActiveDatabaseFromDBExplorer(true);
  EXPECT_EQ(Dm->GetCurrentDatabase(), b); // unless the option follows the explorer

  TMyRepository other;
  TManagerDatabase *foreign = other.RegisterDatabase();
  // A database of another repository is refused and the earlier choice stays. Had the stored one
  // just been dropped, the answer would be b, which the explorer still has selected.
  Dm->SetCurrentDatabase(foreign);
  Settings->Tools()->SetActiveDatabaseFromDBExplorer(false);
  EXPECT_EQ(Dm->GetCurrentDatabase(), a);
  EXPECT_EQ(Kind->MyCurrentDatabase(), a);
}

// The purge runs when the module ends and compares key names with the escaped aliases: "x\y#z" is
// looked for as "x#5Cy##z". Comparing the raw alias would remove the keys of a registered
// database.
TEST_F(GlobalDm, EndPurgesKeysOfDatabasesThatAreNoLongerRegistered) {
  Store("[R\\Databases\\Item0]\r\n\"Alias\"=\"x\\\\y#z\"\r\n");
  const QString forms = Kind->GetDBFormsKey();
  const QString projects = Kind->GetFavoriteObjectsKey();
  TRegistry reg;
  for (const QString &key :
       {forms + "\\x#5Cy##z\\Tables", forms + "\\gone\\Views", forms + "\\SQLBuilder\\x",
        projects + "\\x#5Cy##z\\Tables", projects + "\\gone\\Tables"})
    ASSERT_TRUE(reg.CreateKey(key));
  Dm = std::make_unique<TdmGlobal>();
  ASSERT_EQ(Aliases(), QStringList{"x\\y#z"});
  Dm.reset();
  EXPECT_TRUE(reg.KeyExists(forms + "\\x#5Cy##z\\Tables"));
  // SQLBuilder lies among the database keys without being an alias, so the purge has to leave it
  // out.
  EXPECT_TRUE(reg.KeyExists(forms + "\\SQLBuilder"));
  EXPECT_FALSE(reg.KeyExists(forms + "\\gone"));
  EXPECT_TRUE(reg.KeyExists(projects + "\\x#5Cy##z"));
  EXPECT_FALSE(reg.KeyExists(projects + "\\gone"));

  // A registered database's favorites key that holds nothing goes, and
  // with it the emptied key itself.
  reg.DeleteKey(projects + "\\x#5Cy##z\\Tables");
  Dm = std::make_unique<TdmGlobal>();
  Dm.reset();
  EXPECT_FALSE(reg.KeyExists(projects));
}

TEST_F(GlobalDm, RegistrationsThatCouldNotBeReadAreNeitherPurgedNorSynced) {
  const QString forms = Kind->GetDBFormsKey();
  TRegistry reg;
  ASSERT_TRUE(reg.CreateKey(forms + "\\kept\\Tables"));
  // Another instance holds the registrations' lock for longer than loading
  // waits (ten seconds).
  TMyRepository probe;
  probe.SetKeyPath(Kind->GetRepositoryKey());
  TCrossProcessMutex lock(probe.LockName());
  ASSERT_TRUE(lock.Lock(1000));
  Dm = std::make_unique<TdmGlobal>();
  EXPECT_FALSE(Dm->RepositoryLoaded());
  EXPECT_FALSE(Dm->LoadError().isEmpty());
  // The module ends with an empty list of databases. Purging by that list would remove the keys of
  // every database, so a failed load has to switch the purge off.
  Dm.reset();
  lock.Unlock();
  EXPECT_TRUE(reg.KeyExists(forms + "\\kept\\Tables"));
}

// The folder for a language is the program's help folder plus "_" and the language file's name up
// to its first dot: "german.v2.lng" gives "german". Pages are named "hs", the number and ".html".
TEST_F(GlobalDm, HelpIsTheProgramsPagesOrThoseOfTheActiveLanguage) {
  const QString base = GetAppDir() + Kind->GetAppFileName();
  const QString german = base + "_german";
  ASSERT_TRUE(QDir().mkpath(german));
  // The folders are made beside the program, not in a temporary directory, so they are removed
  // even when an ASSERT leaves the test early.
  const auto cleanup = qScopeGuard([&] {
    QDir(german).removeRecursively();
    QDir(base).removeRecursively();
  });
  // The temporary QFile closes at the end of the statement and leaves an empty file; just its
  // existence is asked for.
  QFile(german + "/hs2100.html").open(QIODevice::WriteOnly);
  QDir().mkpath(base);
  QFile(base + "/hs1000.html").open(QIODevice::WriteOnly);
  Dm = std::make_unique<TdmGlobal>();
  EXPECT_EQ(Dm->HelpFile(), base);
  auto *language = static_cast<TAppLanguage *>(Settings->Localization()->Languages()->Add());
  language->SetName("German");
  language->SetFileName("/somewhere/german.v2.lng");
  Settings->Localization()->SetActiveLanguage(0);
  Dm->LangSourceLanguageChanged();
  EXPECT_EQ(Dm->HelpFile(), german);
  EXPECT_EQ(Dm->HelpPage(2100), german + "/hs2100.html");
  EXPECT_EQ(Dm->HelpPage(1000), base + "/hs1000.html"); // missing in the language: the program's
  // A page that neither folder holds gives an empty path.
  EXPECT_EQ(Dm->HelpPage(7), "");
  // There is no folder for this language, so the help as a whole goes back to the program's own.
  language->SetFileName("/somewhere/french.lng");
  Dm->LangSourceLanguageChanged();
  EXPECT_EQ(Dm->HelpFile(), base);
  EXPECT_EQ(Dm->TopLineText(), "Top Line: %d");
  EXPECT_EQ(Dm->HighlightStyleNames().size(), 24);
}

TEST_F(GlobalDm, CodeTemplatesAreTheActiveKeyTemplates) {
  TKeyTemplates *templates = Settings->KeyTemplates();
  // Removes whatever templates the settings start with, so that the count below is exact.
  templates->Clear();
  templates->SetTemplateCase(2);
  const struct {
    const char *Name;
    bool Active, OldStyle;
  } items[] = {{"sel", true, false}, {"off", false, false}, {"old", true, true}};
  for (const auto &item : items) {
    TKeyTemplate *t = templates->Add();
    t->SetName(item.Name);
    t->SetValue(QString("%1 text").arg(item.Name));
    t->SetActive(item.Active);
    t->SetOldStyle(item.OldStyle);
  }
  Dm = std::make_unique<TdmGlobal>();
  EXPECT_EQ(Dm->CodeTemplateCase(), 2);
  // Of the three, "off" is inactive and left out; the others keep their order. Advanced is the
  // opposite of OldStyle.
  ASSERT_EQ(Dm->CodeTemplates().size(), 2);
  EXPECT_EQ(Dm->CodeTemplates()[0].Name, "sel");
  EXPECT_EQ(Dm->CodeTemplates()[0].Code, "sel text");
  EXPECT_TRUE(Dm->CodeTemplates()[0].Advanced);
  EXPECT_EQ(Dm->CodeTemplates()[1].Name, "old");
  EXPECT_FALSE(Dm->CodeTemplates()[1].Advanced);
}

TEST_F(GlobalDm, DialogsAndComponentsGoThroughTheWindowHooks) {
  Store("[R\\Databases\\Item0]\r\n\"Alias\"=\"a\"\r\n\"DBFontCharset\"=\"dfcGREEK_CHARSET\"\r\n");
  Dm = std::make_unique<TdmGlobal>();
  QStringList calls;
  Dm->Hooks().UpdateComponents = [&calls](QObject *, const QMetaObject *) { calls << "theme"; };
  Dm->Hooks().UpdateComponentsFont = [&calls](QObject *, int charset) {
    calls << QString("font %1").arg(charset);
  };
  QObject plain;
  Dm->OnShowDialog(&plain); // not a window: no fonts
  // The database's charset name is turned into the Windows number, 161 for Greek; without a
  // database the font call gets 1, the default charset.
  Dm->GlobalUpdateComponentsFont(&plain, Dm->Databases()->GetItems(0));
  Dm->GlobalUpdateComponentsFont(&plain, nullptr);
  EXPECT_EQ(calls, (QStringList{"theme", "font 161", "font 1"}));
  int repainted = 0;
  Dm->Hooks().RepaintExplorerObject = [&repainted](QObject *) { ++repainted; };
  Dm->RepaintExplorerObject(Dm->Databases()->GetItems(0));
  // An object that is not a database does not reach the hook, so the count stays at 1.
  Dm->RepaintExplorerObject(&plain);
  EXPECT_EQ(repainted, 1);
}

TEST_F(GlobalDm, SharedLexerAndKeyMappingComeFromTheServerKind) {
  // Set before the module is created, because the shared lexer's format takes its background color
  // from the settings.
  Settings->Tools()->DiffFrame()->SetDeletedLinesColor(0x123456);
  Store("[R\\Databases\\Item0]\r\n\"Alias\"=\"a\"\r\n");
  Dm = std::make_unique<TdmGlobal>();
  TSQLUniSyn *lexer = Dm->SQLPars();
  ASSERT_NE(lexer, nullptr);
  EXPECT_FALSE(lexer->IsEmpty());
  EXPECT_EQ(lexer->ServerType(), Kind->GetEditorServerType(nullptr));
  // IndexOf gives -1 for a missing word, so 0 or more means found.
  EXPECT_GE(Dm->Repository()->KeyWords()->IndexOf("SELECT"), 0);
  EXPECT_GT(Dm->Repository()->Functions()->Count(), 0);
  TSyntaxFormat *deleted = lexer->Formats()->StyleByName("DeletedLinesFormat");
  ASSERT_NE(deleted, nullptr);
  EXPECT_EQ(deleted->FormatType(), ftBackGround);
  EXPECT_EQ(deleted->BgColor(), 0x123456);
  EXPECT_EQ(deleted->Font()->Size(), 28);
  for (const char *name : {"DiffLinesFormat", "AddedLinesFormat", "AdditionalLinesFormat"})
    EXPECT_NE(lexer->Formats()->StyleByName(name), nullptr) << name;

  EXPECT_EQ(Dm->KeyMapping()->RegKey(), Kind->GetKeyMappingKey());
  EXPECT_GE(sqlCommands().FindCommand(1990), 0); // a Quick Code command of the server kind

  // Links only while the editor shows them.
  TEditorGeneral *general = Settings->Editor2()->General();
  // Clears this one bit and leaves the other editor options as they were.
  general->SetAdditionalOptions(general->AdditionalOptions() & ~kreoShowHyperlinks);
  EXPECT_FALSE(Dm->SQLParsLinkCheck(lexer, "anything", false));
}

TEST(RegistrationSync, OnlyTheOneMessageOfAnotherInstanceCounts) {
  QTemporaryDir runtime;
  const QByteArray old = qgetenv("XDG_RUNTIME_DIR");
  // The sockets lie in the runtime folder, so this has to come before Start.
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  TRegistrationSync receiver;
  ASSERT_TRUE(receiver.Start()) << receiver.ErrorString().toStdString();
  int changes = 0;
  receiver.OnRegistrationsChanged = [&changes] { ++changes; };
  // Runs the event loop because the receiver works in this same thread and would otherwise never
  // see the message. It gives up after five seconds without failing, so the caller has to check
  // the count.
  auto waitFor = [&changes](int n) {
    QElapsedTimer t;
    t.start();
    while (changes < n && t.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  };
  {
    QLocalSocket wrong;
    wrong.connectToServer(receiver.SocketName());
    ASSERT_TRUE(wrong.waitForConnected(1000));
    // Sent ahead of the real message: if any text counted, the receiver could report two changes
    // instead of one.
    wrong.write("drop all registrations\n");
    wrong.waitForBytesWritten(1000);
    wrong.disconnectFromServer();
  }
  // A socket left by an instance that ended is removed on the way.
  const QString stale = InstanceChannelFolder() + "/sync-999999999";
  QFile(stale).open(QIODevice::WriteOnly);
  TRegistrationSync sender;
  // The result is the number of instances reached. The sender never listens itself, and the
  // leftover file has nobody behind it, so one remains.
  EXPECT_EQ(sender.Broadcast(), 1);
  waitFor(1);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(QFile::exists(stale));
  receiver.Stop();
  // Stopping has to remove the socket file as well, so that later broadcasts find nobody there.
  EXPECT_FALSE(QFile::exists(receiver.SocketName()));
  EXPECT_EQ(sender.Broadcast(), 0);
  qputenv("XDG_RUNTIME_DIR", old);
}

} // namespace
