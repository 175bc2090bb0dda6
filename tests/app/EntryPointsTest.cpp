// The entry points the program binds at start-up: every entry whose window
// is built into the program is filled, and the entries left empty are
// exactly the windows still to come.

#include "app/EntryPoints.h"
#include "app/Main.h"
#include "app/ModuleInit.h"
#include "appcore/GlobalDm.h"
#include "appcore/MyAppSettings.h"
#include "foundation/forms/krDialogs.h"
#include "shell/ActionList.h"
#include "shell/MissingWindows.h"
#include "shell/WinManager.h"
#include "shell/WindowBarForm.h"
#include "appcore/AppearanceOptions.h"
#include "options/AppearanceFm.h"
#include "editor/SQLUniMemo.h"
#include "frames/EditFm.h"
#include "frames/BaseSelObjectF.h"
#include "options/FindOptionFm.h"
#include "registration/BaseRegDBOptionsF.h"
#include "shell/FindOptionF.h"
#include "platform/ui/PageControl.h"
#include <QHeaderView>
#include <QSpinBox>
#include <QScopeGuard>
#include <QTreeWidget>
#include "shell/AppHelp.h"
#include "sqlwindows/BaseSQLScriptF.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "platform/registry/Registry.h"
#include "mainwindow/Main.h"
#include "shell/MainEntryPoints.h"
#include "explorer/BaseDBExplorerF.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/FavoriteEditorF.h"
#include "options/OptionsExportF.h"
#include "reports/MyPrintServObjMetadataF.h"
#include "reports/MyHTMLReportWizardF.h"
#include "reports/MyPrintParamsF.h"
#include "objecteditors/DatabasePropertiesF.h"
#include "objecteditors/serverobjects/FedServersViewF.h"
#include "metadata/ServObjMeta.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "appcore/ObjectTypeImages.h"
#include "admin/GrantManagerF.h"
#include "admin/LoadDataWizardF.h"
#include "admin/MySQLMonF.h"
#include "admin/ServPropsF.h"
#include "admin/UserManagerF.h"
#include "frames/BaseDBManagerF.h"
#include "admin/SaveDataWizardF.h"
#include "dataview/BaseDataFm.h"
#include "shell/VantixBaseF.h"
#include "reports/MyCreateReportF.h"
#include "reports/MyViewReportF.h"
#include "reports/BaseReportDesignerToolF.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/SetTableEngineF.h"
#include "frames/controls/krDualList.h"
#include "shell/SelectWndF.h"
#include "sqlwindows/BaseVDBDF.h"
#include "platform/ui/report/ReportPreview.h"
#include "platform/report/Report.h"
#include "metadata/MySQLMetaServer.h"
#include "metadata/MySQLMeta.h"
#include "objecteditors/TableViewF.h"
#include "objecteditors/TablePropFm.h"
#include "objecteditors/TablePropF.h"
#include "objecteditors/VViewF.h"
#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/FunctionViewF.h"
#include "objecteditors/EventViewF.h"
#include "objecteditors/TriggerF.h"
#include "objecteditors/TriggersFm.h"
#include "sqlwindows/DebugF.h"
#include "editor/SQLUniMemo.h"
#include "appcore/EnvironmentOptions.h"
#include "platform/ui/MdiArea.h"
#include "shell/BaseChildF.h"
#include "tests/compare/ScriptDumpFixture.h"
#include "tests/support/ColourContrast.h"
#include "tests/support/TestServer.h"
#include "tests/support/ServerObjectsLock.h"
#include "tests/support/Screenshots.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/MenuPath.h"
#include "shell/ShellHooks.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/TreeList.h"
#include "dataview/BaseDataFm.h"
#include "frames/ScriptDestinationFm.h"
#include "wizards/export/MyExportPHPPageWizardF.h"
#include "wizards/export/MyExportSQLScriptWizardF.h"
#include "wizards/export/DataExportF.h"
#include "sqlwindows/MySQLBuilderF.h"
#include "sqlwindows/BaseSQLBuilderF.h"
#include "frames/BaseMetaSearchF.h"
#include "frames/FindTextF.h"
#include "frames/BaseDepTreeF.h"
#include "frames/DepTreeView.h"
#include "platform/ui/NavBar.h"
#include <QLineEdit>

#include <QCoreApplication>
#include <functional>
#include <QPointer>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QAbstractButton>
#include <QScrollArea>
#include <QFontMetrics>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTabBar>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "tests/app/ProgramFixture.h"

#include <gtest/gtest.h>

namespace {

// The entries whose windows this version does not include yet. A window
// built later must be bound at start-up and leave this list.
const QStringList UnboundMainEntries = {};
// The first test compares this list as joined text, so the names must stand in the order in which
// ExplorerEntrySlots() yields them. An entry that gets bound at start-up has to leave the list in
// the same change, or that test fails.
const QStringList UnboundExplorerEntries = {
    "ShowProcedureGenerator", // not of this server kind: its tables use
    "ShowViewGenerator",      // "Create from table" instead
};

// Lists compare as text, so that a failure shows the names.
// The dependency tree opened without an object asks for one: every dialog
// is answered Cancel.
void CancelEveryDialog() {
  // The hook stays in force until SetDialogRunHook is called again. The tests that use this helper
  // put nullptr back after StartProgram, so that a later test's dialogs are not cancelled as well.
  SetDialogRunHook([](QDialog *dialog) {
    // The answer is queued, so done() runs when the event loop next turns and not while the hook
    // itself is still being called.
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  });
}

// Order counts in the comparisons built on this: the same names in another order give another
// text. An empty list gives an empty string, which is why the tests that collect failures compare
// with "".
std::string Text(const QStringList &names) {
  return names.join(", ").toStdString();
}

// Goes through the slots in their given order and keeps the names of those not bound. The order of
// the result is part of what the first test compares.
QStringList Unbound(const QList<TEntrySlot> &slots) {
  QStringList names;
  for (const TEntrySlot &slot : slots)
    if (!slot.Bound)
      names << slot.Name;
  return names;
}

// The slots are read inside StartProgram, once start-up has bound the entries. Only the names are
// carried out, so the comparison does not depend on the program still running.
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
  // With the main list empty the loop covers the explorer's two entries. For each one a window
  // name must exist, the hint must contain that name, and the message must contain the entry's own
  // name.
  for (const QString &entry : UnboundMainEntries + UnboundExplorerEntries) {
    EXPECT_FALSE(MissingWindowName(entry).isEmpty()) << entry.toStdString();
    EXPECT_TRUE(MissingWindowHint(entry).contains(MissingWindowName(entry)));
    EXPECT_TRUE(MissingEntryMessage(entry).contains(entry));
  }
}

// A command whose window is missing is disabled with its hint; reached all
// the same (its key, a macro) it says so in a message that names it.
TEST_F(EntryPoints, CommandOfAMissingWindowIsDisabledWithAHintAndSaysSoWhenReached) {
  // Collects the text of each message box, in the order shown. The hook below holds a reference to
  // it, so the hook must be taken off before this function ends.
  QStringList messages;
  // Every dialog is answered OK by a zero timer, which fires once the dialog's own event loop
  // turns. A dialog that is no message box is closed the same way but leaves no text behind.
  SetDialogRunHook([&messages](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      messages << box->Model().Message;
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); });
  });
  QString tip, status;
  bool enabled = true;
  StartProgram([&](TfmMain *main) {
    // every main command has its window: one is taken away for the test
    MainEntryPoints().PrintMetadata = nullptr;
    MainEntryPoints().ToolWindowKinds.remove(1);
    // The command's enabled state and tips are worked out here, so the call must come after the
    // entry was set to nullptr. Read before it, the action would still show the state of a bound
    // entry.
    main->UpdateActions();
    QAction *monitor = main->alMain()->ActionByName(QStringLiteral("aPrintMetadata"));
    ASSERT_NE(monitor, nullptr);
    enabled = monitor->isEnabled();
    tip = monitor->toolTip();
    status = monitor->statusTip();
    // QAction::trigger() does nothing on a disabled action. Emitting the signal goes round that
    // check and reaches the command's handler, which is the case this test is about.
    Q_EMIT monitor->triggered(false);
  });
  SetDialogRunHook(nullptr);
  EXPECT_FALSE(enabled);
  EXPECT_TRUE(tip.startsWith("Print Metadata")) << tip.toStdString();
  EXPECT_TRUE(tip.contains("the Print Metadata window")) << tip.toStdString();
  EXPECT_TRUE(status.contains("the Print Metadata window")) << status.toStdString();
  // Exactly one message is wanted: none would mean the command stayed silent, two that it was told
  // twice. The ASSERT also guards the access to messages[0] in the next lines.
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("\"PrintMetadata\"")) << messages[0].toStdString();
  EXPECT_TRUE(messages[0].contains("the Print Metadata window")) << messages[0].toStdString();
}

// The main window's Print Metadata opens the Print Metadata window; a
// second time it brings that one forward.
TEST_F(EntryPoints, PrintMetadataCommandOpensThePrintMetadataWindowOnce) {
  QStringList opened;
  // Searches all widgets, not just the top-level ones, because a window placed in the main
  // window's work area is a child widget and would be left out of topLevelWidgets().
  auto windows = [] {
    QList<TfmServObjPrintMetadata *> list;
    for (QWidget *w : QApplication::allWidgets())
      if (auto *window = qobject_cast<TfmServObjPrintMetadata *>(w))
        list << window;
    return list;
  };
  StartProgram([&](TfmMain *main) {
    QAction *action = main->alMain()->ActionByName(QStringLiteral("aPrintMetadata"));
    ASSERT_NE(action, nullptr);
    // The command is given twice with the events processed in between, so the second call meets a
    // window that is already up. A second window would show as a second entry in the list.
    Q_EMIT action->triggered(false);
    QCoreApplication::processEvents();
    Q_EMIT action->triggered(false);
    QCoreApplication::processEvents();
    for (TfmServObjPrintMetadata *w : windows())
      opened << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                    w->windowTitle();
    // A second pass frees the windows after their class and caption were noted. The range is the
    // list returned by windows(), a snapshot, so freeing does not disturb the walk.
    for (TfmServObjPrintMetadata *w : windows())
      w->Free();
    // processEvents() does not deliver deletions deferred at this loop level. Sending them by type
    // makes sure that any window freed with a deferred deletion is gone before the program is
    // taken down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  // One entry without a comma stands for one window. Two windows would give the text twice, parted
  // by ", ", and the comparison would fail.
  EXPECT_EQ(Text(opened), "TfmMyPrintServObjMetadata Print Metadata");
}

// The main window's HTML Report opens the HTML report wizard, and so does
// the explorer's entry.
TEST_F(EntryPoints, HTMLReportCommandOpensTheWizard) {
  QStringList opened;
  // The wizard is a window of its own, so the top-level widgets are enough here. The base class is
  // asked for, while the expected text names the derived class that start-up must supply.
  auto wizards = [] {
    QList<TfmBaseHTMLReportWizard *> list;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *wizard = qobject_cast<TfmBaseHTMLReportWizard *>(w))
        list << wizard;
    return list;
  };
  StartProgram([&](TfmMain *main) {
    QAction *action = main->alMain()->ActionByName(QStringLiteral("aHTMLReport"));
    ASSERT_NE(action, nullptr);
    Q_EMIT action->triggered(false);
    QCoreApplication::processEvents();
    // The wizard is freed inside the loop. That is possible because wizards() was called once for
    // the range and the loop runs over its result, not over Qt's live list.
    for (TfmBaseHTMLReportWizard *w : wizards()) {
      opened << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                    w->windowTitle();
      w->Free();
    }
    // The entry is tested before it is called: an unbound one is empty, and calling it would end
    // the test run instead of failing this test.
    ASSERT_TRUE(ExplorerEntryPoints().ShowHTMLReportWizard);
    ExplorerEntryPoints().ShowHTMLReportWizard(nullptr);
    QCoreApplication::processEvents();
    for (TfmBaseHTMLReportWizard *w : wizards()) {
      opened << QString::fromLatin1(w->metaObject()->className());
      w->Free();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  // The main window's command gives the class with its caption, the explorer's entry the class
  // alone. Both parts must be there, in this order, each from one wizard.
  EXPECT_EQ(Text(opened), "TfmMyHTMLReportWizard HTML Report Wizard, TfmMyHTMLReportWizard");
}

// The main window's Save Settings opens the Save Settings wizard; a second
// time it brings that one to the front.
TEST_F(EntryPoints, SaveSettingsCommandOpensTheWizardOnce) {
  QStringList opened;
  bool enabled = false;
  StartProgram([&](TfmMain *main) {
    main->UpdateActions();
    QAction *action = main->alMain()->ActionByName(QStringLiteral("aSaveSettings"));
    ASSERT_NE(action, nullptr);
    // Emitting triggered() works on a disabled action too, so the wizard opening says nothing
    // about the command being enabled. The state is therefore noted here and checked by itself
    // after the run.
    enabled = action->isEnabled();
    Q_EMIT action->triggered(false);
    Q_EMIT action->triggered(false);
    QCoreApplication::processEvents();
    // The wizards are gathered first and freed in a second loop. With both signals handled by one
    // window the list holds one wizard, and the expected text has one entry.
    QList<TfmOptionsExport *> wizards;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *wizard = qobject_cast<TfmOptionsExport *>(w))
        wizards << wizard;
    for (TfmOptionsExport *wizard : wizards) {
      opened << QString::fromLatin1(wizard->metaObject()->className()) + QLatin1Char(' ') +
                    wizard->windowTitle();
      wizard->Free();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  EXPECT_TRUE(enabled);
  EXPECT_EQ(Text(opened), "TfmOptionsExport Save Settings Wizard");
}

// Once bound, the command comes back with its own tips.
TEST_F(EntryPoints, BoundEntryEnablesItsCommandWithItsOwnTips) {
  QAction action(QStringLiteral("SQL Monitor"));
  action.setToolTip(QStringLiteral("Shows the statements"));
  // The two flags are, by the three calls here, whether the command could run otherwise and
  // whether its entry is bound. True with false disables it and puts the window's name in the
  // status tip.
  EnableEntryCommand(&action, true, false, QStringLiteral("SQLMonitor"));
  EXPECT_FALSE(action.isEnabled());
  EXPECT_TRUE(action.statusTip().contains("the SQL Monitor window"));
  // Going from unbound to bound must undo the hint fully: the tool tip is again the text set at
  // the top, and the status tip is empty as it was. The action's own tip has to outlive the time
  // in which the hint replaced it.
  EnableEntryCommand(&action, true, true, QStringLiteral("SQLMonitor"));
  EXPECT_TRUE(action.isEnabled());
  EXPECT_EQ(action.toolTip(), QStringLiteral("Shows the statements"));
  EXPECT_TRUE(action.statusTip().isEmpty());
  // A bound entry alone does not enable the command: with the first flag false it stays disabled
  // although its window exists.
  EnableEntryCommand(&action, false, true, QStringLiteral("SQLMonitor"));
  EXPECT_FALSE(action.isEnabled());
}

// The SQL Script windows the program's window manager holds.
QList<TfmBaseSQLScript *> ScriptWindowsOf(TfmMain *main) {
  // Asks the window manager rather than Qt's widget list, so a window that has left the manager no
  // longer counts even if its object is still waiting for deletion. Windows of other classes are
  // passed over.
  QList<TfmBaseSQLScript *> found;
  for (int i = 0; i < main->WindowsManager()->Count(); ++i)
    if (auto *w = qobject_cast<TfmBaseSQLScript *>(main->WindowsManager()->GetWindow(i)))
      found << w;
  return found;
}

// A script whose file is gone since the explorer listed it is refused with
// the message alone: no empty script window is left behind it, and a window
// that shows the file already still comes forward.
TEST_F(EntryPoints, AScriptWhoseFileIsGoneOpensNoEmptyWindow) {
  // Two files for the two cases: "gone.sql" is removed before it is ever opened, "kept.sql" only
  // once its window shows it.
  const QString file = FDir.filePath("gone.sql"), kept = FDir.filePath("kept.sql");
  for (const QString &path : {file, kept}) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("SELECT 1;\n");
  }
  ASSERT_TRUE(QFile::remove(file));
  QStringList messages;
  SetDialogRunHook([&messages](QDialog *dialog) {
    if (auto *box = qobject_cast<TMessageForm *>(dialog))
      messages << box->Model().Message;
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); });
  });
  int windowsAfterGone = -1;
  QStringList shown;
  StartProgram([&](TfmMain *main) {
    const TExplorerEntryPoints &e = ExplorerEntryPoints();
    auto scripts = [main] { return ScriptWindowsOf(main); };
    e.OpenScriptFile(nullptr, file);
    // Deferred deletions are carried out before counting. A window that was made and then given up
    // would otherwise still be in the way of the count of zero.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    windowsAfterGone = int(scripts().size());
    e.OpenScriptFile(nullptr, kept);
    // The file must have been read in before it is removed from the disk. Without the wait the
    // next step would test a load cut short, not a window that already shows its file.
    for (TfmBaseSQLScript *w : scripts())
      w->WaitForFile();
    ASSERT_TRUE(QFile::remove(kept));
    // The file no longer exists here, yet its window does. The call has to find the window by its
    // file name first and must not refuse it for want of the file.
    e.OpenScriptFile(nullptr, kept);
    for (TfmBaseSQLScript *w : scripts())
      shown << w->FileName();
  });
  SetDialogRunHook(nullptr);
  EXPECT_EQ(windowsAfterGone, 0);
  // The whole list is compared, so this also shows that opening "kept.sql" a second time, with its
  // file removed, gave no message.
  EXPECT_EQ(messages, QStringList{"Cannot open the file '" + file + "'."});
  EXPECT_EQ(shown, QStringList{kept});
}

// A script of the explorer opens in the SQL Script window of its file; the
// window follows a rename and closes with the file's deletion.
TEST_F(EntryPoints, ExplorerScriptsOpenFollowAndCloseTheirScriptWindows) {
  const QString file = FDir.filePath("orders.sql"), renamed = FDir.filePath("customers.sql");
  {
    // The file object lives in a block of its own. Its destructor closes the file at the end of
    // the block, so the text is on the disk before the script window reads it.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("DELIMITER $$\nCREATE PROCEDURE p() BEGIN SELECT 1; END$$\nDELIMITER ;\n");
  }
  QStringList opened, afterRename;
  int afterClose = -1;
  bool closed = false;
  StartProgram([&](TfmMain *main) {
    const TExplorerEntryPoints &e = ExplorerEntryPoints();
    auto scripts = [main] { return ScriptWindowsOf(main); };
    e.OpenScriptFile(nullptr, file);
    e.OpenScriptFile(nullptr, file); // the open window comes forward
    for (TfmBaseSQLScript *w : scripts()) {
      w->WaitForFile();
      // section with 1 and 1 takes the second line of the text. Of the three lines written above
      // that is "CREATE PROCEDURE p() BEGIN SELECT 1; END$$", which shows that the file's
      // contents, and not just its name, arrived in the editor.
      opened << w->FileName() + " " + w->smmEdit()->text().section('\n', 1, 1);
    }
    ASSERT_TRUE(QFile::rename(file, renamed));
    // The file is renamed on the disk first and the windows are told afterwards, both paths given.
    // The window found under the old path must then answer with the new one.
    e.ScriptFileRenamed(file, renamed);
    for (TfmBaseSQLScript *w : scripts())
      afterRename << w->FileName();
    // The window is asked for by its new name, so this works only if the rename reached it. The
    // result must be true, and the count taken after the deferred deletions must be zero.
    closed = e.CloseScriptWindows(renamed);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    afterClose = int(scripts().size());
  });
  // A single entry also proves that the second OpenScriptFile made no second window.
  EXPECT_EQ(Text(opened), Text({file + " CREATE PROCEDURE p() BEGIN SELECT 1; END$$"}));
  EXPECT_EQ(Text(afterRename), Text({renamed}));
  EXPECT_TRUE(closed);
  EXPECT_EQ(afterClose, 0);
}

// Ctrl+F1 in an editor opens the server's reference for the word at the
// caret; without a connection the reference of the sandbox's server kind.
TEST_F(EntryPoints, OriginalHelpOpensTheReferenceOfTheWordAtTheCaret) {
  QStringList opened;
  // Takes the place of the routine that opens a help address, so no browser starts. It notes the
  // address and returns true, as for an address that was opened. It refers to a local list and is
  // therefore cleared after the run.
  HelpAddressOpener() = [&opened](const QUrl &address) {
    opened << address.toString();
    return true;
  };
  StartProgram([&](TfmMain *) {
    TEditFrame frame;
    frame.resize(600, 200);
    frame.show();
    frame.smmEdit()->SetText(QStringLiteral("SELECT id FROM orders;"));
    frame.smmEdit()->setFocus();
    // Position 2 lies inside the word SELECT, which fills positions 0 to 5. The key press that
    // follows must therefore ask for the page of "select".
    frame.smmEdit()->SetCaretPos(2);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::ControlModifier);
    QApplication::sendEvent(frame.smmEdit(), &press);
    frame.smmEdit()->SetSel(7, 9); // a selected word goes before the caret's
    // The same help is asked for by command number instead of by key. Positions 7 to 9 select
    // "id", so the second address ends in that word and not in the one the caret was in before.
    frame.smmEdit()->ExecCommand(1007);
  });
  HelpAddressOpener() = nullptr;
  EXPECT_EQ(Text(opened),
            Text({"https://mariadb.com/kb/en/select/", "https://mariadb.com/kb/en/id/"}));
  // Checks the address for the other server kind directly, without a window. A term of two words
  // becomes one lower-case page name joined by a hyphen: "Create Table" gives "create-table".
  EXPECT_EQ(SqlReferenceAddress(QStringLiteral("Create Table"), false),
            QStringLiteral("https://dev.mysql.com/doc/refman/8.0/en/create-table.html"));
}

// Copy As RTF: the highlighted text as RTF and plain text; LibreOffice
// reads the RTF back with the keyword's colour.
TEST_F(EntryPoints, CopyAsRtfPutsTheHighlightingOnTheClipboardForOfficePrograms) {
  QByteArray rtf;
  QString plain;
  QColor keyword, name;
  StartProgram([&](TfmMain *) {
    TEditFrame frame;
    frame.resize(600, 200);
    frame.show();
    TSQLUniMemo *memo = frame.smmEdit();
    // The memo gets the program's SQL parser before its text. The styles compared below come from
    // the highlighting, and the keyword and the name must end up in two different ones.
    memo->SetSyntObj(dmGlobal()->SQLPars());
    memo->SetText(QStringLiteral("SELECT id FROM orders;"));
    memo->UpdateHighlighting();
    // Scintilla positions count bytes. The text here is plain ASCII, so 0 is the S of SELECT and 7
    // the i of id.
    auto styleAt = [memo](int pos) {
      return memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos);
    };
    // The analysis may run in the background: wait for its styles.
    tessaly::test::WaitUntil([&] { return styleAt(0) != styleAt(7); });
    // WaitUntil may also end because its time ran out, so the difference is asserted again. If
    // both styles were the same, the colour set on the next step would apply to the name too and
    // the test would show nothing.
    ASSERT_NE(styleAt(0), styleAt(7)); // a keyword and a name
    // The keyword's style in a colour of its own, whatever the scheme.
    memo->SendScintilla(QsciScintillaBase::SCI_STYLESETFORE, styleAt(0), 0x2020C0L);
    memo->selectAll();
    // The command must report that it ran, because the clipboard might hold something from before.
    // The selection made just above is what it copies.
    ASSERT_TRUE(memo->ExecCommand(308));
    const QMimeData *data = QApplication::clipboard()->mimeData();
    rtf = data->data(QStringLiteral("text/rtf"));
    plain = data->text();
    auto fore = [memo](int pos) {
      const long style = memo->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, pos);
      const long c = memo->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, style);
      // Scintilla keeps a colour with red in the lowest byte. 0x2020C0 therefore gives red C0,
      // green 20 and blue 20, which Qt writes as #c02020, the name expected below.
      return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
    };
    keyword = fore(0);
    name = fore(7);
  });
  EXPECT_EQ(plain, QStringLiteral("SELECT id FROM orders;"));
  ASSERT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.toStdString();
  ASSERT_EQ(keyword.name(), QStringLiteral("#c02020"));
  // The two colours must differ, otherwise finding the keyword's colour in the converted text
  // would not tell the keyword's style from the name's.
  ASSERT_NE(keyword.name(), name.name());
  QTemporaryDir dir;
  // Everything the conversion reads or writes lies in this temporary directory, which is removed
  // with the QTemporaryDir object. The file has to be closed before the converter starts, so that
  // all of it is on the disk.
  const QString rtfFile = dir.filePath(QStringLiteral("copy.rtf"));
  QFile f(rtfFile);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(rtf);
  f.close();
  QProcess soffice;
  // The converter gets a user profile inside the temporary directory. It then neither uses the
  // settings of the person running the test nor hands the job to an office program that is already
  // open.
  soffice.start(QStringLiteral("soffice"),
                {QStringLiteral("-env:UserInstallation=") +
                     QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                 QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                 QStringLiteral("html:XHTML Writer File:UTF8"), QStringLiteral("--outdir"),
                 dir.path(), rtfFile});
  // Allows three minutes, since the converter has to set up its new profile first. False also
  // comes when the program could not be started at all.
  ASSERT_TRUE(soffice.waitForFinished(180000));
  ASSERT_EQ(soffice.exitCode(), 0) << soffice.readAllStandardError().toStdString();
  QFile html(dir.filePath(QStringLiteral("copy.html")));
  ASSERT_TRUE(html.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(html.readAll());
  // The style rule of the span that holds a run.
  auto styleOf = [&text](const QString &run) {
    // Works in two steps: the class name is taken from the span that starts with the run, then the
    // body between the braces of that class's style rule. With no such span the class is empty and
    // so is the result, and the check for the keyword's colour fails.
    const QRegularExpression span(QStringLiteral("<span class=\"(\\w+)\">") +
                                  QRegularExpression::escape(run));
    const QString cls = span.match(text).captured(1);
    const QRegularExpression rule(QStringLiteral("\\.") + cls +
                                  QStringLiteral("\\s*\\{([^}]*)\\}"));
    return cls.isEmpty() ? QString() : rule.match(text).captured(1);
  };
  // The keyword's colour must appear in its rule, and the name's colour must not. The second check
  // alone would also pass on an empty rule, so the first one is needed beside it.
  EXPECT_TRUE(styleOf(QStringLiteral("SELECT")).contains(keyword.name()))
      << keyword.name().toStdString() << "\n"
      << text.toStdString();
  EXPECT_FALSE(styleOf(QStringLiteral("SELECT")).contains(name.name()));
}

