/*
 * Checks the colour schemes from the bottom up: colour texts, single font styles, whole schemes
 * and the completion styles. Much of it is about conversion between the editor's styles and the
 * analyzer's TSyntaxFormat, which runs through Assign in both directions. Targets are often given
 * conspicuous values before an Assign, so that a value left alone can be told from one that was
 * written. The completion tests also cover lookup by image index and the merging of a stored list
 * with the built-in one.
 */
#include "EditorSettingsFixture.h"

TEST(EditorColors, TextsAndPlatformColoursConvertBothWays) {
  TColor c = 0;
  ASSERT_TRUE(TryEditorColorTextToColor(QStringLiteral("#0078D7"), c));
  // The text has red first, while a platform colour keeps red in its lowest byte; reading the
  // parts one by one shows a swap at once.
  EXPECT_EQ(GetRValue(c), 0x00);
  EXPECT_EQ(GetGValue(c), 0x78);
  EXPECT_EQ(GetBValue(c), 0xD7);
  // Small hex digits are accepted on reading; writing gives capitals, as #ABCDEF below shows.
  ASSERT_TRUE(TryEditorColorTextToColor(QStringLiteral("#0078d7"), c));
  EXPECT_EQ(c, RGB(0x00, 0x78, 0xD7));
  EXPECT_EQ(ColorToEditorColorText(RGB(0x12, 0x34, 0x56)), QStringLiteral("#123456"));
  EXPECT_EQ(ColorToEditorColorText(RGB(0xAB, 0xCD, 0xEF)), QStringLiteral("#ABCDEF"));
  // clNone has no red, green or blue of its own and is written as black.
  EXPECT_EQ(ColorToEditorColorText(Graphics::clNone), QStringLiteral("#000000"));
  EXPECT_EQ(ColorToEditorColorText(Graphics::clWindow), QStringLiteral("#FFFFFF"));
  // Only a # with exactly six hex digits counts. The blank and the minus sign are there because a
  // lenient number parser could let them through.
  for (const char *bad : {"", "#12345", "#1234567", "123456", "#12 456", "#-12345", "#GGGGGG"})
    EXPECT_FALSE(TryEditorColorTextToColor(QLatin1String(bad), c)) << bad;

  TEditorFontStyle style;
  // A bad text is ignored by the setter, so the style keeps the black it started with.
  style.SetForegroundColor(QStringLiteral("#12 456"));
  EXPECT_EQ(style.ForegroundColor(), QStringLiteral("#000000"));
}

TEST(EditorColors, EffectsSurviveATripThroughAnAnalyzerStyle) {
  const TEditorFontEffectsType effects[] = {efetUnderline, efetBoldUnderline, efetUnderwaved,
                                            efetBordered, efetDottedLine};
  for (TEditorFontEffectsType effect : effects) {
    TEditorFontStyle style;
    style.SetIsBold(true);
    style.SetForegroundColor(QStringLiteral("#102030"));
    style.SetUseBackgroundColor(true);
    style.SetBackgroundColor(QStringLiteral("#405060"));
    style.SetUseEffects(true);
    style.SetEffects(effect);
    style.SetEffectsColor(QStringLiteral("#708090"));
    TSyntaxFormat format;
    // Neither of these comes from the style, so the plain fsBold below shows that Assign replaces
    // the font style instead of adding to it.
    format.Font()->SetStyle(fsUnderline | fsStrikeOut);
    format.Assign(&style);
    EXPECT_EQ(format.FormatType(), ftFontAttr);
    EXPECT_EQ(format.Font()->Style(), fsBold);
    EXPECT_EQ(format.BgColor(), RGB(0x40, 0x50, 0x60));
    // The analyzer style has no effect property; the effect travels as border lines, and its
    // colour as that of the bottom border.
    EXPECT_EQ(format.BorderColorBottom(), RGB(0x70, 0x80, 0x90));
    EXPECT_EQ(format.MultiLineBorder(), effect == efetBordered);

    TEditorFontStyle back;
    back.Assign(&format);
    // The effect has to be recognised again from the border lines, so each of the five needs its
    // own combination of them.
    EXPECT_EQ(back.Effects(), effect);
    EXPECT_TRUE(back.UseEffects());
    EXPECT_EQ(back.EffectsColor(), QStringLiteral("#708090"));
    EXPECT_TRUE(back.IsBold());
    EXPECT_FALSE(back.IsItalic());
    EXPECT_EQ(back.ForegroundColor(), QStringLiteral("#102030"));
    EXPECT_EQ(back.BackgroundColor(), QStringLiteral("#405060"));
  }
  // without effects every line goes, and the way back has none
  TEditorFontStyle plain;
  TSyntaxFormat format;
  format.SetBorderTypeLeft(blSolid);
  format.SetBorderTypeBottom(blDot);
  format.Assign(&plain);
  EXPECT_EQ(format.BorderTypeLeft(), blNone);
  EXPECT_EQ(format.BorderTypeBottom(), blNone);
  EXPECT_EQ(format.BgColor(), Graphics::clNone); // background not in use
  TEditorFontStyle back;
  // Switched on beforehand, so that the false below has to come from the format without lines.
  back.SetUseEffects(true);
  back.Assign(&format);
  EXPECT_FALSE(back.UseEffects());
  EXPECT_FALSE(back.UseBackgroundColor());
}

