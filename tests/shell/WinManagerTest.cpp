/*
 * Exercises the windows manager against real forms: listing, activation, tiling, button captions,
 * closing and refresh notifications. The fixture builds a main window with a bar manager and an
 * MDI area, then routes the shell hooks to the manager, so windows reach it either by direct calls
 * or through those hooks. Activation and deletion travel through the event queue, which is why
 * many checks come after ProcessEvents. Helpers accept windows hosted in the MDI area as well as
 * floating ones, so the same expectations serve both. The last two tests leave the manager aside
 * and check the floating area arithmetic and the deletion of stored toolbar layouts.
 */
#include "MainTestSupport.h"

#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/MdiArea.h"
#include "shell/WinManager.h"
#include "shell/WindowMessages.h"

#include <QMdiSubWindow>

namespace {

// The window manager over an MDI area of 300 x 100 and the bar manager of a
// stand-in main window.
class WinManagerTest : public MainWindowEnv {
protected:
  // The bars and the area need Main, and the manager needs the bars, which fixes the order here.
  // The hooks capture the fixture and read Main, Area and Manager when called, so they follow
  // later changes to those members.
  void SetUp() override {
    MainWindowEnv::SetUp();
    Main = CreateForm<TBaseForm>();
    Main->resize(400, 300);
    Bars = new TBarManager(Main);
    Area = new TMdiArea(Main);
    // A frame would take its width from the space inside the area, and the working area would no
    // longer be the full 300 x 100 that the tiling figures rest on.
    Area->setFrameShape(QFrame::NoFrame);
    Area->resize(300, 100);
    Main->show();
    ShellHooks().MainWindow = [this] { return static_cast<QWidget *>(Main); };
    ShellHooks().MdiArea = [this] { return Area.data(); };
    Manager = std::make_unique<TWindowsManager>(Bars);
    SetWindowsManager(Manager.get());
    ShellHooks().AddWindow = [this](QWidget *w) { Manager->AddWindow(w); };
    ShellHooks().RemoveWindow = [this](QWidget *w) { Manager->RemoveWindow(w); };
    ShellHooks().ReloadWindowsCaptions = [this] { Manager->ReloadWindowsCaptions(); };
  }
  // The global pointer is cleared before the manager it refers to is destroyed. The three hooks
  // dereference Manager, which is null after the reset, so they must be emptied before deleting
  // Main can make a window call them.
  void TearDown() override {
    SetWindowsManager(nullptr);
    Manager.reset();
    ShellHooks().AddWindow = nullptr;
    ShellHooks().RemoveWindow = nullptr;
    ShellHooks().ReloadWindowsCaptions = nullptr;
    delete Main;
    MainWindowEnv::TearDown();
  }
  // Adds windows titled w0, w1 and so on, in order, so an index in the returned list is also the
  // manager's index while nothing has been removed. The manager must be empty beforehand for that
  // to hold.
  QList<TfmTestWindow *> Open(int count, int type = 1) {
    QList<TfmTestWindow *> windows;
    for (int i = 0; i < count; ++i) {
      windows << TfmTestWindow::Make(QStringLiteral("w%1").arg(i), type);
      Manager->AddWindow(windows.last());
    }
    ProcessEvents();
    return windows;
  }
  // A hosted form's own geometry is relative to its sub-window, so the sub-window is measured
  // instead; a floating form is measured directly.
  QRect Place(QWidget *w) {
    return MdiSubWindowOf(w) ? MdiSubWindowOf(w)->geometry() : w->geometry();
  }

  TBaseForm *Main = nullptr;
  TBarManager *Bars = nullptr;
  // Turns null by itself when the area is destroyed, so the MdiArea hook hands out null rather
  // than a dangling pointer.
  QPointer<TMdiArea> Area;
  std::unique_ptr<TWindowsManager> Manager;
};

} // namespace

// With three windows in a height of 100, each gets 100 / 3 = 33 and the last takes 100 - 66 = 34,
// so no strip stays uncovered. Side by side, 300 / 3 = 100 divides evenly.
TEST_F(WinManagerTest, TilingSharesTheAreaLeavingTheRestToTheLastWindow) {
  ASSERT_EQ(Manager->WorkingArea(), QRect(0, 0, 300, 100));
  const QList<TfmTestWindow *> w = Open(3);
  Manager->TileHorizontal();
  EXPECT_EQ(Place(w[0]), QRect(0, 0, 300, 33));
  EXPECT_EQ(Place(w[1]), QRect(0, 33, 300, 33));
  EXPECT_EQ(Place(w[2]), QRect(0, 66, 300, 34));
  Manager->TileVertical();
  EXPECT_EQ(Place(w[0]), QRect(0, 0, 100, 100));
  EXPECT_EQ(Place(w[2]), QRect(200, 0, 100, 100));
  Manager->Cascade();
  EXPECT_EQ(Manager->ActiveWindow(), w[2]); // the last placed is the active one
  // Just the direction of the cascade is checked, not the size of its step.
  EXPECT_GT(Place(w[2]).left(), Place(w[0]).left());
}

