/*
 * Serves export rows that come from callbacks rather than a dataset. The source owns the column
 * list and the list owns its columns, with plain pointers leading back up. A column's text is
 * fetched along that path: column to list to source, whose value handler is called with the
 * current record number. First and Next move that number, and the next-record handler decides when
 * the rows end.
 */
#include "exportlib/core/Outfeed4CustomSource.h"

TyrtCustomColumn::TyrtCustomColumn(TyrtCustomColumns *collection) : FHolder(collection) {
  // Takes the lowest free number: with Column0 and Column2 present, the new one becomes Column1.
  // Add() builds the column before storing it, so the search meets only the others.
  for (int n = 0;; ++n) {
    const QString name = QStringLiteral("Column%1").arg(n);
    if (!FHolder || FHolder->IndexOf(name) < 0) {
      FColumnName = name;
      break;
    }
  }
  FCaption = FColumnName;
}

int TyrtCustomColumn::Index() const {
  if (!FHolder)
    return -1;
  for (int i = 0; i < FHolder->Count(); ++i)
    if (FHolder->Items(i) == this)
      return i;
  return -1;
}

void TyrtCustomColumn::SetColumnName(const QString &value) {
  if (value.isEmpty() || value == FColumnName)
    return;
  if (FHolder) {
    for (int i = 0; i < FHolder->Count(); ++i) {
      TyrtCustomColumn *other = FHolder->Items(i);
      if (other != this && other->ColumnName().compare(value, Qt::CaseInsensitive) == 0)
        return;
    }
  }
  FColumnName = value;
}

void TyrtCustomColumn::Assign(const TyrtCustomColumn &source) {
  // Goes through the setter, so a name already used in this list is refused and the old one stays,
  // while the other properties are still copied.
  SetColumnName(source.FColumnName);
  FColumnType = source.FColumnType;
  FCaption = source.FCaption;
  FWidth = source.FWidth;
  FSize = source.FSize;
  FTag = source.FTag;
}

QString TyrtCustomColumn::AsString() const {
  TyrtCustomSource4 *source = FHolder ? FHolder->CustomSource() : nullptr;
  if (!source || !source->OnGetColumnValue)
    return QString();
  QVariant value;
  source->OnGetColumnValue(source, source->RecNo(), const_cast<TyrtCustomColumn *>(this), value);
  if (!value.isValid() || value.isNull())
    return QString();
  return value.toString();
}

TyrtCustomColumns::TyrtCustomColumns(TyrtCustomSource4 *customSource)
    : FCustomSource(customSource) {}

TyrtCustomColumn *TyrtCustomColumns::Add() {
  FItems.push_back(std::make_unique<TyrtCustomColumn>(this));
  return FItems.back().get();
}

int TyrtCustomColumns::IndexOf(const QString &columnName) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[i]->ColumnName().compare(columnName, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

void TyrtCustomColumns::Delete(int index) {
  FItems.erase(FItems.begin() + index);
}

void TyrtCustomColumns::Assign(const TyrtCustomColumns &source) {
  // Clearing below would destroy the very columns to be copied.
  if (&source == this)
    return;
  FItems.clear();
  for (int i = 0; i < source.Count(); ++i) {
    TyrtCustomColumn *column = Add();
    // Take the name first-hand: the new list has no other column yet that could clash.
    column->Assign(*source.Items(i));
  }
}

TyrtCustomSource4::TyrtCustomSource4(QObject *AOwner)
    : QObject(AOwner), FColumns(std::make_unique<TyrtCustomColumns>(this)) {}

TyrtCustomSource4::~TyrtCustomSource4() = default;

TyrtCustomColumn *TyrtCustomSource4::ColumnByName(const QString &name) const {
  const int i = FColumns->IndexOf(name);
  return i < 0 ? nullptr : FColumns->Items(i);
}

void TyrtCustomSource4::First() {
  FRecNo = 1;
  FEof = false;
}

void TyrtCustomSource4::Next() {
  if (FEof)
    return;
  bool eof = false;
  // The handler gets the record being left. If it reports the end at record 3, FRecNo stays 3.
  if (OnGetNextRecord)
    OnGetNextRecord(this, FRecNo, eof);
  if (eof)
    FEof = true;
  else
    ++FRecNo;
}
