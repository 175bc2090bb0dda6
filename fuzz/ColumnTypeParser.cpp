// Column types as the server writes them ("decimal(10,2) unsigned",
// "enum('a','b')"): any text gives a type without reading past it.

#include "metadata/MySQLMetaObjects.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const QString text = fuzz::TInput(Data, Size).Text();
  const TMyColumnType type = ParseMyColumnType(text);
  fuzz::Check(type.Values.size() <= text.size(), "the value list comes from the text");
  return 0;
}
