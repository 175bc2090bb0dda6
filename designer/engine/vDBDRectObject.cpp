/*
 * Draws, measures and hit-tests a rectangular object with text and an optional icon, and a frame
 * of eight resize handles. Setters that store a property compare first, then change the field
 * inside an update bracket and call MarkPropertiesChanged, so an unchanged value causes no update.
 * With auto size on, ApplyChanges ends in TuneSize, which derives the size from text and icon and
 * sends it back through SetWidthL and SetHeightL. Hit tests work in logical units, while drawing
 * and region methods convert to device pixels with the scaling system they are given.
 */
#include "designer/engine/vDBDClasses.h"
#include "designer/engine/vDBDUpdateBracket.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
using Bracket = TvDBDUpdateBracket<TvDBDFloatObject>;
} // namespace

TvDBDRectObject::TvDBDRectObject(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj)
    : TvDBDFloatObject(APage, AParentObj) {}

void TvDBDRectObject::SetRectLP(const TRect &value) {
  if (value == FRectLP)
    return;
  Bracket bracket(this);
  FRectLP = value;
  // The object rectangle is refreshed while the bracket is still open, so the update ends with the
  // field and the derived rectangle in step.
  UpdateObjectRect();
  MarkPropertiesChanged();
}

void TvDBDRectObject::SetWidthL(int value) {
  if (value == WidthL())
    return;
  TRect r = FRectLP;
  r.Right = r.Left + value;
  SetRectLP(r);
  // SetRectLP has already refreshed the object rectangle, but with the old text edge; once the
  // text's right edge follows the new width, the refresh has to run again. The left edge of the
  // text stays where it was.
  FTextRectLP.Right = r.Right;
  UpdateObjectRect();
}

void TvDBDRectObject::SetHeightL(int value) {
  if (value == HeightL())
    return;
  TRect r = FRectLP;
  r.Bottom = r.Top + value;
  SetRectLP(r);
  FTextRectLP.Bottom = r.Bottom;
  UpdateObjectRect();
}

void TvDBDRectObject::SetAutoSize(bool value) {
  if (value == FAutoSize)
    return;
  Bracket bracket(this);
  FAutoSize = value;
  MarkPropertiesChanged();
}

void TvDBDRectObject::SetBorderWidthL(int value) {
  // Clamping comes before the comparison, so setting -5 on a border of 0 counts as no change.
  value = std::max(0, value);
  if (value == FBorderWidthL)
    return;
  Bracket bracket(this);
  FBorderWidthL = value;
  MarkPropertiesChanged();
}

void TvDBDRectObject::SetCornerXRound(int value) {
  // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
  // its bounds are reversed.
  value = std::clamp(value, 0, std::max(0, HeightL()));
  if (value == FXCornerRoundL)
    return;
  Bracket bracket(this);
  FXCornerRoundL = value;
  MarkPropertiesChanged();
}

void TvDBDRectObject::SetCornerYRound(int value) {
  value = std::clamp(value, 0, std::max(0, WidthL()));
  if (value == FYCornerRoundL)
    return;
  Bracket bracket(this);
  FYCornerRoundL = value;
  MarkPropertiesChanged();
}

void TvDBDRectObject::SetWordWrap(bool value) {
  // Changes the word break bit alone and leaves the other text flags as they are.
  SetTextFlags(value ? TextFlags() | tfWordBreak : TextFlags() & ~tfWordBreak);
}

void TvDBDRectObject::ApplyChanges(TvDBDObjChangeFlags changes, bool &notifyParent) {
  TvDBDFloatObject::ApplyChanges(changes, notifyParent);
  // Runs after the inherited handling. Once the size fits, SetWidthL and SetHeightL return early,
  // so a further pass with the same content leaves width and height alone.
  if (FAutoSize)
    TuneSize();
}

TRect TvDBDRectObject::ContentRectLP() const {
  return ObjRectLP().Inflate(-FBorderWidthL, -FBorderWidthL);
}

// Size of the content without the border. Icon and text stand side by side, so widths add up and
// the taller one sets the height. Text of 40x12, an adjustment of 1 and a 16x16 icon give 16 + 40
// + 2 = 58 by max(13, 16) = 16; without the icon it is 43 by 13.
QPoint TvDBDRectObject::CalcContentSize() const {
  QPoint size = MeasureTextSize();
  size.ry() += FVerticalAdjustment;
  const QPoint icon = CalcIconSize();
  if (icon.x() != 0) {
    size.rx() += icon.x() + 2;
    size.setY(std::max(size.y(), icon.y()));
  } else {
    size.rx() += 3;
  }
  return size;
}

