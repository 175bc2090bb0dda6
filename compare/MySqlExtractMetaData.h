#pragma once

// Turns a registered MySQL database, or a chosen part of it, into one SQL
// script: a header that sets the session up, the definitions of tables,
// views, routines, UDFs and events in dependency order, the rows of chosen
// tables as multi-row INSERTs, the triggers and a closing block. The rows
// are read on a connection of the extractor's own, one table per consistent
// snapshot, page by page along the table's key, so that a table of any size
// is read in linear time and bounded memory. Federated servers, log-file
// groups and tablespaces of the server come before the definitions.

#include "metadata/MetaData.h"
#include "metadata/MySQLMetaObjects.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

class TMyDatabase;
class TMyHost;
class TServObjHost;
class TMyTable;
class TMyHostItem;

// How RecordBlockSize is counted: rows per INSERT, or bytes per INSERT.
enum TMyExtractRecordBlockType { merbtRecordCount, merbtBytes };

class TMyMetaData : public TMetaData {
public:
  TMyMetaData();
  ~TMyMetaData() override;

  // Nothing is written for a null stream; raises without a database.
  void Extract(TStream *Stream) override;

  TMyDatabase *Database() const;

  // Names of the schema objects to extract, one kind per list; sorted when
  // assigned unless WithDependencies is on.
  TStringList *ProcedureList() const { return FProcedureList.get(); }
  TStringList *FunctionList() const { return FFunctionList.get(); }
  TStringList *ViewList() const { return FViewList.get(); }
  TStringList *EventList() const { return FEventList.get(); }
  TStringList *TriggerList() const { return FTriggerList.get(); }
  TStringList *UDFList() const { return FUDFList.get(); }
  void SetProcedureList(const QStringList &Value) { AssignList(*FProcedureList, Value); }
  void SetFunctionList(const QStringList &Value) { AssignList(*FFunctionList, Value); }
  void SetViewList(const QStringList &Value) { AssignList(*FViewList, Value); }
  void SetEventList(const QStringList &Value) { AssignList(*FEventList, Value); }
  void SetTriggerList(const QStringList &Value) { AssignList(*FTriggerList, Value); }
  void SetUDFList(const QStringList &Value) { AssignList(*FUDFList, Value); }
  // Accounts to create, each as 'user'@'host'.
  TStringList *UserList() const { return FUserList.get(); }
  void SetUserList(const QStringList &Value) { CopyList(*FUserList, Value); }
  // Server-level objects to extract: federated servers, log-file groups,
  // tablespaces (kept in the given order).
  TStringList *ServerList() const { return FServerList.get(); }
  TStringList *LogFileGroupList() const { return FLogFileGroupList.get(); }
  TStringList *TablespaceList() const { return FTablespaceList.get(); }
  void SetServerList(const QStringList &Value) { CopyList(*FServerList, Value); }
  void SetLogFileGroupList(const QStringList &Value) { CopyList(*FLogFileGroupList, Value); }
  void SetTablespaceList(const QStringList &Value) { CopyList(*FTablespaceList, Value); }
  // The password written for an account whose authentication the server
  // does not report; without one such an account is created locked.
  QString NewUserPassword;
  // The GRANT part covers only the accounts of UserList, without their
  // authentication (which comes with CREATE USER): a copy to a server whose
  // own accounts must keep their passwords.
  bool GrantsOfCopiedAccounts = false;
  // Accounts ('user'@'host') that the server running the script has
  // already: the GRANT part leaves them out, so that an account there
  // keeps the privileges it has and gets none of the source's account of
  // the same name.
  QStringList AccountsWithoutGrants;
  // An account that the server running the script has already is left as
  // it is there (CREATE USER IF NOT EXISTS): a copy onto a server with
  // accounts of the same names (root, say) keeps their passwords.
  bool KeepExistingUsers = false;
  // name=value: an object of that kind is written under the new name.
  TStringList *RenameProc() const { return FRenameProc.get(); }
  TStringList *RenameViews() const { return FRenameViews.get(); }
  TStringList *RenameFuncs() const { return FRenameFuncs.get(); }
  TStringList *RenameEvents() const { return FRenameEvents.get(); }
  TStringList *RenameUdfs() const { return FRenameUdfs.get(); }

