// The index dialog and the Indexes page over a sandbox table: each change
// runs as one statement and is read back by the client; the dialog's
// rules; a refused change loses nothing.

#include "objecteditors/AddIndexF.h"
#include "objecteditors/IndicesFm.h"

#include "dataview/FieldsAddFm.h"
#include "foundation/forms/krDialogs.h"
#include "frames/controls/krDualList.h"
#include "platform/ui/TreeList.h"
#include "shell/OkCancelFr.h"

#include "tests/objecteditors/TablePartsTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>

// Checks the index dialog's plain rules without a server, then drives the dialog and the Indexes
// page over a sandbox table and compares the statements run with the table read back. Dialog tests
// load with PrepareNewIndex or PrepareEditIndex, choose columns and call SaveIndex or done; page
// tests set OnDialog first, because it has to act while the opened dialog is up. Where enabled
// states matter, TuneControls is called after the change and before the check. Ddl->Shown and
// Dialogs.Shown keep growing, so a test that needs a fresh count clears them.
TEST(AddIndexRules, KeyLengthOnlyOnCharacterAndBlobTypes) {
  struct TCase {
    TMyFieldType Type;
    bool Accepts;
  } cases[] = {{myftChar, true},     {myftVarChar, true},  {myftBlob, true},
               {myftLongText, true}, {myftInteger, false}, {myftVarBinary, false},
               {myftEnum, false},    {myftDateTime, false}};
  for (const TCase &c : cases)
    EXPECT_EQ(TAddIndexRules::AcceptsKeyLength(c.Type), c.Accepts) << int(c.Type);
  // A method can be picked for plain and unique indexes only, as FULLTEXT and SPATIAL take no
  // USING part.
  EXPECT_TRUE(TAddIndexRules::IsMethodEnabled(mitNone));
  EXPECT_TRUE(TAddIndexRules::IsMethodEnabled(mitUnique));
  EXPECT_FALSE(TAddIndexRules::IsMethodEnabled(mitFullText));
  EXPECT_FALSE(TAddIndexRules::IsMethodEnabled(mitSpatial));
  // OK needs at least one column and a name that is more than spaces: 0 columns with "i" fails,
  // and so does 1 column with two spaces.
  EXPECT_FALSE(TAddIndexRules::IsOkEnabled(0, "i"));
  EXPECT_FALSE(TAddIndexRules::IsOkEnabled(1, "  "));
  EXPECT_TRUE(TAddIndexRules::IsOkEnabled(1, "i"));
  // Text that is not a number gives 0, the same as an empty cell, and so stands for no prefix
  // length.
  EXPECT_EQ(TAddIndexRules::LengthOf(""), 0);
  EXPECT_EQ(TAddIndexRules::LengthOf("x"), 0);
  EXPECT_EQ(TAddIndexRules::LengthOf("10"), 10);
}

namespace {

class IndexEditorTest : public TablePartsTest {
protected:
  // Both rows share customer_id 7 and note 'a', so a unique index over either column is refused,
  // while qty differs. There is no index besides the primary key, which makes orders_idx1 the
  // first free name.
  QString Fixture() const override {
    return "CREATE TABLE orders (id INT NOT NULL, customer_id INT, note VARCHAR(40), qty INT, "
           "PRIMARY KEY (id)) ENGINE=InnoDB;"
           "INSERT INTO orders VALUES (1, 7, 'a', 1), (2, 7, 'a', 2)";
  }
  // Skips dialogs that are already gone, as their QPointer is null, and frees the rest before the
  // base class cleans up.
  void TearDown() override {
    for (QPointer<TfmAddIndex> &d : DialogsMade)
      if (d)
        d->Free();
    TablePartsTest::TearDown();
  }
  // Gives the dialog its database only; the table comes with the Prepare call. TearDown frees the
  // dialog.
  TfmAddIndex *NewDialog() {
    auto *dialog = CreateForm<TfmAddIndex>();
    dialog->SetDatabase(Db);
    DialogsMade << dialog;
    return dialog;
  }
  // Moves the columns in the order given, which becomes their order in the index. On a dialog that
  // edits an index they are added after the parts already there.
  static void Choose(TfmAddIndex *dialog, const QStringList &columns) {
    for (const QString &c : columns)
      dialog->frmIndexFields()->dlFieldsList()->MoveToRight(c);
  }
  QList<QPointer<TfmAddIndex>> DialogsMade;
};

} // namespace

