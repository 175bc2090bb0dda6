/*
 * Sends SQL to the server through a transaction component's query object, cuts scripts into
 * statements and reports statements to monitors. ExecSql and ExecSqlParams need a connected
 * component; they run the text on FQuery and let CheckStatement raise the server's error or note
 * the change and commit under auto-commit. BatchExecSql cuts a script with TBatchReader, on a
 * second thread when it is long or streamed, and passes the executable statements to ExecSql on
 * the calling thread. TZBatchSql connects its transaction and starts such a script. TZMonitorList
 * masks passwords and calls its monitors while holding one lock.
 */
#include "dataaccess/components/ZTransact.h"

#include "foundation/core/EncoderStream.h"
#include "foundation/core/SecretMask.h"
#include "platform/rtl/DateUtils.h"

#include <QRegularExpression>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

namespace {

// Characters of a script stream read at a time (about a megabyte).
constexpr int kBatchStreamBlock = 1 << 20;
// A script this long (or one in a stream) is cut on a thread of its own.
constexpr int kBatchReadAheadSize = 1 << 16;

// One statement of a script as the scanner cut it, with its place.
struct TBatchStatement {
  QString Sql;
  // Filled for executable statements; otherwise it stays empty.
  QString ExtraData;
  int Pos = 0;
  int Len = 0;
  int Line = 0;
  bool Executable = false; // neither blank nor a client command
  bool End = false;        // the script is done (Len is 0)
};

// Cuts a script into statements: the text, then the stream it goes on in.
// The scanner reads the stream a block at a time as it gets there, so no
// statement is ever cut or run in pieces, and what was read is dropped: a
// script of any size is held a statement and a block at a time.
class TBatchReader {
public:
  // Takes ownership of the scanner but only borrows the stream, which must outlive the reader.
  TBatchReader(TZSqlScanner *Scanner, const QString &Sql, TStream *Stream,
               TCharsetType StreamEncoding)
      : FScanner(Scanner), FStream(Stream) {
    FScanner->SetShowEol(true);
    FScanner->SetBuffer(Sql);
    if (Stream)
      FScanner->OnAppend = [Stream, StreamEncoding](QString &Text, int) {
        // At the end of the stream nothing is appended, so the returned length equals the old one
        // and the scanner can tell that no text is left.
        if (Stream->Position() < Stream->Size())
          Text += ReadStreamText(StreamEncoding, Stream, kBatchStreamBlock, true);
        return int(Text.size());
      };
  }

  TBatchStatement Next() {
    // Drops the text already scanned once the position is more than 1,048,576 characters into the
    // buffer. The position counts from 1, hence the - 1: at position 1,048,600 the new buffer
    // starts with the character at index 1,048,599. The line is saved first and set again, so line
    // numbers go on counting through the whole script.
    if (FStream && FScanner->BufferPos() > kBatchStreamBlock) {
      const int line = FScanner->BufferLine();
      FScanner->SetBuffer(FScanner->Buffer().mid(FScanner->BufferPos() - 1));
      FScanner->SetBufferLine(line);
    }
    TBatchStatement s;
    s.Sql = FScanner->ExtractStatement(s.Pos, s.Len, s.Line);
    s.End = s.Len == 0;
    const QString trimmed = s.Sql.trimmed();
    // Trimming serves these tests alone; Sql goes out as it was cut, so it still matches Pos and
    // Len.
    s.Executable = !s.End && !trimmed.isEmpty() && !FScanner->IsNonexecutableStatement(trimmed);
    if (s.Executable)
      s.ExtraData = FScanner->StatementExtraData();
    return s;
  }

private:
  std::unique_ptr<TZSqlScanner> FScanner;
  TStream *FStream;
};

// Cuts the next statements on a thread of its own while the server runs the
// current one. A few statements (some megabytes) are kept ready; an error
// of the reader comes out where its statement would have.
class TBatchReadAhead {
public:
  // Starts cutting at once. From here on the reader, with its scanner and stream, belongs to the
  // thread, and nobody else may use it until this object is destroyed.
  explicit TBatchReadAhead(TBatchReader &Reader) : FReader(Reader), FThread([this] { Run(); }) {}
  // The join is required, since destroying a std::thread that still runs ends the program. A
  // thread busy cutting finishes that statement, then sees FStop and drops it.
  ~TBatchReadAhead() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FStop = true;
    }
    FChanged.notify_all();
    FThread.join();
  }
  TBatchReadAhead(const TBatchReadAhead &) = delete;
  TBatchReadAhead &operator=(const TBatchReadAhead &) = delete;

  // Hands out statements in script order and blocks until one is ready. It must not be called
  // again after the End statement: the thread has finished by then and nothing would wake the
  // wait.
  TBatchStatement Next() {
    std::unique_lock<std::mutex> lock(FLock);
    FChanged.wait(lock, [this] { return !FQueue.empty() || FError; });
    // The error counts only when the queue is empty, so the statements cut before it are still
    // delivered and run.
    if (FQueue.empty())
      std::rethrow_exception(FError);
    TBatchStatement s = std::move(FQueue.front());
    FQueue.pop_front();
    FQueued -= s.Sql.size();
    // Unlocked before notifying, so the woken thread doesn't run straight into a held lock.
    lock.unlock();
    FChanged.notify_all();
    return s;
  }

