/*
 * Exercises the toolbar and menu manager through its own calls and through simulated mouse and
 * keyboard input. Bars and menus hold links to items, so a change to an item shows wherever it is
 * linked, while adding or deleting a link touches one place. BarWindow gives a test the same small
 * starting layout. The layout tests change one window, save it and load the result into a second
 * one, so a difference from the starting layout must come from the stored data. Two helpers turn
 * links and visible buttons into string lists for comparison.
 */
#include "platform/registry/Registry.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/TreeList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDataStream>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// googletest finds this function by argument-dependent lookup, so it has to stand in QString's own
// global namespace, outside the unnamed one below. A failed comparison then prints the text
// itself.
inline void PrintTo(const QString &s, std::ostream *os) {
  *os << s.toStdString();
}

namespace {

// Each registry test passes its own name, so one test does not read the layout another has
// written.
QString TestKey(const char *name) {
  return QStringLiteral("\\Software\\Vantix\\TessalyTest\\BarManager\\") + QLatin1String(name);
}

// A window with a bar manager: a tool bar "Tool Bar" (New, Open | Save), a
// menu bar with a File sub-menu, and the actions behind the buttons.
struct BarWindow {
  // The form is the Qt parent of the four actions and deletes them with itself. The raw pointers
  // below own nothing and are valid only while this window lives.
  std::unique_ptr<QWidget> form = std::make_unique<QWidget>();
  TBarManager *bm;
  QAction *aNew, *aOpen, *aSave, *aClose;
  TBarButton *bbNew, *bbOpen, *bbSave, *bbClose;
  TBarSubItem *bsiFile;
  TBar *toolBar, *menuBar;

  BarWindow() {
    // The names of the form and the manager matter: the INI test finds its sections under
    // "fmTest.bm".
    form->setObjectName(QStringLiteral("fmTest"));
    bm = new TBarManager(form.get());
    bm->setObjectName(QStringLiteral("bm"));
    aNew = new QAction(QStringLiteral("&New"), form.get());
    aOpen = new QAction(QStringLiteral("&Open"), form.get());
    aSave = new QAction(QStringLiteral("&Save"), form.get());
    aClose = new QAction(QStringLiteral("&Close"), form.get());
    bbNew = bm->CreateActionButton(aNew);
    bbNew->setObjectName(QStringLiteral("bbNew"));
    bbOpen = bm->CreateActionButton(aOpen);
    bbOpen->setObjectName(QStringLiteral("bbOpen"));
    bbSave = bm->CreateActionButton(aSave);
    bbSave->setObjectName(QStringLiteral("bbSave"));
    bbClose = bm->CreateActionButton(aClose);
    bbClose->setObjectName(QStringLiteral("bbClose"));
    bsiFile = bm->CreateSubItem(QStringLiteral("bsiFile"), QStringLiteral("&File"));
    // The same bbNew is linked here and in the tool bar: one item, two links. Hiding the item must
    // therefore empty both places.
    bsiFile->ItemLinks()->Add(bbNew);
    // The second argument starts a new group, drawn as a separator in front of the link.
    bsiFile->ItemLinks()->Add(bbClose, true);
    toolBar = bm->AddBar(QStringLiteral("bmBar1"), QStringLiteral("Tool Bar"));
    toolBar->ItemLinks()->Add(bbNew);
    toolBar->ItemLinks()->Add(bbOpen);
    toolBar->ItemLinks()->Add(bbSave, true);
    menuBar = bm->AddBar(QStringLiteral("bmMainMenu"), QStringLiteral("Main Menu"));
    menuBar->SetIsMainMenu(true);
    menuBar->ItemLinks()->Add(bsiFile);
    bm->InstallDockControls(new QWidget);
    form->resize(500, 300);
  }
};

// Reads the links and not the widgets. A link that begins a group gets "|" before its name, so the
// starting tool bar gives bbNew, bbOpen, |bbSave.
QStringList LinkNames(const TBarItemLinks *links) {
  QStringList names;
  for (int i = 0; i < links->Count(); ++i)
    names << (links->Items(i)->BeginGroup() ? "|" : "") + links->Items(i)->Item()->Name();
  return names;
}

// Reads what the QToolBar holds. A separator is an action of its own here, so the three starting
// links give four entries.
QStringList ToolBarTexts(QToolBar *toolBar) {
  QStringList texts;
  for (QAction *a : toolBar->actions())
    texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
  return texts;
}

} // namespace

