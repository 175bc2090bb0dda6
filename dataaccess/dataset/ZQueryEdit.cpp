// TZDataset: editing, posting and cached updates, and the INSERT, UPDATE,
// DELETE and refresh statements generated for them.

#include "dataaccess/dataset/ZQuery.h"

#include "dataaccess/dataset/ZSqlUpdate.h"

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTime>

#include <algorithm>
#include <exception>
#include <limits>

namespace {

const QString kNull = QStringLiteral("NULL");

// Digits with an optional sign and decimal point: a number as it is, checked
// without converting it (this runs for every value of every new row).
bool IsPlainNumberText(const QString &Text) {
  qsizetype i = Text.startsWith(u'-') ? 1 : 0;
  bool digits = false, point = false;
  for (; i < Text.size(); ++i) {
    const QChar c = Text[i];
    if (c >= u'0' && c <= u'9')
      digits = true;
    else if (c == u'.' && !point)
      point = true;
    else
      return false;
  }
  return digits;
}

QString DateTimeText(const QDateTime &d) {
  QString s = d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (d.time().msec())
    s += u'.' + QString::number(d.time().msec()).rightJustified(3, u'0');
  return s;
}

QString TimeText(const QTime &t) {
  QString s = t.toString(QStringLiteral("HH:mm:ss"));
  if (t.msec())
    s += u'.' + QString::number(t.msec()).rightJustified(3, u'0');
  return s;
}

} // namespace

// ---------------------------------------------------------------------------
// Editing

int TZDataset::FindCache(int Index) const {
  for (int i = 0; i < FCacheBuffer->Count(); ++i)
    if (FCacheBuffer->GetItem(i)->Index == Index)
      return i;
  return -1;
}

void TZDataset::RemoveCache(int Index) {
  const int c = FindCache(Index);
  if (c >= 0)
    FCacheBuffer->Delete(c);
}

bool TZDataset::UpdatesPending() const {
  if (!Active())
    return false;
  return State() == dsEdit || State() == dsInsert || FCacheBuffer->Count() > 0;
}

TUpdateStatus TZDataset::UpdateStatus() const {
  const PRecordData r = CurrentRecord();
  if (!r)
    return usUnmodified;
  switch (r->RecordType) {
  case ztModified:
    return usModified;
  case ztInserted:
    return usInserted;
  case ztDeleted:
    return usDeleted;
  default:
    return usUnmodified;
  }
}

QString TZDataset::EvaluateDefaultValue(const TFieldDesc *, const QString &Expression) {
  const QString text = Expression.trimmed();
  if (text.isEmpty())
    return QString();
  static const QRegularExpression number(QStringLiteral("^[+-]?\\d+(\\.\\d+)?$"));
  if (number.match(text).hasMatch())
    return text;
  if (text.size() >= 2 && (text[0] == u'\'' || text[0] == u'"') && text.endsWith(text[0])) {
    QString inner = text.mid(1, text.size() - 2);
    inner.replace(QString(2, text[0]), QString(text[0]));
    return inner;
  }
  try {
    return FTransact ? FTransact->ExecFunc(text) : QString();
  } catch (...) {
    return QString();
  }
}

void TZDataset::SetDefaultFieldValue(const TFieldDesc *FieldDesc, const QString &Text,
                                     PRecordData Record) {
  StoreServerText(FieldDesc, Text, Record);
}

bool TZDataset::IsDefaultApplicable(const TFieldDesc *FieldDesc) {
  return !FieldDesc->Default.isEmpty();
}

void TZDataset::InitBlobFields(PRecordData Record) {
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (!TSqlBuffer::IsBlobType(d->FieldType))
      continue;
    PRecordBlob blob = TSqlBuffer::RecordBlob(d, Record);
    if (TSqlBuffer::FieldBlock(d, Record)[0] == 0)
      continue; // a value is already there
    blob->BlobType = d->BlobType;
    blob->Handle = TBlobHandle{};
    blob->Data = nullptr;
    blob->Size = 0;
  }
}

// A new record: defaults of the field objects and of the server, then the
// master's link values.
void TZDataset::InternalInitRecord(TRecordBuffer &Buffer) {
  ClearBuffer(Buffer);
  PRecordData record = ScratchRecord();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (d->FieldObj && !d->FieldObj->DefaultExpression().isEmpty()) {
      StoreServerText(d,
                      HasOption(doCalcDefault)
                          ? EvaluateDefaultValue(d, d->FieldObj->DefaultExpression())
                          : d->FieldObj->DefaultExpression(),
                      record);
    } else if (d->Default != NoDefaultMarker() && HasOption(doAutoFillDefs) &&
               d->AutoType == atNone && !d->Table.isEmpty() && IsDefaultApplicable(d)) {
      SetDefaultFieldValue(d, d->Default, record);
    }
  }
  if (FMasterLink.Active()) {
    if (FMasterIndex == -1)
      LocateMasterRecord();
    if (FMasterIndex != -1)
      for (int k = 0; k < FSqlBuffer->FilterFieldCount(); ++k) {
        const PFieldDesc d = fields->GetItem(FSqlBuffer->FilterFields(k));
        PlatformToBuffer(d, BufferToPlatform(d, FSqlBuffer->FilterBuffer()), record);
      }
  }
  InitBlobFields(record);
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (d->FieldNo >= 0 && d->FieldNo < Buffer.Values.size())
      Buffer.Values[d->FieldNo] = BufferToPlatform(d, record);
  }
  FCacheBuffer->FreeRecord(record, true);
}

void TZDataset::InternalEdit() {
  if (!FCachedUpdates && HasOption(doRefreshBeforeEdit))
    if (const PRecordData r = CurrentRecord(); r && RefreshRecord(r)) {
      RecordToPlatform(r, FActiveBuffer);
      Resync(0);
    }
}

void TZDataset::ValidateConstraints() {
  auto check = [this](const QString &Constraint,
                      const std::function<QVariant(const QString &)> &Value) {
    FCCParser.SetEquation(Constraint);
    for (int v = 0; v < FCCParser.VarCount(); ++v) {
      const QString name = FCCParser.GetVarName(v);
      FCCParser.SetVar(name, Value(name));
    }
    const QVariant result = FCCParser.Evalute();
    if (result.typeId() != QMetaType::Bool || !result.toBool())
      DatabaseError(
          Format(QStringLiteral("Record or field constraint failed  : %s"), {Constraint}));
  };
  for (int i = 0; i < FFields.Count(); ++i) {
    TField *f = FFields[i];
    if (f->ReadOnly() || f->CustomConstraint().trimmed().isEmpty())
      continue;
    const TFieldDesc *d = FieldDescOf(f);
    if (!d || d->ReadOnly)
      continue;
    check(f->CustomConstraint(), [f](const QString &) { return f->AsVariant(); });
  }
  for (const QString &constraint : FConstraints) {
    if (constraint.trimmed().isEmpty())
      continue;
    check(constraint, [this](const QString &Name) { return FieldByName(Name)->AsVariant(); });
  }
}

