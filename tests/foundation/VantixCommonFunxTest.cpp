#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/storage/StoringComponent.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "foundation/storage/VersionRegUtils.h"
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
void WriteFile(const QString &name, const QByteArray &bytes) {
  QFile f(name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

TEST(FileNames, InvalidCharactersAreStrippedOrReplaced) {
  EXPECT_EQ(StripInvalidFileNameChars(QStringLiteral("a:b??c")), QStringLiteral("a b c"));
  EXPECT_EQ(StripInvalidFileNameChars(QStringLiteral(":abc")), QStringLiteral("abc"));
  EXPECT_EQ(StripInvalidFileNameChars(QStringLiteral("a [b]|\"c\"")), QStringLiteral("a b c "));
  EXPECT_EQ(ReplaceInvalidFileNameChars(QStringLiteral("a/b\\c*d")), QStringLiteral("a_b_c_d"));
}

TEST(ByteSizes, FormatByteSizeUsesUnitsAndLocaleSeparator) {
  const QChar saved = FormatSettings.DecimalSeparator;
  FormatSettings.DecimalSeparator = QLatin1Char('.');
  EXPECT_EQ(FormatByteSize(0), QStringLiteral("0 Bytes"));
  EXPECT_EQ(FormatByteSize(1024), QStringLiteral("1024 Bytes"));
  EXPECT_EQ(FormatByteSize(1025), QStringLiteral("1 KB"));
  EXPECT_EQ(FormatByteSize(1536), QStringLiteral("1.5 KB"));
  EXPECT_EQ(FormatByteSize(2048), QStringLiteral("2 KB"));
  EXPECT_EQ(FormatByteSize(1048576), QStringLiteral("1024 KB"));
  EXPECT_EQ(FormatByteSize(1048577), QStringLiteral("1 MB"));
  EXPECT_EQ(FormatByteSize(Q_INT64_C(5) * 1024 * 1024 * 1024 + 1), QStringLiteral("5 GB"));
  EXPECT_EQ(FormatByteSize(Q_INT64_C(3) * 1024 * 1024 * 1024 * 1024 * 1024 / 2),
            QStringLiteral("1536 TB"));
  FormatSettings.DecimalSeparator = QLatin1Char(',');
  EXPECT_EQ(FormatByteSize(1536), QStringLiteral("1,5 KB"));
  FormatSettings.DecimalSeparator = saved;
}

TEST(ProgressBlocks, DividesByDecimalDigitsAndChecksRange) {
  EXPECT_EQ(CalcProgressBlockSize(0), 0);
  EXPECT_EQ(CalcProgressBlockSize(9), 9);
  EXPECT_EQ(CalcProgressBlockSize(1000), 333);
  EXPECT_THROW(CalcProgressBlockSize(Q_INT64_C(1) << 40), EArgumentError);
}

TEST(Filters, FileDialogFilterHasAllFilesEntry) {
  EXPECT_EQ(MakeFileDialogFilter(QStringLiteral("SQL scripts"), QStringLiteral(".sql")),
            QStringLiteral("SQL scripts (*.sql)|*.sql|All files (*.*)|*.*"));
  EXPECT_EQ(GetSyncMessageName(), QStringLiteral("Kestrum DB Synchronization Message"));
  EXPECT_EQ(PickAvailableFontName({QStringLiteral("DejaVu Sans"), QStringLiteral("courier new")}),
            QStringLiteral("Courier New"));
  EXPECT_EQ(PickAvailableFontName({}), QStringLiteral("MS Sans Serif"));
}

TEST(Scramble, RoundTripsWithUpperCaseHexOfDoubleLength) {
  const QByteArray samples[] = {QByteArray(), QByteArray("secret"), QByteArray("\x00\xFF\x80x", 4),
                                QByteArray(300, 'z')};
  const TScrambleKeys triples[] = {{}, {0, 0, 0}, {65535, 65535, 65535}, {1, 2, 3}};
  for (const TScrambleKeys &k : triples)
    for (const QByteArray &s : samples) {
      const QString hex = ScrambleToHex(s, k.StartKey, k.MultKey, k.AddKey);
      EXPECT_EQ(hex.size(), s.size() * 2);
      EXPECT_EQ(hex, hex.toUpper());
      EXPECT_EQ(UnscrambleFromHex(hex, k.StartKey, k.MultKey, k.AddKey), s);
      EXPECT_EQ(UnscrambleFromHex(hex.toLower(), k.StartKey, k.MultKey, k.AddKey), s);
    }
  // The keys feed the scrambled byte: a change early changes what follows.
  EXPECT_NE(ScrambleToHex("ab").mid(2), ScrambleToHex("bb").mid(2));
  // The settings triple is the one the overloads use.
  const TScrambleKeys saved = GetScrambleKeys();
  EXPECT_EQ(ScrambleToHex("pw"), ScrambleToHex("pw", 981, 12674, 35891));
  SetScrambleKeys({1, 2, 3});
  EXPECT_EQ(ScrambleToHex("pw"), ScrambleToHex("pw", 1, 2, 3));
  SetScrambleKeys(saved);
}

TEST(TempFiles, NameIsReservedByCreatingTheFile) {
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
  EXPECT_TRUE(GetTempDir().endsWith(QLatin1Char('/')));
  EXPECT_TRUE(GetAppDir().endsWith(QLatin1Char('/')));
}

TEST(SystemErrors, KnownAndUnknownCodes) {
  EXPECT_EQ(GetSystemErrorText(2), QStringLiteral("No such file or directory"));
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
  QFile::setPermissions(root + QStringLiteral("/readonly.txt"), QFileDevice::ReadOwner);
  ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/linkdir")));
  ASSERT_TRUE(QFile::link(outside.filePath(QStringLiteral("keep.txt")),
                          root + QStringLiteral("/linkfile")));

  EXPECT_FALSE(DeleteFolderTree(dir.filePath(QStringLiteral("missing")), true, false, true));
  EXPECT_TRUE(DeleteFolderTree(root, true, false, false));
  EXPECT_TRUE(QFileInfo(root).isDir()); // the emptied folder stays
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
  WriteFile(file, "[S]\r\nLineCount=3\r\nLine0=zero\r\nLine2=two\r\n[Bad]\r\nLine0=x\r\n");
  TStringList list;
  list.Add(QStringLiteral("old"));
  LoadListFromIni(file, QStringLiteral("S"), &list, QStringLiteral("Line%d"));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), QStringLiteral("zero"));
  EXPECT_EQ(list.Get(1), QStringLiteral("two"));
  try {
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
  SaveMruList(&list, QString(), key, QString(), 14);
  EXPECT_EQ(list.Count(), 14);
  TStringList loaded;
  LoadMruList(&loaded, key);
  EXPECT_EQ(loaded.Text(), list.Text());

  SaveMruList(&list, QStringLiteral("ITEM 5"), key, QString(), 14);
  EXPECT_EQ(list.Get(0), QStringLiteral("item 5")); // keeps its spelling
  EXPECT_EQ(list.Count(), 14);
  SaveMruList(&list, QStringLiteral("Zürich"), key, QString(), 14);
  LoadMruList(&loaded, key);
  EXPECT_EQ(loaded.Count(), 14);
  EXPECT_EQ(loaded.Get(0), QStringLiteral("Zürich"));
  EXPECT_EQ(loaded.Get(1), QStringLiteral("item 5"));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, false));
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
  void RegisterServiceClasses(std::vector<std::unique_ptr<TToolConsts>> &list) override;
};

