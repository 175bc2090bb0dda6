// A new table from the create-table frame against the sandbox: rows typed
// in the grid, key marks, the DDL preview, the created table read back by
// the mariadb client, and refusals that keep everything typed.

#include "objecteditors/CreateTableF.h"
#include "objecteditors/AddColumnF.h"
#include "objecteditors/EditColumnFm.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/TablePropFm.h"

#include "frames/DDLFrame.h"
#include "shell/BaseF.h"
#include "shell/OkCancelFr.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"
#include "tests/support/WindowShots.h"

#include "foundation/storage/PropRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QGroupBox>
#include <QSpinBox>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace CreateTableRules;
using G = TCreateTableGrid;

TEST(CreateTableRulesTest, KeyMarksRenumberAndNamesCountOn) {
  struct Case {
    QList<int> Marks;
    int Row;
    QList<int> After;
    bool Marked;
  };
  const Case cases[] = {
      {{-1, -1, -1}, 1, {-1, 0, -1}, true},
      {{0, 1, 2}, 1, {0, -1, 1}, false}, // the third moves down to place 1
      {{2, -1, 0, 1}, 1, {2, 3, 0, 1}, true},
      {{2, -1, 0, 1}, 2, {1, -1, -1, 0}, false},
      {{0}, 5, {0}, false}, // outside the rows nothing changes
  };
  for (const Case &c : cases) {
    QList<int> marks = c.Marks;
    EXPECT_EQ(ToggleKeyMark(marks, c.Row), c.Marked);
    EXPECT_EQ(marks, c.After);
  }
  EXPECT_EQ(ProposedFieldNumber(1, {}), 1);
  EXPECT_EQ(ProposedFieldNumber(3, {"field1", "id"}), 3);
  EXPECT_EQ(ProposedFieldNumber(3, {"field7", "fieldx"}), 8);
  EXPECT_EQ(ProposedFieldNumber(2, {"Field9"}), 2); // the prefix is case-sensitive
}

class CreateTableTest : public ObjEditorTest {
protected:
  TfmCreateTbl *OpenWindow(bool showEditor = false) {
    TfmCreateTbl *w = NewTableEditor(Db, showEditor);
    EXPECT_NE(w, nullptr);
    Track(w);
    return w;
  }
  // Types a character into a cell of a row, as the user starts an edit.
  static void TypeInto(TCreateTableGrid *grid, int row, int column, const QString &text) {
    grid->setCurrentIndex(grid->Model()->IndexOf(grid->Items(row), column));
    // The first key opens the editor, which takes the rest.
    QTest::keyClick(grid, text.at(0).toLatin1());
    QWidget *editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text.mid(1));
    grid->CloseEditor();
  }
  static QStringList Row(TCreateTableGrid *grid, int row) {
    QStringList texts;
    for (int c = 0; c < grid->ColumnCount(); ++c)
      texts << grid->Items(row)->Texts(c);
    return texts;
  }
  // Adds a column row by typing its name into the entry row.
  static void AddColumn(TCreateTableGrid *grid, const QString &name) {
    const int row = grid->Count() - 1;
    TypeInto(grid, row, G::colName, name);
  }
};