TEST(BarManager, BarsShowTheirLinksAsTheBoundActions) {
  BarWindow w;
  EXPECT_EQ(ToolBarTexts(w.toolBar->ToolBar()), (QStringList{"&New", "&Open", "-", "&Save"}));
  w.aOpen->setText(QStringLiteral("&Open..."));
  EXPECT_EQ(w.bbOpen->Caption(), QStringLiteral("&Open..."));
  w.aSave->setEnabled(false);
  EXPECT_FALSE(w.toolBar->ToolBar()->widgetForAction(w.aSave)->isEnabled());
  // A hidden item leaves every bar and menu it is linked into.
  w.bbNew->SetVisible(false);
  EXPECT_EQ(ToolBarTexts(w.toolBar->ToolBar()), (QStringList{"&Open...", "-", "&Save"}));
  // The menu held New, a separator and Close. With New hidden the separator has nothing before it
  // and goes too, which leaves one action; in the tool bar Open still precedes the separator, so
  // it stays.
  EXPECT_EQ(w.bsiFile->Menu()->actions().size(), 1);
  int clicks = 0;
  QObject::connect(w.aOpen, &QAction::triggered, [&] { ++clicks; });
  w.bbOpen->Click();
  EXPECT_EQ(clicks, 1);
  // SetIsMainMenu(true) in BarWindow makes this bar's control a QMenuBar instead of a QToolBar.
  auto *menuBar = qobject_cast<QMenuBar *>(w.menuBar->Control());
  ASSERT_NE(menuBar, nullptr);
  ASSERT_EQ(menuBar->actions().size(), 1);
  EXPECT_EQ(menuBar->actions().first()->menu(), w.bsiFile->Menu());
}

// A drop-down that lists the button's own action (Open ... Open, recent files)
// leaves the action as it was: its shortcut still reaches it once, from any
// control of the window, and the menu hangs on the tool button only.
TEST(BarManager, DropDownHoldingItsOwnActionKeepsTheShortcutWorking) {
  BarWindow w;
  auto *edit = new QLineEdit(w.form.get());
  w.aOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  // Adding the action to the form lets its shortcut work from any control in that window, such as
  // the edit box used below.
  w.form->addAction(w.aOpen);
  TBarPopupMenu *dropDown = w.bm->CreatePopupMenu(QStringLiteral("pmReopen"));
  // A second button for the same action: bbOpen on the bar and this entry in the drop-down share
  // aOpen.
  dropDown->ItemLinks()->Add(w.bm->CreateActionButton(w.aOpen));
  dropDown->ItemLinks()->Add(w.bbSave);
  w.bbOpen->SetButtonStyle(TBarButton::bsDropDown);
  w.bbOpen->SetDropDownMenu(dropDown);
  dropDown->RebuildMenu();
  EXPECT_EQ(w.aOpen->menu(), nullptr);
  ASSERT_TRUE(dropDown->Menu()->actions().contains(w.aOpen));
  auto *button = qobject_cast<QToolButton *>(w.toolBar->ToolBar()->widgetForAction(w.aOpen));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->menu(), dropDown->Menu());
  // In this mode a click on the button itself still triggers Open, and only the arrow beside it
  // opens the menu.
  EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
  w.form->show();
  // Qt delivers a window shortcut only in the active window, so the key must wait until the form
  // is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w.form.get()));
  edit->setFocus();
  int opens = 0;
  QObject::connect(w.aOpen, &QAction::triggered, [&] { ++opens; });
  QTest::keyClick(edit, Qt::Key_O, Qt::ControlModifier);
  // Exactly one counts: Qt triggers nothing for an ambiguous shortcut, which would give 0, and an
  // action reached twice would give 2.
  EXPECT_EQ(opens, 1);
}

