/*
 * Runs MySQL maintenance statements over a list of tables on one database session, reporting
 * progress as messages and outcomes as result rows. Around the work, DoBeforeExecute connects the
 * session and clears old rows, DoExecute builds and sends the SQL, and DoAfterExecute disconnects
 * when asked to. Check, analyze, repair, backup and restore share RunResultStatement; optimize
 * splits its list by its own rule, while truncate and engine change go table by table. FTableList
 * is the shared input, FResultRows the output, and FLockedTables remembers what UnlockTables still
 * has to release.
 */
#include "admin/services/DBAMySQLServices.h"

#include "dataaccess/direct/ZMySqlCon.h"
#include "metadata/MySQLMeta.h"
#include "sqllang/SqlTextRoutines.h"

#include <exception>

namespace {

// The pieces of a statement that must not be left behind: runs the unlock
// on every way out once the lock was sent.
template <typename F> struct TOnExit {
  F Fn;
  bool Armed = true;
  // A destructor is noexcept by default, so an exception from Fn would end the program. This one
  // lets a failing UNLOCK reach the caller; a callback that may run during unwinding has to
  // swallow its own errors.
  ~TOnExit() noexcept(false) {
    if (Armed)
      Fn();
  }
};
// The guard is built directly in the caller's variable, so no temporary is destroyed on the way
// and Fn runs just once, at the end of the caller's scope.
template <typename F> TOnExit<F> OnExit(F fn) {
  return TOnExit<F>{std::move(fn)};
}

} // namespace

QString GetQuotedTableList(const QStringList &names, int serverVersion) {
  QStringList quoted;
  for (const QString &name : names)
    if (!name.isEmpty())
      quoted << QuoteNameForServerVersion(name, serverVersion);
  return quoted.join(QStringLiteral(", "));
}

QString CheckOptionsToStr(TMyCheckTableOptions options) {
  static const struct {
    int Flag;
    const char *Word;
  } words[] = {{mycoQuick, "QUICK"},
               {mycoFast, "FAST"},
               {mycoMedium, "MEDIUM"},
               {mycoExtend, "EXTENDED"},
               {mycoChanged, "CHANGED"}};
  QStringList list;
  // The words follow the order of the table, not the order in which options were set: 9 (1 + 8)
  // gives "QUICK EXTENDED", and 0 gives an empty string.
  for (const auto &w : words)
    if (options & w.Flag)
      list << QLatin1String(w.Word);
  return list.join(QLatin1Char(' '));
}

// --- TMyBaseService ----------------------------------------------------------

TMyDatabase *TMyBaseService::Database() const {
  // Null when no database is set or when it is not a MySQL one, so the callers test the result
  // before they use it.
  return qobject_cast<TMyDatabase *>(ManagerDatabase());
}

int TMyBaseService::GetServerVersion() const {
  TMyDatabase *db = Database();
  return db ? db->ServerVersion() : 0;
}

// A set given to the service wins over the database's. The result is null when there is neither,
// which is why callers test it before asking for a capability.
TMySqlSupportedFeaturesPtr TMyBaseService::SupportedFeatures() const {
  if (FFeatures)
    return FFeatures;
  TMyDatabase *db = Database();
  return db ? db->SupportedFeatures() : nullptr;
}

bool TMyBaseService::GetReady() {
  // Only a named database is needed here, not an open one: DoBeforeExecute makes the connection.
  return ManagerDatabase() && !ManagerDatabase()->Name().isEmpty();
}

void TMyBaseService::DoBeforeExecute() {
  TCoreService::DoBeforeExecute();
  TManagerDatabase *db = ManagerDatabase();
  // A session that is already open is used as it is, and OnAfterConnect does not fire for it.
  if (db && !db->Active()) {
    db->Connect();
    if (OnAfterConnect)
      OnAfterConnect(this);
  }
  FPrepared = Database() != nullptr;
}

void TMyBaseService::DoAfterExecute() {
  FPrepared = false;
  // CloseAfter() alone decides this, so a session that was open before the run is closed too.
  if (CloseAfter() && ManagerDatabase())
    ManagerDatabase()->Disconnect();
  TCoreService::DoAfterExecute();
}

// Needs a MySQL database to be set; there is no null test here, nor in Open.
void TMyBaseService::Exec(const QString &sql) {
  Database()->ExecQuery(sql);
}

TMyBaseService::TRows TMyBaseService::Open(const QString &sql) {
  TMyRows rows = Database()->ReadRows(sql);
  return TRows{rows.Columns, rows.Rows};
}

