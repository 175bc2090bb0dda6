// TZDataset: locate, lookup and find, local and server filters, sorting
// and index selection.

#include "dataaccess/dataset/ZQuery.h"

#include "platform/rtl/Variants.h"

// ---------------------------------------------------------------------------
// Search

namespace {

// An exact decimal's text without the zeros its column's scale adds, so
// that 1.5 finds the 1.500000 of a DECIMAL(20,6) column.
QString decimalKeyText(const PFieldDesc Desc, QString Text) {
  // Only the two exact decimal types are trimmed, and only if there is a point: "2.000" becomes
  // "2", while "100" keeps its zeros.
  if ((Desc->FieldType != ftFMTBcd && Desc->FieldType != ftBCD) || !Text.contains(u'.'))
    return Text;
  while (Text.endsWith(u'0'))
    Text.chop(1);
  if (Text.endsWith(u'.'))
    Text.chop(1);
  return Text;
}

} // namespace

// Returns the position in the buffer, counted from 0, or -1, without moving the current record.
// With any option set, the keys are compared as text, folded or shortened as asked; with none,
// they are first put into column form and nulls are compared separately. Rows are fetched as the
// search reaches them.
int TZDataset::LocateRecordIndex(const QString &KeyFields, const QVariant &KeyValues,
                                 TLocateOptions Options) {
  CheckBrowseMode();
  TZBusyCursor cursor(HasOption(doHourGlass));
  int32_t keys[MaxSortFields];
  int keyCount = 0;
  FSqlBuffer->ProcessFieldList(KeyFields, keys, keyCount);
  if (keyCount == 0)
    return -1;
  QVariantList values;
  // A single key may be given as a plain value or as a list of one; several keys need a list of
  // the same length as the field list.
  if (keyCount == 1 && KeyValues.typeId() != QMetaType::QVariantList)
    values << KeyValues;
  else
    values = KeyValues.toList();
  if (values.size() != keyCount)
    DatabaseError(QStringLiteral("Incorrect arguments number"));
  TSqlFields *fields = FSqlBuffer->SqlFields();
  // The key values in the columns' own form, in one scratch record.
  TTempRecord key(FCacheBuffer.get());
  std::vector<QString> texts;
  for (int k = 0; k < keyCount; ++k) {
    const PFieldDesc d = fields->GetItem(keys[k]);
    const QVariant v = values[k];
    if (Options) {
      QString t = VarIsClear(v) ? QStringLiteral("NULL")
                                : (v.typeId() == QMetaType::QString ? v.toString() : QString());
      // Values that are not strings go through the column's own form first, so that their text is
      // formatted like that of the rows. Strings are compared as given, which lets a partial key
      // be only the start of a value.
      if (!VarIsClear(v) && v.typeId() != QMetaType::QString) {
        PlatformToBuffer(d, v, key.Get());
        t = FieldValueText(d, key.Get());
      }
      t = decimalKeyText(d, t);
      // The key is folded once here, and each row's text in the loop below; both sides need it.
      if (Options & loCaseInsensitive)
        t = t.toUpper();
      texts.push_back(t);
    } else {
      PlatformToBuffer(d, v, key.Get());
    }
  }
  const TSortType savedSort = FSqlBuffer->SortType();
  for (int pos = 0;; ++pos) {
    // Reads on only when the position passes the loaded rows, so a match near the start leaves the
    // rest on the server.
    while (pos >= FSqlBuffer->Count() && !FQuery->Eof())
      FetchRow();
    if (pos >= FSqlBuffer->Count())
      return -1;
    // A row hidden by the filter is never a match, even if its keys agree.
    if (Filtered() && !IsRecordVisible(pos))
      continue;
    const PRecordData r = FSqlBuffer->GetItem(pos);
    bool match = true;
    if (Options) {
      for (int k = 0; k < keyCount && match; ++k) {
        const PFieldDesc d = fields->GetItem(keys[k]);
        QString t = decimalKeyText(d, FieldValueText(d, r));
        if (Options & loCaseInsensitive)
          t = t.toUpper();
        // The row's text is cut to the key's length: "Smith" against the key "Sm" becomes "Sm" and
        // matches. An empty key text matches any row.
        if (Options & loPartialKey)
          t = t.left(texts[k].size());
        match = t == texts[k];
      }
    } else {
      Q_UNUSED(savedSort);
      for (int k = 0; k < keyCount && match; ++k) {
        const int32_t one = keys[k];
        const PFieldDesc d = fields->GetItem(one);
        const bool n1 = FSqlBuffer->GetFieldNull(d, r), n2 = FSqlBuffer->GetFieldNull(d, key.Get());
        // A null matches only another null; texts are compared when neither side is null.
        match = n1 || n2 ? n1 == n2 : FieldValueText(d, r) == FieldValueText(d, key.Get());
      }
    }
    if (match)
      return pos;
  }
}

