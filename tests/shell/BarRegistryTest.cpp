/*
 * Saves a bar layout to the registry, loads it into a second design and compares the links that
 * come out. A Build lays out one design on real bar objects, SaveUserLayout stores a user's
 * arrangement under the old executable, and LoadWith makes a new Build, loads from the same key
 * and returns the tool bar's links as text. The executable's file time decides between taking the
 * stored layout as it is and merging it with the design, so the tests steer this by passing
 * oldBuild or newBuild.
 */
#include "ShellTestSupport.h"

#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "shell/BarRegistry.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

namespace {

// Each Build creates a button for all of these, linked or not, so a stored link to a command that
// the new design has dropped still finds its item by name.
const QStringList kItems = {"bbNew", "bbOpen", "bbExport", "bbSave", "bbClose", "bbPrint"};

// One build's design: a tool bar and a File sub-menu on a menu bar, their
// links given as item names, "|" in front for a link that starts a group.
struct Build {
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  TBarManager *bm;
  TBar *bar;
  TBarSubItem *file;

  // The object names set here are also part of the INI section names in the earlier layout format,
  // as in [fmMain.bm.Bar0]; change them and the carry-over test no longer matches its stored text.
  Build(const QStringList &barLinks, const QStringList &fileLinks = {"bbNew", "|bbClose"}) {
    form->setObjectName(QStringLiteral("fmMain"));
    bm = new TBarManager(form.get());
    bm->setObjectName(QStringLiteral("bm"));
    for (const QString &name : kItems)
      bm->CreateButton(name, name.mid(2));
    file = bm->CreateSubItem(QStringLiteral("bsiFile"), QStringLiteral("&File"));
    bar = bm->AddBar(QStringLiteral("bmBar1"), QStringLiteral("Tool Bar"));
    TBar *menu = bm->AddBar(QStringLiteral("bmMenu"), QStringLiteral("Menu"));
    menu->ItemLinks()->Add(file);
    Fill(bar->ItemLinks(), barLinks);
    Fill(file->ItemLinks(), fileLinks);
  }
  // Replaces the whole list. "|bbClose" becomes a link to bbClose with the group flag set, "bbNew"
  // one without it.
  void Fill(TBarItemLinks *links, const QStringList &names) {
    links->Clear();
    for (const QString &name : names) {
      const bool group = name.startsWith('|');
      links->Add(bm->ItemByName(group ? name.mid(1) : name), group);
    }
  }
};

// The reverse of Fill: writes the links back in the same "|" notation, so expectations read like
// the designs.
QStringList Links(const TBarItemLinks *links) {
  QStringList names;
  for (int i = 0; i < links->Count(); ++i)
    names << (links->Items(i)->BeginGroup() ? "|" : "") + links->Items(i)->Item()->Name();
  return names;
}

// A failing store: the values after the layout cannot be written.
class TFailingBarRegistry : public TBarRegistry {
public:
  using TBarRegistry::TBarRegistry;

protected:
  // The base class writes first, so the exception arrives when the key already holds part of the
  // data.
  void WriteLayoutValues(TRegistry &reg) override {
    TBarRegistry::WriteLayoutValues(reg);
    throw std::runtime_error("disk full");
  }
};

class BarRegistryTest : public ShellTest {
protected:
  // Two different file times make the two builds distinguishable by age. The seconds are even
  // because a DOS time counts in steps of two seconds.
  void SetUp() override {
    ShellTest::SetUp();
    key = TestKey(QStringLiteral("Bars"));
    prevKey = TestKey(QStringLiteral("OldBars"));
    oldBuild = MakeExecutable(QStringLiteral("old"), QDateTime(QDate(2023, 1, 2), QTime(3, 4, 6)));
    newBuild =
        MakeExecutable(QStringLiteral("new"), QDateTime(QDate(2024, 3, 5), QTime(14, 30, 10)));
  }
  QString MakeExecutable(const QString &name, const QDateTime &time) {
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("exe");
    f.close(); // writing sets the time; set it after
    // setFileTime needs an open file, and ReadWrite, unlike WriteOnly, opens it without truncating
    // the content.
    EXPECT_TRUE(f.open(QIODevice::ReadWrite));
    EXPECT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    return path;
  }
  // The user's layout saved by a build with that design.
  void SaveUserLayout(const QStringList &design, const QStringList &user,
                      const QStringList &userFile = {},
                      const QStringList &fileDesign = {"bbNew", "|bbClose"}) {
    Build build(design, fileDesign);
    // The registry object has to exist before the user's links are filled in: the links on the
    // bars at this moment are what it keeps as the design.
    TBarRegistry registry(build.bm, prevKey, key);
    registry.SetExecutableFileName(oldBuild);
    build.Fill(build.bar->ItemLinks(), user);
    // An empty list means the File menu stays as designed, so this helper cannot store a menu that
    // the user emptied.
    if (!userFile.isEmpty())
      build.Fill(build.file->ItemLinks(), userFile);
    registry.Save();
  }
  // What a build with that design shows after loading.
  QStringList LoadWith(const QStringList &design, const QString &exe, bool *loaded = nullptr,
                       QStringList *file = nullptr,
                       const QStringList &fileDesign = {"bbNew", "|bbClose"}) {
    // A fresh Build makes sure that what shows up after loading comes from the registry or from
    // this design, not from the build that saved.
    Build build(design, fileDesign);
    TBarRegistry registry(build.bm, prevKey, key);
    registry.SetExecutableFileName(exe);
    const bool result = registry.Execute();
    if (loaded)
      *loaded = result;
    if (file)
      *file = Links(build.file->ItemLinks());
    return Links(build.bar->ItemLinks());
  }
  QTemporaryDir dir;
  QString key, prevKey, oldBuild, newBuild;
};

} // namespace

