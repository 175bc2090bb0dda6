#pragma once

// The server-independent metadata framework: named items and objects with
// pending modifications, the collections that hold and refresh them, the
// registered databases and hosts, and the repository that keeps the
// registrations in the settings storage. The MySQL model fills it in through
// the loader interface of the collections, the virtual script builder of the
// objects and the connection steps of databases and hosts.

#include "foundation/localization/MetaFrameworkServices.h"
#include "foundation/localization/UnknownBase.h"
#include "foundation/storage/MovableCollection.h"
#include "foundation/storage/StoringComponent.h"
#include "metadata/CrossProcessLock.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"
#include "sqllang/ServerTypes.h"

#include <QHash>

#include <optional>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

class TMetaNamedItem;
class TMetaObject;
class TMetaItem;
class TMetaNamedItemCollection;
class TRefreshableMetaCollection;
class TMetaCollection;
class TMetaItemsCollection;
class TMetaDatabase;
class TManagerDatabase;
class TMetaDatabases;
class TManagerDatabases;
class TMetaHost;
class THost;
class TMetaRepository;
class TMetaReport;
class TMetaReports;
class TToDoItems;

// ---------------------------------------------------------------------------
// Enumerations stored by name with the registrations.

namespace MetaTypes {
Q_NAMESPACE
enum TDBConnectionType { dbctDirect, dbctSSH, dbctHTTP };
Q_ENUM_NS(TDBConnectionType)
enum TGetRecordsCountMode { grcNever, grcAlways, grcSometimes };
Q_ENUM_NS(TGetRecordsCountMode)
enum TDatabaseFontCharset {
  dfcDEFAULT_CHARSET,
  dfcANSI_CHARSET,
  dfcSYMBOL_CHARSET,
  dfcMAC_CHARSET,
  dfcSHIFTJIS_CHARSET,
  dfcHANGEUL_CHARSET,
  dfcJOHAB_CHARSET,
  dfcGB2312_CHARSET,
  dfcCHINESEBIG5_CHARSET,
  dfcGREEK_CHARSET,
  dfcTURKISH_CHARSET,
  dfcVIETNAMESE_CHARSET,
  dfcHEBREW_CHARSET,
  dfcARABIC_CHARSET,
  dfcBALTIC_CHARSET,
  dfcRUSSIAN_CHARSET,
  dfcTHAI_CHARSET,
  dfcEASTEUROPE_CHARSET,
  dfcOEM_CHARSET
};
Q_ENUM_NS(TDatabaseFontCharset)
} // namespace MetaTypes
using namespace MetaTypes;

enum TDependencyType { dtBoth, dtDependent, dtDependOn };

// ---------------------------------------------------------------------------
// Exceptions

// Root of the model's own errors. Server errors are the data-access layer's
// database error and pass through unchanged.
class EMetaError : public Exception {
public:
  using Exception::Exception;
};

// An object whose metadata could not be loaded.
class EBrokenError : public EMetaError {
public:
  using EMetaError::EMetaError;
};

// The user declined the DDL: callers treat it as a silent cancel.
class ETransactionRollback : public EAbort {
public:
  explicit ETransactionRollback(const QString &message = QStringLiteral("Transaction rolled back"))
      : EAbort(message) {}
};

class EFileReport : public EMetaError {
public:
  using EMetaError::EMetaError;
};

// "Object is broken: %s"
QString BrokenObjectText(const QString &reason);
// "Database '%s' is not assigned or not opened."
QString DatabaseNotOpenedText(const QString &name);

// ---------------------------------------------------------------------------
// Process-wide hooks

// Runs the DDL of a commit. The database's own executor does the work; the
// hook that start-up installs may show the text first and raise
// ETransactionRollback when the user declines.
class IDDLBatchExecutor {
public:
  virtual ~IDDLBatchExecutor();
  virtual void ExecuteBatch(const QString &sql) = 0;
};
using TDDLExecutionHook =
    std::function<void(IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *database)>;
void SetDDLExecutionHook(TDDLExecutionHook hook);
const TDDLExecutionHook &DDLExecutionHook();
// Runs on the GUI thread before a database sends DDL of the program's own
// (and before DDL typed in the SQL editor). A data page still reading a
// table's rows in steps holds the table's metadata lock on the stream's
// session: the DDL would wait for it while the rows, read on this same
// thread, could not come. The data pages stop reading first.
void SetBeforeOwnDDLHook(std::function<void()> hook);
void RunBeforeOwnDDLHook();

// Login prompts: true with the entered values, false when cancelled. Without
// a hook there is no prompt (false).
using THostLoginPromptHook = std::function<bool(THost *host, QString &login, QString &password)>;
using TDatabaseLoginPromptHook =
    std::function<bool(TMetaDatabase *database, QString &login, QString &password)>;
using TSSHPassphraseHook = std::function<bool(QObject *sender, QString &passphrase)>;
void SetHostLoginPromptHook(THostLoginPromptHook hook);
const THostLoginPromptHook &HostLoginPromptHook();
void SetDatabaseLoginPromptHook(TDatabaseLoginPromptHook hook);
const TDatabaseLoginPromptHook &DatabaseLoginPromptHook();
void SetSSHPassphraseHook(TSSHPassphraseHook hook);
const TSSHPassphraseHook &SSHPassphraseHook();

// The model's process-wide references, set by the server kind when it wires
// the main repository.
void SetMainRepository(TMetaRepository *repository);
TMetaRepository *MainRepository();
void SetServerKind(QObject *serverKind);
QObject *ServerKind();

// The clock of refresh ages; tests put a fake one in.
class IMetaClock {
public:
  virtual ~IMetaClock();
  // Milliseconds on a monotonic scale.
  virtual qint64 NowMs() const = 0;
};
// Sets the clock (nullptr: the system's steady clock) and answers the old one.
std::shared_ptr<IMetaClock> SetMetaClock(std::shared_ptr<IMetaClock> clock);
qint64 MetaNowMs();

// ---------------------------------------------------------------------------
// Process-wide singletons, one per class, created on first use under a lock.

class TSingletonRegister {
public:
  static TSingletonRegister &Instance();

  template <class T> T *Get() {
    QMutexLocker lock(&FLock);
    auto it = FItems.find(std::type_index(typeid(T)));
    if (it == FItems.end())
      it = FItems.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(new T())).first;
    return static_cast<T *>(it->second.get());
  }
  template <class T> bool Exists() {
    QMutexLocker lock(&FLock);
    return FItems.count(std::type_index(typeid(T))) != 0;
  }
  template <class T> void Release() {
    std::shared_ptr<void> keep;
    QMutexLocker lock(&FLock);
    auto it = FItems.find(std::type_index(typeid(T)));
    if (it != FItems.end()) {
      keep = it->second;
      FItems.erase(it);
    }
  }
  void Clear();

private:
  QMutex FLock;
  std::map<std::type_index, std::shared_ptr<void>> FItems;
};

// ---------------------------------------------------------------------------
// Text routines

