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
#include "reports/MyCreateReportF.h"
#include "wizards/import/ImportXLSMapPage.h"
#include "objecteditors/serverobjects/FedServersViewF.h"
#include "objecteditors/serverobjects/TableSpaceViewF.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeList.h"
#include "shell/BaseChildF.h"
#include "shell/VantixBaseF.h"
#include "shell/WizardF.h"
#include "platform/ui/ActionButton.h"
#include "frames/controls/krDualList.h"
#include "shell/MainEntryPoints.h"
#include "shell/ShellHooks.h"
#include "sqlwindows/BaseSQLEditorF.h"
#include "dataview/BaseDataFm.h"
#include "dataview/DataPrnPrvw.h"
#include "editor/SQLUniMemo.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>
#include <QDialog>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QSet>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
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
    {"TfmMySelDBObject", "bbIndices",
     "the dependency tree's object selection lists sub-objects only while the tree shows them"},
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

// What answers a key in the program: an action or a shortcut object, its
// keys, its context and the widgets that context is measured from.
struct TKeyOwner {
  QString Name;
  QList<QKeySequence> Keys;
  Qt::ShortcutContext Context;
  QList<QWidget *> On;
  bool Enabled, Shown;
};

// The widgets an action's key is measured from: those it was added to,
// and for a menu the widgets its menu entry was added to (the menu bar, a
// button), as the key dispatch goes.
void AddKeyWidgets(QAction *action, QList<QWidget *> &on, int depth = 0) {
  if (depth > 8)
    return;
  for (QObject *object : action->associatedObjects())
    if (auto *menu = qobject_cast<QMenu *>(object))
      AddKeyWidgets(menu->menuAction(), on, depth + 1);
    else if (auto *widget = qobject_cast<QWidget *>(object); widget && !on.contains(widget))
      on << widget;
}

QString KeyOwnerName(const QObject *object, const QString &text) {
  const QString name = object->objectName().isEmpty() ? QString(text).remove(QLatin1Char('&'))
                                                      : object->objectName();
  const QObject *parent = object->parent();
  return name + QStringLiteral(" (") +
         QString::fromLatin1(parent ? parent->metaObject()->className() : "no parent") +
         QLatin1Char(')');
}

// Every action and shortcut object of the program that carries a key.
QList<TKeyOwner> KeyOwners() {
  QList<TKeyOwner> owners;
  QSet<QAction *> seen;
  for (QWidget *w : QApplication::allWidgets())
    for (QAction *a : w->actions()) {
      if (seen.contains(a) || a->shortcuts().isEmpty())
        continue;
      seen.insert(a);
      TKeyOwner owner{KeyOwnerName(a, a->text()),
                      a->shortcuts(),
                      a->shortcutContext(),
                      {},
                      a->isEnabled(),
                      a->isVisible()};
      AddKeyWidgets(a, owner.On);
      owners << owner;
    }
  for (QWidget *w : QApplication::topLevelWidgets())
    for (QShortcut *s : w->findChildren<QShortcut *>())
      if (!s->keys().isEmpty())
        if (auto *parent = qobject_cast<QWidget *>(s->parent()))
          owners << TKeyOwner{
              KeyOwnerName(s, QString()), s->keys(), s->context(), {parent}, s->isEnabled(), true};
  return owners;
}

// Whether a key in a context measured from on is live while focus is on
// focus (Qt's rules for the key dispatch).
bool KeyLive(Qt::ShortcutContext context, QWidget *on, QWidget *focus) {
  switch (context) {
  case Qt::ApplicationShortcut:
    return true;
  case Qt::WidgetShortcut:
    return on == focus;
  case Qt::WidgetWithChildrenShortcut: {
    QWidget *w = focus;
    while (w && w != on &&
           (w->windowType() == Qt::Widget || w->windowType() == Qt::Popup ||
            w->windowType() == Qt::SubWindow))
      w = w->parentWidget();
    return w == on;
  }
  case Qt::WindowShortcut: {
    QWidget *sub = on;
    while (sub && sub->windowType() != Qt::SubWindow && !sub->isWindow())
      sub = sub->parentWidget();
    if (sub && sub->windowType() == Qt::SubWindow) {
      for (QWidget *w = focus; w; w = w->parentWidget())
        if (w == sub)
          return true;
      return false;
    }
    return on->window() == focus->window();
  }
  }
  return false;
}

