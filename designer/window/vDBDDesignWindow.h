#pragma once

#include "designer/engine/vDBDClasses.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>
#include <QList>
#include <QPoint>

#include <functional>

// The control on which the user sees and edits one page of a diagram: it
// scrolls and zooms the page, turns mouse and keys into selection, rubber
// band selection and moving of the selection, and shows the objects' hints.
// The page is painted into the window; the rubber band and the outlines of
// moving objects are overlays over it, so that while they move the page is
// not drawn again.

enum TvDBDMouseMode { mmPoint, mmSelection, mmMoving, mmZoomRect, mmNone };

// The zoom after one Ctrl+wheel step (up: in), before the window's limits.
int WheelZoomStep(int zoom, bool up);
// The zoom at which a logical rectangle fills a control of this size: the
// larger of the two ratios wins (a tie goes to the width); -1 for an empty
// control or a rectangle of at most 10 units on the winning side.
int CalcZoomForRect(const TRect &rectL, QSize control);

class TvDBDesignWindow : public QAbstractScrollArea, public TvDBDDesignView {
  Q_OBJECT
public:
  explicit TvDBDesignWindow(QWidget *parent = nullptr);
  ~TvDBDesignWindow() override;

  TvDBDCustomModel *Model() const { return FModel; }
  // Shows the model's current page; nullptr detaches the window.
  void SetModel(TvDBDCustomModel *model);

  int Zoom() const;
  // Kept within ZoomMin..ZoomMax.
  void SetZoom(int value);
  int ZoomMin() const { return FZoomMin; }
  void SetZoomMin(int value);
  int ZoomMax() const { return FZoomMax; }
  void SetZoomMax(int value);
  int XOrg() const { return Scale()->XOrgD(); }
  int YOrg() const { return Scale()->YOrgD(); }
  void SetOrigin(int xOrgD, int yOrgD);
  TvDBDMouseMode MouseMode() const { return FMouseMode; }
  void SetMouseMode(TvDBDMouseMode value);
  // The zoom that shows the whole page, and showing it (at most DefZoom
  // when limited).
  int CalcZoomAll() const;
  void ZoomAll();
  void ZoomToRect(const TRect &rectL, bool limitTo100);
  void SwitchToZoomRectMode() { SetMouseMode(mmZoomRect); }
  // Scrolls so that the object is in view.
  void ScrollToObject(TvDBDFloatObject *obj);

  std::function<void(TvDBDesignWindow *)> OnZoomChange;
  std::function<void(TvDBDesignWindow *)> OnModeChanged;
  std::function<void(TvDBDesignWindow *)> OnSelectionChanged;
  std::function<void(TvDBDesignWindow *, TvDBDFloatObject *)> OnDblClick;
  std::function<void(TvDBDesignWindow *, TvDBDFloatObject *, QPoint globalPos)> OnContextMenu;

  // How often the page was drawn into the window (overlays excluded).
  int PageDraws() const { return FPageDraws; }

  // The engine's view of the window
  TvDBDCustomModelPage *Page() const override { return FPage; }
  void SetPage(TvDBDCustomModelPage *page) override;
  void DetachModel() override;
  QString Name() const override { return objectName(); }
  TvDBDScalingSystem *Scale() const override;
  void InvalidateRgn(const QRegion &region) override;
  void WindowInvalidate() override;
  bool InPointMode() const override { return FMouseMode == mmPoint || FMouseMode == mmMoving; }
  TvDBDFloatObject *MouseOwner() const override { return FMouseOwner; }
  void ForgetMouseOwner(TvDBDFloatObject *obj) override;
  void StartMoving() override;
  void UpdateScrollBars() override;
  TRect ViewRectL() const override;

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent *event) override;

private:
  TvDBDFloatObject *TopLevel(TvDBDFloatObject *obj) const;
  void SelectionChanged();
  // Moves the moving objects by a logical step in one undo group; nothing
  // moves when any of them would leave the page's maximum area.
  bool MoveSelectionBy(QPoint stepL);
  void EndMoving(bool apply);
  QPoint MovingShift(QPoint ptL) const;
  void ZoomChanged();
  bool PageBusy() const;

  TvDBDCustomModel *FModel = nullptr;
  TvDBDCustomModelPage *FPage = nullptr;
  mutable TvDBDScalingSystem FOwnScale;
  int FZoomMin = 5;
  int FZoomMax = 1000;
  TvDBDMouseMode FMouseMode = mmPoint;
  TvDBDFloatObject *FMouseOwner = nullptr;
  bool FMouseDown = false;
  QPoint FDownPointD;
  QPoint FDownPointL;
  QRect FBandD; // the rubber band, device pixels
  QList<TvDBDFloatObject *> FMoving;
  TRect FMovingRectL; // the moving objects' bounding box at the start
  QPoint FMovingShiftL;
  int FPageDraws = 0;
  bool FSettingScroll = false;
  QImage FCache;   // the page as last drawn into the window
  QRegion FDirty;  // the parts of the cache to draw again
};
