/*
 * Keeps the settings of the explorer, the editors, the SQL monitor, the query builder, the diagram
 * designer, the reports and other tools in objects whose values are Qt properties, so they can be
 * reached by name as well as through typed calls. TBaseToolOptions is the entry point: its getters
 * hand out live group objects, and its group setters copy into those objects with Assign instead
 * of replacing them. TMyToolOptions puts MySQL subclasses into four of the slots and adds three
 * groups of its own. Starting values come mostly from field initialisers, and Init is a separate
 * call that the inline constructors do not make. Where a setting has both a StoredTypes enum and a
 * program enum, the property uses the StoredTypes one and a second pair of accessors serves the
 * program.
 */
#pragma once

#include "appcore/GridOptions.h"
#include "appcore/OptionGroups.h"
#include "appcore/QBStyle.h"
#include "appcore/vDBDModelOptions.h"

#include "metadata/BaseMeta.h"
#include "metadata/BaseSqlParser.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"

#include <QChar>
#include <QObject>
#include <QString>

// The options of the program's tools ("Preferences\Environment\Tools"): a
// few values of their own and one group per tool. An owner creates the
// groups that the MySQL classes replace through its virtual Create
// operations, on first use (a constructor cannot call the subclass's).

class TBaseDBExplorerOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool ShowHosts READ ShowHosts WRITE SetShowHosts)
  Q_PROPERTY(bool ShowTableSubobjs READ ShowTableSubobjs WRITE SetShowTableSubobjs)
  Q_PROPERTY(AppOptionTypes::TEnvTableDetails TableDetails READ TableDetails WRITE SetTableDetails)
  Q_PROPERTY(AppOptionTypes::TEnvObjDetails ObjDetails READ ObjDetails WRITE SetObjDetails)
  Q_PROPERTY(bool ShowDefPort READ ShowDefPort WRITE SetShowDefPort)
  Q_PROPERTY(bool ShowExplTabRootNode READ ShowExplTabRootNode WRITE SetShowExplTabRootNode)
  Q_PROPERTY(int RecentCount READ RecentCount WRITE SetRecentCount)
  Q_PROPERTY(bool RenameInPlace READ RenameInPlace WRITE SetRenameInPlace)
  Q_PROPERTY(bool SortByAliases READ SortByAliases WRITE SetSortByAliases)
  Q_PROPERTY(bool RefreshOnShowInSQLAssistant READ RefreshOnShowInSQLAssistant WRITE
                 SetRefreshOnShowInSQLAssistant)
  Q_PROPERTY(bool ShowHint READ ShowHint WRITE SetShowHint)
  Q_PROPERTY(
      bool AutoExpandNavigationPane READ AutoExpandNavigationPane WRITE SetAutoExpandNavigationPane)
  Q_PROPERTY(bool SearchByCategory READ SearchByCategory WRITE SetSearchByCategory)
  Q_PROPERTY(
      bool UseCaseSensitiveSearch READ UseCaseSensitiveSearch WRITE SetUseCaseSensitiveSearch)
  Q_PROPERTY(
      bool SearchInCollapsedNodes READ SearchInCollapsedNodes WRITE SetSearchInCollapsedNodes)
  Q_PROPERTY(bool SearchStartWith READ SearchStartWith WRITE SetSearchStartWith)
public:
  // The body is empty because the field initialisers below already give every value a default, so
  // a new group can be read before Init has been called.
  explicit TBaseDBExplorerOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  // Virtual because the owner holds this group through a base pointer: a subclass with more values
  // can override it and still be reached by a call on that pointer.
  virtual void Init();
  // The parameter is the common base type, so a source of another class can arrive here, and its
  // type has to be tested before its values are read as this group's.
  void Assign(TPersistent *Source) override;

  // A stored value outside the list reads as tdFields.
  TEnvTableDetails TableDetails() const;
  // Stores the value without a check, since the range test is made on reading. The field can
  // therefore hold a number outside the list while callers of TableDetails() see tdFields, so code
  // in this class should also read through the getter.
  void SetTableDetails(TEnvTableDetails Value) { FTableDetails = Value; }
  // Has no Q_PROPERTY, unlike the other values of this group. Code that walks the properties by
  // name does not meet it, so anything that must copy or keep it has to name it explicitly.
  bool HideEmptySchemas() const { return FHideEmptySchemas; }
  void SetHideEmptySchemas(bool Value) { FHideEmptySchemas = Value; }

private:
  // Written out by hand instead of with TESSALY_OPTION because its getter does more than return
  // the field. The default is the same value the getter falls back to.
  TEnvTableDetails FTableDetails = tdFields;
  bool FHideEmptySchemas = false;

  // Each TESSALY_OPTION line takes a type, a name and a default, and supplies the reader and
  // writer that the Q_PROPERTY of the same name refers to: ShowHosts gives ShowHosts() and
  // SetShowHosts(), with the value in FShowHosts. A new option needs both lines with matching
  // names, because the code moc generates calls these functions.
  TESSALY_OPTION(bool, ShowHosts, true)
  TESSALY_OPTION(bool, ShowTableSubobjs, false)
  TESSALY_OPTION(TEnvObjDetails, ObjDetails, odDDL)
  TESSALY_OPTION(bool, ShowDefPort, false)
  TESSALY_OPTION(bool, ShowExplTabRootNode, false)
  TESSALY_OPTION(int, RecentCount, 10)
  TESSALY_OPTION(bool, RenameInPlace, false)
  TESSALY_OPTION(bool, SortByAliases, false)
  TESSALY_OPTION(bool, RefreshOnShowInSQLAssistant, true)
  TESSALY_OPTION(bool, ShowHint, true)
  TESSALY_OPTION(bool, AutoExpandNavigationPane, true)
  TESSALY_OPTION(bool, SearchByCategory, false)
  TESSALY_OPTION(bool, UseCaseSensitiveSearch, false)
  TESSALY_OPTION(bool, SearchInCollapsedNodes, true)
  TESSALY_OPTION(bool, SearchStartWith, false)
};

// Adds one value to the general explorer group, and it is a list object, not a plain value. That
// is why it needs a constructor with a body elsewhere and accessors of its own in place of a
// TESSALY_OPTION line.
class TMyDBExplorerOptions : public TBaseDBExplorerOptions {
  Q_OBJECT
  Q_PROPERTY(TStrings *RefreshOnConnHosts READ RefreshOnConnHosts WRITE SetRefreshOnConnHosts)
public:
  // Has to give FRefreshOnConnHosts its list, since that field has no initialiser and the getter
  // returns it as it is.
  explicit TMyDBExplorerOptions(QObject *parent = nullptr);
  // The host list is the explorer's to keep: Assign leaves it.
  void Assign(TPersistent *Source) override;