void TZDataset::InternalPost() {
  ValidateConstraints();
  if (State() == dsEdit)
    PostEditedRecord();
  else
    InternalAddRecord(FActiveBuffer.BookmarkFlag == bfEOF);
}

void TZDataset::InternalAddRecord(bool Append) {
  if (Append || FCurRec < 0 || FCurRec >= FSqlBuffer->Count()) {
    FetchRemainingRows(true);
    Append = true;
  }
  const PRecordData r = Append ? FSqlBuffer->Add() : FSqlBuffer->Insert(FCurRec);
  if (Append)
    FCurRec = FSqlBuffer->Count() - 1;
  const int index = r->Index;
  auto removeNew = [this, index] {
    RemoveCache(index);
    const int pos = FSqlBuffer->SafeIndexOfIndex(index);
    if (pos >= 0)
      FSqlBuffer->Delete(pos);
    FCurRec = std::min(FCurRec, FSqlBuffer->Count() - 1);
  };
  try {
    PlatformToRecord(FActiveBuffer, r);
  } catch (...) {
    removeNew();
    throw;
  }
  r->RecordType = ztInserted;
  PrepareInsertedRecord(r);
  FCacheBuffer->CopyRecord(r, FCacheBuffer->Add(), true);
  FinishPost(index, removeNew, true);
}

void TZDataset::PostEditedRecord() {
  const PRecordData r = CurrentRecord();
  if (!r)
    return;
  TTempRecord saved(FCacheBuffer.get());
  FCacheBuffer->CopyRecord(r, saved.Get(), true);
  const int index = r->Index;
  const TZRecordType savedType = r->RecordType;
  if (r->RecordType == ztUnmodified)
    r->RecordType = ztModified;
  bool addedCopy = false;
  if (FindCache(index) < 0) {
    const PRecordData c = FCacheBuffer->Add();
    FCacheBuffer->CopyRecord(r, c, true);
    c->RecordType = ztModified;
    addedCopy = true;
  }
  auto restore = [&] {
    FSqlBuffer->CopyRecord(saved.Get(), r, false);
    r->RecordType = savedType;
    if (addedCopy)
      RemoveCache(index);
    const int pos = FSqlBuffer->SafeIndexOfIndex(index);
    if (pos >= 0)
      FCurRec = pos;
  };
  try {
    PlatformToRecord(FActiveBuffer, r);
  } catch (...) {
    restore();
    throw;
  }
  FinishPost(index, restore);
}

void TZDataset::FinishPost(int Index, const std::function<void()> &Undo, bool NewRow) {
  if (FSqlBuffer->FilterItem(FCurRec))
    FCurRec = std::min(FSqlBuffer->Count() - 1, FCurRec);
  if (!FCachedUpdates && NewRow && FInPostBatch) {
    FBatchRows.emplace_back(Index, FBatchPosted++);
  } else if (!FCachedUpdates) {
    try {
      PostUpdatesNow();
    } catch (...) {
      Undo();
      throw;
    }
  }
  if (FSqlBuffer->SortFieldCount() > 0 || FSqlBuffer->IsSortInverse()) {
    FSqlBuffer->SortRestore();
    const int pos = FSqlBuffer->IndexOfIndex(Index);
    if (pos >= 0)
      FCurRec = pos;
  }
}

void TZDataset::InternalDelete() {
  if (!CanModify())
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
  const PRecordData r = CurrentRecord();
  if (!r)
    return;
  const int index = r->Index;
  if (r->RecordType == ztInserted) {
    RemoveCache(index);
    FSqlBuffer->Delete(FCurRec);
  } else {
    const TZRecordType beforeType = r->RecordType;
    r->RecordType = ztDeleted;
    bool added = false;
    TZRecordType copyType = ztDeleted;
    const int c = FindCache(index);
    if (c >= 0) {
      copyType = FCacheBuffer->GetItem(c)->RecordType;
      FCacheBuffer->GetItem(c)->RecordType = ztDeleted;
    } else {
      FCacheBuffer->CopyRecord(r, FCacheBuffer->Add(), true);
      added = true;
    }
    FSqlBuffer->FilterItem(FCurRec);
    if (!FCachedUpdates) {
      try {
        PostUpdatesNow();
      } catch (...) {
        r->RecordType = beforeType;
        if (added)
          RemoveCache(index);
        else if (const int k = FindCache(index); k >= 0)
          FCacheBuffer->GetItem(k)->RecordType = copyType;
        if (FSqlBuffer->IndexOfIndex(index) < 0)
          FSqlBuffer->Filter();
        const int pos = FSqlBuffer->IndexOfIndex(index);
        if (pos >= 0)
          FCurRec = pos;
        throw;
      }
    }
  }
  FCurRec = std::min(FCurRec, FSqlBuffer->Count() - 1);
}

void TZDataset::PostUpdatesNow() {
  if (!FBatchRows.empty()) {
    SendPostBatch();
    return;
  }
  FlushCachedUpdates();
  CommitCachedRecords();
}

void TZDataset::BeginPostBatch(TPostBatchError OnRowError) {
  FlushPostBatch();
  FOnBatchRowError = std::move(OnRowError);
  FInPostBatch = true;
  FBatchPosted = 0;
}

void TZDataset::FlushPostBatch() {
  if (!FBatchRows.empty())
    SendPostBatch();
}

void TZDataset::EndPostBatch() {
  const auto end = qScopeGuard([this] {
    FInPostBatch = false;
    FOnBatchRowError = nullptr;
  });
  FlushPostBatch();
}

// The waiting rows are the first changes in the cache (each other change
// sends them first). The write stops at a refused row: it leaves the
// dataset, and the write goes on after it.
void TZDataset::SendPostBatch() {
  std::vector<std::pair<int, int>> rows;
  rows.swap(FBatchRows);
  for (;;) {
    try {
      FlushCachedUpdates();
      break;
    } catch (const EDatabaseError &e) {
      int failed = -1;
      for (int i = 0; i < FCacheBuffer->Count() && failed < 0; ++i)
        if (FCacheBuffer->GetItem(i)->RecordType != ztUnmodified)
          failed = FCacheBuffer->GetItem(i)->Index;
      const auto row = std::find_if(rows.begin(), rows.end(),
                                    [failed](const auto &r) { return r.first == failed; });
      if (row == rows.end()) {
        // The change being posted failed: the rows written before it are
        // settled, and the change is undone by its post.
        for (const auto &[index, place] : rows)
          if (const int k = FindCache(index);
              k >= 0 && FCacheBuffer->GetItem(k)->RecordType == ztUnmodified)
            RemoveCache(index);
        throw;
      }
      RemoveCache(failed);
      if (const int pos = FSqlBuffer->SafeIndexOfIndex(failed); pos >= 0)
        FSqlBuffer->Delete(pos);
      FCurRec = std::min(FCurRec, FSqlBuffer->Count() - 1);
      if (FOnBatchRowError)
        FOnBatchRowError(row->second, e.Message());
    }
  }
  CommitCachedRecords();
}

