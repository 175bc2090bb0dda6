/*
 * Writes and reads compound files, in which sector n starts (n + 1) sectors into the file because
 * the header takes the first one. The writer lets one stream at a time grow at the end of the
 * file, keeps small ones in memory, and on closing appends the mini stream, mini FAT, directory,
 * FAT and DIFAT, then fills in the header that points to them. The reader goes the other way: the
 * header leads to the FAT, the FAT to the directory, and the directory to paths that are resolved
 * when a stream is asked for. On both sides a stream's size, compared with the cut-off, decides
 * whether its start counts sectors or mini sectors.
 */
#include "platform/office/CompoundFile.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

constexpr quint32 kSectorSize = 512;
constexpr quint32 kMiniSectorSize = 64;
constexpr quint32 kMiniCutoff = 4096;
// FAT sector numbers that fit in the header: from offset 76, 109 entries of 4 bytes end exactly at
// byte 512.
constexpr quint32 kHeaderDifat = 109;
constexpr quint32 kDirEntrySize = 128;

// Regular sector numbers lie below this value; the markers that follow stand in FAT entries in
// place of a successor.
constexpr quint32 kMaxRegSect = 0xFFFFFFFA;
constexpr quint32 kDifSect = 0xFFFFFFFC;
constexpr quint32 kFatSect = 0xFFFFFFFD;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kFreeSect = 0xFFFFFFFF;
// Same value as kFreeSect, but used for the directory's sibling and child links, not for sectors.
constexpr quint32 kNoStream = 0xFFFFFFFF;

constexpr quint8 kTypeStorage = 1;
constexpr quint8 kTypeStream = 2;
constexpr quint8 kTypeRoot = 5;

const char kSignature[8] = {'\xD0', '\xCF', '\x11', '\xE0', '\xA1', '\xB1', '\x1A', '\xE1'};

// The Put and Get helpers use the format's little-endian order on any host and check no bounds, so
// the caller must have sized the buffer first.
void Put16(QByteArray &b, qsizetype at, quint16 v) {
  qToLittleEndian(v, b.data() + at);
}
void Put32(QByteArray &b, qsizetype at, quint32 v) {
  qToLittleEndian(v, b.data() + at);
}
void Put64(QByteArray &b, qsizetype at, quint64 v) {
  qToLittleEndian(v, b.data() + at);
}
quint16 Get16(const QByteArray &b, qsizetype at) {
  return qFromLittleEndian<quint16>(b.constData() + at);
}
quint32 Get32(const QByteArray &b, qsizetype at) {
  return qFromLittleEndian<quint32>(b.constData() + at);
}
quint64 Get64(const QByteArray &b, qsizetype at) {
  return qFromLittleEndian<quint64>(b.constData() + at);
}

// Rounds up: 513 bytes in units of 512 give 2, and 0 bytes give 0, so callers that need at least
// one sector apply their own minimum.
quint32 CeilDiv(quint64 a, quint64 b) {
  return static_cast<quint32>((a + b - 1) / b);
}

// Does not return, so the checks that call it need no exit path of their own.
[[noreturn]] void Broken(const QString &what) {
  throw ECompoundFileError(QStringLiteral("The compound file is damaged: %1.").arg(what));
}

// The directory's order: shorter names first, then by upper-case code units.
bool NameLess(const QString &a, const QString &b) {
  // Length decides before any letter does: "Zoo" sorts before "Book1".
  if (a.size() != b.size())
    return a.size() < b.size();
  return a.toUpper() < b.toUpper();
}

} // namespace

// ---------------------------------------------------------------- writer

struct TCompoundFileWriter::TEntry {
  QString Name;
  // A sector number once the data has moved to sectors, otherwise a mini sector number that
  // Close() assigns; an empty stream keeps kEndOfChain.
  quint32 Start = kEndOfChain;
  quint64 Size = 0;
  QByteArray Small; // a stream under the cut-off goes to the mini stream
  bool Mini = true;
};

// The stream being written. Under the cut-off it stays in memory; from the
// cut-off on it lies in consecutive sectors from Start, so a position maps
// straight to a file offset and earlier bytes can be overwritten in place.
class TCompoundFileWriter::TEntryStream : public TStream {
public:
  // Both pointers are borrowed. The entry lives inside the FEntries vector, so this object must be
  // gone before that vector grows.
  TEntryStream(TCompoundFileWriter *owner, TEntry *entry) : FOwner(owner), FEntry(entry) {}

