// The part pages inside the table editor window against the sandbox: which
// pages a table gets, changes made from a page or the window's explorer
// run on the server and show on the page and in the explorer, the
// Partitions page in edit mode, the objects made from the table, Export
// List and the help of each page.

#include "objecteditors/AddForeignKeyF.h"
#include "objecteditors/AddIndexF.h"
#include "objecteditors/AddPartF.h"
#include "objecteditors/CreateFromTableF.h"
#include "objecteditors/FieldsFm.h"
#include "objecteditors/ForeignFm.h"
#include "objecteditors/FunctionViewF.h"
#include "objecteditors/IndicesFm.h"
#include "objecteditors/OptimizeFieldTypesF.h"
#include "objecteditors/PartitionsFm.h"
#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/TablePartRoutines.h"
#include "objecteditors/TablePropFm.h"
#include "objecteditors/TableViewF.h"
#include "objecteditors/TriggerF.h"
#include "objecteditors/TriggersFm.h"
#include "objecteditors/VViewF.h"
#include "objecteditors/ValuesEditorF.h"

#include "appcore/DDLCommitHook.h"
#include "appcore/ObjectTypeImages.h"
#include "dataview/FieldsAddFm.h"
#include "frames/EditFm.h"
#include "frames/controls/krDualList.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include "tests/support/ButtonRow.h"
#include "tests/support/ConnectWaits.h"
#include "tests/objecteditors/TablePartsTestSupport.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowShots.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ServerObjectsLock.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Runs real table editor windows against a scratch database. A test opens a window with Open,
// scripts the user through OnDialog for dialogs and Dialogs.Answers for message boxes, and
// triggers the window's own actions. The outcome is then compared in several places: the
// statements in Ddl->Shown, the table on the server through ShowCreate or Client, and the rows of
// the page and of the explorer. Process lets pending events run between an action and its check.
class TableEditorPagesTest : public TablePartsTest {
protected:
  // Each table brings one shape the pages react to. orders has two indices (PRIMARY and pair) and
  // one trigger; keyed has a primary, a foreign, a unique and a plain column in this order; plain
  // is MyISAM and so has no foreign keys; sales, hashed and listed are partitioned by range, hash
  // and list. Row counts and row numbers in the tests rest on these definitions.
  QString Fixture() const override {
    return "CREATE TABLE customers (id INT NOT NULL PRIMARY KEY) ENGINE=InnoDB;"
           "CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, customer_id INT NOT NULL, "
           "qty INT, note VARCHAR(20), KEY pair (customer_id, qty)) ENGINE=InnoDB;"
           "CREATE TRIGGER orders_bi BEFORE INSERT ON orders FOR EACH ROW SET NEW.qty = 1;"
           "CREATE TABLE keyed (id INT NOT NULL PRIMARY KEY, c INT, u INT UNIQUE, n INT, "
           "FOREIGN KEY (c) REFERENCES customers (id)) ENGINE=InnoDB;"
           "CREATE TABLE plain (a INT) ENGINE=MyISAM;"
           "CREATE TABLE sales (yr INT) PARTITION BY RANGE (yr) (PARTITION p0 VALUES LESS "
           "THAN (2000), PARTITION p1 VALUES LESS THAN (2010));"
           "CREATE TABLE hashed (id INT) PARTITION BY HASH (id) PARTITIONS 3;"
           "CREATE TABLE listed (id INT) PARTITION BY LIST (id) (PARTITION l0 VALUES IN (1, 2))";
  }
  void SetUp() override {
    TablePartsTest::SetUp();
    if (HasFatalFailure())
      return;
    // Windows have to be known to the windows manager, since the refresh links set below reach the
    // open editors through it.
    ShellHooks().AddWindow = [](QWidget *w) { WindowsManager()->AddWindow(w); };
    // The explorer passes a changed part on to the open windows.
    TfmDBDependObj::ExplorerLinks().CascadeRefreshSubObject =
        [](const QString &table, const QString &subName, int subType, QWidget *cause,
           TManagerDatabase *db) {
          // A changed part travels as the table's name with the part's name and type beside it.
          // CascadeRefresh below uses the same call for a whole object, with an empty part name,
          // part type 0 and the object's own type.
          WindowsManager()->PostNeedRefresh(table, subName, QString(), db, cause, subType, 1);
        };
    TfmDBDependObj::ExplorerLinks().CascadeRefresh = [](const QString &name, int type,
                                                        QWidget *cause, TManagerDatabase *db) {
      WindowsManager()->PostNeedRefresh(name, QString(), QString(), db, cause, 0, type);
    };
  }
  void TearDown() override {
    // The links and the file query are shared by the whole program, and some tests put lambdas
    // there that refer to their local variables. They are cleared before the windows close, so
    // nothing calls into a test that has ended.
    TfmDBDependObj::ExplorerLinks() = TfmDBDependObj::TExplorerLinks();
    ExportFileQuery() = nullptr;
    // Counts down, so that a window leaving the manager when it is freed does not shift the
    // indexes still to be visited.
    for (int i = WindowsManager()->Count() - 1; i >= 0; --i)
      if (auto *form = qobject_cast<TVantixBaseForm *>(WindowsManager()->GetWindow(i)))
        form->Free();
    // Catches windows the manager did not hold. An entry whose window is already deleted reads as
    // null through its QPointer and is skipped.
    for (QPointer<QWidget> &w : Windows)
      if (auto *form = qobject_cast<TVantixBaseForm *>(w.data()))
        form->Free();
    Process();
    TablePartsTest::TearDown();
  }
  // Opens the editor and keeps it for TearDown. The fixed size makes the pictures and the check
  // for clipped texts comparable from run to run. The result is null when no table editor came up,
  // so callers assert it before use.
  TfmTableView *Open(const QString &name) {
    auto *w = qobject_cast<TfmTableView *>(OpenTableEditor(name, Db));
    Windows << w;
    if (w) {
      w->resize(900, 560);
      w->show();
      Process();
    }
    return w;
  }
  // The open windows of a class (made by the commands under test).
  template <class T> QList<T *> OpenWindows() {
    QList<T *> found;
    // Looks at all top-level widgets of the application, so windows opened by a command are found
    // without a pointer to them. They are added to Windows as well, which leaves closing them to
    // TearDown.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *t = qobject_cast<T *>(w))
        found << t;
    for (T *t : found)
      Windows << t;
    return found;
  }
  // Gives the captions in the order of the links, so a comparison with a list checks the order
  // too.
  static QStringList Links(TNavBarGroup *group) {
    QStringList captions;
    for (int i = 0; i < group->LinkCount(); ++i)
      captions << group->Links(i)->Item()->Caption();
    return captions;
  }
  // QPointers, because a test may free a window itself before TearDown walks the list.
  QList<QPointer<QWidget>> Windows;
};

} // namespace

