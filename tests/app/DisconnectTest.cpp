// Disconnect in the explorer while an SQL editor of the database holds a
// transaction with a change not committed yet: the user is asked once, and
// the answer decides, seen from another session of the server.

#include "tests/app/ProgramTestSupport.h"

#include "appcore/EnvironmentOptions.h"
#include "platform/ui/TreeList.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "editor/SQLUniMemo.h"

#include <QAbstractButton>
#include <QAction>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

// What the mariadb client, another session, reads: the rows of t, one line.
QString RowsSeenOutside(const MySqlServer &server, const QString &database) {
  QProcess client;
  client.setProcessEnvironment([&] {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MYSQL_PWD"), server.Password);
    return env;
  }());
  client.start(QStringLiteral("mariadb"),
               {QStringLiteral("-h"), server.Host, QStringLiteral("-P"),
                QString::number(server.Port), QStringLiteral("-u"), server.User,
                QStringLiteral("-N"), QStringLiteral("-B"), database, QStringLiteral("-e"),
                QStringLiteral("SELECT a FROM t ORDER BY a")});
  if (!client.waitForFinished(60000) || client.exitCode() != 0)
    return QStringLiteral("(client failed: %1)")
        .arg(QString::fromUtf8(client.readAllStandardError()));
  return QString::fromUtf8(client.readAllStandardOutput()).replace(u'\n', u' ').trimmed();
}

class DisconnectWithTransaction : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (a INT) ENGINE=InnoDB"); }
};

} // namespace

TEST_F(DisconnectWithTransaction, AsksOnceAndTheAnswerDecides) {
  struct Case {
    const char *answer; // the button pressed
    bool connected;     // the database after Disconnect
    const char *seen;   // the rows another session reads then
  };
  const Case cases[] = {
      {"Cancel", true, ""},
      {"&Commit", false, "1"},
      {"&Rollback", false, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(Scratch->Exec("DELETE FROM t"), QString());
    QStringList asked;
    // Every question that comes up is written down and answered with the
    // case's button.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      if (!box || !box->isVisible())
        return;
      QStringList buttons;
      QAbstractButton *press = nullptr;
      for (QAbstractButton *b : box->buttons()) {
        buttons << b->text();
        if (b->text() == QLatin1String(c.answer))
          press = b;
      }
      asked << box->text() + QStringLiteral(" | ") + buttons.join(u',');
      if (press)
        press->click();
      else
        box->reject();
    });
    answerer.start(20);
    StartProgram([&](TfmMain *main) {
      main->show();
      // The question is asked, not answered by the option.
      GetMyAppSettings()->Tools()->SetDisableTransactConfirm(false);
      TMyDatabase *db = RegisterConnected(QStringLiteral("tran"), Sandbox, *Scratch);
      ASSERT_NE(db, nullptr);
      db->setProperty("UseTransactions", true);
      db->setProperty("AutoCommit", false);
      TfmBaseDBExplorer *explorer = DBExplorer();
      ASSERT_NE(explorer, nullptr);
      main->TimerTimer();
      ASSERT_TRUE(explorer->OpenDatabase(db, false));
      MainEntryPoints().OpenToolWindow(3, db, true);
      const QList<TfmBaseSQLEditor *> editors = ShownWindows<TfmBaseSQLEditor>();
      ASSERT_EQ(editors.size(), 1);
      QPointer<TfmBaseSQLEditor> editor = editors[0];
      // However the case ends, the program closes without a question.
      struct Closer {
        QTimer &Answerer;
        QPointer<TfmBaseSQLEditor> &Editor;
        ~Closer() {
          Answerer.stop();
          if (!Editor)
            return;
          if (Editor->DataFrame() && Editor->DataFrame()->InTransaction())
            Editor->DataFrame()->Rollback();
          Editor->SetCloseWithoutQuestions(true);
        }
      } closer{answerer, editor};
      editor->smmEdit()->SetText(QStringLiteral("INSERT INTO t VALUES (1)"));
      editor->Action(QStringLiteral("aRunQuery"))->trigger();
      ASSERT_TRUE(WaitUntil([&] {
        return editor->DataFrame() && !editor->DataFrame()->Executing() &&
               !editor->DataFrame()->IsAfterOpen();
      }));
      ASSERT_TRUE(editor->DataFrame()->InTransaction());
      ASSERT_EQ(RowsSeenOutside(Sandbox, Scratch->Name()), QString());

      // The explorer's Disconnect on the database's node.
      TTreeListNode *node = explorer->MainTree()->FindNodeByText(db->Alias());
      ASSERT_NE(node, nullptr);
      explorer->MainTree()->SetFocusedNode(node);
      explorer->UpdateActions();
      QAction *disconnect = explorer->Action(QStringLiteral("aDisconnectFromDB"));
      ASSERT_TRUE(disconnect && disconnect->isEnabled());
      disconnect->trigger();
      QCoreApplication::processEvents();

      ASSERT_EQ(asked.size(), 1) << asked.join(u'\n').toStdString();
      EXPECT_TRUE(
          asked.first().endsWith(QStringLiteral("Commit transaction? | &Commit,&Rollback,Cancel")))
          << asked.first().toStdString();
      EXPECT_EQ(db->Active(), c.connected);
      ASSERT_TRUE(editor);
      EXPECT_EQ(RowsSeenOutside(Sandbox, Scratch->Name()), QString::fromLatin1(c.seen));
      if (c.connected) {
        // The window keeps its database and the transaction its change: a
        // commit now shows the row to the other session.
        EXPECT_EQ(editor->ManagerDatabase(), db);
        ASSERT_TRUE(editor->DataFrame() && editor->DataFrame()->InTransaction());
        editor->DataFrame()->Commit();
        EXPECT_EQ(RowsSeenOutside(Sandbox, Scratch->Name()), QStringLiteral("1"));
      } else {
        EXPECT_EQ(editor->ManagerDatabase(), nullptr);
      }
    });
  }
}
