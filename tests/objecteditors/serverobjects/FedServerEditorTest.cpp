// The federated-server editor and the host-object window bases on the
// sandbox: every save is read back from mysql.servers by the mariadb client.

#include "objecteditors/serverobjects/FedServersViewF.h"

#include "appcore/CoreFunx.h"
#include "appcore/DDLCommitHook.h"
#include "appcore/EnvironmentOptions.h"
#include "appcore/MyClassFactory.h"
#include "dataview/MyDataFm.h"
#include "editor/SQLUniMemo.h"
#include "frames/DDLFrame.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "shell/AdvancedImageComboBox.h"
#include "registration/ConnectFm.h"
#include "editor/BaseEditFrame.h"
#include "sqlwindows/CompileF.h"
#include "sqlwindows/MySQLEditorF.h"

#include "tests/objecteditors/serverobjects/HostObjectTestSupport.h"
#include "tests/support/ConnectWaits.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowShots.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

namespace {

class FedServerEditorTest : public HostObjectTest {
protected:
  // A new server's editor with the values of a remote server entered.
  TfmFedServersView *NewServer(const QString &name, const QString &host, const QString &port,
                               const QString &password) {
    TfmFedServersView *w = Track(NewFederatedServerEditor(Host));
    EXPECT_NE(w, nullptr);
    w->edName()->setText(name);
    w->frConnect()->SetHost(host);
    w->frConnect()->SetPort(port);
    w->frConnect()->SetLogin(QStringLiteral("u"));
    w->frConnect()->SetPassword(password);
    w->cbDBName()->setEditText(QStringLiteral("d"));
    w->SetIsObjectChanged(true);
    return w;
  }
  // A server made by the client, and its editor.
  TfmFedServersView *Existing(const QString &name) {
    EXPECT_EQ(tessaly::test::ExecOnSandbox(
                  Sandbox, QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS "
                                          "(HOST '10.0.0.1', PORT 3307, USER 'u', DATABASE 'd')")
                               .arg(name)),
              QString());
    Host->Servers()->RefreshNames();
    return Track(ShowFederatedServerEditor(name, Host));
  }
  static void PressF5(QWidget *w) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    Process();
  }
};

TEST_F(FedServerEditorTest, ANewServerIsCreatedWithItsEscapedOptions) {
  const QString name = ServerName("fs");
  TfmFedServersView *w = NewServer(name, "127.0.0.1", "3307", "p'q");
  EXPECT_TRUE(w->edName()->text().isEmpty() == false);
  EXPECT_EQ(w->DDLFromControls(),
            QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST '127.0.0.1', "
                           "PORT 3307, USER 'u', PASSWORD 'p''q', DATABASE 'd');")
                .arg(name));
  // The DDL page of a new server shows the statement of the controls, its
  // password left out.
  w->Pages()->SetActivePage(w->tsDDL());
  EXPECT_TRUE(w->DDLFm()->Text().startsWith("-- The password is left out"))
      << w->DDLFm()->Text().toStdString();
  EXPECT_TRUE(w->DDLFm()->Text().contains("USER 'u', DATABASE 'd');"))
      << w->DDLFm()->Text().toStdString();
  EXPECT_FALSE(w->DDLFm()->Text().contains("p''q"));

  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(ServerRow(name), QStringLiteral("127.0.0.1\t3307\tu\tp'q\td"));
  w->resize(760, 480);
  w->Pages()->SetActivePage(w->tsObject());
  Process();
  EXPECT_EQ(ClippedTexts(w), QStringList());
  Shoot(w, QStringLiteral("FedServerEditor"));
  EXPECT_TRUE(w->IsEditMode());
  EXPECT_EQ(w->ObjectName(), name);
  EXPECT_FALSE(w->IsObjectChanged());
  EXPECT_EQ(w->windowTitle(),
            GetObjectTypeName(160) +
                QStringLiteral(" - [%1] - [%2]").arg(name, GetHostDisplayName(Host)));
  EXPECT_TRUE(w->frConnect()->edPassword()->echoMode() == QLineEdit::Password);

  // A changed port alters only the port.
  w->frConnect()->SetPort("3308");
  w->SetIsObjectChanged(true);
  ASSERT_TRUE(w->Compile()) << Shown().toStdString();
  EXPECT_EQ(ServerRow(name), QStringLiteral("127.0.0.1\t3308\tu\tp'q\td"));
  // the window shows the server read back
  EXPECT_EQ(w->frConnect()->Port(), QStringLiteral("3308"));
  EXPECT_TRUE(w->DDLFm()->Text().contains("PORT 3308")) << w->DDLFm()->Text().toStdString();
}

