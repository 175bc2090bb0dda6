#pragma once

// The MySQL statement parser: cuts a script into statements with the MySQL
// scanner over a sliding window of the source (so a script of any size is
// parsed in about two megabytes, with 64-bit positions), and classifies each
// statement: what kind it is, what kind of object it concerns and which
// objects it names. The script window, its threads and the SQL editor read
// statements through it; the executor runs them.

#include "metadata/BaseSqlParser.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>

class TMyLexer;
class TZMySqlScanner;

enum class TMyStatementType {
  mystUnknown,
  mystComment,
  mystExtension,
  mystCreateDatabase,
  mystDropDatabase,
  mystCreateTable,
  mystDropTable,
  mystAlterTable,
  mystCreateIndex,
  mystDropIndex,
  mystCreateTrigger,
  mystDropTrigger,
  mystCreateView,
  mystDropView,
  mystAlterView,
  mystCreateProcedure,
  mystDropProcedure,
  mystAlterProcedure,
  mystCreateStoredFunction,
  mystDropStoredFunction,
  mystAlterStoredFunction,
  mystCreateEvent,
  mystDropEvent,
  mystAlterEvent,
  mystCreateUser,
  mystDropUser,
  mystAlterUser,
  mystCreateServer,
  mystDropServer,
  mystAlterServer,
  mystCreateLFG,
  mystDropLFG,
  mystAlterLFG,
  mystCreateTablespace,
  mystDropTablespace,
  mystAlterTablespace,
  mystSelect,
  mystUpdate,
  mystInsert,
  mystDelete,
  mystCallProcedure,
  mystHandler,
  mystHandlerReadData,
  mystLoadData,
  mystLoadXml,
  mystStartTrans,
  mystCommit,
  mystRollback,
  mystLockTables,
  mystUnlockTables,
  mystPrepare,
  mystExecutePrep,
  mystDeallocatePrep,
  mystGrant,
  mystRevoke,
  mystAnalyzeTable,
  mystCheckTable,
  mystChecksumTable,
  mystOptimizeTable,
  mystRepairTable,
  mystBackupTable,
  mystRestoreTable,
  mystSet,
  mystShow,
  mystFlush,
  mystKill,
  mystExplain,
  mystUseDatabase,
  mystConnect,
  mystDisconnect,
  mystDelimiter
};
constexpr int MyStatementTypeCount = int(TMyStatementType::mystDelimiter) + 1;

enum class TMyObjectType {
  soDatabase,
  soTable,
  soView,
  soProcedure,
  soFunction,
  soIndex,
  soTrigger,
  soEvent,
  soFederatedServer,
  soLFG,
  soTablespace,
  soUser,
  soPermissions,
  soPreparedStmt,
  soMisc,
  soUnknown
};
constexpr int MyObjectTypeCount = int(TMyObjectType::soUnknown) + 1;

// How the object names of a statement kind are read.
enum class TMyStatementKind { mskOther, mskCreate, mskDrop, mskAlter, mskData, mskMaintenance };

// The fixed facts of a statement type.
struct TMyStatementTypeInfo {
  const char *Keyword; // matched without case; empty for the types found otherwise
  TMyStatementKind Kind;
  TMyObjectType ObjectType;
  bool HasResult;
};
const TMyStatementTypeInfo &MyStatementTypeInfo(TMyStatementType type);

// The statement type of an upper-case keyword text ("CREATE TABLE",
// "DESC", ...); false when the text names none. The dictionary is built
// once per process.
bool FindMyStatementKeyword(const QString &upperText, TMyStatementType &type);

class TMyParser;

// One statement of a MySQL script. A statement of a parser's own list keeps
// no text: its SQL is the parser's source between its begin and the next
// statement's begin, less the delimiter. A copy (Assign, Clone) keeps the
// positions, the type and the names, and no parser.
class TMyStatement : public TBaseStatement {
public:
  TMyStatement() = default;
  ~TMyStatement() override;

