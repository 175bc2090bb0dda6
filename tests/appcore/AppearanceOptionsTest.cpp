/*
 * These tests check the appearance themes, the colour sets each theme owns and the conversions
 * between those sets and the objects that paint with them. A fresh options object already holds
 * its built-in themes, so many tests only read defaults. Colour sets keep colours as "#RRGGBB"
 * text while palettes and designer attributes hold TColor values, and Assign carries a look in
 * either direction. The settings tests go through the store instead: they write or save values,
 * load them into new settings and look at the resulting themes.
 */
#include "appcore/ManagerAppearanceOptions.h"
#include "appcore/vDBDModelOptions.h"

#include "tests/appcore/AppSettingsFixture.h"

#include <gtest/gtest.h>

using namespace Graphics;

namespace {

TEST(AppearanceThemes, TheThreeBuiltInThemes) {
  struct TCase {
    const char *Name, *Skin;
    bool UseSkins;
    TcxLookAndFeelKind BarKind;
    TAppearanceNavStyle NavStyle;
    TAppearanceHotZone HotZone;
  };
  // The rows stand in the order in which Items(i) returns the themes, because the loop pairs them
  // by index. A new or moved theme needs its row at the same position.
  const TCase cases[] = {{"Light", "", false, lfStandard, nsXP, hzXP},
                         {"Blue", "", false, lfOffice11, nsOffice11, hzMedia9},
                         {"Dark", "VisualStudio2013Dark", true, lfUltraFlat, nsSimple, hzMedia8}};
  TManagerAppearanceOptions options;
  TAppearanceThemes *themes = options.Themes();
  // This has to be an ASSERT: the loop asks for items 0 to 2, and Items raises for an index past
  // the end.
  ASSERT_EQ(themes->Count(), 3);
  for (int i = 0; i < 3; ++i) {
    const TCase &c = cases[i];
    TAppearanceTheme *theme = themes->Items(i);
    EXPECT_EQ(theme->Name(), QLatin1String(c.Name));
    EXPECT_EQ(theme->SkinName(), QLatin1String(c.Skin)) << c.Name;
    EXPECT_EQ(theme->UseSkins(), c.UseSkins) << c.Name;
    EXPECT_EQ(theme->BarOptions()->Kind(), c.BarKind) << c.Name;
    EXPECT_EQ(theme->NavBarOptions()->Style(), c.NavStyle) << c.Name;
    EXPECT_EQ(theme->SplitterOptions()->HotZone(), c.HotZone) << c.Name;
    // Compares pointers, so the look-up by name must return the very object held in the list and
    // not an equal copy.
    EXPECT_EQ(theme, themes->FindByName(QLatin1String(c.Name)));
  }
  EXPECT_TRUE(themes->Blue()->IsBarOffice11SchemeSelected());
  EXPECT_FALSE(themes->Dark()->IsBarOffice11SchemeSelected());
  // A try block rather than EXPECT_THROW, because the text of the error is checked as well. With
  // three themes, 3 is the first index past the end.
  try {
    themes->Items(3);
    ADD_FAILURE() << "no error for index 3";
  } catch (const EListError &e) {
    EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("List index out of bounds (3)"));
  }
  // names are matched exactly; an unknown one leaves Light active
  EXPECT_EQ(themes->FindByName(QStringLiteral("dark")), nullptr);
  options.SetTheme(QStringLiteral("dark"));
  EXPECT_EQ(options.GetActiveTheme(), themes->Light());
}

TEST(AppearanceThemes, MenuOptionsOfTheRootReachEveryThemeOnlyWhenTheyChange) {
  TManagerAppearanceOptions options;
  TAppearanceThemes *themes = options.Themes();
  // Makes Blue differ from the root, so a setter that passed on an unchanged value would be
  // noticed: it would turn Blue's false back into true.
  themes->Blue()->BarOptions()->SetShowFullMenus(false);
  options.SetShowFullMenus(true); // its current value: the themes keep theirs
  EXPECT_FALSE(themes->Blue()->BarOptions()->ShowFullMenus());
  options.SetShowRecentlyFirst(true);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(themes->Items(i)->BarOptions()->ShowRecentlyFirst()) << i;
}

