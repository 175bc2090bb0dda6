// The Register Database wizard in single and multiple mode, driven through
// its controls against the sandbox server with accounts made for each test.

#include "tests/registration/RegistrationTestSupport.h"

#include "appcore/RegistrationRules.h"
#include "appcore/ServerKindPrompts.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/DropDownComboBox.h"
#include "frames/controls/krDualList.h"
#include "frames/controls/cxDvsEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "registration/ConnectFm.h"
#include "registration/ConnectHTTPFm.h"
#include "registration/ConnectSSHFm.h"
#include "registration/MyHostLoginF.h"
#include "registration/MyRegDBOptionsF.h"
#include "registration/MyRegDBWizardF.h"
#include "registration/SSLFm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

using tessaly::test::MySqlServer;
using tessaly::test::ScratchDatabase;

namespace {

// Base for the tests in this file: it makes wizards, fills their controls and reads them back as a
// user would see them. Wizards made through NewWizard belong to the fixture and go in TearDown. A
// test that calls CreateForm itself keeps the wizard and has to call Free on its own.
class RegDBWizard : public RegistrationTest {
protected:
  // The state of cbRegisterSingle picks the mode: checked registers one database by name,
  // unchecked goes through the dual list. The result is put in FWizards, so a test must not free
  // it as well.
  TfmMyRegDBWizard *NewWizard(bool single) {
    auto *wizard = CreateForm<TfmMyRegDBWizard>();
    wizard->cbRegisterSingle()->setChecked(single);
    FWizards.append(wizard);
    return wizard;
  }
  void TearDown() override {
    // The wizards go before the base class tears down, while what its SetUp prepared is still in
    // place.
    for (TfmMyRegDBWizard *wizard : FWizards)
      wizard->Free();
    RegistrationTest::TearDown();
  }
  // Fills the first page and does no more: nothing is contacted until the wizard moves on or
  // lists. The named pipe and the tunnel controls are left as they were, so a test that changed
  // those has to put them back itself.
  static void Connect(TfmMyRegDBWizard *wizard, const MySqlServer &server, const QString &user,
                      const QString &password) {
    TConnectFrame *frame = wizard->frmConnect();
    frame->cbHost()->setEditText(server.Host);
    frame->edPort()->setValue(server.Port);
    frame->edLogin()->setText(user);
    frame->edPassword()->setText(password);
  }
  static TTabSheet *Page(TfmMyRegDBWizard *wizard) { return wizard->pcWizard()->ActivePage(); }
  // The databases offered at the left of the dual list.
  static QStringList Available(TfmMyRegDBWizard *wizard) {
    QStringList items;
    TTreeList *list = wizard->dlDatabases()->LeftListView();
    for (int i = 0; i < list->Count(); ++i)
      items.append(list->Items(i)->Text());
    return items;
  }
  // Column 0 of the finish page's tree holds the database name, which lets the result be compared
  // with Names(). Column 1 holds the alias.
  static QStringList Rows(TfmMyRegDBWizard *wizard) {
    QStringList rows;
    for (int i = 0; i < wizard->tlDatabases()->Count(); ++i)
      rows.append(wizard->tlDatabases()->Items(i)->Texts(0));
    return rows;
  }
  // Makes rows the whole selection, with the first of them focused. The list must not be empty, as
  // first() is taken without a check. The edit controls of the finish page follow this selection,
  // so a change made afterwards lands in these rows.
  static void SelectRows(TfmMyRegDBWizard *wizard, const QList<int> &rows) {
    TTreeList *tree = wizard->tlDatabases();
    tree->ClearSelectionOfNodes();
    tree->SetFocusedNode(tree->Items(rows.first()));
    for (int row : rows)
      tree->SelectNode(tree->Items(row), true);
  }

  // Wizards to free in TearDown, in the order they were made.
  QList<TfmMyRegDBWizard *> FWizards;
};

// Three databases of their own for an account that sees only them.
class RegDBWizardAccount : public RegDBWizard {
protected:
  // The order matters: the server is found first, the databases are made on it, and the account
  // comes last because its grants are taken from Names(), which reads Scratch.
  void SetUp() override {
    RegDBWizard::SetUp();
    QString why;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, why)) << S(why);
    for (int i = 0; i < 3; ++i)
      Scratch.push_back(std::make_unique<ScratchDatabase>(Server));
    Account = std::make_unique<TSandboxAccount>(Server, Names());
  }
  // SetUp in reverse: the wizards that use the login go first, then the account, then the
  // databases it was granted.
  void TearDown() override {
    RegDBWizard::TearDown();
    Account.reset();
    Scratch.clear();
  }
  // The test's databases, in their order (the server's own is left out).
  void Choose(TfmMyRegDBWizard *wizard) {
    // Moved one at a time in the order of Names(), so row i of the finish page is Names().at(i).
    // The tests that pick rows by index rest on this.
    for (const QString &name : Names())
      EXPECT_TRUE(wizard->dlDatabases()->MoveToRight(name)) << S(name);
  }
  // The names in the order the databases were made, which need not be alphabetical. A server
  // listing has to be compared with a sorted copy.
  QStringList Names() const {
    QStringList names;
    for (const auto &db : Scratch)
      names.append(db->Name());
    return names;
  }
  // The wizard in multiple mode on the finish page with every database.
  TfmMyRegDBWizard *OnFinishPage() {
    // Two steps are enough because no tunnel is chosen: the first NextPage lists the databases and
    // opens their page, the second makes one row for each chosen database.
    TfmMyRegDBWizard *wizard = NewWizard(false);
    Connect(wizard, Server, Account->User(), Account->Password());
    wizard->NextPage();
    Choose(wizard);
    wizard->NextPage();
    return wizard;
  }

  MySqlServer Server;
  // Held by pointer so that a database stays at one address while the vector grows; clearing the
  // vector destroys them.
  std::vector<std::unique_ptr<ScratchDatabase>> Scratch;
  std::unique_ptr<TSandboxAccount> Account;
};

