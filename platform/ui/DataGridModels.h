#pragma once

// The models between a grid view and its dataset's table model: the proxy
// that filters (the view's filter criteria, the master row's key values of
// a detail view) and sorts the loaded rows in memory, and the grouping
// model that lays group rows and group footers between them. Summaries
// (footer, group row, group footer) are computed over the rows that pass.

#include "platform/ui/DataGridFilter.h"

#include <QAbstractProxyModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVector>

#include <functional>
#include <utility>

#include <vector>

class TField;
class TDataSetTableModel;

enum TDataGridSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };
// Summary places, by the indexes the stored layouts use.
enum TDataGridSummaryPlace { spFooter = 0, spGroupFooter = 1, spGroupRow = 2 };

struct TDataGridSummary {
  TDataGridSummaryKind Kind = skNone;
  QString Format;
  bool operator==(const TDataGridSummary &other) const = default;
};

// Whether a summary kind suits a field type: none and count always; the
// other kinds for numbers, Booleans, dates and times, variants; sum never
// for dates and times.
bool IsSummaryKindAllowed(TDataGridSummaryKind Kind, int FieldType);
// Values of a type the grid does not know (the data layer's own dates, times
// and intervals) for the summaries of a column: Number gives such a value
// as a number to compare and average by; Text writes a summary of the
// column (the minimum or maximum value, or the average number) as its cells
// show such values. Either answers false for a value it leaves to the grid.
struct TDataGridSummaryHooks {
  std::function<bool(int Column, const QVariant &Value, double &Number)> Number;
  std::function<bool(int Column, TDataGridSummaryKind Kind, const QVariant &Summary, QString &Text)>
      Text;
};
// The aggregate of values (NULLs skipped; count counts the non-NULL ones).
// Values Number turns into numbers are compared and averaged as those; the
// average is then that number.
QVariant ComputeSummary(TDataGridSummaryKind Kind, const QList<QVariant> &Values,
                        const std::function<bool(const QVariant &, double &)> &Number = {});
// The aggregate as text: the first run of 0, # and the separators in the
// format is the number's picture ("0.00" two decimals, "," thousands), the
// rest is kept as it stands; without a picture the value's own text.
QString FormatSummaryValue(const QString &Format, const QVariant &Value);
// A summary of a column's values as text, through the hooks where they take
// the values.
QString SummaryText(const TDataGridSummaryHooks *Hooks, int Column, const TDataGridSummary &Summary,
                    const QList<QVariant> &Values);

struct TDataGridSortColumn {
  int Column = -1; // column of the table model
  bool Descending = false;
  bool operator==(const TDataGridSortColumn &other) const = default;
};

// Filters and sorts the rows of a table model. Values of the columns it
// needs are read once per filter or sort, not once per comparison.
class TDataGridProxyModel : public QSortFilterProxyModel {
  Q_OBJECT
public:
  explicit TDataGridProxyModel(QObject *Parent = nullptr);

  TDataSetTableModel *TableModel() const;
  int ColumnOfField(const QString &FieldName) const;

  // In memory: the criteria filter the rows; off (the server filters), they
  // are kept but not applied.
  void SetFilter(const TDataGridFilter &Filter, bool InMemory);
  const TDataGridFilter &Filter() const { return FFilter; }
  bool FilterInMemory() const { return FFilterInMemory; }
  // Key values of the master row a detail view shows; empty: all rows.
  void SetKeyFilter(const QList<int> &Columns, const QList<QVariant> &Values);
  void ClearKeyFilter() { SetKeyFilter({}, {}); }

  // Sorting by columns in order; in memory only when InMemory, else the
  // rows keep the order the server gave.
  void SetSortColumns(const QList<TDataGridSortColumn> &Columns, bool InMemory);
  const QList<TDataGridSortColumn> &SortColumns() const { return FSortColumns; }

  // Rebuilds filter and order after the source's rows changed.
  void Refresh();
  // Compares two values of a column (neither NULL) as the server compares
  // them: the rows of a group are those equal so (texts without case under
  // a case-insensitive collation, as GROUP BY takes them).
  int CompareValues(int Column, const QVariant &A, const QVariant &B) const {
    return CompareInColumn(Column, A, B);
  }
  // The owner's text of a column's value where it shows another text than
  // the value's (a secret masked, say): a pattern (LIKE) is matched against
  // the text shown, so that no part of what is hidden is found by it. None
  // set (or empty): patterns match the values.
  using TTextHook = std::function<void(int Column, QString &Text)>;
  void SetTextHook(const TTextHook *Hook) { FTextHook = Hook; }
  // Whether rows are filtered or ordered in memory (a refresh may move them).
  bool Rearranges() const {
    return (FFilterInMemory && FFilter.Filtering()) || !FKeyColumns.isEmpty() ||
           (FSortInMemory && !FSortColumns.isEmpty());
  }

protected:
  bool filterAcceptsRow(int SourceRow, const QModelIndex &SourceParent) const override;
  bool lessThan(const QModelIndex &Left, const QModelIndex &Right) const override;

private:
  void FillCache(const QList<int> &Columns);
  QVariant Cached(int Column, int Row) const;
  // Compares two values of a column (neither NULL): the field's own order, else by their kinds.
  int CompareInColumn(int Column, const QVariant &A, const QVariant &B) const;
  // The same as ORDER BY on the server orders the column.
  int CompareForOrder(int Column, const QVariant &A, const QVariant &B) const;