TEST_F(IndexEditorTest, NewIndexTakesTheTemplateNameAndOneStatement) {
  TfmAddIndex *dialog = NewDialog();
  // No name is given, so the dialog proposes one from the table name, _idx and a free number.
  dialog->PrepareNewIndex("orders", QString());
  EXPECT_EQ(dialog->edName()->text(), "orders_idx1");
  EXPECT_EQ(dialog->windowTitle(), "Add Index for orders");
  // Recomputes which controls are enabled, so it is called again once a column has been chosen.
  dialog->TuneControls();
  EXPECT_FALSE(dialog->frmOkCancel()->buOK()->isEnabled()); // no column yet
  Choose(dialog, {"customer_id"});
  dialog->TuneControls();
  EXPECT_TRUE(dialog->frmOkCancel()->buOK()->isEnabled());
  ASSERT_TRUE(dialog->SaveIndex()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE orders ADD INDEX orders_idx1 (customer_id);"}));
  EXPECT_TRUE(ShowCreate("orders").contains("KEY `orders_idx1` (`customer_id`)"));

  // the next proposal is the next free number
  TfmAddIndex *second = NewDialog();
  // orders_idx1 exists on the table by now, so the proposal is number 2.
  second->PrepareNewIndex("orders", QString());
  EXPECT_EQ(second->edName()->text(), "orders_idx2");
}

TEST_F(IndexEditorTest, UniqueBtreeWithAPrefixLength) {
  TfmAddIndex *dialog = NewDialog();
  dialog->PrepareNewIndex("orders", "note_key");
  Choose(dialog, {"note"});
  dialog->cbIndexType()->setCurrentIndex(mitUnique);
  dialog->cbIndexUsing()->setCurrentIndex(miuBtree);
  // EditKeyLength works on the focused part, so the row has to be focused first.
  dialog->PartsList()->SetFocusedNode(dialog->PartsList()->Items(0));
  // the Length cell's prompt takes 10
  OnDialog = [](QDialog *d) {
    // The prompt's editor may be a spin box or a line edit, and the hook fills whichever it finds.
    auto *prompt = qobject_cast<TInputQueryForm *>(d);
    ASSERT_TRUE(prompt);
    if (auto *spin = qobject_cast<QSpinBox *>(prompt->Edit()))
      spin->setValue(10);
    else if (auto *edit = qobject_cast<QLineEdit *>(prompt->Edit()))
      edit->setText("10");
    d->done(mrOk);
  };
  // Opens the prompt and returns once the hook has closed it, so the cell can be read straight
  // after.
  dialog->EditKeyLength();
  OnDialog = nullptr;
  EXPECT_EQ(dialog->PartsList()->Items(0)->Texts(1), "10");
  // Both notes are 'a' in the fixture, and a unique index over them would be refused; after this
  // they are 'a' and 'b'.
  ASSERT_EQ(Scratch->Exec("UPDATE orders SET note = 'b' WHERE id = 2"), QString());
  ASSERT_TRUE(dialog->SaveIndex()) << Dialogs.Shown.join('\n').toStdString();
  // The length from the cell follows the column as note(10), and the method stands between the
  // index name and the columns.
  EXPECT_EQ(Ddl->Shown,
            QStringList({"ALTER TABLE orders ADD UNIQUE INDEX note_key USING BTREE (note(10));"}));
  EXPECT_TRUE(ShowCreate("orders").contains("UNIQUE KEY `note_key` (`note`(10)) USING BTREE"))
      << ShowCreate("orders").toStdString();
}

TEST_F(IndexEditorTest, KeyLengthOnAnIntegerColumnIsRefused) {
  TfmAddIndex *dialog = NewDialog();
  dialog->PrepareNewIndex("orders", QString());
  Choose(dialog, {"qty"});
  dialog->PartsList()->SetFocusedNode(dialog->PartsList()->Items(0));
  // qty is an integer, so the dialog answers with a message and the length cell stays empty.
  dialog->EditKeyLength();
  EXPECT_EQ(Dialogs.Shown, QStringList({"This field does not support key length"}));
  EXPECT_EQ(dialog->PartsList()->Items(0)->Texts(1), QString());
}

TEST_F(IndexEditorTest, PrimaryKeyBoxSwapsNameAndKind) {
  TfmAddIndex *dialog = NewDialog();
  dialog->PrepareNewIndex("orders", QString());
  dialog->cbIndexType()->setCurrentIndex(mitFullText);
  // Choosing FULLTEXT puts the method box back to its first entry, and TuneControls then disables
  // it.
  EXPECT_EQ(dialog->cbIndexUsing()->currentIndex(), 0);
  dialog->TuneControls();
  EXPECT_FALSE(dialog->cbIndexUsing()->isEnabled());
  // Back to the plain kind, so that the later unticking has a known kind to return to.
  dialog->cbIndexType()->setCurrentIndex(mitNone);
  dialog->chIsPrimaryKey()->setChecked(true);
  // Ticking the box replaces both name and kind, since a primary key is named PRIMARY and is
  // unique. Unticking brings back the earlier pair, orders_idx1 and the plain kind.
  EXPECT_EQ(dialog->edName()->text(), "PRIMARY");
  EXPECT_EQ(dialog->cbIndexType()->currentIndex(), int(mitUnique));
  dialog->TuneControls();
  EXPECT_FALSE(dialog->edName()->isEnabled());
  dialog->chIsPrimaryKey()->setChecked(false);
  EXPECT_EQ(dialog->edName()->text(), "orders_idx1");
  EXPECT_EQ(dialog->cbIndexType()->currentIndex(), int(mitNone));

  // the edited primary key cleared: a fresh template name
  TfmAddIndex *edit = NewDialog();
  ASSERT_TRUE(edit->PrepareEditIndex("orders", "PRIMARY"));
  EXPECT_TRUE(edit->chIsPrimaryKey()->isChecked());
  edit->chIsPrimaryKey()->setChecked(false);
  // This dialog was loaded as PRIMARY and has no earlier name to return to, so it takes a new one
  // from the template.
  EXPECT_EQ(edit->edName()->text(), "orders_idx1");
}

TEST_F(IndexEditorTest, EditWithoutChangesRunsNothingAndLoadsTheIndex) {
  ASSERT_EQ(Scratch->Exec("CREATE INDEX by_note ON orders (note(5), qty)"), QString());
  TfmAddIndex *dialog = NewDialog();
  // An unknown index name makes PrepareEditIndex return false, and the same dialog can then be
  // loaded with a valid one.
  ASSERT_FALSE(dialog->PrepareEditIndex("orders", "missing"));
  ASSERT_TRUE(dialog->PrepareEditIndex("orders", "by_note"));
  EXPECT_EQ(dialog->windowTitle(), "Edit Index by_note...");
  ASSERT_EQ(dialog->PartsList()->Count(), 2);
  EXPECT_EQ(dialog->PartsList()->Items(0)->Texts(0), "note");
  // The second cell holds the prefix length: 5 for note(5), and empty for qty, which is indexed
  // whole.
  EXPECT_EQ(dialog->PartsList()->Items(0)->Texts(1), "5");
  EXPECT_EQ(dialog->PartsList()->Items(1)->Texts(1), "");
  EXPECT_FALSE(dialog->Modified());
  // Closing with OK and no changes has to skip the save, or the index would be rebuilt for
  // nothing.
  dialog->done(mrOk);
  EXPECT_TRUE(Ddl->Shown.isEmpty());
}

TEST_F(IndexEditorTest, AUniqueIndexOverDuplicatesIsRefusedAndNothingIsLost) {
  const QString before = ShowCreate("orders");
  TfmAddIndex *dialog = NewDialog();
  dialog->PrepareNewIndex("orders", "cust_u");
  Choose(dialog, {"customer_id"});
  dialog->cbIndexType()->setCurrentIndex(mitUnique);
  // customer_id is 7 in both rows, so the server refuses the unique index with its duplicate entry
  // error.
  ASSERT_FALSE(dialog->SaveIndex());
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().contains("Duplicate entry"))
      << Dialogs.Shown.first().toStdString();
  // the dialog keeps the user's values; the table is as it was
  EXPECT_EQ(dialog->edName()->text(), "cust_u");
  EXPECT_EQ(dialog->PartsList()->Count(), 1);
  EXPECT_EQ(dialog->cbIndexType()->currentIndex(), int(mitUnique));
  EXPECT_EQ(ShowCreate("orders"), before);
  // The client's own list must not show an index that the server never made.
  EXPECT_FALSE(Db->Tables()->FindByName("orders")->Indices()->FindByName("cust_u"));
  EXPECT_EQ(Client("SELECT COUNT(*) FROM orders"), "2");

  // an edit that the server refuses keeps the old index on the server
  ASSERT_EQ(Scratch->Exec("CREATE INDEX by_cust ON orders (customer_id)"), QString());
  TfmAddIndex *edit = NewDialog();
  ASSERT_TRUE(edit->PrepareEditIndex("orders", "by_cust"));
  // The same duplicates make this change fail as well, this time with an existing index at stake.
  edit->cbIndexType()->setCurrentIndex(mitUnique);
  // The first refusal is still in the list and would spoil the count of 1 below.
  Dialogs.Shown.clear();
  ASSERT_FALSE(edit->SaveIndex());
  EXPECT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(ShowCreate("orders").contains("KEY `by_cust` (`customer_id`)"));
  // The dialog still holds the index it edits, so the user can correct the values and save again.
  EXPECT_TRUE(edit->EditedIndex());
}

