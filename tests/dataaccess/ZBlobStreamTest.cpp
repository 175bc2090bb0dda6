/*
 * Opens blob streams on the fields of a one-record dataset held in memory and checks bytes, sizes,
 * null state and change notices. A stream reaches the record through IZBlobStreamDataset, which
 * RecordDataset implements on top of a real TSqlBuffer. Writing streams stand in a scope of their
 * own, so that they are destroyed before the test looks at the record. Failures surface either as
 * an EDatabaseError or as an entry in Errors.
 */
#include "dataaccess/dataset/ZBlobStream.h"

#include "QtPrinters.h"
#include "platform/rtl/Variants.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Only the addresses of these bytes matter: each stands for one distinct field. No TField lives
// there, so the pointers may be compared but never dereferenced. The fourth is not bound to the
// dataset and serves as an unknown field.
char ids[4];
TField *fieldAt(int i) {
  return reinterpret_cast<TField *>(&ids[i]);
}

// A dataset of one record with a blob, a wide memo and an integer column.
struct RecordDataset : IZBlobStreamDataset {
  TSqlBuffer Buffer{nullptr};
  PRecordData Record = nullptr;
  bool Editing = true;
  std::set<const TField *> Modified;
  int Changes = 0;
  QStringList Errors;

  RecordDataset() {
    // The position in this list is the index that desc() takes, and it matches the index of
    // fieldAt().
    Buffer.BindFields(nullptr, {TZFieldInfo{fieldAt(0), "b", ftBlob, 0, 0, 1, false, false},
                                TZFieldInfo{fieldAt(1), "m", ftWideMemo, 0, 0, 2, false, false},
                                TZFieldInfo{fieldAt(2), "i", ftInteger, 0, 4, 3, false, false}});
    Record = Buffer.Add();
  }
  PFieldDesc desc(int i) { return Buffer.SqlFields()->GetItem(i); }
  // The interface asks for a const method but hands out a changeable buffer. The cast is valid as
  // long as the dataset itself is not declared const.
  TSqlBuffer *SqlBuffer() const override { return const_cast<TSqlBuffer *>(&Buffer); }
  PRecordData ActiveRecord() const override { return Record; }
  bool IsEditing() const override { return Editing; }
  bool FieldModified(const TField *Field) const override { return Modified.count(Field) > 0; }
  // A set keeps a field once however often it is marked, while Changes below counts every notice.
  void SetFieldModified(TField *Field) override { Modified.insert(Field); }
  void FieldChanged(TField *) override { ++Changes; }
  void HandleException(const Exception &E) override { Errors << E.Message(); }
};

// An empty result means that nothing was thrown. Exceptions of other types are not caught and fail
// the test.
QString databaseError(const std::function<void()> &f) {
  try {
    f();
  } catch (const EDatabaseError &e) {
    return e.Message();
  }
  return QString();
}

} // namespace

TEST(ZBlobStream, WritingNeedsEditOrInsert) {
  RecordDataset dataset;
  dataset.Editing = false;
  EXPECT_EQ(databaseError([&] { TZMemoStream s(fieldAt(1), &dataset, bmWrite); }),
            "Not in Insert or Edit mode");
  EXPECT_EQ(databaseError([&] { TZMemoStream s(fieldAt(0), &dataset, bmReadWrite); }),
            "Not in Insert or Edit mode");
  EXPECT_EQ(databaseError([&] { TZMemoStream s(fieldAt(0), &dataset, bmRead); }), "");
  dataset.Modified.insert(fieldAt(0)); // a field modified already may be written
  EXPECT_EQ(databaseError([&] { TZMemoStream s(fieldAt(0), &dataset, bmWrite); }), "");
  // The fourth field has no descriptor in the buffer, so even reading is refused.
  EXPECT_EQ(databaseError([&] { TZMemoStream s(fieldAt(3), &dataset, bmRead); }),
            "Internal fatal error");
}

TEST(ZBlobStream, WideMemoTakesBytesAsUtf16) {
  RecordDataset dataset;
  QByteArray bytes(3000, '\0');
  // The step of 7 runs through all 256 byte values, zero included (i = 73 gives 512, which is 0 as
  // a byte), so a lost, shifted or converted byte shows up.
  for (int i = 0; i < bytes.size(); ++i)
    bytes[i] = char(i * 7 + 1);
  {
    TZMemoStream s(fieldAt(1), &dataset, bmWrite);
    EXPECT_EQ(s.Write(bytes.constData(), 1500), 1500);
    // The second write continues where the first ended. Both together cause a single change
    // notice, and the 3000 bytes become 1500 UTF-16 units.
    EXPECT_EQ(s.Write(bytes.constData() + 1500, 1500), 1500);
    EXPECT_EQ(s.Size(), 3000);
  }
  const QString text = dataset.Buffer.GetFieldValue(dataset.desc(1), dataset.Record).toString();
  ASSERT_EQ(text.size(), 1500);
  EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(text.utf16()), 3000), bytes);
  EXPECT_EQ(dataset.Changes, 1);
  EXPECT_TRUE(dataset.Modified.count(fieldAt(1)));
  TZMemoStream r(fieldAt(1), &dataset, bmRead);
  char part[10];
  // Positions are bytes even in a wide memo, so 2 skips one character.
  r.Seek(2, soBeginning);
  EXPECT_EQ(r.Read(part, 10), 10);
  EXPECT_EQ(QByteArray(part, 10), bytes.mid(2, 10));
}

