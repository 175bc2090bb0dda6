/*
 * Keeps a tree of registry keys and typed values in an SQLite file and serves it through a
 * key-based interface and an ini-style one. TRegIniFile turns sections into key paths for its
 * TRegistry, which resolves paths to row ids and passes them to the TRegistryStore of the calling
 * thread. Stores are opened on first use and kept per thread and file name, so objects on one
 * thread share a connection and its transaction depth. Reads go through ReadRaw and value writes
 * through WriteRaw, with text converted by RegistryStoreText and RegistryTextOfStore. A key must
 * be opened before relative paths refer to it; with none open, the root key is used.
 */
#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QtEndian>

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <vector>

// ---------------------------------------------------------------------------
// The store: one SQLite database per file, one connection per thread.

namespace {

// Each root is a tree of its own, held as a key row with parent 0 and found by this name.
// HKEY_CLASSES_ROOT is therefore no view of another root's keys here.
const struct {
  HKEY Key;
  const char *Name;
} kRoots[] = {
    {HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
    {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
    {HKEY_USERS, "HKEY_USERS"},
    {HKEY_PERFORMANCE_DATA, "HKEY_PERFORMANCE_DATA"},
    {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"},
    {HKEY_DYN_DATA, "HKEY_DYN_DATA"},
};

// Names are compared by this form, kept in the lname columns, while the name columns keep the
// spelling as written. Another folding would no longer find rows stored with this one.
QString FoldName(const QString &name) {
  return name.toLower();
}

// Empty parts are dropped, so "\A\\B\" gives A and B. An empty path or a lone backslash gives an
// empty list, which Find and CreatePath take as the base key itself.
QStringList SplitKey(const QString &key) {
  QStringList parts;
  for (const QString &p : key.split(QLatin1Char('\\'), Qt::SkipEmptyParts))
    parts << p;
  return parts;
}

} // namespace

// Works on row ids: 0 stands for "no such key", and the root keys are the rows whose parent is 0.
// An instance is used by one thread only (see tlStores), so neither the connection nor FDepth is
// locked.
class TRegistryStore {
public:
  explicit TRegistryStore(const QString &fileName) : FFileName(fileName) {
    const QFileInfo fi(fileName);
    QDir().mkpath(fi.absolutePath());
    // Taken before the open, which creates a missing file.
    const bool existed = fi.exists();
    const int rc = sqlite3_open_v2(QFile::encodeName(fileName).constData(), &FDb,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
      // SQLite can hand out a connection even when opening fails. It holds the error text, so the
      // message is copied before the close; it is null when not even the handle could be
      // allocated.
      const QString msg = FDb ? QString::fromUtf8(sqlite3_errmsg(FDb)) : QString();
      sqlite3_close(FDb);
      FDb = nullptr;
      throw ERegistryException(
          QStringLiteral("Cannot open the settings registry \"%1\": %2").arg(fileName, msg));
    }
    // Only a file made just now is restricted to its owner; the permissions of an existing one
    // stay as they are.
    if (!existed)
      QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Writers of other processes wait for each other instead of failing. The
    // waits are short and jittered so that a busy writer cannot starve others.
    sqlite3_busy_handler(FDb, &TRegistryStore::BusyHandler, this);
    try {
      // Must come before Begin, as SQLite cannot switch to WAL inside a transaction. With WAL,
      // readers can go on while another connection writes.
      Exec("PRAGMA journal_mode=WAL");
      // FULL: a write that returned survives a crash of the process or system.
      Exec("PRAGMA synchronous=FULL");
      // Tables and roots are made in one write transaction, so a second process opening a new file
      // at the same moment waits and then finds them complete.
      Begin();
      // AUTOINCREMENT keeps the id of a deleted key from being given out again. A TRegistry that
      // still holds such an id then finds nothing instead of an unrelated key.
      Exec("CREATE TABLE IF NOT EXISTS keys(id INTEGER PRIMARY KEY AUTOINCREMENT, "
           "parent INTEGER NOT NULL, name TEXT NOT NULL, lname TEXT NOT NULL, "
           "UNIQUE(parent, lname))");
      // The unique pair of key and lname is what the ON CONFLICT clauses below rely on; the
      // growing id gives the order in which values are listed.
      Exec("CREATE TABLE IF NOT EXISTS vals(id INTEGER PRIMARY KEY AUTOINCREMENT, "
           "key INTEGER NOT NULL, name TEXT NOT NULL, lname TEXT NOT NULL, "
           "type INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, lname))");
      for (const auto &r : kRoots) {
        // On a file that already has its roots, the unique pair of parent and lname makes this
        // insert do nothing.
        Stmt st(*this, "INSERT OR IGNORE INTO keys(parent, name, lname) VALUES(0, ?, ?)");
        st.Bind(1, QString::fromLatin1(r.Name));
        st.Bind(2, FoldName(QString::fromLatin1(r.Name)));
        st.Step();
      }
      Commit();
    } catch (...) {
      // The destructor does not run for a constructor that throws, so everything is undone here.
      // The statements go before the connection, because sqlite3_close refuses to close while some
      // are left.
      Rollback();
      FDepth = 0;
      FinalizePrepared();
      sqlite3_close(FDb);
      FDb = nullptr;
      throw;
    }
  }

  // SQLite passes how often it has already called for the same lock. Returning 0 gives up, and the
  // waiting call then fails with a busy error, which is raised as an exception.
  static int BusyHandler(void *, int count) {
    constexpr int kMaxWaitMs = 15000;
    // With 25000 tries the product is 15000 and waiting goes on; the next count ends it, after
    // about 15 seconds.
    if (count * 0.6 > kMaxWaitMs) // about 0.6 ms a try on average
      return 0;
    std::this_thread::sleep_for(std::chrono::microseconds(200 + std::rand() % 800));
    return 1;
  }

  ~TRegistryStore() {
    FinalizePrepared();
    if (FDb)
      sqlite3_close(FDb);
  }

  // Reaches only statements handed back to FPrepared, so no Stmt may be alive when this runs.
  void FinalizePrepared() {
    for (auto &[sql, statements] : FPrepared)
      for (sqlite3_stmt *st : statements)
        sqlite3_finalize(st);
    FPrepared.clear();
  }

  // A prepared statement, reset (its bindings cleared) on scope exit. A
  // statement is compiled once per store and kept for the next use of the
  // same text: reading the settings at start runs a few statements some
  // thousand times. One in use (a nested use of the same text) gets a
  // second copy.
  class Stmt {
  public:
    // Takes a kept statement out of the list, so that a nested Stmt of the same text cannot get
    // the same one. The map is keyed by the pointer, not the characters, so sql must outlive the
    // store, as a string literal does.
    Stmt(TRegistryStore &store, const char *sql) : FStore(store), FSql(sql) {
      std::vector<sqlite3_stmt *> &kept = store.FPrepared[sql];
      if (!kept.empty()) {
        FStmt = kept.back();
        kept.pop_back();
      } else if (sqlite3_prepare_v2(store.FDb, sql, -1, &FStmt, nullptr) != SQLITE_OK) {
        // The destructor will not run after the throw, so nothing is put back in the list.
        sqlite3_finalize(FStmt);
        store.Fail();
      }
    }
    ~Stmt() {
      // The reset ends the statement's read or write; left unreset, a SELECT stopped at its first
      // row would keep its view of the database open.
      sqlite3_reset(FStmt);
      sqlite3_clear_bindings(FStmt);
      FStore.FPrepared[FSql].push_back(FStmt);
    }
    Stmt(const Stmt &) = delete;
    Stmt &operator=(const Stmt &) = delete;
    // Parameters are counted from 1, the columns of the getters below from 0.
    void Bind(int i, std::int64_t v) { sqlite3_bind_int64(FStmt, i, v); }
    void Bind(int i, const QString &s) {
      const QByteArray u = RegistryStoreText(s);
      // SQLITE_TRANSIENT makes SQLite copy the bytes, as u is gone when this returns.
      sqlite3_bind_text(FStmt, i, u.constData(), int(u.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, const QByteArray &b) {
      // A null pointer would bind NULL, which the data column refuses; the empty literal makes
      // empty data a blob of length zero.
      sqlite3_bind_blob(FStmt, i, b.isEmpty() ? "" : b.constData(), int(b.size()),
                        SQLITE_TRANSIENT);
    }
    // True when a row is ready, false when the statement has finished. One call runs an INSERT,
    // UPDATE or DELETE to its end, and an error is raised, including a lock that was waited for in
    // vain.
    bool Step() {
      const int rc = sqlite3_step(FStmt);
      if (rc == SQLITE_ROW)
        return true;
      if (rc != SQLITE_DONE)
        FStore.Fail();
      return false;
    }
    std::int64_t Int(int c) { return sqlite3_column_int64(FStmt, c); }
    QString Text(int c) {
      return RegistryTextOfStore(
          QByteArrayView(reinterpret_cast<const char *>(sqlite3_column_text(FStmt, c)),
                         sqlite3_column_bytes(FStmt, c)));
    }
    QByteArray Blob(int c) {
      // SQLite returns a null pointer for an empty blob, which with length 0 gives an empty array.
      // The bytes are copied, since the pointer does not outlast the next step or reset.
      const void *p = sqlite3_column_blob(FStmt, c);
      return QByteArray(static_cast<const char *>(p), sqlite3_column_bytes(FStmt, c));
    }

  private:
    TRegistryStore &FStore;
    const char *FSql;
    sqlite3_stmt *FStmt = nullptr;
  };

  // Reports the connection's latest error, so it must be called before another SQLite call
  // replaces that text.
  [[noreturn]] void Fail() {
    throw ERegistryException(QStringLiteral("Settings registry \"%1\": %2")
                                 .arg(FFileName, QString::fromUtf8(sqlite3_errmsg(FDb))));
  }

  void Exec(const char *sql) {
    char *err = nullptr;
    if (sqlite3_exec(FDb, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      // The text is copied first, because err belongs to SQLite and is freed on the next line.
      const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(FDb));
      sqlite3_free(err);
      throw ERegistryException(QStringLiteral("Settings registry \"%1\": %2").arg(FFileName, msg));
    }
  }

  // Write transactions take the write lock at once, so that two writers never
  // deadlock on upgrading a read lock.
  // Nested transactions are savepoints of the outer one.
  void Begin(bool ForWriting = true) {
    // ForWriting counts at the outermost level only. Example: the first Begin runs BEGIN and sets
    // the depth to 1, a nested one runs SAVEPOINT s1 and sets it to 2, and the Commit for that one
    // goes back to 1 and releases s1.
    if (FDepth == 0)
      Exec(ForWriting ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    else
      Exec(QStringLiteral("SAVEPOINT s%1").arg(FDepth).toUtf8().constData());
    // Raised only after the statement succeeded, so a Begin that throws leaves no level to undo.
    ++FDepth;
  }
  // An inner commit only merges its changes into the enclosing level. They become lasting, and
  // visible to other connections, when the outermost level commits.
  void Commit() {
    if (FDepth <= 0)
      return;
    --FDepth;
    if (FDepth == 0)
      Exec("COMMIT");
    else
      Exec(QStringLiteral("RELEASE s%1").arg(FDepth).toUtf8().constData());
  }
  // Errors are ignored here, as this runs in destructors and catch blocks, where another exception
  // would hide the first or end the program.
  void Rollback() {
    if (FDepth <= 0)
      return;
    --FDepth;
    if (FDepth == 0) {
      // SQLite ends a transaction by itself after some errors, such as a full disk; the connection
      // is then back in autocommit mode and has nothing to roll back.
      if (FDb && !sqlite3_get_autocommit(FDb))
        sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
      // ROLLBACK TO undoes the changes but leaves the savepoint in place, so it is released as
      // well.
      const QByteArray sql = QStringLiteral("ROLLBACK TO s%1; RELEASE s%1").arg(FDepth).toUtf8();
      sqlite3_exec(FDb, sql.constData(), nullptr, nullptr, nullptr);
    }
  }
  int Depth() const { return FDepth; }

  // Runs f within one level and undoes its changes when it throws. The result is held in a
  // variable until after the commit, so f must return a value; lambdas with nothing to tell return
  // true.
  template <class F> auto Transaction(F &&f) {
    Begin();
    try {
      auto result = f();
      Commit();
      return result;
    } catch (...) {
      Rollback();
      throw;
    }
  }

  // Raises for a handle that is not in kRoots, so callers need no check for 0 on that account.
  std::int64_t RootId(HKEY root) {
    for (const auto &r : kRoots)
      if (r.Key == root)
        return Child(0, QString::fromLatin1(r.Name));
    throw ERegistryException(QStringLiteral("Invalid registry root key"));
  }

  // Returns 0 when there is no such child, an id that no row made by this class has.
  std::int64_t Child(std::int64_t parent, const QString &name) {
    Stmt st(*this, "SELECT id FROM keys WHERE parent = ? AND lname = ?");
    st.Bind(1, parent);
    st.Bind(2, FoldName(name));
    return st.Step() ? st.Int(0) : 0;
  }

  // Callers keep ids between calls, and another process or thread may have deleted the key since.
  bool KeyAlive(std::int64_t id) {
    Stmt st(*this, "SELECT 1 FROM keys WHERE id = ?");
    st.Bind(1, id);
    return st.Step();
  }

  // Walks down one name at a time and stops at the first one missing. An empty list gives base.
  std::int64_t Find(std::int64_t base, const QStringList &names) {
    std::int64_t id = base;
    for (const QString &n : names) {
      id = Child(id, n);
      if (!id)
        return 0;
    }
    return id;
  }

  // Creates what is missing of the path and returns the last key, or 0 when base is gone. For
  // A\B\C with A present, only B and C are inserted. The check and the inserts share one write
  // transaction, so no other writer can delete base in between, and a failure leaves no half-made
  // path.
  std::int64_t CreatePath(std::int64_t base, const QStringList &names) {
    return Transaction([&]() -> std::int64_t {
      if (!KeyAlive(base))
        return 0;
      std::int64_t id = base;
      for (const QString &n : names) {
        std::int64_t next = Child(id, n);
        if (!next) {
          Stmt st(*this, "INSERT INTO keys(parent, name, lname) VALUES(?, ?, ?)");
          st.Bind(1, id);
          st.Bind(2, n);
          st.Bind(3, FoldName(n));
          st.Step();
          // This id is kept per connection, so inserts by other threads or processes cannot change
          // it.
          next = sqlite3_last_insert_rowid(FDb);
        }
        id = next;
      }
      return id;
    });
  }

  // The names are read to the end before returning, so a caller can change the keys while going
  // through the list.
  QStringList SubKeys(std::int64_t id) {
    QStringList out;
    Stmt st(*this, "SELECT name FROM keys WHERE parent = ? ORDER BY lname");
    st.Bind(1, id);
    while (st.Step())
      out << st.Text(0);
    return out;
  }

  // Values come in the order they were first written, unlike subkeys, which are sorted by folded
  // name.
  QStringList Values(std::int64_t id) {
    QStringList out;
    Stmt st(*this, "SELECT name FROM vals WHERE key = ? ORDER BY id");
    st.Bind(1, id);
    while (st.Step())
      out << st.Text(0);
    return out;
  }

  // When the value is missing, type and data are left as the caller had them.
  bool GetValue(std::int64_t key, const QString &name, std::uint32_t &type, QByteArray &data) {
    Stmt st(*this, "SELECT type, data FROM vals WHERE key = ? AND lname = ?");
    st.Bind(1, key);
    st.Bind(2, FoldName(name));
    if (!st.Step())
      return false;
    type = std::uint32_t(st.Int(0));
    data = st.Blob(1);
    return true;
  }

  bool SetValue(std::int64_t key, const QString &name, std::uint32_t type, const QByteArray &data) {
    return Transaction([&]() -> bool {
      // The tables have no foreign key, so without this check a value could be written for a
      // deleted key, where no path leads to it.
      if (!KeyAlive(key))
        return false;
      // An existing value keeps its place in the listing and its written name.
      Stmt st(*this, "INSERT INTO vals(key, name, lname, type, data) VALUES(?, ?, ?, ?, ?) "
                     "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, "
                     "data = excluded.data");
      st.Bind(1, key);
      st.Bind(2, name);
      st.Bind(3, FoldName(name));
      st.Bind(4, std::int64_t(type));
      st.Bind(5, data);
      st.Step();
      return true;
    });
  }

  bool DeleteValue(std::int64_t key, const QString &name) {
    // A single statement is atomic by itself, so no Transaction is needed.
    Stmt st(*this, "DELETE FROM vals WHERE key = ? AND lname = ?");
    st.Bind(1, key);
    st.Bind(2, FoldName(name));
    st.Step();
    return sqlite3_changes(FDb) > 0;
  }

  bool RenameValue(std::int64_t key, const QString &oldName, const QString &newName) {
    return Transaction([&]() -> bool {
      // A value already bearing the new name has to go first, as the pair of key and lname is
      // unique. The last condition covers a change of case only: from "Size" to "SIZE" both fold
      // to "size", so nothing is deleted and the update just writes the new spelling.
      Stmt del(*this, "DELETE FROM vals WHERE key = ? AND lname = ? AND lname <> ?");
      del.Bind(1, key);
      del.Bind(2, FoldName(newName));
      del.Bind(3, FoldName(oldName));
      del.Step();
      Stmt st(*this, "UPDATE vals SET name = ?, lname = ? WHERE key = ? AND lname = ?");
      st.Bind(1, newName);
      st.Bind(2, FoldName(newName));
      st.Bind(3, key);
      st.Bind(4, FoldName(oldName));
      st.Step();
      // Counts the rows of the UPDATE, the last statement to change any; the earlier delete does
      // not show here.
      return sqlite3_changes(FDb) > 0;
    });
  }

  void DeleteTree(std::int64_t id) {
    Transaction([&]() -> bool {
      // The query collects id and everything below it. Values are deleted first, because finding
      // the subtree needs the key rows that the second statement removes.
      Stmt vals(*this, "WITH RECURSIVE t(id) AS (SELECT ? UNION ALL "
                       "SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
                       "DELETE FROM vals WHERE key IN (SELECT id FROM t)");
      vals.Bind(1, id);
      vals.Step();
      Stmt keys(*this, "WITH RECURSIVE t(id) AS (SELECT ? UNION ALL "
                       "SELECT k.id FROM keys k JOIN t ON k.parent = t.id) "
                       "DELETE FROM keys WHERE id IN (SELECT id FROM t)");
      keys.Bind(1, id);
      keys.Step();
      return true;
    });
  }

  // Copies the values and subkeys of from into to (inside a transaction).
  // The keys the copy makes are no part of what it copies, so that a copy
  // into the key's own subtree copies the tree as it was and ends.
  void CopyTree(std::int64_t from, std::int64_t to) {
    // Holds the target from the start. When A is copied into a new key A\B, B shows up among the
    // subkeys of A, is found in this set and is skipped.
    std::set<std::int64_t> made{to};
    CopyTree(from, to, made);
  }

  void CopyTree(std::int64_t from, std::int64_t to, std::set<std::int64_t> &made) {
    {
      // Values that to already has under the same names get the new type and data, and its other
      // values stay. The enclosing block hands the statement back before the recursion, so deeper
      // levels reuse it instead of compiling more copies.
      Stmt st(*this, "INSERT INTO vals(key, name, lname, type, data) "
                     "SELECT ?, name, lname, type, data FROM vals WHERE key = ? ORDER BY id "
                     "ON CONFLICT(key, lname) DO UPDATE SET type = excluded.type, "
                     "data = excluded.data");
      st.Bind(1, to);
      st.Bind(2, from);
      st.Step();
    }
    for (const QString &sub : SubKeys(from)) {
      const std::int64_t src = Child(from, sub);
      if (!src || made.count(src))
        continue;
      // A subkey already present in the target is merged into, not replaced.
      std::int64_t dst = Child(to, sub);
      if (!dst) {
        Stmt st(*this, "INSERT INTO keys(parent, name, lname) VALUES(?, ?, ?)");
        st.Bind(1, to);
        st.Bind(2, sub);
        st.Bind(3, FoldName(sub));
        st.Step();
        dst = sqlite3_last_insert_rowid(FDb);
      }
      made.insert(dst);
      CopyTree(src, dst, made);
    }
  }

  // Whether key lies in the subtree of ancestor (or is it).
  bool IsWithin(std::int64_t key, std::int64_t ancestor) {
    // Climbs from parent to parent; the 0 above a root key, or a row that is missing, ends the
    // walk.
    while (key) {
      if (key == ancestor)
        return true;
      Stmt st(*this, "SELECT parent FROM keys WHERE id = ?");
      st.Bind(1, key);
      key = st.Step() ? st.Int(0) : 0;
    }
    return false;
  }

  // The deepest key of the path names below base that exists.
  std::int64_t DeepestExisting(std::int64_t base, const QStringList &names) {
    // Lets MoveKey judge a target that does not exist yet: for A\B\C with only A present the
    // answer is A.
    std::int64_t id = base;
    for (const QString &n : names) {
      const std::int64_t next = Child(id, n);
      if (!next)
        break;
      id = next;
    }
    return id;
  }

  // False for an id that does not exist, as well as for a key below a root.
  bool IsRoot(std::int64_t id) {
    Stmt st(*this, "SELECT parent FROM keys WHERE id = ?");
    st.Bind(1, id);
    return st.Step() && st.Int(0) == 0;
  }

  sqlite3 *FDb = nullptr;
  QString FFileName;
  // The number of open levels, 0 for none. It belongs to the connection, so a TRegistryTransaction
  // also encloses the work of other TRegistry objects on the same thread and file name.
  int FDepth = 0;
  // Compiled statements not in use, by their text (see Stmt).
  std::map<const char *, std::vector<sqlite3_stmt *>> FPrepared;
};

namespace {

// The stores of a thread are closed when it ends. The key is the file name as given, so two
// spellings of one file get two connections.
thread_local std::map<QString, std::unique_ptr<TRegistryStore>> tlStores;

// The reference holds until CloseRegistryConnections or the end of the thread. A store enters the
// map only once it has been opened, so after a failure the next call tries again.
TRegistryStore &StoreFor(const QString &fileName) {
  auto it = tlStores.find(fileName);
  if (it != tlStores.end())
    return *it->second;
  auto store = std::make_unique<TRegistryStore>(fileName);
  TRegistryStore &ref = *store;
  tlStores.emplace(fileName, std::move(store));
  return ref;
}

// The byte order is fixed whatever the machine: 258 becomes 02 01 00 00.
QByteArray DwordBytes(int v) {
  QByteArray b(4, '\0');
  qToLittleEndian<qint32>(v, b.data());
  return b;
}

} // namespace

// The environment is read at each call, so a change affects the TRegistry objects made afterwards.
// A variable set to nothing counts as unset.
QString RegistryStoreFileName() {
  const QString over = qEnvironmentVariable("TESSALY_REGISTRY");
  if (!over.isEmpty())
    return over;
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty())
    config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/Vantix/registry.sqlite");
}

// Closes those of the calling thread only. No TRegistryTransaction may be alive on it, as it
// points at its store; a TRegistry looks its store up anew and reopens the file on its next use.
void CloseRegistryConnections() {
  tlStores.clear();
}

// ---------------------------------------------------------------------------
// Texts of the store

QByteArray RegistryStoreText(const QString &text) {
  // Writes UTF-8, except that a surrogate without its partner, which toUtf8 would replace, is
  // written as three bytes of its own. Names and texts with broken pairs thus come back unchanged
  // from RegistryTextOfStore.
  QByteArray out;
  qsizetype from = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    // A proper pair is skipped as a whole and left to toUtf8, which makes one four-byte character
    // of it.
    if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
        QChar::isLowSurrogate(text.at(i + 1).unicode())) {
      ++i;
      continue;
    }
    if (!QChar::isSurrogate(c))
      continue;
    out += QStringView(text).mid(from, i - from).toUtf8();
    // The usual three-byte pattern: D800 becomes ED A0 80.
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
    from = i + 1;
  }
  // Handling a lone surrogate sets from to at least 1, so 0 means there was none and the text can
  // be converted in one go.
  if (from == 0)
    return text.toUtf8();
  out += QStringView(text).mid(from).toUtf8();
  return out;
}

namespace {

// By default the decoder swallows a leading U+FEFF as a byte-order mark; with the flag it stays a
// character of the text.
QString Utf8KeepingMark(QByteArrayView bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(bytes);
}

} // namespace

QString RegistryTextOfStore(QByteArrayView bytes) {
  QString out;
  qsizetype from = 0;
  for (qsizetype i = 0; i + 2 < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes.at(i));
    const auto b1 = static_cast<unsigned char>(bytes.at(i + 1));
    const auto b2 = static_cast<unsigned char>(bytes.at(i + 2));
    // ED followed by A0 to BF stands for D800 to DFFF, which valid UTF-8 does not contain; the
    // last character before that range, U+D7FF, is ED 9F BF. Ordinary text is therefore not
    // mistaken for a lone surrogate.
    if (b != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80)
      continue;
    out += Utf8KeepingMark(bytes.sliced(from, i - from));
    // Undoes the packing of RegistryStoreText: in ED A0 80, A0 gives 20 hex, shifted to 800, and
    // with D000 that is D800.
    out += QChar(char16_t(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F)));
    from = i + 3;
    // Together with the loop's own step this passes all three bytes.
    i += 2;
  }
  if (from == 0)
    return Utf8KeepingMark(bytes);
  out += Utf8KeepingMark(bytes.sliced(from));
  return out;
}

// ---------------------------------------------------------------------------
// TRegistryTransaction

TRegistryTransaction::TRegistryTransaction(TRegistry &Registry, bool ForWriting)
    : FStore(&Registry.Store()) {
  // The store is that of the calling thread, so the object has to be committed and destroyed on
  // the thread that made it.
  FStore->Begin(ForWriting);
}

// Leaving the scope without Commit, by a return or an exception, undoes the changes made since the
// constructor.
TRegistryTransaction::~TRegistryTransaction() {
  if (FStore)
    FStore->Rollback();
}

void TRegistryTransaction::Commit() {
  TRegistryStore *store = FStore;
  // Keeps the destructor from rolling back after a commit, which in a nested use would undo the
  // enclosing level.
  FStore = nullptr;
  if (store)
    store->Commit();
}

// ---------------------------------------------------------------------------
// TRegistry

TRegistry::TRegistry(std::uint32_t AAccess)
    : FStoreFileName(RegistryStoreFileName()), FAccess(AAccess) {}

TRegistry::TRegistry(std::uint32_t AAccess, const QString &StoreFileName)
    : FStoreFileName(StoreFileName.isEmpty() ? RegistryStoreFileName() : StoreFileName),
      FAccess(AAccess) {}

TRegistry::~TRegistry() = default;

// Looked up at each call instead of being kept, so that the connection used is the one of the
// calling thread.
TRegistryStore &TRegistry::Store() {
  return StoreFor(FStoreFileName);
}

// Setting the same root again keeps the open key. Another root closes it, as its id belongs to the
// old root's tree.
void TRegistry::SetRootKey(HKEY Value) {
  if (FRootKey == Value)
    return;
  CloseKey();
  FRootKey = Value;
}

void TRegistry::CloseKey() {
  // With 0 here, the methods below that read or write values and list names work on the root key
  // itself.
  FCurrentKey = 0;
  FCurrentPath.clear();
  FReadOnlyKey = false;
}

// A path is relative only when it lacks a leading backslash and a key is open. With Software\App
// open, "Colors" means Software\App\Colors and "\Colors" means Colors below the root. FullPath is
// filled even when the key is not found, and leaves out the root's name.
std::int64_t TRegistry::FindKey(const QString &Key, QString *FullPath) {
  const bool relative = !Key.startsWith(QLatin1Char('\\')) && FCurrentKey != 0;
  const QStringList names = SplitKey(Key);
  const std::int64_t base = relative ? FCurrentKey : Store().RootId(FRootKey);
  if (FullPath) {
    QStringList full;
    if (relative && !FCurrentPath.isEmpty())
      full << FCurrentPath;
    full << names;
    *FullPath = full.join(QLatin1Char('\\'));
  }
  return Store().Find(base, names);
}

// On failure the key that was open before stays open. Either of the two access rights is enough
// for creating; CreatePath still returns 0 when the key the path starts from has been deleted.
bool TRegistry::OpenKey(const QString &Key, bool CanCreate) {
  QString full;
  std::int64_t id = FindKey(Key, &full);
  if (!id && CanCreate && (FAccess & (KEY_CREATE_SUB_KEY | KEY_SET_VALUE))) {
    const bool relative = !Key.startsWith(QLatin1Char('\\')) && FCurrentKey != 0;
    const std::int64_t base = relative ? FCurrentKey : Store().RootId(FRootKey);
    id = Store().CreatePath(base, SplitKey(Key));
  }
  if (!id)
    return false;
  FCurrentKey = id;
  FCurrentPath = full;
  FReadOnlyKey = false;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &Key) {
  QString full;
  const std::int64_t id = FindKey(Key, &full);
  if (!id)
    return false;
  FCurrentKey = id;
  FCurrentPath = full;
  // Marks the open key as read-only until the next OpenKey or CloseKey clears the flag.
  FReadOnlyKey = true;
  return true;
}

// Does not open the key, and an existing one counts as success. Missing access rights give false,
// while a starting key that has been deleted raises.
bool TRegistry::CreateKey(const QString &Key) {
  if (!(FAccess & (KEY_CREATE_SUB_KEY | KEY_SET_VALUE)))
    return false;
  const bool relative = !Key.startsWith(QLatin1Char('\\')) && FCurrentKey != 0;
  const std::int64_t base = relative ? FCurrentKey : Store().RootId(FRootKey);
  if (Store().CreatePath(base, SplitKey(Key)) == 0)
    throw ERegistryException(QStringLiteral("Failed to create key %1").arg(Key));
  return true;
}

bool TRegistry::DeleteKey(const QString &Key) {
  if (!(FAccess & KEY_SET_VALUE))
    return false;
  const std::int64_t id = FindKey(Key);
  // Root keys are refused: RootId depends on their rows, which are inserted only when a store is
  // opened.
  if (!id || Store().IsRoot(id))
    return false;
  Store().DeleteTree(id);
  return true;
}

bool TRegistry::KeyExists(const QString &Key) {
  return FindKey(Key) != 0;
}

// Does nothing, without an error, when the source is missing or the target exists. Delete tells a
// move from a copy.
void TRegistry::MoveKey(const QString &OldName, const QString &NewName, bool Delete) {
  const std::int64_t from = FindKey(OldName);
  if (!from || KeyExists(NewName))
    return;
  const bool relative = !NewName.startsWith(QLatin1Char('\\')) && FCurrentKey != 0;
  const std::int64_t base = relative ? FCurrentKey : Store().RootId(FRootKey);
  TRegistryStore &s = Store();
  // A key moved into its own subtree would be deleted with its copy.
  if (Delete && s.IsWithin(s.DeepestExisting(base, SplitKey(NewName)), from))
    return;
  const std::int64_t to = s.CreatePath(base, SplitKey(NewName));
  if (!to)
    return;
  s.Transaction([&]() -> bool {
    s.CopyTree(from, to);
    return true;
  });
  if (Delete)
    s.DeleteTree(from);
}

QStringList TRegistry::KeyNames() {
  const std::int64_t id = FCurrentKey ? FCurrentKey : Store().RootId(FRootKey);
  return Store().SubKeys(id);
}

QStringList TRegistry::ValueNames() {
  const std::int64_t id = FCurrentKey ? FCurrentKey : Store().RootId(FRootKey);
  return Store().Values(id);
}

void TRegistry::GetKeyNames(TStrings *Strings) {
  Strings->SetStrings(KeyNames());
}

void TRegistry::GetValueNames(TStrings *Strings) {
  Strings->SetStrings(ValueNames());
}

bool TRegistry::HasSubKeys() {
  return !KeyNames().isEmpty();
}

// Name lengths count UTF-16 units, data lengths bytes as GetDataSize gives them. A size of -1, for
// a value gone since the listing, cannot lower the maximum.
bool TRegistry::GetKeyInfo(TRegKeyInfo &Value) {
  Value = TRegKeyInfo();
  const QStringList keys = KeyNames();
  const QStringList vals = ValueNames();
  Value.NumSubKeys = int(keys.size());
  Value.NumValues = int(vals.size());
  for (const QString &k : keys)
    Value.MaxSubKeyLen = qMax(Value.MaxSubKeyLen, int(k.size()));
  for (const QString &v : vals) {
    Value.MaxValueLen = qMax(Value.MaxValueLen, int(v.size()));
    Value.MaxDataLen = qMax(Value.MaxDataLen, GetDataSize(v));
  }
  return true;
}

// The typed readers build on this; it does not judge the type, which is left to them.
bool TRegistry::ReadRaw(const QString &Name, std::uint32_t &Type, QByteArray &Data) {
  const std::int64_t id = FCurrentKey ? FCurrentKey : Store().RootId(FRootKey);
  return Store().GetValue(id, Name, Type, Data);
}

// The typed writers end here, so this is where access is checked. It also raises when the open key
// has been deleted in the meantime.
void TRegistry::WriteRaw(const QString &Name, std::uint32_t Type, const QByteArray &Data) {
  if (!CanWrite())
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(Name));
  const std::int64_t id = FCurrentKey ? FCurrentKey : Store().RootId(FRootKey);
  if (!Store().SetValue(id, Name, Type, Data))
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(Name));
}

