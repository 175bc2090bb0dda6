#include "admin/MySQLShowF.h"

#include "dataview/BaseDataFm.h"
#include "foundation/core/SecretMask.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/db/DB.h"
#include "platform/ui/NavBar.h"
#include "shell/ActionList.h"
#include "shell/ConnectionWait.h"
#include "appcore/BaseServer.h"
#include "shell/WinManager.h"
#include "platform/ui/ReadableColour.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

QString Msg(const char *ident, const char *text) {
  return GetMessageString(QLatin1String(ident), QLatin1String(text));
}

// "Connecting to <database> on <host>...", or to the host alone for a
// command of the host.
QString ConnectingCaption(TMyDatabase *db) {
  const QString host = GetDatabaseHostDisplayName(db);
  if (db->Name().isEmpty())
    return GetMessageStringFmt(QStringLiteral("sConnectingToHost"),
                               QStringLiteral("Connecting to %s..."), {host});
  return GetMessageStringFmt(QStringLiteral("sConnectingToDB"),
                             QStringLiteral("Connecting to %s on %s..."), {db->Name(), host});
}

} // namespace

TfmMySQLShow::TfmMySQLShow(QWidget *owner)
    : TfmMyHostDatabase(owner), FTempDB(std::make_unique<TMyDatabase>()) {
  setObjectName(QStringLiteral("fmMySQLShow"));
  SetObjectName(QStringLiteral("Show information"));
  setWindowTitle(QStringLiteral("Show information"));
  AssignHelpContext(9270);
  auto *layout = new QVBoxLayout(paClient());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FlaCaption = new QLabel(Msg("sSelectHostOrDatabaseCaption", "Please, select host or database"),
                          paClient());
  FlaCaption->setObjectName(QStringLiteral("laCaption"));
  FlaCaption->setContentsMargins(6, 4, 6, 4);
  QFont bold = FlaCaption->font();
  bold.setBold(true);
  FlaCaption->setFont(bold);
  layout->addWidget(FlaCaption);
  FpaError = new QLabel(paClient());
  FpaError->setObjectName(QStringLiteral("paError"));
  FpaError->setWordWrap(true);
  FpaError->setContentsMargins(6, 6, 6, 6);
  KeepTextReadable(FpaError, QColor(0xA0, 0x00, 0x00));
  FpaError->hide();
  layout->addWidget(FpaError);
  FpaDataFm = new QWidget(paClient());
  FpaDataFm->setObjectName(QStringLiteral("paDataFm"));
  auto *frameLayout = new QVBoxLayout(FpaDataFm);
  frameLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FpaDataFm, 1);

  TActionList *actions = ObjectActions();
  QAction *refresh = actions->AddAction(QStringLiteral("aRefresh"), QStringLiteral("Refresh"));
  connect(refresh, &QAction::triggered, this, [this] { RunCommand(); });
  TNavBarGroup *general = NavBar()->AddGroup(QStringLiteral("General"), QStringLiteral("nbGeneral"));
  TNavBarItem *refreshItem = NavBar()->CreateItem(QStringLiteral("Refresh"), QStringLiteral("nbiRefresh"));
  refreshItem->SetAction(refresh);
  general->CreateLink(refreshItem);
  TNavBarGroup *host = NavBar()->AddGroup(QStringLiteral("Host"), QStringLiteral("ngHost"));
  TNavBarGroup *db = NavBar()->AddGroup(QStringLiteral("Database"), QStringLiteral("ngDB"));
  for (int c = 1; c <= SQLShowCommandCount; ++c) {
    const auto command = TSQLShowCommand(c);
    QAction *a = actions->AddAction(SQLShowActionName(command), SQLShowCaption(command),
                                    QKeySequence(), SQLShowCaption(command));
    connect(a, &QAction::triggered, this, [this, command] { SetSQLShowCmd(command); });
    TNavBarItem *item = NavBar()->CreateItem(SQLShowCaption(command),
                                             QStringLiteral("nbi") + SQLShowActionName(command).mid(1));
    item->SetAction(a);
    (IsDatabaseShowCommand(command) ? db : host)->CreateLink(item);
  }
  // The base filled its lists before it could ask this window whether to
  // offer databases that are not connected: without them the lists could
  // not show the current database, on which the window already works.
  FillConnectionLists();
  UpdateShowActions();
}

TfmMySQLShow::~TfmMySQLShow() {
  try {
    FreeDataFrame(FDataFm);
  } catch (...) {
    FDataFm = nullptr;
  }
}

QAction *TfmMySQLShow::Action(const QString &name) const {
  return ObjectActions()->ActionByName(name);
}

void TfmMySQLShow::UpdateShowActions() {
  const bool database = ManagerDatabase() != nullptr;
  const bool host = database || ManagerHost();
  const bool idle = !FDataFm || !FDataFm->Executing();
  Action(QStringLiteral("aRefresh"))->setEnabled(FSQLShowCmd != sscUnknown);
  for (int c = 1; c <= SQLShowCommandCount; ++c) {
    const auto command = TSQLShowCommand(c);
    Action(SQLShowActionName(command))
        ->setEnabled(idle && (IsDatabaseShowCommand(command) ? database : host));
  }
  if (TNavBarGroup *group = NavBar()->Groups(NavBar()->GroupCount() - 1))
    group->SetVisible(database);
  if (TNavBarGroup *group = NavBar()->Groups(NavBar()->GroupCount() - 2))
    group->SetVisible(host);
}

void TfmMySQLShow::RefreshOptions() {
  TfmMyHostDatabase::RefreshOptions();
  if (FDataFm)
    FDataFm->RefreshOptions();
}

