#pragma once

// The work area of a single-query builder: the scrollable surface that holds
// the table boxes and the links between their fields, paints them, routes
// mouse and keys to them, moves and resizes boxes, makes a link when a field
// is dragged onto a field of another box, renames and removes boxes and
// links, and hands objects dropped from outside to its builder. What floats
// on it derives from TQBFloatObject.

#include "querybuilder/components/QBClasses_DEVEXP.h"

#include "platform/db/DB.h"
#include "platform/rtl/Graphics.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>

class QPainter;
class QScrollBar;
class TCustomQueryBuilder;
class TQBJoin;
class TQBLink;
class TQBListItem;
class TQBSelectParser;
class TQBStoredProc;
class TQBTable;
class TQBWorkArea;

enum TTableHitTest {
  htTOutSide,
  htTLeft,
  htTTop,
  htTRight,
  htTBottom,
  htTLeftTop,
  htTLeftBottom,
  htTRightTop,
  htTRightBottom,
  htTCaption,
  htTClient,
  htTEndLine,
  htTPoint,
  htTbutton,
  htTCheck
};

// A mouse message as the floating objects receive it: window coordinates.
struct TQBMouseMsg {
  Qt::MouseButtons Keys;
  Qt::KeyboardModifiers Shift;
  int X = 0;
  int Y = 0;
  int Result = 0;
};

using TQBMouseEvent =
    std::function<void(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
using TQBKeyEvent = std::function<void(int &Key, Qt::KeyboardModifiers Shift)>;

// Anything that lies on the work area.
class TQBFloatObject {
public:
  explicit TQBFloatObject(TQBWorkArea *AParent);
  virtual ~TQBFloatObject() = default;

  TQBWorkArea *Parent() const { return FParent; }
  bool Selection() const { return FSelection; }
  virtual void SetSelection(bool Value);
  virtual QString Hint() const = 0;
  virtual void Paint(QPainter &DC) = 0;
  virtual void MouseDown(TQBMouseMsg &Msg, TTableHitTest Hit);
  virtual void MouseMove(TQBMouseMsg &Msg, TTableHitTest Hit);
  virtual void MouseUp(TQBMouseMsg &Msg, TTableHitTest Hit);
  virtual void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
  virtual void KeyUp(int &Key, Qt::KeyboardModifiers Shift);
  virtual void LeaveHit(TQBMouseMsg &Msg, TTableHitTest Hit);
  // Pt in window coordinates.
  virtual TTableHitTest HitTest(QPoint Pt) = 0;
  virtual void PopupMenu(TQBPopupMenu *Menu, int X, int Y, TTableHitTest Hit) = 0;

  TQBMouseEvent OnMouseDown, OnMouseUp, OnMouseMove;
  TQBKeyEvent OnKeyDown, OnKeyUp;

protected:
  TQBWorkArea *FParent;
  bool FSelection = false;
};

// The remembered geometry of one box.
class TQBObjectArrangement {
public:
  QString Alias;
  int Top = 0, Left = 0, Width = 0, Height = 0;
  bool Expanded = true;
};

class TQBObjectArrangements {
public:
  TQBObjectArrangement *Add();
  // The first item with exactly this alias, or -1.
  int IndexOf(const QString &Alias) const;
  TQBObjectArrangement *Items(int Index) const { return FItems.at(Index).get(); }
  int Count() const { return int(FItems.size()); }
  void Clear() { FItems.clear(); }

private:
  std::vector<std::unique_ptr<TQBObjectArrangement>> FItems;
};

// The search box: a single-line edit with a thin border.
class TQBEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TQBEdit(QWidget *parent = nullptr);
  std::function<void(int Key)> OnKeyUp;
  std::function<void()> OnExit;

protected:
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
};

// Events the boxes and links post to the work area (offsets from
// QEvent::User); the object travels with the event.
enum : int {
  QBM_TABLEMOVING = 0xB067,
  QBM_TABLEMOVED = 0xB068,
  QBM_TABLECLOSE = 0xB069,
  QBM_TABLEUNLINK = 0xB06A,
  QBM_LINKREMOVE = 0xB06B
};

class TQBObjectEvent : public QEvent {
public:
  TQBObjectEvent(int Message, TQBFloatObject *Object)
      : QEvent(QEvent::Type(QEvent::User + Message)), FObject(Object) {}
  TQBFloatObject *Object() const { return FObject; }
  static bool Is(QEvent *e, int Message) { return e->type() == QEvent::User + Message; }

private:
  TQBFloatObject *FObject;
};

