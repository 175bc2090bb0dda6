// The SQL assistant panel under the explorer's tree: what it shows per node
// kind, objects that went behind the explorer's back, the list's actions and
// locating a table, against the sandbox.

#include "frames/DDLFrame.h"
#include "foundation/forms/krDialogs.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/FavoriteEditorF.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/SkinController.h"
#include "platform/ui/Splitter.h"
#include "tests/explorer/ExplorerTestSupport.h"
#include "tests/support/MenuPath.h"
#include "tests/support/WaitUntil.h"
#include "tests/support/WindowShots.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

using namespace tessaly::test;

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

class ExplorerAssistantTest : public ExplorerSandboxTest {
protected:
  // Statements the explorer's session sent (the count's own read is one).
  qlonglong Questions() {
    const auto rows = Shop()->ReadRows("SHOW SESSION STATUS LIKE 'Questions'").Rows;
    return rows.isEmpty() ? -1 : rows.first().value(1).toLongLong();
  }
  void OpenPanel() {
    if (!Explorer()->spBottom()->IsOpened())
      Explorer()->aToggleSQLAExecute();
    ASSERT_TRUE(Explorer()->spBottom()->IsOpened());
  }
  void Focus(TTreeListNode *node) {
    ASSERT_NE(node, nullptr);
    node->TreeList()->SetFocusedNode(node);
    Explorer()->ShowFocusedNodeDetails();
  }
  QStringList Rows() { return Texts(Explorer()->tlAssistant()); }
  // The panel's popup as a right click opens it: on the list while it shows,
  // else on the caption line above it.
  QMenu *PanelPopup() {
    TTreeList *list = Explorer()->tlAssistant();
    if (list->isVisible())
      return RightClick(list->viewport(), QPoint(10, 5));
    QLabel *caption = Explorer()->paObjects();
    return RightClick(caption, caption->rect().center());
  }
  // The panel after its deferred refresh has come.
  void Settle() {
    ASSERT_TRUE(
        tessaly::test::WaitUntil([&] { return !Explorer()->ChangeTimer()->isActive(); }, 5000));
    Process();
  }
  TTreeListNode *Table(const QString &name) { return Object(Shop(), 1, name); }
};

TEST_F(ExplorerAssistantTest, ACollapsedPanelAsksNothingAndShowsTheNodeWhenOpened) {
  ShowAndConnect(Shop());
  if (Explorer()->spBottom()->IsOpened())
    Explorer()->aToggleSQLAExecute();
  const qlonglong before = Questions();
  for (const char *name : {"orders", "customers", "orders"})
    Focus(Table(name));
  Focus(Folder(Shop(), 1));
  EXPECT_EQ(Questions() - before, 1);
  EXPECT_TRUE(Rows().isEmpty());

  Focus(Table("orders"));
  Explorer()->aToggleSQLAExecute();
  EXPECT_EQ(S(Explorer()->paObjects()->text()),
            S(" shop\\" + Folder(Shop(), 1)->Text() + "\\orders"));
  EXPECT_EQ(Rows(), (QStringList{"id", "customer_id", "product_id", "qty"}));

  TTreeListColumn *first = Explorer()->tlAssistant()->Columns(0);
  const QString caption = first->Caption();
  EXPECT_FALSE(caption.isEmpty());
  Focus(Table("customers"));
  EXPECT_EQ(Explorer()->tlAssistant()->Columns(0), first);
  EXPECT_EQ(S(first->Caption()), S(caption));
  EXPECT_EQ(Rows(), (QStringList{"id", "name", "city"}));
  Shoot(Explorer(), "explorer-assistant");

  // A folder lists its objects under the kind's name; the database its folders.
  Focus(Folder(Shop(), 1));
  EXPECT_TRUE(Rows().contains("orders"));
  EXPECT_EQ(S(Explorer()->tlAssistant()->Columns(0)->Caption()),
            S(ServerKind().GetObjectNames(Folder(Shop(), 1)->ImageIndex())));
  Focus(DatabaseNode(Shop()));
  EXPECT_EQ(Rows(), Texts(Tree(), DatabaseNode(Shop())));
}

