#pragma once

#include <QHash>
#include <QString>

#include <cstdint>

// A dictionary from text (exact, case-sensitive keys) to an untyped value:
// the import row keeps map indexes and column references in it. It owns
// nothing it holds.
class TInfeedHashTable {
public:
  explicit TInfeedHashTable(int Capacity = 16);

  // Raises EListError on a duplicate key.
  void Add(const QString &Key, void *Value);
  void Add(const QString &Key, std::intptr_t Value) { Add(Key, reinterpret_cast<void *>(Value)); }
  void Remove(const QString &Key);
  void Clear();
  // Raises EListError when the key is absent.
  void *GetValue(const QString &Key) const;
  bool TryGetValue(const QString &Key, void *&Value) const;
  bool TryGetValue(const QString &Key, std::intptr_t &Value) const;
  bool Contains(const QString &Key) const { return FItems.contains(Key); }
  int Count() const { return static_cast<int>(FItems.size()); }

private:
  QHash<QString, void *> FItems;
};
