/*
 * Publishes one server object to the whole process and supplies the answers it gives when a
 * subclass has none of its own. The constructor registers the object and a login hook in two
 * globals, and the destructor clears both, so code that fetches them depends on the object's
 * lifetime. Among the overridable methods, some return a fixed neutral value, some raise an error
 * naming themselves, and some are built from other overridable methods. Overriding a basic method
 * such as IsPersistObject or GetObjectTypes therefore also changes the methods derived from it.
 * Derived methods raise too while a method they rest on is still the raising one.
 */
#include "appcore/BaseServer.h"

#include "appcore/BaseAppSettings.h"
#include "editorcore/SyntAnalyzer.h"

#include "appcore/BaseFavorites.h"
#include "appcore/ExplorerTreeNode.h"
#include "appcore/ObjectTypeImages.h"
#include "appcore/SqlSyntaxAnalysis.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/db/DB.h"

namespace {

// Not owned: the constructor stores the object's address here and the destructor resets it, so
// GetServerKind can return nullptr and callers must allow for that outside the object's lifetime.
TBaseServer *GServerKind = nullptr;
// Empty while no server object exists. Calling an empty std::function throws
// std::bad_function_call, so test the hook before use.
TReportLoginHook GReportLoginHook;

bool In(int value, std::initializer_list<int> values) {
  for (int v : values)
    if (v == value)
      return true;
  return false;
}

} // namespace

// ---------------------------------------------------------------------------

EServerKindNotAvailable::EServerKindNotAvailable(const QString &operation)
    : Exception(QStringLiteral("%1 is not available.").arg(operation)), FOperation(operation) {}

// These interfaces are deleted through base pointers, and a virtual destructor needs a body even
// when the other methods are pure. Each gets its single definition here.
ISqlEditFrame::~ISqlEditFrame() = default;
ISqlSyntaxAnalysis::~ISqlSyntaxAnalysis() = default;
IExplorerTreeNode::~IExplorerTreeNode() = default;
IExplorerTreeList::~IExplorerTreeList() = default;
TServObjAdapter::~TServObjAdapter() = default;
TServObjCollectionAdapter::~TServObjCollectionAdapter() = default;

// The collection keeps ownership of the returned entry. Entries are held by unique_ptr, so the
// pointer stays valid when the vector grows and moves its elements.
TCommentStr *TComments::Add() {
  FItems.push_back(std::make_unique<TCommentStr>());
  return FItems.back().get();
}

TCommentStr *TComments::Add(const QString &AStartStr, const QString &AFinishStr,
                            TCommentType ACommentType) {
  TCommentStr *item = Add();
  item->StartStr = AStartStr;
  item->FinishStr = AFinishStr;
  item->CommentType = ACommentType;
  return item;
}

// Does not return: each path ends in a throw of EInvalidInputError. The caption is cleaned first,
// then one of three message forms is chosen by whether the text has a placeholder and whether any
// caption is left.
void RaiseInvalidInput(const QString &fieldCaption) {
  QString caption;
  for (int i = 0; i < fieldCaption.size(); ++i) {
    // Resolves ampersands from left to right: "&Port" becomes "Port", "User && &Host" becomes
    // "User & Host", and a single ampersand at the end is dropped because nothing follows it.
    if (fieldCaption[i] != QLatin1Char('&'))
      caption += fieldCaption[i];
    else if (i + 1 < fieldCaption.size() && fieldCaption[i + 1] == QLatin1Char('&')) {
      caption += QLatin1Char('&');
      // Steps over the second half of the pair so that it is not examined again. Without this,
      // "&&&x" would give "&&x" instead of "&x".
      ++i;
    }
  }
  QString text = GetMessageString(QStringLiteral("sInvalidFieldInput"),
                                  QStringLiteral("There is an error in entry field '%s'."));
  // A message text without a placeholder has no room for the caption, so it is raised unchanged.
  if (!text.contains(QLatin1String("%s")))
    throw EInvalidInputError(text);
  if (caption.isEmpty()) {
    // The longer forms come first so that the separator goes together with the placeholder: "Bad
    // value: %s" becomes "Bad value". Trying the bare "%s" first would leave the colon and blank
    // behind.
    for (const char *placeholder : {": %s", "- %s", " %s", "%s"}) {
      const int pos = text.indexOf(QLatin1String(placeholder));
      if (pos >= 0)
        text.remove(pos, int(qstrlen(placeholder)));
    }
    throw EInvalidInputError(text);
  }
  throw EInvalidInputError(Format(text, {caption}));
}

// Passes through uint so that a negative value is zero-extended in a 64-bit pointer: -1 becomes
// 0xFFFFFFFF. The value 0 becomes nullptr, so a tag of 0 cannot be told from an absent object.
QObject *IntToObjectTag(int value) {
  return reinterpret_cast<QObject *>(quintptr(uint(value)));
}