TEST(AppearanceThemes, SkinColoursReachTheDarkThemeOnly) {
  // The table has two levels: plain colours by name, and named groups with colours of their own.
  // The text colour is looked up in the group "Common", not among the plain colours.
  TSkinColorTable skin;
  skin.Colors.insert(QStringLiteral("ContentColor"), RGB(0x25, 0x25, 0x26));
  skin.Colors.insert(QStringLiteral("ContentOddColor"), RGB(0x30, 0x30, 0x30));
  skin.Colors.insert(QStringLiteral("SelectionColor"), RGB(0x00, 0x7A, 0xCC));
  skin.GroupColors[QStringLiteral("Common")].insert(QStringLiteral("WindowText"),
                                                    RGB(0xF1, 0xF1, 0xF1));
  TManagerAppearanceOptions options;
  // Light goes first, while the table is still as filled above. It keeps clBtnFace although the
  // table offers a ContentColor.
  options.Themes()->Light()->AfterApply(&skin);
  EXPECT_EQ(options.Themes()->Light()->ControlColor(), clBtnFace);
  TAppearanceTheme *dark = options.Themes()->Dark();
  dark->AfterApply(&skin);
  EXPECT_EQ(dark->ControlColor(), RGB(0x25, 0x25, 0x26));
  EXPECT_EQ(dark->SplitterHighlightColor(), RGB(0x00, 0x7A, 0xCC));
  EXPECT_EQ(dark->TextColor(), RGB(0xF1, 0xF1, 0xF1));
  EXPECT_EQ(dark->WindowColor(), clWindow); // the table has no window colour
  // grids under the skin show no alternating rows
  EXPECT_EQ(skin.Colors.value(QStringLiteral("ContentOddColor")), RGB(0x25, 0x25, 0x26));
}

// --- colour sets ---------------------------------------------------------------------------

TManagerAppearanceTheme *ManagerTheme(TAppearanceTheme *Theme) {
  // The cast gives null for a theme of another class, and the callers use the result without a
  // check. Pass only themes that come from the manager's options.
  return qobject_cast<TManagerAppearanceTheme *>(Theme);
}

// The colours make a round trip from text to TColor and back to text. "#3399C0" becomes RGB(0x33,
// 0x99, 0xC0) in the palette and must come back as the same text, so neither direction may swap
// red and blue.
TEST(AppearanceColourSets, TheDarkBuilderSetSurvivesAPalette) {
  TManagerAppearanceOptions options;
  TAppearanceQBOptions *dark = ManagerTheme(options.Themes()->Dark())->QueryBuilder();
  EXPECT_EQ(dark->Field(), QStringLiteral("#3399C0"));
  EXPECT_EQ(dark->ProcClient(), QStringLiteral("#404030"));
  TQBPalette palette;
  palette.Assign(dark);
  EXPECT_EQ(palette.Field(), RGB(0x33, 0x99, 0xC0));
  TAppearanceQBOptions back;
  back.Assign(&palette);
  // Only the colours listed by PaletteColors() are compared here; one missing from that list would
  // not be noticed by this loop.
  for (TQBPaletteColor index : TAppearanceQBOptions::PaletteColors())
    EXPECT_EQ(back.Colors(index), dark->Colors(index)) << index;
}

TEST(AppearanceColourSets, SystemColoursAreFixedWhenTheyAreWritten) {
  // System colours carry their index in the low byte, so the mask gives the number the resolver is
  // asked for. Only the button face gets a recognisable value, RGB(1, 2, 3), and the other indexes
  // resolve to 0.
  SetSysColorResolver([](int Index) { return Index == (clBtnFace & 0xFF) ? RGB(1, 2, 3) : 0; });
  TQBPalette palette; // WorkSpace is the button face colour
  TAppearanceQBOptions set;
  set.Assign(&palette);
  // The resolver is shared by the whole process, so it is taken away again for the tests that
  // follow. Doing it before the checks also shows that the set holds text worked out during Assign
  // and does not resolve the colour when it is read.
  SetSysColorResolver({});
  EXPECT_EQ(set.WorkSpace(), QStringLiteral("#010203"));
  // The default field colour is a plain blue and not a system colour, so the resolver has no
  // effect on it.
  EXPECT_EQ(set.Field(), QStringLiteral("#0000FF"));
}

