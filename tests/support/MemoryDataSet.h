/*
 * Turns test-supplied columns and rows into a dataset that can be opened and stepped through.
 * Opening builds the field definitions from Columns, so columns must be added before it; GetRecord
 * then moves Cur and copies one row into the buffer. The indexed variant also reads by row number,
 * leaving Cur alone.
 */
#pragma once

// A dataset over rows held in memory, with the columns the test gives:
// enough to drive the framework's navigation and the readers of a dataset.

#include "platform/db/DB.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

namespace tessaly::test {

class MemoryDataSet : public TDataSet {
public:
  struct Column {
    QString Name;
    TFieldType Type;
    int Size = 0;
    bool Required = false;
  };
  std::vector<Column> Columns;
  std::vector<QVector<QVariant>> Rows;
  // Index of the current row; -1 stands before the first row and Rows.size() after the last.
  int Cur = -1;

  void AddColumn(const QString &name, TFieldType type, int size = 0, bool required = false) {
    Columns.push_back({name, type, size, required});
  }
  void AddRow(const QVector<QVariant> &values) { Rows.push_back(values); }

  int RecordCount() override { return static_cast<int>(Rows.size()); }
  int RecNo() override { return Cur + 1; }

protected:
  void InternalOpen() override {
    // Emptied first, so that reopening does not define the columns twice.
    FFieldDefs.Clear();
    for (const Column &c : Columns)
      FFieldDefs.Add(c.Name, c.Type, c.Size, c.Required);
    if (DefaultFields())
      CreateFields();
    FOpen = true;
    Cur = -1;
  }
  void InternalClose() override {
    FOpen = false;
    if (DefaultFields())
      DestroyFields();
  }
  bool IsCursorOpen() const override { return FOpen; }
  void InternalInitFieldDefs() override {}
  void InternalFirst() override { Cur = -1; }
  void InternalLast() override { Cur = static_cast<int>(Rows.size()); }
  TGetResult GetRecord(TRecordBuffer &Buffer, TGetMode Mode, bool) override {
    // With three rows InternalLast sets Cur to 3, so a step back reads row 2; with no rows it
    // gives -1 and grBOF. A failed read leaves Cur as it was.
    const int pos = Mode == gmCurrent ? Cur : Mode == gmNext ? Cur + 1 : Cur - 1;
    if (pos < 0)
      return grBOF;
    if (pos >= static_cast<int>(Rows.size()))
      return grEOF;
    Cur = pos;
    Buffer.Values = Rows[pos];
    // InternalGotoBookmark turns this row index back into Cur.
    Buffer.Bookmark = QByteArray::number(pos);
    return grOK;
  }
  void InternalGotoBookmark(const TBookmark &B) override { Cur = B.toInt(); }

private:
  bool FOpen = false;
};

// Rows read by position, as the server's stored result sets are.
class IndexedMemoryDataSet : public MemoryDataSet {
public:
  bool GetRecordAt(int RecIndex, TRecordBuffer &Buffer) override {
    if (RecIndex < 0 || RecIndex >= static_cast<int>(Rows.size()))
      return false;
    Buffer.Values = Rows[RecIndex];
    return true;
  }
};

} // namespace tessaly::test
