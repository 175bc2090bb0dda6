// The SQL edit frame's context menu in its order, the entries shown by the
// misprint and debug state, and the dictionary commands with their
// questions.

#include "frames/EditFm.h"

#include "editor/SQLUniMemo.h"
#include "editorcore/EditorAutoCorrection.h"
#include "editorcore/EditorOptions.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/localization/QFormLocalizer.h"

#include "tests/frames/FramesTestSupport.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A frame on settings of its own with one substitution "select" of the
// misprint "slect".
struct MenuFrame {
  // Has to outlive the frame, which is given its address. The destructor body deletes the frame
  // before this member is destroyed.
  TEditorProperties Settings;
  TEditFrame *Frame;
  MenuFrame() {
    // Empties the dictionary first, so that the tests can count on exactly one substitution, at
    // index 0.
    Settings.AutoCorrection()->Clear();
    TSubstitution *select = Settings.AutoCorrection()->Substitutions()->Add();
    select->SetName(QStringLiteral("select"));
    select->Misprints()->Add()->SetName(QStringLiteral("slect"));
    Settings.AutoCorrection()->SetMode(scmdHighlight);
    Frame = CreateFrame<TEditFrame>();
    Frame->SetEditorProperties(&Settings);
  }
  ~MenuFrame() { delete Frame; }
  // Reads the menu as it stands, hidden entries included. A separator becomes "-"; a sub-menu goes
  // by the name of its QMenu, any other entry by the name of its action.
  QStringList Entries() const {
    QStringList names;
    for (QAction *a : Frame->PopupMenu()->actions())
      names << (a->isSeparator() ? QStringLiteral("-")
                : a->menu()      ? a->menu()->objectName()
                                 : a->objectName());
    return names;
  }
};

// Answers the message boxes: the button of the result, the check box as
// given; records the texts.
struct MessageAnswers {
  QStringList Texts;
  // Installs a hook that answers each dialog from a zero timer, so the answer comes after the hook
  // has returned. The dialog is the timer's context, which drops the answer if the dialog is
  // destroyed first. Result and Check are copied because they are gone once the constructor
  // returns, while the hook stays.
  explicit MessageAnswers(int Result, bool Check = false) {
    SetDialogRunHook([this, Result, Check](QDialog *Dialog) {
      QTimer::singleShot(0, Dialog, [this, Dialog, Result, Check] {
        // Only a message form has its text recorded; a dialog of another kind is still closed with
        // the result, and leaves Texts as it was.
        if (auto *form = qobject_cast<TMessageForm *>(Dialog)) {
          Texts << form->Model().Message;
          // Not every message has a check box, so Check has an effect only where there is one.
          if (form->CheckBox())
            form->CheckBox()->setChecked(Check);
        }
        Dialog->done(Result);
      });
    });
  }
  // The hook holds this object's address and must not outlive it. It is cleared and no earlier
  // hook is put back, so two of these must not overlap.
  ~MessageAnswers() { SetDialogRunHook(nullptr); }
};

TEST(EditFrameMenu, EntriesInTheirOrder) {
  MenuFrame f;
  // The frame has no text yet and the menu has not been shown, so this is the full list, before
  // any state hides or adds an entry.
  const QStringList entries = f.Entries();
  const QStringList expected = {"sqlSkip",
                                "sqlSkipAll",
                                "sqlCorrectAll",
                                "-",
                                "sqlAddToDictionary",
                                "sqlCorrectWith",
                                "-",
                                "MarkersSubMenu",
                                "ToggleBookmarkSubMenu",
                                "GotoBookmarkSubMenu",
                                "sqlGotoLine",
                                "-",
                                "DebugSubMenu",
                                "-",
                                "sqlUndo",
                                "sqlRedo",
                                "-",
                                "sqlCut",
                                "sqlCopy",
                                "sqlPaste",
                                "sqlSelectAll",
                                "-",
                                "sqlSearch",
                                "sqlReplace",
                                "sqlSearchNext",
                                "sqlIncrementalSearch",
                                "-",
                                "sqlLoadFromFile",
                                "sqlSaveToFile",
                                "sqlSaveAsFavorite",
                                "-",
                                "sqlExternalPreview",
                                "sqlExternalPrint",
                                "-",
                                "QuickCodeSubMenu",
                                "-",
                                "sqlExternalProperties"};
  EXPECT_EQ(entries, expected) << entries.join(u' ').toStdString();
}