// The before-scroll event fires even if the search then fails, the after-scroll event only on
// success. A miss leaves FCurRec as it was but still sets Found to false.
bool TZDataset::Locate(const QString &KeyFields, const QVariant &KeyValues,
                       TLocateOptions Options) {
  DoBeforeScroll();
  const int pos = LocateRecordIndex(KeyFields, KeyValues, Options);
  SetFound(pos >= 0);
  if (pos >= 0) {
    FCurRec = pos;
    Resync(0);
    DoAfterScroll();
  }
  return pos >= 0;
}

// Reads the values straight from the record found, so the current row does not move and no scroll
// events fire from here. Without a match the result is false; one result field gives a plain
// value, any other number a list, with Null() for empty columns.
QVariant TZDataset::Lookup(const QString &KeyFields, const QVariant &KeyValues,
                           const QString &ResultFields) {
  int32_t result[MaxSortFields];
  int resultCount = 0;
  FSqlBuffer->ProcessFieldList(ResultFields, result, resultCount);
  const int pos = LocateRecordIndex(KeyFields, KeyValues, 0);
  if (pos < 0)
    return QVariant(false);
  QVariantList values;
  const PRecordData r = FSqlBuffer->GetItem(pos);
  for (int i = 0; i < resultCount; ++i) {
    const PFieldDesc d = FSqlBuffer->SqlFields()->GetItem(result[i]);
    const QVariant v = BufferToPlatform(d, r);
    values << (v.isValid() ? (d->FieldObj ? d->FieldObj->ValueOf(v) : v) : Null());
  }
  return values.size() == 1 ? values[0] : QVariant(values);
}

// Builds a field list and values in the shape that LocateRecordIndex accepts: a plain value for
// one key, a list otherwise. The key columns of all tables in the statement are joined.
void TZDataset::FormKeyValuesOf(const TRecordData *Record, bool KeysOnly, QVariant &KeyValues,
                                QString &KeyFields) {
  KeyFields.clear();
  QVariantList values;
  TSqlFields *fields = FSqlBuffer->SqlFields();
  TZTableList &tables = FSqlParser->Tables();
  for (int t = 0; t < tables.Count(); ++t)
    for (int c : GetKeyFieldList(tables.GetItems(t), KeysOnly)) {
      const PFieldDesc d = fields->GetItem(c);
      // Columns without a field object are left out. The limit matches the MaxSortFields entries
      // of the key array in LocateRecordIndex.
      if (!d->FieldObj || values.size() >= MaxSortFields)
        continue;
      const QString alias =
          d->Alias.contains(u' ') ? u'"' + d->Alias + u'"' : ProcessFieldIdent(d->Alias);
      KeyFields += (KeyFields.isEmpty() ? QString() : QStringLiteral(",")) + alias;
      const QVariant v = BufferToPlatform(d, Record);
      values << (v.isValid() ? d->FieldObj->ValueOf(v) : QVariant());
    }
  KeyValues = values.size() == 1 ? values[0] : QVariant(values);
}

void TZDataset::FormKeyValues(QString &KeyFields, QVariant &KeyValues) {
  KeyFields.clear();
  // Without a current record, the field list comes back empty and KeyValues is left untouched, so
  // callers should test the field list.
  if (const PRecordData r = CurrentRecord())
    FormKeyValuesOf(r, false, KeyValues, KeyFields);
}