TEST(ZBlobStream, BlobIsReadWrittenAndTruncatedInPlace) {
  RecordDataset dataset;
  dataset.Buffer.SetFieldValue(dataset.desc(0), QByteArray("hello"), dataset.Record);
  {
    TZMemoStream s(fieldAt(0), &dataset, bmReadWrite);
    EXPECT_EQ(s.Size(), 5);
    char buf[16];
    EXPECT_EQ(s.Read(buf, 16), 5);
    EXPECT_EQ(QByteArray(buf, 5), "hello");
    EXPECT_EQ(s.Seek(100, soBeginning), 100);
    EXPECT_EQ(s.Read(buf, 4), 0); // beyond the end
    // Two before the end of "hello" is position 3. Eight bytes from there overwrite "lo" and
    // extend the blob to 3 + 8 = 11.
    s.Seek(-2, soEnd);
    EXPECT_EQ(s.Write("LO world", 8), 8);
    EXPECT_EQ(s.Size(), 11);
  }
  EXPECT_EQ(dataset.Buffer.GetFieldValue(dataset.desc(0), dataset.Record).toByteArray(),
            "helLO world");
  EXPECT_EQ(dataset.Changes, 1);
  {
    TZMemoStream s(fieldAt(0), &dataset, bmWrite); // empties at once
    EXPECT_EQ(s.Size(), 0);
  }
  // A blob emptied by opening it for writing becomes null, not a value of length zero, and counts
  // as a change because it had content.
  EXPECT_TRUE(dataset.Buffer.GetFieldNull(dataset.desc(0), dataset.Record));
  EXPECT_EQ(dataset.Changes, 2);
  {
    // The field is null already, so writing zero bytes leaves it null and sends no notice.
    TZMemoStream s(fieldAt(0), &dataset, bmWrite);
    EXPECT_EQ(s.Write("", 0), 0);
  }
  EXPECT_TRUE(dataset.Buffer.GetFieldNull(dataset.desc(0), dataset.Record));
  EXPECT_EQ(dataset.Changes, 2); // nothing changed
}

TEST(ZBlobStream, WithoutActiveRecordNothingIsReadOrWritten) {
  RecordDataset dataset;
  dataset.Record = nullptr;
  TZMemoStream s(fieldAt(0), &dataset, bmWrite);
  EXPECT_FALSE(s.Opened());
  EXPECT_EQ(s.Write("x", 1), 0);
  char c;
  EXPECT_EQ(s.Read(&c, 1), 0);
  EXPECT_EQ(s.Size(), 0);
}

TEST(ZBlobStream, ServerLargeObjectsReportTheirFailures) {
  RecordDataset dataset;
  TBlobHandle handle;
  handle.Ptr = 7;
  // The generic large object cannot be opened: reading reports it.
  EXPECT_EQ(databaseError([&] {
              TZBlobStream s(fieldAt(0), &dataset, bmRead, new TDirBlob(nullptr, nullptr, handle));
            }),
            "Can't read the blob");
  // Without a handle there is nothing on the server to read.
  EXPECT_EQ(databaseError([&] {
              TZBlobStream s(fieldAt(0), &dataset, bmRead,
                             new TDirBlob(nullptr, nullptr, TBlobHandle()));
            }),
            "");
  // Writing back after a change: the old object cannot be removed.
  {
    TZBlobStream s(fieldAt(0), &dataset, bmWrite, new TDirBlob(nullptr, nullptr, handle));
    s.Write("abc", 3);
  }
  // Failures in writing back are passed to HandleException and not thrown, since an exception
  // leaving a destructor would end the program. The record still receives the new bytes.
  EXPECT_EQ(dataset.Errors, QStringList{"Can't remove the blob"});
  EXPECT_EQ(dataset.Buffer.GetFieldValue(dataset.desc(0), dataset.Record).toByteArray(), "abc");
  {
    // With an empty handle there is no old object to remove, so the first step that can fail is
    // creating the new one.
    TZBlobStream s(fieldAt(0), &dataset, bmWrite, new TDirBlob(nullptr, nullptr, TBlobHandle()));
    s.Write("abc", 3);
  }
  EXPECT_EQ(dataset.Errors.last(), "Can't create the blob");
}
