// The dataset's filter parser: any expression compiles or is refused with
// the parser's error, and evaluating it over a record of every value kind
// gives a value or the parser's error, quickly (no search over every split
// of a LIKE pattern).

#include "dataaccess/dataset/ZParser.h"
#include "platform/rtl/Variants.h"

#include "fuzz/FuzzSupport.h"

#include <QDate>

namespace {

void setRecord(TZParser &parser) {
  parser.SetVar(QStringLiteral("A"), 1);
  parser.SetVar(QStringLiteral("X"), Null());
  parser.SetVar(QStringLiteral("NAME"), QStringLiteral("John  "));
  parser.SetVar(QStringLiteral("F"), 2.5);
  parser.SetVar(QStringLiteral("BIG"), qlonglong(5000000000LL));
  parser.SetVar(QStringLiteral("FLAG"), true);
  parser.SetVar(QStringLiteral("D"), QDate(2021, 3, 4));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size) {
  fuzz::TInput in(Data, Size);
  const uint8_t kind = in.Byte();
  TZParser parser;
  parser.SetDatabaseType(kind & 1 ? dtMySql : dtUnknown);
  setRecord(parser);
  try {
    parser.SetEquation(in.Text());
    setRecord(parser);
    parser.Evalute();
  } catch (const Exception &) {
  }
  return 0;
}
