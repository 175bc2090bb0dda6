// TZDataset: the statement, its parameters and macros, the parameter
// source and master-detail link, and the stored form of the parameters.

#include "dataaccess/dataset/ZQuery.h"

#include "platform/rtl/Variants.h"

#include <QDataStream>
#include <QIODevice>

#include <algorithm>

namespace {

// Keeps a dataset's statement text and its parameters and macros in step, and makes a detail
// dataset follow its master. A change of text or checking options rescans the names; before text
// is built, the current values are copied into the parser's lists. A data source fills parameters
// by field name and requeries when the sent text changes. A master link either adds conditions to
// the statement or filters the loaded rows through a filter record, where FMasterIndex and that
// record remember the last master row so that cascades can compare old and new link values.
// Parameters can also be written to and read from a stream.
bool IsIdentChar(QChar c) {
  return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

} // namespace

// ---------------------------------------------------------------------------
// Statement, parameters and macros

QString TZDataset::Sql() const {
  return FSqlParser->Sql().join(u'\n');
}

// Setting the text it already has does nothing, so an open dataset stays open. A different text
// closes it first, because the parameters and macros are rebuilt from the new text.
void TZDataset::SetSql(const QString &Value) {
  if (Value == Sql())
    return;
  Close();
  FSqlParser->SetSqlText(Value);
  ParseParams();
}

// Rescans at once. Switching the check off empties the parameter list, and the values go with it:
// switching it on again finds the names but not their former values.
void TZDataset::SetParamCheck(bool Value) {
  FParamCheck = Value;
  ParseParams();
}

void TZDataset::SetMacroCheck(bool Value) {
  FMacroCheck = Value;
  ParseParams();
}

void TZDataset::SetMacroChar(QChar Value) {
  // The macros found so far stay; the next change of the text finds new ones.
  FMacroChar = Value;
}

// The comparison ignores case. An empty exclusion list lets every name through; ParseParams fills
// that list on its first run.
bool TZDataset::IsValidParamName(const QString &Value) const {
  return FExcludedParamNames.isEmpty() || !FExcludedParamNames.contains(Value, Qt::CaseInsensitive);
}

// Finds the parameters (":name") and macros ("%name") of the statement,
// keeping the values of those that stay.
void TZDataset::ParseParams() {
  // The exclusions are needed before the scan, and are filled only while the list is empty.
  if (FExcludedParamNames.isEmpty())
    FillExcludedParamNames(FExcludedParamNames);
  // Copies the old list, empties it, adds the names found and then copies the values back by way
  // of the old list. The copy has to come before Clear, or the values of the names that stay would
  // be lost.
  auto rescan = [this](TParams &List, bool Check, QChar Marker, bool IsParam) {
    TParams old;
    old.Assign(&List);
    List.Clear();
    if (!Check)
      return;
    TZSqlParamList found;
    TSqlParser::ScanParams(found, Sql(), Marker, IsParam ? ParserLink() : nullptr);
    // A name used several times gets one entry: "a=:id or b=:id" yields a single parameter id,
    // placed where it first appears.
    for (const TZSqlParam &p : found)
      if (!List.FindParam(p.Name))
        List.Add(p.Name);
    List.AssignValues(&old);
  };
  rescan(FParams, FParamCheck, u':', true);
  rescan(FMacros, FMacroCheck, FMacroChar, false);
}

// The parser substitutes from its own lists: they take the current values.
void TZDataset::SyncParserParams() {
  // Rebuilds the target from scratch, so names dropped from the dataset's list leave the parser's
  // list too. A null parameter is passed as an invalid QVariant together with its data type.
  auto fill = [](TZSqlParamList &Target, const TParams &Source) {
    Target.clear();
    for (int i = 0; i < Source.Count(); ++i) {
      const TParam *p = Source[i];
      Target.push_back(TZSqlParam{p->Name(), p->IsNull() ? QVariant() : p->Value(), p->DataType()});
    }
  };
  fill(FParserParams, FParams);
  fill(FParserMacros, FMacros);
}

void TZDataset::SetDataSource(TDataSource *Value) {
  // Checked before the link is made, so a refused source leaves the previous link in place. Null
  // is accepted and goes on to the link.
  if (Value && Value->IsLinkedTo(this))
    DatabaseError(QStringLiteral("Cyclic link in Dataset"));
  FDataLink.SetDataSource(Value);
}

void TZDataset::SetMasterSource(TDataSource *Value) {
  if (Value && Value->IsLinkedTo(this))
    DatabaseError(QStringLiteral("Cyclic link in Dataset"));
  FMasterLink.SetDataSource(Value);
  // The resolved column numbers belong to the former master. Emptying them makes
  // LocateMasterRecord and ApplyMasterLink call DefineLinkFields again.
  FMasterFields.clear();
  FSqlBuffer->SetFilterFieldCount(0);
}

void TZDataset::SetLinkFields(const QString &Value) {
  FLinkFields = Value.trimmed();
  FMasterFields.clear();
  FSqlBuffer->SetFilterFieldCount(0);
}

QString TZDataset::StatementText() {
  // Must come before Text(), which would otherwise substitute the values of an earlier call.
  SyncParserParams();
  return FSqlParser->Text();
}

namespace {
// An editor leaves one line break after the text: it is not sent.
QString TrimTrailingLineBreak(QString Text) {
  // At most two characters are removed, so a CR LF pair goes as a whole, while a text ending in
  // three LF keeps one of them.
  auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
  if (!Text.isEmpty() && isBreak(Text.back())) {
    Text.chop(1);
    if (!Text.isEmpty() && isBreak(Text.back()))
      Text.chop(1);
  }
  return Text;
}
} // namespace

QString TZDataset::SentStatementText() {
  return EncodeSqlText(TrimTrailingLineBreak(StatementText()));
}

// An active query reports the text it holds; otherwise the text is built from the current
// parameter and macro values.
QString TZDataset::RealSQL() {
  if (FQuery && FQuery->Active())
    return FQuery->Sql();
  return EncodeSqlText(StatementText());
}

// ---------------------------------------------------------------------------
// Parameter source and master link

bool TZDataset::CheckMasterState(TDataSet *DataSet) {
  // Without loAlwaysResync, or with either cascade option, the detail follows only a master that
  // is in browse state. The states below count only when loAlwaysResync is set and no cascade is.
  if (!(FLinkOptions & loAlwaysResync) || (FLinkOptions & (loCascadeUpdate | loCascadeDelete)))
    return DataSet->State() == dsBrowse;
  switch (DataSet->State()) {
  case dsBrowse:
  case dsInsert:
    FLinkCheck = false;
    return true;
  case dsEdit:
    // The first call during an edit is refused and sets FLinkCheck; later calls in the same edit
    // pass. Browse or insert state clears the flag, so the next edit begins with a refusal again.
    if (!FLinkCheck) {
      FLinkCheck = true;
      return false;
    }
    return true;
  default:
    return false;
  }
}

void TZDataset::SetParamsFromDataSource() {
  // An active master link takes precedence: the data source then fills no parameters.
  if (FMasterLink.Active() || !FDataLink.Active() || !CheckMasterState(FDataLink.DataSet()))
    return;
  bool any = false;
  // Parameters are matched to fields by name; those without a matching field keep their values.
  for (int i = 0; i < FParams.Count(); ++i)
    if (TField *f = FDataLink.DataSet()->FindField(FParams[i]->Name())) {
      FParams[i]->AssignField(f);
      any = true;
    }
  if (any) {
    // The values are part of the statement text, so comparing texts shows whether the query needs
    // a new one.
    const QString text = SentStatementText();
    if (text != FQuery->Sql())
      FQuery->SetSql(text);
  }
}

void TZDataset::ParamSourceChanged() {
  if (!FDataLink.Active() || !Active())
    return;
  CheckBrowseMode();
  // Taken before the parameters are filled, so that the comparison below can tell whether the new
  // row changed the statement. If it did not and the query is still active, the rows are left as
  // they are.
  const QString before = FQuery->Sql();
  SetParamsFromDataSource();
  if (FQuery->Sql() == before && FQuery->Active())
    return;
  DisableControls();
  try {
    RequeryCursor();
    First();
  } catch (...) {
    // Controls are enabled on the failing path as well, so the calls to DisableControls and
    // EnableControls stay paired.
    EnableControls();
    throw;
  }
  EnableControls();
}

// A link name: a column number within the columns, or a column alias.
int TZDataset::FindLinkField(TZDataset *DataSet, const QString &Name) const {
  QString name = Name;
  if (name.size() >= 2 &&
      (name[0] == u'"' || name[0] == u'`' || name[0] == u'\'' || name[0] == u'['))
    name = name.mid(1, name.size() - 2);
  TSqlFields *fields = DataSet->FSqlBuffer->SqlFields();
  bool isNumber = false;
  const int n = name.toInt(&isNumber);
  // Numbers count from 0, so "0" is the first column. A number outside the columns is not an error
  // here: it is tried as an alias below, and -1 is returned if that fails too.
  if (isNumber && n >= 0 && n < fields->Count())
    return n;
  for (int i = 0; i < fields->Count(); ++i)
    if (QString::compare(fields->GetItem(i)->Alias, name, Qt::CaseInsensitive) == 0)
      return i;
  return -1;
}

// Splits FLinkFields into pairs, master name first: "dept=dno; 2" links master column dept to
// detail column dno, then column 2 of both. The equals sign and second name may be left out, and
// pairs are separated by a semicolon, a comma or just a space. Returns false if the master is not
// a TZDataset or no fields are given, and raises an error for a name that cannot be resolved.
bool TZDataset::DefineLinkFields() {
  FMasterFields.clear();
  FDetailFields.clear();
  FSqlBuffer->SetFilterFieldCount(0);
  TDataSet *masterSet = FMasterLink.DataSet();
  auto *master = dynamic_cast<TZDataset *>(masterSet);
  if (!master || FLinkFields.trimmed().isEmpty())
    return false;
  // Tokens: names, numbers, quoted names and single delimiters.
  QStringList tokens;
  const QString &s = FLinkFields;
  for (int i = 0; i < s.size();) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    // A quoted name stays one token with its quotes, so it may contain spaces or delimiters;
    // FindLinkField takes the quotes off.
    if (c == u'"' || c == u'`' || c == u'\'' || c == u'[') {
      const QChar close = c == u'[' ? u']' : c;
      int j = s.indexOf(close, i + 1);
      j = j < 0 ? s.size() - 1 : j;
      tokens << s.mid(i, j - i + 1);
      i = j + 1;
    } else if (IsIdentChar(c)) {
      int j = i;
      while (j < s.size() && IsIdentChar(s[j]))
        ++j;
      tokens << s.mid(i, j - i);
      i = j;
    } else {
      tokens << QString(c);
      ++i;
    }
  }
  QStringList masterNames;
  // Before the detail's columns exist, its names cannot be checked, so only unresolved master
  // names raise an error then. Once they are known, every pair resolves on both sides, which keeps
  // FMasterFields[k] and FilterFields(k) about the same pair.
  const bool detailKnown = FSqlBuffer->SqlFields()->Count() > 0;
  for (int t = 0; t < tokens.size();) {
    const QString m = tokens[t++];
    QString d = m;
    if (t < tokens.size() && tokens[t] == u"=") {
      ++t;
      if (t < tokens.size())
        d = tokens[t++];
    }
    if (t < tokens.size() && (tokens[t] == u";" || tokens[t] == u","))
      ++t;
    const int mp = FindLinkField(master, m);
    if (mp < 0)
      DatabaseError(QStringLiteral("Incorrect links was defined"));
    const int dp = FindLinkField(this, d);
    if (dp < 0 && detailKnown)
      DatabaseError(QStringLiteral("Incorrect links was defined"));
    // Further pairs are ignored without an error once MaxSortFields - 1 are stored.
    if (static_cast<int>(FMasterFields.size()) >= MaxSortFields - 1)
      break;
    FMasterFields.push_back(mp);
    // An unresolved detail name is kept as written; ApplyMasterLink can still use it in a
    // condition.
    FDetailFields << (dp >= 0 ? FSqlBuffer->SqlFields()->GetItem(dp)->Alias : d);
    if (dp >= 0) {
      const int k = FSqlBuffer->FilterFieldCount();
      FSqlBuffer->SetFilterFields(k, dp);
      FSqlBuffer->SetFilterFieldCount(k + 1);
    }
    masterNames << master->FSqlBuffer->SqlFields()->GetItem(mp)->Alias;
  }
  FMasterLink.SetFieldNames(masterNames.join(QStringLiteral("; ")));
  return !FMasterFields.empty();
}

