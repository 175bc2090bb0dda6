/*
 * Drives the platform's widgets the way a program and its user would, and checks what can be seen
 * from outside: geometry, visibility, texts, callbacks and painted pixels. Most tests build a
 * small window, change something, let Qt deliver the pending events and then measure, because
 * layouts and palette changes take effect only once those events have run. The skin controller is
 * a single shared instance that changes the whole application, so the tests that switch skins end
 * on "Office". Callbacks that take a bool by reference can refuse a change.
 */
#include "platform/ui/DockPanel.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/NavBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SkinController.h"
#include "platform/ui/Splitter.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/WizardInfoPanel.h"
#include "platform/ui/WrapCheckBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QToolButton>

// Page indexes count pages with hidden tabs, tab bar indexes don't: with the second tab hidden,
// "Third" is page 2 but tab 1.
TEST(PageControl, HiddenTabsKeepTheirPagesAndARefusedChangeKeepsThePage) {
  TPageControl pages;
  TTabSheet *a = pages.AddPage(QStringLiteral("&General"), QStringLiteral("tsGeneral"));
  TTabSheet *b = pages.AddPage(QStringLiteral("Second"));
  TTabSheet *c = pages.AddPage(QStringLiteral("Third"));
  EXPECT_EQ(pages.ActivePage(), a);
  b->SetTabVisible(false);
  EXPECT_EQ(pages.PageCount(), 3);
  EXPECT_EQ(pages.TabBar()->count(), 2);
  EXPECT_EQ(pages.TabBar()->tabText(1), QStringLiteral("Third"));
  // A page whose tab is hidden can still be shown from code.
  EXPECT_TRUE(pages.SetActivePage(b));
  EXPECT_EQ(pages.ActivePageIndex(), 1);
  // Only the third page is refused, so the second stays active whether the change comes from code
  // or from the tab bar.
  pages.OnChanging = [&](TTabSheet *page, bool &allow) { allow = page != c; };
  EXPECT_FALSE(pages.SetActivePage(c));
  EXPECT_EQ(pages.ActivePage(), b);
  // Emitting the signal by hand takes the path of a user's click without needing a shown window or
  // tab coordinates.
  Q_EMIT pages.TabBar()->currentChanged(1); // a click on "Third", refused
  EXPECT_EQ(pages.ActivePage(), b);
  pages.SetShowTabs(false);
  EXPECT_TRUE(pages.TabBar()->isHidden());
}

// Pages that scroll when short: a page with many rows keeps their heights in
// a short control and shows whole in a tall one; pages added before and
// after the switch, shown and taken out, behave as without it.
TEST(PageControl, ShortPagesScrollAndKeepTheirControlsWhole) {
  QWidget window;
  auto *outer = new QVBoxLayout(&window);
  auto *pages = new TPageControl;
  outer->addWidget(pages);
  TTabSheet *before = pages->AddPage(QStringLiteral("Before"), QStringLiteral("tsBefore"));
  auto *rows = new QVBoxLayout(before);
  QList<QLineEdit *> edits;
  for (int i = 0; i < 12; ++i)
    rows->addWidget(edits.emplace_back(new QLineEdit));
  // Switched on between the two AddPage calls, so one page has to be wrapped afterwards and the
  // other as it is added.
  pages->SetScrollShortPages(true);
  TTabSheet *after = pages->AddPage(QStringLiteral("After"));
  window.resize(400, 600);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(pages->ActivePage(), before);
  // A scroll area's widget is a child of its viewport, hence two parents up from the page to the
  // scroll area.
  auto *scroller = qobject_cast<QScrollArea *>(before->parentWidget()->parentWidget());
  ASSERT_NE(scroller, nullptr);
  EXPECT_TRUE(before->isVisible());
  EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
  // Short first, then tall again, so the scroll bar must appear at 120 and also go away at 600.
  for (const int height : {120, 600}) {
    window.resize(400, height);
    QApplication::processEvents();
    for (QLineEdit *edit : edits)
      EXPECT_GE(edit->height(), edit->minimumSizeHint().height()) << height;
    EXPECT_EQ(scroller->verticalScrollBar()->isVisible(), height == 120);
  }
  EXPECT_TRUE(pages->SetActivePage(after));
  EXPECT_TRUE(after->isVisible());
  EXPECT_FALSE(before->isVisible());
  // Removing the active page must bring back the other one. The removed page has no parent any
  // more, so the test has to delete it.
  pages->RemovePage(after);
  EXPECT_EQ(after->parentWidget(), nullptr);
  EXPECT_EQ(pages->ActivePage(), before);
  EXPECT_TRUE(before->isVisible());
  delete after;
  // Switched off, the page is the stack's own again.
  pages->SetScrollShortPages(false);
  // No scroll area may be left behind, and the page must survive the removal of the one that held
  // it.
  EXPECT_EQ(pages->findChildren<QScrollArea *>().size(), 0);
  EXPECT_TRUE(before->isVisible());
  EXPECT_EQ(pages->PageCount(), 1);
}

