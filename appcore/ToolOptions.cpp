/*
 * Gives the tree of option groups its defaults and copies one tree into another. TBaseToolOptions
 * makes its groups on first use, and its Init and Assign walk them; TMyToolOptions puts MySQL
 * variants in place of some and adds groups of its own. Many groups reset themselves by copying
 * from a freshly constructed object, so their defaults live in constructors and field
 * initialisers. Some derived groups run the base step first and then set again the values in which
 * they differ. An Assign from null or an unrelated type changes nothing.
 */
#include "appcore/ToolOptions.h"

#include "foundation/localization/BaseVantixAppConsts.h"
#include "foundation/localization/VantixCommonFunx.h"

// ---------------------------------------------------------------------------
// Explorer and table editor

void TBaseDBExplorerOptions::Init() {
  // The temporary runs this class's constructor, so that constructor must not call Init: each call
  // would build another temporary without end. The same holds for the other Init methods built
  // this way.
  TBaseDBExplorerOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseDBExplorerOptions::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TBaseDBExplorerOptions *>(Source)) {
    CopyPublishedOptions(this, other);
    FHideEmptySchemas = other->FHideEmptySchemas;
  }
}

TEnvTableDetails TBaseDBExplorerOptions::TableDetails() const {
  // Only the answer is corrected. A stored value outside tdFields to tdUnique reads as tdFields,
  // while the field itself keeps what it had.
  return FTableDetails >= tdFields && FTableDetails <= tdUnique ? FTableDetails : tdFields;
}

TMyDBExplorerOptions::TMyDBExplorerOptions(QObject *parent)
    : TBaseDBExplorerOptions(parent), FRefreshOnConnHosts(new TStringList(this)) {}

void TMyDBExplorerOptions::Assign(TPersistent *Source) {
  // The list of hosts belongs to this object and is not taken from the source: it is saved before
  // the base copy and put back after it. Code that wants to change the list uses
  // SetRefreshOnConnHosts.
  const QStringList hosts = FRefreshOnConnHosts->ToStringList();
  TBaseDBExplorerOptions::Assign(Source);
  FRefreshOnConnHosts->SetStrings(hosts);
}

void TMyDBExplorerOptions::SetRefreshOnConnHosts(TStrings *Value) {
  // The object's own list must be turned away here, since the Clear below would empty it before it
  // is read. Null leaves the list unchanged.
  if (!Value || Value == FRefreshOnConnHosts)
    return;
  FRefreshOnConnHosts->Clear();
  FRefreshOnConnHosts->AddStrings(Value);
}

void TBaseTableEditorOptions::Init() {
  TBaseTableEditorOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseTableEditorOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TBaseTableEditorOptions *>(Source))
    CopyPublishedOptions(this, Source);
}

void TMyTableEditorOptions::Init() {
  // The temporary is of the derived type, so defaults that this class sets for itself take part in
  // the reset; the base Init would build only a base object.
  TMyTableEditorOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

// ---------------------------------------------------------------------------
// SQL editor, script, monitor

void TBaseSQLEditorOptions::Init() {
  TBaseSQLEditorOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseSQLEditorOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TBaseSQLEditorOptions *>(Source))
    CopyPublishedOptions(this, Source);
}

TMySQLEditorOptions::TMySQLEditorOptions(QObject *parent) : TBaseSQLEditorOptions(parent) {
  SetShowEachResult(false);
}

void TMySQLEditorOptions::Init() {
  TBaseSQLEditorOptions::Init();
  // Must follow the base Init, which copies from a plain TBaseSQLEditorOptions and knows nothing
  // of this difference. The constructor sets the same value, so a new object and a reset one
  // agree.
  SetShowEachResult(false);
}

void TBaseSQLScriptOptions::Init() {
  TBaseSQLScriptOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseSQLScriptOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TBaseSQLScriptOptions *>(Source))
    CopyPublishedOptions(this, Source);
}

namespace {

// Pairs each script option of the program with its stored flag. Both conversions below run over
// this table, so an option without a row here is dropped in either direction.
const std::pair<::TBaseScriptOption, StoredTypes::TBaseScriptOption> kScriptOptions[] = {
    {::bsoSkipErroneous, StoredTypes::bsoSkipErroneous},
    {::bsoSkipUnknown, StoredTypes::bsoSkipUnknown},
    {::bsoRollbackOnError, StoredTypes::bsoRollbackOnError},
    {::bsoAutostart, StoredTypes::bsoAutostart},
    {::bsoAutoConnect, StoredTypes::bsoAutoConnect}};

} // namespace