TEST(EditorColors, PartialStylesTakeOnlyTheirPart) {
  TSyntaxFormat format;
  format.Font()->SetColor(RGB(1, 2, 3));
  format.Font()->SetStyle(fsBold);
  format.SetBgColor(RGB(4, 5, 6));

  TEditorFgFontStyle fg;
  // The background is preset because a foreground style must not touch it: only RGB(1, 2, 3)
  // arrives, as #010203, and the bold font is not taken either.
  fg.SetUseBackgroundColor(true);
  fg.SetBackgroundColor(QStringLiteral("#AABBCC"));
  fg.Assign(&format);
  EXPECT_EQ(fg.ForegroundColor(), QStringLiteral("#010203"));
  EXPECT_TRUE(fg.UseBackgroundColor());
  EXPECT_EQ(fg.BackgroundColor(), QStringLiteral("#AABBCC"));
  EXPECT_FALSE(fg.IsBold());

  TEditorBgFontStyle bg;
  // The mirror case: RGB(4, 5, 6) arrives as #040506, and the foreground stays black.
  bg.Assign(&format);
  EXPECT_EQ(bg.BackgroundColor(), QStringLiteral("#040506"));
  EXPECT_EQ(bg.ForegroundColor(), QStringLiteral("#000000"));
  TSyntaxFormat out;
  out.Font()->SetColor(RGB(9, 9, 9));
  out.Assign(&bg);
  EXPECT_EQ(out.FormatType(), ftBackGround);
  // A background style sets the format type to ftBackGround and leaves the font colour that was
  // there.
  EXPECT_EQ(out.Font()->Color(), RGB(9, 9, 9));

  // a colour switched off reaches the analyzer as no colour
  TEditorFgBgFontStyle both;
  // Only the foreground is switched off; the background is still in use and arrives as its default
  // black, which is not the same as clNone.
  both.SetUseForegroundColor(false);
  out.Assign(&both);
  EXPECT_EQ(out.FormatType(), ftColor);
  EXPECT_EQ(out.Font()->Color(), Graphics::clNone);
  EXPECT_EQ(out.BgColor(), RGB(0, 0, 0));
}

TEST(EditorSchemes, BuiltInSchemesAndLookups) {
  TEditorSchemes schemes;
  EXPECT_EQ(schemes.Count(), 2);
  EXPECT_EQ(schemes.GetItems(0), schemes.Light());
  EXPECT_EQ(schemes.GetItems(1), schemes.Dark());
  // Caught by hand because the message with the index in it is checked, not just the type of the
  // exception.
  try {
    schemes.GetItems(2);
    FAIL() << "no error";
  } catch (const EListError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (2)"));
  }
  EXPECT_EQ(schemes.FindByName(QStringLiteral("Dark")), schemes.Dark());
  // Scheme names are case-sensitive, so the editor further down finds no scheme called dark and
  // falls back to Light.
  EXPECT_EQ(schemes.FindByName(QStringLiteral("dark")), nullptr);

  TEditorScheme *light = schemes.Light();
  EXPECT_EQ(light->General()->SelectedText()->BackgroundColor(), QStringLiteral("#0078D7"));
  EXPECT_EQ(light->SQL()->Comment()->BackgroundColor(), QStringLiteral("#EFEFEF"));
  EXPECT_TRUE(light->SQL()->Comment()->UseBackgroundColor());
  EXPECT_FALSE(schemes.Dark()->SQL()->Comment()->UseBackgroundColor());
  EXPECT_TRUE(schemes.Dark()->SQL()->Datatype()->UseEffects());
  EXPECT_EQ(schemes.Dark()->SQL()->Datatype()->EffectsColor(), QStringLiteral("#9876AA"));
  EXPECT_EQ(light->General()->AutocompletePopup(), Graphics::clWindow);
  EXPECT_EQ(schemes.Dark()->General()->AutocompletePopup(), RGB(0x25, 0x25, 0x26));

  TEditorProperties editor;
  editor.SetScheme(QStringLiteral("dark"));
  EXPECT_EQ(editor.GetActiveScheme(), editor.Schemes()->Light());
}

