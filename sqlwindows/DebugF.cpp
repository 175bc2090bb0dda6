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
#include "shell/WaitingFm.h"
#include "shell/WinManager.h"
#include "sqlwindows/InputFuncParamsF.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <exception>
#include <memory>

TfmDebug::TfmDebug(QWidget *owner) : TfmBaseZDebugFunc(owner) {
  setObjectName(QStringLiteral("fmDebug"));
  tlVariables()->Columns(2)->SetVisible(false);
  tlVariables()->Columns(3)->SetVisible(true);
  tsResults()->SetTabVisible(false);
  aRunToCursor()->setShortcut(QKeySequence(Qt::Key_F4));
  // Commit Retaining lives in the navigation bar only.
  for (int i = bmBar1()->ItemLinks()->Count() - 1; i >= 0; --i) {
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
  SetSession(&FSession);
}

TfmDebug::~TfmDebug() = default;

namespace {

// While a step's statement runs the window neither closes nor takes keys
// or clicks of its own: the session is the statement's. Escape stands for
// the panel's Cancel.
class TStatementWaitFilter : public QObject {
public:
  using QObject::QObject;
  std::function<void()> OnEscape;

protected:
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::Close) {
      event->ignore();
      return true;
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
      if (OnEscape)
        OnEscape();
      return true;
    }
    return false;
  }
};

// A quick step shows no panel; one that waits longer for the server does.
constexpr int StatementPanelDelayMs = 400;

// Asks the server to stop the statement of a session. The request goes over
// a short session of its own on the same connection: the database's shared
// session may be lent to a run of another window.
void KillStatement(TZMySqlTransact *running, unsigned long threadId) {
  TZMySqlTransact killer;
  killer.SetDatabase(running->Database());
  killer.SetTransactSafe(false);
  killer.Connect();
  TDirMySqlTransact *handle = killer.MySqlHandle();
  const bool sent = handle && handle->ExecuteControl(QStringLiteral("KILL QUERY %1").arg(threadId));
  const QString error = handle && !sent ? handle->GetError() : QString();
  killer.Disconnect();
  if (!error.isEmpty())
    throw EZDatabaseError(error);
}

} // namespace

void TfmDebug::RunStatementWork(const std::function<void()> &Work) {
  TZMySqlTransact *transact = FSession.Transact();
  TDirMySqlTransact *handle = transact ? transact->MySqlHandle() : nullptr;
  const unsigned long threadId = handle && handle->Handle() ? MySqlThreadId(handle->Handle()) : 0;
  if (!isVisible() || threadId == 0) {
    Work();
    return;
  }
  std::exception_ptr error;
  std::unique_ptr<QThread> worker(QThread::create([&Work, &error] {
    try {
      Work();
    } catch (...) {
      error = std::current_exception();
    }
  }));
  QEventLoop loop;
  connect(worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
  TStatementWaitFilter filter;
  installEventFilter(&filter);
  worker->start();
  // The first moment passes without the panel, and the user's input waits.
  QTimer::singleShot(StatementPanelDelayMs, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!worker->isFinished()) {
    QList<QPointer<QWidget>> disabled;
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
      if (child->isEnabled() && !child->isWindow()) {
        child->setEnabled(false);
        disabled << child;
      }
    // the window's commands too: their keys reach them past the disabled
    // controls, and Reset would roll the statement's session back under it
    QList<QPointer<QAction>> idle;
    for (QAction *action : findChildren<QAction *>())
      if (action->isEnabled()) {
        action->setEnabled(false);
        idle << action;
      }
    auto *panel = new TWaitingFrame(this);
    panel->setObjectName(QStringLiteral("paStatementWait"));
    panel->setGeometry(rect());
    panel->SetStoppable(true);
    bool stopping = false;
    const auto stop = [&] {
      if (stopping)
        return;
      stopping = true;
      panel->Info(QStringLiteral("Stopping the statement..."));
      // The run goes no further than this statement.
      FSession.StopLoop();
      try {
        KillStatement(transact, threadId);
      } catch (const Exception &e) {
        FSession.AddMessage(QStringLiteral("Error"), e.Message());
      }
    };
    panel->OnCancel = [&](TWaitingFrame *) { stop(); };
    filter.OnEscape = stop;
    panel->show();
    panel->raise();
    const TZStatement *running = FSession.CurSt();
    panel->Start(running ? QStringLiteral("Running the statement of line %1 on the server...")
                               .arg(FSession.LineOfPos(running->src_pos()) + 1)
                         : QStringLiteral("Running the statement on the server..."));
    panel->buCancel()->setFocus();
    if (!worker->isFinished())
      loop.exec();
    delete panel;
    for (const QPointer<QWidget> &child : disabled)
      if (child)
        child->setEnabled(true);
    for (const QPointer<QAction> &action : idle)
      if (action)
        action->setEnabled(true);
    if (stopping)
      FSession.AddMessage(QStringLiteral("Information"),
                          QStringLiteral("The statement was stopped on the server (Cancel)."));
  }
  worker->wait();
  removeEventFilter(&filter);
  if (error)
    std::rethrow_exception(error);
}

void TfmDebug::SetManagerDatabase(TManagerDatabase *database) {
  FSession.SetDatabase(qobject_cast<TMyDatabase *>(database));
  TfmBaseZDebugFunc::SetManagerDatabase(database);
}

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

bool TfmDebug::Debugs(TManagerDatabase *database, TMyParamObjType kind, const QString &name) const {
  return FSession.Database() == database && FSession.DebugObjType() == kind &&
         FSession.FuncName() == name.trimmed();
}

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
        ShowInFront(w);
        return w;
      }
  auto *window = CreateForm<TfmDebug>();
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
