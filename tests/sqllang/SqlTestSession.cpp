/*
 * Runs SQL over one client connection that lives as long as the object. Query does the work, and
 * Exec and Value reduce its outcome to one string. A failed connection does not throw: its message
 * is kept and returned by each later Query.
 */
#include "tests/sqllang/SqlTestSession.h"

#include <mysql.h>

namespace tessaly::test {

SqlTestSession::SqlTestSession(const MySqlServer &server, const QString &database) {
  FConn = mysql_init(nullptr);
  // Has to precede the connect, which negotiates the character set; the UTF-8 conversions here
  // depend on it.
  mysql_options(FConn, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  // Named arrays keep the constData pointers valid during the connect call.
  const QByteArray host = server.Host.toUtf8(), user = server.User.toUtf8(),
                   pass = server.Password.toUtf8(), db = database.toUtf8();
  if (!mysql_real_connect(FConn, host.constData(), user.constData(), pass.constData(),
                          db.isEmpty() ? nullptr : db.constData(), unsigned(server.Port), nullptr,
                          CLIENT_MULTI_STATEMENTS)) {
    // The message belongs to the handle, so it is copied before the close.
    FConnectError = QString::fromUtf8(mysql_error(FConn));
    mysql_close(FConn);
    FConn = nullptr;
  }
}

SqlTestSession::~SqlTestSession() {
  if (FConn)
    mysql_close(FConn);
}

QList<QStringList> SqlTestSession::Query(const QString &sql, QString *error) {
  QList<QStringList> rows;
  QString err;
  FLastErrno = 0;
  if (!FConn) {
    err = FConnectError.isEmpty() ? QStringLiteral("not connected") : FConnectError;
  } else {
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(FConn, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
      err = QString::fromUtf8(mysql_error(FConn));
      FLastErrno = mysql_errno(FConn);
    } else {
      // Every result is fetched, or the next query would fail as out of sync.
      do {
        if (MYSQL_RES *res = mysql_store_result(FConn)) {
          // Only a statement with a result set replaces the rows: "SELECT 1; SET @a=2" still
          // returns 1.
          rows.clear();
          const unsigned n = mysql_num_fields(res);
          while (MYSQL_ROW row = mysql_fetch_row(res)) {
            // Lengths let a cell contain zero bytes.
            unsigned long *lengths = mysql_fetch_lengths(res);
            QStringList cells;
            for (unsigned i = 0; i < n; ++i)
              cells << (row[i] ? QString::fromUtf8(row[i], int(lengths[i]))
                               : QStringLiteral("<NULL>"));
            rows << cells;
          }
          mysql_free_result(res);
        }
      } while (mysql_next_result(FConn) == 0);
      // The loop ends both after the last result and on a failing later statement; the error
      // number tells them apart.
      if (mysql_errno(FConn) != 0) {
        err = QString::fromUtf8(mysql_error(FConn));
        FLastErrno = mysql_errno(FConn);
      }
    }
  }
  if (error)
    *error = err;
  return rows;
}

QString SqlTestSession::Exec(const QString &sql) {
  QString error;
  Query(sql, &error);
  return error;
}

QString SqlTestSession::Value(const QString &sql) {
  QString error;
  const QList<QStringList> rows = Query(sql, &error);
  if (!error.isEmpty())
    return QStringLiteral("ERROR: ") + error;
  if (rows.isEmpty() || rows.first().isEmpty())
    return QStringLiteral("<no rows>");
  return rows.first().first();
}

} // namespace tessaly::test
