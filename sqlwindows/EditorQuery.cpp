/*
 * Keeps the SQL editor's query tabs and stores them in the registry, one value per tab, with
 * names, images, character sets and favorite paths in subkeys under the same value name. Restore
 * reads the newest format it finds and writes an older one anew at once. Store reads the stored
 * tabs again under the writing lock, merges them with the local ones by registry name and rewrites
 * the whole key. Each query remembers the name and text it was loaded with, which lets the merge
 * tell edits made here from those of another copy. TEditorQuery::Store writes a single query and
 * leaves conflicts to that full merge. Code that needs both locks takes the writing lock first.
 */
#include "sqlwindows/EditorQuery.h"

#include "appcore/BaseAppSettings.h"
#include "appcore/BaseServer.h"
#include "appcore/CoreFunx.h"
#include "appcore/ToolOptions.h"
#include "foundation/localization/MessageStrings.h"
#include "foundation/storage/VersionRegUtils.h"
#include "frames/CommonFunx.h"
#include "metadata/BaseMeta.h"
#include "metadata/CrossProcessLock.h"
#include "platform/registry/Registry.h"

#include <QLockFile>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <climits>
#include <limits>
#include <map>

namespace {

const QString kNames = QStringLiteral("Names");
const QString kImages = QStringLiteral("Images");
const QString kCharsets = QStringLiteral("CharsetStrings");
const QString kFavPath = QStringLiteral("FavPath");

// In the order of the keys that StoreKeys returns, so a format is also the index of its key.
enum { fmtQueries3, fmtQueries2, fmtQueries };

QString ToolFormsKey() {
  TBaseServer *server = GetServerKind();
  return server ? server->GetToolFormsKey() : QStringLiteral("Software\\Tessaly\\Forms\\Tools");
}

QString DatabaseKey(TManagerDatabase *database) {
  TBaseServer *server = GetServerKind();
  const QString forms =
      server ? server->GetDBFormsKey() : QStringLiteral("Software\\Tessaly\\Forms\\DBForms");
  return forms + QLatin1Char('\\') + EscapeRegKeyName(database->Alias());
}

// The keys of a store, newest format first.
QStringList StoreKeys(TManagerDatabase *database, bool common) {
  // The database is not looked at for the common store, so callers may pass null with it.
  if (common) {
    const QString tools = ToolFormsKey();
    return {tools + QStringLiteral("\\SQLEditor\\Queries3"),
            tools + QStringLiteral("\\SameQueries"),
            tools + QStringLiteral("\\SQLEditor\\Queries")};
  }
  const QString base = DatabaseKey(database) + QStringLiteral("\\SQLEditor\\");
  return {base + QStringLiteral("Queries3"), base + QStringLiteral("Queries2"),
          base + QStringLiteral("Queries")};
}

// The leading backslash makes the path start at the root key and not at the key that is open, as
// one TRegistry moves between a store and its subkeys.
QString Abs(const QString &key) {
  return QLatin1Char('\\') + key;
}

bool IsInteger(const QString &text, qint64 *value = nullptr) {
  bool ok = false;
  const qint64 v = text.toLongLong(&ok);
  if (ok && value)
    *value = v;
  // The number has to print as the same text: "7" is accepted, while "007" reads as 7 and is
  // refused.
  return ok && QString::number(v) == text;
}

int NextTabRegName() {
  return SQLEditorOptions()->NextTabRegName();
}
void SetNextTabRegName(int v) {
  SQLEditorOptions()->SetNextTabRegName(v);
}

// Holds a store lock for a scope.
class TStoreLockHolder {
public:
  TStoreLockHolder() = default;
  // Gives the locks back in the reverse order; a name whose Take failed was never added.
  ~TStoreLockHolder() {
    for (auto it = FHeld.rbegin(); it != FHeld.rend(); ++it)
      TQueriesStoreLock::Release(*it);
  }
  bool Take(const QString &name, int timeoutMs) {
    if (!TQueriesStoreLock::Acquire(name, timeoutMs))
      return false;
    FHeld << name;
    return true;
  }
  // The writing lock, raising when the other copy keeps it.
  void TakeWriting() {
    if (!Take(TQueriesStoreLock::WritingLockName(), 5000))
      throw EQueriesStoreLocked(
          GetMessageString(QStringLiteral("sQueryStoreageLocked"),
                           QStringLiteral("SQL Editor queries storage is locked by another copy "
                                          "of Kestrum")));
  }
  // Waits without a time limit, unlike the writing lock with its five seconds.
  void TakeReading() { Take(TQueriesStoreLock::ReadingLockName(), -1); }

private:
  QStringList FHeld;
};

} // namespace

