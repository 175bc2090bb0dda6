#pragma once

// The server accounts as a comparison of two MySQL databases sees them: one
// item per account that holds privileges on the compared database, reduced
// to its privileges on all databases, its privileges on that database, its
// resource limits and its SSL requirement; and the statements that create,
// change and drop such an account. The grant and revoke texts of single
// objects (tables, views, routines) are built here too.
//
// A new account is written with the authentication the server reports for
// it (SHOW CREATE USER: a hash, never a password in clear text); where the
// server does not tell, the account is created locked with a comment, so
// that no account ever arrives with an empty password.

#include "metadata/BaseMeta.h"
#include "metadata/MySQLMetaAccounts.h"

#include <QStringList>

class TMyHost;
class TMyUser;
class TMyGrant;

// The privileges of a grant as compared and written: upper-case keywords,
// sorted, "GRANT OPTION" for the grant option, without USAGE. Privileges the
// model has no value for keep the server's keyword. The privileges a table
// grant gives on single columns follow as "SELECT (`column`)".
QStringList MyGrantPrivilegeKeys(const TMyGrant *grant);
// The object of a GRANT or REVOKE: *.*, `db`.*, `db`.`t`, PROCEDURE `db`.`p`,
// FUNCTION `db`.`f`.
QString MyGrantObjectText(TMyDBObject kind, const QString &database, const QString &object);
// "GRANT ... ON object TO account[ WITH GRANT OPTION];"; empty when the list
// holds nothing to grant. ALL PRIVILEGES stands in a statement of its own,
// the first of two lines when the list holds column privileges too.
QString MyGrantStatement(const QStringList &privileges, const QString &objectText,
                         const QString &account);
// "REVOKE ... ON object FROM account;"; empty when the list is empty. ALL
// PRIVILEGES is revoked alone, after the rest.
QString MyRevokeStatement(const QStringList &privileges, const QString &objectText,
                          const QString &account);

class TMyDBCompUser : public TMetaItem {
  Q_OBJECT
public:
  explicit TMyDBCompUser(TCollection *collection = nullptr);

  // The account object of the host the item was loaded from (nil for a
  // copy made by the comparer).
  TMyUser *HostUser() const { return FHostUser; }
  void SetHostUser(TMyUser *value) { FHostUser = value; }
  // The database the database privileges belong to.
  const QString &DatabaseName() const { return FDatabaseName; }
  void SetDatabaseName(const QString &value) { FDatabaseName = value; }
  // The name 'user'@'host' split and unquoted.
  QString UserPart() const;
  QString HostPart() const;

  const QStringList &GlobalPrivileges() const { return FGlobalPrivileges; }
  void SetGlobalPrivileges(const QStringList &value);
  const QStringList &DatabasePrivileges() const { return FDatabasePrivileges; }
  void SetDatabasePrivileges(const QStringList &value);
  // Whether the grant on the database names exactly that database, its
  // wildcards escaped (`a\_b`.*, as the grant manager writes it), rather
  // than a pattern that also meets it (`a_b`.*).
  bool DatabaseGrantExact() const { return FDatabaseExact; }
  void SetDatabaseGrantExact(bool value) { FDatabaseExact = value; }
  // `database`.* of a grant on the database named, in either form.
  QString DatabaseGrantObject(const QString &database, bool exact) const;
  qint64 MaxQueries() const { return FMaxQueries; }
  void SetMaxQueries(qint64 value);
  qint64 MaxUpdates() const { return FMaxUpdates; }
  void SetMaxUpdates(qint64 value);
  qint64 MaxConnections() const { return FMaxConnections; }
  void SetMaxConnections(qint64 value);
  TMyRequireBy RequireBy() const { return FRequireBy; }
  void SetRequireBy(TMyRequireBy value);
  QString RequireByCipher() const { return FCipher; }
  void SetRequireByCipher(const QString &value);
  QString RequireByIssuer() const { return FIssuer; }
  void SetRequireByIssuer(const QString &value);
  QString RequireBySubject() const { return FSubject; }
  void SetRequireBySubject(const QString &value);
  // Set once a value of the global side changed through a setter.
  bool GlobalChanged() const { return FGlobalChanged; }
  // The CREATE USER text the server reported; empty when it did not.
  const QString &Authentication() const { return FAuthentication; }
  void SetAuthentication(const QString &value) { FAuthentication = value; }

  // The values now are the loaded ones: the change text starts from them.
  void MarkLoaded();
  // Back to the loaded values; the change flag cleared.
  void RestoreLoaded();
  // Copies the compared values (not the host account, the loaded state or
  // the change flag).
  void Assign(TPersistent *source) override;

  // The account created with its authentication (or locked), its global
  // privileges and limits, and its privileges on the database named.
  QString GetCreateSQL(const QString &database) const;
  QString Definition() const { return GetCreateSQL(FDatabaseName); }
  // The statements that change the loaded account into the current values:
  // the global part only when GlobalChanged, then the database part on the
  // database named. REVOKE statements come before the others.
  QStringList AlterStatements(const QString &database) const;
  QString GetAlterSQL() const { return AlterStatements(FDatabaseName).join(QStringLiteral("\r\n")); }
  QString GetDropSQL() const;

private:
  struct TValues {
    QStringList Global, Database;
    bool DatabaseExact = false;
    qint64 MaxQueries = 0, MaxUpdates = 0, MaxConnections = 0;
    TMyRequireBy RequireBy = mrbNone;
    QString Cipher, Issuer, Subject;
  };
  TValues Current() const;
  QString RequireText() const;
  QString LimitsText() const;

  TMyUser *FHostUser = nullptr;
  QString FDatabaseName, FAuthentication;
  QStringList FGlobalPrivileges, FDatabasePrivileges;
  bool FDatabaseExact = false;
  qint64 FMaxQueries = 0, FMaxUpdates = 0, FMaxConnections = 0;
  TMyRequireBy FRequireBy = mrbNone;
  QString FCipher, FIssuer, FSubject;
  bool FGlobalChanged = false;
  TValues FLoaded;
};

class TMyDBCompUsers : public TMetaItemsCollection {
  Q_OBJECT
public:
  explicit TMyDBCompUsers(TMetaDatabase *database);
  TMyDBCompUser *GetItems(int index) const {
    return static_cast<TMyDBCompUser *>(TCollection::Items(index));
  }
  TMyDBCompUser *Add();
  // Filled by Load alone: a lookup by name never reloads (and so empties) it.
  bool WorkOffline() const override { return true; }

  // Loads the host's accounts and their grants; an account the server holds
  // no grant for has none.
  static void RefreshAccounts(TMyHost *host);
  // 'user'@'host' of the host's accounts (loaded with their grants) that
  // hold any privilege on the database: on the database itself or on one of
  // its objects.
  static QStringList AccountsWithPrivilegesOn(TMyHost *host, const QString &database);
  // Clears the list and adds, for each account of the host named in the
  // list that has a global grant, its item; SHOW CREATE USER gives each its
  // authentication.
  void Load(TMyHost *host, const QString &database, const QStringList &accounts);
};
