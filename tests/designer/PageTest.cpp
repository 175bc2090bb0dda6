/*
 * Exercises a diagram page and its option sets, from selection, hit testing and drawing to focus
 * and view ports. The tests on the DiagramTest fixture add boxes to its page, change one thing and
 * read back object state or rendered pixels, so most expected numbers follow from the rectangles
 * given to AddBox. The order of adding matters, because hit testing and object indexes depend on
 * it. The last test builds its own model instead and follows option values from the settings into
 * the model, on to a page and back to the settings.
 */
#include "DiagramFixture.h"

#include "appcore/ToolOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPicture>

namespace {

using PageTest = DiagramTest;

TEST_F(PageTest, SelectInRectLeavesOutTouchingObjects) {
  auto *inside = AddBox(TRect(10, 10, 50, 50));
  auto *touching = AddBox(TRect(60, 10, 100, 50));
  // The second box ends at x = 100, exactly where this rectangle ends, and that is not enough to
  // be taken in. Widening the rectangle to 101 below selects it as well.
  page->SelectInRect(TRect(0, 0, 100, 60));
  EXPECT_TRUE(inside->Selected());
  EXPECT_FALSE(touching->Selected());
  page->SelectInRect(TRect(0, 0, 101, 60));
  EXPECT_TRUE(touching->Selected());
  EXPECT_EQ(page->SelectionCount(), 2);
}

TEST_F(PageTest, HitTestPrefersTheHigherPriority) {
  auto *over = AddBox(TRect(0, 0, 100, 100));
  auto *under = AddBox(TRect(0, 0, 100, 100));
  TvDBDFloatObject *hit = nullptr;
  // Both boxes cover the same area with equal priority, so the one added first wins. Raising the
  // other's draw priority to 1 reverses that.
  EXPECT_EQ(page->HitTest(nullptr, QPoint(50, 50), hit), htTCaption);
  EXPECT_EQ(hit, over);
  under->SetDrawPriority(1);
  page->HitTest(nullptr, QPoint(50, 50), hit);
  EXPECT_EQ(hit, under);
  // A miss also resets the out parameter, so the object from the previous hit does not linger.
  EXPECT_EQ(page->HitTest(nullptr, QPoint(150, 50), hit), htTOutSide);
  EXPECT_EQ(hit, nullptr);
}

TEST_F(PageTest, RemovingTheFirstObjectMovesTheLastIntoItsPlace) {
  auto *a = AddBox(TRect(0, 0, 10, 10));
  AddBox(TRect(0, 0, 10, 10));
  auto *c = AddBox(TRect(0, 0, 10, 10));
  // The list goes from a, b, c to c, b: the gap is filled from the end rather than by shifting, so
  // an object's index is not stable across a removal.
  TvDBDFloatObject::Free(a);
  EXPECT_EQ(page->GetObject(0), c);
  EXPECT_EQ(page->ObjectsCount(), 2);
}

TEST_F(PageTest, AreaRectAndBitmapSize) {
  QImage image;
  EXPECT_EQ(page->DrawToBMP(image, 100), 0);
  // An empty page still gives an image: a drawn area of zero plus 42 pixels in each direction.
  EXPECT_EQ(image.size(), QSize(42, 42));
  EXPECT_THROW(page->DrawToBMP(image, 0), EvDBDError);
  QPicture picture;
  QSize size;
  EXPECT_THROW(page->DrawToEMF(picture, size, -1), EvDBDError);

  auto *box = AddBox(TRect(10, 20, 110, 70));
  box->SetBrushColor(Graphics::clRed);
  EXPECT_EQ(page->AreaRect(), TRect(10, 20, 110, 70));
  EXPECT_EQ(page->DrawToBMP(image, 50), 1);
  // The 100 by 50 area at 50 percent becomes 50 by 25, plus the same 42. The drawing starts 20
  // pixels in, so the pixel checked next, 25 across and 12 down from there, is the middle of the
  // box.
  EXPECT_EQ(image.size(), QSize(50 + 42, 25 + 42));
  EXPECT_EQ(image.pixel(20 + 25, 20 + 12), qRgb(255, 0, 0));

  EXPECT_EQ(page->DrawToEMF(picture, size, 100), 1);
  // Unlike the bitmap, the reported size has no margin, just the area plus one. The recorded
  // drawing is still offset by 20, which is why the replay image is made 40 larger each way.
  EXPECT_EQ(size, QSize(101, 51));
  QImage replay(size + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
  replay.fill(Qt::white);
  QPainter painter(&replay);
  picture.play(&painter);
  painter.end();
  EXPECT_EQ(replay.pixel(20 + 50, 20 + 25), qRgb(255, 0, 0));
}

TEST_F(PageTest, ExportsABitmapFile) {
  auto *box = AddBox(TRect(0, 0, 60, 30));
  box->SetBrushColor(Graphics::clBlue);
  const QString file = QDir::temp().filePath(
      QStringLiteral("tessaly-diagram-%1.bmp").arg(QCoreApplication::applicationPid()));
  // The process id in the name keeps test runs going on at the same time from writing to one file.
  // The image is loaded and the file removed before the first assertion that can end the test, so
  // a failure there leaves nothing behind.
  EXPECT_EQ(page->ExportToBMP(file, 100), 1);
  QImage read(file);
  QFile::remove(file);
  ASSERT_EQ(read.size(), QSize(102, 72));
  EXPECT_EQ(read.pixel(40, 35), qRgb(0, 0, 255));
  EXPECT_THROW(page->ExportToBMP(QStringLiteral("/nonexistent-folder/x.bmp"), 100), EFCreateError);
}

TEST_F(PageTest, ListIndexesAreChecked) {
  EXPECT_THROW(model.GetPages(1), EListError);
  EXPECT_THROW(model.Delete(-1), EListError);
  // One valid index is not enough; both are checked.
  EXPECT_THROW(model.Exchange(0, 3), EListError);
  EXPECT_THROW(page->ViewPorts(0), EListError);
  EXPECT_THROW(model.GetDesignWindow(0), EListError);
  EXPECT_THROW(page->GetObject(0), EListError);
}

TEST_F(PageTest, GridSizesAreChecked) {
  TvDBDCustomModelOptions *options = page->Options();
  const struct {
    int Value;
    const char *Message;
  } bad[] = {{-1, "GridXSize must be >=0"}, {201, "GridXSize must be <=200"}};
  for (const auto &c : bad) {
    // The exception is caught by hand because its message is compared too, which EXPECT_THROW does
    // not do.
    try {
      options->SetGridXSize(c.Value);
      ADD_FAILURE() << c.Value;
    } catch (const EvDBDError &e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.Message));
    }
    // A refused value leaves the earlier setting of 10 untouched.
    EXPECT_EQ(options->GridXSize(), 10);
  }
  EXPECT_THROW(options->SetGridYSize(-1), EvDBDError);
  // Both ends of the range, 0 and 200, are accepted.
  options->SetGridXSize(0);
  options->SetGridXSize(200);
  EXPECT_EQ(options->GridXSize(), 200);
}