// Ctrl+F9 with the compile window on: the window shows the statement with
// its password masked; what the server gets is the real password, or the
// one the user typed over the mask. A mask keeps the password of its own
// place when the user adds a statement before it; a mask the user copied
// has no password to give, and the text is not run.
TEST_F(FedServerEditorTest, TheCompileWindowMasksThePasswordAndTheServerGetsIt) {
  Settings().Confirmations()->SetShowCompileWindow(true);
  InstallDDLCommitHook();
  InstallCompileWindow();
  auto restore = qScopeGuard([] {
    RemoveCompileWindow();
    RemoveDDLCommitHook();
  });
  const QString other = ServerName(QStringLiteral("maskother"));
  const QString otherStatement =
      QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST 'h', USER 'v', "
                     "PASSWORD '%2', DATABASE 'o');")
          .arg(other);
  struct TCase {
    QString Password;
    QString Edit;   // the user's edit of the text, "from=>to"; empty: none
    QString Stored; // the password the server holds; empty: nothing made
    QString OtherStored;
    QString Error; // what the window says when it does not run the text
  };
  const QList<TCase> cases = {
      {"s3cr'et", "", "s3cr'et", "", ""},
      {"s3cr'et", "DATABASE 'd'=>DATABASE 'e'", "s3cr'et", "", ""},
      {"s3cr'et", "PASSWORD '***'=>PASSWORD 'typed'", "typed", "", ""},
      // a statement with a password of its own put before the window's one
      {"s3cr'et", "CREATE SERVER=>" + otherStatement.arg("typed2") + "\nCREATE SERVER", "s3cr'et",
       "typed2", ""},
      // the window's statement copied after itself for another server
      {"s3cr'et", "'d');=>'d');\n" + otherStatement.arg("***"), "", "",
       "Line 2: the password '***' was not in the text as it was shown, so its value is not "
       "known; type the password in its place."},
  };
  int n = 0;
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Edit.toStdString());
    const QString name = ServerName(QStringLiteral("mask%1").arg(n++));
    tessaly::test::ExecOnSandbox(Sandbox, QStringLiteral("DROP SERVER IF EXISTS ") + other);
    TfmFedServersView *w = NewServer(name, "127.0.0.1", "3307", c.Password);
    w->show();
    w->activateWindow();
    Process();
    QString shown, error;
    Dialogs.Special = [&](QDialog *d) {
      auto *compile = qobject_cast<TfmCompile *>(d);
      if (!compile)
        return false;
      shown = compile->frmSql()->GetText();
      if (!c.Edit.isEmpty()) {
        const QStringList edit = c.Edit.split("=>");
        compile->frmSql()->SetText(QString(shown).replace(edit[0], edit[1]));
      }
      QMetaObject::invokeMethod(
          compile,
          [compile, &error] {
            compile->buRepeat()->click(); // an edit asks to recompile: Yes
            if (compile->isVisible()) {
              if (compile->paError()->isVisible()) {
                error = compile->mmError()->toPlainText();
                Shoot(compile, QStringLiteral("CompileWindowUnknownMask"));
              }
              compile->buRollback()->click();
            }
          },
          Qt::QueuedConnection);
      return true;
    };
    Dialogs.Answers = {mrYes};
    QTest::keyClick(w, Qt::Key_F9, Qt::ControlModifier);
    Process();
    EXPECT_TRUE(shown.contains("PASSWORD '***'")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("s3cr")) << shown.toStdString();
    const QString database = c.Edit.startsWith("DATABASE") ? "e" : "d";
    EXPECT_EQ(ServerRow(name).toStdString(),
              c.Stored.isEmpty()
                  ? std::string()
                  : ("127.0.0.1\t3307\tu\t" + c.Stored + "\t" + database).toStdString())
        << Shown().toStdString();
    EXPECT_EQ(ServerRow(other).toStdString(),
              c.OtherStored.isEmpty() ? std::string()
                                      : ("h\t3306\tv\t" + c.OtherStored + "\to").toStdString());
    EXPECT_EQ(error.toStdString(), c.Error.toStdString());
    w->SetCloseWithoutQuestions(true);
    w->close();
    Process();
  }
}

