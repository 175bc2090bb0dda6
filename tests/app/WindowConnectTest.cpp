// A window's database list offers databases not connected yet: choosing
// one asks to connect it, and the wait for its server is spent off the
// window's thread under the waiting panel with Cancel, as the explorer's
// Connect does.

#include "tests/app/ProgramTestSupport.h"

#include "appcore/BaseServer.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "objecteditors/ProcedureViewF.h"
#include "shell/WaitingFm.h"
#include "shell/WinManager.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "sqlwindows/DebugF.h"
#include "tests/support/ConnectWaits.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

// A server that takes connections and never says a word.
class TSilentListener {
public:
  TSilentListener() {
    FServer.listen(QHostAddress::LocalHost);
    QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
      while (QTcpSocket *socket = FServer.nextPendingConnection())
        FTaken.append(socket);
    });
  }
  int Port() const { return FServer.serverPort(); }
  int Taken() const { return int(FTaken.size()); }
  // Closes the connections taken: a client still waiting sees the end.
  void Drop() {
    qDeleteAll(FTaken);
    FTaken.clear();
  }

private:
  QTcpServer FServer;
  QList<QTcpSocket *> FTaken;
};

class WindowConnect : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (a INT)"); }
};

// The waiting panel of a connect that is shown now, if any.
TWaitingFrame *ShownConnectPanel() {
  for (TWaitingFrame *panel : ShownWindows<TWaitingFrame>())
    if (panel->Stoppable() && panel->Started())
      return panel;
  return nullptr;
}

} // namespace

TEST_F(WindowConnect, ADatabaseChosenInAnSqlEditorsListIsAwaitedOffTheWindowsThread) {
  struct Case {
    const char *name;
    bool silent;     // the chosen database's server takes the connection and keeps silent
    bool cancel;     // the user cancels the wait
    const char *box; // in the error shown; none: no error
  };
  const Case cases[] = {
      {"a silent server", true, false, "handshake"},
      {"cancelled", true, true, nullptr},
      {"the real server", false, false, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TSilentListener silent;
    ASSERT_GT(silent.Port(), 0);
    StartProgram([&](TfmMain *main) {
      main->show();
      TMyDatabase *first = RegisterConnected(QStringLiteral("first"), Sandbox, *Scratch);
      ASSERT_NE(first, nullptr);
      auto *chosen = qobject_cast<TMyDatabase *>(GetServerKind()->Repository()->RegisterDatabase());
      chosen->SetAlias(QStringLiteral("chosen"));
      chosen->SetName(Scratch->Name());
      chosen->SetHost(c.silent ? QStringLiteral("127.0.0.1") : Sandbox.Host);
      chosen->SetPort(QString::number(c.silent ? silent.Port() : Sandbox.Port));
      chosen->SetLogin(Sandbox.User);
      chosen->SetPassword(Sandbox.Password);
      chosen->SetLoginPrompt(false);
      // A cancelled attempt would wait long; the user does not.
      chosen->SetConnectTimeout(c.cancel ? 20 : 1);
      TfmBaseDBExplorer *explorer = DBExplorer();
      ASSERT_NE(explorer, nullptr);
      main->TimerTimer();
      ASSERT_TRUE(explorer->OpenDatabase(first, false));
      MainEntryPoints().OpenToolWindow(3, first, true);
      const QList<TfmBaseSQLEditor *> editors = ShownWindows<TfmBaseSQLEditor>();
      ASSERT_EQ(editors.size(), 1);
      TfmBaseSQLEditor *editor = editors[0];
      ASSERT_EQ(editor->ManagerDatabase(), first);

      int ticks = 0, ticksAtTheBox = -1;
      bool panelSeen = false, cancelled = false, guarded = false;
      QTimer ticker;
      QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        if (TWaitingFrame *panel = ShownConnectPanel()) {
          panelSeen = true;
          if (c.cancel && !cancelled && silent.Taken() > 0) {
            cancelled = true;
            panel->buCancel()->click();
          }
        }
      });
      ticker.start(10);
      // Only a guard, so that an attempt that never ends fails the test
      // instead of hanging it.
      QTimer::singleShot(120000, main, [&] {
        if (TWaitingFrame *panel = ShownConnectPanel()) {
          guarded = true;
          panel->buCancel()->click();
        }
      });
      QStringList shown;
      SetDialogRunHook([&](QDialog *box) {
        auto *form = qobject_cast<TMessageForm *>(box);
        const QString text = form ? form->Model().Message : box->windowTitle();
        shown << text;
        // Yes to the question whether to connect; the error box read.
        const int result =
            text.contains(QLatin1String("connect")) && text.endsWith(QLatin1Char('?')) ? int(mrYes)
                                                                                       : int(mrOk);
        if (result == mrOk)
          ticksAtTheBox = ticks;
        QMetaObject::invokeMethod(
            box, [box, result] { box->done(result); }, Qt::QueuedConnection);
      });

      // The user opens the window's database list and picks the database.
      auto *list = editor->findChild<QComboBox *>(QStringLiteral("icbDatabases"));
      ASSERT_NE(list, nullptr);
      ASSERT_TRUE(list->isVisible());
      QTest::mousePress(list, Qt::LeftButton);
      list->hidePopup();
      const int index = list->findText(QStringLiteral("chosen"), Qt::MatchStartsWith);
      ASSERT_GE(index, 0);
      list->setCurrentIndex(index);
      QCoreApplication::processEvents();
      ticker.stop();
      SetDialogRunHook(nullptr);

      EXPECT_FALSE(guarded);
      ASSERT_FALSE(shown.isEmpty());
      EXPECT_TRUE(shown.first().contains(QLatin1String("not active")))
          << shown.first().toStdString();
      if (c.silent) {
        EXPECT_GT(silent.Taken(), 0);
        EXPECT_TRUE(panelSeen);
        EXPECT_FALSE(chosen->Active());
        EXPECT_EQ(editor->ManagerDatabase(), first);
        if (c.cancel) {
          EXPECT_TRUE(cancelled);
          EXPECT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
        } else {
          ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
          EXPECT_TRUE(shown.at(1).contains(QLatin1String(c.box))) << shown.at(1).toStdString();
          EXPECT_GT(ticksAtTheBox, 0); // the program ran its events while it waited
        }
        // The editor goes on with its own database.
        editor->smmEdit()->SetText(QStringLiteral("SELECT COUNT(*) FROM t"));
        editor->Action(QStringLiteral("aRunQuery"))->trigger();
        EXPECT_TRUE(WaitUntil([&] {
          return editor->DataFrame() && !editor->DataFrame()->Executing() &&
                 !editor->DataFrame()->IsAfterOpen() && editor->DataFrame()->Query() &&
                 editor->DataFrame()->Query()->Active();
        }));
        silent.Drop();
      } else {
        EXPECT_EQ(shown.size(), 1) << shown.join(u'|').toStdString();
        EXPECT_TRUE(chosen->Active());
        EXPECT_EQ(editor->ManagerDatabase(), chosen);
      }
      editor->SetCloseWithoutQuestions(true);
    });
  }
}

