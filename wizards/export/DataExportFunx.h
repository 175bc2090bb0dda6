#pragma once

#include "platform/db/DB.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QWidget;
class TDataGridTableView;
class TTreeList;
class TManagerDatabase;
class TfmDataExport;

// Opens the data export wizard non-modally for a table (ObjectName) or a
// query (SQLText): the class factory's wizard, bound to the database, its
// source prepared and its file name proposed. None when the source cannot
// be prepared (the error is shown) or no wizard is registered. With a
// grid view the wizard exports the view's rows as shown, not the query's.
TfmDataExport *ShowDataExportWizard(TManagerDatabase *Database, const QString &ObjectName,
                                    const QString &SQLText, const QString &FileName,
                                    const QStringList *FieldList = nullptr, int MaxRecCount = -1,
                                    int RecordsetNumber = 0, bool HasExternalCursor = false,
                                    TDataGridTableView *GridView = nullptr);

int GetVisibleFieldCount(TDataSet *DataSet);
// A second field labelled as an earlier one gets " 2", " 3" ... appended.
void MakeUniqueDisplayLabels(TDataSet *DataSet);
TField *FindFieldByDisplayLabel(TDataSet *DataSet, const QString &Text);

// The program's memory dataset: fields declared before it is opened, rows
// appended as values, read forward or by bookmark. A copy always carries
// the record-id field first, hidden; the copied columns follow it.
class TdxMemDataEx : public TDataSet {
  Q_OBJECT
public:
  explicit TdxMemDataEx(QObject *owner = nullptr);
  // Makes a field of the copy in place of the platform's class of its type.
  using TFieldMaker = std::function<std::unique_ptr<TField>()>;
  // A field of the copy (before Open); made by Make when one is given.
  void AddField(const QString &name, TFieldType type, int size = 0, const QString &label = {},
                TFieldMaker Make = {});
  // The precision (count of digits) of a decimal field added last, as the
  // copied field has it: exports size their number fields by it.
  void SetLastFieldPrecision(int precision) { FColumns.back().Precision = precision; }
  // One record: the values of the copied columns, in order.
  void AppendRecord(const QVector<QVariant> &values);
  int RecordCount() override { return static_cast<int>(FRows.size()); }
  int RecNo() override { return FCur + 1; }

protected:
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FOpen; }
  void InternalInitFieldDefs() override {}
  void InternalFirst() override { FCur = -1; }
  void InternalLast() override { FCur = static_cast<int>(FRows.size()); }
  TGetResult GetRecord(TRecordBuffer &Buffer, TGetMode Mode, bool) override;
  void InternalGotoBookmark(const TBookmark &B) override { FCur = B.toInt(); }
  void CreateFields() override;
  std::unique_ptr<TField> CreateFieldOfType(TFieldType DataType) override;

private:
  struct TColumn {
    QString Name;
    TFieldType Type;
    int Size;
    QString Label;
    TFieldMaker Make;
    int Precision = 0;
  };
  std::vector<TColumn> FColumns;
  std::vector<QVector<QVariant>> FRows;
  int FCur = -1;
  bool FOpen = false;
  size_t FCreating = 0; // the column whose field CreateFields makes next
};

// The in-memory copy of what a window shows: a tree list (its visible
// columns as wide-string fields named by their captions made unique, the
// top-level rows or, with IncludeSubTrees, every node in tree order with
// its level drawn before the first column), a grid view (the fields of
// its visible columns in their shown order, its rows that pass the filter
// in their shown order, values as stored) or a dataset (its fields and
// rows). None for another kind of source, and for a dataset whose copy
// shows another number of visible fields when CheckFieldCount is set.
// Dates: what a grid copy makes of the grid's SQL date, time and date-time
// fields (see TCopyDates).
enum TCopyDates {
  // Kept as they are, the SQL values themselves (zero dates, fractions to
  // the nanosecond, signed times) in fields of the grid's own SQL classes:
  // the SQL script export writes them exactly, each in its type's form.
  cdSqlValues,
  // The platform's date, time and date-time fields with Qt values, which
  // the data exporters know as dates.
  cdPlatformFields
};
std::unique_ptr<TdxMemDataEx> CopyToMemoryDataSet(QObject *Source, bool CheckFieldCount,
                                                  bool IncludeSubTrees,
                                                  TCopyDates Dates = cdSqlValues);
// The unique field name of a tree-list column: the caption, then the
// caption with "_1", "_2" ...; an empty caption is "Column_1" ...
QString UniqueTreeListFieldName(const QString &caption, QStringList &given);

// Opens the data export wizard for the rows of a tree list.
TfmDataExport *ShowTreeListExportWizard(TManagerDatabase *Database, TTreeList *TreeList,
                                        int MaxRecCount, const QString &FileName,
                                        const QString &Caption, bool IncludeSubTrees);
