// The SQL assistant panel under the explorer's tree in the running program:
// the main window's View menu and the explorer's own ways of showing and
// hiding it.

#include "tests/app/ProgramTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"

#include "editor/SQLUniMemo.h"
#include "explorer/BaseDBExplorerF.h"
#include "frames/EditFm.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/Splitter.h"
#include "shell/ActionList.h"
#include "sqlwindows/BaseSQLEditorF.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

class AssistantPanel : public TProgramWithScratchTest {
protected:
  void SetUp() override {
    SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY); CREATE TABLE Abc (id INT); "
                 "CREATE TABLE abc (x INT, y INT); CREATE TABLE `it's` (id INT); "
                 "CREATE TABLE `a``b` (id INT); CREATE TABLE `back\\slash` (id INT)");
  }
};

// The item of the main window's menu bar menu, by the captions of the path.
QAction *MainMenuItem(QWidget *main, const QStringList &path, QString *why) {
  for (QMenuBar *bar : main->findChildren<QMenuBar *>())
    for (QAction *top : bar->actions())
      if (top->menu() && ReadCaption(top) == path.first()) {
        Q_EMIT top->menu()->aboutToShow();
        return FollowMenu(top->menu(), path.mid(1), why);
      }
  *why = QStringLiteral("no menu \"%1\"").arg(path.first());
  return nullptr;
}

} // namespace

// However the panel was closed or opened, "SQL Assistant" of the View menu
// is checked just while it shows, and one click of it shows or hides it.
// Closed with the splitter's button, the item stayed checked and its next
// click did nothing.
TEST_F(AssistantPanel, TheViewMenusCheckFollowsThePanelHoweverItWasClosed) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("panel"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();
    TSplitter *splitter = explorer->spBottom();
    ASSERT_TRUE(splitter->IsOpened());
    QString why;
    QAction *view = MainMenuItem(main, {"View", "SQL Assistant"}, &why);
    ASSERT_NE(view, nullptr) << why.toStdString();
    ASSERT_TRUE(view->isChecked());

    enum TWay { wSplitterButton, wExplorerToggle, wViewMenu };
    const struct {
      const char *Name;
      TWay Way;
    } ways[] = {{"the splitter's button", wSplitterButton},
                {"the explorer's toggle", wExplorerToggle},
                {"the View menu", wViewMenu}};
    for (const auto &way : ways) {
      SCOPED_TRACE(way.Name);
      for (const bool open : {false, true}) {
        switch (way.Way) {
        case wSplitterButton:
          QTest::mouseClick(splitter, Qt::LeftButton, {}, splitter->rect().center());
          break;
        case wExplorerToggle:
          explorer->ActionList()->ActionByName(QStringLiteral("aToggleSQLA"))->trigger();
          break;
        case wViewMenu:
          view->trigger();
          break;
        }
        QCoreApplication::processEvents();
        ASSERT_EQ(splitter->IsOpened(), open);
        EXPECT_EQ(view->isChecked(), open);
        EXPECT_EQ(explorer->ActionList()->ActionByName(QStringLiteral("aToggleSQLA"))->isChecked(),
                  open);
        if (way.Way == wSplitterButton && !open)
          Shoot(main, QStringLiteral("assistant-closed-by-splitter"));
      }
    }

    // Closed with the splitter's button, one click of the View menu's item
    // shows the panel again.
    QTest::mouseClick(splitter, Qt::LeftButton, {}, splitter->rect().center());
    QCoreApplication::processEvents();
    ASSERT_FALSE(splitter->IsOpened());
    view->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(splitter->IsOpened());
    EXPECT_TRUE(explorer->tlAssistant()->isVisible());
  });
}

