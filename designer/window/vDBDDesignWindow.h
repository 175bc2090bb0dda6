#pragma once

#include "designer/engine/vDBDClasses.h"

#include <QAbstractScrollArea>
#include <QCursor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QRegion>

#include <climits>
#include <functional>

class QLabel;
class QPainter;
class QTimer;

// The control on which the user sees and edits one page of a diagram: it
// scrolls and zooms the page, turns mouse and keys into selection, rubber
// band selection, moving of the selection, zooming to a rectangle and the
// placing of new objects, and shows the objects' hints. The page is painted
// into a cached image of the window; the rubber band and the outlines of
// moving objects are overlays over it, so that while they move the page is
// not drawn again.

enum TvDBDMouseMode {
  mmPoint,
  mmSelection,
  mmMoving,
  mmHandFree,
  mmHandGrab,
  mmZoomRect,
  mmCreateRelation,
  mmCreateTable,
  mmCreateVirtualRelation,
  mmCreateComment,
  mmNone
};

enum TvDBDWorkAreaMode { wamSelect, wamZoomIn, wamZoomOut };

// The designer's own cursors, by number: 17 "HANDFLAT", 18 "HANDGRAB",
// 19 "CREATE_TABLE_CUR", 20 "ZOOMRECT_CUR", 21 "CREATE_RELATION_CUR",
// 22 "CREATE_VRELATION_CUR", 23 "CREATE_COMMENT_CUR".
enum {
  crHandFlat = 17,
  crHandGrab,
  crCreateTable,
  crZoomRect,
  crCreateRelation,
  crCreateVRelation,
  crCreateComment
};
// Loads the cursors from the program's images once (start-up calls it; the
// first use does too). A cursor whose image is missing is Qt's arrow.
void RegisterDesignCursors();
QCursor DesignCursor(int id);
// The image name of a cursor number, empty for an unknown number.
QString DesignCursorName(int id);
// The cursor of a mouse mode and, in the pointer-like modes, of the hit
// under the pointer.
QCursor CursorForMode(TvDBDMouseMode mode, TObjectHitTest hit, bool readOnly);

// The zoom after one Ctrl+wheel step (up: in), before the window's limits.
int WheelZoomStep(int zoom, bool up);
// The zoom at which a logical rectangle fills a control of this size: the
// larger of the two ratios wins (a tie goes to the width); -1 for an empty
// control or a rectangle of at most 10 units on the winning side.
int CalcZoomForRect(const TRect &rectL, QSize control);
// How far a rectangle's left (or top) moves to lie on a grid: the nearer
// grid line, a remainder of exactly half going up; 0 without a grid.
int GridShift(int value, int gridSize);
// The auto-scroll step on one axis for a pointer at pos in a client extent:
// 0 inside the client shrunk by 10 pixels on each side, else the distance
// beyond the shrunk client, at least 40 either way.
int AutoScrollDistance(int pos, int extent);

class TvDBDesignWindow;

// The tool that places a new object at the next plain left click: the
// designer window puts one on the model with a creation mode; it creates the
// object on the current page, places it and then takes itself off the
// model, which frees it.
class TvDBDFloatObjectAdder : public QObject {
  Q_OBJECT
public:
  using TObjectMaker = std::function<TvDBDFloatObject *(TvDBDCustomModelPage *)>;
  TvDBDFloatObjectAdder(TvDBDCustomModel *AModel, TObjectMaker objClass);

  TvDBDCustomModel *Model() const { return FModel; }
  QPoint PointL() const { return FptL; }
  virtual void MouseDown(TvDBDesignWindow *sender, Qt::MouseButton button,
                         Qt::KeyboardModifiers shift, bool doubleClick, QPoint ptL, QPoint ptD,
                         TObjectHitTest hit);

protected:
  virtual TvDBDFloatObject *CreateObject();
  virtual void PlaceObject(TvDBDFloatObject *obj);
  // Creates and places the object as one undo step; the adder is gone
  // afterwards (also when creating failed).
  TvDBDFloatObject *AddNewObject();

