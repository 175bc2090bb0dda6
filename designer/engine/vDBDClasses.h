#pragma once

#include "appcore/vDBDModelOptions.h"
#include "designer/engine/vDBDCanvas.h"
#include "metadata/BaseMeta.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Graphics.h"
#include "platform/rtl/SysUtils.h"

#include <QFlags>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QRegion>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

// The diagram engine: float objects (boxes, lines, connectors) on the pages
// of a model, drawn at a zoom into images, pictures and windows. Positions
// are logical units (page units at zoom 100, y down); names ending in L are
// absolute on the page, in LP relative to the object's base point, in D
// device pixels. Every object, page and model batches its changes in an
// update bracket (BeginUpdate/EndUpdate) and applies them once when the
// outermost bracket closes.

class TvDBDFloatObject;
class TvDBDComplexFloatObject;
class TvDBDConnector;
class TvDBDPolyLineFloatObject;
class TvDBDCustomModel;
class TvDBDCustomModelPage;
class TvDBDPageViewPort;
class QPicture;

enum TvDBDObjChangeFlag {
  cfMoved = 0x1,
  cfVisible = 0x2,
  cfView = 0x4,
  cfProperties = 0x8,
  cfPageSettings = 0x10
};
Q_DECLARE_FLAGS(TvDBDObjChangeFlags, TvDBDObjChangeFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TvDBDObjChangeFlags)

enum TObjectHitTest {
  htTOutSide,
  htTCaption,
  htTClient,
  htTEndLine,
  htTHSplider,
  htTVSplider,
  htTNESWSplider,
  htTNWSESplider
};

enum TvdPaintMode { pmPrint, pmNormal, pmFrame, pmFast };

enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag {
  ssShift = 0x1,
  ssAlt = 0x2,
  ssCtrl = 0x4,
  ssLeft = 0x8,
  ssRight = 0x10,
  ssMiddle = 0x20,
  ssDouble = 0x40
};
Q_DECLARE_FLAGS(TShiftState, TShiftStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TShiftState)

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(QObject *Sender, TCloseAction &Action)>;

// Which parts of the canvas an object's look is put on.
enum TCanvasStateFlag { csFontValid = 0x1, csPenValid = 0x2, csBrushValid = 0x4 };
Q_DECLARE_FLAGS(TCanvasState, TCanvasStateFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCanvasState)

// An index of a page, window or view port list; raises EListError out of range.
int CheckListIndex(int index, qsizetype count);

// ---------------------------------------------------------------------------
// Scaling

// One zoom and one device origin: device = logical x Zoom / 100, rounded
// half to even, minus the origin.
class TvDBDScalingSystem {
public:
  int Zoom() const { return FZoom; }
  void SetZoom(int value) { FZoom = value; }
  int XOrgD() const { return FXOrg; }
  void SetXOrgD(int value) { FXOrg = value; }
  int YOrgD() const { return FYOrg; }
  void SetYOrgD(int value) { FYOrg = value; }
  int XOrgL() const { return D2L(FXOrg); }
  int YOrgL() const { return D2L(FYOrg); }

  int L2D(int value) const;
  int L2D(double value) const;
  // Raises EvDBDError for a zoom of 0 or less.
  int D2L(int value) const;
  int D2L(double value) const;
  void L2D(int *values, int count) const;
  void D2L(int *values, int count) const;
  QPoint LP2DP(QPoint value) const;
  void LP2DP(QPoint *values, int count) const;
  QPoint DP2LP(QPoint value) const;
  void DP2LP(QPoint *values, int count) const;
  TRect LR2DR(const TRect &value) const;
  TRect DR2LR(const TRect &value) const;

private:
  int FZoom = 100;
  int FXOrg = 0;
  int FYOrg = 0;
};

// ---------------------------------------------------------------------------
// The design window as the engine sees it. The window control implements it;
// the engine asks it to repaint, to show menus and to start moving.

class TvDBDDesignView {
public:
  virtual ~TvDBDDesignView();
  virtual TvDBDCustomModelPage *Page() const = 0;
  virtual void SetPage(TvDBDCustomModelPage *page) = 0;
  virtual void DetachModel() = 0;
  virtual QString Name() const = 0;
  virtual int DefZoom() const { return 100; }
  virtual TvDBDScalingSystem *Scale() const = 0;
  virtual void InvalidateRgn(const QRegion &region) = 0;
  virtual void WindowInvalidate() = 0;
  virtual bool ReadOnly() const { return false; }
  virtual bool InPointMode() const { return true; }
  virtual TvDBDFloatObject *MouseOwner() const { return nullptr; }
  virtual void ForgetMouseOwner(TvDBDFloatObject *obj) {}
  virtual void StartMoving() {}
  virtual void HideHint() {}
  virtual void PopupMenu(QObject *menu, QPoint ptD) {}
  virtual void RefreshFocusFrame() {}
  virtual void UpdateScrollBars() {}
  virtual TRect ViewRectL() const = 0;
};

// ---------------------------------------------------------------------------
// Point arrays and drawing helpers

void InsertPoint(TPointArray &points, int index, QPoint p);
void AppendPoint(TPointArray &points, QPoint p);
void DeletePoint(TPointArray &points, int index);
void CopyPoints(const TPointArray &source, TPointArray &dest);
int DrawObjectsByPriority(const THashedList &list, TvDBDCanvas &canvas, const QRegion &clipRgn,
                          TvDBDBuffer *buffer, int priority, TvdPaintMode mode,
                          const TvDBDScalingSystem &scale);
int DrawObjectsByPriorityExcept(const THashedList &list, TvDBDCanvas &canvas,
                                const QRegion &clipRgn, TvDBDBuffer *buffer, int priority,
                                TvdPaintMode mode, const TvDBDScalingSystem &scale,
                                const QList<TvDBDFloatObject *> &exclude);
// Draws an object's text into RectL with the font its AssignToCanvas put on
// the canvas (already scaled by Scale); a font too small to show at this
// scale is drawn as a grey checkerboard.
void DrawObjectText(TvDBDCanvas &canvas, const QString &text, const TRect &rectL,
                    TvDBDBuffer *buffer, TvdPaintMode mode, int textFlags,
                    const TvDBDScalingSystem &scale);
int FindSegmentNearPoint(const TPointArray &points, QPoint p, double del);
int SignOf(int value);

