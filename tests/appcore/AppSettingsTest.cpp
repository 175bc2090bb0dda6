/*
 * Loads, saves, upgrades and copies settings trees and checks what arrives on the other side. Most
 * tests put a store in place, with WriteStore or by saving one tree, and then load it into a new
 * object from NewSettings, so values can pass between the trees only through the store. The
 * version in the store decides which upgrade steps a load runs, which is why many tests set it
 * deliberately. Whole trees are compared with FirstDifference, usually after MutateEveryProperty
 * has moved them off their defaults. The server kind made by the fixture must exist before a
 * settings object, since it supplies the completion styles.
 */
#include "AppSettingsFixture.h"

#include "foundation/storage/VersionRegUtils.h"

using SettingsTest::FirstDifference;
using SettingsTest::MutateEveryProperty;

TEST(AppSettingsVersion, VersionTextsBecomeComparableNumbers) {
  const std::pair<const char *, qint64> cases[] = {
      {"5.3.0.1", 5030001},      {"4.0.0.0", 4000000},  {"", 0},
      {"5.2.0.123", 5020000123}, {"5.2", 5020000},      {"v5.3.0.1 beta", 5030001},
      {"0.1.0.7", 10007},        {"10.0.0.0", 10000000}};
  for (const auto &[text, number] : cases)
    EXPECT_EQ(TBaseAppSettings::VersionToNumber(QLatin1String(text)), number) << text;
}

TEST_F(AppSettingsTest, FirstLoadWithoutTheApplicationKey) {
  auto settings = NewSettings();
  ASSERT_TRUE(settings->Load());
  EXPECT_TRUE(settings->IsFirstRun());
  // The version stays empty after a first load; nothing fills it in before a save.
  EXPECT_EQ(settings->Version(), QString());
  // the built-in lists were written and read
  EXPECT_GT(settings->KeyTemplates()->Count(), 0);
  EXPECT_EQ(settings->Editor2()->AutoCorrection()->Count(), 44);
  EXPECT_EQ(settings->Editor2()->AutoCorrection()->GetSubstitution(0)->Misprints()->Count(), 4);

  // every step of a settings tree without a version ran
  TMyGridOptions *grid = settings->Grid();
  EXPECT_EQ(grid->DateTimeFormat(), QStringLiteral("yyyy-mm-dd hh:mm:ss"));
  EXPECT_EQ(grid->DateFormat(), QStringLiteral("yyyy-mm-dd"));
  EXPECT_EQ(grid->TimeFormat(), QStringLiteral("hh:mm:ss"));
  // The short time format of the running system is among the choices, whatever it is.
  EXPECT_TRUE(grid->TimeFormats()->IndexOf(FormatSettings.ShortTimeFormat) >= 0);
  EXPECT_EQ(settings->ObjTemplates()->MyTables()->MySubItems()->FKNamingTempl(),
            QStringLiteral("[OwnerName]_fk[num_for_dup]"));
  EXPECT_EQ(settings->Tools()->NamingRules()->TriggerNamingTempl(),
            QStringLiteral("[OwnerName]_[trig_type]_[trig_events]_tr[num_for_dup]"));
  EXPECT_FALSE(settings->Fonts()->SysFontName().isEmpty());

  // the other groups are at their defaults
  auto fresh = NewSettings();
  // The load has turned the naming templates to bracket tags, while a new tree that was never
  // loaded has not. Without this call the comparison of Tools below would report that difference.
  // The grid and the fonts are left out because the load fills them in.
  fresh->Tools()->NamingRules()->ConvertToBracketTags();
  EXPECT_EQ(FirstDifference(settings->Confirmations(), fresh->Confirmations()), QString());
  EXPECT_EQ(FirstDifference(settings->Tools(), fresh->Tools()), QString());
  EXPECT_EQ(FirstDifference(settings->Windows(), fresh->Windows()), QString());
  EXPECT_EQ(FirstDifference(settings->Editor2()->General(), fresh->Editor2()->General()),
            QString());
  EXPECT_EQ(FirstDifference(settings->Formatter(), fresh->Formatter()), QString());

  // once saved, the next start is no first run
  ASSERT_TRUE(settings->Save());
  auto next = NewSettings();
  ASSERT_TRUE(next->Load());
  EXPECT_FALSE(next->IsFirstRun());
}

