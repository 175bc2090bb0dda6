// The Debug action of the routine, trigger and event editors: it hands the
// edited object to the debugger hook and refuses a routine not yet on the
// server.

#include "objecteditors/EventViewF.h"
#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/RoutineDebugAction.h"
#include "objecteditors/TriggerF.h"
#include "shell/ActionList.h"

#include "tests/objecteditors/ObjEditorTestSupport.h"

namespace {

// The fixture swaps the debugger hook for a recorder, so each call the Debug action makes to it
// leaves a line in Opened, which the tests compare with what they edited.
class RoutineDebugActionTest : public ObjEditorTest {
protected:
  void SetUp() override {
    ObjEditorTest::SetUp();
    RoutineDebuggerHook() = [this](TManagerDatabase *db, TMetaObject *object, const QString &) {
      // A database other than Db is noted as "?", so a wrong connection fails the comparison just
      // as a wrong name does.
      Opened << QStringLiteral("%1 %2").arg(db == Db ? "objed" : "?", object->Name());
    };
  }
  void TearDown() override {
    // The hook captures this, so it must not outlive the fixture.
    RoutineDebuggerHook() = nullptr;
    ObjEditorTest::TearDown();
  }
  static QAction *Debug(TfmDBDependObj *w) {
    return w->ObjectActions()->ActionByName(QStringLiteral("aDebug"));
  }
  QStringList Opened;
};

} // namespace

TEST_F(RoutineDebugActionTest, ANewRoutineIsCompiledBeforeItIsDebugged) {
  TfmProcedureView *fresh = Track(NewProcedureEditor(Db));
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(Debug(fresh));
  Debug(fresh)->trigger();
  // The message alone would not prove that the hook was left uncalled.
  EXPECT_TRUE(Opened.isEmpty());
  EXPECT_EQ(Shown(), QStringLiteral("Compile the object before debugging it."));
}

TEST_F(RoutineDebugActionTest, DebugOpensTheDebuggerOnTheEditedObject) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (id INT)"), "");
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p() SELECT 1"), "");
  // DISABLE keeps the event scheduler from running the DELETE during the test.
  ASSERT_EQ(Scratch->Exec("CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM t"), "");
  ASSERT_EQ(Scratch->Exec("CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.id = 1"), "");
  const QList<TfmDBDependObj *> editors{Track(ShowProcedureEditor("p", Db)),
                                        Track(ShowEventEditor("e", Db)),
                                        Track(ShowTriggerEditor("t", "tr", Db))};
  for (TfmDBDependObj *w : editors) {
    ASSERT_TRUE(w);
    ASSERT_TRUE(Debug(w));
    EXPECT_TRUE(Debug(w)->isVisible());
    Debug(w)->trigger();
  }
  // Order and count matter too: a hook called twice for one editor would fail here.
  EXPECT_EQ(Opened, QStringList({"objed p", "objed e", "objed tr"}));
}
