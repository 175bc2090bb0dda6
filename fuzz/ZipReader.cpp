// The ZIP reader over any bytes: it opens the archive and reads every entry,
// or stops with its error, and ends; no entry unpacks past the caps.

#include "platform/office/Zip.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const QByteArray bytes(reinterpret_cast<const char *>(Data), qsizetype(Size));
  try {
    TBytesStream in(bytes);
    TZipReader zip(&in, 64 << 20);
    for (int i = 0; i < zip.Count(); ++i) {
      try {
        const QByteArray entry = zip.Read(i);
        if (entry.size() != zip.Entry(i).UncompressedSize)
          fuzz::Fail("an entry came back with another size than its directory says");
      } catch (const EZipError &) {
      }
    }
  } catch (const EZipError &) {
  }
  return 0;
}