TEST_F(ExplorerAssistantTest, AFieldListFitsItsNames) {
  const QString name = "a_column_name_far_wider_than_its_header";
  ASSERT_TRUE(
      ClientQuery(Server, "CREATE TABLE wide (" + name + " INT)", Schema->Main.Name()).isEmpty());
  ShowAndConnect(Shop());
  OpenPanel();
  Focus(Table("wide"));
  Process();
  EXPECT_EQ(Rows(), QStringList{name});
  TTreeList *details = Explorer()->tlAssistant();
  // It was as wide as its header ("Field"): only the icons showed.
  EXPECT_GE(details->Columns(0)->Width(), details->fontMetrics().horizontalAdvance(name));
}

// The panel keeps a table's list of fields while a field's node is focused:
// a field renamed there with F2 takes its new name in the list at once.
TEST_F(ExplorerAssistantTest, AFieldRenamedInTheTreeTakesItsNewNameInThePanel) {
  Options()->SetShowTableSubobjs(true);
  ShowAndConnect(Shop());
  OpenPanel();
  QString newName;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog))
      qobject_cast<QLineEdit *>(input->Edit())->setText(newName);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  struct TCase {
    bool FromFolder; // the list came from the Fields folder, else from the table
    const char *From;
    const char *To;
  };
  const TCase cases[] = {{false, "qty", "amount"}, {true, "amount", "a`mount ü"}};
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.To);
    TTreeListNode *orders = Table("orders");
    ASSERT_NE(orders, nullptr);
    orders->SetExpanded(true);
    Process();
    TTreeListNode *fields = Child(orders, "Fields");
    ASSERT_NE(fields, nullptr);
    fields->SetExpanded(true);
    Process();
    QApplication::setActiveWindow(Explorer());
    Tree()->setFocus();
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(c.FromFolder ? fields : orders);
    const QStringList before{"id", "customer_id", "product_id", QString::fromUtf8(c.From)};
    const QString path =
        c.FromFolder ? QStringLiteral("\\orders\\Fields") : QStringLiteral("\\orders");
    ASSERT_TRUE(tessaly::test::WaitUntil(
        [&] { return Explorer()->paObjects()->text().endsWith(path) && Rows() == before; }, 10000))
        << S(Explorer()->paObjects()->text()) << S(Rows().join(','));
    Tree()->SetFocusedNode(Child(fields, QString::fromUtf8(c.From)));
    Explorer()->UpdateActions();
    Process();
    newName = QString::fromUtf8(c.To);
    QTest::keyClick(Tree(), Qt::Key_F2);
    Process();
    ASSERT_EQ(S(Tree()->FocusedNode()->Text()), c.To);
    const QStringList after{"id", "customer_id", "product_id", newName};
    EXPECT_EQ(Rows(), after);
    Shoot(Explorer(), QStringLiteral("explorer-field-renamed-") +
                          (c.FromFolder ? QStringLiteral("folder") : QStringLiteral("table")));
    // and it stays so once the panel's own refresh has come
    ASSERT_TRUE(
        tessaly::test::WaitUntil([&] { return !Explorer()->ChangeTimer()->isActive(); }, 5000));
    EXPECT_EQ(Rows(), after);
  }
  Dialogs.Install();
}