TEST_F(BarRegistryTest, WithoutStoredLayoutsTheDesignStays) {
  // Starts as true, so the check below proves that Execute() reported the missing layout.
  bool loaded = true;
  EXPECT_EQ(LoadWith({"bbNew", "|bbSave"}, newBuild, &loaded), (QStringList{"bbNew", "|bbSave"}));
  EXPECT_FALSE(loaded);
}

TEST_F(BarRegistryTest, TheSameBuildLoadsTheStoredLayoutAsItIs) {
  SaveUserLayout({"bbNew", "bbOpen", "|bbSave"}, {"bbOpen", "|bbSave"});
  bool loaded = false;
  // Export is in this design but must not appear: with the same file time the stored layout is
  // taken over without comparing designs.
  EXPECT_EQ(LoadWith({"bbNew", "bbOpen", "bbExport", "|bbSave"}, oldBuild, &loaded),
            (QStringList{"bbOpen", "|bbSave"}));
  EXPECT_TRUE(loaded);
}

TEST_F(BarRegistryTest, ANewBuildsCommandJoinsItsNeighboursAndRemovedOnesStayRemoved) {
  // The user took New off; the new build adds Export after Open.
  SaveUserLayout({"bbNew", "bbOpen", "|bbSave"}, {"bbOpen", "|bbSave"});
  // New is in both designs but not in the user's list, so it counts as removed. Export is missing
  // from the old design, so it counts as added and goes behind Open, its neighbour in the new
  // design.
  EXPECT_EQ(LoadWith({"bbNew", "bbOpen", "bbExport", "|bbSave"}, newBuild),
            (QStringList{"bbOpen", "bbExport", "|bbSave"}));
}

TEST_F(BarRegistryTest, ACommandTheNewBuildDroppedLeavesEveryList) {
  // Save was on the tool bar and in the File menu; the new build has it in neither.
  SaveUserLayout({"bbNew", "bbOpen", "|bbSave"}, {"bbSave", "bbOpen"},
                 {"bbSave", "bbNew", "|bbClose"}, {"bbNew", "|bbClose", "bbSave"});
  QStringList file;
  // Open stays without a group start although the new design has "|bbOpen": for a command known
  // before, the user's own grouping wins. New stays off the tool bar for the same reason.
  EXPECT_EQ(LoadWith({"bbNew", "|bbOpen"}, newBuild, nullptr, &file, {"bbNew", "|bbClose"}),
            (QStringList{"bbOpen"}));
  EXPECT_EQ(file, (QStringList{"bbNew", "|bbClose"}));
}