// Ctrl+Alt+Enter in the SQL editor ("Select table in SQL Assistant") focuses
// the table under the caret in the explorer, whose panel then shows its
// fields: the name as it stands between its quotes, and of two names that
// differ only in letter case the one written. The key did nothing.
TEST_F(AssistantPanel, CtrlAltEnterInTheEditorShowsTheTableUnderTheCaretInThePanel) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("keys"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();
    QAction *open = main->alMain()->ActionByName(QStringLiteral("aSQLEditor"));
    ASSERT_NE(open, nullptr);
    main->UpdateActions();
    open->trigger();
    QCoreApplication::processEvents();
    auto *sql = ShownWindows<TfmBaseSQLEditor>().value(0);
    ASSERT_NE(sql, nullptr);
    TSQLUniMemo *memo = sql->findChild<TEditFrame *>()->smmEdit();
    const struct {
      const char *Written;
      const char *Table;
      const char *Fields;
    } cases[] = {{"abc", "abc", "x,y"},
                 {"Abc", "Abc", "id"},
                 {"`it's`", "it's", "id"},
                 {"`a``b`", "a`b", "id"},
                 {"`back\\slash`", "back\\slash", "id"},
                 {"t", "t", "id"}};
    for (const auto &c : cases) {
      SCOPED_TRACE(c.Written);
      const QString text = QStringLiteral("select * from ") + QString::fromUtf8(c.Written);
      memo->SetText(text);
      ASSERT_TRUE(FocusIn(main, memo));
      memo->SetCaretPos(int(text.size()) - 1);
      // as a user sees the word read once the editor has read the new text
      ASSERT_TRUE(
          WaitUntil([&] { return memo->CurrentWord() == QString::fromUtf8(c.Written); }, 5000))
          << memo->CurrentWord().toStdString();
      QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier);
      const auto focused = [explorer] {
        TTreeListNode *node = explorer->MainTree()->FocusedNode();
        return node ? node->Text().toStdString() : std::string("no node");
      };
      EXPECT_TRUE(WaitUntil([&] { return focused() == c.Table; }, 5000)) << focused();
      EXPECT_EQ(memo->text(), text);
      const QString tail = QLatin1Char('\\') + QString::fromUtf8(c.Table);
      EXPECT_TRUE(WaitUntil(
          [&] {
            QStringList rows;
            TTreeListNode *root = explorer->tlAssistant()->Root();
            for (int i = 0; i < root->Count(); ++i)
              rows << root->Items(i)->Text();
            return explorer->paObjects()->toolTip().endsWith(tail) &&
                   rows.join(',') == QLatin1String(c.Fields);
          },
          5000))
          << explorer->paObjects()->toolTip().toStdString();
    }
    Shoot(main, QStringLiteral("assistant-table-from-editor"));
  });
}

// The explorer's "View Tool Bar" and the main window's Toolbars > DB
// Explorer button (offered in the floating window style; the window style
// here hides it) show and hide the same bar, and each shows the bar's
// state: the button stayed down when the explorer hid its bar, and the
// explorer's check stayed on when the button hid it.
TEST_F(AssistantPanel, TheExplorersToolBarAndTheMainWindowsButtonGoTogether) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    QAction *button = main->MainCommand(QStringLiteral("bbInspectorTB"));
    ASSERT_NE(button, nullptr);
    QAction *toggle = explorer->ActionList()->ActionByName(QStringLiteral("aToggleToolbar"));
    ASSERT_NE(toggle, nullptr);
    ASSERT_TRUE(explorer->ToolBar()->Visible());
    ASSERT_TRUE(button->isChecked());
    for (const bool shown : {false, true}) {
      toggle->trigger();
      QCoreApplication::processEvents();
      EXPECT_EQ(explorer->ToolBar()->Visible(), shown);
      EXPECT_EQ(button->isChecked(), shown);
    }
    for (const bool shown : {false, true}) {
      button->trigger();
      QCoreApplication::processEvents();
      EXPECT_EQ(explorer->ToolBar()->Visible(), shown);
      EXPECT_EQ(button->isChecked(), shown);
      EXPECT_EQ(toggle->isChecked(), shown);
    }
  });
}
