#pragma once

// The "Criteria" (WHERE) and "Grouping criteria" (HAVING) tabs: the query's
// conditions as an indented tree of rows that read like sentences. A group
// row reads as its logic ("All", "Any", "None", "Not all", "Not") followed by
// " of the following are met" and owns numbered rows (1., 2., and 2.1., 2.2.
// below the second one); a condition row reads as its left side, operator
// and arguments. Every word is an element that can be clicked: the number
// opens the condition menu, the logic the group menu, the operator the
// operator menu, the field and the arguments an in-place editor with a
// pop-up list of the boxes' fields.
//
// The panels keep no query of their own: every edit of a row is written into
// the parser's criterion objects at once, and the rows are made again from
// the model by RefreshRows.

#include <QAbstractScrollArea>
#include <QPlainTextEdit>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TCustomQueryBuilder;
class TFullQueryBuilder;
class TQBCriterion;
class TQBCriterionPanel;
class TQBCriterionRow;
class TQBCriterions;
class TQBFunctionDef;
class TQBListItem;
class TQBOperator;
class TQBPopupMenu;
class TQBSelectParser;

// One element of a row: a plain record of its text and place.
class TQBControl {
public:
  TQBControl(TQBCriterionRow *AOwnerRow, int AIndex) : FOwnerRow(AOwnerRow), FIndex(AIndex) {}
  static const QString Placeholder; // nine blanks

  TQBCriterionRow *OwnerRow() const { return FOwnerRow; }
  // An empty text becomes the placeholder, a text over 50 characters keeps
  // 49 and "…", line breaks become blanks.
  const QString &Text() const { return FText; }
  void SetText(const QString &Value);
  int Left() const { return FLeft; }
  void SetLeft(int V) { FLeft = V; }
  int Index() const { return FIndex; }
  // 0 for a hidden element.
  int Width() const { return FWidth; }
  void SetWidth(int V) { FWidth = V; }

private:
  TQBCriterionRow *FOwnerRow;
  QString FText;
  int FLeft = 0;
  int FIndex;
  int FWidth = 0;
};

class TQBCriterionRows {
public:
  TQBCriterionRows(TQBCriterionPanel *AParent, TQBCriterionRow *PRow)
      : FParent(AParent), FParentRow(PRow) {}
  ~TQBCriterionRows();
  TQBCriterionPanel *Parent() const { return FParent; }
  TQBCriterionRow *ParentRow() const { return FParentRow; }
  int Count() const { return int(FItems.size()); }
  TQBCriterionRow *Items(int Index) const { return FItems.at(Index).get(); }
  TQBCriterionRow *Add();
  void Delete(int Index);
  void Clear();
  int IndexOf(const TQBCriterionRow *Row) const;

private:
  TQBCriterionPanel *FParent;
  TQBCriterionRow *FParentRow;
  std::vector<std::unique_ptr<TQBCriterionRow>> FItems;
};

class TQBCriterionRow {
public:
  // Element indexes.
  enum { ceNumber, ceAggregate1, ceField, ceOperator, ceAggregate2, ceFirstArgument };

  explicit TQBCriterionRow(TQBCriterionRows *Collection);
  ~TQBCriterionRow();

  TQBCriterionRows *Collection() const { return FCollection; }
  TQBCriterionPanel *Panel() const { return FCollection->Parent(); }
  TQBCriterionRows *Rows() const { return FRows.get(); }
  int Index() const { return FCollection->IndexOf(this); }
  TQBCriterionRow *ParentRow() const { return FCollection->ParentRow(); }

  const QString &Field() const { return FField; }
  void SetField(const QString &Value);
  const QString &AggregateFunc1() const { return FAggregateFunc1; }
  void SetAggregateFunc1(const QString &Value);
  const QString &AggregateFunc2() const { return FAggregateFunc2; }
  void SetAggregateFunc2(const QString &Value);
  TQBOperator *Operator() const { return FOperator; }
  void SetOperator(TQBOperator *Value);
  QStringList &Arguments() { return FArguments; }
  const QStringList &Arguments() const { return FArguments; }
  bool Correct() const { return FCorrect; }
  void SetCorrect(bool V) { FCorrect = V; }
  const QString &Hint() const { return FHint; }
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool Value);
  const QString &GroupOperator() const { return FGroupOperator; }
  void SetGroupOperator(const QString &Value);
  bool IsGroup() const { return !FGroupOperator.isEmpty(); }
  TQBCriterion *Criterion() const { return FCriterion; }
  void SetCriterion(TQBCriterion *Value);
  int ControlCount() const { return int(FQBControls.size()); }
  TQBControl *Control(int Index) const { return FQBControls.at(Index).get(); }
  TQBControl *LastVisibleControl() const;
  // "1.", "2.1."; the root row has a single blank.
  QString FullIndex() const;
  int LeftBound() const { return FQBControls.empty() ? 0 : FQBControls[0]->Left(); }
  bool IsRoot() const { return !ParentRow(); }
  // The right side is a sub-query.
  bool HasSubQuery() const;
  // A condition row whose operator still waits for a value: the query
  // leaves it out, and it is drawn in the error colour.
  bool Unfinished() const;

  void Assign(const TQBCriterionRow *Source);
  void Reset();
  // Arguments and elements follow the operator's argument count.
  void Synchronize();
  // Places the elements from the left bound on.
  void Layout();
  void LayoutFrom(int LeftBound);

  TQBCriterionRow *GetPreviousRow() const;
  TQBCriterionRow *GetNextRow() const;
  // The last visible row of this one and its expanded descendants.
  TQBCriterionRow *LastVisibleDescendant() const;

