/*
 * Splits a script into statements, runs them and shows them as a tree, each on its own thread, and
 * watches the script file for outside changes. The parser fills the shared statement list while
 * the batch and fill threads already read it; both poll until the entry they need is there or the
 * owner calls the list complete. Parser and batch post their notices and go on, whereas the fill
 * thread blocks until the GUI thread has handled each one. Parser and fill threads outlive a pass
 * and sleep on a restart event, and a cancel shows only at the points where a thread tests for it.
 */
#include "sqlwindows/BaseSQLScriptThreads.h"

#include "appcore/BaseServer.h"
#include "appcore/ObjectTypeImages.h"
#include "frames/controls/ProgressBalancer.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/Streams.h"
#include "sqlwindows/BaseSQLScriptRules.h"
#include "sqlwindows/ScriptTreeModel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPersistentModelIndex>

#include <algorithm>

namespace {

// Copies the characters as raw two-byte units without a byte order mark, so a text of 5 characters
// gives 10 bytes. The position goes back to 0 because the reader starts where the writing left
// off.
std::unique_ptr<TMemoryStream> Utf16Stream(const QString &text) {
  auto stream = std::make_unique<TMemoryStream>();
  if (!text.isEmpty())
    stream->WriteBuffer(text.constData(), qint64(text.size()) * qint64(sizeof(QChar)));
  stream->SetPosition(0);
  return stream;
}

// postEvent takes over the event, and the event owns the data, so the sender must not touch either
// afterwards. Without a receiver the data is simply destroyed here.
void PostTo(QObject *receiver, int code, std::unique_ptr<TScriptThreadData> data) {
  if (receiver)
    QCoreApplication::postEvent(receiver, new TScriptThreadEvent(code, std::move(data)));
}

QString ExceptionClass(const std::exception &e) {
  if (dynamic_cast<const Exception *>(&e))
    return QStringLiteral("Exception");
  return QStringLiteral("std::exception");
}

QString ExceptionText(const std::exception &e) {
  if (const auto *ex = dynamic_cast<const Exception *>(&e))
    return ex->Message();
  return QString::fromUtf8(e.what());
}

} // namespace

// ---------------------------------------------------------------------------
// TManualResetEvent

void TManualResetEvent::Set() {
  QMutexLocker lock(&FLock);
  FSignaled = true;
  FChanged.wakeAll();
}

void TManualResetEvent::Reset() {
  QMutexLocker lock(&FLock);
  FSignaled = false;
}

void TManualResetEvent::Wait() {
  QMutexLocker lock(&FLock);
  // The loop tests the flag again after each wake, since a wait can end without a cause and a
  // Reset may come in before this thread gets the lock back.
  while (!FSignaled)
    FChanged.wait(&FLock);
}

bool TManualResetEvent::IsSet() const {
  QMutexLocker lock(&FLock);
  return FSignaled;
}

bool RunOnOwnerThread(QObject *receiver, const std::function<void()> &call,
                      const std::function<bool()> &abandon) {
  // On the receiver's own thread a queued call could not run while this function waits for it, so
  // it is made directly and abandon is not asked.
  if (!receiver || receiver->thread() == QThread::currentThread()) {
    call();
    return true;
  }
  struct State {
    QMutex lock;
    QWaitCondition done;
    bool running = false, finished = false, abandoned = false;
  };
  // Shared with the queued lambda, which may come to run after this function has given up and
  // returned.
  auto state = std::make_shared<State>();
  QMetaObject::invokeMethod(
      receiver,
      [state, call] {
        {
          QMutexLocker lock(&state->lock);
          if (state->abandoned)
            return; // the caller is gone: what the call refers to may be too
          state->running = true;
        }
        // Runs outside the lock. With running set, the caller can no longer give up, so whatever
        // the call captures by reference from the caller's stack stays alive until it returns.
        call();
        QMutexLocker lock(&state->lock);
        state->finished = true;
        state->done.wakeAll();
      },
      Qt::QueuedConnection);
  QMutexLocker lock(&state->lock);
  while (!state->finished) {
    if (!state->running && abandon && abandon()) {
      state->abandoned = true;
      return false;
    }
    // Nothing signals the condition for a cancel, so the wait ends at least every 50 ms to ask
    // abandon again.
    state->done.wait(&state->lock, 50);
  }
  return true;
}

