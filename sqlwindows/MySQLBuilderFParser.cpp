#include "sqlwindows/MySQLBuilderF.h"

// The builder's dialect. Apart from the metadata side of the window: the
// query builder core and the metadata model declare words of one spelling.
#include "querybuilder/core/QBMySQLParser.h"

std::unique_ptr<TQBSelectParser> TMyQueryBuilderFrame::CreateParser() {
  return MakeQBParser<TQBMySelectParser>();
}