TBaseSQLEditorOptions *SQLEditorOptions() {
  if (TBaseAppSettings *settings = GetAppSettings())
    return settings->Tools()->SQLEditor();
  // Without application settings one options object is made at the first call and shared by the
  // later ones, so the tab counter in it goes on.
  static TBaseSQLEditorOptions *own = [] {
    auto *options = new TBaseSQLEditorOptions;
    options->Init();
    return options;
  }();
  return own;
}

// The form in which texts are compared, so that line ends or trailing blanks alone are no change.
// The pair "\r\n" goes first; replacing a lone "\r" before it would make two breaks of one.
QString StoredQueryText(const QString &text) {
  QString s = TrimRight(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// Drops a single ampersand and turns a doubled one into one: "&1" gives "1" and "a&&b" gives
// "a&b".
QString RemoveAccelerators(const QString &name) {
  QString result;
  result.reserve(name.size());
  for (int i = 0; i < name.size(); ++i) {
    if (name[i] != u'&') {
      result += name[i];
    } else if (i + 1 < name.size() && name[i + 1] == u'&') {
      result += u'&';
      ++i;
    }
  }
  return result;
}

// --- TQueriesStoreLock -------------------------------------------------------

namespace {

// One lock file per name for the whole process, with the number of holds on it.
struct THeldLock {
  std::unique_ptr<QLockFile> File;
  int Count = 0;
};

QMutex &LocksGuard() {
  static QMutex guard;
  return guard;
}

std::map<QString, THeldLock> &HeldLocks() {
  static std::map<QString, THeldLock> locks;
  return locks;
}

QString AppFileName() {
  TBaseServer *server = GetServerKind();
  return server ? server->GetAppFileName() : QStringLiteral("Brindle");
}

} // namespace

QString TQueriesStoreLock::WritingLockName() {
  return AppFileName() + QStringLiteral("SQLEditorQueriesWriting");
}

QString TQueriesStoreLock::ReadingLockName() {
  return AppFileName() + QStringLiteral("SQLEditorQueriesReading");
}

bool TQueriesStoreLock::Acquire(const QString &name, int timeoutMs) {
  QMutexLocker guard(&LocksGuard());
  THeldLock &held = HeldLocks()[name];
  // A lock this process holds is only counted up. Store needs this: reading an older format inside
  // its merge stores again and takes the writing lock a second time.
  if (held.Count > 0) {
    ++held.Count;
    return true;
  }
  // The file is named anew at every first hold: the runtime folder may have
  // been removed or moved since the last one (a lock file there could never
  // be made again, and every store would wait and fail as if another copy
  // held it). Naming it also makes the folder again.
  const QString path = CrossProcessLockFolder() + QLatin1Char('/') + EscapeLockName(name);
  if (!held.File || held.File->fileName() != path) {
    held.File = std::make_unique<QLockFile>(path);
    // A holder is only stale when its process is gone, however long it holds.
    held.File->setStaleLockTime(std::numeric_limits<int>::max());
  }
  if (!held.File->tryLock(timeoutMs < 0 ? -1 : timeoutMs)) {
    if (held.File->error() == QLockFile::LockFailedError)
      return false;
    // Not another copy's hold: the file itself cannot be made.
    throw ECrossProcessLockError(
        QStringLiteral("Cannot create the lock file \"%1\".").arg(path));
  }
  held.Count = 1;
  return true;
}

void TQueriesStoreLock::Release(const QString &name) {
  QMutexLocker guard(&LocksGuard());
  auto it = HeldLocks().find(name);
  // Releasing a name that is not held does nothing. The file is unlocked with the last hold, and
  // the entry stays for the next Acquire.
  if (it == HeldLocks().end() || it->second.Count == 0)
    return;
  if (--it->second.Count == 0)
    it->second.File->unlock();
}

// --- TEditorQuery --------------------------------------------------------------

QString TEditorQuery::DefaultCharsetString() {
  return QStringLiteral("- Select character set manually -");
}

// Setting the old string again does not take the change flag back; WriteAll clears it once the
// query is written.
void TEditorQuery::SetCharsetString(const QString &v) {
  if (v != FCharsetString)
    FCharsetChanged = true;
  FCharsetString = v;
}

bool TEditorQuery::Modified() const {
  return FCharsetChanged || NameChanged() || TextChanged();
}

// Makes the present name and text the base that later changes are measured against.
void TEditorQuery::SetLoadedProps() {
  FLoadedName = FName;
  FLoadedSQL = StoredQueryText(FSQL);
}

void TEditorQuery::Rename(const QString &name, const QString &regName, bool alsoLoaded) {
  FName = name;
  FRegName = regName;
  // With the loaded name moved along, the new name does not count as a local change in the next
  // merge.
  if (alsoLoaded)
    FLoadedName = name;
}

// The loaded name and text are copied too, so the copy is compared with the same base as its
// source. The collection it belongs to is not changed.
void TEditorQuery::Assign(const TEditorQuery &source) {
  FName = source.FName;
  FSQL = source.FSQL;
  FFavPath = source.FFavPath;
  FRegName = source.FRegName;
  FImageIndex = source.FImageIndex;
  FTopLine = source.FTopLine;
  FSelStart = source.FSelStart;
  FSelEnd = source.FSelEnd;
  FLoadedName = source.FLoadedName;
  FLoadedSQL = source.FLoadedSQL;
  FIsNotStored = source.FIsNotStored;
  FRedoCount = source.FRedoCount;
  SetCharsetString(source.FCharsetString);
  FCurrentDebugLine = source.FCurrentDebugLine;
  FBookmarks = source.FBookmarks;
  FUndoList = source.FUndoList;
}

// Writes this query alone, without a merge. It returns silently when the lock is busy or the store
// no longer holds what was loaded; the query then stays modified and the full Store deals with it.
void TEditorQuery::Store(const QString &key) {
  if (!Modified() || IsFavorite() || !FCollection || !FCollection->Database())
    return;
  TStoreLockHolder locks;
  // Waits just 200 ms and gives up without an error, where the full Store raises one.
  if (!locks.Take(TQueriesStoreLock::WritingLockName(), 200))
    return;
  locks.TakeReading();
  TRegistry reg;
  TRegistryTransaction transaction(reg);
  if (!reg.OpenKey(Abs(key), true))
    return;
  const QStringList values = reg.ValueNames();
  auto inValues = [&values](const QString &name) {
    return values.contains(name, Qt::CaseInsensitive);
  };
  // Remembered now, because FIsNotStored is cleared before the name is written.
  const bool wasStored = !FIsNotStored;
  if (FIsNotStored) {
    // A new query's registry name may have been used by another copy or another tab meanwhile, and
    // writing under it would replace that text.
    bool taken = inValues(FRegName);
    for (int i = 0; i < FCollection->Count() && !taken; ++i)
      taken = FCollection->Items(i) != this &&
              FCollection->Items(i)->RegName().compare(FRegName, Qt::CaseInsensitive) == 0;
    if (taken)
      FRegName = FCollection->NewRegName(nullptr, values);
  } else {
    // Another copy changed or removed the stored text since it was loaded:
    // the full store's merge decides then.
    if (StoredQueryText(ReadRegMultiSz(reg, FRegName)) != FLoadedSQL)
      return;
  }
  // Too long for a value: the query stays modified, and the full store offers it to OnStoreQuery.
  if (FSQL.size() > MaxStoredQueryLength)
    return;
  WriteRegMultiSz(reg, FRegName, FSQL);
  FLoadedSQL = StoredQueryText(FSQL);
  FIsNotStored = false;
  if (reg.OpenKey(Abs(key + QLatin1Char('\\') + kNames), true)) {
    // Another copy renamed the query. The text just written is kept, but the stored name stays as
    // it is and FLoadedName is not moved, so the full merge still sees both names.
    if (wasStored && reg.ReadString(FRegName).trimmed() != FLoadedName.trimmed()) {
      transaction.Commit();
      return;
    }
    reg.WriteString(FRegName, FName);
    FLoadedName = FName;
  }
  if (reg.OpenKey(Abs(key + QLatin1Char('\\') + kImages), true))
    reg.WriteInteger(FRegName, FImageIndex);
  if (reg.OpenKey(Abs(key + QLatin1Char('\\') + kFavPath), true))
    reg.WriteString(FRegName, FFavPath);
  transaction.Commit();
}

// --- TEditorQueries -----------------------------------------------------------

TEditorQueries::TEditorQueries(TManagerDatabase *database, bool sameQueriesForAllDb)
    : FDatabase(database), FSameQueriesForAllDb(sameQueriesForAllDb) {}

TEditorQueries::~TEditorQueries() = default;

TEditorQuery *TEditorQueries::Add(const QString &text, const QString &name,
                                  const QString &regName) {
  auto query = std::make_unique<TEditorQuery>(this);
  query->FRegName = regName.isEmpty() ? NewRegName() : regName;
  // Tells the merge that the store has never had this query; otherwise its absence there would
  // look like a deletion by another copy.
  query->FIsNotStored = true;
  query->FName = name.isEmpty() ? DefaultName() : name;
  query->FSQL = text;
  query->FImageIndex = -1;
  FItems.push_back(std::move(query));
  FChanged = true;
  return FItems.back().get();
}

// Puts a copy at the index, clamped to the list: 10 in a list of three appends. The returned
// pointer stays good when later inserts shift the list, since the queries are held by pointer.
TEditorQuery *TEditorQueries::Insert(int index, const TEditorQuery &source) {
  auto query = std::make_unique<TEditorQuery>(this);
  query->Assign(source);
  // Assign sets the flag by comparing with the new query's own string, so the source's flag is put
  // over it.
  query->FCharsetChanged = source.FCharsetChanged;
  index = std::clamp(index, 0, Count());
  FItems.insert(FItems.begin() + index, std::move(query));
  return FItems[index].get();
}

void TEditorQueries::Delete(int index) {
  std::unique_ptr<TEditorQuery> query = std::move(FItems.at(index));
  FItems.erase(FItems.begin() + index);
  // A stored query is kept aside, so that the merge knows it was deleted here and does not take it
  // for one that another copy added.
  if (!query->FIsNotStored)
    FDeletedItems.push_back(std::move(query));
  FChanged = true;
}

// The target is the index after the move: 0 to 2 in A, B, C gives B, C, A. An index out of range
// is ignored.
void TEditorQueries::Move(int from, int to) {
  if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
    return;
  std::unique_ptr<TEditorQuery> query = std::move(FItems[from]);
  FItems.erase(FItems.begin() + from);
  FItems.insert(FItems.begin() + to, std::move(query));
  // Makes the next Store merge into the local order rather than the stored one.
  FReordered = true;
}

void TEditorQueries::Clear() {
  FItems.clear();
}

int TEditorQueries::FindByName(const QString &name, bool ignoreAmpersands) const {
  const QString wanted = ignoreAmpersands ? RemoveAccelerators(name) : name;
  for (int i = 0; i < Count(); ++i) {
    const QString &n = FItems[i]->FName;
    if ((ignoreAmpersands ? RemoveAccelerators(n) : n) == wanted)
      return i;
  }
  return -1;
}

int TEditorQueries::FindByRegName(const QString &regName) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i]->FRegName.compare(regName, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

int TEditorQueries::IndexOf(const TEditorQuery *query) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i].get() == query)
      return i;
  return -1;
}

