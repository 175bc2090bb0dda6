/*
 * Runs the shell's child windows through creation, placement, bars, shortcuts, messages and
 * closing, both as free windows and inside an MDI area. Small subclasses count calls or keep what
 * they receive, and a message sink stands in for the main window or the explorer. ChildTest points
 * the ShellHooks functions at test keys, so a child stores its state when freed and the next child
 * of the same type reads it back. Settings that shape a window, such as the bar type or the MDI
 * style, are set before CreateForm because they take effect during creation.
 */
#include "ShellTestSupport.h"

#include "metadata/BaseMeta.h"
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/Splitter.h"
#include "shell/BaseChildWithNavBarF.h"
#include "shell/WindowMessages.h"
#include "tests/support/Screenshots.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A child with one line edit and, on request, one tool bar. It keeps the texts and values sent to
// it and counts the caption updates.
class TfmTestChild : public TfmBaseChild {
  Q_OBJECT
public:
  explicit TfmTestChild(QWidget *owner = nullptr) : TfmBaseChild(owner) {
    setWindowTitle(QStringLiteral("Test child"));
    auto *layout = new QVBoxLayout(ClientArea());
    layout->addWidget(new QLabel(QStringLiteral("content")));
    edit = new QLineEdit;
    layout->addWidget(edit);
    // Without bars no bar manager is made and ToolBar() returns null, so both kinds of child are
    // covered by one class.
    if (withBars) {
      TBarManager *bm = CreateBarManager();
      toolBar = bm->AddBar(QStringLiteral("bmBar1"), QStringLiteral("Tool Bar"));
      toolBar->ItemLinks()->Add(bm->CreateActionButton(aDefaultSize()));
    }
    resize(400, 300);
  }
  // Type 1 leads to the "Tables" section through the fixture's ObjectTypeSection hook; Stored()
  // and Store() use that same key.
  int ObjectType() const override { return 1; }
  TBar *ToolBar() const override { return toolBar; }
  // Counts after the base class has done its work, so tests can compare the count before and after
  // a step.
  void FormatCaption() override {
    TfmBaseChild::FormatCaption();
    ++formatCaption;
  }
  void ExternalTextReceived(const QString &text) override { received = text; }
  void ExternalValueReceived(qintptr value) override { receivedValue = value; }

  // Static because the constructor reads it, before a test could set a member. SetUp puts it back
  // to false, since it outlives a single test.
  static inline bool withBars = false;
  TBar *toolBar = nullptr;
  QLineEdit *edit;
  int formatCaption = 0;
  QString received;
  qintptr receivedValue = 0;
};

// Counts its own creation and show steps.
class TfmCountingChild : public TfmTestChild {
  Q_OBJECT
public:
  using TfmTestChild::TfmTestChild;
  // Virtual calls made during a base class constructor do not reach this override, so the count
  // rises only when the creation step runs on the finished object.
  void FormCreate() override {
    TfmTestChild::FormCreate();
    ++created;
  }
  void FormShow() override {
    TfmTestChild::FormShow();
    ++shown;
  }
  int created = 0;
  int shown = 0;
};

class TfmTestNavChild : public TfmBaseChildWithNavBar {
  Q_OBJECT
public:
  explicit TfmTestNavChild(QWidget *owner = nullptr) : TfmBaseChildWithNavBar(owner) {}
  // Type 8 gives the navigation bar key CommonNavBars\Type8, which the width tests read directly.
  int ObjectType() const override { return 8; }
};

// Records the messages a window of the main window or the explorer receives.
class TMessageSink : public QWidget {
public:
  bool event(QEvent *event) override {
    // Event types above QEvent::User are taken as window messages and stop here; the others go to
    // QWidget. Both lists grow together, so params[i] belongs to messages[i].
    if (event->type() > QEvent::User) {
      messages << static_cast<TWindowMessageEvent *>(event)->Message();
      params << static_cast<TWindowMessageEvent *>(event)->WParam();
      event->accept();
      return true;
    }
    return QWidget::event(event);
  }
  QList<int> messages;
  QList<qintptr> params;
};