  // Returns the group's own list and not a copy, so a caller that adds or removes a host changes
  // the options at once, without going through the setter.
  TStrings *RefreshOnConnHosts() const { return FRefreshOnConnHosts; }
  // Accepts any TStrings, although the field is a TStringList: callers need not build the exact
  // class that is used inside.
  void SetRefreshOnConnHosts(TStrings *Value);

private:
  // Left uninitialised at its declaration; it has no meaning until the constructor has set it.
  TStringList *FRefreshOnConnHosts;
};

// The part of the table editor's settings that does not depend on the kind of server.
// TBaseToolOptions hands the group out as this type, so general code can use these values without
// knowing the MySQL subclass.
class TBaseTableEditorOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool OpenFieldsTab READ OpenFieldsTab WRITE SetOpenFieldsTab)
  Q_PROPERTY(bool ShowObjExplorer READ ShowObjExplorer WRITE SetShowObjExplorer)
  Q_PROPERTY(bool DoNotRecCount READ DoNotRecCount WRITE SetDoNotRecCount)
public:
  explicit TBaseTableEditorOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  // Virtual so that the MySQL version, which has more values to set, runs when Init is called
  // through a TBaseTableEditorOptions pointer.
  virtual void Init();
  void Assign(TPersistent *Source) override;

  TESSALY_OPTION(bool, OpenFieldsTab, true)
  TESSALY_OPTION(bool, ShowObjExplorer, true)
  TESSALY_OPTION(bool, DoNotRecCount, false)
};

// Adds the storage engine settings and two more switches. The engine is kept once, as the
// StoredTypes enum, and shown through two pairs of accessors: one typed for the program and one
// that the DefaultStorageEngine property reads and writes.
class TMyTableEditorOptions : public TBaseTableEditorOptions {
  Q_OBJECT
  Q_PROPERTY(
      bool ServerDefStorageEngine READ ServerDefStorageEngine WRITE SetServerDefStorageEngine)
  Q_PROPERTY(StoredTypes::TMyTableType DefaultStorageEngine READ StoredDefaultStorageEngine WRITE
                 SetStoredDefaultStorageEngine)
  Q_PROPERTY(bool ShowTableStatus READ ShowTableStatus WRITE SetShowTableStatus)
  Q_PROPERTY(
      bool AllowEditTablesWithNoKey READ AllowEditTablesWithNoKey WRITE SetAllowEditTablesWithNoKey)
public:
  explicit TMyTableEditorOptions(QObject *parent = nullptr) : TBaseTableEditorOptions(parent) {}
  // Replaces the base version for this class, so the base's values are handled here too only if
  // the body calls TBaseTableEditorOptions::Init itself.
  void Init() override;

  // Converts by number, not by name. The two TMyTableType enums must therefore give the same
  // number to the same engine; adding or moving an entry in one of them alone would make a stored
  // choice come back as a different engine.
  TMyTableType DefaultStorageEngine() const { return TMyTableType(FDefaultStorageEngine); }
  // The reverse conversion of DefaultStorageEngine(), under the same rule: a value with no
  // counterpart in the StoredTypes enum would be kept as a bare number without a name.
  void SetDefaultStorageEngine(TMyTableType Value) {
    FDefaultStorageEngine = StoredTypes::TMyTableType(Value);
  }
  // The property's reader. It returns the field without conversion, so code that works through the
  // property deals with the StoredTypes names and does not depend on the program's enum.
  StoredTypes::TMyTableType StoredDefaultStorageEngine() const { return FDefaultStorageEngine; }
  // Writes the same field as SetDefaultStorageEngine, so the last call of either one wins and the
  // two views cannot drift apart.
  void SetStoredDefaultStorageEngine(StoredTypes::TMyTableType Value) {
    FDefaultStorageEngine = Value;
  }

private:
  // Applies until something is assigned; DefaultStorageEngine() gives the program's enum value
  // with the same number.
  StoredTypes::TMyTableType FDefaultStorageEngine = StoredTypes::myttMyISAM;

  TESSALY_OPTION(bool, ServerDefStorageEngine, true)
  TESSALY_OPTION(bool, ShowTableStatus, true)
  TESSALY_OPTION(bool, AllowEditTablesWithNoKey, false)
};

// Settings for running queries and showing their results. The values are independent fields,
// except that LogQueriesWithError is a second, inverted view of DontLogQueriesWithError.
class TBaseSQLEditorOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool AlwaysSaveFavorite READ AlwaysSaveFavorite WRITE SetAlwaysSaveFavorite)
  Q_PROPERTY(bool ExplainQuery READ ExplainQuery WRITE SetExplainQuery)
  Q_PROPERTY(bool FetchAll READ FetchAll WRITE SetFetchAll)
  Q_PROPERTY(bool ShowEachResult READ ShowEachResult WRITE SetShowEachResult)
  Q_PROPERTY(bool QueryResultsOnSameTab READ QueryResultsOnSameTab WRITE SetQueryResultsOnSameTab)
  Q_PROPERTY(bool ShowStrPlan READ ShowStrPlan WRITE SetShowStrPlan)
  Q_PROPERTY(bool ExecuteSelText READ ExecuteSelText WRITE SetExecuteSelText)
  Q_PROPERTY(
      bool DontLogQueriesWithError READ DontLogQueriesWithError WRITE SetDontLogQueriesWithError)
  Q_PROPERTY(bool SQLEditorKeepContents READ SQLEditorKeepContents WRITE SetSQLEditorKeepContents)
  Q_PROPERTY(int NextTabRegName READ NextTabRegName WRITE SetNextTabRegName)
  Q_PROPERTY(bool RefreshDBExplorer READ RefreshDBExplorer WRITE SetRefreshDBExplorer)
  Q_PROPERTY(bool SameQueriesForAllDb READ SameQueriesForAllDb WRITE SetSameQueriesForAllDb)