TEST_F(PageTest, ElementKindsAndDefaults) {
  // Starts at a value none of the checks expect, so a conversion that failed to write its result
  // would show.
  TvDBDObjectType t = vdbdComment;
  // Names match regardless of case.
  EXPECT_TRUE(StrToVDBDObjectType(QStringLiteral("primarykey"), t));
  EXPECT_EQ(t, vdbdPrimaryKey);
  // An unknown name returns false and still overwrites the variable, with vdbdPage.
  EXPECT_FALSE(StrToVDBDObjectType(QStringLiteral("Index"), t));
  EXPECT_EQ(t, vdbdPage);
  EXPECT_EQ(VDBDObjectTypeToStr(vdbdNotNullField), QStringLiteral("NotNullField"));

  TvDBDCustomModelOptions options; // stands alone, as the options dialogs use it
  EXPECT_EQ(options.Attributes(vdbdComment)->BackgroundColor(), RGB(0xFF, 0xFF, 0xC0));
  EXPECT_TRUE(options.Attributes(vdbdTable)->Font()->Style().testFlag(fsBold));
  EXPECT_FALSE(options.Attributes(vdbdField)->Font()->Style().testFlag(fsBold));
  options.SetGridXSize(25);
  options.SetMaxAreaRect(TRect(0, 0, 5, 5));
  options.Attributes(vdbdTable)->SetBackgroundColor(Graphics::clRed);
  // With true passed, the grid size of 25 survives while the area limit and the element colours go
  // back to their defaults.
  options.InitOptionsToDefault(true);
  EXPECT_EQ(options.GridXSize(), 25);
  EXPECT_EQ(options.MaxAreaRect(), TRect(0, 0, 10000, 10000));
  EXPECT_EQ(options.Attributes(vdbdTable)->BackgroundColor(), Graphics::clWhite);
}

