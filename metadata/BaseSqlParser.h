#pragma once

// The bases of script parsing and execution: statements with their source
// positions, a parser that splits a source into statements (its list may be
// read by other threads while it parses), a thread-safe compile sequence, the
// parser thread with its own repository, and a script that runs statements
// on a database. The MySQL parser and script derive from them.

#include "foundation/storage/Charsets.h"
#include "foundation/core/EncoderStream.h"
#include "foundation/core/SafeThread.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/Streams.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>

class TBaseParser;

// One statement of a script. Positions count characters from 1; the end is
// exclusive (begin + length).
class TBaseStatement {
public:
  TBaseStatement() = default;
  virtual ~TBaseStatement();

  qint64 SourceBeginPos() const { return FSourceBeginPos; }
  void SetSourceBeginPos(qint64 v) { FSourceBeginPos = v; }
  qint64 SourceEndPos() const { return FSourceEndPos; }
  void SetSourceEndPos(qint64 v) { FSourceEndPos = v; }
  qint64 SourceLength() const { return FSourceEndPos - FSourceBeginPos; }
  int SourceLine() const { return FSourceLine; }
  void SetSourceLine(int v) { FSourceLine = v; }

  // A parser's statement may read its text from the parser's source rather
  // than keep a copy.
  virtual QString Sql() const { return FSql; }
  virtual void SetSql(const QString &v) { FSql = v; }
  // The statement's own SQL.
  QString SqlStatement() const { return FSql; }
  // The text to execute.
  virtual QString GetSqlStatement() const { return FSql; }
  // The source between this statement's SQL and the next statement.
  const QString &SqlExtraData() const { return FSqlExtraData; }
  void SetSqlExtraData(const QString &v) { FSqlExtraData = v; }
  const QString &ObjectName() const { return FObjectName; }
  void SetObjectName(const QString &v) { FObjectName = v; }
  virtual bool GetEmpty() const { return FSql.trimmed().isEmpty(); }
  virtual bool HasResult() const { return false; }
  // Runs on the client only (a delimiter change, say).
  virtual bool IsNonexecutable() const { return false; }
  // The statement was cut as a session that takes a backslash in a string
  // for a character of its own reads it.
  virtual bool NoBackslashEscapes() const { return false; }
  bool Unknown() const { return FUnknown; }
  void SetUnknown(bool v) { FUnknown = v; }
  bool Erroneous() const { return FErroneous; }
  void SetErroneous(bool v) { FErroneous = v; }
  int IntStatementType() const { return FIntStatementType; }
  void SetIntStatementType(int v) { FIntStatementType = v; }
  TBaseParser *Parser() const { return FParser; }
  void SetParser(TBaseParser *v) { FParser = v; }

  virtual void Assign(const TBaseStatement &source);
  virtual std::unique_ptr<TBaseStatement> Clone() const;

protected:
  qint64 FSourceBeginPos = 0;
  qint64 FSourceEndPos = 0;
  int FSourceLine = 0;
  QString FSql;
  QString FSqlExtraData;
  QString FObjectName;
  bool FUnknown = false;
  bool FErroneous = false;
  int FIntStatementType = 0;
  TBaseParser *FParser = nullptr;
};

using TStatementParsedEvent =
    std::function<void(TBaseParser *parser, TBaseStatement *statement, bool &stop)>;

// Splits a source into statements. The steps are virtual: the start step
// clears the list and wraps the source; the parse-next step runs while more
// is to parse; the finish step marks the parse finished unless stopped.
class TBaseParser {
public:
  TBaseParser();
  virtual ~TBaseParser();
  TBaseParser(const TBaseParser &) = delete;
  TBaseParser &operator=(const TBaseParser &) = delete;

  void ParseSqlStr(const QString &text);
  // The source is not owned and must live while statements are read from it.
  void ParseSql(TStream *source, TCharsetType encoding);
  void Stop() { FStopRequested = true; }
  bool Stopped() const { return FStopped; }
  // Whether a backslash in a string is a character of its own, as in a
  // session whose sql_mode says so; set before the parse. Dialects without
  // such escapes pass it by.
  virtual void SetNoBackslashEscapes(bool) {}
  bool Finished() const { return FFinished; }

