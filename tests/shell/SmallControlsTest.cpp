/*
 * Checks the smaller shell controls, pickers and helper functions by driving real widgets and
 * reading back their state. The tests run on the shared fixture, which resets the shell hooks and
 * settings around each of them, so a test fills in just the hooks its subject needs. Calls that
 * block in a modal dialog are answered by an action queued beforehand, which runs inside the
 * dialog's own event loop. Results then come back through return values, reference arguments, the
 * settings or counters captured by lambdas.
 */
#include "ShellTestSupport.h"

#include "foundation/core/AppSettingsClasses.h"
#include "foundation/forms/FormPlacement.h"
#include "foundation/forms/krDialogs.h"
#include "foundation/localization/QLanguageSource.h"
#include "metadata/BaseMeta.h"
#include "platform/ui/BarManager.h"
#include "platform/ui/MdiArea.h"
#include "platform/ui/TreeList.h"
#include "shell/AdvancedImageComboBox.h"
#include "shell/BgAnimate.h"
#include "shell/DesktopPanelFm.h"
#include "shell/FindOptionF.h"
#include "shell/OkCancelFr.h"
#include "shell/SelDictValueF.h"
#include "shell/SelectLangF.h"
#include "shell/SingleListFm.h"
#include "shell/VantixGUICommonFunx.h"
#include "shell/WaitingFm.h"
#include "shell/krTitlePanel.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {
// Must be called before the blocking call it answers: the zero timer fires once the dialog's event
// loop is running. It serves one dialog and is not re-armed. If no modal dialog is up when it
// fires, the action is dropped silently, so a test that depends on it has to check a result the
// action produces.
void WhenModal(const std::function<void(QDialog *)> &act) {
  QTimer::singleShot(0, [act] {
    if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
      act(dialog);
  });
}
} // namespace

// Takes one frame through a run that is made stoppable midway, cancelled and ended with a message,
// then through a second run ended by Stop. The test never shows the frame, so isVisible would be
// false for the button in either state; isHidden reads the button's own flag.
TEST_F(ShellTest, TheWaitingFrameTellsWhetherItCanBeStopped) {
  TWaitingFrame frame;
  frame.resize(400, 300);
  frame.Start();
  EXPECT_EQ(frame.Message(), QStringLiteral("Please wait..."));
  EXPECT_TRUE(frame.buCancel()->isHidden());
  EXPECT_TRUE(frame.Animation()->Running());
  frame.SetStoppable(true); // while started: the texts change at once
  EXPECT_EQ(frame.Message(), QStringLiteral("Press the Cancel button to stop execution"));
  EXPECT_FALSE(frame.buCancel()->isHidden());
  EXPECT_EQ(frame.buCancel()->text(), QStringLiteral("&Cancel"));
  frame.buCancel()->click(); // no handler: nothing
  EXPECT_FALSE(frame.IsCanceled());
  int cancels = 0;
  // The same click that did nothing above now counts as a cancel: with a handler set, the frame is
  // marked canceled and the handler runs once.
  frame.OnCancel = [&](TWaitingFrame *) { ++cancels; };
  frame.buCancel()->click();
  EXPECT_TRUE(frame.IsCanceled());
  EXPECT_EQ(cancels, 1);
  // The animation sits right above the message, Cancel right below it.
  EXPECT_LE(frame.Animation()->geometry().bottom(), frame.MessageBox()->geometry().top());
  EXPECT_GE(frame.buCancel()->geometry().top(), frame.MessageBox()->geometry().bottom());
  frame.Info(QStringLiteral("Done"));
  EXPECT_FALSE(frame.Started());
  EXPECT_FALSE(frame.Animation()->Running());
  EXPECT_TRUE(frame.buCancel()->isHidden());
  frame.Start(QStringLiteral("Again"));
  frame.Stop();
  // The click above left the frame canceled; after another run that mark must be gone, or a caller
  // would take the new run for a canceled one.
  EXPECT_FALSE(frame.IsCanceled());
  EXPECT_FALSE(frame.Started());
}