TEST_F(TableEditorPagesTest, PagesFollowTheServerTheEngineAndThePartitioning) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  TPageControl *pages = w->cxPages();
  const QList<TTabSheet *> order = {w->tsEdit(),    w->tsFields(),      w->tsPartitions(),
                                    w->tsIndices(), w->tsForeignKeys(), w->tsTriggers(),
                                    w->tsData()};
  // Each page is compared with the one before it, which settles the whole order. The hidden
  // Partitions page has its place as well, so the order also holds for a table that shows it.
  for (int i = 1; i < order.size(); ++i)
    EXPECT_LT(pages->IndexOfPage(order[i - 1]), pages->IndexOfPage(order[i])) << i;
  EXPECT_EQ(w->tsIndices()->Caption(), "&Indices");
  EXPECT_EQ(w->tsForeignKeys()->Caption(), "Foreign &Keys");
  EXPECT_EQ(w->tsTriggers()->Caption(), "T&riggers");
  EXPECT_EQ(w->tsPartitions()->Caption(), "Partiti&ons");
  EXPECT_TRUE(w->tsIndices()->TabVisible());
  EXPECT_TRUE(w->tsForeignKeys()->TabVisible());
  EXPECT_TRUE(w->tsTriggers()->TabVisible());
  EXPECT_FALSE(w->tsPartitions()->TabVisible());
  // each page holds its frame, loaded with the table's parts
  ASSERT_TRUE(w->IndicesFm() && w->ForeignFm() && w->TriggersFm());
  EXPECT_EQ(w->IndicesFm()->parentWidget()->objectName(), "paIndices");
  // The primary key and pair.
  EXPECT_EQ(w->IndicesFm()->ItemCount(), 2);
  EXPECT_EQ(w->ForeignFm()->ItemCount(), 0);
  ASSERT_EQ(w->TriggersFm()->ItemCount(), 1);
  EXPECT_EQ(w->TriggersFm()->tlItems()->Items(0)->Texts(0), "orders_bi");
  for (TTabSheet *page : {w->tsIndices(), w->tsForeignKeys(), w->tsTriggers()}) {
    // The page is made active and its events run first, so that it is laid out when its texts are
    // measured and the picture is taken.
    pages->SetActivePage(page);
    Process();
    EXPECT_EQ(ClippedTexts(w), QStringList());
    Shoot(w, "TableEditor" + page->objectName().mid(2));
  }

  TfmTableView *myisam = Open("plain");
  ASSERT_TRUE(myisam);
  EXPECT_FALSE(myisam->tsForeignKeys()->TabVisible());
  EXPECT_TRUE(myisam->tsIndices()->TabVisible());

  TfmTableView *sales = Open("sales");
  ASSERT_TRUE(sales);
  ASSERT_TRUE(sales->tsPartitions()->TabVisible());
  TPartitionsFrame *parts = sales->frmPartitions();
  EXPECT_TRUE(parts->EditMode());
  EXPECT_EQ(parts->Database(), Db);
  EXPECT_EQ(parts->tlItems()->Count(), 2);
  sales->cxPages()->SetActivePage(sales->tsPartitions());
  Process();
  Shoot(sales, "TableEditorPartitions");
}

TEST_F(TableEditorPagesTest, AnIndexAddedOnThePageRunsAndShowsInTheWholeWindow) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  w->cxPages()->SetActivePage(w->tsIndices());
  EXPECT_EQ(w->ngObject()->Caption(), GetObjectTypeNames(3));
  EXPECT_EQ(Links(w->ngObject()), QStringList({"Add new " + GetObjectTypeName(3).toLower(),
                                               "Edit Selected " + GetObjectTypeName(3).toLower(),
                                               "Drop Selected Index(es)"}));
  // Plays the user in the modal dialog that the trigger below opens. It has to be set before the
  // trigger, because the dialog is run from inside that call.
  OnDialog = [](QDialog *d) {
    auto *dialog = qobject_cast<TfmAddIndex *>(d);
    ASSERT_TRUE(dialog);
    dialog->frmIndexFields()->dlFieldsList()->MoveToRight("customer_id");
    dialog->TuneControls(); // what the tune timer does before a click can come
    EXPECT_TRUE(dialog->frmOkCancel()->buOK()->isEnabled());
    // Closes the dialog even after a failed expectation; a click on a disabled button would do
    // nothing and the dialog would stay open.
    if (!dialog->frmOkCancel()->buOK()->isEnabled())
      dialog->done(mrCancel);
    dialog->frmOkCancel()->buOK()->click(); // one click, one statement
  };
  w->aNavBarAddItem()->trigger();
  Process();
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE orders ADD INDEX orders_idx1 (customer_id);"}));
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(ShowCreate("orders").contains("KEY `orders_idx1` (`customer_id`)"));
  // The page reloaded by itself: two indices from the fixture and the new one behind them, in row
  // 2. The explorer is expected to show the same three.
  ASSERT_EQ(w->IndicesFm()->ItemCount(), 3);
  EXPECT_EQ(w->IndicesFm()->tlItems()->Items(2)->Texts(0), "orders_idx1");
  TTreeListNode *indices = w->FindExplorerRootNode(GetObjectTypeImageIndex(3));
  ASSERT_TRUE(indices);
  EXPECT_EQ(indices->Count(), 3);

  // dropped from the explorer, it leaves the page as well
  Ddl->Shown.clear();
  // The selection is emptied first, so that the command takes the focused node alone and names it
  // in its text.
  w->tlExplorerTree()->ClearSelectionOfNodes();
  w->tlExplorerTree()->SetFocusedNode(indices->Items(2));
  w->UpdateExplorerActions();
  EXPECT_EQ(w->aDeleteItem()->text(), "&Drop " + GetObjectTypeName(3) + " 'orders_idx1'");
  // No editor dialog belongs to a drop. The question whether to drop is a message box and gets its
  // answer from Dialogs.Answers.
  OnDialog = nullptr;
  Dialogs.Answers = {mrYes};
  w->bbDeleteItemClick();
  Process();
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE orders DROP INDEX orders_idx1;"}));
  EXPECT_FALSE(ShowCreate("orders").contains("orders_idx1"));
  EXPECT_EQ(w->IndicesFm()->ItemCount(), 2);
}

TEST_F(TableEditorPagesTest, TheExplorerOpensTheEditorOfEachKind) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  QStringList seen;
  // Notes the class and title of each dialog and cancels it, so the table stays as it was for the
  // next case.
  OnDialog = [&seen](QDialog *d) {
    seen << QString::fromLatin1(d->metaObject()->className()) + ": " + d->windowTitle();
    d->done(mrCancel);
  };
  struct TCase {
    int Kind;
    // True edits the first node under the kind's root, false asks for a new item with the root
    // itself focused. For indices the first node is PRIMARY, which is why its name stands in the
    // expected title.
    bool Item;
    QString Dialog;
  } cases[] = {{3, false, "TfmAddIndex: Add Index for orders"},
               {3, true, "TfmAddIndex: Edit Index PRIMARY..."},
               {7, false, "TfmAddForeignKey: Add Foreign Key For 'orders'"}};
  for (const TCase &c : cases) {
    seen.clear();
    TTreeListNode *root = w->FindExplorerRootNode(GetObjectTypeImageIndex(c.Kind));
    ASSERT_TRUE(root) << c.Kind;
    w->tlExplorerTree()->ClearSelectionOfNodes();
    w->tlExplorerTree()->SetFocusedNode(c.Item ? root->Items(0) : root);
    if (c.Item)
      w->bbEditItemClick();
    else
      w->bbNewItemClick();
    EXPECT_EQ(seen, QStringList({c.Dialog}));
  }
  // a trigger opens in its own window
  TTreeListNode *triggers = w->FindExplorerRootNode(GetObjectTypeImageIndex(39));
  ASSERT_TRUE(triggers);
  ASSERT_EQ(triggers->Count(), 1);
  w->tlExplorerTree()->SetFocusedNode(triggers->Items(0));
  // The trigger editor is a window and not a modal dialog, so it is looked up among the open
  // windows instead of arriving in the hook.
  w->bbEditItemClick();
  Process();
  const QList<TfmTriggerView *> editors = OpenWindows<TfmTriggerView>();
  ASSERT_EQ(editors.size(), 1);
  // Compared by its beginning, since the display name of a trigger can go on with its table, as in
  // "orders_bi on orders".
  EXPECT_TRUE(editors.first()->ObjectName().startsWith("orders_bi"))
      << editors.first()->ObjectName().toStdString();
}

