// The compile window as the DDL commit hook shows it, on the sandbox
// MariaDB: what executing, editing, a server error and cancelling do, and
// what the confirmation option becomes.

#include "sqlwindows/CompileF.h"

#include "appcore/DDLCommitHook.h"
#include "appcore/MyAppSettings.h"
#include "appcore/MyServer.h"
#include "editor/BaseEditFrame.h"
#include "editor/SQLUniMemo.h"
#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaDatabase.h"

#include "tests/support/Screenshots.h"
#include "tests/support/WindowShots.h"
#include "tests/support/SettingsTestSupport.h"
#include "tests/support/TestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QString AppKey = QStringLiteral("\\Software\\Vantix\\Tessaly");

// An empty error text leaves out the whole error block. Lines end in CR LF, and two blank lines
// part the SQL from the error heading.
TEST(CompileInformation, SqlBlockAndErrorBlock) {
  EXPECT_EQ(CompileInformationText(QStringLiteral("DROP TABLE t"), QString()),
            QStringLiteral("--------------- SQL ---------------\r\n\r\nDROP TABLE t"));
  EXPECT_EQ(CompileInformationText(QStringLiteral("DROP TABLE t"), QStringLiteral("Unknown table")),
            QStringLiteral("--------------- SQL ---------------\r\n\r\nDROP TABLE t\r\n\r\n\r\n"
                           "---------- ERROR MESSAGE ----------\r\n\r\nUnknown table"));
}

// A registered database connected to the sandbox server, the confirmation
// on and the compile window installed as the hook's window. Each shown
// window runs the next step of Steps; message boxes take the next answer.
class CompileWindow : public ::testing::Test {
protected:
  // Builds from the outside in: settings, repository, scratch database, then the connected
  // database object, and the dialog hook last. A failed ASSERT here skips the test body but not
  // TearDown, which therefore has to cope with a half-built fixture.
  void SetUp() override {
    EnsureTestAppConsts();
    Settings = std::make_unique<TMyAppSettings>();
    Settings->SetKeyPath(AppKey);
    SetAppSettings(Settings.get());
    // With this option off, ConfirmDDLCommit runs the statement without a window and no step would
    // be taken.
    Settings->Confirmations()->SetShowCompileWindow(true);
    Kind = std::make_unique<TMyServer>();
    Repository.reset(Kind->CreateRepository(nullptr));
    Repository->SetRootKey(HKEY_CURRENT_USER);
    Repository->SetKeyPath(Kind->GetRepositoryKey());
    Kind->InitMainRepository(Repository.get());
    QString whyNot;
    ASSERT_TRUE(tessaly::test::FindSandboxServer(Server, whyNot)) << whyNot.toStdString();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Server);
    ASSERT_EQ(Scratch->Exec(QStringLiteral("CREATE TABLE t (id INT)")), QString());
    DB = qobject_cast<TMyDatabase *>(Repository->RegisterDatabase());
    DB->SetAlias(QStringLiteral("compile"));
    DB->SetName(Scratch->Name());
    DB->SetHost(Server.Host);
    DB->SetPort(QString::number(Server.Port));
    DB->SetLogin(Server.User);
    DB->SetPassword(Server.Password);
    ASSERT_TRUE(DB->Connect());
    InstallCompileWindow();
    // Plays the user for every dialog. The zero timers put the answer off until an event loop
    // runs, and with the dialog as their context they are dropped if it is destroyed first.
    SetDialogRunHook([this](QDialog *dialog) {
      if (auto *box = qobject_cast<TMessageForm *>(dialog)) {
        Questions << box->Model().Message;
        // An unexpected question gets OK and so cannot block the run; it still shows up in
        // Questions.
        const int answer = Answers.isEmpty() ? mrOk : Answers.takeFirst();
        QTimer::singleShot(0, dialog, [dialog, answer] { dialog->done(answer); });
      } else if (auto *form = qobject_cast<TfmCompile *>(dialog)) {
        ++Shown;
        QTimer::singleShot(0, form, [this, form] {
          // One window may take several steps: the loop goes on until a step closes it, and what
          // is left waits for the next window. Each step is removed before it is called, so none
          // runs twice.
          while (!Steps.isEmpty() && form->isVisible())
            Steps.takeFirst()(form);
          if (form->isVisible())
            form->done(mrCancel); // the steps ran out: the user cancels
        });
      }
    });
  }
  // The hook goes first because it captures this fixture. The global pointers to the repository
  // and the settings are cleared before the objects behind them are destroyed, and the repository
  // goes before the TMyServer that created it.
  void TearDown() override {
    SetDialogRunHook(nullptr);
    RemoveCompileWindow();
    if (DB && DB->Active())
      DB->Disconnect();
    SetMainRepository(nullptr);
    Repository.reset();
    Kind.reset();
    SetAppSettings(nullptr);
  }
  // Whether t has the column, as a second session sees it.
  bool HasColumn(const QString &name) const {
    // Exec returns the error text, so empty means that the SELECT worked. Any other failure of the
    // query also reads as a missing column.
    return Scratch->Exec(QStringLiteral("SELECT %1 FROM t").arg(name)).isEmpty();
  }

  // Declared first, so it is in place before SetUp writes settings and is destroyed after all the
  // members below.
  TRegistryFileScope FRegistry;
  std::unique_ptr<TMyAppSettings> Settings;
  std::unique_ptr<TMyServer> Kind;
  std::unique_ptr<TMetaRepository> Repository;
  tessaly::test::MySqlServer Server;
  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  // Null until SetUp has registered the database, which is what TearDown checks before it
  // disconnects.
  TMyDatabase *DB = nullptr;
  // Steps, Questions and Answers script one test and record what it was asked; Shown counts
  // compile windows only, not message boxes.
  QList<std::function<void(TfmCompile *)>> Steps;
  QStringList Questions;
  QList<int> Answers;
  int Shown = 0;
};