// prefix + separator + text when a prefix is given, the text alone
// otherwise, empty for an empty text.
QString JoinWithSeparator(const QString &text, const QString &prefix, const QString &separator);
// The part before / after the first separator; the whole text when absent.
QString TextBeforeSubstring(const QString &text, const QString &separator);
QString TextAfterSubstring(const QString &text, const QString &separator);
QString TrimTrailingLineBreaks(const QString &text);
QString TrimLeadingEmptyLines(const QString &text);
QString TrimMessageText(const QString &text);
// The last occurrence of the character replaced by the new text.
QString ReplaceLastOccurrence(const QString &text, const QString &oneChar, const QString &newText);
// A file name from an object name: separators and reserved characters become
// one blank per run, leading dots go; a name of dots only becomes "_".
QString MakeValidFileName(const QString &text);
// The text with passwords in SQL and connection texts replaced by "***", for
// logs and monitors (never for the text that is run): the one masking
// routine MaskSecrets, under the model's name.
QString MaskSecretsInSql(const QString &sql);

// A parsed statement as the editor control reads it: where it starts.
class TStatement {
public:
  virtual ~TStatement();
  quint16 TextPos() const { return FTextPos; }
  void SetTextPos(quint16 v) { FTextPos = v; }
  const QString &Text() const { return FText; }
  void SetText(const QString &v) { FText = v; }

private:
  quint16 FTextPos = 0;
  QString FText;
};

// Describes an object by its names, arguments and container, for finding it
// again after a refresh or in another repository.
class IObjectIdentifyingInfo {
public:
  virtual ~IObjectIdentifyingInfo();
  virtual QString ObjectName() const = 0;
  virtual QString ObjectNameSpace() const = 0;
  virtual QString ObjectArguments() const = 0;
  virtual int ObjectType() const = 0;
  virtual QString ContainerName() const = 0;
};

// ---------------------------------------------------------------------------
// Pending modifications

enum TModifyAction {
  macCreate,
  macModify,
  macHardModify,
  macDrop,
  macRename,
  macAddSubItem,
  macDropSubItem
};

struct TModifyEntry {
  TModifyEntry(TModifyAction action = macModify) : Action(action) {}
  TModifyAction Action;
  // macRename: the name before the first rename.
  QString OldName;
  // macAddSubItem / macDropSubItem: the sub-item and where it was.
  TMetaNamedItem *SubItem = nullptr;
  TMetaNamedItemCollection *SubCollection = nullptr;
  int SubIndex = -1;
};

// The pending modification actions of one object. Dropped sub-items are
// owned here until the commit succeeds (then freed) or is rolled back (then
// put back where they were).
class TModifyList {
public:
  TModifyList() = default;
  ~TModifyList();
  TModifyList(const TModifyList &) = delete;
  TModifyList &operator=(const TModifyList &) = delete;

  void Add(const TModifyEntry &entry);
  void Add(TModifyAction action) { Add(TModifyEntry{action}); }
  bool ActionExists(TModifyAction action) const { return ActionFirstIndex(action) >= 0; }
  int ActionFirstIndex(TModifyAction action) const;
  int Count() const { return int(FItems.size()); }
  const TModifyEntry &Items(int index) const { return FItems.at(index); }
  // Frees the dropped sub-items (after a successful commit).
  void Clear();
  // Hands the entries over and leaves the list empty; nothing is freed.
  QList<TModifyEntry> TakeAll();
  // Forgets the entries that name the sub-item (it was committed by itself).
  void RemoveSubItemEntries(const TMetaNamedItem *item);

private:
  QList<TModifyEntry> FItems;
};

// Where an extra statement goes in the script of the pending changes.
enum TScriptPosition { spBeforeScript, spAfterScript };

// ---------------------------------------------------------------------------
// Named items

class TMetaNamedItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
  explicit TMetaNamedItem(TCollection *collection = nullptr);
  ~TMetaNamedItem() override;

  virtual QString Name() const { return FName; }
  virtual void SetName(const QString &value);
  QString NameSpace() const { return FNameSpace; }
  virtual void SetNameSpace(const QString &value);
  int SubType() const { return FSubType; }
  void SetSubType(int value);
  // The object-type code: the low byte of SubType.
  quint8 GetObjectType() const { return quint8(FSubType & 0xFF); }

  TMetaNamedItemCollection *MetaCollection() const;
  // The name's extension, such as a routine's argument list.
  virtual QString NameExtension() const { return QString(); }
  QString NameAndArg() const { return Name() + NameExtension(); }
  // Name space, delimiter and name as the collection writes them, each part
  // quoted when asked, with the extension when asked.
  QString FullName(bool quoted = false, bool withExtension = false) const;

protected:
  // Lets the collection re-index the item after a name change.
  void NameChanged();

private:
  QString FName;
  QString FNameSpace;
  int FSubType = 0;
};

// A refreshable, committable metadata object.
class TMetaObject : public TMetaNamedItem {
  Q_OBJECT
public:
  explicit TMetaObject(TCollection *collection = nullptr);
  ~TMetaObject() override;

  void SetName(const QString &value) override;

  // The CREATE text; "Object is broken: %s" for a broken object.
  QString Definition() const;
  virtual QString Comment() const { return FComment; }
  virtual void SetComment(const QString &value);
  QString GetComment() const { return Comment(); }
  bool System() const { return FSystem; }
  void SetSystem(bool value) { FSystem = value; }
  bool Broken() const { return FBroken; }
  const QString &BrokenReason() const { return FBrokenReason; }
  void SetBroken(bool value, const QString &reason = QString());
  bool Refreshed() const { return FRefreshed; }
  void SetRefreshed(bool value) { FRefreshed = value; }
  qint64 RefreshTime() const { return FRefreshTime; }
  // True while values are being loaded: changes are not recorded then.
  bool Loading() const;
  // A load inside another (a collection's that refreshes each object)
  // keeps what the inner one found broken for the outer one's end.
  void BeginLoading() {
    if (FLoadingCount++ == 0)
      FLoadedBroken.reset();
  }
  void EndLoading() { --FLoadingCount; }
  // Milliseconds after which the object counts as old (0: never old).
  qint64 RefreshPeriodMs() const { return FRefreshPeriodMs; }
  void SetRefreshPeriodMs(qint64 value) { FRefreshPeriodMs = value; }

  bool Modified() const { return FModified; }
  // False discards the pending modifications (a pending rename first).
  void SetModified(bool value);
  TModifyList &ModifyList() { return FModifyList; }
  const TModifyList &ModifyList() const { return FModifyList; }
  // Records an action (not while loading) and marks the object modified.
  void AddModification(const TModifyEntry &entry);
  void AddModification(TModifyAction action) { AddModification(TModifyEntry{action}); }
  // A property setter's body: stores the value and records the action when
  // it differs from the current one. Answers whether it did.
  template <class T, class V> bool ChangeProperty(T &field, const V &value, TModifyAction action) {
    if (field == value)
      return false;
    AddModification(action);
    field = value;
    return true;
  }
  // A new object, not yet created on the server.
  bool IsNew() const { return FModifyList.ActionExists(macCreate); }
  void SetCreateAction();
  bool Scripting() const { return FScripting; }

  QString DefinitionAsName() const { return FDefinitionAsName; }
  void SetDefinitionAsName(const QString &value);
  QString NameForDef() const { return FDefinitionAsName.isEmpty() ? Name() : FDefinitionAsName; }
  // The name before a pending rename, else the current name.
  QString GetOldName() const;