// The dialogs the editor's explorer opens for a new column, index and
// foreign key have their OK, Cancel and Help at the right of their bottom
// row, in that order, however wide they are made.
TEST_F(TableEditorPagesTest, TheNewItemDialogsHaveTheirButtonsAtTheRight) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  QStringList seen;
  OnDialog = [&seen](QDialog *d) {
    TOkCancelFrame *row = d->findChild<TOkCancelFrame *>();
    // Two widths show that the buttons move with the right edge. Process runs the layout after
    // each resize, so the positions read are the new ones. One dialog gives two lines, such as
    // "TfmAddIndex 520: ..." and "TfmAddIndex 900: ...".
    for (int width : {520, 900}) {
      d->resize(width, d->height());
      Process();
      seen << QStringLiteral("%1 %2: %3")
                  .arg(QString::fromLatin1(d->metaObject()->className()))
                  .arg(width)
                  .arg(row ? tessaly::test::ButtonRowPlace(d, row) : QStringLiteral("no row"));
    }
    d->done(mrCancel);
  };
  const QString place = QStringLiteral(": at the right, in order, below the rest");
  const struct {
    int Kind;
    const char *Dialog;
  } cases[] = {{4, "TfmAddColumn"}, {3, "TfmAddIndex"}, {7, "TfmAddForeignKey"}};
  for (const auto &c : cases) {
    seen.clear();
    // "Save changes?" of a Cancel: No
    Dialogs.Answers = {mrNo};
    TTreeListNode *root = w->FindExplorerRootNode(GetObjectTypeImageIndex(c.Kind));
    ASSERT_TRUE(root) << c.Kind;
    w->tlExplorerTree()->ClearSelectionOfNodes();
    w->tlExplorerTree()->SetFocusedNode(root);
    w->bbNewItemClick();
    const QString dialog = QLatin1String(c.Dialog);
    EXPECT_EQ(seen.join('\n').toStdString(),
              (dialog + " 520" + place + '\n' + dialog + " 900" + place).toStdString());
  }
  // a new partition of a list-partitioned table, and its value list editor
  TfmTableView *listed = Open("listed");
  ASSERT_TRUE(listed);
  listed->cxPages()->SetActivePage(listed->tsPartitions());
  seen.clear();
  // A copy of the check, because OnDialog is replaced on the next line and the new hook still
  // calls the old one. It is captured by reference and has to live until the trigger below
  // returns.
  const auto look = OnDialog;
  OnDialog = [&look](QDialog *d) {
    auto *part = qobject_cast<TfmListAddPart *>(d);
    ASSERT_TRUE(part);
    // The check of the inner dialog is queued, so it runs once that dialog handles its events and
    // can be closed by done. The click on buValues returns after that, and then the outer dialog
    // is checked. This is why the TfmValuesEditor lines come before the TfmListAddPart lines in
    // the expected text.
    SetDialogRunHook([&look](QDialog *inner) {
      QMetaObject::invokeMethod(
          inner, [&look, inner] { look(inner); }, Qt::QueuedConnection);
    });
    part->buValues()->click();
    look(part);
  };
  listed->aNavBarAddItem()->trigger();
  Process();
  EXPECT_EQ(seen.join('\n').toStdString(),
            QStringList({"TfmValuesEditor 520" + place, "TfmValuesEditor 900" + place,
                         "TfmListAddPart 520" + place, "TfmListAddPart 900" + place})
                .join('\n')
                .toStdString());
}

TEST_F(TableEditorPagesTest, ThePartitionsPageCommitsAndTheWindowFollows) {
  TfmTableView *w = Open("sales");
  ASSERT_TRUE(w);
  w->cxPages()->SetActivePage(w->tsPartitions());
  // no coalescing for RANGE
  EXPECT_EQ(Links(w->ngObject()).size(), 3);
  EXPECT_EQ(Links(w->ngObject()).last().toStdString(), "Drop Selected Partition");
  OnDialog = [](QDialog *d) {
    auto *dialog = qobject_cast<TfmRangeAddPart *>(d);
    ASSERT_TRUE(dialog);
    dialog->edPartitionName()->setText("p2");
    dialog->SetValue("2020");
    dialog->done(mrOk);
  };
  w->aNavBarAddItem()->trigger();
  Process();
  EXPECT_EQ(
      Ddl->Shown,
      QStringList({"ALTER TABLE sales ADD PARTITION (PARTITION p2 VALUES LESS THAN (2020));"}));
  EXPECT_TRUE(ShowCreate("sales").contains("PARTITION `p2` VALUES LESS THAN (2020)"));
  // p0 and p1 of the fixture and the new p2.
  EXPECT_EQ(w->frmPartitions()->tlItems()->Count(), 3);
  // the window reloaded the table: its DDL shows the new partition
  EXPECT_TRUE(w->EditedTable()->Partitions()->Count() == 3);

  TfmTableView *hashed = Open("hashed");
  ASSERT_TRUE(hashed);
  hashed->cxPages()->SetActivePage(hashed->tsPartitions());
  EXPECT_TRUE(Links(hashed->ngObject()).contains("Coalesce partitions"));
  // Accepts the dialog with the number it proposes.
  OnDialog = [](QDialog *d) { d->done(mrOk); };
  Ddl->Shown.clear();
  hashed->frmPartitions()->aCoalescePart()->trigger();
  Process();
  // COALESCE PARTITION takes the number of partitions to remove, not the number to keep: of the
  // three, two go and one is left, as the next check shows.
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE hashed COALESCE PARTITION 2;"}));
  EXPECT_EQ(hashed->frmPartitions()->tlItems()->Count(), 1);
}

// Edit on the Partitions page moves a range's bound: the partition and the
// next one are made again over the range the two cover, so every row stays,
// now in the partition its value falls in; the last one's bound moves alone.
// A bound past the next one's is the server's clear error.
TEST_F(TableEditorPagesTest, ARangesBoundMovesWithTheNextPartitionAndEveryRowStays) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE ranged (yr INT) PARTITION BY RANGE (yr) (PARTITION p0 "
                          "VALUES LESS THAN (2000), PARTITION p1 VALUES LESS THAN (2010), "
                          "PARTITION p2 VALUES LESS THAN (2020));"
                          "INSERT INTO ranged VALUES (1990), (1999), (2005), (2015)"),
            QString());
  struct Case {
    int Row;
    // Rows lists each partition as its name, a space and its values, joined by bars. An empty
    // partition keeps the space, so "p1 |" is a p1 without rows. An empty Error means that no
    // message may be shown.
    const char *Value, *Ddl, *Error, *Rows; // the rows by partition after it
  };
  // The cases run in order on one table, each starting from the bounds the one before left. The
  // first moves p0 from 2000 to 2006, so 2005 goes from p1 to p0, while 2015 stays in p2. The
  // second sets p1 to 2016 and takes 2015 out of p2, and the third statement therefore names 2016
  // as the bound of p1. The last one is refused and repeats the rows of the case before it.
  // Reordering or removing a case changes what the later ones must expect.
  const Case cases[] = {
      {0, "2006",
       "ALTER TABLE ranged REORGANIZE PARTITION p0, p1 INTO (PARTITION p0 VALUES LESS THAN "
       "(2006), PARTITION p1 VALUES LESS THAN (2010));",
       "", "p0 1990,1999,2005|p1 |p2 2015"},
      {1, "2016",
       "ALTER TABLE ranged REORGANIZE PARTITION p1, p2 INTO (PARTITION p1 VALUES LESS THAN "
       "(2016), PARTITION p2 VALUES LESS THAN (2020));",
       "", "p0 1990,1999,2005|p1 2015|p2 "},
      {0, "1995",
       "ALTER TABLE ranged REORGANIZE PARTITION p0, p1 INTO (PARTITION p0 VALUES LESS THAN "
       "(1995), PARTITION p1 VALUES LESS THAN (2016));",
       "", "p0 1990|p1 1999,2005,2015|p2 "},
      {2, "2030",
       "ALTER TABLE ranged REORGANIZE PARTITION p2 INTO (PARTITION p2 VALUES LESS THAN (2030));",
       "", "p0 1990|p1 1999,2005,2015|p2 "},
      {0, "2020",
       "ALTER TABLE ranged REORGANIZE PARTITION p0, p1 INTO (PARTITION p0 VALUES LESS THAN "
       "(2020), PARTITION p1 VALUES LESS THAN (2016));",
       "VALUES LESS THAN value must be strictly increasing", "p0 1990|p1 1999,2005,2015|p2 "},
  };
  TfmTableView *w = Open("ranged");
  ASSERT_TRUE(w);
  w->cxPages()->SetActivePage(w->tsPartitions());
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Ddl);
    OnDialog = [&c](QDialog *d) {
      auto *dialog = qobject_cast<TfmRangeAddPart *>(d);
      ASSERT_TRUE(dialog);
      EXPECT_TRUE(dialog->edValue()->isEnabled());
      dialog->SetValue(QString::fromUtf8(c.Value));
      Shoot(dialog, "range-partition-edit");
      dialog->done(mrOk);
    };
    TTreeList *tree = w->frmPartitions()->tlItems();
    // Edit works on the focused row, and the row number is also the partition's number here.
    tree->SetFocusedNode(tree->Items(c.Row));
    Ddl->Shown.clear();
    Dialogs.Shown.clear();
    w->aNavBarEditItem()->trigger();
    Process();
    // Holds for the refused case too: its statement is shown although the server does not accept
    // it.
    EXPECT_EQ(Ddl->Shown.join('\n').toStdString(), c.Ddl);
    // Tests the first character, which is the terminating zero for an empty text.
    if (*c.Error)
      EXPECT_TRUE(Dialogs.Shown.join('\n').contains(QString::fromUtf8(c.Error)))
          << Dialogs.Shown.join('\n').toStdString();
    else
      EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
    QStringList rows;
    // Reads each partition by itself, so a row in the wrong one is noticed. GROUP_CONCAT over no
    // rows gives NULL, which is turned into an empty text to match Rows.
    for (const char *p : {"p0", "p1", "p2"})
      rows << QStringLiteral("%1 %2").arg(
          p, Client(QStringLiteral("SELECT GROUP_CONCAT(yr ORDER BY yr) FROM ranged "
                                   "PARTITION (%1)")
                        .arg(p))
                 .replace("NULL", ""));
    EXPECT_EQ(rows.join('|').toStdString(), c.Rows);
  }
  // The five edits moved rows between partitions but must not have lost or doubled one of the
  // four.
  EXPECT_EQ(Client("SELECT COUNT(*) FROM ranged"), "4");
}

