// The host-or-database window base: one choice of a host or a connected
// database in both lists, worked on through private copies.

#include "frames/ChildWithNavBarF.h"
#include "frames/MyHostDatabaseF.h"

#include "frames/controls/cxTreeListComboBox.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"

#include "tests/frames/DBDependTestSupport.h"

namespace {

// Drives a window that works on a chosen host or database, and checks both of its lists, the
// private copies it connects and the number of change notices. A choice enters through Execute or
// SelectConnection; the window then connects its own copy, or falls back to nothing chosen, and
// calls ConnectionChanged, which this subclass counts. Host logins are answered by a hook shared
// by the class, which the fixture installs before a window opens and clears after the window is
// gone.
class TTestHostDatabase : public TfmMyHostDatabase {
public:
  void ConnectionChanged() override { ++Changes; }
  int Changes = 0;
};

class HostDatabaseWindowTest : public DBDependTest {
protected:
  void SetUp() override {
    DBDependTest::SetUp();
    // The hook reads LoginConfirmed when it is called, so a test can change the answer between two
    // selections. It captures the fixture, so it must not stay installed after the test.
    TfmMyHostDatabase::HostLoginHook() = [this](THost *host) {
      Logins << GetHostDisplayName(host);
      return LoginConfirmed;
    };
  }
  void TearDown() override {
    // The window goes first, while the hook and the base fixture's set-up still stand.
    if (Window)
      Window->Free();
    Process();
    TfmMyHostDatabase::HostLoginHook() = {};
    DBDependTest::TearDown();
  }
  TTestHostDatabase *Open() {
    Window = CreateForm<TTestHostDatabase>();
    Window->resize(640, 420);
    return Window;
  }
  // "text/image" of every entry in tree order.
  static QStringList Entries(TTreeList *tree) {
    QStringList result;
    // An empty tree starts at null and gives an empty list.
    for (TTreeListNode *node = tree->Count() ? tree->Items(0) : nullptr; node;
         node = node->GetNext())
      result << QStringLiteral("%1/%2").arg(node->Text()).arg(node->ImageIndex());
    return result;
  }
  // The text a host entry shows: host "h" with port 3306 gives "h:3306".
  QString Caption() const {
    return Sandbox.Host + QLatin1Char(':') + QString::number(Sandbox.Port);
  }