TEST(Splitter, ClosingHidesTheControlAndOpeningRestoresItsSize) {
  QWidget window;
  auto *layout = new QHBoxLayout(&window);
  auto *panel = new QWidget;
  auto *splitter = new TSplitter;
  layout->addWidget(panel);
  layout->addWidget(splitter);
  layout->addWidget(new QWidget, 1);
  splitter->SetControl(panel, TSplitter::saLeft);
  splitter->SetControlSize(180);
  window.resize(600, 300);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QStringList events;
  // The handler leaves its argument alone, which lets the closing go on.
  splitter->OnBeforeClose = [&](bool &) { events << "before close"; };
  splitter->OnAfterClose = [&] { events << "closed"; };
  splitter->OnAfterOpen = [&] { events << "opened"; };
  splitter->OnMoved = [&] { events << "moved"; };
  // Dragging sizes the control.
  QTest::mousePress(splitter, Qt::LeftButton, {}, QPoint(4, 10));
  // The mouse goes from x = 4 to 34, so the control grows by 30: 180 + 30 = 210.
  QTest::mouseMove(splitter, QPoint(34, 10));
  QTest::mouseRelease(splitter, Qt::LeftButton, {}, QPoint(34, 10));
  EXPECT_EQ(splitter->ControlSize(), 210);
  // A click on the grip closes, another opens at the size it had.
  const QPoint grip(4, splitter->height() / 2);
  // The grip is at mid-height; the drag above started at y = 10, away from it, so it counted as a
  // move and not as a click.
  QTest::mouseClick(splitter, Qt::LeftButton, {}, grip);
  EXPECT_FALSE(splitter->IsOpened());
  EXPECT_TRUE(panel->isHidden());
  // While closed, the splitter still reports the size it will open at.
  EXPECT_EQ(splitter->ControlSize(), 210);
  QTest::mouseClick(splitter, Qt::LeftButton, {}, grip);
  EXPECT_TRUE(splitter->IsOpened());
  // The restored size is read from the width limit set on the panel, which needs no layout pass in
  // between.
  EXPECT_EQ(panel->maximumWidth(), 210);
  // Opening and closing must not report "moved", and the question before closing comes ahead of
  // the hiding.
  EXPECT_EQ(events, (QStringList{"moved", "before close", "closed", "opened"}));
  splitter->OnBeforeClose = [](bool &allow) { allow = false; };
  // Closing from code asks OnBeforeClose just as a click does, so a refusal holds here too.
  splitter->CloseSplitter();
  EXPECT_TRUE(splitter->IsOpened());
}