TEST_F(CompileWindow, ExecuteRunsTheTextAndClosesTheWindow) {
  Steps << [](TfmCompile *f) { f->buRepeat()->click(); };
  EXPECT_TRUE(ConfirmDDLCommit(*DB, QStringLiteral("ALTER TABLE t ADD a INT"), DB));
  EXPECT_EQ(Shown, 1);
  EXPECT_TRUE(Questions.isEmpty());
  EXPECT_TRUE(HasColumn(QStringLiteral("a")));
}

// All three steps act on the same window, since answering No leaves it open. The statement given
// to ConfirmDDLCommit adds "original" and the edit adds "edited", so the columns tell which text
// ran.
TEST_F(CompileWindow, AnEditedTextAsksBeforeItRunsAndNoRunsNothing) {
  Steps << [](TfmCompile *f) {
    f->frmSql()->SetText(QStringLiteral("ALTER TABLE t ADD edited INT"));
    EXPECT_TRUE(f->IsSqlChanged());
  };
  Steps << [this](TfmCompile *f) {
    // Queued just before the click, because the message box opens and closes within click() and
    // the checks after it already see the result.
    Answers << mrNo;
    f->buRepeat()->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(HasColumn(QStringLiteral("edited")));
  };
  Steps << [this](TfmCompile *f) {
    Answers << mrYes;
    f->buRepeat()->click();
  };
  EXPECT_TRUE(ConfirmDDLCommit(*DB, QStringLiteral("ALTER TABLE t ADD original INT"), DB));
  // One question for each click: the No does not settle the matter for the second attempt.
  EXPECT_EQ(Questions, QStringList(QStringLiteral(
                           "The SQL statement has been changed. Do you want to recompile the "
                           "statement?")) +
                           QStringList(QStringLiteral("The SQL statement has been changed. Do you "
                                                      "want to recompile the statement?")));
  EXPECT_TRUE(HasColumn(QStringLiteral("edited")));
  EXPECT_FALSE(HasColumn(QStringLiteral("original")));
}