TEST_F(IndexEditorTest, PageListsAndDropsIndexes) {
  ASSERT_EQ(Scratch->Exec("CREATE INDEX orders_idx1 ON orders (customer_id);"
                          "CREATE INDEX by_note ON orders (note(5), qty) USING HASH"),
            QString());
  auto *frame = CreateFrame<TIndicesFrame>();
  frame->RefreshItems("orders", Db, true);
  // The primary key comes first, then orders_idx1 and by_note.
  ASSERT_EQ(frame->ItemCount(), 3);
  TTreeList *list = frame->tlItems();
  EXPECT_EQ(list->Items(0)->Texts(0), "PRIMARY");
  EXPECT_EQ(list->Items(0)->Texts(2), "UNIQUE");
  EXPECT_EQ(list->Items(2)->Texts(1), "note(5), qty");
  frame->SetItemIndex(1);
  frame->UpdateItemActions();
  EXPECT_EQ(frame->aEditItem()->text(), "Edit Index orders_idx1...");
  EXPECT_EQ(frame->aDropItem()->text(), "Drop Index orders_idx1");
  // This row joins the current selection instead of replacing it, so two rows are selected and the
  // drop caption names no single index.
  list->SelectNode(list->Items(0), true);
  frame->UpdateItemActions();
  EXPECT_EQ(frame->aDropItem()->text(), "Drop Selected Index(es)");

  // one question for both, then each is dropped
  Dialogs.Answers = {mrYes};
  // Only orders_idx1 is left selected, so the drop must not take the primary key with it.
  list->ClearSelectionOfNodes();
  list->SelectNode(list->Items(1), true);
  ASSERT_TRUE(frame->DoDrop());
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE orders DROP INDEX orders_idx1;"}));
  // The list was reloaded by the drop, so the row is set anew; row 0 is still the primary key.
  frame->SetItemIndex(0);
  list->ClearSelectionOfNodes();
  Dialogs.Answers = {mrYes};
  Ddl->Shown.clear();
  ASSERT_TRUE(frame->DoDrop());
  // A primary key is dropped with a clause of its own, not by DROP INDEX and a name.
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE orders DROP PRIMARY KEY;"}));
  EXPECT_EQ(frame->ItemCount(), 1);
  const QString create = ShowCreate("orders");
  EXPECT_FALSE(create.contains("PRIMARY KEY"));
  EXPECT_FALSE(create.contains("orders_idx1"));
  delete frame;
}

