/*
 * Exercises the shared application helpers: file names, sizes, scrambling, temp files, folder
 * deletion, stored lists, the tree of product constants and, at most length, registry text in both
 * directions. The round-trip tests write keys through TRegistry, export them with
 * TRegistrySerializer, import the text and compare what is read back. ImportRegistryText works on
 * the default store, while ImportKeysToRegistry takes a permitted key path and a target registry,
 * which lets tests use a private database file. Tests that change global format settings or
 * scramble keys put the old values back.
 */
#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/storage/StoringComponent.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "foundation/storage/VersionRegUtils.h"
#include "platform/registry/RegRoutines.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <unistd.h>

namespace {
// A failed ASSERT in a helper leaves only the helper, so the calling test would run on without the
// file. The QFile destructor closes the file, so the bytes are written out before the caller reads
// them.
void WriteFile(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(FileNames, InvalidCharactersAreStrippedOrReplaced) {
  EXPECT_EQ(StripInvalidFileNameChars(QStringLiteral("a:b??c")), QStringLiteral("a b c"));
  EXPECT_EQ(StripInvalidFileNameChars(QStringLiteral(":abc")), QStringLiteral("abc"));
  EXPECT_EQ(StripInvalidFileNameChars(QStringLiteral("a [b]|\"c\"")), QStringLiteral("a b c "));
  // Replacing works one for one and keeps the length, unlike stripping.
  EXPECT_EQ(ReplaceInvalidFileNameChars(QStringLiteral("a/b\\c*d")), QStringLiteral("a_b_c_d"));
}

TEST(ByteSizes, FormatByteSizeUsesUnitsAndLocaleSeparator) {
  // The separator belongs to global settings that other tests read too, so it is restored at the
  // end.
  const QChar saved = FormatSettings.DecimalSeparator;
  ChangeFormatSettings()->DecimalSeparator = QLatin1Char('.');
  EXPECT_EQ(FormatByteSize(0), QStringLiteral("0 Bytes"));
  // A unit is left only when the value exceeds 1024 of it: 1024 stays in bytes, 1025 becomes 1 KB.
  // The same limit applies one step up, where 1048576 is still 1024 KB.
  EXPECT_EQ(FormatByteSize(1024), QStringLiteral("1024 Bytes"));
  EXPECT_EQ(FormatByteSize(1025), QStringLiteral("1 KB"));
  EXPECT_EQ(FormatByteSize(1536), QStringLiteral("1.5 KB"));
  EXPECT_EQ(FormatByteSize(2048), QStringLiteral("2 KB"));
  EXPECT_EQ(FormatByteSize(1048576), QStringLiteral("1024 KB"));
  EXPECT_EQ(FormatByteSize(1048577), QStringLiteral("1 MB"));
  EXPECT_EQ(FormatByteSize(Q_INT64_C(5) * 1024 * 1024 * 1024 + 1), QStringLiteral("5 GB"));
  // One and a half times 1024 TB still prints in TB, the largest unit used here, so the number may
  // grow past 1024.
  EXPECT_EQ(FormatByteSize(Q_INT64_C(3) * 1024 * 1024 * 1024 * 1024 * 1024 / 2),
            QStringLiteral("1536 TB"));
  ChangeFormatSettings()->DecimalSeparator = QLatin1Char(',');
  EXPECT_EQ(FormatByteSize(1536), QStringLiteral("1,5 KB"));
  ChangeFormatSettings()->DecimalSeparator = saved;
}

TEST(ProgressBlocks, DividesByDecimalDigitsAndChecksRange) {
  EXPECT_EQ(CalcProgressBlockSize(0), 0);
  EXPECT_EQ(CalcProgressBlockSize(9), 9);
  // The result is 1000 / 3 with the fraction dropped, although 1000 has four digits.
  EXPECT_EQ(CalcProgressBlockSize(1000), 333);
  // A size of 2 to the 40th does not fit a 32-bit integer; it raises instead of being cut down.
  EXPECT_THROW(CalcProgressBlockSize(Q_INT64_C(1) << 40), EArgumentError);
}

TEST(Filters, FileDialogFilterHasAllFilesEntry) {
  EXPECT_EQ(MakeFileDialogFilter(QStringLiteral("SQL scripts"), QStringLiteral(".sql")),
            QStringLiteral("SQL scripts (*.sql)|*.sql|All files (*.*)|*.*"));
  EXPECT_EQ(GetSyncMessageName(), QStringLiteral("Kestrum DB Synchronization Message"));
  // The match ignores case and returns the font list's spelling, not the caller's. A candidate
  // that is not available is passed over, and a call without candidates falls back to a fixed
  // name.
  EXPECT_EQ(PickAvailableFontName({QStringLiteral("DejaVu Sans"), QStringLiteral("courier new")}),
            QStringLiteral("Courier New"));
  EXPECT_EQ(PickAvailableFontName({}), QStringLiteral("MS Sans Serif"));
}

TEST(Scramble, RoundTripsWithUpperCaseHexOfDoubleLength) {
  // The explicit length 4 keeps the zero byte inside the sample; without it the text would end
  // before its first byte. The 300-byte sample shows that long input works as well as short.
  const QByteArray samples[] = {QByteArray(), QByteArray("secret"), QByteArray("\x00\xFF\x80x", 4),
                                QByteArray(300, 'z')};
  // The first triple takes the defaults of the struct; zeros and 65535 are the two ends of the
  // 16-bit range.
  const TScrambleKeys triples[] = {{}, {0, 0, 0}, {65535, 65535, 65535}, {1, 2, 3}};
  for (const TScrambleKeys &k : triples)
    for (const QByteArray &s : samples) {
      const QString hex = ScrambleToHex(s, k.StartKey, k.MultKey, k.AddKey);
      EXPECT_EQ(hex.size(), s.size() * 2);
      EXPECT_EQ(hex, hex.toUpper());
      EXPECT_EQ(UnscrambleFromHex(hex, k.StartKey, k.MultKey, k.AddKey), s);
      // Output is upper case, but reading accepts lower case as well.
      EXPECT_EQ(UnscrambleFromHex(hex.toLower(), k.StartKey, k.MultKey, k.AddKey), s);
    }
  // The keys feed the scrambled byte: a change early changes what follows.
  EXPECT_NE(ScrambleToHex("ab").mid(2), ScrambleToHex("bb").mid(2));
  // The settings triple is the one the overloads use.
  const TScrambleKeys saved = GetScrambleKeys();
  // The call without keys takes the current global triple, which at this point must equal the
  // three numbers given explicitly. After SetScrambleKeys the same call follows the new triple, so
  // text scrambled earlier needs the old one to be read.
  EXPECT_EQ(ScrambleToHex("pw"), ScrambleToHex("pw", 981, 12674, 35891));
  SetScrambleKeys({1, 2, 3});
  EXPECT_EQ(ScrambleToHex("pw"), ScrambleToHex("pw", 1, 2, 3));
  // The triple is global, so leaving it changed would affect later users in the same process.
  SetScrambleKeys(saved);
}

TEST(TempFiles, NameIsReservedByCreatingTheFile) {
  // The extension may come with or without its dot. The file is created at once, so a second call
  // with the same prefix cannot hand out the same name; the caller has to remove the file.
  const QString a = GetTempFileNameWithExt(QStringLiteral("tst"), QStringLiteral(".sql"));
  const QString b = GetTempFileNameWithExt(QStringLiteral("tst"), QStringLiteral("sql"));
  ASSERT_FALSE(a.isEmpty());
  EXPECT_NE(a, b);
  EXPECT_TRUE(QFileInfo(a).fileName().startsWith(QLatin1String("tst")));
  EXPECT_TRUE(a.endsWith(QLatin1String(".sql")));
  EXPECT_TRUE(QFileInfo::exists(a));
  EXPECT_EQ(QFileInfo(a).size(), 0);
  QFile::remove(a);
  QFile::remove(b);
  // Both folders end in a slash, so a file name can be appended directly.
  EXPECT_TRUE(GetTempDir().endsWith(QLatin1Char('/')));
  EXPECT_TRUE(GetAppDir().endsWith(QLatin1Char('/')));
}

TEST(SystemErrors, KnownAndUnknownCodes) {
  EXPECT_EQ(GetSystemErrorText(2), QStringLiteral("No such file or directory"));
  // An unknown code gives a fixed text without the number, not an empty string.
  EXPECT_EQ(GetSystemErrorText(987654), QStringLiteral("Unknown error!"));
}

TEST(FolderTree, DeletesContentsButNeverFollowsLinksOut) {
  QTemporaryDir outside;
  WriteFile(outside.filePath(QStringLiteral("keep.txt")), "keep");
  QTemporaryDir dir;
  const QString root = dir.filePath(QStringLiteral("tree"));
  ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/sub/deeper")));
  WriteFile(root + QStringLiteral("/a.txt"), "a");
  WriteFile(root + QStringLiteral("/sub/deeper/b.txt"), "b");
  WriteFile(root + QStringLiteral("/readonly.txt"), "r");
  // On Unix, removing a file needs write permission on its folder, not on the file, so the
  // read-only file must not stop the deletion.
  QFile::setPermissions(root + QStringLiteral("/readonly.txt"), QFileDevice::ReadOwner);
  // One link leads to a folder and one to a file outside the tree. Deletion has to remove the
  // links themselves; walking into linkdir would empty the outside folder.
  ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/linkdir")));
  ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("keep.txt")),
                          root + QStringLiteral("/linkfile")));

  EXPECT_FALSE(DeleteFolderTree(dir.filePath(QStringLiteral("missing")), true, false, true));
  // The third argument decides about the root itself: false empties the folder and keeps it, true
  // in the later call removes it as well.
  EXPECT_TRUE(DeleteFolderTree(root, true, false, false));
  EXPECT_TRUE(QFileInfo(root).isDir()); // the emptied folder stays
  // Hidden and System are included because a plain listing omits dot files and broken links, and
  // leftovers of that kind would go unnoticed.
  EXPECT_TRUE(QDir(root)
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                  .isEmpty());
  EXPECT_TRUE(QFileInfo::exists(outside.filePath(QStringLiteral("keep.txt"))));
  EXPECT_TRUE(DeleteFolderTree(root, true, true, true));
  EXPECT_FALSE(QFileInfo::exists(root));
}