// The wrong password is the probe: if single mode listed databases on the way to the finish page,
// a message box would appear. The listing is put off until the name box drops down, and by then
// the password is right.
TEST_F(RegDBWizardAccount, SingleModeListsNothingBeforeTheNameBoxDropsDown) {
  TMessageAnswers answers;
  TfmMyRegDBWizard *wizard = NewWizard(true);
  // a wrong password would show up as a failed listing
  Connect(wizard, Server, Account->User(), QStringLiteral("wrong"));
  wizard->NextPage();
  // Single mode goes from the first page straight to the finish page, without the page of the dual
  // list.
  EXPECT_EQ(Page(wizard), wizard->tsFinish());
  EXPECT_TRUE(answers.Texts.isEmpty());
  EXPECT_EQ(wizard->pcFinish()->ActivePage(), wizard->tsSingleInfo());
  wizard->GoBack();
  wizard->frmConnect()->edPassword()->setText(Account->Password());
  wizard->NextPage();
  // The handler is called directly, so the list is filled without a popup having to open. The
  // items are read right after it returns.
  wizard->cbDBName()->OnDropDown(wizard->cbDBName());
  QStringList listed;
  for (int i = 0; i < wizard->cbDBName()->count(); ++i)
    listed.append(wizard->cbDBName()->itemText(i));
  // Looked up one by one, not compared as a whole, since the server may list system databases too.
  for (const QString &name : Names())
    EXPECT_TRUE(listed.contains(name)) << S(name);
  EXPECT_TRUE(answers.Texts.isEmpty()) << S(answers.Texts.join("|"));
  // the alias follows the name
  wizard->cbDBName()->setEditText(Names().at(1));
  // For a database shop on host db and port 3307 this expects "shop on db:3307".
  // TheSameDatabaseTwiceGetsOneThenTwo leaves the port at its default and expects the host alone.
  EXPECT_EQ(S(wizard->edAlias()->text()), S(Names().at(1) + QStringLiteral(" on ") + Server.Host +
                                            QStringLiteral(":") + QString::number(Server.Port)));
  wizard->UpdateButtons();
  EXPECT_TRUE(wizard->aReady()->isEnabled());
  // An alias of blanks counts as no alias. The action has to follow the edit by itself, as
  // UpdateButtons is not called again here.
  wizard->edAlias()->setText(QStringLiteral("  "));
  EXPECT_FALSE(wizard->aReady()->isEnabled());
}

// Finish tries the login: a wrong password is shown and saved only after a
// clear Yes; the same server and database a second time is asked for.
TEST_F(RegDBWizardAccount, FinishTriesTheLoginAndAsksBeforeARegistrationTwice) {
  TfmMyRegDBWizard *wizard = NewWizard(true);
  Connect(wizard, Server, Account->User(), QStringLiteral("wrong"));
  wizard->NextPage();
  // The name is typed, not picked: with the wrong password there is no list to pick from.
  wizard->cbDBName()->setEditText(Names().at(0));
  // Brings the action up to date with the typed name. A disabled QAction ignores trigger(), so the
  // block below would otherwise see no boxes.
  wizard->UpdateButtons();
  {
    TMessageAnswers answers;
    answers.Then(mrOk); // the error
    answers.Then(mrNo); // do not register
    wizard->aReady()->trigger();
    // ASSERT and not EXPECT, because the next lines index into the list.
    ASSERT_EQ(answers.Texts.size(), 2) << S(answers.Texts.join("|"));
    // 1045 is the error number MySQL gives when it refuses a login, so the box must carry the
    // server's own reason.
    EXPECT_TRUE(answers.Texts[0].contains("1045")) << S(answers.Texts[0]);
    EXPECT_TRUE(answers.Texts[1].contains("failed")) << S(answers.Texts[1]);
    EXPECT_NE(wizard->result(), mrOk); // still open
  }
  // The password can be corrected without starting over: back to the first page, forward again,
  // and the same wizard goes on with the new login.
  wizard->GoBack();
  wizard->frmConnect()->edPassword()->setText(Account->Password());
  wizard->NextPage();
  wizard->cbDBName()->setEditText(Names().at(0));
  wizard->UpdateButtons();
  // the same host and port behind an SSH server is another server: not asked about
  auto *tunneled = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
  // Both registrations are filled from this wizard, so they agree with it in host, port and
  // database. This one then differs by its SSH server alone, and the question below has to name
  // 'first' and not 'tunneled'.
  wizard->SaveToDatabase(tunneled, false);
  tunneled->SetAlias(QStringLiteral("tunneled"));
  tunneled->SetSSHEnabled(true);
  tunneled->SetSSHHost(QStringLiteral("gateway.invalid"));
  TManagerDatabase *existing = Repository->RegisterDatabase();
  wizard->SaveToDatabase(existing, false);
  existing->SetAlias(QStringLiteral("first"));
  {
    TMessageAnswers answers;
    // The question about the existing registration is the one box shown, and No leaves the wizard
    // open.
    answers.Then(mrNo);
    wizard->aReady()->trigger();
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].contains("registered already as 'first'")) << S(answers.Texts[0]);
    EXPECT_NE(wizard->result(), mrOk);
  }
  {
    TMessageAnswers answers;
    answers.Then(mrYes); // once more: the login is right, nothing else is asked
    wizard->aReady()->trigger();
    EXPECT_EQ(answers.Texts.size(), 1) << S(answers.Texts.join("|"));
    EXPECT_EQ(wizard->result(), mrOk);
  }
}