// The server lists a SPATIAL index with a key length of its own (32 for a
// POINT), which no SPATIAL index may be given: the page shows the column
// alone, and an edit of the index (its comment) is taken by the server.
TEST_F(IndexEditorTest, ASpatialIndexIsEditedWithoutAKeyLength) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE places (id INT PRIMARY KEY, g POINT NOT NULL, "
                          "SPATIAL KEY sp_g (g)) ENGINE=InnoDB"),
            QString());
  // The table was created past the client, so its list of names has to be reloaded before the page
  // can find places.
  Db->Tables()->RefreshNames();
  auto *frame = CreateFrame<TIndicesFrame>();
  frame->RefreshItems("places", Db, true);
  ASSERT_EQ(frame->ItemCount(), 2);
  TTreeList *list = frame->tlItems();
  ASSERT_EQ(list->Items(1)->Texts(0), "sp_g");
  EXPECT_EQ(list->Items(1)->Texts(1), "g");
  EXPECT_EQ(list->Items(1)->Texts(2), "SPATIAL");
  frame->SetItemIndex(1);
  frame->UpdateItemActions();
  OnDialog = [](QDialog *d) {
    auto *dialog = qobject_cast<TfmAddIndex *>(d);
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->PartsList()->Count(), 1);
    EXPECT_EQ(dialog->PartsList()->Items(0)->Texts(1), "");
    dialog->meComment()->setPlainText("where");
    dialog->done(mrOk);
    // a refused change keeps the dialog open with the server's message
    EXPECT_FALSE(dialog->isVisible());
    // Hiding a modal dialog ends its event loop, so trigger() returns even when the change was
    // refused and the test can report the message.
    dialog->hide();
  };
  frame->aEditItem()->trigger();
  Process();
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(ShowCreate("places").contains("SPATIAL KEY `sp_g` (`g`) COMMENT 'where'"))
      << ShowCreate("places").toStdString() << Ddl->Shown.join('\n').toStdString();
  delete frame;
}

