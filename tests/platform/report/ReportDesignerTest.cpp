/*
 * Drives the report designer as a user or a host program would, through its commands, menus,
 * object tree and SQL editor, and checks the report behind it. Each test gives the designer a
 * report that it edits in place and that the test goes on inspecting. A newly added band or view
 * becomes the selection, so the following calls act on it without naming it. Tests that use window
 * geometry show the designer first, and the save test answers a modal message from a timer.
 */
#include "ReportTestSupport.h"

#include "platform/ui/report/ReportDesigner.h"
#include "tests/support/WindowShots.h"
#include "tests/support/FileSizeLimit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

// A query component as the program's data components are: a data set with
// an SQL text.
class TTestQuery : public TReportDataComponent {
public:
  using TReportDataComponent::TReportDataComponent;
  QString TypeName() const override { return QStringLiteral("TestQuery"); }
  // The getter and setter capture this, so the list must not be used after the component is gone.
  // The property and SetSQL work on the same FSQL, so a change by either way is seen by the other.
  TReportProperties Properties() override {
    TReportProperties list = TReportDataComponent::Properties();
    list << TReportProperty{QStringLiteral("SQL"), [this] { return FSQL; },
                            [this](const QString &v) { FSQL = v; }, QString()};
    return list;
  }
  bool HasSQL() const override { return true; }
  QString SQL() const override { return FSQL; }
  void SetSQL(const QString &Value) override { FSQL = Value; }

private:
  QString FSQL;
};

} // namespace

TEST(ReportDesigner, RestrictionsDisableTheFourCommands) {
  TReport report;
  report.AddPage();
  TReportDesigner designer;
  designer.SetReport(&report);
  for (QAction *a : {designer.aNew(), designer.aOpen(), designer.aSave(), designer.aPreview()})
    EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
  designer.SetRestrictions(drDontCreateReport | drDontLoadReport | drDontSaveReport |
                           drDontPreviewReport);
  // Save As is in this list too: it has no flag of its own here and must follow the one that
  // forbids saving.
  for (QAction *a : {designer.aNew(), designer.aOpen(), designer.aSave(), designer.aSaveAs(),
                     designer.aPreview()})
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
  // Refused even when called directly.
  EXPECT_FALSE(designer.SaveReport(false));
  designer.NewReport();
  EXPECT_EQ(report.Pages().size(), 1);
}

TEST(ReportDesigner, TheModifiedFlagFollowsEdits) {
  TReport report;
  report.AddPage();
  TReportDesigner designer;
  designer.SetReport(&report);
  int changes = 0;
  // Set after SetReport, so the count covers just the changes made from here on.
  designer.OnModifiedChange = [&] { ++changes; };
  EXPECT_FALSE(designer.Modified());
  TReportBand *band = designer.AddBand(bkMasterData);
  ASSERT_TRUE(band);
  EXPECT_TRUE(designer.Modified());
  EXPECT_EQ(band->Name(), QStringLiteral("MasterData1"));
  TReportView *memo = designer.AddView(QStringLiteral("Memo"));
  ASSERT_TRUE(memo);
  EXPECT_EQ(memo->parent(), band);
  designer.MoveSelected(10, 5);
  designer.ResizeSelected(50, 0);
  // The view was just added and is selected. Moved by 10 and 5 and widened by 50, it ends 150
  // wide, so a new memo starts at the origin with 100 by 20.
  EXPECT_EQ(memo->Bounds(), QRectF(10, 5, 150, 20));
  EXPECT_TRUE(designer.SetProperty(memo, QStringLiteral("Text"), QStringLiteral("[Line#]")));
  EXPECT_EQ(qobject_cast<TReportMemoView *>(memo)->Text(), QStringLiteral("[Line#]"));
  // A bad value is refused and changes nothing.
  EXPECT_FALSE(designer.SetProperty(memo, QStringLiteral("HAlign"), QStringLiteral("Sideways")));
  designer.SetModified(false);
  // The memo is still selected, so it goes and its band stays.
  designer.DeleteSelected();
  EXPECT_TRUE(designer.Modified());
  EXPECT_TRUE(band->Views().isEmpty());
  // The event reports a change of the flag, not each edit: AddBand sets it, SetModified(false)
  // clears it and DeleteSelected sets it again, which makes 3. The edits in between find it
  // already set.
  EXPECT_EQ(changes, 3);
}