// ---------------------------------------------------------------------------
// TParserThread

TParserThread::TParserThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements,
                             std::unique_ptr<TBaseParser> AParser)
    : FParsedStatements(Statements), FOwnerForm(AOwnerForm), FParser(std::move(AParser)),
      FReceiver(AOwnerForm ? AOwnerForm->ScriptEventReceiver() : nullptr) {}

// The base destructor must not be reached while run still uses the members, so the thread is ended
// and joined here first.
TParserThread::~TParserThread() {
  Stop();
  wait();
}

void TParserThread::SetSourceText(const QString &text) {
  QMutexLocker lock(&FTextLock);
  FNextText = text;
}

void TParserThread::SetNoBackslashEscapes(bool value) {
  QMutexLocker lock(&FTextLock);
  FNextNoBackslashEscapes = value;
}

// The parser's callback adds statements under the same lock, so once the count is raised nothing
// more of the running pass enters the list, and the window may clear it. With pass taken as 3, the
// count is now 4 and the callback stops. A counter needs no resetting, so a new pass cannot wipe
// out a cancel.
void TParserThread::CancelWork() {
  {
    QMutexLocker lock(&FPassLock);
    ++FCancelCount;
  }
  if (FParser)
    FParser->Stop();
}

void TParserThread::RestartWork() {
  FRestartEvent.Set();
}

void TParserThread::Stop() {
  // Set before the wake-up, so that the loop in run finds it when the restart event lets it go.
  FStopped = true;
  CancelWork();
  RestartWork();
}

void TParserThread::Post(int code, std::unique_ptr<TScriptThreadData> data) {
  PostTo(FReceiver, code, std::move(data));
}

void TParserThread::run() {
  while (!FStopped && FParser) {
    int pass;
    {
      // The count is read before the text. A cancel that falls between the two then makes this
      // pass stale; in the other order, the old text would be parsed under the new count and its
      // statements accepted.
      QMutexLocker lock(&FPassLock);
      pass = FCancelCount;
    }
    QString text;
    {
      QMutexLocker lock(&FTextLock);
      text = FNextText;
      FParser->SetNoBackslashEscapes(FNextNoBackslashEscapes);
    }
    Post(snParseBegin);
    FProgressBalancer.reset();
    FSourceSQL = Utf16Stream(text);
    bool first = true, cancelled = false;
    // The callback refers to locals of this pass, which is why it is taken off the parser again
    // after ParseSql.
    FParser->OnStatementParsed = [&](TBaseParser *parser, TBaseStatement *statement, bool &stop) {
      // Under the lock, so that nothing of a cancelled pass reaches the list
      // after the window has cleared it.
      QMutexLocker lock(&FPassLock);
      if (FCancelCount != pass || FStopped) {
        stop = cancelled = true;
        return;
      }
      FParsedStatements->AddStatement(*statement);
      // The total size is asked for and announced with the first statement, so a text that yields
      // no statement sends neither a size nor a position.
      if (first) {
        first = false;
        FProgressBalancer = CreateProgressBalancer2();
        FProgressBalancer->Init(parser->Size());
        if (FNotifyProgress)
          Post(snParseSize, std::make_unique<TThreadCountData>(parser->Size()));
      }
      if (FNotifyProgress && FProgressBalancer->IsNeedNotify(statement->SourceEndPos()))
        Post(snParsePosition, std::make_unique<TParserPositionData>(statement->SourceEndPos()));
    };
    try {
      FParser->ParseSql(FSourceSQL.get(), ctUnicode);
    } catch (const std::exception &) {
      cancelled = true; // an unreadable text leaves the list incomplete
    }
    FParser->OnStatementParsed = nullptr;
    // Only a pass that saw the whole text completes the list; a cancelled
    // one is followed by the pass of the new text.
    if (!cancelled && !FParser->Stopped())
      Post(snParseEnd);
    // A restart that came during the pass has left the event set, and the wait returns at once.
    // Restarts that come together before the Reset merge into one pass; none is lost, because the
    // text is read only after the Reset.
    FRestartEvent.Wait();
    FRestartEvent.Reset();
  }
}

