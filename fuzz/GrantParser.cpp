// Lines of SHOW GRANTS as a server (or a hostile one) could send them: each
// is taken apart or left alone, and the parts come from the line.

#include "metadata/MySQLMetaAccounts.h"

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  const QString line = fuzz::TInput(Data, Size).Text();
  TMyGrantLine grant;
  ParseMyGrantLine(line, grant);
  return 0;
}