// Covers the limits of the rate, stepping by hand, stepping by itself while events are processed,
// and what Stop, Start and a reload do to the current frame.
TEST_F(ShellTest, TheAnimationStepsOnTheGuiThreadWithinItsRateLimits) {
  TBgAnimate animation;
  // The rate is held between 20 and 1000: 5 is raised to 20 and 5000 is cut to 1000, without an
  // error.
  animation.SetRate(5);
  EXPECT_EQ(animation.Rate(), 20);
  animation.SetRate(5000);
  EXPECT_EQ(animation.Rate(), 1000);
  animation.SetRate(20);
  animation.SetBackground(QColor(10, 20, 30));
  animation.LoadAVI(QStringLiteral("ANIMATION"));
  EXPECT_EQ(animation.SpriteCount(), 12);
  EXPECT_EQ(animation.size(), QSize(33, 33));
  EXPECT_EQ(animation.Sprites().toImage().pixelColor(0, 0), QColor(10, 20, 30));
  animation.Start();
  EXPECT_EQ(animation.SpriteIndex(), 0);
  // No events are processed between Start and the check below, so three steps from frame 0 give
  // exactly 3, with no timed step in between.
  for (int i = 0; i < 3; ++i)
    animation.Step();
  // Loading again while running goes on at the same frame.
  animation.LoadAVI(QStringLiteral("ANIMATION"));
  EXPECT_TRUE(animation.Running());
  EXPECT_EQ(animation.SpriteIndex(), 3);
  // Waits up to two seconds while processing events, and ends as soon as the frame has moved on
  // without a call to Step.
  EXPECT_TRUE(QTest::qWaitFor([&] { return animation.SpriteIndex() != 3; }, 2000));
  animation.Stop();
  const int stopped = animation.SpriteIndex();
  // Events keep being processed during this wait, so a step still scheduled after Stop would show
  // as a changed index.
  QTest::qWait(80);
  EXPECT_EQ(animation.SpriteIndex(), stopped);
  animation.Step();
  animation.Step();
  animation.Start(); // a new start begins with the first frame
  EXPECT_EQ(animation.SpriteIndex(), 0);
}

// The blank belongs to the label alone: Title returns the text as it was set, and an empty title
// gives an empty label, not a single blank.
TEST_F(ShellTest, TheTitlePanelShowsItsTitleAfterOneBlank) {
  TTitlePanel panel;
  panel.SetTitle(QStringLiteral("Fields"));
  EXPECT_EQ(panel.Title(), QStringLiteral("Fields"));
  EXPECT_EQ(panel.LabelText(), QStringLiteral(" Fields"));
  panel.SetTitle(QString());
  EXPECT_EQ(panel.LabelText(), QString());
  panel.SetImages(SharedMenuImages());
  panel.SetImageIndex(2);
  EXPECT_FALSE(panel.Icon().isNull());
  panel.SetImageIndex(99999); // beyond the list: the icon stays
  EXPECT_FALSE(panel.Icon().isNull());
}

// The first call has nothing but blank values and must answer without a dialog; the second has two
// usable rows and takes the one chosen in the dialog.
TEST_F(ShellTest, TheValuePickerReturnsAtOnceForBlankValuesAndElseTheChosenRow) {
  bool allBlank = false;
  qint64 id = 7;
  QString value = QStringLiteral("old");
  bool dialogShown = false;
  WhenModal([&](QDialog *d) {
    dialogShown = true;
    d->reject();
  });
  // A value of spaces counts as blank just as an empty one does. The call returns false, sets
  // allBlank and empties the old value.
  EXPECT_FALSE(SelectDictionaryValue({{QStringLiteral("  "), 1}, {QString(), 2}},
                                     QStringLiteral("Pick"), QString(), id, allBlank, -1, false,
                                     QString(), false, value));
  EXPECT_TRUE(allBlank);
  EXPECT_TRUE(value.isEmpty());
  // Uses up the timer armed above, which finds no dialog. Left pending, it would fire in the next
  // picker and reject it.
  QCoreApplication::processEvents();
  EXPECT_FALSE(dialogShown);

  WhenModal([](QDialog *d) {
    auto *picker = static_cast<TfmSelDictValue *>(d);
    EXPECT_EQ(picker->tlValues()->Count(), 2); // the blank one left out
    EXPECT_TRUE(picker->IdColumn()->Visible());
    EXPECT_EQ(picker->tlValues()->Items(1)->Texts(1), QStringLiteral("20"));
    // The result comes from the focused row, so the focus is set before OK is clicked. Row 1 is
    // the third entry passed in, since the blank second one takes no row: the call returns
    // "twenty" and 20.
    picker->tlValues()->SetFocusedNode(picker->tlValues()->Items(1));
    picker->Buttons()->buOK()->click();
  });
  EXPECT_TRUE(SelectDictionaryValue(
      {{QStringLiteral("ten"), 10}, {QString(), 15}, {QStringLiteral("twenty"), 20}},
      QStringLiteral("Pick"), QStringLiteral("Name"), id, allBlank, 2, true, QStringLiteral("ID"),
      false, value));
  EXPECT_FALSE(allBlank);
  EXPECT_EQ(value, QStringLiteral("twenty"));
  EXPECT_EQ(id, 20);
}