  qint64 Read(void *, qint64) override {
    throw EStreamError(QStringLiteral("A compound file stream being written cannot be read"));
  }

  qint64 Write(const void *buffer, qint64 count) override {
    if (count <= 0)
      return 0;
    const qint64 end = FPosition + count;
    // The test uses the end of this write, before anything is stored: a stream ending at 4095
    // stays in memory, one reaching 4096 moves. The reader splits at the same size, so both sides
    // agree on where the data lies.
    if (FEntry->Mini && end >= kMiniCutoff)
      MoveToSectors();
    if (FEntry->Mini) {
      // A seek past the end leaves a gap that must read as zeros. With 20 bytes stored, position
      // 100 and 50 bytes to write, 80 zeros are added before the buffer grows to 150.
      if (FPosition > FEntry->Small.size())
        FEntry->Small.append(FPosition - FEntry->Small.size(), '\0');
      if (end > FEntry->Small.size())
        FEntry->Small.resize(end);
      std::memcpy(FEntry->Small.data() + FPosition, buffer, count);
      FPosition = end;
      // Overwriting earlier bytes must not shrink the stream, hence the maximum.
      FEntry->Size = std::max<quint64>(FEntry->Size, end);
      return count;
    }
    TFileStream *file = FOwner->FFile.get();
    // The file position is set for every write, since a seek in this stream changes only
    // FPosition.
    file->Seek(FileOffset(FPosition), soBeginning);
    // A gap left by a seek past the end reads as zeros (the file grows sparse).
    const qint64 written = file->Write(buffer, count);
    // A short write advances the position and size only by what reached the file.
    if (written > 0) {
      FPosition += written;
      FEntry->Size = std::max<quint64>(FEntry->Size, FPosition);
    }
    return written;
  }

  // Moving past the end is allowed and leaves Size() alone until something is written there.
  qint64 Seek(qint64 offset, TSeekOrigin origin) override {
    qint64 target = offset;
    if (origin == soCurrent)
      target += FPosition;
    else if (origin == soEnd)
      target += static_cast<qint64>(FEntry->Size);
    if (target < 0)
      throw EStreamError(QStringLiteral("Seek before the beginning of the stream"));
    FPosition = target;
    return FPosition;
  }

  qint64 Size() override { return static_cast<qint64>(FEntry->Size); }

  // Pads the last sector, so that the next stream starts on a sector.
  void Finish() {
    if (FEntry->Mini)
      return;
    // Must give the same sector count as Close() uses for this entry's chain, including the
    // minimum of one; otherwise the FAT would not match the layout.
    const quint32 sectors = std::max<quint32>(CeilDiv(FEntry->Size, kSectorSize), 1);
    TFileStream *file = FOwner->FFile.get();
    const qint64 end = FileOffset(qint64(sectors) * kSectorSize);
    if (file->Size() < end)
      file->SetSize(end);
    // FNextSector stands still while a stream grows and moves on only here, which is why two
    // streams cannot be open at once.
    FOwner->FNextSector = FEntry->Start + sectors;
  }

private:
  qint64 FileOffset(qint64 position) const {
    // The added 1 skips the header: position 10 of a stream that starts at sector 0 is file byte
    // 522.
    return qint64(FEntry->Start + 1) * kSectorSize + position;
  }

  // Runs at most once per stream, as nothing sets Mini back to true. The stream takes the first
  // unused sector, and the bytes held so far go there before the pending write continues.
  void MoveToSectors() {
    FEntry->Mini = false;
    FEntry->Start = FOwner->FNextSector;
    TFileStream *file = FOwner->FFile.get();
    file->Seek(FileOffset(0), soBeginning);
    file->WriteBuffer(FEntry->Small);
    FEntry->Small = QByteArray();
  }

  TCompoundFileWriter *FOwner;
  TEntry *FEntry;
  qint64 FPosition = 0;
};

TCompoundFileWriter::TCompoundFileWriter(const QString &fileName) : FFileName(fileName) {
  try {
    FFile = std::make_unique<TFileStream>(fileName, fmCreate);
  } catch (const Exception &e) {
    throw ECompoundFileError(e.Message());
  }
  // The header is written last; its sector is reserved now.
  FFile->SetSize(kSectorSize);
}