public:
  explicit TBaseSQLEditorOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  // TMySQLEditorOptions overrides this, and being virtual it is found even when the owner calls it
  // through the base type.
  virtual void Init();
  void Assign(TPersistent *Source) override;

  // The positive form of a flag that is stored as a negative. With the default
  // DontLogQueriesWithError of true, this returns false. There is no second field to keep in step,
  // and the property keeps its negative name.
  bool LogQueriesWithError() const { return !FDontLogQueriesWithError; }
  // Inverts before storing: SetLogQueriesWithError(true) writes false to FDontLogQueriesWithError.
  // Dropping the negation here or in the getter alone would turn the setting round on each read
  // after a write.
  void SetLogQueriesWithError(bool Value) { FDontLogQueriesWithError = !Value; }

  // ExecuteSelText, DontLogQueriesWithError, SQLEditorKeepContents and ShowEachResult start
  // switched on and the other switches start off. NextTabRegName is a number that starts at 1.
  TESSALY_OPTION(bool, AlwaysSaveFavorite, false)
  TESSALY_OPTION(bool, ExplainQuery, false)
  TESSALY_OPTION(bool, FetchAll, false)
  TESSALY_OPTION(bool, ShowEachResult, true)
  TESSALY_OPTION(bool, QueryResultsOnSameTab, false)
  TESSALY_OPTION(bool, ShowStrPlan, false)
  TESSALY_OPTION(bool, ExecuteSelText, true)
  TESSALY_OPTION(bool, DontLogQueriesWithError, true)
  TESSALY_OPTION(bool, SQLEditorKeepContents, true)
  TESSALY_OPTION(int, NextTabRegName, 1)
  TESSALY_OPTION(bool, RefreshDBExplorer, false)
  TESSALY_OPTION(bool, SameQueriesForAllDb, false)
};

// Has no properties of its own; it differs from the general group just in its constructor and its
// Init. A default that is to differ for MySQL must be assigned in the constructor body, because
// the base's field initialisers have run by then and cannot be replaced from a subclass.
class TMySQLEditorOptions : public TBaseSQLEditorOptions {
  Q_OBJECT
public:
  explicit TMySQLEditorOptions(QObject *parent = nullptr);
  void Init() override;
};

// Settings for running scripts. The batch options exist in two types: the script runner's own set,
// and the StoredTypes flags that are kept in the field and that the property exposes.
class TBaseSQLScriptOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool ParseSQL READ ParseSQL WRITE SetParseSQL)
  Q_PROPERTY(bool MsgWhenDone READ MsgWhenDone WRITE SetMsgWhenDone)
  Q_PROPERTY(bool ExecuteSelText READ ExecuteSelText WRITE SetExecuteSelText)
  Q_PROPERTY(bool NotClearErrorsOnExecSelText READ NotClearErrorsOnExecSelText WRITE
                 SetNotClearErrorsOnExecSelText)
  Q_PROPERTY(StoredTypes::TBaseScriptOptions BatchOptions READ StoredBatchOptions WRITE
                 SetStoredBatchOptions)
  Q_PROPERTY(bool RegisterDatabases READ RegisterDatabases WRITE SetRegisterDatabases)
  Q_PROPERTY(bool DisableLexer READ DisableLexer WRITE SetDisableLexer)
public:
  explicit TBaseSQLScriptOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  // Not virtual. If a subclass of this group is ever returned by CreateSQLScriptOptions, a call
  // through the base pointer runs this version, so the function has to become virtual before such
  // a subclass can have its own.
  void Init();
  void Assign(TPersistent *Source) override;

  // The script runner's option set.
  ::TBaseScriptOptions BatchOptions() const;
  // The leading :: selects the script runner's type over the StoredTypes one with the same name.
  // Callers in the program use this pair and leave the Stored pair to the property.
  void SetBatchOptions(const ::TBaseScriptOptions &Value);
  StoredTypes::TBaseScriptOptions StoredBatchOptions() const { return FBatchOptions; }
  // Replaces the whole set of flags. To switch one flag, read StoredBatchOptions(), change that
  // flag and write the result back, or the other flags are lost.
  void SetStoredBatchOptions(StoredTypes::TBaseScriptOptions Value) { FBatchOptions = Value; }

private:
  // Starts with three flags joined in one value: rollback on error, autostart and auto connect.
  // Options left out of this expression are off by default.
  StoredTypes::TBaseScriptOptions FBatchOptions =
      StoredTypes::bsoRollbackOnError | StoredTypes::bsoAutostart | StoredTypes::bsoAutoConnect;

  TESSALY_OPTION(bool, ParseSQL, true)
  TESSALY_OPTION(bool, MsgWhenDone, true)
  TESSALY_OPTION(bool, ExecuteSelText, true)
  TESSALY_OPTION(bool, NotClearErrorsOnExecSelText, true)
  TESSALY_OPTION(bool, RegisterDatabases, true)
  TESSALY_OPTION(bool, DisableLexer, false)
};

// Settings of the SQL monitor: which operations it shows, and how it logs them to a file. The set
// of operations is a flags value, so several kinds can be chosen at once in a single property.
class TSQLMonitorOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(AppOptionTypes::TSQLMonitorOperations SQLMonitorOperations READ SQLMonitorOperations
                 WRITE SetSQLMonitorOperations)
  Q_PROPERTY(bool ShowTime READ ShowTime WRITE SetShowTime)
  Q_PROPERTY(bool LogSQLEvents READ LogSQLEvents WRITE SetLogSQLEvents)
  Q_PROPERTY(QString SQLLogFile READ SQLLogFile WRITE SetSQLLogFile)
  Q_PROPERTY(bool ClearSQLLog READ ClearSQLLog WRITE SetClearSQLLog)
  Q_PROPERTY(int SQLLogLimit READ SQLLogLimit WRITE SetSQLLogLimit)
  Q_PROPERTY(bool OnTop READ OnTop WRITE SetOnTop)
public:
  explicit TSQLMonitorOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  virtual void Init();
  void Assign(TPersistent *Source) override;
  // The first ten operations.
  static TSQLMonitorOperations DefaultOperations();

  // The default comes from a function and not a constant expression. DefaultOperations is static
  // and uses no object, so calling it while the fields are still being built does not depend on
  // the order in which they are declared.
  TESSALY_OPTION(TSQLMonitorOperations, SQLMonitorOperations, DefaultOperations())
  TESSALY_OPTION(bool, ShowTime, true)
  TESSALY_OPTION(bool, LogSQLEvents, false)
  TESSALY_OPTION(QString, SQLLogFile, QString())
  TESSALY_OPTION(bool, ClearSQLLog, false)
  TESSALY_OPTION(int, SQLLogLimit, 50)
  TESSALY_OPTION(bool, OnTop, false)
};

// MySQL also shows the pings of the server.
class TMySQLMonitorOptions : public TSQLMonitorOptions {
  Q_OBJECT
public:
  // DefaultOperations is static and the base initialiser calls it directly, so it cannot be
  // overridden from here. A larger set has to be assigned after the base part has been built,
  // which is the work of this constructor.
  explicit TMySQLMonitorOptions(QObject *parent = nullptr);
  // Needed besides the constructor, because the base Init knows nothing of the operation that
  // MySQL adds.
  void Init() override;
};