class BackupService : public TBaseServiceConsts {
public:
  using TBaseServiceConsts::TBaseServiceConsts;
  QString GetShortAppName() override { return QStringLiteral("Backup Tables"); }
  QString GetTemplateProductIdentName() override { return QStringLiteral("Kestrum Backup"); }
  QString GetHintForTemplateFile(const QString &f) override { return f; }
};
class RestoreService : public BackupService {
public:
  using BackupService::BackupService;
  QString GetShortAppName() override { return QStringLiteral("Restore Tables"); }
};

void TestManager::RegisterServiceClasses(std::vector<std::unique_ptr<TToolConsts>> &list) {
  list.push_back(std::make_unique<RestoreService>(this));
  list.push_back(std::make_unique<BackupService>(this));
}

class TestAppConsts : public TBaseVantixAppConsts {
public:
  QString server;
  QString GetServerName() override { return server; }

protected:
  std::unique_ptr<TBaseManagerConsts> CreateManagerConsts() override {
    return std::make_unique<TestManager>();
  }
};

TEST(AppConsts, RegistryLayoutAndNames) {
  TestAppConsts *consts = CreateAppConsts<TestAppConsts>();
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
  EXPECT_EQ(manager->Services(5), nullptr);
  auto *backup = manager->GetServiceByClass<BackupService>();
  ASSERT_NE(backup, nullptr);
  EXPECT_EQ(backup->GetShortAppName(), QStringLiteral("Restore Tables")); // first of the class
  EXPECT_EQ(manager->GetServiceByClass<TestManager>(), nullptr);
  auto *service = static_cast<TBaseServiceConsts *>(manager->Services(1));
  EXPECT_EQ(service->GetAppName(), QStringLiteral("Backup Tables"));
  EXPECT_EQ(service->GetAppKeyPath(),
            QStringLiteral("\\Software\\Vantix\\Tessaly\\Services\\Backup Tables"));
  EXPECT_EQ(service->GetTemplateDialogFilter(),
            QStringLiteral("Backup Tables templates (*.mt)|*.mt|All files (*.*)|*.*"));
  EXPECT_EQ(service->GetAppFileName(), QStringLiteral("Brindle"));
  EXPECT_THROW(consts->IsSSHTunnelingSupported(), EAbstractError);

  consts->server.clear();
  EXPECT_TRUE(GetAppDataFolder(manager, false).endsWith(QStringLiteral("/Vantix/Kestrum/")));

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("b.mt"));
  EXPECT_EQ(ReadServiceTemplateVersion(service, file), -1);
  WriteFile(file, "[#General#]\r\nProduct=KESTRUM BACKUP\r\nVersion=3\r\n");
  EXPECT_EQ(ReadServiceTemplateVersion(service, file), 3);
  EXPECT_EQ(ReadServiceTemplateVersion(manager, file), -1); // the manager has no templates
  WriteFile(file, "[#General#]\r\nProduct=Other\r\nVersion=3\r\n");
  EXPECT_EQ(ReadServiceTemplateVersion(service, file), -1);

  FreeAppConsts(consts);
  EXPECT_EQ(consts, nullptr);
  EXPECT_EQ(GetAppConsts(), nullptr);
}

