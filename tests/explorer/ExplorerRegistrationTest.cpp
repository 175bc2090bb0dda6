// Registering, changing and unregistering databases and hosts from the
// explorer: the alias question, registrations that move, per-alias keys,
// holds of other instances and windows that refuse to let a database go.

#include "ExplorerTestSupport.h"

#include "appcore/BaseServer.h"
#include "appcore/CoreFunx.h"
#include "appcore/DBManagerRows.h"
#include "metadata/CrossProcessLock.h"
#include "platform/registry/Registry.h"
#include "shell/BaseChildF.h"
#include "shell/OkCancelFr.h"
#include "shell/WindowMessages.h"
#include "explorer/AliasQuestF.h"
#include "explorer/FavoriteEditorF.h"
#include "frames/EditFm.h"
#include "platform/ui/Splitter.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowShots.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

// Names the hold to take. TOtherInstance sets it for the child process only; in a normal test run
// it is unset or empty and THoldHelperMode does nothing.
const char *const HoldVariable = "TESSALY_EXPLORER_HOLD_HELPER";

// The test program started again as another instance holding a
// registration: it takes the hold named in the variable, says "ready" and
// keeps it until its standard input closes.
struct THoldHelperMode {
  // Runs while the statics of this program are initialised, before main, so a process started with
  // the variable set never gets as far as running tests.
  THoldHelperMode() {
    const QByteArray name = qgetenv(HoldVariable);
    if (name.isEmpty())
      return;
    {
      TCrossProcessHold hold(QString::fromUtf8(name));
      hold.Acquire();
      // The line end matters: WaitReady waits for a complete line. The flush is needed because
      // output to a pipe is buffered and would otherwise stay in this process while the parent
      // waits.
      std::printf("ready\n");
      std::fflush(stdout);
      // Blocks until end of file and throws away whatever arrives. The end comes when the parent
      // closes its write channel, and also when the parent process ends, so a helper does not
      // outlive a crashed test run.
      for (int c = std::getchar(); c != EOF; c = std::getchar()) {
      }
      hold.Release();
    }
    // Leaves without running static destructors or exit handlers, as the statics may be only
    // partly built at this point. The hold lives in the inner block because _Exit would not
    // destroy it.
    std::_Exit(0);
  }
} holdHelperMode;

// Owns the helper process for as long as the hold is wanted. The constructor only starts it, so a
// test has to see WaitReady return true before it relies on the hold being taken; the destructor
// ends the hold.
class TOtherInstance {
public:
  explicit TOtherInstance(const QString &holdName) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(HoldVariable), holdName);
    FProcess.setProcessEnvironment(env);
    // Starts this same executable without arguments; the environment variable alone turns it into
    // the helper.
    FProcess.start(QCoreApplication::applicationFilePath(), {});
  }
  ~TOtherInstance() {
    // Gives the helper its end of file, upon which it releases the hold and exits by itself.
    // Killing is the fallback after five seconds.
    FProcess.closeWriteChannel();
    if (!FProcess.waitForFinished(5000))
      FProcess.kill();
    // After a kill this waits for the process to be gone, so that FProcess is not destroyed while
    // it still runs. If it has already finished, the call returns at once.
    FProcess.waitForFinished(5000);
  }
  // Loops because a read may deliver only part of a line. Each wait lasts up to ten seconds; a
  // timeout, or a helper that ends without writing its line, gives false. Trimming removes the
  // line end before the comparison.
  bool WaitReady() {
    while (!FProcess.canReadLine())
      if (!FProcess.waitForReadyRead(10000))
        return false;
    return FProcess.readLine().trimmed() == "ready";
  }

private:
  QProcess FProcess;
};

// Answers the alias question by its buttons, in order, and every other
// dialog through the message script.
struct TAliasAnswers {
  struct TAnswer {
    // The object name of the button, as findChild looks it up, not its caption.
    QString Button;
    // A null string leaves PendingAlias untouched, which is what the answers other than rename
    // use.
    QString NewAlias; // typed into the rename input
  };
  std::deque<TAnswer> Answers;
  QStringList Asked; // the aliases asked about
  TDialogScript *Messages = nullptr;