  int StatementCount() const;
  // The statement, or nullptr out of range; safe while another thread parses.
  std::shared_ptr<TBaseStatement> GetStatement(int index) const;
  bool HasResultAfter(int index) const;
  // Characters of the source.
  qint64 Size() const;
  // From the statement's begin to the next one's begin, or to the end of the
  // source for the last statement of a finished parse.
  QString GetStatementSource(int index) const;
  // Characters of the source from a 1-based position.
  virtual QString SourceText(qint64 pos, qint64 count) const;

  // Raised for every statement; the pointer is valid during the call only.
  TStatementParsedEvent OnStatementParsed;

protected:
  virtual void StartParse(TStream *source, TCharsetType encoding);
  virtual bool HasMoreToParse() const = 0;
  virtual void ParseNext() = 0;
  virtual void FinishParse();
  // Adds a parsed statement; false when the parse is to stop.
  bool AddStatement(std::shared_ptr<TBaseStatement> statement);
  bool StopRequested() const { return FStopRequested; }

private:
  mutable QMutex FListLock;
  mutable QMutex FSourceLock;
  QList<std::shared_ptr<TBaseStatement>> FStatements;
  std::unique_ptr<TEncoderStream> FEncoder;
  std::unique_ptr<TStream> FOwnedSource;
  std::atomic<bool> FStopRequested{false};
  std::atomic<bool> FStopped{false};
  std::atomic<bool> FFinished{false};
};

// Copies of statements for one compile run; one thread may append while
// others read by index.
class TBaseCompileSequence {
public:
  TBaseCompileSequence() = default;
  virtual ~TBaseCompileSequence();

  void AddStatement(const TBaseStatement &statement);
  int Count() const;
  std::shared_ptr<TBaseStatement> Items(int index) const;
  void Clear();

private:
  mutable QMutex FLock;
  QList<std::shared_ptr<TBaseStatement>> FItems;
};

// A worker thread that parses with its own repository and database copy.
class TBaseParserThread : public TSafeThread {
  Q_OBJECT
public:
  explicit TBaseParserThread(QObject *parent = nullptr);
  ~TBaseParserThread() override;

  // Creates the thread's repository (call once after construction).
  void Init();
  TMetaRepository *Repository() const { return FRepository.get(); }
  TManagerDatabase *Database() const { return FDatabase; }
  // A database of the same alias in the thread's repository, with the
  // source's settings; no login prompt when the source is connected.
  void SetDatabase(TManagerDatabase *source);
  bool Restart() const { return FRestart; }
  void SetRestart(bool v) { FRestart = v; }

protected:
  virtual std::unique_ptr<TMetaRepository> CreateRepository();
  void Execute() override;

private:
  std::unique_ptr<TMetaRepository> FRepository;
  TManagerDatabase *FDatabase = nullptr;
  std::atomic<bool> FRestart{false};
};

enum TExecutionMode { emAll, emSelected, emUnderCursor, emFromCursor };

enum TBaseScriptOption {
  bsoSkipErroneous,
  bsoSkipUnknown,
  bsoRollbackOnError,
  bsoAutostart,
  bsoAutoConnect
};

class TBaseScriptOptions {
public:
  constexpr TBaseScriptOptions() = default;
  constexpr TBaseScriptOptions(std::initializer_list<TBaseScriptOption> options) {
    for (TBaseScriptOption o : options)
      FBits |= 1u << o;
  }
  static constexpr TBaseScriptOptions Defaults() {
    return {bsoRollbackOnError, bsoAutostart, bsoAutoConnect};
  }
  constexpr bool Contains(TBaseScriptOption o) const { return FBits & (1u << o); }
  void Include(TBaseScriptOption o) { FBits |= 1u << o; }
  void Exclude(TBaseScriptOption o) { FBits &= ~(1u << o); }
  constexpr bool operator==(const TBaseScriptOptions &other) const = default;

private:
  unsigned FBits = 0;
};

// What a statement does to databases, as the script's handler tells.
enum TScriptStatementKind {
  sskOther,
  sskCreateDatabase,
  sskDropDatabase,
  sskConnect,
  sskAlterDatabase
};

struct TScriptError {
  QString ClassName;
  QString Message;
};