// Reverses IntToObjectTag by keeping the low 32 bits, so 0xFFFFFFFF gives -1 again. The result is
// meaningful for tags made by that function, not for pointers to real objects.
int ObjectTagToInt(const QObject *tag) {
  return int(uint(reinterpret_cast<quintptr>(tag)));
}

// ---------------------------------------------------------------------------

TBaseServer *GetServerKind() {
  return GServerKind;
}

// Returns a reference to the global itself, so a caller that keeps the reference sees the hook
// change when a server object is created or destroyed. A copy would go on holding the old object's
// address.
const TReportLoginHook &ReportLoginHook() {
  return GReportLoginHook;
}

// Registration happens at the end, after the members have been set up. The hook calls
// ReportDatabaseLogin through this object, so once a subclass is fully constructed its override is
// the one that runs. The block comment is entry 0 and the line comment entry 1 in Comments().
TBaseServer::TBaseServer()
    : FVantixAppConsts(GetAppConsts()), FComments(std::make_unique<TComments>()),
      FFillLinksCollInfo(std::make_unique<TStringList>()) {
  FComments->Add(QStringLiteral("/*"), QStringLiteral("*/"), ctFull);
  FComments->Add(QStringLiteral("--"), QString(), ctHalf);
  GServerKind = this;
  GReportLoginHook = [this](QObject *sender) { ReportDatabaseLogin(sender); };
}

// The hook holds a plain pointer to this object, so it is emptied here, before the members are
// destroyed. Code running later finds an empty hook and a null server object.
TBaseServer::~TBaseServer() {
  GReportLoginHook = nullptr;
  GServerKind = nullptr;
}

// The result stays owned by this object and is the same on each call, since GetFavoritesClass runs
// just while the pointer is still empty. The member is mutable and the cast drops const because
// the factory is a non-const virtual method.
TBaseFavorites *TBaseServer::Favorite() const {
  // Made on first use: the server family's class is not known to the base
  // constructor.
  if (!FFavorites)
    FFavorites = const_cast<TBaseServer *>(this)->GetFavoritesClass();
  return FFavorites.get();
}

// Declared [[noreturn]], which is why methods with a result type can consist of this call alone
// and need no return statement. Pass the method's own name, as it becomes the error text, for
// example "Abstract Error: GetStartQuote".
void TBaseServer::RaiseAbstract(const char *operation) const {
  throw EAbstractError(QStringLiteral("Abstract Error: %1").arg(QLatin1String(operation)));
}

// Throws a different class from RaiseAbstract, so callers can catch a missing facility by itself
// without also hiding a method the subclass failed to override.
void TBaseServer::RaiseNotAvailable(const char *operation) const {
  throw EServerKindNotAvailable(QLatin1String(operation));
}

// The link is tested first because calling an unset std::function throws; without one the answer
// is nullptr.
TManagerDatabase *TBaseServer::GlobalCurrentDatabase() const {
  return FLinks.CurrentDatabase ? FLinks.CurrentDatabase() : nullptr;
}

// An explicitly set database wins over the current one. Passing nullptr to SetCompletionDatabase
// brings the fallback back, and the result can still be nullptr when neither exists.
TManagerDatabase *TBaseServer::CompletionDatabase() const {
  return FCompletionDatabase ? FCompletionDatabase : GlobalCurrentDatabase();
}

// The single point through which settings are reached here. A subclass that overrides it redirects
// AppSettings, and with it ExplorerOption and GetFieldNameTemplate.
QObject *TBaseServer::SettingsRoot() {
  return GetAppSettings();
}

// The checked cast gives nullptr both when there is no settings object and when the root is of
// another class, so callers test the result.
TBaseAppSettings *TBaseServer::AppSettings() {
  return qobject_cast<TBaseAppSettings *>(SettingsRoot());
}

bool TBaseServer::ExplorerOption(const char *name) {
  TBaseAppSettings *settings = AppSettings();
  // The option is looked up by property name at run time. A misspelled name is not reported:
  // QObject::property returns an invalid variant, which converts to false, the same answer as an
  // option switched off.
  return settings && settings->DBExplorer()->property(name).toBool();
}

// The blanks on both sides belong to the delimiter. With the text given here, the name "idx" and
// the parent "orders" are joined as "idx on orders".
QString TBaseServer::TableDelimiter() {
  return GetMessageString(QStringLiteral("sTableDlm"), QStringLiteral(" on "));
}

// --- product texts and keys of the application constants ----------------

