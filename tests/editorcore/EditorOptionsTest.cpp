/*
 * Checks the editor's settings tree as a whole: its fresh defaults, the registry layout it is
 * saved in, and what survives a load or an Assign. The tests set up a tree, usually with
 * InitEditor, then change, save, load or copy it and look at the outcome through the accessors,
 * the raw registry or FirstDifference. The layout test pins key names, value types and spellings,
 * since loading has to find the same ones again.
 */
#include "EditorSettingsFixture.h"

#include "foundation/core/AppSettingsClasses.h"

using SettingsTest::FirstDifference;
using SettingsTest::MutateEveryProperty;

TEST_F(EditorSettingsTest, FreshTreeHasTheDefaults) {
  TEditorProperties editor;
  InitEditor(editor);
  const TEditorGeneral *g = editor.General();
  EXPECT_EQ(g->Options(), soOverwriteBlocks | soEnableBlockSel | soKeepCaretInText | soHideDynamic |
                              soAutoIndentMode | soBackUnindent | soDragText | soAlwaysShowCaret |
                              soScrollLastLine);
  EXPECT_EQ(g->AdditionalOptions(), kreoFindTextAtCursor | kreoShowHyperlinks);
  EXPECT_EQ(g->OptionsEx(), soSmartPaste | soAutoLineNumGutter);
  // Tab stops are a text because they can hold several positions, such as "2 4" in the stored
  // settings loaded further down.
  EXPECT_EQ(g->TabStops(), QStringLiteral("4"));
  EXPECT_EQ(g->UndoLimit(), 50);
  EXPECT_EQ(g->BlockIndent(), 2);
  EXPECT_EQ(editor.Display()->Font(), QStringLiteral("Courier New"));
  EXPECT_EQ(editor.Display()->NumberFontSize(), 8);
  EXPECT_EQ(editor.CodeCompletion()->Delay(), 1000);
  EXPECT_EQ(editor.CodeCompletion()->Width(), 200);
  EXPECT_EQ(editor.LastOpenFileCharsetName(), AutodetectCharsetName);
  // The save name does not take over the autodetect entry from the open name, since that entry is
  // no character set to write with.
  EXPECT_EQ(editor.LastSaveFileCharsetName(), QString());
  EXPECT_TRUE(editor.LastSaveByteOrderMark());
  EXPECT_EQ(editor.GetActiveScheme(), editor.Schemes()->Light());
  // The height is derived from the default font size of 10 and the scaling, so the test calls the
  // same conversion instead of naming a pixel value.
  EXPECT_EQ(editor.Display()->GetFontHeight(), TAppFonts::CalcScaledHeightFromSize(10));
}

TEST_F(EditorSettingsTest, SaveWritesTheStoredLayout) {
  TEditorProperties editor;
  InitEditor(editor);
  Save(editor);

  TRegistry reg(KEY_READ);
  const QString root = QLatin1Char('\\') + Editor2Key();
  ASSERT_TRUE(reg.OpenKeyReadOnly(root));
  // The whole list is compared, so an additional subkey fails the test as much as a missing one.
  EXPECT_EQ(reg.KeyNames(),
            QStringList({"AutoCorrection", "CodeCompletion", "Display", "General", "Schemes"}));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Scheme")), QStringLiteral("Light"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("LastSaveByteOrderMark")), QStringLiteral("True"));

  ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\General")));
  // Enumerations are stored by the name of the enumerator and booleans as the texts True and
  // False; only integers get an integer value.
  EXPECT_EQ(reg.GetDataType(QStringLiteral("TabMode")), rdString);
  EXPECT_EQ(reg.ReadString(QStringLiteral("TabMode")), QStringLiteral("tmTabChar"));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("UndoLimit")), rdInteger);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("UndoLimit")), 50);
  EXPECT_EQ(reg.ReadString(QStringLiteral("TabStops")), QStringLiteral("4"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("DontAddBOM")), QStringLiteral("False"));

  ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\General\\Options")));
  const QStringList members = reg.ValueNames();
  // A set becomes a key with one integer per possible member, 1 or 0. Members that are off are
  // written too, hence 32 values although far fewer options are on.
  ASSERT_EQ(members.size(), 32);
  EXPECT_EQ(members.first(), QStringLiteral("soOverwriteBlocks"));
  EXPECT_EQ(members.last(), QStringLiteral("soUnindentKeepAlign"));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("soDragText")), rdInteger);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("soDragText")), 1);
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("soCopyAsRTF")), 0);

  ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\Display")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("NumberingStyle")), QStringLiteral("lsDefault"));
  EXPECT_EQ(reg.GetDataType(QStringLiteral("GutterWidth")), rdInteger);

  ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\Schemes")));
  // The subkeys are listed by name; in the schemes object itself Light comes first.
  EXPECT_EQ(reg.KeyNames(), QStringList({"Dark", "Light"}));
  ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\Schemes\\Light\\CodeCompletion")));
  EXPECT_TRUE(reg.ValueNames().isEmpty()); // no count value
  // The number of items follows from the subkeys Item0 to Item8 alone.
  EXPECT_EQ(reg.KeyNames().size(), 9);
  ASSERT_TRUE(
      reg.OpenKeyReadOnly(root + QStringLiteral("\\Schemes\\Light\\CodeCompletion\\Item0")));
  // The order matters in this comparison: the collection item's own properties come first, then
  // those of the font style.
  EXPECT_EQ(reg.ValueNames(),
            QStringList({"Name", "ImageIndex", "Enabled", "CharCase", "IsBold", "IsItalic",
                         "UseForegroundColor", "ForegroundColor", "UseBackgroundColor",
                         "BackgroundColor", "UseEffects", "EffectsColor", "Effects"}));
  EXPECT_EQ(reg.ReadString(QStringLiteral("CharCase")), QStringLiteral("ccNormalCase"));
  ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\Schemes\\Dark\\SQL\\Link")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Effects")), QStringLiteral("efetUnderline"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("EffectsColor")), QStringLiteral("#008080"));
  ASSERT_TRUE(reg.OpenKeyReadOnly(root + QStringLiteral("\\Schemes\\Dark\\General\\CurrentLine")));
  // The current line has only a background, so its key holds two values where a full style has
  // many more.
  EXPECT_EQ(reg.ValueNames(), QStringList({"UseBackgroundColor", "BackgroundColor"}));
}

