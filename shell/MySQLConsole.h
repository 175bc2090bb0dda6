#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QProcess;
class TMetaDatabase;

// Runs the server's console client for a registered database in a terminal
// window. The password never appears on a command line: it goes into an
// option file of its own, created exclusively and readable by the user
// only in the user's runtime folder, handed to the client with
// --defaults-extra-file; the file is removed when the client ends, when
// the terminal fails to start, and at the latest when this object goes.
class TMySQLConsoleRunner : public QObject {
  Q_OBJECT
public:
  explicit TMySQLConsoleRunner(QObject *parent = nullptr);
  ~TMySQLConsoleRunner() override;

  // The client program: the setting when given (a name on PATH or a path),
  // else "mariadb", else "mysql" on PATH; empty when none is found.
  static QString FindClient(const QString &setting);
  // The terminal command line split into program and arguments (default
  // "x-terminal-emulator -e").
  static QStringList TerminalCommand(const QString &setting);
  // The host and port the client connects to: the registered ones, or for
  // a database reached through SSH the local end of the forward its open
  // connection holds. False with a message to show when the client cannot
  // reach the database: through the HTTP tunnel, or through SSH while the
  // database is not connected.
  static bool ReachesServer(TMetaDatabase *database, QString &host, QString &port,
                            QString &message);
  // The client's arguments after its option file.
  static QStringList ClientArguments(TMetaDatabase *database, const QString &host,
                                     const QString &port);
  // Writes "[mysql]" and "password=..." (UTF-8) into a new file of the
  // runtime folder, mode 0600; empty (with the reason) when that fails.
  static QString WriteOptionFile(const QString &password, QString *error = nullptr);

  // Starts the client in the terminal; false with a message to show when
  // the client or the terminal is missing or does not start.
  bool Run(TMetaDatabase *database, const QString &clientSetting, const QString &terminalSetting,
           QString &message);

  // The option files not removed yet (for tests).
  QStringList PendingOptionFiles() const { return FOptionFiles; }

Q_SIGNALS:
  // The terminal process ended (the client ended, or the terminal handed it
  // on and returned).
  void Finished(int exitCode);

private:
  void RemoveOptionFile(const QString &file);

  QStringList FOptionFiles;
};
