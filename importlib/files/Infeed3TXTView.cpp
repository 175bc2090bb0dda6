/*
 * Keeps the lines of a text page and the column markers over it, and turns mouse positions into
 * changes of those markers. Loaded bytes are decoded, cut into lines and freed of tabs before they
 * are measured. Markers stand at character boundaries in no sorted order; the selected column and
 * the dragged marker are held by marker id, so erasing another marker does not disturb them. Press
 * picks a marker or a column, Move drags the marker, and Release ends the drag. Callbacks report
 * selection changes and marker moves.
 */
#include "importlib/files/Infeed3TXTView.h"

#include "importlib/Infeed3.h"
#include "importlib/InfeedLocale.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstdlib>

namespace {
// How near a marker the mouse must be to take it.
constexpr int GripPixels = 3;
} // namespace

void TInfeed3TXTViewer::LoadFromFile(const QString &AFileName) {
  if (AFileName.isEmpty())
    throw Exception(LoadInfeedString(InfeedMsg::FileNameNotSpecified));
  if (!QFileInfo(AFileName).isFile())
    throw Exception(WideFormatText(LoadInfeedString(InfeedMsg::FileDoesNotExist), {AFileName}));
  QFile file(AFileName);
  if (!file.open(QIODevice::ReadOnly))
    throw EFOpenError(
        QStringLiteral("Cannot open file \"%1\". %2").arg(AFileName, file.errorString()));
  // The page shows only the first lines: read no more of a large file
  // than they can take.
  const QByteArray bytes = FLineCount > 0 ? file.read(qint64(FLineCount) * 4096) : file.readAll();
  // The old page is dropped only now, so a file that is missing or cannot be opened leaves it as
  // it was.
  FLines.clear();
  FMaxLineLength = 0;
  QString text = DecodeText(bytes);
  // Pairs go first: replacing single CRs before them would turn "a\r\nb" into three lines with an
  // empty one between.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(u'\r', u'\n');
  QStringList lines = text.split(u'\n');
  // A final line break ends the last line and starts no new one: "a\nb\n" gives two lines, not
  // three.
  if (!text.isEmpty() && text.endsWith(u'\n'))
    lines.removeLast();
  for (QString &line : lines) {
    if (FLineCount > 0 && FLines.size() >= FLineCount)
      break;
    // Tabs are expanded before measuring, because the longest line limits how far ScrollColumns
    // goes.
    ExpandTabs(line);
    FMaxLineLength = std::max(FMaxLineLength, int(line.size()));
    FLines << line;
  }
}

void TInfeed3TXTViewer::SetLines(const QStringList &ALines) {
  FLines.clear();
  FMaxLineLength = 0;
  for (QString line : ALines) {
    if (FLineCount > 0 && FLines.size() >= FLineCount)
      break;
    ExpandTabs(line);
    FMaxLineLength = std::max(FMaxLineLength, int(line.size()));
    FLines << line;
  }
}

QString TInfeed3TXTViewer::DecodeText(const QByteArray &Bytes) {
  // A byte order mark decides; then the code page set; then UTF-8 when the
  // bytes are valid UTF-8, else the system ANSI code page (the detected
  // code page is kept).
  bool be = false;
  // A mark overrides the code page set before and replaces it in FCodePage; its 3, 2 or 4 bytes
  // are cut off before decoding.
  switch (UnicodeMarkOfText(Bytes, &be)) {
  case TZfdCharsetType::ctUtf8:
    FCodePage = 65001;
    return QString::fromUtf8(Bytes.mid(3));
  case TZfdCharsetType::ctUtf16:
    FCodePage = be ? 1201 : 1200;
    return QStringDecoder(be ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE)
        .decode(Bytes.mid(2));
  case TZfdCharsetType::ctUtf32:
    FCodePage = be ? 12001 : 12000;
    return QStringDecoder(be ? QStringDecoder::Utf32BE : QStringDecoder::Utf32LE)
        .decode(Bytes.mid(4));
  default:
    break;
  }
  // A Unicode form chosen for a text without its mark.
  if (FCodePage == 1200 || FCodePage == 1201)
    return QStringDecoder(FCodePage == 1201 ? QStringDecoder::Utf16BE : QStringDecoder::Utf16LE)
        .decode(Bytes);
  if (FCodePage == 12000 || FCodePage == 12001)
    return QStringDecoder(FCodePage == 12001 ? QStringDecoder::Utf32BE : QStringDecoder::Utf32LE)
        .decode(Bytes);
  if (FCodePage == 65001)
    return QString::fromUtf8(Bytes);
  if (FCodePage > 0)
    for (int i = 1; i < CharsetTypeCount; ++i)
      if (GetEncodingCodePage(i) == FCodePage && !IsMultiByteEncoding(TCharsetType(i)))
        return EncodingToUnicode(Bytes, TCharsetType(i));
  // A negative code page asks for detection. The result is stored, so the next load uses it
  // without detecting again; 0 skips detection and goes straight to the ANSI page.
  if (FCodePage < 0) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(Bytes);
    // A cut at the end of what was read is no error.
    if (!utf8.hasError() || Bytes.size() < 4) {
      FCodePage = 65001;
      return text;
    }
    FCodePage = GetSystemAnsiCodePage();
  }
  return AnsiToText(Bytes);
}

