// The sub-item list frame over the columns of a sandbox table: reloading
// keeps or clamps the focused row, the commands follow the rows, keys and
// double clicks reach them, and a table that cannot be loaded says so.

#include "objecteditors/SubitemListFm.h"

#include "metadata/MySQLMetaObjects.h"
#include "platform/ui/TreeList.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/WindowShots.h"

#include <QKeyEvent>
#include <QLabel>
#include <QTest>

namespace {

// The columns of the table, one row each; the commands are counted.
class TColumnList : public TfrmSubitemList {
public:
  // The name column has to exist before the first fill, since the rows write their text into it
  // and GetNameCol hands it out.
  explicit TColumnList(QWidget *parent = nullptr) : TfrmSubitemList(parent) {
    FName = tlItems()->CreateColumn(QStringLiteral("Name"));
  }
  // Clears the list before anything can fail, so both early returns leave it empty instead of
  // showing the rows of the table before. With refresh set the table is read from the server
  // again; otherwise the rows come from the columns the model holds.
  void FillItems(bool refresh) override {
    tlItems()->Clear();
    auto *table = qobject_cast<TMyTable *>(FindOwnerObject());
    if (!table)
      return;
    if (refresh) {
      try {
        table->Refresh();
      } catch (...) {
        return; // the model marks the table broken
      }
    }
    for (int i = 0; i < table->Fields()->Count(); ++i)
      tlItems()->Add()->SetText(table->Fields()->Items(i)->Name());
  }
  TTreeListColumn *GetNameCol() const override { return FName; }
  int GetSubitemType() const override { return 4; }
  // The counter starts at 0 and is raised before it is converted, so the result is true and each
  // call counts as a successful add. DoEdit works the same way.
  bool DoAdd() override { return ++Adds; }
  bool DoEdit() override { return ++Edits; }
  bool DoDrop() override {
    // Notes how many rows one call covers: a single drop of two rows gives {2}, two separate drops
    // would give {1, 1}.
    Dropped << tlItems()->SelectedNodes().size();
    return true;
  }
  int Adds = 0, Edits = 0;
  QList<int> Dropped;

private:
  TTreeListColumn *FName;
};

class SubitemListTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT, b INT, c INT); CREATE TABLE u (x INT)"),
              QString());
    Db = Connected("shop", Scratch->Name());
    Db->Tables()->RefreshNames();
    Frame = CreateFrame<TColumnList>();
    Frame->resize(300, 200);
  }
  void TearDown() override {
    // The frame shows objects of the database model, so it goes before the base and the scratch
    // database do. Deleting null is harmless when SetUp stopped early.
    delete Frame;
    DBDependTest::TearDown();
    Scratch.reset();
  }
  // Sends the key straight to the list and returns when it is handled, so no focus is needed and
  // the counters can be checked on the next line.
  void Key(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(Frame->tlItems(), &press);
  }
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  TColumnList *Frame = nullptr;
};

} // namespace

TEST_F(SubitemListTest, ReloadKeepsOrClampsTheFocusedRow) {
  Frame->RefreshItems("t", Db, true);
  EXPECT_EQ(Frame->ItemCount(), 3);
  EXPECT_EQ(Frame->ItemIndex(), 0);
  Frame->SetItemIndex(2);
  Frame->RefreshItems("t", Db, false);
  EXPECT_EQ(Frame->ItemIndex(), 2);
  EXPECT_EQ(Frame->ItemName(), "c");

  // The last column goes: the new last row is focused.
  ASSERT_EQ(Scratch->Exec("ALTER TABLE t DROP COLUMN c"), QString());
  // The column was dropped past the model, so this reload has to ask the server. Row 2 no longer
  // exists in a list of two, and the focus moves to row 1.
  Frame->RefreshItems("t", Db, true);
  EXPECT_EQ(Frame->ItemIndex(), 1);
  EXPECT_EQ(Frame->ItemName(), "b");

  // Another table starts at its first row.
  Frame->RefreshItems("u", Db, true);
  EXPECT_EQ(Frame->ItemIndex(), 0);
}