TEST(BarManager, CheckButtonsOfAGroupAreDownOneAtATime) {
  QWidget form;
  TBarManager bm(&form);
  TBarButton *a = bm.CreateButton(QStringLiteral("a"), QStringLiteral("A"));
  TBarButton *b = bm.CreateButton(QStringLiteral("b"), QStringLiteral("B"));
  for (TBarButton *button : {a, b}) {
    button->SetButtonStyle(TBarButton::bsChecked);
    button->SetGroupIndex(10);
  }
  a->SetDown(true);
  b->Click();
  EXPECT_TRUE(b->Down());
  EXPECT_FALSE(a->Down());
  b->Click(); // the one down stays down without AllowAllUp
  EXPECT_TRUE(b->Down());
  // The permission is set on a, yet it is b that can then be released: it holds for the whole
  // group.
  a->SetAllowAllUp(true);
  b->Click();
  EXPECT_FALSE(b->Down());
}

TEST(BarManager, ControlItemsKeepOneValueForAllTheirControls) {
  BarWindow w;
  TBarCombo *combo = w.bm->CreateCombo(QStringLiteral("bcKind"));
  combo->SetItems({QStringLiteral("one"), QStringLiteral("two")});
  w.toolBar->ItemLinks()->Add(combo);
  TBar *second = w.bm->AddBar(QStringLiteral("bmBar2"), QStringLiteral("Second"));
  second->ItemLinks()->Add(combo);
  // One item linked into two bars gets a separate combo box in each.
  ASSERT_EQ(combo->Controls().size(), 2);
  int changes = 0;
  combo->OnChange = [&](TBarControlItem *) { ++changes; };
  auto *first = qobject_cast<QComboBox *>(combo->Controls().at(0));
  first->setCurrentIndex(1);
  // Setting the index in code does not emit textActivated, which Qt keeps for a choice by the
  // user, so the test emits it by hand.
  Q_EMIT first->textActivated(QStringLiteral("two"));
  EXPECT_EQ(combo->Text(), QStringLiteral("two"));
  EXPECT_EQ(qobject_cast<QComboBox *>(combo->Controls().at(1))->currentText(),
            QStringLiteral("two"));
  // Copying the choice into the second box must not count as another change.
  EXPECT_EQ(changes, 1);
  combo->SetItemIndex(0); // from code: no change event
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(first->currentText(), QStringLiteral("one"));
}

// A box in a toolbar has no label beside it: it shows the item's hint as its
// tip, and a screen reader reads the item's caption, else its hint.
TEST(BarManager, ControlItemsShowTheirHintAndAreNamedByTheirCaption) {
  BarWindow w;
  struct TCase {
    TBarControlItem *Item;
    const char *Caption;
    const char *Hint;
    const char *Tip;
    const char *Name;
  };
  // The first row shows the ampersand rule: the caption "&Host" is read out as "Host", while the
  // tip is the hint, unchanged.
  const TCase cases[] = {
      {w.bm->CreateCombo(QStringLiteral("bcHost")), "&Host", "Host to work on", "Host to work on",
       "Host"},
      {w.bm->CreateEdit(QStringLiteral("beFind")), "", "Search in the list", "Search in the list",
       "Search in the list"},
      {w.bm->CreateTreeCombo(QStringLiteral("btvPlace")), "Place", "", "Place", "Place"},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    c.Item->SetCaption(QString::fromUtf8(c.Caption));
    c.Item->SetHint(QString::fromUtf8(c.Hint));
    w.toolBar->ItemLinks()->Add(c.Item);
  }
  w.form->show();
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(c.Item->Controls().size(), 1);
    QWidget *control = c.Item->Controls().at(0);
    EXPECT_EQ(control->toolTip(), QString::fromUtf8(c.Tip));
    EXPECT_EQ(control->accessibleName(), QString::fromUtf8(c.Name));
  }
}