// A favorite query renamed in the tree (F2), in the favorite editor (Edit
// Favorite Query) or from the panel's list of its folder shows its new name
// in the panel under the tree at once: in the caption line of the query and
// in the rows of its folder.
TEST_F(ExplorerAssistantTest, ARenamedFavoriteQueryTakesItsNewNameInThePanel) {
  ShowAndConnect(Shop());
  OpenPanel();
  TTreeListNode *root = Folder(Shop(), 111);
  ASSERT_NE(root, nullptr);
  TTreeListNode *query =
      Explorer()->Favorites()->CreateFavorite(root, "daily", "select 1", Shop(), -1, false);
  ASSERT_NE(query, nullptr);
  QString newName;
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *input = qobject_cast<TInputQueryForm *>(dialog))
      qobject_cast<QLineEdit *>(input->Edit())->setText(newName);
    else if (auto *editor = qobject_cast<TfmFavoriteEditor *>(dialog))
      editor->edName()->setText(newName);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  enum TWay { wKey, wEditor, wList };
  struct TCase {
    TWay Way;
    const char *To;
  };
  const TCase cases[] = {{wKey, "weekly"}, {wEditor, "monthly ü"}, {wList, "yearly"}};
  QApplication::setActiveWindow(Explorer());
  Tree()->setFocus();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.To);
    newName = QString::fromUtf8(c.To);
    const QString oldName = query->Text();
    Tree()->ClearSelectionOfNodes();
    if (c.Way == wList) {
      Focus(root);
      ASSERT_EQ(Rows(), QStringList{oldName});
      TTreeList *list = Explorer()->tlAssistant();
      list->SetFocusedNode(list->Items(0));
      Explorer()->tlAssistantDblClick();
    } else {
      Focus(query);
      ASSERT_TRUE(Explorer()->paObjects()->toolTip().endsWith(QLatin1Char('\\') + oldName))
          << S(Explorer()->paObjects()->toolTip());
      Explorer()->UpdateActions();
      if (c.Way == wKey) {
        QTest::keyClick(Tree(), Qt::Key_F2);
      } else {
        TBarItem *edit = Explorer()->bmDBExplorer()->ItemByName(QStringLiteral("bbEditFavorite"));
        ASSERT_NE(edit, nullptr);
        edit->Click();
      }
    }
    Process();
    ASSERT_EQ(S(query->Text()), c.To);
    if (c.Way == wList)
      EXPECT_EQ(Rows(), QStringList{newName});
    else
      EXPECT_TRUE(Explorer()->paObjects()->toolTip().endsWith(QLatin1Char('\\') + newName))
          << S(Explorer()->paObjects()->toolTip());
  }
  Shoot(Explorer(), QStringLiteral("explorer-favorite-renamed"));
  Dialogs.Install();
}