TEST(NavBar, LinksFollowTheirActionsAndRunThem) {
  TNavBar bar;
  QAction action(QStringLiteral("&Refresh"));
  action.setStatusTip(QStringLiteral("Refresh the list"));
  TNavBarGroup *group = bar.AddGroup(QStringLiteral("General"), QStringLiteral("ngGeneral"));
  // The item has no caption of its own, so the text on the button can only come from the action.
  TNavBarItem *item = bar.CreateItem(QString(), QStringLiteral("nbiRefresh"));
  item->SetAction(&action);
  TNavBarItemLink *link = group->CreateLink(item);
  QAbstractButton *button = bar.LinkButton(link);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), QStringLiteral("&Refresh"));
  // The tool tip is taken from the action's status tip, not from its text.
  EXPECT_EQ(button->toolTip(), QStringLiteral("Refresh the list"));
  action.setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  action.setEnabled(true);
  int runs = 0;
  TNavBarItemLink *clicked = nullptr;
  // One click must do two things: trigger the action once, and tell the bar's own handler which
  // link it was.
  QObject::connect(&action, &QAction::triggered, [&] { ++runs; });
  bar.OnLinkClick = [&](TNavBarItemLink *l) { clicked = l; };
  button->click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(clicked, link);
  // Hiding the action hides the button but must not replace it, or pointers to the button held
  // elsewhere would dangle.
  action.setVisible(false);
  EXPECT_TRUE(button->isHidden());
  // The same button stays while only the looks change.
  EXPECT_EQ(bar.LinkButton(link), button);
}

TEST(NavBar, AMovedGroupIsShownInItsNewPlace) {
  TNavBar bar;
  bar.resize(200, 400);
  TNavBarGroup *a = bar.AddGroup(QStringLiteral("A"));
  TNavBarGroup *b = bar.AddGroup(QStringLiteral("B"));
  TNavBarGroup *c = bar.AddGroup(QStringLiteral("C"));
  bar.show();
  // The index is the place after the move: A, B, C becomes A, C, B.
  bar.MoveGroup(c, 1);
  QApplication::processEvents();
  EXPECT_EQ(bar.IndexOfGroup(c), 1);
  EXPECT_EQ(bar.IndexOfGroup(b), 2);
  EXPECT_LT(c->View()->y(), b->View()->y());
  bar.MoveGroup(a, 99); // clipped to the last place
  // The views get their new positions from the layout, so their y can be compared only after the
  // events have run.
  QApplication::processEvents();
  // From A, C, B the move of A to the end gives C, B, A, which makes its index 2.
  EXPECT_EQ(bar.IndexOfGroup(a), 2);
  EXPECT_GT(a->View()->y(), b->View()->y());
}

TEST(NavBar, GroupsShowLinksOrOneControlAndThePaneShowsOneGroup) {
  TNavBar bar;
  bar.resize(200, 400);
  TNavBarGroup *links = bar.AddGroup(QStringLiteral("General"));
  links->CreateLink(bar.CreateItem(QStringLiteral("One")));
  TNavBarGroup *controls = bar.AddGroup(QStringLiteral("Details"));
  auto *control = new QWidget;
  controls->SetControl(control);
  controls->SetClientHeight(120);
  int asked = 0;
  // The height comes in as a proposal and may be overwritten. For the controls group 150 replaces
  // the 120 set before; the other group keeps its own.
  bar.OnCalcGroupClientHeight = [&](TNavBarGroup *g, int &height) {
    ++asked;
    if (g == controls)
      height = 150;
  };
  // The handler was set after the groups were built, so the bar is rebuilt to make it ask.
  bar.Rebuild();
  EXPECT_GT(asked, 0);
  // Handing over a control moves it into the group's content widget.
  EXPECT_EQ(control->parentWidget(), controls->View()->Content());
  EXPECT_EQ(controls->View()->Content()->maximumHeight(), 150);
  EXPECT_EQ(bar.GroupHeight(controls), bar.GroupCaptionHeight() + 150);
  // The control gets the whole client height it was given.
  bar.show();
  QApplication::processEvents();
  EXPECT_EQ(control->height(), 150);
  controls->SetExpanded(false);
  // A collapsed group is its caption alone; the client height no longer counts.
  EXPECT_EQ(bar.GroupHeight(controls), bar.GroupCaptionHeight());
  bar.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
  bar.SetViewStyle(TNavBar::vsNavigationPane);
  // In the pane style only the active group's view is visible, so activating one hides the other.
  bar.SetActiveGroup(controls);
  EXPECT_TRUE(controls->View()->isVisible());
  EXPECT_FALSE(links->View()->isVisible());
  controls->SetVisible(false); // the pane falls back to a visible group
  EXPECT_EQ(bar.ActiveGroup(), links);
}