// A tree combo is a combo box whose drop-down is the item's tree: a click
// or Enter on a node chooses it once and the box shows its text.
TEST(BarManager, TreeComboChoosesANodeOfItsDropDownOnce) {
  BarWindow w;
  auto *item = new TBarTreeCombo(w.bm);
  item->setObjectName(QStringLiteral("btvPlaces"));
  item->SetCaption(QStringLiteral("Places"));
  w.toolBar->ItemLinks()->Add(item);
  w.form->show();
  ASSERT_EQ(item->Controls().size(), 1);
  auto *box = qobject_cast<QComboBox *>(item->Controls().at(0));
  ASSERT_NE(box, nullptr);
  // Before a node is chosen the box shows the item's caption.
  EXPECT_EQ(box->currentText(), QStringLiteral("Places"));
  TTreeListNode *top = item->Tree()->Add();
  top->SetText(QStringLiteral("host"));
  TTreeListNode *leaf = top->AddChild();
  leaf->SetText(QStringLiteral("db"));
  int changes = 0;
  item->OnChange = [&](TBarControlItem *) { ++changes; };

  box->showPopup();
  ASSERT_TRUE(item->Tree()->isVisible());
  // Expanding host makes its child db a visible row before it takes the focus.
  top->SetExpanded(true);
  item->Tree()->SetFocusedNode(leaf);
  // Enter both chooses the node and closes the tree. The closing must not report the choice again,
  // so the count stays at 1.
  QTest::keyClick(item->Tree(), Qt::Key_Return);
  EXPECT_FALSE(item->Tree()->isVisible());
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(item->Text(), QStringLiteral("db"));
  EXPECT_EQ(box->currentText(), QStringLiteral("db"));
}

TEST(BarManager, LayoutStreamCarriesDockPlacesVisibilityAndLinks) {
  QByteArray stored;
  {
    BarWindow w;
    TBar *second = w.bm->AddBar(QStringLiteral("bmBar2"), QStringLiteral("Second"));
    second->ItemLinks()->Add(w.bbClose);
    ASSERT_TRUE(w.bm->DockBar(second, dsLeft));
    w.toolBar->SetVisible(false);
    // The order matters: deleting index 1 moves Save from index 2 to 1, and the next line relies
    // on that.
    w.toolBar->ItemLinks()->Delete(1);                      // Open removed
    w.toolBar->ItemLinks()->Items(1)->SetBeginGroup(false); // Save joins New
    w.bsiFile->ItemLinks()->Add(w.bbSave);
    stored = w.bm->SaveToStream();
  }
  BarWindow w;
  // This bar is created without links, so the bbClose found on it after loading can only come from
  // the stream.
  TBar *second = w.bm->AddBar(QStringLiteral("bmBar2"), QStringLiteral("Second"));
  ASSERT_TRUE(w.bm->LoadFromStream(stored));
  EXPECT_EQ(LinkNames(w.toolBar->ItemLinks()), (QStringList{"bbNew", "bbSave"}));
  EXPECT_FALSE(w.toolBar->Visible());
  EXPECT_EQ(second->DockingStyle(), dsLeft);
  EXPECT_EQ(LinkNames(second->ItemLinks()), (QStringList{"bbClose"}));
  // Close keeps the group mark it had from the start, and Save follows without one.
  EXPECT_EQ(LinkNames(w.bsiFile->ItemLinks()), (QStringList{"bbNew", "|bbClose", "bbSave"}));
  EXPECT_EQ(second->ToolBar()->orientation(), Qt::Vertical);
  EXPECT_EQ(second->Control()->parentWidget(), w.bm->DockControl(dsLeft));
}

