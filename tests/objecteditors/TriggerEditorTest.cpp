// The trigger editor and the Triggers page over a sandbox table: names
// proposed from the template, the guard before an apply, the stored body,
// and a failed apply that leaves the trigger as it was.

#include "objecteditors/TriggerF.h"
#include "objecteditors/TriggersFm.h"

#include "editor/BaseEditFrame.h"
#include "editor/SQLUniMemo.h"
#include "frames/EditFm.h"
#include "metadata/MySQLMetaPartitions.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"

#include "tests/objecteditors/TablePartsTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace {

class TriggerEditorTest : public TablePartsTest {
protected:
  QString Fixture() const override {
    return "CREATE TABLE orders (id INT, qty INT);"
           "CREATE TRIGGER tr_orders_bi BEFORE INSERT ON orders FOR EACH ROW "
           "SET NEW.qty = NEW.qty + 1";
  }
  void TearDown() override {
    for (QPointer<TfmTriggerView> &w : Windows)
      if (w)
        w->Free();
    TablePartsTest::TearDown();
  }
  TfmTriggerView *Track(TfmTriggerView *window) {
    Windows << window;
    return window;
  }
  QString Statement(const QString &trigger) {
    return Client("SELECT ACTION_STATEMENT FROM information_schema.TRIGGERS WHERE "
                  "TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME = '" +
                  trigger + "'");
  }
  void LoseTheTriggerInAFailedApply(const QString &alsoRun);
  QList<QPointer<TfmTriggerView>> Windows;
};

} // namespace

TEST_F(TriggerEditorTest, NewTriggerNameFollowsTimingAndEventUntilTyped) {
  TfmTriggerView *w = Track(NewTriggerEditor("orders", Db));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->edName()->text(), "orders_before_ins_tr1");
  EXPECT_EQ(w->DefinitionFm()->Text(), "BEGIN\r\n\r\nEND");
  EXPECT_EQ(w->cbDefiner()->currentText(), "CURRENT_USER");
  w->rgOnEvent()->button(1)->setChecked(true);
  w->rgType()->button(1)->setChecked(true);
  EXPECT_EQ(w->edName()->text(), "orders_after_upd_tr1");
  w->edName()->setText("mine");
  w->rgOnEvent()->button(2)->setChecked(true);
  EXPECT_EQ(w->edName()->text(), "mine");

  // with that name taken on the table, the next number
  ASSERT_EQ(Scratch->Exec("CREATE TRIGGER orders_before_ins_tr1 BEFORE INSERT ON orders "
                          "FOR EACH ROW SET NEW.qty = 0"),
            QString());
  Db->TriggerList()->RefreshNames();
  TfmTriggerView *next = Track(NewTriggerEditor("orders", Db));
  EXPECT_EQ(next->edName()->text(), "orders_before_ins_tr2");
}

TEST_F(TriggerEditorTest, ABlankNameIsRefusedBeforeAnything) {
  TfmTriggerView *w = Track(NewTriggerEditor("orders", Db));
  w->edName()->setText("  ");
  EXPECT_FALSE(w->Compile());
  EXPECT_EQ(Dialogs.Shown, QStringList({"Trigger name is not specified."}));
  EXPECT_TRUE(Ddl->Shown.isEmpty());
  EXPECT_EQ(w->edName()->text(), "  ");
}

