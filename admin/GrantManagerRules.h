#pragma once

// What the grant manager decides without a widget: the privilege columns of
// its object grid for a host or a database, the rows and their cell states
// read from an account's grants, which grant commands are offered, how an
// edit becomes grants and revokes on the account, and the extracted scripts.
// The window shows a TGrantRows and calls these rules; every change is
// applied to the server at once through the account model.

#include "metadata/MySQLMetaAccounts.h"
#include "sqllang/MySqlSupportedFeatures.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Which object kinds the grid lists when a database is selected; the
// ordinal is the item index of the object-type box.
enum TObjectFilter { ofAll, ofTable, ofProcedure, ofFunction, ofView };

// Row kinds: the object image index of the row, also its kind code.
enum TGrantRowKind {
  grkDatabase = 0,
  grkTable = 2,
  grkProcedure = 26,
  grkFunction = 27,
  grkView = 28,
};

// The cell states of the object grid.
enum TGrantCellState {
  gcsRevoked = 0,
  gcsGranted = 1,
  gcsGrantedWithOption = 2,
  gcsColumnGrants = 3,
};

// The grant object kind of a row kind; views are granted as tables, and a
// function as FUNCTION only where GRANT takes the object-type keyword.
// Raises "Internal error in function ImageIndexToMyDBObj" for other codes.
TMyDBObject ImageIndexToMyDBObj(int kind, const IMySqlSupportedFeatures &features);

// 2 when the privilege and GRANT OPTION are in the grant, 1 when only the
// privilege is, 3 when it is granted on a column of the object, else 0.
int GrantCellState(const TMyGrant *grant, TMyPrivilege privilege);

// One privilege column of the object or column grid.
struct TGrantColumn {
  TMyPrivilege Privilege = myprUnknown;
  QString Caption;
  QString Name; // the column's component name
};

// The visible privilege columns of the object grid, in order, for a host
// (hostSelected) or a database.
QList<TGrantColumn> ObjectGrantColumns(bool hostSelected, const IMySqlSupportedFeatures &features);
// The four columns of the column grid.
QList<TGrantColumn> ColumnGrantColumns();

// The texts and sort keys of the row kinds.
QString GrantRowSortKind(int kind);

// One row of the object grid.
struct TGrantRow {
  QString Name;
  int Kind = grkTable;
  QList<int> Cells; // one per column of TGrantRows::Columns()
  // The object's grant carries GRANT OPTION.
  bool GrantOption = false;
  // A cell or the grant option holds something.
  bool Granted() const;
  // GRANT OPTION is held but no cell says so: the object holds no privilege
  // of its own, only column privileges or none.
  bool GrantOptionInNoCell() const;
};

// One row of the column grid.
struct TColumnGrantRow {
  QString Name;
  QList<int> Cells; // 0 or 1, one per ColumnGrantColumns()
};

// The object grid as the window shows it, with its edit rules.
class TGrantRows {
public:
  // A host target lists databases; a database target (its name) lists its
  // objects.
  void SetTarget(bool hostSelected, const QString &databaseName,
                 TMySqlSupportedFeaturesPtr features);
  bool HostSelected() const { return FHostSelected; }
  QString DatabaseName() const { return FDatabaseName; }
  const IMySqlSupportedFeatures &Features() const { return *FFeatures; }
  const QList<TGrantColumn> &Columns() const { return FColumns; }
  int ColumnOf(TMyPrivilege privilege) const;

  void Clear() { FRows.clear(); }
  void AddRow(const QString &name, int kind);
  // Databases by name, other objects by kind key and name.
  void Sort();
  int Count() const { return FRows.size(); }
  const TGrantRow &Row(int index) const { return FRows.at(index); }

  // The grant target of a row: (database, object) names.
  void RowTarget(int row, QString &dbName, QString &objectName) const;
  TMyDBObject RowObjectKind(int row) const;
  // The cells anew from the account's grants: all rows, or the rows with
  // that name and kind.
  void LoadPrivileges(const TMyUser *user, const QString &name = QString(), int kind = -1);
  // The cell's privilege applies to the row's object.
  bool IsEditable(int row, int column) const;

  // The filter: "Granted only", and a name prefix (case-insensitive).
  void SetFilter(bool grantedOnly, const QString &namePrefix);
  bool IsShown(int row) const;
  QList<int> ShownRows() const;

  // --- which commands the popup offers (row, column focused; -1 none)
  struct TEnabled {
    bool Grant = false, Revoke = false, GrantGO = false, RevokeGO = false;
    bool GrantAll = false, GrantAllWithGO = false, RevokeAll = false;
    bool GrantOnAll = false, GrantOnAllWithGO = false, RevokeOnAll = false;
    bool AllOnAll = false;
  };
  TEnabled Enabled(int row, int column) const;

  // --- edits: each records the changes on the account; true when something
  // was recorded. The caller applies them (ApplyGrants).
  // One privilege (column), or ALL PRIVILEGES (column -1), with or without
  // GRANT OPTION, granted or revoked on the row's target.
  bool ChangeRowPrivilege(TMyUser *user, int row, int column, bool withGrantOption,
                          bool grant) const;
  // A value chosen in a cell: 1 grants (GRANT OPTION untouched), 0 revokes,
  // 2 grants with GRANT OPTION, 3 changes nothing.
  bool ChooseCellValue(TMyUser *user, int row, int column, int value) const;
  // Grant GRANT OPTION: an editable revoked cell is granted with the option,
  // otherwise GRANT OPTION alone on the row.
  bool GrantGrantOption(TMyUser *user, int row, int column) const;
  bool RevokeGrantOption(TMyUser *user, int row) const;
  // The focused column on every shown row whose cell is editable and not
  // in the target state (2 with option, 1 grant, 0 revoke).
  bool ChangeOnAll(TMyUser *user, int column, bool grant, bool withGrantOption) const;
  // ALL PRIVILEGES on every shown row: (grant, no option), (grant, option)
  // or (revoke, option).
  bool ChangeAllOnAll(TMyUser *user, bool grant, bool withGrantOption) const;

private:
  bool FHostSelected = false;
  QString FDatabaseName;
  TMySqlSupportedFeaturesPtr FFeatures = CreateMySqlSupportedFeatures(TMyServerType::mystMySQL, 0);
  QList<TGrantColumn> FColumns;
  QList<TGrantRow> FRows;
  bool FGrantedOnly = false;
  QString FNamePrefix;
};

// Applies the account's pending grants (TMyGrants::Apply). On failure the
// rows of that name and kind (when a row is given) are loaded again from
// the server before the error is raised again, so the grid never shows what
// the server refused; on success the row is loaded from the model.
void ApplyGrants(TGrantRows &rows, TMyUser *user, int row);

// The column grid of an object: one row per column name with the
// account's column privileges on (database, object).
QList<TColumnGrantRow> LoadColumnGrants(const TMyUser *user, const QString &dbName,
                                        const QString &objectName, const QStringList &columns);
// Grant or revoke column privileges (column -1: all four) on one column of
// the object; true when something was recorded.
bool ChangeColumnPrivilege(TMyUser *user, const QString &dbName, const QString &objectName,
                           const QString &columnName, int column, bool grant);

// "# Grant privileges for user 'u'@'h'", CR LF and the account's grants.
QString ExtractUserGrants(const TMyUser *user);
// The same for every account, each followed by two CR LF.
QString ExtractAllUsersGrants(const TMyUsers *users);