// The list has one row more than there are languages, because row 0 stands for the built-in texts.
// A language index is therefore the row less one: row 2 gives 1, and row 0 gives -1.
TEST_F(ShellTest, TheLanguageChooserOffersTheBuiltInTextsAndTheLanguages) {
  TQLanguageSource source;
  source.AddLanguage(QStringLiteral("Deutsch"), QStringLiteral("/nonexistent/de.lng"));
  source.AddLanguage(QStringLiteral("Français"), QStringLiteral("/nonexistent/fr.lng"));
  ShellHooks().LanguageSource = [&source] { return &source; };
  ShellSettings()->SetLanguageNames({QStringLiteral("Deutsch"), QStringLiteral("Français")});
  ShellSettings()->SetActiveLanguage(-1);
  // A list with no current row reports -1, so -2 can only mean that the dialog action never ran.
  int selectedRow = -2;
  QStringList rows;
  WhenModal([&](QDialog *d) {
    auto *chooser = static_cast<TfmSelectLanguage *>(d);
    selectedRow = chooser->lbLangs()->currentRow();
    for (int i = 0; i < chooser->lbLangs()->count(); ++i)
      rows << chooser->lbLangs()->item(i)->text();
    chooser->lbLangs()->setCurrentRow(2);
    d->done(mrOk);
  });
  EXPECT_TRUE(SelectLanguage());
  EXPECT_EQ(selectedRow, 0);
  EXPECT_EQ(rows, (QStringList{"Default - no localization (English)", "Deutsch", "Français"}));
  EXPECT_EQ(ShellSettings()->ActiveLanguage(), 1);
  // Accepting the dialog has to change both the stored setting and the language source, so both
  // are checked.
  EXPECT_EQ(source.ActiveLanguage(), 1);
  // Opened again with language 1 active, the chooser starts on row 2; picking row 0 goes back to
  // the built-in texts.
  WhenModal([&](QDialog *d) {
    auto *chooser = static_cast<TfmSelectLanguage *>(d);
    selectedRow = chooser->lbLangs()->currentRow();
    chooser->lbLangs()->setCurrentRow(0);
    d->done(mrOk);
  });
  EXPECT_TRUE(SelectLanguage());
  EXPECT_EQ(selectedRow, 2);
  EXPECT_EQ(ShellSettings()->ActiveLanguage(), -1);
  EXPECT_EQ(source.ActiveLanguage(), -1);
  WhenModal([](QDialog *d) { d->reject(); });
  EXPECT_FALSE(SelectLanguage());
  EXPECT_EQ(ShellSettings()->ActiveLanguage(), -1);
}

namespace {
class TTestFindOptionFrame : public QLineEdit, public IFindOptionFrame {
public:
  explicit TTestFindOptionFrame(QWidget *parent) : QLineEdit(parent) {}
  void Search() override { ++searches; }
  bool CanShowOption() const override { return !text().isEmpty(); }
  // The method is const but has to hand out a writable edit, which is this object itself, hence
  // the cast.
  QLineEdit *SearchEdit() const override { return const_cast<TTestFindOptionFrame *>(this); }
  int searches = 0;
};
} // namespace