// New Favorite Query on the focused folder of the queries lists the new
// query at once in the panel under the tree, which lists that folder.
TEST_F(ExplorerAssistantTest, ANewFavoriteQueryIsListedInThePanelOfItsFolder) {
  ShowAndConnect(Shop());
  OpenPanel();
  TTreeListNode *root = Folder(Shop(), 111);
  ASSERT_NE(root, nullptr);
  Tree()->setFocus();
  Focus(root);
  ASSERT_TRUE(Rows().isEmpty()) << S(Rows().join(','));
  SetDialogRunHook([&](QDialog *dialog) {
    if (auto *editor = qobject_cast<TfmFavoriteEditor *>(dialog))
      editor->edName()->setText("daily");
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  QMenu *popup = RightClick(Tree()->viewport(), Center(root));
  ASSERT_NE(popup, nullptr);
  QString why;
  QAction *item = FollowMenu(popup, {"New Favorite Query"}, &why);
  ASSERT_NE(item, nullptr) << S(why);
  item->trigger();
  ClosePopups();
  Process();
  Dialogs.Install();
  ASSERT_EQ(root->Count(), 1);
  EXPECT_EQ(Tree()->FocusedNode(), root);
  EXPECT_EQ(Rows(), QStringList{"daily"});
}

TEST_F(ExplorerAssistantTest, AnObjectDroppedElsewhereLosesItsNodeAndItsEditor) {
  ASSERT_TRUE(ClientQuery(Server, "CREATE TABLE brief (id INT)", Schema->Main.Name()).isEmpty());
  ShowAndConnect(Shop());
  OpenPanel();
  QWidget editor;
  editor.show();
  QString asked;
  ExplorerEntryPoints().FindObjectWindow = [&](const QString &name, int, TManagerDatabase *) {
    asked = name;
    return &editor;
  };
  ASSERT_NE(Table("brief"), nullptr);
  ASSERT_TRUE(ClientQuery(Server, "DROP TABLE brief", Schema->Main.Name()).isEmpty());
  // Another window refreshed the tables, the tree still has the node.
  ServerKind().GetItemsByQDOType(1, Shop())->Refresh();
  ASSERT_NE(Table("brief"), nullptr);
  Focus(Table("brief"));
  Process();
  EXPECT_EQ(Table("brief"), nullptr);
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.last().contains("'brief' is unavailable in the database"))
      << S(Dialogs.Shown.last());
  EXPECT_EQ(S(asked), "brief");
  EXPECT_FALSE(editor.isVisible());
}

// A table made in the New Table window gets its node through the explorer's
// add call; the panel under the tree showed the database's folders with the
// count of tables from before.
TEST_F(ExplorerAssistantTest, ATableAddedToTheTreeIsCountedInThePanelOfItsDatabase) {
  ShowAndConnect(Shop());
  OpenPanel();
  Focus(DatabaseNode(Shop()));
  const QString folder = Folder(Shop(), 1)->Text();
  const auto count = [&] {
    TTreeListNode *root = Explorer()->tlAssistant()->Root();
    for (int i = 0; i < root->Count(); ++i)
      if (root->Items(i)->Text() == folder)
        return root->Items(i)->Texts(1);
    return QString();
  };
  // the panel's own refresh after the focus change is over
  ASSERT_TRUE(
      tessaly::test::WaitUntil([&] { return !Explorer()->ChangeTimer()->isActive(); }, 5000));
  const QString before = count();
  ASSERT_FALSE(before.isEmpty());
  ASSERT_TRUE(ClientQuery(Server, "CREATE TABLE fresh (id INT)", Schema->Main.Name()).isEmpty());
  Explorer()->AddObjectToObjectsTree("fresh", 1, QString(), -1, QString(), Shop());
  ASSERT_NE(Table("fresh"), nullptr);
  const QString after = QString::number(Folder(Shop(), 1)->Count());
  EXPECT_TRUE(tessaly::test::WaitUntil([&] { return count() == after; }, 5000))
      << S(before) << " then " << S(count());
}

TEST_F(ExplorerAssistantTest, TablesAreFoundByNameInTheCurrentTabOrTheMainTree) {
  ShowAndConnect(Shop());
  EXPECT_FALSE(Explorer()->GetTableInAssistant(Shop(), "nowhere.orders"));
  EXPECT_FALSE(Explorer()->GetTableInAssistant(Shop(), ""));
  ASSERT_TRUE(Explorer()->GetTableInAssistant(Shop(), "ORDERS"));
  EXPECT_EQ(Tree()->FocusedNode(), Table("orders"));
  ASSERT_TRUE(Explorer()->GetTableInAssistant(Shop(), Schema->Main.Name() + ".customers"));
  EXPECT_EQ(Tree()->FocusedNode(), Table("customers"));

  TTabItem *tab = Explorer()->CreateTabFromNode(Folder(Shop(), 1), "T");
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(Explorer()->GetTableInAssistant(Shop(), "orders"));
  EXPECT_EQ(Explorer()->NavBar()->ActiveGroup(), tab->Group());
  ASSERT_NE(tab->TreeList()->FocusedNode(), nullptr);
  EXPECT_EQ(S(tab->TreeList()->FocusedNode()->Text()), "orders");

  // A tab without the table: the main tree finds it and becomes current.
  TTabItem *dbTab = Explorer()->CreateTabFromNode(Folder(Shop(), 111), "F");
  ASSERT_NE(dbTab, nullptr);
  ASSERT_TRUE(Explorer()->GetTableInAssistant(Shop(), "orders"));
  EXPECT_EQ(Explorer()->NavBar()->ActiveGroup(), Explorer()->nbgAllDB());
  EXPECT_EQ(Tree()->FocusedNode(), Table("orders"));
}

TEST_F(ExplorerAssistantTest, ADisconnectedDatabaseRowOpensOnDoubleClick) {
  Options()->SetShowHosts(true);
  TMyDatabase *second = Register("second", Schema->Other.Name(), Server);
  ShowAndConnect(Shop());
  OpenPanel();
  TTreeListNode *host = Tree()->Items(0);
  Focus(host);
  ASSERT_TRUE(Rows().contains("second")) << S(Rows().join(','));
  EXPECT_EQ(Rows().size(), 2);
  TTreeList *list = Explorer()->tlAssistant();
  list->SetFocusedNode(list->Items(int(Rows().indexOf("second"))));
  Explorer()->tlAssistantDblClick();
  Process();
  EXPECT_TRUE(second->Active());
}

TEST_F(ExplorerAssistantTest, AddObjectsWithoutASelectionCreatesAsNewObjectDoes) {
  ShowAndConnect(Shop());
  OpenPanel();
  Focus(Folder(Shop(), 1));
  Explorer()->tlAssistant()->ClearSelectionOfNodes();
  Calls.clear();
  Explorer()->aAddObjectsExecute();
  ASSERT_FALSE(Calls.isEmpty());
  EXPECT_TRUE(Calls.first().startsWith("NewTableEditor")) << S(Calls.join('\n'));
}

// What the panel shows of a table and of other objects is chosen in its
// own popup, "Tables' Details" and "Other Objects' Details"; with the list
// hidden the popup opens on the caption line. The choices had no place a
// user could reach: a procedure's description never showed.
TEST_F(ExplorerAssistantTest, ThePanelsPopupChoosesWhatItShowsOfAnObject) {
  ASSERT_TRUE(ClientQuery(Server, "ALTER PROCEDURE p_count COMMENT 'counts the orders'",
                          Schema->Main.Name())
                  .isEmpty());
  ShowAndConnect(Shop());
  OpenPanel();
  enum TShows { sList, sComment, sDDL };
  const struct {
    int Folder;
    const char *Object;
    QStringList Path;
    TShows Shows;
    QString Expected; // the first rows, the comment or the start of the DDL
  } cases[] = {
      {1, "customers", {"Tables' Details", "Show Indices"}, sList, "PRIMARY,ix_name_city"},
      {1, "customers", {"Tables' Details", "Show Description"}, sComment, "who buys"},
      {1, "customers", {"Tables' Details", "Show DDL"}, sDDL, "CREATE TABLE `customers`"},
      {1, "customers", {"Tables' Details", "Show Foreign Keys"}, sList, ""},
      {1, "orders", {"Tables' Details", "Show Foreign Keys"}, sList, "fk_customer,fk_product"},
      {1, "orders", {"Tables' Details", "Show Fields"}, sList, "id,customer_id,product_id,qty"},
      {8, "p_count", {"Other Objects' Details", "Show Description"}, sComment, "counts the orders"},
      {9, "f_double", {"Other Objects' Details", "Show DDL"}, sDDL, "CREATE DEFINER="},
      {8, "p_count", {"Other Objects' Details", "Show DDL"}, sDDL, "CREATE DEFINER="},
  };
  QApplication::setActiveWindow(Explorer());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Path.join(" > ").toStdString() + " of " + c.Object);
    TTreeListNode *node = Object(Shop(), c.Folder, QString::fromUtf8(c.Object));
    ASSERT_NE(node, nullptr);
    Focus(node);
    Settle();
    QMenu *popup = PanelPopup();
    ASSERT_NE(popup, nullptr);
    QString why;
    QAction *item = FollowMenu(popup, c.Path, &why);
    ASSERT_NE(item, nullptr) << S(why);
    ASSERT_TRUE(item->isEnabled());
    ClosePopups();
    item->trigger();
    Settle();
    TBaseDDLFrame *ddl = Explorer()->DDLFrame(false);
    switch (c.Shows) {
    case sList:
      EXPECT_TRUE(Explorer()->tlAssistant()->isVisible());
      EXPECT_EQ(S(Rows().mid(0, int(c.Expected.split(',', Qt::SkipEmptyParts).size())).join(',')),
                S(c.Expected));
      EXPECT_EQ(Rows().isEmpty(), c.Expected.isEmpty()) << S(Rows().join(','));
      break;
    case sComment:
      EXPECT_TRUE(Explorer()->mmComment()->isVisible());
      EXPECT_EQ(S(Explorer()->mmComment()->toPlainText()), S(c.Expected));
      break;
    case sDDL:
      ASSERT_NE(ddl, nullptr);
      EXPECT_TRUE(ddl->isVisible());
      EXPECT_TRUE(ddl->Text().startsWith(c.Expected)) << S(ddl->Text());
      break;
    }
    // and the popup shows the choice checked
    popup = PanelPopup();
    ASSERT_NE(popup, nullptr);
    item = FollowMenu(popup, c.Path, &why);
    ASSERT_NE(item, nullptr) << S(why);
    EXPECT_TRUE(item->isChecked());
    if (c.Shows == sComment && c.Folder == 8)
      for (const char *skin : {"Dark", "Light"}) {
        TSkinController::Instance()->SetSkinName(QLatin1String(skin));
        Process();
        Shoot(Explorer(), QStringLiteral("explorer-assistant-description"));
        Shoot(popup, QStringLiteral("explorer-assistant-popup"));
        Shoot(FollowMenu(popup, {c.Path.first()})->menu(),
              QStringLiteral("explorer-assistant-object-details"));
      }
    ClosePopups();
  }
}

