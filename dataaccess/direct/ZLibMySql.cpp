/*
 * Offers one set of functions over two kinds of MySQL session, those of the C client library and
 * those of an HTTP tunnel. A wrapper looks its handle up in a registry of tunnel blocks: a
 * registered handle goes to the tunnel object in its block, another one goes through the function
 * pointers in gLib, which are bound by name when first needed. MySqlInit makes a session handle
 * and MySqlClose ends it. Calls that run statements or collect results also consult a table of
 * loans, so that a session lent to one thread turns the other threads away with a busy code.
 */
#include "dataaccess/direct/ZLibMySql.h"

#include "dataaccess/direct/ZLibHttp.h"

#include "platform/rtl/SysUtils.h"

#include <QAtomicInt>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QThread>
#include <QWaitCondition>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <link.h>
#include <sys/socket.h>

// Both destructors are defined here and not inline, which gives each abstract class a single home
// for its virtual table.
TZMyTunnelResult::~TZMyTunnelResult() = default;
TZMyTunnelConnection::~TZMyTunnelConnection() = default;

namespace {

// ---- tunnel handles -------------------------------------------------------------

constexpr uint32_t TunnelConnectionMagic = 123456789;
// The two marks tell a connection block from a result block once the registry has shown that the
// pointer is a block at all.
constexpr uint32_t TunnelResultMagic = 123456790;

// What a tunnel handle points to, cast to PMYSQL or PMYSQL_RES for the callers. The block owns its
// object: a connection block fills only Connection and a result block only Result, and the other
// pointer stays null.
struct TunnelBlock {
  uint8_t Zero[16] = {};
  uint32_t Magic = 0;
  TZMyTunnelConnection *Connection = nullptr;
  TZMyTunnelResult *Result = nullptr;
  // Column that the next MySqlFetchField asks for. It is kept here because TZMyTunnelResult takes
  // an explicit index and offers no cursor.
  unsigned FieldCursor = 0;
};

QMutex gTunnelLock;
// Addresses of the live blocks. The set and gTunnelCount change together under gTunnelLock.
QSet<const void *> gTunnelBlocks;
QAtomicInt gTunnelCount; // lets library sessions skip the registry entirely
TZMyTunnelFactory gTunnelFactory;

// The address is compared with the registered ones before it is cast, and nothing is read through
// it, so a library handle can be asked about too. The lock covers the lookup alone: a caller must
// see to it that the block is not freed while it uses the answer.
TunnelBlock *blockOf(const void *handle) {
  if (!handle || gTunnelCount.loadRelaxed() == 0)
    return nullptr;
  QMutexLocker lock(&gTunnelLock);
  if (!gTunnelBlocks.contains(handle))
    return nullptr;
  return static_cast<TunnelBlock *>(const_cast<void *>(handle));
}

// The caller fills in Connection or Result after the block is registered, which works because
// nobody else has the address until the handle is returned.
TunnelBlock *newBlock(uint32_t magic) {
  auto *block = new TunnelBlock;
  block->Magic = magic;
  QMutexLocker lock(&gTunnelLock);
  gTunnelBlocks.insert(block);
  gTunnelCount.fetchAndAddRelaxed(1);
  return block;
}

// The block leaves the registry before its memory is released. In the other order a new block
// could get the same address, be registered, and then be struck out by the removal of the old one.
void freeBlock(TunnelBlock *block) {
  {
    QMutexLocker lock(&gTunnelLock);
    gTunnelBlocks.remove(block);
    gTunnelCount.fetchAndAddRelaxed(-1);
  }
  // These run outside the lock, since gTunnelLock is not recursive and a tunnel destructor that
  // looked up a handle would block on it. One of the two pointers is null, and deleting null does
  // nothing.
  delete block->Connection;
  delete block->Result;
  delete block;
}

// ---- the bound library ------------------------------------------------------------

// Every entry point looked up at binding, in binding order. Only those with a
// typed pointer below are ever called.
const char *const kEntryPoints[] = {"mysql_debug",
                                    "mysql_dump_debug_info",
                                    "mysql_init",
                                    "mysql_connect",
                                    "mysql_real_connect",
                                    "mysql_close",
                                    "mysql_select_db",
                                    "mysql_create_db",
                                    "mysql_drop_db",
                                    "mysql_query",
                                    "mysql_real_query",
                                    "mysql_shutdown",
                                    "mysql_refresh",
                                    "mysql_kill",
                                    "mysql_ping",
                                    "mysql_stat",
                                    "mysql_options",
                                    "mysql_escape_string",
                                    "mysql_get_server_info",
                                    "mysql_get_client_info",
                                    "mysql_get_host_info",
                                    "mysql_get_proto_info",
                                    "mysql_list_fields",
                                    "mysql_list_processes",
                                    "mysql_list_dbs",
                                    "mysql_list_tables",
                                    "mysql_data_seek",
                                    "mysql_row_seek",
                                    "mysql_field_seek",
                                    "mysql_fetch_row",
                                    "mysql_fetch_lengths",
                                    "mysql_fetch_field",
                                    "mysql_fetch_field_direct",
                                    "mysql_use_result",
                                    "mysql_store_result",
                                    "mysql_next_result",
                                    "mysql_free_result",
                                    "mysql_thread_id",
                                    "mysql_affected_rows",
                                    "mysql_errno",
                                    "mysql_sqlstate",
                                    "mysql_info",
                                    "mysql_warning_count",
                                    "mysql_ssl_set",
                                    "mysql_get_ssl_cipher",
                                    "mysql_error",
                                    "mysql_num_fields",
                                    "mysql_num_rows",
                                    "GetLibraryVersion",
                                    "mysql_stmt_affected_rows",
                                    "mysql_stmt_attr_set",
                                    "mysql_stmt_close",
                                    "mysql_stmt_execute",
                                    "mysql_stmt_free_result",
                                    "mysql_stmt_init",
                                    "mysql_stmt_prepare",
                                    "mysql_get_client_version",
                                    "mysql_set_local_infile_handler"};

// A default-constructed Library means that nothing is bound; UnloadMySqlClientLibrary assigns one
// to clear module, path and pointers in one step. A pointer is also null when the module lacks the
// symbol, which is why some wrappers test theirs before the call.
struct Library {
  void *Module = nullptr;
  bool LoadedByUs = false;
  QString Path;
  QHash<QByteArray, void *> Symbols;