TEST(IniLists, LoadAndSaveKeepLinesUnderCountAndNumberedIdents) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("t.ini"));
  // A count beyond what the file holds costs nothing: the lines there are read.
  WriteFile(file, "[S]\r\nLineCount=2000000000\r\nLine0=zero\r\nLine2=two\r\n[Bad]\r\n"
                  "Line0=x\r\n");
  TStringList list;
  // This entry must be gone after the load, which replaces the content instead of adding to it.
  list.Add(QStringLiteral("old"));
  // The count is read under the pattern with %d replaced by "Count", here LineCount. Line1 is
  // absent and is skipped, so Line2 ends up at index 1: positions in the list need not match the
  // numbers in the file.
  LoadListFromIni(file, QStringLiteral("S"), &list, QStringLiteral("Line%d"));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), QStringLiteral("zero"));
  EXPECT_EQ(list.Get(1), QStringLiteral("two"));
  try {
    // Section Bad has a Line0 but no LineCount, and a section without its count is a format error.
    LoadListFromIni(file, QStringLiteral("Bad"), &list, QStringLiteral("Line%d"));
    FAIL();
  } catch (const Exception &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("VantixCommonFunx.LoadListFromIni: Invalid format"));
  }
  EXPECT_EQ(list.Count(), 2); // untouched after the error
  LoadListFromIni(file, QStringLiteral("Bad"), &list, QStringLiteral("Line")); // no %d: nothing

  TStringList out;
  out.Add(QStringLiteral("first"));
  out.Add(QStringLiteral("second"));
  // Numbering starts at 0, so two lines become Header_0 and Header_1, with Header_Count=2 beside
  // them.
  SaveListToIni(file, QStringLiteral("H"), &out, QStringLiteral("Header_%d"));
  TMemIniFile ini(file);
  EXPECT_EQ(ini.ReadString(QStringLiteral("H"), QStringLiteral("Header_Count"), {}),
            QStringLiteral("2"));
  EXPECT_EQ(ini.ReadString(QStringLiteral("H"), QStringLiteral("Header_1"), {}),
            QStringLiteral("second"));
  TStringList back;
  LoadListFromIni(file, QStringLiteral("H"), &back, QStringLiteral("Header_%d"));
  EXPECT_EQ(back.Text(), out.Text());
}

