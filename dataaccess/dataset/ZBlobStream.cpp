/*
 * Reads and writes a record's memo or blob field through a stream position, and synchronises large
 * objects with the server. The base constructor finds the field's descriptor and the active
 * record, and the other methods work directly on that record's memory. For a non-wide blob the
 * derived constructor may first fetch the bytes. Writes only change the record and set FModified;
 * the destructors then save to the server and notify the dataset. Errors at that stage go to the
 * dataset's handler.
 */
#include "dataaccess/dataset/ZBlobStream.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// The transaction bracket of large-object work: a transaction is started
// when the direct transaction needs one and is not in transact-safe mode.
class BlobTransaction {
public:
  // The mode flag doubles as a nesting guard: a bracket made while it is set starts nothing, so
  // its destructor ends nothing. The destructor also runs when DatabaseError throws inside the
  // bracket.
  explicit BlobTransaction(TDirTransact *Transact) : FTransact(Transact) {
    if (FTransact && FTransact->NeedTransOnWorkWithBlob() && !FTransact->TransactSafe()) {
      FTransact->SetTransactSafe(true);
      FTransact->StartTransaction();
      FStarted = true;
    }
  }
  ~BlobTransaction() {
    if (FStarted) {
      FTransact->EndTransaction();
      FTransact->SetTransactSafe(false);
    }
  }

private:
  TDirTransact *FTransact;
  bool FStarted = false;
};

// Counted in bytes, so the char16_t buffers below hold half as many elements, 512.
constexpr int BlobChunk = 1024;

} // namespace

// ---- TZMemoStream -----------------------------------------------------------

TZMemoStream::TZMemoStream(TField *Field, IZBlobStreamDataset *Dataset, TBlobStreamMode Mode)
    : FField(Field), FDataSet(Dataset), FMode(Mode) {
  // A null dataset leaves the descriptor null and ends in the error below, so later code uses
  // FDataSet unchecked.
  if (FDataSet && FDataSet->SqlBuffer())
    FFieldDesc = FDataSet->SqlBuffer()->SqlFields()->FindByField(Field);
  if (!FFieldDesc)
    DatabaseError(QStringLiteral("Internal fatal error"));
  FRecordData = FDataSet->ActiveRecord();
  // FOpened stays false here, which makes reads, writes and truncation do nothing.
  if (!FRecordData)
    return; // nothing to read, nothing to write
  if (Mode != bmRead && !FDataSet->FieldModified(Field) && !FDataSet->IsEditing())
    DatabaseError(QStringLiteral("Not in Insert or Edit mode"));
  FOpened = true;
  FModified = false;
  // The stream reads and writes the text as UTF-16 in place.
  if (IsWide() && !IsNull())
    TSqlBuffer::OwnWideText(FFieldDesc, FRecordData);
  // Must follow FOpened = true, because Truncate ignores an unopened stream. Emptying a non-NULL
  // value counts as a change even if nothing is written afterwards.
  if (Mode == bmWrite)
    Truncate();
}

TZMemoStream::~TZMemoStream() {
  NotifyChange();
}

void TZMemoStream::NotifyChange() {
  if (!FModified || FNotified)
    return;
  // Set before the calls, so a notification that throws is not repeated when the base destructor
  // calls this again.
  FNotified = true;
  try {
    if (FOpened)
      FDataSet->SetFieldModified(FField);
    FDataSet->FieldChanged(FField);
  } catch (const Exception &e) {
    FDataSet->HandleException(e);
  } catch (...) {
    FDataSet->HandleException(Exception(QStringLiteral("Unknown error")));
  }
}

bool TZMemoStream::IsNull() const {
  return TSqlBuffer::FieldBlock(FFieldDesc, FRecordData)[0] != 0;
}

qint64 TZMemoStream::GetBlobSize() {
  if (!FOpened || IsNull())
    return 0;
  if (IsWide()) {
    const QString *text = TSqlBuffer::WideText(FFieldDesc, FRecordData);
    return text ? qint64(text->size()) * 2 : 0;
  }
  return TSqlBuffer::RecordBlob(FFieldDesc, FRecordData)->Size;
}

