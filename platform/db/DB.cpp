/*
 * Carries records and change notices between a cursor and the controls that show it. A dataset
 * keeps one active record buffer: moves refill it through FetchActive, edits write into it, and
 * the real reading and storing is left to GetRecord and the Internal calls. Notices run from
 * TDataSet::DataEvent to the data sources and on to their links, and are held back as a single
 * pending flag while controls are disabled. FState rules what may be written, so the order of
 * state change, buffer change and notice matters throughout.
 */
#include "platform/db/DB.h"

#include "platform/rtl/Variants.h"

#include <QDate>
#include <QThread>
#include <QTime>

#include <cmath>

void DatabaseError(const QString &message) {
  throw EDatabaseError(message);
}

namespace {

// Blank parts are dropped and the rest trimmed: "ID; ;Name " gives ID and Name.
QStringList SplitFieldNames(const QString &Names) {
  QStringList result;
  for (const QString &part : Names.split(u';'))
    if (!part.trimmed().isEmpty())
      result << part.trimmed();
  return result;
}

} // namespace

// ---------------------------------------------------------------------------
// Index definitions

TIndexDef *TIndexDefs::Add(const QString &Name, const QString &Fields, TIndexOptions Options) {
  // The list owns the definition and returns a plain pointer to it. Names are not checked for
  // duplicates; IndexOf finds the first of them.
  FItems.push_back(std::make_unique<TIndexDef>(Name, Fields, Options));
  return FItems.back().get();
}

int TIndexDefs::IndexOf(const QString &Name) const {
  for (int i = 0; i < Count(); ++i)
    if (SameText(FItems[i]->Name(), Name))
      return i;
  return -1;
}

TIndexDef *TIndexDefs::Find(const QString &Name) const {
  const int i = IndexOf(Name);
  if (i < 0)
    DatabaseError(QStringLiteral("Index '%1' not found").arg(Name));
  return FItems[i].get();
}

void TIndexDefs::Assign(const TIndexDefs *Source) {
  // Without this test Clear() would empty the very list that is about to be copied.
  if (Source == this)
    return;
  Clear();
  for (int i = 0; i < Source->Count(); ++i) {
    TIndexDef *d = Source->Items(i);
    Add(d->Name(), d->Fields(), d->Options())->SetDescFields(d->DescFields());
  }
}

// ---------------------------------------------------------------------------
// Data links

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  // Takes the link off the source's list, which would otherwise keep a pointer to a dead object.
  // As this runs in the base destructor, a derived class's ActiveChanged or EditingChanged is no
  // longer reached.
  SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource *Value) {
  if (Value == FDataSource)
    return;
  if (FDataSource)
    FDataSource->RemoveDataLink(this);
  FDataSource = Value;
  if (FDataSource)
    FDataSource->AddDataLink(this);
  // Comes last, so that the change methods already find the new source when they are called.
  UpdateState();
}

TDataSet *TDataLink::DataSet() const {
  return FDataSource ? FDataSource->DataSet() : nullptr;
}

int TDataLink::RecordCount() const {
  return FActive ? 1 : 0;
}

// The answer is not set here: Edit() changes the dataset's state, the notice comes back through
// the source to UpdateState, and that sets FEditing. A read-only link does not start an edit, but
// answers true if the dataset is already being edited.
bool TDataLink::Edit() {
  if (FActive && !FReadOnly && FDataSource && FDataSource->State() == dsBrowse)
    DataSet()->Edit();
  return FEditing;
}

void TDataLink::UpdateRecord() {
  // Writing a control's value into the field raises deFieldChange, which comes back to this link.
  // The flag makes DataEvent skip RecordChanged meanwhile, and it is cleared on an exception too,
  // or the link would stay deaf to later changes.
  FUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

void TDataLink::UpdateState() {
  // A link is active when its source is enabled and has an open dataset. The flags are stored
  // before the change methods run, and activity comes before editing because the second depends on
  // the first.
  const bool active = FDataSource && FDataSource->Enabled() && FDataSource->DataSet() &&
                      FDataSource->DataSet()->Active();
  if (active != FActive) {
    FActive = active;
    ActiveChanged();
  }
  const bool editing =
      FActive && (FDataSource->State() == dsEdit || FDataSource->State() == dsInsert);
  if (editing != FEditing) {
    FEditing = editing;
    EditingChanged();
  }
}

void TDataLink::DataEvent(TDataEvent Event, qintptr Info) {
  // Handled ahead of the FActive test, since this is the event by which an inactive link becomes
  // active.
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive)
    return;
  switch (Event) {
  case deFieldChange:
  case deRecordChange:
    if (!FUpdating)
      RecordChanged(reinterpret_cast<TField *>(Info));
    break;
  case deDataSetChange:
    DataSetChanged();
    break;
  case deDataSetScroll:
    DataSetScrolled(static_cast<int>(Info));
    break;
  case deLayoutChange:
    LayoutChanged();
    break;
  case deUpdateRecord:
    UpdateRecord();
    break;
  case deCheckBrowseMode:
    CheckBrowseMode();
    break;
  default:
    break;
  }
}

