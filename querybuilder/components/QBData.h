#pragma once

// The "Data" tab of INSERT and UPDATE queries: the target columns with the
// value each one gets, and for an INSERT the link "Data from query" below
// the grid that makes it an INSERT ... SELECT. Like the selection grid the
// data grid reports its changes by events that the builder turns into
// model changes; the sub-query of an INSERT is written into the parser's
// values list directly.

#include "querybuilder/components/QBSelectOrder.h"

#include <QLabel>
#include <QWidget>

#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class TQBFieldDef;
class TQBPopupMenu;
class TQBSelectParser;

enum TQBDataType { dtInsert, dtUpdate };

// The link text of the sub-query: the whole text kept, a short form shown.
class TQBQueryLabel : public QLabel {
  Q_OBJECT
public:
  explicit TQBQueryLabel(QWidget *AParent);
  const QString &Text() const { return FText; }
  // Empty: 64 blanks; over 60 characters: the first 60 and "..."; line
  // breaks become blanks.
  void SetText(const QString &Value);
  std::function<void(Qt::MouseButton, QPoint)> OnClick;

protected:
  void mousePressEvent(QMouseEvent *event) override;

private:
  QString FText;
};

// (field name, value)
using TQBChangeFieldDataEvent = std::function<void(const QString &, const QString &)>;

class TQBDataGrid : public QWidget {
  Q_OBJECT
public:
  enum { colField, colValue };
  // A nil parent raises "Invalid parent for DataGrid".
  explicit TQBDataGrid(QWidget *AOwner);

  QTreeWidget *Tree() const { return FTree; }
  QStringList Fields() const { return FFields; }
  void SetFields(const QStringList &V) { FFields = V; }
  TQBSelectParser *Parser() const { return FParser; }
  void SetParser(TQBSelectParser *V) { FParser = V; }
  TQBPopupMenu *pmRow() const { return FpmRow; }

  // Clears every row without events and adds the trailing empty one.
  void ClearGrid();
  void CheckField(TQBFieldDef *FieldDef);
  void UnCheckField(TQBFieldDef *FieldDef);
  void ChangeAlias(const QString &NewName, const QString &OldName);
  int RowCount() const;
  QString Text(int Row, int Column) const;
  // Sets a cell as the user's edit does.
  void EditCell(int Row, int Column, const QString &Value);
  // Deletes a row as "Delete current row" does.
  void DeleteRow(int Row);
  // The selected box's current field dropped on a row (-1: the trailing one).
  bool DropFieldFromWorkArea(int Row);
  void DropField(const QString &BoxAlias, const QString &Caption, int Row);

  TQBSelectEvent OnSelectField, OnUnselectField, OnDeleteField;
  TQBChangeFieldDataEvent OnChangeFieldData;
  // After an edit: the builder's model is shown again.
  std::function<void()> OnRebuild;

private:
  void Edited(QTreeWidgetItem *Item, int Column);
  void AddEmptyRow();
  bool Shared(QTreeWidgetItem *Item) const;
  void Report(const TQBSelectEvent &Event, const QString &Field, const QString &Value,
              bool ChangeState);
  void Rebuild();

  QTreeWidget *FTree;
  QStringList FFields;
  TQBSelectParser *FParser = nullptr;
  TQBPopupMenu *FpmRow;
  bool FFilling = false;
};

class TQBDataPanel : public QWidget {
  Q_OBJECT
public:
  // A nil parent raises "Invalid parent for DataPanel".
  TQBDataPanel(QWidget *AOwner, TQBSelectParser *AParser);

  TQBDataType DataType() const { return FDataType; }
  void SetDataType(TQBDataType V);
  TQBDataGrid *DataGrid() const { return FGrid; }
  TQBSelectParser *Parser() const { return FParser; }
  void SetParser(TQBSelectParser *V);
  QWidget *BottomPanel() const { return FPanel; }
  QLabel *DataFromQuery() const { return FDataFromQuery; }
  TQBQueryLabel *QueryLabel() const { return FQueryLabel; }
  TQBPopupMenu *pmQuery() const { return FpmQuery; }

  void Clear();
  void RefreshFields();
  // The label's left click: a new sub-query, or its page shown.
  void QueryLabelClicked();
  void DeleteQuery();
  std::function<void()> OnChange;

private:
  TQBDataType FDataType = dtInsert;
  QWidget *FPanel;
  QLabel *FDataFromQuery;
  TQBQueryLabel *FQueryLabel;
  TQBDataGrid *FGrid;
  TQBSelectParser *FParser;
  TQBPopupMenu *FpmQuery;
};
