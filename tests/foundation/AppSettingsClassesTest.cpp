/*
 * Exercises settings objects for fonts, languages, key templates, external tools and action lists,
 * mostly by setting values, copying with Assign and comparing the two sides. Two of the tests go
 * further and touch the real registry: one checks the defaults written for key templates, the
 * other saves a whole settings root and loads it into a second one. Those two delete their keys at
 * the start and again at the end, so a run does not build on what an earlier one left. The font
 * scale and the application constants are process-wide, which is why they are put back or freed
 * before a test ends.
 */
#include "AppSettingsFixture.h"

#include "foundation/localization/BaseVantixAppConsts.h"
#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Stub product description with fixed or empty answers. The one that matters to the assertions
// below is the registry key name.
class TSettingsTestManager : public TBaseManagerConsts {
public:
  QString GetAppFileName() override { return QStringLiteral("Tessaly"); }
  QString GetProductHomeURL() override { return {}; }
  QString GetProductEmail() override { return {}; }
  QString GetOnLineDocURL() override { return {}; }
  QString GetFAQURL() override { return {}; }
  QString GetNewsFeedURL() override { return {}; }
  // Becomes the third part of the path the key template test expects:
  // \Software\Vantix\SettingsTest\KeyTemplates. Changing it here breaks that comparison.
  QString GetAppRegKey() override { return QStringLiteral("SettingsTest"); }
  int GetIssueYear() override { return 2026; }
  QString GetProductDownloadURL() override { return {}; }
  QString GetOnLineSqlRefURL() override { return {}; }
  void RegisterServiceClasses(std::vector<std::unique_ptr<TToolConsts>> &) override {}
};

// Supplies the stub manager through the base class's factory method, so that the code under test
// meets it by way of GetAppConsts.
class TSettingsTestConsts : public TBaseVantixAppConsts {
protected:
  std::unique_ptr<TBaseManagerConsts> CreateManagerConsts() override {
    return std::make_unique<TSettingsTestManager>();
  }
};

// ASSERT_TRUE needs a function returning void, and when it fails it leaves this helper, not the
// calling test. The file is flushed and closed when f goes out of scope, so it can be scanned
// right after the call.
void WriteFile(const QString &path, const QByteArray &text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
}

} // namespace

TEST(AppFonts, InitAssignAndScaledHeights) {
  TAppFonts fonts;
  // With no families installed, Init must still come up with a system font name.
  SetInstalledFontFamilies({});
  fonts.Init();
  EXPECT_FALSE(fonts.SysFontName().isEmpty());
  EXPECT_EQ(fonts.GridFontName(), fonts.SysFontName());
  EXPECT_EQ(fonts.SysFontSize(), 8);
  SetFontScalePixelsPerInch(96);
  // A height is the negated pixel size, taken to the larger magnitude: 8 * 96 / 72 = 10.67 gives
  // -11, and at 120 dpi 13.33 gives -14, where plain rounding would give -13.
  EXPECT_EQ(TAppFonts::CalcScaledHeightFromSize(8), -11);
  EXPECT_EQ(fonts.SysFontHeight(), -11);
  SetFontScalePixelsPerInch(120);
  EXPECT_EQ(TAppFonts::CalcScaledHeightFromSize(8), -14);
  // The scale is global and would otherwise stay at 120 for later tests.
  SetFontScalePixelsPerInch(96);
  TAppFonts copy;
  fonts.SetGridFontSize(12);
  copy.Assign(&fonts);
  EXPECT_EQ(copy.GridFontSize(), 12);
  EXPECT_EQ(copy.SysFontName(), fonts.SysFontName());
  EXPECT_FALSE(PublishedPropsDiffer(&copy, &fonts));
  // One changed property, 8 to 9, is enough to make the two differ.
  copy.SetSysFontSize(9);
  EXPECT_TRUE(PublishedPropsDiffer(&copy, &fonts));
}