void TEditorQueries::Assign(const TEditorQueries &other) {
  FItems.clear();
  for (const auto &item : other.FItems)
    Insert(Count(), *item);
}

void TEditorQueries::SetDatabase(TManagerDatabase *database) {
  FDatabase = database;
}

bool TEditorQueries::IsChanged() const {
  if (FReordered || FChanged)
    return true;
  for (const auto &item : FItems)
    if (item->Modified())
      return true;
  return false;
}

QString TEditorQueries::StoreKey() const {
  return StoreKey(FDatabase, FSameQueriesForAllDb);
}

QString TEditorQueries::StoreKey(TManagerDatabase *database, bool sameQueriesForAllDb) {
  // Without a database there is no store of its own, and the key is empty.
  if (!sameQueriesForAllDb && !database)
    return QString();
  return StoreKeys(database, sameQueriesForAllDb).first();
}

bool TEditorQueries::CommonStoreExists() {
  TRegistry reg(KEY_READ);
  return reg.KeyExists(Abs(StoreKey(nullptr, true)));
}

void TEditorQueries::CreateCommonStore() {
  TRegistry reg;
  reg.CreateKey(Abs(StoreKey(nullptr, true)));
}

// The smallest number that no tab has as its name, accelerators left out: with "&1" and "3"
// present it is 2, returned as "&2".
QString TEditorQueries::DefaultName() const {
  for (int n = 1;; ++n) {
    const QString name = QString::number(n);
    bool used = false;
    for (const auto &item : FItems)
      if (RemoveAccelerators(item->FName).trimmed() == name) {
        used = true;
        break;
      }
    if (!used)
      return NameWithAccelerator(name);
  }
}