TEST(ReportDesigner, AHostHidesFileAndExtendsEdit) {
  TReport report;
  report.AddPage();
  TReportDesigner designer;
  designer.SetReport(&report);
  bool shown = false;
  // Must be assigned before show(), since the host's menu changes are made from this event.
  designer.OnShow = [&] {
    shown = true;
    designer.FileMenu()->menuAction()->setVisible(false);
    auto *query = new QAction(QStringLiteral("Edit Query"), &designer);
    // The new action goes before the one now at index 12. If there were just 12 actions, value(12)
    // would be null and insertAction would append, which gives index 12 as well.
    designer.EditMenu()->insertAction(designer.EditMenu()->actions().value(12), query);
  };
  designer.resize(1000, 600);
  designer.show();
  QApplication::processEvents();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(designer.FileMenu()->menuAction()->isVisible());
  ASSERT_GT(designer.EditMenu()->actions().size(), 12);
  EXPECT_EQ(designer.EditMenu()->actions()[12]->text(), QStringLiteral("Edit Query"));
  designer.AddBand(bkPageHeader);
  designer.AddView(QStringLiteral("Memo"));
  designer.AddBand(bkMasterData);
  designer.AddView(QStringLiteral("Rich"));
  Shoot(&designer, QStringLiteral("ReportDesigner"));
}

// An object chosen in the object tree, with the mouse or the arrow keys,
// keeps the tree as it is: its items stay and a branch the user folded
// stays folded; an object chosen on the page opens its folded branch.
TEST(ReportDesigner, ChoosingAnObjectLeavesTheObjectTreeAsItWas) {
  TReport report;
  report.AddPage();
  TReportDesigner designer;
  designer.SetReport(&report);
  TReportBand *header = designer.AddBand(bkPageHeader);
  TReportView *title = designer.AddView(QStringLiteral("Memo"));
  TReportBand *master = designer.AddBand(bkMasterData);
  TReportView *value = designer.AddView(QStringLiteral("Memo"));
  designer.resize(1000, 600);
  designer.show();
  // The tree's item rectangles and the mouse click below need a window that is really laid out and
  // on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&designer));
  auto *tree = designer.findChild<QTreeWidget *>(QStringLiteral("tvObjects"));
  ASSERT_NE(tree, nullptr);
  // Looks the item up anew on each call by the object stored in its user data, so it would also
  // find an item of a rebuilt tree; that the items were kept is shown by the persistent index
  // instead.
  auto itemOf = [tree](QObject *object) -> QTreeWidgetItem * {
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
      if ((*it)->data(0, Qt::UserRole).value<QObject *>() == object)
        return *it;
    return nullptr;
  };
  ASSERT_NE(itemOf(header), nullptr);
  itemOf(header)->setExpanded(false);
  // Measured after the header branch is folded, since folding moves the rows below it up.
  const QPoint at = tree->visualItemRect(itemOf(master)).center();
  // A persistent index turns invalid when its row is removed, so it still being valid after the
  // choice proves that the tree was not filled again.
  const QPersistentModelIndex clicked(tree->indexAt(at));
  ASSERT_TRUE(clicked.isValid());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  EXPECT_EQ(designer.Selected(), master);
  EXPECT_TRUE(clicked.isValid());
  EXPECT_EQ(tree->currentIndex(), QModelIndex(clicked));
  // The master band's branch is open, so the next row down is its memo.
  QTest::keyClick(tree, Qt::Key_Down);
  EXPECT_EQ(designer.Selected(), value);
  EXPECT_TRUE(clicked.isValid());
  ASSERT_NE(itemOf(header), nullptr);
  EXPECT_FALSE(itemOf(header)->isExpanded());
  Shoot(&designer, QStringLiteral("ReportDesignerFoldedTree"));
  // A selection made from outside the tree has to show its item, so the folded header branch
  // opens.
  designer.Select(title);
  EXPECT_TRUE(itemOf(header)->isExpanded());
  EXPECT_EQ(tree->currentItem(), itemOf(title));
}

