// The entry points the program binds at start-up: every entry whose window
// is built into the program is filled, and the entries left empty are
// exactly the windows still to come.

#include "app/EntryPoints.h"
#include "app/Main.h"
#include "app/ModuleInit.h"
#include "appcore/MyAppSettings.h"
#include "foundation/forms/krDialogs.h"
#include "shell/ActionList.h"
#include "shell/MissingWindows.h"
#include "shell/WinManager.h"
#include "editor/SQLUniMemo.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "platform/registry/Registry.h"
#include "mainwindow/Main.h"
#include "shell/MainEntryPoints.h"
#include "explorer/BaseDBExplorerF.h"

#include <QCoreApplication>
#include <QPointer>
#include <QAction>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The entries whose windows this version does not include yet. A window
// built later must be bound at start-up and leave this list.
const QStringList UnboundMainEntries = {
    "ShowHTMLReportWizard", // the HTML report wizard
    "PrintMetadata",        // the metadata report window
    "ShowReportDesigner",   // the report designer
    "ExtractMetadata",      // the extract, compare and copy wizards
    "CompareDatabases",     "CopyDatabase",
    "SaveSettingsWizard",  // settings export as registry text
    "ShowMySQLShowWindow", // the administration windows
    "DumpDatabase",        // dump and restore through the client programs
    "RestoreDatabaseDump",
    "TableService",     // the table service wizards
    "ServerProperties", // the administration windows
    "UserManager",          "GrantManager", "SQLMonitor", "FreeSQLMonitor",
    "OpenToolWindow(1)", // the metadata report window
    "OpenToolWindow(2)", // the query builder
    "OpenToolWindow(6)", // the visual designer
};
const QStringList UnboundExplorerEntries = {
    "ShowStoredReport", // user reports
    "ShowCreateReportDialog",
    "ShowExportPHPPageWizard", // export as an SQL script and as a PHP page
    "ShowExportWizard",        // the data export wizard
    "ShowExportAsSQLWizard",
    "ShowImportWizard",       // the data import wizard
    "ShowHTMLReportWizard",   // the HTML report wizard
    "ShowProcedureGenerator", // not of this server kind: its tables use
    "ShowViewGenerator",      // "Create from table" instead
    "ShowGrantManager",       // the administration windows
    "ShowLoadDataWindow",     // the table services
    "ShowSaveDataWizard",
    "ShowServerProperties", // the administration windows
};

// Lists compare as text, so that a failure shows the names.
std::string Text(const QStringList &names) {
  return names.join(", ").toStdString();
}

QStringList Unbound(const QList<TEntrySlot> &slots) {
  QStringList names;
  for (const TEntrySlot &slot : slots)
    if (!slot.Bound)
      names << slot.Name;
  return names;
}