  MYSQL *(*init)(MYSQL *) = nullptr;
  void (*close)(MYSQL *) = nullptr;
  int (*options)(MYSQL *, enum mysql_option, const void *) = nullptr;
  MYSQL *(*real_connect)(MYSQL *, const char *, const char *, const char *, const char *, unsigned,
                         const char *, unsigned long) = nullptr;
  int (*query)(MYSQL *, const char *) = nullptr;
  int (*real_query)(MYSQL *, const char *, unsigned long) = nullptr;
  MYSQL_RES *(*store_result)(MYSQL *) = nullptr;
  MYSQL_RES *(*use_result)(MYSQL *) = nullptr;
  int (*next_result)(MYSQL *) = nullptr;
  void (*free_result)(MYSQL_RES *) = nullptr;
  MYSQL_ROW (*fetch_row)(MYSQL_RES *) = nullptr;
  unsigned long *(*fetch_lengths)(MYSQL_RES *) = nullptr;
  unsigned (*field_seek)(MYSQL_RES *, unsigned) = nullptr;
  MYSQL_FIELD *(*fetch_field)(MYSQL_RES *) = nullptr;
  void (*data_seek)(MYSQL_RES *, unsigned long long) = nullptr;
  unsigned (*num_fields)(MYSQL_RES *) = nullptr;
  unsigned long long (*num_rows)(MYSQL_RES *) = nullptr;
  unsigned long long (*affected_rows)(MYSQL *) = nullptr;
  // The trailing underscore is needed because errno is a macro of <cerrno>.
  unsigned (*errno_)(MYSQL *) = nullptr;
  const char *(*error)(MYSQL *) = nullptr;
  const char *(*sqlstate)(MYSQL *) = nullptr;
  unsigned long (*thread_id)(MYSQL *) = nullptr;
  unsigned (*warning_count)(MYSQL *) = nullptr;
  int (*ping)(MYSQL *) = nullptr;
  const char *(*get_server_info)(MYSQL *) = nullptr;
  const char *(*get_host_info)(MYSQL *) = nullptr;
  const char *(*get_client_info)() = nullptr;
  unsigned (*get_proto_info)(MYSQL *) = nullptr;
  int (*ssl_set)(MYSQL *, const char *, const char *, const char *, const char *,
                 const char *) = nullptr;
  const char *(*get_ssl_cipher)(MYSQL *) = nullptr;
  const char *(*stat)(MYSQL *) = nullptr;
  int (*kill)(MYSQL *, unsigned long) = nullptr;
  int (*shutdown)(MYSQL *, int) = nullptr;
  unsigned long (*get_client_version)() = nullptr;
  void (*set_local_infile_handler)(MYSQL *, int (*)(void **, const char *, void *),
                                   int (*)(void *, char *, unsigned), void (*)(void *),
                                   int (*)(void *, char *, unsigned), void *) = nullptr;
};

Library gLib;
// Recursive because ensureLoaded holds it while it calls LoadMySqlClientLibrary and
// CheckMySqlLibraryVersion, which lock it again, and the check may go on to
// UnloadMySqlClientLibrary, which does so once more.
QRecursiveMutex gLibLock;

// ---- LOAD DATA LOCAL of one chosen file ---------------------------------------------

// The one file each handle may send; the server names the file it wants,
// and any other name is refused.
QMutex gLocalInfileLock;
// Keyed by the library handle, which the callbacks get back as their user data.
// MySqlServeLocalInfile sets an entry and MySqlClose removes it.
QHash<const void *, QByteArray> gLocalInfileFiles;

// State of one transfer: localInfileInit creates it, the library hands it to the other callbacks,
// and localInfileEnd frees it. Error and ErrorCode wait here until localInfileError is asked for
// them.
struct LocalInfileState {
  FILE *File = nullptr;
  QByteArray Error;
  unsigned ErrorCode = 0;
};

// Zero lets the library go on to read the file; any other answer makes it ask localInfileError for
// the reason.
int localInfileInit(void **ptr, const char *fileName, void *userData) {
  // Stored in *ptr before the first check, so that the error and end callbacks have the state even
  // when the start fails.
  auto *state = new LocalInfileState;
  *ptr = state;
  QByteArray allowed;
  {
    // The name is copied under the lock, so the slow work of opening the file is done without
    // holding it.
    QMutexLocker lock(&gLocalInfileLock);
    allowed = gLocalInfileFiles.value(userData);
  }
  const QByteArray asked(fileName ? fileName : "");
  // Names are compared byte for byte and no path is resolved: when "data.csv" was chosen, a
  // request for "./data.csv" is refused. A handle without an entry yields an empty name and is
  // refused as well.
  if (allowed.isEmpty() || asked != allowed) {
    state->Error = "The server asked for the client file '" + asked +
                   "', which is not the file chosen for this load";
    state->ErrorCode = 2068; // CR_LOAD_DATA_LOCAL_INFILE_REJECTED
    return 1;
  }
  state->File = fopen(allowed.constData(), "rb");
  if (!state->File) {
    state->Error = "Could not open the file '" + allowed + "': " + QByteArray(strerror(errno));
    state->ErrorCode = 29; // EE_FILENOTFOUND
    return 1;
  }
  return 0;
}

// Answers the number of bytes put into the buffer, 0 at the end of the file and -1 on failure.
int localInfileRead(void *ptr, char *buffer, unsigned length) {
  auto *state = static_cast<LocalInfileState *>(ptr);
  if (!state || !state->File)
    return -1;
  const size_t read = fread(buffer, 1, length, state->File);
  // fread gives 0 both at the end of the file and on an error, and only ferror tells them apart.
  // When some bytes arrived before an error, they are still delivered.
  if (read == 0 && ferror(state->File)) {
    state->Error = "Could not read the file: " + QByteArray(strerror(errno));
    state->ErrorCode = 2;
    return -1;
  }
  return int(read);
}

void localInfileEnd(void *ptr) {
  auto *state = static_cast<LocalInfileState *>(ptr);
  if (!state)
    return;
  // File is null when localInfileInit refused the name or could not open it; the state must be
  // freed all the same.
  if (state->File)
    fclose(state->File);
  delete state;
}

int localInfileError(void *ptr, char *message, unsigned length) {
  auto *state = static_cast<LocalInfileState *>(ptr);
  if (!state || length == 0)
    return 0;
  // One byte is kept for the closing zero: with a length of 512, at most 511 bytes of text are
  // copied. The test above keeps a length of 0 from turning into -1 here.
  const QByteArray text = state->Error.left(int(length) - 1);
  memcpy(message, text.constData(), size_t(text.size()));
  message[text.size()] = 0;
  return int(state->ErrorCode);
}
QString gLibraryName; // empty: the default names

// Reads the table filled from kEntryPoints and does not ask the module itself, so a name missing
// from that list gives a null pointer even if the module exports it. A new typed pointer needs
// both a list entry and a bind line.
template <typename T> void bind(T &target, const char *name) {
  target = reinterpret_cast<T>(gLib.Symbols.value(name));
}

void bindAll() {
  // A symbol that the module lacks is stored as null and raises no error here;
  // CheckMySqlLibraryVersion decides which ones are indispensable.
  gLib.Symbols.clear();
  for (const char *name : kEntryPoints)
    gLib.Symbols.insert(name, dlsym(gLib.Module, name));
  bind(gLib.init, "mysql_init");
  bind(gLib.close, "mysql_close");
  bind(gLib.options, "mysql_options");
  bind(gLib.real_connect, "mysql_real_connect");
  bind(gLib.query, "mysql_query");
  bind(gLib.real_query, "mysql_real_query");
  bind(gLib.store_result, "mysql_store_result");
  bind(gLib.use_result, "mysql_use_result");
  bind(gLib.next_result, "mysql_next_result");
  bind(gLib.free_result, "mysql_free_result");
  bind(gLib.fetch_row, "mysql_fetch_row");
  bind(gLib.fetch_lengths, "mysql_fetch_lengths");
  bind(gLib.field_seek, "mysql_field_seek");
  bind(gLib.fetch_field, "mysql_fetch_field");
  bind(gLib.data_seek, "mysql_data_seek");
  bind(gLib.num_fields, "mysql_num_fields");
  bind(gLib.num_rows, "mysql_num_rows");
  bind(gLib.affected_rows, "mysql_affected_rows");
  bind(gLib.errno_, "mysql_errno");
  bind(gLib.error, "mysql_error");
  bind(gLib.sqlstate, "mysql_sqlstate");
  bind(gLib.thread_id, "mysql_thread_id");
  bind(gLib.warning_count, "mysql_warning_count");
  bind(gLib.ping, "mysql_ping");
  bind(gLib.get_server_info, "mysql_get_server_info");
  bind(gLib.get_host_info, "mysql_get_host_info");
  bind(gLib.get_client_info, "mysql_get_client_info");
  bind(gLib.get_proto_info, "mysql_get_proto_info");
  bind(gLib.ssl_set, "mysql_ssl_set");
  bind(gLib.get_ssl_cipher, "mysql_get_ssl_cipher");
  bind(gLib.stat, "mysql_stat");
  bind(gLib.kill, "mysql_kill");
  bind(gLib.shutdown, "mysql_shutdown");
  bind(gLib.get_client_version, "mysql_get_client_version");
  bind(gLib.set_local_infile_handler, "mysql_set_local_infile_handler");
}

// Asks the dynamic loader which file is behind the module. An empty answer makes
// LoadMySqlClientLibrary keep the name it had tried.
QString modulePath(void *module) {
  struct link_map *map = nullptr;
  if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
    return QString::fromLocal8Bit(map->l_name);
  return QString();
}

// Test, load and check happen under one lock, so two threads that start together bind the library
// once. If loading or checking throws, nothing stays bound and the next call tries again.
void ensureLoaded() {
  QMutexLocker lock(&gLibLock);
  if (gLib.Module)
    return;
  LoadMySqlClientLibrary();
  CheckMySqlLibraryVersion();
}

// The wrappers expect the library to be bound; a call on a library handle
// without a bound library (a handle from elsewhere) fails as "not loaded".
const Library &lib() {
  if (!gLib.Module)
    ensureLoaded();
  return gLib;
}

// Makes a copy, so the text outlives the library's own buffer, which a later call on the handle
// may overwrite. Null becomes an empty array.
QByteArray text(const char *p) {
  return p ? QByteArray(p) : QByteArray();
}

} // namespace

