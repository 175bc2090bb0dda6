/*
 * Exercises the record buffer of a dataset: column layout, storing and reading each type, failed
 * conversions, copies, sorting, filters, bookmarks and the release of memory. A test first binds
 * columns, since offsets and record size come from there, and then works on records obtained from
 * Add. Many tests store a value the quick way, from the server's bytes, and compare it with the
 * general way through SetFieldValue or with an independent reference such as a regular expression
 * or std::from_chars. Buffers are local to each test, and a cache buffer must be given its main
 * buffer's layout before use.
 */
#include "dataaccess/dataset/SqlBuffer.h"

#include "platform/db/DB.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Field objects serve as identities here, so the address of one char stands for each of them. The
// pointers lead to no real TField and must not be dereferenced, and an index has to stay below 64.
char fieldIds[64];
TField *fieldObject(int i) {
  return reinterpret_cast<TField *>(&fieldIds[i]);
}

// Describes column i with the data size natural to its type. Tests that want a date or date-time
// held as text overwrite DataSize afterwards, before they bind.
TZFieldInfo info(int i, const QString &name, TFieldType type, int size = 0) {
  return TZFieldInfo{fieldObject(i), name,  type, size, TSqlBuffer::NaturalDataSize(type, size),
                     i + 1,          false, false};
}

// Takes the place of the dataset and records what the buffer reports to it. The counters also pick
// up calls made while a test prepares its records, so a test resets them before the step it wants
// to measure.
struct Progress : ISqlBufferDataset {
  std::vector<std::pair<int, int>> calls; // stage, position
  int freed = 0, copied = 0;
  bool HasProgress() const override { return true; }
  void DoProgress(TZProgressStage stage, TZProgressProc proc, int position, int) override {
    EXPECT_EQ(proc, ppClosing);
    calls.push_back({stage, position});
  }
  void FreeRecord(TSqlBuffer *, PRecordData) override { ++freed; }
  void CopyRecord(TSqlBuffer *, PRecordData, PRecordData) override { ++copied; }
};

// One column of every stored type.
const std::vector<std::pair<TFieldType, int>> kTypes = {
    {ftString, 20},  {ftSmallint, 0}, {ftInteger, 0}, {ftWord, 0},     {ftBoolean, 0},
    {ftFloat, 0},    {ftCurrency, 0}, {ftBCD, 0},     {ftDate, 0},     {ftTime, 0},
    {ftDateTime, 0}, {ftVarBytes, 8}, {ftAutoInc, 0}, {ftLargeint, 0}, {ftWideString, 20},
    {ftWideMemo, 0}, {ftFMTBcd, 0},   {ftBlob, 0},    {ftMemo, 0},     {ftGuid, 38}};

// Column i gets the type kTypes[i], so the bare column numbers in the tests below are positions in
// that list: 2 is ftInteger, 11 is ftVarBytes, 16 is ftFMTBcd, 17 is ftBlob. Reordering the list
// would silently give those tests other types.
void bindAllTypes(TSqlBuffer &buffer) {
  std::vector<TZFieldInfo> fields;
  for (size_t i = 0; i < kTypes.size(); ++i)
    fields.push_back(info(int(i), QString("c%1").arg(i), kTypes[i].first, kTypes[i].second));
  buffer.BindFields(nullptr, fields);
}

// The zero or empty value of each type.
QVariant zeroOf(TFieldType type) {
  switch (type) {
  case ftString:
  case ftGuid:
  case ftWideString:
  case ftWideMemo:
    return QVariant(QStringLiteral(""));
  case ftVarBytes:
  case ftBlob:
  case ftMemo:
    return QVariant(QByteArray(""));
  case ftBoolean:
    return QVariant(false);
  case ftFMTBcd:
    return QVariant(QStringLiteral("0"));
  default:
    // Dates and times come here too, because their columns take a plain number, such as 44000.25
    // for a date-time in a later test.
    return QVariant(0);
  }
}

} // namespace

TEST(SqlBuffer, LayoutGivesEveryColumnItsBlock) {
  TSqlBuffer buffer(nullptr);
  buffer.BindFields(nullptr, {info(0, "id", ftInteger), info(1, "name", ftWideString, 10)});
  // 4-byte integer: block of 5; wide text: a pointer reference (8) + 1.
  EXPECT_EQ(buffer.SqlFields()->GetItem(0)->Offset, 0);
  EXPECT_EQ(buffer.SqlFields()->GetItem(1)->Offset, 5);
  // With 8-byte pointers this is 5 + 8 + 1 = 14 bytes for the record, and 14 + 16 = 30 for the
  // record buffer.
  EXPECT_EQ(buffer.RecordSize(), 5 + int(sizeof(void *)) + 1);
  EXPECT_EQ(buffer.RecBufSize(), buffer.RecordSize() + 16);
  EXPECT_EQ(buffer.ItemSize(), buffer.RecBufSize());
  EXPECT_EQ(buffer.SqlFields()->GetItem(1)->FieldNo, 1);

  TSqlBuffer blobs(nullptr);
  blobs.BindFields(nullptr, {info(0, "b", ftBlob), info(1, "s", ftSmallint), info(2, "m", ftMemo)});
  EXPECT_EQ(blobs.BlobCount(), 2);
  EXPECT_EQ(blobs.SqlFields()->GetItem(0)->DataSize, int(sizeof(TRecordBlob)));
  // A block is one byte larger than its data. The smallint therefore starts at sizeof(TRecordBlob)
  // + 1, and since its own block takes 5 bytes, it is held in 4 data bytes like an integer.
  EXPECT_EQ(blobs.SqlFields()->GetItem(1)->Offset, int(sizeof(TRecordBlob)) + 1);
  EXPECT_EQ(blobs.SqlFields()->GetItem(2)->Offset, int(sizeof(TRecordBlob)) + 1 + 5);
}

TEST(SqlBuffer, BindFieldsCopiesDescriptionsByAlias) {
  TSqlFields source;
  PFieldDesc d = source.Add("t", "id", "ID", "int(11)", ftInteger, 11, 0, atAutoInc, false, false,
                            "", btInternal);
  d->Used = true;
  TSqlBuffer buffer(nullptr);
  // "id" has a counterpart in the source and takes over its table and auto type. "calc" has none,
  // so its table stays empty and its Field is the bound name.
  buffer.BindFields(&source, {info(0, "id", ftInteger), info(1, "calc", ftFloat)});
  ASSERT_EQ(buffer.SqlFields()->Count(), 2);
  EXPECT_EQ(buffer.SqlFields()->GetItem(0)->Table, "t");
  EXPECT_EQ(buffer.SqlFields()->GetItem(0)->AutoType, atAutoInc);
  EXPECT_EQ(buffer.SqlFields()->GetItem(0)->FieldObj, fieldObject(0));
  EXPECT_EQ(buffer.SqlFields()->GetItem(1)->Table, "");
  EXPECT_EQ(buffer.SqlFields()->FindByField(fieldObject(1))->Field, "calc");

  TSqlIndices indices;
  indices.AddIndex("PRIMARY", "t", "id", ktPrimary, stAscending);
  indices.AddIndex("two", "t", "id,gone", ktUnique, stAscending);
  indices.AddIndex("none", "t", "gone", ktUnique, stAscending);
  // Columns the buffer lacks drop out of an index. "two" keeps just id and becomes a plain index,
  // because id alone need not be unique; "none" keeps no column and disappears, which leaves 2 of
  // the 3 indices.
  buffer.BindIndices(&indices);
  ASSERT_EQ(buffer.SqlIndices()->Count(), 2);
  EXPECT_EQ(buffer.SqlIndices()->GetItem(0)->KeyType, ktPrimary);
  EXPECT_EQ(buffer.SqlIndices()->GetItem(1)->KeyType, ktIndex); // lost a column
  EXPECT_EQ(buffer.SqlIndices()->GetItem(1)->FieldCount, 1);
}

TEST(SqlBuffer, NewRecordIsAllNull) {
  TSqlBuffer buffer(nullptr);
  bindAllTypes(buffer);
  PRecordData r = buffer.Add();
  EXPECT_EQ(r->Signature, 123);
  // gtest takes its arguments by const reference; the + 0 gives it a temporary value instead of a
  // reference into the record.
  EXPECT_EQ(r->Index + 0, 0);
  EXPECT_EQ(r->RecordType, ztUnmodified);
  EXPECT_EQ(buffer.Add()->Index + 0, 1);
  for (int i = 0; i < buffer.SqlFields()->Count(); ++i) {
    const PFieldDesc desc = buffer.SqlFields()->GetItem(i);
    EXPECT_TRUE(buffer.GetFieldNull(desc, r)) << i;
    EXPECT_TRUE(VarIsNull(buffer.GetFieldValue(desc, r))) << i;
    // A false result tells that the column is NULL, and no destination is needed to learn it.
    EXPECT_FALSE(buffer.GetFieldData(desc, nullptr, r));
    if (TSqlBuffer::IsWideType(desc->FieldType)) {
      EXPECT_EQ(TSqlBuffer::WideText(desc, r), nullptr);
    }
  }
}

