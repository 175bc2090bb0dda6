// The registration options dialog, driven through its controls: buttons,
// the close query (hold of another instance, log files, the reconnect
// question), the controls that depend on each other and the alias rules.

#include "tests/registration/RegistrationTestSupport.h"
#include "tests/support/AccessibleToggle.h"

#include "appcore/RegistrationRules.h"
#include "appcore/ServerKindPrompts.h"
#include "platform/ui/DropDownComboBox.h"
#include "frames/controls/cxDvsEdit.h"
#include "platform/ui/PageControl.h"
#include "shell/AppHelp.h"
#include "shell/OkCancelFr.h"
#include "shell/ShellHooks.h"
#include "shell/WaitingFm.h"
#include "registration/ConnectFm.h"
#include "registration/ConnectHTTPFm.h"
#include "registration/ConnectSSHFm.h"
#include "registration/LoadConnectInfoFm.h"
#include "registration/MyRegDBOptionsF.h"
#include "metadata/MySQLMetaPartitions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using tessaly::test::MySqlServer;

namespace {

// The alias reaches the second process through its environment because the helper runs during
// static initialization, before main could hand over any arguments.
constexpr char HoldVariable[] = "TESSALY_REGISTRATION_HOLD";

// Run as a second instance (the variable names an alias): holds that
// registration, says "ready" and keeps the hold until its input closes.
struct THoldHelperMode {
  // The work sits in the constructor of a namespace-scope object, so a process with the variable
  // set takes the hold before main starts and leaves through _Exit below. It runs no tests and has
  // no QApplication. An unset or empty variable makes the constructor return, and the normal test
  // run follows.
  THoldHelperMode() {
    const QByteArray alias = qgetenv(HoldVariable);
    if (alias.isEmpty())
      return;
    // Exit code for the parent: 0 after the hold was released in order, 3 after an exception. The
    // parent test checks for 0.
    int rc = 0;
    try {
      TMyDatabase db;
      db.SetAlias(QString::fromUtf8(alias));
      db.LockDatabase();
      // Printed once LockDatabase has returned, so a parent that reads this line knows the hold is
      // in place. The flush is needed because stdout is a pipe here and buffered; without it the
      // line would stay in this process while the parent waits.
      std::fputs("ready\n", stdout);
      std::fflush(stdout);
      // Blocks in fgetc and discards what arrives. The end of input comes when the parent closes
      // its write channel, and also when the parent dies, so a helper does not outlive a crashed
      // test run.
      while (std::fgetc(stdin) != EOF) {
      }
      db.UnlockDatabase();
    } catch (...) {
      // An exception leaving the constructor of a static object would end in std::terminate. If
      // LockDatabase is what threw, "ready" was not printed and the parent's wait fails.
      rc = 3;
    }
    // _Exit flushes no streams and runs no static destructors, so pending output has to be written
    // out first.
    std::fflush(stdout);
    std::_Exit(rc);
  }
} holdHelperMode;

// Fixture for the dialog tests. Edit opens the real modal dialog and runs a test's lambda inside
// its event loop; the test then compares the registration with what the controls were given.
class RegDBOptions : public RegistrationTest {
protected:
  // The alias has the form the dialog derives itself, database name "on" host, so it fits the
  // other values set here. Tests compare against these literals, for instance the login "app"
  // after a refused save, so a change here reaches them too.
  TMyDatabase *Sample() {
    TMyDatabase *db = Register(QStringLiteral("shop on db.example"), QStringLiteral("shop"));
    db->SetHost(QStringLiteral("db.example"));
    db->SetLogin(QStringLiteral("app"));
    db->SetPassword(QStringLiteral("secret"));
    return db;
  }
  // Runs the dialog of a registration through the entry point.
  bool Edit(TMyDatabase *db, const std::function<void(TfmMyRegDBOptions *)> &action,
            bool &needReopen, bool &needRefresh, bool editMode = true) {
    // The call in the last line blocks in the dialog's modal loop, so the action has to be queued
    // beforehand. The zero timer fires once that loop runs, when the dialog is the active modal
    // widget.
    QTimer::singleShot(0, [action] {
      auto *dialog = qobject_cast<TfmMyRegDBOptions *>(QApplication::activeModalWidget());
      // ASSERT_NE returns from this lambda alone, so the action is not called with a null dialog;
      // the test function itself goes on.
      ASSERT_NE(dialog, nullptr);
      action(dialog);
      // A dialog still visible was either not confirmed by the action or refused its OK. Closing
      // it here lets Edit return, and the tests expect false in that case. This is also why a test
      // that wants to know whether the dialog stayed open must read isVisible inside its action.
      if (dialog->isVisible())
        dialog->done(-99);
    });
    // Returns after the dialog has closed, so actions may capture locals of the test by reference.
    // needReopen and needRefresh are filled in by this call.
    return ExecuteDBRegistrationOptions(db, editMode, needReopen, -1, needRefresh);
  }
  // For tests that do not look at the two flags; they are dropped, and the dialog runs in edit
  // mode.
  bool Edit(TMyDatabase *db, const std::function<void(TfmMyRegDBOptions *)> &action) {
    bool needReopen = false, needRefresh = false;
    return Edit(db, action, needReopen, needRefresh);
  }
  // QPushButton::click does nothing on a disabled button, so with OK disabled this leaves the
  // dialog open, just as it would for a user.
  static void Ok(TfmMyRegDBOptions *dialog) { dialog->OkCancel()->buOK()->click(); }
};

// Help on each page of the dialog, chosen in the category tree, shows that
// page's topic of the help set.
TEST_F(RegDBOptions, HelpShowsTheTopicOfEachPage) {
  TMyDatabase *db = Sample();
  QList<int> shown;
  // Copies the hook when constructed, so it must stand before the assignment that replaces it. The
  // destructor puts the hook back however the test ends.
  struct Restore {
    std::function<void(int)> previous = ShellHooks().ShowHelp;
    ~Restore() { ShellHooks().ShowHelp = previous; }
  } restore;
  // Records the topic in place of showing help, so the loop can compare which number the Help
  // button passed on.
  ShellHooks().ShowHelp = [&shown](int topic) { shown << topic; };
  Edit(db, [&shown](TfmMyRegDBOptions *dialog) {
    const std::pair<TTabSheet *, int> pages[] = {{dialog->tsConnection(), 4410},
                                                 {dialog->tsOptions(), 4420},
                                                 {dialog->tsDBExplorer(), 4430},
                                                 {dialog->tsDirectories(), 4440},
                                                 {dialog->tsLogs(), 4450},
                                                 {dialog->tsSSHTunneling(), 4460},
                                                 {dialog->tsHTTPTunneling(), 4470},
                                                 {dialog->tsSSL(), 4471},
                                                 {dialog->tsGridDataOptions(), 4480},
                                                 {dialog->tsFindOption(), 4490}};
    for (const auto &[page, topic] : pages) {
      dialog->SelectPage(page);
      QCoreApplication::processEvents();
      // Drops whatever was recorded while the page was being selected. The comparison with a
      // one-element list then also proves that one click asks for help exactly once.
      shown.clear();
      dialog->OkCancel()->buHelp()->click();
      EXPECT_EQ(shown, QList<int>{topic}) << page->objectName().toStdString();
      // The number alone could be right and still lead nowhere, so the topic must also resolve to
      // an address in the help set.
      EXPECT_TRUE(HelpTopicAddress(topic).isValid()) << "no help page for " << topic;
    }
  });
}

TEST_F(RegDBOptions, OkNeedsAnAliasAndADatabaseName) {
  TMyDatabase *db = Sample();
  // The result is false because OK is not pressed and Edit closes the dialog. The alias check at
  // the end then shows that typing into the controls does not write through to the registration.
  EXPECT_FALSE(Edit(db, [](TfmMyRegDBOptions *dialog) {
    EXPECT_TRUE(dialog->OkCancel()->buOK()->isEnabled());
    EXPECT_EQ(S(dialog->OkCancel()->buOK()->text()), "OK");
    // A single space counts as no alias. Test Connection stays enabled, since a connection needs a
    // database name but no alias; clearing the database name below disables both.
    dialog->edAlias()->setText(QStringLiteral(" "));
    EXPECT_FALSE(dialog->OkCancel()->buOK()->isEnabled());
    EXPECT_TRUE(dialog->aTestConnect()->isEnabled());
    dialog->edAlias()->setText(QStringLiteral("shop"));
    dialog->cbDBName()->setEditText(QString());
    EXPECT_FALSE(dialog->OkCancel()->buOK()->isEnabled());
    EXPECT_FALSE(dialog->aTestConnect()->isEnabled());
    dialog->cbDBName()->setEditText(QStringLiteral("shop"));
    // Both names are filled in again at this point, so port 0 is the one thing left that can
    // disable OK.
    dialog->frmConnect()->edPort()->setValue(0);
    EXPECT_FALSE(dialog->OkCancel()->buOK()->isEnabled());
  }));
  EXPECT_EQ(S(db->Alias()), "shop on db.example");
}

TEST_F(RegDBOptions, ANewRegistrationGetsTheDefaultAliasAndItFollowsTheHost) {
  // Starts with an empty alias, and the last argument of Edit is false for a registration being
  // added. The second registration takes the natural default "shop on db.example", which forces
  // the numbered "(1)" form.
  TMyDatabase *db = Register(QString(), QStringLiteral("shop"));
  db->SetHost(QStringLiteral("db.example"));
  Register(QStringLiteral("shop on db.example"));
  bool needReopen = false, needRefresh = false;
  EXPECT_TRUE(Edit(
      db,
      [](TfmMyRegDBOptions *dialog) {
        EXPECT_EQ(S(dialog->edAlias()->text()), "shop on db.example(1)");
        // Typing the plain default, without the number, makes the alias match the host and
        // database again, and it then follows them: a new host gives "shop on db2.example", and
        // port 3310 adds ":3310".
        dialog->edAlias()->setText(QStringLiteral("shop on db.example"));
        dialog->frmConnect()->cbHost()->setEditText(QStringLiteral("db2.example"));
        EXPECT_EQ(S(dialog->edAlias()->text()), "shop on db2.example");
        dialog->frmConnect()->edPort()->setValue(3310);
        EXPECT_EQ(S(dialog->edAlias()->text()), "shop on db2.example:3310");
        // An alias that does not match the default is the user's own, so the host change after it
        // must leave the text alone.
        dialog->edAlias()->setText(QStringLiteral("my shop"));
        dialog->frmConnect()->cbHost()->setEditText(QStringLiteral("db3.example"));
        EXPECT_EQ(S(dialog->edAlias()->text()), "my shop");
        Ok(dialog);
      },
      needReopen, needRefresh, false));
  EXPECT_EQ(S(db->Alias()), "my shop");
  EXPECT_EQ(S(db->Host()), "db3.example");
  EXPECT_EQ(S(db->Port()), "3310");
}

TEST_F(RegDBOptions, SavingUnderATakenNumberedAliasTakesTheFirstFreeNumber) {
  TMyDatabase *db = Sample();
  // With "crm(2)" taken, the number is cut off and counting starts again at 1 on the base "crm".
  // As "crm(1)" is free, that is the result, not "crm(3)".
  Register(QStringLiteral("crm(2)"));
  EXPECT_TRUE(Edit(db, [](TfmMyRegDBOptions *dialog) {
    dialog->edAlias()->setText(QStringLiteral("crm(2)"));
    Ok(dialog);
  }));
  EXPECT_EQ(S(db->Alias()), "crm(1)");
}

TEST_F(RegDBOptions, ALoginPromptRegistrationShowsAndKeepsNoPassword) {
  TMyDatabase *db = Sample();
  // Both passwords are stored before the dialog opens, so the empty fields show that the login
  // prompt setting hides them, not that there was nothing to show.
  db->SetLoginPrompt(true);
  db->SetSSHPassword(QStringLiteral("ssh-secret"));
  EXPECT_TRUE(Edit(db, [](TfmMyRegDBOptions *dialog) {
    EXPECT_TRUE(dialog->frmConnect()->Password().isEmpty());
    EXPECT_TRUE(dialog->frmConnectSSH()->SSHPassword().isEmpty());
    // A password typed in the dialog is still usable there, but saving must drop it along with the
    // two stored ones.
    dialog->frmConnect()->edPassword()->setText(QStringLiteral("typed"));
    Ok(dialog);
  }));
  EXPECT_TRUE(db->Password().isEmpty());
  EXPECT_TRUE(db->SSHPassword().isEmpty());
}

TEST_F(RegDBOptions, TheHttpTunnelTakesAwayTransactionsAndGivesThemBack) {
  TMyDatabase *db = Sample();
  // These two values give the transactions box its starting state, enabled and checked. Without
  // them there would be nothing for the tunnel to take away.
  SetRegValue(db, "SharedConnection", false);
  SetRegValue(db, "UseTransactions", true);
  EXPECT_TRUE(Edit(db, [](TfmMyRegDBOptions *dialog) {
    QCheckBox *transactions = dialog->cbUseTransactions();
    EXPECT_TRUE(transactions->isEnabled());
    EXPECT_TRUE(transactions->isChecked());
    // Ticking the tunnel clears and disables the transactions box; unticking it brings the earlier
    // tick back, so the dialog has to remember the state from before the tunnel.
    dialog->cbHTTPTunneling()->click();
    EXPECT_FALSE(transactions->isEnabled());
    EXPECT_FALSE(transactions->isChecked());
    EXPECT_TRUE(dialog->frmConnectHTTP()->isEnabled());
    dialog->cbHTTPTunneling()->click();
    EXPECT_TRUE(transactions->isEnabled());
    EXPECT_TRUE(transactions->isChecked());
    // one tunnel at most
    dialog->cbHTTPTunneling()->click();
    // Ticking SSH while HTTP is on unticks HTTP, and that has to restore the transactions as if
    // HTTP had been unticked by hand.
    dialog->cbSSHTunneling()->click();
    EXPECT_FALSE(dialog->cbHTTPTunneling()->isChecked());
    EXPECT_TRUE(transactions->isChecked());
    // Ends with HTTP on and SSH off, so the checks after the dialog see a saved HTTP tunnel with
    // UseTransactions stored as false.
    dialog->cbSSHTunneling()->click();
    dialog->cbHTTPTunneling()->click();
    dialog->frmConnectHTTP()->cbURL()->setEditText(QStringLiteral("https://web.example/p.php"));
    Ok(dialog);
  }));
  EXPECT_EQ(db->DBConnectionType(), dbctHTTP);
  EXPECT_FALSE(RegValue(db, "UseTransactions").toBool());
  EXPECT_EQ(S(db->HttpProxy()), "https://web.example/p.php");
}

// The same boxes toggled by assistive technology, without a click.
TEST_F(RegDBOptions, ATunnelBoxToggledWithoutAClickSetsItsPageAndTransactions) {
  TMyDatabase *db = Sample();
  SetRegValue(db, "SharedConnection", false);
  SetRegValue(db, "UseTransactions", true);
  EXPECT_TRUE(Edit(db, [](TfmMyRegDBOptions *dialog) {
    QCheckBox *transactions = dialog->cbUseTransactions();
    // The box changes state without a click, so this passes if the dependent controls react to the
    // change of state and not to the click.
    ASSERT_TRUE(tessaly::test::AccessibleToggle(dialog->cbHTTPTunneling()));
    EXPECT_TRUE(dialog->frmConnectHTTP()->isEnabled());
    EXPECT_FALSE(transactions->isEnabled());
    // The HTTP box is unticked by the dialog itself here, not by a user, and its page must still
    // be disabled and the transactions given back.
    ASSERT_TRUE(tessaly::test::AccessibleToggle(dialog->cbSSHTunneling()));
    EXPECT_FALSE(dialog->cbHTTPTunneling()->isChecked());
    EXPECT_FALSE(dialog->frmConnectHTTP()->isEnabled());
    EXPECT_TRUE(dialog->frmConnectSSH()->isEnabled());
    EXPECT_TRUE(transactions->isChecked());
    ASSERT_TRUE(tessaly::test::AccessibleToggle(dialog->cbSSHTunneling()));
    ASSERT_TRUE(tessaly::test::AccessibleToggle(dialog->cbHTTPTunneling()));
    dialog->frmConnectHTTP()->cbURL()->setEditText(QStringLiteral("https://web.example/p.php"));
    Ok(dialog);
  }));
  EXPECT_EQ(db->DBConnectionType(), dbctHTTP);
  EXPECT_FALSE(RegValue(db, "UseTransactions").toBool());
}

TEST_F(RegDBOptions, DataOptionsDependOnEachOther) {
  TMyDatabase *db = Sample();
  // Starting values: a shared connection, which rules out asynchronous execution, and all rows
  // selected, which leaves the row limit disabled and client sorting available.
  SetRegValue(db, "SharedConnection", true);
  SetRegValue(db, "SelectAll", true);
  EXPECT_FALSE(Edit(db, [](TfmMyRegDBOptions *dialog) {
    EXPECT_FALSE(dialog->chAsyncExecution()->isEnabled());
    // Giving up the shared connection both enables asynchronous execution and ticks it; the second
    // click, back to shared, must remove that tick again.
    dialog->chSharedConnection()->click();
    EXPECT_TRUE(dialog->chAsyncExecution()->isEnabled());
    EXPECT_TRUE(dialog->chAsyncExecution()->isChecked());
    dialog->chSharedConnection()->click();
    EXPECT_FALSE(dialog->chAsyncExecution()->isChecked());
    EXPECT_TRUE(dialog->chClientSort()->isEnabled());
    EXPECT_FALSE(dialog->edLimit()->isEnabled());
    // Ticked first so that the switch to a limited selection has something to clear. The last
    // check would otherwise pass on a box that had been empty all along.
    dialog->chClientSort()->setChecked(true);
    dialog->raSelectLimited()->click();
    EXPECT_TRUE(dialog->edLimit()->isEnabled());
    EXPECT_FALSE(dialog->chClientSort()->isEnabled());
    EXPECT_FALSE(dialog->chClientSort()->isChecked());
  }));
}

TEST_F(RegDBOptions, LogFilesAreTestedWithoutChangingThem) {
  TMyDatabase *db = Sample();
  // A file with known contents, read back after the save: testing whether a log can be written
  // must neither truncate it nor add to it.
  const QString existing = FDir.filePath(QStringLiteral("meta.sql"));
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("-- earlier statements\n");
  }
  // Neither the file nor its folder "new" exists. The path must be accepted all the same, and the
  // check must leave neither of them behind.
  const QString fresh = FDir.filePath(QStringLiteral("new/editor.sql"));
  TMessageAnswers answers;
  EXPECT_TRUE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    dialog->chMetaLog()->click();
    dialog->edMetaLog()->SetText(existing);
    dialog->chSQLLog()->click();
    dialog->edSQLLog()->SetText(fresh);
    Ok(dialog);
  }));
  // TMessageAnswers gathers the texts of the message boxes, so an empty list means both paths were
  // accepted without a word.
  EXPECT_TRUE(answers.Texts.isEmpty()) << S(answers.Texts.join("|"));
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("-- earlier statements\n"));
  EXPECT_FALSE(QFileInfo::exists(fresh));
  EXPECT_FALSE(QFileInfo::exists(FDir.filePath(QStringLiteral("new"))));
  EXPECT_EQ(S(db->MetaLogFile()), S(existing));

  // one that cannot be opened keeps the dialog open on the Logs page
  bool stayed = false;
  TTabSheet *page = nullptr;
  EXPECT_FALSE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    // The SQL log box needs no click this time: the first dialog ticked it and saved. A folder
    // cannot be opened for writing as a file, which makes the check fail.
    dialog->edSQLLog()->SetText(FDir.path()); // a folder
    Ok(dialog);
    stayed = dialog->isVisible();
    page = dialog->Pages()->ActivePage();
    EXPECT_EQ(page, dialog->tsLogs());
  }));
  EXPECT_TRUE(stayed);
  // The same answers object covers both dialogs, so exactly one text means the first gave none and
  // the second gave one.
  ASSERT_EQ(answers.Texts.size(), 1);
  EXPECT_TRUE(answers.Last().startsWith(QLatin1String("SQL Editor log file open error:")))
      << S(answers.Last());
}