// "Drop Objects" of the panel's popup, with rows of a folder's list chosen,
// asks once and drops just those objects on the server: names with a quote,
// a backquote or a backslash, and of two names that differ only in letter
// case the one chosen. Answered No, it drops nothing.
TEST_F(ExplorerAssistantTest, DropObjectsOfThePanelsPopupDropsTheChosenRowsOnTheServer) {
  ASSERT_TRUE(Schema->Main
                  .Exec("CREATE TABLE Abc (id INT); CREATE TABLE abc (id INT); "
                        "CREATE TABLE `it's` (id INT); CREATE TABLE `a``b` (id INT); "
                        "CREATE TABLE `back\\slash` (id INT)")
                  .isEmpty());
  const auto tables = [&] {
    // the client writes a backslash of a value doubled
    return ClientQuery(Server, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                              "WHERE table_schema = '%1' AND table_type = "
                                              "'BASE TABLE' ORDER BY BINARY table_name")
                                   .arg(Schema->Main.Name()))
        .replaceInStrings(QStringLiteral("\\\\"), QStringLiteral("\\"));
  };
  ShowAndConnect(Shop());
  OpenPanel();
  const struct {
    QStringList Rows;
    int Answer;
    const char *Asked;
    QStringList Left;
  } cases[] = {
      {{"abc"},
       mrNo,
       "Are you sure to drop table abc?",
       {"Abc", "a`b", "abc", "back\\slash", "customers", "it's", "orders"}},
      {{"abc"},
       mrYes,
       "Are you sure to drop table abc?",
       {"Abc", "a`b", "back\\slash", "customers", "it's", "orders"}},
      {{"it's", "a`b"},
       mrYes,
       "Are you sure to drop selected tables?",
       {"Abc", "back\\slash", "customers", "orders"}},
      {{"back\\slash"},
       mrYes,
       "Are you sure to drop table back\\slash?",
       {"Abc", "customers", "orders"}},
  };
  QApplication::setActiveWindow(Explorer());
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Rows.join(", ").toStdString() + (c.Answer == mrYes ? " yes" : " no"));
    Focus(Folder(Shop(), 1));
    Settle();
    TTreeList *list = Explorer()->tlAssistant();
    list->ClearSelectionOfNodes();
    for (const QString &name : c.Rows) {
      const int row = int(Rows().indexOf(name));
      ASSERT_GE(row, 0) << S(Rows().join(','));
      if (name == c.Rows.first())
        list->SetFocusedNode(list->Items(row));
      list->SelectNode(list->Items(row), true);
    }
    ASSERT_EQ(list->SelectionCount(), c.Rows.size());
    QMenu *popup = PanelPopup();
    ASSERT_NE(popup, nullptr);
    QString why;
    QAction *drop = FollowMenu(popup, {"Drop Objects"}, &why);
    ASSERT_NE(drop, nullptr) << S(why);
    ASSERT_TRUE(drop->isEnabled());
    ClosePopups();
    Dialogs.Shown.clear();
    Dialogs.Answers = {{c.Answer}};
    drop->trigger();
    Settle();
    EXPECT_EQ(S(Dialogs.Shown.join('\n')), c.Asked);
    EXPECT_EQ(S(tables().join(',')), S(c.Left.join(',')));
    QStringList shown = Rows();
    shown.sort(Qt::CaseSensitive);
    QStringList left = c.Left;
    left.sort(Qt::CaseSensitive);
    EXPECT_EQ(S(shown.join(',')), S(left.join(',')));
  }
}