private:
  TQBCriterionRows *FCollection;
  std::unique_ptr<TQBCriterionRows> FRows;
  QString FField, FAggregateFunc1, FAggregateFunc2;
  TQBOperator *FOperator = nullptr;
  QStringList FArguments;
  bool FCorrect = true;
  QString FHint;
  bool FExpanded = false;
  std::vector<std::unique_ptr<TQBControl>> FQBControls;
  QString FGroupOperator;
  TQBCriterion *FCriterion = nullptr;
  int FLeftBound = 0;
};

// The in-place value editor.
class TQBMemo : public QPlainTextEdit {
  Q_OBJECT
public:
  enum TQBEditBorderStyle {
    ebsNone,
    ebsSingle,
    ebsThick,
    ebsFlat,
    ebs3D,
    ebsUltraFlat,
    ebsOffice11
  };
  explicit TQBMemo(QWidget *AParent);
  TQBEditBorderStyle EditBorderStyle() const { return FBorderStyle; }
  void SetEditBorderStyle(TQBEditBorderStyle V);
  QString QBText() const { return toPlainText(); }
  void SetQBText(const QString &V) { setPlainText(V); }
  std::function<bool(QKeyEvent *)> OnKey;
  std::function<void()> OnExit;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  TQBEditBorderStyle FBorderStyle = ebsNone;
};

// The pop-up list of the boxes and their fields.
class TQBTreeViewEx : public QTreeWidget {
  Q_OBJECT
public:
  explicit TQBTreeViewEx(QWidget *AParent);
  void SetWidthEx(int Value);
  std::function<bool(QKeyEvent *)> OnKey;
  std::function<void()> OnExit, OnMouseUp;

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
};

class TQBCriterionPanel : public QAbstractScrollArea {
  Q_OBJECT
public:
  TQBCriterionPanel(QWidget *AOwner, TQBSelectParser *AParser, const QString &Name);
  ~TQBCriterionPanel() override;

  TQBSelectParser *Parser() const { return FParser; }
  void SetParser(TQBSelectParser *V);
  TQBCriterionRows *Rows() const { return FRows.get(); }
  TQBCriterionRow *FirstRow() const { return FFirstRow; }
  int RowHeight() const { return FRowHeight; }
  void SetRowHeight(int V);
  int MarginStep() const { return FMarginStep; }
  bool UseAggregates() const { return FUseAggregates; }
  QStringList Aggregates() const;
  QStringList Qualifiers() const;
  QStringList Predicates() const;
  bool IsPredicate(const QString &S) const;
  bool IsQualifierOrPredicate(const QString &S) const;
  // The parser's operator list, or none.
  TQBOperator *OperatorAt(int Index) const;
  TQBOperator *FirstOperator() const { return OperatorAt(0); }
  int OperatorCount() const;
  QStringList OperatorCaptions() const;
  TCustomQueryBuilder *Builder() const;
  TFullQueryBuilder *FullBuilder() const;
  QFont BoldFont() const;
  int TextWidth(const QString &S, bool Bold) const;

  void Activate();
  void Clear();
  virtual void RefreshRows();
  // Kept for the builder's refresh of the active tab.
  void RefreshFields() { RefreshRows(); }
  void ChangeAlias(const QString &NewName, const QString &OldName);
  void PrepareToReloadOperators();
  void ReloadOperators();
  void UpdateScrollRanges();

  // The element last clicked (the target of the menus and editors) and the
  // keyboard position.
  TQBControl *ClickedElement() const { return FOldElement; }
  void SetClickedElement(TQBControl *V) { FOldElement = V; }
  TQBControl *ActiveElement() const { return FActiveElement; }
  void SetActiveElement(TQBControl *V);

  // The tree operations on the clicked element; refusals raise Exception.
  void AddCondition();
  void MakeCompositeCondition();
  void DeleteCondition();
  void CollapseExpandCondition();
  void ChooseGroupOperator(const QString &Caption, int Filter);
  void ChooseAggregate(const QString &Word);
  void ChooseOperator(int Index);
  // Element 2 or an argument takes the text (value editor, dropped field).
  void EnterText(TQBControl *Element, const QString &Text);
  void InsertQuery();
  void DeleteQuery();
  void ShowQuery();