TEST(EditorSchemes, AssignBetweenSchemesKeepsThePopupColour) {
  TEditorSchemes schemes;
  TEditorScheme *light = schemes.Light();
  light->Assign(schemes.Dark());
  // Assign takes over even the name, so Light() now answers a scheme called Dark; the popup colour
  // is the exception.
  EXPECT_EQ(light->Name(), QStringLiteral("Dark"));
  EXPECT_EQ(light->SQL()->Keyword()->ForegroundColor(), QStringLiteral("#CC7832"));
  EXPECT_EQ(light->General()->AutocompletePopup(), Graphics::clWindow);
}

TEST(EditorSchemes, AStyleListReceivesTheStylesItHasByName) {
  TEditorSchemes schemes;
  const QStringList names = {
      "Default",      "Current line",    "Search mark",      "Selected text",
      "String",       "Number",          "SQL keyword",      "Symbol",
      "Comment",      "Identifier link", "Highlighted link", "Table alias",
      "SQL datatype", "SQL variable",    "SQL function",     "Parenthesis matching",
      "Wrong symbol", "Field alias"};
  TStylesCollection styles;
  for (const QString &name : names)
    if (name != QLatin1String("Search mark")) {
      TSyntaxFormat *f = styles.Add();
      f->SetDisplayNameText(name);
      // RGB(1, 1, 1) serves as a marker in both colours: a style that still has it afterwards was
      // not reached.
      f->Font()->SetColor(RGB(1, 1, 1));
      f->SetBgColor(RGB(1, 1, 1));
    }
  // Switched on so that the clNone below means something: the Default style gets no background
  // even when the scheme has one in use.
  schemes.Dark()->General()->DefaultText()->SetUseBackgroundColor(true);
  TPersistent *scheme = schemes.Dark();
  styles.Assign(scheme);

  int changed = 0;
  for (int i = 0; i < styles.Count(); ++i)
    if (styles.GetItem(i)->Font()->Color() != RGB(1, 1, 1) ||
        styles.GetItem(i)->BgColor() != RGB(1, 1, 1))
      ++changed;
  // Of the 18 names Search mark is not in the list, which leaves 17 styles, and Field alias has no
  // counterpart in the scheme, which leaves 16.
  EXPECT_EQ(changed, 16);
  EXPECT_EQ(styles.StyleByName(QStringLiteral("Field alias"))->Font()->Color(), RGB(1, 1, 1));
  EXPECT_EQ(styles.StyleByName(QStringLiteral("SQL keyword"))->Font()->Color(),
            RGB(0xCC, 0x78, 0x32));
  EXPECT_EQ(styles.StyleByName(QStringLiteral("Default"))->BgColor(), Graphics::clNone);
  EXPECT_EQ(styles.StyleByName(QStringLiteral("Current line"))->BgColor(), RGB(0x32, 0x32, 0x32));
}

// ---------------------------------------------------------------------------
// Completion styles

TEST_F(EditorSettingsTest, CompletionStylesAfterInitMatchInBothSchemes) {
  TEditorProperties editor;
  InitEditor(editor);
  TEditorCodeCompletionStyles *light = editor.Schemes()->Light()->CodeCompletion();
  TEditorCodeCompletionStyles *dark = editor.Schemes()->Dark()->CodeCompletion();
  ASSERT_EQ(light->Count(), 9);
  ASSERT_EQ(dark->Count(), light->Count());
  for (int i = 0; i < light->Count(); ++i) {
    // Both schemes list the same kinds in the same order and differ here only in the text colour.
    EXPECT_EQ(light->GetItems(i)->ImageIndex(), dark->GetItems(i)->ImageIndex());
    EXPECT_EQ(light->GetItems(i)->ForegroundColor(), QStringLiteral("#000000"));
    EXPECT_EQ(dark->GetItems(i)->ForegroundColor(), QStringLiteral("#F0F0F0"));
    EXPECT_TRUE(light->GetItems(i)->Enabled());
    EXPECT_EQ(light->GetItems(i)->CharCase(), ccNormalCase);
  }
  EXPECT_EQ(light->FindByImageIndex(200)->Name(), QStringLiteral("SQL keywords"));
  // An image index without a style gives null, so callers have to check the answer.
  EXPECT_EQ(light->FindByImageIndex(203), nullptr);
}