QString TBaseServer::GetAppKeyPath() const {
  // Both the constants object and its manager may be absent, so each is tested before use and an
  // empty string stands for "not set". The four getters after this one follow the same pattern.
  return FVantixAppConsts && FVantixAppConsts->Manager()
             ? FVantixAppConsts->Manager()->GetAppKeyPath()
             : QString();
}

QString TBaseServer::GetProductName() const {
  return FVantixAppConsts && FVantixAppConsts->Manager()
             ? FVantixAppConsts->Manager()->GetProductName()
             : QString();
}

QString TBaseServer::GetAppName() const {
  return FVantixAppConsts && FVantixAppConsts->Manager() ? FVantixAppConsts->Manager()->GetAppName()
                                                         : QString();
}

QString TBaseServer::GetAppFileName() const {
  return FVantixAppConsts && FVantixAppConsts->Manager()
             ? FVantixAppConsts->Manager()->GetAppFileName()
             : QString();
}

QString TBaseServer::GetAppRegKey() const {
  return FVantixAppConsts && FVantixAppConsts->Manager()
             ? FVantixAppConsts->Manager()->GetAppRegKey()
             : QString();
}

QString TBaseServer::GetSSHKey() const {
  // Read from the constants object directly, so unlike the getters above it needs no manager.
  return FVantixAppConsts ? FVantixAppConsts->GetSSHKey() : QString();
}

// --- the virtual operations ----------------------------------------------

void TBaseServer::ReportDatabaseLogin(QObject *) {}

void TBaseServer::RepositoryLoadedStep() {}

// Looks for the favorites table's name anywhere in the given name, ignoring case, so a quoted or
// schema-qualified form matches as well. The empty test is needed because every string contains
// the empty string, which would turn each object into a system object.
bool TBaseServer::IsManagerSysObject(const QString &Name) {
  const QString table = Favorite()->GetTableName();
  return !table.isEmpty() && Name.contains(table, Qt::CaseInsensitive);
}

// Image 2 is the one GetClassImgIndex gives for tables; this overload judges by kind alone and
// ignores which table it is.
bool TBaseServer::IsManagerSysObject(int ImageIndex) {
  return ImageIndex == 2;
}

bool TBaseServer::IsObjEditorNonModal(int) {
  RaiseAbstract("IsObjEditorNonModal");
}

QString TBaseServer::GetDefReportFolder(const QString &) {
  RaiseAbstract("GetDefReportFolder");
}

// Appends to List without clearing it, so entries already there remain and repeated calls add
// duplicates. Overrides of GetObjectTypeCount and GetObjectTypes must accept a null database.
void TBaseServer::FillDBObjectTypes(TMetaDatabase *DB, QList<int> &List, bool AllAvailable,
                                    bool IncludeNonDB) {
  // Null stands for "independent of any particular database". The same pointer goes to the count
  // and to the lookup, since a count taken for one database need not fit the indexes of another.
  TMetaDatabase *db = AllAvailable ? nullptr : DB;
  const int count = GetObjectTypeCount(db);
  for (int i = 0; i < count; ++i)
    List.append(GetObjectTypes(db, i));
  if (IncludeNonDB)
    List << 32 << 187 << 29 << 375 << 377;
}

int TBaseServer::GetObjectTypeCount(TMetaDatabase *) {
  RaiseAbstract("GetObjectTypeCount");
}

int TBaseServer::GetObjectTypes(TMetaDatabase *, int) {
  RaiseAbstract("GetObjectTypes");
}

// Returns a factory, not an object: each call of it makes a new, blank description that one of the
// Create... methods then fills. A subclass overrides this to have its own description class used.
TExplorerObjectClass TBaseServer::GetExplorerObjectClass() {
  return [] { return std::make_unique<TExplorerObject>(); };
}

QString TBaseServer::GetReportNewDatabaseComponentName() {
  RaiseAbstract("GetReportNewDatabaseComponentName");
}

QString TBaseServer::GetReportNewQueryComponentName() {
  RaiseAbstract("GetReportNewQueryComponentName");
}

void TBaseServer::DuplicateField(TMetaDatabase *, const QString &, const QString &,
                                 TMetaItemsCollection *) {}

int TBaseServer::ObjClassToImageIndex(const QMetaObject *) {
  RaiseAbstract("ObjClassToImageIndex");
}

void TBaseServer::RefreshNodeSubObjects(IExplorerTreeNode *, TMetaObject *) {
  RaiseAbstract("RefreshNodeSubObjects");
}

TDependencyType TBaseServer::DepTypeByQDOType(int) {
  RaiseAbstract("DepTypeByQDOType");
}

QString TBaseServer::GetDefaultPort() {
  return QString();
}

QString TBaseServer::GetLocalHost() {
  return QStringLiteral("localhost");
}

void TBaseServer::DropDatabase(TMetaDatabase *, bool, bool) {
  RaiseAbstract("DropDatabase");
}

