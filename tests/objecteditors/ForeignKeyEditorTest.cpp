// The foreign key dialog and the Foreign Keys page over sandbox tables:
// keys into this and another database, the question for referenced
// columns without a key, names that need quoting in the dialog's own
// statements, and a refused key that changes nothing.

#include "objecteditors/AddForeignKeyF.h"
#include "objecteditors/AddVirtualForeignKeyF.h"
#include "objecteditors/FieldsFm.h"
#include "objecteditors/ForeignFm.h"

#include "frames/controls/krDualList.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include "tests/objecteditors/TablePartsTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Drives the foreign key dialogs and pages against a live scratch schema, judging most saves
// twice: by the statement text gathered in Ddl->Shown and by the table definition read back
// through ShowCreate. A typical test makes a dialog with NewDialog, loads it with one of the
// Prepare calls, picks the referenced table, pairs columns and saves. The table has to be picked
// before the referenced columns, because picking it fills their list. Answers to questions go into
// Dialogs.Answers before the call that asks, and OnDialog is set before the action that opens a
// dialog from a page.
class ForeignKeyEditorTest : public TablePartsTest {
protected:
  // The rows are built so that a key can be added over existing data: orders uses customer_id 1
  // and 2 and code 10 and 20, and customers holds all four values. customers.code has no index,
  // and note is text, which makes it unfit to reference an integer.
  QString Fixture() const override {
    return "CREATE TABLE customers (id INT NOT NULL PRIMARY KEY, code INT) ENGINE=InnoDB;"
           "CREATE TABLE orders (id INT NOT NULL PRIMARY KEY, customer_id INT, code INT, "
           "note VARCHAR(20)) ENGINE=InnoDB;"
           "INSERT INTO customers VALUES (1, 10), (2, 20);"
           "INSERT INTO orders VALUES (1, 1, 10, 'a'), (2, 2, 20, 'b')";
  }
  // Dialogs go first, since each was given Db. A QPointer turns null when its dialog is deleted
  // elsewhere, so the loop frees only those still alive.
  void TearDown() override {
    for (QPointer<TfmAddForeignKey> &d : DialogsMade)
      if (d)
        d->Free();
    Other.reset();
    TablePartsTest::TearDown();
  }
  // T has to derive from TfmAddForeignKey, as the pointer is kept in DialogsMade for TearDown to
  // free. The dialog knows only its database and table here; the caller still has to run a Prepare
  // call.
  template <class T = TfmAddForeignKey> T *NewDialog(const QString &table) {
    auto *dialog = CreateForm<T>();
    dialog->SetDatabase(Db);
    dialog->SetTableName(table);
    DialogsMade << dialog;
    return dialog;
  }
  // Moves both columns in one step so that they land at the same position in the two right-hand
  // lists, which is how the key matches them. A failed ASSERT leaves only this helper, and the
  // calling test goes on.
  static void Pair(TfmAddForeignKey *dialog, const QString &own, const QString &ref) {
    ASSERT_TRUE(dialog->dlFields()->MoveToRight(own)) << own.toStdString();
    ASSERT_TRUE(dialog->dlForeignFields()->MoveToRight(ref)) << ref.toStdString();
  }
  // Refills the table list first, because it depends on the database chosen at that moment; a
  // change of database therefore has to come before this call. findText gives -1 for an absent
  // name, hence the check against 0.
  static void ChooseTable(TfmAddForeignKey *dialog, const QString &table) {
    dialog->FillForeignTables();
    const int at = dialog->cbForeignTable()->findText(table);
    ASSERT_GE(at, 0) << table.toStdString();
    dialog->cbForeignTable()->setCurrentIndex(at);
  }
  // Reads the columns not yet chosen, in the order the list shows them.
  static QStringList Left(TExtraDualList *list) {
    QStringList names;
    for (int i = 0; i < list->LeftListView()->Count(); ++i)
      names << list->LeftListView()->Items(i)->Texts(0);
    return names;
  }
  // Null except in the test that needs a second database.
  std::unique_ptr<tessaly::test::ScratchDatabase> Other;
  QList<QPointer<TfmAddForeignKey>> DialogsMade;
};

} // namespace

