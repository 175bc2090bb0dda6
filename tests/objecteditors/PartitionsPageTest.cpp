// The Partitions page: the scheme of a new table designed on the page and
// written as the model's definition (which the server takes), and the
// partitions of existing RANGE and HASH tables added, edited, dropped and
// coalesced one commit each.

#include "objecteditors/AddPartF.h"
#include "objecteditors/PartitionsFm.h"

#include "foundation/forms/krDialogs.h"
#include "metadata/MyDefinitionBuilder.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include "tests/objecteditors/TablePartsTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

// Drives the partitions frame through its controls and actions in two modes. For a new table the
// scheme lives on the page until SaveToTable puts it into the model, from which the SQL text is
// built. After EditPartitions the page shows an existing table, and each add, edit, drop or
// coalesce changes the server at once. A dialog opened by an action is handled by the OnDialog
// callback, which therefore has to be set before the action. Results are checked in the tree, in
// the statements gathered in Ddl->Shown and by asking the server.
TEST(PartitionTypeTexts, RoundTripAndSubPartitionNames) {
  // The cast relies on the partition types being numbered from 0 to mptKey without gaps.
  for (int i = 0; i <= int(mptKey); ++i)
    EXPECT_EQ(PartitionTypeOfText(PartitionTypeText(TMyPartitionType(i))), TMyPartitionType(i));
  // A text that names no known type gives mptNoPartition.
  EXPECT_EQ(PartitionTypeOfText("Columns"), mptNoPartition);
  EXPECT_EQ(DesignSubPartitionName("p0", 1), "sp01");
}

namespace {

class PartitionsPageTest : public TablePartsTest {
protected:
  // The tests depend on these rows and bounds: id 1 falls into p0 and id 15 into p1, so dropping
  // p0 must leave 15 alone. The sub-partitions of "sub" are not named here, which leaves their
  // names to the server.
  QString Fixture() const override {
    return "CREATE TABLE r (id INT) PARTITION BY RANGE (id) (PARTITION p0 VALUES LESS THAN "
           "(10), PARTITION p1 VALUES LESS THAN (20));"
           "CREATE TABLE h (id INT) PARTITION BY HASH (id) PARTITIONS 4;"
           "CREATE TABLE sub (id INT) PARTITION BY RANGE (id) SUBPARTITION BY HASH (id) "
           "SUBPARTITIONS 2 (PARTITION first_quarter VALUES LESS THAN (10), PARTITION "
           "rest_of_the_year VALUES LESS THAN MAXVALUE);"
           "INSERT INTO r VALUES (1), (15)";
  }
  // A fatal failure in the base only returns from the base's SetUp, so it has to be asked for here
  // before a frame is built on it.
  void SetUp() override {
    TablePartsTest::SetUp();
    if (HasFatalFailure())
      return;
    Frame = CreateFrame<TPartitionsFrame>();
    Frame->resize(600, 400);
  }
  // The frame goes before the base takes down what it works with. After an early return from SetUp
  // it is still null, and deleting null does nothing.
  void TearDown() override {
    delete Frame;
    TablePartsTest::TearDown();
  }
  // The next partition dialog takes these texts and OK.
  void Answer(const QString &name, const QString &value, const QString &comment) {
    // The texts are captured by copy because the callback runs later, when a dialog opens and
    // Answer has long returned.
    OnDialog = [=, this](QDialog *d) {
      auto *dialog = qobject_cast<TfmAddPart *>(d);
      ASSERT_TRUE(dialog);
      Seen << dialog->windowTitle();
      // A null string keeps what the dialog proposes, whereas an empty one would overwrite it.
      if (!name.isNull())
        dialog->edPartitionName()->setText(name);
      if (!value.isNull())
        dialog->SetValue(value);
      dialog->meComment()->setPlainText(comment);
      dialog->done(mrOk);
    };
  }
  QStringList Children(int row) {
    QStringList names;
    TTreeListNode *node = Frame->tlItems()->Items(row);
    for (int i = 0; i < node->Count(); ++i)
      names << node->Items(i)->Text();
    return names;
  }
  QStringList ServerPartitions(const QString &table) {
    // The server lists one row for each sub-partition, so a sub-partitioned table would repeat its
    // partition names here.
    return Client("SELECT PARTITION_NAME FROM information_schema.PARTITIONS WHERE TABLE_SCHEMA "
                  "= DATABASE() AND TABLE_NAME = '" +
                  table + "' ORDER BY PARTITION_ORDINAL_POSITION")
        .split('\n');
  }
  TPartitionsFrame *Frame = nullptr;
  QStringList Seen;
};

} // namespace

