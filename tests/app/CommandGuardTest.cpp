// The guard of the program's commands: every kind of window is opened in
// the running program, and every command its menus, popup menus, toolbars
// and navigation bars offer must be shown, must do something when clicked,
// and, when disabled, must say why in its hint. The few that stay otherwise
// are listed below with their reason.

#include "tests/app/ProgramTestSupport.h"

#include "foundation/forms/krDialogs.h"
#include "metadata/MySQLMetaHostObjects.h"
#include "objecteditors/EventViewF.h"
#include "objecteditors/FunctionViewF.h"
#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/TableViewF.h"
#include "objecteditors/TriggerF.h"
#include "objecteditors/UDFViewF.h"
#include "objecteditors/VViewF.h"
#include "objecteditors/DBDependObjF.h"
#include "objecteditors/PartitionsFm.h"
#include "objecteditors/SubitemListFm.h"
#include "sqlwindows/QueryBuilderFm.h"
#include "wizards/import/ImportXLSMapPage.h"
#include "objecteditors/serverobjects/FedServersViewF.h"
#include "objecteditors/serverobjects/TableSpaceViewF.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "shell/BaseChildF.h"
#include "shell/VantixBaseF.h"
#include "shell/MainEntryPoints.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "dataview/BaseDataFm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSet>
#include <QToolBar>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>

using namespace tessaly::test;