// The wizard keeps its list of databases until something about the connection changes.
// HostInfoWasChanged() tells whether the next step forward has to ask the server again.
TEST_F(RegDBWizardAccount, MultipleModeListsAgainOnlyAfterTheConnectionChanged) {
  TfmMyRegDBWizard *wizard = NewWizard(false);
  Connect(wizard, Server, Account->User(), Account->Password());
  wizard->NextPage();
  ASSERT_EQ(Page(wizard), wizard->tsDatabases());
  QStringList available = Available(wizard);
  // MySQL shows information_schema to every account, so it is taken out before the list is
  // compared with the test's own databases.
  available.removeAll(QStringLiteral("information_schema"));
  // in the server's order of names, not the order they were made in
  // ("tst_1_10_..." comes before "tst_1_9_...")
  QStringList expected = Names();
  expected.sort();
  EXPECT_EQ(available, expected);
  EXPECT_FALSE(wizard->HostInfoWasChanged());

  // a fourth database granted meanwhile shows only after a change
  ScratchDatabase fourth(Server);
  // ExecOnSandbox gives back an error text, and an empty one means the statement went through. The
  // names are filled in as database and then user.
  ASSERT_EQ(S(tessaly::test::ExecOnSandbox(Server, QStringLiteral("GRANT ALL ON `%1`.* TO '%2'@'%'")
                                                       .arg(fourth.Name(), Account->User()))),
            "");
  wizard->GoBack();
  // Nothing was edited between going back and forward, so the kept list is shown and the new grant
  // does not appear.
  wizard->NextPage();
  EXPECT_FALSE(Available(wizard).contains(fourth.Name()));
  wizard->GoBack();
  // One entry for each control whose change must make the list stale. The SSH login and the HTTP
  // address count even though tunneling is switched off at the start of their rounds.
  const std::function<void()> touches[] = {
      [&] { QTest::keyClicks(wizard->frmConnect()->cbHost()->lineEdit(), QStringLiteral(" ")); },
      [&] { wizard->frmConnect()->edPort()->setValue(Server.Port + 1); },
      [&] { QTest::keyClicks(wizard->frmConnect()->edLogin(), QStringLiteral("x")); },
      [&] { QTest::keyClicks(wizard->frmConnect()->edPassword(), QStringLiteral("x")); },
      [&] { QTest::keyClicks(wizard->frmConnect()->edNamedPipe(), QStringLiteral("x")); },
      [&] { wizard->cbUseTunneling()->click(); },
      [&] { wizard->rbHTTPTunneling()->setChecked(true); },
      [&] { QTest::keyClicks(wizard->frmConnectSSH()->edSSHLogin(), QStringLiteral("x")); },
      [&] { wizard->frmConnectHTTP()->cbURL()->setEditText(QStringLiteral("https://x/p.php")); },
  };
  for (const auto &touch : touches) {
    // Each round starts from a connection that works: the fields the last round may have spoiled
    // are written again, tunneling is switched off, and a fresh listing clears the flag. Without
    // that the flag could still be set from the round before.
    Connect(wizard, Server, Account->User(), Account->Password());
    wizard->cbUseTunneling()->setChecked(false);
    ASSERT_TRUE(wizard->LoadDatabaseList());
    ASSERT_FALSE(wizard->HostInfoWasChanged());
    touch();
    // Prints the index of the failing entry, for example 3 for the password. This works because
    // the loop variable is a reference into the array.
    EXPECT_TRUE(wizard->HostInfoWasChanged()) << int(&touch - touches);
  }
  // The last change left the flag set, so this step forward lists again and now finds the fourth
  // database.
  Connect(wizard, Server, Account->User(), Account->Password());
  wizard->cbUseTunneling()->setChecked(false);
  wizard->NextPage();
  EXPECT_TRUE(Available(wizard).contains(fourth.Name()));
  // Takes back the grant made by hand above, while the fourth database still exists.
  ASSERT_EQ(
      S(tessaly::test::ExecOnSandbox(Server, QStringLiteral("REVOKE ALL ON `%1`.* FROM '%2'@'%'")
                                                 .arg(fourth.Name(), Account->User()))),
      "");
}

// Options belong to the database and not to the row number. With the first of three rows removed,
// what was set in rows 1 and 2 has to turn up in rows 0 and 1.
TEST_F(RegDBWizardAccount, RemovingADatabaseRemovesItsRowAndKeepsTheOthersOptions) {
  TfmMyRegDBWizard *wizard = OnFinishPage();
  ASSERT_EQ(Rows(wizard), Names());
  SelectRows(wizard, {1});
  // A click toggles, so this relies on the box starting out unchecked for the row.
  wizard->chAutoConnectM()->click();
  SelectRows(wizard, {2});
  wizard->frmMSSL()->chUseSSL()->click();
  wizard->edAliasM()->setText(QStringLiteral("third"));
  wizard->GoBack();
  // Moving a database back to the left does not touch the rows yet; they are brought into line on
  // the next step to the finish page.
  ASSERT_TRUE(wizard->dlDatabases()->MoveToLeft(Names().at(0)));
  wizard->NextPage();
  EXPECT_EQ(Rows(wizard), Names().mid(1));
  EXPECT_TRUE(wizard->GetDatabase(0)->AutoConnect());
  // SSL was set in the row after this one and must not have spilled over when the rows moved up.
  EXPECT_FALSE(qobject_cast<TMyDatabase *>(wizard->GetDatabase(0))->SSL());
  EXPECT_TRUE(qobject_cast<TMyDatabase *>(wizard->GetDatabase(1))->SSL());
  EXPECT_EQ(S(wizard->tlDatabases()->Items(1)->Texts(1)), "third");
  // the top row is focused and shown
  EXPECT_EQ(wizard->tlDatabases()->FocusedNode(), wizard->tlDatabases()->Items(0));
  // The controls show the focused row, which is now the former row 1, the one set to connect by
  // itself.
  EXPECT_TRUE(wizard->chAutoConnectM()->isChecked());
}

