#pragma once

// The administration windows on the sandbox: registrations of its databases,
// accounts of the test's own (dropped afterwards), what the mariadb client
// reads as the independent check, and the windows closed after each test.

#include "tests/frames/DBDependTestSupport.h"

#include "admin/AdminWindows.h"
#include "frames/MyHostDatabaseF.h"
#include "frames/controls/cxTreeListComboBox.h"
#include "platform/ui/TreeList.h"
#include "appcore/MyClassFactory.h"
#include "sqlwindows/MySQLScriptF.h"
#include "shell/BaseChildF.h"
#include "shell/VantixBaseF.h"
#include "sqllang/SqlTextRoutines.h"
#include "tests/support/WindowShots.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

// The user's choice in the navigation bar's "Host or Database" list: the
// drop-down opened, the entry focused and Return pressed.
inline void ChooseInTheList(TfmMyHostDatabase *w, const QString &text) {
  TcxTreeListComboBox *list = w->tlcConnect();
  list->DropDown();
  QCoreApplication::processEvents();
  TTreeList *tree = list->PopupTreeList();
  TTreeListNode *node = tree->Count() ? tree->Items(0) : nullptr;
  while (node && node->Text() != text)
    node = node->GetNext();
  ASSERT_NE(node, nullptr) << text.toStdString();
  tree->SetFocusedNode(node);
  QTest::keyClick(tree, Qt::Key_Return);
}

class AdminTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Factory = std::make_unique<TMyClassFactory>();
    Factory->SQLScriptForm.Register<TfmMySQLScript>();
    SetClassFactory(Factory.get());
    TfmMyHostDatabase::HostLoginHook() = [](THost *) { return true; };
    RegisterAdminWindows();
  }
  void TearDown() override {
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *child = qobject_cast<TfmBaseChild *>(w))
        child->SetCloseWithoutQuestions(true);
    QList<QPointer<TVantixBaseForm>> forms;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *form = qobject_cast<TVantixBaseForm *>(w))
        forms << form;
    for (const QPointer<TVantixBaseForm> &form : forms)
      if (form)
        form->Free();
    Process();
    UnregisterAdminWindows();
    TfmMyHostDatabase::HostLoginHook() = {};
    SetClassFactory(nullptr);
    Factory.reset();
    for (const QString &account : Accounts)
      tessaly::test::ExecOnSandbox(Sandbox, QStringLiteral("DROP USER IF EXISTS ") + account);
    DBDependTest::TearDown();
  }

  // A user name of this test process; the account is dropped afterwards.
  QString UserName(const QString &base) {
    static int counter = 0;
    const QString name = QStringLiteral("tu_%1_%2_%3")
                             .arg(base)
                             .arg(QCoreApplication::applicationPid())
                             .arg(++counter);
    Accounts << QuoteMySqlUserAtHost(name, QStringLiteral("%"))
             << QuoteMySqlUserAtHost(name, QStringLiteral("localhost"))
             << QuoteMySqlUserAtHost(name, QStringLiteral("127.0.0.1"));
    return name;
  }
  QString Account(const QString &name, const QString &host = QStringLiteral("%")) {
    return QuoteMySqlUserAtHost(name, host);
  }
  void Exec(const QString &sql) {
    ASSERT_EQ(tessaly::test::ExecOnSandbox(Sandbox, sql), QString()) << sql.toStdString();
  }
  // What the mariadb client reads (tabs between the values, a line per row).
  QString Client(const QString &sql, const QString &user = QString(),
                 const QString &password = QString(), int *exitCode = nullptr) {
    QProcess client;
    StartClient(client, {"-N", "-B", "-r", "-e", sql}, user, password);
    EXPECT_TRUE(client.waitForFinished(30000));
    if (exitCode)
      *exitCode = client.exitCode();
    else
      EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
  }
  // Starts the mariadb client on the sandbox, as the given account or the
  // sandbox's own, with the arguments after those of the connection.
  void StartClient(QProcess &client, const QStringList &args, const QString &user = QString(),
                   const QString &password = QString()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password goes through the environment, never the command line.
    env.insert(QStringLiteral("MYSQL_PWD"), user.isEmpty() ? Sandbox.Password : password);
    client.setProcessEnvironment(env);
    client.start(QStringLiteral("mariadb"), QStringList{"--no-defaults", "-h", Sandbox.Host, "-P",
                                                        QString::number(Sandbox.Port), "-u",
                                                        user.isEmpty() ? Sandbox.User : user} +
                                                args);
  }
  // SHOW GRANTS of an account, one line per grant, sorted.
  QStringList Grants(const QString &account) {
    QStringList lines = Client(QStringLiteral("SHOW GRANTS FOR ") + account).split(u'\n');
    lines.sort();
    return lines;
  }
  QString HostCaption() const {
    return Sandbox.Host + QLatin1Char(':') + QString::number(Sandbox.Port);
  }

  // Pictures of the window in the light and the dark skin (only when
  // pictures are asked for: the skin is the application's).
  void Shots(QWidget *window, const QString &name) {
    if (qEnvironmentVariable("TESSALY_SHOT_DIR").isEmpty())
      return;
    Process();
    Shoot(window, name);
    TSkinController::Instance()->SetSkinName(QStringLiteral("Dark"));
    Process();
    Shoot(window, name);
    TSkinController::Instance()->SetSkinName(QStringLiteral("Light"));
    Process();
  }

  QStringList Accounts;
  std::unique_ptr<TMyClassFactory> Factory;
};