// Counts the page-setting changes it is told of.
class SettingsBox : public TvDBDRectObject {
public:
  using TvDBDRectObject::TvDBDRectObject;
  int PageSettings = 0;

protected:
  // Counts one per notification carrying the flag, whatever other flags come with it, then lets
  // the base class do its normal work.
  void ApplyChanges(TvDBDObjChangeFlags changes, bool &notifyParent) override {
    if (changes & cfPageSettings)
      ++PageSettings;
    TvDBDRectObject::ApplyChanges(changes, notifyParent);
  }
};

TEST_F(PageTest, LookOptionsRefreshThePagesObjects) {
  auto *box = AddBox<SettingsBox>(TRect(0, 0, 10, 10));
  TvDBDCustomModelOptions *options = page->Options();
  options->Attributes(vdbdSelected)->SetBackgroundColor(Graphics::clRed);
  // The look of selected objects does not raise a page-setting change, whereas the table look and
  // the grid switch below each raise exactly one.
  EXPECT_EQ(box->PageSettings, 0);
  options->Attributes(vdbdTable)->SetBackgroundColor(Graphics::clRed);
  EXPECT_EQ(box->PageSettings, 1);
  options->SetDrawGrid(false);
  EXPECT_EQ(box->PageSettings, 2);
  // Copying a whole set brings back the grid and the white table background, yet the box is not
  // notified: the count stays at 2.
  options->Assign(model.Options());
  EXPECT_EQ(box->PageSettings, 2);
  EXPECT_TRUE(options->DrawGrid());
  EXPECT_EQ(options->Attributes(vdbdTable)->BackgroundColor(), Graphics::clWhite);
  // Changing the model's set does not reach the page's copy.
  model.Options()->SetGridXSize(20);
  EXPECT_EQ(options->GridXSize(), 10);
}

TEST_F(PageTest, SelectAllAndUnselectAll) {
  auto *plain = AddBox(TRect(0, 0, 10, 10));
  auto *complex = TvDBDFloatObject::Create<TvDBDComplexFloatObject>(page, nullptr);
  complex->SetVisible(true);
  auto *child = AddBox(TRect(0, 0, 5, 5), complex);
  // One out of sight is left out.
  AddBox(TRect(20, 20, 30, 30))->SetVisible(false);
  page->SelectAll();
  // Only top-level objects are taken, so the child of the complex object is not listed. The order
  // is not that of adding: the complex object was created second and comes first.
  ASSERT_EQ(page->SelectionCount(), 2);
  EXPECT_EQ(page->GetSelection(0), complex);
  EXPECT_EQ(page->GetSelection(1), plain);
  child->SetSelected(true);
  page->AddToSelectionList(AddBox(TRect(0, 0, 1, 1))); // listed without being selected
  // Has to clear the list and the flags alike: the child was selected on its own, and the last box
  // is in the list without its flag set.
  page->UnselectAll();
  EXPECT_EQ(page->SelectionCount(), 0);
  EXPECT_FALSE(plain->Selected());
  EXPECT_FALSE(child->Selected());
}

