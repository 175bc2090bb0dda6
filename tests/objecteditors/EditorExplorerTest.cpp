// The small explorer of the editor window: its nodes are rebuilt with the
// focused node's place kept (or clamped when the tree shrank), it shows by
// the table editor's option, roots show their counts and items their
// descriptions, and the main window's explorer command follows the window.

#include "objecteditors/DBDependObjWithExplorerF.h"

#include "appcore/ToolOptions.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"

#include "tests/frames/DBDependTestSupport.h"
#include "tests/support/WindowShots.h"

#include <QAction>

namespace {

// Two roots (images 36 and 44) with as many children as asked.
class TExplorerEditor : public TfmDBDependObjWithExplorer {
public:
  int ObjectType() const override { return 1; }
  void ShowSQLHelp() override {}
  TMetaObject *FindObjectByName(const QString &) override { return nullptr; }
  TMetaObject *CreateNewObject() override { return nullptr; }
  bool IsObjectKnown(const QString &) override { return true; }
  using TfmDBDependObjWithExplorer::FormActivate;
  // Read on each fill, so a new value shows only after the next refresh of the items.
  int Children = 3;

protected:
  void CreateExplorerRootNodes() override {
    // The image index doubles as the root's text, and the tests look a root up by it: 44 is the
    // second root, Items(1).
    for (int image : {36, 44}) {
      TTreeListNode *root = tlExplorerTree()->Add();
      root->SetText(QString::number(image));
      root->SetImageIndex(image);
    }
  }
  // The argument is ignored: both roots are refilled whatever is passed, so a call with -1 and a
  // full refresh give the same children.
  void FillExplorerItems(int) override {
    for (int i = 0; i < tlExplorerTree()->Count(); ++i) {
      TTreeListNode *root = tlExplorerTree()->Items(i);
      // Without this a second fill would append to the first, giving six children instead of
      // three, and the counts and indexes checked below would be off.
      root->DeleteChildren();
      for (int c = 0; c < Children; ++c) {
        TTreeListNode *child = root->AddChild();
        child->SetText(QString("item%1").arg(c));
        // Only item1 gets a description that isn't blank. The last value is the child's index,
        // which the focus test reads back as ObjData.
        SetExplObject(
            child, {QString("item%1").arg(c), QString(), c == 1 ? "int(11)" : " ", 4, unsigned(c)});
      }
    }
  }
};

using EditorExplorerTest = DBDependTest;

} // namespace

// Focus is compared by position, root and child index, because a refill deletes the child nodes
// and adds new ones. A node pointer taken before a refresh must not be used after it, so each
// check asks the tree again.
TEST_F(EditorExplorerTest, RefreshKeepsOrClampsTheFocusedNode) {
  auto *w = CreateForm<TExplorerEditor>();
  w->RefreshExplorer();
  TTreeList *tree = w->tlExplorerTree();
  EXPECT_EQ(tree->FocusedNode(), tree->Items(0));
  tree->SetFocusedNode(tree->Items(1)->Items(2));
  w->RefreshExplorer();
  EXPECT_EQ(tree->FocusedNode(), tree->Items(1)->Items(2));
  EXPECT_EQ(TfmDBDependObjWithExplorer::ExplObjectOf(tree->FocusedNode())->ObjData, 2u);
  // The focus was on child 2 of the second root. With one child left, index 2 is clamped to 0, and
  // the focus stays under the same root rather than moving to the first.
  w->Children = 1;
  w->RefreshExplorerItems(-1);
  EXPECT_EQ(tree->FocusedNode(), tree->Items(1)->Items(0));
  EXPECT_EQ(w->FindExplorerRootNode(44), tree->Items(1));
  EXPECT_EQ(w->FindExplorerRootNode(13), nullptr);
  w->Free();
}

TEST_F(EditorExplorerTest, ShowsByTheTableEditorOption) {
  Settings().Tools()->TableEditor()->SetShowObjExplorer(false);
  auto *w = CreateForm<TExplorerEditor>();
  w->LoadSettings();
  EXPECT_FALSE(w->ExplorerVisible());
  Settings().Tools()->TableEditor()->SetShowObjExplorer(true);
  w->LoadSettings();
  EXPECT_TRUE(w->ExplorerVisible());
  w->Free();
}

TEST_F(EditorExplorerTest, RootsShowTheirCountsAndItemsTheirDescriptions) {
  auto *w = CreateForm<TExplorerEditor>();
  w->RefreshExplorer();
  TTreeList *tree = w->tlExplorerTree();
  EXPECT_EQ(TfmDBDependObjWithExplorer::ExplorerNodeNote(tree->Items(0)), "(3)");
  EXPECT_EQ(TfmDBDependObjWithExplorer::ExplorerNodeNote(tree->Items(0)->Items(1)), "[int(11)]");
  // A blank description and a node without a record show nothing more.
  EXPECT_EQ(TfmDBDependObjWithExplorer::ExplorerNodeNote(tree->Items(0)->Items(0)), "");
  // The fill made children 0 to 2, so this one is Items(3). It gets text but no SetExplObject
  // call.
  tree->Items(1)->AddChild()->SetText("bare");
  EXPECT_EQ(TfmDBDependObjWithExplorer::ExplorerNodeNote(tree->Items(1)->Items(3)), "");
  tree->Items(0)->SetExpanded(true);
  w->resize(640, 420);
  w->show();
  Process();
  Shoot(w, "editor-explorer");
  // An empty root has an empty note, not "(0)".
  w->Children = 0;
  w->RefreshExplorerItems(-1);
  EXPECT_EQ(TfmDBDependObjWithExplorer::ExplorerNodeNote(tree->Items(0)), "");
  w->Free();
}

TEST_F(EditorExplorerTest, TheMainExplorerCommandNamesTheObjectAndFollowsTheExplorer) {
  QAction command("Object Explorer");
  ShellHooks().MainCommand = [&command](const QString &name) {
    return name == "aViewObjExplorer" ? &command : nullptr;
  };
  auto *w = CreateForm<TExplorerEditor>();
  w->SetObjectName("orders");
  w->SetExplorerVisible(true);
  w->FormActivate();
  EXPECT_EQ(command.text(), "Object Explorer - \"orders\"");
  EXPECT_TRUE(command.isChecked());
  w->SetExplorerVisible(false);
  // The command is checked only after FormActivate has run again with the explorer hidden.
  w->FormActivate();
  EXPECT_FALSE(command.isChecked());
  w->Free();
}