class ChildTest : public ShellTest {
protected:
  void SetUp() override {
    ShellTest::SetUp();
    TfmTestChild::withBars = false;
    ShellSettings()->SetMDIStyle(false);
    const QString key = TestKey();
    // The key is captured by value, as the hooks are called long after this local has gone.
    ShellHooks().ToolFormsKey = [key] { return key + QStringLiteral("\\Tools"); };
    ShellHooks().CommonBarsKey = [key] { return key + QStringLiteral("\\CommonBars_5"); };
    ShellHooks().NavBarKey = [key](int type) {
      return key + QStringLiteral("\\CommonNavBars\\Type") + QString::number(type);
    };
    ShellHooks().ObjectTypeSection = [](int type) {
      return type == 1 ? QStringLiteral("Tables") : QStringLiteral("Procedures");
    };
    // A small fixed area that no test stores as a placement, so a window with exactly this
    // geometry shows that the default was used.
    ShellHooks().WorkingArea = [] { return QRect(10, 20, 300, 200); };
  }
  QString Stored(const QString &name) {
    TRegistry reg(KEY_READ);
    if (!reg.OpenKeyReadOnly(TestKey(QStringLiteral("Tools\\Tables"))) || !reg.ValueExists(name))
      return QStringLiteral("<none>");
    return reg.ReadString(name);
  }
  // Creates the key when needed. A failed ASSERT leaves this helper but not the calling test.
  void Store(const QString &name, const QString &value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(TestKey(QStringLiteral("Tools\\Tables")), true));
    reg.WriteString(name, value);
  }
};

} // namespace

TEST_F(ChildTest, AMaximizedWindowOutsideMdiIsStoredNormalAndReopensMaximized) {
  auto *child = CreateForm<TfmTestChild>();
  child->show();
  // Set before maximizing: this is the normal place that has to survive the maximized state.
  child->setGeometry(100, 110, 400, 300);
  child->SetWindowState(wsMaximized);
  ASSERT_EQ(child->WindowState(), wsMaximized);
  child->Free();
  EXPECT_EQ(Stored(QStringLiteral("WinState")), QStringLiteral("2"));
  EXPECT_EQ(Stored(QStringLiteral("MDI")), QStringLiteral("0"));
  EXPECT_EQ(Stored(QStringLiteral("ShowCmd")), QStringLiteral("1")); // made normal first
  // The four numbers are left, top, right and bottom, with right = 100 + 400 and bottom = 110 +
  // 300.
  EXPECT_EQ(Stored(QStringLiteral("NormPos")), QStringLiteral("100,110,500,410"));

  auto *again = CreateForm<TfmTestChild>();
  EXPECT_EQ(again->WindowState(), wsMaximized);
  // Going back to normal shows that the normal place was restored along with the maximized state.
  again->SetWindowState(wsNormal);
  EXPECT_EQ(again->geometry(), QRect(100, 110, 400, 300));
  again->Free();
}

TEST_F(ChildTest, AStoredPlacementOfTheOtherWindowStyleGivesTheDefaultSize) {
  Store(QStringLiteral("NormPos"), QStringLiteral("50,60,450,360"));
  Store(QStringLiteral("FormVersion"), QStringLiteral("2"));
  // The place is marked as stored by an MDI child, while this window is a free one, so its
  // coordinates must not be used.
  Store(QStringLiteral("MDI"), QStringLiteral("1"));
  auto *child = CreateForm<TfmTestChild>();
  EXPECT_EQ(child->geometry(), QRect(10, 20, 300, 200)); // the working area
  child->Free();
  // Free() stored this child's own placement under the same key; it has to go before the next
  // values are written.
  TRegistry().DeleteKey(TestKey(QStringLiteral("Tools\\Tables")));
  Store(QStringLiteral("FormVersion"), QStringLiteral("2"));
  Store(QStringLiteral("NormPos"), QStringLiteral("50,60,450,360"));
  Store(QStringLiteral("MDI"), QStringLiteral("0"));
  child = CreateForm<TfmTestChild>();
  // 50,60,450,360 gives the position 50,60 and the size 400 by 300.
  EXPECT_EQ(child->geometry(), QRect(50, 60, 400, 300));
  // A rename keeps the window where it is although the stored place is read.
  child->move(200, 210);
  child->RenameKeepingPlacement(QStringLiteral("other"));
  EXPECT_EQ(child->pos(), QPoint(200, 210));
  EXPECT_EQ(child->ObjectName(), QStringLiteral("other"));
  // A plain name change reads the stored place again and moves the window from 200,210 back to
  // 50,60, which RenameKeepingPlacement avoids.
  child->SetObjectName(QStringLiteral("third"));
  EXPECT_EQ(child->pos(), QPoint(50, 60));
  child->Free();
}

