/*
 * Debugger window for MySQL routines, built on the general debugger window by giving it a MySQL
 * session. The session calls back into the window when it needs parameter values, a connection or
 * a statement run, and the window answers with dialogs and waiting panels. Cancelling a running
 * statement stops the stepping loop and kills the statement through a second connection.
 * ShowRoutineDebugger is the way in: it reuses a window that already debugs the routine, or
 * creates one and gives it the database, shows it and sets the routine, in that order.
 */
#include "sqlwindows/DebugF.h"

#include "appcore/BaseServer.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZLibMySql.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/ConnectionWait.h"
#include "shell/ShellHooks.h"
#include "shell/WinManager.h"
#include "sqlwindows/InputFuncParamsF.h"
#include "sqlwindows/StatementWait.h"

#include <QAction>
#include <QApplication>

TfmDebug::TfmDebug(QWidget *owner) : TfmBaseZDebugFunc(owner) {
  setObjectName(QStringLiteral("fmDebug"));
  tlVariables()->Columns(2)->SetVisible(false);
  tlVariables()->Columns(3)->SetVisible(true);
  tsResults()->SetTabVisible(false);
  aRunToCursor()->setShortcut(QKeySequence(Qt::Key_F4));
  // Commit Retaining lives in the navigation bar only.
  for (int i = bmBar1()->ItemLinks()->Count() - 1; i >= 0; --i) {
    // Deleting a link moves the later ones down by one. Counting from the end means those were
    // already looked at: after deleting index 2, the next is 1, which has not moved.
    TBarItem *item = bmBar1()->ItemLinks()->Items(i)->Item();
    if (item && item->Action() == aCommit())
      bmBar1()->ItemLinks()->Delete(i);
  }
  FSession.OnRoutineParams = [](const TMyParameters &params, TParams &values, TMetaDatabase *db,
                                TMyParamObjType kind, const QString &name) {
    return ShowRoutineParamsDialog(params, values, db, kind, name);
  };
  // The session is waited for off the window's thread while the window
  // shows, under the waiting panel with Cancel.
  FSession.OnConnect = [this](TZTransact *transaction) {
    // A transaction of another kind connects right here, without a panel; a failure then reaches
    // the session only as an exception, since the result is true.
    auto *mysql = qobject_cast<TZMySqlTransact *>(transaction);
    if (!mysql) {
      transaction->Connect();
      return true;
    }
    TMyDatabase *db = FSession.Database();
    const QString caption = db ? GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                                                     QStringLiteral("Connecting to %s on %s..."),
                                                     {db->Name(), GetDatabaseHostDisplayName(db)})
                               : QString();
    return ConnectSessionWithWaitingPanel(this, mysql, caption);
  };
  FSession.OnStatementWork = [this](const std::function<void()> &work) { RunStatementWork(work); };
  // Handed over last, so the base window gets a session whose callbacks are already in place.
  SetSession(&FSession);
}

TfmDebug::~TfmDebug() = default;

// Runs Work under a waiting panel. The thread id is read before Work starts, because the cancel
// callback needs it to name the session to kill. If the transaction, its handle or the session is
// missing, the id stays 0 and the panel gets a null session.
void TfmDebug::RunStatementWork(const std::function<void()> &Work) {
  TZMySqlTransact *transact = FSession.Transact();
  TDirMySqlTransact *handle = transact ? transact->MySqlHandle() : nullptr;
  PMYSQL session = handle ? handle->Handle() : nullptr;
  const unsigned long threadId = session ? MySqlThreadId(session) : 0;
  const TZStatement *running = FSession.CurSt();
  bool stopped = false;
  RunStatementWithWaitingPanel(
      this, threadId ? session : nullptr, false, Work,
      running ? QStringLiteral("Running the statement of line %1 on the server...")
                    .arg(FSession.LineOfPos(running->src_pos()) + 1)
              : QStringLiteral("Running the statement on the server..."),
      [&] {
        stopped = true;
        // The run goes no further than this statement.
        FSession.StopLoop();
        try {
          // The kill needs another session because the debugger's own is busy with the statement.
          // An exception from it goes to the Messages page instead of leaving the callback.
          KillStatementOnNewSession(transact->Database(), threadId);
        } catch (const Exception &e) {
          FSession.AddMessage(QStringLiteral("Error"), e.Message());
        }
      });
  if (stopped)
    FSession.AddMessage(QStringLiteral("Information"),
                        QStringLiteral("The statement was stopped on the server (Cancel)."));
}

// The cast gives null for a database that is not a TMyDatabase, which leaves the session without
// one.
void TfmDebug::SetManagerDatabase(TManagerDatabase *database) {
  FSession.SetDatabase(qobject_cast<TMyDatabase *>(database));
  TfmBaseZDebugFunc::SetManagerDatabase(database);
}

// A null object or a refused question leaves the present routine as it is. The session takes the
// object first, since the editor text and the caption are then read from it.
void TfmDebug::SetObject(TMetaObject *Object) {
  if (!Object || !ConfirmFuncName(Object->Name()))
    return;
  FSession.SetObject(Object);
  FuncNameTaken();
  FormatCaption();
}

void TfmDebug::FormatCaption() {
  setWindowTitle(FSession.FuncName().isEmpty() ? QStringLiteral("Function Debugger")
                                               : FSession.Caption());
  TfmBaseZDebugFunc::FormatCaption();
}

// All three have to match, so a procedure and a function of one name count as different routines.
// Only the argument is trimmed, and case matters: " calc " matches a session on "calc", "Calc"
// does not.
bool TfmDebug::Debugs(TManagerDatabase *database, TMyParamObjType kind, const QString &name) const {
  return FSession.Database() == database && FSession.DebugObjType() == kind &&
         FSession.FuncName() == name.trimmed();
}

// Gives null when an argument is missing or the connection is an HTTP tunnel, otherwise the window
// in use.
TfmDebug *ShowRoutineDebugger(TManagerDatabase *database, TMetaObject *object,
                              const QString &editorName) {
  if (!database || !object)
    return nullptr;
  // The debugger keeps the routine's variables and its transaction in a
  // session of its own on the server. The HTTP tunnel runs every statement
  // in a new session, which would lose them from one step to the next.
  if (database->DBConnectionType() == dbctHTTP) {
    ShowErrorMessage(QStringLiteral(
        "The routine debugger cannot run through the HTTP tunnel: it keeps the routine's "
        "variables in a session of its own on the server, and the tunnel runs each statement "
        "in a new session.\r\nConnect to the database directly or through an SSH tunnel to "
        "debug the routine."));
    return nullptr;
  }
  // The same routine of another database gets a window of its own.
  if (TWindowsManager *manager = WindowsManager())
    for (int i = 0; i < manager->Count(); ++i)
      if (auto *w = qobject_cast<TfmDebug *>(manager->GetWindow(i));
          w && w->Debugs(database, TMyDebugSession::KindOf(object), object->Name())) {
        // The window found is only brought to the front: its routine is not set again, and
        // editorName is not applied to it.
        ShowInFront(w);
        return w;
      }
  auto *window = CreateForm<TfmDebug>();
  // The database goes in before SetObject, which passes on only the routine.
  window->SetManagerDatabase(database);
  window->SetEditorObjName(editorName);
  // It shows before it takes the routine, whose session it then connects
  // under the waiting panel.
  window->show();
  window->SetObject(object);
  if (ShellHooks().ReloadWindowsCaptions)
    ShellHooks().ReloadWindowsCaptions();
  return window;
}