void SetMySqlTunnelFactory(TZMyTunnelFactory Factory) {
  gTunnelFactory = std::move(Factory);
}

// Gives nullptr for a tunnel's result handle too, because its mark differs. IsTunnelHandle is the
// test that accepts both kinds.
TZMyTunnelConnection *HttpConnectionOf(const void *Handle) {
  TunnelBlock *b = blockOf(Handle);
  return b && b->Magic == TunnelConnectionMagic ? b->Connection : nullptr;
}

TZMyTunnelResult *HttpResultOf(const void *Handle) {
  TunnelBlock *b = blockOf(Handle);
  return b && b->Magic == TunnelResultMagic ? b->Result : nullptr;
}

bool IsTunnelHandle(const void *Handle) {
  return blockOf(Handle) != nullptr;
}

// ---- binding --------------------------------------------------------------------

QStringList MySqlClientLibraryNames() {
  if (!gLibraryName.isEmpty())
    return {gLibraryName};
  return {QStringLiteral("libmariadb.so.3"), QStringLiteral("libmysqlclient.so.21"),
          QStringLiteral("libmysqlclient.so.20"), QStringLiteral("libmysqlclient.so.18")};
}

// Takes effect at the next load; a library that is already bound stays until
// UnloadMySqlClientLibrary.
void SetMySqlClientLibraryName(const QString &Name) {
  QMutexLocker lock(&gLibLock);
  gLibraryName = Name;
}