TEST(EditFrameMenu, MisprintAndDebugEntriesFollowTheState) {
  MenuFrame f;
  QMenu *menu = f.Frame->PopupMenu();
  f.Frame->SetText(QStringLiteral("slect 1"));
  // Position 2 lies inside "slect", which spans 0 to 5, so the entries have a misprint to refer
  // to.
  f.Frame->smmEdit()->SetCaretPos(2);
  f.Frame->CheckMisprints();
  // The signal alone brings the entries up to date; the menu itself is not opened, so nothing
  // waits for a user.
  Q_EMIT menu->aboutToShow();
  EXPECT_TRUE(f.Frame->Action(QStringLiteral("sqlSkip"))->isVisible());
  EXPECT_TRUE(f.Frame->Action(QStringLiteral("sqlCorrectAll"))->isVisible());
  EXPECT_TRUE(f.Frame->Action(QStringLiteral("sqlAddToDictionary"))->isVisible());
  EXPECT_EQ(menu->actions().value(0)->text(), QStringLiteral("select")) << "the suggestion on top";
  EXPECT_FALSE(f.Frame->Action(QStringLiteral("sqlBreakpointToggle"))->isVisible());
  // Ends the first showing, suggestion included, before the text and the mode change for the
  // second.
  Q_EMIT menu->aboutToHide();
  f.Frame->SetText(QStringLiteral("select 1"));
  f.Frame->SetDebugMode(true);
  // Declared after the frame's holder and so destroyed before it, while the memo it was built on
  // still exists.
  TBreakpoints breakpoints(f.Frame->smmEdit()); // the debugger's
  ASSERT_NE(f.Frame->smmEdit()->AddBreakpoint(0, bpsEnabled), nullptr);
  ASSERT_EQ(f.Frame->smmEdit()->GetBreakpoint(0)->Style(), bpsEnabled);
  f.Frame->CheckMisprints();
  Q_EMIT menu->aboutToShow();
  EXPECT_FALSE(f.Frame->Action(QStringLiteral("sqlSkip"))->isVisible());
  EXPECT_FALSE(f.Frame->Action(QStringLiteral("sqlAddToDictionary"))->isVisible())
      << "a substitution already";
  EXPECT_TRUE(f.Frame->Action(QStringLiteral("sqlBreakpointToggle"))->isVisible());
  EXPECT_TRUE(f.Frame->Action(QStringLiteral("sqlBreakpointStyleToggle"))->isVisible());
  EXPECT_TRUE(f.Frame->Action(QStringLiteral("sqlBreakpointStyleToggle"))->isCheckable());
  // The check mark stands for an enabled breakpoint, which is why the style is asserted as
  // bpsEnabled above.
  EXPECT_TRUE(f.Frame->Action(QStringLiteral("sqlBreakpointStyleToggle"))->isChecked());
  Q_EMIT menu->aboutToHide();
}