TEST(ReportDesigner, DataComponentsCarryTheirSql) {
  // The type name has to be registered before a component is added by it, and again stands for the
  // type when the copy is loaded from XML below.
  RegisterReportDataComponent(QStringLiteral("TestQuery"),
                              [](QObject *parent) { return new TTestQuery(parent); });
  TReport report;
  report.AddPage();
  TReportDesigner designer;
  designer.SetReport(&report);
  TReportDataComponent *query = designer.AddDataComponent(QStringLiteral("TestQuery"));
  ASSERT_TRUE(query);
  EXPECT_EQ(query->parent(), report.DataPage());
  auto *sql = designer.findChild<QPlainTextEdit *>(QStringLiteral("mmSQL"));
  ASSERT_TRUE(sql && sql->isEnabled());
  // The editor writes straight through to the selected component; no command has to confirm the
  // text.
  sql->setPlainText(QStringLiteral("SELECT * FROM t"));
  EXPECT_EQ(query->SQL(), QStringLiteral("SELECT * FROM t"));
  // The component and its SQL are kept by the template.
  TReport copy;
  copy.LoadFromXml(report.SaveToXml());
  ASSERT_TRUE(copy.DataPage());
  ASSERT_EQ(copy.DataPage()->Components().size(), 1);
  EXPECT_EQ(copy.DataPage()->Components()[0]->SQL(), QStringLiteral("SELECT * FROM t"));
}

// Save onto a disk that takes only part of the report (here a file size
// limit) says so, keeps the old file and leaves the report modified. A
// report larger than the file's buffer goes to the disk in one write,
// which answers the shorter count without an error when only part of it
// fits: the save took that for the whole report and replaced the old file
// with the cut one.
TEST(ReportDesigner, ASaveTheDiskCannotTakeWholeKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("long.fr3"));
  QByteArray old;
  {
    TReport first;
    TReportBand *band = AddBand(first.AddPage(), bkMasterData, 0, 400);
    for (int i = 0; i < 400; ++i)
      AddMemo(band, QStringLiteral("A memo with a text of its own, number %1").arg(i), 0, i, 300,
              1);
    first.SaveToFile(file);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    old = saved.readAll();
    // Guards the premise of the test: a smaller report could pass through the file's buffer and
    // miss the single large write.
    ASSERT_GT(old.size(), 32 * 1024);
  }
  TReport report;
  // Loading also tells the report where it lives: the designer is given no path, yet Save must
  // write to this file.
  report.LoadFromFile(file);
  TReportDesigner designer;
  designer.SetReport(&report);
  // Nothing was edited, so the flag is set by hand; it still being set afterwards shows that the
  // failed save did not clear it.
  designer.SetModified(true);
  QString said;
  // The error box blocks trigger() until it is closed, so a timer that fires inside the box's own
  // event loop must already be running to read the text and accept it.
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
      said = box->text();
      box->accept();
    }
  });
  answer.start(20);
  {
    // The scope holds the limit to the save alone; 4096 bytes is far below the 32 KiB the report
    // is known to exceed.
    TFileSizeLimit full(4096);
    designer.aSave()->trigger();
  }
  answer.stop();
  EXPECT_TRUE(said.startsWith(QStringLiteral("Cannot write the report file ") + file))
      << said.toStdString();
  EXPECT_TRUE(designer.Modified());
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), old);
  // Hidden files are listed as well, so a partly written temporary file left beside the report
  // would be noticed.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("long.fr3")});
}