bool TRegistry::ValueExists(const QString &Name) {
  std::uint32_t t;
  QByteArray d;
  return ReadRaw(Name, t, d);
}

namespace {
TRegDataType DataTypeOf(std::uint32_t type) {
  switch (type) {
  case REG_SZ:
    return rdString;
  case REG_EXPAND_SZ:
    return rdExpandString;
  case REG_DWORD:
    return rdInteger;
  case REG_BINARY:
    return rdBinary;
  case REG_MULTI_SZ:
    return rdMultiString;
  default:
    return rdUnknown;
  }
}

// Texts are measured as UTF-16 with a closing NUL, not by their stored bytes: "abc" gives (3 + 1)
// * 2 = 8. Other types give their byte count.
int DataSizeOf(std::uint32_t type, const QByteArray &data) {
  switch (type) {
  case REG_SZ:
  case REG_EXPAND_SZ:
  case REG_MULTI_SZ:
    return int(RegistryTextOfStore(data).size() + 1) * 2;
  default:
    return int(data.size());
  }
}
} // namespace

bool TRegistry::GetDataInfo(const QString &ValueName, TRegDataInfo &Value) {
  std::uint32_t t;
  QByteArray d;
  if (!ReadRaw(ValueName, t, d)) {
    Value = TRegDataInfo();
    return false;
  }
  Value.RegData = DataTypeOf(t);
  Value.DataSize = DataSizeOf(t, d);
  return true;
}