TEST_F(IndexEditorTest, DialogAndPageShowAllTheirTexts) {
  TfmAddIndex *dialog = NewDialog();
  ASSERT_TRUE(dialog->PrepareEditIndex("orders", "PRIMARY"));
  dialog->show();
  Process();
  // Runs after show and Process, since the texts have their final room only once the layout is
  // done.
  EXPECT_TRUE(ClippedTexts(dialog).isEmpty()) << ClippedTexts(dialog).join('\n').toStdString();
  Shoot(dialog, "add-index");
  // the sandbox server has comments, block sizes and parsers
  EXPECT_FALSE(dialog->paKeyBlockSize()->isHidden());
  EXPECT_EQ(dialog->pcIndex()->count(), 2);

  auto *frame = CreateFrame<TIndicesFrame>();
  frame->resize(600, 200);
  frame->RefreshItems("orders", Db, true);
  frame->show();
  Process();
  Shoot(frame, "indices-page");
  delete frame;
}

TEST_F(IndexEditorTest, NewFromThePageCommitsAndShowsTheIndex) {
  auto *frame = CreateFrame<TIndicesFrame>();
  frame->RefreshItems("orders", Db, true);
  ASSERT_EQ(frame->ItemCount(), 1);
  // Counts the page's change notices. The check below asks for at least one, as their exact number
  // is not part of what is tested.
  int changes = 0;
  frame->OnChange = [&changes](QObject *) { ++changes; };
  OnDialog = [](QDialog *d) {
    auto *dialog = qobject_cast<TfmAddIndex *>(d);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), "Add Index for orders");
    dialog->frmIndexFields()->dlFieldsList()->MoveToRight("qty");
    // Closing with OK saves the index, and DoAdd returns true only after that.
    dialog->done(mrOk);
  };
  ASSERT_TRUE(frame->DoAdd());
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE orders ADD INDEX orders_idx1 (qty);"}));
  ASSERT_EQ(frame->ItemCount(), 2);
  // The new index is already on the page, which reloads itself after the commit.
  EXPECT_EQ(frame->tlItems()->Items(1)->Texts(0), "orders_idx1");
  EXPECT_GE(changes, 1);
  // Cancel without changes asks nothing and runs nothing
  Ddl->Shown.clear();
  // Replaces the hook above, so the next dialog is cancelled untouched; DoAdd then returns false.
  OnDialog = [](QDialog *d) { d->done(mrCancel); };
  EXPECT_FALSE(frame->DoAdd());
  EXPECT_TRUE(Ddl->Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
  delete frame;
}

