#pragma once

// The server session of a MySQL model object (a registered database or a
// host): it owns the data-access connection and transaction components and
// is the one place where the model reads rows. The model's own headers do
// not include the data-access headers, so that the two layers' type names
// stay apart.

#include "foundation/core/Charsets.h"
#include "platform/rtl/SysUtils.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TZMySqlDatabase;
class TZMySqlTransact;

// The rows of one statement, every value as text (NULL as a null QString).
struct TMyRows {
  QStringList Columns;
  QList<QStringList> Rows;
  int ColumnIndex(const QString &name) const; // case-insensitive; -1 when absent
  QString Value(int row, const QString &column) const;
  int Count() const { return Rows.size(); }
};

// The server's error number of a data-access error; -1 for other errors.
int MyServerErrorCode(const Exception &error);
// The account may not see these objects (1044, 1142, 1227 and their kin).
bool IsMyAccessDeniedError(const Exception &error);

struct TMySessionParams {
  QString Host = QStringLiteral("localhost");
  QString Port = QStringLiteral("3306");
  QString Login, Password, Database;
  QString NamedPipe; // the server's local socket
  TMyCharsetType ClientCharset = myctUtf8mb4;
  bool UseSSL = false;
  QString SSLCA, SSLCert, SSLKey;
  bool Compress = false;
  bool Interactive = false;
  unsigned ConnectTimeout = 0;
  bool Reconnect = true;
  bool AutoCommit = true;
};

class TMySqlMetaSession {
public:
  TMySqlMetaSession();
  ~TMySqlMetaSession();
  TMySqlMetaSession(const TMySqlMetaSession &) = delete;
  TMySqlMetaSession &operator=(const TMySqlMetaSession &) = delete;

  // Opens the connection and its transaction with the parameters; the
  // data-access error is raised on failure and nothing stays open.
  void Connect(const TMySessionParams &params);
  void Disconnect();
  bool Connected() const;

  TZMySqlDatabase *Connection() const { return FConnection.get(); }
  TZMySqlTransact *Transaction() const { return FTransaction.get(); }

  // Runs one statement without rows; returns the rows affected.
  qint64 Exec(const QString &sql);
  // Runs a statement and reads all its rows. Rows are read here only, so
  // that the reading can move onto the dataset component in one place.
  TMyRows ReadRows(const QString &sql);
  void Ping();
  bool AutoCommit() const;
  bool Reconnect() const;
  unsigned long ThreadId() const;

private:
  std::unique_ptr<TZMySqlDatabase> FConnection;
  std::unique_ptr<TZMySqlTransact> FTransaction;
};