// Every row of the main buffer, listed or hidden by the filter.
namespace {
template <class F> void ForEachStoredRecord(TSqlBuffer *Buffer, F &&f) {
  for (int i = Buffer->FillCount() - 1; i >= 0; --i) {
    uint8_t *state = Buffer->GetRealItem(i);
    if (*state == TZItemList::isListed || *state == TZItemList::isHidden)
      f(reinterpret_cast<PRecordData>(state + 1));
  }
}
} // namespace

// Only rows with a copy in the cache can have changed, so the rest of the
// buffer is not walked: a post costs the same however many rows came before.
void TZDataset::CommitCachedRecords() {
  std::vector<int> deleted, hidden;
  auto settle = [&](PRecordData r) {
    if (r->RecordType == ztDeleted)
      deleted.push_back(r->Index);
    else
      r->RecordType = ztUnmodified;
  };
  for (int i = 0; i < FCacheBuffer->Count(); ++i) {
    const int index = FCacheBuffer->GetItem(i)->Index;
    if (const int pos = FSqlBuffer->IndexOfIndex(index); pos >= 0)
      settle(FSqlBuffer->GetItem(pos));
    else
      hidden.push_back(index);
  }
  FCacheBuffer->ClearBuffer(false);
  if (!hidden.empty()) {
    std::sort(hidden.begin(), hidden.end());
    ForEachStoredRecord(FSqlBuffer.get(), [&](PRecordData r) {
      if (std::binary_search(hidden.begin(), hidden.end(), r->Index))
        settle(r);
    });
  }
  for (int index : deleted) {
    const int pos = FSqlBuffer->SafeIndexOfIndex(index);
    if (pos >= 0)
      FSqlBuffer->Delete(pos);
  }
  if (FCurRec >= FSqlBuffer->Count())
    FCurRec = FSqlBuffer->Count() - 1;
}

void TZDataset::FlushCachedUpdates() {
  if (!CanModify() || FCacheBuffer->Count() == 0)
    return;
  const int saved = FCurRec;
  FNewValueState = true;
  QString pending;
  // The server's own error of a refused change, its code kept for callers
  // that tell a lost session from a refused row.
  std::exception_ptr refused;
  bool handlerCalled = false;
  auto applied = [this](PRecordData copy, PRecordData live) {
    if (copy->RecordType == ztModified || copy->RecordType == ztInserted)
      AfterPostRecord(copy, live);
    copy->RecordType = ztUnmodified;
    const int pos = FSqlBuffer->IndexOfIndex(live->Index);
    if (live->RecordType == ztDeleted) {
      if (pos >= 0)
        FSqlBuffer->Delete(pos);
    } else {
      live->RecordType = ztUnmodified;
      // A row brought back to be written is hidden again when the
      // buffer's filter does not take it.
      if (pos >= 0)
        FSqlBuffer->FilterItem(pos);
    }
  };
  const bool batches = !OnUpdateRecord && !FUpdateObject;
  // A refused batch is sent again in halves, so that the row the server
  // refuses is found in a few statements; the last few rows around it go
  // one by one (up to singlyUntil). The batches grow again after it.
  int singlyUntil = -1;
  int batchRows = std::numeric_limits<int>::max();
  for (int i = 0; i < FCacheBuffer->Count(); ++i) {
    const PRecordData copy = FCacheBuffer->GetItem(i);
    if (copy->RecordType == ztUnmodified)
      continue;
    if (batches && copy->RecordType == ztInserted && i >= singlyUntil) {
      // New rows go in together; a batch the server refuses is sent again
      // row by row, so that the error names its row.
      int refused = 0;
      const std::vector<std::pair<PRecordData, PRecordData>> rows =
          SendInsertBatch(i, &refused, batchRows);
      if (!rows.empty()) {
        if (batchRows <= std::numeric_limits<int>::max() / 2)
          batchRows *= 2;
        if (HasOption(doRefreshAfterPost)) {
          // Read back together; the copies marked written skip the
          // read-back of each row.
          std::vector<PRecordData> written;
          for (const auto &[c, live] : rows) {
            written.push_back(live);
            c->RecordType = ztUnmodified;
          }
          RefreshRecords(written);
        }
        for (const auto &[c, live] : rows)
          applied(c, live);
        i += int(rows.size()) - 1;
        continue;
      }
      if (refused > 8) {
        batchRows = refused / 2;
        --i;
        continue;
      }
      singlyUntil = i + refused;
    }
    const int index = copy->Index;
    const int livePos = FSqlBuffer->SafeIndexOfIndex(index);
    if (livePos < 0)
      continue;
    const PRecordData live = FSqlBuffer->GetItem(livePos);
    FCurRec = livePos;
    const TUpdateKind kind = copy->RecordType == ztModified   ? ukModify
                             : copy->RecordType == ztInserted ? ukInsert
                                                              : ukDelete;
    bool done = false, retry = false;
    try {
      TUpdateAction action = uaApplied;
      if (OnUpdateRecord) {
        OnUpdateRecord(this, kind, action);
        if (action == uaFail)
          DatabaseError(QStringLiteral("Error while posting updates"));
        if (action == uaAbort)
          throw EAbort(QStringLiteral("Operation aborted"));
      }
      if (action == uaRetry) {
        retry = true;
      } else if (action == uaApplied) {
        if (FUpdateObject)
          FUpdateObject->Apply(kind);
        else
          ExecuteRecordUpdate(copy, live);
        done = true;
      } else {
        done = true;
      }
    } catch (const Exception &e) {
      FCurRec = livePos;
      if (!OnApplyUpdateError || !dynamic_cast<const EDatabaseError *>(&e)) {
        pending = e.Message();
        if (dynamic_cast<const EDatabaseError *>(&e))
          refused = std::current_exception();
        if (live->RecordType == ztDeleted)
          if (const int pos = FSqlBuffer->IndexOfIndex(index); pos >= 0)
            FSqlBuffer->FilterItem(pos);
        break;
      }
      handlerCalled = true;
      FNewValueState = false;
      TDataAction action = daFail;
      EDatabaseError error(e.Message());
      OnApplyUpdateError(this, error, action);
      FCurRec = saved;
      if (action == daFail) {
        if (const int pos = FSqlBuffer->IndexOfIndex(index); pos >= 0)
          FSqlBuffer->FilterItem(pos);
        DatabaseError(e.Message());
      }
      if (action == daAbort) {
        pending = e.Message();
        done = true;
      } else {
        retry = true;
      }
    }
    if (retry) {
      pending.clear();
      --i;
      continue;
    }
    if (done)
      applied(copy, live);
    if (!handlerCalled)
      FNewValueState = true;
  }
  FCurRec = std::min(saved, FSqlBuffer->Count() - 1);
  FNewValueState = false;
  if (refused)
    std::rethrow_exception(refused);
  if (!pending.isEmpty())
    DatabaseError(pending);
  if (FTransact)
    FTransact->DoApplyUpdates();
}

void TZDataset::AfterPostRecord(const TRecordData *, PRecordData NewRecord) {
  if (HasOption(doRefreshAfterPost))
    RefreshRecord(NewRecord);
}