  bool GenerateCreate = false;
  bool GenerateDropDatabase = false; // only with GenerateCreate
  bool GenerateUse = false;
  bool GenerateDropObjects = false;
  bool GenerateSetNames = false;
  bool DataAfterDefinition = false;
  bool DisableForeignChecks = false;
  bool WithDependencies = false;
  bool DeleteAllRecords = false;
  // The server version the definitions are written for (as 50701); 0 or less:
  // the database's own.
  int ByVersion = 0;
  bool RefreshNames = true;
  // Every sequence of the database (MariaDB) too, not only those the
  // chosen tables' columns take their values from: set when the whole
  // database is written.
  bool AllSequences = false;
  bool ExtractDataFromMrgTables = true;
  bool AddSqlMode = false;
  TMyExtractRecordBlockType RecordBlockSizeType = merbtRecordCount;
  // The character set in which merbtBytes counts a statement's bytes.
  TCharsetType BlockSizeCharset = ctUtf8;
  // Above 0: table comments in the definitions are cut to that many characters.
  int TrimComments = 0;
  // Seconds the extractor's own session lets a row stream wait for the reader
  // (net_write_timeout and net_read_timeout of that session).
  int ExtractNetTimeout = 28800;

  // After each INSERT: (sender, table, row number, Abort).
  TDataExtractionEvent OnDataBlock;
  // After each server-level object: (sender, object, Abort); an abort ends
  // only the server-level objects.
  std::function<void(TAbstractMetaData *Sender, TMyHostItem *Object, bool &Abort)>
      OnExtractServerObjectEvent;
  // Around each sequence of the closing pass over every sequence (those a
  // table takes its values from come with the table): (sender, name, Abort)
  // before its text, (sender, name) after it.
  std::function<void(TAbstractMetaData *Sender, const QString &Name, bool &Abort)>
      OnExtractSequence;
  std::function<void(TAbstractMetaData *Sender, const QString &Name)> OnExtractSequenceFinish;
  // Before each account: (sender, 'user'@'host', Abort).
  std::function<void(TAbstractMetaData *Sender, const QString &Account, bool &Abort)> OnExtractUser;
  // Around the GRANT part, and before each account's grants.
  std::function<void(TAbstractMetaData *Sender)> OnExtractPrivStart, OnExtractPrivStop;
  TDataExtractionStartEvent OnExtractPriv;

  QString QuoteObjectName(const QString &Name) const override;