TEST_F(TableEditorPagesTest, AListPartitionTakesItsValuesFromTheValueListEditor) {
  TfmTableView *w = Open("listed");
  ASSERT_TRUE(w);
  w->cxPages()->SetActivePage(w->tsPartitions());
  QString valuesCaption;
  OnDialog = [&valuesCaption](QDialog *d) {
    auto *dialog = qobject_cast<TfmListAddPart *>(d);
    ASSERT_TRUE(dialog);
    // Without a name and values there is nothing to accept yet; the same button is checked again
    // after both are filled in.
    EXPECT_FALSE(dialog->frmOkCancel()->buOK()->isEnabled());
    dialog->edPartitionName()->setText("l1");
    // the ellipsis opens the value list editor, modal in its turn
    SetDialogRunHook([&valuesCaption](QDialog *inner) {
      auto *editor = qobject_cast<TfmValuesEditor *>(inner);
      ASSERT_TRUE(editor);
      valuesCaption = editor->windowTitle();
      // the box opens on 0, which can be added as it stands
      ASSERT_EQ(editor->fmValues()->CurrentValue(), "0");
      EXPECT_TRUE(editor->fmValues()->aAdd()->isEnabled());
      editor->fmValues()->aAddExecute();
      // 0 is now in the list and still in the box, so adding it a second time is not offered.
      EXPECT_FALSE(editor->fmValues()->aAdd()->isEnabled());
      for (const char *v : {"3", "4"}) {
        editor->fmValues()->SetCurrentValue(v);
        editor->fmValues()->aAddExecute();
      }
      // Queued, so that the editor is closed after this hook has returned and the editor handles
      // its events.
      QMetaObject::invokeMethod(
          inner, [inner] { inner->done(mrOk); }, Qt::QueuedConnection);
    });
    // Returns when the value list editor has closed, so its result can be read from edValues on
    // the next line. The hook for the inner dialog has to be in place before this click.
    dialog->buValues()->click();
    EXPECT_EQ(dialog->edValues()->text(), "0,3,4");
    EXPECT_TRUE(dialog->frmOkCancel()->buOK()->isEnabled());
    dialog->done(mrOk);
  };
  w->aNavBarAddItem()->trigger();
  Process();
  EXPECT_EQ(valuesCaption, "Partitioning values list");
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE listed ADD PARTITION (PARTITION l1 VALUES IN "
                                     "(0,3,4));"}));
  EXPECT_TRUE(ShowCreate("listed").contains("PARTITION `l1` VALUES IN (0,3,4)"));
}

// Partitions by columns take the values of their columns' types: texts
// and dates in quotes, beside numbers.
TEST_F(TableEditorPagesTest, PartitionsByColumnsTakeTextsAndDates) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE byname (name VARCHAR(10)) PARTITION BY LIST COLUMNS "
                          "(name) (PARTITION a VALUES IN ('x','y'));"
                          "CREATE TABLE bydate (d DATE) PARTITION BY RANGE COLUMNS (d) "
                          "(PARTITION p0 VALUES LESS THAN ('2020-01-01'))"),
            QString());
  // The two tables were made after the database was connected, so their names have to be read
  // again before Open can find them.
  Db->Tables()->RefreshNames();
  struct Case {
    // Shown is the text the page has for the partition that exists already, Value what is entered
    // for the new one, and Create the part that SHOW CREATE TABLE has to contain afterwards.
    const char *Table, *Shown, *Value, *Ddl, *Create;
  };
  const Case cases[] = {
      {"bydate", "'2020-01-01'", "'2021-06-30'",
       "ALTER TABLE bydate ADD PARTITION (PARTITION part1 VALUES LESS THAN ('2021-06-30'));",
       "PARTITION `part1` VALUES LESS THAN ('2021-06-30')"},
      {"byname", "'x','y'", "'z','w'",
       "ALTER TABLE byname ADD PARTITION (PARTITION part1 VALUES IN ('z','w'));",
       "PARTITION `part1` VALUES IN ('z','w')"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.Table);
    TfmTableView *w = Open(c.Table);
    ASSERT_TRUE(w);
    w->cxPages()->SetActivePage(w->tsPartitions());
    TTreeList *tree = w->frmPartitions()->tlItems();
    ASSERT_EQ(tree->Count(), 1);
    EXPECT_EQ(tree->Items(0)->Texts(1).toStdString(), c.Shown);
    OnDialog = [&c](QDialog *d) {
      if (auto *list = qobject_cast<TfmListAddPart *>(d)) {
        SetDialogRunHook([&c](QDialog *inner) {
          auto *editor = qobject_cast<TfmValuesEditor *>(inner);
          // Closes the editor through the event queue, after the hook has returned. Both ways out
          // of the hook use it, so the click on buValues below comes back in either case.
          const auto close = [inner](int result) {
            QMetaObject::invokeMethod(
                inner, [inner, result] { inner->done(result); }, Qt::QueuedConnection);
          };
          // An unexpected dialog is recorded as a failure and still closed, as the test would
          // otherwise wait in it for good.
          if (!editor) {
            ADD_FAILURE() << inner->windowTitle().toStdString();
            close(mrOk);
            return;
          }
          // Splitting "'z','w'" at the comma gives 'z' and 'w' with their quotes, which is how the
          // editor takes texts. It works because no value here contains a comma itself.
          for (const QString &v : QString::fromUtf8(c.Value).split(',')) {
            editor->fmValues()->SetCurrentValue(v);
            EXPECT_EQ(editor->fmValues()->CurrentValue(), v);
            editor->fmValues()->aAddExecute();
          }
          Shoot(editor, "list-columns-values");
          close(mrOk);
        });
        list->buValues()->click();
      } else if (auto *range = qobject_cast<TfmRangeAddPart *>(d)) {
        range->SetValue(QString::fromUtf8(c.Value));
      }
      // The partition name is left as the dialog proposes it, which is where part1 in the expected
      // statements comes from.
      d->done(mrOk);
    };
    Ddl->Shown.clear();
    Dialogs.Shown.clear();
    w->aNavBarAddItem()->trigger();
    Process();
    EXPECT_EQ(Ddl->Shown.join('\n').toStdString(), c.Ddl);
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_TRUE(ShowCreate(c.Table).contains(QString::fromUtf8(c.Create)))
        << ShowCreate(c.Table).toStdString();
  }
}