TRegDataType TRegistry::GetDataType(const QString &ValueName) {
  TRegDataInfo info;
  return GetDataInfo(ValueName, info) ? info.RegData : rdUnknown;
}

// -1 tells a missing value from an empty binary one, whose size is 0.
int TRegistry::GetDataSize(const QString &ValueName) {
  TRegDataInfo info;
  return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

bool TRegistry::DeleteValue(const QString &Name) {
  if (!CanWrite())
    return false;
  const std::int64_t id = FCurrentKey ? FCurrentKey : Store().RootId(FRootKey);
  return Store().DeleteValue(id, Name);
}

void TRegistry::RenameValue(const QString &OldName, const QString &NewName) {
  if (!CanWrite() || !ValueExists(OldName))
    return;
  const std::int64_t id = FCurrentKey ? FCurrentKey : Store().RootId(FRootKey);
  Store().RenameValue(id, OldName, NewName);
}

// A missing value gives an empty string, unlike ReadInteger, ReadFloat and ReadBinaryData, which
// raise; a value of another type raises here too.
QString TRegistry::ReadString(const QString &Name) {
  std::uint32_t t;
  QByteArray d;
  if (!ReadRaw(Name, t, d))
    return QString();
  if (t != REG_SZ && t != REG_EXPAND_SZ)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
  return RegistryTextOfStore(d);
}

QStringList TRegistry::ReadMultiString(const QString &Name) {
  std::uint32_t t;
  QByteArray d;
  if (!ReadRaw(Name, t, d))
    return QStringList();
  if (t != REG_MULTI_SZ)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
  QStringList out;
  int start = 0;
  // Each line ends with a NUL, so the bytes a 00 b 00 give "a" and "b", and two NULs in a row give
  // an empty line. Cutting the raw bytes is sound because UTF-8 has no zero byte inside a longer
  // character.
  for (int i = 0; i < d.size(); ++i)
    if (d.at(i) == '\0') {
      out << RegistryTextOfStore(QByteArrayView(d).sliced(start, i - start));
      start = i + 1;
    }
  return out;
}

int TRegistry::ReadInteger(const QString &Name) {
  std::uint32_t t;
  QByteArray d;
  if (!ReadRaw(Name, t, d))
    throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(Name));
  // The size is checked too, as WriteRaw accepts data of any length for any type.
  if (t != REG_DWORD || d.size() != 4)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
  return qFromLittleEndian<qint32>(d.constData());
}