// There is one find window at a time: a further request returns the same object and activates it,
// and once it is freed the instance pointer is null again.
TEST_F(ShellTest, ASecondFindOptionRequestBringsTheOpenWindowToTheFront) {
  TMdiArea area;
  area.resize(800, 600);
  area.show();
  ShellSettings()->SetMDIStyle(true);
  ShellHooks().MdiArea = [&area] { return &area; };
  ShellHooks().CreateFindOptionFrame = [](QWidget *, QWidget *parent, bool findAll) -> QWidget * {
    EXPECT_TRUE(findAll);
    return new TTestFindOptionFrame(parent);
  };
  TfmFindOption *first = ShowFindOptionWindow();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->windowTitle(), QStringLiteral("Find Option"));
  EXPECT_EQ(first->HelpContext(), 11400);
  EXPECT_EQ(area.ChildCount(), 1);
  // A second child takes the activation, so that the next request has something to bring the find
  // window in front of. The count must then be 2; a third child would mean a new find window.
  auto *other = new QWidget;
  area.AddChild(other)->show();
  area.ActivateChild(other);
  EXPECT_EQ(ShowFindOptionWindow(), first);
  EXPECT_EQ(area.ChildCount(), 2);
  EXPECT_EQ(area.ActiveChild(), first);
  // Show Option runs only while the frame has an option to show.
  auto *frame = static_cast<TTestFindOptionFrame *>(first->Frame());
  // The action's state is worked out here from CanShowOption, so the test calls it after each
  // change of the text before looking at the action.
  first->UpdateActions();
  EXPECT_FALSE(first->aFind()->isEnabled());
  frame->setText(QStringLiteral("font"));
  first->UpdateActions();
  EXPECT_TRUE(first->aFind()->isEnabled());
  first->aFind()->trigger();
  EXPECT_EQ(frame->searches, 1);
  first->Free();
  // Also delivers deferred deletions, so the instance is checked after any that Free has posted.
  ProcessEvents();
  EXPECT_EQ(TfmFindOption::Instance(), nullptr);
}

// Follows the order of four nodes, written as one string, first through the move actions and then
// through drops.
TEST_F(ShellTest, TheReorderableListMovesItemsAndAcceptsDropsWithinItself) {
  auto *frame = CreateFrame<TSingleListFrame>();
  TTreeList *list = frame->tlItems();
  for (const char *name : {"a", "b", "c", "d"})
    list->Add()->SetText(QString::fromLatin1(name));
  auto texts = [&] {
    QStringList t;
    for (int i = 0; i < list->Count(); ++i)
      t << list->Items(i)->Text();
    return t.join(QString());
  };
  list->SetFocusedNode(list->Items(3));
  EXPECT_FALSE(frame->aMoveItemDown()->isEnabled());
  EXPECT_TRUE(frame->aMoveItemUp()->isEnabled());
  list->SetFocusedNode(list->Items(2));
  frame->aMoveItemDown()->trigger(); // the second-to-last goes to the end
  EXPECT_EQ(texts(), QStringLiteral("abdc"));
  // The focus travels with the moved node: c is now last, so moving down is off without a new
  // focus being set.
  EXPECT_FALSE(frame->aMoveItemDown()->isEnabled());
  list->SetFocusedNode(list->Items(0));
  EXPECT_FALSE(frame->aMoveItemUp()->isEnabled());
  frame->aMoveItemDown()->trigger();
  EXPECT_EQ(texts(), QStringLiteral("badc"));
  // Node a is still focused at index 1 after moving down, so moving up puts it back: "badc"
  // becomes "abdc".
  frame->aMoveItemUp()->trigger();
  EXPECT_EQ(texts(), QStringLiteral("abdc"));
  EXPECT_EQ(frame->aMoveItemDown()->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Down")));
  // the arrow buttons have names a screen reader can read
  for (const auto &[name, text] :
       {std::pair{"buUp", "Move Item Up"}, {"buDown", "Move Item Down"}}) {
    auto *button = frame->findChild<QPushButton *>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name).toStdString(), text);
  }

  TTreeList other;
  // The order is now "abdc", so d is at index 2 and c at 3. These pointers are used across the
  // drops below, where the indexes change but the nodes stay the same.
  TTreeListNode *a = list->Items(0), *d = list->Items(2), *c = list->Items(3);
  // A drop is refused when it comes from another list or when a node lands on itself.
  EXPECT_FALSE(TSingleListFrame::AcceptDrop(&other, list, a, d));
  EXPECT_FALSE(TSingleListFrame::AcceptDrop(list, list, a, a));
  EXPECT_TRUE(TSingleListFrame::AcceptDrop(list, list, a, d));
  // The direction decides the side. Dropping a, at index 0, on d, at index 2, places it behind d,
  // giving "bdac"; the last drop, onto the earlier b, places it in front.
  TSingleListFrame::DropNode(a, d); // onto a later node: after it
  EXPECT_EQ(texts(), QStringLiteral("bdac"));
  TSingleListFrame::DropNode(a, c); // onto the last: at the end
  EXPECT_EQ(texts(), QStringLiteral("bdca"));
  TSingleListFrame::DropNode(a, list->Items(0)); // onto an earlier node: before it
  EXPECT_EQ(texts(), QStringLiteral("abdc"));
  delete frame;
}

