#include "explorer/MyInspF.h"
#include "shell/MissingWindows.h"

#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ToolOptions.h"
#include "dataaccess/components/ZConnect.h"
#include "dataaccess/direct/ZDirMySql.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "foundation/storage/Charsets.h"
#include "foundation/core/ObjectKindImages.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "metadata/MySQLMeta.h"
#include "metadata/ServObjMeta.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/UiStrings.h"
#include "shell/ActionList.h"
#include "shell/ShellHooks.h"
#include "explorer/ExplorerDatabase.h"
#include "sqllang/SqlTextRoutines.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMetaEnum>
#include <QPointer>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// A column type in capitals, as the details show it, with the members of
// an ENUM or SET (and any other quoted text) as the column defines them.
QString TypeInCapitals(const QString &Type) {
  QString result = Type;
  QChar quote;
  for (qsizetype i = 0; i < result.size(); ++i) {
    const QChar c = result[i];
    if (!quote.isNull()) {
      if (c == QLatin1Char('\\') && i + 1 < result.size())
        ++i;
      else if (c == quote)
        quote = QChar();
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      quote = c;
    } else {
      result[i] = c.toUpper();
    }
  }
  return result;
}

TMyDBExplorerOptions *MyOptions() {
  TMyAppSettings *settings = GetMyAppSettings();
  return settings ? settings->DBExplorer() : nullptr;
}

TEnvTableDetails TableDetailsOption() {
  TMyDBExplorerOptions *options = MyOptions();
  return options ? options->TableDetails() : tdFields;
}

// The connect failed because the server does not speak TLS (the client
// library requires it when the registration asks for SSL).
bool IsTlsMissingError(const Exception &error) {
  const auto *db = dynamic_cast<const EZDatabaseError *>(&error);
  if (!db || db->ErrorCode() != 2026)
    return false;
  const QString text = error.Message();
  return text.contains(QLatin1String("does not support"), Qt::CaseInsensitive) ||
         text.contains(QLatin1String("doesn't support"), Qt::CaseInsensitive);
}

QString SSLNoConnectionText() {
  return GetMessageString(
      QStringLiteral("sSSLNoConnection"),
      QStringLiteral("You have setup SSL connection, but the connection have been established "
                     "without SSL use. Please check SSL connection properties and SSL support by "
                     "your MySQL server."));
}

struct TDetailAction {
  const char *Name;
  const char *Caption;
  int Code;
};

constexpr TDetailAction TableDetailActions[] = {
    {"aShowFields", "Show Fields", tdFields},
    {"aShowIndices", "Show Indices", tdIndices},
    {"aShowForeignKeys", "Show Foreign Keys", tdForeignKeys},
    {"aShowTableStatus", "Show Table Status", tdStatus},
    {"aShowTableComment", "Show Description", tdComment},
    {"aShowTableDDL", "Show DDL", tdDDL},
    {"aShowTriggers", "Show Triggers", tdTriggers}};

} // namespace

TfmDBExplorer::TfmDBExplorer(QWidget *owner) : TfmServObjDBExplorer(owner) {
  CreateDetailActions();
  CreateTableActions();
}

TfmDBExplorer::~TfmDBExplorer() = default;

void TfmDBExplorer::CreateDetailActions() {
  TActionList *list = ActionList();
  for (const TDetailAction &d : TableDetailActions) {
    QAction *action = list->AddAction(QLatin1String(d.Name), QLatin1String(d.Caption));
    action->setCheckable(true);
    action->setData(d.Code);
    connect(action, &QAction::triggered, this, [this, action] { aShowFieldsExecute(action); });
  }
  QAction *ddl = list->AddAction(QStringLiteral("aShowObjDDL"), QStringLiteral("Show DDL"));
  QAction *comment =
      list->AddAction(QStringLiteral("aShowObjComment"), QStringLiteral("Show Description"));
  ddl->setData(int(odDDL));
  comment->setData(int(odComment));
  for (QAction *action : {ddl, comment}) {
    action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, action] { aShowObjDDLExecute(action); });
  }
}

void TfmDBExplorer::FormCreate() {
  TfmServObjDBExplorer::FormCreate();
  const int details = TableDetailsOption();
  for (const TDetailAction &d : TableDetailActions)
    Action(QLatin1String(d.Name))->setChecked(d.Code == details);
  TMyDBExplorerOptions *options = MyOptions();
  const TEnvObjDetails objDetails = options ? options->ObjDetails() : odDDL;
  Action(QStringLiteral("aShowObjDDL"))->setChecked(objDetails == odDDL);
  Action(QStringLiteral("aShowObjComment"))->setChecked(objDetails == odComment);
}

void TfmDBExplorer::RefreshOptions() {
  TfmServObjDBExplorer::RefreshOptions();
  TMyDBExplorerOptions *options = MyOptions();
  if (!options)
    return;
  if (QAction *sub = Action(QStringLiteral("aShowTblSubObjs")))
    sub->setChecked(options->ShowTableSubobjs());
  for (const char *name : {"aShowFields", "aShowIndices", "aShowForeignKeys", "aShowTriggers",
                           "aShowTableStatus", "aShowTableDDL", "aShowTableComment"}) {
    QAction *action = Action(QLatin1String(name));
    if (action && action->data().toInt() == options->TableDetails() && !action->isChecked())
      aShowFieldsExecute(action);
  }
  for (const char *name : {"aShowObjDDL", "aShowObjComment"}) {
    QAction *action = Action(QLatin1String(name));
    if (action && action->data().toInt() == options->ObjDetails() && !action->isChecked())
      aShowObjDDLExecute(action);
  }
}

void TfmDBExplorer::aShowFieldsExecute(QAction *sender) {
  TMyDBExplorerOptions *options = MyOptions();
  const int code = sender->data().toInt();
  if (options)
    options->SetTableDetails(TEnvTableDetails(code));
  SetAssistantKindTag(0);
  for (const TDetailAction &d : TableDetailActions)
    Action(QLatin1String(d.Name))->setChecked(d.Code == code);
  ChangeTimer()->stop();
  ChangeTimer()->start();
}

