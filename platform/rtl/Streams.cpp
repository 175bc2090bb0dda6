/*
 * Implements byte streams over a file descriptor, a named file and a block of memory. A stream
 * supplies Read, Write and Seek, and the base class builds the rest on them: Size and Position
 * from Seek, ReadBuffer and WriteBuffer by repeating short transfers until the count is met.
 * Copying, loading and saving go through those two, so a shortfall there surfaces as an exception
 * and not as a short count. A failed system write is answered as 0 bytes, which WriteBuffer turns
 * into EWriteError.
 */
#include "platform/rtl/Streams.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString SysErrorText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void RaiseInvalidPosition() {
  throw EStreamError(QStringLiteral("Invalid stream position"));
}

} // namespace

TStream::~TStream() = default;

// Finds the size by moving to the end and back, so the stream must be able to seek; the position
// is the same afterwards.
qint64 TStream::Size() {
  const qint64 pos = Seek(0, soCurrent);
  const qint64 result = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return result;
}

void TStream::SetSize(qint64) {
  throw EStreamError(QStringLiteral("Stream size cannot be changed"));
}

void TStream::ReadBuffer(void *buffer, qint64 count) {
  char *p = static_cast<char *>(buffer);
  while (count > 0) {
    const qint64 n = Read(p, count);
    if (n <= 0)
      throw EReadError(QStringLiteral("Stream read error"));
    p += n;
    count -= n;
  }
}

void TStream::WriteBuffer(const void *buffer, qint64 count) {
  const char *p = static_cast<const char *>(buffer);
  while (count > 0) {
    const qint64 n = Write(p, count);
    if (n <= 0)
      throw EWriteError(QStringLiteral("Stream write error"));
    p += n;
    count -= n;
  }
}

QByteArray TStream::ReadBytes(qint64 count) {
  QByteArray result;
  if (count <= 0)
    return result;
  result.resize(count);
  qint64 done = 0;
  while (done < count) {
    const qint64 n = Read(result.data() + done, count - done);
    if (n <= 0)
      break;
    done += n;
  }
  // The buffer was sized for the full count, so after an early end the unread tail has to be cut
  // off.
  result.truncate(done);
  return result;
}

QByteArray TStream::ReadAll() {
  const qint64 rest = Size() - Position();
  QByteArray result = ReadBytes(rest > 0 ? rest : 0);
  // A source that grew or reports no size: read on until it ends.
  char chunk[65536];
  for (;;) {
    const qint64 n = Read(chunk, sizeof chunk);
    if (n <= 0)
      break;
    result.append(chunk, n);
  }
  return result;
}

qint64 TStream::CopyFrom(TStream *source, qint64 count) {
  if (count == 0) {
    source->SetPosition(0);
    count = source->Size();
  }
  // Copies in blocks of at most 61440 bytes: 100000 go as 61440 and 38560. A source that ends
  // early raises EReadError from ReadBuffer, with the earlier blocks already written, so a count
  // that is returned is the full one.
  constexpr qint64 MaxBufSize = 0xF000;
  QByteArray buffer(qMin(count, MaxBufSize), Qt::Uninitialized);
  const qint64 result = count;
  while (count > 0) {
    const qint64 n = qMin(count, MaxBufSize);
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.constData(), n);
    count -= n;
  }
  return result;
}

// THandleStream

THandleStream::THandleStream(int handle) : FHandle(handle) {}

THandleStream::~THandleStream() = default;

qint64 THandleStream::Read(void *buffer, qint64 count) {
  if (count <= 0)
    return 0;
  for (;;) {
    const ssize_t n = ::read(FHandle, buffer, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR)
      continue;
    // A stream opened for writing only has nothing to read.
    if (n < 0 && errno == EBADF)
      return 0;
    // Any other failed read is no end of the file: taken for one, a file
    // that could not be read whole passed for all there was.
    if (n < 0)
      throw EReadError(ReadErrorText(SysErrorText(errno)));
    return n;
  }
}

QString THandleStream::ReadErrorText(const QString &reason) const {
  return QStringLiteral("Stream read error. %1").arg(reason);
}

