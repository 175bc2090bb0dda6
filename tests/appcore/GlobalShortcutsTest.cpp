#include "AppSettingsFixture.h"

#include "appcore/forms/ApplyGlobalShortcuts.h"
#include "appcore/forms/InterfaceFonts.h"

#include "foundation/core/AppSettingsClasses.h"

#include <QAction>
#include <QFontDatabase>

TEST_F(AppSettingsTest, TheShortcutTableOfTheMySQLServerKind) {
  TGlobalShortcuts table;
  table.Init();
  // a debugger of its own: entries 0 to 53
  for (int type = 0; type < GlobalShortCutTypeCount; ++type)
    EXPECT_EQ(table.GetShortCuts(type) != nullptr, type <= gstAddWatchFromEdit) << type;
  for (int bad : {-1, GlobalShortCutTypeCount}) {
    try {
      table.GetShortCuts(bad);
      FAIL() << bad;
    } catch (const Exception &e) {
      EXPECT_EQ(e.Message(), QStringLiteral("ShortCut not found"));
    }
  }

  EXPECT_EQ(table.FindByActionName(QStringLiteral("arefreshobject")), table.RefreshObj());
  EXPECT_EQ(table.RefreshObj()->ShortcutType(), gstRefreshObj);
  EXPECT_EQ(table.FindByActionName(QStringLiteral("aRunQuery")), table.RunQuery());
  EXPECT_EQ(table.FindByActionName(QStringLiteral("aExecute")), table.RunQuery());
  EXPECT_EQ(table.FindByActionName(QStringLiteral("aNoSuchAction")), nullptr);
  // an action of two entries takes the first existing one
  EXPECT_EQ(table.FindByActionName(QStringLiteral("aStepOver")), table.StepOver());

  // pairs of one key in different windows stay
  EXPECT_EQ(table.NewObject()->ShortCut(), TextToShortCut(QStringLiteral("Ctrl+N")));
  EXPECT_EQ(table.NewQuery()->ShortCut(), table.NewObject()->ShortCut());
  EXPECT_EQ(table.NewSubFolder()->ShortCut(), table.SQLScript()->ShortCut());
  EXPECT_EQ(table.RunQuery()->ShortCut(), table.Run()->ShortCut());
  EXPECT_EQ(ShortCutToText(table.WindowList()->ShortCut()), QStringLiteral("Ctrl+Alt+0"));
  EXPECT_EQ(ShortCutToText(table.DeleteQuery()->ShortCut()), QStringLiteral("Shift+Alt+Del"));
  for (int type = 0; type <= gstAddWatchFromEdit; ++type)
    EXPECT_NE(table.GetShortCuts(type)->ShortCut(), 0)
        << TGlobalShortcuts::DefaultKeyText(TGlobalShortCutType(type)).toStdString();

  EXPECT_EQ(TGlobalShortcuts::GetShortcutGroupName(gsgSqlTools), QStringLiteral("Tools"));
  EXPECT_EQ(TGlobalShortcuts::GetShortcutGroupName(gsgBuitinDebugger), QStringLiteral("Debug"));
  EXPECT_EQ(TGlobalShortcuts::GetShortcutGroupName(42), QStringLiteral("-= Unknown group =-"));
  EXPECT_EQ(TGlobalShortcuts::GetShortcutTypeName(gstQFilterEquals),
            QStringLiteral("Filter \"= Value\""));
  EXPECT_EQ(TGlobalShortcuts::GetShortcutTypeName(66), QStringLiteral("-= Unknown type =-"));

  // a reset restores the keys and keeps the set of entries
  table.RefreshObj()->SetShortCut(0);
  TGlobalShortcuts copy;
  copy.Assign(&table);
  EXPECT_EQ(copy.RefreshObj()->ShortCut(), 0);
  table.Init();
  EXPECT_EQ(ShortCutToText(table.RefreshObj()->ShortCut()), QStringLiteral("F5"));
  EXPECT_EQ(table.EditorStartDebug(), nullptr);
}

TEST_F(AppSettingsTest, ShortcutsAreStoredPerEntryAndApplyToActionsByName) {
  auto settings = NewSettings();
  TGlobalShortcuts *table = settings->Preferences()->GlobalShortCuts();
  table->FindObj()->SetShortCut(TextToShortCut(QStringLiteral("Ctrl+Shift+F")));
  ASSERT_TRUE(settings->Save());
  TRegistry reg(KEY_READ);
  const QString key = AppKey() + QStringLiteral("\\Preferences\\GlobalShortCuts");
  ASSERT_TRUE(reg.OpenKeyReadOnly(key + QStringLiteral("\\FindObj")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("ShortCut")),
            TextToShortCut(QStringLiteral("Shift+Ctrl+F")));
  EXPECT_TRUE(reg.KeyExists(key + QStringLiteral("\\AddWatchFromEdit")));
  // an absent entry stores nothing (the storage leaves an empty key for it)
  ASSERT_TRUE(reg.OpenKeyReadOnly(key + QStringLiteral("\\EditorStartDebug")));
  EXPECT_TRUE(reg.ValueNames().isEmpty());

  auto loaded = NewSettings();
  ASSERT_TRUE(loaded->Load());
  EXPECT_EQ(ShortCutToText(loaded->Preferences()->GlobalShortCuts()->FindObj()->ShortCut()),
            QStringLiteral("Shift+Ctrl+F"));

  QAction find, refresh, other;
  find.setObjectName(QStringLiteral("aFind"));
  refresh.setObjectName(QStringLiteral("aRefreshObject"));
  other.setObjectName(QStringLiteral("aSomething"));
  other.setShortcut(QKeySequence(QStringLiteral("Ctrl+K")));
  SetAppSettings(loaded.get());
  ApplyGlobalShortcuts({&find, &refresh, &other, nullptr});
  SetAppSettings(nullptr);
  EXPECT_EQ(find.shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
  EXPECT_EQ(refresh.shortcut(), QKeySequence(Qt::Key_F5));
  EXPECT_EQ(other.shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
  EXPECT_EQ(KeySequenceToShortCut(QKeySequence(Qt::ALT | Qt::Key_F9)),
            TextToShortCut(QStringLiteral("Alt+F9")));
  EXPECT_EQ(KeySequenceToShortCut(QKeySequence()), 0);
  EXPECT_EQ(ShortCutToKeySequence(TextToShortCut(QStringLiteral("Shift+Del"))),
            QKeySequence(Qt::SHIFT | Qt::Key_Delete));
}

TEST_F(AppSettingsTest, TheInterfaceFontComesFromTheInstalledFamilies) {
  InstallInterfaceFontFacts();
  EXPECT_EQ(InstalledFontFamilies(), QFontDatabase::families());
  EXPECT_FALSE(DefaultInterfaceFontName().isEmpty());
  // settings of a program before 4.0 take the first preferred font installed,
  // else the platform's interface font
  for (const QStringList &families :
       {QStringList{"DejaVu Sans", "Courier New", "Arial"}, QStringList{"DejaVu Sans"}}) {
    TRegistryFileScope registry;
    WriteStore({{"", "\"Version\"=\"3.9.0.0\""}});
    SetInstalledFontFamilies(families);
    auto settings = NewSettings();
    ASSERT_TRUE(settings->Load());
    EXPECT_EQ(settings->Fonts()->SysFontName(),
              families.size() > 1 ? QStringLiteral("Arial") : DefaultInterfaceFontName());
  }
  SetInstalledFontFamilies({});
}
