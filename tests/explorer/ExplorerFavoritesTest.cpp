// Favorite queries and favorite objects in the explorer's tree: names made
// unique, storage moved between the registry and the database's table, the
// registry form of the favorite objects, against the sandbox.

#include "appcore/BaseFavorites.h"
#include "appcore/CoreFunx.h"
#include "platform/registry/Registry.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/FavoriteEditorF.h"
#include "platform/ui/BarManager.h"
#include "tests/explorer/ExplorerTestSupport.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

TTreeListNode *AddNode(TTreeListNode *parent, const QString &text, int image) {
  TTreeListNode *node = parent->AddChild();
  node->SetText(text);
  SetNodeImage(node, image);
  return node;
}

TEST(ExplorerFavoriteNames, FoldersCountUpAndTemplatesFillTheirMarker) {
  TTreeList tree;
  TTreeListNode *root = AddNode(tree.Root(), "Favorite Objects", fvObjectsRoot);
  AddNode(root, "X", fvFolder);
  AddNode(root, "x1", fvFolder);
  AddNode(root, "X2", fvRegistryQuery); // no folder: does not count
  EXPECT_EQ(S(TExplorerFavorites::UniqueFolderName(root, "X")), "X2");
  EXPECT_EQ(S(TExplorerFavorites::UniqueFolderName(root, "Y")), "Y");

  AddNode(root, "q", fvRegistryQuery);
  AddNode(root, "q_1", fvRegistryQuery);
  AddNode(root, "d", fvDatabaseQuery);
  EXPECT_EQ(S(TExplorerFavorites::MakeUniqueChildText(root, "q", fvRegistryQuery)), "q_2");
  EXPECT_EQ(S(TExplorerFavorites::MakeUniqueChildText(root, "d", fvRegistryQuery)), "d");

  auto isFree = [root](const QString &c) {
    return TExplorerFavorites::IsFavoriteNameFree(root, c);
  };
  EXPECT_EQ(S(TExplorerFavorites::DefaultName("Query[NUM_FOR_DUP]", isFree)), "Query1");
  AddNode(root, "query1", fvRegistryQuery);
  EXPECT_EQ(S(TExplorerFavorites::DefaultName("Query[num_for_dup]", isFree)), "Query2");
  EXPECT_EQ(S(TExplorerFavorites::DefaultName("Q", isFree)), "Q1");
  EXPECT_EQ(S(TExplorerFavorites::DefaultName("Fresh", isFree)), "Fresh");
  EXPECT_EQ(S(TExplorerFavorites::DefaultName("", isFree)), "");
}

