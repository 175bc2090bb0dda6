// The to-do list of a registered database: rows that follow the items,
// the item dialog with its shared category list, and what reaches the
// registry entry of the registration.

#include "frames/ToDoF.h"
#include "frames/ToDoItemF.h"

#include "editor/SQLUniMemo.h"
#include "foundation/localization/VantixCommonFunx.h"
#include "frames/MemoEditFm.h"
#include "platform/ui/StatusBar.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/TreeList.h"
#include "shell/VantixBaseF.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

// StoredItems opens a second repository on this same key to see what was really written.
const QString RepositoryKey = QStringLiteral("\\Software\\Vantix\\ToDoTest");

class ToDoTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A fatal failure in the base SetUp only leaves that function, so it has to be asked for here.
    // TearDown still runs afterwards, which is why it allows for a null Window.
    if (HasFatalFailure())
      return;
    Repository().SetKeyPath(RepositoryKey);
    Db = Register(QStringLiteral("todo"), QStringLiteral("todo_db"));
    // The item dialog proposes this login as the user of a new item.
    Db->SetLogin(QStringLiteral("planner"));
    // Writes the registration first, so that there is an entry for the items to go into later.
    ASSERT_TRUE(Repository().Save());
    Window = CreateForm<TfmToDo>();
    Window->SetManagerDatabase(Db);
  }
  void TearDown() override {
    // The hook can hold references to locals of the finished test, so it goes first. The window
    // works on Db and is freed before the base class cleans up.
    SetDialogRunHook({});
    if (Window)
      Window->Free();
    DBDependTest::TearDown();
  }
  // Answers the item dialog with the step, message dialogs with Yes.
  void Answer(std::function<int(TfmToDoItem *)> step) {
    // The step is copied into the hook and stays until the next Answer or TearDown; whatever it
    // captures by reference must live as long. It fills the dialog before the dialog's loop runs,
    // and done() is queued so that it arrives inside that loop.
    SetDialogRunHook([step](QDialog *dialog) {
      int result = mrYes;
      if (auto *item = qobject_cast<TfmToDoItem *>(dialog))
        result = step(item);
      QMetaObject::invokeMethod(
          dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    });
  }
  // The to-do items the registry holds for the registration.
  int StoredItems() {
    TMyRepository stored;
    stored.SetKeyPath(RepositoryKey);
    EXPECT_TRUE(stored.Load());
    TManagerDatabase *db = stored.Databases()->FindByAlias(QStringLiteral("todo"));
    return db ? db->ToDoItems()->Count() : -1;
  }
  // The columns are text, priority, user and category; the index must be that of an existing row.
  QStringList Row(int index) {
    TTreeListNode *node = Window->tlActions()->Items(index);
    return {node->Texts(0), node->Texts(1), node->Texts(2), node->Texts(3)};
  }

  TMyDatabase *Db = nullptr;
  TfmToDo *Window = nullptr;
};

} // namespace

TEST_F(ToDoTest, AddedItemsShowOnOneLineAndReachTheRegistry) {
  EXPECT_EQ(Window->windowTitle(), "To-Do Items - [todo]");
  // Add and Cancel leave nothing.
  Answer([](TfmToDoItem *) { return mrCancel; });
  Window->aAddExecute();
  EXPECT_EQ(Db->ToDoItems()->Count(), 0);
  EXPECT_EQ(Window->tlActions()->Count(), 0);
  EXPECT_FALSE(Window->aEditItem()->isEnabled());

  QString shownUser;
  Answer([&](TfmToDoItem *dialog) {
    shownUser = dialog->edUserName()->text();
    EXPECT_EQ(dialog->windowTitle(), "New To-Do Item");
    dialog->frmText()->SetText("check the\r\nindexes");
    dialog->edPriority()->setValue(20); // beyond the range
    dialog->cbCategory()->setEditText("tuning");
    return mrOk;
  });
  Window->aAddExecute();
  EXPECT_EQ(shownUser, "planner");
  ASSERT_EQ(Db->ToDoItems()->Count(), 1);
  // The line break became a single space, and the priority of 20 was cut to the highest allowed,
  // 15.
  EXPECT_EQ(Row(0), QStringList({"check the indexes", "15", "planner", "tuning"}));
  // Adding an item writes it without a call to Repository().Save().
  EXPECT_EQ(StoredItems(), 1);
  EXPECT_TRUE(Window->aEditItem()->isEnabled());

  // The dialog gives the text back with its line break.
  QString shownText;
  Answer([&](TfmToDoItem *dialog) {
    shownText = dialog->frmText()->Text();
    dialog->edUserName()->clear();
    return mrOk;
  });
  Window->aEditExecute();
  // The memo may return either kind of line break, so the carriage return is optional.
  EXPECT_TRUE(shownText.contains(QRegularExpression("check the\\r?\\nindexes")))
      << shownText.toStdString();
  // An emptied user stays empty; editing does not fill in the login again.
  EXPECT_EQ(Row(0)[2], "");
  Window->resize(760, 360);
  Window->show();
  Process();
  Shoot(Window, "todo");
}

