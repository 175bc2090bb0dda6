#pragma once

// The "Criteria" (WHERE) and "Grouping criteria" (HAVING) tabs: the
// query's conditions as rows of a grid - the left side, the operator and
// its values - under the group's logic ("All", "Any", "None", "Not all" of
// the following are met). The panel writes the parser's criteria directly
// and is built again from them. Conditions made of nested groups are shown
// as their text and kept as they are; the grid edits the simple conditions
// of the top level. Like every grid of the builder it ends with an empty row
// into which a new condition is typed; a row whose left side is cleared is
// deleted.

#include <QWidget>

#include <functional>

class QComboBox;
class QTreeWidget;
class QTreeWidgetItem;
class TQBCriterion;
class TQBCriterions;
class TQBSelectParser;

class TQBCriterionPanel : public QWidget {
  Q_OBJECT
public:
  enum { colField, colOperator, colValue };
  TQBCriterionPanel(QWidget *AOwner, TQBSelectParser *AParser, const QString &Name);

  TQBSelectParser *Parser() const { return FParser; }
  void SetParser(TQBSelectParser *V) { FParser = V; }
  QTreeWidget *Tree() const { return FTree; }
  QComboBox *GroupOperator() const { return FGroupOperator; }
  // The names offered for the left side ("alias.field").
  QStringList Fields() const { return FFields; }
  void SetFields(const QStringList &V) { FFields = V; }
  QStringList OperatorCaptions() const;

  void Clear();
  void RefreshFields();
  int RowCount() const;
  QString Text(int Row, int Column) const;
  // Sets a cell as the user's editing sets it.
  void EditCell(int Row, int Column, const QString &Value);
  std::function<void()> OnChange;

  // The values of an operator's text: the items of a list operator (IN),
  // the two ends of a range (BETWEEN ... AND ...), else the text itself.
  static QStringList SplitValues(const QString &Text, int Count, bool CommaList);

protected:
  virtual TQBCriterions *Criterions() const = 0;

private:
  void Edited(QTreeWidgetItem *Item, int Column);
  void WriteRow(TQBCriterion *Criterion, QTreeWidgetItem *Item);

  QTreeWidget *FTree;
  QComboBox *FGroupOperator;
  TQBSelectParser *FParser;
  QStringList FFields;
  bool FFilling = false;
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
};