void TZDataset::ApplyUpdates() {
  if (!Active())
    return;
  if (State() == dsEdit || State() == dsInsert)
    Post();
  FlushCachedUpdates();
  Resync(0);
}

void TZDataset::CommitUpdates() {
  CheckBrowseMode();
  CommitCachedRecords();
}

void TZDataset::CancelUpdates() {
  if (State() == dsEdit || State() == dsInsert)
    Cancel();
  // Deleted rows are hidden: they come back to be restored.
  for (int i = 0; i < FCacheBuffer->Count(); ++i)
    FSqlBuffer->SafeIndexOfIndex(FCacheBuffer->GetItem(i)->Index);
  for (int pos = FSqlBuffer->Count() - 1; pos >= 0; --pos) {
    const PRecordData r = FSqlBuffer->GetItem(pos);
    if (r->RecordType == ztUnmodified)
      continue;
    if (r->RecordType == ztInserted) {
      FSqlBuffer->Delete(pos);
      continue;
    }
    const int c = FindCache(r->Index);
    if (c < 0)
      DatabaseError(QStringLiteral("Internal buffer structure error"));
    FSqlBuffer->CopyRecord(FCacheBuffer->GetItem(c), r, false);
    r->RecordType = ztUnmodified;
  }
  FCacheBuffer->ClearBuffer(false);
  FSqlBuffer->Filter();
  if (FCurRec >= FSqlBuffer->Count())
    FCurRec = FSqlBuffer->Count() - 1;
  if (Active())
    Resync(0);
  if (!CanModify())
    DatabaseError(QStringLiteral("Incorrect command in \"Read Only\" mode"));
}

void TZDataset::RevertRecord() {
  if (!CanModify() || !CurrentRecord())
    return;
  if (State() == dsInsert) {
    Cancel();
    return;
  }
  if (State() == dsEdit)
    Cancel();
  const PRecordData r = CurrentRecord();
  if (!r)
    return;
  const int c = FindCache(r->Index);
  if (r->RecordType == ztUnmodified || c < 0)
    return;
  const int index = r->Index;
  if (r->RecordType == ztInserted) {
    FSqlBuffer->Delete(FCurRec);
  } else {
    FSqlBuffer->CopyRecord(FCacheBuffer->GetItem(c), r, false);
    r->RecordType = ztUnmodified;
  }
  RemoveCache(index);
  FCurRec = std::min(FCurRec, FSqlBuffer->Count() - 1);
  if (Active())
    Resync(0);
}

void TZDataset::SetShowRecordTypes(TZUpdateRecordTypes Value) {
  FSqlBuffer->SetFilterTypes(Value);
  const PRecordData current = CurrentRecord();
  const int index = current ? current->Index : -1;
  FSqlBuffer->Filter();
  if (index >= 0) {
    const int pos = FSqlBuffer->IndexOfIndex(index);
    if (pos >= 0)
      FCurRec = pos;
  }
  FCurRec = std::min(FCurRec, FSqlBuffer->Count() - 1);
  if (FCurRec < 0 && FSqlBuffer->Count() > 0)
    FCurRec = 0;
  if (Active())
    Resync(0);
}

bool TZDataset::RefreshCurrentRow() {
  const PRecordData r = CurrentRecord();
  return r && RefreshRecord(r);
}

// ---------------------------------------------------------------------------
// Values as SQL literals

QString TZDataset::ParamToSql(const QVariant &Value, TFieldType DataType) {
  if (VarIsClear(Value))
    return kNull;
  switch (Value.typeId()) {
  case QMetaType::Short:
  case QMetaType::UShort:
  case QMetaType::Int:
  case QMetaType::UInt:
  case QMetaType::Char:
  case QMetaType::SChar:
  case QMetaType::UChar:
  case QMetaType::LongLong:
  case QMetaType::ULongLong:
  case QMetaType::Long:
  case QMetaType::ULong:
    return Value.toString();
  case QMetaType::Float:
  case QMetaType::Double:
    return FloatToSqlText(Value.toDouble());
  case QMetaType::Bool:
    // MySQL keeps truth values in TINYINT(1): 1 and 0, never letters.
    return Value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case QMetaType::QDateTime:
    return u'\'' + DateTimeText(Value.toDateTime()) + u'\'';
  case QMetaType::QDate:
    return u'\'' + Value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
  case QMetaType::QTime:
    return u'\'' + TimeText(Value.toTime()) + u'\'';
  default:
    break;
  }
  if (DataType == ftBlob || Value.typeId() == QMetaType::QByteArray) {
    const QByteArray b = Value.toByteArray();
    if (b.isEmpty())
      return kNull;
    return QStringLiteral("0x") + QString::fromLatin1(b.toHex().toUpper());
  }
  return SqlStringPrefix() + u'\'' + StringToSql(Value.toString()) + u'\'';
}

QString TZDataset::StringToSql(const QString &Value) {
  return FQuery ? FQuery->StringToSql(Value) : MySqlEscapeText(Value);
}

// ---------------------------------------------------------------------------
// Generated statements

const TZTableInfo *TZDataset::TargetTable() const {
  TZTableList &tables = FSqlParser->Tables();
  return tables.Count() > 0 ? tables.GetItems(0) : nullptr;
}

QString TZDataset::QuotedTableName(const TZTableInfo *Table) {
  QStringList parts;
  // A table named without its database is the one the server reported.
  if (Table->NamePartCount() == 1 && Table == TargetTable() && !FTableDatabase.isEmpty())
    parts << (IsQuotedIdentSupported() ? ProcessIdent(FTableDatabase) : FTableDatabase);
  for (int i = 0; i < Table->NamePartCount(); ++i)
    parts << (IsQuotedIdentSupported() ? ProcessIdent(Table->GetNameParts(i))
                                       : Table->GetNameParts(i));
  return parts.join(u'.');
}

QString TZDataset::FieldValueText(const TFieldDesc *FieldDesc, const TRecordData *Record) const {
  if (!Record || FSqlBuffer->GetFieldNull(FieldDesc, Record))
    return kNull;
  // Numbers, decimals, texts and date texts are written straight from the
  // record: this runs for every value of every new row.
  QString text;
  if (FSqlBuffer->ValueText(FieldDesc, Record, text))
    return text;
  const QVariant v = BufferToPlatform(FieldDesc, Record);
  switch (FieldDesc->FieldType) {
  case ftBlob:
  case ftGraphic:
  case ftBytes:
  case ftVarBytes:
  case ftTypedBinary: {
    const QByteArray bytes = v.toByteArray();
    return bytes.isEmpty() ? QStringLiteral("''") : BytesToHexLiteral(bytes);
  }
  case ftMemo:
  case ftFmtMemo:
    return Utf8ToText(v.toByteArray());
  case ftBoolean:
    return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
  case ftFloat:
  case ftCurrency:
  case ftBCD:
    return FloatToSqlText(v.toDouble());
  case ftVariant:
    // Already a literal: numbers as they are, anything else quoted.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
      return v.toString();
    case QMetaType::Bool:
      return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
      return u'\'' + const_cast<TZDataset *>(this)->StringToSql(v.toString()) + u'\'';
    }
  default:
    break;
  }
  switch (v.typeId()) {
  case QMetaType::QDateTime:
    return DateTimeText(v.toDateTime());
  case QMetaType::QDate:
    return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  case QMetaType::QTime:
    return TimeText(v.toTime());
  default:
    return v.toString();
  }
}