// From the last of three, next goes to index 0, and previous from there returns to index 2. With
// no active window, previous starts at the last and next at the first.
TEST_F(WinManagerTest, NextAndPreviousWrapAndStartFromTheEnds) {
  const QList<TfmTestWindow *> w = Open(3);
  Manager->SetActiveWindow(w[2]);
  Manager->NextWindow();
  EXPECT_EQ(Manager->ActiveWindow(), w[0]);
  Manager->PrevWindow();
  EXPECT_EQ(Manager->ActiveWindow(), w[2]);
  Manager->SetActiveWindow(nullptr);
  Manager->PrevWindow();
  EXPECT_EQ(Manager->ActiveWindow(), w[2]);
  Manager->SetActiveWindow(nullptr);
  Manager->NextWindow();
  EXPECT_EQ(Manager->ActiveWindow(), w[0]);
}

TEST_F(WinManagerTest, RemovingTheActiveWindowLeavesNoneActiveAndTheMainWindowInFront) {
  const QList<TfmTestWindow *> w = Open(2);
  Manager->SetActiveWindow(w[0]);
  // Activating a second window is what makes the first one the previous window; the button states
  // follow the same change.
  Manager->SetActiveWindow(w[1]);
  EXPECT_EQ(Manager->PreviousWindow(), w[0]);
  EXPECT_TRUE(Manager->WindowButton(1)->Down());
  EXPECT_FALSE(Manager->WindowButton(0)->Down());
  // The earlier window w[0] is still listed, yet it is not promoted: active and previous both
  // become null and the index becomes -1.
  Manager->RemoveWindow(w[1]);
  EXPECT_EQ(Manager->Count(), 1);
  EXPECT_EQ(Manager->ActiveWindow(), nullptr);
  EXPECT_EQ(Manager->ActiveIndex(), -1);
  EXPECT_EQ(Manager->PreviousWindow(), nullptr);
  // The change of front window arrives as an event, unlike the manager's own state, which is
  // checked straight after the removal.
  ProcessEvents();
  EXPECT_EQ(QApplication::activeWindow(), Main);
}

// A listed window is told to the list again on each of its own
// activations. Taking it to the front then would take the activation from a
// box shown meanwhile, whose own activation would take it back, without end.
TEST_F(WinManagerTest, AListedWindowsActivationLeavesABoxShownMeanwhileInFront) {
  const QList<TfmTestWindow *> w = Open(2);
  Manager->SetActiveWindow(w[1]);
  // Pending activations of the two windows must be handled before the box appears, or they could
  // take the front from it later and fail the precondition below.
  ProcessEvents();
  QWidget box;
  box.setWindowTitle(QStringLiteral("box"));
  box.show();
  box.activateWindow();
  ProcessEvents();
  ASSERT_EQ(QApplication::activeWindow(), &box);
  // Stays null when the windows float, and the sub-window check at the end is then skipped.
  QMdiSubWindow *sub = MdiSubWindowOf(w[1]) ? Area->activeSubWindow() : nullptr;
  // w[0] is already listed, so this repeats an announcement: the count stays 2 and the manager's
  // active window moves from w[1] to w[0], while neither the box nor the active sub-window
  // changes.
  Manager->AddWindow(w[0]);
  ProcessEvents();
  EXPECT_EQ(Manager->Count(), 2);
  EXPECT_EQ(Manager->ActiveWindow(), w[0]);
  EXPECT_EQ(Manager->PreviousWindow(), w[1]);
  EXPECT_TRUE(Manager->WindowButton(0)->Down());
  EXPECT_EQ(QApplication::activeWindow(), &box);
  if (sub) {
    EXPECT_EQ(Area->activeSubWindow(), sub);
  }
}