TEST(MruLists, NewItemGoesToTopAndListIsCut) {
  const QString key = QStringLiteral("\\Software\\Vantix\\Tessaly\\MRU\\Test");
  TStringList list;
  for (int i = 0; i < 15; ++i)
    list.Add(QStringLiteral("item %1").arg(i));
  // No new item is given, so this call only cuts the 15 entries to the limit of 14 and stores
  // them. The caller's list is cut too, not just the stored copy.
  SaveMruList(&list, QString(), key, QString(), 14);
  EXPECT_EQ(list.Count(), 14);
  TStringList loaded;
  LoadMruList(&loaded, key);
  EXPECT_EQ(loaded.Text(), list.Text());

  // The item is found without regard to case and moved to the top instead of being added a second
  // time, so the count stays at 14.
  SaveMruList(&list, QStringLiteral("ITEM 5"), key, QString(), 14);
  EXPECT_EQ(list.Get(0), QStringLiteral("item 5")); // keeps its spelling
  EXPECT_EQ(list.Count(), 14);
  // This text is new, so it goes in at the top and the oldest entry drops out.
  SaveMruList(&list, QStringLiteral("Zürich"), key, QString(), 14);
  LoadMruList(&loaded, key);
  EXPECT_EQ(loaded.Count(), 14);
  EXPECT_EQ(loaded.Get(0), QStringLiteral("Zürich"));
  EXPECT_EQ(loaded.Get(1), QStringLiteral("item 5"));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, false));
  // Values are named by letter in list order, so 14 entries run from A to N.
  EXPECT_EQ(reg.ValueNames().first(), QStringLiteral("A"));
  EXPECT_EQ(reg.ValueNames().last(), QStringLiteral("N"));
}

class TestManager : public TBaseManagerConsts {
public:
  QString GetAppFileName() override { return QStringLiteral("Brindle"); }
  QString GetProductHomeURL() override { return {}; }
  QString GetProductEmail() override { return {}; }
  QString GetOnLineDocURL() override { return {}; }
  QString GetFAQURL() override { return {}; }
  QString GetNewsFeedURL() override { return {}; }
  QString GetAppRegKey() override { return QStringLiteral("Tessaly"); }
  int GetIssueYear() override { return 2026; }
  QString GetProductDownloadURL() override { return {}; }
  QString GetOnLineSqlRefURL() override { return {}; }
  // Defined after the service classes, because it creates them and needs their full types.
  void RegisterServiceClasses(std::vector<std::unique_ptr<TToolConsts>> &list) override;
};

class BackupService : public TBaseServiceConsts {
public:
  using TBaseServiceConsts::TBaseServiceConsts;
  QString GetShortAppName() override { return QStringLiteral("Backup Tables"); }
  QString GetTemplateProductIdentName() override { return QStringLiteral("Kestrum Backup"); }
  QString GetHintForTemplateFile(const QString &f) override { return f; }
};
// Derived from BackupService on purpose: a search for BackupService matches this class too, which
// makes the order of registration visible.
class RestoreService : public BackupService {
public:
  using BackupService::BackupService;
  QString GetShortAppName() override { return QStringLiteral("Restore Tables"); }
};

void TestManager::RegisterServiceClasses(std::vector<std::unique_ptr<TToolConsts>> &list) {
  // The position in this list is the service index: restore is 0, backup is 1.
  list.push_back(std::make_unique<RestoreService>(this));
  list.push_back(std::make_unique<BackupService>(this));
}

class TestAppConsts : public TBaseVantixAppConsts {
public:
  // Changed during the test to show that names are worked out on each call and not stored.
  QString server;
  QString GetServerName() override { return server; }

protected:
  std::unique_ptr<TBaseManagerConsts> CreateManagerConsts() override {
    return std::make_unique<TestManager>();
  }
};

TEST(AppConsts, RegistryLayoutAndNames) {
  TestAppConsts *consts = CreateAppConsts<TestAppConsts>();
  // The new object is also the global one, so code without a pointer to it can reach it.
  EXPECT_EQ(GetAppConsts(), consts);
  TBaseManagerConsts *manager = consts->Manager();
  EXPECT_EQ(manager->GetAppName(), QStringLiteral("Kestrum"));
  consts->server = QStringLiteral("MySQL");
  EXPECT_EQ(manager->GetAppName(), QStringLiteral("Kestrum for MySQL"));
  EXPECT_EQ(manager->GetAppKeyPath(), QStringLiteral("\\Software\\Vantix\\Tessaly"));
  EXPECT_EQ(consts->GetMRUKey(), QStringLiteral("\\Software\\Vantix\\Tessaly\\MRU"));
  EXPECT_EQ(consts->GetRepositoryKey(), QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository"));
  EXPECT_EQ(consts->GetSSHKey(), QStringLiteral("\\Software\\Vantix\\Tessaly\\SSH"));
  EXPECT_EQ(manager->GetVisualSchemaRegKey(),
            QStringLiteral("\\Software\\Vantix\\Tessaly\\Preferences\\Appearance"));
  EXPECT_EQ(manager->GetAppHelpFileName(), QStringLiteral("Brindle.chm"));

  ASSERT_EQ(manager->ServiceCount(), 2);
  // An index past the end gives null instead of an exception.
  EXPECT_EQ(manager->Services(5), nullptr);
  auto *backup = manager->GetServiceByClass<BackupService>();
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(backup->GetShortAppName(), QStringLiteral("Restore Tables")); // first of the class
  EXPECT_EQ(manager->GetServiceByClass<TestManager>(), nullptr);
  // Services returns the common base type, so the cast is needed for the service functions; index
  // 1 is known to be a BackupService from the registration order.
  auto *service = static_cast<TBaseServiceConsts *>(manager->Services(1));
  EXPECT_EQ(service->GetAppName(), QStringLiteral("Backup Tables"));
  EXPECT_EQ(service->GetAppKeyPath(),
            QStringLiteral("\\Software\\Vantix\\Tessaly\\Services\\Backup Tables"));
  EXPECT_EQ(service->GetTemplateDialogFilter(),
            QStringLiteral("Backup Tables templates (*.mt)|*.mt|All files (*.*)|*.*"));
  // The service does not define a file name of its own, so the answer is the manager's.
  EXPECT_EQ(service->GetAppFileName(), QStringLiteral("Brindle"));
  // TestAppConsts does not override this question, and asking it anyway raises.
  EXPECT_THROW(consts->IsSSHTunnelingSupported(), EAbstractError);

  // Without a server name the application name is plain "Kestrum" again, and the data folder is
  // built from it.
  consts->server.clear();
  EXPECT_TRUE(GetAppDataFolder(manager, false).endsWith(QStringLiteral("/Vantix/Kestrum/")));

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("b.mt"));
  EXPECT_EQ(ReadServiceTemplateVersion(service, file), -1);
  // The product in the file must match the service's template identifier, but case does not
  // matter. A missing file, another product or a tool without templates gives -1.
  WriteFile(file, "[#General#]\r\nProduct=KESTRUM BACKUP\r\nVersion=3\r\n");
  EXPECT_EQ(ReadServiceTemplateVersion(service, file), 3);
  EXPECT_EQ(ReadServiceTemplateVersion(manager, file), -1); // the manager has no templates
  WriteFile(file, "[#General#]\r\nProduct=Other\r\nVersion=3\r\n");
  EXPECT_EQ(ReadServiceTemplateVersion(service, file), -1);

  // The call clears the caller's variable as well as the global pointer. Pointers taken from the
  // object earlier, such as manager and service, must not be used after it.
  FreeAppConsts(consts);
  EXPECT_EQ(consts, nullptr);
  EXPECT_EQ(GetAppConsts(), nullptr);
}