TEST(AppConsts, RepositoryFilterSkipsComponentNamesTagsAndWordLists) {
  TComponent component;
  QObject plain;
  for (const char *name : {"Name", "tag", "KEYWORDS", "Functions"}) {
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
  QString keywords = QStringLiteral("select,from");
};

TEST(AppConsts, RepositorySavesWithoutItsNameTagAndWordLists) {
  TestRepository repository;
  repository.setObjectName(QStringLiteral("Repository"));
  repository.SetKeyPath(QStringLiteral("\\Software\\Vantix\\Tessaly\\Repository"));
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
    TMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size());
    ImportRegistryText(stream);
  }
  QStringList Values(const QString &key) {
    TRegistry reg;
    if (!reg.OpenKey(key, false))
      return {QStringLiteral("<no key>")};
    QStringList out;
    for (const QString &name : reg.ValueNames()) {
      quint32 type = 0;
      QByteArray data;
      reg.ReadRaw(name, type, data);
      out << name + QLatin1Char('=') +
                 (type == REG_DWORD ? QString::number(reg.ReadInteger(name))
                                    : reg.ReadString(name));
    }
    return out;
  }
};

TEST_F(RegistryImportTest, Regedit4TextWritesExactlyItsKeysAndValues) {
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
  EXPECT_EQ(Values(QStringLiteral("\\Software\\Vantix\\Tessaly\\KeyTemplates")),
            (QStringList{"Name=sel \"all\" \\ x", "Count=10", "Big=-1", "Open=", "Doubled=a\"b",
                         "Expand=%PATH%", "Long=first second", "Blank=x"}));
  EXPECT_EQ(Values(QStringLiteral("\\Software\\Vantix\\Tessaly\\KeyTemplates\\Sub")),
            QStringList{"Last=no line feed"});
  TRegistry reg;
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Ignored")));
}

