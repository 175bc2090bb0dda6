// Accounts, MariaDB roles and their grants as the host loads them: the
// names from the server's user table, the grants from SHOW GRANTS lines,
// the SSL requirement and limits from the user table when it is readable.

#include "metadata/MySQLMetaAccounts.h"

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySqlMetaSession.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Exact, case-sensitive comparison for database and table names: grants on Shop and shop stay two
// separate entries.
bool SameName(const QString &a, const QString &b) {
  return a == b;
}

// Text that is no number, the empty text included, counts as 0, which the server reads as "no
// limit".
qint64 ToLimit(const QString &text) {
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  return ok ? value : 0;
}

} // namespace

QString MyDatabaseGrantPattern(const QString &dbName) {
  QString escaped;
  // The backslash is escaped along with the wildcards so that the result reads back in one way
  // only: a\b% becomes a\\b\%. Pass the plain name: a name that is already escaped would be
  // escaped a second time.
  for (const QChar c : dbName) {
    if (c == QLatin1Char('_') || c == QLatin1Char('%') || c == QLatin1Char('\\'))
      escaped += QLatin1Char('\\');
    escaped += c;
  }
  return escaped;
}

// --- a grant

TMyGrant::TMyGrant(TMyDBObject kind, const QString &objectName, const QString &dbName)
    : FKind(kind), FObjectName(objectName), FDBName(dbName) {
  // The names are normalised here whatever the caller passed, because FindByName looks for the
  // same "*" forms. A global grant may therefore be built with empty names.
  if (kind == mydboGlobal) {
    FObjectName = QStringLiteral("*");
    FDBName = QStringLiteral("*");
  } else if (kind == mydboDatabase) {
    FObjectName = QStringLiteral("*");
  }
}

// The pointer leads into FColumnGrants and holds only until that list changes. Privileges on the
// whole table are not considered; null means the column has no entry of its own.
const TMyColumnGrant *TMyGrant::FindColumnGrant(const QString &column) const {
  for (const TMyColumnGrant &c : FColumnGrants)
    // Column names compare without case on every server.
    if (c.ColumnName.compare(column, Qt::CaseInsensitive) == 0)
      return &c;
  return nullptr;
}

// Sorts a parsed privilege into one of three places: unknown keywords by name, privileges without
// columns into FPrivileges, the rest per column. Each place is checked for duplicates, so several
// lines for one target can be merged.
void TMyGrant::AddPrivilege(const TMyGrantPrivilege &privilege) {
  if (privilege.Privilege == myprUnknown) {
    if (!FOtherPrivileges.contains(privilege.Keyword))
      FOtherPrivileges << privilege.Keyword;
    return;
  }
  if (privilege.Columns.isEmpty()) {
    // USAGE is the absence of privileges, not one of them.
    if (privilege.Privilege != myprUsage && !FPrivileges.contains(privilege.Privilege))
      FPrivileges << privilege.Privilege;
    return;
  }
  // The line lists columns per privilege, the model keeps privileges per column: SELECT (a, b),
  // INSERT (a) ends as a with SELECT and INSERT, and b with SELECT.
  for (const QString &column : privilege.Columns) {
    TMyColumnGrant *target = nullptr;
    for (TMyColumnGrant &c : FColumnGrants)
      if (c.ColumnName.compare(column, Qt::CaseInsensitive) == 0)
        target = &c;
    if (!target) {
      // Appending can move the list's elements, so the pointer is taken only afterwards.
      FColumnGrants.append({column, {}});
      target = &FColumnGrants.last();
    }
    if (!target->Privileges.contains(privilege.Privilege))
      target->Privileges << privilege.Privilege;
  }
}

// --- the grants of an account

