#pragma once

// The MySQL maintenance services: each runs one operation (check, analyze,
// repair, optimize, truncate, backup, restore, engine change) on chosen
// tables of one database by sending statements on that database's own
// session, and reports each step as a service message. A service runs on
// the thread that created it, on a database object of that thread; nothing
// here touches a window.

#include "appcore/DBACoreServices.h"
#include "sqllang/MySqlSupportedFeatures.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TMyDatabase;
enum class TMyTableType;

// One row of an operation's result, as the server gives it.
class TMyResultRow {
public:
  TMyResultRow() = default;
  TMyResultRow(const QString &table, const QString &op, const QString &msgType,
               const QString &msgText)
      : FMsgText(msgText), FOp(op), FMsgType(msgType), FTable(table) {}

  QString Table() const { return FTable; }
  QString Op() const { return FOp; }
  QString MsgType() const { return FMsgType; }
  QString MsgText() const { return FMsgText; }

private:
  QString FMsgText, FOp, FMsgType, FTable;
};

using TMyResultRows = QList<TMyResultRow>;

// "a", "b" -> "`a`, `b`" for that server version; empty names are left out.
QString GetQuotedTableList(const QStringList &names, int serverVersion);

enum TMyCheckTableOption {
  mycoQuick = 1,
  mycoFast = 2,
  mycoMedium = 4,
  mycoExtend = 8,
  mycoChanged = 16
};
using TMyCheckTableOptions = int;
// "QUICK FAST MEDIUM EXTENDED CHANGED", the options present in that order.
QString CheckOptionsToStr(TMyCheckTableOptions options);

// The base of the MySQL services: connects the database when needed before
// the work and frees what the work opened after it.
class TMyBaseService : public TCoreService {
public:
  TMyDatabase *Database() const;
  int GetServerVersion() const;
  // The capabilities the service asks: the database's, unless a set of its
  // own is given (a server that cannot be reached here).
  TMySqlSupportedFeaturesPtr SupportedFeatures() const;
  void SetSupportedFeatures(TMySqlSupportedFeaturesPtr value) { FFeatures = std::move(value); }

  // Fired right after the service itself connected the database.
  std::function<void(TCoreService *sender)> OnAfterConnect;

  bool GetReady() override;
  void DoBeforeExecute() override;
  void DoAfterExecute() override;

protected:
  // Runs a statement without a result; a failure raises.
  void Exec(const QString &sql);
  // Opens a statement and gives its rows.
  struct TRows {
    QStringList Columns;
    QList<QStringList> Rows;
  };
  TRows Open(const QString &sql);
  QString Loc(const char *ident, const char *builtIn) const {
    return GetLocStr(QLatin1String(ident), QString::fromUtf8(builtIn));
  }
  QString Succeeded() const { return Loc("sSucceeded", "Succeeded"); }
  QString Failed() const { return Loc("sFailed", "Failed"); }
  // Reports the message, runs the statement and reports "Succeeded".
  void Step(const QString &message, const QString &sql);
  // Raises "This service is not supported by MySQL server." unless the
  // answer is yes.
  void RequireSupport(bool supported) const;
  QString QuoteName(const QString &name) const;
  // A text as a string literal for this server.
  QString QuoteText(const QString &text) const;
  // True when the user asked the run to stop: told as a failure, and the
  // run fails. Asked before each further table or statement, so that a
  // stopped run sends nothing more.
  bool Stopped();

private:
  TMySqlSupportedFeaturesPtr FFeatures;
  bool FPrepared = false;
};

// A service whose run leaves a table of result rows.
class TMyResultService : public TMyBaseService {
public:
  int ResultRowCount() const { return int(FResultRows.size()); }
  const TMyResultRow &GetResultRows(int index) const { return FResultRows.at(index); }
  const TMyResultRows &ResultRows() const { return FResultRows; }
  void DoBeforeExecute() override;

protected:
  void ReadResultRows(const TRows &rows, bool clearFirst);
  void AddResultRow(const QString &table, const QString &op, const QString &msgType,
                    const QString &msgText);
  TMyResultRows FResultRows;
};