TEST(BarManager, DamagedOrForeignStreamsChangeNothing) {
  BarWindow w;
  const QByteArray good = w.bm->SaveToStream();
  const QStringList before = LinkNames(w.toolBar->ItemLinks());
  // A stream that claims two thousand million bars.
  QByteArray huge;
  {
    QDataStream out(&huge, QIODevice::WriteOnly);
    // Pins the encoding, so the bytes do not depend on the Qt release in use.
    out.setVersion(QDataStream::Qt_6_4);
    out << quint32(0x54424C59) << quint16(1) << false << true << true << qint32(0) << false << false
        << qint32(0x7fffffff);
  }
  QByteArray otherVersion = good;
  // The stream starts with a four-byte and a two-byte number, high byte first as QDataStream
  // writes them. Byte 5 is thus the low byte of the second number, and 1 becomes 9.
  otherVersion[5] = 9;
  // The half stream has a good beginning, so a loader that changed bars while still reading could
  // stop midway. All inputs go to the same window, and its links are compared after each one.
  for (const QByteArray &bad :
       {QByteArray(), QByteArray("junk"), good.left(good.size() / 2), otherVersion, huge}) {
    EXPECT_FALSE(w.bm->LoadFromStream(bad));
    EXPECT_EQ(LinkNames(w.toolBar->ItemLinks()), before);
  }
}

TEST(BarManager, LinksToItemsTheBuildNoLongerHasAreDropped) {
  QByteArray stored;
  {
    BarWindow w;
    // Only this first window has the item; the second one is built without it.
    TBarButton *gone = w.bm->CreateButton(QStringLiteral("bbGone"), QStringLiteral("Gone"));
    w.toolBar->ItemLinks()->Add(gone);
    stored = w.bm->SaveToStream();
  }
  BarWindow w;
  ASSERT_TRUE(w.bm->LoadFromStream(stored));
  // One unknown item does not fail the load: its link is left out and the others keep their order
  // and groups.
  EXPECT_EQ(LinkNames(w.toolBar->ItemLinks()), (QStringList{"bbNew", "bbOpen", "|bbSave"}));
}

TEST(BarManager, RegistryKeepsTheLayoutUnderTheKey) {
  const QString key = TestKey("Registry");
  {
    BarWindow w;
    // Removing New makes the saved layout differ from the starting one, so a load that did nothing
    // would be noticed.
    w.toolBar->ItemLinks()->Delete(0);
    w.bm->SaveToRegistry(key);
  }
  BarWindow w;
  EXPECT_FALSE(w.bm->LoadFromRegistry(key + QStringLiteral("\\Missing")));
  EXPECT_TRUE(w.bm->LoadFromRegistry(key));
  EXPECT_EQ(LinkNames(w.toolBar->ItemLinks()), (QStringList{"bbOpen", "|bbSave"}));
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(key, false));
  // The key and the value still exist here, but the content cannot be read; this too must be
  // reported as false.
  reg.WriteBinaryData(QStringLiteral("Layout"), QByteArray("broken"));
  EXPECT_FALSE(w.bm->LoadFromRegistry(key));
}

TEST(BarManager, DockingAndFloatingFollowTheBarsRights) {
  BarWindow w;
  w.toolBar->SetNotDocking(DockingStyleBit(dsLeft));
  // A refused move leaves the bar where it was, at the top.
  EXPECT_FALSE(w.bm->DockBar(w.toolBar, dsLeft));
  EXPECT_EQ(w.toolBar->DockingStyle(), dsTop);
  EXPECT_TRUE(w.bm->DockBar(w.toolBar, dsBottom));
  EXPECT_EQ(w.toolBar->Control()->parentWidget(), w.bm->DockControl(dsBottom));
  w.toolBar->SetCanFloat(false);
  EXPECT_FALSE(w.bm->FloatBar(w.toolBar, QPoint(100, 100)));
  w.toolBar->SetCanFloat(true);
  TBarDockingStyle asked = dsTop;
  w.bm->OnDocking = [&](TBar *, TBarDockingStyle style, bool &allow) {
    asked = style;
    // The handler stays installed to the end of the test and refuses only the right side, so the
    // later moves pass through it as well.
    allow = style != dsRight;
  };
  EXPECT_FALSE(w.bm->DockBar(w.toolBar, dsRight));
  EXPECT_EQ(asked, dsRight);
  EXPECT_TRUE(w.bm->FloatBar(w.toolBar, QPoint(100, 100)));
  EXPECT_EQ(w.toolBar->DockingStyle(), dsNone);
  // A floating bar sits in a tool window of its own, so window() no longer gives the form.
  EXPECT_TRUE(w.toolBar->Control()->window()->windowFlags() & Qt::Tool);
  EXPECT_TRUE(w.bm->DockBar(w.toolBar, dsTop, 0));
  EXPECT_EQ(w.toolBar->Control()->parentWidget(), w.bm->DockControl(dsTop));
}