// Debug in a procedure's editor opens the debugger, which steps the routine
// over a session of its own. A server that took the database's connection
// and then keeps silent is waited for off the window's thread, under the
// waiting panel with Cancel: the program runs its events, the error shows at
// the connect timeout as before, Cancel ends the wait without a box, and
// either way nothing can be stepped. The real server steps the routine.
TEST_F(WindowConnect, TheDebuggersSessionIsWaitedForOffTheWindowsThread) {
  ASSERT_EQ(Scratch->Exec("CREATE PROCEDURE stepped()\nBEGIN\n  DECLARE n INT DEFAULT 1;\n"
                          "  SET n = n + 1;\n  SELECT n;\nEND"),
            QString());
  const struct {
    const char *Name;
    bool Cancel, Real;
  } cases[] = {{"silent", false, false}, {"cancelled", true, false}, {"real", false, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Name);
    TRelayThenSilentServer relay(Sandbox.Host, Sandbox.Port);
    StartProgram([&](TfmMain *main) {
      main->resize(1280, 1024);
      main->show();
      auto *db = qobject_cast<TMyDatabase *>(GetServerKind()->Repository()->RegisterDatabase());
      db->SetAlias(QStringLiteral("stepped"));
      db->SetName(Scratch->Name());
      db->SetHost(QStringLiteral("127.0.0.1"));
      db->SetPort(QString::number(relay.Port()));
      db->SetLogin(Sandbox.User);
      db->SetPassword(Sandbox.Password);
      db->SetLoginPrompt(false);
      // A cancelled attempt would wait long; the user does not.
      db->SetConnectTimeout(c.Cancel ? 20 : 1);
      ASSERT_TRUE(db->Connect());
      TfmProcedureView *editor = ShowProcedureEditor(QStringLiteral("stepped"), db);
      ASSERT_NE(editor, nullptr);
      QCoreApplication::processEvents();
      QAction *debug = editor->findChild<QAction *>(QStringLiteral("aDebug"));
      ASSERT_NE(debug, nullptr);
      ASSERT_TRUE(debug->isEnabled());
      if (!c.Real)
        relay.SetRelayed(0);
      TConnectsSeen connects;
      TPanelWatch watch(main, [&] { return c.Cancel && relay.Silent() > 0; });
      debug->trigger();
      QCoreApplication::processEvents();
      watch.Stop();
      TfmDebug *debugger = nullptr;
      for (int i = 0; i < main->WindowsManager()->Count(); ++i)
        if (auto *w = qobject_cast<TfmDebug *>(main->WindowsManager()->GetWindow(i)))
          debugger = w;
      ASSERT_NE(debugger, nullptr);
      EXPECT_EQ(debugger->windowTitle(), QStringLiteral("Procedure Debug - [stepped] - [stepped]"));
      if (c.Real) {
        EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join(u'|').toStdString();
        ASSERT_TRUE(debugger->aStepOver()->isEnabled());
        debugger->aStepOver()->trigger();
        QCoreApplication::processEvents();
        EXPECT_FALSE(debugger->smmLastStatement()->Text().isEmpty());
      } else {
        EXPECT_GT(relay.Silent(), 0);
        watch.ExpectTheWait(c.Cancel,
                            QStringLiteral("Connecting to %1 on %2")
                                .arg(Scratch->Name(), GetDatabaseHostDisplayName(db)),
                            QStringLiteral("handshake"));
        EXPECT_FALSE(debugger->aStepOver()->isEnabled());
        if (c.Cancel) {
          relay.Drop();
          EXPECT_TRUE(WaitUntil([&] { return connects.Ended() > 0; }));
        }
      }
      for (int i = 0; i < main->WindowsManager()->Count(); ++i)
        if (auto *child = qobject_cast<TfmBaseChild *>(main->WindowsManager()->GetWindow(i)))
          child->SetCloseWithoutQuestions(true);
    });
  }
}
