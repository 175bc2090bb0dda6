// The Copy Database wizard as the main window's Copy Database command runs
// it in the program: a new database it registers stands in the explorer and
// is still registered at the next start.

#include "tests/app/ProgramTestSupport.h"

#include "explorer/BaseDBExplorerF.h"
#include "metadata/MySQLMetaDatabase.h"
#include "platform/ui/TreeList.h"
#include "wizards/compare/CopyDatabaseF.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

class CopyDatabaseProgram : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY)"); }
  void TearDown() override {
    if (!Made.isEmpty())
      ExecOnSandbox(Sandbox, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(Made));
    TProgramWithScratchTest::TearDown();
  }
  QString Made;
};

} // namespace

// "Into new database" with "Register destination database": once the
// destination page is left, the new registration is a node of the
// explorer's tree, with folders of its own, and the registrations the next
// start reads hold it.
TEST_F(CopyDatabaseProgram, ANewDatabaseItRegistersIsInTheExplorerAndStaysRegistered) {
  Made = Scratch->Name() + QStringLiteral("_reg");
  QString alias;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *src = RegisterConnected(QStringLiteral("src"), Sandbox, *Scratch);
    ASSERT_NE(src, nullptr);
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    main->TimerTimer();
    ASSERT_TRUE(explorer->OpenDatabase(src, false));
    explorer->MainTree()->SetFocusedNode(explorer->GetDBRootNode(explorer->MainTree(), src));
    explorer->UpdateActions();
    auto *command = main->findChild<QAction *>(QStringLiteral("aTransferDB"));
    ASSERT_TRUE(command);
    main->TimerTimer();
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QCoreApplication::processEvents();
    const QList<TfmCopyDB *> shown = ShownWindows<TfmCopyDB>();
    ASSERT_EQ(shown.size(), 1);
    TfmCopyDB *w = shown.first();
    ASSERT_EQ(w->SourceRegistration(), src);
    w->rbNewDatabase()->setChecked(true);
    w->aNext()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsDatabases());
    w->edCreateDB()->setText(Made);
    w->chCreateProfile()->setChecked(true);
    w->aNext()->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsCopyType());
    TManagerDatabase *made = w->NewRegistration();
    ASSERT_NE(made, nullptr);
    alias = made->Alias();
    EXPECT_TRUE(alias.startsWith(Made + QStringLiteral(" on "))) << alias.toStdString();
    EXPECT_EQ(made->Name(), Made);
    EXPECT_NE(explorer->MainTree()->FindNodeByText(alias), nullptr);
    // folders of its own, not the source's
    for (const char *folder : {"MetaDir", "ScriptDir", "BackupDir", "ReportDir"}) {
      const QString path = made->property(folder).toString();
      EXPECT_TRUE(path.contains("/" + Made + " on ") && !path.contains("/src/"))
          << folder << " " << path.toStdString();
    }
    w->close();
    QCoreApplication::processEvents();
  });
  ASSERT_FALSE(alias.isEmpty());
  StartProgram([&](TfmMain *main) {
    main->show();
    TManagerDatabase *again = GetServerKind()->Repository()->Databases()->FindByAlias(alias, true);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->Name(), Made);
  });
}