TEST(SqlBuffer, NullEmptyAndZeroStayApartInEveryType) {
  TSqlBuffer buffer(nullptr);
  bindAllTypes(buffer);
  PRecordData zero = buffer.Add();
  PRecordData null = buffer.Add();
  for (int i = 0; i < buffer.SqlFields()->Count(); ++i) {
    const PFieldDesc desc = buffer.SqlFields()->GetItem(i);
    SCOPED_TRACE(i);
    buffer.SetFieldValue(desc, zeroOf(desc->FieldType), zero);
    EXPECT_FALSE(buffer.GetFieldNull(desc, zero));
    const QVariant back = buffer.GetFieldValue(desc, zero);
    EXPECT_FALSE(VarIsNull(back));
    // Text and byte values are compared as text, where the exact decimal reads "0" and the others
    // are empty. The rest must read back as the number 0, which also covers false.
    if (back.typeId() == QMetaType::QString || back.typeId() == QMetaType::QByteArray)
      EXPECT_TRUE(back.toString() == "" || back.toString() == "0") << back.toString().toStdString();
    else
      EXPECT_EQ(back.toDouble(), 0.0);
    // The list of columns to compare holds this one column, so each round exercises the comparison
    // of a single type.
    int32_t one = i;
    EXPECT_LT(buffer.CompareRecord(null, zero, &one, 1), 0); // NULL first
    EXPECT_EQ(buffer.CompareRecord(zero, zero, &one, 1), 0);
    // The SQL text of NULL is NULL, never the text of an empty or zero value.
    EXPECT_EQ(buffer.GetField(desc, null), "NULL");
    EXPECT_NE(buffer.GetField(desc, zero), "NULL");
    // From a value to NULL and back again: the null state has to follow the write in both
    // directions, not just on a fresh record.
    buffer.SetFieldValue(desc, Null(), zero);
    EXPECT_TRUE(buffer.GetFieldNull(desc, zero));
    buffer.SetFieldValue(desc, zeroOf(desc->FieldType), zero);
    EXPECT_FALSE(buffer.GetFieldNull(desc, zero));
  }
}

TEST(SqlBuffer, ValuesComeBackAsStored) {
  TSqlBuffer buffer(nullptr);
  bindAllTypes(buffer);
  PRecordData r = buffer.Add();
  auto desc = [&](int i) { return buffer.SqlFields()->GetItem(i); };
  struct Case {
    int column;
    QVariant in;
    QVariant out;
  };
  // Each entry names a column, what is written and what must be read. Some values change type on
  // the way: the text " 2147483647 " loses its spaces and becomes a number, and 2 becomes true.
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a detour through a double would
  // show as a value off by one.
  const std::vector<Case> cases = {
      {0, QString("abc"), QString("abc")},
      {0, QString(30, u'x'), QString(20, u'x')}, // cut to the column's size
      {1, -32768, -32768},
      {2, QString(" 2147483647 "), 2147483647},
      {3, 65535, 65535},
      {4, QString("True"), true},
      {4, 2, true},
      {5, 2.5, 2.5},
      {5, QString("-1.25"), -1.25},
      {6, 10.75, 10.75},
      {7, 1234.5678, 1234.5678},
      {8, 44000.0, 44000.0},
      {9, 0.5, 0.5},
      {10, 44000.25, 44000.25},
      {11, QByteArray("\x00\x01", 2), QByteArray("\x00\x01", 2)},
      {12, qlonglong(9007199254740993LL), qlonglong(9007199254740993LL)},
      {13, QString("-9223372036854775808"), qlonglong(INT64_MIN)},
      {14, QString("wide ü"), QString("wide ü")},
      {15, QString(5000, u'ß'), QString(5000, u'ß')},
      {16, QString("-12345678901234567890.123456789"), QString("-12345678901234567890.123456789")},
      {16, QString("12.50"), QString("12.50")}, // with its scale
      {17, QByteArray(3000, '\xff'), QByteArray(3000, '\xff')},
      {18, QByteArray("memo"), QByteArray("memo")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.column);
    buffer.SetFieldValue(desc(c.column), c.in, r);
    const QVariant got = buffer.GetFieldValue(desc(c.column), r);
    // The type of the expected value picks the comparison: doubles with gtest's small tolerance,
    // bytes as bytes, and the rest by text, so that "12.50" and "12.5" count as different.
    if (c.out.typeId() == QMetaType::Double)
      EXPECT_DOUBLE_EQ(got.toDouble(), c.out.toDouble());
    else if (c.out.typeId() == QMetaType::QByteArray)
      EXPECT_EQ(got.toByteArray(), c.out.toByteArray());
    else
      EXPECT_EQ(got.toString(), c.out.toString());
  }
  EXPECT_EQ(buffer.GetField(desc(2), r), "2147483647");
  buffer.SetField(desc(2), "-7", r);
  EXPECT_EQ(buffer.GetFieldValue(desc(2), r).toInt(), -7);
}

TEST(SqlBuffer, ValueThatDoesNotConvertIsReportedAndTheOldOneKept) {
  TSqlBuffer buffer(nullptr);
  bindAllTypes(buffer);
  PRecordData r = buffer.Add();
  auto desc = [&](int i) { return buffer.SqlFields()->GetItem(i); };
  buffer.SetFieldValue(desc(2), 5, r);
  struct Case {
    int column;
    QVariant value;
  };
  // The values fail for different reasons: not a number at all (abc), out of range (2^40 for 32
  // bits, 40000 above 32767, -1 for an unsigned column), characters left over (12abc, 1e5x), or 9
  // bytes for a column of 8.
  const std::vector<Case> bad = {{2, QString("abc")},
                                 {2, qlonglong(1) << 40},
                                 {1, 40000},
                                 {3, -1},
                                 {5, QString("1.2.3")},
                                 {12, QString("12abc")},
                                 {16, QString("1e5x")},
                                 {4, QString("maybe")},
                                 {11, QByteArray(9, 'a')}};
  for (const Case &c : bad) {
    SCOPED_TRACE(c.column);
    // Stores 1 first, so that there is an old value which the failing write has to leave alone.
    // The conversion must therefore be finished before the record is touched.
    buffer.SetFieldValue(desc(c.column), 1, r);
    const QVariant before = buffer.GetFieldValue(desc(c.column), r);
    EXPECT_THROW(buffer.SetFieldValue(desc(c.column), c.value, r), EConvertError);
    EXPECT_EQ(buffer.GetFieldValue(desc(c.column), r), before);
  }
  EXPECT_THROW(buffer.SetField(desc(2), "abc", r), EConvertError);
  // A blob never takes a text: it stays NULL.
  try {
    buffer.SetFieldValue(desc(17), QString("text"), r);
    ADD_FAILURE();
  } catch (const EConvertError &e) {
    EXPECT_EQ(e.Message(), "Invalid VarByte array");
  }
  EXPECT_TRUE(buffer.GetFieldNull(desc(17), r));
}

TEST(SqlBuffer, CopyRecordGivesTheCopyItsOwnData) {
  Progress dataset;
  TSqlBuffer buffer(&dataset);
  buffer.BindFields(
      nullptr, {info(0, "b", ftBlob), info(1, "w", ftWideString, 10), info(2, "i", ftInteger)});
  PRecordData a = buffer.Add();
  PRecordData b = buffer.Add();
  auto desc = [&](int i) { return buffer.SqlFields()->GetItem(i); };
  buffer.SetFieldValue(desc(0), QByteArray("blob"), a);
  buffer.SetFieldValue(desc(1), QString("text"), a);
  buffer.SetFieldValue(desc(2), 1, a);
  a->RecordType = ztModified;
  // The last argument decides about the record's header. With false, b keeps its index 1 and stays
  // unmodified although a is marked modified; with true, further down, a takes over b's index 1.
  buffer.CopyRecord(a, b, false);
  EXPECT_EQ(dataset.copied, 1);
  EXPECT_EQ(b->Index + 0, 1);
  EXPECT_EQ(b->RecordType, ztUnmodified);
  // Different addresses show that blob and wide text were duplicated. That is why a can be changed
  // and freed below while b still reads "blob" and "text".
  EXPECT_NE(TSqlBuffer::RecordBlob(desc(0), b)->Data + 0,
            TSqlBuffer::RecordBlob(desc(0), a)->Data + 0);
  EXPECT_NE(TSqlBuffer::WideText(desc(1), b), TSqlBuffer::WideText(desc(1), a));
  buffer.SetFieldValue(desc(0), QByteArray("changed"), a);
  buffer.FreeRecord(a, true);
  EXPECT_EQ(buffer.GetFieldValue(desc(0), b).toByteArray(), "blob");
  EXPECT_EQ(buffer.GetFieldValue(desc(1), b).toString(), "text");
  EXPECT_TRUE(buffer.GetFieldNull(desc(2), a));
  buffer.CopyRecord(b, a, true);
  EXPECT_EQ(a->Index + 0, 1);
  EXPECT_EQ(buffer.GetFieldValue(desc(0), a).toByteArray(), "blob");
}