TEST_F(ForeignKeyEditorTest, AKeyIntoAnotherDatabaseCascadesDeletes) {
  Other = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
  // Clients 1 and 2 have to exist before the key is added: orders already refers to both values,
  // and the server checks existing rows when it adds a constraint.
  ASSERT_EQ(Other->Exec("CREATE TABLE clients (id INT NOT NULL PRIMARY KEY) ENGINE=InnoDB;"
                        "INSERT INTO clients VALUES (1), (2)"),
            QString());
  TfmAddForeignKey *dialog = NewDialog("orders");
  dialog->PrepareAdd();
  EXPECT_EQ(dialog->windowTitle(), "Add Foreign Key For 'orders'");
  // The proposed name is the table name, _fk and a number; with no key on the table yet the number
  // is 1.
  EXPECT_EQ(dialog->edName()->text(), "orders_fk1");
  EXPECT_EQ(dialog->cbForeignDatabase()->currentText(), Scratch->Name());
  EXPECT_EQ(Left(dialog->dlFields()), QStringList({"id", "customer_id", "code", "note"}));

  // A table is picked now so that the change of database below has a choice to clear.
  ChooseTable(dialog, "customers");
  // another database clears the table; its tables and columns come from it
  dialog->cbForeignDatabase()->setCurrentText(Other->Name());
  EXPECT_EQ(dialog->cbForeignTable()->currentIndex(), -1);
  ChooseTable(dialog, "clients");
  EXPECT_EQ(Left(dialog->dlForeignFields()), QStringList({"id"}));
  Pair(dialog, "customer_id", "id");
  dialog->cbDeleteRule()->setCurrentText("CASCADE");
  ASSERT_TRUE(dialog->SaveForeignKey()) << Dialogs.Shown.join('\n').toStdString();
  // The referenced table carries its database name only because it lies outside the dialog's own
  // database. ON UPDATE RESTRICT comes from the rule box that the test leaves alone.
  EXPECT_EQ(Ddl->Shown,
            QStringList({"ALTER TABLE orders ADD CONSTRAINT orders_fk1 FOREIGN KEY "
                         "(customer_id) REFERENCES " +
                         Other->Name() + ".clients (id) ON DELETE CASCADE ON UPDATE RESTRICT;"}));
  EXPECT_TRUE(ShowCreate("orders").contains("FOREIGN KEY (`customer_id`) REFERENCES `" +
                                            Other->Name() + "`.`clients` (`id`) ON DELETE CASCADE"))
      << ShowCreate("orders").toStdString();
  // The delete runs in the other database and has to reach this one: client 1 takes order 1 with
  // it, and only order 2 is left.
  ASSERT_EQ(Other->Exec("DELETE FROM clients WHERE id = 1"), QString());
  EXPECT_EQ(Client("SELECT id FROM orders"), "2");
}

// Servers older than key names or than ON DELETE and ON UPDATE: the dialog
// hides the name and greys the rules, and the statement has neither, so
// that such a server takes it (the sandbox takes it too).
TEST_F(ForeignKeyEditorTest, AServerWithoutKeyNamesOrRulesGetsAKeyWithoutThem) {
  // Only the client's idea of the server is changed below, while the statements still run on the
  // sandbox. The real info is kept to be put back after the loop.
  const TMyServerInfo real = Db->ServerInfo();
  // The first version has neither key names nor rules; the second has rules but still no names.
  struct Case {
    int version;
    bool rules;
    const char *statement;
  } cases[] = {
      {32340, false, "ALTER TABLE orders ADD FOREIGN KEY (customer_id) REFERENCES customers (id);"},
      {40010, true,
       "ALTER TABLE orders ADD FOREIGN KEY (customer_id) REFERENCES customers (id) ON DELETE "
       "CASCADE ON UPDATE RESTRICT;"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.version);
    // The key of the previous pass has to go first. As its statement gave no name, InnoDB called
    // it orders_ibfk_1; IF EXISTS lets the first pass through, where there is no such key.
    ASSERT_EQ(Scratch->Exec("ALTER TABLE orders DROP FOREIGN KEY IF EXISTS orders_ibfk_1"),
              QString());
    TMyServerInfo old = real;
    old.ServerType = TMyServerType::mystMySQL;
    old.ServerVersion = c.version;
    Db->SetOfflineServerInfo(old);
    // Statements pile up in this list, so it is emptied for the comparison to see this pass alone.
    Ddl->Shown.clear();
    TfmAddForeignKey *dialog = NewDialog("orders");
    dialog->PrepareAdd();
    EXPECT_TRUE(dialog->paName()->isHidden());
    EXPECT_EQ(dialog->cbDeleteRule()->isEnabled(), c.rules);
    EXPECT_EQ(dialog->cbUpdateRule()->isEnabled(), c.rules);
    ChooseTable(dialog, "customers");
    Pair(dialog, "customer_id", "id");
    // Without rule support the box is disabled, so nothing is chosen and the statement has to end
    // after the referenced column.
    if (c.rules)
      dialog->cbDeleteRule()->setCurrentText("CASCADE");
    ASSERT_TRUE(dialog->SaveForeignKey()) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_EQ(Ddl->Shown, QStringList{c.statement});
    EXPECT_TRUE(ShowCreate("orders").contains(
        "FOREIGN KEY (`customer_id`) REFERENCES `customers` (`id`)"))
        << ShowCreate("orders").toStdString();
    EXPECT_EQ(ShowCreate("orders").contains("ON DELETE CASCADE"), c.rules);
  }
  Db->SetOfflineServerInfo(real);
}