// Mixes plain values with two nested objects, the script format and the style. The objects belong
// to the group for its whole life; assigning to either property changes their contents and not the
// pointers.
class TBaseQueryBuilderOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(AppOptionTypes::TQBOptions General READ General WRITE SetGeneral)
  Q_PROPERTY(QBStyleTypes::TQBScriptFormat *ScriptFormat READ ScriptFormat WRITE SetScriptFormat)
  Q_PROPERTY(TQBStyle *Style READ Style WRITE SetStyle)
  Q_PROPERTY(AppOptionTypes::TQBVisibleTabs Tabs READ Tabs WRITE SetTabs)
  Q_PROPERTY(bool OnlySelect READ OnlySelect WRITE SetOnlySelect)
  Q_PROPERTY(bool UnionAllByDefault READ UnionAllByDefault WRITE SetUnionAllByDefault)
  Q_PROPERTY(bool UseIcons READ UseIcons WRITE SetUseIcons)
  Q_PROPERTY(bool ExplainQuery READ ExplainQuery WRITE SetExplainQuery)
public:
  // Must create both nested objects, since the setters below call Assign on them without a test
  // for null.
  explicit TBaseQueryBuilderOptions(QObject *parent = nullptr);
  void Init();
  void Assign(TPersistent *Source) override;

  QBStyleTypes::TQBScriptFormat *ScriptFormat() const { return FScriptFormat; }
  // Copies into the existing object, so a pointer obtained earlier from ScriptFormat() remains the
  // current one. The object passed in is not kept, and the caller still has to dispose of it.
  void SetScriptFormat(QBStyleTypes::TQBScriptFormat *Value) { FScriptFormat->Assign(Value); }
  TQBStyle *Style() const { return FStyle; }
  // Works like SetScriptFormat: the style object stays the same and takes over the values of the
  // one passed in.
  void SetStyle(TQBStyle *Value) { FStyle->Assign(Value); }

private:
  // Neither this nor FStyle has an initialiser, and neither is reassigned by the accessors above,
  // so the constructor is the place where both must be set.
  QBStyleTypes::TQBScriptFormat *FScriptFormat;
  TQBStyle *FStyle;

  // General and Tabs are sets of flags. General starts with the single flag qboRowSelect, Tabs
  // with four flags joined by |, so a tab that is not in that list is off by default.
  TESSALY_OPTION(TQBOptions, General, qboRowSelect)
  TESSALY_OPTION(TQBVisibleTabs, Tabs,
                 (qbtCriterions | qbtSelection | qbtGroupCriterions | qbtSorting))
  TESSALY_OPTION(bool, OnlySelect, false)
  TESSALY_OPTION(bool, UnionAllByDefault, true)
  TESSALY_OPTION(bool, UseIcons, false)
  TESSALY_OPTION(bool, ExplainQuery, false)
};

// Exchanges its values with the diagram designer in both directions. An option that also exists in
// the model options needs handling in both Assign and AssignTo, or a change made on one side would
// not survive the trip to the other.
class TBaseVDDOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool ShowGrid READ ShowGrid WRITE SetShowGrid)
  Q_PROPERTY(bool SnapToGrid READ SnapToGrid WRITE SetSnapToGrid)
  Q_PROPERTY(int GridXSize READ GridXSize WRITE SetGridXSize)
  Q_PROPERTY(int GridYSize READ GridYSize WRITE SetGridYSize)
  Q_PROPERTY(vDBDModelTypes::TvdModelNotation Notation READ Notation WRITE SetNotation)
  Q_PROPERTY(bool DrawPKFirst READ DrawPKFirst WRITE SetDrawPKFirst)
  Q_PROPERTY(bool ShowEntIcons READ ShowEntIcons WRITE SetShowEntIcons)
  Q_PROPERTY(bool ShowAttrIcons READ ShowAttrIcons WRITE SetShowAttrIcons)
  Q_PROPERTY(bool DrawFKNames READ DrawFKNames WRITE SetDrawFKNames)
  Q_PROPERTY(bool ShowOnlyNames READ ShowOnlyNames WRITE SetShowOnlyNames)
  Q_PROPERTY(bool ShowAttrInfo READ ShowAttrInfo WRITE SetShowAttrInfo)
  Q_PROPERTY(bool DrawPageBounds READ DrawPageBounds WRITE SetDrawPageBounds)
public:
  explicit TBaseVDDOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init();
  // From another group, or from the designer's model options (DrawGrid into
  // ShowGrid, the others by name).
  void Assign(TPersistent *Source) override;

protected:
  // Into another group, or into the designer's model options.
  void AssignTo(TPersistent *Dest) override;

  // The one value whose name differs on the designer's side, where it is DrawGrid. A copy that
  // matches the names alone would miss it, so it needs its own line in each direction.
  TESSALY_OPTION(bool, ShowGrid, true)
  TESSALY_OPTION(bool, SnapToGrid, true)
  TESSALY_OPTION(int, GridXSize, 10)
  TESSALY_OPTION(int, GridYSize, 10)
  TESSALY_OPTION(TvdModelNotation, Notation, mnIDEF1x)
  TESSALY_OPTION(bool, DrawPKFirst, true)
  TESSALY_OPTION(bool, ShowEntIcons, true)
  TESSALY_OPTION(bool, ShowAttrIcons, true)
  TESSALY_OPTION(bool, DrawFKNames, false)
  TESSALY_OPTION(bool, ShowOnlyNames, false)
  TESSALY_OPTION(bool, ShowAttrInfo, true)
  TESSALY_OPTION(bool, DrawPageBounds, true)
};

// One saved part of the data print settings: the print preview keeps the
// values of its report link here, by name, and takes them back (the print
// preview of data, a later part of the program, fills it).
class TPrintDataStoredOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(TStrings *Values READ Values WRITE SetValues)
public:
  explicit TPrintDataStoredOptions(QObject *parent = nullptr);
  void Assign(TPersistent *Source) override;
  // Gives out the live list: the print preview can fill it in place, and the change is part of the
  // options at once.
  TStrings *Values() const { return FValues; }
  void SetValues(TStrings *Value);

private:
  // Has no initialiser; the constructor has to set it before Values() is used.
  TStringList *FValues;
};

