/*
 * Checks the editor's action objects against live widgets: captions and shortcuts, enabled state,
 * execution and printing. An action either follows the focused editor or is bound to one memo or
 * printer, and the tests cover both modes. Enabled state and synced shortcuts are read after an
 * update call, so the tests change focus, selection or binding first, then update, then check.
 * Triggering an action runs it and reports through its callbacks.
 */
#include "tests/editorcore/SharedAnalyzer.h"
#include "editor/SQLActns.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window with an editor and a grid, either of which can have the focus.
struct Window {
  // Owns the memo and the grid as their Qt parent, so the raw pointers below stay valid as long as
  // this struct and need no delete.
  QWidget window;
  TSQLUniMemo *memo;
  QTableView *grid;
  Window() {
    auto *layout = new QVBoxLayout(&window);
    memo = new TSQLUniMemo(&window);
    // Analysis runs in the calling thread, so no test has to wait for a background result.
    memo->SetThreadedAnalysis(false);
    memo->SetSyntObj(&Analyzer());
    grid = new QTableView(&window);
    layout->addWidget(memo);
    layout->addWidget(grid);
    window.resize(500, 400);
    window.show();
    // Qt gives a widget keyboard focus only in the active window; without this, hasFocus() on the
    // memo could stay false.
    QApplication::setActiveWindow(&window);
    memo->SetText(QStringLiteral("select 1;\nselect 2;\n"));
  }
  void focus(QWidget *w) {
    w->setFocus();
    QApplication::processEvents();
  }
};

} // namespace

TEST(SQLActions, TakeCaptionHintAndShortcutsFromTheCommandTable) {
  TsqlCommandAction action;
  action.SetCommand(7);
  EXPECT_EQ(action.text(), QStringLiteral("Begin of Line"));
  // The hint holds two parts split by a bar; the tool tip checked next is just the part before it.
  EXPECT_EQ(action.Hint(), QStringLiteral("Begin of Line|Move cursor to beginning of line"));
  EXPECT_EQ(action.toolTip(), QStringLiteral("Begin of Line"));
  EXPECT_EQ(action.Tag(), 7);
  ASSERT_EQ(action.shortcuts().size(), 2);
  EXPECT_EQ(action.shortcut(), QKeySequence(Qt::Key_Home));
  // One shortcut of two strokes, Ctrl+Q and then S, not two alternatives.
  EXPECT_EQ(action.shortcuts().at(1),
            QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_Q), QKeyCombination(Qt::Key_S)));
  // An unknown number is ignored and leaves the previous command, 7, in place.
  action.SetCommand(999); // no such command
  EXPECT_EQ(action.Command(), 7);
  action.SetCommand(301);
  EXPECT_EQ(action.text(), QStringLiteral("&Copy"));
  EXPECT_EQ(action.shortcuts(), (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_C),
                                                     QKeySequence(Qt::CTRL | Qt::Key_Insert)}));

  TsqlFormatSQL format;
  format.setText(QStringLiteral("Make it pretty"));
  // The caption set beforehand survives the refresh, while the shortcut is filled in.
  format.RefreshProps();
  EXPECT_EQ(format.text(), QStringLiteral("Make it pretty"));
  EXPECT_EQ(format.shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F));
  TsqlCommentLines comment; // not in the table, set all the same
  EXPECT_EQ(comment.Command(), 560);
}

TEST(SQLActions, WorkOnTheFocusedEditorAndNothingElse) {
  Window w;
  TsqlSelectAll selectAll;
  TsqlCopy copy;
  w.focus(w.grid);
  TsqlBaseAction::UpdateActions();
  EXPECT_FALSE(selectAll.isEnabled());
  w.focus(w.memo);
  ASSERT_TRUE(w.memo->hasFocus());
  TsqlBaseAction::UpdateActions();
  EXPECT_TRUE(selectAll.isEnabled());
  EXPECT_FALSE(copy.isEnabled()); // nothing selected
  int done = 0;
  selectAll.OnExecuteOK = [&](QObject *) { ++done; };
  selectAll.trigger();
  EXPECT_EQ(done, 1);
  // The text is two lines of ten characters, breaks included, so both sides are 20.
  EXPECT_EQ(w.memo->SelLength(), w.memo->TextLength());
  TsqlBaseAction::UpdateActions();
  EXPECT_TRUE(copy.isEnabled());
  w.focus(w.grid);
  TsqlBaseAction::UpdateActions();
  EXPECT_FALSE(copy.isEnabled());
}