// Which master row the detail follows, and its link values in the filter record.
void TZDataset::LocateMasterRecord() {
  if (!FMasterLink.Active()) {
    FMasterIndex = -1;
    FMasterFields.clear();
    FSqlBuffer->SetFilterFieldCount(0);
    return;
  }
  auto *master = dynamic_cast<TZDataset *>(FMasterLink.DataSet());
  if (!master)
    return;
  // While a cascading master is being edited, the filter record must keep the old link values,
  // since CascadeMasterChange compares the new ones with them.
  if ((FLinkOptions & (loCascadeUpdate | loCascadeDelete)) && master->State() == dsEdit)
    return;
  if (FMasterFields.empty() && !DefineLinkFields())
    return;
  if (FSqlBuffer->FilterFieldCount() == 0 || !FSqlBuffer->FilterBuffer())
    return;
  // Clears the old link values first, so that if no master row is found the record does not go on
  // matching the previous one.
  FSqlBuffer->FreeRecord(FSqlBuffer->FilterBuffer(), true);
  if (!master->Active() || master->IsEmpty() || !master->CurrentRecord()) {
    FMasterIndex = -1;
    return;
  }
  if (master->RecNo() > 0) {
    const PRecordData mrec = master->CurrentRecord();
    FMasterIndex = mrec->Index;
    TSqlFields *mfields = master->FSqlBuffer->SqlFields();
    TSqlFields *fields = FSqlBuffer->SqlFields();
    for (int k = 0; k < FSqlBuffer->FilterFieldCount(); ++k) {
      const PFieldDesc md = mfields->GetItem(FMasterFields[k]);
      const PFieldDesc dd = fields->GetItem(FSqlBuffer->FilterFields(k));
      try {
        PlatformToBuffer(dd, master->BufferToPlatform(md, mrec), FSqlBuffer->FilterBuffer());
      } catch (const EConvertError &) {
        // A master value that does not convert to the detail column's type counts as a null link
        // value instead of stopping the move.
        FSqlBuffer->SetFieldNull(dd, true, FSqlBuffer->FilterBuffer());
      }
    }
  } else {
    // Negative like -1, so MasterChanged starts no cascade from it.
    FMasterIndex = -2;
  }
}