TEST_F(ChildTest, OnlyTheFirstMdiChildTakesTheMdiChildState) {
  TMdiArea area;
  area.resize(800, 600);
  area.show();
  ShellSettings()->SetMDIStyle(true);
  ShellSettings()->SetMDIChildState(wsMaximized);
  ShellHooks().MdiArea = [&area] { return &area; };
  // Takes away the fixed working area from SetUp, which has nothing to do with this MDI area.
  ShellHooks().WorkingArea = nullptr;
  auto *first = CreateForm<TfmTestChild>();
  auto *second = CreateForm<TfmTestChild>();
  ASSERT_TRUE(first->IsMdiChild());
  EXPECT_EQ(first->WindowState(), wsMaximized);
  // The maximized state was used up by the first child, so the second opens normal.
  EXPECT_EQ(second->WindowState(), wsNormal);
  EXPECT_EQ(second->SubWindow()->pos(), QPoint(1, 1));
  // A system command keeps the state for the next child and tells the main window.
  TMessageSink main;
  // Set after both children exist, so the sink does not receive messages from their creation.
  ShellHooks().MainWindow = [&main]() -> QWidget * { return &main; };
  second->SubWindow()->show();
  second->SubWindow()->showMaximized();
  EXPECT_EQ(ShellSettings()->MDIChildState(), wsMaximized);
  second->SubWindow()->showNormal();
  EXPECT_EQ(ShellSettings()->MDIChildState(), wsNormal);
  // One message for maximizing and one for restoring; more are allowed, as a state change may be
  // reported repeatedly.
  EXPECT_GE(main.messages.count(wmFormatMainCaption), 2);
  first->Free();
  second->Free();
  // The area's child count is checked after the pending events have run, because the MDI windows
  // may go away only then.
  ProcessEvents();
  EXPECT_EQ(area.ChildCount(), 0);
}

TEST_F(ChildTest, AnMdiChildFitsTheAreaItOpensInWhateverItsPlaceOrContentAsks) {
  TMdiArea area;
  area.resize(800, 600);
  area.show();
  ShellSettings()->SetMDIStyle(true);
  ShellSettings()->SetMDIChildState(wsNormal);
  ShellHooks().MdiArea = [&area] { return &area; };
  // Asks the viewport at each call, so the limit follows the area's current size.
  ShellHooks().WorkingArea = [&area] { return area.viewport()->rect(); };
  CreateForm<TfmTestChild>()->Free(); // the first child took the child state
  // A place stored on a larger screen is limited to the area.
  Store(QStringLiteral("FormVersion"), QStringLiteral("2"));
  // These values must be stored after the throwaway child is freed, because freeing it writes its
  // own placement to the same key.
  Store(QStringLiteral("MDI"), QStringLiteral("1"));
  // 300 to 2300 and 200 to 1700 is 2000 by 1500, far more than the 800 by 600 area, so both
  // position and size need limiting.
  Store(QStringLiteral("NormPos"), QStringLiteral("300,200,2300,1700"));
  auto *child = CreateForm<TfmTestChild>();
  child->show();
  ProcessEvents();
  const QRect inside = area.viewport()->rect();
  EXPECT_TRUE(inside.contains(child->SubWindow()->geometry())) << child->SubWindow()->width();
  // Content that asks for more than the area does not widen the window.
  auto *wide = new QLabel(QStringLiteral("wide"));
  // A minimum width travels up through the layouts and would normally force the enclosing window
  // to grow.
  wide->setMinimumWidth(3000);
  child->ClientArea()->layout()->addWidget(wide);
  ProcessEvents();
  EXPECT_TRUE(inside.contains(child->SubWindow()->geometry())) << child->SubWindow()->width();
  // For an MDI child the default size is the whole working area, here the viewport.
  child->aDefaultSize()->trigger();
  EXPECT_EQ(child->SubWindow()->geometry(), inside);
  child->Free();
  ProcessEvents();
}