  TvDBDCustomModel *FModel;
  TObjectMaker FObjClass;
  QPoint FptL;
};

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
  // 0 or less is stored as 1.
  void SetZoomMin(int value);
  int ZoomMax() const { return FZoomMax; }
  // Above 10000 is stored as 10000.
  void SetZoomMax(int value);
  int DefZoom() const override { return FDefZoom; }
  void SetDefZoom(int value) { FDefZoom = value; }
  int XOrg() const { return Scale()->XOrgD(); }
  int YOrg() const { return Scale()->YOrgD(); }
  void SetOrigin(int xOrgD, int yOrgD);
  TvDBDMouseMode MouseMode() const { return FMouseMode; }
  // Sets the mode, its cursor, and tells OnModeChanged.
  void SetMouseMode(TvDBDMouseMode value);
  TvDBDWorkAreaMode WorkAreaMode() const { return FMode; }
  bool ReadOnly() const override { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  QPoint MouseDownPointL() const { return FMouseDownPointL; }
  QPoint MouseDownPointD() const { return FMouseDownPointD; }
  // The rectangle of the objects of the page, right and bottom grown by 20
  // pixels; the zoom that shows it (-1 without objects), and showing it
  // with the zoom at most 100.
  TRect ObjectsRectL() const;
  int CalcZoomAll() const;
  void ZoomAll();
  // Zooms so that the logical rectangle fills the window, with its top left
  // at the window's; a rectangle too small to fit changes nothing.
  void ZoomToRect(const TRect &rectL, bool limitTo100);
  // Cancels what goes on (as Escape) and waits for a zoom rectangle.
  void SwitchToZoomRectMode();
  // Escape: the adder is dropped, the band and outlines hidden, mmPoint.
  void CancelMode();
  // Scrolls so that the object is in view.
  void ScrollToObject(TvDBDFloatObject *obj);

  std::function<void(TvDBDesignWindow *)> OnZoomChange;
  std::function<void(TvDBDesignWindow *)> OnOrgChange;
  std::function<void(TvDBDesignWindow *)> OnModeChanged;
  std::function<void(TvDBDesignWindow *)> OnPaint;
  // Drawn over the page on every paint (the page itself comes from the
  // window's cached image), e.g. a navigator's frame of another view.
  std::function<void(TvDBDesignWindow *, QPainter &)> OnDrawOverlay;
  // After a button came up in the window (device point).
  std::function<void(TvDBDesignWindow *, QPoint ptD)> OnMouseUp;
  std::function<void(TvDBDesignWindow *)> OnSelectionChanged;
  std::function<void(TvDBDesignWindow *, TvDBDFloatObject *)> OnDblClick;
  std::function<void(TvDBDesignWindow *, TvDBDFloatObject *, QPoint globalPos)> OnContextMenu;

  // Paint passes, and how often the page itself was drawn in them (the
  // overlays excluded).
  int PaintCounter() const { return FPaintCounter; }
  int PageDraws() const { return FPageDraws; }
  // The focus frame: recorded, not drawn.
  TRect FocusedRectL() const { return FFocusedRectL; }
  bool FocusedRectVisible() const { return FFocusedRectVisible; }

  // Hints: the text shown (empty when hidden), and the steps of the two
  // timers (500 ms after the pointer rests; hidden after 8000 ms).
  QLabel *HintWindow() const { return FHint; }
  bool HintShown() const;
  bool HintPending() const;
  void HintDelayElapsed();
  void HideHint() override;
  // Auto-scroll while the left button is held near or beyond an edge: the
  // timer (20 ms) and one of its steps.
  bool AutoScrolling() const;
  void AutoScrollStep();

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
  void PopupMenu(QObject *menu, QPoint ptD) override;
  void RefreshFocusFrame() override;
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
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void scrollContentsBy(int dx, int dy) override;
  bool viewportEvent(QEvent *event) override;

private:
  void ButtonDown(QMouseEvent *event, bool doubleClick);
  void ClickSelect(TvDBDFloatObject *obj, Qt::KeyboardModifiers modifiers);
  void SelectionChanged();
  void UpdateCursor();
  void ResetCursor();
  // Moves the selection by a logical step in one undo group; nothing moves
  // when any of it would leave the page's maximum area.
  bool MoveSelectionBy(QPoint stepL);
  void MoveOutlinesTo(QPoint ptL);
  void EndMoving(bool apply);
  QRegion OutlinesRegion() const;
  QRect BandRectD() const;
  void SetBand(const TRect &rectL, bool visible);
  void OrgChanged();
  void NotifyViewChanged();
  void ZoomChanged();
  bool PageBusy() const;
  void ScrollBy(QScrollBar *bar, int delta);

  TvDBDCustomModel *FModel = nullptr;
  TvDBDCustomModelPage *FPage = nullptr;
  mutable TvDBDScalingSystem FOwnScale;
  bool FSelectionRectVisible = false;
  TRect FSelectionRectL;
  TvDBDMouseMode FMouseMode = mmPoint;
  TvDBDWorkAreaMode FMode = wamSelect;
  TRect FFocusedRectL;
  bool FFocusedRectVisible = false;
  QList<TvDBDFloatObject *> FMovingObjs;
  bool FMovingRectsVisible = false;
  TRect FMovingRectL;
  QPoint FMovingPointL;
  QList<TRect> FMovingRects;
  QList<bool> FMovingRectsPaint;
  QPoint FMouseOldPointL{INT_MIN, INT_MIN};
  QPoint FMouseDownPointL;
  QPoint FMouseDownPointD;
  QPoint FLastPointD{-1, -1};
  bool FPointerInside = false;
  TObjectHitTest FHit = htTOutSide;
  TvDBDFloatObject *FMouseOwner = nullptr;
  bool FMouseDownFlag = false;
  int FDefZoom = 100;
  int FZoomMin = 5;
  int FZoomMax = 1000;
  QLabel *FHint = nullptr;
  QTimer *FHintDelay = nullptr;
  QTimer *FHintHide = nullptr;
  QTimer *FAutoScroll = nullptr;
  int FPaintCounter = 0;
  int FPageDraws = 0;
  bool FReadOnly = false;
  bool FSettingScroll = false;
  QImage FCache;  // the page as last drawn into the window
  QRegion FDirty; // the parts of the cache to draw again
};
