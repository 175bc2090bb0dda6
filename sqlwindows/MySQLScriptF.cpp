/*
 * Supplies the MySQL parts of a script window: its parser, batch and tree threads, the status
 * texts of running statements and the kill of a statement. PrepareBatchThread copies the
 * registration of the run's database into a repository of this window, and KillRunningStatement
 * hands that copy over beside the window's current database. The copy therefore has to be made
 * before the run can be stopped without the window's database.
 */
#include "sqlwindows/MySQLScriptF.h"

#include "appcore/ToolOptions.h"
#include "metadata/MySQLMeta.h"
#include "metadata/MySQLParser.h"
#include "sqlwindows/MySQLScriptThreads.h"
#include "sqlwindows/SQLEditorRules.h"

// Empty names are skipped and the others quoted: a create table statement with the names "a", ""
// and "b" gives "Creating table `a`, `b`". An empty result means that the kind has no text here.
QString MyRunningStatusText(const TMyStatement &statement) {
  QStringList quoted;
  for (const QString &name : statement.ObjectNames())
    if (!name.isEmpty())
      quoted << QLatin1Char('`') + name + QLatin1Char('`');
  const QString names = quoted.join(QStringLiteral(", "));
  auto with = [&](const char *text) { return QString::fromLatin1(text) + u' ' + names; };
  using T = TMyStatementType;
  switch (statement.StatementType()) {
  case T::mystCreateDatabase:
    return with("Creating database");
  case T::mystCreateTable:
    return with("Creating table");
  case T::mystDropTable:
    return with("Dropping table");
  case T::mystAlterTable:
    return with("Altering table");
  case T::mystCreateIndex:
    return with("Creating index");
  case T::mystDropIndex:
    return with("Dropping index");
  case T::mystUpdate:
    return QStringLiteral("Updating data for %1").arg(names);
  case T::mystInsert:
    return QStringLiteral("Inserting data into %1").arg(names);
  case T::mystDelete:
    return QStringLiteral("Deleting data from %1").arg(names);
  case T::mystCommit:
    return QStringLiteral("Commiting changes");
  case T::mystUseDatabase:
    return with("Connecting to");
  default:
    return QString();
  }
}

TfmMySQLScript::TfmMySQLScript(QObject *owner) : TfmBaseSQLScript(qobject_cast<QWidget *>(owner)) {}

int TfmMySQLScript::StatementObjectType(int statementType) const {
  return MyStatementTypeToObjectType(statementType);
}

QString TfmMySQLScript::GetRunningStatusText(const TBaseStatement &statement) const {
  const auto *my = dynamic_cast<const TMyStatement *>(&statement);
  return my ? MyRunningStatusText(*my) : QString();
}

TfmMySQLScript::~TfmMySQLScript() = default;

void TfmMySQLScript::PrepareBatchThread(TBatchThread &thread) {
  TfmBaseSQLScript::PrepareBatchThread(thread);
  // Cleared before the repository is replaced, since it points to an entry of the old one. It
  // stays null when the run has no database.
  FKillDatabase = nullptr;
  FKillRepository =
      std::make_unique<TMetaRepository>(nullptr, CollectionItemClassOf<TMyDatabase>());
  if (TManagerDatabase *run = thread.Database()) {
    TManagerDatabase *copy = FKillRepository->RegisterDatabase();
    // The settings are copied at the start of the run, so later changes of the window's database
    // do not reach the kill.
    copy->AssignProperties(run);
    copy->AssignRegistryProperties(run);
    FKillDatabase = qobject_cast<TMyDatabase *>(copy);
  }
}

void TfmMySQLScript::KillRunningStatement() {
  TBatchThread *thread = BatchThread();
  if (!thread)
    return;
  // The window's database lends its session only while it is the one the
  // run started on: one picked during the run may stand on another server,
  // where the run's thread id is some other session's.
  auto *through = qobject_cast<TMyDatabase *>(ManagerDatabase());
  // Registrations are compared by alias, not by pointer, so a run on its own copy of the database
  // still matches the window's. On a mismatch the kill falls back to FKillDatabase.
  const TManagerDatabase *run = thread->Database();
  if (through && run && through->Alias() != run->Alias())
    through = nullptr;
  ::KillRunningStatement(*thread, through, FKillDatabase);
}

bool TfmMySQLScript::RegisterNewDatabases() const {
  return ScriptOptions()->RegisterDatabases();
}

bool TfmMySQLScript::NoBackslashEscapes() const {
  const auto *db = qobject_cast<TMyDatabase *>(ManagerDatabase());
  return db && db->EscapeMode() == emNoBackslashEscapes;
}

TParserThread *TfmMySQLScript::CreateParserThread() {
  return new TMyParserThread(this, Statements());
}

TBatchThread *TfmMySQLScript::CreateBatchThread() {
  return new TMyBatchThread(this, Statements());
}

TFillTreeThread *TfmMySQLScript::CreateFillTreeThread() {
  return new TMyFillThread(this, Statements());
}