TEST(AppConsts, RepositoryFilterSkipsComponentNamesTagsAndWordLists) {
  TComponent component;
  QObject plain;
  for (const char *name : {"Name", "tag", "KEYWORDS", "Functions"}) {
    // Names are compared without regard to case, and the exclusions apply to components only; a
    // plain QObject keeps properties of the same names.
    EXPECT_FALSE(IsRepositoryPropertyStored(&component, QString::fromLatin1(name))) << name;
    EXPECT_TRUE(IsRepositoryPropertyStored(&plain, QString::fromLatin1(name))) << name;
  }
  EXPECT_TRUE(IsRepositoryPropertyStored(&component, QStringLiteral("Alias")));
}

class TestRepository : public TRegStoringComponent {
  Q_OBJECT
  Q_PROPERTY(QString Alias MEMBER alias)
  Q_PROPERTY(QString Keywords MEMBER keywords)
public:
  QString alias = QStringLiteral("local");
  // Filled on purpose: were it empty, its absence from the registry would not show that the filter
  // left it out.
  QString keywords = QStringLiteral("select,from");
};

TEST(AppConsts, RepositorySavesWithoutItsNameTagAndWordLists) {
  TestRepository repository;
  repository.setObjectName(QStringLiteral("Repository"));
  repository.SetKeyPath(QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository"));
  // The filter has to be in place before Save, which asks it which properties to write.
  InstallRepositoryPropertyFilter(repository);
  ASSERT_TRUE(repository.Save()) << repository.LastError().toStdString();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository"), false));
  const QStringList names = reg.ValueNames();
  EXPECT_TRUE(names.contains(QStringLiteral("Alias"), Qt::CaseInsensitive))
      << names.join(',').toStdString();
  for (const char *skipped : {"Name", "Tag", "Keywords"})
    EXPECT_FALSE(names.contains(QString::fromLatin1(skipped), Qt::CaseInsensitive)) << skipped;
}

// --- registry text import ---------------------------------------------------

class RegistryImportTest : public ::testing::Test {
protected:
  void Import(const QByteArray &bytes) {
    // The stream is not rewound after the write, so the import itself has to start reading at the
    // beginning.
    TMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size());
    ImportRegistryText(stream);
  }
  QStringList Values(const QString &key) {
    TRegistry reg;
    // A marker text keeps a missing key apart from a key that exists but has no values.
    if (!reg.OpenKey(key, false))
      return {QStringLiteral("<no key>")};
    QStringList out;
    for (const QString &name : reg.ValueNames()) {
      quint32 type = 0;
      QByteArray data;
      reg.ReadRaw(name, type, data);
      // Numbers are shown signed, so dword ffffffff reads as -1. Types other than number and
      // binary are shown as text, expandable strings among them.
      out << name + QLatin1Char('=') +
                 (type == REG_DWORD    ? QString::number(reg.ReadInteger(name))
                  : type == REG_BINARY ? QStringLiteral("hex:") + QString::fromLatin1(data.toHex())
                                       : reg.ReadString(name));
    }
    return out;
  }
};

TEST_F(RegistryImportTest, Regedit4TextWritesExactlyItsKeysAndValues) {
  // Each line covers one reading rule. A missing closing quote gives an empty value, a doubled
  // quote stands for one, and a backslash at the line end joins the next line. Followed by blanks
  // it joins nothing, so Bin is still read as a value of its own. The hex(2) bytes are single
  // characters here, so 25,50,41,54,48,25,00 is %PATH% with its terminator removed.
  Import("REGEDIT4\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\KeyTemplates]\r\n"
         "\"Name\"=\"sel \\\"all\\\" \\\\ x\"\r\n"
         "\"Count\"=dword:0000000a\r\n"
         "\"Big\"=DWORD:ffffffff\r\n"
         "\"Spaced\" =dword:00000001\r\n"
         "\"Open\"=\"no end\r\n"
         "\"Doubled\"=\"a\"\"b\"\r\n"
         "\"Expand\"=hex(2):25,50,41,54,48,25,00\r\n"
         "\"Long\"=\"first \\\r\n"
         "second\"\r\n"
         "\"Blank\"=\"x\" \\   \r\n"
         "\"Bin\"=hex:01,02\r\n"
         "; comment\r\n"
         "[HKEY_CURRENT_USER]\r\n"
         "\"Ignored\"=\"root only\"\r\n"
         "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\KeyTemplates\\Sub]\r\n"
         "\"Last\"=\"no line feed\"");
  // Spaced does not appear: a blank before the equals sign makes the importer leave the line out.
  // The last line of the text counts even without a line feed.
  EXPECT_EQ(Values(QStringLiteral("\\Software\\Vantix\\Tessaly\\KeyTemplates")),
            (QStringList{"Name=sel \"all\" \\ x", "Count=10", "Big=-1", "Open=", "Doubled=a\"b",
                         "Expand=%PATH%", "Long=first second", "Blank=x", "Bin=hex:0102"}));
  EXPECT_EQ(Values(QStringLiteral("\\Software\\Vantix\\Tessaly\\KeyTemplates\\Sub")),
            QStringList{"Last=no line feed"});
  TRegistry reg;
  // A fresh TRegistry stands at the user root, which is where the value would have landed if a
  // section naming only the root were accepted.
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Ignored")));
}

