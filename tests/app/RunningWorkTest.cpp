// Work that runs on the server while its database goes away in the explorer
// or the program closes: a Stop still reaches the server, and nothing is left
// running there.

#include "tests/app/ProgramTestSupport.h"

#include "appcore/MyAppSettings.h"
#include "explorer/BaseDBExplorerF.h"
#include "foundation/forms/krDialogs.h"
#include "mainwindow/Main.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "tests/compare/ScriptDumpFixture.h"

#include <QAction>
#include <QStandardItemModel>
#include <QPointer>
#include <QScopeGuard>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

class RunningScript : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (a INT) ENGINE=InnoDB"); }

  // The sessions of the server that run the statement (a marker of this
  // process's own: other tests sleep on the same server).
  int Running(const QString &marker) const {
    return ClientQuery(Sandbox, QString(),
                       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                      "WHERE INFO LIKE 'SELECT SLEEP(600) AS %1%'")
                           .arg(marker))
        .trimmed()
        .toInt();
  }
  // A statement a failed test leaves running is ended from outside.
  void KillLeftOver(const QString &marker) const {
    ClientQuery(Sandbox, QString(),
                QStringLiteral("SELECT CONCAT('KILL QUERY ', ID) INTO @k FROM "
                               "information_schema.PROCESSLIST WHERE INFO LIKE 'SELECT SLEEP(600) "
                               "AS %1%' LIMIT 1; SET @k = IFNULL(@k, 'DO 0'); PREPARE s FROM @k; "
                               "EXECUTE s")
                    .arg(marker));
  }
};

} // namespace

// The script window goes on with its run on a session of its own when the
// explorer disconnects its database (or the program's close lets go of it);
// the Stop the user presses then, or the close's own
// question, ended nothing: the kill went through the database the window no
// longer held, so the statement ran on to its end and the program's close
// was refused without a word.
TEST_F(RunningScript, AStopAfterTheWindowLostItsDatabaseStillEndsTheStatement) {
  enum class How { Disconnect, Exit };
  const struct {
    How how;
    const char *name;
  } cases[] = {{How::Disconnect, "disconnect"}, {How::Exit, "exit"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const QString marker =
        QStringLiteral("stop_%1_%2").arg(QCoreApplication::applicationPid()).arg(c.name);
    StartProgram([&](TfmMain *main) {
      main->show();
      TMyDatabase *db = RegisterConnected(QStringLiteral("run %1").arg(c.name), Sandbox, *Scratch);
      ASSERT_NE(db, nullptr);
      main->TimerTimer();
      TfmBaseDBExplorer *explorer = DBExplorer();
      ASSERT_NE(explorer, nullptr);
      ASSERT_TRUE(explorer->OpenDatabase(db, false));
      main->UpdateActions();
      QAction *open = main->alMain()->ActionByName(QStringLiteral("aNewSQLScript"));
      ASSERT_TRUE(open && open->isEnabled());
      open->trigger();
      QCoreApplication::processEvents();
      const QList<TfmBaseSQLScript *> scripts = ShownWindows<TfmBaseSQLScript>();
      ASSERT_EQ(scripts.size(), 1);
      QPointer<TfmBaseSQLScript> script = scripts[0];
      ASSERT_EQ(script->ManagerDatabase(), db);
      QStringList asked;
      // The window may outlive this block (the program closes it later).
      const auto forget = qScopeGuard([&] {
        if (script)
          script->OnAsk = nullptr;
      });
      script->OnAsk = [&](const QString &text, QMessageBox::StandardButtons buttons) {
        asked << text;
        if (text == QLatin1String("Save changes?"))
          return QMessageBox::No;
        return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::Yes;
      };
      script->SetScriptText(QStringLiteral("INSERT INTO t VALUES (1);\nSELECT SLEEP(600) AS %1;\n"
                                           "INSERT INTO t VALUES (2);\n")
                                .arg(marker));
      script->Action(QStringLiteral("aExecute"))->trigger();
      ASSERT_TRUE(WaitUntil([&] { return Running(marker) == 1; }));

      if (c.how == How::Exit) {
        GetMyAppSettings()->Confirmations()->SetAppExit(false);
        TBarItem *exit = main->bmMain()->ItemByName(QStringLiteral("bbExit"));
        ASSERT_NE(exit, nullptr);
        main->setProperty("closedByTest", true);
        const QPointer<TfmMain> alive(main);
        exit->Click();
        QCoreApplication::processEvents();
        const bool closed = !alive || !alive->isVisible();
        EXPECT_TRUE(closed);
        EXPECT_TRUE(asked.contains(QStringLiteral("Cancel execution?")))
            << asked.join(u'|').toStdString();
        if (!closed) {
          alive->setProperty("closedByTest", false);
          KillLeftOver(marker);
        }
      } else {
        TTreeListNode *node = explorer->MainTree()->FindNodeByText(db->Alias());
        ASSERT_NE(node, nullptr);
        explorer->MainTree()->SetFocusedNode(node);
        explorer->UpdateActions();
        QAction *disconnect = explorer->Action(QStringLiteral("aDisconnectFromDB"));
        ASSERT_TRUE(disconnect && disconnect->isEnabled());
        disconnect->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(db->Active());
        ASSERT_TRUE(script);
        EXPECT_EQ(script->ManagerDatabase(), nullptr);
        ASSERT_TRUE(script->ScriptExecuting());
        EXPECT_EQ(Running(marker), 1);
        QAction *cancel = script->Action(QStringLiteral("aCancelExecution"));
        ASSERT_TRUE(cancel && cancel->isEnabled());
        cancel->trigger();
        const bool ended = WaitUntil([&] { return !script->ScriptExecuting(); });
        EXPECT_TRUE(ended);
        if (!ended)
          KillLeftOver(marker);
        ASSERT_TRUE(WaitUntil([&] { return !script->ScriptExecuting(); }));
        // The statement's own error says how it ended.
        ASSERT_EQ(script->Messages()->rowCount(), 1);
        EXPECT_TRUE(script->Messages()->item(0, 1)->text().contains(QLatin1String("interrupted")))
            << script->Messages()->item(0, 1)->text().toStdString();
        script->SetCloseWithoutQuestions(true);
      }
      EXPECT_EQ(Running(marker), 0);
    });
    // The run stopped after its first statement, whose session is gone.
    EXPECT_EQ(ClientQuery(Sandbox, Scratch->Name(), QStringLiteral("SELECT a FROM t")).trimmed(),
              QStringLiteral("1"));
    ASSERT_EQ(Scratch->Exec("DELETE FROM t"), QString());
  }
}