TCompoundFileWriter::~TCompoundFileWriter() {
  if (!FClosed) {
    try {
      Close();
    } catch (...) {
      // Close() explicitly to learn of a failure.
    }
  }
}

// A malformed name is refused while the current stream is still open; a duplicate is noticed only
// after that stream has ended.
TStream *TCompoundFileWriter::CreateStream(const QString &name) {
  if (FClosed)
    throw ECompoundFileError(QStringLiteral("The compound file %1 is closed").arg(FFileName));
  // The directory's name field has 64 bytes: 31 code units and the terminating zero fill it
  // exactly.
  if (name.isEmpty() || name.size() > 31 || name.contains(u'/') || name.contains(u'\\') ||
      name.contains(u':') || name.contains(u'!'))
    throw ECompoundFileError(QStringLiteral("Invalid stream name \"%1\"").arg(name));
  // Has to come before the push_back below, which may relocate the entry the current stream points
  // to, and before the new stream can claim FNextSector.
  EndStream();
  for (const TEntry &e : FEntries)
    if (e.Name.compare(name, Qt::CaseInsensitive) == 0)
      throw ECompoundFileError(QStringLiteral("Duplicate stream name \"%1\"").arg(name));
  FEntries.reserve(FEntries.size() + 1);
  FEntries.push_back(TEntry{name, kEndOfChain, 0, QByteArray(), true});
  FCurrent = std::make_unique<TEntryStream>(this, &FEntries.back());
  return FCurrent.get();
}

void TCompoundFileWriter::EndStream() {
  if (!FCurrent)
    return;
  // Finish() must run while the object still exists, because it pads the file and advances
  // FNextSector.
  FCurrent->Finish();
  FCurrent.reset();
}

// Appends a block at the next free sector, padded with zeros to whole sectors. Callers that need
// its start must save FNextSector before the call.
void TCompoundFileWriter::WriteSectors(const QByteArray &bytes) {
  const quint32 sectors = CeilDiv(bytes.size(), kSectorSize);
  QByteArray padded = bytes;
  padded.append(qsizetype(sectors) * kSectorSize - bytes.size(), '\0');
  FFile->Seek(qint64(FNextSector + 1) * kSectorSize, soBeginning);
  FFile->WriteBuffer(padded);
  FNextSector += sectors;
}