// Only a single digit gets an accelerator, and only while no tab name contains it: with a tab
// "&12" the name "1" stays unmarked.
QString TEditorQueries::NameWithAccelerator(const QString &name) const {
  if (name.size() != 1 || !name[0].isDigit())
    return name;
  const QString marked = QLatin1Char('&') + name;
  for (const auto &item : FItems)
    if (item->FName.contains(marked))
      return name;
  return marked;
}

// Counts up from the shared counter past names used here, in the other list or among the given
// ones, then moves the counter beyond the result. With the counter at 5 and names 5 and 6 taken it
// returns 7 and leaves 8, so a number is not handed out twice before its query is added.
QString TEditorQueries::NewRegName(const TEditorQueries *other,
                                   const QStringList &alsoTaken) const {
  int n = std::max(1, NextTabRegName());
  for (;; ++n) {
    const QString name = QString::number(n);
    if (FindByRegName(name) < 0 && (!other || other->FindByRegName(name) < 0) &&
        !alsoTaken.contains(name, Qt::CaseInsensitive))
      break;
  }
  SetNextTabRegName(n + 1);
  return QString::number(n);
}

// Adds _1, _2 and so on until the name is free in both lists: "Q" becomes "Q_1", or "Q_2" when
// that is taken. A favorite's name is also checked through OnFavoriteExists. With keep set the
// name is returned as it is.
QString TEditorQueries::UniqueCopyName(const QString &name, const TEditorQueries *other, bool keep,
                                       const TEditorQuery *local) const {
  if (keep)
    return name;
  for (int n = 1;; ++n) {
    const QString candidate = name + QLatin1Char('_') + QString::number(n);
    if (FindByName(candidate, true) >= 0 || (other && other->FindByName(candidate, true) >= 0))
      continue;
    if (local && local->IsFavorite() && OnFavoriteExists &&
        OnFavoriteExists(candidate, local->FFavPath))
      continue;
    return candidate;
  }
}

