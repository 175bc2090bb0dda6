// The tablespace and log-file group editors and their file pages. MariaDB
// has no NDB cluster, so these run without a server: a host that is not
// connected, its statements pinned as the model writes them.

#include "objecteditors/serverobjects/BaseClusterFilesFm.h"
#include "objecteditors/serverobjects/TableSpaceViewF.h"

#include "frames/ByteCalculatorFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "platform/ui/TreeList.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

namespace {

// Drives the tablespace and log file group editors and their file frames through a host model that
// exists only in memory. Each editor test fills a form's controls, then reads the statement the
// form builds or the message with which it refuses the entries. The frame tests load files from
// the model into a frame and ask which actions it allows, or save its rows back. Loaded puts an
// item into a collection through base-class qualified calls, so no derived version of Add or
// SetName runs. The fixture frees tracked editors before the Host they were given goes away.
template <class T> T *Loaded(TMyHostItemsCollection *collection, const QString &name) {
  auto *item = qobject_cast<T *>(collection->TCollection::Add());
  item->TMetaNamedItem::SetName(name);
  return item;
}

class ClusterEditorsTest : public DBDependTest {
protected:
  // Editors must be gone before Host, a member that is destroyed after TearDown. The QPointer
  // reads null for a window that is already deleted, and the cast then skips it. Closing without
  // questions keeps a changed form from asking.
  void TearDown() override {
    for (QPointer<QWidget> &w : Windows)
      if (auto *form = qobject_cast<TfmBaseChild *>(w.data())) {
        form->SetCloseWithoutQuestions(true);
        form->Free();
      }
    Process();
    DBDependTest::TearDown();
  }
  template <class T> T *Track(T *w) {
    Windows << w;
    return w;
  }
  // A new tablespace with every entry made.
  TfmTableSpaceView *FilledTablespace() {
    // The valid baseline: each test changes one thing from here. The box gets its group by hand
    // because Host holds none, and the space in "lg 1" forces backquotes in the statement, while
    // ts1 stays bare. The sizes are 1 MiB (1048576) and 128 MiB (134217728).
    TfmTableSpaceView *w = Track(NewTablespaceEditor(&Host));
    w->edName()->setText("ts1");
    w->cbLogFileGroup()->addItem("lg 1");
    w->cbLogFileGroup()->setCurrentIndex(0);
    w->frmExtentSize()->SetByteValue(1048576);
    w->frmDataFiles()->AddRow("ts1.dat", 134217728);
    return w;
  }
  // Returns the message of the refused entry. An empty string means that Compile returned, with
  // either result; an exception of another type passes through to the test.
  static QString InvalidEntry(TfmBaseServObject *w) {
    try {
      w->Compile();
    } catch (const EInvalidInputError &e) {
      return e.Message();
    }
    return QString();
  }