class EntryPoints : public ::testing::Test {
protected:
  void SetUp() override {
    FOldRuntime = qgetenv("XDG_RUNTIME_DIR");
    FOldRegistry = qgetenv("TESSALY_REGISTRY");
    QDir().mkpath(FDir.filePath("run"));
    QFile::setPermissions(FDir.filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", FDir.filePath("run").toUtf8());
    qputenv("TESSALY_REGISTRY", FDir.filePath("registry.sqlite").toUtf8());
  }
  void TearDown() override {
    MainBlockHooks() = TMainBlockHooks();
    MainEntryPoints() = TMainEntryPoints();
    ExplorerEntryPoints() = TExplorerEntryPoints();
    CloseRegistryConnections();
    qputenv("XDG_RUNTIME_DIR", FOldRuntime);
    qputenv("TESSALY_REGISTRY", FOldRegistry);
  }

  // Starts the program as main() does; withMain runs while its main window
  // is open, which then closes as a user closes it.
  void StartProgram(const std::function<void(TfmMain *)> &withMain) {
    TModuleInitList modules(ProgramModules());
    modules.Initialize();
    InstallProgramWindows();
    TMainBlockHooks &hooks = MainBlockHooks();
    hooks.ShowFirstRunPreferences = [] { return true; };
    hooks.ShowSplash = nullptr;
    hooks.CreateMainWindow = [withMain, create = hooks.CreateMainWindow]() -> QObject * {
      auto *main = qobject_cast<TfmMain *>(create());
      EXPECT_NE(main, nullptr);
      if (!main)
        return nullptr;
      main->tmHideSplash()->stop();
      withMain(main);
      GetMyAppSettings()->Confirmations()->SetAppExit(false);
      QPointer<TfmMain> open = main;
      main->close();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (open)
        open->Free();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return nullptr;
    };
    EXPECT_EQ(RunMainBlock(), 0);
    modules.Finalize();
  }

  QTemporaryDir FDir;
  QByteArray FOldRuntime, FOldRegistry;
};

TEST_F(EntryPoints, OnlyTheWindowsStillToComeAreUnboundAfterStartUp) {
  QStringList main, explorer;
  StartProgram([&](TfmMain *) {
    main = Unbound(MainEntrySlots());
    explorer = Unbound(ExplorerEntrySlots());
  });
  EXPECT_EQ(Text(main), Text(UnboundMainEntries));
  EXPECT_EQ(Text(explorer), Text(UnboundExplorerEntries));
}

// Every unbound entry names its window in the hint and the message.
TEST_F(EntryPoints, EveryUnboundEntryNamesItsWindow) {
  for (const QString &entry : UnboundMainEntries + UnboundExplorerEntries) {
    EXPECT_FALSE(MissingWindowName(entry).isEmpty()) << entry.toStdString();
    EXPECT_TRUE(MissingWindowHint(entry).contains(MissingWindowName(entry)));
    EXPECT_TRUE(MissingEntryMessage(entry).contains(entry));
  }
}

// A command whose window is missing is disabled with its hint; reached all
// the same (its key, a macro) it says so in a message that names it.
TEST_F(EntryPoints, CommandOfAMissingWindowIsDisabledWithAHintAndSaysSoWhenReached) {
  QStringList messages;
  SetDialogRunHook([&messages](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      messages << box->Model().Message;
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); });
  });
  QString tip, status;
  bool enabled = true;
  StartProgram([&](TfmMain *main) {
    main->UpdateActions();
    QAction *monitor = main->alMain()->ActionByName(QStringLiteral("aSQLMonitor"));
    ASSERT_NE(monitor, nullptr);
    enabled = monitor->isEnabled();
    tip = monitor->toolTip();
    status = monitor->statusTip();
    Q_EMIT monitor->triggered(false);
  });
  SetDialogRunHook(nullptr);
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(tip.startsWith("SQL Monitor")) << tip.toStdString();
  EXPECT_TRUE(tip.contains("the SQL Monitor window")) << tip.toStdString();
  EXPECT_TRUE(status.contains("the SQL Monitor window")) << status.toStdString();
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("\"SQLMonitor\"")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("the SQL Monitor window")) << messages[0].toStdString();
}

// Once bound, the command comes back with its own tips.
TEST_F(EntryPoints, BoundEntryEnablesItsCommandWithItsOwnTips) {
  QAction action(QStringLiteral("SQL Monitor"));
  action.setToolTip(QStringLiteral("Shows the statements"));
  EnableEntryCommand(&action, true, false, QStringLiteral("SQLMonitor"));
  EXPECT_FALSE(action.isEnabled());
  EXPECT_TRUE(action.statusTip().contains("the SQL Monitor window"));
  EnableEntryCommand(&action, true, true, QStringLiteral("SQLMonitor"));
  EXPECT_TRUE(action.isEnabled());
  EXPECT_EQ(action.toolTip(), QStringLiteral("Shows the statements"));
  EXPECT_TRUE(action.statusTip().isEmpty());
  EnableEntryCommand(&action, false, true, QStringLiteral("SQLMonitor"));
  EXPECT_FALSE(action.isEnabled());
}

// A script of the explorer opens in the SQL Script window of its file; the
// window follows a rename and closes with the file's deletion.
TEST_F(EntryPoints, ExplorerScriptsOpenFollowAndCloseTheirScriptWindows) {
  const QString file = FDir.filePath("orders.sql"), renamed = FDir.filePath("customers.sql");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\nDELIMITER ;\n");
  }
  QStringList opened, afterRename;
  int afterClose = -1;
  bool closed = false;
  StartProgram([&](TfmMain *main) {
    const TExplorerEntryPoints &e = ExplorerEntryPoints();
    auto scripts = [main] {
      QList<TfmBaseSQLScript *> found;
      for (int i = 0; i < main->WindowsManager()->Count(); ++i)
        if (auto *w = qobject_cast<TfmBaseSQLScript *>(main->WindowsManager()->GetWindow(i)))
          found << w;
      return found;
    };
    e.OpenScriptFile(nullptr, file);
    e.OpenScriptFile(nullptr, file); // the open window comes forward
    for (TfmBaseSQLScript *w : scripts())
      opened << w->FileName() + " " + w->smmEdit()->text().section('\n', 1, 1);
    ASSERT_TRUE(QFile::rename(file, renamed));
    e.ScriptFileRenamed(file, renamed);
    for (TfmBaseSQLScript *w : scripts())
      afterRename << w->FileName();
    closed = e.CloseScriptWindows(renamed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    afterClose = int(scripts().size());
  });
  EXPECT_EQ(Text(opened), Text({file + " CREATE PROCEDURE p() BEGIN SELECT 1; END$$"}));
  EXPECT_EQ(Text(afterRename), Text({renamed}));
  EXPECT_TRUE(closed);
  EXPECT_EQ(afterClose, 0);
}

} // namespace