// ---------------------------------------------------------------------------
// TBatchThread

TBatchThread::TBatchThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements,
                           std::unique_ptr<TBaseScript> ABatch,
                           std::unique_ptr<TMetaRepository> ARepository)
    : FRepository(std::move(ARepository)), FExecLog(std::make_unique<TScriptLog>()),
      FOwnerForm(AOwnerForm), FBatch(std::move(ABatch)), FExecStatements(Statements),
      FReceiver(AOwnerForm ? AOwnerForm->ScriptEventReceiver() : nullptr) {
  if (FBatch)
    FBatch->SetRepository(FRepository.get());
}

TBatchThread::~TBatchThread() {
  CancelWork();
  wait();
  // The executor holds the repository and a database of it, so it goes before the sessions are
  // closed.
  FBatch.reset();
  if (FRepository)
    for (int i = 0; i < FRepository->Databases()->Count(); ++i)
      FRepository->Databases()->GetItems(i)->Disconnect();
}

// Repeated calls with the same alias refresh the copy already registered instead of adding
// another. On false the database set earlier stays in use.
bool TBatchThread::SetDatabase(TManagerDatabase *Value) {
  if (!Value || !FRepository)
    return false;
  TManagerDatabase *db = FRepository->Databases()->FindByAlias(Value->Alias(), true);
  if (!db)
    db = FRepository->RegisterDatabase();
  db->AssignProperties(Value);
  db->AssignRegistryProperties(Value);
  // A connected source lends its login; an unconnected one prompts.
  if (db->LoginPrompt())
    db->SetLoginPrompt(!Value->Active());
  FDatabase = db;
  return true;
}

// FCancelled is set before the pause event, so a paused run that wakes in PositionStep sees the
// cancel and stops the executor instead of going on to the next statement.
void TBatchThread::CancelWork() {
  FCancelled = true;
  requestInterruption();
  FPauseEvent.Set();
  if (FBatch)
    FBatch->Stop();
}

// Takes effect when the run next reaches the wait in PositionStep: the statement being executed is
// finished first.
void TBatchThread::PauseWork() {
  FPauseEvent.Reset();
}

void TBatchThread::ResumeWork() {
  FPauseEvent.Set();
}

void TBatchThread::Post(int code, std::unique_ptr<TScriptThreadData> data) {
  PostTo(FReceiver, code, std::move(data));
}

// Gives away the lines gathered since the last hand-over and starts an empty log, so the window
// gets the log in instalments and must append them.
std::unique_ptr<TScriptLog> TBatchThread::HandOverLog() {
  if (!FKeepLog)
    return nullptr;
  auto log = std::move(FExecLog);
  FExecLog = std::make_unique<TScriptLog>();
  return log;
}

QString TBatchThread::StatementSql(const TBaseStatement &statement) const {
  const QString sql = FBatch->GetStatementSql(statement);
  return sql.isEmpty() ? statement.GetSqlStatement() : sql;
}

// Binary search by begin position. With begins 1, 20 and 45, looking for 45 tries index 1, then
// finds index 2. An empty list, a null entry or a position not found falls back to the current
// index.
int TBatchThread::ListIndexOf(const TBaseStatement &statement) const {
  // The list is ordered by position; a run from the editor reports the
  // statement's place in it, not its count within the run.
  int lo = 0, hi = FExecStatements->Count() - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const auto item = FExecStatements->Items(mid);
    if (!item)
      break;
    if (item->SourceBeginPos() == statement.SourceBeginPos())
      return mid;
    if (item->SourceBeginPos() < statement.SourceBeginPos())
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return FStatementIndex;
}