void TfmDBExplorer::aShowObjDDLExecute(QAction *sender) {
  TMyDBExplorerOptions *options = MyOptions();
  const int code = sender->data().toInt();
  if (options)
    options->SetObjDetails(TEnvObjDetails(code));
  Action(QStringLiteral("aShowObjDDL"))->setChecked(code == odDDL);
  Action(QStringLiteral("aShowObjComment"))->setChecked(code == odComment);
  ChangeTimer()->stop();
  ChangeTimer()->start();
}

// --- checking a database before use ---------------------------------------------------

bool TfmDBExplorer::VerifyDatabaseConnection(TManagerDatabase *db) {
  auto *my = qobject_cast<TMyDatabase *>(db);
  if (!my || !my->Active())
    return true;
  try {
    my->PingServer();
    return true;
  } catch (const Exception &) {
  }
  try {
    my->SafeReconnect();
    return true;
  } catch (const EDatabaseError &e) {
    // One error, the database closed, nothing opened.
    ShowError(e.Message());
    CloseDatabase(db);
    return false;
  }
}

// --- opening objects -------------------------------------------------------------------

namespace {

bool NamePresent(TRefreshableMetaCollection *coll, const QString &name, bool refresh) {
  if (!coll)
    return false;
  if (refresh)
    coll->RefreshNamesIfNeed();
  return coll->IndexOf(name) >= 0;
}

void MissingEditor(const char *entry, const QString &name, TManagerDatabase *db) {
  const QString arguments = name + QStringLiteral(" @ ") + (db ? db->Alias() : QString());
  if (ExplorerEntryPoints().OnMissingEntryPoint)
    ExplorerEntryPoints().OnMissingEntryPoint(QLatin1String(entry), arguments);
  else
    ReportMissingEntry(QLatin1String(entry), arguments);
}

// Calls the entry when it is filled, else records the call; the editor's
// own answer, or true when there is none yet.
template <class F, class... A>
bool Open(const char *entry, const F &f, const QString &name, TManagerDatabase *db, A &&...args) {
  if (!f) {
    MissingEditor(entry, name, db);
    return true;
  }
  using R = decltype(f(std::forward<A>(args)...));
  if constexpr (std::is_same_v<R, bool>)
    return f(std::forward<A>(args)...);
  else {
    f(std::forward<A>(args)...);
    return true;
  }
}

} // namespace

bool TfmDBExplorer::OpenObject(TExplorerObject *object, bool) {
  if (!object || !object->Database())
    return false;
  auto *db = qobject_cast<TMyDatabase *>(object->Database());
  if (!db)
    return false;
  QString name, parent;
  object->GetObjAndParentNames(name, parent);
  if (!VerifyDatabaseConnection(db))
    return true;
  const TExplorerEntryPoints &e = ExplorerEntryPoints();
  switch (object->ObjType()) {
  case 2:
    return NamePresent(db->Tables(), name, true) &&
           Open("ShowTableEditor", e.ShowTableEditor, name, db, name, db);
  case 3:
    return NamePresent(db->UDFs(), name, true) &&
           Open("ShowUDFEditor", e.ShowUDFEditor, name, db, name, db);
  case 4: {
    bool changed = false;
    if (e.ShowColumnDialog)
      changed = e.ShowColumnDialog(parent, name, db, -2);
    else
      MissingEditor("ShowColumnDialog", parent + "." + name, db);
    if (changed)
      CascadeRefresh(parent, 1, 4);
    return true;
  }
  case 5: {
    bool changed = false;
    if (e.ShowIndexDialog)
      changed = e.ShowIndexDialog(parent, name, db);
    else
      MissingEditor("ShowIndexDialog", parent + "." + name, db);
    if (changed)
      CascadeRefresh(parent, 1, 3);
    return true;
  }
  case 7: {
    bool changed = false;
    if (e.ShowForeignKeyDialog)
      changed = e.ShowForeignKeyDialog(parent, db, name, false);
    else
      MissingEditor("ShowForeignKeyDialog", parent + "." + name, db);
    if (changed)
      CascadeRefresh(parent, 1, 7);
    return true;
  }
  case 26:
    return NamePresent(db->Procedures(), name, true) &&
           Open("ShowProcedureEditor", e.ShowProcedureEditor, name, db, name, db);
  case 27:
    return NamePresent(db->Functions(), name, true) &&
           Open("ShowFunctionEditor", e.ShowFunctionEditor, name, db, name, db);
  case 28:
    return NamePresent(db->Views(), name, true) &&
           Open("ShowViewEditor", e.ShowViewEditor, name, db, name, db);
  case 30:
  case 31:
  case 32: {
    const int type = ObjTypeToReportType(object->ObjType());
    if (!db->FindReport(name, type))
      return false;
    return Open("ShowStoredReport", e.ShowStoredReport, name, db, name, type, db);
  }
  case 60: {
    TMyTriggerList *list = db->TriggerList();
    list->RefreshNamesIfNeed();
    TMyTriggerItem *item =
        parent.isEmpty() ? list->FindByName(name) : list->FindByName(name, parent);
    if (!item)
      item = list->FindByName(name);
    if (!item)
      return false;
    const QString table = item->TableName();
    return Open("ShowTriggerEditor", e.ShowTriggerEditor, name, db, table, name, db);
  }
  case 137:
    return NamePresent(db->Events(), name, true) &&
           Open("ShowEventEditor", e.ShowEventEditor, name, db, name, db);
  default:
    return true;
  }
}

void TfmDBExplorer::ShowObjectByName(const QString &linkName, TManagerDatabase *database) {
  TManagerDatabase *current =
      database ? database
               : (ShellHooks().CurrentDatabase ? ShellHooks().CurrentDatabase() : nullptr);
  auto *db = qobject_cast<TMyDatabase *>(current);
  if (!db)
    return;
  auto open = [&](int image, const QString &name, const QString &parent) {
    auto eo = NewExplorerObject();
    eo->CreateWithInit(db, image, name, parent, QString(), QString(), QString(), -1);
    OpenObject(eo.get(), true);
  };
  struct TKind {
    TRefreshableMetaCollection *Coll;
    int Image;
  };
  for (const TKind &kind :
       {TKind{db->Tables(), 2}, TKind{db->UDFs(), 3}, TKind{db->Procedures(), 26},
        TKind{db->Functions(), 27}, TKind{db->Views(), 28}, TKind{db->Events(), 137}}) {
    const int i = kind.Coll ? kind.Coll->IndexOf(linkName) : -1;
    if (i >= 0) {
      open(kind.Image, kind.Coll->GetItems(i)->Name(), QString());
      return;
    }
  }
  if (TMyTriggerItem *trigger = db->TriggerList()->FindByName(linkName))
    open(60, trigger->Name(), trigger->TableName());
}

