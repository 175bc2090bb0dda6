/*
 * These tests check how a theme and the program's fonts are put onto windows.
 * ApplyThemeToApplication sets the palette and skin of the whole program; ApplyThemeToComponents
 * and ApplyFontsToComponents then walk a widget and what it owns, and style each object by its
 * class. The tests build small windows, run the walks in that order and read the result from
 * widget state, dynamic properties or rendered pixels. SQL editors take their look from the editor
 * settings, except for boxes in dialogs and the log of a run, which have rules of their own.
 */
#include "options/ControlStyleCommon.h"
#include "options/ControlStyleSQLUniMemo.h"
#include "options/ControlStyleUpdaters.h"
#include "options/ThemeApplication.h"

#include "appcore/ManagerAppearanceOptions.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/EditorOptions.h"
#include "foundation/core/AppSettingsClasses.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ComponentTag.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SkinController.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/TreeList.h"
#include "shell/BgAnimate.h"
#include "sqlwindows/ProgressFm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The theme and fonts of a settings tree of the program.
class ControlStyleTest : public ::testing::Test {
protected:
  // The system font and the grid font differ in family and size, so a test can tell which of them
  // a control received.
  void SetUp() override {
    Fonts.SetSysFontName(QStringLiteral("DejaVu Serif"));
    Fonts.SetSysFontSize(13);
    Fonts.SetGridFontName(QStringLiteral("DejaVu Sans Mono"));
    Fonts.SetGridFontSize(11);
  }
  // The theme of the application outlives a test, so each test hands the light one on to the next.
  void TearDown() override { ApplyThemeToApplication(Appearance.Themes()->Light()); }

  TAppearanceTheme *Theme(const char *Name) {
    return Appearance.Themes()->FindByName(QLatin1String(Name));
  }

  TManagerAppearanceOptions Appearance;
  TAppFonts Fonts;
  // The settings a test changes here count only for code editors, and only from the next
  // ApplyThemeToComponents on.
  TEditorProperties Editor;
};

TEST_F(ControlStyleTest, TheFontWalkSkipsTaggedControlsButNotWhatTheyOwn) {
  struct TCase {
    int Tag;
    bool Skipped;
  };
  // The size of a tag alone does not decide: 4000 and 31999 are styled, 100000 and 4000000 are
  // skipped, and so is the negative -25600.
  const TCase cases[] = {{0, false},     {1000, false},  {31999, false}, {4000000, true},
                         {100000, true}, {-25600, true}, {4000, false}};
  for (const TCase &c : cases) {
    QWidget form;
    auto *label = new QLabel(QStringLiteral("link"), &form);
    label->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 20));
    SetTag(label, c.Tag);
    // A Qt child inherits the font set on its parent, here the mono one. The serif font on this
    // label therefore shows that the walk reached it, even below a skipped label.
    auto *inner = new QLabel(QStringLiteral("inner"), label); // owned by the tagged one
    ApplyFontsToComponents(&form, &Fonts, 1, 1);
    // Both sides are truth values: the label has the system font exactly when its tag does not
    // exempt it.
    EXPECT_EQ(label->font().family() == QLatin1String("DejaVu Serif"), !c.Skipped) << c.Tag;
    EXPECT_EQ(inner->font().family(), QStringLiteral("DejaVu Serif")) << c.Tag;
    EXPECT_EQ(form.font().family(), QStringLiteral("DejaVu Serif"));
    // The size is set in pixels. Only the amount of the font height counts here, whatever its
    // sign.
    EXPECT_EQ(form.font().pixelSize(), qAbs(Fonts.SysFontHeight()));
  }
}

TEST_F(ControlStyleTest, GridsTakeTheGridFont) {
  QWidget form;
  auto *grid = new QTableView(&form);
  ApplyFontsToComponents(&form, &Fonts, 204, 1);
  EXPECT_EQ(grid->font().family(), QStringLiteral("DejaVu Sans Mono"));
  EXPECT_EQ(grid->font().pixelSize(), qAbs(Fonts.GridFontHeight()));
}

