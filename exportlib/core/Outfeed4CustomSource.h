#pragma once

#include "exportlib/core/Outfeed4Types.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TyrtCustomSource4;
class TyrtCustomColumns;

// One declared column of a custom source.
class TyrtCustomColumn {
public:
  explicit TyrtCustomColumn(TyrtCustomColumns *collection);

  TyrtCustomColumns *Collection() const { return FHolder; }
  int Index() const;

  const QString &ColumnName() const { return FColumnName; }
  // Ignored when empty, unchanged or used by another column (ignoring case).
  void SetColumnName(const QString &value);
  TOutfeedColType ColumnType() const { return FColumnType; }
  void SetColumnType(TOutfeedColType value) { FColumnType = value; }
  const QString &Caption() const { return FCaption; }
  void SetCaption(const QString &value) { FCaption = value; }
  int Width() const { return FWidth; }
  void SetWidth(int value) { FWidth = value; }
  int Size() const { return FSize; }
  void SetSize(int value) { FSize = value; }
  int Tag() const { return FTag; }
  void SetTag(int value) { FTag = value; }

  void Assign(const TyrtCustomColumn &source);

  // The value of this column at the source's current record as text; a null
  // value (or no value handler) gives an empty text.
  QString AsString() const;

private:
  TyrtCustomColumns *FHolder;
  QString FColumnName;
  TOutfeedColType FColumnType = ectString;
  QString FCaption;
  int FWidth = 15;
  int FSize = 15;
  int FTag = 0;
};

class TyrtCustomColumns {
public:
  explicit TyrtCustomColumns(TyrtCustomSource4 *customSource);

  TyrtCustomSource4 *CustomSource() const { return FCustomSource; }
  TyrtCustomColumn *Add();
  int Count() const { return static_cast<int>(FItems.size()); }
  TyrtCustomColumn *Items(int index) const { return FItems.at(index).get(); }
  void SetItems(int index, const TyrtCustomColumn &value) { FItems.at(index)->Assign(value); }
  int IndexOf(const QString &columnName) const;
  void Delete(int index);
  void Clear() { FItems.clear(); }
  void Assign(const TyrtCustomColumns &source);

private:
  TyrtCustomSource4 *FCustomSource;
  std::vector<std::unique_ptr<TyrtCustomColumn>> FItems;
};

// A source of rows that live in no dataset: the caller declares the columns,
// and two events deliver the records and their values. The export reads it
// when its ExportSource is esCustom.
class TyrtCustomSource4 : public QObject {
  Q_OBJECT
public:
  // Answers whether no record follows record RecNo.
  using TGetNextRecordEvent = std::function<void(TyrtCustomSource4 *Sender, int RecNo, bool &Eof)>;
  using TGetColumnValueEvent = std::function<void(TyrtCustomSource4 *Sender, int RecNo,
                                                  TyrtCustomColumn *Column, QVariant &Value)>;

  explicit TyrtCustomSource4(QObject *AOwner = nullptr);
  ~TyrtCustomSource4() override;

  TyrtCustomColumns *Columns() const { return FColumns.get(); }
  void SetColumns(const TyrtCustomColumns &value) { FColumns->Assign(value); }
  int ColCount() const { return FColumns->Count(); }
  int RecNo() const { return FRecNo; }
  void SetRecNo(int value) { FRecNo = value; }
  bool Eof() const { return FEof; }
  void SetEof(bool value) { FEof = value; }

  TyrtCustomColumn *ColumnByName(const QString &name) const;
  void First();
  void Next();

  TGetNextRecordEvent OnGetNextRecord;
  TGetColumnValueEvent OnGetColumnValue;

private:
  std::unique_ptr<TyrtCustomColumns> FColumns;
  int FRecNo = 1;
  bool FEof = false;
};

Q_DECLARE_METATYPE(TyrtCustomSource4 *)