void TBatchThread::PrepareScript(TBaseScript &script) {
  script.SetOptions(FOptions);
  script.SetDatabase(FDatabase);
  script.SetRepository(FRepository.get());
  script.OnBeforeExecStatement = [this](TBaseStatement *statement) {
    // A file run has no statement list, so it counts up from -1: 0, 1, 2 and so on.
    FStatementIndex = FRequest.FromFile ? FStatementIndex + 1 : ListIndexOf(*statement);
  };
  script.OnAfterExecStatement = [this](TBaseStatement *statement, bool success) {
    PositionStep(statement, success);
  };
  script.OnError = [this](TBaseStatement *statement, const TScriptError &error) {
    ErrorStep(statement, error);
  };
  script.OnDatabaseDrop = [this](TMetaDatabase *database) { DropHandOver(database); };
}

// Once there is an executor, snRunBegin opens the run and snRunEnd closes it, also after a cancel
// or an exception caught here. The file and the sessions are released before snRunEnd is posted,
// so the window hears of the end when they are closed.
void TBatchThread::run() {
  if (!FBatch)
    return;
  PrepareScript(*FBatch);
  Post(snRunBegin);
  Post(snRunMessage, std::make_unique<TBatchMessageData>(QStringLiteral("Preparing...")));
  FStatementIndex = -1;
  try {
    if (FRequest.FromFile)
      RunFile();
    else
      RunEditorRange();
  } catch (const std::exception &e) {
    // a file that cannot be opened or read: the window lists it
    Post(snRunError, std::make_unique<TBatchErrorData>(nullptr, FStatementIndex, QString(),
                                                       ExceptionClass(e), ExceptionText(e)));
  }
  FStream.reset();
  // the sessions of this thread end with it
  for (int i = 0; i < FRepository->Databases()->Count(); ++i)
    FRepository->Databases()->GetItems(i)->Disconnect();
  Post(snRunEnd, std::make_unique<TBatchFinishData>(FStatementIndex, HandOverLog()));
}

// Turns the character range of the request into a first list index and a position limit. For a
// selection at 10 of length 5, stop is 15 and stopPos 16: the last selected character, offset 14,
// has position 15 and lies below the limit, while offset 15 has position 16 and does not.
void TBatchThread::RunEditorRange() {
  const qint64 length = FRequest.Text.size();
  qint64 start = 0;
  qint64 stop = length; // characters; statements begin before it
  switch (FRequest.Mode) {
  case emAll:
    break;
  case emSelected:
    start = FRequest.SelStart;
    stop = FRequest.SelStart + FRequest.SelLength;
    break;
  case emUnderCursor:
  case emFromCursor:
    start = FRequest.Caret;
    break;
  }
  // The first statement that ends after the start; the parser may still be
  // on its way there. When the list is complete and none does, there is
  // nothing to run.
  int startIndex = -1;
  for (;;) {
    if (FCancelled)
      return;
    // Asked before the search. If it were asked afterwards, the parser could add the wanted
    // statement and finish in between, and the run would end without executing it.
    const bool complete = FOwnerForm->ParserUpdated();
    startIndex = StatementIndexAtOffset(*FExecStatements, FRequest.Text, start);
    if (startIndex >= 0)
      break;
    if (complete)
      return;
    msleep(100);
  }
  // Positions are 1-based; a statement begins before the range's end when
  // its begin is at most that many characters in.
  qint64 stopPos = stop + 1;
  // The range closes at the end of the one statement found, which also becomes the total for the
  // progress.
  if (FRequest.Mode == emUnderCursor) {
    stop = FExecStatements->Items(startIndex)->SourceEndPos();
    stopPos = stop;
  }
  FProgressBalancer = CreateProgressBalancer2();
  FProgressBalancer->Init(stop);
  Post(snRunSize, std::make_unique<TThreadCountData>(stop));
  Post(snRunMessage, std::make_unique<TBatchMessageData>(QStringLiteral("Executing...")));
  // Holds the executor when it has used up the list. With a count of 40 it waits until the count
  // changes, the parser is done or the run is cancelled.
  FBatch->OnStatementsRangeExceeded = [this](int count) {
    while (!FCancelled && !FOwnerForm->ParserUpdated() && FExecStatements->Count() == count)
      msleep(100);
  };
  FSourceSQL = Utf16Stream(FRequest.Text);
  // Until a statement starts, notices carry the index before the range, 4 for a range that starts
  // at 5.
  FStatementIndex = startIndex - 1;
  if (FCancelled)
    return;
  FBatch->ExecuteRange(FSourceSQL.get(), ctUnicode, *FExecStatements, stopPos, startIndex);
}