// Runs a main-window command as its menu item does, once it is enabled.
void RunCommand(TfmMain *main, const char *name) {
  // The state of the command is brought up to date first, because trigger() on a disabled action
  // silently does nothing. The ASSERTs leave only this helper when they fail: the caller goes on
  // after the call.
  main->UpdateActions();
  QAction *command = main->alMain()->ActionByName(QLatin1String(name));
  ASSERT_NE(command, nullptr) << name;
  ASSERT_TRUE(command->isEnabled()) << name;
  command->trigger();
  QCoreApplication::processEvents();
}

// The workspace's windows go with the program without asking.
void CloseWorkspaceWithoutQuestions(TfmMain *main) {
  // Covers the windows that sit in the work area. A wizard with a window of its own is not in this
  // list, so tests that open one close it themselves.
  for (QMdiSubWindow *sub : main->MdiArea()->subWindowList())
    if (auto *child = qobject_cast<TfmBaseChild *>(sub->widget()))
      child->SetCloseWithoutQuestions(true);
}

} // namespace
// The main window in each theme, as a user sees it at 1280x1024 (pictures
// in TESSALY_SHOT_DIR): the SQL assistant's caption strip reads and the
// bar-style picture of the Environment Options shows no colour key.
TEST_F(EntryPoints, TheMainWindowReadsInEveryTheme) {
  for (const char *name : {"Light", "Blue", "Dark"}) {
    // Each theme gets a program start of its own, so nothing painted or cached under one theme can
    // carry over to the check of the next.
    StartProgram([&](TfmMain *main) {
      TAppearanceTheme *theme =
          GetMyAppSettings()->Appearance()->Themes()->FindByName(QLatin1String(name));
      ASSERT_NE(theme, nullptr);
      // The theme is applied before the window is resized, shown and grabbed, so the first picture
      // taken is already in its colours.
      dmGlobal()->Hooks().ApplyTheme(theme);
      main->resize(1280, 1024);
      main->show();
      QCoreApplication::processEvents();
      const QImage shot = main->grab().toImage();
      if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
        shot.save(QDir(dir).filePath(QStringLiteral("main-%1.png").arg(QLatin1String(name))));
      auto *strip = main->findChild<QLabel *>(QStringLiteral("paObjects"));
      ASSERT_NE(strip, nullptr);
      // Its text reads on it (4.5:1): white on the light skins' button
      // shadow was at 2.6:1 in Light and 3.2:1 in Blue.
      const QPalette p = strip->palette();
      EXPECT_GE(
          tessaly::test::ContrastRatio(p.color(QPalette::Window), p.color(QPalette::WindowText)),
          4.5)
          << name << ": " << p.color(QPalette::WindowText).name().toStdString() << " on "
          << p.color(QPalette::Window).name().toStdString();
      // A frame of its own, apart from the options dialog, is enough: the picture is read from its
      // label after the frame was shown and its events were processed.
      TAppearanceFrame frame;
      frame.show();
      QCoreApplication::processEvents();
      const QImage bars = frame.imWindow()->pixmap().toImage();
      ASSERT_FALSE(bars.isNull());
      // Counts the pixels of pure magenta, 0xFF00FF, the colour that marks see-through areas in
      // the picture. Each comparison adds 0 or 1, so one pixel left over fails the test.
      int keyed = 0;
      for (int y = 0; y < bars.height(); ++y)
        for (int x = 0; x < bars.width(); ++x)
          keyed += bars.pixelColor(x, y) == QColor(0xFF, 0x00, 0xFF);
      EXPECT_EQ(keyed, 0) << name;
    });
  }
}

// At 1280x1024, with the explorer and the long tool and status bars of the
// SQL editor and the table editor, each child opens inside the MDI area.
TEST_F(EntryPoints, TheSqlAndTableEditorsOpenInsideTheAreaOfA1280By1024Window) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  // Without a sandbox server the test fails here and gives the reason; it is not skipped. The
  // function fills in the server's data on success and the text in why otherwise.
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // An empty string means that the statement ran. On an error the string holds the text, and
  // comparing it with QString() prints that text in the failure.
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(20))"), QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMdiArea *area = main->MdiArea();
    ASSERT_NE(area, nullptr);
    TMyDatabase *db = RegisterConnected(QStringLiteral("fit"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    // Checks the window that is active when it is called, so it has to be called right after each
    // opening. The name serves only for messages and for the picture's file name.
    const auto opened = [&](const char *name) {
      QCoreApplication::processEvents();
      QMdiSubWindow *sub = area->activeSubWindow();
      ASSERT_NE(sub, nullptr) << name;
      const QRect inside = area->viewport()->rect();
      // Both rectangles are in the coordinates of the area's viewport, so contains() can compare
      // them directly. Events are processed first, since a change of state may lay the window out
      // later.
      const auto fits = [&](const char *state) {
        QCoreApplication::processEvents();
        EXPECT_TRUE(inside.contains(sub->geometry()))
            << name << " " << state << ": " << sub->width() << "x" << sub->height() << " in "
            << inside.width() << "x" << inside.height();
        // The window's own content keeps inside its frame.
        EXPECT_LE(sub->widget()->width(), sub->width()) << name << " " << state;
      };
      // The window is first measured as it opened, whichever state that is. After that it is put
      // into the normal state and then the maximized one, so both are covered for each editor.
      fits(sub->isMaximized() ? "maximized" : "normal");
      if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
        main->grab().save(QDir(dir).filePath(QStringLiteral("mdi-fit-%1.png").arg(name)));
      sub->showNormal();
      fits("normal");
      sub->showMaximized();
      fits("maximized");
    };
    // OpenToolWindow is called only once the program says that it can open this kind. The kind 3
    // is the one that brings up the SQL editor, checked as such on the next lines.
    ASSERT_TRUE(MainEntryPoints().CanOpenToolWindow(3));
    MainEntryPoints().OpenToolWindow(3, db, true);
    opened("sql-editor");
    // The open routine returns null when it shows no editor. In that case the check after it would
    // measure the SQL editor a second time, so the result is asserted first.
    ASSERT_NE(OpenTableEditor(QStringLiteral("t"), db), nullptr);
    opened("table-editor");
    for (QMdiSubWindow *sub : area->subWindowList())
      if (auto *child = qobject_cast<TfmBaseChild *>(sub->widget()))
        child->SetCloseWithoutQuestions(true);
  });
}

// Each tool window opened from its command shows a picture on its window-bar
// button, as the object windows do: the picture of that command, or for the
// script window the picture of scripts; the news window one of its own.
TEST_F(EntryPoints, ToolWindowsShowTheirPictureOnTheWindowBar) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  QStringList wrong;
  // Needed for the dependency tree's command, which opens a dialog to choose an object. Without an
  // answer the run would stop there.
  CancelEveryDialog();
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    ASSERT_NE(RegisterConnected(QStringLiteral("pictures"), sandbox, scratch), nullptr);
    TWindowsManager *windows = main->WindowsManager();
    // The picture of the newest window's button; -1 when there is none.
    const auto newest = [&] {
      // Takes the last place in the manager's list as the newest window. An index outside the
      // shared image set is turned into -1 as well, so callers need to test only for a negative
      // number.
      QCoreApplication::processEvents();
      TBarButton *button = windows->Count() ? windows->WindowButton(windows->Count() - 1) : nullptr;
      const int image = button ? button->ImageIndex() : -1;
      return image >= 0 && SharedMenuImages()->HasImage(image) ? image : -1;
    };
    const struct {
      const char *command;
      bool commandsPicture;
    } commands[] = {{"aSQLEditor", true},  {"aQueryBuilder", true}, {"aSQLScript", false},
                    {"aSQLMonitor", true}, {"aDepTree", true},      {"aVisualDD", true},
                    {"aDBCompare", true}};
    // Failures are gathered in the list instead of ending the run. One pass then reports all
    // commands whose window came up without the right picture.
    for (const auto &c : commands) {
      const QString name = QLatin1String(c.command);
      QAction *action = main->alMain()->ActionByName(name);
      ASSERT_NE(action, nullptr) << c.command;
      const int before = windows->Count();
      Q_EMIT action->triggered(false);
      const int image = newest();
      // The bar item is found by changing the first letter of the command's name into the bar's
      // prefix: "aSQLEditor" gives "bbSQLEditor".
      TBarItem *item = main->BarItem(QStringLiteral("bb") + name.mid(1));
      // Three things are wrong here: no window or more than one was added, the button has no
      // picture, or it differs from the command's own. The last is not asked of the script window,
      // whose flag is false.
      if (windows->Count() != before + 1 || image < 0 ||
          (c.commandsPicture && (!item || item->ImageIndex() != image)))
        wrong << name + QLatin1Char(' ') + QString::number(image);
    }
    ASSERT_TRUE(MainEntryPoints().ShowNews);
    MainEntryPoints().ShowNews(false);
    // The news window has no command in the table above, so any picture of the shared set will do
    // for it.
    if (newest() < 0)
      wrong << QStringLiteral("news");
    if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
      main->grab().save(QDir(dir).filePath(QStringLiteral("window-bar-pictures.png")));
    CloseWorkspaceWithoutQuestions(main);
    // A second pass over the top-level widgets reaches the child windows outside the work area,
    // which the helper before it does not touch.
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *child = qobject_cast<TfmBaseChild *>(w))
        child->SetCloseWithoutQuestions(true);
  });
  SetDialogRunHook(nullptr);
  EXPECT_EQ(Text(wrong), "");
}

// Each administration window and service wizard opened from its command
// shows a picture on its window-bar button.
TEST_F(EntryPoints, AdministrationWindowsShowTheirPictureOnTheWindowBar) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  QStringList wrong;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("adminpictures"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    // Runs the step the program does on its timer after start-up, which fills the explorer, at
    // once instead of waiting for the timer.
    main->TimerTimer();
    TWindowsManager *windows = main->WindowsManager();
    for (const char *command :
         {"aUserManager", "aGrantManager", "aServerProperties", "aShow", "aInstanceManager",
          "aDumpDatabase", "aRestoreDatabaseDump", "aBackup", "aRestore", "aAnalyze", "aCheck",
          "aRepair", "aOptimize", "aTruncate"}) {
      const QString name = QLatin1String(command);
      QAction *action = main->alMain()->ActionByName(name);
      ASSERT_NE(action, nullptr) << command;
      main->UpdateActions();
      // Remembers the windows themselves and not just their number. The new one is then found by
      // its pointer, wherever the manager puts it in the list.
      QList<QWidget *> before;
      for (int i = 0; i < windows->Count(); ++i)
        before << windows->GetWindow(i);
      Q_EMIT action->triggered(false);
      QCoreApplication::processEvents();
      int index = -1;
      for (int i = 0; i < windows->Count() && index < 0; ++i)
        if (!before.contains(windows->GetWindow(i)))
          index = i;
      // With no new window there is nothing to measure or close, so the loop notes the command and
      // goes on to the next. The others are still tested.
      if (index < 0) {
        wrong << name + QStringLiteral(" opened no window of the window bar");
        continue;
      }
      TBarButton *button = windows->WindowButton(index);
      const int image = button ? button->ImageIndex() : -1;
      QWidget *window = windows->GetWindow(index);
      if (image < 0 || !SharedMenuImages()->HasImage(image))
        wrong << name + QLatin1Char(' ') + QLatin1String(window->metaObject()->className()) +
                     QLatin1Char(' ') + QString::number(image);
      // The window is reached through its window-bar interface, as the commands open windows of
      // different classes. One without the interface is simply left open.
      if (auto *form = dynamic_cast<IWindowBarForm *>(window))
        form->StillClose();
      // The closed window has to be gone before the next command runs. Left in the manager's list,
      // it would be part of the next round's "before" and might be taken up again instead of a new
      // one being opened.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
      main->grab().save(QDir(dir).filePath(QStringLiteral("admin-window-bar-pictures.png")));
  });
  EXPECT_EQ(Text(wrong), "");
}

// Services > Change Tables Engine opens its wizard with a button of its own
// on the window bar, as the other service wizards have; a click on that
// button brings the wizard back in front of a window shown after it.
TEST_F(EntryPoints, ChangeTablesEngineHasAWindowBarButtonThatBringsItInFront) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("engines"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TWindowsManager *windows = main->WindowsManager();
    const auto run = [&](const char *name) { RunCommand(main, name); };
    run("aChangeTableEngine");
    // The pointer clears itself when the wizard is destroyed. The checks after close() can
    // therefore ask about the wizard whether closing deletes it or only hides it.
    QPointer<TfmSetTableEngine> wizard;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *found = qobject_cast<TfmSetTableEngine *>(w); found && found->isVisible())
        wizard = found;
    ASSERT_NE(wizard, nullptr);
    // A negative index means that the manager does not know the window. Every later step goes
    // through this list, so the test stops here with a message of its own.
    const int index = windows->IndexOf(wizard);
    ASSERT_GE(index, 0) << "the wizard has no place in the window list";
    TBarButton *button = windows->WindowButton(index);
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(SharedMenuImages()->HasImage(button->ImageIndex())) << button->ImageIndex();
    EXPECT_TRUE(button->Caption().startsWith(QStringLiteral("Change Table Engine")))
        << button->Caption().toStdString();
    // The wizard's button as the window bar shows it.
    const auto onBar = [&] {
      // Looks the button up anew at each call: from the wizard's present index to its bar item,
      // and from that item's action to the tool button. No pointer from before a change of the bar
      // is used again.
      TBarButton *item = windows->WindowButton(windows->IndexOf(wizard));
      return item ? qobject_cast<QToolButton *>(
                        main->WindowsPanelBar()->ToolBar()->widgetForAction(item->LinkAction()))
                  : nullptr;
    };
    ASSERT_NE(onBar(), nullptr);
    // Back in the main window, the user opens another window there.
    main->activateWindow();
    // Activation goes through the window system and comes some time after the request, so it is
    // waited for, here for up to five seconds.
    ASSERT_TRUE(
        tessaly::test::WaitUntil([&] { return QApplication::activeWindow() == main; }, 5000));
    run("aSQLMonitor");
    // Both views must have left the wizard, the manager's and Qt's own. Otherwise the wizard might
    // still be in front when its button is clicked, and the click would prove nothing.
    ASSERT_TRUE(tessaly::test::WaitUntil(
        [&] { return windows->ActiveWindow() != wizard && QApplication::activeWindow() != wizard; },
        5000));
    ASSERT_NE(onBar(), nullptr);
    QTest::mouseClick(onBar(), Qt::LeftButton);
    EXPECT_TRUE(
        tessaly::test::WaitUntil([&] { return QApplication::activeWindow() == wizard; }, 5000));
    // Qt's active window was checked on the line before. The manager keeps its own record, which
    // has to follow the click as well.
    EXPECT_EQ(windows->ActiveWindow(), wizard.data());
    if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty()) {
      main->grab().save(QDir(dir).filePath(QStringLiteral("engine-window-bar.png")));
      wizard->grab().save(QDir(dir).filePath(QStringLiteral("engine-wizard.png")));
    }
    wizard->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard.isNull() || !wizard->isVisible());
    // Hidden or deleted, the wizard must have lost its place in the window list, and with it its
    // button.
    EXPECT_LT(windows->IndexOf(wizard), 0);
    CloseWorkspaceWithoutQuestions(main);
  });
}

// Services > Change Tables Engine, Next: both lists of the tables page say
// over their columns what they hold, the tables to choose from and the ones
// chosen, each with its engine.
TEST_F(EntryPoints, ChangeTablesEngineListsCaptionTheirColumns) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    ASSERT_NE(RegisterConnected(QStringLiteral("engines"), sandbox, scratch), nullptr);
    main->TimerTimer();
    RunCommand(main, "aChangeTableEngine");
    QPointer<TfmSetTableEngine> wizard;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *found = qobject_cast<TfmSetTableEngine *>(w); found && found->isVisible())
        wizard = found;
    ASSERT_NE(wizard, nullptr);
    // The welcome page, then the database page.
    for (int page = 0; page < 2; ++page) {
      // Next may be disabled while a page is still getting ready, and triggering it then would do
      // nothing. Each of the two steps therefore waits for it, up to ten seconds.
      ASSERT_TRUE(tessaly::test::WaitUntil([&] { return wizard->aNext()->isEnabled(); }, 10000));
      wizard->aNext()->trigger();
    }
    ASSERT_TRUE(tessaly::test::WaitUntil(
        [&] { return wizard->pcWizard()->ActivePage() == wizard->tsTables(); }, 10000));
    // Reads the captions from the header data of the model, column by column, so a text too long
    // for its column still comes out whole.
    const auto captions = [](TTreeList *list) {
      QStringList texts;
      for (int i = 0; i < list->header()->count(); ++i)
        texts << list->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
      return texts;
    };
    TExtraDualList *lists = wizard->SelectFrame()->dlObjects();
    // The captions are joined with "|", so this one comparison covers their number, their order
    // and their wording.
    EXPECT_EQ(captions(lists->LeftListView()).join('|'), "Available|Engine");
    EXPECT_EQ(captions(lists->RightListView()).join('|'), "Selected tables|Engine");
    tessaly::test::SaveScreenshots(wizard, QStringLiteral("change-tables-engine-tables"));
    wizard->close();
    QCoreApplication::processEvents();
  });
}

// Minimized, the Change Tables Engine wizard leaves the screen as the other
// service wizards do; its window-bar button brings it back, normal and in
// front.
TEST_F(EntryPoints, ChangeTablesEngineLeavesTheScreenWhenMinimized) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    ASSERT_NE(RegisterConnected(QStringLiteral("engines"), sandbox, scratch), nullptr);
    main->TimerTimer();
    main->UpdateActions();
    QAction *command = main->alMain()->ActionByName(QStringLiteral("aChangeTableEngine"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QCoreApplication::processEvents();
    QPointer<TfmSetTableEngine> wizard;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *found = qobject_cast<TfmSetTableEngine *>(w); found && found->isVisible())
        wizard = found;
    ASSERT_NE(wizard, nullptr);
    // Without this hint the window system may offer no minimize button, and the user could not
    // reach the state the rest of the test is about.
    EXPECT_TRUE(wizard->windowFlags() & Qt::WindowMinimizeButtonHint);
    TWindowsManager *windows = main->WindowsManager();
    // The minimized flag is added to the present state with "or", so that a maximized window would
    // keep that flag and could return to it.
    wizard->setWindowState(wizard->windowState() | Qt::WindowMinimized);
    EXPECT_TRUE(tessaly::test::WaitUntil([&] { return !wizard->isVisible(); }, 5000))
        << "the minimized wizard stays on the screen";
    // Off the screen, the wizard must still be in the window list. Its button there is the only
    // way back that this test uses.
    ASSERT_GE(windows->IndexOf(wizard), 0);
    TBarButton *item = windows->WindowButton(windows->IndexOf(wizard));
    ASSERT_NE(item, nullptr);
    auto *button = qobject_cast<QToolButton *>(
        main->WindowsPanelBar()->ToolBar()->widgetForAction(item->LinkAction()));
    ASSERT_NE(button, nullptr);
    // The click on the window bar is a click in the main window.
    main->activateWindow();
    ASSERT_TRUE(
        tessaly::test::WaitUntil([&] { return QApplication::activeWindow() == main; }, 5000));
    // The button belongs to the main window, which was made the active one just before. The wizard
    // then has to take the front from it, as well as become visible again.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(
        tessaly::test::WaitUntil([&] { return QApplication::activeWindow() == wizard; }, 5000));
    EXPECT_TRUE(wizard->isVisible());
    // Visible is not enough: a window can be shown and still carry the minimized flag, so the flag
    // is checked by itself.
    EXPECT_FALSE(wizard->windowState() & Qt::WindowMinimized);
    wizard->close();
    QCoreApplication::processEvents();
    EXPECT_LT(windows->IndexOf(wizard), 0);
  });
}

