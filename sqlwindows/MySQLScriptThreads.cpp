/*
 * Gives the script threads their MySQL parser and executor, stops a running statement and
 * describes statements for the result tree. The batch thread reports the server's id of its query,
 * and KillRunningStatement sends a kill for that id over a separate connection, without waiting
 * for the outcome. For the tree, the fill thread derives a root, an image and a caption from a
 * statement's object type and statement type; several of these methods leave other cases to the
 * base class.
 */
#include "sqlwindows/MySQLScriptThreads.h"

#include "appcore/BaseServer.h"
#include "appcore/CoreFunx.h"
#include "compare/MySqlScript.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLParser.h"

#include <QThread>

#include <memory>

namespace {

// Null for a statement that is not a TMyStatement; the callers below each have a fallback for it.
const TMyStatement *My(const TBaseStatement &statement) {
  return dynamic_cast<const TMyStatement *>(&statement);
}

} // namespace

TMyParserThread::TMyParserThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements)
    : TParserThread(AOwnerForm, Statements, std::make_unique<TMyParser>()) {}

TMyBatchThread::TMyBatchThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements)
    : TBatchThread(
          AOwnerForm, Statements, std::make_unique<TMySqlScript>(),
          std::make_unique<TMetaRepository>(nullptr, CollectionItemClassOf<TMyDatabase>())) {}

unsigned long TMyBatchThread::GetQueryProcessId() const {
  // The cast holds because the constructor hands the base class a TMySqlScript. Without a batch
  // the id is 0, which KillRunningStatement takes as nothing to stop.
  const auto *script = static_cast<const TMySqlScript *>(Batch());
  return script ? script->GetQueryProcessId() : 0;
}

void TMyBatchThread::PrepareScript(TBaseScript &script) {
  TBatchThread::PrepareScript(script);
  static_cast<TMySqlScript &>(script).OnGetAlias =
      [this](TMySqlScript *, TManagerDatabase *db, TBaseStatement *statement, QString &alias) {
        // The first object name labels the new registration: "shop" on a host displayed as "db1"
        // gives "shop on db1". Without a MySQL statement the database's own name is used; a
        // statement with no names leaves that part empty.
        const auto *my = statement ? My(*statement) : nullptr;
        const QString name = my ? my->ObjectNames().value(0) : db->Name();
        alias = QStringLiteral("%1 on %2").arg(name, GetDatabaseHostDisplayName(db));
        // unique among the registered databases and those of this run
        TMetaRepository *registered = MainRepository();
        if (registered)
          alias = MakeUniqueAlias(alias, registered->Databases());
        // The run's own repository is checked as well, because a database met earlier in the same
        // script may be registered there and not in the main one.
        alias = MakeUniqueAlias(alias, Repository()->Databases());
      };
}

void KillRunningStatement(const TBatchThread &thread, TMyDatabase *through, TMyDatabase *spare) {
  const unsigned long id = thread.GetQueryProcessId();
  if (id == 0)
    return;
  // The settings of the window's database while it is connected (its login
  // is known to work), else those of the run's own.
  TMyDatabase *source = through && through->Active() ? through : spare ? spare : through;
  // Reached with null only when both databases are null: a connected window database comes first,
  // then the spare, then the window's database even if disconnected.
  if (!source)
    return;
  // The KILL goes over a short session of its own, opened and used on a
  // thread of its own: a server that keeps silent for it (or answers late)
  // holds that thread, never the window. A KILL that is not sent stops
  // nothing, and the run ends when the server answers its statement.
  auto repository =
      std::make_shared<TMetaRepository>(nullptr, CollectionItemClassOf<TMyDatabase>());
  // The settings are copied here, on the calling thread, so the sender never touches the source,
  // which may change or go away meanwhile.
  TManagerDatabase *copy = repository->RegisterDatabase();
  copy->AssignProperties(source);
  copy->AssignRegistryProperties(source);
  // A login prompt would need a dialog, and Qt allows widgets on the main thread only. A login
  // that lacks its password must fail instead.
  copy->SetLoginPrompt(false);
  auto *killer = qobject_cast<TMyDatabase *>(copy);
  if (!killer)
    return;
  // The shared pointer keeps the repository, and with it the plain killer pointer, alive until the
  // thread's function is destroyed. The id is a copy too, so the batch thread may end first.
  QThread *sender = QThread::create([repository, killer, id] {
    try {
      killer->Connect();
      killer->KillQuery(id);
    } catch (const std::exception &) {
      // nothing was stopped
    }
    // Disconnecting has its own try block so that it is attempted after a failed kill as well. An
    // exception leaving the thread's function would end the program.
    try {
      if (killer->Active())
        killer->Disconnect();
    } catch (const std::exception &) {
    }
  });
  sender->setObjectName(QStringLiteral("ScriptKill"));
  // Connected before the start: a thread that finished sooner would miss the signal and its object
  // would never be deleted.
  QObject::connect(sender, &QThread::finished, sender, &QObject::deleteLater);
  sender->start();
}

TMyFillThread::TMyFillThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements)
    : TFillTreeThread(AOwnerForm, Statements) {}

// The object type's numeric value serves as the root index, so it has to stay below the
// MyObjectTypeCount that GetRootCount returns; -1 stands for a statement of another class.
int TMyFillThread::GetRootIndex(const TBaseStatement &statement) const {
  const auto *my = My(statement);
  return my ? int(my->ObjectType()) : -1;
}

