// The MySQL server kind's operations on databases and tables that need the
// user (drop a database, duplicate a column, drop a table's parts), the
// error position of a failed statement, the definition text of a node and
// the explanations of connection errors. The questions and message boxes
// go through the server kind's prompts, the explorer's part through its
// links: without them a question is answered "no" and nothing is shown.

#include "appcore/MyServer.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/GlobalDm.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/ServerKindPrompts.h"
#include "dataaccess/components/ZConnect.h"
#include "dataaccess/direct/ZMySqlCon.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/MySQLMeta.h"
#include "metadata/ServObjMeta.h"

#include <QPointer>
#include <QScopeGuard>

namespace {

// Carries out operations that mix questions, server commands and updates of the explorer. The
// destructive ones run in a fixed order: check, ask, change the server, and only then close,
// refresh or unregister what the user sees. Failures leave in two ways: dropping a database and
// duplicating a column raise the error to the caller, while dropping table parts reports each
// failure itself and returns false. Connection errors pass through ShowDatabaseError, which picks
// either the password dialog or a box whose details come from a table of error codes.
const QString CRLF = QStringLiteral("\r\n");

bool Ask(const QString &question) {
  const auto &ask = ServerKindPrompts().ConfirmYesNo;
  return ask && ask(question);
}

void Inform(const QString &text) {
  if (const auto &inform = ServerKindPrompts().Information)
    inform(text);
}

void ErrorBox(const QString &text, const QString &details, bool expanded) {
  if (const auto &box = ServerKindPrompts().ErrorBox)
    box(text, details, expanded);
}

// The program's own Exception carries its message as a QString; other standard exceptions offer
// only bytes, which are read as UTF-8.
QString ErrorText(const std::exception &e) {
  const auto *own = dynamic_cast<const Exception *>(&e);
  return own ? own->Message() : QString::fromUtf8(e.what());
}

// Without settings the answer is yes, so a drop is never left unconfirmed just because the
// settings are absent.
bool DropConfirmationOn() {
  TBaseAppSettings *settings = GetAppSettings();
  return !settings || settings->Confirmations()->DropObject();
}

// The schemas of the server itself: dropping one breaks the server, or
// the server refuses it.
bool IsSystemDatabase(TManagerDatabase *db) {
  if (db->IsSystem())
    return true;
  // The names are compared only while connected and without regard to case. For an unconnected
  // database only the IsSystem() flag counts, which is why DropDatabase runs this test a second
  // time after connecting.
  static const QStringList system = {QStringLiteral("mysql"), QStringLiteral("information_schema"),
                                     QStringLiteral("performance_schema"), QStringLiteral("sys")};
  return db->Active() && system.contains(db->Name(), Qt::CaseInsensitive);
}

} // namespace

// --- dropping a database ------------------------------------------------------------