// The line above the panel's list shows the focused node's path as it
// stands, an ampersand of a name included; the line is the list's label, so
// the ampersand was taken for an accelerator and not shown.
TEST_F(ExplorerAssistantTest, TheCaptionLineShowsAnAmpersandOfAName) {
  ASSERT_TRUE(Schema->Main.Exec("CREATE TABLE `R&D` (id INT)").isEmpty());
  TMyDatabase *db = Register(QStringLiteral("Sales & Co"), Schema->Main.Name(), Server);
  ShowAndConnect(db);
  OpenPanel();
  QApplication::setActiveWindow(Explorer());
  const struct {
    TTreeListNode *Node;
    const char *Shown;
  } cases[] = {{Object(db, 1, QStringLiteral("R&D")), "Sales & Co\\Tables\\R&D"},
               {DatabaseNode(db), "Sales & Co"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Shown);
    ASSERT_NE(c.Node, nullptr);
    Focus(c.Node);
    Settle();
    const QString caption = Explorer()->paObjects()->text();
    EXPECT_EQ(S(ShownText(caption).trimmed()), c.Shown) << S(caption);
    EXPECT_EQ(S(Explorer()->paObjects()->toolTip()), c.Shown);
  }
  Shoot(Explorer(), QStringLiteral("explorer-assistant-ampersand"));
}

} // namespace