  // The holder of this object: a column's table, a database's objects' database.
  virtual TMetaObject *Container() const;
  TMetaCollection *GetCollection() const;
  virtual int GetSubCollectionCount() const { return int(FSubCollections.size()); }
  virtual TMetaCollection *GetSubCollection(int index) const;
  // Takes ownership of a sub-collection (a table's columns).
  void RegisterSubCollection(TMetaCollection *collection);
  // The repository of the object's database, when there is one.
  virtual TMetaRepository *Repository() const;
  virtual TMetaDatabase *OwnerDatabase() const;

  // SQL texts: the virtual script builder works on the pending actions.
  QString GetDefinition() const;
  virtual void GetCreateSQL(QString &text) const;
  virtual QString GetAlterSQL();
  // The drop statement of the object (under another name when given); pending
  // modifications stay as they are.
  virtual QString GetDropSQL(const QString &objectName = QString());
  // The script of the pending changes, with the extra statements.
  QString Script();
  QString GetScript() { return Script(); }
  void AddScript(const QString &sql, TScriptPosition position = spAfterScript);

  // Reloads the object unless it is new or works offline. A loading error
  // marks it broken and reaches the caller.
  virtual void Refresh();
  bool RefreshIfNeed();
  bool RefreshIfOld();
  bool IsOld() const;
  // Runs the pending changes; false when nothing was to do or a before-commit
  // handler declined. A script that cannot be built leaves the edit pending
  // and raises. A failure on the server rolls back, reloads what the script
  // touched (so that the model shows the server's state also after a
  // half-applied script) and re-raises; the script that failed stays in
  // FailedScript. After success the touched objects are reloaded.
  virtual bool Commit();
  // The script of the last commit that failed on the server (the user's
  // edit, ready to be run again); empty after a successful commit.
  QString FailedScript() const { return FFailedScript; }
  // Discards the pending changes and restores the saved state.
  virtual void Rollback();
  void Assign(TPersistent *source) override;

  std::function<void(QObject *sender)> OnDestroy;

  // The object's identity: names, arguments and container (caller owns it).
  std::unique_ptr<IObjectIdentifyingInfo> IdentifyingInfo() const;

protected:
  // The definition under NameForDef.
  virtual QString DoGetDefinition() const { return QString(); }
  // Builds the statements of the pending actions (Scripting is set).
  virtual void BuildScript(QStringList &statements);
  virtual QString BuildDropSQL(const QString &objectName);
  // Loads the object from the server: the base asks its collection's loader.
  virtual void DoRefresh();
  // Runs the script; the base goes through the database's commit path.
  virtual void ExecuteScript(const QString &script);
  // The state restored by Rollback, saved at the first change.
  virtual void SaveState();
  virtual void RestoreState();
  // Called after a successful commit: the pending actions of the object and
  // its sub-items are done.
  virtual void CommitSucceeded();
  // The collections whose items the pending actions add or drop.
  QList<TMetaCollection *> AffectedCollections() const;
  // Reloads what a commit touched: a database reloads the names of the
  // affected collections, a part of another object (a column) reloads that
  // object, any other object reloads itself. Loading errors mark the object
  // broken and are not raised: the commit's outcome stands. The object may
  // be gone afterwards; nothing may use it after this call.
  virtual void RefreshAfterCommit(const QList<TMetaCollection *> &affected, bool failed);
  void ForgetModifications();
  // Marks the object loaded now, not broken unless its load said so.
  void MarkRefreshed();
  // For a load that read the object but found it broken (a view whose
  // table is gone): the object is marked broken with the reason once the
  // load is done, and stays loaded.
  void MarkLoadedBroken(const QString &reason) { FLoadedBroken = reason; }
  friend class TRefreshableMetaCollection;
  friend class TMetaCollection;
  friend class TMetaItemsCollection;

private:
  void EnsureStateSaved();
  void RestoreDroppedSubItems(QList<TModifyEntry> &entries);

  QString FComment;
  bool FSystem = false;
  bool FBroken = false;
  QString FBrokenReason;
  std::optional<QString> FLoadedBroken;
  bool FRefreshed = false;
  qint64 FRefreshTime = 0;
  qint64 FRefreshPeriodMs = 0;
  int FLoadingCount = 0;
  bool FModified = false;
  bool FScripting = false;
  bool FStateSaved = false;
  QString FSavedName;
  QString FSavedNameSpace;
  QString FSavedComment;
  QString FDefinitionAsName;
  TModifyList FModifyList;
  QStringList FScriptBefore, FScriptAfter;
  QString FFailedScript;
  std::vector<std::unique_ptr<TMetaCollection>> FSubCollections;
};

// Marks an object as loading (its changes are not recorded) for the life of
// the scope; a null object is left alone.
class TMetaLoadingScope {
public:
  explicit TMetaLoadingScope(TMetaObject *object) : FObject(object) {
    if (FObject)
      FObject->BeginLoading();
  }
  ~TMetaLoadingScope() {
    if (FObject)
      FObject->EndLoading();
  }
  TMetaLoadingScope(const TMetaLoadingScope &) = delete;
  TMetaLoadingScope &operator=(const TMetaLoadingScope &) = delete;

private:
  TMetaObject *FObject;
};

// An object that belongs to a database.
class TMetaItem : public TMetaObject {
  Q_OBJECT
public:
  explicit TMetaItem(TCollection *collection = nullptr);
  ~TMetaItem() override;

  virtual TMetaDatabase *Database() const;
  TMetaDatabase *OwnerDatabase() const override { return Database(); }
  // The item that holds the given one (a column's table), or nullptr.
  static TMetaObject *GetContainer(const TMetaNamedItem *item);
};

// ---------------------------------------------------------------------------
// Collections

class TMetaNamedItemCollection : public TCollection {
  Q_OBJECT
public:
  explicit TMetaNamedItemCollection(TCollectionItemClass itemClass, QObject *parent = nullptr);
  ~TMetaNamedItemCollection() override;

  TMetaNamedItem *GetItems(int index) const;
  TMetaNamedItem *Items(int index) const { return GetItems(index); }

  virtual bool NameSpaceSupported() const { return FNameSpaceSupported; }
  void SetNameSpaceSupported(bool value);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool value);
  virtual QString NameSpaceDelimiter() const { return QStringLiteral("."); }
  // The collection's quoting format (the one quoting core by default).
  virtual QString QuoteName(const QString &name) const;
  // The full name of an item with those parts.
  QString MakeFullName(const QString &name, const QString &nameSpace, bool quoted = false) const;

  // subType -1 matches any; useHash false scans the items in order.
  TMetaNamedItem *FindByName(const QString &name, const QString &nameSpace, int subType = -1,
                             bool useHash = true) const;
  // A full name "namespace.name" when name spaces are supported.
  TMetaNamedItem *FindByName(const QString &fullName, int subType = -1) const;
  // By name with its extension, through the full-name hash.
  virtual TMetaNamedItem *FindObject(const QString &nameWithArgs, const QString &nameSpace,
                                     int subType = -1);
  // The first item at or after start with exactly that name (as the
  // collection compares), or -1.
  int IndexOf(const QString &name, int subType = -1, int start = 0) const;
  int IndexOf(const TMetaNamedItem *item) const;

  // A name not used in the collection: the start name followed by a number,
  // counting from startNumber (trailing digits of the start name are the first
  // number). A start number of -1 or -2 offers the start name itself first,
  // then counts from 0 or 1. itemToSkip does not count as a user of a name.
  QString GenerateIterativeName(const QString &startName, int startNumber = 1,
                                bool hashSearch = true, int *resultIndex = nullptr,
                                const TMetaNamedItem *itemToSkip = nullptr, int subType = -1,
                                bool caseInsensitive = true, bool takeNameSpace = false,
                                const QString &nameSpace = QString()) const;

  // Fills the list with the full names.
  void GetNameList(TStrings *list, bool quoted = false) const;