// The filter expression applies to the search even when the dataset is not
// filtered. A forward search reads further rows only as far as it searches.
bool TZDataset::FindRecord(bool Restart, bool GoForward) {
  CheckBrowseMode();
  DoBeforeScroll();
  int pos;
  if (Restart && GoForward)
    pos = 0;
  else if (Restart) {
    // Searching backwards from the end needs the true last row, so all remaining rows are read
    // first.
    FetchRemainingRows(true);
    pos = FSqlBuffer->Count() - 1;
  } else
    pos = GoForward ? FCurRec + 1 : FCurRec - 1;
  const bool saved = FForceFilter;
  // Makes the filter count for the visibility checks below. The former value is put back on both
  // the normal and the failing path, since leaving it set would affect later checks.
  FForceFilter = true;
  bool found = false;
  try {
    if (GoForward && pos >= FSqlBuffer->Count() && !FQuery->Eof())
      FetchRow();
    while (pos >= 0 && pos < FSqlBuffer->Count()) {
      if (IsRecordVisible(pos)) {
        found = true;
        break;
      }
      // The position moves before the fetch test, so a forward search asks for another row only
      // after all loaded ones have been rejected.
      pos += GoForward ? 1 : -1;
      if (GoForward && pos >= FSqlBuffer->Count() && !FQuery->Eof())
        FetchRow();
    }
  } catch (...) {
    FForceFilter = saved;
    throw;
  }
  FForceFilter = saved;
  SetFound(found);
  if (found) {
    FCurRec = pos;
    Resync(0);
    DoAfterScroll();
  }
  return found;
}

// ---------------------------------------------------------------------------
// Filter and sort

void TZDataset::SetOptions(TZDatasetOptions Value) {
  if (Value == FOptions)
    return;
  // The exclusive or leaves only the bits that differ, so the statement is refreshed only if
  // doSqlFilter itself was switched while a filter is in use.
  const bool sqlFilterChanged = (Value ^ FOptions) & ZOpt(doSqlFilter);
  FOptions = Value;
  if (sqlFilterChanged && Filtered() && !Filter().trimmed().isEmpty())
    SqlFilterRefresh(false);
}

void TZDataset::SetFilterText(const QString &Value) {
  const QString text = Value.trimmed();
  if (text == Filter())
    return;
  if (HasOption(doSqlFilter)) {
    try {
      FParser.SetEquation(text);
    } catch (const Exception &) {
      // The server reads the text; the local parser need not.
    }
  } else {
    // For a local filter, a parse error leaves the method before the new text is stored, so
    // Filter() keeps its former value.
    FParser.SetEquation(text);
  }
  TDataSet::SetFilterText(text);
  if (Filtered() && HasOption(doSqlFilter))
    SqlFilterRefresh(false);
  else if (Filtered() && Active())
    First();
}

void TZDataset::SetFiltered(bool Value) {
  if (Value == Filtered())
    return;
  TDataSet::SetFiltered(Value);
  if (!Active())
    return;
  // A server filter changes the statement and needs a refresh, but only if there is filter text. A
  // local one needs no new query, just a move to the first row.
  if (HasOption(doSqlFilter)) {
    if (!Filter().trimmed().isEmpty())
      SqlFilterRefresh(false);
  } else {
    First();
  }
}

// Does nothing if the text to send equals the query's text, unless bForce is set. SetSortFields
// also uses it when the server does the sorting.
void TZDataset::SqlFilterRefresh(bool bForce) {
  if (!Active())
    return;
  const QString text = SentStatementText();
  if (text == FQuery->Sql() && !bForce)
    return;
  FQuery->Close();
  FQuery->SetSql(text);
  RequeryCursor();
  First();
}

// The arguments are tried in order: a field list sorts by it, otherwise Clear removes the sort,
// otherwise Inverse reverses it. All rows are read first, because rows still on the server could
// not take part in a local sort.
void TZDataset::SortRecords(const QString &Fields, TSortType Type, bool Inverse, bool Clear) {
  FetchRemainingRows(true);
  TZBusyCursor cursor(HasOption(doHourGlass));
  const PRecordData current = CurrentRecord();
  // The record's Index identifies it independently of its position, so the same row can be made
  // current again after the sort has moved it.
  const int index = current ? current->Index : -1;
  if (!Fields.isEmpty()) {
    FSqlBuffer->SetSort(Fields, Type);
  } else if (Clear) {
    FSqlBuffer->SetSort(QString(), stAscending);
  } else if (Inverse) {
    FSqlBuffer->SortInverse();
  }
  if (index >= 0) {
    const int pos = FSqlBuffer->IndexOfIndex(index);
    if (pos >= 0)
      FCurRec = pos;
  }
  if (Active())
    Resync(0);
}