// The list is emptied even though nothing is added, so names left from a previously chosen
// database do not remain.
void TBaseServer::FillNameSpaces(TMetaDatabase *, TStrings *List) {
  if (List)
    List->Clear();
}

bool TBaseServer::IsObjVisible(TMetaNamedItem *) {
  return true;
}

QString TBaseServer::CheckObjectNewName(const QString &Name) {
  return Name;
}

void TBaseServer::CreateTable(TMetaDatabase *) {
  RaiseAbstract("CreateTable");
}

void TBaseServer::TryToFindErrorPos(TMetaDatabase *, QObject *, const Exception &, const QString &,
                                    int, int, int, int) {
  RaiseAbstract("TryToFindErrorPos");
}

bool TBaseServer::HasSQLHelp(int) {
  return true;
}

// Grants, properties and data export are each offered for image 2, the table image, and refused
// for every other kind until a subclass widens the answer.
bool TBaseServer::HasObjGrants(TMetaDatabase *, int ObjImgIndex) {
  return ObjImgIndex == 2;
}

bool TBaseServer::HasObjProps(int ObjImgIndex) {
  return ObjImgIndex == 2;
}

// Follows IsPersistObject, so a subclass that defines which kinds are persistent gets this answer
// with it.
bool TBaseServer::CanDuplicateObject(int ImgIndex) {
  return IsPersistObject(ImgIndex);
}

bool TBaseServer::CanExportImportData(int ObjImgIndex) {
  return ObjImgIndex == 2;
}

bool TBaseServer::CanSchemaContainObjects(TMetaDatabase *, const QString &, int) {
  return true;
}

QString TBaseServer::GetDefaultSchema(TMetaDatabase *) {
  return QString();
}

TRefreshableMetaCollection *TBaseServer::GetItemsByQDOType(int, TMetaDatabase *, bool) {
  RaiseAbstract("GetItemsByQDOType");
}

TRefreshableMetaCollection *TBaseServer::GetTableSubItemsByDOT(TMetaObject *, int) {
  RaiseAbstract("GetTableSubItemsByDOT");
}

TRefreshableMetaCollection *TBaseServer::GetPseudoCollOfTable(TMetaDatabase *, const QString &) {
  RaiseAbstract("GetPseudoCollOfTable");
}

TMetaNamedItem *TBaseServer::FindObject(const TExplorerObject *, TMetaDatabase *) {
  RaiseAbstract("FindObject");
}

QString TBaseServer::GetStartQuote() {
  RaiseAbstract("GetStartQuote");
}

QString TBaseServer::GetEndQuote() {
  RaiseAbstract("GetEndQuote");
}

// Compares the whole string, so Value must be exactly the quote; a quoted name such as "[a]" does
// not match.
bool TBaseServer::IsStartQuote(const QString &Value) {
  return Value == GetStartQuote();
}

bool TBaseServer::IsEndQuote(const QString &Value) {
  return Value == GetEndQuote();
}

QString TBaseServer::DeleteQuotes(const QString &Name) {
  return DeleteNameQuotes(Name);
}

// With "[" and "]" as the quotes, "[" gives "]" and "]" gives "[". Where both quotes are the same
// character the first test already matches and returns that character. Text that is neither quote
// gives an empty string.
QString TBaseServer::GetCorrespondingQuote(const QString &Value) {
  if (IsStartQuote(Value))
    return GetEndQuote();
  if (IsEndQuote(Value))
    return GetStartQuote();
  return QString();
}

QString TBaseServer::FormatIdentifier(const QString &, TMetaDatabase *) {
  RaiseAbstract("FormatIdentifier");
}

QString TBaseServer::PrepareIdentifier(const QString &Identifier, TMetaDatabase *) {
  return Identifier;
}

// Compares the low 16 bits and ignores the rest, so 65538 (0x10002) and 2 count as the same type,
// as do -1 and 65535.
bool TBaseServer::SameObjTypes(int Type1, int Type2) {
  return quint16(Type1) == quint16(Type2);
}

bool TBaseServer::IsSubObject(int) {
  RaiseAbstract("IsSubObject");
}

// The persistent test comes first, so a subclass must override IsPersistObject before this can
// answer, even for an image that IsPseudoObject would accept.
bool TBaseServer::IsDBObject(int ImgIndex) {
  return IsPersistObject(ImgIndex) || IsPseudoObject(ImgIndex);
}

// A fixed list that includes 30, 31 and 32, the images IsReport accepts. A new kind of this sort
// has to be added here for IsDBObject to recognise it.
bool TBaseServer::IsPseudoObject(int ImgIndex) {
  return In(ImgIndex, {29, 187, 224, 30, 31, 32, 375, 377, 393});
}