TEST_F(AppSettingsTest, SettingsOfOlderVersionsTakeTheirUpgrades) {
  WriteStore({{"", "\"Version\"=\"4.2.0.10\""},
              {"Preferences\\Environment\\Tools", "\"AsyncExecQuery\"=\"False\""},
              {"Preferences\\Environment\\Tools\\NamingRules",
               "\"FKNamingTempl\"=\"{table_name}_{ref_table_name}_fk{num_for_dup}\"\r\n"
               "\"NamingInsertTrigAbb\"=\"i\""},
              {"Preferences\\Environment\\Grid", "\"DateFormat\"=\"dd.mm.yyyy\""},
              {"Preferences\\Environment\\Tools\\DBExplorer", "\"TableDetails\"=\"200\""}});
  auto settings = NewSettings();
  ASSERT_TRUE(settings->Load());
  EXPECT_FALSE(settings->IsFirstRun());
  TMyTableSubItemTemplates *sub = settings->ObjTemplates()->MyTables()->MySubItems();
  // The template moves from the naming rules to the table templates and its tags are rewritten:
  // {table_name} becomes [OwnerName], while {ref_table_name} and {num_for_dup} keep their names
  // and only change brackets.
  EXPECT_EQ(sub->FKNamingTempl(), QStringLiteral("[OwnerName]_[ref_table_name]_fk[num_for_dup]"));
  EXPECT_EQ(sub->NamingInsertTrigAbb(), QStringLiteral("i"));
  // No trigger template was stored, so the default arrives here, already with bracket tags.
  EXPECT_EQ(sub->TriggerNamingTempl(),
            QStringLiteral("[OwnerName]_[trig_type]_[trig_events]_tr[num_for_dup]"));
  // The old tool option AsyncExecQuery=False has been carried over to the grid.
  EXPECT_FALSE(settings->Grid()->AsyncQueryExecution());
  EXPECT_EQ(settings->DBExplorer()->TableDetails(), tdFields);
  // a stored format stays; only a tree without a version takes the first entries
  EXPECT_EQ(settings->Grid()->DateFormat(), QStringLiteral("dd.mm.yyyy"));
  EXPECT_GE(settings->Grid()->DateFormats()->IndexOf(QStringLiteral("yyyy-mm-dd")), 0);
}

TEST_F(AppSettingsTest, TheAsynchronousFlagFollowsTheToolOptionUntilANewerProgramSaved) {
  struct TCase {
    const char *Version;
    bool Copied;
  };
  for (const TCase c : {TCase{"5.2.0.0", true}, TCase{"5.3.0.0", true}, TCase{"5.3.0.1", false},
                        TCase{"5.2.0.123", false}}) {
    // A store for each case, so that the version saved by one case does not decide the next.
    TRegistryFileScope registry;
    // The joined text is a temporary that lives to the end of this statement, and WriteStore has
    // copied it by then. The tool option and the grid flag are stored with opposite values, so the
    // result tells which one won.
    WriteStore({{"", ("\"Version\"=\"" + QByteArray(c.Version) + "\"").constData()},
                {"Preferences\\Environment\\Tools", "\"AsyncExecQuery\"=\"False\""},
                {"Preferences\\Environment\\Grid", "\"AsyncQueryExecution\"=\"True\""}});
    // Loading alone does not raise the stored version, so the second load must copy the flag
    // again.
    for (int load = 0; load < 2; ++load) { // at every load
      auto settings = NewSettings();
      ASSERT_TRUE(settings->Load());
      EXPECT_EQ(settings->Grid()->AsyncQueryExecution(), !c.Copied) << c.Version << " " << load;
    }
    // once this program saved them, they are settings of a newer program
    auto settings = NewSettings();
    ASSERT_TRUE(settings->Load());
    // The tool option is still False. If the save left an old version behind, the next load would
    // copy that False over this True.
    settings->Grid()->SetAsyncQueryExecution(true);
    ASSERT_TRUE(settings->Save());
    if (!c.Copied) {
      EXPECT_EQ(settings->Version(), QLatin1String(c.Version)) << "a newer version stays";
    }
    auto next = NewSettings();
    ASSERT_TRUE(next->Load());
    EXPECT_TRUE(next->Grid()->AsyncQueryExecution()) << c.Version;
  }
}