namespace {

// Commands that stay hidden, without a handler of their own, or disabled
// without a hint, by window class and action name ("*" for every window),
// each with its reason.
struct TExemption {
  const char *Window;
  const char *Action;
  const char *Reason;
};
const TExemption Exemptions[] = {
    // Hidden by design.
    {"*", "aCompile", "windows with nothing to compile hide the inherited Compile"},
    {"*", "aShowFKDetails", "linked details: this server kind has none (IsShowFKDetailsSupported)"},
    {"*", "aPrint",
     "tool windows print through their own commands (the editor's, the diagram's Print, the "
     "builder's Print group); the inherited Print belongs to object editors"},
    {"*", "aReopenTemplate", "the Reopen Template list shows once templates were used"},
    {"*", "aSQLHelp", "shown where the server kind has SQL help for the object kind"},
    {"*", "sqlCut", "read-only editor frames (DDL, logs) offer no Cut"},
    {"*", "sqlPaste", "read-only editor frames offer no Paste"},
    {"*", "sqlReplace", "read-only editor frames offer no Replace"},
    {"*", "sqlLoadFromFile", "read-only editor frames offer no Load"},
    {"*", "Quick Code", "read-only editor frames offer no Quick Code"},
    {"*", "sqlFormatSQL", "editor frames without a formatter (DDL, logs) offer no Format SQL"},
    {"TfmMySQLEditor", "aSaveHistory", "Save Queries only while SQLEditorKeepContents is off"},
    {"TfmMySQLEditor", "aRestoreHistory", "Restore Saved Queries likewise"},
    {"TfmMySQLBuilder", "Visible Bands", "shown only when the plan has bands"},
    {"TfmFunctionView", "aCreateFromTable", "functions are not made from a table"},
    {"TfmProcedureView", "aCreateFromTable", "offered while a new procedure is written"},
    {"TfmUDFView", "aShowOptions", "the UDF editor hides its options button"},
    {"TfmUDFView", "aOpenDDLinSQLEditor", "a new object's DDL commands come with the object"},
    {"TfmMyDepTree", "aShowSubObj", "this dependency tree hides the sub-objects switch"},
    // Disabled by what the window holds, switched by events of their own
    // rather than by its action update.
    {"*", "tbExecute", "the macro bar plays a recorded macro"},
    {"*", "tbStop", "the macro bar stops a recording"},
    {"*", "aLimitFirst", "paging: by the page shown"},
    {"*", "aLimitPrev", "paging: by the page shown"},
    {"TfmMySQLBuilder", "aCreateView", "needs a SELECT on the builder"},
    {"TfmMySQLScript", "aCancelExecution", "needs a running script"},
    {"TfmMySQLScript", "tbStop", "needs a running script"},
    {"TfmMySQLScript", "aClearResults", "needs results"},
    {"TfmMySQLScript", "aSaveResults", "needs results"},
    {"TfmMySQLScript", "aExecuteFromCursor", "needs a parsed script"},
    {"TfmMySQLScript", "aExecuteUnderCursor", "needs a parsed script"},
    {"TfmMySQLShow", "aRefresh", "needs a SHOW command chosen"},
    {"TfmVDBD", "aArrange", "needs boxes on the diagram"},
    {"TfmVDBD", "aExtract", "needs boxes on the diagram"},
    {"TfmVDBD", "aUndo", "needs a change to undo"},
    {"TfmVDBD", "aRedo", "needs an undone change"},
};

bool Exempt(const QString &window, const QString &action) {
  for (const TExemption &e : Exemptions)
    if ((QLatin1String(e.Window) == QLatin1String("*") || window == QLatin1String(e.Window)) &&
        action == QLatin1String(e.Action))
      return true;
  return false;
}

// The number of connections to a signal (protected in QObject: reached
// through a pointer to the member).
struct TSignalReceivers : QObject {
  static int Count(const QObject *object, const char *signal) {
    int (QObject::*receivers)(const char *) const = &TSignalReceivers::receivers;
    return (object->*receivers)(signal);
  }
};

bool HasHandler(QAction *action) {
  if (action->menu())
    return true;
  if (TSignalReceivers::Count(action, SIGNAL(triggered(bool))) > 0 ||
      TSignalReceivers::Count(action, SIGNAL(toggled(bool))) > 0)
    return true;
  if (QActionGroup *group = action->actionGroup();
      group && TSignalReceivers::Count(group, SIGNAL(triggered(QAction *))) > 0)
    return true;
  for (QObject *owner : action->associatedObjects()) {
    if (auto *menu = qobject_cast<QMenu *>(owner);
        menu && TSignalReceivers::Count(menu, SIGNAL(triggered(QAction *))) > 0)
      return true;
    if (auto *bar = qobject_cast<QToolBar *>(owner);
        bar && TSignalReceivers::Count(bar, SIGNAL(actionTriggered(QAction *))) > 0)
      return true;
  }
  return false;
}

// What a bar item does: its action's handler, or the item's own click, drop
// down or submenu.
bool BarItemHasHandler(TBarItem *item) {
  if (item->Action())
    return HasHandler(item->Action());
  if (item->OnClick || item->Kind() == TBarItem::bikSubItem)
    return true;
  auto *button = qobject_cast<TBarButton *>(item);
  return button && button->DropDownMenu();
}

struct TFinding {
  QString Window, Action, Problem;
};

// Walks a window's commands. A command shown or enabled by the window's own
// updates (its action update, the preparation of a popup as it opens) may be
// hidden or disabled for a while: its state follows what the window holds.
// One hidden or disabled from the start that no update touches is hidden or
// disabled for good, and that is what the walk finds: each hidden command is
// shown and each disabled one without a hint enabled, the window updates
// itself, and those that stay as forced were not the window's to change.
class TCommandWalker {
public:
  explicit TCommandWalker(QList<TFinding> &findings) : FFindings(findings) {}