  TDataGridFilter FFilter;
  QList<int> FFilterColumns; // per condition
  bool FFilterInMemory = false;
  QList<int> FKeyColumns;
  QList<QVariant> FKeyValues;
  QList<TDataGridSortColumn> FSortColumns;
  bool FSortInMemory = false;
  // Column of the table model -> values by source row.
  QHash<int, std::vector<QVariant>> FCache;
  const TTextHook *FTextHook = nullptr;
};

// Rows of the proxy with group rows (and group footers) between them, for
// the grouped columns in order; groups can be collapsed.
class TDataGridGroupModel : public QAbstractProxyModel {
  Q_OBJECT
public:
  enum TRowKind { rkData, rkGroup, rkGroupFooter };
  enum TRoles { RowKindRole = Qt::UserRole + 1, GroupLevelRole, ExpandedRole };

  explicit TDataGridGroupModel(QObject *Parent = nullptr);

  void setSourceModel(QAbstractItemModel *Source) override;
  // Columns of the source grouped in order; empty: rows as the source has them.
  void SetGroupColumns(const QList<int> &Columns);
  const QList<int> &GroupColumns() const { return FGroupColumns; }
  // Summaries of the group rows and group footers, per source column.
  void SetGroupSummaries(const QHash<int, TDataGridSummary> &GroupRow,
                         const QHash<int, TDataGridSummary> &GroupFooter);
  // The view's hooks for values the grid does not know (kept by the view).
  void SetSummaryHooks(const TDataGridSummaryHooks *Hooks) { FSummaryHooks = Hooks; }
  // The view's say in the text of a column's value (kept by the view; while
  // it is empty the texts are the source's own). Not called for NULL.
  using TTextHook = std::function<void(int Column, QString &Text)>;
  void SetTextHook(const TTextHook *Hook) { FTextHook = Hook; }
  // The text a NULL of a column (source model column) is drawn with (the
  // view's): what assistive technology reads of a record's NULL cell, so
  // that it tells NULL from an empty text, and the value a group of NULLs
  // shows in its group row.
  using TNullTextHook = std::function<QString(int Column)>;
  void SetNullTextHook(TNullTextHook Hook) { FNullTextHook = std::move(Hook); }
  bool IsGrouped() const { return !FGroupColumns.isEmpty(); }

  TRowKind RowKind(int Row) const;
  bool IsExpanded(int Row) const;
  void SetExpanded(int Row, bool Expanded);
  void ExpandAll(bool Expanded);
  int GroupRowCount() const;
  // The place of a row among the source's rows: a record's own row (On
  // true); for a group row the first row of its group, for a group footer
  // the row after its group (On false: the place is before that row). -1
  // for no row.
  int PlaceOfRow(int Row, bool &On) const;
  // Opens the collapsed groups that hold a row of the source; its row here,
  // -1 for none.
  int ShowSourceRow(int SourceRow);

  QModelIndex index(int Row, int Column, const QModelIndex &Parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &Child) const override;
  int rowCount(const QModelIndex &Parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &Parent = QModelIndex()) const override;
  QModelIndex mapToSource(const QModelIndex &ProxyIndex) const override;
  QModelIndex mapFromSource(const QModelIndex &SourceIndex) const override;
  QVariant data(const QModelIndex &Index, int Role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex &Index) const override;
  bool setData(const QModelIndex &Index, const QVariant &Value, int Role = Qt::EditRole) override;
  QVariant headerData(int Section, Qt::Orientation Orientation,
                      int Role = Qt::DisplayRole) const override;

  void Rebuild();

private:
  void SourceRowsInserted(const QModelIndex &Parent, int First, int Last);
  struct TGroup {
    int Level;
    int FirstSourceRow; // of the proxy
    int SourceRowCount;
    QVariant Key;
  };
  struct TRow {
    TRowKind Kind;
    int Ref; // source row, or group index
  };
  QString GroupKeyId(int Group) const;
  QString GroupSummary(const TGroup &Group, int Column, const TDataGridSummary &Summary) const;

  QList<int> FGroupColumns;
  QHash<int, TDataGridSummary> FGroupRowSummaries;
  QHash<int, TDataGridSummary> FGroupFooterSummaries;
  const TDataGridSummaryHooks *FSummaryHooks = nullptr;
  const TTextHook *FTextHook = nullptr;
  TNullTextHook FNullTextHook;
  QVector<TGroup> FGroups;
  QVector<TRow> FRows;
  QVector<int> FSourceToRow;
  QSet<QString> FCollapsed;
};