TEST(AppearanceColourSets, TheDarkDesignerStyles) {
  TManagerAppearanceOptions options;
  TAppearanceVDBDOptions *dark = ManagerTheme(options.Themes()->Dark())->VisualDBDesigner();
  // The designer elements are numbered from 0 to vdeCount - 1, which makes the cast from int
  // valid. Dark uses one font, size and font colour for all of them; the styles differ in
  // background and weight.
  for (int i = 0; i < vdeCount; ++i) {
    TAppearanceVDBDElementStyle *style = dark->Styles(TAppearanceVDBDElement(i));
    EXPECT_EQ(style->Font(), QStringLiteral("Verdana")) << i;
    EXPECT_EQ(style->FontSize(), 10) << i;
    EXPECT_EQ(style->FontColor(), QStringLiteral("#F0F0F0")) << i;
  }
  EXPECT_EQ(dark->Comment()->BackgroundColor(), QStringLiteral("#FFFFC0"));
  EXPECT_EQ(dark->Selected()->BackgroundColor(), QStringLiteral("#007ACC"));
  EXPECT_EQ(dark->Column()->BackgroundColor(), QStringLiteral("#252526"));
  EXPECT_TRUE(dark->Table()->IsBold());
  EXPECT_FALSE(dark->Column()->IsBold());
  TAppearanceVDBDOptions *light = ManagerTheme(options.Themes()->Light())->VisualDBDesigner();
  EXPECT_EQ(light->Selected()->BackgroundColor(), QStringLiteral("#FFFFC0"));
  EXPECT_TRUE(light->KeyPrimary()->IsBold());
}

// --- the palette ---------------------------------------------------------------------------

struct TCountingOwner : IQBStyleOwner {
  // Two separate counters, because a colour change asks for a repaint of the part that shows the
  // colour: Field goes to the work area, Highlight to the criteria panels.
  int Criteria = 0, WorkArea = 0;
  bool CanRepaintParts() const override { return true; }
  void InvalidateCriteriaPanels() override { ++Criteria; }
  void InvalidateWorkArea() override { ++WorkArea; }
};

TEST(QBPalette, ChangesFireOncePerDifferingColour) {
  TCountingOwner owner;
  TQBPalette palette(&owner);
  int changes = 0;
  palette.OnChangePalette = [&changes] { ++changes; };
  // Writing back the current value must be silent, so the setter has to compare before it stores
  // and reports.
  palette.SetField(palette.Field());
  EXPECT_EQ(changes, 0);
  palette.SetField(clGreen);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(owner.WorkArea, 1);
  palette.SetHighlight(clRed);
  EXPECT_EQ(owner.Criteria, 1);

  TQBPalette other;
  other.SetField(clGreen);             // same as palette's
  other.SetItemText(clRed);            // differs
  other.SetActiveCondition(clRed);     // differs
  other.SetConditionErrorText(clBlue); // differs, but fires nothing
  // Drops the counts of the single setters above, so that the 3 below comes from Assign alone.
  changes = 0;
  // Assign reports once per differing colour and not once for the whole copy, so a costly handler
  // runs several times. Highlight counts too: it was set to clRed above, while the other palette
  // still has the default.
  palette.Assign(&other);
  EXPECT_EQ(changes, 3); // ItemText, ActiveCondition and Highlight back to its default
  EXPECT_EQ(palette.ConditionErrorText(), clBlue);
}

TEST(QBPalette, AStyleRepaintsOnlyOnChange) {
  TCountingOwner owner;
  TQBObjectStyle style(&owner);
  int changes = 0;
  style.OnChangeObjectStyle = [&changes] { ++changes; };
  style.SetFlat(style.Flat());
  EXPECT_EQ(changes, 0);
  TQBObjectStyle other;
  // Negating the current value gives a difference whatever the default is.
  other.SetFlat(!style.Flat());
  other.SetBorderKind(qbkSunken);
  style.Assign(&other);
  EXPECT_EQ(style.BorderKind(), qbkSunken);
  EXPECT_EQ(changes, 2); // border kind and flat; the flat buttons are equal
  // Two repaints for two changed properties. The earlier SetFlat with an unchanged value would
  // have made it three had it repainted.
  EXPECT_EQ(owner.WorkArea, 2);
}

// --- stored colour sets --------------------------------------------------------------------

class AppearanceSettingsTest : public AppSettingsTest {};