// The DDL page's text is what Open DDL in SQL Editor takes: a server's
// password is left out with a line saying so, and the text run as it
// stands makes the server again with no password, not with a mask for one.
TEST_F(FedServerEditorTest, TheDDLOpenedInAnSQLEditorHoldsNoPasswordAndSetsNone) {
  TMyClassFactory factory;
  factory.SQLEditorForm.Register<TfmMySQLEditor>();
  factory.DataFrame.Register<TMyDataFrame>();
  SetClassFactory(&factory);
  auto unset = qScopeGuard([] { SetClassFactory(nullptr); });
  const QString name = ServerName(QStringLiteral("ddl"));
  ASSERT_EQ(tessaly::test::ExecOnSandbox(
                Sandbox, QStringLiteral("CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS "
                                        "(HOST '10.0.0.1', PORT 3307, USER 'u', PASSWORD "
                                        "'Remote''s9', DATABASE 'd')")
                             .arg(name)),
            QString());
  Host->Servers()->RefreshNames();
  TfmFedServersView *w = Track(ShowFederatedServerEditor(name, Host));
  ASSERT_NE(w, nullptr);
  w->resize(760, 480);
  w->show();
  w->Pages()->SetActivePage(w->tsDDL());
  Process();
  const QString expected =
      QStringLiteral("-- The password is left out; add PASSWORD '...' to set it.\n"
                     "CREATE SERVER %1 FOREIGN DATA WRAPPER mysql OPTIONS (HOST '10.0.0.1', PORT "
                     "3307, USER 'u', DATABASE 'd');")
          .arg(name);
  EXPECT_EQ(w->DDLFm()->Text().toStdString(), expected.toStdString());
  Shoot(w, QStringLiteral("FedServerEditorDDL"));

  ASSERT_TRUE(w->aOpenDDLinSQLEditor()->isEnabled());
  w->aOpenDDLinSQLEditor()->trigger();
  Process();
  TfmMySQLEditor *editor = nullptr;
  for (QWidget *top : QApplication::topLevelWidgets())
    if (auto *found = qobject_cast<TfmMySQLEditor *>(top))
      editor = found;
  ASSERT_NE(editor, nullptr) << Shown().toStdString();
  Track(editor);
  const QString opened = editor->smmEdit()->Text();
  EXPECT_EQ(opened.toStdString(), expected.toStdString());
  // run as it stands
  tessaly::test::ExecOnSandbox(Sandbox, QStringLiteral("DROP SERVER ") + name);
  EXPECT_EQ(tessaly::test::ExecOnSandbox(Sandbox, opened), QString());
  EXPECT_EQ(ServerRow(name), QStringLiteral("10.0.0.1\t3307\tu\t\td"));
}

TEST_F(FedServerEditorTest, AServerWithoutHostIsRefusedAtTheHostBox) {
  const QString name = ServerName("nohost");
  TfmFedServersView *w = NewServer(name, "", "3307", "x");
  w->show();
  try {
    w->Compile();
    FAIL() << "no error";
  } catch (const EInvalidInputError &e) {
    EXPECT_EQ(e.Message(), QStringLiteral("There is an error in entry field 'Host name'."));
  }
  QWidget *focus = w->focusWidget();
  EXPECT_TRUE(focus == w->frConnect()->cbHost() ||
              (focus && focus->parentWidget() == w->frConnect()->cbHost()));
  EXPECT_EQ(ServerRow(name), QString());
  EXPECT_FALSE(w->IsEditMode());
}

TEST_F(FedServerEditorTest, AFailedCreateFreesTheNewObjectAndKeepsCreateMode) {
  const QString name = ServerName("taken");
  Existing(name);
  TfmFedServersView *w = NewServer(name, "127.0.0.2", "3307", "x");
  const int before = Host->Servers()->Count();
  EXPECT_FALSE(w->Compile());
  EXPECT_FALSE(w->IsEditMode());
  EXPECT_EQ(w->edName()->text(), name);
  EXPECT_EQ(w->frConnect()->Host(), QStringLiteral("127.0.0.2"));
  EXPECT_EQ(Host->Servers()->Count(), before);
  EXPECT_EQ(ServerRow(name), QStringLiteral("10.0.0.1\t3307\tu\t\td"));
}

