#pragma once

#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Byte streams in the manner the rest of the program expects them: a
// position, a size, reads and writes that may come up short, and the
// *Buffer forms that raise when they do. Memory, file and file-descriptor
// streams cover the needs of the settings, log, script and export code.

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// File open modes. The access part is the low nibble; the share part is
// accepted for compatibility of callers and has no effect on Linux.
constexpr quint16 fmOpenRead = 0x0000;
constexpr quint16 fmOpenWrite = 0x0001;
constexpr quint16 fmOpenReadWrite = 0x0002;
constexpr quint16 fmShareCompat = 0x0000;
constexpr quint16 fmShareExclusive = 0x0010;
constexpr quint16 fmShareDenyWrite = 0x0020;
constexpr quint16 fmShareDenyRead = 0x0030;
constexpr quint16 fmShareDenyNone = 0x0040;
// Creates the file, or truncates an existing one, and opens it read-write.
constexpr quint16 fmCreate = 0xFF00;

class TStream {
public:
  TStream() = default;
  TStream(const TStream &) = delete;
  TStream &operator=(const TStream &) = delete;
  virtual ~TStream();

  // Read up to count bytes; the result is the number read (0 at the end).
  // A stream that cannot be read raises EReadError.
  virtual qint64 Read(void *buffer, qint64 count) = 0;
  // Write up to count bytes; the result is the number written.
  virtual qint64 Write(const void *buffer, qint64 count) = 0;
  // Move the position; the result is the new position from the beginning.
  // A position before the beginning raises EStreamError.
  virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;

  qint64 Position() { return Seek(0, soCurrent); }
  void SetPosition(qint64 position) { Seek(position, soBeginning); }
  virtual qint64 Size();
  // Sets the size; the position is kept unless it lies past the new end.
  virtual void SetSize(qint64 newSize);

  // Read or write exactly count bytes, else EReadError / EWriteError.
  void ReadBuffer(void *buffer, qint64 count);
  void WriteBuffer(const void *buffer, qint64 count);
  void WriteBuffer(const QByteArray &bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
  // Reads up to count bytes (fewer at the end of the stream).
  QByteArray ReadBytes(qint64 count);
  // Everything from the current position to the end.
  QByteArray ReadAll();

  // Copies count bytes from source's current position; count 0 copies the
  // whole source from its beginning. Returns the number of bytes copied.
  qint64 CopyFrom(TStream *source, qint64 count);
};

// A stream over an open file descriptor, which it does not own.
class THandleStream : public TStream {
public:
  explicit THandleStream(int handle);
  ~THandleStream() override;

  qint64 Read(void *buffer, qint64 count) override;
  qint64 Write(const void *buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Size() override;
  void SetSize(qint64 newSize) override;

  int Handle() const { return FHandle; }
  // Hands the written data to the disk (fsync); raises EWriteError on failure.
  void FlushToDisk();

protected:
  // What a failed read says, with the system's reason.
  virtual QString ReadErrorText(const QString &reason) const;

  int FHandle;
};

// A stream on a named file, which it opens and closes itself.
class TFileStream : public THandleStream {
public:
  TFileStream(const QString &fileName, quint16 mode, int rights = 0666);
  ~TFileStream() override;

  const QString &FileName() const { return FFileName; }

protected:
  QString ReadErrorText(const QString &reason) const override;

private:
  QString FFileName;
};

// A stream over a block of memory that it does not manage.
class TCustomMemoryStream : public TStream {
public:
  qint64 Read(void *buffer, qint64 count) override;
  qint64 Write(const void *buffer, qint64 count) override;
  qint64 Seek(qint64 offset, TSeekOrigin origin) override;
  qint64 Size() override { return FSize; }

  void *Memory() const { return FMemory; }
  // A copy of the whole content.
  QByteArray Bytes() const;
  void SaveToStream(TStream *stream) const;
  void SaveToFile(const QString &fileName) const;

protected:
  void SetPointer(void *memory, qint64 size);

  char *FMemory = nullptr;
  qint64 FSize = 0;
  qint64 FPosition = 0;
};

// A growing stream in memory.
class TMemoryStream : public TCustomMemoryStream {
public:
  TMemoryStream() = default;
  ~TMemoryStream() override;

  qint64 Write(const void *buffer, qint64 count) override;
  void SetSize(qint64 newSize) override;
  void Clear();

  qint64 Capacity() const { return FCapacity; }
  void SetCapacity(qint64 newCapacity);

  void LoadFromStream(TStream *stream);
  void LoadFromFile(const QString &fileName);

private:
  qint64 FCapacity = 0;
};

// A memory stream that starts with the given bytes.
class TBytesStream : public TMemoryStream {
public:
  explicit TBytesStream(const QByteArray &bytes = QByteArray());
};

// A memory stream over a text, held as its UTF-8 bytes.
class TStringStream : public TMemoryStream {
public:
  explicit TStringStream(const QString &text = QString());
  explicit TStringStream(const QByteArray &bytes);

  // The content decoded as UTF-8.
  QString DataString() const;
  void WriteString(const QString &text);
};