TEST_F(RegDBOptions, ARegistrationHeldByAnotherInstanceCannotBeChanged) {
  TMyDatabase *db = Sample();
  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // The child is this same test program; the variable turns it into the helper and names the
  // registration being edited here, so both processes compete for one hold.
  env.insert(QString::fromLatin1(HoldVariable), db->Alias());
  second.setProcessEnvironment(env);
  second.start(QCoreApplication::applicationFilePath(), {});
  // Output from a process may arrive in pieces, so this waits until a complete line is there. The
  // assertion ends the test if nothing more arrives within 10 seconds.
  while (!second.canReadLine())
    ASSERT_TRUE(second.waitForReadyRead(10000));
  ASSERT_EQ(second.readLine().trimmed(), "ready");

  TMessageAnswers answers;
  bool stayed = false;
  EXPECT_FALSE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    dialog->frmConnect()->edLogin()->setText(QStringLiteral("changed"));
    Ok(dialog);
    // Read before the action returns, because Edit closes a dialog that is still open.
    stayed = dialog->isVisible();
  }));
  EXPECT_TRUE(stayed);
  EXPECT_EQ(S(db->Login()), "app");
  ASSERT_EQ(answers.Texts.size(), 1);
  EXPECT_TRUE(answers.Last().startsWith(
      QLatin1String("Registered database 'shop on db.example' is used or edited\r\nin another "
                    "Vantix application and cannot be changed.")))
      << S(answers.Last());

  // once the other instance lets go, OK goes through
  second.closeWriteChannel();
  // Closing the channel is the end of input for the helper: it leaves its loop, unlocks the
  // registration and exits with 0. The second attempt has to wait for that exit, or it could still
  // meet the hold.
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    dialog->frmConnect()->edLogin()->setText(QStringLiteral("changed"));
    Ok(dialog);
  }));
  EXPECT_EQ(S(db->Login()), "changed");
  // Saving takes a hold of its own, and this shows that it was given back once the dialog closed.
  EXPECT_EQ(db->LockCount(), 0);
}