// A double is kept as its eight bytes, little-endian, in a REG_BINARY value, so other binary data
// of that size reads as a number as well.
double TRegistry::ReadFloat(const QString &Name) {
  std::uint32_t t;
  QByteArray d;
  if (!ReadRaw(Name, t, d))
    throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(Name));
  if (t != REG_BINARY || d.size() != 8)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
  const quint64 bits = qFromLittleEndian<quint64>(d.constData());
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

QByteArray TRegistry::ReadBinaryData(const QString &Name) {
  std::uint32_t t;
  QByteArray d;
  if (!ReadRaw(Name, t, d))
    throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(Name));
  if (t != REG_BINARY && t != REG_NONE)
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
  return d;
}

void TRegistry::WriteString(const QString &Name, const QString &Value) {
  WriteRaw(Name, REG_SZ, RegistryStoreText(Value));
}

void TRegistry::WriteExpandString(const QString &Name, const QString &Value) {
  WriteRaw(Name, REG_EXPAND_SZ, RegistryStoreText(Value));
}

void TRegistry::WriteMultiString(const QString &Name, const QStringList &Value) {
  QByteArray d;
  for (const QString &s : Value) {
    QString clean = s;
    clean.remove(QChar(0)); // a NUL would split the line on reading
    // The NUL closes the line even when it is the last, as ReadMultiString expects. An empty list
    // is stored as empty data and read back as an empty list.
    d += RegistryStoreText(clean);
    d += '\0';
  }
  WriteRaw(Name, REG_MULTI_SZ, d);
}