TEST_F(FedServerEditorTest, TestConnectSaysConnectedOrTheServersMessage) {
  TfmFedServersView *w = Track(NewFederatedServerEditor(Host));
  w->frConnect()->SetHost(Sandbox.Host);
  w->frConnect()->SetPort(QString::number(Sandbox.Port));
  w->frConnect()->SetLogin(Sandbox.User);
  w->frConnect()->SetPassword(Sandbox.Password);
  w->TestConnect();
  EXPECT_EQ(Dialogs.Shown.value(0), QStringLiteral("Connected!"));
  w->frConnect()->SetPassword(Sandbox.Password + "-wrong");
  w->TestConnect();
  EXPECT_TRUE(Dialogs.Shown.value(1).contains("Access denied")) << Shown().toStdString();
}

TEST_F(FedServerEditorTest, RefreshAsksBeforeItDropsEditsAndDoesNothingForANewServer) {
  TfmFedServersView *fresh = NewServer(ServerName("fresh"), "h", "1", "x");
  PressF5(fresh);
  EXPECT_TRUE(Dialogs.Shown.isEmpty());
  EXPECT_EQ(fresh->frConnect()->Host(), QStringLiteral("h"));

  const QString name = ServerName("f5");
  TfmFedServersView *w = Existing(name);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->frConnect()->Host(), QStringLiteral("10.0.0.1"));
  w->frConnect()->SetHost(QStringLiteral("10.9.9.9"));
  w->SetIsObjectChanged(true);
  Dialogs.Answers = {mrCancel};
  PressF5(w);
  EXPECT_EQ(Dialogs.Shown.value(0),
            QStringLiteral("%1 '%2' has been changed. Do you wish to save it right now?")
                .arg(GetObjectTypeName(160), name));
  EXPECT_EQ(w->frConnect()->Host(), QStringLiteral("10.9.9.9"));
  Dialogs.Answers = {mrNo};
  PressF5(w);
  EXPECT_EQ(w->frConnect()->Host(), QStringLiteral("10.0.0.1"));
  EXPECT_FALSE(w->IsObjectChanged());
  // a change made elsewhere shows on the next refresh
  ASSERT_EQ(tessaly::test::ExecOnSandbox(
                Sandbox, QStringLiteral("ALTER SERVER %1 OPTIONS (HOST '10.0.0.2')").arg(name)),
            QString());
  PressF5(w);
  EXPECT_EQ(w->frConnect()->Host(), QStringLiteral("10.0.0.2"));
}

TEST_F(FedServerEditorTest, SwitchingObjectsAsksAndAFailedSaveKeepsTheEdits) {
  const QString first = ServerName("a");
  const QString second = ServerName("b");
  Existing(second);
  TfmFedServersView *w = Existing(first);
  ASSERT_NE(w, nullptr);
  ASSERT_GE(IndexOfImageComboItem(w->cbObject(), second), 0);
  w->frConnect()->SetHost(QString());
  w->SetIsObjectChanged(true);
  // Cancel keeps the object and its changes.
  Dialogs.Answers = {mrCancel};
  w->cbObject()->setCurrentIndex(IndexOfImageComboItem(w->cbObject(), second));
  EXPECT_EQ(w->ObjectName(), first);
  EXPECT_EQ(w->cbObject()->currentText(), first);
  EXPECT_TRUE(w->IsObjectChanged());
  // Yes with a save that fails (no host) stays too.
  Dialogs.Answers = {mrYes};
  w->cbObject()->setCurrentIndex(IndexOfImageComboItem(w->cbObject(), second));
  EXPECT_EQ(w->ObjectName(), first);
  EXPECT_TRUE(w->IsObjectChanged());
  EXPECT_TRUE(Shown().contains("There is an error in entry field 'Host name'."))
      << Shown().toStdString();
  // No goes to the other object.
  Dialogs.Answers = {mrNo};
  w->cbObject()->setCurrentIndex(IndexOfImageComboItem(w->cbObject(), second));
  EXPECT_EQ(w->ObjectName(), second);
  EXPECT_EQ(w->frConnect()->Host(), QStringLiteral("10.0.0.1"));
  EXPECT_EQ(ServerRow(first), QStringLiteral("10.0.0.1\t3307\tu\t\td"));
}