TMyGrant *TMyGrants::FindByName(const QString &dbName, const QString &objectName,
                                TMyDBObject kind) const {
  // The lookup names get the same "*" forms that the TMyGrant constructor stores; without this a
  // global lookup with empty names would find nothing.
  QString db = dbName, object = objectName;
  if (kind == mydboGlobal)
    db = object = QStringLiteral("*");
  else if (kind == mydboDatabase)
    object = QStringLiteral("*");
  // Views are granted as tables.
  const TMyDBObject wanted = kind == mydboView ? mydboTable : kind;
  for (const auto &g : FItems) {
    // The stored kind is mapped like the wanted one, so an entry made with either mydboTable or
    // mydboView is found by both.
    const TMyDBObject have = g->ObjectKind() == mydboView ? mydboTable : g->ObjectKind();
    if (have != wanted || !SameName(g->DBName(), db))
      continue;
    // Routine names are not case-sensitive.
    const bool routine = wanted == mydboProcedure || wanted == mydboFunction;
    if (routine ? g->ObjectName().compare(object, Qt::CaseInsensitive) == 0
                : SameName(g->ObjectName(), object))
      return g.get();
  }
  return nullptr;
}

TMyGrant *TMyGrants::FindHeld(const QString &dbName, const QString &objectName,
                              TMyDBObject kind) const {
  if (TMyGrant *found = FindByName(dbName, objectName, kind))
    return found;
  if (kind != mydboDatabase)
    return nullptr;
  // For shop_1 the first lookup tries shop_1 and this one shop\_1. A name without special
  // characters escapes to itself, and a second search would only repeat the first.
  const QString escaped = MyDatabaseGrantPattern(dbName);
  return escaped == dbName ? nullptr : FindByName(escaped, objectName, kind);
}

// The entries are held by unique_ptr, so the returned pointer stays valid while FItems grows,
// until Refresh clears the list.
TMyGrant *TMyGrants::Ensure(TMyDBObject kind, const QString &dbName, const QString &objectName) {
  if (TMyGrant *found = FindByName(dbName, objectName, kind))
    return found;
  // The *.* entry must be a TMyGlobalGrant, since that class overrides how the options and the
  // account statement are written.
  if (kind == mydboGlobal)
    FItems.push_back(std::make_unique<TMyGlobalGrant>());
  else
    FItems.push_back(std::make_unique<TMyGrant>(kind, objectName, dbName));
  FItems.back()->FOwner = this;
  return FItems.back().get();
}

bool TMyGrants::AddGrantLine(const QString &line) {
  TMyGrantLine parsed;
  if (!ParseMyGrantLine(line, parsed))
    return false;
  switch (parsed.Kind) {
  case mglPrivileges: {
    TMyDBObject kind = parsed.ObjectKind;
    // Both names must be "*": shop.* also has the object "*" but keeps its parsed kind.
    if (parsed.DatabaseName == QLatin1String("*") && parsed.ObjectName == QLatin1String("*"))
      kind = mydboGlobal;
    TMyGrant *grant = Ensure(kind, parsed.DatabaseName, parsed.ObjectName);
    for (const TMyGrantPrivilege &p : parsed.Privileges) {
      // ALL PRIVILEGES is moved to the front and held once, whatever was read before it; the other
      // privileges stay in the list.
      if (p.Privilege == myprAllPrivileges && p.Columns.isEmpty()) {
        grant->FPrivileges.removeAll(myprAllPrivileges);
        grant->FPrivileges.prepend(myprAllPrivileges);
        continue;
      }
      grant->AddPrivilege(p);
    }
    // The option is stored as the privilege myprGrant, which is what WithGrantOption() looks for.
    if (parsed.WithGrantOption && !grant->FPrivileges.contains(myprGrant))
      grant->FPrivileges << myprGrant;
    // Only what the line states replaces earlier values. For the limits -1 means "not stated", so
    // an explicit 0 is taken over, while a line without limits keeps an earlier 100.
    if (kind == mydboGlobal) {
      if (!parsed.RequireBy.isEmpty())
        grant->FRequireBy = parsed.RequireBy;
      if (!parsed.Cipher.isEmpty())
        grant->FCipher = parsed.Cipher;
      if (!parsed.Issuer.isEmpty())
        grant->FIssuer = parsed.Issuer;
      if (!parsed.Subject.isEmpty())
        grant->FSubject = parsed.Subject;
      if (parsed.MaxQueries >= 0)
        grant->FMaxQueries = parsed.MaxQueries;
      if (parsed.MaxUpdates >= 0)
        grant->FMaxUpdates = parsed.MaxUpdates;
      if (parsed.MaxConnections >= 0)
        grant->FMaxConnections = parsed.MaxConnections;
      if (parsed.MaxUserConnections >= 0)
        grant->FMaxUserConnections = parsed.MaxUserConnections;
    }
    return true;
  }
  case mglRole:
    for (const QString &r : parsed.Roles)
      if (!FRoles.contains(r))
        FRoles << r;
    // FRoles holds each name once; the whole line is kept too, with the role's host and the admin
    // option.
    FRoleGrants << parsed;
    return true;
  case mglDefaultRole:
    // Replaces the list instead of adding to it, so the last such line counts.
    FDefaultRoles = parsed.Roles;
    return true;
  case mglProxy:
    FProxyGrants << parsed;
    return true;
  case mglUnknown:
    break;
  }
  return false;
}