TEST(SQLActions, BoundToAnEditorTheyRunThereAndTakeItsKeys) {
  Window w;
  TsqlCommandAction action;
  action.SetCommand(16); // end of text
  action.SetSyntMemo(w.memo);
  // The grid takes the focus to show that a bound action stays enabled and acts on its memo
  // regardless.
  w.focus(w.grid);
  action.Update();
  EXPECT_TRUE(action.isEnabled());
  action.trigger();
  EXPECT_EQ(w.memo->CaretPos(), w.memo->TextLength());

  TKeyMapping mapping;
  mapping.Reload();
  TKeyMappingScheme *scheme = mapping.NewScheme(QStringLiteral("Mine"));
  scheme->AddKeyMap(16, TextToShortKeys(QStringLiteral("F9")));
  scheme->AddKeyMap(16, TextToShortKeys(QStringLiteral("Ctrl+K, E")));
  mapping.SetCurrentScheme(scheme);
  w.memo->SetKeyMapping(&mapping);
  // With syncing on, Update() takes the shortcuts from the memo's key mapping, in the order the
  // keys were added.
  action.SetKeyMappingSync(true);
  action.Update();
  EXPECT_EQ(action.shortcuts(),
            (QList<QKeySequence>{
                QKeySequence(Qt::Key_F9),
                QKeySequence(QKeyCombination(Qt::CTRL | Qt::Key_K), QKeyCombination(Qt::Key_E))}));

  w.memo->setReadOnly(true);
  TsqlCut cut;
  cut.SetSyntMemo(w.memo);
  // With everything selected, a missing selection can't be the reason Cut is disabled; that leaves
  // the read-only state.
  w.memo->selectAll();
  cut.Update();
  EXPECT_FALSE(cut.isEnabled());
}

TEST(SQLActions, FrameActionsComeInTheFramesOrder) {
  TSQLUniMemo memo;
  QObject owner;
  const QList<TsqlBaseAction *> actions = CreateSQLEditorActions(&owner, &memo);
  ASSERT_EQ(actions.size(), 44 + 20);
  EXPECT_EQ(actions.first()->objectName(), QStringLiteral("sqlIncrementalSearch"));
  EXPECT_EQ(actions.first()->Category(), QStringLiteral("SQL Search & Replace"));
  auto *format = qobject_cast<TsqlCustomCommandAction *>(actions.at(23));
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->objectName(), QStringLiteral("sqlFormatSQL"));
  EXPECT_EQ(format->text(), QStringLiteral("Format"));
  EXPECT_EQ(format->SyntMemo(), &memo);
  // Passing a memo to the factory doesn't bind every action: the one at index 19 has none.
  EXPECT_EQ(qobject_cast<TsqlCustomCommandAction *>(actions.at(19))->SyntMemo(), nullptr);
  // The last 20 entries start at index 44, so this is index 57.
  auto *bookmark = qobject_cast<TsqlCustomCommandAction *>(actions.at(44 + 13));
  EXPECT_EQ(bookmark->objectName(), QStringLiteral("sqlBookmarkToggleAction3"));
  EXPECT_EQ(bookmark->Command(), 414);
  EXPECT_EQ(bookmark->text(), QStringLiteral("Bookmark 3"));
}

TEST(SQLActions, PrintThroughTheirPrinter) {
  Window w;
  QString text;
  for (int i = 0; i < 400; ++i)
    text += QStringLiteral("SELECT %1, 'row %1' FROM t WHERE id = %1;\n").arg(i);
  w.memo->SetText(text);
  QTemporaryDir dir;
  TSyntPrinter printer(w.memo);
  printer.Printer().setOutputFormat(QPrinter::PdfFormat);
  printer.Printer().setOutputFileName(dir.filePath(QStringLiteral("out.pdf")));
  TsqlPrintAction print;
  print.SetSyntPrinter(&printer);
  int dialogPages = 0;
  // Runs during trigger(); returning true lets printing go ahead, and the page limit read here
  // must match the final page count.
  print.OnExecDialog = [&](QPrintDialog *dialog) {
    dialogPages = dialog->maxPage();
    return true;
  };
  int done = 0;
  print.OnExecuteOK = [&](QObject *) { ++done; };
  print.Update();
  EXPECT_TRUE(print.isEnabled());
  print.trigger();
  EXPECT_GT(dialogPages, 3);
  EXPECT_EQ(printer.PageCount(), dialogPages);
  // A single trigger reports twice here, unlike Select All, which reports once.
  EXPECT_EQ(done, 2);
  EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("out.pdf"))).size(), 1000);

  // Without a printer: the focused editor, or nothing.
  TsqlPrintAction unbound;
  w.focus(w.grid);
  unbound.Update();
  EXPECT_FALSE(unbound.isEnabled());
  w.focus(w.memo);
  unbound.Update();
  EXPECT_TRUE(unbound.isEnabled());
  // The memo still has the focus, so this setting alone disables the unbound action.
  unbound.SetAllowCreate(false);
  unbound.Update();
  EXPECT_FALSE(unbound.isEnabled());
}