TEST(MdiArea, ChildrenOpenAtTheTopLeftCornerAndGoWithTheirWindows) {
  TMdiArea area;
  area.resize(600, 400);
  area.show();
  auto *form = new QWidget;
  QMdiSubWindow *sub = area.AddChild(form);
  EXPECT_EQ(sub->pos(), QPoint(1, 1));
  EXPECT_EQ(MdiSubWindowOf(form), sub);
  // Adding the same form twice gives back the window it already has instead of a second one.
  EXPECT_EQ(area.AddChild(form), sub);
  EXPECT_EQ(area.ChildCount(), 1);
  delete form;
  // Outside a running event loop processEvents does not carry out deferred deletions, so they are
  // sent explicitly before the children are counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(area.ChildCount(), 0);
}

TEST(MdiArea, AChildFitsTheAreaWhateverItsContentOrStoredPlaceAsks) {
  const QRect area(0, 0, 1000, 700);
  const struct {
    QRect In, Out;
  } cases[] = {
      {{10, 20, 400, 300}, {10, 20, 400, 300}},   // inside: kept
      {{1, 1, 1400, 900}, {0, 0, 1000, 700}},     // larger: the area
      {{800, 600, 400, 300}, {600, 400, 400, 300}}, // past the corner: moved in
      {{-50, -20, 300, 200}, {0, 0, 300, 200}},
  };
  // In the third case the size is kept and only the place moves: 1000 - 400 = 600 and 700 - 300 =
  // 400. In the second nothing fits, so the size is cut to the area as well.
  for (const auto &c : cases)
    EXPECT_EQ(FitIntoArea(c.In, area), c.Out) << c.In.x() << "," << c.In.y();
  // An empty area, such as one not laid out yet, leaves the rectangle as it is instead of
  // shrinking it to nothing.
  EXPECT_EQ(FitIntoArea(QRect(5, 5, 50, 50), QRect()), QRect(5, 5, 50, 50));

  TMdiArea mdi;
  mdi.resize(600, 400);
  mdi.show();
  auto *form = new QWidget;
  auto *layout = new QVBoxLayout(form);
  auto *wide = new QLabel(QStringLiteral("wide"));
  layout->addWidget(wide);
  QMdiSubWindow *sub = mdi.AddChild(form);
  sub->show();
  // Content that grows past the area leaves the window in it.
  wide->setMinimumSize(2000, 1500);
  QCoreApplication::processEvents();
  // The window is forced beyond the 600 x 400 area on purpose, so that FitChild has something to
  // bring back although the content's minimum is larger still.
  sub->setGeometry(1, 1, 2000, 1500);
  mdi.FitChild(sub);
  EXPECT_TRUE(mdi.viewport()->rect().contains(sub->geometry())) << sub->width();
  delete form;
}

TEST(SkinController, LightAndDarkPalettesApplyToTheApplication) {
  TSkinController *skin = TSkinController::Instance();
  skin->SetSkinName(QStringLiteral("Dark"));
  EXPECT_TRUE(skin->IsDark());
  EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 100);
  EXPECT_TRUE(qobject_cast<TSkinStyle *>(QApplication::style()));
  // Created after the switch, with no palette of its own, so it shows what a new widget inherits
  // from the application.
  QWidget widget;
  EXPECT_EQ(widget.palette().color(QPalette::Base),
            TSkinController::DarkPalette().color(QPalette::Base));
  skin->SetSkinName(QStringLiteral("Office"));
  EXPECT_FALSE(skin->IsDark());
  EXPECT_GT(QApplication::palette().color(QPalette::Window).lightness(), 200);
}

TEST(WizardInfoPanel, ShowsTheCommentOfThePageOrTheLastOne) {
  TWizardInfoPanel panel;
  EXPECT_FALSE(panel.CurrentComment().isEmpty()); // a placeholder without comments
  panel.SetComments({QStringLiteral("first"), QStringLiteral("second")});
  panel.SetPageIndex(1);
  EXPECT_EQ(panel.CurrentComment(), QStringLiteral("second"));
  // An index past the last comment falls back to that comment, so later wizard pages may go
  // without one.
  panel.SetPageIndex(5);
  EXPECT_EQ(panel.CurrentComment(), QStringLiteral("second"));
}

