// The UDF editor against a server of the test's own, whose plugin folder
// holds the test's function library beside the package's plugins: every
// apply is read back from mysql.func by the mariadb client.

#include "objecteditors/UDFViewF.h"

#include "appcore/DDLCommitHook.h"
#include "foundation/forms/FormPlacement.h"
#include "frames/DDLFrame.h"
#include "metadata/MySQLMetaObjects.h"
#include "platform/registry/Registry.h"
#include "platform/ui/PageControl.h"
#include "shell/WinManager.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The server with the function library, shared by the tests of the file.
struct TUdfServer {
  // The folder has to be complete before the server starts, because its path goes in as
  // --plugin-dir and takes the place of the package's own folder. Linking the package's entries
  // keeps its plugins loadable beside the test library.
  TUdfServer() {
    Plugins.setAutoRemove(true);
    const QDir package(QStringLiteral("/usr/lib/mysql/plugin"));
    for (const QFileInfo &entry :
         package.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
      QFile::link(entry.absoluteFilePath(), Plugins.filePath(entry.fileName()));
    // The name given to the copy is the one the tests pass as SONAME and read back in the dl
    // column of mysql.func.
    QFile::copy(QStringLiteral(TESSALY_TEST_UDF_LIBRARY), Plugins.filePath("tess_udf.so"));
    Server = std::make_unique<tessaly::test::PrivateMariaDb>(
        QStringList{QStringLiteral("--plugin-dir=") + Plugins.path()});
  }
  // Declared ahead of Server on purpose: members are destroyed in reverse order, so the server
  // object goes before the folder it loads plugins from is removed.
  QTemporaryDir Plugins;
  std::unique_ptr<tessaly::test::PrivateMariaDb> Server;
};

// Built on the first call and kept until the process ends, so functions created by one test are
// still on the server when the next one starts.
TUdfServer &UdfServer() {
  static TUdfServer server;
  return server;
}

class UDFEditorTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // A failed ASSERT in the base SetUp only leaves that function, so the failure has to be
    // checked here before going on.
    if (HasFatalFailure())
      return;
    ASSERT_TRUE(UdfServer().Server->Running()) << UdfServer().Server->Error().toStdString();
    Sandbox = UdfServer().Server->Server();
    Scratch = std::make_unique<tessaly::test::ScratchDatabase>(Sandbox);
    // Loadable functions belong to the whole server, not to a database, so a fresh scratch
    // database does not hide leftovers. A test that creates a function under another name needs it
    // dropped here too.
    Client("DROP FUNCTION IF EXISTS tess_hello; DROP FUNCTION IF EXISTS new_udf;");
    Db = Connected("udfs", Scratch->Name());
  }
  // Windows go first, while the database they edit is still there, and the scratch database goes
  // last. A window that has already been destroyed reads as null through its QPointer and is
  // skipped. Both hooks are emptied here so that a test which stopped at an ASSERT leaves none
  // behind.
  void TearDown() override {
    for (QPointer<TfmUDFView> &w : Windows)
      if (w)
        w->Free();
    Process();
    SetDDLExecutionHook({});
    SetCompileWindowHook({});
    DBDependTest::TearDown();
    Scratch.reset();
  }

  // What the mariadb client answers, rows by tabs and lines.
  QString Client(const QString &sql) {
    // -N and -B give bare rows without column names, and trimming removes the last newline, so a
    // query without rows answers "". Failing SQL fails the test through the exit code but does not
    // stop it.
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {"--no-defaults", "-h", Sandbox.Host, "-P", QString::number(Sandbox.Port), "-u",
                  Sandbox.User, "-p" + Sandbox.Password, "-N", "-B", "-e", sql});
    EXPECT_TRUE(client.waitForFinished(30000));
    EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed();
  }
  // ret is the server's number for the result type: 0 is STRING, 1 is REAL and 2 is INTEGER. The
  // answer is "" when the function does not exist.
  QString FuncRow(const QString &name) {
    return Client(
        QString("SELECT name, ret, dl, type FROM mysql.func WHERE name = '%1'").arg(name));
  }
  // Hands back its argument so that it can wrap the call that makes the window. Null is accepted,
  // as TearDown skips it.
  TfmUDFView *Track(TfmUDFView *window) {
    Windows << window;
    return window;
  }
  // returns is an index into the combo box, and it lines up with ret in mysql.func: index 2 shows
  // INTEGER and is stored as 2.
  void Fill(TfmUDFView *w, const QString &name, int returns, const QString &lib, bool aggregate) {
    w->edName()->setText(name);
    w->cbReturns()->setCurrentIndex(returns);
    w->edLibName()->setText(lib);
    w->chAggregate()->setChecked(aggregate);
  }

  std::unique_ptr<tessaly::test::ScratchDatabase> Scratch;
  TMyDatabase *Db = nullptr;
  QList<QPointer<TfmUDFView>> Windows;
};