bool TBaseServer::IsPersistObject(int) {
  RaiseAbstract("IsPersistObject");
}

bool TBaseServer::HasSubObjects(int, bool) {
  RaiseAbstract("HasSubObjects");
}

bool TBaseServer::IsFolder(int ImgIndex) {
  return IsObjFolder(ImgIndex) || IsSubObjFolder(ImgIndex);
}

bool TBaseServer::IsObjFolder(int) {
  RaiseAbstract("IsObjFolder");
}

bool TBaseServer::IsSubObjFolder(int) {
  RaiseAbstract("IsSubObjFolder");
}

bool TBaseServer::IsInNameSpace(TMetaDatabase *, int, bool) {
  return false;
}

bool TBaseServer::IsDatabase(TMetaDatabase *) {
  return false;
}

int TBaseServer::GetHostImgIndex(TDBConnectionType ConnectionType) {
  switch (ConnectionType) {
  case dbctSSH:
    return 25;
  case dbctHTTP:
    return 215;
  default:
    return 11;
  }
}

// Uses the object's run-time class, so a table held through a TMetaNamedItem pointer still gives
// 2. A null object gives -1, the same as an unknown class.
int TBaseServer::GetObjectImgIndex(TMetaNamedItem *Obj, bool) {
  return Obj ? GetClassImgIndex(Obj->metaObject()) : -1;
}

int TBaseServer::GetSchemaImgIndex(TMetaDatabase *) {
  return 63;
}

// The inherits test holds for the class itself and for its descendants, so a server-specific table
// class gets the table image without an entry of its own. The first match wins: a class derived
// from one listed here needs its test placed above its ancestor's to get a different image.
int TBaseServer::GetClassImgIndex(const QMetaObject *AClass) {
  if (!AClass)
    return -1;
  if (AClass->inherits(&TMetaTable::staticMetaObject))
    return 2;
  if (AClass->inherits(&TMetaField::staticMetaObject))
    return 4;
  if (AClass->inherits(&TMetaIndex::staticMetaObject))
    return 5;
  if (AClass->inherits(&TMetaForeignKey::staticMetaObject))
    return 7;
  if (AClass->inherits(&TMetaUDF::staticMetaObject))
    return 3;
  if (AClass->inherits(&TMetaReport::staticMetaObject))
    return 32;
  return -1;
}

QString TBaseServer::GetObjectArgs(const IObjectIdentifyingInfo *) {
  RaiseAbstract("GetObjectArgs");
}

bool TBaseServer::IsObjNameHasArgs(int) {
  return false;
}

TDatabaseObjectTypes TBaseServer::GetInsightListDBObjects(bool) {
  RaiseAbstract("GetInsightListDBObjects");
}

bool TBaseServer::IsCommentSupported(TMetaDatabase *, int) {
  return false;
}

bool TBaseServer::IsShowFKDetailsSupported() {
  return false;
}

bool TBaseServer::IsIndependentHost() {
  return false;
}

void TBaseServer::RestoreDesktop(TMetaDatabase *) {
  RaiseAbstract("RestoreDesktop");
}

void TBaseServer::PackFormKeys(TMetaDatabase *) {
  RaiseAbstract("PackFormKeys");
}

QString TBaseServer::GetAppShortName() {
  return QStringLiteral("Kestrum");
}

QString TBaseServer::GetWelcomStr(bool) {
  RaiseAbstract("GetWelcomStr");
}

QString TBaseServer::GetUpdateFileName() {
  RaiseAbstract("GetUpdateFileName");
}

void TBaseServer::InitMainRepository(TMetaRepository *) {
  RaiseAbstract("InitMainRepository");
}

QObject *TBaseServer::GetHostList() {
  return nullptr;
}

void TBaseServer::FillLinks(TStrings *, TMetaDatabase *) {
  RaiseAbstract("FillLinks");
}

// Taken from the completion kinds, so overriding GetInsightListDBObjects also decides which kinds
// may become links unless this method is overridden separately.
TDatabaseObjectTypes TBaseServer::GetLinkAllowedObjects() {
  return GetInsightListDBObjects(false);
}

bool TBaseServer::IsServObjectLink(TMetaDatabase *, const QString &) {
  return false;
}

void TBaseServer::SetCurrentDatabase(TMetaDatabase *) {}

QObject *TBaseServer::CreateDBExplorer(QObject *) {
  RaiseAbstract("CreateDBExplorer");
}

bool TBaseServer::ShowToolOptions(int) {
  RaiseAbstract("ShowToolOptions");
}

bool TBaseServer::IsHostOptionsNeeded() {
  RaiseAbstract("IsHostOptionsNeeded");
}