// A service over a list of tables of the database, which locks the
// non-transactional ones while it works on them.
class TMyTableService : public TMyResultService {
public:
  const QStringList &TableList() const { return FTableList; }
  void SetTableList(const QStringList &value) { FTableList = value; }
  QStringList &TableListRef() { return FTableList; }
  // Connects the database when it is not, and reads its table names.
  void SetManagerDatabase(TManagerDatabase *database) override;

protected:
  // The listed tables that are not transaction-safe, in list order (a
  // table the collection does not know, or one the server cannot open,
  // counts as safe: it is not locked).
  QStringList NonTransactionalTables();
  // LOCK TABLES ... WRITE for the names (none for an empty list).
  void LockTables(const QStringList &names);
  void UnlockTables();
  // The result operations: check, analyze, repair, backup. The statement
  // for a list of names is built by `build`. A table locked by LOCK TABLES
  // hides every other table from the statement ("was not locked with LOCK
  // TABLES"), so a list of both kinds runs as two statements: the
  // transaction-safe tables unlocked, then the others under their lock.
  // flushBefore / flushAfter: FLUSH TABLES around each statement.
  void RunResultStatement(const std::function<QString(const QStringList &)> &build,
                          const QString &progress, bool lock, bool flushBefore, bool flushAfter);
  QStringList FTableList;
  QStringList FLockedTables;
};

class TMyCheckService : public TMyTableService {
public:
  TMyCheckTableOptions Options() const { return FOptions; }
  void SetOptions(TMyCheckTableOptions value) { FOptions = value; }
  int GetMessageCount() override { return 8; }
  QString GetStartMessage() override;
  QString GetEndMessage() override;
  void DoExecute() override;
  QString Statement(const QStringList &names) const;

private:
  TMyCheckTableOptions FOptions = 0;
};

class TMyAnalyzeService : public TMyTableService {
public:
  int GetMessageCount() override { return 8; }
  QString GetStartMessage() override;
  QString GetEndMessage() override;
  void DoExecute() override;
};

class TMyRepairService : public TMyTableService {
public:
  bool Extended() const { return FExtended; }
  void SetExtended(bool value) { FExtended = value; }
  bool Quick() const { return FQuick; }
  void SetQuick(bool value) { FQuick = value; }
  bool UseFrm() const { return FUseFrm; }
  void SetUseFrm(bool value) { FUseFrm = value; }
  // " QUICK EXTENDED USE_FRM" (USE_FRM only above 4.0.1); empty without options.
  QString RepairOptionsToStr(int serverVersion) const;
  int GetMessageCount() override { return 12; }
  QString GetStartMessage() override;
  QString GetEndMessage() override;
  void DoExecute() override;

private:
  bool FExtended = false, FQuick = false, FUseFrm = false;
};

class TMyOptimizeService : public TMyTableService {
public:
  int GetMessageCount() override { return 12; }
  QString GetStartMessage() override;
  QString GetEndMessage() override;
  void DoExecute() override;
};

class TMyTruncateService : public TMyTableService {
public:
  int GetMessageCount() override { return 2 * int(FTableList.size()) + 2; }
  QString GetStartMessage() override;
  QString GetEndMessage() override;
  void DoExecute() override;
};

class TMyBackupService : public TMyTableService {
public:
  QString Path() const { return FPath; }
  // Backslashes become slashes.
  void SetPath(const QString &value);
  int GetMessageCount() override { return 10; }
  QString GetStartMessage() override;
  QString GetEndMessage() override;
  void DoExecute() override;

private:
  QString FPath;
};

class TMyRestoreService : public TMyTableService {
public:
  QString Path() const { return FPath; }
  void SetPath(const QString &value);
  bool NewDatabase() const { return FNewDatabase; }
  void SetNewDatabase(bool value) { FNewDatabase = value; }
  int GetMessageCount() override { return FNewDatabase ? 6 : 4; }
  QString GetStartMessage() override;
  QString GetEndMessage() override;
  // A database still to be created is connected only after it is made.
  void SetManagerDatabase(TManagerDatabase *database) override;
  void DoBeforeExecute() override;
  void DoExecute() override;

private:
  QString FPath;
  bool FNewDatabase = false;
};

class TMySetTableEngineService : public TMyTableService {
public:
  TMyTableType TableEngine() const { return FTableEngine; }
  void SetTableEngine(TMyTableType value) { FTableEngine = value; }
  int GetMessageCount() override { return int(FTableList.size()); }
  QString GetStartMessage() override;
  QString GetEndMessage() override;
  TServiceMessageStatus GetInfoStatus() override { return smsServerInfo; }
  void DoExecute() override;

private:
  TMyTableType FTableEngine{};
};

// --- services through the client programs ------------------------------------

class TSubprocessWrapper;
class QTemporaryDir;

// The host a client program connects to.
struct THostConnectionInfo {
  QString Host, Port, User, Password;
};

