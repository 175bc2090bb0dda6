#include "compare/MyDBCompUsers.h"

#include "compare/MyDBCompDatabase.h"

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/MySqlMetaSession.h"
#include "sqllang/SqlTextRoutines.h"

#include <QHash>

#include <algorithm>

namespace {

const QString kGrantOption = QStringLiteral("GRANT OPTION");
const QString kAllPrivileges = QStringLiteral("ALL PRIVILEGES");

QStringList Sorted(QStringList list) {
  for (QString &s : list) {
    s = s.simplified();
    // a column privilege keeps its column's name as written: "SELECT (`Name`)"
    const qsizetype columns = s.indexOf(QStringLiteral(" ("));
    s = columns < 0 ? s.toUpper() : s.left(columns).toUpper() + s.mid(columns);
  }
  list.removeAll(QStringLiteral("USAGE"));
  list.removeAll(QString());
  list.removeDuplicates();
  std::sort(list.begin(), list.end());
  return list;
}

QStringList Minus(const QStringList &a, const QStringList &b) {
  QStringList out;
  for (const QString &s : a)
    if (!b.contains(s))
      out << s;
  return out;
}

// The privilege list of a statement: the columns of one privilege in one
// item, "SELECT (`a`, `b`)".
QString PrivilegeList(const QStringList &keys) {
  QStringList items;
  QHash<QString, qsizetype> columnsOf; // keyword -> its item
  for (const QString &key : keys) {
    const qsizetype open = key.indexOf(QStringLiteral(" ("));
    if (open < 0 || !key.endsWith(QLatin1Char(')'))) {
      items << key;
      continue;
    }
    const QString keyword = key.left(open);
    const QString column = key.mid(open + 2, key.size() - open - 3);
    if (const auto it = columnsOf.constFind(keyword); it != columnsOf.cend()) {
      QString &item = items[*it];
      item.insert(item.size() - 1, QStringLiteral(", ") + column);
    } else {
      columnsOf.insert(keyword, items.size());
      items << key;
    }
  }
  return items.join(QStringLiteral(", "));
}

QString EndWithSemicolon(QString text) {
  text = text.trimmed();
  if (!text.endsWith(QLatin1Char(';')))
    text += QLatin1Char(';');
  return text;
}

} // namespace

QStringList MyGrantPrivilegeKeys(const TMyGrant *grant) {
  if (!grant)
    return {};
  QStringList keys;
  for (TMyPrivilege p : grant->Privileges())
    keys << (p == myprGrant ? kGrantOption : GetPrivilegeAsString(p));
  keys << grant->OtherPrivileges();
  for (const TMyColumnGrant &column : grant->ColumnGrants())
    for (TMyPrivilege p : column.Privileges)
      keys << GetPrivilegeAsString(p) + QStringLiteral(" (") +
                  QuoteMySqlIdentifier(column.ColumnName) + QLatin1Char(')');
  return Sorted(keys);
}

QString MyGrantObjectText(TMyDBObject kind, const QString &database, const QString &object) {
  switch (kind) {
  case mydboGlobal:
    return QStringLiteral("*.*");
  case mydboDatabase:
    return QuoteMySqlIdentifier(database) + QStringLiteral(".*");
  case mydboProcedure:
    return QStringLiteral("PROCEDURE ") + QuoteMySqlIdentifier(database) + QLatin1Char('.') +
           QuoteMySqlIdentifier(object);
  case mydboFunction:
    return QStringLiteral("FUNCTION ") + QuoteMySqlIdentifier(database) + QLatin1Char('.') +
           QuoteMySqlIdentifier(object);
  default:
    return QuoteMySqlIdentifier(database) + QLatin1Char('.') + QuoteMySqlIdentifier(object);
  }
}

QString MyGrantStatement(const QStringList &privileges, const QString &objectText,
                         const QString &account) {
  QStringList granted = Sorted(privileges);
  const bool option = granted.removeAll(kGrantOption) > 0;
  // the servers take ALL PRIVILEGES only alone, so column privileges beside
  // it go in a statement of their own
  const bool all = granted.removeAll(kAllPrivileges) > 0;
  QStringList statements;
  auto grant = [&](const QString &list, bool withOption) {
    statements << QStringLiteral("GRANT ") + list + QStringLiteral(" ON ") + objectText +
                      QStringLiteral(" TO ") + account +
                      (withOption ? QStringLiteral(" WITH GRANT OPTION") : QString()) +
                      QLatin1Char(';');
  };
  if (all)
    grant(kAllPrivileges, option);
  if (!granted.isEmpty())
    grant(PrivilegeList(granted), option && !all);
  else if (option && !all)
    grant(QStringLiteral("USAGE"), true);
  return statements.join(QStringLiteral("\r\n"));
}