void TMasterDataLink::SetFieldNames(const QString &Value) {
  FFieldNames = Value;
}

// Looks the fields up by name at each call, so no field pointers are kept across a close that may
// destroy them.
QList<TField *> TMasterDataLink::Fields() const {
  QList<TField *> result;
  if (TDataSet *ds = DataSet())
    for (const QString &name : SplitFieldNames(FFieldNames))
      result << ds->FieldByName(name);
  return result;
}

void TMasterDataLink::ActiveChanged() {
  if (Active()) {
    if (OnMasterChange)
      OnMasterChange();
  } else if (OnMasterDisable) {
    OnMasterDisable();
  }
}

void TMasterDataLink::CheckBrowseMode() {}

void TMasterDataLink::LayoutChanged() {
  ActiveChanged();
}

void TMasterDataLink::RecordChanged(TField *Field) {
  if (!OnMasterChange)
    return;
  // A null field means that the whole record changed. Otherwise the detail is told just for a
  // field it depends on: with the names "CustNo;Region", a change to Phone passes unnoticed.
  if (!Field) {
    OnMasterChange();
    return;
  }
  for (TField *f : Fields())
    if (f == Field) {
      OnMasterChange();
      return;
    }
}

TDataSource::TDataSource(QObject *AOwner) : TComponent(AOwner) {}

TDataSource::~TDataSource() {
  // Loops over a copy, because SetDataSource(nullptr) removes the link from FDataLinks.
  for (TDataLink *link : QList<TDataLink *>(FDataLinks))
    link->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet *Value) {
  if (Value == FDataSet)
    return;
  // Stops a dataset from depending on itself, directly or through its masters. The notices and the
  // IsLinkedTo loops would otherwise go round without end.
  if (Value && Value->IsLinkedTo(this))
    DatabaseError(QStringLiteral("Circular datalinks are not allowed"));
  if (FDataSet)
    FDataSet->FDataSources.removeAll(this);
  FDataSet = Value;
  if (FDataSet)
    FDataSet->FDataSources.append(this);
  // The state is stored and the links are told directly, so swapping the dataset does not raise
  // OnStateChange.
  FState = FDataSet ? FDataSet->State() : dsInactive;
  NotifyLinks(deUpdateState, 0);
}

void TDataSource::SetEnabled(bool Value) {
  FEnabled = Value;
  NotifyLinks(deUpdateState, 0);
}

TDataSetState TDataSource::State() const {
  return FEnabled && FDataSet ? FDataSet->State() : dsInactive;
}

// Climbs from the source to its dataset and on to that dataset's own master source, until the
// wanted dataset is met or the chain ends.
bool TDataSource::IsLinkedTo(TDataSet *DataSet) const {
  for (const TDataSource *s = this; s && s->FDataSet;) {
    if (s->FDataSet == DataSet)
      return true;
    s = s->FDataSet->DataSource();
  }
  return false;
}

void TDataSource::AddDataLink(TDataLink *Link) {
  FDataLinks.append(Link);
}

void TDataSource::RemoveDataLink(TDataLink *Link) {
  FDataLinks.removeAll(Link);
}

void TDataSource::NotifyLinks(TDataEvent Event, qintptr Info) {
  const QList<TDataLink *> links = FDataLinks; // links may leave while notified
  // The copy keeps the loop valid and the contains() test skips a link that an earlier one has
  // removed, and perhaps deleted, during this round.
  for (TDataLink *link : links)
    if (FDataLinks.contains(link))
      link->DataEvent(Event, Info);
}

void TDataSource::DataEvent(TDataEvent Event, qintptr Info) {
  if (Event == deUpdateState) {
    // FState is what the links were last told. A deUpdateState that changes nothing stops here, so
    // EnableControls can send one without checking.
    const TDataSetState s = State();
    if (s != FState) {
      FState = s;
      NotifyLinks(deUpdateState, 0);
      if (OnStateChange)
        OnStateChange(this);
    }
    return;
  }
  if (!FEnabled)
    return;
  // OnUpdateData runs before the links write their values, while OnDataChange runs after the links
  // have taken the new data. Its field is null unless a single field changed.
  if (Event == deUpdateRecord && OnUpdateData)
    OnUpdateData(this);
  NotifyLinks(Event, Info);
  if ((Event == deFieldChange || Event == deRecordChange || Event == deDataSetChange ||
       Event == deDataSetScroll || Event == deLayoutChange) &&
      OnDataChange)
    OnDataChange(this, Event == deFieldChange ? reinterpret_cast<TField *>(Info) : nullptr);
}

// ---------------------------------------------------------------------------
// Dataset

TDataSet::TDataSet(QObject *AOwner) : TComponent(AOwner), FFieldDefs(this), FFields(this) {}

