#pragma once

// The worker threads of the script window: the parser splits the editor
// text into the window's statement list pass after pass, the batch thread
// runs a range of it (or a whole file) on a database copy of its own, the
// fill thread builds the statement tree from the list, and the file watch
// tells the window when its file changes on disk. They report through one
// window message (0xB100) whose first parameter is the notice code: parser
// and batch post, the fill thread waits until the window has handled it.

#include "foundation/storage/Charsets.h"
#include "metadata/BaseSqlParser.h"

#include <QDateTime>
#include <QEvent>
#include <QFileSystemWatcher>
#include <QMutex>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class IProgressBalancer2;
class TScriptTreeModel;

constexpr int wmScriptThread = 0xB100;

// The notice codes of wmScriptThread.
enum TScriptNotice {
  snParseBegin = 1,
  snParsePosition = 2,
  snParseEnd = 7,
  snParseSize = 11,
  snFillBegin = 101,
  snFillPosition = 102,
  snFillEnd = 107,
  snRunBegin = 201,
  snRunPosition = 202,
  snRunMessage = 203,
  snRunEnd = 207,
  snRunError = 209,
  snRunSize = 211
};

// One line of a run's log: the statement's SQL with 1 (ran) or 0 (failed),
// or an error message in double quotes with 2.
struct TScriptLogLine {
  QString Text;
  int Kind = 0;
};
using TScriptLog = QList<TScriptLogLine>;

// The data a notice carries; the window's event owns it.
class TScriptThreadData {
public:
  virtual ~TScriptThreadData() = default;
};

class TBatchMessageData : public TScriptThreadData {
public:
  explicit TBatchMessageData(const QString &AMessage) : Message(AMessage) {}
  QString Message;
};

class TThreadCountData : public TScriptThreadData {
public:
  explicit TThreadCountData(qint64 ASize) : Size(ASize) {}
  qint64 Size;
};

class TParserPositionData : public TScriptThreadData {
public:
  explicit TParserPositionData(qint64 APosition) : Position(APosition) {}
  qint64 Position;
};

class TFillTreePositionData : public TScriptThreadData {
public:
  explicit TFillTreePositionData(int AStmtIndex) : StmtIndex(AStmtIndex) {}
  int StmtIndex;
};

class TBatchPositionData : public TScriptThreadData {
public:
  TBatchPositionData(qint64 APosition, std::unique_ptr<TBaseStatement> AStmt, int AStmtIndex,
                     const QString &AStmtSql, std::unique_ptr<TScriptLog> ALog)
      : Position(APosition), Stmt(std::move(AStmt)), StmtIndex(AStmtIndex), StmtSql(AStmtSql),
        Log(std::move(ALog)) {}
  qint64 Position;
  std::unique_ptr<TBaseStatement> Stmt;
  int StmtIndex;
  QString StmtSql;
  std::unique_ptr<TScriptLog> Log; // none without KeepLog
};

class TBatchFinishData : public TScriptThreadData {
public:
  TBatchFinishData(int AStmtIndex, std::unique_ptr<TScriptLog> ALog)
      : StmtIndex(AStmtIndex), Log(std::move(ALog)) {}
  int StmtIndex;
  std::unique_ptr<TScriptLog> Log;
};

class TBatchErrorData : public TScriptThreadData {
public:
  TBatchErrorData(std::unique_ptr<TBaseStatement> AStmt, int AStmtIndex, const QString &AStmtSql,
                  const QString &AClass, const QString &AMsg)
      : Stmt(std::move(AStmt)), StmtIndex(AStmtIndex), StmtSql(AStmtSql), ErrorClass(AClass),
        ErrorMsg(AMsg) {}
  std::unique_ptr<TBaseStatement> Stmt;
  int StmtIndex;
  QString StmtSql;
  QString ErrorClass;
  QString ErrorMsg;
};

// The message 0xB100 as an event.
class TScriptThreadEvent : public QEvent {
public:
  TScriptThreadEvent(int code, std::unique_ptr<TScriptThreadData> data = nullptr)
      : QEvent(EventType()), FCode(code), FData(std::move(data)) {}
  static QEvent::Type EventType() { return QEvent::Type(QEvent::User + wmScriptThread); }
  int Code() const { return FCode; }
  TScriptThreadData *Data() const { return FData.get(); }

private:
  int FCode;
  std::unique_ptr<TScriptThreadData> FData;
};

// A manual-reset event: stays set until reset; waiting returns at once
// while it is set.
class TManualResetEvent {
public:
  explicit TManualResetEvent(bool signaled = false) : FSignaled(signaled) {}
  void Set();
  void Reset();
  void Wait();
  bool IsSet() const;

private:
  mutable QMutex FLock;
  QWaitCondition FChanged;
  bool FSignaled;
};