// Rows 0 and 2 are selected with row 1 left out between them, so a change that went to a whole
// range would show up in row 1.
TEST_F(RegDBWizardAccount, TwoSelectedRowsShareChangesButNoAliasOrLogFile) {
  TfmMyRegDBWizard *wizard = OnFinishPage();
  SelectRows(wizard, {0});
  wizard->MetaLogM().Enable->click();
  wizard->MetaLogM().File->SetText(QStringLiteral("/tmp/one.sql"));
  EXPECT_TRUE(wizard->MetaLogM().File->isEnabled());
  SelectRows(wizard, {0, 2});
  // An alias and a log file name belong to one registration, so with two rows selected their
  // fields are emptied and disabled. The File field is disabled although row 0 has its log
  // switched on.
  EXPECT_FALSE(wizard->edAliasM()->isEnabled());
  EXPECT_TRUE(wizard->edAliasM()->text().isEmpty());
  EXPECT_FALSE(wizard->laAliasM()->isEnabled());
  EXPECT_FALSE(wizard->MetaLogM().File->isEnabled());
  EXPECT_TRUE(wizard->MetaLogM().File->Text().isEmpty());
  EXPECT_FALSE(wizard->SQLLogM().File->isEnabled());
  // One click reaches both selected rows and leaves the one between them alone.
  wizard->chAutoConnectM()->click();
  EXPECT_TRUE(wizard->GetDatabase(0)->AutoConnect());
  EXPECT_FALSE(wizard->GetDatabase(1)->AutoConnect());
  EXPECT_TRUE(wizard->GetDatabase(2)->AutoConnect());
  // the log file of the first row was not emptied by showing two rows
  EXPECT_EQ(S(wizard->GetDatabase(0)->MetaLogFile()), "/tmp/one.sql");
  // Back to a single row: the alias field is enabled again and filled with that row's own alias.
  SelectRows(wizard, {1});
  EXPECT_TRUE(wizard->edAliasM()->isEnabled());
  EXPECT_EQ(S(wizard->edAliasM()->text()), S(wizard->tlDatabases()->Items(1)->Texts(1)));
}

// One row without an alias is enough to hold back Finish for all of them. A single blank counts as
// none, and the action follows each edit without another call of UpdateButtons.
TEST_F(RegDBWizardAccount, FinishWaitsUntilEveryRowHasAnAlias) {
  TfmMyRegDBWizard *wizard = OnFinishPage();
  wizard->UpdateButtons();
  EXPECT_TRUE(wizard->aReady()->isEnabled());
  SelectRows(wizard, {1});
  wizard->edAliasM()->setText(QStringLiteral(" "));
  EXPECT_FALSE(wizard->aReady()->isEnabled());
  wizard->edAliasM()->setText(QStringLiteral("second"));
  EXPECT_TRUE(wizard->aReady()->isEnabled());
}

// Runs the wizard as the application does, through Execute, and then reads the databases it made.
// The wizard comes from CreateForm, so the test frees it at the end, after the last look at its
// databases.
TEST_F(RegDBWizardAccount, EveryRowKeepsItsOwnSslAndRefreshSettingsAtFinish) {
  TfmMyRegDBWizard *wizard = CreateForm<TfmMyRegDBWizard>();
  bool finished = false;
  // The first function works the controls while the second holds the wizard open in Execute. The
  // result is true when the wizard was finished and not cancelled.
  const bool ok = RunModal(
      wizard,
      [&] {
        Connect(wizard, Server, Account->User(), Account->Password());
        wizard->NextPage();
        Choose(wizard);
        wizard->NextPage();
        SelectRows(wizard, {0});
        wizard->frmMSSL()->chUseSSL()->click();
        wizard->frmMSSL()->feCaCert()->SetText(QStringLiteral("/etc/ssl/ca.pem"));
        SelectRows(wizard, {2});
        // Refresh on connect is on to begin with, so this click switches it off for row 2. Below,
        // row 0 still has it on and row 2 does not.
        wizard->chRefreshOnConnectM()->click();
        wizard->chLoginPromptM()->click();
        // Taken down before the click, since the state of the action has to be known while the
        // wizard is still open.
        finished = wizard->aReady()->isEnabled();
        wizard->buNext()->click(); // Finish on the last page
      },
      [&] { return wizard->Execute(nullptr, false); });
  ASSERT_TRUE(ok);
  EXPECT_TRUE(finished);
  ASSERT_EQ(wizard->DatabasesCount(), 3);
  // GetDatabase gives the general type; the SSL and login properties are read through the MySQL
  // one.
  auto db = [&](int i) { return qobject_cast<TMyDatabase *>(wizard->GetDatabase(i)); };
  EXPECT_TRUE(db(0)->SSL());
  EXPECT_EQ(S(RegValue(db(0), "SSLCA").toString()), "/etc/ssl/ca.pem");
  EXPECT_FALSE(db(1)->SSL());
  EXPECT_TRUE(db(0)->RefreshOnConnect());
  EXPECT_FALSE(db(2)->RefreshOnConnect());
  // What was typed once on the first page has to be in each of the three registrations.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(S(db(i)->Name()), S(Names().at(i)));
    EXPECT_EQ(S(db(i)->Login()), S(Account->User()));
    EXPECT_EQ(S(db(i)->Host()), S(Server.Host));
  }
  // a registration that asks for its login keeps no password
  EXPECT_TRUE(db(2)->LoginPrompt());
  EXPECT_TRUE(db(2)->Password().isEmpty());
  EXPECT_EQ(S(db(1)->Password()), S(Account->Password()));
  EXPECT_FALSE(wizard->CreateDatabaseTab());
  wizard->Free();
}

