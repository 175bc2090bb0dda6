#pragma once

// The server kind: the one process-wide object that answers every question
// whose answer depends on the database server family (object kinds and their
// names, quoting, display names, generated SQL, completion, registry keys,
// the server-specific classes). Windows and worker threads never test for
// MySQL themselves; they ask GetServerKind(). TBaseServer holds the answers
// that do not depend on the server and the defaults; TMyServer (MyServer.h)
// gives the MySQL ones.
//
// Object kinds are image indexes of the shared image list (ImgIndex,
// ImageIndex, ObjType); object-type codes (QDOType, SubItemDOT) are the
// smaller numbering of the metadata collections (ObjectTypeImages.h maps
// between them).
//
// Operations whose answer belongs to a part of the program that is not here
// yet (a window, a later subsystem) raise EServerKindNotAvailable; callers
// that can do without catch it. Operations the base leaves to the server
// kind raise EAbstractError on TBaseServer.

#include "foundation/localization/BaseVantixAppConsts.h"
#include "metadata/BaseMeta.h"
#include "metadata/BaseSqlParser.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "sqllang/ServerTypes.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <bitset>
#include <functional>
#include <memory>

class TField;
class TDataSet;
class TExplorerObject;
class IExplorerTreeNode;
class ISqlSyntaxAnalysis;
class ISqlEditFrame;
class TServObjAdapter;
class TServObjCollectionAdapter;
class TBaseFavorites;
class TBaseAppSettings;
class TEditorProperties;
class TsqlCommands;
class TSyntAnalyzer;
class TEditorCodeCompletionStyles;
class TEditorCodeCompletionStyle;
struct TSqlSyntaxRange;

// ---------------------------------------------------------------------------
// Shared types of the server kind

// The statement kinds the server kind writes for an object (values 0 to 16).
enum TSqlGenerateType {
  gtDefault,
  gtSelect,
  gtSelectInto,
  gtForSelect,
  gtInsert,
  gtUpdate,
  gtDelete,
  gtExecute,
  gtCreate,
  gtAlter,
  gtDrop,
  gtFields,
  gtParams,
  gtNameAndType,
  gtFullObjectName,
  gtExecuteBlock,
  gtCursor
};

// A set of object-type codes (0 to 255).
using TDatabaseObjectTypes = std::bitset<256>;

// Item groups that completion may put first.
enum TAutoCompleteItem { aciVariable, aciAlias, aciTableFields };

// How a statement changes the editor's context: the kinds the script
// executor asks its statements for.
using TSqlStmtType = TScriptStatementKind;

// The state of an explorer node's object.
enum TErroneousKind { ekGood, ekBad, ekUnknown };

// The first syntax error of an object's text.
struct TPrecompilerError {
  QString ErrorText;
  int ErrorCol = 0;
  int ErrorLine = 0;
};

// ---------------------------------------------------------------------------
// Errors

// An operation whose answer comes with a part of the program that is not
// built here (a window, a later subsystem). It is an error, never an answer:
// callers that can do without it catch this class.
class EServerKindNotAvailable : public Exception {
public:
  explicit EServerKindNotAvailable(const QString &operation);
  QString Operation() const { return FOperation; }

private:
  QString FOperation;
};

// A value entered by the user that cannot be used ("There is an error in
// entry field '%s'.").
class EInvalidInputError : public Exception {
public:
  using Exception::Exception;
};

// Raises EInvalidInputError for the field with that caption: "&&" in the
// caption stays one ampersand, any other "&" is removed. With an empty
// caption the message drops its placeholder instead of formatting.
[[noreturn]] void RaiseInvalidInput(const QString &fieldCaption);

// ---------------------------------------------------------------------------
// Comment syntaxes of the SQL dialect

enum TCommentType { ctFull, ctHalf };

class TCommentStr {
public:
  QString StartStr;
  // Empty for a comment that runs to the end of the line.
  QString FinishStr;
  TCommentType CommentType = ctFull;
};

class TComments {
public:
  TCommentStr *Add();
  TCommentStr *Add(const QString &AStartStr, const QString &AFinishStr, TCommentType ACommentType);
  int Count() const { return int(FItems.size()); }
  TCommentStr *Items(int index) const { return FItems.at(size_t(index)).get(); }

private:
  std::vector<std::unique_ptr<TCommentStr>> FItems;
};

// ---------------------------------------------------------------------------
// What the server kind asks of the parts of the program around it. Each
// answer is installed by the part that owns it (the global data module, the
// explorer, the window manager) when it exists; without one the server kind
// takes the neutral answer stated here.

struct TServerKindLinks {
  // The global current database of the data module; none without a hook.
  std::function<TManagerDatabase *()> CurrentDatabase;
  // The image of the explorer's main-tree node of the database (0 connected,
  // 1 not connected), -1 when the tree has none; -1 without a hook.
  std::function<int(TManagerDatabase *)> DatabaseNodeImage;
  // Redraws the SQL editors of every open window bound to the database (new
  // links after a refresh); nothing without a hook.
  std::function<void(TManagerDatabase *)> RepaintEditorsOfDatabase;
  // Focuses the table in the explorer's SQL assistant; nothing without a hook.
  std::function<void(TManagerDatabase *, const QString &)> SelectTableInAssistant;
  // The explorer closes a database (false when a user of it refused) and
  // unregisters one.
  std::function<bool(TManagerDatabase *)> CloseDatabase;
  std::function<void(TManagerDatabase *, bool ask)> UnregisterDatabase;
  // The explorer's cascade refresh of an object (object-type codes) and the
  // refresh of an object's sub-object nodes (its image).
  std::function<void(const QString &name, int objectType, int subObjectType, TManagerDatabase *)>
      CascadeRefresh;
  std::function<void(const QString &name, int image, TManagerDatabase *)> RefreshSubObjects;
  // The open editor of an object (display name, object-type code) closes;
  // false when it refused. True when there is none.
  std::function<bool(const QString &displayName, int objectType, TManagerDatabase *)>
      CloseObjectWindow;
};