void TZDataset::SortByField(const QString &Fields) {
  CheckBrowseMode();
  SortRecords(Fields, stAscending, false, false);
}

void TZDataset::SortDescByField(const QString &Fields) {
  CheckBrowseMode();
  SortRecords(Fields, stDescending, false, false);
}

void TZDataset::SortInverse() {
  CheckBrowseMode();
  // The sort type passed here has no effect, since it is used only with a field list.
  SortRecords(QString(), stAscending, true, false);
}

void TZDataset::SortClear() {
  CheckBrowseMode();
  SortRecords(QString(), stAscending, false, true);
}

// For a local sort, only the first line counts, written as a field with an optional "=DESC":
// "2=desc" sorts by the second field, descending. While the dataset is closed, the value is only
// stored.
void TZDataset::SetSortFields(const QStringList &Value) {
  if (Value == FSortFields)
    return;
  FSortFields = Value;
  if (!Active())
    return;
  DisableControls();
  try {
    if (HasOption(doSqlSort)) {
      SqlFilterRefresh(false);
    } else if (FSortFields.isEmpty() || FSortFields.first().trimmed().isEmpty()) {
      SortClear();
    } else {
      const QString line = FSortFields.first();
      const int eq = line.indexOf(u'=');
      QString name = (eq < 0 ? line : line.left(eq)).trimmed();
      const bool desc = eq >= 0 && line.mid(eq + 1).trimmed().compare(QLatin1String("DESC"),
                                                                      Qt::CaseInsensitive) == 0;
      bool isNumber = false;
      const int n = name.toInt(&isNumber);
      // Field numbers count from 1 here, hence n - 1. A field that is really named like the number
      // takes precedence.
      if (isNumber && n >= 1 && n <= FieldCount() && !FindField(name))
        name = Fields()->Fields(n - 1)->FieldName();
      if (desc)
        SortDescByField(name);
      else
        SortByField(name);
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

// The name is stored even while the dataset is closed, but sorting needs it open. It is either a
// list of fields or the name of an index definition, which supplies the fields and the direction.
void TZDataset::SetIndex(const QString &Name, bool FieldsIndex) {
  FIndexName = Name;
  FFieldsIndex = FieldsIndex;
  if (!Active())
    return;
  QString fields;
  bool desc = false;
  if (FieldsIndex) {
    fields = Name;
  } else {
    // An unknown index name leaves the field list empty, which clears the sort below instead of
    // raising an error.
    const int i = FIndexDefs.IndexOf(Name);
    if (i >= 0) {
      fields = FIndexDefs[i]->Fields();
      desc = FIndexDefs[i]->Options() & ixDescending;
    }
  }
  try {
    if (fields.trimmed().isEmpty())
      SortRecords(QString(), stAscending, false, true);
    else
      SortRecords(fields, desc ? stDescending : stAscending, false, false);
  } catch (const EDatabaseError &) {
    // If the fields cannot be sorted by, the rows fall back to no sort and the database error goes
    // no further.
    SortRecords(QString(), stAscending, false, true);
  }
}

void TZDataset::SetIndexName(const QString &Value) {
  // Both index properties share FIndexName, so the kind is compared as well: the same text changes
  // meaning when it turns from a field list into an index name.
  if (Value != FIndexName || FFieldsIndex)
    SetIndex(Value, false);
}

void TZDataset::SetIndexFieldNames(const QString &Value) {
  if (Value != FIndexName || !FFieldsIndex)
    SetIndex(Value, true);
}

void TZDataset::GetIndexNames(QStringList &List) {
  List.clear();
  for (int i = 0; i < FIndexDefs.Count(); ++i)
    List << FIndexDefs[i]->Name();
}