TEST(SqlBuffer, SortsByColumnsWithNullsAndInverts) {
  TSqlBuffer buffer(nullptr);
  buffer.BindFields(nullptr, {info(0, "a", ftInteger), info(1, "b", ftWideString, 10)});
  auto a = buffer.SqlFields()->GetItem(0), b = buffer.SqlFields()->GetItem(1);
  const std::vector<std::pair<QVariant, QVariant>> rows = {
      {2, "x"}, {Null(), "b"}, {1, "z"}, {Null(), "a"}, {2, "a"}};
  for (const auto &row : rows) {
    PRecordData r = buffer.Add();
    buffer.SetFieldValue(a, row.first, r);
    buffer.SetFieldValue(b, row.second, r);
  }
  auto order = [&] {
    std::vector<int> out;
    for (int i = 0; i < buffer.Count(); ++i)
      out.push_back(buffer[i]->Index + 0);
    return out;
  };
  // The column list ignores case and accepts backquotes and either separator. NULL comes first and
  // b decides between equal a: 3 (NULL, a), 1 (NULL, b), 2 (1, z), 4 (2, a), 0 (2, x).
  buffer.SetSort("A, `b`", stAscending);
  EXPECT_EQ(order(), (std::vector<int>{3, 1, 2, 4, 0}));
  // Descending is the exact reverse, so the NULL rows move to the end.
  buffer.SetSort("a;b", stDescending);
  EXPECT_EQ(order(), (std::vector<int>{0, 4, 2, 1, 3}));
  // Inverting the descending order gives the ascending one again. The inversion is remembered as a
  // flag, and SortRestore keeps both: the order and the flag are the same after it.
  buffer.SortInverse();
  EXPECT_EQ(order(), (std::vector<int>{3, 1, 2, 4, 0}));
  EXPECT_TRUE(buffer.IsSortInverse());
  buffer.SortRestore();
  EXPECT_EQ(order(), (std::vector<int>{3, 1, 2, 4, 0}));
  EXPECT_TRUE(buffer.IsSortInverse());
  // Without sort columns the records return to the order in which they were added, and the earlier
  // inversion no longer shows.
  buffer.SetSort("", stAscending);
  EXPECT_EQ(order(), (std::vector<int>{0, 1, 2, 3, 4}));
  try {
    buffer.SetSort("a,nope", stAscending);
    ADD_FAILURE();
  } catch (const EDatabaseError &e) {
    // The unknown column is reported in upper case, as NOPE for "nope".
    EXPECT_EQ(e.Message(), "Unknown field NOPE");
  }
}

TEST(SqlBuffer, SortInverseSwapsEveryPair) {
  TSqlBuffer buffer(nullptr);
  buffer.BindFields(nullptr, {info(0, "a", ftInteger)});
  buffer.Add();
  buffer.Add();
  // With two records, one swap does the whole job; the four records further down need both pairs
  // swapped, 0 with 3 and 1 with 2.
  buffer.SortInverse();
  EXPECT_EQ(buffer[0]->Index + 0, 1);
  buffer.Add();
  buffer.Add();
  // At this point the order is 1, 0, 2, 3. ClearSort brings back 0, 1, 2, 3, so the second
  // inversion has a known start and must end in 3, 2, 1, 0.
  buffer.ClearSort();
  buffer.SortInverse();
  EXPECT_EQ(buffer[0]->Index + 0, 3);
  EXPECT_EQ(buffer[1]->Index + 0, 2);
  EXPECT_EQ(buffer[2]->Index + 0, 1);
  EXPECT_EQ(buffer[3]->Index + 0, 0);
}

TEST(SqlBuffer, HundredThousandRecordsInsertEditDeleteSortFilterAndFind) {
  constexpr int N = 100000;
  TSqlBuffer buffer(nullptr);
  buffer.BindFields(nullptr, {info(0, "grp", ftInteger), info(1, "name", ftWideString, 20),
                              info(2, "amount", ftFloat), info(3, "note", ftString, 10)});
  auto grp = buffer.SqlFields()->GetItem(0), name = buffer.SqlFields()->GetItem(1),
       amount = buffer.SqlFields()->GetItem(2), note = buffer.SqlFields()->GetItem(3);
  // A fixed seed gives the same rows on each run, so a failure can be repeated.
  QRandomGenerator rng(42);
  // The model the buffer is checked against. Its key is the record's index and not its position,
  // because the index stays with a record when sorting or deleting moves it.
  std::map<int, std::pair<int, QString>> expected; // index -> grp (-1 NULL), name
  for (int i = 0; i < N; ++i) {
    PRecordData r = buffer.Add();
    // bounded(100) yields 0 to 99, so g runs from -1 to 98. The -1, about one row in a hundred, is
    // stored as NULL.
    const int g = int(rng.bounded(100)) - 1;
    const QString n = QString::number(rng.bounded(1000));
    buffer.SetFieldValue(grp, g < 0 ? Null() : QVariant(g), r);
    buffer.SetFieldValue(name, n, r);
    buffer.SetFieldValue(amount, i * 0.5, r);
    // One row in three gets an empty text and the others NULL; the last part of the test checks
    // that the two were not mixed up.
    buffer.SetFieldValue(note, i % 3 == 0 ? QVariant(QString("")) : Null(), r);
    expected[r->Index + 0] = {g, n};
  }
  // Insert in the middle, edit, delete.
  PRecordData inserted = buffer.Insert(500);
  buffer.SetFieldValue(grp, 7, inserted);
  buffer.SetFieldValue(name, QString("inserted"), inserted);
  inserted->RecordType = ztInserted;
  expected[inserted->Index + 0] = {7, "inserted"};
  PRecordData edited = buffer[1000];
  buffer.SetFieldValue(name, QString("edited"), edited);
  edited->RecordType = ztModified;
  expected[edited->Index + 0].second = "edited";
  for (int i = 0; i < 100; ++i) {
    // Each delete moves the later records up by one, so Delete(10 * i) removes what stood at 11 *
    // i before the loop: 0, 11, 22 and so on up to 1089. Neither 500 nor 1000 is a multiple of 11,
    // so the inserted and the edited record both survive for the filter check.
    PRecordData gone = buffer.Delete(10 * i);
    expected.erase(gone->Index + 0);
  }
  ASSERT_EQ(buffer.Count(), int(expected.size()));
  // Deleted records still count here: 100000 added and one inserted. Count, in contrast, is down
  // to 100001 - 100 = 99901.
  ASSERT_EQ(buffer.FillCount(), N + 1);

  buffer.SetSort("grp,name", stAscending);
  for (int i = 1; i < buffer.Count(); ++i) {
    const auto &p = expected[buffer[i - 1]->Index + 0];
    const auto &q = expected[buffer[i]->Index + 0];
    // The model holds NULL as -1, so this comparison expects the NULL rows first without a special
    // case. Names are digits compared as text, which puts "10" before "9".
    ASSERT_TRUE(p.first < q.first || (p.first == q.first && p.second <= q.second)) << i;
    if (p == q) { // equal keys keep fetch order
      ASSERT_LT(buffer[i - 1]->Index + 0, buffer[i]->Index + 0);
    }
  }
  // Every bookmark is found again; a deleted one is not.
  for (const auto &[index, row] : expected) {
    // Looks a record up by its index after the sort, so the position found has nothing to do with
    // the order of the keys in the model.
    const int pos = buffer.IndexOfIndex(index);
    ASSERT_GE(pos, 0);
    ASSERT_EQ(buffer[pos]->Index + 0, index);
  }
  // Index 0 belonged to the first record, which the first Delete took away.
  EXPECT_EQ(buffer.IndexOfIndex(0), -1);

  // Filter by record state, then by a key value.
  buffer.SetFilterTypes((1u << ztInserted) | (1u << ztModified));
  buffer.Filter();
  EXPECT_EQ(buffer.Count(), 2);
  buffer.SetFilterTypes((1u << ztModified) | (1u << ztInserted) | (1u << ztUnmodified));
  // The value to look for is written into the filter buffer, which is used like a record of the
  // same layout. One column is then named for the comparison, column 0, so rows pass where grp
  // equals 7. The three states are allowed again beforehand, or the state filter would still hold
  // back the unmodified rows.
  buffer.SetFieldValue(grp, 7, buffer.FilterBuffer());
  buffer.SetFilterFieldCount(1);
  buffer.SetFilterFields(0, 0);
  buffer.Filter();
  int sevens = 0;
  for (const auto &[index, row] : expected)
    sevens += row.first == 7;
  EXPECT_EQ(buffer.Count(), sevens);
  for (int i = 0; i < buffer.Count(); ++i)
    ASSERT_EQ(buffer.GetFieldValue(grp, buffer[i]).toInt(), 7);
  // A hidden record comes back through its bookmark.
  const int hidden = expected.rbegin()->second.first == 7 ? -1 : expected.rbegin()->first;
  if (hidden >= 0) {
    EXPECT_EQ(buffer.IndexOfIndex(hidden), -1);
    EXPECT_EQ(buffer[buffer.SafeIndexOfIndex(hidden)]->Index + 0, hidden);
  }
  // Both parts are undone, the key columns and the filter itself, and the full count has to
  // return.
  buffer.SetFilterFieldCount(0);
  buffer.ClearFilter();
  EXPECT_EQ(buffer.Count(), int(expected.size()));
  // NULL, empty and zero kept apart through all of it.
  int nulls = 0, empties = 0;
  for (int i = 0; i < buffer.Count(); ++i) {
    nulls += buffer.GetFieldNull(grp, buffer[i]);
    if (!buffer.GetFieldNull(note, buffer[i])) {
      ++empties;
      ASSERT_EQ(buffer.GetFieldValue(note, buffer[i]).toString(), "");
    }
  }
  int expectedNulls = 0;
  for (const auto &[index, row] : expected)
    expectedNulls += row.first < 0;
  EXPECT_EQ(nulls, expectedNulls);
  EXPECT_GT(empties, 0);
  // With true the column descriptions go along with the records, so the buffer must be bound again
  // before its next use.
  buffer.ClearBuffer(true);
  EXPECT_EQ(buffer.Count(), 0);
  EXPECT_EQ(buffer.SqlFields()->Count(), 0);
}