TEST_F(PartitionsPageTest, ARangeSchemeWithSubPartitionsIsDesignedAndTaken) {
  EXPECT_FALSE(Frame->IsAddEnabled());
  // The combo box lists the types in the order of the enum, so the enum value serves as the index.
  Frame->cbPartitionType()->setCurrentIndex(mptRange);
  EXPECT_TRUE(Frame->paSubpartitioning()->isEnabled());
  EXPECT_TRUE(Frame->IsAddEnabled());
  Frame->edExpression()->setText("id");
  Answer("p0", "10", "low");
  ASSERT_TRUE(Frame->DoAdd());
  Frame->cbSubpartitionType()->setCurrentText("Hash");
  Frame->edSubPartExpression()->setText("id");
  // Each call adds one sub-partition to the partitions already there, named "s", the partition's
  // name and a running number: sp00, then sp01.
  Frame->AddSub();
  Frame->AddSub();
  EXPECT_EQ(Children(0), QStringList({"sp00", "sp01"}));
  // a partition added afterwards gets as many
  Answer("p1", "MAXVALUE", "high");
  ASSERT_TRUE(Frame->DoAdd());
  EXPECT_EQ(Children(1), QStringList({"sp10", "sp11"}));
  // The count is per partition: 2, not the 4 of the whole table.
  EXPECT_EQ(Frame->SubPartsCount(), 2);

  TMyTable *table = Db->Tables()->Add();
  table->SetName("ranged");
  Frame->SaveToTable(table);
  const QString text = TMyDefinitionBuilder::GetPartitionsDefinition(*table, emBackslashEscapes);
  EXPECT_EQ(text, "PARTITION BY RANGE(id)\n"
                  "SUBPARTITION BY HASH(id)(\n"
                  "  PARTITION p0 VALUES LESS THAN (10) COMMENT 'low'\n"
                  "  (\n"
                  "    SUBPARTITION sp00,\n"
                  "    SUBPARTITION sp01\n"
                  "  ),\n"
                  "  PARTITION p1 VALUES LESS THAN (MAXVALUE) COMMENT 'high'\n"
                  "  (\n"
                  "    SUBPARTITION sp10,\n"
                  "    SUBPARTITION sp11\n"
                  "  )\n"
                  ")");
  ASSERT_EQ(Scratch->Exec("CREATE TABLE ranged (id INT) " + text), QString());
  // Two partitions of two sub-partitions each make 4 rows.
  EXPECT_EQ(Client("SELECT COUNT(*) FROM information_schema.PARTITIONS WHERE TABLE_SCHEMA = "
                   "DATABASE() AND TABLE_NAME = 'ranged'"),
            "4");
  delete table;

  // no sub-partition kind: the sub-partitions go; another kind: everything goes
  Frame->cbSubpartitionType()->setCurrentText("No partition");
  EXPECT_TRUE(Children(0).isEmpty());
  EXPECT_EQ(Frame->SubPartsCount(), 0);
  // MySQL allows sub-partitions only under RANGE and LIST, and HASH has no values per partition,
  // so both the group and the value column go.
  Frame->cbPartitionType()->setCurrentIndex(mptHash);
  EXPECT_EQ(Frame->tlItems()->Count(), 0);
  EXPECT_FALSE(Frame->paSubpartitioning()->isEnabled());
  EXPECT_FALSE(Frame->tlcValue()->Visible());
}

