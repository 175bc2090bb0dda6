#include "wizards/export/DataExportFunx.h"

#include "appcore/BaseClassFactory.h"
#include "appcore/BaseServer.h"
#include "dataaccess/dataset/ZQuery.h"
#include "dataaccess/sqltime/SqlDateTimeField.h"
#include "dataaccess/sqltime/SqlDateTimeVariantType.h"
#include "dataaccess/sqltime/SqlTimeIntervalVariantType.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/MessageStrings.h"
#include "frames/CommonFunx.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataGridModels.h"
#include "platform/ui/TreeList.h"
#include "wizards/export/DataExportF.h"

#include <QApplication>
#include <QDateTime>
#include <QHeaderView>
#include <QSet>

#include <algorithm>

TfmDataExport *ShowDataExportWizard(TManagerDatabase *Database, const QString &ObjectName,
                                    const QString &SQLText, const QString &FileName,
                                    const QStringList *FieldList, int MaxRecCount,
                                    int RecordsetNumber, bool HasExternalCursor,
                                    TDataGridTableView *GridView) {
  TBaseClassFactory *factory = ClassFactory();
  if (!Database)
    return nullptr;
  TfmDataExport *wizard = factory ? factory->CreateDataExportWizard(nullptr) : nullptr;
  if (!wizard)
    return nullptr;
  wizard->SetManagerDatabase(Database);
  wizard->SetMaxRecCount(MaxRecCount);
  if (FieldList)
    wizard->SetExportedFieldList(*FieldList);
  wizard->SetHasExternalCursor(HasExternalCursor);
  if (!ObjectName.isEmpty() && Database)
    wizard->SetTableName(GetFullObjectNameByDisplayName(Database, ObjectName, 2));
  wizard->SetSQL(SQLText);
  const QString queryResult =
      GetMessageString(QStringLiteral("sQueryResult"), QStringLiteral("Query_Result"));
  wizard->SetIsDataFromQuery(FileName == queryResult || ObjectName == queryResult);
  wizard->SetFileName(FileName);
  wizard->SetRecordsetNumber(RecordsetNumber);
  if (GridView)
    wizard->SetPreparedDataSource(GridView, false);
  try {
    wizard->PrepareSource();
  } catch (...) {
    wizard->deleteLater();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return nullptr;
  }
  wizard->show();
  wizard->raise();
  return wizard;
}

int GetVisibleFieldCount(TDataSet *DataSet) {
  int count = 0;
  for (int i = 0; DataSet && i < DataSet->FieldCount(); ++i)
    count += DataSet->Fields()->Fields(i)->Visible() ? 1 : 0;
  return count;
}

void MakeUniqueDisplayLabels(TDataSet *DataSet) {
  if (!DataSet)
    return;
  QSet<QString> given;
  for (int i = 0; i < DataSet->FieldCount(); ++i) {
    TField *f = DataSet->Fields()->Fields(i);
    const QString start = f->DisplayLabel();
    QString label = start;
    for (int n = 2; given.contains(label); ++n)
      label = start + QLatin1Char(' ') + QString::number(n);
    if (label != start)
      f->SetDisplayLabel(label);
    given.insert(label);
  }
}

TField *FindFieldByDisplayLabel(TDataSet *DataSet, const QString &Text) {
  for (int i = 0; DataSet && i < DataSet->FieldCount(); ++i)
    if (DataSet->Fields()->Fields(i)->DisplayLabel() == Text)
      return DataSet->Fields()->Fields(i);
  return nullptr;
}

// --- TdxMemDataEx -----------------------------------------------------------

TdxMemDataEx::TdxMemDataEx(QObject *owner) : TDataSet(owner) {
  setObjectName(QStringLiteral("MemData"));
  FColumns.push_back({QStringLiteral("RecId"), ftInteger, 0, QString(), {}, 0});
}

void TdxMemDataEx::AddField(const QString &name, TFieldType type, int size, const QString &label,
                            TFieldMaker Make) {
  FColumns.push_back({name, type, size, label, std::move(Make), 0});
}