TEST_F(TriggerEditorTest, TheBodyIsStoredWithoutItsTrailingTerminator) {
  TfmTriggerView *w = Track(NewTriggerEditor("orders", Db));
  w->DefinitionFm()->SetText("BEGIN\r\n  SET NEW.qty = 5;\r\nEND;\r\n");
  w->DefinitionFm()->SetModified(true); // as typing leaves it
  ASSERT_TRUE(w->Compile()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_FALSE(w->DefinitionFm()->Modified()) << "the status bar says no more \"Modified\"";
  // the client shows line breaks as \n; the terminator and the last line break are gone
  EXPECT_EQ(Statement("orders_before_ins_tr1"), "BEGIN\\n  SET NEW.qty = 5;\\nEND");
  EXPECT_TRUE(w->IsEditMode());
  ASSERT_EQ(Scratch->Exec("INSERT INTO orders VALUES (1, 1)"), QString());
  EXPECT_EQ(Client("SELECT qty FROM orders"), "5");
}

TEST_F(TriggerEditorTest, AFailedApplyKeepsTheTriggerAsItWas) {
  TfmTriggerView *w = Track(ShowTriggerEditor("orders", "tr_orders_bi", Db));
  ASSERT_TRUE(w) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(w->edName()->text(), "tr_orders_bi");
  EXPECT_EQ(w->DefinitionFm()->Text(), "SET NEW.qty = NEW.qty + 1");
  // opening again brings the same window
  WindowsManager()->AddWindow(w);
  EXPECT_EQ(ShowTriggerEditor("orders", "tr_orders_bi", Db), w);
  EXPECT_FALSE(ShowTriggerEditor("orders", "missing", Db));

  w->DefinitionFm()->SetText("SET NEW.nope = 1");
  EXPECT_FALSE(w->Compile());
  // one message: the server's refusal, no second one from the restore
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(Dialogs.Shown.first().contains("nope")) << Dialogs.Shown.first().toStdString();
  EXPECT_EQ(Statement("tr_orders_bi"), "SET NEW.qty = NEW.qty + 1");
  // the window keeps what the user typed
  EXPECT_EQ(w->DefinitionFm()->Text(), "SET NEW.nope = 1");
}

// The compile window shows a refused text with the trigger still on the
// server and the session's sql_mode as it was: MariaDB swaps the trigger in
// one statement; a new name drops and creates, and the batch that failed puts
// the old trigger back before the window shows the error.
TEST_F(TriggerEditorTest, ARefusedTextLeavesTheTriggerWhileTheErrorIsShown) {
  struct TCase {
    QString Name;
    bool Replaces;
  } cases[] = {{"tr_orders_bi", true}, {"tr_orders_renamed", false}};
  for (const TCase &c : cases) {
    Db->ExecQuery("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'");
    TfmTriggerView *w = Track(ShowTriggerEditor("orders", "tr_orders_bi", Db));
    ASSERT_TRUE(w) << Dialogs.Shown.join('\n').toStdString();
    w->edName()->setText(c.Name);
    w->DefinitionFm()->SetText("SET NEW.nope = 1");
    QStringList shown;
    QString error, whileShown, modeWhileShown;
    // the compile window: Execute fails, the error is on screen, then Cancel
    SetDDLExecutionHook([&](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
      shown << sql;
      try {
        batch.ExecuteBatch(sql);
      } catch (const Exception &e) {
        error = e.Message();
      }
      whileShown = Statement("tr_orders_bi");
      modeWhileShown = Db->ReadRows("SELECT @@SESSION.sql_mode").Rows.value(0).value(0);
      throw ETransactionRollback();
    });
    EXPECT_FALSE(w->Compile());
    SetDDLExecutionHook({});
    ASSERT_EQ(shown.size(), 1) << c.Name.toStdString();
    EXPECT_EQ(shown.first().contains("CREATE OR REPLACE "), c.Replaces)
        << shown.first().toStdString();
    EXPECT_EQ(shown.first().contains("DROP TRIGGER"), !c.Replaces) << shown.first().toStdString();
    EXPECT_TRUE(error.contains("nope")) << error.toStdString();
    EXPECT_EQ(whileShown, "SET NEW.qty = NEW.qty + 1") << c.Name.toStdString();
    EXPECT_EQ(modeWhileShown, "NO_ENGINE_SUBSTITUTION") << c.Name.toStdString();
    EXPECT_EQ(Statement("tr_orders_bi"), "SET NEW.qty = NEW.qty + 1");
    EXPECT_EQ(Statement("tr_orders_renamed"), "");
    w->Free();
    Process();
  }
}

// A new name is made by dropping the trigger and creating it anew; when the
// server refuses the new text, the message says that the old trigger is back
// rather than that the drop before it went through.
TEST_F(TriggerEditorTest, ARefusedRenameSaysTheOldTriggerIsBack) {
  TfmTriggerView *w = Track(ShowTriggerEditor("orders", "tr_orders_bi", Db));
  ASSERT_TRUE(w) << Dialogs.Shown.join('\n').toStdString();
  w->edName()->setText("tr_orders_renamed");
  w->DefinitionFm()->SetText("SET NEW.nope = 1");
  w->aCompile()->trigger();
  ASSERT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
  const QString message = Dialogs.Shown.first();
  EXPECT_TRUE(message.contains("nope")) << message.toStdString();
  EXPECT_TRUE(message.contains(QRegularExpression(
      "\r\nStatement [2-9] of [2-9] in the batch failed; trigger `?tr_orders_bi`? was made "
      "again as it was before the change\\.$")))
      << message.toStdString();
  EXPECT_FALSE(message.contains("were executed")) << message.toStdString();
  EXPECT_EQ(Statement("tr_orders_bi"), "SET NEW.qty = NEW.qty + 1");
  EXPECT_EQ(Statement("tr_orders_renamed"), "");
  EXPECT_EQ(w->edName()->text(), "tr_orders_renamed");
}

// A failed apply that left the trigger gone (the server took the drop, then
// refused): the old trigger is put back, or a restore the server refuses too
// is reported with the trigger's name. `alsoRun` runs with the drop.
void TriggerEditorTest::LoseTheTriggerInAFailedApply(const QString &alsoRun) {
  TfmTriggerView *w = Track(ShowTriggerEditor("orders", "tr_orders_bi", Db));
  ASSERT_TRUE(w) << Dialogs.Shown.join('\n').toStdString();
  w->DefinitionFm()->SetText("SET NEW.qty = 7");
  SetDDLExecutionHook([&](IDDLBatchExecutor &, const QString &, TMetaDatabase *) {
    EXPECT_EQ(Scratch->Exec("DROP TRIGGER tr_orders_bi"), QString());
    if (!alsoRun.isEmpty()) {
      EXPECT_EQ(Scratch->Exec(alsoRun), QString());
    }
    throw Exception(QStringLiteral("refused after the drop"));
  });
  EXPECT_FALSE(w->Compile());
  SetDDLExecutionHook({});
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.first().contains("refused after the drop"))
      << Dialogs.Shown.first().toStdString();
}