void TEditorQueries::Reset() {
  FItems.clear();
  FChanged = false;
}

void TEditorQueries::ReadKey(TRegistry &reg, const QString &key, int format) {
  if (!reg.OpenKeyReadOnly(Abs(key)))
    return;
  const QStringList names = reg.ValueNames();
  for (const QString &valueName : names) {
    QString text;
    if (format == fmtQueries3)
      text = ReadRegMultiSz(reg, valueName);
    else if (format == fmtQueries2)
      text = DecodeCtrlChars(reg.ReadString(valueName));
    else
      text = DecodeCtrlChars(ReadRegStringUTF8(reg, valueName));
    auto query = std::make_unique<TEditorQuery>(this);
    // The value name serves as the tab's name until ReadSubKeys finds an entry under Names.
    query->FName = query->FLoadedName = query->FRegName = valueName;
    query->FSQL = TrimRight(text);
    query->FLoadedSQL = StoredQueryText(text);
    query->FIsNotStored = false;
    qint64 number = 0;
    // Moves the counter past the numbers in use: a value "7" with the counter at 3 sets it to 8.
    // The upper bound keeps the sum within int.
    if (IsInteger(valueName, &number) && number >= NextTabRegName() && number < INT_MAX)
      SetNextTabRegName(int(number) + 1);
    FItems.push_back(std::move(query));
  }
  // Called after the loop, because it opens the subkeys with the same registry object and so
  // leaves this key.
  ReadSubKeys(reg, key);
}

void TEditorQueries::ReadSubKeys(TRegistry &reg, const QString &key) {
  auto each = [&](const QString &sub, const std::function<void(TEditorQuery &)> &read) {
    if (!reg.OpenKeyReadOnly(Abs(key + QLatin1Char('\\') + sub)))
      return;
    for (const auto &item : FItems)
      if (reg.ValueExists(item->FRegName)) {
        try {
          read(*item);
        } catch (const Exception &) {
          // An unreadable entry keeps what the value gave.
        }
      }
  };
  each(kNames, [&](TEditorQuery &q) { q.FName = q.FLoadedName = reg.ReadString(q.FRegName); });
  each(kImages, [&](TEditorQuery &q) {
    const int image = reg.ReadInteger(q.FRegName);
    // A stored 0 is read as -1, the value that Add gives a new query.
    q.FImageIndex = image == 0 ? -1 : image;
  });
  each(kCharsets, [&](TEditorQuery &q) { q.SetCharsetString(reg.ReadString(q.FRegName)); });
  each(kFavPath, [&](TEditorQuery &q) { q.FFavPath = reg.ReadString(q.FRegName); });
  // Runs after the paths are read. A favorite's value in the store is empty, so its text comes
  // from OnFavoriteText and becomes the loaded text as well, and loading is not seen as an edit.
  for (const auto &item : FItems) {
    QString text;
    if (!item->FFavPath.isEmpty() && OnFavoriteText &&
        OnFavoriteText(item->FRegName, item->FImageIndex, item->FFavPath, text)) {
      item->FSQL = text;
      item->FLoadedSQL = StoredQueryText(text);
    }
  }
}

void TEditorQueries::Restore() {
  bool older = false;
  {
    // The inner block gives the reading lock back before Store below, which has to take the
    // writing lock first.
    TStoreLockHolder locks;
    locks.TakeReading();
    Reset();
    if (FDatabase) {
      TRegistry reg(KEY_READ);
      TRegistryTransaction snapshot(reg, false);
      const QStringList keys = StoreKeys(FDatabase, FSameQueriesForAllDb);
      // The newest existing key wins and the older ones are not read.
      for (int format = fmtQueries3; format <= fmtQueries; ++format)
        if (reg.KeyExists(Abs(keys[format]))) {
          ReadKey(reg, keys[format], format);
          older = format != fmtQueries3;
          break;
        }
    }
    FChanged = false;
  }
  if (older) {
    FReordered = true;
    // Written without a merge: a merge would restore the same older key and come back here without
    // end. Once the new key exists, it is found first.
    Store(true, true);
  }
}