// The first name that loads is bound and the rest are not tried; its version is judged separately
// by CheckMySqlLibraryVersion. Throws with the list of names when none loads.
void LoadMySqlClientLibrary() {
  QMutexLocker lock(&gLibLock);
  if (gLib.Module)
    return;
  const QStringList names = MySqlClientLibraryNames();
  for (const QString &name : names) {
    const QByteArray file = name.toLocal8Bit();
    // A module that is already in the process is taken as it is.
    void *module = dlopen(file.constData(), RTLD_NOW | RTLD_NOLOAD);
    bool ours = false;
    if (!module) {
      // RTLD_NOW makes a module with unresolved symbols fail here, while the next name can still
      // be tried. RTLD_LOCAL keeps its symbols from satisfying references of modules loaded later.
      module = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
      ours = module != nullptr;
    }
    if (module) {
      gLib.Module = module;
      gLib.LoadedByUs = ours;
      gLib.Path = modulePath(module);
      if (gLib.Path.isEmpty())
        gLib.Path = name;
      bindAll();
      return;
    }
  }
  throw Exception(
      QStringLiteral("Cannot load dynamic library %1").arg(names.join(QStringLiteral(", "))));
}

// Pointers copied out of gLib, such as those in TMySqlRowReaders, must not be used after this.
void UnloadMySqlClientLibrary() {
  QMutexLocker lock(&gLibLock);
  if (!gLib.Module)
    return;
  // Our reference is always released; a module that was in the process
  // before stays there, because its other references remain.
  dlclose(gLib.Module);
  gLib = Library();
}