TEST_F(TriggerEditorTest, AnApplyThatLostTheTriggerPutsTheOldOneBack) {
  LoseTheTriggerInAFailedApply(QString());
  EXPECT_EQ(Statement("tr_orders_bi"), "SET NEW.qty = NEW.qty + 1");
  EXPECT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
}

TEST_F(TriggerEditorTest, ARestoreTheServerRefusesIsReported) {
  // the old body names a column that is gone by then
  LoseTheTriggerInAFailedApply("ALTER TABLE orders CHANGE qty amount INT");
  EXPECT_EQ(Statement("tr_orders_bi"), "");
  ASSERT_EQ(Dialogs.Shown.size(), 2) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(Dialogs.Shown.last().startsWith("Can't restore trigger tr_orders_bi: "))
      << Dialogs.Shown.last().toStdString();
}

TEST_F(TriggerEditorTest, AFailedNewTriggerRunsNothingElse) {
  TfmTriggerView *w = Track(NewTriggerEditor("orders", Db));
  w->DefinitionFm()->SetText("SET NEW.nope = 1");
  EXPECT_FALSE(w->Compile());
  EXPECT_EQ(Dialogs.Shown.size(), 1);
  ASSERT_EQ(Ddl->Shown.size(), 1);
  EXPECT_TRUE(Ddl->Shown.first().contains("CREATE"));
  EXPECT_EQ(Client("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA "
                   "= DATABASE()"),
            "tr_orders_bi");
}