  void Walk(QWidget *window, const QString &name) {
    FWindow = name;
    QList<std::pair<QAction *, QString>> actions;
    Collect(window, actions);
    Settle(window);
    QList<QPointer<QAction>> hidden, disabled;
    for (const auto &[action, where] : actions) {
      if (action->isSeparator() || qobject_cast<QWidgetAction *>(action))
        continue;
      if (!Handled(action))
        Report(action, where, QStringLiteral("no handler"));
      if (!action->isVisible()) {
        hidden << action;
        action->setVisible(true);
      } else if (!action->isEnabled() && !action->menu() && action->statusTip().isEmpty()) {
        disabled << action;
        action->setEnabled(true);
      }
    }
    Settle(window);
    for (const auto &[action, where] : actions) {
      if (hidden.contains(action) && action->isVisible()) {
        Report(action, where, QStringLiteral("hidden"));
        action->setVisible(false);
      } else if (disabled.contains(action) && action->isEnabled()) {
        Report(action, where, QStringLiteral("disabled without a hint"));
        action->setEnabled(false);
      }
    }
    Settle(window);
  }

private:
  // Commands of windows inside the window (the main window's work area) are
  // left to their own walk.
  template <class T> static QList<T *> Own(QWidget *window) {
    QList<T *> own;
    for (T *child : window->findChildren<T *>()) {
      bool inner = false;
      for (QWidget *w = child->parentWidget(); w && w != window; w = w->parentWidget())
        if (qobject_cast<QMdiSubWindow *>(w))
          inner = true;
      if (!inner)
        own << child;
    }
    return own;
  }

  // Its menu bar, menus (popup menus and submenus), toolbars and navigation
  // bars.
  static void Collect(QWidget *window, QList<std::pair<QAction *, QString>> &actions) {
    QSet<QAction *> seen;
    const auto add = [&](const QList<QAction *> &list, const QString &where) {
      for (QAction *a : list)
        if (!seen.contains(a)) {
          seen.insert(a);
          actions.append({a, where});
        }
    };
    for (QMenuBar *bar : Own<QMenuBar>(window))
      add(bar->actions(), QStringLiteral("menu bar"));
    for (QMenu *menu : Own<QMenu>(window))
      add(menu->actions(), QStringLiteral("menu ") + menu->objectName());
    // A bar the window keeps hidden offers nothing (the Limit bar without
    // a record limit).
    for (QToolBar *bar : Own<QToolBar>(window))
      if (!bar->isHidden())
        add(bar->actions(), QStringLiteral("toolbar ") + bar->objectName());
    for (TNavBar *bar : Own<TNavBar>(window))
      for (int i = 0; i < bar->ItemCount(); ++i)
        if (QAction *a = bar->Items(i)->Action())
          add({a}, QStringLiteral("navigation bar"));
  }

  // The window's own updates: its actions, its frames' (data, query
  // builder, explorer, lists), its popups' as they open, and its timers'.
  static void Settle(QWidget *window) {
    if (auto *form = qobject_cast<TVantixBaseForm *>(window))
      form->UpdateActions();
    for (TBaseDataFrame *frame : window->findChildren<TBaseDataFrame *>())
      frame->UpdateActions();
    for (TQueryBuilderFrame *frame : window->findChildren<TQueryBuilderFrame *>())
      frame->UpdateActions();
    for (TfmBaseDBExplorer *explorer : window->findChildren<TfmBaseDBExplorer *>())
      explorer->UpdateActions();
    for (TfrmSubitemList *list : window->findChildren<TfrmSubitemList *>())
      list->UpdateItemActions();
    for (TPartitionsFrame *frame : window->findChildren<TPartitionsFrame *>())
      frame->UpdateActions();
    for (TImportXLSMapPage *page : window->findChildren<TImportXLSMapPage *>())
      page->UpdateActions();
    for (QMenu *menu : Own<QMenu>(window))
      Q_EMIT menu->aboutToShow();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 100)
      QApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  static bool Handled(QAction *action) {
    auto *item = qobject_cast<TBarItem *>(action->parent());
    return item && item->LinkAction() == action ? BarItemHasHandler(item) : HasHandler(action);
  }

  void Report(QAction *action, const QString &where, const QString &problem) {
    const QString name = action->objectName().isEmpty() ? action->text().remove(QLatin1Char('&'))
                                                        : action->objectName();
    if (Exempt(FWindow, name))
      return;
    FFindings.append({FWindow, name, problem + QStringLiteral(" (") + where + QLatin1Char(')')});
  }

