/*
 * Checks that editor settings stored before there were colour schemes are carried into the present
 * settings tree. The registry tests import a fixture, run Upgrade and compare the editor with the
 * older values or with a second set of schemes that is not upgraded. Upgrade initialises the
 * editor first, so a value that the older store lacks shows its fresh default. The last test works
 * on the older classes alone, without a fixture.
 */
#include "EditorSettingsFixture.h"

#include "editorcore/EditorOptionsPreSchemes.h"

namespace {

// Both members start from the same built-in colours and only Editor is upgraded, so a difference
// between their schemes is the upgrade's doing.
struct TUpgraded {
  TEditorProperties Editor;
  TEditorSchemes BuiltIn; // the schemes' built-in colours, to compare with
};

// Runs the whole sequence on U. The reader is a parameter so that a test can make single keys
// fail.
void Upgrade(TUpgraded &U, const TOlderGroupReader &Reader = ReadOlderGroupFromRegistry) {
  // Has to be set before Init. It leaves exactly two styles, 2 and 28, so that older tags can be
  // tested both with and without a matching style.
  U.Editor.Schemes()->OnInitCodeCompletionStyles = [](TEditorCodeCompletionStyles *Styles) {
    Styles->Clear();
    for (int image : {2, 28}) {
      TEditorCodeCompletionStyle *s = Styles->Add();
      s->SetImageIndex(image);
      s->SetName(image == 2 ? QStringLiteral("Tables") : QStringLiteral("Views"));
    }
  };
  U.Editor.Init();
  // BuiltIn does not run Init itself, so its Light completion styles come from the editor, copied
  // before the upgrade while they are still fresh.
  U.BuiltIn.Light()->CodeCompletion()->Assign(U.Editor.Schemes()->Light()->CodeCompletion());
  UpgradePreSchemesEditorSettings(
      &U.Editor, QStringLiteral("Software\\Vantix\\Tessaly\\Preferences\\Editor2"), Reader);
}

} // namespace

TEST_F(EditorSettingsTest, OlderSettingsReachTheCurrentGroupsAndTheLightScheme) {
  ImportRegistryFixture(QStringLiteral("editor2-older.reg"));
  TUpgraded u;
  Upgrade(u);
  TEditorScheme *light = u.Editor.Schemes()->Light();

  // display: fonts, then four colours of the Light scheme (the system window
  // colour resolved to RGB)
  EXPECT_EQ(u.Editor.Display()->Font(), QStringLiteral("Consolas"));
  EXPECT_EQ(u.Editor.Display()->FontSize(), 11);
  EXPECT_EQ(u.Editor.Display()->NumberFont(), QStringLiteral("Lucida Console"));
  EXPECT_EQ(u.Editor.Display()->NumberFontSize(), 7);
  EXPECT_EQ(u.Editor.Display()->GutterWidth(), 30); // not an older display value
  EXPECT_EQ(light->General()->GutterBackground()->BackgroundColor(), QStringLiteral("#CCDDEE"));
  EXPECT_EQ(light->General()->RightMargin()->ForegroundColor(), QStringLiteral("#808080"));
  EXPECT_EQ(light->General()->BlockStaple()->ForegroundColor(), QStringLiteral("#FF0000"));

  // colours: the default text's own background stays the older BGColor
  TEditorFontStyle *text = light->General()->DefaultText();
  EXPECT_EQ(text->ForegroundColor(), QStringLiteral("#333333"));
  EXPECT_EQ(text->BackgroundColor(), QStringLiteral("#FFFFFF"));
  TEditorFontStyle *keyword = light->SQL()->Keyword();
  EXPECT_EQ(keyword->ForegroundColor(), QStringLiteral("#FF0000"));
  EXPECT_TRUE(keyword->IsBold());
  EXPECT_TRUE(keyword->IsItalic());
  EXPECT_FALSE(keyword->UseBackgroundColor());
  EXPECT_TRUE(keyword->UseEffects());
  EXPECT_EQ(keyword->Effects(), efetUnderwaved);
  EXPECT_EQ(keyword->EffectsColor(), QStringLiteral("#008000"));

  // completion: behaviour values, and the Light style of each tag
  EXPECT_EQ(u.Editor.CodeCompletion()->Delay(), 500);
  EXPECT_FALSE(u.Editor.CodeCompletion()->GroupByType()); // qsByScope
  EXPECT_FALSE(u.Editor.CodeCompletion()->SortColumns());
  EXPECT_FALSE(u.Editor.CodeCompletion()->ShowHint());
  EXPECT_EQ(u.Editor.CodeCompletion()->Width(), 300);
  EXPECT_EQ(u.Editor.CodeCompletion()->Height(), 100); // missing: the fresh value
  // An older tag is matched to a style's image index; the style takes the colour and keeps the
  // name that Upgrade gave it.
  EXPECT_EQ(light->CodeCompletion()->FindByImageIndex(2)->ForegroundColor(),
            QStringLiteral("#000080"));
  EXPECT_EQ(light->CodeCompletion()->FindByImageIndex(2)->Name(), QStringLiteral("Tables"));
  EXPECT_EQ(light->CodeCompletion()->Count(), 2); // the tag 99 has no style

  // the Dark scheme keeps its built-in colours
  EXPECT_EQ(
      SettingsTest::FirstDifference(u.Editor.Schemes()->Dark()->SQL(), u.BuiltIn.Dark()->SQL()),
      QString());
  // An empty answer from FirstDifference means that the two trees agree.
  EXPECT_EQ(SettingsTest::FirstDifference(u.Editor.Schemes()->Dark()->General(),
                                          u.BuiltIn.Dark()->General()),
            QString());
  // the Light scheme's styles without an older attribute keep theirs
  EXPECT_EQ(light->General()->LineNumber()->ForegroundColor(), QStringLiteral("#000000"));
}

