/*
 * Drives the instance manager window against test versions of systemctl and pkexec that work on
 * unit files in a temporary folder. A test writes units, opens the window, acts on it and compares
 * what is left behind: the recorded calls, the drop-in file and the log. Dialogs are answered by a
 * hook with the current Answer, and their texts are collected in Messages. Recorded calls pile up
 * until they are cleared, so a test clears them before the step it checks.
 */
#include "ShellTestSupport.h"

#include "foundation/forms/krDialogs.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/NavBar.h"
#include "shell/InstanceManagerF.h"
#include "shell/ServiceControl.h"
#include "tests/support/WindowShots.h"

#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

// The stand-ins of systemctl and pkexec on units kept in a folder of the
// test's own; the calls they got are read back exactly.
class InstanceManagerTest : public ShellTest {
protected:
  // The base fixture is set up first and torn down last. The environment variable tells the test
  // programs which folder to use and must be set before a window makes its first query.
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(FDir.isValid());
    QDir(FDir.path()).mkpath(QStringLiteral("units"));
    FOldDir = qgetenv("SYSTEMCTL_STANDIN_DIR");
    qputenv("SYSTEMCTL_STANDIN_DIR", FDir.path().toUtf8());
    SetDialogRunHook([this](QDialog *box) {
      auto *form = qobject_cast<TMessageForm *>(box);
      Messages.append(form ? form->MessageLabel()->text() : box->windowTitle());
      // Copied when the box opens, so a later change of Answer does not affect a box already
      // waiting.
      const int answer = Answer;
      QTimer::singleShot(0, box, [box, answer] { box->done(answer); });
    });
  }
  void TearDown() override {
    // The window goes first, while the hook and the folder variable are still in place for
    // whatever it does on closing.
    Close();
    SetDialogRunHook(nullptr);
    qputenv("SYSTEMCTL_STANDIN_DIR", FOldDir);
    ShellTest::TearDown();
  }
  // Opening for writing truncates, so a second call with the same name replaces the unit. extra
  // holds further whole lines, such as Pending=stay or Deny=yes, with their own line breaks.
  void Unit(const QString &name, const QString &state, const QString &fileState,
            const QString &execStart, const QString &extra = QString()) {
    QFile file(FDir.filePath(QStringLiteral("units/") + name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("Description=%1 database server\nActiveState=%2\nUnitFileState=%3\n"
                              "ExecStart=%4\n%5")
                   .arg(name, state, fileState, execStart, extra)
                   .toUtf8());
  }
  // Drop-ins are written below the temporary folder, so the system's own units stay untouched.
  void Configure(TServiceControl &control) const {
    const QString data = QStringLiteral(TESSALY_TEST_DATA_DIR "/instances/");
    control.SetSystemctl(data + QStringLiteral("systemctl"));
    control.SetElevator(data + QStringLiteral("pkexec"));
    control.SetDropInRoot(FDir.filePath(QStringLiteral("dropins")));
  }
  TfmInstanceManager *Open(std::unique_ptr<TServiceControl> control = nullptr) {
    // The control is replaced before it is configured, or the settings would go to the one thrown
    // away. AfterConstruction comes last because the window's first queries need the test
    // programs, and after the clearing these queries are what the record starts with.
    FWindow = new TfmInstanceManager;
    if (control)
      FWindow->SetControl(std::move(control));
    Configure(FWindow->Control());
    // The limits are set low so that a unit that stays pending does not hold up the test.
    FWindow->SetWaitLimits(400, 20, 0);
    ClearCalls();
    FWindow->AfterConstruction();
    return FWindow;
  }
  void Close() {
    delete FWindow;
    // Set to null so that the Close in TearDown does nothing after a test has closed the window
    // itself.
    FWindow = nullptr;
  }
  // One line is one call with its arguments joined by |. A missing file means that nothing was
  // called since the last clearing.
  QStringList Calls() const {
    QFile file(FDir.filePath(QStringLiteral("calls")));
    if (!file.open(QIODevice::ReadOnly))
      return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }
  // The calls that change something (the queries left out).
  QStringList Changes() const {
    // Queries are recognised by their text, so refreshes of the window do not disturb the
    // comparison.
    QStringList changes;
    for (const QString &call : Calls())
      if (!call.contains(QLatin1String("show|")) &&
          !call.contains(QLatin1String("list-unit-files")))
        changes << call;
    return changes;
  }
  void ClearCalls() const { QFile::remove(FDir.filePath(QStringLiteral("calls"))); }
  QString DropIn(const QString &unit) const {
    QFile file(FDir.filePath(QStringLiteral("dropins/%1.d/tessaly-instance.conf").arg(unit)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }
  QStringList LogLines() const {
    QStringList lines;
    for (const QString &line : FWindow->meLog()->toPlainText().split(QLatin1Char('\n'))) {
      // A log line starts with a part that ends in "] - "; these four characters are skipped to
      // reach the text. Lines without it are kept as they are, including the empty one at the end.
      const int dash = line.indexOf(QLatin1String("] - "));
      lines << (dash < 0 ? line : line.mid(dash + 4));
    }
    return lines;
  }

  QStringList Messages;
  int Answer = mrYes;

private:
  QTemporaryDir FDir;
  QByteArray FOldDir;
  TfmInstanceManager *FWindow = nullptr;
};

const QString MariaDb = QStringLiteral("/usr/sbin/mariadbd --defaults-file=/etc/mysql/my.cnf");

TEST_F(InstanceManagerTest, ListsTheServerUnitsOfTheComputer) {
  Unit(QStringLiteral("mariadb.service"), QStringLiteral("active"), QStringLiteral("enabled"),
       MariaDb);
  Unit(QStringLiteral("cron.service"), QStringLiteral("active"), QStringLiteral("enabled"),
       QStringLiteral("/usr/sbin/cron -f"));
  Unit(QStringLiteral("mysql-old.service"), QStringLiteral("inactive"), QStringLiteral("masked"),
       QStringLiteral("/usr/sbin/mysqld"));
  Unit(QStringLiteral("mysql8.service"), QStringLiteral("inactive"), QStringLiteral("disabled"),
       QStringLiteral("/usr/sbin/mysqld --user=mysql"));
  TfmInstanceManager *window = Open();
  EXPECT_EQ(S(window->HostName()), "localhost");
  // cron is left out because it runs no database server, and mysql-old because it is masked.
  EXPECT_EQ(window->tlcServices()->count(), 2);
  EXPECT_EQ(S(window->tlcServices()->itemText(0)), "mariadb.service");
  EXPECT_EQ(S(window->tlcServices()->itemText(1)), "mysql8.service");
  EXPECT_EQ(S(window->laServiceStatus2()->text()), "mariadb.service service is running.");
  EXPECT_EQ(S(window->teConfigFilename()->text()), "/etc/mysql/my.cnf");
  EXPECT_TRUE(window->cbLaunchServer()->isChecked());
  EXPECT_TRUE(window->aStopService()->isEnabled());
  EXPECT_FALSE(window->aStartService()->isEnabled());
  EXPECT_TRUE(window->ErrorText().isEmpty());
  // This computer by any of its names: no --host.
  for (const char *local : {"127.0.0.1", "::1", "(LOCAL)", "LocalHost"}) {
    ClearCalls();
    window->SelectHost(QString::fromLatin1(local));
    ASSERT_FALSE(Calls().isEmpty());
    EXPECT_EQ(S(Calls().first()), "list-unit-files|--type=service|--no-legend|--no-pager") << local;
  }
  ClearCalls();
  window->SelectHost(QStringLiteral("db.example"));
  EXPECT_EQ(S(Calls().value(0)),
            "--host|db.example|list-unit-files|--type=service|--no-legend|--no-pager");
}

TEST_F(InstanceManagerTest, AComputerWithoutServerUnitsShowsTheError) {
  Unit(QStringLiteral("cron.service"), QStringLiteral("active"), QStringLiteral("enabled"),
       QStringLiteral("/usr/sbin/cron -f"));
  TfmInstanceManager *window = Open();
  EXPECT_EQ(S(window->ErrorText()), "Error: Service not found");
  EXPECT_FALSE(window->paError()->isHidden());
  EXPECT_EQ(window->tlcServices()->count(), 0);
  for (QAction *action :
       {window->aRefresh(), window->aStartService(), window->aStopService(), window->aApply()})
    EXPECT_FALSE(action->isEnabled()) << S(action->text());
  // A failed connection shows its own message, different from that of a computer without server
  // units.
  window->SelectHost(QStringLiteral("unreachable.example"));
  EXPECT_EQ(S(window->ErrorText()), "Error: Failed to connect to bus: Host is down");
}

// The navigation bar and the status button offer only what can run: with
// no server unit nothing of the service, with a stopped one Start, with a
// running one Stop.
TEST_F(InstanceManagerTest, OnlyTheCommandsThatCanRunAreOffered) {
  // A null State writes no unit. The cases share one temporary folder, so that case has to come
  // first; the later ones write the same unit file.
  const struct {
    const char *State;
    const char *Offered;
    const char *Button;
  } cases[] = {
      {nullptr, "", "Start Service (disabled)"},
      {"inactive", "Start Service|Refresh", "Start Service"},
      {"active", "Stop Service|Refresh", "Stop Service"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.State ? c.State : "no unit");
    if (c.State)
      Unit(QStringLiteral("mariadb.service"), QLatin1String(c.State), QStringLiteral("enabled"),
           MariaDb);
    TfmInstanceManager *window = Open();
    window->show();
    window->UpdateActions();
    QStringList offered;
    for (const char *name : {"nbiStartService", "nbiStopService", "nbiRefresh", "nbiApply"}) {
      auto *item = window->findChild<TNavBarItem *>(QLatin1String(name));
      ASSERT_NE(item, nullptr) << name;
      // The items are visited in a fixed order, which is also the order of the captions in
      // Offered.
      if (item->Visible() && item->Enabled())
        offered << item->Caption();
    }
    EXPECT_EQ(S(offered.join('|')), c.Offered);
    auto *button = window->findChild<QPushButton *>(QStringLiteral("buStartStopService"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(S(button->text() + (button->isEnabled() ? "" : " (disabled)")), c.Button);
    Close();
  }
}

TEST_F(InstanceManagerTest, StartAndStopAreLoggedWithTheirOutcome) {
  Unit(QStringLiteral("mariadb.service"), QStringLiteral("inactive"), QStringLiteral("disabled"),
       MariaDb);
  TfmInstanceManager *window = Open();
  ClearCalls();
  window->aStartServiceExecute();
  // With --no-block systemctl returns before the unit has changed state, so the outcome in the log
  // has to come from asking for the state afterwards.
  EXPECT_EQ(Changes(), QStringList({"start|--no-block|mariadb.service"}));
  EXPECT_EQ(LogLines(),
            QStringList({"Trying to start the server...", "The server has been started.", ""}));
  EXPECT_EQ(window->ServiceInfo().ServiceStatus, ssRunning);
  window->meLog()->clear();
  ClearCalls();
  window->aStopServiceExecute();
  EXPECT_EQ(Changes(), QStringList({"stop|--no-block|mariadb.service"}));
  EXPECT_EQ(LogLines(),
            QStringList({"Trying to stop the server...", "The server has been stopped.", ""}));
}

TEST_F(InstanceManagerTest, APendingUnitEndsTheWaitAtItsLimit) {
  Unit(QStringLiteral("mariadb.service"), QStringLiteral("inactive"), QStringLiteral("enabled"),
       MariaDb, QStringLiteral("Pending=stay\n"));
  TfmInstanceManager *window = Open();
  QElapsedTimer timer;
  timer.start();
  window->aStartServiceExecute();
  // A generous upper bound: it shows that the wait ends, not how long it takes.
  EXPECT_LT(timer.elapsed(), 5000);
  EXPECT_EQ(LogLines(),
            QStringList({"Trying to start the server...", "Unable to start service", ""}));
  // Giving up leaves the state as last read, so the unit is shown as still starting.
  EXPECT_EQ(window->ServiceInfo().ServiceStatus, ssStartPending);
}

// This user may not control the units: each change goes again through pkexec.
class TUserControl : public TServiceControl {
public:
  // True for the local computer alone, whatever user runs the test.
  bool NeedsElevation() const override { return IsLocal(); }
};

TEST_F(InstanceManagerTest, ARefusedChangeIsMadeAgainElevated) {
  Unit(QStringLiteral("mariadb.service"), QStringLiteral("inactive"), QStringLiteral("disabled"),
       MariaDb, QStringLiteral("Deny=yes\n"));
  TfmInstanceManager *window = Open(std::make_unique<TUserControl>());
  ClearCalls();
  window->aStartServiceExecute();
  const QString systemctl = QStringLiteral(TESSALY_TEST_DATA_DIR "/instances/systemctl");
  // The plain call is refused and repeated through pkexec. That attempt leaves two lines: the
  // elevator's own with its whole command, then the one from the systemctl it starts, marked
  // pkexec:.
  EXPECT_EQ(Changes(), QStringList({"start|--no-block|mariadb.service",
                                    "pkexec|" + systemctl + "|start|--no-block|mariadb.service",
                                    "pkexec:start|--no-block|mariadb.service"}));
  EXPECT_EQ(window->ServiceInfo().ServiceStatus, ssRunning);
}

TEST_F(InstanceManagerTest, AConfigurationFileGoesIntoTheCommandLine) {
  Unit(QStringLiteral("mariadb.service"), QStringLiteral("active"), QStringLiteral("enabled"),
       QStringLiteral("/usr/sbin/mariadbd --user=mysql"));
  TfmInstanceManager *window = Open();
  window->teConfigFilename()->setText(QStringLiteral("/etc/mysql/other.cnf"));
  // setText does not emit textEdited, which stands for typing, so the signal is sent by hand to
  // make the window notice the change.
  Q_EMIT window->teConfigFilename()->textEdited(window->teConfigFilename()->text());
  EXPECT_TRUE(window->aApply()->isEnabled());
  // A running server is restarted only when the user agrees.
  Answer = mrNo;
  ClearCalls();
  window->aApplyExecute();
  // The empty ExecStart= clears the unit's own command; systemd would otherwise add the new one to
  // it. --defaults-file goes before the other options because the server accepts it only in first
  // place.
  EXPECT_EQ(S(DropIn(QStringLiteral("mariadb.service"))),
            "# Written by the instance manager.\n[Service]\nExecStart=\n"
            "ExecStart=/usr/sbin/mariadbd --defaults-file=\"/etc/mysql/other.cnf\" --user=mysql\n");
  // With No the new command is loaded by systemd, but the server keeps running on the old one.
  EXPECT_EQ(Changes(), QStringList({"daemon-reload"}));
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(S(Messages[0]),
            "The service is running. Restart it now so that the changes take effect?");
  EXPECT_EQ(S(window->teConfigFilename()->text()), "/etc/mysql/other.cnf");
  EXPECT_FALSE(window->aApply()->isEnabled());
  // Replaced, quoted, and this time restarted.
  window->teConfigFilename()->setText(QStringLiteral("/etc/my sql/third.cnf"));
  Q_EMIT window->teConfigFilename()->textEdited(window->teConfigFilename()->text());
  Answer = mrYes;
  ClearCalls();
  window->aApplyExecute();
  // The second file name replaces the first instead of being added, and the quotes keep the blank
  // in it within one argument.
  EXPECT_TRUE(
      DropIn(QStringLiteral("mariadb.service"))
          .contains(QStringLiteral("ExecStart=/usr/sbin/mariadbd "
                                   "--defaults-file=\"/etc/my sql/third.cnf\" --user=mysql")));
  // The reload comes before the restart so that the start uses the new drop-in.
  EXPECT_EQ(Changes(), QStringList({"daemon-reload", "stop|--no-block|mariadb.service",
                                    "start|--no-block|mariadb.service"}));
  EXPECT_EQ(window->pcInstance()->ActivePageIndex(), 0);
}

TEST_F(InstanceManagerTest, UnsafeSettingsAreRefused) {
  Unit(QStringLiteral("mariadb.service"), QStringLiteral("inactive"), QStringLiteral("enabled"),
       MariaDb);
  TfmInstanceManager *window = Open();
  // The name is written between double quotes in the drop-in, so a quote of its own would end the
  // argument early.
  window->teConfigFilename()->setText(QStringLiteral("/etc/my\".cnf"));
  Q_EMIT window->teConfigFilename()->textEdited(window->teConfigFilename()->text());
  ClearCalls();
  window->aApplyExecute();
  ASSERT_EQ(Messages.size(), 1);
  EXPECT_EQ(S(Messages[0]),
            "The configuration file name must not hold double quotes or control characters.");
  EXPECT_TRUE(Changes().isEmpty());
  EXPECT_TRUE(DropIn(QStringLiteral("mariadb.service")).isEmpty());
  // A line break in this value would begin a new line in the drop-in, here a [Service] section
  // with a command of its own.
  EXPECT_THROW(
      TServiceControl::OverrideText(QStringLiteral("a\n[Service]\nExecStartPre=/bin/x"), QString()),
      EServiceError);
}

TEST_F(InstanceManagerTest, DescriptionAndAutomaticStart) {
  Unit(QStringLiteral("mariadb.service"), QStringLiteral("inactive"), QStringLiteral("disabled"),
       MariaDb);
  TfmInstanceManager *window = Open();
  window->cbLaunchServer()->setChecked(true);
  window->teServiceDescription()->setText(QStringLiteral("Shop server"));
  Q_EMIT window->teServiceDescription()->textEdited(QStringLiteral("Shop server"));
  ClearCalls();
  window->aApplyExecute();
  // Automatic start is changed by enable, the description by a drop-in that needs the reload. The
  // configuration file was not touched, so no ExecStart is written.
  EXPECT_EQ(Changes(), QStringList({"enable|mariadb.service", "daemon-reload"}));
  EXPECT_EQ(S(DropIn(QStringLiteral("mariadb.service"))),
            "# Written by the instance manager.\n[Unit]\nDescription=Shop server\n");
  EXPECT_TRUE(window->cbLaunchServer()->isChecked());
  EXPECT_EQ(S(window->teServiceDescription()->text()), "Shop server");
  // The service is stopped, so there is no question about a restart.
  EXPECT_TRUE(Messages.isEmpty());
}

// Changes not applied yet are asked about when the window closes: Yes
// applies them, No leaves the service as it is.
TEST_F(InstanceManagerTest, ClosingWithChangesAsksWhetherToApplyThem) {
  Unit(QStringLiteral("mariadb.service"), QStringLiteral("inactive"), QStringLiteral("disabled"),
       MariaDb);
  // No comes first and leaves the unit disabled, so the same click is a change again in the second
  // case.
  const struct {
    int Answer;
    QStringList Changes;
  } cases[] = {{mrNo, {}}, {mrYes, {QStringLiteral("enable|mariadb.service")}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Answer);
    TfmInstanceManager *window = Open();
    window->cbLaunchServer()->click();
    ASSERT_TRUE(window->aApply()->isEnabled());
    Messages.clear();
    ClearCalls();
    Answer = c.Answer;
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Do you want apply the changes?")});
    EXPECT_EQ(Changes(), c.Changes);
    // asked once: closing again asks nothing
    EXPECT_TRUE(window->close());
    EXPECT_EQ(Messages.size(), 1);
    Close();
  }
}

// Changes asked about when another service or computer is chosen, or the
// service is started, go to the service they were made on, not to the one
// chosen, and are not lost.
TEST_F(InstanceManagerTest, ChangesAskedAboutAtAnotherChoiceGoToTheirOwnService) {
  for (const char *unit : {"mariadb.service", "mysql8.service"})
    Unit(QLatin1String(unit), QStringLiteral("inactive"), QStringLiteral("disabled"), MariaDb);
  TfmInstanceManager *window = Open();
  ASSERT_EQ(S(window->SelectedService()), "mariadb.service");
  window->cbLaunchServer()->click();
  ClearCalls();
  // setCurrentIndex does not emit activated, which marks a choice by the user, so the signal is
  // sent by hand.
  window->tlcServices()->setCurrentIndex(1);
  Q_EMIT window->tlcServices()->activated(1);
  // The question is settled before the selection moves: the call names mariadb although mysql8 was
  // chosen.
  EXPECT_EQ(Changes(), QStringList{QStringLiteral("enable|mariadb.service")});
  EXPECT_EQ(S(window->SelectedService()), "mysql8.service");
  EXPECT_FALSE(window->cbLaunchServer()->isChecked());
  window->cbLaunchServer()->click();
  ClearCalls();
  window->tlcConnect()->setCurrentText(QStringLiteral("db.example"));
  Q_EMIT window->tlcConnect()->lineEdit()->returnPressed();
  // The call has no --host: the change is made on this computer before the window turns to
  // db.example.
  EXPECT_EQ(Changes(), QStringList{QStringLiteral("enable|mysql8.service")});
  EXPECT_EQ(S(window->HostName()), "db.example");
  EXPECT_EQ(Messages.size(), 2);
  // No drops them: asked once, nothing changed anywhere
  window->cbLaunchServer()->click();
  Answer = mrNo;
  ClearCalls();
  window->SelectHost(QStringLiteral("localhost"));
  EXPECT_TRUE(Changes().isEmpty());
  EXPECT_EQ(Messages.size(), 3);
  // Start with a description typed: asked, and the description stays
  window->teServiceDescription()->setText(QStringLiteral("Shop server"));
  Q_EMIT window->teServiceDescription()->textEdited(QStringLiteral("Shop server"));
  Answer = mrYes;
  ClearCalls();
  window->aStartService()->trigger();
  EXPECT_EQ(Messages.size(), 4);
  // The drop-in is written and loaded before the start, so the service comes up with it.
  EXPECT_EQ(Changes(), QStringList({"daemon-reload", "start|--no-block|mariadb.service"}));
  EXPECT_EQ(S(DropIn(QStringLiteral("mariadb.service"))),
            "# Written by the instance manager.\n[Unit]\nDescription=Shop server\n");
}

TEST_F(InstanceManagerTest, ExecStartValuesGiveTheCommandLine) {
  // ExecStart arrives as a record with several fields; the command line is the part between
  // argv[]= and the next semicolon.
  EXPECT_EQ(S(TServiceControl::CommandLineOfExecStart(
                QStringLiteral("{ path=/usr/sbin/mariadbd ; argv[]=/usr/sbin/mariadbd --a=1 ; "
                               "ignore_errors=no }"))),
            "/usr/sbin/mariadbd --a=1");
  // A reloading server is still up, so it counts as running, and a failed one counts as stopped. A
  // state outside the names handled gives ssUnknown instead of a guess.
  const struct {
    const char *Active;
    TServiceState State;
  } cases[] = {{"active", ssRunning},          {"reloading", ssRunning},
               {"activating", ssStartPending}, {"deactivating", ssStopPending},
               {"inactive", ssStopped},        {"failed", ssStopped},
               {"maintenance", ssUnknown}};
  for (const auto &c : cases)
    EXPECT_EQ(TServiceControl::StateOfActiveState(QString::fromLatin1(c.Active)), c.State)
        << c.Active;
}

TEST_F(InstanceManagerTest, PictureOfBothPages) {
  Unit(QStringLiteral("mariadb.service"), QStringLiteral("active"), QStringLiteral("enabled"),
       MariaDb);
  TfmInstanceManager *window = Open();
  window->AddLog(QStringLiteral("Trying to start the server..."));
  window->resize(760, 520);
  window->show();
  for (int page = 0; page < 2; ++page) {
    window->pcInstance()->SetActivePageIndex(page);
    // Lets the page change and its layout finish before the window is painted and measured.
    QApplication::processEvents();
    // Kept only when a picture folder is named; never written into the tree.
    EXPECT_FALSE(window->grab().isNull()) << page;
    // An empty list means that no text on this page is cut off.
    EXPECT_EQ(ClippedTexts(window), QStringList()) << page;
    Shoot(window, QStringLiteral("instance-manager-%1").arg(page));
  }
}

} // namespace