// ---------------------------------------------------------------------------
// Drawing cache

class TvDBDLookCashItem {
public:
  TvDBDScalingSystem Scale;
  TvDBDFont Font;
  TvDBDPen Pen;
};

// An object's font and pen scaled for the five most recently drawn zooms
// (index 0 the last used) and its brush.
class TvDBDLookCash {
public:
  explicit TvDBDLookCash(TvDBDFloatObject *owner);

  int Count() const { return int(FItems.size()); }
  const TvDBDLookCashItem &Item(int index) const { return *FItems[size_t(index)]; }
  const TvDBDBrush &Brush() const { return FBrush; }
  TvDBDLookCashItem *FindLookItemForScale(const TvDBDScalingSystem &scale);
  void AssignToCanvas(TvDBDCanvas &canvas, TCanvasState requiredState,
                      const TvDBDScalingSystem &scale);
  void InvalidateCash() { FItems.clear(); }
  void UpdateBrush();
  void UpdateFont() { InvalidateCash(); }
  void UpdatePen() { InvalidateCash(); }

private:
  std::unique_ptr<TvDBDLookCashItem> CreateLookItem(const TvDBDScalingSystem &scale) const;

  TvDBDFloatObject *FOwner;
  TvDBDBrush FBrush;
  std::vector<std::unique_ptr<TvDBDLookCashItem>> FItems;
};

// ---------------------------------------------------------------------------
// Undo entries

struct TUndoRec {
  TvDBDFloatObject *PageObject = nullptr;
  QString PageObjectClassName;
  QString PageObjectName;
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  TColor BrushColor = 0;
  TColor FontColor = 0;
  TColor PenColor = 0;
  int FontSize = 0;
  QString FontName;
  TFontStyles FotnStyle;
  bool Visible = false;
  quint32 GroupIdx = 0;
  QString Text; // at most 1001 characters
};

// ---------------------------------------------------------------------------
// Float objects

// The base of every shape on a diagram page. An object belongs to one page
// and is either top-level or a child of a complex object; it is born inside
// an update bracket that AfterConstruction closes, so create objects with
// Create<T>(page, parent), which runs that step.
class TvDBDFloatObject : public QObject {
  Q_OBJECT
  Q_PROPERTY(int FontCharset READ FontCharset WRITE SetFontCharset)
  Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
  Q_PROPERTY(int FontHeight READ FontHeight WRITE SetFontHeight)
  Q_PROPERTY(QString FontName READ FontName WRITE SetFontName)
  Q_PROPERTY(int FontSize READ FontSize WRITE SetFontSize STORED false)
  Q_PROPERTY(int PenColor READ PenColor WRITE SetPenColor)
  Q_PROPERTY(int PenWidth READ PenWidth WRITE SetPenWidth)
  Q_PROPERTY(int BrushColor READ BrushColor WRITE SetBrushColor)
public:
  TvDBDFloatObject(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj);
  ~TvDBDFloatObject() override;

  // Makes an object: takes the look of its element kind (GetAttribute, then
  // InitLook), then closes its construction bracket.
  template <class T, class... Args> static T *Create(Args &&...args) {
    T *obj = new T(std::forward<Args>(args)...);
    obj->Constructed();
    return obj;
  }
  // Opens the bracket that destruction never closes and frees the object.
  static void Free(TvDBDFloatObject *obj);

  void AfterConstruction() { EndUpdate(); }
  void BeforeDestruction();
  QString ClassName() const { return QString::fromLatin1(metaObject()->className()); }

  // Update bracket
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const;
  int Updating() const { return FUpdating; }
  void MarkPropertiesChanged() { FChangesPending |= cfProperties; }
  void MarkVisibleChanged() { FChangesPending |= cfVisible; }
  void MarkMoved() { FChangesPending |= cfMoved; }
  void MarkPageSettingsChanged() { FChangesPending |= cfPageSettings; }
  virtual void NotifyAreaChanged() { FChangesPending |= cfView; }
  TvDBDObjChangeFlags ChangesPending() const { return FChangesPending; }

  // Identity and place
  TvDBDCustomModelPage *Page() const { return FPage; }
  TvDBDComplexFloatObject *ParentObj() const { return FParentObj; }
  QString ObjGUID() const { return FObjGUID; }
  void SetObjGUID(const QString &value) { FObjGUID = value; }
  bool CanSelect() const { return FCanSelect; }
  void SetCanSelect(bool value) { FCanSelect = value; }
  bool CanMove() const { return FCanMove; }
  void SetCanMove(bool value) { FCanMove = value; }
  bool CaptureMouse() const { return FCaptureMouse; }
  void SetCaptureMouse(bool value) { FCaptureMouse = value; }
  bool DrawMovementRect() const { return FDrawMovementRect; }
  void SetDrawMovementRect(bool value) { FDrawMovementRect = value; }
  int DrawPriority() const { return FDrawPriority; }
  void SetDrawPriority(int value) { FDrawPriority = value; }

  // Geometry
  QPoint BasePointL() const;
  void SetBasePointL(QPoint value);
  QPoint BasePointLP() const { return FBasePointL; }
  void SetBasePointLP(QPoint value);
  int WidthL() const { return FObjectRectLP.Width(); }
  int HeightL() const { return FObjectRectLP.Height(); }
  virtual void SetWidthL(int value) {}
  virtual void SetHeightL(int value) {}
  const TRect &ObjRectLP() const { return FObjectRectLP; }
  TRect ObjRectL() const { return LP2L(FObjectRectLP); }
  int ObjRectLWidth() const { return FObjectRectLP.Width(); }
  int ObjRectLHeight() const { return FObjectRectLP.Height(); }
  QPoint LP2L(QPoint p) const { return p + BasePointL(); }
  TRect LP2L(const TRect &r) const { return r.Offset(BasePointL()); }
  QPoint L2LP(QPoint p) const { return p - BasePointL(); }
  TRect L2LP(const TRect &r) const { return r.Offset(-BasePointL()); }
  void RecalcBounds();
  virtual void UpdateObjectRect() { FObjectRectLP = TRect(); }

