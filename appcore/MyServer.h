#pragma once

// The MySQL server kind: the answers of TBaseServer for MySQL and MariaDB
// servers, the MySQL node description, the host-object adapters and the
// naming and listing routines the MySQL windows share.

#include "appcore/ServObjServer.h"
#include "metadata/MySQLMeta.h"

class TMyServer : public TServObjServer {
  Q_OBJECT
public:
  TMyServer();
  ~TMyServer() override;

  // The database last given to SetCurrentDatabase (a MySQL one), or nullptr.
  TMyDatabase *MyCurrentDatabase() const { return FMyCurrentDatabase; }

  bool IsObjEditorNonModal(int ImgIndex) override;
  QString GetDefReportFolder(const QString &DBAlias) override;
  bool IsManagerSysObject(const QString &Name) override;
  using TBaseServer::IsManagerSysObject;
  void FillDBObjectTypes(TMetaDatabase *DB, QList<int> &List, bool AllAvailable,
                         bool IncludeNonDB) override;
  int GetObjectTypeCount(TMetaDatabase *DB) override;
  int GetObjectTypes(TMetaDatabase *DB, int Index) override;
  TExplorerObjectClass GetExplorerObjectClass() override;
  QString GetReportNewDatabaseComponentName() override;
  QString GetReportNewQueryComponentName() override;
  void ReportDatabaseLogin(QObject *Sender) override;
  // Asks for the new name (again while the list holds it), adds and
  // commits the copy without the primary-key flag, and copies the values
  // on Yes.
  void DuplicateField(TMetaDatabase *Database, const QString &TableName, const QString &FieldName,
                      TMetaItemsCollection *FieldList) override;
  int ObjClassToImageIndex(const QMetaObject *ObjClass) override;
  void RefreshNodeSubObjects(IExplorerTreeNode *Node, TMetaObject *Item) override;
  TDependencyType DepTypeByQDOType(int QDOType) override;
  QString GetDefaultPort() override;
  // Refuses the server's own schemas (checked again once connected), asks,
  // drops, closes and, with Unregister, unregisters without asking; a
  // failed drop leaves the connection state as it was and raises.
  void DropDatabase(TMetaDatabase *DB, bool Confirm, bool Unregister) override;
  void CreateTable(TMetaDatabase *DB) override;
  void TryToFindErrorPos(TMetaDatabase *DB, QObject *Editor, const Exception &E,
                         const QString &ErrMsg, int QueryBeginPos, int QueryEndPos, int CurrLine,
                         int DecCharNo) override;
  bool HasSQLHelp(int ObjectType) override;
  bool HasObjProps(int ObjImgIndex) override;
  bool CanDuplicateObject(int ImgIndex) override;
  bool CanExportImportData(int ObjImgIndex) override;
  TRefreshableMetaCollection *GetItemsByQDOType(int QDOType, TMetaDatabase *DB,
                                                bool Refresh = false) override;
  using TBaseServer::GetItemByQDOType;
  TRefreshableMetaCollection *GetTableSubItemsByDOT(TMetaObject *ParentObj,
                                                    int SubItemDOT) override;
  TRefreshableMetaCollection *GetPseudoCollOfTable(TMetaDatabase *DB,
                                                   const QString &TableName) override;
  TMetaNamedItem *FindObject(const TExplorerObject *EO, TMetaDatabase *DB) override;
  QString GetStartQuote() override;
  QString GetEndQuote() override;
  QString FormatIdentifier(const QString &Identifier, TMetaDatabase *Database) override;
  bool IsSubObject(int ImgIndex) override;
  bool IsPersistObject(int ImgIndex) override;
  bool HasSubObjects(int ImgIndex, bool ForCurOptions) override;
  bool IsFolder(int ImgIndex) override;
  bool IsObjFolder(int ImgIndex) override;
  bool IsSubObjFolder(int ImgIndex) override;
  int GetObjectImgIndex(TMetaNamedItem *Obj, bool ForShow) override;
  QString GetObjectArgs(const IObjectIdentifyingInfo *IdentInfo) override;
  TDatabaseObjectTypes GetInsightListDBObjects(bool All) override;
  QString GetObjectName(int ImageIndex) override;
  QString GetObjectNames(int ImageIndex) override;
  void RestoreDesktop(TMetaDatabase *DB) override;
  void PackFormKeys(TMetaDatabase *DB) override;
  QString GetAppShortName() override;
  QString GetWelcomStr(bool Capt) override;
  QString GetUpdateFileName() override;
  QString GetCommonBarsKey() override;
  void InitMainRepository(TMetaRepository *Repository) override;
  void RepositoryAfterLoad() override;
  void FillLinks(TStrings *Links, TMetaDatabase *DB) override;
  void SetCurrentDatabase(TMetaDatabase *DB) override;
  QObject *CreateDBExplorer(QObject *AParent) override;
  bool ShowToolOptions(int ToolType) override;
  bool IsHostOptionsNeeded() override;
  bool IsHostPropsOptionsNeeded() override;
  quint32 GetSupportedTableDetails() override;
  TMetaRepository *CreateRepository(QObject *Owner) override;
  // A TMyParser and a TMyStatement.
  std::unique_ptr<TBaseParser> CreateSqlParser() override;
  std::unique_ptr<TBaseStatement> CreateSqlStatement() override;
  QString GetVantixAppConstsClass() override;
  QString GetObjectSQLText(const TExplorerObject *EO, TMetaDatabase *DB,
                           TSqlGenerateType SqlType) override;
  QString GetObjectSQLTextEx(const TExplorerObject *EO, TMetaDatabase *DB, TSqlGenerateType SqlType,
                             const QString &Alias, const QString &VarPrefix) override;
  QString GetQueryPath2(TMetaDatabase *DB, const QString &SubKey,
                        bool CommonQueryRepository) override;
  TServerType GetEditorServerType(TMetaDatabase *DB) override;
  TManagerDatabase *CreateManagerDatabase(TCollection *Collection) override;
  const QMetaObject *GetHostClass() override;
  void SetDefaultDBProperties(TManagerDatabase *DB) override;
  void ShowDatabaseError(const Exception &Error, TMetaDatabase *DB,
                         const QString &ExtMsgText) override;
  void ShowDatabaseError(const Exception &Error, THost *Host, const QString &ExtMsgText) override;
  void ShowOriginalHelp(QObject *Sender, const QString &AContext, bool &Handled) override;
  QString GetObjString(int ObjType) override;
  bool IsHostObject(int ImgIndex) override;
  bool IsEnableKeyCommand(int Command) override;
  void AddObjectsToAutoComplete(const QString &ObjName, int ObjectType, TStrings *List,
                                TStrings *Display, bool ClearLists) override;
  QString GetExtractorClass() override;
  std::unique_ptr<TBaseFavorites> GetFavoritesClass() override;
  void KeyMappingGetExtraCommands(QObject *Sender, TsqlCommands *Commands) override;
  void ExecExtraCommands(ISqlEditFrame *Frame, int CommandID, const QVariant &Data) override;
  void FillSQLKeywords(QObject *AParser, TMetaRepository *ARepository) override;
  QString GetEditorOptionsSample() override;
  TServerPlatform GetServerPlatform(TMetaDatabase *DB) override;
  bool GetParameters(TStrings *List, const QString &ProcedureName) override;
  quint64 GetEditorAttributes() override;
  int GetAliases(ISqlSyntaxAnalysis *Memo, TStrings *List, TStrings *Tables) override;
  // The columns of the tables and views the statement at the caret names.
  void AddCurTableFieldsToAutoComplete(ISqlEditFrame *Frame, TStrings *List,
                                       TStrings *Display) override;
  bool IsQuoteSupported() override;
  void FillCharsetList(TStrings *List) override;
  int GetDBDefaultCharset(TMetaDatabase *DB) override;
  QString GetAutoCompleteInfoString(TMetaDatabase *DB, const QString &DispString) override;
  // CREATE, DROP and USE DATABASE (and CONNECT) for the script executor.
  void GetStatementType(TBaseStatement *Stmt, TSqlStmtType &SqlType) override;
  void RefreshDDL(TStrings *ALines, const TExplorerObject *EO, bool ARefresh) override;
  QString SkipLowerCase() override;
  QString GetCloseTranCommandText(bool DoCommit) override;
  bool IsProjectDatabase(TMetaDatabase *DB) override;
  quint32 GetSupportedVDDElements() override;
  bool DebuggerExists() override;
  bool IsBlobForEditor(const TField *Field) override;
  const TServObjAdapter *GetServerObjectAdapterClass() override;
  const TServObjCollectionAdapter *GetServerObjectCollectionAdapterClass() override;
  int GetServerObjectTypeCount(THost *Host) override;
  int GetServerObjectTypes(THost *Host, int Index) override;
  QList<int> GetServerObjectTypes(THost *Host) override;
  TRefreshableMetaCollection *GetHostItemsByQDOType(int QDOType, THost *Host,
                                                    bool Refresh = false) override;
  bool IsHostObjFolder(int ImgIndex) override;
  void RestoreHostDesktop(THost *Host) override;
  void PackHostFormKeys(THost *Host) override;