  // One object of the extract list.
  struct TEntry {
    QString Name;
    TMyDepObjType Kind = mdotTable;
    bool operator==(const TEntry &Other) const { return Kind == Other.Kind && Name == Other.Name; }
  };
  // The list reordered so that every object follows those its definition
  // refers to (with AllowAll, also objects not in the list).
  std::vector<TEntry> OrderByDependencies(const std::vector<TEntry> &List, bool AllowAll) const;

protected:
  QString GetNativeInsertStatement(const QString &Table, const QString &Fields,
                                   const QString &Values) override;
  // CREATE TABLE of the listed columns of a table of the database under the
  // new name; empty for a table the database does not hold.
  QString GetNativeCreateStatement(TDataSet *DataSet, const QStringList &FieldNames,
                                   const QString &SourceTable, const QString &NewTable) override;
  int GetNativeServerVersion() const override;
  // A dataset of a named table is re-read block by block.
  bool LimitedQuery(const QString &Table) const override { return !Table.isEmpty(); }
  // The block after the rows read so far, for a MySQL query dataset whose
  // first block held RecordBlockSize rows: along the table's key after the
  // last row's key when the dataset holds the key, else by offset in the
  // key's order.
  bool OpenNextBlock(TDataSet *DataSet, const QString &Table, int Offset,
                     const QStringList &FieldNames) override;

private:
  void AssignList(TStringList &List, const QStringList &Value) const;
  static void CopyList(TStringList &List, const QStringList &Value);
  // A comment or message text through the message-text lookup.
  static QString MessageText(const char *Ident, const char *Format, const TVarRecList &Args = {});
  void Write(const QString &Text);
  // UTF-8 text, written without a detour through UTF-16 into a UTF-8 script.
  void WriteBytes(const QByteArray &Utf8);
  QString Comment(const QString &Text) const;
  // The key that pages follow: the primary key, else a unique NOT NULL
  // column; empty for a table without one.
  static QStringList KeyColumnsOf(const TMyTable *Table);
  // The rows after the key values (literals) in the key's order.
  static QByteArray KeysetCondition(const QStringList &QuotedKeys, const QList<QByteArray> &Values);
  // A table of the database, loaded; nullptr when the database has none of
  // that name.
  TMyTable *LoadedTable(const QString &Name);
  void LoadCollections();
  void WriteServerObjects();
  void RefreshNameLists();
  void WriteHeader();
  // The character set that SET NAMES names: the one the script is written in.
  QString SetNamesCharset() const;
  void WriteUsers();
  void WriteGrants();
  // The host's accounts as 'user'@'host'.
  QStringList AccountNames() const;
  void BuildExtractList();
  void WriteDrops();
  void WriteDefinitions();
  // The sequences of the database (MariaDB), by name; empty where the
  // server has none.
  void LoadSequences();
  // CREATE SEQUENCE with its next value of each sequence named that is not
  // written yet (a DROP first when objects are dropped).
  QString SequencesText(const QStringList &Names);
  // The sequences a table's columns take their values from.
  QStringList SequencesOf(const TMyTable *Table) const;
  // The sequences a view's definition reads, as a table or through a call.
  QStringList SequencesRead(const QString &Definition) const;
  // The sequences a routine's, trigger's or event's body takes values from
  // (NEXTVAL, LASTVAL, SETVAL, NEXT and PREVIOUS VALUE FOR), named as
  // written.
  QStringList SequencesCalled(const QString &Body) const;
  void WriteTriggers();
  // The text that makes a routine, trigger or event, between a switch of the
  // session to the sql_mode the object was made under and one back, when
  // that mode is not the one of the session that read it.
  QString InOwnSqlMode(const TMetaObject *Object, const QString &Text) const;
  void WriteAllTableRows();
  // The rows of one data table (MySqlExtractMetaDataRows.cpp).
  void WriteTableRows(TDataTable *Entry);
  void WriteTableRowsOf(TMyTable *Table, TDataTable *Entry);
  static QString RowsSqlMode(const std::vector<const TMyField *> &Fields, bool AutoIncrement);
  TMetaObject *FindObject(const TEntry &Entry) const;
  QString RenamedName(const TEntry &Entry) const;
  // Passes the error to OnExtractionError; without a handler the run is
  // aborted and the error raised again (call it inside the catch).
  void HandleError(const QString &ObjectName, const std::exception &Error);

  std::unique_ptr<TStringList> FProcedureList, FFunctionList, FViewList, FEventList, FTriggerList,
      FUDFList, FUserList, FServerList, FLogFileGroupList, FTablespaceList;
  std::unique_ptr<TStringList> FRenameProc, FRenameViews, FRenameFuncs, FRenameEvents, FRenameUdfs;
  std::vector<TEntry> FExtractList;
  QStringList FSequences;       // of the database
  QSet<QString> FSequencesDone; // written already
  TStream *FStream = nullptr;
  std::unique_ptr<TServObjHost> FHost; // during Extract: the rows' own connection
  TMyHost *FMyHost = nullptr;
  // The dataset path: the last block statement set, so that the next block
  // can follow its key.
  QString FBlockSql;
  // During Extract: the rows' session reads TIMESTAMP values in UTC.
  bool FRowsInUtc = false;
};

// The wizards' version choice: eight entries whose objects are their indexes.
void FillMySqlVersionList(TStrings *List);
// The ByVersion value of an entry of that list; 0 for any other index.
int MySqlVersionByIndex(int Index);

// A database object of a thread's own (connected) reads and writes its texts
// in four-byte UTF-8 where the server has it: a registration whose client
// set is narrower (latin1) would get "?" for every character outside it, in
// the definitions and in the rows. Reconnects when it must; false when that
// failed.
bool ConnectInFullUnicode(TMyDatabase *Database);

// Rows per page of the table data writer for a table's average row length:
// about 50 MiB, rounded down to the leading digit.
qint64 MySqlExtractPageSize(qint64 AvgRowLength);
