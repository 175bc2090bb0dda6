// The MySQL tools of the main window against the sandbox servers: ping,
// flush, shutdown (of a server of the test's own) and the console client.

#include "tests/shell/MainTestSupport.h"

#include "dataaccess/direct/SSHFwd.h"
#include "foundation/localization/MessageStrings.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "shell/ActionList.h"
#include "mainwindow/Main.h"
#include "shell/MySQLConsole.h"
#include "tests/support/TestServer.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using tessaly::test::MySqlServer;

namespace {

// Gives each test a main window that is already shown, plus the address and login of a running
// sandbox server. SetUp runs the base fixture first, and TearDown undoes things in reverse,
// freeing the window before the base cleans up. Tests register databases, make one current through
// Server, call the window's commands, and read the results from dialog recorders, settings or
// files.
class MySQLToolsTest : public MainWindowEnv {
protected:
  void SetUp() override {
    MainWindowEnv::SetUp();
    QString why;
    // The assertion stops SetUp before the form is created, so Main can still be null when
    // TearDown runs.
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Sandbox, why)) << why.toStdString();
    Main = CreateForm<TfmMain>();
    Main->tmHideSplash()->stop();
    Main->show();
  }
  void TearDown() override {
    // The hook is global, so it is cleared here even when a test stops at a failed assertion;
    // otherwise the translated caption would reach later tests.
    SetMessageStringHook(nullptr);
    // The QPointer turns null once the form is destroyed, so a window that is already gone is not
    // freed twice.
    if (Main)
      Main->Free();
    MainWindowEnv::TearDown();
  }
  // Registers the server under the alias and connects with its login. The function returns a
  // value, so it can only use EXPECT: a failed connection is recorded, but the caller still
  // receives the unconnected database.
  TMyDatabase *Connected(const QString &alias, const MySqlServer &server) {
    TMyDatabase *db = Register(alias, server.Host, QString::number(server.Port));
    db->SetLogin(server.User);
    db->SetPassword(server.Password);
    EXPECT_TRUE(db->Connect()) << alias.toStdString();
    return db;
  }

  MySqlServer Sandbox;
  QPointer<TfmMain> Main;
};

// Replaces a single string and passes the built-in text through for every other identifier, so a
// changed caption can only come from this hook.
QString TranslateFlushHosts(const QString &ident, const QString &builtIn, const QString &) {
  return ident == QLatin1String("sFlushHosts") ? QStringLiteral("Rechner") : builtIn;
}

} // namespace

TEST_F(MySQLToolsTest, ServiceCommandsWaitForARegistrationAndServerCommandsForTheCurrentOne) {
  // Enabled states are recomputed by UpdateActions, so the test calls it before each group of
  // checks. It walks through three states: nothing registered, registered but not current, and
  // current. No connection is opened in any of them.
  Main->UpdateActions();
  for (const char *name : {"aRunMySQLConsole", "aPingServer", "aShutdownServer"})
    EXPECT_FALSE(Main->MainCommand(QLatin1String(name))->isEnabled()) << name;
  EXPECT_FALSE(Main->BarItem(QStringLiteral("bbFlush"))->Enabled());
  TMyDatabase *db = Register(QStringLiteral("shop"));
  Main->UpdateActions();
  EXPECT_TRUE(Main->MainCommand(QStringLiteral("aRunMySQLConsole"))->isEnabled());
  EXPECT_FALSE(Main->MainCommand(QStringLiteral("aPingServer"))->isEnabled());
  Server->SetCurrentDatabase(db);
  Main->UpdateActions();
  EXPECT_TRUE(Main->MainCommand(QStringLiteral("aPingServer"))->isEnabled());
  EXPECT_TRUE(Main->MainCommand(QStringLiteral("aShutdownServer"))->isEnabled());
  EXPECT_TRUE(Main->BarItem(QStringLiteral("bbFlush"))->Enabled());
}

