#pragma once

// A table box on the work area: a caption with the table name and alias,
// the collapse and close buttons, the tri-state box that checks all fields,
// and the field rows with their check boxes. The box edits only its own
// rows and reports every change that concerns the query to the work area.

#include "querybuilder/components/QBFloatPanel.h"

#include <QPalette>
#include <QVariant>

class TQBListItem {
public:
  TQBListItem(TQBTable *Table, const QString &Name, const QString &Caption, TFieldType DataType,
              TParamType ScopeType);

  TQBTable *Table() const { return FTable; }
  const QString &Caption() const { return FCaption; }
  const QString &Name() const { return FName; }
  TFieldType DataType() const { return FDataType; }
  TParamType ScopeType() const { return FScopeType; }
  QString DataName() const;
  static QString DataName(TFieldType Type);
  bool Checked() const { return FChecked; }
  // Stores, repaints and reports the change of a column to the work area.
  void SetChecked(bool Value);
  // Checks without an event.
  void UpdateCheck(bool Value);
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value);
  bool IsNull() const { return FIsNull; }
  void SetIsNull(bool V) { FIsNull = V; }
  bool Locked() const { return FLocked; }
  void SetLocked(bool V) { FLocked = V; }
  const QVariant &VarValue() const { return FValue; }
  void SetVarValue(const QVariant &V) { FValue = V; }
  const QString &Data() const { return FData; }
  void SetData(const QString &V) { FData = V; }
  int Index() const;
  // The anchor of a link, in work-area coordinates.
  QRect BoundsRect() const;

private:
  TQBTable *FTable;
  QString FCaption;
  QVariant FValue;
  TFieldType FDataType;
  TParamType FScopeType;
  bool FChecked = false;
  bool FSelected = false;
  bool FIsNull = true;
  bool FLocked = false;
  QString FName;
  QString FData;
};

class TQBTable : public TQBFloatObject {
public:
  // A nil parent raises "Invalid parent for table object!".
  TQBTable(TQBWorkArea *AParent, TDataSet *ADataSet, const QString &AName);
  ~TQBTable() override;

  static constexpr int CaptBtnsWidth = 40;
  static constexpr int BorderWidth = 2;
  static constexpr int BevelWidth = 2;
  static constexpr int ScrollWidth = 16;

  void LoadFields(TDataSet *DataSet);
  void RefreshFields(TDataSet *DataSet);
  // The box shows the columns of the dataset, as when the query of its
  // derived table changed: a column still there keeps its tick and its
  // links; a column gone is unticked and its links go.
  void ReloadFields(TDataSet *DataSet);
  // The visible columns of the dataset (opened for it when closed and
  // without fields), as the rows name them, with their types.
  QList<QPair<QString, TFieldType>> ReadColumns(TDataSet *DataSet) const;