// The file stays open for the whole run, and other programs may read but not write it meanwhile.
// If it cannot be opened, the exception ends up in run, which posts it as an error.
void TBatchThread::RunFile() {
  FCodePageSelected = true;
  FStream = std::make_unique<TFileStream>(FRequest.FileName, fmOpenRead | fmShareDenyWrite);
  FFileCharset = FRequest.FileCharset;
  if (FFileCharset == ctUndefined) {
    // The question offers the database's own character set, which its
    // session tells: the session (the run's) is opened here, off the
    // window's thread. A failure is the run's to report with its first
    // statement.
    if (TBaseServer *kind = GetServerKind(); kind && FDatabase) {
      try {
        if (!FDatabase->Active())
          FDatabase->Connect();
        kind->GetDBDefaultCharset(FDatabase);
      } catch (const std::exception &) {
      }
    }
    TCharsetType charset = ctUndefined;
    bool chosen = false;
    // The locals can be captured by reference because this returns only when the call has finished
    // or will be skipped. Given up on a cancel, chosen stays false and nothing is executed.
    RunOnOwnerThread(
        FReceiver,
        [&] { chosen = FOwnerForm->ChooseFileCharset(FStream.get(), FDatabase, charset); },
        [this] { return bool(FCancelled); });
    FCodePageSelected = chosen;
    FFileCharset = charset;
  }
  if (!FCodePageSelected || FCancelled)
    return;
  // The choice of the charset may have read from the stream, and execution has to begin at the
  // first byte.
  FStream->SetPosition(0);
  qint64 size = FStream->Size();
  // Statement positions count characters, and these encodings use two bytes for each unit: 2048
  // bytes make a total of 1024. For other charsets the byte count is taken as it is.
  if (FFileCharset == ctUnicode || FFileCharset == ctUtf16)
    size /= 2;
  FProgressBalancer = CreateProgressBalancer2();
  FProgressBalancer->Init(size);
  Post(snRunSize, std::make_unique<TThreadCountData>(size));
  Post(snRunMessage, std::make_unique<TBatchMessageData>(QStringLiteral("Executing...")));
  FBatch->ExecuteScript(FStream.get(), FFileCharset);
}

// Called after each statement, failed ones included, so the type set also holds kinds that did not
// succeed. Created databases are noted on success only.
void TBatchThread::PositionStep(TBaseStatement *statement, bool success) {
  const QString sql = StatementSql(*statement);
  FExecutedStatementTypes.insert(statement->IntStatementType());
  if (success && FBatch->OnGetStatementType &&
      FBatch->OnGetStatementType(statement) == sskCreateDatabase)
    FCreatedDatabases << FBatch->StatementDatabaseName(*statement);
  if (FKeepLog)
    FExecLog->append({sql, success ? 1 : 0});
  // When the balancer skips a notice, the log lines stay in FExecLog and travel with the next
  // position notice or with snRunEnd. The statement is cloned because the window handles the event
  // later, when the executor may have moved on.
  if (FProgressBalancer && FProgressBalancer->IsNeedNotify(statement->SourceEndPos()))
    Post(snRunPosition,
         std::make_unique<TBatchPositionData>(statement->SourceEndPos(), statement->Clone(),
                                              FStatementIndex, sql, HandOverLog()));
  // The event is set from the start, so this blocks only after PauseWork and until ResumeWork or
  // CancelWork.
  FPauseEvent.Wait();
  // a cancel that came before the executor started its run
  if (FCancelled)
    FBatch->Stop();
}