void TvDBDRectObject::TuneSize() {
  Bracket bracket(this);
  const QPoint text = MeasureTextSize();
  const QPoint icon = CalcIconSize();
  const int tw = text.x(), th = text.y() + FVerticalAdjustment;
  const int iw = icon.x(), ih = icon.y() + FVerticalAdjustment;
  const int b = FBorderWidthL, va = FVerticalAdjustment;
  TRect iconRect, textRect;
  // An icon width of 0 means there is no icon. With text 40x12, icon 16x16, border 1 and
  // adjustment 1, th is 13 and ih 17, so the object becomes 60 by 19, with the icon at (0, 1, 16,
  // 17) and the text at (18, 1, 58, 17).
  if (iw != 0) {
    SetWidthL(iw + tw + 2 * b + 2);
    SetHeightL(std::max(th, ih) + 2 * b);
    if (ih < th && FCenterIcon) {
      // Splits the spare height evenly: th 25 and ih 17 put the icon 4 below the top.
      const int g = (th - ih) / 2;
      iconRect = TRect(0, g, iw, g + ih);
    } else {
      iconRect = TRect(0, va, iw, ih);
    }
    textRect = TRect(iw + 2, va, iw + 2 + tw, std::max(th, ih));
  } else {
    SetWidthL(tw + 2 * b);
    SetHeightL(th + 2 * b);
    textRect = TRect(b + 8, b + va, b + 8 + tw, b + th);
  }
  // These two come last because SetWidthL and SetHeightL overwrite the right and bottom edges of
  // the text rectangle.
  SetIconRectLP(iconRect);
  SetTextRectLP(textRect);
}

TObjectHitTest TvDBDRectObject::CalcHit(TvDBDDesignView *sender, QPoint ptL,
                                        TvDBDFloatObject *&hitObj) {
  if (ObjRectL().Contains(ptL)) {
    hitObj = this;
    return htTCaption;
  }
  return TvDBDFloatObject::CalcHit(sender, ptL, hitObj);
}

QRegion TvDBDRectObject::GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const {
  TRect r = scale.LR2DR(ObjRectL());
  if (FBorderWidthL != 0) {
    // At least one pixel, as a thin border can scale to 0: a border of 1 at 25% rounds to 0.
    const int d = std::max(1, scale.L2D(FBorderWidthL) / 2);
    r = r.Inflate(d, d);
  }
  return QRegion(r.ToQRect());
}

bool TvDBDRectObject::InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const {
  TRect r = scale.LR2DR(ObjRectL());
  if (PenWidth() != 0) {
    const int d = scale.L2D(PenWidth());
    r = r.Inflate(d, d);
  }
  return rgn.intersects(r.ToQRect());
}

QRegion TvDBDRectObject::GetContentRgn(const TvDBDScalingSystem &scale) const {
  TRect r = scale.LR2DR(ObjRectL());
  if (FBorderWidthL != 0) {
    const int d = std::max(1, scale.L2D(FBorderWidthL));
    r = r.Inflate(-d, -d);
  }
  // A border thicker than half the rectangle makes the edges cross: a height of 4 less 3 on both
  // sides gives top 3 and bottom 1. Such a rectangle is replaced by an empty one.
  if (r.Bottom < r.Top || r.Right < r.Left)
    r = TRect();
  if (FXCornerRoundL != 0 && FYCornerRoundL != 0) {
    const int w = std::max(1, scale.L2D(FXCornerRoundL)),
              h = std::max(1, scale.L2D(FYCornerRoundL));
    QPainterPath path;
    // addRoundedRect takes radii, while the corner fields hold full widths and heights, hence the
    // halves.
    path.addRoundedRect(r.ToQRect(), w / 2.0, h / 2.0);
    return QRegion(path.toFillPolygon().toPolygon());
  }
  return QRegion(r.ToQRect());
}

bool TvDBDRectObject::TooSmallToDraw(const TvDBDScalingSystem &scale) const {
  // Applies only to objects without a parent. A height of 40 at 10% scales to 4 and is skipped, 50
  // scales to 5 and is drawn.
  return !ParentObj() && scale.L2D(HeightL()) <= 4;
}

void TvDBDRectObject::DrawRectShape(TvDBDCanvas &canvas, TvdPaintMode,
                                    const TvDBDScalingSystem &scale, TvDBDBuffer *) {
  if (BrushColor() == Graphics::clNone && (PenWidth() == 0 || PenStyle() == psClear))
    return;
  TRect r = scale.LR2DR(RectL());
  // Added after scaling, so the extension is one device pixel at any zoom.
  r.Right += 1;
  r.Bottom += 1;
  if (FXCornerRoundL != 0 && FYCornerRoundL != 0)
    canvas.RoundRect(r, std::max(1, scale.L2D(FXCornerRoundL)),
                     std::max(1, scale.L2D(FYCornerRoundL)));
  else
    canvas.Rectangle(r);
}