TEST_F(CreateTableTest, TypingInTheEntryRowMakesAColumnAndANewEntryRow) {
  TfmCreateTbl *w = OpenWindow();
  TCreateTableFm *f = w->CreateTableFm();
  TCreateTableGrid *grid = f->tlField();
  EXPECT_EQ(w->windowTitle(), "New Table - [objed]");
  EXPECT_EQ(f->TableName(), "new_table1");
  ASSERT_EQ(grid->Count(), 1);
  EXPECT_EQ(Row(grid, 0), QStringList({"", "", "", "", "", "False", ""}));
  EXPECT_FALSE(f->aEditField()->isEnabled());
  EXPECT_FALSE(f->IsCompileEnable());

  TypeInto(grid, 0, G::colDefault, "7");
  ASSERT_EQ(grid->Count(), 2);
  EXPECT_EQ(Row(grid, 0), QStringList({"", "field1", "INTEGER", "11", "0", "False", "7"}));
  EXPECT_EQ(Row(grid, 1), QStringList({"", "", "", "", "", "False", ""}));
  EXPECT_TRUE(f->IsColumnRow(grid->Items(0)));
  EXPECT_FALSE(f->IsColumnRow(grid->Items(1)));
  EXPECT_TRUE(f->IsCompileEnable());
  EXPECT_TRUE(w->IsObjectChanged());

  // the name the user types is kept; the number counts on past the others
  TypeInto(grid, 1, G::colName, "qty");
  TypeInto(grid, 2, G::colPrec, "2");
  EXPECT_EQ(Row(grid, 1).mid(1, 2), QStringList({"qty", "INTEGER"}));
  EXPECT_EQ(Row(grid, 2).at(1), "field3");
  // Tab walks the cells, from the last one of a row to the next row's first
  grid->setCurrentIndex(grid->Model()->IndexOf(grid->Items(0), G::colDefault));
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(grid->currentIndex().row(), 1);
  EXPECT_EQ(grid->currentIndex().column(), int(G::colPrimary));
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(grid->currentIndex().column(), int(G::colName));
  // a changed type brings its size and scale; a type without a scale refuses the cell
  bool accept = true;
  grid->OnEdited(grid->Items(2), G::colType, "DECIMAL", accept);
  grid->Items(2)->SetTexts(G::colType, "DECIMAL");
  EXPECT_EQ(Row(grid, 2).mid(3, 2), QStringList({"11", "0"}));
  bool allow = true;
  grid->OnEditing(grid->Items(1), G::colPrec, allow);
  EXPECT_FALSE(allow);
  grid->OnEditing(grid->Items(2), G::colPrec, allow = true);
  EXPECT_TRUE(allow);

  // the DDL page previews the statement; the Fields group shows on its page only
  f->pcTableInfo()->SetActivePage(f->tsFields());
  EXPECT_TRUE(w->ngFields()->Visible());
  f->pcTableInfo()->SetActivePage(f->tsDDL());
  EXPECT_FALSE(w->ngFields()->Visible());
  EXPECT_TRUE(f->frmTableDDL()->Text().startsWith("CREATE TABLE `new_table1`"))
      << f->frmTableDDL()->Text().toStdString();
  EXPECT_TRUE(f->frmTableDDL()->Text().contains("`qty`")) << f->frmTableDDL()->Text().toStdString();
  // the preview left nothing behind in the model
  EXPECT_EQ(Db->Tables()->FindByName("new_table1"), nullptr);
  f->frmTableProp()->edTable()->clear();
  f->pcTableInfo()->SetActivePage(f->tsTable());
  f->pcTableInfo()->SetActivePage(f->tsDDL());
  EXPECT_EQ(f->frmTableDDL()->Text(), QString());

  f->pcTableInfo()->SetActivePage(f->tsFields());
  f->frmTableProp()->edTable()->setText("shot");
  w->resize(900, 560);
  Shoot(w, "create-table-fields");
  EXPECT_EQ(ClippedTexts(w), QStringList());
}

// Typed as a user types: every key goes to the widget that has the focus.
// Tables and views share one set of names on the server.
TEST_F(CreateTableTest, TheProposedNamePassesOverTablesAndViews) {
  ASSERT_EQ(
      Scratch->Exec("CREATE TABLE new_table1 (a INT); CREATE VIEW new_table2 AS SELECT 1 AS a"),
      "");
  EXPECT_EQ(OpenWindow()->CreateTableFm()->TableName(), "new_table3");
}