void TRegistry::WriteInteger(const QString &Name, int Value) {
  WriteRaw(Name, REG_DWORD, DwordBytes(Value));
}

void TRegistry::WriteFloat(const QString &Name, double Value) {
  quint64 bits;
  // Copies the bit pattern, so the value comes back exactly from ReadFloat.
  std::memcpy(&bits, &Value, sizeof bits);
  QByteArray d(8, '\0');
  qToLittleEndian<quint64>(bits, d.data());
  WriteRaw(Name, REG_BINARY, d);
}

void TRegistry::WriteBinaryData(const QString &Name, const QByteArray &Value) {
  WriteRaw(Name, REG_BINARY, Value);
}

// ---------------------------------------------------------------------------
// TRegIniFile

TRegIniFile::TRegIniFile(const QString &FileName, std::uint32_t AAccess)
    : TCustomIniFile(FileName), FRegistry(AAccess) {
  OpenBase();
}

TRegIniFile::TRegIniFile(const QString &FileName, std::uint32_t AAccess,
                         const QString &StoreFileName)
    : TCustomIniFile(FileName), FRegistry(AAccess, StoreFileName) {
  OpenBase();
}

TRegIniFile::~TRegIniFile() = default;

// Opens the key named by FFileName below the root, creating it when the access allows writing.
// FBaseOpen records whether that worked.
void TRegIniFile::OpenBase() {
  const QString base = QLatin1Char('\\') + FFileName;
  FBaseOpen = (FRegistry.Access() & KEY_SET_VALUE) ? FRegistry.OpenKey(base, true)
                                                   : FRegistry.OpenKeyReadOnly(base);
}

