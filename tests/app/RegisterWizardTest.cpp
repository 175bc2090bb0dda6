// The Register Database wizard as the explorer's Register Database...
// command runs it in the program, with the focused registration as its
// template: what the registration it makes keeps, and the recent lists its
// Finish leaves.

#include "tests/app/ProgramTestSupport.h"

#include "explorer/BaseDBExplorerF.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/TreeList.h"

#include "appcore/RegistrationRules.h"
#include "foundation/forms/krDialogs.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/DropDownComboBox.h"
#include "registration/ConnectHTTPFm.h"
#include "registration/MyRegDBWizardF.h"
#include "registration/BaseRegDBOptionsF.h"
#include "shell/OkCancelFr.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

class RegisterWizard : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY)"); }

  // A registration of the scratch database in the running program, not
  // connected, focused in the explorer.
  TMyDatabase *Focused(const QString &alias, const std::function<void(TMyDatabase *)> &more) {
    auto *db = qobject_cast<TMyDatabase *>(GetServerKind()->Repository()->RegisterDatabase());
    db->SetAlias(alias);
    db->SetName(Scratch->Name());
    db->SetHost(Sandbox.Host);
    db->SetPort(QString::number(Sandbox.Port));
    db->SetLogin(Sandbox.User);
    db->SetPassword(Sandbox.Password);
    db->SetLoginPrompt(false);
    if (more)
      more(db);
    if (!DBExplorer()->MainTree()->FindNodeByText(alias))
      DBExplorer()->AddRegisteredDatabase(db);
    TTreeListNode *node = DBExplorer()->MainTree()->FindNodeByText(alias);
    EXPECT_NE(node, nullptr) << alias.toStdString();
    if (node)
      DBExplorer()->MainTree()->SetFocusedNode(node);
    EXPECT_EQ(DBExplorer()->GetFocusedDatabase(), db);
    return db;
  }

  // Runs the explorer's command; the modal window it opens is handed to
  // drive, which answers true once it took it. The messages shown are
  // answered with OK.
  void RunModalCommand(const QString &name, const std::function<bool(QWidget *)> &drive) {
    SetDialogRunHook([this](QDialog *dialog) {
      if (auto *form = qobject_cast<TMessageForm *>(dialog)) {
        Shown << form->Model().Message;
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
      }
    });
    bool driven = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      QWidget *modal = QApplication::activeModalWidget();
      if (driven || !modal || !drive(modal))
        return;
      driven = true;
      poll.stop();
      if (modal->isVisible()) {
        ADD_FAILURE() << "the window stays open: " << Shown.join('|').toStdString();
        if (auto *dialog = qobject_cast<QDialog *>(modal))
          dialog->done(-99);
      }
    });
    poll.start();
    QAction *command = DBExplorer()->Action(name);
    ASSERT_NE(command, nullptr);
    command->trigger();
    SetDialogRunHook(nullptr);
    EXPECT_TRUE(driven) << name.toStdString();
  }

  // Database > Register Database... from the explorer, the wizard then
  // filled as a user does: the HTTP tunnel through the sandbox script, the
  // scratch database under the alias, Finish.
  void RegisterThroughTheHttpTunnel(const QString &url, const QString &alias) {
    RunModalCommand(QStringLiteral("aRegisterDB"), [&](QWidget *modal) {
      auto *wizard = qobject_cast<TfmMyRegDBWizard *>(modal);
      if (!wizard)
        return false;
      if (!wizard->cbUseTunneling()->isChecked())
        wizard->cbUseTunneling()->click();
      wizard->rbHTTPTunneling()->click();
      wizard->buNext()->click();
      QLineEdit *edit = wizard->frmConnectHTTP()->cbURL()->lineEdit();
      edit->selectAll();
      QTest::keyClicks(edit, url);
      wizard->buNext()->click();
      wizard->cbDBName()->setEditText(Scratch->Name());
      wizard->edAlias()->selectAll();
      QTest::keyClicks(wizard->edAlias(), alias);
      wizard->buFinish()->click();
      return true;
    });
  }

  QStringList Shown;
};