protected:
  void Notify(TCollectionItem *item, TCollectionNotification action) override;

  QString HashKey(const QString &fullName) const;
  void EnsureHash() const;
  bool NamesEqual(const QString &a, const QString &b) const;

private:
  friend class TMetaNamedItem;
  void InvalidateHash() { FHashValid = false; }

  bool FNameSpaceSupported = false;
  bool FCaseSensitive = false;
  mutable bool FHashValid = false;
  mutable QMultiHash<QString, TMetaNamedItem *> FHash;
};

// One name as a loader reports it.
struct TMetaNameEntry {
  QString Name;
  QString NameSpace;
  int SubType = 0;
};

// The server side of a collection: the MySQL model implements it per object
// kind; tests put their own in.
class IMetaCollectionLoader {
public:
  virtual ~IMetaCollectionLoader();
  // The names of the objects on the server; errors propagate.
  virtual QList<TMetaNameEntry> LoadNames(TRefreshableMetaCollection &collection) = 0;
  // Fills one object completely; an error marks that object broken.
  virtual void LoadObject(TRefreshableMetaCollection &collection, TMetaNamedItem &item) = 0;
};

using TCollectionRefreshingEvent = std::function<void(
    QObject *sender, TMetaNamedItem *object, int recNo, bool &stop, const QVariant &param)>;
using TCollectionRefreshEvent = std::function<void(TRefreshableMetaCollection *sender, int count)>;

class TRefreshableMetaCollection : public TMetaNamedItemCollection {
  Q_OBJECT
public:
  explicit TRefreshableMetaCollection(TCollectionItemClass itemClass, QObject *parent = nullptr);
  ~TRefreshableMetaCollection() override;

  void SetLoader(std::shared_ptr<IMetaCollectionLoader> loader) { FLoader = std::move(loader); }
  IMetaCollectionLoader *Loader() const { return FLoader.get(); }

  // The object whose part the collection is (nullptr for a plain list).
  virtual TMetaObject *OwnerObject() const { return nullptr; }
  virtual bool WorkOffline() const;
  // Refreshing is possible: not offline, the owner is not waiting to be
  // created, no refresh is running.
  bool CanRefresh() const;

  void RefreshNames();
  bool RefreshNamesIfNeed();
  bool RefreshNamesIfOld();
  // The names as the loader of the same collection of a copy of the
  // database read them, on a session of the copy's own: they take the place
  // of a load of the names here (nothing while a refresh runs).
  void TakeLoadedNames(const QList<TMetaNameEntry> &names);
  // Names and objects in one go. A loading error of the names clears the
  // collection and marks the owner broken (without an owner it propagates);
  // an error of one object marks that object broken.
  void Refresh();
  bool RefreshIfNeed();
  bool RefreshIfOld();

  bool Refreshed() const { return FRefreshTime != 0 && !FStopped; }
  bool GetRefreshed() const { return Refreshed(); }
  bool RefreshedNames() const { return (FNamesTime != 0 || FRefreshTime != 0) && !FStopped; }
  bool GetRefreshedNames() const { return RefreshedNames(); }
  bool Refreshing() const { return FRefreshing; }
  // The names being loaded are the first step of a refresh of every object
  // (not of the names alone).
  bool LoadingNamesOfWholeRefresh() const { return FWholeNames; }
  bool Stopped() const { return FStopped; }
  // Asks a running refresh to stop after the current object.
  void StopRefresh() { FStopRequested = true; }
  // Forgets the refresh times (names and objects count as never loaded).
  void ResetRefreshed();
  qint64 RefreshPeriodMs() const { return FRefreshPeriodMs; }
  void SetRefreshPeriodMs(qint64 value) { FRefreshPeriodMs = value; }
  bool Loading() const { return FLoadingMark; }
  void SetLoading(bool value) { FLoadingMark = value; }

  TCollectionRefreshingEvent OnRefreshing;
  TCollectionRefreshEvent OnBeforeRefresh;
  TCollectionRefreshEvent OnAfterRefresh;

protected:
  // Creates an item for a loaded name; the base adds one of the item class.
  virtual TMetaNamedItem *CreateLoadedItem(const TMetaNameEntry &entry);
  bool IsOlderThanPeriod(qint64 time) const;

private:
  void MergeNames(const QList<TMetaNameEntry> &names);
  void LoadNamesStep();
  void FailLoading(const Exception &error);

  std::shared_ptr<IMetaCollectionLoader> FLoader;
  qint64 FRefreshTime = 0;
  qint64 FNamesTime = 0;
  qint64 FRefreshPeriodMs = 5 * 60 * 1000;
  bool FRefreshing = false;
  bool FWholeNames = false;
  bool FStopped = false;
  bool FStopRequested = false;
  bool FLoadingMark = false;
};

// A collection of a metadata object: its items are dropped and created with
// the owner's commit.
class TMetaCollection : public TRefreshableMetaCollection {
  Q_OBJECT
public:
  TMetaCollection(TMetaDatabase *database, TCollectionItemClass itemClass,
                  TMetaObject *owner = nullptr);
  ~TMetaCollection() override;

  TMetaDatabase *Database() const { return FDatabase; }
  TMetaObject *OwnerObject() const override;
  QObject *GetOwner() const override;
  bool WorkOffline() const override;
  bool IsFictiveCollection() const { return FFictive; }
  void SetFictiveCollection(bool value) { FFictive = value; }

  // Takes the item out. With drop, it is dropped on the server with the
  // owner's next commit and comes back when that commit fails or is rolled
  // back; without, it is freed and nothing is recorded.
  void Delete(int index, bool drop);

private:
  TMetaDatabase *FDatabase;
  TMetaObject *FOwner;
  bool FFictive = false;
};

class TMetaItemsCollection : public TMetaCollection {
  Q_OBJECT
public:
  TMetaItemsCollection(TMetaDatabase *database, TCollectionItemClass itemClass,
                       TMetaObject *owner = nullptr);
  ~TMetaItemsCollection() override;

  TMetaItem *GetItems(int index) const;
  TMetaItem *Items(int index) const { return GetItems(index); }
  // A new, empty item; outside a refresh it is a pending creation of it and
  // of the owner.
  TMetaItem *Add();
  TMetaItem *FindByName(const QString &fullName, int subType = -1) const;
  TMetaItem *FindByName(const QString &name, const QString &nameSpace, int subType = -1) const;
  // Refreshes the names (always or when needed) and fills the list with the
  // full names, the items as objects when asked.
  void GetNames(TStrings *list, bool refresh, bool useQuotes = false, bool useObjects = false);
};

