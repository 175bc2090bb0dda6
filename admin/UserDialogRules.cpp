/*
 * Moves account data between TMyUser and the plain value structs the account dialogs work with,
 * and decides what those dialogs may do. The box list from GlobalPrivilegeBoxes is passed to both
 * ReadGlobalPrivileges and WriteGlobalPrivileges, which must get the same list, since a privilege
 * outside it is neither shown nor changed one by one. CheckUserDialog comes before
 * WriteUserDialog, which takes the values as they are. Writing needs a global grant on the account
 * for the limits and the SSL requirement; without one they are skipped.
 */
#include "admin/UserDialogRules.h"

#include "foundation/localization/MessageStrings.h"
#include "sqllang/SqlTextRoutines.h"

QList<TMyPrivilege> GlobalPrivilegeBoxes(const QList<TMyPrivilege> &serverPrivileges) {
  QList<TMyPrivilege> boxes;
  // The boxes follow the order of the enum, not the server's list, so reordering the enumerators
  // reorders the boxes.
  for (int p = myprSelect; p <= myprXARecoverAdmin; ++p) {
    const auto privilege = TMyPrivilege(p);
    // The last test cuts off the whole tail of the enum: an enumerator added after
    // myprAppPasswordAdmin gets no box.
    if (privilege == myprGrant || privilege == myprProxy || privilege == myprUsage ||
        privilege >= myprAppPasswordAdmin)
      continue;
    if (serverPrivileges.contains(privilege))
      boxes << privilege;
  }
  return boxes;
}

Qt::CheckState AllPrivilegesState(int checked, int total) {
  // Zero boxes must be caught here, because 0 == 0 would otherwise report Checked. With 20 boxes,
  // 0 gives Unchecked, 7 PartiallyChecked and 20 Checked.
  if (total == 0 || checked == 0)
    return Qt::Unchecked;
  return checked == total ? Qt::Checked : Qt::PartiallyChecked;
}

TGlobalPrivileges ReadGlobalPrivileges(const TMyUser *user, const QList<TMyPrivilege> &boxes) {
  TGlobalPrivileges values;
  const TMyGlobalGrant *global = user ? user->Grants().FindGlobalGrant() : nullptr;
  if (!global)
    return values;
  // ALL PRIVILEGES checks every box. The AllPrivileges field is not filled here and stays false.
  const bool all = global->HasPrivilege(myprAllPrivileges);
  for (TMyPrivilege p : boxes)
    if (all || global->HasPrivilege(p))
      values.Checked << p;
  // Read on its own, since ALL PRIVILEGES does not include GRANT OPTION.
  values.WithGrantOption = global->HasPrivilege(myprGrant);
  values.MaxQueries = global->MaxQueries();
  values.MaxUpdates = global->MaxUpdates();
  values.MaxConnections = global->MaxConnections();
  values.MaxUserConnections = global->MaxUserConnections();
  return values;
}

void WriteGlobalPrivileges(TMyUser *user, const QList<TMyPrivilege> &boxes,
                           const TGlobalPrivileges &values) {
  if (!user)
    return;
  const TMyGlobalGrant *global = user->Grants().FindGlobalGrant();
  // The test for boxes matters: with no boxes Checked is empty too, and an account with ALL
  // PRIVILEGES would lose them though nothing was cleared.
  if (!boxes.isEmpty() && values.Checked.isEmpty() && global &&
      global->HasPrivilege(myprAllPrivileges)) {
    // Every box cleared on an account that holds ALL PRIVILEGES: it is
    // revoked as a whole, with the privileges the boxes do not show.
    user->RevokePrivilege(myprAllPrivileges, QString(), mydboGlobal, QString());
  } else if (values.AllPrivileges && values.Checked.size() == boxes.size()) {
    // The sizes are compared, not the contents, so Checked must hold only privileges from boxes,
    // each once. With 20 boxes and 19 checked the loop below runs even if AllPrivileges is set.
    user->GrantPrivilege(myprAllPrivileges, QString(), mydboGlobal, QString());
  } else {
    for (TMyPrivilege p : boxes) {
      if (values.Checked.contains(p))
        user->GrantPrivilege(p, QString(), mydboGlobal, QString());
      else
        user->RevokePrivilege(p, QString(), mydboGlobal, QString());
    }
  }
  if (values.WithGrantOption)
    user->GrantPrivilege(myprGrant, QString(), mydboGlobal, QString());
  else
    user->RevokePrivilege(myprGrant, QString(), mydboGlobal, QString());
  // Looked up again because the pointer above was taken before the grants and revokes.
  if (TMyGlobalGrant *global = user->Grants().FindGlobalGrant()) {
    global->SetMaxQueries(values.MaxQueries);
    global->SetMaxUpdates(values.MaxUpdates);
    global->SetMaxConnections(values.MaxConnections);
    global->SetMaxUserConnections(values.MaxUserConnections);
  }
}

