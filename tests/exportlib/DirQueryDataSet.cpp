/*
 * Turns the text cells of a MySQL result into typed values for the export. A field holds just its
 * owner and a column index and asks the query again on each call, so IsNull and Value follow the
 * query's current row. Moving the dataset moves that shared row for all its fields at once.
 */
#include "DirQueryDataSet.h"

#include <QDateTime>

QString DirQueryField::FieldName() const {
  return FOwner->Query()->FieldName(FIndex);
}
TOutfeedFieldType DirQueryField::DataType() const {
  return FOwner->Query()->FieldDataType(FIndex);
}
int DirQueryField::DisplayWidth() const {
  return qMin(FOwner->Query()->FieldSize(FIndex), 100);
}
int DirQueryField::Size() const {
  const TOutfeedFieldType t = DataType();
  // For decimals the size means the digits after the point, not the length of the column.
  if (t == ftBCD || t == ftFMTBcd)
    return FOwner->Query()->FieldDecimals(FIndex);
  return FOwner->Query()->FieldSize(FIndex);
}
int DirQueryField::DataSize() const {
  switch (DataType()) {
  case ftSmallint:
    return 2;
  case ftInteger:
    return 4;
  case ftLargeint:
  case ftFloat:
    return 8;
  default:
    return Size();
  }
}
int DirQueryField::Precision() const {
  return FOwner->Query()->FieldPrecision(FIndex);
}
bool DirQueryField::IsNull() const {
  return FOwner->Query()->FieldIsNull(FIndex);
}

QVariant DirQueryField::Value() const {
  TDirMySqlQuery *q = FOwner->Query();
  if (q->FieldIsNull(FIndex))
    return QVariant();
  const QString text = q->Field(FIndex);
  switch (DataType()) {
  case ftSmallint:
  case ftInteger:
  case ftWord:
  case ftAutoInc:
  case ftLargeint: {
    // Signed is tried first; 18446744073709551615 does not fit qint64, so it is read again as
    // unsigned. Text that is no number ends up as 0.
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    if (ok)
      return v;
    return text.toULongLong();
  }
  case ftFloat:
    return text.toDouble();
  case ftBCD:
  case ftFMTBcd:
    return text; // exact decimal digits
  case ftDate:
    return QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
  case ftTime:
    return QTime::fromString(text.left(8), QStringLiteral("HH:mm:ss"));
  case ftDateTime:
    // Cuts off a fraction of a second: 2026-01-02 03:04:05.678 has 23 characters, and the format
    // matches just the first 19.
    return QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  case ftBlob:
  case ftBytes:
  case ftVarBytes:
    return q->FieldBytes(FIndex);
  default:
    return text;
  }
}

DirQueryDataSet::DirQueryDataSet(TDirMySqlQuery *query) : FQuery(query) {
  for (int i = 0; i < query->FieldCount(); ++i)
    FFields.push_back(std::make_unique<DirQueryField>(this, i));
}

IOutfeedField *DirQueryDataSet::FindField(const QString &name) const {
  for (const auto &f : FFields)
    if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
      return f.get();
  return nullptr;
}

QByteArray DirQueryDataSet::GetBookmark() const {
  // The bookmark is the record number as decimal text, so it fits only the result it was taken
  // from.
  return QByteArray::number(FQuery->RecNo());
}

void DirQueryDataSet::GotoBookmark(const QByteArray &bookmark) {
  FQuery->Go(bookmark.toInt());
}
