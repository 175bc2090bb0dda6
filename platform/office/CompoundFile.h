#pragma once

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// Compound files (the structured storage of the older binary office formats:
// a small file system of 512-byte sectors with a FAT, a directory and a mini
// stream for streams under 4096 bytes). The spreadsheet exporter writes its
// "Workbook" stream through TCompoundFileWriter; the importers read streams
// back through TCompoundFileReader.

// A broken or hostile compound file, or a failed write.
class ECompoundFileError : public Exception {
public:
  using Exception::Exception;
};

// Writes a new compound file (an existing file of that name is replaced)
// whose root storage holds streams, created one after another. The stream
// being written may be sought in and overwritten (a writer patches offsets
// it learns later); its data goes to the file as it comes, so a stream may
// be far larger than the memory. Nothing is complete until Close().
class TCompoundFileWriter {
public:
  explicit TCompoundFileWriter(const QString &fileName);
  // Closes the file when Close() was not called; errors are then lost, so
  // callers that care call Close() themselves.
  ~TCompoundFileWriter();

  // Ends the stream written so far and starts a new one in the root storage.
  // The stream belongs to the writer and stays valid until the next
  // CreateStream or Close. Names are 1 to 31 UTF-16 code units without
  // '/', '\\', ':' or '!', unique regardless of case.
  TStream *CreateStream(const QString &name);

  // Writes the FAT, the directory and the header, and closes the file.
  void Close();

  const QString &FileName() const { return FFileName; }

private:
  class TEntryStream;
  struct TEntry;
  friend class TEntryStream;

  void EndStream();
  void WriteSectors(const QByteArray &bytes);

  QString FFileName;
  std::unique_ptr<TFileStream> FFile;
  std::vector<TEntry> FEntries;
  std::unique_ptr<TEntryStream> FCurrent;
  quint32 FNextSector = 0; // sectors written after the header
  bool FClosed = false;
};

// Reads the directory of a compound file and gives its streams by path
// ("Workbook", "Storage/Stream"). Every sector number, chain and size is
// checked against the file: a loop, a sector past the end, a chain shorter
// than its stream or a directory that refers to itself gives
// ECompoundFileError, and nothing is read outside the file.
class TCompoundFileReader {
public:
  explicit TCompoundFileReader(const QString &fileName);
  // Reads from a stream that it does not own.
  explicit TCompoundFileReader(TStream *in);
  ~TCompoundFileReader();

  // The paths of all streams, storages first-level order as in the directory.
  QStringList StreamNames() const;
  // Names compare regardless of case, as in the format.
  bool Contains(const QString &path) const { return FindStream(path) >= 0; }
  qint64 StreamSize(const QString &path) const;
  // Raises ECompoundFileError when there is no such stream.
  QByteArray ReadStream(const QString &path);

private:
  struct TDirEntry {
    QString Name;
    quint8 Type = 0;
    quint32 Left = 0, Right = 0, Child = 0;
    quint32 Start = 0;
    quint64 Size = 0;
    QString Path;
  };

  void ReadHeader();
  void ReadDirectory();
  void CollectPaths();
  QByteArray ReadChain(const std::vector<quint32> &fat, quint32 start, quint64 size, quint32 unit,
                       bool mini);
  QByteArray ReadSector(quint32 sector);
  int FindStream(const QString &path) const;

  std::unique_ptr<TStream> FOwned;
  TStream *FIn = nullptr;
  qint64 FFileSize = 0;
  quint32 FSectorSize = 512;
  quint32 FSectorCount = 0;
  quint32 FMiniCutoff = 4096;
  quint32 FFirstDirSector = 0;
  quint32 FFirstMiniFatSector = 0;
  quint32 FMiniFatSectors = 0;
  std::vector<quint32> FFat;
  std::vector<quint32> FMiniFat;
  std::vector<TDirEntry> FDir;
  QByteArray FMiniStream;
  bool FMiniStreamRead = false;
};