  // Text and icon
  QString Text() const { return FText; }
  void SetText(const QString &value);
  int TextFlags() const { return FTextFlags; }
  void SetTextFlags(int value) { FTextFlags = value; }
  const TRect &TextRectLP() const { return FTextRectLP; }
  void SetTextRectLP(const TRect &value);
  void SetIconRectLP(const TRect &value);
  TRect TextRectL() const { return LP2L(FTextRectLP); }
  const TRect &IconRectLP() const { return FIconRectLP; }
  TRect IconRectL() const { return LP2L(FIconRectLP); }
  const QImage *Icon() const { return FIcon; }
  void SetIcon(const QImage *value);
  virtual QPoint MeasureTextSize() const;
  virtual QPoint CalcIconSize() const;
  virtual QString Hint() const;

  // Look
  const TvDBDFont &Font() const { return FFont; }
  const TvDBDPen &Pen() const { return FPen; }
  const TvDBDBrush &Brush() const { return FBrush; }
  int FontCharset() const { return FFont.Charset; }
  void SetFontCharset(int value);
  TColor FontColor() const { return FFont.Color; }
  virtual void SetFontColor(TColor value);
  int FontHeight() const { return FFont.Height; }
  void SetFontHeight(int value);
  QString FontName() const { return FFont.Name; }
  virtual void SetFontName(const QString &value);
  TFontPitch FontPitch() const { return FFont.Pitch; }
  void SetFontPitch(TFontPitch value);
  int FontSize() const { return FFont.Size(); }
  virtual void SetFontSize(int value);
  TFontStyles FontStyle() const { return FFont.Style; }
  virtual void SetFontStyle(TFontStyles value);
  TColor PenColor() const { return FPen.Color; }
  virtual void SetPenColor(TColor value);
  TPenMode PenMode() const { return FPen.Mode; }
  void SetPenMode(TPenMode value);
  TPenStyle PenStyle() const { return FPen.Style; }
  void SetPenStyle(TPenStyle value);
  int PenWidth() const { return FPen.Width; }
  void SetPenWidth(int value);
  TColor BrushColor() const { return FBrush.Color; }
  virtual void SetBrushColor(TColor value);
  TBrushStyle BrushStyle() const { return FBrush.Style; }
  void SetBrushStyle(TBrushStyle value);
  const QImage &BrushBitmap() const { return FBrush.Bitmap; }
  void SetBrushBitmap(const QImage &value);
  virtual TColor BaseBrushColor() const { return BrushColor(); }
  virtual void SetBaseBrushColor(TColor value) { SetBrushColor(value); }
  virtual TColor BaseFontColor() const { return FontColor(); }
  virtual void SetBaseFontColor(TColor value) { SetFontColor(value); }
  void AssignAttribute(const TvDBDObjectAttr *attr);
  virtual const TvDBDObjectAttr *GetAttribute() const;
  virtual TvDBDObjectType GetAttributeType() const { return vdbdPage; }
  void AssignToCanvas(TvDBDCanvas &canvas, TCanvasState requiredState);
  void AssignToCanvas(TvDBDCanvas &canvas, TCanvasState requiredState,
                      const TvDBDScalingSystem &scale);
  const TvDBDLookCash &LookCash() const { return *FGDICash; }
  // Copies font, pen, brush and, from another object, text; no marks.
  void Assign(const TvDBDFloatObject *source);
  void Assign(const TvDBDFont &font) { FFont = font; }
  void Assign(const TvDBDPen &pen) { FPen = pen; }
  void Assign(const TvDBDBrush &brush) { FBrush = brush; }

  // Visibility and selection
  bool Visible() const { return FVisible; }
  virtual void SetVisible(bool value);
  bool Selected() const { return FSelected; }
  virtual void SetSelected(bool value);
  void MakeVisible();

  // Connectors
  virtual void AddBeginConnector(TvDBDConnector *c);
  virtual void RemoveBeginConnector(TvDBDConnector *c);
  virtual void AddEndConnector(TvDBDConnector *c);
  virtual void RemoveEndConnector(TvDBDConnector *c);
  virtual void GetBeginConnectors(QList<TvDBDConnector *> &list) const;
  virtual void GetEndConnectors(QList<TvDBDConnector *> &list) const;
  const QList<TvDBDConnector *> &Connectors() const { return FConnectors; }

  // Subscriptions; code 1: destroyed, code 2: changes applied.
  void Subscribe(TvDBDFloatObject *subscriber) { FNotificationSubscribers.append(subscriber); }
  void Unsubscribe(TvDBDFloatObject *subscriber) { FNotificationSubscribers.removeOne(subscriber); }
  virtual void ObjectNotification(TvDBDFloatObject *sender, int code) {}

  // Undo
  std::function<void(TvDBDFloatObject *)> OnObjectUndoEvent;
  virtual void SaveState(TUndoRec &rec) const;
  virtual void RestoreState(const TUndoRec &rec);
  virtual QString UndoLookupName() const { return QString(); }

  // Mouse and keyboard, called by the design window
  virtual void MouseCaptured() {}
  virtual TvDBDFloatObject *MouseReleased() { return this; }
  virtual TObjectHitTest CalcHit(TvDBDDesignView *sender, QPoint ptL, TvDBDFloatObject *&hitObj);
  virtual void DblClick(TvDBDDesignView *sender, TMouseButton button, TShiftState shift, QPoint ptL,
                        QPoint ptD, TObjectHitTest hit) {}
  virtual void KeyDown(TvDBDDesignView *sender, int &key, TShiftState shift);
  virtual void KeyUp(TvDBDDesignView *sender, int &key, TShiftState shift);
  virtual void LeaveHit(TvDBDDesignView *sender, QPoint ptL, TObjectHitTest hit) {}
  virtual void MouseDown(TvDBDDesignView *sender, TMouseButton button, TShiftState shift,
                         QPoint ptL, QPoint ptD, TObjectHitTest hit);
  virtual void MouseMove(TvDBDDesignView *sender, TShiftState shift, QPoint ptL, QPoint ptD,
                         TObjectHitTest hit);
  virtual void MouseUp(TvDBDDesignView *sender, TMouseButton button, TShiftState shift, QPoint ptL,
                       QPoint ptD, TObjectHitTest hit);
  virtual void BeforePopup() {}

