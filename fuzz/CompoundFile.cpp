// The compound-file reader over any bytes: it opens the directory and reads
// every stream, or stops with its error, and ends; no stream comes back with
// another size than its directory entry gives.

#include "platform/office/CompoundFile.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
  try {
    TBytesStream in(bytes);
    TCompoundFileReader reader(&in);
    for (const QString &name : reader.StreamNames()) {
      try {
        const QByteArray stream = reader.ReadStream(name);
        if (stream.size() != reader.StreamSize(name))
          fuzz::Fail("a stream came back with another size than its directory entry", name);
        if (stream.size() > bytes.size())
          fuzz::Fail("a stream came back larger than the file", name);
      } catch (const ECompoundFileError &) {
      }
    }
  } catch (const ECompoundFileError &) {
  }
  return 0;
}