TEST_F(IndexEditorTest, CommentAndFulltextParserPieces) {
  TfmAddIndex *dialog = NewDialog();
  dialog->PrepareNewIndex("orders", "by_qty");
  Choose(dialog, {"qty"});
  dialog->meComment()->setPlainText("it's by qty");
  ASSERT_TRUE(dialog->SaveIndex()) << Dialogs.Shown.join('\n').toStdString();
  // The apostrophe is doubled inside the SQL string: it's becomes 'it''s'.
  EXPECT_EQ(Ddl->Shown,
            QStringList({"ALTER TABLE orders ADD INDEX by_qty (qty) COMMENT 'it''s by qty';"}));
  EXPECT_TRUE(ShowCreate("orders").contains("KEY `by_qty` (`qty`) COMMENT 'it''s by qty'"))
      << ShowCreate("orders").toStdString();

  // the parser box is for FULLTEXT only; FULLTEXT needs no method
  TfmAddIndex *text = NewDialog();
  text->PrepareNewIndex("orders", "ft_note");
  // Called before and after the change of kind, because the parser box follows the kind only when
  // the controls are tuned.
  text->TuneControls();
  EXPECT_FALSE(text->edParser()->isEnabled());
  text->cbIndexType()->setCurrentIndex(mitFullText);
  text->TuneControls();
  EXPECT_TRUE(text->edParser()->isEnabled());
  Choose(text, {"note"});
  Ddl->Shown.clear();
  ASSERT_TRUE(text->SaveIndex()) << Dialogs.Shown.join('\n').toStdString();
  // The parser box is left empty and no method is set, so the statement has neither part.
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE orders ADD FULLTEXT INDEX ft_note (note);"}));
}

TEST_F(IndexEditorTest, ClosingAfterChangesAsksFirst) {
  TfmAddIndex *dialog = NewDialog();
  dialog->PrepareNewIndex("orders", "by_qty");
  Choose(dialog, {"qty"});
  ASSERT_TRUE(dialog->Modified());
  // Shown first, because the checks below tell by isVisible whether done() closed the dialog.
  dialog->show();
  // Cancel keeps the dialog and its values
  Dialogs.Answers = {mrCancel};
  dialog->done(mrCancel);
  EXPECT_EQ(Dialogs.Shown, QStringList({"The index 'by_qty' has been changed. Save changes?"}));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(Ddl->Shown.isEmpty());
  // Yes saves as OK does
  Dialogs.Answers = {mrYes};
  dialog->done(mrCancel);
  EXPECT_FALSE(dialog->isVisible());
  // done() was called with mrCancel, but the save turns the result into mrOk, so a caller sees the
  // index as committed.
  EXPECT_EQ(dialog->result(), mrOk);
  EXPECT_EQ(Ddl->Shown, QStringList({"ALTER TABLE orders ADD INDEX by_qty (qty);"}));

  // No closes without saving
  TfmAddIndex *other = NewDialog();
  other->PrepareNewIndex("orders", "by_note");
  Choose(other, {"note"});
  other->show();
  Dialogs.Answers = {mrNo};
  Ddl->Shown.clear();
  // The changes are given up: the dialog closes and no statement runs.
  other->done(mrCancel);
  EXPECT_FALSE(other->isVisible());
  EXPECT_TRUE(Ddl->Shown.isEmpty());
}