::TBaseScriptOptions TBaseSQLScriptOptions::BatchOptions() const {
  ::TBaseScriptOptions result;
  for (const auto &[option, stored] : kScriptOptions)
    if (FBatchOptions.testFlag(stored))
      result.Include(option);
  return result;
}

void TBaseSQLScriptOptions::SetBatchOptions(const ::TBaseScriptOptions &Value) {
  // Starting from no flags switches off whatever Value lacks. A Value of bsoAutostart and
  // bsoAutoConnect leaves just those two stored flags set, and BatchOptions gives the same two
  // back.
  FBatchOptions = {};
  for (const auto &[option, stored] : kScriptOptions)
    if (Value.Contains(option))
      FBatchOptions |= stored;
}

TSQLMonitorOperations TSQLMonitorOptions::DefaultOperations() {
  // sqlmPingServer is not in this set; TMySQLMonitorOptions adds it for itself.
  return sqlmConnect | sqlmCreate | sqlmDrop | sqlmDialect | sqlmDisconnect | sqlmBegin |
         sqlmCommit | sqlmRollback | sqlmShow | sqlmExecute;
}

void TSQLMonitorOptions::Init() {
  TSQLMonitorOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

void TSQLMonitorOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TSQLMonitorOptions *>(Source))
    CopyPublishedOptions(this, Source);
}

TMySQLMonitorOptions::TMySQLMonitorOptions(QObject *parent) : TSQLMonitorOptions(parent) {
  SetSQLMonitorOperations(SQLMonitorOperations() | sqlmPingServer);
}

void TMySQLMonitorOptions::Init() {
  TSQLMonitorOptions::Init();
  // The base Init works from a plain TSQLMonitorOptions, so the ping flag is added afterwards, as
  // in the constructor. The OR keeps the operations that are already set.
  SetSQLMonitorOperations(SQLMonitorOperations() | sqlmPingServer);
}

// ---------------------------------------------------------------------------
// Query builder, designer, reports, differences, projects

TBaseQueryBuilderOptions::TBaseQueryBuilderOptions(QObject *parent)
    : TPersistent(parent), FScriptFormat(new QBStyleTypes::TQBScriptFormat(this)),
      FStyle(new TQBStyle(this)) {
  // Init writes through FScriptFormat and FStyle, so both must exist by now. It sets the fields
  // directly instead of building a temporary, which is why this constructor can call it without
  // recursion.
  Init();
}

void TBaseQueryBuilderOptions::Init() {
  FGeneral = qboRowSelect;
  FTabs = qbtCriterions | qbtSelection | qbtGroupCriterions | qbtSorting;
  FOnlySelect = false;
  FUnionAllByDefault = true;
  FUseIcons = false;
  FExplainQuery = false;
  FScriptFormat->Init();
  FStyle->SetButtonStyle(qbsFlat);
  FStyle->ObjectStyle()->SetBorderKind(qbkRaised);
  FStyle->ObjectStyle()->SetFlat(true);
  FStyle->ObjectStyle()->SetFlatButtons(true);
  FStyle->SetTableStyle(qtsXPStyle);
}

void TBaseQueryBuilderOptions::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TBaseQueryBuilderOptions *>(Source)) {
    CopyPublishedOptions(this, other);
    // The script format and the style are objects of their own. Their contents are copied, and
    // each side keeps its own instances.
    FScriptFormat->Assign(other->FScriptFormat);
    FStyle->Assign(other->FStyle);
  }
}

void TBaseVDDOptions::Init() {
  TBaseVDDOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

void TBaseVDDOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TBaseVDDOptions *>(Source)) {
    CopyPublishedOptions(this, Source);
    return;
  }
  // The settings can also be read from a diagram model. This list mirrors the one in AssignTo, so
  // a setting added to one belongs in the other too, or it is lost on the way there or back.
  if (auto *model = qobject_cast<TvDBDModelOptions *>(Source)) {
    FShowGrid = model->DrawGrid();
    FSnapToGrid = model->SnapToGrid();
    FGridXSize = model->GridXSize();
    FGridYSize = model->GridYSize();
    FNotation = model->Notation();
    FDrawPKFirst = model->DrawPKFirst();
    FShowEntIcons = model->ShowEntIcons();
    FShowAttrIcons = model->ShowAttrIcons();
    FDrawFKNames = model->DrawFKNames();
    FShowOnlyNames = model->ShowOnlyNames();
    FShowAttrInfo = model->ShowAttrInfo();
    FDrawPageBounds = model->DrawPageBounds();
  }
}