TEST(AppLocalization, ScansLanguageFilesOnce) {
  QTemporaryDir dir;
  WriteFile(dir.filePath(QStringLiteral("german.lng")),
            "[General Settings]\r\nLanguageName=Deutsch\r\nTranslator=Anna\r\n");
  // Has no LanguageName, so the entry must be found by a name taken from the file name: pt-BR.lng
  // answers to Pt-br below.
  WriteFile(dir.filePath(QStringLiteral("pt-BR.lng")), "[General Settings]\r\n");
  WriteFile(dir.filePath(QStringLiteral("notes.txt")), "x");
  TAppLocalization loc;
  loc.Init();
  loc.SetDefaultDir(dir.path());
  EXPECT_EQ(loc.DefaultDir(), dir.path() + QStringLiteral("/"));
  loc.InitList(false);
  // Repeating the call must not add the files again: two .lng files give two entries, and
  // notes.txt is not counted.
  loc.InitList(false);
  ASSERT_EQ(loc.Languages()->Count(), 2);
  const int de = loc.Languages()->IndexOfLangName(QStringLiteral("Deutsch"));
  ASSERT_GE(de, 0);
  EXPECT_EQ(loc.Languages()->GetItems(de)->Translator(), QStringLiteral("Anna"));
  EXPECT_EQ(loc.Languages()->IndexOf(dir.filePath(QStringLiteral("german.lng"))), de);
  EXPECT_GE(loc.Languages()->IndexOfLangName(QStringLiteral("Pt-br")), 0);
  EXPECT_EQ(loc.GetLocalizatorName(), QString()); // none active
  loc.SetActiveLanguage(de);
  EXPECT_EQ(loc.GetLocalizatorName(), QStringLiteral("Anna"));
  // Past the end of the two entries, which must read as no active language rather than fail.
  loc.SetActiveLanguage(7);
  EXPECT_EQ(loc.GetLocalizatorName(), QString());

  // A second file of the same language takes over its entry.
  WriteFile(dir.filePath(QStringLiteral("deutsch2.lng")),
            "[General Settings]\r\nLanguageName=Deutsch\r\n");
  // Three .lng files exist now, but two of them are named Deutsch, so the count stays at 2.
  loc.InitList(true);
  EXPECT_EQ(loc.Languages()->Count(), 2);

  TAppLocalization copy;
  copy.Assign(&loc);
  EXPECT_EQ(copy.Languages()->Count(), 2);
  EXPECT_EQ(copy.DefaultDir(), loc.DefaultDir());
  EXPECT_FALSE(PublishedPropsDiffer(&copy, &loc));
  copy.SetAutoScanLangs(!loc.AutoScanLangs());
  EXPECT_TRUE(PublishedPropsDiffer(&copy, &loc));

  TAppLocalization empty;
  // The closing slash is added to a non-empty path; an empty one must stay empty and not turn into
  // the root directory.
  empty.SetDefaultDir(QString());
  EXPECT_EQ(empty.DefaultDir(), QString());
}