qint64 THandleStream::Write(const void *buffer, qint64 count) {
  if (count <= 0)
    return 0;
  for (;;) {
    const ssize_t n = ::write(FHandle, buffer, static_cast<size_t>(count));
    if (n < 0 && errno == EINTR)
      continue;
    return n < 0 ? 0 : n;
  }
}

qint64 THandleStream::Seek(qint64 offset, TSeekOrigin origin) {
  // Indexed by TSeekOrigin, so the order must follow its values 0, 1 and 2.
  static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  const off_t result = ::lseek(FHandle, offset, whence[origin]);
  if (result < 0)
    RaiseInvalidPosition();
  return result;
}

qint64 THandleStream::Size() {
  struct stat st;
  // A regular file tells its size without the descriptor's position being moved; anything else
  // needs the seeking form.
  if (::fstat(FHandle, &st) == 0 && S_ISREG(st.st_mode))
    return st.st_size;
  return TStream::Size();
}

void THandleStream::SetSize(qint64 newSize) {
  const qint64 pos = Position();
  if (::ftruncate(FHandle, newSize) != 0)
    throw EWriteError(QStringLiteral("Stream write error. %1").arg(SysErrorText(errno)));
  // ftruncate leaves the position where it was, so one past the new end is moved back by hand.
  if (pos > newSize)
    Seek(newSize, soBeginning);
}

void THandleStream::FlushToDisk() {
  // EINVAL and EROFS mean that the descriptor, a pipe for one, does not support syncing; they do
  // not count as a failure.
  if (::fsync(FHandle) != 0 && errno != EINVAL && errno != EROFS)
    throw EWriteError(QStringLiteral("Stream write error. %1").arg(SysErrorText(errno)));
}

// TFileStream

TFileStream::TFileStream(const QString &fileName, quint16 mode, int rights)
    : THandleStream(-1), FFileName(fileName) {
  const QByteArray path = fileName.toLocal8Bit();
  if ((mode & fmCreate) == fmCreate) {
    // The rights apply only to a newly made file and are narrowed by the process's umask.
    FHandle = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, rights);
    if (FHandle < 0)
      throw EFCreateError(
          QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, SysErrorText(errno)));
    return;
  }
  int flags = O_CLOEXEC;
  switch (mode & 0x0003) {
  case fmOpenWrite:
    flags |= O_WRONLY;
    break;
  case fmOpenReadWrite:
    flags |= O_RDWR;
    break;
  default:
    flags |= O_RDONLY;
    break;
  }
  FHandle = ::open(path.constData(), flags);
  if (FHandle >= 0) {
    struct stat st;
    // Opening a directory for reading succeeds, so it is refused by hand. The destructor does not
    // run when a constructor throws, hence the close here; errno is set after it, since close may
    // change errno.
    if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(FHandle);
      FHandle = -1;
      errno = EISDIR;
    }
  }
  if (FHandle < 0)
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, SysErrorText(errno)));
}

QString TFileStream::ReadErrorText(const QString &reason) const {
  // Both texts go in with one arg call; with chained calls a "%2" inside the file name would be
  // taken for a placeholder.
  return QStringLiteral("Cannot read file \"%1\". %2").arg(FFileName, reason);
}

TFileStream::~TFileStream() {
  if (FHandle >= 0)
    ::close(FHandle);
}

// TCustomMemoryStream

