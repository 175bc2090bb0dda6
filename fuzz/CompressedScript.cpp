// The compressed script reader over damaged and forged part files: a header
// from the input, then either the input's own bytes or a real zlib stream
// of them, cut into up to three parts at places from the input (and maybe
// truncated). The reader gives the script or an error; a part that is not
// whole never passes as a script.

#include "foundation/core/CompressedFileStream.h"

#include "fuzz/FuzzSupport.h"

#include <QDir>
#include <QFile>

#include <zlib.h>

namespace {

void put(const QString &path, const QByteArray &bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
    f.write(bytes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t mode = in.Byte();
  QByteArray header;
  for (int i = 0; i < CompressedHeaderSize; ++i)
    header += char(in.Byte());
  const uint8_t cut1 = in.Byte(), cut2 = in.Byte();
  QByteArray payload = in.Rest();
  if (mode & 1) {
    uLongf length = compressBound(uLong(payload.size()));
    QByteArray z(qsizetype(length), '\0');
    if (compress2(reinterpret_cast<Bytef *>(z.data()), &length,
                  reinterpret_cast<const Bytef *>(payload.constData()), uLong(payload.size()),
                  Z_DEFAULT_COMPRESSION) != Z_OK)
      return 0;
    z.truncate(qsizetype(length));
    if (mode & 2)
      z.chop(qMin<qsizetype>(z.size(), cut2 % 8)); // a stream cut short
    payload = z;
  }
  static const QString dir = QDir::temp().filePath(
      QStringLiteral("tessaly-fuzz-zsq-%1").arg(QCoreApplication::applicationPid()));
  QDir().mkpath(dir);
  const QString first = dir + QStringLiteral("/script.zsq");
  for (int i = 1; i <= 3; ++i)
    QFile::remove(CompressedPartFileName(first, i));
  // Up to three parts, each with the header.
  const int parts = 1 + (mode >> 2) % 3;
  const qsizetype a = parts > 1 ? qMin<qsizetype>(payload.size(), cut1) : payload.size();
  const qsizetype b = parts > 2 ? qMin<qsizetype>(payload.size(), a + cut2) : payload.size();
  put(first, header + payload.left(a));
  if (parts > 1)
    put(CompressedPartFileName(first, 1), header + payload.mid(a, b - a));
  if (parts > 2)
    put(CompressedPartFileName(first, 2), header + payload.mid(b));
  try {
    TCompressedFileHeader h;
    TDecompressor reader(first, h, dir + QStringLiteral("/out.sql"), nullptr);
    reader.Run();
  } catch (const Exception &) {
  }
  return 0;
}