// The number is major * 10000 + minor * 100 + patch, so 50744 is 5.7.44. For example 30308 and
// 80036 are accepted, while 50651 and 100100 are not.
bool IsAcceptedMySqlClientVersion(unsigned long Version) {
  return (Version >= 30000 && Version < 40000) || (Version >= 50700 && Version < 100000);
}

void CheckMySqlLibraryVersion() {
  QMutexLocker lock(&gLibLock);
  if (!gLib.Module)
    return;
  // A module without the version function counts as version 0, which is outside both accepted
  // ranges.
  const unsigned long version = gLib.get_client_version ? gLib.get_client_version() : 0;
  const bool complete = gLib.init && gLib.real_connect && gLib.real_query && gLib.close;
  if (!IsAcceptedMySqlClientVersion(version) || !complete) {
    // Copied first, because unloading resets gLib and the path with it.
    const QString path = gLib.Path;
    UnloadMySqlClientLibrary();
    throw Exception(
        QStringLiteral("Wrong MySql library '%1'. Please update the application").arg(path));
  }
}

bool MySqlClientLibraryLoaded() {
  return gLib.Module != nullptr;
}

QString MySqlClientLibraryPath() {
  return gLib.Path;
}

unsigned long MySqlGetClientVersion() {
  const Library &l = lib();
  return l.get_client_version ? l.get_client_version() : 0;
}

// ---- sessions lent to one thread ------------------------------------------------

namespace {

QMutex gLoanLock;
QWaitCondition gLoanEnded;
// The borrowing thread of each lent session, guarded by gLoanLock.
QHash<PMYSQL, const QThread *> gLoans;
// The size of gLoans, readable without the lock, so that while nothing is lent a call pays for one
// atomic load only.
QAtomicInt gLoanCount;
// The lent handle a call of this thread was last refused on: its error
// calls report the refusal until the thread's next call on it goes through.
thread_local PMYSQL tRefused = nullptr;

// How long a close waits for a loan to end before it leaves the session
// open to its borrower (a leak, never a session closed under a statement).
constexpr unsigned long CloseWaitMs = 15000;

// The borrower itself gets false, so its own calls go through while those of other threads are
// held off.
bool lentElsewhere(PMYSQL Handle) {
  if (!Handle || gLoanCount.loadAcquire() == 0)
    return false;
  QMutexLocker lock(&gLoanLock);
  const auto it = gLoans.constFind(Handle);
  return it != gLoans.constEnd() && it.value() != QThread::currentThread();
}

// False (and the refusal noted for the error calls) when the session is
// another thread's now.
bool mayTalk(PMYSQL Handle) {
  if (lentElsewhere(Handle)) {
    // There is one note per thread, so a refusal on a second session replaces the note about the
    // first.
    tRefused = Handle;
    return false;
  }
  // A call that goes through clears the note about its own handle only; one about another session
  // stays.
  if (tRefused == Handle)
    tRefused = nullptr;
  return true;
}

// tRefused is null when nothing was refused, so without the first test a null handle would count
// as refused.
bool refused(PMYSQL Handle) {
  return Handle && tRefused == Handle;
}

} // namespace

QByteArray MySqlSessionBusyText() {
  return QByteArrayLiteral("The connection is busy: a statement of another window is running on "
                           "it. Try again when it has ended or cancel it.");
}

bool MySqlSessionLentElsewhere(PMYSQL Handle) {
  return lentElsewhere(Handle);
}

// A null handle makes an empty loan. The table holds one borrower per handle, so lending a session
// again replaces the borrower and does not nest.
TMySqlSessionLoan::TMySqlSessionLoan(PMYSQL Handle, const QThread *Thread) : FHandle(Handle) {
  if (!FHandle)
    return;
  QMutexLocker lock(&gLoanLock);
  gLoans.insert(FHandle, Thread);
  gLoanCount.storeRelease(int(gLoans.size()));
}

void TMySqlSessionLoan::End() {
  if (!FHandle)
    return;
  QMutexLocker lock(&gLoanLock);
  gLoans.remove(FHandle);
  gLoanCount.storeRelease(int(gLoans.size()));
  // Clearing the handle turns a second End, such as the destructor's after an explicit one, into a
  // no-op.
  FHandle = nullptr;
  // All waiters are woken because closes of different sessions share this one condition; each then
  // looks at its own handle again.
  gLoanEnded.wakeAll();
}

// ---- wrappers -------------------------------------------------------------------

