// The explorer's favorite folders made and renamed through their actions,
// objects added to favorite-object folders, favorites moved by dragging and
// SQL text dropped on favorite queries, against the sandbox.

#include "appcore/BaseFavorites.h"
#include "platform/registry/Registry.h"
#include "explorer/ExplorerFavorites.h"
#include "tests/explorer/ExplorerTestSupport.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTest>

namespace {

std::string S(const QString &s) {
  return s.toStdString();
}

class ExplorerFavoriteFoldersTest : public ExplorerSandboxTest {
protected:
  void SetUp() override {
    ExplorerSandboxTest::SetUp();
    // The input dialogs get the next answer; the other dialogs as scripted.
    SetDialogRunHook([this](QDialog *dialog) {
      if (auto *input = qobject_cast<TInputQueryForm *>(dialog)) {
        const bool ok = !Inputs.isEmpty();
        if (ok)
          qobject_cast<QLineEdit *>(input->Edit())->setText(Inputs.takeFirst());
        QMetaObject::invokeMethod(
            dialog, [dialog, ok] { dialog->done(ok ? mrOk : mrCancel); }, Qt::QueuedConnection);
        return;
      }
      auto *form = qobject_cast<TMessageForm *>(dialog);
      Dialogs.Shown << (form ? form->Model().Message : dialog->windowTitle());
      const int result = Dialogs.Answers.empty() ? mrOk : Dialogs.Answers.front().Result;
      if (!Dialogs.Answers.empty())
        Dialogs.Answers.pop_front();
      QMetaObject::invokeMethod(
          dialog, [dialog, result] { dialog->done(result); }, Qt::QueuedConnection);
    });
  }
  TTreeListNode *ObjectsRoot() { return Folder(Shop(), 29); }
  TTreeListNode *QueriesRoot() { return Folder(Shop(), 111); }
  TExplorerFavorites *Favorites() { return Explorer()->Favorites(); }
  QStringList StoredFolders() {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(TExplorerFavorites::FavoriteObjectsKey(Shop())))
      return {};
    QStringList keys = reg.KeyNames();
    keys.sort();
    return keys;
  }
  QStringList Inputs;
};

TEST_F(ExplorerFavoriteFoldersTest, NewFoldersGetAFreeNameAndAreStored) {
  ShowAndConnect(Shop());
  ASSERT_NE(ObjectsRoot(), nullptr);
  Tree()->SetFocusedNode(ObjectsRoot());
  Inputs = {"X", "x"};
  Explorer()->aNewRootFolderExecute();
  Explorer()->aNewSubFolderExecute(); // below the new folder, which has the focus
  TTreeListNode *x = Child(ObjectsRoot(), "X");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(Texts(Tree(), x), QStringList{"x"});
  for (const char *name : {"Work", "X", "x"}) {
    Inputs = {name};
    Tree()->SetFocusedNode(ObjectsRoot());
    Explorer()->aNewSubFolderExecute();
  }
  EXPECT_EQ(Texts(Tree(), ObjectsRoot()), (QStringList{"Work", "X", "X1", "x2"}));
  EXPECT_EQ(StoredFolders(), (QStringList{"Work", "X", "X1", "x2"}));

  // A name that cannot be one registry key is refused; cancel adds nothing.
  Inputs = {"a\\b"};
  Tree()->SetFocusedNode(ObjectsRoot());
  Explorer()->aNewSubFolderExecute();
  EXPECT_EQ(Texts(Tree(), ObjectsRoot()).size(), 4);
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.last().contains("a\\b")) << S(Dialogs.Shown.last());
  Inputs.clear();
  Explorer()->aNewSubFolderExecute();
  EXPECT_EQ(Texts(Tree(), ObjectsRoot()).size(), 4);
}