// Hands a deleted query over to the caller and takes it off the list, so the merge no longer
// counts it as deleted; null when there is none.
std::unique_ptr<TEditorQuery> TEditorQueries::TakeDeleted(const QString &regName) {
  for (auto it = FDeletedItems.begin(); it != FDeletedItems.end(); ++it)
    if ((*it)->FRegName.compare(regName, Qt::CaseInsensitive) == 0) {
      std::unique_ptr<TEditorQuery> item = std::move(*it);
      FDeletedItems.erase(it);
      return item;
    }
  return nullptr;
}

// Returns the texts of the errors, empty when there were none. A conflict the user cancelled
// returns an empty text too, and FStoreCancelled tells the two apart.
QString TEditorQueries::Store(bool force, bool withoutMerge) {
  FStoreCancelled = false;
  if (!FDatabase || (!force && !IsChanged()))
    return QString();
  TStoreLockHolder locks;
  locks.TakeWriting();
  if (!withoutMerge) {
    // The store as it is now, read under the writing lock, so another copy that takes the lock
    // cannot change it before WriteAll.
    TEditorQueries stored(FDatabase, FSameQueriesForAllDb);
    stored.OnFavoriteText = OnFavoriteText;
    stored.Restore();
    // New local queries: a favorite that is stored already counts as stored;
    // an ordinary one keeps its registry name while nobody else uses it.
    for (int i = 0; i < Count(); ++i) {
      TEditorQuery &q = *FItems[i];
      if (!q.FIsNotStored)
        continue;
      const int s = stored.FindByRegName(q.FRegName);
      if (q.IsFavorite()) {
        if (s >= 0 && stored.Items(s)->IsFavorite())
          q.FIsNotStored = false;
        continue;
      }
      // A new query whose number is in use, in the store or by another tab, gets a fresh one; else
      // the merge would treat two different queries as one.
      bool taken = s >= 0;
      for (int j = 0; j < Count() && !taken; ++j)
        taken = j != i && FItems[j]->FRegName.compare(q.FRegName, Qt::CaseInsensitive) == 0;
      if (taken) {
        QStringList storedNames;
        for (int j = 0; j < stored.Count(); ++j)
          storedNames << stored.Items(j)->FRegName;
        q.FRegName = NewRegName(nullptr, storedNames);
      }
    }
    const bool merged = FReordered ? MergeReordered(stored) : MergeInOrder(stored);
    if (!merged) {
      // Nothing has been written yet, so the stored queries stay as they were.
      FStoreCancelled = true;
      return QString();
    }
    Renumber();
  }
  // Taken only now, so that other copies can go on reading during the merge and its questions.
  locks.TakeReading();
  const QString errors = WriteAll();
  FChanged = false;
  FDeletedItems.clear();
  return errors;
}