void TBatchThread::ErrorStep(TBaseStatement *statement, const TScriptError &error) {
  if (FKeepLog)
    FExecLog->append({QLatin1Char('"') + error.Message + QLatin1Char('"'), 2});
  int index = FStatementIndex;
  // An error may come without a statement; it is then reported under the current index with empty
  // SQL.
  if (statement && !FRequest.FromFile)
    index = ListIndexOf(*statement);
  Post(snRunError,
       std::make_unique<TBatchErrorData>(statement ? statement->Clone() : nullptr, index,
                                         statement ? StatementSql(*statement) : QString(),
                                         error.ClassName, error.Message));
  if (FCancelled)
    FBatch->Stop();
}

bool TBatchThread::CreatedAfterItsDrop(const QString &name) const {
  return FCreatedDatabases.contains(name, Qt::CaseInsensitive);
}

void TBatchThread::DropHandOver(TMetaDatabase *database) {
  if (!database)
    return;
  // Forgetting the name keeps the order of events: create, drop, create leaves the name listed,
  // while create, drop leaves none. Names are compared without regard to case.
  if (const auto *db = qobject_cast<TManagerDatabase *>(database))
    FCreatedDatabases.removeIf(
        [&](const QString &name) { return name.compare(db->Name(), Qt::CaseInsensitive) == 0; });
  // The run waits here, so the database object is still there while the window deals with it. If
  // the run is cancelled before the window gets to it, the call is skipped.
  RunOnOwnerThread(
      FReceiver, [&] { FOwnerForm->DatabaseDropped(database); },
      [this] { return bool(FCancelled); });
}

// Does not wait again after kill, so the thread may still be running on return.
void StopBatchThread(TBatchThread &thread, const std::function<void()> &kill) {
  thread.CancelWork();
  if (!thread.wait(100) && kill)
    kill();
}

// The dropped object belongs to the run's own repository, so it is matched by its properties and
// not by its pointer.
TManagerDatabase *FindDroppedRegistration(TMetaRepository *repository, TMetaDatabase *dropped) {
  const auto *db = qobject_cast<TManagerDatabase *>(dropped);
  if (!repository || !db)
    return nullptr;
  return repository->Databases()->FindDatabase(db->Name(), db->Host(), db->Port(),
                                               db->DBConnectionType());
}

// ---------------------------------------------------------------------------
// TFillTreeThread

TFillTreeThread::TFillTreeThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements)
    : FFillStatements(Statements), FOwnerForm(AOwnerForm),
      FReceiver(AOwnerForm ? AOwnerForm->ScriptEventReceiver() : nullptr) {}

TFillTreeThread::~TFillTreeThread() {
  Stop();
  wait();
}

void TFillTreeThread::RestartWork() {
  FRestartEvent.Set();
}

void TFillTreeThread::Stop() {
  FStopped = true;
  FIsWorkCanceled = true;
  FRestartEvent.Set();
}

void TFillTreeThread::ResetRoots() {
  FRootNodes.assign(size_t(qMax(0, GetRootCount())), QPersistentModelIndex());
}

// sendEvent does not take ownership, so the event can live on the stack and is destroyed with its
// data once the window has handled it. The roots are reset on the GUI thread too, where
// AddStatementNode uses them.
bool TFillTreeThread::Send(int code, std::unique_ptr<TScriptThreadData> data) {
  return RunOnOwnerThread(
      FReceiver,
      [&] {
        TScriptThreadEvent event(code, std::move(data));
        QCoreApplication::sendEvent(FReceiver, &event);
        if (code == snFillBegin)
          ResetRoots(); // the window has cleared the tree
      },
      [this] { return bool(FStopped); });
}

