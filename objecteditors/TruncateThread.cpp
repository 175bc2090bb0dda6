/*
 * Runs a TRUNCATE on a worker thread with its own database object, and falls back to DELETE FROM
 * when the server reports an interruption. SignalEvent and GiveUp set their flags under one lock,
 * so whichever comes first decides whether the DELETE may run.
 */
#include "objecteditors/TruncateThread.h"

#include "foundation/core/SafeThread.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySqlMetaSession.h"
#include "sqllang/SqlTextRoutines.h"

namespace {

constexpr int ErQueryInterrupted = 1317;

} // namespace

TTruncateThread::TTruncateThread(const QString &tableName, TMyDatabase *database, QObject *parent)
    : QThread(parent), FDatabase(std::make_unique<TMyDatabase>()), FTableName(tableName) {
  FDatabase->AssignProperties(database);
  FDatabase->SetDBConnectionType(database->DBConnectionType());
  FDatabase->SetLoginPrompt(false);
  // A session that is killed or lost stays lost: a reconnect would run the
  // rest of the work on a new session after the window gave up.
  FDatabase->SetPerformanceOptions(FDatabase->PerformanceOptions() & ~TMyDatabase::mpoReconnect);
  // Must come before start, from the thread that created the object: Qt lets an object be pushed
  // to another thread but not pulled from it.
  FDatabase->moveToThread(this);
  start();
}

TTruncateThread::~TTruncateThread() {
  TSafeThread::WaitServingCalls(this);
}

QString TTruncateThread::TruncateSql(const QString &quotedName) {
  return QStringLiteral("TRUNCATE TABLE %1;").arg(quotedName);
}

QString TTruncateThread::DeleteSql(const QString &quotedName) {
  return QStringLiteral("DELETE FROM %1;").arg(quotedName);
}

bool TTruncateThread::SignalEvent() {
  QMutexLocker lock(&FEventLock);
  FEvent = true;
  FEventSignal.wakeAll();
  return FGivenUp;
}

bool TTruncateThread::GiveUp() {
  QMutexLocker lock(&FEventLock);
  if (FEvent)
    return false;
  FGivenUp = true;
  return true;
}

bool TTruncateThread::WaitEvent(int milliseconds) {
  QMutexLocker lock(&FEventLock);
  // The flag is tested first, so a signal sent before the call is not missed.
  if (!FEvent)
    FEventSignal.wait(&FEventLock, QDeadlineTimer(milliseconds));
  return FEvent;
}

bool TTruncateThread::EventSignalled() const {
  QMutexLocker lock(&FEventLock);
  return FEvent;
}

void TTruncateThread::run() {
  try {
    FDatabase->Connect();
    const QString name = QuoteMySqlIdentifierIfNeeded(FTableName, FDatabase->UseQuotes());
    FQueryId = FDatabase->ThreadId();
    try {
      FDatabase->ExecQuery(TruncateSql(name));
    } catch (const Exception &e) {
      // Signals on each error, not just an interruption, so a waiting window wakes up.
      const bool givenUp = SignalEvent();
      if (MyServerErrorCode(e) != ErQueryInterrupted || givenUp)
        throw;
      FDatabase->ExecQuery(DeleteSql(name));
    }
  } catch (const Exception &e) {
    FError = e.Message();
  } catch (const std::exception &e) {
    FError = QString::fromLocal8Bit(e.what());
  }
  // Reset before disconnecting, so the window does not read the id of a closed connection.
  FQueryId = 0;
  try {
    FDatabase->Disconnect();
  } catch (...) {
  }
  // Destroyed here, in the thread it was moved to.
  FDatabase.reset();
}
