// The decoding stream over any bytes in every character set: reads of
// random sizes, seeks and ReadString never write past the buffer asked for
// nor give more characters than asked, and the text read in pieces is the
// text read whole.

#include "foundation/storage/Charsets.h"
#include "foundation/core/EncoderStream.h"

#include "fuzz/FuzzSupport.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const TCharsetType charset = TCharsetType(in.Byte() % CharsetTypeCount);
  const uint8_t step = in.Byte();
  const uint8_t options = in.Byte();
  const QByteArray bytes = in.Rest();
  try {
    auto whole = TEncoderStream::CreateFromBytes(bytes, charset);
    whole->SetRaiseOnError(options & 1);
    QString all;
    whole->ReadString(0, whole->Size(), all);

    auto pieces = TEncoderStream::CreateFromBytes(bytes, charset);
    pieces->SetRaiseOnError(options & 1);
    QString read;
    const qint64 chunk = 1 + step % 64;
    std::vector<char16_t> buffer(size_t(chunk) + 1, u'\xfffe');
    for (int guard = 0;; ++guard) {
      fuzz::Check(guard <= bytes.size() + 1, "reading ends");
      buffer[size_t(chunk)] = u'\xfffe';
      const qint64 n = pieces->Read(buffer.data(), chunk);
      fuzz::Check(n >= 0 && n <= chunk, "a read gives at most what was asked");
      fuzz::Check(buffer[size_t(chunk)] == u'\xfffe', "a read writes inside its buffer");
      if (n == 0)
        break;
      read += QStringView(buffer.data(), n);
    }
    if (!(options & 1))
      fuzz::Check(read == all, "the text read in pieces is the text read whole");
    if (whole->Size() > 0) {
      const qint64 at = qint64(step) % whole->Size();
      whole->Seek(at, soBeginning);
      QString tail;
      whole->ReadString(whole->Size() - at, tail);
      if (!(options & 1))
        fuzz::Check(tail == all.mid(at), "a seek reads on from its place");
    }
  } catch (const Exception &) {
  }
  return 0;
}