TEST_F(TableEditorPagesTest, ExportListWritesTheRowsAsCsv) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  QTemporaryDir dir;
  QString askedCaption, askedName;
  const QString file = dir.filePath("out.csv");
  // Takes the place of the file dialog: it keeps the caption and the proposed name for the checks
  // and answers with the test's file.
  ExportFileQuery() = [&](const QString &caption, const QString &proposed) {
    askedCaption = caption;
    askedName = proposed;
    return file;
  };
  // Brings the enabled state of the commands up to date, since a disabled action does not react to
  // trigger.
  w->IndicesFm()->UpdateItemActions();
  ASSERT_TRUE(w->IndicesFm()->aExportList()->isEnabled());
  w->IndicesFm()->aExportList()->trigger();
  EXPECT_EQ(askedCaption, "Export indices from [orders]");
  EXPECT_EQ(askedName, "orders_indices.csv");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  // a value with a comma is quoted
  EXPECT_EQ(out.readAll().toStdString(), "Index Name,On Fields(s),Index Type,Index Using\r\n"
                                         "PRIMARY,id,UNIQUE,\r\n"
                                         "pair,\"customer_id, qty\",,\r\n");
  // cancelled: nothing written, no message
  ExportFileQuery() = [](const QString &, const QString &) { return QString(); };
  EXPECT_FALSE(ExportSubitemList(w->TriggersFm(), "Export triggers from [%s]", "_triggers"));
  // a folder that does not exist is reported
  ExportFileQuery() = [&](const QString &, const QString &) {
    return dir.filePath("missing/x.csv");
  };
  EXPECT_FALSE(ExportSubitemList(w->TriggersFm(), "Export triggers from [%s]", "_triggers"));
  // One message after both calls also proves that the cancelled export showed none.
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().startsWith("Can't write file "))
      << Dialogs.Shown.first().toStdString();
}

// Export List onto a disk that takes only part of a long list (here a file
// size limit) says so and keeps the old file. A list larger than the file's
// buffer goes to the disk in one write, which answers the shorter count
// without an error when only part of it fits: the export took that for the
// whole list and replaced the old file with the cut one.
TEST_F(TableEditorPagesTest, ExportListOntoAFullDiskKeepsTheOldFile) {
  QStringList columns;
  // Two hundred columns with long names and comments make the exported list far larger than the
  // limit set below.
  for (int i = 0; i < 200; ++i)
    columns << QStringLiteral("a_column_with_a_name_long_enough_to_fill_the_list_%1 INT "
                              "COMMENT 'and a comment that makes the line longer still'")
                   .arg(i);
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE wide (%1)").arg(columns.join(u','))),
            QString());
  TfmTableView *w = Open("wide");
  ASSERT_TRUE(w);
  QTemporaryDir dir;
  const QString file = dir.filePath("wide.csv");
  {
    // Closed at the end of this block, so the old content is on the disk before the export runs.
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
  }
  ExportFileQuery() = [&](const QString &, const QString &) { return file; };
  w->FieldsFm()->UpdateItemActions();
  ASSERT_TRUE(w->FieldsFm()->aExportList()->isEnabled());
  Dialogs.Shown.clear();
  {
    // The limit holds inside this block alone, so neither preparing the old file nor the later
    // export is held back by it. The list has more than 16384 bytes, as checked at the end, and so
    // cannot fit into 4096.
    TFileSizeLimit full(4096);
    w->FieldsFm()->aExportList()->trigger();
  }
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().startsWith("Can't write file " + file))
      << Dialogs.Shown.first().toStdString();
  QFile kept(file);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), QByteArray("old"));
  // Hidden files are listed too, so that a temporary file left beside the old one would be seen.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"wide.csv"});
  // Without the limit the same export replaces it.
  w->FieldsFm()->aExportList()->trigger();
  QFile whole(file);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray csv = whole.readAll();
  EXPECT_GT(csv.size(), 16 * 1024);
  EXPECT_TRUE(csv.contains("a_column_with_a_name_long_enough_to_fill_the_list_199"));
}

TEST_F(TableEditorPagesTest, ObjectsMadeFromTheTableOpenInTheirEditors) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  // Sets the enabled state of the window's commands before it is looked at.
  w->UpdateActions();
  for (QAction *a : {w->aCreateView(), w->aCreateProc(), w->aCreateFunc()})
    EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();

  // the Tools group follows the General group and links the table commands
  EXPECT_EQ(w->NavBar()->IndexOfGroup(w->ToolsGroup()),
            w->NavBar()->IndexOfGroup(w->ngGeneral()) + 1);
  EXPECT_EQ(Links(w->ToolsGroup()), QStringList({"Truncate Table", "Create View...",
                                                 "Create Procedure...", "Create Function..."}));

  w->aCreateFunc()->trigger();
  Process();
  ASSERT_EQ(OpenWindows<TfmFunctionView>().size(), 1);
  const QString body = OpenWindows<TfmFunctionView>().first()->DefinitionFm()->Text();
  // the body as the routine editor indents it
  EXPECT_TRUE(body.contains("  DECLARE ret_param integer;\r\n  SELECT\r\n     COUNT(*) INTO "
                            "ret_param\r\n  FROM\r\n     orders;\r\n  RETURN ret_param;"))
      << body.toStdString();

  w->aCreateView()->trigger();
  Process();
  const QList<TfmViewView *> views = OpenWindows<TfmViewView>();
  ASSERT_EQ(views.size(), 1);
  TfmViewView *view = views.first();
  EXPECT_TRUE(view->EditFm()->Text().contains("FROM \r\n  orders;"))
      << view->EditFm()->Text().toStdString();
  // the view the editor proposes is one the server takes
  const QString viewName = view->edView()->text();
  ASSERT_TRUE(view->Compile());
  EXPECT_TRUE(Client("SHOW CREATE VIEW `" + viewName + "`").contains("`orders`"));

  // the procedure: the table and operation are chosen first
  OnDialog = [](QDialog *d) {
    auto *dialog = qobject_cast<TfmCreateFromTable *>(d);
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(dialog->Table());
    EXPECT_EQ(dialog->Table()->Name(), "orders");
    // Chooses the operation that must lead to an INSERT, which is checked in the text of the
    // procedure below.
    dialog->Operations()->button(4)->click();
    dialog->done(mrOk);
  };
  w->aCreateProc()->trigger();
  Process();
  const QList<TfmProcedureView *> procs = OpenWindows<TfmProcedureView>();
  ASSERT_EQ(procs.size(), 1);
  EXPECT_TRUE(procs.first()->DefinitionFm()->Text().contains("INSERT INTO orders"))
      << procs.first()->DefinitionFm()->Text().toStdString();
}

// The wizard works on the window's table, also while the name box on the
// Properties page holds a new name not yet compiled (here the name of
// another table).
TEST_F(TableEditorPagesTest, OptimizeFieldTypesOpensForTheTableOnTheFieldsPage) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  // In the first pass the box holds the table's own name. In the second it holds the name of
  // another existing table, so a wizard that took its table from the box would open for customers
  // without any error.
  for (const char *typed : {"orders", "customers"}) {
    SCOPED_TRACE(typed);
    w->TablePropFrame()->edTable()->setText(QString::fromLatin1(typed));
    w->cxPages()->SetActivePage(w->tsFields());
    EXPECT_TRUE(Links(w->ngObject()).contains("Optimize Field types"));
    w->aOptimizeFieldTypes()->trigger();
    Process();
    const QList<TfmOptimizeFieldTypes *> wizards = OpenWindows<TfmOptimizeFieldTypes>();
    ASSERT_EQ(wizards.size(), 1);
    EXPECT_EQ(wizards.first()->TableName(), "orders");
    // Freed and its events run before the next pass, which expects to find exactly one wizard
    // among the open windows.
    wizards.first()->Free();
    Process();
  }
}

