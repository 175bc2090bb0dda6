#include "foundation/core/StrConcatenator.h"

#include <climits>
#include <cstdlib>
#include <cstring>

quint32 HashStringCI(QStringView S) {
  quint32 result = 0;
  for (QChar c : S) {
    quint32 b = c.unicode() & 0xFF;
    if (b >= 'a' && b <= 'z')
      b -= 'a' - 'A';
    result += b * 13 + 1;
  }
  return result;
}

// TStrConcatenator

TStrConcatenator::TStrConcatenator() : TStrConcatenator(256) {}

TStrConcatenator::TStrConcatenator(int Capacity) {
  SetCapacity(RoundCapacity(Capacity));
}

TStrConcatenator::~TStrConcatenator() {
  std::free(FBuffer);
}

int TStrConcatenator::RoundCapacity(int Value) {
  if (Value < 1)
    return 1;
  if ((Value & (Value - 1)) == 0)
    return Value;
  int result = 1;
  while (result < Value)
    result <<= 1;
  return result;
}

void TStrConcatenator::SetCapacity(int NewCapacity) {
  if (NewCapacity < FLength)
    throw ERangeError(QStringLiteral("List capacity out of bounds (%1)").arg(NewCapacity));
  void *p = std::realloc(FBuffer, size_t(qMax(NewCapacity, 1)) * sizeof(QChar));
  if (!p)
    throw EOutOfMemory(QStringLiteral("Out of memory"));
  FBuffer = static_cast<QChar *>(p);
  FCapacity = NewCapacity;
}

void TStrConcatenator::Clear() {
  FLength = 0;
  SetCapacity(256);
  FCashedLeftStrHashCount = -1;
  FCashedLeftStrHash = 0;
}

void TStrConcatenator::SetLength(int Value) {
  if (Value < 0)
    throw ERangeError(QStringLiteral("Parameter %1 cannot be a negative value").arg("Value"));
  const int oldLength = FLength;
  if (Value > FCapacity) {
    int newCapacity = qint64(FCapacity) * 2 > INT_MAX ? INT_MAX : FCapacity * 2;
    if (newCapacity < Value)
      newCapacity = RoundCapacity(Value);
    try {
      FLength = Value;
      SetCapacity(newCapacity);
    } catch (const EOutOfMemory &) {
      FLength = oldLength;
      throw;
    }
  }
  FLength = Value;
}

void TStrConcatenator::Add(QChar C) {
  const int at = FLength;
  SetLength(FLength + 1);
  FBuffer[at] = C;
}

void TStrConcatenator::Add(const QString &Str) {
  Add(Str.constData(), int(Str.size()));
}

void TStrConcatenator::Add(const QChar *Buffer, int BufLen) {
  if (BufLen <= 0)
    return;
  const int at = FLength;
  SetLength(FLength + BufLen);
  std::memcpy(FBuffer + at, Buffer, size_t(BufLen) * sizeof(QChar));
}

QString TStrConcatenator::GetString() const {
  return QString(FBuffer, FLength);
}

QChar TStrConcatenator::GetFirstChar() const {
  return FLength > 0 ? FBuffer[0] : QChar(0);
}

QChar TStrConcatenator::GetLastChar() const {
  return FLength > 0 ? FBuffer[FLength - 1] : QChar(0);
}

QString TStrConcatenator::Copy(int Index, int Count) const {
  if (FLength == 0 || Index > FLength || Count <= 0 || Index < 1)
    return QString();
  const int n = qMin(Count, FLength - Index + 1);
  return QString(FBuffer + Index - 1, n);
}

QString TStrConcatenator::GetLeftStr(int Count, bool SkipLeftSpaces) const {
  if (Count <= 0)
    return QString();
  int start = 0;
  if (SkipLeftSpaces)
    while (start < FLength && FBuffer[start] == QLatin1Char(' '))
      ++start;
  return QString(FBuffer + start, qMin(Count, FLength - start));
}

QString TStrConcatenator::GetRightStr(int Count, bool SkipRightSpaces) const {
  if (Count <= 0)
    return QString();
  int end = FLength;
  if (SkipRightSpaces)
    while (end > 0 && FBuffer[end - 1].unicode() <= 32)
      --end;
  const int n = qMin(Count, end);
  return QString(FBuffer + end - n, n);
}

quint32 TStrConcatenator::GetLeftStrHash(int Count, bool SkipLeftSpaces) {
  if (Count == FCashedLeftStrHashCount && SkipLeftSpaces == FCashedLeftStrHashSkipSpaces)
    return FCashedLeftStrHash;
  const QString left = GetLeftStr(Count, SkipLeftSpaces);
  const quint32 hash = HashStringCI(left);
  if (left.size() == Count) {
    FCashedLeftStrHash = hash;
    FCashedLeftStrHashCount = Count;
    FCashedLeftStrHashSkipSpaces = SkipLeftSpaces;
  } else {
    FCashedLeftStrHashCount = -1;
  }
  return hash;
}

int TStrConcatenator::GetCharsetLength(TCharsetType ACharset) const {
  return int(UnicodeToEncoding(GetString(), ACharset).size());
}

// TBufferStream

TBufferStream::TBufferStream(QRecursiveMutex *ACS) : FCS(ACS) {}

void TBufferStream::InitBuffer(const void *ABuffer, qint64 ASize) {
  SetPointer(const_cast<void *>(ABuffer), ABuffer ? ASize : 0);
  FPosition = 0;
}

void TBufferStream::EnterCS() {
  if (FCS)
    FCS->lock();
}

void TBufferStream::LeaveCS() {
  if (FCS)
    FCS->unlock();
}

qint64 TBufferStream::Read(void *Buffer, qint64 Count) {
  EnterCS();
  struct Leave {
    TBufferStream *s;
    ~Leave() { s->LeaveCS(); }
  } leave{this};
  return TCustomMemoryStream::Read(Buffer, Count);
}

qint64 TBufferStream::ReadSafe(void *Buffer, qint64 Pos, qint64 Count) {
  EnterCS();
  struct Leave {
    TBufferStream *s;
    ~Leave() { s->LeaveCS(); }
  } leave{this};
  SetPosition(Pos);
  return Read(Buffer, Count);
}

qint64 TBufferStream::Write(const void *, qint64) {
  return 0;
}

qint64 TBufferStream::WriteSafe(const void *Buffer, qint64 Pos, qint64 Count) {
  EnterCS();
  struct Leave {
    TBufferStream *s;
    ~Leave() { s->LeaveCS(); }
  } leave{this};
  SetPosition(Pos);
  return Write(Buffer, Count);
}
