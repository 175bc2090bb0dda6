#pragma once

// What the user manager decides without a widget: its privilege columns
// and the three limit columns, which columns a privilege group shows, the
// values of an account's row and the row focused after a reload.

#include "metadata/MySQLMetaAccounts.h"

#include <QList>
#include <QString>
#include <QStringList>

// The privilege groups of the filter.
enum TPrivFilterType { pftAll = 0, pftData = 1, pftObject = 2, pftSystem = 3 };

// The limit columns carry this tag instead of a privilege.
constexpr int UserLimitColumnTag = 500;

struct TUserManagerColumn {
  int Tag = 0; // the privilege, or UserLimitColumnTag
  QString Caption;
  QString Name;
};

// Every privilege from SELECT on except PROXY and USAGE (GRANT OPTION and
// the dynamic ones included), then "Max queries", "Max updates" and
// "Max connections".
QList<TUserManagerColumn> UserManagerColumns();

// The group a column belongs to: data (INSERT, UPDATE, DELETE, SELECT),
// object (DROP, ALTER, CREATE TEMPORARY TABLES, CREATE VIEW, CREATE
// ROUTINE, ALTER ROUTINE, EVENT, TRIGGER, INDEX, CREATE TABLESPACE) or
// system (everything else, CREATE and the limits among it).
TPrivFilterType UserColumnGroup(const TUserManagerColumn &column);

// Whether the column shows for the group: it belongs to it (every column
// for "All"), and a privilege column only when the host is known and lists
// it (the limit columns always).
bool UserColumnVisible(const TUserManagerColumn &column, int group, bool hasHost,
                       const QList<TMyPrivilege> &hostPrivileges);

// One account's row: the privilege marks from its global grant (all false
// without one) and the limits as decimal text (empty without one).
struct TUserManagerRow {
  QString Name, Host;
  QList<bool> Checked; // one per privilege column
  QStringList Limits;  // queries, updates, connections
};
TUserManagerRow UserManagerRow(const TMyUser *user, const QList<TUserManagerColumn> &columns);

// The node focused after a reload: the remembered index clamped to the
// last node (-1 for an empty list), 0 for none remembered in a list that is
// not empty.
int UserManagerFocusIndex(int remembered, int count);

// "User Manager", with " [host]" when a host is chosen.
QString UserManagerCaption(const QString &hostCaption);
