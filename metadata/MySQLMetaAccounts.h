#pragma once

// The MySQL and MariaDB metadata model: accounts, roles and their grants,
// the privileges and the reading of SHOW GRANTS lines.

#include "metadata/MySQLMetaServer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// ---------------------------------------------------------------------------
// Accounts and grants

enum TMyPrivilege {
  myprUnknown,
  myprAllPrivileges,
  myprSelect,
  myprInsert,
  myprUpdate,
  myprDelete,
  myprCreate,
  myprDrop,
  myprReload,
  myprShutdown,
  myprProcess,
  myprFile,
  myprGrant,
  myprReferences,
  myprIndex,
  myprAlter,
  myprShowDB,
  myprSuper,
  myprTmpTable,
  myprLock,
  myprExecute,
  myprReplSlave,
  myprReplClient,
  myprCreateView,
  myprShowView,
  myprCreateRoutine,
  myprAlterRoutine,
  myprCreateUser,
  myprEvent,
  myprTrigger,
  myprCreateTableSpace,
  myprProxy,
  myprUsage,
  myprCreateRole,
  myprDropRole,
  myprAppPasswordAdmin,
  myprAuditAdmin,
  myprBackupAdmin,
  myprBinlogAdmin,
  myprBinlogEncryptionAdmin,
  myprConnectionAdmin,
  myprEncryptionKeyAdmin,
  myprFirewallAdmin,
  myprFirewallUser,
  myprGroupReplicationAdmin,
  myprPersistRoVariablesAdmin,
  myprReplicationSlaveAdmin,
  myprResourceGroupAdmin,
  myprResourceGroupUser,
  myprRoleAdmin,
  myprSessionVariablesAdmin,
  myprSetUserId,
  myprSystemVariablesAdmin,
  myprVersionTokenAdmin,
  myprXARecoverAdmin
};

enum TMyDBObject {
  mydboGlobal,
  mydboDatabase,
  mydboTable,
  mydboProcedure,
  mydboFunction,
  mydboTrigger,
  mydboUDF,
  mydboView,
  mydboForeignKey,
  mydboField,
  mydboUnknown
};

// The keyword of a privilege; empty for myprUnknown.
QString GetPrivilegeAsString(TMyPrivilege privilege);
// By keyword (any case, blanks as the server writes them); myprUnknown for
// privileges this model does not know, such as MariaDB's "DELETE HISTORY".
TMyPrivilege GetPrivilegeByString(const QString &keyword);

// Whether the privilege can be granted on an object of that kind on this
// server (a database, a table or view, a routine, a column); false for any
// other kind, the global one included.
bool IsPrivilegeApplicable(TMyPrivilege privilege, TMyDBObject kind,
                           const IMySqlSupportedFeatures &features);

// The SSL requirement of an account.
enum TMyRequireBy { mrbNone, mrbSSL, mrbX509 };
// The conditions of a requirement of kind NONE.
enum TMyRequireByParam { mrbpCipher, mrbpIssuer, mrbpSubject };

// One privilege of a SHOW GRANTS line, with its columns for column grants.
struct TMyGrantPrivilege {
  QString Keyword; // upper case, as the server names it
  TMyPrivilege Privilege = myprUnknown;
  QStringList Columns;
};

enum TMyGrantLineKind {
  mglPrivileges,  // GRANT privileges ON object TO account
  mglProxy,       // GRANT PROXY ON account TO account
  mglRole,        // GRANT role TO account
  mglDefaultRole, // SET DEFAULT ROLE role FOR account (MariaDB)
  mglUnknown
};

// A role as a grant line names it: MySQL's roles have a host, MariaDB's none.
struct TMyRoleName {
  QString Name, Host;
  bool HasHost = false;
};

// One line of SHOW GRANTS FOR, in the MySQL and the MariaDB forms.
struct TMyGrantLine {
  TMyGrantLineKind Kind = mglUnknown;
  QList<TMyGrantPrivilege> Privileges;
  TMyDBObject ObjectKind = mydboUnknown; // mydboTable also for views
  QString DatabaseName;                  // "*" for global grants; a pattern as granted
  QString ObjectName;                    // "*" for global and database grants
  QString ProxyUser, ProxyHost;          // the proxied account
  QStringList Roles;                     // granted or default roles
  QList<TMyRoleName> RoleNames;          // the same, each with its host apart
  QString User, Host;                    // the grantee; a role has no host
  bool HasHost = false;
  bool WithGrantOption = false;
  bool WithAdminOption = false;
  QString RequireBy; // "NONE", "SSL", "X509" or the conditions' keywords
  QString Cipher, Issuer, Subject;
  qint64 MaxQueries = -1, MaxUpdates = -1, MaxConnections = -1, MaxUserConnections = -1;
};