  // --- MySQL operations used by other parts
  QString GetFormKeySectionByObjType(TMetaDatabase *DB, int ObjType);
  // Offers to store the password anew; true with the new password on OK.
  bool ShowOldHashingAlgorithmError(const Exception &Error, QObject *Connection,
                                    QString &NewPassword);
  // A JSON column of a MySQL query.
  static bool IsJsonField(const TField *Field);
  // The repository's collection-refreshed handler: redraws the editors of
  // the global current database after a refresh of one of its collections.
  void OnRepositoryCollectionRefreshed(QObject *Sender, TRefreshableMetaCollection *Collection,
                                       bool Flag);

  // The metadata log of the repository's commits (wired by
  // InitMainRepository): the script of a committed change is appended to
  // its database's log file, masked, before or after the commit as the
  // database's settings ask, and a failed commit's error after it.
  void MetaLogBeforeCommit(TMetaObject *Obj);
  void MetaLogAfterCommit(TMetaObject *Obj);
  void WriteMetaLog(TMetaObject *Obj, bool After);
  void MetaLogCommitError(QObject *Sender, TMetaObject *Obj, const std::exception &E);

protected:
  QString TableDelimiter() override;

private:
  // Settings of registrations kept by versions before the settings were
  // stored with them (values below "Databases\<n>\PerformanceOptions").
  void MigrateOldPerformanceOptions();