TEST_F(TriggerEditorTest, FoundByDisplayNameAndByTableDotName) {
  TfmTriggerView *w = Track(ShowTriggerEditorByDisplayName("tr_orders_bi on orders", Db));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->TableName(), "orders");
  EXPECT_TRUE(w->FindObjectByName("tr_orders_bi on orders"));
  EXPECT_TRUE(w->FindObjectByName("orders.tr_orders_bi"));
  EXPECT_FALSE(w->FindObjectByName("orders.nothing"));
}

// A trigger whose own name holds " on " is still the one its editor made:
// Compile makes it and a second Compile changes it, with no word of a
// trigger "not found".
TEST_F(TriggerEditorTest, ANameWithOnInItIsFoundAfterItsCompile) {
  TfmTriggerView *w = Track(NewTriggerEditor("orders", Db));
  w->edName()->setText("stock on hand");
  w->DefinitionFm()->SetText("SET NEW.qty = 5");
  w->DefinitionFm()->SetModified(true);
  QAction *compile = w->findChild<QAction *>("aCompile");
  ASSERT_TRUE(compile);
  compile->trigger();
  EXPECT_EQ(w->ObjectName(), "stock on hand on orders");
  ASSERT_TRUE(w->FindObjectByName("stock on hand on orders"));
  EXPECT_EQ(w->FindObjectByName("stock on hand on orders")->Name(), "stock on hand");
  w->DefinitionFm()->SetText("SET NEW.qty = 6");
  w->DefinitionFm()->SetModified(true);
  compile->trigger();
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(Statement("stock on hand"), "SET NEW.qty = 6");
}

// A trigger changed in its window (its body, or its name too) runs where it
// ran among the triggers of its table, time and event: made again, it went
// after the others, and a row came out otherwise.
TEST_F(TriggerEditorTest, AChangedTriggerKeepsItsPlaceInTheRunOrder) {
  struct TCase {
    QString Name;
    QString Order; // the triggers as the server runs them
  } cases[] = {{"tr_orders_bi", "tr_orders_bi,tr_times_ten"},
               {"tr_plus_two", "tr_plus_two,tr_times_ten"}};
  for (const TCase &c : cases) {
    ASSERT_EQ(Scratch->Exec("DROP TRIGGER IF EXISTS tr_times_ten"), QString());
    ASSERT_EQ(Scratch->Exec("DROP TRIGGER IF EXISTS tr_plus_two"), QString());
    ASSERT_EQ(Scratch->Exec("CREATE OR REPLACE TRIGGER tr_orders_bi BEFORE INSERT ON orders FOR "
                            "EACH ROW SET NEW.qty = NEW.qty + 1"),
              QString());
    ASSERT_EQ(Scratch->Exec("CREATE TRIGGER tr_times_ten BEFORE INSERT ON orders FOR EACH ROW "
                            "SET NEW.qty = NEW.qty * 10"),
              QString());
    Db->TriggerList()->RefreshNames();
    TfmTriggerView *w = Track(ShowTriggerEditor("orders", "tr_orders_bi", Db));
    ASSERT_TRUE(w) << Dialogs.Shown.join('\n').toStdString();
    w->edName()->setText(c.Name);
    w->DefinitionFm()->SetText("SET NEW.qty = NEW.qty + 2");
    w->DefinitionFm()->SetModified(true);
    QAction *compile = w->findChild<QAction *>("aCompile");
    ASSERT_TRUE(compile);
    compile->trigger();
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_EQ(Client("SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY ACTION_ORDER) FROM "
                     "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()"),
              c.Order)
        << c.Name.toStdString();
    ASSERT_EQ(Scratch->Exec("DELETE FROM orders"), QString());
    ASSERT_EQ(Scratch->Exec("INSERT INTO orders VALUES (1, 1)"), QString());
    EXPECT_EQ(Client("SELECT qty FROM orders"), "30") << c.Name.toStdString();
    w->Free();
    Process();
  }
}