// ---------------------------------------------------------------------------
// Generic objects (the MySQL model has its own classes for these kinds)

class TMetaField : public TMetaItem {
  Q_OBJECT
public:
  explicit TMetaField(TCollection *collection = nullptr) : TMetaItem(collection) { SetSubType(4); }
  ~TMetaField() override;
};

class TMetaIndex : public TMetaItem {
  Q_OBJECT
public:
  explicit TMetaIndex(TCollection *collection = nullptr) : TMetaItem(collection) { SetSubType(3); }
  ~TMetaIndex() override;
  const QStringList &FieldList() const { return FFieldList; }
  void SetFieldList(const QStringList &v) { FFieldList = v; }
  bool Unique() const { return FUnique; }
  void SetUnique(bool v) { FUnique = v; }

private:
  QStringList FFieldList;
  bool FUnique = false;
};

class TMetaIndices : public TMetaItemsCollection {
  Q_OBJECT
public:
  TMetaIndices(TMetaDatabase *database, TMetaObject *owner)
      : TMetaItemsCollection(database, CollectionItemClassOf<TMetaIndex>(), owner) {}
  ~TMetaIndices() override;
  TMetaIndex *GetItems(int index) const {
    return qobject_cast<TMetaIndex *>(TMetaItemsCollection::GetItems(index));
  }
};

class TMetaForeignKey : public TMetaItem {
  Q_OBJECT
public:
  explicit TMetaForeignKey(TCollection *collection = nullptr) : TMetaItem(collection) {
    SetSubType(7);
  }
  ~TMetaForeignKey() override;
};

class TMetaUDF : public TMetaItem {
  Q_OBJECT
public:
  explicit TMetaUDF(TCollection *collection = nullptr) : TMetaItem(collection) { SetSubType(2); }
  ~TMetaUDF() override;
};

// A table with its columns and indexes as sub-collections.
class TMetaTable : public TMetaItem {
  Q_OBJECT
public:
  explicit TMetaTable(TCollection *collection = nullptr);
  ~TMetaTable() override;
  TMetaItemsCollection *Fields();
  TMetaIndices *Indices();

private:
  TMetaItemsCollection *FFields = nullptr;
  TMetaIndices *FIndices = nullptr;
};

// ---------------------------------------------------------------------------
// Reports and to-do items

class TMetaReport : public TMetaItem {
  Q_OBJECT
public:
  explicit TMetaReport(TCollection *collection = nullptr);
  ~TMetaReport() override;
  static constexpr int AnyReportKind = 30;
  static constexpr int DatabaseReportKind = 31;
  static constexpr int FileReportKind = 32;

  TMemoryStream &ReportStream() { return FReportStream; }
  int ReportKind() const { return SubType() & 0x7F; }
  void SetReportKind(int kind) { SetSubType(kind & 0x7F); }

private:
  TMemoryStream FReportStream;
};

class TMetaReports : public TMetaItemsCollection {
  Q_OBJECT
public:
  explicit TMetaReports(TMetaDatabase *database,
                        TCollectionItemClass itemClass = CollectionItemClassOf<TMetaReport>());
  ~TMetaReports() override;
  TMetaReport *GetItems(int index) const;
  // Kind 30 matches any report.
  TMetaReport *FindByName(const QString &name, int kind) const;
  TMetaReport *Add();
};

class TToDoItem : public TCollectionItem {
  Q_OBJECT
  Q_PROPERTY(qint16 Priority READ Priority WRITE SetPriority)
  Q_PROPERTY(QString ObjectName READ ObjectName WRITE SetObjectName)
  Q_PROPERTY(QString Category READ Category WRITE SetCategory)
  Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
  Q_PROPERTY(QString Action READ Action WRITE SetAction)
public:
  explicit TToDoItem(TCollection *collection = nullptr);
  ~TToDoItem() override;
  qint16 Priority() const { return FPriority; }
  void SetPriority(qint16 v) { FPriority = v; }
  QString ObjectName() const { return FObjectName; }
  void SetObjectName(const QString &v) { FObjectName = v; }
  QString Category() const { return FCategory; }
  void SetCategory(const QString &v) { FCategory = v; }
  QString UserName() const { return FUserName; }
  void SetUserName(const QString &v) { FUserName = v; }
  QString Action() const { return FAction; }
  void SetAction(const QString &v) { FAction = v; }
  void Assign(TPersistent *source) override;

private:
  qint16 FPriority = 0;
  QString FObjectName, FCategory, FUserName, FAction;
};

class TToDoItems : public TMovableCollection {
  Q_OBJECT
  Q_PROPERTY(int Count READ Count WRITE SetStoredCount)
public:
  explicit TToDoItems(QObject *parent = nullptr);
  ~TToDoItems() override;
  TToDoItem *Add() { return static_cast<TToDoItem *>(TCollection::Add()); }
  TToDoItem *GetItems(int index) const { return static_cast<TToDoItem *>(Items(index)); }

private:
  void SetStoredCount(int) {}
};

// An ordered list of object references with a hash index by address.
class THashedList {
public:
  explicit THashedList(int hashTableSize = 1024);
  ~THashedList();

  bool AcceptDuplicates() const { return FAcceptDuplicates; }
  void SetAcceptDuplicates(bool value) { FAcceptDuplicates = value; }
  int Count() const { return int(FItems.size()); }
  void *GetItems(int index) const;
  void SetItems(int index, void *item);
  // Appends; refusing duplicates, nil answers -1 and a present object its index.
  int Add(void *item);
  int Remove(void *item);
  int RemoveAt(int index);
  int IndexOf(void *item, int fromIndex = -1) const;
  void Move(int curIndex, int newIndex);
  void Assign(const THashedList &source);
  void Clear();

private:
  int Bucket(const void *item) const;
  void Rehash();

  bool FAcceptDuplicates = false;
  int FHashTableSize;
  QList<void *> FItems;
  std::vector<QList<int>> FBuckets;
};

// ---------------------------------------------------------------------------
// Databases

// Told of a database's connection changes; asked before it disconnects.
class IDBSubscriber {
public:
  virtual ~IDBSubscriber();
  virtual void DatabaseConnected(TMetaDatabase *database) = 0;
  virtual void DatabaseDisconnecting(TMetaDatabase *database) = 0;
  virtual void DatabaseDisconnected(TMetaDatabase *database) = 0;
  virtual bool CanDisconnect(TMetaDatabase *database) = 0;
  virtual bool UsesDatabase(TMetaDatabase *database) = 0;
};

// One attempt to connect a database (TMetaDatabase::BeginConnect): Run
// makes the connection to the server, on any thread, with objects of its
// own; what it raises is the connect's failure.
class TMetaConnectAttempt {
public:
  virtual ~TMetaConnectAttempt() = default;
  virtual void Run() {}
};

class TMetaDatabase : public TMetaObject, public IDDLBatchExecutor {
  Q_OBJECT
  Q_PROPERTY(QString Alias READ Alias WRITE SetAlias)
  Q_PROPERTY(QString Host READ Host WRITE SetHost)
  Q_PROPERTY(QString Port READ Port WRITE SetPort)
  Q_PROPERTY(QString Login READ Login WRITE SetLogin)
  Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)