TEST_F(ChildTest, AMaximizedFirstMdiChildMadeByNewRunsItsOwnCreationStep) {
  TMdiArea area;
  area.resize(800, 600);
  area.show();
  ShellSettings()->SetMDIStyle(true);
  ShellSettings()->SetMDIChildState(wsMaximized);
  ShellHooks().MdiArea = [&area] { return &area; };
  ShellHooks().WorkingArea = nullptr;
  // as the class factory makes windows: new, then the creation step, then show
  auto *child = new TfmCountingChild;
  EXPECT_FALSE(child->Constructed());
  // The first child opens maximized, which must not start the creation step from within the
  // constructor, where the override would be missed.
  EXPECT_EQ(child->created, 0);
  child->AfterConstruction();
  child->show();
  ProcessEvents();
  EXPECT_EQ(child->created, 1);
  // Showing may run more than once when the window state changes, but creation above must run
  // exactly once.
  EXPECT_GE(child->shown, 1);
  EXPECT_EQ(child->WindowState(), wsMaximized);
  child->Free();
  ProcessEvents();
}

TEST_F(ChildTest, ShortcutsSwitchedOffComeBackAsDesigned) {
  auto *child = CreateForm<TfmTestChild>();
  const QKeySequence design = child->aDefaultSize()->shortcut();
  ASSERT_EQ(design, QKeySequence(QStringLiteral("Ctrl+D")));
  child->SetEnableShortCut(false);
  EXPECT_TRUE(child->aDefaultSize()->shortcut().isEmpty());
  EXPECT_TRUE(child->aClose1()->shortcut().isEmpty());
  // A shortcut set while shortcuts are off is dropped: switching them on restores the designed
  // Ctrl+D, not F9.
  child->aDefaultSize()->setShortcut(QKeySequence(QStringLiteral("F9")));
  child->SetEnableShortCut(true);
  EXPECT_EQ(child->aDefaultSize()->shortcut(), design);
  EXPECT_EQ(child->aClose1()->shortcut(), QKeySequence(QStringLiteral("Ctrl+F4")));
  child->Free();
}