  TMyHost Host;
  QList<QPointer<QWidget>> Windows;
};

TEST_F(ClusterEditorsTest, ANewTablespaceGivesTheStatementOfItsControls) {
  TfmTableSpaceView *w = FilledTablespace();
  EXPECT_EQ(w->windowTitle().startsWith("New "), true) << w->windowTitle().toStdString();
  EXPECT_EQ(w->DDLFromControls(),
            "CREATE TABLESPACE ts1 ADD DATAFILE 'ts1.dat' USE LOGFILE GROUP `lg 1` EXTENT_SIZE = "
            "1048576 INITIAL_SIZE = 134217728 ENGINE = ndbcluster;");
  // The temporary object for the statement is gone again.
  EXPECT_EQ(Host.TableSpaces()->Count(), 0);
  // A size of -1 stands for the default: the row shows DEFAULT and the statement has no
  // INITIAL_SIZE. CREATE TABLESPACE takes the first file, so the second gets an ALTER of its own,
  // with the quote in its name doubled.
  w->frmDataFiles()->AddRow("more'.dat", -1);
  EXPECT_EQ(w->frmDataFiles()->tlItems()->Items(1)->Texts(1), QStringLiteral("DEFAULT"));
  EXPECT_TRUE(w->DDLFromControls().endsWith(
      "ALTER TABLESPACE ts1 ADD DATAFILE 'more''.dat' ENGINE = ndbcluster;"));
  w->resize(700, 460);
  Process();
  EXPECT_EQ(ClippedTexts(w), QStringList());
  Shoot(w, "TablespaceEditor");
}

TEST_F(ClusterEditorsTest, EachMissingEntryIsNamedAndNothingIsSent) {
  const struct {
    // Each function spoils one entry of an otherwise complete editor, so the message can only come
    // from that entry. A name of two blanks counts as missing, and so does an extent size of 0.
    std::function<void(TfmTableSpaceView *)> Clear;
    const char *Caption;
  } cases[] = {
      {[](TfmTableSpaceView *w) { w->edName()->setText("  "); }, "Name"},
      {[](TfmTableSpaceView *w) { w->cbLogFileGroup()->setCurrentIndex(-1); }, "Log file group"},
      {[](TfmTableSpaceView *w) { w->frmExtentSize()->SetByteValue(0); }, "Extent size"},
      {[](TfmTableSpaceView *w) { w->frmDataFiles()->tlItems()->Clear(); }, "Data files"},
  };
  for (const auto &c : cases) {
    TfmTableSpaceView *w = FilledTablespace();
    c.Clear(w);
    EXPECT_EQ(InvalidEntry(w),
              QStringLiteral("There is an error in entry field '%1'.").arg(c.Caption));
    // The refused editor is still one for a new object, and no half-made tablespace is left in the
    // host's list.
    EXPECT_FALSE(w->IsEditMode());
    EXPECT_EQ(Host.TableSpaces()->Count(), 0);
  }
}

TEST_F(ClusterEditorsTest, ALogFileGroupWithoutUndoFilesIsShownInTheErrorBox) {
  TfmLogFileGroupView *w = Track(NewLogFileGroupEditor(&Host));
  w->edName()->setText("lg 1");
  w->frmUndoBufSize()->SetByteValue(8388608);
  // Here Compile returns false and the message goes to a dialog, whereas the tablespace cases
  // catch it as an exception.
  EXPECT_FALSE(w->Compile());
  // value(0) gives an empty string when no dialog was shown, so the test fails there instead of
  // reading past the end of the list.
  EXPECT_EQ(Dialogs.Shown.value(0),
            QStringLiteral("There is an error in entry field 'Undo files'."));
  // The same editor goes on after the refusal: one file is enough to complete the statement.
  w->frmClusertFiles()->AddRow("undo'1.log", 16777216);
  EXPECT_EQ(w->DDLFromControls(), "CREATE LOGFILE GROUP `lg 1` ADD UNDOFILE 'undo''1.log' "
                                  "INITIAL_SIZE = 16777216 UNDO_BUFFER_SIZE = 8388608 ENGINE = "
                                  "ndbcluster;");
}

TEST_F(ClusterEditorsTest, AnExistingTablespaceDropsADataFileOnlyWhileAnotherIsLeft) {
  auto *ts = Loaded<TMyTablespace>(Host.TableSpaces(), "ts");
  ts->DataFiles()->AddLoaded("a.dat", 10);
  TTableSpaceDataFilesFrame frame;
  frame.SetEditMode(true);
  frame.LoadFromObject(ts->DataFiles());
  frame.SetItemIndex(0);
  // The only file of an existing tablespace cannot be dropped. With b.dat loaded as well, the same
  // check on row 1 gives true.
  EXPECT_FALSE(frame.IsDropEnabled());
  EXPECT_FALSE(frame.IsEditEnabled());
  ts->DataFiles()->AddLoaded("b.dat", -1);
  frame.LoadFromObject(ts->DataFiles());
  frame.SetItemIndex(1);
  EXPECT_TRUE(frame.IsDropEnabled());
  EXPECT_EQ(frame.tlItems()->Items(1)->Texts(1), QStringLiteral("DEFAULT"));
  // A new tablespace's rows are edited and dropped freely.
  frame.SetEditMode(false);
  EXPECT_TRUE(frame.IsEditEnabled());
  EXPECT_TRUE(frame.IsDropEnabled());
}

TEST_F(ClusterEditorsTest, AnExistingLogFileGroupOnlyAddsUndoFiles) {
  auto *lg = Loaded<TMyLogFileGroup>(Host.LogFileGroups(), "lg");
  lg->UndoFiles()->AddLoaded("u1.log", 100);
  lg->UndoFiles()->AddLoaded("u2.log", 200);
  TLFGUndoFilesFrame frame;
  frame.SetEditMode(true);
  frame.LoadFromObject(lg->UndoFiles());
  frame.SetItemIndex(1);
  EXPECT_TRUE(frame.IsAddEnabled());
  EXPECT_FALSE(frame.IsEditEnabled());
  // Two files are loaded, so this is not the rule for the last file that tablespaces have: undo
  // files of an existing group are not dropped at any count.
  EXPECT_FALSE(frame.IsDropEnabled());
  // The rows become the files in order, with DEFAULT as -1.
  TLFGUndoFilesFrame draft;
  draft.AddRow("x.log", -1);
  draft.AddRow("y.log", 5);
  auto *fresh = Host.LogFileGroups()->Add();
  draft.SaveToObject(fresh->UndoFiles());
  ASSERT_EQ(fresh->UndoFiles()->Count(), 2);
  EXPECT_EQ(fresh->UndoFiles()->GetItems(0)->InitialSize(), -1);
  EXPECT_EQ(fresh->UndoFiles()->GetItems(1)->Name(), QStringLiteral("y.log"));
}

} // namespace