bool TBaseServer::IsHostPropsOptionsNeeded() {
  RaiseAbstract("IsHostPropsOptionsNeeded");
}

bool TBaseServer::DbPropsConnectNeeded() {
  return false;
}

bool TBaseServer::IsDBPropsOptionsNeeded() {
  return true;
}

quint32 TBaseServer::GetSupportedTableDetails() {
  RaiseAbstract("GetSupportedTableDetails");
}

TMetaRepository *TBaseServer::CreateRepository(QObject *) {
  RaiseAbstract("CreateRepository");
}

std::unique_ptr<TBaseParser> TBaseServer::CreateSqlParser() {
  RaiseAbstract("CreateSqlParser");
}

std::unique_ptr<TBaseStatement> TBaseServer::CreateSqlStatement() {
  RaiseAbstract("CreateSqlStatement");
}

QString TBaseServer::GetVantixAppConstsClass() {
  RaiseAbstract("GetVantixAppConstsClass");
}

QString TBaseServer::GetObjectSQLText(const TExplorerObject *, TMetaDatabase *, TSqlGenerateType) {
  RaiseAbstract("GetObjectSQLText");
}

QString TBaseServer::GetObjectSQLTextEx(const TExplorerObject *, TMetaDatabase *, TSqlGenerateType,
                                        const QString &, const QString &) {
  return QString();
}

// The whole name must match, in any letter case: "new" and "Old" do, while "new_orders" or a name
// still in quotes does not.
bool TBaseServer::IsTriggerOldNewTable(const QString &Name) {
  return Name.compare(QLatin1String("NEW"), Qt::CaseInsensitive) == 0 ||
         Name.compare(QLatin1String("OLD"), Qt::CaseInsensitive) == 0;
}

TServerType TBaseServer::GetEditorServerType(TMetaDatabase *) {
  RaiseAbstract("GetEditorServerType");
}

TManagerDatabase *TBaseServer::CreateManagerDatabase(TCollection *) {
  RaiseAbstract("CreateManagerDatabase");
}

const QMetaObject *TBaseServer::GetHostClass() {
  RaiseAbstract("GetHostClass");
}

void TBaseServer::ShowOriginalHelp(QObject *, const QString &, bool &Handled) {
  Handled = true;
}

// The text carries its own semicolon, as does the rollback text, so adding GetStatementSeparator
// to it would give two.
QString TBaseServer::GetCommitStatement() {
  return QStringLiteral("COMMIT;");
}

QString TBaseServer::GetRollbackStatement() {
  return QStringLiteral("ROLLBACK;");
}

// The cast is made on a pointer so that another exception class yields nullptr instead of throwing
// std::bad_cast. Exceptions derived from EDatabaseError count too.
bool TBaseServer::IsDBException(const std::exception &E) {
  return dynamic_cast<const EDatabaseError *>(&E) != nullptr;
}

int TBaseServer::GetObjTypeByParentName(const QString &, TMetaDatabase *) {
  return -1;
}

bool TBaseServer::IsHostObject(int) {
  return false;
}

bool TBaseServer::IsObjectEditable(IExplorerTreeNode *) {
  return true;
}

bool TBaseServer::IsObjectCreatable(IExplorerTreeNode *) {
  return true;
}

bool TBaseServer::IsObjectDropable(IExplorerTreeNode *) {
  return true;
}

bool TBaseServer::IsEnableKeyCommand(int Command) {
  return Command != 0;
}

QString TBaseServer::GetExtractorClass() {
  return QStringLiteral("TAbstractMetaData");
}

// Ignores the recordset number and does nothing for a null data set. A server that returns several
// recordsets needs an override to make use of the number.
void TBaseServer::OpenDataSet(TDataSet *DataSet, int) {
  if (DataSet)
    DataSet->Open();
}

// Makes a new store and hands it to the caller. Favorite() is the caller that keeps one, so code
// wanting the shared store asks there; calling this directly gives a separate instance.
std::unique_ptr<TBaseFavorites> TBaseServer::GetFavoritesClass() {
  return std::make_unique<TBaseFavorites>();
}

void TBaseServer::KeyMappingGetExtraCommands(QObject *, TsqlCommands *) {
  RaiseAbstract("KeyMappingGetExtraCommands");
}

void TBaseServer::ExecExtraCommands(ISqlEditFrame *, int, const QVariant &) {
  RaiseAbstract("ExecExtraCommands");
}

void TBaseServer::FillSQLKeywords(QObject *, TMetaRepository *) {
  RaiseAbstract("FillSQLKeywords");
}

QString TBaseServer::GetEditorOptionsSample() {
  RaiseAbstract("GetEditorOptionsSample");
}

int TBaseServer::GetSQLDialect(TMetaDatabase *) {
  return 0;
}