// The SQL editor as the error-position search reads and moves it: lines
// from 0, the selection's line and column from 1.
class ISqlErrorPosEditor {
public:
  virtual ~ISqlErrorPosEditor();
  virtual int LineCount() const = 0;
  virtual QString Line(int index) const = 0;
  virtual int SelLine() const = 0;
  virtual int SelCol() const = 0;
  virtual void SetSelection(int line, int column) = 0;
  // Posts a Left-arrow key press to the editor's window.
  virtual void PostLeftKey() = 0;
  // The error mark at a line and column.
  virtual void SetErrorPos(int line, int column) = 0;
};

// The editor frame as completion and the editor commands use it.
class ISqlEditFrame {
public:
  virtual ~ISqlEditFrame();
  virtual TManagerDatabase *Database() const = 0;
  // The word at the caret of the frame's editor.
  virtual QString CurrentWord() const = 0;
  // The completion kind a command forces (-1 none).
  virtual void SetForcedAutoComplete(int kind) = 0;
  // Runs a command of the editor control (1009 opens the completion list).
  virtual void ExecEditorCommand(int command) = 0;
  // The table aliases of the statement at the caret.
  virtual QStringList TableAliases() const = 0;
  // The syntax analysis of the frame's editor, or none.
  virtual ISqlSyntaxAnalysis *SyntaxAnalysis() const = 0;
};

// The class of explorer node descriptions a server kind makes.
using TExplorerObjectClass = std::function<std::unique_ptr<TExplorerObject>()>;

// ---------------------------------------------------------------------------

class TBaseServer : public QObject {
  Q_OBJECT
public:
  // Takes the application constants, fills the comment syntaxes, creates the
  // favorites store and becomes the process-wide server kind.
  TBaseServer();
  ~TBaseServer() override;

  TMetaRepository *Repository() const { return FRepository.data(); }
  TBaseVantixAppConsts *VantixAppConsts() const { return FVantixAppConsts; }
  TComments *Comments() const { return FComments.get(); }
  // The favorites store of the server family (made on first use).
  TBaseFavorites *Favorite() const;

  TServerKindLinks &Links() { return FLinks; }
  const TServerKindLinks &Links() const { return FLinks; }
  // The database whose names the completion lists offer and put in: the
  // editor's own while it builds its list or puts a name in (none: the
  // program's current database).
  void SetCompletionDatabase(TManagerDatabase *DB) { FCompletionDatabase = DB; }
  TManagerDatabase *CompletionDatabase() const;

  // --- the virtual operations, in the order of the class's table ---------