  // The rows in display order (expanded groups descended).
  QList<TQBCriterionRow *> VisibleRows() const;
  TQBCriterionRow *RowAt(int Y) const;
  int RowTop(const TQBCriterionRow *Row) const;
  // The element at a viewport point (hidden elements never match).
  TQBControl *ElementAt(QPoint P) const;
  QRect ElementRect(const TQBControl *Element) const;

  // Menus, editor and field list.
  TQBPopupMenu *pmCondition() const { return FpmCondition; }
  TQBPopupMenu *pmGrouping() const { return FpmGrouping; }
  TQBPopupMenu *pmAggregates() const { return FpmAggregates; }
  TQBPopupMenu *pmOperators() const { return FpmOperators; }
  TQBPopupMenu *pmEdit() const { return FpmEdit; }
  TQBPopupMenu *pmQuery() const { return FpmQuery; }
  TQBMemo *ValueEditor() const { return FEditFields; }
  TQBTreeViewEx *FieldList() const { return FListTables; }
  bool IsFieldListVisible() const;
  void HideFieldList(bool &AllowChange);
  // Opens the editor of an element as a click on it does.
  void OpenEditor(TQBControl *Element);
  void ShowFieldList();
  // The value editor's text goes into the row (Enter, leaving it).
  void ApplyValueEditor();
  void CancelValueEditor();
  // The menu that opened last (tests look at it; it is not shown offscreen
  // when ShowMenus is off).
  TQBPopupMenu *LastMenu() const { return FLastMenu; }
  static bool &ShowMenus();

  // Fields dragged from the work area: accepted over no element, the
  // number, the field or an argument.
  bool DragOverAt(QPoint P);
  bool DropFieldAt(QPoint P);
  // The same with an explicit alias and field caption.
  void DropField(QPoint P, const QString &BoxAlias, const QString &Caption);

  // A top-level condition edited as a grid row is (0: field, 1: operator
  // caption, 2: the value text); the row after the last adds a condition.
  void EditCell(int Row, int Column, const QString &Value);

  std::function<void()> OnChange;
  // The tooltip of a row that waits for its value.
  static QString UnfinishedConditionHint();

protected:
  virtual TQBCriterions *Criterions() const = 0;
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  bool viewportEvent(QEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void focusInEvent(QFocusEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  bool focusNextPrevChild(bool) override { return false; }

  void BuildRows(TQBCriterionRows *Rows, TQBCriterions *Items);
  virtual void BuildConditionRow(TQBCriterionRow *Row, TQBCriterion *Criterion);
  bool FUseAggregates = false;

private:
  friend class TQBCriterionRow;
  void PaintRow(QPainter &P, TQBCriterionRow *Row, int Top);
  QColor Color(int PaletteIndex) const;
  void PopupBelow(TQBPopupMenu *Menu, const TQBControl *Element);
  void FillConditionMenu(TQBCriterionRow *Row);
  void MoveKey(int Key, Qt::KeyboardModifiers Mods);
  void PickField();
  void SizeValueEditor();
  TQBControl *Require() const;
  void Changed();
  QStringList Fields() const;

  std::unique_ptr<TQBCriterionRows> FRows;
  TQBCriterionRow *FFirstRow = nullptr;
  int FRowHeight = 20;
  int FMarginStep = 15;
  TQBPopupMenu *FpmCondition, *FpmGrouping, *FpmAggregates, *FpmOperators, *FpmEdit, *FpmQuery;
  TQBPopupMenu *FLastMenu = nullptr;
  TQBTreeViewEx *FListTables = nullptr;
  TQBMemo *FEditFields;
  TQBControl *FOldElement = nullptr;
  TQBControl *FDragElement = nullptr;
  TQBControl *FHotElement = nullptr;
  TQBControl *FEditElement = nullptr;
  bool FPressed = false;
  QFont FFont;
  TQBControl *FActiveElement = nullptr;
  TQBSelectParser *FParser;
  bool FEditorShowsSubQuery = false;
  bool FPicking = false;
};

class TQBWherePanel : public TQBCriterionPanel {
  Q_OBJECT
public:
  TQBWherePanel(QWidget *AOwner, TQBSelectParser *AParser);

protected:
  TQBCriterions *Criterions() const override;
};

class TQBHavingPanel : public TQBCriterionPanel {
  Q_OBJECT
public:
  TQBHavingPanel(QWidget *AOwner, TQBSelectParser *AParser);

protected:
  TQBCriterions *Criterions() const override;
  void BuildConditionRow(TQBCriterionRow *Row, TQBCriterion *Criterion) override;
};