void TMyBaseService::Step(const QString &message, const QString &sql) {
  DoMessage(message, smsInfo);
  // If this raises, the success message is not sent and the exception goes to the caller. A Step
  // that works gives two messages, which the message counts of the services build on.
  Exec(sql);
  DoMessage(Succeeded(), smsSuccess);
}

void TMyBaseService::RequireSupport(bool supported) const {
  if (!supported)
    throw Exception(
        Loc("sServiceNotSupportedByServer", "This service is not supported by MySQL server."));
}

QString TMyBaseService::QuoteName(const QString &name) const {
  return QuoteNameForServerVersion(name, GetServerVersion());
}

QString TMyBaseService::QuoteText(const QString &text) const {
  TMyDatabase *db = Database();
  // The escaping has to match how the session reads literals, so it follows the database's mode;
  // without a database, backslash escapes are assumed.
  return EscapeMySqlString(text, true, db ? db->EscapeMode() : emBackslashEscapes);
}

// Not a plain query: each call that returns true also logs the stop and marks the run failed, so
// ask once at each stopping point and leave when it says yes.
bool TMyBaseService::Stopped() {
  if (!CanStop())
    return false;
  DoMessage(Failed() + QStringLiteral(": ") + Loc("sTerminatedByUser", "Terminated by user"),
            smsError);
  SetSuccess(false);
  return true;
}

// --- TMyResultService --------------------------------------------------------

void TMyResultService::DoBeforeExecute() {
  TMyBaseService::DoBeforeExecute();
  FResultRows.clear();
}

void TMyResultService::ReadResultRows(const TRows &rows, bool clearFirst) {
  // Without columns there is no result set to read, and the rows already collected stay, even with
  // clearFirst.
  if (rows.Columns.isEmpty())
    return;
  if (clearFirst)
    FResultRows.clear();
  for (const QStringList &row : rows.Rows) {
    // A row shorter than four columns is padded with empty strings: two cells fill the table and
    // the operation and leave the type and text empty. Columns after the fourth are ignored.
    auto cell = [&row](int i) { return i < row.size() ? row.at(i) : QString(); };
    FResultRows.append(TMyResultRow(cell(0), cell(1), cell(2), cell(3)));
  }
}

void TMyResultService::AddResultRow(const QString &table, const QString &op, const QString &msgType,
                                    const QString &msgText) {
  FResultRows.append(TMyResultRow(table, op, msgType, msgText));
}

// --- TMyTableService ---------------------------------------------------------

void TMyTableService::SetManagerDatabase(TManagerDatabase *database) {
  TMyResultService::SetManagerDatabase(database);
  if (!database)
    return;
  // Setting the database has a visible cost: it opens the session at once, because the table names
  // read below are what FindByName searches when the lists are split for locking.
  if (!database->Active())
    database->Connect();
  if (TMyDatabase *db = Database())
    db->Tables()->RefreshNames();
}

QStringList TMyTableService::NonTransactionalTables() {
  TMyDatabase *db = Database();
  QStringList names;
  for (const QString &name : FTableList) {
    TMyTable *table = db->Tables()->FindByName(name);
    // An unknown name is left out here and so ends up in the caller's unlocked statement, where
    // the server reports on it.
    if (!table)
      continue;
    // Read again on each run, since the engine decides about the lock and may have changed since
    // the names were loaded.
    table->RefreshAppendix();
    // A table the server cannot open (a crashed or damaged one) has a status
    // that names no engine. LOCK TABLES refuses it, and with it every other
    // table of the run, where the operation itself reports its state (and
    // REPAIR mends it): it is not locked.
    if (!table->TransactSafe() && !table->EngineName().isEmpty())
      names << name;
  }
  return names;
}

void TMyTableService::LockTables(const QStringList &names) {
  if (names.isEmpty())
    return;
  QStringList items;
  // Two names a and b give "LOCK TABLES `a` WRITE, `b` WRITE;". One statement must name them all,
  // because a second LOCK TABLES releases the tables of the first.
  for (const QString &name : names)
    items << QuoteName(name) + QStringLiteral(" WRITE");
  Step(Loc("sLockingTables", "Locking tables..."),
       QStringLiteral("LOCK TABLES %1;").arg(items.join(QStringLiteral(", "))));
  // Recorded only after the statement succeeded, so a refused lock leaves the list empty and
  // UnlockTables then sends nothing.
  FLockedTables = names;
}