// The template's SSH settings (another registration's SSH login and its
// password) stayed in a registration made through the HTTP tunnel, stored
// with it.
TEST_F(RegisterWizard, AnHttpRegistrationMadeFromAnSshOneKeepsNoSshLogin) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  StartProgram([&](TfmMain *main) {
    main->show();
    QCoreApplication::processEvents();
    Focused(QStringLiteral("via ssh"), [](TMyDatabase *db) {
      db->SetSSHEnabled(true);
      db->SetSSHHost(QStringLiteral("gateway.invalid"));
      db->SetSSHPort(2222);
      db->SetSSHLogin(QStringLiteral("sshuser"));
      db->SetSSHPassword(QStringLiteral("ssh-secret"));
    });
    RegisterThroughTheHttpTunnel(url, QStringLiteral("via http"));
    auto *made = qobject_cast<TMyDatabase *>(
        GetServerKind()->Repository()->Databases()->FindByAlias(QStringLiteral("via http"), true));
    ASSERT_NE(made, nullptr) << Shown.join('|').toStdString();
    EXPECT_EQ(made->DBConnectionType(), dbctHTTP);
    EXPECT_EQ(made->HttpProxy().toStdString(), url.toStdString());
    EXPECT_EQ((made->SSHHost() + "|" + made->SSHLogin() + "|" + made->SSHPassword()).toStdString(),
              "||");
    EXPECT_FALSE(made->SSHEnabled());
  });
}

// The recent SSH hosts: a Finish through the HTTP tunnel, or OK in the
// Registration Info of a registration without SSH, put the SSH page's unused
// "localhost" at the top of the list, ahead of the host the user's last SSH
// registration used.
TEST_F(RegisterWizard, OnlyAnSshRegistrationPutsItsHostFirstInTheRecentSshHosts) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  StartProgram([&](TfmMain *main) {
    main->show();
    QCoreApplication::processEvents();
    const QStringList latest = {QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
    // The host of the last SSH registration.
    SaveConnectMru(sMruSSHHosts, QStringLiteral("127.0.0.1"));
    ASSERT_EQ(LoadConnectMru(sMruSSHHosts, true), latest);
    Focused(QStringLiteral("direct"), nullptr);
    RegisterThroughTheHttpTunnel(url, QStringLiteral("via http"));
    ASSERT_NE(
        GetServerKind()->Repository()->Databases()->FindByAlias(QStringLiteral("via http"), true),
        nullptr)
        << Shown.join('|').toStdString();
    EXPECT_EQ(LoadConnectMru(sMruSSHHosts, true).join(' ').toStdString(),
              latest.join(' ').toStdString())
        << "after the wizard";

    SaveConnectMru(sMruSSHHosts, QStringLiteral("127.0.0.1"));
    TTreeListNode *node = DBExplorer()->MainTree()->FindNodeByText(QStringLiteral("via http"));
    ASSERT_NE(node, nullptr);
    DBExplorer()->MainTree()->SetFocusedNode(node);
    bool pressed = false;
    RunModalCommand(QStringLiteral("aDBRegInfo"), [&](QWidget *modal) {
      auto *dialog = qobject_cast<TfmBaseRegDBOptions *>(modal);
      if (!dialog)
        return false;
      pressed = true;
      dialog->OkCancel()->buOK()->click();
      return true;
    });
    EXPECT_TRUE(pressed);
    EXPECT_EQ(LoadConnectMru(sMruSSHHosts, true).join(' ').toStdString(),
              latest.join(' ').toStdString())
        << "after the Registration Info";
  });
}

// The template's default folders are named after its alias: a registration
// made from it wrote its metadata, exports and scripts into the other
// registration's folders (and listed that one's local scripts). A folder the
// user chose is kept.
TEST_F(RegisterWizard, ARegistrationMadeFromAnotherGetsItsOwnDefaultFolders) {
  TESSALY_REQUIRE_HTTP_TUNNEL(url);
  StartProgram([&](TfmMain *main) {
    main->show();
    QCoreApplication::processEvents();
    const QString custom = QDir::cleanPath(FDir.filePath(QStringLiteral("exports"))) + "/";
    Focused(QStringLiteral("first one"), [&](TMyDatabase *db) {
      GetServerKind()->SaveDBPaths(db);
      db->setProperty("ExportDir", custom);
    });
    RegisterThroughTheHttpTunnel(url, QStringLiteral("second one"));
    TManagerDatabase *made =
        GetServerKind()->Repository()->Databases()->FindByAlias(QStringLiteral("second one"), true);
    ASSERT_NE(made, nullptr) << Shown.join('|').toStdString();
    for (const char *folder : {"MetaDir", "ScriptDir", "BackupDir", "ReportDir"})
      EXPECT_TRUE(made->property(folder).toString().endsWith("/second one/"))
          << folder << " " << made->property(folder).toString().toStdString();
    EXPECT_EQ(made->property("ExportDir").toString().toStdString(), custom.toStdString());
  });
}

} // namespace