TEST(ImageList, SharedImagesAndProgramPicturesComeFromTheResources) {
  TImageList *menu = SharedMenuImages();
  EXPECT_TRUE(menu->HasImage(2));   // table
  EXPECT_TRUE(menu->HasImage(489)); // find option
  EXPECT_FALSE(menu->HasImage(12)); // an index without a picture
  EXPECT_TRUE(menu->Icon(12).isNull());
  EXPECT_EQ(menu->Pixmap(2).size(), QSize(16, 16));
  EXPECT_EQ(SharedLargeImages()->Pixmap(2).size(), QSize(24, 24));
  const QPixmap strip = LoadResourcePixmap(QStringLiteral("ANIMATION"));
  EXPECT_EQ(strip.size(), QSize(396, 33));
  EXPECT_FALSE(LoadResourcePixmap(QStringLiteral("WIZARD_LOGO")).isNull());
  // With a size given, the picture comes back at that size; without one, as above, at its own.
  EXPECT_EQ(LoadResourcePixmap(QStringLiteral("FIND1"), QSize(34, 34)).size(), QSize(34, 34));
  // An unknown name gives a null pixmap, which callers have to test for; nothing is thrown.
  EXPECT_TRUE(LoadResourcePixmap(QStringLiteral("NO_SUCH_PICTURE")).isNull());
}

TEST(DockPanel, APanelFloatsAsAToolWindowAndDocksBackIntoItsSite) {
  QWidget window;
  auto *layout = new QHBoxLayout(&window);
  auto *site = new TDockSite;
  layout->addWidget(site);
  layout->addWidget(new QWidget, 1);
  auto *panel = new TDockPanel(QStringLiteral("Explorer"));
  panel->SetContent(new QWidget);
  site->DockPanel(panel);
  window.show();
  int changes = 0;
  // Set after the first docking, so just the later Float and Dock are counted, which makes 2.
  panel->OnDockChanged = [&](TDockPanel *) { ++changes; };
  EXPECT_EQ(site->PanelCount(), 1);
  EXPECT_FALSE(panel->IsFloating());
  panel->Float(QPoint(50, 60));
  EXPECT_TRUE(panel->IsFloating());
  EXPECT_TRUE(panel->isWindow());
  EXPECT_EQ(site->PanelCount(), 0);
  // Dock is given no site: the panel has to remember the one it left.
  panel->Dock();
  EXPECT_FALSE(panel->IsFloating());
  EXPECT_EQ(site->Panels(0), panel);
  EXPECT_EQ(changes, 2);
  panel->SetAllowFloating(false);
  // With floating switched off the call does nothing and the panel stays docked.
  panel->Float();
  EXPECT_FALSE(panel->IsFloating());
  bool asked = false;
  panel->OnClose = [&](TDockPanel *, bool &allow) {
    asked = true;
    allow = false;
  };
  // QWidget::close returns false when the close event is ignored, which is how the refusal shows
  // here.
  EXPECT_FALSE(panel->close());
  EXPECT_TRUE(asked);
}