void TRegIniFile::SetRootKey(HKEY Value) {
  FRegistry.SetRootKey(Value);
  // Changing the root closes the key, so the base is opened again under the new one.
  OpenBase();
}

// Moves the registry's open key to the section, so callers must call Restore afterwards. The path
// starts at the root and does not depend on the key open before. An empty Section gives the base
// key itself.
bool TRegIniFile::OpenSection(const QString &Section, bool CanCreate) {
  const QString path = QLatin1Char('\\') + FFileName + QLatin1Char('\\') + Section;
  if (CanCreate && (FRegistry.Access() & KEY_SET_VALUE))
    return FRegistry.OpenKey(path, true);
  return FRegistry.OpenKeyReadOnly(path);
}

void TRegIniFile::Restore() {
  OpenBase();
}

// Unlike TRegistry::ReadString this does not raise for another type: a number is returned as text,
// and other types give Default.
QString TRegIniFile::ReadString(const QString &Section, const QString &Ident,
                                const QString &Default) {
  QString result = Default;
  if (OpenSection(Section, false)) {
    std::uint32_t t;
    QByteArray d;
    if (FRegistry.ReadRaw(Ident, t, d)) {
      if (t == REG_SZ || t == REG_EXPAND_SZ)
        result = RegistryTextOfStore(d);
      else if (t == REG_DWORD && d.size() == 4)
        result = IntToStr(qFromLittleEndian<qint32>(d.constData()));
    }
  }
  Restore();
  return result;
}

