/*
 * Builds a database component and a transaction component from a sandbox server's settings, links
 * them, and connects through the transaction unless told not to.
 */
#pragma once

// Connection and transaction components on the sandbox server, for the
// tests of this folder.

#include "dataaccess/direct/ZMySqlCon.h"
#include "dataaccess/direct/ZMySqlTr.h"
#include "tests/support/TestServer.h"

#include <memory>

struct MySqlTestSession {
  std::unique_ptr<TZMySqlDatabase> Database;
  std::unique_ptr<TZMySqlTransact> Transact;

  MySqlTestSession(const tessaly::test::MySqlServer &server, const QString &database,
                   TMyCharsetType charset = myctUtf8mb4, bool connect = true)
      : Database(new TZMySqlDatabase), Transact(new TZMySqlTransact) {
    Database->SetHost(server.Host);
    Database->SetPort(QString::number(server.Port));
    Database->SetLogin(server.User);
    Database->SetPassword(server.Password);
    Database->SetDatabase(database);
    Database->SetClientCharset(charset);
    Transact->SetDatabase(Database.get());
    if (connect)
      Transact->Connect();
  }
  ~MySqlTestSession() {
    // The transaction was handed a raw pointer to the database, so it is destroyed first, while
    // that pointer still leads to a live object.
    Transact.reset();
    Database.reset();
  }

  TDirMySqlQuery *Query() const { return Transact->MySqlQueryHandle(); }
};