// --- creating objects ------------------------------------------------------------------------

void TfmDBExplorer::CreateObject(TManagerDatabase *db, int imgIndex, int subObjImg,
                                 const QString &parentName, TExplorerObject *) {
  TExplorerTree *tree = CurrentTree();
  tree->BeginUpdate();
  struct TResume {
    TExplorerTree *T;
    ~TResume() { T->EndUpdate(); }
  } resume{tree};
  const TExplorerEntryPoints &e = ExplorerEntryPoints();
  auto column = [&] {
    if (e.ShowColumnDialog)
      e.ShowColumnDialog(parentName, QString(), db, -2);
    else
      MissingEditor("ShowColumnDialog", parentName, db);
  };
  auto call = [&](const char *entry, const auto &f, auto... args) {
    if (f)
      f(args...);
    else
      MissingEditor(entry, parentName, db);
  };
  switch (imgIndex) {
  case 2:
    if (subObjImg == 4)
      column();
    else if (subObjImg == 5)
      call("NewIndexDialog", e.NewIndexDialog, parentName, db);
    else if (subObjImg == 7)
      call("NewForeignKeyDialog", e.NewForeignKeyDialog, parentName, db);
    else if (subObjImg == 60)
      call("NewTriggerEditor", e.NewTriggerEditor, parentName, db);
    else
      call("NewTableEditor", e.NewTableEditor, db, true);
    break;
  case 3:
    call("NewUDFEditor", e.NewUDFEditor, db);
    break;
  case 4:
  case 43:
    column();
    break;
  case 5:
  case 44:
    call("NewIndexDialog", e.NewIndexDialog, parentName, db);
    break;
  case 7:
  case 45:
    call("NewForeignKeyDialog", e.NewForeignKeyDialog, parentName, db);
    break;
  case 26:
    call("NewProcedureEditor", e.NewProcedureEditor, db);
    break;
  case 27:
    call("NewFunctionEditor", e.NewFunctionEditor, db);
    break;
  case 28:
    call("NewViewEditor", e.NewViewEditor, db);
    break;
  case 30:
  case 31:
  case 32:
    tree->EndUpdate();
    call("ShowCreateReportDialog", e.ShowCreateReportDialog, db, 1);
    tree->BeginUpdate();
    break;
  case 60:
    call("NewTriggerEditor", e.NewTriggerEditor, QString(), db);
    break;
  case 137:
    call("NewEventEditor", e.NewEventEditor, db);
    break;
  default:
    break;
  }
}

QObject *TfmDBExplorer::FindHost(const QString &hostName, const QString &hostPort,
                                 TDBConnectionType connectionType) {
  return HostList().FindByName(hostName, hostPort, connectionType);
}

void TfmDBExplorer::CreateHostObject(const QString &hostName, const QString &hostPort,
                                     TDBConnectionType connectionType, int imgIndex) {
  QObject *host = FindHost(hostName, hostPort, connectionType);
  if (!host)
    return;
  int image = -1;
  if (OneOf(imgIndex, {65, 79}))
    image = 65;
  else if (OneOf(imgIndex, {343, 344}))
    image = 343;
  else if (OneOf(imgIndex, {363, 364}))
    image = 363;
  if (image < 0)
    return;
  if (ExplorerEntryPoints().NewHostObjectEditor)
    ExplorerEntryPoints().NewHostObjectEditor(host, image);
  else
    MissingEditor("NewHostObjectEditor", QString::number(image), nullptr);
}

bool TfmDBExplorer::OpenHostObject(const QString &hostName, const QString &hostPort,
                                   TDBConnectionType connectionType, TExplorerObject *object) {
  auto *host = qobject_cast<THost *>(FindHost(hostName, hostPort, connectionType));
  if (!host || !object)
    return true;
  const int image = object->ObjType();
  if (!OneOf(image, {65, 343, 363}))
    return true;
  TRefreshableMetaCollection *coll =
      Server()->GetHostItemsByQDOType(ImageIndexToObjectType(image), host);
  if (!FindHostItemByName(coll, object->Name()))
    return true;
  if (ExplorerEntryPoints().ShowHostObjectEditor)
    ExplorerEntryPoints().ShowHostObjectEditor(host, image, object->Name());
  else
    MissingEditor("ShowHostObjectEditor", object->Name(), nullptr);
  return true;
}

void TfmDBExplorer::DoDropHostCommit(const QString &hostName, const QString &hostPort,
                                     TDBConnectionType connectionType,
                                     const QList<TTreeListNode *> &) {
  if (auto *host = qobject_cast<TMyHost *>(FindHost(hostName, hostPort, connectionType)))
    host->Commit();
}

void TfmDBExplorer::CreateDB() {
  auto db = std::make_unique<TMyDatabase>();
  try {
    Server()->SetDefaultDBProperties(db.get());
  } catch (const EServerKindNotAvailable &) {
  }
  bool registerIt = false;
  if (!ExplorerEntryPoints().ShowCreateDatabaseDialog) {
    MissingEditor("ShowCreateDatabaseDialog", QString(), nullptr);
    return;
  }
  if (!ExplorerEntryPoints().ShowCreateDatabaseDialog(db.get(), registerIt))
    return;
  if (registerIt)
    RegisterNewDatabase(db.get(), true);
  else
    ShowInformation(GetMessageString(QStringLiteral("sDBCreated"),
                                     QStringLiteral("New Database has been created.")));
}

// --- connecting --------------------------------------------------------------------------

QString TfmDBExplorer::ClientCharsetName(TMyDatabase *db) {
  return db && db->ClientEncoding() > 0 ? GetMySqlCharsetName(db->ClientEncoding())
                                        : QStringLiteral("DEFAULT");
}