class ExplorerFavoritesTest : public ExplorerSandboxTest {
protected:
  TTreeListNode *QueriesRoot() { return Folder(Shop(), 111); }
  TExplorerFavorites *Favorites() { return Explorer()->Favorites(); }
  QStringList Rows() {
    QStringList rows;
    for (const QStringList &row :
         Shop()->ReadRows("SELECT fav_name, fav_path FROM brnfavorites").Rows)
      rows << row.join('|');
    return rows;
  }
  // Answers the favorite editor with OK after giving it the name (when
  // one is given) and the text, stored in the database; every other dialog
  // with OK, its message kept in shown.
  void AnswerEditorForTheDatabase(const QString *name, const QString &sql, QStringList &shown) {
    SetDialogRunHook([name, sql, &shown](QDialog *dialog) {
      if (auto *editor = qobject_cast<TfmFavoriteEditor *>(dialog)) {
        if (name && !name->isEmpty())
          editor->edName()->setText(*name);
        editor->SetSQL(sql);
        editor->cbStorage()->setCurrentIndex(1);
      } else {
        auto *form = qobject_cast<TMessageForm *>(dialog);
        shown << (form ? form->Model().Message : dialog->windowTitle());
      }
      QMetaObject::invokeMethod(
          dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
    });
  }
};

TEST_F(ExplorerFavoritesTest, ANewFavoriteOfAnEditorIsOfferedUnderItsTabsName) {
  ShowAndConnect(Shop());
  ASSERT_NE(QueriesRoot(), nullptr);
  // Through the favorite editor, answered with OK: the name offered, made
  // free among the favorites; without one the favorite name template's.
  auto add = [this](const QString &name, const QString &sql) {
    TTreeListNode *node = Favorites()->CreateFavorite(nullptr, name, sql, Shop(), fsRegistry, true);
    return node ? node->Text() : QStringLiteral("none");
  };
  EXPECT_EQ(S(add(" daily totals ", "select 1")), "daily totals");
  EXPECT_EQ(S(add("daily totals", "select 2")), "daily totals1");
  const QString unnamed = add(QString(), "select 3");
  EXPECT_TRUE(unnamed.startsWith("New_Query")) << S(unnamed);
}

TEST_F(ExplorerFavoritesTest, TwoQueriesOfOneNameAndTheirReturnAfterARebuild) {
  ShowAndConnect(Shop());
  ASSERT_NE(QueriesRoot(), nullptr);
  TTreeListNode *folder = Favorites()->CreateFolder(QueriesRoot(), "Work");
  TTreeListNode *a =
      Favorites()->CreateFavorite(folder, "name", "select 1", Shop(), fsRegistry, false);
  TTreeListNode *b =
      Favorites()->CreateFavorite(folder, "name", "select 2", Shop(), fsRegistry, false);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(S(a->Text()), "name");
  EXPECT_EQ(S(b->Text()), "name_1");
  EXPECT_EQ(S(NodeObject(b)->ParentName()), ")#(Work)#(");
  EXPECT_EQ(S(NodeObject(b)->FavBody()), "select 2");

  Explorer()->SaveFavoriteObjects(Shop());
  Explorer()->RefreshDatabaseNode(Shop(), true, true, false, true);
  TTreeListNode *work = Child(QueriesRoot(), "Work");
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(Texts(Tree(), work), (QStringList{"name", "name_1"}));
  EXPECT_TRUE(Dialogs.Shown.isEmpty()) << S(Dialogs.Shown.join('\n'));
}

TEST_F(ExplorerFavoritesTest, MovingAQueryToTheDatabaseAndBackStoresAndDeletesItsRow) {
  ShowAndConnect(Shop());
  TTreeListNode *q =
      Favorites()->CreateFavorite(QueriesRoot(), "q", "select 1", Shop(), fsRegistry, false);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->ImageIndex(), fvRegistryQuery);
  ASSERT_TRUE(Favorites()->EditFavorite(q, "q", "select 2", 0, true));
  EXPECT_EQ(q->ImageIndex(), fvDatabaseQuery);
  EXPECT_GT(NodeObject(q)->ParentObjType(), 0);
  EXPECT_EQ(Rows(), (QStringList{"q|)#("}));

  ASSERT_TRUE(Favorites()->EditFavorite(q, "renamed", "select 2", 0, true));
  EXPECT_EQ(Rows(), (QStringList{"renamed|)#("}));

  ASSERT_TRUE(Favorites()->EditFavorite(q, "renamed", "select 2", fsRegistry, true));
  EXPECT_EQ(q->ImageIndex(), fvRegistryQuery);
  EXPECT_EQ(NodeObject(q)->ParentObjType(), fsRegistry);
  EXPECT_EQ(Rows(), QStringList());
}

// Edit Favorite Query moving a query to the other storage, where a query of
// its name is kept already: the two stay apart (a tab and Save Changes find a
// favorite by its storage and name).
TEST_F(ExplorerFavoritesTest, AQueryMovedToTheOtherStorageTakesANameFreeThere) {
  ShowAndConnect(Shop());
  struct TCase {
    const char *Name;
    int From, To; // storage codes
  };
  const TCase cases[] = {{"to the table", fsRegistry, 0}, {"to the registry", 0, fsRegistry}};
  int storage = 0;
  SetDialogRunHook([&storage](QDialog *dialog) {
    if (auto *editor = qobject_cast<TfmFavoriteEditor *>(dialog))
      editor->cbStorage()->setCurrentIndex(storage < 0 ? 0 : 1);
    QMetaObject::invokeMethod(
        dialog, [dialog] { dialog->done(mrOk); }, Qt::QueuedConnection);
  });
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    const QString name = QString::fromLatin1(c.Name);
    auto create = [&](int at) {
      return Favorites()->CreateFavorite(QueriesRoot(), name, "select 1", Shop(),
                                         at < 0 ? fsRegistry : fsDatabaseNew, false);
    };
    TTreeListNode *kept = create(c.To);
    TTreeListNode *moved = create(c.From);
    ASSERT_TRUE(kept && moved);
    ASSERT_EQ(S(moved->Text()), c.Name);
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(moved);
    Explorer()->UpdateActions();
    storage = c.To;
    TBarItem *edit = Explorer()->bmDBExplorer()->ItemByName(QStringLiteral("bbEditFavorite"));
    ASSERT_NE(edit, nullptr);
    edit->Click();
    Process();
    EXPECT_EQ(moved->ImageIndex(), kept->ImageIndex());
    // The tree tells the two storages apart by their pictures.
    const QVariant picture =
        Tree()->Model()->data(Tree()->Model()->IndexOf(moved), Qt::DecorationRole);
    EXPECT_FALSE(picture.value<QIcon>().isNull()) << moved->ImageIndex();
    EXPECT_EQ(S(kept->Text()), c.Name);
    EXPECT_EQ(S(moved->Text()), S(name + "_1"));
  }
  EXPECT_EQ(Rows(), (QStringList{"to the table|)#(", "to the table_1|)#("}));
  Dialogs.Install();
}