// The bytes of the registry store, its write-ahead log included.
QByteArray RegistryStoreBytes() {
  QByteArray bytes;
  const QString store = TRegistry().StoreFileName();
  // SQLite may keep recent writes in the "-wal" file until a checkpoint moves them into the store,
  // so looking at the store alone could miss them. A file that cannot be opened, such as a log
  // that does not exist, adds nothing.
  for (const QString &name : {store, store + QStringLiteral("-wal")}) {
    QFile f(name);
    if (f.open(QIODevice::ReadOnly))
      bytes += f.readAll();
  }
  return bytes;
}

TEST_F(RegDBWizardAccount, ListsThroughSshAndTheSavedRegistrationsHoldNoPasswordInTheClear) {
  TESSALY_REQUIRE_SSHD(ssh);
  TrustSandboxSsh(ssh);
  // No answers are queued, as no box is expected. The texts are checked at the end and also
  // printed when an earlier step fails.
  TMessageAnswers answers;
  TfmMyRegDBWizard *wizard = CreateForm<TfmMyRegDBWizard>();
  const bool ok = RunModal(
      wizard,
      [&] {
        Connect(wizard, Server, Account->User(), Account->Password());
        wizard->cbUseTunneling()->click();
        wizard->rbSSHTunneling()->click();
        // With tunneling checked the tunnel page comes between the first page and the databases.
        // The listing waits until that page is left, when the SSH server is known.
        wizard->NextPage();
        // A failed ASSERT inside this function leaves the function and not the test, which is why
        // the result of RunModal is asserted again outside.
        ASSERT_EQ(Page(wizard), wizard->tsTunneling());
        TConnectSSHFrame *frame = wizard->frmConnectSSH();
        frame->cbSSHHost()->setEditText(ssh.Host);
        frame->edSSHPort()->setValue(ssh.Port);
        frame->edSSHLogin()->setText(ssh.User);
        frame->edSSHPassword()->setText(ssh.Password);
        wizard->NextPage();
        ASSERT_EQ(Page(wizard), wizard->tsDatabases()) << S(answers.Texts.join("|"));
        Choose(wizard);
        wizard->NextPage();
        wizard->buNext()->click(); // Finish
      },
      [&] { return wizard->Execute(nullptr, false); });
  ASSERT_TRUE(ok) << S(answers.Texts.join("|"));
  ASSERT_EQ(wizard->DatabasesCount(), 3);
  for (int i = 0; i < wizard->DatabasesCount(); ++i) {
    // The wizard's databases are its own and not yet in the repository. They are copied into new
    // registrations here, before the wizard is freed, so that Save has something to write.
    auto *db = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    db->AssignProperties(wizard->GetDatabase(i));
    EXPECT_TRUE(db->SSHEnabled());
    // In memory the objects give the passwords back as typed, so a password missing from the
    // stored bytes below is the work of saving and not of a lost value.
    EXPECT_EQ(S(db->SSHPassword()), S(ssh.Password));
    EXPECT_EQ(S(db->Password()), S(Account->Password()));
  }
  wizard->Free();
  ASSERT_TRUE(Repository->Save()) << S(Repository->LastError());

  const QByteArray stored = RegistryStoreBytes();
  // Checked first because the two tests after it look for something absent: with nothing saved
  // they would pass as well. The search is for the UTF-8 bytes of the texts.
  EXPECT_TRUE(stored.contains(Names().at(2).toUtf8())); // the registrations are there
  EXPECT_FALSE(stored.contains(Account->Password().toUtf8()));
  EXPECT_FALSE(stored.contains(ssh.Password.toUtf8()));
  EXPECT_TRUE(answers.Texts.isEmpty()) << S(answers.Texts.join("|"));
}

// Finish in single mode tries the login through the tunnel. With a key
// protected by a pass phrase the pass phrase is asked on the window's thread,
// before the attempt: it was asked from the attempt's own thread, where its
// box was made and run, and the program went down once it was answered.
TEST_F(RegDBWizardAccount, FinishAsksTheKeysPassPhraseOnTheWindowsThread) {
  TESSALY_REQUIRE_SSHD(ssh);
  TrustSandboxSsh(ssh);
  QTemporaryDir keyDir;
  const QString keyFile = keyDir.filePath(QStringLiteral("id_wizard"));
  const QString phrase = QStringLiteral("wizard phrase");
  // Makes a key pair without asking anything: -N gives the pass phrase and -f the file, with the
  // public half written beside it as ".pub". execute returns the exit code, so 0 means the key was
  // made.
  ASSERT_EQ(QProcess::execute(QStringLiteral("ssh-keygen"),
                              {"-q", "-t", "ed25519", "-N", phrase, "-f", keyFile}),
            0);
  QString why;
  // The server has to accept the public half, since the test gives no SSH password and the key
  // alone must open the tunnel.
  ASSERT_TRUE(tessaly::test::AuthorizeSandboxSshKey(ssh, keyFile + ".pub", why)) << S(why);
  // The prompts are shared by the whole program. The guard puts the old ones back also when an
  // ASSERT leaves the test early.
  const TServerKindPrompts saved = ServerKindPrompts();
  auto restore = qScopeGuard([saved] { ServerKindPrompts() = saved; });
  QList<bool> onWindowsThread;
  // Stands in for the box that asks for the pass phrase: it notes whether it runs on the
  // application's main thread, then hands over the phrase and reports that it was accepted.
  ServerKindPrompts().MaskedInput = [&](const QString &, QString &text) {
    onWindowsThread << (QThread::currentThread() == QCoreApplication::instance()->thread());
    text = phrase;
    return true;
  };
  TMessageAnswers answers;
  TfmMyRegDBWizard *wizard = NewWizard(true);
  Connect(wizard, Server, Account->User(), Account->Password());
  wizard->cbUseTunneling()->click();
  wizard->rbSSHTunneling()->click();
  wizard->NextPage();
  ASSERT_EQ(Page(wizard), wizard->tsTunneling());
  TConnectSSHFrame *frame = wizard->frmConnectSSH();
  frame->cbSSHHost()->setEditText(ssh.Host);
  frame->edSSHPort()->setValue(ssh.Port);
  frame->edSSHLogin()->setText(ssh.User);
  frame->SetSSHUseKeyFile(true);
  frame->SetSSHKeyFile(keyFile);
  wizard->NextPage();
  wizard->cbDBName()->setEditText(Names().at(0));
  wizard->UpdateButtons();
  wizard->aReady()->trigger();
  // One entry that is true means asked once and on the right thread. A second question would give
  // two entries, and a question from the thread of the attempt would give false.
  EXPECT_EQ(onWindowsThread, QList<bool>{true});
  EXPECT_TRUE(answers.Texts.isEmpty()) << S(answers.Texts.join("|"));
  EXPECT_EQ(wizard->result(), mrOk); // the login through the tunnel worked
}