  QList<TFinding> &FFindings;
  QString FWindow;
};

// The top-level windows and work-area windows open now.
QList<QWidget *> OpenWindows() {
  QList<QWidget *> open;
  for (QWidget *w : QApplication::allWidgets()) {
    if (!w->isVisible())
      continue;
    if (auto *child = qobject_cast<TfmBaseChild *>(w))
      open << child;
    else if (w->isWindow() && !qobject_cast<QMenu *>(w) && w->windowType() != Qt::ToolTip)
      open << w;
  }
  return open;
}

QString Report(const QList<TFinding> &findings) {
  QStringList lines;
  for (const TFinding &f : findings)
    lines << f.Window + QStringLiteral(": ") + f.Action + QStringLiteral(" ") + f.Problem;
  lines.sort();
  lines.removeDuplicates();
  return lines.join(QLatin1Char('\n'));
}

class CommandGuard : public TProgramWithScratchTest {
protected:
  void SetUp() override {
    SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY, name VARCHAR(20));"
                 "INSERT INTO t VALUES (1, 'ant'), (2, 'bee');"
                 "CREATE VIEW v AS SELECT id, name FROM t;"
                 "CREATE PROCEDURE p() SELECT 1;"
                 "CREATE FUNCTION f() RETURNS INT RETURN 1;"
                 "CREATE TRIGGER tr BEFORE INSERT ON t FOR EACH ROW SET NEW.name = NEW.name;"
                 "CREATE EVENT e ON SCHEDULE EVERY 1 DAY DISABLE DO SELECT 1");
  }
};

} // namespace

