/*
 * Gives the builder's query pages a MySQL parser bound to the page.
 */
#include "querybuilder/components/MySQLQueryBuilder.h"

#include "querybuilder/core/QBMySQLParser.h"

std::unique_ptr<TQBSelectParser> TMySQLQueryBuilder::CreateParser(TQBQueryPage *AParent) {
  return MakeQBParser<TQBMySelectParser>(AParent);
}