// Windows > Minimize All takes the Change Tables Engine wizard off the
// screen with the workspace's windows; Windows > Restore All brings it back,
// shown and normal, with them.
TEST_F(EntryPoints, RestoreAllBringsBackAWizardThatMinimizeAllTookOffTheScreen) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    ASSERT_NE(RegisterConnected(QStringLiteral("engines"), sandbox, scratch), nullptr);
    main->TimerTimer();
    const auto run = [&](const char *name) { RunCommand(main, name); };
    // The order fixes the places in the window list used below: the monitor comes first at 0, the
    // wizard second at 1.
    run("aSQLMonitor");
    run("aChangeTableEngine");
    TWindowsManager *windows = main->WindowsManager();
    // Guards the two fixed indexes that follow. A further window, or one that did not open, would
    // make them point at the wrong window.
    ASSERT_EQ(windows->Count(), 2);
    QPointer<QWidget> monitor = windows->GetWindow(0);
    QPointer<QWidget> wizard = windows->GetWindow(1);
    ASSERT_NE(qobject_cast<TfmSetTableEngine *>(wizard), nullptr);
    run("aMinimize");
    ASSERT_TRUE(tessaly::test::WaitUntil([&] { return !wizard->isVisible(); }, 5000));
    // The monitor lives in the work area, so its state is that of the sub-window around it. The
    // wizard has a window of its own and is judged by its visibility.
    EXPECT_TRUE(MdiSubWindowOf(monitor)->windowState() & Qt::WindowMinimized);
    // The events run again after the helper's own pass, so that changes of state posted while the
    // windows are restored have been delivered before the checks.
    run("aRestoreAll");
    QCoreApplication::processEvents();
    EXPECT_TRUE(wizard->isVisible());
    EXPECT_FALSE(wizard->windowState() & Qt::WindowMinimized);
    EXPECT_FALSE(MdiSubWindowOf(monitor)->windowState() & Qt::WindowMinimized);
    wizard->close();
    QCoreApplication::processEvents();
    CloseWorkspaceWithoutQuestions(main);
  });
}

// Ctrl+Tab in the Change Tables Engine wizard, a window of its own: the
// window chosen in the switcher is in the workspace, and the main window
// comes in front with it, as after a click on its window-bar button.
TEST_F(EntryPoints, AWorkspaceWindowChosenByCtrlTabInAWizardBringsTheMainWindowInFront) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    ASSERT_NE(RegisterConnected(QStringLiteral("engines"), sandbox, scratch), nullptr);
    main->TimerTimer();
    TWindowsManager *windows = main->WindowsManager();
    RunCommand(main, "aSQLMonitor");
    RunCommand(main, "aChangeTableEngine");
    ASSERT_EQ(windows->Count(), 2);
    QPointer<QWidget> monitor = windows->GetWindow(0);
    QPointer<QWidget> wizard = windows->GetWindow(1);
    ASSERT_NE(qobject_cast<TfmSetTableEngine *>(wizard), nullptr);
    ASSERT_NE(MdiSubWindowOf(monitor), nullptr);
    wizard->activateWindow();
    ASSERT_TRUE(
        tessaly::test::WaitUntil([&] { return QApplication::activeWindow() == wizard; }, 5000));
    bool chosen = false;
    // The timer has to be running before the keys are sent, because the switcher may hold the flow
    // of control until it is closed. The main window owns the timer, so an ASSERT that leaves
    // early does not leak it.
    auto *poll = new QTimer(main);
    // Does nothing until the switcher is up. It then stops itself, so that it acts once, notes
    // whether the monitor at index 0 is the window chosen, and lets go of Ctrl, which ends the
    // switcher with that choice.
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      if (TfmSelectWnd *switcher = ActiveWindowSwitcher(); switcher && switcher->isVisible()) {
        poll->stop();
        chosen = switcher->WndIndex() == 0;
        QTest::keyRelease(switcher, Qt::Key_Control, Qt::NoModifier);
      }
    });
    poll->start(5);
    // There may be no widget with the focus, in which case the key goes to the wizard itself.
    // QTest must not be given a null widget.
    QWidget *focused = QApplication::focusWidget();
    QTest::keyPress(focused ? focused : wizard.data(), Qt::Key_Tab, Qt::ControlModifier);
    // The stopped timer is the sign that the switcher was seen. Testing for the switcher itself
    // would not do, since it may be closed again by now.
    ASSERT_TRUE(tessaly::test::WaitUntil([&] { return !poll->isActive(); }, 5000))
        << "Ctrl+Tab opened no switcher";
    delete poll;
    EXPECT_TRUE(chosen);
    // The manager's choice and the front window are two separate results. The monitor must become
    // active in the list, and the main window that holds it must come before the wizard.
    EXPECT_TRUE(tessaly::test::WaitUntil([&] { return windows->ActiveWindow() == monitor; }, 5000));
    EXPECT_TRUE(
        tessaly::test::WaitUntil([&] { return QApplication::activeWindow() == main; }, 5000))
        << "the active window is "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                         : std::string("none"));
    wizard->close();
    QCoreApplication::processEvents();
    CloseWorkspaceWithoutQuestions(main);
  });
}

// A tool command whose window is open already brings that window in front
// of the others in the workspace.
TEST_F(EntryPoints, AToolCommandBringsItsOpenWindowInFront) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  QStringList behind;
  CancelEveryDialog();
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("front"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TMdiArea *area = main->MdiArea();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    // The commands act on the database the explorer has open.
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    QCoreApplication::processEvents();
    // Pairs each command with the class of the window it opens. For windows that exist in a
    // derived form the base class is enough, since the check below accepts subclasses.
    const struct {
      const char *Command;
      const QMetaObject *Window;
    } commands[] = {{"aSQLMonitor", &TfmMySQLMonitor::staticMetaObject},
                    {"aDepTree", &TfmBaseDepTree::staticMetaObject},
                    {"aRegManager", &TfmBaseDBManager::staticMetaObject},
                    {"aUserManager", &TfmUserManager::staticMetaObject},
                    {"aGrantManager", &TfmGrantManager::staticMetaObject},
                    {"aServerProperties", &TfmServerProps::staticMetaObject}};
    const auto run = [&](const char *command) {
      // The name decides where the action is looked up: one command of the table belongs to the
      // explorer, the others to the main window's list.
      const QString name = QLatin1String(command);
      // The Registration Manager is the explorer's command on the Database menu.
      QAction *action = name == QLatin1String("aRegManager") ? explorer->Action(name)
                                                             : main->alMain()->ActionByName(name);
      ASSERT_NE(action, nullptr) << command;
      Q_EMIT action->triggered(false);
      QCoreApplication::processEvents();
    };
    // QMetaObject::cast gives null unless the widget is of that class or derives from it. With no
    // active sub-window the result is false, so WaitUntil simply goes on asking.
    const auto inFront = [&](const QMetaObject *window) {
      QMdiSubWindow *sub = area->activeSubWindow();
      return sub && window->cast(sub->widget());
    };
    // Each opens its window in front (the dependency tree's a moment later).
    for (const auto &c : commands) {
      run(c.Command);
      // Waits for the right window and not just for any, up to ten seconds. A command whose window
      // stays behind is noted with the word "new" to tell this round from the second one.
      if (!tessaly::test::WaitUntil([&] { return inFront(c.Window); }, 10000))
        behind << QStringLiteral("new ") + QLatin1String(c.Command);
    }
    // The number of windows after the first round, which must equal the number of commands. The
    // same number after the second round shows that no command opened another window.
    const int open = static_cast<int>(area->subWindowList().size());
    EXPECT_EQ(open, static_cast<int>(std::size(commands)));
    // Again, each with another window in front.
    for (const int i : {0, 5, 1, 4, 2, 3, 0}) {
      // The sequence gives each command while another window is in front. The last one opened is
      // number 5 and the sequence starts with 0, and no number follows itself; number 0 comes
      // again at the end.
      run(commands[i].Command);
      if (!tessaly::test::WaitUntil([&] { return inFront(commands[i].Window); }, 10000))
        behind << QLatin1String(commands[i].Command);
    }
    EXPECT_EQ(static_cast<int>(area->subWindowList().size()), open);
    for (QMdiSubWindow *sub : area->subWindowList())
      if (auto *child = qobject_cast<TfmBaseChild *>(sub->widget()))
        child->SetCloseWithoutQuestions(true);
  });
  // A failed ASSERT inside the lambda leaves only the lambda, so this line is reached in that case
  // too and the hook does not outlive the test.
  SetDialogRunHook(nullptr);
  EXPECT_EQ(Text(behind), "");
}

// A command whose window is open already brings that window in front of the
// others in the workspace: the explorer's Edit Object of a table, view,
// routine, event, trigger or stored report, and Tools > Search in Metadata.
TEST_F(EntryPoints, AnExplorerCommandBringsTheOpenWindowOfItsObjectInFront) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  for (const QString &sql :
       {QStringLiteral("CREATE TABLE t (id INT PRIMARY KEY)"),
        QStringLiteral("CREATE VIEW v AS SELECT id FROM t"),
        QStringLiteral("CREATE PROCEDURE p() SELECT 1"),
        QStringLiteral("CREATE FUNCTION f() RETURNS INT RETURN 1"),
        QStringLiteral("CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1"),
        QStringLiteral("CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET @x = 1"),
        MyCreateReportTableSql()})
    ASSERT_EQ(scratch.Exec(sql), QString()) << sql.toStdString();
  // The smallest report that can be stored: one page with an empty title band. Only the window
  // that shows it matters here.
  TReport report;
  new TReportBand(bkReportTitle, report.AddPage());
  // The report's XML goes into the statement as a hexadecimal literal, X'...'. Quotes, backslashes
  // or line breaks in it need no escaping that way.
  ASSERT_EQ(scratch.Exec(QStringLiteral("INSERT INTO brnreports (repalias, repname, source) "
                                        "VALUES ('', 'sales', X'%1')")
                             .arg(QString::fromLatin1(report.SaveToXml().toHex()))),
            QString());
  QStringList behind;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("front"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TMdiArea *area = main->MdiArea();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, true));
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    // Each row gives the explorer folder, the node's text in it, the command and the window
    // expected. A trigger's node reads "tr on t", its name with its table. The row without a name
    // is the search, which is reached from the main window and not from a node.
    const struct {
      int Folder;
      const char *Name;
      const char *Command;
      const QMetaObject *Window;
    } commands[] = {{1, "t", "aEditObject", &TfmTableView::staticMetaObject},
                    {30, "v", "aEditObject", &TfmViewView::staticMetaObject},
                    {8, "p", "aEditObject", &TfmProcedureView::staticMetaObject},
                    {9, "f", "aEditObject", &TfmFunctionView::staticMetaObject},
                    {85, "e", "aEditObject", &TfmEventView::staticMetaObject},
                    {39, "tr on t", "aEditObject", &TfmTriggerView::staticMetaObject},
                    {31, "sales", "aEditObject", &TfmMyViewReport::staticMetaObject},
                    {0, nullptr, "aFindMetadata", &TfmBaseMetaSearch::staticMetaObject}};
    // A generic lambda, because the struct of the table has no name that could be written as a
    // parameter type.
    const auto run = [&](const auto &c) {
      if (!c.Name) {
        // The search dialog asks what to look for.
        SetDialogRunHook([db](QDialog *dialog) {
          // The zero timer runs once the dialog's event loop turns. The search dialog is then
          // filled in and confirmed by its own Next button, so its normal way of closing is used.
          QTimer::singleShot(0, dialog, [dialog, db] {
            if (auto *find = qobject_cast<TfmFindText *>(dialog)) {
              find->SetDatabase(db);
              find->cbFind()->setEditText(QStringLiteral("id"));
              find->buNext()->click();
            }
            // Covers a dialog of another kind and a search dialog that Next has not closed.
            // Without it the trigger() further down would not return.
            if (dialog->isVisible())
              dialog->reject();
          });
        });
        main->UpdateActions();
        QAction *action = main->alMain()->ActionByName(QLatin1String(c.Command));
        ASSERT_TRUE(action && action->isEnabled());
        action->trigger();
        QCoreApplication::processEvents();
        // The hook is meant for the search alone. Taken off at once, it cannot reject a dialog
        // that one of the explorer's commands might show afterwards.
        SetDialogRunHook(nullptr);
        return;
      }
      TTreeListNode *folder = explorer->GetObjectRootNode(tree, db, c.Folder, QString());
      ASSERT_NE(folder, nullptr) << c.Folder;
      // The folder is opened in the tree and the events are run, so that its children exist before
      // the loop looks for the node by its text.
      tree->expand(tree->Model()->IndexOf(folder));
      QCoreApplication::processEvents();
      TTreeListNode *node = nullptr;
      for (int i = 0; i < folder->Count() && !node; ++i)
        if (folder->Items(i)->Text() == QLatin1String(c.Name))
          node = folder->Items(i);
      ASSERT_NE(node, nullptr) << c.Name;
      // Clears the selection first, so that the popup's command applies to the one node focused
      // next and not also to the node of the round before.
      tree->ClearSelectionOfNodes();
      tree->SetFocusedNode(node);
      // The popup is asked for at the middle of the node's rectangle. A node outside the visible
      // part would give a point beyond the viewport, so it is scrolled into view first.
      tree->scrollTo(tree->Model()->IndexOf(node));
      QString why;
      EXPECT_TRUE(tessaly::test::RunPopupCommand(
          tree->viewport(), tree->visualRect(tree->Model()->IndexOf(node)).center(),
          {QLatin1String(c.Command)}, &why))
          << c.Name << " " << c.Command << ": " << why.toStdString();
      QCoreApplication::processEvents();
    };
    const auto inFront = [&](const QMetaObject *window) {
      QMdiSubWindow *sub = area->activeSubWindow();
      return sub && window->cast(sub->widget());
    };
    for (const auto &c : commands) {
      run(c);
      // The table's window, the report's or the search's may need to load before it comes up,
      // hence the wait. The class name stands in the message because most rows share the same
      // command.
      if (!tessaly::test::WaitUntil([&] { return inFront(c.Window); }, 10000))
        behind << QStringLiteral("new ") + QLatin1String(c.Window->className());
    }
    const int open = static_cast<int>(area->subWindowList().size());
    EXPECT_EQ(open, static_cast<int>(std::size(commands)));
    // Again, each with another window in front.
    for (const int i : {0, 7, 1, 6, 2, 5, 3, 4, 0}) {
      // Takes the rows in turn from the two ends of the table, so the window asked for is never
      // the one in front. Row 7, the search, was opened last and the sequence begins with row 0.
      run(commands[i]);
      if (!tessaly::test::WaitUntil([&] { return inFront(commands[i].Window); }, 10000))
        behind << QLatin1String(commands[i].Window->className());
    }
    EXPECT_EQ(static_cast<int>(area->subWindowList().size()), open);
    for (QMdiSubWindow *sub : area->subWindowList())
      if (auto *child = qobject_cast<TfmBaseChild *>(sub->widget()))
        child->SetCloseWithoutQuestions(true);
  });
  SetDialogRunHook(nullptr);
  EXPECT_EQ(Text(behind), "");
}

namespace {

// Runs a main-window command as its menu item does, once it is enabled.
void RunMainCommand(TfmMain *main, const char *command) {
  // Brings the enabled states up to date for the window now in front. The ASSERT tests the pointer
  // before the state, so an unknown command name fails the test instead of crashing it.
  main->UpdateActions();
  QAction *action = main->alMain()->ActionByName(QLatin1String(command));
  ASSERT_TRUE(action && action->isEnabled()) << command;
  action->trigger();
  QCoreApplication::processEvents();
}

// The window in front in the work area, none without one.
QWidget *ActiveChild(TMdiArea *area) {
  // Without an active sub-window it returns null, which the callers compare or cast. It gives the
  // widget inside the sub-window, not the frame around it.
  return area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr;
}

// Tools > Grant Manager, then its Extract User's Grants of the account it
// selects first.
void ExtractTheFirstAccountsGrants(TfmMain *main) {
  RunMainCommand(main, "aGrantManager");
  // The command has just run, so the Grant Manager is expected to be the window in front. If
  // another window is active the cast gives null and the helper stops here.
  auto *grants = qobject_cast<TfmGrantManager *>(ActiveChild(main->MdiArea()));
  ASSERT_NE(grants, nullptr);
  // The accounts have to be read from the server before one is selected. Extract User's Grants
  // works on that selection, so the helper waits for it, up to ten seconds.
  ASSERT_TRUE(tessaly::test::WaitUntil([&] { return grants->SelectedUser() != nullptr; }, 10000));
  QAction *extract = grants->Action(QStringLiteral("aExtractUser"));
  ASSERT_TRUE(extract && extract->isEnabled());
  extract->trigger();
  QCoreApplication::processEvents();
}

} // namespace

// Tools > SQL Script with the script window open behind another window
// brings the script window in front, and so does the Grant Manager's Extract
// User's Grants, which writes into it; the window was raised inside its
// sub-window only, or not at all, so the command seemed to do nothing.
TEST_F(EntryPoints, SqlScriptBringsTheOpenScriptWindowInFront) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("script"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TMdiArea *area = main->MdiArea();
    const auto run = [&](const char *command) { RunMainCommand(main, command); };
    const auto active = [&] { return ActiveChild(area); };
    run("aSQLScript");
    QPointer<QWidget> script = active();
    ASSERT_TRUE(qobject_cast<TfmBaseSQLScript *>(script.data()));
    // Puts another window in front. Without it the second "SQL Script" would find its window
    // active already and the check could not fail.
    run("aSQLEditor");
    ASSERT_NE(active(), script.data());
    run("aSQLScript");
    EXPECT_EQ(active(), script.data()) << (active() ? active()->windowTitle().toStdString() : "");
    // Two windows, the script and the editor: the second command took up the window that was open
    // and made none of its own.
    EXPECT_EQ(static_cast<int>(area->subWindowList().size()), 2);
    // The Grant Manager's Extract User's Grants writes into that window and
    // shows it.
    ExtractTheFirstAccountsGrants(main);
    EXPECT_EQ(active(), script.data()) << (active() ? active()->windowTitle().toStdString() : "");
    // Read from the window opened at the start, so this shows both that the grants were written
    // and that they went into this very window.
    auto *scriptWindow = qobject_cast<TfmBaseSQLScript *>(script.data());
    ASSERT_NE(scriptWindow, nullptr);
    EXPECT_TRUE(scriptWindow->smmEdit()->text().contains(QLatin1String("GRANT")));
    for (QMdiSubWindow *sub : area->subWindowList())
      if (auto *child = qobject_cast<TfmBaseChild *>(sub->widget()))
        child->SetCloseWithoutQuestions(true);
  });
}

// The Grant Manager's Extract User's Grants while the script window runs a
// script: the grants go into a script window of their own, and the running
// script keeps its text and runs to its end; written into the running
// window, they replaced the script and the run ended halfway as Done.
TEST_F(EntryPoints, ExtractedGrantsLeaveARunningScriptWhole) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("running"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TMdiArea *area = main->MdiArea();
    const auto run = [&](const char *command) { RunMainCommand(main, command); };
    const auto active = [&] { return ActiveChild(area); };
    // Runs on every way out of the lambda, also when an ASSERT returns early. The windows with
    // text in them then close without a question that nobody would answer.
    const auto closeAll = qScopeGuard([&] {
      for (QMdiSubWindow *sub : area->subWindowList())
        if (auto *child = qobject_cast<TfmBaseChild *>(sub->widget()))
          child->SetCloseWithoutQuestions(true);
    });
    run("aSQLScript");
    QPointer<TfmBaseSQLScript> script = qobject_cast<TfmBaseSQLScript *>(active());
    ASSERT_NE(script.data(), nullptr);
    // The script needs a database to run on. It is bound to the window before its text is set and
    // Execute is triggered.
    script->SetManagerDatabase(db);
    // the end of the run is told by a beep, not a box
    const bool said = script->ScriptOptions()->MsgWhenDone();
    // Puts the user's option back to the value read above, on every way out. Declared after the
    // other guard, it runs before it.
    const auto restore = qScopeGuard([&] { script->ScriptOptions()->SetMsgWhenDone(said); });
    script->ScriptOptions()->SetMsgWhenDone(false);
    // The first statement keeps the server busy for a second, so the run is still going on when
    // the grants are extracted. The second one shows that the run goes on to the end of the
    // script.
    const QString text = QStringLiteral("DO SLEEP(1);\nSELECT 2;\n");
    script->SetScriptText(text);
    script->Action(QStringLiteral("aExecute"))->trigger();
    // Execute must return while the script runs. If it had already finished, the extraction below
    // would meet an idle window, and the test would be about something else.
    ASSERT_TRUE(script->ScriptExecuting());
    ExtractTheFirstAccountsGrants(main);
    auto *written = qobject_cast<TfmBaseSQLScript *>(active());
    ASSERT_NE(written, nullptr);
    // The grants must have gone to another script window. The running one is compared by its text
    // on the lines after this.
    EXPECT_NE(written, script.data());
    EXPECT_TRUE(written->smmEdit()->text().contains(QLatin1String("GRANT")));
    EXPECT_EQ(script->smmEdit()->text(), text);
    // Asked again after the extraction: only a script that is still running now was running the
    // whole time the grants were being written.
    ASSERT_TRUE(script->ScriptExecuting());
    ASSERT_TRUE(tessaly::test::WaitUntil([&] { return !script->ScriptExecuting(); }, 20000));
    EXPECT_EQ(script->smmEdit()->text(), text);
    // The text being whole is not enough, the run itself must have come to its regular end. The
    // status line says so with its first word; what follows it is left open.
    EXPECT_TRUE(script->StatusText().startsWith(QLatin1String("Done! ")))
        << script->StatusText().toStdString();
  });
}