TEST_F(EditorSettingsTest, OlderSystemColoursResolveThroughThePalette) {
  ImportRegistryFixture(QStringLiteral("editor2-older.reg"));
  // Index 5 is the window colour in the Windows system palette. The other indices answer black, so
  // only this one can give #202122.
  SetSysColorResolver([](int index) { return index == 5 ? RGB(0x20, 0x21, 0x22) : 0; });
  TUpgraded u;
  Upgrade(u);
  // The resolver outlives the test unless it is reset. It can go before the check because the
  // upgrade has already stored the resolved colour as text.
  SetSysColorResolver({});
  EXPECT_EQ(u.Editor.Schemes()->Light()->General()->DefaultText()->BackgroundColor(),
            QStringLiteral("#202122"));
}

TEST_F(EditorSettingsTest, OnlyTheColoursOfAnOlderStoreWithoutDisplay) {
  ImportRegistryFixture(QStringLiteral("editor2-older.reg"));
  // The older background and fonts go with this key, while the Colors key stays.
  TRegistry().DeleteKey(QLatin1Char('\\') + Editor2Key() + QStringLiteral("\\Display"));
  TUpgraded u;
  Upgrade(u);
  TEditorScheme *light = u.Editor.Schemes()->Light();
  EXPECT_EQ(light->SQL()->Keyword()->ForegroundColor(), QStringLiteral("#FF0000"));
  // no older display: the built-in background stays
  EXPECT_EQ(light->General()->DefaultText()->BackgroundColor(), QStringLiteral("#FFFFFF"));
  // The built-in colour, where the full store gives #CCDDEE.
  EXPECT_EQ(light->General()->GutterBackground()->BackgroundColor(), QStringLiteral("#F0F0F0"));
  EXPECT_EQ(u.Editor.Display()->Font(), QStringLiteral("Courier New"));
}