void TMyServer::DropDatabase(TMetaDatabase *DB, bool Confirm, bool Unregister) {
  auto *db = qobject_cast<TMyDatabase *>(DB);
  if (!db)
    return;
  const QString refused = GetMessageString(QStringLiteral("sDroppingSysDBNotAllowed"),
                                           QStringLiteral("Dropping the system database is not "
                                                          "allowed!"));
  // This first test spares the user a question about a database that cannot be dropped anyway. It
  // may miss an unconnected one, which the test after Connect() then catches.
  if (IsSystemDatabase(db)) {
    Inform(refused);
    return;
  }
  if (Confirm) {
    const QString question = GetMessageStringFmt(
        QStringLiteral("sSureToDropBase"),
        QStringLiteral("Are you sure you want to drop the Database '%s'?") + CRLF +
            QStringLiteral(
                "After this operation completes, the database will no longer exist on the server!"),
        {db->Alias()});
    // A missing prompt counts as Cancel. With Confirm false this whole block is skipped and the
    // drop goes ahead unasked.
    const auto &confirm = ServerKindPrompts().ConfirmOkCancel;
    if (!confirm || !confirm(question))
      return;
  }
  // Remembers how the connection was found, so that the exits below close only a connection opened
  // here and leave the user's own one open.
  const bool wasConnected = db->Active();
  if (!wasConnected && !db->Connect())
    return;
  // Only a connected database knows what it is on the server.
  if (IsSystemDatabase(db)) {
    if (!wasConnected)
      db->Disconnect();
    Inform(refused);
    return;
  }
  try {
    db->Connection()->DropDatabase();
  } catch (...) {
    // After a failed drop the database still stands, so it is neither closed in the explorer nor
    // unregistered. The error goes on to the caller.
    if (!wasConnected && db->Active())
      db->Disconnect();
    throw;
  }
  const TServerKindLinks &links = Links();
  // The schema is gone by now, so what is open on it has to go as well. The explorer's own close
  // is preferred; the plain disconnect stands in when there is no such link.
  if (links.CloseDatabase)
    links.CloseDatabase(db);
  else if (db->Active())
    db->Disconnect();
  // Comes last, because the steps above still use db, and is reached only when the drop succeeded.
  if (Unregister && links.UnregisterDatabase)
    links.UnregisterDatabase(db, false);
}

// --- duplicating a column --------------------------------------------------------------

void TMyServer::DuplicateField(TMetaDatabase *Database, const QString &TableName,
                               const QString &FieldName, TMetaItemsCollection *FieldList) {
  if (!Database || !FieldList)
    return;
  // The cast also turns a failed search into null, so an unknown column ends the call before the
  // user is asked anything.
  auto *source = qobject_cast<TMyField *>(FieldList->FindByName(FieldName));
  if (!source)
    return;
  const auto &input = ServerKindPrompts().InputQuery;
  const QString proposed = FieldName + QStringLiteral("_new");
  QString newName;
  // Asks until the name is not yet in FieldList. Each round starts again from the proposal, so for
  // price the box shows price_new every time, not the rejected entry. Cancel or a missing prompt
  // returns here, before anything has been added.
  do {
    newName = proposed;
    if (!input ||
        !input(GetMessageString(QStringLiteral("sNewField"), QStringLiteral("New Field...")),
               GetMessageString(QStringLiteral("sName"), QStringLiteral("Name")), newName))
      return;
  } while (FieldList->FindByName(newName));
  // The column joins the list only once its name is settled, so a cancelled question leaves no
  // stray entry behind.
  auto *field = qobject_cast<TMyField *>(FieldList->Add());
  // The name and the flags are set after Assign, so that nothing it copies from the source can
  // overwrite them.
  field->Assign(source);
  field->SetName(newName);
  // Clears just the primary key bit and keeps the other flags, so the copy does not claim a place
  // in the table's primary key.
  field->SetFlags(field->Flags() & ~TMyFieldFlags(myffPriKey));
  try {
    // The column must exist on the server before the UPDATE can fill it, so the commit comes
    // before the question. Answering no keeps the new column without the data.
    field->Commit();
    if (Ask(GetMessageStringFmt(QStringLiteral("sCopyDataFromFieldToField"),
                                QStringLiteral("Copy data from %s to %s?"), {FieldName, newName})))
      Database->ExecQuery(QStringLiteral("UPDATE %1 SET %2 = %3")
                              .arg(FormatIdentifier(TableName, Database),
                                   FormatIdentifier(newName, Database),
                                   FormatIdentifier(FieldName, Database)));
  } catch (const Exception &e) {
    // A copy the server refused goes with the error, shown or raised: left
    // among the columns as a new one, it showed on the pages and was made
    // with the next commit of the table.
    const auto dropRefused = qScopeGuard([copy = QPointer<TMyField>(field), FieldList] {
      // Runs on each way out of the handler, also when HandleExceptOnCommit throws. The QPointer
      // turns null if the field was destroyed meanwhile, and the other two tests leave alone a
      // column that is no longer new or no longer in this list.
      if (copy && copy->IsNew() && copy->Collection() == FieldList)
        FieldList->Delete(copy->Index(), false);
    });
    try {
      // Only EServerKindNotAvailable is caught here, and a plain box then replaces the handling.
      // Another exception leaves the function in place of the first error.
      HandleExceptOnCommit(e, field, false, true);
    } catch (const EServerKindNotAvailable &) {
      // a compile window the user left with Cancel has shown what there was
      if (!dynamic_cast<const ETransactionRollback *>(&e))
        ErrorBox(e.Message(), QString(), false);
    }
    // The inner handler has ended by now, so this raises the original error again and not
    // EServerKindNotAvailable. The refreshes below are skipped.
    throw;
  }
  const TServerKindLinks &links = Links();
  auto *db = qobject_cast<TManagerDatabase *>(Database);
  // Reached only after success. If Database is not a TManagerDatabase, db is null and is handed to
  // the links like that.
  if (links.CascadeRefresh)
    links.CascadeRefresh(TableName, 1, 4, db);
  if (links.RefreshSubObjects)
    links.RefreshSubObjects(TableName, 2, db);
}

