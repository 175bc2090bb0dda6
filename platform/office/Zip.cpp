/*
 * Writes ZIP archives to a seekable stream and reads them back, with zlib doing the raw deflate
 * and the CRC. The writer puts down a local header with blank CRC and sizes, streams the data
 * behind it, then seeks back to fill the header in. The entries gathered on the way become the
 * central directory in Finish, which has to run last. Reading goes the other way: the end record
 * leads to the directory, and the directory leads to each local header and its data. An entry is
 * then unpacked whole by TZipReader or piece by piece by TZipEntryReader, and both work from the
 * sizes in the directory, not those in the local header.
 */
#include "platform/office/Zip.h"

#include <QFile>
#include <QFileInfo>

#include <zlib.h>

#include <cstring>

namespace {

constexpr quint32 kLocalSig = 0x04034b50;
constexpr quint32 kCentralSig = 0x02014b50;
constexpr quint32 kEndSig = 0x06054b50;
constexpr quint32 kEnd64Sig = 0x06064b50;
constexpr quint32 kLocator64Sig = 0x07064b50;
// The largest 32-bit value doubles as the mark for "the real value is in the ZIP64 extra field",
// so a size or offset of exactly this value must go to 64 bits too. That is why the tests use >=
// and not >. kMax16 plays the same part for the entry count.
constexpr quint32 kMax32 = 0xFFFFFFFFu;
constexpr quint16 kMax16 = 0xFFFF;
// Entries expected at or above this size get 64-bit sizes in their local
// header: deflate may grow incompressible data a little.
constexpr qint64 kLocalZip64Threshold = 0xF0000000LL;
constexpr quint16 kFlagUtf8 = 0x0800;
// Serves as the step for input, the size of the deflate output buffer and the amount of directory
// held before it is written. It must fit zlib's uInt counters.
constexpr qint64 kBlock = 256 * 1024;

// ZIP numbers are little-endian. Shifting bytes out one at a time gives that order on a host of
// either byte order: 0x0800 is appended as 00 08.
void Put16(QByteArray &b, quint16 v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void Put32(QByteArray &b, quint32 v) {
  for (int i = 0; i < 4; ++i)
    b.append(char((v >> (8 * i)) & 0xFF));
}
void Put64(QByteArray &b, quint64 v) {
  for (int i = 0; i < 8; ++i)
    b.append(char((v >> (8 * i)) & 0xFF));
}
// The casts to quint8 matter where char is signed: a byte of 0xFF would otherwise widen to -1 and
// set all the upper bits of the result.
quint16 Get16(const char *p) {
  return quint16(quint8(p[0]) | (quint8(p[1]) << 8));
}
quint32 Get32(const char *p) {
  return quint32(Get16(p)) | (quint32(Get16(p + 2)) << 16);
}
quint64 Get64(const char *p) {
  return quint64(Get32(p)) | (quint64(Get32(p + 4)) << 32);
}

// Packs local time into the two 16-bit DOS fields: year since 1980, month and day, then hour,
// minute and half seconds. 2024-03-15 13:45:30 gives (44 << 9) | (3 << 5) | 15 = 0x586F and (13 <<
// 11) | (45 << 5) | 15 = 0x6DAF. Odd seconds lose one.
void DosDateTime(const QDateTime &when, quint16 &date, quint16 &time) {
  const QDateTime t = when.isValid() ? when.toLocalTime() : QDateTime::currentDateTime();
  const QDate d = t.date();
  // The year field cannot go below 1980, so earlier dates become midnight on 1 January 1980. At
  // the other end its 7 bits stop at 2107, hence the qMin below.
  if (d.year() < 1980) {
    date = (1 << 5) | 1;
    time = 0;
    return;
  }
  date = quint16(((qMin(d.year(), 2107) - 1980) << 9) | (d.month() << 5) | d.day());
  time = quint16((t.time().hour() << 11) | (t.time().minute() << 5) | (t.time().second() / 2));
}

// The reverse of DosDateTime, giving local time. The bit fields can hold values no clock shows, so
// they are pulled into range: a month or day of 0 becomes 1, and 31 half seconds become 59 seconds
// instead of 62.
QDateTime FromDos(quint16 date, quint16 time) {
  const QDate d(1980 + (date >> 9), qMax(1, (date >> 5) & 15), qMax(1, date & 31));
  const QTime t((time >> 11) % 24, ((time >> 5) & 63) % 60, qMin(59, (time & 31) * 2));
  return QDateTime(d, t);
}

// Decides the UTF-8 flag when writing. When reading, it picks out names that decode alike with or
// without the flag.
bool IsAscii(const QString &s) {
  for (QChar c : s)
    if (c.unicode() >= 0x80)
      return false;
  return true;
}

} // namespace

quint32 ZipCrc32(const void *data, qint64 count, quint32 crc) {
  const auto *p = static_cast<const Bytef *>(data);
  while (count > 0) {
    // zlib counts in uInt, which may be 32 bits, so larger data goes in pieces of at most 1 GiB,
    // each continuing the CRC of the one before.
    const uInt n = uInt(qMin<qint64>(count, 1 << 30));
    crc = quint32(crc32(crc, p, n));
    p += n;
    count -= n;
  }
  return crc;
}

// ---------------------------------------------------------------------------
// Writer

struct TZipWriter::TDeflater {
  z_stream Z{};
  // Set once deflateInit2 has succeeded, so that the destructor ends only a stream that was
  // started, also when an exception cuts an entry short.
  bool Active = false;
  ~TDeflater() {
    if (Active)
      deflateEnd(&Z);
  }
};

TZipWriter::TZipWriter(TStream *out) : FOut(out) {}

// Defaulted here and not in the header because the unique_ptr needs the complete TDeflater to
// delete it. It does not call Finish, so an archive dropped before that has no directory.
TZipWriter::~TZipWriter() = default;

// Writes the local header and leaves the entry as the last of FEntries, where WriteEntryData,
// FlushDeflate and PatchLocalHeader look for it. Only one entry can be open at a time.
void TZipWriter::BeginEntry(const QString &name, TZipMethod method, qint64 expectedSize,
                            const QDateTime &modified) {
  if (FFinished || FInEntry)
    throw EZipError(QStringLiteral("The archive cannot take an entry now."));
  if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\'))
    throw EZipError(QStringLiteral("Bad entry name \"%1\".").arg(name));
  TZipEntry entry;
  entry.Name = name;
  entry.Method = method;
  // Offsets count from the start of the stream, even if writing began further in. The reader takes
  // them the same way.
  entry.LocalHeaderOffset = FOut->Position();
  entry.Modified = modified.isValid() ? modified : QDateTime::currentDateTime();
  // The choice has to be made now, since the extra field cannot be inserted once data follows the
  // header. An unknown size gets the 64-bit form. PatchLocalHeader raises an error if a 32-bit
  // entry turns out too large.
  FLocalZip64 = FForceZip64 || expectedSize < 0 || expectedSize >= kLocalZip64Threshold;

  const QByteArray nameBytes = name.toUtf8();
  quint16 date, time;
  DosDateTime(entry.Modified, date, time);
  QByteArray h;
  Put32(h, kLocalSig);
  // The version needed to unpack: 4.5 for ZIP64, otherwise 2.0.
  Put16(h, FLocalZip64 ? 45 : 20);
  Put16(h, IsAscii(name) ? 0 : kFlagUtf8);
  Put16(h, method);
  Put16(h, time);
  Put16(h, date);
  Put32(h, 0); // CRC and sizes are filled in by EndEntry
  Put32(h, FLocalZip64 ? kMax32 : 0);
  Put32(h, FLocalZip64 ? kMax32 : 0);
  Put16(h, quint16(nameBytes.size()));
  Put16(h, FLocalZip64 ? 20 : 0);
  h += nameBytes;
  // Reserves the ZIP64 extra field: id, length 16, then uncompressed and compressed size, 20 bytes
  // in all. PatchLocalHeader overwrites the two zeros.
  if (FLocalZip64) {
    Put16(h, 0x0001);
    Put16(h, 16);
    Put64(h, 0);
    Put64(h, 0);
  }
  FOut->WriteBuffer(h);
  FEntries.push_back(entry);
  FInEntry = true;
  if (method == zmDeflate) {
    FDeflater = std::make_unique<TDeflater>();
    // Negative window bits make zlib produce raw deflate data without its own header and checksum,
    // which is what ZIP stores.
    if (deflateInit2(&FDeflater->Z, FLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EZipError(QStringLiteral("Cannot start compressing."));
    FDeflater->Active = true;
    FOutBuffer.resize(kBlock);
  }
}

// Runs deflate until it leaves room in the output buffer, which shows that it has taken all the
// input and has nothing more to give for now. With finish set it goes on until Z_STREAM_END, so
// the closing block is written too.
void TZipWriter::FlushDeflate(bool finish) {
  z_stream &z = FDeflater->Z;
  TZipEntry &entry = FEntries.back();
  int rc;
  do {
    z.next_out = reinterpret_cast<Bytef *>(FOutBuffer.data());
    z.avail_out = uInt(FOutBuffer.size());
    rc = deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
    // Z_BUF_ERROR is not a failure here: it only means that a further round had nothing to do, as
    // can happen after the buffer was filled exactly.
    if (rc == Z_STREAM_ERROR)
      throw EZipError(QStringLiteral("Compression failed."));
    const qint64 produced = FOutBuffer.size() - z.avail_out;
    if (produced > 0) {
      FOut->WriteBuffer(FOutBuffer.constData(), produced);
      entry.CompressedSize += produced;
    }
  } while (z.avail_out == 0 || (finish && rc != Z_STREAM_END));
}

void TZipWriter::WriteEntryData(const void *data, qint64 count) {
  if (!FInEntry)
    throw EZipError(QStringLiteral("No entry is open."));
  TZipEntry &entry = FEntries.back();
  const auto *p = static_cast<const char *>(data);
  while (count > 0) {
    const qint64 n = qMin(count, kBlock);
    // CRC and uncompressed size cover the bytes as given, before compression. CompressedSize is
    // counted where the output is written.
    entry.Crc32 = ZipCrc32(p, n, entry.Crc32);
    entry.UncompressedSize += n;
    if (entry.Method == zmStored) {
      FOut->WriteBuffer(p, n);
      entry.CompressedSize += n;
    } else {
      // zlib keeps this pointer, but FlushDeflate uses up the input before it returns, so the
      // caller's buffer need not outlive the call.
      FDeflater->Z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(p));
      FDeflater->Z.avail_in = uInt(n);
      FlushDeflate(false);
    }
    p += n;
    count -= n;
  }
}

// Fills in what was unknown when the header was written. It must run after the last packed byte is
// out, because it takes the current position as the end of the entry and returns there for the
// next one.
void TZipWriter::PatchLocalHeader() {
  const TZipEntry &entry = FEntries.back();
  if (!FLocalZip64 && (entry.CompressedSize >= kMax32 || entry.UncompressedSize >= kMax32))
    throw EZipError(
        QStringLiteral("The entry \"%1\" outgrew the size it was started with.").arg(entry.Name));
  const qint64 end = FOut->Position();
  QByteArray b;
  Put32(b, entry.Crc32);
  if (FLocalZip64) {
    Put32(b, kMax32);
    Put32(b, kMax32);
  } else {
    Put32(b, quint32(entry.CompressedSize));
    Put32(b, quint32(entry.UncompressedSize));
  }
  // CRC and sizes start 14 bytes into the header, after the 4-byte signature and five 16-bit
  // fields.
  FOut->SetPosition(entry.LocalHeaderOffset + 14);
  FOut->WriteBuffer(b);
  if (FLocalZip64) {
    b.clear();
    Put64(b, quint64(entry.UncompressedSize));
    Put64(b, quint64(entry.CompressedSize));
    // Skips the 30 fixed bytes, the name and the id and length of the extra field. For "a.txt" at
    // offset 0 the sizes go to 30 + 5 + 4 = 39.
    FOut->SetPosition(entry.LocalHeaderOffset + 30 + entry.Name.toUtf8().size() + 4);
    FOut->WriteBuffer(b);
  }
  FOut->SetPosition(end);
}

// Closes the deflate stream first, since its last bytes still add to CompressedSize, and only then
// patches the header. A stored entry has no deflater and goes straight to the patch.
void TZipWriter::EndEntry() {
  if (!FInEntry)
    throw EZipError(QStringLiteral("No entry is open."));
  if (FDeflater) {
    FDeflater->Z.next_in = nullptr;
    FDeflater->Z.avail_in = 0;
    FlushDeflate(true);
    FDeflater.reset();
  }
  FInEntry = false;
  PatchLocalHeader();
}

void TZipWriter::AddBytes(const QString &name, const QByteArray &data, TZipMethod method) {
  BeginEntry(name, method, data.size());
  WriteEntryData(data);
  EndEntry();
}

void TZipWriter::AddFile(const QString &name, const QString &path, TZipMethod method) {
  TFileStream in(path, fmOpenRead);
  // The size at opening decides the header form. The sizes recorded are those of the bytes
  // actually read.
  BeginEntry(name, method, in.Size(), QFileInfo(path).lastModified());
  QByteArray block(kBlock, Qt::Uninitialized);
  for (;;) {
    const qint64 n = in.Read(block.data(), block.size());
    if (n <= 0)
      break;
    WriteEntryData(block.constData(), n);
  }
  EndEntry();
}

// Closes an entry still open, then writes the directory, the ZIP64 end records if needed, and the
// plain end record. A second call does nothing.
void TZipWriter::Finish() {
  if (FFinished)
    return;
  if (FInEntry)
    EndEntry();
  FFinished = true;
  const qint64 cdStart = FOut->Position();
  QByteArray cd;
  for (const TZipEntry &e : FEntries) {
    const bool bigU = FForceZip64 || e.UncompressedSize >= kMax32;
    const bool bigC = FForceZip64 || e.CompressedSize >= kMax32;
    const bool bigO = FForceZip64 || e.LocalHeaderOffset >= kMax32;
    QByteArray extra;
    // The extra field holds only the values that do not fit, in this fixed order. A small entry at
    // offset 5 GiB gets a length of 8 and just the offset, while its sizes stay in the 32-bit
    // fields.
    if (bigU || bigC || bigO) {
      Put16(extra, 0x0001);
      Put16(extra, quint16(8 * (int(bigU) + int(bigC) + int(bigO))));
      if (bigU)
        Put64(extra, quint64(e.UncompressedSize));
      if (bigC)
        Put64(extra, quint64(e.CompressedSize));
      if (bigO)
        Put64(extra, quint64(e.LocalHeaderOffset));
    }
    const bool zip64 = !extra.isEmpty();
    const QByteArray nameBytes = e.Name.toUtf8();
    quint16 date, time;
    DosDateTime(e.Modified, date, time);
    Put32(cd, kCentralSig);
    Put16(cd, quint16((3 << 8) | 45)); // made on Unix
    Put16(cd, zip64 ? 45 : 20);
    Put16(cd, IsAscii(e.Name) ? 0 : kFlagUtf8);
    Put16(cd, e.Method);
    Put16(cd, time);
    Put16(cd, date);
    Put32(cd, e.Crc32);
    Put32(cd, bigC ? kMax32 : quint32(e.CompressedSize));
    Put32(cd, bigU ? kMax32 : quint32(e.UncompressedSize));
    Put16(cd, quint16(nameBytes.size()));
    Put16(cd, quint16(extra.size()));
    Put16(cd, 0);                      // comment
    Put16(cd, 0);                      // disk
    Put16(cd, 0);                      // internal attributes
    Put32(cd, quint32(0100644) << 16); // a regular file, rw-r--r--
    Put32(cd, bigO ? kMax32 : quint32(e.LocalHeaderOffset));
    cd += nameBytes;
    cd += extra;
    // Writes the directory out in portions, so that a great many entries do not pile up in memory.
    if (cd.size() >= kBlock) {
      FOut->WriteBuffer(cd);
      cd.clear();
    }
  }
  FOut->WriteBuffer(cd);
  const qint64 cdEnd = FOut->Position();
  const qint64 cdSize = cdEnd - cdStart;
  const quint64 count = FEntries.size();
  // One value out of range is enough to bring in the ZIP64 records, and the plain record below
  // then has all its fields set to the maximum, which sends readers to them.
  const bool zip64End = FForceZip64 || count >= kMax16 || cdSize >= kMax32 || cdStart >= kMax32;
  QByteArray end;
  if (zip64End) {
    Put32(end, kEnd64Sig);
    // The length leaves out the signature and this field itself: 56 - 12 = 44.
    Put64(end, 44);
    Put16(end, quint16((3 << 8) | 45));
    Put16(end, 45);
    Put32(end, 0);
    Put32(end, 0);
    Put64(end, count);
    Put64(end, count);
    Put64(end, quint64(cdSize));
    Put64(end, quint64(cdStart));
    Put32(end, kLocator64Sig);
    Put32(end, 0);
    // The locator points at the ZIP64 end record, which starts right where the directory ended.
    // The locator itself must come directly before the plain end record, as readers look for it 20
    // bytes ahead of that.
    Put64(end, quint64(cdEnd));
    Put32(end, 1);
  }
  Put32(end, kEndSig);
  Put16(end, 0);
  Put16(end, 0);
  Put16(end, zip64End ? kMax16 : quint16(count));
  Put16(end, zip64End ? kMax16 : quint16(count));
  Put32(end, zip64End ? kMax32 : quint32(cdSize));
  Put32(end, zip64End ? kMax32 : quint32(cdStart));
  Put16(end, 0);
  FOut->WriteBuffer(end);
}

// ---------------------------------------------------------------------------
// Reader

TZipReader::TZipReader(TStream *in, qint64 maxTotalSize) : FIn(in), FMaxTotalSize(maxTotalSize) {
  ReadDirectory();
}

TZipReader::TZipReader(const QString &fileName, qint64 maxTotalSize) : FMaxTotalSize(maxTotalSize) {
  FOwned = std::make_unique<TFileStream>(fileName, fmOpenRead);
  // FIn must be set before ReadDirectory, which reads through it. FOwned only keeps the file open
  // for the reader's lifetime.
  FIn = FOwned.get();
  ReadDirectory();
}

TZipReader::~TZipReader() = default;

// Backslashes count as separators for the check, so "a\..\b" is refused like "a/../b". Only a
// whole part of ".." is refused: "a..b" passes. The entry keeps its name as stored.
void TZipReader::CheckName(const QString &name) const {
  const QString n = QString(name).replace(u'\\', u'/');
  bool bad =
      n.isEmpty() || n.startsWith(u'/') || n.contains(QChar(0)) || (n.size() >= 2 && n[1] == u':');
  for (const QString &part : n.split(u'/'))
    bad = bad || part == QLatin1String("..");
  if (bad)
    throw EZipError(QStringLiteral("The archive holds an unsafe entry name \"%1\".").arg(name));
}

// Finds the end record, lets the ZIP64 record override it if there is one, then loads the
// directory and turns it into FEntries. Positions and lengths from the archive are checked against
// the stream or the buffer before they are used.
void TZipReader::ReadDirectory() {
  const auto truncated = [] {
    return EZipError(QStringLiteral("The archive is truncated or not a ZIP archive."));
  };
  const qint64 size = FIn->Size();
  if (size < 22)
    throw truncated();
  // The end record is 22 bytes and may be followed by a comment of up to 65535, so it has to begin
  // within this tail.
  const qint64 tailSize = qMin<qint64>(size, 22 + 65535 + 20);
  FIn->SetPosition(size - tailSize);
  const QByteArray tail = FIn->ReadBytes(tailSize);
  qint64 at = -1;
  // Searches backwards, so the last fitting record wins. The comment length must fit in what
  // remains, which weeds out many chance matches of the signature.
  for (qint64 i = tail.size() - 22; i >= 0 && at < 0; --i)
    if (Get32(tail.constData() + i) == kEndSig &&
        i + 22 + Get16(tail.constData() + i + 20) <= tail.size())
      at = i;
  if (at < 0)
    throw truncated();
  const char *eocd = tail.constData() + at;
  quint64 count = Get16(eocd + 10);
  quint64 cdSize = Get32(eocd + 12);
  quint64 cdStart = Get32(eocd + 16);
  const qint64 eocdPos = size - tailSize + at;
  if (eocdPos >= 20) {
    FIn->SetPosition(eocdPos - 20);
    const QByteArray loc = FIn->ReadBytes(20);
    if (loc.size() == 20 && Get32(loc.constData()) == kLocator64Sig) {
      const quint64 end64 = Get64(loc.constData() + 8);
      // Compared by subtraction because end64 may be near the top of 64 bits, where adding 56
      // would wrap round.
      if (size < 56 || end64 > quint64(size) - 56)
        throw truncated();
      FIn->SetPosition(qint64(end64));
      const QByteArray rec = FIn->ReadBytes(56);
      if (rec.size() < 56 || Get32(rec.constData()) != kEnd64Sig)
        throw truncated();
      count = Get64(rec.constData() + 32);
      cdSize = Get64(rec.constData() + 40);
      cdStart = Get64(rec.constData() + 48);
    }
  }
  // Subtraction again avoids overflow. A directory record takes at least 46 bytes, so 460 bytes
  // allow at most 10 entries. This keeps a false count from making the reserve below huge.
  if (cdStart > quint64(size) || cdSize > quint64(size) - cdStart || count > cdSize / 46)
    throw truncated();
  FIn->SetPosition(qint64(cdStart));
  const QByteArray cd = FIn->ReadBytes(qint64(cdSize));
  if (quint64(cd.size()) != cdSize)
    throw truncated();
  qint64 pos = 0;
  qint64 total = 0;
  FEntries.reserve(count);
  for (quint64 i = 0; i < count; ++i) {
    if (pos + 46 > cd.size() || Get32(cd.constData() + pos) != kCentralSig)
      throw truncated();
    const char *h = cd.constData() + pos;
    const quint16 flags = Get16(h + 8);
    const quint16 nameLen = Get16(h + 28), extraLen = Get16(h + 30), commentLen = Get16(h + 32);
    if (pos + 46 + nameLen + extraLen + commentLen > cd.size())
      throw truncated();
    TZipEntry e;
    e.Method = TZipMethod(Get16(h + 10));
    e.Modified = FromDos(Get16(h + 14), Get16(h + 12));
    e.Crc32 = Get32(h + 16);
    quint64 csize = Get32(h + 20), usize = Get32(h + 24), offset = Get32(h + 42);
    const QByteArray nameBytes(h + 46, nameLen);
    // Unflagged names with bytes above 0x7F are read as Latin-1, which gives each byte a
    // character, so decoding cannot fail.
    e.Name = (flags & kFlagUtf8) || IsAscii(QString::fromLatin1(nameBytes))
                 ? QString::fromUtf8(nameBytes)
                 : QString::fromLatin1(nameBytes);
    const char *x = h + 46 + nameLen;
    for (qint64 k = 0; k + 4 <= extraLen;) {
      const quint16 id = Get16(x + k), len = Get16(x + k + 2);
      // A field that claims more than is left ends the walk. The values found up to then stand.
      if (k + 4 + len > extraLen)
        break;
      if (id == 0x0001) {
        const char *v = x + k + 4;
        int left = len;
        // Replaces a value only if its 32-bit field holds the mark, and moves on only then. The
        // order of the calls below must match the order in the extra field: if just the offset is
        // marked, the first 8 bytes are the offset.
        auto take = [&](quint64 &field) {
          if (field == kMax32 && left >= 8) {
            field = Get64(v);
            v += 8;
            left -= 8;
          }
        };
        take(usize);
        take(csize);
        take(offset);
      }
      k += 4 + len;
    }
    if (flags & 1)
      throw EZipError(QStringLiteral("The entry \"%1\" is encrypted.").arg(e.Name));
    // These bounds keep the casts to qint64 below from turning negative, and allow the later
    // readers to add header lengths to the offset.
    if (usize > (quint64(1) << 62) || csize > quint64(size) || offset > quint64(size))
      throw truncated();
    CheckName(e.Name);
    e.CompressedSize = qint64(csize);
    e.UncompressedSize = qint64(usize);
    e.LocalHeaderOffset = qint64(offset);
    // Adds up declared sizes, so an archive is refused before anything is unpacked. The readers
    // later hold the data to those sizes.
    total += e.UncompressedSize;
    if (total > FMaxTotalSize)
      throw EZipError(
          QStringLiteral("The archive unpacks to more than %1 bytes.").arg(FMaxTotalSize));
    FEntries.push_back(e);
    pos += 46 + nameLen + extraLen + commentLen;
  }
}

// A linear search. Of entries with the same name it finds the first in directory order.
int TZipReader::IndexOf(const QString &name) const {
  for (size_t i = 0; i < FEntries.size(); ++i)
    if (FEntries[i].Name == name)
      return int(i);
  return -1;
}

QByteArray TZipReader::Read(const QString &name) {
  const int index = IndexOf(name);
  if (index < 0)
    throw EZipError(QStringLiteral("The archive has no entry \"%1\".").arg(name));
  return Read(index);
}

// Checks the declared values first, then locates, loads and unpacks the data in one go, and last
// compares the CRC. It moves the position of the shared stream.
QByteArray TZipReader::Read(int index) {
  const TZipEntry &e = FEntries.at(index);
  const auto broken = [&e](const char *why) {
    return EZipError(
        QStringLiteral("The entry \"%1\" is damaged: %2.").arg(e.Name, QLatin1String(why)));
  };
  if (e.Method != zmStored && e.Method != zmDeflate)
    throw EZipError(
        QStringLiteral("The entry \"%1\" uses compression method %2.").arg(e.Name).arg(e.Method));
  // Testing for 0 first avoids a division by zero. With the default cap, 10 MiB from 10000 bytes
  // gives 1048 and is refused. Entries up to 1 MiB skip the test.
  if (e.UncompressedSize > (qint64(1) << 20) &&
      (e.CompressedSize == 0 || e.UncompressedSize / e.CompressedSize > FMaxRatio))
    throw EZipError(
        QStringLiteral("The entry \"%1\" is compressed beyond any plausible ratio.").arg(e.Name));
  if (e.UncompressedSize >= (qint64(1) << 31) - 1)
    throw EZipError(
        QStringLiteral("The entry \"%1\" is too large to read into memory.").arg(e.Name));
  const qint64 size = FIn->Size();
  if (e.LocalHeaderOffset + 30 > size)
    throw broken("its header lies outside the archive");
  FIn->SetPosition(e.LocalHeaderOffset);
  const QByteArray lh = FIn->ReadBytes(30);
  if (lh.size() < 30 || Get32(lh.constData()) != kLocalSig)
    throw broken("no local header");
  // The lengths come from the local header, since its extra field may differ from the directory's:
  // the writer can leave 20 bytes here and none there.
  const qint64 dataStart =
      e.LocalHeaderOffset + 30 + Get16(lh.constData() + 26) + Get16(lh.constData() + 28);
  if (dataStart > size || e.CompressedSize > size - dataStart)
    throw broken("its data lies outside the archive");
  FIn->SetPosition(dataStart);
  const QByteArray packed = FIn->ReadBytes(e.CompressedSize);
  if (packed.size() != e.CompressedSize)
    throw broken("its data is cut short");
  QByteArray out;
  if (e.Method == zmStored) {
    if (e.CompressedSize != e.UncompressedSize)
      throw broken("stored sizes differ");
    out = packed;
  } else {
    out.resize(e.UncompressedSize);
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
      throw broken("cannot start decompressing");
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    z.avail_in = uInt(packed.size());
    char probe;
    // zlib rejects a null output pointer, so an empty entry gets the address of probe with no room
    // to write.
    z.next_out = reinterpret_cast<Bytef *>(out.isEmpty() ? &probe : out.data());
    z.avail_out = uInt(out.size());
    int rc = inflate(&z, Z_FINISH);
    // Inflate stops at the end of the buffer: one more byte shows whether
    // the data would go on past the declared size.
    if (rc != Z_STREAM_END && z.avail_out == 0) {
      z.next_out = reinterpret_cast<Bytef *>(&probe);
      z.avail_out = 1;
      rc = inflate(&z, Z_FINISH);
      if (z.avail_out == 0) {
        inflateEnd(&z);
        throw broken("it unpacks to more than its declared size");
      }
    }
    const qint64 produced = qint64(z.total_out);
    inflateEnd(&z);
    // Catches both a stream that breaks off or is corrupt and one that ends before the declared
    // size.
    if (rc != Z_STREAM_END || produced != e.UncompressedSize)
      throw broken("the compressed data is invalid");
  }
  if (ZipCrc32(out.constData(), out.size()) != e.Crc32)
    throw broken("CRC mismatch");
  return out;
}

// ---------------------------------------------------------------- entry reader

struct TZipEntryReader::TInflate {
  z_stream Z{};
  // Tells the destructor whether there is a stream to end. The constructor below can throw after
  // creating this object but before zlib has started.
  bool Started = false;
  ~TInflate() {
    if (Started)
      inflateEnd(&Z);
  }
};

// Makes the checks that need no data and leaves FNext and FLeft at the packed bytes. The entry is
// copied, and the ratio cap is the one set on the archive at this moment.
TZipEntryReader::TZipEntryReader(TZipReader &zip, int index)
    : FIn(zip.FIn), FEntry(zip.FEntries.at(index)) {
  const TZipEntry &e = FEntry;
  if (e.Method != zmStored && e.Method != zmDeflate)
    throw EZipError(
        QStringLiteral("The entry \"%1\" uses compression method %2.").arg(e.Name).arg(e.Method));
  if (e.UncompressedSize > (qint64(1) << 20) &&
      (e.CompressedSize == 0 || e.UncompressedSize / e.CompressedSize > zip.FMaxRatio))
    throw EZipError(
        QStringLiteral("The entry \"%1\" is compressed beyond any plausible ratio.").arg(e.Name));
  const qint64 size = FIn->Size();
  if (e.LocalHeaderOffset + 30 > size)
    Broken("its header lies outside the archive");
  FIn->SetPosition(e.LocalHeaderOffset);
  const QByteArray lh = FIn->ReadBytes(30);
  if (lh.size() < 30 || Get32(lh.constData()) != kLocalSig)
    Broken("no local header");
  FNext = e.LocalHeaderOffset + 30 + Get16(lh.constData() + 26) + Get16(lh.constData() + 28);
  if (FNext > size || e.CompressedSize > size - FNext)
    Broken("its data lies outside the archive");
  FLeft = e.CompressedSize;
  if (e.Method == zmStored) {
    if (e.CompressedSize != e.UncompressedSize)
      Broken("stored sizes differ");
  } else {
    FInflate = std::make_unique<TInflate>();
    if (inflateInit2(&FInflate->Z, -MAX_WBITS) != Z_OK)
      Broken("cannot start decompressing");
    FInflate->Started = true;
  }
}

TZipEntryReader::~TZipEntryReader() = default;

void TZipEntryReader::Broken(const char *why) const {
  throw EZipError(
      QStringLiteral("The entry \"%1\" is damaged: %2.").arg(FEntry.Name, QLatin1String(why)));
}

// The next packed bytes, up to `count`.
qint64 TZipEntryReader::Take(char *buffer, qint64 count) {
  const qint64 n = std::min(count, FLeft);
  // Seeks on each call, so the stream may have been moved since the last one.
  FIn->SetPosition(FNext);
  if (n > 0 && FIn->Read(buffer, n) != n)
    Broken("its data is cut short");
  FNext += n;
  FLeft -= n;
  return n;
}

// Fills the buffer as far as it can and carries the CRC and the byte count from call to call. The
// size and CRC are settled only when the end of the data is seen, so a caller should read on until
// it gets 0.
qint64 TZipEntryReader::Read(char *buffer, qint64 count) {
  if (FEnded || count <= 0)
    return 0;
  count = std::min<qint64>(count, 1 << 30);
  qint64 produced = 0;
  bool finished = false;
  if (!FInflate) {
    produced = Take(buffer, count);
    // Stored data ends with its last packed byte, so the final checks run in the same call that
    // delivers it. An empty entry finishes on the first call.
    finished = FLeft == 0;
  } else {
    z_stream &z = FInflate->Z;
    z.next_out = reinterpret_cast<Bytef *>(buffer);
    z.avail_out = uInt(count);
    while (z.avail_out > 0) {
      // Loads more only once zlib has used up the previous 64 KiB, because Take overwrites the
      // same buffer.
      if (z.avail_in == 0 && FLeft > 0) {
        if (FPacked.isEmpty())
          FPacked.resize(1 << 16);
        const qint64 n = Take(FPacked.data(), FPacked.size());
        z.next_in = reinterpret_cast<Bytef *>(FPacked.data());
        z.avail_in = uInt(n);
      }
      const int rc = inflate(&z, Z_NO_FLUSH);
      if (rc == Z_STREAM_END) {
        finished = true;
        break;
      }
      // With no packed bytes left and no end marker seen, inflate returns Z_BUF_ERROR, so data
      // that breaks off raises an error here instead of looping.
      if (rc != Z_OK)
        Broken("the compressed data is invalid");
    }
    produced = count - qint64(z.avail_out);
  }
  FProduced += produced;
  if (FProduced > FEntry.UncompressedSize)
    Broken("it unpacks to more than its declared size");
  FCrc = ZipCrc32(buffer, produced, FCrc);
  // A deflated entry may fill the buffer before its end marker is read. Reading 100 bytes into a
  // 100-byte buffer can return 100 with the end still unseen. The next call then produces 0 bytes,
  // reaches the marker and makes these checks.
  if (finished) {
    FEnded = true;
    if (FProduced != FEntry.UncompressedSize)
      Broken("the compressed data is invalid");
    if (FCrc != FEntry.Crc32)
      Broken("CRC mismatch");
  }
  return produced;
}