void TBaseVDDOptions::AssignTo(TPersistent *Dest) {
  if (auto *other = qobject_cast<TBaseVDDOptions *>(Dest)) {
    // Copying to another options group goes back through Assign, which keeps a single
    // implementation for that case.
    other->Assign(this);
    return;
  }
  if (auto *model = qobject_cast<TvDBDModelOptions *>(Dest)) {
    model->SetDrawGrid(FShowGrid);
    model->SetSnapToGrid(FSnapToGrid);
    model->SetGridXSize(FGridXSize);
    model->SetGridYSize(FGridYSize);
    model->SetNotation(FNotation);
    model->SetDrawPKFirst(FDrawPKFirst);
    model->SetShowEntIcons(FShowEntIcons);
    model->SetShowAttrIcons(FShowAttrIcons);
    model->SetDrawFKNames(FDrawFKNames);
    model->SetShowOnlyNames(FShowOnlyNames);
    model->SetShowAttrInfo(FShowAttrInfo);
    model->SetDrawPageBounds(FDrawPageBounds);
    return;
  }
  // A destination of any other type is left to the base class, whereas Assign ignores a source it
  // does not know.
  TPersistent::AssignTo(Dest);
}

TPrintDataStoredOptions::TPrintDataStoredOptions(QObject *parent)
    : TPersistent(parent), FValues(new TStringList(this)) {}

void TPrintDataStoredOptions::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TPrintDataStoredOptions *>(Source))
    FValues->Assign(other->FValues);
}

void TPrintDataStoredOptions::SetValues(TStrings *Value) {
  // The contents are copied into the object's own list, so the caller's list is not kept. Null and
  // the own list itself are ignored.
  if (Value && Value != FValues)
    FValues->Assign(Value);
}

TBaseReportOptions::TBaseReportOptions(QObject *parent) : TPersistent(parent) {
  // The loop variable is a reference to the array element, so the new object lands in FParts
  // itself. Assign counts on every part being there.
  for (TPrintDataStoredOptions *&part : FParts)
    part = new TPrintDataStoredOptions(this);
}

void TBaseReportOptions::Init() {
  FPaperSize = 0;
  // The field holds the options left out of saving, so an empty set means that all of them are
  // saved.
  FDontSavePrintDataOpts = {};
}

void TBaseReportOptions::Assign(TPersistent *Source) {
  if (auto *other = qobject_cast<TBaseReportOptions *>(Source)) {
    CopyPublishedOptions(this, other);
    for (int i = 0; i < PartCount; ++i)
      FParts[i]->Assign(other->FParts[i]);
  }
}

TPrintDataOptions TBaseReportOptions::AllPrintDataOpts() {
  // Sets one bit for each option: with a count of 4, 1 << 4 is 16, less 1 is 15, or binary 1111.
  // The count must stay below the number of bits in an int.
  return TPrintDataOptions::fromInt((1 << PrintDataOptionCount) - 1);
}

TPrintDataOptions TBaseReportOptions::SavedPrintDataOpts() const {
  // With four options and 0010 left out, the answer is 1101.
  return AllPrintDataOpts() & ~FDontSavePrintDataOpts;
}

void TBaseReportOptions::SetSavedPrintDataOpts(TPrintDataOptions Value) {
  // The reverse of SavedPrintDataOpts: saving 1101 out of four options stores 0010. The mask cuts
  // off the higher bits that the complement of Value would set.
  FDontSavePrintDataOpts = AllPrintDataOpts() & ~Value;
}

void TDiffFrameOptions::Init() {
  TDiffFrameOptions defaults;
  CopyPublishedOptions(this, &defaults);
}

void TDiffFrameOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TDiffFrameOptions *>(Source))
    CopyPublishedOptions(this, Source);
}

QString TBaseProjectOptions::DefaultProjectDir(const QString &AppName) {
  QString documents = GetPersonalFolder();
  // /home/user/Docs and the name App give /home/user/Docs/App/Projects/, with or without a slash
  // after Docs. An empty folder gets no slash, as that would turn a relative path into one at the
  // file system root.
  if (!documents.isEmpty() && !documents.endsWith(QLatin1Char('/')))
    documents += QLatin1Char('/');
  return documents + ReplaceInvalidFileNameChars(AppName) + QStringLiteral("/Projects/");
}

void TBaseProjectOptions::Init() {
  TBaseVantixAppConsts *consts = GetAppConsts();
  // Without the application constants or their manager the name is empty, and the path is still
  // built from the personal folder.
  const QString appName = consts && consts->Manager() ? consts->Manager()->GetAppName() : QString();
  FProjectDir = DefaultProjectDir(appName);
}

void TBaseProjectOptions::Assign(TPersistent *Source) {
  if (qobject_cast<TBaseProjectOptions *>(Source))
    CopyPublishedOptions(this, Source);
}