// The base makes one field per definition, in their order: the columns'.
void TdxMemDataEx::CreateFields() {
  FCreating = 0;
  TDataSet::CreateFields();
}

std::unique_ptr<TField> TdxMemDataEx::CreateFieldOfType(TFieldType DataType) {
  const size_t column = FCreating++;
  if (column < FColumns.size() && FColumns[column].Make)
    return FColumns[column].Make();
  return TDataSet::CreateFieldOfType(DataType);
}

void TdxMemDataEx::AppendRecord(const QVector<QVariant> &values) {
  QVector<QVariant> row;
  row.reserve(values.size() + 1);
  row << int(FRows.size() + 1);
  row << values;
  row.resize(int(FColumns.size()));
  FRows.push_back(std::move(row));
}

void TdxMemDataEx::InternalOpen() {
  FFieldDefs.Clear();
  for (const TColumn &c : FColumns)
    FFieldDefs.Add(c.Name, c.Type, c.Size, false)->SetPrecision(c.Precision);
  if (DefaultFields())
    CreateFields();
  for (int i = 0; i < FieldCount() && i < int(FColumns.size()); ++i)
    if (!FColumns[i].Label.isEmpty())
      Fields()->Fields(i)->SetDisplayLabel(FColumns[i].Label);
  if (FieldCount() > 0)
    Fields()->Fields(0)->SetVisible(false);
  FOpen = true;
  FCur = -1;
}

void TdxMemDataEx::InternalClose() {
  FOpen = false;
  if (DefaultFields())
    DestroyFields();
}

TGetResult TdxMemDataEx::GetRecord(TRecordBuffer &Buffer, TGetMode Mode, bool) {
  const int pos = Mode == gmCurrent ? FCur : Mode == gmNext ? FCur + 1 : FCur - 1;
  if (pos < 0)
    return grBOF;
  if (pos >= static_cast<int>(FRows.size()))
    return grEOF;
  FCur = pos;
  Buffer.Values = FRows[pos];
  Buffer.Bookmark = QByteArray::number(pos);
  return grOK;
}

// --- copies -----------------------------------------------------------------

QString UniqueTreeListFieldName(const QString &caption, QStringList &given) {
  const QString base = caption.isEmpty() ? QStringLiteral("Column") : caption;
  QString name = caption;
  for (int n = 1; name.isEmpty() || given.contains(name, Qt::CaseInsensitive); ++n)
    name = base + QLatin1Char('_') + QString::number(n);
  given << name;
  return name;
}