TEST_F(RegDBWizard, AUserWithoutDatabasesIsToldAndStaysOnThePage) {
  TESSALY_REQUIRE_MYSQL(server);
  // An account with an empty list of databases: the login works, but there is nothing it may
  // register.
  TSandboxAccount nobody(server, {});
  TMessageAnswers answers;
  TfmMyRegDBWizard *wizard = NewWizard(false);
  Connect(wizard, server, nobody.User(), nobody.Password());
  wizard->NextPage();
  EXPECT_EQ(Page(wizard), wizard->tsBegin());
  // Comparing the whole list checks the wording and also that there was a single box.
  EXPECT_EQ(answers.Texts,
            QStringList{QStringLiteral("Your MySQL user doesn't have permissions to connect to any "
                                       "database on the server!")});
  // The listing does not count as done, so the next step forward asks the server again.
  EXPECT_TRUE(wizard->HostInfoWasChanged());
}

TEST_F(RegDBWizard, AFailedListingIsShownAndTheWizardStays) {
  TESSALY_REQUIRE_MYSQL(server);
  TMessageAnswers answers;
  TfmMyRegDBWizard *wizard = NewWizard(false);
  // The user is real and the password is not, so the server is reached and the refusal comes from
  // the login.
  Connect(wizard, server, server.User, QStringLiteral("not-the-password"));
  wizard->NextPage();
  EXPECT_EQ(Page(wizard), wizard->tsBegin());
  ASSERT_EQ(answers.Texts.size(), 1);
  // The box has two parts, both checked: the wizard's own opening words and then the reason the
  // server gave.
  EXPECT_TRUE(
      answers.Last().startsWith(QLatin1String("Can't obtain database list from the server.")))
      << S(answers.Last());
  EXPECT_TRUE(answers.Last().contains(QLatin1String("Access denied"))) << S(answers.Last());
  // The typed password stays in its field, so the user can correct it.
  EXPECT_EQ(S(wizard->frmConnect()->Password()), "not-the-password");
}

TEST_F(RegDBWizard, AnSshKeyFileThatCannotBeReadIsShownAndTheWizardStays) {
  TESSALY_REQUIRE_MYSQL(server);
  QTemporaryDir dir;
  QFile key(dir.filePath(QStringLiteral("not-a-key")));
  ASSERT_TRUE(key.open(QIODevice::WriteOnly));
  key.write("not a key\n");
  // Closing writes the buffered text out, so the file has its contents before the SSH code reads
  // it.
  key.close();
  TMessageAnswers answers;
  TfmMyRegDBWizard *wizard = NewWizard(false);
  Connect(wizard, server, server.User, server.Password);
  wizard->cbUseTunneling()->click();
  wizard->rbSSHTunneling()->click();
  wizard->NextPage();
  ASSERT_EQ(Page(wizard), wizard->tsTunneling());
  TConnectSSHFrame *frame = wizard->frmConnectSSH();
  frame->cbSSHHost()->setEditText(QStringLiteral("127.0.0.1"));
  frame->edSSHLogin()->setText(QStringLiteral("someone"));
  frame->SetSSHUseKeyFile(true);
  frame->SetSSHKeyFile(key.fileName());
  // An error in reading the key has to end up as a message box. If it left NextPage as an
  // exception it would reach whoever pressed the button.
  EXPECT_NO_THROW(wizard->NextPage());
  // The listing is started on leaving the tunnel page, so that is the page a failure stays on.
  EXPECT_EQ(Page(wizard), wizard->tsTunneling());
  ASSERT_EQ(answers.Texts.size(), 1);
  EXPECT_TRUE(
      answers.Last().startsWith(QLatin1String("Can't obtain database list from the server.")))
      << S(answers.Last());
  EXPECT_TRUE(answers.Last().contains(QLatin1String("private key"))) << S(answers.Last());
}

// Each round registers what it made, so the next wizard meets one more taken alias: none at first
// gives the plain text, then the plain one gives "(1)", then both give "(2)".
TEST_F(RegDBWizard, TheSameDatabaseTwiceGetsOneThenTwo) {
  const QString expected[] = {QStringLiteral("shop on db.example"),
                              QStringLiteral("shop on db.example(1)"),
                              QStringLiteral("shop on db.example(2)")};
  for (const QString &alias : expected) {
    TfmMyRegDBWizard *wizard = NewWizard(true);
    wizard->frmConnect()->cbHost()->setEditText(QStringLiteral("db.example"));
    // The host need not exist: single mode reaches the finish page without contacting the server.
    wizard->NextPage();
    wizard->cbDBName()->setEditText(QStringLiteral("shop"));
    EXPECT_EQ(S(wizard->edAlias()->text()), S(alias));
    TManagerDatabase *db = Repository->RegisterDatabase();
    // Saving writes the alias into the new registration. Without it the next round would find
    // nothing taken and propose the plain alias again.
    wizard->SaveToDatabase(db, false);
    EXPECT_EQ(S(db->Alias()), S(alias));
  }
}