void TCompoundFileWriter::Close() {
  if (FClosed)
    return;
  EndStream();
  // Set before the tables are written, so that a failure further down is not followed by a second
  // attempt from the destructor.
  FClosed = true;

  // Each sector's successor; the streams so far are runs of consecutive sectors.
  std::vector<quint32> fat;
  // Links a run of neighbouring sectors: start 8 and count 3 give fat[8] = 9, fat[9] = 10 and
  // fat[10] = kEndOfChain.
  auto chainRun = [&fat](quint32 start, quint32 count) {
    if (fat.size() < start + count)
      fat.resize(start + count, kFreeSect);
    for (quint32 i = 0; i < count; ++i)
      fat[start + i] = i + 1 < count ? start + i + 1 : kEndOfChain;
  };
  for (const TEntry &e : FEntries)
    if (!e.Mini)
      chainRun(e.Start, std::max<quint32>(CeilDiv(e.Size, kSectorSize), 1));

  // The mini stream and its FAT.
  QByteArray miniStream;
  QByteArray miniFat;
  for (TEntry &e : FEntries) {
    // Empty streams take no mini sector and keep kEndOfChain as their start.
    if (!e.Mini || e.Size == 0)
      continue;
    // Padding keeps miniStream a multiple of 64, so this division is exact. A first stream of 100
    // bytes takes mini sectors 0 and 1 with 28 zeros of padding, and the next one starts at 2.
    const quint32 first = miniStream.size() / kMiniSectorSize;
    const quint32 count = CeilDiv(e.Size, kMiniSectorSize);
    e.Start = first;
    miniStream.append(e.Small);
    miniStream.append(qsizetype(count) * kMiniSectorSize - e.Small.size(), '\0');
    for (quint32 i = 0; i < count; ++i) {
      miniFat.append(4, '\0');
      Put32(miniFat, miniFat.size() - 4, i + 1 < count ? first + i + 1 : kEndOfChain);
    }
  }
  quint32 miniStreamStart = kEndOfChain;
  if (!miniStream.isEmpty()) {
    // The mini stream is stored like a large stream, in ordinary sectors with a FAT chain; the
    // root entry records its start and size further down.
    miniStreamStart = FNextSector;
    const quint32 count = CeilDiv(miniStream.size(), kSectorSize);
    WriteSectors(miniStream);
    chainRun(miniStreamStart, count);
  }
  quint32 miniFatStart = kEndOfChain;
  quint32 miniFatSectors = 0;
  if (!miniFat.isEmpty()) {
    const qsizetype used = miniFat.size();
    miniFat.resize(qsizetype(CeilDiv(used, kSectorSize)) * kSectorSize);
    // resize() leaves the new bytes undefined, and a zero there would read as a link to mini
    // sector 0, so unused slots are marked free.
    for (qsizetype at = used; at < miniFat.size(); at += 4)
      Put32(miniFat, at, kFreeSect);
    miniFatStart = FNextSector;
    miniFatSectors = miniFat.size() / kSectorSize;
    WriteSectors(miniFat);
    chainRun(miniFatStart, miniFatSectors);
  }

  // The directory: the root entry, then the streams, as a balanced tree in
  // the format's name order; the nodes of an incomplete last level are red.
  const quint32 count = static_cast<quint32>(FEntries.size());
  // Indices are sorted, not the entries, so directory ids follow the order of creation while the
  // tree follows the name order.
  std::vector<quint32> order(count);
  for (quint32 i = 0; i < count; ++i)
    order[i] = i;
  std::sort(order.begin(), order.end(),
            [this](quint32 a, quint32 b) { return NameLess(FEntries[a].Name, FEntries[b].Name); });
  const quint32 entries = count + 1;
  // Four entries fit in a sector: five streams and the root need six, which gives two sectors with
  // two unused slots.
  QByteArray dir(qsizetype(CeilDiv(entries, kSectorSize / kDirEntrySize)) * kSectorSize, '\0');
  for (qsizetype at = 0; at < dir.size(); at += kDirEntrySize) {
    // Set in every slot, used or not, because a link left at zero would point to entry 0, the
    // root.
    Put32(dir, at + 68, kNoStream);
    Put32(dir, at + 72, kNoStream);
    Put32(dir, at + 76, kNoStream);
  }
  // Counts the tree levels that are completely filled. With 5 streams, 1 and 3 nodes fit but 7 do
  // not, so the result is 2 and the nodes at depth 2 become red.
  int fullLevels = 0;
  while ((quint64(1) << (fullLevels + 1)) - 1 <= count)
    ++fullLevels;
  auto writeEntry = [&dir](quint32 id, const QString &name, quint8 type, quint32 start,
                           quint64 size) {
    const qsizetype at = qsizetype(id) * kDirEntrySize;
    for (qsizetype i = 0; i < name.size(); ++i)
      Put16(dir, at + 2 * i, name[i].unicode());
    // The length is in bytes and includes the terminating zero: "Root Entry" has 10 characters and
    // gives 22.
    Put16(dir, at + 64, static_cast<quint16>((name.size() + 1) * 2));
    dir[at + 66] = static_cast<char>(type);
    dir[at + 67] = 1; // black
    Put32(dir, at + 116, start);
    Put64(dir, at + 120, size);
  };
  // Writes the entries order[lo] to order[hi] as a subtree around the middle one and returns the
  // id of its top, or kNoStream for an empty range. Splitting in the middle keeps all levels but
  // the last full, on which the colouring relies.
  std::function<quint32(int, int, int)> build = [&](int lo, int hi, int depth) -> quint32 {
    if (lo > hi)
      return kNoStream;
    const int mid = (lo + hi) / 2;
    // Id 0 belongs to the root entry, so stream i has id i + 1.
    const quint32 id = order[mid] + 1;
    const TEntry &e = FEntries[order[mid]];
    writeEntry(id, e.Name, kTypeStream, e.Size == 0 ? kEndOfChain : e.Start, e.Size);
    if (depth >= fullLevels)
      dir[qsizetype(id) * kDirEntrySize + 67] = 0; // red
    Put32(dir, qsizetype(id) * kDirEntrySize + 68, build(lo, mid - 1, depth + 1));
    Put32(dir, qsizetype(id) * kDirEntrySize + 72, build(mid + 1, hi, depth + 1));
    return id;
  };
  writeEntry(0, QStringLiteral("Root Entry"), kTypeRoot, miniStreamStart, miniStream.size());
  // Offset 76 in entry 0 is the root's child link, which leads to the top of the tree.
  Put32(dir, 76, build(0, int(count) - 1, 0));
  const quint32 dirStart = FNextSector;
  const quint32 dirSectors = dir.size() / kSectorSize;
  WriteSectors(dir);
  chainRun(dirStart, dirSectors);

  // The FAT covers every sector, its own and the DIFAT's included.
  const quint32 perFat = kSectorSize / 4;
  const quint32 perDifat = perFat - 1;
  // Everything written so far; the FAT and DIFAT follow directly, so their positions can be
  // computed before either is written.
  const quint32 dataSectors = FNextSector;
  quint32 fatSectors = 1;
  quint32 difatSectors = 0;
  // The tables also take up sectors they must describe, so the count is raised until it suffices.
  // For 1000 data sectors the first pass needs ceil(1001 / 128) = 8, and the second confirms it,
  // as 1008 entries still fit in 8 sectors.
  for (;;) {
    difatSectors = fatSectors > kHeaderDifat ? CeilDiv(fatSectors - kHeaderDifat, perDifat) : 0;
    const quint32 needed = CeilDiv(quint64(dataSectors) + fatSectors + difatSectors, perFat);
    if (needed <= fatSectors)
      break;
    fatSectors = needed;
  }
  const quint32 fatStart = dataSectors;
  const quint32 difatStart = fatStart + fatSectors;
  // Slots beyond the last sector stay marked free.
  fat.resize(qsizetype(fatSectors) * perFat, kFreeSect);
  for (quint32 i = 0; i < fatSectors; ++i)
    fat[fatStart + i] = kFatSect;
  for (quint32 i = 0; i < difatSectors; ++i)
    fat[difatStart + i] = kDifSect;
  QByteArray fatBytes(qsizetype(fat.size()) * 4, '\0');
  for (size_t i = 0; i < fat.size(); ++i)
    Put32(fatBytes, qsizetype(i) * 4, fat[i]);
  WriteSectors(fatBytes);

  // Filled with 0xFF so that unused slots read as kFreeSect.
  QByteArray difat(qsizetype(difatSectors) * kSectorSize, '\xFF');
  // Sector numbers that do not fit in the header go here, 127 to a sector: entry 109 lands in slot
  // 0 of the first DIFAT sector, entry 236 in slot 0 of the second.
  for (quint32 i = kHeaderDifat; i < fatSectors; ++i) {
    const quint32 k = i - kHeaderDifat;
    Put32(difat, qsizetype(k / perDifat) * kSectorSize + (k % perDifat) * 4, fatStart + i);
  }
  // The last 4 bytes of each DIFAT sector link to the next one.
  for (quint32 s = 0; s < difatSectors; ++s)
    Put32(difat, qsizetype(s) * kSectorSize + perDifat * 4,
          s + 1 < difatSectors ? difatStart + s + 1 : kEndOfChain);
  if (difatSectors > 0)
    WriteSectors(difat);

  QByteArray header(kSectorSize, '\0');
  std::memcpy(header.data(), kSignature, sizeof kSignature);
  // The reader tests the fields at 26, 28, 30 and 32. The values 9 and 6 are shifts: 1 << 9 is the
  // sector size 512, and 1 << 6 the mini sector size 64.
  Put16(header, 24, 0x003E);
  Put16(header, 26, 3);
  Put16(header, 28, 0xFFFE);
  Put16(header, 30, 9);
  Put16(header, 32, 6);
  Put32(header, 44, fatSectors);
  Put32(header, 48, dirStart);
  Put32(header, 56, kMiniCutoff);
  Put32(header, 60, miniFatStart);
  Put32(header, 64, miniFatSectors);
  Put32(header, 68, difatSectors > 0 ? difatStart : kEndOfChain);
  Put32(header, 72, difatSectors);
  for (quint32 i = 0; i < kHeaderDifat; ++i)
    Put32(header, 76 + i * 4, i < fatSectors ? fatStart + i : kFreeSect);
  // Comes last because the header needs the final position and length of every table.
  FFile->Seek(0, soBeginning);
  FFile->WriteBuffer(header);
  FFile->FlushToDisk();
  FFile.reset();
}

