// The diagram file reader over any bytes: a text is refused with its error
// or read into records; records read from a text are written and read again
// to the same records, so that a diagram once opened saves and reopens
// unchanged.

#include "designer/persist/vDBDPersist.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput input(Data, Size);
  TvDBDFileModel file;
  try {
    file = ReadDiagramXml(input.Rest());
  } catch (const EvDBDFileError &) {
    return 0;
  }
  const QByteArray written = WriteDiagramXml(file);
  TvDBDFileModel again;
  try {
    again = ReadDiagramXml(written);
  } catch (const EvDBDFileError &) {
    fuzz::Check(false, "a written diagram that cannot be read back");
  }
  fuzz::Check(WriteDiagramXml(again) == written, "a diagram that changes when saved again");
  return 0;
}