  // Context menu and modeless editor: widgets the window owns.
  QObject *PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(QObject *menu) { FPopupMenu = menu; }
  QObject *ModelessEditorForm() const { return FModelessEditorForm; }
  // Remembers the form and its previous close handler; the window calls
  // EditorFormClosed when the form closes.
  void SetModelessEditorForm(QObject *form, TCloseEvent oldOnClose);
  virtual void EditorFormClosed(QObject *sender, TCloseAction &action);

  // Drawing
  virtual void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
                      TvdPaintMode mode, TvDBDBuffer *buffer) = 0;
  virtual void Invalidate();
  virtual bool InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const = 0;
  virtual QRegion GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const = 0;

protected:
  // A class's own look beyond its element kind's, set once at creation
  // (constructors run before the look of the kind is taken).
  virtual void InitLook() {}
  // What the outermost EndUpdate applies; NotifyParent asks for cfProperties
  // on the parent.
  virtual void ApplyChanges(TvDBDObjChangeFlags changes, bool &notifyParent) {}
  void NotifySubscribers(int code);
  // Fires the undo event unless a parent inside a bracket records the change.
  void FireUndoEvent();
  bool IsModelDestroying() const;
  void SetObjectRectLP(const TRect &r) { FObjectRectLP = r; }
  TvDBDCustomModelOptions *PageOptions() const;

  TRect FObjectRectLP;
  TRect FTextRectLP;
  TRect FIconRectLP;
  QPoint FBasePointL;
  QPoint FMouseDownPointL;
  QPoint FMouseDownPointD;

private:
  void Constructed();

  bool FDestroying = false;
  std::unique_ptr<TvDBDLookCash> FGDICash;
  TvDBDCustomModelPage *FPage;
  QObject *FPopupMenu = nullptr;
  QString FObjGUID;
  TvDBDComplexFloatObject *FParentObj;
  bool FCanSelect = true;
  bool FCanMove = true;
  TvDBDObjChangeFlags FChangesPending;
  bool FSelected = false;
  QString FText;
  int FTextFlags = 0;
  const QImage *FIcon = nullptr;
  QList<TvDBDConnector *> FConnectors;
  QList<TvDBDConnector *> FConnectorsBegin;
  QList<TvDBDConnector *> FConnectorsEnd;
  int FDrawPriority = 0;
  bool FVisible = false;
  QObject *FModelessEditorForm = nullptr;
  TCloseEvent FOldOnCloseModelessEditorForm;
  QList<TvDBDFloatObject *> FNotificationSubscribers;
  int FUpdating = 1;
  TvDBDBrush FBrush;
  TvDBDFont FFont;
  TvDBDPen FPen;
  bool FCaptureMouse = true;
  bool FDrawMovementRect = true;
};

// ---------------------------------------------------------------------------
// Rectangles

class TvDBDRectObject : public TvDBDFloatObject {
  Q_OBJECT
public:
  TvDBDRectObject(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj);

  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool value);
  int BorderWidthL() const { return FBorderWidthL; }
  void SetBorderWidthL(int value);
  int CornerXRound() const { return FXCornerRoundL; }
  void SetCornerXRound(int value);
  int CornerYRound() const { return FYCornerRoundL; }
  void SetCornerYRound(int value);
  const TRect &RectLP() const { return FRectLP; }
  void SetRectLP(const TRect &value);
  TRect RectL() const { return LP2L(FRectLP); }
  bool CenterIcon() const { return FCenterIcon; }
  void SetCenterIcon(bool value) { FCenterIcon = value; }
  int VerticalAdjustment() const { return FVerticalAdjustment; }
  void SetVerticalAdjustment(int value) { FVerticalAdjustment = value; }
  bool WordWrap() const { return (TextFlags() & tfWordBreak) != 0; }
  void SetWordWrap(bool value);
  TRect ContentRectLP() const;

  void UpdateObjectRect() override { SetObjectRectLP(FRectLP); }
  void SetWidthL(int value) override;
  void SetHeightL(int value) override;
  TvDBDObjectType GetAttributeType() const override { return vdbdField; }
  TObjectHitTest CalcHit(TvDBDDesignView *sender, QPoint ptL, TvDBDFloatObject *&hitObj) override;
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;
  bool InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const override;
  QRegion GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const override;
  virtual void DrawRectShape(TvDBDCanvas &canvas, TvdPaintMode mode,
                             const TvDBDScalingSystem &scale, TvDBDBuffer *buffer);
  virtual QPoint CalcContentSize() const;
  virtual QRegion GetContentRgn(const TvDBDScalingSystem &scale) const;
  virtual void TuneSize();

protected:
  void ApplyChanges(TvDBDObjChangeFlags changes, bool &notifyParent) override;
  // Not drawn at all: a top-level object less than 5 device pixels high.
  bool TooSmallToDraw(const TvDBDScalingSystem &scale) const;

private:
  bool FAutoSize = false;
  int FBorderWidthL = 1;
  int FXCornerRoundL = 0;
  int FYCornerRoundL = 0;
  TRect FRectLP{0, 0, 100, 100};
  bool FCenterIcon = true;
  int FVerticalAdjustment = 0;
};

// Keeps its style colours apart from its current brush and font colours.
class TvDBDSelectableObject : public TvDBDRectObject {
  Q_OBJECT
public:
  using TvDBDRectObject::TvDBDRectObject;
  TColor BaseBrushColor() const override { return FBaseBrushColor; }
  void SetBaseBrushColor(TColor value) override { FBaseBrushColor = value; }
  TColor BaseFontColor() const override { return FBaseFontColor; }
  void SetBaseFontColor(TColor value) override { FBaseFontColor = value; }

private:
  TColor FBaseBrushColor = 0;
  TColor FBaseFontColor = 0;
};

// The eight square handles by which a box is resized; drawn by its owner.
class TvDBDResizeRectObject : public TvDBDRectObject {
  Q_OBJECT
public:
  using TvDBDRectObject::TvDBDRectObject;
  TObjectHitTest CalcHit(TvDBDDesignView *sender, QPoint ptL, TvDBDFloatObject *&hitObj) override;
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;
  bool InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const override {
    return false;
  }
  TObjectHitTest CalcResizingDirection(QPoint ptL, int &aSide) const;
  static TRect SubRect(int aSide, const TRect &aRect, int aBorder);
};

// ---------------------------------------------------------------------------
// Polylines, polygons, ellipses

class TvDBDPolyLineFloatObject : public TvDBDFloatObject {
  Q_OBJECT
public:
  using TvDBDFloatObject::TvDBDFloatObject;

