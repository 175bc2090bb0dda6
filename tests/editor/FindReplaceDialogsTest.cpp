/*
 * Drives the find and replace windows and the recent-texts combo box through their real widgets
 * and checks what they leave behind. A window loads its settings from a TSearchInfo record when
 * shown and writes them back when accepted. Those records are shared and outlive a test, so a
 * window test resets its record before creating the window. User actions go through RunModal,
 * whose handler must close the window so that exec() returns and the record can be checked.
 * TabWalk adds the keyboard order, compared by object names.
 */
#include "editor/BaseReplaceTextF.h"

#include "foundation/forms/krDialogs.h"
#include "tests/support/Screenshots.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>

namespace {

// Runs the window modally and lets the handler act on it while it shows.
template <class Window> int RunModal(Window *window, std::function<void(Window *)> act) {
  // The timer has to be queued before exec(), which blocks; it fires once the window's own event
  // loop runs. A handler that leaves the window open would keep exec() from returning.
  QTimer::singleShot(0, window, [window, act] { act(window); });
  return window->exec();
}

} // namespace

TEST(FindTextWindow, LoadsAndStoresTheFindRecord) {
  TSearchInfo &info = FindSearchInfo();
  info = TSearchInfo();
  info.TextToSearch = QStringLiteral("orders");
  info.StringSearchOptions = soMatchCase | soWholeWord; // backward
  info.Options = soDropMarkers;
  info.Origin = soEntireScope;
  info.Result = 7;
  auto *window = CreateForm<TfmBaseFindText>();
  window->show();
  // Showing the window clears the 7 stored above, so an old answer cannot pass for a new one.
  EXPECT_EQ(info.Result, 0);
  EXPECT_EQ(window->TextToFind(), QStringLiteral("orders"));
  EXPECT_TRUE(window->chCase()->isChecked());
  EXPECT_TRUE(window->chWhole()->isChecked());
  EXPECT_TRUE(window->chDropMarkers()->isChecked());
  // Index 1 is backward, because soDown is missing from the loaded options; index 0 stores soDown,
  // as the check after the run shows.
  EXPECT_EQ(window->rgDirection()->ItemIndex(), 1);
  EXPECT_EQ(window->rgOrigin()->ItemIndex(), 1);
  EXPECT_EQ(window->rgScope()->ItemIndex(), 0);
  EXPECT_TRUE(tessaly::test::SaveScreenshots(window, QStringLiteral("FindText")));

  const int result = RunModal<TfmBaseFindText>(window, [](TfmBaseFindText *w) {
    w->cbFind()->setEditText(QStringLiteral("customers"));
    w->chCase()->setChecked(false);
    w->rgDirection()->SetItemIndex(0);
    w->buAll()->click();
  });
  EXPECT_EQ(result, SearchResultAll);
  EXPECT_EQ(info.Result, SearchResultAll);
  EXPECT_EQ(info.TextToSearch, QStringLiteral("customers"));
  // Clearing chCase removes soMatchCase and direction 0 adds soDown, while soWholeWord stays from
  // the loaded record because the handler never touches it.
  EXPECT_EQ(info.StringSearchOptions, TStringSearchOptions(soDown | soWholeWord));
  // Only the accepted text enters the history; "orders" was loaded into the box but never searched
  // for.
  EXPECT_EQ(window->cbFind()->Entries(), QStringList{QStringLiteral("customers")});

  // OK answers 1; an empty text can do neither.
  EXPECT_EQ(RunModal<TfmBaseFindText>(window, [](TfmBaseFindText *w) { w->buNext()->click(); }),
            mrOk);
  EXPECT_EQ(info.Result, mrOk);
  EXPECT_EQ(RunModal<TfmBaseFindText>(window,
                                      [](TfmBaseFindText *w) {
                                        // With both ways to accept disabled, Escape is what ends
                                        // this run.
                                        w->cbFind()->setEditText(QString());
                                        EXPECT_FALSE(w->aOK()->isEnabled());
                                        EXPECT_FALSE(w->buAll()->isEnabled());
                                        QTest::keyClick(w, Qt::Key_Escape);
                                      }),
            mrCancel);
  // Cancel must not write back: the box was emptied, yet the record keeps the last accepted text.
  EXPECT_EQ(info.TextToSearch, QStringLiteral("customers"));
  window->Free();
}