void TFillTreeThread::run() {
  if (!FOwnerForm || !FReceiver)
    return;
  while (!FStopped) {
    FIsWorkCanceled = false;
    Send(snFillBegin);
    FStmtIndex = 0;
    FProgressBalancer = CreateProgressBalancer2();
    FProgressBalancer->Init(0);
    while (!FIsWorkCanceled) {
      // Asked before the count: if the list was complete by then, the count is final and reaching
      // it ends the pass. The other way round, statements added in between would be missing from
      // the tree.
      const bool complete = FOwnerForm->ParserUpdated();
      const int count = FFillStatements->Count();
      if (FStmtIndex >= count) {
        if (complete)
          break;
        msleep(1);
        continue;
      }
      // One wait for the window per batch of statements.
      const int first = FStmtIndex;
      // A list of 1200 statements goes over in three batches: 0 to 511, 512 to 1023 and 1024 to
      // 1199.
      const int last = qMin(count, first + BatchSize);
      // The shared pointers keep the statements alive if the window clears the list before the
      // batch is drawn.
      std::vector<std::shared_ptr<TBaseStatement>> batch;
      batch.reserve(size_t(last - first));
      for (int i = first; i < last; ++i)
        batch.push_back(FFillStatements->Items(i));
      const bool handed = RunOnOwnerThread(
          FReceiver,
          [&] {
            TScriptTreeModel *tree = FOwnerForm->ScriptTree();
            if (!tree)
              return;
            // Each node keeps the statement's index in the list: entry 3 of the batch that starts
            // at 512 becomes 515. A null entry is skipped without shifting the others.
            for (size_t k = 0; k < batch.size(); ++k)
              if (batch[k])
                AddStatementNode(*tree, *batch[k], first + int(k));
          },
          [this] { return bool(FStopped); });
      if (!handed)
        break;
      FStmtIndex = last;
      if (FProgressBalancer->IsNeedNotify(FStmtIndex - 1))
        Send(snFillPosition, std::make_unique<TFillTreePositionData>(FStmtIndex - 1));
    }
    if (FStopped)
      break;
    // Also sent when CancelWork cut the pass short, so it tells that the pass is over, not that
    // the tree is complete.
    Send(snFillEnd);
    FRestartEvent.Wait();
    FRestartEvent.Reset();
  }
}

QString TFillTreeThread::GetRootCaption(int rootImage, int image) const {
  (void)image;
  TBaseServer *server = GetServerKind();
  return server ? server->GetObjectNames(rootImage) : QString();
}

int TFillTreeThread::GetRootImage(const TBaseStatement &statement, int image) const {
  (void)statement;
  // The folder the explorer shows the kind's objects in.
  return ItemIconToFolderIcon(image);
}

bool TFillTreeThread::HasObjectNode(const TBaseStatement &statement, int image) const {
  return !TScriptTreeModel::IsFlatImage(image) && !statement.ObjectName().isEmpty();
}

// Places a statement under the root of its slot, creating the root when needed, and below a node
// of its object if it has one. A statement with a slot outside the root count is left out of the
// tree.
void TFillTreeThread::AddStatementNode(TScriptTreeModel &tree, const TBaseStatement &statement,
                                       int index) {
  int image = GetStatementImage(statement);
  if (image < 0)
    image = 19;
  const int rootImage = GetRootImage(statement, image);
  const int slot = GetRootIndex(statement);
  if (slot < 0)
    return;
  if (FRootNodes.size() != size_t(qMax(0, GetRootCount())))
    ResetRoots();
  if (size_t(slot) >= FRootNodes.size())
    return;
  // The persistent index turns invalid when the window removes the row, and the root is then built
  // anew.
  QStandardItem *root = FRootNodes[slot].isValid() ? tree.itemFromIndex(FRootNodes[slot]) : nullptr;
  if (!root) {
    // Roots stand in slot order whatever the order of the statements.
    root = TScriptTreeModel::NewNode(GetRootCaption(rootImage, image), rootImage);
    // The new root goes in front of the nearest existing root with a higher slot, or at the end.
    // With slots 0 and 2 present, slot 1 gets row 1; slot 2 moves to row 2 and its persistent
    // index follows.
    int row = tree.rowCount();
    for (size_t s = size_t(slot) + 1; s < FRootNodes.size(); ++s)
      if (FRootNodes[s].isValid()) {
        row = FRootNodes[s].row();
        break;
      }
    tree.insertRow(row, root);
    FRootNodes[slot] = QPersistentModelIndex(root->index());
  }
  QString caption = GetStatementCaption(statement);
  if (caption.size() > 64)
    caption = caption.left(64) + QStringLiteral("...");
  if (!HasObjectNode(statement, image)) {
    // A statement of a kind with objects that names none is drawn as the
    // statements below object nodes are.
    const int shown = TScriptTreeModel::IsFlatImage(image) ? image : 18;
    root->appendRow(TScriptTreeModel::NewNode(caption, shown, index));
    return;
  }
  // Statements that name no object follow the object nodes at the end of the
  // root: the objects are searched by name among themselves.
  int objects = 0;
  // Binary search for the first child that carries a statement index. With three object nodes and
  // two statements it tries rows 2, 4 and 3 and ends at 3, the number of object nodes. It relies
  // on no object node standing behind a statement.
  for (int hi = root->rowCount(); objects < hi;) {
    const int mid = (objects + hi) / 2;
    if (TScriptTreeModel::StatementIndex(root->child(mid)) >= 0)
      hi = mid;
    else
      objects = mid + 1;
  }
  int at = 0;
  QStandardItem *object = TScriptTreeModel::FindChild(root, statement.ObjectName(), at, objects);
  if (!object) {
    object = TScriptTreeModel::NewNode(statement.ObjectName(), image);
    root->insertRow(at, object);
  }
  object->appendRow(TScriptTreeModel::NewNode(caption, 18, index));
}