// While the statements of a drop wait in the compile window, the panel's
// deferred refresh of the focused table, the one dropped, leaves it alone:
// the table was already out of its list of names, and was taken for one
// that went behind the explorer's back (its node went with "unavailable in
// the database", also when the user then declined the drop).
TEST_F(ExplorerAssistantTest, ATableWhoseDropWaitsInTheCompileWindowIsNotSaidToBeGone) {
  ASSERT_TRUE(
      ClientQuery(Server, "CREATE TABLE t1 (id INT); CREATE TABLE t2 (id INT)", Schema->Main.Name())
          .isEmpty());
  ShowAndConnect(Shop());
  OpenPanel();
  for (const bool declined : {true, false}) {
    SCOPED_TRACE(declined ? "declined" : "executed");
    Focus(Table("t1"));
    SetDDLExecutionHook(
        [this, declined](IDDLBatchExecutor &batch, const QString &sql, TMetaDatabase *) {
          // the panel's timer fires while the compile window is up
          Explorer()->ChangeTimerTimer();
          if (declined)
            throw ETransactionRollback(QStringLiteral("declined"));
          batch.ExecuteBatch(sql);
        });
    Dialogs.Shown.clear();
    Dialogs.Answers = {{mrYes}};
    Explorer()->UpdateActions();
    Explorer()->Action(QStringLiteral("aDropObject"))->trigger();
    SetDDLExecutionHook({});
    Process();
    EXPECT_EQ(Dialogs.Shown, QStringList({"Are you sure to drop table t1?"}));
    EXPECT_EQ(Table("t1") != nullptr, declined);
    EXPECT_EQ(ClientQuery(Server, "SHOW TABLES LIKE 't1'", Schema->Main.Name()).size(),
              declined ? 1 : 0);
  }
}