// Two commands with one key, both live at once with focus somewhere in a
// window, leave the key to neither: each such key of the window, with the
// commands that hold it. Focus is tried on every widget of the window that
// takes focus (the window's pages whether shown or not: each can come up);
// the commands are those enabled now (enabledOnly) or those not hidden.
QStringList KeyClashes(QWidget *window, bool enabledOnly) {
  const QList<TKeyOwner> owners = KeyOwners();
  QHash<QString, QList<qsizetype>> byKey;
  for (qsizetype i = 0; i < owners.size(); ++i) {
    const TKeyOwner &o = owners[i];
    if (enabledOnly ? !o.Enabled : !o.Shown)
      continue;
    QSet<QString> keys;
    for (const QKeySequence &k : o.Keys)
      if (!k.isEmpty())
        keys.insert(k.toString(QKeySequence::PortableText));
    for (const QString &k : keys)
      byKey[k] << i;
  }
  QList<QWidget *> focus{window};
  for (QWidget *w : window->findChildren<QWidget *>()) {
    bool inner = false;
    for (QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
      if (qobject_cast<QMdiSubWindow *>(p) || p->isWindow())
        inner = true;
    if (!inner && !w->isWindow() && w->focusPolicy() != Qt::NoFocus && !w->focusProxy())
      focus << w;
  }
  QStringList clashes;
  for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) {
    if (it.value().size() < 2)
      continue;
    for (QWidget *f : focus) {
      QStringList live;
      for (qsizetype i : it.value()) {
        const TKeyOwner &o = owners[i];
        for (QWidget *on : o.On)
          if (KeyLive(o.Context, on, f)) {
            live << o.Name;
            break;
          }
      }
      if (live.size() > 1) {
        live.sort();
        clashes << it.key() + QStringLiteral(": ") + live.join(QStringLiteral(", ")) +
                       QStringLiteral(" (focus on ") +
                       QString::fromLatin1(f->metaObject()->className()) + QLatin1Char(')');
        break;
      }
    }
  }
  return clashes;
}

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
    if (Scratch)
      Target = std::make_unique<ScratchDatabase>(Sandbox);
  }
  // The other end of the wizards that compare or copy: a copy refuses the
  // source itself as its destination.
  std::unique_ptr<ScratchDatabase> Target;

  // Opens each kind of window the program has and hands it to visit once it
  // shows (the main window first); modal dialogs that a command opens are
  // visited once they show and then cancelled. Returns the windows visited.
  QStringList VisitEveryKindOfWindow(const std::function<void(QWidget *, const QString &)> &visit) {
    QStringList walked;
    QSet<QDialog *> modals;
    const auto walk = [&](QDialog *dialog) {
      const QString name = QString::fromLatin1(dialog->metaObject()->className());
      walked << name;
      visit(dialog, name);
      dialog->done(mrCancel);
    };
    const auto take = [&](QDialog *dialog) {
      modals.insert(dialog);
      QObject::connect(dialog, &QObject::destroyed, [&modals, dialog] { modals.remove(dialog); });
    };
    SetDialogRunHook([&](QDialog *dialog) {
      take(dialog);
      QPointer<QDialog> shown(dialog);
      QMetaObject::invokeMethod(
          dialog,
          [&walk, shown] {
            if (shown)
              walk(shown);
          },
          Qt::QueuedConnection);
    });
    // Windows that run modally on their own (the registration wizard).
    QTimer modal;
    QObject::connect(&modal, &QTimer::timeout, [&] {
      auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
      if (dialog && !modals.contains(dialog)) {
        take(dialog);
        walk(dialog);
      }
    });
    modal.start(50);
    StartProgram([&](TfmMain *main) {
      main->show();
      TMyDatabase *db = RegisterConnected(QStringLiteral("guard"), Sandbox, *Scratch);
      ASSERT_NE(db, nullptr);
      ASSERT_NE(Target, nullptr);
      ASSERT_NE(RegisterConnected(QStringLiteral("guard target"), Sandbox, *Target), nullptr);
      auto *host = qobject_cast<TMyHost *>(
          HostList().GetByName(db->Host(), db->Port(), MainRepository()->Databases(), dbctDirect));
      ASSERT_NE(host, nullptr);
      TMainEntryPoints &entries = MainEntryPoints();
      // Each opener shows one kind of window.
      const std::pair<const char *, std::function<void()>> openers[] = {
          {"table editor",
           [&] {
             if (auto *w =
                     qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db))) {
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
          {"restore database", [&] { entries.RestoreDatabaseDump(db); }},
          {"register database",
           [&] { DBExplorer()->Action(QStringLiteral("aRegisterDB"))->trigger(); }},
          {"create report", [&] { CreateMyReport(db, false); }},
          {"table service", [&] { entries.TableService(QStringLiteral("Analyze"), db); }},
          {"report designer", [&] { entries.ShowReportDesigner(); }},
          {"save settings", [&] { entries.SaveSettingsWizard(); }},
      };
      visit(main, QStringLiteral("TfmMain"));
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
              return !opened.isEmpty() || walked.size() > dialogs;
            },
            5000);
        // A modal dialog was walked as it ran.
        EXPECT_TRUE(!opened.isEmpty() || walked.size() > dialogs) << "no window opened";
        for (QWidget *w : opened) {
          const QString name = QString::fromLatin1(w->metaObject()->className());
          walked << name;
          visit(w, name);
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
    SetDialogRunHook(nullptr);
    return walked;
  }
};

} // namespace