// ---------------------------------------------------------------------------
// MySQL groups

void TMyNamingRules::Init() {
  TMyNamingRules defaults;
  CopyPublishedOptions(this, &defaults);
}

void TMyNamingRules::Assign(TPersistent *Source) {
  if (qobject_cast<TMyNamingRules *>(Source))
    CopyPublishedOptions(this, Source);
}

void TMyNamingRules::ConvertToBracketTags() {
  // The braces are part of the searched text, so {table_name} does not match inside
  // {ref_table_name}. The template fk_{table_name}_{num_for_dup} becomes
  // fk_[OwnerName]_[num_for_dup]. A second run finds no brace tags left to replace and changes
  // nothing.
  auto common = [](QString &Text) {
    Text.replace(QStringLiteral("{table_name}"), QStringLiteral("[OwnerName]"));
    Text.replace(QStringLiteral("{num_for_dup}"), QStringLiteral("[num_for_dup]"));
    Text.replace(QStringLiteral("{ref_table_name}"), QStringLiteral("[ref_table_name]"));
  };
  common(FFKNamingTempl);
  common(FTriggerNamingTempl);
  // The trigger tags are converted in the trigger template only; in the foreign key template they
  // would stay as plain text.
  FTriggerNamingTempl.replace(QStringLiteral("{trig_type}"), QStringLiteral("[trig_type]"));
  FTriggerNamingTempl.replace(QStringLiteral("{trig_events}"), QStringLiteral("[trig_events]"));
}

void TMyServerProperties::Init() {
  TMyServerProperties defaults;
  CopyPublishedOptions(this, &defaults);
}

void TMyServerProperties::Assign(TPersistent *Source) {
  if (qobject_cast<TMyServerProperties *>(Source))
    CopyPublishedOptions(this, Source);
}

void TMyToolTimeouts::Init() {
  TMyToolTimeouts defaults;
  CopyPublishedOptions(this, &defaults);
}

void TMyToolTimeouts::Assign(TPersistent *Source) {
  if (qobject_cast<TMyToolTimeouts *>(Source))
    CopyPublishedOptions(this, Source);
}

// ---------------------------------------------------------------------------
// The tools group

#define TESSALY_TOOL_GROUP(Type, Name, Field, Create)                                              \
  Type *TBaseToolOptions::Name() const {                                                           \
    if (!Field)                                                                                    \
      Field = const_cast<TBaseToolOptions *>(this)->Create();                                      \
    return Field;                                                                                  \
  }                                                                                                \
  Type *TBaseToolOptions::Create() {                                                               \
    return new Type(this);                                                                         \
  }

// Each line defines a getter and the method that creates its group. The getter creates the group
// on the first call, even on a const object, and gives it this object as parent, which then
// deletes it. Waiting for the first use lets TMyToolOptions supply its own variants; a getter
// called from the TBaseToolOptions constructor would still make the base group.
TESSALY_TOOL_GROUP(TBaseDBExplorerOptions, DBExplorer, FDBExplorer, CreateDBExplorerOptions)
TESSALY_TOOL_GROUP(TBaseTableEditorOptions, TableEditor, FTableEditor, CreateTableEditorOptions)
TESSALY_TOOL_GROUP(TBaseSQLEditorOptions, SQLEditor, FSQLEditor, CreateSQLEditorOptions)
TESSALY_TOOL_GROUP(TBaseSQLScriptOptions, SQLScript, FSQLScript, CreateSQLScriptOptions)
TESSALY_TOOL_GROUP(TSQLMonitorOptions, SQLMonitor, FSQLMonitor, CreateSQLMonitorOptions)
TESSALY_TOOL_GROUP(TDiffFrameOptions, DiffFrame, FDiffFrame, CreateDiffFrameOptions)
TESSALY_TOOL_GROUP(TBaseDataExportOptions, DataExport, FDataExport, CreateDataExportOptions)
TESSALY_TOOL_GROUP(TBaseQueryBuilderOptions, QueryBuilder, FQueryBuilder, CreateQueryBuilderOptions)
TESSALY_TOOL_GROUP(TBaseVDDOptions, VDD, FVDD, CreateVDDOptions)
TESSALY_TOOL_GROUP(TBaseReportOptions, Reports, FReports, CreateReportOptions)
TESSALY_TOOL_GROUP(TBaseProjectOptions, Project, FProject, CreateProjectOptions)
#undef TESSALY_TOOL_GROUP