// --- dropping a table's parts --------------------------------------------------------------

bool ConfirmDropObjects(int ImgIndex, bool Multiple, const QString &Name) {
  // With confirmation switched off in the settings the answer is yes without a question.
  if (!DropConfirmationOn())
    return true;
  TBaseServer *server = GetServerKind();
  // For several objects the question uses only the plural name of their kind, and Name is not
  // used; for a single one it gives the kind and Name.
  if (Multiple)
    return Ask(GetMessageStringFmt(QStringLiteral("sAreYouSureDropSelObjs"),
                                   QStringLiteral("Are you sure to drop selected %s?"),
                                   {server->GetObjectNames(ImgIndex).toLower()}));
  return Ask(GetMessageStringFmt(QStringLiteral("sAreYouSureDropObj"),
                                 QStringLiteral("Are you sure to drop %s %s?"),
                                 {server->GetObjectName(ImgIndex).toLower(), Name}));
}

// Drops the named parts one at a time. True means that no drop failed, not that each name was
// dropped: an empty list, an unknown table or a part already gone also give true. False means that
// the user declined or that at least one drop failed.
bool DropTableSubObjects(TMetaDatabase *DB, const QString &TableName, int Kind,
                         const QStringList &Names) {
  if (!DB || Names.isEmpty())
    return true;
  TBaseServer *server = GetServerKind();
  // One name is shown in the question itself; for more only the number and the kind appear, as in
  // "drop 3 selected ...".
  if (DropConfirmationOn()) {
    const QString question =
        Names.size() == 1
            ? GetMessageStringFmt(
                  QStringLiteral("sAreYouSureDropObj"),
                  QStringLiteral("Are you sure to drop %s %s?"),
                  {GetObjectTypeName(Kind).toLower(), server->FormatIdentifier(Names.first(), DB)})
            : GetMessageStringFmt(QStringLiteral("sAreYouSureDropSelectedObj"),
                                  QStringLiteral("Are you sure to drop %d selected %s?"),
                                  {int(Names.size()), GetObjectTypeNames(Kind).toLower()});
    if (!Ask(question))
      return false;
  }
  // A null at one step of this chain carries through to the next, so a foreign database kind, an
  // unknown table or a kind without a collection all end at the single test of collection.
  auto *db = qobject_cast<TMyDatabase *>(DB);
  TMyTable *table = db ? qobject_cast<TMyTable *>(db->Tables()->FindByName(TableName)) : nullptr;
  TRefreshableMetaCollection *items = table ? server->GetTableSubItemsByDOT(table, Kind) : nullptr;
  auto *collection = qobject_cast<TMetaCollection *>(items);
  if (!collection)
    return true;
  // The parts of a table come with the table.
  table->Refresh();
  const TServerKindLinks &links = server->Links();
  bool allDropped = true;
  for (int i = 0; i < Names.size(); ++i) {
    // The index is looked up anew for each name, because every deletion shifts the parts behind
    // it. A name the refreshed table no longer has is skipped and does not count as a failure.
    const int index = collection->IndexOf(Names[i]);
    if (index < 0)
      continue;
    try {
      // The window goes first; if it does not close, its object stays and the loop moves on with
      // allDropped unchanged. The call sits inside the try, so an error while closing is reported
      // like a failed drop.
      if (links.CloseObjectWindow &&
          !links.CloseObjectWindow(TableName + QLatin1Char('.') + Names[i], Kind,
                                   qobject_cast<TManagerDatabase *>(DB)))
        continue;
      // Each part gets its own commit, so drops that have succeeded stay when a later one fails.
      collection->Delete(index, true);
      table->Commit();
    } catch (const std::exception &e) {
      allDropped = false;
      // ETransactionRollback stands for a cancel by the user, so it gets its own wording and, for
      // the last name, no error box.
      const bool rolledBack = dynamic_cast<const ETransactionRollback *>(&e) != nullptr;
      const QString text =
          rolledBack ? GetMessageStringFmt(QStringLiteral("sDropingCanceledFmt"),
                                           QStringLiteral("Dropping of '%s' object was cancelled "
                                                          "by user."),
                                           {Names[i]})
                     : GetMessageStringFmt(QStringLiteral("sErrorFmt"), QStringLiteral("Error: %s"),
                                           {ErrorText(e)});
      // A failure is always reported; before the last name the user decides
      // whether the others still go.
      if (i + 1 < Names.size()) {
        // The question carries the error text, so no separate box is needed. A missing prompt
        // counts as no and ends the loop; the names not yet reached stay.
        const auto &ask = ServerKindPrompts().ErrorYesNo;
        if (!ask || !ask(text + CRLF +
                         GetMessageString(QStringLiteral("sContinueDropping"),
                                          QStringLiteral("Do you wish to continue dropping the "
                                                         "objects?"))))
          break;
      } else if (!rolledBack) {
        // After the last name there is nothing left to decide, so the failure is shown without a
        // question.
        ErrorBox(text, QString(), false);
      }
    }
  }
  if (!allDropped) {
    // The model follows the server again.
    try {
      // A failure of this refresh is swallowed: the user has already been told of the failed drop,
      // and the result is false either way.
      table->Refresh();
    } catch (const std::exception &) {
    }
  }
  return allDropped;
}