bool TfmDBExplorer::CheckClientCharset(TMyDatabase *db) {
  TMyAppSettings *settings = GetMyAppSettings();
  if (!settings || !settings->Confirmations()->AskProperClientCharset())
    return true;
  // Servers now name the three-byte "utf8" "utf8mb3"; the client sets know it as "utf8".
  QString dbSet = db->DBCharacterSet();
  if (dbSet.compare(QLatin1String("utf8mb3"), Qt::CaseInsensitive) == 0)
    dbSet = QStringLiteral("utf8");
  const int code = db->ClientEncoding();
  if (dbSet.isEmpty() || code <= 0 || code == myctUtf8 || code == myctWindowsCharset)
    return true;
  const QString clientSet = GetMySqlCharsetName(code);
  if (clientSet.compare(dbSet, Qt::CaseInsensitive) == 0)
    return true;
  bool checked = false;
  const int answer = MessageDlgCheck(
      GetMessageStringFmt(
          QStringLiteral("sPerhapsIncorrectCharset"),
          QStringLiteral("You are triyng to connect to the database with client character set "
                         "%s.\r\nBut the database character set is %s and it differs from the "
                         "selected.\r\nSome data may be unreadable.\r\n\r\nDo you want to change "
                         "the client charset to %s?"),
          {clientSet, dbSet, dbSet}),
      mtWarning, mbYesNoCancel, QString(),
      GetMessageString(QStringLiteral("sDontAskAnyMore"),
                       QStringLiteral("Don't show this message")),
      checked);
  if (answer == mrCancel || answer == mrNone) {
    DisconnectDatabase(db);
    return false;
  }
  settings->Confirmations()->SetAskProperClientCharset(!checked);
  if (answer == mrYes) {
    db->SetClientEncoding(FindMySqlCharsetByName(dbSet));
    // The live session reads in the new set at once.
    db->ExecQuery(QStringLiteral("SET NAMES ") + EscapeMySqlString(dbSet, true));
    SaveRegistrations();
  }
  return true;
}

bool TfmDBExplorer::ConnectDatabase(TManagerDatabase *db) {
  if (!TfmServObjDBExplorer::ConnectDatabase(db))
    return false;
  auto *my = qobject_cast<TMyDatabase *>(db);
  if (!my)
    return true;
  try {
    return CheckClientCharset(my);
  } catch (const Exception &e) {
    ShowError(e.Message());
    return db->Active();
  }
}

void TfmDBExplorer::ShowConnectionError(const Exception &error, TManagerDatabase *db) {
  auto *my = qobject_cast<TMyDatabase *>(db);
  if (my && my->SSL() && IsTlsMissingError(error)) {
    ShowWarningMessage(SSLNoConnectionText(), error.Message());
    return;
  }
  TfmServObjDBExplorer::ShowConnectionError(error, db);
}

bool TfmDBExplorer::OpenDatabase(TManagerDatabase *db, bool restoreDesktop) {
  const bool result = TfmServObjDBExplorer::OpenDatabase(db, restoreDesktop);
  auto *my = qobject_cast<TMyDatabase *>(db);
  if (my && my->Active() && my->SSL() && !my->IsSSLConnect())
    ShowWarningMessage(SSLNoConnectionText());
  return result;
}

void TfmDBExplorer::InitDatabaseNode(TTreeListNode *node, TManagerDatabase *db) {
  TfmServObjDBExplorer::InitDatabaseNode(node, db);
  if (auto *my = qobject_cast<TMyDatabase *>(db); my && my->SSL() && node)
    node->SetText(my->Alias() + QStringLiteral(" (SSL)"));
}

void TfmDBExplorer::GetBarsRegistryKey(QString &key) {
  QString section;
  GetStorageSectionName(section);
  key = FormsKey() + QLatin1Char('\\') + section + QStringLiteral("\\Bars_5_0");
}

bool TfmDBExplorer::IsRefreshOnConnection(const QString &hostCaption) {
  TMyDBExplorerOptions *options = MyOptions();
  return options && options->RefreshOnConnHosts()->IndexOf(hostCaption) >= 0;
}

void TfmDBExplorer::SetRefreshOnConnection(const QString &hostCaption, bool value) {
  TMyDBExplorerOptions *options = MyOptions();
  if (!options)
    return;
  TStrings *hosts = options->RefreshOnConnHosts();
  const int i = hosts->IndexOf(hostCaption);
  if (value && i < 0)
    hosts->Add(hostCaption);
  else if (!value && i >= 0)
    hosts->Delete(i);
}

void TfmDBExplorer::ServerObjectsUnavailable(TTreeListNode *node) {
  if (node)
    node->SetHasChildren(false);
}

// --- renaming ------------------------------------------------------------------------------

bool TfmDBExplorer::IsRenameAllowed(TTreeListNode *node) {
  if (!node)
    return false;
  const TExplorerNodeKind kind = GetNodeKind(node);
  TExplorerObject *eo = NodeObject(node);
  const int image = node->ImageIndex();
  if (kind == enkItem && eo &&
      ((eo->ObjType() == 2 && node->Text() != QLatin1String("brnreports")) ||
       OneOf(eo->ObjType(), {26, 27, 28, 60, 137})))
    return true;
  if (kind == enkItem && OneOf(image, {187, 224, 31, 32}))
    return true;
  if ((kind == enkFolder && OneOf(image, {8, 9})) || kind == enkSubItem)
    return true;
  if (kind == enkDatabase && eo)
    if (auto *my = qobject_cast<TMyDatabase *>(eo->Database()); my && my->Active())
      return my->SupportedFeatures()->IsRenameDatabaseSupported();
  return false;
}

void TfmDBExplorer::RenameMetaObject(TMetaNamedItem *object, const QString &newName) {
  // Committing a trigger reads its table again, which frees the trigger:
  // what follows the commit is taken from the object before it.
  auto *database = qobject_cast<TMyDatabase *>(object);
  auto *trigger = qobject_cast<TMyTrigger *>(object);
  auto *table = qobject_cast<TMyTable *>(object);
  const QPointer<TMyDatabase> owner = qobject_cast<TMyDatabase *>(trigger ? trigger->Database()
                                                                  : table ? table->Database()
                                                                          : nullptr);
  // The statement that renames a routine or a trigger (dropped and made
  // again) or an event (ALTER EVENT) restates the whole object: one not read
  // yet would go without its body. A trigger the database's list of names
  // brought has only its name and table.
  if (qobject_cast<TMyStoredObject *>(object) || qobject_cast<TMyEvent *>(object))
    qobject_cast<TMetaObject *>(object)->RefreshIfNeed();
  if (trigger && owner && trigger->Body().isEmpty())
    MyLoadTrigger(*owner, trigger);
  TfmServObjDBExplorer::RenameMetaObject(object, newName);
  if (database)
    RenameRegisteredDatabase(database, newName);
  else if (trigger && owner)
    owner->TriggerList()->RefreshNames();
  else if (table && owner)
    // The trigger folder names each trigger's table.
    RefreshTriggerFolder(owner);
}