TEST_F(BarRegistryTest, NewCommandsFindTheirPlaceBeforeSuccessorsOrAsAGroupOfTheirOwn) {
  // Row 1: Export shares a group with Save in the new design, so it goes before Save and not after
  // Open. Row 2: Save started the group, so Export takes the "|" and Save loses it. Row 3: Print
  // is a group alone; the nearest earlier command is Save, whose group in the user's list ends
  // with Close, so Print follows Close. Row 4: nothing precedes Print in the design, so it lands
  // at index 1 with its own "|".
  struct Case {
    QStringList oldDesign, user, newDesign, expected;
  } cases[] = {
      // Before its successor, taking over the group start.
      {{"bbOpen", "|bbSave"},
       {"bbSave", "|bbOpen"},
       {"bbOpen", "|bbExport", "bbSave"},
       {"bbExport", "bbSave", "|bbOpen"}},
      {{"bbOpen", "|bbSave"},
       {"bbOpen", "|bbSave"},
       {"bbOpen", "|bbExport", "bbSave"},
       {"bbOpen", "|bbExport", "bbSave"}},
      // A group of its own after the group of the nearest earlier command.
      {{"bbOpen", "|bbSave"},
       {"bbOpen", "|bbSave", "bbClose"},
       {"bbOpen", "|bbSave", "|bbPrint"},
       {"bbOpen", "|bbSave", "bbClose", "|bbPrint"}},
      // With no earlier command in the list: at the second place.
      {{"bbOpen", "|bbSave"},
       {"bbClose", "bbSave"},
       {"|bbPrint", "|bbOpen", "|bbSave"},
       {"bbClose", "|bbPrint", "bbSave"}},
  };
  for (const Case &c : cases) {
    // All rows use the same key, so the layout of the row before has to go first.
    TRegistry().DeleteKey(key);
    SaveUserLayout(c.oldDesign, c.user);
    EXPECT_EQ(LoadWith(c.newDesign, newBuild), c.expected) << c.newDesign.join(' ').toStdString();
  }
}

TEST_F(BarRegistryTest, AnEmptyStandardBarMeansNoMerge) {
  SaveUserLayout({"bbNew", "bbOpen", "|bbSave"}, {"bbOpen", "|bbSave"});
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, false));
  // The design is replaced by zero bytes while the layout stays. The new build's age differs, so a
  // merge would be due, but without the old design an added command cannot be told from a removed
  // one, and Export stays out.
  reg.WriteBinaryData(QStringLiteral("StandardBar"), QByteArray());
  EXPECT_EQ(LoadWith({"bbNew", "bbOpen", "bbExport", "|bbSave"}, newBuild),
            (QStringList{"bbOpen", "|bbSave"}));
}

TEST_F(BarRegistryTest, AFailingSaveRemovesTheKey) {
  Build build({"bbNew", "|bbSave"});
  TFailingBarRegistry registry(build.bm, prevKey, key);
  // The exception must end inside Save(); if it came through, the test would fail here.
  registry.Save();
  // The key goes as a whole, so a later load finds no half-written layout and falls back to the
  // design, as the check below shows.
  EXPECT_FALSE(TRegistry(KEY_READ).KeyExists(key));
  bool loaded = true;
  EXPECT_EQ(LoadWith({"bbNew", "|bbSave"}, newBuild, &loaded), (QStringList{"bbNew", "|bbSave"}));
  EXPECT_FALSE(loaded);
}

TEST_F(BarRegistryTest, TheSaveStoresTheAgeAndTheDesign) {
  Build build({"bbNew", "|bbSave"});
  TBarRegistry registry(build.bm, prevKey, key);
  registry.SetExecutableFileName(newBuild);
  // Changes the bar after the registry object took the design, so StandardBar must hold New and
  // Save, not the single link shown now.
  build.Fill(build.bar->ItemLinks(), {"bbSave"});
  registry.Save();
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  // The cast lets the stored integer compare as unsigned; from 2044 on the year would reach the
  // top bit of the 32-bit value.
  EXPECT_EQ(quint32(reg.ReadInteger(QStringLiteral("BarAge"))),
            TBarRegistry::FileDosDateTime(newBuild));
  EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("StandardBar")), registry.Design());
  EXPECT_TRUE(reg.ValueExists(QStringLiteral("Layout")));
}