TDataSet::~TDataSet() {
  // Sets the pointers directly instead of calling SetDataSet, so no notice goes out from a dataset
  // that is half destroyed.
  for (TDataSource *s : QList<TDataSource *>(FDataSources))
    s->FDataSet = nullptr;
}

void TDataSet::SetState(TDataSetState Value) {
  if (FState == Value)
    return;
  // Each real change of state clears FModified, so an edit starts as unmodified. Code that sets
  // FState directly does so to keep the change from the sources.
  FState = Value;
  FModified = false;
  DataEvent(deUpdateState, 0);
}

void TDataSet::DataEvent(TDataEvent Event, qintptr Info) {
  // While controls are disabled, state changes still go out but the other events are merely
  // remembered. A loop of a thousand Next() calls ends in one deDataSetChange from EnableControls.
  if (Event != deUpdateState && FDisableCount > 0) {
    if (Event == deDataSetChange || Event == deDataSetScroll || Event == deLayoutChange ||
        !FEventPending) {
      if (!FEventPending || Event == deDataSetChange || Event == deLayoutChange)
        FPendingEvent = Event == deDataSetScroll ? deDataSetChange : Event;
      FEventPending = true;
    }
    return;
  }
  // Recalculates before the sources are told, so controls that read calculated fields on this
  // event see values that match the edit.
  if (Event == deFieldChange && FState != dsCalcFields && OnCalcFields && FActiveRecord &&
      (FState == dsEdit || FState == dsInsert))
    CalculateFields(FActiveBuffer);
  const QList<TDataSource *> sources = FDataSources; // sources may leave while notified
  QThread *here = QThread::currentThread();
  for (TDataSource *s : sources) {
    // A source of another thread (a view's, while a thread of its own opens
    // the dataset) is not called from this one: it hears of the change when
    // controls are enabled again on its own thread.
    if (s->thread() != here) {
      FEventPending = true;
      continue;
    }
    s->DataEvent(Event, Info);
  }
}

// True when a data event need not be sent, either because controls are disabled or because there
// are no sources. Asking has an effect: it marks an event as pending in the first case, so ask
// just where an event is really due.
Q_ALWAYS_INLINE bool TDataSet::EventUnheard() {
  if (FDisableCount > 0) {
    // As DataEvent notes any event while controls are disabled.
    FEventPending = true;
    return true;
  }
  return FDataSources.isEmpty();
}

void TDataSet::DisableControls() {
  // Calls nest. The outermost one starts with a clean pending flag, and the inner ones must not
  // wipe what has been noted since.
  if (FDisableCount++ == 0) {
    FEventPending = false;
  }
}

void TDataSet::EnableControls() {
  // A call without a matching DisableControls is ignored, which keeps the count from going below
  // zero.
  if (FDisableCount == 0)
    return;
  if (--FDisableCount == 0) {
    // The state goes first, because links that are still inactive would drop the deDataSetChange
    // that follows.
    DataEvent(deUpdateState, 0);
    if (FEventPending) {
      FEventPending = false;
      DataEvent(deDataSetChange, 0);
    }
  }
}

bool TDataSet::IsLinkedTo(TDataSource *DataSource) const {
  for (const TDataSet *d = this; d;) {
    TDataSource *src = d->DataSource();
    if (!src)
      return false;
    if (src == DataSource)
      return true;
    d = src->DataSet();
  }
  return false;
}

void TDataSet::SetActive(bool Value) {
  if (Value == Active())
    return;
  if (Value) {
    if (BeforeOpen)
      BeforeOpen(this);
    try {
      OpenCursor();
    } catch (...) {
      // FState is reset directly because dsOpening was not announced either. CloseCursor then
      // clears whatever the failed open left, and the caller gets the original exception.
      FState = dsInactive;
      CloseCursor();
      throw;
    }
    if (!IsCursorOpen()) {
      // The open ended without a result and without an error.
      FState = dsInactive;
      return;
    }
    // SetState is silent when the state is already the wanted one. Starting from dsInactive makes
    // sure that the sources hear of dsBrowse, even if opening had set it.
    FState = dsInactive;
    SetState(dsBrowse);
    First();
    DataEvent(deLayoutChange, 0);
    if (AfterOpen)
      AfterOpen(this);
  } else {
    // Closing discards a pending edit; to keep it, the caller must Post first.
    if (FState == dsEdit || FState == dsInsert)
      Cancel();
    if (BeforeClose)
      BeforeClose(this);
    CloseCursor();
    // Announced after the cursor has closed, so a control that reacts by reading finds cleared
    // buffers and not a record that is gone.
    SetState(dsInactive);
    if (AfterClose)
      AfterClose(this);
  }
}

void TDataSet::OpenCursor() {
  FState = dsOpening;
  InternalOpen();
  if (!IsCursorOpen())
    return;
  BindFields(true);
}