// A template given to Execute has to set the tunnel controls before the user sees the first page.
// The result of RunModal is not used, as the wizard is cancelled.
TEST_F(RegDBWizard, ATemplateThroughSshFillsTheTunnelPage) {
  TMyDatabase templ;
  templ.SetHost(QStringLiteral("inner"));
  templ.SetSSHEnabled(true);
  templ.SetSSHHost(QStringLiteral("gateway"));
  templ.SetSSHPort(2222);
  auto *wizard = CreateForm<TfmMyRegDBWizard>();
  RunModal(
      wizard,
      [&] {
        EXPECT_TRUE(wizard->cbUseTunneling()->isChecked());
        EXPECT_TRUE(wizard->rbSSHTunneling()->isChecked());
        EXPECT_TRUE(wizard->gbTunneling()->isEnabled());
        EXPECT_EQ(S(wizard->frmConnect()->Host()), "inner");
        wizard->NextPage();
        EXPECT_EQ(Page(wizard), wizard->tsTunneling());
        // isVisibleTo asks whether the panel would show within its page, so it tells which of the
        // two tunnel panels was chosen without depending on the window itself.
        EXPECT_TRUE(wizard->paSSH()->isVisibleTo(wizard->tsTunneling()));
        EXPECT_FALSE(wizard->paHTTP()->isVisibleTo(wizard->tsTunneling()));
        EXPECT_EQ(S(wizard->frmConnectSSH()->SSHHost()), "gateway");
        EXPECT_EQ(S(wizard->frmConnectSSH()->SSHPort()), "2222");
        EXPECT_EQ(wizard->tsTunneling()->HelpContext(), 4010);
        // Ends the modal loop; Execute does not return while the wizard is open.
        wizard->buCancel()->click();
      },
      [&] { return wizard->Execute(&templ, true); });
  wizard->Free();
}

TEST_F(RegDBWizard, MultipleModeListsThroughTheHttpTunnelOnTheTunnelPage) {
  TESSALY_REQUIRE_MYSQL(server);
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  ScratchDatabase scratch(server);
  TfmMyRegDBWizard *wizard = NewWizard(false);
  Connect(wizard, server, server.User, server.Password);
  wizard->cbUseTunneling()->click();
  wizard->rbHTTPTunneling()->click();
  wizard->NextPage();
  ASSERT_EQ(Page(wizard), wizard->tsTunneling());
  EXPECT_TRUE(Available(wizard).isEmpty()); // not listed yet
  // The address is given after the tunnel page opened, so the listing in the next step must use
  // what stands in the field at that moment.
  wizard->frmConnectHTTP()->cbURL()->setEditText(url);
  wizard->NextPage();
  ASSERT_EQ(Page(wizard), wizard->tsDatabases());
  // The login is the sandbox's own user, who may see other databases too, so the test looks for
  // its own one.
  EXPECT_TRUE(Available(wizard).contains(scratch.Name()));
  wizard->dlDatabases()->MoveToRight(scratch.Name());
  wizard->NextPage();
  TManagerDatabase *db = wizard->GetDatabase(0);
  ASSERT_NE(db, nullptr);
  TMyDatabase copy;
  // Copies into an object outside the repository, to see what a registration would receive: the
  // kind of connection and the tunnel's address.
  wizard->SaveToDatabase(&copy, true);
  EXPECT_EQ(copy.DBConnectionType(), dbctHTTP);
  EXPECT_EQ(S(copy.HttpProxy()), S(url));
}

} // namespace

#include "appcore/MyClassFactory.h"
#include "registration/RegistrationWindows.h"