public:
  explicit TMetaDatabase(TCollection *collection = nullptr);
  ~TMetaDatabase() override;

  TMetaDatabase *OwnerDatabase() const override { return const_cast<TMetaDatabase *>(this); }
  TMetaRepository *Repository() const override;
  void SetRepository(TMetaRepository *value) { FRepository = value; }

  QString Alias() const { return FAlias; }
  void SetAlias(const QString &v) { FAlias = v; }
  QString GetAlias() const { return Alias(); }
  QString Host() const { return FHost; }
  void SetHost(const QString &v) { FHost = v; }
  QString Port() const { return FPort; }
  void SetPort(const QString &v) { FPort = v; }
  QString Login() const { return FLogin; }
  void SetLogin(const QString &v) { FLogin = v; }
  QString Password() const { return FPassword; }
  void SetPassword(const QString &v) { FPassword = v; }
  bool LoginPrompt() const { return FLoginPrompt; }
  virtual void SetLoginPrompt(bool v) { FLoginPrompt = v; }

  bool Active() const { return FActive; }
  bool GetActive() const { return FActive; }
  void SetActive(bool value);
  // Before-connect handlers, the connect step, active, the count of active
  // databases, the after-connect steps. False only when a before-connect
  // handler refuses; failures are raised.
  bool Connect();
  // Connect in steps, for a caller that spends the wait for the server on
  // another thread: BeginConnect, on the database's thread, asks the
  // before-connect handlers (none when one refuses) and what the connection
  // needs from the user, and answers the attempt; its Run may go on any
  // thread and touches nothing of the database; after a Run without error
  // EndConnect, on the database's thread again, makes the database active
  // with what the attempt opened, as Connect does. An attempt never ended
  // closes what it opened when it goes.
  std::shared_ptr<TMetaConnectAttempt> BeginConnect();
  void EndConnect(TMetaConnectAttempt *attempt);
  void Disconnect();
  virtual void TestConnect();

  bool WorkOffline() const { return FWorkOffline; }
  void SetWorkOffline(bool value) { FWorkOffline = value; }
  bool DbRefreshed() const { return FDbRefreshed; }
  void SetDbRefreshed(bool value) { FDbRefreshed = value; }

  // Runs a statement / several statements on the database's session.
  virtual void ExecQuery(const QString &sql);
  // Runs a statement with parameters and answers the rows affected.
  virtual qint64 ExecSQL(const QString &sql, const QVariantList &params);
  // Reloads the name lists of code completion.
  virtual void RefreshCodeComplitionLists() {}
  virtual void ExecBatch(const QString &sql);
  // Runs a commit's batch; when it fails, the repair of the change under way
  // (if any) runs at once, before the error goes on to whoever shows it.
  void ExecuteBatch(const QString &sql) override;
  // Runs the DDL of a commit through the process-wide hook.
  virtual void CommitDDL(const QString &sql);
  // The repair a change script sets for the time it commits: it puts back
  // what the failed batch had dropped and the session's settings, so that
  // nothing stays lost while the error is on screen; it gets the batch's
  // error (none when it is not one of ours) to tell what it put back.
  // Empty: none.
  void SetBatchRepair(std::function<void(Exception *)> repair) { FBatchRepair = std::move(repair); }

  // The object collections of the database (owned), refreshed together.
  int CollectionCount() const { return GetSubCollectionCount(); }
  TMetaCollection *Collections(int index) const { return GetSubCollection(index); }
  void AddCollection(TMetaCollection *collection) { RegisterSubCollection(collection); }
  // Database registrations are not DDL: renaming records nothing.
  void SetName(const QString &value) override { TMetaNamedItem::SetName(value); }
  // Refreshes every collection; a failing one is cleared and marked, the
  // others still load.
  void Refresh() override;
  // Drops every object read from the server, so that the next look reads the
  // lists again (the registration now points at another server or database).
  // Nothing happens while connected.
  virtual void ForgetObjects();
  // Marks every list as not read yet, so that its next use reads it from the
  // server again; the objects read so far stay. For a new session, which may
  // see what other clients made and dropped in the meantime.
  virtual void MarkObjectsUnread();

  TMetaReports *Reports();
  TMetaReport *FindReport(const QString &name, int kind, bool refresh = false);

  // Splits "namespace<delimiter>name".
  static void GetNameParts(const QString &fullName, QString &name, const QString &delimiter,
                           QString &nameSpace);
  static QString Get_Name(const QString &qualified, const QString &delimiter = QStringLiteral("."));
  static QString Get_NameSpace(const QString &qualified,
                               const QString &delimiter = QStringLiteral("."));

  // Copies the registration properties.
  virtual void AssignProperties(TMetaDatabase *source);

  std::function<void(TMetaDatabase *sender, bool &allow)> OnBeforeConnect;
  std::function<void(TMetaDatabase *sender)> OnAfterConnect;
  std::function<void(TMetaDatabase *sender)> OnAfterDisconnect;
  TCollectionRefreshEvent OnBeforeRefresh;
  TCollectionRefreshEvent OnAfterRefresh;
  TCollectionRefreshingEvent OnRefreshing;

protected:
  virtual void DoConnect() {}
  // The attempt of BeginConnect and its end. A kind that cannot connect
  // elsewhere answers an attempt that does nothing, and connects at its end.
  virtual std::shared_ptr<TMetaConnectAttempt> DoBeginConnect();
  virtual void DoEndConnect(TMetaConnectAttempt *attempt);
  virtual void DoDisconnect() {}
  virtual void AfterConnect() {}
  virtual void BeforeDisconnect() {}
  virtual void AfterDisconnect() {}
  virtual TMetaReports *CreateReports();
  void BuildScript(QStringList &statements) override;
  void ExecuteScript(const QString &script) override { CommitDDL(script); }
  [[noreturn]] void RaiseNotOpened() const;

private:
  // Active, the count of active databases, the after-connect steps.
  void MarkConnected();
  TMetaRepository *FRepository = nullptr;
  QString FAlias, FHost, FPort, FLogin, FPassword;
  bool FLoginPrompt = false;
  bool FActive = false;
  bool FWorkOffline = false;
  bool FDbRefreshed = false;
  std::unique_ptr<TMetaReports> FReports;
  std::function<void(Exception *)> FBatchRepair;
};