void TDataSet::CloseCursor() {
  BindFields(false);
  // The active buffer may point at a record that closing frees.
  FActiveRecord = false;
  ClearBuffer(FActiveBuffer);
  ClearBuffer(FFetchBuffer);
  InternalClose();
  FBof = FEof = true;
}

void TDataSet::CreateFields() {
  for (int i = 0; i < FFieldDefs.Count(); ++i) {
    TFieldDef *def = FFieldDefs[i];
    std::unique_ptr<TField> f = CreateFieldOfType(def->DataType());
    // A column whose type has no field class gets no field, and the remaining columns are still
    // created.
    if (!f)
      continue;
    f->SetFieldName(def->Name());
    f->SetFieldNo(def->FieldNo());
    if (def->DataType() == ftString || def->DataType() == ftWideString ||
        def->DataType() == ftFixedChar || def->DataType() == ftBytes ||
        def->DataType() == ftVarBytes || def->DataType() == ftBCD || def->DataType() == ftFMTBcd ||
        def->DataType() == ftGuid)
      f->SetSize(def->Size());
    if (auto *bcd = dynamic_cast<TBCDField *>(f.get()))
      bcd->SetPrecision(def->Precision());
    if (auto *fmt = dynamic_cast<TFMTBCDField *>(f.get()))
      fmt->SetPrecision(def->Precision());
    f->SetRequired(def->Required());
    f->SetReadOnly(def->Attributes() & faReadonly);
    FFields.Add(std::move(f));
  }
}

std::unique_ptr<TField> TDataSet::CreateFieldOfType(TFieldType DataType) {
  return CreateDefaultField(DataType);
}

void TDataSet::DestroyFields() {
  FFields.Clear();
}

TField *TDataSet::AddField(std::unique_ptr<TField> Field) {
  // Adding a field by hand marks the set as no longer the default one.
  FDefaultFields = false;
  return FFields.Add(std::move(Field));
}

void TDataSet::BindFields(bool Binding) {
  // Works out where each field's value lies in a buffer. Data columns come first and calculated
  // fields follow: with 5 columns, the two calculated fields get offsets 5 and 6. FieldNo counts
  // from 1 and offsets from 0, so column 3 lies at offset 2.
  FCalcFieldCount = 0;
  if (!Binding)
    return;
  const int dataCount = FFieldDefs.Count();
  for (int i = 0; i < FFields.Count(); ++i) {
    TField *f = FFields[i];
    if (f->Calculated()) {
      f->SetOffset(dataCount + FCalcFieldCount++);
      continue;
    }
    // A field keeps its column when that column has its name (a result
    // may hold two columns of one name); otherwise the name finds it.
    int def = f->FieldNo() - 1;
    if (def < 0 || def >= dataCount || !SameText(FFieldDefs[def]->Name(), f->FieldName()))
      def = FFieldDefs.IndexOf(f->FieldName());
    if (def < 0)
      DatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
    f->SetFieldNo(FFieldDefs[def]->FieldNo());
    f->SetOffset(FFieldDefs[def]->FieldNo() - 1);
  }
}

void TDataSet::ClearBuffer(TRecordBuffer &Buffer) const {
  Buffer.Values.fill(QVariant(), RecordValueCount());
  Buffer.Bookmark.clear();
  Buffer.BookmarkFlag = bfCurrent;
  Buffer.Record = nullptr;
}

// Makes a buffer independent of the cursor's record by copying the data columns into Values;
// calculated values lie beyond them and stay as they are. Record has to be null afterwards, since
// GetBufferFieldData prefers it for data columns and would hide edited values.
void TDataSet::FillRecordValues(TRecordBuffer &Buffer) {
  if (!Buffer.Record)
    return;
  if (Buffer.Values.size() < RecordValueCount())
    Buffer.Values.resize(RecordValueCount());
  for (int i = 0; i < FFields.Count(); ++i) {
    const TField *f = FFields[i];
    const int offset = f->Offset();
    if (offset < 0 || offset >= FFieldDefs.Count())
      continue;
    QVariant value;
    Buffer.Values[offset] = GetRecordFieldData(Buffer.Record, f, value) ? value : QVariant();
  }
  Buffer.Record = nullptr;
}

void TDataSet::InternalInitRecord(TRecordBuffer &Buffer) {
  ClearBuffer(Buffer);
}

void TDataSet::InternalHandleException() {
  HandleApplicationException(this, std::current_exception());
}

void TDataSet::CalculateFields(TRecordBuffer &Buffer) {
  if (!OnCalcFields || FCalcFieldCount == 0)
    return;
  // State and buffer are saved and put back, on an exception too, so calculations may nest. FState
  // is set without SetState: the sources must not see dsCalcFields, and SetState would also clear
  // FModified in the middle of an edit.
  const TDataSetState saved = FState;
  TRecordBuffer *savedBuf = FCalcBuffer;
  FState = dsCalcFields;
  FCalcBuffer = &Buffer;
  // Empties the calculated values first, so a field that the handler does not set reads as null
  // and not as an earlier row's result.
  for (int i = FFieldDefs.Count(); i < Buffer.Values.size(); ++i)
    Buffer.Values[i] = QVariant();
  try {
    OnCalcFields(this);
  } catch (...) {
    FState = saved;
    FCalcBuffer = savedBuf;
    throw;
  }
  FState = saved;
  FCalcBuffer = savedBuf;
}