// --- the error position of a failed statement ----------------------------------------------

ISqlErrorPosEditor::~ISqlErrorPosEditor() = default;

// Takes the unknown column or table from the error text, selects its first match in the editor and
// marks the error position. An editor without the ISqlErrorPosEditor interface, or a message with
// neither phrase, leaves everything as it was.
void TMyServer::TryToFindErrorPos(TMetaDatabase *, QObject *Editor, const Exception &E,
                                  const QString &ErrMsg, int, int, int, int) {
  auto *editor = dynamic_cast<ISqlErrorPosEditor *>(Editor);
  if (!editor)
    return;
  // The exception's own message is used first; ErrMsg serves only when that is empty.
  const QString text = E.Message().isEmpty() ? ErrMsg : E.Message();
  QString name;
  bool columnMode = false;
  if (int at = text.indexOf(QStringLiteral("Column unknown")); at >= 0) {
    // The phrase has 14 characters and 3 more are skipped, hence 17; for "Table unknown" it is 13
    // and 3, hence 16. Together with the chop(3) below, "Column unknown - PRICE..." yields PRICE.
    name = text.mid(at + 17, 255);
    columnMode = true;
  } else if (int at = text.indexOf(QStringLiteral("Table unknown")); at >= 0) {
    name = text.mid(at + 16, 255);
  } else {
    return;
  }
  name.chop(3);
  for (int i = 0; i < editor->LineCount(); ++i) {
    // The line is put in upper case but the name is not, so a name that the message gives in
    // capitals is found however the statement spells it.
    const QString upper = editor->Line(i).toUpper();
    // A column is searched from the first line on. A table is searched only from the first line
    // containing FROM, that line included, so an earlier mention is passed over.
    if (!columnMode && upper.contains(QStringLiteral("FROM")))
      columnMode = true;
    if (!columnMode)
      continue;
    if (const int at = upper.indexOf(name); at >= 0) {
      // The editor counts lines and columns from 1, while i and at count from 0.
      editor->SetSelection(i + 1, at + 1);
      editor->PostLeftKey();
      break;
    }
  }
  // Runs without a match too; the position then comes from whatever selection the editor already
  // had.
  editor->SetErrorPos(editor->SelLine(), editor->SelCol() + 1);
}