TEST_F(CommandGuard, EveryCommandAWindowOffersIsShownHandledAndHintedWhenDisabled) {
  QList<TFinding> findings;
  TCommandWalker walker(findings);
  const QStringList walked =
      VisitEveryKindOfWindow([&](QWidget *w, const QString &name) { walker.Walk(w, name); });
  EXPECT_EQ(Report(findings).toStdString(), "") << "walked: " << walked.join(", ").toStdString();
}

// In no window does one key belong to two commands that can be live at the
// same time (the key would run neither).
TEST_F(CommandGuard, NoKeyIsHeldByTwoCommandsLiveInTheSameWindow) {
  QStringList clashes;
  const QStringList walked = VisitEveryKindOfWindow([&](QWidget *w, const QString &name) {
    for (const QString &clash : KeyClashes(w, false))
      clashes << name + QStringLiteral(": ") + clash;
  });
  clashes.removeDuplicates();
  EXPECT_EQ(clashes.join(QLatin1Char('\n')).toStdString(), "")
      << "walked: " << walked.join(", ").toStdString();
}

namespace {

// The name a screen reader reads for an input control: its own accessible
// name, else the label that stands for it (a label whose buddy it is, or the
// box it alone sits in), else for a check box or radio button its caption.
// A combo box's value is not its name, though on this platform Qt reads it
// as one.
QString InputName(QWidget *control) {
  if (!control->accessibleName().trimmed().isEmpty())
    return control->accessibleName();
  QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
  if (!accessible)
    return QString();
  for (const auto &[label, relation] : accessible->relations(QAccessible::Label))
    if (label && !label->text(QAccessible::Name).trimmed().isEmpty())
      return label->text(QAccessible::Name);
  if (qobject_cast<QComboBox *>(control))
    return QString();
  return accessible->text(QAccessible::Name).trimmed();
}

// Where a control stands, as the findings name it: the name of its window,
// its class, its name and text, and its parent.
QString WhereIs(const QString &window, const QWidget *control, const QString &text = QString()) {
  const QWidget *owner = control->parentWidget();
  return window + QStringLiteral(": ") + QString::fromLatin1(control->metaObject()->className()) +
         QStringLiteral(" ") + (text.isEmpty() ? QString() : text + QStringLiteral(" ")) +
         control->objectName() + QStringLiteral(" in ") +
         (owner ? owner->objectName() + QStringLiteral("/") +
                      QString::fromLatin1(owner->metaObject()->className())
                : QString());
}

// Calls visit for the window as it shows, then again for each other page of
// its tabbed panes that a user reaches by a tab; each pane goes back to the
// page it showed.
void VisitEveryTab(QWidget *window, const std::function<void()> &visit) {
  visit();
  // A page may build or drop panes of its own as it shows.
  QList<QPointer<TPageControl>> pageControls;
  for (TPageControl *pages : window->findChildren<TPageControl *>())
    pageControls << pages;
  for (const QPointer<TPageControl> &pages : pageControls) {
    if (!pages || !pages->isVisible() || !pages->ShowTabs())
      continue;
    QPointer<TTabSheet> was = pages->ActivePage();
    for (int i = 0; pages && i < pages->PageCount(); ++i) {
      TTabSheet *page = pages->Pages(i);
      if (page == was || !page->TabVisible() || !page->isEnabled() || !pages->SetActivePage(page))
        continue;
      QApplication::processEvents();
      visit();
    }
    if (pages && was)
      pages->SetActivePage(was);
  }
  QList<QPointer<QTabWidget>> tabWidgets;
  for (QTabWidget *tabs : window->findChildren<QTabWidget *>())
    tabWidgets << tabs;
  for (const QPointer<QTabWidget> &tabs : tabWidgets) {
    if (!tabs || !tabs->isVisible() || !tabs->tabBar()->isVisible())
      continue;
    const int was = tabs->currentIndex();
    for (int i = 0; tabs && i < tabs->count(); ++i) {
      if (i == was || !tabs->isTabVisible(i) || !tabs->isTabEnabled(i))
        continue;
      tabs->setCurrentIndex(i);
      QApplication::processEvents();
      visit();
    }
    if (tabs)
      tabs->setCurrentIndex(was);
  }
}

// The least a user gives on a wizard's page before Next goes on: by wizard
// and page, the control and what goes in it (a text typed into a box, "check"
// for a check box or radio button, "add all" for a two-list chooser, an item
// chosen in a list box).
struct TWizardInput {
  const char *Wizard;
  const char *Page;
  const char *Control;
  const char *Value;
};
const TWizardInput WizardInputs[] = {
    {"TfmMyDataImport", "tsBegin", "rgImportType_6", "check"},
    {"TfmMyDataImport", "tsBegin", "edSourceFileName", "@csv"},
    {"TfmLoadData", "tsBegin", "edFileName", "@csv"},
    {"TfmLoadData", "tsFields", "dlFieldsList", "add all"},
    {"TfmExtractMetadata", "tsServerObjects", "cbExtractAllServerObjects", "check"},
    {"TfmExtractMetadata", "tsDataObjects", "rbAllData", "check"},
    {"TfmMyDataImport", "tsCSVOptions", "btnAutoFill", "click"},
    {"TfmDBComparer", "tsTargetDatabase", "cbTargetDatabase", "guard target"},
    {"TfmCopyDB", "tsDatabases", "cbRegDBs", "guard target"},
    {"TfmCopyDB", "tsStructureObjects", "chCopyAll", "check"},
    {"TfmCopyDB", "tsServerObjects", "cbCopyAllServer", "check"},
    {"TfmCopyDB", "tsDataObjects", "rbAllData", "check"},
    {"TfmSaveDataWizard", "tsBegin", "cbFileName", "@out"},
    {"TfmExtractMetadata", "tsMetaObjects", "cbExtractAllMetaobjects", "check"},
    {"TfmDumpDatabaseWizard", "tsDatabases", "cbSelectAllDatabases", "check"},
    {"TfmDumpDatabaseWizard", "tsTables", "cbSelectAllTablesViews", "check"},
    {"TfmDumpDatabaseWizard", "tsFile", "feFilePath", "@out"},
    {"TfmRestoreDatabaseDumpWizard", "tsFile", "feFilePath", "@sql"},
    {"TfmRestoreDatabaseDumpWizard", "tsTables", "cbSelectAllTables", "check"},
    {"TfmTableWizard", "tsTables", "dlObjects", "add all"},
    {"TfmOptionsExport", "tsDatabases", "dlDatabases", "add all"},
    {"TfmMyCreateReport", "tsBands", "bSelectAll", "click"},
};

// What an input's value stands for: "@csv" a small text file of the
// scratch table's columns, "@sql" a script of one statement, "@out" a file
// the wizard may write; any other value as it stands.
QString WizardInputValue(const QString &value) {
  static QTemporaryDir dir;
  static const bool written = [] {
    QFile csv(dir.filePath(QStringLiteral("t.csv")));
    QFile sql(dir.filePath(QStringLiteral("t.sql")));
    return csv.open(QIODevice::WriteOnly) && csv.write("id,name\n3,cow\n") > 0 &&
           sql.open(QIODevice::WriteOnly) && sql.write("INSERT INTO t VALUES (3, 'cow');\n") > 0;
  }();
  EXPECT_TRUE(written) << dir.path().toStdString();
  if (value == QLatin1String("@csv"))
    return dir.filePath(QStringLiteral("t.csv"));
  if (value == QLatin1String("@sql"))
    return dir.filePath(QStringLiteral("t.sql"));
  if (value == QLatin1String("@out"))
    return dir.filePath(QStringLiteral("out.sql"));
  return value;
}

void GiveWizardInput(TfmWizard *wizard) {
  const QString kind = QString::fromLatin1(wizard->metaObject()->className());
  const QString page = wizard->pcWizard()->ActivePage()->objectName();
  for (const TWizardInput &in : WizardInputs) {
    if (kind != QLatin1String(in.Wizard) || page != QLatin1String(in.Page))
      continue;
    QWidget *control = nullptr;
    for (QWidget *w : wizard->findChildren<QWidget *>(QLatin1String(in.Control)))
      if (w->isVisible())
        control = w;
    if (!control) {
      ADD_FAILURE() << kind.toStdString() << ": no " << in.Control << " on " << in.Page;
      continue;
    }
    const QString value = WizardInputValue(QLatin1String(in.Value));
    if (auto *list = qobject_cast<TExtraDualList *>(control)) {
      list->Buttons(0)->click();
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
      if (value == QLatin1String("click") || !button->isChecked())
        button->click();
    } else if (auto *combo = qobject_cast<QComboBox *>(control); combo && !combo->isEditable()) {
      const int at = combo->findText(value, Qt::MatchStartsWith);
      if (at < 0) {
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
          items << combo->itemText(i);
        ADD_FAILURE() << kind.toStdString() << ": no " << value.toStdString() << " in "
                      << in.Control << " (" << items.join(QStringLiteral(", ")).toStdString()
                      << ")";
      }
      combo->setCurrentIndex(at);
    } else {
      QWidget *edit = control;
      if (auto *combo = qobject_cast<QComboBox *>(control))
        edit = combo->lineEdit();
      if (auto *line = qobject_cast<QLineEdit *>(edit))
        line->clear();
      QTest::keyClicks(edit, value);
    }
    QApplication::processEvents();
  }
}

// Calls visit for every tab of every page of a wizard a user steps through
// with Next, giving each page the least input it asks for, up to the finish
// page; answers the pages it could not leave ("" when it reached the end).
QString VisitEveryWizardPage(TfmWizard *wizard, const std::function<void()> &visit) {
  TPageControl *pages = wizard->pcWizard();
  while (pages->ActivePage() != wizard->tsFinish()) {
    GiveWizardInput(wizard);
    TTabSheet *was = pages->ActivePage();
    if (!wizard->buNext()->isVisible() || !wizard->buNext()->isEnabled())
      return was->objectName() + QStringLiteral(" (Next disabled)");
    wizard->buNext()->click();
    QApplication::processEvents();
    if (pages->ActivePage() == was)
      return was->objectName() + QStringLiteral(" (Next stayed)");
    VisitEveryTab(wizard, visit);
  }
  return QString();
}

// Every tab of the window's pages, and of a wizard every page.
void VisitEveryPage(QWidget *window, const std::function<void()> &visit) {
  VisitEveryTab(window, visit);
  if (auto *wizard = qobject_cast<TfmWizard *>(window)) {
    const QString stuck = VisitEveryWizardPage(wizard, visit);
    EXPECT_EQ(stuck.toStdString(), "") << window->metaObject()->className() << " stopped at";
  }
}

} // namespace