// Asked for a category of its own, each menu gets the name with the next number, "Tools 2" and
// then "Tools 3", as "Tools" is taken. Without that request the existing category is used and the
// number of categories stays as it was.
TEST_F(ShellTest, AUniqueActionListCategoryGetsTheNextFreeNumber) {
  QWidget form;
  TBarManager bm(&form);
  bm.AddCategory(QStringLiteral("Tools"));
  QAction run(QStringLiteral("Run"));
  TVantixActionList list;
  list.AddAction(&run, false);
  list.AddSubMenu(QStringLiteral("More"), true);
  TBarPopupMenu *menu = CreateActionListPopupMenu(&bm, &list, QStringLiteral("Tools"), true);
  // Read before the same list is turned into two more menus, so that it is the sub-menu belonging
  // to this first one.
  QObject *firstSub = list.GetSubMenu(1);
  EXPECT_GE(bm.IndexOfCategory(QStringLiteral("Tools 2")), 0);
  CreateActionListPopupMenu(&bm, &list, QStringLiteral("Tools"), true);
  EXPECT_GE(bm.IndexOfCategory(QStringLiteral("Tools 3")), 0);
  const int shared = bm.Categories().size();
  CreateActionListPopupMenu(&bm, &list, QStringLiteral("Tools"), false);
  EXPECT_EQ(bm.Categories().size(), shared);
  ASSERT_EQ(menu->ItemLinks()->Count(), 2);
  EXPECT_EQ(menu->ItemLinks()->Items(0)->Item()->LinkAction(), &run);
  auto *sub = qobject_cast<TBarSubItem *>(menu->ItemLinks()->Items(1)->Item());
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(firstSub, sub);
  EXPECT_TRUE(menu->ItemLinks()->Items(1)->BeginGroup());
  EXPECT_EQ(sub->Category(), bm.IndexOfCategory(QStringLiteral("Tools 2")));
  EXPECT_EQ(FindBarItemLink(menu, sub), menu->ItemLinks()->Items(1));
  // Puts one entry into the sub-menu, so that clearing the menu below has a nested item to remove
  // as well.
  AddActionToSubItem(sub, &run, false);
  EXPECT_EQ(sub->ItemLinks()->Count(), 1);
  const int items = bm.ItemCount();
  // With true the items behind the links go too, down into the sub-menu; the items of the other
  // two menus stay, which the exact difference of 3 confirms.
  ClearBarItemLinks(menu->ItemLinks(), true);
  EXPECT_EQ(menu->ItemLinks()->Count(), 0);
  EXPECT_EQ(bm.ItemCount(), items - 3); // the button, the sub-menu and its button
}

// Builds a named panel with one control to keep and one to switch, beside an unnamed widget
// holding a named control.
TEST_F(ShellTest, ChildControlsAreSwitchedExceptThoseLeftAloneAndTheUnnamed) {
  QWidget container;
  auto *panel = new QWidget(&container);
  panel->setObjectName(QStringLiteral("paOptions"));
  auto *kept = new QCheckBox(panel);
  kept->setObjectName(QStringLiteral("cbKept"));
  auto *switched = new QCheckBox(panel);
  switched->setObjectName(QStringLiteral("cbSwitched"));
  auto *unnamed = new QWidget(&container);
  auto *insideUnnamed = new QCheckBox(unnamed);
  insideUnnamed->setObjectName(QStringLiteral("cbInside"));
  SetChildControlsEnabled(&container, false, {kept});
  // In Qt a disabled parent disables its children, so switching off the panel would take the kept
  // check box with it. Its other child is switched by itself instead.
  EXPECT_TRUE(panel->isEnabled()); // holds a control left alone
  EXPECT_TRUE(kept->isEnabled());
  EXPECT_FALSE(switched->isEnabled());
  // The unnamed widget is passed over together with its contents, so this box stays enabled
  // although it has a name.
  EXPECT_TRUE(insideUnnamed->isEnabled());
  SetChildControlsEnabled(&container, true, {});
  EXPECT_TRUE(switched->isEnabled());
}