namespace {

// The count of digits a decimal field holds (0 for other fields).
int FieldPrecision(TField *f) {
  if (const auto *bcd = dynamic_cast<const TBCDField *>(f))
    return bcd->Precision();
  if (const auto *fmt = dynamic_cast<const TFMTBCDField *>(f))
    return fmt->Precision();
  return 0;
}

// The visible columns of a tree list in their shown order.
QList<int> VisibleColumns(TTreeList *tree) {
  QList<int> columns;
  for (int i = 0; i < tree->ColumnCount(); ++i)
    if (tree->Columns(i)->Visible())
      columns << i;
  std::sort(columns.begin(), columns.end(), [tree](int a, int b) {
    return tree->header()->visualIndex(a) < tree->header()->visualIndex(b);
  });
  return columns;
}

std::unique_ptr<TdxMemDataEx> CopyTreeList(TTreeList *tree, bool includeSubTrees) {
  auto copy = std::make_unique<TdxMemDataEx>();
  const QList<int> columns = VisibleColumns(tree);
  QStringList given;
  for (int c : columns) {
    int width = 32;
    for (int r = 0; r < tree->Count(); ++r)
      width = std::max<int>(width, std::min<int>(1023, tree->Items(r)->Texts(c).size()));
    copy->AddField(UniqueTreeListFieldName(tree->Columns(c)->Caption(), given), ftWideString,
                   width);
  }
  std::vector<TTreeListNode *> nodes;
  for (int r = 0; r < tree->Count(); ++r) {
    if (!includeSubTrees) {
      nodes.push_back(tree->Items(r));
      continue;
    }
    // The node and everything below it, collapsed children included.
    std::vector<TTreeListNode *> stack{tree->Items(r)};
    while (!stack.empty()) {
      TTreeListNode *n = stack.back();
      stack.pop_back();
      nodes.push_back(n);
      for (int i = n->Count() - 1; i >= 0; --i)
        stack.push_back(n->Items(i));
    }
  }
  const int topLevel = tree->Count() ? tree->Items(0)->Level() : 0;
  for (TTreeListNode *n : nodes) {
    QVector<QVariant> values;
    for (int i = 0; i < columns.size(); ++i) {
      QString text = n->Texts(columns[i]);
      if (i == 0 && n->Level() > topLevel)
        text =
            QString(2 * (n->Level() - topLevel), QLatin1Char(' ')) + QStringLiteral("|--") + text;
      values << text;
    }
    copy->AppendRecord(values);
  }
  copy->Open();
  return copy;
}

// A grid's SQL date, time and date-time fields report the variant type; a
// copy with cdPlatformFields gives them the platform's date, time and
// date-time fields, so that an exporter knows them as dates.
TFieldType CopiedFieldType(const TField *field) {
  if (dynamic_cast<const TSqlDateField *>(field))
    return ftDate;
  if (dynamic_cast<const TSqlTimeField *>(field) ||
      dynamic_cast<const TSqlTimeIntervalField *>(field))
    return ftTime;
  if (dynamic_cast<const TSqlDateTimeField *>(field))
    return ftDateTime;
  return field->DataType();
}

template <class T> TdxMemDataEx::TFieldMaker FieldMaker(int size) {
  return [size]() -> std::unique_ptr<TField> {
    auto f = std::make_unique<T>();
    f->SetSize(size);
    return f;
  };
}

// The grid's own class of an SQL date, time or date-time field, for a copy
// that keeps the SQL values: its field still tells a DATE from a DATETIME
// (the values alone do not). None for another field.
TdxMemDataEx::TFieldMaker SqlFieldMaker(const TField *field) {
  if (dynamic_cast<const TSqlDateField *>(field))
    return FieldMaker<TSqlDateField>(field->Size());
  if (dynamic_cast<const TSqlTimeIntervalField *>(field))
    return FieldMaker<TSqlTimeIntervalField>(field->Size());
  if (dynamic_cast<const TSqlTimeField *>(field))
    return FieldMaker<TSqlTimeField>(field->Size());
  if (dynamic_cast<const TSqlDateTimeField *>(field))
    return FieldMaker<TSqlDateTimeField>(field->Size());
  return {};
}

// A copied BIT column: the unsigned number of its 64 bits, as the grid's
// field gives and shows it (the platform's 64-bit field reads it signed).
class TCopiedBitsField : public TLargeintField {
public:
  QVariant ValueOf(const QVariant &Stored) const override {
    if (VarIsClear(Stored))
      return TLargeintField::ValueOf(Stored);
    if (Stored.typeId() == QMetaType::ULongLong)
      return Stored;
    bool ok = false;
    if (Stored.typeId() == QMetaType::QString)
      if (const quint64 bits = Stored.toString().trimmed().toULongLong(&ok); ok)
        return QVariant::fromValue<qulonglong>(bits);
    return QVariant::fromValue<qulonglong>(
        static_cast<quint64>(TLargeintField::ValueOf(Stored).toLongLong()));
  }
  QString TextOf(const QVariant &Value) const override {
    return VarIsClear(Value) ? QString() : QString::number(ValueOf(Value).toULongLong());
  }
};

// The copy's class of a grid's BIT field; none for another field.
TdxMemDataEx::TFieldMaker BitsFieldMaker(const TField *field) {
  const auto *large = dynamic_cast<const TZLargeintField *>(field);
  if (!large || !large->HoldsBits())
    return {};
  return [] { return std::make_unique<TCopiedBitsField>(); };
}

bool IsClockTime(const TSqlDateTime &v) {
  return v.Hour >= 0 && v.Hour < 24 && v.Minute >= 0 && v.Minute < 60 && v.Second >= 0 &&
         v.Second < 60 && v.Fractions >= 0;
}

// The value of a replaced field as a Qt date, time or date-time. One that no
// Qt value holds (the zero date, a month 0, a time beyond 24 hours or below
// zero) keeps the text the field shows, so it is exported as it stands
// rather than as some other day. Date-times are made in UTC: only their
// fields are read, and no zone has to be looked up for each of them.
QVariant CopiedValue(const TField *field, TFieldType type, const QVariant &value) {
  if (type == field->DataType())
    return value;
  const TSqlDateTime *sql = nullptr;
  if (value.metaType() == QMetaType::fromType<TSqlDateTimeData>())
    sql = &static_cast<const TSqlDateTimeData *>(value.constData())->Value();
  else if (value.metaType() == QMetaType::fromType<TSqlTimeIntervalData>())
    sql = &static_cast<const TSqlTimeIntervalData *>(value.constData())->Value();
  if (!sql)
    return value;
  const QTime time = IsClockTime(*sql)
                         ? QTime(sql->Hour, sql->Minute, sql->Second, sql->Fractions / 1000000)
                         : QTime();
  const bool date = IsCalendarDate(*sql);
  switch (type) {
  case ftDate:
    if (date)
      return QDate(sql->Year, sql->Month, sql->Day);
    break;
  case ftTime:
    if (time.isValid())
      return time;
    break;
  default:
    if (date && time.isValid())
      return QDateTime(QDate(sql->Year, sql->Month, sql->Day), time, Qt::UTC);
  }
  return field->TextOf(value);
}

// A copied YEAR: a number written with its plain digits, as the grid's
// field tells the export (a year is no amount: "2006", never "2,006").
class TCopiedYearField : public TIntegerField {
public:
  using TIntegerField::TIntegerField;
  bool PlainDigits() const override { return true; }
};

// The copy's class of a field whose numbers go with their plain digits (a
// YEAR), of the field's own integer type; none for another field.
TdxMemDataEx::TFieldMaker YearFieldMaker(const TField *field) {
  const TFieldType type = field->DataType();
  if (!field->PlainDigits() || (type != ftInteger && type != ftSmallint && type != ftWord))
    return {};
  return [type] { return std::make_unique<TCopiedYearField>(type); };
}

// A copied time or date-time of a grid's SQL field that keeps fractions of
// a second (DATETIME(6)): the record holds the SQL value itself; the field
// gives the Qt value (to the millisecond) as the platform's field does, and
// a text that ends in every fraction digit, from which the export takes the
// fraction.
class TCopiedFractionField : public TDateTimeField {
public:
  TCopiedFractionField(TFieldType type, int digits) : TDateTimeField(type), FDigits(digits) {}
  int FractionDigits() const override { return FDigits; }
  QVariant ValueOf(const QVariant &Stored) const override {
    if (const TSqlDateTime *sql = SqlValue(Stored))
      return PlatformValue(*sql, DataType());
    return TDateTimeField::ValueOf(Stored);
  }
  QString AsString() const override {
    QVariant stored;
    if (!DataSet() || !DataSet()->GetFieldData(this, stored))
      return QString();
    const TSqlDateTime *sql = SqlValue(stored);
    if (!sql)
      return TextOf(ValueOf(stored));
    return TextOf(ValueOf(stored)) + u'.' +
           QStringLiteral("%1").arg(sql->Fractions, 9, 10, QLatin1Char('0')).left(FDigits);
  }