TEST_F(RegistryImportTest, Utf16TextWithTerminatedExpandString) {
  const QString text = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[HKEY_CURRENT_USER\\Software\\Vantix\\Tessaly\\Subst]\r\n"
                                      "\"Grüße\"=\"Straße\"\r\n"
                                      "\"E\"=hex(2):41,00,e4,00,00,00\r\n"
                                      "[Relative]\r\n"
                                      "\"R\"=dword:00000002\r\n");
  QStringEncoder le(QStringEncoder::Utf16LE);
  Import(QByteArray("\xFF\xFE") + QByteArray(le(text)));
  EXPECT_EQ(Values(QStringLiteral("\\Software\\Vantix\\Tessaly\\Subst")),
            (QStringList{"Grüße=Straße", "E=Aä"}));
  EXPECT_EQ(Values(QStringLiteral("\\Software\\Vantix\\Tessaly\\Subst\\Relative")),
            QStringList{"R=2"});
}

TEST_F(RegistryImportTest, BadNumberEndsImportKeepingWhatWasWritten) {
  EXPECT_THROW(Import("[HKEY_CURRENT_USER\\Software\\Imp]\r\n\"A\"=\"1\"\r\n\"N\"=dword:zz\r\n"
                      "\"B\"=\"2\"\r\n"),
               EConvertError);
  EXPECT_EQ(Values(QStringLiteral("\\Software\\Imp")), QStringList{"A=1"});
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
  EXPECT_EQ(reg.GetDataSize(QStringLiteral("Q")), 12);
  TStringList back;
  ReadRegMultiSzList(reg, QStringLiteral("Q"), &back);
  EXPECT_EQ(back.Count(), 3);
  EXPECT_EQ(back.Text(), list.Text());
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
  reg.WriteString(QStringLiteral("Ascii"), QStringLiteral("host.example"));
  EXPECT_EQ(ReadRegStringUTF8(reg, QStringLiteral("Ascii")), QStringLiteral("host.example"));
  TRegistry readOnly(KEY_READ);
  ASSERT_TRUE(readOnly.OpenKeyReadOnly(QStringLiteral("\\Software\\Vantix\\Tessaly\\Utf8")));
  const char16_t data[] = u"x";
  try {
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
  EXPECT_EQ(GetAppVersionStr() + QLatin1Char('.') + QString::number(GetAppBuildNumber()),
            GetAppFileVersion());
  EXPECT_TRUE(GetAppFileVersion().startsWith(QStringLiteral(TESSALY_VERSION)));
  EXPECT_EQ(GetVersionInfoValue(QStringLiteral("NoSuchItem")), QString());
  EXPECT_EQ(GetVersionTranslationKey(), QStringLiteral("040904B0"));
  EXPECT_TRUE(GetAppCopyright().contains(QStringLiteral(" All rights reserved")));
  EXPECT_FALSE(GetAppCopyrightShort().contains(QStringLiteral("rights")));
  EXPECT_TRUE(GetAppCopyright().startsWith(GetAppCopyrightShort()));
}
} // namespace

#include "VantixCommonFunxTest.moc"