  // Replaces the dialog hook by one that tells three kinds of dialog apart by their class. The
  // hook keeps the addresses of this object and of the script, so both must live for as long as
  // dialogs may still run through it.
  void Install(TDialogScript &messages) {
    Messages = &messages;
    SetDialogRunHook([this](QDialog *dialog) {
      if (auto *question = qobject_cast<TfmAliasAction *>(dialog)) {
        Asked << question->Alias();
        // A question beyond the scripted ones fails the test here, which is how the tests prove
        // that no further question was asked. The assertion returns from the hook, so that dialog
        // gets no answer.
        ASSERT_FALSE(Answers.empty()) << "unexpected alias question";
        const TAnswer answer = Answers.front();
        Answers.pop_front();
        QPushButton *button = question->findChild<QPushButton *>(answer.Button);
        if (!answer.NewAlias.isNull())
          PendingAlias = answer.NewAlias;
        // Queued, so the click arrives after the hook has returned and events are processed again,
        // not while the dialog is still being started.
        QMetaObject::invokeMethod(button, &QPushButton::click, Qt::QueuedConnection);
        return;
      }
      if (auto *input = qobject_cast<TInputQueryForm *>(dialog)) {
        Messages->Shown << input->windowTitle();
        // Takes the alias left by the rename answer and clears it, so that one answer serves one
        // input. An input that comes without a pending alias finds an empty text and is cancelled.
        const QString text = PendingAlias;
        PendingAlias.clear();
        if (auto *edit = qobject_cast<QLineEdit *>(input->Edit()))
          edit->setText(text);
        const int result = text.isEmpty() ? mrCancel : mrOk;
        QMetaObject::invokeMethod(
            dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
        return;
      }
      // Messages: the script's own hook.
      auto *form = qobject_cast<TMessageForm *>(dialog);
      Messages->Shown << (form ? form->Model().Message : dialog->windowTitle());
      // Yes is the answer once the script has run out, so a test that cares about a question has
      // to check Shown as well.
      int result = mrYes;
      if (!Messages->Answers.empty()) {
        result = Messages->Answers.front().Result;
        Messages->Answers.pop_front();
      }
      QMetaObject::invokeMethod(
          dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    });
  }
  // Carries the new alias from the answered question to the input form, which reaches the hook as
  // a dialog of its own.
  QString PendingAlias;
};

// A window of a database as the window manager lists it.
class TDatabaseWindow : public TfmBaseChild {
public:
  explicit TDatabaseWindow(bool closeWhenDisconnected)
      : FCloseWhenDisconnected(closeWhenDisconnected) {}
  // Decides what happens to the window when its database is unregistered: with true it is closed,
  // with false it stays open and loses its database.
  bool CloseWhenDBDisconnect() const override { return FCloseWhenDisconnected; }

private:
  bool FCloseWhenDisconnected;
};

class ExplorerRegistrationTest : public ExplorerTest {
protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    ExplorerWindowLinks().SaveRegistrations = [this] { ++Saves; };
    // Reads OpenWindows at the time of the call, so a test can fill the list after SetUp.
    ExplorerWindowLinks().Windows = [this] { return OpenWindows; };
  }
  void TearDown() override {
    // The windows belong to the fixture. The list is emptied right after the deletion because the
    // Windows link would otherwise hand out dangling pointers during the base class's TearDown.
    qDeleteAll(OpenWindows);
    OpenWindows.clear();
    ExplorerTest::TearDown();
  }
  // A database as the registration wizard hands it over.
  TMyDatabase *WizardDatabase(const QString &alias, const QString &host) {
    // The fixture keeps ownership and returns a plain pointer. As the vector holds unique_ptr,
    // earlier pointers stay valid when it grows.
    auto db = std::make_unique<TMyDatabase>();
    db->SetAlias(alias);
    db->SetName(alias);
    db->SetHost(host);
    db->SetPort(QStringLiteral("3306"));
    FWizard.push_back(std::move(db));
    return FWizard.back().get();
  }
  // Lists the databases in the order in which they were made. The tests depend on it, since the
  // alias questions come in this order.
  QList<TManagerDatabase *> Wizard() const {
    QList<TManagerDatabase *> list;
    for (const auto &db : FWizard)
      list << db.get();
    return list;
  }
  QStringList Aliases() const {
    QStringList list;
    for (TManagerDatabase *db : TfmBaseDBExplorer::RegisteredDatabases())
      list << db->Alias() + QLatin1Char('@') + db->Host();
    return list;
  }

  // Counts the calls of the SaveRegistrations link; nothing is written by it.
  int Saves = 0;
  QList<QWidget *> OpenWindows;

private:
  std::vector<std::unique_ptr<TMyDatabase>> FWizard;
};

// All three aliases are taken, but just one answer is scripted. "a" is asked about, the Yes to the
// follow-up extends the replacement, and "b" and "c" must then pass without a question, as a
// second one would fail in the hook.
TEST_F(ExplorerRegistrationTest, ReplaceAllAtTheFirstTakenAliasReplacesTheOthersWithoutAsking) {
  for (const char *alias : {"a", "b", "c"})
    RegisterOffline(QLatin1String(alias), QStringLiteral("old.host"));
  Explorer()->FillObjectsTree();
  for (const char *alias : {"a", "b", "c"})
    WizardDatabase(QLatin1String(alias), QStringLiteral("new.host"));
  TAliasAnswers answers;
  answers.Answers = {{QStringLiteral("buReplace"), QString()}};
  answers.Install(Dialogs);
  Dialogs.Answers = {{mrYes}}; // replace all such databases
  EXPECT_TRUE(Explorer()->RegisterWizardDatabases(Wizard(), false));
  EXPECT_EQ(answers.Asked, QStringList{"a"});
  EXPECT_EQ(Dialogs.Shown, QStringList{"Do you wish to replace all such databases?"});
  EXPECT_EQ(Aliases(), QStringList({"a@new.host", "b@new.host", "c@new.host"}));
  EXPECT_GE(Saves, 1);
}

// "fresh" is free and goes in unasked. "a" is taken and renamed to "b", which is taken too, so the
// question returns for "b" and the rename to "c" succeeds. The wizard's own "b" then asks a third
// time and is aborted. The result is false, yet "fresh" and "c" stay registered and are saved
// once.
TEST_F(ExplorerRegistrationTest, RenamingToATakenAliasAsksAgainAndAbortKeepsWhatWasDone) {
  RegisterOffline(QStringLiteral("a"), QStringLiteral("old.host"));
  RegisterOffline(QStringLiteral("b"), QStringLiteral("old.host"));
  Explorer()->FillObjectsTree();
  WizardDatabase(QStringLiteral("fresh"), QStringLiteral("new.host"));
  WizardDatabase(QStringLiteral("a"), QStringLiteral("new.host"));
  WizardDatabase(QStringLiteral("b"), QStringLiteral("new.host"));
  TAliasAnswers answers;
  answers.Answers = {{QStringLiteral("buRename"), QStringLiteral("b")},
                     {QStringLiteral("buRename"), QStringLiteral("c")},
                     {QStringLiteral("buAbort"), QString()}};
  answers.Install(Dialogs);
  EXPECT_FALSE(Explorer()->RegisterWizardDatabases(Wizard(), false));
  EXPECT_EQ(answers.Asked, QStringList({"a", "b", "b"}));
  EXPECT_EQ(Aliases(), QStringList({"a@old.host", "b@old.host", "fresh@new.host", "c@new.host"}));
  EXPECT_EQ(Saves, 1);
}

TEST_F(ExplorerRegistrationTest, TheAliasQuestionsAnswers) {
  struct TCase {
    // Three things decide the result: the button, whether the question offers to treat all
    // databases alike, and the follow-up answer. Replace with ShowAll and Yes gives aaReplaceAll,
    // with No just aaReplace. Abort asks no follow-up even with ShowAll.
    const char *Button;
    bool ShowAll;
    int FollowUp; // the answer to "... all such databases?", 0 when none is asked
    TAliasAction Expected;
  } cases[] = {{"buReplace", false, 0, aaReplace},
               {"buReplace", true, mrNo, aaReplace},
               {"buReplace", true, mrYes, aaReplaceAll},
               {"buSkip", false, 0, aaSkip},
               {"buSkip", true, mrNo, aaSkip},
               {"buSkip", true, mrYes, aaSkipAll},
               {"buAbort", true, 0, aaAbort}};
  for (const TCase &c : cases) {
    // Fresh objects for each case, so that neither answers nor recorded messages carry over. The
    // hook is installed anew in each round because it points to them.
    TDialogScript script;
    TAliasAnswers answers;
    answers.Answers = {{QLatin1String(c.Button), QString()}};
    answers.Install(script);
    if (c.FollowUp)
      script.Answers = {{c.FollowUp}};
    QString alias = QStringLiteral("shop");
    EXPECT_EQ(AskAliasAction(alias, c.ShowAll), c.Expected) << c.Button << c.ShowAll;
    EXPECT_EQ(script.Shown.size(), c.FollowUp ? 1 : 0) << c.Button;
    // None of these buttons renames, so the alias passed by reference must come back unchanged.
    EXPECT_EQ(alias, QStringLiteral("shop"));
  }
}

TEST_F(ExplorerRegistrationTest, ACancelledRenameKeepsTheQuestionOpenAndTheCloseBoxAborts) {
  // Rename, cancel the input, rename again and enter the new alias.
  int round = 0;
  SetDialogRunHook([&round](QDialog *dialog) {
    if (auto *question = qobject_cast<TfmAliasAction *>(dialog)) {
      // The clicks are queued to run inside the question's own event loop. Each click on rename
      // opens the input, which comes through this same hook, and returns when that input is
      // closed.
      QMetaObject::invokeMethod(
          question,
          [question] {
            question->buRename()->click();
            // Still visible means the cancelled input did not close the question, so the second
            // click can be made on the same dialog.
            if (question->isVisible())
              question->buRename()->click();
          },
          Qt::QueuedConnection);
      return;
    }
    auto *input = qobject_cast<TInputQueryForm *>(dialog);
    ASSERT_NE(input, nullptr);
    // The first input (round 0) is cancelled and the second (round 1) confirmed with "shop2",
    // which leaves round at 2.
    const int result = round++ == 0 ? mrCancel : mrOk;
    if (result == mrOk)
      qobject_cast<QLineEdit *>(input->Edit())->setText(QStringLiteral("shop2"));
    QMetaObject::invokeMethod(
        dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
  });
  QString alias = QStringLiteral("shop");
  EXPECT_EQ(AskAliasAction(alias, false), aaRename);
  EXPECT_EQ(round, 2);
  EXPECT_EQ(alias, QStringLiteral("shop2"));

  SetDialogRunHook([](QDialog *dialog) {
    QMetaObject::invokeMethod(dialog, &QDialog::close, Qt::QueuedConnection);
  });
  alias = QStringLiteral("shop");
  EXPECT_EQ(AskAliasAction(alias, true), aaAbort);
}

TEST_F(ExplorerRegistrationTest, ARegistrationMovedToAnotherHostFollowsWithItsTabsAndKeys) {
  Options()->SetShowHosts(true);
  // The alias holds a backslash, the separator of registry paths. Unescaped it would name a subkey
  // "eu" below "sales#1", so the key names go through EscapeRegKeyName.
  TMyDatabase *moved = RegisterOffline(QStringLiteral("sales#1\\eu"), QStringLiteral("h1.example"));
  RegisterOffline(QStringLiteral("stock"), QStringLiteral("h2.example"));
  Explorer()->FillObjectsTree();
  ASSERT_EQ(Texts(Tree()), QStringList({"h1.example", "h2.example"}));
  // A tab of the database, and its window and favorite keys as their writers name them.
  TTabItem *tab = Explorer()->Tabs()->Add();
  // The path names the host first and the database below it; the change must update both parts.
  tab->Path() = {{QStringLiteral("h1.example"), 11}, {moved->Alias(), 0}};
  TBaseServer *server = &ServerKind();
  const QStringList roots = {server->GetFavoriteObjectsKey(), server->GetFavoritesKey2(),
                             server->GetDBFormsKey()};
  {
    TRegistry registry;
    registry.SetRootKey(HKEY_CURRENT_USER);
    for (const QString &root : roots) {
      ASSERT_TRUE(registry.OpenKey(root + '\\' + EscapeRegKeyName(moved->Alias()), true));
      // Each key is marked with the name of its own root. Reading the mark back later shows that
      // the values moved along and that each landed under the right root.
      registry.WriteString(QStringLiteral("Mark"), root);
      registry.CloseKey();
    }
  }
  // The node and the old host name have to be taken before the database is changed, because both
  // are looked up from it. ApplyRegistrationChange then gets the database with its new values
  // together with the old host, old alias and node.
  TTreeListNode *node = DatabaseNode(moved);
  const QString oldHost = GetDatabaseHostDisplayName(moved);
  moved->SetHost(QStringLiteral("h2.example"));
  moved->SetAlias(QStringLiteral("sales#2\\eu"));
  Explorer()->ApplyRegistrationChange(moved, oldHost, QStringLiteral("sales#1\\eu"), node);

  // The moved database was the only one on "h1.example", so that host's node must disappear, while
  // "h2.example" now holds two databases.
  EXPECT_EQ(Texts(Tree()), QStringList{"h2.example"});
  EXPECT_TRUE(
      Texts(Tree(), Top(QStringLiteral("h2.example"))->GetFirstChild()).contains("sales#2\\eu"));
  EXPECT_EQ(tab->DBAlias(), QStringLiteral("sales#2\\eu"));
  EXPECT_EQ(tab->DBHost(), QStringLiteral("h2.example"));
  TRegistry registry;
  registry.SetRootKey(HKEY_CURRENT_USER);
  for (const QString &root : roots) {
    EXPECT_FALSE(registry.KeyExists(root + '\\' + EscapeRegKeyName(QStringLiteral("sales#1\\eu"))))
        << root.toStdString();
    ASSERT_TRUE(
        registry.OpenKeyReadOnly(root + '\\' + EscapeRegKeyName(QStringLiteral("sales#2\\eu"))))
        << root.toStdString();
    EXPECT_EQ(registry.ReadString(QStringLiteral("Mark")), root);
    registry.CloseKey();
  }
}

// The host dialog of the test: a new port.
class THostPortExplorer : public TfmDBExplorer {
public:
  // Changes the port and reports OK; host, connection type and the last flag keep the values
  // passed in.
  bool EditHostRegistration(QString &, QString &port, TDBConnectionType &, bool &) override {
    port = QStringLiteral("3307");
    return true;
  }
};

class ExplorerHostRegistrationTest : public ExplorerRegistrationTest {
protected:
  // The base fixture's explorer is replaced here, so that aHostRegInfoExecute meets the scripted
  // host dialog.
  TfmDBExplorer *MakeExplorer() override { return CreateForm<THostPortExplorer>(); }
};

// Three databases share the host and one lies elsewhere. "shop" with the old default part gets the
// new part. "my own" does not have that form and is kept. "stock" would become the alias already
// taken by the database on "elsewhere", so it keeps its old one.
TEST_F(ExplorerHostRegistrationTest, APortChangeRenamesOnlyDefaultAliasesAndNeverOntoATakenOne) {
  Options()->SetShowHosts(true);
  const QString oldPart =
      FormatDatabaseAlias(QStringLiteral("db.example"), QStringLiteral("3306"), QString());
  const QString newPart =
      FormatDatabaseAlias(QStringLiteral("db.example"), QStringLiteral("3307"), QString());
  TMyDatabase *byDefault =
      RegisterOffline(QStringLiteral("shop") + oldPart, QStringLiteral("db.example"));
  TMyDatabase *own = RegisterOffline(QStringLiteral("my own"), QStringLiteral("db.example"));
  TMyDatabase *clash =
      RegisterOffline(QStringLiteral("stock") + oldPart, QStringLiteral("db.example"));
  RegisterOffline(QStringLiteral("stock") + newPart, QStringLiteral("elsewhere"));
  Explorer()->FillObjectsTree();
  Tree()->SetFocusedNode(Top(QStringLiteral("db.example")));
  Explorer()->aHostRegInfoExecute();
  EXPECT_EQ(byDefault->Alias(), QStringLiteral("shop") + newPart);
  EXPECT_EQ(own->Alias(), QStringLiteral("my own"));
  EXPECT_EQ(clash->Alias(), QStringLiteral("stock") + oldPart);
  // The port changes for all three, including the two whose aliases stay.
  for (TMyDatabase *db : {byDefault, own, clash})
    EXPECT_EQ(db->Port(), QStringLiteral("3307"));
  // One save for the host as a whole, not one for each database.
  EXPECT_EQ(Saves, 1);
}

TEST_F(ExplorerRegistrationTest, ARegistrationHeldByAnotherInstanceIsNotUnregistered) {
  TMyDatabase *held = RegisterOffline(QStringLiteral("held"), QStringLiteral("db.example"));
  Explorer()->FillObjectsTree();
  // The hold is kept until this object is destroyed at the end of the test, so it covers both
  // attempts below.
  TOtherInstance other(held->HoldName());
  ASSERT_TRUE(other.WaitReady());
  Explorer()->UnregisterDatabase(held, true);
  // Exactly one message: the refusal comes instead of the usual question whether to unregister,
  // though the call asked for it.
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().startsWith(
      "Registered database 'held' is used or edited\r\nin another Vantix application and "
      "cannot be unregistered."))
      << Dialogs.Shown.first().toStdString();
  EXPECT_TRUE(TfmBaseDBExplorer::RegisteredDatabases().contains(held));
  EXPECT_EQ(Saves, 0);
  // The host as a whole is refused as well.
  Dialogs.Shown.clear();
  Explorer()->UnregisterHost(QStringLiteral("db.example"), QStringLiteral("3306"), dbctDirect,
                             false);
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().contains("To unregister the host 'db.example'"));
  EXPECT_TRUE(TfmBaseDBExplorer::RegisteredDatabases().contains(held));
}