// ---------------------------------------------------------------- reader

TCompoundFileReader::TCompoundFileReader(const QString &fileName) {
  try {
    FOwned = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareDenyWrite);
  } catch (const Exception &e) {
    throw ECompoundFileError(e.Message());
  }
  FIn = FOwned.get();
  ReadHeader();
  ReadDirectory();
}

// The stream must outlive the reader, since sectors are fetched from it on each ReadStream call.
TCompoundFileReader::TCompoundFileReader(TStream *in) : FIn(in) {
  ReadHeader();
  ReadDirectory();
}

TCompoundFileReader::~TCompoundFileReader() = default;

// Every sector fetch passes this range check, and the result always has the full sector size, so
// callers may index into it freely.
QByteArray TCompoundFileReader::ReadSector(quint32 sector) {
  if (sector >= FSectorCount)
    Broken(QStringLiteral("sector %1 lies past the end of the file").arg(sector));
  const qint64 at = qint64(sector + 1) * FSectorSize;
  // The last sector may be cut short; what is missing reads as zeros.
  QByteArray bytes(FSectorSize, '\0');
  FIn->Seek(at, soBeginning);
  const qint64 want = std::min<qint64>(FSectorSize, FFileSize - at);
  if (want > 0)
    FIn->ReadBuffer(bytes.data(), want);
  return bytes;
}