  virtual void FilterStoredProperty(QObject *Component, const QString &PropName, bool &Store);
  virtual void SplitDisplayName(TMetaDatabase *DB, int ImgIndex, const QString &DisplayName,
                                QString &Name, QString &Args, QString &ParentName,
                                QString &NameSpace, QString &ParentNameSpace, int &ParentImgIndex);
  virtual void SplitFullSubObjName(TMetaDatabase *DB, int ImgIndex, const QString &FullSubObjName,
                                   QString &Name, QString &Args, QString &ParentName,
                                   QString &NameSpace, QString &ParentNameSpace,
                                   int &ParentImgIndex);
  virtual void ReportDatabaseLogin(QObject *Sender);
  virtual QString GetActionCaption(int Kind, int ImgIndex, const QString &ObjName);
  virtual void RepositoryLoadedStep();
  virtual bool IsManagerSysObject(const QString &Name);
  virtual bool IsManagerSysObject(int ImageIndex);
  virtual bool IsObjEditorNonModal(int ImgIndex);
  virtual QString GetDefReportFolder(const QString &DBAlias);
  virtual void FillDBObjectTypes(TMetaDatabase *DB, QList<int> &List, bool AllAvailable,
                                 bool IncludeNonDB);
  virtual int GetObjectTypeCount(TMetaDatabase *DB);
  virtual int GetObjectTypes(TMetaDatabase *DB, int Index);
  virtual TExplorerObjectClass GetExplorerObjectClass();
  virtual QString GetReportNewDatabaseComponentName();
  virtual QString GetReportNewQueryComponentName();
  virtual void DuplicateField(TMetaDatabase *Database, const QString &TableName,
                              const QString &FieldName, TMetaItemsCollection *FieldList);
  virtual int ObjClassToImageIndex(const QMetaObject *ObjClass);
  virtual void RefreshNodeSubObjects(IExplorerTreeNode *Node, TMetaObject *Item);
  virtual TDependencyType DepTypeByQDOType(int QDOType);
  virtual QString GetDefaultPort();
  virtual QString GetLocalHost();
  virtual void DropDatabase(TMetaDatabase *DB, bool Confirm, bool Unregister);
  virtual void FillNameSpaces(TMetaDatabase *DB, TStrings *List);
  virtual bool IsObjVisible(TMetaNamedItem *Obj);
  virtual QString CheckObjectNewName(const QString &Name);
  virtual void CreateTable(TMetaDatabase *DB);
  // Marks the error position of a failed statement in the editor (an
  // ISqlErrorPosEditor).
  virtual void TryToFindErrorPos(TMetaDatabase *DB, QObject *Editor, const Exception &E,
                                 const QString &ErrMsg, int QueryBeginPos, int QueryEndPos,
                                 int CurrLine, int DecCharNo);
  virtual bool HasSQLHelp(int ObjectType);
  virtual bool HasObjGrants(TMetaDatabase *DB, int ObjImgIndex);
  virtual bool HasObjProps(int ObjImgIndex);
  virtual bool CanDuplicateObject(int ImgIndex);
  virtual bool CanExportImportData(int ObjImgIndex);
  virtual bool CanSchemaContainObjects(TMetaDatabase *DB, const QString &NameSpace, int ImgIndex);
  virtual QString GetDefaultSchema(TMetaDatabase *DB);
  // The collection of a kind in a database, nullptr for an unknown code or DB.
  virtual TRefreshableMetaCollection *GetItemsByQDOType(int QDOType, TMetaDatabase *DB,
                                                        bool Refresh = false);
  virtual TMetaNamedItem *GetItemByQDOType(int QDOType, TMetaDatabase *DB, const QString &ObjName,
                                           const QString &ParentName, const QString &NameSpace,
                                           const QString &ParentNameSpace);
  virtual TMetaNamedItem *GetItemByQDOType(int QDOType, TMetaDatabase *DB,
                                           const QString &DisplName);
  virtual TRefreshableMetaCollection *GetTableSubItemsByDOT(TMetaObject *ParentObj, int SubItemDOT);
  virtual TRefreshableMetaCollection *GetPseudoCollOfTable(TMetaDatabase *DB,
                                                           const QString &TableName);
  // The metadata object a node description points to, or nullptr.
  virtual TMetaNamedItem *FindObject(const TExplorerObject *EO, TMetaDatabase *DB);
  virtual QString GetStartQuote();
  virtual QString GetEndQuote();
  virtual bool IsStartQuote(const QString &Value);
  virtual bool IsEndQuote(const QString &Value);
  virtual QString DeleteQuotes(const QString &Name);
  virtual QString GetCorrespondingQuote(const QString &Value);
  virtual int GetFirstNonCommentLine(const QStringList &Lines, int FromLine);
  // The identifier ready to be written into SQL for the database.
  virtual QString FormatIdentifier(const QString &Identifier, TMetaDatabase *Database);
  virtual QString PrepareIdentifier(const QString &Identifier, TMetaDatabase *Database);
  virtual bool SameObjTypes(int Type1, int Type2);
  virtual bool IsSubObject(int ImgIndex);
  virtual bool IsDBObject(int ImgIndex);
  virtual bool IsPseudoObject(int ImgIndex);
  virtual bool IsPersistObject(int ImgIndex);
  virtual bool HasSubObjects(int ImgIndex, bool ForCurOptions);
  virtual bool IsFolder(int ImgIndex);
  virtual bool IsObjFolder(int ImgIndex);
  virtual bool IsSubObjFolder(int ImgIndex);
  virtual bool IsInNameSpace(TMetaDatabase *DB, int ImgIndex, bool ForShowingInDBExplorer);
  virtual bool IsDatabase(TMetaDatabase *DB);
  virtual int GetHostImgIndex(TDBConnectionType ConnectionType);
  virtual int GetObjectImgIndex(TMetaNamedItem *Obj, bool ForShow);
  virtual int GetSchemaImgIndex(TMetaDatabase *DB);
  virtual int GetClassImgIndex(const QMetaObject *AClass);
  virtual QString GetObjectArgs(const IObjectIdentifyingInfo *IdentInfo);
  virtual bool IsObjNameHasArgs(int ImgIndex);
  virtual TDatabaseObjectTypes GetInsightListDBObjects(bool All);
  virtual QString GetObjectName(int ImageIndex);
  virtual QString GetObjectNames(int ImageIndex);
  virtual bool IsCommentSupported(TMetaDatabase *DB, int ObjectType);
  virtual bool IsShowFKDetailsSupported();
  virtual bool IsIndependentHost();
  virtual QString GetObjDisplayName(int ImgIndex, int ParentImgIndex, const QString &Name,
                                    const QString &Args, const QString &ParentName,
                                    const QString &NameSpace, const QString &ParentNameSpace);
  virtual QString GetInfoDisplayName(const IObjectIdentifyingInfo *AInfo);
  virtual void GetDisplayNameParts(TMetaDatabase *DB, int ImgIndex, const QString &DisplayName,
                                   QString &Name, QString &Args, QString &ParentName,
                                   QString &NameSpace, QString &ParentNameSpace,
                                   int &ParentImgIndex);
  virtual void RestoreDesktop(TMetaDatabase *DB);
  virtual void PackFormKeys(TMetaDatabase *DB);
  virtual QString GetAppShortName();
  virtual QString GetWelcomStr(bool Capt);
  virtual QString GetUpdateFileName();
  virtual QString GetMRUKey();
  virtual QString GetFormsKey();
  virtual QString GetDBFormsKey();
  virtual QString GetToolFormsKey();
  virtual QString GetCommonNavBarsKey();
  virtual QString GetDataPrnKey();
  virtual QString GetRepositoryKey();
  virtual QString GetFavoriteObjectsKey();
  virtual QString GetPluginsKey();
  virtual QString GetExportDataKey();
  virtual QString GetImportDataKey();
  virtual QString GetKeyMappingKey();
  virtual QString GetCommonBarsKey();
  virtual void InitMainRepository(TMetaRepository *Repository);
  virtual void RepositoryAfterLoad();
  // The registered hosts; nullptr in the base.
  virtual QObject *GetHostList();
  // Fills the highlighter's link list with the object names of the database.
  virtual void FillLinks(TStrings *Links, TMetaDatabase *DB);
  virtual TDatabaseObjectTypes GetLinkAllowedObjects();
  virtual bool IsServObjectLink(TMetaDatabase *DB, const QString &ObjName);
  virtual void SetCurrentDatabase(TMetaDatabase *DB);
  // Creates the database explorer window (a child of AParent).
  virtual QObject *CreateDBExplorer(QObject *AParent);
  virtual bool ShowToolOptions(int ToolType);
  virtual bool IsHostOptionsNeeded();
  virtual bool IsHostPropsOptionsNeeded();
  virtual bool DbPropsConnectNeeded();
  virtual bool IsDBPropsOptionsNeeded();
  // The detail pages of a table: bit n set for the member n of the settings'
  // TEnvTableDetails.
  virtual quint32 GetSupportedTableDetails();
  virtual TMetaRepository *CreateRepository(QObject *Owner);
  // The server's statement parser and a statement of it, owned by the caller.
  virtual std::unique_ptr<TBaseParser> CreateSqlParser();
  virtual std::unique_ptr<TBaseStatement> CreateSqlStatement();
  virtual QString GetVantixAppConstsClass();
  virtual QString GetObjectSQLText(const TExplorerObject *EO, TMetaDatabase *DB,
                                   TSqlGenerateType SqlType);
  virtual QString GetObjectSQLTextEx(const TExplorerObject *EO, TMetaDatabase *DB,
                                     TSqlGenerateType SqlType, const QString &Alias,
                                     const QString &VarPrefix);
  virtual QString GetQueryPath(TMetaDatabase *DB, const QString &SubKey,
                               bool CommonQueryRepository);
  virtual QString GetQueryPath2(TMetaDatabase *DB, const QString &SubKey,
                                bool CommonQueryRepository);
  virtual bool IsTriggerOldNewTable(const QString &Name);
  virtual TServerType GetEditorServerType(TMetaDatabase *DB);
  virtual TManagerDatabase *CreateManagerDatabase(TCollection *Collection);
  virtual const QMetaObject *GetHostClass();
  virtual void SetDefaultDBProperties(TManagerDatabase *DB);
  virtual void ShowDatabaseError(const Exception &Error, TMetaDatabase *DB,
                                 const QString &ExtMsgText);
  virtual void ShowDatabaseError(const Exception &Error, THost *Host, const QString &ExtMsgText);
  virtual void ShowOriginalHelp(QObject *Sender, const QString &AContext, bool &Handled);
  virtual QString GetCommitStatement();
  virtual QString GetRollbackStatement();
  virtual bool IsDBException(const std::exception &E);
  virtual QString GetNavBarKey(int ObjType);
  virtual QString GetObjString(int ObjType);
  virtual int GetObjTypeByParentName(const QString &AName, TMetaDatabase *DB);
  virtual bool IsHostObject(int ImgIndex);
  virtual bool IsObjectEditable(IExplorerTreeNode *Node);
  virtual bool IsObjectCreatable(IExplorerTreeNode *Node);
  virtual bool IsObjectDropable(IExplorerTreeNode *Node);
  virtual bool IsEnableKeyCommand(int Command);
  virtual void AddObjectsToAutoComplete(const QString &ObjName, int ObjectType, TStrings *List,
                                        TStrings *Display, bool ClearLists);
  virtual void AddItemsToAutoComplete(int ObjectType, TStrings *List, TStrings *Display,
                                      bool ClearLists);
  virtual void AddDatabaseItemsToAutoComplete(ISqlEditFrame *Memo, const QString &Value,
                                              TStrings *List, TStrings *Display, bool &Flag);
  virtual bool ShowFirstInAutoComplete(TAutoCompleteItem ItemType);
  virtual void AddShownFirstItemsToAutoComplete(ISqlEditFrame *Frame, TStrings *List,
                                                TStrings *Display);
  virtual void AddCurTableFieldsToAutoComplete(ISqlEditFrame *Frame, TStrings *List,
                                               TStrings *Display);
  virtual bool IsCorrectLink(ISqlEditFrame *Memo, const QString &Value);
  virtual bool AdjustStatementEnd(QObject *Sender, const TSqlSyntaxRange *Range);
  virtual bool IsInAliasRange(ISqlSyntaxAnalysis *ASyntObj, int APos);
  virtual QString GetAutoCompleteInsertItem(QObject *Sender, const QString &Item, int ImgIndex);
  // The metadata extractor class name.
  virtual QString GetExtractorClass();
  virtual void OpenDataSet(TDataSet *DataSet, int RecordsetNumber);
  // The favorites store of the server family (owned by the caller).
  virtual std::unique_ptr<TBaseFavorites> GetFavoritesClass();
  virtual QString GetFavoritesKey();
  virtual QString GetFavoritesKey2();
  // Adds the server-specific editor commands to the command table.
  virtual void KeyMappingGetExtraCommands(QObject *Sender, TsqlCommands *Commands);
  virtual void ExecExtraCommands(ISqlEditFrame *Frame, int CommandID, const QVariant &Data);
  // Fills the repository's keyword and function lists from the word lists
  // of the analyzer's rules.
  virtual void FillSQLKeywords(QObject *AParser, TMetaRepository *ARepository);
  virtual QString GetEditorOptionsSample();
  virtual int GetSQLDialect(TMetaDatabase *DB);
  virtual TServerPlatform GetServerPlatform(TMetaDatabase *DB);
  virtual bool GetParameters(TStrings *List, const QString &ProcedureName);
  virtual QChar GetParamDeclSeparator();
  virtual bool IsValidProcParamCompletion(ISqlEditFrame *SQLMemo, int Pos, const QString &Params,
                                          int &StartPos, int &ParamNum);
  virtual void GetSearchSchemas(TStrings *List, TMetaDatabase *DB);
  // The highlighting attributes offered (bits over the editor's TEditorAttribute).
  virtual quint64 GetEditorAttributes();
  // Loads the lexer rules of the program resource "LEXER" into an analyzer
  // (TSyntAnalyzer); other objects are left alone.
  virtual void LoadLexer(QObject *Lexer, TServerType ServerType, int Dialect);
  // The table aliases of the statement at the caret; the index of the
  // statement's range in the analysis, -1 when there is none.
  virtual int GetAliases(ISqlSyntaxAnalysis *Memo, TStrings *List, TStrings *Tables);
  virtual int GetAliasesWithTables(ISqlSyntaxAnalysis *Memo, TStrings *List, TStrings *Tables);
  virtual bool GetAliasColumns(ISqlSyntaxAnalysis *Memo, const QString &AliasName, TStrings *List,
                               TStrings *Display);
  // The variables of the statement; -1 (no range) in the base.
  virtual int GetVariable(ISqlSyntaxAnalysis *Memo, TStrings *List, bool BeforeCursor);
  virtual bool GetSQLObjectItems(ISqlEditFrame *Frame, int TagIndex, const QString &ObjectName,
                                 TStrings *List, TStrings *Display);
  virtual void AddVariableToAutoComplete(TStrings *Variable, TStrings *List, TStrings *Display);
  virtual void AddAliasesToAutoComplete(const QStringList &Aliases, TStrings *List,
                                        TStrings *Display);
  virtual void GetFullSubObjNameParts(TMetaDatabase *DB, int ImgIndex,
                                      const QString &FullSubObjName, QString &Name, QString &Args,
                                      QString &ParentName, QString &NameSpace,
                                      QString &ParentNameSpace, int &ParentImgIndex);
  virtual QString GetStatementSeparator();
  virtual bool AlreadyChecked(ISqlSyntaxAnalysis *ASyntObj, int APos);
  virtual bool IsQuoteSupported();
  virtual bool IsStatementEndAdjustable();
  virtual void FillCharsetList(TStrings *List);
  virtual int GetDBDefaultCharset(TMetaDatabase *DB);
  virtual bool IsDBDefaultCharsetExists();
  virtual QString GetAutoCompleteInfoString(TMetaDatabase *DB, const QString &DispString);
  virtual int GetSearchTypes(TMetaDatabase *DB, int Index);
  virtual int GetSearchTypeCount(TMetaDatabase *DB);
  virtual QString GetDefaultService();
  virtual QString GetErrorHint(int ErrKind);
  virtual QString GetFieldNameTemplate(const QString &AName);
  virtual QList<QObject *> GetSQLEditorFavActions(const QString &Source, TMetaDatabase *DB);
  virtual void GetStatementType(TBaseStatement *Stmt, TSqlStmtType &SqlType);
  virtual void HandleExceptOnCommit(const Exception &E, TMetaObject *Obj, bool IsAdd,
                                    bool RaiseError);
  virtual bool IsDebugFavorite(const QString &Source, TMetaDatabase *DB);
  virtual bool IsPluginsSupported();
  virtual bool IsSubobjectsVisible(int ImgIndex);
  virtual bool IsSearchMetadataSupported();
  virtual bool IsViewFavorite(const QString &Source, TMetaDatabase *DB);
  virtual bool IsProcFavorite(const QString &Source, TMetaDatabase *DB);
  virtual void RefreshDDL(TStrings *ALines, const TExplorerObject *EO, bool ARefresh);
  virtual void SaveDBPaths(TManagerDatabase *DB);
  // Empties the folders of DB that are the default folders of its alias
  // (a registration made from it under another alias gets its own).
  void ForgetDefaultDBFolders(TManagerDatabase *DB);
  virtual bool ShowEditorProgress();
  virtual QString SkipLowerCase();
  virtual bool TestBreakpointCondition(const QString &ASource, QObject *ADebugger);
  virtual bool TestBreakpointEvaluation(const QString &ASource, QObject *ADebugger);
  virtual QString GetCloseTranCommandText(bool DoCommit);
  virtual bool IsProjectDatabase(TMetaDatabase *DB);
  // The designer's element kinds (bits over TvDBDObjectType).
  virtual quint32 GetSupportedVDDElements();
  virtual bool DebuggerExists();
  virtual bool EditorBuiltInDebugger();
  virtual int ImageIndexToDTFObjType(int ImageIndex);
  virtual int DTFObjTypeToImageIndex(int ObjType);
  virtual void GetObjectsOfType(TMetaDatabase *DB, const QList<int> &ObjTypes,
                                QList<TMetaNamedItem *> &Objects);
  virtual bool IsBlobForEditor(const TField *Field);
  virtual const TServObjAdapter *GetServerObjectAdapterClass();
  virtual const TServObjCollectionAdapter *GetServerObjectCollectionAdapterClass();
  virtual int GetServerObjectTypeCount(THost *Host);
  virtual int GetServerObjectTypes(THost *Host, int Index);
  virtual QList<int> GetServerObjectTypes(THost *Host);
  virtual TRefreshableMetaCollection *GetHostItemsByQDOType(int QDOType, THost *Host,
                                                            bool Refresh = false);
  virtual TMetaNamedItem *FindHostObject(const TExplorerObject *EO, bool RefreshIfNeed);
  virtual bool IsHostObjFolder(int ImgIndex);
  virtual void RestoreHostDesktop(THost *Host);
  virtual void PackHostFormKeys(THost *Host);
  virtual QString GetHostFormsKey();

