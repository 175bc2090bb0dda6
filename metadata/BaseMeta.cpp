/*
 * Holds the base behaviour of metadata objects: process-wide hooks and clock, text helpers, the
 * log of pending edits, and the object life cycle of edit, commit, rollback and refresh. An edit
 * outside loading first saves the old state, then adds an entry to the object's TModifyList.
 * Commit turns those entries into a script, runs it through the owning database, and either
 * forgets the entries or rolls them back. Loading suppresses this recording, so values read from
 * the server don't count as edits. The log owns sub-items that were dropped but not yet committed,
 * while added ones stay with their collection.
 */
#include "metadata/BaseMeta.h"

#include "foundation/core/SecretMask.h"
#include "sqllang/SqlTextRoutines.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QThread>

#include <chrono>

// ---------------------------------------------------------------------------
// Texts and hooks

QString BrokenObjectText(const QString &reason) {
  // A translated text may still carry %s as its placeholder. It is turned into %1 first, because
  // arg() fills only numbered places and would leave %s in the message.
  return TranslateResString(QStringLiteral("SObjectIsBroken"),
                            QStringLiteral("Object is broken: %1"))
      .replace(QStringLiteral("%s"), QStringLiteral("%1"))
      .arg(reason);
}

QString DatabaseNotOpenedText(const QString &name) {
  return TranslateResString(QStringLiteral("SDatabaseNotOpened"),
                            QStringLiteral("Database '%1' is not assigned or not opened."))
      .replace(QStringLiteral("%s"), QStringLiteral("%1"))
      .arg(name);
}

IDDLBatchExecutor::~IDDLBatchExecutor() = default;
IMetaClock::~IMetaClock() = default;
IMetaCollectionLoader::~IMetaCollectionLoader() = default;
IDBSubscriber::~IDBSubscriber() = default;

namespace {
TDDLExecutionHook ddlHook;
THostLoginPromptHook hostLoginHook;
TDatabaseLoginPromptHook databaseLoginHook;
TSSHPassphraseHook sshPassphraseHook;
TMetaRepository *mainRepository = nullptr;
QObject *serverKind = nullptr;
// Shared by all threads and touched only under clockLock, unlike the hooks and pointers above,
// which have no lock.
std::shared_ptr<IMetaClock> metaClock;
QMutex clockLock;
std::function<void()> beforeOwnDDLHook;
} // namespace

void SetBeforeOwnDDLHook(std::function<void()> hook) {
  beforeOwnDDLHook = std::move(hook);
}
// Runs the hook only on the application's own thread. On a worker thread, with no application
// object, or with no hook set, the call does nothing.
void RunBeforeOwnDDLHook() {
  QCoreApplication *app = QCoreApplication::instance();
  if (beforeOwnDDLHook && app && QThread::currentThread() == app->thread())
    beforeOwnDDLHook();
}
void SetDDLExecutionHook(TDDLExecutionHook hook) {
  ddlHook = std::move(hook);
}
const TDDLExecutionHook &DDLExecutionHook() {
  return ddlHook;
}
void SetHostLoginPromptHook(THostLoginPromptHook hook) {
  hostLoginHook = std::move(hook);
}
const THostLoginPromptHook &HostLoginPromptHook() {
  return hostLoginHook;
}
void SetDatabaseLoginPromptHook(TDatabaseLoginPromptHook hook) {
  databaseLoginHook = std::move(hook);
}
const TDatabaseLoginPromptHook &DatabaseLoginPromptHook() {
  return databaseLoginHook;
}
void SetSSHPassphraseHook(TSSHPassphraseHook hook) {
  sshPassphraseHook = std::move(hook);
}
const TSSHPassphraseHook &SSHPassphraseHook() {
  return sshPassphraseHook;
}
void SetMainRepository(TMetaRepository *repository) {
  mainRepository = repository;
}
TMetaRepository *MainRepository() {
  return mainRepository;
}
void SetServerKind(QObject *kind) {
  serverKind = kind;
}
QObject *ServerKind() {
  return serverKind;
}

// Returns the clock that was in place before, so a caller can put it back later. Passing null
// brings back the steady clock used by MetaNowMs.
std::shared_ptr<IMetaClock> SetMetaClock(std::shared_ptr<IMetaClock> clock) {
  QMutexLocker lock(&clockLock);
  std::swap(metaClock, clock);
  return clock;
}