namespace {

// The controls that Tab gives the focus to from the first one in turn,
// each named by the control of the list it belongs to ("?" for another).
QStringList TabWalk(QWidget *window, const QList<QWidget *> &controls, int presses) {
  QStringList walk;
  controls.first()->setFocus(Qt::TabFocusReason);
  for (int i = 0; i <= presses; ++i) {
    QWidget *focus = QApplication::focusWidget();
    QString name = QStringLiteral("?");
    // The focus may sit in a part of a control, such as the line edit of a combo box, so a control
    // also counts when it contains the focused widget.
    for (QWidget *c : controls)
      if (focus && (focus == c || c->isAncestorOf(focus)))
        name = c->objectName();
    walk << name;
    // No key after the last name is taken down, as nothing would read where it led.
    if (i < presses)
      QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
  }
  return walk;
}

// Tab walks the first page from top to bottom and then the buttons, and
// reaches the client charset right after the font charset above it.
TEST_F(RegDBWizard, TabFollowsThePagesFromTopToBottom) {
  TfmMyRegDBWizard *w = NewWizard(true);
  w->show();
  w->activateWindow();
  // Without an active window QApplication::focusWidget() is null and the walk would consist of "?"
  // alone.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  // Makes the tunnel choice part of the walk. Of its radio buttons the checked one, SSH, is the
  // single stop expected.
  w->cbUseTunneling()->setChecked(true);
  TConnectFrame *f = w->frmConnect();
  const QList<QWidget *> begin = {f->cbHost(),          f->edPort(),          f->edLogin(),
                                  f->edPassword(),      f->edNamedPipe(),     w->cbRegisterSingle(),
                                  w->cbUseTunneling(),  w->rbSSHTunneling(),  w->buNext(),
                                  w->buCancel(),        w->buHelp()};
  QStringList names;
  for (QWidget *c : begin)
    names << c->objectName();
  // As many presses as controls leads once around: 11 controls give 12 names, the last being
  // cbHost again.
  EXPECT_EQ(TabWalk(w, begin, int(begin.size())).join(' ').toStdString(),
            (names.join(' ') + QStringLiteral(" cbHost")).toStdString());

  // The page is opened directly, without a walk through the wizard, so no connection is needed.
  w->pcWizard()->SetActivePage(w->tsFinish());
  QApplication::processEvents();
  // The finish page has one pair of charset boxes for each mode, and the pair not on show is
  // passed over. The partner's name keeps the ending: cbCharsetM goes with cbClientCharsetM.
  for (QComboBox *box : {w->cbCharset(), w->cbCharsetM()}) {
    if (!box->isVisible())
      continue;
    QList<QWidget *> pair = {box, w->findChild<QComboBox *>(box->objectName().endsWith('M')
                                                                ? QStringLiteral("cbClientCharsetM")
                                                                : QStringLiteral("cbClientCharset"))};
    ASSERT_NE(pair[1], nullptr);
    EXPECT_EQ(TabWalk(w, pair, 1).join(' ').toStdString(),
              (box->objectName() + ' ' + pair[1]->objectName()).toStdString());
  }
}

TEST_F(RegDBWizard, TheClassFactoryMakesTheRegistrationWindowsOnceTheyAreRegistered) {
  TMyClassFactory factory;
  // The factory is a local that the program now points to, so the pointer is cleared at the end of
  // the test, before the factory goes.
  SetClassFactory(&factory);
  // Nothing is registered yet, and asking for the wizard has to throw instead of giving back null.
  EXPECT_THROW(CreateRegDBWizard(), EClassFactoryError);
  RegisterRegistrationWindows();
  TfmBaseRegDBWizard *wizard = CreateRegDBWizard();
  EXPECT_NE(qobject_cast<TfmMyRegDBWizard *>(wizard), nullptr);
  wizard->AfterConstruction();
  wizard->Free();
  // A class has one staticMetaObject, so equal addresses mean exactly this class and not one
  // derived from it.
  EXPECT_EQ(factory.HostLoginForm.ProductClass(), &TfmMyHostLogin::staticMetaObject);
  EXPECT_EQ(factory.RegDBOptionsForm.ProductClass(), &TfmMyRegDBOptions::staticMetaObject);
  UnregisterRegistrationWindows();
  EXPECT_FALSE(factory.RegDBWizard.Registered());
  SetClassFactory(nullptr);
}

} // namespace

namespace {

// The focus once the window shows, then where it stands after each Tab from
// the first name of the walk.
QStringList FocusWalk(QWidget *window, const QStringList &names) {
  QWidget *focus = window->focusWidget();
  QStringList walk{focus ? focus->objectName() : QStringLiteral("<none>")};
  window->findChild<QWidget *>(names.first())->setFocus();
  for (int i = 0; i < names.size(); ++i) {
    QWidget *w = window->focusWidget();
    walk << (w ? w->objectName() : QStringLiteral("<none>"));
    if (w)
      QTest::keyClick(w, Qt::Key_Tab);
  }
  return walk;
}

} // namespace

TEST_F(RegDBWizard, TheWizardAndTheRegistrationInfoOpenInTheHostAndTabWalksTheirPageDown) {
  // cbHost stands at both ends to show that Tab comes around. Tunneling is off here, so no radio
  // button is among the stops.
  const QStringList wizardWalk{"cbHost",      "edPort",           "edLogin",        "edPassword",
                               "edNamedPipe", "cbRegisterSingle", "cbUseTunneling", "buNext",
                               "buCancel",    "buHelp",           "cbHost"};
  TfmMyRegDBWizard *wizard = NewWizard(false);
  QStringList walk;
  RunModal(
      wizard, [&] { walk = FocusWalk(wizard, wizardWalk); },
      [&] { return wizard->Execute(nullptr, false); });
  // The extra cbHost in front is the focus the wizard opens with, before the walk sets it.
  EXPECT_EQ(S(walk.join(' ')), S((QStringList{"cbHost"} + wizardWalk).join(' ')));

  const QStringList infoWalk{"cbHost",          "edPort",        "edLogin",      "edPassword",
                             "edNamedPipe",     "cbDBName",      "edAlias",      "cbCharset",
                             "cbClientCharset", "buTestConnect", "buLoadInfo",   "buOK",
                             "buCancel",        "buHelp",        "tlCategories", "cbHost"};
  TMyDatabase *db = Register(QStringLiteral("shop on db.example"), QStringLiteral("shop"));
  db->SetHost(QStringLiteral("db.example"));
  // Emptied so that the wizard's walk cannot be taken for the dialog's if the timer's function
  // stops early.
  walk.clear();
  // The call below blocks while the dialog is open, so the walk is queued beforehand and runs in
  // the dialog's own event loop. Its last step closes the dialog, which lets the call return.
  QTimer::singleShot(0, [&] {
    auto *dialog = qobject_cast<TfmMyRegDBOptions *>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    walk = FocusWalk(dialog, infoWalk);
    dialog->done(mrCancel);
  });
  bool needReopen = false, needRefresh = false;
  ExecuteDBRegistrationOptions(db, true, needReopen, -1, needRefresh);
  // the category list on the left keeps the focus the dialog opens with
  ASSERT_FALSE(walk.isEmpty());
  walk.removeFirst();
  EXPECT_EQ(S(walk.join(' ')), S(infoWalk.join(' ')));
}