TServerPlatform TBaseServer::GetServerPlatform(TMetaDatabase *) {
  return spUnknown;
}

// The list is cleared before false is returned, so a caller that ignores the result does not show
// the parameters of an earlier procedure.
bool TBaseServer::GetParameters(TStrings *List, const QString &) {
  if (List)
    List->Clear();
  return false;
}

QChar TBaseServer::GetParamDeclSeparator() {
  return QLatin1Char(';');
}

bool TBaseServer::IsValidProcParamCompletion(ISqlEditFrame *, int, const QString &, int &, int &) {
  return false;
}

// Adds one entry without clearing the list. With the default GetDefaultSchema that entry is an
// empty string, so the list is not left empty.
void TBaseServer::GetSearchSchemas(TStrings *List, TMetaDatabase *DB) {
  if (List)
    List->Add(GetDefaultSchema(DB));
}

quint64 TBaseServer::GetEditorAttributes() {
  RaiseAbstract("GetEditorAttributes");
}

void TBaseServer::LoadLexer(QObject *Lexer, TServerType, int) {
  // The cast gives nullptr for a null pointer or an object of another class, and the call then has
  // no effect. The server type and dialect are not used here.
  if (auto *analyzer = qobject_cast<TSyntAnalyzer *>(Lexer))
    analyzer->LoadFromResourceName(QStringLiteral("LEXER"));
}

int TBaseServer::GetAliases(ISqlSyntaxAnalysis *, TStrings *, TStrings *) {
  RaiseAbstract("GetAliases");
}

// Forwards to GetAliases with both lists, so a subclass that implements that method gets the same
// range index and contents from this one.
int TBaseServer::GetAliasesWithTables(ISqlSyntaxAnalysis *Memo, TStrings *List, TStrings *Tables) {
  return GetAliases(Memo, List, Tables);
}

bool TBaseServer::GetAliasColumns(ISqlSyntaxAnalysis *, const QString &, TStrings *, TStrings *) {
  return false;
}

int TBaseServer::GetVariable(ISqlSyntaxAnalysis *, TStrings *, bool) {
  return -1;
}

bool TBaseServer::GetSQLObjectItems(ISqlEditFrame *, int, const QString &, TStrings *, TStrings *) {
  return false;
}

QString TBaseServer::GetStatementSeparator() {
  return QStringLiteral(";");
}

bool TBaseServer::IsQuoteSupported() {
  return true;
}

bool TBaseServer::IsStatementEndAdjustable() {
  return true;
}

void TBaseServer::FillCharsetList(TStrings *) {
  RaiseAbstract("FillCharsetList");
}

int TBaseServer::GetDBDefaultCharset(TMetaDatabase *) {
  RaiseAbstract("GetDBDefaultCharset");
}

bool TBaseServer::IsDBDefaultCharsetExists() {
  return true;
}

QString TBaseServer::GetAutoCompleteInfoString(TMetaDatabase *, const QString &) {
  return QString();
}

// Forms a pair with GetSearchTypeCount: indexes run from 0 to that count minus 1 for the same
// database. A subclass that narrows the searched kinds overrides both, or the indexes and the
// count no longer agree.
int TBaseServer::GetSearchTypes(TMetaDatabase *DB, int Index) {
  return GetObjectTypes(DB, Index);
}

int TBaseServer::GetSearchTypeCount(TMetaDatabase *DB) {
  return GetObjectTypeCount(DB);
}

QString TBaseServer::GetDefaultService() {
  return QString();
}

QString TBaseServer::GetErrorHint(int) {
  return QString();
}

// A name that was passed in is returned untouched; the configured template is read just for an
// empty one. Without settings the result stays empty, so callers must be ready for that.
QString TBaseServer::GetFieldNameTemplate(const QString &AName) {
  if (!AName.isEmpty())
    return AName;
  TBaseAppSettings *settings = AppSettings();
  return settings ? settings->FieldName() : QString();
}

QList<QObject *> TBaseServer::GetSQLEditorFavActions(const QString &, TMetaDatabase *) {
  return {};
}

// The result goes out through SqlType, which is overwritten whatever it held and without looking
// at the statement.
void TBaseServer::GetStatementType(TBaseStatement *, TSqlStmtType &SqlType) {
  SqlType = sskOther;
}

// Raises the error that marks a missing facility, so the exception passed in is not shown or
// rethrown here.
void TBaseServer::HandleExceptOnCommit(const Exception &, TMetaObject *, bool, bool) {
  RaiseNotAvailable("HandleExceptOnCommit");
}

bool TBaseServer::IsDebugFavorite(const QString &, TMetaDatabase *) {
  return false;
}

bool TBaseServer::IsPluginsSupported() {
  return false;
}