// Dividing before multiplying keeps the scroll at whole characters: -24 at width 8 is 3
// characters, which becomes -30 at width 10.
void TInfeed3TXTViewer::SetCharSize(int Width, int Height) {
  // The scroll position stays on the same character.
  if (FCharWidth > 0)
    FRealLeft = FRealLeft / FCharWidth * Width;
  if (FCharHeight > 0)
    FRealTop = FRealTop / FCharHeight * Height;
  FCharWidth = Width;
  FCharHeight = Height;
}

// Boundary 0 lies one character width right of the text origin, hence the final -1. The division
// rounds down on both sides: at width 8 and no scroll, pixel 20 gives 1 and pixel -1 gives -2.
int TInfeed3TXTViewer::CharPosition(int Pixel) const {
  if (FCharWidth <= 0)
    return -1;
  const int offset = Pixel - FRealLeft;
  return (offset >= 0 ? offset / FCharWidth : -((-offset + FCharWidth - 1) / FCharWidth)) - 1;
}

// Rounds to the nearer multiple of the width, a tie going left: at width 8, 12 gives 8 and 13
// gives 16. It works on window pixels, so it fits the text only while FRealLeft is a multiple of
// the width.
int TInfeed3TXTViewer::SnapToChar(int X) const {
  if (FCharWidth <= 0 || X <= 0)
    return 0;
  const int rest = X % FCharWidth;
  return X - rest + (2 * rest > FCharWidth ? FCharWidth : 0);
}

int TInfeed3TXTViewer::IndexOfId(int Id) const {
  for (size_t i = 0; i < FArrows.size(); ++i)
    if (FArrows[i].Id == Id)
      return int(i);
  return -1;
}

int TInfeed3TXTViewer::BoundaryOfId(int Id) const {
  const int i = IndexOfId(Id);
  return i < 0 ? -1 : FArrows[size_t(i)].Boundary;
}

int TInfeed3TXTViewer::FindAt(int Boundary, int ExceptIndex) const {
  for (size_t i = 0; i < FArrows.size(); ++i)
    if (int(i) != ExceptIndex && FArrows[i].Boundary == Boundary)
      return int(i);
  return -1;
}

// Takes the first marker in list order within reach, not the nearest.
int TInfeed3TXTViewer::FindNear(int X) const {
  for (size_t i = 0; i < FArrows.size(); ++i)
    if (std::abs(PixelOf(FArrows[i].Boundary) - X) <= GripPixels)
      return int(i);
  return -1;
}

// The list is unsorted, so it is searched for the closest marker on either side. A marker exactly
// at Boundary counts as the left one: with markers 0, 5 and 12, boundary 5 gives 5 and 12.
bool TInfeed3TXTViewer::FindLeftAndRight(int Boundary, int &Left, int &Right) const {
  Left = Right = -1;
  for (size_t i = 0; i < FArrows.size(); ++i) {
    const int b = FArrows[i].Boundary;
    if (b <= Boundary && (Left < 0 || b > FArrows[size_t(Left)].Boundary))
      Left = int(i);
    if (b > Boundary && (Right < 0 || b < FArrows[size_t(Right)].Boundary))
      Right = int(i);
  }
  return Left >= 0 && Right >= 0;
}

void TInfeed3TXTViewer::AddArrow(int Pos) {
  if (FindAt(Pos) < 0)
    FArrows.push_back({Pos, FNextId++});
}

void TInfeed3TXTViewer::DeleteArrows() {
  ClearSelection();
  FArrows.clear();
  FActive = -1;
}

// The ids are stored before the callback, so a handler already sees the new selection; an
// unchanged pair is not reported.
void TInfeed3TXTViewer::Select(int LeftId, int RightId) {
  if (LeftId == FLeft && RightId == FRight)
    return;
  FLeft = LeftId;
  FRight = RightId;
  if (OnChangeSelection)
    OnChangeSelection();
}

void TInfeed3TXTViewer::ClearSelection() {
  Select(-1, -1);
}

void TInfeed3TXTViewer::SetSelection(int Pos, int Size) {
  ClearSelection();
  const int left = FindAt(Pos);
  const int right = FindAt(Pos + Size);
  if (left >= 0 && right >= 0 && left != right)
    Select(FArrows[size_t(left)].Id, FArrows[size_t(right)].Id);
}

void TInfeed3TXTViewer::GetSelection(int &Pos, int &Size) const {
  Pos = Size = -1;
  if (!SelectionExists() || FCharWidth <= 0)
    return;
  Pos = SelectionLeft();
  Size = SelectionRight() - Pos;
}

