/*
 * Starts a command line client in a terminal window and hands it the password through a
 * short-lived option file. Run goes step by step: find the client, find the terminal, work out
 * host and port, write the file, then start the terminal with a small shell wrapper around the
 * client. Each step can end the run with a message. FOptionFiles lists the files this object still
 * has to delete; the wrapper, the finished handler, the failed start and the destructor share that
 * clean-up.
 */
#include "shell/MySQLConsole.h"

#include "dataaccess/direct/SSHFwd.h"
#include "foundation/localization/MessageStrings.h"
#include "metadata/BaseMeta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes the option file in the terminal once the client has ended, so
// that a terminal that hands its command on and returns at once (several
// do) cannot take the file away before the client has read it.
const char *const kClientWrapper = "f=$1; shift; \"$@\"; rc=$?; rm -f -- \"$f\"; exit $rc";

QString RuntimeFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty())
    folder = QDir::tempPath();
  return folder;
}

} // namespace

TMySQLConsoleRunner::TMySQLConsoleRunner(QObject *parent) : QObject(parent) {}

TMySQLConsoleRunner::~TMySQLConsoleRunner() {
  // Loops over a copy, because RemoveOptionFile takes names out of FOptionFiles.
  for (const QString &file : QStringList(FOptionFiles))
    RemoveOptionFile(file);
}

QString TMySQLConsoleRunner::FindClient(const QString &setting) {
  const QString given = setting.trimmed();
  if (!given.isEmpty()) {
    // A slash makes the setting a path, otherwise it is a name looked up on PATH. A setting that
    // leads nowhere gives an empty result and does not fall back to the default names.
    if (given.contains(QLatin1Char('/')))
      return QFileInfo(given).isExecutable() ? given : QString();
    return QStandardPaths::findExecutable(given);
  }
  for (const char *name : {"mariadb", "mysql"})
    if (const QString path = QStandardPaths::findExecutable(QLatin1String(name)); !path.isEmpty())
      return path;
  return QString();
}

QStringList TMySQLConsoleRunner::TerminalCommand(const QString &setting) {
  // Quoted parts stay together: xterm -T "My DB" -e gives the four words xterm, -T, My DB and -e.
  QStringList command = QProcess::splitCommand(setting.trimmed());
  if (!command.isEmpty())
    return command;
  // Without a setting: the system's choice, the desktop's own terminal, then
  // xterm; the first one installed.
  QStringList candidates = {QStringLiteral("x-terminal-emulator -e")};
  // The variable can hold a list such as "ubuntu:GNOME", so it is searched for a name and not
  // compared as a whole.
  const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
  // Each candidate ends with the option after which that terminal expects the command, since Run
  // appends the command's words directly.
  const QStringList gnome = {QStringLiteral("gnome-terminal --")};
  const QStringList kde = {QStringLiteral("konsole -e")};
  const QStringList xfce = {QStringLiteral("xfce4-terminal -x")};
  if (desktop.contains(QLatin1String("KDE")))
    candidates << kde << gnome << xfce;
  else if (desktop.contains(QLatin1String("XFCE")))
    candidates << xfce << gnome << kde;
  else
    candidates << gnome << kde << xfce;
  candidates << QStringLiteral("mate-terminal -x") << QStringLiteral("lxterminal -e")
             << QStringLiteral("xterm -e");
  for (const QString &candidate : candidates) {
    const QStringList split = QProcess::splitCommand(candidate);
    if (!QStandardPaths::findExecutable(split.first()).isEmpty())
      return split;
  }
  // Keeps the result from being empty, so Run can take its first word; Run then reports that no
  // terminal was found.
  return QProcess::splitCommand(QStringLiteral("xterm -e"));
}

bool TMySQLConsoleRunner::ReachesServer(TMetaDatabase *database, QString &host, QString &port,
                                        QString &message) {
  host = database->Host();
  port = database->Port().trimmed();
  auto *managed = qobject_cast<TManagerDatabase *>(database);
  // A database that is not a TManagerDatabase counts as directly connected and keeps its
  // registered host and port.
  const TDBConnectionType type = managed ? managed->DBConnectionType() : dbctDirect;
  if (type == dbctHTTP) {
    message = GetMessageString(
        QStringLiteral("sConsoleNoHttpTunnel"),
        QStringLiteral("The console client cannot reach a database registered through the HTTP "
                       "tunnel: the client needs a port of the server, and the tunnel script "
                       "forwards none."));
    return false;
  }
  if (type != dbctSSH)
    return true;
  // The registered host and port are as the SSH server sees them; the client
  // goes through the forward that the database's connection holds open.
  auto *tunnel = dynamic_cast<ISSHTunnel *>(database);
  // Without the tunnel interface the port is 0, which takes the same exit as a closed connection.
  const int listenPort = tunnel ? tunnel->SSHListenPort() : 0;
  if (!database->Active() || listenPort <= 0 || !SshTunnelIsAlive(listenPort)) {
    message = GetMessageStringFmt(
        QStringLiteral("sConsoleNeedsSshConnection"),
        QStringLiteral("The database '%s' is reached through an SSH tunnel, which its connection "
                       "opens. Connect to the database first, then run the console."),
        {database->Alias()});
    return false;
  }
  host = QStringLiteral("127.0.0.1");
  port = QString::number(listenPort);
  return true;
}