// A navigation bar width stored before the bar opened wide enough for its
// commands is the bar's former default of 200 pixels: a favorite query
// opened from the explorer shows every command of the SQL editor's bar
// whole all the same, Save Changes to Favorite Query the longest of them.
TEST_F(EntryPoints, TheSQLEditorsBarStoredAtItsFormerDefaultWidthShowsItsCommandsWhole) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("bar"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    TTreeListNode *queries = explorer->GetObjectRootNode(explorer->MainTree(), db, 111, QString());
    // Finds the folder node that holds the favorite queries of this database. The favorite is made
    // under it, so a null here would have no place to go to.
    ASSERT_NE(queries, nullptr);
    TTreeListNode *favorite =
        explorer->Favorites()->CreateFavorite(queries, "daily", "select 1", db, -1, false);
    ASSERT_NE(favorite, nullptr);
    {
      // The width is written to the registry before the editor is opened, since the editor takes
      // the stored size when it is built. The block ends the life of the registry object, and with
      // it the open key, before that happens.
      TRegistry reg;
      ASSERT_TRUE(reg.OpenKey(QLatin1Char('\\') + GetServerKind()->GetNavBarKey(10) +
                                  QStringLiteral("\\NavBarSize"),
                              true));
      reg.WriteInteger(QStringLiteral("Width"), 200);
      reg.WriteBool(QStringLiteral("Visible"), true);
    }
    explorer->MainTree()->SetFocusedNode(favorite);
    // Opens the favorite in an SQL editor tab. This path matters, because the command to save
    // changes to a favorite is shown only while a favorite's tab is the current one.
    ASSERT_TRUE(explorer->EditNode(favorite));
    QCoreApplication::processEvents();
    TfmBaseSQLEditor *editor = nullptr;
    for (QMdiSubWindow *sub : main->MdiArea()->subWindowList())
      if (auto *found = qobject_cast<TfmBaseSQLEditor *>(sub->widget()))
        editor = found;
    ASSERT_NE(editor, nullptr);
    // Brings the bar's items up to date for the tab just opened, so the longest command is visible
    // before anything is measured.
    editor->UpdateActions();
    QCoreApplication::processEvents();
    TNavBar *bar = editor->NavBar();
    ASSERT_TRUE(bar->isVisible());
    auto *save = editor->findChild<TNavBarItem *>(QStringLiteral("nbiSaveChangesToFavorite"));
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->Visible()) << "the favorite's tab is not the current one";
    QStringList cut, shown;
    for (int g = 0; g < bar->GroupCount(); ++g)
      for (int i = 0; i < bar->Groups(g)->LinkCount(); ++i) {
        // A link may have no button, and a button may sit in a group that hides it. Both are
        // passed over, because only what the user can see has to fit.
        QAbstractButton *button = bar->LinkButton(bar->Groups(g)->Links(i));
        if (!button || !button->isVisibleTo(editor))
          continue;
        shown << button->text();
        // The size hint is the room the button needs for its whole text. More than the width it
        // has got means that the text is cut: a hint of 210 in a button of 190 would be noted, one
        // of 180 would not.
        if (button->sizeHint().width() > button->width())
          cut << button->text();
      }
    // Guards the next line: with no button measured at all the list of cut ones would be empty
    // too, and the test would pass without having looked at anything.
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
    tessaly::test::SaveScreenshots(editor, QStringLiteral("sql-editor-stored-bar-width"));
    editor->SetCloseWithoutQuestions(true);
    editor->close();
    QCoreApplication::processEvents();
  });
}

// Edit Favorite Query in the explorer gives an open tab of the favorite the
// new text when the tab shows the favorite as it was, whether it is the
// current tab or not; a tab whose text the user changed keeps the change.
TEST_F(EntryPoints, AFavoriteEditedInTheExplorerShowsItsNewTextInItsUnchangedTab) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // Carries the text for the favorite editor from the test to the dialog hook. It has to be set
  // before the command is triggered, because the dialog runs inside trigger().
  QString newText;
  // The favorite editor gets the new statement in place of typing. Every dialog, that one
  // included, is then closed with OK by a queued call.
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *editor = qobject_cast<TfmFavoriteEditor *>(dialog))
      editor->SetSQL(newText);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("favs"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    TTreeListNode *queries = explorer->GetObjectRootNode(explorer->MainTree(), db, 111, QString());
    ASSERT_NE(queries, nullptr);
    // Makes a favorite and opens it straight away, so each call adds a tab to the editor and
    // leaves that tab current.
    const auto favorite = [&](const char *name, const char *sql) {
      TTreeListNode *node = explorer->Favorites()->CreateFavorite(
          queries, QLatin1String(name), QLatin1String(sql), db, -1, false);
      explorer->MainTree()->SetFocusedNode(node);
      explorer->EditNode(node);
      QCoreApplication::processEvents();
      return node;
    };
    // Edits the stored favorite through the explorer's command, not through its tab. The node is
    // focused first, since the command is enabled for the focused node and acts on it.
    const auto edit = [&](TTreeListNode *node, const char *sql) {
      newText = QLatin1String(sql);
      explorer->MainTree()->SetFocusedNode(node);
      explorer->UpdateActions();
      QAction *action = explorer->Action(QStringLiteral("aEditFavorite"));
      ASSERT_TRUE(action && action->isEnabled());
      action->trigger();
      QCoreApplication::processEvents();
    };
    TTreeListNode *daily = favorite("daily", "select 1");
    TTreeListNode *weekly = favorite("weekly", "select 7");
    TTreeListNode *monthly = favorite("monthly", "select 30");
    TfmBaseSQLEditor *editor = nullptr;
    for (QMdiSubWindow *sub : main->MdiArea()->subWindowList())
      if (auto *found = qobject_cast<TfmBaseSQLEditor *>(sub->widget()))
        editor = found;
    ASSERT_NE(editor, nullptr);
    // Finds a tab by its caption, with blanks around it ignored. The result is -1 when no tab has
    // that name.
    const auto tab = [&](const char *name) {
      for (int i = 0; i < editor->tcHistory()->count(); ++i)
        if (editor->tcHistory()->tabText(i).trimmed() == QLatin1String(name))
          return i;
      return -1;
    };
    // The tab clicked, as a user switches tabs.
    const auto shown = [&](const char *name) {
      // A tab that is current already is not clicked again. The text returned is what the editor
      // shows after the switch, so it covers the text kept for a tab in the background.
      const int index = tab(name);
      if (index != editor->CurrentTab())
        QTest::mouseClick(editor->tcHistory(), Qt::LeftButton, {},
                          editor->tcHistory()->tabRect(index).center());
      QCoreApplication::processEvents();
      return editor->smmEdit()->text().toStdString();
    };
    ASSERT_GE(tab("daily"), 0);
    // The favorite opened last is current. The next steps rely on that: "monthly" is tested as the
    // current tab and "daily" as one in the background.
    ASSERT_EQ(editor->CurrentTab(), tab("monthly"));
    // The current tab, as the favorite was.
    edit(monthly, "select 31");
    EXPECT_EQ(editor->smmEdit()->text().toStdString(), "select 31");
    // Another tab, as the favorite was.
    edit(daily, "select 2");
    // The tab was in the background while its favorite changed, so its new text must be there when
    // the user comes to it.
    EXPECT_EQ(shown("daily"), "select 2");
    // A tab the user typed into.
    EXPECT_EQ(shown("weekly"), "select 7");
    // Makes the tab differ from its favorite, which is what protects it. The favorite is set to
    // "select 8" after this, and the tab must still show the user's line.
    editor->smmEdit()->SetText(QStringLiteral("select 7 -- mine"));
    QCoreApplication::processEvents();
    edit(weekly, "select 8");
    EXPECT_EQ(editor->smmEdit()->text().toStdString(), "select 7 -- mine");
    // All three tabs are visited once more, to see that switching does not carry the text of one
    // tab into another or bring back an older one.
    EXPECT_EQ(shown("daily"), "select 2");
    EXPECT_EQ(shown("weekly"), "select 7 -- mine");
    EXPECT_EQ(shown("monthly"), "select 31");
    tessaly::test::SaveScreenshots(editor, QStringLiteral("sql-editor-favorite-new-text"));
    // Closing asks about the changed favorite: its change is not saved.
    QStringList asked;
    // Answers the question in the test and notes its text. The return value 1 stands for No, so
    // nothing is written back to the favorite.
    editor->OnCheckQuestion = [&](const QString &text, const QStringList &, const QString &,
                                  bool &) {
      asked << text;
      return 1; // No
    };
    editor->SetCloseWithoutQuestions(true);
    editor->close();
    QCoreApplication::processEvents();
    // One question only. "daily" and "monthly" show the text their favorites have, so "weekly" is
    // the sole tab with something to lose. It is asked although the window was told to close
    // without questions.
    EXPECT_EQ(asked.join('|').toStdString(),
              "Favorite Query 'weekly' has been changed.\r\nSave changes?");
  });
  SetDialogRunHook(nullptr);
}

// Exit with the explorer showing its window list closes the program; closing
// the connected databases looked for them in the window list and stopped
// with "Unknown object type in Node: 0".
TEST_F(EntryPoints, ExitWithTheWindowListShownClosesTheProgram) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // Starts as false, so a run that stops at an ASSERT before the exit does not count as a closed
  // program.
  bool closed = false;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("exit"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    ASSERT_NE(DBExplorer(), nullptr);
    ASSERT_TRUE(DBExplorer()->OpenDatabase(db, false));
    // An open tool window gives the window list an entry, next to the connected database that has
    // to be closed on the way out.
    MainEntryPoints().OpenToolWindow(3, db, true);
    QCoreApplication::processEvents();
    main->UpdateActions();
    QAction *list = main->alMain()->ActionByName(QStringLiteral("aWindowList"));
    ASSERT_TRUE(list && list->isEnabled());
    list->trigger();
    QCoreApplication::processEvents();
    // Makes sure of the situation the test is about: the explorer's panel shows the window list,
    // not the tree of databases, at the moment of the exit.
    ASSERT_EQ(DBExplorer()->NavBar()->ActiveGroup(), DBExplorer()->nbgWindowsList());
    CloseWorkspaceWithoutQuestions(main);
    // Turns off the question before leaving the program. It would otherwise wait for an answer
    // when the exit item is clicked.
    GetMyAppSettings()->Confirmations()->SetAppExit(false);
    TBarItem *exit = main->bmMain()->ItemByName(QStringLiteral("bbExit"));
    ASSERT_NE(exit, nullptr);
    // Set before the click, because the window may be deleted by it. It is set back to false
    // further down if the window is still there, so it stays true only for a window closed here.
    main->setProperty("closedByTest", true);
    // A closed main window is deleted on its way out.
    const QPointer<TfmMain> alive(main);
    exit->Click();
    QCoreApplication::processEvents();
    // A window that was deleted and one that is only hidden both count as closed. The pointer is
    // tested first, so a deleted window is not touched.
    closed = !alive || !alive->isVisible();
    if (!closed)
      alive->setProperty("closedByTest", false);
  });
  EXPECT_TRUE(closed);
}

// Bring To Front on a window of the explorer's window list (Windows > Window
// List) brings that window in front of the one the user went to since.
TEST_F(EntryPoints, BringToFrontInTheWindowListBringsTheWindowInFront) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("list"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TMdiArea *area = main->MdiArea();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    QPointer<QWidget> table = OpenTableEditor(QStringLiteral("t"), db);
    ASSERT_TRUE(table);
    MainEntryPoints().OpenToolWindow(3, db, true);
    QCoreApplication::processEvents();
    QPointer<QWidget> editor =
        area->activeSubWindow() ? area->activeSubWindow()->widget() : nullptr;
    // Two different windows are needed: the one to be brought forward and the one that covers it.
    ASSERT_TRUE(editor && editor != table);
    QAction *list = main->alMain()->ActionByName(QStringLiteral("aWindowList"));
    main->UpdateActions();
    ASSERT_TRUE(list && list->isEnabled());
    list->trigger();
    QCoreApplication::processEvents();
    TExplorerTree *tree =
        explorer->WindowListTab() ? explorer->WindowListTab()->TreeList() : nullptr;
    ASSERT_NE(tree, nullptr);
    // The list shows a window under its full caption, so the node is looked up by the very text
    // the manager makes for that window.
    TTreeListNode *node =
        tree->FindNodeByText(WindowsManager()->MakeButtonFullCaption(table, false));
    ASSERT_NE(node, nullptr);
    // The table editor's entry chosen (which shows it), then the SQL editor
    // again in front through its window-bar button.
    tree->SetFocusedNode(node);
    QCoreApplication::processEvents();
    // Activating the editor through the manager must leave the focus in the list on the table's
    // node. The popup command then has to work although that node was focused all along.
    WindowsManager()->SetActiveWindow(editor);
    QCoreApplication::processEvents();
    // Confirms that the table editor is behind now. Without this the final check could pass with
    // nothing having been brought forward.
    ASSERT_EQ(area->activeSubWindow()->widget(), editor.data());
    tree->scrollTo(tree->Model()->IndexOf(node));
    ASSERT_TRUE(tessaly::test::RunPopupCommand(
        tree->viewport(), tree->visualRect(tree->Model()->IndexOf(node)).center(),
        {QStringLiteral("aBringToFront")}, &why))
        << why.toStdString();
    QCoreApplication::processEvents();
    QMdiSubWindow *sub = area->activeSubWindow();
    // The table's window must be the active one in the work area. The pointer comes first in the
    // test, so that no active window at all is reported as "none".
    EXPECT_TRUE(sub && sub->widget() == table.data())
        << (sub ? sub->widget()->windowTitle().toStdString() : "none");
    for (QMdiSubWindow *w : area->subWindowList())
      if (auto *child = qobject_cast<TfmBaseChild *>(w->widget()))
        child->SetCloseWithoutQuestions(true);
  });
}

// The wizards and administration windows the main window's commands open
// show a picture of the shared image set on their window and window-bar
// button, as the tool windows do.
TEST_F(EntryPoints, WizardsAndAdministrationWindowsShowTheirPicture) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  // The windows of the window list that are showing.
  const auto shownForms = [] {
    // Lists the visible widgets that have the window-bar interface, wherever they are placed.
    // Events are run first so that a window just opened has been shown.
    QCoreApplication::processEvents();
    QList<QWidget *> forms;
    for (QWidget *w : QApplication::allWidgets())
      if (dynamic_cast<IWindowBarForm *>(w) && w->isVisible())
        forms << w;
    return forms;
  };
  QStringList wrong;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    ASSERT_NE(RegisterConnected(QStringLiteral("wizardpictures"), sandbox, scratch), nullptr);
    // The windows on show before any command. Each round looks only at what was not there at the
    // start, and closes it again before the next command.
    const QList<QWidget *> before = shownForms();
    for (const char *command :
         {"aDumpDatabase", "aRestoreDatabaseDump", "aBackup", "aRestore", "aAnalyze", "aCheck",
          "aRepair", "aOptimize", "aTruncate", "aShowTables", "aExtractMetaData", "aHTMLReport",
          "aTransferDB"}) {
      const QString name = QLatin1String(command);
      QAction *action = main->alMain()->ActionByName(name);
      ASSERT_NE(action, nullptr) << command;
      main->UpdateActions();
      Q_EMIT action->triggered(false);
      QStringList opened;
      for (QWidget *w : shownForms()) {
        if (before.contains(w))
          continue;
        // Cannot be null here, since shownForms() lets through only widgets for which this cast
        // succeeds.
        auto *form = dynamic_cast<IWindowBarForm *>(w);
        const int image = form->GetIconIndex();
        opened << QString::fromLatin1(w->metaObject()->className());
        // Two things are asked for: the index must be one the shared image set has, and the window
        // itself must have an icon. A right index with no icon set would still fail.
        if (!SharedMenuImages()->HasImage(image) || w->windowIcon().isNull())
          wrong << name + QLatin1Char(' ') + opened.constLast() + QLatin1Char(' ') +
                       QString::number(image);
        if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
          w->window()->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
        form->StillClose();
      }
      // Needed beside the checks in the loop above, which would not run at all for a command that
      // opened nothing.
      if (opened.isEmpty())
        wrong << name + QStringLiteral(" opened no window");
      // Deletes the closed window now, so the next command makes a new one and cannot bring an old
      // one back.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  });
  EXPECT_EQ(Text(wrong), "");
}

// A tool window opened on a registered database names that database in the
// database box of its side bar, in the program as it starts.
TEST_F(EntryPoints, ToolWindowsShowTheirDatabaseInTheSideBarsDatabaseBox) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("sidebar"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    // Three kinds of tool window are tried one after the other. Each is opened on the same
    // database and becomes the active sub-window, which is then looked at.
    for (const int kind : {2, 3, 6}) {
      ASSERT_TRUE(MainEntryPoints().CanOpenToolWindow(kind)) << kind;
      MainEntryPoints().OpenToolWindow(kind, db, true);
      QCoreApplication::processEvents();
      QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
      ASSERT_NE(sub, nullptr) << kind;
      // The box is looked up by its object name, so the three window classes need no common access
      // method for it.
      auto *box = sub->widget()->findChild<QComboBox *>(QStringLiteral("icbDatabases"));
      ASSERT_NE(box, nullptr) << kind;
      EXPECT_TRUE(box->currentText().contains(QStringLiteral("sidebar")))
          << kind << ": '" << box->currentText().toStdString() << "' of " << box->count();
      if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
        main->grab().save(QDir(dir).filePath(QStringLiteral("sidebar-%1.png").arg(kind)));
    }
    CloseWorkspaceWithoutQuestions(main);
  });
}

// Windows > Reset All Toolbars and Menus gives the script window, the query
// builder and the metadata search back every bar item they were built with,
// their drop-downs and buttons among them.
TEST_F(EntryPoints, ResettingAllToolbarsKeepsTheItemsTheToolWindowsMade) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("reset"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    // Lists the names of the items on all bars, bar after bar in their order. A window without a
    // bar manager gives an empty list.
    auto links = [](TfmBaseChild *w) {
      QStringList names;
      TBarManager *bm = w->BarManager();
      for (int b = 0; bm && b < bm->BarCount(); ++b) {
        const TBarItemLinks *items = bm->Bars(b)->ItemLinks();
        for (int i = 0; i < items->Count(); ++i)
          names << items->Items(i)->Item()->Name();
      }
      return names;
    };
    // Each case has a way to open the window, the class to look for, and the name of one item that
    // the window is known to have among its own.
    const struct {
      std::function<void()> Open;
      const QMetaObject *Kind;
      const char *Made;
    } cases[] = {
        {[db] { MainEntryPoints().OpenToolWindow(4, db, true); },
         &TfmBaseSQLScript::staticMetaObject, "btvDatabases"},
        {[db] { MainEntryPoints().OpenToolWindow(2, db, true); },
         &TfmBaseSQLBuilder::staticMetaObject, "bbShowObjects"},
        // Searching the metadata for a word opens the search window at once.
        {[] { SearchInMetadata(QStringLiteral("id")); }, &TfmBaseMetaSearch::staticMetaObject,
         "bccResults"},
    };
    QList<QPointer<TfmBaseChild>> windows;
    QList<QStringList> built;
    for (const auto &c : cases) {
      c.Open();
      QCoreApplication::processEvents();
      TfmBaseChild *w = nullptr;
      // Takes the first window of the class that is not in the list yet. Windows opened by the
      // earlier cases are passed over, even if their class also fits.
      for (int i = 0; i < main->WindowsManager()->Count() && !w; ++i) {
        auto *child = qobject_cast<TfmBaseChild *>(main->WindowsManager()->GetWindow(i));
        if (child && child->metaObject()->inherits(c.Kind) && !windows.contains(child))
          w = child;
      }
      ASSERT_NE(w, nullptr) << c.Made;
      w->SetCloseWithoutQuestions(true);
      windows << w;
      // The state before the reset. It is taken right after the window was built, so it is the
      // state the reset has to bring back.
      built << links(w);
      // Shows that the item in question is on a bar at all before the reset. If it were not there,
      // comparing the lists before and after could not tell that it was kept.
      ASSERT_TRUE(built.last().contains(QLatin1String(c.Made))) << Text(built.last());
    }
    QAction *reset = main->findChild<QAction *>(QStringLiteral("aResetToolbars"));
    ASSERT_NE(reset, nullptr);
    reset->trigger();
    QCoreApplication::processEvents();
    for (int i = 0; i < windows.size(); ++i) {
      // The reset must work on the open windows as they are. The pointers clear themselves if a
      // window is destroyed, so this would show it.
      ASSERT_FALSE(windows[i].isNull()) << cases[i].Made;
      // The names are compared in order, so an item that came back in another place or twice is
      // reported as well as one that is gone.
      EXPECT_EQ(Text(links(windows[i])), Text(built[i])) << cases[i].Made;
    }
  });
}