private:
  static constexpr size_t MaxStatements = 2;
  static constexpr qsizetype MaxCharacters = 2 * kBatchStreamBlock;

  void Run() {
    for (;;) {
      TBatchStatement s;
      try {
        s = FReader.Next();
      } catch (...) {
        std::lock_guard<std::mutex> lock(FLock);
        // Exceptions can't leave a std::thread without ending the program, so this one is stored
        // and thrown again by Next on the caller's thread.
        FError = std::current_exception();
        FChanged.notify_all();
        return;
      }
      // Read before the move below, after which s must not be relied on.
      const bool end = s.End;
      std::unique_lock<std::mutex> lock(FLock);
      // The limits are tested before the statement is added, so one of any length gets in. With a
      // statement of 3,000,000 characters queued, the next one waits although the count is 1,
      // because 3,000,000 is above 2,097,152; two short ones fill the queue by count. The waiting
      // statement is held in addition to those queued.
      FChanged.wait(lock, [this] {
        return FStop || FQueue.empty() ||
               (FQueue.size() < MaxStatements && FQueued < MaxCharacters);
      });
      if (FStop)
        return;
      FQueued += s.Sql.size();
      FQueue.push_back(std::move(s));
      lock.unlock();
      FChanged.notify_all();
      if (end)
        return;
    }
  }

  TBatchReader &FReader;
  std::mutex FLock;
  std::condition_variable FChanged;
  std::deque<TBatchStatement> FQueue;
  qsizetype FQueued = 0; // characters in FQueue
  std::exception_ptr FError;
  bool FStop = false;
  std::thread FThread; // last: starts once the rest is set up
};

} // namespace

// ---- TZTransact -----------------------------------------------------------------

TZTransact::TZTransact(QObject *AOwner) : TComponent(AOwner) {}

// Errors are swallowed because an exception leaving a destructor ends the program.
TZTransact::~TZTransact() {
  try {
    Disconnect();
  } catch (...) {
  }
  if (FDatabase) {
    try {
      FDatabase->RemoveTransaction(this);
    } catch (...) {
    }
  }
  FQuery.reset();
  FHandle.reset();
}

void TZTransact::SetConnected(bool Value) {
  if (Value != FConnected) {
    if (Value)
      Connect();
    else
      Disconnect();
  }
}