// Inlined into the moves, as EventUnheard: asked for every row a walk reads.
Q_ALWAYS_INLINE bool TDataSet::FetchActive(TGetMode Mode) {
  // A move reads into a buffer kept for it, whose storage the next move
  // takes again; a move made from inside GetRecord gets one of its own.
  if (FFetchDepth != 0) [[unlikely]]
    return FetchActiveNested(Mode);
  return FetchActiveInto(FFetchBuffer, Mode);
}

Q_NEVER_INLINE bool TDataSet::FetchActiveNested(TGetMode Mode) {
  TRecordBuffer buffer;
  return FetchActiveInto(buffer, Mode);
}

Q_ALWAYS_INLINE bool TDataSet::FetchActiveInto(TRecordBuffer &Buffer, TGetMode Mode) {
  const int count = RecordValueCount();
  if (Buffer.Record && Buffer.Values.size() == count) {
    // A buffer that pointed at a record holds no data values: only the
    // calculated ones are cleared.
    for (int i = FFieldDefs.Count(); i < count; ++i)
      Buffer.Values[i] = QVariant();
  } else {
    Buffer.Values.fill(QVariant(), count);
  }
  Buffer.Record = nullptr;
  Buffer.BookmarkFlag = bfCurrent;
  // A depth above zero tells FetchActive that FFetchBuffer is in use. It is lowered on an
  // exception too, or later moves would allocate a buffer of their own for nothing.
  ++FFetchDepth;
  TGetResult r;
  try {
    r = GetRecord(Buffer, Mode, false);
  } catch (...) {
    --FFetchDepth;
    throw;
  }
  --FFetchDepth;
  // The active buffer has not been touched yet, so a move that finds no row leaves the current one
  // in place.
  if (r != grOK)
    return false;
  // The number of values is asked for again, as reading the record may have changed it since the
  // buffer was prepared.
  if (const int values = RecordValueCount(); Buffer.Values.size() != values)
    Buffer.Values.resize(values);
  if (FCalcFieldCount != 0)
    CalculateFields(Buffer);
  // Swapping instead of copying leaves the former active buffer as the spare one, and its storage
  // serves the next move.
  swap(FActiveBuffer, Buffer);
  FActiveRecord = true;
  return true;
}

void TDataSet::ReadCurrent() {
  // If the current row is gone, the one before it is tried and then the one after. The dataset
  // counts as empty when all three reads fail.
  if (!FetchActive(gmCurrent)) {
    if (!FetchActive(gmPrior) && !FetchActive(gmNext)) {
      FActiveRecord = false;
      ClearBuffer(FActiveBuffer);
      FBof = FEof = true;
    }
  }
}

TRecordBuffer *TDataSet::GetActiveRecBuf() {
  return DataSetActiveRecBuf();
}

bool TDataSet::GetFieldData(const TField *Field, QVariant &Value) {
  TRecordBuffer *buf = GetActiveRecBuf();
  return buf && GetBufferFieldData(*buf, Field, Value);
}

bool TDataSet::GetFieldIsNull(const TField *Field) {
  QVariant value;
  return !GetFieldData(Field, value);
}

bool TDataSet::GetBufferFieldData(const TRecordBuffer &Buffer, const TField *Field,
                                  QVariant &Value) {
  const int offset = Field->Offset();
  if (offset < 0)
    return false;
  // Data columns come from the record while the buffer still points at one; calculated fields, and
  // edited rows without a record, come from Values. False stands for null or out of range, which
  // is how GetFieldIsNull gets its answer.
  if (Buffer.Record && offset < FFieldDefs.Count())
    return GetRecordFieldData(Buffer.Record, Field, Value);
  if (offset >= Buffer.Values.size())
    return false;
  Value = Buffer.Values[offset];
  return Value.isValid();
}

bool TDataSet::GetBufferFieldText(const TRecordBuffer &Buffer, const TField *Field, QString &Text) {
  QVariant stored;
  if (!GetBufferFieldData(Buffer, Field, stored))
    return false;
  Text = Field->TextOfStored(stored);
  return true;
}

bool TDataSet::CompareFieldValues(const TField *Field, const QVariant &A, const QVariant &B,
                                  int &Result) const {
  (void)Field;
  (void)A;
  (void)B;
  (void)Result;
  // False means that no comparison was made and Result was not set, so the caller must not read
  // it.
  return false;
}

bool TDataSet::CompareForOrder(const TField *Field, const QVariant &A, const QVariant &B,
                               int &Result) const {
  (void)Field;
  (void)A;
  (void)B;
  (void)Result;
  return false;
}

