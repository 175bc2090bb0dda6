#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// What the fixed-width text page shows and does, without a widget: the
// first lines of a file, column markers ("arrows") at character
// boundaries, the column selected between two neighbouring markers, and
// the mouse and scroll actions that change them. A painting widget sets
// the character size of its font and forwards its mouse and scroll input.
//
// Mouse positions are client pixels; character boundary k (after the
// first k characters of a line) lies at RealLeft + (k + 1) * CharWidth,
// the text being drawn one character width right of its origin. Markers,
// the selection and the events are in character boundaries.
class TInfeed3TXTViewer {
public:
  struct TViewArrow {
    int Boundary; // markers always stand on a character boundary
    int Id;
  };

  // Reads the first LineCount lines (all when LineCount <= 0); tabs
  // become blanks up to the next multiple of 8. The text is decoded by
  // its byte order mark, else in CodePage; CodePage -1 detects UTF-8 or
  // the system ANSI code page and stores what it found. Raises for an
  // empty name, a missing file or a read error.
  void LoadFromFile(const QString &AFileName);
  // Shows these lines (read elsewhere); tabs are expanded as on loading and
  // the markers stay.
  void SetLines(const QStringList &ALines);
  const QStringList &Lines() const { return FLines; }
  int LineCount() const { return FLineCount; }
  void SetLineCount(int Value) { FLineCount = Value; }
  int MaxLineLength() const { return FMaxLineLength; }
  int CodePage() const { return FCodePage; }
  void SetCodePage(int Value) { FCodePage = Value; }

  // The painter's font: the pixel size of one character.
  void SetCharSize(int Width, int Height);
  int CharWidth() const { return FCharWidth; }
  int CharHeight() const { return FCharHeight; }
  int RealLeft() const { return FRealLeft; }
  int RealTop() const { return FRealTop; }

  const std::vector<TViewArrow> &Arrows() const { return FArrows; }
  // The client x of a character boundary.
  int PixelOf(int Boundary) const { return FRealLeft + (Boundary + 1) * FCharWidth; }
  // A marker at boundary Pos unless one stands exactly there.
  void AddArrow(int Pos);
  void DeleteArrows();
  // Selects the column between the markers at boundaries Pos and
  // Pos + Size; nothing when either is missing.
  void SetSelection(int Pos, int Size);
  // -1, -1 without a selection.
  void GetSelection(int &Pos, int &Size) const;
  bool SelectionExists() const { return FLeft >= 0 && FRight >= 0; }
  // The boundaries of the selected column (-1 without one).
  int SelectionLeft() const { return BoundaryOfId(FLeft); }
  int SelectionRight() const { return BoundaryOfId(FRight); }
  int DraggedArrow() const { return FActive; }

  // The nearest multiple of the character width (half a width rounds
  // down); 0 for x <= 0 or no width.
  int SnapToChar(int X) const;
  // The boundary of a pixel position.
  int CharPosition(int Pixel) const;

  // Left mouse button actions at client x.
  void DoubleClick(int X);
  void Press(int X);
  // True when the cursor should show the split shape (near a marker).
  bool Move(int X, bool LeftButton);
  void Release(int X);

  // Scrolling by whole characters (positive: towards the end of the
  // lines) and lines; each ruler's tick phase follows.
  void ScrollColumns(int Delta);
  void ScrollLines(int Delta);
  int RulerOffset() const { return FRulerOffset; }
  // The ticks of a ruler width pixels wide: x and whether it is long.
  std::vector<std::pair<int, bool>> RulerTicks(int Width) const;

  std::function<void()> OnChangeSelection;
  std::function<void(int Position)> OnDeleteArrow;
  std::function<void(int OldPos, int NewPos)> OnMoveArrow;
  std::function<void(int Position)> OnIntersectArrows;

private:
  QString DecodeText(const QByteArray &Bytes);
  int IndexOfId(int Id) const;
  int FindNear(int X) const;
  int FindAt(int Boundary, int ExceptIndex = -1) const;
  bool FindLeftAndRight(int Boundary, int &Left, int &Right) const;
  int BoundaryOfId(int Id) const;
  void Select(int LeftId, int RightId);
  void ClearSelection();

  QStringList FLines;
  int FLineCount = 100;
  int FMaxLineLength = 0;
  int FCodePage = -1;
  int FCharWidth = 0;
  int FCharHeight = 0;
  int FRealLeft = 0;
  int FRealTop = 0;
  int FRulerOffset = 0;
  std::vector<TViewArrow> FArrows;
  int FNextId = 0;
  int FActive = -1; // id of the dragged marker
  int FLeft = -1;   // ids of the selection's markers
  int FRight = -1;
};
