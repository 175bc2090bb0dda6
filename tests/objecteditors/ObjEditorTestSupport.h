#pragma once

// The editors of routines, events and databases against a scratch database
// of the sandbox; every change is read back by the mariadb client.

#include "tests/frames/DBDependTestSupport.h"

#include "appcore/MyClassFactory.h"
#include "dataview/MyDataFm.h"
#include "metadata/MySQLMetaDatabase.h"
#include "shell/BaseChildF.h"
#include "tests/support/WaitUntil.h"

#include <QProcess>

using tessaly::test::WaitUntil;

// What the mariadb client, a session of its own, answers in the database:
// rows by tabs and lines (the client's own escaping of line breaks: "\n").
inline QString MariaDbClient(const tessaly::test::MySqlServer &server, const QString &database,
                             const QString &sql) {
  QProcess client;
  client.start(QStringLiteral("mariadb"),
               {"--no-defaults", "-h", server.Host, "-P", QString::number(server.Port), "-u",
                server.User, "-p" + server.Password, "-N", "-B", "-D", database, "-e", sql});
  EXPECT_TRUE(client.waitForFinished(30000));
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
}

// A server of these tests' own for what changes a server as a whole
// (accounts, engine plugins), so that the shared sandbox keeps its state;
// it stores names in lower case, which the view editor's tests need too.
inline tessaly::test::PrivateMariaDb &ObjEditorPrivateServer() {
  static tessaly::test::PrivateMariaDb server({QStringLiteral("--lower-case-table-names=1")});
  return server;
}

class ObjEditorTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Factory.DataFrame.Register<TMyDataFrame>();
    SetClassFactory(&Factory);
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    Db = Connected(QStringLiteral("objed"), Scratch->Name());
  }
  void TearDown() override {
    for (QPointer<QWidget> &w : Windows) {
      if (auto *child = qobject_cast<TfmBaseChild *>(w.data()))
        child->SetCloseWithoutQuestions(true);
      if (auto *form = qobject_cast<TVantixBaseForm *>(w.data()))
        form->Free();
      else
        delete w.data();
    }
    Process();
    SetClassFactory(nullptr);
    DBDependTest::TearDown();
    Scratch.reset();
  }

  // What the mariadb client answers in the scratch database, rows by tabs
  // and lines (the client's own escaping of line breaks: "\n").
  QString Client(const QString &sql) { return ClientOn(Sandbox, Scratch->Name(), sql); }
  static QString ClientOn(const tessaly::test::MySqlServer &server, const QString &database,
                          const QString &sql) {
    return MariaDbClient(server, database, sql);
  }
  // A registration of a database of another server, connected.
  TMyDatabase *ConnectedOn(const tessaly::test::MySqlServer &server, const QString &alias,
                           const QString &name) {
    TMyDatabase *db = Register(alias, name);
    db->SetHost(server.Host);
    db->SetPort(QString::number(server.Port));
    db->SetLogin(server.User);
    db->SetPassword(server.Password);
    EXPECT_TRUE(db->Connect());
    return db;
  }
  template <class T> T *Track(T *window) {
    Windows << window;
    return window;
  }
  QString Shown() const { return Dialogs.Shown.join('\n'); }

  TMyClassFactory Factory;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QList<QPointer<QWidget>> Windows;
};
