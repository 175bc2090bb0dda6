#pragma once

// The full query builder of the MySQL dialect: every page reads and writes
// its query with the MySQL parser.

#include "querybuilder/components/QBFullQueryBuilder.h"

class TMySQLQueryBuilder : public TFullQueryBuilder {
  Q_OBJECT
public:
  using TFullQueryBuilder::TFullQueryBuilder;

protected:
  std::unique_ptr<TQBSelectParser> CreateParser(TQBQueryPage *AParent) override;
};
