#pragma once

// The pages and dialogs of a table's parts over a scratch database of the
// sandbox: the batches the model runs are captured as they run, the
// mariadb client reads the result back, and a modal dialog of the test's
// choice is filled and closed by the test while message boxes get the
// scripted answers.

#include "appcore/DDLCommitHook.h"
#include "appcore/ServerKindPrompts.h"
#include "appcore/forms/SSHLoginPromptF.h"
#include "metadata/MySQLMetaObjects.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/metadata/MetaTestSupport.h"

#include <QProcess>

#include <functional>
#include <memory>

class TablePartsTest : public DBDependTest {
protected:
  // The statements that create the test's tables.
  virtual QString Fixture() const = 0;

  void SetUp() override {
    DBDependTest::SetUp();
    if (HasFatalFailure())
      return;
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    ASSERT_EQ(Scratch->Exec(Fixture()), QString());
    Db = Connected("shop", Scratch->Name());
    // names bare where the server takes them so: the texts read as written
    // by hand, and names that need quotes still get them
    Db->SetUseQuotes(false);
    Db->Tables()->RefreshNames();
    Ddl = std::make_unique<TDdlHookCapture>(TDdlHookCapture::Run);
    InstallServerKindDialogs();
    // Message boxes take the scripted answers; the dialog under test is
    // handed to the test's handler, which fills and closes it.
    SetDialogRunHook([this](QDialog *dialog) {
      auto *form = qobject_cast<TMessageForm *>(dialog);
      if (!form && OnDialog) {
        auto handler = OnDialog;
        QMetaObject::invokeMethod(
            dialog, [handler, dialog] { handler(dialog); }, Qt::QueuedConnection);
        return;
      }
      Dialogs.Shown << (form ? form->Model().Message : dialog->windowTitle());
      int result = mrOk;
      if (!Dialogs.Answers.empty()) {
        result = Dialogs.Answers.front();
        Dialogs.Answers.pop_front();
      } else if (form && form->Model().CancelIndex >= 0) {
        result = form->Model().CancelResult();
      }
      QMetaObject::invokeMethod(
          dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    });
  }
  void TearDown() override {
    Ddl.reset();
    ServerKindPrompts() = TServerKindPrompts();
    SetCompileWindowHook({});
    Process();
    DBDependTest::TearDown();
    Scratch.reset();
  }

  // What the mariadb client answers, rows by tabs and lines.
  QString Client(const QString &sql) {
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {"--no-defaults", "-h", Sandbox.Host, "-P", QString::number(Sandbox.Port), "-u",
                  Sandbox.User, "-p" + Sandbox.Password, "-N", "-B", "-e", sql, Scratch->Name()});
    EXPECT_TRUE(client.waitForFinished(30000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
  }
  QString ShowCreate(const QString &table) {
    const QString row = Client("SHOW CREATE TABLE `" + table + "`");
    return row.mid(row.indexOf('\t') + 1).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
  }
  TMyTable *Table(const QString &name) {
    TMyTable *table = Db->Tables()->FindByName(name);
    if (table)
      table->Refresh();
    return table;
  }

  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  std::unique_ptr<TDdlHookCapture> Ddl;
  // The dialog the code under test runs modally (not a message box).
  std::function<void(QDialog *)> OnDialog;
};