TEST(SqlBuffer, ClearBufferReportsProgressAndFreesRecords) {
  Progress dataset;
  TSqlBuffer buffer(&dataset);
  buffer.BindFields(nullptr, {info(0, "w", ftWideString, 5)});
  for (int i = 0; i < 3; ++i)
    buffer.SetFieldValue(buffer.SqlFields()->GetItem(0), QString("x"), buffer.Add());
  // The delete leaves two of three records. The counters are reset after it, so that they show the
  // clear alone.
  buffer.Delete(1);
  dataset.freed = 0;
  dataset.calls.clear();
  buffer.ClearBuffer(false);
  EXPECT_EQ(dataset.freed, 2);
  // Four calls for two records: the first marks the start at position 0, the third has reached
  // position 2, and the last marks the end there.
  ASSERT_EQ(dataset.calls.size(), 4u);
  EXPECT_EQ(dataset.calls.front(), std::make_pair(int(psStarting), 0));
  EXPECT_EQ(dataset.calls[2], std::make_pair(int(psRunning), 2));
  EXPECT_EQ(dataset.calls.back(), std::make_pair(int(psEnding), 2));
  // Numbering starts again at 0 after a clear, so an index kept from before it no longer names the
  // same record.
  EXPECT_EQ(buffer.Add()->Index + 0, 0);
}

TEST(SqlBuffer, CacheBufferSharesTheLayout) {
  TSqlBuffer main(nullptr);
  main.BindFields(nullptr, {info(0, "a", ftInteger), info(1, "w", ftWideString, 5)});
  // Declared after main and so destroyed before it, while the layout the two share still exists.
  std::unique_ptr<TSqlBuffer> cache(TSqlBuffer::CreateCache(&main));
  cache->SetCache(&main);
  // This compares pointers: the cache uses the very descriptions of the main buffer, which is why
  // a description taken from main is valid for reading the cache's records below.
  EXPECT_EQ(cache->SqlFields(), main.SqlFields());
  EXPECT_EQ(cache->RecBufSize(), main.RecBufSize());
  PRecordData row = main.Add();
  main.SetFieldValue(main.SqlFields()->GetItem(1), QString("old"), row);
  PRecordData old = cache->Add();
  // Keeps the row as it was before the write. The copy has its own wide text, so the new value in
  // main leaves "old" in the cache.
  cache->CopyRecord(row, old, true);
  main.SetFieldValue(main.SqlFields()->GetItem(1), QString("new"), row);
  EXPECT_EQ(cache->GetFieldValue(main.SqlFields()->GetItem(1), old).toString(), "old");
}

// A record is made with every column NULL and nothing owned, and freeing
// it (with clearing) gives back what its blobs, variants and wide texts own
// and leaves every column NULL: in the main buffer, in a cache buffer of
// its layout, and again after the main buffer took another layout.
TEST(SqlBuffer, RecordsOfEveryColumnKindAreMadeAndFreedInMainAndCache) {
  TSqlBuffer main(nullptr);
  main.BindFields(nullptr, {info(0, "i", ftInteger), info(1, "b", ftBlob),
                            info(2, "v", ftVariant), info(3, "w", ftWideString, 5),
                            info(4, "m", ftWideMemo)});
  std::unique_ptr<TSqlBuffer> cache(TSqlBuffer::CreateCache(&main));
  cache->SetCache(&main);
  auto desc = [&](int i) { return main.SqlFields()->GetItem(i); };
  // Gives the record one value of each way of holding data: in the record itself, as blob bytes,
  // as a variant, as a wide text of its own, and as a text from the server.
  auto fill = [&](TSqlBuffer &buffer, PRecordData r) {
    buffer.SetFieldValue(desc(0), 7, r);
    buffer.SetFieldValue(desc(1), QByteArray("bytes"), r);
    buffer.SetFieldValue(desc(2), QVariant(2.5), r);
    buffer.SetFieldValue(desc(3), QString("text"), r);
    buffer.StoreServerValue(desc(4), "shared", r);
  };
  // The null state alone would not be enough. A blob or text pointer left behind could be released
  // a second time, so these two must be null pointers as well.
  auto allNull = [&](const TSqlBuffer &buffer, PRecordData r) {
    for (int i = 0; i < 5; ++i)
      if (!buffer.GetFieldNull(desc(i), r))
        return false;
    return TSqlBuffer::RecordBlob(desc(1), r)->Data == nullptr &&
           TSqlBuffer::WideText(desc(3), r) == nullptr;
  };
  for (TSqlBuffer *buffer : {&main, cache.get()}) {
    SCOPED_TRACE(buffer == &main ? "main" : "cache");
    PRecordData r = buffer->Add();
    EXPECT_TRUE(allNull(*buffer, r));
    fill(*buffer, r);
    EXPECT_EQ(buffer->GetFieldValue(desc(0), r).toInt(), 7);
    EXPECT_EQ(buffer->GetFieldValue(desc(1), r).toByteArray(), "bytes");
    EXPECT_EQ(buffer->GetFieldValue(desc(2), r).toDouble(), 2.5);
    EXPECT_EQ(buffer->GetFieldValue(desc(3), r).toString(), "text");
    EXPECT_EQ(buffer->GetFieldValue(desc(4), r).toString(), "shared");
    buffer->FreeRecord(r, true);
    EXPECT_TRUE(allNull(*buffer, r));
    // Filled again and left that way, so that clearing main and later destroying the buffers meets
    // records that still own data.
    fill(*buffer, r);
  }
  main.ClearBuffer(true);
  main.BindFields(nullptr, {info(0, "w", ftWideString, 5), info(1, "i", ftInteger)});
  // The cache has to be told of the new layout before a record is made. The wide text is now
  // column 0 and the integer column 1, at offsets the old layout used for other types.
  cache->SetCache(&main);
  PRecordData r = cache->Add();
  const PFieldDesc w = main.SqlFields()->GetItem(0), i = main.SqlFields()->GetItem(1);
  EXPECT_TRUE(cache->GetFieldNull(w, r));
  EXPECT_EQ(TSqlBuffer::WideText(w, r), nullptr);
  cache->SetFieldValue(w, QString("again"), r);
  cache->SetFieldValue(i, 3, r);
  EXPECT_EQ(cache->GetFieldValue(w, r).toString(), "again");
  cache->FreeRecord(r, true);
  EXPECT_TRUE(cache->GetFieldNull(w, r));
  EXPECT_TRUE(cache->GetFieldNull(i, r));
}

TEST(SqlBuffer, DecimalsCompareByValue) {
  EXPECT_EQ(CompareDecimalText("12.5", "12.50"), 0);
  EXPECT_LT(CompareDecimalText("-3", "2"), 0);
  EXPECT_LT(CompareDecimalText("-3", "-2.5"), 0);
  EXPECT_GT(CompareDecimalText("100", "99.999"), 0);
  EXPECT_GT(CompareDecimalText("0.11", "0.1"), 0);
  uint8_t bcd[FmtBcdDataSize];
  // The text's scale stays, unless only the digits without trailing zeros fit.
  const QString wide = QString(60, u'7') + QStringLiteral(".10000000");
  // Each pair is a text and what it reads back as. A minus before a zero value goes, leading zeros
  // go, a point without decimals goes, and a missing zero before the point is added; the scale
  // stays, as in "-0.000" to "0.000".
  const std::pair<QString, QString> scales[] = {{"-0.000", "0.000"},
                                                {"12.50", "12.50"},
                                                {"-0012.500", "-12.500"},
                                                {"3.", "3"},
                                                {".50", "0.50"},
                                                {"7", "7"},
                                                {wide, QString(60, u'7') + QStringLiteral(".1")}};
  for (const auto &[text, read] : scales) {
    DecimalTextToBcd(text, bcd);
    EXPECT_EQ(BcdToDecimalText(bcd), read) << text.toStdString();
    ASSERT_TRUE(DecimalBytesToBcd(text.toLatin1(), bcd));
    EXPECT_EQ(BcdToDecimalText(bcd), read) << text.toStdString();
  }
  DecimalTextToBcd(QString(65, u'9'), bcd);
  EXPECT_EQ(BcdToDecimalText(bcd), QString(65, u'9'));
  DecimalTextToBcd(QStringLiteral("-") + QString(35, u'1') + u'.' + QString(30, u'2'), bcd);
  EXPECT_EQ(BcdToDecimalText(bcd),
            QStringLiteral("-") + QString(35, u'1') + u'.' + QString(30, u'2'));
  // The limit counts digits on both sides of the point together: 65 nines fit, and so do 35 digits
  // with 30 decimals, but 66 digits do not.
  EXPECT_THROW(DecimalTextToBcd(QString(66, u'9'), bcd), EConvertError);
}