  QPointer<TMyDatabase> FMyCurrentDatabase;
  QString FMetaDataModifyScript;
};

// The process-wide server kind as the MySQL one; nullptr when there is none.
TMyServer *MyServerKind();

// ---------------------------------------------------------------------------
// The MySQL node description: marks objects that failed to load.

class TMyExplorerObject : public TExplorerObject {
public:
  void CreateByObj(TMetaNamedItem *Obj) override;
  void Assign(const TExplorerObject *Obj) override;
  QString GetDisplayNameWONameSpace() const override;
  QString GetFullName() const override;

  bool IsBroken() const { return FIsBroken; }
  void SetIsBroken(bool v) { FIsBroken = v; }
  // The host item of a node inside a host, or nullptr.
  TMyHostItem *MyServObject() const;

private:
  bool FIsBroken = false;
};

// ---------------------------------------------------------------------------
// Host-object adapters of MySQL

class TMyServObjAdapter : public TServObjAdapter {
public:
  void Refresh(TMetaObject *ServObj) const override;
  void RefreshIfOld(TMetaObject *ServObj) const override;
  void RefreshIfNeed(TMetaObject *ServObj) const override;
  QString GetName(TMetaObject *ServObj) const override;
  QString GetDefinition(TMetaObject *ServObj) const override;
  QString GetShownDefinition(TMetaObject *ServObj) const override;
  bool GetRefreshed(TMetaObject *ServObj) const override;
  THost *GetHost(TMetaObject *ServObj) const override;
  int GetImageIndex(TMetaObject *ServObj, bool ForShow) const override;
  void Commit(TMetaObject *ServObj) const override;
  void Rollback(TMetaObject *ServObj) const override;
  void Drop(TMetaObject *ServObj) const override;
};