void TZTransact::SetDatabase(TZDatabase *Value) {
  if (Value == FDatabase)
    return;
  // The guard does its work on every way out, also when Disconnect throws, so the pointer, the
  // free notifications and the connection of both handles change together.
  struct Finally {
    TZTransact *self;
    TZDatabase *value;
    ~Finally() {
      if (self->FDatabase)
        self->RemoveFreeNotification(self->FDatabase);
      self->FDatabase = value;
      if (value)
        self->FreeNotification(value);
      TDirConnect *connect = value ? value->Handle() : nullptr;
      if (self->FHandle)
        self->FHandle->SetConnect(connect);
      if (self->FQuery)
        self->FQuery->SetConnect(connect);
    }
  } finally{this, Value};
  // FDatabase still names the old database here, so the disconnect and its event handlers work
  // with the connection being left.
  Disconnect();
  if (FDatabase)
    FDatabase->RemoveTransaction(this);
  if (Value)
    Value->AddTransaction(this);
}

bool TZTransact::TransactSafe() const {
  return FHandle ? FHandle->TransactSafe() : true;
}

void TZTransact::SetTransactSafe(bool Value) {
  if (!FHandle || FHandle->TransactSafe() == Value)
    return;
  if (FConnected) {
    // Order matters in both branches: a transaction is ended while the flag is still on, and
    // started only after the flag has been set.
    if (!Value)
      FHandle->EndTransaction();
    else {
      FHandle->SetTransactSafe(true);
      FHandle->StartTransaction();
    }
  }
  FHandle->SetTransactSafe(Value);
}

// The caller owns the result; BatchExecSql gives it to a TBatchReader, which deletes it.
TZSqlScanner *TZTransact::CreateScanner() {
  return CreateScannerByType(FDatabaseType);
}

// Opens the database connection first and the transaction handle second. Without a handle it
// returns silently and the component stays disconnected; a missing database or a failed open
// raises an error.
void TZTransact::Connect() {
  if (FConnected)
    return;
  FHasUncommittedChanges = false;
  if (!FHandle)
    return;
  TZBusyCursor cursor(FOptions & toHourGlass);
  if (!FDatabase)
    DatabaseError(QStringLiteral("Database component not defined"));
  if (OnBeforeConnect)
    OnBeforeConnect(this);
  FDatabase->Connect();
  if (!FDatabase->Connected())
    DatabaseError(QStringLiteral("Server connection error"));
  if (!FHandle->Active()) {
    FHandle->Open();
    if (FHandle->Status() != csOk)
      RaiseDatabaseError(FHandle->Error(), FHandle->ErrorCode());
  }
  FConnected = FHandle->Active();
  if (OnAfterConnect)
    OnAfterConnect(this);
}

void TZTransact::Disconnect() {
  if (!FConnected)
    return;
  {
    // The inner block ends the busy cursor before OnAfterDisconnect runs, so a handler that shows
    // a window isn't left with it. Commit and Rollback do the same.
    TZBusyCursor cursor(FOptions & toHourGlass);
    if (OnBeforeDisconnect)
      OnBeforeDisconnect(this);
    // Cleared before anything is closed: if closing fails, the component already counts as
    // disconnected and a second Disconnect returns at once.
    FConnected = false;
    if (FQuery && FQuery->Active())
      FQuery->Close();
    FHandle->Close();
    if (FHandle->Status() != csOk)
      RaiseDatabaseError(FHandle->Error(), FHandle->ErrorCode());
    FHasUncommittedChanges = false;
  }
  if (OnAfterDisconnect)
    OnAfterDisconnect(this);
}

void TZTransact::RaiseQueryError() {
  // The server's answer may quote the statement; its passwords stay hidden.
  QString text = MaskSecretValues(FQuery->Error(), FindSecrets(FQuery->Sql()));
  // Brings all line ends to CRLF in two steps. Replacing LF alone would turn an existing CR LF
  // into CR CR LF.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
  // Text and code are both taken before Recovery, which a descendant may override and which may
  // change the state of the query.
  const int code = FQuery->ErrorCode();
  Recovery(false);
  RaiseDatabaseError(text, code);
}