// The server's text of a decimal is packed by a quicker reader than any
// other text: both give the same bytes for every form, and the texts that
// are no decimal stay refused.
TEST(SqlBuffer, ServerDecimalTextPacksAsAnyDecimalText) {
  const QString texts[] = {"0",
                           "00",
                           "-0",
                           "-0.000",
                           "0.5",
                           "-0.5",
                           "12.50",
                           "-0012.500",
                           "3.",
                           ".50",
                           "-.5",
                           "7",
                           "142857.14",
                           "-99999999.99",
                           "1000000",
                           "0000000000000000000000000000000000000000000000000000000000000000000001",
                           QString(65, u'9'),
                           QString(64, u'1') + ".5",
                           "1." + QString(63, u'0'),
                           "1." + QString(64, u'0'),
                           QString(60, u'7') + ".10000000",
                           "-" + QString(35, u'1') + "." + QString(30, u'2'),
                           " 12.5",
                           "+4.25",
                           "1,5"};
  for (const QString &text : texts) {
    uint8_t general[FmtBcdDataSize], server[FmtBcdDataSize];
    // The two buffers start with different patterns, so a byte that either reader leaves unwritten
    // shows up as a difference in the comparison.
    std::memset(general, 0xAA, sizeof general);
    std::memset(server, 0x55, sizeof server);
    DecimalTextToBcd(text, general);
    ASSERT_TRUE(DecimalBytesToBcd(text.toLatin1(), server)) << text.toStdString();
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(server), FmtBcdDataSize).toHex(),
              QByteArray(reinterpret_cast<char *>(general), FmtBcdDataSize).toHex())
        << text.toStdString();
    EXPECT_EQ(BcdToDecimalText(server), BcdToDecimalText(general));
    // A record keeps the text as it came where it reads back the same; its
    // value, its text, its packed bytes and its order are those of the packed form.
    TSqlBuffer buffer(nullptr);
    buffer.BindFields(nullptr, {info(0, "d", ftFMTBcd)});
    const PFieldDesc d = buffer.SqlFields()->GetItem(0);
    const PRecordData record = buffer.Add(), packed = buffer.Add();
    if (!buffer.StoreServerValue(d, text.toLatin1(), record))
      continue; // the general way reads it (a space, a plus)
    // The second record gets the same text the general way. The first may hold the text as it
    // came, so reading, raw data and comparison must each hide that difference.
    buffer.SetFieldValue(d, text, packed);
    EXPECT_EQ(buffer.GetFieldValue(d, record), QVariant(BcdToDecimalText(general)));
    QString value;
    ASSERT_TRUE(buffer.ValueText(d, record, value));
    EXPECT_EQ(value, BcdToDecimalText(general));
    uint8_t raw[FmtBcdDataSize];
    // Raw data is delivered in packed form, even if the record itself holds the decimal as text.
    ASSERT_TRUE(buffer.GetFieldData(d, raw, record));
    EXPECT_EQ(QByteArray(reinterpret_cast<char *>(raw), FmtBcdDataSize).toHex(),
              QByteArray(reinterpret_cast<char *>(general), FmtBcdDataSize).toHex())
        << text.toStdString();
    const int32_t byD[] = {0};
    EXPECT_EQ(buffer.CompareRecord(record, packed, byD, 1), 0) << text.toStdString();
  }
  // The buffer is static because the lambda returns a pointer to it, and the pointer must outlive
  // the call.
  EXPECT_EQ(BcdToDecimalText([] {
              static uint8_t bcd[FmtBcdDataSize];
              DecimalBytesToBcd("-0012.500", bcd);
              return bcd;
            }()),
            "-12.500");
  // These have no digit at all, a second point or sign, or a character that has no place in a
  // plain decimal. An exponent counts among the latter, so "1e5" is refused here.
  for (const char *bad : {"", "-", ".", "-.", "1.2.3", "--5", "1e5", "12a", "0x10", "1 2"}) {
    uint8_t bcd[FmtBcdDataSize];
    EXPECT_FALSE(DecimalBytesToBcd(bad, bcd)) << bad;
  }
  uint8_t bcd[FmtBcdDataSize];
  EXPECT_FALSE(DecimalBytesToBcd(QByteArray(66, '9'), bcd));
}

// A decimal's text is kept as it came exactly where it is the text its
// packed form reads back as: a minus only before a digit that is not zero,
// no leading zero, a point only between digits, at most 34 characters.
TEST(SqlBuffer, DecimalServerTextsOfEveryWidthAndScaleAreKeptExactlyWhenPlain) {
  const QRegularExpression plain(
      QRegularExpression::anchoredPattern(QStringLiteral("-?(0|[1-9][0-9]*)(\\.[0-9]+)?")));
  std::vector<std::string> texts;
  const std::string counted = "1234567890123456789012345678901234567890";
  auto add = [&texts](const std::string &text) {
    texts.push_back(text);
    texts.push_back("-" + text);
  };
  // Integer digits and decimals together go up to 36, so the texts lie on both sides of the
  // 34-character limit, with and without the point and the minus.
  for (int width = 0; width <= 36; ++width)
    for (int scale = -1; width + scale <= 36; ++scale) {
      // scale -1: no point; 0: a point with no digit after it
      auto number = [&](char first, char rest) {
        std::string t;
        for (int i = 0; i < width; ++i)
          t += i == 0 ? first : rest;
        if (scale >= 0)
          t += '.';
        for (int i = 0; i < scale; ++i)
          t += rest;
        return t;
      };
      // The digits of counted repeat after ten, so the decimals start at width % 10 and simply go
      // on counting: width 3 and scale 2 give "123.45". A digit that ends up in the wrong place
      // therefore differs from its neighbours.
      const std::string digits = counted.substr(0, size_t(width)) + (scale >= 0 ? "." : "") +
                                 counted.substr(size_t(width) % 10, size_t(std::max(scale, 0)));
      for (const std::string &text : {digits, number('9', '9'), number('0', '0'), number('0', '7'),
                                      number('7', '0'), number('0', '0') + "1"})
        add(text);
      // A character that is no digit at every place, those next to the
      // digits' codes and the point's among them.
      if (scale == 1 || scale == 2 || scale == 7 || scale == 8 || scale == 9 || scale == -1 ||
          width + scale >= 33)
        for (size_t at = 0; at < digits.size(); ++at)
          for (const char wrong : {'/', ':', 'a', ' ', '+', '-', '.', ',', 'e', 'E', '\0', '\x2d',
                                   '\x2f', '\xb0', '\xb9', '\xae', '\x7f', '\xff'}) {
            std::string text = digits;
            text[at] = wrong;
            add(text);
          }
    }
  for (const char *text : {"",    "-",    ".",     "-.",    "--1",
                           "+1",  "1-",   "1e5",   "1.5e3", "0x10",
                           " 1",  "1 ",   "-0",    "-0.0",  "-0.00000000000000000000000000000001",
                           "0.0", "00.5", "-00.5", "0.",    "-0.",
                           ".0"})
    texts.push_back(text);
  for (const std::string &text : texts) {
    SCOPED_TRACE("'" + text + "'");
    const QByteArrayView bytes(text.data(), qsizetype(text.size()));
    const QString latin = QString::fromLatin1(bytes);
    // States the rule independently of the code under test. The pattern admits "-0.0", but that
    // has no digit from 1 to 9, so its minus would be lost in the packed form and the text is not
    // kept; "-0.5" is.
    const bool expected = text.size() <= 34 && plain.match(latin).hasMatch() &&
                          (text[0] != '-' || text.find_first_of("123456789") != std::string::npos);
    // A room of 35 bytes is the least with which a text is kept. With 34 even a short text such as
    // "7" must be refused.
    for (const int room : {35, 36, 40, 34}) {
      // Eight bytes more than the room, filled with a known pattern, so a write past the end
      // becomes visible without damaging anything.
      std::vector<uint8_t> value(size_t(room) + 8, 0xA5);
      ASSERT_EQ(StoreDecimalText(bytes, value.data(), room), expected && room >= 35) << room;
      // Nothing is written past the room, nor anything at all for a text not kept.
      EXPECT_TRUE(
          std::all_of(value.begin() + room, value.end(), [](uint8_t b) { return b == 0xA5; }));
      QByteArrayView kept;
      if (expected && room >= 35) {
        ASSERT_TRUE(StoredDecimalText(value.data(), kept));
        EXPECT_EQ(std::string(kept.data(), size_t(kept.size())), text);
      } else {
        EXPECT_TRUE(std::all_of(value.begin(), value.end(), [](uint8_t b) { return b == 0xA5; }));
      }
    }
  }
}

// Dates, times and date-times kept as the server's text sort as the server
// orders them: dates by their text with zero dates first, times by their
// signed length (beyond 24 hours and below zero).
TEST(SqlBuffer, DateAndTimeTextSortsInTheServerOrder) {
  struct Case {
    TFieldType type;
    std::vector<const char *> ordered;
  };
  const std::vector<Case> cases = {
      {ftDate,
       {"0000-00-00", "0001-01-01", "1969-12-31", "1970-01-01", "2024-02-29", "2024-03-01",
        "2024-10-01", "9999-12-31"}},
      {ftDateTime,
       {"0000-00-00 00:00:00", "1999-12-31 23:59:59.999999", "2000-01-01 00:00:00",
        "2000-01-01 00:00:00.5", "2000-01-01 09:00:00", "2000-01-01 10:00:00",
        "2024-05-06 07:08:09"}},
      {ftTime,
       {"-838:59:59", "-100:00:00", "-24:00:01", "-1:00:00", "-00:00:00.5", "00:00:00",
        "00:00:00.25", "9:00:00", "10:00:00", "23:59:59", "24:00:00", "100:00:00", "838:59:59"}},
  };
  for (const Case &c : cases) {
    TSqlBuffer buffer(nullptr);
    TZFieldInfo text = info(0, "v", c.type);
    text.DataSize = 27; // held as text
    buffer.BindFields(nullptr, {text});
    const PFieldDesc v = buffer.SqlFields()->GetItem(0);
    ASSERT_TRUE(TSqlBuffer::IsDateTimeText(v));
    std::vector<const char *> shuffled = c.ordered;
    std::reverse(shuffled.begin(), shuffled.end());
    // Reversed and then turned by three, the input is neither in the wanted order nor in its
    // reverse. The dates, for instance, go in starting with 2024-02-29.
    std::rotate(shuffled.begin(), shuffled.begin() + 3, shuffled.end());
    for (const char *value : shuffled)
      buffer.SetFieldValue(v, QString::fromLatin1(value), buffer.Add());
    // A plain comparison of characters would fail for the times: "9:00:00" would come after
    // "10:00:00", and "-1:00:00" before "-838:59:59". They have to be ordered by the signed length
    // of time they stand for.
    buffer.SetSort("v", stAscending);
    QStringList got, want;
    for (int i = 0; i < buffer.Count(); ++i) {
      got << buffer.GetFieldValue(v, buffer[i]).toString();
      want << QString::fromLatin1(c.ordered[size_t(i)]);
    }
    // Joined into one string, so that a failure shows both complete orders at once.
    EXPECT_EQ(got.join(u' ').toStdString(), want.join(u' ').toStdString())
        << "type " << int(c.type);
    buffer.SetSort("v", stDescending);
    EXPECT_EQ(buffer.GetFieldValue(v, buffer[0]).toString(), QString::fromLatin1(c.ordered.back()));
  }
}

