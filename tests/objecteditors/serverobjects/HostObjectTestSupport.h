#pragma once

// The host-object editors on the sandbox: its host from the process-wide
// host list, connected, and the federated servers the tests make dropped
// again (their names are the test process's own, for tests running in
// parallel on the one server).

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/ServerObjectsLock.h"

#include "metadata/MySQLMetaDatabase.h"
#include "metadata/ServObjMeta.h"
#include "shell/BaseChildF.h"
#include "shell/VantixBaseF.h"

#include <QProcess>
#include <optional>

class HostObjectTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    ObjectsLock.emplace(Sandbox.Port);
    ASSERT_TRUE(ObjectsLock->Locked());
    HostList().SetAllDatabases(Repository().Databases());
    Db = Connected(QStringLiteral("hostobj"), QStringLiteral("mysql"));
    Host = qobject_cast<TMyHost *>(
        HostList().GetByName(Db->Host(), Db->Port(), Repository().Databases(), dbctDirect));
    ASSERT_NE(Host, nullptr);
    if (!Host->Active()) {
      ASSERT_TRUE(Host->Connect());
    }
  }
  void TearDown() override {
    for (QPointer<QWidget> &w : Windows) {
      if (auto *child = qobject_cast<TfmBaseChild *>(w.data()))
        child->SetCloseWithoutQuestions(true);
      if (auto *form = qobject_cast<TVantixBaseForm *>(w.data()))
        form->Free();
    }
    Process();
    for (const QString &name : Made)
      tessaly::test::ExecOnSandbox(Sandbox, QStringLiteral("DROP SERVER IF EXISTS ") + name);
    HostList().Clear();
    HostList().SetAllDatabases(nullptr);
    DBDependTest::TearDown();
  }

  // A federated-server name of this process, dropped after the test.
  QString ServerName(const QString &base) {
    const QString name =
        QStringLiteral("tess_%1_%2").arg(base).arg(QCoreApplication::applicationPid());
    tessaly::test::ExecOnSandbox(Sandbox, QStringLiteral("DROP SERVER IF EXISTS ") + name);
    Made << name;
    return name;
  }
  // What the mariadb client reads (tabs between the values, a line per row).
  QString Client(const QString &sql) {
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {"--no-defaults", "-h", Sandbox.Host, "-P", QString::number(Sandbox.Port), "-u",
                  Sandbox.User, "-p" + Sandbox.Password, "-N", "-B", "-r", "-e", sql});
    EXPECT_TRUE(client.waitForFinished(30000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
  }
  QString ServerRow(const QString &name) {
    return Client(QStringLiteral("SELECT Host, Port, Username, Password, Db FROM mysql.servers "
                                 "WHERE Server_name = '%1'")
                      .arg(name));
  }
  template <class T> T *Track(T *window) {
    Windows << window;
    return window;
  }
  QString Shown() const { return Dialogs.Shown.join('\n'); }

  TMyDatabase *Db = nullptr;
  TMyHost *Host = nullptr;
  QStringList Made;
  // held while the test has server objects of its own
  std::optional<tessaly::test::ServerObjectsLock> ObjectsLock;
  QList<QPointer<QWidget>> Windows;
};