TEST(KeyTemplates, DefaultsGoToTheRegistryOnlyWhenMissing) {
  // Has to come before RegistryKeyPath, whose result contains the key name from these constants.
  TSettingsTestConsts *consts = CreateAppConsts<TSettingsTestConsts>();
  ASSERT_EQ(GetAppConsts(), consts);
  const QString path = TKeyTemplates::RegistryKeyPath();
  EXPECT_EQ(path, QStringLiteral("\\Software\\Vantix\\SettingsTest\\KeyTemplates"));
  TKeyTemplates templates;
  // Removes the key, since Init leaves an existing one untouched and the defaults would then not
  // be written.
  templates.Reset();
  templates.Init();
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  ASSERT_TRUE(reg.OpenKey(path, false));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("TemplateCase")), 0);
  // Subkeys are numbered from 0, so 75 of them end at Item74, the last sample below.
  EXPECT_EQ(reg.KeyNames().size(), 75);
  reg.CloseKey();
  const struct {
    int item;
    const char *name, *value;
  } samples[] = {{0, "--", " # = # - 1"},
                 {6, "{", " # = # + 1;"},
                 {21, "SEL", "SELECT | FROM #"},
                 {41, "STSFL", "SHOW TABLE STATUS FROM # LIKE '|'"},
                 {74, "CFI", nullptr}};
  for (const auto &s : samples) {
    ASSERT_TRUE(reg.OpenKey(path + QStringLiteral("\\Item%1").arg(s.item), false)) << s.item;
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QLatin1String(s.name));
    if (s.value) {
      EXPECT_EQ(reg.ReadString(QStringLiteral("Value")), QLatin1String(s.value));
    }
    EXPECT_EQ(reg.ReadString(QStringLiteral("Active")), QStringLiteral("True"));
    reg.CloseKey();
  }
  ASSERT_TRUE(reg.OpenKey(path + QStringLiteral("\\Item19"), false));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QStringLiteral("DEL"));
  // A template without default text has no Value entry at all, as opposed to an empty string.
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("Value")));
  reg.CloseKey();

  // A present key, even an empty one, is left alone.
  templates.Reset();
  EXPECT_FALSE(reg.KeyExists(path));
  ASSERT_TRUE(reg.CreateKey(path));
  templates.Init();
  ASSERT_TRUE(reg.OpenKey(path, false));
  EXPECT_TRUE(reg.KeyNames().isEmpty());
  reg.CloseKey();
  // Runs while the constants still exist, because the key's path depends on them.
  templates.Reset();
  FreeAppConsts(consts);
}

TEST(KeyTemplates, ItemsAndAssign) {
  TKeyTemplates a;
  TKeyTemplate *t = a.Add();
  EXPECT_TRUE(t->OldStyle());
  t->SetName(QStringLiteral("SEL"));
  t->SetValue(QStringLiteral("SELECT | FROM #"));
  a.SetTemplateCase(2);
  EXPECT_EQ(a.IndexOf(QStringLiteral("SEL")), 0);
  // The lookup is case-sensitive.
  EXPECT_EQ(a.IndexOf(QStringLiteral("sel")), -1);
  TKeyTemplates b;
  b.Assign(&a);
  EXPECT_EQ(b.TemplateCase(), 2);
  EXPECT_EQ(b.Count(), 0); // only the case setting is copied from templates
  TKeyTemplate copy;
  // Unlike the collection above, a single template does copy its text.
  copy.Assign(t);
  EXPECT_EQ(copy.Value(), t->Value());
}

TEST(ExternalTools, AssignCopiesItems) {
  TExternalTools tools;
  tools.Init();
  EXPECT_EQ(tools.Items()->Count(), 0);
  TExtTool *tool = tools.Items()->Add();
  tool->SetName(QStringLiteral("Shell"));
  tool->SetProgramFile(QStringLiteral("/bin/sh"));
  tool->SetShortCut(0x4054);
  TExternalTools other;
  other.Assign(&tools);
  ASSERT_EQ(other.Items()->Count(), 1);
  EXPECT_EQ(other.Items()->GetItems(0)->ProgramFile(), QStringLiteral("/bin/sh"));
  EXPECT_EQ(other.Items()->GetItems(0)->ShortCut(), 0x4054);
  TPluginTools p, q;
  p.SetActivePluginName(QStringLiteral("x"));
  q.Assign(&p);
  EXPECT_EQ(q.ActivePluginName(), QStringLiteral("x"));
  q.Init();
  EXPECT_TRUE(q.ActivePluginName().isEmpty());
}