// False for a text that is no grant line (the line is then left alone).
bool ParseMyGrantLine(const QString &line, TMyGrantLine &grant);

// The database name of a grant on exactly that database: a database grant's
// name is a pattern, so its "_", "%" and backslashes are escaped (a_b -> a\_b).
QString MyDatabaseGrantPattern(const QString &dbName);

// ---------------------------------------------------------------------------
// Accounts, roles and their grants, as the host loads them

class TMyHost;

// The privileges of one column of a table grant.
struct TMyColumnGrant {
  QString ColumnName;
  QList<TMyPrivilege> Privileges;
  // Granted or revoked since the pending changes were last forgotten.
  QList<TMyPrivilege> Added{}, Removed{};
};

class TMyGrants;
class TMyGlobalGrant;

// The privileges an account or role holds on one target: *.*, a database
// (object "*"), a table or view, a procedure or a function.
class TMyGrant {
public:
  TMyGrant(TMyDBObject kind, const QString &objectName, const QString &dbName);
  virtual ~TMyGrant() = default;
  TMyDBObject ObjectKind() const { return FKind; }
  QString DBName() const { return FDBName; }
  QString ObjectName() const { return FObjectName; }
  const QList<TMyPrivilege> &Privileges() const { return FPrivileges; }
  bool HasPrivilege(TMyPrivilege privilege) const { return FPrivileges.contains(privilege); }
  // Keywords of privileges the model has no value for, as the server wrote
  // them ("DELETE HISTORY"); kept so that nothing granted is lost.
  const QStringList &OtherPrivileges() const { return FOtherPrivileges; }
  const QList<TMyColumnGrant> &ColumnGrants() const { return FColumnGrants; }
  const TMyColumnGrant *FindColumnGrant(const QString &column) const;
  bool WithGrantOption() const { return FPrivileges.contains(myprGrant); }
  // The SSL requirement and limits; only the global grant has them.
  QString RequireBy() const { return FRequireBy; }
  QString Cipher() const { return FCipher; }
  QString Issuer() const { return FIssuer; }
  QString Subject() const { return FSubject; }
  qint64 MaxQueries() const { return FMaxQueries; }
  qint64 MaxUpdates() const { return FMaxUpdates; }
  qint64 MaxConnections() const { return FMaxConnections; }
  qint64 MaxUserConnections() const { return FMaxUserConnections; }

  // --- pending changes; nothing reaches the server before TMyGrants::Apply

  static QString GetPrivilegeAsString(TMyPrivilege privilege) {
    return ::GetPrivilegeAsString(privilege);
  }
  // Records the privilege as granted or revoked. GRANT OPTION is a privilege
  // of its own: ALL PRIVILEGES neither holds nor drops it. Undoing a change
  // that is still pending only forgets it.
  void GrantPrivilege(TMyPrivilege privilege);
  void RevokePrivilege(TMyPrivilege privilege);
  // The same on one column of a table grant (created when missing).
  void GrantColumnPrivilege(TMyPrivilege privilege, const QString &column);
  void RevokeColumnPrivilege(TMyPrivilege privilege, const QString &column);
  const QList<TMyPrivilege> &AddedPrivileges() const { return FAdded; }
  const QList<TMyPrivilege> &RemovedPrivileges() const { return FRemoved; }
  bool OptionsChanged() const { return FOptionsChanged; }
  bool Modified() const;
  // False forgets the recorded grants, revokes and changed options.
  void SetModified(bool value);
  TMyGrants *Grants() const { return FOwner; }
  TMyGlobalGrant *AsGlobalGrant();

  // The GRANT statement of the current privileges (with privileges the
  // model does not know, as the server named them).
  QString GetDefinition() const;
  QString Definition() const { return GetDefinition(); }
  // REVOKE of what was removed, a blank line, GRANT of what was added;
  // empty when nothing changed.
  QString GetChangeScript() const;

protected:
  // The parts of the statements; see the .cpp file.
  QString ObjectText() const;
  QString PrivilegeText(const QList<TMyPrivilege> &privileges, int columnSet, bool forRevoke,
                        bool withOthers) const;
  QString GrantText(const QList<TMyPrivilege> &privileges, int columnSet, bool withOthers,
                    bool limitsToSend) const;
  virtual QString OptionsText(bool withGrantOption, bool limitsToSend) const;
  virtual QString AlterUserText(bool onlyWhenSet) const;
  QList<TMyPrivilege> ApplicablePrivileges() const;
  bool HasAllPrivileges() const { return FPrivileges.contains(myprAllPrivileges); }

private:
  friend class TMyGrants;
  friend class TMyGlobalGrant;
  void AddPrivilege(const TMyGrantPrivilege &privilege);
  TMyGrants *FOwner = nullptr;
  QList<TMyPrivilege> FAdded, FRemoved;
  bool FOptionsChanged = false;
  TMyDBObject FKind;
  QString FObjectName, FDBName;
  QList<TMyPrivilege> FPrivileges;
  QStringList FOtherPrivileges;
  QList<TMyColumnGrant> FColumnGrants;
  QString FRequireBy = QStringLiteral("NONE"), FCipher, FIssuer, FSubject;
  qint64 FMaxQueries = 0, FMaxUpdates = 0, FMaxConnections = 0, FMaxUserConnections = 0;
};