TEST_F(AppSettingsTest, SettingsSavedByThisProgramAreNotUpgradedAgain) {
  // This program's own version numbers are lower than those of the settings
  // layout it writes: its settings must not count as older ones.
  auto settings = NewSettings();
  ASSERT_TRUE(settings->Load());
  // This template is already in bracket form and differs from the default, so any step that set it
  // anew would show.
  settings->ObjTemplates()->MyTables()->MySubItems()->SetFKNamingTempl(
      QStringLiteral("fk_[OwnerName][num_for_dup]"));
  // The first load left the grid flag on. A repeated upgrade would copy this False to it, and the
  // check after the next load would fail.
  settings->Tools()->SetAsyncExecQuery(false);
  settings->Fonts()->SetSysFontName(QStringLiteral("My Font"));
  ASSERT_TRUE(settings->Save());
  // The saved version must reach both limits: the settings layout, so that no old step runs, and
  // the program's own file version.
  EXPECT_GE(TBaseAppSettings::VersionToNumber(settings->Version()),
            TBaseAppSettings::VersionToNumber(QStringLiteral("5.3.0.1")));
  EXPECT_GE(TBaseAppSettings::VersionToNumber(settings->Version()),
            TBaseAppSettings::VersionToNumber(GetAppFileVersion()));

  auto next = NewSettings();
  ASSERT_TRUE(next->Load());
  EXPECT_EQ(next->ObjTemplates()->MyTables()->MySubItems()->FKNamingTempl(),
            QStringLiteral("fk_[OwnerName][num_for_dup]"));
  EXPECT_TRUE(next->Grid()->AsyncQueryExecution());
  EXPECT_EQ(next->Fonts()->SysFontName(), QStringLiteral("My Font"));
}

// A pending theme that differs from the current one becomes the theme, is cleared, and brings an
// editor scheme along. When it is empty or equal to the current theme, theme and scheme stay as
// they are.
TEST_F(AppSettingsTest, APendingThemeTakesEffectWithItsEditorScheme) {
  struct TCase {
    const char *Theme, *After, *ResultTheme, *Scheme;
  };
  // "Blue" shows that the scheme is not simply the theme's name: every theme here but "Dark"
  // brings the scheme "Light". The stored scheme "Kept" belongs to neither, so it is seen at once
  // whether the scheme was touched.
  const TCase cases[] = {{"Light", "Dark", "Dark", "Dark"},
                         {"Dark", "Light", "Light", "Light"},
                         {"Light", "Blue", "Blue", "Light"},
                         {"Dark", "Dark", "Dark", "Kept"},
                         {"Dark", "", "Dark", "Kept"}};
  for (const TCase &c : cases) {
    TRegistryFileScope registry;
    WriteStore({{"Preferences\\Editor2", "\"Scheme\"=\"Kept\""},
                {"Preferences\\Environment\\Appearance",
                 ("\"Theme\"=\"" + QByteArray(c.Theme) + "\"\r\n\"ThemeAfterRestart\"=\"" +
                  QByteArray(c.After) + "\"")
                     .constData()}});
    auto settings = NewSettings();
    ASSERT_TRUE(settings->Load());
    EXPECT_EQ(settings->Appearance()->Theme(), QLatin1String(c.ResultTheme)) << c.After;
    // The pending name is cleared only when it took effect; in the case Dark to Dark it is still
    // stored afterwards. QByteArray makes this a comparison of the texts and not of two pointers.
    EXPECT_EQ(settings->Appearance()->ThemeAfterRestart(),
              QLatin1String(QByteArray(c.After) == c.Theme ? c.After : ""));
    EXPECT_EQ(settings->Editor2()->Scheme(), QLatin1String(c.Scheme)) << c.After;
  }
  // a theme of no such name leaves the built-in light one active
  auto settings = NewSettings();
  settings->Appearance()->SetTheme(QStringLiteral("dark"));
  // Theme names are matched with their case, so "dark" is unknown while "Dark" is found.
  EXPECT_EQ(settings->Appearance()->GetActiveTheme()->Name(), QStringLiteral("Light"));
  settings->Appearance()->SetTheme(QStringLiteral("Dark"));
  EXPECT_EQ(settings->Appearance()->GetActiveTheme()->Name(), QStringLiteral("Dark"));
}