TEST_F(RegDBOptions, LoadConnectionInfoCopiesARegistrationAndDerivesTheAlias) {
  TMyDatabase *db = Sample();
  // Differs from the sample in host, port, login, compression and tunnel, so that each value
  // checked below must have come from this registration.
  TMyDatabase *other = Register(QStringLiteral("crm"), QStringLiteral("crm_db"));
  other->SetHost(QStringLiteral("crm.example"));
  other->SetPort(QStringLiteral("3307"));
  other->SetLogin(QStringLiteral("crm_user"));
  SetRegValue(other, "Compress", true);
  other->SetSSHEnabled(true);
  other->SetSSHHost(QStringLiteral("gate"));
  EXPECT_TRUE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    QAction *item = nullptr;
    // The menu has two levels: a submenu for a host, and in it entries labelled with alias and
    // database, here "crm [crm_db]". Actions without a submenu are passed over.
    for (QAction *host : dialog->fmLoadConnectInfo()->Menu()->actions())
      if (host->menu())
        for (QAction *entry : host->menu()->actions())
          if (entry->text() == QLatin1String("crm [crm_db]"))
            item = entry;
    ASSERT_NE(item, nullptr);
    item->trigger();
    // The alias is built from the loaded values, not copied: the source is called "crm", while the
    // result names database, host and port.
    EXPECT_EQ(S(dialog->edAlias()->text()), "crm_db on crm.example:3307");
    EXPECT_EQ(S(dialog->cbDBName()->currentText()), "crm_db");
    EXPECT_TRUE(dialog->chUseCompress()->isChecked());
    EXPECT_TRUE(dialog->cbSSHTunneling()->isChecked());
    Ok(dialog);
  }));
  EXPECT_EQ(S(db->Login()), "crm_user");
  EXPECT_EQ(S(db->SSHHost()), "gate");
  // Loading filled the controls, and it was OK that stored them. The connection type follows from
  // the SSH box the load had ticked.
  EXPECT_EQ(db->DBConnectionType(), dbctSSH);
}

