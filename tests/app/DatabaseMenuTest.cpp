// The main window's Database menu and the explorer's database popup in the
// running program, as the user reads them: their entries in order, with a
// bar between the groups, also where a group's first entry is not offered.

#include "tests/app/ProgramTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"

#include "explorer/BaseDBExplorerF.h"
#include "platform/ui/TreeList.h"
#include "registration/BaseRegDBOptionsF.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/AppShellSettings.h"
#include "shell/OkCancelFr.h"
#include "sqlwindows/BaseSQLEditorF.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

class DatabaseMenu : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY)"); }
};

// The entries of a menu as the user reads them, "-" for a bar.
QString Entries(const QMenu *menu) {
  QStringList entries;
  for (QAction *a : menu->actions())
    if (a->isSeparator())
      entries << QStringLiteral("-");
    else if (a->isVisible())
      entries << ShownText(a->text().section(QLatin1Char('\t'), 0, 0));
  return entries.join(QStringLiteral(", "));
}

// The menu of the main menu bar's entry, prepared as it is when it opens.
QMenu *MenuBarMenu(QWidget *main, const QString &caption) {
  for (QMenuBar *bar : main->findChildren<QMenuBar *>())
    for (QAction *a : bar->actions())
      if (a->menu() && ReadCaption(a) == caption) {
        Q_EMIT a->menu()->aboutToShow();
        QCoreApplication::processEvents();
        return a->menu();
      }
  return nullptr;
}

// The entry of the main menu bar's menu, as the user finds it there.
QAction *MenuBarItem(QWidget *main, const QString &menu, const QString &caption) {
  QMenu *shown = MenuBarMenu(main, menu);
  return shown ? MenuItem(shown, caption) : nullptr;
}

// The sessions the server holds in the database, as the mariadb client,
// another session, counts them.
int SessionsIn(const MySqlServer &server, const QString &database) {
  QProcess client;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
  client.setProcessEnvironment(env);
  client.start(
      QStringLiteral("mariadb"),
      {QStringLiteral("-h"), server.Host, QStringLiteral("-P"), QString::number(server.Port),
       QStringLiteral("-u"), server.User, QStringLiteral("-N"), QStringLiteral("-B"),
       QStringLiteral("-e"),
       QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE DB = '%1'")
           .arg(database)});
  if (!client.waitForFinished(60000) || client.exitCode() != 0)
    return -1;
  return QString::fromUtf8(client.readAllStandardOutput()).trimmed().toInt();
}

QPoint PressNode(TExplorerTree *tree, TTreeListNode *node) {
  tree->scrollTo(tree->Model()->IndexOf(node));
  QCoreApplication::processEvents();
  const QPoint at = tree->visualRect(tree->Model()->IndexOf(node)).center();
  QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
  QCoreApplication::processEvents();
  return at;
}

} // namespace

// Register Host is not offered here, so Unregister Host, the rest of its
// group, ran into the registration entries above it without a bar; the
// same in the popup of a host node, where Register Database stands alone
// in its group. The Registration Manager opens a window, not a dialog: its
// entry ends without dots.
TEST_F(DatabaseMenu, EntriesReadAsTheyShouldAndGroupsStayApart) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("shop"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();

    QMenu *menu = MenuBarMenu(main, QStringLiteral("Database"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Entries(menu).toStdString(),
              "Register Database..., Unregister Database, Database Registration Info..., "
              "Database Registration Manager, -, Unregister Host, -, Connect to Database, "
              "Disconnect from Database, Disconnect from All Databases, -, Create Database..., "
              "Drop Database, -, New Object..., Duplicate Object..., -, Exit");

    TExplorerTree *tree = explorer->MainTree();
    tree->setFocus();
    TTreeListNode *database = tree->FindNodeByText(db->Alias());
    ASSERT_NE(database, nullptr);
    TTreeListNode *server = database->Parent();
    while (server && explorer->GetNodeKind(server) != enkServer)
      server = server->Parent();
    ASSERT_NE(server, nullptr);
    QMenu *popup = RightClick(tree->viewport(), PressNode(tree, server));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Entries(popup).toStdString(),
              "Disconnect from all databases on this host, -, Create Database, -, "
              "Register Database..., -, Unregister Host, Server properties..., -, View Mode, -, "
              "Refresh Server Objects of " +
                  server->Text().toStdString() +
                  " on Connection, -, Tabs, -, Find Object..., Find Next Object, -, Server Tools");
    Shoot(popup, QStringLiteral("explorer-host-popup"));
    ClosePopups();
  });
}