TEST(WrapCheckBox, ALongCaptionWrapsInANarrowColumnAndAClickOnItToggles) {
  QWidget page;
  auto *layout = new QVBoxLayout(&page);
  auto *box = new TWrapCheckBox(
      QStringLiteral("Include all the table options of this server in every statement written"), &page);
  auto *below = new QCheckBox(QStringLiteral("Below"), &page);
  layout->addWidget(box);
  layout->addWidget(below);
  layout->addStretch(1);
  // The hint is the size of the caption on one line, and the widths and heights below are measured
  // against it.
  const QSize single = box->sizeHint();
  // The minimum width must lie well below the one-line width, or the layout would refuse to make
  // the box narrower and nothing would wrap.
  EXPECT_LT(box->minimumSizeHint().width(), single.width() / 2);
  EXPECT_EQ(box->heightForWidth(single.width()), single.height());
  EXPECT_GT(box->heightForWidth(single.width() / 2), single.height());
  // Narrower than the caption: the box grows downwards and stays inside.
  page.resize(single.width() / 2, 400);
  page.show();
  QApplication::processEvents();
  EXPECT_LE(box->geometry().right(), page.rect().right());
  // The layout has to ask heightForWidth and reserve that height; otherwise the last lines would
  // be cut or run into the box below.
  EXPECT_GE(box->height(), box->heightForWidth(box->width()));
  EXPECT_GT(box->height(), single.height());
  EXPECT_GE(below->geometry().top(), box->geometry().bottom());
  // The caption's last line toggles the box as its first does.
  EXPECT_FALSE(box->isChecked());
  // Four pixels in from the bottom right corner lies beside the last line, far from the tick box.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() - 4));
  EXPECT_TRUE(box->isChecked());
  // Wide enough for one line: the height of a plain box.
  page.resize(single.width() + 40, 400);
  QApplication::processEvents();
  EXPECT_EQ(box->height(), single.height());
}

TEST(StatusBar, APanelWidensForALongerTextAndGoesBackWhenItFits) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *bar = new TStatusBar(&window);
  bar->SetPanelCount(3);
  bar->SetPanelWidth(0, 70);
  bar->SetPanelWidth(1, 60);
  // A width of -1 means the panel takes what room the fixed ones leave, so it gives way when the
  // second one widens.
  bar->SetPanelWidth(2, -1);
  layout->addWidget(bar);
  window.resize(800, 60);
  window.show();
  QApplication::processEvents();
  auto *label = bar->Panel(1)->findChild<QLabel *>();
  ASSERT_TRUE(label);
  const QString count = QStringLiteral("Fetched: 100000/100000");
  bar->SetPanelText(1, count);
  QApplication::processEvents();
  // The label's inner width has to hold the whole text, and 60 pixels are too few for it.
  EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(count));
  EXPECT_EQ(bar->Panel(0)->width(), 70);
  EXPECT_GE(bar->Panel(2)->geometry().left(), bar->Panel(1)->geometry().right());
  bar->SetPanelText(1, QStringLiteral("1: 1"));
  QApplication::processEvents();
  // The set width is a minimum to return to: a short text brings the panel back to 60, not to the
  // width it had grown to.
  EXPECT_EQ(bar->Panel(1)->width(), 60);
}

// Panels of a narrow window that share the room left by the fixed ones
// (the data grid's status bar in a window beside a side panel): a short text
// set into one of them shows whole when the room holds it. It was cut to
// "Read O..." by the width its label had before the panels were placed.
TEST(StatusBar, ASharedPanelShowsItsTextWholeWhenTheRoomHoldsIt) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *bar = new TStatusBar(&window);
  bar->SetPanelCount(6);
  // The fixed panels take 220 + 120 + 150 = 490 of 690 pixels. At most 200 are left for the three
  // that share, about 66 each before margins are taken off.
  for (const auto &[index, width] :
       {std::pair{0, 220}, {1, -1}, {2, -1}, {3, -1}, {4, 120}, {5, 150}})
    bar->SetPanelWidth(index, width);
  layout->addWidget(bar);
  window.resize(690, 60);
  window.show();
  QApplication::processEvents();
  bar->SetPanelText(0, QStringLiteral("Fetched: 506/506"));
  bar->SetPanelText(2, QStringLiteral("Read Only"));
  bar->SetPanelText(4, QStringLiteral("4 ms"));
  QApplication::processEvents();
  auto *label = bar->Panel(2)->findChild<QLabel *>();
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), QStringLiteral("Read Only"));
  EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance("Read Only"));
}