// A change that failed after the server dropped the trigger puts the old
// one back where it ran among its table's BEFORE INSERT triggers: a new
// name (DROP and CREATE, the CREATE refused) and a drop that happened while
// the change was refused.
TEST_F(TriggerEditorTest, AFailedChangePutsTheTriggerBackInItsPlace) {
  struct TCase {
    QString Name, Body;
    bool DropInTheHook;
  } cases[] = {{"tr_renamed", "SET NEW.nope = 1", false},
               {"tr_orders_bi", "SET NEW.qty = 7", true}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    ASSERT_EQ(Scratch->Exec("DROP TRIGGER IF EXISTS tr_first;"
                            "DROP TRIGGER IF EXISTS tr_times_ten;"
                            "CREATE OR REPLACE TRIGGER tr_orders_bi BEFORE INSERT ON orders FOR "
                            "EACH ROW SET NEW.qty = NEW.qty + 1;"
                            "CREATE TRIGGER tr_times_ten BEFORE INSERT ON orders FOR EACH ROW "
                            "SET NEW.qty = NEW.qty * 10;"
                            "CREATE TRIGGER tr_first BEFORE INSERT ON orders FOR EACH ROW "
                            "PRECEDES tr_orders_bi SET NEW.qty = NEW.qty * 2"),
              QString());
    Db->TriggerList()->RefreshNames();
    TfmTriggerView *w = Track(ShowTriggerEditor("orders", "tr_orders_bi", Db));
    ASSERT_TRUE(w) << Dialogs.Shown.join('\n').toStdString();
    w->edName()->setText(c.Name);
    w->DefinitionFm()->SetText(c.Body);
    w->DefinitionFm()->SetModified(true);
    if (c.DropInTheHook)
      SetDDLExecutionHook([&](IDDLBatchExecutor &, const QString &, TMetaDatabase *) {
        EXPECT_EQ(Scratch->Exec("DROP TRIGGER tr_orders_bi"), QString());
        throw Exception(QStringLiteral("refused after the drop"));
      });
    Dialogs.Shown.clear();
    QAction *compile = w->findChild<QAction *>("aCompile");
    ASSERT_TRUE(compile);
    compile->trigger();
    SetDDLExecutionHook({});
    EXPECT_EQ(Dialogs.Shown.size(), 1) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_EQ(Client("SELECT GROUP_CONCAT(TRIGGER_NAME ORDER BY ACTION_ORDER) FROM "
                     "information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()")
                  .toStdString(),
              "tr_first,tr_orders_bi,tr_times_ten");
    ASSERT_EQ(Scratch->Exec("DELETE FROM orders"), QString());
    ASSERT_EQ(Scratch->Exec("INSERT INTO orders VALUES (1, 1)"), QString());
    EXPECT_EQ(Client("SELECT qty FROM orders").toStdString(), "30");
    w->Free();
    Process();
  }
}

// The editor's status bar says "Modified" after an edit of the user's only,
// not for the body a new trigger starts with or one read from the server.
TEST_F(TriggerEditorTest, ModifiedShowsOnlyAfterAnEdit) {
  TfmTriggerView *fresh = Track(NewTriggerEditor("orders", Db));
  TfmTriggerView *stored = Track(ShowTriggerEditorByDisplayName("tr_orders_bi on orders", Db));
  ASSERT_TRUE(fresh && stored);
  for (TfmTriggerView *w : {fresh, stored}) {
    w->show();
    Process();
    EXPECT_EQ(w->stEditor()->PanelText(2), "") << w->DefinitionFm()->Text().toStdString();
    w->DefinitionFm()->smmEdit()->setFocus();
    QTest::keyClicks(w->DefinitionFm()->smmEdit(), "x");
    Process();
    EXPECT_EQ(w->stEditor()->PanelText(2), "Modified");
  }
}