// Keeps the print settings as fourteen objects of the same class in one array, and offers each
// under its own property. Those properties have no WRITE, so the object for a part cannot be
// exchanged through them, though the values inside it can be changed. The page number format is a
// plain value and has no entry in the array.
class TBaseReportOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(quint8 PaperSize READ PaperSize WRITE SetPaperSize)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptCards READ PrintDataOptCards)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptDetails READ PrintDataOptDetails)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptExpanding READ PrintDataOptExpanding)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptFormatting READ PrintDataOptFormatting)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptLevels READ PrintDataOptLevels)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptOnEveryPage READ PrintDataOptOnEveryPage)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptPagination READ PrintDataOptPagination)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptPreview READ PrintDataOptPreview)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptRefinements READ PrintDataOptRefinements)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptSelection READ PrintDataOptSelection)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptSize READ PrintDataOptSize)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataOptView READ PrintDataOptView)
  Q_PROPERTY(AppOptionTypes::TdxPageNumberFormat PrintDataPageNumberFormat READ
                 PrintDataPageNumberFormat WRITE SetPrintDataPageNumberFormat)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataPrinterPage READ PrintDataPrinterPage)
  Q_PROPERTY(TPrintDataStoredOptions *PrintDataReportTitle READ PrintDataReportTitle)
  Q_PROPERTY(AppOptionTypes::TPrintDataOptions DontSavePrintDataOpts READ DontSavePrintDataOpts
                 WRITE SetDontSavePrintDataOpts)
public:
  // Has to fill all the entries of FParts, because the named getters and Part() return them
  // without a test.
  explicit TBaseReportOptions(QObject *parent = nullptr);
  void Init();
  void Assign(TPersistent *Source) override;

  // The numbers serve as indexes into FParts, from 0 for rpCards to 13 for rpReportTitle.
  enum TPart {
    rpCards,
    rpDetails,
    rpExpanding,
    rpFormatting,
    rpLevels,
    rpOnEveryPage,
    rpPagination,
    rpPreview,
    rpRefinements,
    rpSelection,
    rpSize,
    rpView,
    rpPrinterPage,
    rpReportTitle,
    // Not a part but the number of them, 14, which sets the size of FParts. A new part goes before
    // this entry, so that the array grows with the list; the constructor then has one more object
    // to create.
    PartCount
  };
  // Indexes the array with no range check. The argument must lie between rpCards and
  // rpReportTitle; PartCount itself is already one past the end. Useful for loops over the parts,
  // where the named getters would need a line for each.
  TPrintDataStoredOptions *Part(TPart Part) const { return FParts[Part]; }

  // The fifteen parts less those not saved.
  TPrintDataOptions SavedPrintDataOpts() const;
  // The stored value is the opposite set, DontSavePrintDataOpts. It starts empty, so by default
  // all fifteen are saved; with two parts in it, SavedPrintDataOpts() gives the other thirteen.
  // Keeping the exceptions means that a part nobody has chosen to leave out counts as saved.
  void SetSavedPrintDataOpts(TPrintDataOptions Value);
  static TPrintDataOptions AllPrintDataOpts();

  // One getter for each part is needed because the READ of a Q_PROPERTY names a function without
  // arguments, so Part(rpCards) could not be used there. Each must return the entry that matches
  // its property name; a wrong index would still compile, as the entries have the same type.
  TPrintDataStoredOptions *PrintDataOptCards() const { return FParts[rpCards]; }
  TPrintDataStoredOptions *PrintDataOptDetails() const { return FParts[rpDetails]; }
  TPrintDataStoredOptions *PrintDataOptExpanding() const { return FParts[rpExpanding]; }
  TPrintDataStoredOptions *PrintDataOptFormatting() const { return FParts[rpFormatting]; }
  TPrintDataStoredOptions *PrintDataOptLevels() const { return FParts[rpLevels]; }
  TPrintDataStoredOptions *PrintDataOptOnEveryPage() const { return FParts[rpOnEveryPage]; }
  TPrintDataStoredOptions *PrintDataOptPagination() const { return FParts[rpPagination]; }
  TPrintDataStoredOptions *PrintDataOptPreview() const { return FParts[rpPreview]; }
  TPrintDataStoredOptions *PrintDataOptRefinements() const { return FParts[rpRefinements]; }
  TPrintDataStoredOptions *PrintDataOptSelection() const { return FParts[rpSelection]; }
  TPrintDataStoredOptions *PrintDataOptSize() const { return FParts[rpSize]; }
  TPrintDataStoredOptions *PrintDataOptView() const { return FParts[rpView]; }
  TPrintDataStoredOptions *PrintDataPrinterPage() const { return FParts[rpPrinterPage]; }
  TPrintDataStoredOptions *PrintDataReportTitle() const { return FParts[rpReportTitle]; }

private:
  // One pointer for each TPart value, in the order of the enum. Reordering the enum is harmless as
  // long as the entries are reached through its names.
  TPrintDataStoredOptions *FParts[PartCount];

  TESSALY_OPTION(quint8, PaperSize, 0) // 0 A4, 1 Letter
  TESSALY_OPTION(TdxPageNumberFormat, PrintDataPageNumberFormat, pnfNumeral)
  TESSALY_OPTION(TPrintDataOptions, DontSavePrintDataOpts, TPrintDataOptions())
};

// The colours of difference views (platform colours, blue in the high byte).
class TDiffFrameOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool ScrollSynchronizing READ ScrollSynchronizing WRITE SetScrollSynchronizing)
  Q_PROPERTY(int DiffLinesColor READ DiffLinesColor WRITE SetDiffLinesColor)
  Q_PROPERTY(int DiffFontColor READ DiffFontColor WRITE SetDiffFontColor)
  Q_PROPERTY(int AddedLinesColor READ AddedLinesColor WRITE SetAddedLinesColor)
  Q_PROPERTY(int AddedFontColor READ AddedFontColor WRITE SetAddedFontColor)
  Q_PROPERTY(int AdditionalLinesColor READ AdditionalLinesColor WRITE SetAdditionalLinesColor)
  Q_PROPERTY(int AdditionalFontColor READ AdditionalFontColor WRITE SetAdditionalFontColor)
  Q_PROPERTY(int DeletedLinesColor READ DeletedLinesColor WRITE SetDeletedLinesColor)
  Q_PROPERTY(int DeletedFontColor READ DeletedFontColor WRITE SetDeletedFontColor)
public:
  explicit TDiffFrameOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init();
  void Assign(TPersistent *Source) override;

  // In DeletedLinesColor, 0x9999FF means blue 99, green 99 and red FF, a light red; read as a web
  // colour the same digits would be a light blue. Swap the first and last pair when taking a
  // colour from a web palette. The properties expose these colours as plain int values.
  TESSALY_OPTION(bool, ScrollSynchronizing, true)
  TESSALY_OPTION(TColor, DiffLinesColor, 0xFFFFCC)
  TESSALY_OPTION(TColor, DiffFontColor, 0xFFFFFF)
  TESSALY_OPTION(TColor, AddedLinesColor, 0xCCCCCC)
  TESSALY_OPTION(TColor, AddedFontColor, 0x000000)
  TESSALY_OPTION(TColor, AdditionalLinesColor, 0xCCFFFF)
  TESSALY_OPTION(TColor, AdditionalFontColor, 0x000000)
  TESSALY_OPTION(TColor, DeletedLinesColor, 0x9999FF)
  TESSALY_OPTION(TColor, DeletedFontColor, 0xFFFFFF)
};