class TMyServObjCollectionAdapter : public TServObjCollectionAdapter {
public:
  void Refresh(TRefreshableMetaCollection *Coll) const override;
  void RefreshNames(TRefreshableMetaCollection *Coll) const override;
  void RefreshIfOld(TRefreshableMetaCollection *Coll) const override;
  void RefreshNamesIfOld(TRefreshableMetaCollection *Coll) const override;
  TMetaObject *FindByName(TRefreshableMetaCollection *Coll, const QString &Name) const override;
  void Delete(TRefreshableMetaCollection *Coll, int Index, bool Drop) const override;
  bool GetRefreshed(TRefreshableMetaCollection *Coll) const override;
  bool GetRefreshedNames(TRefreshableMetaCollection *Coll) const override;
  TMetaObject *MoveToPosByName(TRefreshableMetaCollection *Coll, TMetaObject *Obj) const override;
};

// ---------------------------------------------------------------------------
// Keyword and function information of completion hints

struct TFunxInfo {
  const char *Name;
  const char *Params;
  const char *Info; // "Syntax:", CR LF, the syntax line, CR LF, the description lines
};
// The 110 keyword rows and the 244 function rows.
const QList<TFunxInfo> &MyKeywordInfos();
const QList<TFunxInfo> &MyFunctionInfos();
// The 184 parameter hints as name=hint (parameters separated by ";").
const TStringList &MyParameterHints();

// ---------------------------------------------------------------------------
// Database operations of the MySQL kind

// The drop question of the explorer's drop command: true at once with the
// drop confirmation off.
bool ConfirmDropObjects(int ImgIndex, bool Multiple, const QString &Name);
// Drops named columns, indexes, foreign keys or triggers (Kind: their
// object-type code) of a table, one commit each; every failure is reported,
// and the answer is false (the collection reloaded) when one failed.
bool DropTableSubObjects(TMetaDatabase *DB, const QString &TableName, int Kind,
                         const QStringList &Names);
// The explanation of a client error code (empty for codes without one).
QString MyConnectErrorExplanation(int ErrorCode, const QString &Host,
                                  TDBConnectionType ConnectionType, const QString &Login,
                                  const QString &Port = QString());
// The error box of a connection error: "Error Code: %d" and the
// explanation as its details.
void ShowMyConnectError(const Exception &Error, const QString &ExtMsgText, const QString &Host,
                        TDBConnectionType ConnectionType, const QString &Login,
                        const QString &Port = QString());

// ---------------------------------------------------------------------------
// Object lookups of the MySQL kind

// The image of a dependency kind (-1 for mdotUnknown).
int MyKindToObjType(int kind);
// An object of the database by dependency kind and name.
TMetaNamedItem *FindObjectByDepType(TMyDatabase *DB, TMyDepObjType Kind, const QString &Name);
// The item of a host-items collection by name (names refreshed), else nullptr.
TMetaNamedItem *FindHostItemByName(TRefreshableMetaCollection *Coll, const QString &Name);
// The best registration under a host caption for host-level work (connected
// 400, SSH 200, HTTP 100, root 50, stored password 40); its host information
// is prepared on the host.
TManagerDatabase *FindBestDatabaseForHost(THost *Host, const QString &HostCaption);

// ---------------------------------------------------------------------------
// MySQL naming and listing routines

// "Select" ... "Drop role"; "<-Unknown->" for the others (low seven bits).
QString GetMySQLPrivilegeName(int Privilege);
// "Hosts", "Logs", ...; empty for an unknown value (low seven bits).
QString GetFlushOptionName(int Option);
// The server's accounts as "user@host", after "CURRENT_USER" when asked.
void FillMySQLUserList(TStrings *Strings, TMetaDatabase *DB, bool AddCurrentUser);
void FormatForeignKeyName(const QString &OwnerTableName, const QString &RefTableName,
                          TMetaNamedItemCollection *ForeignKeys, QString &Name);
// Events: 0 insert, 1 update, 2 delete.
void FormatTriggerName(const QString &TableName, int Events, bool After, QString &Name,
                       TMyList *Triggers);
void NumberNameForDup(const QString &Template, const QString &TableName, TMyList *List,
                      QString &Name);
// False at the first blank, ".", "/" or "\" of the name; *Message then holds
// the text to show.
bool CheckNameChars(const QString &Name, QString *Message = nullptr);
bool TableHasAutoIncrement(TMetaDatabase *DB, const QString &TableName);
void FindTablesByNames(TMetaDatabase *DB, const QString &CommaText, QList<TMyTable *> &List);