TEST_F(TriggerEditorTest, PageListsAndDropsTriggers) {
  ASSERT_EQ(Scratch->Exec("CREATE TRIGGER tr_orders_ad AFTER DELETE ON orders FOR EACH ROW "
                          "SET @x = 1"),
            QString());
  auto *frame = CreateFrame<TTriggersFrame>();
  frame->RefreshItems("orders", Db, true);
  ASSERT_EQ(frame->ItemCount(), 2);
  TTreeList *list = frame->tlItems();
  QStringList rows;
  for (int i = 0; i < list->Count(); ++i)
    rows << list->Items(i)->Texts(0) + " " + list->Items(i)->Texts(1) + " " +
                list->Items(i)->Texts(2);
  rows.sort();
  EXPECT_EQ(rows, QStringList({"tr_orders_ad AFTER DELETE", "tr_orders_bi BEFORE INSERT"}));
  frame->SelectObject("tr_orders_ad");
  frame->UpdateItemActions();
  EXPECT_EQ(frame->aEditItem()->text(), "Edit Trigger tr_orders_ad...");
  EXPECT_EQ(frame->aDropItem()->text(), "Drop Trigger tr_orders_ad");

  Db->TriggerList()->RefreshNames();
  ASSERT_TRUE(Db->TriggerList()->FindByName("tr_orders_ad"));
  Dialogs.Answers = {mrYes};
  ASSERT_TRUE(frame->DoDrop());
  EXPECT_EQ(frame->ItemCount(), 1);
  EXPECT_FALSE(Db->TriggerList()->FindByName("tr_orders_ad"));
  EXPECT_EQ(Client("SELECT TRIGGER_NAME FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA "
                   "= DATABASE()"),
            "tr_orders_bi");

  // edit opens the editor window of the focused trigger
  frame->SetItemIndex(0);
  ASSERT_TRUE(frame->DoEdit());
  Process();
  auto *editor =
      qobject_cast<TfmTriggerView *>(FindObjectWindow("tr_orders_bi on orders", 39, Db, false));
  ASSERT_TRUE(editor);
  Track(editor);
  delete frame;
}

TEST_F(TriggerEditorTest, EditorShowsAllItsTexts) {
  TfmTriggerView *w = Track(ShowTriggerEditor("orders", "tr_orders_bi", Db));
  ASSERT_TRUE(w);
  w->resize(700, 500);
  Process();
  EXPECT_TRUE(ClippedTexts(w).isEmpty()) << ClippedTexts(w).join('\n').toStdString();
  Shoot(w, "trigger-editor");
}

TEST_F(TriggerEditorTest, DefinerListOffersTheServersAccounts) {
  TfmTriggerView *w = Track(NewTriggerEditor("orders", Db));
  EXPECT_FALSE(w->cbDefiner()->isHidden()); // the sandbox server has trigger definers
  w->cbDefiner()->setCurrentText("someone@somewhere");
  w->cbDefinerPropertiesInitPopup();
  ASSERT_GE(w->cbDefiner()->count(), 2);
  EXPECT_EQ(w->cbDefiner()->itemText(0), "CURRENT_USER");
  QStringList accounts;
  for (int i = 1; i < w->cbDefiner()->count(); ++i)
    accounts << w->cbDefiner()->itemText(i);
  EXPECT_TRUE(accounts.filter(QRegularExpression("^root@")).size() > 0)
      << accounts.join(',').toStdString();
  // the typed definer stays
  EXPECT_EQ(w->cbDefiner()->currentText(), "someone@somewhere");
}

