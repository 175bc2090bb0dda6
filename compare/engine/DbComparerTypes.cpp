/*
 * Builds and caches the descriptions of object kinds and properties, and normalizes line ends in
 * SQL scripts. SetCompareInfoProviders picks the source of the texts; EnsureObjectInfo and
 * EnsurePropertyInfo then fill a slot on first demand and later read it without locking.
 * GetObjectInfo and GetPropertyInfo only peek at a slot, while the OrNull pair also builds but
 * turns comparer errors into null. Switching the texts class empties the slots, so pointers
 * fetched earlier still show the old texts.
 */
#include "compare/engine/DbComparerTypes.h"

#include "compare/engine/CompareResStrs.h"
#include "foundation/localization/MetaFrameworkServices.h"

#include <QMutex>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// The description caches. A slot is filled once under the lock and then
// read without it; a new compare-texts class empties the slots but keeps the
// old descriptions alive (in Retired) until the process ends, so a reader in
// another thread never sees a freed description.
struct TDescriptionCaches {
  // Guards the two class fields, the owning vectors and every write to a slot.
  QMutex Lock;
  const QMetaObject *ConstsClass = nullptr;
  const TBaseCompareConsts *Consts = nullptr;
  std::array<std::atomic<const TdbObjectInfo *>, dbcObjectTypeCount> Objects{};
  std::array<std::atomic<const TdbcPropertyInfo *>, dbcPropertyIndexCount> Properties{};
  // Only ever grows. The slots hold raw pointers into these objects, which stay put when the
  // vector reallocates.
  std::vector<std::unique_ptr<const TdbObjectInfo>> OwnedObjects;
  std::vector<std::unique_ptr<const TdbcPropertyInfo>> OwnedProperties;
};

TDescriptionCaches &Caches() {
  static TDescriptionCaches caches;
  return caches;
}

// Must run before a code is used as an array index; valid codes are 0 to count - 1.
void CheckCode(int code, int count, const char *what) {
  if (code < 0 || code >= count)
    throw EDbComparerError(
        QStringLiteral("%1 %2 is out of range").arg(QString::fromLatin1(what)).arg(code));
}

} // namespace

void TdbcObjectTypeSet::Add(std::initializer_list<TdbcObjectType> kinds) {
  for (TdbcObjectType k : kinds)
    Add(k);
}

// Keeps the order of first insertion and ignores duplicates, which also fixes the order of the
// names in GetObjectNames.
void TdbcObjectTypeSet::Add(TdbcObjectType kind) {
  if (!FItems.contains(kind))
    FItems.append(kind);
}

// Builds missing descriptions on the way, so a kind that is out of range or unknown to the texts
// class raises EDbComparerError.
QString TdbcObjectTypeSet::GetObjectNames() const {
  QStringList names;
  for (TdbcObjectType k : FItems)
    names << EnsureObjectInfo(k)->Name();
  return names.join(QStringLiteral(", "));
}

// The translation is requested on each call and not stored in the description. With no key the
// default name is returned as it is.
QString TdbObjectInfo::Name() const {
  return IdName.isEmpty() ? DefaultName : TranslateResString(IdName, DefaultName);
}

QString TdbcPropertyInfo::Name() const {
  return IdName.isEmpty() ? DefaultName : TranslateResString(IdName, DefaultName);
}

// If ClassInstance throws, nothing has been changed yet and the previous class stays installed. A
// null class is accepted and leaves later descriptions without texts.
void SetCompareInfoProviders(const QMetaObject *constsClass) {
  TDescriptionCaches &c = Caches();
  // made outside the cache lock: the class instance has a lock of its own
  const TBaseCompareConsts *consts = TBaseCompareConsts::ClassInstance(constsClass);
  QMutexLocker guard(&c.Lock);
  if (constsClass == c.ConstsClass)
    return;
  c.ConstsClass = constsClass;
  c.Consts = consts;
  // Slots are emptied under the same lock that Ensure calls hold while building, so a description
  // made from the old class cannot be published after this.
  for (auto &slot : c.Objects)
    slot.store(nullptr, std::memory_order_release);
  for (auto &slot : c.Properties)
    slot.store(nullptr, std::memory_order_release);
}

const QMetaObject *CompareInfoProvidersClass() {
  TDescriptionCaches &c = Caches();
  QMutexLocker guard(&c.Lock);
  return c.ConstsClass;
}

const TdbObjectInfo *EnsureObjectInfo(TdbcObjectType kind) {
  CheckCode(kind, dbcObjectTypeCount, "Object type");
  TDescriptionCaches &c = Caches();
  if (const TdbObjectInfo *found = c.Objects[size_t(kind)].load(std::memory_order_acquire))
    return found;
  QMutexLocker guard(&c.Lock);
  // Checked again because another thread may have filled the slot while this one waited for the
  // lock.
  if (const TdbObjectInfo *found = c.Objects[size_t(kind)].load(std::memory_order_acquire))
    return found;
  auto info = std::make_unique<TdbObjectInfo>();
  info->ObjectType = kind;
  if (c.Consts) {
    // Runs with the cache lock held, so an override must not call the Ensure functions or
    // SetCompareInfoProviders. If it throws, the slot stays empty and a later call repeats the
    // attempt.
    c.Consts->GetObjInfoParameters(kind, info->IdName, info->DefaultName, info->InternalName,
                                   info->IconIndex, info->ItemIconIndex);
    if (info->InternalName.isEmpty())
      info->InternalName = info->DefaultName;
  }
  const TdbObjectInfo *made = info.get();
  // Ownership is settled before the pointer is published, and the release store lets lock-free
  // readers see a completely filled object.
  c.OwnedObjects.push_back(std::move(info));
  c.Objects[size_t(kind)].store(made, std::memory_order_release);
  return made;
}