// A new window comes up in front, listed without a word from the window
// system, and its button brings it forward again, also while the manager
// still takes it as the active one.
TEST_F(WinManagerTest, ANewWindowOpensInFrontAndItsButtonBringsItBack) {
  // Inside the MDI area, being in front means being the active sub-window, whichever top-level
  // window has the focus; for a floating form it means being the application's active window.
  auto inFront = [this](QWidget *w) {
    if (QMdiSubWindow *sub = MdiSubWindowOf(w))
      return Area->activeSubWindow() == sub;
    return QApplication::activeWindow() == w;
  };
  // Shown as a window system does that maps a new window without
  // activating it.
  auto make = [](const QString &caption) {
    // AddWindow is not called here, so the IndexOf checks below hold only if showing the form
    // leads to its listing.
    auto *w = CreateForm<TfmTestWindow>(caption, 1);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    w->show();
    return w;
  };
  TfmTestWindow *first = make(QStringLiteral("first"));
  ProcessEvents();
  ASSERT_EQ(Manager->IndexOf(first), 0);
  EXPECT_EQ(Manager->ActiveWindow(), first);
  EXPECT_TRUE(inFront(first));
  TfmTestWindow *second = make(QStringLiteral("second"));
  ProcessEvents();
  ASSERT_EQ(Manager->IndexOf(second), 1);
  EXPECT_EQ(Manager->ActiveWindow(), second);
  EXPECT_TRUE(inFront(second));
  ASSERT_NE(Manager->WindowButton(0), nullptr);
  Manager->WindowButton(0)->Click();
  ProcessEvents();
  EXPECT_EQ(Manager->ActiveWindow(), first);
  EXPECT_TRUE(inFront(first));
  EXPECT_TRUE(Manager->WindowButton(0)->Down());
  // Another window took the front meanwhile.
  QWidget box;
  box.setWindowTitle(QStringLiteral("box"));
  box.show();
  box.activateWindow();
  // The box takes the front from a floating form but leaves the active sub-window as it was. For
  // hosted forms another sub-window has to be activated, or the first would still count as in
  // front.
  if (QMdiSubWindow *sub = MdiSubWindowOf(second))
    Area->setActiveSubWindow(sub);
  ProcessEvents();
  ASSERT_FALSE(inFront(first));
  Manager->WindowButton(0)->Click();
  ProcessEvents();
  EXPECT_TRUE(inFront(first));
  EXPECT_EQ(Manager->Count(), 2);
}

TEST_F(WinManagerTest, ButtonCaptionsAreShortenedAndMarkedWhenModified) {
  const QString caption = QStringLiteral("0123456789012345678901234567890123456789");
  auto *w = TfmTestWindow::Make(caption);
  Manager->AddWindow(w);
  TBarButton *button = Manager->WindowButton(0);
  ASSERT_NE(button, nullptr);
  // The 40-character title is cut to 29 characters plus three dots, 32 in all. Qt drops trailing
  // dots when it derives an icon text from an action's text, so the next check needs the icon text
  // to be set explicitly.
  EXPECT_EQ(button->Caption(), caption.left(29) + QStringLiteral("..."));
  // What a tool button shows keeps the dots too.
  EXPECT_EQ(button->LinkAction()->iconText(), button->Caption());
  EXPECT_EQ(button->Hint(), caption);
  EXPECT_EQ(Manager->MakeButtonFullCaption(w, false), caption);
  // The flag alone changes nothing on the button: the mark also needs the option switched on
  // below, and captions are rebuilt on reload.
  w->Modified = true;
  Manager->ReloadWindowsCaptions();
  EXPECT_EQ(button->Caption(), caption.left(29) + QStringLiteral("...")); // not marked
  Settings->Tools()->SetMarkModifiedObjects(true);
  Manager->ReloadWindowsCaptions();
  EXPECT_EQ(button->Caption(), caption.left(29) + QStringLiteral("...*"));
  EXPECT_EQ(Manager->MakeButtonFullCaption(w, false), caption + QLatin1Char('*'));
  // Exactly 32 characters still fit uncut. The asterisk is not counted against that limit, so the
  // marked caption has 33.
  const QString shortCaption = QStringLiteral("01234567890123456789012345678901"); // 32
  w->setWindowTitle(shortCaption);
  ProcessEvents(); // the button follows a new title by itself
  EXPECT_EQ(button->Caption(), shortCaption + QLatin1Char('*'));
}

