/*
 * Gives the query builder tests a shown builder and in-memory data sets for its boxes. In the
 * first fixture a test makes a set with Set or SetOfInts and passes it to Add, which puts a box
 * for it among the builder's tables. The second works the other way round: its builder asks for a
 * table's fields through a callback, and the callback makes the set. Both fixtures own their sets
 * and hand out raw pointers to them.
 */
#pragma once

// A single-query builder of the MySQL dialect with the pinned test font, and
// small in-memory tables with typed columns for its boxes.

#include "querybuilder/components/MySQLQueryBuilder.h"
#include "querybuilder/components/QBLink.h"
#include "querybuilder/components/QBTable.h"
#include "querybuilder/components/QBWindow.h"
#include "querybuilder/core/QBMySQLParser.h"

#include "tests/support/MemoryDataSet.h"

#include <QCoreApplication>
#include <QFont>

#include <memory>
#include <utility>
#include <vector>

namespace qbtest {

using Columns = std::vector<std::pair<QString, TFieldType>>;

inline std::unique_ptr<tessaly::test::MemoryDataSet> MakeTable(const Columns &columns) {
  auto ds = std::make_unique<tessaly::test::MemoryDataSet>();
  for (const auto &[name, type] : columns)
    ds->AddColumn(name, type, type == ftString ? 40 : 0);
  return ds;
}

// Counts from 1: Names(3) gives c1, c2, c3, and an n of 0 gives an empty list.
inline QStringList Names(int n, const QString &prefix = QStringLiteral("c")) {
  QStringList names;
  for (int i = 0; i < n; ++i)
    names << prefix + QString::number(i + 1);
  return names;
}

struct TBuilderFixture {
  std::unique_ptr<TCustomQueryBuilder> B;
  // Held by pointer, so the address Set returns stays valid when the vector grows.
  std::vector<std::unique_ptr<tessaly::test::MemoryDataSet>> Sets;

  explicit TBuilderFixture(
      std::unique_ptr<TQBSelectParser> parser = MakeQBParser<TQBMySelectParser>()) {
    B = std::make_unique<TCustomQueryBuilder>();
    B->SetParser(std::move(parser));
    B->WorkArea()->SetBoxFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    B->resize(1000, 700);
    B->show();
    QCoreApplication::processEvents();
  }
  TDataSet *Set(const Columns &columns) {
    Sets.push_back(MakeTable(columns));
    return Sets.back().get();
  }
  TDataSet *SetOfInts(int n) {
    Columns c;
    for (const QString &name : Names(n))
      c.emplace_back(name, ftInteger);
    return Set(c);
  }
  TQBWorkArea *W() const { return B->WorkArea(); }
  TQBTable *Add(const QString &name, TDataSet *ds, const QString &alias = QString()) {
    return B->Tables()->AddTable(name, alias, ds);
  }
  static void Flush() { QCoreApplication::sendPostedEvents(); }
};

// A full builder of the MySQL dialect on screen, whose tables all have an
// integer column a and a string column b.
struct TFullBuilderOverAB {
  // Declared before B, so B is destroyed first and the sets given to its tables outlive it.
  std::vector<std::unique_ptr<tessaly::test::MemoryDataSet>> Sets;
  std::unique_ptr<TMySQLQueryBuilder> B = std::make_unique<TMySQLQueryBuilder>();

  TFullBuilderOverAB() {
    // The table name is ignored, so any name gets a new set with the same two columns.
    B->OnGetTableFields = [this](const QString &, TDataSet *&ds, TParams *&) {
      Sets.push_back(MakeTable({{"a", ftInteger}, {"b", ftString}}));
      ds = Sets.back().get();
    };
    B->resize(900, 600);
    B->show();
    QCoreApplication::processEvents();
  }
};

} // namespace qbtest