TEST_F(CreateTableTest, LeavingTheTypeCellUnchangedKeepsTheSizeTyped) {
  TfmCreateTbl *w = OpenWindow();
  TCreateTableFm *f = w->CreateTableFm();
  TCreateTableGrid *grid = f->tlField();
  w->show();
  QApplication::setActiveWindow(w);
  f->pcTableInfo()->SetActivePage(f->tsFields());
  grid->setFocus();
  Process();
  const auto type = [&](const QString &keys) {
    for (QChar c : keys) {
      QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
      Process();
    }
  };
  const auto press = [&](Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    Process();
  };
  grid->setCurrentIndex(grid->Model()->IndexOf(grid->Items(0), G::colName));
  type("id");
  press(Qt::Key_Tab);
  type("VARC");
  press(Qt::Key_Tab);
  type("40");
  press(Qt::Key_Return);
  ASSERT_EQ(Row(grid, 0), QStringList({"", "id", "VARCHAR", "40", "0", "False", ""}));

  struct Case {
    QList<Qt::Key> Keys; // on the type cell
    QString Size;
  };
  const Case cases[] = {
      {{Qt::Key_F2, Qt::Key_Return}, "40"},
      {{Qt::Key_F2, Qt::Key_Tab}, "40"},
      {{Qt::Key_F2, Qt::Key_Escape}, "40"},
      // another type brings its own size
      {{Qt::Key_F2, Qt::Key_C, Qt::Key_Return}, "20"},
  };
  for (const Case &c : cases) {
    grid->setCurrentIndex(grid->Model()->IndexOf(grid->Items(0), G::colType));
    for (Qt::Key key : c.Keys)
      press(key);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(Row(grid, 0).at(G::colSize), c.Size) << Row(grid, 0).join('|').toStdString();
  }
  EXPECT_EQ(Row(grid, 0).at(G::colType), "CHAR");
}

TEST_F(CreateTableTest, KeyMarksRenumberAndCreateThePrimaryKeyInMarkingOrder) {
  TfmCreateTbl *w = OpenWindow();
  TCreateTableFm *f = w->CreateTableFm();
  TCreateTableGrid *grid = f->tlField();
  f->frmTableProp()->edTable()->setText("keyed");
  for (const char *name : {"a", "b", "c", "d"})
    AddColumn(grid, name);
  ASSERT_EQ(f->ColumnRowCount(), 4);
  // the entry row cannot be marked
  f->ToggleKeyMark(grid->Items(4));
  EXPECT_EQ(f->KeyMark(grid->Items(4)), -1);
  // c, then a, then b (Space on the focused row); then b goes again
  f->ToggleKeyMark(grid->Items(2));
  f->ToggleKeyMark(grid->Items(0));
  grid->SetFocusedNode(grid->Items(1));
  QTest::keyClick(grid, Qt::Key_Space);
  EXPECT_EQ(f->KeyMark(grid->Items(1)), 2);
  EXPECT_EQ(Row(grid, 1).at(G::colNotNull), "True");
  f->ToggleKeyMark(grid->Items(1));
  f->ToggleKeyMark(grid->Items(3));
  EXPECT_EQ(f->KeyMark(grid->Items(2)), 0);
  EXPECT_EQ(f->KeyMark(grid->Items(0)), 1);
  EXPECT_EQ(f->KeyMark(grid->Items(1)), -1);
  EXPECT_EQ(f->KeyMark(grid->Items(3)), 2);
  // unmarking keeps the Not Null the mark set
  EXPECT_EQ(Row(grid, 1).at(G::colNotNull), "True");
  f->ToggleKeyMark(grid->Items(0));
  EXPECT_EQ(f->KeyMark(grid->Items(3)), 1); // shown as 2

  // moving a row keeps its mark; deleting a marked row renumbers the rest
  grid->SetFocusedNode(grid->Items(3));
  f->MoveUp();
  EXPECT_EQ(Row(grid, 2).at(G::colName), "d");
  EXPECT_EQ(f->KeyMark(grid->Items(2)), 1);
  grid->SetFocusedNode(grid->Items(3));
  f->DeleteField(); // c, the first key column
  EXPECT_EQ(f->ColumnRowCount(), 3);
  EXPECT_EQ(Row(grid, 2).at(G::colName), "d");
  EXPECT_EQ(f->KeyMark(grid->Items(2)), 0);
  EXPECT_EQ(grid->FocusedNode(), grid->Items(2)); // the last column row
  f->ToggleKeyMark(grid->Items(0));

  w->resize(900, 560);
  f->pcTableInfo()->SetActivePage(f->tsFields());
  Process();
  Shoot(w, "create-table-keys");
  f->pcTableInfo()->SetActivePage(f->tsTable());
  Shoot(w, "create-table-properties");
  EXPECT_EQ(ClippedTexts(w), QStringList());

  QStringList added;
  TfmDBDependObj::ExplorerLinks().AddObject = [&](const QString &name, int type,
                                                  TManagerDatabase *) {
    added << QStringLiteral("%1/%2").arg(name).arg(type);
  };
  QPointer<TfmCreateTbl> alive = w;
  w->aCompile()->trigger();
  Process();
  TfmDBDependObj::ExplorerLinks().AddObject = nullptr;
  EXPECT_EQ(Shown(), QString());
  EXPECT_EQ(added, QStringList({"keyed/1"}));
  EXPECT_TRUE(!alive || !alive->isVisible());
  const QString ddl = Client("SHOW CREATE TABLE keyed");
  EXPECT_TRUE(ddl.contains("PRIMARY KEY (`d`,`a`)")) << ddl.toStdString();
  EXPECT_TRUE(ddl.contains("`d` int(11) NOT NULL")) << ddl.toStdString();
  EXPECT_TRUE(ddl.contains("`b` int(11) NOT NULL")) << ddl.toStdString();
}