// The designer opened from its command in the program as it starts: its
// side bar's database box names its database, and choosing another one there
// binds the window to it with a new diagram, after asking to save a changed
// one; Cancel keeps the window where it was.
TEST_F(EntryPoints, TheDesignerSwitchesDatabaseFromItsSideBar) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  // Two databases with one table each, t and u. The name in the object list then tells which of
  // the two the window is bound to.
  tessaly::test::ScratchDatabase first(sandbox), second(sandbox);
  ASSERT_EQ(first.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  ASSERT_EQ(second.Exec("CREATE TABLE u (id INT PRIMARY KEY)"), QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *a = RegisterConnected(QStringLiteral("dsgfirst"), sandbox, first);
    TMyDatabase *b = RegisterConnected(QStringLiteral("dsgsecond"), sandbox, second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    MainEntryPoints().OpenToolWindow(6, a, true);
    QCoreApplication::processEvents();
    QMdiSubWindow *sub = main->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    auto *w = qobject_cast<TfmBaseVDBD *>(sub->widget());
    ASSERT_NE(w, nullptr);
    auto *box = w->findChild<QComboBox *>(QStringLiteral("icbDatabases"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->currentText().contains(QStringLiteral("dsgfirst")))
        << box->currentText().toStdString();
    QStringList asked;
    // The number of the answer given to the designer's question: 1 stands for No here, 2 for
    // Cancel in the second half. The handler reads it at the time of the question.
    int answer = 1;
    w->OnQuestion = [&](const QString &text) {
      asked << text;
      return answer;
    };
    // Puts the first listed object on the diagram and makes sure that the diagram counts as
    // changed. Without a change the designer would switch with no question asked.
    const auto place = [&] {
      ASSERT_GT(w->tlObjects()->Count(), 0);
      w->tlObjects()->clearSelection();
      w->tlObjects()->Items(0)->SetSelected(true);
      w->AddSelectedObjects();
      ASSERT_TRUE(w->DiagramChanged());
    };
    const auto choose = [&](const char *alias) {
      // The box fills itself as it is opened.
      QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
      // The mouse press goes to the box as an event, so the box fills its list as for a user. Only
      // then is the alias looked for among the items.
      QCoreApplication::sendEvent(box, &press);
      for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).contains(QLatin1String(alias))) {
          // Choosing the item is what makes the window change its database. The loop ends right
          // after it, so an index from before the change is not used again.
          box->setCurrentIndex(i);
          break;
        }
      QCoreApplication::processEvents();
    };
    place();
    ASSERT_EQ(w->tlObjects()->Items(0)->Text(), QStringLiteral("t"));
    // No: the other database, a new diagram and its own objects listed.
    choose("dsgsecond");
    EXPECT_EQ(asked, QStringList{QStringLiteral("The diagram has been changed. Save changes?")});
    // After No, the window belongs to the other database and the change to the old diagram is
    // given up.
    EXPECT_EQ(w->ManagerDatabase(), b);
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("[dsgsecond]")))
        << w->windowTitle().toStdString();
    // A new diagram means a single page, and the object list must hold u alone, with nothing left
    // over from the first database.
    EXPECT_EQ(w->tcPages()->count(), 1);
    ASSERT_EQ(w->tlObjects()->Count(), 1);
    EXPECT_EQ(w->tlObjects()->Items(0)->Text(), QStringLiteral("u"));
    EXPECT_FALSE(w->IsModified());
    // Shown and painted, the new diagram is unchanged for the close question too.
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->DiagramChanged());
    // Cancel: the window stays on its database, and the box says so.
    place();
    // The question of the first switch is cleared, so the size checked below counts only the one
    // asked for the second.
    asked.clear();
    answer = 2;
    choose("dsgfirst");
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(w->ManagerDatabase(), b);
    // The box had "dsgfirst" chosen in it when the question came. After Cancel it must go back to
    // naming the database that the window really has.
    EXPECT_TRUE(box->currentText().contains(QStringLiteral("dsgsecond")))
        << box->currentText().toStdString();
    EXPECT_TRUE(w->DiagramChanged()); // the diagram kept
    EXPECT_TRUE(w->IsModified());
    if (const QString dir = qEnvironmentVariable("TESSALY_SHOT_DIR"); !dir.isEmpty())
      main->grab().save(QDir(dir).filePath(QStringLiteral("designer-switch.png")));
    for (QMdiSubWindow *s : main->MdiArea()->subWindowList())
      if (auto *child = qobject_cast<TfmBaseChild *>(s->widget()))
        child->SetCloseWithoutQuestions(true);
  });
}

// The explorer's and the data grids' Export as SQL Script open the wizard
// for the table, and for the grid's query with its record count.
TEST_F(EntryPoints, ExportAsSqlScriptCommandsOpenTheWizard) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  QStringList opened;
  StartProgram([&](TfmMain *) {
    TMyDatabase *db = RegisterConnected(QStringLiteral("sqlexport"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(ExplorerEntryPoints().ShowExportAsSQLWizard);
    ASSERT_TRUE(DataFrameWizards().ShowExportSQLScriptWizard);
    // The explorer gives a table by its name. The data grid's entry gets an empty table name, a
    // query and its record count, so the two ways of filling the wizard are both used.
    ExplorerEntryPoints().ShowExportAsSQLWizard(db, QStringLiteral("t"));
    DataFrameWizards().ShowExportSQLScriptWizard(db, QString(), QStringLiteral("SELECT 1 AS one"),
                                                 1);
    QCoreApplication::processEvents();
    // The wizards are gathered before any is freed, as pointers that clear themselves if one goes
    // away in the meantime.
    QList<QPointer<TfmBaseExportSQLScriptWizard>> wizards;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *wizard = qobject_cast<TfmBaseExportSQLScriptWizard *>(w))
        wizards << wizard;
    for (const QPointer<TfmBaseExportSQLScriptWizard> &wizard : wizards) {
      opened << QString::fromLatin1(wizard->metaObject()->className()) + QLatin1Char(' ') +
                    QFileInfo(wizard->frmDestination()->FileName()).fileName() + QLatin1Char(' ') +
                    wizard->SelectedFields().join(QLatin1Char(','));
      wizard->Free();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  // Qt promises no order for its top-level widgets, so the texts are sorted. "Query_Result" comes
  // before "t" because capital letters sort first.
  opened.sort();
  EXPECT_EQ(Text(opened), "TfmMyExportSQLScriptWizard Query_Result.sql one, "
                          "TfmMyExportSQLScriptWizard t.sql id");
}
namespace {

// The explorer's Load Data and Save Data commands and the data grids' open
// their wizards on the table (or the query) in the running program.
TEST_F(EntryPoints, LoadAndSaveDataCommandsOpenTheirWizards) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  QStringList opened;
  StartProgram([&](TfmMain *) {
    TMyDatabase *db = RegisterConnected(QStringLiteral("loadsave"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    // Notes the wizards open at the moment and frees them, so each call of a command adds just the
    // wizard that this command opened.
    const auto collect = [&] {
      QCoreApplication::processEvents();
      QList<QPointer<TVantixBaseForm>> wizards;
      for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfmLoadData *>(w) || qobject_cast<TfmSaveDataWizard *>(w)) {
          opened << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') +
                        w->windowTitle();
          // Both classes accepted by the condition derive from TVantixBaseForm, so the cast is
          // sound here. The common type lets one loop free either kind.
          wizards << static_cast<TVantixBaseForm *>(w);
        }
      for (const QPointer<TVantixBaseForm> &w : wizards)
        if (w)
          w->Free();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    const TExplorerEntryPoints &explorer = ExplorerEntryPoints();
    ASSERT_TRUE(explorer.ShowLoadDataWindow && explorer.ShowSaveDataWizard);
    explorer.ShowLoadDataWindow(db, QStringLiteral("t"));
    collect();
    explorer.ShowSaveDataWizard(db, QStringLiteral("t"));
    collect();
    ASSERT_TRUE(DataFrameWizards().ShowSaveDataWizard && DataFrameWizards().ShowLoadDataWindow);
    // The data grid passes a statement where the explorer passes a table's name. The wizard opened
    // must be of the same class, with the database in its caption.
    DataFrameWizards().ShowSaveDataWizard(db, QStringLiteral("SELECT id FROM t"), false);
    collect();
  });
  // Three calls, three entries in the order of the calls. The load wizard names the table in its
  // caption, the save wizard the database.
  EXPECT_EQ(Text(opened), "TfmLoadData Load Data Wizard. Table name - [t], "
                          "TfmSaveDataWizard Save Data Wizard - [loadsave], "
                          "TfmSaveDataWizard Save Data Wizard - [loadsave]");
}

// The explorer's Export as PHP Page opens the wizard for the table's statement.
TEST_F(EntryPoints, ExportAsPhpPageCommandOpensTheWizard) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(9))"), QString());
  QStringList opened;
  StartProgram([&](TfmMain *) {
    TMyDatabase *db = RegisterConnected(QStringLiteral("phpexport"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(ExplorerEntryPoints().ShowExportPHPPageWizard);
    // The entry takes the statement first, then the name from which the page's file is called,
    // then the database on which the statement is to run.
    ExplorerEntryPoints().ShowExportPHPPageWizard(QStringLiteral("SELECT * FROM `t`;"),
                                                  QStringLiteral("t"), db);
    QCoreApplication::processEvents();
    QList<QPointer<TfmMyExportPHPPageWizard>> wizards;
    for (QWidget *w : QApplication::topLevelWidgets())
      if (auto *wizard = qobject_cast<TfmMyExportPHPPageWizard *>(w))
        wizards << wizard;
    for (const QPointer<TfmMyExportPHPPageWizard> &wizard : wizards) {
      // Only the file's name is compared, since its directory depends on the machine. "t.php"
      // shows that the table's name was used, and "id,name" that the fields were read from the
      // query.
      opened << wizard->windowTitle() + QLatin1Char(' ') +
                    QFileInfo(wizard->edFileName()->text()).fileName() + QLatin1Char(' ') +
                    wizard->IncludedFields().join(QLatin1Char(','));
      wizard->Free();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  EXPECT_EQ(Text(opened), "Export as PHP Page Wizard t.php id,name");
}

// The query builder's Export Plan opens the data export wizard over the
// plan's rows, named "plan".
TEST_F(EntryPoints, ExportPlanOpensTheExportWizardOverThePlan) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  QStringList opened;
  StartProgram([&](TfmMain *) {
    TMyDatabase *db = RegisterConnected(QStringLiteral("planexport"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    auto *w = new TfmMySQLBuilder;
    // The window is made here directly and not by a command, so the second step of its
    // construction has to be called by the test, before the database is set.
    w->AfterConstruction();
    w->SetManagerDatabase(db);
    TQueryBuilderFrame *frame = w->QueryBuilderFrame();
    // Goes to the page with the SQL text first, so that the statement set next is the one the
    // builder explains and not one drawn from an empty diagram.
    ASSERT_TRUE(frame->SwitchToPage(1));
    frame->smmEdit()->SetText(QStringLiteral("SELECT * FROM t"));
    // The plan must exist before it can be exported. This runs the explanation for the statement
    // and fills the plan that the popup's command works on.
    ASSERT_TRUE(frame->ExplainQuery());
    QAction *exportPlan = frame->pmPlan()->findChild<QAction *>(QStringLiteral("bbExportPlan"));
    ASSERT_TRUE(exportPlan);
    // Sent as when the popup opens, which is when its items get their state. Without it the
    // enabled check on the next line would see an older one.
    Q_EMIT frame->pmPlan()->aboutToShow();
    ASSERT_TRUE(exportPlan->isEnabled());
    exportPlan->trigger();
    QCoreApplication::processEvents();
    QList<QPointer<TfmDataExport>> wizards;
    for (QWidget *top : QApplication::topLevelWidgets())
      if (auto *wizard = qobject_cast<TfmDataExport *>(top))
        wizards << wizard;
    for (const QPointer<TfmDataExport> &wizard : wizards) {
      // Takes the file's name without directory and ending, because both depend on settings that
      // are not part of this test.
      opened << QFileInfo(wizard->edFileName()->text()).completeBaseName();
      wizard->Free();
    }
    w->SetCloseWithoutQuestions(true);
    // The test made this window and also deletes it, while the program is still running. The
    // wizards were freed before it, since they show the rows of its plan.
    delete w;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
  EXPECT_EQ(Text(opened), "plan");
}

} // namespace

// The main window's Report Designer opens the designer tool; pressed again
// it shows the same window.
TEST_F(EntryPoints, ReportDesignerCommandOpensOneDesignerTool) {
  // Starts at -1, so a run that stops before the count is told apart from one that found no
  // window.
  int tools = -1;
  bool enabled = false;
  StartProgram([&](TfmMain *main) {
    main->show();
    main->UpdateActions();
    QAction *action = main->alMain()->ActionByName(QStringLiteral("aReportDesigner"));
    ASSERT_NE(action, nullptr);
    enabled = action->isEnabled();
    Q_EMIT action->triggered(false);
    // The second call follows at once, with no events run in between. It must find the first
    // window even then and not make another.
    Q_EMIT action->triggered(false);
    QCoreApplication::processEvents();
    tools = 0;
    for (QWidget *w : QApplication::allWidgets())
      if (auto *tool = qobject_cast<TdmBaseReportTool *>(w)) {
        ++tools;
        tool->SetCloseWithoutQuestions(true);
      }
  });
  EXPECT_TRUE(enabled);
  EXPECT_EQ(tools, 1);
}

// The explorer's report commands: New Report opens the Create Report wizard,
// opening a report node the stored-report window (one per report).
TEST_F(EntryPoints, ExplorerReportCommandsOpenTheWizardAndTheStoredReport) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec(MyCreateReportTableSql()), QString());
  TReport report;
  // A title band with one line of text on it, so that the stored report has something to show when
  // it is loaded from the database.
  auto *title = new TReportBand(bkReportTitle, report.AddPage());
  title->SetHeight(30);
  auto *memo = new TReportMemoView(title);
  memo->SetBounds(0, 0, 300, 20);
  memo->SetText(QStringLiteral("Stored report title"));
  ASSERT_EQ(scratch.Exec(QStringLiteral("INSERT INTO brnreports (repalias, repname, source) "
                                        "VALUES ('', 'sales', X'%1')")
                             .arg(QString::fromLatin1(report.SaveToXml().toHex()))),
            QString());
  QStringList wizards;
  // Notes the caption and the proposed name of the Create Report wizard and cancels it. Dialogs of
  // other kinds get no answer, as none is expected here.
  SetDialogRunHook([&wizards](QDialog *dialog) {
    if (auto *w = qobject_cast<TfmMyCreateReport *>(dialog)) {
      wizards << w->windowTitle() + QLatin1Char('|') + w->ReportName();
      QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrCancel); });
    }
  });
  int windows = -1;
  bool shown = false;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("reports"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    ASSERT_TRUE(ExplorerEntryPoints().ShowCreateReportDialog);
    ExplorerEntryPoints().ShowCreateReportDialog(db, 1);
    ASSERT_TRUE(ExplorerEntryPoints().ShowStoredReport);
    // The row was inserted by the test's own connection. The program has to read its list of
    // reports again before it can find the report by name.
    db->Reports()->Refresh();
    ExplorerEntryPoints().ShowStoredReport(QStringLiteral("sales"), 31, db);
    // Asked for a second time at once. The count below must still be one, because a report has a
    // single window.
    ExplorerEntryPoints().ShowStoredReport(QStringLiteral("sales"), 31, db);
    QCoreApplication::processEvents();
    windows = 0;
    for (QWidget *w : QApplication::allWidgets())
      if (auto *view = qobject_cast<TfmMyViewReport *>(w)) {
        ++windows;
        // Two conditions: the preview is not hidden within its window, and the report was really
        // loaded from the stored XML. An empty preview would not do.
        shown = view->frxPreview()->isVisibleTo(view) && view->ReportLoaded();
        view->SetCloseWithoutQuestions(true);
      }
  });
  SetDialogRunHook(nullptr);
  EXPECT_EQ(Text(wizards), "Create Report Wizard|New_Report1");
  EXPECT_EQ(windows, 1);
  EXPECT_TRUE(shown);
}

// Dropping a stored report from the explorer closes its open window and
// deletes its row, with no message on the way.
TEST_F(EntryPoints, DroppingAStoredReportClosesItsWindow) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec(MyCreateReportTableSql()), QString());
  TReport report;
  auto *title = new TReportBand(bkReportTitle, report.AddPage());
  title->SetHeight(30);
  // Two reports from one source: the marker %1 stands twice in the statement, and arg() replaces
  // both with the same text. The second report is there to show that only the chosen one is closed
  // and dropped.
  ASSERT_EQ(scratch.Exec(QStringLiteral("INSERT INTO brnreports (repalias, repname, source) "
                                        "VALUES ('', 'sales', X'%1'), ('', 'stock', X'%1')")
                             .arg(QString::fromLatin1(report.SaveToXml().toHex()))),
            QString());
  QStringList messages;
  SetDialogRunHook([&messages](QDialog *dialog) {
    // the drop's question is answered Yes, its statements are run
    const bool question = qobject_cast<TMessageForm *>(dialog) != nullptr;
    if (question)
      messages << static_cast<TMessageForm *>(dialog)->Model().Message;
    QTimer::singleShot(0, dialog, [dialog, question] { dialog->done(question ? mrYes : mrOk); });
  });
  bool opened = false, dropped = false, closed = false, otherOpen = false;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("reports"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    QCoreApplication::processEvents();
    // Both windows are open before the drop, so that the test can tell closing the report's own
    // window from closing all report windows.
    ShowStoredReport(QStringLiteral("sales"), 31, db);
    ShowStoredReport(QStringLiteral("stock"), 31, db);
    QCoreApplication::processEvents();
    // The windows are looked up by name, kind and database, and held in pointers that become null
    // if the drop deletes the window.
    QPointer<QWidget> sales = FindReportWindow(QStringLiteral("sales"), 31, db);
    QPointer<QWidget> stock = FindReportWindow(QStringLiteral("stock"), 31, db);
    opened = sales && stock;
    TTreeListNode *root = explorer->GetObjectRootNode(explorer->MainTree(), db, 31, QString());
    ASSERT_NE(root, nullptr);
    TTreeListNode *node = nullptr;
    for (int i = 0; i < root->Count(); ++i)
      if (root->Items(i)->Text() == QLatin1String("sales"))
        node = root->Items(i);
    ASSERT_NE(node, nullptr);
    // The drop works on the selected nodes. Clearing the selection first keeps it to the one
    // report that is focused next.
    explorer->MainTree()->ClearSelectionOfNodes();
    explorer->MainTree()->SetFocusedNode(node);
    dropped = explorer->DropSelNodes(explorer->MainTree(), true);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Counts as closed when the window was deleted and also when it is only hidden. The deferred
    // deletions were carried out on the line before, so both can be told.
    closed = sales.isNull() || !sales->isVisible();
    otherOpen = stock && stock->isVisible();
    if (auto *child = qobject_cast<TfmBaseChild *>(stock.data()))
      child->SetCloseWithoutQuestions(true);
  });
  SetDialogRunHook(nullptr);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(otherOpen);
  // The table is read by a separate client, so the answer comes from the server itself and not
  // from what the program still has in memory.
  QProcess client;
  client.start(QStringLiteral("mariadb"),
               {"--no-defaults", "-h", sandbox.Host, "-P", QString::number(sandbox.Port), "-u",
                sandbox.User, "-p" + sandbox.Password, "-N", "-B", "-D", scratch.Name(), "-e",
                "SELECT repname FROM brnreports ORDER BY 1"});
  ASSERT_TRUE(client.waitForFinished(30000));
  // The client prints the names that are left, without headings. "stock" alone means that one row
  // went and the other stayed.
  EXPECT_EQ(QString::fromUtf8(client.readAllStandardOutput()).trimmed().toStdString(), "stock");
  // only the drop's own question, no word of a missing window
  EXPECT_EQ(messages.join("|").toStdString(), "Are you sure to drop report sales?");
}

// Dropping the report table from the explorer closes the windows of its
// reports, without a word of a missing window.
TEST_F(EntryPoints, DroppingTheReportTableClosesTheWindowsOfItsReports) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec(MyCreateReportTableSql()), QString());
  TReport report;
  auto *title = new TReportBand(bkReportTitle, report.AddPage());
  title->SetHeight(30);
  ASSERT_EQ(scratch.Exec(QStringLiteral("INSERT INTO brnreports (repalias, repname, source) "
                                        "VALUES ('', 'sales', X'%1')")
                             .arg(QString::fromLatin1(report.SaveToXml().toHex()))),
            QString());
  QStringList messages;
  // A message box is taken as a question, noted and answered Yes; any other dialog, such as the
  // one that runs the statements, is answered OK.
  SetDialogRunHook([&messages](QDialog *dialog) {
    const bool question = qobject_cast<TMessageForm *>(dialog) != nullptr;
    if (question)
      messages << static_cast<TMessageForm *>(dialog)->Model().Message;
    QTimer::singleShot(0, dialog, [dialog, question] { dialog->done(question ? mrYes : mrOk); });
  });
  bool opened = false, dropped = false, closed = false;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("reports"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    QCoreApplication::processEvents();
    ShowStoredReport(QStringLiteral("sales"), 31, db);
    QCoreApplication::processEvents();
    QPointer<QWidget> sales = FindReportWindow(QStringLiteral("sales"), 31, db);
    opened = !sales.isNull();
    TTreeListNode *tables = explorer->GetObjectRootNode(explorer->MainTree(), db, 1, QString());
    ASSERT_NE(tables, nullptr);
    TTreeListNode *node = nullptr;
    // The report table is an ordinary table, so its node is looked for among the tables and not
    // among the reports.
    for (int i = 0; i < tables->Count(); ++i)
      if (tables->Items(i)->Text() == QLatin1String("brnreports"))
        node = tables->Items(i);
    ASSERT_NE(node, nullptr);
    explorer->MainTree()->ClearSelectionOfNodes();
    explorer->MainTree()->SetFocusedNode(node);
    dropped = explorer->DropSelNodes(explorer->MainTree(), true);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // No window was closed by the test. The drop itself has to find the windows of the reports
    // that were stored in the table.
    closed = sales.isNull() || !sales->isVisible();
  });
  SetDialogRunHook(nullptr);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(dropped);
  EXPECT_TRUE(closed);
  // One question is all that may be said. A second message would be the kind of remark about a
  // window that the drop should do without.
  ASSERT_EQ(messages.size(), 1) << messages.join("|").toStdString();
  EXPECT_TRUE(messages[0].startsWith("'brnreports' table is the reports repository"))
      << messages[0].toStdString();
}

// The table editor's Print opens the printing options of its table.
TEST_F(EntryPoints, TheTableEditorsPrintOpensThePrintingOptionsOfItsTable) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(20))"), QString());
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("prn"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    auto *editor = qobject_cast<TfmBaseChild *>(OpenTableEditor(QStringLiteral("t"), db));
    ASSERT_NE(editor, nullptr);
    QCoreApplication::processEvents();
    QAction *print = editor->findChild<QAction *>(QStringLiteral("aPrint"));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isVisible());
    QString shown;
    int type = -1;
    bool foreignKeys = false;
    // The hook is set only now, round the one command that opens the dialog, and writes into the
    // locals above. The dialogs shown while connecting and opening the editor are not caught by
    // it.
    SetDialogRunHook([&](QDialog *dialog) {
      if (auto *params = qobject_cast<TfmMyPrintParams *>(dialog)) {
        shown = params->ObjectName();
        type = params->ObjectType();
        foreignKeys = params->cbForeignKeys()->isEnabled();
      }
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
    });
    // Does not return before the dialog has been closed, so the hook can be taken off and the
    // noted values read right after it.
    print->trigger();
    SetDialogRunHook(nullptr);
    EXPECT_EQ(shown.toStdString(), "t");
    // The type that the printing options got for the table. It starts as -1, so a dialog that
    // never came up would fail here too.
    EXPECT_EQ(type, 2);
    EXPECT_TRUE(foreignKeys);
    editor->SetCloseWithoutQuestions(true);
  });
}