// An editor whose fields never reach the object.
class TRefusingUDFView : public TfmUDFView {
public:
  // False reports that the fields were not taken over, and Compile must then stop before any
  // statement is sent.
  bool ApplyFieldsToObject(TMetaObject *) override { return false; }
};

} // namespace

TEST_F(UDFEditorTest, NewFunctionRoundTrip) {
  TfmUDFView *w = Track(NewUDFEditor(Db));
  ASSERT_TRUE(w);
  EXPECT_FALSE(w->IsEditMode());
  EXPECT_EQ(w->edName()->text(), "new_udf");
  Fill(w, "tess_hello", 0, "tess_udf.so", false);
  EXPECT_TRUE(w->IsObjectChanged());
  w->cxPages()->SetActivePage(w->tsDDL());
  EXPECT_EQ(w->DDLFm()->Text().trimmed(),
            "CREATE FUNCTION `tess_hello` RETURNS STRING SONAME 'tess_udf.so'");

  ASSERT_TRUE(w->Compile()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(FuncRow("tess_hello"), "tess_hello\t0\ttess_udf.so\tfunction");
  EXPECT_TRUE(w->IsEditMode());
  EXPECT_EQ(w->ObjectName(), "tess_hello");
  EXPECT_FALSE(w->IsObjectChanged());
  // Once the function exists its name is locked, while the library can still be changed.
  EXPECT_FALSE(w->edName()->isEnabled());
  EXPECT_TRUE(w->edLibName()->isEnabled());
  EXPECT_EQ(w->windowTitle(), w->ObjectTypeName() + " - [tess_hello] - [udfs]");

  // A changed result type drops and creates the function again.
  w->cbReturns()->setCurrentIndex(2);
  ASSERT_TRUE(w->Compile()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_EQ(FuncRow("tess_hello"), "tess_hello\t2\ttess_udf.so\tfunction");
  EXPECT_EQ(w->cbReturns()->currentText(), "INTEGER");
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  w->show();
  Process();
  EXPECT_TRUE(ClippedTexts(w).isEmpty()) << ClippedTexts(w).join('\n').toStdString();
  Shoot(w, "udf-editor");
}

TEST_F(UDFEditorTest, ASecondNewFunctionIsNumbered) {
  Client("CREATE FUNCTION new_udf RETURNS STRING SONAME 'tess_udf.so'");
  TfmUDFView *w = Track(NewUDFEditor(Db));
  EXPECT_EQ(w->edName()->text(), "new_udf1");
  // The first editor has not compiled yet, so its proposed name is not reserved and the second
  // editor proposes the same one.
  EXPECT_EQ(Track(NewUDFEditor(Db))->edName()->text(), "new_udf1");
  Client("DROP FUNCTION new_udf");
}

TEST_F(UDFEditorTest, RefusedFieldsSendNothing) {
  auto *w = Track(CreateForm<TRefusingUDFView>());
  w->NewObject("tess_hello", Db);
  Fill(w, "tess_hello", 0, "tess_udf.so", false);
  EXPECT_FALSE(w->Compile());
  EXPECT_EQ(FuncRow("tess_hello"), "");
  EXPECT_FALSE(w->IsEditMode());
  // The refused function must be missing from the connection's own list as well as from the
  // server.
  EXPECT_EQ(Db->UDFs()->FindByName("tess_hello"), nullptr);
}

TEST_F(UDFEditorTest, ADeclinedCompileWindowKeepsTheNewFunctionSilently) {
  InstallDDLCommitHook();
  int shown = 0;
  // Returning false plays the user who declines the compile window; the counter shows that it was
  // offered exactly once.
  SetCompileWindowHook([&](IDDLBatchExecutor &, const QString &, TMetaDatabase *) {
    ++shown;
    return false;
  });
  TfmUDFView *w = Track(NewUDFEditor(Db));
  Fill(w, "tess_hello", 1, "tess_udf.so", false);
  EXPECT_FALSE(w->Compile());
  EXPECT_EQ(shown, 1);
  // Declining is a choice, not an error, so no message may follow and the fields stay as typed.
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_FALSE(w->IsEditMode());
  EXPECT_EQ(w->edName()->text(), "tess_hello");
  EXPECT_EQ(w->cbReturns()->currentIndex(), 1);
  EXPECT_TRUE(w->IsObjectChanged());
  EXPECT_EQ(FuncRow("tess_hello"), "");
  RemoveDDLCommitHook();
}

TEST_F(UDFEditorTest, ARefusedAggregateKeepsTheOldFunctionAndTheFields) {
  Client("CREATE FUNCTION tess_hello RETURNS STRING SONAME 'tess_udf.so'");
  auto *w = ShowUDFEditor("tess_hello", Db);
  ASSERT_TRUE(w);
  Track(w);
  w->chAggregate()->setChecked(true);
  // The answer must be queued before the trigger, since the error message is shown while the
  // action runs.
  Dialogs.Answers = {mrOk};
  w->aCompile()->trigger();
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown[0].contains("tess_hello")) << Dialogs.Shown[0].toStdString();
  // the drop before the refused CREATE is undone, and the message says so
  EXPECT_TRUE(Dialogs.Shown[0].endsWith(
      "\r\nStatement 2 of 2 in the batch failed; function `tess_hello` was made again as it "
      "was before the change."))
      << Dialogs.Shown[0].toStdString();
  EXPECT_TRUE(w->chAggregate()->isChecked());
  // The old function is back on the server but the box is still ticked, so the editor differs from
  // the stored object and the user can correct it and compile again.
  EXPECT_TRUE(w->IsObjectChanged());
  EXPECT_EQ(FuncRow("tess_hello"), "tess_hello\t0\ttess_udf.so\tfunction");
}

TEST_F(UDFEditorTest, AFunctionDroppedOutsideClosesTheWindow) {
  Client("CREATE FUNCTION tess_hello RETURNS STRING SONAME 'tess_udf.so'");
  // A QPointer, because the refresh may destroy the window; the last check accepts either a window
  // that is gone or one that closes without asking.
  QPointer<TfmUDFView> w = ShowUDFEditor("tess_hello", Db);
  ASSERT_TRUE(w);
  Track(w);
  // Read before the refresh, as the window may no longer exist when the message is compared.
  const QString kind = w->ObjectTypeName();
  Client("DROP FUNCTION tess_hello");
  Dialogs.Answers = {mrOk};
  w->aRefreshObject()->trigger();
  Process();
  EXPECT_EQ(Dialogs.Shown, QStringList({kind + " 'tess_hello' not found in current database.\r\n"
                                               "Probably it has been deleted or renamed from "
                                               "outside."}));
  EXPECT_TRUE(w.isNull() || w->CloseWithoutQuestions());
}

TEST_F(UDFEditorTest, AnUnknownFunctionOpensNoWindow) {
  EXPECT_EQ(ShowUDFEditor("tess_nothing", Db), nullptr);
}

TEST_F(UDFEditorTest, AnOpenFunctionIsBroughtToTheFront) {
  Client("CREATE FUNCTION tess_hello RETURNS STRING SONAME 'tess_udf.so'");
  TfmUDFView *w = Track(ShowUDFEditor("tess_hello", Db));
  ASSERT_TRUE(w);
  // Registered by hand so that the second ShowUDFEditor has an open window to find; it must return
  // the same pointer instead of a second editor.
  WindowsManager()->AddWindow(w);
  EXPECT_EQ(ShowUDFEditor("tess_hello", Db), w);
}

TEST_F(UDFEditorTest, AnEditedFunctionStoresItsPageAndOpenFlag) {
  Client("CREATE FUNCTION tess_hello RETURNS STRING SONAME 'tess_udf.so'");
  auto *w = ShowUDFEditor("tess_hello", Db);
  ASSERT_TRUE(w);
  Track(w);
  w->cxPages()->SetActivePage(w->tsDDL());
  w->SaveSettings();
  // The path runs from the forms key through the connection name, the UDFs branch and the function
  // name, so each function keeps its own settings.
  const QString key = GetServerKind()->GetDBFormsKey() + "\\udfs\\UDFs\\tess_hello";
  TRegistry registry;
  // Opened with false, so the key is not created here and must already have been written by
  // SaveSettings.
  ASSERT_TRUE(registry.OpenKey(key, false)) << key.toStdString();
  EXPECT_TRUE(registry.ValueExists("IsActive"));
  // The page is stored by its object name, not its index, so renaming the tab would orphan the
  // stored values.
  EXPECT_EQ(w->FormStorage()->GetStoredValue("ActivePage").toString(), "tsDDL");
}