void TMyGrants::Refresh() {
  // This destroys the grant objects, and with them their pending changes.
  FItems.clear();
  FRoles.clear();
  FDefaultRoles.clear();
  FRoleGrants.clear();
  FProxyGrants.clear();
  TMyHost *host = FUser->MyHost();
  const TMySqlEscapeMode mode = host->ServerInfo().EscapeMode();
  TMyRows rows;
  try {
    rows = host->ReadRows(QStringLiteral("SHOW GRANTS FOR %1;").arg(FUser->FullUserName()));
  } catch (const Exception &e) {
    // An account another session dropped since the list was read has no
    // grants left to show; the next refresh of the list leaves it out.
    if (MyServerErrorCode(e) != 1141)
      throw;
  }
  // The result is ignored on purpose of the loop going on: a line that cannot be read is skipped
  // and the rest still load.
  for (const QStringList &row : rows.Rows)
    AddGrantLine(row.value(0));
  // Every account has its global grant, if only USAGE.
  TMyGrant *global = Ensure(mydboGlobal, QString(), QString());
  // A role has no host to look up limits by, so it keeps what its grant lines gave.
  if (FUser->IsRole())
    return;
  TMyRows limits;
  try {
    limits = host->ReadRows(
        MyUserLimitsSql(FUser->Name(), FUser->Host(), *host->SupportedFeatures(), mode));
  } catch (const Exception &e) {
    // Without read access to the user table the grant lines are all we know.
    if (!IsMyAccessDeniedError(e))
      throw;
    return;
  }
  if (limits.Count() == 0)
    return;
  // From here the user table overrides the grant lines. The cipher, issuer and subject are
  // assigned even when empty, unlike in AddGrantLine.
  const QString sslType = limits.Value(0, QStringLiteral("ssl_type")).toUpper();
  if (sslType == QLatin1String("ANY"))
    global->FRequireBy = QStringLiteral("SSL");
  else if (sslType == QLatin1String("X509"))
    global->FRequireBy = QStringLiteral("X509");
  else // also SPECIFIED: the conditions below, which a requirement of kind NONE carries
    global->FRequireBy = QStringLiteral("NONE");
  global->FCipher = limits.Value(0, QStringLiteral("ssl_cipher"));
  global->FIssuer = limits.Value(0, QStringLiteral("x509_issuer"));
  global->FSubject = limits.Value(0, QStringLiteral("x509_subject"));
  // The columns are tested first so that limits from the grant lines survive when the result lacks
  // them. max_user_connections has its own test because it can be absent separately.
  if (limits.ColumnIndex(QStringLiteral("max_questions")) >= 0) {
    global->FMaxQueries = ToLimit(limits.Value(0, QStringLiteral("max_questions")));
    global->FMaxUpdates = ToLimit(limits.Value(0, QStringLiteral("max_updates")));
    global->FMaxConnections = ToLimit(limits.Value(0, QStringLiteral("max_connections")));
  }
  if (limits.ColumnIndex(QStringLiteral("max_user_connections")) >= 0)
    global->FMaxUserConnections = ToLimit(limits.Value(0, QStringLiteral("max_user_connections")));
}

// --- an account or role

TMyUser::TMyUser(TMyHost *host, const QString &name, const QString &hostName, bool isRole)
    : FHost(host), FName(name), FHostName(hostName), FIsRole(isRole), FOldName(name),
      FOldHost(hostName) {}

