/*
 * Turns an account's grants into grid cells and the user's grid choices back into grants and
 * revokes. TGrantRows is filled in a fixed order: SetTarget picks the columns, AddRow and Sort
 * build the rows, LoadPrivileges sets the cell states. Editing methods funnel into
 * ChangeRowPrivilege, which changes the TMyUser object but not the cells; ApplyGrants then sends
 * the changes and reloads the cells. Row numbers index the unfiltered list, column numbers index
 * FColumns, and the filter decides which rows the "on all" commands reach. The free functions at
 * the end handle the column grid and the script text.
 */
#include "admin/GrantManagerRules.h"

#include "foundation/localization/MessageStrings.h"
#include "platform/rtl/SysUtils.h"

#include <algorithm>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Plain char pointers let the table be constexpr; MakeColumn wraps them for the grid.
struct TColumnDef {
  TMyPrivilege Privilege;
  const char *Caption;
  const char *Name;
};

// The object grid's privilege columns in their design order.
constexpr TColumnDef ObjectColumnDefs[] = {
    {myprSelect, "SEL", "dgGrantsSelect"},
    {myprInsert, "INS", "dgGrantsInsert"},
    {myprUpdate, "UPD", "dgGrantsUpdate"},
    {myprDelete, "DEL", "dgGrantsDelete"},
    {myprCreate, "CRT", "dgGrantsCreate"},
    {myprDrop, "DROP", "dgGrantsDrop"},
    {myprReferences, "REF", "dgGrantsReference"},
    {myprIndex, "IND", "dgGrantsIndex"},
    {myprAlter, "ALT", "dgGrantsAlter"},
    {myprTmpTable, "TMP", "dgGrantsTmpTable"},
    {myprLock, "LOCK", "dgGrantsLock"},
    {myprCreateView, "CRT VIEW", "dgGrantsCreateView"},
    {myprShowView, "SHOW VIEW", "dgGrantsShowView"},
    {myprCreateRoutine, "CRT ROUTINE", "dgGrantsCreateRoutine"},
    {myprAlterRoutine, "ALT ROUTINE", "dgGrantsAlterRoutine"},
    {myprExecute, "EXEC", "dgGrantsExecute"},
    {myprEvent, "EVENT", "dgGrantsEvent"},
    {myprTrigger, "TRIGGER", "dgGrantsTrigger"},
};

TGrantColumn MakeColumn(const TColumnDef &def) {
  return {def.Privilege, QLatin1String(def.Caption), QLatin1String(def.Name)};
}

// With host set the rows are databases, and the privileges for temporary tables, locks, creating
// routines and events get a column only then; the rest depend on the server's features alone.
bool Visible(TMyPrivilege privilege, bool host, const IMySqlSupportedFeatures &f) {
  switch (privilege) {
  case myprTmpTable:
  case myprLock:
    return host && f.IsLockPrivilegeSupported();
  case myprCreateView:
  case myprShowView:
    return f.IsViewSupported();
  case myprCreateRoutine:
    return host && f.IsRoutinePrivilegeSupported();
  case myprAlterRoutine:
  case myprExecute:
    return f.IsRoutinePrivilegeSupported();
  case myprEvent:
    return host && f.IsEventSupported();
  case myprTrigger:
    return f.IsTriggerPrivilegeSupported();
  default:
    return true;
  }
}

} // namespace

// Views count as tables here. Where the GRANT command takes no object type, functions are looked
// up and changed as procedures. An unknown kind throws, so RowObjectKind and IsEditable throw for
// such a row too.
TMyDBObject ImageIndexToMyDBObj(int kind, const IMySqlSupportedFeatures &features) {
  switch (kind) {
  case 0:
  case 1:
    return mydboDatabase;
  case grkTable:
  case grkView:
    return mydboTable;
  case 4:
    return mydboField;
  case grkProcedure:
    return mydboProcedure;
  case grkFunction:
    return features.IsGrantCommandObjTypeSupported() ? mydboFunction : mydboProcedure;
  default:
    throw Exception(QStringLiteral("Internal error in function ImageIndexToMyDBObj"));
  }
}

// The order of the tests decides the state: a privilege held on the whole object wins over the
// same one held on columns. With ALL PRIVILEGES and no GRANT OPTION, myprSelect gives gcsGranted
// and myprGrant gives gcsRevoked.
int GrantCellState(const TMyGrant *grant, TMyPrivilege privilege) {
  if (!grant)
    return gcsRevoked;
  // ALL PRIVILEGES, as the server reports a grant of every privilege, holds
  // each of them but GRANT OPTION.
  if (grant->HasPrivilege(privilege) || (privilege != myprGrant && grant->HasPrivilege(myprAllPrivileges)))
    return grant->HasPrivilege(myprGrant) ? gcsGrantedWithOption : gcsGranted;
  // Reached only when the object itself does not hold the privilege; one column that has it is
  // enough.
  for (const TMyColumnGrant &column : grant->ColumnGrants())
    if (column.Privileges.contains(privilege))
      return gcsColumnGrants;
  return gcsRevoked;
}