TEST_F(SubitemListTest, AnEmptyListOffersNewOnly) {
  ASSERT_EQ(Scratch->Exec("CREATE VIEW v AS SELECT 1 AS one"), QString());
  Frame->RefreshItems("missing", Db, false);
  Frame->UpdateItemActions();
  EXPECT_TRUE(Frame->aNewItem()->isEnabled());
  EXPECT_FALSE(Frame->aEditItem()->isEnabled());
  EXPECT_FALSE(Frame->aDropItem()->isEnabled());
  EXPECT_FALSE(Frame->aDuplicateItem()->isEnabled());
  EXPECT_FALSE(Frame->aExportList()->isEnabled());
  // With no row to act on, Return and Delete must do nothing, while Insert still adds once.
  Key(Qt::Key_Return);
  Key(Qt::Key_Delete);
  Key(Qt::Key_Insert);
  EXPECT_EQ(Frame->Edits, 0);
  EXPECT_TRUE(Frame->Dropped.isEmpty());
  EXPECT_EQ(Frame->Adds, 1);
}

TEST_F(SubitemListTest, KeysAndDoubleClickReachTheCommands) {
  Frame->RefreshItems("t", Db, true);
  Frame->show();
  // Row 0 is focused by the load; this adds row 1 to the selection instead of replacing it, which
  // makes the two rows of the drop below.
  Frame->tlItems()->SelectNode(Frame->tlItems()->Items(1), true);
  Key(Qt::Key_Delete);
  EXPECT_EQ(Frame->Dropped, QList<int>({2})); // both rows through one drop
  Key(Qt::Key_Return);
  EXPECT_EQ(Frame->Edits, 1);

  // A double click on a row edits it, also where adding is not allowed.
  class TNoAdd : public TColumnList {
  public:
    bool IsAddEnabled() const override { return false; }
  };
  auto *noAdd = CreateFrame<TNoAdd>();
  noAdd->resize(300, 200);
  noAdd->show();
  noAdd->RefreshItems("t", Db, true);
  // The rectangle is in the viewport's coordinates, so the double click goes to the viewport. The
  // frame is sized, shown and filled first, as the row has no place before that.
  const QRect row =
      noAdd->tlItems()->visualRect(noAdd->tlItems()->Model()->IndexOf(noAdd->tlItems()->Items(0)));
  QTest::mouseDClick(noAdd->tlItems()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
  EXPECT_EQ(noAdd->Edits, 1);
  delete noAdd;
}

TEST_F(SubitemListTest, SelectObjectComparesExactly) {
  Frame->RefreshItems("t", Db, true);
  // No column is called "B", so the focus stays on the first row.
  Frame->SelectObject("B");
  EXPECT_EQ(Frame->ItemName(), "a");
  Frame->SelectObject("b");
  EXPECT_EQ(Frame->ItemName(), "b");
}

TEST_F(SubitemListTest, ABrokenTableShowsWhy) {
  Frame->RefreshItems("t", Db, true);
  ASSERT_EQ(Scratch->Exec("DROP TABLE t"), QString());
  Frame->RefreshItems("t", Db, true);
  auto *table = Db->Tables()->FindByName("t");
  ASSERT_TRUE(table);
  ASSERT_TRUE(table->Broken());
  // Asks isHidden and not isVisible, because the frame is not shown yet and a child of a hidden
  // window does not count as visible.
  EXPECT_FALSE(Frame->laRefreshError()->isHidden());
  EXPECT_EQ(Frame->laRefreshError()->text(),
            "Can't refresh object 't'.\r\n" + table->BrokenReason());
  // In bold red, which reads on the list in either skin.
  EXPECT_TRUE(Frame->laRefreshError()->font().bold());
  Frame->resize(480, 240);
  Frame->show();
  for (const char *skin : {"Dark", "Light"}) {
    SCOPED_TRACE(skin);
    TSkinController::Instance()->SetSkinName(QLatin1String(skin));
    Process();
    QWidget *list = Frame->tlItems()->viewport();
    const QImage picture = list->grab().toImage();
    EXPECT_GE(tessaly::test::InkContrast(picture, Frame->laRefreshError()->geometry()), 4.5);
    const QColor ink = Frame->laRefreshError()->palette().color(QPalette::WindowText);
    // Red has to be more than twice the stronger of the other two: (200, 60, 40) passes as 200 >
    // 120, (200, 110, 40) does not as 200 < 220.
    EXPECT_GT(ink.red(), 2 * std::max(ink.green(), ink.blue()));
    Shoot(Frame, "subitem-list-broken");
  }
}