// Uses the current name and host, so a name set by SetName shows here at once, while FOldName
// still holds the earlier one.
QString TMyUser::FullUserName() const {
  const TMySqlEscapeMode mode = FHost->ServerInfo().EscapeMode();
  if (FIsRole)
    return EscapeMySqlString(FName, true, mode);
  return QuoteMySqlUserAtHost(FName, FHostName, mode);
}

// --- the accounts of the host

void TMyUsers::Clear() {
  // Deletes the accounts together with their grants. The known privileges and the refusal text are
  // not touched.
  FItems.clear();
  FRoles.clear();
}

void TMyUsers::Refresh() {
  Clear();
  FAccountsRefused.clear();
  if (!FKnownLoaded) {
    // Set before the query, so SHOW PRIVILEGES is sent at most once per object, even when it is
    // refused. SetKnownPrivileges sets the flag too and so prevents the query.
    FKnownLoaded = true;
    try {
      const TMyRows rows = FHost->ReadRows(MyShowPrivilegesSql());
      for (const QStringList &row : rows.Rows) {
        const TMyPrivilege p = GetPrivilegeByString(row.value(0));
        if (p != myprUnknown && !FKnownPrivileges.contains(p))
          FKnownPrivileges << p;
      }
    } catch (const Exception &e) {
      if (!IsMyAccessDeniedError(e))
        throw;
    }
  }
  const IMySqlSupportedFeatures &features = *FHost->SupportedFeatures();
  try {
    const TMyRows rows = FHost->ReadRows(MyAccountsSql(features));
    for (const QStringList &row : rows.Rows)
      FItems.push_back(std::make_unique<TMyUser>(FHost, row.value(0), row.value(1), false));
  } catch (const Exception &e) {
    if (!IsMyAccessDeniedError(e))
      throw;
    FAccountsRefused = e.Message();
    // Only the connected account is known: CURRENT_USER() is user@host,
    // and the user part may hold an "@" itself.
    const TMyRows rows = FHost->ReadRows(MyCurrentUserSql());
    const QString current = rows.Count() ? rows.Rows.at(0).value(0) : QString();
    // The last "@" is the separator: app@web@localhost splits at index 7 into the user app@web and
    // the host localhost. Without any "@" the list stays empty.
    const int at = current.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
      FItems.push_back(
          std::make_unique<TMyUser>(FHost, current.left(at), current.mid(at + 1), false));
    // The roles come from the same user table that was just refused, so they are not asked for.
    return;
  }
  // 100005 stands for 10.0.5, the MariaDB release that introduced roles; older servers have no
  // is_role column to query.
  if (features.ServerType() == TMyServerType::mystMariaDB && features.ServerVersion() >= 100005) {
    const TMyRows rows = FHost->ReadRows(
        QStringLiteral("SELECT User\r\nFROM mysql.user\r\nWHERE is_role = 'Y'\r\nORDER BY User"));
    for (const QStringList &row : rows.Rows)
      FRoles.push_back(std::make_unique<TMyUser>(FHost, row.value(0), QString(), true));
  }
}

// Searches only what the last Refresh loaded. The user name must match exactly, case included.
TMyUser *TMyUsers::FindByName(const QString &name, const QString &host) const {
  for (const auto &u : FItems)
    // Host names compare without case, as the server does.
    if (u->Name() == name && u->Host().compare(host, Qt::CaseInsensitive) == 0)
      return u.get();
  return nullptr;
}

// Roles are stored without a host, so the name alone decides.
TMyUser *TMyUsers::FindRole(const QString &name) const {
  for (const auto &r : FRoles)
    if (r->Name() == name)
      return r.get();
  return nullptr;
}

QStringList TMyUsers::GetNames() {
  // Reloading makes all account pointers obtained earlier invalid.
  Refresh();
  QStringList names;
  for (const auto &u : FItems)
    names << u->FullUserName();
  return names;
}

TMyUsers *TMyHost::Users() {
  // The list is created empty on first use and owned by the host; nothing is read from the server
  // until its Refresh.
  if (!FUsers)
    FUsers = std::make_unique<TMyUsers>(this);
  return FUsers.get();
}
