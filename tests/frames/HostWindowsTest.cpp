// The host-bound window bases: the two host lists with their fixed entry,
// following the registrations, switching and connecting the working host,
// the list commands, and the columns kept in "ColWidths".

#include "frames/MyHostWithListF.h"

#include "frames/CommonFunx.h"
#include "metadata/MySQLMetaDatabase.h"
#include "metadata/ServObjMeta.h"

#include "foundation/forms/FormPlacement.h"
#include "foundation/storage/PropRoutines.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"

#include "tests/frames/DBDependTestSupport.h"

#include <QMenu>

namespace {

// A list window of three columns that counts its commands.
class TTestHostList : public TfmMyHostWithList {
public:
  TTestHostList() {
    for (const char *caption : {"Name", "Host", "Comment"})
      tlList()->CreateColumn(QLatin1String(caption))->SetWidth(90);
  }
  void AddItem() override { ++Adds; }
  void EditItem() override { ++Edits; }
  void DoRefresh() override {
    ++Refreshes;
    tlList()->Clear();
    tlList()->Add()->SetText(QStringLiteral("row"));
  }
  int Adds = 0;
  int Edits = 0;
  int Refreshes = 0;
};

class HostWindowsTest : public DBDependTest {
protected:
  void TearDown() override {
    if (Window)
      Window->Free();
    Process();
    DBDependTest::TearDown();
  }
  TTestHostList *Open() {
    Window = CreateForm<TTestHostList>();
    Window->resize(700, 480);
    Window->show();
    Process();
    return Window;
  }
  QStringList Servers() const {
    QStringList texts;
    for (int i = 0; i < Window->cbServers()->count(); ++i)
      texts << Window->cbServers()->itemText(i);
    return texts;
  }
  void Update() {
    Window->UpdateActions();
    Process();
  }
  QString SandboxCaption() const {
    return Sandbox.Host + QLatin1Char(':') + QString::number(Sandbox.Port);
  }