TEST_F(WinManagerTest, CloseAllKeepsTheExceptedWindowAndAnswersFalse) {
  const QList<TfmTestWindow *> w = Open(3);
  // Becomes null if the window is destroyed, so the check after the events proves that the
  // excepted window survived.
  QPointer<TfmTestWindow> kept = w[1];
  EXPECT_FALSE(Manager->CloseAll(false, kept));
  ProcessEvents();
  ASSERT_TRUE(kept);
  EXPECT_EQ(Manager->Count(), 1);
  EXPECT_EQ(Manager->GetWindow(0), kept);
  EXPECT_TRUE(Manager->CloseAll(true));
  EXPECT_FALSE(Manager->SaveDesktop());
}

TEST_F(WinManagerTest, CloseAllUnbindsScriptWindowsAndAScriptThatStaysOpenKeepsItsDatabase) {
  TMyDatabase *shop = Register(QStringLiteral("shop"));
  const QList<TfmTestWindow *> w = Open(2, 11);
  for (TfmTestWindow *window : w)
    window->SetManagerDatabase(shop);
  QPointer<TfmTestWindow> closing = w[0];
  // Starts as shop, so finding null afterwards proves both that the close query ran and that the
  // window had been unbound by then.
  TManagerDatabase *boundWhileAsked = shop;
  w[0]->OnCloseQuery = [&] { boundWhileAsked = closing->GetManagerDatabase(); };
  // The refusing window stays open and must still have its database once CloseAll returns,
  // although its neighbour lost its own before being asked.
  w[1]->Refuse = true;
  EXPECT_FALSE(Manager->CloseAll(false));
  ProcessEvents();
  EXPECT_FALSE(closing);
  EXPECT_EQ(boundWhileAsked, nullptr); // unbound before it was asked
  ASSERT_EQ(Manager->Count(), 1);
  EXPECT_EQ(w[1]->GetManagerDatabase(), shop);
  w[1]->Refuse = false;
  EXPECT_TRUE(Manager->CloseAll(false));
}

TEST_F(WinManagerTest, TheEditorLimitClosesTheFirstActivatedUnlessItRefuses) {
  Settings->Windows()->SetEditorsRestricted(true);
  Settings->Windows()->SetEditorsCount(3);
  for (const bool refuse : {false, true}) {
    // Each pass needs an empty list, since the counts below assume just the four windows opened
    // next.
    Manager->CloseAll(false);
    ProcessEvents();
    const QList<TfmTestWindow *> w = Open(4);
    // The first activated is the first listed, whatever the order of activation after.
    Manager->SetActiveWindow(w[0]);
    w[0]->Refuse = refuse;
    QPointer<TfmTestWindow> first = w[0];
    EnforceEditorsLimit();
    ProcessEvents();
    // Four windows against a limit of three: if the first agrees, 3 remain; if it refuses, all 4
    // stay, so no other window is closed in its place.
    EXPECT_EQ(Manager->Count(), refuse ? 4 : 3) << refuse;
    EXPECT_EQ(bool(first), refuse);
    if (first) {
      EXPECT_EQ(first->Asked, 1);
      // Withdrawn so that the window does not refuse a later attempt to close it.
      first->Refuse = false;
    }
  }
}

// w[2] is asked and agrees, w[1] is asked and refuses, and w[0] is never reached. The Asked
// counters show this order.
TEST_F(WinManagerTest, CloseQueryAsksFromTheLastAndStopsAtTheFirstRefusal) {
  const QList<TfmTestWindow *> w = Open(3);
  w[1]->Refuse = true;
  EXPECT_FALSE(Manager->CloseQuery());
  EXPECT_EQ(w[2]->Asked, 1);
  EXPECT_EQ(w[1]->Asked, 1);
  EXPECT_EQ(w[0]->Asked, 0);
  EXPECT_EQ(Manager->Count(), 3); // asking closes nothing
  w[1]->Refuse = false;
  EXPECT_TRUE(Manager->CloseQuery());
}