// Every button a window shows has a name a screen reader can read: a button
// that shows a picture only carries its text as its accessible name.
TEST_F(CommandGuard, NoButtonAWindowShowsIsNameless) {
  QStringList nameless;
  const QStringList walked = VisitEveryKindOfWindow([&](QWidget *w, const QString &name) {
    VisitEveryPage(w, [&] {
      for (QAbstractButton *button : w->findChildren<QAbstractButton *>()) {
        // Qt's own parts: the toolbar's overflow arrow, a line edit's clear
        // button and a table's corner.
        if (!button->isVisible() || button->inherits("QToolBarExtension") ||
            button->inherits("QLineEditIconButton") || button->inherits("QTableCornerButton"))
          continue;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        if (accessible && accessible->text(QAccessible::Name).trimmed().isEmpty())
          nameless << WhereIs(name, button,
                              QStringLiteral("(tip: ") + button->toolTip() + QStringLiteral(")"));
      }
    });
  });
  nameless.removeDuplicates();
  EXPECT_EQ(nameless.join(QLatin1Char('\n')).toStdString(), "")
      << "walked: " << walked.join(", ").toStdString();
}

// Every control a window shows for typing or choosing has a name a screen
// reader reads.
TEST_F(CommandGuard, NoInputAWindowShowsIsNameless) {
  QStringList nameless;
  const QStringList walked = VisitEveryKindOfWindow([&](QWidget *w, const QString &name) {
    VisitEveryPage(w, [&] {
      for (QWidget *control : w->findChildren<QWidget *>()) {
        if (!control->isVisible())
          continue;
        const bool input =
            qobject_cast<QLineEdit *>(control) || qobject_cast<QComboBox *>(control) ||
            qobject_cast<QAbstractSpinBox *>(control) || qobject_cast<QPlainTextEdit *>(control) ||
            qobject_cast<QTextEdit *>(control) || qobject_cast<QCheckBox *>(control) ||
            qobject_cast<QRadioButton *>(control) || qobject_cast<QAbstractItemView *>(control);
        if (!input)
          continue;
        // Qt's own parts: the line edit of an editable combo box or of a spin
        // box, a view's header, and the editor a view opens in a cell, are
        // read with their owner.
        QWidget *owner = control->parentWidget();
        if (qobject_cast<QComboBox *>(owner) || qobject_cast<QAbstractSpinBox *>(owner) ||
            qobject_cast<QHeaderView *>(control))
          continue;
        if (owner && qobject_cast<QAbstractItemView *>(owner->parentWidget()))
          continue;
        if (!InputName(control).isEmpty())
          continue;
        nameless << WhereIs(name, control);
      }
    });
  });
  nameless.removeDuplicates();
  EXPECT_EQ(nameless.join(QLatin1Char('\n')).toStdString(), "")
      << "walked: " << walked.join(", ").toStdString();
}