TEST(FindTextWindow, OptionsDependOnEachOther) {
  FindSearchInfo() = TSearchInfo();
  auto *window = CreateForm<TfmBaseFindText>();
  window->show();
  window->chWhole()->setChecked(true);
  // A regular expression excludes whole-word search, so ticking it both clears and disables
  // chWhole.
  window->chReg()->setChecked(true);
  EXPECT_FALSE(window->chWhole()->isChecked());
  EXPECT_FALSE(window->chWhole()->isEnabled());
  window->chReg()->setChecked(false);
  EXPECT_TRUE(window->chWhole()->isEnabled());

  window->rgOrigin()->SetItemIndex(0);
  // Scope 1 forces the origin from 0 to 1 and locks it there until the scope goes back to 0.
  window->rgScope()->SetItemIndex(1);
  EXPECT_EQ(window->rgOrigin()->ItemIndex(), 1);
  EXPECT_FALSE(window->rgOrigin()->isEnabled());
  window->rgScope()->SetItemIndex(0);
  EXPECT_TRUE(window->rgOrigin()->isEnabled());

  // The case option also sets how the combo box compares its entries, which decides whether "t5"
  // and "T5" are one text or two.
  window->chCase()->setChecked(true);
  EXPECT_TRUE(window->cbFind()->CaseSensitive());
  window->Free();
}

TEST(ReplaceTextWindow, KeepsItsOwnRecordAndTemplateOption) {
  FindSearchInfo() = TSearchInfo();
  // A marker value: the replace window must leave the find record alone, which is checked after
  // the run.
  FindSearchInfo().TextToSearch = QStringLiteral("from find");
  TSearchInfo &info = ReplaceSearchInfo();
  info = TSearchInfo();
  info.TextToSearch = QStringLiteral("a");
  info.TextToReplace = QStringLiteral("b");
  info.Options = soPromptOnReplace;
  auto *window = CreateForm<TfmBaseReplaceText>();
  window->show();
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Replace Text"));
  EXPECT_EQ(window->TextToFind(), QStringLiteral("a"));
  EXPECT_EQ(window->TextToReplace(), QStringLiteral("b"));
  EXPECT_TRUE(window->chPrompt()->isChecked());
  EXPECT_EQ(window->buAll()->text(), QStringLiteral("Replace &All"));
  EXPECT_FALSE(window->cbReplaceWithTempl()->isEnabled());
  window->chReg()->setChecked(true);
  EXPECT_TRUE(window->cbReplaceWithTempl()->isEnabled());
  window->cbReplaceWithTempl()->setChecked(true);
  // Turning regular expressions off also unticks the template option, so it cannot stay set while
  // its box is disabled.
  window->chReg()->setChecked(false);
  EXPECT_FALSE(window->cbReplaceWithTempl()->isChecked());
  EXPECT_TRUE(tessaly::test::SaveScreenshots(window, QStringLiteral("ReplaceText")));

  const int result = RunModal<TfmBaseReplaceText>(window, [](TfmBaseReplaceText *w) {
    w->cbReplace()->setEditText(QStringLiteral("c"));
    // chReg goes first because the template box is enabled only while it is ticked.
    w->chReg()->setChecked(true);
    w->cbReplaceWithTempl()->setChecked(true);
    w->buAll()->click();
  });
  EXPECT_EQ(result, SearchResultAll);
  EXPECT_EQ(info.TextToReplace, QStringLiteral("c"));
  // soPromptOnReplace comes from the loaded record; the handler adds the other two.
  EXPECT_EQ(info.Options, TSearchOptions(soPromptOnReplace | soRegExpr | soReplaceWithTemplate));
  EXPECT_EQ(FindSearchInfo().TextToSearch, QStringLiteral("from find"));
  window->Free();
}

// The parts of the window that Tab reaches from the text to find in turn,
// until it comes back to it, each named once.
QStringList TabWalk(TfmBaseFindText *w, const QList<QWidget *> &parts) {
  QStringList walk;
  w->cbFind()->setFocus(Qt::TabFocusReason);
  // The limit ends the walk if the focus never returns to the first part.
  for (int i = 0; i < 40; ++i) {
    QWidget *focus = QApplication::focusWidget();
    QString name = QStringLiteral("?");
    // The focus may sit on an inner widget, such as the line edit of a combo box, so a part also
    // counts when it contains the focus. A widget outside the parts shows up as "?" and fails the
    // comparison.
    for (QWidget *part : parts)
      if (focus && (focus == part || part->isAncestorOf(focus)))
        name = part->objectName();
    if (i > 0 && name == parts.first()->objectName())
      break;
    // Several stops inside one part, such as the buttons of a group, are recorded once.
    if (walk.isEmpty() || walk.last() != name)
      walk << name;
    QTest::keyClick(focus ? focus : w, Qt::Key_Tab);
  }
  return walk;
}