TEST_F(WinManagerTest, ObjectWindowsAreFoundByNormalizedNameKindAndDatabase) {
  TMyDatabase *shop = Register(QStringLiteral("shop"));
  TMyDatabase *other = Register(QStringLiteral("other"));
  auto *w = TfmTestWindow::Make(QStringLiteral("orders"), 2);
  w->SetManagerDatabase(shop);
  w->SetObjectName(QStringLiteral("shop.orders"));
  Manager->AddWindow(w);
  // The window carries the unquoted name, so a quoted search matches only after normalizing. The
  // next three checks each change one thing, the last argument, the database or the kind, and find
  // nothing.
  EXPECT_EQ(FindObjectWindow(QStringLiteral("\"shop\".\"orders\""), 2, shop, true), w);
  EXPECT_EQ(FindObjectWindow(QStringLiteral("\"shop\".\"orders\""), 2, shop, false), nullptr);
  EXPECT_EQ(FindObjectWindow(QStringLiteral("shop.orders"), 2, other, true), nullptr);
  EXPECT_EQ(FindObjectWindow(QStringLiteral("shop.orders"), 3, shop, true), nullptr);

  // Quotes enclosing a part are dropped and a doubled quote inside becomes a single one. A dot
  // within quotes is kept as it is, so "a.b".c yields a.b.c and the boundary between the parts is
  // lost.
  const struct {
    const char *Name, *Normalized;
  } names[] = {{"\"a\".\"b\"", "a.b"},     {"\"a.b\".c", "a.b.c"}, {"\"only\"", "only"},
               {"a.\"b\"\"c\"", "a.b\"c"}, {"\"x\"\"y\"", "x\"y"}, {"plain", "plain"}};
  for (const auto &row : names)
    EXPECT_EQ(NormalizeObjectName(QString::fromUtf8(row.Name)), QString::fromUtf8(row.Normalized))
        << row.Name;
}

TEST_F(WinManagerTest, RefreshNotificationsSkipTheCausingWindowAndOtherDatabases) {
  // Records the name from each notification, so an empty list means that the window was not
  // notified.
  class TRefreshWindow : public TfmTestWindow {
  public:
    using TfmTestWindow::TfmTestWindow;
    void NeedRefresh(const QString &name, const QString &, const QString &, QWidget *, int,
                     int) override {
      Names << name;
    }
    QStringList Names;
  };
  TMyDatabase *shop = Register(QStringLiteral("shop"));
  TMyDatabase *other = Register(QStringLiteral("other"));
  QList<TRefreshWindow *> w;
  for (TMyDatabase *db : {shop, shop, other}) {
    w << CreateForm<TRefreshWindow>();
    w.last()->show();
    w.last()->SetManagerDatabase(db);
    Manager->AddWindow(w.last());
  }
  // w[0] shares the database but is passed as the cause, and w[2] belongs to the other database,
  // which leaves w[1]. No events are processed before the checks, so the delivery has to be
  // direct.
  Manager->PostNeedRefresh(QStringLiteral("t1"), QString(), QString(), shop, w[0], 0, 2);
  EXPECT_EQ(w[0]->Names, QStringList());
  EXPECT_EQ(w[1]->Names, QStringList{QStringLiteral("t1")});
  EXPECT_EQ(w[2]->Names, QStringList());
}

// Needs no fixture, as the function works on plain rectangles. Cutting the strip leaves 800 - 60 =
// 740 in height, and cutting the explorer as well leaves 1000 - 250 = 750 in width. Without an
// explorer, the inspector option gives the same result as zooMainForm.
TEST(FloatingWorkingArea, CutsTheMainStripAndTheExplorerByTheZoomOption) {
  const QRect work(0, 0, 1000, 800);
  const QRect main(0, 0, 1000, 60);      // the strip at the top
  const QRect explorer(0, 60, 250, 740); // at the left
  const struct {
    TEnvZoomOptions Zoom;
    bool WithExplorer;
    QRect Area;
  } rows[] = {
      {zooFullScreen, true, QRect(0, 0, 1000, 800)},
      {zooMainForm, true, QRect(0, 60, 1000, 740)},
      {zooMainInspector, true, QRect(250, 60, 750, 740)},
      {zooMainInspector, false, QRect(0, 60, 1000, 740)},
      {zooJustified, true, QRect(250, 60, 750, 740)},
  };
  for (const auto &row : rows)
    EXPECT_EQ(FloatingWorkingArea(work, main,
                                  row.WithExplorer ? std::optional<QRect>(explorer) : std::nullopt,
                                  row.Zoom),
              row.Area)
        << int(row.Zoom) << row.WithExplorer;
  // A strip at the bottom leaves the space above it.
  EXPECT_EQ(FloatingWorkingArea(work, QRect(0, 740, 1000, 60), std::nullopt, zooMainForm),
            QRect(0, 0, 1000, 740));
}