TEST_F(CreateTableTest, TheColumnDialogMarksASecondColumnForAKeyOverBoth) {
  TfmCreateTbl *w = OpenWindow();
  TCreateTableFm *f = w->CreateTableFm();
  TCreateTableGrid *grid = f->tlField();
  f->frmTableProp()->edTable()->setText("two_keys");
  // Each new column ticked "Primary key" in the dialog, as a user does.
  QList<bool> offered;
  SetDialogRunHook([&offered](QDialog *dialog) {
    auto *d = qobject_cast<TfmAddColumn *>(dialog);
    ASSERT_NE(d, nullptr);
    QCheckBox *key = d->frmEditColumn()->chPrimKey();
    offered << key->isEnabled();
    if (key->isEnabled() && !key->isChecked())
      key->click();
    QMetaObject::invokeMethod(
        dialog, [d] { d->frmOkCancel()->buOK()->click(); }, Qt::QueuedConnection);
  });
  for (int i = 0; i < 3; ++i) {
    grid->SetFocusedNode(grid->Items(grid->Count() - 1));
    f->InsertField();
  }
  SetDialogRunHook({});
  EXPECT_EQ(offered, (QList<bool>{true, true, true}));
  ASSERT_EQ(f->ColumnRowCount(), 3);
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(f->KeyMark(grid->Items(row)), row);
    EXPECT_EQ(Row(grid, row).at(G::colNotNull), "True");
  }
  // Unmarked in the grid, the third stays a plain column.
  f->ToggleKeyMark(grid->Items(2));

  QStringList sent;
  SetDDLExecutionHook([&sent](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
    sent << sql;
    batch.ExecuteBatch(sql);
  });
  w->aCompile()->trigger();
  Process();
  SetDDLExecutionHook({});
  EXPECT_EQ(Shown(), QString());
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent[0].count("PRIMARY KEY"), 1) << sent[0].toStdString();
  EXPECT_TRUE(sent[0].contains("PRIMARY KEY (`field1`, `field2`)") ||
              sent[0].contains("PRIMARY KEY (`field1`,`field2`)"))
      << sent[0].toStdString();
  EXPECT_EQ(Client("SELECT GROUP_CONCAT(COLUMN_NAME ORDER BY SEQ_IN_INDEX) FROM "
                   "information_schema.STATISTICS WHERE TABLE_SCHEMA = DATABASE() AND "
                   "TABLE_NAME = 'two_keys' AND INDEX_NAME = 'PRIMARY'"),
            "field1,field2");
}