// Adds a registration that is already connected, for tests where saving has to deal with an open
// connection.
class RegDBOptionsConnected : public RegDBOptions {
protected:
  TMyDatabase *Connected(const MySqlServer &server) {
    TMyDatabase *db = Register(QStringLiteral("sandbox"), QStringLiteral("mysql"));
    PointAt(db, server);
    // EXPECT and not ASSERT, because the fatal form returns without a value and does not compile
    // in a function that returns a pointer. A failed connection is reported and the test
    // continues.
    EXPECT_TRUE(db->Connect());
    return db;
  }
};

TEST_F(RegDBOptionsConnected, ADisplayOnlyChangeAsksNothingAndAsksForARefresh) {
  TESSALY_REQUIRE_MYSQL(server);
  TMyDatabase *db = Connected(server);
  TMessageAnswers answers;
  // needReopen starts as true and needRefresh as false, the opposite of what is expected, so both
  // checks prove that the dialog set the flags itself.
  bool needReopen = true, needRefresh = false;
  QString hidden;
  EXPECT_TRUE(Edit(
      db,
      [&](TfmMyRegDBOptions *dialog) {
        ASSERT_GE(dialog->ObjectKindBoxes().size(), 2);
        // The second box is used, hence the size check before it. Its "Kind" number is noted so
        // that the stored value can be compared with it.
        QCheckBox *box = dialog->ObjectKindBoxes().at(1);
        EXPECT_TRUE(box->isChecked());
        hidden = QString::number(box->property("Kind").toInt());
        box->click();
        Ok(dialog);
      },
      needReopen, needRefresh));
  EXPECT_TRUE(answers.Texts.isEmpty()) << S(answers.Texts.join("|"));
  EXPECT_TRUE(needRefresh);
  EXPECT_FALSE(needReopen);
  EXPECT_TRUE(db->Active());
  // TreeHiddenObjs holds the kinds that are unticked. With one box unticked, the value is that
  // single number.
  EXPECT_EQ(S(RegValue(db, "TreeHiddenObjs").toString()), S(hidden));
}