  int PointsCount() const { return int(FPointsLP.size()); }
  const TPointArray &PointsLP() const { return FPointsLP; }
  int AddLP(QPoint pL);
  int AddL(QPoint pL);
  void InsertLP(int index, QPoint pL);
  void InsertL(int index, QPoint pL);
  void Clear();
  void Delete(int index);
  QPoint GetPointLP(int i) const { return FPointsLP[i]; }
  void SetPointLP(int i, QPoint value);
  QPoint GetPointL(int i) const { return FPointsLP[i] + BasePointL(); }
  void SetPointL(int i, QPoint value) { SetPointLP(i, value - BasePointL()); }
  // Replaces every point inside one bracket.
  void SetPointsLP(const TPointArray &points);
  int IsPointNearLine(QPoint pointL, double del) const;

  void UpdateObjectRect() override;
  TObjectHitTest CalcHit(TvDBDDesignView *sender, QPoint ptL, TvDBDFloatObject *&hitObj) override;
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;
  bool InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const override;
  QRegion GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const override;

private:
  TPointArray FPointsLP;
};

class TvDBDPolygonObject : public TvDBDPolyLineFloatObject {
  Q_OBJECT
public:
  using TvDBDPolyLineFloatObject::TvDBDPolyLineFloatObject;
  TObjectHitTest CalcHit(TvDBDDesignView *sender, QPoint ptL, TvDBDFloatObject *&hitObj) override;
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;
  bool InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const override;
  QRegion GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const override;
};

class TvDBDEllipseObject : public TvDBDFloatObject {
  Q_OBJECT
public:
  using TvDBDFloatObject::TvDBDFloatObject;
  QPoint CenterLP() const { return FCenterLP; }
  void SetCenterLP(QPoint value);
  QPoint CenterL() const { return BasePointL() + FCenterLP; }
  void SetCenterL(QPoint value) { SetCenterLP(value - BasePointL()); }
  int RadiusXL() const { return FRadiusXL; }
  void SetRadiusXL(int value);
  int RadiusYL() const { return FRadiusYL; }
  void SetRadiusYL(int value);

  void UpdateObjectRect() override;
  TObjectHitTest CalcHit(TvDBDDesignView *sender, QPoint ptL, TvDBDFloatObject *&hitObj) override;
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;
  bool InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const override;
  QRegion GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const override;

private:
  QPoint FCenterLP;
  int FRadiusXL = 0;
  int FRadiusYL = 0;
};

// ---------------------------------------------------------------------------
// Complex objects and connectors

// An object made of child objects; draws, hit-tests and invalidates through
// them, its rectangle the union of the visible children's.
class TvDBDComplexFloatObject : public TvDBDFloatObject {
  Q_OBJECT
public:
  TvDBDComplexFloatObject(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj);
  ~TvDBDComplexFloatObject() override;

  int ObjsCount() const { return FObjects.Count(); }
  TvDBDFloatObject *GetObj(int i) const {
    return static_cast<TvDBDFloatObject *>(FObjects.GetItems(i));
  }
  const THashedList &Objects() const { return FObjects; }
  void SelectObjects(bool value);
  TvDBDFloatObject *MoveFocusTo() const { return FMoveFocusTo; }
  void SetMoveFocusTo(TvDBDFloatObject *obj) { FMoveFocusTo = obj; }
  virtual int AddObject(TvDBDFloatObject *obj) { return FObjects.Add(obj); }
  virtual void RemoveObject(TvDBDFloatObject *obj) { FObjects.Remove(obj); }

  void UpdateObjectRect() override;
  void GetBeginConnectors(QList<TvDBDConnector *> &list) const override;
  void GetEndConnectors(QList<TvDBDConnector *> &list) const override;
  TObjectHitTest CalcHit(TvDBDDesignView *sender, QPoint ptL, TvDBDFloatObject *&hitObj) override;
  void DrawTo(TvDBDCanvas &canvas, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
              TvdPaintMode mode, TvDBDBuffer *buffer) override;
  void Invalidate() override;
  bool InRegion(const QRegion &rgn, const TvDBDScalingSystem &scale) const override;
  QRegion GetObjInvalidateRgn(const TvDBDScalingSystem &scale) const override;

private:
  TvDBDFloatObject *FMoveFocusTo = nullptr;
  THashedList FObjects{1024};
};

// An orthogonal line between a begin and an end object: routed from the two
// rectangles, following them when they move, with segments the user drags.
class TvDBDConnector : public TvDBDComplexFloatObject {
  Q_OBJECT
public:
  TvDBDConnector(TvDBDCustomModelPage *APage, TvDBDComplexFloatObject *AParentObj);
  ~TvDBDConnector() override;

  TvDBDFloatObject *BeginObj() const { return FBeginObject; }
  void SetBeginObj(TvDBDFloatObject *value) { SetEndObject(true, value); }
  TvDBDFloatObject *EndObj() const { return FEndObject; }
  void SetEndObj(TvDBDFloatObject *value) { SetEndObject(false, value); }
  int BeginSide() const { return FBeginSide; }
  int EndSide() const { return FEndSide; }
  double BeginRatio() const { return FBeginRatio; }
  double EndRatio() const { return FEndRatio; }
  int CapturedInd() const { return FCapturedInd; }
  int CurrentInd() const { return FCurrentInd; }
  TvDBDPolyLineFloatObject *Line() const { return FLine; }

  int PointsCount() const { return FLine->PointsCount(); }
  QPoint GetPointLP(int i) const { return FLine->GetPointLP(i); }
  QPoint GetPointL(int i) const { return FLine->GetPointL(i); }
  void SetPointLP(int i, QPoint p) { FLine->SetPointLP(i, p); }
  void SetPointL(int i, QPoint p) { FLine->SetPointL(i, p); }
  int AddL(QPoint p) { return FLine->AddL(p); }
  int AddLP(QPoint p) { return FLine->AddLP(p); }
  void InsertL(int i, QPoint p) { FLine->InsertL(i, p); }
  void InsertLP(int i, QPoint p) { FLine->InsertLP(i, p); }
  void Delete(int i) { FLine->Delete(i); }
  void Clear() { FLine->Clear(); }
  int IsPointNearLine(QPoint pL, double del) const { return FLine->IsPointNearLine(pL, del); }