// Run from the Fields page, the wizard changes the types the server
// proposes, and the editor that opened it shows them afterwards. Its worker
// runs the changes itself: the compile window, a window of the program's
// own thread, is never asked for from the worker's.
TEST_F(TableEditorPagesTest, OptimizedTypesShowInTheEditorThatOpenedTheWizard) {
  InstallDDLCommitHook();
  QStringList asked;
  // Stands for the compile window: it notes the thread it was called from and the statement, and
  // still runs the batch. Because of that a wrong call appears in asked instead of stopping the
  // wizard.
  SetCompileWindowHook([&asked](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
    asked << (QThread::currentThread() == QCoreApplication::instance()->thread()
                  ? QStringLiteral("window's thread: ")
                  : QStringLiteral("worker: ")) +
                 sql.trimmed();
    batch.ExecuteBatch(sql);
    return true;
  });
  // Runs on every way out of the test, a failed assertion included. The hook refers to the local
  // list asked and must not remain set after it is gone.
  auto removeHooks = qScopeGuard([] {
    RemoveDDLCommitHook();
    SetCompileWindowHook({});
  });
  ASSERT_EQ(
      Scratch->Exec("INSERT INTO customers VALUES (1), (2);"
                    "INSERT INTO orders VALUES (1, 1, 5, 'a'), (2, 2, 5, 'b'), (3, 1, 5, 'a')"),
      QString());
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  w->show();
  w->cxPages()->SetActivePage(w->tsFields());
  Process();
  w->aOptimizeFieldTypes()->trigger();
  Process();
  const QList<TfmOptimizeFieldTypes *> wizards = OpenWindows<TfmOptimizeFieldTypes>();
  ASSERT_EQ(wizards.size(), 1);
  TfmOptimizeFieldTypes *wizard = wizards.first();
  // Leaves note as the one checked column, so that one column is changed and the result can be
  // told apart from the others.
  for (int i = 0; i < wizard->frmSelectFields()->count(); ++i)
    if (wizard->frmSelectFields()->item(i)->text() != "note")
      wizard->frmSelectFields()->item(i)->setCheckState(Qt::Unchecked);
  wizard->NextPage();
  wizard->NextPage();
  ASSERT_EQ(wizard->IncludedFields(), QStringList({"note"}));
  wizard->NextPage();
  ASSERT_EQ(wizard->pcWizard()->ActivePage(), wizard->tsFinish());
  wizard->Run();
  // The worker's end is seen by the thread pointer becoming null. The wait comes before the log
  // and the grid are read, as both are still changing until then.
  ASSERT_TRUE(tessaly::test::WaitUntil([&] { return !wizard->Thread(); }));
  Process();
  EXPECT_FALSE(wizard->mmLog()->toPlainText().contains("Failed"))
      << wizard->mmLog()->toPlainText().toStdString();
  // Neither thread may have asked for the compile window, so any entry at all is an error.
  EXPECT_TRUE(asked.isEmpty()) << asked.join('\n').toStdString();
  TTreeList *grid = w->FieldsFm()->tlItems();
  // The columns are id, customer_id, qty and note, so note is row 3, with its type in text column
  // 1.
  ASSERT_EQ(grid->Count(), 4);
  EXPECT_TRUE(grid->Items(3)->Texts(1).startsWith("ENUM("))
      << grid->Items(3)->Texts(1).toStdString();
}

TEST_F(TableEditorPagesTest, HelpFollowsTheActivePage) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  // Each page with its help topic. The Partitions page is left out, because orders is not
  // partitioned and does not show it.
  const std::pair<TTabSheet *, int> cases[] = {{w->tsEdit(), 207},      {w->tsFields(), 5432},
                                               {w->tsIndices(), 5434},  {w->tsForeignKeys(), 5435},
                                               {w->tsTriggers(), 5436}, {w->tsData(), 5437}};
  for (const auto &[page, topic] : cases) {
    // Switching the page is all that happens between the checks, so the topic has to come from the
    // active page.
    w->cxPages()->SetActivePage(page);
    EXPECT_EQ(w->HelpContext(), topic) << page->objectName().toStdString();
  }
}

TEST_F(TableEditorPagesTest, ColumnRowsShowTheirKeyState) {
  TfmTableView *w = Open("keyed");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->FieldsFm()->ItemCount(), 4);
  // primary, foreign, unique, none
  const int states[] = {46, 47, 49, 21};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(w->FieldsFm()->tlItems()->Items(i)->Data().toInt(), states[i]) << i;
  EXPECT_EQ(w->ForeignFm()->ItemCount(), 1);
  w->cxPages()->SetActivePage(w->tsFields());
  Process();
  Shoot(w, "TableEditorColumnStates");
}

TEST_F(TableEditorPagesTest, ANewFederatedTableTakesTheColumnsOfItsLinkedTable) {
  // CREATE SERVER makes an object of the whole server and not of one database. The lock keeps
  // other tests from such objects meanwhile, and the scratch name inside the server's name keeps
  // it apart from theirs.
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  // a federated server pointing back at the scratch database
  const QString server = "fs_" + Scratch->Name();
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE SERVER `%1` FOREIGN DATA WRAPPER mysql OPTIONS "
                                         "(HOST '%2', PORT %3, USER '%4', PASSWORD '%5', "
                                         "DATABASE '%6')")
                              .arg(server, Sandbox.Host, QString::number(Sandbox.Port),
                                   Sandbox.User, Sandbox.Password, Scratch->Name())),
            QString());
  // Drops the federated server when the test ends, also after a failed assertion. It is declared
  // after the lock and so destroyed before it, while the lock is still held. Scratch lives until
  // TearDown, so the pointer is still good then.
  struct TDropServer {
    tessaly::test::ScratchDatabase *Db;
    QString Name;
    ~TDropServer() { Db->Exec("DROP SERVER IF EXISTS `" + Name + "`"); }
  } dropServer{Scratch.get(), server};

  auto frame = std::make_unique<TfrmTableProp>();
  frame->SetDatabase(Db);
  frame->NewTable("linked");
  // a refused login is shown when the list opens, and the list stays empty
  const QString password = Db->Password();
  Db->SetPassword("wrong " + password);
  frame->FillFederatedServers();
  // Put back at once, so that the second fill shows the list recovering from the refused login.
  Db->SetPassword(password);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().contains("Access denied"))
      << Dialogs.Shown.first().toStdString();
  EXPECT_EQ(frame->tlcbServer()->count(), 0);
  frame->FillFederatedServers();
  const int at = frame->tlcbServer()->findText(server);
  ASSERT_GE(at, 0);
  EXPECT_FALSE(frame->tlcbServer()->itemIcon(at).isNull());
  // The server is chosen before the tables are filled, since the table list belongs to the chosen
  // server.
  frame->tlcbServer()->setCurrentIndex(at);
  frame->rbFederatedServer()->setChecked(true);
  frame->FillFederatedTables();
  EXPECT_GE(frame->tlcbFedTableName()->findText("orders"), 0);

  // A new table of the model, which receives the columns read from the linked table.
  TMyTable *table = Db->Tables()->Add();
  frame->tlcbFedTableName()->setEditText("orders");
  ASSERT_TRUE(frame->SetFederatedFields(table));
  QStringList names;
  for (int i = 0; i < table->Fields()->Count(); ++i)
    names << table->Fields()->GetItems(i)->Name();
  EXPECT_EQ(names, QStringList({"id", "customer_id", "qty", "note"}));

  // a table the server does not have is reported and adds nothing
  TMyTable *other = Db->Tables()->Add();
  frame->tlcbFedTableName()->setEditText("nope");
  // The table name does not exist, so the call has to report failure and leave the new table
  // without columns.
  EXPECT_FALSE(frame->SetFederatedFields(other));
  EXPECT_EQ(other->Fields()->Count(), 0);
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  // Looks at the last message, as the refused login from the beginning of the test is still in the
  // list.
  EXPECT_EQ(Dialogs.Shown.last(), "Linked table 'nope' not found");

  // the same through a connection string
  frame->rbConnectionString()->setChecked(true);
  frame->edConnectStr()->setText(
      BuildMySqlConnectionUrl(Sandbox.User, Sandbox.Password, Sandbox.Host,
                              QString::number(Sandbox.Port), Scratch->Name(), "keyed"));
  TMyTable *third = Db->Tables()->Add();
  ASSERT_TRUE(frame->SetFederatedFields(third));
  // The connection string names keyed, with its columns id, c, u and n.
  EXPECT_EQ(third->Fields()->Count(), 4);
}