void TfmDBExplorer::AfterDropNodes(const QList<TTreeListNode *> &nodes,
                                   const QList<TRefreshableMetaCollection *> &) {
  // The server drops a table's triggers with it. One drop is of one database.
  for (TTreeListNode *node : nodes)
    if (TExplorerObject *eo = NodeObject(node); eo && eo->ObjType() == 2) {
      RefreshTriggerFolder(eo->Database());
      return;
    }
}

void TfmDBExplorer::RefreshTriggerFolder(QObject *database) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db || !db->Active() || !db->SupportedFeatures()->IsTriggersSupported())
    return;
  try {
    RefreshObjectTypeNode(39, db, db->TriggerList()->RefreshedNames(), true, false, true, false);
  } catch (const std::exception &) {
    ShowError(ExceptionMessage(std::current_exception()));
  }
}

void TfmDBExplorer::RenameRegisteredDatabase(TManagerDatabase *db, const QString &newName) {
  const bool connected = db->Active();
  if (connected)
    CloseDatabase(db);
  db->SetName(newName);
  if (connected)
    OpenDatabase(db, false);
  if (TMetaRepository *repository = Server()->Repository())
    repository->Save();
}

// --- database information --------------------------------------------------------------

void TfmDBExplorer::GetDatabaseInfo(TManagerDatabase *database, QString &text) {
  text.clear();
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (!db)
    return;
  auto add = [&text](const char *id, const char *label, const QString &value) {
    if (!text.isEmpty())
      text += QStringLiteral("\r\n");
    text += GetMessageString(QLatin1String(id), QLatin1String(label));
    if (!value.isEmpty())
      text += QStringLiteral(": ") + value + QLatin1Char(' ');
    else
      text += QLatin1Char(' ');
  };
  add("sAlias", "Alias", db->Alias());
  add("sDBName", "Database Name", db->Name());
  add("sHost", "Host", db->Host());
  add("sPort", "Port", db->Port());
  add("sLogin", "Login", db->Login());
  add("sClientCharset", "Client charset", ClientCharsetName(db));
  const QMetaEnum fonts = QMetaEnum::fromType<TDatabaseFontCharset>();
  QString font = QLatin1String(fonts.valueToKey(db->DBFontCharset()));
  if (font.startsWith(QLatin1String("dfc")))
    font = font.mid(3);
  add("sFontCharset", "Font Charset", font);
  if (db->DBConnectionType() == dbctSSH) {
    add("sSSHHost", "SSH host", db->SSHHost());
    add("sSSHPort", "SSH port", QString::number(db->SSHPort()));
    add("sSSHUserName", "SSH user name", db->SSHLogin());
  } else if (db->DBConnectionType() == dbctHTTP) {
    add("sURL", "URL", db->StoredHttpProxy()); // without a password of the web server's login
  }
  if (!db->Active())
    return;
  add("", "------------------------------------", QString());
  add("sServer", "Server", db->ServerString());
  const bool collations = db->SupportedFeatures()->IsCollationSupported();
  add("sDatabaseCharset", "Database charset",
      collations ? db->DBCharacterSet() : QStringLiteral("N\\A"));
  add("sDatabaseCollation", "Database collation",
      collations ? db->DBCollation() : QStringLiteral("N\\A"));
  const bool ssl = db->IsSSLConnect();
  add("sSSLUsed", "SSL Used",
      ssl ? GetMessageString(QStringLiteral("sYes"), QStringLiteral("Yes"))
          : GetMessageString(QStringLiteral("sNo"), QStringLiteral("No")));
  if (ssl)
    add("sSSLCipher", "SSL Cipher",
        db->Connection() ? QString::fromLatin1(db->Connection()->MySqlHandle()->SSLCipher())
                         : QString());
}

// --- folders ------------------------------------------------------------------------------

void TfmDBExplorer::FillObjectNodes(TTreeListNode *folderNode,
                                    TRefreshableMetaCollection *collection, bool reload,
                                    int image) {
  if (!folderNode || !collection)
    return;
  // Window messages run while the folder fills; nothing may change the tree meanwhile.
  const bool saved = FRefreshingTree;
  FRefreshingTree = true;
  struct TRestore {
    bool &F;
    bool Saved;
    ~TRestore() { F = Saved; }
  } restore{FRefreshingTree, saved};
  if (reload || !collection->RefreshedNames())
    collection->RefreshNames();
  auto *metaColl = qobject_cast<TMetaCollection *>(collection);
  auto *db = qobject_cast<TMyDatabase *>(metaColl ? metaColl->Database() : nullptr);
  TBaseServer *server = Server();
  TMyDBExplorerOptions *options = MyOptions();
  const bool statically = DBStaticRefreshOnConnect(db);
  if (db && statically && options && options->ShowTableSubobjs())
    if (auto *tables = qobject_cast<TMyTables *>(collection))
      tables->RefreshTriggerNames();
  const QString plural = server->GetObjectNames(image);
  const bool report = TBaseServer::IsReport(image);
  const bool subObjects = server->HasSubObjects(image, true);
  for (int i = 0; i < collection->Count(); ++i) {
    TMetaNamedItem *item = collection->GetItems(i);
    TTreeListNode *node = folderNode->AddChild();
    int nodeImage = image;
    if (report)
      if (auto *r = qobject_cast<TMetaReport *>(item))
        nodeImage = r->GetObjectType() & 0x7F;
    SetNodeImage(node, nodeImage);
    auto eo = NewExplorerObject();
    eo->CreateByObj(item);
    node->SetText(eo->GetExplorerNodeText());
    SetNodeObject(node, std::move(eo));
    if (subObjects) {
      if (statically && db) {
        db->Tables()->SetLoading(true);
        try {
          server->RefreshNodeSubObjects(ExplorerNode(node), nullptr);
        } catch (...) {
          db->Tables()->SetLoading(false);
          throw;
        }
        db->Tables()->SetLoading(false);
      } else {
        node->SetHasChildren(true);
      }
    }
    if (i > 0 && i % 100 == 0) {
      ShowLoadingProgress(plural, i);
      QCoreApplication::processEvents();
    }
  }
}