QString MyRevokeStatement(const QStringList &privileges, const QString &objectText,
                          const QString &account) {
  QStringList list = Sorted(privileges);
  const bool all = list.removeAll(kAllPrivileges) > 0;
  QStringList statements;
  auto revoke = [&](const QString &text) {
    statements << QStringLiteral("REVOKE ") + text + QStringLiteral(" ON ") + objectText +
                      QStringLiteral(" FROM ") + account + QLatin1Char(';');
  };
  // GRANT OPTION and column privileges first: ALL PRIVILEGES, which the
  // servers take only alone, also takes the columns' privileges of a table,
  // and a revoke of them after it would meet no such grant
  if (!list.isEmpty())
    revoke(PrivilegeList(list));
  if (all)
    revoke(kAllPrivileges);
  return statements.join(QStringLiteral("\r\n"));
}

// --- one account ----------------------------------------------------------------------------

TMyDBCompUser::TMyDBCompUser(TCollection *collection) : TMetaItem(collection) {}

QString TMyDBCompUser::UserPart() const {
  const QString name = Name();
  const int at = int(name.indexOf(QStringLiteral("'@'")));
  return at < 0 ? DequoteName(name, QLatin1Char('\'')) : DequoteName(name.left(at + 1), QLatin1Char('\''));
}

QString TMyDBCompUser::HostPart() const {
  const QString name = Name();
  const int at = int(name.indexOf(QStringLiteral("'@'")));
  return at < 0 ? QString() : DequoteName(name.mid(at + 2), QLatin1Char('\''));
}

void TMyDBCompUser::SetGlobalPrivileges(const QStringList &value) {
  const QStringList v = Sorted(value);
  if (v == FGlobalPrivileges)
    return;
  FGlobalPrivileges = v;
  FGlobalChanged = true;
}

void TMyDBCompUser::SetDatabasePrivileges(const QStringList &value) {
  // the database side only: the global part stays as it was
  FDatabasePrivileges = Sorted(value);
}

#define MY_GLOBAL_SETTER(Name, Field, Type)                                                        \
  void TMyDBCompUser::Set##Name(Type value) {                                                      \
    if (Field == value)                                                                            \
      return;                                                                                      \
    Field = value;                                                                                 \
    FGlobalChanged = true;                                                                         \
  }
MY_GLOBAL_SETTER(MaxQueries, FMaxQueries, qint64)
MY_GLOBAL_SETTER(MaxUpdates, FMaxUpdates, qint64)
MY_GLOBAL_SETTER(MaxConnections, FMaxConnections, qint64)
MY_GLOBAL_SETTER(RequireBy, FRequireBy, TMyRequireBy)
MY_GLOBAL_SETTER(RequireByCipher, FCipher, const QString &)
MY_GLOBAL_SETTER(RequireByIssuer, FIssuer, const QString &)
MY_GLOBAL_SETTER(RequireBySubject, FSubject, const QString &)
#undef MY_GLOBAL_SETTER

TMyDBCompUser::TValues TMyDBCompUser::Current() const {
  TValues v;
  v.Global = FGlobalPrivileges;
  v.Database = FDatabasePrivileges;
  v.DatabaseExact = FDatabaseExact;
  v.MaxQueries = FMaxQueries;
  v.MaxUpdates = FMaxUpdates;
  v.MaxConnections = FMaxConnections;
  v.RequireBy = FRequireBy;
  v.Cipher = FCipher;
  v.Issuer = FIssuer;
  v.Subject = FSubject;
  return v;
}

void TMyDBCompUser::MarkLoaded() {
  FLoaded = Current();
  FGlobalChanged = false;
}

void TMyDBCompUser::RestoreLoaded() {
  FGlobalPrivileges = FLoaded.Global;
  FDatabasePrivileges = FLoaded.Database;
  FDatabaseExact = FLoaded.DatabaseExact;
  FMaxQueries = FLoaded.MaxQueries;
  FMaxUpdates = FLoaded.MaxUpdates;
  FMaxConnections = FLoaded.MaxConnections;
  FRequireBy = FLoaded.RequireBy;
  FCipher = FLoaded.Cipher;
  FIssuer = FLoaded.Issuer;
  FSubject = FLoaded.Subject;
  FGlobalChanged = false;
}