// The *.* grant of an account: its privileges, the SSL requirement and the
// limits. Each setter marks the options changed when the value differs.
class TMyGlobalGrant : public TMyGrant {
public:
  TMyGlobalGrant() : TMyGrant(mydboGlobal, QString(), QString()) {}
  static QString GetRequireByAsString(TMyRequireBy value);
  // NONE for a requirement by conditions (cipher, issuer, subject).
  TMyRequireBy GetRequireBy() const;
  void SetRequireBy(TMyRequireBy value);
  QString GetRequireByParams(TMyRequireByParam index) const;
  void SetRequireByParams(TMyRequireByParam index, const QString &value);
  void SetMaxQueries(qint64 value);
  void SetMaxUpdates(qint64 value);
  void SetMaxConnections(qint64 value);
  void SetMaxUserConnections(qint64 value);
  // "REQUIRE ... " as GRANT takes it.
  QString RequireText() const;
  // The limits, each on a line of its own.
  QString LimitsText() const;

protected:
  QString OptionsText(bool withGrantOption, bool limitsToSend) const override;
  QString AlterUserText(bool onlyWhenSet) const override;
};

class TMyUser;

// The grants of one account or role, from SHOW GRANTS.
class TMyGrants {
public:
  explicit TMyGrants(TMyUser *user) : FUser(user) {}
  void Refresh();
  int Count() const { return int(FItems.size()); }
  TMyGrant *GetItems(int index) const { return FItems.at(size_t(index)).get(); }
  // mydboGlobal looks up "*"."*", mydboDatabase the database with "*".
  TMyGrant *FindByName(const QString &dbName, const QString &objectName, TMyDBObject kind) const;
  // The grant that holds the privileges of that target: the one of its name,
  // else for a database the one written with the name's wildcards escaped
  // (`a\_b`.*, the grant of exactly that database), or nil.
  TMyGrant *FindHeld(const QString &dbName, const QString &objectName, TMyDBObject kind) const;
  // The *.* grant, or nil.
  TMyGlobalGrant *FindGlobalGrant() const;
  TMyUser *User() const { return FUser; }
  // The grant of that target, created when missing.
  TMyGrant *Add(TMyDBObject kind, const QString &dbName, const QString &objectName) {
    return Ensure(kind, dbName, objectName);
  }
  // The definitions of all grants, separated by blank lines.
  QString GetScript() const;
  QString Script() const { return GetScript(); }
  bool Modified() const;
  void SetModified(bool value);
  // The change scripts of all grants and "FLUSH PRIVILEGES;".
  QString GetChangeScript() const;
  // Runs the change scripts on the host, grant by grant, then "FLUSH
  // PRIVILEGES;"; a grant whose statements ran has no pending changes any
  // more, so after an error the model still equals the server and the
  // failed change stays pending. The server's error is raised.
  void Apply();
  // Roles granted to the account, the default role (MariaDB) and the
  // accounts it may proxy, as 'user'@'host' lines.
  const QStringList &Roles() const { return FRoles; }
  const QStringList &DefaultRoles() const { return FDefaultRoles; }
  const QList<TMyGrantLine> &ProxyGrants() const { return FProxyGrants; }
  // Reads one SHOW GRANTS line into the list; false for a text that is no
  // grant line.
  bool AddGrantLine(const QString &line);

private:
  TMyGrant *Ensure(TMyDBObject kind, const QString &dbName, const QString &objectName);
  TMyUser *FUser;
  std::vector<std::unique_ptr<TMyGrant>> FItems;
  QStringList FRoles, FDefaultRoles;
  QList<TMyGrantLine> FRoleGrants, FProxyGrants;
};