  const QStringList &ObjectNames() const { return FObjectNames; }
  TMyStatementType StatementType() const { return FStatementType; }
  TMyObjectType ObjectType() const;
  const QString &Delimiter() const { return FDelimiter; }
  void SetDelimiter(const QString &v) { FDelimiter = v; }
  // The statement was cut as a session whose sql_mode has
  // NO_BACKSLASH_ESCAPES reads it.
  bool NoBackslashEscapes() const override { return FNoBackslashEscapes; }
  void SetNoBackslashEscapes(bool v) { FNoBackslashEscapes = v; }

  // With a parser: classifies the text and stores nothing; without one the
  // text is stored and classified.
  void SetSql(const QString &v) override;
  QString Sql() const override;
  // The source span from the begin to the end position (delimiter
  // included); the executor removes the delimiter.
  QString GetSqlStatement() const override;
  bool GetEmpty() const override;
  bool HasResult() const override;
  bool IsNonexecutable() const override;

  // Classifies the statement's SQL again.
  void Reanalyze();
  // The text without this statement's delimiter at its end.
  QString TrimDelimiter(const QString &sql) const;

  void Assign(const TBaseStatement &source) override;
  std::unique_ptr<TBaseStatement> Clone() const override;

private:
  friend class TMyParser;
  void Classify(const QString &text);
  void SetStatementType(TMyStatementType type);
  void UpdateObjectName();

  QStringList FObjectNames;
  TMyStatementType FStatementType = TMyStatementType::mystUnknown;
  QString FDelimiter;
  bool FNoBackslashEscapes = false;
  int FIndex = -1; // in the parser's list
};

// The statement list of a script window: copies of parsed statements.
class TMyCompileSequence : public TBaseCompileSequence {
public:
  // The owner is the caller; the argument matches the factory's signature.
  explicit TMyCompileSequence(QObject *owner = nullptr);
  std::shared_ptr<TMyStatement> MyItems(int index) const;
};

// What a statement does to databases, as the script executor asks: CREATE,
// DROP and USE DATABASE (and CONNECT); sskOther for everything else.
TScriptStatementKind MyScriptStatementKind(const TBaseStatement *statement);

class TMyParser : public TBaseParser {
public:
  // The first read of a parse, the step by which the window grows, and the
  // scanner position past which a full window slides on.
  static constexpr int WindowSize = 1024 * 1024;
  static constexpr int GrowSize = 102400;
  static constexpr int SlidePosition = 1020 * 1024;

  TMyParser();
  ~TMyParser() override;

  std::shared_ptr<TMyStatement> GetMyStatement(int index) const;
  TMyLexer *Lexer() const { return FLexer.get(); }
  // Served from the span of the statement just cut where it can be, so
  // that a reader of the newest statement does not decode the source again.
  QString SourceText(qint64 pos, qint64 count) const override;
  // The SQL of a statement of this parser's list.
  QString StatementSql(const TMyStatement &statement) const;
  // Strings read as a session under NO_BACKSLASH_ESCAPES reads them; set
  // before the parse.
  void SetNoBackslashEscapes(bool value) override;

protected:
  void StartParse(TStream *source, TCharsetType encoding) override;
  bool HasMoreToParse() const override;
  void ParseNext() override;
  void FinishParse() override;

private:
  int ReadMore(QString &text);
  void SlideWindow();
  // Follows a SET of the session's sql_mode in the statement just cut, so
  // that the strings after it are read as the session then reads them.
  void FollowSqlMode(const QString &text);

  std::unique_ptr<TZMySqlScanner> FScanner;
  std::unique_ptr<TMyLexer> FLexer;
  qint64 FScannerBufferLength = 0;
  qint64 FScannerBufferOffset = 0;
  qint64 FReadPos = 1; // the next source character to read into the window
  bool FSourceExhausted = false;
  bool FNoBackslashEscapes = false;     // the session's, at the start of the parse
  bool FReadNoBackslashEscapes = false; // as the text is read at this point
  QHash<QString, bool> FSavedSqlModes;  // user variables holding a sql_mode
  mutable QMutex FSpanLock;
  qint64 FSpanBegin = 0;
  QString FSpan; // the source of the statement just cut
};