using TQBItemEvent = std::function<void(QObject *Sender, TQBFloatObject *Item)>;
using TQBSelectLinkEvent = std::function<void(QObject *Sender, TQBTable *Table1, TQBTable *Table2,
                                              TQBListItem *Item1, TQBListItem *Item2, bool State)>;
using TQBCheckingItemEvent = std::function<void(QObject *Sender, TQBListItem *Item)>;
using TQBChangeAliasEvent = std::function<void(TQBTable *Item, const QString &OldValue)>;
// A drop or drag from another control, at a point of the builder.
using TQBDragEvent = std::function<void(QObject *Source, QPoint P, bool &Accept)>;

class TQBWorkArea : public QAbstractScrollArea {
  Q_OBJECT
public:
  // The owner must be a single-query builder.
  explicit TQBWorkArea(QWidget *AOwner);
  ~TQBWorkArea() override;

  static constexpr int MaxExtent = 5000;

  TCustomQueryBuilder *Builder() const { return FBuilder; }
  TQBSelectParser *Parser() const;
  const QList<TQBTable *> &Tables() const { return FTables; }
  const QList<TQBLink *> &Links() const { return FLinks; }
  const QList<TQBJoin *> &Joins() const { return FJoins; }
  TQBFloatObject *SelectionObject() const { return FSelectionObj; }
  TQBFloatObject *CurrentObject() const { return FCurrentObj; }
  QScrollBar *ScrollBar() const { return FScrollBar; }
  QLineEdit *EditName() const { return FEditName; }
  TQBEdit *FindField() const { return FFindField; }
  TQBPopupMenu *pmObject() const { return FpmObject; }
  TQBPopupMenu *AltPopupMenu() const { return FAltPopupMenu; }
  void SetAltPopupMenu(TQBPopupMenu *V) { FAltPopupMenu = V; }
  bool IsUpdating() const { return FUpdating; }
  bool CheckLinkFieldsType() const { return FCheckLinkFieldsType; }
  void SetCheckLinkFieldsType(bool V) { FCheckLinkFieldsType = V; }
  bool DragFieldName() const;
  const QFont &BoxFont() const { return FFont; }
  void SetBoxFont(const QFont &Value);
  QColor PenColor() const { return FPenColor; }
  int ScrollX() const;
  int ScrollY() const;
  void SetScrollPos(int X, int Y);
  const TQBObjectArrangements &SavedArrangements() const { return FObjSavedArrangements; }
  // The palette colour, resolved.
  QColor PaletteColor(TColor Color) const;

  TQBTable *AddPanel(const QString &AName, const QString &AAlias, TDataSet *ADataSet);
  TQBTable *AddPanelAt(const QString &AName, const QString &AAlias, TDataSet *ADataSet,
                       QPoint ATopLeft);
  TQBStoredProc *AddProc(const QString &AName, const QString &AAlias, TDataSet *ADataSet,
                         TParams *AParams);
  TQBStoredProc *AddProcAt(const QString &AName, const QString &AAlias, TDataSet *ADataSet,
                           TParams *AParams, QPoint ATopLeft);
  TQBLink *AddLink(TQBTable *Table1, TQBTable *Table2, TQBListItem *Item1, TQBListItem *Item2);
  TQBJoin *FindJoin(TQBTable *Table1, TQBTable *Table2, bool &Reverse) const;
  TQBLink *FindLink(TQBTable *Table1, TQBTable *Table2, TQBListItem *Item1,
                    TQBListItem *Item2) const;
  int FindLinkByID(const QString &ID) const;
  TQBTable *GetTable(const QString &TableName) const;
  void TableToFront(TQBTable *Table);
  void ShowPanel(TQBTable *APanel);
  void ClearContents();
  void ClearSelection();
  void CheckSubQueryTable(const QString &AName, TDataSet *ADataSet, bool IsAdd);
  void DoEnterParameter(TQBStoredProc *SProcedure, TQBListItem *Item);
  // Edits the value of a procedure's input item (true when it changed);
  // when it leaves Handled false the builder's own input box asks.
  std::function<bool(TQBStoredProc *SProcedure, TQBListItem *Item, bool &Handled)>
      OnEditParameter;
  void HandleCheckItem(TQBTable *Sender, TQBListItem *Item);
  void SelectLink(TQBListItem *Item1, TQBListItem *Item2, bool State);
  void BeginUpdate() { FUpdating = true; }
  void EndUpdate();
  void ColorsChanged();
  void CloseNameEditor();
  // The unique alias for a new box (base "TABLE_" or "PROC_").
  QString MakeUniqueAlias(const QString &AName, const QString &AAlias, bool IsProc) const;
  // Whether two box aliases name one table to the server: where it folds
  // the letter case of table names, "Item" and "item" do.
  bool SameAlias(const QString &A, const QString &B) const;
  // Whether the two fields may be linked by the user.
  bool FieldTypesFit(TFieldType A, TFieldType B) const;
  // The field drag: the selected box's current field onto the point.
  void DragFieldOver(QPoint P);
  bool DropField(QPoint P);
  TQBListItem *DragTarget() const { return FTargetDrag; }
  // Box moves within the surface.
  void MoveSelectedTo(int Left, int Top);
  // Shows the alias editor over the box's caption.
  void EditTableAlias(TQBTable *Table);
  // Applies the alias editor's text; raises for a duplicate alias.
  void ApplyNameEditor();
  // Starts the incremental search of the box with a first character.
  void StartFindField(TQBTable *Table, const QString &Text);
  // A link whose properties are to be edited (double click, Property).
  std::function<bool(TQBLink *Link)> OnEditLink;