// Merges into the stored list, whose order stands, and takes that list over at the end. A
// cancelled question returns before that, with the local tabs untouched.
bool TEditorQueries::MergeInOrder(TEditorQueries &stored) {
  for (const auto &deleted : FDeletedItems) {
    const int s = stored.FindByRegName(deleted->FRegName);
    // A query deleted here goes only if the store still has it as it was loaded; one that another
    // copy has edited since comes back.
    if (s >= 0 && stored.Items(s)->FLoadedName == deleted->FLoadedName &&
        stored.Items(s)->FLoadedSQL == deleted->FLoadedSQL)
      stored.FItems.erase(stored.FItems.begin() + s);
  }
  // The place in the stored list of the last local query found there; an edited query that another
  // copy deleted goes in after it.
  int prev = -1;
  for (int i = 0; i < Count(); ++i) {
    const TEditorQuery &local = *FItems[i];
    if (local.FIsNotStored) {
      stored.Insert(stored.Count(), local);
      continue;
    }
    const bool changedHere = local.NameChanged() || local.TextChanged();
    const int s = stored.FindByRegName(local.FRegName);
    if (s < 0) {
      // Deleted by another copy: kept only when edited here.
      if (changedHere)
        stored.Insert(prev >= 0 ? prev + 1 : std::min(i, stored.Count()), local);
      continue;
    }
    prev = s;
    TEditorQuery &other = *stored.Items(s);
    // The other list was read a moment ago, so its loaded values are what the store holds, while
    // the local ones are what it held when this copy loaded.
    const bool otherName = other.FLoadedName != local.FLoadedName;
    const bool otherText = other.FLoadedSQL != local.FLoadedSQL;
    if (!changedHere || (!otherName && !otherText)) {
      // Unchanged in the store: the local query (with its editor state) stands.
      if (!otherName && !otherText)
        other.Assign(local);
      continue;
    }
    // Both sides edited the text: both are kept. The stored query stays, and the local one follows
    // it as a new query, "Q" becoming "Q_1". When both were also renamed differently, the local
    // name is kept, as it already tells them apart.
    const bool bothText = local.TextChanged() && otherText;
    const bool bothName = local.NameChanged() && otherName && local.FName != other.FLoadedName;
    if (bothText) {
      if (other.IsFavorite())
        continue;
      TEditorQuery *copy = stored.Insert(s + 1, local);
      copy->FName = NameWithAccelerator(UniqueCopyName(local.FName, &stored, bothName, &local));
      copy->FRegName = NewRegName(&stored);
      copy->FIsNotStored = true;
      prev = s + 1;
      continue;
    }
    // Only one side can have changed the text here, so taking the local text loses no edit.
    if (local.TextChanged())
      other.FSQL = local.FSQL;
    if (bothName) {
      // Answer 0 takes the local name, 1 the stored one, and any other cancels the store. Without
      // a callback the local name wins.
      const int answer = OnNameConflict ? OnNameConflict(local.FName, other.FLoadedName) : 0;
      if (answer == 0)
        other.FName = local.FName;
      else if (answer != 1)
        return false;
    } else if (local.NameChanged()) {
      other.FName = local.FName;
    }
  }
  FItems.clear();
  for (auto &item : stored.FItems) {
    // The queries were made for the temporary list, which is about to go, so they must point to
    // this one.
    item->FCollection = this;
    FItems.push_back(std::move(item));
  }
  stored.FItems.clear();
  return true;
}

// The mirror of MergeInOrder: the local order stands and the stored queries are brought into it.
// Answers and edits therefore change the local queries directly. A local query that the store
// lacks is not visited and stays.
bool TEditorQueries::MergeReordered(TEditorQueries &stored) {
  int last = -1;
  for (int s = 0; s < stored.Count(); ++s) {
    const TEditorQuery &other = *stored.Items(s);
    const int l = FindByRegName(other.FRegName);
    if (l < 0) {
      const auto deleted =
          std::find_if(FDeletedItems.begin(), FDeletedItems.end(), [&](const auto &d) {
            return d->FRegName.compare(other.FRegName, Qt::CaseInsensitive) == 0;
          });
      // Unknown here and not deleted here means that another copy added it, so it goes to the end.
      // One deleted here returns only when it was edited elsewhere, after the last query matched.
      if (deleted == FDeletedItems.end())
        Insert(Count(), other);
      else if (other.FLoadedName != (*deleted)->FLoadedName ||
               other.FLoadedSQL != (*deleted)->FLoadedSQL)
        Insert(last >= 0 ? last + 1 : Count(), other);
      continue;
    }
    last = l;
    TEditorQuery &local = *FItems[l];
    const bool otherName = other.FLoadedName != local.FLoadedName;
    const bool otherText = other.FLoadedSQL != local.FLoadedSQL;
    if (!otherName && !otherText)
      continue;
    // Not edited here, so the other copy's version replaces it.
    if (!local.NameChanged() && !local.TextChanged()) {
      local.Assign(other);
      continue;
    }
    const bool bothName = local.NameChanged() && otherName && local.FName != other.FLoadedName;
    // Both edited the text: the local query takes the copy's name but keeps its registry name, and
    // the stored version goes in before it under a new one. The local query thus moves to l + 1.
    if (local.TextChanged() && otherText && !local.IsFavorite()) {
      local.FName = NameWithAccelerator(UniqueCopyName(local.FName, &stored, bothName, &local));
      TEditorQuery *copy = Insert(l, other);
      copy->FRegName = NewRegName(&stored);
      copy->FIsNotStored = true;
      last = l + 1;
      continue;
    }
    if (otherText)
      local.FSQL = other.FSQL;
    if (bothName) {
      const int answer = OnNameConflict ? OnNameConflict(local.FName, other.FLoadedName) : 0;
      // The same answers as in MergeInOrder, but the local query is the one kept, so 0 needs no
      // work.
      if (answer == 1)
        local.FName = other.FLoadedName;
      else if (answer != 0)
        return false;
    } else if (otherName) {
      local.FName = other.FLoadedName;
    }
  }
  return true;
}

