#pragma once

// The queries behind the SQL editor's tabs and their store in the per-user
// registry. Every copy of the program may edit the same stored queries: a
// full store merges this window's changes with what the others stored since
// it loaded them, a single-query store writes one query only when nobody
// changed it meanwhile. Two named locks (writing, then reading) keep the
// copies apart; windows of one copy share them and never wait for each other.

#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TManagerDatabase;
class TRegistry;
class TBaseSQLEditorOptions;
class TEditorQueries;

// The SQL editor options: the application's, or defaults of the process when
// the program has no settings (tools and tests).
TBaseSQLEditorOptions *SQLEditorOptions();

// The longest query text kept in the store.
constexpr int MaxStoredQueryLength = 0x80000;

// A text compared the way the store keeps it: right-trimmed, line breaks as LF.
QString StoredQueryText(const QString &text);
// Deletes every "&", keeping one of a doubled "&&".
QString RemoveAccelerators(const QString &name);

// What the editor keeps of a query that is not shown (undo history); the
// window owns the concrete kind.
class TEditorQueryState {
public:
  virtual ~TEditorQueryState() = default;
};

class TEditorQuery {
public:
  explicit TEditorQuery(TEditorQueries *collection = nullptr) : FCollection(collection) {}

  const QString &Name() const { return FName; }
  void SetName(const QString &v) { FName = v; }
  const QString &RegName() const { return FRegName; }
  void SetRegName(const QString &v) { FRegName = v; }
  const QString &SQL() const { return FSQL; }
  void SetSQL(const QString &v) { FSQL = v; }
  int ImageIndex() const { return FImageIndex; }
  void SetImageIndex(int v) { FImageIndex = v; }
  const QString &FavPath() const { return FFavPath; }
  void SetFavPath(const QString &v) { FFavPath = v; }
  const QString &LoadedName() const { return FLoadedName; }
  void SetLoadedName(const QString &v) { FLoadedName = v; }
  const QString &LoadedSQL() const { return FLoadedSQL; }
  void SetLoadedSQL(const QString &v) { FLoadedSQL = StoredQueryText(v); }
  bool IsNotStored() const { return FIsNotStored; }
  void SetIsNotStored(bool v) { FIsNotStored = v; }
  int TopLine() const { return FTopLine; }
  void SetTopLine(int v) { FTopLine = v; }
  int SelStart() const { return FSelStart; }
  void SetSelStart(int v) { FSelStart = v; }
  int SelEnd() const { return FSelEnd; }
  void SetSelEnd(int v) { FSelEnd = v; }
  int CurrentDebugLine() const { return FCurrentDebugLine; }
  void SetCurrentDebugLine(int v) { FCurrentDebugLine = v; }
  int RedoCount() const { return FRedoCount; }
  void SetRedoCount(int v) { FRedoCount = v; }
  const std::shared_ptr<TEditorQueryState> &UndoList() const { return FUndoList; }
  void SetUndoList(std::shared_ptr<TEditorQueryState> v) { FUndoList = std::move(v); }
  const QList<int> &Bookmarks() const { return FBookmarks; }
  void SetBookmarks(const QList<int> &v) { FBookmarks = v; }
  const QList<int> &Breakpoints() const { return FBreakpoints; }
  void SetBreakpoints(const QList<int> &v) { FBreakpoints = v; }
  const QList<int> &Markers() const { return FMarkers; }
  void SetMarkers(const QList<int> &v) { FMarkers = v; }
  const QString &CharsetString() const { return FCharsetString; }
  void SetCharsetString(const QString &v);
  bool CharsetChanged() const { return FCharsetChanged; }

  // Changed against what was last loaded or stored.
  bool Modified() const;
  bool NameChanged() const { return FName != FLoadedName; }
  bool TextChanged() const { return StoredQueryText(FSQL) != FLoadedSQL; }
  bool IsFavorite() const { return FImageIndex == 187 || FImageIndex == 224; }
  void SetLoadedProps();
  void Rename(const QString &name, const QString &regName, bool alsoLoaded = false);
  // Everything but breakpoints and markers.
  void Assign(const TEditorQuery &source);

  // Stores this query alone under the key (the window's store key), when it
  // is modified, ordinary and the store is free within 200 ms.
  void Store(const QString &key);

  static QString DefaultCharsetString();

private:
  friend class TEditorQueries;
  TEditorQueries *FCollection;
  QString FName;
  QString FRegName;
  QString FSQL;
  int FImageIndex = -1;
  QString FFavPath;
  QString FLoadedName;
  QString FLoadedSQL;
  bool FIsNotStored = true;
  int FTopLine = 0;
  int FSelStart = 0;
  int FSelEnd = 0;
  int FCurrentDebugLine = -1;
  int FRedoCount = 0;
  std::shared_ptr<TEditorQueryState> FUndoList;
  QList<int> FBookmarks;
  QList<int> FBreakpoints;
  QList<int> FMarkers;
  QString FCharsetString = DefaultCharsetString();
  bool FCharsetChanged = false;
};