// No registered database lies on this host, yet the question is asked and the registrations are
// saved, while the database on the other host is left alone.
TEST_F(ExplorerRegistrationTest, AHostWithoutDatabasesStillAsksAndSaves) {
  RegisterOffline(QStringLiteral("stay"), QStringLiteral("other.example"));
  Explorer()->FillObjectsTree();
  Dialogs.Answers = {{mrYes}};
  Explorer()->UnregisterHost(QStringLiteral("nobody.example"), QStringLiteral("3306"), dbctDirect,
                             true);
  EXPECT_EQ(Dialogs.Shown,
            QStringList{"Are you sure you want to unregister host 'nobody.example'?"});
  EXPECT_EQ(Saves, 1);
  EXPECT_EQ(Aliases(), QStringList{"stay@other.example"});
}

TEST_F(ExplorerRegistrationTest, ScriptWindowsOfAnUnregisteredDatabaseStayOpenWithoutIt) {
  TMyDatabase *gone = RegisterOffline(QStringLiteral("gone"), QStringLiteral("db.example"));
  TMyDatabase *stays = RegisterOffline(QStringLiteral("stays"), QStringLiteral("db.example"));
  Explorer()->FillObjectsTree();
  // Three windows cover the cases: one of the database that may outlive it, one of the database
  // that must close, and one of another database that must not be touched.
  auto *script = CreateForm<TDatabaseWindow>(false);
  script->SetManagerDatabase(gone);
  script->show();
  auto *editor = CreateForm<TDatabaseWindow>(true);
  editor->SetManagerDatabase(gone);
  editor->show();
  auto *other = CreateForm<TDatabaseWindow>(true);
  other->SetManagerDatabase(stays);
  other->show();
  OpenWindows = {script, editor, other};
  Dialogs.Answers = {{mrYes}};
  Explorer()->UnregisterDatabase(gone, true);
  EXPECT_EQ(Dialogs.Shown, QStringList{"Unregister database 'gone'?"});
  EXPECT_EQ(Aliases(), QStringList{"stays@db.example"});
  EXPECT_TRUE(script->isVisible());
  EXPECT_EQ(script->GetManagerDatabase(), nullptr);
  // Closing only hides the window; the object is still there to be asked and is deleted in
  // TearDown.
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(other->isVisible());
  EXPECT_EQ(other->GetManagerDatabase(), stays);
  EXPECT_EQ(Saves, 1);
  // The focus moves to the database that remains, so the tree is not left without a focused node.
  EXPECT_EQ(DatabaseNode(stays), Tree()->FocusedNode());
}