TEST(StatusBar, PanelsWiderThanTheWindowAreCutInsteadOfWideningIt) {
  QWidget window;
  auto *layout = new QVBoxLayout(&window);
  auto *bar = new TStatusBar(&window);
  bar->SetPanelCount(4);
  for (int i = 0; i < 4; ++i)
    bar->SetPanelWidth(i, 250);
  layout->addWidget(bar);
  // The four panels ask for 4 x 250 = 1000 pixels. If that reached the window's minimum, the
  // layout would not let it shrink to 300.
  EXPECT_LT(window.minimumSizeHint().width(), 300);
  window.resize(300, 60);
  window.show();
  QApplication::processEvents();
  EXPECT_LE(bar->geometry().right(), window.rect().right());
  // The first panel keeps its width; the last ones go past the bar's edge.
  EXPECT_EQ(bar->Panel(0)->width(), 250);
  EXPECT_GT(bar->Panel(3)->geometry().right(), bar->width());
}

// An unticked check box and radio button stand out from the window in both
// palettes: the box's outline differs clearly from the window's colour
// (the light palette's boxes differ by about 50 levels of lightness).
TEST(SkinController, UntickedBoxesAreVisibleInEveryPalette) {
  TSkinController *skin = TSkinController::Instance();
  for (const QString &name : {QStringLiteral("Dark"), QStringLiteral("Office")}) {
    skin->SetSkinName(name);
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *check = new QCheckBox(QStringLiteral("Dump events"));
    auto *radio = new QRadioButton(QStringLiteral("Structure only"));
    layout->addWidget(check);
    layout->addWidget(radio);
    form.resize(200, 80);
    form.show();
    QCoreApplication::processEvents();
    const int window = form.palette().color(QPalette::Window).lightness();
    // The casts give both entries one type, which the braced list needs for the loop.
    for (QAbstractButton *button : {static_cast<QAbstractButton *>(check),
                                    static_cast<QAbstractButton *>(radio)}) {
      QStyleOptionButton option;
      option.initFrom(button);
      const bool isCheck = button == check;
      // The style says where the indicator is, so only the box or circle is examined; the
      // caption's dark letters would pass the check by themselves.
      const QRect box = button->style()->subElementRect(
          isCheck ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option,
          button);
      const QImage image = button->grab().toImage();
      // The largest difference from the window's lightness found in the rectangle counts, so a
      // thin outline is enough.
      int contrast = 0;
      for (int x = box.left(); x <= box.right(); ++x)
        for (int y = box.top(); y <= box.bottom(); ++y)
          contrast = std::max(contrast, std::abs(QColor(image.pixel(x, y)).lightness() - window));
      EXPECT_GE(contrast, 45) << name.toStdString() << (isCheck ? " check box" : " radio button");
    }
  }
  // The skin outlives the test, so it is put back for those that run later.
  skin->SetSkinName(QStringLiteral("Office"));
}

// A box that is switched off does not look like one that can be typed into:
// it takes the window's colour in every palette, an enabled one the base.
TEST(SkinController, DisabledEditBoxesTakeTheWindowsColourInEveryPalette) {
  TSkinController *skin = TSkinController::Instance();
  for (const QString &name :
       {QStringLiteral("Dark"), QStringLiteral("Blue"), QStringLiteral("Office")}) {
    skin->SetSkinName(name);
    // The expected colours are taken from the skin's palette by name, not read back from the
    // widgets under test.
    const QPalette palette = TSkinController::PaletteOf(name);
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *on = new QLineEdit;
    auto *off = new QLineEdit;
    off->setEnabled(false);
    layout->addWidget(on);
    layout->addWidget(off);
    form.resize(200, 80);
    form.show();
    QCoreApplication::processEvents();
    // Both boxes are empty, so the middle pixel shows the background and no text or frame.
    const auto inside = [](QLineEdit *edit) {
      const QImage image = edit->grab().toImage();
      return QColor(image.pixel(image.width() / 2, image.height() / 2));
    };
    EXPECT_EQ(inside(on), palette.color(QPalette::Active, QPalette::Base)) << name.toStdString();
    // The disabled box is held against the window colour of the active group, the one its
    // surroundings are painted in.
    EXPECT_EQ(inside(off), palette.color(QPalette::Active, QPalette::Window)) << name.toStdString();
  }
  skin->SetSkinName(QStringLiteral("Office"));
}