void TMyDBCompUser::Assign(TPersistent *source) {
  TMetaItem::Assign(source);
  auto *src = qobject_cast<TMyDBCompUser *>(source);
  if (!src)
    return;
  FGlobalPrivileges = src->FGlobalPrivileges;
  FDatabasePrivileges = src->FDatabasePrivileges;
  FDatabaseExact = src->FDatabaseExact;
  FMaxQueries = src->FMaxQueries;
  FMaxUpdates = src->FMaxUpdates;
  FMaxConnections = src->FMaxConnections;
  FRequireBy = src->FRequireBy;
  FCipher = src->FCipher;
  FIssuer = src->FIssuer;
  FSubject = src->FSubject;
  FAuthentication = src->FAuthentication;
  FDatabaseName = src->FDatabaseName;
}

QString TMyDBCompUser::DatabaseGrantObject(const QString &database, bool exact) const {
  return MyGrantObjectText(mydboDatabase, exact ? MyDatabaseGrantPattern(database) : database, {});
}

QString TMyDBCompUser::RequireText() const {
  switch (FRequireBy) {
  case mrbSSL:
    return QStringLiteral("SSL");
  case mrbX509:
    return QStringLiteral("X509");
  case mrbNone:
    break;
  }
  // in the notation of the server's sessions (a backslash of a subject is
  // no escape where backslashes are none)
  const auto *db = qobject_cast<TMyDatabase *>(OwnerDatabase());
  const TMySqlEscapeMode mode = db ? db->EscapeMode() : emBackslashEscapes;
  QStringList parts;
  if (!FCipher.isEmpty())
    parts << QStringLiteral("CIPHER ") + EscapeMySqlString(FCipher, true, mode);
  if (!FIssuer.isEmpty())
    parts << QStringLiteral("ISSUER ") + EscapeMySqlString(FIssuer, true, mode);
  if (!FSubject.isEmpty())
    parts << QStringLiteral("SUBJECT ") + EscapeMySqlString(FSubject, true, mode);
  return parts.isEmpty() ? QStringLiteral("NONE") : parts.join(QStringLiteral(" AND "));
}

QString TMyDBCompUser::LimitsText() const {
  return QStringLiteral("MAX_QUERIES_PER_HOUR %1 MAX_UPDATES_PER_HOUR %2 "
                        "MAX_CONNECTIONS_PER_HOUR %3")
      .arg(FMaxQueries)
      .arg(FMaxUpdates)
      .arg(FMaxConnections);
}

QString TMyDBCompUser::GetCreateSQL(const QString &database) const {
  const QString account = Name();
  QStringList out;
  if (!FAuthentication.trimmed().isEmpty()) {
    out << EndWithSemicolon(FAuthentication);
  } else if (auto *db = qobject_cast<TMyDBCompDatabase *>(OwnerDatabase());
             db && db->HasNewUserPassword()) {
    // the password the owner of the comparison chose, as its hash only
    out << QStringLiteral("CREATE USER %1 IDENTIFIED BY PASSWORD %2;")
               .arg(account, EscapeMySqlString(db->NewUserPasswordHash(), true));
  } else {
    // a line break in the name (written as it is where backslashes are no
    // escapes) must not end the comment and leave the rest as a statement
    const QString named = QString(account).replace(u'\r', u' ').replace(u'\n', u' ');
    out << QStringLiteral("-- The password of %1 is not known: the account is locked").arg(named)
        << QStringLiteral("CREATE USER %1 ACCOUNT LOCK;").arg(account);
  }
  const QString global = MyGrantStatement(FGlobalPrivileges, QStringLiteral("*.*"), account);
  if (!global.isEmpty())
    out << global;
  out << QStringLiteral("ALTER USER %1 REQUIRE %2 WITH %3;").arg(account, RequireText(), LimitsText());
  const QString db =
      MyGrantStatement(FDatabasePrivileges, DatabaseGrantObject(database, FDatabaseExact), account);
  if (!db.isEmpty())
    out << db;
  return out.join(QStringLiteral("\r\n"));
}

QStringList TMyDBCompUser::AlterStatements(const QString &database) const {
  const QString account = Name();
  QStringList revokes, others;
  auto add = [](QStringList &list, const QString &s) {
    if (!s.isEmpty())
      list << s;
  };
  if (FGlobalChanged) {
    add(revokes, MyRevokeStatement(Minus(FLoaded.Global, FGlobalPrivileges), QStringLiteral("*.*"),
                                   account));
    add(others, MyGrantStatement(Minus(FGlobalPrivileges, FLoaded.Global), QStringLiteral("*.*"),
                                 account));
    const TValues now = Current();
    if (now.MaxQueries != FLoaded.MaxQueries || now.MaxUpdates != FLoaded.MaxUpdates ||
        now.MaxConnections != FLoaded.MaxConnections || now.RequireBy != FLoaded.RequireBy ||
        now.Cipher != FLoaded.Cipher || now.Issuer != FLoaded.Issuer ||
        now.Subject != FLoaded.Subject)
      others << QStringLiteral("ALTER USER %1 REQUIRE %2 WITH %3;")
                    .arg(account, RequireText(), LimitsText());
  }
  if (FDatabasePrivileges != FLoaded.Database) {
    // the grant the account holds, else one in the form of the copied side's
    const QString object = DatabaseGrantObject(
        database, FLoaded.Database.isEmpty() ? FDatabaseExact : FLoaded.DatabaseExact);
    add(revokes, MyRevokeStatement(Minus(FLoaded.Database, FDatabasePrivileges), object, account));
    add(others, MyGrantStatement(Minus(FDatabasePrivileges, FLoaded.Database), object, account));
  }
  return revokes + others;
}

