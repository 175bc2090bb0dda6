#include "sqlwindows/MySQLBuilderF.h"

// The builder's dialect. Apart from the metadata side of the window: the
// query builder core and the metadata model declare words of one spelling.
#include "querybuilder/core/QBMySQLParser.h"

std::unique_ptr<TQBSelectParser> TMyQueryBuilderFrame::CreateParser() {
  std::unique_ptr<TQBMySelectParser> parser = MakeQBParser<TQBMySelectParser>();
  // Asked each time: the frame's database may change under its pages.
  parser->TableNamesKeepCase = [this, alive = std::weak_ptr<int>(FParsersMayAsk)] {
    return !alive.expired() && TableNamesKeepCase();
  };
  return parser;
}