// A new federated table's lists: the federated servers of the database's
// server and the tables of the chosen federated server, read as each list
// opens. A server that takes the connection and never answers is waited for
// off the window's thread, under the waiting panel with Cancel over the page:
// the window runs its events, the error shows as before when the server
// gives up, Cancel ends the wait at once without a box, and the list keeps
// what it held.
TEST_F(TableEditorPagesTest, AFederatedTablesServersAreWaitedForOffTheWindowsThread) {
  tessaly::test::ServerObjectsLock objectsLock(Sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  // Stands between the program and the real server. It can pass connections on or accept them and
  // stay silent, which gives a server that never answers without any real one being disturbed.
  tessaly::test::TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
  // the federated server's tables are read through the relay too
  const QString server = "fs_silent_" + Scratch->Name();
  ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE SERVER `%1` FOREIGN DATA WRAPPER mysql OPTIONS "
                                         "(HOST '127.0.0.1', PORT %2, USER '%3', PASSWORD '%4', "
                                         "DATABASE '%5')")
                              .arg(server, QString::number(relay.Port()), Sandbox.User,
                                   Sandbox.Password, Scratch->Name())),
            QString());
  // Same order as in the test above: the federated server is dropped while the lock is still held.
  struct TDropServer {
    tessaly::test::ScratchDatabase *Db;
    QString Name;
    ~TDropServer() { Db->Exec("DROP SERVER IF EXISTS `" + Name + "`"); }
  } dropServer{Scratch.get(), server};
  // The same scratch database, registered again under the relay's address, so that the reads of
  // the lists go through the relay.
  TMyDatabase *relayed = Register(QStringLiteral("relayed"), Scratch->Name());
  relayed->SetHost(QStringLiteral("127.0.0.1"));
  relayed->SetPort(QString::number(relay.Port()));
  // Connected while the relay still passes connections on; the silent ones come later, inside the
  // loop.
  ASSERT_TRUE(relayed->Connect());

  struct TCase {
    const char *What;
    bool Tables; // the table list, else the server list
    bool Cancel;
  };
  const TCase cases[] = {{"servers", false, false},
                         {"servers cancelled", false, true},
                         {"tables", true, false},
                         {"tables cancelled", true, true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.What);
    QWidget window;
    // A child of the window, which deletes it at the end of each pass. Each case therefore starts
    // with a new page and empty lists.
    auto *frame = new TfrmTableProp(&window);
    (new QVBoxLayout(&window))->addWidget(frame);
    frame->SetDatabase(relayed);
    frame->NewTable("linked");
    frame->rbFederatedServer()->setChecked(true);
    window.show();
    Process();
    QComboBox *list = c.Tables ? frame->tlcbFedTableName() : frame->tlcbServer();
    if (c.Tables) {
      // the server list opens on the real server
      relay.SetRelayed(-1);
      // Opening the list is what fills it, and the table list needs a server chosen from it. This
      // is done while the relay still reaches the real server.
      frame->tlcbServer()->showPopup();
      frame->tlcbServer()->hidePopup();
      const int at = frame->tlcbServer()->findText(server);
      ASSERT_GE(at, 0) << Dialogs.Shown.join(QLatin1Char('\n')).toStdString();
      frame->tlcbServer()->setCurrentIndex(at);
    }
    // From here on a new connection is accepted and left without an answer.
    relay.SetRelayed(0);
    // The relay counts over all passes, so the number is taken here to recognise the silent
    // connection of this one.
    const int silentBefore = relay.Silent();
    // Without a time limit of its own the server's end closes the wait.
    if (!c.Cancel)
      relay.DropAfter(300);
    // Made before the list opens, so that a connection attempt given up by Cancel is counted when
    // it ends.
    tessaly::test::TConnectsSeen connects;
    // Presses Cancel once the relay has seen a new silent connection. Pressed earlier, it might
    // end the wait before there was anything to wait for. In the other cases the condition stays
    // false and the wait ends by DropAfter.
    tessaly::test::TPanelWatch watch(&window,
                                     [&] { return c.Cancel && relay.Silent() > silentBefore; });
    // Starts the read. Its wait must be over when the watch is stopped below and its results are
    // read.
    list->showPopup();
    Process();
    list->hidePopup();
    watch.Stop();
    // The watch collects the message boxes of the wait in its own list; this puts the test's
    // recorder back for the next pass.
    Dialogs.Install();
    EXPECT_GT(relay.Silent(), silentBefore);
    EXPECT_FALSE(watch.Guarded);
    // The server list needs no database, so its panel names host and port alone, while the table
    // list names the database as well.
    EXPECT_TRUE(watch.Caption.startsWith(
        c.Tables ? QStringLiteral("Connecting to %1 on 127.0.0.1:%2")
                       .arg(Scratch->Name())
                       .arg(relay.Port())
                 : QStringLiteral("Connecting to 127.0.0.1:%1").arg(relay.Port())))
        << watch.Caption.toStdString();
    EXPECT_EQ(watch.Cancelled, c.Cancel);
    if (c.Cancel) {
      EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('|').toStdString();
    } else {
      ASSERT_EQ(watch.Shown.size(), 1);
      EXPECT_TRUE(watch.Shown.at(0).contains("handshake")) << watch.Shown.at(0).toStdString();
      EXPECT_GT(watch.TicksAtTheBox, 0); // the window ran its events while it waited
    }
    EXPECT_EQ(list->count(), 0);
    if (c.Cancel) {
      // Cancel lets the window go on while the attempt behind it is still pending. Closing the
      // silent connection lets that attempt end, and it is waited for so that it does not run into
      // the next pass or past the end of the test.
      relay.Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
  }
  relayed->Disconnect();
}

TEST_F(TableEditorPagesTest, ATriggerSavedInItsOwnWindowShowsOnTheTriggersPage) {
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  ASSERT_EQ(w->TriggersFm()->ItemCount(), 1);
  w->cxPages()->SetActivePage(w->tsTriggers());
  // Opens a trigger editor as a window of its own, with the table's editor staying open behind it.
  w->aNavBarAddItem()->trigger();
  Process();
  const QList<TfmTriggerView *> editors = OpenWindows<TfmTriggerView>();
  ASSERT_EQ(editors.size(), 1);
  TfmTriggerView *editor = editors.first();
  editor->rgType()->button(1)->setChecked(true); // AFTER: BEFORE INSERT is taken
  editor->DefinitionFm()->SetText("BEGIN\r\n  SET @n = 1;\r\nEND");
  // Saves the trigger from the other window. The page learns of it through the refresh links set
  // in SetUp, and Process lets that refresh arrive before the rows are counted.
  ASSERT_TRUE(editor->Compile()) << Dialogs.Shown.join('\n').toStdString();
  Process();
  ASSERT_EQ(w->TriggersFm()->ItemCount(), 2);
  QStringList names;
  for (int i = 0; i < 2; ++i)
    names << w->TriggersFm()->tlItems()->Items(i)->Texts(0);
  // Sorted, so that the test does not depend on the order in which the page lists the triggers.
  names.sort();
  EXPECT_EQ(names, QStringList({"orders_after_ins_tr1", "orders_bi"}));
  TTreeListNode *triggers = w->FindExplorerRootNode(GetObjectTypeImageIndex(39));
  ASSERT_TRUE(triggers);
  EXPECT_EQ(triggers->Count(), 2);
}