void TvDBDRectObject::DrawTo(TvDBDCanvas &canvas, const QRegion &, const TvDBDScalingSystem &scale,
                             TvdPaintMode mode, TvDBDBuffer *buffer) {
  if (TooSmallToDraw(scale))
    return;
  // Must precede the drawing calls, which rely on the font, pen and brush set here.
  AssignToCanvas(canvas, csFontValid | csPenValid | csBrushValid, scale);
  DrawRectShape(canvas, mode, scale, buffer);
  TRect t = TextRectL();
  t.Left += 3;
  if (const QImage *icon = Icon()) {
    const TRect i = scale.LR2DR(IconRectL());
    // An icon is left out only when both its sides are 5 pixels or less. If it is drawn, the text
    // goes back to its own rectangle, without the 3 units of indent used for text alone.
    if (i.Width() > 5 || i.Height() > 5) {
      canvas.StretchDraw(i, *icon);
      t = TextRectL();
    }
  }
  DrawObjectText(canvas, Text(), t, buffer, mode, TextFlags(), scale);
}

// ---------------------------------------------------------------------------

TRect TvDBDResizeRectObject::SubRect(int aSide, const TRect &aRect, int aBorder) {
  // Handles run clockwise from the top left corner: 0 to 2 along the top, 3 right, 4 to 6 back
  // along the bottom, 7 left. For (0, 0, 100, 60) and a border of 6, m is 47 and c is 27, so side
  // 1 is (47, 0, 53, 6). The arithmetic is free of units, so hit testing passes logical values and
  // drawing passes device pixels.
  const int l = aRect.Left, t = aRect.Top, r = aRect.Right, b = aRect.Bottom;
  const int m = l + (r - l) / 2 - aBorder / 2;
  const int c = t + (b - t) / 2 - aBorder / 2;
  switch (aSide) {
  case 0:
    return TRect(l, t, l + aBorder, t + aBorder);
  case 1:
    return TRect(m, t, m + aBorder, t + aBorder);
  case 2:
    return TRect(r - aBorder, t, r, t + aBorder);
  case 3:
    return TRect(r - aBorder, c, r, c + aBorder);
  case 4:
    return TRect(r - aBorder, b - aBorder, r, b);
  case 5:
    return TRect(m, b - aBorder, m + aBorder, b);
  case 6:
    return TRect(l, b - aBorder, l + aBorder, b);
  default:
    return TRect(l, c, l + aBorder, c + aBorder);
  }
}

TObjectHitTest TvDBDResizeRectObject::CalcResizingDirection(QPoint ptL, int &aSide) const {
  static const TObjectHitTest hits[8] = {htTNWSESplider, htTVSplider, htTNESWSplider, htTHSplider,
                                         htTNWSESplider, htTVSplider, htTNESWSplider, htTHSplider};
  // The caller's aSide is the loop variable itself, so a hit leaves the handle's index in it.
  // Where handles overlap on a small frame, the lowest index wins. Opposite handles, four apart,
  // share a direction.
  for (aSide = 0; aSide < 8; ++aSide)
    if (SubRect(aSide, RectL(), BorderWidthL()).Contains(ptL))
      return hits[aSide];
  aSide = -1;
  return htTOutSide;
}

TObjectHitTest TvDBDResizeRectObject::CalcHit(TvDBDDesignView *, QPoint ptL,
                                              TvDBDFloatObject *&hitObj) {
  hitObj = nullptr;
  int side = -1;
  const TObjectHitTest hit = CalcResizingDirection(ptL, side);
  // Reports the parent, not the frame, as the object that was hit.
  if (hit != htTOutSide)
    hitObj = ParentObj();
  return hit;
}

void TvDBDResizeRectObject::DrawTo(TvDBDCanvas &canvas, const QRegion &,
                                   const TvDBDScalingSystem &scale, TvdPaintMode, TvDBDBuffer *) {
  if (TooSmallToDraw(scale))
    return;
  AssignToCanvas(canvas, csFontValid | csPenValid | csBrushValid, scale);
  if (BrushColor() == Graphics::clNone && (PenWidth() == 0 || PenStyle() == psClear))
    return;
  TRect r = scale.LR2DR(RectL());
  r.Right += 1;
  r.Bottom += 1;
  // The border is scaled once and the handles are cut from the device rectangle, so they all have
  // the same pixel size.
  const int b = scale.L2D(BorderWidthL());
  for (int side = 0; side < 8; ++side)
    canvas.Rectangle(SubRect(side, r, b));
}