  // --- non-virtual operations used by other parts ------------------------

  QString GetAppKeyPath() const;
  QString GetProductName() const;
  QString GetAppName() const;
  QString GetAppFileName() const;
  QString GetAppRegKey() const;
  QString GetSSHKey() const;
  // The web addresses of the application constants (empty when not set).
  QString GetVantixDirectURL() const;
  QString GetFAQURL() const;
  QString GetOnLineDocURL() const;
  QString GetProductDownloadURL() const;
  QString GetProductHomeURL() const;
  QString GetSupportCenterURL() const;
  QString GetProductEmail() const;

  // The display name of a metadata object.
  QString GetObjectDisplayName(TMetaNamedItem *Obj);
  QString GetObjNameFromDisplayName(TMetaDatabase *DB, int ImgIndex, const QString &DisplayName,
                                    bool WithArgs);
  QString GetNameSpaceFromDisplayName(TMetaDatabase *DB, int ImgIndex, const QString &DisplayName);
  // Prefix, name, " on " and parent as the display name of a kind.
  QString GetSchemaNameStyleName(int ImgIndex, int ParentImgIndex, const QString &Name,
                                 const QString &Args, const QString &ParentName,
                                 const QString &NameSpace, const QString &ParentNameSpace,
                                 const QString &TableDelimiter);
  TMetaNamedItem *FindWithDefSchema(TMetaDatabase *DB, TMetaNamedItemCollection *Coll,
                                    const QString &FullObjName);
  // The column collection of the table (or else view) of that display name.
  TRefreshableMetaCollection *FindFields(TMetaDatabase *DB, const QString &TblName);
  // A name taken from the user's own SQL: kept when it is already quoted
  // whole, else FormatIdentifier.
  QString FormatUserIdentifier(const QString &Identifier, TMetaDatabase *Database);
  QString FormatSQL(const QString &SQL);
  bool IsSchema(TMetaDatabase *DB);
  const QMetaObject *ClassByQDOType(TMetaDatabase *DB, int QDOType);
  QString GetQueryPath3(TMetaDatabase *DB, const QString &SubKey, bool CommonQueryRepository);
  // A Boolean option of the explorer settings group (ShowTableSubobjs,
  // SortByAliases, ShowDefPort).
  virtual bool ExplorerOption(const char *name);
  // The application settings the server kind reads, or nullptr.
  TBaseAppSettings *AppSettings();
  // Whether the text names an object of the database (editor links).
  bool IsObjectLink(TMetaDatabase *DB, const QString &Value);
  static bool IsReport(int ImgIndex);
  void LoadFavoriteObjectsItem(IExplorerTreeNode *ParentNode, const QString &Name,
                               TMetaDatabase *DB, int ImgIndex);
  void FillLinksOfCollection(TStrings *Links, TMetaNamedItemCollection *Coll, TMetaDatabase *DB);
  // Per collection class name, the item count of the last link fill (-1
  // when not filled).
  int LinksCollectionCount(const QString &className) const;
  // The user asked whether to stop refreshing a slow database's objects on
  // connection: RefreshOnConn := not Yes.
  void AskNotRefreshOnConnect(QObject *Sender, bool &RefreshOnConn);
  // The pass phrase of an SSH key file (masked input); false when cancelled.
  bool GetISSHPassPhrase(QObject *Sender, QString &PassPr);
  // The SSH login dialog; on OK the user name and password take the entries.
  void GetSSHLoginPrompt(const QString &ASHHHostName, QString &AUserName, QString &APassword,
                         bool &IsSuccess);
  // The application fonts applied to a control tree with the database's
  // font character set (FontOnly is not used).
  void RefreshComponentFont(QObject *Comp, TMetaDatabase *DB, bool FontOnly);
  // The completion tag of an image: empty without an active editor scheme,
  // else "\i<image>\\t\" and, when the scheme has a style for the image,
  // "\S<1-based style position>\".
  QString CompletionImageTag(int ImageIndex);

protected:
  void SetRepository(TMetaRepository *value) { FRepository = value; }
  // The application settings: the process-wide ones unless a subclass
  // answers its own.
  virtual QObject *SettingsRoot();
  // The editor settings of the application settings, or nullptr.
  virtual TEditorProperties *EditorSettings();
  // The completion styles of the active editor scheme; nullptr without one.
  TEditorCodeCompletionStyles *ActiveCompletionStyles();
  // The style of the image in the active scheme, or nullptr.
  TEditorCodeCompletionStyle *FindCompletionStyle(int ImageIndex);
  // A Boolean option of the editor settings' General or CodeCompletion group.
  bool CompletionOption(const char *name);
  TManagerDatabase *GlobalCurrentDatabase() const;
  // Repairs after loading: a unique default alias for every registration
  // with a blank one; today's defaults for registrations of versions that
  // did not store them.
  void AssignMissingAliases();
  void UpgradeDefaultDBProperties();
  // The " on " of display names as this kind writes it.
  virtual QString TableDelimiter();
  [[noreturn]] void RaiseAbstract(const char *operation) const;
  [[noreturn]] void RaiseNotAvailable(const char *operation) const;

private:
  void RememberLinksCollection(TMetaNamedItemCollection *Coll, TMetaDatabase *DB);