TEST_F(ToDoTest, TheItemDialogOpensWithTheCaretInItsText) {
  Window->show();
  Process();
  bool shown = false;
  QString focused, afterShiftTab;
  SetDialogRunHook([&](QDialog *dialog) {
    auto *item = qobject_cast<TfmToDoItem *>(dialog);
    ASSERT_NE(item, nullptr);
    // Once the dialog shows: where the caret is, and where Shift+Tab from
    // the category goes.
    QTimer::singleShot(0, item, [&, item] {
      shown = true;
      QWidget *memo = item->frmText()->Memo();
      // The memo may hand the focus to a widget inside it, so its descendants count as the text
      // too.
      auto where = [memo](QWidget *w) {
        return !w                                   ? QStringLiteral("none")
               : w == memo || memo->isAncestorOf(w) ? QStringLiteral("text")
                                                    : w->objectName();
      };
      // focusWidget() names the dialog's own focus child even when the dialog is not the active
      // window.
      focused = where(item->focusWidget());
      item->cbCategory()->setFocus();
      QTest::keyClick(item->cbCategory(), Qt::Key_Backtab);
      afterShiftTab = where(item->focusWidget());
      item->done(mrCancel);
    });
  });
  Window->aAddItem()->trigger();
  // Without this check, a dialog that never opened would show up only as empty strings below.
  EXPECT_TRUE(shown);
  EXPECT_EQ(focused, "text");
  EXPECT_EQ(afterShiftTab, "text");
  EXPECT_EQ(Db->ToDoItems()->Count(), 0);
}

TEST_F(ToDoTest, DeletingTheLastRowFocusesTheNewLast) {
  for (const char *text : {"one", "two", "three"}) {
    TToDoItem *item = Db->ToDoItems()->Add();
    item->SetAction(QString::fromUtf8(text));
  }
  // The items went straight into the database object, so the window has no rows for them until it
  // loads them.
  Window->LoadItems();
  // The step is for the item dialog only. The question before deleting is a message dialog, and
  // Answer replies Yes to it.
  Answer([](TfmToDoItem *) { return mrOk; });
  Window->tlActions()->SetFocusedNode(Window->tlActions()->Items(2));
  Window->aDeleteExecute();
  ASSERT_EQ(Window->tlActions()->Count(), 2);
  ASSERT_NE(Window->tlActions()->FocusedNode(), nullptr);
  // Row 2 was the last and is gone, so the focus moves up to row 1.
  EXPECT_EQ(Window->tlActions()->FocusedNode()->Text(), "two");
  EXPECT_EQ(Db->ToDoItems()->GetItems(1)->Action(), "two");
  EXPECT_EQ(StoredItems(), 2);
  // These two calls set no focus themselves: each relies on the delete before it having left a
  // focused row.
  Window->aDeleteExecute();
  Window->aDeleteExecute();
  EXPECT_EQ(Window->tlActions()->Count(), 0);
  EXPECT_EQ(Window->tlActions()->FocusedNode(), nullptr);
  EXPECT_FALSE(Window->aDeleteItem()->isEnabled());
  EXPECT_FALSE(Window->aDeleteAll()->isEnabled());
}

TEST_F(ToDoTest, TheListIsStoredOnlyUnderItsOwnRegistration) {
  Answer([](TfmToDoItem *dialog) {
    dialog->frmText()->SetText("x");
    return mrOk;
  });
  // Renamed but not saved: the entry at its index carries the old alias.
  Db->SetAlias(QStringLiteral("renamed"));
  Window->aAddExecute();
  Db->SetAlias(QStringLiteral("todo"));
  EXPECT_EQ(StoredItems(), 0);
  // Delete All waits for the next full save of the registrations.
  Window->SaveToDoItems();
  // With the old alias back the entry matches, and the same item is written now.
  EXPECT_EQ(StoredItems(), 1);
  Window->aDeleteAllExecute();
  EXPECT_EQ(Db->ToDoItems()->Count(), 0);
  // The list in memory is empty already, but the stored one still has its item.
  EXPECT_EQ(StoredItems(), 1);
  ASSERT_TRUE(Repository().Save());
  EXPECT_EQ(StoredItems(), 0);
}

TEST_F(ToDoTest, TheCategoryListKeepsFourteen) {
  for (int i = 0; i < 16; ++i) {
    // Set anew in each round, because the step holds its own copy of i.
    Answer([i](TfmToDoItem *dialog) {
      dialog->cbCategory()->setEditText(QStringLiteral("c%1").arg(i));
      return mrOk;
    });
    Window->aAddExecute();
  }
  TStringList categories;
  LoadMruList(&categories, TfmToDoItem::CategoriesKey());
  // Sixteen names, c0 to c15, went in. The newest is on top, so c0 and c1 have dropped off the
  // end.
  ASSERT_EQ(categories.Count(), 14);
  EXPECT_EQ(categories[0], "c15");
  // The limit concerns the offered list only: all sixteen items exist, and the last row shows its
  // category.
  EXPECT_EQ(Row(15)[3], "c15");
}