// A date or date-time from the server is kept as its text where the text
// is one of the server's forms, "yyyy-mm-dd" for a date, "yyyy-mm-dd
// hh:nn[:ss[.f]]" (or with "T") with one to six fraction digits for a
// date-time, and fits; any other text is left to the general way.
TEST(SqlBuffer, DateTimeServerTextsAreKeptInEveryFormAndOnlyThen) {
  struct Kind {
    TFieldType type;
    const char *form;
    std::string whole;
    std::vector<const char *> others;
    std::vector<int> rooms;
  };
  const Kind kinds[] = {
      {ftDateTime,
       "[0-9]{4}-[0-9]{2}-[0-9]{2}[ T][0-9]{2}:[0-9]{2}(:[0-9]{2}(\\.[0-9]{1,6})?)?",
       "2024-05-06 07:08:09.123456",
       {"0000-00-00 00:00:00", "9999-12-31 23:59:59.999999", "2024-05-06T07:08:09",
        "2024-05-06T07:08:09.5", "2024-05-06 07:08:09.", "2024-05-06 07:08:09 ",
        " 2024-05-06 07:08:09", "2024-05-06 07:08", "2024-05-06  7:08:09", "2024-05-06 07:08:09,5"},
       {27, 20, 19}},
      {ftDate,
       "[0-9]{4}-[0-9]{2}-[0-9]{2}",
       "2024-05-06",
       {"0000-00-00", "9999-12-31", "2024-05-06 ", " 2024-05-06", "2024-5-06", "2024-05-6",
        "2024-05-06 07:08:09", "2024/05/06", "2024-05/06", "2024-0506", "24-05-06", "20240506"},
       {27, 11}}};
  for (const Kind &kind : kinds) {
    SCOPED_TRACE(kind.whole);
    const QRegularExpression form(
        QRegularExpression::anchoredPattern(QString::fromLatin1(kind.form)));
    std::vector<std::string> texts;
    const std::string &whole = kind.whole;
    // Goes through the beginnings of the full text, from nothing up to all of it, and then up to
    // three characters beyond. Some beginnings are valid themselves, such as "2024-05-06 07:08",
    // while "2024-05-06 07:08:0" is not.
    for (size_t size = 0; size <= whole.size() + 3; ++size) {
      const std::string right = size <= whole.size()
                                    ? whole.substr(0, size)
                                    : whole + std::string(size - whole.size(), '7');
      texts.push_back(right);
      // Puts each of these characters at each place. Some of them are right where they land, a '0'
      // in the place of a digit for example, so the pattern below decides what is expected and not
      // this loop.
      for (size_t at = 0; at < right.size(); ++at)
        for (const char wrong : {'/', ':', '-', ' ', 'T', '.', ',', 'a', '0', '9', '\0', '\x3a',
                                 '\x3f', '\xb0', '\xb9', '\xad', '\xff', '\x1d', '\x10'}) {
          std::string text = right;
          text[at] = wrong;
          texts.push_back(text);
        }
    }
    for (const char *other : kind.others)
      texts.push_back(other);
    for (const int room : kind.rooms) {
      TSqlBuffer buffer(nullptr);
      TZFieldInfo dt = info(0, "dt", kind.type);
      // One byte of the room is not available for characters. 27 takes the full 26 with six
      // decimals and 20 takes the 19 up to the seconds. With 19, a text up to the seconds no
      // longer fits, while one up to the minutes, 16 characters, still does.
      dt.DataSize = room; // held as text
      buffer.BindFields(nullptr, {dt});
      const PFieldDesc d = buffer.SqlFields()->GetItem(0);
      for (const std::string &text : texts) {
        SCOPED_TRACE("'" + text + "' in " + std::to_string(room));
        const bool expected =
            form.match(QString::fromLatin1(text.data(), qsizetype(text.size()))).hasMatch() &&
            int(text.size()) <= room - 1;
        // (Each text in a buffer of its own length.)
        const std::vector<char> bytes(text.begin(), text.end());
        const PRecordData record = buffer.Add();
        ASSERT_EQ(buffer.StoreServerDateText(
                      d, QByteArrayView(bytes.data(), qsizetype(bytes.size())), record),
                  expected);
        if (expected) {
          EXPECT_EQ(buffer.GetFieldValue(d, record).toString().toStdString(), text);
        }
      }
    }
  }
}

// A value stored from the server's text reads back as the same text stored
// the general way; a text that is no plain value of the column is left to
// the general way (nothing stored).
TEST(SqlBuffer, ServerTextsReadBackAsTheyWouldStoredTheGeneralWay) {
  TSqlBuffer buffer(nullptr);
  std::vector<TZFieldInfo> fields = {info(0, "i", ftInteger),       info(1, "s", ftSmallint),
                                     info(2, "l", ftLargeint),      info(3, "f", ftFloat),
                                     info(4, "b", ftBCD),           info(5, "d", ftFMTBcd),
                                     info(6, "w", ftWideString, 20)};
  TZFieldInfo dt = info(7, "dt", ftDateTime);
  dt.DataSize = 27; // held as text
  fields.push_back(dt);
  buffer.BindFields(nullptr, fields);
  auto desc = [&](int i) { return buffer.SqlFields()->GetItem(i); };
  // The flag plain says whether the quick way takes the text. False does not make the text
  // invalid: " 5" is merely left to SetFieldValue, which accepts spaces around an integer. For the
  // date-time column the forms without seconds and with a "T" count as plain, while seven decimals
  // do not.
  struct Case {
    int column;
    const char *text;
    bool plain;
  } cases[] = {
      {0, "-2147483648", true},
      {0, "2147483648", false},
      {0, "12abc", false},
      {0, "-", false},
      {0, "+5", false},
      {0, " 5", false},
      {0, "007", true},
      {0, "-0", true},
      {1, "32767", true},
      {1, "40000", false},
      {2, "-9223372036854775808", true},
      {2, "9223372036854775807", true},
      {2, "9223372036854775808", false},
      {2, "-999999999999999999", true},
      {2, "123456789012345678x", false},
      {3, "1.5e300", true},
      {3, "1,5", false},
      {4, "-123.4567", true},
      {5, "-0012345678901234567890.1234567890", true},
      {5, "1e5", false},
      {5, "", false},
      {6, "wide \xc3\xbc \xf0\x9f\x98\x80", true},
      {6, "", true},
      {7, "2024-05-06 07:08:09.123456", true},
      {7, "2024-05-06", false},
      {7, "0000-00-00 00:00:00", true},
      {7, "2024-05-06 07:08", true},
      {7, "2024-05-06T07:08:09", true},
      {7, "2024-05-06 07:08:09.1234567", false},
      {7, "2024-05-06 07:08:09.", false},
      {7, "2024-05-06 07:08:0", false},
      {7, "2024-05-06 07-08:09", false},
      {7, "2024/05/06 07:08:09", false},
      {7, "2024-05-0a 07:08:09", false},
      {7, "2024-05-06 07:08:09 ", false},
      {7, "12024-05-06 07:08:09", false},
      {7, "2024-05-06 \xd9\xa1:08:09", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.text);
    PRecordData fast = buffer.Add(), general = buffer.Add();
    const QByteArray text(c.text);
    EXPECT_EQ(buffer.StoreServerValue(desc(c.column), text, fast), c.plain);
    if (!c.plain) {
      // A text that is not taken must leave no trace, so that the caller can still hand it to the
      // general way.
      EXPECT_TRUE(buffer.GetFieldNull(desc(c.column), fast));
      continue;
    }
    buffer.SetFieldValue(desc(c.column), QString::fromUtf8(text), general);
    EXPECT_EQ(buffer.GetFieldValue(desc(c.column), fast),
              buffer.GetFieldValue(desc(c.column), general));
    QString plainText;
    // ValueText may decline a column. Where it delivers a text, that must be the one the value
    // itself converts to.
    if (buffer.ValueText(desc(c.column), fast, plainText)) {
      EXPECT_EQ(plainText, buffer.GetFieldValue(desc(c.column), fast).toString());
    }
  }
}