TEST_F(AppSettingsTest, CompletionStylesOfTheServerKindAndANewerProgramSurvive) {
  auto settings = NewSettings();
  TEditorCodeCompletionStyles *light = settings->Editor2()->Schemes()->Light()->CodeCompletion();
  // one style per kind MySQL offers, in the order of the kinds, then keywords and functions
  QList<int> images;
  for (int i = 0; i < light->Count(); ++i)
    images.append(light->GetItems(i)->ImageIndex());
  // The positions read below need this many entries, so the test stops here if the list is
  // shorter.
  ASSERT_GE(images.size(), 12);
  EXPECT_EQ(images.mid(0, 2), QList<int>({2, 3})); // tables, user-defined functions
  EXPECT_EQ(images.mid(images.size() - 3), QList<int>({137, 200, 202}));
  for (int image : {7, 26, 27, 28, 60})
    EXPECT_TRUE(images.contains(image)) << image;
  // The names come from the server kind, asked by image index.
  EXPECT_EQ(light->FindByImageIndex(2)->Name(), FServer->GetObjectNames(2));
  EXPECT_EQ(light->GetItems(light->Count() - 1)->Name(), QStringLiteral("SQL functions"));

  // a list stored by a program that knew fewer kinds
  WriteStore(
      {{"Preferences\\Editor2\\Schemes\\Light\\CodeCompletion\\Item0",
        "\"Name\"=\"Tables\"\r\n\"ImageIndex\"=dword:00000002\r\n\"CharCase\"=\"ccUpperCase\""},
       {"Preferences\\Editor2\\Schemes\\Dark\\CodeCompletion\\Item0",
        "\"Name\"=\"Tables\"\r\n\"ImageIndex\"=dword:00000002"}});
  auto loaded = NewSettings();
  ASSERT_TRUE(loaded->Load());
  TEditorCodeCompletionStyles *loadedLight =
      loaded->Editor2()->Schemes()->Light()->CodeCompletion();
  // Each stored list has a single item, and the load adds the kinds it lacks until it is as long
  // as the list of a new tree. The stored item keeps its own character case at position 0.
  ASSERT_EQ(loadedLight->Count(), light->Count());
  EXPECT_EQ(loadedLight->GetItems(0)->CharCase(), ccUpperCase);
  EXPECT_EQ(loadedLight->GetItems(loadedLight->Count() - 1)->ImageIndex(), 202);
  EXPECT_EQ(loaded->Editor2()->Schemes()->Dark()->CodeCompletion()->Count(), light->Count());

  // a language change renames the styles by the server kind's names
  loadedLight->GetItems(0)->SetName(QStringLiteral("old"));
  loaded->LocalizeQuickCodeAttrs();
  // Every style is renamed through its image index, the stored ones as well as those the load
  // added.
  EXPECT_EQ(loadedLight->GetItems(0)->Name(), FServer->GetObjectNames(2));
  EXPECT_EQ(loadedLight->FindByImageIndex(200)->Name(), FServer->GetObjectNames(200));
}