// A text too long for the table's column is refused with a word, also by a
// session that is not strict (which cut it short without one), and the
// query stays a registry favorite.
TEST_F(ExplorerFavoritesTest, AQueryTooLongForTheTableStaysInTheRegistry) {
  ShowAndConnect(Shop());
  Shop()->ExecQuery(QStringLiteral("SET SESSION sql_mode = ''"));
  const QString sql = QStringLiteral("SELECT '") + QString(20000, QLatin1Char('x')) + "'";
  QStringList shown;
  const QString name = QStringLiteral("long");
  AnswerEditorForTheDatabase(&name, sql, shown);
  Tree()->ClearSelectionOfNodes();
  Tree()->SetFocusedNode(QueriesRoot());
  Explorer()->UpdateActions();
  TBarItem *create = Explorer()->bmDBExplorer()->ItemByName(QStringLiteral("bbCreateFavorite"));
  ASSERT_NE(create, nullptr);
  create->Click();
  Process();
  Dialogs.Install();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown.first().contains("too long")) << S(shown.first());
  EXPECT_EQ(Rows(), QStringList());
  TTreeListNode *kept = Child(QueriesRoot(), "long");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->ImageIndex(), fvRegistryQuery);
  EXPECT_EQ(NodeObject(kept)->FavBody().size(), sql.size());
}

// A user who may write the database's rows but not make a table: a query
// kept in the database by New Favorite Query, or moved there by Edit
// Favorite Query, is refused with the server's reason and stays a registry
// favorite with its name and text, also when the database's node is read
// again. The table that could not be made ended the store without a word to
// its caller, so the query stood as kept in the database, where it was not,
// and was gone once the node was read again.
TEST_F(ExplorerFavoritesTest, AQueryTheDatabaseCannotKeepStaysInTheRegistry) {
  const QString user = QStringLiteral("favrw_%1").arg(QCoreApplication::applicationPid());
  ASSERT_EQ(S(tessaly::test::ExecOnSandbox(
                Server, QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'pw'; GRANT SELECT, "
                                       "INSERT, UPDATE, DELETE ON `%2`.* TO '%1'@'%'")
                            .arg(user, Schema->Main.Name()))),
            "");
  Shop()->SetLogin(user);
  Shop()->SetPassword(QStringLiteral("pw"));
  ShowAndConnect(Shop());
  QStringList shown;
  QString typedName;
  AnswerEditorForTheDatabase(&typedName, QStringLiteral("select 'kept'"), shown);
  struct Case {
    const char *Name, *Command;
  };
  for (const Case &c : {Case{"made", "bbCreateFavorite"}, Case{"moved", "bbEditFavorite"}}) {
    SCOPED_TRACE(c.Name);
    shown.clear();
    TTreeListNode *focused = QueriesRoot();
    typedName = QString::fromLatin1(c.Name);
    if (QByteArray(c.Command) == "bbEditFavorite") {
      focused = Favorites()->CreateFavorite(QueriesRoot(), typedName, "select 1", Shop(),
                                            fsRegistry, false);
      typedName.clear();
    }
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(focused);
    Explorer()->UpdateActions();
    TBarItem *command = Explorer()->bmDBExplorer()->ItemByName(QString::fromLatin1(c.Command));
    ASSERT_NE(command, nullptr);
    command->Click();
    Process();
    ASSERT_EQ(shown.size(), 1) << S(shown.join('\n'));
    EXPECT_TRUE(shown.first().contains("CREATE command denied")) << S(shown.first());
    TTreeListNode *kept = Child(QueriesRoot(), c.Name);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->ImageIndex(), fvRegistryQuery);
    EXPECT_EQ(NodeObject(kept)->ParentObjType(), fsRegistry);
    EXPECT_EQ(S(NodeObject(kept)->FavBody()), "select 'kept'");
  }
  Explorer()->RefreshDatabaseNode(Shop(), true, true, false, true);
  for (const char *name : {"made", "moved"}) {
    SCOPED_TRACE(name);
    TTreeListNode *kept = Child(QueriesRoot(), name);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->ImageIndex(), fvRegistryQuery);
    EXPECT_EQ(S(NodeObject(kept)->FavBody()), "select 'kept'");
  }
  Dialogs.Install();
  Explorer()->CloseDatabase(Shop());
  tessaly::test::ExecOnSandbox(Server, QStringLiteral("DROP USER '%1'@'%'").arg(user));
}