void TMyTableService::UnlockTables() {
  if (FLockedTables.isEmpty())
    return;
  // Emptied before the statement is sent, so a failing UNLOCK is not sent a second time by a later
  // call.
  FLockedTables.clear();
  Step(Loc("sUnlockingTables", "Unlocking tables..."), QStringLiteral("UNLOCK TABLES;"));
}

void TMyTableService::RunResultStatement(const std::function<QString(const QStringList &)> &build,
                                         const QString &progress, bool lock, bool flushBefore,
                                         bool flushAfter) {
  const QString flushing = Loc("sFlushingTables", "Flushing tables...");
  const QString flush = QStringLiteral("FLUSH TABLES;");
  bool failed = false;
  bool firstRows = true;
  // Sends one statement for the given names. Only a refusal of the statement itself is caught; a
  // failing FLUSH raises out of the run. After a refusal the closing flush is skipped.
  auto run = [&](const QStringList &names) {
    if (flushBefore)
      Step(flushing, flush);
    DoMessage(progress, smsInfo);
    TRows rows;
    try {
      rows = Open(build(names));
    } catch (const Exception &e) {
      // The server's refusal is the run's result, not an error of the run.
      DoMessage(Failed() + QStringLiteral(": ") + e.Message(), smsError);
      failed = true;
      return;
    }
    DoMessage(Succeeded(), smsSuccess);
    // Only the first result that arrives clears the old rows; the second statement adds to them,
    // so the rows of both lists are kept.
    ReadResultRows(rows, firstRows);
    firstRows = false;
    if (flushAfter)
      Step(flushing, flush);
  };
  // With a MyISAM table a and an InnoDB table b, locked becomes [a] and unlocked [b]. Without the
  // lock option the table collection is not consulted and the whole list goes in one statement.
  const QStringList locked = lock ? NonTransactionalTables() : QStringList();
  QStringList unlocked;
  for (const QString &name : FTableList)
    if (!locked.contains(name))
      unlocked << name;
  if (locked.isEmpty()) {
    run(FTableList);
  } else {
    if (!unlocked.isEmpty() && OnMessageCount) {
      // Two statements: the start and end, each statement's own messages
      // and the lock and unlock.
      const int perStatement = 2 + (flushBefore ? 2 : 0) + (flushAfter ? 2 : 0);
      // A check has 2 messages per statement, so 2 + 2 * 2 + 4 = 10; a repair flushes on both
      // sides and has 6, so 2 + 2 * 6 + 4 = 18.
      OnMessageCount(this, 2 + 2 * perStatement + 4);
    }
    if (!unlocked.isEmpty()) {
      run(unlocked);
      // The only point where a stop is noticed, as a sent statement runs to its end. No lock is
      // held yet, so a plain return is enough. A refusal of the first statement does not keep the
      // second from running.
      if (Stopped())
        return;
    }
    // A lock that was sent is released on every way out, also when a
    // later statement raises; a failing unlock after an earlier failure
    // does not hide that failure.
    auto unlock = OnExit([this] {
      // Throwing while another exception unwinds the stack would terminate the program, so the
      // unlock's error is dropped in that case and passed on otherwise.
      if (std::uncaught_exceptions() > 0) {
        try {
          UnlockTables();
        } catch (...) {
        }
      } else {
        UnlockTables();
      }
    });
    // Comes after the guard is set up; should the lock be refused, FLockedTables is still empty
    // and the guard does nothing.
    LockTables(locked);
    run(locked);
  }
  if (failed)
    SetSuccess(false);
}

// --- the operations ----------------------------------------------------------

QString TMyCheckService::GetStartMessage() {
  return Loc("sCheckingStarted", "Checking started");
}
QString TMyCheckService::GetEndMessage() {
  return Loc("sCheckingFinished", "Checking finished");
}

QString TMyCheckService::Statement(const QStringList &names) const {
  QString sql = QStringLiteral("CHECK TABLE ") + GetQuotedTableList(names, GetServerVersion());
  // Options 5 (1 + 4) on table t give "CHECK TABLE `t` QUICK MEDIUM;"; with no options the blank
  // is left out too.
  if (FOptions)
    sql += QLatin1Char(' ') + CheckOptionsToStr(FOptions);
  return sql + QLatin1Char(';');
}

void TMyCheckService::DoExecute() {
  // Nothing to do is not an error: the run ends here without a statement, and the success state is
  // not touched.
  if (!Database() || FTableList.isEmpty())
    return;
  RequireSupport(SupportedFeatures() && SupportedFeatures()->IsCheckTableSupported());
  RunResultStatement([this](const QStringList &names) { return Statement(names); },
                     Loc("sCheckingInProgress", "Checking in progress..."), true, false, false);
}

