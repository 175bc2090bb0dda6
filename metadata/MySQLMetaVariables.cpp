/*
 * Reads server variables or status counters with a SHOW statement into a list of name and value
 * pairs that is searched by name.
 */
#include "metadata/MySQLMetaDatabase.h"

QString MyVariablesSql(bool status, bool global) {
  if (!global)
    return MyVariablesSql(status);
  return status ? QStringLiteral("SHOW GLOBAL STATUS;") : QStringLiteral("SHOW GLOBAL VARIABLES;");
}

// Replaces the whole list, so pointers from FindByName do not outlive a call.
void TMyAbstractVariables::Refresh() {
  if (!FDatabase)
    throw EMetaError(QStringLiteral("The variables do not belong to a MySQL database."));
  if (!FDatabase->Active())
    throw EMetaError(DatabaseNotOpenedText(FDatabase->Name()));
  const TMyRows rows = FDatabase->ReadRows(MyVariablesSql(FStatus, FGlobal));
  // replaced only once the statement succeeded, so a failure keeps the last values
  std::vector<TMyVariable> items;
  items.reserve(rows.Rows.size());
  for (const QStringList &row : rows.Rows)
    items.push_back({row.value(0), row.value(1)});
  FItems = std::move(items);
}

// Ignores case and returns null for an unknown name.
const TMyVariable *TMyAbstractVariables::FindByName(const QString &name) const {
  for (const TMyVariable &v : FItems)
    if (v.Name.compare(name, Qt::CaseInsensitive) == 0)
      return &v;
  return nullptr;
}