// Every label with an access key (an underlined letter) leads to its
// control: Alt and the letter focus the label's buddy, and without one the
// key does nothing.
TEST_F(CommandGuard, NoLabelWithAnAccessKeyLeadsNowhere) {
  QStringList astray;
  const QStringList walked = VisitEveryKindOfWindow([&](QWidget *w, const QString &name) {
    VisitEveryPage(w, [&] {
      for (QLabel *label : w->findChildren<QLabel *>()) {
        const bool rich =
            label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!label->isVisible() || label->buddy() || rich ||
            QKeySequence::mnemonic(label->text()).isEmpty())
          continue;
        astray << WhereIs(name, label, QLatin1Char('"') + label->text() + QLatin1Char('"'));
      }
    });
  });
  astray.removeDuplicates();
  EXPECT_EQ(astray.join(QLatin1Char('\n')).toStdString(), "")
      << "walked: " << walked.join(", ").toStdString();
}

namespace {

// The action's name and the window it belongs to, as a user would say it.
QString Who(const QAction *action) {
  QObject *owner = action->parent();
  while (owner && !qobject_cast<TVantixBaseForm *>(owner))
    owner = owner->parent();
  return action->objectName() + QStringLiteral(" of ") +
         QString::fromLatin1(owner ? owner->metaObject()->className() : "no window");
}

// Presses the key on the widget with the focus in it and answers which of
// the program's actions holding the key ran ("" for none).
QString Press(QWidget *main, QWidget *focus, QKeyCombination key) {
  if (!FocusIn(main, focus))
    return QStringLiteral("no focus");
  const QKeySequence sequence(key);
  QSet<QAction *> holders;
  for (QWidget *w : QApplication::topLevelWidgets())
    for (QAction *a : w->findChildren<QAction *>())
      if (a->shortcuts().contains(sequence))
        holders.insert(a);
  QStringList ran;
  QList<QMetaObject::Connection> watches;
  for (QAction *a : std::as_const(holders))
    watches << QObject::connect(a, &QAction::triggered, a, [&ran, a] { ran << Who(a); });
  QTest::keyClick(focus, key.key(), key.keyboardModifiers());
  QApplication::processEvents();
  for (const QMetaObject::Connection &c : watches)
    QObject::disconnect(c);
  ran.sort();
  return ran.join(QStringLiteral(", "));
}

} // namespace