TEST_F(FedServerEditorTest, AWindowClosedByTheUserIsNotReopenedWithItsHost) {
  const QString name = ServerName("desk");
  TfmFedServersView *w = Existing(name);
  ASSERT_NE(w, nullptr);
  const QString key = GetServerKind()->GetHostFormsKey() + "\\" +
                      EscapeRegKeyName(GetHostDisplayName(Host)) + "\\Servers\\" + name;
  w->SetSaveDesktop(true);
  w->SaveSettings();
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    EXPECT_TRUE(reg.ReadBool("IsActive"));
  }
  w->SetSaveDesktop(false);
  w->close();
  Process();
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  EXPECT_FALSE(reg.ReadBool("IsActive"));
}

// The page stored when an editor closed comes back in the next one, which is
// made with it, with the side panel of that page.
TEST_F(FedServerEditorTest, AnEditorOpenedAgainTakesBackThePageOfTheClosedOne) {
  const QString name = ServerName("again");
  QPointer<TfmFedServersView> w = Existing(name);
  ASSERT_NE(w, nullptr);
  w->Pages()->SetActivePage(w->tsDDL());
  Process();
  w->SetCloseWithoutQuestions(true);
  ASSERT_TRUE(w->close());
  Process();
  ASSERT_TRUE(w.isNull());
  TfmFedServersView *again = Track(ShowFederatedServerEditor(name, Host));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->Pages()->ActivePage(), again->tsDDL());
  EXPECT_TRUE(again->ngDDL()->Visible());
  EXPECT_TRUE(again->DDLFm()->Text().contains(name)) << again->DDLFm()->Text().toStdString();
}

TEST_F(FedServerEditorTest, OpeningTwiceBringsTheOpenEditorForward) {
  const QString name = ServerName("twice");
  TfmFedServersView *w = Existing(name);
  ASSERT_NE(w, nullptr);
  // The window list learns of a window when it is first activated.
  w->activateWindow();
  Process();
  EXPECT_EQ(ShowFederatedServerEditor(name, Host), w);
  EXPECT_EQ(ShowFederatedServerEditor(name + "_missing", Host), nullptr);
  EXPECT_EQ(FindHostObjectWindow(name, 160, Host), w);
}

// A host chosen in the editor's host list that is not connected is offered
// for connecting. After Yes a server that takes the connection and never
// answers is waited for off the window's thread, under the waiting panel
// with Cancel: the window runs its events, the error shows at the connect
// timeout as before, Cancel ends the wait at once, and either way the editor
// stays on its host. A host the real server answers is connected and taken.
TEST_F(FedServerEditorTest, AHostConnectedFromTheHostListIsWaitedForOffTheWindowsThread) {
  struct TCase {
    bool Cancel, Real;
    std::unique_ptr<tessaly::test::TRelayThenSilentServer> Relay;
    TMyDatabase *Db = nullptr;
  };
  std::vector<TCase> cases;
  for (int i = 0; i < 3; ++i) {
    // the third is passed on to the real server
    TCase c{i == 1, i == 2,
            std::make_unique<tessaly::test::TRelayThenSilentServer>(Sandbox.Host, Sandbox.Port)};
    c.Relay->SetRelayed(c.Real ? -1 : 0);
    c.Db = Register(QStringLiteral("hosts %1").arg(i), QStringLiteral("mysql"));
    c.Db->SetHost(QStringLiteral("127.0.0.1"));
    c.Db->SetPort(QString::number(c.Relay->Port()));
    // A cancelled attempt would wait long; the user does not.
    c.Db->SetConnectTimeout(c.Cancel ? 20 : 1);
    cases.push_back(std::move(c));
  }
  const QString name = ServerName("hostlist");
  TfmFedServersView *w = Existing(name);
  ASSERT_NE(w, nullptr);
  w->show();
  Process();
  const QString home = GetHostDisplayName(Host);
  ASSERT_EQ(w->cbServers()->currentText(), home);
  auto choose = [w](const QString &caption) {
    const int index = IndexOfImageComboItem(w->cbServers(), caption);
    EXPECT_GE(index, 0) << caption.toStdString();
    w->bcbHosts()->SetItemIndex(index);
    w->bcbHosts()->OnChange(w->bcbHosts());
    Process();
  };
  const QString question = QStringLiteral("is not active. Do you wish to connect");
  for (TCase &c : cases) {
    SCOPED_TRACE(c.Real ? "real" : c.Cancel ? "cancelled" : "silent");
    const QString caption = GetDatabaseHostDisplayName(c.Db);
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w->window(),
                                     [&] { return c.Cancel && c.Relay->Silent() > 0; });
    watch.Answers = {mrYes};
    choose(caption);
    watch.Stop();
    Dialogs.Install();
    ASSERT_EQ(watch.Answered.size(), 1);
    EXPECT_TRUE(watch.Answered.at(0).contains(question)) << watch.Answered.at(0).toStdString();
    if (c.Real) {
      EXPECT_TRUE(watch.Shown.isEmpty()) << watch.Shown.join('\n').toStdString();
      EXPECT_EQ(w->cbServers()->currentText(), caption);
      ASSERT_NE(w->Host(), nullptr);
      EXPECT_TRUE(w->Host()->Active());
      EXPECT_EQ(GetHostDisplayName(w->Host()), caption);
      continue;
    }
    EXPECT_GT(c.Relay->Silent(), 0);
    watch.ExpectTheWait(c.Cancel, QStringLiteral("Connecting to ") + caption,
                        QStringLiteral("handshake"));
    EXPECT_EQ(w->cbServers()->currentText(), home);
    EXPECT_EQ(w->Host(), Host);
    if (c.Cancel) {
      c.Relay->Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
  }
}