// The client program of the first name found: in the folder when one is
// given, else on PATH; empty when none is there.
QString FindClientProgram(const QStringList &names, const QString &folder = QString());
// "Client utility '%s' not found" with the first name looked for.
QString ClientProgramNotFoundMessage(const QStringList &names, const QString &folder = QString());
// The option file's text: the group, then password="..." with \\, \", \n
// and \r escaped, so no character of the password ends the value or adds
// an option.
QString ClientOptionFileText(const QString &group, const QString &password);
// The arguments as a person reads them: the program's file name without its
// folder, arguments with blanks or quotes in double quotes.
QString ShownCommandLine(const QString &program, const QStringList &arguments);
// A line a client program printed, as the log shows it: control characters
// and undecodable bytes as '?', and no more than maxLength characters (cut
// with "..."). A client fed a binary file quotes it in its errors.
QString ClientLineExcerpt(const QString &line, int maxLength = 200);

// The run of a client program for a service: the option file that carries
// the password (mode 0600 in a private folder, deleted on every way out, none
// for an empty password), the polling of its error stream with a growing
// interval, the classification of its lines and the stop. A step fails on an
// error line, a start failure, a non-zero exit or a crash.
class TMyClientProgramService : public TMyBaseService {
public:
  TMyClientProgramService();
  ~TMyClientProgramService() override;

  QString ClientPath() const { return FClientPath; }
  void SetClientPath(const QString &value) { FClientPath = value; }
  THostConnectionInfo Connect() const { return FConnect; }
  void SetConnect(const THostConnectionInfo &value) { FConnect = value; }
  int GetMessageCount() override { return 2147483647; }
  // The option file of the running step (empty when none); for the tests.
  QString TempConfigFileName() const { return FTempConfigFileName; }
  bool Interrupted() const { return FInterrupted; }
  // A service of this kind needs no registered database of its own.
  bool GetReady() override { return true; }
  void DoBeforeExecute() override;

protected:
  // The option file's group ("mysqldump" or "mysql") and the prefix of the
  // warning lines.
  virtual QString OptionGroup() const = 0;
  virtual QString WarningPrefix() const = 0;
  // Reserves the step's option file when there is a password; its option
  // then leads the arguments.
  void PrepareCmdLinePwd();
  void WriteTempConfigFile();
  void DeleteTempConfigFile();
  bool ReadWrapperMessages();
  // One run of the client from its start to its end. shownSuffix is added
  // to the command line shown in the log (the restore's "< file"). False
  // when the run failed or was stopped.
  bool RunClientStep(const QString &inFile, const QString &outFile, bool overwrite, int maxInterval,
                     const QString &shownSuffix = QString());
  // Before the option file is written (the dump's header).
  virtual void BeforeClientStart() {}
  QStringList ConnectionArguments() const;

  QStringList FCmdLine, FCmdLineEx;
  // The character set the client talks to the server in (empty: its own
  // default) and our encoding of it.
  QString FClientCharset, FEncodingName;
  std::unique_ptr<TSubprocessWrapper> FWrapper;

private:
  QString FClientPath;
  THostConnectionInfo FConnect;
  QString FTempConfigFileName;
  std::unique_ptr<QTemporaryDir> FTempDir;
  QStringList FWrapperMessages;
  // One line of the client's error stream into the log, by its kind.
  void ReportClientLine(const QString &message);
  // The statement the client printed with its error, its passwords hidden;
  // an unfinished one at the end of the run too.
  void ReportFailedStatement();
  void EndClientMessages();
  bool FInFailedStatement = false;
  QStringList FFailedStatement, FStatementSecrets;
  bool FInterrupted = false;
  // The running step failed: the service has failed too.
  void StepFailed();
  bool FStepFailed = false;
};

// One database of a dump: its CREATE DATABASE text and the chosen objects.
struct TDumpDatabaseInfo {
  QString Name;
  QString DDL;
  QStringList Tables;
  QStringList Views;
};

class TMyDumpDatabaseService : public TMyClientProgramService {
public:
  TMyDumpDatabaseService();

  TMyServerType ServerType() const { return FServerType; }
  void SetServerType(TMyServerType value) { FServerType = value; }
  int ServerVerAsInt() const { return FServerVerAsInt; }
  void SetServerVerAsInt(int value) { FServerVerAsInt = value; }
  bool FDumpSchema = true, FDumpData = true, FDumpAllDatabases = false, FDumpAllTablesViews = false,
       FSingleFile = true, FXmlFormat = false;
  QString FFilePath, FFolderPath, FCharset;
  bool FDumpEvents = false, FDumpStored = false, FDumpTriggers = true;
  bool FAddCreateTable = true, FAddDropDB = false, FAddDropTable = false, FCreateOptions = true;
  bool FAddLocks = true, FDisableKeys = true, FHexBlob = true, FExtendedInsert = true,
       FInsertIgnore = false;