TEST_F(RegDBOptionsConnected, APortChangeAsksToReconnectAndNoKeepsTheDialog) {
  TESSALY_REQUIRE_MYSQL(server);
  TMyDatabase *db = Connected(server);
  TMessageAnswers answers;
  // Answers are used in order: No for the first OK and Yes for the second. Two texts at the end
  // show that the question is asked again and the earlier No is not remembered.
  answers.Then(mrNo);
  answers.Then(mrYes);
  bool needReopen = false, needRefresh = false;
  bool stayedAfterNo = false;
  EXPECT_TRUE(Edit(
      db,
      [&](TfmMyRegDBOptions *dialog) {
        // Any port other than the current one will do. No connection to it is attempted here,
        // since the test ends with the registration closed and the new port stored.
        dialog->frmConnect()->edPort()->setValue(server.Port + 1);
        Ok(dialog);
        stayedAfterNo = dialog->isVisible();
        // No must not throw away what was typed: the new port is still in the control for the
        // second OK.
        EXPECT_EQ(dialog->frmConnect()->edPort()->value(), server.Port + 1);
        Ok(dialog);
      },
      needReopen, needRefresh));
  EXPECT_TRUE(stayedAfterNo);
  ASSERT_EQ(answers.Texts.size(), 2);
  EXPECT_TRUE(answers.Texts.at(0).startsWith(
      QLatin1String("The database connection info has been changed.")));
  EXPECT_TRUE(needReopen);
  EXPECT_FALSE(db->Active()); // closed to take the new settings
  EXPECT_EQ(S(db->Port()), S(QString::number(server.Port + 1)));
}

TEST_F(RegDBOptionsConnected, TestConnectionConnectsACopyAndShowsTheOutcome) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  TMyDatabase *db = Register(QStringLiteral("sandbox"), QStringLiteral("mysql"));
  PointAt(db, server);
  TMessageAnswers answers;
  EXPECT_FALSE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    // Three attempts in one dialog: direct, through the HTTP tunnel, and through the tunnel with a
    // wrong password. Settings stay in the controls between them, so the third still uses the
    // tunnel.
    dialog->aTestConnect()->trigger();
    dialog->cbHTTPTunneling()->click();
    dialog->frmConnectHTTP()->cbURL()->setEditText(url);
    dialog->aTestConnect()->trigger();
    dialog->frmConnect()->edPassword()->setText(QStringLiteral("wrong"));
    dialog->aTestConnect()->trigger();
  }));
  ASSERT_EQ(answers.Texts.size(), 3) << S(answers.Texts.join("|"));
  EXPECT_EQ(S(answers.Texts.at(0)), "Connected!");
  EXPECT_EQ(S(answers.Texts.at(1)), "Connected!");
  EXPECT_TRUE(answers.Texts.at(2).contains(QLatin1String("Access denied")))
      << S(answers.Texts.at(2));
  // Two attempts succeeded, yet the registration itself is neither connected nor switched to HTTP,
  // since the dialog was closed without OK.
  EXPECT_FALSE(db->Active());
  EXPECT_EQ(db->DBConnectionType(), dbctDirect);
}