TEST_F(ExplorerRegistrationTest, UnregisteringADatabaseClosesTheTabOpenedForIt) {
  RegisterOffline(QStringLiteral("stays"), QStringLiteral("db.example"));
  Explorer()->FillObjectsTree();
  // Collects the aliases of the tabs that belong to a database; tabs without one are left out.
  auto tabAliases = [this] {
    QStringList aliases;
    for (int i = 0; i < Explorer()->Tabs()->Count(); ++i)
      if (!Explorer()->Tabs()->Items(i)->DBAlias().isEmpty())
        aliases << Explorer()->Tabs()->Items(i)->DBAlias();
    return aliases;
  };
  // Registered with "Create new tab for this database".
  WizardDatabase(QStringLiteral("gone"), QStringLiteral("db.example"));
  ASSERT_TRUE(Explorer()->RegisterWizardDatabases(Wizard(), true));
  ASSERT_EQ(tabAliases(), QStringList{"gone"});
  TExplorerTree *tabTree = Explorer()->CurrentTree();
  // The new tab has become the current one and has a tree of its own. The focus is set in that
  // tree, since the command below works on the current tree.
  ASSERT_NE(tabTree, Tree());
  ASSERT_EQ(tabTree->Count(), 1);
  tabTree->SetFocusedNode(tabTree->Items(0));
  Dialogs.Answers = {{mrYes}};
  SendWindowMessage(Explorer(), wmExplorerCommand, 2);
  Process();
  EXPECT_EQ(Dialogs.Shown, QStringList{"Unregister database 'gone'?"});
  EXPECT_EQ(Aliases(), QStringList{"stays@db.example"});
  EXPECT_TRUE(tabAliases().isEmpty());
  // With its tab gone, the explorer must be back on the main tree and not refer to the tree of the
  // closed tab.
  EXPECT_EQ(Explorer()->CurrentTree(), Tree());
  EXPECT_TRUE(Calls.isEmpty()) << Calls.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ExplorerRegistrationTest, AfterUnregisteringAHostThePanelNoLongerListsItsDatabases) {
  for (const char *alias : {"orders", "stock"})
    RegisterOffline(QLatin1String(alias), QStringLiteral("db.example"));
  Explorer()->show();
  Explorer()->FillObjectsTree();
  if (!Explorer()->spBottom()->IsOpened())
    Explorer()->aToggleSQLAExecute();
  // The panel follows the tree with a delay, so its rows are read after the change timer has
  // stopped, for which up to five seconds are allowed. The lambda uses EXPECT because an ASSERT
  // cannot be used in a function that returns a value.
  auto panelRows = [this] {
    EXPECT_TRUE(
        tessaly::test::WaitUntil([&] { return !Explorer()->ChangeTimer()->isActive(); }, 5000));
    Process();
    return Texts(Explorer()->tlAssistant());
  };
  ASSERT_NE(Top(QStringLiteral("db.example")), nullptr);
  Tree()->SetFocusedNode(Top(QStringLiteral("db.example")));
  // Checks that the panel did list the databases before; without this the empty panel at the end
  // would prove nothing.
  ASSERT_EQ(panelRows(), QStringList({"orders", "stock"}));
  Dialogs.Answers = {{mrYes}};
  // Code 3 unregisters the focused host, where code 2 does so for a database.
  SendWindowMessage(Explorer(), wmExplorerCommand, 3);
  EXPECT_EQ(Dialogs.Shown, QStringList{"Are you sure you want to unregister host 'db.example'?"});
  EXPECT_TRUE(Aliases().isEmpty());
  EXPECT_TRUE(panelRows().isEmpty());
}

