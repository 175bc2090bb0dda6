#pragma once

// Streams over the blob and memo values of a dataset's active record. The
// memo stream works on the record in place: on the blob part's bytes or,
// for a wide memo, on the record's UTF-16 text, so that reading copies
// nothing and writing changes the record. The blob stream adds values kept
// on the server behind a large-object handle: read into the record on
// first use and written back when the stream is closed after a change.

#include "dataaccess/dataset/SqlBuffer.h"
#include "dataaccess/components/ZDirSql.h"
#include "platform/db/DB.h"
#include "platform/rtl/Streams.h"

#include <memory>

// The dataset as its blob streams see it; the dataset implements it.
class IZBlobStreamDataset {
public:
  virtual ~IZBlobStreamDataset() = default;
  virtual TSqlBuffer *SqlBuffer() const = 0;
  virtual TSqlBuffer *CacheBuffer() const { return nullptr; }
  // The record that field reads and writes use now; nullptr when none.
  virtual PRecordData ActiveRecord() const = 0;
  // The dataset is editing or inserting a record.
  virtual bool IsEditing() const = 0;
  virtual bool FieldModified(const TField *Field) const = 0;
  virtual void SetFieldModified(TField *Field) = 0;
  // The field's value changed (the data event of a field change).
  virtual void FieldChanged(TField *Field) = 0;
  // Shows an error that may not leave a destructor; called inside the catch
  // block of E, it goes to the application's exception handler.
  virtual void HandleException(const Exception &E) {
    Q_UNUSED(E);
    HandleApplicationException(nullptr, std::current_exception());
  }
  virtual TDirTransact *DirTransact() const { return nullptr; }
};

class TZMemoStream : public TStream {
public:
  TZMemoStream(TField *Field, IZBlobStreamDataset *Dataset, TBlobStreamMode Mode);
  ~TZMemoStream() override;

  qint64 Read(void *Buffer, qint64 Count) override;
  qint64 Write(const void *Buffer, qint64 Count) override;
  qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
  qint64 Size() override { return GetBlobSize(); }

  virtual qint64 GetBlobSize();
  virtual void Truncate();

  bool Opened() const { return FOpened; }
  bool Modified() const { return FModified; }

protected:
  bool IsWide() const {
    return FFieldDesc->FieldType == ftWideMemo || FFieldDesc->FieldType == ftWideString;
  }
  bool IsNull() const;
  // Tells the dataset of a change; errors go to its exception handler.
  void NotifyChange();

  TField *FField;
  PFieldDesc FFieldDesc = nullptr;
  IZBlobStreamDataset *FDataSet;
  PRecordData FRecordData = nullptr;
  TBlobStreamMode FMode;
  bool FOpened = false;
  bool FModified = false;
  qint64 FPosition = 0;
  bool FNotified = false;
};

class TZBlobStream : public TZMemoStream {
public:
  // Takes ownership of Blob.
  TZBlobStream(TField *Field, IZBlobStreamDataset *Dataset, TBlobStreamMode Mode, TDirBlob *Blob);
  ~TZBlobStream() override;

private:
  void LoadFromServer();
  void SaveToServer();

  std::unique_ptr<TDirBlob> FBlob;
};