int TMyFillThread::GetRootCount() const {
  return MyObjectTypeCount;
}

int TMyFillThread::GetStatementImage(const TBaseStatement &statement) const {
  const auto *my = My(statement);
  if (!my)
    return -1;
  switch (my->ObjectType()) {
  case TMyObjectType::soDatabase:
    return 0;
  case TMyObjectType::soTable:
    return 2;
  case TMyObjectType::soView:
    return 28;
  case TMyObjectType::soProcedure:
    return 26;
  case TMyObjectType::soFunction:
    return 27;
  case TMyObjectType::soIndex:
    return 5;
  case TMyObjectType::soTrigger:
    return 60;
  case TMyObjectType::soEvent:
    return 137;
  case TMyObjectType::soFederatedServer:
    return 343;
  case TMyObjectType::soLFG:
    return 363;
  case TMyObjectType::soTablespace:
    return 65;
  case TMyObjectType::soUser:
    return 10;
  case TMyObjectType::soPermissions:
    return 8;
  case TMyObjectType::soPreparedStmt:
  case TMyObjectType::soMisc:
  case TMyObjectType::soUnknown:
    // These three types share one image on the statement; GetRootImage tells them apart by giving
    // their roots 18, 9 and 19.
    return 18;
  }
  return 18;
}

// The root image is the key to the caption, so the numbers must match those of GetRootImage:
// soMisc gives 9 there and "Miscellaneous" here. A number changed in one method has to change in
// the other.
QString TMyFillThread::GetRootCaption(int rootImage, int image) const {
  switch (rootImage) {
  case 9:
    return QStringLiteral("Miscellaneous");
  case 15:
    return QStringLiteral("Permissions");
  case 19:
    return QStringLiteral("Unknown");
  case 83:
    return QStringLiteral("Users");
  case 18:
    return QStringLiteral("Prepared Statements");
  default:
    return TFillTreeThread::GetRootCaption(rootImage, image);
  }
}

int TMyFillThread::GetRootImage(const TBaseStatement &statement, int image) const {
  const auto *my = My(statement);
  if (my) {
    switch (my->ObjectType()) {
    case TMyObjectType::soPermissions:
      return 15;
    case TMyObjectType::soPreparedStmt:
      return 18; // a root of their own, named by its caption
    case TMyObjectType::soMisc:
      return 9;
    case TMyObjectType::soUnknown:
      return 19;
    default:
      break;
    }
  }
  return TFillTreeThread::GetRootImage(statement, image);
}

bool TMyFillThread::HasObjectNode(const TBaseStatement &statement, int image) const {
  // GRANT and REVOKE never name an object: they share one nameless node
  // under Permissions.
  const auto *my = My(statement);
  if (my && my->ObjectType() == TMyObjectType::soPermissions)
    return true;
  return TFillTreeThread::HasObjectNode(statement, image);
}

// Types with their own wording are handled first and the rest by the kind of the statement. A type
// not listed whose kind is mskCreate, with the names "a" and "b", reads "Create a, b"; names are
// not quoted here.
QString TMyFillThread::GetStatementCaption(const TBaseStatement &statement) const {
  const auto *my = My(statement);
  if (!my)
    return QStringLiteral("Unknown Statement");
  const QString names = my->ObjectNames().join(QStringLiteral(", "));
  using T = TMyStatementType;
  const T type = my->StatementType();
  switch (type) {
  case T::mystExtension:
    return QStringLiteral("MySql Extension");
  case T::mystAlterView:
  case T::mystAlterUser:
    return QStringLiteral("Unknown Statement");
  case T::mystSelect:
    return QStringLiteral("Select from ") + names;
  case T::mystUpdate:
    return QStringLiteral("Update ") + names;
  case T::mystInsert:
    return QStringLiteral("Insert into ") + names;
  case T::mystDelete:
    return QStringLiteral("Delete from ") + names;
  case T::mystLoadData:
    return QStringLiteral("Load Data into ") + names;
  case T::mystCommit:
    return QStringLiteral("Commiting changes");
  case T::mystPrepare:
    return QStringLiteral("Prepare statement ") + names;
  case T::mystExecutePrep:
    return QStringLiteral("Execute statement ") + names;
  case T::mystGrant:
    return QStringLiteral("Grant statement");
  case T::mystRevoke:
    return QStringLiteral("Revoke statement");
  case T::mystAnalyzeTable:
    return QStringLiteral("Analyze ") + names;
  case T::mystCheckTable:
    return QStringLiteral("Check ") + names;
  case T::mystOptimizeTable:
    return QStringLiteral("Optimize ") + names;
  case T::mystRepairTable:
    return QStringLiteral("Repair ") + names;
  case T::mystBackupTable:
    return QStringLiteral("Backup ") + names;
  case T::mystRestoreTable:
    return QStringLiteral("Restore ") + names;
  case T::mystSet:
    return QStringLiteral("SET statement");
  case T::mystUseDatabase:
    return QStringLiteral("Use ") + names;
  case T::mystDelimiter:
    return QStringLiteral("Set delimeter");
  default:
    break;
  }
  switch (MyStatementTypeInfo(type).Kind) {
  case TMyStatementKind::mskCreate:
    return QStringLiteral("Create ") + names;
  case TMyStatementKind::mskDrop:
    return QStringLiteral("Drop ") + names;
  case TMyStatementKind::mskAlter:
    return QStringLiteral("Alter ") + names;
  default:
    return QStringLiteral("Unknown Statement");
  }
}