// --- the panel under the tree ------------------------------------------------------------

void TfmDBExplorer::ShowObjectDetails(TTreeListNode *node) {
  // The panel checks the database of the node it shows. The current database
  // may be another one of the same server that went away: told of it here,
  // the user got the error of the database just acted on a second time.
  TManagerDatabase *current = NodeDatabase(node);
  if (!current && ShellHooks().CurrentDatabase)
    current = ShellHooks().CurrentDatabase();
  if (!VerifyDatabaseConnection(current)) {
    // The database was closed with its nodes: the panel says why it is empty.
    ClearAssistant();
    if (current) {
      paObjects()->setText(QLatin1Char(' ') + EscapeAccelerators(current->Alias()));
      tlAssistant()->hide();
      mmComment()->setPlainText(GetMessageStringFmt(
          QStringLiteral("sDatabaseConnectionLostFmt"),
          QStringLiteral("The connection to the database '%s' is lost."), {current->Alias()}));
      mmComment()->show();
    }
    return;
  }
  TBaseServer *server = Server();
  const TExplorerNodeKind kind = GetNodeKind(node);
  const int image = node->ImageIndex();
  switch (kind) {
  case enkServer:
  case enkDatabase:
  case enkCategory:
  case enkSubItemCategory:
    ShowChildList(node, FolderIconToItemIcon(image));
    return;
  case enkItem:
  case enkSubItem:
    if (kind == enkItem && image == 2) {
      const TEnvTableDetails details = TableDetailsOption();
      if (details == tdComment)
        ShowObjectComment(node);
      else if (details == tdDDL)
        ShowObjectDDL(node);
      else
        ShowChildList(node, 2);
      return;
    }
    if (server->IsDBObject(image)) {
      TMyDBExplorerOptions *options = MyOptions();
      if (options && options->ObjDetails() == odComment)
        ShowObjectComment(node);
      else
        ShowObjectDDL(node);
    } else if (server->IsHostObject(image)) {
      ShowObjectDDL(node);
    }
    return;
  default:
    ClearAssistant();
  }
}

void TfmDBExplorer::ShowFocusedNodeDetails() {
  TfmServObjDBExplorer::ShowFocusedNodeDetails();
  TExplorerTree *tree = CurrentTree();
  TTreeListNode *node = tree ? tree->FocusedNode() : nullptr;
  auto *eo = dynamic_cast<TMyExplorerObject *>(NodeObject(node));
  if (!eo || !spBottom()->IsOpened() || GetNodeKind(node) != enkItem ||
      OneOf(node->ImageIndex(), {187, 224}))
    return;
  if (auto *meta = qobject_cast<TMetaObject *>(Server()->FindObject(eo, eo->Database()));
      meta && meta->Broken() != eo->IsBroken()) {
    eo->SetIsBroken(meta->Broken());
    MainTree()->viewport()->update();
  }
}

void TfmDBExplorer::DrawObjectNodeExtras(QPainter *painter, const QStyleOptionViewItem &option,
                                         TTreeListNode *node) {
  auto *eo = dynamic_cast<TMyExplorerObject *>(NodeObject(node));
  if (!eo || !eo->IsBroken())
    return;
  // The broken mark lies over the node's picture.
  TTreeList *tree = node->TreeList();
  const QRect icon =
      tree->style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, tree);
  SharedMenuImages()->Draw(painter, icon.left(), icon.top(), 217);
}

void TfmDBExplorer::CreateAssistantColumns(int image) {
  if (image != 2)
    return;
  TTreeList *list = tlAssistant();
  while (list->ColumnCount() < 2)
    list->CreateColumn();
  struct TCaptions {
    int Details;
    const char *Id1, *Text1, *Id2, *Text2;
  };
  static const TCaptions captions[] = {
      {tdFields, "sField", "Field", "sType", "Type"},
      {tdIndices, "sIndex", "Index", "sFields", "Fields"},
      {tdForeignKeys, "sForeignKey", "Foreign Key", "sForeignTable", "Foreign Table"},
      {tdStatus, "sParam", "Parameter", "sValue", "Value"},
      {tdTriggers, "sTrigger", "Trigger", "sType", "Type"}};
  QString first, second;
  const int details = TableDetailsOption();
  for (const TCaptions &c : captions)
    if (c.Details == details) {
      first = GetMessageString(QLatin1String(c.Id1), QLatin1String(c.Text1));
      second = GetMessageString(QLatin1String(c.Id2), QLatin1String(c.Text2));
    }
  list->Columns(0)->SetCaption(first);
  list->Columns(1)->SetCaption(second);
  list->Columns(0)->SetWidth(100);
  list->Columns(1)->SetWidth(100);
}

void TfmDBExplorer::AddDetailRow(const QString &label, const QString &value) {
  TTreeListNode *row = tlAssistant()->Add();
  row->SetTexts(0, label);
  row->SetTexts(1, value);
}