TEST_F(EditorSettingsTest, EveryChangedPropertySurvivesSaveAndLoad) {
  TEditorProperties saved;
  InitEditor(saved);
  MutateEveryProperty(&saved);
  // a real character set on both sides, so that the accessors answer what was set
  saved.SetLastOpenFileCharsetName(QStringLiteral("utf8mb4"));
  saved.SetLastSaveFileCharsetName(QStringLiteral("latin1"));
  // Guards the test itself: if the mutation had changed nothing, the comparison below would pass
  // without proving anything.
  ASSERT_NE(saved.General()->Options(), TEditorGeneral::DefaultOptions());
  Save(saved);

  TEditorProperties loaded;
  // This tree is loaded without InitEditor, so the changed values can only come from the store.
  Load(loaded);
  EXPECT_EQ(FirstDifference(&saved, &loaded), QString());
  EXPECT_EQ(loaded.General()->Options(), saved.General()->Options());
  // The nine styles are created by the load, as nothing has filled this tree's collections before.
  EXPECT_EQ(loaded.Schemes()->Dark()->CodeCompletion()->Count(), 9);
}

TEST_F(EditorSettingsTest, LoadingAStoreTakesWhatFitsAndKeepsTheRest) {
  ImportRegistryFixture(QStringLiteral("editor2-current.reg"));
  TEditorProperties editor;
  // Init comes before Load, so what the store lacks or holds in an unusable form keeps the value
  // Init gave it.
  InitEditor(editor);
  Load(editor);

  const TEditorGeneral *g = editor.General();
  EXPECT_EQ(g->TabMode(), tmSpaces);
  EXPECT_EQ(g->TabStops(), QStringLiteral("2 4"));
  EXPECT_EQ(g->UndoLimit(), 100);
  EXPECT_FALSE(g->CodeFolding());   // a REG_DWORD 0 reads False
  EXPECT_TRUE(g->ResolveAliases()); // "Maybe" is no enumerator: unchanged
  EXPECT_TRUE(g->DontAddBOM());
  // members without a value are not in the set
  EXPECT_EQ(g->Options(), soOverwriteBlocks | soCopyAsRTF | soUnindentKeepAlign);
  // Dragging is on by default, yet a missing member reads as off. Sets differ in this from single
  // properties, which keep their value when the store has none.
  EXPECT_FALSE(g->Options().testFlag(soDragText));
  EXPECT_EQ(g->AdditionalOptions(), kreoShowHyperlinks);
  EXPECT_EQ(g->OptionsEx(), soSmartPaste);

  const TEditorDisplay *d = editor.Display();
  EXPECT_EQ(d->RightMargin(), 80); // a text for an integer: unchanged, and loading went on
  EXPECT_EQ(d->GutterWidth(), 40);
  EXPECT_EQ(d->Font(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(d->NumberingStyle(), lsEach5);
  EXPECT_FALSE(d->VisibleStaples());
  EXPECT_EQ(editor.CodeCompletion()->Delay(), 500);
  EXPECT_TRUE(editor.CodeCompletion()->GroupByType());
  EXPECT_EQ(editor.AutoCorrection()->Mode(), scmdAuto);
  EXPECT_EQ(editor.AutoCorrection()->Separator(), QStringLiteral("=>"));
  // The stored dictionary is the one in use: one substitution, not the 44 built-in ones.
  ASSERT_EQ(editor.AutoCorrection()->Count(), 1);
  EXPECT_EQ(editor.AutoCorrection()->GetSubstitution(0)->Misprints()->GetItems(0)->Name(),
            QStringLiteral("slect"));

  EXPECT_EQ(editor.Scheme(), QStringLiteral("Dark"));
  EXPECT_EQ(editor.GetActiveScheme(), editor.Schemes()->Dark());
  TEditorFontStyle *keyword = editor.Schemes()->Light()->SQL()->Keyword();
  EXPECT_FALSE(keyword->IsBold());
  EXPECT_EQ(keyword->ForegroundColor(), QStringLiteral("#1A2B3C"));
  // a colour that is no colour keeps the built-in one; the style's other colours load
  TEditorFontStyle *comment = editor.Schemes()->Light()->SQL()->Comment();
  EXPECT_EQ(comment->ForegroundColor(), QStringLiteral("#0000FF"));
  EXPECT_EQ(comment->BackgroundColor(), QStringLiteral("#ABCDEF"));
  // a stored collection replaces the styles wholesale
  TEditorCodeCompletionStyles *dark = editor.Schemes()->Dark()->CodeCompletion();
  ASSERT_EQ(dark->Count(), 2);
  EXPECT_EQ(dark->GetItems(0)->CharCase(), ccUpperCase);
  EXPECT_EQ(dark->FindByImageIndex(28)->Name(), QStringLiteral("Views"));
  // Nine styles remain in Light, so replacing Dark's collection leaves the other scheme's alone.
  EXPECT_EQ(editor.Schemes()->Light()->CodeCompletion()->Count(), 9);
}

TEST_F(EditorSettingsTest, CharsetNamesFallBackBetweenOpenAndSave) {
  // Open and Save are the names that are set, ReadOpen and ReadSave what the accessors then
  // answer.
  struct TCase {
    const char *Open, *Save, *ReadOpen, *ReadSave;
  };
  // A real name on one side fills an empty other side: cp1251 and nothing read as cp1251 twice,
  // nothing and latin1 as latin1 twice. The two menu entries are no character sets and leave the
  // save name empty. Where both names are given, each side keeps its own.
  const TCase cases[] = {
      {"- Select character set manually -", "", "- Select character set manually -", ""},
      {"- Autodetect character set -", "", "- Autodetect character set -", ""},
      {"cp1251", "", "cp1251", "cp1251"},
      {"", "latin1", "latin1", "latin1"},
      {"utf8", "latin1", "utf8", "latin1"},
  };
  for (const TCase &c : cases) {
    TEditorProperties editor;
    editor.SetLastOpenFileCharsetName(QString::fromUtf8(c.Open));
    editor.SetLastSaveFileCharsetName(QString::fromUtf8(c.Save));
    EXPECT_EQ(editor.LastOpenFileCharsetName(), QString::fromUtf8(c.ReadOpen)) << c.Open;
    EXPECT_EQ(editor.LastSaveFileCharsetName(), QString::fromUtf8(c.ReadSave)) << c.Open;
  }
  // what is saved is what the accessors answer
  TEditorProperties editor;
  editor.SetLastOpenFileCharsetName(QStringLiteral("cp1251"));
  // The save name is empty, so the cp1251 found under it below can only come from the open name.
  editor.SetLastSaveFileCharsetName(QString());
  Save(editor);
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(QLatin1Char('\\') + Editor2Key()));
  EXPECT_EQ(reg.ReadString(QStringLiteral("LastOpenFileCharsetName")), QStringLiteral("cp1251"));
  EXPECT_EQ(reg.ReadString(QStringLiteral("LastSaveFileCharsetName")), QStringLiteral("cp1251"));
}

TEST_F(EditorSettingsTest, AssignCopiesTheTreeButNotTheSaveDialogState) {
  TEditorProperties source;
  InitEditor(source);
  MutateEveryProperty(&source);
  source.SetLastOpenFileCharsetName(QStringLiteral("utf8"));

  TEditorProperties dest;
  InitEditor(dest);
  // Remembered before Assign, which is expected to leave this one property of the destination as
  // it was.
  const bool dontAddBOM = dest.General()->DontAddBOM();
  // The trees have to differ first, or the equality after Assign would prove nothing.
  ASSERT_NE(FirstDifference(&source, &dest), QString());
  dest.Assign(&source);
  EXPECT_EQ(dest.General()->DontAddBOM(), dontAddBOM);
  // Copied by hand to remove the one expected difference; whatever FirstDifference still reported
  // now would be a property that Assign forgot.
  dest.General()->SetDontAddBOM(source.General()->DontAddBOM());
  EXPECT_EQ(FirstDifference(&source, &dest), QString());
  // Each scheme still has a popup colour of its own after the copy.
  EXPECT_NE(dest.Schemes()->Light()->General()->AutocompletePopup(),
            dest.Schemes()->Dark()->General()->AutocompletePopup());
}