// A trigger keeps its body as it was written through a change of its name
// or timing: a doubled backslash and a line break in a string, and the
// other trigger it follows. The server's statement column prints such a
// body with a single backslash and "\n" in the string; the editor showed
// that, and the new trigger stored it.
TEST_F(TriggerEditorTest, AChangedTriggerKeepsItsBodyAsItWasWritten) {
  const QString body = "BEGIN\n  # the note\n  SET NEW.note = 'a \\\\ b\nc';\nEND";
  const struct {
    const char *NewName; // empty: the name stays
    bool Follows;        // made to run after another trigger
  } cases[] = {{"noted2", false}, {"", false}, {"", true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.NewName) + (c.Follows ? " follows" : ""));
    ASSERT_EQ(Scratch->Exec("DROP TABLE IF EXISTS notes; CREATE TABLE notes (id INT, note "
                            "VARCHAR(20)); CREATE TRIGGER noted_first BEFORE INSERT ON notes FOR "
                            "EACH ROW SET NEW.id = NEW.id + 1"),
              QString());
    ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TRIGGER noted BEFORE INSERT ON notes FOR EACH "
                                           "ROW %1%2")
                                .arg(c.Follows ? "FOLLOWS noted_first " : "", body)),
              QString());
    Db->Tables()->Refresh();
    Db->TriggerList()->RefreshNames();
    TfmTriggerView *w = Track(ShowTriggerEditor("notes", "noted", Db));
    ASSERT_TRUE(w) << Dialogs.Shown.join('\n').toStdString();
    EXPECT_EQ(w->DefinitionFm()->Text().toStdString(), body.toStdString());
    const QString name = *c.NewName ? QString(c.NewName) : QStringLiteral("noted");
    w->edName()->setText(name);
    w->rgOnEvent()->button(1)->setChecked(true); // on update now
    QAction *compile = w->findChild<QAction *>("aCompile");
    ASSERT_TRUE(compile);
    compile->trigger();
    Process();
    EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
    ASSERT_EQ(Scratch->Exec("INSERT INTO notes VALUES (1, 'x'); UPDATE notes SET id = 2"),
              QString());
    // the mariadb client's batch form of a \ b, a line break and c
    EXPECT_EQ(Client("SELECT note FROM notes").toStdString(), "a \\\\ b\\nc");
    EXPECT_EQ(w->DefinitionFm()->Text().toStdString(), body.toStdString());
    w->Free();
    Process();
    ASSERT_EQ(Scratch->Exec("DROP TABLE notes"), QString());
  }
}

// Compile of a body the server refuses puts the caret where its message
// points in the body, for a changed trigger, a renamed one (dropped and
// made again) and a new one; the trigger on the server stays as it was.
TEST_F(TriggerEditorTest, ARefusedBodyPutsTheCaretOnTheLineTheServerNamed) {
  const struct {
    const char *Name; // nullptr: a new trigger
    const char *NewName;
    const char *Body;
    int Line, Column; // where the server's quoted text starts, from 0
  } cases[] = {
      {"tr_orders_bi", nullptr, "BEGIN\r\n  SET NEW.qty = 1;\r\n  SET NEW.qty = ;\r\nEND", 2, 16},
      {"tr_orders_bi", "tr `é` 2",
       "\r\nBEGIN\r\n  SET NEW.qty = 1;\r\n\r\n  SET NEW.qty = ;\r\nEND;", 4, 16},
      {nullptr, "tr_new", "BEGIN\r\n  SET NEW.qty = ;\r\nEND", 1, 16},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Body);
    TfmTriggerView *w =
        Track(c.Name ? ShowTriggerEditor("orders", c.Name, Db) : NewTriggerEditor("orders", Db));
    ASSERT_TRUE(w) << Dialogs.Shown.join('\n').toStdString();
    w->show();
    if (c.NewName)
      w->edName()->setText(c.NewName);
    w->DefinitionFm()->SetText(c.Body);
    TSQLUniMemo *memo = w->DefinitionFm()->smmEdit();
    memo->SetCaretXY(0, 0);
    w->UpdateActions();
    QToolButton *compile = tessaly::test::ToolbarButton(w->bmBar1()->ToolBar(), w->aCompile());
    ASSERT_NE(compile, nullptr);
    Dialogs.Shown.clear();
    Dialogs.Answers = {mrOk};
    QTest::mouseClick(compile, Qt::LeftButton);
    Process();
    ASSERT_EQ(Dialogs.Shown.size(), 1);
    EXPECT_TRUE(Dialogs.Shown.at(0).contains("syntax")) << Dialogs.Shown.at(0).toStdString();
    EXPECT_EQ(memo->ErrorLine(), c.Line);
    EXPECT_EQ(memo->SelLine(), c.Line);
    EXPECT_EQ(memo->SelCol(), c.Column);
    EXPECT_EQ(w->DefinitionFm()->Text(), c.Body);
    EXPECT_EQ(Statement("tr_orders_bi"), "SET NEW.qty = NEW.qty + 1");
    Shoot(w, "trigger-error-line");
    w->Free();
    Process();
  }
  EXPECT_EQ(Client("SELECT COUNT(*) FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = "
                   "DATABASE()"),
            "1");
}