TEST_F(PageTest, MovingObjectsTakeConnectorsWithBothEndsMoving) {
  auto *a = AddBox(TRect(0, 0, 100, 50));
  auto *b = AddBox(TRect(200, 0, 300, 50));
  auto *c = AddBox(TRect(400, 0, 500, 50));
  auto *ab = Connect(a, b);
  Connect(b, c);
  auto *owner = TvDBDFloatObject::Create<TvDBDComplexFloatObject>(page, nullptr);
  owner->SetVisible(true);
  auto *fixedChild = AddBox(TRect(0, 100, 10, 110), owner);
  fixedChild->SetCanMove(false);
  a->SetSelected(true);
  b->SetSelected(true);
  fixedChild->SetSelected(true);
  QList<TvDBDFloatObject *> moving;
  page->GetMovingObjects(moving);
  // The child that cannot move is replaced by its owner. The connector from a to b comes along
  // because both its ends move; the one from b to c stays, since c is not selected.
  EXPECT_EQ(moving, (QList<TvDBDFloatObject *>{a, b, owner, ab}));
}

TEST_F(PageTest, FocusedObjectComesToFront) {
  AddBox(TRect(0, 0, 10, 10));
  auto *table = TvDBDFloatObject::Create<TvDBDComplexFloatObject>(page, nullptr);
  auto *column = AddBox(TRect(0, 0, 5, 5), table);
  page->SetFocusedObject(column);
  // With the option at its default, focusing a column leaves its table in second place.
  EXPECT_EQ(page->GetObject(1), table);
  page->SetFocusedObject(nullptr);
  page->Options()->SetBringFocusedToFront(true);
  page->SetFocusedObject(column);
  // Focusing the child brings its owning table to index 0, not the child itself.
  EXPECT_EQ(page->GetObject(0), table);
  // The focused column goes away with its table, so the page must drop its focus pointer rather
  // than keep one to a freed object.
  TvDBDFloatObject::Free(table);
  EXPECT_EQ(page->FocusedObject(), nullptr);
}

TEST_F(PageTest, FindObjectByTextStart) {
  EXPECT_EQ(page->FindObject(QStringLiteral("a"), false), nullptr);
  auto *box = AddBox(TRect(0, 0, 10, 10));
  box->SetText(QStringLiteral("Customers"));
  // The second argument turns case sensitivity on. Matching is from the start of the text, so
  // "tomers" is not found in "Customers".
  EXPECT_EQ(page->FindObject(QStringLiteral("Cust"), true), box);
  EXPECT_EQ(page->FindObject(QStringLiteral("cust"), true), nullptr);
  EXPECT_EQ(page->FindObject(QStringLiteral("cust"), false), box);
  EXPECT_EQ(page->FindObject(QStringLiteral("tomers"), false), nullptr);
}

TEST_F(PageTest, ViewPortsFollowWindowNames) {
  TestDesignView view;
  TvDBDPageViewPort *port = page->GetViewPort(&view);
  // The first call creates the view port for this view; later calls return the same one.
  EXPECT_EQ(page->GetViewPort(&view), port);
  page->AddViewPort(
      std::make_unique<TvDBDPageViewPort>(page, QStringLiteral("Other"), 150, 10, 20));
  EXPECT_EQ(page->ViewPortsCount(), 2);
  EXPECT_EQ(page->ViewPorts(1)->Zoom(), 150);
  // Zoom is applied before the offset: 10 at 150 percent is 15, less 10 gives 5 across, and less
  // 20 gives -5 down.
  EXPECT_EQ(page->ViewPorts(1)->LP2DP(QPoint(10, 10)), QPoint(5, -5));
}

TEST_F(PageTest, PageBoundLinesAreDashed) {
  // The grid is switched off so that the dark pixels looked for come from the bound lines alone.
  page->Options()->SetDrawGrid(false);
  QImage image = DrawScreen(100, QSize(300, 300));
  EXPECT_FALSE(IsDark(image, 0, 200));
  page->Options()->SetPageBounds(QSize(150, 200));
  image = DrawScreen(100, QSize(300, 300));
  for (int x = 0; x < 20; ++x)
    EXPECT_EQ(IsDark(image, x, 200), x % 8 < 2) << x;
  EXPECT_TRUE(IsDark(image, 150, 1));
  EXPECT_FALSE(IsDark(image, 150, 2));
}