// The server's text of an integer of every width (ZEROFILL's leading zeros
// included), each sign and a wrong character at every place is stored as
// its value where it is one of the column's type and left to the general
// way otherwise, as std::from_chars reads it; the limits of every type,
// signed and UNSIGNED, on both sides.
TEST(SqlBuffer, IntegerServerTextsOfEveryWidthReadAsTheirValues) {
  // The limits are those of the buffer's columns: ftAutoInc takes the whole 64-bit range like
  // ftLargeint, so "2147483648" is plain there but not for ftInteger.
  const std::pair<TFieldType, std::pair<int64_t, int64_t>> types[] = {
      {ftSmallint, {-32768, 32767}},
      {ftWord, {0, 65535}},
      {ftInteger, {INT32_MIN, INT32_MAX}},
      {ftAutoInc, {INT64_MIN, INT64_MAX}},
      {ftLargeint, {INT64_MIN, INT64_MAX}}};
  std::vector<TZFieldInfo> fields;
  for (size_t i = 0; i < std::size(types); ++i)
    fields.push_back(info(int(i), QString("c%1").arg(i), types[i].first));
  TSqlBuffer buffer(nullptr);
  buffer.BindFields(nullptr, fields);
  std::vector<std::string> texts;
  // INT64_MAX has 19 digits, so widths up to 21 reach overflow with either sign. Leading zeros add
  // width without value: at width 21, twenty zeros and a 7 still have to be read as 7.
  for (int width = 1; width <= 21; ++width) {
    const std::string counted = std::string("1234567890123456789012").substr(0, size_t(width));
    for (const std::string &digits :
         {counted, std::string(size_t(width), '9'), std::string(size_t(width - 1), '0') + "7",
          std::string(size_t(width), '0')}) {
      texts.push_back(digits);
      texts.push_back("-" + digits);
    }
    // A character that is no digit, at every place (those next to the
    // digits' codes among them).
    for (int at = 0; at < width; ++at)
      for (const char wrong : {'/', ':', 'a', ' ', '+', '-', '.', '\0', '\xb9'}) {
        // Not each replacement spoils the text: a '-' in the first place turns "1234" into "-234",
        // a valid number. The reference below sorts these cases out.
        std::string text = counted;
        text[size_t(at)] = wrong;
        texts.push_back(text);
        texts.push_back("-" + text);
      }
  }
  for (const char *limit : {"127",
                            "-128",
                            "255",
                            "32767",
                            "-32768",
                            "32768",
                            "-32769",
                            "65535",
                            "65536",
                            "8388607",
                            "-8388608",
                            "16777215",
                            "2147483647",
                            "-2147483648",
                            "2147483648",
                            "-2147483649",
                            "4294967295",
                            "4294967296",
                            "0004294967295",
                            "9223372036854775807",
                            "-9223372036854775808",
                            "9223372036854775808",
                            "-9223372036854775809",
                            "18446744073709551615",
                            "00000000000000000042",
                            "-0",
                            "",
                            "-",
                            "--1",
                            "+1",
                            "1-"})
    texts.push_back(limit);
  for (size_t column = 0; column < std::size(types); ++column) {
    const PFieldDesc desc = buffer.SqlFields()->GetItem(int(column));
    const auto [lowest, highest] = types[column].second;
    for (const std::string &text : texts) {
      SCOPED_TRACE(std::to_string(column) + " '" + text + "'");
      int64_t value = 0;
      const char *end = text.data() + text.size();
      // The reference reader takes a minus but neither a plus nor leading spaces, and reports
      // overflow through ec. The end of reading has to be checked as well, since it would
      // otherwise accept "12a" as 12. The column's own limits come on top, because it reads 64
      // bits for each type.
      const auto [ptr, ec] = std::from_chars(text.data(), end, value);
      const bool plain =
          !text.empty() && ec == std::errc() && ptr == end && value >= lowest && value <= highest;
      const PRecordData record = buffer.Add();
      ASSERT_EQ(buffer.StoreServerValue(desc, QByteArrayView(text.data(), qsizetype(text.size())),
                                        record),
                plain);
      if (plain) {
        EXPECT_EQ(buffer.GetFieldValue(desc, record).toLongLong(), value);
      } else {
        // A refused text stores nothing, not even the digits read before the wrong character.
        EXPECT_TRUE(buffer.GetFieldNull(desc, record));
      }
    }
  }
}

// The text of an integer is QString::number's, at every count of digits,
// both signs, and around the 32-bit limits, where the digits are worked
// out another way.
TEST(SqlBuffer, IntegerTextsAreTheNumbersOwnAtEveryWidth) {
  std::vector<qint64> values = {0, INT64_MIN, INT64_MAX, INT64_MIN + 1};
  // The number of digits changes at each power of ten. For 1000 the values are 999, 1000, 1001,
  // 9999 and 9007, the last with zeros in the middle that must not be dropped. The bound keeps
  // power * 10 within the signed 64-bit range.
  for (quint64 power = 1; power <= quint64(INT64_MAX) / 10; power *= 10)
    for (const quint64 near : {power - 1, power, power + 1, power * 10 - 1, power * 9 + 7})
      values.push_back(qint64(near));
  // More than a hundred values on either side of the 32-bit limits, so that the last two digits go
  // through a full round on both sides of the change.
  for (const qint64 edge : {qint64(UINT32_MAX), qint64(INT32_MAX), qint64(UINT32_MAX) + 1})
    for (qint64 step = -101; step <= 101; ++step)
      values.push_back(edge + step);
  for (const qint64 big : {qint64(UINT32_MAX) * 100, qint64(UINT32_MAX) * 100 + 99,
                           qint64(UINT32_MAX) * 10000 + 4321, qint64(1) << 40, qint64(1) << 62})
    values.push_back(big);
  // Loops over a copy, because appending to values may move its storage and invalidate the loop's
  // iterators. INT64_MIN is left out since its positive counterpart does not fit in 64 bits.
  for (const qint64 value : std::vector<qint64>(values)) {
    if (value != INT64_MIN)
      values.push_back(-value);
  }
  for (const qint64 value : values) {
    SCOPED_TRACE(value);
    EXPECT_EQ(IntegerText(value), QString::number(value));
    // The text starts with an "x" to show that the digits are added behind existing characters and
    // do not replace them.
    QString text = QStringLiteral("x");
    AppendIntegerText(text, value);
    EXPECT_EQ(text, QStringLiteral("x") + QString::number(value));
  }
}

// Texts from the server live in the buffer's shared blocks: copies of the
// record refer to them, they sort as the texts they are, and a written
// value replaces one without touching the copy.
TEST(SqlBuffer, SharedServerTextsAreCopiedSortedAndReplaced) {
  TSqlBuffer buffer(nullptr);
  buffer.BindFields(nullptr, {info(0, "w", ftWideString, 20)});
  const PFieldDesc w = buffer.SqlFields()->GetItem(0);
  // U+E000 sorts after a character outside the BMP in UTF-16, before it in UTF-8.
  const QStringList texts = {QStringLiteral("b"),
                             QString::fromUtf8("\xee\x80\x80"),
                             QString::fromUtf8("\xf0\x9f\x98\x80"),
                             QStringLiteral("a"),
                             QStringLiteral("ab"),
                             QString()};
  for (int i = 0; i < texts.size(); ++i) {
    PRecordData r = buffer.Add();
    // The rows alternate between texts from the server and texts of the record's own, so the sort
    // has to compare one kind with the other.
    if (i % 2 == 0)
      buffer.StoreServerValue(w, texts[i].toUtf8(), r);
    else
      buffer.SetFieldValue(w, texts[i], r);
  }
  buffer.SetSort(QStringLiteral("w"), stAscending);
  QStringList sorted = texts;
  // QString compares UTF-16 units. U+1F600 is stored there as D83D DE00, and D83D is below E000,
  // so it comes first; its UTF-8 form starts with F0, above the EE of U+E000, so comparing the
  // bytes would give the opposite order.
  std::sort(sorted.begin(), sorted.end(),
            [](const QString &a, const QString &b) { return QString::compare(a, b) < 0; });
  QStringList got;
  for (int i = 0; i < buffer.Count(); ++i)
    got << buffer.GetFieldValue(w, buffer[i]).toString();
  EXPECT_EQ(got, sorted);

  PRecordData source = buffer.Add(), copy = buffer.Add();
  buffer.StoreServerValue(w, QByteArray("server text"), source);
  EXPECT_EQ(TSqlBuffer::WideText(w, source), nullptr); // not the record's own
  buffer.CopyRecord(source, copy, false);
  buffer.SetFieldValue(w, QStringLiteral("written"), source);
  EXPECT_EQ(TSqlBuffer::WideValue(w, source), QStringLiteral("written"));
  EXPECT_EQ(TSqlBuffer::WideValue(w, copy), QStringLiteral("server text"));
  // Releases the source's own text. The copy refers to the shared block, which stays until the
  // buffer is cleared or destroyed.
  buffer.FreeRecord(source, true);
  EXPECT_EQ(TSqlBuffer::WideValue(w, copy), QStringLiteral("server text"));
}