// The connection commands of the Database menu, run from the menu bar on
// the focused node, as the server sees them; Unregister Host on the host
// node, answered Yes, takes every registration of that host away.
TEST_F(DatabaseMenu, TheConnectionAndHostCommandsDoTheirWorkOnTheServer) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *shop = RegisterConnected(QStringLiteral("shop"), Sandbox, *Scratch);
    TMyDatabase *stock = RegisterConnected(QStringLiteral("stock"), Sandbox, *Scratch);
    ASSERT_NE(shop, nullptr);
    ASSERT_NE(stock, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(shop, true);
    explorer->OpenDatabase(stock, true);
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    tree->setFocus();
    auto run = [&](const QString &node, const QString &caption) {
      TTreeListNode *focused = tree->FindNodeByText(node);
      if (!focused)
        return QStringLiteral("no node ") + node;
      tree->SetFocusedNode(focused);
      explorer->UpdateActions();
      QAction *item = MenuBarItem(main, QStringLiteral("Database"), caption);
      if (!item || !item->isVisible())
        return QStringLiteral("no entry ") + caption;
      if (!item->isEnabled())
        return caption + QStringLiteral(" is disabled");
      item->trigger();
      QCoreApplication::processEvents();
      return QString();
    };
    ASSERT_GT(SessionsIn(Sandbox, Scratch->Name()), 0);

    EXPECT_EQ(run(QStringLiteral("shop"), QStringLiteral("Disconnect from All Databases")),
              QString());
    EXPECT_FALSE(shop->Active());
    EXPECT_FALSE(stock->Active());
    EXPECT_TRUE(WaitUntil([&] { return SessionsIn(Sandbox, Scratch->Name()) == 0; }));

    EXPECT_EQ(run(QStringLiteral("shop"), QStringLiteral("Connect to Database")), QString());
    EXPECT_TRUE(shop->Active());
    EXPECT_FALSE(stock->Active());
    EXPECT_GT(SessionsIn(Sandbox, Scratch->Name()), 0);
    EXPECT_EQ(run(QStringLiteral("shop"), QStringLiteral("Disconnect from Database")), QString());
    EXPECT_FALSE(shop->Active());
    EXPECT_TRUE(WaitUntil([&] { return SessionsIn(Sandbox, Scratch->Name()) == 0; }));

    QStringList asked;
    SetDialogRunHook([&](QDialog *dialog) {
      if (auto *message = qobject_cast<TMessageForm *>(dialog)) {
        asked << message->Model().Message;
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->done(mrYes); }, Qt::QueuedConnection);
      }
    });
    const QString host = Sandbox.Host + QLatin1Char(':') + QString::number(Sandbox.Port);
    EXPECT_EQ(run(host, QStringLiteral("Unregister Host")), QString());
    SetDialogRunHook(nullptr);
    EXPECT_EQ(
        asked,
        QStringList{QStringLiteral("Are you sure you want to unregister host '%1'?").arg(host)});
    TManagerDatabases *registered = GetServerKind()->Repository()->Databases();
    EXPECT_EQ(registered->FindByAlias(QStringLiteral("shop"), true), nullptr);
    EXPECT_EQ(registered->FindByAlias(QStringLiteral("stock"), true), nullptr);
    EXPECT_EQ(tree->FindNodeByText(QStringLiteral("shop")), nullptr);
    EXPECT_EQ(tree->FindNodeByText(host), nullptr);
  });
}