TEST_F(ForeignKeyEditorTest, ReferencedColumnsWithoutAKeyAreOfferedOne) {
  TfmAddForeignKey *dialog = NewDialog("orders");
  dialog->PrepareAdd();
  ChooseTable(dialog, "customers");
  Pair(dialog, "code", "code");
  // The question comes up inside SaveForeignKey, so its answer has to be waiting beforehand.
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(dialog->SaveForeignKey()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Dialogs.Shown, QStringList({"Selected fields of the `customers` table are not key "
                                        "fields. Create new key?"}));
  // The index statement has to run before the key statement, since InnoDB refuses a key whose
  // referenced columns have no index.
  ASSERT_EQ(Ddl->Shown.size(), 2);
  EXPECT_EQ(Ddl->Shown[0], "ALTER TABLE customers ADD INDEX (code);");
  // The statement names no index, so the server calls it after its first column, code.
  EXPECT_TRUE(ShowCreate("customers").contains("KEY `code` (`code`)"));
  EXPECT_TRUE(ShowCreate("orders").contains("REFERENCES `customers` (`code`)"));

  // a key over exactly these columns asks nothing
  Dialogs.Shown.clear();
  TfmAddForeignKey *second = NewDialog("orders");
  second->PrepareAdd();
  // orders_fk1 was taken by the save above, so the proposal moves on to 2.
  EXPECT_EQ(second->edName()->text(), "orders_fk2");
  ChooseTable(second, "customers");
  Pair(second, "customer_id", "id");
  ASSERT_TRUE(second->SaveForeignKey());
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
}

TEST_F(ForeignKeyEditorTest, ARefusedKeyChangesNothing) {
  const QString before = ShowCreate("orders");
  TfmAddForeignKey *dialog = NewDialog("orders");
  dialog->PrepareAdd();
  ChooseTable(dialog, "customers");
  // a text column cannot reference an integer key
  Pair(dialog, "note", "id");
  ASSERT_FALSE(dialog->SaveForeignKey());
  // customers.id is a primary key, so no question about a missing key is asked and the one message
  // is the refusal.
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_EQ(ShowCreate("orders"), before);
  // The client's own list of keys must not hold the refused key either, not just the server's
  // table.
  EXPECT_EQ(Db->Tables()->FindByName("orders")->ForeignKeys()->Count(), 0);
  // the dialog keeps the user's choice
  EXPECT_EQ(dialog->dlFields()->RightText(), "note");
  EXPECT_EQ(dialog->cbForeignTable()->currentText(), "customers");

  // a referenced column that is gone by the time of the commit
  TfmAddForeignKey *gone = NewDialog("orders");
  gone->PrepareAdd();
  ChooseTable(gone, "customers");
  ASSERT_TRUE(gone->dlFields()->MoveToRight("customer_id"));
  ASSERT_TRUE(gone->dlForeignFields()->MoveToRight("code"));
  // The column is dropped behind the dialog's back, after it was chosen, so the dialog still holds
  // a name that the server no longer knows.
  ASSERT_EQ(Scratch->Exec("ALTER TABLE customers DROP COLUMN code"), QString());
  Dialogs.Answers = {mrNo}; // no key for the missing column
  Dialogs.Shown.clear();
  ASSERT_FALSE(gone->SaveForeignKey());
  // One message is the question about the key and the other the refusal: answering No does not
  // stop the save, it goes on to the server.
  EXPECT_EQ(Dialogs.Shown.size(), 2) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(ShowCreate("orders"), before);
  EXPECT_EQ(gone->dlForeignFields()->RightText(), "code");
}

