// The plain-text editor frame: its status panels, updates, commands and
// their availability, the context menu's keys, incremental search, printing
// and status bars shared by two frames.

#include "frames/MemoEditFm.h"

#include "appcore/MyAppSettings.h"
#include "editor/SQLUniMemo.h"
#include "editorcore/EditorOptions.h"
#include "platform/ui/StatusBar.h"
#include "shell/ActionList.h"

#include "tests/support/Screenshots.h"

#include <QFile>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A shown frame under settings of the test's own.
class MemoEditFrame : public ::testing::Test {
protected:
  // The settings are registered before the frame is created, since a new frame reads them: the
  // word-wrap test relies on that.
  void SetUp() override {
    Settings = std::make_unique<TMyAppSettings>();
    SetAppSettings(Settings.get());
    Window = std::make_unique<QWidget>();
    Layout = new QVBoxLayout(Window.get());
    Frame = CreateFrame<TMemoEditFrame>();
    Layout->addWidget(Frame);
    // Counts the frame's change reports; the tests compare this count to tell the user's edits
    // from the program's.
    Frame->OnChange = [this](QObject *) { ++Changes; };
    Window->resize(600, 300);
    Window->show();
    // A window that is never exposed stops the test here, before any key is sent. The focus set
    // afterwards needs the event loop to run once to take effect.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
    Frame->Memo()->setFocus();
    QCoreApplication::processEvents();
  }
  // Destroying the window also destroys the frame in its layout, while the settings are still
  // registered. The settings object itself goes later, with the fixture.
  void TearDown() override {
    Window.reset();
    SetAppSettings(nullptr);
  }
  // Reads the bar the frame currently uses, which after SetStatus may be a shared one. In these
  // tests panel 1 holds the caret or the search text, 2 the modified mark and 3 the input mode.
  QString Panel(int Index) const { return Frame->Status()->PanelText(Index); }

  std::unique_ptr<TMyAppSettings> Settings;
  std::unique_ptr<QWidget> Window;
  QVBoxLayout *Layout = nullptr;
  // Belongs to Window once the layout has taken it, so no test deletes it.
  TMemoEditFrame *Frame = nullptr;
  int Changes = 0;
};

TEST_F(MemoEditFrame, TypingShowsModifiedBesideTheCaret) {
  EXPECT_EQ(Panel(1), QStringLiteral("    1:    1"));
  EXPECT_EQ(Panel(2), QString());
  EXPECT_EQ(Panel(3), QStringLiteral("Insert"));
  QTest::keyClicks(Frame->Memo(), QStringLiteral("ab"));
  EXPECT_TRUE(Frame->Modified());
  EXPECT_EQ(Panel(2), QStringLiteral("Modified"));
  // the editor tells its caret moves when it updates
  EXPECT_TRUE(QTest::qWaitFor([this] { return Panel(1) == QStringLiteral("    3:    1"); }, 5000))
      << Panel(1).toStdString();
  // One report for each of the two keys.
  EXPECT_EQ(Changes, 2);
  // the same value again changes nothing; false empties the panel
  Frame->SetModified(true);
  EXPECT_EQ(Panel(2), QStringLiteral("Modified"));
  Frame->SetModified(false);
  EXPECT_EQ(Panel(2), QString());
  EXPECT_EQ(Panel(1), QStringLiteral("    3:    1"));
  // a text put in by the program is no change of the user's
  Frame->SetText(QStringLiteral("new\ntext"));
  EXPECT_FALSE(Frame->Modified());
  EXPECT_EQ(Changes, 2);
  // The command changes the mode in the settings as well as in the panel.
  Frame->Memo()->ExecCommand(373);
  EXPECT_EQ(Panel(3), QStringLiteral("Overwrite"));
  EXPECT_TRUE(Settings->Editor2()->General()->ReplaceMode());
  // Read Only takes the place of Overwrite in the panel, although the replace mode was just
  // switched on.
  Frame->SetReadOnly(true);
  EXPECT_EQ(Panel(3), QStringLiteral("Read Only"));
  EXPECT_TRUE(tessaly::test::SaveScreenshots(Window.get(), QStringLiteral("MemoEditFrame")));
}

TEST_F(MemoEditFrame, NestedUpdatesReattachTheChangeHandlerAtTheOutermostEnd) {
  Frame->EndUpdate(); // at 0: nothing, the counter stays at 0
  Frame->BeginUpdate();
  Frame->BeginUpdate();
  // "a" goes in at depth 2 and "b" at depth 1, both with the handler detached. Only "c", at depth
  // 0, is counted, and the two earlier edits are not reported afterwards, so Changes is 1 while
  // the text is "abc".
  Frame->Memo()->InsertText(QStringLiteral("a"));
  Frame->EndUpdate();
  Frame->Memo()->InsertText(QStringLiteral("b"));
  EXPECT_EQ(Changes, 0);
  EXPECT_FALSE(Frame->Modified());
  Frame->EndUpdate();
  Frame->Memo()->InsertText(QStringLiteral("c"));
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Frame->Modified());
  EXPECT_EQ(Frame->Text(), QStringLiteral("abc"));
}