qint64 TZMemoStream::Read(void *Buffer, qint64 Count) {
  if (!FOpened || IsNull() || Count <= 0)
    return 0;
  const qint64 size = GetBlobSize();
  if (FPosition >= size)
    return 0;
  // With 10 bytes stored and the position at 8, a request for 4 returns 2.
  Count = std::min(Count, size - FPosition);
  const char *data;
  if (IsWide())
    data = reinterpret_cast<const char *>(TSqlBuffer::WideText(FFieldDesc, FRecordData)->utf16());
  else
    data = reinterpret_cast<const char *>(TSqlBuffer::RecordBlob(FFieldDesc, FRecordData)->Data);
  std::memcpy(Buffer, data + FPosition, size_t(Count));
  FPosition += Count;
  return Count;
}

qint64 TZMemoStream::Write(const void *Buffer, qint64 Count) {
  if (!FOpened || Count <= 0 || FPosition < 0)
    return 0;
  uint8_t *block = TSqlBuffer::FieldBlock(FFieldDesc, FRecordData);
  const qint64 end = FPosition + Count;
  // The blob part keeps its size as a 32-bit integer.
  if (end > std::numeric_limits<int32_t>::max())
    throw EWriteError(QStringLiteral("Stream write error"));
  if (IsWide()) {
    QString *text = block[0] == 0 ? TSqlBuffer::WideText(FFieldDesc, FRecordData) : nullptr;
    // A NULL field can still own a string, as after Truncate, so it is deleted before the new
    // pointer is stored behind the null byte.
    if (!text) {
      delete TSqlBuffer::WideText(FFieldDesc, FRecordData);
      TSqlBuffer::CountRecordMemory();
      text = new QString;
      std::memcpy(block + 1, &text, sizeof text);
    }
    block[0] = 0;
    // Rounds up to whole UTF-16 units: an end at byte 5 needs 3 units. Units added between the old
    // end and the position are zero.
    if (qint64(text->size()) * 2 < end)
      text->resize(int((end + 1) / 2), QChar(0));
    std::memcpy(reinterpret_cast<char *>(text->data()) + FPosition, Buffer, size_t(Count));
  } else {
    PRecordBlob blob = TSqlBuffer::RecordBlob(FFieldDesc, FRecordData);
    if (block[0] != 0) {
      blob->Data = nullptr; // a NULL blob holds no bytes
      blob->Size = 0;
    }
    block[0] = 0;
    if (end > blob->Size) {
      TSqlBuffer::CountRecordMemory();
      // Zero-initialised, so a write starting past the old end leaves zeros between: size 10,
      // position 12 and 4 bytes give size 16 with bytes 10 and 11 zero.
      auto *grown = new uint8_t[size_t(end)]();
      if (blob->Data)
        std::memcpy(grown, blob->Data, size_t(blob->Size));
      delete[] blob->Data;
      blob->Data = grown;
      blob->Size = int32_t(end);
    }
    std::memcpy(blob->Data + FPosition, Buffer, size_t(Count));
  }
  FPosition = end;
  FModified = true;
  return Count;
}

// The position is not clamped; it may lie beyond the end, where Read returns 0 and Write extends
// the value.
qint64 TZMemoStream::Seek(qint64 Offset, TSeekOrigin Origin) {
  switch (Origin) {
  case soBeginning:
    FPosition = Offset;
    break;
  case soCurrent:
    FPosition += Offset;
    break;
  case soEnd:
    FPosition = GetBlobSize() + Offset;
    break;
  }
  return FPosition;
}

// Drops the whole value whatever the position is, and leaves the field NULL.
void TZMemoStream::Truncate() {
  if (!FOpened || IsNull())
    return;
  FPosition = 0;
  if (IsWide()) {
    if (QString *text = TSqlBuffer::WideText(FFieldDesc, FRecordData))
      text->clear();
    TSqlBuffer::FieldBlock(FFieldDesc, FRecordData)[0] = 1;
  } else {
    FDataSet->SqlBuffer()->SetFieldNull(FFieldDesc, true, FRecordData);
  }
  FModified = true;
}