  static const TSqlDateTime *SqlValue(const QVariant &v) {
    if (v.metaType() == QMetaType::fromType<TSqlDateTimeData>())
      return &static_cast<const TSqlDateTimeData *>(v.constData())->Value();
    if (v.metaType() == QMetaType::fromType<TSqlTimeIntervalData>())
      return &static_cast<const TSqlTimeIntervalData *>(v.constData())->Value();
    return nullptr;
  }
  // The Qt time or date-time of a value, none where no Qt value holds it.
  static QVariant PlatformValue(const TSqlDateTime &sql, TFieldType type) {
    const QTime time = IsClockTime(sql)
                           ? QTime(sql.Hour, sql.Minute, sql.Second, sql.Fractions / 1000000)
                           : QTime();
    if (type == ftTime)
      return time.isValid() ? QVariant(time) : QVariant();
    if (IsCalendarDate(sql) && time.isValid())
      return QDateTime(QDate(sql.Year, sql.Month, sql.Day), time, Qt::UTC);
    return QVariant();
  }

private:
  int FDigits;
};

// The fraction digits of a grid's SQL time or date-time field that a copy
// with platform fields keeps in a field of its own; 0 for another field.
int CopiedFractionDigits(const TField *field, TFieldType type) {
  if (type != ftTime && type != ftDateTime)
    return 0;
  if (!dynamic_cast<const TSqlDateTimeField *>(field) &&
      !dynamic_cast<const TSqlTimeField *>(field) &&
      !dynamic_cast<const TSqlTimeIntervalField *>(field))
    return 0;
  return std::clamp(field->Size(), 0, 9);
}

std::unique_ptr<TdxMemDataEx> CopyGridView(TDataGridTableView *view, TCopyDates dates) {
  TDataGridProxyModel *proxy = view->ProxyModel();
  TDataSetTableModel *table = proxy ? proxy->TableModel() : nullptr;
  if (!table)
    return nullptr;
  // The columns as shown: visible ones in their order.
  QHeaderView *header = view->horizontalHeader();
  QList<int> columns;
  for (int visual = 0; visual < header->count(); ++visual) {
    const int logical = header->logicalIndex(visual);
    if (!header->isSectionHidden(logical) && table->ColumnField(logical))
      columns << logical;
  }
  auto copy = std::make_unique<TdxMemDataEx>();
  QStringList given;
  std::vector<TFieldType> types;
  std::vector<bool> fractions; // the column keeps the SQL values (TCopiedFractionField)
  for (int c : columns) {
    TField *f = table->ColumnField(c);
    QString name = f->FieldName();
    // a column shown twice still gives fields of their own
    for (int n = 1; given.contains(name, Qt::CaseInsensitive); ++n)
      name = f->FieldName() + QLatin1Char('_') + QString::number(n);
    given << name;
    types.push_back(dates == cdPlatformFields ? CopiedFieldType(f) : f->DataType());
    TdxMemDataEx::TFieldMaker make = dates == cdSqlValues ? SqlFieldMaker(f) : nullptr;
    if (!make)
      make = BitsFieldMaker(f);
    if (!make)
      make = YearFieldMaker(f);
    const int digits = dates == cdPlatformFields ? CopiedFractionDigits(f, types.back()) : 0;
    if (digits > 0) {
      const TFieldType type = types.back();
      make = [type, digits] { return std::make_unique<TCopiedFractionField>(type, digits); };
    }
    fractions.push_back(digits > 0);
    copy->AddField(name, types.back(), types.back() == f->DataType() ? f->Size() : 0,
                   f->DisplayLabel(), std::move(make));
    if (types.back() == f->DataType())
      copy->SetLastFieldPrecision(FieldPrecision(f));
  }
  // The rows that pass the filter in the shown order; not the record
  // being inserted.
  const TDataGridGroupModel::TTextHook &hook = view->ItemTextHook;
  for (int r = 0; r < proxy->rowCount(); ++r) {
    const int row = proxy->mapToSource(proxy->index(r, 0)).row();
    if (row < 0 || table->IsInsertRow(row))
      continue;
    QVector<QVariant> values;
    values.reserve(columns.size());
    for (int i = 0; i < columns.size(); ++i) {
      const QVariant value = table->data(table->index(row, columns[i]), Qt::EditRole);
      // A value whose text the view gives otherwise (a secret it hides)
      // leaves as that text, never as it is stored.
      if (hook && value.isValid() && !value.isNull()) {
        const QString stored = table->ColumnField(columns[i])->TextOf(value);
        QString text = stored;
        hook(columns[i], text);
        if (text != stored) {
          values << text;
          continue;
        }
      }
      const TSqlDateTime *sql = TCopiedFractionField::SqlValue(value);
      // A value that no Qt value holds goes as its text, as in other columns.
      if (fractions[size_t(i)] && sql &&
          TCopiedFractionField::PlatformValue(*sql, types[size_t(i)]).isValid())
        values << value;
      else
        values << CopiedValue(table->ColumnField(columns[i]), types[size_t(i)], value);
    }
    copy->AppendRecord(values);
  }
  copy->Open();
  return copy;
}

std::unique_ptr<TdxMemDataEx> CopyDataSet(TDataSet *source, bool checkFieldCount) {
  auto copy = std::make_unique<TdxMemDataEx>();
  for (int i = 0; i < source->FieldCount(); ++i) {
    TField *f = source->Fields()->Fields(i);
    TdxMemDataEx::TFieldMaker make = BitsFieldMaker(f);
    if (!make)
      make = YearFieldMaker(f);
    copy->AddField(f->FieldName(), f->DataType(), f->Size(), f->DisplayLabel(), std::move(make));
    copy->SetLastFieldPrecision(FieldPrecision(f));
  }
  copy->Open();
  const int hidden = source->FieldCount() - GetVisibleFieldCount(source);
  copy->Close();
  if (checkFieldCount && hidden > 0)
    return nullptr;
  if (source->Active()) {
    // The source's position comes back afterwards, on every path.
    source->DisableControls();
    const QByteArray bookmark = source->GetBookmark();
    try {
      for (source->First(); !source->Eof(); source->Next()) {
        QVector<QVariant> values;
        for (int i = 0; i < source->FieldCount(); ++i)
          values << source->Fields()->Fields(i)->Value();
        copy->AppendRecord(values);
      }
    } catch (...) {
      if (!bookmark.isEmpty())
        source->GotoBookmark(bookmark);
      source->EnableControls();
      throw;
    }
    if (!bookmark.isEmpty())
      source->GotoBookmark(bookmark);
    source->EnableControls();
  }
  copy->Open();
  return copy;
}

} // namespace

