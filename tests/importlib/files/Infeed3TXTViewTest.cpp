/*
 * Checks the text import viewer by loading written files and then giving it clicks as client x
 * positions. Boundary k is the left edge of character column k; markers sit on boundaries, and a
 * selection is a start boundary with a size whose two ends both carry markers. Presses, moves and
 * releases build on the state the earlier calls left, so the steps inside a test keep their order,
 * while each test starts with a fresh viewer.
 */
#include "importlib/files/Infeed3TXTView.h"

#include "tests/importlib/ImportFixture.h"

#include <QStringEncoder>

namespace {

class Infeed3TXTView : public ImportFixture {
protected:
  // Middle adds 5, half the character width of 10 set here, so the two have to change together.
  void SetUp() override { viewer.SetCharSize(10, 12); }
  // The client x in the middle of character column k.
  int Middle(int k) const { return viewer.PixelOf(k) + 5; }
  TInfeed3TXTViewer viewer;
};

TEST_F(Infeed3TXTView, LoadsTheFirstLinesWithTabsExpanded) {
  QByteArray text = "a\tb\n";
  for (int i = 0; i < 150; ++i)
    text += "line " + QByteArray::number(i) + "\n";
  const QString file = Write("t.txt", text);
  viewer.LoadFromFile(file);
  ASSERT_EQ(viewer.Lines().size(), 100);
  EXPECT_EQ(viewer.Lines()[0], QStringLiteral("a       b"));
  EXPECT_EQ(viewer.Lines()[0].indexOf(u'b'), 8);
  EXPECT_EQ(viewer.MaxLineLength(), 9);
  viewer.SetLineCount(0);
  viewer.LoadFromFile(file);
  EXPECT_EQ(viewer.Lines().size(), 151);
  EXPECT_GE(viewer.CodePage(), 0) << "the detected code page is kept";

  EXPECT_FALSE(ErrorOf([&] { viewer.LoadFromFile(QString()); }).isEmpty());
  EXPECT_TRUE(ErrorOf([&] {
                viewer.LoadFromFile(FDir.filePath("none.txt"));
              }).contains(FDir.filePath("none.txt")));
}

// A Unicode text is shown whole: by its mark, which names its code page, or,
// without one, in the code page chosen for it.
TEST_F(Infeed3TXTView, AUnicodeTextIsReadByItsMarkOrItsChosenCodePage) {
  const QString text = QString::fromUtf8("ab \xD0\x9F\n2 \xF0\x9F\x98\x80\n");
  const QByteArray le16 = QStringEncoder(QStringEncoder::Utf16LE).encode(text);
  const QByteArray be16 = QStringEncoder(QStringEncoder::Utf16BE).encode(text);
  const QByteArray le32 = QStringEncoder(QStringEncoder::Utf32LE).encode(text);
  const struct {
    QByteArray Bytes;
    // Chosen is set before the load, -1 for no choice, and Read is the page reported after it. The
    // encoders write no mark themselves, so three cases prepend one. The UTF-32 mark begins with
    // the UTF-16 one, so testing the shorter first would give 1200 for 12000.
    int Chosen, Read;
  } cases[] = {{QByteArray("\xFF\xFE\x00\x00", 4) + le32, -1, 12000},
               {"\xFF\xFE" + le16, -1, 1200},
               {"\xFE\xFF" + be16, -1, 1201},
               {le16, 1200, 1200},
               {be16, 1201, 1201}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.Read);
    viewer.SetCodePage(c.Chosen);
    viewer.LoadFromFile(Write("u.txt", c.Bytes));
    EXPECT_EQ(viewer.Lines(), text.trimmed().split(u'\n'));
    EXPECT_EQ(viewer.CodePage(), c.Read);
  }
}

TEST_F(Infeed3TXTView, MarkersAndTheSelectionBetweenThem) {
  int pos = 0, size = 0;
  viewer.GetSelection(pos, size);
  EXPECT_EQ(std::make_pair(pos, size), std::make_pair(-1, -1));
  viewer.AddArrow(5);
  viewer.AddArrow(5);
  EXPECT_EQ(viewer.Arrows().size(), 1u) << "one marker per boundary";
  viewer.AddArrow(12);
  int changes = 0;
  viewer.OnChangeSelection = [&] { ++changes; };
  // 5 + 7 = 12, so both ends meet a marker; the size 6 tried below ends at 11, where there is
  // none, and leaves no selection.
  viewer.SetSelection(5, 7);
  viewer.GetSelection(pos, size);
  EXPECT_EQ(std::make_pair(pos, size), std::make_pair(5, 7));
  EXPECT_EQ(changes, 1);
  viewer.SetSelection(5, 6);
  viewer.GetSelection(pos, size);
  EXPECT_EQ(std::make_pair(pos, size), std::make_pair(-1, -1));

  // A click between the markers selects the column, a second deselects.
  viewer.Press(Middle(8));
  viewer.GetSelection(pos, size);
  EXPECT_EQ(std::make_pair(pos, size), std::make_pair(5, 7));
  viewer.Press(Middle(8));
  EXPECT_FALSE(viewer.SelectionExists());
  viewer.Press(Middle(2));
  EXPECT_FALSE(viewer.SelectionExists()) << "no marker on the left";
}