// The default of 120 is returned while nothing is stored; a stored 80 then wins over the same
// default.
TEST_F(ShellTest, EnsureStoredValueStoresTheDefaultOnce) {
  QWidget form;
  TFormStorage storage(&form);
  storage.SetUseRegistry(true);
  storage.SetIniFileName(TestKey());
  storage.SetIniSection(QStringLiteral("Values"));
  EXPECT_EQ(EnsureStoredValue(&storage, QStringLiteral("Width"), 120).toString(),
            QStringLiteral("120"));
  storage.SetStoredValue(QStringLiteral("Width"), 80);
  EXPECT_EQ(EnsureStoredValue(&storage, QStringLiteral("Width"), 120).toInt(), 80);
}

// The two numbers passed with each text are the image index and the value, and both are read back
// from the item found by that text.
TEST_F(ShellTest, ImageComboItemsCarryTheirImageAndValue) {
  TAdvancedImageComboBox combo;
  combo.SetImageList(SharedMenuImages());
  AddImageComboItem(&combo, QStringLiteral("shop"), 0, 11);
  AddImageComboItem(&combo, QStringLiteral("shop2"), 2, 12);
  EXPECT_EQ(IndexOfImageComboItem(&combo, QStringLiteral("shop2")), 1);
  EXPECT_EQ(IndexOfImageComboItem(&combo, QStringLiteral("Shop2")), -1); // exactly
  const std::optional<TImageComboItem> item = FindImageComboItem(&combo, QStringLiteral("shop2"));
  // Stops the test here if nothing was found, since the lines below read through the optional.
  ASSERT_TRUE(item);
  EXPECT_EQ(item->ImageIndex, 2);
  EXPECT_EQ(item->Value.toInt(), 12);
  EXPECT_FALSE(FindImageComboItem(&combo, QStringLiteral("none")));
  EXPECT_FALSE(combo.itemIcon(1).isNull());
}

// Links start hidden with no current database, appear once a connected one is current, and run the
// main window's command when clicked.
TEST_F(ShellTest, TheStartPageOffersDatabaseEntriesOnlyWithAConnectedDatabase) {
  TManagerDatabase db;
  TManagerDatabase *current = nullptr;
  // Captured by reference, so the database assigned later is seen without setting the hook again.
  ShellHooks().CurrentDatabase = [&] { return current; };
  QAction editor(QStringLiteral("SQL Editor"));
  int runs = 0;
  QObject::connect(&editor, &QAction::triggered, [&] { ++runs; });
  // Knows a single command and returns null for other names, so a run counted below can only come
  // from the editor action.
  ShellHooks().MainCommand = [&](const QString &name) {
    return name == QLatin1String("aSQLEditor") ? &editor : nullptr;
  };
  ShellHooks().ShortAppName = [] { return QStringLiteral("Kestrum"); };
  QWidget main;
  auto *panel = CreateDesktopPanel(&main, true);
  EXPECT_EQ(panel->Link(QStringLiteral("laHelpFile"))->text(),
            QStringLiteral("Kestrum help system"));
  EXPECT_EQ(panel->Link(QStringLiteral("laAdditionalHelp"))->text(),
            QStringLiteral("MySQL reference"));
  EXPECT_TRUE(panel->Link(QStringLiteral("laExecQuery"))->isHidden());
  EXPECT_TRUE(panel->Link(QStringLiteral("laCreateTable"))->isHidden());
  current = &db;
  db.SetActive(true);
  // The visibility was settled with no database when the panel was made; this call reads the hook
  // again, so it has to follow both the assignment and the activation.
  panel->UpdateLabelVisibility();
  EXPECT_FALSE(panel->Link(QStringLiteral("laExecQuery"))->isHidden());
  EXPECT_TRUE(panel->Link(QStringLiteral("laUsers"))->isHidden()); // never offered
  panel->Link(QStringLiteral("laExecQuery"))->click();
  EXPECT_EQ(runs, 1);
  // The click goes through the action, so a disabled command does not run even though its link is
  // still clicked, and the count stays at 1.
  editor.setEnabled(false);
  panel->Link(QStringLiteral("laExecQuery"))->click();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(panel->parentWidget(), &main);
}