void TfmDBExplorer::FillAssistantObjectList(TManagerDatabase *database, const QString &objectName,
                                            int image) {
  auto *db = qobject_cast<TMyDatabase *>(database);
  if (image != 2 || !db)
    return;
  db->Tables()->RefreshNamesIfNeed();
  TMyTable *table = db->Tables()->FindByName(objectName);
  if (!table)
    return;
  TTreeList *list = tlAssistant();
  auto addItem = [&](TMetaNamedItem *item, int rowImage, const QString &first,
                     const QString &second) {
    TTreeListNode *row = list->Add();
    SetNodeImage(row, rowImage);
    row->SetTexts(0, first);
    row->SetTexts(1, second);
    auto eo = NewExplorerObject();
    eo->CreateByObj(item);
    SetNodeObject(row, std::move(eo));
  };
  const TEnvTableDetails details = TableDetailsOption();
  switch (details) {
  case tdFields:
    table->Refresh();
    for (int i = 0; i < table->Fields()->Count(); ++i) {
      TMyField *field = table->Fields()->GetItems(i);
      addItem(field, 4, field->Name(), TypeInCapitals(field->TypeAsIs()));
    }
    break;
  case tdIndices:
    table->Refresh();
    for (int i = 0; i < table->Indices()->Count(); ++i) {
      TMyIndex *index = table->Indices()->GetItems(i);
      addItem(index, 5, index->Name(),
              QLatin1Char('[') + index->GetPartsCommaText() + QLatin1Char(']'));
    }
    break;
  case tdForeignKeys: {
    table->Refresh();
    const bool names = db->SupportedFeatures()->IsForeignNamesSupported();
    for (int i = 0; i < table->ForeignKeys()->Count(); ++i) {
      TMyForeignKey *key = table->ForeignKeys()->GetItems(i);
      QString target = key->RefTableName();
      if (!key->RefDatabaseName().isEmpty() && key->RefDatabaseName() != db->Name())
        target += QStringLiteral(" [") + key->RefDatabaseName() + QLatin1Char(']');
      addItem(key, 7, names ? key->Name() : key->Pseudonym(), target);
    }
    break;
  }
  case tdTriggers:
    table->Refresh();
    for (int i = 0; i < table->Triggers()->Count(); ++i) {
      TMyTrigger *trigger = table->Triggers()->GetItems(i);
      addItem(trigger, 60, trigger->Name(),
              (TMyTrigger::GetTriggerTypeAsString(trigger->TrigType()) + QLatin1Char(' ') +
               TMyTrigger::GetTriggerEventAsString(trigger->Event()))
                  .toLower());
    }
    break;
  case tdStatus: {
    table->Refresh();
    const TMyTableStatus &status = table->Status();
    auto number = [](qint64 value) { return QString::number(double(value), 'g', 15); };
    auto time = [](const QDateTime &value) {
      return value.isNull() ? GetMessageString(QStringLiteral("sNone"), QStringLiteral("(none)"))
                            : QLocale().toString(value, QLocale::ShortFormat);
    };
    AddDetailRow(GetMessageString(QStringLiteral("sType"), QStringLiteral("Type")),
                 table->TypeAsString());
    AddDetailRow(GetMessageString(QStringLiteral("sRowFormat"), QStringLiteral("Row Format")),
                 table->Options().RowFormat.toUpper());
    AddDetailRow(GetMessageString(QStringLiteral("sRows"), QStringLiteral("Rows")),
                 QString::number(status.Rows));
    AddDetailRow(
        GetMessageString(QStringLiteral("sAvgRowLength"), QStringLiteral("Avg Row Length")),
        QString::number(status.AvgRowLength));
    AddDetailRow(GetMessageString(QStringLiteral("sDataLength"), QStringLiteral("Data Length")),
                 number(status.DataLength));
    AddDetailRow(
        GetMessageString(QStringLiteral("sMaxDataLength"), QStringLiteral("Max Data Length")),
        number(status.MaxDataLength));
    AddDetailRow(GetMessageString(QStringLiteral("sIndexLength"), QStringLiteral("Index Length")),
                 number(status.IndexLength));
    AddDetailRow(GetMessageString(QStringLiteral("sDataFree"), QStringLiteral("Data Free")),
                 number(status.DataFree));
    AddDetailRow(GetMessageString(QStringLiteral("sAutoInc"), QStringLiteral("Auto Increment")),
                 QString::number(table->Options().AutoIncrement));
    AddDetailRow(GetMessageString(QStringLiteral("sCreateTime"), QStringLiteral("Create Time")),
                 time(status.CreateTime));
    AddDetailRow(GetMessageString(QStringLiteral("sUpdateTime"), QStringLiteral("Update Time")),
                 time(status.UpdateTime));
    AddDetailRow(GetMessageString(QStringLiteral("sCheckTime"), QStringLiteral("Check Time")),
                 time(status.CheckTime));
    AddDetailRow(GetMessageString(QStringLiteral("sComment"), QStringLiteral("Comment")),
                 table->Comment());
    break;
  }
  default:
    break;
  }
}

// --- scripts and data transfer -----------------------------------------------------------

int TfmDBExplorer::GetSqlSetForScriptTo(TExplorerObject *object) {
  if (!object)
    return 0;
  switch (ImageIndexToObjectType(object->ObjType())) {
  case 2:
  case 39:
  case 85:
    return 1793;
  case 3:
  case 4:
  case 7:
    return 1281;
  case 8:
  case 9:
    return 6017;
  case 43:
  case 160:
  case 169:
    return 257;
  default:
    return TfmServObjDBExplorer::GetSqlSetForScriptTo(object);
  }
}

void TfmDBExplorer::GetCreateScriptTo(TExplorerObject *object, QString &text) {
  text.clear();
  if (!object)
    return;
  if (object->ObjType() == eoDatabase) {
    if (auto *db = qobject_cast<TMyDatabase *>(object->Database()))
      db->GetDefinition(text);
    return;
  }
  TMetaNamedItem *item = Server()->FindObject(object, object->Database());
  if (!item) {
    if (auto *my = dynamic_cast<TMyExplorerObject *>(object))
      if (TMyHostItem *host = my->MyServObject())
        text = host->GetDefinition();
    return;
  }
  if (auto *field = qobject_cast<TMyField *>(item)) {
    field->GetCreateSQL(text);
    return;
  }
  if (qobject_cast<TMyIndex *>(item) || qobject_cast<TMyForeignKey *>(item)) {
    auto *meta = qobject_cast<TMetaObject *>(item);
    meta->RefreshIfNeed();
    meta->GetCreateSQL(text);
    return;
  }
  TfmServObjDBExplorer::GetCreateScriptTo(object, text);
}

void TfmDBExplorer::RunDataTransfer(int mode) {
  TExplorerObject *eo = CurrentNodeEO();
  if (!eo || !eo->Database())
    return;
  if (mode != 5) {
    TfmServObjDBExplorer::RunDataTransfer(mode);
    return;
  }
  auto *db = qobject_cast<TMyDatabase *>(eo->Database());
  const QString sql = QStringLiteral("SELECT * FROM %1;")
                          .arg(QuoteMySqlQualifiedName(
                              eo->NameSpace().isEmpty() ? QStringList{eo->Name()}
                                                        : QStringList{eo->NameSpace(), eo->Name()},
                              !db || db->UseQuotes()));
  TMetaNamedItem *item = Server()->FindObject(eo, eo->Database());
  const QString name = item ? item->Name() : QString();
  if (ExplorerEntryPoints().ShowExportPHPPageWizard)
    ExplorerEntryPoints().ShowExportPHPPageWizard(sql, name, eo->Database());
  else
    MissingEditor("ShowExportPHPPageWizard", sql, eo->Database());
}