TEST_F(MemoEditFrame, CommandsAreAvailableAsTheTextAllows) {
  struct Case {
    const char *Text;
    bool Print;
  };
  // Blank text, whether empty or only spaces, tabs and line breaks, cannot be printed; a single
  // visible character on any line is enough.
  for (const Case &c : {Case{"", false}, Case{"  \n\t\n  ", false}, Case{"\n  x", true}}) {
    Frame->SetText(QLatin1String(c.Text));
    EXPECT_EQ(Frame->Memo()->IsCommandEnabled(630), c.Print) << c.Text;
  }
  Frame->SetText(QStringLiteral("some text"));
  EXPECT_FALSE(Frame->Memo()->IsCommandEnabled(301)) << "copy needs a selection";
  Frame->Memo()->selectAll();
  EXPECT_TRUE(Frame->Memo()->IsCommandEnabled(301));
  EXPECT_TRUE(Frame->Memo()->IsCommandEnabled(302));
  EXPECT_FALSE(Frame->Memo()->IsCommandEnabled(1013)) << "no search made yet";
  Frame->SetReadOnly(true);
  EXPECT_FALSE(Frame->Memo()->IsCommandEnabled(302));
  EXPECT_FALSE(Frame->Memo()->IsCommandEnabled(1014));
  // Emitting the signal by hand runs the frame's menu preparation without opening a popup.
  // Read-only hides the actions that would change the text, whereas Search Again stays in the menu
  // and is merely disabled.
  Q_EMIT Frame->PopupMenu()->aboutToShow();
  for (const char *name : {"sqlCut", "sqlPaste", "sqlLoadFromFile", "sqlReplace"})
    EXPECT_FALSE(Frame->Action(QLatin1String(name))->isVisible()) << name;
  EXPECT_TRUE(Frame->Action(QStringLiteral("sqlCopy"))->isVisible());
  EXPECT_FALSE(Frame->Action(QStringLiteral("sqlSearchNext"))->isEnabled());
  Q_EMIT Frame->PopupMenu()->aboutToHide();
}

TEST_F(MemoEditFrame, TheMenuHasItsKeysOnlyWhileItIsOpen) {
  QStringList items;
  // Separators become "-" and the mnemonic ampersands are dropped, so the order and grouping can
  // be compared as one string.
  for (QAction *a : Frame->PopupMenu()->actions())
    items << (a->isSeparator() ? QStringLiteral("-") : a->text().remove(u'&'));
  EXPECT_EQ(items.join(u'|'),
            QStringLiteral("Undo|Redo|-|Cut|Copy|Paste|Select All|-|Drop Marker|Collect "
                           "Marker|Swap Marker|-|Find...|Replace...|Search Again|Incremental "
                           "Search|-|Print|-|Word Wrap"));
  QAction *find = Frame->Action(QStringLiteral("sqlSearch"));
  EXPECT_TRUE(find->shortcut().isEmpty());
  Q_EMIT Frame->PopupMenu()->aboutToShow();
  EXPECT_EQ(find->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
  EXPECT_FALSE(Frame->Action(QStringLiteral("sqlUndo"))->shortcut().isEmpty());
  Q_EMIT Frame->PopupMenu()->aboutToHide();
  // Goes through the whole action list of the frame and looks at all shortcuts of an action, so a
  // leftover secondary key would fail too.
  for (QAction *a : Frame->FrameActions()->Actions())
    EXPECT_TRUE(a->shortcuts().isEmpty()) << a->objectName().toStdString();
  EXPECT_TRUE(Frame->Action(QStringLiteral("sqlWordWrap"))->isCheckable());
}

TEST_F(MemoEditFrame, IncrementalSearchShowsWhatIsTypedAndTheCaretAfterwards) {
  Frame->SetText(QStringLiteral("alpha\nbeta gamma\n"));
  Frame->Memo()->ExecCommand(550);
  EXPECT_TRUE(Frame->IncrementalSearchActive());
  QTest::keyClicks(Frame->Memo(), QStringLiteral("gam"));
  EXPECT_EQ(Panel(1), QStringLiteral("Search: gam"));
  EXPECT_EQ(Frame->Memo()->SelText(), QStringLiteral("gam"));
  EXPECT_EQ(Frame->Text(), QStringLiteral("alpha\nbeta gamma\n")) << "the keys typed no text";
  // The caret report comes late, through the event loop. A caret move caused by the search itself
  // must not end the search.
  QTest::qWait(50); // the editor reports the caret at the match: the search goes on
  EXPECT_TRUE(Frame->IncrementalSearchActive());
  QTest::keyClick(Frame->Memo(), Qt::Key_Escape);
  EXPECT_FALSE(Frame->IncrementalSearchActive());
  EXPECT_EQ(Panel(1), QStringLiteral("Line:   2   Col:   9"));
}

TEST_F(MemoEditFrame, PrintsTheTextOnThePaperOfTheReportSettings) {
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("memo.pdf"));
  Settings->Reports()->SetPaperSize(1);
  Frame->SetText(QStringLiteral("printed line\nsecond line"));
  // Starts as a size other than the expected one, so the check for Letter fails if the dialog hook
  // is never called.
  QPageSize::PageSizeId paper = QPageSize::A4;
  // Stands in for the modal dialog: it notes the page size the frame has preset, sends the output
  // to a file and returns true as if the user had accepted.
  Frame->OnExecPrintDialog = [&](QPrintDialog *Dialog) {
    paper = Dialog->printer()->pageLayout().pageSize().id();
    Dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    Dialog->printer()->setOutputFileName(pdf);
    return true;
  };
  Frame->Memo()->ExecCommand(630);
  EXPECT_EQ(paper, QPageSize::Letter);
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5) == "%PDF-");
  // a cancelled dialog prints nothing
  QFile::remove(pdf);
  Frame->OnExecPrintDialog = [](QPrintDialog *) { return false; };
  Frame->Memo()->ExecCommand(630);
  EXPECT_FALSE(QFile::exists(pdf));
  // the owner may take the command over
  int taken = 0;
  Frame->OnExtraCommand = [&](QObject *, int Command, void *, bool &Handled) {
    taken = Command;
    Handled = true;
  };
  Frame->Memo()->ExecCommand(630);
  EXPECT_EQ(taken, 630);
}