// --- the definition text of a node --------------------------------------------------------

void TBaseServer::RefreshDDL(TStrings *ALines, const TExplorerObject *EO, bool ARefresh) {
  if (!ALines || !EO)
    return;
  // If the object cannot be found or is not a TMetaObject, ALines keeps its old text.
  auto *object = qobject_cast<TMetaObject *>(FindObject(EO, EO->Database()));
  if (!object)
    return;
  // An object never read is read whatever the flag says; the flag reads a
  // read one again once it is old.
  if (!object->Refreshed())
    object->RefreshIfNeed();
  else if (ARefresh)
    object->RefreshIfOld();
  ALines->SetText(object->Definition());
}

// Host objects are found through the host list and their text is set directly. Database objects go
// through the base method, after which a routine whose metadata is closed to the user gets an
// explanation instead of a definition.
void TMyServer::RefreshDDL(TStrings *ALines, const TExplorerObject *EO, bool ARefresh) {
  if (!ALines || !EO)
    return;
  if (IsHostObject(EO->ObjType())) {
    // Name, port and connection type together pick the host, since one host name can occur with
    // several ports or types. If the host or the item is not found, ALines is not touched.
    THost *host = HostList().FindByName(EO->HostName(), EO->HostPort(), EO->HostConnectionType());
    TRefreshableMetaCollection *items =
        host ? GetHostItemsByQDOType(ImageIndexToObjectType(EO->ObjType()), host, false) : nullptr;
    // The text is read and copied from there: no secret in it.
    if (auto *hostItems = qobject_cast<TMyHostItemsCollection *>(items))
      if (auto *item = qobject_cast<TMyHostItem *>(hostItems->FindByName(EO->Name())))
        ALines->SetText(item->ShownDefinition());
    return;
  }
  auto *routine = qobject_cast<TMyStoredObject *>(FindObject(EO, EO->Database()));
  // A null routine can mean another kind of object or no object at all. The second search tells
  // them apart, and only the latter ends the call.
  if (!routine && !FindObject(EO, EO->Database()))
    return;
  try {
    TBaseServer::RefreshDDL(ALines, EO, ARefresh);
  } catch (const std::exception &) {
    // For a routine the error is held back so that the access test below can still explain it. In
    // the base method SetText comes last, so a failed read leaves the old text in place until
    // then.
    if (!routine)
      throw;
  }
  // Must follow the read, because its message replaces whatever text the base method has set.
  if (routine && routine->AccessDeniedToMetadata())
    ALines->SetText(GetMessageStringFmt(
        QStringLiteral("sAccessDeniedToStorObjFmt"),
        QStringLiteral("Access denied to view and change metadata "
                       "for %s '%s'"),
        {GetObjectName(routine->IsFunction() ? 27 : 26).toLower(), routine->Name()}));
}

// --- explaining errors --------------------------------------------------------------------

void TBaseServer::ShowDatabaseError(const Exception &Error, TMetaDatabase *,
                                    const QString &ExtMsgText) {
  // The extra text goes into the details, which open only when there are some.
  ErrorBox(Error.Message(), ExtMsgText, !ExtMsgText.isEmpty());
}