void TBaseToolOptions::Init() {
  // Going through the getters creates any group that does not exist yet, so after Init the whole
  // tree is there.
  DBExplorer()->Init();
  Reports()->Init();
  DataExport()->Init();
  QueryBuilder()->Init();
  VDD()->Init();
  FHistItemNumInDepTree = 20;
  FShowSubObjectsInDepTree = true;
  FExpandDepends = true;
  FShowEmptyDependencyCategories = false;
  FDepTreeRootInView = true;
  FDepTreeViewStyle = StoredTypes::dtBoth;
  SQLEditor()->Init();
  SQLScript()->Init();
  TableEditor()->Init();
  SQLMonitor()->Init();
  DiffFrame()->Init();
  Project()->Init();
  FActiveDatabaseFromDBExplorer = false;
  FSelectObjectViewStyle = false;
  FShowConnectedDBs = false;
  FAllowParams = true;
  FWordWrapDesc = false;
  FDisableTransactConfirm = true;
  FTransactDefaultAction = tcCommit;
  FShowDepsFromOtherDB = false;
  FMarkModifiedObjects = false;
  FSQLParamChar = QLatin1Char(':');
}

void TBaseToolOptions::Assign(TPersistent *Source) {
  auto *other = qobject_cast<TBaseToolOptions *>(Source);
  if (!other)
    return;
  CopyPublishedOptions(this, other);
  // Each group copies itself by its own rules, so a TMyDBExplorerOptions here keeps its list of
  // hosts. The getters also create groups still missing in the source, which then hand over their
  // initial values.
  DBExplorer()->Assign(other->DBExplorer());
  TableEditor()->Assign(other->TableEditor());
  SQLEditor()->Assign(other->SQLEditor());
  SQLScript()->Assign(other->SQLScript());
  SQLMonitor()->Assign(other->SQLMonitor());
  DiffFrame()->Assign(other->DiffFrame());
  DataExport()->Assign(other->DataExport());
  QueryBuilder()->Assign(other->QueryBuilder());
  VDD()->Assign(other->VDD());
  Reports()->Assign(other->Reports());
  Project()->Assign(other->Project());
  FMarkModifiedObjects = other->FMarkModifiedObjects;
  FSQLParamChar = other->FSQLParamChar;
}

TMyToolOptions::TMyToolOptions(QObject *parent)
    : TBaseToolOptions(parent), FNamingRules(new TMyNamingRules(this)),
      FServerProperties(new TMyServerProperties(this)), FTimeouts(new TMyToolTimeouts(this)) {
  // The MySQL options start with this switched on, unlike the base Init, which turns it off.
  SetShowDepsFromOtherDB(true);
}

void TMyToolOptions::Init() {
  TBaseToolOptions::Init();
  FNamingRules->Init();
  FServerProperties->Init();
  FAsyncExecQuery = true;
  // Has to come after the base Init, which has just set this to false.
  SetShowDepsFromOtherDB(true);
  FTimeouts->Init();
  FConsoleClient.clear();
  FConsoleTerminal = QStringLiteral("x-terminal-emulator -e");
  FClientProgramsFolder.clear();
}

void TMyToolOptions::Assign(TPersistent *Source) {
  TBaseToolOptions::Assign(Source);
  // A source that is only a TBaseToolOptions still fills the common part above; the three MySQL
  // groups then stay as they are.
  if (auto *other = qobject_cast<TMyToolOptions *>(Source)) {
    FNamingRules->Assign(other->FNamingRules);
    FServerProperties->Assign(other->FServerProperties);
    FTimeouts->Assign(other->FTimeouts);
  }
}

TMyTableEditorOptions *TMyToolOptions::MyTableEditor() const {
  // The cast is unchecked and relies on CreateTableEditorOptions below making a
  // TMyTableEditorOptions. A class that overrides that method must return this type or one derived
  // from it.
  return static_cast<TMyTableEditorOptions *>(TableEditor());
}

TMyDBExplorerOptions *TMyToolOptions::MyDBExplorer() const {
  // Depends in the same way on CreateDBExplorerOptions.
  return static_cast<TMyDBExplorerOptions *>(DBExplorer());
}

TBaseDBExplorerOptions *TMyToolOptions::CreateDBExplorerOptions() {
  return new TMyDBExplorerOptions(this);
}

TBaseSQLEditorOptions *TMyToolOptions::CreateSQLEditorOptions() {
  return new TMySQLEditorOptions(this);
}

TBaseTableEditorOptions *TMyToolOptions::CreateTableEditorOptions() {
  return new TMyTableEditorOptions(this);
}

TSQLMonitorOptions *TMyToolOptions::CreateSQLMonitorOptions() {
  return new TMySQLMonitorOptions(this);
}
