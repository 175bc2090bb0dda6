/*
 * Builds the columns of the account list and the values that go into them, without touching a
 * widget. The columns from UserManagerColumns drive the rest: their tag selects the group, the
 * visibility and the kind of cell. UserManagerRow walks the same columns in the same order, so its
 * marks line up with them.
 */
#include "admin/UserManagerRules.h"

#include "appcore/MyServer.h"
#include "foundation/localization/MessageStrings.h"

namespace {

// The display name; the keyword for privileges without one.
QString PrivilegeCaption(TMyPrivilege p) {
  const QString name = GetMySQLPrivilegeName(p);
  // A display name starting with "<" counts as missing.
  return name.startsWith(u'<') ? GetPrivilegeAsString(p) : name;
}

} // namespace

QList<TUserManagerColumn> UserManagerColumns() {
  QList<TUserManagerColumn> columns;
  // The tag is the enum value itself, so the enumerators must stay below UserLimitColumnTag (500),
  // or a privilege would be taken for a limit.
  for (int p = myprSelect; p <= myprXARecoverAdmin; ++p) {
    const auto privilege = TMyPrivilege(p);
    if (privilege == myprProxy || privilege == myprUsage)
      continue;
    // Spaces in the keyword become underscores for the name: CREATE VIEW gives CREATE_VIEW.
    columns << TUserManagerColumn{p, PrivilegeCaption(privilege),
                                  GetPrivilegeAsString(privilege).replace(u' ', u'_')};
  }
  // All three share one tag and differ only by position, so UserManagerRow must add its limits in
  // this order.
  columns << TUserManagerColumn{UserLimitColumnTag, QStringLiteral("Max queries"),
                                QStringLiteral("tlListMaxQueries")}
          << TUserManagerColumn{UserLimitColumnTag, QStringLiteral("Max updates"),
                                QStringLiteral("tlListMaxUpdates")}
          << TUserManagerColumn{UserLimitColumnTag, QStringLiteral("Max connections"),
                                QStringLiteral("tlListMaxConnect")};
  return columns;
}

TPrivFilterType UserColumnGroup(const TUserManagerColumn &column) {
  switch (column.Tag) {
  case myprInsert:
  case myprUpdate:
  case myprDelete:
  case myprSelect:
    return pftData;
  case myprDrop:
  case myprAlter:
  case myprTmpTable:
  case myprCreateView:
  case myprCreateRoutine:
  case myprAlterRoutine:
  case myprEvent:
  case myprTrigger:
  case myprIndex:
  case myprCreateTableSpace:
    return pftObject;
  // A privilege not listed above lands here, as do the limit columns with tag 500.
  default:
    return pftSystem;
  }
}

bool UserColumnVisible(const TUserManagerColumn &column, int group, bool hasHost,
                       const QList<TMyPrivilege> &hostPrivileges) {
  // For example, INSERT belongs to group 1, so it is hidden when group 2 is chosen.
  if (group != pftAll && UserColumnGroup(column) != group)
    return false;
  if (column.Tag >= UserLimitColumnTag)
    return true;
  return hasHost && hostPrivileges.contains(TMyPrivilege(column.Tag));
}

TUserManagerRow UserManagerRow(const TMyUser *user, const QList<TUserManagerColumn> &columns) {
  TUserManagerRow row;
  row.Name = user->Name();
  row.Host = user->Host();
  const TMyGlobalGrant *global = user->Grants().FindGlobalGrant();
  // Marks every privilege except GRANT OPTION, which ALL PRIVILEGES does not include and which
  // shows only if held itself.
  const bool all = global && global->HasPrivilege(myprAllPrivileges);
  for (const TUserManagerColumn &c : columns)
    if (c.Tag < UserLimitColumnTag)
      row.Checked << (global && (global->HasPrivilege(TMyPrivilege(c.Tag)) ||
                                 (all && c.Tag != myprGrant)));
  // A limit of 0, which MySQL takes as no limit, shows as "0"; an empty cell means there is no
  // global grant.
  if (global)
    row.Limits << QString::number(global->MaxQueries()) << QString::number(global->MaxUpdates())
               << QString::number(global->MaxConnections());
  else
    row.Limits << QString() << QString() << QString();
  return row;
}

int UserManagerFocusIndex(int remembered, int count) {
  // With 3 rows, 5 becomes 2. In an empty list 0 becomes -1, and the next test leaves it so; with
  // rows, -1 becomes 0.
  if (remembered >= count)
    remembered = count - 1;
  if (remembered < 0 && count > 0)
    remembered = 0;
  return remembered;
}

QString UserManagerCaption(const QString &hostCaption) {
  QString caption = GetMessageString(QStringLiteral("sUserManager"), QStringLiteral("User Manager"));
  if (!hostCaption.isEmpty())
    caption += QStringLiteral(" [%1]").arg(hostCaption);
  return caption;
}