// Milliseconds for measuring age, not a time of day: the steady clock has no fixed link to the
// calendar, so only differences between two results mean something.
qint64 MetaNowMs() {
  std::shared_ptr<IMetaClock> clock;
  {
    // The lock covers just the copy. The copied pointer keeps the clock alive if another thread
    // replaces it, and NowMs runs with the lock already released.
    QMutexLocker lock(&clockLock);
    clock = metaClock;
  }
  if (clock)
    return clock->NowMs();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

TSingletonRegister &TSingletonRegister::Instance() {
  static TSingletonRegister instance;
  return instance;
}

void TSingletonRegister::Clear() {
  // Declared before the lock on purpose: locals are destroyed in reverse order, so the mutex is
  // released first and the old items are let go after it. An item whose destructor uses the
  // register therefore doesn't block on FLock.
  std::map<std::type_index, std::shared_ptr<void>> items;
  QMutexLocker lock(&FLock);
  items.swap(FItems);
}

// ---------------------------------------------------------------------------
// Text routines

QString JoinWithSeparator(const QString &text, const QString &prefix, const QString &separator) {
  // An empty text gives an empty result even when there is a prefix, so no dangling separator
  // appears: "t" with prefix "db" and "." gives "db.t", while "" gives "".
  if (text.isEmpty())
    return QString();
  if (prefix.isEmpty())
    return text;
  return prefix + separator + text;
}

// Splits at the first separator: "a.b.c" with "." gives "a" here and "b.c" from
// TextAfterSubstring. When the separator is empty or not found, both functions return the whole
// text.
QString TextBeforeSubstring(const QString &text, const QString &separator) {
  const int p = separator.isEmpty() ? -1 : int(text.indexOf(separator));
  return p < 0 ? text : text.left(p);
}

QString TextAfterSubstring(const QString &text, const QString &separator) {
  const int p = separator.isEmpty() ? -1 : int(text.indexOf(separator));
  return p < 0 ? text : text.mid(p + separator.size());
}

// Blanks are skipped only to look for a line break before them; the end moves when one is found.
// So "abc  \n \n" becomes "abc  ", and the blanks on the last line with text stay.
QString TrimTrailingLineBreaks(const QString &text) {
  int end = int(text.size());
  for (;;) {
    int e = end;
    while (e > 0 && (text[e - 1] == QLatin1Char(' ') || text[e - 1] == QLatin1Char('\t')))
      --e;
    if (e > 0 && (text[e - 1] == QLatin1Char('\n') || text[e - 1] == QLatin1Char('\r'))) {
      while (e > 0 && (text[e - 1] == QLatin1Char('\n') || text[e - 1] == QLatin1Char('\r')))
        --e;
      end = e;
      continue;
    }
    break;
  }
  return text.left(end);
}

// The start moves only past complete blank lines, so the indent of the first line with text is
// kept: "  \r\n  x" becomes "  x". Blanks with no line break after them are left alone.
QString TrimLeadingEmptyLines(const QString &text) {
  int start = 0;
  int p = 0;
  while (p < text.size()) {
    int q = p;
    while (q < text.size() && (text[q] == QLatin1Char(' ') || text[q] == QLatin1Char('\t')))
      ++q;
    if (q < text.size() && (text[q] == QLatin1Char('\r') || text[q] == QLatin1Char('\n'))) {
      // Takes \r\n as one line break, so the start lands after both characters.
      if (text[q] == QLatin1Char('\r') && q + 1 < text.size() && text[q + 1] == QLatin1Char('\n'))
        ++q;
      p = q + 1;
      start = p;
      continue;
    }
    break;
  }
  return text.mid(start);
}

QString TrimMessageText(const QString &text) {
  return TrimLeadingEmptyLines(TrimTrailingLineBreaks(text));
}

// Only the first character of oneChar is looked for, and just that one character is replaced:
// "a,b,c" with "," and " and " gives "a,b and c".
QString ReplaceLastOccurrence(const QString &text, const QString &oneChar, const QString &newText) {
  if (oneChar.isEmpty())
    return text;
  const int p = int(text.lastIndexOf(oneChar.at(0)));
  if (p < 0)
    return text;
  QString result = text;
  result.replace(p, 1, newText);
  return result;
}

// Each run of spaces and forbidden characters becomes a single space, so "a: b" gives "a b". An
// empty text stays empty.
QString MakeValidFileName(const QString &text) {
  static const QString bad = QStringLiteral("\":/\\?*[]<>|\r\n");
  QString result;
  bool lastBlank = false;
  for (const QChar c : text) {
    if (bad.contains(c) || c == QLatin1Char(' ')) {
      if (!lastBlank)
        result += QLatin1Char(' ');
      lastBlank = true;
    } else {
      result += c;
      lastBlank = false;
    }
  }
  // "." and ".." would name a folder, a leading dot a hidden file.
  int dots = 0;
  while (dots < result.size() && result[dots] == QLatin1Char('.'))
    ++dots;
  // A name made of dots alone becomes one underscore, whatever its length; otherwise each leading
  // dot is replaced by its own, so "..x" gives "__x".
  if (dots == result.size() && dots > 0)
    return QStringLiteral("_");
  if (dots > 0)
    result = QString(dots, QLatin1Char('_')) + result.mid(dots);
  return result;
}

QString MaskSecretsInSql(const QString &sql) {
  return MaskSecrets(sql);
}

// ---------------------------------------------------------------------------
// TModifyList

TModifyList::~TModifyList() {
  Clear();
}

void TModifyList::Add(const TModifyEntry &entry) {
  FItems.append(entry);
}

// The first match is the oldest entry, as Add appends. GetOldName relies on this to find the name
// held before any rename.
int TModifyList::ActionFirstIndex(TModifyAction action) const {
  for (int i = 0; i < FItems.size(); ++i)
    if (FItems[i].Action == action)
      return i;
  return -1;
}

// The list is emptied before the deletes, so code run by a sub-item's destructor finds no entry
// that points at an item being freed. Sub-items with an add entry are not deleted here, since they
// still belong to their collection.
void TModifyList::Clear() {
  const QList<TModifyEntry> items = TakeAll();
  for (const TModifyEntry &e : items)
    if (e.Action == macDropSubItem)
      delete e.SubItem; // detached from its collection: nobody else owns it
}

// Empties the list without freeing anything. Ownership of the dropped sub-items passes to the
// caller, who must put them back or delete them.
QList<TModifyEntry> TModifyList::TakeAll() {
  QList<TModifyEntry> result;
  result.swap(FItems);
  return result;
}

// Takes out add entries only. A drop entry owns its sub-item, and removing it here would leak that
// item.
void TModifyList::RemoveSubItemEntries(const TMetaNamedItem *item) {
  FItems.removeIf(
      [item](const TModifyEntry &e) { return e.Action == macAddSubItem && e.SubItem == item; });
}

// ---------------------------------------------------------------------------
// TMetaNamedItem

TMetaNamedItem::TMetaNamedItem(TCollection *collection) : TCollectionItem(collection) {}

TMetaNamedItem::~TMetaNamedItem() = default;

void TMetaNamedItem::SetName(const QString &value) {
  if (FName == value)
    return;
  FName = value;
  NameChanged();
}

void TMetaNamedItem::SetNameSpace(const QString &value) {
  if (FNameSpace == value)
    return;
  FNameSpace = value;
  NameChanged();
}

void TMetaNamedItem::SetSubType(int value) {
  FSubType = value;
}

TMetaNamedItemCollection *TMetaNamedItem::MetaCollection() const {
  return qobject_cast<TMetaNamedItemCollection *>(Collection());
}

// The collection looks names up through a hash, which is stale once a name or name space changes.
// Both setters return early on an equal value, so the hash isn't thrown away for nothing.
void TMetaNamedItem::NameChanged() {
  if (auto *c = MetaCollection())
    c->InvalidateHash();
}

// The collection decides how name and name space are joined. An item outside such a collection
// gets its bare name, without the name space. The extension is added last and is never quoted
// here.
QString TMetaNamedItem::FullName(bool quoted, bool withExtension) const {
  QString result;
  if (auto *c = MetaCollection())
    result = c->MakeFullName(Name(), NameSpace(), quoted);
  else
    result = quoted ? QuoteMySqlIdentifier(Name()) : Name();
  if (withExtension)
    result += NameExtension();
  return result;
}

// ---------------------------------------------------------------------------
// TMetaObject

TMetaObject::TMetaObject(TCollection *collection) : TMetaNamedItem(collection) {}

TMetaObject::~TMetaObject() {
  if (OnDestroy)
    OnDestroy(this);
  // sub-items first, while this object is still whole
  FSubCollections.clear();
  // Frees the sub-items whose drop was never committed; they left their collections, so clearing
  // those above did not reach them.
  FModifyList.Clear();
}

// True while this object loads or while its whole collection refreshes. The setters use it to tell
// values coming from the loader from edits by the user.
bool TMetaObject::Loading() const {
  if (FLoadingCount > 0)
    return true;
  auto *c = qobject_cast<TRefreshableMetaCollection *>(Collection());
  return c && c->Refreshing();
}

void TMetaObject::SetName(const QString &value) {
  if (value == Name())
    return;
  if (!Loading() && !IsNew()) {
    // Must run before the name changes, since SaveState reads the current name.
    EnsureStateSaved();
    // Only the first rename is recorded: after a to b to c the entry still says a, the name the
    // server knows.
    if (!FModifyList.ActionExists(macRename)) {
      TModifyEntry e{macRename};
      e.OldName = Name();
      FModifyList.Add(e);
    }
    FModified = true;
  }
  TMetaNamedItem::SetName(value);
  // An empty FDefinitionAsName stands for "same as the name", so it is cleared once both agree.
  // SetDefinitionAsName keeps the same rule.
  if (FDefinitionAsName == value)
    FDefinitionAsName.clear();
}

QString TMetaObject::Definition() const {
  if (FBroken)
    return BrokenObjectText(FBrokenReason);
  return GetDefinition();
}

QString TMetaObject::GetDefinition() const {
  return DoGetDefinition();
}

// The state is saved before FComment is overwritten. AddModification saves it too, but by then the
// new comment would be stored as the old one and a rollback would bring back nothing.
void TMetaObject::SetComment(const QString &value) {
  if (value == FComment)
    return;
  if (!Loading())
    EnsureStateSaved();
  FComment = value;
  AddModification(macModify);
}

void TMetaObject::SetBroken(bool value, const QString &reason) {
  FBroken = value;
  FBrokenReason = value ? reason : QString();
}

void TMetaObject::MarkRefreshed() {
  FRefreshed = true;
  FRefreshTime = MetaNowMs();
  // a collection's load marks again the object its loader refreshed: the
  // finding of that load holds until the next load begins
  SetBroken(FLoadedBroken.has_value(), FLoadedBroken.value_or(QString()));
}

// Clearing the flag is a real rollback that throws pending edits away, not just a reset. On a new
// object Rollback keeps the draft and leaves the flag as it is.
void TMetaObject::SetModified(bool value) {
  if (value) {
    FModified = true;
    return;
  }
  Rollback();
}

// Ignored during loading. For edits that overwrite a field, call EnsureStateSaved before the
// change, as SetComment does.
void TMetaObject::AddModification(const TModifyEntry &entry) {
  if (Loading())
    return;
  EnsureStateSaved();
  FModifyList.Add(entry);
  FModified = true;
}

void TMetaObject::SetCreateAction() {
  if (!FModifyList.ActionExists(macCreate))
    FModifyList.Add(macCreate);
  FModified = true;
}

void TMetaObject::SetDefinitionAsName(const QString &value) {
  FDefinitionAsName = value == Name() ? QString() : value;
}

// The name the object has on the server: the one before the first pending rename, or the present
// name when none is pending.
QString TMetaObject::GetOldName() const {
  const int i = FModifyList.ActionFirstIndex(macRename);
  return i >= 0 ? FModifyList.Items(i).OldName : Name();
}

// The direct owner of the collection, which may be the database itself. TMetaItem::GetContainer
// gives null in that case.
TMetaObject *TMetaObject::Container() const {
  if (auto *c = qobject_cast<TMetaCollection *>(Collection()))
    return c->OwnerObject();
  return nullptr;
}

TMetaCollection *TMetaObject::GetCollection() const {
  return qobject_cast<TMetaCollection *>(Collection());
}

TMetaCollection *TMetaObject::GetSubCollection(int index) const {
  if (index < 0 || index >= int(FSubCollections.size()))
    return nullptr;
  return FSubCollections[size_t(index)].get();
}

// Takes over the collection, which goes away with FSubCollections in the destructor. Its index for
// GetSubCollection is its place in the order of registration.
void TMetaObject::RegisterSubCollection(TMetaCollection *collection) {
  FSubCollections.emplace_back(collection);
}

TMetaRepository *TMetaObject::Repository() const {
  if (TMetaDatabase *db = OwnerDatabase())
    return db->Repository();
  return nullptr;
}

TMetaDatabase *TMetaObject::OwnerDatabase() const {
  if (auto *c = GetCollection())
    return c->Database();
  return nullptr;
}

// Takes GetDefinition, not Definition, so that the message text of a broken object never ends up
// in a creation script.
void TMetaObject::GetCreateSQL(QString &text) const {
  text = GetDefinition();
}

QString TMetaObject::GetAlterSQL() {
  return Script();
}

QString TMetaObject::GetDropSQL(const QString &objectName) {
  return BuildDropSQL(objectName.isEmpty() ? Name() : objectName);
}

QString TMetaObject::BuildDropSQL(const QString &) {
  return QString();
}

// Joins the statements in the order before, built, after, one per line. FScripting is set only
// while BuildScript runs and is reset on an exception as well.
QString TMetaObject::Script() {
  QStringList statements = FScriptBefore;
  FScripting = true;
  try {
    BuildScript(statements);
  } catch (...) {
    FScripting = false;
    throw;
  }
  FScripting = false;
  statements += FScriptAfter;
  // BuildDropSQL returns an empty string unless a subclass overrides it; such entries are removed
  // here so they leave no blank lines.
  statements.removeAll(QString());
  return statements.join(QLatin1Char('\n'));
}

void TMetaObject::AddScript(const QString &sql, TScriptPosition position) {
  (position == spBeforeScript ? FScriptBefore : FScriptAfter).append(sql);
  FModified = true;
}

void TMetaObject::BuildScript(QStringList &statements) {
  // the drops of sub-items; subclasses add their own statements
  for (int i = 0; i < FModifyList.Count(); ++i) {
    const TModifyEntry &e = FModifyList.Items(i);
    if (e.Action != macDropSubItem)
      continue;
    // Drops by the old name: a sub-item renamed from a to b and then dropped is still called a on
    // the server.
    if (auto *obj = qobject_cast<TMetaObject *>(e.SubItem))
      statements.append(obj->BuildDropSQL(obj->GetOldName()));
  }
}

void TMetaObject::ExecuteScript(const QString &script) {
  TMetaDatabase *db = OwnerDatabase();
  if (!db)
    throw EMetaError(DatabaseNotOpenedText(QString()));
  db->CommitDDL(script);
}

// Does nothing for a new object or when its collection works offline. Loading is on during the
// read so the setters record no edits, and every way out ends it. An Exception marks the object
// broken with its message before it is passed on; other exception types leave the mark unchanged.
void TMetaObject::Refresh() {
  if (IsNew())
    return;
  if (auto *c = qobject_cast<TRefreshableMetaCollection *>(Collection()); c && c->WorkOffline())
    return;
  BeginLoading();
  try {
    DoRefresh();
  } catch (const Exception &e) {
    EndLoading();
    FLoadedBroken.reset();
    SetBroken(true, e.Message());
    throw;
  } catch (...) {
    EndLoading();
    FLoadedBroken.reset();
    throw;
  }
  EndLoading();
  MarkRefreshed();
}

void TMetaObject::DoRefresh() {
  auto *c = qobject_cast<TRefreshableMetaCollection *>(Collection());
  if (c && c->Loader())
    c->Loader()->LoadObject(*c, *this);
}

// A period of zero or less means the object never ages. With a period of 5000 and a refresh at
// 10000, it is not old at 14999 and is old at 15000.
bool TMetaObject::IsOld() const {
  return FRefreshPeriodMs > 0 && MetaNowMs() - FRefreshTime >= FRefreshPeriodMs;
}

// Loads the object if it was never loaded or has aged. RefreshIfOld differs in leaving a never
// loaded object alone.
bool TMetaObject::RefreshIfNeed() {
  if (FRefreshed && !IsOld())
    return false;
  Refresh();
  return true;
}

bool TMetaObject::RefreshIfOld() {
  if (!FRefreshed || !IsOld())
    return false;
  Refresh();
  return true;
}

// Returns false when there is nothing to commit or OnBeforeCommit refuses, and true on success.
// Failures are thrown: a script that can't be built leaves the edits in place, while one that
// fails to run rolls them back.
bool TMetaObject::Commit() {
  if (!FModified)
    return false;
  TMetaRepository *repo = Repository();
  if (repo && repo->OnBeforeCommit) {
    bool allow = true;
    repo->OnBeforeCommit(this, allow);
    if (!allow)
      return false;
  }
  // Both values are taken before the script runs, because success and rollback alike empty the
  // modification list they come from.
  const bool wasNew = IsNew();
  const QList<TMetaCollection *> affected = AffectedCollections();
  QString script;
  try {
    script = Script();
  } catch (const std::exception &e) {
    // nothing reached the server: the edit stays as the user made it
    if (repo && repo->OnCommitError)
      repo->OnCommitError(repo, this, e);
    throw;
  }
  try {
    ExecuteScript(script);
  } catch (const ETransactionRollback &) {
    // Here the edits are undone and the exception passed on without a call to OnCommitError.
    Rollback();
    throw;
  } catch (const std::exception &e) {
    FFailedScript = script;
    Rollback();
    if (repo && repo->OnCommitError)
      repo->OnCommitError(repo, this, e);
    // A failed creation changed nothing. Any other script may have run in
    // part: the server's state is read again.
    if (!wasNew) {
      try {
        RefreshAfterCommit(affected, true);
      } catch (...) {
        // the commit's own error is the one to report
      }
    }
    throw;
  }
  FFailedScript.clear();
  // The pending edits are forgotten before OnAfterCommit runs, so its handler sees an object with
  // no open changes.
  CommitSucceeded();
  if (repo && repo->OnAfterCommit)
    repo->OnAfterCommit(this);
  RefreshAfterCommit(affected, false);
  return true;
}

// Each collection appears once, in the order of its first added or dropped sub-item, however many
// entries name it.
QList<TMetaCollection *> TMetaObject::AffectedCollections() const {
  QList<TMetaCollection *> out;
  for (int i = 0; i < FModifyList.Count(); ++i) {
    const TModifyEntry &e = FModifyList.Items(i);
    if ((e.Action == macAddSubItem || e.Action == macDropSubItem) && e.SubCollection)
      if (auto *c = qobject_cast<TMetaCollection *>(e.SubCollection); c && !out.contains(c))
        out << c;
  }
  return out;
}

// For a database only the name lists of the affected collections are read again. A part inside
// another object refreshes its container, such as the table of a field; a top-level object
// refreshes itself. Standard exceptions are swallowed, since the commit has already succeeded.
void TMetaObject::RefreshAfterCommit(const QList<TMetaCollection *> &affected, bool) {
  try {
    if (qobject_cast<TMetaDatabase *>(this)) {
      for (TMetaCollection *c : affected)
        if (c->CanRefresh())
          c->RefreshNames();
      return;
    }
    TMetaObject *target = TMetaItem::GetContainer(this);
    if (!target)
      target = this;
    if (qobject_cast<TMetaDatabase *>(target) || qobject_cast<TMetaHost *>(target))
      return;
    target->Refresh();
  } catch (const std::exception &) {
    // Refresh marks the object broken with the reason; the commit stands
  }
}

void TMetaObject::CommitSucceeded() {
  ForgetModifications();
  // A part committed on its own: its owner has nothing left to do for it.
  if (TMetaObject *owner = TMetaItem::GetContainer(this)) {
    owner->FModifyList.RemoveSubItemEntries(this);
    // The owner counts as unmodified only if no other entry or extra statement waits; a second
    // edited part or an added script keeps it modified.
    if (owner->FModifyList.Count() == 0 && owner->FScriptBefore.isEmpty() &&
        owner->FScriptAfter.isEmpty()) {
      owner->FModified = false;
      owner->FStateSaved = false;
    }
  }
}

// Goes down through all sub-collections, because after a commit the edits of the parts are settled
// along with those of their owner.
void TMetaObject::ForgetModifications() {
  FModifyList.Clear(); // frees the dropped sub-items
  FScriptBefore.clear();
  FScriptAfter.clear();
  FModified = false;
  FStateSaved = false;
  for (const auto &coll : FSubCollections)
    for (int i = 0; i < coll->Count(); ++i)
      if (auto *obj = qobject_cast<TMetaObject *>(coll->TCollection::Items(i)))
        obj->ForgetModifications();
}

// Undoes pending edits of an object the server knows, first its own values, then its dropped and
// added sub-items, then sub-items still modified. No SQL runs.
void TMetaObject::Rollback() {
  if (IsNew()) {
    // Not on the server yet: the object is the user's draft and stays as it
    // is, a pending creation; only the extra statements of the failed script go.
    FScriptBefore.clear();
    FScriptAfter.clear();
    return;
  }
  // Takes the entries out without freeing them: Clear would delete the dropped sub-items that are
  // about to be put back.
  QList<TModifyEntry> entries = FModifyList.TakeAll();
  // a pending rename is undone first, then the saved values come back
  if (FStateSaved)
    RestoreState();
  RestoreDroppedSubItems(entries);
  FScriptBefore.clear();
  FScriptAfter.clear();
  FStateSaved = false;
  FModified = false;
  // collected first: rolling one back may move the others
  QList<QPointer<TMetaObject>> modified;
  for (const auto &coll : FSubCollections)
    for (int i = 0; i < coll->Count(); ++i)
      if (auto *obj = qobject_cast<TMetaObject *>(coll->TCollection::Items(i));
          obj && obj->Modified())
        modified << obj;
  for (const QPointer<TMetaObject> &obj : modified)
    if (obj)
      obj->Rollback();
}

void TMetaObject::RestoreDroppedSubItems(QList<TModifyEntry> &entries) {
  // newest first, so that every item goes back to the index it had
  for (int i = int(entries.size()) - 1; i >= 0; --i) {
    TModifyEntry &e = entries[i];
    if (e.Action == macDropSubItem && e.SubItem && e.SubCollection) {
      e.SubItem->SetCollection(e.SubCollection);
      if (e.SubIndex >= 0 && e.SubIndex < e.SubCollection->Count())
        e.SubItem->SetIndex(e.SubIndex);
      if (auto *obj = qobject_cast<TMetaObject *>(e.SubItem))
        obj->Rollback();
      // The collection owns the item again, so the entry gives up its pointer.
      e.SubItem = nullptr;
    } else if (e.Action == macAddSubItem && e.SubItem && e.SubCollection &&
               e.SubCollection->IndexOf(e.SubItem) >= 0) {
      delete e.SubItem; // an added sub-item that never reached the server
      e.SubItem = nullptr;
    }
  }
}

// Saves once per round of edits. Later edits keep the first saved values until a commit or
// rollback clears FStateSaved, so a rollback returns to the state before the first edit.
void TMetaObject::EnsureStateSaved() {
  if (FStateSaved)
    return;
  SaveState();
  FStateSaved = true;
}

void TMetaObject::SaveState() {
  FSavedName = Name();
  FSavedNameSpace = NameSpace();
  FSavedComment = FComment;
}

void TMetaObject::RestoreState() {
  // Names the base setters explicitly: TMetaObject::SetName could record a fresh rename while the
  // old one is being undone. The name hash is still invalidated.
  TMetaNamedItem::SetName(FSavedName);
  TMetaNamedItem::SetNameSpace(FSavedNameSpace);
  FComment = FSavedComment;
}

void TMetaObject::Assign(TPersistent *source) {
  auto *src = qobject_cast<TMetaObject *>(source);
  if (!src) {
    TMetaNamedItem::Assign(source);
    return;
  }
  // Copying counts as loading, so it records no edits. The source's pending modifications, saved
  // state and extra scripts are not copied; a source of another type goes to the inherited Assign.
  BeginLoading();
  TMetaNamedItem::SetName(src->Name());
  TMetaNamedItem::SetNameSpace(src->NameSpace());
  SetSubType(src->SubType());
  FComment = src->FComment;
  FSystem = src->FSystem;
  FBroken = src->FBroken;
  FBrokenReason = src->FBrokenReason;
  FDefinitionAsName = src->FDefinitionAsName;
  EndLoading();
}

// ---------------------------------------------------------------------------
// TMetaItem

TMetaItem::TMetaItem(TCollection *collection) : TMetaObject(collection) {}

TMetaItem::~TMetaItem() = default;

TMetaDatabase *TMetaItem::Database() const {
  if (auto *c = GetCollection())
    return c->Database();
  return nullptr;
}

// Gives the object an item is part of, or null for a top-level item owned directly by the
// database. Commit handling uses this to tell parts from whole objects.
TMetaObject *TMetaItem::GetContainer(const TMetaNamedItem *item) {
  if (!item)
    return nullptr;
  auto *c = qobject_cast<TMetaCollection *>(item->Collection());
  if (!c)
    return nullptr;
  TMetaObject *owner = c->OwnerObject();
  return qobject_cast<TMetaDatabase *>(owner) ? nullptr : owner;
}

// ---------------------------------------------------------------------------
// Reports, to-do items

TMetaReport::TMetaReport(TCollection *collection) : TMetaItem(collection) {
  SetSubType(DatabaseReportKind);
}

TMetaReport::~TMetaReport() = default;

TMetaReports::TMetaReports(TMetaDatabase *database, TCollectionItemClass itemClass)
    : TMetaItemsCollection(database, std::move(itemClass)) {}

TMetaReports::~TMetaReports() = default;

TMetaReport *TMetaReports::GetItems(int index) const {
  return qobject_cast<TMetaReport *>(TMetaItemsCollection::GetItems(index));
}

// Returns the first match, comparing case as the collection does. AnyReportKind is tested before
// the mask; otherwise only the low seven bits of kind count, so 0x81 finds reports of kind 1.
TMetaReport *TMetaReports::FindByName(const QString &name, int kind) const {
  for (int i = 0; i < Count(); ++i) {
    TMetaReport *r = GetItems(i);
    if (!r)
      continue;
    const bool nameMatch =
        CaseSensitive() ? r->Name() == name : r->Name().compare(name, Qt::CaseInsensitive) == 0;
    if (nameMatch && (kind == TMetaReport::AnyReportKind || r->ReportKind() == (kind & 0x7F)))
      return r;
  }
  return nullptr;
}

TMetaReport *TMetaReports::Add() {
  return qobject_cast<TMetaReport *>(TMetaItemsCollection::Add());
}

TToDoItem::TToDoItem(TCollection *collection) : TCollectionItem(collection) {}
TToDoItem::~TToDoItem() = default;

void TToDoItem::Assign(TPersistent *source) {
  if (auto *src = qobject_cast<TToDoItem *>(source)) {
    FPriority = src->FPriority;
    FObjectName = src->FObjectName;
    FCategory = src->FCategory;
    FUserName = src->FUserName;
    FAction = src->FAction;
    return;
  }
  TCollectionItem::Assign(source);
}

TToDoItems::TToDoItems(QObject *parent)
    : TMovableCollection(CollectionItemClassOf<TToDoItem>(), parent) {}
TToDoItems::~TToDoItems() = default;

// ---------------------------------------------------------------------------
// THashedList

THashedList::THashedList(int hashTableSize)
    : FHashTableSize(hashTableSize > 0 ? hashTableSize : 1), FBuckets(size_t(FHashTableSize)) {}

THashedList::~THashedList() = default;

// Picks a bucket from the item's address: 1000 with 64 buckets gives 40. The constructor keeps the
// size at 1 or more, so the division is defined.
int THashedList::Bucket(const void *item) const {
  return int(reinterpret_cast<quintptr>(item) % quintptr(FHashTableSize));
}

// Buckets hold positions in FItems, not pointers, so they must be rebuilt whenever many positions
// shift at once.
void THashedList::Rehash() {
  for (auto &b : FBuckets)
    b.clear();
  for (int i = 0; i < FItems.size(); ++i)
    FBuckets[size_t(Bucket(FItems[i]))].append(i);
}

void *THashedList::GetItems(int index) const {
  if (index < 0 || index >= FItems.size())
    throw EListError(QStringLiteral("Index out of bounds"));
  return FItems[index];
}

void THashedList::SetItems(int index, void *item) {
  if (index < 0 || index >= FItems.size())
    throw EListError(QStringLiteral("Index out of bounds"));
  // The old bucket is found from the old pointer, so this must happen before the slot is
  // overwritten.
  auto &old = FBuckets[size_t(Bucket(FItems[index]))];
  old.removeOne(index);
  FItems[index] = item;
  FBuckets[size_t(Bucket(item))].append(index);
}

// Without duplicates, null gives -1 and an item already present gives its existing index. With
// duplicates accepted everything is appended, even null, though IndexOf and Remove don't find a
// null.
int THashedList::Add(void *item) {
  if (!FAcceptDuplicates) {
    if (!item)
      return -1;
    const int existing = IndexOf(item);
    if (existing >= 0)
      return existing;
  }
  FItems.append(item);
  const int index = int(FItems.size()) - 1;
  FBuckets[size_t(Bucket(item))].append(index);
  return index;
}

int THashedList::Remove(void *item) {
  const int index = IndexOf(item);
  if (index < 0)
    return -1;
  return RemoveAt(index);
}

// Fills the gap with the last item, so only two buckets change but the order isn't kept: removing
// index 1 from A, B, C, D leaves A, D, C. A loop that removes while counting upwards must look at
// the same index again.
int THashedList::RemoveAt(int index) {
  if (index < 0 || index >= FItems.size())
    throw EListError(QStringLiteral("Index out of bounds"));
  if (FItems.size() == 1) {
    Clear();
    return index;
  }
  const int last = int(FItems.size()) - 1;
  FBuckets[size_t(Bucket(FItems[index]))].removeOne(index);
  if (index != last) {
    void *moved = FItems[last];
    auto &b = FBuckets[size_t(Bucket(moved))];
    b.removeOne(last);
    b.append(index);
    FItems[index] = moved;
  }
  FItems.removeLast();
  return index;
}

// Searches strictly after fromIndex, so passing the last hit finds the next duplicate. The whole
// bucket is scanned for the smallest index, because removals and replacements leave its positions
// unsorted.
int THashedList::IndexOf(void *item, int fromIndex) const {
  if (!item)
    return -1;
  int best = -1;
  for (int i : FBuckets[size_t(Bucket(item))])
    if (FItems[i] == item && i > fromIndex && (best < 0 || i < best))
      best = i;
  return best;
}

void THashedList::Move(int curIndex, int newIndex) {
  if (curIndex < 0 || curIndex >= FItems.size() || newIndex < 0 || newIndex >= FItems.size())
    throw EListError(QStringLiteral("Index out of bounds"));
  if (curIndex == newIndex)
    return;
  // Every item between the two positions shifts by one, hence the full rebuild.
  FItems.move(curIndex, newIndex);
  Rehash();
}

// Table size and buckets must be copied together, as Bucket divides by that size; a mismatch would
// look in the wrong bucket.
void THashedList::Assign(const THashedList &source) {
  FAcceptDuplicates = source.FAcceptDuplicates;
  FHashTableSize = source.FHashTableSize;
  FItems = source.FItems;
  FBuckets = source.FBuckets;
}

void THashedList::Clear() {
  FItems.clear();
  for (auto &b : FBuckets)
    b.clear();
}

// ---------------------------------------------------------------------------
// Statements, identities, generic objects

TStatement::~TStatement() = default;
IObjectIdentifyingInfo::~IObjectIdentifyingInfo() = default;

namespace {
// A snapshot of the identity: the values are copied in the constructor and no pointer to the
// object is kept, so it stays usable after the object is renamed or destroyed. The container name
// may be that of the database.
class TObjectIdentifyingInfo : public IObjectIdentifyingInfo {
public:
  explicit TObjectIdentifyingInfo(const TMetaObject &obj)
      : FName(obj.Name()), FNameSpace(obj.NameSpace()), FArguments(obj.NameExtension()),
        FType(obj.SubType()) {
    if (TMetaObject *c = obj.Container())
      FContainer = c->Name();
  }
  QString ObjectName() const override { return FName; }
  QString ObjectNameSpace() const override { return FNameSpace; }
  QString ObjectArguments() const override { return FArguments; }
  int ObjectType() const override { return FType; }
  QString ContainerName() const override { return FContainer; }

private:
  QString FName, FNameSpace, FArguments, FContainer;
  int FType;
};
} // namespace

std::unique_ptr<IObjectIdentifyingInfo> TMetaObject::IdentifyingInfo() const {
  return std::make_unique<TObjectIdentifyingInfo>(*this);
}

TMetaField::~TMetaField() = default;
TMetaIndex::~TMetaIndex() = default;
TMetaIndices::~TMetaIndices() = default;
TMetaForeignKey::~TMetaForeignKey() = default;
TMetaUDF::~TMetaUDF() = default;

TMetaTable::TMetaTable(TCollection *collection) : TMetaItem(collection) {
  SetSubType(1);
}

TMetaTable::~TMetaTable() = default;

// Made on first use and then kept. The list of sub-collections owns it and FFields only points to
// it, so it must not be deleted through that pointer. Whether fields or indices are asked for
// first decides their order in that list.
TMetaItemsCollection *TMetaTable::Fields() {
  if (!FFields) {
    FFields = new TMetaItemsCollection(Database(), CollectionItemClassOf<TMetaField>(), this);
    RegisterSubCollection(FFields);
  }
  return FFields;
}

TMetaIndices *TMetaTable::Indices() {
  if (!FIndices) {
    FIndices = new TMetaIndices(Database(), this);
    RegisterSubCollection(FIndices);
  }
  return FIndices;
}