  QPointer<TMetaRepository> FRepository;
  TBaseVantixAppConsts *FVantixAppConsts = nullptr;
  std::unique_ptr<TComments> FComments;
  mutable std::unique_ptr<TBaseFavorites> FFavorites;
  std::unique_ptr<TStringList> FFillLinksCollInfo;
  QPointer<TMetaDatabase> FFillLinksDB;
  TServerKindLinks FLinks;
  TManagerDatabase *FCompletionDatabase = nullptr;
};

// The process-wide server kind (the last one created); nullptr before start-up
// creates it and after it is destroyed.
TBaseServer *GetServerKind();

// The hook a report engine's database component calls before it connects;
// set to the server kind's ReportDatabaseLogin while one exists.
using TReportLoginHook = std::function<void(QObject *sender)>;
const TReportLoginHook &ReportLoginHook();

// ---------------------------------------------------------------------------
// Host-object adapters: the operations the host-object windows need of a
// host object and of its collection, answered by the server family.

class TServObjAdapter {
public:
  virtual ~TServObjAdapter();
  virtual void Refresh(TMetaObject *ServObj) const = 0;
  virtual void RefreshIfOld(TMetaObject *ServObj) const = 0;
  virtual void RefreshIfNeed(TMetaObject *ServObj) const = 0;
  virtual QString GetName(TMetaObject *ServObj) const = 0;
  virtual QString GetDefinition(TMetaObject *ServObj) const = 0;
  // The definition to show and to take elsewhere as it stands: no secret
  // in it.
  virtual QString GetShownDefinition(TMetaObject *ServObj) const = 0;
  virtual bool GetRefreshed(TMetaObject *ServObj) const = 0;
  virtual THost *GetHost(TMetaObject *ServObj) const = 0;
  virtual int GetImageIndex(TMetaObject *ServObj, bool ForShow) const = 0;
  virtual void Commit(TMetaObject *ServObj) const = 0;
  // Discards the changes a failed save left in an existing object.
  virtual void Rollback(TMetaObject *ServObj) const = 0;
  virtual void Drop(TMetaObject *ServObj) const = 0;
};

