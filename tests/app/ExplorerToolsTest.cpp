// The explorer's "Database Tools" and "Server Tools" sub-menus in the running
// program: the main window's tools they offer, right-clicking a database
// node and a server node, and a tool run from there for that database.

#include "tests/app/ProgramTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WindowShots.h"

#include "explorer/BaseDBExplorerF.h"
#include "platform/ui/TreeList.h"
#include "reports/BaseHTMLReportWizardF.h"
#include "shell/ActionList.h"

#include <QAction>
#include <QMenu>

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