// A server-object editor's Print opens the printing options of its object,
// reported through its host.
TEST_F(EntryPoints, AServerObjectEditorsPrintOpensThePrintingOptionsThroughItsHost) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // Federated servers belong to the whole server: a name of this process,
  // and no test that reads every server object runs meanwhile.
  tessaly::test::ServerObjectsLock objectsLock(sandbox.Port);
  ASSERT_TRUE(objectsLock.Locked());
  const QString name = QStringLiteral("prn_fed_%1").arg(QCoreApplication::applicationPid());
  // CREATE OR REPLACE takes the place of a server left by an earlier run under the same process
  // number, which would otherwise stop the test here.
  ASSERT_EQ(tessaly::test::ExecOnSandbox(
                sandbox, QStringLiteral("CREATE OR REPLACE SERVER %1 FOREIGN DATA WRAPPER mysql "
                                        "OPTIONS (HOST '10.0.0.1', PORT 3307, USER 'u')")
                             .arg(name)),
            QString());
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("prnhost"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    // A server object belongs to the connection's host and not to a database. The host is found
    // from the address of the registered database, among those that the program keeps.
    auto *host = qobject_cast<TMyHost *>(
        HostList().GetByName(db->Host(), db->Port(), MainRepository()->Databases(), dbctDirect));
    ASSERT_NE(host, nullptr);
    // The host has a connection of its own, which need not be open because the database's is. It
    // is opened only if necessary.
    if (!host->Active()) {
      ASSERT_TRUE(host->Connect());
    }
    // The federated server was made past the program, so the host's list of names must be read
    // again before the editor can find it.
    host->Servers()->RefreshNames();
    TfmFedServersView *editor = ShowFederatedServerEditor(name, host);
    ASSERT_NE(editor, nullptr);
    QCoreApplication::processEvents();
    QAction *print = editor->findChild<QAction *>(QStringLiteral("aPrint"));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isVisible());
    EXPECT_TRUE(print->isEnabled());
    QString shown;
    int type = -1;
    TMyHost *through = nullptr;
    bool fields = true;
    SetDialogRunHook([&](QDialog *dialog) {
      if (auto *params = qobject_cast<TfmMyPrintParams *>(dialog)) {
        shown = params->ObjectName();
        type = params->ObjectType();
        through = params->Host();
        fields = params->cbFields()->isEnabled();
      }
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
    });
    print->trigger();
    SetDialogRunHook(nullptr);
    // What the dialog has to be told: the object's name, its type in the numbering that the dialog
    // uses, and the host in place of a database.
    EXPECT_EQ(shown, name);
    EXPECT_EQ(type, GetObjectTypeImageIndex(160));
    EXPECT_EQ(through, host);
    // A server object has no fields to print.
    EXPECT_FALSE(fields);
    editor->SetCloseWithoutQuestions(true);
    editor->close();
  });
  // Stands outside the program's run, so it is also reached when an ASSERT ends the lambda early.
  // The server object would otherwise stay behind, because it does not go with the scratch
  // database.
  tessaly::test::ExecOnSandbox(sandbox, QStringLiteral("DROP SERVER IF EXISTS ") + name);
}

namespace {

// The windows of the program as "class: caption", sorted.
QStringList WindowsOf(TfmMain *main) {
  // Sorted, so that two starts can be compared even if the windows come back in another order than
  // they were opened in.
  QStringList found;
  TWindowsManager *manager = main->WindowsManager();
  for (int i = 0; i < manager->Count(); ++i)
    if (QWidget *w = manager->GetWindow(i))
      found << QString::fromLatin1(w->metaObject()->className()) + ": " + w->windowTitle();
  found.sort();
  return found;
}

// At a new start: the start-up's own step fills the explorer, then the user
// connects the registration.
void ConnectAgain(TfmMain *main, const QString &alias) {
  // The registration must already be known to the new program from what the last run saved. The
  // explorer is filled before the database is opened in it, since its node has to exist first.
  TManagerDatabase *db = GetServerKind()->Repository()->Databases()->FindByAlias(alias);
  ASSERT_NE(db, nullptr);
  TfmBaseDBExplorer *explorer = DBExplorer();
  ASSERT_NE(explorer, nullptr);
  main->TimerTimer();
  ASSERT_TRUE(explorer->OpenDatabase(db, true));
  QCoreApplication::processEvents();
}

// The program's windows close at its end without asking.
void CloseWithoutQuestions(TfmMain *main) {
  // Goes through the window manager's list, so it reaches each child window there, whether it is
  // in the work area or not.
  for (int i = 0; i < main->WindowsManager()->Count(); ++i)
    if (auto *child = qobject_cast<TfmBaseChild *>(main->WindowsManager()->GetWindow(i)))
      child->SetCloseWithoutQuestions(true);
}

} // namespace

// With "Restore desktop on connection to database" on, the windows a
// database had open when the program ended come back when it connects in
// the next start: the editors of six kinds of objects and three tool
// windows.
TEST_F(EntryPoints, TheWindowsOpenAtExitComeBackWhenTheDatabaseConnectsAgain) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  for (const char *sql :
       {"CREATE TABLE t (id INT PRIMARY KEY, s VARCHAR(20))", "CREATE VIEW v AS SELECT id FROM t",
        "CREATE PROCEDURE p() SELECT 1", "CREATE FUNCTION f() RETURNS INT DETERMINISTIC RETURN 1",
        "CREATE EVENT ev ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1",
        "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.s = 'x'"})
    ASSERT_EQ(scratch.Exec(sql), QString()) << sql;

  QStringList before, after;
  StartProgram([&](TfmMain *main) {
    main->show();
    // The option must be on in the first run already, since that is the run whose windows are
    // stored at its end.
    GetMyAppSettings()->EnvPreferences()->SetSaveDesktop(true);
    TMyDatabase *db = RegisterConnected(QStringLiteral("desk"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    db->setProperty("RefreshOnConnect", true);
    // Writes the registration to the repository. The second start finds the database by its alias
    // only because of this.
    dmGlobal()->SaveRepositoryAfterChange();
    // One window after the other, as a user opens them.
    const auto opened = [] { QCoreApplication::processEvents(); };
    ASSERT_TRUE(ShowTableEditor(QStringLiteral("t"), db));
    opened();
    ASSERT_TRUE(ShowViewEditor(QStringLiteral("v"), db));
    opened();
    ASSERT_NE(ShowProcedureEditor(QStringLiteral("p"), db), nullptr);
    opened();
    ASSERT_NE(ShowFunctionEditor(QStringLiteral("f"), db), nullptr);
    opened();
    ASSERT_NE(ShowEventEditor(QStringLiteral("ev"), db), nullptr);
    opened();
    // The trigger's editor takes the table's name first and then the trigger's own.
    ASSERT_NE(ShowTriggerEditor(QStringLiteral("t"), QStringLiteral("tr"), db), nullptr);
    opened();
    for (const int kind : {3, 2, 6}) {
      ASSERT_TRUE(MainEntryPoints().CanOpenToolWindow(kind)) << kind;
      MainEntryPoints().OpenToolWindow(kind, db, false);
      opened();
    }
    // Read while the windows are still open. They are then left to the end of the program, as the
    // test is about what is stored there.
    before = WindowsOf(main);
  });
  // Six object editors and three tool windows make nine. If one had not opened, the comparison at
  // the end could agree on too few windows.
  ASSERT_EQ(before.size(), 9) << Text(before);

  StartProgram([&](TfmMain *main) {
    main->show();
    QCoreApplication::processEvents();
    // No window may be there before the database connects. This shows that it is the connection
    // that brings them back, and not the start.
    EXPECT_EQ(main->WindowsManager()->Count(), 0);
    ConnectAgain(main, QStringLiteral("desk"));
    after = WindowsOf(main);
    CloseWithoutQuestions(main);
  });
  // Classes and captions are compared, so each window must have come back for the same object and
  // database as before.
  EXPECT_EQ(Text(after), Text(before));
}

// Editors of objects whose names hold a backslash or what looks like an
// escaped one come back too, each under its own name.
TEST_F(EntryPoints, EditorsOfNamesWithBackslashesComeBackWhenTheDatabaseConnectsAgain) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // The first name holds a real backslash. In the second, 5C is the hexadecimal code of that
  // character after a #, and the third doubles the #. A way of storing names that uses such a code
  // must not mix them up.
  const QStringList tables{QStringLiteral("a\\b"), QStringLiteral("c#5Cd"), QStringLiteral("e##f")};
  for (const QString &table : tables)
    ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE TABLE `%1` (id INT)").arg(table)), QString());
  ASSERT_EQ(scratch.Exec(QStringLiteral("CREATE VIEW `v\\w` AS SELECT 1 AS one")), QString());
  QStringList before, after;
  StartProgram([&](TfmMain *main) {
    main->show();
    GetMyAppSettings()->EnvPreferences()->SetSaveDesktop(true);
    TMyDatabase *db = RegisterConnected(QStringLiteral("slashes"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    db->setProperty("RefreshOnConnect", true);
    dmGlobal()->SaveRepositoryAfterChange();
    for (const QString &table : tables) {
      ASSERT_TRUE(ShowTableEditor(table, db)) << table.toStdString();
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(ShowViewEditor(QStringLiteral("v\\w"), db));
    QCoreApplication::processEvents();
    before = WindowsOf(main);
  });
  // Three tables and one view. The captions are different, so a name that was changed on the way
  // would show in the comparison after the second start.
  ASSERT_EQ(before.size(), 4) << Text(before);

  StartProgram([&](TfmMain *main) {
    main->show();
    QCoreApplication::processEvents();
    ConnectAgain(main, QStringLiteral("slashes"));
    after = WindowsOf(main);
    CloseWithoutQuestions(main);
  });
  EXPECT_EQ(Text(after), Text(before));
}

// Stored-report windows open at exit come back when their database
// connects, each with its own kind, a name with a backslash too.
TEST_F(EntryPoints, StoredReportWindowsOpenAtExitComeBackWhenTheDatabaseConnectsAgain) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec(MyCreateReportTableSql()), QString());
  TReport report;
  new TReportBand(bkReportTitle, report.AddPage());
  const QStringList names{QStringLiteral("sales"), QStringLiteral("a\\b")};
  // Inside a quoted SQL string a backslash has to be doubled: a\b is sent as a\\b and stored as
  // a\b again. The form of arg() with two values fills both markers in one pass, so a % in the
  // name would not be taken for a marker.
  for (const QString &name : names)
    ASSERT_EQ(
        scratch.Exec(QStringLiteral("INSERT INTO brnreports (repalias, repname, source) "
                                    "VALUES ('', '%1', X'%2')")
                         .arg(QString(name).replace(QStringLiteral("\\"), QStringLiteral("\\\\")),
                              QString::fromLatin1(report.SaveToXml().toHex()))),
        QString());
  // Gives name and kind instead of the caption, because the kind of report also has to come back.
  // Sorted for the same reason as in the comparison of the other windows.
  const auto reportsOf = [](TfmMain *main) {
    QStringList found;
    TWindowsManager *manager = main->WindowsManager();
    for (int i = 0; i < manager->Count(); ++i)
      if (auto *w = qobject_cast<TfmBaseViewReport *>(manager->GetWindow(i)))
        found << w->ObjectName() + QStringLiteral(" ") + QString::number(w->ReportType());
    found.sort();
    return found;
  };
  QStringList before, after;
  StartProgram([&](TfmMain *main) {
    main->show();
    GetMyAppSettings()->EnvPreferences()->SetSaveDesktop(true);
    TMyDatabase *db = RegisterConnected(QStringLiteral("reports"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    dmGlobal()->SaveRepositoryAfterChange();
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    // The database is opened in the explorer first, so its list of reports is read and the windows
    // can find theirs by name.
    ASSERT_TRUE(explorer->OpenDatabase(db, true));
    QCoreApplication::processEvents();
    ASSERT_TRUE(ExplorerEntryPoints().ShowStoredReport);
    for (const QString &name : names) {
      ExplorerEntryPoints().ShowStoredReport(name, TMetaReport::DatabaseReportKind, db);
      QCoreApplication::processEvents();
    }
    before = reportsOf(main);
  });
  // Both windows must have been open at the end of the first run, or the comparison would be about
  // fewer than the test means to cover.
  ASSERT_EQ(before.size(), 2) << Text(before);

  StartProgram([&](TfmMain *main) {
    main->show();
    QCoreApplication::processEvents();
    ConnectAgain(main, QStringLiteral("reports"));
    after = reportsOf(main);
    CloseWithoutQuestions(main);
  });
  EXPECT_EQ(Text(after), Text(before));
}

// An SQL editor open at exit comes back when its database connects; after
// Disconnect (which leaves it open, without its database) and Connect, the
// desktop restore finds it again instead of opening a second one beside it.
TEST_F(EntryPoints, ConnectAfterDisconnectTakesUpTheSqlEditorLeftOpen) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // The SQL editors of the program with their databases.
  const auto editors = [](TfmMain *main) {
    // One entry per SQL editor: the alias of its database, or "(none)" for an editor that has lost
    // it. The number of entries therefore also tells the number of editors.
    QStringList found;
    TWindowsManager *manager = main->WindowsManager();
    for (int i = 0; i < manager->Count(); ++i)
      if (auto *editor = qobject_cast<TfmBaseSQLEditor *>(manager->GetWindow(i)))
        found << (editor->ManagerDatabase() ? editor->ManagerDatabase()->Alias()
                                            : QStringLiteral("(none)"));
    return found;
  };
  // A command of the explorer's database node, as its popup gives it.
  const auto command = [](TManagerDatabase *db, const char *name) {
    // The node is looked up by the alias and focused before the states are updated, because the
    // enabled commands depend on the focused node.
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    TTreeListNode *node = explorer->MainTree()->FindNodeByText(db->Alias());
    ASSERT_NE(node, nullptr);
    explorer->MainTree()->SetFocusedNode(node);
    explorer->UpdateActions();
    QAction *action = explorer->Action(QString::fromLatin1(name));
    ASSERT_TRUE(action && action->isEnabled()) << name;
    action->trigger();
    QCoreApplication::processEvents();
  };
  StartProgram([&](TfmMain *main) {
    main->show();
    GetMyAppSettings()->EnvPreferences()->SetSaveDesktop(true);
    TMyDatabase *db = RegisterConnected(QStringLiteral("again"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    db->setProperty("RefreshOnConnect", true);
    dmGlobal()->SaveRepositoryAfterChange();
    MainEntryPoints().OpenToolWindow(3, db, false);
    QCoreApplication::processEvents();
    // The state that is stored at the end of this run: one editor, bound to the database.
    ASSERT_EQ(Text(editors(main)), "again");
  });
  StartProgram([&](TfmMain *main) {
    main->show();
    main->TimerTimer();
    QCoreApplication::processEvents();
    TManagerDatabase *db =
        GetServerKind()->Repository()->Databases()->FindByAlias(QStringLiteral("again"));
    ASSERT_NE(db, nullptr);
    command(db, "aConnectToDb");
    ASSERT_TRUE(db->Active());
    // The editor of the last run is back, once. This is the first of the two ways in which a
    // connection can bring an editor up.
    EXPECT_EQ(Text(editors(main)), "again");
    command(db, "aDisconnectFromDB");
    ASSERT_FALSE(db->Active());
    // Disconnect keeps the window and takes its database away, which is the state that the next
    // connection has to recognize.
    EXPECT_EQ(Text(editors(main)), "(none)");
    command(db, "aConnectToDb");
    ASSERT_TRUE(db->Active());
    // The same editor is bound again. Had a new one been opened beside it, the text would hold two
    // entries.
    EXPECT_EQ(Text(editors(main)), "again");
    for (int i = 0; i < main->WindowsManager()->Count(); ++i)
      if (auto *child = qobject_cast<TfmBaseChild *>(main->WindowsManager()->GetWindow(i)))
        child->SetCloseWithoutQuestions(true);
    db->Disconnect();
  });
}

// The explorer as a user leaves it at Exit (File > Exit) comes back so at
// the next start; there F11 hides it and brings back a working explorer,
// whose tree lists the registered database and connects it.
TEST_F(EntryPoints, TheExplorerComesBackAsItWasAtExitAndF11AlwaysBringsItBack) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // Keys go to the active main window, as they do on a screen.
  const auto press = [](TfmMain *main, Qt::Key key) {
    // Makes the main window active before the key is sent. The key goes to the widget with the
    // focus, or to the main window itself when there is none.
    QApplication::setActiveWindow(main);
    QCoreApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : main, key);
    QCoreApplication::processEvents();
  };
  const auto explorerShown = [](TfmMain *main) {
    // All of it must agree: the explorer and its tree are visible, the tree has a width that a
    // user can work with, and the menu command is checked. A panel squeezed to almost nothing does
    // not count as shown.
    TfmBaseDBExplorer *explorer = DBExplorer();
    return explorer && explorer->isVisible() && explorer->MainTree()->isVisible() &&
           explorer->MainTree()->width() > 50 &&
           main->findChild<QAction *>(QStringLiteral("aDBExplorer"))->isChecked();
  };
  for (const bool shownAtExit : {true, false}) {
    SCOPED_TRACE(shownAtExit ? "shown at exit" : "hidden at exit");
    StartProgram([&](TfmMain *main) {
      main->resize(1000, 700);
      main->show();
      main->TimerTimer();
      // The database is registered in the first round only. The second round finds it saved, and
      // connects it later through the explorer like the first.
      if (!GetServerKind()->Repository()->Databases()->FindByAlias(QStringLiteral("ex"))) {
        TMyDatabase *db = RegisterConnected(QStringLiteral("ex"), sandbox, scratch);
        ASSERT_NE(db, nullptr);
        db->Disconnect();
        dmGlobal()->SaveRepositoryAfterChange();
      }
      // Both rounds start with the explorer shown. For the second one this holds because the first
      // round's last step left it open.
      ASSERT_TRUE(explorerShown(main));
      if (!shownAtExit) {
        press(main, Qt::Key_F11);
        EXPECT_FALSE(DBExplorer()->isVisible());
      }
      GetMyAppSettings()->Confirmations()->SetAppExit(false);
      TBarItem *exit = main->bmMain()->ItemByName(QStringLiteral("bbExit"));
      ASSERT_NE(exit, nullptr);
      main->setProperty("closedByTest", true);
      exit->Click();
    });
    {
      // Read between the two starts, so it shows what the exit wrote, before the next start can
      // change it. The value is stored as the word "True" or "False".
      TRegistry reg(KEY_READ);
      ASSERT_TRUE(reg.OpenKeyReadOnly(ShellFormsKey() + QStringLiteral("\\MainForm")));
      EXPECT_EQ(reg.ReadString(QStringLiteral("DBExplorerVisible")),
                shownAtExit ? QStringLiteral("True") : QStringLiteral("False"));
    }
    StartProgram([&](TfmMain *main) {
      main->resize(1000, 700);
      main->show();
      main->TimerTimer();
      QCoreApplication::processEvents();
      EXPECT_EQ(explorerShown(main), shownAtExit);
      // Two presses: the first turns the state round, the second brings back the state it had at
      // the start. Whatever that was, the key has to work in both directions.
      for (int i = 0; i < 2; ++i) {
        press(main, Qt::Key_F11);
        EXPECT_EQ(explorerShown(main), i == 0 ? !shownAtExit : shownAtExit);
      }
      // After two presses an explorer that was hidden at exit is hidden again. One more press
      // brings it up, so the part below always works on a shown explorer.
      if (!explorerShown(main))
        press(main, Qt::Key_F11);
      ASSERT_TRUE(explorerShown(main));
      TfmBaseDBExplorer *explorer = DBExplorer();
      TManagerDatabase *db =
          GetServerKind()->Repository()->Databases()->FindByAlias(QStringLiteral("ex"));
      ASSERT_NE(db, nullptr);
      // Being visible is not enough: the tree must list the registered database and its connect
      // command must work, which an explorer brought back as an empty panel could not do.
      TTreeListNode *node = explorer->MainTree()->FindNodeByText(db->Alias());
      ASSERT_NE(node, nullptr);
      explorer->MainTree()->SetFocusedNode(node);
      explorer->UpdateActions();
      QAction *connect = explorer->Action(QStringLiteral("aConnectToDb"));
      ASSERT_TRUE(connect->isEnabled());
      connect->trigger();
      QCoreApplication::processEvents();
      EXPECT_TRUE(db->Active());
      tessaly::test::SaveScreenshots(main, shownAtExit ? QStringLiteral("explorer-after-exit-shown")
                                                       : QStringLiteral("explorer-after-exit-hidden"));
      db->Disconnect();
    });
  }
}

// The debugger opened from a procedure's editor (its Debug command) shows
// the routine from the first column on, also after a step.
TEST_F(EntryPoints, TheDebuggerOpenedFromTheEditorShowsTheRoutineFromItsFirstColumn) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // The body is indented by four blanks. A view scrolled to the right would cut off the beginning
  // of these lines, which is what the offset below is read for.
  ASSERT_EQ(scratch.Exec("CREATE PROCEDURE stepped()\nBEGIN\n    DECLARE n INT DEFAULT 1;\n"
                         "    SET n = n + 1;\n    SELECT n;\nEND"),
            QString());
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("dbg"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    TfmBaseChild *editor = ShowProcedureEditor(QStringLiteral("stepped"), db);
    ASSERT_NE(editor, nullptr);
    QCoreApplication::processEvents();
    QAction *debug = editor->findChild<QAction *>(QStringLiteral("aDebug"));
    ASSERT_NE(debug, nullptr);
    debug->trigger();
    QCoreApplication::processEvents();
    TfmDebug *debugger = nullptr;
    // Goes through the window list for the debugger that the editor's command has opened. Its
    // pointer is used by the lambda that follows, so it is asserted first.
    for (int i = 0; i < main->WindowsManager()->Count(); ++i)
      if (auto *w = qobject_cast<TfmDebug *>(main->WindowsManager()->GetWindow(i)))
        debugger = w;
    ASSERT_NE(debugger, nullptr);
    const auto offset = [debugger] {
      // The horizontal scroll position of the editor, in pixels. Zero means that the text starts
      // at its first column.
      return debugger->Memo()->SendScintilla(QsciScintillaBase::SCI_GETXOFFSET);
    };
    EXPECT_EQ(offset(), 0);
    debugger->aStepOver()->trigger();
    QCoreApplication::processEvents();
    // Asked again after a step, since the step moves to another line and could scroll the view to
    // the side.
    EXPECT_EQ(offset(), 0);
    tessaly::test::SaveScreenshots(main, QStringLiteral("debugger-from-editor"));
    for (int i = 0; i < main->WindowsManager()->Count(); ++i)
      if (auto *child = qobject_cast<TfmBaseChild *>(main->WindowsManager()->GetWindow(i)))
        child->SetCloseWithoutQuestions(true);
  });
}