// Each kind of window the program opens, walked once it shows; modal dialogs
// that a command opens are walked as they run and then cancelled.
TEST_F(CommandGuard, EveryCommandAWindowOffersIsShownHandledAndHintedWhenDisabled) {
  QList<TFinding> findings;
  TCommandWalker walker(findings);
  QStringList walked;
  SetDialogRunHook([&](QDialog *dialog) {
    const QString name = QString::fromLatin1(dialog->metaObject()->className());
    walked << name;
    walker.Walk(dialog, name);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  });
  StartProgram([&](TfmMain *main) {
    main->show();
    TMyDatabase *db = RegisterConnected(QStringLiteral("guard"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    auto *host = qobject_cast<TMyHost *>(
        HostList().GetByName(db->Host(), db->Port(), MainRepository()->Databases(), dbctDirect));
    ASSERT_NE(host, nullptr);
    TMainEntryPoints &entries = MainEntryPoints();
    // Each opener shows one kind of window.
    const std::pair<const char *, std::function<void()>> openers[] = {
        {"table editor",
         [&] {
           if (auto *w = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db))) {
             w->cxPages()->SetActivePage(w->tsData());
             WaitUntil([w] { return w->DataFm() && w->DataFm()->Active() && !w->IsDataBusy(); });
           }
         }},
        {"view editor", [&] { ShowViewEditor(QStringLiteral("v"), db); }},
        {"procedure editor", [&] { ShowProcedureEditor(QStringLiteral("p"), db); }},
        {"function editor", [&] { ShowFunctionEditor(QStringLiteral("f"), db); }},
        {"trigger editor",
         [&] { ShowTriggerEditor(QStringLiteral("t"), QStringLiteral("tr"), db); }},
        {"event editor", [&] { ShowEventEditor(QStringLiteral("e"), db); }},
        {"UDF editor", [&] { NewUDFEditor(db); }},
        {"tablespace editor", [&] { NewTablespaceEditor(host); }},
        {"SQL editor", [&] { entries.OpenToolWindow(3, db, true); }},
        {"SQL script", [&] { entries.OpenToolWindow(4, db, true); }},
        {"query builder", [&] { entries.OpenToolWindow(2, db, true); }},
        {"designer", [&] { entries.OpenToolWindow(6, db, true); }},
        {"to-do list", [&] { entries.OpenToolWindow(5, db, true); }},
        {"print metadata", [&] { entries.OpenToolWindow(1, db, true); }},
        {"export wizard",
         [&] {
           DataFrameWizards().ShowDataExportWizard(db, QStringLiteral("t"), QString(),
                                                   QStringLiteral("t"));
         }},
        {"SQL script export wizard",
         [&] {
           DataFrameWizards().ShowExportSQLScriptWizard(db, QStringLiteral("t"), QString(), 2);
         }},
        {"import wizard",
         [&] {
           DataFrameWizards().ShowDataImportWizard(db, QStringLiteral("t"), QString(), false);
         }},
        {"PHP page wizard",
         [&] {
           DataFrameWizards().ShowExportPHPPageWizard(QStringLiteral("SELECT * FROM t"),
                                                      QStringLiteral("t"), db);
         }},
        {"load data", [&] { DataFrameWizards().ShowLoadDataWindow(db, QStringLiteral("t")); }},
        {"save data",
         [&] { DataFrameWizards().ShowSaveDataWizard(db, QStringLiteral("t"), true); }},
        {"server properties", [&] { entries.ServerProperties(db); }},
        {"user manager", [&] { entries.UserManager(db); }},
        {"grant manager", [&] { entries.GrantManager(db); }},
        {"SQL monitor", [&] { entries.SQLMonitor(); }},
        {"SHOW window", [&] { entries.ShowMySQLShowWindow(0, db); }},
        {"dependency tree", [&] { entries.ShowDependencyTree(db); }},
        {"metadata search", [&] { entries.ShowMetaSearch(); }},
        {"extract metadata", [&] { entries.ExtractMetadata(); }},
        {"compare databases", [&] { entries.CompareDatabases(db); }},
        {"copy database", [&] { entries.CopyDatabase(); }},
        {"HTML report", [&] { entries.ShowHTMLReportWizard(db, nullptr); }},
        {"dump database", [&] { entries.DumpDatabase(db); }},
        {"table service", [&] { entries.TableService(QStringLiteral("Analyze"), db); }},
        {"report designer", [&] { entries.ShowReportDesigner(); }},
        {"save settings", [&] { entries.SaveSettingsWizard(); }},
    };
    walker.Walk(main, QStringLiteral("TfmMain"));
    walked << QStringLiteral("TfmMain");
    for (const auto &[kind, open] : openers) {
      SCOPED_TRACE(kind);
      const QList<QWidget *> before = OpenWindows();
      const qsizetype dialogs = walked.size();
      open();
      QList<QWidget *> opened;
      // Some windows come up from the event loop.
      QElapsedTimer settle;
      settle.start();
      while (settle.elapsed() < 300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
      WaitUntil(
          [&] {
            opened.clear();
            for (QWidget *w : OpenWindows())
              if (!before.contains(w) && w != main)
                opened << w;
            return !opened.isEmpty();
          },
          5000);
      // A modal dialog was walked as it ran.
      EXPECT_TRUE(!opened.isEmpty() || walked.size() > dialogs) << "no window opened";
      for (QWidget *w : opened) {
        const QString name = QString::fromLatin1(w->metaObject()->className());
        walked << name;
        walker.Walk(w, name);
      }
      for (QWidget *w : opened)
        if (auto *child = qobject_cast<TfmBaseChild *>(w)) {
          child->SetCloseWithoutQuestions(true);
          child->close();
        } else if (auto *form = qobject_cast<TVantixBaseForm *>(w)) {
          form->Free();
        } else {
          w->close();
        }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QApplication::processEvents();
    }
  });
  EXPECT_EQ(Report(findings).toStdString(), "") << "walked: " << walked.join(", ").toStdString();
}