TEST_F(MySQLToolsTest, PingSaysTheConnectionIsAliveAndShowsTheErrorOfALostOne) {
  TMyDatabase *db = Connected(QStringLiteral("shop"), Sandbox);
  Server->SetCurrentDatabase(db);
  TDialogRecorder dialogs;
  Main->aPingServerExecute();
  ASSERT_EQ(dialogs.Texts, QStringList{QStringLiteral("Success! Connection is alive.")});
  // The kill runs outside the connection under test, so db is not told that its session has ended
  // and finds out at the next ping. An empty result from ExecOnSandbox means the statement
  // succeeded.
  ASSERT_EQ(tessaly::test::ExecOnSandbox(Sandbox, QStringLiteral("KILL %1").arg(db->ThreadId())),
            QString());
  Main->aPingServerExecute();
  ASSERT_EQ(dialogs.Texts.size(), 2);
  // The wording of the error is not pinned; it only has to be non-empty and different from the
  // success text.
  EXPECT_NE(dialogs.Texts[1], QStringLiteral("Success! Connection is alive."));
  EXPECT_FALSE(dialogs.Texts[1].isEmpty());
}

TEST_F(MySQLToolsTest, AfterDontShowThisMessageAFlushSaysNothing) {
  TMyDatabase *db = Connected(QStringLiteral("shop"), Sandbox);
  Server->SetCurrentDatabase(db);
  // The recorder answers OK and ticks the check box, which is what switches the FlushOperation
  // confirmation off below.
  TDialogRecorder dialogs(mrOk, true);
  Main->FlushClick(myfoStatus);
  ASSERT_EQ(dialogs.Texts, QStringList{QStringLiteral("Flush operation completed successfully!!")});
  EXPECT_EQ(dialogs.CheckCaptions.first(), QStringLiteral("Don't show this message"));
  EXPECT_FALSE(Settings->Confirmations()->FlushOperation());
  Main->FlushClick(myfoTables);
  // Still one text after two flushes: the second one ran without showing a dialog.
  EXPECT_EQ(dialogs.Texts.size(), 1);
}

TEST_F(MySQLToolsTest, ALanguageChangeRecaptionsTheSixFlushItemsWithoutDoubling) {
  auto *flush = qobject_cast<TBarSubItem *>(Main->BarItem(QStringLiteral("bbFlush")));
  ASSERT_NE(flush, nullptr);
  ASSERT_EQ(flush->ItemLinks()->Count(), 6);
  EXPECT_EQ(flush->ItemLinks()->Items(4)->Item()->Caption(),
            QStringLiteral("Tables With Read Lock"));
  // The hook has to be in place before the language handler is called, because the handler
  // rebuilds the captions from the message strings.
  SetMessageStringHook(&TranslateFlushHosts);
  ASSERT_TRUE(Main->Localizer()->OnLanguageChanged);
  Main->Localizer()->OnLanguageChanged(Main->Localizer());
  ASSERT_EQ(flush->ItemLinks()->Count(), 6);
  EXPECT_EQ(flush->ItemLinks()->Items(0)->Item()->Caption(), QStringLiteral("Rechner"));
  // The item keeps its name while its caption changes, so lookups by name go on working after a
  // language change.
  EXPECT_EQ(flush->ItemLinks()->Items(0)->Item()->Name(), QStringLiteral("bbFlush0"));
  // Resetting the toolbar is a second way the items could be added again, so the count is checked
  // once more.
  Main->ResetToolBar();
  EXPECT_EQ(flush->ItemLinks()->Count(), 6);
}

