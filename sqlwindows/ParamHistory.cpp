/*
 * Keeps the parameter sets entered for database routines and turns them into rows for a history
 * list. A recorded set either refreshes the date of a matching stored set or becomes a new item,
 * and a table is built on demand from the items that match one database, routine and kind. The
 * constructor loads the collection and the destructor saves it, both only when there is a key
 * path. One shared instance lives between CreateMyParamHistory and FreeMyParamHistory.
 */
#include "sqlwindows/ParamHistory.h"

#include "appcore/BaseServer.h"
#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/db/DB.h"

#include <algorithm>
#include <memory>

TMyParamHistoryValues::TMyParamHistoryValues(QObject *Parent)
    : TCollection(CollectionItemClassOf<TMyParamHistoryValue>(), Parent) {}

void TMyParamHistoryValues::Assign(TPersistent *Source) {
  auto *source = qobject_cast<TMyParamHistoryValues *>(Source);
  // Any other source, null included, goes to the base class.
  if (!source)
    return TCollection::Assign(Source);
  BeginUpdate();
  Clear();
  for (int i = 0; i < source->Count(); ++i) {
    TMyParamHistoryValue *from = source->GetItems(i);
    TMyParamHistoryValue *to = Add();
    to->SetParamName(from->ParamName());
    to->SetParamValue(from->ParamValue());
    to->SetIsNull(from->IsNull());
  }
  // The date belongs to the set and not to one of its values, so the loop above does not carry it
  // over.
  FDate = source->FDate;
  EndUpdate();
}

TMyParamHistoryItem::TMyParamHistoryItem(TCollection *Collection)
    : TCollectionItem(Collection), FValues(new TMyParamHistoryValues(this)) {}

// Takes the kind as a plain number, as the ObjType property passes it. mpotEvent is 4, so 0 to 4
// are kept, while 5 or -1 becomes mpotUnknown.
void TMyParamHistoryItem::SetObjTypeValue(int Value) {
  // A stored kind this program does not know reads as unknown.
  FObjType = Value >= mpotUnknown && Value <= mpotEvent ? TMyParamObjType(Value) : mpotUnknown;
}

TMyParamHistoryColl::TMyParamHistoryColl(QObject *Parent)
    : TCollection(CollectionItemClassOf<TMyParamHistoryItem>(), Parent) {}

QString ParamHistoryDBFullName(TMetaDatabase *Database) {
  // Without a database the key is empty, so sets recorded that way match each other under the
  // empty name.
  if (!Database)
    return QString();
  // The three-argument arg() replaces all places in one pass, so a "%1" inside a name is not
  // expanded again. Host "localhost", port "3306" and name "shop" give "localhost.3306.shop".
  return QStringLiteral("%1.%2.%3").arg(Database->Host(), Database->Port(), Database->Name());
}

namespace {

QString DefaultKeyPath() {
  TBaseServer *server = GetServerKind();
  return server ? server->GetAppKeyPath() : QString();
}

} // namespace

TMyParamHistory::TMyParamHistory(const QString &KeyPath, QObject *Parent)
    : TRegStoringPersistent(Parent), FParamHistory(new TMyParamHistoryColl(this)) {
  // With no path given and no server kind the key path stays empty; the history then lives in
  // memory only, because Load and Save are both skipped.
  SetKeyPath(KeyPath.isEmpty() ? DefaultKeyPath() : KeyPath);
  if (!this->KeyPath().isEmpty())
    Load();
}

TMyParamHistory::~TMyParamHistory() {
  if (!KeyPath().isEmpty())
    Save();
}

bool TMyParamHistory::Matches(const TMyParamHistoryItem *Item, const QString &DBFullName,
                              const QString &ProcName, TMyParamObjType ObjType) const {
  // All three must be equal, and the strings are compared with regard to case.
  return Item->ObjType() == ObjType && Item->ProcName() == ProcName &&
         Item->DBFullName() == DBFullName;
}

