/*
 * Checks how a diagram object behaves alone and with its page, parent, views, subscribers and
 * connectors. Tests run on a fresh model and page from the fixture and mostly build objects
 * through AddBox, whose own update bracket has closed before the test begins to count. Two local
 * subclasses make inner traffic visible: one tallies applied changes, the other records
 * notification codes. Where a window is needed, TestDesignView stands in for it and keeps what was
 * asked of it, so the checks read its fields instead of a screen.
 */
#include "DiagramFixture.h"

namespace {

// Counts the applied changes.
class CountingBox : public TvDBDRectObject {
public:
  using TvDBDRectObject::TvDBDRectObject;
  int Applied = 0;
  TvDBDObjChangeFlags Flags;

protected:
  // Counts first, then forwards to the base class with the same flags and reference, so the box
  // still applies its changes as an ordinary one would.
  void ApplyChanges(TvDBDObjChangeFlags changes, bool &notifyParent) override {
    ++Applied;
    Flags = changes;
    TvDBDRectObject::ApplyChanges(changes, notifyParent);
  }
};

// Records notifications from the objects it subscribed to.
class Listener : public TvDBDRectObject {
public:
  using TvDBDRectObject::TvDBDRectObject;
  QList<int> Codes;
  void ObjectNotification(TvDBDFloatObject *, int code) override { Codes.append(code); }
};

using FloatObjectTest = DiagramTest;

TEST_F(FloatObjectTest, NewObjectDefaults) {
  // Created directly, because AddBox would make the box visible and replace the default rectangle.
  auto *box = TvDBDFloatObject::Create<TvDBDRectObject>(page, nullptr);
  EXPECT_FALSE(box->Visible());
  EXPECT_EQ(box->Updating(), 0);
  EXPECT_EQ(box->RectLP(), TRect(0, 0, 100, 100));
  EXPECT_EQ(box->BorderWidthL(), 1);
  EXPECT_FALSE(box->AutoSize());
  EXPECT_TRUE(box->ObjGUID().startsWith(QLatin1Char('{')));
  EXPECT_EQ(box->ObjGUID(), box->ObjGUID().toUpper());
  // A braced GUID: 32 hex digits, 4 hyphens and 2 braces make 38 characters.
  EXPECT_EQ(box->ObjGUID().size(), 38);
  // The look of the element kind (Field: Verdana 10, white, black pen).
  EXPECT_EQ(box->FontName(), QStringLiteral("Verdana"));
  EXPECT_EQ(box->FontSize(), 10);
  EXPECT_EQ(box->BrushColor(), Graphics::clWhite);
  EXPECT_EQ(page->ObjectsCount(), 1);
  EXPECT_EQ(model.ObjectsCount(), 1);
}

TEST_F(FloatObjectTest, BracketAppliesChangesOnce) {
  auto *box = AddBox<CountingBox>(TRect(0, 0, 50, 50));
  // AddBox has already applied changes in its own bracket, so the count starts again here.
  box->Applied = 0;
  box->BeginUpdate();
  box->SetBrushColor(Graphics::clRed);
  box->SetText(QStringLiteral("a"));
  box->SetPenWidth(2);
  box->SetFontColor(Graphics::clBlue);
  box->SetBorderWidthL(3);
  EXPECT_EQ(box->Applied, 0);
  box->EndUpdate();
  EXPECT_EQ(box->Applied, 1);
  // One set of flags stands for all five setters in the bracket.
  EXPECT_EQ(box->Flags, TvDBDObjChangeFlags(cfVisible | cfProperties));
  EXPECT_FALSE(box->ChangesPending());

  box->Applied = 0;
  // Setting the value it already has must not count as a change.
  box->SetText(QStringLiteral("a"));
  EXPECT_EQ(box->Applied, 0);
  // A negative width is stored as 0.
  box->SetPenWidth(-3);
  EXPECT_EQ(box->PenWidth(), 0);
}

TEST_F(FloatObjectTest, ChildOfParentInBracketRecordsNoUndo) {
  auto *parent = TvDBDFloatObject::Create<TvDBDComplexFloatObject>(page, nullptr);
  auto *child = AddBox(TRect(0, 0, 10, 10), parent);
  // The child is counted by its parent, so the page's own count stays at 1.
  EXPECT_EQ(page->ObjectsCount(), 1);
  EXPECT_EQ(parent->ObjsCount(), 1);
  int events = 0;
  child->OnObjectUndoEvent = [&](TvDBDFloatObject *) { ++events; };
  parent->BeginUpdate();
  // Only the parent is in a bracket, yet that is enough to silence the child's undo event; the
  // same kind of change after EndUpdate raises one.
  child->SetBrushColor(Graphics::clRed);
  parent->EndUpdate();
  EXPECT_EQ(events, 0);
  child->SetBrushColor(Graphics::clBlue);
  EXPECT_EQ(events, 1);

  child->SetSelected(true);
  EXPECT_EQ(page->SelectionCount(), 1);
  // Freeing a selected child must take it out of both the parent's list and the page's selection,
  // or they would keep a dangling pointer.
  TvDBDFloatObject::Free(child);
  EXPECT_EQ(parent->ObjsCount(), 0);
  EXPECT_EQ(page->SelectionCount(), 0);
  EXPECT_EQ(page->FloatObjectsCount(), 1);
}

TEST_F(FloatObjectTest, BasePointPastTheAreaGrowsIt) {
  auto *box = AddBox(TRect(0, 0, 50, 40));
  box->SetBasePointL(QPoint(9960, 100));
  // The box is 50 wide, so its right edge lies at 9960 + 50 = 10010, and the area ends 200 beyond
  // it. The height is untouched, since the bottom edge is only at 140.
  EXPECT_EQ(page->Options()->MaxAreaRect(), TRect(0, 0, 10210, 10000));
  box->SetBasePointL(QPoint(100, 9990));
  EXPECT_EQ(page->Options()->MaxAreaRect(), TRect(0, 0, 10210, 10230));
  box->SetBasePointL(QPoint(500, 500));
  // Moving back inside does not shrink the area.
  EXPECT_EQ(page->Options()->MaxAreaRect(), TRect(0, 0, 10210, 10230));
}

TEST_F(FloatObjectTest, HintAndTextMeasure) {
  auto *box = AddBox(TRect(10, 20, 40, 60));
  box->SetText(QStringLiteral("T"));
  EXPECT_EQ(
      box->Hint(),
      QStringLiteral("T\rClass: TvDBDRectObject\rBasePointL: (10,20)\rObjRectL: (10,20,40,60)"));

  box->SetText(QStringLiteral("ab\r\nc"));
  const QPoint two = box->MeasureTextSize();
  // A trailing line break adds no line, so this measures one line against two above. The widths
  // match because "ab" is the widest line in both texts.
  box->SetText(QStringLiteral("ab\n"));
  const QPoint one = box->MeasureTextSize();
  EXPECT_GT(one.y(), 0);
  EXPECT_EQ(two.y(), 2 * one.y());
  EXPECT_EQ(two.x(), one.x());
  box->SetText(QString());
  EXPECT_EQ(box->MeasureTextSize(), QPoint(0, 0));
}

TEST_F(FloatObjectTest, DraggingStartsPastFourPixels) {
  TestDesignView view;
  auto *box = AddBox(TRect(0, 0, 50, 50));
  box->SetSelected(true);
  view.Owner = box;
  box->MouseDown(&view, mbLeft, ssLeft, QPoint(10, 10), QPoint(10, 10), htTCaption);
  // Four pixels from the press at x = 10 is still a click; the fifth, at x = 15, starts the move.
  box->MouseMove(&view, ssLeft, QPoint(14, 10), QPoint(14, 10), htTCaption);
  EXPECT_EQ(view.StartedMoving, 0);
  box->MouseMove(&view, ssLeft, QPoint(15, 10), QPoint(15, 10), htTCaption);
  EXPECT_EQ(view.StartedMoving, 1);
}

TEST_F(FloatObjectTest, RightClickPopsUpTheObjectsMenu) {
  TestDesignView view;
  auto *box = AddBox(TRect(0, 0, 50, 50));
  box->MouseUp(&view, mbLeft, {}, QPoint(5, 5), QPoint(5, 5), htTCaption);
  EXPECT_EQ(view.PoppedUp, nullptr);
  QObject menu;
  box->SetPopupMenu(&menu);
  box->MouseUp(&view, mbRight, {}, QPoint(5, 5), QPoint(7, 9), htTCaption);
  EXPECT_EQ(view.PoppedUp, &menu);
  // The menu opens at the last point passed, (7,9), not at (5,5).
  EXPECT_EQ(view.PopupAt, QPoint(7, 9));
  EXPECT_EQ(view.WindowInvalidates, 2);
}

TEST_F(FloatObjectTest, ClosingTheEditorFormRecordsNoUndo) {
  auto *box = AddBox(TRect(0, 0, 50, 50));
  // Empties the list of what creating the box may have recorded, so the zero at the end speaks for
  // the handler's change alone.
  model.ClearUndoList(0);
  int calls = 0;
  {
    QObject form;
    box->SetModelessEditorForm(&form, [&](QObject *sender, TCloseAction &action) {
      ++calls;
      EXPECT_EQ(sender, &form);
      EXPECT_TRUE(model.UndoBlocked());
      box->SetBrushColor(Graphics::clRed);
      action = caFree;
    });
    TCloseAction action = caHide;
    box->EditorFormClosed(&form, action);
    EXPECT_EQ(action, caFree);
    EXPECT_EQ(box->ModelessEditorForm(), nullptr);
    // The first close cleared the form, so this second one must not reach the handler again; calls
    // stays at 1.
    box->EditorFormClosed(&form, action);
    // Attached again without a handler, so that the form is destroyed at the end of the block
    // while the box still refers to it.
    box->SetModelessEditorForm(&form, nullptr);
  }
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(model.UndoBlocked());
  EXPECT_EQ(model.UndoCount(), 0);
  EXPECT_EQ(box->ModelessEditorForm(), nullptr); // the form went away
}

TEST_F(FloatObjectTest, MakeVisibleScrollsEveryViewPort) {
  TestDesignView first, second;
  page->GetViewPort(&first);
  page->GetViewPort(&second);
  auto *box = AddBox(TRect(1000, 40, 1050, 60));
  // The test view returns this rectangle exactly as set; scrolling does not update it, so the test
  // changes it by hand.
  second.View = TRect(0, 0, 500, 400);
  box->MakeVisible();
  // The box's left edge at 1000, less 50.
  EXPECT_EQ(page->ViewPorts(0)->XOrgD(), 950);
  EXPECT_EQ(page->ViewPorts(1)->YOrgD(), 0);
  EXPECT_EQ(second.ScrollBarUpdates, 1);
  // Partly in view: nothing moves.
  second.View = TRect(990, 0, 1500, 400);
  page->ViewPorts(0)->Scale().SetXOrgD(0);
  box->MakeVisible();
  EXPECT_EQ(page->ViewPorts(0)->XOrgD(), 0);
}

TEST_F(FloatObjectTest, SubscribersHearChangesAndDestruction) {
  auto *box = AddBox(TRect(0, 0, 50, 50));
  auto *listener = AddBox<Listener>(TRect(100, 0, 150, 50));
  box->Subscribe(listener);
  box->SetText(QStringLiteral("x"));
  TvDBDFloatObject::Free(box);
  // The text change arrives as 2, then the destruction as 1.
  EXPECT_EQ(listener->Codes, (QList<int>{2, 1}));
}

TEST_F(FloatObjectTest, RepaintsOldAndNewArea) {
  TestDesignView view;
  view.SetPage(page);
  model.AddDesignWindow(&view);
  auto *box = AddBox(TRect(0, 0, 50, 50));
  view.Invalidated = QRegion();
  box->SetBasePointL(QPoint(200, 0));
  EXPECT_TRUE(view.Invalidated.contains(QPoint(10, 10)));
  EXPECT_TRUE(view.Invalidated.contains(QPoint(210, 10)));
  // The gap between the old place (0 to 50) and the new one (200 to 250) must stay out of the
  // region, so the two areas are not merged into one rectangle.
  EXPECT_FALSE(view.Invalidated.contains(QPoint(100, 10)));
  // The view is a local and dies before the fixture's model, so it has to be taken off the model
  // first.
  model.RemoveDesignWindow(&view);
}

TEST_F(FloatObjectTest, DestroyingAnObjectClearsBothEndsOfItsSelfConnector) {
  auto *box = AddBox(TRect(0, 0, 100, 50));
  auto *c = Connect(box, box);
  // A connector with both ends on one box is listed once for each end, and freeing the box has to
  // clear both.
  EXPECT_EQ(box->Connectors().size(), 2);
  TvDBDFloatObject::Free(box);
  EXPECT_EQ(c->BeginObj(), nullptr);
  EXPECT_EQ(c->EndObj(), nullptr);
}

TEST_F(FloatObjectTest, LookCacheKeepsFiveRecentZooms) {
  auto *box = AddBox(TRect(0, 0, 50, 50));
  // Declared before the painter so that it outlives it; a QPainter must not outlast its device.
  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  TvDBDCanvas canvas(&painter, 96);
  auto drawAt = [&](int zoom) {
    TvDBDScalingSystem s;
    s.SetZoom(zoom);
    box->AssignToCanvas(canvas, csFontValid | csPenValid | csBrushValid, s);
  };
  drawAt(100);
  drawAt(50);
  drawAt(100);
  ASSERT_EQ(box->LookCash().Count(), 2);
  // Drawing at 100 again moved that entry to the front instead of adding a third.
  EXPECT_EQ(box->LookCash().Item(0).Scale.Zoom(), 100);
  EXPECT_EQ(canvas.Font.Size(), 10);
  // With these four the order becomes 200, 150, 75, 25, 100, and 50 drops out as the sixth.
  for (int zoom : {25, 75, 150, 200})
    drawAt(zoom);
  EXPECT_EQ(box->LookCash().Count(), 5);
  EXPECT_EQ(box->LookCash().Item(4).Scale.Zoom(), 100); // 50 was the least recent
  drawAt(200);
  // Font size 10 at zoom 200 gives 20.
  EXPECT_EQ(canvas.Font.Size(), 20);

  box->SetFontName(QStringLiteral("Courier"));
  // A change of look empties the whole cache, since entries for every zoom hold the old font.
  EXPECT_EQ(box->LookCash().Count(), 0);
  drawAt(100);
  EXPECT_EQ(box->LookCash().Count(), 1);

  box->SetPenWidth(0);
  drawAt(100);
  EXPECT_EQ(canvas.Pen.Style, psClear);
  box->SetBrushColor(Graphics::clNone);
  drawAt(100);
  EXPECT_EQ(box->LookCash().Brush().Style, bsClear);
  EXPECT_EQ(canvas.Brush.Color, Graphics::clNone);
}

TEST_F(FloatObjectTest, AssignCopiesLookWithoutMarks) {
  auto *a = AddBox(TRect(0, 0, 50, 50));
  auto *b = AddBox<CountingBox>(TRect(0, 0, 50, 50));
  a->SetText(QStringLiteral("copy"));
  a->SetBrushColor(Graphics::clRed);
  b->Applied = 0;
  b->Assign(a);
  EXPECT_EQ(b->Text(), QStringLiteral("copy"));
  EXPECT_EQ(b->BrushColor(), Graphics::clRed);
  // Assign copies the values without running ApplyChanges on the target.
  EXPECT_EQ(b->Applied, 0);
}

} // namespace