class TServObjCollectionAdapter {
public:
  virtual ~TServObjCollectionAdapter();
  virtual void Refresh(TRefreshableMetaCollection *Coll) const = 0;
  virtual void RefreshNames(TRefreshableMetaCollection *Coll) const = 0;
  virtual void RefreshIfOld(TRefreshableMetaCollection *Coll) const = 0;
  virtual void RefreshNamesIfOld(TRefreshableMetaCollection *Coll) const = 0;
  virtual TMetaObject *FindByName(TRefreshableMetaCollection *Coll, const QString &Name) const = 0;
  virtual void Delete(TRefreshableMetaCollection *Coll, int Index, bool Drop) const = 0;
  virtual bool GetRefreshed(TRefreshableMetaCollection *Coll) const = 0;
  virtual bool GetRefreshedNames(TRefreshableMetaCollection *Coll) const = 0;
  virtual TMetaObject *MoveToPosByName(TRefreshableMetaCollection *Coll,
                                       TMetaObject *Obj) const = 0;
};

// ---------------------------------------------------------------------------
// Plain routines of the unit

// The singular and plural kind names of an object-type code.
QString GetObjectTypeName(int QDOType);
QString GetObjectTypeNames(int QDOType);
QString GetObjectActionCaption(int Kind, int ImgIndex, const QString &ObjName);
// Conversions through a node description of the server kind's class.
QString GetObjectDisplayNameByFullName(TMetaDatabase *DB, const QString &FullName, int Kind);
QString GetFullObjectNameByDisplayName(TMetaDatabase *DB, const QString &DisplayName, int Kind);
// Cuts Name at its first blank or "(" (whichever comes first); Args takes the
// cut-off tail with that character.
void SplitNameArgs(QString &Name, QString &Args);
// The name without identifier quotes (two dot-separated parts at most;
// doubled quotes inside a part stand for one).
QString DeleteNameQuotes(const QString &Name);

