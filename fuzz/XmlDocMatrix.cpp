// The XML document reader over any bytes: the first option byte picks the
// data location and one of a few selections. A document loads or fails
// with its error; a loaded one gives a matrix whose every cell answers.

#include "importlib/files/Infeed3XMLDoc.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  static const char *const paths[] = {"/", "//*", "/*/*", "//@*", "//text()", "//*[@id]"};
  fuzz::TInput input(Data, Size);
  const uint8_t options = input.Byte();
  TXMLDocFile doc;
  try {
    doc.LoadFromBytes(input.Rest());
  } catch (const EInfeedError &) {
    return 0;
  }
  doc.SetDataLocation(options & 1 ? tlSubNodes : tlAttributes);
  doc.SetXPath(QString::fromLatin1(paths[(options >> 1) % 6]));
  fuzz::Check(doc.ColCount() >= 2 && doc.RowCount() >= 1, "a matrix without its header");
  for (int c = 0; c < doc.ColCount(); ++c)
    for (int r = 0; r < doc.RowCount(); ++r)
      (void)doc.Cells(c, r);
  return 0;
}