// Every client character set the Connection page offers logs in, directly
// and through the HTTP tunnel: the server is asked for it by its own name.
// swe7 has no "@" and no backquote; it is left out.
TEST_F(RegDBOptionsConnected, EveryClientCharsetOfTheListConnects) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  TMyDatabase *db = Register(QStringLiteral("sandbox"), QStringLiteral("mysql"));
  PointAt(db, server);
  TMessageAnswers answers;
  QStringList tried;
  EXPECT_FALSE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    QComboBox *box = dialog->cbClientCharset();
    // The direct pass has to come first: the second one ticks the HTTP box, which then stays
    // ticked for the rest of the dialog.
    for (bool http : {false, true}) {
      if (http) {
        dialog->cbHTTPTunneling()->click();
        dialog->frmConnectHTTP()->cbURL()->setEditText(url);
      }
      // Starts at 1, so the first entry of the list is not tried.
      for (int i = 1; i < box->count(); ++i) {
        if (box->itemText(i) == QLatin1String("swe7"))
          continue;
        box->setCurrentIndex(i);
        // Kept in step with the messages: attempt i adds entry i here and text i to the answers,
        // which lets a failure below name its character set.
        tried << box->currentText() + (http ? QStringLiteral(" (HTTP)") : QString());
        dialog->aTestConnect()->trigger();
      }
    }
  }));
  // Must hold before the loop indexes both lists with the same i.
  ASSERT_EQ(answers.Texts.size(), tried.size());
  // At least 27 character sets in each of the two passes, 54 attempts. Without a lower bound, a
  // list that came up empty would let the test pass having tried nothing.
  ASSERT_GE(tried.size(), 2 * 27);
  for (int i = 0; i < tried.size(); ++i)
    EXPECT_EQ(S(answers.Texts.at(i)), "Connected!") << S(tried.at(i));
}

// A server that takes the connection and never says a word, as a hung web
// server, SSH server or MySQL server does.
class TSilentServer {
public:
  // Listening without a port number lets the system choose a free one, which Port then reports.
  // The handler empties the whole queue, because several connections may be waiting when the
  // signal arrives, and nothing is read from or written to them.
  TSilentServer() {
    FServer.listen(QHostAddress::LocalHost);
    QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
      while (QTcpSocket *socket = FServer.nextPendingConnection())
        FTaken.append(socket);
    });
  }
  int Port() const { return FServer.serverPort(); }
  // Counts connections accepted so far. They are accepted by the event loop of this same thread,
  // so the number grows while events are being processed.
  int Taken() const { return int(FTaken.size()); }

private:
  QTcpServer FServer;
  // The sockets are children of FServer, which deletes them; holding the pointers here serves the
  // count and does not own them.
  QList<QTcpSocket *> FTaken;
};

// Test Connection against a silent server, directly, through the SSH tunnel
// and through the HTTP tunnel: the window keeps running while it waits, and
// the attempt ends with an error once the registration's connect timeout has
// passed.
TEST_F(RegDBOptions, TestConnectionToASilentServerEndsAtTheConnectTimeout) {
  struct TCase {
    const char *Name;
    TDBConnectionType Kind;
    const char *Expected; // in the error shown
  };
  const TCase cases[] = {
      {"direct", dbctDirect, "handshake"},
      {"SSH tunnel", dbctSSH, "no answer within 1 s"},
      {"HTTP tunnel", dbctHTTP, "no answer within 1 s"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    TSilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    TMyDatabase *db = Register(QString::fromLatin1(c.Name), QStringLiteral("shop"));
    db->SetHost(QStringLiteral("127.0.0.1"));
    // In the direct case the silent server plays the database. With a tunnel it plays the SSH or
    // web server instead, so the attempt stalls before the database port matters and 3306 is just
    // a filler.
    db->SetPort(QString::number(c.Kind == dbctDirect ? silent.Port() : 3306));
    db->SetLogin(QStringLiteral("someone"));
    db->SetPassword(QStringLiteral("secret"));
    // One second, the same number that appears in the expected text "no answer within 1 s" of both
    // tunnel cases.
    db->SetConnectTimeout(1);
    if (c.Kind == dbctSSH) {
      db->SetSSHEnabled(true);
      db->SetSSHHost(QStringLiteral("127.0.0.1"));
      db->SetSSHPort(silent.Port());
      db->SetSSHLogin(QStringLiteral("tunnel"));
      db->SetSSHPassword(QStringLiteral("ssh-secret"));
    } else if (c.Kind == dbctHTTP) {
      db->SetHttpProxy(QStringLiteral("http://127.0.0.1:%1/vantixproxy.php").arg(silent.Port()));
      db->SetHttpProxyEnable(true);
    }
    int ticks = 0;
    // Stays at -1 if no box appears, which would fail the check for a value above 0.
    int ticksAtTheBox = -1;
    QStringList texts;
    // Notes the text and the tick count at the moment a box comes up, then closes it from a zero
    // timer, once the box's own loop is running.
    SetDialogRunHook([&](QDialog *box) {
      texts.append(BoxText(box));
      ticksAtTheBox = ticks;
      QTimer::singleShot(0, box, [box] { box->done(mrOk); });
    });
    bool cancelled = false;
    EXPECT_FALSE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
      // The click further down returns when the attempt is over, so these ticks can happen only if
      // events are processed during the wait. A blocked window would leave the count at 0.
      QTimer ticker;
      QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
      ticker.start(10);
      // Only a guard, so that an attempt that never ends fails the test
      // instead of hanging it.
      QTimer guard;
      guard.setSingleShot(true);
      QObject::connect(&guard, &QTimer::timeout, [&] {
        // The waiting panel exists during an attempt. Pressing its Cancel ends a stuck attempt,
        // and the flag tells that apart from one that ended by itself.
        if (auto *panel = dialog->findChild<TWaitingFrame *>()) {
          cancelled = true;
          panel->buCancel()->click();
        }
      });
      // Two minutes against a timeout of one second, so a slow machine does not set it off.
      guard.start(120000);
      dialog->buTestConnect()->click();
    }));
    // The hook refers to locals of this loop pass, so it is replaced before any assertion can
    // leave the function.
    SetDialogRunHook(CloseUnexpectedBox);
    EXPECT_FALSE(cancelled);
    // Proves that the attempt got as far as the silent server; an error raised before connecting
    // would not count as a timeout.
    EXPECT_GT(silent.Taken(), 0);
    ASSERT_EQ(texts.size(), 1) << S(texts.join(QStringLiteral("|")));
    EXPECT_TRUE(texts.at(0).contains(QLatin1String(c.Expected))) << S(texts.at(0));
    EXPECT_GT(ticksAtTheBox, 0); // the window ran its events while it waited
    EXPECT_FALSE(db->Active());
  }
}

