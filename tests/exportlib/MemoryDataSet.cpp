/*
 * Answers field reads from the row under the dataset's cursor, so a field object holds no cell
 * data of its own and follows each move of the cursor. Next() is also the place where a planned
 * loss of connection is raised.
 */
#include "MemoryDataSet.h"

bool MemoryField::IsNull() const {
  const QVariant v = FOwner->ValueAt(FIndex);
  return !v.isValid() || v.isNull();
}

QVariant MemoryField::Value() const {
  return FOwner->ValueAt(FIndex);
}

MemoryField *MemoryDataSet::AddField(const QString &name, TOutfeedFieldType type, int size) {
  FFields.push_back(std::make_unique<MemoryField>(this, FieldCount(), name, type));
  MemoryField *f = FFields.back().get();
  f->FSize = size;
  using F = TOutfeedFieldType;
  switch (type) {
  case F::ftSmallint:
    f->FDataSize = 2;
    break;
  case F::ftInteger:
  case F::ftAutoInc:
    f->FDataSize = 4;
    break;
  case F::ftLargeint:
  case F::ftFloat:
  case F::ftCurrency:
  case F::ftDateTime:
    f->FDataSize = 8;
    break;
  default:
    f->FDataSize = size;
  }
  return f;
}

IOutfeedField *MemoryDataSet::FindField(const QString &name) const {
  for (const auto &f : FFields)
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
      return f.get();
  return nullptr;
}

void MemoryDataSet::Next() {
  // Checked before the cursor moves: with FFailAt at 2000 the throw comes while row 1999 is still
  // current, so rows 0 to 1999 can be read first.
  if (FCursor + 1 == FFailAt)
    throw ELostConnection(QStringLiteral("Lost connection to server during query"));
  if (FCursor < RecordCount())
    ++FCursor;
}