TEST(BarManager, CustomizingDragsLinksBetweenBarsAndOffThem) {
  BarWindow w;
  TBar *second = w.bm->AddBar(QStringLiteral("bmBar2"), QStringLiteral("Second"));
  second->ItemLinks()->Add(w.bbClose);
  w.form->show();
  // The drags below aim at button positions, which are dependable only once the window has been
  // laid out and shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.form.get()));
  w.bm->SetCustomizing(true);
  QToolBar *from = w.toolBar->ToolBar();
  QToolBar *to = second->ToolBar();
  // Presses on the bar itself, then sends the move and the release to that same bar even when the
  // end point lies outside it, as Qt does while a button is held. The events are built by hand so
  // that they carry the global end point, which may belong to another bar.
  auto drag = [&](QToolBar *bar, QAction *action, const QPoint &globalEnd) {
    const QPoint start = bar->actionGeometry(action).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(bar->mapFromGlobal(globalEnd)), QPointF(globalEnd),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(bar->mapFromGlobal(globalEnd)),
                        QPointF(globalEnd), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
  };
  // Open goes before Close on the second bar.
  drag(from, w.aOpen, to->mapToGlobal(to->actionGeometry(w.aClose).topLeft() + QPoint(1, 2)));
  // Save keeps its group mark although the link before it has left.
  EXPECT_EQ(LinkNames(w.toolBar->ItemLinks()), (QStringList{"bbNew", "|bbSave"}));
  EXPECT_EQ(LinkNames(second->ItemLinks()), (QStringList{"bbOpen", "bbClose"}));
  // Dragged off every bar, a link is gone.
  drag(to, w.aClose, w.form->mapToGlobal(QPoint(250, 250)));
  EXPECT_EQ(LinkNames(second->ItemLinks()), (QStringList{"bbOpen"}));
  // Outside customizing a press on a button is the button's.
  w.bm->SetCustomizing(false);
  int clicks = 0;
  QObject::connect(w.aNew, &QAction::triggered, [&] { ++clicks; });
  // The click goes to the tool button, not to the bar as in the drags, and must trigger the action
  // once.
  QTest::mouseClick(from->widgetForAction(w.aNew), Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
}

TEST(BarManager, EarlierIniLayoutIsMatchedByCaption) {
  BarWindow w;
  // Bar0 finds its bar by the caption "Tool Bar", and the stored order puts Save before New. No
  // bar has the caption of Bar1, and the load succeeds all the same. The sub-menu is found by its
  // item name, and its list replaces New and Close.
  const QString text = QStringLiteral(
      "[fmTest.bm.Main]\r\nBarCount=2\r\nLargeIcons=1\r\n"
      "[fmTest.bm.Bar0]\r\nCaption=Tool Bar\r\nRow=0\r\nVisible=1\r\nItemLinkCount=3\r\n"
      "[fmTest.bm.Bar0.ItemLink0]\r\nItemName=bbSave\r\n"
      "[fmTest.bm.Bar0.ItemLink1]\r\nItemName=\r\n"
      "[fmTest.bm.Bar0.ItemLink2]\r\nItemName=bbNew\r\nBeginGroup=1\r\n"
      "[fmTest.bm.Bar1]\r\nCaption=Unknown bar\r\nRow=1\r\nItemLinkCount=0\r\n"
      "[fmTest.bm.SubItem_bsiFile]\r\nItemLinkCount=1\r\n"
      "[fmTest.bm.SubItem_bsiFile.ItemLink0]\r\nItemName=bbOpen\r\n");
  ASSERT_TRUE(w.bm->LoadFromIniText(text));
  EXPECT_EQ(LinkNames(w.toolBar->ItemLinks()), (QStringList{"bbSave", "|bbNew"}));
  EXPECT_TRUE(w.toolBar->Visible());
  EXPECT_TRUE(w.bm->LargeIcons());
  EXPECT_EQ(LinkNames(w.bsiFile->ItemLinks()), (QStringList{"bbOpen"}));
}

TEST(BarManager, EarlierRegistryLayoutIsReadBarByBar) {
  const QString key = TestKey("Earlier");
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteInteger(QStringLiteral("BarCount"), 1);
    // Each OpenKey redirects the writes that follow, so a key's values must be written before the
    // next key is opened.
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Bar0"), true));
    reg.WriteString(QStringLiteral("Caption"), QStringLiteral("Tool Bar"));
    reg.WriteInteger(QStringLiteral("DockingStyle"), dsBottom);
    reg.WriteBool(QStringLiteral("Visible"), false);
    reg.WriteInteger(QStringLiteral("ItemLinkCount"), 2);
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Bar0\\ItemLink0"), true));
    reg.WriteString(QStringLiteral("ItemName"), QStringLiteral("bbOpen"));
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Bar0\\ItemLink1"), true));
    // The count says two links, but no item has this name, so only bbOpen arrives on the bar.
    reg.WriteString(QStringLiteral("ItemName"), QStringLiteral("bbNoSuchItem"));
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\SubItem_bsiFile\\ItemLink0"), true));
    reg.WriteString(QStringLiteral("ItemName"), QStringLiteral("bbSave"));
    reg.WriteBool(QStringLiteral("BeginGroup"), true);
    // Opened with false, so it is not created here: creating ItemLink0 beneath it has already made
    // this key.
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\SubItem_bsiFile"), false));
    reg.WriteInteger(QStringLiteral("ItemLinkCount"), 1);
  }
  BarWindow w;
  ASSERT_TRUE(w.bm->LoadFromOldRegistry(key));
  EXPECT_EQ(LinkNames(w.toolBar->ItemLinks()), (QStringList{"bbOpen"}));
  EXPECT_EQ(w.toolBar->DockingStyle(), dsBottom);
  EXPECT_FALSE(w.toolBar->Visible());
  EXPECT_EQ(LinkNames(w.bsiFile->ItemLinks()), (QStringList{"|bbSave"}));
}

// Rebuilding a bar replaces its buttons: the old ones go, the number of
// the bar's child widgets stays that of one build.
TEST(BarManager, RebuildingABarLeavesNoWidgetsBehind) {
  BarWindow w;
  QToolBar *bar = w.toolBar->ToolBar();
  // Widgets given to deleteLater go only when their event is delivered, and no event loop runs
  // here. Without this flush, leftovers from building the window would be in the first count.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const qsizetype once = bar->findChildren<QWidget *>().size();
  for (int i = 0; i < 10; ++i) {
    // Even passes clear Save's group and odd ones set it, so the separator comes and goes. The
    // last pass is 9, which is odd, so the group is set again at the end.
    w.toolBar->ItemLinks()->Items(2)->SetBeginGroup(i % 2 == 1); // back as it was at the end
    w.toolBar->Rebuild();
  }
  // The same flush before the second count, or buttons already replaced but not yet deleted would
  // look like a leak.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(bar->findChildren<QWidget *>().size(), once);
  EXPECT_EQ(ToolBarTexts(bar), (QStringList{"&New", "&Open", "-", "&Save"}));
}