void TInfeed3TXTViewer::DoubleClick(int X) {
  const int near = FindNear(X);
  if (near >= 0) {
    // OnDeleteArrow runs while the marker is still listed, and near is used again after it, so a
    // handler must not add or remove markers.
    const TViewArrow arrow = FArrows[size_t(near)];
    if (arrow.Id == FLeft || arrow.Id == FRight)
      ClearSelection();
    if (OnDeleteArrow)
      OnDeleteArrow(arrow.Boundary);
    FArrows.erase(FArrows.begin() + near);
    return;
  }
  if (FCharWidth <= 0)
    return;
  const int x = SnapToChar(X);
  if ((x - FRealLeft) / FCharWidth < 1)
    return;
  const int boundary = CharPosition(x);
  // Snapping can land on a marker that was too far from the click for FindNear; two markers must
  // not share a boundary.
  if (FindAt(boundary) >= 0)
    return;
  FArrows.push_back({boundary, FNextId++});
  // A selection the new marker splits is no column any more.
  if (SelectionExists() && SelectionLeft() < boundary && boundary < SelectionRight())
    ClearSelection();
}

void TInfeed3TXTViewer::Press(int X) {
  const int near = FindNear(X);
  if (near >= 0) {
    FActive = FArrows[size_t(near)].Id;
    return;
  }
  int left = -1, right = -1;
  if (FCharWidth <= 0 || !FindLeftAndRight(CharPosition(X), left, right))
    return;
  // ClearSelection resets both ids, so they are saved for the comparison below.
  const int oldLeft = FLeft, oldRight = FRight;
  ClearSelection();
  // A click on the selected column deselects it.
  if (FArrows[size_t(left)].Id == oldLeft || FArrows[size_t(right)].Id == oldRight)
    return;
  Select(FArrows[size_t(left)].Id, FArrows[size_t(right)].Id);
}

// Without a drag this only tells whether the mouse is over a marker. A drag may put two markers on
// one boundary; that lasts until Release merges them.
bool TInfeed3TXTViewer::Move(int X, bool LeftButton) {
  const int active = IndexOfId(FActive);
  if (!LeftButton || active < 0)
    return FindNear(X) >= 0;
  if (X - FRealLeft < FCharWidth)
    return true;
  const int oldPos = FArrows[size_t(active)].Boundary;
  const int newPos = CharPosition(SnapToChar(X));
  FArrows[size_t(active)].Boundary = newPos;
  if (OnMoveArrow && oldPos != newPos)
    OnMoveArrow(oldPos, newPos);
  // These callbacks do not depend on a changed position, so a handler can be called repeatedly for
  // the same boundary.
  if (FindAt(newPos, active) >= 0) {
    ClearSelection();
    if (OnIntersectArrows)
      OnIntersectArrows(newPos);
  } else if ((FActive == FLeft || FActive == FRight) && OnChangeSelection)
    OnChangeSelection();
  return true;
}

// Move has already stored the boundary; the position here only decides whether the marker is
// removed. The marker itself is excluded from the search, or it would always find itself.
void TInfeed3TXTViewer::Release(int X) {
  const int active = IndexOfId(FActive);
  FActive = -1;
  if (active < 0 || X - FRealLeft < FCharWidth)
    return;
  const int boundary = CharPosition(SnapToChar(X));
  // Dropped on another marker the two merge; at the first boundary or
  // left of it the marker goes.
  if (FindAt(boundary, active) >= 0 || boundary <= 0) {
    if (FArrows[size_t(active)].Id == FLeft || FArrows[size_t(active)].Id == FRight)
      ClearSelection();
    FArrows.erase(FArrows.begin() + active);
  }
}

void TInfeed3TXTViewer::ScrollColumns(int Delta) {
  if (FCharWidth <= 0)
    return;
  const int first = -FRealLeft / FCharWidth;
  // Keeps at least the last column of the longest line in view: with 80 characters and 10 scrolled
  // off, a Delta of 100 becomes 69 and -20 becomes -10.
  const int d = std::clamp(Delta, -first, std::max(0, FMaxLineLength - 1 - first));
  if (d == 0)
    return;
  FRealLeft -= d * FCharWidth;
  FRulerOffset -= d;
  if (SelectionExists() && OnChangeSelection)
    OnChangeSelection();
}

void TInfeed3TXTViewer::ScrollLines(int Delta) {
  if (FCharHeight <= 0)
    return;
  const int first = -FRealTop / FCharHeight;
  // Same limits as for columns, so the last line stays reachable and an empty page does not
  // scroll.
  const int d = std::clamp(Delta, -first, std::max(0, int(FLines.size()) - 1 - first));
  FRealTop -= d * FCharHeight;
}

std::vector<std::pair<int, bool>> TInfeed3TXTViewer::RulerTicks(int Width) const {
  std::vector<std::pair<int, bool>> ticks;
  const int step = FCharWidth;
  if (step < 1)
    return ticks;
  for (int n = 1; n <= (2 * Width - 1) / step; ++n) {
    // The second modulo is needed because % keeps the sign: n = 1 with offset -3 gives -3, which
    // becomes phase 2. At offset 0 the flag is set for n = 1, 6, 11.
    const int phase = ((n - 1 + FRulerOffset) % 5 + 5) % 5;
    ticks.emplace_back(n * step, n == FRulerOffset || phase == 0);
  }
  return ticks;
}