// A stored colour counts only as "#" followed by exactly six hex digits. Five digits, a colour
// name, the letter G and a leading space are each refused, and the built-in Dark colour stays. The
// check is made value by value, so good neighbours under the same key are still taken.
TEST_F(AppearanceSettingsTest, BadStoredColoursKeepTheBuiltInValue) {
  WriteStore({{"Preferences\\Environment\\Appearance\\Themes\\Dark\\DataGrid",
               "\"Color\"=\"#12345\"\r\n\"HighlightColor\"=\"red\"\r\n"
               "\"StripedColor\"=\"#abcdef\""},
              {"Preferences\\Environment\\Appearance\\Themes\\Dark\\QueryBuilder",
               "\"Field\"=\"#GG0000\"\r\n\"Group\"=\"#010203\""},
              {"Preferences\\Environment\\Appearance\\Themes\\Dark\\VisualDBDesigner\\Table",
               "\"BackgroundColor\"=\" #FFFFFF\"\r\n\"FontColor\"=\"#00ff00\""}});
  auto settings = NewSettings();
  // Load succeeds all the same: a bad colour is replaced by its default and is not an error of the
  // load.
  ASSERT_TRUE(settings->Load());
  auto *dark = ManagerTheme(settings->Appearance()->Themes()->Dark());
  EXPECT_EQ(dark->DataGrid()->Color(), QStringLiteral("#2D2D30"));
  EXPECT_EQ(dark->DataGrid()->HighlightColor(), QStringLiteral("#007ACC"));
  // Lower-case digits are accepted but kept in upper case, so "#abcdef" reads back as "#ABCDEF".
  EXPECT_EQ(dark->DataGrid()->StripedColor(), QStringLiteral("#ABCDEF"));
  EXPECT_EQ(dark->QueryBuilder()->Field(), QStringLiteral("#3399C0"));
  EXPECT_EQ(dark->QueryBuilder()->Group(), QStringLiteral("#010203"));
  EXPECT_EQ(dark->VisualDBDesigner()->Table()->BackgroundColor(), QStringLiteral("#252526"));
  EXPECT_EQ(dark->VisualDBDesigner()->Table()->FontColor(), QStringLiteral("#00FF00"));
}

TEST_F(AppearanceSettingsTest, ColourSetsAreStoredPerTheme) {
  {
    // The inner scope ends the first settings object before the second one loads, so the colour
    // can only arrive by way of the store.
    auto settings = NewSettings();
    ManagerTheme(settings->Appearance()->Themes()->Blue())
        ->DataGrid()
        ->SetColor(QStringLiteral("#102030"));
    ASSERT_TRUE(settings->Save());
  }
  auto settings = NewSettings();
  ASSERT_TRUE(settings->Load());
  TAppearanceThemes *themes = settings->Appearance()->Themes();
  EXPECT_EQ(ManagerTheme(themes->Blue())->DataGrid()->Color(), QStringLiteral("#102030"));
  EXPECT_NE(ManagerTheme(themes->Light())->DataGrid()->Color(), QStringLiteral("#102030"));
}

TEST_F(AppearanceSettingsTest, OlderColoursMoveIntoTheLightThemeOnce) {
  // grid colour 0x00FF8000 is blue 0xFF, green 0x80, red 0x00
  const char *older = "\"GridColor\"=dword:00ff8000\r\n\"StripyColor\"=dword:000000ff";
  // The store holds the older keys only and nothing under Themes, which is the state in which the
  // values are moved. The numbers have red in the lowest byte: 000000ff becomes "#FF0000" and
  // 00008000 becomes "#008000".
  WriteStore(
      {{"Preferences\\Environment\\Grid", older},
       {"Preferences\\Environment\\Tools\\QueryBuilder\\Palette", "\"Field\"=dword:00008000"}});
  {
    auto settings = NewSettings();
    ASSERT_TRUE(settings->Load());
    TAppearanceThemes *themes = settings->Appearance()->Themes();
    auto *light = ManagerTheme(themes->Light());
    EXPECT_EQ(light->DataGrid()->Color(), QStringLiteral("#0080FF"));
    EXPECT_EQ(light->DataGrid()->StripedColor(), QStringLiteral("#FF0000"));
    EXPECT_EQ(light->QueryBuilder()->Field(), QStringLiteral("#008000"));
    // The other themes keep their built-in colours; the older values belong to Light alone.
    EXPECT_EQ(ManagerTheme(themes->Dark())->DataGrid()->Color(), QStringLiteral("#2D2D30"));
    EXPECT_EQ(ManagerTheme(themes->Blue())->QueryBuilder()->Field(), QStringLiteral("#0000FF"));
    // A third value, unlike both the default and the migrated "#0080FF", shows on the next load
    // whether the older value was applied over the stored theme again.
    ManagerTheme(themes->Light())->DataGrid()->SetColor(QStringLiteral("#111111"));
    ASSERT_TRUE(settings->Save());
  }
  // the themes are stored now: the older values are not read again
  auto settings = NewSettings();
  ASSERT_TRUE(settings->Load());
  EXPECT_EQ(ManagerTheme(settings->Appearance()->Themes()->Light())->DataGrid()->Color(),
            QStringLiteral("#111111"));
}

} // namespace