QString TZDataset::FieldValueToSql(const QString &Value, const TFieldDesc *FieldDesc) {
  switch (FieldDesc->FieldType) {
  case ftSmallint:
  case ftInteger:
  case ftFloat:
  case ftCurrency:
  case ftBCD:
  case ftAutoInc:
  case ftLargeint:
  case ftFMTBcd:
  case ftWord: {
    if (IsPlainNumberText(Value))
      return Value;
    QString v = Value;
    const int sep = v.indexOf(FormatSettings.DecimalSeparator);
    if (sep >= 0 && FormatSettings.DecimalSeparator != u'.')
      v[sep] = u'.';
    // Only a number goes in unquoted; anything else becomes a quoted literal.
    bool ok = false;
    v.trimmed().toDouble(&ok);
    if (ok)
      return v.trimmed();
    return u'\'' + StringToSql(Value) + u'\'';
  }
  case ftBoolean:
    // MySQL keeps truth values as numbers.
    if (Value == u"Y" || Value == u"1" ||
        Value.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return QStringLiteral("1");
    if (Value == u"N" || Value == u"0" ||
        Value.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
      return QStringLiteral("0");
    return u'\'' + StringToSql(Value) + u'\'';
  case ftVariant:
    return Value;
  case ftBlob:
  case ftBytes:
  case ftVarBytes:
  case ftGraphic:
    if (Value.startsWith(QLatin1String("0x")) || Value == u"''")
      return Value;
    return u'\'' + StringToSql(Value) + u'\'';
  case ftString:
  case ftMemo:
  case ftWideString:
  case ftWideMemo:
    return SqlStringPrefix() + u'\'' + EncodeSqlText(StringToSql(Value)) + u'\'';
  default:
    // Every other value is quoted with its special characters escaped.
    return u'\'' + StringToSql(Value) + u'\'';
  }
}

QString TZDataset::FormWherePart(const TFieldDesc *FieldDesc, const TRecordData *Record) {
  return ProcessFieldIdent(GetFieldColumnName(FieldDesc)) + QStringLiteral(" = ") +
         FieldValueToSql(FieldValueText(FieldDesc, Record), FieldDesc);
}

std::vector<int> TZDataset::GetKeyFieldList(const TZTableInfo *Table, bool KeysOnly) {
  std::vector<int> result;
  const QString name = Table->Name();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  TSqlIndices *indices = FSqlBuffer->SqlIndices();
  if (KeysOnly || FUpdateMode != upWhereAll) {
    PIndexDesc best = nullptr;
    for (int i = 0; i < indices->Count(); ++i) {
      const PIndexDesc k = indices->GetItem(i);
      if (SameText(k->Table, name) && k->KeyType > ktIndex && (!best || k->KeyType > best->KeyType))
        best = k;
    }
    if (best) {
      for (int j = 0; j < best->FieldCount; ++j) {
        int found = -1;
        for (int i = 0; i < fields->Count() && found < 0; ++i)
          if (SameText(fields->GetItem(i)->Table, name) &&
              fields->GetItem(i)->Field == best->Fields[j])
            found = i;
        if (found < 0) {
          result.clear();
          break;
        }
        result.push_back(found);
      }
      if (!result.empty())
        return result;
    }
  }
  if (!KeysOnly)
    for (int i = 0; i < fields->Count(); ++i)
      if (SameText(fields->GetItem(i)->Table, name))
        result.push_back(i);
  return result;
}

bool TZDataset::HasUniqueKey(const TZTableInfo *Table) {
  const QString name = Table->Name();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  std::vector<const TFieldDesc *> own;
  for (int i = 0; i < fields->Count(); ++i)
    if (fields->GetItem(i)->FieldObj && SameText(GetFieldTableName(fields->GetItem(i)), name))
      own.push_back(fields->GetItem(i));
  if (own.empty())
    return false;
  TSqlIndices *indices = FSqlBuffer->SqlIndices();
  for (int i = 0; i < indices->Count(); ++i) {
    const PIndexDesc k = indices->GetItem(i);
    if (!SameText(k->Table, name) || (k->KeyType != ktPrimary && k->KeyType != ktUnique) ||
        k->FieldCount == 0)
      continue;
    bool all = true;
    for (int j = 0; j < k->FieldCount && all; ++j) {
      bool found = false;
      for (const TFieldDesc *d : own)
        found = found || GetFieldColumnName(d) == k->Fields[j];
      all = found;
    }
    if (all)
      return true;
  }
  return false;
}

std::vector<int> TZDataset::RowFieldList(const TZTableInfo *Table, const TRecordData *Record,
                                         bool *Keyed) {
  std::vector<int> columns = GetKeyFieldList(Table, false);
  bool keyed = HasUniqueKey(Table);
  if (keyed) {
    // A unique key takes any number of NULLs: a row with a NULL in its key
    // shares the key with every other such row (WHERE u IS NULL changed
    // them all). Such a row is told by all its columns, as one without a key.
    TSqlFields *fields = FSqlBuffer->SqlFields();
    for (int i : GetKeyFieldList(Table, true))
      if (FSqlBuffer->GetFieldNull(fields->GetItem(i), Record)) {
        keyed = false;
        break;
      }
    if (!keyed) {
      columns.clear();
      for (int i = 0; i < fields->Count(); ++i)
        if (SameText(fields->GetItem(i)->Table, Table->Name()))
          columns.push_back(i);
    }
  }
  if (Keyed)
    *Keyed = keyed;
  return columns;
}

QString TZDataset::FormWhereClause(const TZTableInfo *Table, const TRecordData *Old,
                                   const TRecordData *New) {
  bool keyed = true;
  std::vector<int> columns = RowFieldList(Table, Old, &keyed);
  const QString name = Table->Name();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  if (FUpdateMode == upWhereChanged && New && Old->RecordType == ztModified)
    for (int i = 0; i < fields->Count(); ++i)
      if (SameText(fields->GetItem(i)->Table, name) &&
          std::find(columns.begin(), columns.end(), i) == columns.end() &&
          FieldValueText(fields->GetItem(i), New) != FieldValueText(fields->GetItem(i), Old))
        columns.push_back(i);
  QStringList parts;
  for (int i : columns) {
    const PFieldDesc d = fields->GetItem(i);
    if (FSqlBuffer->GetFieldNull(d, Old))
      parts << ProcessFieldIdent(d->Field) + QStringLiteral(" IS NULL");
    else
      parts << (keyed ? FormWherePart(d, Old) : FormRowWherePart(d, Old));
  }
  parts.removeAll(QString());
  return parts.isEmpty() ? QString()
                         : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString TZDataset::FormKeyWhereClause(const TZTableInfo *Table, const TRecordData *Record) {
  const TUpdateMode saved = FUpdateMode;
  FUpdateMode = upWhereKeyOnly;
  QString result;
  try {
    result = FormWhereClause(Table, Record, nullptr).trimmed();
  } catch (...) {
    FUpdateMode = saved;
    throw;
  }
  FUpdateMode = saved;
  return result;
}

QString TZDataset::WhereOfColumns(const std::vector<int> &Columns, const TRecordData *Record) {
  TSqlFields *fields = FSqlBuffer->SqlFields();
  QStringList parts;
  for (int i : Columns) {
    const PFieldDesc d = fields->GetItem(i);
    if (FSqlBuffer->GetFieldNull(d, Record))
      parts << ProcessFieldIdent(d->Field) + QStringLiteral(" IS NULL");
    else
      parts << FormWherePart(d, Record);
  }
  parts.removeAll(QString());
  return parts.isEmpty() ? QString()
                         : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

std::vector<TZDataset::TInsertColumn> TZDataset::InsertColumnsOf(const QString &TableName) {
  std::vector<TInsertColumn> result;
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (int i = 0; i < fields->Count(); ++i) {
    const PFieldDesc d = fields->GetItem(i);
    if (!SameText(GetFieldTableName(d), TableName))
      continue;
    // A NULL of a column with a default is the default (or, with no
    // defaults filled in, whatever the server makes of it); the server
    // fills an identity and a computed default itself.
    const bool defaulted =
        !d->Default.isEmpty() &&
        (!HasOption(doAutoFillDefs) ||
         d->TypeName.startsWith(QLatin1String("timestamp"), Qt::CaseInsensitive) ||
         d->TypeName.startsWith(QLatin1String("datetime"), Qt::CaseInsensitive));
    const bool filled =
        d->AutoType == atAutoInc || d->AutoType == atIdentity || d->AutoType == atComputed;
    result.push_back({i, !d->ReadOnly, defaulted || filled, d->AutoType == atAutoInc});
  }
  return result;
}

void TZDataset::InsertColumns(const std::vector<TInsertColumn> &Columns, const TRecordData *Record,
                              std::vector<int> &Positions) {
  Positions.clear();
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (const TInsertColumn &c : Columns)
    if (c.Written &&
        (!c.ServerFillsNull || !FSqlBuffer->GetFieldNull(fields->GetItem(c.Position), Record)))
      Positions.push_back(c.Position);
}

QString TZDataset::InsertLiteral(const TFieldDesc *FieldDesc, const TRecordData *Record) {
  return FSqlBuffer->GetFieldNull(FieldDesc, Record)
             ? kNull
             : FieldValueToSql(FieldValueText(FieldDesc, Record), FieldDesc);
}

void TZDataset::InsertParts(const QString &TableName, const TRecordData *Record,
                            QStringList &Columns, QStringList &Values) {
  TSqlFields *fields = FSqlBuffer->SqlFields();
  std::vector<int> positions;
  InsertColumns(InsertColumnsOf(TableName), Record, positions);
  for (int i : positions) {
    const PFieldDesc d = fields->GetItem(i);
    Columns << ProcessFieldIdent(GetFieldColumnName(d));
    Values << InsertLiteral(d, Record);
  }
}

bool TZDataset::WaitsForServerIdentity(const std::vector<TInsertColumn> &Columns,
                                       const TRecordData *Record) {
  TSqlFields *fields = FSqlBuffer->SqlFields();
  for (const TInsertColumn &c : Columns)
    if (c.AutoIncrement && FSqlBuffer->GetFieldNull(fields->GetItem(c.Position), Record))
      return true;
  return false;
}

std::vector<std::pair<PRecordData, PRecordData>> TZDataset::SendInsertBatch(int First, int *Refused,
                                                                            int MaxRows) {
  // Well below the smallest packet size a server accepts by default.
  constexpr int MaxBatchText = 1 << 20;
  std::vector<std::pair<PRecordData, PRecordData>> rows;
  const TZTableInfo *table = TargetTable();
  if (!table)
    return rows;
  const std::vector<TInsertColumn> own = InsertColumnsOf(table->Name());
  TSqlFields *fields = FSqlBuffer->SqlFields();
  std::vector<int> firstColumns, columns;
  QString sql;
  for (int i = First;
       i < FCacheBuffer->Count() && sql.size() < MaxBatchText && int(rows.size()) < MaxRows; ++i) {
    const PRecordData copy = FCacheBuffer->GetItem(i);
    if (copy->RecordType != ztInserted)
      break;
    const int livePos = FSqlBuffer->SafeIndexOfIndex(copy->Index);
    if (livePos < 0)
      break;
    const PRecordData live = FSqlBuffer->GetItem(livePos);
    // A row whose identity the server gives reads it back on its own.
    if (WaitsForServerIdentity(own, live))
      break;
    InsertColumns(own, live, columns);
    if (columns.empty())
      break;
    if (rows.empty()) {
      firstColumns = columns;
      QStringList names;
      for (int c : columns)
        names << ProcessFieldIdent(GetFieldColumnName(fields->GetItem(c)));
      sql = QStringLiteral("INSERT INTO ") + QuotedTableName(table) + QStringLiteral(" (") +
            names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES ");
    } else if (columns != firstColumns) {
      break;
    } else {
      sql += QStringLiteral(", ");
    }
    sql += u'(';
    for (size_t k = 0; k < columns.size(); ++k) {
      if (k > 0)
        sql += QStringLiteral(", ");
      sql += InsertLiteral(fields->GetItem(columns[k]), live);
    }
    sql += u')';
    rows.emplace_back(copy, live);
  }
  if (rows.size() < 2)
    return {};
  try {
    FTransact->ExecSql(sql);
  } catch (const EDatabaseError &) {
    if (Refused)
      *Refused = int(rows.size());
    return {};
  }
  // Rows of a table without a key that the server filled in in part are
  // not known well enough to be found by their values, which a row there
  // before may hold too: they are not changed by a guess (see
  // ExecuteRecordUpdate).
  if (firstColumns.size() < own.size() && !HasUniqueKey(table))
    for (const auto &row : rows)
      FUntoldRows.insert(row.second->Index);
  return rows;
}

void TZDataset::ExecuteRecordUpdate(const TRecordData *OldRecord, PRecordData NewRecord) {
  const TZTableInfo *table = TargetTable();
  if (!table)
    return;
  const QString name = table->Name();
  const QString quoted = QuotedTableName(table);
  TSqlFields *fields = FSqlBuffer->SqlFields();
  QString sql;
  bool noKey = false;
  std::vector<int> written; // the columns of a new row of a table without a key
  bool filled = false;      // the server fills in others
  bool twinBefore = false;  // a row held the values written already
  const bool isUpdateOrDelete = OldRecord->RecordType != ztInserted;
  const bool keyed = HasUniqueKey(table);
  // A row whose unique key holds a NULL is told as a row of a table
  // without a key: one row only, and exactly one.
  bool rowKeyed = keyed;
  RowFieldList(table, isUpdateOrDelete ? OldRecord : NewRecord, &rowKeyed);
  // A new row whose values the server filled in is not known well enough
  // to be found by them: a condition would fit another row as well.
  if (isUpdateOrDelete && !rowKeyed && FUntoldRows.contains(OldRecord->Index))
    DatabaseError(QStringLiteral("Dataset has no key to make updates."));
  QString rowWhere;
  if (OldRecord->RecordType == ztModified) {
    const QString where = FormWhereClause(table, OldRecord, NewRecord);
    rowWhere = where;
    if (where.isEmpty()) {
      noKey = true;
    } else {
      QStringList items;
      for (int i = 0; i < fields->Count(); ++i) {
        const PFieldDesc d = fields->GetItem(i);
        if (d->ReadOnly || !SameText(GetFieldTableName(d), name))
          continue;
        const bool newNull = FSqlBuffer->GetFieldNull(d, NewRecord);
        const bool oldNull = FSqlBuffer->GetFieldNull(d, OldRecord);
        const QString newText = FieldValueText(d, NewRecord);
        // Exact comparison: a change of trailing blanks is a change.
        if (newNull == oldNull && newText == FieldValueText(d, OldRecord))
          continue;
        const QString ident = ProcessFieldIdent(GetFieldColumnName(d));
        if (newNull)
          items << ident + QStringLiteral("= NULL");
        else
          items << ident + QStringLiteral("= ") + FieldValueToSql(newText, d);
      }
      if (!items.isEmpty())
        sql = QStringLiteral("UPDATE ") + quoted + QStringLiteral(" SET ") +
              items.join(QStringLiteral(", ")) + where;
    }
  } else if (OldRecord->RecordType == ztInserted) {
    QStringList columns, values;
    InsertParts(name, NewRecord, columns, values);
    if (!rowKeyed) {
      // The row is told later by all its columns; those the server fills in
      // (a default left to it, a computed column, an identity) are read
      // back below. Only a row that no row matched before can be read back
      // by the values written.
      const std::vector<TInsertColumn> own = InsertColumnsOf(name);
      InsertColumns(own, NewRecord, written);
      filled = written.size() < own.size();
      if (filled && !WaitsForServerIdentity(own, NewRecord)) {
        const QString where = WhereOfColumns(written, NewRecord);
        try {
          twinBefore =
              where.isEmpty() || FTransact->ExecFunc(QStringLiteral("EXISTS(SELECT 1 FROM ") +
                                                     quoted + where + u')') != QLatin1String("0");
        } catch (const EDatabaseError &) {
          twinBefore = true;
        }
      }
    }
    if (!columns.isEmpty())
      sql = QStringLiteral("INSERT INTO ") + quoted + QStringLiteral(" (") +
            columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
            values.join(QStringLiteral(", ")) + u')';
  } else if (OldRecord->RecordType == ztDeleted) {
    const QString where = FormWhereClause(table, OldRecord, nullptr);
    if (where.isEmpty())
      noKey = true;
    else
      sql = QStringLiteral("DELETE FROM ") + quoted + where;
  }
  if (sql.isEmpty()) {
    if (noKey)
      DatabaseError(QStringLiteral("Dataset has no key to make updates."));
    return;
  }
  if (isUpdateOrDelete && !keyed) {
    if (OnKeylessUpdateRecordEvent) {
      bool allow = true;
      OnKeylessUpdateRecordEvent(this, name, allow);
      if (!allow)
        throw EKeylessUpdateRecordAbort();
    }
  }
  // Without a key the condition may fit twins of the row: change one only.
  if (isUpdateOrDelete && !rowKeyed)
    sql += QStringLiteral(" LIMIT 1");
  const qint64 affected = FTransact->ExecSql(sql);
  // The server counts the rows it changed: a row that held every value
  // already (24.5 typed over 24.50) changes none and is still the row
  // updated. A row that is gone stays an error.
  const auto unchanged = [&] {
    return affected == 0 && OldRecord->RecordType == ztModified && !rowWhere.isEmpty() &&
           FTransact->ExecFunc(QStringLiteral("EXISTS(SELECT 1 FROM ") + quoted + rowWhere +
                               u')') == QLatin1String("1");
  };
  if (isUpdateOrDelete && !rowKeyed && affected != 1 && !unchanged())
    DatabaseError(QStringLiteral("Error while posting updates"));
  if (affected == 0 && OldRecord->RecordType == ztModified && CheckAffectedRows() && !unchanged())
    DatabaseError(QStringLiteral("Error while posting updates"));
  if (OldRecord->RecordType == ztInserted) {
    // A new auto-increment value comes back from the server.
    for (int i = 0; i < fields->Count(); ++i) {
      const PFieldDesc d = fields->GetItem(i);
      if (d->AutoType == atAutoInc && SameText(GetFieldTableName(d), name) &&
          FSqlBuffer->GetFieldNull(d, NewRecord)) {
        const QString id = FTransact->ExecFunc(QStringLiteral("LAST_INSERT_ID()"));
        if (!id.isEmpty() && id != u"0") {
          StoreServerText(d, id, NewRecord);
          // The identity completes the row's key: the row is found by it
          // (and read back by it after the post), not by the values written,
          // which a trigger may have changed on the way in.
          if (filled && keyed) {
            RowFieldList(table, NewRecord, &rowKeyed);
            if (rowKeyed) {
              filled = false;
              continue;
            }
          }
          if (filled && std::find(written.begin(), written.end(), i) == written.end()) {
            written.push_back(i);
            twinBefore = false; // the new identity tells the row
          }
        }
      }
    }
    if (filled) {
      bool found = false;
      if (!twinBefore) {
        // The row is written: a failure to read it back leaves it untold.
        try {
          ReadRowInto(table, WhereOfColumns(written, NewRecord), NewRecord, &found);
        } catch (const EDatabaseError &) {
          found = false;
        }
      }
      if (!found)
        FUntoldRows.insert(NewRecord->Index);
    }
  }
}

void TZDataset::RefreshFieldFromQuery(const TFieldDesc *FieldDesc, PRecordData Record,
                                      bool *Changed, int Column, TDirQuery *Query) {
  const bool binary = TSqlBuffer::IsBlobType(FieldDesc->FieldType) &&
                      FieldDesc->FieldType != ftMemo && FieldDesc->FieldType != ftFmtMemo;
  const QString before = Changed ? FieldValueText(FieldDesc, Record) : QString();
  if (binary || FieldDesc->FieldType == ftBytes || FieldDesc->FieldType == ftVarBytes)
    PlatformToBuffer(FieldDesc, Query->FieldBytes(Column), Record);
  else
    StoreServerText(FieldDesc, Query->Field(Column), Record);
  if (Changed && FieldValueText(FieldDesc, Record) != before)
    *Changed = true;
}

bool TZDataset::RefreshRecord(PRecordData Record) {
  const TZTableInfo *table = TargetTable();
  if (!table || !FTransact)
    return false;
  // A row the server filled in and that could not be read back: its
  // values would find another row.
  if (FUntoldRows.contains(Record->Index))
    return false;
  return ReadRowInto(table, FormKeyWhereClause(table, Record), Record);
}

bool TZDataset::ReadRowInto(const TZTableInfo *table, const QString &where, PRecordData Record,
                            bool *Found) {
  if (Found)
    *Found = false;
  if (where.trimmed().isEmpty() || !FTransact)
    return false;
  TDirQuery *q = FTransact->QueryHandle();
  q->Close();
  q->SetSql(QStringLiteral("SELECT * FROM ") + QuotedTableName(table) + u' ' + where.trimmed());
  q->Open();
  bool changed = false;
  try {
    if (q->Active() && !q->Eof() && q->RecordCount() <= 1) {
      if (Found)
        *Found = true;
      TSqlFields *fields = FSqlBuffer->SqlFields();
      for (int i = 0; i < fields->Count(); ++i) {
        const PFieldDesc d = fields->GetItem(i);
        const int col = q->FieldIndex(d->Field);
        if (col < 0 || d->FieldNo < 0 || !SameText(d->Table, table->Name()))
          continue;
        if (q->FieldIsNull(col)) {
          if (!FSqlBuffer->GetFieldNull(d, Record)) {
            FSqlBuffer->SetFieldNull(d, true, Record);
            changed = true;
          }
          continue;
        }
        RefreshFieldFromQuery(d, Record, &changed, col, q);
      }
    }
  } catch (...) {
    q->Close();
    throw;
  }
  q->Close();
  return changed;
}

// Rows are read back in blocks. Under a single integer key a block is one
// SELECT with the keys in an IN list, and each row is told by its key (the
// server writes an integer as the record does); otherwise each row's SELECT
// carries the row's place in the list as its first column, so that the rows
// of the UNION ALL need no key to be matched.
void TZDataset::RefreshRecords(const std::vector<PRecordData> &Records) {
  constexpr size_t RowsPerStatement = 500;
  constexpr size_t KeysPerStatement = 1000;
  const TZTableInfo *table = TargetTable();
  if (!table || !FTransact || Records.empty())
    return;
  TSqlFields *fields = FSqlBuffer->SqlFields();
  // The single integer key and its text in each record, when every record
  // has one of its own.
  PFieldDesc key = nullptr;
  std::vector<QString> keyTexts;
  // By the key's value (a negative one as its two's complement: a column
  // holds either signed or unsigned values).
  QHash<quint64, size_t> placeOfKey;
  auto keyValue = [](QStringView text, bool &ok) {
    return text.startsWith(u'-') ? quint64(text.toLongLong(&ok)) : text.toULongLong(&ok);
  };
  if (const std::vector<int> keys = GetKeyFieldList(table, true); keys.size() == 1) {
    key = fields->GetItem(keys[0]);
    const TFieldType t = key->FieldType;
    if (t != ftSmallint && t != ftInteger && t != ftWord && t != ftAutoInc && t != ftLargeint)
      key = nullptr;
    for (size_t k = 0; key && k < Records.size(); ++k) {
      const QString text =
          FSqlBuffer->GetFieldNull(key, Records[k]) ? QString() : FieldValueText(key, Records[k]);
      bool plain = !text.isEmpty();
      for (qsizetype i = 0; i < text.size() && plain; ++i)
        plain =
            (text[i] >= u'0' && text[i] <= u'9') || (i == 0 && text[i] == u'-' && text.size() > 1);
      bool ok = plain;
      const quint64 value = plain ? keyValue(text, ok) : 0;
      if (!ok || placeOfKey.contains(value))
        key = nullptr;
      else
        placeOfKey.insert(value, k);
      keyTexts.push_back(text);
    }
  }
  const QString quoted = QuotedTableName(table);
  const QString from = QStringLiteral(", ") + quoted + QStringLiteral(".* FROM ") + quoted + u' ';
  TDirQuery *q = FTransact->QueryHandle();
  const size_t block = key ? KeysPerStatement : RowsPerStatement;
  for (size_t first = 0; first < Records.size(); first += block) {
    const size_t end = std::min(Records.size(), first + block);
    QString sql;
    if (key) {
      for (size_t k = first; k < end; ++k)
        sql +=
            (sql.isEmpty() ? QString() : QStringLiteral(", ")) + FieldValueToSql(keyTexts[k], key);
      sql = QStringLiteral("SELECT * FROM ") + quoted + QStringLiteral(" WHERE ") +
            ProcessFieldIdent(GetFieldColumnName(key)) + QStringLiteral(" IN (") + sql + u')';
    } else {
      for (size_t k = first; k < end; ++k) {
        const QString where = FormKeyWhereClause(table, Records[k]);
        if (where.isEmpty())
          continue;
        if (!sql.isEmpty())
          sql += QStringLiteral(" UNION ALL ");
        sql += QStringLiteral("SELECT ") + QString::number(k) + from + where;
      }
    }
    if (sql.isEmpty())
      continue;
    q->Close();
    q->SetSql(sql);
    q->Open();
    try {
      // In a UNION ALL the table's columns follow the place; a column named
      // like the place's is looked up after it.
      const int firstColumn = key ? 0 : 1;
      std::vector<int> columns(fields->Count(), -1);
      int keyColumn = -1;
      for (int i = 0; i < fields->Count(); ++i) {
        const PFieldDesc d = fields->GetItem(i);
        if (d->FieldNo < 0 || !SameText(d->Table, table->Name()))
          continue;
        for (int c = firstColumn; c < q->FieldCount() && columns[i] < 0; ++c)
          if (q->FieldName(c).compare(d->Field, Qt::CaseInsensitive) == 0)
            columns[i] = c;
        if (d == key)
          keyColumn = columns[i];
      }
      if (key && keyColumn < 0) {
        q->Close();
        continue;
      }
      auto placeOfRow = [&] {
        if (!key)
          return size_t(q->Field(0).toULongLong());
        bool ok = false;
        const quint64 value = keyValue(q->Field(keyColumn), ok);
        return ok ? placeOfKey.value(value, Records.size()) : Records.size();
      };
      // A row that matched twins (no key) is left as it is, as one row's
      // read-back does. Each row's place is found once.
      std::vector<int> seen(Records.size(), 0);
      std::vector<size_t> placeOfRows;
      for (; q->Active() && !q->Eof(); q->Next()) {
        const size_t k = placeOfRow();
        placeOfRows.push_back(k);
        if (k < Records.size())
          ++seen[k];
      }
      if (q->Active() && q->RecordCount() > 0) {
        q->First();
        for (size_t row = 0; !q->Eof(); q->Next(), ++row) {
          const size_t k = row < placeOfRows.size() ? placeOfRows[row] : placeOfRow();
          if (k >= Records.size() || seen[k] != 1)
            continue;
          for (int i = 0; i < fields->Count(); ++i) {
            const int col = columns[i];
            if (col < 0)
              continue;
            const PFieldDesc d = fields->GetItem(i);
            if (q->FieldIsNull(col)) {
              if (!FSqlBuffer->GetFieldNull(d, Records[k]))
                FSqlBuffer->SetFieldNull(d, true, Records[k]);
              continue;
            }
            RefreshFieldFromQuery(d, Records[k], nullptr, col, q);
          }
        }
      }
    } catch (...) {
      q->Close();
      throw;
    }
    q->Close();
  }
}