TEST_F(ForeignKeyEditorTest, NamesThatNeedQuotesReachTheServerQuoted) {
  // The name holds a backtick, a space and a #, which starts a comment in SQL when it is not
  // quoted. The tail of the scratch name ties it to this test's own database.
  const QString weird = "we`ird #" + Scratch->Name().right(8);
  // Quoting wraps the name in backticks and doubles each one inside it, so we`ird becomes
  // `we``ird`.
  const QString quoted = "`we``ird #" + Scratch->Name().right(8) + "`";
  // This database is made by hand and no ScratchDatabase owns it, so the test drops it itself at
  // the end.
  ASSERT_EQ(tessaly::test::ExecOnSandbox(Sandbox, "CREATE DATABASE " + quoted), QString());
  ASSERT_EQ(tessaly::test::ExecOnSandbox(Sandbox, "CREATE TABLE " + quoted +
                                                      ".`t ``x #` (`c ``1` INT PRIMARY KEY)"),
            QString());
  ASSERT_EQ(
      tessaly::test::ExecOnSandbox(Sandbox, "INSERT INTO " + quoted + ".`t ``x #` VALUES (1), (2)"),
      QString());
  TfmAddForeignKey *dialog = NewDialog("orders");
  dialog->PrepareAdd();
  // The dialog is given the plain name; the quoting is its own work.
  dialog->cbForeignDatabase()->setCurrentText(weird);
  ChooseTable(dialog, "t `x #");
  EXPECT_EQ(Left(dialog->dlForeignFields()), QStringList({"c `1"}));
  // No message so far means that the dialog's queries for tables and columns ran with these names.
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  Pair(dialog, "customer_id", "c `1");
  ASSERT_TRUE(dialog->SaveForeignKey()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(ShowCreate("orders").contains("REFERENCES " + quoted + ".`t ``x #` (`c ``1`)"))
      << ShowCreate("orders").toStdString();
  // The key goes before the database, because the server refuses to drop a table that a foreign
  // key still references.
  ExecOnSandbox(Sandbox,
                "ALTER TABLE `" + Scratch->Name() + "`.orders DROP FOREIGN KEY orders_fk1");
  ExecOnSandbox(Sandbox, "DROP DATABASE " + quoted);
}

TEST_F(ForeignKeyEditorTest, EditLoadsTheKeyAndChangesItsRule) {
  ASSERT_EQ(Scratch->Exec("ALTER TABLE orders ADD CONSTRAINT fk_cust FOREIGN KEY (customer_id) "
                          "REFERENCES customers (id) ON DELETE SET NULL"),
            QString());
  TfmAddForeignKey *missing = NewDialog("orders");
  // An unknown key name makes PrepareEdit return false.
  EXPECT_FALSE(missing->PrepareEdit("nothing", false));
  TfmAddForeignKey *dialog = NewDialog("orders");
  ASSERT_TRUE(dialog->PrepareEdit("fk_cust", false));
  EXPECT_EQ(dialog->windowTitle(), "Edit Foreign Key 'fk_cust' For 'orders'");
  EXPECT_EQ(dialog->dlFields()->RightText(), "customer_id");
  EXPECT_EQ(dialog->dlForeignFields()->RightText(), "id");
  EXPECT_EQ(dialog->cbForeignTable()->currentText(), "customers");
  EXPECT_EQ(dialog->cbDeleteRule()->currentText(), "SET NULL");
  // Filling the controls from the existing key does not count as a change; only the new rule below
  // does.
  EXPECT_FALSE(dialog->IsChanged());
  dialog->cbDeleteRule()->setCurrentText("CASCADE");
  EXPECT_TRUE(dialog->IsChanged());
  ASSERT_TRUE(dialog->SaveForeignKey()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(ShowCreate("orders").contains("CONSTRAINT `fk_cust` FOREIGN KEY (`customer_id`) "
                                            "REFERENCES `customers` (`id`) ON DELETE CASCADE"))
      << ShowCreate("orders").toStdString();
}

TEST_F(ForeignKeyEditorTest, ARefusedChangeKeepsTheOldKey) {
  ASSERT_EQ(Scratch->Exec("ALTER TABLE orders ADD CONSTRAINT fk_cust FOREIGN KEY (customer_id) "
                          "REFERENCES customers (id) ON DELETE SET NULL"),
            QString());
  TfmAddForeignKey *dialog = NewDialog("orders");
  ASSERT_TRUE(dialog->PrepareEdit("fk_cust", false));
  // a text column cannot reference an integer key: the server takes the
  // drop of the old key and refuses the new one
  ASSERT_TRUE(dialog->dlFields()->MoveToLeft("customer_id"));
  // customer_id was moved back first, so note is the only own column and still pairs with id one
  // to one.
  ASSERT_TRUE(dialog->dlFields()->MoveToRight("note"));
  ASSERT_FALSE(dialog->SaveForeignKey());
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  // The old key was already dropped when the new one was refused, so finding it here, with its
  // name and SET NULL, shows that the dialog put it back.
  EXPECT_TRUE(ShowCreate("orders").contains("CONSTRAINT `fk_cust` FOREIGN KEY (`customer_id`) "
                                            "REFERENCES `customers` (`id`) ON DELETE SET NULL"))
      << ShowCreate("orders").toStdString();
  EXPECT_TRUE(Db->Tables()->FindByName("orders")->ForeignKeys()->FindByName("fk_cust"));
  EXPECT_EQ(dialog->dlFields()->RightText(), "note");
}

TEST_F(ForeignKeyEditorTest, AddExHandsBackTheChoice) {
  TfmAddForeignKey *dialog = NewDialog("orders");
  TForeignKeyParams params;
  params.FieldNames = "customer_id";
  params.RefTableName = "customers";
  params.RefFieldNames = "id";
  params.DeleteRule = myfaCascade;
  // The names are matched against the real columns and moved to the right-hand lists. No database
  // is set in params, and ChosenParams later reports the dialog's own.
  dialog->PrepareAddEx(params);
  EXPECT_EQ(dialog->dlFields()->RightText(), "customer_id");
  EXPECT_EQ(dialog->dlForeignFields()->RightText(), "id");
  EXPECT_EQ(dialog->cbDeleteRule()->currentText(), "CASCADE");
  // Preset values are the starting point, so they do not count as the user's changes.
  EXPECT_FALSE(dialog->IsChanged());
  dialog->dlFields()->MoveToRight("code");
  dialog->dlForeignFields()->MoveToRight("code");
  const TForeignKeyParams chosen = dialog->ChosenParams();
  // Several columns are joined with a comma and a space in the order they were moved, so
  // customer_id goes with id and code with code.
  EXPECT_EQ(chosen.FieldNames, "customer_id, code");
  EXPECT_EQ(chosen.RefFieldNames, "id, code");
  EXPECT_EQ(chosen.RefDatabaseName, Scratch->Name());
  EXPECT_EQ(chosen.RefTableName, "customers");
}

TEST_F(ForeignKeyEditorTest, AVirtualKeyIsNamedAndNeverCommitted) {
  auto *dialog = NewDialog<TfmAddVirtualForeignKey>("orders");
  dialog->SetMode(emAdd);
  QString name;
  // name goes in empty and comes back filled: the usual template orders_fk1 with vk_ in front.
  ASSERT_TRUE(dialog->Prepare(name, "customer_id", "id", "customers", QString()));
  EXPECT_EQ(name, "vk_orders_fk1");
  EXPECT_TRUE(dialog->paDeleteRule()->isHidden());
  EXPECT_EQ(dialog->dlForeignFields()->RightText(), "id");
  dialog->done(mrOk);
  QString own, refColumns, refTable, refDatabase;
  // Collect hands the choice back through its reference arguments; the accepted dialog itself has
  // run no statement.
  dialog->Collect(name, own, refColumns, refTable, refDatabase);
  EXPECT_EQ(own, "customer_id");
  EXPECT_EQ(refTable, "customers");
  EXPECT_TRUE(Ddl->Shown.isEmpty());
}

TEST_F(ForeignKeyEditorTest, PageListsAndDropsKeys) {
  ASSERT_EQ(Scratch->Exec("ALTER TABLE orders ADD CONSTRAINT fk_cust FOREIGN KEY (customer_id) "
                          "REFERENCES customers (id) ON DELETE CASCADE"),
            QString());
  auto *frame = CreateFrame<TForeignFrame>();
  frame->resize(800, 200);
  frame->RefreshItems("orders", Db, true);
  ASSERT_EQ(frame->ItemCount(), 1);
  TTreeListNode *row = frame->tlItems()->Items(0);
  QStringList texts;
  // The seven columns are the key's name, its own columns, the referenced database, table and
  // columns, and the delete and update rules.
  for (int i = 0; i < 7; ++i)
    texts << row->Texts(i);
  EXPECT_EQ(texts, QStringList({"fk_cust", "customer_id", Scratch->Name(), "customers", "id",
                                "CASCADE", "RESTRICT"}));
  // The captions carry the name of the current key, so they are brought up to date before they are
  // read.
  frame->UpdateItemActions();
  EXPECT_EQ(frame->aEditItem()->text(), "Edit Foreign Key fk_cust...");
  EXPECT_EQ(frame->aDropItem()->text(), "Drop Foreign Key fk_cust");
  frame->show();
  Process();
  Shoot(frame, "foreign-keys-page");
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(frame->DoDrop());
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE orders DROP FOREIGN KEY fk_cust;"}));
  // The page reloads its list after the drop without a call from the test.
  EXPECT_EQ(frame->ItemCount(), 0);
  EXPECT_FALSE(ShowCreate("orders").contains("FOREIGN KEY"));
  // Frames are not in DialogsMade, so the test deletes its own.
  delete frame;
}

// "Create foreign key for this field" on the columns page opens the dialog
// with the focused column as the key's own column, whatever its name holds
// (a name with a comma came to the dialog as two names, neither a column).
TEST_F(ForeignKeyEditorTest, TheColumnsPageCreatesAKeyForTheFocusedColumn) {
  // The names cover a comma, a double quote with a comma, a leading space and a backtick. Existing
  // rows get NULL in the new columns, which a foreign key accepts.
  ASSERT_EQ(Scratch->Exec("ALTER TABLE orders ADD `a,b` INT, ADD `q\"t, u` INT, ADD ` c d` INT, "
                          "ADD `x``y` INT"),
            QString());
  auto *frame = CreateFrame<TFieldsFrame>();
  frame->resize(800, 200);
  frame->RefreshItems("orders", Db, true);
  for (const QString column : {"customer_id", "a,b", "q\"t, u", " c d", "x`y"}) {
    SCOPED_TRACE(column.toStdString());
    TTreeListNode *row = nullptr;
    for (int i = 0; i < frame->tlItems()->Count(); ++i)
      if (frame->tlItems()->Items(i)->Text() == column)
        row = frame->tlItems()->Items(i);
    ASSERT_NE(row, nullptr);
    frame->tlItems()->SetFocusedNode(row);
    frame->UpdateItemActions();
    ASSERT_TRUE(frame->aCreateFK()->isVisible());
    ASSERT_TRUE(frame->aCreateFK()->isEnabled());
    QStringList own;
    // Runs while the dialog is open, and so has to be set before the action is triggered. It notes
    // the columns the dialog came up with before it touches anything.
    OnDialog = [&own](QDialog *d) {
      auto *dialog = qobject_cast<TfmAddForeignKey *>(d);
      if (!dialog)
        return;
      TTreeList *right = dialog->dlFields()->RightListView();
      for (int i = 0; i < right->Count(); ++i)
        own << right->Items(i)->Texts(0);
      // The table comes first, since choosing it fills the list from which id is moved.
      ChooseTable(dialog, "customers");
      dialog->dlForeignFields()->MoveToRight("id");
      dialog->frmOkCancel()->buOK()->click();
      if (dialog->isVisible()) { // refused: given up without a question
        dialog->SetIsChanged(false);
        dialog->done(mrCancel);
      }
    };
    frame->aCreateFK()->trigger();
    Process();
    // The hook refers to own, which ends with this pass, so it is removed first.
    OnDialog = {};
    EXPECT_EQ(own, QStringList{column});
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
    // replace changes the string in place, so it works on a copy. For x`y the definition is
    // searched for `x``y`.
    QString quoted = column;
    const QString ddl = ShowCreate("orders");
    EXPECT_TRUE(ddl.contains("FOREIGN KEY (`" + quoted.replace("`", "``") +
                             "`) REFERENCES `customers` (`id`)"))
        << ddl.toStdString();
  }
  delete frame;
}

TEST_F(ForeignKeyEditorTest, DialogShowsAllItsTexts) {
  TfmAddForeignKey *dialog = NewDialog("orders");
  dialog->PrepareAdd();
  ChooseTable(dialog, "customers");
  dialog->show();
  // Pending events are handled first so that the layout is settled before the texts are measured.
  Process();
  EXPECT_TRUE(ClippedTexts(dialog).isEmpty()) << ClippedTexts(dialog).join('\n').toStdString();
  Shoot(dialog, "add-foreign-key");
}
