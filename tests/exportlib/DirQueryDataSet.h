/*
 * Hands out one DirQueryField for each column and passes row movement, end and count straight to
 * the query. The dataset owns its fields, which point back to it, but not the query. The query
 * must therefore outlive the dataset, and the dataset must outlive the field pointers it gave out.
 */
#pragma once

// The export's dataset interface over a result of the direct MySQL layer:
// the way a server result plugs into the export library.

#include "dataaccess/direct/ZDirMySql.h"
#include "exportlib/core/Outfeed4DataSet.h"

#include <memory>
#include <vector>

class DirQueryDataSet;

class DirQueryField : public IOutfeedField {
public:
  DirQueryField(DirQueryDataSet *owner, int index) : FOwner(owner), FIndex(index) {}
  QString FieldName() const override;
  TOutfeedFieldType DataType() const override;
  int DisplayWidth() const override;
  int Size() const override;
  int DataSize() const override;
  int Precision() const override;
  bool IsNull() const override;
  QVariant Value() const override;

private:
  DirQueryDataSet *FOwner;
  int FIndex;
};

class DirQueryDataSet : public IOutfeedDataSet {
public:
  // The query must hold an open stored result.
  explicit DirQueryDataSet(TDirMySqlQuery *query);

  TDirMySqlQuery *Query() const { return FQuery; }
  bool Active() const override { return FQuery->Status() == qsTuplesOk; }
  // Opening and closing do nothing, because the result is already open when it is passed in;
  // Active reads the query's status instead.
  void Open() override {}
  void Close() override {}
  int FieldCount() const override { return static_cast<int>(FFields.size()); }
  // An index outside 0 to FieldCount() - 1 gives null, not an error.
  IOutfeedField *Field(int index) const override {
    return index >= 0 && index < FieldCount() ? FFields[index].get() : nullptr;
  }
  IOutfeedField *FindField(const QString &name) const override;
  bool IsEmpty() const override { return FQuery->RecordCount() == 0; }
  int RecordCount() const override { return static_cast<int>(FQuery->RecordCount()); }
  void First() override { FQuery->First(); }
  void Next() override { FQuery->Next(); }
  bool Eof() const override { return FQuery->GetEof(); }
  QByteArray GetBookmark() const override;
  void GotoBookmark(const QByteArray &bookmark) override;

private:
  TDirMySqlQuery *FQuery;
  // Filled once in the constructor, so the list does not follow a query reopened with other
  // columns.
  std::vector<std::unique_ptr<DirQueryField>> FFields;
};