  // Called by an attached object's EndUpdate.
  void ConnectedObjectChanged(TvDBDFloatObject *obj);
  // Drags segment Index to the absolute x (vertical) or y (horizontal)
  // NewPos; refused when the route would not be valid.
  void MoveSegment(int index, int newPos);
  bool IsRouteValid(const TPointArray &points) const;
  // Takes back a route kept earlier (page units) when it still fits the two
  // objects: its ends where the sides and ratios put them, its segments
  // horizontal or vertical. Otherwise the route stays and false is returned.
  bool RestoreRoute(const TPointArray &pointsL, int beginSide, double beginRatio, int endSide,
                    double endRatio);
  // Routes the line anew between the two objects where they stand now (as
  // when its ends were attached), dropping the bends it had; nothing
  // happens while an end is empty.
  void Reroute();
  // Routes the line anew with its ends at these places along their sides
  // (0 the left or top end, 1 the right or bottom end).
  void RerouteAt(double beginRatio, double endRatio);
  // True when every segment of the line lies on a segment of the other's
  // line, so that the other one hides it.
  bool LiesOn(const TvDBDConnector &other) const;

  void MouseCaptured() override;
  TvDBDFloatObject *MouseReleased() override;
  TObjectHitTest CalcHit(TvDBDDesignView *sender, QPoint ptL, TvDBDFloatObject *&hitObj) override;
  void MouseMove(TvDBDDesignView *sender, TShiftState shift, QPoint ptL, QPoint ptD,
                 TObjectHitTest hit) override;
  virtual void RouteChanged() {}

protected:
  void ApplyChanges(TvDBDObjChangeFlags changes, bool &notifyParent) override;

private:
  struct RouteState {
    TPointArray Points;
    int BeginSide, EndSide, CapturedInd;
    double BeginRatio, EndRatio;
  };
  RouteState CurrentRoute() const;
  void StoreRoute(const RouteState &s);
  // Attaches one end (the begin when atBegin) and routes the line anew.
  void SetEndObject(bool atBegin, TvDBDFloatObject *value);
  void RouteConnector();
  void NormalizeRoute(RouteState &s) const;
  void SetSegmentPos(RouteState &s, int index, int newPos) const;
  QPoint CalcSidePoint(int side, const TRect &r, double ratio) const;
  int SnapX(int x) const;
  int SnapY(int y) const;
  bool Snapping() const;

  TvDBDFloatObject *FBeginObject = nullptr;
  TvDBDFloatObject *FEndObject = nullptr;
  TRect FBeginRectLP;
  TRect FEndRectLP;
  int FBeginSide = 0;
  int FEndSide = 0;
  double FBeginRatio = 0.5;
  double FEndRatio = 0.5;
  int FCurrentInd = -1;
  int FCapturedInd = -1;
  int FMaxPoints = 6;
  bool FBeginObjChanged = false;
  bool FEndObjChanged = false;
  TvDBDPolyLineFloatObject *FLine = nullptr;
};

// ---------------------------------------------------------------------------
// Model

// The diagram document: its pages, every object of every page, the undo
// list, the adder slot and the design windows that show it.
class TvDBDCustomModel : public QObject {
  Q_OBJECT
public:
  using PageFactory = std::function<TvDBDCustomModelPage *(TvDBDCustomModel *, int)>;
  using OptionsFactory =
      std::function<std::unique_ptr<TvDBDCustomModelOptions>(TvDBDCustomModel *)>;

  // A derived model passes the factory of its options class.
  explicit TvDBDCustomModel(QObject *AOwner = nullptr, const OptionsFactory &optionsClass = {});
  ~TvDBDCustomModel() override;

  bool Destroying() const { return FDestroying; }
  TvDBDCustomModelOptions *Options() const { return FOptions.get(); }
  QImage &BufBitmap() { return FBufBitmap; }
  // Fonts are measured and drawn at this resolution.
  double ScreenDpi() const { return FScreenDpi; }

  // Pages
  PageFactory DefaultPageClass;
  TvDBDCustomModelPage *Add();
  TvDBDCustomModelPage *Add(const PageFactory &pageClass);
  TvDBDCustomModelPage *Insert(int index);
  TvDBDCustomModelPage *Insert(int index, const PageFactory &pageClass);
  int IndexOf(const TvDBDCustomModelPage *page) const { return FModelPages.indexOf(page); }
  TvDBDCustomModelPage *First() const {
    return FModelPages.isEmpty() ? nullptr : FModelPages.first();
  }
  TvDBDCustomModelPage *Last() const {
    return FModelPages.isEmpty() ? nullptr : FModelPages.last();
  }
  TvDBDCustomModelPage *GetPages(int index) const {
    return FModelPages.at(CheckListIndex(index, FModelPages.size()));
  }
  int PagesCount() const { return int(FModelPages.size()); }
  void Delete(int index);
  int Remove(TvDBDCustomModelPage *page);
  void Clear();
  void Exchange(int index1, int index2);
  void Move(int curIndex, int newIndex);
  QList<QPair<QString, TvDBDCustomModelPage *>> GetPageNames() const;
  int RegisterPage(TvDBDCustomModelPage *page, int index);
  void UnregisterPage(TvDBDCustomModelPage *page);
  TvDBDCustomModelPage *CurrentPage() const { return FCurrentPage; }
  void SetCurrentPage(TvDBDCustomModelPage *value);

  std::function<void(TvDBDCustomModelPage *)> OnPageNameChanged;
  std::function<void(TvDBDCustomModelPage *)> OnPageAfterRegister;
  std::function<void(TvDBDCustomModelPage *)> OnPageBeforeUnregister;
  std::function<void(TvDBDCustomModelPage *)> OnPageCurrentChanged;
  std::function<void(TvDBDCustomModel *)> OnPagesSetChanged;
  std::function<void(TvDBDCustomModel *)> OnAddUndoEntry;
  std::function<void(TvDBDCustomModel *)> ObjAdderDestroyed;
  std::function<void(TvDBDCustomModel *)> ObjAdderChanged;

