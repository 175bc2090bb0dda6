// The stored tabs of the explorer, node paths and the recent list.

#include "platform/registry/Registry.h"
#include "explorer/ExplorerDatabase.h"
#include "explorer/ExplorerTabs.h"
#include "tests/explorer/ExplorerTestSupport.h"

namespace {

const QString Key = QStringLiteral("\\Software\\Vantix\\ExplorerTest\\Forms\\DBExplorer\\Tabs");

class ExplorerTabsTest : public ExplorerTest {};

TEST_F(ExplorerTabsTest, TwelveTabsReturnInTheirOrder) {
  QList<TStoredTab> tabs;
  for (int i = 0; i < 12; ++i)
    tabs.append({{{"shop", 0}, {"", 2}}, QStringLiteral("tab %1").arg(i), i == 3});
  TExplorerTabs::SaveTabs(Key, tabs, 5);
  int visible = 0;
  const QList<TStoredTab> loaded = TExplorerTabs::LoadTabs(Key, visible);
  EXPECT_EQ(visible, 5);
  ASSERT_EQ(loaded.size(), 12);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(loaded[i].Name, QStringLiteral("tab %1").arg(i));
    EXPECT_EQ(loaded[i].Hidden, i == 3);
    ASSERT_EQ(loaded[i].Path.size(), 2);
    EXPECT_EQ(loaded[i].Path[1].Image, 2);
  }
}

TEST_F(ExplorerTabsTest, TabsWhoseValuesDoNotFitAreLeftOut) {
  struct Case {
    const char *Lines, *Images;
  } cases[] = {{"shop\nTables", "0,2,3"}, {"shop\nTables", "0"}, {"shop", "x"}, {"", ""}};
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(Key + "\\Tab0", true));
  reg.WriteString("PathStr", "good");
  reg.WriteString("PathImgIdx", "0");
  reg.WriteString("Name", "good");
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("%1\\Tab%2").arg(Key).arg(i + 1), true));
    reg.WriteString("PathStr", cases[i].Lines);
    reg.WriteString("PathImgIdx", cases[i].Images);
  }
  reg.CloseKey();
  int visible = 0;
  const QList<TStoredTab> loaded = TExplorerTabs::LoadTabs(Key, visible);
  EXPECT_EQ(visible, -1);
  ASSERT_EQ(loaded.size(), 1);
  EXPECT_EQ(loaded[0].Name, "good");
  EXPECT_FALSE(loaded[0].Hidden);
}

TEST_F(ExplorerTabsTest, PathsFoldTheStatesOfDatabasesAndHosts) {
  TTreeList tree;
  TTreeListNode *host = tree.Add();
  host->SetText("localhost");
  host->SetImageIndex(185);
  TTreeListNode *db = host->AddChild();
  db->SetText("db1");
  db->SetImageIndex(330);
  TTreeListNode *tables = db->AddChild();
  tables->SetText("Tables");
  tables->SetImageIndex(ExplorerFolderImage(2));
  const QList<TPathEntry> path = TExplorerTabs::BuildNodePath(tables, true, &ServerKind());
  ASSERT_EQ(path.size(), 3);
  EXPECT_EQ(path[0].Image, 11);
  EXPECT_EQ(path[1].Image, 0);
  EXPECT_EQ(path[1].Text, "db1");
  EXPECT_EQ(path[2].Text, "");
  EXPECT_EQ(TExplorerTabs::BuildNodePath(tables, false, &ServerKind())[2].Text, "Tables");
  for (int image : {1, 330})
    EXPECT_EQ(TExplorerTabs::PathImage(image), 0);
  for (int image : {121, 185, 329})
    EXPECT_EQ(TExplorerTabs::PathImage(image), 11);
}

TEST_F(ExplorerTabsTest, RecentEntriesAreKeptOnceAndMovedToTheTop) {
  Options()->SetRecentCount(1);
  for (int i = 0; i < 105; ++i)
    Explorer()->AddRecentItem("shop", QStringLiteral("t%1").arg(i), 2);
  EXPECT_EQ(Explorer()->RecentList().size(), 100);
  EXPECT_EQ(Explorer()->RecentList().first(), "t104 [shop]");
  Explorer()->AddRecentItem("shop", "t50", 2);
  EXPECT_EQ(Explorer()->RecentList().first(), "t50 [shop]");
  EXPECT_EQ(Explorer()->RecentList().size(), 100);
  Explorer()->AddRecentItem("shop", "t50", 3); // another image: another entry
  EXPECT_EQ(Explorer()->RecentList().size(), 100);
  EXPECT_EQ(Explorer()->RecentImages().first(), 3);
  Explorer()->ClearRecent("shop");
  EXPECT_TRUE(Explorer()->RecentList().isEmpty());
}

} // namespace