// A registered database as the application manages it: the registration
// properties are stored by name with the repository.
class TManagerDatabase : public TMetaDatabase {
  Q_OBJECT
  Q_PROPERTY(QString EncryptedPassword READ EncryptedPassword WRITE SetEncryptedPassword)
  Q_PROPERTY(bool AutoConnect MEMBER FAutoConnect)
  Q_PROPERTY(MetaTypes::TDatabaseFontCharset DBFontCharset MEMBER FDBFontCharset)
  Q_PROPERTY(MetaTypes::TDBConnectionType DBConnectionType MEMBER FDBConnectionType)
  Q_PROPERTY(bool RefreshOnConnect MEMBER FRefreshOnConnect)
  Q_PROPERTY(bool StaticRefreshOnConnect MEMBER FStaticRefreshOnConnect)
  Q_PROPERTY(bool AskedNotToRefreshOnConnect MEMBER FAskedNotToRefreshOnConnect)
  Q_PROPERTY(QString MetaDir MEMBER FMetaDir)
  Q_PROPERTY(QString ExportDir MEMBER FExportDir)
  Q_PROPERTY(QString ImportDir MEMBER FImportDir)
  Q_PROPERTY(QString HTMLDir MEMBER FHTMLDir)
  Q_PROPERTY(QString ReportDir MEMBER FReportDir)
  Q_PROPERTY(QString ScriptDir MEMBER FScriptDir)
  Q_PROPERTY(QString BackupDir MEMBER FBackupDir)
  Q_PROPERTY(QString ReportLastDir MEMBER FReportLastDir)
  Q_PROPERTY(QString ExportLastDir MEMBER FExportLastDir)
  Q_PROPERTY(QString ImportLastDir MEMBER FImportLastDir)
  Q_PROPERTY(bool MetaLog MEMBER FMetaLog)
  Q_PROPERTY(QString MetaLogFile MEMBER FMetaLogFile)
  Q_PROPERTY(bool MetaLogIsUnicode MEMBER FMetaLogIsUnicode)
  Q_PROPERTY(bool MetaLogSuccessOnly MEMBER FMetaLogSuccessOnly)
  Q_PROPERTY(bool SQLLog MEMBER FSQLLog)
  Q_PROPERTY(QString SQLLogFile MEMBER FSQLLogFile)
  Q_PROPERTY(bool SQLLogIsUnicode MEMBER FSQLLogIsUnicode)
  Q_PROPERTY(QString TreeHiddenObjs MEMBER FTreeHiddenObjs)
  Q_PROPERTY(bool TreeBySchemas MEMBER FTreeBySchemas)
  Q_PROPERTY(bool LoadAllRowsMode MEMBER FLoadAllRowsMode)
  Q_PROPERTY(bool SelectAll MEMBER FSelectAll)
  Q_PROPERTY(bool SharedConnection MEMBER FSharedConnection)
  Q_PROPERTY(bool AsyncQueryExecution MEMBER FAsyncQueryExecution)
  Q_PROPERTY(bool UseTransactions MEMBER FUseTransactions)
  Q_PROPERTY(bool SQLFilter MEMBER FSQLFilter)
  Q_PROPERTY(bool SQLSort MEMBER FSQLSort)
  Q_PROPERTY(int StrFldsWidth MEMBER FStrFldsWidth)
  Q_PROPERTY(int SwitchToGridModeRecs MEMBER FSwitchToGridModeRecs)
  Q_PROPERTY(int LimitRecords MEMBER FLimitRecords)
  Q_PROPERTY(MetaTypes::TGetRecordsCountMode GetRecordsCountMode MEMBER FGetRecordsCountMode)
  Q_PROPERTY(int QuickQueryLatency MEMBER FQuickQueryLatency)
  Q_PROPERTY(bool AutoCommit MEMBER FAutoCommit)
  Q_PROPERTY(bool StoreResult MEMBER FStoreResult)
  Q_PROPERTY(TToDoItems *ToDoItems READ ToDoItems)
public:
  explicit TManagerDatabase(TCollection *collection = nullptr);
  ~TManagerDatabase() override;

  // The password enciphered for storing; the plain one is never stored.
  QString EncryptedPassword() const;
  void SetEncryptedPassword(const QString &value);

  bool AutoConnect() const { return FAutoConnect; }
  TDBConnectionType DBConnectionType() const { return FDBConnectionType; }
  void SetDBConnectionType(TDBConnectionType v) { FDBConnectionType = v; }
  TDatabaseFontCharset DBFontCharset() const { return FDBFontCharset; }
  // The font character set; DEFAULT_CHARSET (1) means none chosen.
  int GetFontCharSet() const;
  bool RefreshOnConnect() const { return FRefreshOnConnect; }
  QString ReportDir() const { return FReportDir; }
  QString MetaLogFile() const { return FMetaLogFile; }
  virtual bool NeedCapitalizeNames() const { return false; }

  bool IsSystem() const { return FIsSystem; }
  void SetIsSystem(bool v) { FIsSystem = v; }
  // The last login took long (the explorer then asks before loading everything).
  bool IsSlowConnection() const { return FIsSlowConnection; }
  void SetIsSlowConnection(bool v) { FIsSlowConnection = v; }
  bool Erroneous() const { return FErroneous; }
  void SetErroneous(bool v) { FErroneous = v; }
  bool Closing() const { return FClosing; }
  bool VCEnabled() const { return FVCEnabled; }
  void ResetVersionControl();

  TToDoItems *ToDoItems() const { return FToDoItems.get(); }

  void AttachSubscriber(IDBSubscriber *subscriber);
  void DetachSubscriber(IDBSubscriber *subscriber);
  bool AllowDisconnect();

  // The registration hold shared with the other instances.
  void LockDatabase();
  void UnlockDatabase();
  bool IsDatabaseLockedOutside() const;
  int LockCount() const { return FHold ? FHold->HeldCount() : 0; }
  // "Sync semaphore for " + class name + " " + alias.
  QString HoldName() const;

  void AssignProperties(TMetaDatabase *source) override;
  void AssignRegistryProperties(TManagerDatabase *source);

protected:
  void AfterConnect() override;
  void BeforeDisconnect() override;
  void AfterDisconnect() override;

private:
  bool FAutoConnect = false;
  TDatabaseFontCharset FDBFontCharset = dfcDEFAULT_CHARSET;
  TDBConnectionType FDBConnectionType = dbctDirect;
  bool FRefreshOnConnect = true;
  bool FStaticRefreshOnConnect = false;
  bool FAskedNotToRefreshOnConnect = false;
  QString FMetaDir, FExportDir, FImportDir, FHTMLDir, FReportDir, FScriptDir, FBackupDir;
  QString FReportLastDir, FExportLastDir, FImportLastDir;
  bool FMetaLog = false;
  QString FMetaLogFile;
  bool FMetaLogIsUnicode = true;
  bool FMetaLogSuccessOnly = true;
  bool FSQLLog = false;
  QString FSQLLogFile;
  bool FSQLLogIsUnicode = true;
  QString FTreeHiddenObjs;
  bool FTreeBySchemas = false;
  bool FLoadAllRowsMode = false;
  bool FSelectAll = true;
  bool FSharedConnection = false;
  bool FAsyncQueryExecution = false;
  bool FUseTransactions = false;
  bool FSQLFilter = false;
  bool FSQLSort = false;
  int FStrFldsWidth = 0;
  int FSwitchToGridModeRecs = 0;
  int FLimitRecords = 1000;
  TGetRecordsCountMode FGetRecordsCountMode = grcNever;
  int FQuickQueryLatency = 0;
  bool FAutoCommit = false;
  bool FStoreResult = true;
  bool FIsSystem = false;
  bool FIsSlowConnection = false;
  bool FErroneous = false;
  bool FClosing = false;
  bool FVCEnabled = false;
  std::unique_ptr<TToDoItems> FToDoItems;
  std::unique_ptr<TCrossProcessHold> FHold;
  QList<IDBSubscriber *> FSubscribers;
};

// The registered databases of a repository, in registration order (the
// index is the number of the "Item%d" key).
class TMetaDatabases : public TMovableCollection {
  Q_OBJECT
  Q_PROPERTY(int Count READ GetCount WRITE SetStoredCount)
public:
  TMetaDatabases(TMetaRepository *repository, TCollectionItemClass itemClass);
  ~TMetaDatabases() override;

