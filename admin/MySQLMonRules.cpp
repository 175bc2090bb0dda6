/*
 * Sorts monitor events into kinds by the words in their text and tests the kind against the set
 * the options show.
 */
#include "admin/MySQLMonRules.h"

using namespace AppOptionTypes;

TSQLMonitorOperation ClassifyMonitorEvent(const QString &sql) {
  // A plain substring test in this order: "DISCONNECT" before "CONNECT".
  static const struct {
    const char *Word;
    TSQLMonitorOperation Kind;
  } words[] = {{"DISCONNECT", sqlmDisconnect}, {"CONNECT", sqlmConnect}, {"BEGIN", sqlmBegin},
               {"COMMIT", sqlmCommit},         {"ROLLBACK", sqlmRollback}, {"SHOW", sqlmShow},
               {"PING", sqlmPingServer}};
  const QString upper = sql.toUpper();
  // The first hit wins, even inside a name: "select * from showroom" counts as sqlmShow.
  for (const auto &w : words)
    if (upper.contains(QLatin1String(w.Word)))
      return w.Kind;
  return sqlmExecute;
}

bool IsMonitorEventHidden(const QString &sql, TSQLMonitorOperations shown) {
  // An empty set hides every event.
  return !(shown & ClassifyMonitorEvent(sql));
}