void TMyParamHistory::Add(const TParams &Values, const QString &DBFullName, TMyParamObjType ObjType,
                          const QString &ProcName) {
  for (int i = 0; i < FParamHistory->Count(); ++i) {
    TMyParamHistoryItem *item = FParamHistory->GetItems(i);
    if (!Matches(item, DBFullName, ProcName, ObjType))
      continue;
    TMyParamHistoryValues *stored = item->Values();
    bool same = true;
    // Values are looked up by name, so the order of the parameters does not matter. The null flag
    // is compared as well as the text, which keeps a null apart from an empty string.
    for (int k = 0; k < stored->Count() && same; ++k) {
      const TMyParamHistoryValue *value = stored->GetItems(k);
      const TParam *param = Values.FindParam(value->ParamName());
      same =
          param && param->IsNull() == value->IsNull() && param->AsString() == value->ParamValue();
    }
    if (same) {
      // Only the date changes; the item keeps its place in the collection, and Table brings it to
      // the top by sorting.
      stored->SetDate(Now());
      return;
    }
  }
  TMyParamHistoryItem *item = FParamHistory->Add();
  item->SetDBFullName(DBFullName);
  item->SetProcName(ProcName);
  item->SetObjType(ObjType);
  item->Values()->SetDate(Now());
  for (int i = 0; i < Values.Count(); ++i) {
    const TParam *param = Values.Items(i);
    TMyParamHistoryValue *value = item->Values()->Add();
    value->SetParamName(param->Name());
    value->SetParamValue(param->AsString());
    value->SetIsNull(param->IsNull());
  }
}

void TMyParamHistory::Add(const TParams &Values, TMetaDatabase *Database, TMyParamObjType ObjType,
                          const QString &ProcName) {
  Add(Values, ParamHistoryDBFullName(Database), ObjType, ProcName);
}

TParamHistoryTable TMyParamHistory::Table(const QString &DBFullName, const QString &ProcName,
                                          const TMyParameters &Params,
                                          TMyParamObjType ObjType) const {
  TParamHistoryTable table;
  // The columns come from the routine's present parameters, not from the stored sets, so every row
  // has the same shape.
  for (int i = 0; i < Params.Count(); ++i) {
    const TMyParameter *param = Params.GetItems(i);
    if (param->ParamType == myptOut)
      continue;
    table.ColumnNames << QStringLiteral("clm_") + param->Name;
    table.ColumnCaptions << param->Name;
  }
  for (int i = 0; i < FParamHistory->Count(); ++i) {
    TMyParamHistoryItem *item = FParamHistory->GetItems(i);
    if (!Matches(item, DBFullName, ProcName, ObjType))
      continue;
    TParamHistoryRow row;
    // The row points at the live item, so it must not be used after that item is deleted.
    row.Item = item;
    row.Date = item->Values()->Date();
    // Cells start blank and not null: a parameter that the stored set lacks shows as an empty
    // cell.
    for (int c = 0; c < table.ColumnNames.size(); ++c) {
      row.Cells << QString();
      row.IsNulls << false;
    }
    for (int k = 0; k < item->Values()->Count(); ++k) {
      const TMyParamHistoryValue *value = item->Values()->GetItems(k);
      const int column = table.ColumnNames.indexOf(QStringLiteral("clm_") + value->ParamName());
      // A stored value whose parameter has no column now is left out of the row but stays in the
      // history.
      if (column < 0)
        continue;
      row.IsNulls[column] = value->IsNull();
      // The flag in IsNulls tells a real null from a value whose text happens to be "Null".
      row.Cells[column] = value->IsNull() ? QStringLiteral("Null") : value->ParamValue();
    }
    table.Rows << row;
  }
  // Being stable, the sort leaves sets with equal dates in the order of the collection.
  std::stable_sort(
      table.Rows.begin(), table.Rows.end(),
      [](const TParamHistoryRow &a, const TParamHistoryRow &b) { return a.Date > b.Date; });
  return table;
}

void TMyParamHistory::Delete(TMyParamHistoryItem *Item) {
  delete Item; // leaves its collection
}

void TMyParamHistory::DeleteAll(const QString &DBFullName, const QString &ProcName,
                                TMyParamObjType ObjType) {
  // Runs backwards because a deletion shifts the later items down and a forward loop would skip
  // one.
  for (int i = FParamHistory->Count() - 1; i >= 0; --i)
    if (Matches(FParamHistory->GetItems(i), DBFullName, ProcName, ObjType))
      FParamHistory->Delete(i);
}

namespace {
std::unique_ptr<TMyParamHistory> GParamHistory;
}

TMyParamHistory *MyParamHistory() {
  // Null before CreateMyParamHistory and after FreeMyParamHistory.
  return GParamHistory.get();
}

void CreateMyParamHistory() {
  // A second call keeps the existing history and what it holds.
  if (!GParamHistory)
    GParamHistory = std::make_unique<TMyParamHistory>();
}

void FreeMyParamHistory() {
  // The reset runs the destructor, and that is what saves the history.
  GParamHistory.reset();
}