QString CheckUserDialog(const TUserDialogValues &values, bool editMode, const TMyUsers *users) {
  if (values.Password != values.PasswordConfirm)
    return GetMessageString(QStringLiteral("sPasswordDoesNotMatch"),
                            QStringLiteral("Password confirmation doesn't match password!"));
  // An edit skips this test, as the account itself would be found.
  if (!editMode && users) {
    const QString name = values.Name.trimmed(), host = values.Host.trimmed();
    if (users->FindByName(name, host))
      return GetMessageString(QStringLiteral("sUserAlreadyExists"),
                              QStringLiteral("User '%s'@'%s' already exists!"))
          .replace(QStringLiteral("'%s'@'%s'"), QStringLiteral("'%1'@'%2'"))
          .arg(name, host);
  }
  return QString();
}

void WriteUserDialog(TMyUser *user, const TUserDialogValues &values, bool editMode,
                     bool canRename) {
  if (!editMode || canRename) {
    // A box left as it showed keeps the account's own text: a name the
    // server holds with a leading blank is not renamed by an edit that
    // changed only its password.
    auto typed = [editMode](const QString &text, const QString &held) {
      // With " bob" held, an untouched " bob" stays, while a typed " bobby" becomes "bobby".
      return editMode && text == held ? held : text.trimmed();
    };
    user->SetName(typed(values.Name, user->Name()));
    user->SetHost(typed(values.Host, user->Host()));
  }
  // An edited password that is now empty is written too; an unedited one is left alone.
  if (values.PasswordChanged)
    user->SetPassword(values.Password);
  if (TMyGlobalGrant *global = user->Grants().FindGlobalGrant()) {
    global->SetRequireBy(TMyRequireBy(values.RequireBy));
    global->SetRequireByParams(mrbpCipher, values.Cipher);
    global->SetRequireByParams(mrbpIssuer, values.Issuer);
    global->SetRequireByParams(mrbpSubject, values.Subject);
  }
}

QString UserDialogCaption(bool editMode, const QString &name, const QString &host) {
  if (!editMode)
    return GetMessageString(QStringLiteral("sAddUser"), QStringLiteral("Add User"));
  // QString::arg does not know %s, so the pair becomes %1 and %2 first. The two-argument arg fills
  // both in one pass, so a name containing %2 stays as typed.
  return GetMessageString(QStringLiteral("sEditUser"), QStringLiteral("Edit User '%s'@'%s'"))
      .replace(QStringLiteral("'%s'@'%s'"), QStringLiteral("'%1'@'%2'"))
      .arg(name, host);
}

QString SetOldAuthPasswordSql(const QString &newPassword, TMySqlEscapeMode mode) {
  // Without a FOR clause the statement changes the account of the session that runs it. The quotes
  // come from EscapeMySqlString, so the template has none.
  return QStringLiteral("SET PASSWORD = PASSWORD(%1)").arg(EscapeMySqlString(newPassword, true, mode));
}