TEST_F(ExplorerRegistrationTest, TheCommandMessageUnregistersAndRepaints) {
  TMyDatabase *db = RegisterOffline(QStringLiteral("shop"), QStringLiteral("db.example"));
  Explorer()->FillObjectsTree();
  // Code 5 after the database fell into an error state: its node shows it.
  db->SetErroneous(true);
  // Posted, not sent, so the message is handled when Process runs the event loop. The database
  // travels in the variant as a QObject.
  PostWindowMessage(Explorer(), wmExplorerCommand, 5, 0, QVariant::fromValue<QObject *>(db));
  Process();
  EXPECT_EQ(DatabaseNode(db)->ImageIndex(), 330);
  EXPECT_EQ(NodeObject(DatabaseNode(db))->Erroneous(), ekBad);
  // Code 2 unregisters the focused node's database after asking.
  Tree()->SetFocusedNode(DatabaseNode(db));
  // The same command is tried with both answers: No must leave the registration as it is, and Yes
  // must remove it along with the last node of the tree.
  Dialogs.Answers = {{mrNo}};
  SendWindowMessage(Explorer(), wmExplorerCommand, 2);
  EXPECT_EQ(Aliases(), QStringList{"shop@db.example"});
  Dialogs.Answers = {{mrYes}};
  SendWindowMessage(Explorer(), wmExplorerCommand, 2);
  EXPECT_TRUE(Aliases().isEmpty());
  EXPECT_EQ(Tree()->Count(), 0);
}