// Tab walks both windows from top to bottom and left to right, then the
// buttons; Escape closes them as Cancel.
TEST(FindTextWindow, TabWalksTheWindowInReadingOrderAndEscapeCancels) {
  FindSearchInfo() = TSearchInfo();
  ReplaceSearchInfo() = TSearchInfo();
  // The text must not be empty: that would disable the accepting buttons, and Tab skips disabled
  // widgets.
  FindSearchInfo().TextToSearch = ReplaceSearchInfo().TextToSearch = QStringLiteral("a");
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "replace" : "find");
    TfmBaseFindText *window =
        replace ? CreateForm<TfmBaseReplaceText>() : CreateForm<TfmBaseFindText>();
    window->show();
    QStringList walked, expected;
    const int result = RunModal<TfmBaseFindText>(window, [&](TfmBaseFindText *w) {
      w->activateWindow();
      // Focus and key events are reliable only once the window is active.
      ASSERT_TRUE(QTest::qWaitForWindowActive(w));
      auto *r = qobject_cast<TfmBaseReplaceText *>(w);
      QList<QWidget *> parts = {w->cbFind()};
      if (r)
        parts << r->cbReplace() << w->chCase() << w->chWhole() << w->chReg() << r->chPrompt()
              << w->rgScope() << w->rgOrigin() << w->rgDirection() << w->chDropMarkers();
      else
        parts << w->chDropMarkers() << w->chCase() << w->chWhole() << w->chReg()
              << w->rgDirection() << w->rgOrigin() << w->rgScope();
      parts << w->buNext() << w->buAll() << w->buCancel() << w->buHelp()
            << w->findChild<QTabBar *>();
      // The same list names the widgets during the walk and gives the expected order, so its
      // sequence matters.
      for (QWidget *part : parts)
        expected << part->objectName();
      walked = TabWalk(w, parts);
      // The key goes to whichever widget holds the focus, so Escape must work from inside a
      // control too.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(walked.join(' ').toStdString(), expected.join(' ').toStdString());
    EXPECT_EQ(result, mrCancel);
    window->Free();
  }
}

// Ten texts go in and the newest stands first, so t10 to t3 remain and t1 and t2 drop out.
TEST(MRUComboBox, KeepsTheNewestEightTexts) {
  TMRUComboBox box;
  for (int i = 1; i <= 10; ++i)
    box.AddMRU(QStringLiteral("t%1").arg(i));
  EXPECT_EQ(box.Entries().size(), TMRUComboBox::MaxEntries);
  EXPECT_EQ(box.Entries().first(), QStringLiteral("t10"));
  EXPECT_EQ(box.Entries().last(), QStringLiteral("t3"));
  // Case is ignored by default: "T5" replaces "t5" and moves to the front instead of becoming a
  // second entry.
  box.AddMRU(QStringLiteral("T5"));
  EXPECT_EQ(box.Entries().first(), QStringLiteral("T5"));
  EXPECT_EQ(box.Entries().count(QStringLiteral("t5")), 0);
  box.SetCaseSensitive(true);
  // Now that case counts, "t5" is a new text and "T5" only moves down to second place.
  box.AddMRU(QStringLiteral("t5"));
  EXPECT_EQ(box.Entries().mid(0, 2), (QStringList{QStringLiteral("t5"), QStringLiteral("T5")}));
}

TEST(FindTextWindow, TheTextTypedStaysAsTypedWhenTheFocusLeavesForTheCaseOption) {
  TSearchInfo &info = FindSearchInfo();
  info = TSearchInfo();
  info.TextToSearch = QStringLiteral("Marker");
  auto *window = CreateForm<TfmBaseFindText>();
  // The history entry differs from the typed text only in case, so a completion that ignores case
  // could put "Marker" back when the focus leaves.
  window->cbFind()->AddMRU(QStringLiteral("Marker"));
  window->show();
  const int result = RunModal<TfmBaseFindText>(window, [](TfmBaseFindText *w) {
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QLineEdit *edit = w->cbFind()->lineEdit();
    edit->setFocus();
    // Selecting everything makes the typed keys replace the loaded "Marker" rather than add to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("marker"));
    // The user clicks the option: the text box loses the focus first.
    QTest::mouseClick(w->chCase(), Qt::LeftButton, {}, w->chCase()->rect().center());
    EXPECT_TRUE(w->chCase()->isChecked());
    EXPECT_EQ(edit->text(), QStringLiteral("marker"));
    QTest::mouseClick(w->buNext(), Qt::LeftButton, {}, w->buNext()->rect().center());
  });
  EXPECT_EQ(result, mrOk);
  // The record must hold the typed spelling, since the search now matches case.
  EXPECT_EQ(info.TextToSearch, QStringLiteral("marker"));
  EXPECT_TRUE(info.Has(soMatchCase));
  window->Free();
}
