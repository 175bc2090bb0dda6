// The export template reader over any file, with the round trip of its
// writer (see TemplateRoundTrip.h).

#include "wizards/export/ExportEngine.h"

#include "fuzz/TemplateRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TemplateRoundTrip<TExportEngine>("template.exp", Data, Size);
  return 0;
}