TEST_F(Infeed3TXTView, DoubleClicksAddAndDeleteMarkers) {
  std::vector<int> deleted;
  viewer.OnDeleteArrow = [&](int p) { deleted.push_back(p); };
  viewer.DoubleClick(viewer.PixelOf(3) + 4); // snaps to boundary 3
  ASSERT_EQ(viewer.Arrows().size(), 1u);
  EXPECT_EQ(viewer.Arrows()[0].Boundary, 3);
  viewer.DoubleClick(4);
  EXPECT_EQ(viewer.Arrows().size(), 1u) << "left of the first boundary";
  viewer.DoubleClick(viewer.PixelOf(3) - 2);
  EXPECT_TRUE(viewer.Arrows().empty());
  EXPECT_EQ(deleted, std::vector<int>({3}));

  viewer.AddArrow(2);
  viewer.AddArrow(10);
  viewer.SetSelection(2, 8);
  viewer.DoubleClick(viewer.PixelOf(6));
  EXPECT_FALSE(viewer.SelectionExists()) << "a marker inside the column splits it";
}

TEST_F(Infeed3TXTView, DraggingMovesMergesAndDropsMarkers) {
  viewer.AddArrow(4);
  viewer.AddArrow(9);
  std::vector<std::pair<int, int>> moves;
  std::vector<int> intersections;
  viewer.OnMoveArrow = [&](int a, int b) { moves.emplace_back(a, b); };
  viewer.OnIntersectArrows = [&](int p) { intersections.push_back(p); };
  // A press one pixel off still takes hold of marker 4. The moves that follow drag that marker,
  // and Release settles whether it merges or goes.
  viewer.Press(viewer.PixelOf(4) + 1);
  EXPECT_TRUE(viewer.Move(viewer.PixelOf(6) + 2, true));
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{4, 6}}));
  viewer.Move(viewer.PixelOf(9), true);
  EXPECT_EQ(intersections, std::vector<int>({9}));
  viewer.Release(viewer.PixelOf(9));
  ASSERT_EQ(viewer.Arrows().size(), 1u) << "dropped on another marker, the two merge";
  EXPECT_EQ(viewer.Arrows()[0].Boundary, 9);

  viewer.Press(viewer.PixelOf(9));
  viewer.Move(viewer.PixelOf(0), true);
  viewer.Release(viewer.PixelOf(0));
  EXPECT_TRUE(viewer.Arrows().empty()) << "dropped at the first boundary, it goes";
  EXPECT_FALSE(viewer.Move(Middle(3), false));
}

TEST_F(Infeed3TXTView, ScrollingKeepsMarkersOnTheirCharacters) {
  const QString file = Write("w.txt", QByteArray(40, 'x') + "\n" + QByteArray(10, 'y') + "\n");
  viewer.LoadFromFile(file);
  viewer.AddArrow(20);
  viewer.ScrollColumns(10);
  EXPECT_EQ(viewer.RealLeft(), -100);
  EXPECT_EQ(viewer.PixelOf(20), 110);
  // Pressing and releasing in place must give boundary 20 back. That needs the scroll counted in
  // when x becomes a boundary: unscrolled, x 110 would be boundary 10.
  viewer.Press(viewer.PixelOf(20));
  viewer.Release(viewer.PixelOf(20));
  EXPECT_EQ(viewer.Arrows()[0].Boundary, 20);
  viewer.ScrollColumns(-50);
  EXPECT_EQ(viewer.RealLeft(), 0) << "not before the first character";
  // The scroll stops with the last of the 40 characters still in view: 39 columns of 10 pixels.
  viewer.ScrollColumns(500);
  EXPECT_EQ(viewer.RealLeft(), -390) << "not past the longest line";

  const auto ticks = viewer.RulerTicks(25);
  ASSERT_EQ(ticks.size(), 4u);
  EXPECT_EQ(ticks[0].first, 10);
}

} // namespace