TEST_F(AppSettingsTest, EveryChangedOptionSurvivesSaveAndLoad) {
  auto saved = NewSettings();
  // Only values that differ from the defaults prove anything here: a property that is not saved
  // would come back as its default and show up as a difference.
  MutateEveryProperty(saved.get());
  // the kinds of the completion styles stay those of the server kind: a load
  // adds back every kind a stored list lacks
  auto fresh = NewSettings();
  // The image indexes go back position by position. The light scheme of a new tree serves both
  // schemes, since the two have the same kinds.
  for (TEditorScheme *scheme :
       {saved->Editor2()->Schemes()->Light(), saved->Editor2()->Schemes()->Dark()})
    for (int i = 0; i < scheme->CodeCompletion()->Count(); ++i)
      scheme->CodeCompletion()->GetItems(i)->SetImageIndex(
          fresh->Editor2()->Schemes()->Light()->CodeCompletion()->GetItems(i)->ImageIndex());
  saved->Editor2()->SetLastOpenFileCharsetName(QStringLiteral("utf8"));
  saved->Editor2()->SetLastSaveFileCharsetName(QStringLiteral("latin1"));
  saved->SetVersion(QStringLiteral("9.0.0.0"));         // no upgrade step may run on the load
  saved->Appearance()->SetThemeAfterRestart(QString()); // nor a pending theme
  // A value with a line break has to come back whole from a store made of lines.
  saved->KeyTemplates()->Add()->SetValue(QStringLiteral("a\r\nb"));
  ASSERT_TRUE(saved->Save());

  auto loaded = NewSettings();
  ASSERT_TRUE(loaded->Load());
  // the histories keep their stored entries; a load adds the program's formats
  for (const char *name : {"DateTimeFormats", "DateFormats", "TimeFormats"}) {
    // The three lists are fetched by property name, so one loop can serve them all.
    auto *stored = qobject_cast<TStrings *>(
        GetObjectProp(saved->Grid(), GetPropInfo(saved->Grid(), QLatin1String(name))));
    auto *read = qobject_cast<TStrings *>(
        GetObjectProp(loaded->Grid(), GetPropInfo(loaded->Grid(), QLatin1String(name))));
    ASSERT_GE(read->Count(), stored->Count()) << name;
    // The stored entries must come first and in their old order; formats added by the load may
    // only follow them.
    EXPECT_EQ(read->ToStringList().mid(0, stored->Count()), stored->ToStringList()) << name;
    // The saved tree takes over the longer list, otherwise the comparison of the whole trees would
    // stop at these formats.
    stored->Assign(read);
  }
  const QString difference = FirstDifference(saved.get(), loaded.get());
  EXPECT_EQ(difference, QString()) << difference.toStdString();

  // the stored layout
  TRegistry reg(KEY_READ);
  // These paths are a contract with stores that already exist: settings under a renamed key would
  // no longer be found.
  for (const char *key : {"Preferences",
                          "Preferences\\Editor2",
                          "Preferences\\ExtTools",
                          "Preferences\\PluginTools",
                          "Preferences\\Formatter",
                          "Preferences\\Environment",
                          "Preferences\\Environment\\Preferences",
                          "Preferences\\Environment\\Confirmations",
                          "Preferences\\Environment\\Windows",
                          "Preferences\\Environment\\Appearance",
                          "Preferences\\Environment\\Fonts",
                          "Preferences\\Environment\\Grid",
                          "Preferences\\Environment\\InfoDirect",
                          "Preferences\\Environment\\DataView",
                          "Preferences\\Environment\\PrintPreview",
                          "Preferences\\Environment\\Localization4",
                          "Preferences\\Environment\\Tools",
                          "Preferences\\Environment\\Tools\\DataExport",
                          "Preferences\\Environment\\Tools\\NamingRules",
                          "Preferences\\Environment\\Tools\\Timeouts",
                          "KeyTemplates",
                          "ObjTemplates",
                          "ObjTemplates\\Tables\\SubItems",
                          "ObjTemplates\\FedServers"})
    EXPECT_TRUE(reg.KeyExists(AppKey() + QLatin1Char('\\') + QLatin1String(key))) << key;
  // The localization settings are kept under Localization4, and the key without the digit must not
  // be created.
  EXPECT_FALSE(
      reg.KeyExists(AppKey() + QStringLiteral("\\Preferences\\Environment\\Localization")));
  // The value checks below read from the key opened here.
  ASSERT_TRUE(reg.OpenKeyReadOnly(AppKey()));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Version")), QStringLiteral("9.0.0.0"));
  // The value name has to be kept letter by letter, since stores hold it in this spelling.
  EXPECT_TRUE(reg.ValueExists(QStringLiteral("ReportDababaseCounter")));
  // Whether this is a first run is found out at each load and is not stored.
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("IsFirstRun")));
}