QString TMyAnalyzeService::GetStartMessage() {
  return Loc("sAnalyzingStarted", "Analyzing started");
}
QString TMyAnalyzeService::GetEndMessage() {
  return Loc("sAnalyzingFinished", "Analyzing finished");
}

void TMyAnalyzeService::DoExecute() {
  if (!Database() || FTableList.isEmpty())
    return;
  RequireSupport(SupportedFeatures() && SupportedFeatures()->IsAnalyzeTableSupported());
  RunResultStatement(
      [this](const QStringList &names) {
        return QStringLiteral("ANALYZE TABLE %1;")
            .arg(GetQuotedTableList(names, GetServerVersion()));
      },
      Loc("sAnalyzingInProgress", "Analyzing in progress..."), true, false, false);
}

QString TMyRepairService::RepairOptionsToStr(int serverVersion) const {
  QStringList words;
  if (FQuick)
    words << QStringLiteral("QUICK");
  if (FExtended)
    words << QStringLiteral("EXTENDED");
  // The bound is exclusive: with quick and USE_FRM set, 40001 gives " QUICK" and 40002 gives "
  // QUICK USE_FRM". The leading blank belongs to the result because the statement joins it
  // directly to the table list.
  if (FUseFrm && serverVersion > 40001)
    words << QStringLiteral("USE_FRM");
  return words.isEmpty() ? QString() : QLatin1Char(' ') + words.join(QLatin1Char(' '));
}

QString TMyRepairService::GetStartMessage() {
  return Loc("sRepairingStarted", "Reparing started");
}
QString TMyRepairService::GetEndMessage() {
  return Loc("sRepairingFinished", "Repairing finished");
}

void TMyRepairService::DoExecute() {
  if (!Database() || FTableList.isEmpty())
    return;
  RequireSupport(SupportedFeatures() && SupportedFeatures()->IsRepairTableSupported());
  const int version = GetServerVersion();
  RunResultStatement(
      [this, version](const QStringList &names) {
        // Both values go into one arg() call, which fills the places in a single pass. Chained
        // calls would also replace a "%2" that is part of a table name.
        return QStringLiteral("REPAIR TABLE %1%2;")
            .arg(GetQuotedTableList(names, version), RepairOptionsToStr(version));
      },
      Loc("sRepairingInProgress", "Repairing in progress..."), true, true, true);
}

QString TMyOptimizeService::GetStartMessage() {
  return Loc("sOptimizingStarted", "Optimizing started");
}
QString TMyOptimizeService::GetEndMessage() {
  return Loc("sOptimizingFinished", "Optimizing finished");
}