TEST_F(EditorSettingsTest, AKindAddedAfterTheStoreWasWrittenIsAppendedOnLoad) {
  {
    TEditorProperties older;
    InitEditor(older);
    // a store written before events (137) existed, with a changed style
    for (TEditorCodeCompletionStyles *styles :
         {older.Schemes()->Light()->CodeCompletion(), older.Schemes()->Dark()->CodeCompletion()}) {
      // Deleting a style also takes it out of its collection, so eight of the nine are saved.
      delete styles->FindByImageIndex(137);
      styles->FindByImageIndex(2)->SetCharCase(ccLowerCase);
    }
    Save(older);
  }
  TEditorProperties editor;
  InitEditor(editor);
  // The load is passed in as a function, so that the merge can act on both sides of it: loading
  // replaces the collections, and a kind lost that way is added again from the styles present
  // before.
  MergeCodeCompletionStylesOnLoad(editor.Schemes(), [&] { Load(editor); });
  for (TEditorCodeCompletionStyles *styles :
       {editor.Schemes()->Light()->CodeCompletion(), editor.Schemes()->Dark()->CodeCompletion()}) {
    ASSERT_EQ(styles->Count(), 9);
    // The added kind goes to the end: the eight stored styles keep the indices 0 to 7, and 137
    // gets 8.
    EXPECT_EQ(styles->GetItems(8)->ImageIndex(), 137);
    EXPECT_EQ(styles->GetItems(7)->ImageIndex(), 202);
    EXPECT_EQ(styles->FindByImageIndex(2)->CharCase(), ccLowerCase); // the stored one stays
  }
  // The added style comes from the same scheme's own list, so in Dark it has the light text colour
  // and not Light's black.
  EXPECT_EQ(editor.Schemes()->Dark()->CodeCompletion()->GetItems(8)->ForegroundColor(),
            QStringLiteral("#F0F0F0"));
}

TEST(EditorCompletionStyles, LookupsFollowEveryChange) {
  TEditorCodeCompletionStyles styles;
  TEditorCodeCompletionStyle *tables = styles.Add();
  tables->SetImageIndex(2);
  // Looking up before the list changes matters: an answer remembered from here must not survive
  // the changes below.
  EXPECT_EQ(styles.FindByImageIndex(2), tables);

  TEditorCodeCompletionStyles source;
  source.Add()->SetImageIndex(2);
  // A different name for the same index would show if the present style were overwritten or added
  // twice.
  source.GetItems(0)->SetName(QStringLiteral("other tables"));
  source.Add()->SetImageIndex(28);
  source.GetItems(1)->SetName(QStringLiteral("Views"));
  source.GetItems(1)->SetIsItalic(true);
  styles.AddByImageIndex(&source);
  ASSERT_EQ(styles.Count(), 2); // 2 was present
  EXPECT_EQ(styles.FindByImageIndex(2), tables);
  // The style found is a copy in this list; name and italics came with it, and source keeps its
  // own.
  TEditorCodeCompletionStyle *views = styles.FindByImageIndex(28); // found at once
  ASSERT_TRUE(views);
  EXPECT_EQ(views->Name(), QStringLiteral("Views"));
  EXPECT_TRUE(views->IsItalic());

  // The collection must forget a deleted style, or the lookup would return a dangling pointer.
  delete views;
  EXPECT_EQ(styles.FindByImageIndex(28), nullptr);
  // Changing the index of a style already in the list has to move it in the lookup: 2 finds
  // nothing, 3 finds it.
  tables->SetImageIndex(3);
  EXPECT_EQ(styles.FindByImageIndex(2), nullptr);
  EXPECT_EQ(styles.FindByImageIndex(3), tables);

  // of two styles with one index the first wins
  TEditorCodeCompletionStyle *second = styles.Add();
  second->SetImageIndex(3);
  // The later style with index 3 stays in the list but is not found by its index.
  EXPECT_EQ(styles.FindByImageIndex(3), tables);
}

TEST(EditorCompletionStyles, AStyleDrawsItsEntriesThroughAnAnalyzerStyle) {
  TEditorCodeCompletionStyle style;
  style.SetName(QStringLiteral("Views"));
  style.SetEnabled(false);
  style.SetIsBold(true);
  style.SetForegroundColor(QStringLiteral("#112233"));
  TSyntaxFormat format;
  // Besides colour and font, a completion style also passes on its name and whether it is enabled.
  format.Assign(&style);
  EXPECT_EQ(format.DisplayName(), QStringLiteral("Views"));
  EXPECT_FALSE(format.Enabled());
  EXPECT_EQ(format.Font()->Color(), RGB(0x11, 0x22, 0x33));
  EXPECT_TRUE(format.Font()->Style().testFlag(fsBold));

  TEditorFontStyle font;
  // A plain font style can take a completion style as its source and gets the font part of it.
  font.Assign(&style);
  EXPECT_TRUE(font.IsBold());
  TEditorCodeCompletionStyle copy;
  copy.Assign(&style);
  EXPECT_EQ(copy.Name(), QStringLiteral("Views"));
  EXPECT_FALSE(copy.Enabled());
  // Assigning from an analyzer style leaves the completion style with its name.
  copy.Assign(&format);
  EXPECT_EQ(copy.Name(), QStringLiteral("Views"));
}