// Works in two ways. With loLinkRequery the link values become conditions in the statement and the
// query runs again; otherwise the loaded rows are filtered against the filter record. In both
// cases an active dataset ends on its first row, unless one of the early returns is taken.
void TZDataset::ApplyMasterLink() {
  if (!FMasterLink.Active()) {
    FMasterIndex = -1;
    return;
  }
  auto *master = dynamic_cast<TZDataset *>(FMasterLink.DataSet());
  if (FMasterFields.empty() && !DefineLinkFields())
    return;
  if (FLinkOptions & loLinkRequery) {
    QStringList conditions;
    const PRecordData mrec =
        master && master->Active() && !master->IsEmpty() ? master->CurrentRecord() : nullptr;
    FMasterIndex = mrec ? mrec->Index : -1;
    for (size_t k = 0; k < FMasterFields.size(); ++k) {
      const PFieldDesc md = master->FSqlBuffer->SqlFields()->GetItem(FMasterFields[k]);
      const QString ident = ProcessFieldIdent(FDetailFields.value(static_cast<int>(k)));
      // In SQL, a comparison with NULL by the equals sign is never true, so nulls need IS NULL.
      // Without a master row, every condition takes this form.
      if (!mrec || master->FSqlBuffer->GetFieldNull(md, mrec))
        conditions << ident + QStringLiteral(" IS NULL");
      else
        conditions << ident + u'=' + FieldValueToSql(master->FieldValueText(md, mrec), md);
    }
    const QString where = conditions.join(QStringLiteral(" AND "));
    // The same conditions on an active query would fetch the same link again, so the requery is
    // skipped.
    if (where == FSqlParser->ExtraWhere() && FQuery->Active())
      return;
    FSqlParser->SetExtraWhere(where);
    // A closed dataset only keeps the conditions in the parser; one that is opening also gets the
    // new text, but its cursor is not requeried from here.
    if (!Active() && State() != dsOpening)
      return;
    FQuery->SetSql(SentStatementText());
    if (State() == dsOpening)
      return;
    RequeryCursor();
  } else {
    // Conditions left from an earlier use of loLinkRequery would still narrow the rows on the
    // server, so they are removed before filtering locally.
    if (!FSqlParser->ExtraWhere().isEmpty()) {
      FSqlParser->SetExtraWhere(QString());
      FQuery->SetSql(SentStatementText());
      if (Active())
        RequeryCursor();
    }
    LocateMasterRecord();
    if (FMasterIndex == -1 && FSqlBuffer->FilterBuffer())
      FSqlBuffer->FreeRecord(FSqlBuffer->FilterBuffer(), true);
    FSqlBuffer->Filter();
  }
  if (Active())
    First();
}