// The same look goes from model options into a style set and from there into other model options.
// The values are chosen without symmetry, so swapped colour bytes or mixed-up font flags show.
TEST(AppearanceColourSets, DesignerStylesAndElementAttributesConvertBothWays) {
  // A set of model options with a look of its own for some element kinds.
  TvDBDCustomModelOptions model(nullptr, nullptr);
  TvDBDObjectAttr *table = model.Attributes(vdbdTable);
  // Read as blue 33, green 66 and red 99, this becomes the text "#996633" in the style set.
  table->SetBackgroundColor(TColor(0x336699)); // $00BBGGRR
  table->SetPenColor(TColor(0x010203));
  TFont *font = table->MutableFont();
  font->SetName(QStringLiteral("DejaVu Serif"));
  font->SetSize(13);
  font->SetColor(TColor(0x00FF00));
  font->SetStyle(TFontStyles(fsItalic | fsUnderline));
  TAppearanceVDBDOptions set;
  set.Assign(&model);
  const TAppearanceVDBDElementStyle *style = set.Table();
  EXPECT_EQ(style->BackgroundColor(), QStringLiteral("#996633"));
  EXPECT_EQ(style->PenColor(), QStringLiteral("#030201"));
  EXPECT_EQ(style->FontColor(), QStringLiteral("#00FF00"));
  EXPECT_EQ(style->Font(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(style->FontSize(), 13);
  EXPECT_FALSE(style->IsBold());
  EXPECT_TRUE(style->IsItalic());
  EXPECT_TRUE(style->IsUnderline());
  // Each style stands for its own element kind.
  struct Case {
    TAppearanceVDBDElement Element;
    TvDBDObjectType Kind;
  } cases[] = {{vdeColumn, vdbdField},          {vdeColumnAutoIncrement, vdbdAutoIncrement},
               {vdeColumnNotNull, vdbdNotNullField}, {vdeColumnUnique, vdbdUniqueField},
               {vdeComment, vdbdComment},       {vdeKeyForeign, vdbdForeignKey},
               {vdeKeyPrimary, vdbdPrimaryKey}, {vdeRelation, vdbdRelation},
               {vdeSelected, vdbdSelected},     {vdeSQLFunction, vdbdFunction},
               {vdeSQLProcedure, vdbdProcedure}, {vdeTable, vdbdTable},
               {vdeView, vdbdView},             {vdeWorkspace, vdbdPage}};
  // Each style is tied to one element kind. A wrong pair would still convert without an error but
  // would give one kind the look of another, so all fourteen pairs are spelled out.
  for (const Case &c : cases)
    EXPECT_EQ(TAppearanceVDBDOptions::ElementKind(c.Element), int(c.Kind)) << c.Element;
  // Back into other model options: the same look, and no change reported
  // meanwhile (whoever applies the styles repaints once).
  TvDBDCustomModelOptions other(nullptr, nullptr);
  int reported = 0;
  other.Attributes(vdbdTable)->OnFontChange = [&] { ++reported; };
  // Bold comes in and underline goes, so the expected bold and italic can only come from the
  // edited set and not from the first model.
  set.Table()->SetIsBold(true);
  set.Table()->SetIsUnderline(false);
  other.Assign(&set);
  const TvDBDObjectAttr *back = other.Attributes(vdbdTable);
  EXPECT_EQ(back->BackgroundColor(), TColor(0x336699));
  EXPECT_EQ(back->PenColor(), TColor(0x010203));
  EXPECT_EQ(back->Font()->Name(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(back->Font()->Size(), 13);
  EXPECT_EQ(back->Font()->Color(), TColor(0x00FF00));
  EXPECT_EQ(back->Font()->Style(), TFontStyles(fsBold | fsItalic));
  EXPECT_EQ(reported, 0);
  // The handler must still be in place after Assign, which rules out silence gained by dropping
  // it.
  ASSERT_TRUE(bool(back->OnFontChange));
  // The Dark set reaches the attributes too.
  TAppearanceVDBDOptions dark;
  // A set made on its own, without a theme, can be given the Dark look directly.
  dark.SetDarkStyles();
  other.Assign(&dark);
  // ThemeColorText turns the TColor back into the text form, so the attribute can be compared with
  // the colour as the set writes it.
  EXPECT_EQ(ThemeColorText(other.Attributes(vdbdPage)->BackgroundColor()),
            QStringLiteral("#2D2D30"));
  EXPECT_EQ(ThemeColorText(other.Attributes(vdbdSelected)->BackgroundColor()),
            QStringLiteral("#007ACC"));
}
