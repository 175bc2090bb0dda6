#pragma once

// A plain client-library session for the tests of this folder: runs SQL on
// the sandbox MariaDB in utf8mb4 and reads result rows as text.

#include "tests/support/TestServer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable QString values in failure messages.
inline void PrintTo(const QString &text, std::ostream *os) {
  *os << '"' << text.toStdString() << '"';
}

struct st_mysql;

namespace tessaly::test {

class SqlTestSession {
public:
  SqlTestSession(const MySqlServer &server, const QString &database);
  ~SqlTestSession();
  SqlTestSession(const SqlTestSession &) = delete;
  SqlTestSession &operator=(const SqlTestSession &) = delete;

  bool Connected() const { return FConn != nullptr; }
  const QString &ConnectError() const { return FConnectError; }

  // Runs statements; an empty text on success, else the server's message.
  QString Exec(const QString &sql);
  unsigned LastErrorNumber() const { return FLastErrno; }
  // The rows of the last result of the statement; NULL comes back as "<NULL>".
  QList<QStringList> Query(const QString &sql, QString *error = nullptr);
  // The first column of the first row, or the error text prefixed by "ERROR: ".
  QString Value(const QString &sql);

private:
  ::st_mysql *FConn = nullptr;
  QString FConnectError;
  unsigned FLastErrno = 0;
};

} // namespace tessaly::test