TEST_F(ControlStyleTest, EditControlsWithoutAnUpdaterGetTheGenericTreatment) {
  struct TCase {
    int Rows, Expected;
  };
  // The treatment sets a least number of rows: 8 is raised to 14, while 20 is left alone.
  for (const TCase &c : {TCase{8, 14}, TCase{20, 20}}) {
    QWidget form;
    auto *combo = new QComboBox(&form);
    combo->setMaxVisibleItems(c.Rows);
    ApplyThemeToComponents(&form, Theme("Blue"), &Editor);
    EXPECT_EQ(combo->maxVisibleItems(), c.Expected);
    // A combo box has no such member, so the value is kept as a dynamic property and read back by
    // name.
    EXPECT_EQ(combo->property("LookAndFeelKind").toInt(), int(lfUltraFlat));
    EXPECT_TRUE(combo->property("HotTrack").toBool());
  }
  QWidget form;
  auto *button = new QPushButton(&form);
  auto *derived = new TActionButton(&form); // no updater of its own, no edit control
  auto *check = new QCheckBox(&form);
  ApplyThemeToComponents(&form, Theme("Light"), &Editor);
  EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(check->cursor().shape(), Qt::PointingHandCursor);
  // Updaters go by the exact class. This button is not treated as the plain one above, so it keeps
  // the arrow cursor and never receives the property.
  EXPECT_EQ(derived->cursor().shape(), Qt::ArrowCursor);
  EXPECT_FALSE(derived->property("LookAndFeelKind").isValid());
}

// Counts what it is asked to style.
struct TCountingUpdater : IStyleUpdater {
  int Calls = 0;
  // The comma expression counts the call first and then returns true, which reports the object as
  // handled.
  bool UpdateControl(QObject *, TAppearanceTheme *) override { return ++Calls, true; }
  bool UpdateFont(QObject *, TAppFonts *, int, int) override { return ++Calls, true; }
};