// On a session under ANSI_QUOTES, a trigger made under another mode with a
// text in double quotes and one made under ANSI_QUOTES with names in them
// show their bodies whole and take a new name and body by Compile, read
// through either metadata path; each stays under the mode it was made under
// and sets what its body says.
TEST_F(TriggerEditorTest, TriggersWithDoubleQuotesCompileOnASessionUnderAnsiQuotes) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (a INT, b VARCHAR(20));"
                          "CREATE TRIGGER tr_text BEFORE INSERT ON t FOR EACH ROW "
                          "SET NEW.b = CONCAT(NEW.b, \"!\");"
                          "SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES');"
                          "CREATE TRIGGER \"tr \"\"a\"\"\" BEFORE UPDATE ON \"t\" FOR EACH ROW "
                          "SET NEW.\"b\" = CONCAT(NEW.\"b\", '\"?')"),
            QString());
  const struct {
    const char *Name;
    bool Ansi;
    const char *Body, *NewBody;
  } cases[] = {
      {"tr_text", false, "SET NEW.b = CONCAT(NEW.b, \"!\")",
       "SET NEW.b = CONCAT('+', NEW.b, \"!\")"},
      {"tr \"a\"", true, "SET NEW.\"b\" = CONCAT(NEW.\"b\", '\"?')",
       "SET NEW.\"b\" = CONCAT('+', NEW.\"b\", '\"?')"},
  };
  for (bool useIS : {false, true}) {
    Db->SetUseIStoRefreshMetadata(useIS);
    Db->ExecQuery(QStringLiteral("SET SESSION sql_mode = CONCAT(@@sql_mode, ',ANSI_QUOTES')"));
    Db->Tables()->Refresh();
    Db->TriggerList()->RefreshNames();
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (useIS ? " (information schema)" : " (SHOW)"));
      // the first pass renames the trigger and puts the new body in, the
      // second puts the old name and body back
      const QString renamed = QString(c.Name) + QStringLiteral(" \"r\"");
      const QString name = useIS ? renamed : QString(c.Name);
      const QString newName = useIS ? QString(c.Name) : renamed;
      const char *shown = useIS ? c.NewBody : c.Body;
      const char *next = useIS ? c.Body : c.NewBody;
      TfmTriggerView *w = Track(ShowTriggerEditor("t", name, Db));
      ASSERT_TRUE(w) << Dialogs.Shown.join('\n').toStdString();
      EXPECT_EQ(w->DefinitionFm()->Text().toStdString(), shown);
      w->edName()->setText(newName);
      w->DefinitionFm()->SetText(next);
      w->findChild<QAction *>("aCompile")->trigger();
      Process();
      EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
      EXPECT_EQ(Client(QStringLiteral("SELECT ACTION_STATEMENT, FIND_IN_SET('ANSI_QUOTES', "
                                      "SQL_MODE) > 0 FROM information_schema.TRIGGERS WHERE "
                                      "TRIGGER_SCHEMA = DATABASE() AND TRIGGER_NAME = '%1'")
                           .arg(newName))
                    .toStdString(),
                (QString(next) + '\t' + (c.Ansi ? "1" : "0")).toStdString());
      w->Free();
      Process();
    }
    ASSERT_EQ(Scratch->Exec("DELETE FROM t; INSERT INTO t VALUES (1, 'a'); UPDATE t SET a = 2"),
              QString());
    // the new bodies put a "+" before the text, the old ones back did not
    EXPECT_EQ(Client("SELECT b FROM t"), useIS ? "a!\"?" : "++a!\"?");
  }
}
