#pragma once

// The filter criteria of a grid view: conditions on its columns (operator,
// value, display text), all of which a record must meet while the filter is
// active. The grid filters its loaded rows by them in memory, or hands the
// text of the criteria to the dataset, which puts it into its statement.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

enum TDataGridFilterOperator {
  foEqual,
  foNotEqual,
  foLess,
  foGreater,
  foLessEqual,
  foGreaterEqual,
  foLike,
  foNotLike
};

struct TDataGridFilterCondition {
  QString FieldName;
  TDataGridFilterOperator Operator = foEqual;
  QVariant Value; // null: the column is (not) NULL
  QString DisplayText;
  // Position of the column among the view's items when stored (-1: none).
  int LinkIndex = -1;
  // Joined to the condition before it by OR, the two in one parenthesis
  // (else by AND).
  bool JoinOr = false;

  bool operator==(const TDataGridFilterCondition &other) const = default;
};

// A node of the criteria's tree: a condition, or a group of nodes that are
// all to hold (AND) or of which one is to (OR).
struct TDataGridFilterNode {
  bool IsGroup = false;
  bool Or = false;
  TDataGridFilterCondition Condition;
  std::vector<TDataGridFilterNode> Items;

  bool operator==(const TDataGridFilterNode &other) const = default;
};

class TDataGridFilter {
public:
  // The literal of a condition's value in the filter text. Without one
  // texts are quoted with doubled single quotes and numbers written with a
  // point; the data frame installs the server's quoting.
  using TValueFormatter = std::function<QString(const TDataGridFilterCondition &Condition)>;
  // How a field name is written into the text: the name itself when it is a
  // plain identifier, else in square brackets.
  static QString FieldNameText(const QString &FieldName);

  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  const QList<TDataGridFilterCondition> &Conditions() const { return FConditions; }
  int Count() const { return static_cast<int>(FConditions.size()); }
  // A condition that must hold beside the others.
  void Add(const TDataGridFilterCondition &Condition);
  void Clear() {
    FConditions.clear();
    FShape.clear();
  }
  bool IsEmpty() const { return FConditions.isEmpty(); }
  // The conditions on one column, in their order.
  QList<TDataGridFilterCondition> FieldConditions(const QString &FieldName) const;
  // Replaces the conditions on one column (none removes them), where its
  // first one stood or after the others; the other columns' stay.
  void SetFieldConditions(const QString &FieldName,
                          const QList<TDataGridFilterCondition> &Conditions);
  // The criteria as a tree: the root group holds the conditions and the
  // groups of conditions, of any depth. Criteria made of conditions joined
  // by AND, with runs joined by OR among them, give a root AND group of
  // those conditions and of an OR group per run.
  TDataGridFilterNode Tree() const;
  // Replaces the conditions by the tree's (groups without conditions are
  // dropped, a group of one condition is that condition, a group in a group
  // of its own kind merges into it). A tree the flat form can hold (see
  // Tree) is kept in it, each condition's JoinOr saying so; any other
  // keeps its shape and every JoinOr is off.
  void SetTree(const TDataGridFilterNode &Root);
  // The criteria have groups the flat form cannot hold.
  bool HasGroups() const { return !FShape.empty(); }
  // The tree as text: each condition by LeafText, the items of a group
  // joined by " AND " or " OR ", a group within another in parentheses
  // when it has more than one item.
  QString TreeText(const std::function<QString(const TDataGridFilterCondition &)> &LeafText) const;

  // Active with at least one condition.
  bool Filtering() const { return FActive && !FConditions.isEmpty(); }

  // "(name = value) AND (other IS NULL)", conditions joined by OR in a
  // parenthesis of their own: "((a = 1) OR (a = 2)) AND (b IS NULL)";
  // empty without conditions.
  QString FilterText(const TValueFormatter &Formatter = nullptr) const;
  static QString ConditionText(const TDataGridFilterCondition &Condition,
                               const TValueFormatter &Formatter = nullptr);
  static QString DefaultValueText(const QVariant &Value);

  // Whether a value meets a condition (NULL meets only = NULL and <> NULL
  // as IS NULL and IS NOT NULL; LIKE reads % and _ with \ as escape).
  // Compare orders two values (neither NULL) where the column has an order of
  // its own; CompareValues without it.
  static bool Matches(const TDataGridFilterCondition &Condition, const QVariant &Value,
                      const std::function<int(const QVariant &, const QVariant &)> &Compare = {});
  static bool LikeMatches(const QString &Text, const QString &Pattern);
  // -1, 0 or 1; the program's own variant types by their own order, a
  // number typed as text as a number, else as texts.
  static int CompareValues(const QVariant &a, const QVariant &b);
  // Whether a record meets every condition, or one of each run joined by
  // OR, given whether it meets condition i.
  bool Accepts(const std::function<bool(int Index)> &Meets) const;

  // Our own stream form of the criteria, for keeping them while the views
  // are rebuilt and for the stored layouts: per condition the operator, the
  // display text, the column's position among the items given and its
  // name, and the value (the program's own variant types in their own
  // streamed form); criteria with an OR add each condition's join (a stream
  // of a later form, which earlier versions refuse as broken). Load raises
  // on a broken stream and leaves the filter as it was.
  QByteArray Save(const QStringList &ItemNames = QStringList()) const;
  void Load(const QByteArray &Data);
  // Binds the loaded conditions to the view's items: by name, else by the
  // stored position when the item there has no name; a condition that
  // finds no item is dropped.
  void ResolveLinks(const QStringList &ItemNames);

  bool operator==(const TDataGridFilter &other) const = default;

private:
  // The shape of the tree with its conditions by index (a condition's node
  // holds its index in FConditions as the LinkIndex of its Condition).
  using TShape = TDataGridFilterNode;
  TShape Shape() const;
  static bool Evaluate(const TShape &Node, const std::function<bool(int Index)> &Meets);
  // Keeps the conditions that Keep answers true for, in the tree's shape.
  void KeepConditions(const std::function<bool(TDataGridFilterCondition &)> &Keep);

  bool FActive = false;
  QList<TDataGridFilterCondition> FConditions;
  // Empty while the conditions' joins say the whole shape.
  std::vector<TShape> FShape;
};