// Differs from RunResultStatement in what it locks: the engine name and type decide, not
// TransactSafe().
void TMyOptimizeService::DoExecute() {
  TMyDatabase *db = Database();
  if (!db || FTableList.isEmpty())
    return;
  const bool innoDB = SupportedFeatures() && SupportedFeatures()->IsInnoDBSupported();
  // The InnoDB tables are optimized without a lock, and so is a table the
  // server cannot open (its status names no engine) or one that is gone
  // since it was chosen: LOCK TABLES would refuse it and every other table
  // with it, where OPTIMIZE gives the server's verdict on it in its row.
  QStringList unlockedList, lockedList;
  if (!db->Tables()->RefreshedNames())
    db->Tables()->RefreshNames();
  for (const QString &name : FTableList) {
    // Stays true for a name the collection does not find, which sends that table to the unlocked
    // statement.
    bool unlocked = true;
    if (TMyTable *table = db->Tables()->FindByName(name)) {
      if (!table->Refreshed())
        table->RefreshAppendix();
      // An InnoDB table counts as unlocked only when the server is known to support InnoDB;
      // otherwise it is locked like the rest.
      unlocked = table->EngineName().isEmpty() ||
                 (innoDB && table->TableType() == TMyTableType::myttInnoDB);
    }
    (unlocked ? unlockedList : lockedList) << name;
  }
  // One unlocked statement gives start, end and three pairs (flush, optimize, flush): 8. Both
  // kinds give 2 + 2 * 6 + 4 for lock and unlock: 18. A list of locked tables only keeps the 12 of
  // GetMessageCount.
  if (OnMessageCount && !unlockedList.isEmpty())
    OnMessageCount(this, lockedList.isEmpty() ? 8 : 18);
  // Failure is assumed until the last line, so an exception or a stop on the way leaves the run
  // marked as failed.
  SetSuccess(false);
  const int version = GetServerVersion();
  const QString flushing = Loc("sFlushingTables", "Flushing tables...");
  const QString flush = QStringLiteral("FLUSH TABLES;");
  const QString progress = Loc("sOptimizingInProgress", "Optimizing in progress...");
  bool failed = false;
  auto optimize = [&](const QStringList &names, bool clearRows) {
    Step(flushing, flush);
    DoMessage(progress, smsInfo);
    TRows rows;
    try {
      rows = Open(QStringLiteral("OPTIMIZE TABLE %1;").arg(GetQuotedTableList(names, version)));
    } catch (const Exception &e) {
      DoMessage(Failed() + QStringLiteral(": ") + e.Message(), smsError);
      failed = true;
      return;
    }
    DoMessage(Succeeded(), smsSuccess);
    ReadResultRows(rows, clearRows);
    Step(flushing, flush);
  };
  if (!unlockedList.isEmpty())
    optimize(unlockedList, true);
  // Stopped() comes last in the condition because it reports the stop: it is asked only when a
  // second statement would follow.
  if (!unlockedList.isEmpty() && !lockedList.isEmpty() && Stopped())
    return;
  if (!lockedList.isEmpty()) {
    auto unlock = OnExit([this] {
      if (std::uncaught_exceptions() > 0) {
        try {
          UnlockTables();
        } catch (...) {
        }
      } else {
        UnlockTables();
      }
    });
    LockTables(lockedList);
    // Rows are cleared only if no unlocked statement came first; otherwise its rows would be lost.
    optimize(lockedList, unlockedList.isEmpty());
  }
  SetSuccess(!failed);
}

QString TMyTruncateService::GetStartMessage() {
  return Loc("sTruncatingStarted", "Truncating started");
}
QString TMyTruncateService::GetEndMessage() {
  return Loc("sTruncatingFinished", "Truncating finished");
}

void TMyTruncateService::DoExecute() {
  if (!Database() || FTableList.isEmpty())
    return;
  RequireSupport(SupportedFeatures() && SupportedFeatures()->IsTruncateTableSupported());
  // Starts as success and is lowered by any table that fails; a later table that works does not
  // raise it again.
  SetSuccess(true);
  const QString op = Loc("sTruncatingTableOp", "Truncating table");
  for (const QString &name : FTableList) {
    // Tables finished before a stop keep their result rows; those not reached get none.
    if (Stopped())
      break;
    DoMessage(
        GetLocStr(QStringLiteral("sTruncatingTable"), QStringLiteral("Truncating table \"%s\"..."))
            .replace(QStringLiteral("%s"), name),
        smsInfo);
    try {
      Exec(QStringLiteral("TRUNCATE TABLE %1;").arg(QuoteName(name)));
    } catch (const Exception &e) {
      DoMessage(Failed() + QStringLiteral(": ") + e.Message(), smsError);
      SetSuccess(false);
      // TRUNCATE returns no rows, so the row is made here in the shape the other operations get
      // from the server. The loop then goes on with the next table.
      AddResultRow(name, op, QStringLiteral("Error"), e.Message());
      continue;
    }
    DoMessage(Succeeded(), smsSuccess);
    AddResultRow(name, op, QStringLiteral("Status"), Succeeded());
  }
}