TEST_F(CreateTableTest, NoColumnsAndRefusalsLoseNothing) {
  TfmCreateTbl *w = OpenWindow();
  TCreateTableFm *f = w->CreateTableFm();
  TCreateTableGrid *grid = f->tlField();
  f->frmTableProp()->edTable()->setText("refused");
  w->aCompile()->trigger();
  EXPECT_EQ(Shown(), "Table fields are not specified.");
  EXPECT_TRUE(w->isVisible());

  // two columns of one name: the server refuses, the rows stay
  Dialogs.Shown.clear();
  AddColumn(grid, "x");
  AddColumn(grid, "x");
  f->mmDesc()->setPlainText("kept");
  w->aCompile()->trigger();
  Process();
  EXPECT_TRUE(Shown().contains("Duplicate column name")) << Shown().toStdString();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->IsCompiled());
  EXPECT_EQ(f->ColumnRowCount(), 2);
  EXPECT_EQ(f->mmDesc()->toPlainText(), "kept");
  EXPECT_EQ(Db->Tables()->FindByName("refused"), nullptr);
  EXPECT_EQ(Client("SHOW TABLES LIKE 'refused'"), QString());

  // mended, it goes; a failed try before leaves nothing in the way
  grid->Items(1)->SetTexts(G::colName, "y");
  w->aCompile()->trigger();
  Process();
  EXPECT_EQ(Client("SHOW TABLES LIKE 'refused'"), "refused");
  EXPECT_EQ(Client("SELECT TABLE_COMMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                   "DATABASE() AND TABLE_NAME = 'refused'"),
            "kept");
}

TEST_F(CreateTableTest, AMergeTableHidesTheFieldsAndTakesTheColumnsOfItsFirstTable) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE m1 (id INT NOT NULL, v VARCHAR(5)) ENGINE=MyISAM; "
                          "CREATE TABLE m2 (id INT NOT NULL, v VARCHAR(5)) ENGINE=MyISAM"),
            "");
  Db->Tables()->RefreshNames();
  TfmCreateTbl *w = OpenWindow();
  TCreateTableFm *f = w->CreateTableFm();
  TfrmTableProp *props = f->frmTableProp();
  props->edTable()->setText("merged");
  props->cbTableType()->setCurrentIndex(
      props->cbTableType()->findData(int(TMyTableType::myttMerge)));
  ASSERT_EQ(props->TableType(), TMyTableType::myttMerge);
  EXPECT_FALSE(f->tsFields()->TabVisible());
  EXPECT_FALSE(f->tsPartitions()->TabVisible());
  props->cbMrgFirstTable()->setCurrentText("m1");
  for (int i = 0; i < props->clbMrgSecondTables()->count(); ++i)
    if (props->clbMrgSecondTables()->item(i)->text() == "m2")
      props->clbMrgSecondTables()->item(i)->setCheckState(Qt::Checked);
  EXPECT_TRUE(f->CheckFields()); // no rows needed
  w->aCompile()->trigger();
  Process();
  EXPECT_EQ(Shown(), QString());
  const QString ddl = Client("SHOW CREATE TABLE merged");
  EXPECT_TRUE(ddl.contains("`v` varchar(5)")) << ddl.toStdString();
  EXPECT_TRUE(ddl.contains("UNION=(`m1`,`m2`)")) << ddl.toStdString();
}

TEST_F(CreateTableTest, ClosingAsksWhetherToCreate) {
  struct Case {
    int Answer;
    bool Closed;
    bool Created;
  };
  const Case cases[] = {{mrCancel, false, false}, {mrNo, true, false}, {mrYes, true, true}};
  int n = 0;
  for (const Case &c : cases) {
    TfmCreateTbl *w = OpenWindow();
    const QString name = QStringLiteral("asked%1").arg(++n);
    w->CreateTableFm()->frmTableProp()->edTable()->setText(name);
    AddColumn(w->CreateTableFm()->tlField(), "id");
    Dialogs.Shown.clear();
    Dialogs.Answers = {c.Answer};
    EXPECT_EQ(w->CloseQuery(), c.Closed);
    EXPECT_EQ(Shown(), "Do you wish to create the new table?");
    EXPECT_EQ(Client("SHOW TABLES LIKE '" + name + "'"), c.Created ? name : QString());
  }
  // an empty grid closes without a question
  TfmCreateTbl *w = OpenWindow();
  Dialogs.Shown.clear();
  EXPECT_TRUE(w->CloseQuery());
  EXPECT_EQ(Shown(), QString());
}