// A query too long for the store: the handler may keep it elsewhere and set
// stored.
using TStoreQueryEvent = std::function<void(int queryIndex, bool &stored)>;
// Both copies renamed a query: 0 keeps the local name, 1 the stored one, any
// other answer cancels the store.
using TQueryNameConflictEvent =
    std::function<int(const QString &localName, const QString &storedName)>;
// The text of a favorite query from its favorite; false when none is found.
using TFavoriteTextEvent = std::function<bool(const QString &regName, int imageIndex,
                                              const QString &favPath, QString &text)>;
// True when a favorite of that name exists in the folder.
using TFavoriteExistsEvent = std::function<bool(const QString &name, const QString &favPath)>;

// Raised when the store stays locked by another copy.
class EQueriesStoreLocked : public Exception {
public:
  using Exception::Exception;
};

class TEditorQueries {
public:
  TEditorQueries(TManagerDatabase *database, bool sameQueriesForAllDb);
  ~TEditorQueries();
  TEditorQueries(const TEditorQueries &) = delete;
  TEditorQueries &operator=(const TEditorQueries &) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  TEditorQuery *Items(int index) const { return FItems.at(index).get(); }
  TEditorQuery *Add(const QString &text = QString(), const QString &name = QString(),
                    const QString &regName = QString());
  TEditorQuery *Insert(int index, const TEditorQuery &source);
  void Delete(int index);
  // Moves a query (a tab dragged to another place); the order counts as
  // changed from then on.
  void Move(int from, int to);
  void Clear();
  int FindByName(const QString &name, bool ignoreAmpersands) const;
  int FindByRegName(const QString &regName) const;
  int IndexOf(const TEditorQuery *query) const;
  void Assign(const TEditorQueries &other);

  TManagerDatabase *Database() const { return FDatabase; }
  void SetDatabase(TManagerDatabase *database);
  bool SameQueriesForAllDb() const { return FSameQueriesForAllDb; }
  void SetSameQueriesForAllDb(bool v) { FSameQueriesForAllDb = v; }
  bool Reordered() const { return FReordered; }
  void SetReordered(bool v) { FReordered = FReordered || v; }
  bool IsChanged() const;
  // The last full store was cancelled in the rename question: the local edits
  // are not stored.
  bool StoreCancelled() const { return FStoreCancelled; }

  // The key the queries are stored under ("...\SQLEditor\Queries3").
  QString StoreKey() const;
  static QString StoreKey(TManagerDatabase *database, bool sameQueriesForAllDb);
  // The common store of all databases exists.
  static bool CommonStoreExists();
  static void CreateCommonStore();

  // Reads the stored queries (an older store is rewritten at once).
  void Restore();
  // Stores all queries; answers the collected per-query errors. Raises
  // "SQL Editor queries storage is locked by another copy of Kestrum" when
  // the store stays locked for 5000 ms.
  QString Store(bool force = false, bool withoutMerge = false);
  // Stores one query alone (see TEditorQuery::Store).
  void StoreQuery(int index) { Items(index)->Store(StoreKey()); }
  void DeleteQueryFromRegistry(TManagerDatabase *database, int index);

  // The smallest free number as a name ("&1" to "&9", then "10", ...).
  QString DefaultName() const;
  QString NameWithAccelerator(const QString &name) const;
  // A registry name from the option NextTabRegName, free in this collection,
  // in other and among the names given.
  QString NewRegName(const TEditorQueries *other = nullptr,
                     const QStringList &alsoTaken = QStringList()) const;
  QString UniqueCopyName(const QString &name, const TEditorQueries *other, bool keep,
                         const TEditorQuery *local) const;

  TStoreQueryEvent OnStoreQuery;
  TQueryNameConflictEvent OnNameConflict;
  TFavoriteTextEvent OnFavoriteText;
  TFavoriteExistsEvent OnFavoriteExists;

private:
  void Reset();
  void ReadKey(TRegistry &reg, const QString &key, int format);
  void ReadSubKeys(TRegistry &reg, const QString &key);
  void Merge();
  // False when the user cancelled.
  bool MergeInOrder(TEditorQueries &stored);
  bool MergeReordered(TEditorQueries &stored);
  void Renumber();
  QString WriteAll();
  std::unique_ptr<TEditorQuery> TakeDeleted(const QString &regName);

  TManagerDatabase *FDatabase;
  bool FSameQueriesForAllDb;
  std::vector<std::unique_ptr<TEditorQuery>> FItems;
  std::vector<std::unique_ptr<TEditorQuery>> FDeletedItems;
  bool FReordered = false;
  bool FChanged = false;
  bool FStoreCancelled = false;
};

// The named locks of the query store. The first holder in this process takes
// the lock file of the name in the user's runtime folder; further holders of
// this process only count, as windows of one copy must not wait for each
// other.
class TQueriesStoreLock {
public:
  // The writing and the reading lock of the store.
  static QString WritingLockName();
  static QString ReadingLockName();
  // Waits up to timeoutMs (negative: without limit); false on time-out.
  // Raises ECrossProcessLockError when the lock file cannot be made.
  static bool Acquire(const QString &name, int timeoutMs);
  static void Release(const QString &name);
};