void TMyBackupService::SetPath(const QString &value) {
  FPath = value;
  // "C:\dump" is kept as "C:/dump", so Path() may return something other than what was set.
  FPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString TMyBackupService::GetStartMessage() {
  return Loc("sBackupStarted", "Backup process started");
}
QString TMyBackupService::GetEndMessage() {
  return Loc("sBackupFinished", "Backup process finished");
}

void TMyBackupService::DoExecute() {
  if (!Database() || FTableList.isEmpty() || FPath.isEmpty())
    return;
  RequireSupport(SupportedFeatures() && SupportedFeatures()->IsBackupRestoreSupported());
  RunResultStatement(
      [this](const QStringList &names) {
        // The path goes in as a quoted and escaped literal, and in the same arg() call as the
        // names, so a "%2" in a table name stays as it is.
        return QStringLiteral("BACKUP TABLE %1 TO %2;")
            .arg(GetQuotedTableList(names, GetServerVersion()), QuoteText(FPath));
      },
      Loc("sBackupInProgress", "Backup in progress..."), true, true, false);
}

void TMyRestoreService::SetPath(const QString &value) {
  FPath = value;
  FPath.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString TMyRestoreService::GetStartMessage() {
  return Loc("sRestoringStarted", "Restoring started");
}
QString TMyRestoreService::GetEndMessage() {
  return Loc("sRestoringFinished", "Restoring finished");
}

void TMyRestoreService::SetManagerDatabase(TManagerDatabase *database) {
  // A database that does not exist yet cannot be connected to, so the step that connects and reads
  // table names is passed over. SetNewDatabase must therefore be called before this method.
  if (FNewDatabase)
    TMyResultService::SetManagerDatabase(database);
  else
    TMyTableService::SetManagerDatabase(database);
}

// The order matters: the database is created first, and only then does the inherited step at the
// end connect to it.
void TMyRestoreService::DoBeforeExecute() {
  TMyDatabase *db = Database();
  if (db && FNewDatabase) {
    DoMessage(Loc("sCreatingDatabase", "Creating database..."), smsInfo);
    // On a session of the server without a database: the one to restore
    // into does not exist yet.
    TMyDatabase server;
    server.AssignProperties(db);
    // The copied properties name the database still to be made, and connecting with that name
    // would fail.
    server.SetName(QString());
    server.SetLoginPrompt(false);
    if (!server.Connect())
      throw Exception(Loc("sCouldNotPrepare", "Could not prepare the service!"));
    // Declared after server, so it runs while that object still exists. Errors are swallowed
    // because the guard may run while a failed CREATE DATABASE is unwinding.
    auto disconnect = OnExit([&server] {
      try {
        server.Disconnect();
      } catch (...) {
      }
    });
    // Has no IF NOT EXISTS: a database of that name already there makes this raise, and nothing is
    // restored into it.
    server.ExecQuery(QStringLiteral("CREATE DATABASE %1").arg(QuoteMySqlIdentifier(db->Name())));
    DoMessage(Succeeded(), smsSuccess);
  }
  TMyResultService::DoBeforeExecute();
}

void TMyRestoreService::DoExecute() {
  if (!Database() || FTableList.isEmpty() || FPath.isEmpty())
    return;
  RequireSupport(SupportedFeatures() && SupportedFeatures()->IsBackupRestoreSupported());
  // Runs without a lock as one statement for the whole list, so it needs no table names from the
  // collection, which a new database has not loaded.
  RunResultStatement(
      [this](const QStringList &names) {
        return QStringLiteral("RESTORE TABLE %1 FROM %2;")
            .arg(GetQuotedTableList(names, GetServerVersion()), QuoteText(FPath));
      },
      Loc("sRestoringInProgress", "Restoring in progress..."), false, false, false);
}

QString TMySetTableEngineService::GetStartMessage() {
  return Loc("sChangingEngineStarted", "Changing table engine started");
}
QString TMySetTableEngineService::GetEndMessage() {
  return Loc("sChangingEngineFinished", "Changing table engine finished");
}

void TMySetTableEngineService::DoExecute() {
  SetSuccess(true);
  // The engine name goes into the statement unquoted; it comes from the chosen enum value, not
  // from typed text.
  const QString engine = TMyStorageEngine::GetTableTypeAsString(FTableEngine);
  const QString op =
      GetLocStr(QStringLiteral("sChangingEngineTo"), QStringLiteral("Changing table engine to %s"))
          .replace(QStringLiteral("%s"), engine);
  for (const QString &name : FTableList) {
    if (Stopped())
      break;
    // Sent with smsServerInfo, the status GetInfoStatus gives for this service. One such message
    // per table matches GetMessageCount, which is the number of tables.
    DoMessage(GetLocStr(QStringLiteral("sChangingEngineFor"),
                        QStringLiteral("Changing table engine for %s..."))
                  .replace(QStringLiteral("%s"), name),
              smsServerInfo);
    try {
      Exec(QStringLiteral("ALTER TABLE %1 ENGINE=%2").arg(QuoteMySqlIdentifier(name), engine));
    } catch (const Exception &e) {
      DoMessage(Failed() + QStringLiteral(": ") + e.Message(), smsError);
      // A table that cannot be changed fails the run but does not end it; the ones changed before
      // it keep their new engine.
      SetSuccess(false);
      AddResultRow(name, op, QStringLiteral("Error"), e.Message());
      continue;
    }
    DoMessage(Succeeded(), smsSuccess);
    AddResultRow(name, op, QStringLiteral("Status"), Succeeded());
  }
}
