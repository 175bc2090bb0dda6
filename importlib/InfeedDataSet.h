#pragma once

#include "platform/db/DB.h"

#include <QString>
#include <QVariant>

#include <functional>

// Field types of an import destination: the dataset framework's own field
// types, so a dataset's columns map over unchanged.
using TInfeedFieldType = TFieldType;

enum class TInfeedDataSetState : int { dsInactive, dsBrowse, dsEdit, dsInsert };

// What the import component needs of the dataset it writes into. A dataset
// of the data-access layer (or an in-memory table) implements it; the import
// never sees more of it than this.
//
// Values are QVariants: a null QVariant is SQL NULL; strings come as QString,
// integers as qint64, Booleans as bool, floats and currency as double (a
// wide decimal as QString, so no digit is lost), date-time values as
// QDateTime (the field keeps the part its type has) and binary values as
// QByteArray.
class TInfeedDataSet {
public:
  virtual ~TInfeedDataSet() = default;

  virtual int FieldCount() const = 0;
  virtual QString FieldName(int Index) const = 0;
  virtual TInfeedFieldType FieldType(int Index) const = 0;
  // The index of the field of that name (letter case ignored), -1 when none.
  virtual int FindField(const QString &Name) const = 0;

  virtual TInfeedDataSetState State() const = 0;
  // Append adds an empty row at the end, Insert before the current row; both
  // enter the insert state. Edit enters the edit state on the current row.
  virtual void Append() = 0;
  virtual void Insert() = 0;
  virtual void Edit() = 0;
  virtual void Delete() = 0;
  // Post stores the pending row; it raises (an Exception) when the row is
  // refused, and the row stays pending until Cancel.
  virtual void Post() = 0;
  virtual void Cancel() = 0;

  virtual QVariant FieldValue(int Index) const = 0;
  virtual void SetFieldValue(int Index, const QVariant &Value) = 0;
  // A destination that knows its server's own text of a date, time or
  // date-time value (a time beyond a day or below zero, for one) takes such
  // a text as it stands and returns true. The import offers it the texts of
  // such fields that it cannot read itself.
  virtual bool SetFieldServerText(int Index, const QString &Text) {
    (void)Index;
    (void)Text;
    return false;
  }

  // Moves to the first row whose fields KeyFields (names separated by ";")
  // hold KeyValues (one value, or a QVariantList in key order); true when
  // found. CaseInsensitive compares texts ignoring letter case.
  virtual bool Locate(const QString &KeyFields, const QVariant &KeyValues,
                      bool CaseInsensitive) = 0;

  // Brackets a run so that views of the dataset do not repaint per row.
  virtual void DisableControls() {}
  virtual void EnableControls() {}

  // A destination that writes new rows in blocks: once BeginPostBatch
  // returned true, the post of a new row may wait, and FlushPostBatch (or
  // EndPostBatch, which ends the run) writes what waits. A row refused then
  // goes to OnRowError with its place among the new rows posted since
  // BeginPostBatch (0 for the first) and the error's text, called while
  // the destination handles the error (std::current_exception() is it);
  // an exception out of OnRowError ends the write there.
  using TPostBatchError = std::function<void(int Row, const QString &Message)>;
  virtual bool BeginPostBatch(TPostBatchError OnRowError) {
    (void)OnRowError;
    return false;
  }
  virtual void FlushPostBatch() {}
  virtual void EndPostBatch() {}
};

// A grid of columns over a dataset: the import writes into the dataset and
// names its columns by the grid's column titles.
class TInfeedDBGrid {
public:
  virtual ~TInfeedDBGrid() = default;
  virtual TInfeedDataSet *DataSet() const = 0;
  virtual int ColumnCount() const = 0;
  virtual QString ColumnTitle(int Index) const = 0;
  virtual QString ColumnFieldName(int Index) const = 0;
};

// A list of items with columns: column 0 is an item's caption, column i > 0
// its sub-item i - 1.
class TInfeedListView {
public:
  virtual ~TInfeedListView() = default;
  virtual int ColumnCount() const = 0;
  virtual QString ColumnCaption(int Index) const = 0;
  virtual int ItemCount() const = 0;
  virtual QString ItemText(int Item, int Column) const = 0;
  // Adds an item with an empty caption and SubItemCount empty sub-items;
  // returns its index.
  virtual int AddItem(int SubItemCount) = 0;
  virtual void SetItemText(int Item, int Column, const QString &Text) = 0;
  virtual void DeleteItem(int Item) = 0;
  virtual void BeginUpdate() {}
  virtual void EndUpdate() {}
};

// A grid of text cells.
class TInfeedStringGrid {
public:
  virtual ~TInfeedStringGrid() = default;
  virtual int ColCount() const = 0;
  virtual int RowCount() const = 0;
  virtual void SetRowCount(int Value) = 0;
  virtual QString Cell(int Col, int Row) const = 0;
  virtual void SetCell(int Col, int Row, const QString &Text) = 0;
};