void TRegIniFile::WriteString(const QString &Section, const QString &Ident, const QString &Value) {
  try {
    if (!OpenSection(Section, true))
      throw ERegistryException(QStringLiteral("Failed to create key %1").arg(Section));
    FRegistry.WriteString(Ident, Value);
  } catch (...) {
    // The base key is opened again before the exception goes on, so the object stays usable for a
    // caller that catches it.
    Restore();
    throw;
  }
  Restore();
}

// Accepts both text, which is how WriteInteger stores a number, and a REG_DWORD. Text that is no
// number gives Default.
int TRegIniFile::ReadInteger(const QString &Section, const QString &Ident, int Default) {
  int result = Default;
  if (OpenSection(Section, false)) {
    std::uint32_t t;
    QByteArray d;
    if (FRegistry.ReadRaw(Ident, t, d)) {
      if (t == REG_SZ || t == REG_EXPAND_SZ)
        result = StrToIntDef(RegistryTextOfStore(d), Default);
      else if (t == REG_DWORD && d.size() == 4)
        result = qFromLittleEndian<qint32>(d.constData());
    }
  }
  Restore();
  return result;
}

void TRegIniFile::WriteInteger(const QString &Section, const QString &Ident, int Value) {
  WriteString(Section, Ident, IntToStr(Value));
}