// What the threads need of their window. The window is a
// TfmBaseSQLScript; tests may give a stand-in.
class IScriptThreadOwner {
public:
  virtual ~IScriptThreadOwner() = default;
  // Receives the 0xB100 notices (on the GUI thread).
  virtual QObject *ScriptEventReceiver() = 0;
  // The statement list is complete for the current text; any thread.
  virtual bool ParserUpdated() const = 0;
  // The statement tree; GUI thread, nullptr when there is none.
  virtual TScriptTreeModel *ScriptTree() = 0;
  // The encoding of a script file to run (GUI thread): false when the user
  // cancelled; a detected UTF-16 file is taken without asking.
  virtual bool ChooseFileCharset(TStream *stream, TManagerDatabase *database,
                                 TCharsetType &charset) = 0;
  // A database the run dropped (GUI thread): its registration on the same
  // server is closed and unregistered.
  virtual void DatabaseDropped(TMetaDatabase *database) = 0;
};

// Calls a function on the receiver's thread and waits for it; gives up
// (and the call is skipped) once abandon answers true, so that a window
// waiting for the thread to end cannot deadlock with it. False when given
// up.
bool RunOnOwnerThread(QObject *receiver, const std::function<void()> &call,
                      const std::function<bool()> &abandon);

class TParserThread : public QThread {
  Q_OBJECT
  Q_PROPERTY(bool NotifyProgress READ NotifyProgress WRITE SetNotifyProgress)
public:
  TParserThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements,
                std::unique_ptr<TBaseParser> AParser);
  ~TParserThread() override;

  bool NotifyProgress() const { return FNotifyProgress; }
  void SetNotifyProgress(bool v) { FNotifyProgress = v; }
  // The text of the next pass, handed over on the GUI thread before the
  // thread starts or restarts.
  void SetSourceText(const QString &text);
  // How the next pass reads strings: as the window's session does.
  void SetNoBackslashEscapes(bool value);
  void CancelWork();
  void RestartWork();
  // Ends the thread after the current pass (and ends its wait).
  void Stop();

protected:
  void run() override;

private:
  void Post(int code, std::unique_ptr<TScriptThreadData> data = nullptr);

  std::unique_ptr<TStream> FSourceSQL;
  std::atomic<bool> FNotifyProgress{false};
  TBaseCompileSequence *FParsedStatements;
  TManualResetEvent FRestartEvent;
  std::shared_ptr<IProgressBalancer2> FProgressBalancer;
  IScriptThreadOwner *FOwnerForm;
  std::unique_ptr<TBaseParser> FParser;
  QObject *FReceiver;
  QMutex FTextLock;
  QString FNextText;
  bool FNextNoBackslashEscapes = false;
  QMutex FPassLock;
  int FCancelCount = 0;
  std::atomic<bool> FStopped{false};
};

// What a run executes: the editor range of a mode, or a file.
struct TScriptRunRequest {
  TExecutionMode Mode = emAll;
  QString Text;        // the editor text
  qint64 SelStart = 0; // 0-based character offsets
  qint64 SelLength = 0;
  qint64 Caret = 0;
  bool FromFile = false;
  QString FileName;
  TCharsetType FileCharset = ctUndefined; // ctUndefined: ask
};

class TBatchThread : public QThread {
  Q_OBJECT
  Q_PROPERTY(bool KeepLog READ KeepLog WRITE SetKeepLog)
public:
  TBatchThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements,
               std::unique_ptr<TBaseScript> ABatch, std::unique_ptr<TMetaRepository> ARepository);
  ~TBatchThread() override;

  // A copy of the database in the thread's own repository; false without
  // a database.
  bool SetDatabase(TManagerDatabase *Value);
  TMetaRepository *Repository() const { return FRepository.get(); }
  TManagerDatabase *Database() const { return FDatabase; }
  bool KeepLog() const { return FKeepLog; }
  void SetKeepLog(bool v) { FKeepLog = v; }
  void SetRequest(const TScriptRunRequest &request) { FRequest = request; }
  void SetOptions(TBaseScriptOptions options) { FOptions = options; }
  void CancelWork();
  void PauseWork();
  void ResumeWork();
  // The server thread running the current statement; 0 when none.
  virtual unsigned long GetQueryProcessId() const { return 0; }
  // The kinds (IntStatementType) of the statements the run went through;
  // read once the thread has ended.
  const QSet<int> &ExecutedStatementTypes() const { return FExecutedStatementTypes; }
  // Whether the run created the database of that name after it last dropped
  // it (or without dropping it); read once the thread has ended.
  bool CreatedAfterItsDrop(const QString &name) const;

protected:
  void run() override;
  // Sets the executor's events; subclasses add theirs.
  virtual void PrepareScript(TBaseScript &script);
  TBaseScript *Batch() const { return FBatch.get(); }

