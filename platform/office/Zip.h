#pragma once

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

// ZIP archives over zlib: the package formats (office documents) write their
// parts through TZipWriter and the office import reads them back through
// TZipReader. Entry names use "/" and are relative; the writer turns to
// ZIP64 by itself where a size, an offset or the entry count needs it.

// A broken, hostile or oversized archive, or an entry that fails its check.
class EZipError : public Exception {
public:
  using Exception::Exception;
};

enum TZipMethod : quint16 { zmStored = 0, zmDeflate = 8 };

struct TZipEntry {
  QString Name;
  TZipMethod Method = zmDeflate;
  quint32 Crc32 = 0;
  qint64 CompressedSize = 0;
  qint64 UncompressedSize = 0;
  qint64 LocalHeaderOffset = 0;
  QDateTime Modified;
};

// Writes an archive into a seekable stream, entry after entry. The data of
// an entry is streamed (deflated in blocks), and its local header is
// completed in place once its size and CRC are known.
class TZipWriter {
public:
  // The stream is not owned; writing starts at its current position.
  explicit TZipWriter(TStream *out);
  ~TZipWriter();

  // Deflate level (1..9; default 6).
  void SetLevel(int level) { FLevel = level; }
  // Writes ZIP64 records for every entry and the directory even when the
  // sizes would fit (readers must cope with both).
  void SetForceZip64(bool value) { FForceZip64 = value; }

  // Starts an entry. expectedSize (-1 when unknown) decides whether the
  // local header makes room for 64-bit sizes.
  void BeginEntry(const QString &name, TZipMethod method = zmDeflate, qint64 expectedSize = -1,
                  const QDateTime &modified = QDateTime());
  void WriteEntryData(const void *data, qint64 count);
  void WriteEntryData(const QByteArray &data) { WriteEntryData(data.constData(), data.size()); }
  void EndEntry();

  void AddBytes(const QString &name, const QByteArray &data, TZipMethod method = zmDeflate);
  // Streams a file into the archive under `name`.
  void AddFile(const QString &name, const QString &path, TZipMethod method = zmDeflate);

  // Writes the central directory; no entry may follow.
  void Finish();

  const std::vector<TZipEntry> &Entries() const { return FEntries; }

private:
  struct TDeflater;
  void FlushDeflate(bool finish);
  void PatchLocalHeader();

  TStream *FOut;
  int FLevel = 6;
  bool FForceZip64 = false;
  bool FFinished = false;
  bool FInEntry = false;
  bool FLocalZip64 = false;
  std::vector<TZipEntry> FEntries;
  std::unique_ptr<TDeflater> FDeflater;
  QByteArray FOutBuffer;
};

// Reads the directory of an archive and gives the entries' bytes by name.
// Names with a ".." part, absolute names and drive names are refused when the
// archive is opened; every entry read is checked against its CRC and size;
// the uncompressed total and the compression ratio are capped, so that a
// crafted archive cannot fill the memory.
class TZipReader {
public:
  // Caps on what reading may produce: the sum of the declared uncompressed
  // sizes (checked when the archive is opened) and the ratio of an entry's
  // uncompressed to compressed size (for entries above 1 MiB).
  static constexpr qint64 kDefaultMaxTotalSize = qint64(1) << 31;
  static constexpr int kDefaultMaxRatio = 1000;

  // Reads the archive from a stream that it does not own.
  explicit TZipReader(TStream *in, qint64 maxTotalSize = kDefaultMaxTotalSize);
  // Opens and reads the named file.
  explicit TZipReader(const QString &fileName, qint64 maxTotalSize = kDefaultMaxTotalSize);
  ~TZipReader();

  int Count() const { return static_cast<int>(FEntries.size()); }
  const TZipEntry &Entry(int index) const { return FEntries.at(index); }
  // The entry of that exact name; -1 when there is none.
  int IndexOf(const QString &name) const;
  bool Contains(const QString &name) const { return IndexOf(name) >= 0; }

  QByteArray Read(int index);
  // Raises EZipError when there is no such entry.
  QByteArray Read(const QString &name);

  void SetMaxRatio(int value) { FMaxRatio = value; }

private:
  friend class TZipEntryReader;
  void ReadDirectory();
  void CheckName(const QString &name) const;

  std::unique_ptr<TStream> FOwned;
  TStream *FIn;
  qint64 FMaxTotalSize;
  int FMaxRatio = kDefaultMaxRatio;
  std::vector<TZipEntry> FEntries;
};

// One entry's bytes a block at a time, for entries too large to hold whole:
// the checks of TZipReader::Read (method, compression ratio, where the data
// lie, the declared size and the CRC) are made as the bytes come, the last
// two at the end, so a damaged entry raises EZipError before the reading
// ends. The reader reads the archive's stream, which must outlive it; only
// one entry reader reads an archive at a time.
class TZipEntryReader {
public:
  TZipEntryReader(TZipReader &zip, int index);
  ~TZipEntryReader();
  TZipEntryReader(const TZipEntryReader &) = delete;
  TZipEntryReader &operator=(const TZipEntryReader &) = delete;
  // Up to `count` bytes of the entry; 0 at its end.
  qint64 Read(char *buffer, qint64 count);

private:
  struct TInflate;
  [[noreturn]] void Broken(const char *why) const;
  qint64 Take(char *buffer, qint64 count);
  TStream *FIn;
  TZipEntry FEntry;
  qint64 FNext = 0; // where the packed bytes not read yet start
  qint64 FLeft = 0; // how many packed bytes are not read yet
  qint64 FProduced = 0;
  quint32 FCrc = 0;
  bool FEnded = false;
  QByteArray FPacked;
  std::unique_ptr<TInflate> FInflate;
};

// The CRC-32 of ZIP (and PNG), continued from `crc`.
quint32 ZipCrc32(const void *data, qint64 count, quint32 crc = 0);