TEST_F(CompileWindow, AServerErrorKeepsTheWindowWithTheMessageAndCancelRollsBack) {
  QString clipboard;
  // What the later checks need is copied out of the step, as the window is closed by the time
  // ConfirmDDLCommit has returned or thrown.
  Steps << [this, &clipboard](TfmCompile *f) {
    EXPECT_FALSE(f->paError()->isVisible());
    f->buRepeat()->click();
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->paError()->isVisible());
    EXPECT_TRUE(f->mmError()->toPlainText().contains(QStringLiteral("nosuch")))
        << f->mmError()->toPlainText().toStdString();
    f->buCopy()->click();
    clipboard = QApplication::clipboard()->text();
    EXPECT_TRUE(tessaly::test::SaveScreenshots(f, QStringLiteral("CompileWindow-error")));
    EXPECT_EQ(ClippedTexts(f), QStringList());
    f->buRollback()->click();
  };
  const QString sql = QStringLiteral("ALTER TABLE t DROP COLUMN nosuch");
  // Cancelling reaches the caller as an exception, not as a false result.
  EXPECT_THROW(ConfirmDDLCommit(*DB, sql, DB), ETransactionRollback);
  EXPECT_TRUE(clipboard.startsWith(QStringLiteral("--------------- SQL ---------------\r\n\r\n") +
                                   sql +
                                   QStringLiteral("\r\n\r\n\r\n---------- ERROR MESSAGE "
                                                  "----------\r\n\r\n")))
      << clipboard.toStdString();
  EXPECT_TRUE(HasColumn(QStringLiteral("id")));
}

// The server counts the line of its error from the start of the failed
// statement; the window marks that line of its text and puts the caret
// there, below the statements that ran (one of them met twice).
TEST_F(CompileWindow, AServerErrorMarksTheLineItNamesInTheWindowsText) {
  // The start values match no expected result, so a step that never ran fails the checks below.
  int errorLine = -1, caretLine = -1;
  bool marked = false;
  Steps << [&](TfmCompile *f) {
    f->buRepeat()->click();
    // A fatal check in a lambda leaves only that step, not the test; the checks after the commit
    // then fail on the start values.
    ASSERT_TRUE(f->isVisible());
    TSQLUniMemo *memo = f->frmSql()->smmEdit();
    errorLine = memo->ErrorLine();
    EXPECT_TRUE(tessaly::test::SaveScreenshots(f, QStringLiteral("CompileWindow-error-line")));
    caretLine = memo->SelLine();
    marked = memo->ShowErrors();
    f->buRollback()->click();
  };
  const QString sql =
      QStringLiteral("SET @a = 1;\nSET @b = 2;\nSET @a = 1;\nALTER TABLE t\n  ADD x "
                     "INT,\n  ADD y INT DEFAULT );\nSET @c = 3;");
  EXPECT_THROW(ConfirmDDLCommit(*DB, sql, DB), ETransactionRollback);
  EXPECT_EQ(errorLine, 5);
  EXPECT_EQ(caretLine, 5);
  EXPECT_TRUE(marked);
  EXPECT_FALSE(HasColumn(QStringLiteral("x")));
}

// Ticking the box and then cancelling must leave the option on; only the second round, which
// succeeds, turns it off. Shown then stays at 2 while the third statement still adds its column.
TEST_F(CompileWindow, DontShowCountsOnlyAfterASuccessfulRun) {
  Steps << [](TfmCompile *f) {
    f->chDontShow()->setChecked(true);
    f->buRollback()->click();
  };
  EXPECT_THROW(ConfirmDDLCommit(*DB, QStringLiteral("ALTER TABLE t ADD b INT"), DB),
               ETransactionRollback);
  EXPECT_TRUE(Settings->Confirmations()->ShowCompileWindow());
  EXPECT_FALSE(HasColumn(QStringLiteral("b")));

  Steps << [](TfmCompile *f) {
    f->chDontShow()->setChecked(true);
    f->buRepeat()->click();
  };
  EXPECT_TRUE(ConfirmDDLCommit(*DB, QStringLiteral("ALTER TABLE t ADD b INT"), DB));
  EXPECT_FALSE(Settings->Confirmations()->ShowCompileWindow());
  EXPECT_EQ(Shown, 2);
  // The next commit runs without the window.
  EXPECT_TRUE(ConfirmDDLCommit(*DB, QStringLiteral("ALTER TABLE t ADD c INT"), DB));
  EXPECT_EQ(Shown, 2);
  EXPECT_TRUE(HasColumn(QStringLiteral("c")));
}

// Escape has to end in the same rollback exception as the cancel button, with nothing run.
TEST_F(CompileWindow, EscapeClosesAsACancel) {
  Steps << [](TfmCompile *f) { QTest::keyClick(f, Qt::Key_Escape); };
  EXPECT_THROW(ConfirmDDLCommit(*DB, QStringLiteral("ALTER TABLE t ADD e INT"), DB),
               ETransactionRollback);
  EXPECT_FALSE(HasColumn(QStringLiteral("e")));
}

} // namespace