// Drop Database of the Database menu on a database that is not connected
// connects it, asks, drops it on the server and takes its registration
// away, as the explorer popup's Drop Database does; the menu offered it
// only for a connected database.
TEST_F(DatabaseMenu, DropDatabaseDropsADisconnectedDatabase) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *shop = RegisterConnected(QStringLiteral("shop"), Sandbox, *Scratch);
    ASSERT_NE(shop, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(shop, true);
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    tree->setFocus();
    TTreeListNode *node = tree->FindNodeByText(QStringLiteral("shop"));
    ASSERT_NE(node, nullptr);
    tree->SetFocusedNode(node);
    explorer->UpdateActions();
    QAction *disconnect =
        MenuBarItem(main, QStringLiteral("Database"), QStringLiteral("Disconnect from Database"));
    ASSERT_NE(disconnect, nullptr);
    disconnect->trigger();
    QCoreApplication::processEvents();
    ASSERT_FALSE(shop->Active());

    // The states as the idle update leaves them.
    explorer->UpdateActions();
    main->UpdateActions();
    QAction *drop = MenuBarItem(main, QStringLiteral("Database"), QStringLiteral("Drop Database"));
    ASSERT_NE(drop, nullptr);
    ASSERT_TRUE(drop->isVisible());
    ASSERT_TRUE(drop->isEnabled());
    QStringList asked;
    SetDialogRunHook([&](QDialog *dialog) {
      if (auto *message = qobject_cast<TMessageForm *>(dialog)) {
        asked << message->Model().Message;
        QMetaObject::invokeMethod(
            dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
      }
    });
    drop->trigger();
    QCoreApplication::processEvents();
    SetDialogRunHook(nullptr);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith("Are you sure you want to drop the Database 'shop'?"))
        << asked.first().toStdString();
    EXPECT_EQ(ExecOnSandbox(Sandbox, QStringLiteral("USE `%1`").arg(Scratch->Name())).left(16),
              QStringLiteral("Unknown database"));
    EXPECT_EQ(GetServerKind()->Repository()->Databases()->FindByAlias(QStringLiteral("shop"), true),
              nullptr);
    EXPECT_EQ(tree->FindNodeByText(QStringLiteral("shop")), nullptr);
  });
}

// An open SQL editor of a database whose alias is changed in Database
// Registration Info names the new alias in its caption and its database
// box, and the main window's caption names it too; they kept the old one,
// and the box showed no database at all once its list was filled again.
TEST_F(DatabaseMenu, AnOpenEditorFollowsTheRenamedRegistration) {
  StartProgram([&](TfmMain *main) {
    // Windows not maximized: the main caption names the current database.
    ShellSettings()->SetMDIChildState(wsNormal);
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("shop"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    tree->setFocus();
    tree->SetFocusedNode(tree->FindNodeByText(QStringLiteral("shop")));
    explorer->UpdateActions();
    main->UpdateActions();
    QAction *open = MenuBarItem(main, QStringLiteral("Tools"), QStringLiteral("Show SQL Editor"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    QCoreApplication::processEvents();
    auto *editor = ShownWindows<TfmBaseSQLEditor>().value(0);
    ASSERT_NE(editor, nullptr);
    const QString name = QStringLiteral(" [") + Scratch->Name() + QLatin1Char(']');
    ASSERT_EQ(editor->windowTitle(), QStringLiteral("SQL Editor - [shop]"));
    ASSERT_EQ(editor->icbDatabases()->currentText(), QStringLiteral("shop") + name);
    ASSERT_TRUE(main->windowTitle().endsWith(QStringLiteral(" - shop") + name))
        << main->windowTitle().toStdString();

    bool renamed = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      auto *dialog = qobject_cast<TfmBaseRegDBOptions *>(QApplication::activeModalWidget());
      if (!dialog || renamed)
        return;
      renamed = true;
      dialog->edAlias()->setText(QStringLiteral("store & more"));
      dialog->OkCancel()->buOK()->click();
      if (dialog->isVisible())
        dialog->done(mrCancel);
    });
    poll.start();
    QAction *info =
        MenuBarItem(main, QStringLiteral("Database"), QStringLiteral("Database Registration Info"));
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->isEnabled());
    info->trigger();
    poll.stop();
    QCoreApplication::processEvents();
    ASSERT_TRUE(renamed);
    ASSERT_EQ(db->Alias(), QStringLiteral("store & more"));
    EXPECT_EQ(editor->windowTitle().toStdString(), "SQL Editor - [store & more]");
    EXPECT_EQ(editor->icbDatabases()->currentText().toStdString(),
              ("store & more" + name).toStdString());
    EXPECT_EQ(editor->ManagerDatabase(), db);
    EXPECT_TRUE(main->windowTitle().endsWith(QStringLiteral(" - store & more") + name))
        << main->windowTitle().toStdString();
    // The panel under the tree names it too, once its list is read again.
    EXPECT_TRUE(WaitUntil([explorer] {
      return explorer->paObjects()->toolTip() == QLatin1String("store & more");
    })) << explorer->paObjects()->toolTip().toStdString();
    Shoot(main, QStringLiteral("editor-after-registration-rename"));
  });
}
