/*
 * Keeps untyped pointer-sized values under exact text keys in a QHash, raising on a duplicate key
 * and offering lookups that raise or report absence.
 */
#include "importlib/Infeed3HashTable.h"

#include "platform/rtl/SysUtils.h"

TInfeedHashTable::TInfeedHashTable(int Capacity) {
  FItems.reserve(Capacity > 0 ? Capacity : 16);
}

void TInfeedHashTable::Add(const QString &Key, void *Value) {
  if (FItems.contains(Key))
    throw EListError(QStringLiteral("Duplicate key \"%1\"").arg(Key));
  FItems.insert(Key, Value);
}

void TInfeedHashTable::Remove(const QString &Key) {
  FItems.remove(Key);
}

void TInfeedHashTable::Clear() {
  FItems.clear();
}

void *TInfeedHashTable::GetValue(const QString &Key) const {
  const auto it = FItems.constFind(Key);
  if (it == FItems.constEnd())
    throw EListError(QStringLiteral("Key \"%1\" not found").arg(Key));
  return it.value();
}

// Value is left untouched when the key is absent; a stored null or zero counts as found, so the
// result must be tested, not Value.
bool TInfeedHashTable::TryGetValue(const QString &Key, void *&Value) const {
  const auto it = FItems.constFind(Key);
  if (it == FItems.constEnd())
    return false;
  Value = it.value();
  return true;
}

bool TInfeedHashTable::TryGetValue(const QString &Key, std::intptr_t &Value) const {
  void *v = nullptr;
  if (!TryGetValue(Key, v))
    return false;
  Value = reinterpret_cast<std::intptr_t>(v);
  return true;
}