TEST_F(ExplorerFavoritesTest, StoringAtOnceWritesTheRowAndARefusedDeleteKeepsTheNode) {
  ShowAndConnect(Shop());
  TTreeListNode *q =
      Favorites()->CreateFavorite(QueriesRoot(), "kept", "select 1", Shop(), fsDatabaseNew, false);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(Rows(), (QStringList{"kept|)#("}));
  ASSERT_EQ(S(Schema->Main.Exec("ALTER TABLE brnfavorites CHANGE id row_id INT NOT NULL")), "");
  EXPECT_ANY_THROW(Favorites()->RemoveFavoriteQuery(q));
  EXPECT_EQ(Child(QueriesRoot(), "kept"), q);
}

TEST_F(ExplorerFavoritesTest, FavoriteObjectsOfAnAliasWithABackslashLiveUnderOneKey) {
  TMyDatabase *db = Register("work\\shop", Schema->Main.Name(), Server);
  ShowAndConnect(db);
  TTreeListNode *root = Folder(db, 29);
  ASSERT_NE(root, nullptr);
  TTreeListNode *folder = AddNode(root, "Daily", fvFolder);
  SetNodeObject(folder, TExplorerObject::MakeWithInit(db, fvFolder, "Daily"));
  ServerKind().LoadFavoriteObjectsItem(ExplorerNode(folder), "orders", db, 2);
  Explorer()->SaveFavoriteObjects(db);

  const QString key = TExplorerFavorites::FavoriteObjectsKey(db);
  EXPECT_TRUE(key.endsWith("\\" + EscapeRegKeyName("work\\shop"))) << S(key);
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key + "\\Daily"));
  EXPECT_EQ(reg.ValueNames(), (QStringList{"orders"}));
  EXPECT_EQ(reg.ReadInteger("orders"), 2);
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKeyReadOnly(ServerKind().GetFavoriteObjectsKey()));
  EXPECT_EQ(reg.KeyNames(), (QStringList{EscapeRegKeyName("work\\shop")}));
  reg.CloseKey();

  Explorer()->RefreshDatabaseNode(db, true, true, false, true);
  TTreeListNode *again = Child(Folder(db, 29), "Daily");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Texts(Tree(), again), (QStringList{"orders"}));
  EXPECT_EQ(again->Items(0)->ImageIndex(), 2);

  const QString reference = TExplorerFavorites::ClipboardReference(NodeObject(again->Items(0)));
  EXPECT_TRUE(reference.startsWith(QStringLiteral("{%1\\%2 - ").arg(Server.Host, db->Name())))
      << S(reference);
}

TEST_F(ExplorerFavoritesTest, AFolderHoldingABackslashIsRefusedAndTheStoredOnesStay) {
  ShowAndConnect(Shop());
  TTreeListNode *root = Folder(Shop(), 29);
  SetNodeObject(AddNode(root, "Kept", fvFolder),
                TExplorerObject::MakeWithInit(Shop(), fvFolder, "Kept"));
  TExplorerFavorites::SaveFavoriteObjects(Shop(), root);
  AddNode(root, "a\\b", fvFolder);
  EXPECT_THROW(TExplorerFavorites::SaveFavoriteObjects(Shop(), root), EFavoritesError);
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(TExplorerFavorites::FavoriteObjectsKey(Shop())));
  EXPECT_EQ(reg.KeyNames(), (QStringList{"Kept"}));
}

} // namespace