TEST_F(PartitionsPageTest, RangeDialogNeedsItsRangeAndKeepsItWhenEdited) {
  auto *dialog = CreateForm<TfmRangeAddPart>();
  dialog->edPartitionName()->setText("p9");
  // A name alone is not enough: a RANGE partition needs its bound too.
  EXPECT_FALSE(dialog->frmOkCancel()->buOK()->isEnabled());
  dialog->edValue()->setText("30");
  EXPECT_TRUE(dialog->frmOkCancel()->buOK()->isEnabled());
  // Called after the bound was typed, to show that switching to editing neither clears nor locks
  // it.
  dialog->PrepareForEdit(true);
  EXPECT_TRUE(dialog->edValue()->isEnabled());
  EXPECT_EQ(dialog->edValue()->text(), "30");
  EXPECT_EQ(dialog->windowTitle(), "Edit partition");
  dialog->Free();
}

TEST_F(PartitionsPageTest, PartitionsOfARangeTableAreAddedEditedAndDropped) {
  Frame->EditPartitions(Table("r"));
  // The scheme of an existing table is fixed on this page; only its partitions can be changed.
  EXPECT_FALSE(Frame->gbPatrOptions()->isEnabled());
  EXPECT_FALSE(Frame->aAddSub()->isVisible());
  EXPECT_EQ(Frame->cbPartitionType()->currentIndex(), int(mptRange));
  ASSERT_EQ(Frame->tlItems()->Count(), 2);
  EXPECT_EQ(Frame->tlItems()->Items(1)->Texts(1), "20");

  // the proposed name is free in the table
  Answer(QString(), "30", "");
  // The bound 30 lies above the last one, 20, as the server demands of a partition added to a
  // RANGE table.
  ASSERT_TRUE(Frame->DoAdd());
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE r ADD PARTITION (PARTITION part1 VALUES LESS "
                                     "THAN (30));"}));
  EXPECT_EQ(ServerPartitions("r"), QStringList({"p0", "p1", "part1"}));
  ASSERT_EQ(Frame->tlItems()->Count(), 3);

  // editing keeps the range and renames
  Ddl->Shown.clear();
  // Edit and drop work on the focused row, so the focus is set before each of them.
  Frame->tlItems()->SetFocusedNode(Frame->tlItems()->Items(2));
  // Answer is not used here because the bound has to be checked as the dialog loaded it, before
  // anything is typed.
  OnDialog = [this](QDialog *d) {
    auto *dialog = qobject_cast<TfmRangeAddPart *>(d);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->edValue()->text(), "30");
    dialog->edPartitionName()->setText("p2");
    dialog->done(mrOk);
  };
  ASSERT_TRUE(Frame->DoEdit());
  EXPECT_EQ(ServerPartitions("r"), QStringList({"p0", "p1", "p2"}));

  // dropping asks, and the rows of the partition go with it
  Frame->tlItems()->SetFocusedNode(Frame->tlItems()->Items(0));
  // A refusal makes DoDrop return false and leaves p0 in place for the second try.
  Dialogs.Answers = {mrNo};
  EXPECT_FALSE(Frame->DoDrop());
  Dialogs.Answers = {mrYes};
  Ddl->Shown.clear();
  ASSERT_TRUE(Frame->DoDrop());
  EXPECT_EQ(Dialogs.Shown.last(),
            "Are you sure to drop partition 'p0'? It will cause deleting of linked data!");
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE r DROP PARTITION p0;"}));
  EXPECT_EQ(ServerPartitions("r"), QStringList({"p1", "p2"}));
  // Row 1 was stored in p0 and went with it; 15 lies in p1.
  EXPECT_EQ(Client("SELECT id FROM r"), "15");
  EXPECT_EQ(Frame->tlItems()->Count(), 2);
  Frame->show();
  Process();
  Shoot(Frame, "partitions-page");
}