  // Objects
  void RegisterFloatObject(TvDBDFloatObject *obj) { FFloatObjects.Add(obj); }
  void UnregisterFloatObject(TvDBDFloatObject *obj) { FFloatObjects.Remove(obj); }
  void RegisterObject(TvDBDFloatObject *obj) { FObjects.Add(obj); }
  void UnregisterObject(TvDBDFloatObject *obj) { FObjects.Remove(obj); }
  int ObjectsCount() const { return FObjects.Count(); }
  TvDBDFloatObject *GetObject(int i) const {
    return static_cast<TvDBDFloatObject *>(FObjects.GetItems(i));
  }
  int FloatObjectsCount() const { return FFloatObjects.Count(); }

  // Design windows
  void AddDesignWindow(TvDBDDesignView *window);
  void RemoveDesignWindow(TvDBDDesignView *window) { FDesignWindows.removeOne(window); }
  int WindowsCount() const { return int(FDesignWindows.size()); }
  TvDBDDesignView *GetDesignWindow(int i) const {
    return FDesignWindows.at(CheckListIndex(i, FDesignWindows.size()));
  }
  void Invalidate();

  // Update bracket
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();
  bool IsUpdating() const { return FUpdating > 0; }

  // Adder: the tool that places the next object (owned).
  QObject *Adder() const { return FAdder.get(); }
  void SetAdder(QObject *value);
  QPoint LastMousePointL() const { return FLastMousePointL; }
  void SetLastMousePointL(QPoint p) { FLastMousePointL = p; }

  bool FocusToObject(const QString &aName, bool aCaseSensitive);

  // Undo
  void AddUndoItem(TvDBDFloatObject *item, bool newObj);
  void ObjectChanged(TvDBDFloatObject *sender);
  void ObjectCreated(TvDBDFloatObject *sender) { AddUndoItem(sender, true); }
  int Undo();
  int Redo();
  bool UndoEnabled() const { return FUndoListPosition >= 0; }
  bool RedoEnabled() const { return FUndoListPosition < int(FUndoList.size()) - 1; }
  void ClearUndoList(int aFrom);
  int UndoCount() const { return int(FUndoList.size()); }
  int UndoListPosition() const { return FUndoListPosition; }
  const TUndoRec &UndoEntry(int i) const { return *FUndoList[size_t(i)]; }
  bool SingleOperation() const { return FSingleOperation; }
  void SetSingleOperation(bool value);
  bool UndoBlocked() const { return FUndoBlocked; }
  void SetUndoBlocked(bool value) { FUndoBlocked = value; }
  quint32 UndoGroupIdx() const { return FUndoGroupIdx; }

private:
  void PagesSetChanged();
  void CurrentPageChanged();
  void ApplyUndoEntry(TUndoRec &entry, TvDBDFloatObject *target);
  TvDBDFloatObject *FindUndoTarget(const TUndoRec &entry) const;

  bool FDestroying = false;
  std::unique_ptr<TvDBDCustomModelOptions> FOptions;
  int FUpdating = 0;
  QImage FBufBitmap;
  double FScreenDpi = 96;
  QList<TvDBDDesignView *> FDesignWindows;
  QPoint FLastMousePointL;
  std::unique_ptr<QObject> FAdder;
  QList<TvDBDCustomModelPage *> FModelPages;
  TvDBDCustomModelPage *FCurrentPage = nullptr;
  bool FUndoBlocked = false;
  bool FSingleOperation = false;
  quint32 FUndoGroupIdx = 0;
  THashedList FFloatObjects{1024};
  THashedList FObjects{1024};
  std::vector<std::unique_ptr<TUndoRec>> FUndoList;
  int FUndoListPosition = -1;
};

// ---------------------------------------------------------------------------
// Pages and view ports

// One design window's zoom and scroll origin on a page.
class TvDBDPageViewPort {
public:
  TvDBDPageViewPort(TvDBDCustomModelPage *APage, TvDBDDesignView *AWindow);
  TvDBDPageViewPort(TvDBDCustomModelPage *APage, const QString &AWindowName, int AZoom, int AXOrg,
                    int AYOrg);

  TvDBDScalingSystem &Scale() { return FScale; }
  TvDBDCustomModelPage *Page() const { return FPage; }
  TvDBDDesignView *ForWindow() const { return FForWindow; }
  void SetForWindow(TvDBDDesignView *window) { FForWindow = window; }
  QString Name() const { return FWindowName; }
  int Zoom() const { return FScale.Zoom(); }
  int XOrgD() const { return FScale.XOrgD(); }
  int YOrgD() const { return FScale.YOrgD(); }
  QPoint LP2DP(QPoint p) const { return FScale.LP2DP(p); }
  QPoint DP2LP(QPoint p) const { return FScale.DP2LP(p); }
  TRect LR2DR(const TRect &r) const { return FScale.LR2DR(r); }
  TRect DR2LR(const TRect &r) const { return FScale.DR2LR(r); }
  void UpdateScrollBars();

private:
  TvDBDScalingSystem FScale;
  TvDBDCustomModelPage *FPage;
  TvDBDDesignView *FForWindow;
  QString FWindowName;
};

// One page of a diagram: its objects in z-order (index 0 on top), the
// selection, its own options and one view port per design window.
class TvDBDCustomModelPage : public QObject {
  Q_OBJECT
public:
  using OptionsFactory = std::function<std::unique_ptr<TvDBDCustomModelOptions>(
      TvDBDCustomModel *, TvDBDCustomModelPage *)>;
  // Registers itself with the model at APageIndex (-1 appends); a derived
  // page passes the factory of its options class.
  TvDBDCustomModelPage(TvDBDCustomModel *AModel, int APageIndex,
                       const OptionsFactory &optionsClass = {});
  ~TvDBDCustomModelPage() override;

  TvDBDCustomModel *Model() const { return FModel; }
  QString Name() const { return FName; }
  void SetName(const QString &value);
  QString ObjGUID() const { return FObjGUID; }
  void SetObjGUID(const QString &value) { FObjGUID = value; }
  TvDBDCustomModelOptions *Options() const { return FOptions.get(); }
  const TRect &AreaRect() const { return FAreaRect; }
  bool SelectWholeObject() const { return FSelectWholeObject; }
  void SetSelectWholeObject(bool value) { FSelectWholeObject = value; }
  void Clear();