void TBaseServer::ShowDatabaseError(const Exception &Error, THost *, const QString &ExtMsgText) {
  ErrorBox(Error.Message(), ExtMsgText, !ExtMsgText.isEmpty());
}

// Errors that carry no server code go to the base method. Code 2049 leads to the password dialog
// instead of an error box, and the other codes get an explanation built from the connection's own
// data.
void TMyServer::ShowDatabaseError(const Exception &Error, TMetaDatabase *DB,
                                  const QString &ExtMsgText) {
  auto *db = qobject_cast<TMyDatabase *>(DB);
  const auto *error = dynamic_cast<const EZDatabaseError *>(&Error);
  if (!db || !error) {
    TBaseServer::ShowDatabaseError(Error, DB, ExtMsgText);
    return;
  }
  if (error->ErrorCode() == 2049) {
    QString password;
    // The password is changed, and the repository saved, only when the user agreed and completed
    // the dialog. Otherwise the call ends without a further message, as the question has already
    // shown the error.
    if (ShowOldHashingAlgorithmError(Error, db, password)) {
      db->SetPassword(password);
      if (TdmGlobal *dm = dmGlobal())
        dm->SaveRepositoryAfterChange();
    }
    return;
  }
  ShowMyConnectError(Error, ExtMsgText, db->Host(), db->DBConnectionType(), db->Login(),
                     db->Port());
}

// Follows the same three ways as the database version, with the data of the host; a new password
// is set on the host object.
void TMyServer::ShowDatabaseError(const Exception &Error, THost *Host, const QString &ExtMsgText) {
  auto *host = qobject_cast<TMyHost *>(Host);
  const auto *error = dynamic_cast<const EZDatabaseError *>(&Error);
  if (!host || !error) {
    TBaseServer::ShowDatabaseError(Error, Host, ExtMsgText);
    return;
  }
  if (error->ErrorCode() == 2049) {
    QString password;
    if (ShowOldHashingAlgorithmError(Error, host, password))
      host->SetPassword(password);
    return;
  }
  ShowMyConnectError(Error, ExtMsgText, host->Name(), host->DBConnectionType(), host->Login(),
                     host->Port());
}

// Returns true only if the user said yes and then confirmed the dialog. NewPassword is emptied
// first and filled at the very end, so after false it is empty. Connection is just passed on to
// the dialog, which lets databases and hosts share this method.
bool TMyServer::ShowOldHashingAlgorithmError(const Exception &Error, QObject *Connection,
                                             QString &NewPassword) {
  NewPassword.clear();
  const QString text =
      Error.Message() + CRLF + CRLF +
      GetMessageString(
          QStringLiteral("sPasswordOldHashingAlgorithm"),
          QStringLiteral("The password you are trying to use is stored on your MySQL with old "
                         "hashing algorithm. This is not permitted") +
              CRLF +
              QStringLiteral("by new versions of MySQL clients due to security reasons. To "
                             "connect to your server you should recreate your") +
              CRLF + QStringLiteral("password using new hashing method.") + CRLF + CRLF +
              QStringLiteral("Would you like to update the current password using the new "
                             "password hashing method?"));
  const auto &ask = ServerKindPrompts().ErrorYesNo;
  if (!ask || !ask(text))
    return false;
  const auto &dialog = ServerKindPrompts().SetPasswordOldAuth;
  QString password;
  if (!dialog || !dialog(Connection, password))
    return false;
  NewPassword = password;
  return true;
}