TEST(VantixActionList, EntriesAndCaptions) {
  TVantixActionList list;
  QObject open;
  // The caption is read from the object's "text" property, so a plain QObject can stand in for an
  // action.
  open.setProperty("text", QStringLiteral("Open"));
  EXPECT_EQ(list.AddAction(&open, false), 0);
  EXPECT_EQ(list.AddSubMenu(QStringLiteral("Tools"), true), 1);
  // A null action still takes a position and keeps its group flag; its caption is empty.
  EXPECT_EQ(list.AddAction(nullptr, true), 2);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetCaption(0), QStringLiteral("Open"));
  EXPECT_FALSE(list.GetBeginGroup(0));
  EXPECT_EQ(list.GetActions(0), &open);
  EXPECT_EQ(list.GetCaption(1), QStringLiteral("Tools"));
  EXPECT_TRUE(list.GetBeginGroup(1));
  EXPECT_TRUE(list.GetIsSubMenu(1));
  EXPECT_EQ(list.GetSubMenu(1), nullptr);
  QObject menu;
  list.SetSubMenu(1, &menu);
  EXPECT_EQ(list.GetSubMenu(1), &menu);
  // The two getters are not symmetrical: asking a submenu entry for its action throws, while
  // asking an action entry for its submenu returns null.
  EXPECT_THROW(list.GetActions(1), EInvalidOperation);
  EXPECT_EQ(list.GetSubMenu(0), nullptr);
  EXPECT_TRUE(list.GetBeginGroup(2));
  EXPECT_EQ(list.GetCaption(2), QString());
  EXPECT_EQ(list.GetActions(2), nullptr);
}

TEST(AppSettingsClasses, OptionGroupsStoreAndLoadThroughTheSettingsStorage) {
  const QString key = QStringLiteral("Software\\TestAppSettings\\Groups");
  // DeleteKey gets the path with a leading backslash, SetKeyPath without one.
  TRegistry().DeleteKey(QLatin1Char('\\') + key);
  TTestAppSettingsRoot root;
  root.SetKeyPath(key);
  root.Fonts()->Init();
  root.Fonts()->SetGridFontName(QStringLiteral("Mono Grid"));
  root.Fonts()->SetGridFontSize(11);
  root.Localization()->Init();
  root.Localization()->SetDefaultDir(QStringLiteral("/usr/share/tessaly/lang"));
  TAppLanguage *lang = root.Localization()->Languages()->Add();
  lang->SetName(QStringLiteral("Deutsch"));
  lang->SetFileName(QStringLiteral("/usr/share/tessaly/lang/german.lng"));
  root.Localization()->SetActiveLanguage(0);
  TExtTool *tool = root.Tools()->Items()->Add();
  tool->SetName(QStringLiteral("Shell"));
  tool->SetProgramFile(QStringLiteral("/bin/sh"));
  tool->SetParams(QStringLiteral("-c 'echo ok'"));
  // The accented letters check that text outside ASCII survives the trip through storage.
  root.Plugins()->SetActivePluginName(QString::fromUtf16(u"R\u00e9sum\u00e9"));
  ASSERT_TRUE(root.Save());

  // A fresh root, so the values set above can reach it through storage alone.
  TTestAppSettingsRoot back;
  back.SetKeyPath(key);
  ASSERT_TRUE(back.Load());
  EXPECT_FALSE(PublishedPropsDiffer(back.Fonts(), root.Fonts()));
  EXPECT_EQ(back.Fonts()->GridFontName(), QStringLiteral("Mono Grid"));
  EXPECT_EQ(back.Localization()->ActiveLanguage(), 0);
  // Set without the closing slash, which the setter added before the save.
  EXPECT_EQ(back.Localization()->DefaultDir(), QStringLiteral("/usr/share/tessaly/lang/"));
  ASSERT_EQ(back.Localization()->Languages()->Count(), 1);
  EXPECT_EQ(back.Localization()->Languages()->GetItems(0)->Name(), QStringLiteral("Deutsch"));
  ASSERT_EQ(back.Tools()->Items()->Count(), 1);
  EXPECT_EQ(back.Tools()->Items()->GetItems(0)->Params(), QStringLiteral("-c 'echo ok'"));
  EXPECT_EQ(back.Plugins()->ActivePluginName(), QString::fromUtf16(u"R\u00e9sum\u00e9"));
  TRegistry().DeleteKey(QLatin1Char('\\') + key);
}