QVariant TDataSet::FieldValueToStored(const TField *Field, const QVariant &Value) const {
  (void)Field;
  return Value;
}

void TDataSet::SetFieldData(TField *Field, const QVariant &Value) {
  // During OnCalcFields the value goes to the buffer being calculated, which need not be the
  // active one. There is no validation, no event and no FModified, as filling a calculated field
  // is not an edit.
  if (Field->Calculated() && FState == dsCalcFields) {
    if (FCalcBuffer && Field->Offset() >= 0 && Field->Offset() < FCalcBuffer->Values.size())
      FCalcBuffer->Values[Field->Offset()] = Value;
    return;
  }
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey && FState != dsNewValue &&
      FState != dsFilter)
    DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
  if (Field->ReadOnly() && FState != dsNewValue)
    DatabaseError(QStringLiteral("Field '%1' cannot be modified").arg(Field->DisplayLabel()));
  // Runs before the buffer is touched, so an exception from the handler leaves the old value
  // standing.
  if (Field->OnValidate && (FState == dsEdit || FState == dsInsert))
    Field->OnValidate(Field, Value);
  TRecordBuffer *buf = GetActiveRecBuf();
  if (!buf || Field->Offset() < 0)
    return;
  // Detaches the buffer from the cursor's record first; a value written while Record is set would
  // not be read back.
  FillRecordValues(*buf);
  if (Field->Offset() >= buf->Values.size())
    buf->Values.resize(Field->Offset() + 1);
  buf->Values[Field->Offset()] = Value.isValid() ? FieldValueToStored(Field, Value) : QVariant();
  if (FState == dsEdit || FState == dsInsert) {
    // This flag makes CheckBrowseMode post the row instead of cancelling it. It is set before the
    // event and OnChange, so both already find the row modified.
    FModified = true;
    DataEvent(deFieldChange, reinterpret_cast<qintptr>(Field));
    if (Field->OnChange)
      Field->OnChange(Field);
  }
}

bool TDataSet::IsEmpty() const {
  return !FActiveRecord && FState != dsInsert;
}

void TDataSet::CheckActive() const {
  if (!Active())
    DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  // Browsing, there is nothing to post: only those who listen are told.
  if (FState == dsBrowse && EventUnheard())
    return;
  DataEvent(deCheckBrowseMode, 0);
  if (FState == dsEdit || FState == dsInsert) {
    // Collects what the controls still hold. FModified is tested afterwards because this call may
    // be what sets it: a value typed but not yet stored leads to Post, while an untouched row is
    // cancelled.
    UpdateRecord();
    if (FModified)
      Post();
    else
      Cancel();
  }
}

void TDataSet::DoBeforeScroll() {
  if (BeforeScroll)
    BeforeScroll(this);
}

void TDataSet::DoAfterScroll() {
  if (AfterScroll)
    AfterScroll(this);
}

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  InternalFirst();
  // InternalFirst is followed by gmNext, so the cursor has to stand before the first row, not on
  // it. Last() is the mirror image with gmPrior. On a filled dataset FBof is true with the first
  // row active, and on an empty one both flags are true.
  const bool found = FetchActive(gmNext);
  if (!found) {
    FActiveRecord = false;
    ClearBuffer(FActiveBuffer);
  }
  FBof = true;
  FEof = !found;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  InternalLast();
  const bool found = FetchActive(gmPrior);
  if (!found) {
    FActiveRecord = false;
    ClearBuffer(FActiveBuffer);
  }
  FEof = true;
  FBof = !found;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
}

int TDataSet::MoveBy(int Distance) {
  // A walk moves for every row: browsing with no one to tell and no
  // scroll events, a move takes none of the calls that would find so.
  if (FState != dsBrowse || !EventUnheard())
    CheckBrowseMode();
  if (Distance == 0)
    return 0;
  // Already past that end: there is no scroll event and no fetch.
  if ((Distance > 0 && FEof) || (Distance < 0 && FBof))
    return 0;
  if (BeforeScroll)
    DoBeforeScroll();
  // Answers the rows really moved, with a sign. MoveBy(5) with two rows left fetches both, fails
  // on the third, sets FEof and returns 2, and the last row stays active.
  FBof = FEof = false;
  int moved = 0;
  // The cursor may have been moved elsewhere since the last fetch, so it is put back on the active
  // row before counting from there.
  if (FActiveRecord)
    InternalSetToRecord(FActiveBuffer);
  while (moved != Distance) {
    if (Distance > 0) {
      if (!FetchActive(gmNext)) {
        FEof = true;
        break;
      }
      ++moved;
    } else {
      if (!FetchActive(gmPrior)) {
        FBof = true;
        break;
      }
      --moved;
    }
  }
  if (!FActiveRecord)
    FBof = FEof = true;
  // With controls disabled, the question itself has noted the event as pending, so DataEvent need
  // not be called.
  if (!EventUnheard())
    DataEvent(deDataSetScroll, moved);
  if (AfterScroll)
    DoAfterScroll();
  return moved;
}