// A server the SSH server does not carry the session to (here a port its
// forwarding rules do not allow; as well a host or port it cannot reach) is
// told with the SSH server's reason; the session only saw its connection
// closed at the handshake.
TEST_F(RegDBOptions, TestConnectionThroughAnSshServerThatDoesNotCarryTheSessionSaysWhy) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  TrustSandboxSsh(ssh);
  TMyDatabase *db = Register(QStringLiteral("sandbox"), QStringLiteral("mysql"));
  PointAt(db, server);
  // Through a tunnel it is the SSH server that opens the connection to this address, and the same
  // address must appear in its refusal below.
  db->SetHost(QStringLiteral("127.0.0.1"));
  QStringList texts;
  SetDialogRunHook([&](QDialog *box) {
    texts.append(BoxText(box));
    QTimer::singleShot(0, box, [box] { box->done(mrOk); });
  });
  EXPECT_FALSE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    dialog->cbSSHTunneling()->click();
    TConnectSSHFrame *frame = dialog->frmConnectSSH();
    frame->cbSSHHost()->setEditText(ssh.Host);
    frame->edSSHPort()->setValue(ssh.Port);
    frame->edSSHLogin()->setText(ssh.User);
    frame->edSSHPassword()->setText(ssh.Password);
    // The first attempt uses the permitted port and must succeed. That shows that login and tunnel
    // work, so the second failure comes from the changed port alone.
    dialog->buTestConnect()->click();
    dialog->frmConnect()->edPort()->setValue(server.Port + 1);
    dialog->buTestConnect()->click();
  }));
  SetDialogRunHook(CloseUnexpectedBox);
  ASSERT_EQ(texts.size(), 2) << S(texts.join(QStringLiteral("|")));
  EXPECT_EQ(S(texts.at(0)), "Connected!");
  const QString refused = QStringLiteral("The SSH server %1:%2 did not open the connection to "
                                         "127.0.0.1:%3: administratively prohibited")
                              .arg(ssh.Host)
                              .arg(ssh.Port)
                              .arg(server.Port + 1);
  EXPECT_TRUE(texts.at(1).contains(refused)) << S(texts.at(1));
  EXPECT_FALSE(db->Active());
}

// Test Connection through an SSH tunnel whose key has a pass phrase asks it
// once: the window's registration keeps it, so that a second Test Connection
// logs in with it again. Another key file asks for its own. Each Test
// Connection asked again, as the pass phrase went with the copy it tested.
TEST_F(RegDBOptions, TestConnectionAsksAKeysPassPhraseOnceAndAgainForAnotherKey) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_SSHD(ssh);
  TrustSandboxSsh(ssh);
  QTemporaryDir keyDir;
  const QString keys[] = {keyDir.filePath(QStringLiteral("id_first")),
                          keyDir.filePath(QStringLiteral("id_second"))};
  const QString phrases[] = {QStringLiteral("first phrase"), QStringLiteral("second phrase")};
  // Makes two key pairs with different pass phrases and enters their public halves at the SSH
  // server, so both keys can log in. A missing or failing ssh-keygen gives a result other than 0
  // and ends the test.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("ssh-keygen"),
                                {"-q", "-t", "ed25519", "-N", phrases[i], "-f", keys[i]}),
              0);
    QString why;
    ASSERT_TRUE(tessaly::test::AuthorizeSandboxSshKey(ssh, keys[i] + ".pub", why)) << S(why);
  }
  const TServerKindPrompts saved = ServerKindPrompts();
  // The prompts are shared by the whole program, so the guard puts the saved ones back even if an
  // assertion ends the test early.
  auto restore = qScopeGuard([saved] { ServerKindPrompts() = saved; });
  QStringList given; // the pass phrases typed, in order
  ServerKindPrompts().MaskedInput = [&](const QString &, QString &text) {
    // Answers by position: the first prompt gets the first phrase, the second prompt the second,
    // and any further one an empty text. Since that is recorded too, a surplus prompt shows up as
    // a third entry.
    text = given.size() < 2 ? phrases[given.size()] : QString();
    given << text;
    return true;
  };
  TMyDatabase *db = Register(QStringLiteral("sandbox"), QStringLiteral("mysql"));
  PointAt(db, server);
  db->SetHost(QStringLiteral("127.0.0.1"));
  TMessageAnswers answers;
  EXPECT_FALSE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    dialog->cbSSHTunneling()->click();
    TConnectSSHFrame *frame = dialog->frmConnectSSH();
    frame->cbSSHHost()->setEditText(ssh.Host);
    frame->edSSHPort()->setValue(ssh.Port);
    frame->edSSHLogin()->setText(ssh.User);
    frame->cbUsePrivKey()->click();
    frame->edSSHKeyFile()->SetFileName(keys[0]);
    // Two tests with the first key, then two with the second. Four successes with two prompts mean
    // that the second and fourth attempt used a kept pass phrase, and that a change of key file
    // did not reuse the old one.
    dialog->buTestConnect()->click();
    dialog->buTestConnect()->click();
    frame->edSSHKeyFile()->SetFileName(keys[1]);
    dialog->buTestConnect()->click();
    dialog->buTestConnect()->click();
  }));
  EXPECT_EQ(given, QStringList({phrases[0], phrases[1]}));
  EXPECT_EQ(answers.Texts, QStringList(4, QStringLiteral("Connected!")))
      << S(answers.Texts.join(QStringLiteral("|")));
  EXPECT_FALSE(db->Active());
  EXPECT_EQ(db->DBConnectionType(), dbctDirect); // the dialog was cancelled
}