PMYSQL MySqlInit(const QString &Http) {
  if (!Http.isEmpty()) {
    // The factory is installed on the first tunnel session; the second test catches an
    // installation that left none in place.
    if (!gTunnelFactory)
      InstallMySqlHttpTunnel();
    if (!gTunnelFactory)
      throw Exception(QStringLiteral("The HTTP tunnel is not available"));
    TZMyTunnelConnection *connection = gTunnelFactory(Http);
    if (!connection)
      throw Exception(QStringLiteral("The HTTP tunnel is not available"));
    // From here the block owns the connection, and MySqlClose releases both through freeBlock.
    TunnelBlock *block = newBlock(TunnelConnectionMagic);
    block->Connection = connection;
    return reinterpret_cast<PMYSQL>(block);
  }
  ensureLoaded();
  return gLib.init(nullptr);
}

void MySqlClose(PMYSQL Handle) {
  if (!Handle)
    return;
  if (gLoanCount.loadAcquire() != 0) {
    QMutexLocker lock(&gLoanLock);
    const QThread *self = QThread::currentThread();
    auto lent = [&] {
      const auto it = gLoans.constFind(Handle);
      // A loan to the closing thread itself does not count, since waiting for it could only run
      // out the deadline.
      return it != gLoans.constEnd() && it.value() != self;
    };
    QDeadlineTimer deadline(CloseWaitMs);
    // The wait releases gLoanLock so that End can take it. It is repeated because a wake may
    // concern another session, and the single deadline limits the total to 15000 ms however many
    // wakes there are.
    while (lent() && gLoanEnded.wait(&gLoanLock, deadline))
      ;
    if (lent())
      return;
  }
  // A later session may get the same address, and would otherwise start in this thread with the
  // refusal of the old one.
  if (tRefused == Handle)
    tRefused = nullptr;
  if (TunnelBlock *b = blockOf(Handle)) {
    freeBlock(b);
    return;
  }
  {
    // The entry goes before the library frees the handle; afterwards a new session could already
    // have that address and lose its own entry, or inherit this one.
    QMutexLocker lock(&gLocalInfileLock);
    gLocalInfileFiles.remove(Handle);
  }
  lib().close(Handle);
}

bool MySqlServeLocalInfile(PMYSQL Handle, const QByteArray &FileName) {
  if (!Handle || IsTunnelHandle(Handle) || FileName.isEmpty())
    return false;
  const Library &l = lib();
  if (!l.set_local_infile_handler)
    return false;
  {
    // The name is recorded before the callbacks are installed, so they find it from the start. A
    // second call on the handle replaces the file.
    QMutexLocker lock(&gLocalInfileLock);
    gLocalInfileFiles.insert(Handle, FileName);
  }
  // The handle is passed twice: first as the session, last as the user data by which
  // localInfileInit finds the permitted name.
  l.set_local_infile_handler(Handle, localInfileInit, localInfileRead, localInfileEnd,
                             localInfileError, Handle);
  return true;
}

int MySqlOptions(PMYSQL Handle, int Option, const void *Arg) {
  // Only the character set and the connect timeout are handed to a tunnel. Option also decides how
  // Arg is read, as a C string for the one and as a pointer to unsigned for the other.
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle)) {
    if (Option == MYSQL_SET_CHARSET_NAME_ && Arg)
      c->SetClientCharsetName(QByteArray(static_cast<const char *>(Arg)));
    if (Option == MYSQL_OPT_CONNECT_TIMEOUT_ && Arg)
      c->SetConnectTimeout(*static_cast<const unsigned *>(Arg));
    return 1;
  }
  return lib().options(Handle, static_cast<enum mysql_option>(Option), Arg);
}

PMYSQL MySqlRealConnect(PMYSQL Handle, const char *Host, const char *User, const char *Passwd,
                        const char *Db, unsigned Port, const char *UnixSocket,
                        unsigned long ClientFlag) {
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle)) {
    // A tunnel takes one text for port or socket, and a socket name wins. Port 3306 without a
    // socket becomes "3306", and port 0 becomes an empty text, which leaves the choice to the
    // tunnel.
    QByteArray port = UnixSocket && *UnixSocket ? QByteArray(UnixSocket) : QByteArray::number(Port);
    if (port == "0")
      port.clear();
    return c->Connect(text(Host), port, text(User), text(Passwd), text(Db)) ? Handle : nullptr;
  }
  return lib().real_connect(Handle, Host, User, Passwd, Db, Port, UnixSocket, ClientFlag);
}

int MySqlQuery(PMYSQL Handle, const char *Sql) {
  if (!mayTalk(Handle))
    return MySqlSessionBusyCode;
  // A failure is reported as a nonzero number only; the tunnel's own code and text come from
  // MySqlErrno and MySqlError.
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle))
    return c->Execute(text(Sql)) ? 0 : 2000;
  return lib().query(Handle, Sql);
}

int MySqlRealQuery(PMYSQL Handle, const char *Sql, unsigned long Length) {
  if (!mayTalk(Handle))
    return MySqlSessionBusyCode;
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle))
    return c->Execute(text(Sql)) ? 0 : 2000;
  return lib().real_query(Handle, Sql, Length);
}