TEST_F(ExplorerFavoriteFoldersTest, RenamingAFolderKeepsNamesUniqueAndStoresIt) {
  ShowAndConnect(Shop());
  Tree()->SetFocusedNode(ObjectsRoot());
  Inputs = {"Work", "Play"};
  Explorer()->aNewSubFolderExecute();
  Tree()->SetFocusedNode(ObjectsRoot());
  Explorer()->aNewSubFolderExecute();
  TTreeListNode *play = Child(ObjectsRoot(), "Play");
  ASSERT_NE(play, nullptr);
  Tree()->SetFocusedNode(play);
  Inputs = {"Work"}; // taken: the old caption stays
  Explorer()->aRenameFolderExecute();
  EXPECT_EQ(S(play->Text()), "Play");
  EXPECT_EQ(S(NodeObject(play)->Name()), "Play");
  Inputs = {"Games"};
  Explorer()->aRenameFolderExecute();
  EXPECT_EQ(S(play->Text()), "Games");
  EXPECT_EQ(StoredFolders(), (QStringList{"Games", "Work"}));
}

// A query kept in the database's table keeps its folders as one path of
// names joined by ")#(": a folder of queries whose name holds that mark is
// refused, made or renamed (it came back as two folders, the query in the
// inner one). Favorite objects keep their folders as registry keys and take it.
// A blank name is refused for a folder and a query alike.
TEST_F(ExplorerFavoriteFoldersTest, NamesAFavoriteCannotBeStoredUnderAreRefused) {
  ShowAndConnect(Shop());
  Tree()->SetFocusedNode(QueriesRoot());
  Inputs = {"Work", "x)#(y"};
  Explorer()->aNewSubFolderExecute();
  TTreeListNode *work = Child(QueriesRoot(), "Work");
  ASSERT_NE(work, nullptr);
  Tree()->SetFocusedNode(QueriesRoot());
  Explorer()->aNewSubFolderExecute();
  EXPECT_EQ(Texts(Tree(), QueriesRoot()), QStringList{"Work"});
  ASSERT_FALSE(Dialogs.Shown.isEmpty());
  EXPECT_TRUE(Dialogs.Shown.last().contains("x)#(y")) << S(Dialogs.Shown.last());
  for (bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "F2" : "Rename Folder");
    Dialogs.Shown.clear();
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(work);
    Explorer()->UpdateActions();
    Inputs = {"a)#(b"};
    if (byKey)
      QTest::keyClick(Tree(), Qt::Key_F2);
    else
      Explorer()->aRenameFolderExecute();
    Process();
    EXPECT_EQ(S(work->Text()), "Work");
    EXPECT_EQ(S(NodeObject(work)->Name()), "Work");
    EXPECT_EQ(Dialogs.Shown.size(), 1) << S(Dialogs.Shown.join('\n'));
  }
  Tree()->SetFocusedNode(ObjectsRoot());
  Inputs = {"x)#(y"};
  Explorer()->aNewSubFolderExecute();
  EXPECT_EQ(StoredFolders(), QStringList{"x)#(y"});

  // Blanks are no name: a folder or query of a blank name is not stored.
  TTreeListNode *query =
      Favorites()->CreateFavorite(work, "kept", "select 1", Shop(), fsRegistry, false);
  ASSERT_NE(query, nullptr);
  for (TTreeListNode *node : {work, query}) {
    SCOPED_TRACE(S(node->Text()));
    const QString was = node->Text();
    Tree()->ClearSelectionOfNodes();
    Tree()->SetFocusedNode(node);
    Explorer()->UpdateActions();
    Inputs = {"   "};
    QTest::keyClick(Tree(), Qt::Key_F2);
    Process();
    EXPECT_EQ(S(node->Text()), S(was));
  }
}