// The completion tag of an image (see TBaseServer::CompletionImageTag).
QString GetCodeCompletionImageTag(int ImageIndex);
// Puts a block of completion items in front of the lists: the pair sorted by
// the names (by the display lines with GroupByType), padded to one length;
// the block lists are cleared.
void PrependCompletionItems(TStringList &Names, TStringList &Lines, TStrings *List,
                            TStrings *Display, bool GroupByType);
// Merges the word list of the analyzer's tag rule of that name (the tag
// list of its first condition) into the repository's keyword or function
// list; nothing when the rule does not exist or is no tag rule.
void CopyLexerTagList(TSyntAnalyzer *Analyzer, TMetaRepository *Repository, const QString &RuleName,
                      bool ToFunctions);
// Adds each string of Source that Target lacks (with its object), Target
// sorted meanwhile; Target's Sorted setting is restored.
void MergeStringList(const TStrings *Source, TStringList *Target);

// ---------------------------------------------------------------------------
// Explorer node description: identifies a database object without holding
// it (kind, names, arguments, parent, database). Copied by value with
// Assign, never shared; turned back into the metadata object by the server
// kind's FindObject. The server kind decides the class
// (GetExplorerObjectClass); the Make... factories use it.

class TExplorerObject {
public:
  TExplorerObject();
  virtual ~TExplorerObject();
  TExplorerObject(const TExplorerObject &) = delete;
  TExplorerObject &operator=(const TExplorerObject &) = delete;

  // --- virtual operations, in table order
  virtual void SetDatabase(TManagerDatabase *Value);
  virtual QString GetDisplayName() const;
  virtual QString GetFullName() const;
  virtual void SetFullName(const QString &Value);
  virtual QString GetDisplayNameWONameSpace() const;
  virtual QString GetParentNameSpace() const;
  // The database when it is a registered one, else nullptr.
  virtual TManagerDatabase *CheckDatabase(TMetaDatabase *ADB) const;
  virtual void SetParentNameSpace(const QString &Value);
  // The virtual constructors: each fills this (fresh) object.
  virtual void CreateWithInit(TMetaDatabase *ADB, int AObjType, const QString &AName,
                              const QString &AParentName, const QString &ANameSpace,
                              const QString &AParentNameSpace, const QString &AArgs,
                              int AParentObjType);
  virtual void CreateByObj(TMetaNamedItem *Obj);
  // Copies the description; Erroneous and the precompiler error stay.
  virtual void Assign(const TExplorerObject *Obj);
  virtual TMetaNamedItem *GetObject() const;
  virtual QString GetExplorerNodeText() const;

  // --- the other constructors (fill this object)
  void CreateByDisplayName(TMetaDatabase *ADB, int AObjType, const QString &ADisplayName);
  void CreateByFullSubObjName(TMetaDatabase *ADB, int AObjType, const QString &AFullSubObjName);
  void CreateByIdentInfo(TMetaDatabase *DB, const IObjectIdentifyingInfo *IdentInfo);
  void CreateForHost(const QString &Name, const QString &Port, TDBConnectionType ConnectionType);
  void CreateForHostObject(const QString &HostName, const QString &Port,
                           TDBConnectionType ConnectionType);
  void CreateForHostFolder(const QString &HostName, const QString &Port,
                           TDBConnectionType ConnectionType);

  // --- factories of the server kind's class
  static std::unique_ptr<TExplorerObject>
  MakeWithInit(TMetaDatabase *ADB, int AObjType, const QString &AName,
               const QString &AParentName = QString(), const QString &ANameSpace = QString(),
               const QString &AParentNameSpace = QString(), const QString &AArgs = QString(),
               int AParentObjType = -1);
  static std::unique_ptr<TExplorerObject> MakeByObj(TMetaNamedItem *Obj);
  static std::unique_ptr<TExplorerObject> MakeByDisplayName(TMetaDatabase *ADB, int AObjType,
                                                            const QString &ADisplayName);
  static std::unique_ptr<TExplorerObject> MakeByFullSubObjName(TMetaDatabase *ADB, int AObjType,
                                                               const QString &AFullSubObjName);
  static std::unique_ptr<TExplorerObject> MakeByIdentInfo(TMetaDatabase *DB,
                                                          const IObjectIdentifyingInfo *IdentInfo);
  static std::unique_ptr<TExplorerObject> MakeClone(const TExplorerObject *Obj);
  static std::unique_ptr<TExplorerObject> MakeForHost(const QString &Name, const QString &Port,
                                                      TDBConnectionType ConnectionType);
  static std::unique_ptr<TExplorerObject>
  MakeForHostObject(const QString &HostName, const QString &Port, TDBConnectionType ConnectionType);
  static std::unique_ptr<TExplorerObject>
  MakeForHostFolder(const QString &HostName, const QString &Port, TDBConnectionType ConnectionType);