std::unique_ptr<TdxMemDataEx> CopyToMemoryDataSet(QObject *Source, bool CheckFieldCount,
                                                  bool IncludeSubTrees, TCopyDates Dates) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  struct TRestore {
    ~TRestore() { QApplication::restoreOverrideCursor(); }
  } restore;
  if (auto *tree = qobject_cast<TTreeList *>(Source))
    return CopyTreeList(tree, IncludeSubTrees);
  if (auto *view = qobject_cast<TDataGridTableView *>(Source))
    return CopyGridView(view, Dates);
  if (auto *ds = qobject_cast<TDataSet *>(Source))
    return CopyDataSet(ds, CheckFieldCount);
  return nullptr;
}

TfmDataExport *ShowTreeListExportWizard(TManagerDatabase *Database, TTreeList *TreeList,
                                        int MaxRecCount, const QString &FileName,
                                        const QString &Caption, bool IncludeSubTrees) {
  TBaseClassFactory *factory = ClassFactory();
  TfmDataExport *wizard = factory ? factory->CreateDataExportWizard(nullptr) : nullptr;
  if (!wizard)
    return nullptr;
  wizard->SetManagerDatabase(Database);
  wizard->SetMaxRecCount(MaxRecCount);
  wizard->SetPreparedDataSource(TreeList, IncludeSubTrees);
  wizard->SetFileName(FileName);
  if (!Caption.isEmpty())
    wizard->setWindowTitle(Caption);
  try {
    wizard->PrepareSource();
  } catch (...) {
    wizard->deleteLater();
    ShowErrorMessage(ExceptionMessage(std::current_exception()));
    return nullptr;
  }
  wizard->FormatCaption();
  wizard->show();
  wizard->raise();
  return wizard;
}
