#pragma once

// A database as a comparison works on it: a private copy of a registered
// MySQL database with a host object of its own, through which the server's
// accounts and grants are read, and the accounts as the comparer sees them.
// Lost sessions are reopened while a long comparison runs.
//
// The password given to accounts that the script creates is held in memory
// only: it is never stored with the database and never written into a
// script in clear text (the script carries its hash).

#include "compare/MyDBCompUsers.h"
#include "metadata/MySQLMetaDatabase.h"

#include <memory>

class TMyDBCompDatabase : public TMyDatabase {
  Q_OBJECT
public:
  explicit TMyDBCompDatabase(TCollection *collection = nullptr);
  ~TMyDBCompDatabase() override;

  // The accounts of the server as the comparer sees them (loaded by the root
  // compare item, not by the database's own refresh).
  TMyDBCompUsers *Users() const { return FUsers.get(); }
  // The private host object (connected while the database is); it is not
  // the host name of the connection settings (Host()).
  TMyHost *AccountHost() const;

  // The password of accounts the script creates where the server does not
  // tell the source account's authentication; empty: such accounts are
  // created locked.
  void SetNewUserPassword(const QString &value) { FNewUserPassword = value; }
  bool HasNewUserPassword() const { return !FNewUserPassword.isEmpty(); }
  // The server's hash of that password ("*" and 40 hex digits), as
  // IDENTIFIED BY PASSWORD takes it; empty without a password.
  QString NewUserPasswordHash() const;

  // Keeps Reconnect on whatever the registration copied says.
  void AssignProperties(TMetaDatabase *source) override;

protected:
  void AfterConnect() override;
  void DoDisconnect() override;

private:
  std::unique_ptr<TMyDBCompUsers> FUsers;
  std::unique_ptr<TServObjHost> FHost;
  QString FNewUserPassword;
};

// The mysql_native_password hash of a password: "*" and the upper-case hex
// digits of SHA1(SHA1(password)).
QString MyNativePasswordHash(const QString &password);
