#pragma once

// What the account dialogs decide without a widget: the privileges the
// global privileges frame offers boxes for, the state of "All privileges",
// the checks before the user dialog closes and what it writes into the
// account, and the statement of the old-password update.

#include "dataaccess/components/MySqlEscaping.h"
#include "metadata/MySQLMetaAccounts.h"

#include <QList>
#include <QString>

// The privileges that get a check box, in order: those the server lists in
// SHOW PRIVILEGES, never GRANT OPTION, PROXY, USAGE or the dynamic
// administrative ones.
QList<TMyPrivilege> GlobalPrivilegeBoxes(const QList<TMyPrivilege> &serverPrivileges);

// "All privileges": unchecked when no box is checked, checked when all are,
// partially checked otherwise (and unchecked without boxes).
Qt::CheckState AllPrivilegesState(int checked, int total);

// The global privileges and limits as the frame shows them.
struct TGlobalPrivileges {
  QList<TMyPrivilege> Checked;
  // "All privileges" chosen: ALL PRIVILEGES is granted, with the privileges
  // no box shows (MariaDB's own), rather than each box's.
  bool AllPrivileges = false;
  bool WithGrantOption = false;
  qint64 MaxQueries = 0, MaxUpdates = 0, MaxConnections = 0, MaxUserConnections = 0;
};
// From the account's global grant (nothing checked without one).
TGlobalPrivileges ReadGlobalPrivileges(const TMyUser *user, const QList<TMyPrivilege> &boxes);
// Into the account: every box granted or revoked on *.* (only real changes
// become statements), GRANT OPTION, and the limits on the global grant.
void WriteGlobalPrivileges(TMyUser *user, const QList<TMyPrivilege> &boxes,
                           const TGlobalPrivileges &values);

// What the user dialog holds when OK is pressed.
struct TUserDialogValues {
  QString Name, Host;
  QString Password, PasswordConfirm;
  bool PasswordChanged = false;
  int RequireBy = 0; // TMyRequireBy
  QString Cipher, Issuer, Subject;
};

// The message that keeps the dialog open, or empty: the confirmation
// differs; in add mode an account of the trimmed name and host exists.
QString CheckUserDialog(const TUserDialogValues &values, bool editMode, const TMyUsers *users);
// Writes name and host (add mode, or where accounts can be renamed; trimmed,
// unless an edit left them as the account has them), the password when it
// was edited, and the SSL requirement into the account.
void WriteUserDialog(TMyUser *user, const TUserDialogValues &values, bool editMode,
                     bool canRename);

// The caption of the user dialog.
QString UserDialogCaption(bool editMode, const QString &name, const QString &host);

// The statement that sets the connecting account's new password after the
// old-hash refusal: a single-quoted literal escaped by the quoting core for
// the session's mode, so that a quote or backslash is set as typed.
QString SetOldAuthPasswordSql(const QString &newPassword, TMySqlEscapeMode mode);