QList<TGrantColumn> ObjectGrantColumns(bool hostSelected, const IMySqlSupportedFeatures &features) {
  QList<TGrantColumn> columns;
  for (const TColumnDef &def : ObjectColumnDefs)
    if (def.Privilege != myprTrigger && Visible(def.Privilege, hostSelected, features))
      columns << MakeColumn(def);
  // Trigger is left out of the loop above because its place differs by view. It is taken as the
  // last entry of ObjectColumnDefs, so it must stay last there.
  if (Visible(myprTrigger, hostSelected, features)) {
    // After SHOW VIEW for a database, after EVENT (the last one) for a host.
    const TGrantColumn trigger = MakeColumn(ObjectColumnDefs[std::size(ObjectColumnDefs) - 1]);
    // For a database with every feature supported, SHOW VIEW is at index 10, so TRIGGER goes in at
    // 11, before ALT ROUTINE. Without a SHOW VIEW column it stays at the end.
    int at = int(columns.size());
    if (!hostSelected)
      for (int i = 0; i < columns.size(); ++i)
        if (columns[i].Privilege == myprShowView)
          at = i + 1;
    columns.insert(at, trigger);
  }
  return columns;
}

// The order is shared: LoadColumnGrants fills its cells by it, and ChangeColumnPrivilege takes an
// index into it.
QList<TGrantColumn> ColumnGrantColumns() {
  return {{myprSelect, QStringLiteral("SEL"), QStringLiteral("gColumnGrantsSelect")},
          {myprInsert, QStringLiteral("INS"), QStringLiteral("gColumnGrantsInsert")},
          {myprUpdate, QStringLiteral("UPD"), QStringLiteral("gColumnGrantsUpdate")},
          {myprReferences, QStringLiteral("REF"), QStringLiteral("gColumnGrantsReference")}};
}

// One-digit keys that Sort compares as text: tables, procedures, functions, views, databases, then
// any other kind.
QString GrantRowSortKind(int kind) {
  switch (kind) {
  case grkDatabase:
    return QStringLiteral("6");
  case grkTable:
    return QStringLiteral("1");
  case grkProcedure:
    return QStringLiteral("2");
  case grkFunction:
    return QStringLiteral("3");
  case grkView:
    return QStringLiteral("4");
  default:
    return QStringLiteral("9");
  }
}

// GrantOption is tested as well because it may be all the row holds, with every cell revoked.
// Grants on columns only count as granted too.
bool TGrantRow::Granted() const {
  return GrantOption ||
         std::any_of(Cells.begin(), Cells.end(), [](int c) { return c != gcsRevoked; });
}

// True when the account holds the option but no cell can show it, for example when it has GRANT
// OPTION alone or beside privileges on single columns.
bool TGrantRow::GrantOptionInNoCell() const {
  return GrantOption && !Cells.contains(gcsGrantedWithOption);
}

// ---------------------------------------------------------------------------
// The object grid

void TGrantRows::SetTarget(bool hostSelected, const QString &databaseName,
                           TMySqlSupportedFeaturesPtr features) {
  FHostSelected = hostSelected;
  FDatabaseName = hostSelected ? QString() : databaseName;
  // A null pointer keeps the features set before; they are dereferenced on the next step, so some
  // must be present by then.
  if (features)
    FFeatures = std::move(features);
  FColumns = ObjectGrantColumns(hostSelected, *FFeatures);
  // The old rows have cells sized for the old columns and must not outlive them.
  FRows.clear();
}

int TGrantRows::ColumnOf(TMyPrivilege privilege) const {
  for (int i = 0; i < FColumns.size(); ++i)
    if (FColumns[i].Privilege == privilege)
      return i;
  return -1;
}

// Gives the row one revoked cell per current column, so SetTarget has to run first. The real
// states come with LoadPrivileges.
void TGrantRows::AddRow(const QString &name, int kind) {
  TGrantRow row;
  row.Name = name;
  row.Kind = kind;
  row.Cells = QList<int>(FColumns.size(), gcsRevoked);
  FRows << row;
}