// A shared settings file reaches only the program's own keys of the user:
// sections of other roots, of other programs and of keys that merely begin
// with the program's name are left out and named.
TEST_F(RegistryImportTest, ImportKeysWritesOnlyBelowTheProgramsOwnKey) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("s.reg"));
  WriteFile(file, "REGEDIT4\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly]\r\n"
                  "\"Own\"=\"1\"\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Preferences\\ExtTools\\Item0]\r\n"
                  "\"Command\"=\"/bin/true\"\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Other\\Tools]\r\n"
                  "\"Command\"=\"/bin/false\"\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Vantix\\TessalyX]\r\n"
                  "\"Near\"=\"x\"\r\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Vantix\\Tessaly]\r\n"
                  "\"Machine\"=\"x\"\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\MRU]\r\n"
                  "\"A\"=hex:01,\\\r\n"
                  "  02\r\n");
  // A private database file keeps the shared store out of the test.
  TRegistry reg(KEY_ALL_ACCESS, dir.filePath(QStringLiteral("r.sqlite")));
  // The permitted path may end in a backslash or not; other tests pass it without one. TessalyX
  // shows that whole key names are compared, since a plain prefix test would let it in.
  const QStringList skipped =
      ImportKeysToRegistry(file, QStringLiteral("\\Software\\Vantix\\Tessaly\\"), &reg);
  EXPECT_EQ(skipped, (QStringList{"HKEY_CURRENT_USER\\Software\\Other\\Tools",
                                  "HKEY_CURRENT_USER\\Software\\Vantix\\TessalyX",
                                  "HKEY_LOCAL_MACHINE\\Software\\Vantix\\Tessaly"}));
  // The root is chosen anew for each check instead of relying on where the import left it.
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Vantix\\Tessaly")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Own")), QStringLiteral("1"));
  EXPECT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Vantix\\Tessaly\\Preferences\\ExtTools\\Item0")));
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Vantix\\Tessaly\\MRU")));
  // The bytes 01 and 02 come from two lines joined by the trailing backslash.
  EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("A")), QByteArray("\x01\x02", 2));
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Other")));
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Vantix\\TessalyX")));
  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Software\\Vantix")));
  // A file that cannot be read raises, so an empty list of skipped sections cannot be mistaken for
  // a successful import.
  EXPECT_THROW(ImportKeysToRegistry(dir.filePath(QStringLiteral("none.reg")),
                                    QStringLiteral("\\Software\\Vantix\\Tessaly"), &reg),
               Exception);
}

TEST_F(RegistryImportTest, Utf16TextWithTerminatedExpandString) {
  // In this format hex(2) holds UTF-16 with the low byte first: 41,00 is A, e4,00 is ä, and 00,00
  // is the terminator that must be dropped. The section [Relative] names no root and is opened
  // below the key before it.
  const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Subst]\r\n"
                                      "\"Grüße\"=\"Straße\"\r\n"
                                      "\"E\"=hex(2):41,00,e4,00,00,00\r\n"
                                      "[Relative]\r\n"
                                      "\"R\"=dword:00000002\r\n");
  QStringEncoder le(QStringEncoder::Utf16LE);
  // The encoder writes no byte-order mark by default, so it is put in front by hand; the importer
  // needs it to recognise UTF-16.
  Import(QByteArray("\xFF\xFE") + QByteArray(le(text)));
  EXPECT_EQ(Values(QStringLiteral("\\Software\\Vantix\\Tessaly\\Subst")),
            (QStringList{"Grüße=Straße", "E=Aä"}));
  EXPECT_EQ(Values(QStringLiteral("\\Software\\Vantix\\Tessaly\\Subst\\Relative")),
            QStringList{"R=2"});
}

TEST_F(RegistryImportTest, BadNumberEndsImportKeepingWhatWasWritten) {
  // Nothing is rolled back: A was written before the bad number and stays, while B after it is not
  // read.
  EXPECT_THROW(Import("[HKEY_CURRENT_USER\\Software\\Imp]\r\n\"A\"=\"1\"\r\n\"N\"=dword:zz\r\n"
                      "\"B\"=\"2\"\r\n"),
               EConvertError);
  EXPECT_EQ(Values(QStringLiteral("\\Software\\Imp")), QStringList{"A=1"});
}

// --- registry text written -----------------------------------------------------

namespace {

QString Utf16Text(const QByteArray &bytes) {
  QString text;
  // Starts at 2 to skip the byte-order mark. The casts to quint8 matter where char is signed: byte
  // E4 would otherwise widen to FFE4 and spoil the high half of the character. A single byte left
  // at the end is ignored.
  for (qsizetype i = 2; i + 1 < bytes.size(); i += 2)
    text += QChar(static_cast<char16_t>(static_cast<quint8>(bytes.at(i)) |
                                        (static_cast<quint8>(bytes.at(i + 1)) << 8)));
  return text;
}

QByteArray StreamBytes(TMemoryStream &stream) {
  // This constructor copies the bytes, so the result stays valid when the stream grows later.
  return QByteArray(static_cast<const char *>(stream.Memory()), stream.Size());
}

} // namespace