// --- drag and drop ------------------------------------------------------------------------

void TfmDBExplorer::MainTreeDragOver(TExplorerTree *tree, TTreeList *source, TTreeListNode *target,
                                     const QPoint &pos, bool &accept) {
  FDragCopyType = 0;
  TTreeListNode *dragged = nullptr;
  if (source) {
    const QList<TTreeListNode *> nodes = source->DragNodes();
    dragged = nodes.isEmpty() ? source->FocusedNode() : nodes.first();
  }
  if (!dragged || !target) {
    TfmServObjDBExplorer::MainTreeDragOver(tree, source, target, pos, accept);
    return;
  }
  TBaseServer *server = Server();
  const int sImage = dragged->ImageIndex();
  const int tImage = target->ImageIndex();
  if (server->IsHostObject(sImage)) {
    accept = false;
    if (GetNodeKind(target) > enkServerCategory && !server->IsHostObjFolder(tImage) &&
        !server->IsHostObject(tImage))
      return;
    TExplorerObject *sEO = NodeObject(dragged);
    TExplorerObject *tEO = NodeObject(target);
    QObject *sHost =
        sEO ? FindHost(sEO->HostName(), sEO->HostPort(), sEO->HostConnectionType()) : nullptr;
    QObject *tHost =
        tEO ? FindHost(tEO->HostName(), tEO->HostPort(), tEO->HostConnectionType()) : nullptr;
    if (tHost && tHost != sHost && MainTree()->SelectionCount() == 1) {
      auto *host = qobject_cast<THost *>(tHost);
      accept = host && server->GetServerObjectTypes(host).contains(ImageIndexToObjectType(sImage));
      FDragCopyType = dctHostObject;
    }
    return;
  }
  TfmServObjDBExplorer::MainTreeDragOver(tree, source, target, pos, accept);
  // with the copy wizard bound, objects dropped on another database go to it
  // (a single one too); everything else keeps the base's answer
  if (accept && !ExplorerEntryPoints().DragCopyDatabase)
    return;
  const bool baseAccept = accept;
  accept = false;
  struct TKeepBase {
    bool &Accept;
    bool Base;
    ~TKeepBase() {
      if (!Accept)
        Accept = Base;
    }
  } keep{accept, baseAccept};
  const TExplorerNodeKind sKind = GetNodeKind(dragged);
  const TExplorerNodeKind tKind = GetNodeKind(target);
  TManagerDatabase *sDB = NodeDatabase(dragged);
  TManagerDatabase *tDB = NodeDatabase(target);
  if (sKind == enkDatabase && sDB && tKind == enkServer &&
      target->Text() != GetDatabaseHostDisplayName(sDB)) {
    accept = true;
    FDragCopyType = dctUseCopyDB | dctDBToHost;
    return;
  }
  const int sItem = FolderIconToItemIcon(sImage);
  if (!server->IsHostObject(sImage) && !server->IsHostObjFolder(sImage) &&
      !server->IsHostObject(tImage) && !server->IsHostObjFolder(tImage) && sDB && tDB &&
      sDB != tDB && (sKind == enkCategory || sKind == enkItem) && !server->IsSubObject(sImage) &&
      !server->IsPseudoObject(sImage) && !server->IsSubObject(sItem) &&
      !server->IsPseudoObject(sItem) && sDB->Active() &&
      OneOf(tKind, {enkDatabase, enkCategory, enkItem})) {
    accept = true;
    FDragCopyType = dctUseCopyDB;
  }
}

void TfmDBExplorer::MainTreeMoveTo(TExplorerTree *tree, TTreeListNode *attachNode,
                                   const QList<TTreeListNode *> &nodes, bool &isCopy, bool &done) {
  if (!FDragCopyType) {
    TfmServObjDBExplorer::MainTreeMoveTo(tree, attachNode, nodes, isCopy, done);
    return;
  }
  if (nodes.isEmpty())
    return;
  if ((FDragCopyType & dctUseCopyDB) && ExplorerEntryPoints().DragCopyDatabase) {
    TTreeListNode *first = nodes.first();
    const bool toHost = FDragCopyType & dctDBToHost;
    QObject *host = nullptr;
    if (toHost) {
      // The server dropped on may have none of its databases connected yet:
      // its host is then made from one of its registrations. Without any
      // that lends its settings the user is told how to allow one.
      host = NodeHost(attachNode);
      if (!host) {
        isCopy = false;
        done = true;
        return;
      }
    }
    QStringList names;
    const bool folder = GetNodeKind(first) == enkCategory;
    if (!folder)
      for (TTreeListNode *node : nodes) {
        TExplorerObject *eo = NodeObject(node);
        names << (eo ? eo->FullName() : node->Text());
      }
    // a folder gives the image of its items
    const int itemImage = folder ? FolderIconToItemIcon(first->ImageIndex()) : first->ImageIndex();
    ExplorerEntryPoints().DragCopyDatabase(NodeDatabase(first),
                                           toHost ? nullptr : NodeDatabase(attachNode), host,
                                           attachNode->Text(), itemImage, folder, names);
    isCopy = false;
    done = true;
  } else if (FDragCopyType & dctUseCopyDB) {
    if (ExplorerEntryPoints().DragCopyObject) {
      TTreeListNode *first = nodes.first();
      TExplorerObject *eo = NodeObject(first);
      ExplorerEntryPoints().DragCopyObject(NodeDatabase(first), NodeDatabase(attachNode),
                                           ImageIndexToObjectType(first->ImageIndex()),
                                           eo ? eo->FullName() : first->Text());
    } else {
      MissingEditor("TfmDragCopyDB", nodes.first()->Text(), NodeDatabase(attachNode));
    }
    isCopy = false;
    done = true;
  } else if (FDragCopyType & dctHostObject) {
    if (nodes.size() == 1)
      MissingEditor("DuplicateServerObject", nodes.first()->Text(), nullptr);
    isCopy = false;
    done = true;
  }
}