QStringList TMySQLConsoleRunner::ClientArguments(TMetaDatabase *database, const QString &host,
                                                 const QString &port) {
  QStringList args;
  // Name and value form one argument, so blanks in a value need no quoting. Port, database and
  // user are left out when empty, and the client then uses its own defaults.
  args << QStringLiteral("--host=") + host;
  if (!port.isEmpty())
    args << QStringLiteral("--port=") + port;
  if (!database->Name().isEmpty())
    args << QStringLiteral("--database=") + database->Name();
  if (!database->Login().isEmpty())
    args << QStringLiteral("--user=") + database->Login();
  return args;
}

QString TMySQLConsoleRunner::WriteOptionFile(const QString &password, QString *error) {
  const QString folder = RuntimeFolder();
  for (int attempt = 0; attempt < 8; ++attempt) {
    // Twelve characters of the UUID include its first hyphen, as in
    // tessaly-client-1b4e28ba-2fa.cnf.
    const QString file = folder + QStringLiteral("/tessaly-client-") +
                         QUuid::createUuid().toString(QUuid::WithoutBraces).left(12) +
                         QStringLiteral(".cnf");
    const QByteArray path = QFile::encodeName(file);
    // O_EXCL refuses a name that already exists, even as a symbolic link, and the mode applies
    // from creation on, so the file is at no moment readable by other users. O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile.
    const int fd =
        ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) {
      // Only a taken name is worth another try; other errors would just repeat.
      if (errno == EEXIST)
        continue;
      if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
      return QString();
    }
    // Option values are read up to the line's end; quotes keep blanks and
    // the special characters of the option syntax in the password.
    QString value = password;
    // Backslashes go first, or those added for the quotes would be doubled again: a"b\c becomes
    // a\"b\\c.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    const QByteArray text = "[mysql]\npassword=\"" + value.toUtf8() + "\"\n";
    // A short write counts as a failure, because the client would read a cut-off password.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    if (!written) {
      if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
      ::unlink(path.constData());
      return QString();
    }
    return file;
  }
  if (error)
    *error = QStringLiteral("no free file name");
  return QString();
}

void TMySQLConsoleRunner::RemoveOptionFile(const QString &file) {
  // The wrapper may have deleted the file already; remove then just returns false and the name
  // still leaves the list.
  QFile::remove(file);
  FOptionFiles.removeAll(file);
}

bool TMySQLConsoleRunner::Run(TMetaDatabase *database, const QString &clientSetting,
                              const QString &terminalSetting, QString &message) {
  const QString notFound = QStringLiteral("Client utility '%s' not found");
  const QString client = FindClient(clientSetting);
  if (client.isEmpty()) {
    const QString name =
        clientSetting.trimmed().isEmpty() ? QStringLiteral("mariadb") : clientSetting.trimmed();
    message = GetMessageStringFmt(QStringLiteral("sMySqlUtilNotFoundError"), notFound, {name});
    return false;
  }
  QStringList terminal = TerminalCommand(terminalSetting);
  const QString terminalProgram = QStandardPaths::findExecutable(terminal.first());
  if (terminalProgram.isEmpty()) {
    message = terminalSetting.trimmed().isEmpty()
                  ? GetMessageString(
                        QStringLiteral("sNoTerminalFound"),
                        QStringLiteral("No terminal program was found (tried x-terminal-emulator, "
                                       "the desktop's terminal and xterm). Install one, or name "
                                       "the terminal command in the ConsoleTerminal setting of "
                                       "the tools options, for example \"xterm -e\"."))
                  : GetMessageStringFmt(QStringLiteral("sMySqlUtilNotFoundError"), notFound,
                                        {terminal.first()});
    return false;
  }
  QString host;
  QString port;
  if (!ReachesServer(database, host, port, message))
    return false;
  QString error;
  // Written only after the other checks have passed, so their early returns leave no password on
  // disk.
  const QString optionFile = WriteOptionFile(database->Password(), &error);
  if (optionFile.isEmpty()) {
    message = GetMessageString(QStringLiteral("sCannotStartExternalTool"),
                               QStringLiteral("Cannot start the tool.")) +
              QStringLiteral(" ") + error;
    return false;
  }
  // Listed before the start, so the destructor finds the file if this object goes while the
  // terminal runs.
  FOptionFiles << optionFile;
  QStringList args = terminal.mid(1);
  // The word after the script becomes $0, so the second "sh" fills that place and the option file
  // is $1. The wrapper shifts it away and runs the rest, the client and its arguments.
  // --defaults-extra-file has to be the client's first argument, or the client rejects it.
  args << QStringLiteral("sh") << QStringLiteral("-c") << QLatin1String(kClientWrapper)
       << QStringLiteral("sh") << optionFile << client
       << QStringLiteral("--defaults-extra-file=") + optionFile
       << ClientArguments(database, host, port);
  auto *process = new QProcess(this);
  process->setProgram(terminalProgram);
  process->setArguments(args);
  process->setProcessChannelMode(QProcess::ForwardedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  // Exit code zero drops only the name and leaves the deletion to the wrapper: a terminal that
  // handed the command on may also end with zero before its client has read the file.
  connect(process, &QProcess::finished, this, [this, process, optionFile](int exitCode) {
    // A terminal that ran the client removed the file; one that failed
    // before did not.
    if (exitCode != 0)
      RemoveOptionFile(optionFile);
    else
      FOptionFiles.removeAll(optionFile);
    process->deleteLater();
    Q_EMIT Finished(exitCode);
  });
  process->start();
  // A process that fails to start emits no finished signal, so the file and the process object are
  // cleaned up here.
  if (!process->waitForStarted()) {
    RemoveOptionFile(optionFile);
    message = GetMessageString(QStringLiteral("sCannotStartExternalTool"),
                               QStringLiteral("Cannot start the tool."));
    process->deleteLater();
    return false;
  }
  return true;
}