// Brings registry names down before they near the limit of int. A number above 0x60000000 starts
// it, and then those above 0x3FFFFFFF get the smallest free one: "5" and "1610612737" become "5"
// and "1", and the counter is set to 6. Names that are no integers stay.
void TEditorQueries::Renumber() {
  bool needed = false;
  for (const auto &item : FItems) {
    qint64 n = 0;
    if (IsInteger(item->FRegName, &n) && n > 0x60000000)
      needed = true;
  }
  if (!needed)
    return;
  qint64 largest = 0;
  for (const auto &item : FItems) {
    qint64 n = 0;
    if (!IsInteger(item->FRegName, &n))
      continue;
    if (n > 0x3FFFFFFF) {
      for (n = 1; FindByRegName(QString::number(n)) >= 0; ++n) {
      }
      item->FRegName = QString::number(n);
    }
    largest = std::max(largest, n);
  }
  SetNextTabRegName(int(largest + 1));
}

QString TEditorQueries::WriteAll() {
  const QString key = StoreKey();
  const QString sub = key + QLatin1Char('\\');
  TRegistry reg;
  // One change of the store: an interruption leaves the previous queries.
  TRegistryTransaction transaction(reg);
  // The whole key goes, subkeys included, so tabs that no longer exist leave no values behind.
  reg.DeleteKey(Abs(key));
  for (const QString &k : {key, sub + kNames, sub + kImages, sub + kCharsets, sub + kFavPath})
    reg.CreateKey(Abs(k));
  QString errors;
  for (int i = 0; i < Count(); ++i) {
    TEditorQuery &q = *FItems[i];
    QString error;
    // Opened again for each query, since writing the extras of the previous one left a subkey
    // open.
    reg.OpenKey(Abs(key), false);
    if (q.IsFavorite()) {
      // A favorite only marks its place with an empty value; its text is read through
      // OnFavoriteText.
      WriteRegMultiSz(reg, q.FRegName, QString());
    } else if (q.FSQL.size() <= MaxStoredQueryLength) {
      try {
        WriteRegMultiSz(reg, q.FRegName, q.FSQL);
      } catch (const Exception &) {
        error = GetMessageStringFmt(QStringLiteral("sCantSaveQuery"),
                                    QStringLiteral("Can't save the query from tab '%s'! Perhaps "
                                                   "the query is too large."),
                                    {q.FName});
      }
    } else {
      // The callback may keep a text that is too long somewhere else and say so. If it does not,
      // the query is skipped before its loaded values are set, so its edits still count as
      // unsaved.
      bool keptElsewhere = false;
      if (OnStoreQuery)
        OnStoreQuery(i, keptElsewhere);
      if (!keptElsewhere)
        continue;
    }
    // One query that cannot be written adds its message, and the others are still stored.
    if (!error.isEmpty()) {
      errors += error;
      continue;
    }
    q.SetLoadedProps();
    q.FIsNotStored = false;
    q.FCharsetChanged = false;
    if (q.IsFavorite() && FSameQueriesForAllDb)
      continue;
    auto write = [&](const QString &subKey, const std::function<void()> &doWrite) {
      try {
        if (reg.OpenKey(Abs(sub + subKey), true))
          doWrite();
      } catch (const Exception &) {
        // A lost entry only loses the tab's extra, not the query.
      }
    };
    write(kNames, [&] { reg.WriteString(q.FRegName, q.FName); });
    write(kImages, [&] { reg.WriteInteger(q.FRegName, q.FImageIndex); });
    write(kCharsets, [&] { reg.WriteString(q.FRegName, q.FCharsetString); });
    write(kFavPath, [&] { reg.WriteString(q.FRegName, q.FFavPath); });
  }
  transaction.Commit();
  return errors;
}

// The index is one of this list, while the database names the store to remove the value from.
// Subkeys that do not exist are skipped, not created.
void TEditorQueries::DeleteQueryFromRegistry(TManagerDatabase *database, int index) {
  TEditorQuery &q = *Items(index);
  if (q.FIsNotStored)
    return;
  TStoreLockHolder locks;
  locks.TakeWriting();
  locks.TakeReading();
  const QString key = StoreKey(database, FSameQueriesForAllDb);
  TRegistry reg;
  TRegistryTransaction transaction(reg);
  for (const QString &k : {key, key + QLatin1Char('\\') + kNames, key + QLatin1Char('\\') + kImages,
                           key + QLatin1Char('\\') + kCharsets, key + QLatin1Char('\\') + kFavPath})
    if (reg.OpenKey(Abs(k), false))
      reg.DeleteValue(q.FRegName);
  transaction.Commit();
  // The query stays in the list as a new one, so the next Store writes it again and does not take
  // it for deleted by another copy.
  q.FIsNotStored = true;
}
