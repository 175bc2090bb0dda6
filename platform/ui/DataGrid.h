#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QWidget>

#include <functional>

class QStackedWidget;
class QTabBar;
class TDataSet;
class TDataSource;
class TDataSetTableModel;
class TDataGrid;

// The table view of one result in a data grid: a table view over a model
// that reads each cell from the dataset's records when it is painted, with
// a data source of its own. In grid mode rows are read from the server as
// the view scrolls to them; otherwise the view reads every row when it is
// bound.
class TDataGridTableView : public QTableView {
  Q_OBJECT
public:
  explicit TDataGridTableView(QWidget *parent = nullptr);
  ~TDataGridTableView() override;

  TDataSource *DataSource() const { return FDataSource; }
  TDataSet *DataSet() const;
  void SetDataSet(TDataSet *dataSet);
  TDataSetTableModel *DataModel() const { return FModel; }

  bool GridMode() const { return FGridMode; }
  // Leaving grid mode reads the rows still missing.
  void SetGridMode(bool value);
  // Rows the view holds now.
  int RecordCount() const;
  // Reads every row the dataset still has to read and shows them.
  void LoadAllRecords();
  // The row of the focused cell, -1 for none.
  int FocusedRecordIndex() const;
  void SetFocusedRecordIndex(int row);
  // Rebuilds rows and columns from the dataset (after its fields changed).
  void RebuildItems();

  QString Name() const { return objectName(); }

private:
  TDataSource *FDataSource;
  TDataSetTableModel *FModel;
  bool FGridMode = true;
};

// One level of the grid: a caption (its tab) and the view that shows it.
class TDataGridLevel : public QObject {
  Q_OBJECT
public:
  TDataGridLevel(TDataGrid *grid, TDataGridTableView *view);
  ~TDataGridLevel() override;

  TDataGrid *Grid() const { return FGrid; }
  TDataGridTableView *View() const { return FView; }
  QString Caption() const { return FCaption; }
  void SetCaption(const QString &caption);
  int Index() const;

private:
  TDataGrid *FGrid;
  QPointer<TDataGridTableView> FView;
  QString FCaption;
};

// The data grid: its top levels side by side as tabs (a tab per result set
// of a statement), one table view each. The tab row is shown above the
// views once there are two levels or more.
class TDataGrid : public QWidget {
  Q_OBJECT
public:
  explicit TDataGrid(QWidget *parent = nullptr);
  ~TDataGrid() override;

  // A new level with a view showing the dataset (none for nullptr).
  TDataGridLevel *AddLevel(const QString &caption, TDataSet *dataSet = nullptr);
  void DeleteLevel(TDataGridLevel *level);
  void ClearLevels();
  int LevelCount() const { return static_cast<int>(FLevels.size()); }
  TDataGridLevel *Levels(int index) const { return FLevels.value(index); }
  int IndexOfLevel(const TDataGridLevel *level) const {
    return static_cast<int>(FLevels.indexOf(const_cast<TDataGridLevel *>(level)));
  }
  TDataGridLevel *LevelOfView(const TDataGridTableView *view) const;
  TDataGridLevel *LevelOfDataSet(const TDataSet *dataSet) const;

  TDataGridLevel *ActiveLevel() const;
  void SetActiveLevel(TDataGridLevel *level);
  TDataGridTableView *FocusedView() const;

  QTabBar *TabBar() const { return FTabs; }
  bool TabsVisible() const;

  // Nested updates: the grid repaints once when the outermost one ends.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  std::function<void(TDataGridLevel *level)> OnActiveTabChanged;
  std::function<void(TDataGridTableView *previous, TDataGridTableView *focused)>
      OnFocusedViewChanged;

  // Called by the levels.
  void LevelCaptionChanged(TDataGridLevel *level);

private:
  void TabChanged(int index);
  void UpdateTabs();

  QTabBar *FTabs;
  QStackedWidget *FStack;
  QList<TDataGridLevel *> FLevels;
  QPointer<TDataGridTableView> FFocusedView;
  int FUpdateCount = 0;
  bool FChangingTabs = false;
};