  // --- properties
  int ObjType() const { return FObjType; }
  void SetObjType(int v) { FObjType = v; }
  QString NameSpace() const { return FNameSpace; }
  void SetNameSpace(const QString &v) { FNameSpace = v; }
  QString Name() const { return FName; }
  void SetName(const QString &v) { FName = v; }
  QString ParentName() const { return FParentName; }
  void SetParentName(const QString &v) { FParentName = v; }
  int ParentObjType() const { return FParentObjType; }
  void SetParentObjType(int v) { FParentObjType = v; }
  QString Args() const { return FArgs; }
  void SetArgs(const QString &v) { FArgs = v; }
  TErroneousKind Erroneous() const { return FErroneous; }
  void SetErroneous(TErroneousKind v) { FErroneous = v; }
  QString FavBody() const { return FFavBody; }
  void SetFavBody(const QString &v) { FFavBody = v; }
  QString FileName() const { return FFileName; }
  void SetFileName(const QString &v) { FFileName = v; }
  // The object bound to the node (not owned).
  void *LinkedObject() const { return FObject; }
  void SetLinkedObject(void *v) { FObject = v; }
  int SubType() const { return FSubType; }
  void SetSubType(int v) { FSubType = v; }
  const TPrecompilerError &PrecompilerError() const { return FPrecompilerError; }
  void SetPrecompilerError(const TPrecompilerError &v) { FPrecompilerError = v; }
  int ParentSubType() const { return FParentSubType; }
  void SetParentSubType(int v) { FParentSubType = v; }
  int TagIndex() const { return FTagIndex; }
  void SetTagIndex(int v) { FTagIndex = v; }
  TManagerDatabase *Database() const { return FDatabase; }

  QString DisplayName() const { return GetDisplayName(); }
  QString DisplayNameWONameSpace() const { return GetDisplayNameWONameSpace(); }
  QString FullName() const { return GetFullName(); }
  QString ParentNameSpace() const { return GetParentNameSpace(); }
  QString ParentDisplayName() const;
  QString FullParentName() const;
  void GetObjAndParentNames(QString &AObjName, QString &AParentName) const;

  // Host nodes: the host's name, port and connection type.
  QString HostName() const;
  QString HostPort() const { return FArgs; }
  TDBConnectionType HostConnectionType() const;
  QString FullHostName() const;

protected:
  void ClearPrecompilerError() { FPrecompilerError = TPrecompilerError(); }

private:
  int FObjType = 0;
  QString FNameSpace;
  QString FName;
  QString FParentName;
  int FParentObjType = -1;
  QString FArgs;
  TErroneousKind FErroneous = ekGood;
  QString FFavBody;
  QString FFileName;
  void *FObject = nullptr;
  int FSubType = -1;
  TPrecompilerError FPrecompilerError;
  int FParentSubType = -1;
  int FTagIndex = 0;
  QPointer<TManagerDatabase> FDatabase;
};

// ---------------------------------------------------------------------------
// Host and database captions, lookups and pickers. They read the registered
// databases of the server kind's repository.

// "host", "host:port", then " (SSH)" / " (HTTP)" for tunnels; the default
// port is not shown.
QString FormatHostDisplayName(const QString &Host, const QString &Port,
                              TDBConnectionType ConnectionType);
QString GetHostDisplayName(THost *Host);
// "Projects" for a project registration, else the host caption.
QString GetDatabaseHostDisplayName(TMetaDatabase *DB);
// alias + " [" + name + "]"; empty for nullptr.
QString FormatDatabaseAliasAndName(TMetaDatabase *DB);
// "Unknown" for nullptr; the alias, or alias and name.
QString GetDatabaseCaption(TMetaDatabase *DB, bool AliasOnly);
// "%s on %s": the database name and the host caption without tunnel mark.
QString FormatDatabaseAlias(const QString &Host, const QString &Port, const QString &DBName);
QString GetDefaultDatabaseAlias(TMetaDatabase *DB);
QString ExtractHostFromCaption(const QString &Caption);
QString ExtractPortFromCaption(const QString &Caption);
TDBConnectionType ConnectionTypeFromCaption(const QString &Caption);
// The registration under that host caption, a connected one first.
TManagerDatabase *FindDatabaseByHostDisplayName(const QString &Caption);
TManagerDatabase *FindDatabaseByHostPort(const QString &Host, const QString &Port,
                                         TDBConnectionType ConnectionType, bool OnlyConnected);
TManagerDatabase *FindDatabaseOfHost(THost *Host, bool OnlyConnected);
// The distinct host captions, each with its host image as object (an integer
// tag read with ObjectTagToInt).
void FillHostNameList(TStrings *List, bool OnlyConnected, bool AddProjects);
// The database captions with the databases as objects; Mode 1 only clears.
void FillDatabaseListForHost(TStrings *List, const QString &HostCaption, bool OnlyConnected,
                             int Mode, bool AliasOnly);
void FillDatabaseList(TStrings *List, bool OnlyConnected, int Mode, bool AliasOnly);

// One entry of a database picker: text, the database and its image (0
// connected, 1 not).
struct TDatabasePickerItem {
  QString Description;
  TManagerDatabase *Value = nullptr;
  int ImageIndex = 1;
};
// The entries of an image combo: erroneous registrations are left out; with
// SortByAliases new entries go before the first that sorts after them.
void FillDatabaseComboItems(QList<TDatabasePickerItem> &Items, const QString &HostCaption,
                            bool OnlyConnected, bool ClearFirst, int Mode, bool AliasOnly);
// The registered database an entry of a picker holds, or nullptr when it
// has been unregistered since the picker was filled: the entry is compared
// with the registrations, never dereferenced.
TManagerDatabase *FindRegisteredDatabase(const QObject *database);
// The entries of an advanced combo: every registration, sorted by text.
void FillDatabaseAdvancedCombo(QList<TDatabasePickerItem> &Items, const QString &HostCaption,
                               bool OnlyConnected, int Mode, bool AliasOnly);

// Integers carried as list objects (never dereferenced).
QObject *IntToObjectTag(int value);
int ObjectTagToInt(const QObject *tag);