  int Left() const { return FLeft; }
  int Top() const { return FTop; }
  int Width() const { return FWidth; }
  int Height() const { return FExpand ? FHeight : FCaptionHeight; }
  int FullHeight() const { return FHeight; }
  QPoint TopLeft() const { return {FLeft, FTop}; }
  void SetLeft(int V) { MoveTable(V - FLeft, 0); }
  void SetTop(int V) { MoveTable(0, V - FTop); }
  void SetTopLeft(QPoint P) { MoveTable(P.x() - FLeft, P.y() - FTop); }
  void SetWidth(int Value);
  void SetHeight(int Value);
  void MoveTable(int dx, int dy);
  void MoveLeft(int dx);
  void MoveUpper(int dy);
  int MinWidth() const { return FCaptionHeight + CaptBtnsWidth + 20; }
  int MinHeight() const { return FCaptionHeight + 2 * FItemHeight + 4; }
  // Work-area coordinates; only the caption while collapsed.
  QRect BoundsRect() const { return QRect(FLeft, FTop, FWidth, Height()); }
  int CaptionHeight() const { return FCaptionHeight; }
  void SetCaptionHeight(int V);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int V);
  bool Expand() const { return FExpand; }
  void SetExpand(bool Value);
  int CountVisibleItem() const { return FCountVisibleItem; }
  int FirstItem() const { return FFirstVisibleItem; }
  void SetFirstItem(int Value);
  TQBListItem *CurrentItem() const { return FCurrentItem; }
  void SetCurrentItem(TQBListItem *Value);
  const QList<TQBListItem *> &Fields() const { return FItems; }
  TQBListItem *GetFieldItem(const QString &Name) const;
  // Rows in window coordinates.
  QRect GetItemRect(TQBListItem *Item) const;
  TQBListItem *GetItemAt(int X, int Y) const;
  // The caption's text rectangle (work-area coordinates), 2 pixels wider
  // than the text; Mode true: placed from the right end of the caption band.
  QRect CaptionRect(bool Mode) const;
  QRect CaptionTextRect() const;
  QRect ButtonsRect() const;
  // Caption button 1 (collapse or expand) or 2 (close), work-area coordinates.
  QRect ButtonRect(int Index) const;
  QRect CheckRect() const;
  QRect ListRect() const;
  // The row's rectangle in work-area coordinates.
  QRect ItemRect(int Index) const;

  QString Caption() const;
  // The stored alias when not blank, else the table name.
  QString Alias() const;
  const QString &StoredAlias() const { return FAlias; }
  void SetAlias(const QString &V) { FAlias = V; }
  const QString &TableName() const { return FTableName; }
  void SetTableName(const QString &V) { FTableName = V; }
  int FieldState() const { return FFieldBtnState; }
  void SetFieldState(int Value);
  void UpdateFieldState(int V);
  bool Destroying() const { return FDestroying; }
  int PushedButton() const { return FPushedBtn; }
  // The scroll range the shared scroll bar gets while selected; empty when
  // no bar is needed.
  bool NeedsScrollBar() const;
  int ScrollMax() const { return qMax(0, int(FItems.size()) - FCountVisibleItem); }
  void UpdateScrollBar();

  // Asks the work area to close the box (the builder may refuse).
  void Close();
  // The steps of an accepted close: the rows unchecked and reported, the
  // removal reported.
  void DoClose();
  void Unlink();
  void EditAlias();
  // Whether the box stands for a derived table: named by the alias of a
  // sub-query page, with no alias of its own (a table v known as w in
  // "FROM (SELECT ...) v JOIN v AS w" is a table).
  bool IsSubQueryBox() const;
  // The item check of a row changed: the box state follows.
  void ItemCheckChanged(TQBListItem *Item, bool Report);
  void DblClick(TQBMouseMsg &Msg, TTableHitTest Hit);
  virtual QColor GetClientColor() const;
  QPalette CheckPalette() const;

  void SetSelection(bool Value) override;
  QString Hint() const override { return FHint; }
  void Paint(QPainter &DC) override;
  void MouseDown(TQBMouseMsg &Msg, TTableHitTest Hit) override;
  void MouseMove(TQBMouseMsg &Msg, TTableHitTest Hit) override;
  void MouseUp(TQBMouseMsg &Msg, TTableHitTest Hit) override;
  void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
  void LeaveHit(TQBMouseMsg &Msg, TTableHitTest Hit) override;
  TTableHitTest HitTest(QPoint Pt) override;
  void PopupMenu(TQBPopupMenu *Menu, int X, int Y, TTableHitTest Hit) override;

  // Moves the current row as the keys do and keeps it in view.
  void GoToItem(int Index);
  // The first row whose caption begins with Text (case-insensitive).
  void FindItem(const QString &Text);

protected:
  void AddItem(TQBListItem *Item) { FItems << Item; }
  void Moved();
  void Resized();
  int ButtonAt(int X) const;
  void DrawItem(QPainter &DC, TQBListItem *Item, QRect Rect, int State) const;
  void RecalcVisible();

  QString FTableName;
  QString FAlias;
  QString FHint;
  int FFieldBtnState = 0;
  int FPushedBtn = -1;
  int FMoveAboveBtn = -1;
  bool FExpand = true;
  bool FDestroying = false;
  int FCaptionHeight = 20;
  int FLeft = 0, FTop = 0, FWidth = 100, FHeight = 0;
  int FItemHeight = 16;
  int FFirstVisibleItem = 0;
  int FCountVisibleItem = 0;
  TQBListItem *FCurrentItem = nullptr;
  QList<TQBListItem *> FItems;
};