void TCompoundFileReader::ReadHeader() {
  FFileSize = FIn->Size();
  if (FFileSize < 512)
    throw ECompoundFileError(QStringLiteral("The file is not a compound file: it is too short."));
  FIn->Seek(0, soBeginning);
  QByteArray header(512, '\0');
  FIn->ReadBuffer(header.data(), 512);
  if (std::memcmp(header.constData(), kSignature, sizeof kSignature) != 0)
    throw ECompoundFileError(QStringLiteral("The file is not a compound file."));
  const quint16 major = Get16(header, 26);
  const quint16 shift = Get16(header, 30);
  // Two layouts are accepted: major version 3 with 512-byte sectors and version 4 with 4096-byte
  // sectors. In both, the header takes up one whole sector.
  if (!((major == 3 && shift == 9) || (major == 4 && shift == 12)) || Get16(header, 28) != 0xFFFE ||
      Get16(header, 32) != 6)
    Broken(QStringLiteral("unknown version %1 or sector size").arg(major));
  FSectorSize = 1u << shift;
  if (FFileSize < FSectorSize)
    Broken(QStringLiteral("the header sector is cut short"));
  // A partial last sector counts: 1300 bytes with 512-byte sectors give 2. The cap keeps the
  // marker values at or above the count, so a plain range check rejects them too.
  FSectorCount = static_cast<quint32>(
      std::min<qint64>(CeilDiv(FFileSize - FSectorSize, FSectorSize), kMaxRegSect));
  FMiniCutoff = Get32(header, 56);
  if (FMiniCutoff != kMiniCutoff)
    Broken(QStringLiteral("mini stream cut-off %1").arg(FMiniCutoff));
  const quint32 fatSectors = Get32(header, 44);
  FFirstDirSector = Get32(header, 48);
  FFirstMiniFatSector = Get32(header, 60);
  FMiniFatSectors = Get32(header, 64);
  quint32 difatSector = Get32(header, 68);
  const quint32 difatSectors = Get32(header, 72);
  // Bounds both counts before memory is reserved according to them.
  if (fatSectors > FSectorCount || difatSectors > FSectorCount)
    Broken(QStringLiteral("more FAT sectors than the file holds"));

  // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
  std::vector<quint32> fatList;
  fatList.reserve(fatSectors);
  for (quint32 i = 0; i < kHeaderDifat && fatList.size() < fatSectors; ++i)
    fatList.push_back(Get32(header, 76 + i * 4));
  const quint32 perDifat = FSectorSize / 4 - 1;
  std::vector<bool> seen(FSectorCount, false);
  for (quint32 n = 0; fatList.size() < fatSectors; ++n) {
    // Three ways for the chain to fail: more steps than the header announces, a number outside the
    // file, or a sector visited before.
    if (n >= difatSectors || difatSector >= FSectorCount || seen[difatSector])
      Broken(QStringLiteral("the DIFAT chain is broken"));
    seen[difatSector] = true;
    const QByteArray s = ReadSector(difatSector);
    for (quint32 i = 0; i < perDifat && fatList.size() < fatSectors; ++i)
      fatList.push_back(Get32(s, i * 4));
    difatSector = Get32(s, perDifat * 4);
  }
  const quint32 perFat = FSectorSize / 4;
  FFat.clear();
  FFat.reserve(qsizetype(fatSectors) * perFat);
  // Reused for a second purpose: it now catches a sector listed twice as part of the FAT.
  std::fill(seen.begin(), seen.end(), false);
  for (quint32 sector : fatList) {
    if (sector >= FSectorCount || seen[sector])
      Broken(QStringLiteral("FAT sector %1 is out of place").arg(sector));
    seen[sector] = true;
    const QByteArray s = ReadSector(sector);
    // Joined in list order, so that FFat[n] is the successor of sector n.
    for (quint32 i = 0; i < perFat; ++i)
      FFat.push_back(Get32(s, i * 4));
  }
}