// Sorting moves rows, so row indexes taken earlier no longer hold. Names that differ only in case
// keep the order in which they were added.
void TGrantRows::Sort() {
  std::stable_sort(FRows.begin(), FRows.end(), [](const TGrantRow &a, const TGrantRow &b) {
    const QString ka = GrantRowSortKind(a.Kind), kb = GrantRowSortKind(b.Kind);
    if (ka != kb)
      return ka < kb;
    return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
  });
}

// For a host the row itself is the database and the object name stays empty; otherwise the row is
// an object inside FDatabaseName. The row index must be valid.
void TGrantRows::RowTarget(int row, QString &dbName, QString &objectName) const {
  const TGrantRow &r = FRows.at(row);
  if (FHostSelected) {
    dbName = r.Name;
    objectName.clear();
  } else {
    dbName = FDatabaseName;
    objectName = r.Name;
  }
}

TMyDBObject TGrantRows::RowObjectKind(int row) const {
  return ImageIndexToMyDBObj(FRows.at(row).Kind, *FFeatures);
}

// An empty name reloads every row; otherwise only rows with exactly this name, case included, and
// this kind. A null user sets the cells to revoked and clears the option.
void TGrantRows::LoadPrivileges(const TMyUser *user, const QString &name, int kind) {
  for (TGrantRow &row : FRows) {
    if (!name.isEmpty() && (row.Name != name || row.Kind != kind))
      continue;
    const int index = int(&row - FRows.data());
    QString db, object;
    RowTarget(index, db, object);
    const TMyDBObject objKind = RowObjectKind(index);
    const TMyGrant *grant = user ? user->Grants().FindHeld(db, object, objKind) : nullptr;
    row.GrantOption = grant && grant->HasPrivilege(myprGrant);
    // Applicability is checked first, because GrantCellState would report a grant of ALL
    // PRIVILEGES as held in every column, even one that means nothing for this object.
    for (int c = 0; c < FColumns.size(); ++c)
      row.Cells[c] = IsPrivilegeApplicable(FColumns[c].Privilege, objKind, *FFeatures)
                         ? GrantCellState(grant, FColumns[c].Privilege)
                         : gcsRevoked;
  }
}

// Out-of-range indexes give false, which callers rely on when they pass -1 for no focus or -2 for
// no column.
bool TGrantRows::IsEditable(int row, int column) const {
  if (row < 0 || row >= FRows.size() || column < 0 || column >= FColumns.size())
    return false;
  return IsPrivilegeApplicable(FColumns[column].Privilege, RowObjectKind(row), *FFeatures);
}

// Only stores the conditions; ShownRows evaluates them afresh on each call, so the "on all"
// commands follow the filter and the cells as they are at that moment.
void TGrantRows::SetFilter(bool grantedOnly, const QString &namePrefix) {
  FGrantedOnly = grantedOnly;
  FNamePrefix = namePrefix;
}

bool TGrantRows::IsShown(int row) const {
  const TGrantRow &r = FRows.at(row);
  if (FGrantedOnly && !r.Granted())
    return false;
  return FNamePrefix.isEmpty() || r.Name.startsWith(FNamePrefix, Qt::CaseInsensitive);
}

QList<int> TGrantRows::ShownRows() const {
  QList<int> rows;
  for (int i = 0; i < FRows.size(); ++i)
    if (IsShown(i))
      rows << i;
  return rows;
}

TGrantRows::TEnabled TGrantRows::Enabled(int row, int column) const {
  TEnabled e;
  const QList<int> shown = ShownRows();
  e.AllOnAll = !shown.isEmpty();
  // These flags depend on the column and the shown rows, not on the focused row, so they are set
  // even when row is -1. One editable cell that would change is enough to enable a command.
  if (column >= 0 && column < FColumns.size())
    for (int r : shown) {
      if (!IsEditable(r, column))
        continue;
      const int v = FRows[r].Cells[column];
      e.GrantOnAll = e.GrantOnAll || v == gcsRevoked;
      e.GrantOnAllWithGO = e.GrantOnAllWithGO || v != gcsGrantedWithOption;
      e.RevokeOnAll = e.RevokeOnAll || v != gcsRevoked;
    }
  if (row < 0 || row >= FRows.size())
    return e;
  const QList<int> &cells = FRows[row].Cells;
  // A cell with grants on columns only is not gcsRevoked, so it enables Revoke and not Grant.
  if (IsEditable(row, column)) {
    e.Grant = cells[column] == gcsRevoked;
    e.Revoke = cells[column] != gcsRevoked;
  }
  bool anyGranted = false;
  for (int c = 0; c < FColumns.size(); ++c) {
    if (!IsEditable(row, c))
      continue;
    anyGranted = anyGranted || cells[c] == gcsGranted;
    e.RevokeGO = e.RevokeGO || cells[c] == gcsGrantedWithOption;
    e.GrantAll = e.GrantAll || cells[c] == gcsRevoked;
    e.GrantAllWithGO = e.GrantAllWithGO || cells[c] != gcsGrantedWithOption;
    e.RevokeAll = e.RevokeAll || cells[c] != gcsRevoked;
  }
  // The option can be added along with the focused privilege or to one already held. With SEL
  // granted and focused and INS revoked, Grant is false but anyGranted is true, so GrantGO is on.
  e.GrantGO = e.Grant || anyGranted;
  // The option may be all the row holds: it can still be taken back.
  e.RevokeGO = e.RevokeGO || FRows[row].GrantOption;
  e.RevokeAll = e.RevokeAll || FRows[row].GrantOption;
  return e;
}