TEST_F(ChildTest, GlobalShortcutsReplaceTheDesignOnes) {
  // The setting is looked up by the action's name. aResize has no entry and keeps its designed
  // shortcut.
  ShellSettings()->SetGlobalShortCut(QStringLiteral("aDefaultSize"), QKeySequence("Ctrl+Alt+D"));
  auto *child = CreateForm<TfmTestChild>();
  EXPECT_EQ(child->aDefaultSize()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+D")));
  EXPECT_EQ(child->aResize()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+F5")));
  child->Free();
}

TEST_F(ChildTest, NavigationOnlyBarsKeepToolbarsHiddenAfterALayoutLoads) {
  TfmTestChild::withBars = true;
  auto *child = CreateForm<TfmTestChild>();
  ASSERT_TRUE(child->BarRegistry());
  EXPECT_EQ(child->BarManager()->RegistryPath(), TestKey(QStringLiteral("Tools\\Tables\\Bars")));
  EXPECT_TRUE(child->toolBar->Visible());
  child->Free(); // stores the layout
  // The stored layout says the tool bar is visible. The bar type must win over it, so hiding has
  // to happen after the layout has loaded.
  ShellSettings()->SetBarType(krbtNav);
  child = CreateForm<TfmTestChild>();
  EXPECT_FALSE(child->toolBar->Visible());
  child->Free();
  ShellSettings()->SetBarType(krbtBoth);
  // Shows that the ban on floating is also applied to a bar that comes from a stored layout.
  ShellSettings()->SetFloatingBars(false);
  child = CreateForm<TfmTestChild>();
  EXPECT_TRUE(child->toolBar->Visible());
  EXPECT_FALSE(child->toolBar->CanFloat());
  child->Free();
}

TEST_F(ChildTest, ToolbarOnlyBarsHideTheNavigationBar) {
  auto *child = CreateForm<TfmTestNavChild>();
  // isVisible() is true only when the window itself is shown, so the check needs a shown child.
  child->show();
  EXPECT_TRUE(child->NavBar()->isVisible());
  child->Free();
  ShellSettings()->SetBarType(krbtTool);
  child = CreateForm<TfmTestNavChild>();
  child->show();
  EXPECT_FALSE(child->NavBar()->isVisible());
  EXPECT_FALSE(child->NavBarSplitter()->isVisible());
  child->Free();
}

TEST_F(ChildTest, TheNavigationBarKeepsItsWidthAndVisibility) {
  auto *child = CreateForm<TfmTestNavChild>();
  child->show();
  child->NavBarSplitter()->SetControlSize(240);
  // A closed bar still reports 240: the width is kept apart from the visibility, and both are
  // stored.
  child->NavBarSplitter()->CloseSplitter();
  EXPECT_EQ(child->NavBarWidth(), 240);
  child->Free();
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(TestKey(QStringLiteral("CommonNavBars\\Type8\\NavBarSize"))));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Width")), 240);
  EXPECT_FALSE(reg.ReadBool(QStringLiteral("Visible")));
  child = CreateForm<TfmTestNavChild>();
  EXPECT_FALSE(child->NavBarVisible());
  EXPECT_EQ(child->NavBarWidth(), 240);
  child->NavBarSplitter()->OpenSplitter();
  // The child was created with its bar closed, so opening it proves that the stored width reaches
  // the splitter as well.
  EXPECT_EQ(child->NavBarSplitter()->ControlSize(), 240);
  child->Free();
}

TEST_F(ChildTest, GroupLinksShowOnlyForVisibleEnabledActions) {
  auto *child = CreateForm<TfmTestNavChild>();
  TNavBar *bar = child->NavBar();
  TNavBarGroup *group = bar->AddGroup(QStringLiteral("Actions"));
  // Local actions are enough because the child, whose items refer to them, is freed before they go
  // out of scope.
  QAction first(QStringLiteral("first_action")), second(QStringLiteral("Second"));
  for (QAction *a : {&first, &second}) {
    TNavBarItem *item = bar->CreateItem(QString());
    item->SetAction(a);
    group->CreateLink(item);
  }
  // Set after the items were made, so the caption expected below, with the underscore replaced,
  // has to come from the update.
  ShellHooks().MakeCaptionFromName = [](const QString &name) {
    return QString(name).replace('_', ' ');
  };
  // The result is the number of links shown: 2 at first, 1 with the second action disabled, 0 with
  // the first hidden as well. At 0 the group itself disappears.
  EXPECT_EQ(child->UpdateNavBarGroupLinks(group, true), 2);
  EXPECT_EQ(group->Links(0)->Item()->Caption(), QStringLiteral("first action"));
  second.setEnabled(false);
  EXPECT_EQ(child->UpdateNavBarGroupLinks(group, false), 1);
  first.setVisible(false);
  EXPECT_EQ(child->UpdateNavBarGroupLinks(group, false), 0);
  EXPECT_FALSE(group->Visible());
  child->ClearNavBarGroup(group, true);
  // Hiding a link keeps it in the group; ClearNavBarGroup takes the links out.
  EXPECT_EQ(group->LinkCount(), 0);
  child->Free();
}

TEST_F(ChildTest, SettingTheSameDatabaseAgainChangesNothing) {
  TMessageSink explorer;
  ShellHooks().Explorer = [&explorer]() -> QWidget * { return &explorer; };
  TManagerDatabase db;
  auto *child = CreateForm<TfmTestChild>();
  int fontRefreshes = 0;
  TManagerDatabase *fontDb = nullptr;
  // Installed after the child exists, so font updates from its creation are not counted.
  ShellHooks().GlobalUpdateComponentsFont = [&](QWidget *, TManagerDatabase *d) {
    ++fontRefreshes;
    fontDb = d;
  };
  const int captions = child->formatCaption;
  child->SetManagerDatabase(&db);
  child->SetManagerDatabase(&db);
  EXPECT_EQ(fontRefreshes, 1);
  EXPECT_EQ(fontDb, &db);
  EXPECT_EQ(child->formatCaption, captions + 1);
  EXPECT_TRUE(child->IsSameDatabase(&db));
  // Compares the whole list: creating the child and setting the database twice give exactly one
  // message.
  EXPECT_EQ(explorer.messages, QList<int>{wmWindowListChanged});
  EXPECT_EQ(explorer.params, QList<qintptr>{wlcWindowAdded});
  child->Free();
}

TEST_F(ChildTest, ExternalTextsAndValuesArriveAsMessages) {
  auto *child = CreateForm<TfmTestChild>();
  // With 1 as first parameter the text is delivered, with 0 the number. Both are posted, so
  // nothing arrives before ProcessEvents().
  PostWindowMessage(child, wmExternalValue, 1, 0, QStringLiteral("log text"));
  PostWindowMessage(child, wmExternalValue, 0, 42);
  ProcessEvents();
  EXPECT_EQ(child->received, QStringLiteral("log text"));
  EXPECT_EQ(child->receivedValue, 42);
  child->Free();
}

TEST_F(ChildTest, AClosedChildLeavesTheWindowListAndIsFreed) {
  QList<QWidget *> added, removed;
  ShellHooks().AddWindow = [&](QWidget *w) { added << w; };
  ShellHooks().RemoveWindow = [&](QWidget *w) { removed << w; };
  // QPointer turns null when the object is destroyed, which is how the test sees that closing also
  // frees the child.
  QPointer<TfmTestChild> child = CreateForm<TfmTestChild>();
  child->show();
  child->activateWindow();
  // The key event depends on an active window with a focused edit, so the test waits for
  // activation before going on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(child));
  child->edit->setFocus();
  EXPECT_EQ(added, QList<QWidget *>{child.data()});
  EXPECT_FALSE(child->IsLoading());
  QTest::keyClick(child, Qt::Key_F4, Qt::ControlModifier); // aClose1
  ProcessEvents();
  EXPECT_TRUE(child.isNull());
  EXPECT_EQ(removed.size(), 1);
}

#include "BaseChildTest.moc"

// Tiled beside other windows a child can be narrower than its side bar: the
// side bar then gives up room to the work area instead of being drawn under
// it, and gets its width back when the window is wide again.
TEST_F(ChildTest, ANarrowWindowShowsItsNavigationBarBesideTheWorkArea) {
  auto *child = CreateForm<TfmTestNavChild>();
  child->resize(900, 500);
  child->show();
  QCoreApplication::processEvents();
  // 200 is the width the bar starts with; the loop takes one window that is wider than this and
  // one that is narrower.
  ASSERT_EQ(child->NavBar()->width(), 200);
  for (const int width : {300, 170}) {
    child->resize(width, 500);
    QCoreApplication::processEvents();
    // QRect::right() is the last column inside the rectangle, so neighbours that touch give right
    // = left - 1 and pass.
    EXPECT_LE(child->NavBar()->geometry().right(), child->NavBarSplitter()->geometry().left())
        << width;
    EXPECT_LE(child->NavBarSplitter()->geometry().right(), child->WorkArea()->geometry().left())
        << width;
    EXPECT_LE(child->WorkArea()->geometry().right(), child->ClientArea()->rect().right()) << width;
    EXPECT_GT(child->WorkArea()->width(), 0) << width;
    // The reported width is the wanted one, not the one drawn. If the squeezed width replaced it,
    // the bar could not grow back below.
    EXPECT_EQ(child->NavBarWidth(), 200) << width;
  }
  EXPECT_TRUE(tessaly::test::SaveScreenshots(child, QStringLiteral("narrow-child-with-nav-bar")));
  child->resize(900, 500);
  QCoreApplication::processEvents();
  EXPECT_EQ(child->NavBar()->width(), 200);
  EXPECT_EQ(child->NavBarSplitter()->ControlSize(), 200);
  child->Free();
  TRegistry reg(KEY_READ);
  ASSERT_TRUE(reg.OpenKeyReadOnly(TestKey(QStringLiteral("CommonNavBars\\Type8\\NavBarSize"))));
  // The registry gets the wanted width too, so a window that was once narrow does not shrink the
  // bar for later ones.
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Width")), 200);
}