QString TMyDBCompUser::GetDropSQL() const {
  return QStringLiteral("DROP USER ") + Name() + QLatin1Char(';');
}

// --- the accounts -----------------------------------------------------------------------------

TMyDBCompUsers::TMyDBCompUsers(TMetaDatabase *database)
    : TMetaItemsCollection(database, CollectionItemClassOf<TMyDBCompUser>()) {}

TMyDBCompUser *TMyDBCompUsers::Add() {
  // a loaded entry, not a pending creation on the server
  return static_cast<TMyDBCompUser *>(TCollection::Add());
}

namespace {

bool SameDatabase(const QString &granted, const QString &database) {
  if (granted == database)
    return true;
  // a database granted by name with its wildcards escaped
  QString plain = granted;
  plain.replace(QStringLiteral("\\_"), QStringLiteral("_")).replace(QStringLiteral("\\%"), QStringLiteral("%"));
  return plain == database;
}

} // namespace

void TMyDBCompUsers::RefreshAccounts(TMyHost *host) {
  TMyUsers *users = host->Users();
  users->Refresh();
  for (int i = 0; i < users->Count(); ++i) {
    try {
      users->GetItems(i)->Refresh();
    } catch (const Exception &e) {
      if (MyServerErrorCode(e) != 1141) // "There is no such grant defined"
        throw;
    }
  }
}

QStringList TMyDBCompUsers::AccountsWithPrivilegesOn(TMyHost *host, const QString &database) {
  QStringList names;
  if (!host)
    return names;
  TMyUsers *users = host->Users();
  for (int i = 0; i < users->Count(); ++i) {
    TMyUser *user = users->GetItems(i);
    const TMyGrants &grants = user->Grants();
    for (int j = 0; j < grants.Count(); ++j) {
      const TMyGrant *g = grants.GetItems(j);
      if (g->ObjectKind() != mydboGlobal && SameDatabase(g->DBName(), database) &&
          (!MyGrantPrivilegeKeys(g).isEmpty() || !g->ColumnGrants().isEmpty())) {
        names << user->FullUserName();
        break;
      }
    }
  }
  return names;
}

void TMyDBCompUsers::Load(TMyHost *host, const QString &database, const QStringList &accounts) {
  Clear();
  if (!host)
    return;
  TMyUsers *users = host->Users();
  for (int i = 0; i < users->Count(); ++i) {
    TMyUser *user = users->GetItems(i);
    const QString name = user->FullUserName();
    if (!accounts.contains(name))
      continue;
    TMyGlobalGrant *global = user->Grants().FindGlobalGrant();
    if (!global)
      continue;
    TMyDBCompUser *item = Add();
    const TMetaLoadingScope loading(item); // loaded, not a pending change
    item->SetName(name);
    item->SetHostUser(user);
    item->SetDatabaseName(database);
    item->SetGlobalPrivileges(MyGrantPrivilegeKeys(global));
    item->SetMaxQueries(global->MaxQueries());
    item->SetMaxUpdates(global->MaxUpdates());
    item->SetMaxConnections(global->MaxConnections());
    item->SetRequireBy(global->GetRequireBy());
    item->SetRequireByCipher(global->GetRequireByParams(mrbpCipher));
    item->SetRequireByIssuer(global->GetRequireByParams(mrbpIssuer));
    item->SetRequireBySubject(global->GetRequireByParams(mrbpSubject));
    // the grant on exactly this database may name it with its wildcards escaped
    const TMyGrant *onDatabase = user->Grants().FindHeld(database, QString(), mydboDatabase);
    item->SetDatabasePrivileges(MyGrantPrivilegeKeys(onDatabase));
    item->SetDatabaseGrantExact(onDatabase && onDatabase->DBName() != database);
    try {
      const TMyRows rows = host->ReadRows(QStringLiteral("SHOW CREATE USER ") + name);
      if (rows.Count() > 0)
        item->SetAuthentication(rows.Rows[0].value(0));
    } catch (const Exception &) {
      // a server without SHOW CREATE USER: the account is written locked
    }
    item->MarkLoaded();
  }
}