const TdbcPropertyInfo *EnsurePropertyInfo(TdbcPropertyIndex property) {
  CheckCode(property, dbcPropertyIndexCount, "Property");
  TDescriptionCaches &c = Caches();
  if (const TdbcPropertyInfo *found =
          c.Properties[size_t(property)].load(std::memory_order_acquire))
    return found;
  QMutexLocker guard(&c.Lock);
  if (const TdbcPropertyInfo *found =
          c.Properties[size_t(property)].load(std::memory_order_acquire))
    return found;
  auto info = std::make_unique<TdbcPropertyInfo>();
  info->PropertyIndex = property;
  if (c.Consts)
    c.Consts->GetPropInfoParameters(property, info->IdName, info->DefaultName);
  const TdbcPropertyInfo *made = info.get();
  c.OwnedProperties.push_back(std::move(info));
  c.Properties[size_t(property)].store(made, std::memory_order_release);
  return made;
}

// Never builds anything: null means either an invalid code or a description not yet requested
// since the last class change.
const TdbObjectInfo *GetObjectInfo(TdbcObjectType kind) {
  if (kind < 0 || kind >= dbcObjectTypeCount)
    return nullptr;
  return Caches().Objects[size_t(kind)].load(std::memory_order_acquire);
}

const TdbcPropertyInfo *GetPropertyInfo(TdbcPropertyIndex property) {
  if (property < 0 || property >= dbcPropertyIndexCount)
    return nullptr;
  return Caches().Properties[size_t(property)].load(std::memory_order_acquire);
}

const TdbObjectInfo *ObjectInfoOrNull(TdbcObjectType kind) {
  if (const TdbObjectInfo *info = GetObjectInfo(kind))
    return info;
  // Only EDbComparerError becomes null; other exceptions pass through.
  try {
    return EnsureObjectInfo(kind);
  } catch (const EDbComparerError &) {
    return nullptr;
  }
}

const TdbcPropertyInfo *PropertyInfoOrNull(TdbcPropertyIndex property) {
  if (const TdbcPropertyInfo *info = GetPropertyInfo(property))
    return info;
  try {
    return EnsurePropertyInfo(property);
  } catch (const EDbComparerError &) {
    return nullptr;
  }
}

QString DbcBoolToStr(bool value) {
  return value ? TranslateResString(QStringLiteral("sYes"), QStringLiteral("Yes"))
               : TranslateResString(QStringLiteral("sNo"), QStringLiteral("No"));
}

// "a\r\nb" gives false, while "a\rb" and a text ending in "\r" give true.
bool HasLoneCarriageReturn(QStringView text) {
  for (qsizetype i = text.indexOf(u'\r'); i >= 0; i = text.indexOf(u'\r', i + 1))
    if (i + 1 >= text.size() || text.at(i + 1) != u'\n')
      return true;
  return false;
}

// Replaces line breaks in code and comments with lineEnd but leaves those inside quotes alone,
// since they belong to the data. For "a\nb" and "\r\n", the break at index 1 puts "a\r\n" in out,
// copied becomes 2, and the final append adds "b".
QString ScriptLineEnds(const QString &text, QStringView lineEnd, bool backslashEscapes) {
  enum { sCode, sQuoted, sLineComment, sBlockComment } state = sCode;
  QChar quote;
  QString out;
  bool changed = false;
  qsizetype copied = 0; // text before this is in out (once anything changed)
  const qsizetype n = text.size();
  // Reading past the end gives a null character, so the lookaheads need no bounds checks.
  const auto at = [&](qsizetype i) { return i < n ? text[i] : QChar(); };
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text[i];
    if (state == sQuoted) {
      // Skips the escaped character, so \' does not end the string. Backslashes have no such role
      // within backticks. A doubled quote, as in 'it''s', is skipped likewise.
      if (c == u'\\' && quote != u'`' && backslashEscapes)
        ++i;
      else if (c == quote && at(i + 1) == quote)
        ++i;
      else if (c == quote)
        state = sCode;
      continue;
    }
    // Placed after the quote branch and before the comment branches, so breaks inside comments are
    // converted too.
    if (c == u'\r' || c == u'\n') {
      if (state == sLineComment)
        state = sCode;
      const qsizetype length = c == u'\r' && at(i + 1) == u'\n' ? 2 : 1;
      if (QStringView(text).mid(i, length) != lineEnd) {
        out += QStringView(text).mid(copied, i - copied);
        out += lineEnd;
        copied = i + length;
        changed = true;
      }
      // The loop's own ++i covers the other character of the break.
      i += length - 1;
      continue;
    }
    if (state == sLineComment)
      continue;
    if (state == sBlockComment) {
      if (c == u'*' && at(i + 1) == u'/') {
        ++i;
        state = sCode;
      }
      continue;
    }
    if (c == u'\'' || c == u'"' || c == u'`') {
      quote = c;
      state = sQuoted;
    } else if (c == u'#' ||
               (c == u'-' && at(i + 1) == u'-' && (i + 2 >= n || at(i + 2).isSpace()))) {
      state = sLineComment;
    } else if (c == u'/' && at(i + 1) == u'*') {
      ++i;
      state = sBlockComment;
    }
  }
  if (!changed)
    return text;
  out += QStringView(text).mid(copied);
  return out;
}
