// The explorer's "Database Tools" and "Server Tools" sub-menus in the running
// program: the main window's tools they offer, right-clicking a database
// node and a server node, and a tool run from there for that database. And
// the objects Search in Metadata finds, opened in their editors by a double
// click on them.

#include "tests/app/ProgramTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"

#include "explorer/BaseDBExplorerF.h"
#include "foundation/forms/krDialogs.h"
#include "frames/BaseDBDependObjectF.h"
#include "frames/BaseMetaSearchF.h"
#include "frames/FindTextF.h"
#include "objecteditors/FunctionViewF.h"
#include "objecteditors/ProcedureViewF.h"
#include "objecteditors/TableViewF.h"
#include "objecteditors/TriggerF.h"
#include "objecteditors/VViewF.h"
#include "platform/ui/TreeList.h"
#include "reports/BaseHTMLReportWizardF.h"
#include "shell/ActionList.h"
#include "shell/WinManager.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace tessaly::test;

namespace {

class ExplorerTools : public TProgramWithScratchTest {
protected:
  void SetUp() override { SetUpScratch("CREATE TABLE t (id INT PRIMARY KEY)"); }
};

// The entries of a menu as the user reads them, "-" for a separator.
QStringList Entries(const QMenu *menu) {
  QStringList entries;
  for (QAction *a : menu->actions())
    if (a->isSeparator())
      entries << QStringLiteral("-");
    else if (a->isVisible())
      entries << ReadCaption(a);
  return entries;
}

// The point of the node in the tree's viewport, pressed with the right
// button as the right click that opens the popup presses it.
QPoint PressNode(TExplorerTree *tree, TTreeListNode *node) {
  tree->scrollTo(tree->Model()->IndexOf(node));
  QCoreApplication::processEvents();
  const QPoint at = tree->visualRect(tree->Model()->IndexOf(node)).center();
  QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, at);
  QCoreApplication::processEvents();
  return at;
}

} // namespace

// A database node's "Database Tools" and a server node's "Server Tools" hold
// the main window's tools before the MySQL ones; they held only "Copy
// Database" and "Show", and "Show" alone.
TEST_F(ExplorerTools, TheToolsSubMenusOfferTheMainWindowsToolsAndRunThemForTheNode) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    TMyDatabase *first = RegisterConnected(QStringLiteral("first"), Sandbox, *Scratch);
    TMyDatabase *second = RegisterConnected(QStringLiteral("second"), Sandbox, *Scratch);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    explorer->OpenDatabase(first, true);
    explorer->OpenDatabase(second, true);
    QCoreApplication::processEvents();
    TExplorerTree *tree = explorer->MainTree();
    tree->setFocus();
    TTreeListNode *database = tree->FindNodeByText(second->Alias());
    ASSERT_NE(database, nullptr);
    TTreeListNode *server = database->Parent();
    while (server && explorer->GetNodeKind(server) != enkServer)
      server = server->Parent();
    ASSERT_NE(server, nullptr);

    const struct {
      TTreeListNode *Node;
      QString Tools;
      QStringList Entries;
      QStringList MainCommands;
    } cases[] = {
        {database,
         QStringLiteral("Database Tools"),
         {"Show SQL Editor", "Show Query Builder", "Print Metadata", "Extract Database",
          "HTML Report", "Dependency Tree", "Visual Database Designer", "Copy Database", "-",
          "Show"},
         {"aSQLEditor", "aQueryBuilder", "aPrintMetadata", "aExtractMetaData", "aHTMLReport",
          "aDepTree", "aVisualDD", "aTransferDB"}},
        {server,
         QStringLiteral("Server Tools"),
         {"Database Registration Manager", "SQL Script", "User Manager", "Grant Manager", "-",
          "Show"},
         {"aSQLScript", "aUserManager", "aGrantManager"}},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(c.Tools.toStdString());
      const QPoint at = PressNode(tree, c.Node);
      ASSERT_EQ(tree->FocusedNode(), c.Node);
      QMenu *popup = RightClick(tree->viewport(), at);
      ASSERT_NE(popup, nullptr);
      QString why;
      QAction *tools = FollowMenu(popup, {c.Tools}, &why);
      ASSERT_NE(tools, nullptr) << why.toStdString();
      ASSERT_NE(tools->menu(), nullptr);
      EXPECT_EQ(Entries(tools->menu()).join(QStringLiteral(", ")).toStdString(),
                c.Entries.join(QStringLiteral(", ")).toStdString());
      // The entries are the main window's own commands, so a command the
      // main window disables is disabled here too.
      for (const QString &name : c.MainCommands)
        EXPECT_TRUE(tools->menu()->actions().contains(main->alMain()->ActionByName(name)))
            << name.toStdString();
      tools->menu()->popup(popup->mapToGlobal(popup->actionGeometry(tools).topRight()));
      QCoreApplication::processEvents();
      Shoot(tools->menu(), QStringLiteral("explorer-") + c.Tools.toLower().replace(' ', '-'));
      ClosePopups();
    }

    // HTML Report from the second database's node opens the wizard for it,
    // though the first was chosen before.
    PressNode(tree, tree->FindNodeByText(first->Alias()));
    QString why;
    ASSERT_TRUE(RunPopupCommand(tree->viewport(), PressNode(tree, database),
                                {QStringLiteral("Database Tools"), QStringLiteral("HTML Report")},
                                &why))
        << why.toStdString();
    QCoreApplication::processEvents();
    const QList<TfmBaseHTMLReportWizard *> wizards = ShownWindows<TfmBaseHTMLReportWizard>();
    ASSERT_EQ(wizards.size(), 1);
    EXPECT_EQ(wizards[0]->ManagerDatabase(), second);
    for (TfmBaseHTMLReportWizard *w : wizards)
      w->Free();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  });
}