TEST_F(WinManagerTest, ResettingToolbarsDeletesOnlyTheLayoutsTheStoresOwn) {
  const QString app = TestKey();
  const QString forms = app + QStringLiteral("\\Forms");
  // Picks the registry type from the variant: bytes as binary, int as integer, anything else as
  // string. A failed ASSERT leaves just this lambda, not the test, and requires it to return void.
  auto write = [](const QString &key, const QString &name, const QVariant &value) {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    if (value.typeId() == QMetaType::QByteArray)
      reg.WriteBinaryData(name, value.toByteArray());
    else if (value.typeId() == QMetaType::Int)
      reg.WriteInteger(name, value.toInt());
    else
      reg.WriteString(name, value.toString());
  };
  const QByteArray layout("layout");
  write(forms + QStringLiteral("\\Tools\\Table Editor\\Bars"), QStringLiteral("Layout"), layout);
  write(forms + QStringLiteral("\\MainForm\\Bars_5_0"), QStringLiteral("BarAge"), 7);
  // This key has a different suffix from the CommonBars_5 key passed to the deletion, and its
  // layout is expected to go as well.
  write(forms + QStringLiteral("\\CommonBars_16\\MainForm"), QStringLiteral("Layout"), layout);
  write(forms + QStringLiteral("\\CommonBars_5\\Data"), QStringLiteral("FindPanelWidth"), 120);
  // Shares a key with FindPanelWidth, to show that the single value is removed and not the whole
  // key.
  write(forms + QStringLiteral("\\CommonBars_5\\Data"), QStringLiteral("Other"), 5);
  // The layout of the earlier format: bar keys beside the count.
  write(forms + QStringLiteral("\\Old"), QStringLiteral("BarCount"), 2);
  write(forms + QStringLiteral("\\Old\\Bar0"), QStringLiteral("Caption"), QStringLiteral("x"));
  write(forms + QStringLiteral("\\Old\\Bar1"), QStringLiteral("Caption"), QStringLiteral("y"));
  // Databases whose aliases share those names keep what they hold.
  write(app + QStringLiteral("\\Favorites\\Bars"), QStringLiteral("Query0"),
        QStringLiteral("select 1"));
  // Looks like a bar key of the earlier format, but DBForms holds no BarCount value, and the key
  // must survive.
  write(forms + QStringLiteral("\\DBForms\\Bar1\\Tables"), QStringLiteral("Left"), 10);
  // The outer Bars stands for an alias and stays; the inner one holds a Layout value and goes.
  write(forms + QStringLiteral("\\DBForms\\Bars\\Tables\\Bars"), QStringLiteral("Layout"), layout);

  DeleteStoredToolbarLayouts(app, forms, forms + QStringLiteral("\\CommonBars_5"));

  TRegistry reg(KEY_READ);
  EXPECT_FALSE(reg.KeyExists(forms + QStringLiteral("\\Tools\\Table Editor\\Bars")));
  // The parent remains even though its one subkey was deleted.
  EXPECT_TRUE(reg.KeyExists(forms + QStringLiteral("\\Tools\\Table Editor")));
  EXPECT_FALSE(reg.KeyExists(forms + QStringLiteral("\\MainForm\\Bars_5_0")));
  EXPECT_FALSE(reg.KeyExists(forms + QStringLiteral("\\CommonBars_16\\MainForm")));
  EXPECT_FALSE(reg.KeyExists(forms + QStringLiteral("\\Old\\Bar0")));
  EXPECT_FALSE(reg.KeyExists(forms + QStringLiteral("\\Old\\Bar1")));
  // Opening the key also proves that Old itself survived; ValueExists then looks in the key opened
  // last.
  ASSERT_TRUE(reg.OpenKeyReadOnly(forms + QStringLiteral("\\Old")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("BarCount")));
  ASSERT_TRUE(reg.OpenKeyReadOnly(forms + QStringLiteral("\\CommonBars_5\\Data")));
  EXPECT_FALSE(reg.ValueExists(QStringLiteral("FindPanelWidth")));
  EXPECT_TRUE(reg.ValueExists(QStringLiteral("Other")));
  ASSERT_TRUE(reg.OpenKeyReadOnly(app + QStringLiteral("\\Favorites\\Bars")));
  EXPECT_EQ(reg.ReadString(QStringLiteral("Query0")), QStringLiteral("select 1"));
  ASSERT_TRUE(reg.OpenKeyReadOnly(forms + QStringLiteral("\\DBForms\\Bar1\\Tables")));
  EXPECT_EQ(reg.ReadInteger(QStringLiteral("Left")), 10);
  EXPECT_TRUE(reg.KeyExists(forms + QStringLiteral("\\DBForms\\Bars\\Tables")));
  EXPECT_FALSE(reg.KeyExists(forms + QStringLiteral("\\DBForms\\Bars\\Tables\\Bars")));
}