TEST_F(PageTest, DrawsBoxesAndRoutesOnScreen) {
  auto *a = AddBox(TRect(20, 20, 140, 60));
  a->SetText(QStringLiteral("Customers"));
  a->SetBrushColor(RGB(0xDD, 0xEE, 0xFF));
  a->SetAutoSize(true);
  auto *b = AddBox(TRect(220, 120, 340, 160));
  b->SetText(QStringLiteral("Orders"));
  b->SetCornerXRound(10);
  b->SetCornerYRound(10);
  b->SetAutoSize(true);
  Connect(a, b)->Line()->SetPenStyle(psDash);
  const QImage image = DrawScreen(100, QSize(360, 200));
  if (qEnvironmentVariableIsSet("TESSALY_SHOTS"))
    image.save(qEnvironmentVariable("TESSALY_SHOTS") + QStringLiteral("/diagram-page.png"));
  // The right edge is read back from the box because auto-sizing may have changed the width given
  // to AddBox.
  EXPECT_EQ(image.pixel(a->ObjRectL().Right - 3, 22), qRgb(0xDD, 0xEE, 0xFF));
  EXPECT_TRUE(IsDark(image, 20, 20));
  // The dashed route leaves the right side of the first box: 8 on, 8 off.
  const QPoint start = Points(a->Connectors().first()).first();
  EXPECT_EQ(start.x(), a->ObjRectL().Right);
  // Offset 7 is still in the first dash, which covers 0 to 7; offset 9 is in the gap after it.
  EXPECT_TRUE(IsDark(image, start.x() + 7, start.y()));
  EXPECT_FALSE(IsDark(image, start.x() + 9, start.y()));
}

} // namespace

namespace {

// The database model's option set: the settings' class, on the engine's
// model and pages.
TEST(DiagramOptions, TheSettingsOptionSetIsTheEnginesOwn) {
  // The callback decides which option class the model holds. The casts below give null for any
  // other class, and the assertions stop the test before a null is used.
  TvDBDCustomModel model(nullptr, [](TvDBDCustomModel *m) {
    return std::make_unique<TvDBDModelOptions>(m);
  });
  auto *modelOptions = qobject_cast<TvDBDModelOptions *>(model.Options());
  ASSERT_TRUE(modelOptions);
  TBaseVDDOptions settings;
  settings.SetShowGrid(false);
  settings.SetGridXSize(7);
  settings.SetNotation(mnIE);
  modelOptions->Assign(&settings);
  // A page's set is a copy of the model's, the look of its elements too.
  modelOptions->Attributes(vdbdTable)->SetPenColor(Graphics::clRed);
  // Created only after the model's options are filled in, because the page takes its copy at
  // construction.
  auto *page = new TvDBDCustomModelPage(&model, -1, [](TvDBDCustomModel *m,
                                                        TvDBDCustomModelPage *p) {
    return std::make_unique<TvDBDModelOptions>(m, p);
  });
  auto *pageOptions = qobject_cast<TvDBDModelOptions *>(page->Options());
  ASSERT_TRUE(pageOptions);
  EXPECT_FALSE(pageOptions->DrawGrid());
  EXPECT_EQ(pageOptions->GridXSize(), 7);
  EXPECT_EQ(pageOptions->Notation(), mnIE);
  EXPECT_EQ(pageOptions->Attributes(vdbdTable)->PenColor(), Graphics::clRed);
  // The settings take the page's values back.
  pageOptions->SetGridYSize(12);
  TBaseVDDOptions back;
  back.Assign(pageOptions);
  EXPECT_EQ(back.GridYSize(), 12);
  EXPECT_FALSE(back.ShowGrid());
  // The grid limit of 200 holds for this option class as well.
  EXPECT_THROW(pageOptions->SetGridXSize(201), EvDBDError);
}

} // namespace