TEST_F(ExplorerFavoriteFoldersTest, ObjectsAreAddedOnceAndTablesDraggedInBecomeFavorites) {
  ShowAndConnect(Shop());
  Tree()->SetFocusedNode(ObjectsRoot());
  Inputs = {"Work"};
  Explorer()->aNewSubFolderExecute();
  TTreeListNode *work = Child(ObjectsRoot(), "Work");
  ASSERT_NE(work, nullptr);
  int asked = 0;
  ExplorerEntryPoints().SelectObjects = [&asked](TManagerDatabase *,
                                                 QList<QPair<int, QString>> &chosen) {
    ++asked;
    chosen = {{2, "orders"}, {30, "v_orders"}};
    return true;
  };
  Tree()->SetFocusedNode(work);
  Explorer()->aAddObjectExecute();
  Explorer()->aAddObjectExecute();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Texts(Tree(), work), (QStringList{"orders", "v_orders"}));

  // A table dragged onto the folder joins it, sorted.
  TTreeListNode *customers = Object(Shop(), 1, "customers");
  ASSERT_NE(customers, nullptr);
  ASSERT_TRUE(Explorer()->MoveIntoFavorites(work, {customers}));
  EXPECT_EQ(Texts(Tree(), work), (QStringList{"customers", "orders", "v_orders"}));
  EXPECT_NE(Object(Shop(), 1, "customers"), nullptr); // the table's own node stays

  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(TExplorerFavorites::FavoriteObjectsKey(Shop()) + "\\Work"));
  QStringList values = reg.ValueNames();
  values.sort();
  EXPECT_EQ(values, (QStringList{"customers", "orders", "v_orders"}));
}

TEST_F(ExplorerFavoriteFoldersTest, AQueryDraggedIntoAFolderTakesItsPathAndKeepsItAfterARebuild) {
  ShowAndConnect(Shop());
  TTreeListNode *folder = Favorites()->CreateFolder(QueriesRoot(), "Work");
  TTreeListNode *q =
      Favorites()->CreateFavorite(QueriesRoot(), "daily", "select 1", Shop(), fsRegistry, false);
  ASSERT_TRUE(folder && q);
  Favorites()->SaveRegistryFavorites(Shop());
  ASSERT_TRUE(Explorer()->MoveIntoFavorites(folder, {q}));
  EXPECT_EQ(q->Parent(), folder);
  EXPECT_EQ(S(NodeObject(q)->ParentName()), ")#(Work)#(");

  // A second query of the name in the folder stays where it was, with a beep.
  TTreeListNode *twin =
      Favorites()->CreateFavorite(QueriesRoot(), "daily", "select 2", Shop(), fsRegistry, false);
  ASSERT_TRUE(Explorer()->MoveIntoFavorites(folder, {twin}));
  EXPECT_EQ(twin->Parent(), QueriesRoot());

  Explorer()->SaveFavoriteObjects(Shop());
  Explorer()->RefreshDatabaseNode(Shop(), true, true, false, true);
  TTreeListNode *work = Child(QueriesRoot(), "Work");
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(Texts(Tree(), work), QStringList{"daily"});
}

TEST_F(ExplorerFavoriteFoldersTest, SqlTextDroppedOnAQueryIsAppendedOrMadeANewQuery) {
  ShowAndConnect(Shop());
  TTreeListNode *q =
      Favorites()->CreateFavorite(QueriesRoot(), "daily", "select 1", Shop(), fsRegistry, false);
  ASSERT_NE(q, nullptr);
  Tree()->expandAll();
  auto drop = [this](TTreeListNode *target) {
    QMimeData mime;
    mime.setText("select 2");
    Tree()->scrollTo(Tree()->Model()->IndexOf(target));
    const QPoint pos = Tree()->visualRect(Tree()->Model()->IndexOf(target)).center();
    QDragEnterEvent enter(pos, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Tree()->viewport(), &enter);
    QDropEvent dropped(pos, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(Tree()->viewport(), &dropped);
    Process();
  };
  Dialogs.Answers = {{mrYes}};
  drop(q);
  EXPECT_EQ(S(NodeObject(q)->FavBody()), "select 1\nselect 2");

  // No: a new query of the text, through the favorite editor.
  Dialogs.Answers = {{mrNo}, {mrOk}};
  drop(q);
  EXPECT_EQ(QueriesRoot()->Count(), 2) << S(Dialogs.Shown.join('\n'));
}

} // namespace