TEST_F(CreateTableTest, TheModalDialogCreatesAndAnswersTheName) {
  auto *dialog = Track(CreateForm<TfmCreateTableM>());
  dialog->SetDatabase(Db);
  dialog->CreateTableFm()->NewTable("from_designer");
  EXPECT_EQ(dialog->windowTitle(), "New Table - [objed]");
  EXPECT_FALSE(dialog->frmOkCancel()->buOK()->isDefault());
  EXPECT_FALSE(dialog->ApplyOk());
  EXPECT_EQ(Shown(), "Table fields are not specified.");
  AddColumn(dialog->CreateTableFm()->tlField(), "id");
  // a temporary table is created on this session and the dialog stays
  dialog->CreateTableFm()->frmTableProp()->chTemporary()->setChecked(true);
  EXPECT_FALSE(dialog->ApplyOk());
  dialog->CreateTableFm()->frmTableProp()->chTemporary()->setChecked(false);
  dialog->CreateTableFm()->frmTableProp()->edTable()->setText("from_designer2");
  EXPECT_TRUE(dialog->ApplyOk());
  EXPECT_EQ(Client("SHOW TABLES LIKE 'from_designer%'"), "from_designer2");
}

} // namespace

// Insert Field and Edit Field go through the column dialog: what is typed
// there makes and changes the row; the grid's column widths are kept for
// the next window.
TEST_F(CreateTableTest, InsertAndEditFieldGoThroughTheColumnDialogAndTheWidthsAreKept) {
  TfmCreateTbl *w = OpenWindow();
  TCreateTableFm *f = w->CreateTableFm();
  TCreateTableGrid *grid = f->tlField();
  QStringList opened;
  const auto answer = [&opened](const QString &name, const QString &type) {
    SetDialogRunHook([&opened, name, type](QDialog *dialog) {
      auto *d = qobject_cast<TfmAddColumn *>(dialog);
      if (!d) {
        // The question of a changed type: Yes.
        opened << QStringLiteral("asked");
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->done(mrYes); }, Qt::QueuedConnection);
        return;
      }
      TfrmEditColumn *c = d->frmEditColumn();
      opened << c->edField()->text() + QLatin1Char(' ') + c->cbType()->currentText();
      c->edField()->setText(name);
      c->cbType()->setCurrentText(type);
      QMetaObject::invokeMethod(
          dialog, [d] { d->frmOkCancel()->buOK()->click(); }, Qt::QueuedConnection);
    });
  };
  answer("price", "INTEGER");
  grid->SetFocusedNode(grid->Items(grid->Count() - 1));
  f->InsertField();
  ASSERT_EQ(f->ColumnRowCount(), 1);
  EXPECT_EQ(Row(grid, 0).at(G::colName), "price");
  EXPECT_EQ(Row(grid, 0).at(G::colType), "INTEGER");
  // The dialog opens on the focused column, and its changes reach the row.
  answer("cost", "BIGINT");
  grid->SetFocusedNode(grid->Items(0));
  f->EditField();
  SetDialogRunHook({});
  // A new table has no data to lose, but the type change is asked about as
  // the column dialog does elsewhere.
  ASSERT_GE(opened.size(), 2);
  EXPECT_EQ(opened[1], "price INTEGER");
  ASSERT_EQ(f->ColumnRowCount(), 1);
  EXPECT_EQ(Row(grid, 0).at(G::colName), "cost");
  EXPECT_EQ(Row(grid, 0).at(G::colType), "BIGINT");

  // Widths as a stored set gives them make the columns the user's to size.
  QList<int> widths(grid->ColumnCount(), 60);
  f->LoadColumnWidth(widths);
  grid->Columns(G::colName)->SetWidth(173);
  grid->Columns(G::colDefault)->SetWidth(91);
  w->DoSaveSettings();
  TfmCreateTbl *again = OpenWindow();
  TCreateTableGrid *other = again->CreateTableFm()->tlField();
  EXPECT_EQ(other->Columns(G::colName)->Width(), 173);
  EXPECT_EQ(other->Columns(G::colDefault)->Width(), 91);
}