namespace {

class MetaSearchOpening : public TProgramWithScratchTest {
protected:
  // A trigger named as a table and a function named as a procedure: a name
  // alone does not tell which of the two was found.
  void SetUp() override {
    SetUpScratch("CREATE TABLE t (id INT); "
                 "CREATE TABLE audit (n INT COMMENT 'needle'); "
                 "CREATE TRIGGER audit BEFORE INSERT ON t FOR EACH ROW SET @needle = NEW.id; "
                 "CREATE PROCEDURE twin() SELECT 'needle'; "
                 "CREATE FUNCTION twin() RETURNS INT RETURN LENGTH('needle'); "
                 "CREATE VIEW vw AS SELECT 'needle' AS x");
  }
};

} // namespace

// Tools > Search in Metadata for a word; a double click on each object found
// (or on one of its matching lines) opens that object's editor: the trigger
// listed as "audit on t" opened nothing, and the function twin opened the
// procedure of that name.
TEST_F(MetaSearchOpening, ADoubleClickOnAFoundObjectOpensThatObjectsEditor) {
  StartProgram([&](TfmMain *main) {
    main->resize(1280, 1024);
    main->show();
    QCoreApplication::processEvents();
    TMyDatabase *db = RegisterConnected(QStringLiteral("needles"), Sandbox, *Scratch);
    ASSERT_NE(db, nullptr);
    main->TimerTimer();
    TfmBaseDBExplorer *explorer = DBExplorer();
    ASSERT_NE(explorer, nullptr);
    ASSERT_TRUE(explorer->OpenDatabase(db, true));
    QCoreApplication::processEvents();
    // The search dialog asks what to look for.
    SetDialogRunHook([db](QDialog *dialog) {
      QTimer::singleShot(0, dialog, [dialog, db] {
        if (auto *find = qobject_cast<TfmFindText *>(dialog)) {
          find->SetDatabase(db);
          find->cbFind()->setEditText(QStringLiteral("needle"));
          find->buNext()->click();
        }
        if (dialog->isVisible())
          dialog->reject();
      });
    });
    main->UpdateActions();
    QAction *action = main->alMain()->ActionByName(QStringLiteral("aFindMetadata"));
    ASSERT_TRUE(action && action->isEnabled());
    action->trigger();
    QCoreApplication::processEvents();
    SetDialogRunHook(nullptr);
    const QList<TfmBaseMetaSearch *> searches = ShownWindows<TfmBaseMetaSearch>();
    ASSERT_EQ(searches.size(), 1);
    TfmBaseMetaSearch *search = searches[0];
    ASSERT_TRUE(WaitUntil([search] { return search->ThreadTerminated(); }));
    TTreeList *results = search->tlResults();

    const struct {
      const char *Kind;
      const char *Object;
      bool OnMatchLine;
      const QMetaObject *Editor;
      const char *Title;
    } cases[] = {
        {"Tables", "audit", false, &TfmTableView::staticMetaObject, "[audit]"},
        {"Triggers", "audit on t", false, &TfmTriggerView::staticMetaObject, "audit"},
        {"Triggers", "audit on t", true, &TfmTriggerView::staticMetaObject, "audit"},
        {"Procedures", "twin", false, &TfmProcedureView::staticMetaObject, "[twin]"},
        {"Functions", "twin", false, &TfmFunctionView::staticMetaObject, "[twin]"},
        {"Views", "vw", true, &TfmViewView::staticMetaObject, "[vw]"},
    };
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.Kind) + " " + c.Object + (c.OnMatchLine ? " (a line)" : ""));
      for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
        if (w != search && w->metaObject()->inherits(&TfmBaseDBDependObject::staticMetaObject)) {
          w->SetCloseWithoutQuestions(true);
          w->close();
        }
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
      ShowInFront(search);
      TTreeListNode *kind = nullptr;
      for (int i = 0; i < results->Items(0)->Count() && !kind; ++i)
        if (results->Items(0)->Items(i)->Text() == QLatin1String(c.Kind))
          kind = results->Items(0)->Items(i);
      ASSERT_NE(kind, nullptr);
      TTreeListNode *node = nullptr;
      for (int i = 0; i < kind->Count() && !node; ++i)
        if (kind->Items(i)->Text() == QLatin1String(c.Object))
          node = kind->Items(i);
      ASSERT_NE(node, nullptr);
      kind->SetExpanded(true);
      if (c.OnMatchLine) {
        search->ShowResult(node);
        ASSERT_GT(node->Count(), 0);
        node->SetExpanded(true);
        node = node->Items(0);
      }
      QCoreApplication::processEvents();
      const QModelIndex index = results->Model()->IndexOf(node);
      results->scrollTo(index);
      results->SetFocusedNode(node);
      QTest::mouseDClick(results->viewport(), Qt::LeftButton, {},
                         results->visualRect(index).center());
      QCoreApplication::processEvents();
      QStringList opened;
      TfmBaseChild *editor = nullptr;
      for (TfmBaseChild *w : ShownWindows<TfmBaseChild>())
        if (w != search && w->metaObject()->inherits(&TfmBaseDBDependObject::staticMetaObject)) {
          opened << QLatin1String(w->metaObject()->className()) + QLatin1Char(' ') +
                        w->windowTitle();
          if (w->metaObject()->inherits(c.Editor))
            editor = w;
        }
      EXPECT_EQ(opened.size(), 1) << opened.join(QStringLiteral("; ")).toStdString();
      EXPECT_TRUE(editor && editor->windowTitle().contains(QLatin1String(c.Title)))
          << opened.join(QStringLiteral("; ")).toStdString();
    }
  });
}