// --- the favorite editor -----------------------------------------------------------------

TEST_F(ExplorerRegistrationTest, TheFavoriteEditorKeepsTheStorageAndNeedsAName) {
  // A query stored in the database: "Database" preselected, OK keeps storage 0.
  SetDialogRunHook([](QDialog *dialog) {
    auto *editor = qobject_cast<TfmFavoriteEditor *>(dialog);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->cbStorage()->currentText(), QStringLiteral("Database"));
    EXPECT_TRUE(editor->FocusedEditor());
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  QString name = QStringLiteral("top customers");
  QString sql = QStringLiteral("SELECT * FROM customers");
  int storage = 0;
  // Name, text and storage are passed by reference and serve as both input and result; OK without
  // an edit must give back the same three values.
  TfmFavoriteEditor::CallFavoriteEditor(nullptr, name, sql, storage);
  EXPECT_EQ(name, QStringLiteral("top customers"));
  EXPECT_EQ(sql, QStringLiteral("SELECT * FROM customers"));
  EXPECT_EQ(storage, 0);

  // A new one: "Registry", the name first, no OK without a name; cancel gives no name.
  // Blanks are no name either: a favorite of a blank name is not stored.
  bool okWithoutName = true;
  bool okWithBlanks = true;
  SetDialogRunHook([&okWithoutName, &okWithBlanks](QDialog *dialog) {
    auto *editor = qobject_cast<TfmFavoriteEditor *>(dialog);
    EXPECT_EQ(editor->cbStorage()->currentText(), QStringLiteral("Registry"));
    EXPECT_FALSE(editor->FocusedEditor());
    editor->edName()->clear();
    // Stored in outer variables that start as true, so the checks after the call also fail if the
    // hook never ran.
    okWithoutName = editor->frmOkCancel()->buOK()->isEnabled();
    editor->edName()->setText(QStringLiteral("  "));
    okWithBlanks = editor->frmOkCancel()->buOK()->isEnabled();
    editor->edName()->setText(QStringLiteral("x"));
    EXPECT_TRUE(editor->frmOkCancel()->buOK()->isEnabled());
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  });
  name = QStringLiteral("new one");
  storage = TfmFavoriteEditor::NewFavorite;
  TfmFavoriteEditor::CallFavoriteEditor(nullptr, name, sql, storage);
  EXPECT_FALSE(okWithoutName);
  EXPECT_FALSE(okWithBlanks);
  // An empty name is how the caller recognises a cancelled editor, even though "new one" was
  // passed in. The storage keeps its NewFavorite value.
  EXPECT_TRUE(name.isEmpty());
  EXPECT_EQ(storage, TfmFavoriteEditor::NewFavorite);
}

TEST_F(ExplorerRegistrationTest, TheTwoDialogsCutNoTexts) {
  std::unique_ptr<TfmAliasAction> question(CreateForm<TfmAliasAction>());
  // An alias with host and port makes the question's text long, which gives the check for cut
  // texts something to find.
  question->SetAlias(QStringLiteral("shop on db.example.com:3307"));
  question->show();
  // Lets the shown dialog process its pending events, layout included, before the texts are
  // measured.
  QCoreApplication::processEvents();
  EXPECT_TRUE(ClippedTexts(question.get()).isEmpty())
      << ClippedTexts(question.get()).join('\n').toStdString();
  EXPECT_TRUE(question->buReplace()->isDefault());
  Shoot(question.get(), QStringLiteral("alias-question"));

  std::unique_ptr<TfmFavoriteEditor> editor(CreateForm<TfmFavoriteEditor>());
  editor->SetFavName(QStringLiteral("top customers"));
  editor->SetSQL(QStringLiteral("SELECT name, city FROM customers ORDER BY name"));
  editor->show();
  QCoreApplication::processEvents();
  EXPECT_TRUE(ClippedTexts(editor.get()).isEmpty())
      << ClippedTexts(editor.get()).join('\n').toStdString();
  Shoot(editor.get(), QStringLiteral("favorite-editor"));
}

} // namespace

