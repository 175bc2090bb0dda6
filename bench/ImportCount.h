#pragma once

// An import run into a destination that only counts its rows (taking one
// value of each), for the benchmarks that measure how a file is read.

#include "importlib/Infeed3.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

namespace bench {

inline qint64 CountImportedRows(TInfeed3 &Importer, const QString &File, const QStringList &Map) {
  Importer.SetFileName(File);
  Importer.SetImportDestination(TInfeedDestination::UserDefined);
  Importer.SetMap(Map);
  qint64 rows = 0;
  Importer.OnUserDefinedImport = [&](TInfeed3 *, TInfeedRow *Row) {
    benchmark::DoNotOptimize(Row->Get(1)->Value());
    ++rows;
  };
  Importer.Execute();
  return rows;
}

} // namespace bench