// Follows a chain until size bytes are collected; 1300 bytes in units of 512 are taken as 512, 512
// and 276. A size of 0 never looks at start. With mini set, FMiniStream must already be loaded, as
// it supplies both the data and the limit.
QByteArray TCompoundFileReader::ReadChain(const std::vector<quint32> &fat, quint32 start,
                                          quint64 size, quint32 unit, bool mini) {
  // A stream cannot hold more than the sectors the file (or mini stream) has,
  // so a forged size is refused before any memory is taken for it.
  const quint64 units = mini ? FMiniStream.size() / unit : FSectorCount;
  if (size > units * unit)
    Broken(QStringLiteral("a stream of %1 bytes is larger than the file").arg(size));
  QByteArray result;
  result.reserve(static_cast<qsizetype>(size));
  std::vector<bool> seen(units, false);
  quint32 sector = start;
  while (quint64(result.size()) < size) {
    // The range tests come first because they protect the lookups in seen and fat. The link after
    // the last needed sector is not examined.
    if (sector >= units || sector >= fat.size() || seen[sector])
      Broken(sector == kEndOfChain ? QStringLiteral("a chain ends before its stream")
                                   : QStringLiteral("a chain is broken at sector %1").arg(sector));
    seen[sector] = true;
    const qsizetype take = static_cast<qsizetype>(std::min<quint64>(unit, size - result.size()));
    if (mini)
      result.append(FMiniStream.constData() + qsizetype(sector) * unit, take);
    else
      result.append(ReadSector(sector).constData(), take);
    sector = fat[sector];
  }
  return result;
}

// Needs the FAT from ReadHeader(). The mini FAT is loaded here as well, but the mini stream itself
// waits until a small stream is read.
void TCompoundFileReader::ReadDirectory() {
  // The directory's length is only known by its chain; a chain may not be
  // longer than the file, which bounds it.
  QByteArray dir;
  std::vector<bool> seen(FSectorCount, false);
  for (quint32 sector = FFirstDirSector; sector != kEndOfChain;) {
    if (sector >= FSectorCount || sector >= FFat.size() || seen[sector])
      Broken(QStringLiteral("the directory chain is broken"));
    seen[sector] = true;
    dir.append(ReadSector(sector));
    sector = FFat[sector];
  }
  const quint32 count = dir.size() / kDirEntrySize;
  if (count == 0)
    Broken(QStringLiteral("the directory is empty"));
  FDir.resize(count);
  for (quint32 i = 0; i < count; ++i) {
    const qsizetype at = qsizetype(i) * kDirEntrySize;
    TDirEntry &e = FDir[i];
    // Capped at the 64 bytes of the name field, whatever length the entry claims; the loop
    // condition also drops an odd last byte.
    const quint16 nameBytes = std::min<quint16>(Get16(dir, at + 64), 64);
    for (qsizetype k = 0; k + 1 < nameBytes; k += 2) {
      const quint16 c = Get16(dir, at + k);
      if (c == 0)
        break;
      e.Name.append(QChar(c));
    }
    e.Type = static_cast<quint8>(dir[at + 66]);
    e.Left = Get32(dir, at + 68);
    e.Right = Get32(dir, at + 72);
    e.Child = Get32(dir, at + 76);
    e.Start = Get32(dir, at + 116);
    e.Size = Get64(dir, at + 120);
    if (FSectorSize == 512)
      e.Size &= 0xFFFFFFFFu; // older writers leave garbage in the high half
  }
  // Entry 0 has to be the root, since ReadStream() takes the mini stream's start and size from it
  // and CollectPaths() begins there.
  if (FDir[0].Type != kTypeRoot)
    Broken(QStringLiteral("the first directory entry is not the root"));

  if (FMiniFatSectors > 0) {
    if (FMiniFatSectors > FSectorCount)
      Broken(QStringLiteral("the mini FAT is larger than the file"));
    const QByteArray bytes = ReadChain(FFat, FFirstMiniFatSector,
                                       quint64(FMiniFatSectors) * FSectorSize, FSectorSize, false);
    FMiniFat.resize(bytes.size() / 4);
    for (size_t i = 0; i < FMiniFat.size(); ++i)
      FMiniFat[i] = Get32(bytes, qsizetype(i) * 4);
  }
  CollectPaths();
}

