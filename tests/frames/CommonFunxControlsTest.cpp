/*
 * Checks the shared control helpers on real widgets: combo boxes filled from string lists, links
 * on bars and popup menus, a main menu turned into bar items, navigation groups, trees and plain
 * forms. The tests share no fixture; each builds its widgets, calls the helpers and reads the
 * outcome back from the widgets. The object slot of a string list carries either an image number
 * or a database, depending on the flags given to the fill. Several helpers are also called with
 * null, which must be harmless.
 */
#include "frames/CommonFunx.h"

#include "metadata/BaseMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/ComponentTag.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"

#include <QAction>
#include <QActionGroup>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QString S(const char *text) {
  return QString::fromUtf8(text);
}

// Packs a plain number into the object slot of a string list. The result points at nothing, so it
// may only be turned back into a number and must not be used where the fill stores the objects
// themselves as values.
QObject *AsObject(int value) {
  return reinterpret_cast<QObject *>(quintptr(value));
}

} // namespace

TEST(ImageCombo, FillTakesImagesAndValuesAsAskedAndStaysSilent) {
  TAdvancedImageComboBox box;
  box.AddItem({S("first"), 7, 0});
  box.AddItem({S("second"), 7, 1});
  box.setCurrentIndex(1);
  // Attached after the selection above was made, so it counts only what the fill itself sends.
  QSignalSpy changed(&box, &QComboBox::currentIndexChanged);
  TStringList strings;
  strings.AddObject(S("Tables"), AsObject(36));
  strings.AddObject(S("Views"), AsObject(37));
  // The first flag takes each image from the object slot, hence 36 and 37 in place of the 5. The
  // second flag is false, so the strings are appended to the two items already there, and the last
  // one gets value 3.
  FillImageComboBox(&box, &strings, 5, true, false, false);
  ASSERT_EQ(box.count(), 4);
  EXPECT_EQ(box.ItemImageIndex(2), 36);
  EXPECT_EQ(box.ItemImageIndex(3), 37);
  EXPECT_EQ(box.ItemValue(3).toInt(), 3); // its position
  EXPECT_EQ(box.currentIndex(), 1);
  EXPECT_EQ(changed.count(), 0);
  // Cleared first: the remembered selection is taken again while it exists.
  FillImageComboBox(&box, &strings, 5, false, true, false);
  EXPECT_EQ(box.count(), 2);
  EXPECT_EQ(box.ItemImageIndex(0), 5);
  EXPECT_EQ(box.currentIndex(), 1);
  // The selection was at 1, but an empty list leaves no such position, so it falls back to -1 and
  // not to some other item.
  TStringList none;
  FillImageComboBox(&box, &none, 5, false, true, false);
  EXPECT_EQ(box.currentIndex(), -1);
  FillImageComboBox(nullptr, &strings, 5, false, true, false);
}

TEST(ImageCombo, DatabasesAsValuesTextsAndPositions) {
  TManagerDatabase shop;
  TManagerDatabase crm;
  TStringList strings;
  strings.AddObject(S("shop"), &shop);
  strings.AddObject(S("crm"), &crm);
  strings.Add(S("(none)"));
  TAdvancedImageComboBox box;
  // With the last flag set, the object from the list becomes the item's value. The third string
  // has no object, so choosing it can't give a database either.
  FillImageComboBox(&box, &strings, 0, false, true, true);
  // A database is a choice only while it is registered (the wizards' tests
  // choose registered ones); these two are not, as after an unregister.
  box.setCurrentIndex(1);
  EXPECT_EQ(box.ItemValue(1).value<QObject *>(), &crm);
  EXPECT_EQ(GetSelectedComboDatabase(&box), nullptr);
  box.setCurrentIndex(2);
  EXPECT_EQ(GetSelectedComboDatabase(&box), nullptr);
  EXPECT_EQ(GetSelectedComboDatabase(nullptr), nullptr);
  EXPECT_EQ(ImageComboIndexOfText(&box, S("CRM"), false), 1);
  EXPECT_EQ(ImageComboIndexOfText(&box, S("CRM"), true), -1);
  EXPECT_EQ(ImageComboIndexOfValue(&box, 0), -1); // objects and 0 are no values
  // Refilled without objects as values, so each item carries its position: 2 is found at index 2,
  // while the first item's 0 can't be looked up.
  FillImageComboBox(&box, &strings, 0, false, true, false);
  EXPECT_EQ(ImageComboIndexOfValue(&box, 2), 2);
  EXPECT_EQ(ImageComboIndexOfValue(&box, 0), -1); // only values above 0
  EXPECT_EQ(ImageComboIndexOfValue(nullptr, 1), -1);
}

