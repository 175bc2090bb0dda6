#pragma once

#include "foundation/storage/Charsets.h"
#include "platform/rtl/Streams.h"

#include <QString>

#include <functional>
#include <memory>

class TSafeThread;

enum TCompressionLevel : quint8 { clNone = 0, clFastest = 1, clDefault = 2, clMax = 3 };

// The zlib level of a compression level (Z_DEFAULT_COMPRESSION, -1, for the
// default).
int ZlibCompressionLevel(TCompressionLevel Level);

// The header of one part file: the level at offset 0, and the maximum part
// size. Older files keep only its low byte (offset 8, the rest zero); ours
// also keep bits 8..55 at offsets 1..6 with the marker 5A at offset 7, which
// older readers ignore, so that a missing last part can be noticed.
struct TCompressedFileHeader {
  quint8 Compression = 0;
  qint64 Size = 0;
  QString Name;
  QString TmpName;
  bool FullSize = false; // Size holds the whole maximum, not only its low byte
};

constexpr int CompressedHeaderSize = 9;

// The name of part Index (0 = the first part itself, then .ZSQ1, .ZSQ2, ...).
QString CompressedPartFileName(const QString &FirstPart, int Index);

class ECompressedFileError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

// The write-only stream a compressed script is saved through: converts the
// text to the script's character set when asked, compresses it with zlib
// and starts a new part file whenever the current one has reached the
// maximum size.
class TCompressedFileStream : public TStream {
public:
  TCompressedFileStream(TCompressionLevel ACompressionLevel, const QString &AFileName,
                        qint64 MaxCompressedFileSize);
  ~TCompressedFileStream() override;

  qint64 Read(void *Buffer, qint64 Count) override;
  qint64 Write(const void *Buffer, qint64 Count) override;
  // Only the current position (the uncompressed bytes of this part) can be asked.
  qint64 Seek(qint64 Offset, TSeekOrigin Origin) override;
  qint64 Size() override;

  TCompressionLevel CompressionLevel() const { return FCompressionLevel; }
  TFileStream *ZFile() const { return FFile.get(); }
  qint64 MaxCompressedFileSize() const { return FMaxCompressedFileSize; }
  int PartNo() const { return FPartNo; }
  TCharsetType FileCharsetType() const { return FFileCharsetType; }
  void SetFileCharsetType(TCharsetType Value) { FFileCharsetType = Value; }
  const QString &FileName() const { return FFileName; }
  bool UseCharsetConversion() const { return FUseCharsetConversion; }
  void SetUseCharsetConversion(bool Value) { FUseCharsetConversion = Value; }

  // Finishes the last part; the destructor does it too, without raising.
  void Finish();

private:
  struct ZState;
  void OpenPart(const QString &Name);
  void ClosePart();
  void Deflate(const char *Data, qint64 Count, bool Finish);

  std::unique_ptr<TFileStream> FFile;
  std::unique_ptr<ZState> FCompress;
  TCompressionLevel FCompressionLevel;
  TCharsetType FFileCharsetType = ctUtf8;
  QString FFileName;
  QString FFirstName;
  qint64 FMaxCompressedFileSize;
  int FPartNo = 1;
  bool FUseCharsetConversion = false;
  TCompressedFileHeader FHeader;
};

using TBlockDecompressedEvent =
    std::function<void(QObject *Sender, const QString &FileName, qint64 Position, qint64 Size)>;

// Reads all parts of a compressed script back into one plain temporary file.
class TDecompressor {
public:
  TDecompressor(const QString &FileName, TCompressedFileHeader &Header, const QString &TempFileName,
                TSafeThread *Thread);

  // The name of the temporary file with the whole script. A missing first
  // part raises the file error; a gap in the part numbers, a missing last
  // part (where the header tells) or a damaged part raise
  // ECompressedFileError, so that a truncated script never passes as whole.
  QString Run();

  TBlockDecompressedEvent OnBlockDecompressed;

private:
  bool Cancelled() const;
  void DecompressPart(const QString &PartName, TStream *Output, bool &WasFull);

  QString FFileName;
  TCompressedFileHeader &FHeader;
  qint64 FInputSize = 0;
  QString FTempFileName;
  TSafeThread *FThread;
};