void TDataSet::Next() {
  MoveBy(1);
}

void TDataSet::Prior() {
  MoveBy(-1);
}

void TDataSet::Resync(TResyncMode Mode) {
  (void)Mode;
  if (!Active())
    return;
  ReadCurrent();
  // With a row present neither end flag holds after a resync, even on the first or last row.
  // Without one, ReadCurrent has set both.
  if (FActiveRecord) {
    FBof = false;
    FEof = false;
  }
  DataEvent(deDataSetChange, 0);
}

void TDataSet::Refresh() {
  CheckBrowseMode();
  if (BeforeRefresh)
    BeforeRefresh(this);
  InternalRefresh();
  Resync(0);
  if (AfterRefresh)
    AfterRefresh(this);
}

void TDataSet::UpdateRecord() {
  if (FState != dsEdit && FState != dsInsert && FState != dsSetKey)
    DatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::Edit() {
  if (FState == dsEdit || FState == dsInsert)
    return;
  CheckBrowseMode();
  if (!CanModify())
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
  // Editing an empty dataset starts a new row instead.
  if (!FActiveRecord) {
    Insert();
    return;
  }
  if (BeforeEdit)
    BeforeEdit(this);
  // Comes before the state change, so if the cursor refuses with an exception the dataset stays in
  // browse mode. The values are then copied into the buffer, as the edit must not write to the
  // cursor's record.
  InternalEdit();
  FillRecordValues(FActiveBuffer);
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  if (AfterEdit)
    AfterEdit(this);
}

void TDataSet::DoOnNewRecord() {
  if (OnNewRecord)
    OnNewRecord(this);
}

void TDataSet::Insert() {
  CheckBrowseMode();
  if (!CanModify())
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
  DoBeforeScroll();
  if (BeforeInsert)
    BeforeInsert(this);
  // Puts the cursor on the active row before InternalInsert, so the new row's place relates to it.
  if (FActiveRecord)
    InternalSetToRecord(FActiveBuffer);
  InternalInsert();
  InternalInitRecord(FActiveBuffer);
  FActiveBuffer.Values.resize(RecordValueCount());
  FActiveBuffer.BookmarkFlag = bfInserted;
  FActiveRecord = true;
  FBof = FEof = false;
  SetState(dsInsert);
  try {
    FModified = false;
    DoOnNewRecord();
  } catch (...) {
    // A failing OnNewRecord must not leave a half-made row behind, so the insert is undone before
    // the exception goes on.
    Cancel();
    throw;
  }
  // Defaults set by OnNewRecord do not count as changes: a new row that the user leaves untouched
  // is cancelled on the next move, not posted.
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
  if (AfterInsert)
    AfterInsert(this);
}

void TDataSet::Append() {
  CheckBrowseMode();
  if (!CanModify())
    DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
  DoBeforeScroll();
  if (BeforeInsert)
    BeforeInsert(this);
  InternalLast();
  InternalInsert();
  InternalInitRecord(FActiveBuffer);
  FActiveBuffer.Values.resize(RecordValueCount());
  // Marks the row as added at the end. InsertingRecordIndex reads this flag, whereas Insert() uses
  // bfInserted.
  FActiveBuffer.BookmarkFlag = bfEOF;
  FActiveRecord = true;
  FBof = FEof = false;
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    Cancel();
    throw;
  }
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterScroll();
  if (AfterInsert)
    AfterInsert(this);
}

void TDataSet::CheckRequiredFields() {
  for (int i = 0; i < FFields.Count(); ++i) {
    TField *f = FFields[i];
    // Read-only and calculated fields are exempt even when marked as required.
    if (f->Required() && !f->ReadOnly() && f->FieldKind() == fkData && f->IsNull())
      DatabaseError(QStringLiteral("Field '%1' must have a value").arg(f->DisplayLabel()));
  }
}

void TDataSet::Post() {
  UpdateRecord();
  // UpdateRecord raises outside the edit states but lets dsSetKey through, and there is no row to
  // post in that state.
  if (FState != dsEdit && FState != dsInsert)
    return;
  DataEvent(deCheckBrowseMode, 0);
  if (BeforePost)
    BeforePost(this);
  CheckRequiredFields();
  // Repeats InternalPost for as long as OnPostError answers daRetry. A failure leaves the loop by
  // an exception, before SetState, so the dataset stays in edit or insert mode with the values
  // intact. Exceptions other than EDatabaseError bypass the handler.
  for (;;) {
    try {
      InternalPost();
      break;
    } catch (EDatabaseError &e) {
      TDataAction action = daFail;
      if (OnPostError)
        OnPostError(this, e, action);
      if (action == daRetry)
        continue;
      if (action == daAbort)
        throw EAbort(e.Message());
      throw;
    }
  }
  SetState(dsBrowse);
  Resync(0);
  if (AfterPost)
    AfterPost(this);
}