// Favorite Objects as a user reaches it in the running program: the popup
// commands of the database's Favorite Objects make a folder and add a table
// picked in the object selection dialog; the folder and its table come back
// in the next start.
TEST_F(EntryPoints, AnObjectAddedToFavoriteObjectsComesBackInTheNextStart) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (id INT PRIMARY KEY)"), QString());
  ASSERT_EQ(scratch.Exec("CREATE TABLE u (id INT PRIMARY KEY)"), QString());
  // The names that the selection dialog offered. Checked after the run, they tell a dialog without
  // the table from a table that was not added.
  QStringList picked;
  // Serves two dialogs: the one that asks for the folder's name gets "Work", and the object
  // selection has the table t selected and all others not. Both are then closed with OK.
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog))
      qobject_cast<QLineEdit *>(input->Edit())->setText(QStringLiteral("Work"));
    if (auto *select = qobject_cast<TfmBaseSelDBObject *>(dialog))
      for (int i = 0; i < select->lvObj()->count(); ++i) {
        QListWidgetItem *item = select->lvObj()->item(i);
        picked << item->text();
        item->setSelected(item->text() == QLatin1String("t"));
      }
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  // The favorites of the database as "folder/caption:image".
  const auto favoritesOf = [](TfmBaseDBExplorer *explorer, TManagerDatabase *db) {
    // Walks two levels, the folders and the entries in them, and gives for instance "Work/t:"
    // followed by the number of its picture. A folder without entries leaves no trace, and neither
    // does a database without the node.
    QStringList found;
    TTreeListNode *root = explorer->GetObjectRootNode(explorer->MainTree(), db, 29, QString());
    for (int i = 0; root && i < root->Count(); ++i)
      for (int j = 0; j < root->Items(i)->Count(); ++j)
        found << root->Items(i)->Text() + "/" + root->Items(i)->Items(j)->Text() + ":" +
                     QString::number(root->Items(i)->Items(j)->ImageIndex());
    return found;
  };
  QStringList added, after;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("fav"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    dmGlobal()->SaveRepositoryAfterChange();
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    TTreeListNode *root = explorer->GetObjectRootNode(explorer->MainTree(), db, 29, QString());
    ASSERT_NE(root, nullptr);
    explorer->MainTree()->SetFocusedNode(root);
    explorer->UpdateActions();
    QAction *newFolder = explorer->Action(QStringLiteral("aNewSubFolder"));
    ASSERT_TRUE(newFolder->isEnabled());
    newFolder->trigger();
    // Exactly one folder, the one just made. It is taken by its index in the next step, so the
    // count must be right.
    ASSERT_EQ(root->Count(), 1);
    // The object has to go into the folder, so the folder is focused before the command's state is
    // worked out.
    explorer->MainTree()->SetFocusedNode(root->Items(0));
    explorer->UpdateActions();
    QAction *add = explorer->Action(QStringLiteral("aAddObject"));
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    added = favoritesOf(explorer, db);
  });
  EXPECT_TRUE(picked.contains(QStringLiteral("t"))) << Text(picked);
  ASSERT_EQ(added.size(), 1) << Text(added);
  // The number of the picture is left open here. The next start must give the same one, since the
  // whole text is compared at the end.
  EXPECT_TRUE(added[0].startsWith(QStringLiteral("Work/t:"))) << Text(added);

  StartProgram([&](TfmMain *main) {
    main->show();
    main->TimerTimer();
    TManagerDatabase *db =
        GetServerKind()->Repository()->Databases()->FindByAlias(QStringLiteral("fav"));
    ASSERT_NE(db, nullptr);
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    after = favoritesOf(explorer, db);
  });
  // The hook covers both starts and refers to locals of this test, so it is taken off only after
  // the second.
  SetDialogRunHook(nullptr);
  EXPECT_EQ(Text(after), Text(added));
}

// The Find Option window finds the options of a database's registration
// and opens that database's registration properties at the option found.
TEST_F(EntryPoints, FindOptionOpensARegistrationOptionInItsDatabasesProperties) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  QStringList found;
  QString dialogClass, alias, focused, page;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("findme"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    dmGlobal()->SaveRepositoryAfterChange();
    main->TimerTimer();
    TfmFindOption *window = ShowFindOptionWindow();
    ASSERT_NE(window, nullptr);
    auto *frame = qobject_cast<TFindOptionFrame *>(window->FindOptionFrame());
    ASSERT_NE(frame, nullptr);
    frame->edOption()->setText(QStringLiteral("refresh objects on connection"));
    // Runs the search at once. The window would otherwise start it by its timer after the typing
    // has stopped.
    frame->TimerTimer();
    QTreeWidget *list = frame->tlAvailableOptions();
    QTreeWidgetItem *registration = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem *row = list->topLevelItem(i);
      found << row->text(0) + " | " + row->text(1);
      // Options of other kinds may match the same words. The row is therefore chosen by its second
      // column, which names the kind, and not by its place in the list.
      if (row->text(1) == QLatin1String("Register database option"))
        registration = row;
    }
    ASSERT_NE(registration, nullptr) << Text(found);
    list->setCurrentItem(registration);
    ASSERT_TRUE(frame->CanShowOption());
    // The properties dialog runs on its own: it is read and cancelled
    // once it is the modal window.
    QTimer watch;
    watch.setInterval(20);
    // Runs inside the dialog's own event loop while Search() is waiting. Each tick without a modal
    // dialog is let go by; the first one with a dialog does the reading.
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      // Stopped before anything else, so a further tick cannot come in while the dialog is being
      // read and closed.
      watch.stop();
      dialogClass = QString::fromLatin1(dialog->metaObject()->className());
      if (auto *options = qobject_cast<TfmBaseRegDBOptions *>(dialog)) {
        alias = options->StoreDatabase() ? options->StoreDatabase()->Alias() : QString();
        focused = options->FocusedControl() ? options->FocusedControl()->objectName() : QString();
        page = options->Pages()->ActivePage() ? options->Pages()->ActivePage()->objectName()
                                              : QString();
      }
      dialog->done(mrCancel);
    });
    watch.start();
    // Opens the properties dialog and returns only when it is closed. The timer must therefore be
    // started before this line.
    frame->Search();
    // Stops the timer also when no dialog came up. It would otherwise keep looking for one, and
    // its function refers to locals of this run.
    watch.stop();
    window->close();
  });
  EXPECT_TRUE(found.contains("Refresh objects on connection | Register database option"))
      << Text(found);
  EXPECT_EQ(dialogClass.toStdString(), "TfmMyRegDBOptions");
  EXPECT_EQ(alias.toStdString(), "findme");
  // The dialog must not just open but lead to the option: its control has the focus. The name is
  // that of the check box for refreshing on connection.
  EXPECT_EQ(focused.toStdString(), "chRefreshOnConnect");
  EXPECT_FALSE(page.isEmpty());
}

// Find Option finds the options of the database properties dialog and
// opens that dialog for the registered database at the option.
TEST_F(EntryPoints, FindOptionOpensADatabasePropertiesOptionWithItsControlFocused) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  QStringList found;
  QString dialogClass, database, focused, page;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("props"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    dmGlobal()->SaveRepositoryAfterChange();
    main->TimerTimer();
    TfmFindOption *window = ShowFindOptionWindow();
    ASSERT_NE(window, nullptr);
    auto *frame = qobject_cast<TFindOptionFrame *>(window->FindOptionFrame());
    ASSERT_NE(frame, nullptr);
    frame->edOption()->setText(QStringLiteral("collation"));
    // The timer's work is called directly here too, so the list is filled when the next line reads
    // it.
    frame->TimerTimer();
    QTreeWidget *list = frame->tlAvailableOptions();
    QTreeWidgetItem *props = nullptr;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      QTreeWidgetItem *row = list->topLevelItem(i);
      found << row->text(0) + " | " + row->text(1) + " | " + row->text(2);
      // A table of several kinds of options can match "collation". Only the row of the database
      // properties opens the dialog that this test is about.
      if (row->text(1) == QLatin1String("Database properties option"))
        props = row;
    }
    ASSERT_NE(props, nullptr) << Text(found);
    list->setCurrentItem(props);
    ASSERT_TRUE(frame->CanShowOption());
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      watch.stop();
      dialogClass = QString::fromLatin1(dialog->metaObject()->className());
      if (auto *options = qobject_cast<TfmDatabaseProperties *>(dialog)) {
        database = options->Database() ? options->Database()->Alias() : QString();
        // The control is asked for from the dialog itself and may be none. Its name is noted while
        // the dialog is open, because the control goes away with it.
        focused = options->FocusedControl() ? options->FocusedControl()->objectName() : QString();
        page = options->Pages()->ActivePage() ? options->Pages()->ActivePage()->objectName()
                                              : QString();
      }
      dialog->done(mrCancel);
    });
    watch.start();
    frame->Search();
    watch.stop();
    window->close();
  });
  // The three columns are the option, its kind and the page it is on. The page named here must be
  // the one that the dialog then opens at.
  EXPECT_TRUE(found.contains("Collation | Database properties option | Options")) << Text(found);
  EXPECT_EQ(dialogClass.toStdString(), "TfmDatabaseProperties");
  EXPECT_EQ(database.toStdString(), "props");
  EXPECT_EQ(focused.toStdString(), "cbCollation");
  EXPECT_EQ(page.toStdString(), "tsOptions");
}

// Options > Find Option in a main window of 1280 by 1024: the found
// options' kind, category and group are read whole in the window as it
// opens; the option's own text takes a third of the list, the three others
// a third each of the rest.
TEST_F(EntryPoints, FindOptionShowsTheKindCategoryAndGroupOfEachFoundOptionWhole) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  QStringList cut;
  int rows = 0;
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    ASSERT_NE(RegisterConnected(QStringLiteral("findfont"), sandbox, scratch), nullptr);
    dmGlobal()->SaveRepositoryAfterChange();
    main->TimerTimer();
    QAction *command = main->alMain()->ActionByName(QStringLiteral("aFindOption"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QCoreApplication::processEvents();
    TfmFindOption *window = nullptr;
    for (QWidget *w : QApplication::allWidgets())
      if (auto *found = qobject_cast<TfmFindOption *>(w))
        window = found;
    ASSERT_NE(window, nullptr);
    auto *frame = qobject_cast<TFindOptionFrame *>(window->FindOptionFrame());
    ASSERT_NE(frame, nullptr);
    // The word is typed key by key, so the window starts its search by itself. That is why the
    // rows are waited for below, in contrast to the tests that call the timer's function.
    QTest::keyClicks(frame->edOption(), QStringLiteral("font"));
    QTreeWidget *list = frame->tlAvailableOptions();
    ASSERT_TRUE(tessaly::test::WaitUntil([&] { return list->topLevelItemCount() > 0; }, 10000));
    QCoreApplication::processEvents();
    rows = list->topLevelItemCount();
    // The widths are measured in the list's own font, so the check holds for whatever font the
    // machine gives it.
    const QFontMetrics metrics(list->font());
    for (int i = 0; i < rows; ++i)
      for (int c = 1; c < list->columnCount(); ++c) {
        // Starts from column 1. The option's own text in column 0 may be longer than its share and
        // is not part of this promise.
        const QString text = list->topLevelItem(i)->text(c);
        // the cell's text margins: the focus frame's on each side
        if (metrics.horizontalAdvance(text) + 8 > list->columnWidth(c))
          cut << QStringLiteral("%1 (%2 of %3 pixels)")
                     .arg(text)
                     .arg(metrics.horizontalAdvance(text))
                     .arg(list->columnWidth(c));
      }
    const int w = list->width() - 10;
    // A third of the width less ten pixels, give or take one for rounding. In a list 610 pixels
    // wide the first column would have to be 200, with 199 and 201 also taken.
    EXPECT_NEAR(list->columnWidth(0), w / 3, 1);
    tessaly::test::SaveScreenshots(main, QStringLiteral("find-option-found"));
    window->close();
  });
  // More than five rows are wanted, so that the widths were tried on options of different kinds
  // and the empty list of cut texts means something.
  EXPECT_GT(rows, 5);
  EXPECT_TRUE(cut.isEmpty()) << Text(cut);
}

// Tools > Dependency Tree in a main window of 1280 by 1024, with the
// database in focus: the window asks for its object by itself (the
// selection comes up over it and the object chosen becomes the root); the
// navigation bar shows its groups whole, the arrow of every group caption
// and the database and layout boxes inside the bar's width; the layout box's
// long choices had widened the bar's content past its right edge.
TEST_F(EntryPoints, TheDependencyTreeAsksForItsObjectAndShowsItsGroupsWhole) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  ASSERT_EQ(scratch.Exec("CREATE TABLE t (a INT); CREATE VIEW v AS SELECT a FROM t"), QString());
  QStringList cut;
  int checked = 0;
  QStringList asked;
  // The selection dialog is answered with the view v, any other dialog with Cancel. All captions
  // are noted, so that a second question would be seen.
  SetDialogRunHook([&asked](QDialog *dialog) {
    auto *select = qobject_cast<TfmBaseSelDBObject *>(dialog);
    asked << dialog->windowTitle();
    QMetaObject::invokeMethod(
        dialog,
        [dialog, select] {
          if (select) {
            select->SetSelObject(QStringLiteral("v"), 28);
            // The list of objects may still be loading. OK is given only once an item is current,
            // because the dialog takes its result from there.
            tessaly::test::WaitUntil([select] { return select->lvObj()->currentItem(); });
          }
          dialog->done(select ? mrOk : mrCancel);
        },
        Qt::QueuedConnection);
  });
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("deps"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    // the database chosen in the explorer, as a user chooses it
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(db, true);
    TTreeListNode *node = explorer->MainTree()->FindNodeByText(db->Alias());
    ASSERT_NE(node, nullptr);
    explorer->MainTree()->SetFocusedNode(node);
    // The command's state is worked out after the database's node has the focus, since the window
    // is to take its database from there.
    main->UpdateActions();
    QAction *command = main->alMain()->ActionByName(QStringLiteral("aDepTree"));
    ASSERT_NE(command, nullptr);
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QCoreApplication::processEvents();
    TfmBaseDepTree *window = nullptr;
    for (QWidget *w : QApplication::allWidgets())
      if (auto *found = qobject_cast<TfmBaseDepTree *>(w))
        window = found;
    ASSERT_NE(window, nullptr);
    // Three things have to come together: the question was asked, the thread that reads the
    // dependencies has ended, and the tree has a root. Before that the window is still being
    // filled.
    ASSERT_TRUE(tessaly::test::WaitUntil([&] {
      return !asked.isEmpty() && window->ThreadTerminated() && window->dtvDep()->Root();
    }));
    QCoreApplication::processEvents();
    // One question with this caption, which names the database too. A second one would be added to
    // the text and fail the comparison.
    EXPECT_EQ(Text(asked), ("Select Object - deps [" + scratch.Name() + "]").toStdString());
    EXPECT_EQ(window->dtvDep()->Root()->Title(), "v");
    TNavBar *bar = window->NavBar();
    ASSERT_NE(bar, nullptr);
    auto *scroll = bar->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QWidget *view = scroll->viewport();
    // Looks at the buttons and combo boxes that are visible in the bar. These are the parts that a
    // user has to reach, so plain panels around them are left out.
    for (QWidget *w : scroll->widget()->findChildren<QWidget *>()) {
      if (!w->isVisibleTo(bar) ||
          (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QComboBox *>(w)))
        continue;
      ++checked;
      // The right edge of the widget, in the coordinates of the part that can be seen. For a box
      // that starts at 10 and is 200 wide it is 210, and in a view of 190 that would be noted.
      const int right = w->mapTo(view, QPoint(w->width(), 0)).x();
      if (right > view->width())
        cut << QStringLiteral("%1 \"%2\" ends at %3 of %4")
                   .arg(QString::fromLatin1(w->metaObject()->className()),
                        qobject_cast<QComboBox *>(w) ? qobject_cast<QComboBox *>(w)->currentText()
                                                     : qobject_cast<QAbstractButton *>(w)->text())
                   .arg(right)
                   .arg(view->width());
    }
    tessaly::test::SaveScreenshots(main, QStringLiteral("dependency-tree-navigation-bar"));
    window->SetCloseWithoutQuestions(true);
    window->close();
  });
  SetDialogRunHook(nullptr);
  // Guards the line after it: if the search had found hardly any control, an empty list of cut
  // ones would say little.
  EXPECT_GT(checked, 5);
  EXPECT_TRUE(cut.isEmpty()) << Text(cut);
}

// The designer's foreign-key and virtual-key dialogs and its new-object
// editors are bound at start-up: a new view, procedure or function asked for
// from a diagram opens its editor.
TEST_F(EntryPoints, TheDesignersNewObjectsOpenTheirEditors) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("dsg"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    // The entries are function objects; turning them into bool tells whether one has been set at
    // start-up, without calling it.
    EXPECT_TRUE(bool(TfmBaseVDBD::RelationDialogs().AddForeignKey));
    EXPECT_TRUE(bool(TfmBaseVDBD::RelationDialogs().AddVirtualForeignKey));
    ASSERT_TRUE(bool(TfmBaseVDBD::NewObjectEditorOpener()));
    const auto editors = [] {
      QList<TfmDBDependObj *> list;
      for (QWidget *w : QApplication::allWidgets())
        if (auto *e = qobject_cast<TfmDBDependObj *>(w))
          list << e;
      return list;
    };
    // A plain object takes the place of the diagram that asks for a new object. The opener needs
    // someone to ask on behalf of, and a number for the request.
    QObject designer;
    const qsizetype before = editors().size();
    int id = 1;
    for (int type : {30, 8, 9})
      EXPECT_TRUE(TfmBaseVDBD::NewObjectEditorOpener()(type, db, &designer, id++)) << type;
    QCoreApplication::processEvents();
    // One editor for each of the three types. The number before is added, so editors that were
    // already there do not matter.
    EXPECT_EQ(editors().size(), before + 3);
    // Another kind has no editor of its own here.
    EXPECT_FALSE(TfmBaseVDBD::NewObjectEditorOpener()(2, db, &designer, id++));
    for (TfmDBDependObj *e : editors()) {
      e->SetCloseWithoutQuestions(true);
      e->close();
    }
    QCoreApplication::processEvents();
  });
}

// A trigger made from the table editor's Triggers page ("on before") and
// renamed in its editor ("select"), on a table whose name needs quotes; what
// the editor and the explorer's Triggers folder show after each compile, and
// the triggers the server has at the end.
// The table editor the open routine shows for a table, closing without
// questions; none when it opens none.
static TfmTableView *ShowTableEditorWindow(const QString &name, TMyDatabase *db) {
  // False means that the routine opened no editor, and the callers test for null. The events that
  // follow let the window finish showing.
  if (!ShowTableEditor(name, db))
    return nullptr;
  QCoreApplication::processEvents();
  TfmTableView *table = nullptr;
  // Keeps the last table editor found among all widgets, so the callers must have no other table
  // editor open at the time.
  for (QWidget *w : QApplication::allWidgets())
    if (auto *t = qobject_cast<TfmTableView *>(w))
      table = t;
  if (table)
    table->SetCloseWithoutQuestions(true);
  return table;
}

// Both lists get one entry for each compile, first for the new trigger and then for the renamed
// one, so the two tests below can compare each step. The text from the server is read once, at the
// end.
struct TTriggerRun {
  QStringList EditorNames, ExplorerNodes;
  QString OnTheServer;
};

// Lets the two tests share one course of events. Each calls the function for itself, on a scratch
// database of its own, and looks at another part of the result.
class TriggerFromTheTableEditor : public programtest::EntryPoints {
protected:
  TTriggerRun MakeAndRenameATrigger();
};

// Returns a value, so it cannot use the ASSERT macros, which need a function without one. It
// checks with EXPECT here and returns an unfinished result early; inside the lambda ASSERT can be
// used again.
TTriggerRun TriggerFromTheTableEditor::MakeAndRenameATrigger() {
  TTriggerRun run;
  tessaly::test::MySqlServer sandbox;
  QString why;
  EXPECT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  if (!why.isEmpty())
    return run;
  tessaly::test::ScratchDatabase scratch(sandbox);
  // Within quoted identifiers a backtick is written twice, so the table is called bo`x ñ. The name
  // has a quote character, a blank and a letter outside ASCII, each of which needs care in the
  // statements that the editor builds.
  EXPECT_EQ(scratch.Exec("CREATE TABLE `bo``x ñ` (id INT)"), QString());
  // the compile window's Execute
  SetDialogRunHook(
      [](QDialog *dialog) { QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); }); });
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("trg"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    QCoreApplication::processEvents();
    // Gives the texts in the Triggers folder, which is filled first if it has not been yet. The
    // names are joined, so a trigger that appears twice shows in the text.
    const auto nodes = [&] {
      QStringList names;
      TTreeListNode *folder = explorer->GetObjectRootNode(explorer->MainTree(), db, 39, QString());
      if (folder && !explorer->IsNodeFilled(folder))
        explorer->LoadNodeChildren(folder);
      for (int i = 0; folder && i < folder->Count(); ++i)
        names << folder->Items(i)->Text();
      return names.join(", ");
    };
    TfmTableView *table = ShowTableEditorWindow(QStringLiteral("bo`x ñ"), db);
    ASSERT_NE(table, nullptr);
    table->cxPages()->SetActivePage(table->tsTriggers());
    QCoreApplication::processEvents();
    // Uses the command of the Triggers page, so the new trigger's editor gets its table from there
    // and not from the test.
    table->TriggersFm()->aNewItem()->trigger();
    QCoreApplication::processEvents();
    TfmTriggerView *editor = nullptr;
    for (QWidget *w : QApplication::allWidgets())
      if (auto *e = qobject_cast<TfmTriggerView *>(w))
        editor = e;
    ASSERT_NE(editor, nullptr);
    editor->SetCloseWithoutQuestions(true);
    QAction *compile = editor->findChild<QAction *>(QStringLiteral("aCompile"));
    ASSERT_NE(compile, nullptr);
    editor->edName()->setText(QStringLiteral("on before"));
    editor->DefinitionFm()->SetText(QStringLiteral("BEGIN\r\n  SET NEW.id = 1;\r\nEND"));
    // The text was set by the program and not typed, so the change is also marked by hand. The
    // compile must see a definition that has been modified.
    editor->DefinitionFm()->SetModified(true);
    // The first round makes the trigger, the second compiles the same editor under another name
    // and so renames it. "select" is a reserved word, which has to be quoted.
    for (const QString &name : {QStringLiteral("on before"), QStringLiteral("select")}) {
      editor->edName()->setText(name);
      compile->trigger();
      QCoreApplication::processEvents();
      run.EditorNames << editor->ObjectName() + " | " + editor->windowTitle();
      run.ExplorerNodes << nodes();
    }
  });
  SetDialogRunHook(nullptr);
  QProcess client;
  // Asks the server directly which triggers the scratch database has. The table's name is put with
  // the trigger's, to match the way the program writes it.
  client.start(QStringLiteral("mariadb"),
               {"--no-defaults", "-h", sandbox.Host, "-P", QString::number(sandbox.Port), "-u",
                sandbox.User, "-p" + sandbox.Password, "-N", "-B", "-D", scratch.Name(), "-e",
                "SELECT CONCAT(trigger_name, ' on ', event_object_table) FROM "
                "information_schema.triggers WHERE trigger_schema = DATABASE()"});
  EXPECT_TRUE(client.waitForFinished(30000));
  run.OnTheServer = QString::fromUtf8(client.readAllStandardOutput()).trimmed();
  return run;
}