  QPointer<TTestHostList> Window;
};

TEST_F(HostWindowsTest, WithoutRegistrationsOnlyTheFixedEntryIsOfferedAndNothingIsEnabled) {
  Open();
  EXPECT_EQ(Servers(), QStringList({"(Select the server)"}));
  EXPECT_EQ(Window->bcbHosts()->Items(), Servers());
  EXPECT_EQ(Window->cbServers()->currentIndex(), 0);
  Update();
  for (QAction *action : {Window->aRefresh(), Window->aAdd(), Window->aEdit(), Window->aDelete()})
    EXPECT_FALSE(action->isEnabled()) << action->objectName().toStdString();
  // No export wizard is built in: the command is not offered.
  EXPECT_FALSE(Window->aExportList()->isVisible());
}

TEST_F(HostWindowsTest, TheHostListsFollowTheRegistrationsBehindTheFixedEntry) {
  RegisterOffline(QStringLiteral("m"))->SetHost(QStringLiteral("m.invalid"));
  Open();
  EXPECT_EQ(Servers(), QStringList({"(Select the server)", "m.invalid:1"}));
  // A new host goes to its sorted place in both lists.
  RegisterOffline(QStringLiteral("b"))->SetHost(QStringLiteral("b.invalid"));
  RegisterOffline(QStringLiteral("z"))->SetHost(QStringLiteral("z.invalid"));
  Window->DBListChanged();
  EXPECT_EQ(Servers(),
            QStringList({"(Select the server)", "b.invalid:1", "m.invalid:1", "z.invalid:1"}));
  EXPECT_EQ(Window->bcbHosts()->Items(), Servers());
  // The last database of a host unregistered takes the host along, unless it is shown.
  Window->SelectHostCaption(QStringLiteral("z.invalid:1"));
  Repository().Databases()->Delete(2);
  Repository().Databases()->Delete(1);
  Window->DBListChanged();
  EXPECT_EQ(Servers(), QStringList({"(Select the server)", "m.invalid:1", "z.invalid:1"}));
  EXPECT_EQ(Window->cbServers()->currentText(), QStringLiteral("z.invalid:1"));
  EXPECT_EQ(Window->bcbHosts()->Items(), Servers());
}

TEST_F(HostWindowsTest, ChoosingAHostConnectsTheWindowsOwnHostAndTheFirstEntryLetsItGo) {
  TMyDatabase *db = Register(QStringLiteral("sand"), QStringLiteral("mysql"));
  Open();
  ASSERT_EQ(Servers(), QStringList({"(Select the server)", SandboxCaption()}));
  Window->cbServers()->setCurrentIndex(1);
  Process();
  ASSERT_TRUE(Window->IsHostActive()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_NE(Window->Host(), nullptr);
  EXPECT_FALSE(db->Active()); // the window's host is its own connection
  EXPECT_EQ(Window->bcbHosts()->ItemIndex(), 1);
  EXPECT_FALSE(Window->Host()->LoginPrompt());
  Update();
  EXPECT_TRUE(Window->aRefresh()->isEnabled());
  EXPECT_TRUE(Window->aAdd()->isEnabled());
  EXPECT_FALSE(Window->aEdit()->isEnabled());
  Window->aRefresh()->trigger();
  EXPECT_EQ(Window->Refreshes, 1);
  Window->tlList()->SetFocusedNode(Window->tlList()->Items(0));
  Update();
  EXPECT_TRUE(Window->aEdit()->isEnabled());
  Window->aEdit()->trigger();
  EXPECT_EQ(Window->Edits, 1);

  // Back to the first entry: disconnected, and the list is emptied.
  Window->bcbHosts()->SetItemIndex(0);
  Window->bcbHosts()->OnChange(Window->bcbHosts());
  Process();
  EXPECT_EQ(Window->cbServers()->currentIndex(), 0);
  EXPECT_FALSE(Window->IsHostActive());
  EXPECT_EQ(Window->tlList()->Count(), 0);
  Update();
  EXPECT_FALSE(Window->aRefresh()->isEnabled());
}

TEST_F(HostWindowsTest, AHostNoRegistrationNamesEndsTheSwitchWithoutAHost) {
  Register(QStringLiteral("sand"), QStringLiteral("mysql"));
  Open();
  // A caption that lost its registration after the list was filled.
  AddImageComboItem(Window->cbServers(), QStringLiteral("gone.invalid"), 11, 2);
  Window->cbServers()->setCurrentIndex(2);
  Process();
  EXPECT_EQ(Dialogs.Shown, QStringList({"Can't find the host 'gone.invalid' in the tree."}));
  EXPECT_FALSE(Window->IsHostActive());
  EXPECT_EQ(Window->ManagerDatabase(), nullptr);
  EXPECT_EQ(Window->cbServers()->currentIndex(), 0);
}

TEST_F(HostWindowsTest, AGivenDatabaseShowsItsHostAndStaysTheWindowsDatabase) {
  TMyDatabase *db = Connected(QStringLiteral("sand"), QStringLiteral("mysql"));
  Open();
  Window->SetManagerDatabase(db);
  Process();
  EXPECT_EQ(Window->cbServers()->currentText(), SandboxCaption());
  EXPECT_TRUE(Window->IsHostActive());
  EXPECT_EQ(Window->ManagerDatabase(), db);
}

TEST_F(HostWindowsTest, StoredColumnWidthsRestoreWidthsAndVisibility) {
  Open();
  const QString key = Window->FormStorage()->IniFileName() + QLatin1Char('\\') +
                      Window->FormStorage()->IniSection() + QStringLiteral("\\ListView");
  struct TCase {
    QList<int> Stored;
    QList<int> Widths;
    QList<bool> Visible;
  };
  const TCase cases[] = {
      // Column 0 is never hidden; 20 or less keeps the designed width, the sign hides.
      {{-120, 15, -18}, {120, 90, 90}, {true, true, false}},
      {{60, -140, 200}, {60, 140, 200}, {true, false, true}},
      // Fewer values than columns restore the leading columns only.
      {{70}, {70, 90, 90}, {true, true, true}},
  };
  for (const TCase &c : cases) {
    for (int i = 0; i < 3; ++i) {
      Window->tlList()->Columns(i)->SetWidth(90);
      Window->tlList()->Columns(i)->SetVisible(true);
    }
    TRegistry(HKEY_CURRENT_USER).DeleteKey(key);
    WriteRegIntArray(c.Stored, HKEY_CURRENT_USER, QChar(), QStringLiteral("ColWidths"), key);
    Window->LoadColumns();
    for (int i = 0; i < 3; ++i) {
      TTreeListColumn *column = Window->tlList()->Columns(i);
      EXPECT_EQ(column->Visible(), c.Visible.at(i)) << i;
      column->SetVisible(true); // a hidden column shows its width again
      EXPECT_EQ(column->Width(), c.Widths.at(i)) << i;
    }
  }
  // Hidden through the Columns menu, a column is stored with its width negated.
  Window->tlList()->Columns(1)->SetWidth(75);
  auto *hostButton =
      qobject_cast<TBarButton *>(Window->bsiColumns()->ItemLinks()->Items(0)->Item());
  hostButton->Click();
  Window->SaveColumns();
  QList<int> saved{0, 0, 0};
  ReadRegIntArray(saved, HKEY_CURRENT_USER, QChar(), QStringLiteral("ColWidths"), key);
  EXPECT_EQ(saved, QList<int>({70, -75, 90}));
  Window->tlList()->Columns(1)->SetVisible(true);
  Window->LoadColumns();
  EXPECT_FALSE(Window->tlList()->Columns(1)->Visible());
}

TEST_F(HostWindowsTest, TheColumnsMenuOffersEveryColumnButTheFirst) {
  Open();
  TBarItemLinks *links = Window->bsiColumns()->ItemLinks();
  ASSERT_EQ(links->Count(), 2);
  auto *host = qobject_cast<TBarButton *>(links->Items(0)->Item());
  EXPECT_EQ(host->Caption(), QStringLiteral("Host"));
  EXPECT_TRUE(host->Down());
  host->Click(); // as a click in the menu: up, and the column hides
  EXPECT_FALSE(Window->tlList()->Columns(1)->Visible());
  Window->tlList()->Columns(1)->SetVisible(true);
  Window->bsiColumnsPopup();
  EXPECT_TRUE(host->Down());
}

// --- the host box of the host-level windows --------------------------------------------------

TEST_F(HostWindowsTest, AHostBoxOffersConnectedHostsThenListedOnesAndAnswersOnlyListedHosts) {
  TMyDatabase *shop = Connected(QStringLiteral("shop"), QStringLiteral("mysql"));
  RegisterOffline(QStringLiteral("far")); // not connected: not offered
  auto made = std::make_unique<TMyHost>();
  made->SetName(QStringLiteral("other.invalid"));
  made->SetPort(QStringLiteral("3310"));
  TServObjHost *other = HostList().Add(std::move(made));
  struct TClear {
    ~TClear() { HostList().Clear(); }
  } clear;
  TAdvancedImageComboBox box;
  FillHostsCombo(&box);
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.itemText(0), SandboxCaption());
  EXPECT_EQ(box.itemText(1), QStringLiteral("other.invalid:3310"));
  EXPECT_EQ(box.ItemImageIndex(0), 11);
  EXPECT_EQ(box.ItemImageIndex(1), 11);
  // The connected registration's host is not listed yet: no host.
  box.setCurrentIndex(0);
  EXPECT_EQ(GetSelectedComboHost(&box), nullptr);
  box.setCurrentIndex(1);
  EXPECT_EQ(GetSelectedComboHost(&box), other);
  // Listed meanwhile, it carries its host; a refill keeps the selection.
  TServObjHost *sandboxHost =
      HostList().GetByName(shop->Host(), shop->Port(), Repository().Databases(), dbctDirect);
  ASSERT_NE(sandboxHost, nullptr);
  FillHostsCombo(&box);
  ASSERT_EQ(box.count(), 2);
  EXPECT_EQ(box.currentIndex(), 1);
  box.setCurrentIndex(0);
  EXPECT_EQ(GetSelectedComboHost(&box), sandboxHost);
  // A host that left the list is never answered, though its item stays.
  box.setCurrentIndex(1);
  HostList().Remove(other);
  EXPECT_EQ(GetSelectedComboHost(&box), nullptr);
  EXPECT_EQ(GetSelectedComboHost(nullptr), nullptr);
}

} // namespace