// A trigger dropped on the page leaves the server, the page, the database's
// trigger list and the explorer's folder of the database's triggers.
TEST_F(TableEditorPagesTest, ATriggerDroppedOnThePageLeavesTheDatabasesTriggerFolder) {
  QStringList removed;
  // Replaces this one link for the test and keeps the refresh links from SetUp. TearDown clears it
  // before the local list could be written to again.
  TfmDBDependObj::ExplorerLinks().RemoveObject = [&removed](const QString &name, int type,
                                                            TManagerDatabase *) {
    removed << QString::number(type) + " " + name;
  };
  // Loaded and checked first; otherwise the trigger missing from the list at the end would prove
  // nothing.
  Db->TriggerList()->Refresh();
  ASSERT_TRUE(Db->TriggerList()->FindByName("orders_bi"));
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  w->cxPages()->SetActivePage(w->tsTriggers());
  TTriggersFrame *page = w->TriggersFm();
  ASSERT_EQ(page->ItemCount(), 1);
  page->tlItems()->SetFocusedNode(page->tlItems()->Items(0));
  page->UpdateItemActions();
  EXPECT_EQ(page->aDropItem()->text(), "Drop Trigger orders_bi");
  Dialogs.Answers = {mrYes};
  page->aDropItem()->trigger();
  Process();
  ASSERT_EQ(Ddl->Shown.size(), 1);
  EXPECT_TRUE(Ddl->Shown.first().startsWith("DROP TRIGGER ")) << Ddl->Shown.first().toStdString();
  EXPECT_EQ(Client("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
                   "DATABASE()"),
            "0");
  EXPECT_EQ(page->ItemCount(), 0);
  EXPECT_FALSE(Db->TriggerList()->FindByName("orders_bi"));
  // One call with the type and the display name, which contains the table.
  EXPECT_EQ(removed, QStringList({"39 orders_bi on orders"}));
}

TEST_F(TableEditorPagesTest, DuplicatingAColumnFromTheExplorerCopiesItAndItsData) {
  ASSERT_EQ(Scratch->Exec("INSERT INTO customers VALUES (7); INSERT INTO orders VALUES (1, 7, 2, "
                          "'x')"),
            QString());
  TfmTableView *w = Open("orders");
  ASSERT_TRUE(w);
  TTreeListNode *fields = w->FindExplorerRootNode(GetObjectTypeImageIndex(4));
  ASSERT_TRUE(fields);
  // Takes w and fields by reference, so the same steps work on the second table once both are set
  // anew below. The assertion inside ends the lambda and not the test.
  auto duplicate = [&](int row) {
    w->tlExplorerTree()->ClearSelectionOfNodes();
    w->tlExplorerTree()->SetFocusedNode(fields->Items(row));
    w->UpdateExplorerActions();
    ASSERT_TRUE(w->aDuplicateItem()->isEnabled());
    w->aDuplicateItem()->trigger();
    Process();
  };
  QString proposed;
  OnDialog = [&proposed](QDialog *d) {
    auto *prompt = qobject_cast<TInputQueryForm *>(d);
    ASSERT_TRUE(prompt);
    proposed = prompt->Text();
    d->done(mrOk);
  };
  Dialogs.Answers = {mrYes}; // copy the data
  // Row 3 is note. Its copy must bring the column and the data, so the one row inserted above
  // reads "x" in note_new.
  duplicate(3);
  EXPECT_EQ(proposed, "note_new");
  EXPECT_EQ(Client("SELECT note_new FROM orders"), "x");
  EXPECT_EQ(w->FieldsFm()->ItemCount(), 5);
  // Looked up again, as the explorer may have built its nodes anew after the change.
  fields = w->FindExplorerRootNode(GetObjectTypeImageIndex(4));
  EXPECT_EQ(fields->Count(), 5);

  // a copy the server refuses (the row would grow too large) is reported
  ASSERT_EQ(Scratch->Exec("CREATE TABLE wide (a VARCHAR(40000)) CHARACTER SET latin1"), QString());
  Db->Tables()->RefreshNames();
  TfmTableView *wide = Open("wide");
  ASSERT_TRUE(wide);
  w = wide;
  fields = w->FindExplorerRootNode(GetObjectTypeImageIndex(4));
  ASSERT_TRUE(fields);
  Dialogs.Shown.clear();
  // In latin1 each character takes one byte, so a copy of the column would make 2 x 40000 = 80000
  // bytes, above the 65535 bytes MySQL allows for a row.
  duplicate(0);
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.join('\n').contains("Row size too large"))
      << Dialogs.Shown.join('\n').toStdString();
  EXPECT_FALSE(ShowCreate("wide").contains("a_new"));
  EXPECT_EQ(w->FieldsFm()->ItemCount(), 1);
}

// Duplicate Field on the Fields page: a copy the server refuses is reported
// once and leaves nothing behind, neither on the page nor in the table, so
// that the next change of the table (here its comment) makes no such
// column; the refused copy stayed among the columns as a new one, showed on
// the page and was created with the next compile of the table.
TEST_F(TableEditorPagesTest, ACopyTheServerRefusesFromTheFieldsPageLeavesNoColumnBehind) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE wide (a VARCHAR(40000), b VARCHAR(20)) "
                          "CHARACTER SET latin1"),
            QString());
  Db->Tables()->RefreshNames();
  TfmTableView *w = Open("wide");
  ASSERT_TRUE(w);
  TFieldsFrame *page = w->FieldsFm();
  ASSERT_EQ(page->ItemCount(), 2);
  page->tlItems()->SetFocusedNode(page->tlItems()->Items(0));
  page->UpdateItemActions();
  ASSERT_TRUE(page->aDuplicateItem()->isEnabled());
  // Accepts the proposed name; for column a that is a_new, the name looked for afterwards.
  OnDialog = [](QDialog *d) {
    ASSERT_TRUE(qobject_cast<TInputQueryForm *>(d));
    d->done(mrOk);
  };
  Dialogs.Shown.clear();
  page->aDuplicateItem()->trigger();
  Process();
  // The dialog has done its part. What follows must manage without another one.
  OnDialog = nullptr;
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(Dialogs.Shown.first().contains("Row size too large"))
      << Dialogs.Shown.first().toStdString();
  EXPECT_EQ(page->ItemCount(), 2);
  // Checks the model too, since the page could look right while the refused column still waited in
  // the table.
  EXPECT_FALSE(Db->Tables()->FindByName("wide")->Fields()->FindByName("a_new"));

  // An unrelated change makes the next compile build its statement from the model. A refused
  // column left there would be created along with the comment or make the compile fail.
  w->mmComment()->setPlainText("wide rows");
  ASSERT_TRUE(w->Compile()) << Dialogs.Shown.join('\n').toStdString();
  const QString text = ShowCreate("wide");
  EXPECT_TRUE(text.contains("COMMENT='wide rows'")) << text.toStdString();
  EXPECT_FALSE(text.contains("a_new")) << text.toStdString();
}

// The same refusal seen in the compile window, whose error the user leaves
// with Cancel: nothing more is shown (an empty error box followed) and the
// copy is gone.
TEST_F(TableEditorPagesTest, ACopyRefusedInTheCompileWindowAndCancelledShowsNothingMore) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE wide (a VARCHAR(40000), b VARCHAR(20)) "
                          "CHARACTER SET latin1"),
            QString());
  Db->Tables()->RefreshNames();
  TfmTableView *w = Open("wide");
  ASSERT_TRUE(w);
  TFieldsFrame *page = w->FieldsFm();
  page->tlItems()->SetFocusedNode(page->tlItems()->Items(0));
  page->UpdateItemActions();
  OnDialog = [](QDialog *d) { d->done(mrOk); };
  QString error;
  // Plays the compile window: it runs the batch, keeps the error as the window would show it, and
  // then leaves by ETransactionRollback, which is how Cancel reaches the caller. The caller must
  // take that exception as a decision of the user and not as an error to report.
  SetDDLExecutionHook([&error](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
    try {
      batch.ExecuteBatch(sql); // Execute: the window shows the error
    } catch (const Exception &e) {
      error = e.Message();
    }
    throw ETransactionRollback(); // Cancel
  });
  // The hook refers to the local error text, so it is removed on every way out of the test.
  const auto restore = qScopeGuard([] { SetDDLExecutionHook({}); });
  Dialogs.Shown.clear();
  page->aDuplicateItem()->trigger();
  Process();
  OnDialog = nullptr;
  // Proves that the statement really ran and was refused, so the silence checked next is not that
  // of a copy that was never tried.
  EXPECT_TRUE(error.contains("Row size too large")) << error.toStdString();
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(page->ItemCount(), 2);
  EXPECT_FALSE(ShowCreate("wide").contains("a_new"));
}