TEST_F(EditorSettingsTest, AnOlderKeyThatFailsToReadSkipsItsOwnStepOnly) {
  ImportRegistryFixture(QStringLiteral("editor2-older.reg"));
  TUpgraded u;
  // Only the Colors key throws; the others go on to the real reader, so the remaining steps have
  // data to work on.
  Upgrade(u, [](QObject *Group, const QString &KeyPath) {
    if (KeyPath.endsWith(QLatin1String("\\Colors")))
      throw ERegistryException(QStringLiteral("Failed to read %1").arg(KeyPath));
    ReadOlderGroupFromRegistry(Group, KeyPath);
  });
  TEditorScheme *light = u.Editor.Schemes()->Light();
  // Black instead of the stored #FF0000. That this line is reached shows that the exception did
  // not leave the upgrade.
  EXPECT_EQ(light->SQL()->Keyword()->ForegroundColor(), QStringLiteral("#000000")); // built-in
  EXPECT_EQ(u.Editor.Display()->Font(), QStringLiteral("Consolas"));
  EXPECT_EQ(u.Editor.CodeCompletion()->Delay(), 500);
}

TEST_F(EditorSettingsTest, SettingsWithSchemesAreNeverUpgraded) {
  ImportRegistryFixture(QStringLiteral("editor2-older.reg"));
  {
    TRegistry reg;
    // An empty Schemes key is enough: its existence marks the settings as current, and the older
    // values beside it are ignored.
    ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + Editor2Key() + QStringLiteral("\\Schemes"), true));
  }
  TUpgraded u;
  Upgrade(u);
  EXPECT_EQ(u.Editor.Display()->Font(), QStringLiteral("Courier New"));
  EXPECT_EQ(u.Editor.CodeCompletion()->Delay(), 1000);
  EXPECT_EQ(
      SettingsTest::FirstDifference(u.Editor.Schemes()->Light()->SQL(), u.BuiltIn.Light()->SQL()),
      QString());
}

TEST(EditorPreSchemes, OlderClassesHoldTheirAttributesAndCopyThem) {
  TEditorColorsPreSchemes colors;
  ASSERT_EQ(colors.AttrCollection()->Count(), 24);
  EXPECT_EQ(colors.KeyAttri()->DisplayName(), QStringLiteral("SQL keyword"));
  EXPECT_EQ(colors.DebugAttri()->DisplayName(), QStringLiteral("Debug line"));
  EXPECT_EQ(colors.CollationAttri()->DisplayName(), QStringLiteral("Collation"));

  // defaults come from the lexer's styles of the same name
  colors.OnInitLexer = [](TStylesCollection *Styles, int, int) {
    TSyntaxFormat *keyword = Styles->Add();
    keyword->SetDisplayNameText(QStringLiteral("SQL keyword"));
    keyword->Font()->SetColor(Graphics::clNavy);
  };
  // Set to true first, so that the false after Init has to come from Init.
  colors.KeyAttri()->SetUseDefForeground(true);
  colors.Init();
  EXPECT_EQ(colors.KeyAttri()->Font()->Color(), Graphics::clNavy);
  EXPECT_EQ(colors.KeyAttri()->DisplayName(), QStringLiteral("SQL keyword"));
  EXPECT_FALSE(colors.KeyAttri()->UseDefForeground());

  TEditorQuickCodePreSchemes quick;
  TEditorColorAttribute *tables = quick.AttrCollection()->Add();
  tables->SetTag(2);
  tables->SetUseDefBackground(true);
  // The lookup goes by tag, not by position: this attribute has index 0 and tag 2.
  EXPECT_EQ(quick.GetColorAttri(2), tables);
  EXPECT_EQ(quick.GetColorAttri(3), nullptr);
  TEditorColorCollection more;
  more.Add()->SetTag(2);
  more.Add()->SetTag(28);
  // Tag 2 is present already and is skipped, tag 28 is appended, so the count goes from 1 to 2,
  // not to 3.
  quick.AttrCollection()->AddNewAttributesByTag(&more);
  ASSERT_EQ(quick.AttrCollection()->Count(), 2);
  EXPECT_EQ(quick.AttrCollection()->GetItem(1)->Tag(), 28);

  TEditorQuickCodePreSchemes copy;
  copy.Assign(&quick);
  ASSERT_EQ(copy.AttrCollection()->Count(), 2);
  // The flag was set on the attribute with tag 2, so the copy carries the attributes' values and
  // not just their number.
  EXPECT_TRUE(copy.AttrCollection()->GetItem(0)->UseDefBackground());
}