// A key that a window and a window or frame inside it both hold runs the
// command of the innermost one around the focus, the outer one elsewhere,
// and one command that two items show runs once.
TEST_F(CommandGuard, AKeyOfTwoCommandsRunsTheOneWhereTheFocusIs) {
  QStringList dialogs;
  SetDialogRunHook([&](QDialog *dialog) {
    dialogs << QString::fromLatin1(dialog->metaObject()->className());
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrCancel); }, Qt::QueuedConnection);
  });
  // Windows that run modally on their own (the localization editor, the
  // registration wizard) are closed as they show.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&dialogs] {
    if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
      dialogs << QString::fromLatin1(d->metaObject()->className());
      d->reject();
    }
  });
  closer.start(50);
  StartProgram([&](TfmMain *main) {
    main->resize(1200, 800);
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    TMyDatabase *db = RegisterConnected(QStringLiteral("keys"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    QWidget *tree = explorer->MainTree();

    MainEntryPoints().OpenToolWindow(3, db, true);
    QList<TfmBaseSQLEditor *> editors = ShownWindows<TfmBaseSQLEditor>();
    ASSERT_EQ(editors.size(), 1);
    TfmBaseSQLEditor *editor = editors[0];
    QWidget *memo = editor->smmEdit();
    // Localize is there while an interface language is chosen.
    ShellSettings()->SetActiveLanguage(0);
    // Unregister Database is there with a database chosen in the explorer.
    main->TimerTimer();
    explorer->OpenDatabase(db, true);
    TTreeListNode *node = explorer->MainTree()->FindNodeByText(db->Alias());
    ASSERT_NE(node, nullptr);
    explorer->MainTree()->SetFocusedNode(node);
    for (TVantixBaseForm *form :
         {static_cast<TVantixBaseForm *>(editor), static_cast<TVantixBaseForm *>(explorer),
          static_cast<TVantixBaseForm *>(main)})
      form->UpdateActions();
    const QKeyCombination ctrlShift(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_unknown);
    const auto with = [](QKeyCombination mods, Qt::Key key) {
      return QKeyCombination(mods.keyboardModifiers(), key);
    };
    const struct {
      const char *Where;
      QWidget *Focus;
      QKeyCombination Key;
      const char *Runs;
    } cases[] = {
        {"SQL editor", memo, with(ctrlShift, Qt::Key_L), "aLocalize of TfmMySQLEditor"},
        {"explorer", tree, with(ctrlShift, Qt::Key_L), "aLocalize of TfmDBExplorer"},
        {"SQL editor", memo, with(ctrlShift, Qt::Key_F12), "aReloadLocalization of TfmMySQLEditor"},
        {"explorer", tree, with(ctrlShift, Qt::Key_F12), "aReloadLocalization of TfmDBExplorer"},
        {"SQL editor", memo, QKeyCombination(Qt::ControlModifier, Qt::Key_I),
         "sqlIncrementalSearch of TfmMySQLEditor"},
        {"SQL editor", memo, QKeyCombination(Qt::ControlModifier, Qt::Key_D),
         "bbResultsOnSameTab of TfmMySQLEditor"},
        {"SQL editor", memo, QKeyCombination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_R),
         "aRegisterDB of TfmDBExplorer"},
        {"explorer", tree, QKeyCombination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_R),
         "aRegisterDB of TfmDBExplorer"},
        {"SQL editor", memo, QKeyCombination(Qt::AltModifier | Qt::ShiftModifier, Qt::Key_U),
         "aUnregisterDB of TfmDBExplorer"},
        {"SQL editor", memo, with(ctrlShift, Qt::Key_S), "aSQLScript of TfmMain"},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.Where) + " " +
                   QKeySequence(c.Key).toString(QKeySequence::PortableText).toStdString());
      EXPECT_EQ(Press(main, c.Focus, c.Key).toStdString(), c.Runs);
      // What the command opened goes again (a dialog was cancelled).
      for (TfmBaseChild *child : ShownWindows<TfmBaseChild>())
        if (child != editor) {
          child->SetCloseWithoutQuestions(true);
          child->close();
        }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ShellSettings()->SetActiveLanguage(-1);
    EXPECT_TRUE(dialogs.contains(QStringLiteral("TfmFormLocalize")))
        << dialogs.join(", ").toStdString();

    // Ctrl+F4 closes the window by its own Close, once.
    QPointer<TfmBaseSQLEditor> closing(editor);
    EXPECT_EQ(Press(main, memo, QKeyCombination(Qt::ControlModifier, Qt::Key_F4)).toStdString(),
              "aClose1 of TfmMySQLEditor");
    EXPECT_TRUE(WaitUntil([&] { return closing.isNull(); }, 5000));

    // In a routine's editor F5 toggles a breakpoint.
    TfmProcedureView *procedure = ShowProcedureEditor(QStringLiteral("p"), db);
    ASSERT_NE(procedure, nullptr);
    TSQLUniMemo *body = nullptr;
    for (TSQLUniMemo *m : procedure->findChildren<TSQLUniMemo *>())
      if (!body && m->isVisible())
        body = m;
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(Press(main, body, QKeyCombination(Qt::NoModifier, Qt::Key_F5)).toStdString(),
              "sqlBreakpointToggle of TfmProcedureView");
    procedure->SetCloseWithoutQuestions(true);
    procedure->close();

    // In a table's data, Ctrl+I imports and Ctrl+W closes the window; in its
    // print preview Ctrl+W widens the page.
    auto *table = qobject_cast<TfmDBDependObj *>(OpenTableEditor(QStringLiteral("t"), db));
    ASSERT_NE(table, nullptr);
    table->cxPages()->SetActivePage(table->tsData());
    ASSERT_TRUE(WaitUntil(
        [table] { return table->DataFm() && table->DataFm()->Active() && !table->IsDataBusy(); }));
    TBaseDataFrame *data = table->DataFm();
    const QString import =
        Press(main, data->FocusedView(), QKeyCombination(Qt::ControlModifier, Qt::Key_I));
    EXPECT_TRUE(import.startsWith(QStringLiteral("aImportData of TfmTableView")))
        << import.toStdString();
    for (TVantixBaseForm *w : ShownWindows<TVantixBaseForm>())
      if (w->isWindow() && w != main)
        w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(ShowPrintDataTab(data));
    QWidget *page = nullptr;
    for (QWidget *w : data->PrnPreview()->findChildren<QWidget *>())
      if (!page && w->isVisible() && w->focusPolicy() != Qt::NoFocus)
        page = w;
    ASSERT_NE(page, nullptr);
    QPointer<TfmDBDependObj> open(table);
    EXPECT_EQ(Press(main, page, QKeyCombination(Qt::ControlModifier, Qt::Key_W)).toStdString(),
              "aWidenToSourceWidth of TfmTableView");
    QApplication::processEvents();
    EXPECT_FALSE(open.isNull());
    QTabBar *tabs = data->Pages()->TabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    ASSERT_TRUE(WaitUntil([data] { return data->FocusedView()->isVisible(); }));
    EXPECT_EQ(Press(main, data->FocusedView(), QKeyCombination(Qt::ControlModifier, Qt::Key_W))
                  .toStdString(),
              "");
    EXPECT_TRUE(WaitUntil([&] { return open.isNull(); }, 5000));
  });
}
