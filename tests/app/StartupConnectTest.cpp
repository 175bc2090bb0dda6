// The registrations marked to connect at program start, when the server of
// one of them does not answer.

#include "ProgramFixture.h"

#include "appcore/GlobalDm.h"
#include "foundation/forms/krDialogs.h"
#include "shell/ExplorerLink.h"

#include <QHostAddress>
#include <QTcpServer>

namespace {

// Needs a started program, as the registration goes into the repository of its server kind. The
// port comes apart from the server, so one server can be registered at a port that answers and at
// one that does not.
TMyDatabase *RegisterAutoConnect(const QString &alias, const QString &name,
                                 const tessaly::test::MySqlServer &server, quint16 port) {
  auto *db = qobject_cast<TMyDatabase *>(GetServerKind()->Repository()->RegisterDatabase());
  db->SetAlias(alias);
  db->SetName(name);
  db->SetHost(server.Host);
  db->SetPort(QString::number(port));
  db->SetLogin(server.User);
  db->SetPassword(server.Password);
  db->SetLoginPrompt(false);
  db->setProperty("AutoConnect", true);
  return db;
}

// Looked up afresh in the program now started, so a later start checks what was read back from the
// store.
TMyDatabase *Registered(const QString &alias) {
  return qobject_cast<TMyDatabase *>(
      GetServerKind()->Repository()->Databases()->FindByAlias(alias, true));
}

} // namespace

TEST_F(EntryPoints, AtStartUpTheErrorOfADatabaseThatCannotConnectNamesItAndNothingIsLost) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // A port nobody listens on: the server of that registration is down.
  quint16 downPort = 0;
  {
    // Listening without a port number lets the system pick a free one. The probe closes at the end
    // of the block, so a connection to that port is refused afterwards.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    downPort = probe.serverPort();
  }
  StartProgram([&](TfmMain *) {
    RegisterAutoConnect(QStringLiteral("orders"), scratch.Name(), sandbox, downPort);
    RegisterAutoConnect(QStringLiteral("stock"), scratch.Name(), sandbox, sandbox.Port);
    // Stores both registrations for the two starts below, which read them back.
    dmGlobal()->SaveRepositoryAfterChange();
  });

  QStringList shown;
  bool stockConnected = false;
  StartProgram([&](TfmMain *main) {
    main->show();
    SetDialogRunHook([&](QDialog *box) {
      auto *form = qobject_cast<TMessageForm *>(box);
      shown << (form ? form->Model().Message : box->windowTitle());
      // Queued, so the dialog is closed from its event loop and not from inside the hook.
      QMetaObject::invokeMethod(
          box, [box] { box->done(mrOk); }, Qt::QueuedConnection);
    });
    // The start-up timer of the main window connects the marked ones.
    QTimer *startUp = main->tmHideSplash();
    startUp->start(0);
    // The timer is looked at again only after processEvents returns, so a handler that opens
    // dialogs has finished by then.
    while (startUp->isActive())
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    SetDialogRunHook(nullptr);
    TMyDatabase *stock = Registered(QStringLiteral("stock"));
    // Kept in a flag, since the check comes after this program has ended.
    stockConnected = stock && stock->Active();
    if (stock && stock->Active())
      main->Explorer()->CloseDatabase(stock);
  });
  ASSERT_EQ(shown.size(), 1) << shown.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Cannot connect to the database orders.")))
      << shown.first().toStdString();
  // The client library of MySQL numbers its errors from 2000, such as 2003 for a refused TCP
  // connection.
  EXPECT_TRUE(shown.first().contains(QStringLiteral("ERROR 20"))) << shown.first().toStdString();
  EXPECT_TRUE(stockConnected);

  // Both registrations are kept as they were, to connect at the next start.
  StartProgram([&](TfmMain *) {
    // The failed connection must not have cleared the mark or changed the name.
    for (const char *alias : {"orders", "stock"}) {
      TMyDatabase *db = Registered(QLatin1String(alias));
      ASSERT_NE(db, nullptr) << alias;
      EXPECT_TRUE(db->AutoConnect()) << alias;
      EXPECT_EQ(db->Name(), scratch.Name()) << alias;
    }
    EXPECT_EQ(Registered(QStringLiteral("orders"))->Port(), QString::number(downPort));
  });
}
