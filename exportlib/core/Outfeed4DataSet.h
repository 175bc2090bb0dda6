#pragma once

#include "platform/db/DB.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

// The dataset as the export library sees it. The library reads its rows from
// any dataset that implements these two interfaces: the data-access layer's
// datasets plug in through a small adapter, tests and other hosts through an
// in-memory implementation. Only what an export needs is here: the fields with
// their names, types and display settings, the values as variants, forward
// navigation and bookmarks to come back to a record.

// Field data types are the platform's dataset field types.
using TOutfeedFieldType = TFieldType;

// One field (column) of a dataset, at the dataset's current record.
//
// Value() gives the typed value of the current record: an invalid or null
// QVariant for SQL NULL; integers as qint64/quint64 (or int), floating and
// BCD values as double (a BCD value may also come as its exact decimal text),
// dates as QDate, times as QTime, date-times as QDateTime, booleans as bool,
// texts as QString and binary values as QByteArray.
class IOutfeedField {
public:
  virtual ~IOutfeedField() = default;

  virtual QString FieldName() const = 0;
  virtual TOutfeedFieldType DataType() const = 0;
  virtual QString DisplayLabel() const { return FieldName(); }
  // Width in characters that a grid would give the field.
  virtual int DisplayWidth() const = 0;
  // Characters of a string field, bytes of a binary field, scale of a BCD field.
  virtual int Size() const = 0;
  // Bytes the value takes in a record (2 for small integers, 4, 8 ...).
  virtual int DataSize() const = 0;
  // Total digits of a BCD field.
  virtual int Precision() const { return 0; }
  // A BCD field that holds money.
  virtual bool Currency() const { return false; }
  virtual bool Visible() const { return true; }

  virtual bool IsNull() const = 0;
  virtual QVariant Value() const = 0;
};

// A dataset: an ordered list of fields over a cursor of records.
//
// Errors of the underlying data (a lost connection while fetching, a server
// error) are raised as exceptions from Next(), Eof() or RecordCount(); the
// export propagates them to its caller.
class IOutfeedDataSet {
public:
  virtual ~IOutfeedDataSet() = default;

  virtual bool Active() const = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;

  virtual int FieldCount() const = 0;
  virtual IOutfeedField *Field(int index) const = 0;
  // The field of that name, ignoring case; nullptr when there is none.
  virtual IOutfeedField *FindField(const QString &name) const = 0;

  virtual bool IsEmpty() const = 0;
  virtual int RecordCount() const = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;

  // A position that GotoBookmark() returns to; an empty array is "no position".
  virtual QByteArray GetBookmark() const = 0;
  virtual void GotoBookmark(const QByteArray &bookmark) = 0;
  virtual void FreeBookmark(const QByteArray &) {}

  // Bound controls stop following the cursor during an export.
  virtual void DisableControls() {}
  virtual void EnableControls() {}
};

Q_DECLARE_METATYPE(IOutfeedDataSet *)