TEST(BarRoutines, LinksOfAnActionTaggedLinksAndPopupLinks) {
  // Locals are destroyed in reverse order, so the manager goes before the form it was given.
  QWidget form;
  TBarManager manager(&form);
  QAction refresh(S("Refresh"));
  QAction other(S("Other"));
  TBar *bar = manager.AddBar(S("Tools"), S("Tools"));
  TBarButton *a = manager.CreateActionButton(&refresh);
  TBarButton *b = manager.CreateActionButton(&other);
  // The refresh button is linked twice and behind another one, so hiding by action has to reach
  // both of its links and leave the link at 0 alone.
  bar->ItemLinks()->Add(b);
  bar->ItemLinks()->Add(a);
  bar->ItemLinks()->Add(a);
  SetActionLinksVisible(bar->ItemLinks(), &refresh, false);
  EXPECT_TRUE(bar->ItemLinks()->Items(0)->Visible());
  EXPECT_FALSE(bar->ItemLinks()->Items(1)->Visible());
  EXPECT_FALSE(bar->ItemLinks()->Items(2)->Visible());
  // No item carries a tag yet and the answer is 0, not -1. Once the refresh button is tagged, the
  // first of its two links, at 1, is found.
  EXPECT_EQ(IndexOfTaggedLink(bar->ItemLinks()), 0);
  SetTag(a, 10000);
  EXPECT_EQ(IndexOfTaggedLink(bar->ItemLinks()), 1);

  TBarPopupMenu *popup = manager.CreatePopupMenu(S("pm"));
  popup->ItemLinks()->Add(b);
  SetPopupItemVisible(popup, b, false);
  EXPECT_FALSE(popup->ItemLinks()->Items(0)->Visible());
  b->SetVisible(false); // a hidden item's link is left alone
  SetPopupItemVisible(popup, b, true);
  EXPECT_FALSE(popup->ItemLinks()->Items(0)->Visible());
}

TEST(BarRoutines, MainMenuBecomesBarItems) {
  QMainWindow window;
  TBarManager manager(&window);
  QMenuBar menuBar;
  QMenu *file = menuBar.addMenu(S("&File"));
  QAction *open = file->addAction(S("&Open"));
  open->setObjectName(S("miOpen"));
  file->addSeparator();
  QAction *exit = file->addAction(S("E&xit"));
  exit->setObjectName(S("miExit"));
  QMenu *view = menuBar.addMenu(S("&View"));
  auto *group = new QActionGroup(view);
  for (const char *name : {"Tree", "List"}) {
    QAction *a = view->addAction(S(name));
    a->setCheckable(true);
    group->addAction(a);
  }
  // Picks the second action of the exclusive group, so the conversion has to carry over which one
  // is checked and not just press the first.
  group->actions().at(1)->setChecked(true);
  // A button of the action exists already and is reused.
  TBarButton *existing = manager.CreateActionButton(open);
  ConvertMainMenuToBar(&menuBar, &manager);

  TBar *main = nullptr;
  for (int i = 0; i < manager.BarCount(); ++i)
    if (manager.Bars(i)->IsMainMenu())
      main = manager.Bars(i);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->Caption(), S("Main Menu"));
  ASSERT_EQ(main->ItemLinks()->Count(), 2);
  auto *fileItem = qobject_cast<TBarSubItem *>(main->ItemLinks()->Items(0)->Item());
  ASSERT_NE(fileItem, nullptr);
  EXPECT_EQ(fileItem->Caption(), S("&File"));
  // The menu holds three entries, but the separator gets no link of its own. It survives as the
  // group start on the link that follows it, the one for Exit.
  ASSERT_EQ(fileItem->ItemLinks()->Count(), 2);
  EXPECT_EQ(fileItem->ItemLinks()->Items(0)->Item(), existing);
  EXPECT_FALSE(fileItem->ItemLinks()->Items(0)->BeginGroup());
  EXPECT_TRUE(fileItem->ItemLinks()->Items(1)->BeginGroup());
  // A new button is named after the action's object name with bb in front, and its category is the
  // menu's caption without the ampersand.
  EXPECT_EQ(fileItem->ItemLinks()->Items(1)->Item()->Name(), S("bbmiExit"));
  EXPECT_EQ(fileItem->ItemLinks()->Items(1)->Item()->Category(),
            manager.IndexOfCategory(S("File")));
  auto *viewItem = qobject_cast<TBarSubItem *>(main->ItemLinks()->Items(1)->Item());
  ASSERT_NE(viewItem, nullptr);
  auto *list = qobject_cast<TBarButton *>(viewItem->ItemLinks()->Items(1)->Item());
  auto *tree = qobject_cast<TBarButton *>(viewItem->ItemLinks()->Items(0)->Item());
  ASSERT_TRUE(list && tree);
  EXPECT_EQ(list->ButtonStyle(), TBarButton::bsChecked);
  // An exclusive action group becomes a group index that its buttons share. It must differ from 0,
  // or equal indexes would say nothing about a group.
  EXPECT_NE(list->GroupIndex(), 0);
  EXPECT_EQ(list->GroupIndex(), tree->GroupIndex());
  EXPECT_TRUE(list->Down());
  EXPECT_FALSE(tree->Down());
  EXPECT_GE(manager.IndexOfCategory(S("Menus")), 0);
  EXPECT_GE(manager.IndexOfCategory(S("View")), 0);
  // Converting again reuses the main-menu bar.
  ConvertMainMenuToBar(&menuBar, &manager);
  int mainBars = 0;
  for (int i = 0; i < manager.BarCount(); ++i)
    mainBars += manager.Bars(i)->IsMainMenu() ? 1 : 0;
  EXPECT_EQ(mainBars, 1);
}