  void Repaint() { viewport()->update(); }
  void PaintTo(QPainter &P, bool Background);

  // Events.
  TQBItemEvent OnAddLink, OnRemoveLink, OnAddTable, OnRemoveTable;
  TQBSelectLinkEvent OnSelectLink;
  TQBCheckingItemEvent OnCheckingItem;
  TQBChangeAliasEvent OnChangeAlias;
  TQBDragEvent OnDragOver, OnDragDrop;
  // A field dragged out of a box and let go outside the work area (at a
  // screen point): the builder hands it to the grid or panel there.
  std::function<bool(QPoint GlobalPos)> OnFieldDropOutside;

  // Used by the boxes and links.
  void RemoveLink(TQBLink *Link, bool Repaint);
  void CloseTable(TQBTable *Table);
  void UnlinkTable(TQBTable *Table);

protected:
  bool viewportEvent(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void wheelEvent(QWheelEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  bool focusNextPrevChild(bool) override { return false; }
  void customEvent(QEvent *event) override;

private:
  template <class T>
  T *AddBox(T *Box, const QString &Alias, bool AtPoint, QPoint ATopLeft, bool IsTable);
  TQBTable *TableAt(QPoint P) const;
  TQBFloatObject *ObjectAt(QPoint P, TTableHitTest &Hit) const;
  void UpdateCursor(TTableHitTest Hit);
  void ShowHint();
  void TabToNext(bool Backwards);
  void FieldDragTimer(int Direction);
  void UpdateScrollRanges();
  void UpdateScrollBar();

  TCustomQueryBuilder *FBuilder;
  QList<TQBJoin *> FJoins;
  QList<TQBLink *> FLinks;
  QList<TQBTable *> FTables;
  TTableHitTest FHit = htTOutSide;
  TQBFloatObject *FCurrentObj = nullptr;
  TQBFloatObject *FSelectionObj = nullptr;
  TQBListItem *FTargetDrag = nullptr;
  TQBTable *FTargetObj = nullptr;
  TQBListItem *FHiliteItem = nullptr;
  int FmovingX = 0, FmovingY = 0;
  int FOldX = -1, FOldY = -1;
  QPoint FDragPoint;
  bool FFieldDragging = false;
  bool FPressed = false;
  TQBPopupMenu *FpmObject;
  QPointer<TQBPopupMenu> FAltPopupMenu;
  QFont FFont;
  QColor FPenColor;
  QScrollBar *FScrollBar;
  QLineEdit *FEditName;
  TQBEdit *FFindField;
  TQBTable *FFindTable = nullptr;
  bool FUpdating = false;
  TQBObjectArrangements FObjSavedArrangements;
  bool FCheckLinkFieldsType = true;
  QTimer FHintTimer, FHintHideTimer, FDragScrollTimer;
  int FDragScrollDirection = 0;
};