// An account ('user'@'host') or, on MariaDB, a role (no host).
class TMyUser {
public:
  TMyUser(TMyHost *host, const QString &name, const QString &hostName, bool isRole);
  QString Name() const { return FName; }
  QString Host() const { return FHostName; }
  bool IsRole() const { return FIsRole; }
  TMyHost *MyHost() const { return FHost; }
  // 'user'@'host' with both parts as string literals; a role's name alone.
  QString FullUserName() const;
  TMyGrants &Grants() { return FGrants; }
  const TMyGrants &Grants() const { return FGrants; }
  void Refresh() { FGrants.Refresh(); }

  // --- pending changes, applied by Apply
  // A changed name or host of an existing account is a rename.
  void SetName(const QString &value) { FName = value; }
  void SetHost(const QString &value) { FHostName = value; }
  // Records a password change (the password of a new account); the text is
  // kept only until it was sent.
  void SetPassword(const QString &value);
  // Records that the account is to be dropped.
  void Drop() { FDropped = true; }
  bool IsNew() const { return FNew; }
  bool Dropped() const { return FDropped; }
  bool Renamed() const;
  bool PasswordChanged() const { return FPasswordChanged; }
  bool Modified() const;
  // The account as the server knows it now.
  QString OldName() const { return FOldName; }
  QString OldHost() const { return FOldHost; }
  QString OldFullUserName() const;
  // The account's change script: a rename first, then the new account, a
  // new password or the drop, separated by blank lines.
  QString GetScript() const;
  QString Script() const { return GetScript(); }
  // The statements that drop the account as the server knows it.
  QString GetDropSQL() const;
  // Runs the change script on the host step by step (a step that ran is no
  // longer pending), then TMyGrants::Apply.
  void Apply();
  // Find the grant of the target (routines: a second try with the names in
  // lower case), create it when missing and record the change on it.
  void GrantPrivilege(TMyPrivilege privilege, const QString &dbName, TMyDBObject kind,
                      const QString &objectName);
  void RevokePrivilege(TMyPrivilege privilege, const QString &dbName, TMyDBObject kind,
                       const QString &objectName);
  // The same on a column of the table grant.
  void GrantPrivilege(TMyPrivilege privilege, const QString &dbName, const QString &columnName,
                      const QString &objectName);
  void RevokePrivilege(TMyPrivilege privilege, const QString &dbName, const QString &columnName,
                       const QString &objectName);

private:
  friend class TMyUsers;
  struct TStep {
    QString Sql;
    int Kind;
  };
  QList<TStep> Steps() const;
  TMyGrant *TargetGrant(const QString &dbName, TMyDBObject kind, const QString &objectName);
  TMyHost *FHost;
  QString FName, FHostName;
  bool FIsRole;
  TMyGrants FGrants{this};
  QString FOldName, FOldHost, FPassword;
  bool FNew = false, FDropped = false, FPasswordChanged = false;
};

class TMyUsers {
public:
  explicit TMyUsers(TMyHost *host) : FHost(host) {}
  // Reloads the accounts and, on MariaDB, the roles (kept apart from the
  // accounts); grants load per account on Refresh of the account. Without
  // read access to the server's user table the list holds the current
  // account only. The accounts and roles are made anew: pointers to
  // earlier items are no longer valid.
  void Refresh();
  void RefreshNames() { Refresh(); }
  void Clear();
  int Count() const { return int(FItems.size()); }
  TMyUser *GetItems(int index) const { return FItems.at(size_t(index)).get(); }
  TMyUser *FindByName(const QString &name, const QString &host) const;
  int RoleCount() const { return int(FRoles.size()); }
  TMyUser *GetRoles(int index) const { return FRoles.at(size_t(index)).get(); }
  TMyUser *FindRole(const QString &name) const;
  // The server's refusal when the last Refresh could not read the accounts
  // (the list then holds the connected account only); empty when it could.
  QString AccountsRefused() const { return FAccountsRefused; }
  // 'user'@'host' of every account, reloaded.
  QStringList GetNames();
  // The privileges the server names in SHOW PRIVILEGES, read on first use.
  const QList<TMyPrivilege> &KnownPrivileges() const { return FKnownPrivileges; }
  // For scripts without a server.
  void SetKnownPrivileges(const QList<TMyPrivilege> &value) {
    FKnownPrivileges = value;
    FKnownLoaded = true;
  }
  // A new, empty account with its global grant; created on the server by
  // its Apply.
  TMyUser *Add();

private:
  TMyHost *FHost;
  std::vector<std::unique_ptr<TMyUser>> FItems, FRoles;
  QString FAccountsRefused;
  QList<TMyPrivilege> FKnownPrivileges;
  bool FKnownLoaded = false;
};