TEST_F(TriggerFromTheTableEditor, CompilesAndIsTheEditorsObjectAfterARename) {
  const TTriggerRun run = MakeAndRenameATrigger();
  // One entry per compile, each with the object's name and the caption of the window. Both have to
  // follow the rename.
  EXPECT_EQ(Text(run.EditorNames),
            "on before on bo`x ñ | Trigger - [on before on bo`x ñ] - "
            "[trg], select on bo`x ñ | Trigger - [select on bo`x ñ] - [trg]");
  // Only the new name is left: the rename must not leave the old trigger beside it.
  EXPECT_EQ(run.OnTheServer.toStdString(), "select on bo`x ñ");
}

TEST_F(TriggerFromTheTableEditor, ShowsInTheExplorerAsItsNameOnItsTableOnceThroughARename) {
  const TTriggerRun run = MakeAndRenameATrigger();
  // A single name after each compile. An old node that had stayed would stand next to the new one
  // in the second entry.
  EXPECT_EQ(Text(run.ExplorerNodes), "on before on bo`x ñ, select on bo`x ñ");
}

// Rename Object on an object whose editor is open: when the server refuses
// the new name (another object has it), the error is said and the object's
// editor is open again under the name the object kept. An editor with text
// not yet compiled asks first; its Cancel keeps the editor, its text and
// the name, and its No gives the text up only when the rename went through:
// refused, the editor stays with the text.
TEST_F(EntryPoints, ARefusedRenameLeavesTheObjectsEditorOpen) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // Makes the objects in pairs of one kind. The second of each pair holds the name that the first
  // is to be given, so the server has to refuse it.
  for (const char *sql : {"CREATE TABLE t (id INT)", "CREATE FUNCTION f() RETURNS INT RETURN 1",
                          "CREATE FUNCTION g() RETURNS INT RETURN 2",
                          "CREATE PROCEDURE p() SELECT 1", "CREATE PROCEDURE q() SELECT 2",
                          "CREATE VIEW v AS SELECT 1 AS a", "CREATE VIEW w AS SELECT 2 AS a",
                          "CREATE EVENT ev ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1",
                          "CREATE EVENT ev2 ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 2",
                          "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.id = 1",
                          "CREATE TRIGGER tr2 AFTER INSERT ON t FOR EACH ROW SET @x = 2"})
    ASSERT_EQ(scratch.Exec(sql), QString()) << sql;
  // Runs a statement with a client of its own and returns what it prints. The program's
  // connections and what they remember play no part in it.
  const auto server = [&](const QString &sql) {
    QProcess client;
    client.start(QStringLiteral("mariadb"),
                 {"--no-defaults", "-h", sandbox.Host, "-P", QString::number(sandbox.Port), "-u",
                  sandbox.User, "-p" + sandbox.Password, "-N", "-B", "-D", scratch.Name(), "-e",
                  sql});
    client.waitForFinished(30000);
    return QString::fromUtf8(client.readAllStandardOutput()).trimmed().toStdString();
  };
  // Every object of the scratch database with its body.
  const QString objects = QStringLiteral(
      "SELECT CONCAT_WS(' | ', (SELECT GROUP_CONCAT(CONCAT(ROUTINE_NAME, ':', "
      "ROUTINE_DEFINITION) ORDER BY 1) FROM information_schema.ROUTINES WHERE ROUTINE_SCHEMA = "
      "DATABASE()), (SELECT GROUP_CONCAT(TABLE_NAME ORDER BY 1) FROM information_schema.VIEWS "
      "WHERE TABLE_SCHEMA = DATABASE()), (SELECT GROUP_CONCAT(CONCAT(EVENT_NAME, ':', "
      "EVENT_DEFINITION) ORDER BY 1) FROM information_schema.EVENTS WHERE EVENT_SCHEMA = "
      "DATABASE()), (SELECT GROUP_CONCAT(CONCAT(TRIGGER_NAME, ':', ACTION_STATEMENT) ORDER BY 1) "
      "FROM information_schema.TRIGGERS WHERE TRIGGER_SCHEMA = DATABASE()))");
  // The picture of all objects before any rename. It is compared after each case, because a
  // refused rename must leave names and bodies as they were.
  const std::string before = server(objects);
  struct TCase {
    const char *Node; // the object's node in its folder, and its editor's object name
    int Image;
    const char *Taken; // the name another object of the kind has
    int Draft;         // the answer to the question about text not compiled, 0: no text
  };
  // The first five cases have no draft and cover the five kinds of objects. The last three type a
  // text first and answer the question about it with Cancel or No.
  const TCase cases[] = {{"f", 9, "g", 0},     {"p", 8, "q", 0},          {"v", 30, "w", 0},
                         {"ev", 85, "ev2", 0}, {"tr on t", 39, "tr2", 0}, {"f", 9, "g", mrCancel},
                         {"f", 9, "g", mrNo},  {"ev", 85, "ev2", mrNo}};
  int draftAnswer = 0;
  QString newName;
  QStringList messages;
  // A name query gets the name already in use. Message boxes are noted, and the one about unsaved
  // text gets the answer of the present case; everything else is answered OK.
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog))
      qobject_cast<QLineEdit *>(input->Edit())->setText(newName);
    int answer = mrOk;
    if (auto *box = qobject_cast<TMessageForm *>(dialog)) {
      messages << box->Model().Message;
      if (box->Model().Message.contains(QStringLiteral("Save changes?")))
        answer = draftAnswer;
    }
    QMetaObject::invokeMethod(
        dialog, [dialog, answer] { dialog->done(answer); }, Qt::QueuedConnection);
  });
  StartProgram([&](TfmMain *main) {
    main->show();
    // Without the compile window the rename goes to the server directly, so the only dialogs left
    // are the name query and the messages that are counted below.
    GetMyAppSettings()->Confirmations()->SetShowCompileWindow(false);
    TMyDatabase *db = RegisterConnected(QStringLiteral("ren"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    QCoreApplication::processEvents();
    for (const TCase &c : cases) {
      SCOPED_TRACE(std::string(c.Node) + (c.Draft == mrNo       ? " with a draft given up"
                                          : c.Draft == mrCancel ? " with a draft kept"
                                                                : ""));
      TTreeListNode *root =
          explorer->GetObjectRootNode(explorer->MainTree(), db, c.Image, QString());
      ASSERT_NE(root, nullptr);
      TTreeListNode *node = nullptr;
      for (int i = 0; i < root->Count(); ++i)
        if (root->Items(i)->Text() == QLatin1String(c.Node))
          node = root->Items(i);
      ASSERT_NE(node, nullptr);
      explorer->MainTree()->SetFocusedNode(node);
      ASSERT_TRUE(explorer->EditNode(node));
      QCoreApplication::processEvents();
      QPointer<QWidget> editor = FindObjectWindow(QLatin1String(c.Node), c.Image, db, false);
      ASSERT_NE(editor, nullptr);
      TSQLUniMemo *memo = nullptr;
      // An editor may have several text frames. The first one visible in it is the one the user
      // would be typing in.
      for (auto *frame : editor->findChildren<TEditFrame *>())
        if (!memo && frame->isVisibleTo(editor))
          memo = frame->smmEdit();
      ASSERT_NE(memo, nullptr);
      const QString body = memo->text();
      if (c.Draft) {
        memo->setFocus();
        memo->SetCaretXY(0, 0);
        // Typed key by key at the start of the text, so the editor sees a change made by the user.
        // As a comment it would not alter what the object does.
        QTest::keyClicks(memo, QStringLiteral("/* draft */ "));
        QCoreApplication::processEvents();
      }
      // What the editor shows just before the rename. With a draft it differs from the body noted
      // above, and this is the text that must still be there when the rename is given up or
      // refused.
      const QString text = memo->text();
      messages.clear();
      newName = QLatin1String(c.Taken);
      draftAnswer = c.Draft;
      explorer->MainTree()->SetFocusedNode(node);
      explorer->UpdateActions();
      QAction *rename = explorer->Action(QStringLiteral("aRenameObject"));
      ASSERT_TRUE(rename->isEnabled());
      rename->trigger();
      QCoreApplication::processEvents();
      // Deletions are carried out before the pointers are looked at. An editor that was closed by
      // the rename then shows as null and not as a window about to go.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      if (c.Draft == mrCancel) {
        // Asked about the text, and nothing else: the rename is given up.
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_TRUE(messages.at(0).contains(QStringLiteral("Save changes?")));
        ASSERT_FALSE(editor.isNull());
        EXPECT_EQ(memo->text().toStdString(), text.toStdString());
      } else if (c.Draft == mrNo) {
        // Asked, then the server's word: the same editor, its text still there.
        ASSERT_EQ(messages.size(), 2) << messages.join('|').toStdString();
        EXPECT_TRUE(messages.at(0).contains(QStringLiteral("Save changes?")));
        EXPECT_TRUE(messages.at(1).contains(QStringLiteral("already exists")))
            << messages.at(1).toStdString();
        ASSERT_FALSE(editor.isNull());
        // The window list must lead to this same window under the old name, so the editor was kept
        // and not replaced by a new one.
        EXPECT_EQ(FindObjectWindow(QLatin1String(c.Node), c.Image, db, false), editor.data());
        EXPECT_EQ(memo->text().toStdString(), text.toStdString());
      } else {
        // The server's word, and the editor back with the object as it is.
        ASSERT_EQ(messages.size(), 1) << messages.join('|').toStdString();
        EXPECT_TRUE(messages.at(0).contains(QStringLiteral("already exists")))
            << messages.at(0).toStdString();
        // Without a draft the editor may have been closed and opened again. It is looked up anew
        // by name, and its text frame with it, since the old pointers may no longer hold.
        editor = FindObjectWindow(QLatin1String(c.Node), c.Image, db, false);
        ASSERT_NE(editor, nullptr);
        memo = nullptr;
        for (auto *frame : editor->findChildren<TEditFrame *>())
          if (!memo && frame->isVisibleTo(editor))
            memo = frame->smmEdit();
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->text().toStdString(), body.toStdString());
      }
      EXPECT_TRUE(editor->isVisible());
      // The node must still have its old name, and the server must have all objects unchanged. The
      // program and the server agree on what was refused.
      EXPECT_EQ(node->Text(), QLatin1String(c.Node));
      EXPECT_EQ(server(objects), before);
      if (c.Draft == mrNo)
        tessaly::test::SaveScreenshots(main, QStringLiteral("rename-kept-editor"));
      if (auto *child = qobject_cast<TfmBaseChild *>(editor.data())) {
        // Each case ends with its editor closed and deleted, so that the next one, which may be
        // about the same object, opens a fresh one without the draft.
        child->SetCloseWithoutQuestions(true);
        child->close();
      }
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  });
  SetDialogRunHook(nullptr);
}

// A table renamed on its editor's Properties page, or in the Table
// Properties dialog of the explorer's popup, takes its new name in the
// explorer, at its place in name order, and the explorer's focus stays on it
// (the focus stayed on the row it had, which then held another table: a Drop
// there dropped that one).
TEST_F(EntryPoints, ATableRenamedInItsEditorOrItsPropertiesKeepsTheExplorersFocus) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // The three names leave room for a move: a table called "mmm" in the middle goes to the end as
  // "zzz" and back to the middle as "bbb".
  ASSERT_EQ(scratch.Exec("CREATE TABLE aaa (id INT); CREATE TABLE mmm (id INT);"
                         "CREATE TABLE nnn (id INT)"),
            QString());
  // the properties dialog takes the new name; the compile window's Execute,
  // while the explorer's panel is refreshed for its focused node
  QString typed;
  QStringList shown;
  SetDialogRunHook([&typed, &shown](QDialog *dialog) {
    if (auto *props = qobject_cast<TfmTableProp *>(dialog))
      props->frmTableProp()->edTable()->setText(typed);
    else if (auto *m = qobject_cast<TMessageForm *>(dialog))
      shown << m->Model().Message;
    else if (TfmBaseDBExplorer *e = DBExplorer())
      e->ChangeTimerTimer();
    QTimer::singleShot(0, dialog, [dialog] { dialog->done(mrOk); });
  });
  QList<QStringList> folders;
  QStringList focused;
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("ren"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    QCoreApplication::processEvents();
    // Fetches the folder afresh at each call and fills it if a refresh has emptied it. No node
    // pointer is kept over a rename.
    const auto tables = [&] {
      TTreeListNode *folder = explorer->GetObjectRootNode(explorer->MainTree(), db, 1, QString());
      if (folder && !explorer->IsNodeFilled(folder))
        explorer->LoadNodeChildren(folder);
      return folder;
    };
    // Notes the order of the tables and the text of the focused node after each rename. The two
    // lists are compared at the end, step by step.
    const auto look = [&] {
      QStringList names;
      for (int i = 0; tables() && i < tables()->Count(); ++i)
        names << tables()->Items(i)->Text();
      folders << names;
      TTreeListNode *node = explorer->MainTree()->FocusedNode();
      focused << (node ? node->Text() : QStringLiteral("<none>"));
    };
    ASSERT_NE(tables(), nullptr);
    ASSERT_EQ(tables()->Count(), 3);
    // The focus is put on the table to be renamed. Its row is the middle one, which another table
    // takes over when this one moves.
    explorer->FocusAndSelectNode(tables()->Items(1));
    TfmTableView *table = ShowTableEditorWindow(QStringLiteral("mmm"), db);
    ASSERT_NE(table, nullptr);
    table->cxPages()->SetActivePage(table->tsEdit());
    // Types the new name on the editor's own page and compiles it. The editor must then answer to
    // the new name itself, which is checked before the explorer is.
    table->TablePropFrame()->edTable()->setText(QStringLiteral("zzz"));
    QAction *compile = table->findChild<QAction *>(QStringLiteral("aCompile"));
    ASSERT_NE(compile, nullptr);
    compile->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(table->ObjectName(), "zzz");
    look();
    // the explorer's Table Properties on the focused node
    typed = QStringLiteral("bbb");
    // The explorer's commands act on the tree set as current, so it is named before their states
    // are worked out. The node they apply to is the one still focused from the first rename.
    explorer->SetCurrentTree(explorer->MainTree());
    explorer->UpdateActions();
    QAction *props = explorer->Action(QStringLiteral("aObjProps"));
    ASSERT_NE(props, nullptr);
    ASSERT_TRUE(props->isEnabled());
    props->trigger();
    QCoreApplication::processEvents();
    look();
  });
  SetDialogRunHook(nullptr);
  // From aaa, mmm, nnn the first rename gives aaa, nnn, zzz, and the second aaa, bbb, nnn. The
  // renamed table has changed its place both times.
  EXPECT_EQ(folders, QList<QStringList>({{"aaa", "nnn", "zzz"}, {"aaa", "bbb", "nnn"}}));
  // The focus went with the table: from the last row in the first step to the middle one in the
  // second.
  EXPECT_EQ(focused, QStringList({"zzz", "bbb"}));
  // (the explorer's panel, refreshed meanwhile, took the renamed table for
  // one gone behind its back and closed its editor under the compile window)
  EXPECT_FALSE(shown.join('|').contains("unavailable")) << shown.join('|').toStdString();
}

// Table Properties that rename a table whose editor holds edits not yet
// saved ask about them first, as a refresh of the editor would: Yes saves
// them, No drops them, Cancel keeps the dialog, the name and the edits.
// Either way the editor stays open under the table's name (it closed
// without a word, its edits lost, when the name changed under it).
TEST_F(EntryPoints, TablePropertiesAskAboutAnOpenEditorsEditsAndTheEditorFollowsTheRename) {
  tessaly::test::MySqlServer sandbox;
  QString why;
  ASSERT_TRUE(tessaly::test::FindSandboxServer(sandbox, why)) << why.toStdString();
  tessaly::test::ScratchDatabase scratch(sandbox);
  // Each case has the answer to the question, the name the table has in the end, and whether the
  // edit reached the server. The last one also types a name into the editor, which makes two
  // renames follow each other: "mmm" to "ccc" and that to "bbb".
  struct Case {
    int Answer;
    const char *Name;       // the table's name afterwards
    bool Saved;             // the editor's MIN_ROWS reached the server
    const char *EditorName; // typed in the editor too
  } cases[] = {{mrYes, "bbb", true, nullptr},
               {mrNo, "bbb", false, nullptr},
               {mrCancel, "mmm", false, nullptr},
               // saved, the editor's own rename comes first; the dialog then opens on it
               {mrYes, "bbb", true, "ccc"}};
  // Reads from the server with a separate client, with the blanks around the answer taken off so
  // that it can be compared with a name.
  const auto server = [&](const QString &sql) {
    return tessaly::test::ClientQuery(sandbox, scratch.Name(), sql).trimmed();
  };
  QStringList shown;
  int answer = mrCancel;
  SetDialogRunHook([&shown, &answer](QDialog *dialog) {
    if (auto *props = qobject_cast<TfmTableProp *>(dialog)) {
      props->frmTableProp()->edTable()->setText(QStringLiteral("bbb"));
      // The dialog is confirmed, and this may bring up the question from inside done(). If the
      // dialog is still there afterwards, the question was cancelled and the dialog is closed with
      // Cancel, since nothing else would end it.
      QTimer::singleShot(0, dialog, [dialog] {
        dialog->done(mrOk);
        if (dialog->isVisible())
          dialog->done(mrCancel);
      });
      return;
    }
    // a question is answered; the compile window executes
    auto *m = qobject_cast<TMessageForm *>(dialog);
    if (m)
      shown << m->Model().Message;
    // Message boxes get the answer of the present case. Any other dialog that arrives here, such
    // as the compile window, gets OK.
    const int result = m ? answer : mrOk;
    QTimer::singleShot(0, dialog, [dialog, result] { dialog->done(result); });
  });
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("ren"), sandbox, scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, false));
    QCoreApplication::processEvents();
    for (const Case &c : cases) {
      SCOPED_TRACE(std::to_string(c.Answer) + (c.EditorName ? c.EditorName : ""));
      // Every case begins with the one table "mmm". Whatever name the case before has left is
      // dropped first.
      ASSERT_EQ(scratch.Exec("DROP TABLE IF EXISTS mmm, bbb, ccc; CREATE TABLE mmm (id INT)"),
                QString());
      // The tables were changed past the program, so the explorer has to read them again before
      // the node is looked for.
      explorer->RefreshObjects(1, db, false, true, true, true);
      TTreeListNode *folder = explorer->GetObjectRootNode(explorer->MainTree(), db, 1, QString());
      ASSERT_NE(folder, nullptr);
      if (!explorer->IsNodeFilled(folder))
        explorer->LoadNodeChildren(folder);
      TTreeListNode *node = explorer->FindObjectInObjectsTree(QStringLiteral("mmm"), 2, db);
      ASSERT_NE(node, nullptr);
      explorer->FocusAndSelectNode(node);
      QPointer<TfmTableView> table = ShowTableEditorWindow(QStringLiteral("mmm"), db);
      ASSERT_FALSE(table.isNull());
      // The helper that opened the editor has told it to close without questions. That is taken
      // back here, because the question is what the test is about.
      table->SetCloseWithoutQuestions(false);
      table->cxPages()->SetActivePage(table->tsEdit());
      QCoreApplication::processEvents();
      // A change that can be recognized in the table's definition on the server later on. It is
      // not compiled, so the editor holds an edit not yet saved.
      table->TablePropFrame()->edMinRows()->setValue(7);
      if (c.EditorName)
        table->TablePropFrame()->edTable()->setText(QLatin1String(c.EditorName));
      // The editor must count as changed before the dialog is opened, or no question would be due.
      ASSERT_TRUE(table->IsObjectChanged());
      shown.clear();
      answer = c.Answer;
      explorer->SetCurrentTree(explorer->MainTree());
      explorer->UpdateActions();
      QAction *props = explorer->Action(QStringLiteral("aObjProps"));
      ASSERT_TRUE(props->isEnabled());
      props->trigger();
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      // Asked once, even in the case where both the editor and the dialog rename the table.
      ASSERT_EQ(shown.size(), 1) << shown.join('|').toStdString();
      EXPECT_TRUE(shown.at(0).contains(QStringLiteral("has been changed")))
          << shown.at(0).toStdString();
      // The pointer is to the window opened above. Not being null means that this very editor
      // lived through the rename, and the lookup by its new name must also lead to it.
      ASSERT_FALSE(table.isNull());
      EXPECT_TRUE(table->isVisible());
      EXPECT_EQ(table->ObjectName(), QLatin1String(c.Name));
      EXPECT_EQ(FindObjectWindow(QLatin1String(c.Name), 1, db, false), table.data());
      // The list of tables is compared with one name, so it also shows that no table is left under
      // the old name or the one in between.
      EXPECT_EQ(server("SHOW TABLES"), QLatin1String(c.Name));
      // The definition is asked for under the name the table should have now. The 7 must be in it
      // after Yes, and must not be after No or Cancel.
      EXPECT_EQ(server(QStringLiteral("SHOW CREATE TABLE ") + QLatin1String(c.Name))
                    .contains(QStringLiteral("MIN_ROWS=7")),
                c.Saved);
      // the edit stays while it was neither saved nor dropped
      EXPECT_EQ(table->TablePropFrame()->edMinRows()->value(),
                c.Saved || c.Answer == mrCancel ? 7 : 0);
      // After Yes the edit has been saved and after No it has been dropped, so only Cancel leaves
      // the editor changed.
      EXPECT_EQ(table->IsObjectChanged(), c.Answer == mrCancel);
      // The edit kept by Cancel would raise the question again on closing, so it is turned off
      // before the editor goes and the next case starts.
      table->SetCloseWithoutQuestions(true);
      table->close();
      QCoreApplication::processEvents();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  });
  SetDialogRunHook(nullptr);
}
