// The import template reader over any file, with the round trip of its
// writer (see TemplateRoundTrip.h).

#include "wizards/import/ImportEngine.h"

#include "fuzz/TemplateRoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TemplateRoundTrip<TImportEngine>("template.imt", Data, Size);
  return 0;
}