// Before any widths were stored the columns fill the grid and the user can
// size them (they used to stretch, which a drag cannot change).
// In a window area, as the program holds its windows, the New Table window
// takes the help topic of the page shown, and the window around the area
// keeps its own.
TEST_F(CreateTableTest, TheHelpTopicFollowsThePageInAWindowOfAWindowArea) {
  TBaseForm host;
  host.AssignHelpContext(1000);
  auto *area = new TMdiArea(&host);
  (new QVBoxLayout(&host))->addWidget(area);
  host.resize(1000, 800);
  host.show();
  ShellHooks().AddWindow = [area](QWidget *window) {
    WindowsManager()->AddWindow(window);
    area->AddChild(window);
  };
  TfmCreateTbl *w = OpenWindow();
  ASSERT_NE(w, nullptr);
  Process(); // a shown window is listed once the show is through
  auto closeFirst = qScopeGuard([w = QPointer<TfmCreateTbl>(w)] {
    if (w)
      w->Free();
    Process();
  });
  ASSERT_NE(w->window(), static_cast<QWidget *>(w));
  TCreateTableFm *f = w->CreateTableFm();
  const std::pair<TTabSheet *, int> cases[] = {{f->tsFields(), 5423}, {f->tsTable(), 5480}};
  for (const auto &[page, topic] : cases) {
    f->pcTableInfo()->SetActivePage(page);
    EXPECT_EQ(w->HelpContext(), topic) << page->objectName().toStdString();
    EXPECT_EQ(host.HelpContext(), 1000);
  }
}

TEST_F(CreateTableTest, ANewWindowsColumnsFillTheGridAndCanBeSized) {
  TfmCreateTbl *first = OpenWindow();
  // No stored widths: a set of zeros keeps the window's own.
  WriteRegIntArray(QList<int>(first->CreateTableFm()->ColCount(), 0), HKEY_CURRENT_USER,
                   QLatin1Char(','), QStringLiteral("ColWidths"),
                   first->GetSettingsKey() + QLatin1Char('\\') + first->GetSettingsSection(0) +
                       QStringLiteral("\\ListView"));
  TfmCreateTbl *w = OpenWindow(true);
  w->resize(1000, 700);
  QApplication::processEvents();
  TCreateTableGrid *grid = w->CreateTableFm()->tlField();
  QHeaderView *header = grid->header();
  int total = 0;
  for (int c = 0; c < grid->ColumnCount(); ++c) {
    EXPECT_EQ(header->sectionResizeMode(c), QHeaderView::Interactive) << c;
    // Every caption fits its column.
    EXPECT_GE(grid->Columns(c)->Width(),
              header->fontMetrics().horizontalAdvance(grid->Columns(c)->Caption()))
        << c;
    total += grid->Columns(c)->Width();
  }
  EXPECT_GE(total, grid->viewport()->width());
  grid->Columns(G::colName)->SetWidth(211);
  EXPECT_EQ(grid->Columns(G::colName)->Width(), 211);
}