  TMetaRepository *Repository() const { return FRepository; }
  QObject *GetOwner() const override;
  int GetCount() const { return Count(); }
  TMetaDatabase *GetItems(int index) const;
  int IndexOf(const TMetaDatabase *database) const;
  TMetaDatabase *Add();
  int ActiveCount() const { return FActiveCount; }
  void RefreshActiveCount();

private:
  void SetStoredCount(int) {}
  TMetaRepository *FRepository;
  int FActiveCount = 0;
};

class TManagerDatabases : public TMetaDatabases {
  Q_OBJECT
public:
  TManagerDatabases(TMetaRepository *repository, TCollectionItemClass itemClass);
  ~TManagerDatabases() override;

  TManagerDatabase *GetItems(int index) const;
  TManagerDatabase *Add();
  TManagerDatabase *FindByAlias(const QString &alias, bool caseSensitive = false) const;
  // By database name (case-insensitive), then the first one.
  TManagerDatabase *FindByName(const QString &name) const;
  TManagerDatabase *FindFirstDatabaseOnHost(const QString &hostName, const QString &port,
                                            TDBConnectionType connectionType) const;
  TManagerDatabase *FindDatabase(const QString &databaseName, const QString &hostName,
                                 const QString &port, TDBConnectionType connectionType) const;
};

// ---------------------------------------------------------------------------
// Hosts

class TMetaHost : public TMetaObject, public IDDLBatchExecutor {
  Q_OBJECT
public:
  explicit TMetaHost(TCollection *collection = nullptr);
  ~TMetaHost() override;

  // Runs the DDL of a host-level commit through the process-wide hook.
  virtual void ExecBatch(const QString &sql);
  virtual void CommitDDL(const QString &sql);
  void LockHost();
  void UnlockHost();
  bool IsHostLockedOutside() const;
  QString HoldName() const;

  void ExecuteBatch(const QString &sql) override { ExecBatch(sql); }

protected:
  void ExecuteScript(const QString &script) override { CommitDDL(script); }

private:
  std::unique_ptr<TCrossProcessHold> FHold;
};

class THost : public TMetaHost {
  Q_OBJECT
public:
  explicit THost(TCollection *collection = nullptr);
  ~THost() override;

  QString Port() const { return FPort; }
  void SetPort(const QString &v) { FPort = v; }
  QString Login() const { return FLogin; }
  void SetLogin(const QString &v) { FLogin = v; }
  QString Password() const { return FPassword; }
  void SetPassword(const QString &v) { FPassword = v; }
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool v) { FLoginPrompt = v; }
  QString DBName() const { return FDBName; }
  void SetDBName(const QString &v) { FDBName = v; }
  TDBConnectionType DBConnectionType() const { return FDBConnectionType; }
  void SetDBConnectionType(TDBConnectionType v) { FDBConnectionType = v; }
  int ClientEncoding() const { return FClientEncoding; }
  void SetClientEncoding(int v) { FClientEncoding = v; }
  // "login@name"
  QString UserName() const { return FLogin + QLatin1Char('@') + Name(); }

  bool Active() const { return FActive; }
  void SetActive(bool value);
  bool Connect();
  // Connect in steps, as TMetaDatabase::BeginConnect and EndConnect: the
  // attempt's Run may go on any thread and touches nothing of the host; after
  // a Run without error EndConnect, on the host's thread, makes the host
  // active with what the attempt opened.
  std::shared_ptr<TMetaConnectAttempt> BeginConnect();
  void EndConnect(TMetaConnectAttempt *attempt);
  void Disconnect();
  virtual void AssignProperties(THost *source);
  // The server's database names; when not connected each of the databases is
  // tried in turn and the last connection error is raised when all fail.
  void GetDatabaseNames(TStrings *names, const QList<TMetaDatabase *> &databasesToTry);

protected:
  virtual void DoConnect() {}
  // The attempt of BeginConnect and its end; a kind that cannot connect
  // elsewhere answers an attempt that does nothing, and connects at its end.
  virtual std::shared_ptr<TMetaConnectAttempt> DoBeginConnect();
  virtual void DoEndConnect(TMetaConnectAttempt *attempt);
  virtual void DoDisconnect() {}
  virtual QStringList DoGetDatabaseNames() { return {}; }
  // Reads the names through one of the databases.
  virtual QStringList DoGetDatabaseNamesThrough(TMetaDatabase *database);

private:
  QString FPort, FLogin, FPassword, FDBName;
  bool FLoginPrompt = false;
  TDBConnectionType FDBConnectionType = dbctDirect;
  int FClientEncoding = 0;
  bool FActive = false;
};

// Runs the statement on the database and answers the rows affected; raises
// "Database '%s' is not assigned or not opened." without an open database.
qint64 ExecuteSQL(TMetaDatabase *database, const QString &sql,
                  const QVariantList &params = QVariantList());

// ---------------------------------------------------------------------------
// Repository

using TMetaObjectEvent = std::function<void(TMetaObject *object)>;
using TBeforeCommitEvent = std::function<void(TMetaObject *object, bool &allow)>;
using TCommitErrorEvent =
    std::function<void(QObject *sender, TMetaObject *object, const std::exception &error)>;
using TCollectionRefreshedEvent =
    std::function<void(QObject *sender, TRefreshableMetaCollection *collection, bool flag)>;

// The registered databases, stored under the key path with the settings
// storage ("Databases\Item%d" with "Count"). Load and Save hold the
// cross-process repository lock.
class TMetaRepository : public TRegStoringComponent {
  Q_OBJECT
  Q_PROPERTY(TManagerDatabases *Databases READ Databases)
public:
  // databaseClass: the item class of the registered databases (default
  // TManagerDatabase).
  explicit TMetaRepository(QObject *owner = nullptr, TCollectionItemClass databaseClass = {});
  ~TMetaRepository() override;

  TManagerDatabases *Databases() const { return FDatabases.get(); }
  TStringList *KeyWords() const { return FKeyWords.get(); }
  TStringList *Functions() const { return FFunctions.get(); }

  TManagerDatabase *RegisterDatabase();
  bool AllowDisconnect(TManagerDatabase *database, QObject *parentWindow = nullptr);
  void Assign(TPersistent *source) override;

  // "Vantix_REGISTRY_LOCK_" + key path with every "\" as "_".
  QString LockName() const;
  int LockTimeoutMs() const { return FLockTimeoutMs; }
  void SetLockTimeoutMs(int value) { FLockTimeoutMs = value; }

  TBeforeCommitEvent OnBeforeCommit;
  TMetaObjectEvent OnAfterCommit;
  TCommitErrorEvent OnCommitError;
  TCollectionRefreshedEvent OnCollectionRefreshed;
  std::function<void(QObject *sender, bool &stop)> OnStopRefresh;

protected:
  bool DoLoad() override;
  bool DoSave() override;

private:
  std::unique_ptr<TManagerDatabases> FDatabases;
  std::unique_ptr<TStringList> FKeyWords;
  std::unique_ptr<TStringList> FFunctions;
  int FLockTimeoutMs = 10000;
};