// Maps an error code to advice without showing anything. An empty result means that there is no
// advice, and ShowMyConnectError relies on this to decide whether the details open.
QString MyConnectErrorExplanation(int ErrorCode, const QString &Host,
                                  TDBConnectionType ConnectionType, const QString &Login,
                                  const QString &Port) {
  const bool webHost =
      Host.contains(QStringLiteral("www.")) || Host.contains(QStringLiteral("http://."));
  // Counts only for direct connections. Through a tunnel, localhost can mean the computer at its
  // far end, and advice about a service on the user's own machine would mislead.
  const bool local = ConnectionType == dbctDirect &&
                     (Host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
                      Host == QStringLiteral("127.0.0.1"));
  switch (ErrorCode) {
  case 1045: {
    // Most often the user name or the password is simply mistyped: that
    // comes first, the host permissions after it.
    QString text =
        GetMessageStringFmt(
            QStringLiteral("sAccessDeniedWrongLogin"),
            QStringLiteral("The server refused the user name '%s' with the password given. Most "
                           "often the user name or the password is mistyped (passwords are "
                           "case-sensitive): check both in the registration's properties."),
            {Login}) +
        CRLF + CRLF +
        GetMessageString(QStringLiteral("sAccessDeniedIfLoginRight"),
                         QStringLiteral("If both are right:")) +
        QLatin1Char(' ');
    text += GetMessageStringFmt(
        QStringLiteral("sAccessDeniedErrorDestription"),
        QStringLiteral("MySQL server uses client's login ('%s' in your case) and the name of the "
                       "client computer which it tries to set the connection from for the client "
                       "authentication. In your case the reason is that your '%s' user from your "
                       "client computer doesn't have permissions to access this MySQL server."),
        {Login, Login});
    // For a web host the text adds why the same login can work in scripts there: the server then
    // sees the user as coming from localhost.
    if (webHost)
      text += CRLF + CRLF +
              GetMessageStringFmt(
                  QStringLiteral("sAccessDeniedErrorWebHost"),
                  QStringLiteral("It's quite possible that you successfully connected to your "
                                 "database with the same login and password in your PHP scripts "
                                 "or with the help of phpMyAdmin, but in this case MySQL server "
                                 "recognizes you as the '%s' user from the 'localhost' host who "
                                 "has the necessary permissions and allows you the access."),
                  {Login});
    text += CRLF + CRLF +
            GetMessageStringFmt(QStringLiteral("sAccessDeniedErrorSolution"),
                                QStringLiteral("To solve this problem you should grant the "
                                               "necessary permissions to user "
                                               "%s@<client_computer_name>."),
                                {Login}) +
            CRLF;
    if (webHost)
      text += GetMessageStringFmt(
          QStringLiteral("sAccessDeniedErrorSolutionWebHost"),
          QStringLiteral("You can do this with the help of phpMyAdmin or with sql commands:") +
              CRLF +
              QStringLiteral("/*!50003 CREATE USER \u2018%s\u2019@<client_computer_name>*/;") +
              CRLF +
              QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO \u2018%s\u2019@<client_computer_name> "
                             "IDENTIFIED BY 'user_password';") +
              CRLF + QStringLiteral("Or, you can apply to your system administrator."),
          {Login, Login});
    else
      text += GetMessageString(QStringLiteral("sAccessDeniedErrorSolutionNetworkHost"),
                               QStringLiteral("You can do this with the help of User Manager "
                                              "tool of Kestrum."));
    return text;
  }
  case 1130:
    return GetMessageString(
        QStringLiteral("sHostNotPrivilegedErrorDescription"),
        QStringLiteral("This error occurs because you don't have a permission to connect to "
                       "MySQL server from your host. Please contact your database administrator "
                       "or, if you have access to MySQL server with grant privilege, you can use "
                       "the GRANT statement to add a new user. For example, the following "
                       "command will give full access from your host to the user:") +
            CRLF + QStringLiteral("/*!50003 CREATE USER 'user'@'user_host'*/;") + CRLF +
            QStringLiteral("GRANT ALL PRIVILEGES ON *.* TO 'user'@'user_host' IDENTIFIED BY "
                           "'user_password';"));
  case 2002: // the client library's code for a refused TCP connection too
  case 2003:
    // The same code needs different advice: on the local machine the service is probably not
    // running, while for a remote or tunnelled host the port, the firewalls and the address come
    // into question.
    if (local)
      return GetMessageString(QStringLiteral("sConnHostErrorDescriptionLocal"),
                              QStringLiteral("Please make sure that the MySQL server is installed "
                                             "correctly and service 'mysql' is started."));
    // The first sentence appears only when a port is known: 3307 and db1 give "Port 3307 of host
    // 'db1' could not be reached." The parentheses keep the general advice outside the choice, so
    // it follows in both cases.
    return (Port.isEmpty()
                ? QString()
                : GetMessageStringFmt(QStringLiteral("sConnHostPortNotReached"),
                                      QStringLiteral("Port %s of host '%s' could not be reached."),
                                      {Port, Host}) +
                      CRLF + CRLF) +
           GetMessageString(
               QStringLiteral("sConnHostErrorDescriptionNetwork"),
               QStringLiteral(
                   "Please check the correctness of port and host name you've entered and "
                   "also if the remote server is run. It often happens that the port through "
                   "which the connection is set with MySQL server (normally, it's 3306) is "
                   "closed for the security reasons by local firewall, corporate firewall or "
                   "remote server firewall. The remote server port can also be closed by "
                   "ISP, or TCP/IP protocol support is disabled on MySQL server. Please check "
                   "this with your system administrator or ISP. In order to avoid this "
                   "limitation you can use SSH and HTTP tunnels."));
  case 2005:
    return GetMessageStringFmt(QStringLiteral("sUnknownHostErrorDescription"),
                               QStringLiteral("MySQL server host '%s' is incorrect or does not "
                                              "exist."),
                               {Host});
  case 2006:
    return GetMessageString(
        QStringLiteral("sServerGoneAwayErrorDescription"),
        QStringLiteral("The most probable reason of the problem is the connection timeout. In "
                       "this case you need to increase the value of the wait_timeout variable "
                       "when launching mysqld."));
  case 2013:
    // The advice concerns how the host name is read from the SSH server, so other connection types
    // get no explanation for this code.
    if (ConnectionType != dbctSSH)
      return QString();
    return GetMessageString(
        QStringLiteral("sServerLostConnectionErrorDescription"),
        QStringLiteral("Please check the correctness of port and host name you've entered and "
                       "also if the remote MySQL server is run.") +
            CRLF +
            QStringLiteral("Please, note that MySQL host name should be set relatively to the SSH "
                           "server. For example, if both of MySQL and SSH servers are located on "
                           "the same computer, you should specify localhost as Host name instead "
                           "of server's external host name or IP address."));
  default:
    return QString();
  }
}

