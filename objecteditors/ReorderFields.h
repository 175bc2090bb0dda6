#pragma once

// Puts the columns of a table into a wanted order on the server: MODIFY
// COLUMN ... FIRST / AFTER statements where the server can move columns,
// else a rebuild through a copy of the table.

#include "sqllang/MySqlSupportedFeatures.h"

#include <QStringList>

class TMyDatabase;
class TMyTable;

class TReorderFields {
public:
  TReorderFields(TMyTable *table, const QStringList &order);

  // True when the columns were reordered.
  bool Reorder();

  // The statements of the move method ("" when nothing moves).
  QString MoveScript() const;
  // The capability set that chooses the method: the server's unless set.
  void SetFeatures(TMySqlSupportedFeaturesPtr features) { FFeatures = std::move(features); }

private:
  bool MoveMethod();
  bool RebuildMethod();
  QString FreeTableName(const QString &prefix) const;

  TMyTable *FTable;
  QStringList FOrder;
  TMyDatabase *FDatabase;
  TMySqlSupportedFeaturesPtr FFeatures;
};