// An index the optimizer ignores stays ignored when the index page's Edit
// changes its comment or its columns.
TEST_F(IndexEditorTest, AnIgnoredIndexStaysIgnoredThroughAnEdit) {
  ASSERT_EQ(Scratch->Exec("CREATE INDEX by_qty ON orders (qty) IGNORED"), QString());
  // The index was created past the client, so its lists are reloaded before the page reads them.
  Db->Tables()->RefreshNames();
  auto *frame = CreateFrame<TIndicesFrame>();
  frame->RefreshItems("orders", Db, true);
  TTreeList *list = frame->tlItems();
  // Stays -1 when the page does not list the index, which the check after the loop catches.
  int row = -1;
  for (int i = 0; i < frame->ItemCount(); ++i)
    if (list->Items(i)->Texts(0) == "by_qty")
      row = i;
  ASSERT_GE(row, 0);
  // Both edits run one after the other on the same index, so the final definition has to hold the
  // comment of the first and the extra column of the second.
  const std::function<void(TfmAddIndex *)> edits[] = {
      [](TfmAddIndex *dialog) { dialog->meComment()->setPlainText("spare"); },
      [](TfmAddIndex *dialog) { Choose(dialog, {"note"}); },
  };
  for (const auto &edit : edits) {
    frame->SetItemIndex(row);
    frame->UpdateItemActions();
    // trigger() runs this before it returns, so holding edit by reference is enough.
    OnDialog = [&](QDialog *d) {
      auto *dialog = qobject_cast<TfmAddIndex *>(d);
      ASSERT_TRUE(dialog);
      edit(dialog);
      dialog->done(mrOk);
      dialog->hide();
    };
    frame->aEditItem()->trigger();
    Process();
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
    // Emptied so that a message from one edit is not counted against the next.
    Dialogs.Shown.clear();
  }
  // IGNORED has to survive both edits, each of which rebuilds the definition from what the dialog
  // holds.
  EXPECT_TRUE(ShowCreate("orders").contains("KEY `by_qty` (`qty`,`note`) COMMENT 'spare' IGNORED"))
      << ShowCreate("orders").toStdString() << Ddl->Shown.join('\n').toStdString();
  delete frame;
}

// A part sorted downwards and a prefix length stay as the server has them
// when the index is edited in the dialog (its comment, another column).
TEST_F(IndexEditorTest, ADescendingPartStaysDescendingThroughAnEdit) {
  ASSERT_EQ(Scratch->Exec("CREATE INDEX by_note ON orders (note(5), qty DESC)"), QString());
  Db->Tables()->RefreshNames();
  auto *frame = CreateFrame<TIndicesFrame>();
  frame->RefreshItems("orders", Db, true);
  struct Case {
    std::function<void(TfmAddIndex *)> edit;
    // The part of the table definition expected once this edit has been saved.
    QString key;
  };
  // The order matters: the second case expects the comment that the first one saved, so it cannot
  // run alone.
  const Case cases[] = {
      {[](TfmAddIndex *dialog) { dialog->meComment()->setPlainText("it's"); },
       "KEY `by_note` (`note`(5),`qty` DESC) COMMENT 'it''s'"},
      {[](TfmAddIndex *dialog) { Choose(dialog, {"customer_id"}); },
       "KEY `by_note` (`note`(5),`qty` DESC,`customer_id`) COMMENT 'it''s'"},
  };
  for (const Case &c : cases) {
    // Looked up anew on each pass, since the page reloads after an edit and the row may have
    // moved.
    int row = -1;
    for (int i = 0; i < frame->ItemCount(); ++i)
      if (frame->tlItems()->Items(i)->Texts(0) == "by_note")
        row = i;
    ASSERT_GE(row, 0);
    frame->SetItemIndex(row);
    frame->UpdateItemActions();
    OnDialog = [&](QDialog *d) {
      auto *dialog = qobject_cast<TfmAddIndex *>(d);
      ASSERT_TRUE(dialog);
      c.edit(dialog);
      dialog->done(mrOk);
      dialog->hide();
    };
    frame->aEditItem()->trigger();
    Process();
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
    Dialogs.Shown.clear();
    // DESC and the length 5 are checked after each edit, since neither edit touches them and
    // losing either would change the index without a message.
    EXPECT_TRUE(ShowCreate("orders").contains(c.key))
        << ShowCreate("orders").toStdString() << Ddl->Shown.join('\n').toStdString();
  }
  // the page's list names the sort order as the server holds it
  frame->RefreshItems("orders", Db, true);
  // Each row becomes name and columns in one string, so that a failure prints the whole list.
  QStringList shown;
  for (int i = 0; i < frame->ItemCount(); ++i)
    shown << frame->tlItems()->Items(i)->Texts(0) + ": " + frame->tlItems()->Items(i)->Texts(1);
  EXPECT_TRUE(shown.contains("by_note: note(5), qty DESC, customer_id"))
      << shown.join('\n').toStdString();
  delete frame;
}