namespace {

// The table page of a tall window keeps the storage options' rows together
// at the top of their box (the box is as tall as its largest engine page);
// the description takes the rest of the height.
// A column made in the dialog from a double click on the entry row, its size
// then typed in the grid: the size the row shows is the size created.
TEST_F(CreateTableTest, ASizeTypedInTheGridReachesAColumnMadeInTheDialog) {
  TfmCreateTbl *w = OpenWindow();
  TCreateTableFm *f = w->CreateTableFm();
  TCreateTableGrid *grid = f->tlField();
  f->frmTableProp()->edTable()->setText("sized_in_grid");
  w->resize(900, 560);
  w->show();
  QApplication::setActiveWindow(w);
  f->pcTableInfo()->SetActivePage(f->tsFields());
  Process();
  struct Case {
    bool UseSize;  // "Use size" ticked in the dialog
    int Size;      // its size there
    QString Typed; // then typed into the row's Size cell, if anything
    QString Shown; // the row's Size cell after the dialog
    QString Created;
  };
  const Case cases[] = {
      {false, 0, "7", "0", "int(7)"},
      {true, 9, "", "9", "int(9)"},
      {true, 9, "5", "9", "int(5)"},
      {false, 0, "", "0", "int(11)"},
  };
  for (const Case &c : cases) {
    SetDialogRunHook([&c](QDialog *dialog) {
      auto *d = qobject_cast<TfmAddColumn *>(dialog);
      ASSERT_NE(d, nullptr);
      TfrmEditColumn *e = d->frmEditColumn();
      EXPECT_EQ(e->cbType()->currentText(), "INTEGER");
      if (c.UseSize) {
        e->chUseSize()->click();
        e->edSize()->setValue(c.Size);
      }
      QMetaObject::invokeMethod(
          dialog, [d] { d->frmOkCancel()->buOK()->click(); }, Qt::QueuedConnection);
    });
    const int row = grid->Count() - 1;
    grid->SetFocusedNode(grid->Items(row));
    const QRect cell = grid->visualRect(grid->Model()->IndexOf(grid->Items(row), G::colType));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    Process();
    SetDialogRunHook({});
    ASSERT_EQ(f->ColumnRowCount(), row + 1);
    EXPECT_EQ(Row(grid, row).at(G::colSize), c.Shown);
    if (!c.Typed.isEmpty()) {
      grid->setCurrentIndex(grid->Model()->IndexOf(grid->Items(row), G::colSize));
      QTest::keyClick(grid, Qt::Key_F2);
      QWidget *editor = grid->indexWidget(grid->currentIndex());
      ASSERT_NE(editor, nullptr);
      QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(editor, c.Typed);
      QTest::keyClick(editor, Qt::Key_Return);
      Process();
      EXPECT_EQ(Row(grid, row).at(G::colSize), c.Typed);
    }
  }
  w->aCompile()->trigger();
  Process();
  EXPECT_EQ(Shown(), QString());
  const QString ddl = Client("SHOW CREATE TABLE sized_in_grid");
  for (int i = 0; i < int(std::size(cases)); ++i)
    EXPECT_TRUE(ddl.contains(QStringLiteral("`field%1` %2").arg(i + 1).arg(cases[i].Created)))
        << i << ": " << ddl.toStdString();
}

TEST_F(CreateTableTest, TheStorageOptionsStayTogetherInATallWindow) {
  TfmCreateTbl *w = OpenWindow();
  w->resize(1000, 1000);
  w->show();
  QApplication::processEvents();
  TfrmTableProp *prop = w->CreateTableFm()->frmTableProp();
  const QRect first = prop->seAutoIncrement()->geometry(),
              second = prop->seAvgRowLength()->geometry();
  EXPECT_LE(second.top() - first.bottom(), 12) << first.bottom() << " " << second.top();
  auto *box = prop->findChild<QGroupBox *>(QStringLiteral("gbStorageOptions"));
  ASSERT_NE(box, nullptr);
  const auto below = [box](QWidget *last) {
    return box->height() - last->mapTo(box, QPoint(0, last->height())).y();
  };
  EXPECT_LE(below(prop->chCheckSum()), 24);
  if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
    w->grab().save(QDir(dir).filePath(QStringLiteral("new-table-window.png")));
  // a MERGE table's page gets the room it needs
  prop->cbTableType()->setCurrentText(QStringLiteral("MERGE"));
  QApplication::processEvents();
  QWidget *merge = prop->findChild<QWidget *>(QStringLiteral("tsMerge1"));
  ASSERT_NE(merge, nullptr);
  ASSERT_TRUE(merge->isVisible());
  EXPECT_GE(merge->height(), merge->sizeHint().height());
}

} // namespace