// Uses two explicit stacks, one for storages and one for the siblings within a storage, so a deep
// tree does not use up the call stack. Entries that are not reached keep an empty Path.
void TCompoundFileReader::CollectPaths() {
  // Walks each storage's tree of children; an entry met twice is a cycle.
  std::vector<bool> seen(FDir.size(), false);
  seen[0] = true;
  std::vector<std::pair<quint32, QString>> storages{{0, QString()}};
  while (!storages.empty()) {
    // Copies the pair; references would dangle after the pop_back.
    const auto [storage, prefix] = storages.back();
    storages.pop_back();
    std::vector<quint32> pending{FDir[storage].Child};
    while (!pending.empty()) {
      const quint32 id = pending.back();
      pending.pop_back();
      if (id == kNoStream)
        continue;
      if (id >= FDir.size() || seen[id])
        Broken(QStringLiteral("the directory tree is broken at entry %1").arg(id));
      seen[id] = true;
      TDirEntry &e = FDir[id];
      // An entry "Stream" in the storage "Storage" gets "Storage/Stream", while entries directly
      // under the root have no prefix.
      e.Path = prefix.isEmpty() ? e.Name : prefix + u'/' + e.Name;
      pending.push_back(e.Left);
      pending.push_back(e.Right);
      // Only storages are descended into; the child link of a stream is ignored.
      if (e.Type == kTypeStorage)
        storages.emplace_back(id, e.Path);
    }
  }
}

QStringList TCompoundFileReader::StreamNames() const {
  QStringList names;
  // An empty Path means that the tree walk did not reach the entry, or that it has no name under
  // the root; FindStream() skips these too.
  for (const TDirEntry &e : FDir)
    if (e.Type == kTypeStream && !e.Path.isEmpty())
      names << e.Path;
  return names;
}

// Returns an index into FDir, or -1. If several paths differ only in case, the first in directory
// order wins.
int TCompoundFileReader::FindStream(const QString &path) const {
  for (size_t i = 0; i < FDir.size(); ++i)
    if (FDir[i].Type == kTypeStream && !FDir[i].Path.isEmpty() &&
        FDir[i].Path.compare(path, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

// Gives -1 for a missing stream, which keeps it distinct from an empty one with size 0.
qint64 TCompoundFileReader::StreamSize(const QString &path) const {
  const int i = FindStream(path);
  return i < 0 ? -1 : static_cast<qint64>(FDir[i].Size);
}

QByteArray TCompoundFileReader::ReadStream(const QString &path) {
  const int i = FindStream(path);
  if (i < 0)
    throw ECompoundFileError(QStringLiteral("The compound file has no stream \"%1\".").arg(path));
  const TDirEntry &e = FDir[i];
  // Yields an empty but non-null array, and avoids following a start that has no meaning for an
  // empty stream.
  if (e.Size == 0)
    return QByteArray("");
  if (e.Size >= FMiniCutoff)
    return ReadChain(FFat, e.Start, e.Size, FSectorSize, false);
  // Loaded once, at the first small stream, and kept for later calls. The flag is set after the
  // read, so a failed attempt is repeated next time.
  if (!FMiniStreamRead) {
    FMiniStream = ReadChain(FFat, FDir[0].Start, FDir[0].Size, FSectorSize, false);
    FMiniStreamRead = true;
  }
  return ReadChain(FMiniFat, e.Start, e.Size, kMiniSectorSize, true);
}