// A column of 0 or more means that privilege, -1 means ALL PRIVILEGES, and -2 means none, leaving
// just the grant option. The result says whether any change was requested, so callers know if
// there is something to apply. The cells keep their old states until LoadPrivileges runs.
bool TGrantRows::ChangeRowPrivilege(TMyUser *user, int row, int column, bool withGrantOption,
                                    bool grant) const {
  if (!user || row < 0 || row >= FRows.size())
    return false;
  QString db, object;
  RowTarget(row, db, object);
  if (db.isEmpty() && object.isEmpty())
    return false;
  const TMyDBObject kind = RowObjectKind(row);
  auto change = [&](TMyPrivilege privilege) {
    if (grant)
      user->GrantPrivilege(privilege, db, kind, object);
    else
      user->RevokePrivilege(privilege, db, kind, object);
  };
  bool changed = false;
  // The option belongs to the whole row, not to one privilege: once it is held, GrantCellState
  // shows each granted cell of the row as granted with option.
  if (withGrantOption) {
    change(myprGrant);
    changed = true;
  }
  TMyPrivilege privilege = myprUnknown;
  if (column == -1)
    privilege = myprAllPrivileges;
  else if (IsEditable(row, column))
    privilege = FColumns[column].Privilege;
  if (privilege != myprUnknown) {
    change(privilege);
    changed = true;
    // A cell showing "Has grants for columns" holds the privilege on columns
    // only: taking it back takes it from those columns, or nothing would go.
    if (!grant && column >= 0 && FRows[row].Cells.value(column) == gcsColumnGrants)
      if (const TMyGrant *held = user->Grants().FindHeld(db, object, kind)) {
        // The names are copied first so that the loop over ColumnGrants has ended before
        // RevokePrivilege works on the same user's grants.
        QStringList columns;
        for (const TMyColumnGrant &c : held->ColumnGrants())
          if (c.Privileges.contains(privilege))
            columns << c.ColumnName;
        // This overload takes the column name before the table name, unlike the object overload,
        // which has the kind in that position.
        for (const QString &name : columns)
          user->RevokePrivilege(privilege, db, name, object);
      }
  }
  return changed;
}

// Other values, such as gcsColumnGrants, are states to display and not choices, so they change
// nothing.
bool TGrantRows::ChooseCellValue(TMyUser *user, int row, int column, int value) const {
  if (!IsEditable(row, column))
    return false;
  switch (value) {
  case gcsGranted:
    return ChangeRowPrivilege(user, row, column, false, true);
  case gcsRevoked:
    return ChangeRowPrivilege(user, row, column, false, false);
  case gcsGrantedWithOption:
    return ChangeRowPrivilege(user, row, column, true, true);
  default:
    return false;
  }
}

// On a revoked cell the privilege is granted together with the option. On any other cell only the
// option is added, leaving the privileges as they are.
bool TGrantRows::GrantGrantOption(TMyUser *user, int row, int column) const {
  if (IsEditable(row, column) && FRows[row].Cells[column] == gcsRevoked)
    return ChangeRowPrivilege(user, row, column, true, true);
  // GRANT OPTION alone: no column.
  return ChangeRowPrivilege(user, row, -2, true, true);
}

// Since -2 is neither "all" nor an editable column, ChangeRowPrivilege revokes myprGrant and
// nothing else.
bool TGrantRows::RevokeGrantOption(TMyUser *user, int row) const {
  return ChangeRowPrivilege(user, row, -2, true, false);
}

