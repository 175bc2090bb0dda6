#pragma once

// Empties a table on a session of its own: "TRUNCATE TABLE", and "DELETE
// FROM" when the TRUNCATE was interrupted (killed while it waited for a
// metadata lock). The window that starts it owns it and reads its result
// once it finished.

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <memory>

class TMyDatabase;

class TTruncateThread : public QThread {
  Q_OBJECT
public:
  // Copies the database's registration (for a session of its own); the
  // thread starts at once.
  TTruncateThread(const QString &tableName, TMyDatabase *database, QObject *parent = nullptr);
  ~TTruncateThread() override;

  QString TableName() const { return FTableName; }
  // Empty on success; set once the thread finished.
  QString Error() const { return FError; }
  // The server connection of the running statement, 0 while none runs.
  unsigned long GetQueryId() const { return FQueryId.load(); }
  // Signalled when the first statement raised.
  bool WaitEvent(int milliseconds);
  bool EventSignalled() const;
  // The window stops waiting for a worker that did not answer: true when
  // the first statement had not raised yet, and then the worker runs
  // nothing more (no DELETE FROM once its session is killed or lost).
  bool GiveUp();
  // The statement texts, for the tests of the quoting.
  static QString TruncateSql(const QString &quotedName);
  static QString DeleteSql(const QString &quotedName);

protected:
  void run() override;

private:
  // Returns whether the window gave up meanwhile.
  bool SignalEvent();

  std::unique_ptr<TMyDatabase> FDatabase;
  QString FTableName;
  QString FError;
  std::atomic<unsigned long> FQueryId{0};
  mutable QMutex FEventLock;
  QWaitCondition FEventSignal;
  bool FEvent = false;
  bool FGivenUp = false;
};