TEST_F(RegistryImportTest, RegistryTextIsWrittenAsTheRegistryEditorReadsIt) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantix\\Tessaly\\Out"), true));
  reg.WriteString(QStringLiteral("S"), QStringLiteral("a\\b\"c"));
  reg.WriteInteger(QStringLiteral("D"), 10);
  reg.WriteMultiString(QStringLiteral("M"), {QStringLiteral("A"), QStringLiteral("B")});
  QByteArray hundred;
  for (int i = 0; i < 100; ++i)
    hundred.append(static_cast<char>(i));
  reg.WriteBinaryData(QStringLiteral("b"), hundred);
  reg.WriteString(QString(), QStringLiteral("default"));
  reg.WriteString(QStringLiteral("q\"n\\"), QStringLiteral("x"));
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantix\\Tessaly\\Out\\Sub"), true));
  reg.WriteInteger(QStringLiteral("N"), -1);
  reg.CloseKey();

  // The inner block ends the writer before the bytes are examined, so the test does not depend on
  // when it writes them out.
  TMemoryStream stream;
  {
    TRegistrySerializer writer(&stream);
    writer.ExportKeyToStream(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Vantix\\Tessaly\\Out"),
                             false);
    writer.ExportKeyToStream(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Vantix\\Missing"), true);
  }
  const QByteArray bytes = StreamBytes(stream);
  ASSERT_TRUE(bytes.startsWith("\xFF\xFE"));
  const QStringList lines = Utf16Text(bytes).split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 12);
  EXPECT_EQ(lines[0], QStringLiteral("Windows Registry Editor Version 5.00"));
  EXPECT_EQ(lines[1], QString());
  EXPECT_EQ(lines[2], QStringLiteral("[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Out]"));
  EXPECT_EQ(lines[3], QStringLiteral("\"S\"=\"a\\\\b\\\"c\""));
  EXPECT_EQ(lines[4], QStringLiteral("\"D\"=dword:0000000a"));
  EXPECT_EQ(lines[5], QStringLiteral("\"M\"=hex(7):41,00,00,00,42,00,00,00,00,00"));
  // 100 bytes under a one-character name: 23 on the first line, then 25.
  const QStringList wrapped = lines.mid(6, 5);
  EXPECT_TRUE(wrapped[0].startsWith(QStringLiteral("\"b\"=hex:00,01,")));
  EXPECT_EQ(wrapped[0].count(QLatin1Char(',')), 23);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // The first line is 8 characters of name and type, 23 bytes of three characters each and the
    // backslash: 8 + 69 + 1 = 78. Later lines have two blanks and 25 bytes: 2 + 75 + 1 = 78. That
    // places 23 + 75 = 98 bytes, leaving 98 and 99, which are hex 62 and 63.
    EXPECT_EQ(wrapped[i].size(), 78);
    EXPECT_TRUE(wrapped[i].endsWith(QStringLiteral(",\\")));
    if (i > 0) {
      EXPECT_TRUE(wrapped[i].startsWith(QStringLiteral("  ")));
      EXPECT_EQ(wrapped[i].count(QLatin1Char(',')), 25);
    }
  }
  EXPECT_EQ(wrapped[4], QStringLiteral("  62,63"));
  // The default value has an empty name and is written as a pair of quotes.
  EXPECT_EQ(lines[11], QStringLiteral("\"\"=\"default\""));
  EXPECT_EQ(lines[12], QStringLiteral("\"q\\\"n\\\\\"=\"x\""));
  // No subkey without Recurse, nothing of a missing key, no blank line at the end.
  EXPECT_EQ(lines.size(), 14);
  // The empty last part means the text ends with exactly one line break.
  EXPECT_EQ(lines.last(), QString());

  // A second writer on the same stream appends its sections only; a target
  // path names the key and its subkeys.
  {
    TRegistrySerializer writer(&stream);
    writer.ExportKeyToStream(HKEY_CURRENT_USER, QStringLiteral("\\Software\\Vantix\\Tessaly\\Out"),
                             QStringLiteral("\\Software\\Copy\\Item0"), true);
  }
  const QString all = Utf16Text(StreamBytes(stream));
  EXPECT_EQ(all.count(QStringLiteral("Windows Registry Editor")), 1);
  // The first writer ended with a single line break, so the blank line seen here was added in
  // front of the new section.
  EXPECT_TRUE(all.contains(QStringLiteral("\r\n\r\n[HKEY_CURRENT_USER\\Software\\Copy\\Item0]\r\n")));
  EXPECT_TRUE(all.contains(
      QStringLiteral("\r\n\r\n[HKEY_CURRENT_USER\\Software\\Copy\\Item0\\Sub]\r\n\"N\"=dword:ffffffff")));
}

TEST_F(RegistryImportTest, WrittenRegistryTextReadsBackEveryValueExactly) {
  const QString key = QStringLiteral("\\Software\\Vantix\\Tessaly\\Trip");
  // The length is explicit because the first byte is zero. With 60 more bytes the value needs
  // continuation lines, and it contains a line break that must survive as data.
  QByteArray binary("\x00\x01\xFF\x7F\r\n", 6);
  binary.append(QByteArray(60, '\x5A'));
  // The empty middle entry looks like the end of the list to a reader that stops at the first
  // double zero.
  const QStringList multi{QStringLiteral("x"), QString(), QStringLiteral("Grüße \"y\"")};
  // Line breaks and control characters cannot stand as they are in a quoted one-line value, so
  // this text tests the form used in their place.
  const QString broken = QStringLiteral("line 1\r\nline 2\t\"quoted\" \\ end\x01");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Deeper\\Deepest"), true));
    reg.WriteString(QStringLiteral("Deep"), QStringLiteral("d"));
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString(QStringLiteral("Text"), QStringLiteral("C:\\dir\\\"name\" ü €"));
    reg.WriteString(QStringLiteral("Broken"), broken);
    reg.WriteInteger(QStringLiteral("Int"), -123456);
    reg.WriteBinaryData(QStringLiteral("Bin"), binary);
    reg.WriteMultiString(QStringLiteral("Multi"), multi);
    reg.WriteString(QStringLiteral("Na\"me\\"), QStringLiteral("v"));
    reg.WriteString(QString(), QStringLiteral("default"));
  }
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("settings.reg"));
  {
    TRegistrySerializer writer(file);
    writer.ExportKeyToStream(HKEY_CURRENT_USER, key, true);
  }
  TRegistry reg;
  // The key is removed before the import, so everything read afterwards must come from the file.
  ASSERT_TRUE(reg.DeleteKey(key));
  TFileStream in(file, fmOpenRead);
  ImportRegistryText(in);
  ASSERT_TRUE(reg.OpenKey(key, false));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Text")), QStringLiteral("C:\\dir\\\"name\" ü €"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Broken")), broken);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Int")), -123456);
  EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("Bin")), binary);
  EXPECT_EQ(reg.ReadMultiString(QStringLiteral("Multi")), multi);
  EXPECT_EQ(reg.ReadString(QStringLiteral("Na\"me\\")), QStringLiteral("v"));
  EXPECT_EQ(reg.ReadString(QString()), QStringLiteral("default"));
  ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Deeper\\Deepest"), false));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Deep")), QStringLiteral("d"));
}