// The database list of the page reads the names from the server given
// there when it is pressed (it stayed empty), and Test Connect connects to
// it. A server that takes the connection and never answers is waited for
// off the window's thread, under the waiting panel with Cancel: the window
// runs its events, the error shows when the server lets the connection go,
// and Cancel ends the wait at once without a box.
TEST_F(FedServerEditorTest, TheGivenServerIsListedAndWaitedForOffTheWindowsThread) {
  TfmFedServersView *w = Track(NewFederatedServerEditor(Host));
  ASSERT_NE(w, nullptr);
  w->show();
  Process();
  auto pressList = [w] {
    QTest::mousePress(w->cbDBName(), Qt::LeftButton);
    Process();
    w->cbDBName()->hidePopup();
    QTest::mouseRelease(w->cbDBName(), Qt::LeftButton);
    Process();
  };
  auto pointAt = [this, w](const QString &host, int port) {
    w->frConnect()->SetHost(host);
    w->frConnect()->SetPort(QString::number(port));
    w->frConnect()->SetLogin(Sandbox.User);
    w->frConnect()->SetPassword(Sandbox.Password);
  };
  pointAt(Sandbox.Host, Sandbox.Port);
  pressList();
  EXPECT_GE(w->cbDBName()->findText(QStringLiteral("mysql")), 0) << Shown().toStdString();
  const int listed = w->cbDBName()->count();
  struct TCase {
    bool List, Cancel;
  };
  for (const TCase &c :
       {TCase{false, false}, TCase{false, true}, TCase{true, false}, TCase{true, true}}) {
    SCOPED_TRACE(std::string(c.List ? "list" : "test connect") + (c.Cancel ? ", cancelled" : ""));
    tessaly::test::TRelayThenSilentServer silent(Sandbox.Host, Sandbox.Port);
    silent.SetRelayed(0);
    pointAt(QStringLiteral("127.0.0.1"), silent.Port());
    // The connection has no time limit of its own: the server lets it go
    // (long after a cancel).
    silent.DropAfter(c.Cancel ? 20000 : 2000);
    tessaly::test::TConnectsSeen connects;
    tessaly::test::TPanelWatch watch(w->window(), [&] { return c.Cancel && silent.Silent() > 0; });
    if (c.List)
      pressList();
    else
      w->buTestConnect()->click();
    Process();
    watch.Stop();
    Dialogs.Install();
    EXPECT_GT(silent.Silent(), 0);
    watch.ExpectTheWait(c.Cancel, QStringLiteral("Connecting to 127.0.0.1:%1").arg(silent.Port()),
                        QStringLiteral("handshake"));
    EXPECT_EQ(w->cbDBName()->count(), listed);
    if (c.Cancel) {
      silent.Drop();
      EXPECT_TRUE(tessaly::test::WaitUntil([&] { return connects.Ended() > 0; }));
    }
  }
}

} // namespace
