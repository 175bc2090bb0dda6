#pragma once

#include <QColor>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class TNavBarGroup;

// A grip bar at the bottom of a navigation-bar group's control: dragging it
// changes the group's height, a click without a drag collapses the group.
// Place it as the last widget of the group control's layout.

enum TSplitterDragState { sstNormal, sstResizing, sstHotZoneClick };

class TvantixNavBarControlSplitter : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int MinGroupHeight READ MinGroupHeight WRITE SetMinGroupHeight)
  Q_PROPERTY(QColor DotColor READ DotColor WRITE SetDotColor)
  Q_PROPERTY(QColor DotShadowColor READ DotShadowColor WRITE SetDotShadowColor)
  Q_PROPERTY(QColor HighlightColor READ HighlightColor WRITE SetHighlightColor)
  Q_PROPERTY(bool UseSkins READ UseSkins WRITE SetUseSkins)
public:
  explicit TvantixNavBarControlSplitter(QWidget *parent = nullptr);

  int MinGroupHeight() const { return fMinGroupHeight; }
  void SetMinGroupHeight(int height) { fMinGroupHeight = height; }
  // Colours left unset follow the palette: the light shade for the dots,
  // the dark shade for their shadow, the highlight colour.
  QColor DotColor() const;
  // Also the base dot colour the pointer leaving the bar brings back.
  void SetDotColor(const QColor &color);
  QColor DotShadowColor() const;
  void SetDotShadowColor(const QColor &color);
  QColor HighlightColor() const;
  void SetHighlightColor(const QColor &color);
  // Flat one-pixel dots, lit while the pointer is over the bar.
  bool UseSkins() const { return FUseSkins; }
  void SetUseSkins(bool value);

  TSplitterDragState State() const { return fState; }
  // The rectangle the dots are drawn in.
  QRect BitmapRect() const { return fBitmapRect; }
  // The group whose control holds the bar (found through its parents).
  TNavBarGroup *Group() const;

  QSize sizeHint() const override { return QSize(100, 8); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

private:
  void DrawDot(class QPainter &painter, int x, int y) const;
  void DrawRow(class QPainter &painter, int y, const QRect &grip) const;

  QPointer<QWidget> fGroup;
  QPoint fPrevScreenPoint;
  QPoint fDownPoint;
  int fMinGroupHeight = 30;
  QRect fBitmapRect;
  TSplitterDragState fState = sstNormal;
  QColor FDotColor;
  QColor FDotShadowColor;
  QColor FHighlightColor;
  bool FUseSkins = false;
  bool FHot = false;
};
