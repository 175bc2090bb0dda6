/*
 * Writes a text stream as a chain of zlib-compressed part files and joins such a chain back into
 * one plain temporary file. On the way out, each write is optionally converted to another
 * character set, deflated into the current part, and followed by a check of the file size that may
 * close that part and open the next. Each part carries its own uncompressed header and an
 * independent zlib stream. On the way back, the parts are read by ascending number and inflated
 * into a single output until the next name does not exist. Header and part naming are shared by
 * both directions, so they must change together.
 */
#include "foundation/core/CompressedFileStream.h"

#include "foundation/core/SafeThread.h"
#include "foundation/localization/VantixCommonFunx.h"

#include <QDir>
#include <QFileInfo>

#include <zlib.h>

namespace {

constexpr quint8 kFullSizeMarker = 0x5A;

// With a maximum of 1000000 (hex 0F4240), byte 8 gets 40, byte 1 gets 42, byte 2 gets 0F and bytes
// 3 to 6 stay zero.
QByteArray HeaderBytes(quint8 level, qint64 maxSize) {
  QByteArray h(CompressedHeaderSize, '\0');
  h[0] = char(level);
  h[8] = char(maxSize & 0xFF);
  // One low byte plus six more hold 56 bits. A negative or larger maximum gets no marker, so the
  // reader does not take the size as complete.
  if (maxSize >= 0 && maxSize < (qint64(1) << 56)) {
    for (int i = 0; i < 6; ++i)
      h[1 + i] = char((maxSize >> (8 * (i + 1))) & 0xFF);
    h[7] = char(kFullSizeMarker);
  }
  return h;
}

// Without the marker the bytes at offsets 1 to 6 are ignored and Size holds 0 to 255 only.
void ReadHeader(TStream *part, TCompressedFileHeader &header) {
  quint8 h[CompressedHeaderSize];
  part->ReadBuffer(h, CompressedHeaderSize);
  header.Compression = h[0];
  header.Size = h[8];
  header.FullSize = h[7] == kFullSizeMarker;
  if (header.FullSize)
    for (int i = 0; i < 6; ++i)
      header.Size |= qint64(h[1 + i]) << (8 * (i + 1));
}

} // namespace

int ZlibCompressionLevel(TCompressionLevel Level) {
  switch (Level) {
  case clNone:
    return Z_NO_COMPRESSION;
  case clFastest:
    return Z_BEST_SPEED;
  case clMax:
    return Z_BEST_COMPRESSION;
  default:
    return Z_DEFAULT_COMPRESSION;
  }
}

// Only the last suffix is replaced: "a.b.sql" with index 2 gives "a.b.ZSQ2". A name that ends in a
// bare dot loses just the dot, so "script." gives "script.ZSQ1".
QString CompressedPartFileName(const QString &FirstPart, int Index) {
  if (Index == 0)
    return FirstPart;
  const QFileInfo info(FirstPart);
  QString base = FirstPart;
  const QString suffix = info.suffix();
  if (!suffix.isEmpty() || FirstPart.endsWith(QLatin1Char('.')))
    base.chop(suffix.size() + 1);
  return base + QStringLiteral(".ZSQ") + QString::number(Index);
}

// TCompressedFileStream

struct TCompressedFileStream::ZState {
  z_stream z{};
  // Set only after deflateInit has succeeded, so that the destructor never ends a stream that was
  // not initialised.
  bool open = false;
  ~ZState() {
    if (open)
      deflateEnd(&z);
  }
};

TCompressedFileStream::TCompressedFileStream(TCompressionLevel ACompressionLevel,
                                             const QString &AFileName, qint64 MaxCompressedFileSize)
    : FCompressionLevel(ACompressionLevel), FFirstName(AFileName),
      FMaxCompressedFileSize(MaxCompressedFileSize) {
  FHeader.Compression = ACompressionLevel;
  FHeader.Size = MaxCompressedFileSize;
  FHeader.Name = AFileName;
  OpenPart(AFileName);
}

// An exception must not leave a destructor, so a failure to write the last bytes is lost here.
// Call Finish first when the caller has to know about it.
TCompressedFileStream::~TCompressedFileStream() {
  try {
    Finish();
  } catch (const Exception &) {
  }
}

void TCompressedFileStream::OpenPart(const QString &Name) {
  FFileName = Name;
  FFile = std::make_unique<TFileStream>(Name, fmCreate | fmShareExclusive);
  // The header goes straight to the file, ahead of the compressed data, because the reader needs
  // it before it starts inflating.
  FFile->WriteBuffer(HeaderBytes(FCompressionLevel, FMaxCompressedFileSize));
  FCompress = std::make_unique<ZState>();
  if (deflateInit(&FCompress->z, ZlibCompressionLevel(FCompressionLevel)) != Z_OK)
    throw ECompressedFileError(QStringLiteral("Compression error"));
  FCompress->open = true;
}