TEST_F(RegDBOptionsConnected, TheNamedPipeBoxTakesTheServersLocalSocket) {
  TESSALY_REQUIRE_MYSQL(server);
  ASSERT_FALSE(server.Socket.isEmpty());
  TMyDatabase *db = Register(QStringLiteral("by socket"), QStringLiteral("mysql"));
  PointAt(db, server);
  db->SetHost(QStringLiteral("localhost"));
  // With this port the first attempt must fail, so the success of the second can be put down to
  // the socket typed in between.
  db->SetPort(QStringLiteral("1")); // nothing listens there
  TMessageAnswers answers;
  EXPECT_FALSE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    dialog->aTestConnect()->trigger();
    dialog->frmConnect()->edNamedPipe()->setText(server.Socket);
    dialog->aTestConnect()->trigger();
  }));
  ASSERT_EQ(answers.Texts.size(), 2) << S(answers.Texts.join("|"));
  // The exact error is left open; what matters is that the connection fails without the socket.
  EXPECT_NE(S(answers.Texts.at(0)), "Connected!");
  EXPECT_EQ(S(answers.Texts.at(1)), "Connected!");
  EXPECT_TRUE(db->NamedPipe().isEmpty()); // the test changed nothing
}

// Pointed at another database, a registration shows that database's objects
// when it is connected again, whether it was connected while being edited or not.
TEST_F(RegDBOptionsConnected, ARegistrationPointedElsewhereForgetsTheObjectsReadBefore) {
  TESSALY_REQUIRE_MYSQL(server);
  for (const bool connectedWhileEdited : {true, false}) {
    SCOPED_TRACE(connectedWhileEdited ? "connected" : "disconnected");
    // Created anew in each pass, so the second does not see tables or triggers of the first.
    tessaly::test::ScratchDatabase before(server), after(server);
    // Exec gives back the error text, so an empty string means the statement succeeded.
    ASSERT_EQ(S(before.Exec(QStringLiteral("CREATE TABLE only_before (id INT)"))), "");
    ASSERT_EQ(S(before.Exec(QStringLiteral(
                  "CREATE TRIGGER trg_before BEFORE INSERT ON only_before FOR EACH ROW SET @x = 1"))),
              "");
    ASSERT_EQ(S(after.Exec(QStringLiteral("CREATE TABLE only_after (id INT)"))), "");
    TMyDatabase *db = Register(QStringLiteral("moving"), before.Name());
    PointAt(db, server);
    ASSERT_TRUE(db->Connect());
    // Reads the names before the edit. The two assertions that follow make sure that there really
    // are old objects to forget, or the later checks would prove nothing.
    db->Tables()->RefreshNamesIfNeed();
    db->TriggerList()->RefreshNamesIfNeed();
    ASSERT_NE(db->Tables()->FindByName(QStringLiteral("only_before")), nullptr);
    ASSERT_EQ(db->TriggerList()->Count(), 1);
    if (!connectedWhileEdited)
      db->Disconnect();
    TMessageAnswers answers;
    // Used up in the connected pass, where the reconnect question comes. The disconnected pass
    // asks nothing, which the count of texts below checks.
    answers.Then(mrYes);
    bool needReopen = false, needRefresh = false;
    EXPECT_TRUE(Edit(
        db,
        [&](TfmMyRegDBOptions *dialog) {
          dialog->cbDBName()->setEditText(after.Name());
          Ok(dialog);
        },
        needReopen, needRefresh));
    EXPECT_EQ(needReopen, connectedWhileEdited);
    EXPECT_EQ(answers.Texts.size(), connectedWhileEdited ? 1 : 0);
    // Both passes arrive here disconnected: in one the test disconnected before the edit, in the
    // other accepting the change closed the connection.
    ASSERT_FALSE(db->Active());
    ASSERT_TRUE(db->Connect());
    db->Tables()->RefreshNamesIfNeed();
    db->TriggerList()->RefreshNamesIfNeed();
    // The table from the old database must be gone and the new one found. The trigger list needs
    // its own check, as it is a separate list, and the new database has no triggers.
    EXPECT_EQ(db->Tables()->FindByName(QStringLiteral("only_before")), nullptr);
    EXPECT_NE(db->Tables()->FindByName(QStringLiteral("only_after")), nullptr);
    EXPECT_EQ(db->TriggerList()->Count(), 0);
    // Lets go of the connection before the scratch databases reach the end of their scope.
    db->Disconnect();
  }
}

TEST_F(RegDBOptionsConnected, TheNameBoxListsTheServersDatabases) {
  TESSALY_REQUIRE_MYSQL(server);
  tessaly::test::ScratchDatabase scratch(server);
  TMyDatabase *db = Register(QStringLiteral("sandbox"), QStringLiteral("mysql"));
  PointAt(db, server);
  EXPECT_FALSE(Edit(db, [&](TfmMyRegDBOptions *dialog) {
    // Calls the drop-down handler directly, which fills the list without opening a popup that
    // would need closing.
    dialog->cbDBName()->OnDropDown(dialog->cbDBName());
    // findText gives -1 for a missing entry, so 0 or more means the scratch database is listed.
    EXPECT_GE(dialog->cbDBName()->findText(scratch.Name()), 0);
    // Filling the list must leave the chosen database name as it was.
    EXPECT_EQ(S(dialog->cbDBName()->currentText()), "mysql");
  }));
}

} // namespace
