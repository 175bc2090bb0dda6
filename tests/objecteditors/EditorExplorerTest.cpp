// The small explorer of the editor window: its nodes are rebuilt with the
// focused node's place kept (or clamped when the tree shrank), and it shows
// by the table editor's option.

#include "objecteditors/DBDependObjWithExplorerF.h"

#include "appcore/ToolOptions.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"

#include "tests/frames/DBDependTestSupport.h"

namespace {

// Two roots (images 36 and 44) with as many children as asked.
class TExplorerEditor : public TfmDBDependObjWithExplorer {
public:
  int ObjectType() const override { return 1; }
  void ShowSQLHelp() override {}
  TMetaObject *FindObjectByName(const QString &) override { return nullptr; }
  TMetaObject *CreateNewObject() override { return nullptr; }
  int Children = 3;

protected:
  void CreateExplorerRootNodes() override {
    for (int image : {36, 44}) {
      TTreeListNode *root = tlExplorerTree()->Add();
      root->SetText(QString::number(image));
      root->SetImageIndex(image);
    }
  }
  void FillExplorerItems(int) override {
    for (int i = 0; i < tlExplorerTree()->Count(); ++i) {
      TTreeListNode *root = tlExplorerTree()->Items(i);
      root->DeleteChildren();
      for (int c = 0; c < Children; ++c) {
        TTreeListNode *child = root->AddChild();
        child->SetText(QString("item%1").arg(c));
        SetExplObject(child, {QString("item%1").arg(c), QString(), QString(), 4, unsigned(c)});
      }
    }
  }
};

using EditorExplorerTest = DBDependTest;

} // namespace

TEST_F(EditorExplorerTest, RefreshKeepsOrClampsTheFocusedNode) {
  auto *w = CreateForm<TExplorerEditor>();
  w->RefreshExplorer();
  TTreeList *tree = w->tlExplorerTree();
  EXPECT_EQ(tree->FocusedNode(), tree->Items(0));
  tree->SetFocusedNode(tree->Items(1)->Items(2));
  w->RefreshExplorer();
  EXPECT_EQ(tree->FocusedNode(), tree->Items(1)->Items(2));
  EXPECT_EQ(TfmDBDependObjWithExplorer::ExplObjectOf(tree->FocusedNode())->ObjData, 2u);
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