// The master row the detail was filtered by has changed or gone: the
// detail rows follow (their link columns take the new values, or they go).
void TZDataset::CascadeMasterChange() {
  auto *master = dynamic_cast<TZDataset *>(FMasterLink.DataSet());
  if (!master || FSqlBuffer->FilterFieldCount() == 0)
    return;
  TSqlBuffer *mbuf = master->FSqlBuffer.get();
  PRecordData mrec = nullptr;
  bool removed = true;
  // Finds the remembered row by its Index and not by position. Each item has a state byte in front
  // of the record, hence state + 1, and rows already marked deleted are looked at too.
  for (int i = 0; i < mbuf->FillCount(); ++i) {
    uint8_t *state = mbuf->GetRealItem(i);
    auto *r = reinterpret_cast<PRecordData>(state + 1);
    if (*state != TZItemList::isUnused && r->Index == FMasterIndex) {
      mrec = r;
      removed = *state == TZItemList::isDeleted;
      break;
    }
  }
  if (!mrec || mrec->RecordType == ztUnmodified)
    return;
  const bool deleted = removed || mrec->RecordType == ztDeleted;
  TSqlFields *mfields = mbuf->SqlFields();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  std::vector<QVariant> newValues;
  bool differs = false;
  for (int k = 0; k < FSqlBuffer->FilterFieldCount(); ++k) {
    const PFieldDesc md = mfields->GetItem(FMasterFields[k]);
    const PFieldDesc dd = fields->GetItem(FSqlBuffer->FilterFields(k));
    const QVariant value = removed ? QVariant() : master->BufferToPlatform(md, mrec);
    newValues.push_back(value);
    // The filter record still holds the old link values; the new value is first brought to the
    // detail column's form so that both sides compare alike.
    if (BufferToPlatform(dd, FSqlBuffer->FilterBuffer()) != CheckedValue(dd, value))
      differs = true;
  }
  if (!deleted && !differs)
    return;
  if (deleted && !(FLinkOptions & loCascadeDelete))
    return;
  if (!deleted && !(FLinkOptions & loCascadeUpdate))
    return;
  DisableControls();
  const int savedRecNo = RecNo();
  const TZUpdateRecordTypes savedTypes = FSqlBuffer->FilterTypes();
  bool changed = false;
  // Runs after success and after failure alike. The row number counts from 1 and FCurRec from 0:
  // with row 5 saved and 3 rows left, min(4, 2) puts the cursor on the last row.
  auto restore = [&] {
    if (FSqlBuffer->FilterTypes() != savedTypes || changed) {
      FSqlBuffer->SetFilterTypes(savedTypes);
      FSqlBuffer->Filter();
      FSqlBuffer->SortRestore();
    }
    FCurRec = std::min(savedRecNo - 1, FSqlBuffer->Count() - 1);
    if (Active())
      Resync(0);
    EnableControls();
  };
  try {
    // Rows marked deleted are left out while the cascade walks the detail rows.
    FSqlBuffer->SetFilterTypes((1u << ztModified) | (1u << ztInserted) | (1u << ztUnmodified));
    FSqlBuffer->Filter();
    First();
    if (!deleted) {
      while (!Eof()) {
        const int before = FSqlBuffer->Count();
        bool edited = false;
        for (int k = 0; k < FSqlBuffer->FilterFieldCount(); ++k) {
          const PFieldDesc dd = fields->GetItem(FSqlBuffer->FilterFields(k));
          TField *f = dd->FieldObj;
          // Columns that already hold the new value are skipped, so a row with nothing to change
          // is neither edited nor posted.
          if (!f || f->AsVariant() == f->ValueOf(CheckedValue(dd, newValues[k])))
            continue;
          if (!edited)
            Edit();
          f->SetAsVariant(newValues[k]);
          edited = true;
        }
        if (edited) {
          Post();
          changed = true;
        }
        // A posted row may drop out of the filter because its link value changed. The next row
        // then moves into its position, and calling Next as well would skip that row.
        if (FSqlBuffer->Count() == before)
          Next();
      }
    } else {
      // There is no Next here: each deletion brings another row to the current position until none
      // is left.
      while (!Eof() && FSqlBuffer->Count() > 0) {
        Delete();
        changed = true;
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TZDataset::MasterChanged() {
  if (!FMasterLink.Active() || !Active())
    return;
  CheckBrowseMode();
  // A master row being inserted has no earlier link values to cascade from; -1 keeps the cascade
  // below from running.
  if (FMasterLink.DataSet()->State() == dsInsert)
    FMasterIndex = -1;
  if (!CheckMasterState(FMasterLink.DataSet()))
    return;
  // Must run before LocateMasterRecord, which overwrites both FMasterIndex and the old link values
  // the cascade depends on.
  if ((FLinkOptions & (loCascadeUpdate | loCascadeDelete)) && FMasterIndex >= 0)
    CascadeMasterChange();
  LocateMasterRecord();
  ApplyMasterLink();
}

void TZDataset::MasterDisabled() {
  FLinkCheck = false;
  FMasterIndex = -1;
  if (!Active() || IsDestroying())
    return;
  First();
  FLinkCheck = false;
  LocateMasterRecord();
  ApplyMasterLink();
  if (Active())
    Resync(0);
}

// ---------------------------------------------------------------------------
// The stored form of the parameters ("ParamData")

namespace {
constexpr quint8 ParamDataCollection = 14; // the value marker of a collection
}

void TZDataset::WriteParamData(TStream *Stream) const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out.setVersion(QDataStream::Qt_6_0);
  // The order and integer widths here must match ReadParamData. Two parameters start with five
  // bytes: the marker 14, then the count 2 as a 32-bit integer.
  out << ParamDataCollection << qint32(FParams.Count());
  for (int i = 0; i < FParams.Count(); ++i) {
    const TParam *p = FParams[i];
    out << p->Name() << qint32(p->DataType()) << qint32(p->ParamType()) << p->IsNull();
    // A null parameter still writes an invalid QVariant, so each entry has the same five parts.
    out << (p->IsNull() ? QVariant() : p->Value());
  }
  Stream->WriteBuffer(bytes.constData(), bytes.size());
}

void TZDataset::ReadParamData(TStream *Stream) {
  QByteArray bytes;
  char buf[4096];
  for (;;) {
    const qint64 n = Stream->Read(buf, sizeof buf);
    if (n <= 0)
      break;
    bytes.append(buf, static_cast<int>(n));
  }
  QDataStream in(bytes);
  // The stream version must equal the one in WriteParamData, since it governs how names and values
  // are encoded.
  in.setVersion(QDataStream::Qt_6_0);
  quint8 marker = 0;
  qint32 count = 0;
  in >> marker >> count;
  if (in.status() != QDataStream::Ok || marker != ParamDataCollection || count < 0)
    throw EReadError(QStringLiteral("Invalid property value"));
  // Entries are collected in a separate list, so a damaged or short stream raises its error before
  // FParams is touched.
  TParams read;
  for (qint32 i = 0; i < count; ++i) {
    QString name;
    qint32 dataType = 0, paramType = 0;
    bool isNull = true;
    QVariant value;
    in >> name >> dataType >> paramType >> isNull >> value;
    if (in.status() != QDataStream::Ok)
      throw EReadError(QStringLiteral("Invalid property value"));
    TParam *p = read.Add(name);
    p->SetDataType(static_cast<TFieldType>(dataType));
    p->SetParamType(static_cast<TParamType>(paramType));
    if (!isNull)
      p->SetValue(value);
  }
  // Every parameter read replaces its namesake; the others keep their values.
  for (int i = 0; i < read.Count(); ++i) {
    TParam *target = FParams.FindParam(read[i]->Name());
    if (!target)
      target = FParams.Add(read[i]->Name());
    target->Assign(read[i]);
  }
}