private:
  void Post(int code, std::unique_ptr<TScriptThreadData> data = nullptr);
  std::unique_ptr<TScriptLog> HandOverLog();
  void RunEditorRange();
  void RunFile();
  void PositionStep(TBaseStatement *statement, bool success);
  void ErrorStep(TBaseStatement *statement, const TScriptError &error);
  void DropHandOver(TMetaDatabase *database);
  QString StatementSql(const TBaseStatement &statement) const;
  int ListIndexOf(const TBaseStatement &statement) const;

  TCharsetType FFileCharset = ctUndefined;
  std::unique_ptr<TMemoryStream> FSourceSQL;
  std::unique_ptr<TMetaRepository> FRepository;
  std::shared_ptr<IProgressBalancer2> FProgressBalancer;
  bool FKeepLog = false;
  std::unique_ptr<TScriptLog> FExecLog;
  int FStatementIndex = -1;
  TManualResetEvent FPauseEvent{true};
  IScriptThreadOwner *FOwnerForm;
  std::unique_ptr<TBaseScript> FBatch;
  bool FCodePageSelected = true;
  std::unique_ptr<TStream> FStream;
  TBaseCompileSequence *FExecStatements;
  TManagerDatabase *FDatabase = nullptr;
  TScriptRunRequest FRequest;
  QObject *FReceiver;
  TBaseScriptOptions FOptions = TBaseScriptOptions::Defaults();
  std::atomic<bool> FCancelled{false};
  QSet<int> FExecutedStatementTypes;
  QStringList FCreatedDatabases; // since their last drop
};

// Stops a run: cancels it and, when the thread has not ended within 100 ms,
// calls kill (which ends what the server is still running).
void StopBatchThread(TBatchThread &thread, const std::function<void()> &kill);

// The registration that a database dropped by a run stands for: the same
// name on the same server (host, port and connection type); nullptr when
// none.
TManagerDatabase *FindDroppedRegistration(TMetaRepository *repository, TMetaDatabase *dropped);

class TFillTreeThread : public QThread {
  Q_OBJECT
public:
  // Statements handed to the GUI thread in one go.
  static constexpr int BatchSize = 512;

  TFillTreeThread(IScriptThreadOwner *AOwnerForm, TBaseCompileSequence *Statements);
  ~TFillTreeThread() override;

  void CancelWork() { FIsWorkCanceled = true; }
  void RestartWork();
  void Stop();

  // Adds one statement of the list to the tree (GUI thread). A new pass
  // (or a cleared tree) starts with ResetRoots.
  void AddStatementNode(TScriptTreeModel &tree, const TBaseStatement &statement, int index);
  void ResetRoots();

  virtual int GetRootIndex(const TBaseStatement &statement) const = 0;
  virtual int GetRootCount() const = 0;
  virtual QString GetStatementCaption(const TBaseStatement &statement) const = 0;
  virtual int GetStatementImage(const TBaseStatement &statement) const = 0;
  virtual QString GetRootCaption(int rootImage, int image) const;
  virtual int GetRootImage(const TBaseStatement &statement, int image) const;
  // Whether the statement stands under a node of its object below the root:
  // not for kinds without an object level, nor for a statement that names no
  // object (SELECT 42 has no table).
  virtual bool HasObjectNode(const TBaseStatement &statement, int image) const;

protected:
  void run() override;

private:
  bool Send(int code, std::unique_ptr<TScriptThreadData> data = nullptr);

  std::vector<QPersistentModelIndex> FRootNodes;
  std::atomic<int> FStmtIndex{0};
  TBaseCompileSequence *FFillStatements;
  std::atomic<bool> FIsWorkCanceled{false};
  std::shared_ptr<IProgressBalancer2> FProgressBalancer;
  IScriptThreadOwner *FOwnerForm;
  QObject *FReceiver;
  TManualResetEvent FRestartEvent;
  std::atomic<bool> FStopped{false};
};

// Watches the script file: calls OnFileChanged on the GUI thread when the
// file is written by another program. A change shows in the size or the
// modification time; a change of the time alone counts only when the
// contents differ from those last loaded or saved (a touch asks nothing),
// and a file renamed away or removed reports nothing.
class TReadChangeThread : public QObject {
  Q_OBJECT
public:
  explicit TReadChangeThread(const QString &AFileName, QObject *parent = nullptr);

  const QString &FileName() const { return FFileName; }
  // Takes the file as it is now as the known state (after a load or a save
  // of the window itself).
  void Remember();
  std::function<void()> OnFileChanged;
  // Compares the file with the known state now; the watcher calls it.
  void Check();

private:
  void Watch();

  QString FFileName;
  QFileSystemWatcher FWatcher;
  qint64 FSize = -1;
  QDateTime FTime;
  QByteArray FHash;
};