qint64 TCustomMemoryStream::Read(void *buffer, qint64 count) {
  if (count <= 0 || FPosition >= FSize)
    return 0;
  const qint64 n = qMin(count, FSize - FPosition);
  std::memcpy(buffer, FMemory + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

// The content is read-only at this level: the 0 makes WriteBuffer raise EWriteError. TMemoryStream
// overrides this.
qint64 TCustomMemoryStream::Write(const void *, qint64) {
  return 0;
}

qint64 TCustomMemoryStream::Seek(qint64 offset, TSeekOrigin origin) {
  qint64 base = 0;
  if (origin == soCurrent)
    base = FPosition;
  else if (origin == soEnd)
    base = FSize;
  const qint64 result = base + offset;
  // Checked before FPosition changes, so a failed seek leaves the position as it was. A position
  // past the end is allowed; Read answers 0 there.
  if (result < 0)
    RaiseInvalidPosition();
  FPosition = result;
  return result;
}

QByteArray TCustomMemoryStream::Bytes() const {
  return QByteArray(FMemory, static_cast<qsizetype>(FSize));
}

// Writes the whole content whatever FPosition is, and leaves FPosition alone.
void TCustomMemoryStream::SaveToStream(TStream *stream) const {
  if (FSize > 0)
    stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const QString &fileName) const {
  TFileStream file(fileName, fmCreate);
  SaveToStream(&file);
}

void TCustomMemoryStream::SetPointer(void *memory, qint64 size) {
  FMemory = static_cast<char *>(memory);
  FSize = size;
}

// TMemoryStream

TMemoryStream::~TMemoryStream() {
  std::free(FMemory);
}

void TMemoryStream::SetCapacity(qint64 newCapacity) {
  if (newCapacity == FCapacity)
    return;
  if (newCapacity <= 0) {
    std::free(FMemory);
    FMemory = nullptr;
    FCapacity = 0;
    return;
  }
  // The result goes to a separate pointer: on failure realloc keeps the old block, and overwriting
  // FMemory would lose it.
  void *p = std::realloc(FMemory, static_cast<size_t>(newCapacity));
  if (!p)
    throw EWriteError(QStringLiteral("Out of memory while expanding memory stream"));
  FMemory = static_cast<char *>(p);
  FCapacity = newCapacity;
}

void TMemoryStream::SetSize(qint64 newSize) {
  if (newSize < 0)
    newSize = 0;
  // Growing takes at least a quarter more: capacity 1000 and size 1100 give 1250. Size 0 frees the
  // block, while any other reduction keeps it.
  if (newSize > FCapacity || newSize == 0)
    SetCapacity(newSize > FCapacity ? qMax(newSize, FCapacity + FCapacity / 4) : 0);
  if (newSize > FSize)
    std::memset(FMemory + FSize, 0, static_cast<size_t>(newSize - FSize));
  FSize = newSize;
  if (FPosition > newSize)
    FPosition = newSize;
}

qint64 TMemoryStream::Write(const void *buffer, qint64 count) {
  if (count <= 0)
    return 0;
  const qint64 end = FPosition + count;
  if (end > FSize) {
    // Capacity grows by half, with 256 as the least, so that many small writes cost few
    // reallocations: one byte past 256 gives 384.
    if (end > FCapacity)
      SetCapacity(qMax<qint64>(end, qMax<qint64>(FCapacity + FCapacity / 2, 256)));
    if (FPosition > FSize) // a gap after a seek past the end reads as zeros
      std::memset(FMemory + FSize, 0, static_cast<size_t>(FPosition - FSize));
    FSize = end;
  }
  std::memcpy(FMemory + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

// Takes the whole source from its start, whatever its position, in place of the old content.
void TMemoryStream::LoadFromStream(TStream *stream) {
  stream->SetPosition(0);
  const qint64 count = stream->Size();
  SetSize(count);
  if (count > 0)
    stream->ReadBuffer(FMemory, count);
  FPosition = 0;
}

void TMemoryStream::LoadFromFile(const QString &fileName) {
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&file);
}

// TBytesStream, TStringStream

TBytesStream::TBytesStream(const QByteArray &bytes) {
  if (!bytes.isEmpty())
    WriteBuffer(bytes.constData(), bytes.size());
  // WriteBuffer leaves the position behind the bytes, while a reader expects to start at the first
  // one.
  FPosition = 0;
}

TStringStream::TStringStream(const QString &text) : TStringStream(text.toUtf8()) {}

TStringStream::TStringStream(const QByteArray &bytes) {
  if (!bytes.isEmpty())
    WriteBuffer(bytes.constData(), bytes.size());
  FPosition = 0;
}

QString TStringStream::DataString() const {
  return QString::fromUtf8(Bytes());
}

// Writes at the current position, which is 0 after construction, so the text goes over the initial
// one unless the position is moved to the end first.
void TStringStream::WriteString(const QString &text) {
  WriteBuffer(text.toUtf8());
}