TEST_F(BarRegistryTest, AnEarlierVersionsLayoutIsCarriedOverAndMerged) {
  {
    // The inner block closes this registry object before the load starts. The earlier format keeps
    // the user's layout as nested keys, one per bar and link, and the design as one INI text.
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(prevKey, true));
    // The earlier design, as INI text: New, Open | Save.
    reg.WriteString(
        QStringLiteral("StandardBar"),
        QStringLiteral("[fmMain.bm.Main]\r\nBarCount=1\r\n"
                       "[fmMain.bm.Bar0]\r\nCaption=Tool Bar\r\nRow=0\r\nVisible=1\r\n"
                       "ItemLinkCount=3\r\n"
                       "[fmMain.bm.Bar0.ItemLink0]\r\nItemName=bbNew\r\n"
                       "[fmMain.bm.Bar0.ItemLink1]\r\nItemName=bbOpen\r\n"
                       "[fmMain.bm.Bar0.ItemLink2]\r\nItemName=bbSave\r\nBeginGroup=1\r\n"));
    // The user's earlier layout: Open | Save.
    reg.WriteInteger(QStringLiteral("BarCount"), 1);
    ASSERT_TRUE(reg.OpenKey(prevKey + QStringLiteral("\\Bar0"), true));
    reg.WriteString(QStringLiteral("Caption"), QStringLiteral("Tool Bar"));
    reg.WriteInteger(QStringLiteral("ItemLinkCount"), 2);
    ASSERT_TRUE(reg.OpenKey(prevKey + QStringLiteral("\\Bar0\\ItemLink0"), true));
    reg.WriteString(QStringLiteral("ItemName"), QStringLiteral("bbOpen"));
    ASSERT_TRUE(reg.OpenKey(prevKey + QStringLiteral("\\Bar0\\ItemLink1"), true));
    reg.WriteString(QStringLiteral("ItemName"), QStringLiteral("bbSave"));
    reg.WriteBool(QStringLiteral("BeginGroup"), true);
  }
  bool loaded = false;
  // New is in the earlier design but not in the user's links, so it stays removed; Export is in
  // neither, so it joins after Open.
  EXPECT_EQ(LoadWith({"bbNew", "bbOpen", "bbExport", "|bbSave"}, newBuild, &loaded),
            (QStringList{"bbOpen", "bbExport", "|bbSave"}));
  EXPECT_TRUE(loaded);
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(key));
  EXPECT_TRUE(reg.ValueExists(QStringLiteral("Layout")));
  EXPECT_FALSE(reg.ReadBinaryData(QStringLiteral("StandardBar")).isEmpty());
  // The carry-over writes layout and design under the new key but no age, since the earlier key
  // had none to take.
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("BarAge")));
}

TEST_F(BarRegistryTest, ResetGoesBackToTheDesign) {
  Build build({"bbNew", "|bbSave"});
  TBarRegistry registry(build.bm, prevKey, key);
  build.Fill(build.bar->ItemLinks(), {"bbClose"});
  // Empties the menu, so Reset has to rebuild a list without any links as well as replace a
  // changed one.
  build.Fill(build.file->ItemLinks(), {});
  registry.Reset(true);
  EXPECT_EQ(Links(build.bar->ItemLinks()), (QStringList{"bbNew", "|bbSave"}));
  EXPECT_EQ(Links(build.file->ItemLinks()), (QStringList{"bbNew", "|bbClose"}));
  // Reset(true) brings the links back but leaves the tool bar hidden.
  EXPECT_FALSE(build.bar->Visible());
}

// The year counts from 1980 (2024 gives 44) and the seconds are halved (10 gives 5). The date
// fills the high 16 bits, so a later file gives a larger number.
TEST_F(BarRegistryTest, TheAgeIsTheFilesTimeAsADosDateAndTime) {
  // 2024-03-05 14:30:10: date (44 << 9 | 3 << 5 | 5), time (14 << 11 | 30 << 5 | 5).
  EXPECT_EQ(TBarRegistry::FileDosDateTime(newBuild),
            (quint32((44 << 9) | (3 << 5) | 5) << 16) | quint32((14 << 11) | (30 << 5) | 5));
  // A file that does not exist gives 0 instead of an error.
  EXPECT_EQ(TBarRegistry::FileDosDateTime(dir.filePath(QStringLiteral("missing"))), 0u);
  const QString ancient =
      MakeExecutable(QStringLiteral("ancient"), QDateTime(QDate(1975, 6, 1), QTime(12, 0)));
  // A DOS date cannot express a year before 1980, so 1975 gives 0 too.
  EXPECT_EQ(TBarRegistry::FileDosDateTime(ancient), 0u);
}