TEST_F(AppSettingsTest, KeyTemplateTextsAreDecodedOnLoadAndNothingElse) {
  WriteStore({{"", "\"Version\"=\"5.3.0.1\""},
              {"KeyTemplates\\Item0",
               "\"Name\"=\"a<~0D~>b\"\r\n\"Value\"=\"SELECT<~0D~><~0A~>FROM<~22~>x<~41~><~0g~>\""},
              {"Preferences\\Environment\\Grid", "\"NullText\"=\"N<~0D~><~0A~>\""}});
  auto settings = NewSettings();
  ASSERT_TRUE(settings->Load());
  TKeyTemplates *templates = settings->KeyTemplates();
  ASSERT_GT(templates->Count(), 0);
  // The codes for carriage return, line feed and the double quote (0D, 0A, 22) are decoded. 41 is
  // valid hexadecimal but is left alone, as is 0g, which is not a number at all.
  EXPECT_EQ(templates->GetItems(0)->Value(), QStringLiteral("SELECT\r\nFROM\"x<~41~><~0g~>"));
  // Only the Value of a key template is decoded; its name and texts elsewhere in the tree keep the
  // codes as they are.
  EXPECT_EQ(templates->GetItems(0)->Name(), QStringLiteral("a<~0D~>b"));
  EXPECT_EQ(settings->Grid()->NullText(), QStringLiteral("N<~0D~><~0A~>"));
  // the hook of the caller keeps its place, before the decoding
  QStringList seen;
  settings->OnLoadString() = [&seen](QObject *, const QString &Name, QString &) {
    seen.append(Name);
  };
  ASSERT_TRUE(settings->Load());
  EXPECT_TRUE(seen.contains(QStringLiteral("Value")));
  // The load adds its decoding to this hook only for its own duration; afterwards the caller's
  // hook must still be set.
  EXPECT_TRUE(bool(settings->OnLoadString()));
  EXPECT_EQ(settings->KeyTemplates()->GetItems(0)->Value(),
            QStringLiteral("SELECT\r\nFROM\"x<~41~><~0g~>"));
}

TEST_F(AppSettingsTest, AssignCopiesTheWholeTreeWithItsUnstoredValues) {
  auto source = NewSettings();
  MutateEveryProperty(source.get());
  // These values are set by hand and checked one by one at the end, because they are not stored
  // and the comparison of the trees cannot be relied on to cover them.
  source->Tools()->SetMarkModifiedObjects(true);
  source->Tools()->SetSQLParamChar(QLatin1Char('?'));
  source->Environment()->DDLToFiles()->LastCreateCommand = QStringLiteral("make");
  source->EnvPreferences()->SetEncPasswords(true);
  source->SetFirstRun(false);

  auto copy = NewSettings();
  // The trees must differ before the copy, otherwise the comparison after it would prove nothing.
  ASSERT_NE(FirstDifference(source.get(), copy.get()), QString());
  copy->Assign(source.get());
  // the save dialog's own state is not copied
  EXPECT_NE(copy->Editor2()->General()->DontAddBOM(), source->Editor2()->General()->DontAddBOM());
  // Set by hand, so that the comparison of the whole trees does not stop at this known difference.
  copy->Editor2()->General()->SetDontAddBOM(source->Editor2()->General()->DontAddBOM());
  // nor the explorer's list of hosts
  EXPECT_EQ(copy->DBExplorer()->RefreshOnConnHosts()->Count(), 0);
  copy->DBExplorer()->SetRefreshOnConnHosts(source->DBExplorer()->RefreshOnConnHosts());
  const QString difference = FirstDifference(source.get(), copy.get());
  EXPECT_EQ(difference, QString()) << difference.toStdString();
  EXPECT_TRUE(copy->Tools()->MarkModifiedObjects());
  EXPECT_EQ(copy->Tools()->SQLParamChar(), QLatin1Char('?'));
  EXPECT_EQ(copy->Environment()->DDLToFiles()->LastCreateCommand, QStringLiteral("make"));
  EXPECT_TRUE(copy->EnvPreferences()->EncPasswords());
  EXPECT_FALSE(copy->IsFirstRun());
}

TEST_F(AppSettingsTest, AStoreThatCannotBeUsedIsReportedAndTheTreeKept) {
  QTemporaryDir dir; // a folder is no store file
  // The variable names the store file for the whole process and is read when the store is used, so
  // changing it here is enough to make Load and Save fail.
  qputenv("TESSALY_REGISTRY", dir.path().toUtf8());
  auto settings = NewSettings();
  // A value other than the default tells a tree that was kept from one that was reset.
  settings->Grid()->SetNullText(QStringLiteral("(none)"));
  EXPECT_FALSE(settings->Load());
  EXPECT_FALSE(settings->LastError().isEmpty());
  EXPECT_EQ(settings->Grid()->NullText(), QStringLiteral("(none)"));
  EXPECT_FALSE(settings->Save());
  // The message of the failed save names the path, so the user can tell which store was meant.
  EXPECT_TRUE(settings->LastError().contains(dir.path())) << settings->LastError().toStdString();
}