bool TRegIniFile::ReadBool(const QString &Section, const QString &Ident, bool Default) {
  // Any number but 0 counts as true.
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const QString &Section, const QString &Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TRegIniFile::ReadSection(const QString &Section, TStrings *Strings) {
  QStringList names;
  if (OpenSection(Section, false))
    names = FRegistry.ValueNames();
  Restore();
  Strings->SetStrings(names);
}

void TRegIniFile::ReadSections(TStrings *Strings) {
  QStringList names;
  // Without an open base key, KeyNames would not list sections but the keys of whatever is open,
  // or of the root.
  if (FBaseOpen)
    names = FRegistry.KeyNames();
  Strings->SetStrings(names);
}

void TRegIniFile::ReadSectionValues(const QString &Section, TStrings *Strings) {
  QStringList lines;
  if (OpenSection(Section, false)) {
    for (const QString &name : FRegistry.ValueNames()) {
      std::uint32_t t;
      QByteArray d;
      if (!FRegistry.ReadRaw(name, t, d))
        continue;
      QString text;
      if (t == REG_SZ || t == REG_EXPAND_SZ)
        text = RegistryTextOfStore(d);
      else if (t == REG_DWORD && d.size() == 4)
        text = IntToStr(qFromLittleEndian<qint32>(d.constData()));
      // A value of a type not handled above still gets its line, with nothing after the equals
      // sign.
      lines << name + QLatin1Char('=') + text;
    }
  }
  Restore();
  Strings->SetStrings(lines);
}

void TRegIniFile::EraseSection(const QString &Section) {
  if (!(FRegistry.Access() & KEY_SET_VALUE))
    return;
  FRegistry.DeleteKey(QLatin1Char('\\') + FFileName + QLatin1Char('\\') + Section);
  // Deleting does not change which key is open, so the base is looked up again.
  Restore();
}

void TRegIniFile::DeleteKey(const QString &Section, const QString &Ident) {
  if (OpenSection(Section, false))
    FRegistry.DeleteValue(Ident);
  Restore();
}

bool TRegIniFile::SectionExists(const QString &Section) {
  // Looks the path up without opening it, so there is nothing to restore.
  return FRegistry.KeyExists(QLatin1Char('\\') + FFileName + QLatin1Char('\\') + Section);
}

bool TRegIniFile::ValueExists(const QString &Section, const QString &Ident) {
  bool result = false;
  if (OpenSection(Section, false))
    result = FRegistry.ValueExists(Ident);
  Restore();
  return result;
}