  virtual void Activate() {}
  virtual void Deactivate() {}
  virtual void MouseDown(TvDBDDesignView *sender, TMouseButton button, TShiftState shift,
                         QPoint ptL, QPoint ptD, TObjectHitTest hit);
  virtual void MouseUp(TvDBDDesignView *sender, TMouseButton button, TShiftState shift, QPoint ptL,
                       QPoint ptD, TObjectHitTest hit);
  virtual TvDBDFloatObject *FindObject(const QString &aName, bool aCaseSens) const;
  virtual void ArrangeObjects(const THashedList &aItems) {}

  // Objects
  void RegisterFloatObject(TvDBDFloatObject *obj);
  void UnregisterFloatObject(TvDBDFloatObject *obj);
  void RegisterObject(TvDBDFloatObject *obj);
  void UnregisterObject(TvDBDFloatObject *obj);
  int ObjectsCount() const { return FObjects.Count(); }
  TvDBDFloatObject *GetObject(int i) const {
    return static_cast<TvDBDFloatObject *>(FObjects.GetItems(i));
  }
  const THashedList &ObjectsList() const { return FObjects; }
  // The listed objects of the page first, in this order; the others after
  // them in their order (a diagram file's order).
  void SetObjectOrder(const QList<TvDBDFloatObject *> &order);
  int FloatObjectsCount() const { return FFloatObjects.Count(); }

  // Selection
  const THashedList &SelectionList() const { return FSelectedObjs; }
  int SelectionCount() const { return FSelectedObjs.Count(); }
  TvDBDFloatObject *GetSelection(int i) const {
    return static_cast<TvDBDFloatObject *>(FSelectedObjs.GetItems(i));
  }
  int AddObjToSelection(TvDBDFloatObject *obj);
  void AddToSelectionList(TvDBDFloatObject *obj);
  int RemoveObjFromSelectionList(TvDBDFloatObject *obj);
  void SelectAll();
  void UnselectAll();
  void SelectInRect(const TRect &rectL);
  void GetMovingObjects(QList<TvDBDFloatObject *> &list) const;
  TvDBDFloatObject *CurrentObject() const { return FCurrentObj; }
  void SetCurrentObject(TvDBDFloatObject *obj) { FCurrentObj = obj; }
  TvDBDFloatObject *FocusedObject() const { return FFocusedObject; }
  void SetFocusedObject(TvDBDFloatObject *value);

  TObjectHitTest HitTest(TvDBDDesignView *window, QPoint ptL, TvDBDFloatObject *&obj) const;

  // Grid
  int AlignToGridLX(int x) const;
  int AlignToGridLY(int y) const;
  QPoint AlignToGridLP(QPoint p) const {
    return QPoint(AlignToGridLX(p.x()), AlignToGridLY(p.y()));
  }
  QPoint AlignToGridLPX(QPoint p) const { return QPoint(AlignToGridLX(p.x()), p.y()); }
  QPoint AlignToGridLPY(QPoint p) const { return QPoint(p.x(), AlignToGridLY(p.y())); }

  // Updates
  void BeginUpdate() { ++FUpdating; }
  void EndUpdate();
  bool IsUpdating() const;
  void Invalidate();
  void UpdateAreaRect();
  void RefreshObjects();

  // View ports
  int ViewPortsCount() const { return int(FViewPorts.size()); }
  TvDBDPageViewPort *ViewPorts(int i) const {
    return FViewPorts.at(size_t(CheckListIndex(i, qsizetype(FViewPorts.size())))).get();
  }
  TvDBDPageViewPort *GetViewPort(TvDBDDesignView *window);
  void AddViewPort(std::unique_ptr<TvDBDPageViewPort> viewPort) {
    FViewPorts.push_back(std::move(viewPort));
  }
  TvDBDDesignView *DesignWindow() const { return FDesignWindow; }
  void SetDesignWindow(TvDBDDesignView *window) { FDesignWindow = window; }

  // Drawing. DrawTo draws the objects of ObjList (all when null) inside the
  // painter's clip region and returns how many were drawn.
  int DrawTo(QPainter &painter, const QRegion &clipRgn, const TvDBDScalingSystem &scale,
             TvdPaintMode mode, const QList<TvDBDFloatObject *> *objList = nullptr);
  // The logical rectangle (the area rectangle when empty) at Zoom with a
  // 20-pixel margin; both raise EvDBDError for a zoom of 0 or less.
  int DrawToBMP(QImage &bitmap, int zoom, const TRect &drawRectL = TRect(),
                const QList<TvDBDFloatObject *> *drawList = nullptr);
  // Size is the picture's extent (the drawing plus one pixel).
  int DrawToEMF(QPicture &picture, QSize &size, int zoom, const TRect &drawRectL = TRect(),
                const QList<TvDBDFloatObject *> *drawList = nullptr);
  // DrawToBMP saved as a bitmap file; raises EFCreateError when it cannot be written.
  int ExportToBMP(const QString &fileName, int zoom, const TRect &exportRectL = TRect(),
                  const QList<TvDBDFloatObject *> *drawList = nullptr);

private:
  int DrawContent(TvDBDCanvas &canvas, const QRegion &region, TvDBDBuffer *buffer,
                  const TvDBDScalingSystem &scale, TvdPaintMode mode,
                  const QList<TvDBDFloatObject *> *objList);
  void DrawGridDots(TvDBDCanvas &canvas, const QRegion &region, TvDBDBuffer *buffer,
                    const TvDBDScalingSystem &scale);
  void DrawPageBoundLines(const QRegion &region, TvDBDBuffer &buffer,
                          const TvDBDScalingSystem &scale);
  TRect DrawRect(const TRect &drawRectL, int zoom, TvDBDScalingSystem &scale) const;

  TvDBDCustomModel *FModel;
  QString FName;
  QString FObjGUID;
  std::unique_ptr<TvDBDCustomModelOptions> FOptions;
  TRect FAreaRect;
  bool FSelectWholeObject = false;
  int FUpdating = 0;
  std::vector<std::unique_ptr<TvDBDPageViewPort>> FViewPorts;
  TvDBDDesignView *FDesignWindow = nullptr;
  THashedList FFloatObjects{1024};
  THashedList FObjects{1024};
  THashedList FSelectedObjs{1024};
  TvDBDFloatObject *FCurrentObj = nullptr;
  TvDBDFloatObject *FFocusedObject = nullptr;
};

// A new object identity: a braced upper-case GUID text.
QString NewObjGUID();