// Feeds one block to zlib and writes out whatever it yields. Without Finish, zlib may keep data
// back, so the file can grow later than the call that supplied the data.
void TCompressedFileStream::Deflate(const char *Data, qint64 Count, bool Finish) {
  z_stream &z = FCompress->z;
  char out[16384];
  z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(Data));
  z.avail_in = uInt(Count);
  int rc;
  // A completely filled output buffer means more may be waiting, so the loop goes on until some
  // room is left. When finishing, it also waits for Z_STREAM_END, which tells that the checksum at
  // the end has been produced.
  do {
    z.next_out = reinterpret_cast<Bytef *>(out);
    z.avail_out = sizeof out;
    rc = deflate(&z, Finish ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_ERROR)
      throw ECompressedFileError(QStringLiteral("Compression error"));
    const qint64 have = qint64(sizeof out) - z.avail_out;
    if (have > 0)
      FFile->WriteBuffer(out, have);
  } while (z.avail_out == 0 || (Finish && rc != Z_STREAM_END));
}

// The remaining output must be written while both the zlib state and the file exist, hence this
// order. A second call finds no file and returns, so the destructor may follow Finish.
void TCompressedFileStream::ClosePart() {
  if (!FFile)
    return;
  Deflate(nullptr, 0, true);
  FCompress.reset();
  FFile->FlushToDisk();
  FFile.reset();
}

void TCompressedFileStream::Finish() {
  ClosePart();
}

qint64 TCompressedFileStream::Read(void *, qint64) {
  throw EStreamError(QStringLiteral("Compressed file stream can not read any data!"));
}

qint64 TCompressedFileStream::Write(const void *Buffer, qint64 Count) {
  if (!FFile)
    throw EWriteError(QStringLiteral("Stream write error"));
  if (Count <= 0)
    return 0;
  QByteArray bytes;
  if (FUseCharsetConversion) {
    // Each call is converted on its own, so a buffer should not end in the middle of a character.
    // For targets other than UTF-8 the text is preceded by FF FE, the UTF-16 little-endian byte
    // order mark.
    TMemoryStream m;
    if (FFileCharsetType != ctUtf8)
      m.WriteBuffer("\xFF\xFE", 2);
    m.WriteBuffer(Buffer, Count);
    ConvertUnicodeStreamToEncoding(FFileCharsetType, &m);
    bytes = m.Bytes();
  } else {
    bytes = QByteArray(static_cast<const char *>(Buffer), Count);
  }
  for (qsizetype at = 0; at < bytes.size();) {
    // zlib counts input in an unsigned int, so large data is fed in pieces of at most 1 GiB; 2.5
    // GiB takes three calls.
    const qsizetype n = qMin<qsizetype>(bytes.size() - at, 1 << 30);
    Deflate(bytes.constData() + at, n, false);
    at += n;
  }
  // Checked after the whole write, so one write is never split between two parts and a part can
  // exceed the maximum. The next part is opened at once, even if no more data comes; it then holds
  // only a header and an empty zlib stream.
  if (FFile->Size() >= FMaxCompressedFileSize) {
    ClosePart();
    OpenPart(CompressedPartFileName(FFirstName, FPartNo));
    ++FPartNo;
  }
  // Counts the caller's bytes, not the converted or compressed ones.
  return Count;
}

qint64 TCompressedFileStream::Seek(qint64 Offset, TSeekOrigin Origin) {
  if (Offset == 0 && Origin != soBeginning)
    return Size();
  throw EStreamError(QStringLiteral("Compressed file stream can not seek"));
}

// Counts bytes after character conversion, starts again at 0 with each part, and is 0 once the
// stream is finished.
qint64 TCompressedFileStream::Size() {
  return FCompress ? qint64(FCompress->z.total_in) : 0;
}

// TDecompressor

TDecompressor::TDecompressor(const QString &FileName, TCompressedFileHeader &Header,
                             const QString &TempFileName, TSafeThread *Thread)
    : FFileName(FileName), FHeader(Header), FTempFileName(TempFileName), FThread(Thread) {}

bool TDecompressor::Cancelled() const {
  return FThread && FThread->Terminated();
}

