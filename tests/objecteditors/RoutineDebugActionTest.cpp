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

class RoutineDebugActionTest : public ObjEditorTest {
protected:
  void SetUp() override {
    ObjEditorTest::SetUp();
    RoutineDebuggerHook() = [this](TManagerDatabase *db, TMetaObject *object, const QString &) {
      Opened << QStringLiteral("%1 %2").arg(db == Db ? "objed" : "?", object->Name());
    };
  }
  void TearDown() override {
    RoutineDebuggerHook() = nullptr;
    ObjEditorTest::TearDown();
  }
  QStringList Opened;
};

} // namespace

TEST_F(RoutineDebugActionTest, DebugOpensTheDebuggerOnTheEditedObject) {
  ASSERT_EQ(Scratch->Exec("CREATE TABLE t (id INT)"), "");
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE p() SELECT 1"), "");
  ASSERT_EQ(Scratch->Exec("CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE DO DELETE FROM t"), "");
  ASSERT_EQ(Scratch->Exec("CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.id = 1"), "");
  const QList<TfmDBDependObj *> editors{Track(ShowProcedureEditor("p", Db)),
                                        Track(ShowEventEditor("e", Db)),
                                        Track(ShowTriggerEditor("t", "tr", Db))};
  for (TfmDBDependObj *w : editors) {
    ASSERT_TRUE(w);
    QAction *debug = w->ObjectActions()->ActionByName(QStringLiteral("aDebug"));
    ASSERT_TRUE(debug);
    EXPECT_TRUE(debug->isVisible());
    debug->trigger();
  }
  EXPECT_EQ(Opened, QStringList({"objed p", "objed e", "objed tr"}));

  // A new procedure is not on the server yet: nothing to debug.
  TfmProcedureView *fresh = Track(NewProcedureEditor(Db));
  ASSERT_TRUE(fresh);
  fresh->ObjectActions()->ActionByName(QStringLiteral("aDebug"))->trigger();
  EXPECT_EQ(Opened.size(), 3);
  EXPECT_TRUE(Shown().contains("Compile the object before debugging it.")) << Shown().toStdString();
}