// Holds the folder for projects. Unlike most groups, its useful default depends on the running
// system, so it cannot be a constant in the field's initialiser.
class TBaseProjectOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString ProjectDir READ ProjectDir WRITE SetProjectDir)
public:
  // Leaves ProjectDir empty. It gets its folder when Init is called or a value is assigned, so an
  // empty path has to be expected before that.
  explicit TBaseProjectOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  // The documents folder, the application name made a usable folder name
  // ("_" for each character a file name cannot hold), "Projects".
  void Init();
  void Assign(TPersistent *Source) override;
  // Static and given the application name as an argument, so the folder can be worked out without
  // an options object. For a name such as "A/B" the folder part becomes "A_B", since a slash would
  // otherwise split it into two levels.
  static QString DefaultProjectDir(const QString &AppName);

  TESSALY_OPTION(QString, ProjectDir, QString())
};

// The naming templates as programs before 5.0 stored them ({tag} syntax).
class TMyNamingRules : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(QString FKNamingTempl READ FKNamingTempl WRITE SetFKNamingTempl)
  Q_PROPERTY(QString TriggerNamingTempl READ TriggerNamingTempl WRITE SetTriggerNamingTempl)
  Q_PROPERTY(bool AutoGenerateNames READ AutoGenerateNames WRITE SetAutoGenerateNames)
  Q_PROPERTY(QString NamingBeforeTrigAbb READ NamingBeforeTrigAbb WRITE SetNamingBeforeTrigAbb)
  Q_PROPERTY(QString NamingAfterTrigAbb READ NamingAfterTrigAbb WRITE SetNamingAfterTrigAbb)
  Q_PROPERTY(QString NamingInsertTrigAbb READ NamingInsertTrigAbb WRITE SetNamingInsertTrigAbb)
  Q_PROPERTY(QString NamingUpdateTrigAbb READ NamingUpdateTrigAbb WRITE SetNamingUpdateTrigAbb)
  Q_PROPERTY(QString NamingDeleteTrigAbb READ NamingDeleteTrigAbb WRITE SetNamingDeleteTrigAbb)
public:
  explicit TMyNamingRules(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init();
  void Assign(TPersistent *Source) override;
  // Rewrites both templates from the {tag} syntax into the [tag] syntax.
  void ConvertToBracketTags();

  // These defaults are themselves in the {tag} form. Code that expects [tag] must call
  // ConvertToBracketTags even when the user has changed nothing. The abbreviations further down
  // are plain words without tags, so the conversion has nothing to do on them.
  TESSALY_OPTION(QString, FKNamingTempl, QStringLiteral("{table_name}_fk{num_for_dup}"))
  TESSALY_OPTION(QString, TriggerNamingTempl,
                 QStringLiteral("{table_name}_{trig_type}_{trig_events}_tr{num_for_dup}"))
  TESSALY_OPTION(bool, AutoGenerateNames, true)
  TESSALY_OPTION(QString, NamingBeforeTrigAbb, QStringLiteral("before"))
  TESSALY_OPTION(QString, NamingAfterTrigAbb, QStringLiteral("after"))
  TESSALY_OPTION(QString, NamingInsertTrigAbb, QStringLiteral("ins"))
  TESSALY_OPTION(QString, NamingUpdateTrigAbb, QStringLiteral("upd"))
  TESSALY_OPTION(QString, NamingDeleteTrigAbb, QStringLiteral("del"))
};

class TMyServerProperties : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(int ProcRefreshTime READ ProcRefreshTime WRITE SetProcRefreshTime)
  Q_PROPERTY(int LogsRefreshTime READ LogsRefreshTime WRITE SetLogsRefreshTime)
  Q_PROPERTY(bool LogDescOrder READ LogDescOrder WRITE SetLogDescOrder)
  Q_PROPERTY(
      bool GeneralQueryLogUseLimit READ GeneralQueryLogUseLimit WRITE SetGeneralQueryLogUseLimit)
  Q_PROPERTY(int GeneralQueryLogLimitRecords READ GeneralQueryLogLimitRecords WRITE
                 SetGeneralQueryLogLimitRecords)
public:
  explicit TMyServerProperties(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init();
  void Assign(TPersistent *Source) override;

  // The limit on the general query log is split into a switch and a number, so turning
  // GeneralQueryLogUseLimit off keeps the chosen number of records for when it is turned on again.
  TESSALY_OPTION(int, ProcRefreshTime, 5000)
  TESSALY_OPTION(int, LogsRefreshTime, 60000)
  TESSALY_OPTION(bool, LogDescOrder, false)
  TESSALY_OPTION(bool, GeneralQueryLogUseLimit, true)
  TESSALY_OPTION(int, GeneralQueryLogLimitRecords, 1000)
};

// Seconds.
class TMyToolTimeouts : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(uint ConnectTimeout READ ConnectTimeout WRITE SetConnectTimeout)
  Q_PROPERTY(uint LockWaitTimeout READ LockWaitTimeout WRITE SetLockWaitTimeout)
public:
  explicit TMyToolTimeouts(QObject *parent = nullptr) : TPersistent(parent) {}
  void Init();
  void Assign(TPersistent *Source) override;

  // Unsigned, so a negative number cannot mean "no timeout": -1 passed in becomes 4294967295
  // seconds, well over a hundred years.
  TESSALY_OPTION(uint, ConnectTimeout, 5)
  TESSALY_OPTION(uint, LockWaitTimeout, 5)
};

