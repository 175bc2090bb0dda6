/*
 * Keeps rows as lists of variants and serves them through the export library's field and dataset
 * interfaces. To find its value a field uses its column index and a pointer to its dataset, and
 * the read goes through ValueAt() to the row under the cursor. Values are matched to columns by
 * position, so the order of the AddField() calls fixes the order of the values given to
 * AppendRow().
 */
#pragma once

// An in-memory dataset for the export tests: fields with types and display
// settings over a list of rows, with a cursor, bookmarks and an optional
// failure that stands for a connection lost in the middle of a result.

#include "exportlib/core/Outfeed4DataSet.h"
#include "platform/rtl/SysUtils.h"

#include <QObject>
#include <QVariantList>

#include <memory>
#include <vector>

class MemoryDataSet;

class MemoryField : public IOutfeedField {
public:
  MemoryField(MemoryDataSet *owner, int index, QString name, TOutfeedFieldType type)
      : FOwner(owner), FIndex(index), FName(std::move(name)), FType(type) {}

  QString FieldName() const override { return FName; }
  TOutfeedFieldType DataType() const override { return FType; }
  QString DisplayLabel() const override { return FLabel.isEmpty() ? FName : FLabel; }
  int DisplayWidth() const override { return FDisplayWidth; }
  int Size() const override { return FSize; }
  int DataSize() const override { return FDataSize; }
  int Precision() const override { return FPrecision; }
  bool Currency() const override { return FCurrency; }
  bool Visible() const override { return FVisible; }
  bool IsNull() const override;
  QVariant Value() const override;

  QString FLabel;
  int FDisplayWidth = 10;
  int FSize = 0;
  int FDataSize = 0;
  int FPrecision = 0;
  bool FCurrency = false;
  bool FVisible = true;

private:
  MemoryDataSet *FOwner;
  int FIndex;
  QString FName;
  TOutfeedFieldType FType;
};

// The error a dataset raises when its connection is gone.
class ELostConnection : public Exception {
public:
  using Exception::Exception;
};

class MemoryDataSet : public QObject, public IOutfeedDataSet {
  Q_OBJECT
public:
  MemoryDataSet() = default;

  MemoryField *AddField(const QString &name, TOutfeedFieldType type, int size = 0);
  void AppendRow(const QVariantList &values) { FRows.push_back(values); }

  bool Active() const override { return FActive; }
  void Open() override {
    FActive = true;
    FCursor = 0;
  }
  void Close() override { FActive = false; }
  int FieldCount() const override { return static_cast<int>(FFields.size()); }
  IOutfeedField *Field(int index) const override {
    return index >= 0 && index < FieldCount() ? FFields[index].get() : nullptr;
  }
  IOutfeedField *FindField(const QString &name) const override;
  bool IsEmpty() const override { return FRows.empty(); }
  int RecordCount() const override { return static_cast<int>(FRows.size()); }
  void First() override { FCursor = 0; }
  void Next() override;
  bool Eof() const override { return FCursor >= RecordCount(); }
  // A bookmark is the row number as text, "12" for row 12, and GotoBookmark() turns it back into
  // the cursor without a range check.
  QByteArray GetBookmark() const override { return QByteArray::number(FCursor); }
  void GotoBookmark(const QByteArray &bookmark) override { FCursor = bookmark.toInt(); }
  // A counter rather than a flag, so nested calls balance: after two disables and one enable
  // DisabledCount() is 1.
  void DisableControls() override { ++FDisabled; }
  void EnableControls() override { --FDisabled; }

  int Cursor() const { return FCursor; }
  void SetCursor(int row) { FCursor = row; }
  int DisabledCount() const { return FDisabled; }
  // Next() raises ELostConnection when it would move onto this row.
  void FailAtRow(int row) { FFailAt = row; }
  // Past the last row, or where a row has fewer values than there are columns, the result is an
  // invalid QVariant, which MemoryField::IsNull() reports as NULL.
  QVariant ValueAt(int column) const {
    return FCursor < RecordCount() ? FRows[FCursor].value(column) : QVariant();
  }

private:
  // Held by pointer, so growth of the vector leaves the fields where they are and the pointers
  // handed out by AddField() and FindField() stay valid.
  std::vector<std::unique_ptr<MemoryField>> FFields;
  std::vector<QVariantList> FRows;
  bool FActive = true;
  int FCursor = 0;
  int FDisabled = 0;
  // With -1 no row matches while the cursor is at 0 or above, so Next() does not fail unless
  // FailAtRow() is called.
  int FFailAt = -1;
};