TEST_F(MySQLToolsTest, ShutdownClosesTheRegistrationsOfThatServerOnly) {
  // A disposable server of the test's own on its own port.
  QTemporaryDir dir;
  const QString script = QStringLiteral(TESSALY_SOURCE_DIR "/scripts/sandbox/mariadb");
  QProcess start;
  start.start(script, {QStringLiteral("start"), dir.filePath(QStringLiteral("m"))});
  // Starting a new server can be slow, so the wait allows up to three minutes.
  ASSERT_TRUE(start.waitForFinished(180000));
  ASSERT_EQ(start.exitCode(), 0) << start.readAllStandardError().toStdString();
  // Host and user are taken over from the sandbox; only the port and the password are replaced
  // from the script's output.
  MySqlServer own = Sandbox;
  for (const QString &line : QString::fromUtf8(start.readAllStandardOutput()).split('\n')) {
    if (line.startsWith(QLatin1String("export TESSALY_TEST_MYSQL_PORT=")))
      own.Port = line.section('=', 1).toInt();
    // Taking every section from the first '=' onwards keeps a password that itself contains '='
    // whole: "…PASSWORD=a=b" gives "a=b".
    if (line.startsWith(QLatin1String("export TESSALY_TEST_MYSQL_PASSWORD=")))
      own.Password = line.section('=', 1);
  }
  // If the script printed no port line, own would still point at the shared sandbox, and the
  // shutdown below would take that server down for the other tests.
  ASSERT_NE(own.Port, Sandbox.Port);
  // Runs the stop script however the test ends, including after a failed assertion. It is declared
  // after dir and so destroyed before it, which means the server is stopped before its data folder
  // is deleted.
  struct Stop {
    QString Script, Dir;
    ~Stop() { QProcess::execute(Script, {QStringLiteral("stop"), Dir}); }
  } stop{script, dir.filePath(QStringLiteral("m"))};

  TMyDatabase *first = Connected(QStringLiteral("first"), own);
  TMyDatabase *second = Connected(QStringLiteral("second"), own);
  TMyDatabase *other = Connected(QStringLiteral("other"), Sandbox); // same host, other port
  Server->SetCurrentDatabase(first);
  const QString host = QStringLiteral("127.0.0.1:%1").arg(own.Port);
  {
    // Answering No must leave the connection open. The inner scope ends this recorder before the
    // next one starts, so the second count begins at zero.
    TDialogRecorder dialogs(mrNo);
    Main->aShutdownServerExecute();
    EXPECT_EQ(dialogs.Texts,
              QStringList{QStringLiteral(
                              "This operation will close all connections to host '%1'. Continue?")
                              .arg(host)});
    EXPECT_TRUE(first->Active());
  }
  TDialogRecorder dialogs(mrYes);
  Main->aShutdownServerExecute();
  // Two dialogs are expected: the confirmation answered with Yes, then the success message.
  ASSERT_EQ(dialogs.Texts.size(), 2);
  EXPECT_EQ(dialogs.Texts[1],
            QStringLiteral("Server on host '%1' has been successfully shut down!").arg(host));
  EXPECT_FALSE(first->Active());
  EXPECT_FALSE(second->Active());
  EXPECT_TRUE(other->Active());
  // The server is really gone.
  EXPECT_FALSE(tessaly::test::ExecOnSandbox(own, QStringLiteral("SELECT 1")).isEmpty());
}

namespace {

// The terminal stand-in: records what it got, the mode of the option file,
// then runs the command after "-e" as a terminal would, and records its
// exit code.
QString WriteRecordingTerminal(const QTemporaryDir &dir) {
  const QString path = dir.filePath(QStringLiteral("terminal.sh"));
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  // Arguments are logged one per line, so tests can match whole lines. The script exits with 9
  // unless the first argument is -e. The client's input is /dev/null, so it reaches end of input
  // at once and quits, and its output goes to terminal.log.out for failure messages.
  file.write("#!/bin/sh\n"
             "log=\"$(dirname \"$0\")/terminal.log\"\n"
             ": > \"$log\"\n"
             "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$log\"; done\n"
             "for a in \"$@\"; do case \"$a\" in --defaults-extra-file=*)\n"
             "  f=${a#--defaults-extra-file=}; echo \"mode=$(stat -c %a \"$f\")\" >> \"$log\";;\n"
             "esac; done\n"
             "[ \"$1\" = -e ] || exit 9\n"
             "shift\n"
             "\"$@\" < /dev/null > \"$log.out\" 2>&1\n"
             "rc=$?\n"
             "echo \"rc=$rc\" >> \"$log\"\n"
             "exit $rc\n");
  file.close();
  // The owner needs the execute permission, since the script is started as a program.
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return path;
}

// Callers compare this list from before and after a run, so files left by something else do not
// upset the check.
QStringList OptionFilesLeft() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
      .entryList({QStringLiteral("tessaly-client-*")}, QDir::Files);
}

} // namespace

