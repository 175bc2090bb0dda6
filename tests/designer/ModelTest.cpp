/*
 * Exercises the general diagram model without a database: its undo list, pages, adder slot, object
 * search and attached design windows. The undo tests empty the list after preparing their boxes,
 * change properties, then compare the counts returned by Undo and Redo with the state of the
 * objects. Entries recorded between SetSingleOperation(true) and SetSingleOperation(false) form
 * one group and are undone as one step. The remaining tests hook counters or event lists to the
 * model's callbacks, or look at the current page after each call.
 */
#include "DiagramFixture.h"

namespace {

// A box that undo finds again by its name.
class NamedBox : public TvDBDRectObject {
public:
  using TvDBDRectObject::TvDBDRectObject;
  // The text doubles as the lookup key, so a test must set it before making the change it wants
  // found by name.
  QString UndoLookupName() const override { return Text(); }
  void SaveState(TUndoRec &rec) const override {
    TvDBDRectObject::SaveState(rec);
    // Written after the base call, so the record ends up with this name whatever the base class
    // put there.
    rec.PageObjectName = UndoLookupName();
  }
};

using ModelTest = DiagramTest;

TEST_F(ModelTest, GroupedEntriesUndoAndRedoTogether) {
  auto *a = AddBox(TRect(0, 0, 10, 10));
  auto *b = AddBox(TRect(20, 0, 30, 10));
  auto *c = AddBox(TRect(40, 0, 50, 10));
  // Empties the list so the counts below cover just the colour changes; Undo on an empty list
  // returns 0.
  model.ClearUndoList(0);
  EXPECT_EQ(model.Undo(), 0);

  model.SetSingleOperation(true);
  for (TvDBDFloatObject *o : {a, b, c})
    o->SetBrushColor(Graphics::clRed);
  // Closing and reopening at once starts a new group, so the blue change is not joined to the
  // three red ones: 3 + 1 entries, with the first and last in different groups.
  model.SetSingleOperation(false);
  model.SetSingleOperation(true);
  a->SetBrushColor(Graphics::clBlue);
  model.SetSingleOperation(false);
  ASSERT_EQ(model.UndoCount(), 4);
  EXPECT_NE(model.UndoEntry(0).GroupIdx, model.UndoEntry(3).GroupIdx);
  EXPECT_EQ(model.Redo(), 0);

  // Undo works from the newest group back and returns the number of entries it reverted: first the
  // single blue change, then the three red ones.
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(a->BrushColor(), Graphics::clRed);
  EXPECT_EQ(model.Undo(), 3);
  for (TvDBDFloatObject *o : {a, b, c})
    EXPECT_EQ(o->BrushColor(), Graphics::clWhite);
  EXPECT_FALSE(model.UndoEnabled());
  EXPECT_EQ(model.Redo(), 3);
  EXPECT_EQ(c->BrushColor(), Graphics::clRed);
  // Just the red group has been redone, so the blue change is still waiting.
  EXPECT_TRUE(model.RedoEnabled());

  // Recording after an undo drops what could have been redone.
  EXPECT_EQ(model.Undo(), 3);
  // Both groups are undone at this point, so the new entry replaces all four and the count falls
  // to 1.
  b->SetFontColor(Graphics::clGreen);
  EXPECT_EQ(model.UndoCount(), 1);
  EXPECT_FALSE(model.RedoEnabled());
}

TEST_F(ModelTest, UndoingACreationHidesTheObject) {
  // Blocked while the box is added, so the one entry in this test comes from the explicit
  // ObjectCreated call.
  model.SetUndoBlocked(true);
  auto *box = AddBox(TRect(0, 0, 10, 10));
  model.SetUndoBlocked(false);
  model.ClearUndoList(0);
  model.ObjectCreated(box);
  EXPECT_EQ(model.Undo(), 1);
  // The object is hidden and not freed, which is why the same pointer can be shown again by Redo.
  EXPECT_FALSE(box->Visible());
  EXPECT_EQ(model.Redo(), 1);
  EXPECT_TRUE(box->Visible());
}

TEST_F(ModelTest, NamedEntryReachesARecreatedObject) {
  auto *first = AddBox<NamedBox>(TRect(0, 0, 10, 10));
  first->SetText(QStringLiteral("orders"));
  model.ClearUndoList(0);
  first->SetBrushColor(Graphics::clRed);
  TvDBDFloatObject::Free(first);
  // A different object with the same text, and so the same lookup name. It is painted red so that
  // white after the undo can only have come from a recorded entry.
  auto *again = AddBox<NamedBox>(TRect(0, 0, 10, 10));
  again->SetText(QStringLiteral("orders"));
  again->SetBrushColor(Graphics::clRed);
  // Trims the list to one entry instead of emptying it.
  model.ClearUndoList(1);
  ASSERT_EQ(model.UndoCount(), 1);
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(again->BrushColor(), Graphics::clWhite);
}

TEST_F(ModelTest, EntriesOfVanishedObjectsAreSkipped) {
  auto *named = AddBox<NamedBox>(TRect(0, 0, 10, 10));
  named->SetText(QStringLiteral("gone"));
  auto *plain = AddBox(TRect(20, 0, 30, 10));
  auto *kept = AddBox(TRect(40, 0, 50, 10));
  model.ClearUndoList(0);
  model.SetSingleOperation(true);
  kept->SetBrushColor(Graphics::clRed);
  named->SetBrushColor(Graphics::clRed);
  plain->SetBrushColor(Graphics::clRed);
  model.SetSingleOperation(false);
  TvDBDFloatObject::Free(named);
  TvDBDFloatObject::Free(plain);
  // The group has three entries, but two of their objects are freed, one with a lookup name and
  // one without. They are passed over and left out of the count, and the surviving box is still
  // restored.
  EXPECT_EQ(model.Undo(), 1);
  EXPECT_EQ(kept->BrushColor(), Graphics::clWhite);
  EXPECT_EQ(model.Redo(), 1);
  EXPECT_EQ(kept->BrushColor(), Graphics::clRed);
}

TEST_F(ModelTest, ConnectorsAndHandlesRecordNothing) {
  auto *a = AddBox(TRect(0, 0, 10, 10));
  auto *conn = Connect(a, a);
  auto *frame = AddBox<TvDBDResizeRectObject>(TRect(0, 0, 10, 10));
  model.ClearUndoList(0);
  conn->SetPenColor(Graphics::clRed);
  frame->SetPenColor(Graphics::clRed);
  // Up to here a connector and a resize frame were changed with recording on; the ordinary box
  // would be recorded, so it is changed with recording blocked.
  model.SetUndoBlocked(true);
  a->SetPenColor(Graphics::clRed);
  EXPECT_EQ(model.UndoCount(), 0);
}

TEST_F(ModelTest, RemovingTheCurrentPageMakesANeighbourCurrent) {
  TvDBDCustomModelPage *second = model.Add();
  TvDBDCustomModelPage *third = model.Add();
  int currentChanges = 0;
  model.OnPageCurrentChanged = [&](TvDBDCustomModelPage *) { ++currentChanges; };
  model.SetCurrentPage(third);
  EXPECT_EQ(currentChanges, 1);
  // Remove returns the index the page had. With no page after it, the one before becomes current.
  EXPECT_EQ(model.Remove(third), 2);
  EXPECT_EQ(model.CurrentPage(), second);
  model.SetCurrentPage(page);
  // Here the removed page is the first, so the following one takes over; deleting the last
  // remaining page leaves no current page.
  model.Delete(0);
  EXPECT_EQ(model.CurrentPage(), second);
  model.Delete(0);
  EXPECT_EQ(model.CurrentPage(), nullptr);
  EXPECT_EQ(model.PagesCount(), 0);
  // The fixture's page was among those deleted, so the member is pointed at a new one.
  page = model.Add();
}

TEST_F(ModelTest, PagesAndNotifications) {
  QStringList names;
  model.OnPageNameChanged = [&](TvDBDCustomModelPage *p) { names << p->Name(); };
  int setChanges = 0;
  model.OnPagesSetChanged = [&](TvDBDCustomModel *) { ++setChanges; };
  TvDBDCustomModelPage *first = model.Insert(0);
  EXPECT_EQ(model.First(), first);
  EXPECT_EQ(names, QStringList{QStringLiteral("New page")});
  EXPECT_EQ(setChanges, 1);
  first->SetName(QStringLiteral("Sales"));
  // Swaps the renamed page to the end; the fixture's page, still under its default name, is then
  // first in the name list.
  model.Exchange(0, 1);
  EXPECT_EQ(model.Last(), first);
  EXPECT_EQ(model.GetPageNames().first().first, QStringLiteral("New page"));

  setChanges = 0;
  // Updates nest: the inner EndUpdate stays silent, and the outer one reports the move once.
  model.BeginUpdate();
  model.BeginUpdate();
  model.Move(0, 1);
  model.EndUpdate();
  EXPECT_EQ(setChanges, 0);
  model.EndUpdate();
  EXPECT_EQ(setChanges, 1);
}

TEST_F(ModelTest, AdderSlot) {
  QStringList events;
  model.ObjAdderDestroyed = [&](TvDBDCustomModel *) { events << QStringLiteral("destroyed"); };
  model.ObjAdderChanged = [&](TvDBDCustomModel *) { events << QStringLiteral("changed"); };
  model.SetAdder(nullptr);
  EXPECT_EQ(events, QStringList{QStringLiteral("changed")});
  QPointer<QObject> adder = new QObject;
  model.SetAdder(adder);
  // The model owns its adder: clearing the slot deletes the object, which empties the QPointer,
  // and reports destroyed before changed. Clearing an already empty slot, as above, reports
  // changed alone.
  model.SetAdder(nullptr);
  EXPECT_TRUE(adder.isNull());
  EXPECT_EQ(events.join(QLatin1Char(' ')), QStringLiteral("changed changed destroyed changed"));
}

TEST_F(ModelTest, FocusToObjectSelectsAndSwitchesPage) {
  TvDBDCustomModelPage *other = model.Add();
  model.SetCurrentPage(page);
  auto *box = TvDBDFloatObject::Create<TvDBDRectObject>(other, nullptr);
  box->SetText(QStringLiteral("Invoices"));
  EXPECT_FALSE(model.FocusToObject(QString(), false));
  EXPECT_FALSE(model.FocusToObject(QStringLiteral("Orders"), false));
  // Matches the start of Invoices regardless of case, on a page that is not current, so the search
  // must also switch pages.
  EXPECT_TRUE(model.FocusToObject(QStringLiteral("inv"), false));
  EXPECT_TRUE(box->Selected());
  EXPECT_EQ(model.CurrentPage(), other);
  EXPECT_FALSE(model.FocusToObject(QStringLiteral("inv"), true));
}

TEST_F(ModelTest, DesignWindowsFollowTheCurrentPageAndAreDetached) {
  auto *view = new TestDesignView;
  model.AddDesignWindow(view);
  // Adding the same window twice registers it once.
  model.AddDesignWindow(view);
  EXPECT_EQ(model.WindowsCount(), 1);
  model.SetCurrentPage(page);
  EXPECT_EQ(view->Page(), page);
  {
    // The view outlives this model, whose destruction at the end of the block has to detach it.
    TvDBDCustomModel temporary;
    temporary.AddDesignWindow(view);
    temporary.SetCurrentPage(temporary.Add());
  }
  EXPECT_TRUE(view->Detached);
  // The view is still registered with the fixture's model, so it is taken out before being
  // deleted.
  model.RemoveDesignWindow(view);
  delete view;
}

} // namespace