void TfmMySQLShow::SetSQLShowCmd(TSQLShowCommand command) {
  if ((FDataFm && FDataFm->Executing()) || command == FSQLShowCmd)
    return;
  FSQLShowCmd = command;
  RunCommand();
}

void TfmMySQLShow::CopyHostSettings(TMyHost *host) {
  // The whole connection of the host: its address and login as well as the
  // port and tunnel, so that the command runs on that server as that account.
  FTempDB->SetHost(host->Name());
  FTempDB->SetPort(host->Port());
  FTempDB->SetLogin(host->Login());
  FTempDB->SetPassword(host->Password());
  FTempDB->SetDBConnectionType(host->DBConnectionType());
  TMyTunnelSettings tunnel = host->TunnelSettings();
  FTempDB->SetTunnelSettings(tunnel);
  FTempDB->SetClientEncoding(host->ClientEncoding());
  FTempDB->SetName(QString());
  FTempDB->SetLoginPrompt(false);
}

void TfmMySQLShow::RunCommand() {
  struct TCaption {
    TfmMySQLShow *W;
    ~TCaption() {
      W->FlaCaption->setText(
          Msg("sShowCommand", "Command: '%s'")
              .replace(QStringLiteral("%s"),
                       SQLShowStatement(W->FSQLShowCmd, W->ManagerDatabase()
                                                            ? W->ManagerDatabase()->Name()
                                                            : QString())));
      W->UpdateShowActions();
    }
  } caption{this};
  FpaError->hide();
  switch (SQLShowRunKind(FSQLShowCmd, ManagerDatabase() != nullptr, ManagerHost() != nullptr)) {
  case ssrNone:
    FreeDataFrame(FDataFm);
    return;
  case ssrClearCommand:
    FSQLShowCmd = sscUnknown;
    FreeDataFrame(FDataFm);
    return;
  case ssrSelectTarget:
    ShowErrorMessage(Msg("sSelectHostOrDatabaseCaption", "Please, select host or database"));
    FSQLShowCmd = sscUnknown;
    FreeDataFrame(FDataFm);
    return;
  case ssrRunOnDatabase:
    if (FTempDB->Active())
      FTempDB->Disconnect();
    FTempDB->AssignProperties(ManagerDatabase());
    break;
  case ssrRunOnHost:
    if (FTempDB->Active())
      FTempDB->Disconnect();
    CopyHostSettings(ManagerHost());
    break;
  }
  ++FRuns;
  QString error;
  try {
    // The rows of the last run go first: a run whose server cannot be
    // reached leaves no rows of another command or another server under
    // this command's caption.
    FreeDataFrame(FDataFm);
    // The wait for the server is spent off the window's thread, under the
    // waiting panel with Cancel; a cancelled connect runs nothing.
    bool cancelled = false;
    if (!FTempDB->Active() &&
        !ConnectWithWaitingPanel(this, FTempDB.get(), ConnectingCaption(FTempDB.get()),
                                 &cancelled)) {
      if (cancelled) {
        FSQLShowCmd = sscUnknown;
        FreeDataFrame(FDataFm);
        AfterExecute(QString());
        return;
      }
      throw Exception(QStringLiteral("Can't connect to the server."));
    }
    EnsureDataFrame(FDataFm, this, FpaDataFm, FTempDB.get());
    if (!FDataFm)
      return;
    if (FpaDataFm->layout()->indexOf(FDataFm) < 0)
      FpaDataFm->layout()->addWidget(FDataFm);
    FDataFm->show();
    // The statements of a process list and the events of a binary log are
    // the server's own texts, and one that sets or checks a password
    // carries it in the clear: the Info cells give each password as "***",
    // wherever the grid gives their texts. The other results keep theirs.
    if (FSQLShowCmd == sscShowProcesslist || FSQLShowCmd == sscShowBinlogEvents)
      FDataFm->SetOnFieldText([](const TField *field, QString &text) {
        if (field->FieldName().compare(QLatin1String("Info"), Qt::CaseInsensitive) == 0)
          text = MaskSecrets(text);
      });
    FDataFm->SetSQL(SQLShowStatement(FSQLShowCmd, FTempDB->Name()));
    auto finished = std::make_shared<bool>(false);
    FDataFm->ExecuteExt(nullptr,
                        [this, finished](bool, const QString &message, const QString &) {
                          *finished = true;
                          AfterExecute(message);
                        },
                        nullptr, this);
    if (!*finished && !FDataFm->Executing())
      AfterExecute(QString());
  } catch (...) {
    error = ExceptionMessage(std::current_exception());
    AfterExecute(error.isEmpty() ? QStringLiteral(" ") : error);
  }
}

void TfmMySQLShow::AfterExecute(const QString &error) {
  FpaError->setVisible(!error.isEmpty());
  if (!error.isEmpty()) {
    FpaError->setText(Msg("sErrorFmt", "Error: %s").replace(QStringLiteral("%s"), error));
    FpaError->raise();
  }
  UpdateShowActions();
}

void ShowMySQLShowWindow(TSQLShowCommand command, TManagerDatabase *database) {
  auto *window = qobject_cast<TfmMySQLShow *>(FindFormOfClass(&TfmMySQLShow::staticMetaObject));
  if (!window) {
    window = CreateForm<TfmMySQLShow>(nullptr);
    if (database)
      window->Execute(database);
  }
  if (command != sscUnknown)
    window->SetSQLShowCmd(command);
  ShowInFront(window);
}