void TZTransact::CheckStatement() {
  if (FQuery->Status() != qsCommandOk)
    RaiseQueryError();
  if (OnDataChange) {
    QString buffer = FQuery->Sql(), word;
    int p = 0;
    // Finds the first word by skipping blanks: for "  insert into t" p stops at 2 and q at 8,
    // which gives INSERT. Other first words don't raise OnDataChange.
    while (p < buffer.size() && QStringLiteral(" \t\n\r").contains(buffer[p]))
      ++p;
    int q = p;
    while (q < buffer.size() && !QStringLiteral(" \t\n\r").contains(buffer[q]))
      ++q;
    word = buffer.mid(p, q - p).toUpper();
    if (word == u"UPDATE" || word == u"INSERT" || word == u"DELETE")
      OnDataChange(this);
  }
  // Set after any successful statement, not just a data change. It must come before Commit, which
  // clears it; if that commit fails, the flag stays set.
  FHasUncommittedChanges = true;
  if (FAutoCommit)
    Commit();
}

qint64 TZTransact::ExecSql(const QString &Sql, const QString &ExtraData) {
  if (!FConnected)
    DatabaseError(QStringLiteral("Not connected yet"));
  // Empties the query's text on return and on error alike. It runs after CheckStatement, which
  // still needs the text for the first word and for masking passwords.
  struct Clear {
    TDirQuery *q;
    ~Clear() {
      q->SetSql(QString());
      q->SetStatementExtraData(QString());
    }
  } clear{FQuery.get()};
  TZBusyCursor cursor(FOptions & toHourGlass);
  FQuery->SetSql(Sql);
  FQuery->SetStatementExtraData(ExtraData);
  const qint64 result = FQuery->Execute();
  CheckStatement();
  return result;
}

qint64 TZTransact::ExecSqlParams(const QString &Sql, const TVarRecArray &Params, int ParamCount) {
  if (!FConnected)
    DatabaseError(QStringLiteral("Not connected yet"));
  TZBusyCursor cursor(FOptions & toHourGlass);
  FQuery->SetSql(Sql);
  const qint64 result = FQuery->ExecuteParams(Params, ParamCount);
  CheckStatement();
  return result;
}

// Returns the first field of an expression's result: "NOW()" runs as "SELECT NOW()", while
// AddSelect false sends the text as it is. It expects rows, so it can't use CheckStatement, which
// accepts only qsCommandOk.
QString TZTransact::ExecFunc(const QString &Func, bool AddSelect) {
  if (!FConnected)
    DatabaseError(QStringLiteral("Not connected yet"));
  TZBusyCursor cursor(FOptions & toHourGlass);
  FQuery->SetSql(AddSelect ? QStringLiteral("SELECT ") + Func : Func);
  FQuery->Open();
  if (FQuery->Status() != qsTuplesOk) {
    FQuery->Close();
    RaiseQueryError();
  }
  // The value is taken before Close and before the commit that may follow.
  const QString result = FQuery->Field(0);
  FQuery->Close();
  if (FAutoCommit)
    Commit();
  return result;
}

void TZTransact::StartTransaction() {
  if (!FConnected)
    DatabaseError(QStringLiteral("Not connected yet"));
  TZBusyCursor cursor(FOptions & toHourGlass);
  FHandle->StartTransaction();
  if (FHandle->Status() != csOk)
    RaiseDatabaseError(FHandle->Error(), FHandle->ErrorCode());
}

void TZTransact::Commit() {
  if (!FConnected)
    DatabaseError(QStringLiteral("Not connected yet"));
  {
    TZBusyCursor cursor(FOptions & toHourGlass);
    FHandle->Commit();
    if (FHandle->Status() != csOk)
      RaiseDatabaseError(FHandle->Error(), FHandle->ErrorCode());
  }
  if (OnCommit)
    OnCommit(this);
  // Cleared last, so an OnCommit handler still sees uncommitted changes, and a failed commit,
  // which raises above, leaves the flag alone.
  FHasUncommittedChanges = false;
}

void TZTransact::Rollback() {
  if (!FConnected)
    DatabaseError(QStringLiteral("Not connected yet"));
  {
    TZBusyCursor cursor(FOptions & toHourGlass);
    FHandle->Rollback();
    if (FHandle->Status() != csOk)
      RaiseDatabaseError(FHandle->Error(), FHandle->ErrorCode());
  }
  if (OnRollback)
    OnRollback(this);
  FHasUncommittedChanges = false;
}