TEST(EditFrameMenu, ARightClickOnTheBreakpointBandLeadsWithTheBreakpointEntries) {
  MenuFrame f;
  f.Frame->resize(400, 200);
  f.Frame->show();
  QMenu *menu = f.Frame->PopupMenu();
  TSQLUniMemo *memo = f.Frame->smmEdit();
  f.Frame->SetText(QStringLiteral("slect 1\nselect 2"));
  f.Frame->SetDebugMode(true);
  TBreakpoints breakpoints(memo);
  ASSERT_NE(memo->AddBreakpoint(0, bpsEnabled), nullptr);
  auto request = [&](QContextMenuEvent::Reason reason, int x) {
    QContextMenuEvent event(reason, QPoint(x, 4), memo->viewport()->mapToGlobal(QPoint(x, 4)));
    QCoreApplication::sendEvent(memo->viewport(), &event);
  };
  const QStringList debugNames = {"sqlBreakpointToggle", "sqlBreakpointStyleToggle",
                                  "sqlBreakpointProperties"};
  // Three pixels from the left edge is on the breakpoint band.
  request(QContextMenuEvent::Mouse, 3);
  ASSERT_TRUE(menu->isVisible());
  QStringList top;
  for (int i = 0; i < 3; ++i)
    top << menu->actions().value(i)->objectName();
  EXPECT_EQ(top, debugNames);
  auto *debug = menu->findChild<QMenu *>(QStringLiteral("DebugSubMenu"));
  ASSERT_NE(debug, nullptr);
  // The entries now stand at the top of the menu, so their sub-menu is hidden rather than shown
  // without them.
  EXPECT_FALSE(debug->menuAction()->isVisible());
  EXPECT_FALSE(f.Frame->Action(QStringLiteral("sqlSkipAll"))->isVisible()) << "misprints aside";
  menu->hide();
  // On the text (and from the keyboard) they are in the Debug sub-menu again.
  for (auto reason : {QContextMenuEvent::Mouse, QContextMenuEvent::Keyboard}) {
    // Half the width is well to the right of the margins, so the click counts as one on the text.
    request(reason, memo->viewport()->width() / 2);
    EXPECT_NE(menu->actions().value(0)->objectName(), debugNames[0]);
    EXPECT_TRUE(debug->menuAction()->isVisible());
    // All three are back, and still three on the second round: showing the menu repeatedly neither
    // loses nor doubles them.
    EXPECT_EQ(debug->actions().size(), 3);
    menu->hide();
  }
}

TEST(EditFrameMenu, SubMenuCaptionsFollowTheLanguage) {
  MenuFrame f;
  auto *markers = f.Frame->PopupMenu()->findChild<QMenu *>(QStringLiteral("MarkersSubMenu"));
  ASSERT_NE(markers, nullptr);
  // A wrong title, so that the check below can pass only if the language change writes the caption
  // anew.
  markers->setTitle(QStringLiteral("stale"));
  const TMessageStringHook previous = GetMessageStringHook();
  // Translates one identifier and hands back the built-in text for the others, so only the caption
  // under test changes.
  SetMessageStringHook([](const QString &ident, const QString &builtIn, const QString &) {
    return ident == QLatin1String("sMarkers") ? QStringLiteral("Marken") : builtIn;
  });
  f.Frame->Localizer()->DoLanguageChanged(); // what a language change ends with
  // Put back before the check, so later tests get their own strings whatever the outcome. The
  // title was already set by the call above.
  SetMessageStringHook(previous);
  EXPECT_EQ(markers->title(), QStringLiteral("Marken"));
}

TEST(EditFrameMenu, ABookmarkInTheGutterShowsItsHint) {
  MenuFrame f;
  f.Frame->resize(400, 200);
  f.Frame->show();
  TSQLUniMemo *memo = f.Frame->smmEdit();
  f.Frame->SetText(QStringLiteral("select 1\nselect 2"));
  // Lines count from 0, so this marks the second line, "select 2".
  memo->SetBookmark(3, memo->PosOfLine(1));
  memo->setMarginWidth(0, 16); // the leading band as the editor options show it
  const int y = memo->textHeight(0) + memo->textHeight(1) / 2;
  EXPECT_EQ(memo->GutterHintAt(QPoint(4, y)), QStringLiteral("Bookmark 3"));
  EXPECT_EQ(memo->GutterHintAt(QPoint(4, 2)), QString()) << "the line above";
  EXPECT_EQ(memo->GutterHintAt(QPoint(memo->marginWidth(0) + 40, y)), QString()) << "the text";
  // The same place again through a real tool tip event, to show that the memo turns the hint into
  // a visible tip.
  QHelpEvent help(QEvent::ToolTip, QPoint(4, y), memo->viewport()->mapToGlobal(QPoint(4, y)));
  QCoreApplication::sendEvent(memo->viewport(), &help);
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Bookmark 3"));
}