// Key and value names as a settings file holds them: a name pasted with a
// byte-order mark, names ending in blanks or control characters, a string
// ending in a zero character. The export walks the tree once (a name read
// back as "" would open its own key again) and the import writes it back.
TEST_F(RegistryImportTest, SettingsFileKeepsEveryNameItWrites) {
  const QString key = QStringLiteral("\\Software\\Vantix\\Tessaly\\Names");
  const QString names[] = {QString(QChar(0xFEFF)), QStringLiteral("blank "),
                           QStringLiteral("tab\t"), QStringLiteral("ctl\x01"),
                           QStringLiteral(" lead")};
  QTemporaryDir dir;
  const QString store = dir.filePath(QStringLiteral("back.sqlite"));
  {
    TRegistry reg;
    for (const QString &name : names) {
      // Each name is used three times: as a key, as the value in it and as a subkey of that key. A
      // name that came back changed would show up as a missing, merged or extra entry.
      ASSERT_TRUE(reg.OpenKey(key + QLatin1Char('\\') + name, true));
      // The text ends in a zero character that belongs to it, so a reader that strips terminators
      // without care would lose it.
      reg.WriteString(name, QStringLiteral("v") + QChar(0));
      ASSERT_TRUE(reg.OpenKey(key + QLatin1Char('\\') + name + QLatin1Char('\\') + name, true));
      reg.WriteInteger(QStringLiteral("n"), 1);
    }
  }
  const QString file = dir.filePath(QStringLiteral("settings.reg"));
  {
    TRegistrySerializer writer(file);
    writer.ExportKeyToStream(HKEY_CURRENT_USER, key, true);
  }
  TRegistry back(KEY_ALL_ACCESS, store);
  EXPECT_EQ(ImportKeysToRegistry(file, QStringLiteral("\\Software\\Vantix\\Tessaly"), &back),
            QStringList());
  back.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(back.OpenKeyReadOnly(key));
  // Five names must give five keys; two names trimmed to the same text would reduce the count.
  EXPECT_EQ(back.KeyNames().size(), qsizetype(std::size(names)));
  for (const QString &name : names) {
    // Some of these names are invisible when printed, so a failure shows their bytes in hex.
    SCOPED_TRACE(name.toUtf8().toHex().toStdString());
    ASSERT_TRUE(back.OpenKeyReadOnly(key + QLatin1Char('\\') + name));
    EXPECT_EQ(back.ValueNames(), QStringList{name});
    EXPECT_EQ(back.ReadString(name), QStringLiteral("v") + QChar(0));
    EXPECT_EQ(back.KeyNames(), QStringList{name});
    // Without a leading backslash the name is opened below the current key, here the subkey with
    // the same name.
    ASSERT_TRUE(back.OpenKeyReadOnly(name));
    EXPECT_EQ(back.ReadInteger(QStringLiteral("n")), 1);
    EXPECT_FALSE(back.HasSubKeys());
  }
  TRegistry().DeleteKey(key);
}

// A section under a root the store does not have is left out and named, not
// written below the root that was current; so is a key deeper than the
// registry's 512 levels (every walker of the tree would run past its stack).
TEST_F(RegistryImportTest, SectionsTheStoreCannotHoldAreSkippedAndNamed) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("s.reg"));
  QByteArray deep, deeper;
  // The loop runs from 3 to 511 and adds 509 levels to the three of the path: 512 in total, the
  // deepest key accepted. The other path has one more.
  for (int i = 3; i < 512; ++i) // 512 levels with Software\Vantix\Tessaly
    deep += "\\d";
  deeper = deep + "\\d";
  WriteFile(file, "REGEDIT4\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\A]\r\n"
                  "\"a\"=\"1\"\r\n"
                  "[HKEY_FOO\\Software\\Vantix\\Tessaly\\B]\r\n"
                  "\"b\"=\"2\"\r\n"
                  "[HKEY_FOO]\r\n"
                  "\"c\"=\"3\"\r\n"
                  "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly" +
                      deep +
                      "]\r\n"
                      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly" +
                      deeper + "]\r\n");
  TRegistry reg(KEY_ALL_ACCESS, dir.filePath(QStringLiteral("r.sqlite")));
  // The skipped sections come back in file order. The key at exactly 512 levels is not among them.
  EXPECT_EQ(
      ImportKeysToRegistry(file, QStringLiteral("\\Software\\Vantix\\Tessaly"), &reg),
      (QStringList{"HKEY_FOO\\Software\\Vantix\\Tessaly\\B", "HKEY_FOO",
                   "HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly" + QString::fromLatin1(deeper)}));
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Vantix\\Tessaly")));
  EXPECT_EQ(reg.KeyNames(), (QStringList{"A", "d"}));
  // Values b and c belong to sections under the unknown root; had that root been ignored, they
  // could have ended up here or in the key before.
  EXPECT_TRUE(reg.ValueNames().isEmpty());
  EXPECT_TRUE(
      reg.KeyExists(QStringLiteral("\\Software\\Vantix\\Tessaly") + QString::fromLatin1(deep)));
  EXPECT_FALSE(
      reg.KeyExists(QStringLiteral("\\Software\\Vantix\\Tessaly") + QString::fromLatin1(deeper)));
}

// --- registry values ----------------------------------------------------------

TEST(RegistryValues, MultiStringsKeepEmptyEntriesAndRoundTrip) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantix\\Tessaly\\Multi"), true));
  TStringList list;
  list.Add(QStringLiteral("a"));
  list.Add(QString());
  list.Add(QStringLiteral("b"));
  WriteRegMultiSzList(reg, QStringLiteral("Q"), &list);
  EXPECT_TRUE(IsRegMultiSzValue(reg, QStringLiteral("Q")));
  // "a" and "b" take four bytes each with their terminators, the empty entry two and the closing
  // zero two: 4 + 2 + 4 + 2 = 12.
  EXPECT_EQ(reg.GetDataSize(QStringLiteral("Q")), 12);
  TStringList back;
  ReadRegMultiSzList(reg, QStringLiteral("Q"), &back);
  EXPECT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Text(), list.Text());
  // As one text, each entry ends in a line break, the last one too. That is why "x\r\ny" below
  // reads back with a break it did not have.
  EXPECT_EQ(ReadRegMultiSz(reg, QStringLiteral("Q")), QStringLiteral("a\r\n\r\nb\r\n"));
  WriteRegMultiSz(reg, QStringLiteral("T"), QStringLiteral("x\r\ny"));
  EXPECT_EQ(ReadRegMultiSz(reg, QStringLiteral("T")), QStringLiteral("x\r\ny\r\n"));

  reg.WriteString(QStringLiteral("Plain"), QStringLiteral("p"));
  EXPECT_FALSE(IsRegMultiSzValue(reg, QStringLiteral("Plain")));
  try {
    ReadRegMultiSzList(reg, QStringLiteral("Plain"), &back);
    FAIL();
  } catch (const ERegistryException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Invalid data type for 'Plain'"));
  }
  // A missing value is no error, unlike one of the wrong type: the list is simply emptied.
  ReadRegMultiSzList(reg, QStringLiteral("Missing"), &back);
  EXPECT_EQ(back.Count(), 0);
}