// Runs statements on a database: from a list by source position, or parsing
// a source as it goes.
class TBaseScript {
public:
  TBaseScript();
  virtual ~TBaseScript();

  TBaseScriptOptions Options() const { return FOptions; }
  void SetOptions(TBaseScriptOptions v) { FOptions = v; }
  TMetaDatabase *Database() const { return FDatabase; }
  void SetDatabase(TMetaDatabase *v) { FDatabase = v; }
  TMetaRepository *Repository() const { return FRepository; }
  void SetRepository(TMetaRepository *v) { FRepository = v; }
  TBaseStatement *CurrentStatement() const { return FCurrent; }
  void Stop() { FStopRequested = true; }

  // Executes from startIndex while statements begin before stopPos (0: no
  // limit), each statement's SQL read from the source by position. True when
  // every statement ran (or was skipped by the options).
  bool ExecuteRange(TStream *source, TCharsetType encoding, TBaseParser &statements,
                    qint64 stopPos = 0, int startIndex = 0);
  // The same over a compile sequence (the statement list a window keeps
  // while its parser thread fills it).
  bool ExecuteRange(TStream *source, TCharsetType encoding, TBaseCompileSequence &statements,
                    qint64 stopPos = 0, int startIndex = 0);
  // Parses and executes statement by statement.
  bool ExecuteScript(TStream *source, TCharsetType encoding);
  QString GetStatementSql(const TBaseStatement &statement) const;
  // The name of the database a CREATE, DROP, USE or ALTER DATABASE
  // statement names.
  QString StatementDatabaseName(const TBaseStatement &statement) const {
    return DatabaseNameOf(statement);
  }

  std::function<void(TBaseStatement *statement)> OnBeforeExecStatement;
  std::function<void(TBaseStatement *statement, bool success)> OnAfterExecStatement;
  std::function<void(TBaseStatement *statement, const TScriptError &error)> OnError;
  // The registration of a database that a DROP DATABASE removed from the
  // script's server (the same host, port and name); nullptr when none.
  std::function<void(TMetaDatabase *database)> OnDatabaseDrop;
  std::function<TScriptStatementKind(TBaseStatement *statement)> OnGetStatementType;
  std::function<void(int count)> OnStatementsRangeExceeded;

protected:
  // The parser used by ExecuteScript.
  virtual std::unique_ptr<TBaseParser> CreateScriptParser() = 0;
  // Runs one statement's text on the database; the base connects the
  // database first when it is not connected. Errors propagate.
  virtual void DoExecuteStatement(TBaseStatement &statement, const QString &sql);
  // The database a CREATE/DROP/USE/ALTER DATABASE statement works on. The
  // base answers the registration of that name on the script database's
  // server (host, port and connection type), and for CREATE DATABASE
  // without one registers a new database with the script database's
  // settings and sets created; a created registration is removed again when
  // the statement fails.
  virtual TManagerDatabase *GetDatabaseForStatement(TBaseStatement &statement,
                                                    TScriptStatementKind kind, bool &created);
  // The database name a statement names (the statement's object name).
  virtual QString DatabaseNameOf(const TBaseStatement &statement) const;
  // The registration of a database of that name on the script database's
  // server, or nullptr.
  TManagerDatabase *FindDatabaseOnScriptServer(const QString &name) const;
  // Undoes the open transaction when a failure stops the run and the
  // options ask for it; the base has no transaction.
  virtual void RollbackAfterError() {}
  // Called once when a run ends.
  virtual void DoScriptFinished(bool hasError) { (void)hasError; }

private:
  bool RunOne(TBaseStatement &statement, const QString &sql);
  bool RunRange(TStream *source, TCharsetType encoding, const std::function<int()> &count,
                const std::function<std::shared_ptr<TBaseStatement>(int)> &statement,
                qint64 stopPos, int startIndex);

  TBaseScriptOptions FOptions = TBaseScriptOptions::Defaults();
  TMetaDatabase *FDatabase = nullptr;
  TMetaRepository *FRepository = nullptr;
  TBaseStatement *FCurrent = nullptr;
  TEncoderStream *FSourceText = nullptr;
  std::atomic<bool> FStopRequested{false};
};
