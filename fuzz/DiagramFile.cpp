// The diagram file reader over any bytes (either form): a text is refused
// with its error or read into records; records read from a text are written and read again
// to the same records, so that a diagram once opened saves and reopens
// unchanged.

#include "designer/persist/vDBDPersist.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput input(Data, Size);
  TvDBDFileModel file;
  const QByteArray data = input.Rest();
  if (!data.isEmpty() && data.at(0) == '\x02') {
    // The older binary form: refused or read into records that can be written.
    try {
      file = ReadDiagramBinary(data);
    } catch (const EvDBDFileError &) {
      return 0;
    }
    fuzz::Check(!WriteDiagramXml(file).isEmpty(), "records of the binary form that cannot be written");
    return 0;
  }
  try {
    file = ReadDiagramXml(data);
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