PMYSQL_RES MySqlStoreResult(PMYSQL Handle) {
  if (!mayTalk(Handle))
    return nullptr;
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle)) {
    // A reply this short carries no rows. The null answer is also what the library gives for a
    // statement without a result set.
    if (c->ReplyItemCount() <= 2)
      return nullptr;
    TZMyTunnelResult *result = c->CreateResult();
    if (!result)
      return nullptr;
    // The result gets a handle of its own, which MySqlFreeResult must release; closing the session
    // does not free this block.
    TunnelBlock *block = newBlock(TunnelResultMagic);
    block->Result = result;
    return reinterpret_cast<PMYSQL_RES>(block);
  }
  return lib().store_result(Handle);
}

PMYSQL_RES MySqlUseResult(PMYSQL Handle) {
  if (!mayTalk(Handle))
    return nullptr;
  // A tunnel result is built from the reply already received, so there is no row-by-row mode and
  // both calls do the same.
  if (HttpConnectionOf(Handle))
    return MySqlStoreResult(Handle);
  return lib().use_result(Handle);
}

int MySqlNextResult(PMYSQL Handle) {
  if (!mayTalk(Handle))
    return MySqlSessionBusyCode;
  if (HttpConnectionOf(Handle))
    return -1;
  const Library &l = lib();
  // -1 means that there are no more results, so a loop over them also ends for a tunnel or for a
  // library without this function.
  return l.next_result ? l.next_result(Handle) : -1;
}

void MySqlFreeResult(PMYSQL_RES Result) {
  if (!Result)
    return;
  if (HttpResultOf(Result)) {
    freeBlock(blockOf(Result));
    return;
  }
  lib().free_result(Result);
}

MYSQL_ROW MySqlFetchRow(PMYSQL_RES Result) {
  if (TZMyTunnelResult *r = HttpResultOf(Result))
    return r->Fetch();
  return lib().fetch_row(Result);
}

unsigned long *MySqlFetchLengths(PMYSQL_RES Result) {
  if (TZMyTunnelResult *r = HttpResultOf(Result))
    return r->Lengths();
  return lib().fetch_lengths(Result);
}

bool MySqlLibraryRowReaders(PMYSQL_RES Result, TMySqlRowReaders &Readers) {
  if (!Result || IsTunnelHandle(Result))
    return false;
  const Library &l = lib();
  Readers.FetchRow = l.fetch_row;
  Readers.FetchLengths = l.fetch_lengths;
  return Readers.FetchRow && Readers.FetchLengths;
}

unsigned MySqlFieldSeek(PMYSQL_RES Result, unsigned Offset) {
  if (HttpResultOf(Result)) {
    blockOf(Result)->FieldCursor = Offset;
    return Offset;
  }
  return lib().field_seek(Result, Offset);
}

PMYSQL_FIELD MySqlFetchField(PMYSQL_RES Result) {
  if (TZMyTunnelResult *r = HttpResultOf(Result)) {
    TunnelBlock *b = blockOf(Result);
    // With two columns, three calls ask for index 0, 1 and 2, and the third gets nullptr. The
    // cursor moves on even then, so MySqlFieldSeek has to set it back before the columns are read
    // again.
    return r->Field(b->FieldCursor++);
  }
  return lib().fetch_field(Result);
}

void MySqlDataSeek(PMYSQL_RES Result, uint64_t Offset) {
  if (TZMyTunnelResult *r = HttpResultOf(Result)) {
    r->Seek(Offset & 0xFFFFFFFFu);
    return;
  }
  lib().data_seek(Result, Offset);
}

unsigned MySqlNumFields(PMYSQL_RES Result) {
  if (TZMyTunnelResult *r = HttpResultOf(Result))
    return r->FieldCount();
  return lib().num_fields(Result);
}

uint64_t MySqlNumRows(PMYSQL_RES Result) {
  if (TZMyTunnelResult *r = HttpResultOf(Result))
    return r->RowCount();
  return lib().num_rows(Result);
}

uint64_t MySqlAffectedRows(PMYSQL Handle) {
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle)) {
    bool ok = false;
    // The count arrives as text: " 3 " gives 3, while an empty or non-numeric item gives 0.
    const qulonglong n = c->ReplyItem(1).trimmed().toULongLong(&ok);
    return ok ? n : 0;
  }
  return lib().affected_rows(Handle);
}

int MySqlErrno(PMYSQL Handle) {
  // The refused call never reached the session, so any error stored there would belong to the
  // borrower's statement and must not be reported as this thread's.
  if (refused(Handle))
    return MySqlSessionBusyCode;
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle))
    return c->LastErrorCode();
  const Library &l = lib();
  return l.errno_ ? static_cast<int>(l.errno_(Handle)) : -1;
}

QByteArray MySqlError(PMYSQL Handle) {
  if (refused(Handle))
    return MySqlSessionBusyText();
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle))
    return c->LastError();
  return text(lib().error(Handle));
}