bool TBaseServer::IsSubobjectsVisible(int ImgIndex) {
  // The image is tested first, so the explorer setting is read for tables alone.
  return ImgIndex == 2 && ExplorerOption("ShowTableSubobjs");
}

bool TBaseServer::IsSearchMetadataSupported() {
  return true;
}

bool TBaseServer::IsViewFavorite(const QString &, TMetaDatabase *) {
  return false;
}

bool TBaseServer::IsProcFavorite(const QString &, TMetaDatabase *) {
  return false;
}

bool TBaseServer::ShowEditorProgress() {
  return true;
}

QString TBaseServer::SkipLowerCase() {
  // One comma-separated line in which entries containing a blank stand in double quotes. A new
  // entry of several words needs the quotes as well, to stay one item when the line is split as
  // comma text.
  return QStringLiteral("Clipboard,SQL,DDL,\"SQL Editor\",\"SQL Builder\",\"SQL Monitor\","
                        "\"Visual Query Builder\",\"Query Builder\",\"SQL Script\","
                        "\"Grant Manager\",\"User Manager\",\"Visual Database Designer\","
                        "\"Database Designer\",\"as INSERT\"");
}

bool TBaseServer::TestBreakpointCondition(const QString &, QObject *) {
  return true;
}

bool TBaseServer::TestBreakpointEvaluation(const QString &, QObject *) {
  return true;
}

QString TBaseServer::GetCloseTranCommandText(bool) {
  RaiseAbstract("GetCloseTranCommandText");
}

bool TBaseServer::IsProjectDatabase(TMetaDatabase *) {
  // Project registrations are a registration kind of their own; none here.
  return false;
}

// Each shifted bit is one element kind, and the six together give 0x20C7 (8391). A caller tests a
// kind with its own bit, so the positions must keep matching the enumeration they index.
quint32 TBaseServer::GetSupportedVDDElements() {
  // The page, relations, tables, the selection, fields and comments.
  return (1u << 0) | (1u << 1) | (1u << 2) | (1u << 6) | (1u << 7) | (1u << 13);
}

bool TBaseServer::DebuggerExists() {
  return false;
}

bool TBaseServer::EditorBuiltInDebugger() {
  return false;
}

int TBaseServer::ImageIndexToDTFObjType(int) {
  return -1;
}

int TBaseServer::DTFObjTypeToImageIndex(int) {
  return -1;
}

// Binary fields count along with blobs. A null field makes both casts yield nullptr, so the answer
// is false.
bool TBaseServer::IsBlobForEditor(const TField *Field) {
  return dynamic_cast<const TBlobField *>(Field) || dynamic_cast<const TBinaryField *>(Field);
}

const TServObjAdapter *TBaseServer::GetServerObjectAdapterClass() {
  RaiseAbstract("GetServerObjectAdapterClass");
}

const TServObjCollectionAdapter *TBaseServer::GetServerObjectCollectionAdapterClass() {
  RaiseAbstract("GetServerObjectCollectionAdapterClass");
}

int TBaseServer::GetServerObjectTypeCount(THost *) {
  RaiseAbstract("GetServerObjectTypeCount");
}

int TBaseServer::GetServerObjectTypes(THost *, int) {
  RaiseAbstract("GetServerObjectTypes");
}

QList<int> TBaseServer::GetServerObjectTypes(THost *) {
  RaiseAbstract("GetServerObjectTypes");
}

TRefreshableMetaCollection *TBaseServer::GetHostItemsByQDOType(int, THost *, bool) {
  RaiseAbstract("GetHostItemsByQDOType");
}

// Raises EServerKindNotAvailable where the neighbouring host methods raise the abstract error, so
// callers that catch that class can carry on without the lookup.
TMetaNamedItem *TBaseServer::FindHostObject(const TExplorerObject *, bool) {
  RaiseNotAvailable("FindHostObject");
}

bool TBaseServer::IsHostObjFolder(int) {
  RaiseAbstract("IsHostObjFolder");
}

void TBaseServer::RestoreHostDesktop(THost *) {
  RaiseAbstract("RestoreHostDesktop");
}

void TBaseServer::PackHostFormKeys(THost *) {
  RaiseAbstract("PackHostFormKeys");
}

// Static and based on the image alone, so it can be called without a server object and a subclass
// cannot change it.
bool TBaseServer::IsReport(int ImgIndex) {
  return ImgIndex == 30 || ImgIndex == 31 || ImgIndex == 32;
}

// Asks whether tables (image 2) lie in a name space for this database. A null database gives false
// before the virtual call is made, so overrides of IsInNameSpace are not reached with null from
// here.
bool TBaseServer::IsSchema(TMetaDatabase *DB) {
  return DB && IsInNameSpace(DB, 2, false);
}
