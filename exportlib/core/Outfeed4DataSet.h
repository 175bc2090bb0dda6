#pragma once

#include "platform/db/DB.h"
#include "platform/db/FieldValueView.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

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
  // Digits of a second's fraction that a time or date-time column keeps
  // (TIME(6), DATETIME(3)); 0 where it keeps none.
  virtual int FractionDigits() const { return 0; }
  // An integer that names rather than counts (a year): its column takes the
  // plain format "0" instead of the integer format.
  virtual bool PlainDigits() const { return false; }

  virtual bool IsNull() const = 0;
  virtual QVariant Value() const = 0;
  // The value as Value() gives it, or false for a NULL value (IsNull()):
  // a source that reads both at one look at the field makes it so.
  virtual bool NonNullValue(QVariant &value) const {
    if (IsNull())
      return false;
    value = Value();
    return true;
  }
  // The value as Value() gives it, read without a variant where the source
  // keeps it so (see TFieldValueView); false leaves it to Value().
  virtual bool ReadValue(TFieldValueView &value) const {
    Q_UNUSED(value);
    return false;
  }
  // The fraction of a second of the value (a time or date-time of a column
  // with FractionDigits) in nanoseconds; the date and time of Value() go to
  // the millisecond only.
  virtual int FractionNanoseconds() const { return 0; }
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

// ---------------------------------------------------------------------------
// A platform dataset as the export reads it

// One field of a platform dataset. Its value comes in the form the export
// takes: integers, floats and exact decimals as the field holds them, dates
// and times as Qt values, and a date value that no Qt date holds (the zero
// date, a month 0) as the text the field shows, so that it is exported as it
// stands rather than as some other day.
class TOutfeedDBField : public IOutfeedField {
public:
  explicit TOutfeedDBField(TField *field);
  TField *Field() const { return FField; }

  QString FieldName() const override { return FField->FieldName(); }
  TOutfeedFieldType DataType() const override { return FField->DataType(); }
  QString DisplayLabel() const override { return FField->DisplayLabel(); }
  int DisplayWidth() const override { return FField->DisplayWidth(); }
  int Size() const override { return FField->Size(); }
  int DataSize() const override { return FField->DataSize(); }
  int Precision() const override;
  bool Visible() const override { return FField->Visible(); }
  int FractionDigits() const override { return FField->FractionDigits(); }
  bool PlainDigits() const override { return FField->PlainDigits(); }
  bool IsNull() const override { return FField->IsNull(); }
  QVariant Value() const override;
  bool NonNullValue(QVariant &value) const override;
  bool ReadValue(TFieldValueView &value) const override;
  int FractionNanoseconds() const override;

private:
  TField *FField;
  IFieldValueReader *FReader = nullptr; // the dataset, where it reads its records itself
  int FRoute = -1;
};

// The export's view of a platform dataset (the data-access layer's MySQL
// dataset, as a grid shows it, or any other). It follows the dataset's field
// list when the dataset is opened again with other fields.
class TOutfeedDBDataSet : public IOutfeedDataSet {
public:
  explicit TOutfeedDBDataSet(TDataSet *dataSet) : FDataSet(dataSet) {}
  TDataSet *DataSet() const { return FDataSet; }

  bool Active() const override { return FDataSet->Active(); }
  void Open() override { FDataSet->Open(); }
  void Close() override { FDataSet->Close(); }
  int FieldCount() const override { return FDataSet->FieldCount(); }
  IOutfeedField *Field(int index) const override;
  IOutfeedField *FindField(const QString &name) const override;
  bool IsEmpty() const override { return FDataSet->IsEmpty(); }
  int RecordCount() const override { return FDataSet->RecordCount(); }
  void First() override { FDataSet->First(); }
  void Next() override { FDataSet->Next(); }
  bool Eof() const override { return FDataSet->Eof(); }
  QByteArray GetBookmark() const override { return FDataSet->GetBookmark(); }
  void GotoBookmark(const QByteArray &bookmark) override { FDataSet->GotoBookmark(bookmark); }
  void DisableControls() override { FDataSet->DisableControls(); }
  void EnableControls() override { FDataSet->EnableControls(); }

private:
  TDataSet *FDataSet;
  mutable std::vector<std::unique_ptr<TOutfeedDBField>> FFields;
};

Q_DECLARE_METATYPE(IOutfeedDataSet *)
