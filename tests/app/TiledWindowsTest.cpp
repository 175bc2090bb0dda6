// Windows tiled from the Windows menu, many at once and so each short: the
// pages of an object editor scroll instead of laying their controls over
// one another, and get all the room back when the window is tall again.

#include "tests/app/ProgramTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"

#include "dataview/BaseDataFm.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/TableViewF.h"
#include "objecteditors/VViewF.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StatusBar.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

// Fixture whose scratch database holds four tables, a view and a procedure, one object for each of
// the six editors the test tiles.
class TiledWindows : public TProgramWithScratchTest {
protected:
  void SetUp() override {
    // The adjacent literals join into one script with nothing put between them, so each piece ends
    // with its own semicolon. t1 has to come first, because the LIKE copies, the rows and the view
    // all build on it.
    SetUpScratch("CREATE TABLE t1 (id INT PRIMARY KEY, name VARCHAR(20));"
                 "CREATE TABLE t2 LIKE t1; CREATE TABLE t3 LIKE t1; CREATE TABLE t4 LIKE t1;"
                 "INSERT INTO t1 VALUES (1, 'a'), (2, 'b'), (3, 'c');"
                 "CREATE VIEW v AS SELECT id, name FROM t1;"
                 "CREATE PROCEDURE p(IN a INT) SELECT a");
  }
};

// The item of the main window's Windows menu, pressed.
bool PressWindowsMenuItem(TfmMain *main, const QString &caption) {
  // The menu is filled by hand before the lookup, since nothing here opens it. A missing item
  // gives false, which the caller's assertion reports.
  main->BuildWindowsMenu();
  QAction *item = MenuItem(main->bsiWindows()->Menu(), caption);
  if (!item)
    return false;
  item->trigger();
  // Runs the event loop for a moment, so that the layout work set off by the item is done before
  // anything is measured.
  QTest::qWait(100);
  return true;
}

// The widget's rectangle in the coordinates of window, which must be one of its ancestors.
// Controls with different parents become comparable this way.
QRect In(QWidget *w, QWidget *window) {
  return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// The controls of the page given less height than they need, and those laid
// over another one.
QStringList Squeezed(QWidget *page) {
  QStringList found;
  QList<QWidget *> controls;
  for (QWidget *w : page->findChildren<QWidget *>()) {
    // A combo box's own editor goes with the box.
    if (!w->isVisibleTo(page) || qobject_cast<QComboBox *>(w->parentWidget()))
      continue;
    // Only these kinds are judged; a bare container or a grid may be any height without being
    // reported.
    if (qobject_cast<QLabel *>(w) || qobject_cast<QLineEdit *>(w) ||
        qobject_cast<QComboBox *>(w) || qobject_cast<QAbstractButton *>(w) ||
        qobject_cast<QTabBar *>(w) || qobject_cast<TStatusBar *>(w))
      controls << w;
  }
  // A line edit 14 high whose hint asks for 21 is reported as "14 high of 21". A widget with no
  // hint gives -1, which no height is below.
  for (QWidget *w : controls)
    if (w->height() < w->minimumSizeHint().height())
      found << QStringLiteral("%1 %2 %3 high of %4")
                   .arg(w->metaObject()->className(), w->objectName())
                   .arg(w->height())
                   .arg(w->minimumSizeHint().height());
  // Comparing the pointers takes each pair once and no control with itself. A control inside
  // another one overlaps it by nature, so such pairs are skipped. Neighbours that only touch pass:
  // 20 high at 0 covers rows 0 to 19, and the next may start at 20.
  for (QWidget *a : controls)
    for (QWidget *b : controls)
      if (a < b && !a->isAncestorOf(b) && !b->isAncestorOf(a) &&
          In(a, page).intersects(In(b, page)))
        found << QStringLiteral("%1 over %2").arg(a->objectName(), b->objectName());
  return found;
}

// A scroll area holds its widget inside a viewport, so the area is the page's grandparent. Null
// when the page is not in a scroll area.
QScrollArea *ScrollerOf(QWidget *page) {
  return page->parentWidget() ? qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget())
                              : nullptr;
}

} // namespace

TEST_F(TiledWindows, ShortEditorPagesScrollAndTallAgainShowWhole) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1000);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("tiled"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    for (int i = 1; i <= 4; ++i)
      ASSERT_NE(OpenTableEditor(QStringLiteral("t%1").arg(i), db), nullptr);
    ASSERT_TRUE(ShowViewEditor(QStringLiteral("v"), db));
    ASSERT_NE(ShowProcedureEditor(QStringLiteral("p"), db), nullptr);
    // value(0) gives null for an empty list, so the assertion below catches a missing window. Any
    // of the four table editors will do.
    auto *table = ShownWindows<TfmTableView>().value(0);
    ASSERT_NE(table, nullptr);
    table->cxPages()->SetActivePage(table->tsData());
    ASSERT_TRUE(WaitUntil([table] {
      return table->DataFm() && table->DataFm()->Active() && !table->IsDataBusy();
    }));
    TBaseDataFrame *frame = table->DataFm();
    ASSERT_TRUE(ShowPrintDataTab(frame));
    ASSERT_EQ(main->findChildren<QMdiSubWindow *>().size(), 6);

    ASSERT_TRUE(PressWindowsMenuItem(main, QStringLiteral("Tile Horizontal")));
    const QList<TfmDBDependObj *> editors = {table, ShownWindows<TfmViewView>().value(0),
                                             ShownWindows<TfmProcedureView>().value(0)};
    for (TfmDBDependObj *editor : editors) {
      ASSERT_NE(editor, nullptr);
      SCOPED_TRACE(editor->windowTitle().toStdString());
      // Six windows stacked in at most 1000 pixels get about 166 each. Without this check the page
      // tests below could pass on windows that were never short.
      ASSERT_LT(editor->height(), 200);
      QWidget *page = editor->cxPages()->ActivePage();
      // Joined to one text, so that a failure names the controls at fault.
      EXPECT_EQ(Squeezed(page).join(QStringLiteral(", ")).toStdString(), "");
      QScrollArea *scroller = ScrollerOf(page);
      ASSERT_NE(scroller, nullptr);
      EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
    }
    // The Data page's tabs above its status bar, not under it.
    TStatusBar *status = frame->findChild<TStatusBar *>(QStringLiteral("stData"));
    ASSERT_NE(status, nullptr);
    // bottom() is the last row inside: tabs 20 high at 100 end at 119, above a status bar at 120.
    EXPECT_LE(In(frame->Pages()->TabBar(), frame).bottom(), In(status, frame).top());
    Shoot(table->SubWindow(), QStringLiteral("tiled-table-data"));

    // Tall again, every page shows whole.
    for (TfmDBDependObj *editor : editors) {
      editor->SubWindow()->setGeometry(0, 0, 1000, 750);
      QTest::qWait(50);
      QWidget *page = editor->cxPages()->ActivePage();
      EXPECT_EQ(Squeezed(page).join(QStringLiteral(", ")).toStdString(), "");
      EXPECT_FALSE(ScrollerOf(page)->verticalScrollBar()->isVisible());
      // Equal heights mean that the page fills the viewport, with no part cut off and no strip
      // left empty.
      EXPECT_EQ(page->height(), ScrollerOf(page)->viewport()->height());
    }
    for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
      w->SetCloseWithoutQuestions(true);
  });
}