void TZTransact::DoApplyUpdates() {
  if (OnApplyUpdates)
    OnApplyUpdates(this);
}

void TZTransact::Loaded() {
  TComponent::Loaded();
  if (FDatabase)
    FDatabase->OpenActiveDatasets();
}

void TZTransact::Notification(QObject *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && FDatabase && AComponent == FDatabase) {
    // The database is going away, so the transaction closes while the pointer is still set, and
    // then it and both handles let go of the connection. An error here must not stop the removal.
    try {
      Disconnect();
    } catch (...) {
    }
    FDatabase = nullptr;
    if (FHandle)
      FHandle->SetConnect(nullptr);
    if (FQuery)
      FQuery->SetConnect(nullptr);
  }
}

// Returns the result of the last statement that ran, not a sum: results of 3 and then 5 give 5,
// and a script without executable statements gives 0.
qint64 TZTransact::BatchExecSql(const QString &Sql, TStream *Stream, TCharsetType StreamEncoding) {
  FBatchCurPos = 0;
  FBatchCurLen = 0;
  FBatchCurrentLine = 1;
  qint64 result = 0;
  // Declared before the read-ahead so that it is destroyed after it: the thread is joined before
  // the reader it uses goes away, also when an error leaves this method.
  TBatchReader reader(CreateScanner(), Sql, Stream, StreamEncoding);
  std::optional<TBatchReadAhead> ahead;
  if (Stream || Sql.size() >= kBatchReadAheadSize)
    ahead.emplace(reader);
  for (;;) {
    TBatchStatement s = ahead ? ahead->Next() : reader.Next();
    // Set before the statement runs, so event handlers can tell where in the script it stands. At
    // the end of the script the length becomes 0.
    FBatchCurPos = s.Pos;
    FBatchCurLen = s.Len;
    FBatchCurrentLine = s.Line;
    if (s.End)
      break;
    if (!s.Executable)
      continue;
    try {
      QString &statement = s.Sql;
      // A byte order mark at the start would reach the server as part of the statement. The stored
      // position and length still count it.
      if (statement.startsWith(QChar(0xFEFF)))
        statement.remove(0, 1);
      // The handler gets the statement by reference; what it leaves there is what runs.
      if (OnBeforeBatchExec)
        OnBeforeBatchExec(this, statement);
      FQuery->SetStatementExtraData(s.ExtraData);
      result = ExecSql(statement, s.ExtraData);
      if (OnAfterBatchExec)
        OnAfterBatchExec(this, result);
    } catch (const EDatabaseError &e) {
      // Without a handler the first database error ends the script. Errors in cutting the script
      // arise outside this try and never reach OnBatchError.
      if (!OnBatchError)
        throw;
      // Stopping is the default: the script goes on with the next statement only if the handler
      // sets this to false.
      bool stop = true;
      OnBatchError(this, e, stop);
      if (stop)
        throw;
    }
  }
  return result;
}

// ---- TZMonitor --------------------------------------------------------------------

TZMonitor::TZMonitor(QObject *AOwner) : TComponent(AOwner) {}

TZMonitor::~TZMonitor() {
  // The transaction must forget the monitor before its memory is released.
  if (FTransact)
    FTransact->DeleteMonitor(this);
}

void TZMonitor::SetTransaction(TZTransact *Value) {
  if (Value == FTransact)
    return;
  if (FTransact) {
    FTransact->DeleteMonitor(this);
    RemoveFreeNotification(FTransact);
  }
  FTransact = Value;
  if (FTransact) {
    FTransact->AddMonitor(this);
    // Asks to be told when the transaction is destroyed, so that Notification can clear the
    // pointer.
    FreeNotification(FTransact);
  }
}

void TZMonitor::Notification(QObject *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FTransact && FTransact) {
    FTransact->DeleteMonitor(this);
    FTransact = nullptr;
  }
}

// ---- TZMonitorList ----------------------------------------------------------------