TEST(NavBarRoutines, GroupIsVisibleWithAVisibleLinkOnly) {
  TNavBar bar;
  TNavBarGroup *group = bar.AddGroup(S("Actions"));
  TNavBarItem *a = bar.CreateItem(S("a"));
  TNavBarItem *b = bar.CreateItem(S("b"));
  group->CreateLink(a);
  group->CreateLink(b);
  // One hidden item is not enough: the link to b is still visible, so the group stays. It goes
  // only when the second item is hidden too.
  a->SetVisible(false);
  UpdateNavBarGroupVisible(group);
  EXPECT_TRUE(group->Visible());
  b->SetVisible(false);
  UpdateNavBarGroupVisible(group);
  EXPECT_FALSE(group->Visible());
  UpdateNavBarGroupVisible(nullptr);
}

TEST(ControlRoutines, ShowingEnablingTreesAndLevels) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  // Created without a parent: adding the widgets to the layout makes them children of the window,
  // which then deletes them.
  auto *edit = new QLineEdit;
  edit->setObjectName(S("edName"));
  auto *unnamed = new QLineEdit;
  auto *tree = new TTreeList;
  tree->setObjectName(S("tlItems"));
  layout->addWidget(edit);
  layout->addWidget(unnamed);
  layout->addWidget(tree);
  EXPECT_FALSE(IsControlShowing(edit)); // the window is not shown
  window.show();
  EXPECT_TRUE(IsControlShowing(edit));
  SetControlsEnabled(&window, false);
  EXPECT_FALSE(edit->isEnabled());
  // The edit without an object name keeps its state, so a control has to be named for
  // SetControlsEnabled to reach it.
  EXPECT_TRUE(unnamed->isEnabled());
  // The edit is still visible here, but a disabled control does not count as showing.
  EXPECT_FALSE(IsControlShowing(edit));
  SetControlsEnabled(&window, true);
  EXPECT_TRUE(IsControlShowing(edit));
  SetTreeListEnabled(tree, false, true);
  EXPECT_FALSE(tree->isEnabled());

  // An empty tree gives 0, the same as a tree with root nodes only, so 0 does not prove that there
  // are nodes.
  EXPECT_EQ(GetTreeListMaxLevel(tree), 0);
  TTreeListNode *a = tree->Add();
  a->SetText(S("a"));
  TTreeListNode *b = tree->Add();
  b->SetText(S("b"));
  // Two steps below the root node b, so this node is at level 2 and sets the maximum.
  TTreeListNode *deep = b->AddChild()->AddChild();
  EXPECT_EQ(GetTreeListMaxLevel(tree), 2);
  // Puts b in front of a and takes its subtree along, so the deep node is still at level 2
  // afterwards. A null node leaves the tree as it is.
  MoveTreeListNode(tree, b, a);
  EXPECT_EQ(tree->Items(0), b);
  EXPECT_EQ(deep->Level(), 2);
  MoveTreeListNode(tree, nullptr, a);
  EXPECT_FALSE(IsTreeListHitAtNode(nullptr));
  EXPECT_FALSE(IsGridHitAtCell(nullptr));
}