void TDataSet::Cancel() {
  if (FState != dsEdit && FState != dsInsert)
    return;
  DataEvent(deCheckBrowseMode, 0);
  if (BeforeCancel)
    BeforeCancel(this);
  // The cursor drops the edit first, so the Resync below reads the stored row back over the edited
  // buffer.
  InternalCancel();
  SetState(dsBrowse);
  Resync(0);
  if (AfterCancel)
    AfterCancel(this);
}

void TDataSet::Delete() {
  CheckActive();
  // A row being inserted is not stored yet, so deleting it means cancelling.
  if (FState == dsInsert) {
    Cancel();
    return;
  }
  if (!FActiveRecord)
    DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
  DataEvent(deCheckBrowseMode, 0);
  if (BeforeDelete)
    BeforeDelete(this);
  DoBeforeScroll();
  for (;;) {
    try {
      // Inside the loop on purpose: the error handler may have moved the cursor, and a retry must
      // delete the active row again.
      InternalSetToRecord(FActiveBuffer);
      InternalDelete();
      break;
    } catch (EDatabaseError &e) {
      TDataAction action = daFail;
      if (OnDeleteError)
        OnDeleteError(this, e, action);
      if (action == daRetry)
        continue;
      if (action == daAbort)
        throw EAbort(e.Message());
      throw;
    }
  }
  SetState(dsBrowse);
  Resync(0);
  if (AfterDelete)
    AfterDelete(this);
  DoAfterScroll();
}

TBookmark TDataSet::Bookmark() {
  return GetBookmark();
}

TBookmark TDataSet::GetBookmark() {
  // A row being inserted has no bookmark yet. The empty one returned here makes GotoBookmark do
  // nothing.
  if (!FActiveRecord || FState == dsInsert)
    return TBookmark();
  return FActiveBuffer.Bookmark;
}

void TDataSet::GotoBookmark(const TBookmark &Bookmark) {
  if (Bookmark.isEmpty())
    return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark);
  Resync(rmExact | rmCenter);
  DoAfterScroll();
}

int TDataSet::CompareBookmarks(const TBookmark &B1, const TBookmark &B2) {
  // A missing bookmark compares as equal, so 0 does not prove that both mean the same row.
  if (B1.isEmpty() || B2.isEmpty() || B1 == B2)
    return 0;
  return B1 < B2 ? -1 : 1;
}

bool TDataSet::Locate(const QString &, const QVariant &, TLocateOptions) {
  return false;
}

QVariant TDataSet::Lookup(const QString &, const QVariant &, const QString &) {
  return QVariant(false);
}

bool TDataSet::GetRecordAt(int RecIndex, TRecordBuffer &Buffer) {
  if (!Active() || RecIndex < 0)
    return false;
  // A move would post or cancel the edit, so no move is made here. The row being edited can be
  // answered from the active buffer, and other indexes give false.
  if (FState == dsEdit || FState == dsInsert) {
    if (FState == dsInsert || RecNo() != RecIndex + 1)
      return false;
    Buffer = FActiveBuffer;
    FillRecordValues(Buffer);
    return true;
  }
  const TBookmark saved = GetBookmark();
  DisableControls();
  bool ok = false;
  try {
    // RecIndex counts from 0 and RecNo from 1: index 4 asks for record 5. The number is read back,
    // as the move may have stopped on another row.
    SetRecNo(RecIndex + 1);
    ok = FActiveRecord && RecNo() == RecIndex + 1;
    if (ok) {
      Buffer = FActiveBuffer;
      // The copy must own its values, because the move back to the saved row may release or reuse
      // the record it points at.
      FillRecordValues(Buffer);
    }
    if (!saved.isEmpty())
      GotoBookmark(saved);
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
  return ok;
}

int TDataSet::InsertingRecordIndex() {
  if (FState != dsInsert)
    return -1;
  const int records = qMax(0, FetchedRecordCount());
  if (FActiveBuffer.BookmarkFlag == bfEOF)
    return records;
  // The bounds keep the index within the fetched rows: with 10 rows, RecNo 3 gives 2 and RecNo 0
  // gives 0.
  return qBound(0, RecNo() - 1, records);
}

void TDataSet::GetFieldNames(QStringList &List) const {
  List.clear();
  for (int i = 0; i < FFields.Count(); ++i)
    List << FFields[i]->FieldName();
}

QVariant TDataSet::FieldValues(const QString &Names) const {
  const QStringList names = SplitFieldNames(Names);
  // One name gives the bare value, "ID;Name" gives a list of two, and an empty string gives an
  // empty list.
  if (names.size() == 1)
    return FieldByName(names[0])->AsVariant();
  QVariantList values;
  for (const QString &n : names)
    values << FieldByName(n)->AsVariant();
  return values;
}
