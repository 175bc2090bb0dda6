// The HTML table reader over any bytes, with and without a row limit (the
// first option byte): it loads, and every table it gives has rows within
// the limit.

#include "importlib/files/Infeed3HTML.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput input(Data, Size);
  const int limit = input.Byte() % 4;
  THTMLFile page;
  page.LoadFromBytes(input.Rest(), limit);
  fuzz::Check(page.Loaded(), "a page that does not load");
  for (const THTMLTable &table : page.TableList())
    fuzz::Check(limit == 0 || int(table.Rows.size()) <= limit + 1, "a row limit not kept");
  return 0;
}