TEST_F(ExplorerRegistrationTest, TheRegistrationManagerSkipsARegistrationHeldElsewhere) {
  TMyDatabase *held = RegisterOffline(QStringLiteral("held"), QStringLiteral("db.example"));
  RegisterOffline(QStringLiteral("dropped"), QStringLiteral("db.example"));
  Explorer()->FillObjectsTree();
  TOtherInstance other(held->HoldName());
  ASSERT_TRUE(other.WaitReady());
  // The server of db.example has neither database any more.
  class TServerList : public TDBManagerRows {
  public:
    using TDBManagerRows::TDBManagerRows;
    // Supplies the server's list without a connection. It names neither "held" nor "dropped", so
    // the rows of both count as deleted on the server.
    void GetServerDatabaseNames(QStringList &names) const override {
      names << QStringLiteral("shop");
    }
  } rows(&Repository());
  TMyHost host;
  host.SetName(QStringLiteral("db.example"));
  host.SetPort(QStringLiteral("3306"));
  rows.SetHost(&host);
  // The method returns an error text; an empty one means the list was read.
  ASSERT_EQ(rows.RefreshDatabaseList().toStdString(), "");
  // Clears the register mark on the rows shown as deleted. Apply then unregisters those databases
  // through the hook.
  rows.SetRegisterMarks(DeletedDBImage, false);
  TDBManagerApplyHooks hooks;
  hooks.UnregisterDatabase = [this](TManagerDatabase *db) {
    // Passing false leaves out the question for each database; the refusal for a held one is still
    // shown.
    Explorer()->UnregisterDatabase(db, false);
  };
  hooks.SaveRegistrations = [this] { ++Saves; };
  // Brackets the whole Apply, in which databases are unregistered one after another; the end call
  // has to follow after the last of them.
  Explorer()->BeginUnregisteringHost();
  rows.Apply(hooks);
  Explorer()->EndUnregisteringHost();
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().startsWith("Registered database 'held' is used or edited"));
  EXPECT_TRUE(TfmBaseDBExplorer::RegisteredDatabases().contains(held));
  // "dropped" is gone although "held" was refused, so one refusal does not stop the remaining
  // rows.
  EXPECT_EQ(Repository().Databases()->FindByAlias(QStringLiteral("dropped"), true), nullptr);
  EXPECT_EQ(Saves, 1); // once, after all rows
}

