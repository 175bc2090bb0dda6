// The synchronisation script of the Database Comparer wizard, opened in the
// script window and run there: the explorer then shows what the script made
// and dropped in the changed database.

#include "tests/app/ProgramTestSupport.h"

#include "explorer/BaseDBExplorerF.h"
#include "frames/ScriptDestinationFm.h"
#include "mainwindow/Main.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/ActionList.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "wizards/compare/DBComparerF.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

class SyncScriptRun : public TProgramWithScratchTest {
protected:
  void SetUp() override {
    SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY); CREATE TABLE u (id INT); "
                 "CREATE VIEW v AS SELECT id FROM t; CREATE TABLE w (id INT)");
    Changed = std::make_unique<ScratchDatabase>(Sandbox);
    ASSERT_EQ(Changed->Exec("CREATE TABLE t (id INT PRIMARY KEY); CREATE TABLE gone (id INT)"),
              QString());
  }
  void TearDown() override {
    Changed.reset();
    TProgramWithScratchTest::TearDown();
  }
  // The names under a folder of the database's node in the explorer's tree,
  // as the tree shows them, sorted; "no folder" when there is none.
  static std::string Folder(TfmBaseDBExplorer *explorer, TManagerDatabase *db,
                            const QString &folder) {
    TTreeListNode *node = explorer->MainTree()->FindNodeByText(db->Alias());
    if (!node)
      return "no database node";
    for (int i = 0; i < node->Count(); ++i)
      if (node->Items(i)->Text() == folder) {
        QStringList names;
        for (int j = 0; j < node->Items(i)->Count(); ++j)
          names << node->Items(i)->Items(j)->Text();
        names.sort();
        return names.join(QStringLiteral(", ")).toStdString();
      }
    return "no folder";
  }
  // The count the panel below the tree shows for a folder of the focused
  // database; "no row" when it shows none.
  static std::string PanelCount(TfmBaseDBExplorer *explorer, const QString &folder) {
    TTreeListNode *root = explorer->tlAssistant()->Root();
    for (int i = 0; i < root->Count(); ++i)
      if (root->Items(i)->Texts(0) == folder)
        return root->Items(i)->Texts(1).toStdString();
    return "no row";
  }
  template <class W> static bool Next(W *w) {
    if (!w->aNext()->isEnabled())
      return false;
    w->aNext()->trigger();
    QCoreApplication::processEvents();
    return true;
  }
  std::unique_ptr<ScratchDatabase> Changed;
};

} // namespace

// Tables and views the script makes or drops show in the folders of the
// database it ran on once the run is over, without a refresh by hand.
TEST_F(SyncScriptRun, TheExplorerShowsWhatTheScriptMadeAndDropped) {
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *source = RegisterConnected(QStringLiteral("sync source"), Sandbox, *Scratch);
    TMyDatabase *target = RegisterConnected(QStringLiteral("sync target"), Sandbox, *Changed);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(source, false));
    ASSERT_TRUE(explorer->OpenDatabase(target, false));
    ASSERT_EQ(Folder(explorer, target, QStringLiteral("Tables")), "gone, t");
    ASSERT_EQ(Folder(explorer, target, QStringLiteral("Views")), "");
    // the database focused, its folders' counts below the tree
    explorer->MainTree()->SetFocusedNode(explorer->MainTree()->FindNodeByText(target->Alias()));
    QCoreApplication::processEvents();
    // the source's three until the panel follows the focus
    ASSERT_TRUE(WaitUntil([&] { return PanelCount(explorer, QStringLiteral("Tables")) == "2"; }));
    ASSERT_EQ(PanelCount(explorer, QStringLiteral("Views")), "0");

    main->UpdateActions();
    QAction *compare = main->alMain()->ActionByName(QStringLiteral("aDBCompare"));
    ASSERT_TRUE(compare && compare->isEnabled());
    compare->trigger();
    QCoreApplication::processEvents();
    const QList<TfmDBComparer *> wizards = ShownWindows<TfmDBComparer>();
    ASSERT_EQ(wizards.size(), 1);
    TfmDBComparer *w = wizards[0];
    const int from = w->cbSourceDB()->findData(QVariant::fromValue<QObject *>(source));
    ASSERT_GE(from, 0);
    w->cbSourceDB()->setCurrentIndex(from);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Next(w));
    const int into = w->cbTargetDatabase()->findData(QVariant::fromValue<QObject *>(target));
    ASSERT_GE(into, 0);
    w->cbTargetDatabase()->setCurrentIndex(into);
    QCoreApplication::processEvents();
    ASSERT_TRUE(Next(w));
    ASSERT_EQ(w->pcWizard()->ActivePage(), w->tsScript());
    w->raTargetToSource()->setChecked(true);
    while (w->pcWizard()->ActivePage() != w->tsFile())
      ASSERT_TRUE(Next(w));
    ASSERT_TRUE(w->DestinationFrame()->LoadToScript());
    ASSERT_TRUE(Next(w));
    w->aReady()->trigger();
    ASSERT_TRUE(WaitUntil([w] { return !w->IsProcessRunning(); }, 120000));
    QCoreApplication::processEvents();
    ASSERT_FALSE(w->FinishedWithErrors());

    const QList<TfmBaseSQLScript *> scripts = ShownWindows<TfmBaseSQLScript>();
    ASSERT_EQ(scripts.size(), 1);
    QPointer<TfmBaseSQLScript> script = scripts[0];
    ASSERT_EQ(script->ManagerDatabase(), target);
    const auto forget = qScopeGuard([&] {
      if (script) {
        script->OnAsk = nullptr;
        script->SetCloseWithoutQuestions(true);
      }
    });
    script->OnAsk = [](const QString &, QMessageBox::StandardButtons buttons) {
      return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
    };
    QAction *run = script->Action(QStringLiteral("aExecute"));
    ASSERT_TRUE(WaitUntil([run] { return run->isEnabled(); }));
    run->trigger();
    ASSERT_TRUE(WaitUntil([&] { return script && !script->ScriptExecuting(); }, 120000));
    QCoreApplication::processEvents();
    EXPECT_EQ(script->Messages()->rowCount(), 0);
    EXPECT_EQ(ClientQuery(Sandbox, Changed->Name(),
                          "SELECT TABLE_NAME FROM information_schema.TABLES WHERE "
                          "TABLE_SCHEMA = DATABASE() ORDER BY 1"),
              "t\nu\nv\nw\n");
    EXPECT_EQ(Folder(explorer, target, QStringLiteral("Tables")), "t, u, w");
    EXPECT_EQ(Folder(explorer, target, QStringLiteral("Views")), "v");
    WaitUntil([&] { return PanelCount(explorer, QStringLiteral("Views")) == "1"; }, 5000);
    EXPECT_EQ(PanelCount(explorer, QStringLiteral("Tables")), "3");
    EXPECT_EQ(PanelCount(explorer, QStringLiteral("Views")), "1");
  });
}
