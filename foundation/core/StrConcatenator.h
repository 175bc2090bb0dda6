#pragma once

#include "foundation/storage/Charsets.h"
#include "platform/rtl/Streams.h"

#include <QRecursiveMutex>
#include <QString>

// The case-insensitive keyword hash of the scanners: the sum over all
// characters of (low byte, a-z folded to A-Z) * 13 + 1, wrapping at 32 bits.
quint32 HashStringCI(QStringView S);

// A growable UTF-16 buffer for building statements character by character,
// with cheap access to its ends and a cached hash of its left part.
class TStrConcatenator {
public:
  TStrConcatenator();
  // The capacity is rounded up to a power of two.
  explicit TStrConcatenator(int Capacity);
  ~TStrConcatenator();
  TStrConcatenator(const TStrConcatenator &) = delete;
  TStrConcatenator &operator=(const TStrConcatenator &) = delete;

  void Clear();
  void Add(QChar C);
  void Add(const QString &Str);
  void Add(const QChar *Buffer, int BufLen);

  int Length() const { return FLength; }
  // Characters beyond the old length are not initialised.
  void SetLength(int Value);
  int Capacity() const { return FCapacity; }
  const QChar *Data() const { return FBuffer; }

  QString GetString() const;
  QChar GetFirstChar() const;
  QChar GetLastChar() const;
  // Count characters from the 1-based Index, clipped to the end.
  QString Copy(int Index, int Count) const;
  QString GetLeftStr(int Count, bool SkipLeftSpaces) const;
  QString GetRightStr(int Count, bool SkipRightSpaces) const;
  quint32 GetLeftStrHash(int Count, bool SkipLeftSpaces);
  int GetCharsetLength(TCharsetType ACharset) const;

private:
  void SetCapacity(int NewCapacity);
  static int RoundCapacity(int Value);

  QChar *FBuffer = nullptr;
  int FLength = 0;
  int FCapacity = 0;
  quint32 FCashedLeftStrHash = 0;
  int FCashedLeftStrHashCount = -1;
  bool FCashedLeftStrHashSkipSpaces = false;
};

// A read-only stream over a memory block that belongs to somebody else,
// whose reads can be made atomic with the owner's changes through the
// owner's (re-entrant) lock.
class TBufferStream : public TCustomMemoryStream {
public:
  explicit TBufferStream(QRecursiveMutex *ACS = nullptr);

  void InitBuffer(const void *ABuffer, qint64 ASize);
  void EnterCS();
  void LeaveCS();
  QRecursiveMutex *CS() const { return FCS; }

  qint64 Read(void *Buffer, qint64 Count) override;
  qint64 ReadSafe(void *Buffer, qint64 Pos, qint64 Count);
  // Stores nothing.
  qint64 Write(const void *Buffer, qint64 Count) override;
  qint64 WriteSafe(const void *Buffer, qint64 Pos, qint64 Count);

private:
  QRecursiveMutex *FCS;
};