// A shared text appended to a reader's text, whether it was stored marked
// plain ASCII or not: its characters after the text's own, in place or in
// a grown text, and an empty one leaves the text as it was (a null one
// null). Plain texts of every size up to two blocks of sixteen and more.
TEST(SqlBuffer, SharedServerTextsAppendAfterTheReadersText) {
  TSqlBuffer buffer(nullptr);
  buffer.BindFields(nullptr, {info(0, "w", ftWideString, 40)});
  const PFieldDesc w = buffer.SqlFields()->GetItem(0);
  struct Case {
    QByteArray utf8;
    bool ascii;
  };
  std::vector<Case> cases = {{"", true},
                             {"", false},
                             {"plain", true},
                             {"plain", false},
                             {"a text longer than sixteen bytes, and one more", true},
                             {"M\xc3\xbcller \xf0\x9f\x98\x80", false}};
  const QByteArray letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // Lengths 1 to 40 cover each remainder after one and after two groups of sixteen, where
  // characters could be lost or written twice.
  for (int size = 1; size <= 40; ++size)
    cases.push_back({letters.left(size), true});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.utf8.constData());
    PRecordData r = buffer.Add();
    ASSERT_TRUE(buffer.StoreServerValue(w, c.utf8, r, c.ascii));
    // The value starts one byte into the column's block, the same extra byte that the layout test
    // counts for each column.
    const uint8_t *value = TSqlBuffer::FieldBlock(w, r) + 1;
    const QString text = QString::fromUtf8(c.utf8);
    EXPECT_EQ(TSqlBuffer::WideValueAt(value), text);
    QString none;
    TSqlBuffer::AppendWideValueAt(none, value);
    EXPECT_EQ(none, text);
    EXPECT_EQ(none.isNull(), text.isEmpty());
    QString roomy = QStringLiteral("before ");
    // The reserved space lets the append happen in place, unlike the next case.
    roomy.reserve(100);
    TSqlBuffer::AppendWideValueAt(roomy, value);
    EXPECT_EQ(roomy, QStringLiteral("before ") + text);
    QString shared = QStringLiteral("kept ");
    // Qt strings share their data until one is written, so other refers to the same characters
    // here. The append must detach first, or it would change other as well.
    const QString other = shared;
    TSqlBuffer::AppendWideValueAt(shared, value);
    EXPECT_EQ(shared, QStringLiteral("kept ") + text);
    EXPECT_EQ(other, QStringLiteral("kept "));
  }
}

// A double written to an exact decimal keeps its 17 significant digits;
// one whose 17 digits need an exponent goes in by its shortest fixed form,
// and one with more digits in that form than a decimal holds is refused.
TEST(SqlBuffer, DoublesGoIntoExactDecimalsWithSeventeenDigits) {
  TSqlBuffer buffer(nullptr);
  buffer.BindFields(nullptr, {info(0, "d", ftFMTBcd)});
  const PFieldDesc d = buffer.SqlFields()->GetItem(0);
  PRecordData r = buffer.Add();
  for (double v : {0.1, 1234.56, -2.5, 142857.14285714287, 1e16, 0.0001, -0.0}) {
    SCOPED_TRACE(v);
    uint8_t bcd[FmtBcdDataSize];
    // The expected value is built from 17 significant digits, which makes 0.1 come out as
    // 0.10000000000000001. Shortening it to "0.1" on the way in would fail here.
    DecimalTextToBcd(QString::number(v, 'g', 17), bcd);
    buffer.SetFieldValue(d, v, r);
    EXPECT_EQ(buffer.GetFieldValue(d, r).toString(), BcdToDecimalText(bcd));
  }
  // With 17 digits, Qt's 'g' format switches to an exponent below 0.0001 and from 1e17 on, so
  // these values take the fixed form. 123456789012345678.0 becomes 123456789012345680: the
  // shortest digits that identify the double, filled up with a zero.
  const struct {
    double Value;
    const char *Decimal;
  } exponents[] = {{5e-5, "0.00005"},
                   {-1e-6, "-0.000001"},
                   {1.25e-10, "0.000000000125"},
                   {123456789012345678.0, "123456789012345680"},
                   {1e20, "100000000000000000000"}};
  for (const auto &e : exponents) {
    SCOPED_TRACE(e.Value);
    buffer.SetFieldValue(d, e.Value, r);
    EXPECT_EQ(buffer.GetFieldValue(d, r).toString().toStdString(), e.Decimal);
  }
  // 5e-324 would need 324 decimals and 1e300 has 301 digits, while a decimal holds 65.
  for (double v : {5e-324, 1e300})
    EXPECT_THROW(buffer.SetFieldValue(d, v, r), EConvertError) << v;
}

// A close gives back what the records own (their own texts, variants, blob
// bytes, and such copies of another record's) by a walk over every record,
// told to the dataset record by record; where no record can own anything,
// as after a fetch that kept every value in the record or in the shared
// texts, no record is visited. A text given to a record is free again
// after the close, in every case where one was given.
TEST(SqlBuffer, AClearVisitsTheRecordsWhereOneMayOwnMemoryAndOnlyThere) {
  // Counts the records the buffer reports as freed, which shows whether a clear walked over them.
  struct Notices : ISqlBufferDataset {
    int freed = 0;
    void FreeRecord(TSqlBuffer *, PRecordData) override { ++freed; }
  };
  struct Case {
    const char *name;
    // Fills the records of Buffer (made from Main), giving a record Probe
    // where the case gives a text.
    std::function<void(TSqlBuffer &Main, TSqlBuffer &Buffer, const QString &Probe)> fill;
    // Whether clearing the cache must visit its three records. A case belongs to true as soon as
    // one of its columns makes a record own memory outside itself.
    bool visits;
  };
  auto desc = [](TSqlBuffer &b, int i) { return b.SqlFields()->GetItem(i); };
  auto add3 = [](TSqlBuffer &b, const std::function<void(PRecordData)> &f) {
    for (int i = 0; i < 3; ++i)
      f(b.Add());
  };
  const Case cases[] = {
      {"numbers and shared texts",
       [&](TSqlBuffer &, TSqlBuffer &b, const QString &) {
         add3(b, [&](PRecordData r) {
           b.StoreServerNumber(desc(b, 0), "42", r);
           b.StoreServerValue(desc(b, 1), "shared", r);
         });
       },
       false},
      {"a text of its own",
       [&](TSqlBuffer &, TSqlBuffer &b, const QString &probe) {
         add3(b, [&](PRecordData r) { b.SetFieldValue(desc(b, 1), probe, r); });
       },
       true},
      {"a server text not shared",
       [&](TSqlBuffer &, TSqlBuffer &b, const QString &) {
         // With sharing switched off, a text from the server belongs to the record like a written
         // one, so the walk is needed although the value came through StoreServerValue.
         b.SetShareServerTexts(false);
         add3(b, [&](PRecordData r) { b.StoreServerValue(desc(b, 1), "own", r); });
       },
       true},
      {"a shared text made its own",
       [&](TSqlBuffer &, TSqlBuffer &b, const QString &) {
         add3(b, [&](PRecordData r) {
           b.StoreServerValue(desc(b, 1), "shared", r);
           // Asking for a text of its own turns the shared one into memory the record owns. That
           // has to be noted too, although no value is written through SetFieldValue.
           TSqlBuffer::OwnWideText(desc(b, 1), r)->append(u'!');
         });
       },
       true},
      {"a variant",
       [&](TSqlBuffer &, TSqlBuffer &b, const QString &probe) {
         add3(b, [&](PRecordData r) { b.SetFieldValue(desc(b, 2), QVariant(probe), r); });
       },
       true},
      {"blob bytes",
       [&](TSqlBuffer &, TSqlBuffer &b, const QString &) {
         add3(b, [&](PRecordData r) { b.SetBlobData(desc(b, 3), r, "bytes", 5); });
       },
       true},
      {"a copy of another buffer's record",
       [&](TSqlBuffer &main, TSqlBuffer &b, const QString &) {
         // The main buffer's record got its text before this buffer was made.
         add3(b, [&](PRecordData r) { b.CopyRecord(main.GetItem(0), r, true); });
       },
       true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // isDetached is true while no other string refers to the same data. The copies put into
    // records share the probe's data, so this serves as a check that they were released.
    const QString probe = QStringLiteral("probe text ").repeated(2); // its data its own
    ASSERT_TRUE(probe.isDetached());
    // Declared before the buffers, which keep a pointer to it, and so destroyed after them.
    Notices dataset;
    TSqlBuffer main(&dataset);
    main.BindFields(nullptr, {info(0, "i", ftInteger), info(1, "w", ftWideString, 20),
                              info(2, "v", ftVariant), info(3, "b", ftBlob)});
    // Main always owns one text, so its clear at the end accounts for exactly one visit in each
    // case.
    main.SetFieldValue(desc(main, 1), probe, main.Add());
    std::unique_ptr<TSqlBuffer> cache(TSqlBuffer::CreateCache(&main));
    cache->SetCache(&main);
    c.fill(main, *cache, probe);
    EXPECT_EQ(cache->Count(), 3);
    // Reset after the fill, so that the count covers the clear alone.
    dataset.freed = 0;
    cache->ClearBuffer(false);
    EXPECT_EQ(dataset.freed, c.visits ? 3 : 0);
    EXPECT_EQ(cache->Count(), 0);
    main.ClearBuffer(false);
    // The count goes on from the cache's clear: 3 + 1 = 4 where the cache was visited, 0 + 1 = 1
    // where it was not.
    EXPECT_EQ(dataset.freed, c.visits ? 4 : 1);
    // True only if both clears gave up their copies, the one in main and those a case put into the
    // cache.
    EXPECT_TRUE(probe.isDetached());
  }
}