  // Turns null when the window is destroyed, so TearDown does not free it twice.
  QPointer<TTestHostDatabase> Window;
  QStringList Logins;
  bool LoginConfirmed = true;
};

TEST_F(HostDatabaseWindowTest, BothListsOfferHostsAndTheirConnectedDatabasesAndOnlyGrow) {
  TMyDatabase *shop = Connected(QStringLiteral("shop"), QStringLiteral("mysql"));
  TMyDatabase *other = Register(QStringLiteral("other"), QStringLiteral("mysql"));
  Open();
  // The database "other" is registered but not connected, so it is missing here. Host entries
  // carry image 11, databases 0 and the select entry -1.
  const QStringList first{"(Select Host or Database)/-1", Caption() + "/11", "shop/0"};
  EXPECT_EQ(Entries(Window->tlcConnect()->PopupTreeList()), first);
  EXPECT_EQ(Entries(Window->btvConnect()->Tree()), first);
  // A database connected meanwhile joins its host; one disconnected stays.
  ASSERT_TRUE(other->Connect());
  shop->Disconnect();
  // Opening the toolbar's drop-down refills both lists; it is as wide as
  // its place on the toolbar.
  QWidget anchor;
  anchor.resize(150, 22);
  Window->btvConnect()->ShowPopup(&anchor);
  QWidget *popup = Window->btvConnect()->Tree()->window();
  EXPECT_EQ(popup->width(), 150);
  popup->hide();
  // Now "other" follows "shop" under the same host, though "shop" is disconnected by this time.
  const QStringList later{"(Select Host or Database)/-1", Caption() + "/11", "shop/0", "other/0"};
  EXPECT_EQ(Entries(Window->tlcConnect()->PopupTreeList()), later);
  EXPECT_EQ(Entries(Window->btvConnect()->Tree()), later);
}

TEST_F(HostDatabaseWindowTest, ADatabaseIsWorkedOnThroughACopyWithItsOwnConnection) {
  TMyDatabase *shop = Connected(QStringLiteral("shop"), QStringLiteral("mysql"));
  Open();
  Window->Execute(shop);
  ASSERT_NE(Window->ManagerDatabase(), nullptr) << Dialogs.Shown.join('\n').toStdString();
  // A different object from the registration, so closing one connection need not touch the other.
  EXPECT_NE(Window->ManagerDatabase(), shop);
  EXPECT_EQ(Window->ManagerDatabase(), Window->ThisDatabase());
  EXPECT_TRUE(Window->ThisDatabase()->Active());
  // The registration's own connection is left alone.
  Window->ThisDatabase()->Disconnect();
  EXPECT_TRUE(shop->Active());
  // Connected again so that the following steps start from a working choice.
  ASSERT_TRUE(Window->ThisDatabase()->Connect());
  EXPECT_EQ(Window->GetDatabaseAlias(), QStringLiteral("shop"));
  // Only Execute counted; disconnecting and reconnecting the copy directly raised no notice.
  EXPECT_EQ(Window->Changes, 1);
  EXPECT_EQ(Window->btvConnect()->Text(), QStringLiteral("shop"));
  // The same choice again changes nothing.
  Window->SelectConnection(QStringLiteral("shop"), 0, 0);
  EXPECT_EQ(Window->Changes, 1);
  // An alias no registration has: no database, both lists on the select entry.
  Window->SelectConnection(QStringLiteral("nobody"), 0, 2);
  EXPECT_EQ(Window->ManagerDatabase(), nullptr);
  // Losing the choice is a change too: one from Execute plus one here.
  EXPECT_EQ(Window->Changes, 2);
  EXPECT_EQ(Window->btvConnect()->Text(), QStringLiteral("(Select Host or Database)"));
  EXPECT_EQ(Window->tlcConnect()->ItemNode()->Text(), QStringLiteral("(Select Host or Database)"));
}

TEST_F(HostDatabaseWindowTest, AHostIsChosenAfterItsLoginAndACancelledLoginLeavesNone) {
  TMyDatabase *shop = Register(QStringLiteral("shop"), QStringLiteral("mysql"));
  Open();
  LoginConfirmed = false;
  // The 11 matches the image of host entries in the lists; the database choices above pass 0.
  Window->SelectConnection(Caption(), 11, 2);
  EXPECT_EQ(Logins, QStringList({Caption()}));
  EXPECT_EQ(Window->ManagerHost(), nullptr);
  // A cancelled login is no error, so no message is shown.
  EXPECT_TRUE(Dialogs.Shown.isEmpty());

  LoginConfirmed = true;
  // The same caption is tried again in full, since the cancelled attempt left nothing chosen.
  Window->SelectConnection(Caption(), 11, 2);
  ASSERT_EQ(Window->ManagerHost(), Window->ThisHost()) << Dialogs.Shown.join('\n').toStdString();
  EXPECT_TRUE(Window->ThisHost()->Active());
  EXPECT_EQ(Window->GetHostCaption(), Caption());
  EXPECT_EQ(Window->tlcConnect()->ItemNode()->Text(), Caption());
  // The window's host has a connection of its own; the registration stays closed.
  EXPECT_FALSE(shop->Active());
}

TEST_F(HostDatabaseWindowTest, AFailedConnectionReturnsToNothingChosen) {
  TMyDatabase *shop = Register(QStringLiteral("shop"), QStringLiteral("mysql"));
  // Set before Execute, so that the window's copy takes over the wrong password.
  shop->SetPassword(QStringLiteral("wrong"));
  Open();
  Window->Execute(shop);
  EXPECT_EQ(Window->ManagerDatabase(), nullptr);
  // The failed attempt and the return to nothing chosen add up to a single notice.
  EXPECT_EQ(Window->Changes, 1);
  // Stops the test here when no message came, as first() needs a non-empty list.
  ASSERT_EQ(Dialogs.Shown.size(), 1);
  EXPECT_TRUE(Dialogs.Shown.first().contains(QStringLiteral("Access denied")))
      << Dialogs.Shown.first().toStdString();
  EXPECT_EQ(Window->btvConnect()->Text(), QStringLiteral("(Select Host or Database)"));
}

TEST_F(HostDatabaseWindowTest, TheSmallerBaseTypesItsDatabase) {
  TMyDatabase *shop = Register(QStringLiteral("shop"), QStringLiteral("mysql"));
  // Not held in Window, so TearDown does not know it and the test frees it itself.
  auto *window = CreateForm<TfmChildWithNavBar>();
  EXPECT_EQ(window->Database(), nullptr);
  window->SetManagerDatabase(shop);
  // The very object that was set, not a copy as with Execute, and it needs no connection.
  EXPECT_EQ(window->Database(), shop);
  window->Free();
}

} // namespace