QByteArray MySqlSqlState(PMYSQL Handle) {
  // HY000 is the SQLSTATE for a general error, matching the busy code of MySqlErrno.
  if (refused(Handle))
    return QByteArrayLiteral("HY000");
  if (HttpConnectionOf(Handle))
    return QByteArray();
  const Library &l = lib();
  return l.sqlstate ? text(l.sqlstate(Handle)) : QByteArray();
}

unsigned long MySqlThreadId(PMYSQL Handle) {
  if (IsTunnelHandle(Handle))
    return 0;
  return lib().thread_id(Handle);
}

unsigned MySqlWarningCount(PMYSQL Handle) {
  if (IsTunnelHandle(Handle))
    return 0;
  return lib().warning_count(Handle);
}

// Uses lentElsewhere and not mayTalk, so a ping neither sets nor clears the thread's refusal note.
// A tunnel is reported alive without a request being sent.
int MySqlPing(PMYSQL Handle) {
  // A lent session is alive: it is running a statement.
  if (lentElsewhere(Handle))
    return 0;
  if (HttpConnectionOf(Handle))
    return 0;
  return lib().ping(Handle);
}

QByteArray MySqlGetServerInfo(PMYSQL Handle) {
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle))
    return c->ServerInfo();
  return text(lib().get_server_info(Handle));
}

QByteArray MySqlGetHostInfo(PMYSQL Handle) {
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle))
    return c->HostInfo();
  return text(lib().get_host_info(Handle));
}

QByteArray MySqlGetClientInfo(PMYSQL Handle) {
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle))
    return c->ClientInfo();
  return text(lib().get_client_info());
}

unsigned MySqlGetProtoInfo(PMYSQL Handle) {
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle))
    return c->ProtoInfo();
  return lib().get_proto_info(Handle);
}

int MySqlSslSet(PMYSQL Handle, const char *Key, const char *Cert, const char *Ca,
                const char *CaPath, const char *Cipher) {
  if (IsTunnelHandle(Handle))
    return 0;
  return lib().ssl_set(Handle, Key, Cert, Ca, CaPath, Cipher);
}

QByteArray MySqlGetSslCipher(PMYSQL Handle) {
  if (IsTunnelHandle(Handle))
    return QByteArrayLiteral("INTERNAL_ERROR");
  return text(lib().get_ssl_cipher(Handle));
}

QByteArray MySqlStat(PMYSQL Handle) {
  // The return value is text with no room for an error code, so a refusal is thrown here where
  // MySqlKill returns the busy code.
  if (!mayTalk(Handle))
    throw Exception(QString::fromLatin1(MySqlSessionBusyText()));
  if (HttpConnectionOf(Handle))
    throw Exception(QStringLiteral("mysql_stat"));
  return text(lib().stat(Handle));
}

int MySqlKill(PMYSQL Handle, unsigned long Pid) {
  if (!mayTalk(Handle))
    return MySqlSessionBusyCode;
  if (HttpConnectionOf(Handle))
    throw Exception(QStringLiteral("mysql_kill"));
  return lib().kill(Handle, Pid);
}

int MySqlShutdown(PMYSQL Handle) {
  if (!mayTalk(Handle))
    return MySqlSessionBusyCode;
  if (IsTunnelHandle(Handle))
    throw Exception(QStringLiteral("Cannot shutdown server via http proxy"));
  return lib().shutdown(Handle, 0);
}

void MySqlSetTunnelTransactions(PMYSQL Handle, bool Value) {
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle))
    c->SetSupportTransactions(Value);
}

bool MySqlCancelQuery(PMYSQL Handle) {
  // There is no loan check, so another thread can cancel while the statement runs. False tells the
  // caller that a library session has to be stopped some other way.
  if (TZMyTunnelConnection *c = HttpConnectionOf(Handle)) {
    c->CancelQuery();
    return true;
  }
  return false;
}

bool MySqlAbortSession(PMYSQL Handle) {
  if (!Handle || IsTunnelHandle(Handle))
    return false;
  const Library &l = lib();
  if (!l.Module)
    return false;
  // The session's socket is shut down, which wakes a thread that waits on
  // it; a library that does not give its socket has an abort of its own
  // that does the same (and answers nothing useful).
  using TSocket = int (*)(void *);
  // Looked up on the spot because neither this name nor the one below is in kEntryPoints. The loan
  // table is left out on purpose: the session to be aborted is typically busy in another thread.
  if (auto socket = reinterpret_cast<TSocket>(dlsym(l.Module, "mysql_get_socket"))) {
    const int fd = socket(Handle);
    // shutdown ends the traffic but keeps the descriptor open, so the handle still belongs to its
    // owner and must be closed with MySqlClose. A negative descriptor means there is no connection
    // to end.
    return fd >= 0 && ::shutdown(fd, SHUT_RDWR) == 0;
  }
  using TCancel = int (*)(void *);
  if (auto cancel = reinterpret_cast<TCancel>(dlsym(l.Module, "mariadb_cancel"))) {
    cancel(Handle);
    return true;
  }
  return false;
}