// A selection shows its bag in the line-number band at its first line; a
// click on the bag opens the bag's menu with the bookmarks of its lines, a
// click on another line number moves the caret there.
TEST(EditFrameMenu, ASelectionsGutterBagOpensItsMenu) {
  MenuFrame f;
  f.Frame->resize(400, 200);
  f.Frame->show();
  TSQLUniMemo *memo = f.Frame->smmEdit();
  f.Frame->SetText(QStringLiteral("select 1\nselect 2\nselect 3\nselect 4"));
  // One bookmark on a line of the later selection and one just below it, so the bag's menu has
  // something to leave out.
  memo->SetBookmark(3, memo->PosOfLine(2));
  memo->SetBookmark(5, memo->PosOfLine(3));
  EXPECT_EQ(memo->GutterBagLine(), -1);
  memo->SetSel(memo->PosOfLine(1) + 2, memo->PosOfLine(2) + 3);
  ASSERT_EQ(memo->GutterBagLine(), 1);
  EXPECT_TRUE(memo->markersAtLine(1) & TSQLUniMemo::NumberBandMarks);

  memo->setMarginWidth(1, QStringLiteral("00000")); // line numbers shown, as the options do
  // The middle of a line's number: past the leading band and half into the number band, then down
  // by the heights of the lines above and half the line's own.
  auto numberBand = [memo](int line) {
    const int x = memo->marginWidth(0) + memo->marginWidth(1) / 2;
    int y = memo->textHeight(0) / 2;
    for (int l = 0; l < line; ++l)
      y += memo->textHeight(l);
    return QPoint(x, y);
  };
  QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, numberBand(1));
  QMenu *menu = f.Frame->GutterBagPopupMenu();
  ASSERT_TRUE(menu->isVisible());
  auto *toggle = menu->findChild<QMenu *>(QStringLiteral("GutterBagToggleBookmarks"));
  ASSERT_EQ(toggle->actions().size(), 1) << "only the bookmark on the selection's lines";
  EXPECT_TRUE(toggle->actions().at(0)->isChecked());
  QStringList names;
  // Separators and sub-menus are passed over, which leaves the plain commands in the order of the
  // menu.
  for (QAction *a : menu->actions())
    if (!a->isSeparator() && !a->menu())
      names << a->objectName();
  EXPECT_EQ(names, QStringList({"sqlCut", "sqlCopy", "sqlPaste", "sqlLowerCase", "sqlUpperCase",
                                "sqlToggleCase", "sqlIndent", "sqlUnindent", "sqlToggleComment"}));
  EXPECT_TRUE(memo->hasSelectedText()) << "the click keeps the selection";
  menu->hide();

  QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, numberBand(3));
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(memo->LineOfPos(memo->CaretPos()), 3);
  EXPECT_EQ(memo->GutterBagLine(), -1);
}

// The word at the caret is already listed as a misprint of "select", so adding it needs a
// confirmation. No leaves the dictionary as it was; Yes takes the word off the misprints and makes
// it a substitution of its own.
TEST(EditFrameMenu, AddingAMisprintToTheDictionaryAsksFirst) {
  MenuFrame f;
  TEditorAutoCorrection *correction = f.Settings.AutoCorrection();
  f.Frame->SetText(QStringLiteral("slect"));
  f.Frame->smmEdit()->SetCaretPos(2);
  {
    // The braces end this object before the next one is made; ending later, it would clear the
    // hook the second one had installed.
    MessageAnswers no(mrNo);
    f.Frame->AddWordToDictionary();
    ASSERT_EQ(no.Texts.size(), 1);
    EXPECT_TRUE(no.Texts[0].startsWith(
        QStringLiteral("Substitution 'slect' was found in the dictionary as misprint.")));
  }
  EXPECT_TRUE(IsListedMisprint(correction, QStringLiteral("slect")));
  EXPECT_EQ(correction->Count(), 1);
  {
    MessageAnswers yes(mrYes);
    f.Frame->AddWordToDictionary();
  }
  EXPECT_FALSE(IsListedMisprint(correction, QStringLiteral("slect")));
  // "select" stays even though it has lost its only misprint, so the new entry is the second, at
  // index 1.
  ASSERT_EQ(correction->Count(), 2);
  EXPECT_EQ(correction->GetSubstitution(1)->Name(), QStringLiteral("slect"));
}

