// The XML view's tolerant reader over any bytes, as UTF-8 or UTF-16 and with
// each root requirement (the first option byte picks). A tree read whole
// writes a text that reads back whole as the same text; any other value is
// kept byte for byte.

#include "dataview/core/XmlDecoder.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t options = in.Byte();
  const QByteArray bytes = in.Rest();
  const bool utf16 = options & 1;
  const auto requirement = TRootNodeRequirement((options >> 1) % 3);
  TXmlDecoder d;
  d.LoadFromStream(bytes, utf16, requirement);
  d.ParseXml();
  fuzz::Check(d.OriginalBytes(utf16) == bytes, "the value read is not kept as it was");
  if (!d.ReadWhole()) {
    (void)d.SaveToStream(utf16); // shown and copied, never written back
    return 0;
  }
  const QByteArray saved = d.SaveToStream(utf16);
  TXmlDecoder again;
  again.LoadFromStream(saved, utf16, requirement);
  again.ParseXml();
  fuzz::Check(again.ReadWhole(), "a tree read whole writes a text that is not read whole",
              QString::fromUtf8(saved));
  fuzz::Check(again.SaveToStream(utf16) == saved, "a tree read whole is written differently twice",
              QString::fromUtf8(saved));
  return 0;
}
