#pragma once

// Access to the throwaway servers that scripts/test starts for the test run.
// A test that needs a server and does not find one fails: it is never skipped.

#include <gtest/gtest.h>

#include <QString>

namespace tessaly::test {

struct MySqlServer {
  QString Host;
  int Port = 0;
  QString User;
  QString Password;
  QString Socket;
};

// The sandbox MariaDB of this test run, from the TESSALY_TEST_MYSQL_* variables.
// Returns false (with a message) when they are not set.
bool FindSandboxServer(MySqlServer &server, QString &whyNot);

// Runs one statement over a direct C API connection of the test itself
// (independent of the code under test). Returns an empty text on success,
// else the server's error message.
QString ExecOnSandbox(const MySqlServer &server, const QString &sql);

// A database made for one test and dropped when it goes out of scope, so
// that tests running in parallel never share tables.
class ScratchDatabase {
public:
  explicit ScratchDatabase(const MySqlServer &server);
  ~ScratchDatabase();
  ScratchDatabase(const ScratchDatabase &) = delete;
  ScratchDatabase &operator=(const ScratchDatabase &) = delete;

  const QString &Name() const { return FName; }
  QString Exec(const QString &sql) const;   // inside this database

private:
  MySqlServer FServer;
  QString FName;
};

} // namespace tessaly::test

// Fetches the sandbox server into `var`, failing the current test when it is missing.
#define TESSALY_REQUIRE_MYSQL(var)                                                       \
  ::tessaly::test::MySqlServer var;                                                      \
  do {                                                                                   \
    QString whyNot_;                                                                     \
    ASSERT_TRUE(::tessaly::test::FindSandboxServer(var, whyNot_)) << whyNot_.toStdString(); \
  } while (0)