// Puts the messages in the main text and the code with its advice in the details. If ExtMsgText is
// empty or equals the error's message, that message appears once and not twice.
void ShowMyConnectError(const Exception &Error, const QString &ExtMsgText, const QString &Host,
                        TDBConnectionType ConnectionType, const QString &Login,
                        const QString &Port) {
  // The caller's text leads; the server's own words stay beneath it.
  const QString text = ExtMsgText.isEmpty() || ExtMsgText == Error.Message()
                           ? Error.Message()
                           : ExtMsgText + CRLF + Error.Message();
  const auto *error = dynamic_cast<const EZDatabaseError *>(&Error);
  // -1 marks an error without a server code. It reaches the default case of the explanation, so
  // both the advice and the details stay empty.
  const int code = error ? error->ErrorCode() : -1;
  const QString explanation = MyConnectErrorExplanation(code, Host, ConnectionType, Login, Port);
  QString details;
  if (code != -1) {
    details =
        GetMessageStringFmt(QStringLiteral("sErrorCode"), QStringLiteral("Error Code: %d"), {code});
    if (!explanation.isEmpty())
      details += CRLF + explanation;
  }
  // The details open by themselves only when there is advice: 1045 opens them, while a code
  // without a case shows just its number behind a closed section.
  ErrorBox(text, details, !explanation.isEmpty());
}