// The names of partitions and of their sub-partitions, one level in, are
// shown whole: the name column had its default width and cut them off.
TEST_F(PartitionsPageTest, TheNamesOfPartitionsAndSubPartitionsAreShownWhole) {
  Frame->EditPartitions(Table("sub"));
  Frame->show();
  Process();
  TTreeList *tree = Frame->tlItems();
  ASSERT_EQ(tree->Count(), 2);
  // These names come from the server: the partition's name, "sp" and a number, unlike the names
  // designed on the page.
  ASSERT_EQ(Children(1), QStringList({"rest_of_the_yearsp0", "rest_of_the_yearsp1"}));
  const QFontMetrics metrics(tree->font());
  for (TTreeListNode *node : {tree->Items(1), tree->Items(1)->Items(1)}) {
    const QModelIndex index = tree->Model()->IndexOf(node);
    const QRect cell = tree->visualRect(index);
    // The left edge of the cell already includes the indentation, so the sub-partition needs a
    // wider column than its text alone suggests.
    EXPECT_GE(cell.right(),
              cell.left() + tree->iconSize().width() + metrics.horizontalAdvance(node->Text()))
        << node->Text().toStdString() << " is cut off";
  }
  Shoot(Frame, "partitions-page-subpartitions");
}

TEST_F(PartitionsPageTest, CoalesceProposesOneLessThanTheCount) {
  Frame->EditPartitions(Table("h"));
  ASSERT_EQ(Frame->tlItems()->Count(), 4);
  OnDialog = [](QDialog *d) {
    auto *prompt = qobject_cast<TInputQueryForm *>(d);
    ASSERT_TRUE(prompt);
    // The number is how many partitions to take away, not how many to keep. One has to remain, so
    // 4 partitions allow at most 3, and 4 - 3 = 1 is left.
    EXPECT_EQ(prompt->Number(), 3);
    d->done(mrOk);
  };
  Frame->Coalesce();
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE h COALESCE PARTITION 3;"}));
  EXPECT_EQ(ServerPartitions("h").size(), 1);
  EXPECT_EQ(Frame->tlItems()->Count(), 1);
}

namespace {

// Only the tables differ from the base: one RANGE and one LIST table, whose dialogs have different
// value rows.
class PartitionDialogFocusTest : public PartitionsPageTest {
protected:
  QString Fixture() const override {
    return "CREATE TABLE r (id INT) PARTITION BY RANGE (id) (PARTITION p0 VALUES LESS THAN "
           "(10));"
           "CREATE TABLE l (id INT) PARTITION BY LIST (id) (PARTITION p0 VALUES IN (1, 2))";
  }
};

} // namespace

TEST_F(PartitionDialogFocusTest, NewPartitionOpensInTheNameAndTabWalksTheRowsDown) {
  // The last name repeats the first to show that Tab wraps around. The OK button is missing from
  // the walk of the RANGE dialog because an empty bound keeps it disabled, and Tab skips disabled
  // widgets.
  const struct {
    const char *table;
    QStringList walk; // the focus at opening, then after each Tab from it
  } cases[] = {
      {"r", {"edPartitionName", "edValue", "meComment", "buCancel", "buHelp", "edPartitionName"}},
      {"l",
       {"edPartitionName", "edValues", "buValues", "meComment", "buCancel", "buHelp",
        "edPartitionName"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.table);
    Frame->EditPartitions(Table(c.table));
    QString opened;
    QStringList walk;
    // Capturing by reference works because the dialog runs and closes inside trigger(), while the
    // locals of this round still exist.
    OnDialog = [&](QDialog *d) {
      // Read before the focus is moved below, otherwise the opening focus could not be checked on
      // its own.
      opened = d->focusWidget() ? d->focusWidget()->objectName() : QStringLiteral("<none>");
      // Tab from the name, whatever took the focus
      d->findChild<QWidget *>(c.walk.first())->setFocus();
      // The focus is noted before each Tab, so the first entry is the starting field and the last
      // one is where the walk came back to.
      for (int i = 0; i < c.walk.size(); ++i) {
        QWidget *w = d->focusWidget();
        walk << (w ? w->objectName() : QStringLiteral("<none>"));
        if (w)
          QTest::keyClick(w, Qt::Key_Tab);
      }
      // Cancelling leaves the table as it was.
      d->done(mrCancel);
    };
    // Triggering a disabled action does nothing, and no dialog would open to fill the walk.
    ASSERT_TRUE(Frame->aNewItem()->isEnabled());
    Frame->aNewItem()->trigger();
    EXPECT_EQ(opened.toStdString(), c.walk.first().toStdString());
    EXPECT_EQ(walk.join(' ').toStdString(), c.walk.join(' ').toStdString());
  }
}