bool TGrantRows::ChangeOnAll(TMyUser *user, int column, bool grant, bool withGrantOption) const {
  if (column < 0 || column >= FColumns.size())
    return false;
  // Cells already in this state are skipped. Granting without the option over a revoked and a
  // granted cell requests one change, for the revoked one.
  const int target =
      grant ? (withGrantOption ? gcsGrantedWithOption : gcsGranted) : gcsRevoked;
  // The call stands before the || so that it runs for each row; the other way round, the first
  // success would stop the remaining changes.
  bool changed = false;
  for (int r : ShownRows())
    if (IsEditable(r, column) && FRows[r].Cells[column] != target)
      changed = ChangeRowPrivilege(user, r, column, withGrantOption, grant) || changed;
  return changed;
}

// Unlike ChangeOnAll this compares no states: each shown row gets a request for ALL PRIVILEGES,
// and the option too if asked for.
bool TGrantRows::ChangeAllOnAll(TMyUser *user, bool grant, bool withGrantOption) const {
  bool changed = false;
  for (int r : ShownRows())
    changed = ChangeRowPrivilege(user, r, -1, withGrantOption, grant) || changed;
  return changed;
}

// A row outside the list stands for a change over many rows. On failure all rows are then
// reloaded, but on success none are, so the caller has to reload them itself.
void ApplyGrants(TGrantRows &rows, TMyUser *user, int row) {
  if (!user)
    return;
  // The refresh must precede the reload, because LoadPrivileges reads the user's grants in memory,
  // which still hold the edits that failed. The exception then goes on to the caller.
  try {
    user->Grants().Apply();
  } catch (...) {
    // What the server holds now, before the error is shown.
    user->Grants().Refresh();
    if (row >= 0 && row < rows.Count())
      rows.LoadPrivileges(user, rows.Row(row).Name, rows.Row(row).Kind);
    else
      rows.LoadPrivileges(user);
    throw;
  }
  if (row >= 0 && row < rows.Count())
    rows.LoadPrivileges(user, rows.Row(row).Name, rows.Row(row).Kind);
}

// Returns one row per given column, in the given order, with zeros where the user or a grant is
// absent. Cells are 1 or 0 and not gcs states. Views are found as well, since they are looked up
// as mydboTable.
QList<TColumnGrantRow> LoadColumnGrants(const TMyUser *user, const QString &dbName,
                                        const QString &objectName, const QStringList &columns) {
  const QList<TGrantColumn> privileges = ColumnGrantColumns();
  const TMyGrant *grant = user ? user->Grants().FindByName(dbName, objectName, mydboTable) : nullptr;
  QList<TColumnGrantRow> rows;
  for (const QString &name : columns) {
    TColumnGrantRow row;
    row.Name = name;
    const TMyColumnGrant *cg = grant ? grant->FindColumnGrant(name) : nullptr;
    for (const TGrantColumn &c : privileges)
      row.Cells << (cg && cg->Privileges.contains(c.Privilege) ? 1 : 0);
    rows << row;
  }
  return rows;
}

// A column of -1 changes all four privileges; any other value outside 0 to 3 matches none and
// returns false. An empty name is refused before anything is changed.
bool ChangeColumnPrivilege(TMyUser *user, const QString &dbName, const QString &objectName,
                           const QString &columnName, int column, bool grant) {
  if (!user || dbName.isEmpty() || objectName.isEmpty() || columnName.isEmpty())
    return false;
  const QList<TGrantColumn> privileges = ColumnGrantColumns();
  bool changed = false;
  for (int c = 0; c < privileges.size(); ++c) {
    if (column != -1 && c != column)
      continue;
    if (grant)
      user->GrantPrivilege(privileges[c].Privilege, dbName, columnName, objectName);
    else
      user->RevokePrivilege(privileges[c].Privilege, dbName, columnName, objectName);
    changed = true;
  }
  return changed;
}

// The user must not be null. The heading is written as a # comment, so the text can still be run
// as a script.
QString ExtractUserGrants(const TMyUser *user) {
  const QString header =
      GetMessageString(QStringLiteral("sPrivilegesFor"), QStringLiteral("Grant privileges for user %s"));
  // Where backslashes are no escapes a line break in the name is written as
  // it is: it must not end the comment and leave the rest as a statement.
  const QString named = user->FullUserName().replace(u'\r', u' ').replace(u'\n', u' ');
  return QStringLiteral("# ") + QString(header).replace(QStringLiteral("%s"), named) + CrLf +
         user->Grants().GetScript();
}

// Two line breaks after each account separate the blocks; with no accounts the text is empty.
QString ExtractAllUsersGrants(const TMyUsers *users) {
  QString text;
  for (int i = 0; i < users->Count(); ++i)
    text += ExtractUserGrants(users->GetItems(i)) + CrLf + CrLf;
  return text;
}