// ---------------------------------------------------------------------------
// TReadChangeThread

TReadChangeThread::TReadChangeThread(const QString &AFileName, QObject *parent)
    : QObject(parent), FFileName(AFileName) {
  connect(&FWatcher, &QFileSystemWatcher::fileChanged, this, [this] { Check(); });
  // Programs that write a new file and rename it over the old one end the
  // watch of the file: the folder's watch brings it back.
  connect(&FWatcher, &QFileSystemWatcher::directoryChanged, this, [this] { Check(); });
  // Sets the state to compare with and also starts the watches, through Watch.
  Remember();
}

// A file that cannot be opened gives an empty array, which equals no digest, since a SHA-256 is 32
// bytes long even for an empty file.
static QByteArray HashOfFile(const QString &name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly))
    return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(&file);
  return hash.result();
}

// Can be called at any time, as it adds only the watches that are missing. The folder is watched
// even while the file does not exist.
void TReadChangeThread::Watch() {
  if (FFileName.isEmpty())
    return;
  const QString dir = QFileInfo(FFileName).absolutePath();
  if (!FWatcher.directories().contains(dir))
    FWatcher.addPath(dir);
  if (QFileInfo::exists(FFileName) && !FWatcher.files().contains(FFileName))
    FWatcher.addPath(FFileName);
}

void TReadChangeThread::Remember() {
  const QFileInfo info(FFileName);
  // A missing file is kept as size -1, which no real file has, so its later appearance counts as a
  // change.
  FSize = info.exists() ? info.size() : -1;
  FTime = info.exists() ? info.lastModified() : QDateTime();
  FHash = info.exists() ? HashOfFile(FFileName) : QByteArray();
  Watch();
}

void TReadChangeThread::Check() {
  Watch();
  const QFileInfo info(FFileName);
  // The known state is kept, so a file that comes back with the same contents is not reported.
  if (!info.exists())
    return; // renamed away or removed: nothing to reload
  const qint64 size = info.size();
  const QDateTime time = info.lastModified();
  // The folder's watch also fires for neighbouring files, so this cheap test comes before the
  // whole file is read for its hash.
  if (size == FSize && time == FTime)
    return;
  const QByteArray hash = HashOfFile(FFileName);
  const bool changed = size != FSize || hash != FHash;
  // Stored before the callback, so a further event for the same contents, even one that arrives
  // while the callback runs, is not reported again. After a mere touch it also spares hashing the
  // file at the next event.
  FSize = size;
  FTime = time;
  FHash = hash;
  if (changed && OnFileChanged)
    OnFileChanged();
}