// Appends the plain data of one part to Output. The caller's header is overwritten with each
// part's values, so after Run it describes the last part read. WasFull stays false on
// cancellation.
void TDecompressor::DecompressPart(const QString &PartName, TStream *Output, bool &WasFull) {
  TFileStream input(PartName, fmOpenRead | fmShareDenyWrite);
  FInputSize = input.Size();
  TCompressedFileHeader partHeader;
  ReadHeader(&input, partHeader);
  FHeader.Compression = partHeader.Compression;
  FHeader.Size = partHeader.Size;
  FHeader.FullSize = partHeader.FullSize;
  WasFull = false;
  if (FInputSize < CompressedHeaderSize + 1)
    return; // a header without data
  // Position -1 announces the start of a part; later calls give the position within it. The name
  // passed is that of the first part, whichever part is being read.
  if (OnBlockDecompressed)
    OnBlockDecompressed(nullptr, FFileName, -1, FInputSize);
  z_stream z{};
  if (inflateInit(&z) != Z_OK)
    throw ECompressedFileError(QStringLiteral("Decompression error"));
  // Frees the inflate state on every way out: normal end, cancellation or exception.
  struct End {
    z_stream *z;
    ~End() { inflateEnd(z); }
  } end{&z};
  char in[16384];
  char out[1024];
  // An empty part behind a full one still contains a zlib stream, so with a tiny maximum its file
  // size alone could make it look full. Counting the plain bytes prevents that.
  qint64 produced = 0;
  int rc = Z_OK;
  bool inputDone = false;
  while (rc != Z_STREAM_END) {
    if (Cancelled())
      return;
    if (z.avail_in == 0 && !inputDone) {
      const qint64 n = input.Read(in, sizeof in);
      if (n <= 0)
        inputDone = true;
      z.next_in = reinterpret_cast<Bytef *>(in);
      z.avail_in = uInt(qMax<qint64>(n, 0));
      if (OnBlockDecompressed)
        OnBlockDecompressed(nullptr, FFileName, input.Position(), FInputSize);
    }
    z.next_out = reinterpret_cast<Bytef *>(out);
    z.avail_out = sizeof out;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR)
      throw ECompressedFileError(
          QStringLiteral("The compressed script part \"%1\" is damaged").arg(PartName));
    const qint64 have = qint64(sizeof out) - z.avail_out;
    if (have > 0)
      Output->WriteBuffer(out, have);
    produced += have;
    // Z_BUF_ERROR by itself only means that no progress was possible; it is an error here only
    // when the file has no more input to give.
    if (rc == Z_BUF_ERROR && inputDone && z.avail_in == 0)
      throw ECompressedFileError(
          QStringLiteral("The compressed script part \"%1\" is cut off").arg(PartName));
  }
  // The writer starts a new part after a write that fills this one; the
  // last part is the one it never filled (or an empty one behind it).
  WasFull = partHeader.FullSize && FInputSize >= partHeader.Size && produced > 0;
}

QString TDecompressor::Run() {
  QString tempName = FTempFileName;
  if (tempName.isEmpty())
    tempName = GetTempFileNameWithExt(QStringLiteral("zsq"), QStringLiteral(".tmp"));
  if (tempName.isEmpty())
    throw EFCreateError(
        QStringLiteral("Cannot create a temporary file in \"%1\"").arg(QDir::tempPath()));
  FHeader.Name = FFileName;
  // Stored before any part is read, so the caller can find the temporary file even when an
  // exception ends the run; nothing here deletes it.
  FHeader.TmpName = tempName;
  FHeader.Size = 0;
  FHeader.Compression = 0;
  TFileStream output(tempName, fmCreate);
  int index = 0;
  for (;;) {
    const QString part = CompressedPartFileName(FFileName, index);
    bool wasFull = false;
    DecompressPart(part, &output, wasFull);
    // The name is still returned after a cancellation, but the file is then incomplete, so the
    // caller must check the thread.
    if (Cancelled())
      break;
    ++index;
    const QString next = CompressedPartFileName(FFileName, index);
    // If parts 0 to 2 exist and 3 does not, numbers 4 to 11 are probed before the script is
    // accepted as complete.
    if (!QFileInfo::exists(next)) {
      // A part that reached the maximum was followed by another one.
      if (wasFull)
        throw ECompressedFileError(
            QStringLiteral("The part \"%1\" of the compressed script is missing").arg(next));
      // No later part may exist behind a gap in the numbers.
      for (int k = index + 1; k <= index + 8; ++k)
        if (QFileInfo::exists(CompressedPartFileName(FFileName, k)))
          throw ECompressedFileError(
              QStringLiteral("The part \"%1\" of the compressed script is missing").arg(next));
      break;
    }
  }
  return tempName;
}