TEST_F(MemoEditFrame, TwoFramesShareOneStatusBar) {
  TStatusBar *shared = new TStatusBar(Window.get());
  // Six panels, because the test writes to indexes 4 and 5.
  shared->SetPanelCount(6);
  Layout->addWidget(shared);
  auto *second = CreateFrame<TMemoEditFrame>();
  Layout->addWidget(second);
  second->SetText(QStringLiteral("line one\nline two"));
  Frame->SetStatus(shared);
  second->SetStatus(shared);
  EXPECT_FALSE(Frame->StatusBar()->isVisibleTo(Window.get()));
  EXPECT_FALSE(second->StatusBar()->isVisibleTo(Window.get()));
  // the bar serves the editor that takes the focus
  second->Memo()->setFocus();
  QCoreApplication::processEvents();
  Frame->Memo()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(shared->Owner(), Frame->Memo());
  QTest::keyClicks(Frame->Memo(), QStringLiteral("xyz"));
  EXPECT_TRUE(QTest::qWaitFor(
      [shared] { return shared->PanelText(1) == QStringLiteral("    4:    1"); }, 5000));
  // Texts left by the previous owner must be gone once the other editor takes the bar.
  shared->SetPanelText(4, QStringLiteral("left over"));
  shared->SetPanelText(5, QStringLiteral("left over"));
  // SetCaretXY counts from 0 and the panel from 1, so (4, 1) shows as 5 and 2. Caret and mode are
  // set while the other editor owns the bar, so the bar must pick up both when the focus arrives.
  second->Memo()->SetCaretXY(4, 1);
  second->Memo()->ExecCommand(372);
  second->Memo()->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(shared->Owner(), second->Memo());
  EXPECT_EQ(shared->PanelText(1), QStringLiteral("    5:    2"));
  EXPECT_EQ(shared->PanelText(3), QStringLiteral("Overwrite"));
  EXPECT_EQ(shared->PanelText(4), QString());
  EXPECT_EQ(shared->PanelText(5), QString());
  // giving the bar back shows the own one again
  second->SetStatus(nullptr);
  EXPECT_TRUE(second->StatusBar()->isVisibleTo(Window.get()));
}

TEST_F(MemoEditFrame, KeepsTheWordWrapChoiceInTheDataViewSettings) {
  Settings->Environment()->DataView()->SetBlobMemoWordWrap(true);
  auto *frame = CreateFrame<TMemoEditFrame>();
  EXPECT_TRUE(frame->WordWrap());
  frame->Action(QStringLiteral("sqlWordWrap"))->trigger();
  EXPECT_FALSE(frame->WordWrap());
  // This frame was never put into a layout, so the test deletes it. The setting is read only after
  // the frame is gone.
  delete frame;
  EXPECT_FALSE(Settings->Environment()->DataView()->BlobMemoWordWrap());
}

} // namespace