// Owns one slot for each of the eleven tool groups, plus plain values of its own. Each slot has a
// getter, a setter that copies, a virtual Create operation and a pointer field. A new group needs
// all four and a Q_PROPERTY, and its values have to be covered by Init and Assign as well.
class TBaseToolOptions : public TPersistent {
  Q_OBJECT
  Q_PROPERTY(bool ActiveDatabaseFromDBExplorer READ ActiveDatabaseFromDBExplorer WRITE
                 SetActiveDatabaseFromDBExplorer)
  Q_PROPERTY(TBaseDBExplorerOptions *DBExplorer READ DBExplorer WRITE SetDBExplorer)
  Q_PROPERTY(TBaseTableEditorOptions *TableEditor READ TableEditor WRITE SetTableEditor)
  Q_PROPERTY(TBaseSQLEditorOptions *SQLEditor READ SQLEditor WRITE SetSQLEditor)
  Q_PROPERTY(TBaseSQLScriptOptions *SQLScript READ SQLScript WRITE SetSQLScript)
  Q_PROPERTY(TSQLMonitorOptions *SQLMonitor READ SQLMonitor WRITE SetSQLMonitor)
  Q_PROPERTY(TDiffFrameOptions *DiffFrame READ DiffFrame WRITE SetDiffFrame)
  Q_PROPERTY(TBaseDataExportOptions *DataExport READ DataExport WRITE SetDataExport)
  Q_PROPERTY(TBaseQueryBuilderOptions *QueryBuilder READ QueryBuilder WRITE SetQueryBuilder)
  Q_PROPERTY(TBaseVDDOptions *VDD READ VDD WRITE SetVDD)
  Q_PROPERTY(TBaseReportOptions *Reports READ Reports WRITE SetReports)
  Q_PROPERTY(TBaseProjectOptions *Project READ Project WRITE SetProject)
  Q_PROPERTY(int HistItemNumInDepTree READ HistItemNumInDepTree WRITE SetHistItemNumInDepTree)
  Q_PROPERTY(
      bool ShowSubObjectsInDepTree READ ShowSubObjectsInDepTree WRITE SetShowSubObjectsInDepTree)
  Q_PROPERTY(bool SelectObjectViewStyle READ SelectObjectViewStyle WRITE SetSelectObjectViewStyle)
  Q_PROPERTY(bool ShowConnectedDBs READ ShowConnectedDBs WRITE SetShowConnectedDBs)
  Q_PROPERTY(bool AllowParams READ AllowParams WRITE SetAllowParams)
  Q_PROPERTY(bool WordWrapDesc READ WordWrapDesc WRITE SetWordWrapDesc)
  Q_PROPERTY(
      bool DisableTransactConfirm READ DisableTransactConfirm WRITE SetDisableTransactConfirm)
  Q_PROPERTY(bool ExpandDepends READ ExpandDepends WRITE SetExpandDepends)
  Q_PROPERTY(bool ShowEmptyDependencyCategories READ ShowEmptyDependencyCategories WRITE
                 SetShowEmptyDependencyCategories)
  Q_PROPERTY(bool DepTreeRootInView READ DepTreeRootInView WRITE SetDepTreeRootInView)
  Q_PROPERTY(StoredTypes::TDependencyType DepTreeViewStyle READ StoredDepTreeViewStyle WRITE
                 SetStoredDepTreeViewStyle)
  Q_PROPERTY(AppOptionTypes::TEncTransactConfirm TransactDefaultAction READ TransactDefaultAction
                 WRITE SetTransactDefaultAction)
  Q_PROPERTY(bool ShowDepsFromOtherDB READ ShowDepsFromOtherDB WRITE SetShowDepsFromOtherDB)
public:
  // Creates none of the groups and leaves their pointers null, so that a subclass's Create
  // operations can still decide their classes.
  explicit TBaseToolOptions(QObject *parent = nullptr) : TPersistent(parent) {}
  virtual void Init();
  void Assign(TPersistent *Source) override;

  // A const function that may have to create the group on its first call, which is why the pointer
  // fields are mutable. Once the group exists its class is settled, and later calls give the same
  // object.
  TBaseDBExplorerOptions *DBExplorer() const;
  // Goes through the getter and not the field, so the group is created first if need be and there
  // is an object to copy into. The pointer passed in is not kept, and pointers handed out earlier
  // stay current.
  void SetDBExplorer(TBaseDBExplorerOptions *Value) { DBExplorer()->Assign(Value); }
  TBaseTableEditorOptions *TableEditor() const;
  void SetTableEditor(TBaseTableEditorOptions *Value) { TableEditor()->Assign(Value); }
  TBaseSQLEditorOptions *SQLEditor() const;
  void SetSQLEditor(TBaseSQLEditorOptions *Value) { SQLEditor()->Assign(Value); }
  TBaseSQLScriptOptions *SQLScript() const;
  void SetSQLScript(TBaseSQLScriptOptions *Value) { SQLScript()->Assign(Value); }
  TSQLMonitorOptions *SQLMonitor() const;
  void SetSQLMonitor(TSQLMonitorOptions *Value) { SQLMonitor()->Assign(Value); }
  TDiffFrameOptions *DiffFrame() const;
  void SetDiffFrame(TDiffFrameOptions *Value) { DiffFrame()->Assign(Value); }
  TBaseDataExportOptions *DataExport() const;
  void SetDataExport(TBaseDataExportOptions *Value) { DataExport()->Assign(Value); }
  TBaseQueryBuilderOptions *QueryBuilder() const;
  void SetQueryBuilder(TBaseQueryBuilderOptions *Value) { QueryBuilder()->Assign(Value); }
  TBaseVDDOptions *VDD() const;
  void SetVDD(TBaseVDDOptions *Value) { VDD()->Assign(Value); }
  TBaseReportOptions *Reports() const;
  void SetReports(TBaseReportOptions *Value) { Reports()->Assign(Value); }
  TBaseProjectOptions *Project() const;
  void SetProject(TBaseProjectOptions *Value) { Project()->Assign(Value); }