  void AddDatabaseName(const QString &name, const QString &ddl);
  void AddTableName(const QString &database, const QString &table);
  void AddViewName(const QString &database, const QString &view);
  void ClearObjectNames();
  const QList<TDumpDatabaseInfo> &Databases() const { return FDatabases; }
  // A table with a column whose default takes a value from a sequence
  // (NEXTVAL, LASTVAL): the server refuses its rows under a LOCK TABLES
  // that leaves the sequence out, as the client's lock does, so the steps
  // that dump it write no lock.
  void AddSequenceDefaultTable(const QString &database, const QString &table);
  // A sequence among the dumped objects (database, sequence).
  void AddSequence(const QString &database, const QString &sequence);
  // A system-versioned table among the dumped objects: the client writes
  // its rows as they are now, without their history, which the log of the
  // steps that dump its rows says.
  void AddVersionedTable(const QString &database, const QString &table);
  // The statement after a step's output that gives the sequence the state
  // it has when the step's rows are written: the value it hands out next
  // and the cycles it has run.
  static QString SequenceStateStatement(const QString &database, const QString &sequence,
                                        const QString &nextValue, const QString &cycles);

  // The header of a database's part of a dump file.
  QString DatabaseHeader(const TDumpDatabaseInfo &info, bool appended) const;
  // The runs this dump makes: the output file and the arguments of each
  // (without the option file); for the tests and the log.
  struct TStep {
    QString OutFile;
    QStringList Arguments;
    int DatabaseIndex = -1;
    bool Header = false;
    bool Append = false;
    // Said in the log before the run: what the step leaves out, and why.
    QString Note;
    // The tables (database, table) whose LOCK TABLES and UNLOCK TABLES the
    // step takes out of what the client wrote; the other tables keep theirs.
    QList<QPair<QString, QString>> Unlocked;
    // The sequences (database, sequence) whose state follows the step's
    // output.
    QList<QPair<QString, QString>> Sequences;
  };
  QList<TStep> Steps() const;

  QString GetStartMessage() override;
  QString GetEndMessage() override;
  void DoExecute() override;

protected:
  QString OptionGroup() const override { return QStringLiteral("mysqldump"); }
  QString WarningPrefix() const override;
  void BeforeClientStart() override;

private:
  QStringList BuildCmdLine() const;
  QStringList BuildRoutinesCmdLine() const;
  QString FileNamePart(const QString &name) const;
  QString DefaultFileExt() const {
    return FXmlFormat ? QStringLiteral(".xml") : QStringLiteral(".sql");
  }
  bool NeedsDatabaseHeader() const;
  void KeepPartialFiles(const QStringList &files);
  void AppendXmlPart(const QString &file, const QString &part, bool whole);
  void DropTableLocks(const TStep &step, qint64 from) const;

  TMyServerType FServerType = TMyServerType::mystMariaDB;
  int FServerVerAsInt = 0;
  QList<TDumpDatabaseInfo> FDatabases;
  QList<QPair<int, QString>> FTableNames; // database index, table
  QList<QPair<QString, QString>> FSequenceDefaultTables; // database, table
  QList<QPair<QString, QString>> FSequences;             // database, sequence
  QList<QPair<QString, QString>> FVersionedTables;       // database, table
  void NoteVersionedTables(TStep &step, const QList<QPair<QString, QString>> &tables) const;
  // The sequences of the step that this dump writes the state of.
  void AddSequences(TStep &step, const QList<QPair<QString, QString>> &sequences) const;
  // The state of each of the step's sequences: its row, in the order of
  // its columns.
  QList<QStringList> SequenceRows(const TStep &step) const;
  void AppendSequenceStates(const TStep &step) const;
  void MendXmlDocument(const TStep &step, const QString &path) const;
  // The step's arguments and note for the lock of the tables that take
  // defaults from sequences, when any of the step's tables do.
  void LeaveOutLocks(TStep &step, const QList<QPair<QString, QString>> &tables) const;
  const TStep *FCurrentStep = nullptr;
};

class TMyRestoreDatabaseDumpService : public TMyClientProgramService {
public:
  bool FSingleFile = true;
  QString FSingleFileDatabase;
  QString FCharset;

  void AddFile(const QString &path) { FFiles << path; }
  void ClearFileNames() { FFiles.clear(); }
  const QStringList &Files() const { return FFiles; }
  QStringList BuildCmdLine() const;

  QString GetStartMessage() override;
  QString GetEndMessage() override;
  void DoExecute() override;

protected:
  QString OptionGroup() const override { return QStringLiteral("mysql"); }
  QString WarningPrefix() const override { return QStringLiteral("Warning:"); }

private:
  QStringList FFiles;
};

// The database and table a folder dump's file name stands for: split at
// the first "_", unless the file's first 512 bytes name a database (a
// "-- Host: ... Database: " line) that the name begins with followed by
// "_". False for a name without "_".
bool SplitDumpFileName(const QString &baseName, const QByteArray &fileStart, QString &database,
                       QString &table);
