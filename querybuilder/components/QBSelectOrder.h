#pragma once

// The "Selection" tab: one grid row per output column of the SELECT list
// (where it comes from, its output name, an aggregate over it, whether it
// is grouped), the DISTINCT switch and the buttons that move a column in
// the list. The grid never changes the model itself: it reports each change
// through its events, the builder changes the model and the panel is built
// again from it. Only DISTINCT and the order of the columns are written
// into the model directly. The grid always ends with one empty row into
// which a new column is typed.

#include <QWidget>

#include <functional>

class QCheckBox;
class QPushButton;
class TQBPopupMenu;
class QTreeWidget;
class QTreeWidgetItem;
class TQBFieldDef;
class TQBFunctionDef;
class TQBSelectParser;

// (source, aggregate, output name, data, ChangeState, InsertQuery, GroupBy)
using TQBSelectEvent = std::function<void(const QString &, const QString &, const QString &,
                                          const QString &, bool, bool, bool)>;
// (source, old output name, var new output name)
using TQBChangeFieldAliasEvent =
    std::function<void(const QString &, const QString &, QString &)>;

// The first argument, depth-first, that is not a function call: the column
// an aggregate is taken over.
QString AggregateArgument(TQBFunctionDef *Def, const QString &Prefix);

class TQBSelectGrid : public QWidget {
  Q_OBJECT
public:
  enum { colOutput, colSource, colAlias, colAggregate, colGrouping };
  // A nil parent raises "Invalid parent for SelectGrid".
  explicit TQBSelectGrid(QWidget *AOwner);

  QTreeWidget *Tree() const { return FTree; }
  QStringList Aggregates() const { return FAggregates; }
  void SetAggregates(const QStringList &V) { FAggregates = V; }
  QStringList Fields() const { return FFields; }
  void SetFields(const QStringList &V) { FFields = V; }

  // Rows: one per field definition, then the empty one.
  void Clear();
  void CheckField(TQBFieldDef *Field, TQBSelectParser *Parser);
  void AddEmptyRow();
  QString Text(int Row, int Column) const;
  int RowCount() const;

  // Sets a cell as the user's editing sets it: the change is reported as
  // the user's edit is.
  void EditCell(int Row, int Column, const QString &Value);
  // Deletes a row as the Delete command does.
  void DeleteRow(int Row);
  TQBSelectParser *Parser() const { return FParser; }
  void SetParser(TQBSelectParser *V) { FParser = V; }
  // Whether a cell may be edited. The source of a CASE column opens the
  // CASE editor instead; no cell of a sub-query column but its output name
  // is edited, and its source shows the sub-query's page.
  bool StartEditing(int Row, int Column);
  // The CASE or sub-query column of a row (by its output name among the
  // calculated columns), or none.
  TQBFieldDef *CalculatedFieldOfRow(int Row) const;
  TQBPopupMenu *pmEdit() const { return FpmEdit; }
  void DeleteSelectedRows();
  void InsertQuery();
  void InsertCase();
  // The selected box's current field dropped before a row (-1: at the end).
  bool DropFieldFromWorkArea(int BeforeRow);
  // The same with an explicit box alias and field caption.
  void DropField(const QString &BoxAlias, const QString &Caption, int BeforeRow);
  // The columns the grid shows, in the order of the SELECT list (the
  // procedure parameters, unnamed columns and those of sub-queries in FROM
  // left out).
  QList<TQBFieldDef *> ShownFields() const;
  // A click on a header: the rows sorted by that column (the empty row
  // last) and the SELECT list in their new order.
  void SortByColumn(int Column, Qt::SortOrder Order);
  // Up, Down or a dragged row make the order by hand: no column sorts.
  void SwitchSortingOff();
  int SortColumn() const { return FSortColumn; }
  // A row dragged onto another: it moves before that row (-1: before the
  // empty row), and its column in the SELECT list with it.
  void MoveRow(int From, int Before);
  // The CASE editor as it is shown (tests and hosts may replace it).
  std::function<bool(TQBSelectParser *, const QStringList &, TQBFieldDef *, QWidget *)>
      OnShowCaseEditor;

  TQBSelectEvent OnSelectField, OnUnselectField, OnDeleteField;
  TQBChangeFieldAliasEvent OnChangeFieldAlias;
  // An aggregate was set or cleared: GROUP BY follows the columns.
  std::function<void()> OnAggregateChanged;
  // After an edit: the panel builds the grid again from the model.
  std::function<void()> OnRebuild;
  // The grid changed the model itself (a CASE column, the column order).
  std::function<void()> OnChange;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void Edited(QTreeWidgetItem *Item, int Column);
  bool AggregateMode() const;
  bool IsAggregated(QTreeWidgetItem *Item) const;
  bool Shared(QTreeWidgetItem *Item) const;
  void ReportDeletion(QTreeWidgetItem *Item);
  void ApplyAggregateMode(QTreeWidgetItem *Item);
  void ShowContextMenu(QPoint At);
  void ApplyRowOrder();

  QTreeWidget *FTree;
  QStringList FAggregates, FFields;
  bool FFilling = false;
  TQBSelectParser *FParser = nullptr;
  TQBPopupMenu *FpmEdit;
  bool FIsRightButtonClicked = false;
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
  friend class TQBSelectTree;
};

class TQBSelectPanel : public QWidget {
  Q_OBJECT
public:
  // A nil parent raises "Invalid parent for SelectPanel".
  TQBSelectPanel(QWidget *AOwner, TQBSelectParser *AParser);

  TQBSelectGrid *SelectGrid() const { return FGrid; }
  TQBSelectParser *Parser() const { return FParser; }
  void SetParser(TQBSelectParser *V);
  QCheckBox *DistinctBox() const { return FDistinct; }
  QPushButton *FieldUp() const { return FFieldUp; }
  QPushButton *FieldDown() const { return FFieldDown; }
  bool Distinct() const;
  void SetDistinct(bool V);

  void Clear();
  void RefreshFields();
  // The focused column one place up or down in the SELECT list.
  void MoveField(int Delta);
  void UpdateButtons();
  // The aggregate names offered (the builder's, else the parser's).
  std::function<QStringList()> OnGetAggregates;
  std::function<void()> OnChange;

private:
  TQBFieldDef *FieldOfRow(int Row) const;

  TQBSelectGrid *FGrid;
  QCheckBox *FDistinct;
  QPushButton *FFieldUp, *FFieldDown;
  TQBSelectParser *FParser;
};