TEST_F(MySQLToolsTest, TheConsoleGetsThePasswordOnlyThroughAPrivateOptionFileRemovedAfter) {
  // A password with the characters the option syntax treats specially.
  const QString password = QStringLiteral("p\"a#s\\w o'rd");
  // The password is escaped twice here, once for C++ and once for SQL: the server receives a
  // doubled backslash and a doubled single quote and stores p"a#s\w o'rd, the same value as the
  // variable above.
  ASSERT_EQ(tessaly::test::ExecOnSandbox(
                Sandbox, QStringLiteral("CREATE OR REPLACE USER 'console_t'@'%' IDENTIFIED BY "
                                        "'p\"a#s\\\\w o''rd'")),
            QString());
  QTemporaryDir dir;
  const QString terminal = WriteRecordingTerminal(dir);
  Settings->Tools()->SetConsoleTerminal(terminal + QStringLiteral(" -e"));
  // The database is registered but never connected: the console client opens a session of its own
  // from these settings.
  TMyDatabase *db = Register(QStringLiteral("shop"), Sandbox.Host, QString::number(Sandbox.Port));
  db->SetLogin(QStringLiteral("console_t"));
  db->SetPassword(password);
  db->SetName(QString());
  Server->SetCurrentDatabase(db);
  const QStringList before = OptionFilesLeft();

  // The spy is attached before the command runs, so a client that finishes quickly cannot be
  // missed.
  QSignalSpy finished(Main->ConsoleRunner(), &TMySQLConsoleRunner::Finished);
  TDialogRecorder dialogs;
  Main->aRunMySQLConsoleExecute();
  ASSERT_TRUE(finished.wait(30000));
  EXPECT_TRUE(dialogs.Texts.isEmpty());

  QFile log(dir.filePath(QStringLiteral("terminal.log")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString recorded = QString::fromUtf8(log.readAll());
  QFile output(dir.filePath(QStringLiteral("terminal.log.out")));
  output.open(QIODevice::ReadOnly);
  // The line breaks on both sides make this a whole-line match. An exit code of 0 shows that the
  // client logged in, and so that the special characters survived the option file.
  EXPECT_TRUE(recorded.contains(QStringLiteral("\nrc=0\n")))
      << recorded.toStdString() << output.readAll().toStdString();
  // The log holds the complete argument list, so the password would show up here if it were passed
  // on the command line.
  EXPECT_FALSE(recorded.contains(password));
  EXPECT_TRUE(recorded.contains(QStringLiteral("mode=600")));
  EXPECT_TRUE(recorded.contains(QStringLiteral("--user=console_t")));
  EXPECT_TRUE(recorded.contains(QStringLiteral("--port=%1").arg(Sandbox.Port)));
  EXPECT_EQ(OptionFilesLeft(), before);
}

namespace {

// The SSH engine trusting the sandbox sshd's host key, its known_hosts file in
// the folder.
void TrustSandboxSshd(const tessaly::test::SshServer &ssh, const QTemporaryDir &dir) {
  QFile hostKey(ssh.HostKeyFile);
  ASSERT_TRUE(hostKey.open(QIODevice::ReadOnly));
  // A public key file holds the key type, the key and perhaps a comment, separated by spaces; only
  // the first two go into known_hosts.
  const QList<QByteArray> key = hostKey.readAll().trimmed().split(' ');
  QFile known(dir.filePath(QStringLiteral("known_hosts")));
  ASSERT_TRUE(known.open(QIODevice::WriteOnly));
  // The bracketed host with its port is the known_hosts form for a server on a non-standard port.
  known.write("[" + ssh.Host.toUtf8() + "]:" + QByteArray::number(ssh.Port) + " " + key.value(0) +
              " " + key.value(1) + "\n");
  known.close();
  const QString engineKey = QStringLiteral("Software\\TessalyTest\\ConsoleSSH");
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  reg.OpenKey(engineKey, true);
  // The path is written before SSHInitEngine is given the key, so the setting is there when the
  // engine starts.
  reg.WriteString(QStringLiteral("KnownHostsFile"), known.fileName());
  SSHInitEngine(HKEY_CURRENT_USER, engineKey);
}

// Frees the SSH sessions when the scope ends, including when an assertion leaves the test early.
struct TFreeSshSessions {
  ~TFreeSshSessions() { SshFreeSessions(); }
};

} // namespace

// A database registered through a tunnel names its host and port as the far
// side sees them ("localhost" there is the SSH server's own machine): the
// console goes through the forward its connection holds, or, where it has
// none to go through, starts nothing and says why.
TEST_F(MySQLToolsTest, TheConsoleOfATunnelledDatabaseGoesThroughItsForwardOrStartsNothing) {
  TESSALY_REQUIRE_SSHD(ssh);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  QTemporaryDir sshDir;
  TrustSandboxSshd(ssh, sshDir);
  // Declared after sshDir, so the sessions are freed before the folder with the known_hosts file
  // is deleted.
  TFreeSshSessions freeSessions;
  QTemporaryDir dir;
  Settings->Tools()->SetConsoleTerminal(WriteRecordingTerminal(dir) + QStringLiteral(" -e"));
  const QString logFile = dir.filePath(QStringLiteral("terminal.log"));

  TMyDatabase *viaSsh = Register(QStringLiteral("via ssh"), QStringLiteral("localhost"),
                                 QString::number(Sandbox.Port));
  viaSsh->SetLogin(Sandbox.User);
  viaSsh->SetPassword(Sandbox.Password);
  viaSsh->SetName(QString());
  viaSsh->SetSSHEnabled(true);
  viaSsh->SetSSHHost(ssh.Host);
  viaSsh->SetSSHPort(ssh.Port);
  viaSsh->SetSSHLogin(ssh.User);
  viaSsh->SetSSHPassword(ssh.Password);
  TMyDatabase *viaHttp =
      Register(QStringLiteral("via http"), Sandbox.Host, QString::number(Sandbox.Port));
  viaHttp->SetLogin(Sandbox.User);
  viaHttp->SetPassword(Sandbox.Password);
  viaHttp->SetHttpProxyEnable(true);
  viaHttp->SetHttpProxy(url);
  QAction *console = Main->MainCommand(QStringLiteral("aRunMySQLConsole"));
  const QString sshMessage =
      QStringLiteral("The database 'via ssh' is reached through an SSH tunnel, which its "
                     "connection opens. Connect to the database first, then run the console.");
  const QString httpMessage = QStringLiteral(
      "The console client cannot reach a database registered through the HTTP tunnel: the client "
      "needs a port of the server, and the tunnel script forwards none.");

  struct Case {
    const char *what;
    TMyDatabase *db;
    bool connect;
    QString message; // empty: the client runs
  };
  // The order matters: both SSH rows share one database, and the row without a connection has to
  // run before the next one connects it.
  const QList<Case> cases = {
      {"ssh, not connected", viaSsh, false, sshMessage},
      {"ssh, connected", viaSsh, true, QString()},
      {"http, connected", viaHttp, true, httpMessage},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (c.connect) {
      ASSERT_TRUE(c.db->Connect());
    }
    Server->SetCurrentDatabase(c.db);
    // Removing the log ensures that what is read below was written by this case and not by the one
    // before.
    QFile::remove(logFile);
    const QStringList before = OptionFilesLeft();
    QSignalSpy finished(Main->ConsoleRunner(), &TMySQLConsoleRunner::Finished);
    TDialogRecorder dialogs;
    Main->UpdateActions();
    // The command stays enabled even where it will refuse to start; the reason is given in a
    // dialog, not by greying the action out.
    ASSERT_TRUE(console->isEnabled());
    console->trigger();
    if (!c.message.isEmpty()) {
      EXPECT_EQ(dialogs.Texts, QStringList{c.message});
      // A started client would hold its option file until it ends.
      EXPECT_TRUE(Main->ConsoleRunner()->PendingOptionFiles().isEmpty());
    } else {
      ASSERT_TRUE(finished.wait(30000));
      EXPECT_TRUE(dialogs.Texts.isEmpty()) << dialogs.Texts.join('\n').toStdString();
      QFile log(logFile);
      ASSERT_TRUE(log.open(QIODevice::ReadOnly));
      const QString recorded = QString::fromUtf8(log.readAll());
      QFile output(logFile + QStringLiteral(".out"));
      output.open(QIODevice::ReadOnly);
      EXPECT_TRUE(recorded.contains(QStringLiteral("\nrc=0\n")))
          << recorded.toStdString() << output.readAll().toStdString();
      EXPECT_TRUE(recorded.contains(QStringLiteral("--host=127.0.0.1\n")));
      // The trailing line break stops a shorter port from matching the start of a longer one, as
      // 3306 would match 33060. The client has to be given the local end of the forward, and the
      // next check rules out the registered port.
      EXPECT_TRUE(recorded.contains(QStringLiteral("--port=%1\n").arg(c.db->SSHListenPort())));
      EXPECT_FALSE(recorded.contains(QStringLiteral("--port=%1\n").arg(Sandbox.Port)));
    }
    EXPECT_EQ(OptionFilesLeft(), before);
  }
  viaSsh->Disconnect();
  viaHttp->Disconnect();
}

TEST_F(MySQLToolsTest, AMissingClientOrTerminalIsReportedAndLeavesNoOptionFile) {
  TMyDatabase *db = Register(QStringLiteral("shop"), Sandbox.Host, QString::number(Sandbox.Port));
  db->SetPassword(QStringLiteral("secret"));
  Server->SetCurrentDatabase(db);
  const QStringList before = OptionFilesLeft();
  TDialogRecorder dialogs;
  Settings->Tools()->SetConsoleClient(QStringLiteral("/nonexistent/mariadb"));
  Main->aRunMySQLConsoleExecute();
  // Clearing the client setting lets the second run get past the client check and fail on the
  // terminal instead. The message then names only the program, without its -e argument.
  Settings->Tools()->SetConsoleClient(QString());
  Settings->Tools()->SetConsoleTerminal(QStringLiteral("no-such-terminal-here -e"));
  Main->aRunMySQLConsoleExecute();
  EXPECT_EQ(dialogs.Texts,
            (QStringList{QStringLiteral("Client utility '/nonexistent/mariadb' not found"),
                         QStringLiteral("Client utility 'no-such-terminal-here' not found")}));
  // A terminal that fails before it runs the client: the file goes all the same.
  Settings->Tools()->SetConsoleTerminal(QStringLiteral("false"));
  QSignalSpy finished(Main->ConsoleRunner(), &TMySQLConsoleRunner::Finished);
  Main->aRunMySQLConsoleExecute();
  ASSERT_TRUE(finished.wait(10000));
  EXPECT_EQ(OptionFilesLeft(), before);
  EXPECT_TRUE(Main->ConsoleRunner()->PendingOptionFiles().isEmpty());
}

// Without a terminal setting: the system's choice, else the desktop's own
// terminal, else xterm, whichever is installed first; none at all names the
// setting that picks one.
TEST(MySQLConsoleTerminal, TheFirstInstalledTerminalIsChosenWithoutASetting) {
  QTemporaryDir bin;
  // The environment belongs to the whole process, so both values are saved here and put back at
  // the end for the tests that follow.
  const QByteArray oldPath = qgetenv("PATH"), oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
  // Creates an executable stub; TerminalCommand only has to find it, and the stub itself is not
  // run.
  auto install = [&bin](const char *name) {
    QFile f(bin.filePath(QLatin1String(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  };
  // With PATH reduced to this folder, terminals installed on the machine cannot influence the
  // choice.
  qputenv("PATH", bin.path().toUtf8());
  qputenv("XDG_CURRENT_DESKTOP", "KDE");
  install("xterm");
  // The desktop is KDE but konsole is not there yet, so the choice falls through to xterm.
  EXPECT_EQ(TMySQLConsoleRunner::TerminalCommand(QString()), (QStringList{"xterm", "-e"}));
  install("gnome-terminal");
  install("konsole");
  // Three terminals are now present, and the desktop decides between them; switching it to GNOME
  // below picks another one from the same set.
  EXPECT_EQ(TMySQLConsoleRunner::TerminalCommand(QString()), (QStringList{"konsole", "-e"}));
  qputenv("XDG_CURRENT_DESKTOP", "GNOME");
  // gnome-terminal takes the command after "--" where the others use "-e", so the separator has to
  // be chosen together with the program.
  EXPECT_EQ(TMySQLConsoleRunner::TerminalCommand(QString()),
            (QStringList{"gnome-terminal", "--"}));
  install("x-terminal-emulator");
  EXPECT_EQ(TMySQLConsoleRunner::TerminalCommand(QString()),
            (QStringList{"x-terminal-emulator", "-e"}));
  // An explicit setting wins over every installed terminal and is split into program and
  // arguments. No st stub exists, so the setting is returned without checking that the program is
  // installed.
  EXPECT_EQ(TMySQLConsoleRunner::TerminalCommand(QStringLiteral("st -e")),
            (QStringList{"st", "-e"}));
  qputenv("PATH", oldPath);
  qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
}