namespace {

// The registration dialog of the test: a new alias on OK, none for Cancel.
class TRenamingExplorer : public TfmDBExplorer {
public:
  bool ShowDBRegistrationProps(TManagerDatabase *db, bool &, bool &, int) override {
    // An empty NewAlias plays Cancel: the database is not touched and the caller gets false.
    if (NewAlias.isEmpty())
      return false;
    db->SetAlias(NewAlias);
    return true;
  }
  QString NewAlias;
};

class ExplorerManagerEditTest : public ExplorerRegistrationTest {
protected:
  TfmDBExplorer *MakeExplorer() override { return CreateForm<TRenamingExplorer>(); }
};

} // namespace

TEST_F(ExplorerManagerEditTest, ARegistrationEditedFromTheManagerMovesItsNodeOnlyOnOK) {
  TMyDatabase *db = RegisterOffline(QStringLiteral("sales"), QStringLiteral("h1.example"));
  Explorer()->FillObjectsTree();
  // The cast is valid because MakeExplorer of this fixture creates a TRenamingExplorer.
  auto *explorer = static_cast<TRenamingExplorer *>(Explorer());
  ASSERT_NE(Tree()->FindNodeByText(QStringLiteral("sales")), nullptr);
  // NewAlias is still empty, so this first call is cancelled and the node must keep its text. The
  // second call sets "renamed", and the old text must then be gone from the tree.
  EXPECT_FALSE(explorer->EditRegistrationFromManager(db));
  EXPECT_NE(Tree()->FindNodeByText(QStringLiteral("sales")), nullptr);
  explorer->NewAlias = QStringLiteral("renamed");
  EXPECT_TRUE(explorer->EditRegistrationFromManager(db));
  EXPECT_EQ(Tree()->FindNodeByText(QStringLiteral("sales")), nullptr);
  EXPECT_NE(Tree()->FindNodeByText(QStringLiteral("renamed")), nullptr);
}