TEST(EditFrameMenu, CorrectingAWordRecordsItAsAMisprint) {
  MenuFrame f;
  TEditorAutoCorrection *correction = f.Settings.AutoCorrection();
  f.Frame->SetText(QStringLiteral("SELECT * FORM t"));
  // Between the F and the O of "FORM", which starts at position 9.
  f.Frame->smmEdit()->SetCaretPos(10);
  // Stands in for the input dialog: it fills in the value and returns true as for OK. The blanks
  // around FROM must not reach the text or the dictionary, as the checks below show.
  f.Frame->OnInputQuery = [](const QString &Caption, const QString &, QString &Value) {
    EXPECT_EQ(Caption, QStringLiteral("Add Substitution"));
    Value = QStringLiteral(" FROM ");
    return true;
  };
  MessageAnswers yes(mrYes);
  f.Frame->CorrectWordWith();
  EXPECT_EQ(f.Frame->GetText(), QStringLiteral("SELECT * FROM t"));
  ASSERT_EQ(yes.Texts.size(), 1);
  EXPECT_EQ(yes.Texts[0], QStringLiteral("Do you wish to add this correction to the dictionary?"));
  // The dictionary began with "select" alone, so this substitution was created by the correction,
  // with the replaced word as its misprint.
  TSubstitution *from = SubstitutionOf(correction, QStringLiteral("FROM"));
  ASSERT_EQ(from->Misprints()->Count(), 1);
  EXPECT_EQ(from->Misprints()->GetItems(0)->Name(), QStringLiteral("FORM"));
  // The frame's own misprint list knows the new pair at once, without the settings being assigned
  // again.
  EXPECT_EQ(f.Frame->Misprints().Suggestions(QStringLiteral("FORM")), QStringList{"FROM"});
}

} // namespace

// A bookmark set with its key shows its hint where its mark is drawn: at the
// left of the line-number band in the frame's normal state, in the leading
// band in debug mode. The line's number, the text and lines without a
// bookmark have none; nor has a line below the last one.
TEST(EditFrameMenu, ABookmarksHintShowsOverItsOwnMark) {
  MenuFrame f;
  f.Frame->resize(400, 300);
  f.Frame->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Frame));
  TSQLUniMemo *memo = f.Frame->smmEdit();
  f.Frame->SetText(QStringLiteral("select 1\nselect 2\nselect 3"));
  memo->setFocus();
  memo->setCursorPosition(1, 3);
  QTest::keyClick(memo, Qt::Key_4, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(memo->IsBookmark(4));
  // Returns the tip shown for a point on the given line, or an empty string if none appears. A tip
  // left from the previous call must be gone first, or it would be taken for this call's answer.
  auto hintAt = [memo](int x, int line) {
    QToolTip::hideText(); // the tip goes after a moment
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }));
    const int y = line * memo->textHeight(0) + memo->textHeight(0) / 2;
    QHelpEvent help(QEvent::ToolTip, QPoint(x, y), memo->viewport()->mapToGlobal(QPoint(x, y)));
    QCoreApplication::sendEvent(memo->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  for (const bool debug : {false, true}) {
    SCOPED_TRACE(debug);
    f.Frame->SetDebugMode(debug);
    const int leading = memo->marginWidth(0);
    // The leading band has no width in the normal state and some in debug mode; the place of the
    // mark below depends on that.
    ASSERT_EQ(leading > 0, debug);
    const int numbers = memo->marginWidth(1);
    // the mark: the leading band, or the left of the numbers' band
    const int mark = debug ? leading / 2 : leading + 3;
    EXPECT_EQ(hintAt(mark, 1), QStringLiteral("Bookmark 4"));
    EXPECT_EQ(hintAt(mark, 0), QString()) << "the line above";
    EXPECT_EQ(hintAt(mark, 2), QString()) << "the line below";
    EXPECT_EQ(hintAt(mark, 5), QString()) << "below the text";
    // Three pixels from the right end of the number band, on the bookmark's own line: being on the
    // right line is not enough, the pointer has to be over the mark.
    EXPECT_EQ(hintAt(leading + numbers - 3, 1), QString()) << "the line's number";
    EXPECT_EQ(hintAt(leading + numbers + 40, 1), QString()) << "the text";
  }
  // The tip belongs to the application, not to the frame, so it is taken down here rather than
  // left to the tests that follow.
  QToolTip::hideText();
}