  ::TDependencyType DepTreeViewStyle() const { return ::TDependencyType(FDepTreeViewStyle); }
  // Converts by number, like the table editor's storage engine, so both TDependencyType enums must
  // number their entries alike. The property uses the Stored pair below and skips the conversion.
  void SetDepTreeViewStyle(::TDependencyType Value) {
    FDepTreeViewStyle = StoredTypes::TDependencyType(Value);
  }
  StoredTypes::TDependencyType StoredDepTreeViewStyle() const { return FDepTreeViewStyle; }
  void SetStoredDepTreeViewStyle(StoredTypes::TDependencyType Value) { FDepTreeViewStyle = Value; }
  // Not stored.
  bool MarkModifiedObjects() const { return FMarkModifiedObjects; }
  // Has no property and starts as false with each new options object, so whoever needs the marking
  // must switch it on again.
  void SetMarkModifiedObjects(bool Value) { FMarkModifiedObjects = Value; }
  // Also without a property: it starts as a colon in each new object, and code that needs another
  // parameter sign has to set it.
  QChar SQLParamChar() const { return FSQLParamChar; }
  // A QChar holds one UTF-16 unit, so the sign has to be a single character and a longer prefix
  // does not fit.
  void SetSQLParamChar(QChar Value) { FSQLParamChar = Value; }

protected:
  // An override may return a subclass but declares the base type, so the getters give out base
  // pointers. Code that needs the subclass's members uses a typed getter such as MyDBExplorer in
  // TMyToolOptions.
  virtual TBaseDBExplorerOptions *CreateDBExplorerOptions();
  virtual TBaseReportOptions *CreateReportOptions();
  virtual TBaseDataExportOptions *CreateDataExportOptions();
  virtual TBaseQueryBuilderOptions *CreateQueryBuilderOptions();
  virtual TBaseVDDOptions *CreateVDDOptions();
  virtual TBaseSQLEditorOptions *CreateSQLEditorOptions();
  virtual TBaseSQLScriptOptions *CreateSQLScriptOptions();
  virtual TBaseTableEditorOptions *CreateTableEditorOptions();
  virtual TSQLMonitorOptions *CreateSQLMonitorOptions();
  virtual TDiffFrameOptions *CreateDiffFrameOptions();
  virtual TBaseProjectOptions *CreateProjectOptions();

private:
  // Null means that the group has not been asked for yet. Code inside the class should use the
  // getters too, because reading one of these fields directly can give null.
  mutable TBaseDBExplorerOptions *FDBExplorer = nullptr;
  mutable TBaseTableEditorOptions *FTableEditor = nullptr;
  mutable TBaseSQLEditorOptions *FSQLEditor = nullptr;
  mutable TBaseSQLScriptOptions *FSQLScript = nullptr;
  mutable TSQLMonitorOptions *FSQLMonitor = nullptr;
  mutable TDiffFrameOptions *FDiffFrame = nullptr;
  mutable TBaseDataExportOptions *FDataExport = nullptr;
  mutable TBaseQueryBuilderOptions *FQueryBuilder = nullptr;
  mutable TBaseVDDOptions *FVDD = nullptr;
  mutable TBaseReportOptions *FReports = nullptr;
  mutable TBaseProjectOptions *FProject = nullptr;
  // The StoredTypes form is the one that is kept, and the default dtBoth reaches the program
  // through the conversion in DepTreeViewStyle().
  StoredTypes::TDependencyType FDepTreeViewStyle = StoredTypes::dtBoth;
  bool FMarkModifiedObjects = false;
  QChar FSQLParamChar = QLatin1Char(':');

  // From here on come the values that belong to no group. They exist from construction on, while
  // the groups above appear on demand.
  TESSALY_OPTION(bool, ActiveDatabaseFromDBExplorer, false)
  TESSALY_OPTION(int, HistItemNumInDepTree, 20)
  TESSALY_OPTION(bool, ShowSubObjectsInDepTree, true)
  TESSALY_OPTION(bool, SelectObjectViewStyle, false)
  TESSALY_OPTION(bool, ShowConnectedDBs, false)
  TESSALY_OPTION(bool, AllowParams, true)
  TESSALY_OPTION(bool, WordWrapDesc, false)
  TESSALY_OPTION(bool, DisableTransactConfirm, true)
  TESSALY_OPTION(bool, ExpandDepends, true)
  TESSALY_OPTION(bool, ShowEmptyDependencyCategories, false)
  TESSALY_OPTION(bool, DepTreeRootInView, true)
  TESSALY_OPTION(TEncTransactConfirm, TransactDefaultAction, tcCommit)
  TESSALY_OPTION(bool, ShowDepsFromOtherDB, false)
};

// Adds groups in two ways: four slots of the base get MySQL subclasses through Create overrides,
// while naming rules, server properties and timeouts have no Create operation and come from the
// constructor. A changed ConsoleTerminal must still end in the terminal's switch for running a
// command, because the client's command is put after it: the defaults give "x-terminal-emulator -e
// mariadb" and then the client's arguments.
class TMyToolOptions : public TBaseToolOptions {
  Q_OBJECT
  Q_PROPERTY(TMyNamingRules *NamingRules READ NamingRules WRITE SetNamingRules)
  Q_PROPERTY(TMyServerProperties *ServerProperties READ ServerProperties WRITE SetServerProperties)
  Q_PROPERTY(bool AsyncExecQuery READ AsyncExecQuery WRITE SetAsyncExecQuery)
  Q_PROPERTY(TMyToolTimeouts *Timeouts READ Timeouts WRITE SetTimeouts)
  Q_PROPERTY(QString ConsoleClient READ ConsoleClient WRITE SetConsoleClient)
  Q_PROPERTY(QString ConsoleTerminal READ ConsoleTerminal WRITE SetConsoleTerminal)
  Q_PROPERTY(QString ClientProgramsFolder READ ClientProgramsFolder WRITE SetClientProgramsFolder)
public:
  // Has to create the three groups of this class at once, as their getters return the fields
  // directly and do not create on demand.
  explicit TMyToolOptions(QObject *parent = nullptr);
  // Hides the base version from virtual calls, so the shared groups and values are reached just if
  // the body calls TBaseToolOptions::Init as well.
  void Init() override;
  void Assign(TPersistent *Source) override;

  // Gives the group with its MySQL type, which holds because CreateTableEditorOptions is
  // overridden below. If that override returned another class, this getter would no longer be
  // valid.
  TMyTableEditorOptions *MyTableEditor() const;
  TMyDBExplorerOptions *MyDBExplorer() const;
  TMyNamingRules *NamingRules() const { return FNamingRules; }
  void SetNamingRules(TMyNamingRules *Value) { FNamingRules->Assign(Value); }
  TMyServerProperties *ServerProperties() const { return FServerProperties; }
  void SetServerProperties(TMyServerProperties *Value) { FServerProperties->Assign(Value); }
  TMyToolTimeouts *Timeouts() const { return FTimeouts; }
  void SetTimeouts(TMyToolTimeouts *Value) { FTimeouts->Assign(Value); }

protected:
  // This and the next three return base pointers, so the compiler does not check that the object
  // is the MySQL subclass. MyDBExplorer relies on it here and MyTableEditor on
  // CreateTableEditorOptions. Slots without an override keep the general group.
  TBaseDBExplorerOptions *CreateDBExplorerOptions() override;
  TBaseSQLEditorOptions *CreateSQLEditorOptions() override;
  TBaseTableEditorOptions *CreateTableEditorOptions() override;
  TSQLMonitorOptions *CreateSQLMonitorOptions() override;

private:
  // These three have no initialisers and are not mutable, unlike the base's slots: they are set
  // once by the constructor, and the setters above copy into them with Assign.
  TMyNamingRules *FNamingRules;
  TMyServerProperties *FServerProperties;
  TMyToolTimeouts *FTimeouts;

  TESSALY_OPTION(bool, AsyncExecQuery, true)
  // The console client program (empty: "mariadb", else "mysql", on PATH)
  // and the terminal command line it runs in (the client's command follows).
  TESSALY_OPTION(QString, ConsoleClient, QString())
  TESSALY_OPTION(QString, ConsoleTerminal, QStringLiteral("x-terminal-emulator -e"))
  // The folder of the dump and restore client programs (empty: they are
  // looked for on PATH).
  TESSALY_OPTION(QString, ClientProgramsFolder, QString())
};