TEST(RegistryValues, Utf8StringsRoundTripAnyText) {
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Vantix\\Tessaly\\Utf8"), true));
  for (const QString &text :
       {QStringLiteral("plain"), QStringLiteral("Á é ß"), QStringLiteral("日本語 😀"), QString()}) {
    WriteRegStringUTF8(reg, QStringLiteral("V"), text);
    EXPECT_EQ(ReadRegStringUTF8(reg, QStringLiteral("V")), text);
  }
  // ASCII characters have the same bytes in UTF-8, so a value written the ordinary way reads
  // correctly through the UTF-8 function.
  reg.WriteString(QStringLiteral("Ascii"), QStringLiteral("host.example"));
  EXPECT_EQ(ReadRegStringUTF8(reg, QStringLiteral("Ascii")), QStringLiteral("host.example"));
  // Opened for reading only, so the write below has to fail; the message names the value
  // concerned.
  TRegistry readOnly(KEY_READ);
  ASSERT_TRUE(readOnly.OpenKeyReadOnly(QStringLiteral("\\Software\\Vantix\\Tessaly\\Utf8")));
  const char16_t data[] = u"x";
  try {
    // Four bytes are the letter and its terminator, at two bytes each.
    WriteRegValue(readOnly, QStringLiteral("W"), data, REG_SZ, 4);
    FAIL();
  } catch (const ERegistryException &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Failed to set data for 'W'"));
  }
}

TEST(VersionInfo, ComesFromTheBuild) {
  quint16 major, minor, release, build;
  GetAppVersionNumbers(major, minor, release, build);
  EXPECT_EQ(GetAppVersionStr(), QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release));
  // The file version is the three-part version with the build number as its fourth part.
  EXPECT_EQ(GetAppVersionStr() + QLatin1Char('.') + QString::number(GetAppBuildNumber()),
            GetAppFileVersion());
  EXPECT_TRUE(GetAppFileVersion().startsWith(QStringLiteral(TESSALY_VERSION)));
  // An item that does not exist gives an empty string and no exception.
  EXPECT_EQ(GetVersionInfoValue(QStringLiteral("NoSuchItem")), QString());
  EXPECT_EQ(GetVersionTranslationKey(), QStringLiteral("040904B0"));
  EXPECT_TRUE(GetAppCopyright().contains(QStringLiteral(" All rights reserved")));
  EXPECT_FALSE(GetAppCopyrightShort().contains(QStringLiteral("rights")));
  EXPECT_TRUE(GetAppCopyright().startsWith(GetAppCopyrightShort()));
}
} // namespace

#include "VantixCommonFunxTest.moc"

// Value names and texts that the lines of registry text must escape read
// back exactly; a key whose name holds a line break cannot stand in a key
// line: it is left out and named, and the rest of the file reads back.
TEST_F(RegistryImportTest, OddNamesAndTextsReadBackAndAKeyLineBreakIsLeftOut) {
  const QString key = QStringLiteral("\\Software\\Vantix\\Tessaly\\Odd");
  // Each pair would break the text if written as it stands: line breaks in names, quotes and
  // equals signs that look like separators, a final backslash that would join the next line. The
  // third text would even read as a new key line. The long text shows that a line has no small
  // length limit.
  const struct {
    QString Name, Text;
  } values[] = {
      {QStringLiteral("a\nb"), QString(100000, QLatin1Char('x'))},
      {QStringLiteral("c\r\nd\\n"), QStringLiteral("\\")},
      {QStringLiteral("\\r\\\n"), QStringLiteral("a\\\r\n[HKEY_CURRENT_USER\\X]")},
      {QStringLiteral("e]"), QStringLiteral("\"\"")},
      {QStringLiteral("g=h"), QStringLiteral("=\"=")},
      {QStringLiteral("\"q\"\\"), QStringLiteral("x\\")},
      {QStringLiteral("u\U0001F600"), QString()},
  };
  QTemporaryDir dir;
  {
    TRegistry reg;
    // The line feed sits in the upper key, so everything below it is lost to the export as well,
    // the value in Below included.
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Line\nBreak\\Below"), true));
    reg.WriteString(QStringLiteral("lost"), QStringLiteral("1"));
    // A carriage return alone does not end a key line, so this key is exported and must come back.
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Ret\rurn"), true));
    reg.WriteString(QStringLiteral("kept"), QStringLiteral("1"));
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Zeta"), true));
    for (const auto &v : values)
      reg.WriteString(v.Name, v.Text);
  }
  const QString file = dir.filePath(QStringLiteral("settings.reg"));
  {
    TRegistrySerializer writer(file);
    writer.ExportKeyToStream(HKEY_CURRENT_USER, key, true);
    // Only the topmost key left out is named; Below gets no entry of its own.
    EXPECT_EQ(writer.LeftOut(), QStringList{QStringLiteral("HKEY_CURRENT_USER") + key +
                                            QStringLiteral("\\Line\nBreak")});
  }
  TRegistry back(KEY_ALL_ACCESS, dir.filePath(QStringLiteral("b.sqlite")));
  // Nothing is skipped here, because the key left out never reached the file.
  EXPECT_EQ(ImportKeysToRegistry(file, QStringLiteral("\\Software\\Vantix\\Tessaly"), &back),
            QStringList());
  back.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(back.OpenKeyReadOnly(key));
  EXPECT_EQ(back.KeyNames(), (QStringList{QStringLiteral("Ret\rurn"), QStringLiteral("Zeta")}));
  ASSERT_TRUE(back.OpenKeyReadOnly(QStringLiteral("Ret\rurn")));
  EXPECT_EQ(back.ReadString(QStringLiteral("kept")), QStringLiteral("1"));
  // Returns to the parent first; otherwise Zeta would be looked up below the key opened just
  // before.
  ASSERT_TRUE(back.OpenKeyReadOnly(key));
  ASSERT_TRUE(back.OpenKeyReadOnly(QStringLiteral("Zeta")));
  QStringList names;
  for (const auto &v : values) {
    names << v.Name;
    EXPECT_EQ(back.ReadString(v.Name), v.Text) << v.Name.toStdString();
  }
  // Names come back in the order they were written, with none added or lost.
  EXPECT_EQ(back.ValueNames(), names);
  TRegistry().DeleteKey(key);
}