int TZMonitorList::Count() const {
  QMutexLocker lock(&FLock);
  return FList.size();
}

// An index out of range gives nullptr. The lock covers the lookup alone, not later use of the
// monitor.
TZMonitor *TZMonitorList::GetMonitor(int Index) const {
  QMutexLocker lock(&FLock);
  return FList.value(Index);
}

void TZMonitorList::AddMonitor(TZMonitor *Value) {
  QMutexLocker lock(&FLock);
  // Duplicates aren't checked: a monitor added twice is called twice, and DeleteMonitor takes out
  // one entry per call.
  FList.append(Value);
}

void TZMonitorList::DeleteMonitor(TZMonitor *Value) {
  QMutexLocker lock(&FLock);
  FList.removeOne(Value);
}

void TZMonitorList::InvokeEvent(const QString &Sql, const QString &AResult,
                                const QString &IdentInfo, bool AStarted, int ExecTime,
                                int FetchTime) {
  // Held while the handlers run. Being recursive, it lets a handler change the list on its own
  // thread, while other threads wait.
  QMutexLocker lock(&FLock);
  // Without monitors the cost of masking is avoided.
  if (FList.isEmpty())
    return;
  const double eventTime = Now();
  // A monitor shows statements to people and logs them: no password in clear,
  // neither in the statement nor in the server's answer that quotes it.
  const QString sql = MaskSecrets(Sql);
  const QString result = AStarted
                             ? QString()
                             : (AResult.isEmpty() ? QStringLiteral("OK.")
                                                  : MaskSecretValues(AResult, FindSecrets(Sql)));
  const int count = FList.size();
  // The first bound leaves out monitors that a handler adds during this round; the second keeps
  // the index valid when a handler removes some.
  for (int i = 0; i < count && i < FList.size(); ++i) {
    try {
      TZMonitor *monitor = FList[i];
      if (!monitor || !monitor->OnMonitorEvent)
        continue;
      // Only starts are counted, before the handler runs, so the start and finish events of a
      // statement show the same number when no other starts in between.
      if (AStarted)
        monitor->FSttmNum++;
      monitor->OnMonitorEvent(sql, result, IdentInfo, AStarted, eventTime, ExecTime, FetchTime);
    } catch (...) {
    }
  }
}

// Reports a statement that is already over as a start and a finish in a row, with -1 for both
// times. Blank statements are left out.
void TZMonitorList::InvokeEvent(const QString &Sql, const QString &AResult,
                                const QString &IdentInfo) {
  if (Sql.trimmed().isEmpty())
    return;
  InvokeEvent(Sql, QString(), IdentInfo, true, -1, -1);
  InvokeEvent(Sql, AResult, IdentInfo, false, -1, -1);
}

void TZMonitorList::InvokeEventOld(const QString &Sql, const QString &Result, bool) {
  InvokeEvent(Sql, Result, QString());
}

// ---- TZBatchSql -------------------------------------------------------------------

TZBatchSql::TZBatchSql(QObject *AOwner) : TComponent(AOwner), FSql(new TStringList(this)) {}

TZBatchSql::~TZBatchSql() = default;

void TZBatchSql::SetSql(TStrings *Value) {
  // Fills the existing list instead of replacing it, so a pointer obtained from Sql() stays valid.
  FSql->Assign(Value);
}

void TZBatchSql::ExecSql() {
  if (!FTransact)
    DatabaseError(QStringLiteral("Transaction component not defined"));
  if (OnBeforeExecute)
    OnBeforeExecute(this);
  // Needed because TZTransact::ExecSql raises an error when not connected; it changes nothing if
  // the connection is already up.
  FTransact->SetConnected(true);
  // The list's text runs first and the stream continues it. If the script fails, the old row count
  // stays and OnAfterExecute isn't called.
  FAffectedRows = FTransact->BatchExecSql(FSql->Text(), FSqlStream, FSqlStreamEncoding);
  if (OnAfterExecute)
    OnAfterExecute(this);
}

void TZBatchSql::Notification(QObject *AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FTransact)
    FTransact = nullptr;
}