TEST_F(ControlStyleTest, TheFirstRegistrationOfAClassStays) {
  auto second = std::make_shared<TCountingUpdater>();
  // QPushButton has its updater already, so this second one must be ignored. It is held by a
  // shared pointer so that the test can read its counter afterwards.
  RegisterStyleUpdater(&QPushButton::staticMetaObject, second);
  QPushButton button;
  // The button is passed as the root, which shows that the walk styles the object it starts from
  // too.
  ApplyThemeToComponents(&button, Theme("Dark"), &Editor);
  EXPECT_EQ(second->Calls, 0);
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(ControlStyleTest, AFilterReachesNestedEditorsAndNothingElse) {
  QWidget form;
  auto *frame = new QFrame(&form);
  auto *editor = new TSQLUniMemo(frame);
  auto *button = new QPushButton(&form);
  auto *combo = new QComboBox(frame);
  combo->setMaxVisibleItems(8);
  // The filter limits what is styled, not where the walk goes: the editor is found inside a frame
  // that itself stays untouched. The combo box keeps its 8 rows, which the generic treatment would
  // have raised to 14.
  ApplyThemeToComponents(&form, Theme("Dark"), &Editor, &TSQLUniMemo::staticMetaObject);
  EXPECT_EQ(editor->property("BorderStyle").toString(), QStringLiteral("UltraFlat"));
  EXPECT_EQ(button->cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(combo->maxVisibleItems(), 8);
  EXPECT_FALSE(frame->autoFillBackground());
  // nothing at all without a component or a theme
  ApplyThemeToComponents(nullptr, Theme("Dark"), &Editor);
  ApplyThemeToComponents(&form, nullptr, &Editor);
  ApplyFontsToComponents(&form, nullptr, 1, 1);
}

// The log of a run is no code editor: the editor settings (line numbers,
// lines that run on to the right) do not reach it, so that a long message
// goes on in the rows below and is read whole in a log without a
// horizontal scroll bar.
TEST_F(ControlStyleTest, TheLogOfARunKeepsItsWrappedLinesUnderTheEditorSettings) {
  // Both settings are the opposite of what the log must show, so a setting that reached it would
  // be seen.
  Editor.General()->SetShowLineNumbers(true);
  Editor.General()->SetWordWrap(false);
  TProgressFrame frame;
  frame.resize(400, 300);
  auto *log = frame.findChild<TSQLUniMemo *>(QStringLiteral("smmLog"));
  ASSERT_NE(log, nullptr);
  ApplyThemeToComponents(&frame, Theme("Light"), &Editor);
  EXPECT_EQ(log->wrapMode(), QsciScintilla::WrapWord);
  // Every band is checked, since one with a width would take room from the messages.
  for (int band = 0; band < log->margins(); ++band)
    EXPECT_EQ(log->marginWidth(band), 0) << band;
  EXPECT_EQ(log->edgeMode(), QsciScintilla::EdgeNone);
  EXPECT_EQ(log->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(ControlStyleTest, PageControlsWithATagKeepTheirLook) {
  // Slanted tabs make the styled control differ from the default shape; without them both controls
  // could look alike.
  Theme("Light")->TabCtrlOptions()->SetSlants(true);
  QWidget form;
  auto *plain = new TPageControl(&form);
  auto *tagged = new TPageControl(&form);
  // A tag other than 0 is enough to keep the theme off the tabs.
  SetTag(tagged, 5);
  for (TPageControl *pages : {plain, tagged})
    pages->AddPage(QStringLiteral("One"));
  ApplyThemeToComponents(&form, Theme("Light"), &Editor);
  EXPECT_EQ(plain->TabBar()->shape(), QTabBar::TriangularNorth);
  EXPECT_EQ(tagged->TabBar()->shape(), QTabBar::RoundedNorth);
}

TEST_F(ControlStyleTest, SkinsKeepTheSplittersHotZoneAndFadeMenus) {
  struct TCase {
    const char *Theme;
    int HotZone;
    int Animations;
  };
  const TCase cases[] = {{"Blue", hzMedia9, maNone}, {"Dark", -1, maFade}};
  for (const TCase &c : cases) {
    QWidget form;
    auto *splitter = new TSplitter(&form);
    auto *bars = new TBarManager(&form);
    ApplyThemeToComponents(&form, Theme(c.Theme), &Editor);
    // An absent property reads as -1. Dark sets no hot zone at all, which differs from setting one
    // with the value 0.
    EXPECT_EQ(splitter->property("HotZone").isValid() ? splitter->property("HotZone").toInt() : -1,
              c.HotZone)
        << c.Theme;
    EXPECT_EQ(bars->property("MenuAnimations").toInt(), c.Animations) << c.Theme;
  }
}

TEST_F(ControlStyleTest, TheWaitingAnimationTakesTheSkinsControlColour) {
  // The application comes first: for the dark theme this call also fills in the theme's control
  // colour from the skin, and that is the colour expected below.
  ApplyThemeToApplication(Theme("Dark"));
  TBgAnimate animation;
  ApplyThemeToComponents(&animation, Theme("Dark"), &Editor);
  EXPECT_EQ(animation.Background(), ThemeQColor(Theme("Dark")->ControlColor()));
  ApplyThemeToApplication(Theme("Light"));
  // The same object is styled again, so the light background has to replace the dark one.
  ApplyThemeToComponents(&animation, Theme("Light"), &Editor);
  EXPECT_EQ(animation.Background(), QColor(Qt::white));
}

TEST_F(ControlStyleTest, DisabledTreeListsShowTheThemesDisabledColours) {
  TAppearanceTheme *dark = Theme("Dark");
  // Three different channel values, so that a mix-up of red and blue would show.
  dark->SetWindowDisabledColor(RGB(0x10, 0x20, 0x30));
  TTreeList list;
  ApplyThemeToComponents(&list, dark, &Editor);
  EXPECT_EQ(list.palette().color(QPalette::Disabled, QPalette::Base), QColor(0x10, 0x20, 0x30));
}

// --- the SQL editor -------------------------------------------------------------------------

TEST_F(ControlStyleTest, CodeEditorsTakeTheGutterBandsOfTheSettings) {
  TSQLUniMemo editor;
  // With line numbers off their band has the width 0, even though the automatic width is switched
  // on below. The bands for the line state (3) and for folding (14) do not depend on it.
  Editor.General()->SetShowLineNumbers(false);
  Editor.General()->SetOptionsEx(Editor.General()->OptionsEx() | soAutoLineNumGutter);
  Editor.General()->SetCodeFolding(true);
  Editor.Display()->SetDisplayLineState(true);
  ApplyThemeToComponents(&editor, Theme("Light"), &Editor);
  EXPECT_EQ(editor.marginWidth(1), 0);
  EXPECT_EQ(editor.marginWidth(2), 3);
  EXPECT_EQ(editor.marginWidth(3), 14);

  Editor.General()->SetShowLineNumbers(true);
  // With the automatic width off, the gutter width of the settings counts, so the band becomes
  // exactly 41.
  Editor.General()->SetOptionsEx(Editor.General()->OptionsEx() & ~soAutoLineNumGutter);
  Editor.Display()->SetGutterWidth(41);
  Editor.Display()->SetDisplayLineState(false);
  ApplyThemeToComponents(&editor, Theme("Light"), &Editor);
  EXPECT_EQ(editor.marginWidth(1), 41);
  // Switching the line state off has to close a band that the first run opened.
  EXPECT_EQ(editor.marginWidth(2), 0);
}

TEST_F(ControlStyleTest, TheRightMarginLineShowsOnlyWhenSetVisible) {
  TSQLUniMemo editor;
  Editor.Display()->SetVisibleRightMargin(false);
  // The editor is styled twice so that the line has to appear on one that was first set up without
  // it.
  ApplyThemeToComponents(&editor, Theme("Light"), &Editor);
  EXPECT_EQ(editor.edgeMode(), QsciScintilla::EdgeNone);
  Editor.Display()->SetVisibleRightMargin(true);
  ApplyThemeToComponents(&editor, Theme("Light"), &Editor);
  EXPECT_EQ(editor.edgeMode(), QsciScintilla::EdgeLine);
  EXPECT_EQ(editor.edgeColumn(), Editor.Display()->RightMargin());
}

TEST_F(ControlStyleTest, AnUnknownGutterLayoutKeepsItsBands) {
  TSQLUniMemo editor;
  editor.setMargins(3); // three bands, but the line numbers in band 1
  // Three different widths, so that a band that was changed or swapped would show.
  editor.setMarginWidth(0, 7);
  editor.setMarginWidth(1, 33);
  editor.setMarginWidth(2, 5);
  // In the usual layout this would close band 1. Here it must stay at 33, because the bands are
  // not the ones the settings know.
  Editor.General()->SetShowLineNumbers(false);
  ApplyThemeToComponents(&editor, Theme("Light"), &Editor);
  EXPECT_EQ(editor.marginWidth(0), 7);
  EXPECT_EQ(editor.marginWidth(1), 33);
  EXPECT_EQ(editor.marginWidth(2), 5);
}

TEST_F(ControlStyleTest, ApplyingTheSettingsReportsNoChange) {
  TSQLUniMemo editor;
  // The text is set before the handler, so that this change is not counted.
  editor.SetText(QStringLiteral("select 1"));
  int changes = 0;
  editor.OnChange = [&changes](QObject *) { ++changes; };
  Editor.General()->SetWordWrap(true);
  Editor.General()->SetUndoLimit(77);
  ApplyThemeToComponents(&editor, Theme("Dark"), &Editor);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(editor.wrapMode(), QsciScintilla::WrapWord);
  EXPECT_EQ(editor.MaxUndo(), 77);
  ASSERT_TRUE(editor.OnChange); // the handler is back
}

TEST_F(ControlStyleTest, EditingOptionsWithACounterpartReachTheEditor) {
  // Each entry pairs an option with a probe that reads the matching state from the editor itself
  // and tells whether the option is in effect.
  const struct {
    TSyntaxMemoOption Option;
    std::function<bool(TSQLUniMemo &)> On;
  } cases[] = {
      {soAutoIndentMode, [](TSQLUniMemo &e) { return e.autoIndent(); }},
      {soBackUnindent, [](TSQLUniMemo &e) { return e.backspaceUnindents(); }},
      {soHideSelection, [](TSQLUniMemo &e) { return e.HideSelection(); }},
      {soScrollLastLine,
       [](TSQLUniMemo &e) {
         // Scintilla's flag means the reverse: 1 stops the scrolling at the last line, 0 lets it
         // go on below. The option is on when the flag is 0.
         return e.SendScintilla(QsciScintillaBase::SCI_GETENDATLASTLINE) == 0;
       }},
      {soAlwaysShowCaret,
       [](TSQLUniMemo &e) {
         // The option matters only for a text that cannot be edited, so the caret is read in that
         // state first.
         e.setReadOnly(true);
         // The lowest four bits hold the shape of the caret and the higher ones are flags, so the
         // remainder by 16 leaves the shape.
         const bool shown = e.SendScintilla(QsciScintillaBase::SCI_GETCARETSTYLE) % 16 !=
                            QsciScintillaBase::CARETSTYLE_INVISIBLE;
         // an editable text always shows its caret
         e.setReadOnly(false);
         const bool editable = e.SendScintilla(QsciScintillaBase::SCI_GETCARETSTYLE) % 16 ==
                               QsciScintillaBase::CARETSTYLE_LINE;
         // One result has to carry two checks. If the editable text has its caret, the read-only
         // state is the answer; if not, the answer is turned round, so that a correct read-only
         // state fails for either value of the option.
         return editable ? shown : !shown;
       }},
      {soDoubleClickLine,
       [](TSQLUniMemo &e) {
         e.resize(400, 200);
         // The double click needs a laid-out, visible editor, because its place is taken from the
         // position of the text on screen.
         e.show();
         e.SetText(QStringLiteral("select one, two\nfrom t"));
         // Position 2 lies inside the word "select". The first number of each message is unused,
         // and the small offsets move the point from the corner of the letter into it.
         const QPoint at(
             int(e.SendScintilla(QsciScintillaBase::SCI_POINTXFROMPOSITION, 0UL, 2L)) + 1,
             int(e.SendScintilla(QsciScintillaBase::SCI_POINTYFROMPOSITION, 0UL, 2L)) + 4);
         QTest::mouseDClick(e.viewport(), Qt::LeftButton, {}, at);
         // A usual double click selects just the word; with the option it takes the whole line
         // without its line end.
         return e.selectedText() == QStringLiteral("select one, two");
       }},
      {soVariableHorzScrollBar,
       [](TSQLUniMemo &e) {
         return e.SendScintilla(QsciScintillaBase::SCI_GETSCROLLWIDTHTRACKING) != 0;
       }},
  };
  for (const auto &c : cases)
    for (const bool set : {true, false}) {
      // A new editor for each round, so that no state is left over from the round before.
      TSQLUniMemo editor;
      TEditorGeneral *general = Editor.General();
      // Only the bit under test changes and the other options stay. The cast makes the complement
      // one of the whole option set and not of a single value.
      general->SetOptions(set ? general->Options() | c.Option
                              : general->Options() & ~TSyntaxMemoOptions(c.Option));
      ApplyThemeToComponents(&editor, Theme("Light"), &Editor);
      EXPECT_EQ(c.On(editor), set) << int(c.Option);
    }
}

TEST_F(ControlStyleTest, ADialogSqlBoxTakesTheThemeNotTheScheme) {
  ApplyThemeToApplication(Theme("Dark"));
  TAppearanceTheme *dark = Theme("Dark");
  // A light scheme under a dark theme: whichever of the two supplied the colours can be told from
  // the paper.
  Editor.SetScheme(QStringLiteral("Light"));
  QWidget form;
  auto *box = new TSQLUniMemo(&form);
  // The two bands are the one setting that this box receives and the code editor below does not.
  box->setMargins(2);
  ApplyThemeToComponents(&form, dark, &Editor);
  ApplyFontsToComponents(&form, &Fonts, 1, 1);
  const QColor window(GetRValue(dark->WindowColor()), GetGValue(dark->WindowColor()),
                      GetBValue(dark->WindowColor()));
  EXPECT_EQ(box->paper(), window);
  // The mask drops the alpha byte, so that only red, green and blue are compared.
  EXPECT_EQ(box->color().rgb() & 0xFFFFFF,
            QColor(GetRValue(dark->TextColor()), GetGValue(dark->TextColor()),
                   GetBValue(dark->TextColor()))
                    .rgb() &
                0xFFFFFF);
  EXPECT_EQ(box->font().family(), QStringLiteral("DejaVu Serif"));
  EXPECT_NE(box->paper(), QColor(Qt::white)); // the Light scheme's paper
  // a code editor keeps the font of the editor settings after the font walk
  auto *code = new TSQLUniMemo(&form);
  Editor.Display()->SetFont(QStringLiteral("DejaVu Sans Mono"));
  // The editor font is set by the theme walk, so it runs before the font walk, which must then
  // leave it alone.
  ApplyThemeToComponents(code, dark, &Editor);
  ApplyFontsToComponents(&form, &Fonts, 1, 1);
  EXPECT_EQ(code->font().family(), QStringLiteral("DejaVu Sans Mono"));
}

// --- whole windows under each theme ---------------------------------------------------------

QWidget *WindowOfEveryKind() {
  // The caller owns the returned form. The layout makes the other widgets its children, so they go
  // with it and the walks and findChild can reach them.
  auto *form = new QWidget;
  auto *layout = new QVBoxLayout(form);
  layout->addWidget(new QLabel(QStringLiteral("Label")));
  layout->addWidget(new QLineEdit(QStringLiteral("Edit")));
  layout->addWidget(new QCheckBox(QStringLiteral("Check box")));
  layout->addWidget(new QPushButton(QStringLiteral("Button")));
  auto *pages = new TPageControl;
  pages->AddPage(QStringLiteral("First"));
  pages->AddPage(QStringLiteral("Second"));
  layout->addWidget(pages);
  auto *editor = new TSQLUniMemo;
  editor->setObjectName(QStringLiteral("editor"));
  QString text;
  // Sixty long lines are more than the window can show, so the vertical bar has something to
  // scroll.
  for (int i = 0; i < 60; ++i)
    text +=
        QStringLiteral("select %1 from a_rather_long_table_name_that_scrolls_sideways;\n").arg(i);
  editor->SetText(text);
  editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(editor);
  form->resize(420, 520);
  return form;
}

TEST_F(ControlStyleTest, WindowsRenderUnderEachThemeWithItsPalette) {
  for (const char *name : {"Light", "Blue", "Dark"}) {
    TAppearanceTheme *theme = Theme(name);
    // The program's palette is set before the window is made, and the walk over its components
    // follows.
    ApplyThemeToApplication(theme);
    // the editor scheme follows the theme, as a theme chosen for the next start makes it
    Editor.SetScheme(QLatin1String(QByteArray(name) == "Dark" ? "Dark" : "Light"));
    // Frees the window at the end of each round, before the next theme is applied.
    std::unique_ptr<QWidget> form(WindowOfEveryKind());
    ApplyThemeToComponents(form.get(), theme, &Editor);
    ApplyFontsToComponents(form.get(), &Fonts, 1, 1);
    form->show();
    // Lets the pending layout and paint events run, so that the picture shows the finished window.
    QApplication::processEvents();
    const QImage image = form->grab().toImage();
    ASSERT_FALSE(image.isNull()) << name;
    // The pictures are written only on request, for a look by eye; the checks use the image in
    // memory.
    if (qEnvironmentVariableIsSet("TESSALY_SAVE_PNG"))
      image.save(QStringLiteral("/tmp/themes_%1.png").arg(QLatin1String(name)));
    const bool dark = QByteArray(name) == "Dark";
    EXPECT_EQ(TSkinController::Instance()->IsDark(), dark) << name;
    const QPalette palette = form->palette();
    // Taken from the skin by name, so the test follows the palette and repeats no colours for this
    // comparison.
    const QPalette expected = TSkinController::PaletteOf(QLatin1String(name));
    EXPECT_EQ(palette.color(QPalette::Window), expected.color(QPalette::Window)) << name;
    EXPECT_EQ(palette.color(QPalette::WindowText), expected.color(QPalette::WindowText)) << name;
    // the window's own background, sampled at its corner
    EXPECT_EQ(image.pixelColor(1, 1), expected.color(QPalette::Window)) << name;
    if (QByteArray(name) == "Blue") {
      // a palette of its own: blue windows and selections, not the light ones
      const QColor window = image.pixelColor(1, 1);
      EXPECT_GT(window.blue(), window.red() + 20);
      EXPECT_NE(window, TSkinController::LightPalette().color(QPalette::Window));
      EXPECT_GT(palette.color(QPalette::Highlight).blue(), 150);
    }
    auto *editor = form->findChild<TSQLUniMemo *>(QStringLiteral("editor"));
    QScrollBar *bar = editor->verticalScrollBar();
    // The bar is grabbed next, and its pixels are worth checking only if it is shown.
    ASSERT_TRUE(bar->isVisible()) << name;
    const QImage barImage = bar->grab().toImage();
    // Sampled in the middle, just above the lower end. The text stands at its beginning, so the
    // slider is at the upper end and this point shows the trough.
    const QColor trough = barImage.pixelColor(barImage.width() / 2, barImage.height() - 2);
    // Lightness runs from 0 to 255. The limits 100 and 150 leave a gap, so a middle grey passes
    // under no theme.
    if (dark)
      EXPECT_LT(trough.lightness(), 100) << name; // the skin's dark bar, not the system's
    else
      EXPECT_GT(trough.lightness(), 150) << name;
  }
}

TEST_F(ControlStyleTest, SystemColoursFollowTheProgramsPalette) {
  ApplyThemeToApplication(Theme("Dark"));
  // The system colour for windows follows the palette's Base role, the ground of edit fields, and
  // not its Window role.
  const QColor base = TSkinController::DarkPalette().color(QPalette::Base);
  EXPECT_EQ(ColorToRGB(Graphics::clWindow), RGB(base.red(), base.green(), base.blue()));
  // the dark theme took the skin's colours
  EXPECT_EQ(Theme("Dark")->ControlColor(), RGB(base.red(), base.green(), base.blue()));
  // The system colour has to be looked up anew after a change of theme: a value kept from the dark
  // one would fail here.
  ApplyThemeToApplication(Theme("Light"));
  EXPECT_EQ(ColorToRGB(Graphics::clWindow), RGB(255, 255, 255));
}

} // namespace