// ---- TZBlobStream -----------------------------------------------------------

TZBlobStream::TZBlobStream(TField *Field, IZBlobStreamDataset *Dataset, TBlobStreamMode Mode,
                           TDirBlob *Blob)
    : TZMemoStream(Field, Dataset, Mode), FBlob(Blob) {
  // Write mode discards the old value, and wide text lives in the record, so neither needs a
  // fetch.
  if (Mode == bmWrite || !FOpened || IsWide())
    return;
  const PRecordBlob blob = TSqlBuffer::RecordBlob(FFieldDesc, FRecordData);
  if (!IsNull() && blob->Data)
    return; // the record already holds the value
  LoadFromServer();
}

TZBlobStream::~TZBlobStream() {
  // Saving happens here because FBlob is gone by the time the base destructor runs.
  if (FModified && FOpened && !IsWide()) {
    try {
      SaveToServer();
    } catch (const Exception &e) {
      FDataSet->HandleException(e);
    }
  }
  NotifyChange();
}

void TZBlobStream::LoadFromServer() {
  if (!FBlob || (FBlob->Handle().Ptr == 0 && FBlob->Handle().PtrEx == 0))
    return;
  QByteArray bytes;
  {
    // The inner scope ends the transaction before the record buffers are filled.
    BlobTransaction bracket(FDataSet->DirTransact());
    FBlob->Open(0);
    if (FBlob->Status() != bsOk)
      DatabaseError(QStringLiteral("Can't read the blob"));
    char16_t chunk[BlobChunk / 2];
    for (;;) {
      const int n = FBlob->Read(chunk, BlobChunk);
      if (n > 0)
        bytes.append(reinterpret_cast<const char *>(chunk), std::min(n, BlobChunk));
      // A short chunk marks the end: 2500 bytes arrive as 1024, 1024 and 452, while exactly 2048
      // take a third, empty read.
      if (n < BlobChunk)
        break;
    }
    FBlob->Close();
  }
  TSqlBuffer *buffer = FDataSet->SqlBuffer();
  buffer->SetBlobData(FFieldDesc, FRecordData, bytes.constData(), int(bytes.size()));
  TSqlBuffer::RecordBlob(FFieldDesc, FRecordData)->Handle = FBlob->Handle();
  // The cached record with the same Index, if there is one, receives the same bytes and handle.
  if (TSqlBuffer *cache = FDataSet->CacheBuffer(); cache && !bytes.isEmpty()) {
    const int pos = cache->IndexOfIndex(FRecordData->Index);
    if (pos >= 0) {
      PRecordData old = cache->GetItem(pos);
      cache->SetBlobData(FFieldDesc, old, bytes.constData(), int(bytes.size()));
      TSqlBuffer::RecordBlob(FFieldDesc, old)->Handle = FBlob->Handle();
    }
  }
}

void TZBlobStream::SaveToServer() {
  if (!FBlob)
    return;
  BlobTransaction bracket(FDataSet->DirTransact());
  // An existing object is replaced, not updated: it is dropped first, and a NULL or empty value
  // creates no new one.
  if (FBlob->Handle().Ptr != 0 || FBlob->Handle().PtrEx != 0) {
    FBlob->DropBlob();
    if (FBlob->Status() != bsOk)
      DatabaseError(QStringLiteral("Can't remove the blob"));
  }
  const PRecordBlob blob = TSqlBuffer::RecordBlob(FFieldDesc, FRecordData);
  if (!IsNull() && blob->Size > 0) {
    FBlob->CreateBlob();
    if (FBlob->Status() != bsOk)
      DatabaseError(QStringLiteral("Can't create the blob"));
    for (int done = 0; done < blob->Size; done += BlobChunk) {
      const int n = std::min(BlobChunk, blob->Size - done);
      char16_t chunk[BlobChunk / 2 + 1] = {};
      std::memcpy(chunk, blob->Data + done, size_t(n));
      FBlob->Write(chunk, n);
    }
  }
  FBlob->Close();
  // Taken after the drop and create, so the record refers to the current object.
  blob->Handle = FBlob->Handle();
  FDataSet->SetFieldModified(FField);
}
